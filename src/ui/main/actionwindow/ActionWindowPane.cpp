/*
 * Runs one pane of the action window: a header strip with buttons and a title, and below it a page
 * inside a scroller. LayoutChildren computes the item rectangles that painting, tool tips and
 * clicks then share, and a click goes through ItemAt to OnHeaderItem. The owner decides which pane
 * is expanded and carries out layouts and page updates, so the pane asks it rather than acting
 * alone. The updating, updated and saving flags keep saves and updates from nesting. Code that
 * needs the page's window goes through GetLivePage, which is null before creation and after
 * destruction.
 */
#include "ui/main/actionwindow/ActionWindowPane.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/UICore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsSkinning.h"
#include "system/settings/Preferences.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"
#include "system/tools/Translation.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPageFactory.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/actionwindow/ScrollContainerWnd.h"
#include "ui/main/commands/KeyboardInput.h"
#include "ui/main/commands/ResourceHelper.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/uicore/UICoreWindows.h"

namespace {

constexpr int kPaneChangeGroupThreshold = 100;
constexpr int kNotifyGeneralChange = 34000;
constexpr int kNotifySaveChanges = 34009;
constexpr int kUpdateViewsPageBit = 2;
constexpr int kToolTipMs = 4000;
constexpr int kDimOpacity = 70;
constexpr const char16_t* kSkinWindow = u"ActionWindow";
// Indexed by the PaneItem values, so the order must match them. The same strings name the skin's
// button pictures and, translated, serve as tool tips; the title has neither.
constexpr const char16_t* kItemNames[PaneItemCount] = {u"Close", u"Restore", u"Minimize", u"Back", u"Tools", u""};
// Plain glyphs where the skin has no button pictures.
constexpr const char16_t* kItemGlyphs[PaneItemCount] = {u"x", u"+", u"-", u"<", u"=", u""};
constexpr const char16_t* kRightSplitterLock = u"Splitter - Lock Mode (Main Frame - Right View)";

// Right and bottom edges are outside, so a point on the border of two touching rectangles hits
// just one of them.
bool Contains(const RECT& rc, VXPoint pt)
{
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

bool IsEmptyRect(const RECT& rc)
{
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

// Null without a skin or without the item; callers then fall back to plain drawing or sizes.
const CVXSkinItem* PaneSkinItem(const char16_t* pszItem)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    return pSkinning ? pSkinning->GetItem(kSkinWindow, pszItem) : nullptr;
}

// The Close picture sets the size for all the buttons. Without a usable one they are squares of
// the header's height: a 20 pixel header gives 20 by 20.
SIZE ButtonSize(int nHeaderHeight)
{
    if (const CVXSkinItem* pItem = PaneSkinItem(u"Close"); pItem && pItem->GetSize().cx > 0)
        return pItem->GetSize();
    return SIZE{nHeaderHeight, nHeaderHeight};
}

} // namespace

CActionWindowPane::CActionWindowPane(CActionWindows& owner, const CWString& strName, const CWString& strParameter)
    : owner(owner), name(strName), parameter(strParameter)
{
}

CActionWindowPane::~CActionWindowPane() = default;

// True means the pane's own window exists; the page may still have failed to create its window, in
// which case GetLivePage stays null. The router registration is undone in OnDestroy.
bool CActionWindowPane::CreatePane(const CMediaInfoArray* pFiles)
{
    if (!VXWnd::CreateChildWindow(this, CWString(), c_pszClassName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, VXRect(),
                                  VXWndRef::FromWnd(&owner)))
        return false;
    CreatePage(pFiles);
    if (CHVRouter* pRouter = GetRouter())
        pRouter->RegisterWindow(GetHwnd());
    return true;
}

// The page's window comes first because the scroller is created around it. Initial files are
// dropped last, through the same path as a user's drop, which needs a live page.
void CActionWindowPane::CreatePage(const CMediaInfoArray* pFiles)
{
    page = MakeActionWindowPage(*this, name, parameter);
    if (!page->Create(VXWndRef::FromWnd(this)))
        return;
    scroller = MakeVXWnd<CScrollContainerWnd>();
    scroller->Create(VXWndRef::FromWnd(this), VXWndRef::FromWnd(page.get()));
    EnableDrop(GetHwnd(), true, nullptr);
    EnsureToolTip(kToolTipMs);
    if (pFiles)
        DropFiles(*pFiles);
}

IActionWindowPage* CActionWindowPane::GetLivePage() const
{
    return page && page->HasWindow() ? page.get() : nullptr;
}

// While the page fills itself, updating makes MaySave refuse, so a save set off by the update
// cannot write half-filled fields. The result is 1 even without a page.
int CActionWindowPane::UpdatePage(int nReason)
{
    IActionWindowPage* pPage = GetLivePage();
    if (!pPage)
        return 1;
    updating = true;
    pPage->Update(nReason);
    updating = false;
    updated = true;
    return 1;
}

void CActionWindowPane::UpdateIfExpanded()
{
    if (GetLivePage() && IsExpanded())
        owner.UpdateExpandedPage(kActionPageUpdateShown);
}

void CActionWindowPane::RelayoutIfExpanded()
{
    if (GetLivePage() && IsExpanded()) {
        owner.SetLayoutDirty();
        owner.Relayout();
    }
}

// updated stays false until the first UpdatePage has finished, so a page that was never filled is
// not saved. saving blocks a second save from inside the first.
bool CActionWindowPane::MaySave() const
{
    return !saving && !updating && updated && GetLivePage() && IsExpanded();
}

// The group is opened before the page writes, so that its file changes are confirmed together;
// false means they were not confirmed. Without a library the page still saves and the result is
// true. Call it only after MaySave, since page is used unchecked.
bool CActionWindowPane::SaveInChangeGroup()
{
    HVDB* pLibrary = GetHVDB();
    CMediaFileMap* pMap = pLibrary ? pLibrary->GetFileMap() : nullptr;
    if (pMap)
        pMap->BeginChangeGroup();
    page->SaveChanges();
    return pMap ? pMap->ConfirmChangeGroup(kPaneChangeGroupThreshold) : true;
}

// Returns 0 if no save was allowed and 1 if one was tried, even when the change group was not
// confirmed; in that case no view is updated.
int CActionWindowPane::SaveChanges(bool bSendUpdate, bool bUpdateAfter)
{
    if (!MaySave())
        return 0;
    // Held through the notifications below as well, so the HVC_UPDATE_VIEW handler does not
    // refresh this page in the middle of its own save.
    saving = true;
    if (SaveInChangeGroup()) {
        if (bSendUpdate)
            SendHVCommandArgs(HVC_UPDATE_VIEW, 0, -1);
        if (bUpdateAfter)
            owner.UpdateExpandedPage(kActionPageUpdateShown);
    }
    saving = false;
    return 1;
}

// Also sets the scroller's content size, so a call has an effect beyond its result. A page that
// does not scroll passes -1 instead of its preferred height.
int CActionWindowPane::GetHeight()
{
    IActionWindowPage* pPage = GetLivePage();
    const bool bExpandedWithPage = pPage && IsExpanded();
    const int nPreferred = bExpandedWithPage ? pPage->GetPreferredHeight() : 0;
    if (bExpandedWithPage && scroller)
        scroller->SetContentSize(-1, pPage->IsScrollable() ? nPreferred : -1);
    return ActionPaneHeight(owner.GetMetrics(), bExpandedWithPage, nPreferred);
}

void CActionWindowPane::GetTitle(CWString& strTitle) const
{
    strTitle.Empty();
    if (IActionWindowPage* pPage = GetLivePage())
        pPage->GetTitle(strTitle);
}

int CActionWindowPane::GetIndex() const
{
    return owner.IndexOf(this);
}

bool CActionWindowPane::IsExpanded() const
{
    return owner.IsExpandedPane(this);
}

void CActionWindowPane::BringIntoView()
{
    // A lock value of 1 is reset to 0 and a new layout requested before the header starts to
    // blink.
    if (g_PreferencesKey.ReadInt(kRightSplitterLock, 0) == 1) {
        g_PreferencesKey.WriteInt(kRightSplitterLock, 0);
        GetMainUIWindowHost().RequestLayout();
    }
    blinkClock = 0;
    if (GetHwnd())
        ::SetTimer(GetHwnd(), kActionPaneBlinkTimer, kActionPaneBlinkMs, nullptr);
}

// Dim in the second half of each second: a clock of 499 is normal, 500 to 999 dim, 1000 normal
// again. The resting value -1 is never dim.
bool CActionWindowPane::IsHeaderDim() const
{
    return blinkClock >= 0 && blinkClock % 1000 >= 500;
}

// The clock counts ticks, not measured time. Blinking ends when the cursor is over the pane, the
// pane is no longer expanded or the end time has passed.
void CActionWindowPane::OnBlinkTick()
{
    blinkClock += static_cast<int>(kActionPaneBlinkMs);
    POINT ptCursor{};
    ::GetCursorPos(&ptCursor);
    const bool bCursorInside = IsWindow() && Contains(GetWindowRect().ToRECT(), VXPoint(ptCursor.x, ptCursor.y));
    if (bCursorInside || !IsExpanded() || blinkClock > kActionPaneBlinkEndMs) {
        if (GetHwnd())
            ::KillTimer(GetHwnd(), kActionPaneBlinkTimer);
        // Reset before the Invalidate below, so that the last repaint draws the header undimmed.
        blinkClock = -1;
    }
    Invalidate();
}

// The page has a window of its own, so it has to be invalidated separately from the pane.
void CActionWindowPane::Invalidate()
{
    if (IsWindow())
        InvalidateRect(nullptr, false);
    if (GetLivePage())
        page->InvalidateRect(nullptr, false);
}

// CanClose is asked first because ConfirmClose can have effects: the waiting page disables its
// button and refuses. The close message is posted, not sent, so the pane is not torn down inside
// its own click handler. The cast to the interface comes before WPARAM because a base pointer can
// differ from this; the receiver must read back that same type.
int CActionWindowPane::RequestClose()
{
    IActionWindowPage* pPage = GetLivePage();
    if (!pPage || !pPage->CanClose() || !pPage->ConfirmClose())
        return 0;
    ::PostMessageW(owner.GetHwnd(), CActionWindowPage::GetCloseMessage(),
                   reinterpret_cast<WPARAM>(static_cast<IVXActionWindowPageOwner*>(this)), 0);
    return 1;
}

// Has the page describe what it would do with the files, then carries that out at once without
// asking the user. There is no cursor position here, hence the point -1, -1.
int CActionWindowPane::DropFiles(const CMediaInfoArray& files)
{
    IActionWindowPage* pPage = GetLivePage();
    if (!pPage)
        return 0;
    CTransferData transfer;
    transfer.SetFiles(files, 0, nullptr);
    transfer.m_bFromDrag = 0;
    transfer.m_ptDrop = POINT{-1, -1};
    pPage->DescribeDrop(transfer);
    return ExecuteTransfer(transfer);
}

int CActionWindowPane::FillTransferChoices(CTransferData& transfer)
{
    IActionWindowPage* pPage = GetLivePage();
    if (!pPage)
        return 0;
    // A transfer may have been offered elsewhere before, so earlier actions are removed before the
    // page adds its own.
    transfer.ClearActions();
    return pPage->DescribeDrop(transfer);
}

int CActionWindowPane::ExecuteTransfer(CTransferData& transfer)
{
    IActionWindowPage* pPage = GetLivePage();
    if (!pPage)
        return 0;
    const int nHandled = pPage->Drop(transfer);
    // A mere query changes nothing, so the page is refreshed only after a real transfer that it
    // handled.
    if (nHandled && transfer.m_bQuery == 0)
        owner.UpdateExpandedPage(kActionPageUpdateShown);
    return nHandled;
}

void CActionWindowPane::ShowMenu(VXPoint ptScreen)
{
    IActionWindowPage* pPage = GetLivePage();
    if (!pPage)
        return;
    // Pending edits are written first, so that menu commands meet the saved values. The outcome is
    // ignored and the menu opens either way; the update at the end picks up what a command
    // changed.
    if (MaySave()) {
        saving = true;
        SaveInChangeGroup();
        saving = false;
    }
    CHVMenu menu(1, 1, VXWndRef::FromWnd(this));
    pPage->FillMenu(menu);
    menu.TrackAtPoint(1, ptScreen.x, ptScreen.y);
    owner.UpdateExpandedPage(kActionPageUpdateShown);
}

void CActionWindowPane::OnHeaderItem(int nItem)
{
    IActionWindowPage* pPage = GetLivePage();
    if (!pPage)
        return;
    LogLine(eLogGeneral, u"CActionWindowPane::OnHeaderItem", u"Header item %d of '%s'", nItem, name);
    switch (nItem) {
    case PaneItemClose:
        RequestClose();
        break;
    case PaneItemRestore:
        owner.ExpandPane(GetIndex(), false);
        break;
    case PaneItemMinimize:
        // Set before the collapse, so the owner can already see it in ExpandPane. Index -1 names
        // no pane.
        minimisedByUser = true;
        owner.ExpandPane(-1, false);
        break;
    case PaneItemBack:
        if (!pPage->CanGoBack())
            break;
        // On a collapsed pane Back only expands it; the page itself goes back on a press while it
        // is expanded.
        if (IsExpanded())
            pPage->GoBack();
        else
            owner.ExpandPane(GetIndex(), false);
        break;
    case PaneItemTools: {
        // The item rectangle is in client coordinates and the menu wants screen ones; it opens at
        // the button's lower left corner.
        const VXRect rc = ClientToScreenRect(VXRect(GetItemRect(PaneItemTools)));
        ShowMenu(VXPoint(rc.left, rc.bottom));
        break;
    }
    case PaneItemTitle:
        if (!IsExpanded())
            owner.ExpandPane(GetIndex(), false);
        break;
    default:
        break;
    }
}

CWString CActionWindowPane::GetItemToolTip(int nItem) const
{
    if (nItem >= PaneItemClose && nItem < PaneItemTitle)
        return Translate(kItemNames[nItem]);
    // The title has a tip only while the pane is collapsed, since only then does a click on it do
    // something.
    if (nItem != PaneItemTitle || IsExpanded())
        return CWString();
    CWString strTitle;
    GetTitle(strTitle);
    CWString strTip;
    strTip.Format(Translate(u"Show '%s'").GetString(), strTitle);
    return strTip;
}

// Buttons that the header state leaves out have empty rectangles and are skipped. The lowest index
// wins, so a button goes before the title; -1 means no item.
int CActionWindowPane::ItemAt(VXPoint pt) const
{
    for (int nItem = 0; nItem < PaneItemCount; ++nItem) {
        if (!IsEmptyRect(m_arcItems[static_cast<size_t>(nItem)]) &&
            Contains(m_arcItems[static_cast<size_t>(nItem)], pt))
            return nItem;
    }
    return -1;
}

CWString CActionWindowPane::GetToolTipText(VXPoint pt)
{
    const int nItem = ItemAt(pt);
    return nItem < 0 ? CWString() : GetItemToolTip(nItem);
}

HWND CActionWindowPane::GetOwnerWindow() const
{
    return owner.GetHwnd();
}

bool CActionWindowPane::PreTranslateForPage(MSG* pMsg)
{
    return pMsg && OpenMenuOnRightClick(*pMsg);
}

// True means the click was used up by the menu. Every test before that returns false and leaves
// the message to its normal handling: a popup or text input at work, a foreign control in focus,
// UI modes 2 and 3, or a page that declines, as the tag page does.
bool CActionWindowPane::OpenMenuOnRightClick(const MSG& msg)
{
    if (msg.message != WM_RBUTTONDOWN)
        return false;
    IActionWindowPage* pPage = GetLivePage();
    if (!pPage)
        return false;
    CHVResourceHelper* pHelper = GetResourceHelper();
    if (pHelper &&
        (pHelper->GetIsModalPopupShowing() || pHelper->IsTextInputFocused() || pHelper->IsForeignControlFocused()))
        return false;
    CHVUICore* pUICore = GetUICore();
    const int nMode = pUICore ? NormalizeUIMode(pUICore->GetMode()) : 0;
    if (nMode == 2 || nMode == 3)
        return false;
    // Window classes registered by MFC at run time start with "Afx:"; with the focus in one of
    // those the click is left alone.
    if (HWND hFocus = ::GetFocus()) {
        const CWString strClass = VXBasicWnd(hFocus).GetClassNameText();
        if (strClass.GetLength() >= 4 && strClass.Left(4).CompareNoCase(u"Afx:") == 0)
            return false;
    }
    if (!pPage->AllowContextMenu())
        return false;
    POINT ptCursor{};
    ::GetCursorPos(&ptCursor);
    ShowMenu(VXPoint(ptCursor.x, ptCursor.y));
    return true;
}

void CActionWindowPane::PaintPageBackground(VXDrawContext& dc, const VXRect& /*rcScreen*/)
{
    if (!dc.GetDC() || !dc.GetImage())
        return;
    FillSolidRect(dc.GetDC(), VXRect(0, 0, dc.GetImage()->GetWidth(), dc.GetImage()->GetHeight()),
                  ActionWindowColour(kActionColourPageFace));
}

// With a 300 by 200 client area, margins of 4 and a header of 20, the header is 4,4 to 296,24 and
// the page 4,24 to 296,196.
void CActionWindowPane::LayoutChildren(VXLayoutRect& /*area*/)
{
    const SActionWindowMetrics& metrics = owner.GetMetrics();
    RECT rc = GetClientRect().ToRECT();
    rc.left += metrics.templateMargins.left;
    rc.top += metrics.templateMargins.top;
    rc.right -= metrics.templateMargins.right;
    rc.bottom -= metrics.templateMargins.bottom;
    m_rcHeader = RECT{rc.left, rc.top, rc.right, rc.top + metrics.headerHeight};
    // In a collapsed pane the header can reach below the client area; the maximum then gives the
    // page a height of zero instead of a negative one.
    m_rcPage = RECT{rc.left, m_rcHeader.bottom, rc.right, std::max(rc.bottom, m_rcHeader.bottom)};
    IActionWindowPage* pPage = GetLivePage();
    const bool bExpanded = IsExpanded();
    if (pPage && scroller) {
        // The page itself stays shown; expanding and collapsing switch only the scroller.
        page->ShowWindow(SW_SHOW);
        scroller->ShowWindow(bExpanded ? SW_SHOW : SW_HIDE);
        if (bExpanded)
            scroller->SetRect(VXRect(m_rcPage));
    }
    SActionPaneHeaderState state;
    state.expanded = bExpanded;
    state.canClose = pPage && pPage->CanClose();
    state.canGoBack = pPage && pPage->CanGoBack();
    state.hasTools = pPage && pPage->HasTools();
    state.buttonSize = ButtonSize(metrics.headerHeight);
    // Hit tests, the Tools menu position and painting all read these rectangles, so they are
    // renewed before the repaint is requested.
    m_arcItems = ActionPaneHeaderRects(state, m_rcHeader);
    InvalidateRect(nullptr, false);
}

void CActionWindowPane::DrawHeader(VXDrawContext& dc, const VXRect& rcClient)
{
    const HDC hDC = dc.GetDC();
    const bool bExpanded = IsExpanded();
    const int nOpacity = IsHeaderDim() ? kDimOpacity : 255;
    if (const CVXSkinItem* pTemplate = PaneSkinItem(u"Template")) {
        // State 0 is expanded and 1 collapsed, limited to the last state present: a picture with a
        // single state uses 0 for both.
        const int nState = std::min(bExpanded ? 0 : 1, pTemplate->GetStateCount() - 1);
        pTemplate->Draw(hDC, rcClient.ToRECT(), nState, nOpacity);
    } else {
        FillSolidRect(hDC, rcClient, ActionWindowColour(kActionColourPaneFrame));
        FillSolidRect(hDC, VXRect(m_rcHeader),
                      IsHeaderDim() ? ActionWindowColour(kActionColourPageFace)
                                    : ActionWindowColour(bExpanded ? kActionColourTitleBack : kActionColourCollapsed));
        if (bExpanded && !IsEmptyRect(m_rcPage))
            FillSolidRect(hDC, VXRect(m_rcPage), ActionWindowColour(kActionColourPageFace));
    }
    for (int nItem = PaneItemClose; nItem < PaneItemTitle; ++nItem) {
        const RECT& rcItem = m_arcItems[static_cast<size_t>(nItem)];
        if (IsEmptyRect(rcItem))
            continue;
        if (const CVXSkinItem* pButton = PaneSkinItem(kItemNames[nItem]))
            pButton->Draw(hDC, rcItem, 0, 255);
        else
            DrawSkinText(hDC, kItemGlyphs[nItem], VXRect(rcItem), kSkinTextCentreH | kSkinTextCentreV, nullptr,
                         ActionWindowColour(kActionColourTitleText));
    }
    CWString strTitle;
    GetTitle(strTitle);
    DrawSkinText(hDC, strTitle.View(), VXRect(m_arcItems[PaneItemTitle]), kSkinTextCentreH | kSkinTextCentreV, nullptr,
                 ActionWindowColour(kActionColourTitleText));
}

bool CActionWindowPane::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint /*ptCursor*/)
{
    // Must come first: a dimmed template is drawn with opacity 70 of 255 and lets this background
    // show through.
    DrawParentBackground(dc, rcClient, true);
    DrawHeader(dc, rcClient);
    return true;
}

LRESULT CActionWindowPane::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    const int nCode = static_cast<int>(wParam);
    IActionWindowPage* pPage = GetLivePage();
    switch (nCode) {
    case kNotifyGeneralChange:
        if (pPage)
            pPage->OnGeneralChange();
        return 1;
    case HVC_UPDATE_VIEW: {
        CHVResourceHelper* pHelper = GetResourceHelper();
        const bool bEditFocused = pHelper && pHelper->IsTextInputFocused();
        // An lParam of -1 has every bit set and so passes the page bit test. The update is skipped
        // during this pane's own save and while a text input has the focus, as it could replace
        // what is being typed.
        if (pPage && IsExpanded() && (lParam & kUpdateViewsPageBit) && !saving && !bEditFocused)
            owner.UpdateExpandedPage(kActionPageUpdateViews);
        return 0;
    }
    case kNotifySaveChanges:
        // Saves and refreshes the page but sends no view update of its own.
        return SaveChanges(false, true);
    case HVC_NOTIFY_SKIN_CHANGED:
        RecalcLayout(true);
        return 1;
    default:
        return 0;
    }
}

void CActionWindowPane::OnTimer(UINT_PTR nId)
{
    if (nId == kActionPaneBlinkTimer) {
        OnBlinkTick();
        return;
    }
    VXItemHostWnd::OnTimer(nId);
}

void CActionWindowPane::OnLButtonUp(VXPoint pt)
{
    VXItemHostWnd::OnLButtonUp(pt);
    const int nItem = ItemAt(pt);
    if (nItem >= 0)
        OnHeaderItem(nItem);
}

// Focus given to the pane is handed on to the page, so keys reach the page.
void CActionWindowPane::OnSetFocus(const VXWndRef& refLosing)
{
    VXItemHostWnd::OnSetFocus(refLosing);
    if (GetLivePage())
        ::SetFocus(page->GetHwnd());
}

// Taken down in reverse order of creation's dependencies: the page, then the scroller built around
// it, then drop and router registration, which need the pane's handle, and the base class last.
// Once the page is reset, GetLivePage returns null, so late calls do nothing to it.
void CActionWindowPane::OnDestroy()
{
    if (page && page->HasWindow())
        page->Destroy();
    page.reset();
    if (scroller && scroller->IsWindow())
        scroller->Destroy();
    scroller.reset();
    EnableDrop(GetHwnd(), false, nullptr);
    if (CHVRouter* pRouter = GetRouter(); pRouter && GetHwnd())
        pRouter->UnregisterWindow(GetHwnd());
    VXItemHostWnd::OnDestroy();
}
