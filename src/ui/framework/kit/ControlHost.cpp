/*
 * Hosts an in-process COM control as if it were an ordinary child window. Create makes the object,
 * gives it a client site and initial state, connects the event and property sinks, activates it in
 * place and attaches this wrapper to the window it made. Later moves go through SetRect and
 * visibility through OLE verbs, with m_rc as the shared record of the control's place. Reset
 * undoes all of it in order and also serves as the cleanup for Create's failures. The default
 * handler answers the control's questions about its surroundings.
 */
#include "ui/framework/kit/ControlHost.h"

#include "platform/com/ClassFactory.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/controls/Button.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/kit/ControlHostSites.h"

namespace {

// nNumber * nNumerator / nDenominator rounded half away from zero; -1 for a zero divisor.
int AxHostMulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    // The product is taken in 64 bits so large coordinates don't overflow. Adding half the divisor
    // to the absolute values and restoring the sign afterwards rounds both signs alike: 100 * 2540
    // / 96 gives 2646 and -100 gives -2646.
    const long long nProduct = static_cast<long long>(nNumber) * nNumerator;
    const long long nHalf = (nDenominator < 0 ? -nDenominator : nDenominator) / 2;
    const bool bNegative = (nProduct < 0) != (nDenominator < 0);
    const long long nAbsProduct = nProduct < 0 ? -nProduct : nProduct;
    const long long nAbsDenominator = nDenominator < 0 ? -nDenominator : nDenominator;
    const long long nResult = (nAbsProduct + nHalf) / nAbsDenominator;
    return static_cast<int>(bNegative ? -nResult : nResult);
}

constexpr int kAxHimetricPerInch = 2540;

} // namespace

// Our device contexts have only the MM_TEXT mapping, where a logical unit is a pixel.
void PixelsToHimetric(HDC hDC, POINT* pPoint)
{
    // With no device context or point nothing is converted, and the point keeps its pixel values.
    if (!hDC || !pPoint)
        return;
    pPoint->x = AxHostMulDiv(pPoint->x, kAxHimetricPerInch, GetDeviceCaps(hDC, LOGPIXELSX));
    pPoint->y = AxHostMulDiv(pPoint->y, kAxHimetricPerInch, GetDeviceCaps(hDC, LOGPIXELSY));
}

void HimetricToPixels(HDC hDC, POINT* pPoint)
{
    if (!hDC || !pPoint)
        return;
    pPoint->x = AxHostMulDiv(pPoint->x, GetDeviceCaps(hDC, LOGPIXELSX), kAxHimetricPerInch);
    pPoint->y = AxHostMulDiv(pPoint->y, GetDeviceCaps(hDC, LOGPIXELSY), kAxHimetricPerInch);
}

// ---- Handlers

HRESULT AxDefaultHandler::OnEvent(AxHost*, int, DISPPARAMS*, DISPID, VARIANT*)
{
    return E_NOTIMPL;
}

HRESULT AxDefaultHandler::OnPropertyChange(AxHost*, int, DISPPARAMS*, DISPID, VARIANT*)
{
    return E_NOTIMPL;
}

HRESULT AxDefaultHandler::GetAmbientProperty(AxHost* pHost, int, DISPPARAMS*, DISPID dispid, VARIANT* pResult)
{
    VARIANT var;
    VariantInit(&var);
    switch (dispid) {
    case DISPID_AMBIENT_APPEARANCE:
        var.vt = VT_I2;
        var.iVal = 1;
        break;
    case DISPID_AMBIENT_AUTOCLIP:
    case DISPID_AMBIENT_SUPPORTSMNEMONICS:
    case DISPID_AMBIENT_USERMODE:
    case DISPID_AMBIENT_MESSAGEREFLECT:
        var = MakeVariantBool(true);
        break;
    case DISPID_AMBIENT_DISPLAYASDEFAULT:
        // Both conditions are needed: the bit of BS_DEFPUSHBUTTON has its button meaning only for
        // a control that acts like a button.
        var = MakeVariantBool(pHost && (pHost->GetMiscStatus() & OLEMISC_ACTSLIKEBUTTON) &&
                              (pHost->GetKeptStyle() & BS_DEFPUSHBUTTON));
        break;
    case DISPID_AMBIENT_SHOWHATCHING:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
    case DISPID_AMBIENT_UIDEAD:
        var = MakeVariantBool(false);
        break;
    case DISPID_AMBIENT_LOCALEID:
        var = MakeVariantI4(static_cast<LONG>(GetThreadLocale()));
        break;
    case DISPID_AMBIENT_FORECOLOR:
        var = MakeVariantI4(static_cast<LONG>(GetProductInfoInt(0)));
        break;
    case DISPID_AMBIENT_BACKCOLOR:
        var = MakeVariantI4(static_cast<LONG>(GetProductInfoInt(1)));
        break;
    case DISPID_AMBIENT_DISPLAYNAME:
        var = MakeVariantBstr(CWString());
        break;
    default:
        // Ambient properties not listed above are refused, which leaves pResult untouched.
        return DISP_E_MEMBERNOTFOUND;
    }
    // The variant is handed over without a copy, so the caller now owns the string it may hold.
    // With no place to put it, it is cleared here instead.
    if (pResult)
        *pResult = var;
    else
        VariantClear(&var);
    return S_OK;
}

// ---- The host

CAxHostError::CAxHostError(HRESULT hr, const CWString& strDescription)
    : std::runtime_error("embedded control call failed"), m_hr(hr), m_strDescription(strDescription)
{
}

// The sites live as long as the host and are reused for each control that Create loads.
AxHost::AxHost() : m_spSites(std::make_unique<CSites>(*this))
{
    Reset();
}

AxHost::~AxHost()
{
    MarkDeleting();
    // The control is let go here, before the members are destroyed, because it may still hold
    // pointers to the sites in m_spSites.
    Reset();
}

bool AxHost::Destroy()
{
    return Reset();
}

// Needs a control in m_spControl. Both callers take the client site away first, so the control is
// closed without saving and without a site to call back.
void AxHost::ForgetControl()
{
    m_spControl->Close(OLECLOSE_NOSAVE);
    m_spControl = nullptr;
}

// Can be called in any state, including on a host that never had a control or on one half built by
// Create. The result is false only when a leftover window could not be destroyed.
bool AxHost::Reset()
{
    // This must come first: it needs both m_spControl and m_iidEvents to find the connection
    // points again.
    DisconnectSinks();
    m_spDispatch = nullptr;
    // The handle is saved because Attach(nullptr) below drops it, and it is needed at the end to
    // remove a window that outlived its control.
    const HWND hWnd = GetHwnd();
    // Hiding is done by a verb, so it has to happen while the control and its site are still
    // connected.
    if (m_spControl)
        ShowWindow(SW_HIDE);
    Attach(nullptr);
    if (m_spInPlace) {
        m_spInPlace->InPlaceDeactivate();
        m_spInPlace = nullptr;
    }
    if (m_spControl) {
        m_spControl->SetClientSite(nullptr);
        ForgetControl();
    }
    m_refParent.Reset();
    m_dwMiscStatus = 0;
    m_nControlId = -1;
    m_dwStyle = 0;
    m_dwStyleMask = 0;
    m_clsid = CLSID{};
    m_iidEvents = IID{};
    // A window the control left behind goes too.
    if (hWnd && ::IsWindow(hWnd))
        return ::DestroyWindow(hWnd) != FALSE;
    return true;
}

bool AxHost::ShowWindow(int nShowCommand)
{
    // The result is the visibility before the call, as with the Win32 function of this name. Show
    // commands other than the four handled below change nothing.
    const bool bWasVisible = IsWindow() && ::IsWindowVisible(GetHwnd());
    if (nShowCommand == SW_HIDE)
        DoVerb(OLEIVERB_HIDE);
    else if (nShowCommand == SW_SHOWNORMAL || nShowCommand == SW_SHOWNOACTIVATE || nShowCommand == SW_SHOW)
        DoVerb(OLEIVERB_SHOW);
    return bWasVisible;
}

bool AxHost::SetWindowPos(const VXWndRef& refInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // Hiding comes before the move and showing after it, so the control is not seen travelling.
    if (nFlags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    if ((nFlags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        // A part the flags exclude is taken from m_rc. With SWP_NOSIZE, a 100 x 50 control moved
        // to 10, 20 gets SetRect(10, 20, 100, 50).
        const int nLeft = (nFlags & SWP_NOMOVE) ? m_rc.left : x;
        const int nTop = (nFlags & SWP_NOMOVE) ? m_rc.top : y;
        const int nWidth = (nFlags & SWP_NOSIZE) ? m_rc.Width() : cx;
        const int nHeight = (nFlags & SWP_NOSIZE) ? m_rc.Height() : cy;
        SetRect(nLeft, nTop, nWidth, nHeight);
    }
    if (nFlags & SWP_SHOWWINDOW)
        ShowWindow(SW_SHOW);
    // Place, size and visibility have been handled through the control by now, so the window call
    // is cut down to the z-order and the remaining flags.
    const UINT nZOrderOnly = (nFlags | SWP_NOMOVE | SWP_NOSIZE) & ~(SWP_SHOWWINDOW | SWP_HIDEWINDOW);
    return ::SetWindowPos(GetHwnd(), refInsertAfter.GetHwnd(), 0, 0, 0, 0, nZOrderOnly) != FALSE;
}

VXWndRef AxHost::SetParent(const VXWndRef& refNewParent)
{
    // The parent is also kept here because DoVerb passes its handle to the control.
    m_refParent = refNewParent;
    return VXMessageWnd::SetParent(refNewParent);
}

void AxHost::StringFromBSTR(BSTR bstr, CWString& strOut)
{
    strOut = StringFromBstr(bstr);
}

std::unique_ptr<AxHostHandler> AxHost::CreateHandler()
{
    return std::make_unique<AxDefaultHandler>();
}

HRESULT AxHost::DoVerb(LONG nVerb)
{
    if (!m_spControl)
        return E_FAIL;
    const RECT rc = m_rc.ToRECT();
    return m_spControl->DoVerb(nVerb, nullptr, &m_spSites->clientSite, 0, m_refParent.GetHwnd(), &rc);
}

// Leaves m_iidEvents as the null IID when the control names no event interface; ConnectSinks then
// skips the events. The direct question through IProvideClassInfo2 is tried first, and the type
// information is searched only if that fails.
void AxHost::FindEventInterface()
{
    m_iidEvents = IID{};
    if (CComPtr<IProvideClassInfo2> spInfo2 = ComQuery<IProvideClassInfo2>(m_spControl.Get())) {
        GUID guid{};
        if (SUCCEEDED(spInfo2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &guid)) && guid != IID_NULL) {
            m_iidEvents = guid;
            return;
        }
    }
    CComPtr<IProvideClassInfo> spInfo = ComQuery<IProvideClassInfo>(m_spControl.Get());
    CComPtr<ITypeInfo> spClass;
    if (spInfo)
        spInfo->GetClassInfo(ComOut(spClass));
    if (!spClass)
        return;
    TYPEATTR* pAttr = nullptr;
    if (FAILED(spClass->GetTypeAttr(&pAttr)) || !pAttr)
        return;
    // The count is copied out because ReleaseTypeAttr gives the structure back.
    const UINT nTypes = pAttr->cImplTypes;
    spClass->ReleaseTypeAttr(pAttr);
    for (UINT i = 0; i < nTypes; ++i) {
        INT nFlags = 0;
        // The mask covers the default, source and restricted flags (1, 2 and 4), so only the value
        // 3 passes: default and source, but not restricted.
        if (FAILED(spClass->GetImplTypeFlags(i, &nFlags)) ||
            (nFlags & 7) != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE))
            continue;
        HREFTYPE hRef = 0;
        CComPtr<ITypeInfo> spEvents;
        if (FAILED(spClass->GetRefTypeOfImplType(i, &hRef)))
            return;
        spClass->GetRefTypeInfo(hRef, ComOut(spEvents));
        TYPEATTR* pEventsAttr = nullptr;
        if (spEvents && SUCCEEDED(spEvents->GetTypeAttr(&pEventsAttr)) && pEventsAttr) {
            m_iidEvents = pEventsAttr->guid;
            spEvents->ReleaseTypeAttr(pEventsAttr);
        }
        // The first match ends the search, even when its type information could not be read.
        return;
    }
}

// A new control must be given an initial state before use. Stream initialization is preferred, a
// storage is the second choice, and a control that supports neither counts as initialized.
bool AxHost::InitPersistence()
{
    if (CComPtr<IPersistStreamInit> spStream = ComQuery<IPersistStreamInit>(m_spControl.Get()))
        return SUCCEEDED(spStream->InitNew());
    CComPtr<IPersistStorage> spStorage = ComQuery<IPersistStorage>(m_spControl.Get());
    if (!spStorage)
        return true;
    CComPtr<ILockBytes> spBytes;
    CComPtr<IStorage> spDocfile;
    // The storage lives in memory; TRUE frees that memory with the last reference to the lock
    // bytes. A control that keeps the storage holds its own reference, so the local pointers may
    // go.
    CreateILockBytesOnHGlobal(nullptr, TRUE, ComOut(spBytes));
    if (spBytes)
        StgCreateDocfileOnILockBytes(spBytes.Get(), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                                     ComOut(spDocfile));
    if (!spDocfile)
        return false;
    return SUCCEEDED(spStorage->InitNew(spDocfile.Get()));
}

void AxHost::ConnectSinks()
{
    CComPtr<IConnectionPointContainer> spPoints = ComQuery<IConnectionPointContainer>(m_spControl.Get());
    if (!spPoints)
        return;
    CComPtr<IConnectionPoint> spPoint;
    if (m_iidEvents != IID_NULL)
        spPoints->FindConnectionPoint(m_iidEvents, ComOut(spPoint));
    // A cookie of 0 stands for not connected, and DisconnectSinks relies on that to decide what to
    // undo.
    if (spPoint && FAILED(spPoint->Advise(m_spSites->eventSink.AsUnknown(), &m_dwEventsCookie)))
        m_dwEventsCookie = 0;
    spPoints->FindConnectionPoint(IID_IPropertyNotifySink, ComOut(spPoint));
    if (spPoint && FAILED(spPoint->Advise(m_spSites->propertySink.AsUnknown(), &m_dwPropertyCookie)))
        m_dwPropertyCookie = 0;
}

void AxHost::DisconnectSinks()
{
    CComPtr<IConnectionPointContainer> spPoints = ComQuery<IConnectionPointContainer>(m_spControl.Get());
    CComPtr<IConnectionPoint> spPoint;
    if (spPoints && m_dwEventsCookie)
        spPoints->FindConnectionPoint(m_iidEvents, ComOut(spPoint));
    if (spPoint)
        spPoint->Unadvise(m_dwEventsCookie);
    // Cleared so that, without a property connection, the second Unadvise isn't sent to the event
    // connection point.
    spPoint = nullptr;
    if (spPoints && m_dwPropertyCookie)
        spPoints->FindConnectionPoint(IID_IPropertyNotifySink, ComOut(spPoint));
    if (spPoint)
        spPoint->Unadvise(m_dwPropertyCookie);
    m_dwEventsCookie = 0;
    m_dwPropertyCookie = 0;
}

bool AxHost::ApplyExtent()
{
    if (!m_spControl)
        return false;
    const HDC hScreen = ::GetDC(nullptr);
    POINT ptSize{m_rc.Width(), m_rc.Height()};
    PixelsToHimetric(hScreen, &ptSize);
    SIZEL size{ptSize.x, ptSize.y};
    // The control may adjust the size it is given, so the size is read back. At 96 dpi a width of
    // 100 pixels is sent as 2646; if the control settles on 2540, m_rc becomes 96 wide. On failure
    // m_rc stays as it was.
    bool bApplied = SUCCEEDED(m_spControl->SetExtent(DVASPECT_CONTENT, &size)) &&
                    SUCCEEDED(m_spControl->GetExtent(DVASPECT_CONTENT, &size));
    if (bApplied) {
        POINT ptAccepted{size.cx, size.cy};
        HimetricToPixels(hScreen, &ptAccepted);
        m_rc.right = m_rc.left + ptAccepted.x;
        m_rc.bottom = m_rc.top + ptAccepted.y;
    }
    ::ReleaseDC(nullptr, hScreen);
    return bApplied;
}

void AxHost::SetRect(int x, int y, int cx, int cy)
{
    const VXRect rcOld = m_rc;
    m_rc = VXRect(x, y, x + cx, y + cy);
    // A refused size also undoes the move: the whole old rectangle returns, and that is what the
    // control is told below. Without a control ApplyExtent fails too, so m_rc doesn't change.
    if (!ApplyExtent())
        m_rc = rcOld;
    if (m_spInPlace) {
        const RECT rc = m_rc.ToRECT();
        m_spInPlace->SetObjectRects(&rc, &rc);
    }
}

// Returns true only with a live control window attached. Every failure passes through Reset, so
// the host is empty again and can be used for another Create.
bool AxHost::Create(REFCLSID clsid, DWORD dwStyle, const VXRect& rc, int nControlId, const VXWndRef& refParent)
{
    Reset();
    // The old address is kept to tell a handler set from outside, which stays in place, from the
    // previous default, which is replaced by the new one.
    AxHostHandler* pOldDefault = m_spDefaultHandler.get();
    m_spDefaultHandler = CreateHandler();
    if (!m_pHandler || m_pHandler == pOldDefault)
        m_pHandler = m_spDefaultHandler.get();

    m_clsid = clsid;
    // (ComOut fills its pointer when the statement ends, so each call stands alone.)
    CComPtr<IClassFactory> spFactory;
    CoGetClassObject(clsid, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, nullptr, IID_IClassFactory,
                     ComOut(spFactory));
    if (!spFactory) {
        Reset();
        return false;
    }
    spFactory->CreateInstance(nullptr, IID_IOleObject, ComOut(m_spControl));
    spFactory = nullptr;
    if (!m_spControl) {
        Reset();
        return false;
    }
    FindEventInterface();
    // The status bits must be known before the site is set, as they decide the order of the next
    // steps.
    m_spControl->GetMiscStatus(DVASPECT_CONTENT, &m_dwMiscStatus);

    const bool bSiteFirst = (m_dwMiscStatus & OLEMISC_SETCLIENTSITEFIRST) != 0;
    // Controls with OLEMISC_SETCLIENTSITEFIRST want their site before they are initialized, the
    // others after. Short-circuiting keeps the order and stops at the first failure, so exactly
    // one of the two SetClientSite calls can run.
    if ((bSiteFirst && FAILED(m_spControl->SetClientSite(&m_spSites->clientSite))) || !InitPersistence() ||
        (!bSiteFirst && FAILED(m_spControl->SetClientSite(&m_spSites->clientSite)))) {
        m_spControl->SetClientSite(nullptr);
        ForgetControl();
        Reset();
        return false;
    }

    m_nControlId = nControlId;
    m_rc = rc;
    m_refParent = refParent;
    // Only these bits are remembered: a style of WS_CHILD | WS_VISIBLE | WS_TABSTOP leaves
    // WS_TABSTOP in m_dwStyle. WS_VISIBLE is read from the local dwStyle further down.
    m_dwStyleMask = WS_GROUP | WS_TABSTOP;
    if (m_dwMiscStatus & OLEMISC_ACTSLIKEBUTTON)
        m_dwStyleMask |= BS_DEFPUSHBUTTON;
    // Clearing the bit sends such a control down the hidden branch below, whatever the caller
    // asked for.
    if (m_dwMiscStatus & OLEMISC_INVISIBLEATRUNTIME)
        dwStyle &= ~DWORD(WS_VISIBLE);
    m_dwStyle = dwStyle & m_dwStyleMask;

    ConnectSinks();
    // Done before activation so that DoVerb already passes the rectangle the control has accepted.
    ApplyExtent();

    m_spInPlace = ComQuery<IOleInPlaceObject>(m_spControl.Get());
    const HWND hParent = m_refParent.GetHwnd();
    // The parent takes no input during activation. Its earlier state is remembered so that a
    // parent that was already disabled stays disabled.
    const bool bParentWasEnabled = hParent && ::IsWindowEnabled(hParent);
    if (bParentWasEnabled)
        ::EnableWindow(hParent, FALSE);
    if (dwStyle & WS_VISIBLE) {
        DoVerb(OLEIVERB_INPLACEACTIVATE);
    } else {
        const VXRect rcWanted = m_rc;
        // Even a hidden control must be activated to get its window. It is activated at a shifted
        // place and hidden there, then given its real rectangle, so it doesn't flash where it
        // belongs.
        m_rc.OffsetRect(-c_nOffscreenShift, -c_nOffscreenShift);
        DoVerb(OLEIVERB_INPLACEACTIVATE);
        DoVerb(OLEIVERB_HIDE);
        m_rc = rcWanted;
        if (m_spInPlace) {
            const RECT rcPlace = m_rc.ToRECT();
            m_spInPlace->SetObjectRects(&rcPlace, &rcPlace);
        }
    }
    if (bParentWasEnabled)
        ::EnableWindow(hParent, TRUE);

    HWND hControl = nullptr;
    if (m_spInPlace)
        m_spInPlace->GetWindow(&hControl);
    // A control without a window of its own can't be wrapped as a child window, so it is given up
    // here.
    if (!hControl || !::IsWindow(hControl)) {
        Reset();
        return false;
    }
    Attach(hControl);
    return IsWindow();
}
