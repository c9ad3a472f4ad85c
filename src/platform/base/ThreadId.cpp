#include "platform/base/ThreadId.h"

#include <unistd.h>

DWORD GetCurrentThreadId()
{
    thread_local const DWORD s_dwId = static_cast<DWORD>(gettid());
    return s_dwId;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}
