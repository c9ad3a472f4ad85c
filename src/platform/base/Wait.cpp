/*
 * Turns handles into waitable objects, passes them to WaitForWaitables and translates its result
 * into Windows codes. A single wait is a wait-any on one handle.
 */
#include "platform/base/Wait.h"

bool ReferenceWaitables(std::span<const HANDLE> ahObjects, std::vector<std::shared_ptr<CKernelObject>>& aspKeep,
                        std::vector<CWaitable*>& apWaitables)
{
    // Appends in handle order, so wait indices match the caller's array. On failure the entries
    // added so far remain in both vectors.
    for (HANDLE h : ahObjects) {
        auto spObject = CHandleTable::Reference(h);
        CWaitable* pWaitable = spObject ? spObject->GetWaitable() : nullptr;
        if (!pWaitable)
            return false;
        apWaitables.push_back(pWaitable);
        aspKeep.push_back(std::move(spObject));
    }
    return true;
}

DWORD WaitResultToCode(int nResult)
{
    if (nResult == kWaitTimedOut)
        return WAIT_TIMEOUT;
    // Tested after the time-out, which is negative too.
    if (nResult < 0)
        return WAIT_FAILED;
    return WAIT_OBJECT_0 + static_cast<DWORD>(nResult);
}

DWORD WaitForSingleObject(HANDLE hObject, DWORD dwMilliseconds)
{
    return WaitForMultipleObjects(1, &hObject, FALSE, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* phObjects, BOOL bWaitAll, DWORD dwMilliseconds)
{
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !phObjects)
        return WAIT_FAILED;
    // These references keep the raw pointers below valid until the wait returns.
    std::vector<std::shared_ptr<CKernelObject>> aspKeep;
    std::vector<CWaitable*> apWaitables;
    if (!ReferenceWaitables(std::span(phObjects, nCount), aspKeep, apWaitables))
        return WAIT_FAILED;
    const EWaitFor eFor = bWaitAll ? EWaitFor::All : EWaitFor::Any;
    return WaitResultToCode(WaitForWaitables(apWaitables, eFor, dwMilliseconds));
}
