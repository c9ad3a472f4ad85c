// The pane layout of a view: the first pane over the whole area, each further pane splitting
// everything so far on its side under a splitter named after it, a docked header of fixed
// height on top, and the splitter found by its pane's name.

#include "ui/main/views/PaneLayout.h"

#include "../../framework/KitTestSupport.h"
#include "system/settings/Preferences.h"

namespace {

// Gives each test an empty layout on an owner window of 400 by 300, with the preferences key open
// for as long as the layout holds panes.
class PaneLayoutTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        // A failure here ends SetUp, and the test body does not run without the preferences.
        ASSERT_TRUE(OpenPreferencesKey());
        // A popup without a border at the screen's origin makes screen coordinates equal to the
        // owner's own, so RectIn needs no conversion.
        m_hOwner = CreateWindowExW(0, kit_test::kForeignClass, u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                   nullptr, nullptr, nullptr);
        m_ahWnd.push_back(m_hOwner);
        m_layout.SetOwner(m_hOwner);
    }
    void TearDown() override
    {
        // The layout lets go of its panes while the owner window and the preferences key still
        // exist.
        m_layout.Clear();
        ClosePreferencesKey();
        kit_test::CKitTest::TearDown();
    }
    // Panes start with no size, so any rectangle a test reads afterwards comes from Arrange.
    HWND Child()
    {
        return CreateWindowExW(0, kit_test::kForeignClass, u"pane", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hOwner,
                               nullptr, nullptr, nullptr);
    }
    static RECT RectIn(HWND hWnd)
    {
        RECT rc{};
        GetWindowRect(hWnd, &rc);
        return rc;
    }

    HWND m_hOwner = nullptr;
    CHVPaneLayout m_layout;
};

TEST_F(PaneLayoutTest, PanesSplitWhatCameBeforeOnTheirSide)
{
    const HWND hList = Child();
    const HWND hSide = Child();
    const HWND hHeader = Child();
    EXPECT_EQ(0, m_layout.Arrange(nullptr)) << "no root yet";
    EXPECT_EQ(0, m_layout.AddRootPane(u"Test View - List", hList));
    // A layout takes one root only. The refused window is not held by it and can be added as a
    // side pane below.
    EXPECT_EQ(-1, m_layout.AddRootPane(u"Another", hSide));
    CHVPaneLayout::SPaneSetup side;
    // With 100 pixels fixed for the right pane and no bar, the split lies at 400 - 100 = 300.
    side.nMode = 2;
    side.nBarWidth = 0;
    side.nFixedPosition = 100;
    m_layout.AddPane(CHVPaneLayout::ESide::Right, u"Test View - Side", hSide, side);
    // Added last, so it splits the list and the side pane together: it takes the top 40 pixels
    // over the full width, and both start at 40.
    m_layout.AddPane(hHeader, 40, u"Test View - Header", 0);
    ASSERT_EQ(1, m_layout.Arrange(nullptr));

    const RECT rcHeader = RectIn(hHeader);
    EXPECT_EQ(0, rcHeader.top);
    EXPECT_EQ(40, rcHeader.bottom);
    EXPECT_EQ(400, rcHeader.right) << "the header spans the panes below it";
    const RECT rcList = RectIn(hList);
    const RECT rcSide = RectIn(hSide);
    EXPECT_EQ(40, rcList.top);
    EXPECT_EQ(300, rcList.bottom);
    EXPECT_EQ(300, rcList.right);
    EXPECT_EQ(300, rcSide.left) << "mode 2 keeps the right pane's 100 pixels";
    EXPECT_EQ(400, rcSide.right);
    EXPECT_EQ(hSide, m_layout.FindPaneWindow(u"Test View - Side"));
    ASSERT_NE(nullptr, m_layout.FindSplitter(u"Test View - Side"));
    EXPECT_EQ(nullptr, m_layout.FindSplitter(u"Test View - List")) << "the root pane has no splitter";
    EXPECT_EQ(nullptr, m_layout.FindSplitter(u"Test View - Side")->GetBarWindow()) << "a fixed bar is only a gap";
}

TEST_F(PaneLayoutTest, AMovableBarGetsItsWindowAndADragArrangesEveryPane)
{
    const HWND hTop = Child();
    const HWND hBottom = Child();
    m_layout.AddRootPane(u"Test View - Top", hTop);
    CHVPaneLayout::SPaneSetup setup;
    // In mode 1 the position counts from the top: the new pane takes 0 to 150, the bar 150 to 160,
    // and the root pane starts at 160.
    setup.nMode = 1;
    setup.nBarWidth = 10;
    setup.nDefaultPosition = 150;
    // The side says where the new pane goes. Despite their names, hBottom ends up above hTop.
    m_layout.AddPane(CHVPaneLayout::ESide::Top, u"Test View - Bottom", hBottom, setup);
    ASSERT_EQ(1, m_layout.Arrange(nullptr));
    CHVSplitter* pSplitter = m_layout.FindSplitter(u"Test View - Bottom");
    ASSERT_NE(nullptr, pSplitter);
    ASSERT_NE(nullptr, pSplitter->GetBarWindow());
    EXPECT_EQ(150, RectIn(hBottom).bottom) << "the new pane went first (above)";
    EXPECT_EQ(160, RectIn(hTop).top);

    // The end of the drag arranges the panes without a further call to Arrange. The new pane ends
    // at 90, the bar takes 10 pixels, and the root pane runs from 100 to 300.
    pSplitter->OnDragEnded(POINT{0, 90});
    EXPECT_EQ(90, RectIn(hBottom).bottom);
    EXPECT_EQ(100, RectIn(hTop).top);
    EXPECT_EQ(300, RectIn(hTop).bottom);
}

} // namespace
