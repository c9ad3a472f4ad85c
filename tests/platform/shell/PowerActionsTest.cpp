// The power actions as logind offers and takes them: a stand-in for logind on a private
// message bus answers what the user may do and records what was asked of it.

#include "platform/shell/PowerActions.h"

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/PrivateMessageBus.h"

namespace {

constexpr int kFakeLogindTimeoutMs = 5000;

// logind's manager: the Can* answers are the test's; the actions are recorded with their flag.
class CFakeLogind {
public:
    explicit CFakeLogind(std::map<std::string, std::string> answers) : m_answers(std::move(answers)) {}

    bool Start(const std::string& strAddress)
    {
        m_pContext = g_main_context_new();
        m_pLoop = g_main_loop_new(m_pContext, FALSE);
        g_main_context_push_thread_default(m_pContext);
        m_pConnection = g_dbus_connection_new_for_address_sync(
            strAddress.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (m_pConnection) {
            std::string strXml = "<node><interface name='org.freedesktop.login1.Manager'>";
            for (const char* pszCan : {"CanSuspend", "CanHibernate", "CanReboot", "CanPowerOff"})
                strXml += std::string("<method name='") + pszCan + "'><arg type='s' direction='out'/></method>";
            for (const char* pszAct : {"Suspend", "Hibernate", "Reboot", "PowerOff"})
                strXml += std::string("<method name='") + pszAct + "'><arg type='b' direction='in'/></method>";
            strXml += "</interface></node>";
            m_pNode = g_dbus_node_info_new_for_xml(strXml.c_str(), nullptr);
            static const GDBusInterfaceVTable s_vtable = {&CFakeLogind::OnCall, nullptr, nullptr, {}};
            g_dbus_connection_register_object(m_pConnection, "/org/freedesktop/login1", m_pNode->interfaces[0],
                                              &s_vtable, this, nullptr, nullptr);
        }
        g_main_context_pop_thread_default(m_pContext);
        if (!m_pConnection)
            return false;
        GVariant* pReply = g_dbus_connection_call_sync(m_pConnection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", "RequestName",
                                                       g_variant_new("(su)", "org.freedesktop.login1", 4u), nullptr,
                                                       G_DBUS_CALL_FLAGS_NONE, kFakeLogindTimeoutMs, nullptr, nullptr);
        if (!pReply)
            return false;
        g_variant_unref(pReply);
        m_thread = std::thread([this] { g_main_loop_run(m_pLoop); });
        return true;
    }

    ~CFakeLogind()
    {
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
            g_source_unref(pQuit);
            m_thread.join();
        }
        if (m_pConnection) {
            g_dbus_connection_close_sync(m_pConnection, nullptr, nullptr);
            g_object_unref(m_pConnection);
        }
        if (m_pNode)
            g_dbus_node_info_unref(m_pNode);
        if (m_pLoop)
            g_main_loop_unref(m_pLoop);
        if (m_pContext)
            g_main_context_unref(m_pContext);
    }

    std::vector<std::string> Actions()
    {
        std::lock_guard lock(m_mutex);
        return m_astrActions;
    }

private:
    static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* pszMethod,
                       GVariant* pArgs, GDBusMethodInvocation* pInvocation, gpointer pUser)
    {
        auto* pThis = static_cast<CFakeLogind*>(pUser);
        const std::string strMethod = pszMethod;
        if (strMethod.rfind("Can", 0) == 0) {
            const auto it = pThis->m_answers.find(strMethod);
            const std::string strAnswer = it == pThis->m_answers.end() ? "no" : it->second;
            g_dbus_method_invocation_return_value(pInvocation, g_variant_new("(s)", strAnswer.c_str()));
            return;
        }
        gboolean bInteractive = TRUE;
        g_variant_get(pArgs, "(b)", &bInteractive);
        {
            std::lock_guard lock(pThis->m_mutex);
            pThis->m_astrActions.push_back(strMethod + (bInteractive ? " interactive" : ""));
        }
        g_dbus_method_invocation_return_value(pInvocation, nullptr);
    }

    std::map<std::string, std::string> m_answers;
    GMainContext* m_pContext = nullptr;
    GMainLoop* m_pLoop = nullptr;
    GDBusConnection* m_pConnection = nullptr;
    GDBusNodeInfo* m_pNode = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_astrActions;
};

class PowerActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gchar* pszDaemon = g_find_program_in_path("dbus-daemon");
        g_free(pszDaemon);
        if (!pszDaemon)
            GTEST_SKIP() << "dbus-daemon is not installed";
        const char* pszOld = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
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
    CFakeLogind logind({{"CanSuspend", "yes"}, {"CanHibernate", "na"}, {"CanReboot", "challenge"}});
    ASSERT_TRUE(logind.Start(m_bus.Address()));
    EXPECT_EQ((std::vector<int>{ePowerActionSleep, ePowerActionRestart}), ListPowerActions());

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
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    EXPECT_TRUE(ListPowerActions().empty());
}

} // namespace
