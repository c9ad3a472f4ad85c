/*
 * Carries calls both ways between a skin's windows and its script. The constructor fills the
 * skin's seam with callbacks that capture this bridge; CTessarkWnd calls them when it is created
 * or moved, when hosted controls come and go, and when an action names a script function. A window
 * has to pass through AddWindow first, because the other window callbacks look it up in
 * m_mapWindows and do nothing if it is absent. In the other direction script calls reach faces,
 * which hold plain references to a window or an item and must not be used after it has gone.
 */
#include "ui/skins/engine/TessarkScriptBridge.h"

#include <iterator>

#include "core/NumberText.h"
#include "platform/com/Bstr.h"
#include "platform/gdi/Region.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "platform/window/WindowRegion.h"
#include "ui/skins/engine/TessarkEngine.h"
#include "ui/skins/engine/TessarkWnd.h"

namespace {

// The model hands windows around as interfaces, so the cast is checked: a face of another class
// gives null, and the caller then has to do nothing.
CTessarkWnd* WndOf(ISkinScriptWindow& window)
{
    auto* pFace = dynamic_cast<CTessarkScriptWindow*>(&window);
    return pFace ? &pFace->GetWnd() : nullptr;
}

// The first argument as text: the engine's events carry at most one.
bool FirstArgument(SAFEARRAY* pArgs, CWString& strArgument)
{
    // The starting bounds 0 and -1 describe an empty array, the same form that SafeArrayGetUBound
    // reports for one without elements, so nUpper < nLower covers it.
    LONG nLower = 0;
    LONG nUpper = -1;
    if (!pArgs || FAILED(SafeArrayGetLBound(pArgs, 1, &nLower)) || FAILED(SafeArrayGetUBound(pArgs, 1, &nUpper)) ||
        nUpper < nLower)
        return false;
    CVariant value;
    CVariant text;
    // The element is read at the array's own lower bound, which need not be 0. Conversion to
    // VT_BSTR lets a number or a boolean pass as text; a value that cannot be converted counts as
    // no argument.
    if (FAILED(SafeArrayGetElement(pArgs, &nLower, &value)) || FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)))
        return false;
    strArgument = StringFromBstr(text.bstrVal);
    return true;
}

} // namespace

ESkinItemType CTessarkScriptItem::GetType() const
{
    // The cast works only while both enumerations give the same kind the same number; GetList and
    // FindItem below are called with the model's type on the same footing.
    return static_cast<ESkinItemType>(m_item.m_nKind);
}

CWString CTessarkScriptItem::GetName() const
{
    return m_item.m_strName;
}

int CTessarkScriptItem::GetState() const
{
    return m_item.m_nState;
}

void CTessarkScriptItem::SetState(int nState)
{
    // Only the stored state changes. Nothing is repainted here, so a caller that wants to see the
    // change must also invalidate the window.
    m_item.m_nState = nState;
}

RECT CTessarkScriptItem::GetRect() const
{
    return m_item.m_rect;
}

void CTessarkScriptItem::SetRect(const RECT& rc)
{
    m_item.m_rect = rc;
}

CWString CTessarkScriptItem::GetTooltip() const
{
    return m_item.m_strTip;
}

void CTessarkScriptItem::SetTooltip(const CWString& strTooltip)
{
    m_item.m_strTip = strTooltip;
}

CWString CTessarkScriptItem::GetDisplayText() const
{
    // The kind test is what makes the static_cast valid. Items of other kinds answer with an empty
    // text, and SetDisplayText ignores them in the same way.
    return m_item.m_nKind == eTessarkInfoDisplay ? static_cast<CTessarkInfoDisplay&>(m_item).m_strText : CWString();
}

void CTessarkScriptItem::SetDisplayText(const CWString& strText)
{
    if (m_item.m_nKind == eTessarkInfoDisplay)
        static_cast<CTessarkInfoDisplay&>(m_item).SetInfoDisplayText(strText);
}

double CTessarkScriptItem::GetSliderPosition() const
{
    return m_item.m_nKind == eTessarkSlider ? static_cast<CTessarkSlider&>(m_item).GetPosition() : 0.0;
}

void CTessarkScriptItem::SetImage(const CWString& strFile, const CWString& strTransparentColour)
{
    (void)TessarkSetItemImage(&m_item, strFile, ParseHexColor(strTransparentColour));
}

HWND CTessarkScriptItem::GetHostedWindow() const
{
    if (m_item.m_nKind != eTessarkPlaceholder)
        return nullptr;
    auto& placeholder = static_cast<CTessarkPlaceholder&>(m_item);
    // The visualization's window belongs to the host, so it is asked for on each call; other
    // placeholders keep their handle in m_hControl, which is null while no control exists.
    if (placeholder.m_clsid == TessarkVisualizationClsid())
        return reinterpret_cast<HWND>(g_TessarkEngine.CallHost(1, &m_wnd, 6, &m_item));
    return placeholder.m_hControl;
}

bool CTessarkScriptItem::ShowPicture(const CWString& strFile)
{
    if (m_item.m_nKind != eTessarkPlaceholder)
        return false;
    auto& placeholder = static_cast<CTessarkPlaceholder&>(m_item);
    if (placeholder.m_clsid != TessarkPictureClsid())
        return false;
    // The name is stored before loading, so the placeholder keeps it even when ShowPicture fails.
    placeholder.m_strPicture = strFile;
    return m_wnd.ShowPicture(placeholder, strFile);
}

CWString CTessarkScriptWindow::GetName() const
{
    return m_wnd.GetItems().m_strWindowName;
}

HWND CTessarkScriptWindow::GetHwnd() const
{
    return m_wnd.GetSafeHwnd();
}

bool CTessarkScriptWindow::IsVisible() const
{
    return m_wnd.IsWindowVisible() != FALSE;
}

RECT CTessarkScriptWindow::GetScreenRect() const
{
    RECT rc{};
    m_wnd.GetWindowRect(&rc);
    return rc;
}

POINT CTessarkScriptWindow::GetPlacement() const
{
    const RECT rc = GetScreenRect();
    // Starts as the top left corner on the screen; a window with a parent gets it converted to the
    // parent's client coordinates.
    POINT pt{rc.left, rc.top};
    if (CWnd* pParent = m_wnd.GetParent())
        ScreenToClient(pParent->GetSafeHwnd(), &pt);
    return pt;
}

POINT CTessarkScriptWindow::GetSavedPosition() const
{
    return POINT{m_wnd.m_nSavedX, m_wnd.m_nSavedY};
}

void CTessarkScriptWindow::SetSavedPosition(POINT pt)
{
    m_wnd.m_nSavedX = pt.x;
    m_wnd.m_nSavedY = pt.y;
}

void CTessarkScriptWindow::SetPosAndRedraw(int x, int y, bool bShow)
{
    // With bShow false the visibility stays as it is; the window is not hidden. Size and stacking
    // order are left alone too, so the zeros passed for them have no effect.
    const UINT nFlags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (bShow ? SWP_SHOWWINDOW : 0);
    (void)CTessarkAnimatedWnd::SetPosAndRedraw(&m_wnd, nullptr, x, y, 0, 0, nFlags);
}

void CTessarkScriptWindow::Show(bool bShow)
{
    m_wnd.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    CTessarkAnimatedWnd::RestackGroup();
}

void CTessarkScriptWindow::PlaceBehind(ISkinScriptWindow& other)
{
    if (CTessarkWnd* pOther = WndOf(other))
        CTessarkAnimatedWnd::PlaceBehind(&m_wnd, pOther);
}

void CTessarkScriptWindow::MoveAnimated(int dx, int dy, int nStep)
{
    CTessarkAnimatedWnd::MoveAnimated(nStep, &m_wnd, dx, dy);
}

void CTessarkScriptWindow::SetBitmap(const CWString& strFile, const CWString& strTransparentColour)
{
    CTessarkItem& background = m_wnd.GetItems().m_background;
    // The window keeps its size and shape when the image cannot be set.
    if (!TessarkSetItemImage(&background, strFile, ParseHexColor(strTransparentColour)))
        return;
    const SIZE size = background.GetFrameSize();
    background.m_rect = RECT{0, 0, size.cx, size.cy};
    ::SetWindowPos(m_wnd.GetSafeHwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    HRGN hCopy = nullptr;
    if (background.m_hRegion) {
        // SetWindowRgn hands the region over to the system, which later deletes it. The background
        // still needs its own, so a copy is given away. Without a region hCopy stays null, which
        // makes the window a plain rectangle again.
        hCopy = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(hCopy, background.m_hRegion, nullptr, RGN_COPY);
    }
    SetWindowRgn(m_wnd.GetSafeHwnd(), hCopy, TRUE);
    ::RedrawWindow(m_wnd.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CTessarkScriptWindow::Invalidate(bool bErase)
{
    m_wnd.Invalidate(bErase ? TRUE : FALSE);
}

int CTessarkScriptWindow::GetItemCount(ESkinItemType eType) const
{
    return static_cast<int>(m_wnd.GetItems().GetList(eType).size());
}

ISkinScriptItem* CTessarkScriptWindow::GetItem(ESkinItemType eType, int nIndex) const
{
    const auto& aItems = m_wnd.GetItems().GetList(eType);
    if (nIndex < 0 || nIndex >= static_cast<int>(aItems.size()))
        return nullptr;
    return Face(aItems[static_cast<size_t>(nIndex)].get());
}

ISkinScriptItem* CTessarkScriptWindow::FindItem(ESkinItemType eType, const CWString& strName) const
{
    return Face(m_wnd.GetItems().FindItem(eType, strName));
}

void CTessarkScriptWindow::SetSliderPosition(const CWString& strName, double dPosition)
{
    if (m_wnd.GetItems().SetSliderPosition(strName, dPosition))
        ::RedrawWindow(m_wnd.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CTessarkScriptWindow::FireEvent(const CWString& strEvent, SAFEARRAY* pArgs)
{
    CWString strArgument;
    // The event runs even when no argument could be read; the window then gets a null pointer
    // instead of an empty text.
    m_wnd.FireEvent(strEvent, FirstArgument(pArgs, strArgument) ? &strArgument : nullptr);
}

ISkinScriptItem* CTessarkScriptWindow::Face(CTessarkItem* pItem) const
{
    if (!pItem)
        return nullptr;
    // operator[] inserts an empty pointer for an item seen for the first time, and the next lines
    // fill it. The key is the item's address, so an item has to stay where it is while its face is
    // in the map.
    auto& spFace = m_mapItems[pItem];
    if (!spFace)
        spFace = std::make_unique<CTessarkScriptItem>(m_wnd, *pItem);
    return spFace.get();
}

CTessarkScriptBridge::CTessarkScriptBridge(CTessarkEngine& engine, CTessarkSkin& skin)
    : m_engine(engine), m_skin(skin), m_spHost(std::make_unique<CTessarkScriptHost>())
{
    m_spHost->SetSkin(this);
    STessarkScriptSeam& seam = skin.m_script;
    seam.fnRunFunction = [this](const CWString& strFunction, const CWString* pArgument) {
        RunFunction(strFunction, pArgument);
    };
    seam.fnAddWindow = [this](const CWString& strName, CTessarkWnd* pWnd) { AddWindow(strName, pWnd); };
    // The lookup can miss: CTessarkWnd::OnCreate sizes the window before it calls fnAddWindow, and
    // the position change from that already arrives here.
    seam.fnWindowMoved = [this](CTessarkWnd* pWnd) {
        if (const auto it = m_mapWindows.find(pWnd); it != m_mapWindows.end() && it->second.spObject)
            it->second.spObject->OnWindowMoved();
    };
    seam.fnConnectPlaceholder = [this](CTessarkWnd* pWnd, const CWString& strName, IUnknown* pControl) {
        if (const auto it = m_mapWindows.find(pWnd); it != m_mapWindows.end())
            it->second.spEvents->ConnectPlaceholderEvents(*m_spHost, strName, pControl);
    };
    seam.fnDisconnectPlaceholders = [this](CTessarkWnd* pWnd) {
        if (const auto it = m_mapWindows.find(pWnd); it != m_mapWindows.end())
            it->second.spEvents->DisconnectPlaceholderEvents();
    };
    seam.fnSaveState = [this] { m_spHost->GetEngineObject().SaveSkinState(); };
    seam.fnLoadState = [this] { LoadState(); };
}

CTessarkScriptBridge::~CTessarkScriptBridge()
{
    // The seam is emptied first, so that nothing the host does while shutting down can come back
    // through callbacks into this half-destroyed bridge.
    m_skin.m_script = STessarkScriptSeam();
    m_spHost->SetSkin(nullptr);
    m_spHost.reset();
}

int CTessarkScriptBridge::GetWindowCount() const
{
    return static_cast<int>(m_engine.m_windows.size());
}

ISkinScriptWindow* CTessarkScriptBridge::GetWindow(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetWindowCount())
        return nullptr;
    // The index counts in the order of the engine's window map, so adding or removing a window can
    // shift the others. A window that never went through AddWindow has no face and gives null.
    const CTessarkWnd* pWnd = std::next(m_engine.m_windows.begin(), nIndex)->second.get();
    const auto it = m_mapWindows.find(pWnd);
    return it == m_mapWindows.end() ? nullptr : it->second.spFace.get();
}

CWString CTessarkScriptBridge::GetSkinFolder() const
{
    return m_skin.GetFolder();
}

bool CTessarkScriptBridge::IsAlwaysOnTop() const
{
    return (m_engine.m_nFlags & kTessarkAlwaysOnTop) != 0;
}

bool CTessarkScriptBridge::IsMinimized() const
{
    // Minimizing hides the skin's windows.
    return (m_engine.m_nFlags & kTessarkHidden) != 0;
}

void CTessarkScriptBridge::EnableTooltips(bool bEnable)
{
    // CTessarkWnd::TrackTooltip tests this flag on each mouse move, so the change takes effect
    // with the next one.
    if (bEnable)
        m_engine.m_nFlags |= kTessarkTooltips;
    else
        m_engine.m_nFlags &= ~kTessarkTooltips;
}

void CTessarkScriptBridge::PostWindowCommand(const CWString& strCommand)
{
    if (!m_engine.m_pMainWnd)
        return;
    // The text must outlive this call, because the message is handled later.
    // CTessarkWnd::OnMessage takes it over and frees it; if posting fails, spText still owns it
    // and frees it here.
    std::unique_ptr<char16_t[]> spText = strCommand.DuplicateNew();
    if (m_engine.m_pMainWnd->PostMessage(TessarkCommandMessage(), reinterpret_cast<WPARAM>(spText.get())))
        (void)spText.release(); // the window owns it now
}

void CTessarkScriptBridge::AddWindow(const CWString& strName, CTessarkWnd* pWnd)
{
    SWindow& window = m_mapWindows[pWnd];
    // The face is made first, since both the script object and the event sinks are built on a
    // reference to it. The name is given to the host last, when the object behind it is complete.
    window.spFace = std::make_unique<CTessarkScriptWindow>(*pWnd);
    window.spObject = std::make_unique<CTessarkWindowCmdTarget>(*this, *window.spFace);
    window.spEvents = std::make_unique<CTessarkPlaceholderEvents>(*window.spFace);
    m_spHost->AddScriptObject(strName, window.spObject->GetIDispatch());
}

void CTessarkScriptBridge::RunFunction(const CWString& strFunction, const CWString* pArgument)
{
    if (!pArgument) {
        m_spHost->RunScriptFunctionNoArgs(strFunction);
        return;
    }
    SAFEARRAY* pArgs = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    if (!pArgs)
        return;
    // SafeArrayPutElement stores a copy, so the local variant and the array each free their own
    // string.
    CVariant argument(MakeVariantBstr(*pArgument));
    LONG nIndex = 0;
    if (SUCCEEDED(SafeArrayPutElement(pArgs, &nIndex, &argument)))
        m_spHost->RunScriptFunction(strFunction, pArgs);
    SafeArrayDestroy(pArgs);
}

void CTessarkScriptBridge::LoadState()
{
    // A state that does not apply still shows the skin.
    if (!m_spHost->GetEngineObject().LoadSkinState() && m_engine.m_pMainWnd)
        m_engine.m_pMainWnd->ShowWindow(SW_SHOW);
}
