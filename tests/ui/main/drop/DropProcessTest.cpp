// The built program, headless in a fresh home: a file dropped from another program on the main
// window opens the drop menu, and its first action plays the file.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "platform/window/Keyboard.h"
#include "support/ChildProcess.h"
#include "support/HalvoraTest.h"
#include "support/WavFixture.h"
#include "system/log/DebugLog.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// Generous: a sanitizer build on a busy machine starts slowly.
constexpr auto kDropProcessPatience = std::chrono::seconds(60);

class DropProcessTest : public CHalvoraTest {
protected:
    static pid_t StartProgram(const fs::path& screenshot, const fs::path& input)
    {
        return StartChildProcess([&screenshot, &input] {
            setenv("HALVORA_DISPLAY", "headless", 1);
            setenv("HALVORA_SCREENSHOT", screenshot.c_str(), 1);
            setenv("HALVORA_DESKTOP_INPUT", input.c_str(), 1);
            char* argv[] = {const_cast<char*>(HALVORA_PROGRAM_PATH), nullptr};
            execv(HALVORA_PROGRAM_PATH, argv);
            return 127;
        });
    }
    template <typename TCondition>
    static bool WaitUntil(TCondition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + kDropProcessPatience;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    static bool LogHolds(const std::string& strText)
    {
        std::ifstream file(GetLogFilePath().ToUtf8());
        const std::string strLog((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        return strLog.find(strText) != std::string::npos;
    }
    // The desktop rectangle of a part of the main window, as the program wrote it.
    static RECT ReadPartRect(const fs::path& layout, const std::string& strPart)
    {
        std::ifstream in(layout);
        for (std::string strLine; std::getline(in, strLine);) {
            if (strLine.rfind(strPart + '\t', 0) != 0)
                continue;
            RECT rc{};
            std::istringstream(strLine.substr(strPart.size() + 1)) >> rc.left >> rc.top >> rc.right >> rc.bottom;
            return rc;
        }
        return RECT{};
    }
    // Hands the lines to the program's desktop input; false when no reader takes them in time (a
    // program that ended never blocks the test).
    static bool WriteDesktopInput(const fs::path& input, const std::string& strLines)
    {
        int nPipe = -1;
        if (!WaitUntil([&] { return (nPipe = open(input.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }))
            return false;
        const bool bWritten = write(nPipe, strLines.data(), strLines.size()) == static_cast<ssize_t>(strLines.size());
        close(nPipe);
        return bWritten;
    }
    static void WriteSetting(const char16_t* pszKey, const char16_t* pszName, const CWString& strValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(pszKey, key, kSettingsCreate));
        key.WriteString(pszName, strValue);
        key.Close();
        CloseSettingsRegistry();
    }
};

TEST_F(DropProcessTest, AFileDroppedOnTheMainWindowPlaysWhenTheMenusPlayIsChosen)
{
    const fs::path media = HomePath() / "media";
    fs::create_directory(media);
    WriteTestWav(media / "dropped.wav");
    WriteSetting(u"Playback Engine", u"Audio Output", u"fakesink");
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    const fs::path screenshot = HomePath() / "desktop.png";
    const fs::path layout = HomePath() / "desktop.png.layout";

    const pid_t nProgram = StartProgram(screenshot, input);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitUntil([&layout] { return fs::exists(layout); });
    const RECT rcPlayer = ReadPartRect(layout, "Main Frame - Player");
    // Dropped on the player strip; once the menu asks, its first action (Play) is chosen by keyboard.
    std::ostringstream drop;
    drop << "drop " << (rcPlayer.left + rcPlayer.right) / 2 << ' ' << (rcPlayer.top + rcPlayer.bottom) / 2 << ' '
         << (media / "dropped.wav").string() << '\n';
    const bool bAsked = bShown && WriteDesktopInput(input, drop.str()) &&
                        WaitUntil([] { return LogHolds("Asking which of 3 actions to take"); });
    if (bAsked)
        WriteDesktopInput(input, "key " + std::to_string(VK_DOWN) + "\nkey " + std::to_string(VK_RETURN) + "\n");
    const bool bPlayed = WaitUntil([&media] {
        return LogHolds("Playing: <XMLFN version=\"1.0\"><Item Name=\"Filename\">" + (media / "dropped.wav").string());
    });
    kill(nProgram, SIGTERM);
    const int nStatus = WaitForChildProcess(nProgram, 60000);
    ASSERT_TRUE(bShown) << "the program wrote no snapshot";
    EXPECT_LT(rcPlayer.left, rcPlayer.right);
    ASSERT_TRUE(bAsked) << "the drop asked for no action";
    EXPECT_TRUE(LogHolds("Play 1 dropped files"));
    EXPECT_TRUE(bPlayed);
    EXPECT_TRUE(WIFEXITED(nStatus));
}

} // namespace
