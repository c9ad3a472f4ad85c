#pragma once
// CCmdTargetPlus: a command target with one event connection point and class information.
// It answers IConnectionPointContainer (the one connection point, for the event interface)
// and IProvideClassInfo / IProvideClassInfo2 through embedded interfaces that share the
// object's reference count. FireEvent calls every connected sink; a sink that fails does not
// stop the others, and a sink whose process or connection is gone is dropped.
// Thread: the UI thread (automation objects live there).

#include "automation/objects/CmdTarget.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/TypeInfo.h"

// The dispatch interface of the base itself.
inline constexpr IID IID_ICmdTargetPlus = {
    0x2BC41DC1, 0x422F, 0x11D0, {0xA1, 0xA9, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

class CCmdTargetPlus : public CCmdTarget {
public:
    CCmdTargetPlus();
    ~CCmdTargetPlus() override;

    // The coclass id; a zero GUID in the base.
    virtual GUID GetClassID() const;
    bool GetDispatchIID(IID* pIID) const override;

    // Calls the dispatch id on every connected sink with the arguments in call order; the
    // number of sinks that took it.
    int FireEvent(DISPID nId, const VARIANT* pArgs, UINT nArgs);
    size_t GetSinkCount() const;

    // GetGUID of the class information: the event interface for kind 1, else E_INVALIDARG.
    HRESULT GetGUID(DWORD dwGuidKind, GUID* pGUID) const;
    HRESULT GetClassInfo(ITypeInfo** ppTI);

protected:
    // Set by the derived class's constructor.
    const IID* m_piidEvents = nullptr;
    const IID* m_piidDispatch = nullptr;
    void* QueryExtraInterface(REFIID riid) override;

private:
    class XConnPtContainer final : public IConnectionPointContainer {
    public:
        explicit XConnPtContainer(CCmdTargetPlus& outer) : m_outer(outer) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override { return m_outer.QueryInterface(riid, ppv); }
        ULONG AddRef() override { return m_outer.AddRef(); }
        ULONG Release() override { return m_outer.Release(); }
        HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
        HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    private:
        CCmdTargetPlus& m_outer;
    };
    class XProvideClassInfo final : public IProvideClassInfo2 {
    public:
        explicit XProvideClassInfo(CCmdTargetPlus& outer) : m_outer(outer) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override { return m_outer.QueryInterface(riid, ppv); }
        ULONG AddRef() override { return m_outer.AddRef(); }
        ULONG Release() override { return m_outer.Release(); }
        HRESULT GetClassInfo(ITypeInfo** ppTI) override { return m_outer.GetClassInfo(ppTI); }
        HRESULT GetGUID(DWORD dwGuidKind, GUID* pGUID) override { return m_outer.GetGUID(dwGuidKind, pGUID); }

    private:
        CCmdTargetPlus& m_outer;
    };

    CConnectionPoint* ConnectionPoint();

    XConnPtContainer m_xConnPtContainer{*this};
    XProvideClassInfo m_xProvideClassInfo{*this};
    CConnectionPointList m_connectionPoints;
};
