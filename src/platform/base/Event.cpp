/*
 * Keeps each event as a shared object behind a handle; SetEvent and ResetEvent hold their own
 * reference while they work, so a CloseHandle on another thread cannot free the event under them.
 */
#include "platform/base/Event.h"

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR pszName)
{
    // An empty name counts as no name.
    if (pszName && *pszName)
        return nullptr;
    const auto eReset = bManualReset ? CWaitEvent::EReset::Manual : CWaitEvent::EReset::Auto;
    return CHandleTable::Insert(std::make_shared<CEventObject>(eReset, bInitialState != FALSE));
}

BOOL SetEvent(HANDLE hEvent)
{
    auto spEvent = CHandleTable::ReferenceAs<CEventObject>(hEvent);
    if (!spEvent)
        return FALSE;
    spEvent->Event().Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent)
{
    auto spEvent = CHandleTable::ReferenceAs<CEventObject>(hEvent);
    if (!spEvent)
        return FALSE;
    spEvent->Event().Reset();
    return TRUE;
}
