#pragma once
// CNamedMutex: a mutex shared by name between the threads and processes of the user:
// flock on a lock file in the runtime folder. The file is named from a cleaned form of the
// name plus its checksum, so a name never becomes a path and two names never share a file.
// Each Acquire opens the file anew (flock belongs to the open file description), so two
// holders in one process exclude each other too. The kernel frees the lock when its holder
// dies; lock files are left in place (removing one would race with a new holder).
// Ruling: Acquire takes (name, time-out in ms or -1, wake event or null).
// Thread: one object per holder; an object is used by one thread at a time.

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CNamedMutex {
public:
    CNamedMutex() = default;
    ~CNamedMutex();

    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    // 1 when obtained. Releases a mutex this object holds first, then tries every 20 ms
    // until the time-out (-1: no limit; 0: one try) on the program's clock, ending early
    // with 0 when the wake event is set.
    [[nodiscard]] int Acquire(const CWString& strName, int nTimeoutMs, HANDLE hWakeEvent);
    void Release();
    bool IsHeld() const { return m_nFile >= 0; }

private:
    int m_nFile = -1;
};

// The lock file's name for a mutex name: a plain file name, never a path.
CWString GetNamedMutexFileName(const CWString& strName);
