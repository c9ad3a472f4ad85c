/*
 * Builds critical sections on a mutex, adding the owner's thread id and a count of entries. Both
 * are set after the mutex is locked and updated before it is unlocked.
 */
#include "platform/base/CriticalSection.h"

#include <cassert>

#include "platform/base/ThreadId.h"

namespace {

void TakeOwnership(LPCRITICAL_SECTION pSection)
{
    pSection->m_dwOwner.store(GetCurrentThreadId(), std::memory_order_relaxed);
    ++pSection->m_nRecursion;
}

} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION pSection)
{
    assert(pSection->m_nRecursion == 0 && "InitializeCriticalSection on a held critical section");
    pSection->m_dwOwner.store(0, std::memory_order_relaxed);
    pSection->m_nRecursion = 0;
}

void DeleteCriticalSection(LPCRITICAL_SECTION pSection)
{
    assert(pSection->m_dwOwner.load(std::memory_order_relaxed) == 0 &&
           "DeleteCriticalSection on a held critical section");
    (void)pSection;
}

void EnterCriticalSection(LPCRITICAL_SECTION pSection)
{
    pSection->m_mutex.lock();
    TakeOwnership(pSection);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION pSection)
{
    if (!pSection->m_mutex.try_lock())
        return FALSE;
    TakeOwnership(pSection);
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION pSection)
{
    // A relaxed load is enough: only the calling thread itself stores its own id here.
    if (pSection->m_dwOwner.load(std::memory_order_relaxed) != GetCurrentThreadId()) {
        assert(false && "LeaveCriticalSection by a thread that does not hold it");
        return;
    }
    // After two entries the first leave keeps the owner. Clearing it after the unlock could wipe
    // out the next holder's id.
    if (--pSection->m_nRecursion == 0)
        pSection->m_dwOwner.store(0, std::memory_order_relaxed);
    pSection->m_mutex.unlock();
}
