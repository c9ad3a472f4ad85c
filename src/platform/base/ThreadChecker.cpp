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

void CThreadChecker::Check(std::source_location where) const
{
#ifndef NDEBUG
    if (IsCurrent())
        return;
    std::fprintf(stderr, "%s:%u: %s: called on thread %u; it belongs to thread %u\n", where.file_name(),
                 static_cast<unsigned>(where.line()), where.function_name(),
                 static_cast<unsigned>(GetCurrentThreadId()), static_cast<unsigned>(GetThreadId()));
    std::abort();
#else
    (void)where;
#endif
}

void CThreadChecker::Detach()
{
    m_nThreadId.store(0, std::memory_order_relaxed);
}
