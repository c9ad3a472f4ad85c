/*
 * Fills and runs the menus for favorites, view schemes and split views. Each section works in two
 * steps: Fill adds items whose ids or values encode the choice, and Execute decodes them again, so
 * the two must change together. Scheme items share one id and carry the node id as a value, which
 * ends in ShowScheme on the active tab. The window, tree, core and scheme database are looked up
 * afresh on each call, and a missing one usually means that nothing is added or done.
 */
#include "ui/main/mainmenus/NavigationMenuSections.h"

#include <map>

#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "core/WStringArray.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDBCore.h"
#include "platform/afx/Wnd.h"
#include "system/log/LogScope.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Translation.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/mainmenus/MenuItems.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/tree/NavigationTreeWnd.h"
#include "ui/main/tree/OrganizeFavoritesDlg.h"
#include "ui/main/tree/TreeFavorites.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/uicore/UIModes.h"
#include "ui/main/uicore/ViewTabs.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/views/ViewTab.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"

namespace {

constexpr int kNavCodeBack = 22005;
constexpr int kNavCodeForward = 22006;
constexpr int kNavCodeRefresh = 22007;
constexpr int kNavCodeExpandAll = 25016;
constexpr int kNavCodeSearch = 22004;
constexpr int kNavCodeSplitView = 22023;
constexpr int kNavCodeCloseTab = 22024;
constexpr int kNavCodeUpdateView = 34007;
// Joins the parts in SplitSchemePath and splits the text again in the scheme tree menu, so both
// uses have to share this one constant.
constexpr char16_t kSchemeSeparator[] = u": ";

// The scheme of the active tab's library view; 0 without one.
int ActiveScheme()
{
    // The cast gives null both when there is no current view and when the view is of another kind,
    // so either case ends in 0.
    const auto* pPlace = dynamic_cast<const CHVLibraryViewInfo*>(GetCurrentViewInfo());
    return pPlace ? pPlace->GetBrowserPath().GetSchemeNodeID() : 0;
}

int ShowScheme(int nSchemeID)
{
    CHVViewTab* pTab = GetActiveViewTab();
    // Node ids start above 0 for this purpose: 0 is what ActiveScheme returns for no scheme, and
    // it must not open a view.
    if (!pTab || nSchemeID <= 0)
        return 0;
    CHVLibraryViewInfo place(nSchemeID);
    return CHVViewTabView::Of(*pTab).ShowViewInfo(place, 0, false) ? 1 : 0;
}

} // namespace

// With the path "Views\Genre\Mood\Year" the top is "Genre" and the rest "Mood: Year"; the first
// element is skipped. Both outputs are emptied at the start, so after false they hold nothing from
// an earlier call.
bool SplitSchemePath(const CWString& strPath, CWString& strTop, CWString& strRest)
{
    strTop.Empty();
    strRest.Empty();
    CWStringArray aParts;
    (void)aParts.Split(strPath.View(), u"\\", false, ESplitEmpty::DropAll);
    if (aParts.GetCount() < 2)
        return false;
    strTop = aParts[1];
    for (int i = 2; i < aParts.GetCount(); ++i)
        strRest += (i > 2 ? CWString(kSchemeSeparator) : CWString()) + aParts[i];
    return true;
}

// ---- Navigation

CNavigationTreeWnd* GetMainNavigationTree()
{
    CMainUIWnd* pMain = GetMainUIWnd();
    // The handle may be missing or belong to an object of another class; the cast turns the latter
    // into null, which callers have to check.
    return pMain ? dynamic_cast<CNavigationTreeWnd*>(KitObjectFromHandle(pMain->GetTree())) : nullptr;
}

CTreeFavorites* MainTreeFavorites()
{
    CNavigationTreeWnd* pTree = GetMainNavigationTree();
    return pTree ? &pTree->GetFavorites() : nullptr;
}

int CTreeFavoritesMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    if (m_pFavorites) {
        if (m_pFavorites->GetCount() == 0)
            pPopup->AddItem(0, Translate(u"no favorites saved yet"), kVXMenuDisabled);
        // A divider uses up its index without getting an id, so the id minus kFavoriteFirst is
        // still the position in the favorites. With a divider second of three, the items get 200
        // and 202.
        for (int i = 0; i < m_pFavorites->GetCount(); ++i) {
            const auto favorite = m_pFavorites->GetFavorite(i);
            if (CTreeFavorites::IsDivider(favorite))
                pPopup->AddSeparator();
            else
                pPopup->AddItem(kFavoriteFirst + i, favorite.first);
        }
        pPopup->AddSeparator();
        pPopup->AddItem(kFavoriteAdd, Translate(u"Add to Favorites"));
        pPopup->AddItem(kFavoriteOrganize, Translate(u"Organize Favorites..."));
        pPopup->AddSeparator();
    }
    // A 0 in this list stands for a separator.
    for (const int nCode : {kNavCodeBack, kNavCodeForward, 0, kNavCodeRefresh, kNavCodeExpandAll, 0, kNavCodeSearch}) {
        if (nCode == 0)
            pPopup->AddSeparator();
        else
            (void)AddCommandItem(menu, pPopup, nCode, 0, kMenuItemCommand);
    }
    return 1;
}

int CTreeFavoritesMenuSection::Execute(VXMenuResult& chosen, CHVMenu& menu)
{
    // The command items get the first try. Only when ExecuteItem returns 0 are the section's own
    // ids examined.
    if (const int nResult = ExecuteItem(chosen, menu))
        return nResult;
    if (!m_pFavorites)
        return 0;
    if (chosen.m_nId == kFavoriteAdd) {
        AddFocusedPlace();
    } else if (chosen.m_nId == kFavoriteOrganize) {
        CNavigationTreeWnd* pTree = GetMainNavigationTree();
        CManageTreeFavoritesDlg dialog(*m_pFavorites, pTree ? CWnd::FromHandle(pTree->GetHwnd()) : nullptr);
        (void)dialog.DoModal();
    } else if (chosen.m_nId >= kFavoriteFirst && chosen.m_nId - kFavoriteFirst < m_pFavorites->GetCount()) {
        // The range was checked against the present count, and the location is copied before use.
        // An empty location, or no tree to select it in, ends the call without any change.
        const CWString strLocation = m_pFavorites->GetFavorite(chosen.m_nId - kFavoriteFirst).second;
        CNavigationTreeWnd* pTree = GetMainNavigationTree();
        if (strLocation.IsEmpty() || !pTree)
            return 0;
        LogLine(eLogGeneral, u"CTreeFavoritesMenuSection", u"Going to the favorite %s", strLocation.GetString());
        (void)pTree->SelectLocation(strLocation);
    }
    return 0;
}

// Execute has already ruled out null favorites, which this method uses without a check of its own.
void CTreeFavoritesMenuSection::AddFocusedPlace()
{
    CNavigationTreeWnd* pTree = GetMainNavigationTree();
    const CWString strLocation = pTree ? pTree->GetItemLocation(pTree->GetFocusedItem()) : CWString();
    if (strLocation.IsEmpty())
        return;
    // The last path element is proposed as the name: "Music\Jazz\Live" proposes "Live", and a
    // location without a backslash is proposed whole.
    const int nLast = strLocation.ReverseFind(u'\\');
    const CWString strProposed = nLast < 0 ? strLocation : strLocation.MidFrom(nLast + 1);
    CWString strName;
    if (AskForText(strName, Translate(u"Please enter a name:"), Translate(u"Favorite Name"), strProposed) != IDOK)
        return;
    if (m_pFavorites->AddFavorite(strName, strLocation))
        LogLine(eLogGeneral, u"CTreeFavoritesMenuSection", u"Added the favorite %s: %s", strName.GetString(),
                strLocation.GetString());
}

// ---- Schemes under the current top level

int CViewSchemeMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    CBrowserDB* pSchemes = GetCurrentBSDB();
    const int nCurrent = ActiveScheme();
    // Returning 0 before any item is added leaves the section out of the menu's content in other
    // modes, without a database or without a library view.
    if (GetMainMenuServices().GetUIMode() != kUIModeStandard || !pSchemes || nCurrent == 0)
        return 0;
    // Climbs through the parents until the depth is 1: from depth 3 that takes two steps, while a
    // node already at depth 1 stays as it is.
    int nTop = nCurrent;
    while (pSchemes->GetDepth(nTop) > 1)
        nTop = pSchemes->GetScheme(nTop)->GetParentID();
    CDynArray<int> anNodes;
    pSchemes->GetSortedChildIDs(nTop, true, anNodes);
    for (int i = 0; i < anNodes.GetCount(); ++i) {
        const int nNode = anNodes.GetAt(i);
        // The items all have the id kSchemeItem, so the node id travels as the item's value.
        // Execute depends on that to know which scheme was meant.
        pPopup->AddItem(kSchemeItem, pSchemes->GetSchemeName(nNode, true), nNode == nCurrent ? kVXMenuChecked : 0,
                        nNode);
    }
    return 1;
}

int CViewSchemeMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    // The chosen item's own value is the last in the array, after those of the levels above it.
    // With an empty array the index would be -1, hence the check.
    const int nLevels = chosen.m_anValues.GetCount();
    if (chosen.m_nId != kSchemeItem || nLevels == 0)
        return 0;
    (void)ShowScheme(chosen.m_anValues[nLevels - 1]);
    return 1;
}

// ---- Every scheme by its top level

int CViewSchemeTreeMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    menu.SetShowShortcutKeys(0);
    CBrowserDB* pSchemes = GetCurrentBSDB();
    CWString strCurrentTop;
    CWString strCurrentRest;
    // The current scheme's top level decides which group is listed in full, so without a path for
    // it no menu can be built.
    if (!pSchemes || !SplitSchemePath(pSchemes->GetSchemePath(m_nCurrentScheme), strCurrentTop, strCurrentRest))
        return 0;
    CDynArray<int> anNodes;
    pSchemes->GetSortedChildIDs(0, true, anNodes);
    // Keys are in lower case, so headings that differ only in case share one submenu, whose
    // caption keeps the spelling met first.
    std::map<CWString, VXMenuLevel*> mapSubmenus;
    CWString strPreviousTop;
    for (int i = 0; i < anNodes.GetCount(); ++i) {
        const int nNode = anNodes.GetAt(i);
        CWString strTop;
        CWString strRest;
        if (!SplitSchemePath(pSchemes->GetSchemePath(nNode), strTop, strRest))
            continue;
        // Other top levels show only their top node.
        if (strTop != strCurrentTop && strRest.IsNotEmpty())
            continue;
        const CWString strText = strRest.IsEmpty() ? strTop : strTop + kSchemeSeparator + strRest;
        // A separator goes in wherever the top level changes. This relies on nodes of one top
        // level being adjacent in the sorted list; the empty first value keeps a separator from
        // opening the menu.
        if (strPreviousTop.IsNotEmpty() && strPreviousTop != strTop)
            pPopup->AddSeparator();
        strPreviousTop = strTop;
        CWStringArray aParts;
        (void)aParts.Split(strText.View(), kSchemeSeparator, false, ESplitEmpty::Keep);
        CDynArray<int> anChildren;
        pSchemes->GetSortedChildIDs(nNode, false, anChildren);
        VXMenuLevel* pTarget = pPopup;
        // "Genre: Mood: Year" has three parts and goes into the submenu "Genre: Mood". "Genre:
        // Mood" has two and joins that submenu only if it has children, so a scheme with children
        // can be chosen beside them. A childless "Genre: Label" stays directly in the popup.
        if (aParts.GetCount() >= 3 || (aParts.GetCount() == 2 && anChildren.GetCount() > 0)) {
            const CWString strKey = aParts[0] + kSchemeSeparator + aParts[1];
            CWString strLowerKey = strKey;
            strLowerKey.MakeLower();
            // The reference points at the map's own slot, which is null on first use, so the
            // assignment below also records the submenu for later nodes.
            VXMenuLevel*& pSubmenu = mapSubmenus[strLowerKey];
            if (!pSubmenu)
                pSubmenu = pPopup->AddSubmenu(strKey);
            pTarget = pSubmenu;
        }
        pTarget->AddItem(kSchemeItem, strText, nNode == m_nCurrentScheme ? kVXMenuChecked : 0, nNode);
    }
    return 1;
}

int CViewSchemeTreeMenuSection::Execute(VXMenuResult& chosen, CHVMenu& menu)
{
    if (chosen.m_strDataText == kMenuItemCommand)
        return ExecuteItem(chosen, menu);
    // The owner's tab has to be activated before ShowScheme runs, because ShowScheme takes
    // whichever tab is active at that moment.
    const int nLevels = chosen.m_anValues.GetCount();
    if (chosen.m_nId != kSchemeItem || nLevels == 0)
        return 0;
    // The header of a split view that is not the active one shows the scheme in its own view.
    if (CHVUICore* pCore = GetUICore(); pCore && m_hOwner)
        CHVViewTabs(*pCore).ActivateViewTabOfWindow(m_hOwner);
    (void)ShowScheme(chosen.m_anValues[nLevels - 1]);
    return 1;
}

// ---- Split views

int CSplitViewMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    CHVUICore* pCore = GetUICore();
    // The section adds items only while the active tab belongs to a split group.
    if (!pCore || !CHVViewTabs(*pCore).GetSplitGroupOfTab(pCore->GetActiveViewTabId()))
        return 0;
    (void)AddCommandItem(menu, pPopup, kNavCodeSplitView, -1);
    (void)AddCommandItem(menu, pPopup, kNavCodeCloseTab, -1);
    pPopup->AddSeparator();
    pPopup->AddItem(kSplitShowTabs, Translate(u"Show Tabs"), CHVViewTabs::AreTabsEnabled() ? kVXMenuChecked : 0);
    pPopup->AddSeparator();
    // The number of groups selects the checked entry, where index i stands for i + 1 views; with
    // more than three groups none is checked.
    const int nGroups = static_cast<int>(pCore->GetSplitGroups().size());
    const char16_t* const apszCounts[] = {u"Show 1 View", u"Show 2 Views", u"Show 3 Views"};
    for (int i = 0; i < 3; ++i)
        pPopup->AddItem(kSplitShowFirst + i, Translate(apszCounts[i]), nGroups == i + 1 ? kVXMenuChecked : 0);
    pPopup->AddSeparator();
    const int nOrientation = pCore->GetSplitOrientation();
    pPopup->AddItem(kSplitRows, Translate(u"Rows"), nOrientation == 0 ? kVXMenuChecked : 0);
    pPopup->AddItem(kSplitColumns, Translate(u"Columns"), nOrientation == 1 ? kVXMenuChecked : 0);
    pPopup->AddSeparator();
    return 1;
}

int CSplitViewMenuSection::Execute(VXMenuResult& chosen, CHVMenu& menu)
{
    // Id -1 is left to ExecuteItem; the section's own ids are all 1000 or more, so the two cannot
    // collide.
    if (chosen.m_nId == -1)
        return ExecuteItem(chosen, menu);
    CHVUICore* pCore = GetUICore();
    if (!pCore)
        return 1;
    CHVViewTabs tabs(*pCore);
    // The ids lie in ascending ranges and are decoded by subtraction: 1002 gives 1002 - 1000 + 1 =
    // 3 views, and 2001 gives mode 1, the columns. A new id must stay inside its range or it is
    // read as another choice.
    if (chosen.m_nId >= kSplitShowFirst && chosen.m_nId < kSplitRows)
        (void)tabs.SetSplitCount(chosen.m_nId - kSplitShowFirst + 1);
    else if (chosen.m_nId >= kSplitRows && chosen.m_nId < kSplitShowTabs)
        tabs.SetSplitMode(chosen.m_nId - kSplitRows);
    else if (chosen.m_nId == kSplitShowTabs) {
        // The setting is flipped before the update command is posted, so whatever handles that
        // command finds the new state.
        tabs.SetTabsEnabled(!CHVViewTabs::AreTabsEnabled());
        HVCommand command;
        command.code = kNavCodeUpdateView;
        (void)GetMenuServices().PostCommand(command);
    }
    return 1;
}
