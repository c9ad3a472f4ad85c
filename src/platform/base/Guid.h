#pragma once
// GUID with the Windows field names. It has core's SGuid layout, and its text form and
// parsing are core's (GuidToText, GuidFromText), reached through the conversions below.
// Thread: any.

#include <bit>

#include "core/Guid.h"
#include "platform/base/WinTypes.h"

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

static_assert(sizeof(GUID) == sizeof(SGuid) && alignof(GUID) == alignof(SGuid), "GUID and SGuid share one layout");

inline SGuid ToSGuid(const GUID& guid)
{
    return std::bit_cast<SGuid>(guid);
}
inline GUID FromSGuid(const SGuid& guid)
{
    return std::bit_cast<GUID>(guid);
}

inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
    return ToSGuid(a) == ToSGuid(b);
}
inline bool operator==(const GUID& a, const GUID& b)
{
    return IsEqualGUID(a, b);
}

// A random (version 4) GUID from the system's random source; E_POINTER for null,
// E_FAIL when the random source cannot be read.
HRESULT CoCreateGuid(GUID* pGuid);

// Writes "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and its terminator; returns the units
// written (39), or 0 when cchMax is too small.
int StringFromGUID2(REFGUID guid, LPWSTR pszBuffer, int cchMax);
