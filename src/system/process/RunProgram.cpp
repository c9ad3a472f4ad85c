/*
 * Starts a program, or hands a document or address to the desktop's opener, and waits for it when
 * asked. RunProgram first resolves the target into a path and argument list, then spawns it and
 * sets its priority. Without waiting, the child goes to background reaping; otherwise WaitForChild
 * polls for its exit, the cancel event and the time-out together. A cancelled or timed-out child
 * is killed before RunProgram returns.
 */
#include "system/process/RunProgram.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/FileDescriptor.h"
#include "core/TextCleanup.h"
#include "platform/base/Wait.h"
#include "platform/base/Waitable.h"
#include "platform/shell/ProgramLaunch.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/process/CommandLine.h"

namespace {

const char16_t* const kLogName = u"RunProgram";

// glibc 2.36's <sys/pidfd.h> lacks C++ linkage: call the kernel directly.
int OpenPidFd(pid_t nPid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, nPid, 0));
}

// The executable to spawn and its full argument vector, whose first entry is the program's name
// for itself.
struct SLaunch {
    std::string m_strPath;
    std::vector<std::string> m_aArguments;
};

bool PathExists(const std::string& strPath)
{
    struct stat st {};
    return ::stat(strPath.c_str(), &st) == 0;
}

// Falls back to the relative text when the current folder cannot be read. The buffer that getcwd
// allocates must be released with free, hence the deleter.
std::string MakeAbsolute(const std::string& strPath)
{
    if (!strPath.empty() && strPath[0] == '/')
        return strPath;
    std::unique_ptr<char, decltype(&std::free)> spCwd(::getcwd(nullptr, 0), &std::free);
    return spCwd ? std::string(spCwd.get()) + "/" + strPath : strPath;
}

CWString NotFoundMessage(const CWString& strTarget)
{
    return CWString::FormatNew(u"File '%s' is not found.", strTarget);
}

CWString CannotStartMessage(const CWString& strTarget, int nError)
{
    return CWString::FormatNew(u"Can not start program '%s'.  Error unknown.  (%d)", strTarget, nError);
}

// The desktop's default program for a document or an address.
bool LaunchDefault(const CWString& strTarget, const std::string& strArgument, SLaunch& launch, CWString& strError)
{
    const std::string strOpener = FindProgramOnPath("xdg-open");
    if (strOpener.empty()) {
        strError = CannotStartMessage(strTarget, ENOENT);
        return false;
    }
    launch.m_strPath = strOpener;
    // The target is a single entry, so blanks in a document's path do not split it.
    launch.m_aArguments = {"xdg-open", strArgument};
    return true;
}

// What to start for the run: the program itself with its arguments, or the default program.
bool ResolveLaunch(const SRunProgram& run, SLaunch& launch, CWString& strError)
{
    const std::string strTarget = run.m_strProgram.ToUtf8();
    if (strTarget.empty()) {
        strError = NotFoundMessage(run.m_strProgram);
        return false;
    }
    // Addresses are sorted out first, since their slashes would otherwise make them look like file
    // paths.
    if (IsUrlText(run.m_strProgram))
        return LaunchDefault(run.m_strProgram, strTarget, launch, strError);

    std::string strPath = strTarget;
    // A bare name is looked up on the PATH before the current folder; a name with a slash is taken
    // as a path directly.
    if (strTarget.find('/') == std::string::npos) {
        strPath = FindProgramOnPath(strTarget);
        if (strPath.empty() && PathExists(strTarget))
            strPath = strTarget; // a document in the current folder
    }
    if (strPath.empty() || !PathExists(strPath)) {
        strError = NotFoundMessage(run.m_strProgram);
        return false;
    }
    // An existing file that cannot be executed counts as a document. Only its absolute path goes
    // to the opener; m_strParameters is not used.
    if (!IsExecutableProgram(strPath))
        return LaunchDefault(run.m_strProgram, MakeAbsolute(strPath), launch, strError);

    launch.m_strPath = strPath;
    // The first argument is the target as the caller wrote it, not the path found for it.
    launch.m_aArguments = {strTarget};
    for (const auto& strArgument : SplitCommandLine(run.m_strParameters))
        launch.m_aArguments.push_back(strArgument.ToUtf8());
    return true;
}

// Maps Windows priority classes to nice values, where a higher number means less processor time.
// Normal, 0 and unknown classes leave the child's value alone.
void ApplyPriority(pid_t nPid, DWORD nPriorityClass)
{
    int nNice = 0;
    switch (nPriorityClass) {
    case 0:
    case NORMAL_PRIORITY_CLASS:
        return;
    case IDLE_PRIORITY_CLASS:
        nNice = 19;
        break;
    case BELOW_NORMAL_PRIORITY_CLASS:
        nNice = 10;
        break;
    case ABOVE_NORMAL_PRIORITY_CLASS:
        nNice = -5;
        break;
    case HIGH_PRIORITY_CLASS:
        nNice = -10;
        break;
    case REALTIME_PRIORITY_CLASS:
        nNice = -15;
        break;
    default:
        return;
    }
    // Negative nice values usually need a privilege, so a refusal is logged and the run goes on.
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(nPid), nNice) != 0)
        LogLine(eLogGeneral, kLogName, u"Priority class 0x%X not applied (%d)", nPriorityClass, errno);
}

// Follows the shell's convention for signals: a child ended by SIGKILL (9) gives 128 + 9 = 137.
int ExitCodeOf(int nStatus)
{
    if (WIFEXITED(nStatus))
        return WEXITSTATUS(nStatus);
    if (WIFSIGNALED(nStatus))
        return 128 + WTERMSIG(nStatus);
    return -1;
}

// The negative number addresses the process group with the child's id, so helpers that stayed in
// it are killed as well.
void KillAndReap(pid_t nPid)
{
    ::kill(-nPid, SIGKILL);
    ::kill(nPid, SIGKILL); // in case the child left its group
    ReapProgram(nPid);
}

// Watches the cancel event on a thread of its own and turns its signal into a readable
// eventfd, so one poll covers the child, the cancel and the real-time time-out.
class CCancelWatch {
public:
    explicit CCancelWatch(HANDLE hCancel)
    {
        if (!hCancel)
            return;
        std::vector<std::shared_ptr<CKernelObject>> aspKeep;
        std::vector<CWaitable*> apWaitables;
        if (!ReferenceWaitables({&hCancel, 1}, aspKeep, apWaitables)) {
            LogLine(eLogGeneral, kLogName, u"The cancel event is not an open event");
            return;
        }
        m_hEventFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_hEventFd < 0)
            return;
        // The lambda's copy of aspKeep holds a reference to the event object for as long as the
        // thread waits on it.
        m_thread = std::thread([this, aspKeep, pCancel = apWaitables[0]] {
            // The finish event comes first: a run that ended leaves the cancel signal untaken.
            CWaitable* const apObjects[] = {&m_finished, pCancel};
            if (WaitForWaitables(apObjects, EWaitFor::Any, INFINITE) == 1) {
                // An eventfd takes an 8-byte count. Nothing reads it back, so it stays readable
                // once the cancel has come.
                const uint64_t nOne = 1;
                [[maybe_unused]] const ssize_t n = ::write(m_hEventFd, &nOne, sizeof(nOne));
            }
        });
    }

    // The order matters: the finish event wakes the thread, the join waits for its end, and only
    // then is the descriptor closed. Closed earlier, its number could be reused while the thread
    // still writes to it.
    ~CCancelWatch()
    {
        m_finished.Set();
        if (m_thread.joinable())
            m_thread.join();
        if (m_hEventFd >= 0)
            ::close(m_hEventFd);
    }

    // The thread holds this object's address and the descriptor has one owner, so copies are ruled
    // out.
    CCancelWatch(const CCancelWatch&) = delete;
    CCancelWatch& operator=(const CCancelWatch&) = delete;

    int GetFd() const { return m_hEventFd; }

private:
    CWaitEvent m_finished{CWaitEvent::EReset::Manual};
    int m_hEventFd = -1;
    std::thread m_thread;
};

enum class EWaitEnd { Exited, TimedOut, Cancelled };

// Gives the reason the wait ended; nStatus is filled only for Exited. The child is not killed
// here, which is left to the caller.
EWaitEnd WaitForChild(pid_t nPid, const SRunOptions& options, int& nStatus)
{
    using Clock = std::chrono::steady_clock;
    // A negative time-out waits without limit. With 0 the child is checked once and, if still
    // running, reported as timed out.
    const bool bLimited = options.m_nTimeoutMs >= 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(bLimited ? options.m_nTimeoutMs : 0);
    CFileDescriptor pidFd(OpenPidFd(nPid));
    CCancelWatch cancel(options.m_hCancelEvent);

    while (true) {
        // Checked before the deadline, so a child that ended just in time counts as exited.
        if (::waitpid(nPid, &nStatus, WNOHANG) == nPid)
            return EWaitEnd::Exited;

        pollfd aFds[2];
        nfds_t nFds = 0;
        if (pidFd.Get() >= 0)
            aFds[nFds++] = pollfd{pidFd.Get(), POLLIN, 0};
        const int nCancelIndex = cancel.GetFd() >= 0 ? static_cast<int>(nFds) : -1;
        if (nCancelIndex >= 0)
            aFds[nFds++] = pollfd{cancel.GetFd(), POLLIN, 0};

        int nWaitMs = -1;
        if (bLimited) {
            // Rounding up keeps the wait from ending early: 0.3 ms left becomes 1, where rounding
            // down would give 0 and a time-out.
            const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (remaining.count() <= 0)
                return EWaitEnd::TimedOut;
            // The cap of 2^30 ms, about 12 days, keeps the value within int; a longer limit just
            // takes more rounds.
            nWaitMs = static_cast<int>(std::min<int64_t>(remaining.count(), 1 << 30));
        }
        if (pidFd.Get() < 0)
            nWaitMs = nWaitMs < 0 ? 10 : std::min(nWaitMs, 10); // no pidfd: look again shortly

        // An exit, an elapsed wait or an interrupted poll all lead back to the top, where waitpid
        // and the deadline decide.
        const int nReady = ::poll(aFds, nFds, nWaitMs);
        if (nReady > 0 && nCancelIndex >= 0 && (aFds[nCancelIndex].revents & POLLIN)) {
            // The child may have ended along with the cancel; its real exit status then wins.
            if (::waitpid(nPid, &nStatus, WNOHANG) == nPid)
                return EWaitEnd::Exited;
            return EWaitEnd::Cancelled;
        }
    }
}

void ReapInBackground(pid_t nPid)
{
    if (!ReapProgramInBackground(nPid))
        LogLine(eLogGeneral, kLogName, u"No thread to reap process %d", static_cast<int>(nPid));
}

} // namespace

// False with m_strError set means that nothing was started; false with it empty means a time-out
// or a cancel, with exit code -1. A child that ends with a non-zero code still gives true.
bool RunProgram(SRunProgram& run)
{
    LogLine(eLogGeneral, kLogName, u"Filename: %s", run.m_strProgram);
    LogLine(eLogGeneral, kLogName, u"Parameters: %s", run.m_strParameters);
    run.m_strError.Empty();

    SLaunch launch;
    if (!ResolveLaunch(run, launch, run.m_strError)) {
        LogLine(eLogGeneral, kLogName, u"%s", run.m_strError);
        return false;
    }
    pid_t nPid = 0;
    const int nError = SpawnProgram(launch.m_strPath, launch.m_aArguments, nPid);
    if (nError != 0) {
        run.m_strError = CannotStartMessage(run.m_strProgram, nError);
        LogLine(eLogGeneral, kLogName, u"%s", run.m_strError);
        return false;
    }
    ApplyPriority(nPid, run.m_nPriorityClass);

    if (!run.m_bWait) {
        // A child that is never waited for would stay behind as a zombie once it ends.
        ReapInBackground(nPid);
        return true;
    }
    int nStatus = 0;
    switch (WaitForChild(nPid, run, nStatus)) {
    case EWaitEnd::Exited:
        run.m_nExitCode = ExitCodeOf(nStatus);
        return true;
    case EWaitEnd::TimedOut:
        LogLine(eLogGeneral, kLogName, u"Timeout");
        break;
    case EWaitEnd::Cancelled:
        LogLine(eLogGeneral, kLogName, u"Cancelled");
        break;
    }
    KillAndReap(nPid);
    run.m_nExitCode = -1;
    return false;
}

// The options are copied into the run and back afterwards, so the caller finds results such as the
// exit code in them, also after a failure.
bool RunProgramWithOptions(const CWString& strProgram, const CWString& strParameters, SRunOptions& options)
{
    SRunProgram run;
    static_cast<SRunOptions&>(run) = options;
    run.m_strProgram = strProgram;
    run.m_strParameters = strParameters;
    const bool bOk = RunProgram(run);
    options = run;
    return bOk;
}

bool RunPackageInstaller(const CWString& strParameters, bool bWait, int* pnExitCode)
{
    SRunOptions options;
    options.m_bWait = bWait;
    // The folder and the name are joined without adding a separator, so the folder's text has to
    // bring its own.
    if (!RunProgramWithOptions(GetInstallFolder() + kPackageInstallerName, strParameters, options))
        return false;
    // Written only after a waited run that succeeded; otherwise the caller's value stays
    // untouched.
    if (pnExitCode && bWait)
        *pnExitCode = options.m_nExitCode;
    return true;
}

bool OpenUrl(const CWString& strUrlOrDocument)
{
    SRunProgram run;
    run.m_bShellExecute = true;
    run.m_strProgram = strUrlOrDocument;
    return RunProgram(run);
}
