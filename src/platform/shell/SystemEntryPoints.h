#pragma once
// CSystemEntryPoints: the optional services of the system, looked for when they are asked for;
// one the system does not offer answers false.
// ShutdownBlockReasonCreate is logind's "shutdown" inhibitor in delay mode with the reason as
// its "why": the end of the session waits for the program (up to logind's InhibitDelayMaxSec)
// while it stops its tools, and the inhibitor lists (systemd-inhibit --list, the desktop's
// log-out dialog) show the reason. The lock is the process's: a new reason replaces the one
// before, and the lock ends when destroyed, with the object or with the process.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CSystemEntryPoints {
public:
    CSystemEntryPoints() = default;
    ~CSystemEntryPoints();
    CSystemEntryPoints(const CSystemEntryPoints&) = delete;
    CSystemEntryPoints& operator=(const CSystemEntryPoints&) = delete;

    // False for a window that does not exist and when logind cannot be reached or refuses
    // (the reason before stays then).
    bool ShutdownBlockReasonCreate(HWND hWnd, const CWString& strReason);
    // Lets the end of the session go on without waiting; false when no reason was held.
    bool ShutdownBlockReasonDestroy();

private:
    int m_nShutdownLock = -1;
};

// The program's entry points.
CSystemEntryPoints& GetSystemEntryPoints();
