// The top bar, the source strip and the status bar as windows: the top bar takes in the main
// window's menu bar and gives it back, the source strip shows "Source", and the status bar
// repaints only for a new text and never gives its toolbar the last 150 pixels.

#include <gtest/gtest.h>

#include "../../framework/controls/ButtonTestSupport.h"
#include "../../framework/KitTestSupport.h"
#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/mainparts/SourceWnd.h"
#include "ui/main/mainparts/StatusBarWnd.h"
#include "ui/main/mainparts/TopBarWnd.h"

namespace {

// Creates each bar as a child of an 800 by 200 recording window and checks placement, parent links
// and pending repaints through the window handles. SetUp makes that parent after the kit is up,
// and TearDown releases it before the kit goes down. Each test destroys the bars it creates
// itself. Where a layout is measured, the bar is first given a size, then RecalcLayout and Pump
// run, and after that RectIn reads the child's rectangle in its parent's coordinates.
class MainPartsTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 800, 200)));
    }
    void TearDown() override
    {
        m_spParent.reset();
        kit_test::CKitTest::TearDown();
    }
    VXWndRef Parent() const { return VXWndRef::FromWnd(m_spParent.get()); }
    static RECT RectIn(HWND hWnd, HWND hParent)
    {
        // GetWindowRect answers in screen coordinates. Mapping from the null window converts them,
        // with both corners passed as two POINTs. For a parent whose client area starts at 100, a
        // child at screen left 130 becomes left 30.
        RECT rc{};
        GetWindowRect(hWnd, &rc);
        MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }

    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
};

TEST_F(MainPartsTest, TheTopBarHostsTheMenuBarForItsLifeAndGivesItBack)
{
    auto spMenuBar = MakeVXWnd<CHVToolbarWnd>(BarKindTop);
    // The menu bar starts as a child of the main window, the state to which it must return at the
    // end.
    ASSERT_EQ(spMenuBar->Create(Parent(), nullptr, nullptr), 1);
    {
        // The top bar gets a plain pointer while spMenuBar keeps ownership. The inner block ends
        // the top bar first, so the menu bar can be examined afterwards.
        auto spTopBar = MakeVXWnd<CTopBarWnd>(spMenuBar.get());
        ASSERT_TRUE(spTopBar->CreateBar(Parent()));
        EXPECT_EQ(spTopBar->GetIdealSize().cy, kTopBarHeight);
        EXPECT_EQ(GetParent(spMenuBar->GetHwnd()), spTopBar->GetHwnd());
        SetWindowPos(spTopBar->GetHwnd(), nullptr, 0, 0, 800, kTopBarHeight, SWP_NOZORDER);
        spTopBar->RecalcLayout(true);
        Pump();
        // A skin without caption buttons: none, and the menu bar at the top-left.
        EXPECT_EQ(spTopBar->GetCloseButton(), nullptr);
        const RECT rcMenu = RectIn(spMenuBar->GetHwnd(), spTopBar->GetHwnd());
        EXPECT_EQ(rcMenu.left, 0);
        EXPECT_EQ(rcMenu.top, 0);
        EXPECT_GT(rcMenu.right, rcMenu.left);
        // Destroying a window destroys its children too, so the menu bar survives this call only
        // if it was moved back to the main window first.
        spTopBar->Destroy();
    }
    ASSERT_TRUE(IsWindow(spMenuBar->GetHwnd())) << "the menu bar outlives the top bar";
    EXPECT_EQ(GetParent(spMenuBar->GetHwnd()), m_spParent->GetHwnd());
    spMenuBar->Destroy();
}

TEST_F(MainPartsTest, TheSourceStripShowsItsCaption)
{
    auto spSource = MakeVXWnd<CSourceWnd>();
    ASSERT_TRUE(spSource->CreateSourceWindow(Parent()));
    ASSERT_NE(spSource->GetCaption(), nullptr);
    EXPECT_EQ(spSource->GetCaption()->GetString(u"Text"), CWString(u"Source"));
    EXPECT_GE(spSource->GetIdealSize().cy, kSourceWindowPlainHeight);
    spSource->Destroy();
}

TEST_F(MainPartsTest, TheStatusBarRepaintsOnlyForANewTextAndLeavesRoomForIt)
{
    auto spStatus = MakeVXWnd<CStatusBarWnd>();
    ASSERT_TRUE(spStatus->CreateBar(Parent()));
    EXPECT_EQ(spStatus->GetStatusText(), CWString(u"Ready"));
    SetWindowPos(spStatus->GetHwnd(), nullptr, 0, 0, 300, kStatusBarPlainHeight, SWP_NOZORDER);
    spStatus->RecalcLayout(true);
    // Creating and sizing the bar leave areas to repaint. They must be worked off here, or the
    // first update check below would report them instead of the effect of SetStatusText.
    Pump();

    RECT rcUpdate{};
    spStatus->SetStatusText(u"Ready");
    EXPECT_FALSE(GetUpdateRect(spStatus->GetHwnd(), &rcUpdate, FALSE)) << "the same text repaints nothing";
    spStatus->SetStatusText(u"12 Files");
    // No Pump may come between the new text and this check, because painting would clear the
    // update region that proves the repaint was asked for.
    EXPECT_TRUE(GetUpdateRect(spStatus->GetHwnd(), &rcUpdate, FALSE));
    EXPECT_EQ(spStatus->GetStatusText(), CWString(u"12 Files"));

    ASSERT_NE(spStatus->GetToolbar(), nullptr);
    const RECT rcToolbar = RectIn(spStatus->GetToolbar()->GetHwnd(), spStatus->GetHwnd());
    EXPECT_LE(rcToolbar.right - rcToolbar.left, 300 - kStatusTextMinimumWidth);
    // The text may lose four pixels on either side of its reserve: with a reserve of 150, the
    // toolbar gets at most 150 of the 300 pixels and the text at least 142.
    EXPECT_GE(spStatus->GetTextRect().Width(), kStatusTextMinimumWidth - 2 * 4);
    spStatus->Destroy();
}

// The router knows the bar while it lives, so view updates and layout requests reach it.
TEST_F(MainPartsTest, TheRouterKnowsTheStatusBarWhileItLives)
{
    // The core and its router must exist before the bar is created, since creation is when the bar
    // is expected to register.
    g_pCore.Reset(new CHVCore);
    ASSERT_TRUE(g_pCore->CreateRouter());
    auto spStatus = MakeVXWnd<CStatusBarWnd>();
    ASSERT_TRUE(spStatus->CreateBar(Parent()));
    // The handle is copied now because it is still needed for the comparison after Destroy.
    const HWND hBar = spStatus->GetHwnd();
    const auto IsRegistered = [hBar] {
        for (const auto& spEntry : GetRouter()->GetEntries())
            if (spEntry && spEntry->window == hBar)
                return true;
        return false;
    };
    EXPECT_TRUE(IsRegistered());
    spStatus->Destroy();
    EXPECT_FALSE(IsRegistered());
    DestroyHVCore();
}

// The toolbar on the bar shows the bar's own background under it, shifted to its place.
TEST_F(MainPartsTest, TheStatusBarPaintsItsBackgroundUnderTheToolbar)
{
    CButtonTestSkinning skinning;
    skinning.AddItem(u"MainFrame", u"BottomBorder", SIZE{-16, kStatusBarPlainHeight});
    auto spStatus = MakeVXWnd<CStatusBarWnd>();
    ASSERT_TRUE(spStatus->CreateBar(Parent()));
    SetWindowPos(spStatus->GetHwnd(), nullptr, 0, 0, 300, kStatusBarPlainHeight, SWP_NOZORDER);
    Pump();
    POINT ptBar{0, 0};
    ClientToScreen(spStatus->GetHwnd(), &ptBar);
    VXDrawContext dc;
    ASSERT_TRUE(dc.Prepare(40, 20));
    // Forgets what Pump painted, so the single frame counted below comes from
    // DrawToolbarBackground alone.
    skinning.m_aDrawn.clear();
    EXPECT_EQ(1, spStatus->DrawToolbarBackground(dc, VXRect(ptBar.x + 30, ptBar.y + 2, ptBar.x + 70, ptBar.y + 22)));
    ASSERT_EQ(1u, skinning.Frames(u"BottomBorder").size());
    const RECT rc = skinning.m_aDrawn.back().rc;
    // The toolbar stands 30 right of and 2 below the bar's corner, so in its own coordinates the
    // 300 pixel wide background runs from 0 - 30 = -30 to 300 - 30 = 270 and starts at 0 - 2 = -2.
    EXPECT_EQ(-30, rc.left);
    EXPECT_EQ(-2, rc.top);
    EXPECT_EQ(270, rc.right);
    EXPECT_EQ(u"BottomBorder", std::u16string(spStatus->GetBackgroundItemName().View()))
        << "without a main window the frame counts as resizable";
    spStatus->Destroy();
}

} // namespace
