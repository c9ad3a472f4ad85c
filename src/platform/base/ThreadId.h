#pragma once
// Thread and process ids. A thread id is the kernel's id of the thread: unique among the
// running threads of the whole system, never 0, and reusable once its thread has ended.
// Thread: any.

#include "platform/base/WinTypes.h"

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
// Whether a process of the id exists (one of another user's counts).
bool IsProcessAlive(DWORD dwProcessId);
