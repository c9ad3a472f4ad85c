// The container-side interfaces of AxHost: what a hosted control may ask of its container.

#include "ui/framework/kit/ControlHostSites.h"

// p must already be the pointer of the interface asked for, since it is stored unchanged. ppv is
// not checked here; the callers have done so.
HRESULT AxHostAnswer(IUnknown* p, void** ppv)
{
    *ppv = p;
    p->AddRef();
    return S_OK;
}

namespace {

// COM expects the out pointer to be null after a failed query, so a caller that tests only the
// pointer is not misled.
HRESULT AxHostRefuse(void** ppv)
{
    if (ppv)
        *ppv = nullptr;
    return E_NOINTERFACE;
}

} // namespace

// ---- Sinks

HRESULT AxHostSink::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // One class plays three roles, and the kind decides which interfaces it admits to; a
    // property-notify sink, for instance, refuses IDispatch although it derives from it.
    switch (m_eKind) {
    case EAxSinkKind::Events: {
        // The control's event interface is a dispatch interface: its calls arrive as Invoke.
        const IID& iidEvents = m_host.GetEventIid();
        // An event id of IID_NULL means that no event interface is known, so it must not match a
        // query for IID_NULL.
        if (riid == IID_IUnknown || riid == IID_IDispatch || (iidEvents != IID_NULL && riid == iidEvents))
            return AxHostAnswer(AsDispatch(), ppv);
        break;
    }
    case EAxSinkKind::PropertyNotify:
        if (riid == IID_IUnknown)
            return AxHostAnswer(AsUnknown(), ppv);
        // This is the second base and has another address than the IDispatch part, so the cast
        // must come before the pointer is stored as IUnknown. Both share one reference count.
        if (riid == IID_IPropertyNotifySink)
            return AxHostAnswer(static_cast<IPropertyNotifySink*>(this), ppv);
        break;
    case EAxSinkKind::Ambient:
        if (riid == IID_IUnknown || riid == IID_IDispatch)
            return AxHostAnswer(AsDispatch(), ppv);
        break;
    }
    return AxHostRefuse(ppv);
}

HRESULT AxHostSink::GetTypeInfoCount(UINT* pctinfo)
{
    // A count of zero tells the caller that there is no type information, which agrees with
    // GetTypeInfo failing.
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

HRESULT AxHostSink::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo)
        *ppTInfo = nullptr;
    return E_FAIL;
}

HRESULT AxHostSink::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId)
{
    // The sinks are called by id only: no name is known, and every slot says so.
    if (cNames > 0 && (!rgszNames || !rgDispId))
        return E_POINTER;
    for (UINT i = 0; i < cNames; ++i)
        rgDispId[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

// Every call into a sink ends here, and the kind picks the handler method. Without a handler the
// answer is S_OK and pResult stays untouched.
HRESULT AxHostSink::Forward(DISPID dispid, DISPPARAMS* pParams, VARIANT* pResult)
{
    AxHostHandler* pHandler = m_host.GetHandler();
    if (!pHandler)
        return S_OK;
    const int nId = m_host.GetControlId();
    HRESULT hr = S_OK;
    switch (m_eKind) {
    case EAxSinkKind::Events:
        hr = pHandler->OnEvent(&m_host, nId, pParams, dispid, pResult);
        break;
    case EAxSinkKind::PropertyNotify:
        hr = pHandler->OnPropertyChange(&m_host, nId, pParams, dispid, pResult);
        break;
    case EAxSinkKind::Ambient:
        hr = pHandler->GetAmbientProperty(&m_host, nId, pParams, dispid, pResult);
        break;
    }
    // Other codes pass through unchanged, so DISP_E_MEMBERNOTFOUND for an unknown ambient property
    // reaches the control and lets it use its own default.
    return hr == E_NOTIMPL ? S_OK : hr;
}

// The call flags, locale and exception slots are dropped: a handler cannot tell a method call from
// a property read, and reports failure only by its HRESULT.
HRESULT AxHostSink::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                           EXCEPINFO*, UINT*)
{
    return Forward(dispIdMember, pDispParams, pVarResult);
}

HRESULT AxHostSink::OnChanged(DISPID dispID)
{
    return Forward(dispID, nullptr, nullptr);
}

// Arrives at the same handler method as OnChanged with the same arguments, so the handler cannot
// tell a request from a finished change. Its answer counts here: S_FALSE forbids the change, S_OK
// allows it.
HRESULT AxHostSink::OnRequestEdit(DISPID dispID)
{
    return Forward(dispID, nullptr, nullptr);
}

// ---- Container

HRESULT CAxContainer::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IOleContainer)
        return AxHostAnswer(this, ppv);
    return AxHostRefuse(ppv);
}

HRESULT CAxContainer::ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker** ppmkOut)
{
    if (ppmkOut)
        *ppmkOut = nullptr;
    return E_FAIL;
}

// The container does not list its objects, so a control cannot find its neighbours through it.
HRESULT CAxContainer::EnumObjects(DWORD, IEnumUnknown** ppenum)
{
    if (ppenum)
        *ppenum = nullptr;
    return E_NOTIMPL;
}

HRESULT CAxContainer::LockContainer(BOOL)
{
    return E_NOTIMPL;
}

// ---- Control site

HRESULT CAxControlSite::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IOleControlSite)
        return AxHostAnswer(this, ppv);
    return AxHostRefuse(ppv);
}

// The host keeps no copy of the control's keyboard information, so there is nothing to refresh.
HRESULT CAxControlSite::OnControlInfoChanged()
{
    return S_OK;
}

HRESULT CAxControlSite::LockInPlaceActive(BOOL)
{
    return E_NOTIMPL;
}

HRESULT CAxControlSite::GetExtendedControl(IDispatch** ppDisp)
{
    if (ppDisp)
        *ppDisp = nullptr;
    return E_NOTIMPL;
}

HRESULT CAxControlSite::TransformCoords(POINTL*, POINTF*, DWORD)
{
    return E_NOTIMPL;
}

HRESULT CAxControlSite::TranslateAccelerator(MSG*, DWORD)
{
    return E_NOTIMPL;
}

HRESULT CAxControlSite::OnFocus(BOOL)
{
    return S_OK;
}

HRESULT CAxControlSite::ShowPropertyFrame()
{
    return E_NOTIMPL;
}

// ---- In-place site

HRESULT CAxInPlaceSite::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IOleInPlaceSite || riid == IID_IOleInPlaceSiteEx)
        return AxHostAnswer(this, ppv);
    return AxHostRefuse(ppv);
}

// Gives the parent's window, not the host's: the control creates its own window as a child of this
// one, and the host has no handle until that window exists. Without a parent window the call
// fails.
HRESULT CAxInPlaceSite::GetWindow(HWND* phwnd)
{
    if (!phwnd)
        return E_FAIL;
    *phwnd = m_host.GetParentHwnd();
    return *phwnd ? S_OK : E_FAIL;
}

HRESULT CAxInPlaceSite::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}

// S_OK is the permission to activate; S_FALSE would refuse it.
HRESULT CAxInPlaceSite::CanInPlaceActivate()
{
    return S_OK;
}

HRESULT CAxInPlaceSite::OnInPlaceActivate()
{
    return S_OK;
}

HRESULT CAxInPlaceSite::OnUIActivate()
{
    return S_OK;
}

HRESULT CAxInPlaceSite::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                         LPRECT lprcClipRect, OLEINPLACEFRAMEINFO* lpFrameInfo)
{
    if (ppFrame) {
        *ppFrame = nullptr;
        // Fetched through QueryInterface so that the frame handed out carries a reference, which
        // the control gives back with Release.
        IOleInPlaceFrame* pFrame = nullptr;
        m_host.m_spSites->frame.QueryInterface(IID_IOleInPlaceFrame, reinterpret_cast<void**>(&pFrame));
        *ppFrame = pFrame;
    }
    // A null document window tells the control that the frame and document windows are the same.
    if (ppDoc)
        *ppDoc = nullptr;
    // The host's rectangle is in the parent's client coordinates, matching the window GetWindow
    // returns. The clip rectangle is the same, so the host cuts off no part of the control.
    const RECT rc = m_host.GetRect().ToRECT();
    if (lprcPosRect)
        *lprcPosRect = rc;
    if (lprcClipRect)
        *lprcClipRect = rc;
    // The caller fills in the structure's size field, so it is left alone. No accelerator table is
    // offered.
    if (lpFrameInfo) {
        lpFrameInfo->fMDIApp = FALSE;
        lpFrameInfo->hwndFrame = m_host.GetParentHwnd();
        lpFrameInfo->haccel = nullptr;
        lpFrameInfo->cAccelEntries = 0;
    }
    return S_OK;
}

HRESULT CAxInPlaceSite::Scroll(SIZE)
{
    return S_FALSE;
}

HRESULT CAxInPlaceSite::OnUIDeactivate(BOOL)
{
    return S_OK;
}

HRESULT CAxInPlaceSite::OnInPlaceDeactivate()
{
    // The host's handle is the control's own window, so it is dropped here and the host does not
    // go on using a window the control may destroy.
    m_host.Attach(nullptr);
    return S_OK;
}

HRESULT CAxInPlaceSite::DiscardUndoState()
{
    return S_OK;
}

HRESULT CAxInPlaceSite::DeactivateAndUndo()
{
    return S_OK;
}

// A rectangle the control wishes for is acknowledged but not applied; the host's stored rectangle
// stays as it is.
HRESULT CAxInPlaceSite::OnPosRectChange(LPCRECT)
{
    return S_OK;
}

HRESULT CAxInPlaceSite::OnInPlaceActivateEx(BOOL*, DWORD)
{
    return S_OK;
}

HRESULT CAxInPlaceSite::OnInPlaceDeactivateEx(BOOL)
{
    return S_OK;
}

HRESULT CAxInPlaceSite::RequestUIActivate()
{
    return S_OK;
}

// ---- Client site: the way into every other part

HRESULT CAxClientSite::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // Needs the host's CSites to exist for as long as the control can call its client site.
    AxHost::CSites& sites = *m_host.m_spSites;
    if (riid == IID_IUnknown || riid == IID_IOleClientSite)
        return AxHostAnswer(this, ppv);
    if (riid == IID_IOleInPlaceSite || riid == IID_IOleInPlaceSiteEx)
        return AxHostAnswer(&sites.inPlaceSite, ppv);
    // Controls read ambient properties through the client site's IDispatch, so this must be the
    // ambient sink and not the event sink.
    if (riid == IID_IDispatch)
        return AxHostAnswer(sites.ambientDispatch.AsDispatch(), ppv);
    if (riid == IID_IOleControlSite)
        return AxHostAnswer(&sites.controlSite, ppv);
    if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2)
        return AxHostAnswer(&sites.classInfo, ppv);
    if (riid == IID_IOleInPlaceFrame)
        return AxHostAnswer(&sites.frame, ppv);
    return AxHostRefuse(ppv);
}

HRESULT CAxClientSite::SaveObject()
{
    return E_NOTIMPL;
}

HRESULT CAxClientSite::GetMoniker(DWORD, DWORD, IMoniker** ppmk)
{
    if (ppmk)
        *ppmk = nullptr;
    return E_NOTIMPL;
}

// The container is reached only by this call; a QueryInterface for IOleContainer on the client
// site is refused.
HRESULT CAxClientSite::GetContainer(IOleContainer** ppContainer)
{
    if (!ppContainer)
        return E_POINTER;
    *ppContainer = &m_host.m_spSites->container;
    (*ppContainer)->AddRef();
    return S_OK;
}

HRESULT CAxClientSite::ShowObject()
{
    return S_OK;
}

HRESULT CAxClientSite::OnShowWindow(BOOL)
{
    return S_OK;
}

HRESULT CAxClientSite::RequestNewObjectLayout()
{
    return E_NOTIMPL;
}

// ---- Class information

HRESULT CAxClassInfo::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2)
        return AxHostAnswer(this, ppv);
    return AxHostRefuse(ppv);
}

// The client site hands this object out, but it has no type information to give; the out pointer
// is cleared so that the control finds null.
HRESULT CAxClassInfo::GetClassInfo(ITypeInfo** ppTI)
{
    if (ppTI)
        *ppTI = nullptr;
    return E_NOTIMPL;
}

HRESULT CAxClassInfo::GetGUID(DWORD, GUID*)
{
    return E_NOTIMPL;
}

// ---- In-place frame

HRESULT CAxInPlaceFrame::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IOleInPlaceFrame)
        return AxHostAnswer(this, ppv);
    return AxHostRefuse(ppv);
}

HRESULT CAxInPlaceFrame::GetWindow(HWND* phwnd)
{
    if (!phwnd)
        return E_POINTER;
    *phwnd = m_host.GetHwnd();
    return S_OK;
}

HRESULT CAxInPlaceFrame::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}

HRESULT CAxInPlaceFrame::GetBorder(RECT*)
{
    return E_NOTIMPL;
}

// No room for toolbars is granted around the control.
HRESULT CAxInPlaceFrame::RequestBorderSpace(const BORDERWIDTHS*)
{
    return E_NOTIMPL;
}

HRESULT CAxInPlaceFrame::SetBorderSpace(const BORDERWIDTHS*)
{
    return E_NOTIMPL;
}

// Accepted without keeping the pointer, so the frame holds no reference that would have to be
// released at deactivation.
HRESULT CAxInPlaceFrame::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR)
{
    return S_OK;
}

// The host shares no menu bar, so the three menu calls of the frame are all refused.
HRESULT CAxInPlaceFrame::InsertMenus(HMENU, OLEMENUGROUPWIDTHS*)
{
    return E_NOTIMPL;
}

HRESULT CAxInPlaceFrame::SetMenu(HMENU, HOLEMENU, HWND)
{
    return E_NOTIMPL;
}

HRESULT CAxInPlaceFrame::RemoveMenus(HMENU)
{
    return E_NOTIMPL;
}

HRESULT CAxInPlaceFrame::SetStatusText(LPCOLESTR)
{
    return E_NOTIMPL;
}

HRESULT CAxInPlaceFrame::EnableModeless(BOOL)
{
    return S_OK;
}

HRESULT CAxInPlaceFrame::TranslateAccelerator(LPMSG, WORD)
{
    return E_NOTIMPL;
}
