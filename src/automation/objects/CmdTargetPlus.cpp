/*
 * Adds outgoing events and class information to a dispatch object. The derived constructor sets
 * the two interface id pointers, and everything here depends on them: without an event id there is
 * no connection point, and events reach nobody. The connection point is made on first need,
 * whether by a client looking for it or by the first event fired. Clients connect through the
 * embedded container, and FireEvent then walks those connections.
 */
#include "automation/objects/CmdTargetPlus.h"

#include "system/log/LogScope.h"

CCmdTargetPlus::CCmdTargetPlus() = default;

CCmdTargetPlus::~CCmdTargetPlus() = default;

GUID CCmdTargetPlus::GetClassID() const
{
    return IID_NULL;
}

// While no id pointer is set this returns false and leaves the output untouched.
bool CCmdTargetPlus::GetDispatchIID(IID* pIID) const
{
    if (!m_piidDispatch)
        return false;
    *pIID = *m_piidDispatch;
    return true;
}

// Cannot be done in this class's constructor, because the derived constructor sets the event id
// only afterwards. Later calls find the point already in the list.
CConnectionPoint* CCmdTargetPlus::ConnectionPoint()
{
    if (!m_piidEvents)
        return nullptr;
    if (CConnectionPoint* pPoint = m_connectionPoints.Find(*m_piidEvents))
        return pPoint;
    return m_connectionPoints.Add(*m_piidEvents, &m_xConnPtContainer);
}

int CCmdTargetPlus::FireEvent(DISPID nId, const VARIANT* pArgs, UINT nArgs)
{
    CConnectionPoint* pPoint = ConnectionPoint();
    if (!pPoint)
        return 0;
    // Each sink on its own, so that one failing sink does not stop the others; a sink whose
    // peer is gone is dropped.
    CComPtr<IConnectionPoint> spKeep = CComPtr<IConnectionPoint>::Share(pPoint);
    // Cookies are gathered here and disconnected after the loop, so the connections do not change
    // while they are being enumerated.
    std::vector<DWORD> anDead;
    int nTaken = 0;
    CComPtr<IEnumConnections> spEnum;
    const HRESULT hrEnum = pPoint->EnumConnections(ComOut(spEnum));
    if (FAILED(hrEnum) || !spEnum)
        return 0;
    CONNECTDATA data;
    ULONG nFetched = 0;
    while (spEnum->Next(1, &data, &nFetched) == S_OK && nFetched == 1) {
        // Next hands over a reference with each sink; adopting it releases it at the end of the
        // pass.
        CComPtr<IUnknown> spSink = CComPtr<IUnknown>::Adopt(data.pUnk);
        CComPtr<IDispatch> spDispatch = ComQuery<IDispatch>(spSink.Get());
        // A sink without IDispatch cannot take the event; it is skipped, not counted and stays
        // connected.
        if (!spDispatch)
            continue;
        const HRESULT hr = InvokeDispatch(spDispatch.Get(), nId, DISPATCH_METHOD, pArgs, nArgs, nullptr);
        if (SUCCEEDED(hr))
            ++nTaken;
        else if (hr == RPC_E_DISCONNECTED)
            anDead.push_back(data.dwCookie);
    }
    for (const DWORD nCookie : anDead) {
        LogLine(eLogSDK, u"CCmdTargetPlus::FireEvent", u"Dropping the sink of cookie %d: its peer is gone",
                static_cast<int>(nCookie));
        (void)pPoint->Unadvise(nCookie);
    }
    return nTaken;
}

// Only looks the point up, never makes it: before first use the count is 0.
size_t CCmdTargetPlus::GetSinkCount() const
{
    const CConnectionPoint* pPoint = m_piidEvents ? m_connectionPoints.Find(*m_piidEvents) : nullptr;
    return pPoint ? pPoint->GetConnectionCount() : 0;
}

HRESULT CCmdTargetPlus::GetGUID(DWORD dwGuidKind, GUID* pGUID) const
{
    if (!pGUID)
        return E_POINTER;
    if (dwGuidKind == GUIDKIND_DEFAULT_SOURCE_DISP_IID && m_piidEvents) {
        *pGUID = *m_piidEvents;
        return S_OK;
    }
    *pGUID = IID_NULL;
    return E_INVALIDARG;
}

// Describes the object as a coclass with its dispatch interface as the default and, when there is
// an event id, a default source interface with the single member ZNEvent, id 1.
HRESULT CCmdTargetPlus::GetClassInfo(ITypeInfo** ppTI)
{
    if (!ppTI)
        return E_POINTER;
    std::vector<SDispatchMemberName> aMembers;
    for (const auto& entry : GetDispatchMap().GetEntries())
        aMembers.push_back(SDispatchMemberName{entry.nId, entry.pszName});
    std::vector<SImplementedType> aTypes;
    // Stays the null id when the class has no dispatch interface id.
    IID iidDispatch = IID_NULL;
    (void)GetDispatchIID(&iidDispatch);
    aTypes.push_back({MakeDispatchTypeInfo(iidDispatch, std::move(aMembers)), IMPLTYPEFLAG_FDEFAULT});
    if (m_piidEvents)
        aTypes.push_back(
            {MakeDispatchTypeInfo(*m_piidEvents, {{1, u"ZNEvent"}}), IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE});
    CComPtr<ITypeInfo> spInfo = MakeClassTypeInfo(GetClassID(), std::move(aTypes));
    *ppTI = spInfo.Detach();
    return *ppTI ? S_OK : E_FAIL;
}

void* CCmdTargetPlus::QueryExtraInterface(REFIID riid)
{
    if (riid == IID_IConnectionPointContainer)
        return static_cast<IConnectionPointContainer*>(&m_xConnPtContainer);
    // IProvideClassInfo2 extends IProvideClassInfo, so one pointer answers both ids.
    if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2)
        return static_cast<IProvideClassInfo2*>(&m_xProvideClassInfo);
    if (riid == IID_ICmdTargetPlus)
        return static_cast<IDispatch*>(this);
    return CCmdTarget::QueryExtraInterface(riid);
}

// Makes the point first; otherwise a client asking before the first event would be shown an empty
// list.
HRESULT CCmdTargetPlus::XConnPtContainer::EnumConnectionPoints(IEnumConnectionPoints** ppEnum)
{
    (void)m_outer.ConnectionPoint();
    return m_outer.m_connectionPoints.EnumConnectionPoints(ppEnum);
}

// Needs the point made beforehand too, or the first client could not find it to connect.
HRESULT CCmdTargetPlus::XConnPtContainer::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP)
{
    (void)m_outer.ConnectionPoint();
    return m_outer.m_connectionPoints.FindConnectionPoint(riid, ppCP);
}
