#pragma once
// CThreadChecker: remembers the thread its owner belongs to and checks that calls come from
// it. A class that may be called on one thread only holds one and checks it at the top of
// those methods:
//     m_threadChecker.Check();
// A failed check is a bug in the caller: where assertions are on it names the caller's file
// and line and aborts; elsewhere it aborts nothing. Binding is not a check: in every build a
// detached checker belongs to the next thread that checks it, and code may rely on that.
// Thread: any. The owner's thread is the one that made the checker, until Detach or Bind.

#include <atomic>

#include "platform/base/WinTypes.h"

class CThreadChecker {
public:
    CThreadChecker();

    // Whether the calling thread is the owner's (binding a detached checker to it).
    [[nodiscard]] bool IsCurrent() const;
    // The defaults name the caller (std::source_location is not in every compiler we build with).
    void Check(const char* szFile = __builtin_FILE(), int nLine = __builtin_LINE(),
               const char* szFunction = __builtin_FUNCTION()) const;
    // For an owner handed to another thread before it is used there.
    void Detach();
    // Makes the calling thread the owner's, whoever owned it before.
    void Bind();
    // The owner's thread id, 0 while detached.
    DWORD GetThreadId() const { return m_nThreadId.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<DWORD> m_nThreadId;
};
