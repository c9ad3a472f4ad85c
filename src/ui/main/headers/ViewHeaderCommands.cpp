// The view header after creation: refreshing, the title bar and its menu, clicks, the tab
// row, the command bus, the rollup, docking and playing the shown files.
#include "ui/main/headers/ViewHeaderWnd.h"

#include <algorithm>
#include <utility>

#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Paint.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/framework/filelist/ThumbnailSlider.h"
#include "ui/framework/lists/BorderRow.h"
#include "ui/main/headers/ViewHeaderCollapseItem.h"
#include "ui/main/headers/ViewHeaderPlace.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/uicore/ViewTabs.h"

namespace {

constexpr int kCollectAll = 3;
constexpr int kAutoMenuGraceMs = 500;

// Puts the pane's name in place of %s in the setting's pattern, so each pane keeps its own
// rolled-up state. HandleRollup writes and AttachToLayout reads through this, and both must pass
// the same name to meet.
CWString RollupSettingName(const CWString& strPaneName)
{
    CWString strName(CViewHeaderWnd::c_pszRollupSetting);
    strName.Replace(u"%s", strPaneName.View());
    return strName;
}

// The receiver of 30016 adopts the request; a post that fails frees it here.
void PostPlayFileList(std::unique_ptr<CPlayRequest> spRequest)
{
    if (PostHVCommandArgs(HVC_PLAY_FILE_LIST, reinterpret_cast<intptr_t>(spRequest.get())))
        (void)spRequest.release();
}

SHeaderLinkServices& HeaderLinkServices()
{
    // Built at the first call, so the services can be installed at any point of start-up; until
    // SetHeaderLinkServices runs the functions are unset, which is why callers test one before
    // they call it.
    static SHeaderLinkServices s_services;
    return s_services;
}

} // namespace

void SetHeaderLinkServices(SHeaderLinkServices services)
{
    HeaderLinkServices() = std::move(services);
}

CCustomizeLinksButton::CCustomizeLinksButton()
{
    SetString(u"Name", c_pszName);
    SetString(u"Text", Translate(u"Customize Links..."));
    SetInt(u"Flags", kBarItemLink);
}

void CCustomizeLinksButton::Press() const
{
    if (const SHeaderLinkServices& services = HeaderLinkServices(); services.fnCustomize)
        services.fnCustomize();
}

int CViewHeaderWnd::IsUpdateNotification(int nCode, intptr_t)
{
    // A subclass can widen this list. OnHVCommand asks here before its own switch, so a code
    // answered with 1 leads to UpdateUI and never reaches the switch.
    return nCode == HVC_UPDATE_VIEW || nCode == HVC_VIEW_SETTINGS_APPLIED ? 1 : 0;
}

void CViewHeaderWnd::UpdateCollapseItem()
{
    if (m_pCollapseItem)
        m_pCollapseItem->SetString(u"Tessark Item Name",
                                   CWString(m_nExpanded ? u"CollapseArrowsUp" : u"CollapseArrowsDown"));
}

// Rebuilds what the header shows from the place: colours first, then the title and links, then the
// subclass's part, and the layout last, because the widths of the bars follow from their new
// items. Before the window exists just the layout and the repaint are left out.
void CViewHeaderWnd::UpdateUI()
{
    // While this is set, OnEditKillFocusCommand does not commit the description, so a focus change
    // caused by the refresh is not taken for the user's edit.
    m_nUpdating = 1;
    LoadSkinSettings(false);
    if (CanRollUp())
        UpdateCollapseItem();
    if (m_spTitleBar) {
        m_spTitleBar->ClearItems();
        m_spTitleBar->AddItem(CWString(u"Title"), PlaceHeaderText(m_pViewInfo), 0, PlaceHasMenu(m_pViewInfo));
        m_spTitleBar->MarkForLayout();
    }
    (void)FillWebLinksBar();
    InternalUpdateUI(1);
    if (GetHwnd()) {
        RecalcLayout(true);
        InvalidateRect(nullptr, false);
    }
    m_nUpdating = 0;
}

// ---- Menus

int CViewHeaderWnd::FillItemMenu(CHVMenu& menu, const CWString& strItem)
{
    if (strItem != u"Title" || !PlaceHasMenu(m_pViewInfo))
        return 0;
    const VXWndRef refTarget = m_pListWnd ? VXWndRef::FromWnd(m_pListWnd) : VXWndRef::FromWnd(this);
    return PlaceFillMenu(m_pViewInfo, menu, refTarget);
}

int CViewHeaderWnd::OnBarItemMenu(CHVBarWnd* pBar, const CWString& strItem, const VXRect& rcScreen, int nFlags)
{
    if (!pBar || (pBar != m_spTitleBar.get() && pBar != m_spWebLinksBar.get()))
        return 0;
    CHVMenu menu(1, 1, VXWndRef::FromWnd(this));
    // A menu the resting pointer opened closes when the pointer leaves it soon after.
    menu.GetKitMenu().ownerGraceMs = (nFlags & kToolbarHowAutoMenu) != 0 ? kAutoMenuGraceMs : -1;
    if (!FillItemMenu(menu, strItem))
        return 0;
    LogLine(eLogGeneral, u"CViewHeaderWnd", u"Menu of the path element %s", strItem.GetString());
    menu.TrackAt(1, rcScreen);
    return 1;
}

int CViewHeaderWnd::FillWebLinksBar()
{
    if (!m_spWebLinksBar)
        return 0;
    m_spWebLinksBar->ClearItems();
    m_aWebLinks.clear();
    // Remembered with the fill so that the timer in WindowProc can tell a stale bar: filled at
    // count 4, the bar is refilled at the first check that finds 5.
    m_nWebLinksFillCount = m_pListWnd ? m_pListWnd->GetFillCount() : 0;
    CMediaInfoArray files;
    const SHeaderLinkServices& services = HeaderLinkServices();
    if (services.fnGetLinks && CollectLinkFiles(files))
        m_aWebLinks = services.fnGetLinks(files);
    // The links keep the bar's right end; the button goes before them.
    if (!m_aWebLinks.empty() && services.fnCustomize)
        m_spWebLinksBar->AddItem(std::make_unique<CCustomizeLinksButton>());
    // The item's name is the link's index in m_aWebLinks, "0", "1" and so on; OnBarItemChosen
    // parses it back, so the vector and the bar have to be refilled together.
    for (size_t i = 0; i < m_aWebLinks.size(); ++i)
        m_spWebLinksBar->AddItem(CWString::FormatNew(u"%d", static_cast<int>(i)), m_aWebLinks[i].strName, 0, false);
    m_spWebLinksBar->MarkForLayout();
    return 1;
}

int CViewHeaderWnd::OnBarItemChosen(CHVBarWnd* pBar, const CWString& strItem, int nFlags)
{
    // The title's only item opens the menu: only the links bar has something to choose.
    if (!pBar || pBar != m_spWebLinksBar.get())
        return 0;
    if (const auto* pButton = dynamic_cast<const CCustomizeLinksButton*>(pBar->FindItem(strItem))) {
        pButton->Press();
        return 1;
    }
    const int nIndex = ParseLeadingInt(strItem.View());
    const SHeaderLinkServices& services = HeaderLinkServices();
    CMediaInfoArray files;
    // The files are collected anew, so the link runs on what the list holds at the click, not at
    // the last fill. An index outside the vector or an empty list runs nothing and answers 0.
    if (!services.fnRunLink || nIndex < 0 || nIndex >= static_cast<int>(m_aWebLinks.size()) || !CollectLinkFiles(files))
        return 0;
    // The lowest bit of nFlags or a held Ctrl key asks for a new tab; GetKeyState reports a held
    // key in its high bit, hence the 0x8000.
    const bool bNewTab = (nFlags & 1) != 0 || (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    LogLine(eLogGeneral, u"CViewHeaderWnd", u"Link %s for %d files", m_aWebLinks[static_cast<size_t>(nIndex)].strName,
            files.GetCount());
    return services.fnRunLink(m_aWebLinks[static_cast<size_t>(nIndex)], files, bNewTab) ? 1 : 0;
}

void CViewHeaderWnd::OnBarContextMenu(CHVBarWnd* pBar, VXPoint ptScreen)
{
    if (pBar && pBar == m_spWebLinksBar.get()) {
        const SHeaderLinkServices& services = HeaderLinkServices();
        CHVMenu menu(1, 1, VXWndRef::FromWnd(this));
        VXMenuLevel* pRoot = menu.GetRootPopup();
        if (!pRoot || !services.fnCustomize)
            return;
        constexpr int kCustomizeItem = 1;
        pRoot->AddItem(kCustomizeItem, Translate(u"Customize Links..."), 0);
        menu.TrackAtPoint(0, ptScreen.x, ptScreen.y);
        if (menu.GetChosen().m_nId == kCustomizeItem)
            services.fnCustomize();
        return;
    }
    // The title stands in the active tab's cell: its right-click is the header's.
    ShowPlaceMenu(VXRect(ptScreen.x, ptScreen.y, ptScreen.x, ptScreen.y));
}

void CViewHeaderWnd::ShowPlaceMenu(const VXRect& rcScreen)
{
    if (!PlaceHasMenu(m_pViewInfo))
        return;
    CHVMenu menu(1, 1, VXWndRef::FromWnd(this));
    const VXWndRef refTarget = m_pListWnd ? VXWndRef::FromWnd(m_pListWnd) : VXWndRef::FromWnd(this);
    if (PlaceFillMenu(m_pViewInfo, menu, refTarget))
        menu.TrackAtPoint(1, rcScreen.left, rcScreen.top);
}

// ---- Tab row

int CViewHeaderWnd::UpdateSplitTabs()
{
    if (!m_pTabRow || !IsSplitViewTabsEnabled())
        return 1;
    CHVUICore* pUICore = GetUICore();
    // The tab is the one this window stands in, which need not be the active one. With no core,
    // tab or split group the row keeps its old cells.
    const CHVViewTab* pTab = pUICore ? pUICore->FindViewTabOfWindow(GetHwnd()) : nullptr;
    const CHVSplitGroup* pGroup = pTab ? CHVViewTabs(*pUICore).GetSplitGroupOfTab(pTab->GetId()) : nullptr;
    if (!pGroup)
        return 1;
    // The ids are copied in cell order and serve as the map from a cell's index to its tab until
    // the next rebuild; SplitTabIdAt and IsInTabRow read this copy, not the group.
    m_anSplitTabIds = pGroup->aTabIds;
    m_pTabRow->RemoveAllButtons();
    const bool bClosable = m_anSplitTabIds.size() > 1;
    for (size_t i = 0; i < m_anSplitTabIds.size(); ++i) {
        // This header's own tab takes the place it already has; the others ask the provider, which
        // may answer null and then gives a cell with empty text and no menu.
        CHVViewInfo* pTabInfo = m_anSplitTabIds[i] == pTab->GetId() ? m_pViewInfo : TabViewInfo(m_anSplitTabIds[i]);
        VXBorderRowButton cell;
        cell.text = PlaceHeaderText(pTabInfo);
        cell.values[0] = m_anSplitTabIds[i];
        cell.closable = bClosable ? 1 : 0;
        cell.hasMenu = PlaceHasMenu(pTabInfo) ? 1 : 0;
        cell.textColour = m_crText;
        cell.currentTextColour = m_crText;
        // The title bar shows the current tab's name over its cell: the row's own, larger
        // text of it would stick out past the title's end.
        if (static_cast<int>(i) == pGroup->nCurrent && m_spTitleBar) {
            // The cell's own text is dropped, but the title's width is reserved, so the cell makes
            // room for the title bar that LayoutTitleBar puts over it.
            cell.fixedTextWidth = m_spTitleBar->GetIdealSize().cx;
            cell.text.Empty();
        }
        m_pTabRow->AddButton(cell);
    }
    // The extra cell comes after the real tabs and is not in m_anSplitTabIds, so its index equals
    // the number of tabs. At the limit it is left out.
    if (m_anSplitTabIds.size() < static_cast<size_t>(kHeaderMaxSplitTabs)) {
        VXBorderRowButton newTab;
        // The cell says what it is: an empty one reads as a tab without a name.
        newTab.text = u"+";
        newTab.values[0] = kHeaderNewTabId;
        newTab.textColour = m_crText;
        newTab.currentTextColour = m_crText;
        m_pTabRow->AddButton(newTab);
    }
    if (m_pTabRow->current != pGroup->nCurrent) {
        m_pTabRow->current = pGroup->nCurrent;
        InvalidateRect(nullptr, false);
    }
    m_pTabRow->Layout();
    return 1;
}

// Maps a cell to its tab. With ids {7, 9} and the extra cell, index 1 gives 9, index 2 gives
// kHeaderNewTabId, and index 3 or a miss of -1 gives -1.
int CViewHeaderWnd::SplitTabIdAt(int nIndex) const
{
    if (nIndex < 0)
        return -1;
    if (nIndex < static_cast<int>(m_anSplitTabIds.size()))
        return m_anSplitTabIds[static_cast<size_t>(nIndex)];
    return m_pTabRow && nIndex < m_pTabRow->GetButtonCount() ? kHeaderNewTabId : -1;
}

bool CViewHeaderWnd::IsInTabRow(VXPoint pt)
{
    return m_pTabRow && IsSplitViewTabsEnabled() && !m_anSplitTabIds.empty() &&
           VXRect::PtInRect(&m_pTabRow->GetRect(), pt.x, pt.y);
}

// ---- Clicks

void CViewHeaderWnd::OnItemClicked(int, VXSkinItem* pItem)
{
    if (pItem && pItem == m_pCollapseItem) {
        if (CanRollUp())
            SendHVCommandArgs(HVC_HEADER_ROLLUP, -1);
        return;
    }
    // Only a tab's close mark closes it: the rest of its cell shows the tab.
    if (m_pTabRow && m_pTabRow->IsCloseItem(pItem) && IsInTabRow(pItem->GetRect().CenterPoint())) {
        const int nId = SplitTabIdAt(m_pTabRow->current);
        PostHVCommandArgs(HVC_SPLIT_TAB_CLICKED, nId >= 0 ? nId : -1);
    }
}

void CViewHeaderWnd::OnLButtonDown(VXPoint pt)
{
    VXItemHostWnd::OnLButtonDown(pt);
    if (!IsInTabRow(pt))
        return;
    const int nIndex = m_pTabRow->HitTestButton(pt);
    if (nIndex < 0)
        return;
    // The row's current cell moves at once, while the switch itself is posted and happens after
    // this click is done. The next UpdateSplitTabs sets the cell from the split group again, so
    // the group has the last word.
    m_pTabRow->current = nIndex;
    const int nId = SplitTabIdAt(nIndex);
    if (nId >= 0 || nId == kHeaderNewTabId)
        PostHVCommandArgs(HVC_SHOW_SPLIT_TAB, nId);
}

void CViewHeaderWnd::OnLButtonUp(VXPoint pt)
{
    // Clicking the empty strip takes the focus, so the description box commits its edit.
    if (!ItemAtPoint(pt) && GetHwnd())
        SetFocus(GetHwnd());
    VXItemHostWnd::OnLButtonUp(pt);
}

void CViewHeaderWnd::OnRButtonUp(VXPoint pt)
{
    if (m_pSlider && m_pSlider->HitTest(pt, true)) {
        m_pSlider->ToggleSize();
        return;
    }
    ShowPlaceMenu(ClientToScreenRect(VXRect(pt.x, pt.y, pt.x, pt.y)));
}

void CViewHeaderWnd::OnEditKillFocusCommand(UINT nId)
{
    if ((nId == 1000 || nId == kHeaderDescriptionId) && !m_nUpdating)
        CommitDescription();
}

// ---- Command bus

LRESULT CViewHeaderWnd::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    const auto nCode = static_cast<int>(wParam);
    const auto nParam = static_cast<intptr_t>(lParam);
    if (!GetHwnd())
        return 0;
    if (IsUpdateNotification(nCode, nParam)) {
        UpdateUI();
        return 1;
    }
    switch (nCode) {
    case HVC_VIEW_AREA_UPDATING:
    case HVC_SKIN_CHANGED:
        UpdateUI();
        if (IsWindowVisible(GetHwnd())) {
            ::InvalidateRect(GetHwnd(), nullptr, FALSE);
            ::UpdateWindow(GetHwnd());
        }
        return 0;
    case HVC_VIEW_SELECTION_CHANGED:
        FollowViewSelection(reinterpret_cast<HWND>(nParam));
        return 0;
    case HVC_HEADER_ROLLUP:
        return HandleRollup(nParam);
    // The negated code is the question about the command: it changes nothing and answers the state
    // flags from QueryRollup.
    case -HVC_HEADER_ROLLUP:
        return QueryRollup();
    default:
        return VXItemHostWnd::OnHVCommand(wParam, lParam);
    }
}

void CViewHeaderWnd::FollowViewSelection(HWND hViewWnd)
{
    CHVUICore* pUICore = GetUICore();
    if (!pUICore || !m_pImageItem || !UsesViewImage())
        return;
    const CHVViewTab* pTab = pUICore->FindViewTabOfWindow(GetHwnd());
    // The notice may come from a view in another tab; it is followed when its window lies in the
    // same tab as the header.
    if (!pTab || pTab != pUICore->FindViewTabOfWindow(hViewWnd))
        return;
    CMediaInfoArray selection(nullptr);
    // The header shows its tab's current place.
    if (PlaceSavedSelection(m_pViewInfo, selection))
        m_pImageItem->SetFiles(&selection, m_pListWnd, false, false);
    RecalcLayout(true);
    InvalidateRect(nullptr, false);
}

// ---- Rollup

int CViewHeaderWnd::HandleRollup(intptr_t nParam)
{
    // -1 toggles, 0 expands and 1 rolls up; another value changes nothing. An expanded header
    // given 1 goes to 0, stores 1 under its pane's setting and posts the change.
    int nExpanded = m_nExpanded;
    if (nParam == -1)
        nExpanded = m_nExpanded ? 0 : 1;
    else if (nParam == 0)
        nExpanded = 1;
    else if (nParam == 1)
        nExpanded = 0;
    // Asking for the state it already has, or asking a header that cannot roll up, counts as
    // handled but writes no setting and posts nothing.
    if (nExpanded == m_nExpanded || !CanRollUp())
        return 1;
    m_nExpanded = nExpanded;
    UpdateCollapseItem();
    g_PreferencesKey.WriteInt(RollupSettingName(m_strPaneName), m_nExpanded ? 0 : 1);
    PostHVCommandArgs(HVC_HEADER_ROLLUP_CHANGED, 0);
    return 1;
}

int CViewHeaderWnd::QueryRollup()
{
    const int nState = CanRollUp() ? kHVQueryEnabled : kHVQueryDisabled;
    return nState | (m_nExpanded ? 0 : kHVQueryChecked);
}

int CViewHeaderWnd::AttachToLayout(IHVHeaderPaneLayout* pLayout, const CWString& strPaneName)
{
    if (!pLayout || !GetHwnd())
        return 0;
    m_strPaneName = strPaneName;
    // A stored 1 can just roll the header up; a missing or 0 setting leaves the state it was
    // created with. This goes before AddPane, because GetIdealSize gives the height for the
    // current state.
    if (CanRollUp() && g_PreferencesKey.ReadInt(RollupSettingName(strPaneName), 0) != 0)
        m_nExpanded = 0;
    const int nCollapsed = m_nExpanded ? 0 : 1;
    pLayout->AddPane(GetHwnd(), GetIdealSize().cy, strPaneName, nCollapsed);
    return 1;
}

// ---- Playing

int CViewHeaderWnd::PlayHeaderFiles()
{
    // The array is tied to the list's library, or to the main database without a list; the request
    // is then made with no files collected.
    CMediaInfoArray files(m_pListWnd ? m_pListWnd->GetLibrary() : GetHVDB());
    if (m_pListWnd)
        m_pListWnd->CollectFiles(files, kCollectAll, nullptr, false);
    auto spRequest = std::make_unique<CPlayRequest>(files, kInsertReplace);
    spRequest->UseViewWhenEmpty = 0;
    PostPlayFileList(std::move(spRequest));
    return 1;
}
