/*
 * Makes random GUIDs and writes GUIDs as text through core's conversion.
 */
#include "platform/base/Guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "core/NumberText.h"

HRESULT CoCreateGuid(GUID* pGuid)
{
    if (!pGuid)
        return E_POINTER;
    BYTE abRandom[sizeof(GUID)];
    size_t nRead = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from nRead until all 16 are there.
    while (nRead < sizeof(abRandom)) {
        const ssize_t n = getrandom(abRandom + nRead, sizeof(abRandom) - nRead, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return E_FAIL;
        }
        nRead += static_cast<size_t>(n);
    }
    GUID guid;
    std::memcpy(&guid, abRandom, sizeof(guid));
    // Marks version 4 and the standard variant: Data3 0xABCD becomes 0x4BCD, and a Data4[0] of
    // 0xFF becomes 0xBF.
    guid.Data3 = static_cast<WORD>((guid.Data3 & 0x0FFF) | 0x4000);
    guid.Data4[0] = static_cast<BYTE>((guid.Data4[0] & 0x3F) | 0x80);
    *pGuid = guid;
    return S_OK;
}

int StringFromGUID2(REFGUID guid, LPWSTR pszBuffer, int cchMax)
{
    const CWString strText = GuidToText(ToSGuid(guid));
    const int nUnits = strText.GetLength() + 1;
    if (!pszBuffer || cchMax < nUnits)
        return 0;
    std::memcpy(pszBuffer, strText.GetString(), static_cast<size_t>(nUnits) * sizeof(WCHAR));
    return nUnits;
}
