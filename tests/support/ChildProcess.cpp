#include "support/ChildProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

pid_t StartChildProcess(const std::function<int()>& fnBody)
{
    const pid_t nPid = fork();
    if (nPid == 0)
        _exit(fnBody());
    return nPid;
}

int WaitForChildProcess(pid_t nPid, int nLimitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nLimitMs);
    int nStatus = 0;
    while (waitpid(nPid, &nStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(nPid, SIGKILL);
            waitpid(nPid, &nStatus, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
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
