// The built program, headless in a fresh home: a folder dropped from another program on the main
// window opens the drop menu, its files are read into the library (a link back to the folder is
// not followed), and the menu's first action plays them. Two files dropped on the player bar
// are taken by the bar itself and play in order; two dropped on Playing Now's list join it in
// order.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/window/Keyboard.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/WavFixture.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// The tree's rows in the list font of the headless desktop; Playing Now is the second.
constexpr int kDropTestTreeRowHeight = 17;

class DropProcessTest : public CHalvoraTest {
protected:
    static void WriteSetting(const char16_t* pszKey, const char16_t* pszName, const CWString& strValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(pszKey, key, kSettingsCreate));
        key.WriteString(pszName, strValue);
        key.Close();
        CloseSettingsRegistry();
    }
};

TEST_F(DropProcessTest, AFolderDroppedOnTheMainWindowPlaysItsFileWhenTheMenusPlayIsChosen)
{
    const fs::path media = HomePath() / "media";
    fs::create_directory(media);
    WriteTestWav(media / "dropped.wav");
    fs::create_directory_symlink(media, media / "loop");
    WriteSetting(u"Playback Engine", u"Audio Output", u"fakesink");
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};

    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const RECT rcPlayer = ReadScreenshotLayout(start.screenshot)["Main Frame - Player"];
    // Dropped on the player strip; once the menu asks, its first action (Play) is chosen by keyboard.
    const std::string strDrop = "drop " + std::to_string((rcPlayer.left + rcPlayer.right) / 2) + ' ' +
                                std::to_string((rcPlayer.top + rcPlayer.bottom) / 2) + ' ' + media.string() + '\n';
    const bool bAsked = bShown && WriteProgramInput(input, strDrop) &&
                        WaitForProgramLog("Asking which of 3 actions to take");
    if (bAsked)
        WriteProgramInput(input, "type " + std::to_string(VK_DOWN) + "\ntype " + std::to_string(VK_RETURN) + "\n");
    const bool bPlayed = bAsked && WaitForProgramLog("Playing: <XMLFN version=\"1.0\"><Item Name=\"Filename\">" +
                                                     (media / "dropped.wav").string());
    const bool bLogged = bPlayed && WaitForProgramLog("Read 1 dropped files") &&
                         WaitForProgramLog("Play 1 dropped files");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    EXPECT_LT(rcPlayer.left, rcPlayer.right);
    ASSERT_TRUE(bAsked) << "the drop asked for no action";
    EXPECT_TRUE(bPlayed);
    EXPECT_TRUE(bLogged);
}

// Two generated tones in a folder of the home, in the order they are dropped.
std::vector<fs::path> TwoTones(const fs::path& home)
{
    const fs::path media = home / "tones";
    fs::create_directory(media);
    std::vector<fs::path> aFiles{media / "b-first.wav", media / "a-second.wav"};
    for (const fs::path& file : aFiles)
        WriteTestWav(file);
    return aFiles;
}

std::string DropLine(const RECT& rc, const std::vector<fs::path>& aFiles)
{
    std::string strLine = "drop " + std::to_string((rc.left + rc.right) / 2) + ' ' +
                          std::to_string((rc.top + rc.bottom) / 2) + ' ';
    for (size_t i = 0; i < aFiles.size(); ++i)
        strLine += (i > 0 ? "\t" : "") + aFiles[i].string();
    return strLine + '\n';
}

TEST_F(DropProcessTest, TwoFilesDroppedOnThePlayerBarArePlayedInOrderByTheBar)
{
    const std::vector<fs::path> aFiles = TwoTones(HomePath());
    WriteSetting(u"Playback Engine", u"Audio Output", u"fakesink");
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};

    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const RECT rcPlayer = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Player"] : RECT{};
    const bool bAsked = bShown && WriteProgramInput(input, DropLine(rcPlayer, aFiles)) &&
                        WaitForProgramLog("Asking which of 3 actions to take");
    // The bar took the drop itself, not the main window behind it.
    const std::string strLog = ReadTextFile(HomePath() / "data" / "Log.txt");
    const size_t nDrop = strLog.find("Drop on ");
    const std::string strTarget = nDrop == std::string::npos ? std::string()
                                                             : strLog.substr(nDrop, strLog.find('\n', nDrop) - nDrop);
    // Play is the menu's first action.
    if (bAsked)
        WriteProgramInput(input, "type " + std::to_string(VK_DOWN) + "\ntype " + std::to_string(VK_RETURN) + "\n");
    const bool bPlayed = bAsked && WaitForProgramLog("Play 2 dropped files") &&
                         WaitForProgramLog("Playing: <XMLFN version=\"1.0\"><Item Name=\"Filename\">" +
                                           aFiles[0].string());
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bAsked) << "the drop asked for no action";
    EXPECT_NE(std::string::npos, strTarget.find("PlayerBarWnd")) << strTarget;
    EXPECT_TRUE(bPlayed) << "the first dropped file did not play";
}

TEST_F(DropProcessTest, TwoFilesDroppedOnPlayingNowJoinItsListInOrder)
{
    const std::vector<fs::path> aFiles = TwoTones(HomePath());
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};

    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog("Top level: Start, Playing Now");
    std::map<std::string, RECT> mapParts;
    if (bShown)
        mapParts = ReadScreenshotLayout(start.screenshot);
    const RECT rcTree = mapParts["Main Frame - Tree"];
    const std::string strClick = "click " + std::to_string(rcTree.left + 40) + ' ' +
                                 std::to_string(rcTree.top + kDropTestTreeRowHeight * 3 / 2) + '\n';
    const bool bPlayingNow = bShown && WriteProgramInput(input, strClick) &&
                             WaitForProgramLog("Playing Now View: list, header");
    const bool bDropped =
        bPlayingNow && WriteProgramInput(input, DropLine(mapParts["Main Frame - HV View 1"], aFiles)) &&
        WaitForProgramLog("Inserted 2 dropped files at row 0: " + aFiles[0].string() + " | " + aFiles[1].string());
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the tree never listed Playing Now";
    ASSERT_TRUE(bPlayingNow) << "Playing Now showed no list";
    EXPECT_TRUE(bDropped) << "Playing Now did not take the two files in order";
}

} // namespace
