// The splitter: pane sizes by mode, position and minimums, the stored position and lock per
// name, the default written back at the first layout, the arrow states, and the bar's drags,
// double clicks and arrow clicks.

#include "ui/main/views/Splitter.h"

#include "../../framework/KitTestSupport.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "ui/framework/kit/ImageWnd.h"

namespace {

// Checks the splitter at two levels: the pane sizes Compute works out for a rectangle, and the
// real windows and stored settings that Layout and the bar's actions change. Position and lock are
// kept in the preferences under this name, not in the splitter object, so a test stores a setting,
// builds a splitter with Make and reads the sizes back. A setting stored by one step is still
// there for the next splitter unless it is cleared.
constexpr const char16_t* kName = u"Test View - Pane";

int Width(const RECT& rc)
{
    return rc.right - rc.left;
}

int Height(const RECT& rc)
{
    return rc.bottom - rc.top;
}

class SplitterTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        // The width of 1008 leaves 1000 pixels for the panes beside a bar of 8, which keeps the
        // expected numbers round.
        m_hOwner = CreateWindowExW(0, kit_test::kForeignClass, u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 1008, 600,
                                   nullptr, nullptr, nullptr, nullptr);
        m_ahWnd.push_back(m_hOwner);
    }
    void TearDown() override
    {
        // The splitter goes first, while the preferences key and the owner window it was given are
        // still there.
        m_spSplitter.reset();
        ClosePreferencesKey();
        kit_test::CKitTest::TearDown();
    }
    // Side by side, bar 8, no minimums, nothing collapsible.
    CHVSplitter& Make(int nMode, bool bBarWindow = false, CHVSplitter::SSetup setup = {})
    {
        // This destroys the splitter of the previous call, so a reference returned earlier must
        // not be used after the next Make.
        m_spSplitter = std::make_unique<CHVSplitter>();
        m_spSplitter->SetOwner(m_hOwner);
        // The setup is a copy: these fields replace whatever the caller put in them, and the
        // caller's own setup stays as it was for reuse.
        setup.bVertical = false;
        setup.nMode = nMode;
        setup.strName = kName;
        setup.anConfig2[kSplitterConfigBar] = bBarWindow ? 1 : 0;
        m_spSplitter->Setup(setup);
        return *m_spSplitter;
    }
    // Pane sizes for a space (without the bar) of nSpace pixels.
    std::pair<int, int> Sizes(CHVSplitter& splitter, int nSpace)
    {
        // The bar's width is added back so that the panes share exactly nSpace: with a bar of 8, a
        // space of 1000 needs a rectangle of 1008.
        splitter.Compute(RECT{0, 0, nSpace + splitter.GetBarWidth(), 100});
        return {Width(splitter.GetPane(0).rc), Width(splitter.GetPane(1).rc)};
    }
    static bool PositionStored()
    {
        // The name in parentheses has to match kName, or the check would look at a value no test
        // writes.
        return g_PreferencesKey.ValueExists(u"Splitter - Position (Test View - Pane)") >= 0;
    }

    HWND m_hOwner = nullptr;
    std::unique_ptr<CHVSplitter> m_spSplitter;
};

TEST_F(SplitterTest, ModesSizeThePanesFromTheStoredPosition)
{
    struct SCase {
        int nMode;
        int nStored;
        int nSpace;
        int nPane1;
        const char* szWhy;
    };
    // In the rounding case 33 percent of 999 is 329.67, so cutting off the fraction would give 329
    // and fail.
    const SCase kCases[] = {
        {0, 30, 1000, 300, "percent of the space"},
        {0, 33, 999, 330, "percent rounds to the nearest pixel"},
        {1, 250, 1000, 250, "pane 1 in pixels"},
        {1, 1500, 1000, 1000, "a position beyond the space is limited"},
        {2, 250, 1000, 750, "pane 2 in pixels"},
        {1, -1, 1000, 500, "a stored -1 is the default, half the space"},
        {0, -1, 1000, 500, "a stored -1 in percent is 50"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CHVSplitter::SetPositionSetting(kName, c.nStored);
        CHVSplitter& splitter = Make(c.nMode);
        const auto [n1, n2] = Sizes(splitter, c.nSpace);
        EXPECT_EQ(c.nPane1, n1);
        EXPECT_EQ(c.nSpace - c.nPane1, n2);
        EXPECT_EQ(n1, splitter.GetBarRect().left) << "the bar follows pane 1";
    }
}

TEST_F(SplitterTest, PixelModesKeepTheirOwnPaneWhenTheWindowGrows)
{
    CHVSplitter::SetPositionSetting(kName, 200);
    CHVSplitter& pane1Mode = Make(1);
    EXPECT_EQ(200, Sizes(pane1Mode, 600).first);
    EXPECT_EQ(200, Sizes(pane1Mode, 900).first);
    CHVSplitter& pane2Mode = Make(2);
    // Mode 2 holds pane 2 at 200, so pane 1 takes the growth, going from 400 to 700.
    EXPECT_EQ(200, Sizes(pane2Mode, 600).second);
    EXPECT_EQ(200, Sizes(pane2Mode, 900).second);
}

TEST_F(SplitterTest, MinimumsLimitThePositionOnlyWhenTheyFit)
{
    CHVSplitter::SSetup setup;
    setup.anMinimum[0] = 100;
    setup.anMinimum[1] = 300;
    CHVSplitter::SetPositionSetting(kName, 50);
    EXPECT_EQ(100, Sizes(Make(1, false, setup), 1000).first) << "pane 1's minimum";
    CHVSplitter::SetPositionSetting(kName, 900);
    // Pane 2 needs 300 of the 1000, so the stored 900 is cut to 700.
    EXPECT_EQ(700, Sizes(Make(1, false, setup), 1000).first) << "pane 2's minimum";

    // 100 + 300 do not fit into 350: the position stays within the space and pane 1's
    // minimum wins over pane 2's.
    CHVSplitter::SetPositionSetting(kName, 900);
    // Pane 2's minimum alone would leave pane 1 only 50 of the 350; pane 1's minimum then raises
    // that to 100.
    const auto [n1, n2] = Sizes(Make(1, false, setup), 350);
    EXPECT_EQ(100, n1);
    EXPECT_EQ(250, n2);
    setup.anMinimum[0] = 500;
    const auto [m1, m2] = Sizes(Make(1, false, setup), 350);
    EXPECT_EQ(350, m1) << "a minimum larger than the space stops at the space";
    EXPECT_EQ(0, m2);
}

TEST_F(SplitterTest, TheDefaultPositionIsStoredAtTheFirstLayoutAndAFixedOneNever)
{
    CHVSplitter::SSetup setup;
    setup.nDefaultPosition = 40;
    CHVSplitter& splitter = Make(0, false, setup);
    // Setup alone stores nothing; the default is written by the Compute inside Sizes below.
    ASSERT_FALSE(PositionStored());
    EXPECT_EQ(400, Sizes(splitter, 1000).first);
    EXPECT_EQ(40, CHVSplitter::GetPositionSetting(kName));

    // The layout above stored 40, which would make the later check for an absent position fail.
    CHVSplitter::ClearPositionSetting(kName);
    setup.nFixedPosition = 120;
    CHVSplitter& fixed = Make(1, false, setup);
    EXPECT_EQ(120, Sizes(fixed, 1000).first);
    EXPECT_FALSE(PositionStored());
    // If this lock were read, pane 1 would be 0 wide instead of 120.
    CHVSplitter::SetLockModeSetting(kName, 1);
    EXPECT_EQ(120, Sizes(fixed, 1000).first) << "a fixed splitter reads no lock";
}

TEST_F(SplitterTest, LockModesCollapseOnePane)
{
    CHVSplitter::SetPositionSetting(kName, 300);
    CHVSplitter& splitter = Make(1);
    // The same splitter serves all three steps, so the lock is read again at each Compute and not
    // kept from Setup.
    CHVSplitter::SetLockModeSetting(kName, 1);
    EXPECT_EQ(std::make_pair(0, 1000), Sizes(splitter, 1000));
    CHVSplitter::SetLockModeSetting(kName, 2);
    EXPECT_EQ(std::make_pair(1000, 0), Sizes(splitter, 1000));
    CHVSplitter::ResetLockMode(kName);
    // Locking leaves the stored position alone, so 300 comes back once the lock is gone.
    EXPECT_EQ(std::make_pair(300, 700), Sizes(splitter, 1000));
}

TEST_F(SplitterTest, PreferredSizeModesShareWhatIsLeft)
{
    struct SCase {
        int nMode;
        int nPane1;
        int nPane2;
    };
    // Preferred 200 and 300 in 1000: 500 left over.
    const SCase kCases[] = {{3, 700, 300}, {4, 200, 800}, {5, 450, 550}};
    CHVSplitter::SSetup setup;
    setup.anPreferred[0] = 200;
    setup.anPreferred[1] = 300;
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.nMode);
        // Mode 3 gives all 500 spare pixels to pane 1 (200 + 500), mode 4 gives them to pane 2
        // (300 + 500), and mode 5 gives each pane 250.
        EXPECT_EQ(std::make_pair(c.nPane1, c.nPane2), Sizes(Make(c.nMode, false, setup), 1000));
    }
}

TEST_F(SplitterTest, ArrowStatesFollowTheCollapsibleFlagsAndTheLock)
{
    struct SCase {
        bool b1, b2;
        int nLock;
        bool bArrow1, bArrow2;
    };
    // Unlocked, with both or neither pane collapsible, the two arrows differ. When only one pane
    // can collapse they agree: both true for pane 1, both false for pane 2. A lock makes them
    // agree as well, turned the other way to lead back: both false with pane 1 collapsed, both
    // true with pane 2 collapsed.
    const SCase kCases[] = {
        {true, true, 0, false, true},   {true, false, 0, true, true},  {false, true, 0, false, false},
        {false, false, 0, false, true}, {true, true, 1, false, false}, {true, true, 2, true, true},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.b1 << c.b2 << " lock " << c.nLock);
        CHVSplitter::SSetup setup;
        setup.abCollapsible[0] = c.b1;
        setup.abCollapsible[1] = c.b2;
        CHVSplitter::SetLockModeSetting(kName, c.nLock);
        CHVSplitter& splitter = Make(1, false, setup);
        // Called for its Compute; the sizes are not needed here.
        Sizes(splitter, 1000);
        EXPECT_EQ(c.bArrow1, splitter.GetArrowState(0));
        EXPECT_EQ(c.bArrow2, splitter.GetArrowState(1));
    }
}

TEST_F(SplitterTest, TheBarWindowMovesWithThePanesAndItsActionsStoreAndRelayout)
{
    CHVSplitter::SSetup setup;
    setup.abCollapsible[0] = true;
    CHVSplitter& splitter = Make(0, true, setup);
    ASSERT_NE(nullptr, splitter.GetBarWindow());
    const HWND hLeft = CreateWindowExW(0, kit_test::kForeignClass, u"l", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hOwner,
                                       nullptr, nullptr, nullptr);
    const HWND hRight = CreateWindowExW(0, kit_test::kForeignClass, u"r", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hOwner,
                                        nullptr, nullptr, nullptr);
    splitter.Layout(RECT{0, 0, 1008, 600}, hLeft, hRight);
    RECT rcBar{};
    GetWindowRect(splitter.GetBarWindow()->GetHwnd(), &rcBar);
    // No position is stored, so the default of 50 percent puts the bar at 500 of 1000.
    // GetWindowRect gives screen coordinates, which match the layout's because the owner is a
    // popup at 0, 0.
    EXPECT_EQ(500, rcBar.left);
    EXPECT_EQ(8, Width(rcBar));

    // Collapse pane 1, then drag: the drag clears the lock and stores percent.
    CHVSplitter::SetLockModeSetting(kName, 1);
    // Takes no arguments: it reuses the rectangle and the pane windows from the last Layout.
    splitter.Relayout();
    RECT rcLeft{};
    GetWindowRect(hLeft, &rcLeft);
    EXPECT_EQ(0, Width(rcLeft));
    // In percent mode x = 250 of 1000 is stored as 25. No Relayout follows, so the width read
    // below shows that the drag lays out the panes itself.
    splitter.OnDragEnded(POINT{250, 10});
    EXPECT_EQ(0, CHVSplitter::GetLockModeSetting(kName));
    EXPECT_EQ(25, CHVSplitter::GetPositionSetting(kName));
    GetWindowRect(hLeft, &rcLeft);
    EXPECT_EQ(250, Width(rcLeft));
    EXPECT_EQ(600, Height(rcLeft));

    // Only pane 1 collapses: a double click locks it, a second one unlocks.
    splitter.OnDoubleClick();
    EXPECT_EQ(1, CHVSplitter::GetLockModeSetting(kName));
    splitter.OnDoubleClick();
    EXPECT_EQ(0, CHVSplitter::GetLockModeSetting(kName));
    // Arrows: on collapses pane 1, off pane 2; with a lock stored either one unlocks.
    splitter.OnArrow(false);
    EXPECT_EQ(2, CHVSplitter::GetLockModeSetting(kName));
    splitter.OnArrow(true);
    EXPECT_EQ(0, CHVSplitter::GetLockModeSetting(kName));
    splitter.OnArrow(true);
    EXPECT_EQ(1, CHVSplitter::GetLockModeSetting(kName));
}

TEST_F(SplitterTest, ADoubleClickWithBothOrNoPanesCollapsibleRestoresTheDefault)
{
    CHVSplitter& splitter = Make(1, true);
    // Without pane windows the layout still works out the sizes, which the drag and GetPane below
    // rely on.
    splitter.Layout(RECT{0, 0, 1008, 600}, nullptr, nullptr);
    // In mode 1 the drag stores pixels, so x = 100 is kept as 100 and not as 10 percent.
    splitter.OnDragEnded(POINT{100, 0});
    EXPECT_EQ(100, CHVSplitter::GetPositionSetting(kName));
    splitter.OnDoubleClick();
    // With no pane to collapse, the double click returns to the default, half of 1000, instead of
    // storing a lock.
    EXPECT_EQ(500, Width(splitter.GetPane(0).rc));
}

TEST_F(SplitterTest, AFixedSplitterIgnoresTheBar)
{
    CHVSplitter::SSetup setup;
    setup.nFixedPosition = 200;
    CHVSplitter& splitter = Make(1, true, setup);
    splitter.Layout(RECT{0, 0, 1008, 600}, nullptr, nullptr);
    // On a movable splitter this drag would store a position, which is what the check below looks
    // for.
    splitter.OnDragEnded(POINT{400, 0});
    splitter.OnDoubleClick();
    EXPECT_FALSE(PositionStored());
    EXPECT_EQ(0, CHVSplitter::GetLockModeSetting(kName));
    EXPECT_FALSE(splitter.GetBarWindow()->draggable);
}

} // namespace
