// The built program, headless in a fresh home: a folder dropped from another program on the main
// window opens the drop menu, its files are read into the library (a link back to the folder is
// not followed), and the menu's first action plays them.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/window/Keyboard.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/WavFixture.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

class DropProcessTest : public CHalvoraTest {
protected:
    // Hands the lines to the program's desktop input; false when no reader takes them in time (a
    // program that ended never blocks the test).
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

} // namespace
