/*
 * Runs a real toolbar window against a recording host, with injected mouse and keyboard input and
 * a test clock. The bar fills itself from the table in CTestToolbar, lays its entries out and
 * hands menus and commands to the host, whose records the tests compare. While the host "shows" a
 * menu it can run a scripted action, which is how input during an open menu is played. Timed
 * behaviour needs two steps: advance the clock, then pump, so that the due timer message is
 * handled.
 */
#include "ui/framework/kit/ToolbarWnd.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "../KitTestSupport.h"
#include "KitStepRunner.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Keyboard.h"

namespace {

struct SShownMenu {
    int nIndex;
    int nCommand;
    int nHow;
};

// Records what the bar hands over; a scripted action runs while a menu "shows".
class CRecordingHost final : public VXToolbarHost {
public:
    int DrawToolbarBackground(VXDrawContext&, const VXRect&) override { return 0; }
    int GetToolbarTextColors(COLORREF&, COLORREF&, COLORREF&) override { return 0; }
    // The menu is recorded before the size is compared, so the count includes the one being shown:
    // with m_nScriptedMenus at 3 the action runs for the first three menus. The limit ends a chain
    // in which each action opens a further menu.
    void ShowToolbarItemMenu(VXToolbarWnd* pToolbar, int nIndex, const VXToolbarItem& item, int, int, int, int,
                             int nHow) override
    {
        m_aMenus.push_back({nIndex, item.m_nCommand, nHow});
        if (m_fnWhileMenu && m_aMenus.size() <= m_nScriptedMenus)
            m_fnWhileMenu(pToolbar);
    }
    void ExecuteToolbarItem(VXToolbarWnd*, const VXToolbarItem& item, int nHow) override
    {
        m_aExecuted.emplace_back(item.m_nCommand, nHow);
    }

    std::vector<SShownMenu> m_aMenus;
    std::vector<std::pair<int, int>> m_aExecuted;
    std::function<void(VXToolbarWnd*)> m_fnWhileMenu;
    size_t m_nScriptedMenus = 0;
};

// A path-kind bar (labels shown, never stored) filled from a table; states from a map.
class CTestToolbar final : public VXToolbarWnd {
public:
    explicit CTestToolbar(std::vector<VXToolbarItem> aItems) : VXToolbarWnd(BarKindPath), m_aItems(std::move(aItems)) {}

    void FillDefaultItems(VXToolbarItemList& list, int) override
    {
        list.RemoveAll();
        for (const VXToolbarItem& item : m_aItems)
            list.Add(item);
    }
    // 1 is the state of a command the test has not touched. Changing the map alone does nothing to
    // the bar until its next refresh asks again.
    DWORD GetCommandItemState(const VXToolbarItem& item) override
    {
        const auto it = m_mapStates.find(item.m_nCommand);
        return it == m_mapStates.end() ? 1 : it->second;
    }

    std::vector<VXToolbarItem> m_aItems;
    std::map<int, DWORD> m_mapStates;
};

VXToolbarItem Menu(int nMenu, const char16_t* pszLabel)
{
    return VXToolbarItem(ItemMenu, nMenu, CWString(), -1, pszLabel, CWString(), 0);
}

// The tooltip is made different from the label, so a test can tell which of the two the bar shows.
VXToolbarItem Command(int nCommand, const char16_t* pszLabel, DWORD dwFlags = 0)
{
    return VXToolbarItem(ItemCommand, nCommand, CWString(), -1, pszLabel, CWString(pszLabel) + u" tip", dwFlags);
}

class ToolbarWndTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 800, 100)));
    }
    // The bar is a child of the parent window and goes first; both are gone before the base class
    // tears down.
    void TearDown() override
    {
        m_spBar.reset();
        m_spParent.reset();
        kit_test::CKitTest::TearDown();
    }
    // Any earlier bar is replaced. The size is set after Create, so Layout is called once more for
    // the entries to get their places in the new width before a test asks for their rectangles.
    void MakeBar(std::vector<VXToolbarItem> aItems, int nWidth = 700)
    {
        m_spBar = MakeVXWnd<CTestToolbar>(std::move(aItems));
        ASSERT_EQ(m_spBar->Create(&m_host, VXWndRef::FromWnd(m_spParent.get())), 1);
        SetWindowPos(m_spBar->GetHwnd(), nullptr, 0, 0, nWidth, 30, SWP_NOZORDER);
        m_spBar->Layout();
        Pump();
    }
    // The centre of an entry in screen coordinates (the parent sits at the screen's origin).
    VXPoint Centre(int nIndex) const { return m_spBar->GetItems()[nIndex].m_rect.CenterPoint(); }

    CRecordingHost m_host;
    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CTestToolbar> m_spBar;
};

TEST_F(ToolbarWndTest, ANarrowBarShowsWhatFitsThenAChevronWhoseMenuListsTheRestInOrder)
{
    std::vector<VXToolbarItem> aItems;
    for (int i = 0; i < 12; ++i)
        aItems.push_back(Command(100 + i, u"Command", i == 10 ? kToolbarItemNoOverflowMenu : 0));
    // All labels are alike, so entries differ by command only. Width 0 is the special case without
    // a chevron, while the ideal size is known already and serves to choose a width that is too
    // small.
    MakeBar(aItems, 0);
    const int nTotal = m_spBar->GetIdealSize().cx;
    ASSERT_GT(nTotal, 0);
    for (const VXToolbarItem& item : m_spBar->GetItems())
        EXPECT_NE(item.m_nType, ItemOverflow) << "a bar of zero width gets no chevron";

    const int nWidth = nTotal / 2;
    SetWindowPos(m_spBar->GetHwnd(), nullptr, 0, 0, nWidth, 30, SWP_NOZORDER);
    m_spBar->Layout();
    const VXToolbarItemList& list = m_spBar->GetItems();
    int nChevron = -1;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list[i].m_nType == ItemOverflow)
            nChevron = i;
    }
    ASSERT_GT(nChevron, 0);
    // The chevron takes the last 16 pixels of the bar, and its height is one less than the
    // window's 30.
    EXPECT_EQ(list[nChevron].m_rect, VXRect(nWidth - 16, 0, nWidth, 29));
    EXPECT_LT(list[nChevron - 1].m_rect.right + 16, nWidth) << "the last shown entry leaves 16 pixels to spare";
    std::vector<int> anHidden;
    // The chevron is itself an entry of the list, so hidden entries start one index behind it. For
    // the same reason the excluded entry is recognised by its command 110 and not by index 10.
    for (int i = nChevron + 1; i < list.GetCount(); ++i) {
        EXPECT_FALSE(list[i].IsShown());
        if (list[i].m_nCommand != 110)
            anHidden.push_back(i);
    }
    EXPECT_EQ(m_spBar->GetOverflowMenuEntries(), anHidden) << "entry 110 is never listed";
}

TEST_F(ToolbarWndTest, ChoosingFromTheChevronsMenuRunsTheHiddenEntry)
{
    std::vector<VXToolbarItem> aItems;
    for (int i = 0; i < 12; ++i)
        aItems.push_back(Command(100 + i, u"Command"));
    MakeBar(aItems, 300);
    const std::vector<int> anHidden = m_spBar->GetOverflowMenuEntries();
    ASSERT_FALSE(anHidden.empty());
    // The first hidden entry directly follows the chevron, which gives the chevron's own index.
    const int nChevron = anHidden.front() - 1;
    const int nSecondHidden = m_spBar->GetItems()[anHidden[1]].m_nCommand;

    // The keys are scheduled before the chevron is activated, so that they arrive while its menu
    // is open. The first Down marks the first hidden entry, the second Down the second, and Enter
    // chooses it.
    CKitStepRunner runner(Clock());
    runner.Add([] { CInputInjector::TypeKey(VK_DOWN); });
    runner.Add([] { CInputInjector::TypeKey(VK_DOWN); });
    runner.Add([] { CInputInjector::TypeKey(VK_RETURN); });
    runner.Start();
    m_spBar->ActivateItem(nChevron, kToolbarHowKeyboard);
    Pump();
    // The way the chevron was opened is passed on to the command it leads to, so the host sees the
    // keyboard and not a click.
    const std::vector<std::pair<int, int>> aExpected{{nSecondHidden, kToolbarHowKeyboard}};
    EXPECT_EQ(m_host.m_aExecuted, aExpected);
    EXPECT_TRUE(m_host.m_aMenus.empty()) << "the chevron's menu is the bar's own";
}

TEST_F(ToolbarWndTest, AButtonWhoseCommandBecomesUnavailableChangesStateWithinASecond)
{
    MakeBar({Command(200, u"Play"), Command(201, u"Stop")});
    m_spBar->RefreshNow();
    EXPECT_EQ(m_spBar->GetItems()[0].m_dwState, 1u);
    Pump();
    // Changed only after a first refresh has stored state 1, so the new state can come from
    // nothing but the timer.
    m_spBar->m_mapStates[200] = kToolbarStateUnavailable;
    Clock().Advance(1000);
    Pump();
    EXPECT_EQ(m_spBar->GetItems()[0].m_dwState, kToolbarStateUnavailable);
    EXPECT_EQ(m_spBar->GetItems()[1].m_dwState, 1u);
}

TEST_F(ToolbarWndTest, ARefreshThatFoundNothingNewWaitsForTheNextMessage)
{
    MakeBar({Command(200, u"Play")});
    MSG msg;
    // Tells whether a refresh timer is due one second from now. The message is looked at without
    // being removed, so the refresh itself still has to be run by the Pump that follows.
    const auto fnRefreshDue = [&] {
        Clock().Advance(1000);
        return PeekMessageW(&msg, m_spBar->GetHwnd(), WM_TIMER, WM_TIMER, PM_NOREMOVE) != FALSE;
    };
    ASSERT_TRUE(fnRefreshDue());
    Pump();
    EXPECT_FALSE(fnRefreshDue()) << "nothing changed and nothing happened: no refresh every second";

    // What the user or the program does comes as a message; the refresh follows a second later.
    PostMessageW(m_spParent->GetHwnd(), WM_NULL, 0, 0);
    // The message went to the parent, not to the bar: activity elsewhere is enough to start the
    // refresh again. It has to be pumped before the clock moves, as the second counts from there.
    Pump();
    m_spBar->m_mapStates[200] = kToolbarStateUnavailable;
    ASSERT_TRUE(fnRefreshDue());
    Pump();
    EXPECT_EQ(m_spBar->GetItems()[0].m_dwState, kToolbarStateUnavailable);
    EXPECT_TRUE(fnRefreshDue()) << "after a change it looks again";
}

TEST_F(ToolbarWndTest, OnlyABarWithCommandButtonsRefreshesEverySecond)
{
    struct SCase {
        std::vector<VXToolbarItem> aItems;
        bool bRefreshes;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {{Menu(1, u"&File"), Menu(2, u"&Edit")}, false, "menu titles have no state to ask"},
        {{Menu(1, u"&File"), Command(600, u"Play")}, true, "a button's command may become unavailable"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        MakeBar(c.aItems);
        // KillTimer succeeds only for a timer that exists, so its result tells whether the bar had
        // set one.
        EXPECT_EQ(KillTimer(m_spBar->GetHwnd(), VXToolbarWnd::c_nRefreshTimer) != FALSE, c.bRefreshes);
        m_spBar->Destroy();
    }
}

TEST_F(ToolbarWndTest, AMenuTitleOpensOnPressAndAButtonRunsOnlyWhenReleasedOverItself)
{
    // The host returns from showing the menu at once, as no action is scripted, so the release
    // that follows meets a bar with no open menu.
    MakeBar({Menu(1, u"&File"), Command(300, u"Play"), Command(301, u"Stop")});
    VXPoint pt = Centre(0);
    CInputInjector::MoveMouse(pt.x, pt.y);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();
    ASSERT_EQ(m_host.m_aMenus.size(), 1u);
    EXPECT_EQ(m_host.m_aMenus[0].nCommand, 1);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();

    pt = Centre(1);
    CInputInjector::MoveMouse(pt.x, pt.y);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();
    EXPECT_TRUE(m_host.m_aExecuted.empty()) << "nothing runs on the press";
    // The press was on entry 1 and the release comes on entry 2. Neither may run, the entry left
    // no more than the one reached.
    pt = Centre(2);
    CInputInjector::MoveMouse(pt.x, pt.y);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();
    EXPECT_TRUE(m_host.m_aExecuted.empty()) << "released over another entry";

    pt = Centre(1);
    CInputInjector::Click(pt.x, pt.y);
    Pump();
    const std::vector<std::pair<int, int>> aExpected{{300, kToolbarHowLeftClick}};
    EXPECT_EQ(m_host.m_aExecuted, aExpected);
    EXPECT_EQ(m_host.m_aMenus.size(), 1u);
}

TEST_F(ToolbarWndTest, WhileAMenuIsOpenArrowsAndTheMouseSwitchToTheNextMenuWrapping)
{
    MakeBar({Menu(1, u"&File"), Command(400, u"Play"), Menu(2, u"&Edit"), Menu(3, u"&View")});
    // Three scripted menus each send Right, the fourth does nothing and ends the chain. From Edit
    // at index 2 the path is View, then past the end to File, then over the Play button back to
    // Edit.
    m_host.m_nScriptedMenus = 3;
    m_host.m_fnWhileMenu = [](VXToolbarWnd* pBar) { SendMessageW(pBar->GetHwnd(), WM_KEYDOWN, VK_RIGHT, 0); };
    m_spBar->ActivateItem(2, kToolbarHowKeyboard);
    Pump();
    std::vector<int> anOpened;
    for (const SShownMenu& menu : m_host.m_aMenus)
        anOpened.push_back(menu.nCommand);
    EXPECT_EQ(anOpened, (std::vector<int>{2, 3, 1, 2})) << "Right skips the button and wraps to File";

    // The record must be emptied, because its size also decides whether the scripted action still
    // runs.
    m_host.m_aMenus.clear();
    m_host.m_nScriptedMenus = 1;
    const VXPoint ptView = Centre(3);
    // Sent straight to the bar, in the bar's own coordinates, while File is open; the point is
    // taken beforehand and copied into the action.
    m_host.m_fnWhileMenu = [ptView](VXToolbarWnd* pBar) {
        SendMessageW(pBar->GetHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(ptView.x, ptView.y));
    };
    m_spBar->ActivateItem(0, kToolbarHowLeftClick);
    Pump();
    ASSERT_EQ(m_host.m_aMenus.size(), 2u);
    EXPECT_EQ(m_host.m_aMenus[1].nCommand, 3) << "the mouse on View opens View";
}

TEST_F(ToolbarWndTest, ABarThatCannotBeCustomisedShowsTooltipsOnlyForButtons)
{
    MakeBar({Menu(1, u"&File"), Command(500, u"Play")});
    VXPoint pt = Centre(1);
    CInputInjector::MoveMouse(pt.x, pt.y);
    Pump();
    EXPECT_EQ(m_spBar->GetTooltipText(), CWString(u"Play tip"));
    EXPECT_EQ(m_spBar->GetTooltipDelay(), 50);
    pt = Centre(0);
    CInputInjector::MoveMouse(pt.x, pt.y);
    Pump();
    EXPECT_TRUE(m_spBar->GetTooltipText().IsEmpty());
    // The highlight shows that the mouse did reach the menu title, so the empty tooltip is the
    // bar's answer and not the result of a missed move.
    EXPECT_EQ(m_spBar->GetHighlighted(), 0);
}

} // namespace
