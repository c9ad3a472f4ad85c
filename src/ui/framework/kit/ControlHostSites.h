/*
 * Gives a hosted control the set of COM objects it expects from its container, all held by value
 * in one AxHost::CSites. The control starts at the client site, whose QueryInterface leads to the
 * in-place site, control site, ambient properties, class information and frame, while GetContainer
 * leads to the container. Events and property notices come in through two separate sinks, and the
 * sinks pass their calls to the host's handler. Each part keeps a reference to the same AxHost and
 * reads its current state from there. Since Release frees nothing, the host must take back the
 * control's references before CSites goes.
 */
#pragma once
// The container-side objects of AxHost (private to its .cpp files): each is a part of the
// host that counts references (atomically) but owns nothing and deletes nothing.
// Thread: the UI thread (reference counts from any).

#include <atomic>

#include "platform/com/TypeInfo.h"
#include "ui/framework/kit/ControlHost.h"

// The reference count of a host part; the host decides its lifetime.
template <typename TInterface>
class CAxHostPart : public TInterface {
public:
    explicit CAxHostPart(AxHost& host) : m_host(host) {}
    // The control holds plain addresses of these parts, so a copy with its own count would stand
    // for nothing.
    CAxHostPart(const CAxHostPart&) = delete;
    CAxHostPart& operator=(const CAxHostPart&) = delete;
    virtual ~CAxHostPart() = default;

    // fetch_add returns the old value, hence the + 1: the first AddRef answers 1. Relaxed order is
    // enough, as taking a reference publishes no data.
    ULONG AddRef() override { return m_nRefs.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Reaching 0 has no effect on the object: it stays usable and may be referenced again. The
    // result only follows the COM convention.
    ULONG Release() override { return m_nRefs.fetch_sub(1, std::memory_order_acq_rel) - 1; }

protected:
    // A plain reference, so no part may be called after its host is gone.
    AxHost& m_host;
    // Starts at 0, not 1, because creating the part hands out no reference.
    std::atomic<ULONG> m_nRefs{0};
};

// Hands out p (with a reference) for a QueryInterface that found it.
HRESULT AxHostAnswer(IUnknown* p, void** ppv);

// Chosen once per sink; it selects both the interfaces AxHostSink answers to and the handler
// method its calls reach.
enum class EAxSinkKind { Events = 0, PropertyNotify = 1, Ambient = 2 };

// The dispatch sinks: events (kind 0), property notices (kind 1, also IPropertyNotifySink)
// and the ambient properties (kind 2).
class AxHostSink final : public IDispatch, public IPropertyNotifySink {
public:
    AxHostSink(AxHost& host, EAxSinkKind eKind) : m_host(host), m_eKind(eKind) {}
    AxHostSink(const AxHostSink&) = delete;
    AxHostSink& operator=(const AxHostSink&) = delete;
    virtual ~AxHostSink() = default;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    // Overrides AddRef of both bases at once, so references taken through IDispatch and through
    // IPropertyNotifySink add to one count.
    ULONG AddRef() override { return m_nRefs.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override { return m_nRefs.fetch_sub(1, std::memory_order_acq_rel) - 1; }

    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    // The property-notify calls carry only an id; Forward gets null for the parameters and the
    // result.
    HRESULT OnChanged(DISPID dispID) override;
    HRESULT OnRequestEdit(DISPID dispID) override;

    IDispatch* AsDispatch() { return static_cast<IDispatch*>(this); }
    // IUnknown is a base twice over, so a direct cast would be ambiguous. Going through IDispatch
    // each time also gives the same IUnknown pointer on every query, which COM uses to compare
    // identity.
    IUnknown* AsUnknown() { return static_cast<IDispatch*>(this); }

private:
    // The common end of Invoke, OnChanged and OnRequestEdit.
    HRESULT Forward(DISPID dispid, DISPPARAMS* pParams, VARIANT* pResult);

    AxHost& m_host;
    // Constant because the control may keep interfaces it got for this kind; changing it later
    // would make earlier answers of QueryInterface wrong.
    const EAxSinkKind m_eKind;
    std::atomic<ULONG> m_nRefs{0};
};

// Exists so that GetContainer has something to return; its own operations are all declined.
class CAxContainer final : public CAxHostPart<IOleContainer> {
public:
    using CAxHostPart::CAxHostPart;
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT ParseDisplayName(IBindCtx* pbc, LPOLESTR pszDisplayName, ULONG* pchEaten, IMoniker** ppmkOut) override;
    HRESULT EnumObjects(DWORD grfFlags, IEnumUnknown** ppenum) override;
    HRESULT LockContainer(BOOL fLock) override;
};

// Only notices that need no action, such as focus changes, succeed here; calls that would need
// work from the host are declined.
class CAxControlSite final : public CAxHostPart<IOleControlSite> {
public:
    using CAxHostPart::CAxHostPart;
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT OnControlInfoChanged() override;
    HRESULT LockInPlaceActive(BOOL fLock) override;
    HRESULT GetExtendedControl(IDispatch** ppDisp) override;
    HRESULT TransformCoords(POINTL* pPtlHimetric, POINTF* pPtfContainer, DWORD dwFlags) override;
    HRESULT TranslateAccelerator(MSG* pMsg, DWORD grfModifiers) override;
    HRESULT OnFocus(BOOL fGotFocus) override;
    HRESULT ShowPropertyFrame() override;
};

// IOleInPlaceSiteEx derives from IOleInPlaceSite, so one object serves controls that know either
// of them. It tells the control its parent window and rectangle, and clears the host's handle at
// deactivation.
class CAxInPlaceSite final : public CAxHostPart<IOleInPlaceSiteEx> {
public:
    using CAxHostPart::CAxHostPart;
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT GetWindow(HWND* phwnd) override;
    HRESULT ContextSensitiveHelp(BOOL fEnterMode) override;
    HRESULT CanInPlaceActivate() override;
    HRESULT OnInPlaceActivate() override;
    HRESULT OnUIActivate() override;
    HRESULT GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                             LPRECT lprcClipRect, OLEINPLACEFRAMEINFO* lpFrameInfo) override;
    HRESULT Scroll(SIZE scrollExtant) override;
    HRESULT OnUIDeactivate(BOOL fUndoable) override;
    HRESULT OnInPlaceDeactivate() override;
    HRESULT DiscardUndoState() override;
    HRESULT DeactivateAndUndo() override;
    HRESULT OnPosRectChange(LPCRECT lprcPosRect) override;
    HRESULT OnInPlaceActivateEx(BOOL* pfNoRedraw, DWORD dwFlags) override;
    HRESULT OnInPlaceDeactivateEx(BOOL fNoRedraw) override;
    HRESULT RequestUIActivate() override;
};

// The entry point for the control: its QueryInterface hands out the other parts, each of which
// afterwards answers only for its own interfaces.
class CAxClientSite final : public CAxHostPart<IOleClientSite> {
public:
    using CAxHostPart::CAxHostPart;
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT SaveObject() override;
    HRESULT GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
    HRESULT GetContainer(IOleContainer** ppContainer) override;
    HRESULT ShowObject() override;
    HRESULT OnShowWindow(BOOL fShow) override;
    HRESULT RequestNewObjectLayout() override;
};

class CAxClassInfo final : public CAxHostPart<IProvideClassInfo2> {
public:
    using CAxHostPart::CAxHostPart;
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT GetClassInfo(ITypeInfo** ppTI) override;
    HRESULT GetGUID(DWORD dwGuidKind, GUID* pGUID) override;
};

// Stands in for a frame window without offering menus, status text or border space. The control
// gets it from GetWindowContext or from the client site.
class CAxInPlaceFrame final : public CAxHostPart<IOleInPlaceFrame> {
public:
    using CAxHostPart::CAxHostPart;
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT GetWindow(HWND* phwnd) override;
    HRESULT ContextSensitiveHelp(BOOL fEnterMode) override;
    HRESULT GetBorder(RECT* prcBorder) override;
    HRESULT RequestBorderSpace(const BORDERWIDTHS* pborderwidths) override;
    HRESULT SetBorderSpace(const BORDERWIDTHS* pborderwidths) override;
    HRESULT SetActiveObject(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR pszObjName) override;
    HRESULT InsertMenus(HMENU hmenuShared, OLEMENUGROUPWIDTHS* pMenuWidths) override;
    HRESULT SetMenu(HMENU hmenuShared, HOLEMENU holemenu, HWND hwndActiveObject) override;
    HRESULT RemoveMenus(HMENU hmenuShared) override;
    HRESULT SetStatusText(LPCOLESTR pszStatusText) override;
    HRESULT EnableModeless(BOOL fEnable) override;
    HRESULT TranslateAccelerator(LPMSG pMsg, WORD wID) override;
};

// AxHost's header only declares this class and holds it by unique_ptr, so AxHost's constructor and
// destructor must be compiled where this definition is visible.
class AxHost::CSites {
public:
    // The parts only bind the reference and do not use the host yet, so this may run while the
    // host is still being built.
    explicit CSites(AxHost& host)
        : container(host),
          controlSite(host),
          inPlaceSite(host),
          eventSink(host, EAxSinkKind::Events),
          propertySink(host, EAxSinkKind::PropertyNotify),
          clientSite(host),
          ambientDispatch(host, EAxSinkKind::Ambient),
          classInfo(host),
          frame(host)
    {
    }

    CAxContainer container;
    CAxControlSite controlSite;
    CAxInPlaceSite inPlaceSite;
    // No QueryInterface of the other parts leads to this sink or to propertySink; the host itself
    // has to connect them to the control.
    AxHostSink eventSink;
    AxHostSink propertySink;
    CAxClientSite clientSite;
    // The same class as the two sinks above, told apart only by its kind; the client site returns
    // it for IDispatch.
    AxHostSink ambientDispatch;
    CAxClassInfo classInfo;
    CAxInPlaceFrame frame;
};
