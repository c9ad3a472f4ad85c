/*
 * Keeps a process-wide list of named objects behind one mutex. Registering appends an entry and
 * hands back a cookie, lookup goes by name, and revoking goes by cookie. The active-object calls
 * turn a class id into a name and use the same list, so both kinds draw cookies from one counter.
 */
#include "platform/com/RunningObjects.h"

#include <mutex>
#include <utility>
#include <vector>

#include "core/NumberText.h"

namespace {

struct SRunningObjectEntry {
    DWORD dwCookie;
    CWString strName;
    CComPtr<IUnknown> spObject;
};

struct SRunningObjectTable {
    std::mutex mutex;
    std::vector<SRunningObjectEntry> aEntries;
    // Starts at 1, so a cookie of 0 could come up only after the counter wraps.
    DWORD dwNextCookie = 1;
};

SRunningObjectTable& RunningObjectTable()
{
    static SRunningObjectTable s_table;
    return s_table;
}

CWString ActiveObjectName(REFCLSID rclsid)
{
    return u"!" + GuidToText(ToSGuid(rclsid));
}

} // namespace

HRESULT RegisterRunningObject(LPCOLESTR pszName, IUnknown* punk, DWORD* pdwRegister)
{
    if (!punk || !pszName || !*pszName || !pdwRegister)
        return E_INVALIDARG;
    SRunningObjectTable& table = RunningObjectTable();
    std::lock_guard lock(table.mutex);
    const DWORD dwCookie = table.dwNextCookie++;
    table.aEntries.push_back(SRunningObjectEntry{dwCookie, CWString(pszName), CComPtr<IUnknown>::Share(punk)});
    *pdwRegister = dwCookie;
    return S_OK;
}

HRESULT RevokeRunningObject(DWORD dwRegister)
{
    // Declared outside the locked block so that the table's reference is dropped after the mutex
    // is released; the object's destructor may then call back into this table without deadlock.
    CComPtr<IUnknown> spObject;
    {
        SRunningObjectTable& table = RunningObjectTable();
        std::lock_guard lock(table.mutex);
        for (auto it = table.aEntries.begin(); it != table.aEntries.end(); ++it) {
            if (it->dwCookie == dwRegister) {
                spObject = std::move(it->spObject);
                table.aEntries.erase(it);
                break;
            }
        }
    }
    // Registration refuses null objects, so a null pointer here means no entry had the cookie.
    return spObject ? S_OK : E_INVALIDARG;
}

HRESULT GetRunningObject(LPCOLESTR pszName, IUnknown** ppunk)
{
    if (!ppunk)
        return E_POINTER;
    *ppunk = nullptr;
    if (!pszName)
        return E_INVALIDARG;
    SRunningObjectTable& table = RunningObjectTable();
    std::lock_guard lock(table.mutex);
    // Newest first: with one name under cookies 1 and 2, this finds 2, and finds 1 once 2 is
    // revoked.
    for (auto it = table.aEntries.rbegin(); it != table.aEntries.rend(); ++it)
        if (it->strName.CompareNoCase(pszName) == 0)
            return ComCopyOut(it->spObject.Get(), ppunk);
    return MK_E_UNAVAILABLE;
}

HRESULT RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD dwFlags, DWORD* pdwRegister)
{
    (void)dwFlags;
    return RegisterRunningObject(ActiveObjectName(rclsid).GetString(), punk, pdwRegister);
}

HRESULT RevokeActiveObject(DWORD dwRegister, void* pvReserved)
{
    (void)pvReserved;
    return RevokeRunningObject(dwRegister);
}

HRESULT GetActiveObject(REFCLSID rclsid, void* pvReserved, IUnknown** ppunk)
{
    (void)pvReserved;
    return GetRunningObject(ActiveObjectName(rclsid).GetString(), ppunk);
}
