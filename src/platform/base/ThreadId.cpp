#include "platform/base/ThreadId.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

DWORD GetCurrentThreadId()
{
    thread_local const DWORD s_dwId = static_cast<DWORD>(gettid());
    return s_dwId;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

bool IsProcessAlive(DWORD dwProcessId)
{
    if (dwProcessId == 0 || dwProcessId > DWORD(INT32_MAX))
        return false;
    // Signal 0 only asks; EPERM means it runs as someone else.
    return kill(pid_t(dwProcessId), 0) == 0 || errno == EPERM;
}
