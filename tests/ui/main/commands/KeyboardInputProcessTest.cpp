// The built program, headless in a fresh home, driven from outside through its scripted
// input: a shortcut of the user's Resource.xml, which wins over ours for the same key,
// switches the mode while the program has the keyboard; once the desktop has given the
// keyboard to another program, the media play key and a global shortcut of our Resource.xml
// still reach the player as hot keys.

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "app/startup/Shutdown.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

class KeyboardInputProcessTest : public CHalvoraTest {
protected:
    static int ReadLastUIMode()
    {
        CloseSettingsRegistry();
        CSettingsKey key;
        return OpenSettingsKey(kPreferencesKeyName, key) ? key.ReadInt(kLastUIModeSetting, -1) : -1;
    }
};

TEST_F(KeyboardInputProcessTest, TheUsersShortcutRunsInFrontAndMediaAndGlobalKeysReachThePlayerInTheBackground)
{
    // Ours has Ctrl+3 for the display view; the user's makes it the mini view.
    const std::filesystem::path custom = std::filesystem::path(GetApplicationDataFolder().ToUtf8()) / "Data" /
                                         "Custom Resources";
    std::filesystem::create_directories(custom);
    std::ofstream(custom / "Resource.xml")
        << "<ZNRS Version=\"1.0\"><ACCELERATORS><Entry Key=\"Ctrl;3\" Command=\"22000\" Param=\"1\"/>"
           "</ACCELERATORS></ZNRS>";
    const std::filesystem::path pipe = HomePath() / "input.pipe";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    SProgramStart start;
    start.aEnvironment.emplace_back("HALVORA_DESKTOP_INPUT", pipe.string());
    const pid_t nPid = StartProgram({}, start);
    ASSERT_GT(nPid, 0);
    ASSERT_TRUE(WaitForProgramLog("Global shortcuts registered: 1")) << "the loader registers Ctrl+Alt+P";
    ASSERT_TRUE(WaitForProgramLog("Media hot keys registered: 4"));

    {
        std::ofstream input(pipe);
        // Ctrl+3 (VK 17, '3').
        input << "press 17\ntype 51\nrelease 17\n";
        input << "background\n";
        // The play/pause media key, then Ctrl+Alt+P (VK 17, 18, 'P').
        input << "type 0xB3\n";
        input << "press 17\npress 18\ntype 80\nrelease 18\nrelease 17\n";
    }
    EXPECT_TRUE(WaitForProgramLog("Shortcut Ctrl+3: command 22000, 1"));
    EXPECT_TRUE(WaitForProgramLog("Hot key type: Hot key; Command: 10000, 0"));
    EXPECT_TRUE(WaitForProgramLog("Sending HVC (10000, 0)"));
    EXPECT_TRUE(WaitForProgramLog("Shortcut Ctrl+Alt+P: command 10000, 0"));

    EXPECT_EQ(0, EndProgram(nPid));
    EXPECT_EQ(1, ReadLastUIMode()) << "the user's shortcut ran and its mode was kept";
}

} // namespace
