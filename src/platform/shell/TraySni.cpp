/*
 * Shows one icon as a StatusNotifierItem on the session bus and turns the desktop's calls on it
 * into callback messages. Create runs Start, which connects, exports the object, starts a private
 * thread to serve it, takes a bus name and registers that name with the watcher. The thread
 * answers property reads from m_state, which Update replaces under m_mutex before it sends change
 * signals. Clicks go the other way: OnMethodCall copies the target out of m_state and posts the
 * callback to the UI thread. The destructor undoes the steps Start reached, even after a failed
 * start.
 */
#include "platform/shell/TraySni.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/GObjectHandles.h"
#include "platform/gdi/Icon.h"
#include "platform/shell/GioHandles.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"

namespace {

const char* const kTraySniPath = "/StatusNotifierItem";
const char* const kTraySniInterface = "org.kde.StatusNotifierItem";
// GDBus checks incoming calls and reads against this description before a handler runs, so a new
// method or property must be added both here and in OnMethodCall or OnGetProperty, under the same
// spelling.
const char* const kTraySniXml = "<node><interface name='org.kde.StatusNotifierItem'>"
                                "<property name='Category' type='s' access='read'/>"
                                "<property name='Id' type='s' access='read'/>"
                                "<property name='Title' type='s' access='read'/>"
                                "<property name='Status' type='s' access='read'/>"
                                "<property name='IconPixmap' type='a(iiay)' access='read'/>"
                                "<property name='ToolTip' type='(sa(iiay)ss)' access='read'/>"
                                "<property name='ItemIsMenu' type='b' access='read'/>"
                                "<method name='Activate'><arg name='x' type='i' direction='in'/>"
                                "<arg name='y' type='i' direction='in'/></method>"
                                "<method name='SecondaryActivate'><arg name='x' type='i' direction='in'/>"
                                "<arg name='y' type='i' direction='in'/></method>"
                                "<method name='ContextMenu'><arg name='x' type='i' direction='in'/>"
                                "<arg name='y' type='i' direction='in'/></method>"
                                "<method name='Scroll'><arg name='delta' type='i' direction='in'/>"
                                "<arg name='orientation' type='s' direction='in'/></method>"
                                "<signal name='NewIcon'/><signal name='NewToolTip'/><signal name='NewTitle'/>"
                                "</interface></node>";
constexpr int kTraySniCallTimeoutMs = 5000;

std::atomic<int> g_nTraySniCounter{0};

// Takes over pError and frees it on return. The text starts with the step, so it is never empty;
// Create relies on that, because an empty reason means success there.
CWString TraySniError(const char* pszStep, GError* pError)
{
    CGErrorPtr spError(pError);
    return CWString::FromUtf8(std::string(pszStep) + ": " + (pError ? pError->message : "unknown error"));
}

// Builds a list of one entry, or of none without pixels; the type is given up front, so the empty
// list is still well typed. A 16 x 16 icon gives (16, 16, 1024 bytes). The bytes are copied, so
// the caller needs m_mutex only until this returns.
GVariant* TraySniPixmaps(const STraySniState& state)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    if (!state.m_aIconArgb.empty()) {
        GVariant* pBytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, state.m_aIconArgb.data(),
                                                     state.m_aIconArgb.size(), sizeof(uint8_t));
        g_variant_builder_add(&builder, "(ii@ay)", state.m_nIconWidth, state.m_nIconHeight, pBytes);
    }
    return g_variant_builder_end(&builder);
}

} // namespace

class CTraySniItem::CImpl {
public:
    // Each check stands for a step Start may not have reached. Handlers run on the private thread
    // with a raw pointer to this object, so that thread must be joined before the members are
    // destroyed.
    ~CImpl()
    {
        if (m_spConnection) {
            if (m_nObjectId)
                g_dbus_connection_unregister_object(m_spConnection.get(), m_nObjectId);
            if (!m_strName.empty())
                CallBus("ReleaseName", g_variant_new("(s)", m_strName.c_str()), nullptr);
            g_dbus_connection_close_sync(m_spConnection.get(), nullptr, nullptr);
        }
        if (m_thread.joinable()) {
            // Quit from inside the loop: a quit before the loop started running would be lost.
            GSource* pQuit = g_idle_source_new();
            g_source_set_callback(
                pQuit,
                [](gpointer pLoop) -> gboolean {
                    g_main_loop_quit(static_cast<GMainLoop*>(pLoop));
                    return G_SOURCE_REMOVE;
                },
                m_spLoop.get(), nullptr);
            g_source_attach(pQuit, m_spContext.get());
            g_source_unref(pQuit);
            m_thread.join();
        }
        m_spConnection.reset();
    }

    // Returns an empty string on success, else the reason, and leaves whatever was set up so far
    // to the destructor. It may succeed once per object: assigning to m_thread while the first
    // thread is still joinable would end the program.
    CWString Start(const std::string& strBusAddress, const STraySniState& state)
    {
        m_state = state;
        m_spContext.reset(g_main_context_new());
        m_spLoop.reset(g_main_loop_new(m_spContext.get(), FALSE));
        GError* pError = nullptr;
        CGCharPtr spAddress(strBusAddress.empty()
                                ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &pError)
                                : g_strdup(strBusAddress.c_str()));
        if (!spAddress)
            return TraySniError("no session bus", pError);
        {
            // The item's calls are dispatched on the private thread's context.
            CGMainContextPushScope scope(m_spContext.get());
            // A connection of our own: the shared session connection would outlive the bus.
            m_spConnection.reset(g_dbus_connection_new_for_address_sync(
                spAddress.get(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &pError));
            if (!m_spConnection)
                return TraySniError("cannot connect to the session bus", pError);
            g_dbus_connection_set_exit_on_close(m_spConnection.get(), FALSE);
            m_spNode.reset(g_dbus_node_info_new_for_xml(kTraySniXml, nullptr));
            static const GDBusInterfaceVTable s_vtable = {&CImpl::OnMethodCall, &CImpl::OnGetProperty, nullptr, {}};
            m_nObjectId = g_dbus_connection_register_object(m_spConnection.get(), kTraySniPath, m_spNode->interfaces[0],
                                                            &s_vtable, this, nullptr, &pError);
            if (!m_nObjectId)
                return TraySniError("cannot export the item", pError);
        }
        // The loop must run before the item is registered: the desktop may read properties as soon
        // as it learns the name, while this thread is still waiting in the call to the watcher.
        m_thread = std::thread([this] { g_main_loop_run(m_spLoop.get()); });

        // Process 4711 names its first item org.kde.StatusNotifierItem-4711-1 and its second
        // org.kde.StatusNotifierItem-4711-2.
        const std::string strName = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" +
                                    std::to_string(++g_nTraySniCounter);
        // Flag 4 tells the bus not to queue us behind another owner, and reply 1 means the name is
        // now ours; any other reply is a failure.
        CGVariantPtr spReply(CallBus("RequestName", g_variant_new("(su)", strName.c_str(), 4u), &pError));
        if (!spReply)
            return TraySniError("cannot own the item's name", pError);
        guint32 nResult = 0;
        g_variant_get(spReply.get(), "(u)", &nResult);
        if (nResult != 1)
            return CWString::FromUtf8("cannot own the item's name " + strName);
        // Kept only once owned, so the destructor releases no name it does not have.
        m_strName = strName;

        // G_DBUS_CALL_FLAGS_NO_AUTO_START makes a missing watcher an error instead of having the
        // bus launch one.
        spReply.reset(g_dbus_connection_call_sync(
            m_spConnection.get(), "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
            "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem", g_variant_new("(s)", m_strName.c_str()),
            nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kTraySniCallTimeoutMs, nullptr, &pError));
        if (!spReply)
            return TraySniError("no StatusNotifierWatcher on the session bus", pError);
        return CWString();
    }

    // The state is stored before the signals go out, because they carry no values and the desktop
    // has to read the properties again to see the change.
    void Update(const STraySniState& state, bool bIconChanged, bool bTipChanged)
    {
        {
            std::lock_guard lock(m_mutex);
            m_state = state;
        }
        if (bIconChanged)
            Emit("NewIcon");
        // Title and ToolTip both show the tip, so one flag sends both signals.
        if (bTipChanged) {
            Emit("NewTitle");
            Emit("NewToolTip");
        }
    }

private:
    GVariant* CallBus(const char* pszMethod, GVariant* pArgs, GError** ppError)
    {
        return g_dbus_connection_call_sync(m_spConnection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", pszMethod, pArgs, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                           kTraySniCallTimeoutMs, nullptr, ppError);
    }

    void Emit(const char* pszSignal)
    {
        g_dbus_connection_emit_signal(m_spConnection.get(), nullptr, kTraySniPath, kTraySniInterface, pszSignal,
                                      nullptr, nullptr);
    }

    // On the private thread.
    static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* pszMethod,
                             GVariant* pArgs, GDBusMethodInvocation* pInvocation, gpointer pUser)
    {
        auto* pThis = static_cast<CImpl*>(pUser);
        const std::string strMethod = pszMethod;
        UINT nMessage = 0;
        if (strMethod == "Activate")
            nMessage = WM_LBUTTONUP;
        else if (strMethod == "SecondaryActivate")
            nMessage = WM_MBUTTONUP;
        else if (strMethod == "ContextMenu")
            nMessage = WM_RBUTTONUP;
        if (nMessage) {
            gint32 x = 0;
            gint32 y = 0;
            g_variant_get(pArgs, "(ii)", &x, &y);
            STraySniState state;
            {
                // Only the four routing fields are copied, not the tip and the pixels, since the
                // lambda below carries the copy.
                std::lock_guard lock(pThis->m_mutex);
                state.m_hWnd = pThis->m_state.m_hWnd;
                state.m_uID = pThis->m_state.m_uID;
                state.m_uCallbackMessage = pThis->m_state.m_uCallbackMessage;
                state.m_uVersion = pThis->m_state.m_uVersion;
            }
            if (state.m_uCallbackMessage) {
                // Posting instead of waiting matters: the UI thread may be in the destructor,
                // joining this thread, and a wait here would block both. IsWindow is asked on
                // delivery, since the window may go while the call is queued.
                PostToUiThread([state, nMessage, x, y] {
                    if (IsWindow(state.m_hWnd))
                        TrayPostCallback(state.m_hWnd, state.m_uID, state.m_uCallbackMessage, state.m_uVersion,
                                         nMessage, POINT{x, y});
                });
            }
        }
        // Scroll means nothing to the program's icons.
        g_dbus_method_invocation_return_value(pInvocation, nullptr);
    }

    // On the private thread.
    static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* pszProperty,
                                   GError** ppError, gpointer pUser)
    {
        auto* pThis = static_cast<CImpl*>(pUser);
        // Held through the whole answer. Strings and pixels are copied into the returned variant,
        // so a later Update does not change a reply already built.
        std::lock_guard lock(pThis->m_mutex);
        const std::string strProperty = pszProperty;
        const std::string strTip = pThis->m_state.m_strTip.ToUtf8();
        if (strProperty == "Category")
            return g_variant_new_string("ApplicationStatus");
        if (strProperty == "Id")
            return g_variant_new_string(g_get_prgname() ? g_get_prgname() : "halvora");
        if (strProperty == "Title")
            return g_variant_new_string(strTip.c_str());
        if (strProperty == "Status")
            return g_variant_new_string("Active");
        if (strProperty == "IconPixmap")
            return TraySniPixmaps(pThis->m_state);
        if (strProperty == "ToolTip")
            return g_variant_new("(s@a(iiay)ss)", "", TraySniPixmaps(pThis->m_state), strTip.c_str(), "");
        if (strProperty == "ItemIsMenu")
            return g_variant_new_boolean(FALSE);
        // A null result needs the error set, as GDBus sends it to the caller as the reply.
        g_set_error(ppError, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", pszProperty);
        return nullptr;
    }

    CGMainContextPtr m_spContext;
    CGMainLoopPtr m_spLoop;
    CGObjectPtr<GDBusConnection> m_spConnection;
    CGDBusNodeInfoPtr m_spNode;
    guint m_nObjectId = 0;
    std::string m_strName;
    std::thread m_thread;
    std::mutex m_mutex; // guards m_state against the private thread
    STraySniState m_state;
};

CTraySniItem::CTraySniItem() : m_spImpl(std::make_unique<CImpl>())
{
}

CTraySniItem::~CTraySniItem() = default;

// On failure the half-started item is destroyed here, which runs the teardown in ~CImpl.
std::unique_ptr<CTraySniItem> CTraySniItem::Create(const std::string& strBusAddress, const STraySniState& state,
                                                   CWString& strReason)
{
    std::unique_ptr<CTraySniItem> spItem(new CTraySniItem());
    strReason = spItem->m_spImpl->Start(strBusAddress, state);
    if (!strReason.IsEmpty())
        spItem.reset();
    return spItem;
}

void CTraySniItem::Update(const STraySniState& state, bool bIconChanged, bool bTipChanged)
{
    m_spImpl->Update(state, bIconChanged, bTipChanged);
}

// Replaces only the icon fields; window, message and tip stay. They are cleared first, so a null
// icon or a failed GetIconInfo leaves no pixels, which TraySniPixmaps reports as an empty list.
void TraySniSetIcon(STraySniState& state, HICON hIcon)
{
    state.m_nIconWidth = 0;
    state.m_nIconHeight = 0;
    state.m_aIconArgb.clear();
    ICONINFO info{};
    if (!hIcon || !GetIconInfo(hIcon, &info))
        return;
    if (const auto spSurface = GetBitmapSurface(info.hbmColor)) {
        std::lock_guard lock(spSurface->Mutex());
        state.m_nIconWidth = spSurface->Width();
        state.m_nIconHeight = spSurface->Height();
        state.m_aIconArgb.reserve(static_cast<size_t>(state.m_nIconWidth) * state.m_nIconHeight * 4);
        for (int y = 0; y < state.m_nIconHeight; ++y) {
            for (int x = 0; x < state.m_nIconWidth; ++x) {
                const uint32_t nArgb = spSurface->GetPixel(x, y);
                // High byte first, whatever the host's byte order: 0x80FF0010 becomes 80 FF 00 10,
                // that is alpha, red, green, blue.
                for (int nShift = 24; nShift >= 0; nShift -= 8)
                    state.m_aIconArgb.push_back(static_cast<uint8_t>(nArgb >> nShift));
            }
        }
    }
    // GetIconInfo hands both bitmaps to the caller, so they are deleted here, after the surface
    // lock was released at the end of the block above.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}
