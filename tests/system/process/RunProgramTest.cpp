#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "platform/base/Event.h"
#include "platform/base/KernelObject.h"
#include "platform/base/Waitable.h"
#include "support/HalvoraTest.h"
#include "system/log/DebugLog.h"
#include "system/process/RunProgram.h"

namespace {

std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// True when the process has ended (or never was) within the real time-out.
bool ProcessEnds(pid_t nPid, int nTimeoutMs)
{
    const int hPid = static_cast<int>(::syscall(SYS_pidfd_open, nPid, 0));
    if (hPid < 0)
        return errno == ESRCH;
    pollfd fd{hPid, POLLIN, 0};
    const bool bEnded = ::poll(&fd, 1, nTimeoutMs) == 1;
    ::close(hPid);
    return bEnded;
}

class RunProgramProcessTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        CDebugLog::Instance().Stop();
        CHalvoraTest::TearDown();
    }

    std::filesystem::path Path(const char* pszName) const { return HomePath() / pszName; }
    // A path as a quoted parameter, for the Windows splitting rules.
    std::string Quoted(const char* pszName) const { return "\"" + Path(pszName).string() + "\""; }

    static SRunProgram WaitingRun(const char16_t* pszProgram, const std::string& strParameters, int nTimeoutMs = -1)
    {
        SRunProgram run;
        run.m_strProgram = pszProgram;
        run.m_strParameters = CWString::FromUtf8(strParameters);
        run.m_bWait = true;
        run.m_nTimeoutMs = nTimeoutMs;
        run.m_nExitCode = 12345;
        return run;
    }
};

} // namespace

TEST_F(RunProgramProcessTest, WaitingGivesTheExitCode)
{
    struct SCase {
        const char16_t* szProgram;
        const char* szParameters;
        int nExitCode;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"/bin/true", "", 0, "success"},
        {u"/bin/sh", "-c \"exit 3\"", 3, "an exit code"},
        {u"sh", "-c \"exit 255\"", 255, "a program found on PATH"},
        {u"/bin/sh", "-c \"kill -KILL $$\"", 128 + SIGKILL, "ended by a signal"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        SRunProgram run = WaitingRun(c.szProgram, c.szParameters, 2000);
        EXPECT_TRUE(RunProgram(run));
        EXPECT_EQ(c.nExitCode, run.m_nExitCode);
        EXPECT_TRUE(run.m_strError.IsEmpty());
    }
}

TEST_F(RunProgramProcessTest, ParametersArriveAsSeparateArgumentsWithoutAShell)
{
    const std::string strScript = "-c \"printf '[%s]' \\\"$@\\\" > \\\"$0\\\"\" ";
    SRunProgram run = WaitingRun(u"/bin/sh", strScript + Quoted("out") + " \"a b\" $HOME ; \"q\\\"q\" ''", 2000);
    ASSERT_TRUE(RunProgram(run));
    EXPECT_EQ(0, run.m_nExitCode);
    EXPECT_EQ("[a b][$HOME][;][q\"q]['']", ReadWholeFile(Path("out")));
}

TEST_F(RunProgramProcessTest, TimeOutKillsTheChildAndItsGroup)
{
    CDebugLog::Instance().SaveSettings(kDefaultLogMask, false, true);
    ASSERT_TRUE(CDebugLog::Instance().Start());

    // The shell starts a grandchild and waits for it; both must go.
    SRunProgram run = WaitingRun(u"/bin/sh", "-c \"sleep 30 & echo $! > \\\"$0\\\"; wait\" " + Quoted("pid"), 500);
    EXPECT_FALSE(RunProgram(run));
    EXPECT_EQ(-1, run.m_nExitCode);

    const std::string strPid = ReadWholeFile(Path("pid"));
    ASSERT_FALSE(strPid.empty()) << "the grandchild was not started in time";
    EXPECT_TRUE(ProcessEnds(std::stoi(strPid), 2000)) << "the grandchild survived";

    const std::string strLog = ReadWholeFile(GetLogFilePath().ToUtf8());
    EXPECT_NE(std::string::npos, strLog.find("\tRunProgram\tFilename: /bin/sh\n"));
    EXPECT_NE(std::string::npos, strLog.find("\tRunProgram\tParameters: -c \"sleep 30"));
    EXPECT_NE(std::string::npos, strLog.find("\tRunProgram\tTimeout\n"));
}

TEST_F(RunProgramProcessTest, ASignalledCancelEventEndsTheRunAtOnce)
{
    const HANDLE hCancel = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    SRunProgram run = WaitingRun(u"/bin/sleep", "30");
    run.m_hCancelEvent = hCancel;
    EXPECT_FALSE(RunProgram(run));
    EXPECT_EQ(-1, run.m_nExitCode);
    CloseHandle(hCancel);
}

TEST_F(RunProgramProcessTest, CancelFromAnotherThreadEndsTheWait)
{
    const HANDLE hCancel = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::thread canceller([hCancel] {
        // The run's watcher is asleep on the event once a waiter blocks.
        if (WaitForBlockedWaiters(1, std::chrono::seconds(2)))
            SetEvent(hCancel);
    });
    SRunProgram run = WaitingRun(u"/bin/sleep", "30", 5000);
    run.m_hCancelEvent = hCancel;
    EXPECT_FALSE(RunProgram(run));
    EXPECT_EQ(-1, run.m_nExitCode);
    canceller.join();
    CloseHandle(hCancel);
}

TEST_F(RunProgramProcessTest, AnUnsignalledCancelEventLetsTheProgramEnd)
{
    const HANDLE hCancel = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    SRunProgram run = WaitingRun(u"/bin/sh", "-c \"exit 4\"", 2000);
    run.m_hCancelEvent = hCancel;
    EXPECT_TRUE(RunProgram(run));
    EXPECT_EQ(4, run.m_nExitCode);
    CloseHandle(hCancel);
}

TEST_F(RunProgramProcessTest, WithoutWaitingItReturnsWhileTheProgramRuns)
{
    // The child blocks on a pipe until the test writes to it: a run that waited would hang here.
    const auto pathIn = Path("in");
    const auto pathOut = Path("out");
    ASSERT_EQ(0, ::mkfifo(pathIn.c_str(), 0600));
    ASSERT_EQ(0, ::mkfifo(pathOut.c_str(), 0600));
    SRunProgram run;
    run.m_strProgram = u"/bin/sh";
    run.m_strParameters = CWString::FromUtf8("-c \"cat < \\\"$0\\\" > \\\"$1\\\"\" " + Quoted("in") + " " +
                                             Quoted("out"));
    run.m_nExitCode = 12345;
    ASSERT_TRUE(RunProgram(run));
    EXPECT_EQ(12345, run.m_nExitCode) << "no exit code without waiting";

    std::ofstream(pathIn) << "hello";
    EXPECT_EQ("hello", ReadWholeFile(pathOut));
}

TEST_F(RunProgramProcessTest, MissingProgramsFailWithTheirMessage)
{
    struct SCase {
        const char16_t* szProgram;
        const char16_t* szError;
    };
    const SCase kCases[] = {
        {u"/nonexistent/program", u"File '/nonexistent/program' is not found."},
        {u"no-such-program-on-path", u"File 'no-such-program-on-path' is not found."},
        {u"", u"File '' is not found."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << CWString(c.szProgram).ToUtf8());
        SRunProgram run = WaitingRun(c.szProgram, "");
        EXPECT_FALSE(RunProgram(run));
        EXPECT_EQ(CWString(c.szError), run.m_strError);
        EXPECT_EQ(12345, run.m_nExitCode);
    }
}

TEST_F(RunProgramProcessTest, AProgramThatCannotStartGivesTheErrorNumber)
{
    const auto path = Path("not-a-program");
    std::ofstream(path) << '\x7f' << "garbage";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    const CWString strPath = CWString::FromUtf8(path.string());

    SRunProgram run = WaitingRun(strPath.GetString(), "");
    EXPECT_FALSE(RunProgram(run));
    EXPECT_EQ(CWString::FormatNew(u"Can not start program '%s'.  Error unknown.  (%d)", strPath, ENOEXEC),
              run.m_strError);
}

// Documents and addresses go to xdg-open; a stand-in on PATH records what it was given.
class OpenDocumentProcessTest : public RunProgramProcessTest {
protected:
    void SetUp() override
    {
        RunProgramProcessTest::SetUp();
        const auto pathBin = Path("bin");
        std::filesystem::create_directory(pathBin);
        std::ofstream(pathBin / "xdg-open")
            << "#!/bin/sh\nprintf '[%s]' \"$@\" > \"" << Path("opened").string() << "\"\n";
        std::filesystem::permissions(pathBin / "xdg-open", std::filesystem::perms::owner_all);
        m_strOldPath = std::getenv("PATH");
        setenv("PATH", (pathBin.string() + ":" + m_strOldPath).c_str(), 1);
    }

    void TearDown() override
    {
        setenv("PATH", m_strOldPath.c_str(), 1);
        RunProgramProcessTest::TearDown();
    }

    std::string m_strOldPath;
};

TEST_F(OpenDocumentProcessTest, DocumentsAndAddressesOpenWithTheDefaultProgram)
{
    std::ofstream(Path("song list.txt")) << "x";
    const std::string strDocument = Path("song list.txt").string();
    struct SCase {
        std::string strTarget;
        bool bShellExecute;
        std::string strOpened;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {"https://example.com/a?b=1&c=2", true, "[https://example.com/a?b=1&c=2]", "an address, as one argument"},
        {strDocument, true, "[" + strDocument + "]", "a document"},
        {strDocument, false, "[" + strDocument + "]", "a document without the shell-execute flag"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        SRunProgram run = WaitingRun(u"", "-ignored", 2000);
        run.m_strProgram = CWString::FromUtf8(c.strTarget);
        run.m_bShellExecute = c.bShellExecute;
        EXPECT_TRUE(RunProgram(run));
        EXPECT_EQ(c.strOpened, ReadWholeFile(Path("opened")));
    }
}

TEST_F(OpenDocumentProcessTest, ARelativeDocumentIsOpenedByItsFullPath)
{
    std::ofstream(Path("-notes.txt")) << "x";
    const auto pathOld = std::filesystem::current_path();
    std::filesystem::current_path(HomePath());
    SRunProgram run = WaitingRun(u"-notes.txt", "", 2000);
    const bool bOk = RunProgram(run);
    std::filesystem::current_path(pathOld);

    EXPECT_TRUE(bOk);
    EXPECT_EQ("[" + Path("-notes.txt").string() + "]", ReadWholeFile(Path("opened"))) << "never taken for an option";
}
