#pragma once
// CRITICAL_SECTION for code written against the Windows calls: re-entrant, with the
// owner tracked so that a Leave by a thread that does not hold it is caught (an assert;
// in a release build the call is ignored) instead of corrupting the lock.
// Our own C++ code uses core's CCriticalSection and CScopedLock instead.
// Thread: any; Initialize and Delete only while no thread holds or waits for it.

#include <atomic>
#include <mutex>

#include "platform/base/WinTypes.h"

struct CRITICAL_SECTION {
    std::recursive_mutex m_mutex;
    // Written only by the owner; read by others to tell "not mine".
    std::atomic<DWORD> m_dwOwner{0};
    LONG m_nRecursion = 0;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION pSection);
void DeleteCriticalSection(LPCRITICAL_SECTION pSection);
void EnterCriticalSection(LPCRITICAL_SECTION pSection);
// TRUE when taken (at once, or again by its owner); never blocks.
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION pSection);
void LeaveCriticalSection(LPCRITICAL_SECTION pSection);
