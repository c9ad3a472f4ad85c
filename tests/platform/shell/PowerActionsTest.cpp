// The power actions and inhibitor locks as logind offers and takes them: a stand-in for logind
// on a private message bus answers what the user may do, hands out locks and records what was
// asked of it.

#include "platform/shell/PowerActions.h"

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/shell/BusServiceStandIn.h"
#include "platform/shell/SystemEntryPoints.h"
#include "platform/window/Window.h"
#include "support/PrivateMessageBus.h"

namespace {

// logind's manager: the Can* answers are the test's; the actions are recorded with their flag.
class CFakeLogind {
public:
    // An action missing from the map is answered with "no", so a test names just the answers it
    // cares about.
    explicit CFakeLogind(std::map<std::string, std::string> answers) : m_answers(std::move(answers)) {}

    // Builds the introspection XML from the two name lists, then offers the object on the given
    // bus. The Can* methods return one string and the actions take one boolean; OnCall relies on
    // these signatures when it unpacks arguments and builds replies.
    bool Start(const std::string& strAddress)
    {
        std::string strXml = "<node><interface name='org.freedesktop.login1.Manager'>";
        for (const char* pszCan : {"CanSuspend", "CanHibernate", "CanReboot", "CanPowerOff"})
            strXml += std::string("<method name='") + pszCan + "'><arg type='s' direction='out'/></method>";
        for (const char* pszAct : {"Suspend", "Hibernate", "Reboot", "PowerOff"})
            strXml += std::string("<method name='") + pszAct + "'><arg type='b' direction='in'/></method>";
        strXml += "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
                  "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='h' direction='out'/>"
                  "</method>";
        strXml += "</interface></node>";
        // The null entries stand for property access, which the interface above does not declare.
        static const GDBusInterfaceVTable s_vtable = {&CFakeLogind::OnCall, nullptr, nullptr, {}};
        return m_service.Start(strAddress, "org.freedesktop.login1", "/org/freedesktop/login1", strXml, &s_vtable,
                               this);
    }

    // Returns a copy taken under the mutex, because the records grow on the service's thread while
    // the test reads them.
    std::vector<std::string> Actions()
    {
        std::lock_guard lock(m_mutex);
        return m_astrActions;
    }

    // Each lock handed out as "what|who|why|mode".
    std::vector<std::string> Inhibitors()
    {
        std::lock_guard lock(m_mutex);
        return m_astrInhibitors;
    }

    // Whether the program still holds the lock handed out n-th (its end of the pipe is open).
    bool IsHeld(size_t n)
    {
        std::lock_guard lock(m_mutex);
        // Nothing is written to the pipe, so poll reports the read end once the last write end is
        // closed (POLLHUP arrives without being requested). A result of 0 thus means that some
        // copy of the lock is still open. An n that was not handed out makes at() throw.
        pollfd poll{m_anLockEnds.at(n), POLLIN, 0};
        return ::poll(&poll, 1, 0) == 0;
    }
    // The stand-in's own copy of the lock leaves with its answer's message, which the bus
    // thread frees when it likes: a release is waited for.
    bool IsReleased(size_t n)
    {
        std::lock_guard lock(m_mutex);
        pollfd poll{m_anLockEnds.at(n), POLLIN, 0};
        return ::poll(&poll, 1, 10000) == 1;
    }

    // The test asks nothing more of it by now.
    ~CFakeLogind()
    {
        for (int nFd : m_anLockEnds)
            ::close(nFd);
    }

private:
    // Serves every method of the interface: Inhibit goes to OnInhibit, names starting with "Can"
    // are answered from the map, and whatever is left is taken as an action with a boolean
    // argument. Each path answers the invocation exactly once, as GDBus requires.
    static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* pszMethod,
                       GVariant* pArgs, GDBusMethodInvocation* pInvocation, gpointer pUser)
    {
        auto* pThis = static_cast<CFakeLogind*>(pUser);
        const std::string strMethod = pszMethod;
        if (strMethod == "Inhibit") {
            pThis->OnInhibit(pArgs, pInvocation);
            return;
        }
        if (strMethod.rfind("Can", 0) == 0) {
            const auto it = pThis->m_answers.find(strMethod);
            const std::string strAnswer = it == pThis->m_answers.end() ? "no" : it->second;
            g_dbus_method_invocation_return_value(pInvocation, g_variant_new("(s)", strAnswer.c_str()));
            return;
        }
        gboolean bInteractive = TRUE;
        g_variant_get(pArgs, "(b)", &bInteractive);
        {
            // Recorded before the reply goes out, so a caller that has its answer also finds the
            // action in the list. The flag becomes part of the text: Suspend with true is kept as
            // "Suspend interactive", with false as "Suspend".
            std::lock_guard lock(pThis->m_mutex);
            pThis->m_astrActions.push_back(strMethod + (bInteractive ? " interactive" : ""));
        }
        // A null value sends an empty reply, which fits the actions because they declare no out
        // argument.
        g_dbus_method_invocation_return_value(pInvocation, nullptr);
    }

    void OnInhibit(GVariant* pArgs, GDBusMethodInvocation* pInvocation)
    {
        const char* apszArgs[4] = {};
        // The "&s" format lends pointers into pArgs instead of copying, so the strings are valid
        // only while pArgs lives; the record below makes its own copies.
        g_variant_get(pArgs, "(&s&s&s&s)", &apszArgs[0], &apszArgs[1], &apszArgs[2], &apszArgs[3]);
        int anPipe[2];
        if (::pipe(anPipe) != 0) {
            g_dbus_method_invocation_return_dbus_error(pInvocation, "org.freedesktop.DBus.Error.Failed", "pipe");
            return;
        }
        {
            // Both lists grow under one lock, so entry n of the inhibitors and entry n of the lock
            // ends belong to the same request. A failed pipe leaves neither of them changed.
            std::lock_guard lock(m_mutex);
            m_astrInhibitors.push_back(std::string(apszArgs[0]) + "|" + apszArgs[1] + "|" + apszArgs[2] + "|" +
                                       apszArgs[3]);
            m_anLockEnds.push_back(anPipe[0]);
        }
        GUnixFDList* pFds = g_unix_fd_list_new_from_array(&anPipe[1], 1); // takes the descriptor
        // The "h" value is an index into the descriptor list, not a descriptor: 0 means its first
        // and only entry. The read end stays here to watch for the release.
        g_dbus_method_invocation_return_value_with_unix_fd_list(pInvocation, g_variant_new("(h)", 0), pFds);
        g_object_unref(pFds);
    }

    // Read on the service's thread without the mutex, which works because nothing changes it after
    // construction.
    std::map<std::string, std::string> m_answers;
    std::mutex m_mutex;
    std::vector<std::string> m_astrActions;
    std::vector<std::string> m_astrInhibitors;
    std::vector<int> m_anLockEnds; // the logind side of each lock
    CBusServiceStandIn m_service;  // last: its thread stops before the records go
};

// Gives each test a private bus and points the system bus address at it, so the code under test
// and CFakeLogind meet there. A test may overwrite the address again, since TearDown restores the
// value from before the test.
class PowerActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gchar* pszDaemon = g_find_program_in_path("dbus-daemon");
        g_free(pszDaemon);
        if (!pszDaemon)
            GTEST_SKIP() << "dbus-daemon is not installed";
        const char* pszOld = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
        // Remembers unset separately from empty, so that TearDown can remove the variable instead
        // of leaving it set to an empty string.
        m_bHadAddress = pszOld != nullptr;
        m_strOldAddress = pszOld ? pszOld : "";
        ASSERT_TRUE(m_bus.Start());
        setenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus.Address().c_str(), 1);
    }
    void TearDown() override
    {
        if (m_bHadAddress)
            setenv("DBUS_SYSTEM_BUS_ADDRESS", m_strOldAddress.c_str(), 1);
        else
            unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }

    CPrivateMessageBus m_bus;
    bool m_bHadAddress = false;
    std::string m_strOldAddress;
};

TEST_F(PowerActionsTest, TheActionsLogindAllowsAreListedAndTakenWithoutAskingAgain)
{
    // CanPowerOff has no entry and is answered "no". Of the four answers, "yes" and "challenge"
    // put an action on the list, while "na" and "no" keep it off.
    CFakeLogind logind({{"CanSuspend", "yes"}, {"CanHibernate", "na"}, {"CanReboot", "challenge"}});
    ASSERT_TRUE(logind.Start(m_bus.Address()));
    EXPECT_EQ((std::vector<int>{ePowerActionSleep, ePowerActionRestart}), ListPowerActions());

    // All four real actions are taken, also the two that were not listed. The codes 0 and 5 lie
    // outside the known actions: they have an empty name and return false, and since the recorded
    // list ends with four entries they led to no call.
    const struct {
        int nAction;
        const char16_t* pszName;
        bool bTaken;
    } kActions[] = {
        {ePowerActionSleep, u"Sleep", true},
        {ePowerActionHibernate, u"Hibernate", true},
        {ePowerActionRestart, u"Restart", true},
        {ePowerActionShutdown, u"Shutdown", true},
        {0, u"", false},
        {5, u"", false},
    };
    for (const auto& action : kActions) {
        EXPECT_EQ(std::u16string(action.pszName), std::u16string(GetPowerActionName(action.nAction)));
        EXPECT_EQ(action.bTaken, PerformPowerAction(action.nAction)) << action.nAction;
    }
    // logind decides whether an action it listed as not allowed is refused; only the code
    // tells which method is called.
    EXPECT_EQ((std::vector<std::string>{"Suspend", "Hibernate", "Reboot", "PowerOff"}), logind.Actions());
}

TEST_F(PowerActionsTest, WithoutLogindNothingIsListedOrTaken)
{
    EXPECT_TRUE(ListPowerActions().empty());
    EXPECT_FALSE(PerformPowerAction(ePowerActionSleep));
    // Up to here a bus was running without logind on it; from here there is no bus to connect to
    // at all.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    EXPECT_TRUE(ListPowerActions().empty());
}

TEST_F(PowerActionsTest, AnInhibitorLockLastsUntilItsDescriptorIsClosed)
{
    CFakeLogind logind({});
    ASSERT_TRUE(logind.Start(m_bus.Address()));
    const int nLock = TakeLogindInhibitor("sleep:idle", u"Halvora", u"TV recording", "block");
    ASSERT_GE(nLock, 0);
    EXPECT_EQ((std::vector<std::string>{"sleep:idle|Halvora|TV recording|block"}), logind.Inhibitors());
    // Checked before the close, as proof that the returned descriptor is what keeps the lock
    // alive.
    EXPECT_TRUE(logind.IsHeld(0));
    ::close(nLock);
    EXPECT_TRUE(logind.IsReleased(0));
}

// The frame's reason for holding up the end of the session: each new one replaces the lock of
// the one before; the last goes with its holder.
TEST_F(PowerActionsTest, AShutdownReasonHoldsADelayLockUntilTheNextReasonOrTheEnd)
{
    CFakeLogind logind({});
    ASSERT_TRUE(logind.Start(m_bus.Address()));
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Halvora Shutdown Reason Test";
    (void)RegisterClassW(&wc);
    const HWND hWnd = CreateWindowExW(0, wc.lpszClassName, u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                      nullptr, nullptr);
    ASSERT_NE(nullptr, hWnd);
    {
        // The inner scope ends the life of entryPoints, which is what lets go of the last lock in
        // the check after it.
        CSystemEntryPoints entryPoints;
        ASSERT_TRUE(entryPoints.ShutdownBlockReasonCreate(hWnd, u"Halvora is running these tools: Ripping."));
        ASSERT_TRUE(entryPoints.ShutdownBlockReasonCreate(hWnd, u"Halvora is running these tools: Burning, Ripping."));
        EXPECT_EQ(
            (std::vector<std::string>{"shutdown|Halvora|Halvora is running these tools: Ripping.|delay",
                                      "shutdown|Halvora|Halvora is running these tools: Burning, Ripping.|delay"}),
            logind.Inhibitors());
        // The first lock must go once the second reason is in place, while lock 1 stays held.
        EXPECT_TRUE(logind.IsReleased(0));
        EXPECT_TRUE(logind.IsHeld(1));
        DestroyWindow(hWnd);
        EXPECT_FALSE(entryPoints.ShutdownBlockReasonCreate(hWnd, u"gone")) << "a window that no longer exists";
        // Neither destroying the window nor the refused reason touches the lock already held.
        EXPECT_TRUE(logind.IsHeld(1));
    }
    EXPECT_TRUE(logind.IsReleased(1));
    // Still two: the reason for the destroyed window was turned down without asking logind for a
    // lock.
    EXPECT_EQ(2u, logind.Inhibitors().size());

    // Kept tools or stopped ones: the reason is let go at once.
    const HWND hOther = CreateWindowExW(0, wc.lpszClassName, u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                        nullptr, nullptr);
    CSystemEntryPoints entryPoints;
    ASSERT_TRUE(entryPoints.ShutdownBlockReasonCreate(hOther, u"Halvora is running these tools: Ripping."));
    EXPECT_TRUE(logind.IsHeld(2));
    EXPECT_TRUE(entryPoints.ShutdownBlockReasonDestroy());
    EXPECT_TRUE(logind.IsReleased(2));
    EXPECT_FALSE(entryPoints.ShutdownBlockReasonDestroy()) << "no reason is held any more";
    DestroyWindow(hOther);
}

TEST_F(PowerActionsTest, WithoutLogindThereIsNoLock)
{
    CWString strError;
    // Failure shows in two ways: -1 in place of a descriptor, and a text in the optional error
    // argument.
    EXPECT_EQ(-1, TakeLogindInhibitor("shutdown", u"Halvora", u"why", "delay", &strError));
    EXPECT_FALSE(strError.IsEmpty());
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    CSystemEntryPoints entryPoints;
    EXPECT_FALSE(entryPoints.ShutdownBlockReasonCreate(nullptr, u"why"));
}

} // namespace
