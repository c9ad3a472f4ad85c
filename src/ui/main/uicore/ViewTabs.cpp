/*
 * Keeps the split groups, the shown tab of each group and the active tab in step while tabs come
 * and go. The core owns the tab objects; a group holds only their ids and nCurrent, a position in
 * that list, so code that erases an id must bring nCurrent back into range. SetActiveViewTab
 * stores the active id, moves nCurrent, marks the shown tabs, saves the groups and sends the
 * notices. RemoveViewTab activates nothing, so its callers do that afterwards where needed.
 * LoadSplitViews rebuilds the same state from the preferences without sending notices.
 */
#include "ui/main/uicore/ViewTabs.h"

#include <algorithm>
#include <vector>

#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"
#include "ui/main/uicore/UICoreWindows.h"

namespace {

constexpr int kActiveTabChangingNotice = 34002;
constexpr int kActiveTabChangedNotice = 34003;
constexpr int kViewStatusChangedNotice = 34011;
constexpr intptr_t kStaleTabUpdateMask = 0x7fffffbf;
constexpr char16_t kEnableTabsName[] = u"Split View - Enable Tabs";
constexpr char16_t kSplitModeName[] = u"Split View - Split Mode";
constexpr char16_t kNumberViewsName[] = u"Split View - Number Views";
constexpr char16_t kActiveViewName[] = u"Split View - Active View";
// The number is the group's position in the core's split groups, counted from 0. The text holds
// the tab ids in display order, for example "3;5".
constexpr const char16_t* kSplitTabsFormat = u"Split View - Split Tabs %d";
constexpr const char16_t* kActiveTabFormat = u"Split View - Active Tab %d";

// The position of the id within the group, or -1. Positions and ids are different numbers: in a
// group with the ids 3 and 5, the id 5 is at position 1.
int IndexInGroup(const CHVSplitGroup& group, int nId)
{
    const auto it = std::find(group.aTabIds.begin(), group.aTabIds.end(), nId);
    return it == group.aTabIds.end() ? -1 : static_cast<int>(it - group.aTabIds.begin());
}

// After the last of three tabs was current (2) and is erased, two remain and nCurrent becomes 1.
// An empty group gets 0, which is then no valid position, so the list's size has to be checked
// before nCurrent is used as an index.
void ClampCurrent(CHVSplitGroup& group)
{
    const int nCount = static_cast<int>(group.aTabIds.size());
    group.nCurrent = nCount == 0 ? 0 : std::clamp(group.nCurrent, 0, nCount - 1);
}

// Each pane shows its current tab; the router holds back view updates of the others.
void SyncShownTabs(CHVUICore& core)
{
    for (const CHVSplitGroup& group : core.GetSplitGroups()) {
        for (size_t i = 0; i < group.aTabIds.size(); ++i) {
            // An id without a tab object is passed over, so a group may briefly name a tab that is
            // already deleted.
            if (CHVViewTab* pTab = core.FindViewTab(group.aTabIds[i]))
                pTab->SetShown(static_cast<int>(i) == group.nCurrent);
        }
    }
}

} // namespace

int CHVViewTabs::GetActiveViewTabIndex() const
{
    return m_core.GetViewTabIndex(-1);
}

HWND CHVViewTabs::GetViewWindowOfWindow(HWND hWnd) const
{
    const CHVViewTab* pTab = m_core.FindViewTabOfWindow(hWnd);
    return pTab ? pTab->GetCurrentViewWindow() : nullptr;
}

bool CHVViewTabs::IsWindowInActiveTab(HWND hWnd) const
{
    const CHVViewTab* pTab = m_core.FindViewTabOfWindow(hWnd);
    return pTab && pTab == m_core.GetActiveViewTab();
}

bool CHVViewTabs::IsWindowInHiddenTab(HWND hWnd) const
{
    const CHVViewTab* pTab = m_core.FindViewTabOfWindow(hWnd);
    const CHVSplitGroup* pGroup = pTab ? GetSplitGroupOfTab(pTab->GetId()) : nullptr;
    // nCurrent is checked against the list before it is used as an index; a position out of range
    // counts as not hidden.
    if (!pGroup || pGroup->nCurrent < 0 || pGroup->nCurrent >= static_cast<int>(pGroup->aTabIds.size()))
        return false;
    return pGroup->aTabIds[static_cast<size_t>(pGroup->nCurrent)] != pTab->GetId();
}

// The result points into the core's group vector. Changing a group's tab list leaves it valid, but
// adding or removing groups does not.
CHVSplitGroup* CHVViewTabs::GetSplitGroupOfTab(int nId) const
{
    if (nId < 0)
        return nullptr;
    for (CHVSplitGroup& group : m_core.GetSplitGroups()) {
        if (IndexInGroup(group, nId) >= 0)
            return &group;
    }
    return nullptr;
}

void CHVViewTabs::SetActiveViewTab(int nId, bool bForce)
{
    CHVViewTab* pTab = m_core.FindViewTab(nId);
    // An unknown id falls back to the first tab, and nId follows it so that the comparison below
    // sees the id really meant. Without any tab there is nothing to activate.
    if (!pTab) {
        if (m_core.GetViewTabs().empty())
            return;
        pTab = m_core.GetViewTabs().front().get();
        nId = pTab->GetId();
    }
    if (!bForce && nId == m_core.GetActiveViewTabId())
        return;
    IMainUIWindowHost& host = GetMainUIWindowHost();
    host.LockRedraw();
    // Receivers of this notice still find the old active id in the core. The second notice goes
    // out only after the id, the groups, the shown tabs and the preferences have all been brought
    // up to date.
    SendHVCommandArgs(kActiveTabChangingNotice);
    // Taken from the tab and not from nId, because a negative nId stands for the active tab and
    // must not itself be stored as the active id.
    const int nTabId = pTab->GetId();
    m_core.StoreActiveViewTabId(nTabId);
    // Only the group that holds the tab changes its position; the other groups go on showing the
    // tab they had.
    for (CHVSplitGroup& group : m_core.GetSplitGroups()) {
        if (const int nIndex = IndexInGroup(group, nTabId); nIndex >= 0)
            group.nCurrent = nIndex;
    }
    SyncShownTabs(m_core);
    SaveSplitViews();
    SendHVCommandArgs(kActiveTabChangedNotice);
    // A tab that missed updates while hidden catches up now, when it is already marked as shown,
    // and still under the redraw lock.
    if (pTab->IsUpdatePending())
        UpdateStaleTab(*pTab);
    host.RequestLayout();
    host.UnlockRedraw();
}

void CHVViewTabs::UpdateStaleTab(CHVViewTab& tab)
{
    IMainUIWindowHost& host = GetMainUIWindowHost();
    host.OpenWaitWindow(Translate(u"Updating view..."), 500);
    // The mark is cleared even when the tab has no view window. Otherwise each later activation of
    // such a tab would open the wait window again for nothing.
    tab.ClearUpdatePending();
    const HWND hView = tab.GetCurrentViewWindow();
    // Only the tab's own view: without a view window nothing is asked to update.
    if (hView)
        SendHVCommandArgs(HVC_UPDATE_VIEW, kStaleTabUpdateMask, -1, hView);
    host.CloseWaitWindow();
}

void CHVViewTabs::CycleViewTab(int nDirection, bool bForce)
{
    std::vector<int> anIds;
    for (const CHVSplitGroup& group : m_core.GetSplitGroups())
        anIds.insert(anIds.end(), group.aTabIds.begin(), group.aTabIds.end());
    // With no id in any group, -1 leaves the choice to SetActiveViewTab, which returns without
    // effect when there are no tabs at all.
    if (anIds.empty()) {
        SetActiveViewTab(-1, bForce);
        return;
    }
    const auto it = std::find(anIds.begin(), anIds.end(), m_core.GetActiveViewTabId());
    const int nCount = static_cast<int>(anIds.size());
    // Position 0 also serves when the active tab is in no group.
    int nPosition = 0;
    if (it != anIds.end() && nDirection != 0) {
        const int nActive = static_cast<int>(it - anIds.begin());
        // Adding nCount - 1 steps back without a negative remainder. With the groups {1,4} and
        // {6}, forward from 6 gives (2 + 1) % 3 = 0, the tab 1; back from 1 gives (0 + 2) % 3 = 2,
        // the tab 6. Only the sign of nDirection counts.
        nPosition = (nActive + (nDirection > 0 ? 1 : nCount - 1)) % nCount;
    }
    SetActiveViewTab(anIds[static_cast<size_t>(nPosition)], bForce);
}

void CHVViewTabs::ActivateViewTabAtPoint(POINT ptScreen)
{
    ActivateViewTabOfWindow(WindowFromPoint(ptScreen));
}

void CHVViewTabs::ActivateViewTabOfWindow(HWND hWnd)
{
    // Not forced, so a window within the tab that is already active causes no notices, no saving
    // and no layout.
    if (const CHVViewTab* pTab = m_core.FindViewTabOfWindow(hWnd))
        SetActiveViewTab(pTab->GetId(), false);
}

int CHVViewTabs::AddViewTab(int nGroup, bool bShowHome, bool bInsertAfterCurrent)
{
    std::vector<CHVSplitGroup>& aGroups = m_core.GetSplitGroups();
    if (!AreTabsEnabled() || nGroup < 0 || nGroup >= static_cast<int>(aGroups.size()))
        return -1;
    const int nId = m_core.AddViewTab(m_core.NextViewTabId())->GetId();
    CHVSplitGroup& group = aGroups[static_cast<size_t>(nGroup)];
    // The new tab goes right behind the current one: with nCurrent 1 in a group of four it lands
    // at position 2. The minimum keeps the position within the list, and an empty group or a plain
    // add appends.
    const size_t nAt = bInsertAfterCurrent && !group.aTabIds.empty()
                           ? std::min(group.aTabIds.size(), static_cast<size_t>(std::max(group.nCurrent, 0)) + 1)
                           : group.aTabIds.size();
    group.aTabIds.insert(group.aTabIds.begin() + static_cast<std::ptrdiff_t>(nAt), nId);
    if (bShowHome)
        GetMainUIWindowHost().ShowHomeViewInTab(nId);
    // The id is new, so the whole activation runs even without force; it also sets the group's
    // nCurrent and saves the enlarged group.
    SetActiveViewTab(nId, false);
    return nId;
}

int CHVViewTabs::AddViewTabToActiveGroup()
{
    const CHVSplitGroup* pGroup = GetSplitGroupOfTab(m_core.GetActiveViewTabId());
    if (!pGroup)
        return -1;
    const std::vector<CHVSplitGroup>& aGroups = m_core.GetSplitGroups();
    // pGroup points into this same vector, so the difference of the pointers is the group's index.
    return AddViewTab(static_cast<int>(pGroup - aGroups.data()), true, false);
}

int CHVViewTabs::CloseViewTab(int nId)
{
    CHVSplitGroup* pGroup = GetSplitGroupOfTab(nId);
    if (!pGroup || pGroup->aTabIds.size() < 2)
        return 0;
    // The position must be read before the removal, which takes the id out of the group. pGroup
    // itself stays usable, since RemoveViewTab changes tab lists but not the group vector.
    const int nPosition = IndexInGroup(*pGroup, nId);
    if (nPosition < 0)
        return 0;
    const bool bWasActive = nId == m_core.GetActiveViewTabId();
    RemoveViewTab(nId);
    if (bWasActive && !pGroup->aTabIds.empty()) {
        const int nLast = static_cast<int>(pGroup->aTabIds.size()) - 1;
        // The left neighbour takes over. Closing 8 in {3,5,8} gives position 1, the tab 5; closing
        // 3 clamps -1 to 0, which is now also the tab 5.
        SetActiveViewTab(pGroup->aTabIds[static_cast<size_t>(std::clamp(nPosition - 1, 0, nLast))], false);
    }
    return 1;
}

int CHVViewTabs::RemoveViewTab(int nId)
{
    // Resolved to a real id before the deletion, because the groups are searched for the same id
    // afterwards.
    if (nId < 0)
        nId = m_core.GetActiveViewTabId();
    m_core.DeleteViewTab(nId);
    for (CHVSplitGroup& group : m_core.GetSplitGroups()) {
        if (const int nIndex = IndexInGroup(group, nId); nIndex >= 0)
            group.aTabIds.erase(group.aTabIds.begin() + nIndex);
        ClampCurrent(group);
    }
    SyncShownTabs(m_core);
    return 1;
}

int CHVViewTabs::SetSplitCount(int nCount)
{
    IMainUIWindowHost& host = GetMainUIWindowHost();
    host.LockRedraw();
    std::vector<CHVSplitGroup>& aGroups = m_core.GetSplitGroups();
    // Each added group starts with one tab of its own and shows it.
    while (static_cast<int>(aGroups.size()) < nCount) {
        const int nId = m_core.AddViewTab(m_core.NextViewTabId())->GetId();
        aGroups.push_back(CHVSplitGroup{{nId}, 0});
        host.ShowStartViewInTab(nId);
    }
    // Groups go from the back, and their tabs are deleted with them. A negative count is treated
    // as 0.
    while (static_cast<int>(aGroups.size()) > std::max(nCount, 0)) {
        for (const int nId : aGroups.back().aTabIds)
            m_core.DeleteViewTab(nId);
        aGroups.pop_back();
    }
    // Forced, so that the new number of groups is saved and laid out even when the active tab
    // stays the same. If the active id no longer has a tab, the first tab is taken.
    SetActiveViewTab(m_core.GetActiveViewTabId(), true);
    host.UnlockRedraw();
    return 1;
}

bool CHVViewTabs::AreTabsEnabled()
{
    return g_PreferencesKey.ReadInt(kEnableTabsName, 1) != 0;
}

void CHVViewTabs::SetTabsEnabled(bool bEnabled)
{
    g_PreferencesKey.WriteInt(kEnableTabsName, bEnabled ? 1 : 0);
    if (!bEnabled) {
        // The ids are collected first, because RemoveViewTab erases from the very lists being
        // walked. The first tab of each group stays: {3,5,8} loses 5 and 8, and the minimum covers
        // an empty group.
        std::vector<int> anRemoved;
        for (const CHVSplitGroup& group : m_core.GetSplitGroups())
            anRemoved.insert(anRemoved.end(), group.aTabIds.begin() + std::min<size_t>(1, group.aTabIds.size()),
                             group.aTabIds.end());
        for (const int nId : anRemoved)
            RemoveViewTab(nId);
    }
    // Direction 0 picks the first tab of the groups, and force makes the activation run, saving
    // and laying out, even if that tab was active before.
    CycleViewTab(0, true);
}

int CHVViewTabs::SaveTabLastView(int nId, const CWString* pViewKey)
{
    const CHVViewTab* pTab = m_core.FindViewTab(nId);
    if (!pTab)
        return 0;
    const CWString strKey = pViewKey ? *pViewKey : GetMainUIWindowHost().GetTabViewKey(pTab->GetId());
    CSettingsKey key;
    if (OpenSettingsKey(u"Properties\\Views", key, kSettingsCreate))
        key.WriteString(CWString::FormatNew(u"Last View (%d)", pTab->GetId()), strKey);
    return 1;
}

int CHVViewTabs::SetViewStatus(const CMediaInfoArray* pFiles, HWND hWnd, const CWString& strText)
{
    CHVUICore::SViewStatus& status = m_core.GetViewStatus();
    // Window and mark are stored before the comparison, so a repeated status still records which
    // view sent it last.
    status.hWnd = hWnd;
    status.bSet = true;
    const uint64_t nHash = pFiles ? pFiles->GetHash(true) : 0;
    const int nNoneSelected = pFiles ? pFiles->GetInt(u"None Selected", 0) : 0;
    if (strText == status.strText && nHash == status.nHash && nNoneSelected == status.nNoneSelected)
        return 1;
    status.nHash = nHash;
    status.strText = strText;
    status.nNoneSelected = nNoneSelected;
    // Only a view in the active tab may write the main window's status text, and an empty text
    // leaves the old one standing. The notice below goes out in either case.
    if (!strText.IsEmpty() && IsWindowInActiveTab(hWnd))
        GetMainUIWindowHost().SetStatusText(strText);
    SendHVCommandArgs(kViewStatusChangedNotice, reinterpret_cast<intptr_t>(hWnd));
    return 1;
}

void CHVViewTabs::ClearViewTabs()
{
    while (!m_core.GetViewTabs().empty())
        m_core.DeleteViewTab(m_core.GetViewTabs().front()->GetId());
    // The groups remain, but empty. Nothing is saved here, so the preferences keep the split views
    // as last stored.
    m_core.StoreActiveViewTabId(-1);
    for (CHVSplitGroup& group : m_core.GetSplitGroups()) {
        group.aTabIds.clear();
        group.nCurrent = 0;
    }
}

void CHVViewTabs::SetSplitMode(int nMode)
{
    m_core.SetSplitOrientation(nMode);
    g_PreferencesKey.WriteInt(kSplitModeName, nMode);
    GetMainUIWindowHost().RequestLayout();
    SendHVCommandArgs(HVC_UPDATE_VIEW, 0);
}

void CHVViewTabs::SaveSplitViews() const
{
    const std::vector<CHVSplitGroup>& aGroups = m_core.GetSplitGroups();
    g_PreferencesKey.WriteInt(kActiveViewName, m_core.GetActiveViewTabId());
    g_PreferencesKey.WriteInt(kNumberViewsName, static_cast<int>(aGroups.size()));
    // Entries of groups that no longer exist are not erased; LoadSplitViews reads only as many as
    // the stored number of views.
    for (size_t i = 0; i < aGroups.size(); ++i) {
        const int nIndex = static_cast<int>(i);
        g_PreferencesKey.WriteString(CWString::FormatNew(kSplitTabsFormat, nIndex),
                                     JoinIntegers(aGroups[i].aTabIds, u";"));
        g_PreferencesKey.WriteInt(CWString::FormatNew(kActiveTabFormat, nIndex), aGroups[i].nCurrent);
    }
}

void CHVViewTabs::LoadSplitViews(bool bSeveralViews)
{
    m_core.SetSplitOrientation(g_PreferencesKey.ReadInt(kSplitModeName, 1));
    // At least one view, whatever is stored: the code below relies on a first group.
    int nViews = std::max(g_PreferencesKey.ReadInt(kNumberViewsName, 1), 1);
    if (nViews > 1 && !bSeveralViews)
        nViews = 1;
    std::vector<CHVSplitGroup>& aGroups = m_core.GetSplitGroups();
    aGroups.clear();
    std::vector<int> anTaken;
    for (int i = 0; i < nViews; ++i) {
        std::vector<int> anStored;
        ParseIntList(anStored, g_PreferencesKey.ReadString(CWString::FormatNew(kSplitTabsFormat, i), CWString()), u';');
        CHVSplitGroup group;
        for (const int nId : anStored) {
            // An id stored twice would make two groups share one tab.
            if (nId < 0 || std::find(anTaken.begin(), anTaken.end(), nId) != anTaken.end())
                continue;
            anTaken.push_back(nId);
            group.aTabIds.push_back(nId);
        }
        if (group.aTabIds.empty()) {
            // The tabs of the groups before exist already, so the new id is free.
            const int nId = m_core.NextViewTabId();
            // Marked as taken, so that a later group whose stored list names the same id skips it.
            anTaken.push_back(nId);
            group.aTabIds.push_back(nId);
        }
        for (const int nId : group.aTabIds) {
            if (!m_core.FindViewTab(nId))
                m_core.AddViewTab(nId);
        }
        const int nLast = static_cast<int>(group.aTabIds.size()) - 1;
        // The stored position may no longer fit after ids were skipped; a stored 4 with two tabs
        // left becomes 1.
        group.nCurrent = std::clamp(g_PreferencesKey.ReadInt(CWString::FormatNew(kActiveTabFormat, i), 0), 0, nLast);
        aGroups.push_back(std::move(group));
    }
    for (const auto& spTab : m_core.GetViewTabs()) {
        if (std::find(anTaken.begin(), anTaken.end(), spTab->GetId()) == anTaken.end())
            aGroups.front().aTabIds.push_back(spTab->GetId());
    }
    const int nActive = g_PreferencesKey.ReadInt(kActiveViewName, 0);
    // A negative stored id is ruled out first, since FindViewTab would read it as the active tab.
    const CHVViewTab* pActive = nActive >= 0 ? m_core.FindViewTab(nActive) : nullptr;
    if (!pActive) {
        const CHVSplitGroup& first = aGroups.front();
        pActive = m_core.FindViewTab(first.aTabIds[static_cast<size_t>(first.nCurrent)]);
    }
    // Stored directly and not through SetActiveViewTab, so loading sends no notices and does not
    // write the preferences back.
    m_core.StoreActiveViewTabId(pActive->GetId());
    for (CHVSplitGroup& group : aGroups) {
        if (const int nIndex = IndexInGroup(group, pActive->GetId()); nIndex >= 0)
            group.nCurrent = nIndex;
    }
    SyncShownTabs(m_core);
}
