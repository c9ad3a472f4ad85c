#pragma once
// Events as kernel objects: CreateEvent, SetEvent, ResetEvent; waits are in Wait.h.
// Events are private to the process: a named event would be expected to be shared,
// which is not built, so a name makes CreateEvent fail rather than quietly not share.
// Thread: any.

#include "platform/base/KernelObject.h"
#include "platform/base/Waitable.h"
#include "platform/base/WinTypes.h"

class CEventObject final : public CKernelObject {
public:
    CEventObject(CWaitEvent::EReset eReset, bool bSignalled) : m_event(eReset, bSignalled) {}

    CWaitEvent& Event() { return m_event; }
    CWaitable* GetWaitable() override { return &m_event; }

private:
    CWaitEvent m_event;
};

// Null on failure (a name was given).
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES pAttributes, BOOL bManualReset, BOOL bInitialState, LPCWSTR pszName);
inline HANDLE CreateEvent(LPSECURITY_ATTRIBUTES pAttributes, BOOL bManualReset, BOOL bInitialState, LPCWSTR pszName)
{
    return CreateEventW(pAttributes, bManualReset, bInitialState, pszName);
}

// FALSE when the handle is not an open event.
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);
