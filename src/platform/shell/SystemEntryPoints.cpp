/*
 * Keeps one logind inhibitor as a file descriptor, with -1 for none; closing the descriptor, at
 * the latest in the destructor, ends the lock.
 */
#include "platform/shell/SystemEntryPoints.h"

#include <unistd.h>

#include "platform/shell/PowerActions.h"
#include "platform/window/Window.h"

CSystemEntryPoints::~CSystemEntryPoints()
{
    (void)ShutdownBlockReasonDestroy();
}

bool CSystemEntryPoints::ShutdownBlockReasonCreate(HWND hWnd, const CWString& strReason)
{
    if (!IsWindow(hWnd))
        return false;
    const int nLock = TakeLogindInhibitor("shutdown", u"Halvora", strReason, "delay");
    if (nLock < 0)
        return false;
    // The new lock is already held when the old one closes, so replacing a reason leaves no gap.
    if (m_nShutdownLock >= 0)
        ::close(m_nShutdownLock);
    m_nShutdownLock = nLock;
    return true;
}

bool CSystemEntryPoints::ShutdownBlockReasonDestroy()
{
    if (m_nShutdownLock < 0)
        return false;
    ::close(m_nShutdownLock);
    m_nShutdownLock = -1;
    return true;
}

CSystemEntryPoints& GetSystemEntryPoints()
{
    static CSystemEntryPoints s_entryPoints;
    return s_entryPoints;
}
