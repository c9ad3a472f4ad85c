// The built program, headless in a fresh home: a second start reaches the running program's
// general command handler through the command bus, which brings it to the second start's mode.

#include <sys/stat.h>

#include <filesystem>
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

// The toolbar's place buttons send 22003 with their location: each one is shown in the view.
TEST_F(GeneralCommandProcessTest, TheLocationCommandShowsEachFixedPlace)
{
    const std::filesystem::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    ASSERT_TRUE(WaitForScreenshot(start.screenshot));
    struct SLocation {
        int nCode;
        const char* pszShown;
    };
    for (const SLocation& location :
         {SLocation{1, "View info name: Playing Now"}, SLocation{3, "View info name: Playlists"},
          SLocation{10, "View info name: Home"}, SLocation{2, "View info name: Audio"}}) {
        const size_t nMark = ProgramLogMark();
        ASSERT_TRUE(WriteProgramInput(input, "command 22003 " + std::to_string(location.nCode) + '\n'));
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, location.pszShown)) << location.nCode;
    }
    // A media mode shows its scheme too.
    size_t nMark = ProgramLogMark();
    ASSERT_TRUE(WriteProgramInput(input, "command 22015 2\n"));
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "View info name: Video"));
    // A search from a place that cannot search (the home page) goes to the library.
    ASSERT_TRUE(WriteProgramInput(input, "command 22003 10\n"));
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "View info name: Home"));
    nMark = ProgramLogMark();
    ASSERT_TRUE(WriteProgramInput(input, "command 22004 0\n"));
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "View info name: Audio"));
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "The view searches for"));
    EXPECT_EQ(EndProgram(nProgram), 0);
}

} // namespace
