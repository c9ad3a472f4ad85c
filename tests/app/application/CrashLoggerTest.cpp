/*
 * Tests the crash filter by letting a child process die and reading the log afterwards in the
 * parent. The child starts the log, installs the filter with the address of its current message,
 * and then crashes. The parent waits for it, checks how it ended and compares the logged texts, so
 * the log file is the link between the two.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/application/CrashLogger.h"
#include "platform/window/Window.h"
#include "support/ChildProcess.h"
#include "support/HalvoraTest.h"
#include "system/log/DebugLog.h"

namespace {

constexpr const char16_t* kCrashTestClass = u"Halvora Crash Test";
constexpr int kCrashTestWrongAnswer = 3;

// The crash lines of the log: "...<TAB>General<TAB>TopLevelExceptionFilter<TAB>text".
std::vector<std::string> CrashLines()
{
    std::ifstream file(GetLogFilePath().ToUtf8());
    std::vector<std::string> aLines;
    for (std::string strLine; std::getline(file, strLine);) {
        const size_t nName = strLine.find("\tGeneral\tTopLevelExceptionFilter\t");
        // nName is the tab before "General" and nName + 8 the one after it. The search from nName
        // + 9 therefore finds the tab behind the filter's name, and the text starts one further
        // on.
        if (nName != std::string::npos)
            aLines.push_back(strLine.substr(strLine.find('\t', nName + 9) + 1));
    }
    return aLines;
}

// The child's crash leaves no core file behind.
void StartCrashChild()
{
    const rlimit noCore{0, 0};
    (void)setrlimit(RLIMIT_CORE, &noCore);
    (void)CDebugLog::Instance().Start();
}

// Died, as a crash must: by the signal, or by the sanitizer's report that took it over.
bool DiedOfTheCrash(int nStatus)
{
    // Exit code 1 passes as a sanitizer's report; 0 means the child survived, and 3 that a check
    // inside it failed.
    return WIFSIGNALED(nStatus) ||
           (WIFEXITED(nStatus) && WEXITSTATUS(nStatus) != 0 && WEXITSTATUS(nStatus) != kCrashTestWrongAnswer);
}

class CrashLoggerTest : public CHalvoraTest {};

TEST_F(CrashLoggerTest, AFaultOnTheUIThreadLogsTheCrashAndItsMessageAndTheProcessStillDies)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kCrashTestClass;
    RegisterClassW(&wc);
    const HWND hWnd = CreateWindowExW(0, kCrashTestClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                      nullptr);
    ASSERT_NE(hWnd, nullptr);

    const pid_t nChild = StartChildProcess([hWnd] {
        static MSG s_current{};
        StartCrashChild();
        InstallTopLevelExceptionFilter(&s_current);
        // Filled in after the install, so the expected line shows that the filter reads the
        // message through the pointer when the crash comes. WM_USER + 5 is 1024 + 5 = 1029.
        s_current = MSG{hWnd, WM_USER + 5, 7, 9, 0, {}};
        (void)raise(SIGSEGV);
        return 0;
    });
    ASSERT_GT(nChild, 0);
    const int nStatus = WaitForChildProcess(nChild);
    EXPECT_TRUE(DiedOfTheCrash(nStatus)) << "status " << nStatus;
    // The window has to outlast the child, whose crash line names the window's class.
    DestroyWindow(hWnd);
    UnregisterClassW(kCrashTestClass, nullptr);

    const std::vector<std::string> aExpected = {
        "Unhandled exception -- program crashing",
        "Message: 1029, wParam: 7, lParam: 9, Window class: Halvora Crash Test",
    };
    EXPECT_EQ(CrashLines(), aExpected);
}

TEST_F(CrashLoggerTest, TheCrashIsLoggedOnceAndWithoutAFetchedMessageAlone)
{
    const pid_t nChild = StartChildProcess([] {
        static MSG s_current{};
        StartCrashChild();
        InstallTopLevelExceptionFilter(&s_current);
        // A second crash (another thread's, or the abort after the first) adds nothing.
        if (!TopLevelExceptionFilter() || TopLevelExceptionFilter())
            return kCrashTestWrongAnswer;
        abort();
    });
    ASSERT_GT(nChild, 0);
    const int nStatus = WaitForChildProcess(nChild);
    EXPECT_TRUE(DiedOfTheCrash(nStatus)) << "status " << nStatus;
    EXPECT_EQ(CrashLines(), std::vector<std::string>{"Unhandled exception -- program crashing"});
}

} // namespace
