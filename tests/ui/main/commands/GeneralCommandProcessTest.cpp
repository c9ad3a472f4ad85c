// The built program, headless in a fresh home: a second start reaches the running program's
// general command handler through the command bus, which brings it to the second start's mode.

#include <string>
#include <vector>

#include "app/startup/Shutdown.h"
#include "app/startup/SingleInstance.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/ipc/PostString.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

class GeneralCommandProcessTest : public CHalvoraTest {
protected:
    static int ReadLastUIMode()
    {
        CloseSettingsRegistry();
        CSettingsKey key;
        if (!OpenSettingsKey(kPreferencesKeyName, key))
            return -1;
        return key.ReadInt(kLastUIModeSetting, -1);
    }
};

TEST_F(GeneralCommandProcessTest, ASecondStartIsHandedOverByTheGeneralCommandHandler)
{
    const pid_t nFirst = StartProgram({});
    ASSERT_GT(nFirst, 0);
    ASSERT_TRUE(WaitUntil([] { return CPostString::IsReceiverRunning(GetSecondInstanceChannelName()); }));

    const pid_t nSecond = StartProgram({"/Mini"});
    ASSERT_GT(nSecond, 0);
    EXPECT_EQ(ProgramExitCode(nSecond), 0) << "the running program confirmed the hand-over";
    EXPECT_TRUE(WaitForProgramLog("A second start handed over"));

    EXPECT_EQ(EndProgram(nFirst), 0);
    EXPECT_EQ(ReadLastUIMode(), 1) << "the handler switched to the mini player and it was kept";
}

} // namespace
