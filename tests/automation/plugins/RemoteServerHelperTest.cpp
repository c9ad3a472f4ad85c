// The remote server helper with a fake server module: the port it is started on, the failure
// that turns auto-start off with one box, and a configuration that changes nothing.

#include "automation/plugins/RemoteServerHelper.h"

#include <cstdlib>
#include <filesystem>

#include "platform/com/ClassFactory.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"

namespace fs = std::filesystem;

namespace {

// Runs the helper against a fake server module that writes its starts to a log and succeeds or
// fails as an environment variable says. A test stores port and auto-start in the preferences,
// then constructs a helper, which acts on them at once, so the settings must be written first.
// Message boxes are answered by a responder that keeps their texts for the checks.
class RemoteServerHelperTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_log = HomePath() / "server.log";
        setenv("HALVORA_FAKE_REMOTE_SERVER_LOG", m_log.c_str(), 1);
        setenv("HALVORA_FAKE_REMOTE_SERVER_START", "1", 1);
        CRemoteServerHelper::SetModuleFolderForTests(CWString::FromUtf8(HALVORA_TEST_REMOTE_SERVER_FOLDER));
        ASSERT_TRUE(OpenPreferencesKey());
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(request.m_strText);
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        // The responder holds a pointer to this fixture, so it has to go before the fixture does.
        SetMessageBoxResponder({});
        CRemoteServerHelper::SetModuleFolderForTests(CWString());
        // The environment belongs to the whole process and would otherwise carry over into later
        // tests.
        unsetenv("HALVORA_FAKE_REMOTE_SERVER_LOG");
        unsetenv("HALVORA_FAKE_REMOTE_SERVER_START");
        ClosePreferencesKey();
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }

    fs::path m_log;
    std::vector<std::u16string> m_astrBoxes;
};

TEST_F(RemoteServerHelperTest, AutoStartUsesTheStoredPortOr80)
{
    // 0 and 70000 lie outside the port range 1 to 65535 and fall back to 80; 8080 is used as
    // stored.
    const std::pair<int, const char*> kCases[] = {{0, "start 80\n"}, {70000, "start 80\n"}, {8080, "start 8080\n"}};
    for (const auto& [nStored, pszStarted] : kCases) {
        // Each pass must find only its own start line; removing a log that does not exist yet is
        // no error.
        fs::remove(m_log);
        g_PreferencesKey.WriteInt(kRemoteServerPortSetting, nStored);
        g_PreferencesKey.WriteInt(kRemoteServerAutoStartSetting, 1);
        CRemoteServerHelper helper;
        EXPECT_TRUE(helper.IsRunning()) << nStored;
        EXPECT_EQ(pszStarted, ReadTextFile(m_log)) << nStored;
    }
    EXPECT_TRUE(m_astrBoxes.empty());
}

TEST_F(RemoteServerHelperTest, AFailedStartTurnsAutoStartOffAndSaysSoOnce)
{
    setenv("HALVORA_FAKE_REMOTE_SERVER_START", "0", 1);
    g_PreferencesKey.WriteInt(kRemoteServerAutoStartSetting, 1);
    {
        CRemoteServerHelper helper;
        EXPECT_FALSE(helper.IsRunning());
    }
    // The default of 1 makes sure that the 0 was really stored, as a missing value would read as
    // 1.
    EXPECT_EQ(0, g_PreferencesKey.ReadInt(kRemoteServerAutoStartSetting, 1));
    CRemoteServerHelper again;
    ASSERT_EQ(1u, m_astrBoxes.size());
    EXPECT_EQ(u"Failed to start Remote Server.", m_astrBoxes[0]);
}

TEST_F(RemoteServerHelperTest, ConfiguringTheSameStateStoresTheSettingsWithoutARestart)
{
    CRemoteServerHelper helper;
    ASSERT_EQ(1, helper.Apply(true, 8080, false));
    ASSERT_EQ(1, helper.Apply(true, 8080, true));
    // One start line after two calls shows that the second stored auto-start and left the running
    // server alone.
    EXPECT_EQ("start 8080\n", ReadTextFile(m_log));
    EXPECT_EQ(1, g_PreferencesKey.ReadInt(kRemoteServerAutoStartSetting, 0));
    EXPECT_EQ(8080, g_PreferencesKey.ReadInt(kRemoteServerPortSetting, 0));
    EXPECT_EQ(0, helper.Apply(false, 8080, false));
}

} // namespace
