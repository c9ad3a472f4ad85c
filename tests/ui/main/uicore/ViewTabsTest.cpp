/*
 * Drives the tab logic of the split view and checks what it leaves behind. A test fills the panes
 * by hand or stores them in the preferences, calls a CHVViewTabs built over the core, and then
 * reads the outcome from the core's groups and tabs, the notices heard by recorder windows, the
 * host's counters and the saved preferences. Groups hold tab ids, while the core holds the tabs
 * and the id of the active one. Recorders must exist before the call whose notices they should
 * hear.
 */
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/commands/GeneralCommandServices.h"
#include "ui/main/uicore/ViewTabs.h"
#include "UICoreTestSupport.h"

namespace {

class CViewTabsTest : public CUICoreTest {
protected:
    // Returns a new object on each call, over the same core, so what must last from one call to
    // the next has to live in the core or the preferences.
    CHVViewTabs Tabs() { return CHVViewTabs(Core()); }
    // Groups holding new tabs with the given ids, in order.
    void MakeGroups(const std::vector<std::vector<int>>& aGroups)
    {
        // Fills both halves of the state: the tab goes into the core's list and its id into the
        // group. No tab is activated here; the tests do that themselves.
        for (const auto& anIds : aGroups) {
            CHVSplitGroup group;
            for (const int nId : anIds)
                group.aTabIds.push_back(Core().AddViewTab(nId)->GetId());
            Core().GetSplitGroups().push_back(group);
        }
    }
};

TEST_F(CViewTabsTest, CyclingWalksTheTabsOfAllGroupsAndWraps)
{
    MakeGroups({{1000, 1001}, {1002}, {1003}});
    struct SCase {
        int nActive;
        int nDirection;
        int nExpected;
    };
    // From 1001 a step forward leaves the first pane for 1002, and from 1003 it wraps to 1000. A
    // step back from 1000 wraps to 1003. Direction 0 is no step at all: from 1002 it goes to 1000,
    // the first tab.
    const SCase kCases[] = {
        {1001, 1, 1002}, {1003, 1, 1000}, {1000, -1, 1003}, {1002, -1, 1001}, {1002, 0, 1000},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nActive);
        Tabs().SetActiveViewTab(c.nActive, true);
        Tabs().CycleViewTab(c.nDirection, false);
        EXPECT_EQ(c.nExpected, Core().GetActiveViewTabId());
    }
    // The pane of the active tab shows it.
    Tabs().SetActiveViewTab(1001, false);
    // nCurrent is an index into the group's ids, not an id: 1001 stands at index 1 of {1000,
    // 1001}.
    EXPECT_EQ(1, Core().GetSplitGroups()[0].nCurrent);
    EXPECT_TRUE(Core().FindViewTab(1001)->IsShown());
    EXPECT_FALSE(Core().FindViewTab(1000)->IsShown());
}

TEST_F(CViewTabsTest, ClosingKeepsTheLastTabOfAPaneAndActivatesTheNeighbourBefore)
{
    MakeGroups({{1000, 1001, 1002}, {1003}});
    struct SCase {
        const char* szWhy;
        int nClose;
        int nResult;
        int nActiveAfter;
    };
    Tabs().SetActiveViewTab(1000, false);
    // The rows run in order on the same panes, so each starts from what the one before left. The
    // first pane goes from {1000, 1001, 1002} to {1001, 1002} and then {1001}. Tab 1000 has no
    // neighbour before it, so the activation falls to the tab that is now first.
    const SCase kCases[] = {
        {"the only tab of a pane stays", 1003, 0, 1000},
        {"an id in no pane", 4711, 0, 1000},
        {"the active first tab: the new first one is active", 1000, 1, 1001},
        {"an inactive tab keeps the active one", 1002, 1, 1001},
        {"the pane's last tab stays", 1001, 0, 1001},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nResult, Tabs().CloseViewTab(c.nClose));
        EXPECT_EQ(c.nActiveAfter, Core().GetActiveViewTabId());
    }
    EXPECT_EQ(std::vector<int>{1001}, Core().GetSplitGroups()[0].aTabIds);
    EXPECT_EQ(2u, Core().GetViewTabs().size());
}

TEST_F(CViewTabsTest, NewTabsTakeTheFirstFreeIdAndClosedIdsAreReused)
{
    MakeGroups({{1000}});
    Tabs().SetActiveViewTab(1000, false);
    EXPECT_EQ(1001, Core().NextViewTabId());
    EXPECT_EQ(1001, Core().NextViewTabId()) << "asking twice without adding gives the same id";

    EXPECT_EQ(1001, Tabs().AddViewTab(0, false, false));
    EXPECT_EQ(1001, Core().GetActiveViewTabId()) << "the new tab is active";
    Tabs().SetActiveViewTab(1000, false);
    // The pane is {1000, 1001} with 1000 current, so with the last argument true the new tab goes
    // to index 1 and pushes 1001 to index 2.
    EXPECT_EQ(1002, Tabs().AddViewTab(0, false, true));
    EXPECT_EQ((std::vector<int>{1000, 1002, 1001}), Core().GetSplitGroups()[0].aTabIds)
        << "inserted after the pane's current tab";
    EXPECT_EQ(-1, Tabs().AddViewTab(1, false, false)) << "no such pane";

    EXPECT_EQ(1, Tabs().CloseViewTab(1001));
    // 1001 is free again at this point, but the last id given was 1002, so the next one is 1003.
    EXPECT_EQ(1003, Tabs().AddViewTabToActiveGroup()) << "the counter does not go back";
    EXPECT_EQ(1, Tabs().CloseViewTab(1000));
    Core().GetSplitGroups()[0].aTabIds.push_back(Core().AddViewTab()->GetId());
    EXPECT_EQ(1004, Core().GetSplitGroups()[0].aTabIds.back());

    g_PreferencesKey.WriteInt(u"Split View - Enable Tabs", 0);
    EXPECT_EQ(-1, Tabs().AddViewTab(0, false, false)) << "tabs are disabled";
}

TEST_F(CViewTabsTest, ActivationNotifiesChangingBeforeChangedAndUpdatesAStaleTabOnce)
{
    // This recorder belongs to no tab. With the two view windows below it makes three listeners,
    // which is why the notices come in threes.
    MakeRecorder();
    const HWND hView1 = MakeRecorder();
    const HWND hView2 = MakeRecorder();
    MakeGroups({{1000, 1001}});
    Core().FindViewTab(1000)->SetCurrentViewWindow(hView1);
    Core().FindViewTab(1001)->SetCurrentViewWindow(hView2);
    Tabs().SetActiveViewTab(1000, false);
    EXPECT_EQ((std::vector<int>{34002, 34002, 34002, 34003, 34003, 34003}), NoticeCodes())
        << "every window hears the change before it is made";

    Core().FindViewTab(1001)->MarkForUpdate();
    const size_t nUpdatesBefore = CommandsWithCode(HVC_UPDATE_VIEW).size();
    Tabs().SetActiveViewTab(1001, false);
    const auto aUpdates = CommandsWithCode(HVC_UPDATE_VIEW);
    ASSERT_EQ(nUpdatesBefore + 1, aUpdates.size());
    EXPECT_EQ(hView2, aUpdates.back().hWnd) << "only the stale tab's view";
    EXPECT_EQ(0x7fffffbf, aUpdates.back().nParam);
    EXPECT_FALSE(Core().FindViewTab(1001)->IsUpdatePending());

    const size_t nNotices = NoticeCodes().size();
    Tabs().SetActiveViewTab(1001, false);
    EXPECT_EQ(nNotices, NoticeCodes().size()) << "the active tab's own id sends nothing";
    Tabs().SetActiveViewTab(-1, false);
    EXPECT_EQ(nNotices + 2 * 3, NoticeCodes().size()) << "-1 re-activates the active tab";
    EXPECT_EQ(0, m_host.m_nLocks);
}

TEST_F(CViewTabsTest, SplitCountAddsPanesWithNewTabsAndDropsTheLastPanesWithTheirTabs)
{
    MakeGroups({{1000, 1001}});
    Tabs().SetActiveViewTab(1001, false);
    EXPECT_EQ(1, Tabs().SetSplitCount(3));
    ASSERT_EQ(3u, Core().GetSplitGroups().size());
    EXPECT_EQ(std::vector<int>{1002}, Core().GetSplitGroups()[1].aTabIds);
    EXPECT_EQ(std::vector<int>{1003}, Core().GetSplitGroups()[2].aTabIds);
    EXPECT_EQ(1001, Core().GetActiveViewTabId());

    // Puts the active tab in the last pane, so that the cut to one pane takes it away and a new
    // active tab has to be found.
    Tabs().SetActiveViewTab(1003, false);
    Tabs().SetSplitCount(1);
    EXPECT_EQ(1u, Core().GetSplitGroups().size());
    EXPECT_EQ(2u, Core().GetViewTabs().size());
    EXPECT_EQ(1000, Core().GetActiveViewTabId()) << "the active tab went: the first tab is active";
    EXPECT_EQ(0, m_host.m_nLocks);
}

TEST_F(CViewTabsTest, DisablingTabsKeepsEachPanesFirstTabAndActivatesTheFirst)
{
    MakeGroups({{1000, 1001}, {1002, 1003}});
    Tabs().SetActiveViewTab(1003, false);
    Tabs().SetTabsEnabled(false);
    EXPECT_EQ(std::vector<int>{1000}, Core().GetSplitGroups()[0].aTabIds);
    EXPECT_EQ(std::vector<int>{1002}, Core().GetSplitGroups()[1].aTabIds);
    EXPECT_EQ(1000, Core().GetActiveViewTabId());
    EXPECT_FALSE(CHVViewTabs::AreTabsEnabled());
}

TEST_F(CViewTabsTest, TheSameStatusIsReportedOnce)
{
    MakeRecorder();
    const HWND hView = MakeRecorder();
    MakeGroups({{1000}});
    Core().FindViewTab(1000)->SetCurrentViewWindow(hView);
    Tabs().SetActiveViewTab(1000, false);
    CMediaInfoArray files;
    Tabs().SetViewStatus(&files, hView, u"3 files");
    Tabs().SetViewStatus(&files, hView, u"3 files");
    // The second call with the same text adds nothing; the new text below brings the count from 2
    // to 4.
    EXPECT_EQ(2u, CommandsWithCode(34011).size()) << "one notice, heard by both recorders";
    EXPECT_EQ(std::vector<std::string>{"3 files"}, m_host.m_astrStatus);
    Tabs().SetViewStatus(&files, hView, u"4 files");
    EXPECT_EQ(4u, CommandsWithCode(34011).size());
}

TEST_F(CViewTabsTest, TheFocusedOrClickedWindowActivatesItsTab)
{
    const HWND hView = MakeRecorder();
    const HWND hChild = MakeRecorder(hView);
    MakeGroups({{1000}, {1001}});
    // The tab knows hView, while the focus goes to its child, so the tab is found by way of the
    // child's parent.
    Core().FindViewTab(1001)->SetCurrentViewWindow(hView);
    Tabs().SetActiveViewTab(1000, false);
    GetRouter()->SetGlobalFocusedWindow(hChild, false);
    EXPECT_EQ(1001, Core().GetActiveViewTabId());
    EXPECT_TRUE(Tabs().IsWindowInActiveTab(hChild));
    EXPECT_EQ(hView, Tabs().GetViewWindowOfWindow(hChild));

    // So does a click on it.
    Tabs().SetActiveViewTab(1000, false);
    Core().ActivateViewTabAtPoint(POINT{5, 5});
    EXPECT_EQ(1001, Core().GetActiveViewTabId());
}

} // namespace

namespace {

class CSplitViewsTest : public CUICoreTest {
protected:
    CHVViewTabs Tabs() { return CHVViewTabs(Core()); }
    static void Store(const char16_t* pszName, int nValue) { g_PreferencesKey.WriteInt(pszName, nValue); }
    static void Store(const char16_t* pszName, const char16_t* pszText)
    {
        g_PreferencesKey.WriteString(pszName, pszText);
    }
    std::vector<int> GroupTabs(size_t nGroup) const { return GetUICore()->GetSplitGroups()[nGroup].aTabIds; }
};

TEST_F(CSplitViewsTest, StoredViewsComeBackWithTheirTabsAndActiveTabs)
{
    Store(u"Split View - Number Views", 2);
    Store(u"Split View - Split Tabs 0", u"1;2");
    Store(u"Split View - Active Tab 0", 1);
    // Of 3;5;3;1 the second 3 is a repeat and the 1 already belongs to view 0, which leaves {3,
    // 5}. The stored active index 7 is then cut to 1, the last index.
    Store(u"Split View - Split Tabs 1", u"3;5;3;1");
    Store(u"Split View - Active Tab 1", 7);
    // This key holds a tab id, while the Active Tab keys hold an index within their view.
    Store(u"Split View - Active View", 5);
    Tabs().LoadSplitViews(true);

    ASSERT_EQ(2u, Core().GetSplitGroups().size());
    EXPECT_EQ((std::vector<int>{1, 2}), GroupTabs(0));
    EXPECT_EQ((std::vector<int>{3, 5}), GroupTabs(1)) << "an id stored twice is taken once";
    EXPECT_EQ(1, Core().GetSplitGroups()[0].nCurrent);
    EXPECT_EQ(1, Core().GetSplitGroups()[1].nCurrent) << "an active index beyond the tabs is the last";
    EXPECT_EQ(5, Core().GetActiveViewTabId());
    EXPECT_TRUE(Core().FindViewTab(5)->IsShown());
    EXPECT_FALSE(Core().FindViewTab(3)->IsShown());
    EXPECT_EQ(4u, Core().GetViewTabs().size());
}

TEST_F(CSplitViewsTest, OneViewWithoutTheOptionAndANewTabForAnEmptyList)
{
    Store(u"Split View - Number Views", 3);
    // The false passed to LoadSplitViews allows one view, so this list ends up in no pane. View 0
    // has no stored list and gets a new tab.
    Store(u"Split View - Split Tabs 1", u"7");
    Tabs().LoadSplitViews(false);
    ASSERT_EQ(1u, Core().GetSplitGroups().size());
    ASSERT_EQ(1u, GroupTabs(0).size());
    const int nNewId = GroupTabs(0)[0];
    EXPECT_NE(nullptr, Core().FindViewTab(nNewId));
    EXPECT_EQ(nNewId, Core().GetActiveViewTabId()) << "a stored active view that no tab has: the first view's";
    EXPECT_EQ(1, Core().GetSplitOrientation()) << "the default split mode";
}

TEST_F(CSplitViewsTest, ActivatingATabSavesTheViewsAndTheSavedTextLoadsBack)
{
    Store(u"Split View - Number Views", 2);
    Store(u"Split View - Split Tabs 0", u"10;11");
    Store(u"Split View - Split Tabs 1", u"12");
    Tabs().LoadSplitViews(true);
    // Activating is enough to write the panes back; no save is called. The tab is stored twice in
    // different forms: as index 1 within view 0 and as id 11 for the whole.
    Tabs().SetActiveViewTab(11, false);
    EXPECT_EQ(CWString(u"10;11"), g_PreferencesKey.ReadString(u"Split View - Split Tabs 0"));
    EXPECT_EQ(CWString(u"12"), g_PreferencesKey.ReadString(u"Split View - Split Tabs 1"));
    EXPECT_EQ(1, g_PreferencesKey.ReadInt(u"Split View - Active Tab 0", -1));
    EXPECT_EQ(11, g_PreferencesKey.ReadInt(u"Split View - Active View", -1));
    EXPECT_EQ(2, g_PreferencesKey.ReadInt(u"Split View - Number Views", -1));

    MakeRecorder();
    const int nLayouts = m_host.m_nLayouts;
    Tabs().SetSplitMode(2);
    EXPECT_EQ(2, g_PreferencesKey.ReadInt(u"Split View - Split Mode", -1));
    EXPECT_EQ(2, Core().GetSplitOrientation());
    EXPECT_EQ(nLayouts + 1, m_host.m_nLayouts);
    ASSERT_FALSE(CommandsWithCode(HVC_UPDATE_VIEW).empty());
    EXPECT_EQ(0, CommandsWithCode(HVC_UPDATE_VIEW).back().nParam);
}

} // namespace

namespace {

// The general handler's tab commands, as the view header's tab row and the keys send them, run
// on the UI core's tabs through the program's services.
TEST_F(CViewTabsTest, TheTabCommandsOfTheGeneralHandlerActOnTheSplitGroupsTabs)
{
    // The rows below build on one another: the new tab joins 1002 in its pane, so closing it
    // brings 1002 back.
    MakeGroups({{1000, 1001}, {1002}});
    Tabs().SetActiveViewTab(1000, false);
    CHVGeneralCommandHandler handler(&GetProgramGeneralCommandServices());
    struct SCase {
        const char* szWhy;
        int nCode;
        intptr_t nParam;
        int nActiveAfter;
        size_t nTabsAfter;
    };
    // For HVC_SPLIT_VIEW a positive parameter is a tab id, -1 the next tab, -2 the previous one
    // and -3 a new tab. For HVC_CLOSE_TAB a -1 means the active tab, so the same number differs in
    // sense between the two codes.
    const SCase kCases[] = {
        {"a click on a tab of the row shows it", HVC_SPLIT_VIEW, 1002, 1002, 3},
        {"the next tab wraps to the first pane", HVC_SPLIT_VIEW, -1, 1000, 3},
        {"the previous tab", HVC_SPLIT_VIEW, -2, 1002, 3},
        {"closing a tab of a pane with two", HVC_CLOSE_TAB, 1001, 1002, 2},
        {"a new tab joins the active pane, on the freed id", HVC_SPLIT_VIEW, -3, 1001, 3},
        {"closing the active tab activates its neighbour", HVC_CLOSE_TAB, -1, 1002, 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        (void)handler.HandleCommand(c.nCode, c.nParam);
        EXPECT_EQ(c.nActiveAfter, Core().GetActiveViewTabId());
        EXPECT_EQ(c.nTabsAfter, Core().GetViewTabs().size());
    }
    // The negated code asks whether the command could run instead of running it.
    EXPECT_EQ(kHVQueryEnabled, handler.HandleCommand(-HVC_SPLIT_VIEW, -3)) << "there are panes to add to";
}

} // namespace
