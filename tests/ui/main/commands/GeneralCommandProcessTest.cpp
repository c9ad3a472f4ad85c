// The built program, headless in a fresh home: a second start reaches the running program's
// general command handler through the command bus, which brings it to the second start's mode.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/Shutdown.h"
#include "app/startup/SingleInstance.h"
#include "support/ChildProcess.h"
#include "support/HalvoraTest.h"
#include "system/ipc/PostString.h"
#include "system/log/DebugLog.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

// Generous: a sanitizer build on a busy machine starts slowly.
constexpr auto kGeneralCommandPatience = std::chrono::seconds(60);

class GeneralCommandProcessTest : public CHalvoraTest {
protected:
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
    static int ExitCodeOf(pid_t nPid)
    {
        const int nStatus = WaitForChildProcess(nPid, 60000);
        return nStatus >= 0 && WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    }
    template <typename TCondition>
    static bool WaitUntil(TCondition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + kGeneralCommandPatience;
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
    EXPECT_EQ(ExitCodeOf(nSecond), 0) << "the running program confirmed the hand-over";
    EXPECT_TRUE(WaitUntil([] { return LogHolds("A second start handed over"); }));

    kill(nFirst, SIGTERM);
    EXPECT_EQ(ExitCodeOf(nFirst), 0);
    EXPECT_EQ(ReadLastUIMode(), 1) << "the handler switched to the mini player and it was kept";
}

} // namespace
