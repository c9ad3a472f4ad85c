/*
 * Keeps the sinks of an event interface in a map keyed by cookie and fires dispatch calls at them.
 * Advise stores what the sink answered for the event interface, and Unadvise takes it out again by
 * cookie. Firing and enumerating both work on copies that hold their own references, so a call
 * coming back from a sink does not disturb a running loop. The list owns the points and clears
 * their raw container pointer when it is destroyed, because others may still hold a point by then.
 */
#include "platform/com/ConnectionPoint.h"

#include <memory>
#include <utility>

#include "platform/com/ComEnum.h"

namespace {

struct SConnectDataCopy {
    using TOut = CONNECTDATA;
    static CONNECTDATA Copy(const CONNECTDATA& data)
    {
        if (data.pUnk)
            data.pUnk->AddRef();
        return data;
    }
};

struct SConnectionPointCopy {
    using TOut = IConnectionPoint*;
    static IConnectionPoint* Copy(const CComPtr<CConnectionPoint>& sp)
    {
        sp->AddRef();
        return sp.Get();
    }
};

// The CONNECTDATA snapshot holds its own references, released with the snapshot.
struct SConnectionSnapshot {
    // aData carries raw pointers to these same sinks; the references here keep them valid.
    std::vector<CComPtr<IUnknown>> aKeep;
    std::vector<CONNECTDATA> aData;
};

} // namespace

CConnectionPoint::CConnectionPoint(REFIID iidEvents, IConnectionPointContainer* pContainer)
    : m_iidEvents(iidEvents), m_pContainer(pContainer)
{
}

HRESULT CConnectionPoint::GetConnectionInterface(IID* pIID)
{
    if (!pIID)
        return E_POINTER;
    *pIID = m_iidEvents;
    return S_OK;
}

HRESULT CConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC)
{
    if (!ppCPC)
        return E_POINTER;
    *ppCPC = nullptr;
    // Null after Disconnect. The out pointer is already null here, so a caller that ignores the
    // error still finds no stale value.
    if (!m_pContainer)
        return E_UNEXPECTED;
    return ComCopyOut(m_pContainer, ppCPC);
}

HRESULT CConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie)
{
    if (!pUnkSink || !pdwCookie)
        return E_POINTER;
    *pdwCookie = 0;
    CComPtr<IUnknown> spSink;
    // ComOut fills spSink when its statement ends.
    const HRESULT hr = pUnkSink->QueryInterface(m_iidEvents, ComOut(spSink));
    // A sink that reports success but gives no pointer is refused too, so no null sink enters the
    // map.
    if (FAILED(hr) || !spSink)
        return CONNECT_E_CANNOTCONNECT;
    // The counter is 32 bits wide: after cookie 4294967295 it wraps to 0, and from then on no sink
    // is accepted, so no cookie is used twice.
    if (m_nNextCookie == 0)
        return CONNECT_E_ADVISELIMIT;
    const DWORD dwCookie = m_nNextCookie++;
    m_mapSinks.emplace(dwCookie, std::move(spSink));
    *pdwCookie = dwCookie;
    return S_OK;
}

HRESULT CConnectionPoint::Unadvise(DWORD dwCookie)
{
    auto it = m_mapSinks.find(dwCookie);
    if (it == m_mapSinks.end())
        return CONNECT_E_NOCONNECTION;
    // Out of the map first: the sink's release may call back into this point.
    CComPtr<IUnknown> spSink = std::move(it->second);
    m_mapSinks.erase(it);
    return S_OK;
}

HRESULT CConnectionPoint::EnumConnections(IEnumConnections** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    auto spSnapshot = std::make_shared<SConnectionSnapshot>();
    for (const auto& [dwCookie, spSink] : m_mapSinks) {
        spSnapshot->aKeep.push_back(spSink);
        spSnapshot->aData.push_back(CONNECTDATA{spSink.Get(), dwCookie});
    }
    // The aliasing constructor points at aData but shares ownership of the whole snapshot, so the
    // references in aKeep last as long as an enumerator holds the data.
    std::shared_ptr<const std::vector<CONNECTDATA>> spData(spSnapshot, &spSnapshot->aData);
    *ppEnum = new CComEnum<IEnumConnections, CONNECTDATA, SConnectDataCopy>(std::move(spData));
    return S_OK;
}

std::vector<CComPtr<IUnknown>> CConnectionPoint::GetSinks() const
{
    std::vector<CComPtr<IUnknown>> aSinks;
    // The map iterates by ascending cookie, which is advise order because cookies only grow.
    for (const auto& [dwCookie, spSink] : m_mapSinks)
        aSinks.push_back(spSink);
    return aSinks;
}

int CConnectionPoint::FireDispatch(DISPID dispid, const VARIANT* pArgs, UINT nArgs)
{
    int nDelivered = 0;
    for (const auto& spSink : GetSinks()) {
        // A sink without IDispatch is skipped and not counted.
        CComPtr<IDispatch> spDispatch = ComQuery<IDispatch>(spSink.Get());
        if (spDispatch && SUCCEEDED(InvokeDispatch(spDispatch.Get(), dispid, DISPATCH_METHOD, pArgs, nArgs, nullptr)))
            ++nDelivered;
    }
    return nDelivered;
}

void CConnectionPoint::Disconnect()
{
    m_pContainer = nullptr;
}

// ---- CConnectionPointList

CConnectionPointList::~CConnectionPointList()
{
    for (const auto& spPoint : m_aPoints)
        spPoint->Disconnect();
}

CConnectionPoint* CConnectionPointList::Add(REFIID iidEvents, IConnectionPointContainer* pContainer)
{
    // Find returns the first match, so a second point for the same interface could not be reached
    // by its id.
    assert(!Find(iidEvents) && "one connection point per event interface");
    m_aPoints.push_back(CComPtr<CConnectionPoint>::Adopt(new CConnectionPoint(iidEvents, pContainer)));
    // The pointer is borrowed: the list keeps the reference.
    return m_aPoints.back().Get();
}

CConnectionPoint* CConnectionPointList::Find(REFIID iidEvents) const
{
    for (const auto& spPoint : m_aPoints)
        if (spPoint->GetInterfaceId() == iidEvents)
            return spPoint.Get();
    return nullptr;
}

HRESULT CConnectionPointList::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) const
{
    if (!ppEnum)
        return E_POINTER;
    // The vector is copied, so a point added later does not appear in an enumerator already handed
    // out.
    auto spItems = std::make_shared<const std::vector<CComPtr<CConnectionPoint>>>(m_aPoints);
    *ppEnum = new CComEnum<IEnumConnectionPoints, CComPtr<CConnectionPoint>, SConnectionPointCopy>(std::move(spItems));
    return S_OK;
}

HRESULT CConnectionPointList::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) const
{
    if (!ppCP)
        return E_POINTER;
    *ppCP = nullptr;
    CConnectionPoint* pPoint = Find(riid);
    if (!pPoint)
        return CONNECT_E_NOCONNECTION;
    return ComCopyOut<IConnectionPoint>(pPoint, ppCP);
}
