// The built program, headless in a fresh home, started as a library server: it runs on without
// a window, shows its tray icon, ends cleanly, and leaves the user's instance setting alone.

#include <gtest/gtest.h>

#include "app/startup/AppStartup.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

class ServerModeProcessTest : public CHalvoraTest {};

TEST_F(ServerModeProcessTest, AServerRunsWithItsTrayIconAndChangesNoSetting)
{
    const pid_t nProgram = StartProgram({"/Quillon"});
    ASSERT_GT(nProgram, 0);
    EXPECT_TRUE(WaitForProgramLog("Server mode on (tray icon shown)"));
    EXPECT_EQ(EndProgram(nProgram), 0);

    CloseSettingsRegistry();
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(kPreferencesKeyName, key));
    EXPECT_EQ(key.ReadInt(kAllowMultipleInstancesSetting, -1), -1);
}

} // namespace
