#include "ui/main/mainparts/StatusBarWnd.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/tools/Skinning.h"
#include "system/tools/Translation.h"
#include "ui/main/mainparts/ViewStatusFeed.h"
#include "ui/main/uicore/HVMainUIHelper.h"
#include "app/core/HVCore.h"
#include "app/core/UICore.h"

namespace {

constexpr char16_t kFrameWindow[] = u"MainFrame";
constexpr char16_t kTextSection[] = u"TOOLBARS::StatusBar";
constexpr int kBorderGap = 4;
constexpr int kTextItemInsetY = 3;
constexpr int kTextItemInsetX = 6;
constexpr int kRecalcLayoutCommand = 30017;
constexpr LPARAM kUpdateLayoutBit = 0x10;

int SkinItemWidth(const char16_t* pszItem)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    const CVXSkinItem* pItem = pSkinning ? pSkinning->GetItem(kFrameWindow, pszItem) : nullptr;
    if (!pItem)
        return 0;
    const SIZE size = pItem->GetSize();
    return size.cx < 0 ? -size.cx : size.cx;
}

int SkinInt(const char16_t* pszKey, int nDefault)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    return pSkinning ? pSkinning->GetInt(kTextSection, pszKey, nDefault) : nDefault;
}

} // namespace

CStatusBarWnd::CStatusBarWnd() : m_strText(Translate(u"Ready"))
{
    SetSkinNames(kFrameWindow, u"BottomBorder");
}

CStatusBarWnd::~CStatusBarWnd() = default;

bool CStatusBarWnd::CreateBar(const VXWndRef& refParent)
{
    return CreateChildWindow(this, CWString(), CMainUIPartWnd::c_pszClassName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                             VXRect(), refParent);
}

void CStatusBarWnd::SetStatusText(const CWString& strText)
{
    if (m_strText == strText)
        return;
    m_strText = strText;
    LogLine(eLogGeneral, u"CStatusBarWnd", u"Status: %s", m_strText);
    if (GetHwnd())
        ::InvalidateRect(GetHwnd(), nullptr, FALSE);
}

void CStatusBarWnd::OnCreateChildren()
{
    CSkinBarWnd::OnCreateChildren();
    auto spToolbar = MakeVXWnd<CHVToolbarWnd>(BarKindBottom);
    if (spToolbar->Create(VXWndRef::FromHwnd(GetHwnd()), nullptr, nullptr))
        m_spToolbar = std::move(spToolbar);
}

void CStatusBarWnd::OnDestroy()
{
    if (m_spToolbar && m_spToolbar->GetHwnd() && ::IsWindow(m_spToolbar->GetHwnd()))
        m_spToolbar->Destroy();
    m_spToolbar.reset();
    CSkinBarWnd::OnDestroy();
}

LRESULT CStatusBarWnd::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    const int nCode = static_cast<int>(wParam);
    if (nCode == kRecalcLayoutCommand || (nCode == HVC_UPDATE_VIEW && (lParam & kUpdateLayoutBit))) {
        RecalcLayout(true);
        return 1;
    }
    return nCode == HVC_UPDATE_VIEW ? 1 : CSkinBarWnd::OnHVCommand(wParam, lParam);
}

void CStatusBarWnd::LayoutChildren(VXLayoutRect& area)
{
    ResetAllItems();
    m_rcText = VXRect();
    m_bTextRectValid = true;
    VXRect rc = area.GetArea(1);
    rc.left += SkinItemWidth(u"LeftBorder") + kBorderGap;
    rc.right -= SkinItemWidth(u"RightBorder") + kBorderGap;
    // The display view keeps the toolbar and the text where they were.
    const CHVUICore* pUICore = GetUICore();
    const int nMode = pUICore ? pUICore->GetMode() : kUIModeStandard;
    if (nMode == kUIModeDisplayWindowed || nMode == kUIModeDisplayFullScreen)
        return;
    if (m_spToolbar && m_spToolbar->GetHwnd()) {
        const VXSize ideal = m_spToolbar->GetIdealSize();
        const int nWidth = std::max(0, std::min(ideal.cx, rc.Width() - kStatusTextMinimumWidth));
        const int nTop = rc.top + (rc.Height() - ideal.cy) / 2;
        ::SetWindowPos(m_spToolbar->GetHwnd(), nullptr, rc.left, nTop, nWidth, ideal.cy, SWP_NOZORDER);
        rc.left += nWidth;
    }
    if (const CVXSkinning* pSkinning = GetSkinning(false)) {
        rc.top += pSkinning->GetInt(u"MainFrame::BottomBorder", u"TopDeadPixels", 0);
        rc.bottom -= pSkinning->GetInt(u"MainFrame::BottomBorder", u"BottomDeadPixels", 0);
    }
    m_rcText = rc;
}

VXSize CStatusBarWnd::GetIdealSize()
{
    const VXSize size = CSkinBarWnd::GetIdealSize();
    return size.cy > 0 ? size : VXSize(-1, kStatusBarPlainHeight);
}

bool CStatusBarWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    CSkinBarWnd::PaintContent(dc, rcClient, ptCursor);
    if (m_bTextRectValid)
        PaintText(dc);
    return true;
}

void CStatusBarWnd::PaintText(VXDrawContext& dc)
{
    const HDC hDC = dc.GetDC();
    if (!hDC || m_rcText.IsRectEmpty())
        return;
    RECT rc = m_rcText.ToRECT();
    const CVXSkinning* pSkinning = GetSkinning(false);
    if (const CVXSkinItem* pItem = pSkinning ? pSkinning->GetItem(u"TOOLBARS", u"StatusBar") : nullptr) {
        RECT rcItem{rc.left, rc.top + kTextItemInsetY, rc.right, rc.bottom - kTextItemInsetY};
        pItem->Draw(hDC, rcItem, 0, 255);
        rc.left += kTextItemInsetX;
        rc.right -= kTextItemInsetX;
    }
    const int nAlignment = SkinInt(u"TextAlignment", DT_CENTER);
    const int nColor = SkinInt(u"TextColor", -1);
    SetBkMode(hDC, TRANSPARENT);
    if (nColor != -1)
        SetTextColor(hDC, static_cast<COLORREF>(nColor));
    DrawTextW(hDC, m_strText.GetString(), -1, &rc,
                static_cast<UINT>(nAlignment) | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

void InstallMainParts()
{
    static CViewStatusFeed s_feed(GetFileListOpsServices());
    SetFileListOpsServices(&s_feed);
    SetStatusBarMaker([](const VXWndRef& refParent) -> VXWndPtr<VXWnd> {
        auto spBar = MakeVXWnd<CStatusBarWnd>();
        if (!spBar->CreateBar(refParent))
            return nullptr;
        return spBar;
    });
}
