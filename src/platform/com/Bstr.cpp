/*
 * Builds, measures, replaces and frees BSTRs on top of CWString's buffer. New text passes through
 * BstrNewBuffer, which fills a temporary CWString and detaches its units. Freeing goes the other
 * way, with a CWString adopting the units. A BSTR therefore has one owner, who ends it with
 * SysFreeString or AdoptBstr.
 */
#include "platform/com/Bstr.h"

#include <algorithm>
#include <cstring>

namespace {

// A fresh buffer (never shared) with nLength units, copied from pch or zeroed.
BSTR BstrNewBuffer(const OLECHAR* pch, UINT nLength)
{
    // Admits at most 1073741759 units, so the cast to int stays positive and two bytes per unit
    // (2147483518) still fit below INT32_MAX.
    if (nLength > static_cast<UINT>(INT32_MAX / 2 - 64))
        return nullptr;
    const int n = static_cast<int>(nLength);
    CWString str;
    char16_t* pUnits = str.GetBuffer(n);
    if (pch)
        std::copy(pch, pch + n, pUnits);
    else
        std::fill(pUnits, pUnits + n, u'\0');
    str.ReleaseBuffer(n);
    return str.DetachUnits();
}

} // namespace

BSTR SysAllocString(const OLECHAR* psz)
{
    if (!psz)
        return nullptr;
    return BstrNewBuffer(psz, static_cast<UINT>(std::char_traits<char16_t>::length(psz)));
}

BSTR SysAllocStringLen(const OLECHAR* pch, UINT nLength)
{
    return BstrNewBuffer(pch, nLength);
}

BSTR SysAllocStringByteLen(const char* pBytes, UINT nBytes)
{
    const UINT nUnits = (nBytes + 1) / 2;
    // The units start zeroed, so an odd last byte gets a zero partner: 5 bytes take 3 units and
    // the sixth byte stays zero.
    BSTR bstr = BstrNewBuffer(nullptr, nUnits);
    if (bstr && pBytes)
        std::memcpy(bstr, pBytes, nBytes);
    return bstr;
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz)
{
    if (!pbstr)
        return FALSE;
    // The copy is made before the old text is freed, so psz may point into *pbstr and a failed
    // allocation leaves *pbstr as it was.
    BSTR bstrNew = SysAllocString(psz);
    // A null psz is no failure: *pbstr becomes null and the result is TRUE.
    if (psz && !bstrNew)
        return FALSE;
    SysFreeString(*pbstr);
    *pbstr = bstrNew;
    return TRUE;
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* pch, UINT nLength)
{
    if (!pbstr)
        return FALSE;
    // Unlike SysReAllocString, a null pch does not make *pbstr null; it asks for nLength zero
    // units.
    BSTR bstrNew = SysAllocStringLen(pch, nLength);
    if (!bstrNew)
        return FALSE;
    SysFreeString(*pbstr);
    *pbstr = bstrNew;
    return TRUE;
}

void SysFreeString(BSTR bstr)
{
    // Adopting and dropping releases the buffer.
    (void)CWString::AdoptUnits(bstr);
}

UINT SysStringLen(BSTR bstr)
{
    return static_cast<UINT>(CWString::UnitsLength(bstr));
}

UINT SysStringByteLen(BSTR bstr)
{
    // Counts whole units, so a BSTR made from 5 bytes reports 6.
    return SysStringLen(bstr) * 2;
}

BSTR AllocSysString(const CWString& str)
{
    return BstrNewBuffer(str.GetString(), static_cast<UINT>(str.GetLength()));
}

CWString StringFromBstr(BSTR bstr)
{
    // Passing the length keeps text after an embedded zero, where a terminator search would stop.
    return CWString(bstr, static_cast<int>(SysStringLen(bstr)));
}

CWString AdoptBstr(BSTR bstr)
{
    return CWString::AdoptUnits(bstr);
}
