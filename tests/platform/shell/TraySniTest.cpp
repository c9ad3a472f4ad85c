// Our Windows names first: GLib's TRUE and FALSE macros would spoil their definitions when
// this file opens a unity batch.
#include "platform/base/WinTypes.h"

#include <gio/gio.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Icon.h"
#include "platform/shell/TrayIcon.h"
#include "platform/window/InputTestSupport.h"
#include "platform/window/UiThread.h"
#include "support/PrivateMessageBus.h"

namespace {

// Lies above WM_APP, the range left for an application's own messages, so no system message is
// mistaken for the icon's callback in the log.
constexpr UINT kTraySniCallback = WM_APP + 9;
// Together with the owner window this identifies the icon in Shell_NotifyIconW calls. It returns
// to the program as wParam, or in the high word of lParam under version 4.
constexpr UINT kTraySniId = 0x51;
constexpr int kTraySniTimeoutMs = 5000;

// A stand-in for the desktop's watcher: records the items that register, serving the bus on
// a thread of its own as a desktop would.
class CTraySniWatcher {
public:
    // Start must succeed before a test adds an icon it expects to register. The object is exported
    // before the name is requested, so whoever finds the name also finds the object. The loop
    // thread starts last, and calls that arrive earlier wait in m_pContext. After a failure the
    // destructor releases what was made.
    bool Start(const std::string& strAddress)
    {
        m_pContext = g_main_context_new();
        m_pLoop = g_main_loop_new(m_pContext, FALSE);
        // GDBus delivers an object's method calls to the context that was the thread default when
        // the object was registered. Pushing m_pContext here is what makes OnCall run on m_thread;
        // without it the calls would wait for the test thread's own context. The pop below must
        // match this push.
        g_main_context_push_thread_default(m_pContext);
        // This opens a connection of the watcher's own instead of the process-wide shared one, so
        // watcher and tray code talk over the bus like two programs. The message bus flag performs
        // the Hello exchange that gives the connection its unique name.
        m_pConnection = g_dbus_connection_new_for_address_sync(
            strAddress.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (m_pConnection) {
            // GDBus checks incoming arguments against this description, so OnCall runs only with a
            // single string and can unpack it unchecked.
            m_pNode = g_dbus_node_info_new_for_xml("<node><interface name='org.kde.StatusNotifierWatcher'>"
                                                   "<method name='RegisterStatusNotifierItem'>"
                                                   "<arg name='service' type='s' direction='in'/></method>"
                                                   "</interface></node>",
                                                   nullptr);
            static const GDBusInterfaceVTable s_vtable = {&CTraySniWatcher::OnCall, nullptr, nullptr, {}};
            g_dbus_connection_register_object(m_pConnection, "/StatusNotifierWatcher", m_pNode->interfaces[0],
                                              &s_vtable, this, nullptr, nullptr);
        }
        g_main_context_pop_thread_default(m_pContext);
        if (!m_pConnection)
            return false;
        // A synchronous call needs no running loop here, because GDBus receives the reply on its
        // own worker thread. That is why the name can be requested before m_thread exists.
        GVariant* pReply = Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                                g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u));
        if (!pReply)
            return false;
        g_variant_unref(pReply);
        m_thread = std::thread([this] { g_main_loop_run(m_pLoop); });
        return true;
    }

    ~CTraySniWatcher()
    {
        // The quit is queued as a source on m_pContext instead of being called directly. A direct
        // quit that came before the new thread had entered g_main_loop_run would be lost, since
        // run marks the loop as running again, and the join would never return.
        if (m_thread.joinable()) {
            GSource* pQuit = g_idle_source_new();
            g_source_set_callback(
                pQuit,
                [](gpointer pLoop) -> gboolean {
                    g_main_loop_quit(static_cast<GMainLoop*>(pLoop));
                    return G_SOURCE_REMOVE;
                },
                m_pLoop, nullptr);
            g_source_attach(pQuit, m_pContext);
            // The context holds its own reference once the source is attached, so only the
            // creator's reference is dropped.
            g_source_unref(pQuit);
            // The join comes before the releases below, because the loop thread uses the context,
            // the loop and this object until it ends.
            m_thread.join();
        }
        if (m_pConnection) {
            g_dbus_connection_close_sync(m_pConnection, nullptr, nullptr);
            g_object_unref(m_pConnection);
        }
        if (m_pNode)
            g_dbus_node_info_unref(m_pNode);
        g_main_loop_unref(m_pLoop);
        g_main_context_unref(m_pContext);
    }

    // Returns a copy taken under the lock, since OnCall may append from the loop thread while the
    // test looks through the list.
    std::vector<std::string> Items()
    {
        std::lock_guard lock(m_mutex);
        return m_astrItems;
    }

    // A synchronous call from the test's thread; null on error.
    GVariant* Call(const char* pszName, const char* pszPath, const char* pszInterface, const char* pszMethod,
                   GVariant* pArgs)
    {
        // A floating pArgs, as g_variant_new returns it, is consumed by the call, so callers don't
        // release it. A non-null reply belongs to the caller, who must unref it.
        return g_dbus_connection_call_sync(m_pConnection, pszName, pszPath, pszInterface, pszMethod, pArgs, nullptr,
                                           G_DBUS_CALL_FLAGS_NONE, kTraySniTimeoutMs, nullptr, nullptr);
    }

    // An item's property, unwrapped; null on error.
    GVariant* Property(const std::string& strItem, const char* pszProperty)
    {
        GVariant* pReply = Call(strItem.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                                g_variant_new("(ss)", "org.kde.StatusNotifierItem", pszProperty));
        if (!pReply)
            return nullptr;
        GVariant* pValue = nullptr;
        // Get answers with a variant inside a tuple. The "v" format hands out a new reference to
        // the inner value, so it outlives the reply released next and the caller has to unref it.
        g_variant_get(pReply, "(v)", &pValue);
        g_variant_unref(pReply);
        return pValue;
    }

    bool HasOwner(const std::string& strName)
    {
        GVariant* pReply = Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                                g_variant_new("(s)", strName.c_str()));
        // The "b" format writes a gboolean, which is int-sized, so a C++ bool would be too small
        // here. A failed call leaves FALSE and reads as no owner.
        gboolean bHas = FALSE;
        if (pReply) {
            g_variant_get(pReply, "(b)", &bHas);
            g_variant_unref(pReply);
        }
        return bHas;
    }

private:
    // Runs on m_thread. The method name is not examined because the interface declares only one
    // method.
    static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* pArgs,
                       GDBusMethodInvocation* pInvocation, gpointer pUser)
    {
        auto* pThis = static_cast<CTraySniWatcher*>(pUser);
        const gchar* pszService = nullptr;
        // "&s" borrows the text from pArgs without copying it; emplace_back makes the copy that
        // stays.
        g_variant_get(pArgs, "(&s)", &pszService);
        {
            std::lock_guard lock(pThis->m_mutex);
            pThis->m_astrItems.emplace_back(pszService);
        }
        // The answer goes out after the name is recorded, so a caller that has its reply can rely
        // on Items() containing it. This also consumes pInvocation.
        g_dbus_method_invocation_return_value(pInvocation, nullptr);
    }

    GMainContext* m_pContext = nullptr;
    GMainLoop* m_pLoop = nullptr;
    GDBusConnection* m_pConnection = nullptr;
    GDBusNodeInfo* m_pNode = nullptr;
    std::thread m_thread;
    // Guards m_astrItems, the one member that both the loop thread and the test thread touch while
    // the loop runs.
    std::mutex m_mutex;
    std::vector<std::string> m_astrItems;
};

// Gives each test a private bus and an owner window, and points the tray code at that bus. The
// watcher is not started here: tests start it themselves, which lets one of them see a bus without
// a watcher.
class TraySniTest : public input_test::CInputTest {
protected:
    void SetUp() override
    {
        CInputTest::SetUp();
        gchar* pszDaemon = g_find_program_in_path("dbus-daemon");
        g_free(pszDaemon);
        // A skip ends SetUp and keeps the test body from running, but GoogleTest still calls
        // TearDown, so TearDown must cope with a setup that went no further than this.
        if (!pszDaemon)
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(AttachUiThread());
        LogOnly({kTraySniCallback});
        m_hOwner = MakeTop(RECT{10, 10, 110, 110}, WS_POPUP);
        ASSERT_TRUE(m_bus.Start());
        // Has to follow m_bus.Start(), which provides the address.
        SetTrayDesktop(ETrayDesktop::StatusNotifier, m_bus.Address());
    }

    void TearDown() override
    {
        NOTIFYICONDATAW data = Data();
        // The result is ignored because the test may have deleted its icon already or never added
        // one. The delete comes while the private bus is still selected.
        Shell_NotifyIconW(NIM_DELETE, &data);
        SetTrayDesktop(ETrayDesktop::Automatic);
        DetachUiThread();
        CInputTest::TearDown();
    }

    static HICON MakeTraySniIcon(int nSize)
    {
        // Each pixel is opaque with red 0x20, green 0x60 and blue 0xC0. The pixmap check expects
        // the same four values with alpha first.
        std::vector<DWORD> aPixels(static_cast<size_t>(nSize * nSize), 0xFF2060C0);
        HBITMAP hColor = CreateBitmap(nSize, nSize, 1, 32, aPixels.data());
        HBITMAP hMask = CreateBitmap(nSize, nSize, 1, 1, nullptr);
        ICONINFO info{TRUE, 0, 0, hMask, hColor};
        HICON hIcon = CreateIconIndirect(&info);
        // CreateIconIndirect copies both bitmaps, so they are released here. The icon itself
        // belongs to the caller, who must destroy it.
        DeleteObject(hColor);
        DeleteObject(hMask);
        return hIcon;
    }

    // cbSize tells the shell which layout of the structure to assume, and so how long a tip it may
    // read. Every result names the same window and id, so a fresh one can modify or delete an icon
    // added with another.
    NOTIFYICONDATAW Data(DWORD cbSize = sizeof(NOTIFYICONDATAW)) const
    {
        NOTIFYICONDATAW data{};
        data.cbSize = cbSize;
        data.hWnd = m_hOwner;
        data.uID = kTraySniId;
        data.uFlags = NIF_MESSAGE | NIF_TIP;
        data.uCallbackMessage = kTraySniCallback;
        return data;
    }

    // Adds the icon and returns the name it registered under.
    std::string AddRegistered(NOTIFYICONDATAW& data)
    {
        // Needs a started watcher. Exactly one registration is expected; with none the empty name
        // makes the caller's later checks fail instead of reading past the list.
        EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &data)) << GetTrayUnavailableReason().ToUtf8();
        const auto astrItems = m_watcher.Items();
        EXPECT_EQ(1u, astrItems.size());
        return astrItems.empty() ? std::string() : astrItems.front();
    }

    // Takes over the caller's reference and releases it. A null value becomes "(none)", so a
    // failed property read shows up as a plain mismatch.
    static std::string StringOf(GVariant* pValue)
    {
        std::string str = pValue ? g_variant_get_string(pValue, nullptr) : "(none)";
        if (pValue)
            g_variant_unref(pValue);
        return str;
    }

    HWND m_hOwner = nullptr;
    // Declared before m_watcher and therefore destroyed after it, so the watcher closes its
    // connection while the bus object still exists.
    CPrivateMessageBus m_bus;
    CTraySniWatcher m_watcher;
};

TEST_F(TraySniTest, AddRegistersAnItemWithTheTipAndIcon)
{
    ASSERT_TRUE(m_watcher.Start(m_bus.Address()));
    NOTIFYICONDATAW data = Data(kNotifyIconDataV1Size);
    data.uFlags |= NIF_ICON;
    data.hIcon = MakeTraySniIcon(20);
    // The whole array is filled, with no terminator. Under the first structure size the tip has 64
    // characters including the terminator, so 63 are expected; the full structure further down has
    // 128 and gives 127.
    std::fill(std::begin(data.szTip), std::end(data.szTip), u'x');
    const std::string strItem = AddRegistered(data);
    // The icon is destroyed before IconPixmap is read, so the item must have kept its own copy of
    // the pixels.
    DestroyIcon(data.hIcon);
    ASSERT_EQ(0u, strItem.rfind("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-", 0)) << strItem;

    EXPECT_EQ(std::string(63, 'x'), StringOf(m_watcher.Property(strItem, "Title")));
    EXPECT_EQ("Active", StringOf(m_watcher.Property(strItem, "Status")));
    EXPECT_EQ("ApplicationStatus", StringOf(m_watcher.Property(strItem, "Category")));

    GVariant* pTip = m_watcher.Property(strItem, "ToolTip");
    ASSERT_NE(nullptr, pTip);
    const gchar* pszTitle = nullptr;
    const gchar* pszBody = nullptr;
    // The two null pointers skip the icon name and the pixmap list. The "&s" strings point into
    // pTip, so they are compared before it is released.
    g_variant_get(pTip, "(&s@a(iiay)&s&s)", nullptr, nullptr, &pszTitle, &pszBody);
    EXPECT_EQ(std::string(63, 'x'), pszTitle);
    EXPECT_STREQ("", pszBody);
    g_variant_unref(pTip);

    GVariant* pPixmaps = m_watcher.Property(strItem, "IconPixmap");
    ASSERT_NE(nullptr, pPixmaps);
    ASSERT_EQ(1u, g_variant_n_children(pPixmaps));
    gint32 nWidth = 0;
    gint32 nHeight = 0;
    GVariant* pBytes = nullptr;
    g_variant_get_child(pPixmaps, 0, "(ii@ay)", &nWidth, &nHeight, &pBytes);
    EXPECT_EQ(20, nWidth);
    EXPECT_EQ(20, nHeight);
    gsize nBytes = 0;
    // The array belongs to pBytes and must be read before that is released. A 20 by 20 icon at 4
    // bytes a pixel makes 1600 bytes.
    const auto* pArgb = static_cast<const guint8*>(g_variant_get_fixed_array(pBytes, &nBytes, 1));
    ASSERT_EQ(20u * 20u * 4u, nBytes);
    // Network byte order: alpha first.
    EXPECT_EQ((std::vector<guint8>{0xFF, 0x20, 0x60, 0xC0}), std::vector<guint8>(pArgb, pArgb + 4));
    g_variant_unref(pBytes);
    g_variant_unref(pPixmaps);

    data = Data();
    // Only the tip is marked as valid, so the modification leaves the icon and callback message
    // alone.
    data.uFlags = NIF_TIP;
    std::fill(std::begin(data.szTip), std::end(data.szTip), u'y');
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
    EXPECT_EQ(std::string(127, 'y'), StringOf(m_watcher.Property(strItem, "Title")));
}

TEST_F(TraySniTest, DeleteGivesUpTheItemsName)
{
    ASSERT_TRUE(m_watcher.Start(m_bus.Address()));
    NOTIFYICONDATAW data = Data();
    const std::string strItem = AddRegistered(data);
    ASSERT_TRUE(m_watcher.HasOwner(strItem));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    EXPECT_FALSE(m_watcher.HasOwner(strItem));
    // With its name gone from the bus the item can't be reached, so the call ends in an error and
    // Property returns null.
    EXPECT_EQ(nullptr, m_watcher.Property(strItem, "Title"));
}

TEST_F(TraySniTest, AddFailsWithTheReasonWithoutBusOrWatcher)
{
    // SetUp's bus is running, but this test starts no watcher on it, so the first add reaches the
    // bus and finds nobody to register with.
    NOTIFYICONDATAW data = Data();
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data)) << "a bus without a watcher";
    EXPECT_NE(-1, GetTrayUnavailableReason().Find(u"StatusNotifierWatcher")) << GetTrayUnavailableReason().ToUtf8();

    SetTrayDesktop(ETrayDesktop::StatusNotifier, "unix:path=/nonexistent/halvora-tray-bus");
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data)) << "no bus";
    EXPECT_NE(-1, GetTrayUnavailableReason().Find(u"session bus")) << GetTrayUnavailableReason().ToUtf8();
    EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &data)) << "nothing was added";
}

// The same fixture under a second suite name, which lets a test filter pick the threaded test on
// its own.
class TraySniThreadTest : public TraySniTest {};

// The desktop calls from the bus thread; the program hears of it on its UI thread.
TEST_F(TraySniThreadTest, ActivateOverTheBusPostsTheCallbackOnce)
{
    ASSERT_TRUE(m_watcher.Start(m_bus.Address()));
    NOTIFYICONDATAW data = Data();
    const std::string strItem = AddRegistered(data);
    struct STraySniCase {
        const char* m_pszMethod;
        UINT m_uVersion;
        // The posted (wParam, lParam) pairs in order; an empty list means the call must be
        // answered but post nothing.
        std::vector<std::pair<WPARAM, LPARAM>> m_aExpected;
    };
    // Before version 4, wParam is the id and lParam the mouse message. Version 4 packs the
    // position into wParam, so (30, 40) gives 0x0028001E, and puts the message and id into lParam,
    // so WM_LBUTTONUP with 0x51 gives 0x00510202. ContextMenu under NOTIFYICON_VERSION posts the
    // button message first, then WM_CONTEXTMENU.
    const STraySniCase aCases[] = {
        {"Activate", 0, {{kTraySniId, WM_LBUTTONUP}}},
        {"SecondaryActivate", 0, {{kTraySniId, WM_MBUTTONUP}}},
        {"ContextMenu", NOTIFYICON_VERSION, {{kTraySniId, WM_RBUTTONUP}, {kTraySniId, WM_CONTEXTMENU}}},
        {"Activate", NOTIFYICON_VERSION_4, {{MAKEWPARAM(30, 40), MAKELPARAM(WM_LBUTTONUP, kTraySniId)}}},
        {"Scroll", 0, {}},
    };
    for (const auto& testCase : aCases) {
        // All cases share one icon, so its version is set anew each time, including back to 0 for
        // the last one.
        data.uVersion = testCase.m_uVersion;
        ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &data));
        LogOnly({kTraySniCallback});
        // Scroll takes a distance and a direction, while the other methods take a screen position.
        GVariant* pArgs = std::string(testCase.m_pszMethod) == "Scroll" ? g_variant_new("(is)", 1, "vertical")
                                                                        : g_variant_new("(ii)", 30, 40);
        GVariant* pReply = m_watcher.Call(strItem.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                          testCase.m_pszMethod, pArgs);
        ASSERT_NE(nullptr, pReply) << testCase.m_pszMethod;
        g_variant_unref(pReply);
        EXPECT_TRUE(Logged(kTraySniCallback).empty()) << "nothing before the UI thread runs its tasks";
        Pump();
        std::vector<std::pair<WPARAM, LPARAM>> aGot;
        for (const auto& entry : Logged(kTraySniCallback)) {
            EXPECT_EQ(m_hOwner, entry.hWnd);
            aGot.emplace_back(entry.wParam, entry.lParam);
        }
        EXPECT_EQ(testCase.m_aExpected, aGot) << testCase.m_pszMethod << " version " << testCase.m_uVersion;
    }
}

} // namespace
