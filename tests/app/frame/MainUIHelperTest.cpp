/*
 * Checks the pane layouts that CHVPlayerAppMainUIHelper builds, with no real window behind them.
 * CMainUITestParts plays the frame: it hands out made-up handles, sizes and properties, and its
 * public fields let a test choose the mode, skin family and tree width. A test then has the helper
 * fill a CPaneLayout through BuildLayout, places that layout in a rectangle and compares where the
 * windows landed, or looks a pane up by name. The helper asks the parts again at each BuildLayout,
 * so a test can change a field, reset the layout and build once more.
 */
#include "app/frame/MainUIHelper.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The tests only compare these values; no window stands behind them. The 0x1000 base keeps them
// apart from the null that GetFamilyWindow returns for a window that does not exist: kTree, for
// example, becomes 0x1001.
HWND MainUITestHandle(int n)
{
    return reinterpret_cast<HWND>(static_cast<intptr_t>(0x1000 + n));
}

// Made-up windows with fixed ideal sizes and a skin with fixed border items.
class CMainUITestParts final : public IMainUIParts {
public:
    enum : int { kTree = 1, kActions, kPlayer, kLeft, kRight, kStatus, kDisplay, kFullScreen, kView, kMainUI };
    // Family windows are numbered from here by their EFamilyWindow value, past the 1 to 10 of the
    // fixed parts, so that the handles of the two groups do not meet.
    static constexpr int kFamilyBase = 20;

    int GetUIMode() override { return m_nMode; }
    CWString GetSkinFamily() override { return m_strFamily; }
    HWND GetMainUIWindow() override { return MainUITestHandle(kMainUI); }
    HWND GetTree() override { return MainUITestHandle(kTree); }
    HWND GetActionWindows() override { return MainUITestHandle(kActions); }
    HWND GetPlayerBar() override { return MainUITestHandle(kPlayer); }
    HWND GetLeftBorder() override { return MainUITestHandle(kLeft); }
    HWND GetRightBorder() override { return MainUITestHandle(kRight); }
    HWND GetStatusBar() override { return MainUITestHandle(kStatus); }
    HWND GetPlaybackDisplay() override { return MainUITestHandle(kDisplay); }
    HWND GetFullScreenContainer() override { return MainUITestHandle(kFullScreen); }
    // The heights differ from part to part, so a placed rectangle tells whose size was used. In
    // the Diziv column the top bar's 30, the player bar's 60 and the source window's 20 put the
    // tree at 110.
    SIZE GetIdealSize(HWND hWnd) override
    {
        if (hWnd == GetTree())
            return SIZE{m_nTreeWidth, 300};
        if (hWnd == GetPlayerBar())
            return SIZE{100, 60};
        if (hWnd == MainUITestHandle(kFamilyBase + static_cast<int>(EFamilyWindow::TopBar)))
            return SIZE{100, 30};
        if (hWnd == MainUITestHandle(kFamilyBase + static_cast<int>(EFamilyWindow::Source)))
            return SIZE{100, 20};
        if (hWnd == MainUITestHandle(kFamilyBase + static_cast<int>(EFamilyWindow::Logo)))
            return SIZE{100, 50};
        // The status bar ends up here too: its 20 px in the Diziv layout match the BottomBorder
        // skin item, not an ideal size.
        return SIZE{0, 0};
    }
    int GetActionWindowsPreferredHeight() override { return 80; }
    // The side borders are 4 px wide, which the width cases of the Diziv test take off twice. An
    // item not named here has no size.
    SIZE GetSkinItemSize(const CWString&, const CWString& strItem) override
    {
        if (strItem == u"LeftBorder" || strItem == u"RightBorder")
            return SIZE{4, 10};
        if (strItem == u"BottomBorder")
            return SIZE{10, 20};
        return SIZE{0, 0};
    }
    bool AreFramePartsShown() override { return m_bFramePartsShown; }
    // A named pane with a handle of its own takes the place of the view, so that a test can see
    // where the view area landed.
    CPaneLayout* CreateViewArea(CPaneLayout& root) override
    {
        CPaneLayout* pView = root.AddSubLayout();
        pView->SetContent(u"View", SPaneTarget{MainUITestHandle(kView), nullptr});
        return pView;
    }
    // These insets differ from those of ComputeFrameInsets at every edge, so GetFrameInsets().left
    // tells which of the two calls supplied them: 1 for the frame panes, 5 for the computation.
    void AddFramePanes(CPaneLayout&, RECT& rcInsets) override { rcInsets = RECT{1, 2, 3, 4}; }
    void ComputeFrameInsets(RECT& rcInsets) override { rcInsets = RECT{5, 6, 7, 8}; }
    // The pane name "Base" is the mark by which a test sees that the helper left the layout to
    // this call.
    int BuildBaseLayout(CPaneLayout& root) override
    {
        root.SetContent(u"Base", SPaneTarget{GetTree(), nullptr});
        return 1;
    }
    // Creation always succeeds here, so a null from GetFamilyWindow means that the helper did not
    // ask for that window or has dropped it.
    HWND CreateFamilyWindow(EFamilyWindow eWindow) override
    {
        return MainUITestHandle(kFamilyBase + static_cast<int>(eWindow));
    }
    // A name that was never written gives the default and is not added to the map, so reading
    // leaves the store as it was.
    int GetMUIProperty(const CWString& strName, int nDefault) override
    {
        auto it = m_mapProperties.find(strName.ToUtf8());
        return it == m_mapProperties.end() ? nDefault : it->second;
    }
    // Counts a write even when the value stays the same, so that a needless one by the helper
    // shows in m_nWrites.
    void SetMUIProperty(const CWString& strName, int nValue) override
    {
        ++m_nWrites;
        m_mapProperties[strName.ToUtf8()] = nValue;
    }
    bool IsAutoSizeTree() override { return m_bAutoSizeTree; }

    int m_nMode = 0;
    CWString m_strFamily;
    int m_nTreeWidth = 150;
    bool m_bAutoSizeTree = false;
    bool m_bFramePartsShown = true;
    int m_nWrites = 0;
    std::map<std::string, int> m_mapProperties;
};

// The wanted rectangle comes first. An AssertionResult instead of a bool lets EXPECT_TRUE print
// both rectangles when an edge differs.
testing::AssertionResult MainUITestSame(const RECT& rcWanted, const RECT& rc)
{
    if (rc.left == rcWanted.left && rc.top == rcWanted.top && rc.right == rcWanted.right &&
        rc.bottom == rcWanted.bottom)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom
                                       << ") instead of (" << rcWanted.left << "," << rcWanted.top << ","
                                       << rcWanted.right << "," << rcWanted.bottom << ")";
}

// Returns the first match. A missing window records a failure but does not stop the test, which
// goes on with an all-zero rectangle, so further failures after "window not placed" may only
// follow from it.
RECT MainUITestRectOf(const std::vector<std::pair<HWND, RECT>>& aPlaced, HWND hWnd)
{
    for (const auto& [h, rc] : aPlaced) {
        if (h == hWnd)
            return rc;
    }
    ADD_FAILURE() << "window not placed";
    return RECT{};
}

TEST(MainUIHelperTest, DizivFamilyGivesALeftColumnOfAtLeast168Pixels)
{
    CMainUITestParts parts;
    parts.m_strFamily = kSkinFamilyDiziv;
    CHVPlayerAppMainUIHelper helper(parts);
    CPaneLayout root;
    ASSERT_EQ(1, helper.BuildLayout(root));

    const HWND hTopBar = helper.GetFamilyWindow(EFamilyWindow::TopBar);
    const HWND hSource = helper.GetFamilyWindow(EFamilyWindow::Source);
    ASSERT_NE(nullptr, hTopBar);
    ASSERT_NE(nullptr, hSource);
    EXPECT_EQ(nullptr, helper.GetFamilyWindow(EFamilyWindow::Logo));

    struct SWidthCase {
        int nFrameWidth;
        int nColumnWidth;
        const char* szWhy;
    };
    // Inside the 4 px borders and beside the 2 px bar the column takes half of what is left,
    // but never less than 168 px.
    const SWidthCase kCases[] = {
        {800, 395, "half of 790"},
        {400, 195, "half of 390"},
        {300, 168, "half would be 145"},
        {200, 168, "the view gives way"},
    };
    // For a 400 px frame: 400 - 2 * 4 - 2 = 390, half of it 195. For 200 px only 190 are left, so
    // the column keeps its 168 and the view gets the remaining 22.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const auto aPlaced = root.Place(RECT{0, 0, c.nFrameWidth, 600});
        const RECT rcTop = MainUITestRectOf(aPlaced, hTopBar);
        const RECT rcPlayer = MainUITestRectOf(aPlaced, parts.GetPlayerBar());
        const RECT rcSource = MainUITestRectOf(aPlaced, hSource);
        const RECT rcTree = MainUITestRectOf(aPlaced, parts.GetTree());
        const RECT rcActions = MainUITestRectOf(aPlaced, parts.GetActionWindows());
        const RECT rcView = MainUITestRectOf(aPlaced, MainUITestHandle(CMainUITestParts::kView));
        const RECT rcStatus = MainUITestRectOf(aPlaced, parts.GetStatusBar());
        EXPECT_TRUE(MainUITestSame(RECT{0, 0, c.nFrameWidth, 30}, rcTop)) << "the top bar spans the frame";
        EXPECT_TRUE(MainUITestSame(RECT{0, 580, c.nFrameWidth, 600}, rcStatus));
        EXPECT_EQ(4, rcPlayer.left) << "inside the left border";
        EXPECT_EQ(c.nColumnWidth, rcPlayer.right - rcPlayer.left);
        // Top to bottom: player bar, source window, tree, action windows.
        EXPECT_EQ(30, rcPlayer.top);
        EXPECT_EQ(90, rcPlayer.bottom);
        EXPECT_TRUE(MainUITestSame(RECT{4, 90, 4 + c.nColumnWidth, 110}, rcSource));
        EXPECT_EQ(110, rcTree.top);
        // Only the shared edge is checked, not how the column's remaining height is divided: the
        // two must meet without a gap.
        EXPECT_EQ(rcTree.bottom, rcActions.top);
        EXPECT_EQ(580, rcActions.bottom);
        EXPECT_EQ(rcPlayer.right + 2, rcView.left) << "a 2 px splitter bar";
    }
    // The split is read directly as well, since the placed rectangles show its minimum only in the
    // narrow cases.
    const SPaneNode* pRightView = root.FindPane(u"Main Frame - Right View");
    ASSERT_NE(nullptr, pRightView);
    EXPECT_EQ(kDizivLeftColumnWidth, pRightView->split.nMinimum1);
    EXPECT_EQ(2, pRightView->split.nBar);
}

TEST(MainUIHelperTest, TheDizivBorderPaintersFrameTheTreeColumnAndTheViewInsideTheirInsets)
{
    CMainUITestParts parts;
    parts.m_strFamily = kSkinFamilyDiziv;
    CHVPlayerAppMainUIHelper helper(parts);
    CPaneLayout root;
    CPaneLayout::SSkinMetrics metrics;
    // Four different insets for the tree's border make a mixed-up edge show; another item gets 1
    // on each side.
    metrics.fnBorderInsets = [](const CWString& strSection, const CWString& strItem) {
        EXPECT_EQ(u"MainFrame", strSection);
        return strItem == u"LeftTreeBorder" ? RECT{2, 3, 4, 5} : RECT{1, 1, 1, 1};
    };
    root.SetSkinMetrics(metrics);
    ASSERT_EQ(1, helper.BuildLayout(root));

    const RECT rcArea{0, 0, 800, 600};
    const auto aBorders = root.PlaceBorders(rcArea);
    // Ends the test on a wrong count, since the lines below index both entries. The order is part
    // of the check: the view's border comes before the tree's.
    ASSERT_EQ(2u, aBorders.size());
    EXPECT_EQ(u"ViewBorder", aBorders[0].first->strItem);
    EXPECT_EQ(u"LeftTreeBorder", aBorders[1].first->strItem);
    const RECT rcTreeFrame = aBorders[1].second;
    // The windows are placed in the same area as the borders, as otherwise their coordinates could
    // not be compared.
    const RECT rcSource = MainUITestRectOf(root.Place(rcArea), helper.GetFamilyWindow(EFamilyWindow::Source));
    EXPECT_EQ(rcTreeFrame.left + 2, rcSource.left);
    EXPECT_EQ(rcTreeFrame.top + 3, rcSource.top);
    EXPECT_EQ(rcTreeFrame.right - 4, rcSource.right);
}

TEST(MainUIHelperTest, FamilyWindowsFollowTheSkinFamilyAndMode)
{
    struct SFamilyCase {
        const char16_t* szFamily;
        int nMode;
        bool bLogo, bTopBar, bSource;
        const char16_t* szContent; // a pane the layout must hold
        const char* szWhy;
    };
    const SFamilyCase kCases[] = {
        {kSkinFamilyHV12, 0, true, false, false, u"Base", "HV12 keeps the base layout with a logo"},
        {kSkinFamilyHV12, -994, true, false, false, u"Base", "even in the Divanta mode"},
        {kSkinFamilyFamily, 0, true, false, false, u"Main Frame - Logo Window", "the logo over the tree"},
        {kSkinFamilyDiziv, 0, false, true, true, u"Main Frame - Top Border", "Diziv: top bar and source"},
        {kSkinFamilyDiziv, 2, false, true, false, u"Main Frame - Playback Display", "Diziv display mode"},
        {u"Other", 0, false, false, false, u"Main Frame - Right View", "other families: none"},
        {u"Other", 3, false, false, false, u"Main Frame - Divanta", "full screen"},
        {u"Other", -997, false, false, false, u"Base",
         "the slim view is the base layout's: the player and its menu bar"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Each case gets new parts, a new helper and a new layout. A helper can hold family
        // windows from an earlier build, as the next test shows, and that would upset the null
        // checks.
        CMainUITestParts parts;
        parts.m_strFamily = c.szFamily;
        parts.m_nMode = c.nMode;
        CHVPlayerAppMainUIHelper helper(parts);
        CPaneLayout root;
        EXPECT_EQ(1, helper.BuildLayout(root));
        EXPECT_EQ(c.bLogo, helper.GetFamilyWindow(EFamilyWindow::Logo) != nullptr);
        EXPECT_EQ(c.bTopBar, helper.GetFamilyWindow(EFamilyWindow::TopBar) != nullptr);
        EXPECT_EQ(c.bSource, helper.GetFamilyWindow(EFamilyWindow::Source) != nullptr);
        EXPECT_NE(nullptr, root.FindPane(c.szContent));
    }
}

TEST(MainUIHelperTest, ASwitchAwayFromDizivDropsItsWindowsOnlyInAStandardMode)
{
    CMainUITestParts parts;
    parts.m_strFamily = kSkinFamilyDiziv;
    // One helper serves all three builds, because the test is about what it keeps from the Diziv
    // build.
    CHVPlayerAppMainUIHelper helper(parts);
    CPaneLayout root;
    helper.BuildLayout(root);
    parts.m_strFamily = u"Other";
    parts.m_nMode = 2;
    // The layout is emptied before it is built again, so that it holds the panes of one build
    // only; the family windows belong to the helper and are not touched by this.
    root.Reset();
    helper.BuildLayout(root);
    EXPECT_NE(nullptr, helper.GetFamilyWindow(EFamilyWindow::TopBar)) << "other families' display layout leaves them";
    parts.m_nMode = 0;
    root.Reset();
    helper.BuildLayout(root);
    EXPECT_EQ(nullptr, helper.GetFamilyWindow(EFamilyWindow::TopBar));
    EXPECT_EQ(nullptr, helper.GetFamilyWindow(EFamilyWindow::Source));
}

TEST(MainUIHelperTest, HiddenFramePartsLeaveTheDisplayAloneInTheWindow)
{
    // Both families are tried because Diziv has a display layout of its own, apart from the one
    // the other families use.
    for (const char16_t* szFamily : {kSkinFamilyDiziv, u"Other"}) {
        SCOPED_TRACE(CWString(szFamily).ToUtf8());
        CMainUITestParts parts;
        parts.m_strFamily = szFamily;
        parts.m_nMode = 2;
        parts.m_bFramePartsShown = false;
        CHVPlayerAppMainUIHelper helper(parts);
        CPaneLayout root;
        helper.BuildLayout(root);
        const auto aPlaced = root.Place(RECT{0, 0, 800, 600});
        ASSERT_EQ(1u, aPlaced.size()) << "only the playback display";
        EXPECT_EQ(parts.GetPlaybackDisplay(), aPlaced[0].first);
        EXPECT_TRUE(MainUITestSame(RECT{0, 0, 800, 600}, aPlaced[0].second));
        EXPECT_EQ(nullptr, root.FindPane(u"Main Frame - Player"));
        // 5 is the left inset from ComputeFrameInsets; AddFramePanes would have given 1.
        EXPECT_EQ(5, helper.GetFrameInsets().left) << "the insets still come from the frame's computation";
    }
}

TEST(MainUIHelperTest, AutoSizedTreePrefersAtLeastTheMinimumWidth)
{
    CMainUITestParts parts;
    parts.m_bAutoSizeTree = true;
    // An ideal width of 120 is below the minimum tree width of 190, so the split must prefer 190.
    parts.m_nTreeWidth = 120;
    CHVPlayerAppMainUIHelper helper(parts);
    CPaneLayout root;
    helper.BuildLayout(root);
    const SPaneNode* pRightView = root.FindPane(u"Main Frame - Right View");
    ASSERT_NE(nullptr, pRightView);
    EXPECT_EQ(3, pRightView->split.nLock);
    EXPECT_EQ(190, pRightView->split.nPreferred1);
    // A width of 1000 px has room for the preferred size, so the tree's right edge lands at 190.
    const auto aPlaced = root.Place(RECT{0, 0, 1000, 600});
    EXPECT_EQ(190, MainUITestRectOf(aPlaced, parts.GetTree()).right);
    EXPECT_EQ(1, helper.GetFrameInsets().left) << "the frame panes' insets are kept";
}

TEST(MainUIHelperTest, PropertiesAreWrittenOnlyWhenTheyDiffer)
{
    CMainUITestParts parts;
    {
        // Creating and destroying the helper is all that is needed. The inner scope ends it before
        // the writes are counted, so a write from either step is included.
        CHVPlayerAppMainUIHelper helper(parts);
    }
    EXPECT_EQ(3, parts.m_nWrites);
    EXPECT_EQ(190, parts.GetMUIProperty(u"HV: Minimum Tree Width", 0));
    // Only the counter is reset. The map stays, so the second helper meets the values that the
    // first one wrote.
    parts.m_nWrites = 0;
    {
        CHVPlayerAppMainUIHelper helper(parts);
    }
    EXPECT_EQ(0, parts.m_nWrites) << "a store that holds 1, 190 and 150 is left alone";
}

} // namespace
