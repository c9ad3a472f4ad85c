// The built program, headless: a key the user bound to "send to the default editor" hands the
// view's first file to the desktop's opener (a stand-in xdg-open on the PATH records it), and a
// key bound to "press a key" presses that editor key for the user.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/window/Keyboard.h"
#include "support/HalvoraTest.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

class OtherCommandProcessTest : public CHalvoraTest {
protected:
    fs::path WriteOpener() const
    {
        const fs::path bin = HomePath() / "bin";
        fs::create_directories(bin);
        const fs::path opener = bin / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" << Opened().string() << "\"\n";
        fs::permissions(opener, fs::perms::owner_all);
        return bin;
    }
    fs::path Opened() const { return HomePath() / "opened.txt"; }
    // The user's own keys: Ctrl+L for the default editor, Ctrl+K pressing L.
    void BindEditorKeys() const
    {
        const fs::path folder = HomePath() / "data" / "Data" / "Custom Resources";
        fs::create_directories(folder);
        std::ofstream(folder / "Resource.xml")
            << "<ZNRS Version=\"1.0\"><ACCELERATORS><Entry Key=\"Ctrl;L\" Command=\"30008\" Param=\"2\" "
               "TranslateFlags=\"4\"/><Entry Key=\"Ctrl;K\" Command=\"27000\" Param=\"76\" TranslateFlags=\"4\"/>"
               "</ACCELERATORS></ZNRS>\n";
    }
    static std::string Key(int nVirtualKey, const char* pszVerb = "type")
    {
        return std::string(pszVerb) + ' ' + std::to_string(nVirtualKey) + '\n';
    }
};

TEST_F(OtherCommandProcessTest, TheDefaultEditorKeyOpensTheViewsFileOnTheDesktopAlsoWhenAnotherKeyPressesIt)
{
    const fs::path music = HomePath() / "music";
    fs::create_directories(music);
    const fs::path song = music / "only.mp3";
    std::ofstream(song, std::ios::binary)
        << Id3v23Tag(Id3v2TextFrame("TIT2", "Only Song") + Id3v2TextFrame("TPE1", "Band")) + MpegFrames(4);
    const pid_t nImport = StartProgram({"/SilentImport", song.string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(0, ProgramExitCode(nImport));
    BindEditorKeys();

    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    const char* pszPath = std::getenv("PATH");
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()},
                          {"PATH", WriteOpener().string() + ':' + (pszPath ? pszPath : "/usr/bin:/bin")}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    // Audio, the tree's third row, shows the library's songs.
    const RECT rcTree = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"] : RECT{};
    const bool bClicked = bShown &&
                          WriteProgramInput(input, "click " + std::to_string(rcTree.left + 30) + ' ' +
                                                       std::to_string(rcTree.top + kTreeRowHeight * 5 / 2) + '\n');
    bool bOpened = false;
    // The key may come before the place is shown; the user would press it again.
    for (int nTry = 0; bClicked && !bOpened && nTry < 5; ++nTry) {
        bOpened = WriteProgramInput(input, Key(VK_CONTROL, "press") + Key('L') + Key(VK_CONTROL, "release")) &&
                  WaitUntil([&] { return ReadTextFile(Opened()) == song.string() + "\n"; }, std::chrono::seconds(2));
    }
    // Ctrl stays held while Ctrl+K presses L, as a user holds it.
    fs::remove(Opened());
    const bool bPressed = bOpened && WriteProgramInput(input, Key(VK_CONTROL, "press") + Key('K')) &&
                          WaitUntil([&] { return ReadTextFile(Opened()) == song.string() + "\n"; });
    (void)WriteProgramInput(input, Key(VK_CONTROL, "release"));
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    EXPECT_TRUE(bOpened) << "the opener got: " << ReadTextFile(Opened());
    EXPECT_TRUE(bPressed) << "Ctrl+K did not press the editor key; the opener got: " << ReadTextFile(Opened());
}

} // namespace
