// The main UI window: its child window, the parts laid out around the views, the nested redraw
// lock with one layout at the outermost unlock, split views, the stored main-window values,
// the mode change and the replacement of a tab's view.

#include "ui/main/uicore/MainUIWnd.h"

#include <algorithm>
#include <cstdlib>

#include "../../framework/KitTestSupport.h"
#include "../playerbar/PlayerBarTestSupport.h"
#include "app/core/HVCore.h"
#include "app/core/RecentCommands.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "platform/window/Backend.h"
#include "platform/window/Cursor.h"
#include "platform/window/Layered.h"
#include "platform/window/Monitors.h"
#include "platform/window/WindowManager.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/ZoneServices.h"
#include "system/modules/IToolsSkinning.h"
#include "system/settings/Preferences.h"
#include "system/tools/Skinning.h"
#include "ui/framework/PopupAnimation.h"
#include "ui/main/frame/SkinnedMainFrame.h"
#include "ui/main/mainparts/TopBarWnd.h"
#include "ui/main/uicore/HVMainUIHelper.h"
#include "ui/main/uicore/MainUIPartWnd.h"
#include "ui/main/uicore/UICoreWindows.h"

namespace {

// Windows defines RECT as a plain struct with no equality operator, so the four edges are compared
// here. A failed EXPECT_TRUE around it prints no coordinates, which is why the loops over several
// rectangles add a SCOPED_TRACE.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A view information whose view is a foreign child window.
class CTestViewInfo final : public IMainUIViewInfo {
public:
    // With true the information reports that it creates no view. SetHVView must then leave the
    // tab's present view alone, and a null m_hView afterwards proves that CreateView was not
    // reached.
    explicit CTestViewInfo(bool bCreatesNoView = false) : m_bCreatesNoView(bCreatesNoView) {}
    CWString GetName() const override { return u"Test View"; }
    bool CreatesNoView() const override { return m_bCreatesNoView; }
    HWND CreateView(HWND hParent, int nTabId) override
    {
        // Keeps the id exactly as the caller passed it, so a test can check that SetHVView has
        // already turned -1 into the id of the active tab.
        m_nTabId = nTabId;
        // The view is created visible but 0 by 0, so a rectangle that a test later finds on it
        // must come from the layout. The handle is kept for comparison; this class does not
        // destroy the window.
        m_hView = CreateWindowExW(0, kit_test::kForeignClass, u"view", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hParent,
                                  nullptr, nullptr, nullptr);
        return m_hView;
    }
    bool m_bCreatesNoView;
    HWND m_hView = nullptr;
    // The start value differs from -1, which the tests pass for the active tab, so "not called"
    // can be told from "called with an unresolved -1".
    int m_nTabId = -2;
};

// The fixture supplies a core with its UI and router and an 800 by 600 frame, but no main UI
// window. A test calls MakeMainUI itself, after it has installed the skin, services or makers that
// the window has to find while it is being created.
class MainUIWndTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateUI());
        ASSERT_TRUE(g_pCore->CreateRouter());
        // The frame's own class: the full-screen rules tell it from other popups.
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"ZNFrame";
        RegisterClassW(&wc);
        // A popup without border or caption has a client area as large as the window, so the main
        // UI gets the full 800 by 600 that the expected rectangles are built on. At 0,0 client and
        // screen coordinates also agree, which the injected mouse positions rely on.
        m_hFrame = CreateWindowExW(0, u"ZNFrame", u"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                                   nullptr);
        SetFocus(m_hFrame);
    }
    void TearDown() override
    {
        // The main UI object goes first, while its parent window and the core still exist.
        // Destroying the frame first would take the child windows away underneath the object that
        // manages them.
        m_spMainUI.reset();
        DestroyWindow(m_hFrame);
        Pump();
        // Windows refuses to unregister a class while a window of it exists, so this has to follow
        // DestroyWindow. A class left behind would make the RegisterClassW of the next test's
        // SetUp fail.
        UnregisterClassW(u"ZNFrame", nullptr);
        DestroyHVCore();
        kit_test::CKitTest::TearDown();
    }
    // The fixture owns the window and the caller gets a reference, which dangles once a test
    // resets m_spMainUI. The check on Create is an EXPECT because the fatal ASSERT macros of
    // GoogleTest need a function that returns void.
    CMainUIWnd& MakeMainUI()
    {
        m_spMainUI = MakeVXWnd<CMainUIWnd>();
        EXPECT_EQ(1, m_spMainUI->Create(true, VXWndRef::FromHwnd(m_hFrame)));
        Pump();
        return *m_spMainUI;
    }
    // Counts the layouts: each one asks for the split views once.
    void CountLayouts(CMainUIWnd& mainUI, std::vector<HWND> ahViews = {}, bool bSideBySide = true)
    {
        // The source stays in the main UI window after this method returns, so the view list and
        // the direction are captured by value. The pointer to the fixture stays good because
        // TearDown destroys the window before the fixture's members go.
        mainUI.SetSplitViewsSource([this, ahViews, bSideBySide] {
            ++m_nLayouts;
            // This runs while a layout is collecting its views, so a test can use it to call back
            // into the main UI from inside a running layout.
            if (m_fnDuringLayout)
                m_fnDuringLayout();
            SMainUISplitViews views;
            views.ahGroupViews = ahViews;
            views.ahAllViews = ahViews;
            // The extra view is listed among all views but belongs to no group, which is what
            // makes the layout hide it. It is null in tests that set no such view.
            views.ahAllViews.push_back(m_hHiddenView);
            views.bSideBySide = bSideBySide;
            return views;
        });
        // The count is cleared after the source is installed, so a layout caused by the
        // installation itself would not be counted.
        m_nLayouts = 0;
    }
    // Gives a window's rectangle in its parent's client coordinates. The top left corner is
    // converted and the size added back: a window at screen {10, 20, 110, 70} in a parent whose
    // client area starts at 10,20 gives {0, 0, 100, 50}.
    static RECT RectIn(HWND hWnd)
    {
        RECT rc{};
        GetWindowRect(hWnd, &rc);
        POINT pt{rc.left, rc.top};
        ScreenToClient(GetParent(hWnd), &pt);
        return RECT{pt.x, pt.y, pt.x + rc.right - rc.left, pt.y + rc.bottom - rc.top};
    }
    HWND ActiveView() const { return GetUICore()->GetActiveViewTab()->GetCurrentViewWindow(); }
    // What the desktop's pointer shows (the headless backend records it).
    static bool PointerShowsACursor()
    {
        // An arrow is set first, so that a recorded shape of None means a hidden cursor and not
        // merely that no cursor had been chosen yet. With a backend other than the headless one
        // the answer is false.
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        auto* pHeadless = dynamic_cast<CHeadlessBackend*>(&CWindowManager::Get().Backend());
        return pHeadless && pHeadless->GetCursorShape() != ECursorShape::None;
    }

    HWND m_hFrame = nullptr;
    // Stays null unless a test sets it; CountLayouts reads it at each layout, not when the source
    // is installed.
    HWND m_hHiddenView = nullptr;
    VXWndPtr<CMainUIWnd> m_spMainUI;
    int m_nLayouts = 0;
    // An empty function means that nothing extra happens during a layout.
    std::function<void()> m_fnDuringLayout;
};

TEST_F(MainUIWndTest, TheChildOfTheFrameLaysOutItsPartsAroundTheView)
{
    CMainUIWnd& mainUI = MakeMainUI();
    EXPECT_EQ(CWString(u"MainUIWnd"), mainUI.GetClassNameText());
    EXPECT_EQ(static_cast<DWORD>(0x52000000), static_cast<DWORD>(mainUI.GetStyle()));
    EXPECT_EQ(m_hFrame, GetParent(mainUI.GetHwnd()));
    EXPECT_EQ(1, mainUI.Create(true, VXWndRef::FromHwnd(m_hFrame))) << "a second creation does nothing";
    EXPECT_TRUE(IsWindowVisible(mainUI.GetHwnd()));
    EXPECT_EQ(0, mainUI.GetRedrawLock());
    ASSERT_NE(nullptr, ActiveView()) << "the tab shows the stand-in view";
    EXPECT_EQ(CWString(u"Ready"), mainUI.GetStatusText());

    CHVMainUIHelper& helper = *mainUI.GetHelper();
    const RECT rcMenuBar = RectIn(helper.GetMenuBar());
    // The menu bar's height is measured instead of written down, and the rows below are expressed
    // from it. The fixed parts are the player's 64 pixels under it and the status bar's 24 pixels
    // at the bottom, from 576 to 600.
    const int y = rcMenuBar.bottom;
    EXPECT_GT(y, 0) << "the menu bar stands over everything";
    // The horizontal numbers add up across the frame: a border of 6, the tree of 190 up to 196, a
    // gap of 8 for the splitter bar up to 204, the view up to 794 and the right border of 6 up to
    // 800. The tree's preferred height is 240, from y + 64 to y + 304.
    const struct {
        HWND hWnd;
        RECT rc;
        const char* szPart;
    } kParts[] = {
        {mainUI.GetHwnd(), {0, 0, 800, 600}, "the main UI window fills the frame"},
        {helper.GetMenuBar(), {0, 0, 800, y}, "menu bar over everything"},
        {helper.GetPlayerBar(), {0, y, 800, y + 64}, "player under the menu bar"},
        {helper.GetStatusBar(), {0, 576, 800, 600}, "status under everything"},
        {helper.GetLeftBorder(), {0, y + 64, 6, 576}, "left border"},
        {helper.GetRightBorder(), {794, y + 64, 800, 576}, "right border"},
        {helper.GetTree(), {6, y + 64, 196, y + 304}, "tree: minimum tree width, its preferred height"},
        {helper.GetActionWindows(), {6, y + 304, 196, 576}, "action window under the tree"},
        {ActiveView(), {204, y + 64, 794, 576}, "the view right of the splitter bar"},
    };
    for (const auto& part : kParts) {
        SCOPED_TRACE(part.szPart);
        EXPECT_TRUE(SameRect(part.rc, RectIn(part.hWnd)));
        EXPECT_TRUE(IsWindowVisible(part.hWnd));
    }
    // The view's pane is numbered from 1 even when there is a single view; the split view tests
    // look for the same name with higher numbers.
    EXPECT_TRUE(mainUI.GetLayout()->GetModel().FindPane(u"Main Frame - HV View 1"));
}

TEST_F(MainUIWndTest, RequestsUnderTheRedrawLockRunOnceAtTheOutermostUnlock)
{
    CMainUIWnd& mainUI = MakeMainUI();
    CountLayouts(mainUI);
    // Two locks bring the count to 2, so the first unlock below has to leave the window hidden and
    // the requests waiting.
    mainUI.LockRedraw();
    mainUI.LockRedraw();
    EXPECT_FALSE(IsWindowVisible(mainUI.GetHwnd())) << "hidden from the first lock";
    // A request returns 1 also when it is merely remembered. Success therefore does not mean that
    // the layout has run; IsLayoutPending tells the difference.
    EXPECT_EQ(1, mainUI.RequestLayout());
    EXPECT_EQ(1, mainUI.RequestLayout());
    EXPECT_TRUE(mainUI.IsLayoutPending());
    mainUI.UnlockRedraw();
    EXPECT_EQ(0, m_nLayouts);
    EXPECT_FALSE(IsWindowVisible(mainUI.GetHwnd()));
    // The count goes from 1 to 0 here. The two requests collapse into one layout, the pending mark
    // is cleared and the window is shown again.
    mainUI.UnlockRedraw();
    EXPECT_EQ(1, m_nLayouts);
    EXPECT_FALSE(mainUI.IsLayoutPending());
    EXPECT_TRUE(IsWindowVisible(mainUI.GetHwnd()));
    // One unlock too many must leave the count at 0. A count of -1 would let the next LockRedraw
    // reach just 0, and that caller would work without a lock.
    mainUI.UnlockRedraw();
    EXPECT_EQ(0, mainUI.GetRedrawLock()) << "never below 0";
    mainUI.LockRedraw();
    mainUI.UnlockRedraw();
    EXPECT_EQ(1, m_nLayouts) << "an unlock without a request lays nothing out";
}

// A global, because a window procedure is a plain function and gets no pointer to the fixture. The
// test clears it before it measures.
int g_nKillFocus = 0;

LRESULT CountKillFocusProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    g_nKillFocus += nMessage == WM_KILLFOCUS ? 1 : 0;
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

// An in-place editor keeps the keyboard through a layout that a background notice asks for:
// losing it would end the user's edit half-typed.
TEST_F(MainUIWndTest, ALayoutLeavesTheFocusOnTheChildThatHasIt)
{
    CMainUIWnd& mainUI = MakeMainUI();
    const HWND hEditor = MakeForeign(WS_CHILD | WS_VISIBLE, mainUI.GetHwnd());
    // The procedure of this one window is replaced, so the messages of other windows are not
    // counted. Comparing GetFocus at the end would not be enough: focus that was taken away and
    // given back would look the same, yet the editor would already have had its WM_KILLFOCUS.
    SetWindowLongPtrW(hEditor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountKillFocusProc));
    SetFocus(hEditor);
    // Cleared after SetFocus and right before the layout, so that the count covers nothing but the
    // layout.
    g_nKillFocus = 0;
    EXPECT_EQ(1, mainUI.UpdateLayout());
    EXPECT_EQ(hEditor, GetFocus());
    EXPECT_EQ(0, g_nKillFocus);
    EXPECT_TRUE(IsWindowVisible(mainUI.GetHwnd()));
}

TEST_F(MainUIWndTest, ARequestFromInsideARunningLayoutIsDropped)
{
    CMainUIWnd& mainUI = MakeMainUI();
    CountLayouts(mainUI);
    // The request is made from the split views source, in the middle of the layout. Without the
    // lock a request lays out at once, so if it were not dropped here, the layout would call the
    // source, the source would request again, and so on without end.
    m_fnDuringLayout = [&mainUI] { mainUI.RequestLayout(); };
    EXPECT_EQ(1, mainUI.UpdateLayout());
    EXPECT_EQ(1, m_nLayouts);
    EXPECT_FALSE(mainUI.IsLayoutPending());
    // The callback is taken off so that the next request is an ordinary one from outside. It shows
    // that dropping the inner request left no state behind that blocks later layouts.
    m_fnDuringLayout = nullptr;
    EXPECT_EQ(1, mainUI.RequestLayout());
    EXPECT_EQ(2, m_nLayouts) << "without the lock a request lays out at once";
}

TEST_F(MainUIWndTest, ThreeSplitViewsShareTheAreaSideBySideOrStackedAndOtherViewsHide)
{
    CMainUIWnd& mainUI = MakeMainUI();
    std::vector<HWND> ahViews;
    for (int i = 0; i < 3; ++i)
        ahViews.push_back(MakeForeign(WS_CHILD | WS_VISIBLE, mainUI.GetHwnd()));
    // The view is created visible, so finding it hidden after the first layout proves that the
    // layout hid it.
    m_hHiddenView = MakeForeign(WS_CHILD | WS_VISIBLE, mainUI.GetHwnd());
    for (const bool bSideBySide : {true, false}) {
        SCOPED_TRACE(bSideBySide ? "side by side" : "stacked");
        // Installs a new source for the same three windows with the other direction. The second
        // pass thus also shows that views already placed side by side can be rearranged into a
        // stack.
        CountLayouts(mainUI, ahViews, bSideBySide);
        mainUI.UpdateLayout();
        EXPECT_FALSE(IsWindowVisible(m_hHiddenView));
        for (int i = 0; i < 3; ++i) {
            const CWString strName = CWString::FormatNew(u"Main Frame - HV View %d", i + 1);
            // The lookup goes by window handle and the name is compared afterwards, which ties the
            // order of the list to the pane numbers: the first view is "View 1", the third "View
            // 3".
            const SPaneNode* pNode = mainUI.GetLayout()->GetModel().FindTarget(ahViews[i]);
            ASSERT_NE(nullptr, pNode);
            EXPECT_EQ(strName, pNode->strName);
            EXPECT_TRUE(IsWindowVisible(ahViews[i]));
        }
        // A row of the groups: equal shares one after the other, the last taking the rest.
        const RECT rc1 = RectIn(ahViews[0]), rc2 = RectIn(ahViews[1]), rc3 = RectIn(ahViews[2]);
        // The area need not divide by three, so the last view may differ by up to 2 pixels. From
        // 204 to 794 there are 590 pixels: whole thirds are 196 each, and the 2 left over go to
        // the last one.
        if (bSideBySide) {
            EXPECT_EQ(rc1.right, rc2.left);
            EXPECT_EQ(rc2.right, rc3.left);
            EXPECT_EQ(794, rc3.right);
            EXPECT_EQ(rc1.right - rc1.left, rc2.right - rc2.left);
            EXPECT_LE(std::abs((rc3.right - rc3.left) - (rc1.right - rc1.left)), 2);
            EXPECT_EQ(rc1.top, rc3.top);
        } else {
            EXPECT_EQ(rc1.bottom, rc2.top);
            EXPECT_EQ(rc2.bottom, rc3.top);
            EXPECT_EQ(576, rc3.bottom);
            EXPECT_EQ(rc1.bottom - rc1.top, rc2.bottom - rc2.top);
            EXPECT_LE(std::abs((rc3.bottom - rc3.top) - (rc1.bottom - rc1.top)), 2);
            EXPECT_EQ(rc1.left, rc3.left);
        }
    }
}

TEST_F(MainUIWndTest, AGroupShowsItsCurrentTabsViewOnTheGroupsRectangleAndHidesItsOtherTabs)
{
    CMainUIWnd& mainUI = MakeMainUI();
    const HWND hFirstTab = MakeForeign(WS_CHILD | WS_VISIBLE, mainUI.GetHwnd());
    const HWND hSecondTab = MakeForeign(WS_CHILD | WS_VISIBLE, mainUI.GetHwnd());
    const HWND hOtherGroup = MakeForeign(WS_CHILD | WS_VISIBLE, mainUI.GetHwnd());
    int nCurrent = 1;
    // The lambda reads nCurrent by reference, so changing that variable and laying out again is
    // enough to switch the group's tab.
    mainUI.SetSplitViewsSource([&] {
        SMainUISplitViews views;
        views.aahGroupTabs = {{hFirstTab, hSecondTab}, {hOtherGroup}};
        // One index for each group into its own list of tabs: with nCurrent 1 the first group
        // shows hSecondTab, while the second group has a single tab and stays at 0.
        views.anGroupCurrent = {nCurrent, 0};
        views.ahGroupViews = {views.aahGroupTabs[0][static_cast<size_t>(nCurrent)], hOtherGroup};
        views.ahAllViews = {hFirstTab, hSecondTab, hOtherGroup};
        return views;
    });
    mainUI.UpdateLayout();
    EXPECT_FALSE(IsWindowVisible(hFirstTab));
    EXPECT_TRUE(IsWindowVisible(hSecondTab));
    EXPECT_TRUE(IsWindowVisible(hOtherGroup));
    // The hidden tab is given the group's rectangle as well, so its size is already right when it
    // becomes the current one.
    EXPECT_TRUE(SameRect(RectIn(hFirstTab), RectIn(hSecondTab))) << "every tab on the group's rectangle";
    EXPECT_EQ(RectIn(hSecondTab).right, RectIn(hOtherGroup).left);
    // Looking up the hidden tab's window leads to the pane of its group. The tabs of a group share
    // one numbered pane, so the number counts groups and not tabs.
    const SPaneNode* pNode = mainUI.GetLayout()->GetModel().FindTarget(hFirstTab);
    ASSERT_NE(nullptr, pNode);
    EXPECT_EQ(CWString(u"Main Frame - HV View 1"), pNode->strName);
    // The placement list pairs a window with its data and leaves hidden tabs out, although the
    // model still finds them. Code that needs the visible parts has to use this list and not
    // FindTarget.
    const auto& aPlaced = mainUI.GetLayout()->GetLastPlacement();
    EXPECT_TRUE(std::none_of(aPlaced.begin(), aPlaced.end(), [&](const auto& placed) {
        return placed.first == hFirstTab;
    })) << "a hidden tab is not among the parts shown";

    nCurrent = 0;
    mainUI.UpdateLayout();
    EXPECT_TRUE(IsWindowVisible(hFirstTab));
    EXPECT_FALSE(IsWindowVisible(hSecondTab));
    // The source refers to local variables of this test, but the main UI lives on until TearDown.
    // It is removed here so that a late layout cannot reach variables that no longer exist.
    mainUI.SetSplitViewsSource(nullptr);
}

TEST_F(MainUIWndTest, AStoredValueIsWrittenAndLaidOutOnlyWhenItChanges)
{
    CMainUIWnd& mainUI = MakeMainUI();
    CountLayouts(mainUI);
    EXPECT_EQ(190, mainUI.ReadMUIInt(kMUIMinimumTreeWidth, 0)) << "stored by the helper";
    // The value equals the stored 190, so the write is skipped and no layout follows, even though
    // the last argument asks for one.
    mainUI.WriteMUIInt(kMUIMinimumTreeWidth, 190, true);
    EXPECT_EQ(0, m_nLayouts);
    mainUI.WriteMUIInt(kMUIMinimumTreeWidth, 230, true);
    EXPECT_EQ(1, m_nLayouts);
    // The tree begins after the left border of 6, so a width of 230 puts its right edge at 236.
    EXPECT_EQ(236, RectIn(mainUI.GetHelper()->GetTree()).right);
    // Reading this name with a default of 0 would also give 0, so comparing values alone would
    // lose the write. Whether something is stored has to be part of the decision.
    mainUI.WriteMUIInt(u"Not Stored Yet", 0, true);
    EXPECT_EQ(2, m_nLayouts) << "a new value is written even when it equals the empty default";
    mainUI.WriteMUIString(u"Some Text", u"abc", false);
    EXPECT_EQ(2, m_nLayouts);
    // The default of 7 is used when nothing is stored, as in the last check of this test, and not
    // when the stored text cannot be read as a number.
    EXPECT_EQ(0, mainUI.ReadMUIInt(u"Some Text", 7)) << "a stored text that is no number reads 0";
    mainUI.WriteMUIString(u"Cleared", CWString(), true);
    EXPECT_EQ(3, m_nLayouts) << "an empty text is written where nothing was stored";
    EXPECT_EQ(u"", mainUI.ReadMUIString(u"Cleared", u"default"));
    EXPECT_EQ(7, mainUI.ReadMUIInt(u"Missing", 7));
}

// The shipped product gives the slim view its menu titles: the menu bar stands above the player.
TEST_F(MainUIWndTest, TheSlimViewHoldsThePlayerUnderItsMenuBarAtItsFixedHeight)
{
    CMainUIWnd& mainUI = MakeMainUI();
    EXPECT_FALSE(mainUI.HasFixedSize());
    EXPECT_TRUE(mainUI.CanResizeFrame());
    GetUICore()->SetMode(-997);
    // Setting the mode does not rebuild the window by itself. The command that follows empties the
    // layout tree and hides the part windows, and the new arrangement appears with the next
    // UpdateLayout, so the checks in between see an empty tree.
    EXPECT_EQ(1, SendMessageW(mainUI.GetHwnd(), WM_HVCOMMAND, 34010, 0));
    EXPECT_FALSE(mainUI.GetLayout()->HasElements()) << "the mode change empties the tree";
    EXPECT_FALSE(IsWindowVisible(mainUI.GetHelper()->GetStatusBar())) << "and hides its windows";
    mainUI.UpdateLayout();
    ASSERT_NE(nullptr, mainUI.GetHelper()->GetMenuBarWnd());
    const int nMenuHeight = mainUI.GetHelper()->GetMenuBarWnd()->GetIdealSize().cy;
    EXPECT_GT(nMenuHeight, 0);
    EXPECT_TRUE(SameRect(RECT{0, 0, 800, nMenuHeight}, RectIn(mainUI.GetHelper()->GetMenuBar())));
    // The plain test frame does not shrink to the fixed size, so the player takes everything below
    // the menu bar down to 600. The height that the slim view really wants is the 64 plus the menu
    // height checked further down.
    EXPECT_TRUE(SameRect(RECT{0, nMenuHeight, 800, 600}, RectIn(mainUI.GetHelper()->GetPlayerBar())));
    EXPECT_EQ(nullptr, mainUI.GetLayout()->GetModel().FindTarget(mainUI.GetHelper()->GetStatusBar()));
    EXPECT_TRUE(mainUI.HasFixedSize());
    EXPECT_TRUE(mainUI.HasFixedHeight());
    EXPECT_FALSE(mainUI.HasFixedWidth());
    EXPECT_TRUE(mainUI.CanResizeFrame()) << "the width stays free";
    EXPECT_EQ(64 + nMenuHeight, mainUI.GetHelper()->GetFixedSize().cy);
    // The skinned frame that it fills asks it the same: no top or bottom border to pull, and
    // the whole inside drags the frame.
    ISkinnedFrameHost& host = GetSkinnedFrameHost();
    EXPECT_TRUE(host.HasFixedHeight());
    EXPECT_FALSE(host.HasFixedWidth());
    const RECT rcClient{0, 0, 800, 600};
    EXPECT_TRUE(SameRect(rcClient, host.GetInnerRect(rcClient)));
    GetUICore()->SetMode(-994);
    EXPECT_FALSE(mainUI.CanResizeFrame()) << "never in Divanta";
    GetUICore()->SetMode(-997);
    // After this the reference mainUI is dead. The frame host is fetched anew in the next line
    // instead of through the earlier reference, which may have belonged to the window that went.
    m_spMainUI.reset();
    EXPECT_FALSE(GetSkinnedFrameHost().HasFixedHeight()) << "a main UI window that went leaves the defaults";
}

TEST_F(MainUIWndTest, SetHVViewReplacesTheTabsViewAndKeepsItForAViewThatOnlyActs)
{
    CMainUIWnd& mainUI = MakeMainUI();
    const HWND hStandIn = ActiveView();
    // This information reports that it creates no view. The call succeeds with 1, yet the tab
    // keeps its window.
    CTestViewInfo acting(true);
    EXPECT_EQ(1, mainUI.SetHVView(&acting, -1, false));
    EXPECT_EQ(hStandIn, ActiveView());
    EXPECT_EQ(nullptr, acting.m_hView);

    CTestViewInfo info;
    EXPECT_EQ(1, mainUI.SetHVView(&info, -1, false));
    EXPECT_EQ(GetUICore()->GetActiveViewTabId(), info.m_nTabId) << "-1 is the active tab";
    EXPECT_EQ(info.m_hView, ActiveView());
    EXPECT_FALSE(IsWindow(hStandIn)) << "the old view is destroyed";
    // The top of the view is the menu bar's bottom plus the player's 64 pixels. The new view must
    // land on the same rectangle as the one it replaces, without the test asking for a layout.
    const int y = RectIn(mainUI.GetHelper()->GetMenuBar()).bottom + 64;
    EXPECT_TRUE(SameRect(RECT{204, y, 794, 576}, RectIn(info.m_hView)));
    EXPECT_EQ(CWString(u"Ready"), mainUI.GetStatusText());
    // Whatever locking the replacement does must be balanced when it returns; a count left above 0
    // would keep the main UI window hidden.
    EXPECT_EQ(0, mainUI.GetRedrawLock());
    EXPECT_TRUE(IsWindowVisible(mainUI.GetHwnd()));
    EXPECT_EQ(0, mainUI.SetHVView(&info, 5, false)) << "no tab has the id";
}

TEST_F(MainUIWndTest, DestroyReleasesThePartsOnceAndTheWindowOnRequest)
{
    CMainUIWnd& mainUI = MakeMainUI();
    const HWND hStatus = mainUI.GetHelper()->GetStatusBar();
    // With false the parts and the tab's view go but the main UI's own window stays. The helper
    // and the tab must then report null instead of handles that are no longer valid.
    mainUI.Destroy(false);
    EXPECT_FALSE(IsWindow(hStatus));
    EXPECT_EQ(nullptr, mainUI.GetHelper()->GetStatusBar());
    EXPECT_EQ(nullptr, GetUICore()->GetActiveViewTab()->GetCurrentViewWindow());
    EXPECT_TRUE(IsWindow(mainUI.GetHwnd()));
    // A second call finds nothing left to release and must leave the window usable for the
    // Destroy(true) that follows.
    mainUI.Destroy(false);
    // The handle is taken beforehand, because the object need not give it any more once its window
    // is destroyed.
    const HWND hMainUI = mainUI.GetHwnd();
    mainUI.Destroy(true);
    EXPECT_FALSE(IsWindow(hMainUI));
}

// After a library or language switch the recent commands are saved without the empty slots
// and the last send-to destination is forgotten.
TEST_F(MainUIWndTest, AReloadSavesTheRecentCommandsAndForgetsTheLastDestination)
{
    // The state is static because the member functions of a local class cannot use the automatic
    // variables of the function around it. It is assigned afresh below, since a static would
    // otherwise keep its counts when the test is repeated in one process.
    struct SState {
        int nSaves = 0;
        size_t nSavedItems = 0;
        // Starts with some text, so that finding it empty at the end proves that the reload
        // cleared it.
        CWString strLast = u"(1:1)(1:1)(2:12)(0:)(2:-1)";
    };
    static SState s_state;
    s_state = SState();
    class CFakeRecent final : public CMRUCommandHelper {
    public:
        void Save() override
        {
            ++s_state.nSaves;
            s_state.nSavedItems = GetItems().size();
        }
    };
    class CFakeLast final : public CMRUSendToInfo {
    public:
        CWString GetText() const override { return s_state.strLast; }
        void SetText(const CWString& strText) override { s_state.strLast = strText; }
    };
    // Both creators are installed before CreateTools, so that the tools are made as these fakes.
    // They are kept outside the core object, which is why the test clears them again at its end.
    CHVToolsCore::SetToolCreator(EHVTool::MRUCommandHelper, [](CHVToolsCore&, intptr_t) -> CHVTool* {
        auto* pRecent = new CFakeRecent;
        pRecent->Add(SHVRecentCommand{u"Play", 10000, -1});
        return pRecent;
    });
    CHVToolsCore::SetToolCreator(EHVTool::MRUSendToInfo,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CFakeLast; });
    ASSERT_TRUE(g_pCore->CreateTools());
    CMainUIWnd& mainUI = MakeMainUI();

    EXPECT_EQ(1, SendMessageW(mainUI.GetHwnd(), WM_HVCOMMAND, HVC_RELOAD_UI, 0));
    EXPECT_EQ(1, s_state.nSaves);
    // One command was added, so the saved list has to hold exactly 1 item; slots without a command
    // would make the number larger.
    EXPECT_EQ(1u, s_state.nSavedItems);
    EXPECT_TRUE(s_state.strLast.IsEmpty());
    EXPECT_EQ(0, mainUI.GetRedrawLock());
    CHVToolsCore::SetToolCreator(EHVTool::MRUCommandHelper, {});
    CHVToolsCore::SetToolCreator(EHVTool::MRUSendToInfo, {});
}

} // namespace

namespace {

TEST_F(MainUIWndTest, AChangedViewOfAHiddenTabIsOnlyMarkedStale)
{
    MakeMainUI();
    CHVViewTab* pTab = GetUICore()->GetActiveViewTab();
    // A null window is accepted and also gives 1. As the calls here all return 1, the result does
    // not tell what was done; the pending mark does.
    EXPECT_EQ(1, NotifyViewChanged(nullptr, -1));
    pTab->SetShown(false);
    EXPECT_EQ(1, NotifyViewChanged(pTab->GetCurrentViewWindow(), -1));
    EXPECT_TRUE(pTab->IsUpdatePending());
    // Cleared before the tab is shown again, because a mark left from the hidden state would spoil
    // the last check.
    pTab->ClearUpdatePending();
    pTab->SetShown(true);
    EXPECT_EQ(1, NotifyViewChanged(pTab->GetCurrentViewWindow(), -1));
    EXPECT_FALSE(pTab->IsUpdatePending()) << "a shown tab's view gets the notices instead";
}

} // namespace

namespace {

TEST(FloatingPlayerBarRectTest, WidthFollowsTheMonitorWidth)
{
    // The widths fit 65 percent of the monitor, raised to at least 600, cut to 95 percent, and not
    // below 240. 2000 gives 1300; 924 gives 600.6, so 600; 631 gives 410, raised to 600 and cut to
    // 599; 252 gives 239 after the cut, so 240.
    const struct {
        int cxMonitor;
        int cxBar;
    } kCases[] = {{2000, 1300}, {925, 601}, {924, 600}, {632, 600}, {631, 599}, {253, 240}, {252, 240}, {200, 240}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.cxMonitor);
        const RECT rc = FloatingPlayerBarRect(RECT{100, 0, 100 + c.cxMonitor, 1000}, 80);
        EXPECT_EQ(c.cxBar, rc.right - rc.left);
        // Halves are cut off: 253 less 240 leaves 13, so the bar starts 6 in. With a monitor of
        // 200 the bar of 240 is wider than the monitor and starts 20 to the left of it, at 80.
        EXPECT_EQ(100 + (c.cxMonitor - c.cxBar) / 2, rc.left) << "centred";
        // The height is 1000, so the gap at the top is 5, and a bar of 80 ends at 85. A height of
        // -1 makes the bar reach the bottom of the monitor instead.
        EXPECT_EQ(5, rc.top) << "0.005 of the height under the top";
        EXPECT_EQ(85, rc.bottom);
    }
    EXPECT_EQ(1000, FloatingPlayerBarRect(RECT{0, 0, 1000, 1000}, -1).bottom) << "no height: the rest";
}

} // namespace

namespace {

TEST_F(MainUIWndTest, InTheFullScreenDisplayThePlayerComesWithTheMouseOverItsStripAndGoesAfterAPause)
{
    CMainUIWnd& mainUI = MakeMainUI();
    CHVMainUIHelper& helper = *mainUI.GetHelper();
    GetUICore()->SetMode(-995);
    SendMessageW(mainUI.GetHwnd(), WM_HVCOMMAND, 34010, 0);
    mainUI.UpdateLayout();
    const HWND hPlayer = helper.GetPlayerBar();
    // Whether the bar is shown and whether it is in the layout are checked separately: here the
    // bar must enter and leave the layout tree together with its visibility.
    const auto PlayerInLayout = [&] { return mainUI.GetLayout()->GetModel().FindTarget(hPlayer) != nullptr; };
    EXPECT_FALSE(helper.IsPlayerBarShown());
    EXPECT_FALSE(PlayerInLayout()) << "the display alone";
    EXPECT_FALSE(helper.GetPlayerBarWnd()->GetAnimation().IsEnabled()) << "no fades over the display";
    ASSERT_NE(nullptr, helper.GetPlaybackDisplay());
    EXPECT_TRUE(SameRect(RECT{0, 0, 800, 600}, RectIn(helper.GetPlaybackDisplay())));

    struct SStep {
        int x, y;
        DWORD nAdvanceMs;
        bool bBar, bCursor;
        const char* szWhy;
    };
    // The steps build on each other, since pointer position, clock and shown state carry over. The
    // last two rows repeat the position 400,300, so no new move is seen and their times add up:
    // 500 ms still keeps the bar, 501 ms does not.
    const SStep kSteps[] = {
        {400, 300, 0, false, true, "a move away from the player's strip shows the cursor only"},
        {400, 10, 0, true, true, "a move over the strip brings the player"},
        {400, 10, 9000, true, true, "resting over the strip keeps it for 10 s"},
        {400, 300, 0, true, true, "a move keeps it"},
        {400, 300, 500, true, true, "500 ms after the last move it stays"},
        {400, 300, 1, false, false, "then player and cursor go"},
    };
    for (const SStep& step : kSteps) {
        SCOPED_TRACE(step.szWhy);
        // The order matters: the pointer moves first, then the clock advances, then the timer
        // handler looks at both. The handler is called directly, so the test does not depend on a
        // real timer.
        CInputInjector::MoveMouse(step.x, step.y);
        Clock().Advance(step.nAdvanceMs);
        helper.OnFullScreenTimer(false);
        EXPECT_EQ(step.bBar, helper.IsPlayerBarShown());
        EXPECT_EQ(step.bCursor, helper.IsCursorShown());
        EXPECT_EQ(step.bCursor, PointerShowsACursor());
        EXPECT_EQ(step.bBar, PlayerInLayout());
        if (step.bBar) {
            EXPECT_TRUE(SameRect(RECT{0, 0, 800, 64}, RectIn(hPlayer)));
        }
    }
    // Ticks with the cursor hidden leave it hidden once: one move shows it again.
    helper.OnFullScreenTimer(false);
    // Windows counts the calls that hide the cursor. If each tick hid it again, the single show
    // after the next move would not bring it back, so the hiding has to happen once per change.
    helper.OnFullScreenTimer(false);
    EXPECT_FALSE(PointerShowsACursor());
    // The position has to differ from the last 400,300, or the handler would see no move.
    CInputInjector::MoveMouse(410, 300);
    helper.OnFullScreenTimer(false);
    EXPECT_TRUE(PointerShowsACursor());
    // Leaving the full-screen display shows the cursor for good.
    CInputInjector::MoveMouse(400, 300);
    helper.OnFullScreenTimer(false);
    // 600 ms is past the limit of 500 ms, so the cursor is hidden again. The ASSERT below makes
    // sure of it, because the check after the mode change would otherwise pass without showing
    // anything.
    Clock().Advance(600);
    helper.OnFullScreenTimer(false);
    ASSERT_FALSE(PointerShowsACursor());
    GetUICore()->SetMode(-999);
    SendMessageW(mainUI.GetHwnd(), WM_HVCOMMAND, 34010, 0);
    EXPECT_TRUE(PointerShowsACursor());
    EXPECT_TRUE(helper.GetPlayerBarWnd()->GetAnimation().IsEnabled());
}

} // namespace

namespace {

TEST_F(MainUIWndTest, InTheDisplayViewASecondDisplayWindowQueuesBehindTheOneInUse)
{
    CMainUIWnd& mainUI = MakeMainUI();
    const HWND hA = MakeForeign(WS_CHILD, mainUI.GetHwnd()), hB = MakeForeign(WS_CHILD, mainUI.GetHwnd()),
               hC = MakeForeign(WS_CHILD, mainUI.GetHwnd());
    // A new window goes to the front, so after A and B the list is B, A. The first entry is the
    // one in use.
    mainUI.AttachDisplayWindow(hA, nullptr, false);
    mainUI.AttachDisplayWindow(hB, nullptr, false);
    ASSERT_EQ(2u, mainUI.GetDisplayWindows().size());
    EXPECT_EQ(hB, mainUI.GetDisplayWindows()[0].first) << "outside the display view the newest is in use";
    GetUICore()->SetMode(-996);
    // In the display view the new window goes to second place, behind B. The pair keeps the second
    // argument, hA, next to hC.
    mainUI.AttachDisplayWindow(hC, hA, false);
    EXPECT_EQ(hB, mainUI.GetDisplayWindows()[0].first) << "the display view keeps the one in use";
    EXPECT_EQ(hC, mainUI.GetDisplayWindows()[1].first);
    EXPECT_EQ(hA, mainUI.GetDisplayWindows()[1].second);
    // With true the window goes to the front even in the display view. hC may now stand in the
    // list more than once, and the detach below has to remove all of its entries.
    mainUI.AttachDisplayWindow(hC, nullptr, true);
    EXPECT_EQ(hC, mainUI.GetDisplayWindows()[0].first) << "a replacement comes first";
    // hA is destroyed without being detached. The next detach also drops entries whose window no
    // longer exists, so B alone remains.
    DestroyWindow(hA);
    mainUI.DetachDisplayWindow(hC);
    ASSERT_EQ(1u, mainUI.GetDisplayWindows().size()) << "both of that window's and the vanished one's go";
    EXPECT_EQ(hB, mainUI.GetDisplayWindows()[0].first);
}

} // namespace

namespace {

class CFullScreenPlayerItem final : public CVXSkinItem {
public:
    int GetStateCount() const override { return 1; }
    // The height of 70 is used for the floating bar, but the width of 500 is not: the test expects
    // 600, which comes from the monitor's width.
    SIZE GetSize() const override { return SIZE{500, 70}; }
    bool Draw(HDC, const RECT&, int, int) const override { return true; }
};

// A skin whose frame has a full-screen player.
class CFullScreenPlayerSkinning final : public CVXSkinning {
public:
    bool IsActive() const override { return true; }
    std::u16string GetThemeName() const override { return u"Test"; }
    int GetInt(std::u16string_view, std::u16string_view, int nDefault) const override { return nDefault; }
    const CVXSkinItem* GetItem(std::u16string_view strSection, std::u16string_view strItem) const override
    {
        // Null for the other items means that the skin does not have them. The presence of this
        // single item is what makes the player float.
        return strSection == u"MainFrame" && strItem == u"FullscreenPlayer" ? &m_item : nullptr;
    }
    CFullScreenPlayerItem m_item;
};

TEST_F(MainUIWndTest, AFullScreenPlayerSkinFloatsThePlayerNearTheTopOfTheMonitor)
{
    CFullScreenPlayerSkinning skinning;
    // The skin is installed before the main UI is created, and the previous one is kept, because
    // this object lives on the test's stack and has to be replaced before the test ends.
    CVXSkinning* pOldSkinning = SetSkinningForTests(&skinning);
    CMainUIWnd& mainUI = MakeMainUI();
    CHVMainUIHelper& helper = *mainUI.GetHelper();
    const HWND hPlayer = helper.GetPlayerBar();
    GetUICore()->SetMode(-995);
    SendMessageW(mainUI.GetHwnd(), WM_HVCOMMAND, 34010, 0);
    mainUI.UpdateLayout();
    // The bar keeps its window handle and changes its style from child to popup. Being outside the
    // main UI, it must also be gone from the layout tree, or the layout would go on placing it.
    EXPECT_TRUE(GetWindowLongPtrW(hPlayer, GWL_STYLE) & WS_POPUP);
    EXPECT_FALSE(GetWindowLongPtrW(hPlayer, GWL_STYLE) & WS_CHILD);
    EXPECT_TRUE(GetWindowLongPtrW(hPlayer, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_EQ(nullptr, mainUI.GetLayout()->GetModel().FindTarget(hPlayer)) << "not part of the layout";

    CInputInjector::MoveMouse(400, 10);
    helper.OnFullScreenTimer(false);
    EXPECT_TRUE(helper.IsPlayerBarShown());
    EXPECT_TRUE(IsWindowVisible(hPlayer));
    RECT rc{};
    GetWindowRect(hPlayer, &rc);
    // 65 percent of 800 is 520, raised to 600, which is below the 95 percent limit of 760. The bar
    // starts at (800 - 600) / 2 = 100 and at 600 * 0.005 = 3, and the item's height of 70 takes it
    // to 73.
    EXPECT_TRUE(SameRect(RECT{100, 3, 700, 73}, rc)) << "600 wide, centred, 0.005 of the height down";
    BYTE nAlpha = 0;
    EXPECT_TRUE(GetLayeredWindowAttributes(hPlayer, nullptr, &nAlpha, nullptr));
    EXPECT_EQ(210, nAlpha) << "translucent over the display";
    CInputInjector::MoveMouse(400, 300);
    helper.OnFullScreenTimer(false);
    // One step past the 500 ms that the bar stays after the last move away from it.
    Clock().Advance(501);
    helper.OnFullScreenTimer(false);
    EXPECT_FALSE(IsWindowVisible(hPlayer));

    GetUICore()->SetMode(-999);
    SendMessageW(mainUI.GetHwnd(), WM_HVCOMMAND, 34010, 0);
    EXPECT_TRUE(GetWindowLongPtrW(hPlayer, GWL_STYLE) & WS_CHILD) << "back to a child in the standard mode";
    // The bar has to be a child of the main UI again and without its layered style, otherwise it
    // would stay translucent and positioned by the screen in the standard mode.
    EXPECT_EQ(mainUI.GetHwnd(), GetParent(hPlayer));
    EXPECT_FALSE(GetWindowLongPtrW(hPlayer, GWL_EXSTYLE) & WS_EX_LAYERED) << "docked opaque";
    SetSkinningForTests(pOldSkinning);
}

} // namespace

namespace {

TEST_F(MainUIWndTest, AViewForAHiddenTabLeavesTheFocusWhereItIs)
{
    CMainUIWnd& mainUI = MakeMainUI();
    // A second tab that is added but not made active; it is entry 1 of the tab list.
    const int nHiddenId = GetUICore()->AddViewTab()->GetId();
    const HWND hFocus = MakeForeign(WS_CHILD | WS_VISIBLE, mainUI.GetHwnd());
    SetFocus(hFocus);
    CTestViewInfo info;
    EXPECT_EQ(1, mainUI.SetHVView(&info, nHiddenId, false));
    EXPECT_EQ(nHiddenId, info.m_nTabId);
    EXPECT_EQ(info.m_hView, GetUICore()->GetViewTabs()[1]->GetCurrentViewWindow());
    EXPECT_NE(info.m_hView, ActiveView());
    // A view arriving in a tab that the user does not see must not pull the keyboard away. The
    // focus rule for the active tab is checked next, so the two cases stand side by side.
    EXPECT_EQ(hFocus, GetFocus());
    CTestViewInfo active;
    mainUI.SetHVView(&active, -1, false);
    EXPECT_EQ(mainUI.GetHelper()->GetTree(), GetFocus()) << "a new view of the active tab gives the tree the focus";
}

} // namespace

namespace {

class CFamilyTestItem final : public CVXSkinItem {
public:
    explicit CFamilyTestItem(SIZE size) : m_size(size) {}
    int GetStateCount() const override { return 1; }
    SIZE GetSize() const override { return m_size; }
    bool Draw(HDC, const RECT&, int, int) const override { return true; }

private:
    SIZE m_size;
};

// A skin of a family with a logo image and nothing else.
class CFamilyTestSkinning final : public CVXSkinning {
public:
    bool IsActive() const override { return true; }
    std::u16string GetThemeName() const override { return u"Test"; }
    std::u16string GetFamilyName() const override { return m_strFamily; }
    int GetInt(std::u16string_view, std::u16string_view, int nDefault) const override { return nDefault; }
    const CVXSkinItem* GetItem(std::u16string_view strSection, std::u16string_view strItem) const override
    {
        return strSection == u"MainFrame" && strItem == u"LogoImage" ? &m_logo : nullptr;
    }
    // Public and changeable while the skin is installed: a test switches the family by writing
    // here, and then lets the main UI find out through a command or a layout.
    std::u16string m_strFamily;
    // The 50 is what the logo window's height is checked against. The 120 is not used for its
    // width, which follows the tree.
    CFamilyTestItem m_logo{SIZE{120, 50}};
};

} // namespace

// The application's helper lays the window out by the skin's family; after a change of skin the
// player bar is the new family's.
TEST_F(MainUIWndTest, TheSkinFamilyPutsTheLogoOverTheTreeAndANewSkinBringsItsFamilysPlayerBar)
{
    CFamilyTestSkinning skinning;
    skinning.m_strFamily = u"Orvelle - HV12";
    CVXSkinning* pOldSkinning = SetSkinningForTests(&skinning);
    SetSearchBoxMaker([](const VXWndRef& refParent) -> VXWndPtr<VXWnd> {
        auto spBox = MakeVXWnd<VXWnd>();
        // If the child window cannot be created, the maker returns null and the wrapper object is
        // freed by its pointer.
        if (!VXWnd::CreateChildWindow(spBox.get(), CWString(), CMainUIPartWnd::c_pszClassName, WS_CHILD, VXRect(),
                                      refParent))
            return nullptr;
        return spBox;
    });
    // Replaces the core made in SetUp, so its UI and router have to be created again. The helper
    // maker must be in place before MakeMainUI, or GetAppHelper would have no application helper
    // to return.
    g_pCore.Reset(new CHVPlayerAppCore);
    ASSERT_TRUE(g_pCore->CreateUI());
    ASSERT_TRUE(g_pCore->CreateRouter());
    ASSERT_TRUE(g_pCore->CreateFactory());
    InstallMainUIHelperMaker();

    CMainUIWnd& mainUI = MakeMainUI();
    ASSERT_NE(nullptr, mainUI.GetAppHelper());
    CHVMainUIHelper& helper = *mainUI.GetHelper();
    const HWND hLogo = mainUI.GetAppHelper()->GetFamilyWindow(EFamilyWindow::Logo);
    ASSERT_NE(nullptr, hLogo) << "the HV12 family has the logo window";
    ASSERT_NE(nullptr, mainUI.GetLayout()->GetModel().FindPane(u"Main Frame - Logo Window"))
        << "and the base layout it builds holds it";
    const RECT rcLogo = RectIn(hLogo);
    const RECT rcTree = RectIn(helper.GetTree());
    EXPECT_EQ(50, rcLogo.bottom - rcLogo.top) << "the logo image's height";
    EXPECT_EQ(rcLogo.bottom, rcTree.top) << "right over the tree";
    EXPECT_EQ(rcTree.left, rcLogo.left);
    EXPECT_EQ(rcTree.right, rcLogo.right);
    EXPECT_STREQ("CSkinnedPlayerBarWnd", helper.GetPlayerBarWnd()->GetTypeName());

    // The old handle is kept so that the test can tell a rebuilt bar from the same bar with a
    // changed look.
    const HWND hOldBar = helper.GetPlayerBar();
    skinning.m_strFamily = u"Orvelle - Family";
    EXPECT_EQ(1, SendMessageW(mainUI.GetHwnd(), WM_HVCOMMAND, 34043, 0));
    mainUI.RequestLayout();
    mainUI.UpdateLayout();
    EXPECT_FALSE(IsWindow(hOldBar)) << "the old bar went";
    ASSERT_NE(nullptr, helper.GetPlayerBarWnd());
    EXPECT_STREQ("CFamilyPlayerBarWnd", helper.GetPlayerBarWnd()->GetTypeName());
    EXPECT_TRUE(IsWindowVisible(helper.GetPlayerBar()));
    EXPECT_NE(nullptr, helper.GetMenuBarWnd()) << "with a new menu bar";
    EXPECT_EQ(hLogo, mainUI.GetAppHelper()->GetFamilyWindow(EFamilyWindow::Logo)) << "the family keeps the logo";
    EXPECT_NE(nullptr, mainUI.GetLayout()->GetModel().FindPane(u"Main Frame - Logo Window"));

    // The family's bar takes the search box also when it is made in the slim view; others not.
    CHVUICore* pUICore = GetUICore();
    ASSERT_NE(nullptr, pUICore);
    const int nMode = pUICore->GetMode();
    // The mode is set before the command, so that the new bar is made while the slim view is in
    // force. It is put back further down, before the next family is tried.
    pUICore->StoreMode(kUIModeSlimView);
    EXPECT_EQ(1, SendMessageW(mainUI.GetHwnd(), WM_HVCOMMAND, 34043, 0));
    ASSERT_NE(nullptr, helper.GetSearchBox());
    EXPECT_EQ(helper.GetPlayerBar(), GetParent(helper.GetSearchBox()));
    skinning.m_strFamily = u"Orvelle - HV12";
    EXPECT_EQ(1, SendMessageW(mainUI.GetHwnd(), WM_HVCOMMAND, 34043, 0));
    // Same mode, other family: the box exists but its parent is not the player bar. Together with
    // the check above this ties the behaviour to the family and not to the slim view.
    EXPECT_NE(helper.GetPlayerBar(), GetParent(helper.GetSearchBox()));
    pUICore->StoreMode(nMode);

    skinning.m_strFamily = u"Orvelle - Slate";
    EXPECT_EQ(1, SendMessageW(mainUI.GetHwnd(), WM_HVCOMMAND, 34043, 0));
    mainUI.RequestLayout();
    mainUI.UpdateLayout();
    // The skin still offers its logo image here. The family name alone decides that the logo
    // window goes.
    EXPECT_FALSE(IsWindow(hLogo)) << "another family drops the logo";
    EXPECT_EQ(nullptr, mainUI.GetLayout()->GetModel().FindPane(u"Main Frame - Logo Window"));
    // The main UI is destroyed while the skin object is still installed, and the previous skin
    // returns last.
    m_spMainUI.reset();
    SetSearchBoxMaker(nullptr);
    SetSkinningForTests(pOldSkinning);
}

namespace {

// The action window's side of the "Playback Display" page: which calls reach it.
struct SDisplayPageCalls {
    // This is the input of the fake: the test sets the window that the hook reports as the open
    // page. The three counters below are its output.
    HWND hPage = nullptr;
    int nShown = 0;
    int nRemoved = 0;
    int nRefreshed = 0;
};

TEST_F(MainUIWndTest, TheActionWindowShowsThePlaybackDisplayWhileTheZonePlaysAndNoOtherDisplayIsAttached)
{
    ASSERT_TRUE(OpenPreferencesKey());
    ASSERT_TRUE(g_pCore->CreatePlayer());
    SPlayerZoneServices services;
    services.fnCreateEngine = [](HWND, VXPlaybackEngineSink*) {
        return std::unique_ptr<VXPlaybackEngine>(std::make_unique<CPlayerBarFakeEngine>());
    };
    services.fnPostCommand = [](int, intptr_t) { return TRUE; };
    services.fnSendCommand = [](int, intptr_t, int) { return LRESULT(0); };
    // The services have to be installed before CreateZones, so that the zone gets the fake engine.
    // The two command services swallow the zone's commands, which keeps them out of this test.
    InstallPlayerZoneServices(std::move(services));
    g_PreferencesKey.WriteInt(kZoneCountSetting, 1);
    ASSERT_TRUE(GetPlayerCore()->CreateZones());
    // The cast is sound because the installed service makes no other type of engine. The test then
    // sets the engine's state directly.
    auto& engine = *static_cast<CPlayerBarFakeEngine*>(GetPlayerCore()->GetZone(0)->GetPlaybackEngine(true));

    SDisplayPageCalls calls;
    SMainUIActionWindowHooks hooks;
    // The hooks refer to the local variable calls, so they must be removed before the test
    // returns.
    hooks.fnFindDisplayPage = [&calls] { return calls.hPage; };
    hooks.fnShowDisplayPage = [&calls] { ++calls.nShown; };
    hooks.fnRemoveDisplayPage = [&calls] { ++calls.nRemoved; };
    hooks.fnRefresh = [&calls] { ++calls.nRefreshed; };
    SetMainUIActionWindowHooks(std::move(hooks));
    CMainUIWnd& mainUI = MakeMainUI();
    const HWND hPage = MakeForeign(WS_CHILD, mainUI.GetHwnd());
    const HWND hOther = MakeForeign(WS_CHILD, mainUI.GetHwnd());
    const auto Notify = [&](LPARAM nParam) { SendMessageW(mainUI.GetHwnd(), WM_HVCOMMAND, 34004, nParam); };

    struct SStep {
        int nState;
        LPARAM nParam;
        bool bPageOpen;
        HWND hAttached;
        int nShown, nRemoved;
        const char* szWhy;
    };
    // Each row gives the whole situation: engine state, notice, whether the page is open and which
    // display is attached. Bit 0 of the notice is the one that counts: 0x40 lacks it and has no
    // effect, while (1 << 24) | 1 has it.
    const SStep kSteps[] = {
        {eEnginePlaying, 0x40, false, nullptr, 0, 0, "a notice without the state bit changes nothing"},
        {eEnginePlaying, (1 << 24) | 1, false, nullptr, 1, 0, "playing with no display: the page opens"},
        {eEnginePlaying, 1, true, hPage, 0, 0, "the page itself is the display in use: it stays"},
        {eEnginePlaying, 1, true, hOther, 0, 1, "another display is in use: the page goes"},
        {eEngineStopped, 1, true, nullptr, 0, 1, "stopped: the page goes"},
        {eEngineStopped, 1, false, nullptr, 0, 0, "stopped without a page: nothing"},
    };
    for (const SStep& step : kSteps) {
        SCOPED_TRACE(step.szWhy);
        engine.m_nState = step.nState;
        calls.hPage = step.bPageOpen ? hPage : nullptr;
        // The loop walks over a copy, because DetachDisplayWindow changes the list while the loop
        // is running.
        for (const auto& attached : std::vector(mainUI.GetDisplayWindows()))
            mainUI.DetachDisplayWindow(attached.first);
        if (step.hAttached)
            mainUI.AttachDisplayWindow(step.hAttached, nullptr, true);
        // The snapshot is taken after the displays are arranged, since detaching can itself ask
        // for the page. The differences therefore belong to the notice alone.
        const SDisplayPageCalls before = calls;
        Notify(step.nParam);
        EXPECT_EQ(step.nShown, calls.nShown - before.nShown);
        EXPECT_EQ(step.nRemoved, calls.nRemoved - before.nRemoved);
    }
    // A zone's engine that lets the page's window go while it plays brings the page back.
    engine.m_nState = eEnginePlaying;
    calls.hPage = hPage;
    mainUI.AttachDisplayWindow(hPage, nullptr, true);
    const int nShownBefore = calls.nShown;
    // No notice is sent here: the detach itself must see that the zone is playing and no display
    // is left, and ask for the page once more.
    mainUI.DetachDisplayWindow(hPage);
    calls.hPage = nullptr;
    EXPECT_EQ(nShownBefore + 1, calls.nShown);
    mainUI.RefreshActionWindow();
    EXPECT_EQ(1, calls.nRefreshed);

    // The main UI goes first, while its hooks still work. The core is destroyed before the zone
    // services are reset, so the zones do not outlive the services they were made with.
    m_spMainUI.reset();
    SetMainUIActionWindowHooks({});
    DestroyHVCore();
    ResetPlayerZoneServices();
    ClosePreferencesKey();
}

} // namespace

// The family framed by the top bar has the search box in the top bar's column, right of the
// menu bar: hidden in the display view, and back in the player bar when the family changes.
TEST_F(MainUIWndTest, TheTopBarOfItsFamilyHoldsTheSearchBoxInItsColumn)
{
    CFamilyTestSkinning skinning;
    skinning.m_strFamily = u"Orvelle - Diziv";
    CVXSkinning* pOldSkinning = SetSkinningForTests(&skinning);
    g_pCore.Reset(new CHVPlayerAppCore);
    ASSERT_TRUE(g_pCore->CreateUI());
    ASSERT_TRUE(g_pCore->CreateRouter());
    ASSERT_TRUE(g_pCore->CreateFactory());
    InstallMainUIHelperMaker();
    SetSearchBoxMaker([](const VXWndRef& refParent) -> VXWndPtr<VXWnd> {
        // The height of 22 is what the top bar keeps for the box. The preferred width of 150 is
        // not kept, as the column sets the width.
        auto spBox = MakeVXWnd<CMainUIPartWnd>(CWString(u"Search"), RGB(255, 255, 255), VXSize(150, 22));
        if (!spBox->CreatePart(refParent))
            return nullptr;
        return VXWndPtr<VXWnd>(spBox.release());
    });
    SetFamilyWindowMaker([](EFamilyWindow eWindow, const VXWndRef& refParent, CHVToolbarWnd* pMenuBar) {
        VXWndPtr<VXWnd> spWindow;
        // For other family windows the maker returns an empty pointer, so the top bar is the one
        // extra window in this test.
        if (eWindow != EFamilyWindow::TopBar)
            return spWindow;
        auto spBar = MakeVXWnd<CTopBarWnd>(pMenuBar);
        if (spBar->CreateBar(refParent))
            spWindow.reset(spBar.release());
        return spWindow;
    });

    CMainUIWnd& mainUI = MakeMainUI();
    mainUI.UpdateLayout();
    const HWND hTopBar = mainUI.GetAppHelper()->GetFamilyWindow(EFamilyWindow::TopBar);
    ASSERT_NE(nullptr, hTopBar);
    const HWND hBox = mainUI.GetHelper()->GetSearchBox();
    ASSERT_NE(nullptr, hBox);
    EXPECT_EQ(hTopBar, GetParent(hBox));
    auto* pTopBar = dynamic_cast<CTopBarWnd*>(VXWndRef::FromHwnd(hTopBar).GetRegisteredWnd());
    ASSERT_NE(nullptr, pTopBar);
    // A negative width counts as 0, so that a button without a size takes nothing from the column.
    const int nGoWidth = std::max(0, pTopBar->GetSearchGoButton()->GetSize().cx);
    RECT rcBar{};
    // The client rectangle starts at 0,0 and RectIn gives the box in the client coordinates of its
    // parent, which is this bar. The edges can therefore be compared directly.
    GetClientRect(hTopBar, &rcBar);
    const RECT rcBox = RectIn(hBox);
    EXPECT_TRUE(IsWindowVisible(hBox));
    EXPECT_EQ(rcBar.right - nGoWidth, rcBox.right) << "the go button ends the column at the bar's right";
    // The column has a fixed total width that the box shares with the button: whatever the button
    // takes at the right is missing from the box.
    EXPECT_EQ(kTopBarSearchWidth - nGoWidth, rcBox.right - rcBox.left);
    EXPECT_EQ(rcBar.bottom, rcBox.bottom) << "the column stands on the bar's bottom";
    EXPECT_EQ(22, rcBox.bottom - rcBox.top) << "as high as the box";

    GetUICore()->SetMode(-996);
    SendMessageW(mainUI.GetHwnd(), WM_HVCOMMAND, 34010, 0);
    mainUI.UpdateLayout();
    // Forces the bar to arrange its contents for the new mode, so that the button's rectangle is
    // current when it is checked. An empty rectangle means that the button takes no room.
    pTopBar->RecalcLayout(true);
    EXPECT_FALSE(IsWindowVisible(hBox)) << "the display view hides it";
    EXPECT_TRUE(pTopBar->GetSearchGoButton()->GetRect().IsRectEmpty());

    // The standard mode comes back first, so that what follows is due to the family change and not
    // to the display view. No skin command is sent this time: UpdateLayout alone has to notice the
    // new family.
    GetUICore()->SetMode(-999);
    SendMessageW(mainUI.GetHwnd(), WM_HVCOMMAND, 34010, 0);
    skinning.m_strFamily = u"Orvelle - Slate";
    mainUI.UpdateLayout();
    EXPECT_FALSE(IsWindow(hTopBar)) << "another family drops the top bar";
    // Destroying a window destroys its children too, so the box has to leave the top bar before
    // the bar goes. The handle is asked for again instead of relying on the earlier one.
    const HWND hBoxAfter = mainUI.GetHelper()->GetSearchBox();
    ASSERT_TRUE(IsWindow(hBoxAfter)) << "the search box outlives it";
    EXPECT_TRUE(mainUI.GetHelper()->GetPlayerBarWnd()->IsHostingSearchBox()) << "back in the player bar";

    // The main UI is destroyed before the makers and the skin are taken away, so its windows go
    // while everything they were built with is still there.
    m_spMainUI.reset();
    SetFamilyWindowMaker(nullptr);
    SetSearchBoxMaker(nullptr);
    SetSkinningForTests(pOldSkinning);
}
