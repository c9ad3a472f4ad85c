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
    if (m_nThreadId.compare_exchange_strong(nOwner, nCurrent, std::memory_order_relaxed))
        return true;
    return nOwner == nCurrent;
}

void CThreadChecker::Check(const char* szFile, int nLine, const char* szFunction) const
{
#ifndef NDEBUG
    if (IsCurrent())
        return;
    std::fprintf(stderr, "%s:%d: %s: called on thread %u; it belongs to thread %u\n", szFile, nLine, szFunction,
                 static_cast<unsigned>(GetCurrentThreadId()), static_cast<unsigned>(GetThreadId()));
    std::abort();
#else
    (void)szFile;
    (void)nLine;
    (void)szFunction;
#endif
}

void CThreadChecker::Detach()
{
    m_nThreadId.store(0, std::memory_order_relaxed);
}
