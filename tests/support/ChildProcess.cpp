/*
 * Forks test bodies into children and keeps the pids still to be waited for in one set behind a
 * mutex. StartChildProcess adds a pid and WaitForChildProcess takes it out once the wait is over;
 * RunInChildProcess chains the two. EndLeftoverChildProcesses empties the set and kills what still
 * runs.
 */
#include "support/ChildProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace {

std::mutex g_childrenMutex;
std::set<pid_t> g_setChildren;

void ForgetChild(pid_t nPid)
{
    std::lock_guard lock(g_childrenMutex);
    g_setChildren.erase(nPid);
}

} // namespace

pid_t StartChildProcess(const std::function<int()>& fnBody)
{
    const pid_t nPid = fork();
    // The child ends inside this call and does not return to the test. Exit codes keep 8 bits, so
    // a body returning 256 is seen as 0.
    if (nPid == 0)
        _exit(fnBody());
    if (nPid > 0) {
        std::lock_guard lock(g_childrenMutex);
        g_setChildren.insert(nPid);
    }
    return nPid;
}

int WaitForChildProcess(pid_t nPid, int nLimitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nLimitMs);
    int nStatus = 0;
    while (waitpid(nPid, &nStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(nPid, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends soon and leaves no zombie.
            waitpid(nPid, &nStatus, 0);
            ForgetChild(nPid);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ForgetChild(nPid);
    return nStatus;
}

int RunInChildProcess(const std::function<int()>& fnBody)
{
    const pid_t nPid = StartChildProcess(fnBody);
    if (nPid < 0)
        return -1;
    const int nStatus = WaitForChildProcess(nPid);
    return nStatus >= 0 && WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

int EndLeftoverChildProcesses()
{
    std::set<pid_t> setLeft;
    {
        std::lock_guard lock(g_childrenMutex);
        // Taking the whole set in one swap lets the waits below run without the lock.
        setLeft.swap(g_setChildren);
    }
    int nRunning = 0;
    for (const pid_t nPid : setLeft) {
        // A child the test reaped itself is no longer ours to signal; one that ended is reaped.
        if (waitpid(nPid, nullptr, WNOHANG) != 0)
            continue;
        kill(nPid, SIGKILL);
        waitpid(nPid, nullptr, 0);
        ++nRunning;
    }
    return nRunning;
}
