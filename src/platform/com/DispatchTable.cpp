/*
 * Answers IDispatch calls from a vector of member entries. CTableDispatch checks riid and forwards
 * to its shared table, which finds the entry, has CheckDispatchInvoke vet the parameters and runs
 * the handler with a CDispatchCall. Through that object the handler reads arguments and sets a
 * result or raises an error. The call object only borrows the caller's DISPPARAMS and out
 * pointers, so a handler must not keep it after returning.
 */
#include "platform/com/DispatchTable.h"

#include <utility>

namespace {

const VARIANT& DispatchArgValue(const VARIANT& var)
{
    // Unwraps one level only; a null reference or another by-reference type comes back as it is.
    return var.vt == (VT_VARIANT | VT_BYREF) && var.pvarVal ? *var.pvarVal : var;
}

} // namespace

// ---- CDispatchCall

CDispatchCall::CDispatchCall(WORD wFlags, const DISPPARAMS& params, UINT nValueArgs, VARIANT* pResult,
                             EXCEPINFO* pExcepInfo, UINT* puArgErr)
    : m_wFlags(wFlags),
      m_params(params),
      m_nArgs(params.cArgs - nValueArgs),
      m_pResult(pResult),
      m_pExcepInfo(pExcepInfo),
      m_puArgErr(puArgErr)
{
}

const VARIANT& CDispatchCall::GetArg(UINT i) const
{
    // An index out of range is a programming error here, so check the count first; GetArgAs
    // returns an error instead.
    assert(i < m_nArgs && "CDispatchCall::GetArg past the arguments");
    // In a put with cArgs 3, m_nArgs is 2: arguments 0 and 1 sit in slots 2 and 1, and slot 0
    // holds the value.
    return DispatchArgValue(m_params.rgvarg[ArgSlot(i)]);
}

HRESULT CDispatchCall::CheckArgCount(UINT nMin, UINT nMax) const
{
    return m_nArgs >= nMin && m_nArgs <= nMax ? S_OK : DISP_E_BADPARAMCOUNT;
}

HRESULT CDispatchCall::GetArgAs(UINT i, VARTYPE vt, CVariant& var) const
{
    if (i >= m_nArgs)
        return DISP_E_BADPARAMCOUNT;
    const HRESULT hr = VariantChangeType(&var, &GetArg(i), 0, vt);
    // The caller gets the rgvarg slot, not the call-order index: if the first of two arguments
    // fails, it is told 1.
    if (FAILED(hr) && m_puArgErr)
        *m_puArgErr = ArgSlot(i);
    return hr;
}

HRESULT CDispatchCall::GetInt(UINT i, LONG& n) const
{
    CVariant var;
    const HRESULT hr = GetArgAs(i, VT_I4, var);
    // n is written only on success, so a handler can preset a default.
    if (SUCCEEDED(hr))
        n = var.lVal;
    return hr;
}

HRESULT CDispatchCall::GetString(UINT i, CWString& str) const
{
    CVariant var;
    const HRESULT hr = GetArgAs(i, VT_BSTR, var);
    if (SUCCEEDED(hr))
        str = StringFromBstr(var.bstrVal);
    return hr;
}

HRESULT CDispatchCall::GetBool(UINT i, bool& b) const
{
    CVariant var;
    const HRESULT hr = GetArgAs(i, VT_BOOL, var);
    // VARIANT_TRUE is -1, not 1, so the test is against VARIANT_FALSE.
    if (SUCCEEDED(hr))
        b = var.boolVal != VARIANT_FALSE;
    return hr;
}

const VARIANT& CDispatchCall::GetPutValue() const
{
    // Only a call built with nValueArgs 1 has more cArgs than m_nArgs.
    assert(m_params.cArgs > m_nArgs && "CDispatchCall::GetPutValue outside a property put");
    return DispatchArgValue(m_params.rgvarg[0]);
}

void CDispatchCall::SetResult(VARIANT var)
{
    // A put comes here with no result pointer, so a value its handler sets is freed.
    if (!m_pResult) {
        VariantClear(&var);
        return;
    }
    // Clearing first lets a handler set the result twice without a leak. The variant must already
    // be initialised, which CDispatchTable::Invoke does. The assignment below moves var bitwise,
    // so the handler must not clear its own copy.
    VariantClear(m_pResult);
    *m_pResult = var;
}

HRESULT CDispatchCall::RaiseException(const CWString& strSource, const CWString& strDescription, SCODE scode)
{
    if (m_pExcepInfo) {
        // Frees whatever strings the record holds, so it must arrive zeroed or valid;
        // InvokeDispatch passes a zeroed one.
        ClearExcepInfo(m_pExcepInfo);
        m_pExcepInfo->bstrSource = AllocSysString(strSource);
        m_pExcepInfo->bstrDescription = AllocSysString(strDescription);
        m_pExcepInfo->scode = scode;
    }
    return DISP_E_EXCEPTION;
}

// ---- CDispatchTable

DISPID CDispatchTable::AddMethod(CWString strName, FDispatchHandler fnCall)
{
    m_aEntries.push_back(SDispatchEntry{std::move(strName), false, std::move(fnCall), {}});
    // The size after the push is the new id, so the first member gets 1. Nothing removes or
    // reorders entries, so ids stay stable.
    return static_cast<DISPID>(m_aEntries.size());
}

DISPID CDispatchTable::AddProperty(CWString strName, FDispatchHandler fnGet, FDispatchHandler fnPut)
{
    m_aEntries.push_back(SDispatchEntry{std::move(strName), true, std::move(fnGet), std::move(fnPut)});
    return static_cast<DISPID>(m_aEntries.size());
}

DISPID CDispatchTable::FindName(std::u16string_view svName) const
{
    // If two members share a name, the one added first is found.
    for (size_t i = 0; i < m_aEntries.size(); ++i)
        if (m_aEntries[i].strName.CompareNoCase(svName) == 0)
            return static_cast<DISPID>(i + 1);
    return DISPID_UNKNOWN;
}

const SDispatchEntry* CDispatchTable::Find(DISPID dispid) const
{
    // Turns away 0 (DISPID_VALUE) and the negative standard ids before the cast to size_t, so a
    // table has no default member.
    if (dispid < 1 || static_cast<size_t>(dispid) > m_aEntries.size())
        return nullptr;
    // Points into the vector, so it is valid only until another member is added.
    return &m_aEntries[static_cast<size_t>(dispid) - 1];
}

std::vector<SDispatchMemberName> CDispatchTable::GetMemberNames() const
{
    std::vector<SDispatchMemberName> aNames;
    for (size_t i = 0; i < m_aEntries.size(); ++i)
        aNames.push_back(SDispatchMemberName{static_cast<DISPID>(i + 1), m_aEntries[i].strName});
    return aNames;
}

HRESULT CDispatchTable::GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) const
{
    if (!rgszNames || !rgDispId)
        return E_POINTER;
    if (cNames == 0)
        return E_INVALIDARG;
    for (UINT i = 0; i < cNames; ++i)
        rgDispId[i] = DISPID_UNKNOWN;
    if (!rgszNames[0])
        return DISP_E_UNKNOWNNAME;
    // With two names the first id may be found while the result is still DISP_E_UNKNOWNNAME.
    rgDispId[0] = FindName(rgszNames[0]);
    // Parameters have no names here.
    return rgDispId[0] == DISPID_UNKNOWN || cNames > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT CheckDispatchInvoke(WORD wFlags, const DISPPARAMS& params, bool bCanPut, bool& bPut)
{
    if (params.cArgs && !params.rgvarg)
        return E_INVALIDARG;
    // A put flag wins over get or method flags in the same call.
    bPut = (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    if (!bPut)
        return params.cNamedArgs ? DISP_E_NONAMEDARGS : S_OK;
    if (!bCanPut)
        return DISP_E_MEMBERNOTFOUND;
    if (params.cNamedArgs != 1 || !params.rgdispidNamedArgs || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
        return DISP_E_PARAMNOTFOUND;
    // The value needs a slot in rgvarg; this also keeps cArgs - 1 in the CDispatchCall constructor
    // from wrapping below zero.
    return params.cArgs < 1 ? DISP_E_BADPARAMCOUNT : S_OK;
}

HRESULT CDispatchTable::Invoke(DISPID dispid, WORD wFlags, DISPPARAMS* pParams, VARIANT* pResult, EXCEPINFO* pExcepInfo,
                               UINT* puArgErr) const
{
    const SDispatchEntry* pEntry = Find(dispid);
    if (!pEntry)
        return DISP_E_MEMBERNOTFOUND;
    // Null pParams counts as a call without arguments, so a put then fails for lack of its named
    // value.
    DISPPARAMS paramsNone = {nullptr, nullptr, 0, 0};
    const DISPPARAMS& params = pParams ? *pParams : paramsNone;
    bool bPut = false;
    if (const HRESULT hr = CheckDispatchInvoke(wFlags, params, pEntry->bProperty && pEntry->fnPut, bPut); FAILED(hr))
        return hr;
    if (bPut) {
        CDispatchCall call(wFlags, params, 1, nullptr, pExcepInfo, puArgErr);
        return pEntry->fnPut(call);
    }
    // A property called with one argument answers flags 3 (method and get) but not flags 1 (method
    // alone).
    const bool bAnswers = pEntry->bProperty
                              ? (wFlags & DISPATCH_PROPERTYGET) || ((wFlags & DISPATCH_METHOD) && params.cArgs == 0)
                              : (wFlags & DISPATCH_METHOD) != 0;
    if (!bAnswers || !pEntry->fnInvoke)
        return DISP_E_MEMBERNOTFOUND;
    // Initialised, not cleared, because the incoming content means nothing. A handler that sets no
    // result leaves it empty.
    if (pResult)
        VariantInit(pResult);
    CDispatchCall call(wFlags, params, 0, pResult, pExcepInfo, puArgErr);
    return pEntry->fnInvoke(call);
}

// ---- CTableDispatch

CTableDispatch::CTableDispatch(std::shared_ptr<const CDispatchTable> spTable, const IID& iidDispatch,
                               CComPtr<ITypeInfo> spTypeInfo)
    : m_spTable(std::move(spTable)), m_iidDispatch(iidDispatch), m_spTypeInfo(std::move(spTypeInfo))
{
    assert(m_spTable && "CTableDispatch needs a table");
}

HRESULT CTableDispatch::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = m_spTypeInfo ? 1 : 0;
    return S_OK;
}

HRESULT CTableDispatch::GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo)
{
    (void)lcid;
    if (!ppTInfo)
        return E_POINTER;
    *ppTInfo = nullptr;
    // There is at most one type information, so 0 is the only index.
    if (iTInfo != 0 || !m_spTypeInfo)
        return DISP_E_BADINDEX;
    return ComCopyOut(m_spTypeInfo.Get(), ppTInfo);
}

HRESULT CTableDispatch::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId)
{
    (void)lcid;
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    return m_spTable->GetIDsOfNames(rgszNames, cNames, rgDispId);
}

HRESULT CTableDispatch::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                               VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    (void)lcid;
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    return m_spTable->Invoke(dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

void* CTableDispatch::QueryExtraInterface(REFIID riid)
{
    // Without the first test, an object given no id of its own would answer a query for IID_NULL.
    if (m_iidDispatch != IID_NULL && riid == m_iidDispatch)
        return static_cast<IDispatch*>(this);
    return nullptr;
}
