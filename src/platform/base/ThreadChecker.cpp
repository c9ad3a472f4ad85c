/*
 * Keeps the owner's thread id in one atomic, where 0 means no owner. Checking an unowned checker
 * claims it for the calling thread in one atomic step, so only one of several racing threads wins.
 * Relaxed order covers the id alone; it publishes none of the owner's other data.
 */
#include "platform/base/ThreadChecker.h"

#include <cstdio>
#include <cstdlib>

#include "platform/base/ThreadId.h"

CThreadChecker::CThreadChecker() : m_nThreadId(GetCurrentThreadId())
{
}

bool CThreadChecker::IsCurrent() const
{
    const DWORD nCurrent = GetCurrentThreadId();
    DWORD nOwner = 0;
    // Swaps only if the id is still 0; otherwise the bound id lands in nOwner for the comparison
    // below.
    if (m_nThreadId.compare_exchange_strong(nOwner, nCurrent, std::memory_order_relaxed))
        return true;
    return nOwner == nCurrent;
}

void CThreadChecker::Check(const char* szFile, int nLine, const char* szFunction) const
{
    // IsCurrent binds a detached checker, which the program needs with or without assertions.
    const bool bCurrent = IsCurrent();
#ifndef NDEBUG
    if (bCurrent)
        return;
    std::fprintf(stderr, "%s:%d: %s: called on thread %u; it belongs to thread %u\n", szFile, nLine, szFunction,
                 static_cast<unsigned>(GetCurrentThreadId()), static_cast<unsigned>(GetThreadId()));
    std::abort();
#else
    (void)bCurrent;
    (void)szFile;
    (void)nLine;
    (void)szFunction;
#endif
}

void CThreadChecker::Detach()
{
    m_nThreadId.store(0, std::memory_order_relaxed);
}

void CThreadChecker::Bind()
{
    m_nThreadId.store(GetCurrentThreadId(), std::memory_order_relaxed);
}
