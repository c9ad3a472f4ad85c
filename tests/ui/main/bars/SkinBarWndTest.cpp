// The bar window base on the skinned main frame: its ideal size and painting from its skin item,
// and the presses on its empty areas that move, maximise and restore the frame.

#include "ui/main/bars/SkinBarWnd.h"

#include "../frame/FrameTestSupport.h"
#include "platform/window/InputInjector.h"
#include "ui/framework/SkinButtonItem.h"

using namespace frame_test;

namespace {

// Puts a real CSkinBarWnd over the caption strip of a skinned main frame, injects mouse input and
// compares the frame's rectangle or the commands posted to it. SetUp gives the skin item its size,
// and MakeBar then creates the frame, the bar and its button in that order. Mouse points are
// screen coordinates: the frame starts at 200, so x = 200 + 120 is offset 120 inside the bar.
constexpr int kBarCaptionHeight = 30;

class SkinBarWndTest : public CSkinnedFrameTest {
protected:
    void SetUp() override
    {
        CSkinnedFrameTest::SetUp();
        m_skinning.SetItem(u"TopBorder", SIZE{-1, kBarCaptionHeight});
    }
    void TearDown() override
    {
        // The bar is a child of the frame, so it is destroyed and released before the base class
        // takes the frame down.
        if (m_spBar)
            m_spBar->Destroy();
        m_spBar.reset();
        CSkinnedFrameTest::TearDown();
    }
    // A bar over the frame's caption strip with a button at (100, 0, 140, 30).
    void MakeBar()
    {
        MakeFrame();
        PlaceFrame(RECT{200, 200, 1000, 800});
        m_spBar = MakeVXWnd<CSkinBarWnd>();
        m_spBar->SetSkinNames(u"MainFrame", u"TopBorder");
        ASSERT_TRUE(VXWnd::CreateChildWindow(m_spBar.get(), CWString(), kit_test::kKitClass, WS_CHILD | WS_VISIBLE,
                                             VXRect(0, 0, 800, kBarCaptionHeight), VXWndRef::FromHwnd(m_hFrame)));
        // Over the main UI window, as the frame's own bars lie.
        SetWindowPos(m_spBar->GetHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        m_spBar->AddImageItem(m_pButton, CWString(), u"MainFrame", u"MinimizeButton");
        // AddImageItem has just set m_pButton, so the button can be placed only after that call.
        m_pButton->SetRect(VXRect(100, 0, 140, kBarCaptionHeight));
        Pump();
    }
    // Pumping between the steps lets the bar handle the press before the pointer moves, and the
    // move before the release.
    void Drag(POINT ptFrom, POINT ptTo)
    {
        CInputInjector::MoveMouse(ptFrom.x, ptFrom.y);
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
        Pump();
        CInputInjector::MoveMouse(ptTo.x, ptTo.y);
        Pump();
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
        Pump();
    }

    VXWndPtr<CSkinBarWnd> m_spBar;
    CSkinButtonItem* m_pButton = nullptr;
};

TEST_F(SkinBarWndTest, IdealSizeIsTheSkinItemsAndNoneWithoutIt)
{
    CSkinBarWnd bar;
    bar.SetSkinNames(u"MainFrame", u"StatusBar");
    EXPECT_EQ(VXSize(-1, -1), bar.GetIdealSize());
    // The item is added after the names were set and still counts, so the size is looked up when
    // it is asked for.
    m_skinning.SetItem(u"StatusBar", SIZE{120, 24});
    EXPECT_EQ(VXSize(120, 24), bar.GetIdealSize());
}

TEST_F(SkinBarWndTest, PressingAButtonLeavesTheFrameAndPressingBesideItMovesIt)
{
    MakeBar();
    // If another window covered this point, the injected presses would never reach the bar.
    ASSERT_EQ(m_spBar->GetHwnd(), WindowFromPoint(POINT{500, 210}));
    ASSERT_NE(nullptr, GetSkinnedMainFrame());
    // Offset 120 lies inside the button, which spans 100 to 140; offset 300 below lies beside it.
    // Both drags go 100 right and 100 down.
    Drag(POINT{200 + 120, 210}, POINT{200 + 220, 310});
    EXPECT_EQ(RectText(RECT{200, 200, 1000, 800}), RectText(FrameRect())) << "pressed on the button";
    Drag(POINT{200 + 300, 210}, POINT{200 + 400, 310});
    EXPECT_EQ(RectText(RECT{300, 300, 1100, 900}), RectText(FrameRect())) << "pressed beside it";
}

TEST_F(SkinBarWndTest, ADoubleClickOnAnEmptyPartOfTheCaptionMaximisesAndWithoutFrameDragNothingMoves)
{
    MakeBar();
    // Drops commands posted while the frame was made, so the comparison below sees only those of
    // the double click.
    TakePostedCommands();
    CInputInjector::Click(200 + 300, 210);
    CInputInjector::Click(200 + 300, 210);
    Pump();
    EXPECT_EQ(std::vector<int>{kFrameMaximizeCommand}, TakePostedCommands());

    m_spBar->frameDrag = false;
    // Moves the clock on so the next click is not paired with the two before it.
    Clock().Advance(1000);
    CInputInjector::Click(200 + 300, 210);
    CInputInjector::Click(200 + 300, 210);
    Pump();
    EXPECT_TRUE(TakePostedCommands().empty());
    Drag(POINT{200 + 300, 210}, POINT{200 + 400, 310});
    EXPECT_EQ(RectText(RECT{200, 200, 1000, 800}), RectText(FrameRect()));
}

} // namespace
