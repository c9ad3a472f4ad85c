/*
 * Wraps raw IDispatch calls for callers that work with names and call order. An id found by
 * GetDispatchId goes to InvokeDispatch, which builds the DISPPARAMS and settles who owns the error
 * record afterwards.
 */
#include "platform/com/Dispatch.h"

#include <algorithm>
#include <vector>

void ClearExcepInfo(EXCEPINFO* pExcepInfo)
{
    if (!pExcepInfo)
        return;
    // SysFreeString accepts null, so unset fields need no test; zeroing afterwards makes a second
    // clear harmless.
    SysFreeString(pExcepInfo->bstrSource);
    SysFreeString(pExcepInfo->bstrDescription);
    SysFreeString(pExcepInfo->bstrHelpFile);
    *pExcepInfo = EXCEPINFO{};
}

HRESULT GetDispatchId(IDispatch* pDispatch, const CWString& strName, DISPID* pDispId)
{
    if (!pDispatch || !pDispId)
        return E_POINTER;
    CWString strCopy = strName;
    LPOLESTR pszName = strCopy.GetBuffer();
    const HRESULT hr = pDispatch->GetIDsOfNames(IID_NULL, &pszName, 1, LOCALE_USER_DEFAULT, pDispId);
    strCopy.ReleaseBuffer(strName.GetLength());
    return hr;
}

HRESULT InvokeDispatch(IDispatch* pDispatch, DISPID dispId, WORD wFlags, const VARIANT* pArgs, UINT nArgs,
                       VARIANT* pResult, EXCEPINFO* pExcepInfo)
{
    if (!pDispatch || (nArgs && !pArgs))
        return E_POINTER;
    // The arguments are lent (not copied): Invoke never frees them.
    std::vector<VARIANT> aReversed(pArgs, pArgs + nArgs);
    // Arguments (a, b, c) become rgvarg {c, b, a}.
    std::reverse(aReversed.begin(), aReversed.end());
    DISPID dispidPut = DISPID_PROPERTYPUT;
    const bool bPut = (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    // The named argument names rgvarg[0], the last of pArgs, so a put's value must come last
    // there.
    DISPPARAMS params = {aReversed.data(), bPut ? &dispidPut : nullptr, nArgs, bPut ? 1u : 0u};
    EXCEPINFO excepInfo = {};
    UINT nArgErr = 0;
    const HRESULT hr = pDispatch->Invoke(dispId, IID_NULL, LOCALE_USER_DEFAULT, wFlags, &params, pResult, &excepInfo,
                                         &nArgErr);
    // Runs before the record is handed over or freed, since it may add strings.
    if (hr == DISP_E_EXCEPTION && excepInfo.pfnDeferredFillIn)
        excepInfo.pfnDeferredFillIn(&excepInfo);
    if (pExcepInfo)
        *pExcepInfo = excepInfo;
    else
        ClearExcepInfo(&excepInfo);
    return hr;
}
