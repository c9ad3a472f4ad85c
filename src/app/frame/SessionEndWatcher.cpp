/*
 * Listens for logind's signals in a GLib main loop on a thread of its own and passes the start of
 * a shutdown or sleep to the frame as window messages. The constructor starts the thread, which
 * subscribes and then stays in the loop until the destructor quits it and joins. The signal
 * handler only posts; the messages are sent from tasks on the UI thread, which check that the
 * frame still exists. Without a bus the loop runs idle.
 */
#include "app/frame/SessionEndWatcher.h"

#include <atomic>
#include <thread>

#include "platform/gdi/GObjectHandles.h"
#include "platform/shell/GioHandles.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/window/MessagePump.h"

namespace {

constexpr WPARAM kSessionPbtSuspend = 4;

// The task keeps the bare pointer pszWhy and runs later, so the text must outlive the call; a
// string literal does.
void SessionPostEnd(HWND hFrame, const char16_t* pszWhy)
{
    PostToUiThread([hFrame, pszWhy] {
        RunOutsideModalLoops([hFrame, pszWhy] { EndSessionThroughFrame(hFrame, pszWhy); }, kSessionEndPatienceMs);
    });
}

void SessionPostSuspend(HWND hFrame)
{
    // Unlike the end of the session, a suspend does not go through RunOutsideModalLoops.
    PostToUiThread([hFrame] {
        if (IsWindow(hFrame))
            SendMessageW(hFrame, WM_POWERBROADCAST, kSessionPbtSuspend, 0);
    });
}

} // namespace

void EndSessionThroughFrame(HWND hFrame, const CWString& strWhy)
{
    if (!hFrame || !IsWindow(hFrame))
        return;
    LogLine(eLogGeneral, u"CSessionEndWatcher", u"Session ending (%s)", strWhy);
    // The answer is not used, so the frame cannot refuse the end here. Its handler may destroy the
    // window, hence the second test before WM_ENDSESSION.
    SendMessageW(hFrame, WM_QUERYENDSESSION, 0, 0);
    if (IsWindow(hFrame))
        SendMessageW(hFrame, WM_ENDSESSION, TRUE, 0);
}

class CSessionEndWatcher::CImpl {
public:
    explicit CImpl(HWND hFrame) : m_hFrame(hFrame)
    {
        m_spContext.reset(g_main_context_new());
        m_spLoop.reset(g_main_loop_new(m_spContext.get(), FALSE));
        // Started last, because Run uses the context and the loop at once.
        m_thread = std::thread([this] { Run(); });
    }

    ~CImpl()
    {
        if (m_thread.joinable()) {
            g_main_context_invoke(
                m_spContext.get(),
                [](gpointer pLoop) -> gboolean {
                    g_main_loop_quit(static_cast<GMainLoop*>(pLoop));
                    return G_SOURCE_REMOVE;
                },
                m_spLoop.get());
            // The thread and its signal handler reach the members through this, so it must have
            // ended before they are destroyed.
            m_thread.join();
        }
    }

    bool IsWatchingLogind() const { return m_bLogind.load(); }

private:
    void Run()
    {
        // GDBus delivers signals to the context that is the thread's default at the time of
        // subscribing, so this must come before SubscribeLogind.
        CGMainContextPushScope scope(m_spContext.get());
        SubscribeLogind();
        g_main_loop_run(m_spLoop.get());
        if (m_spBus) {
            for (guint nId : m_anSubscriptions)
                g_dbus_connection_signal_unsubscribe(m_spBus.get(), nId);
        }
        // Let pending unsubscriptions and sources finish in this context.
        while (g_main_context_iteration(m_spContext.get(), FALSE)) {
        }
        m_spBus.reset();
    }

    // A reachable system bus: logind's shutdown and sleep signals.
    void SubscribeLogind()
    {
        if (!g_file_test("/run/dbus/system_bus_socket", G_FILE_TEST_EXISTS) && !g_getenv("DBUS_SYSTEM_BUS_ADDRESS"))
            return;
        GError* pError = nullptr;
        m_spBus.reset(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &pError));
        if (!m_spBus) {
            LogLine(eLogGeneral, u"CSessionEndWatcher", u"No system bus: %s",
                    CWString::FromUtf8(pError ? pError->message : ""));
            if (pError)
                g_error_free(pError);
            return;
        }
        // The subscription array has exactly one slot for each name in this list; a further signal
        // needs a larger array.
        for (const char* pszSignal : {"PrepareForShutdown", "PrepareForSleep"}) {
            m_anSubscriptions[m_nSubscriptions++] = g_dbus_connection_signal_subscribe(
                m_spBus.get(), "org.freedesktop.login1", "org.freedesktop.login1.Manager", pszSignal,
                "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* pszName,
                    GVariant* pParameters, gpointer pThis) {
                    gboolean bStarting = FALSE;
                    if (g_variant_is_of_type(pParameters, G_VARIANT_TYPE("(b)")))
                        g_variant_get(pParameters, "(b)", &bStarting);
                    // logind sends each signal twice, with true before the event and false after
                    // it. Only the first counts; a parameter of another type leaves the value
                    // FALSE and is ignored as well.
                    if (!bStarting)
                        return;
                    const HWND hFrame = static_cast<CImpl*>(pThis)->m_hFrame;
                    if (g_strcmp0(pszName, "PrepareForShutdown") == 0)
                        SessionPostEnd(hFrame, u"logind");
                    else
                        SessionPostSuspend(hFrame);
                },
                this, nullptr);
        }
        // Set on the watcher's thread and read from others, hence atomic. Until the subscriptions
        // are made, IsWatchingLogind returns false even where a bus exists.
        m_bLogind.store(true);
    }

    HWND m_hFrame;
    CGMainContextPtr m_spContext;
    CGMainLoopPtr m_spLoop;
    CGObjectPtr<GDBusConnection> m_spBus;
    guint m_anSubscriptions[2] = {0, 0};
    int m_nSubscriptions = 0;
    std::atomic<bool> m_bLogind{false};
    std::thread m_thread;
};

CSessionEndWatcher::CSessionEndWatcher(HWND hFrame) : m_spImpl(std::make_unique<CImpl>(hFrame))
{
}

CSessionEndWatcher::~CSessionEndWatcher() = default;

bool CSessionEndWatcher::IsWatchingLogind() const
{
    return m_spImpl->IsWatchingLogind();
}
