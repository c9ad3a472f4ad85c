// The built program as a user runs it, headless, with a libburn stdio: pseudo-drive as its data
// disc writer: New Folder from the writer's tree menu makes a folder of the disc layout and opens
// its name for typing, the typed name renames it, two songs dropped on it are placed in it and
// its view lists them, and Delete Folder from its menu takes it out of the layout.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/window/WinUser.h"
#include "support/HalvoraTest.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

class BurnFolderProgramTest : public CHalvoraTest {
protected:
    static std::string Key(int nKey) { return "type " + std::to_string(nKey) + '\n'; }
};

TEST_F(BurnFolderProgramTest, ANewFolderOfTheWritersLayoutIsNamedFilledWithSongsAndDeleted)
{
    const fs::path writer = HomePath() / "writer.iso";
    {
        CSettingsKey preferences;
        ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(preferences.WriteInt(u"Burning - CD Type", 1));
        ASSERT_TRUE(preferences.Flush());
        CloseSettingsRegistry();
    }
    std::string strSongs;
    for (int i = 1; i <= 2; ++i) {
        const fs::path song = HomePath() / ("Song " + std::to_string(i) + ".mp3");
        std::ofstream(song, std::ios::binary)
            << Id3v23Tag(Id3v2TextFrame("TIT2", "Song " + std::to_string(i))) + MpegFrames(4);
        strSongs += (strSongs.empty() ? "" : "\t") + song.string();
    }
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()},
                          {"HALVORA_STDIO_WRITER", writer.string()},
                          {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bDetected = WaitForScreenshot(start.screenshot) && WaitForProgramLog("Writer drives detected");
    const RECT rcTree = bDetected ? ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"] : RECT{};
    const bool bViewShown = bDetected && ClickFirstDevicePlace(input, rcTree) &&
                            WaitForProgramLog("CCDView::Initialize\t0 tracks on");
    // New Folder puts the folder below the writer, selected, its name open for typing.
    const std::string strFolderLog = "CBurnFolderLayout\tFolder " + writer.string() + "\\";
    const bool bMade = bViewShown && ChooseFromTreeRowMenu(input, rcTree, kFirstDeviceRow, "New Folder") &&
                       WaitForProgramLog(strFolderLog + "New Folder\\ added") &&
                       WaitForProgramLog("CCDView::Initialize\t0 tracks on New Folder");
    const size_t nRenameMark = ProgramLogMark();
    const bool bRenamed = bMade &&
                          WriteProgramInput(input, Key('L') + Key('I') + Key('V') + Key('E') + Key(VK_RETURN)) &&
                          WaitForProgramLogAfter(nRenameMark, strFolderLog + "New Folder\\ renamed to ");
    // The songs dropped on the folder's row go into it; its view lists them.
    const int nFolderRow = kFirstDeviceRow + 1;
    const size_t nDropMark = ProgramLogMark();
    const bool bDropped =
        bRenamed && WriteProgramInput(input, "drop " + TreeRowPoint(rcTree, nFolderRow) + ' ' + strSongs + '\n') &&
        WaitForProgramLogAfter(nDropMark, "CBurnQueue::AddFiles\t2 files queued on " + writer.string());
    const bool bListed = bDropped && WaitForProgramLogAfter(nDropMark, "CCDView::OnViewRefresh\t2 tracks on");
    const size_t nDeleteMark = ProgramLogMark();
    const bool bDeleted = bListed && ChooseFromTreeRowMenu(input, rcTree, nFolderRow, "Delete Folder") &&
                          WaitForProgramLogAfter(nDeleteMark, " removed");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bDetected) << "the writer was not detected";
    ASSERT_TRUE(bViewShown) << "the writer's view did not open";
    ASSERT_TRUE(bMade) << "New Folder made no folder of the writer's layout";
    ASSERT_TRUE(bRenamed) << "the typed name did not rename the folder";
    ASSERT_TRUE(bDropped) << "the dropped songs were not placed in the folder";
    EXPECT_TRUE(bListed) << "the folder's view did not list its two songs";
    EXPECT_TRUE(bDeleted) << "Delete Folder did not take the folder out of the layout";
}

} // namespace
