/*
 * Manages what a VARIANT owns: clearing, copying, following references and making new values.
 * Ownership follows from vt: a plain BSTR, array or object belongs to the variant, while anything
 * with VT_BYREF is borrowed and never freed here. VariantCopyInd reduces a reference to a borrowed
 * plain value and leaves the duplication to VariantCopy, which in turn uses VariantClear on the
 * target.
 */
#include "platform/com/Variant.h"

#include "platform/com/Dispatch.h"
#include "platform/com/SafeArray.h"

namespace {

bool VariantIsKnownType(VARTYPE vt)
{
    switch (vt & VT_TYPEMASK) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_VARIANT:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        // Bits other than the array and by-reference flags make the type unknown: 0x4008 (a BSTR
        // by reference) passes, 0x1008 does not.
        return (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) == 0;
    default:
        return false;
    }
}

} // namespace

void VariantInit(VARIANT* pvar)
{
    if (pvar)
        *pvar = VARIANT{};
}

HRESULT VariantClear(VARIANT* pvar)
{
    if (!pvar)
        return E_INVALIDARG;
    if (!VariantIsKnownType(pvar->vt))
        return DISP_E_BADVARTYPE;
    // Arrays are tested by flag because the comparisons below match only a bare type. A
    // by-reference scalar matches none of them and is just reset.
    if (pvar->vt & VT_ARRAY) {
        if (!(pvar->vt & VT_BYREF)) {
            const HRESULT hr = SafeArrayDestroy(pvar->parray);
            // The variant still holds its array when destroying it fails, so it is not reset.
            if (FAILED(hr))
                return hr;
        }
    } else if (pvar->vt == VT_BSTR) {
        SysFreeString(pvar->bstrVal);
    } else if (pvar->vt == VT_DISPATCH || pvar->vt == VT_UNKNOWN) {
        if (pvar->punkVal)
            pvar->punkVal->Release();
    }
    *pvar = VARIANT{};
    return S_OK;
}

HRESULT VariantCopy(VARIANT* pvargDest, const VARIANT* pvargSrc)
{
    if (!pvargDest || !pvargSrc)
        return E_INVALIDARG;
    if (pvargDest == pvargSrc)
        return S_OK;
    if (!VariantIsKnownType(pvargSrc->vt))
        return DISP_E_BADVARTYPE;
    // The bitwise copy is enough for plain values and references; owned contents are replaced by
    // duplicates below.
    VARIANT varNew = *pvargSrc;
    if (!(pvargSrc->vt & VT_BYREF)) {
        if (pvargSrc->vt & VT_ARRAY) {
            const HRESULT hr = SafeArrayCopy(pvargSrc->parray, &varNew.parray);
            if (FAILED(hr))
                return hr;
        } else if (pvargSrc->vt == VT_BSTR && pvargSrc->bstrVal) {
            varNew.bstrVal = SysAllocStringLen(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
            if (!varNew.bstrVal)
                return E_OUTOFMEMORY;
        } else if ((pvargSrc->vt == VT_DISPATCH || pvargSrc->vt == VT_UNKNOWN) && pvargSrc->punkVal) {
            pvargSrc->punkVal->AddRef();
        }
    }
    // The target is cleared only once the new value is complete, so a failed duplication leaves it
    // untouched, and a source object kept alive only by the target survives.
    const HRESULT hrClear = VariantClear(pvargDest);
    if (FAILED(hrClear)) {
        // The duplicate has no owner yet and would leak if the target cannot be cleared.
        VariantClear(&varNew);
        return hrClear;
    }
    *pvargDest = varNew;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANT* pvargSrc)
{
    if (!pvarDest || !pvargSrc)
        return E_INVALIDARG;
    if (!(pvargSrc->vt & VT_BYREF))
        return VariantCopy(pvarDest, pvargSrc);
    if (!VariantIsKnownType(pvargSrc->vt))
        return DISP_E_BADVARTYPE;
    if (!pvargSrc->byref)
        return E_INVALIDARG;
    // A reference to a VARIANT may itself hold a reference, so the recursion follows the chain
    // until it reaches a value.
    const VARTYPE vt = pvargSrc->vt & ~VT_BYREF;
    if (vt == VT_VARIANT)
        return VariantCopyInd(pvarDest, pvargSrc->pvarVal);
    VARIANT varValue = {};
    varValue.vt = vt;
    if (vt & VT_ARRAY) {
        varValue.parray = *pvargSrc->pparray;
    } else {
        // Types are grouped by width, as only the bits matter: a double or a date travels through
        // llVal unchanged.
        switch (vt) {
        case VT_I1:
        case VT_UI1:
            varValue.bVal = *pvargSrc->pbVal;
            break;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            varValue.iVal = *pvargSrc->piVal;
            break;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_ERROR:
            varValue.lVal = *pvargSrc->plVal;
            break;
        case VT_R4:
            varValue.fltVal = *pvargSrc->pfltVal;
            break;
        case VT_I8:
        case VT_UI8:
        case VT_R8:
        case VT_CY:
        case VT_DATE:
            varValue.llVal = *pvargSrc->pllVal;
            break;
        case VT_BSTR:
            varValue.bstrVal = *pvargSrc->pbstrVal;
            break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            varValue.punkVal = *pvargSrc->ppunkVal;
            break;
        default:
            return DISP_E_BADVARTYPE;
        }
    }
    // varValue borrows the referenced value; the copy makes the target's own.
    return VariantCopy(pvarDest, &varValue);
}

VARIANT MakeVariantI4(LONG n)
{
    VARIANT var = {};
    var.vt = VT_I4;
    var.lVal = n;
    return var;
}

VARIANT MakeVariantR8(double d)
{
    VARIANT var = {};
    var.vt = VT_R8;
    var.dblVal = d;
    return var;
}

VARIANT MakeVariantBool(bool b)
{
    VARIANT var = {};
    var.vt = VT_BOOL;
    var.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return var;
}

VARIANT MakeVariantBstr(const CWString& str)
{
    VARIANT var = {};
    var.vt = VT_BSTR;
    var.bstrVal = AllocSysString(str);
    return var;
}

VARIANT MakeVariantDispatch(IDispatch* p)
{
    VARIANT var = {};
    var.vt = VT_DISPATCH;
    var.pdispVal = p;
    // The variant's own reference, given back by VariantClear.
    if (p)
        p->AddRef();
    return var;
}
