/*
 * Finds executables on PATH, starts them with posix_spawn and collects their exit status. A caller
 * usually resolves a name with FindProgramOnPath, passes the path to SpawnProgram and then owes
 * the new process one wait, through ReapProgram or ReapProgramInBackground. Without that wait the
 * ended child stays a zombie.
 */
#include "platform/shell/ProgramLaunch.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

bool IsExecutableProgram(const std::string& strPath)
{
    struct stat st {};
    return ::stat(strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(strPath.c_str(), X_OK) == 0;
}

std::string FindProgramOnPath(const std::string& strName)
{
    const char* pszPath = std::getenv("PATH");
    const std::string strFolders = pszPath && *pszPath ? pszPath : "/usr/local/bin:/usr/bin:/bin";
    size_t nStart = 0;
    // The comparison includes the size so that a trailing colon yields a last empty entry: "/a:"
    // gives "/a" and then "", which stands for the working folder.
    while (nStart <= strFolders.size()) {
        size_t nEnd = strFolders.find(':', nStart);
        if (nEnd == std::string::npos)
            nEnd = strFolders.size();
        std::string strFolder = strFolders.substr(nStart, nEnd - nStart);
        if (strFolder.empty())
            strFolder = ".";
        const std::string strCandidate = strFolder + "/" + strName;
        if (IsExecutableProgram(strCandidate))
            return strCandidate;
        nStart = nEnd + 1;
    }
    return std::string();
}

int SpawnProgram(const std::string& strPath, const std::vector<std::string>& aArguments, pid_t& nPid)
{
    std::vector<char*> apszArguments;
    // The pointers borrow from aArguments, which outlives the spawn; posix_spawn does not write to
    // them despite the missing const.
    for (const auto& str : aArguments)
        apszArguments.push_back(const_cast<char*>(str.c_str()));
    apszArguments.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Ignored signals stay ignored across exec, so a program started from a process that ignores
    // SIGPIPE would inherit that without this reset.
    for (int nSignal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM})
        sigaddset(&defaults, nSignal);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    const int nError = posix_spawn(&nPid, strPath.c_str(), nullptr, &attr, apszArguments.data(), environ);
    posix_spawnattr_destroy(&attr);
    return nError;
}

int ReapProgram(pid_t nPid)
{
    int nStatus = 0;
    // A signal handler can interrupt the wait while the child still runs, so it is resumed.
    while (::waitpid(nPid, &nStatus, 0) < 0 && errno == EINTR) {
    }
    return nStatus;
}

bool ReapProgramInBackground(pid_t nPid, std::function<void()> fnEnded)
{
    try {
        std::thread([nPid, fnEnded = std::move(fnEnded)] {
            ReapProgram(nPid);
            if (fnEnded)
                fnEnded();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        // No thread took over the process, and fnEnded will not run: the caller still has to reap
        // it.
        return false;
    }
}
