/*
 * Turns IDispatch calls into calls of member functions through a table. A client's name goes
 * through GetIDsOfNames to a DISPID, and Invoke takes that id to the map entry, whose get or put
 * handler runs on the target with a CDispatchCall. Handlers read arguments with the helpers at the
 * end and answer through the Return functions. Those argument helpers turn missing or
 * unconvertible values into 0 or empty text instead of failing the call.
 */
#include "automation/objects/CmdTarget.h"

#include "system/log/LogScope.h"

// ---- CDispatchMap

CDispatchMap& CDispatchMap::Add(const char16_t* pszName, bool bProperty, FDispatchMember fnGet, FDispatchMember fnPut)
{
    // The entry keeps the name pointer itself, so the name must outlive the map; string literals
    // do.
    m_aEntries.push_back(SDispatchMapEntry{pszName, m_nNextId++, bProperty, fnGet, fnPut});
    return *this;
}

// Names match without regard to case. If two entries share a name, the earlier one wins.
DISPID CDispatchMap::FindName(std::u16string_view svName) const
{
    for (const auto& entry : m_aEntries)
        if (CWString(entry.pszName).CompareNoCase(svName) == 0)
            return entry.nId;
    return DISPID_UNKNOWN;
}

const SDispatchMapEntry* CDispatchMap::Find(DISPID nId) const
{
    for (const auto& entry : m_aEntries)
        if (entry.nId == nId)
            return &entry;
    return nullptr;
}

HRESULT CDispatchMap::Invoke(CCmdTarget& target, DISPID nId, WORD wFlags, DISPPARAMS* pParams, VARIANT* pResult,
                             EXCEPINFO* pExcepInfo, UINT* puArgErr) const
{
    const SDispatchMapEntry* pEntry = Find(nId);
    if (!pEntry)
        return DISP_E_MEMBERNOTFOUND;
    // A null parameter block is treated as a call without arguments.
    DISPPARAMS paramsNone = {nullptr, nullptr, 0, 0};
    const DISPPARAMS& params = pParams ? *pParams : paramsNone;
    bool bPut = false;
    // A property without a put handler is presented as not writable; bPut comes back telling which
    // handler to run.
    if (const HRESULT hr = CheckDispatchInvoke(wFlags, params, pEntry->bProperty && pEntry->fnPut, bPut); FAILED(hr))
        return hr;
    if (bPut) {
        // A put has no result, so the handler gets a null result pointer.
        CDispatchCall call(wFlags, params, 1, nullptr, pExcepInfo, puArgErr);
        return pEntry->fnPut(target, call);
    }
    // Members are methods and properties at once, as the class library's maps allow.
    if (!(wFlags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
        return DISP_E_MEMBERNOTFOUND;
    // A member that sets no result then leaves a valid empty variant for the client.
    if (pResult)
        VariantInit(pResult);
    CDispatchCall call(wFlags, params, 0, pResult, pExcepInfo, puArgErr);
    return pEntry->fnGet(target, call);
}

// ---- CCmdTarget

HRESULT CCmdTarget::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

// GetTypeInfoCount reports 0, so there is no valid index to ask for.
HRESULT CCmdTarget::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (!ppTInfo)
        return E_POINTER;
    *ppTInfo = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT CCmdTarget::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId)
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (!rgszNames || !rgDispId)
        return E_POINTER;
    if (cNames == 0)
        return E_INVALIDARG;
    // Every slot gets a defined value before a failure can return.
    for (UINT i = 0; i < cNames; ++i)
        rgDispId[i] = DISPID_UNKNOWN;
    if (!rgszNames[0])
        return DISP_E_UNKNOWNNAME;
    rgDispId[0] = GetDispatchMap().FindName(rgszNames[0]);
    // Further names would be argument names, which the map does not hold. Asking for "Position"
    // plus one argument name fills in the member's id, leaves the second slot at DISPID_UNKNOWN
    // and returns DISP_E_UNKNOWNNAME.
    return rgDispId[0] == DISPID_UNKNOWN || cNames > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT CCmdTarget::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    // A member may release the client's last other reference to this object.
    CComPtr<IDispatch> spKeepAlive = CComPtr<IDispatch>::Share(this);
    return GetDispatchMap().Invoke(*this, dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

bool CCmdTarget::GetDispatchIID(IID*) const
{
    return false;
}

void* CCmdTarget::QueryExtraInterface(REFIID riid)
{
    IID iid;
    // The id is filled in only when GetDispatchIID returns true, so the comparison must stay
    // second.
    if (GetDispatchIID(&iid) && iid == riid)
        return static_cast<IDispatch*>(this);
    return nullptr;
}

// ---- Results and arguments

HRESULT ReturnI4(CDispatchCall& call, LONG n)
{
    call.SetResult(MakeVariantI4(n));
    return S_OK;
}

HRESULT ReturnBool(CDispatchCall& call, bool b)
{
    call.SetResult(MakeVariantBool(b));
    return S_OK;
}

HRESULT ReturnString(CDispatchCall& call, const CWString& str)
{
    call.SetResult(MakeVariantBstr(str));
    return S_OK;
}

HRESULT ReturnObject(CDispatchCall& call, CCmdTarget* pObject)
{
    VARIANT var;
    VariantInit(&var);
    var.vt = VT_DISPATCH;
    var.pdispVal = pObject ? pObject->GetIDispatch() : nullptr;
    call.SetResult(var);
    return S_OK;
}

HRESULT ReturnNull(CDispatchCall& call)
{
    VARIANT var;
    VariantInit(&var);
    var.vt = VT_NULL;
    call.SetResult(var);
    return S_OK;
}

LONG IntArg(const CDispatchCall& call, UINT i)
{
    LONG n = 0;
    // A failed conversion resets the value, so it reads like a missing argument.
    if (i < call.GetArgCount() && FAILED(call.GetInt(i, n)))
        n = 0;
    return n;
}

CWString StringArg(const CDispatchCall& call, UINT i)
{
    CWString str;
    if (i < call.GetArgCount() && FAILED(call.GetString(i, str)))
        str.Empty();
    return str;
}

// Converts by the automation rules: the text "12" gives 12 and a true boolean gives -1, so callers
// taking a switch must test for nonzero, not for 1.
LONG PutInt(const CDispatchCall& call)
{
    CVariant var;
    if (FAILED(VariantChangeType(&var, &call.GetPutValue(), 0, VT_I4)))
        return 0;
    return var.lVal;
}

CWString PutString(const CDispatchCall& call)
{
    CVariant var;
    if (FAILED(VariantChangeType(&var, &call.GetPutValue(), 0, VT_BSTR)))
        return CWString();
    return StringFromBstr(var.bstrVal);
}

// ---- CLiveCount

void CLiveCount::Constructed()
{
    // Logs the value of this very increment; reading the counter again could show another thread's
    // change.
    const int nCount = ++m_nCount;
    LogLine(eLogSDK, CWString(m_pszClass) + u"::" + m_pszClass, u"Global Count: %d", nCount);
}

void CLiveCount::Destroyed()
{
    const int nCount = --m_nCount;
    LogLine(eLogSDK, CWString(m_pszClass) + u"::~" + m_pszClass, u"Global Count: %d", nCount);
}

void CLiveCount::FinalRelease() const
{
    LogLine(eLogSDK, CWString(m_pszClass) + u"::OnFinalRelease", u"All objects released");
}
