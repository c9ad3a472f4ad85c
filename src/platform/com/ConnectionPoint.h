#pragma once
// Connection points: an object offers one per event interface; sinks Advise to get its
// events and Unadvise with the cookie they got (cookies count from 1 and are never
// reused by a connection point). Firing calls every sink connected when the firing
// starts, so a sink that unadvises (or advises another) while being called changes only
// later firings; a failing sink does not stop the others.
// Thread: a connection point is used on the thread of the object that owns it.

#include <map>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"

inline constexpr IID IID_IConnectionPointContainer = {
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IEnumConnectionPoints = {
    0xB196B285, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IConnectionPoint = {
    0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IEnumConnections = {
    0xB196B287, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
    static constexpr const IID& kIid = IID_IEnumConnections;
    using TBase = IUnknown;

    // Each CONNECTDATA handed out holds a reference the caller releases.
    virtual HRESULT Next(ULONG cConnections, CONNECTDATA* rgcd, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cConnections) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** ppEnum) = 0;
};

struct IConnectionPoint : IUnknown {
    static constexpr const IID& kIid = IID_IConnectionPoint;
    using TBase = IUnknown;

    virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
    // CONNECT_E_CANNOTCONNECT when the sink does not answer the event interface.
    virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
    // CONNECT_E_NOCONNECTION for a cookie that is not connected.
    virtual HRESULT Unadvise(DWORD dwCookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** ppEnum) = 0;
};

struct IEnumConnectionPoints : IUnknown {
    static constexpr const IID& kIid = IID_IEnumConnectionPoints;
    using TBase = IUnknown;

    virtual HRESULT Next(ULONG cConnections, IConnectionPoint** ppCP, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cConnections) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** ppEnum) = 0;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr const IID& kIid = IID_IConnectionPointContainer;
    using TBase = IUnknown;

    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
    // CONNECT_E_NOCONNECTION when the object has no connection point for the interface.
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;
};

// A connection point for one event interface. It keeps its container alive only while
// someone holds the connection point through GetConnectionPointContainer; the container
// calls Disconnect when it goes, after which the point answers E_UNEXPECTED for it.
class CConnectionPoint final : public CComObject<IConnectionPoint> {
public:
    CConnectionPoint(REFIID iidEvents, IConnectionPointContainer* pContainer);

    HRESULT GetConnectionInterface(IID* pIID) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    HRESULT Unadvise(DWORD dwCookie) override;
    HRESULT EnumConnections(IEnumConnections** ppEnum) override;

    const IID& GetInterfaceId() const { return m_iidEvents; }
    // The sinks connected now, in advise order (each as the event interface asked for).
    std::vector<CComPtr<IUnknown>> GetSinks() const;
    size_t GetConnectionCount() const { return m_mapSinks.size(); }
    // Calls the dispatch id on every connected sink as a method, with the arguments in call
    // order; returns how many sinks took the call without an error.
    int FireDispatch(DISPID dispid, const VARIANT* pArgs = nullptr, UINT nArgs = 0);
    // The container is going away.
    void Disconnect();

private:
    const IID m_iidEvents;
    IConnectionPointContainer* m_pContainer; // not owned
    std::map<DWORD, CComPtr<IUnknown>> m_mapSinks;
    DWORD m_nNextCookie = 1;
};

// The connection points an object offers, for its IConnectionPointContainer methods to
// answer from. Disconnects them when destroyed.
class CConnectionPointList {
public:
    CConnectionPointList() = default;
    CConnectionPointList(const CConnectionPointList&) = delete;
    CConnectionPointList& operator=(const CConnectionPointList&) = delete;
    ~CConnectionPointList();

    CConnectionPoint* Add(REFIID iidEvents, IConnectionPointContainer* pContainer);
    CConnectionPoint* Find(REFIID iidEvents) const;

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) const;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) const;

private:
    std::vector<CComPtr<CConnectionPoint>> m_aPoints;
};
