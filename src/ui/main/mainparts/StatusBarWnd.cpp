/*
 * Runs the status bar at the bottom of the main window: a toolbar on the left and a line of text
 * in the space that remains. LayoutChildren computes the text rectangle that PaintText later uses,
 * so a change of size or mode needs a new layout before the text is painted correctly. The bar
 * registers with the router to receive commands, some of which trigger that layout.
 * InstallMainParts connects this bar, the top bar and the source strip to the main window through
 * maker functions, and also sets up the file list services.
 */
#include "ui/main/mainparts/StatusBarWnd.h"

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/UICore.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "playback/zones/ZoneServices.h"
#include "system/log/LogScope.h"
#include "system/tools/Skinning.h"
#include "system/tools/Translation.h"
#include "ui/main/frame/FrameSkinMetrics.h"
#include "ui/main/mainparts/SourceWnd.h"
#include "ui/main/mainparts/TopBarWnd.h"
#include "ui/main/mainparts/ViewStatusFeed.h"
#include "ui/main/uicore/HVMainUIHelper.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"

namespace {

constexpr char16_t kTextSection[] = u"TOOLBARS::StatusBar";
constexpr int kBorderGap = 4;
constexpr int kTextItemInsetY = 3;
constexpr int kTextItemInsetX = 6;
constexpr int kRecalcLayoutCommand = 30017;
constexpr LPARAM kUpdateLayoutBit = 0x10;

int StatusTextInt(const char16_t* pszKey, int nDefault)
{
    return GetFrameSkinInt(kTextSection, pszKey, nDefault);
}

} // namespace

CStatusBarWnd::CStatusBarWnd() : m_strText(Translate(u"Ready"))
{
    SetSkinNames(kMainFrameSkinWindow, u"BottomBorder");
}

CStatusBarWnd::~CStatusBarWnd() = default;

bool CStatusBarWnd::CreateBar(const VXWndRef& refParent)
{
    return CreateChildWindow(this, CWString(), CMainUIPartWnd::c_pszClassName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                             VXRect(), refParent);
}

void CStatusBarWnd::SetStatusText(const CWString& strText)
{
    // An unchanged text returns early, which spares the log line and the repaint when the same
    // status is set repeatedly.
    if (m_strText == strText)
        return;
    m_strText = strText;
    LogLine(eLogGeneral, u"CStatusBarWnd", u"Status: %s", m_strText);
    // The text may be set before the window exists; it is then simply stored for the first paint.
    // No erase is asked for, since PaintContent draws the background itself.
    if (GetHwnd())
        ::InvalidateRect(GetHwnd(), nullptr, FALSE);
}

void CStatusBarWnd::OnCreateChildren()
{
    CSkinBarWnd::OnCreateChildren();
    auto spToolbar = MakeVXWnd<CHVToolbarWnd>(BarKindBottom);
    // The member is set only after the toolbar's window was created. If that fails the bar works
    // without a toolbar, and the text gets the full width.
    if (spToolbar->Create(VXWndRef::FromHwnd(GetHwnd()), this, nullptr))
        m_spToolbar = std::move(spToolbar);
    if (CHVRouter* pRouter = GetRouter())
        m_bRegistered = pRouter->RegisterWindow(GetHwnd()) != 0;
}

void CStatusBarWnd::OnDestroy()
{
    // The router entry goes while the window handle is still valid, and the toolbar, which was
    // created with a pointer to this bar, goes before the base class tears the bar down. The flag
    // keeps a second call from unregistering again.
    if (m_bRegistered) {
        if (CHVRouter* pRouter = GetRouter())
            pRouter->UnregisterWindow(GetHwnd());
        m_bRegistered = false;
    }
    if (m_spToolbar && m_spToolbar->GetHwnd() && ::IsWindow(m_spToolbar->GetHwnd()))
        m_spToolbar->Destroy();
    m_spToolbar.reset();
    CSkinBarWnd::OnDestroy();
}

void CStatusBarWnd::OnRButtonDown(VXPoint pt)
{
    m_bRightButtonDown = true;
    CSkinBarWnd::OnRButtonDown(pt);
}

void CStatusBarWnd::OnRButtonUp(VXPoint pt)
{
    // Only a click that began here: a press elsewhere released over the bar opens nothing.
    const bool bClicked = m_bRightButtonDown;
    m_bRightButtonDown = false;
    if (bClicked && m_spToolbar && m_spToolbar->GetHwnd()) {
        POINT ptScreen{pt.x, pt.y};
        ClientToScreen(GetHwnd(), &ptScreen);
        m_spToolbar->ShowContextMenu(VXPoint(ptScreen.x, ptScreen.y));
    }
    // Checked again because the window may be gone by the time the context menu returns.
    if (IsWindow())
        CSkinBarWnd::OnRButtonUp(pt);
}

CWString CStatusBarWnd::GetBackgroundItemName() const
{
    const CMainUIWnd* pMainUI = GetMainUIWnd();
    // A frame that can't be resized gets its own border item, but only if the skin has one;
    // otherwise the normal item is used, so older or simpler skins keep working.
    if (pMainUI && !const_cast<CMainUIWnd*>(pMainUI)->CanResizeFrame()) {
        const CVXSkinning* pSkinning = GetSkinning(false);
        if (pSkinning && pSkinning->GetItem(skinWindowName.View(), u"BottomBorderFixed"))
            return CWString(u"BottomBorderFixed");
    }
    return CWString(u"BottomBorder");
}

void CStatusBarWnd::PaintBackground(VXDrawContext& dc, const VXRect& rc)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    const CWString strItem = GetBackgroundItemName();
    const CVXSkinItem* pItem = pSkinning ? pSkinning->GetItem(skinWindowName.View(), strItem.View()) : nullptr;
    if (pItem && dc.GetDC())
        pItem->Draw(dc.GetDC(), rc.ToRECT(), 0, 255);
    else
        DrawBackground(dc, rc);
}

int CStatusBarWnd::DrawToolbarBackground(VXDrawContext& dc, const VXRect& rcScreen)
{
    if (!GetHwnd() || !dc.GetDC())
        return 0;
    // The bar's whole background drawn so that the toolbar's spot lands at its own origin.
    PaintBackground(dc, GetClientRectFrom(rcScreen));
    return 1;
}

LRESULT CStatusBarWnd::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    const int nCode = static_cast<int>(wParam);
    // An HVC_UPDATE_VIEW causes a layout only with bit 0x10 set: 0x18 does, 8 doesn't. Without the
    // bit it is still reported as handled and doesn't reach the base class.
    if (nCode == kRecalcLayoutCommand || (nCode == HVC_UPDATE_VIEW && (lParam & kUpdateLayoutBit))) {
        RecalcLayout(true);
        return 1;
    }
    return nCode == HVC_UPDATE_VIEW ? 1 : CSkinBarWnd::OnHVCommand(wParam, lParam);
}

void CStatusBarWnd::LayoutChildren(VXLayoutRect& area)
{
    ResetAllItems();
    // Emptied before the early return below, so in the two display modes PaintText finds an empty
    // rectangle and draws nothing.
    m_rcText = VXRect();
    m_bTextRectValid = true;
    VXRect rc = area.GetArea(1);
    rc.left += GetLeftBorderWidth() + kBorderGap;
    rc.right -= GetRightBorderWidth() + kBorderGap;
    // The display view keeps the toolbar and the text where they were.
    const CHVUICore* pUICore = GetUICore();
    const int nMode = pUICore ? pUICore->GetMode() : kUIModeStandard;
    if (nMode == kUIModeDisplayWindowed || nMode == kUIModeDisplayFullScreen)
        return;
    if (m_spToolbar && m_spToolbar->GetHwnd()) {
        const VXSize ideal = m_spToolbar->GetIdealSize();
        // The text's minimum width is reserved first. With 400 pixels between the borders, a
        // minimum of 150 would cut a toolbar that wants 300 down to 250. The outer max keeps the
        // width from going negative in a very narrow window.
        const int nWidth = std::max(0, std::min(ideal.cx, rc.Width() - kStatusTextMinimumWidth));
        const int nTop = rc.top + (rc.Height() - ideal.cy) / 2;
        ::SetWindowPos(m_spToolbar->GetHwnd(), nullptr, rc.left, nTop, nWidth, ideal.cy, SWP_NOZORDER);
        rc.left += nWidth;
    }
    // The dead pixels are taken off after the toolbar is placed, so they narrow only the text's
    // height and don't shift the toolbar's vertical centring.
    rc.top += GetFrameSkinInt(u"MainFrame::BottomBorder", u"TopDeadPixels", 0);
    rc.bottom -= GetFrameSkinInt(u"MainFrame::BottomBorder", u"BottomDeadPixels", 0);
    m_rcText = rc;
}

VXSize CStatusBarWnd::GetIdealSize()
{
    const VXSize size = CSkinBarWnd::GetIdealSize();
    return size.cy > 0 ? size : VXSize(-1, kStatusBarPlainHeight);
}

bool CStatusBarWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    PaintBackground(dc, rcClient);
    if (m_bTextRectValid)
        PaintText(dc);
    PaintItems(dc, ptCursor);
    return true;
}

void CStatusBarWnd::PaintText(VXDrawContext& dc)
{
    const HDC hDC = dc.GetDC();
    if (!hDC || m_rcText.IsRectEmpty())
        return;
    RECT rc = m_rcText.ToRECT();
    const CVXSkinning* pSkinning = GetSkinning(false);
    // With a skin item behind the text, the item is inset 3 pixels at top and bottom and the text
    // 6 at each side. A rectangle from 10 to 210 across and 0 to 22 down puts the item at 3 to 19
    // and the text at 16 to 204.
    if (const CVXSkinItem* pItem = pSkinning ? pSkinning->GetItem(u"TOOLBARS", u"StatusBar") : nullptr) {
        RECT rcItem{rc.left, rc.top + kTextItemInsetY, rc.right, rc.bottom - kTextItemInsetY};
        pItem->Draw(hDC, rcItem, 0, 255);
        rc.left += kTextItemInsetX;
        rc.right -= kTextItemInsetX;
    }
    const int nAlignment = StatusTextInt(u"TextAlignment", DT_CENTER);
    const int nColor = StatusTextInt(u"TextColor", -1);
    SetBkMode(hDC, TRANSPARENT);
    // -1 stands for a missing skin colour and leaves the device context's current text colour in
    // place.
    if (nColor != -1)
        SetTextColor(hDC, static_cast<COLORREF>(nColor));
    // DT_VCENTER works only together with DT_SINGLELINE; text that is too long ends in an
    // ellipsis.
    DrawTextW(hDC, m_strText.GetString(), -1, &rc,
              static_cast<UINT>(nAlignment) | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

void InstallMainParts()
{
    // Static because its address is handed out and must stay valid after this function returns. It
    // is built from the services in place at the first call, so those must be installed earlier.
    static CViewStatusFeed s_feed(GetFileListOpsServices());
    SetFileListOpsServices(&s_feed);
    // An empty play request takes the view's files: the library file list that command 33000
    // has the current view fill.
    SPlayerZoneServices zoneServices;
    // The services are looked up when the list is requested, not now. Without a library file list
    // the output is left as it was.
    zoneServices.fnGetCurrentFileList = [](CMediaInfoArray& out) {
        if (const CMediaInfoArray* pFiles = GetFileListOpsServices().GetLibraryFileList())
            out.CopyRange(*pFiles, 0, kRangeToEnd);
    };
    AddPlayerZoneServices(std::move(zoneServices));
    SetStatusBarMaker([](const VXWndRef& refParent) -> VXWndPtr<VXWnd> {
        auto spBar = MakeVXWnd<CStatusBarWnd>();
        if (!spBar->CreateBar(refParent))
            return nullptr;
        return spBar;
    });
    SetFamilyWindowMaker(
        [](EFamilyWindow eWindow, const VXWndRef& refParent, CHVToolbarWnd* pMenuBar) -> VXWndPtr<VXWnd> {
            // Any value other than TopBar makes the source strip, so a new family window needs its
            // own branch here. A window that can't be created gives the caller null.
            if (eWindow == EFamilyWindow::TopBar) {
                auto spBar = MakeVXWnd<CTopBarWnd>(pMenuBar);
                if (!spBar->CreateBar(refParent))
                    return nullptr;
                return spBar;
            }
            auto spSource = MakeVXWnd<CSourceWnd>();
            if (!spSource->CreateSourceWindow(refParent))
                return nullptr;
            return spSource;
        });
}
