// The built program as a user runs it: headless, in a fresh home folder, ended by SIGTERM as
// the session's end ends it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/core/UICore.h"
#include "app/startup/AppStartup.h"
#include "app/startup/IncompleteShutdown.h"
#include "app/startup/Shutdown.h"
#include "app/startup/SingleInstance.h"
#include "support/ChildProcess.h"
#include "support/HalvoraTest.h"
#include "system/ipc/FileCommand.h"
#include "system/ipc/PostString.h"
#include "system/log/DebugLog.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr int kAppProcessSampleRate = 44100;
constexpr int kAppProcessChannels = 2;
constexpr int kAppProcessFrames = kAppProcessSampleRate / 2;
constexpr uintmax_t kAppProcessWavHeader = 44;
// Generous: a sanitizer build on a busy machine starts slowly.
constexpr auto kAppProcessPatience = std::chrono::seconds(60);

void AppProcessPut(std::ofstream& out, uint32_t nValue, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        out.put(static_cast<char>((nValue >> (8 * i)) & 0xFF));
}

// Half a second (or the frames given) of a 16-bit stereo square wave.
void AppProcessWriteWav(const fs::path& path, int nFrames = kAppProcessFrames)
{
    std::ofstream out(path, std::ios::binary);
    const uint32_t nDataBytes = nFrames * kAppProcessChannels * 2;
    out.write("RIFF", 4);
    AppProcessPut(out, 36 + nDataBytes, 4);
    out.write("WAVEfmt ", 8);
    AppProcessPut(out, 16, 4);
    AppProcessPut(out, 1, 2);
    AppProcessPut(out, kAppProcessChannels, 2);
    AppProcessPut(out, kAppProcessSampleRate, 4);
    AppProcessPut(out, kAppProcessSampleRate * kAppProcessChannels * 2, 4);
    AppProcessPut(out, kAppProcessChannels * 2, 2);
    AppProcessPut(out, 16, 2);
    out.write("data", 4);
    AppProcessPut(out, nDataBytes, 4);
    for (int n = 0; n < nFrames * kAppProcessChannels; ++n)
        AppProcessPut(out, (n / 200) % 2 ? 0x2000 : 0xE000, 2);
}

class AppStartupProcessTest : public CHalvoraTest {
protected:
    // Starts the program with these arguments; the child keeps this test's home folder.
    static pid_t StartProgram(const std::vector<std::string>& aArguments)
    {
        return StartChildProcess([&aArguments] {
            setenv("HALVORA_DISPLAY", "headless", 1);
            std::vector<char*> argv{const_cast<char*>(HALVORA_PROGRAM_PATH)};
            for (const auto& strArgument : aArguments)
                argv.push_back(const_cast<char*>(strArgument.c_str()));
            argv.push_back(nullptr);
            execv(HALVORA_PROGRAM_PATH, argv.data());
            return 127;
        });
    }
    // The exit code of a program that ended by itself, or -1.
    static int ExitCodeOf(pid_t nPid)
    {
        const int nStatus = WaitForChildProcess(nPid, 60000);
        return nStatus >= 0 && WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    }
    template <typename TCondition>
    static bool WaitUntil(TCondition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + kAppProcessPatience;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // A value of "Properties" as the program left it on disk.
    static int ReadProperty(const char16_t* pszName, int nDefault)
    {
        CloseSettingsRegistry();
        CSettingsKey key;
        if (!OpenSettingsKey(kPreferencesKeyName, key))
            return nDefault;
        return key.ReadInt(pszName, nDefault);
    }
    static void WriteSetting(const char16_t* pszKey, const char16_t* pszName, const CWString& strValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(pszKey, key, kSettingsCreate));
        key.WriteString(pszName, strValue);
        key.Close();
        CloseSettingsRegistry();
    }
    // How many lines of the log file hold the text.
    static int CountLogLines(const fs::path& path, const std::string& strText)
    {
        std::ifstream file(path);
        int nCount = 0;
        for (std::string strLine; std::getline(file, strLine);)
            nCount += strLine.find(strText) != std::string::npos ? 1 : 0;
        return nCount;
    }
    static uintmax_t FileSize(const fs::path& path)
    {
        std::error_code error;
        const uintmax_t nSize = fs::file_size(path, error);
        return error ? 0 : nSize;
    }
};

TEST_F(AppStartupProcessTest, PlayWritesTheWholeWavToTheFileSinkAndSigtermEndsTheProgramCleanly)
{
    const fs::path input = HomePath() / "tone.wav";
    const fs::path output = HomePath() / "out.wav";
    AppProcessWriteWav(input);
    WriteSetting(u"Playback Engine", u"Audio Output", u"wav");
    WriteSetting(u"Playback Engine", u"Audio Output File", CWString::FromUtf8(output.string()));

    const pid_t nProgram = StartProgram({"/Play", input.string()});
    ASSERT_GT(nProgram, 0);
    const uintmax_t nAudioBytes = FileSize(input) - kAppProcessWavHeader;
    const bool bWritten = WaitUntil([&] { return FileSize(output) >= kAppProcessWavHeader + nAudioBytes; });
    // While it runs, this start is counted as not yet ended.
    EXPECT_EQ(ReadProperty(kRunningCounterSetting, -1), 1);
    kill(nProgram, SIGTERM);
    EXPECT_EQ(ExitCodeOf(nProgram), 0);

    ASSERT_TRUE(bWritten) << "the sink wrote " << FileSize(output) << " bytes";
    EXPECT_EQ(ReadProperty(kRunningCounterSetting, -1), 0);
    EXPECT_EQ(ReadProperty(kLastUIModeSetting, -1), 0);
    // The library was saved: the played file is one of its records now.
    EXPECT_TRUE(fs::exists(HomePath() / "data" / "Library" / "mediafiles.zrd"));
}

TEST_F(AppStartupProcessTest, SecondStartHandsItsModeToTheRunningProgramWithoutRotatingItsLog)
{
    const pid_t nFirst = StartProgram({});
    ASSERT_GT(nFirst, 0);
    ASSERT_TRUE(WaitUntil([] { return CPostString::IsReceiverRunning(GetSecondInstanceChannelName()); }));

    const pid_t nSecond = StartProgram({"/Mini"});
    ASSERT_GT(nSecond, 0);
    EXPECT_EQ(ExitCodeOf(nSecond), 0);
    EXPECT_FALSE(fs::exists(GetPreviousLogFilePath().ToUtf8())) << "the second start rotated the log";
    EXPECT_EQ(ReadProperty(kRunningCounterSetting, -1), 1) << "the second start cleared the running instance's count";

    kill(nFirst, SIGTERM);
    EXPECT_EQ(ExitCodeOf(nFirst), 0);
    // The running program switched to the second start's mode and kept it to the end.
    EXPECT_EQ(ReadProperty(kLastUIModeSetting, -1), 1);
}

TEST_F(AppStartupProcessTest, AFileCommandFromAnotherProgramPlaysInTheRunningInstance)
{
    const fs::path input = HomePath() / "tone.wav";
    const fs::path output = HomePath() / "out.wav";
    AppProcessWriteWav(input);
    WriteSetting(u"Playback Engine", u"Audio Output", u"wav");
    WriteSetting(u"Playback Engine", u"Audio Output File", CWString::FromUtf8(output.string()));

    const pid_t nProgram = StartProgram({});
    ASSERT_GT(nProgram, 0);
    const CWString strChannel = GetFileCommandChannelName();
    ASSERT_TRUE(WaitUntil([&] { return CPostString::IsReceiverRunning(strChannel); }));
    EXPECT_EQ(CPostString::Send(strChannel, CWString::FromUtf8("\"/Play " + input.string() + "\"")),
              CPostString::ESendResult::Taken);
    const uintmax_t nWanted = FileSize(input);
    EXPECT_TRUE(WaitUntil([&] { return FileSize(output) >= nWanted; }));
    kill(nProgram, SIGTERM);
    EXPECT_EQ(ExitCodeOf(nProgram), 0);
}

TEST_F(AppStartupProcessTest, WhatPlayedAtTheEndOfTheSessionPlaysOnAtTheNextStart)
{
    const fs::path input = HomePath() / "tone.wav";
    AppProcessWriteWav(input, kAppProcessSampleRate * 60);
    WriteSetting(u"Playback Engine", u"Audio Output", u"fakesink");
    const fs::path log = GetLogFilePath().ToUtf8();

    const pid_t nFirst = StartProgram({"/Play", input.string()});
    ASSERT_GT(nFirst, 0);
    const bool bPlayed = WaitUntil([&] { return CountLogLines(log, "\tPlay succeeded") > 0; });
    kill(nFirst, SIGTERM);
    ASSERT_EQ(ExitCodeOf(nFirst), 0);
    ASSERT_TRUE(bPlayed);
    // Playing (2), or still opening the file (3) when the signal came so soon.
    const int nState = ReadProperty(u"Player Zone - Shutdown Playback State", -1);
    EXPECT_TRUE(nState == 2 || nState == 3) << nState;
    EXPECT_EQ(ReadProperty(u"Player Zone - Shutdown Playback Mode", -1), 0);
    // A clean first start: a new library's missing files are no error, the tools go once.
    EXPECT_EQ(CountLogLines(log, "Exception"), 0);
    EXPECT_EQ(CountLogLines(log, "failure"), 0);
    EXPECT_EQ(CountLogLines(log, "\tCHVToolsCore::Destroy\tStart"), 1);

    const pid_t nSecond = StartProgram({});
    ASSERT_GT(nSecond, 0);
    const bool bResumed = WaitUntil([&] {
        return CountLogLines(log, "played at shutdown: resuming") > 0 && CountLogLines(log, "\tPlay succeeded") > 0;
    });
    kill(nSecond, SIGTERM);
    EXPECT_EQ(ExitCodeOf(nSecond), 0);
    ASSERT_TRUE(bResumed);
    EXPECT_EQ(CountLogLines(log, "Processing play for '" + input.string() + "'"), 1) << "the same file";
    const int nStateAgain = ReadProperty(u"Player Zone - Shutdown Playback State", -1);
    EXPECT_TRUE(nStateAgain == 2 || nStateAgain == 3) << "and it was playing again: " << nStateAgain;
}

TEST_F(AppStartupProcessTest, HelpAndUnknownSwitchesEndBeforeStarting)
{
    EXPECT_EQ(ExitCodeOf(StartProgram({"--help"})), 0);
    EXPECT_EQ(ExitCodeOf(StartProgram({"/NoSuchSwitch"})), 2);
    EXPECT_FALSE(fs::exists(GetLogFilePath().ToUtf8()));
}

TEST_F(AppStartupProcessTest, AStartupThatEndsEarlyStillRunsTheShutdown)
{
    // "/Register" ends the start-up after the core exists: there is nothing to register.
    EXPECT_EQ(ExitCodeOf(StartProgram({"/Register"})), 0);
    EXPECT_EQ(ReadProperty(kRunningCounterSetting, -1), 0);
    EXPECT_EQ(ReadProperty(kRunsTotalSetting, -1), 1);
    EXPECT_EQ(ReadProperty(kLastUIModeSetting, -1), kUIModeUnset);
}

} // namespace
