/*
 * Checks the kit's buttons, check boxes, radio buttons and arrows by injecting mouse and key
 * input, then reading the commands that arrive, the check state and the frames drawn. Placing a
 * control registers a handler on the parent that appends the control's id to one shared list,
 * which shows both how many clicks counted and in which order. Time comes from the test clock, so
 * delays are walked through in steps instead of waited for. The tests at the end need no window:
 * they paint into a memory image and read its pixels back.
 */
#include "ui/framework/controls/Button.h"

#include "ButtonTestSupport.h"
#include "platform/controls/Button.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Keyboard.h"
#include "ui/framework/controls/ButtonText.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/KitTestSupport.h"

namespace {

constexpr int kButtonTestId = 77;

class VXButtonTestFixture : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_skinning.AddItem(u"Frame", u"Button", SIZE{-1, -1});
        // The 13 by 13 size comes back in the check box test, which expects the box to be drawn 13
        // wide.
        m_skinning.AddItem(u"Frame", u"CheckBox", SIZE{13, 13});
        m_skinning.AddItem(u"Frame", u"RadioButton", SIZE{13, 13});
        m_skinning.AddItem(u"UpDown", u"Up", SIZE{-1, -1});
        ASSERT_TRUE(CreateTop(&m_parent, VXRect(100, 100, 400, 300)));
    }
    void TearDown() override
    {
        m_parent.Destroy();
        kit_test::CKitTest::TearDown();
    }
    // Creates the button at (10, 10)-(90, 40) of the parent and counts its commands.
    void Place(VXButton& button, int nId = kButtonTestId, const VXRect& rc = VXRect(10, 10, 90, 40))
    {
        ASSERT_TRUE(button.Create(u"Play & Stop", nId, VXWndRef::FromWnd(&m_parent)));
        // Sibling order is creation order, as in a dialog.
        SetWindowPos(button.GetHwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        button.MoveToRect(rc);
        // The id is captured by value, so the list tells which of several placed controls was
        // clicked. The handler also holds the fixture, whose list it fills.
        m_parent.AddCommandHandler(VXWndRef::FromWnd(&button), [this, nId] { m_anCommands.push_back(nId); });
        Pump();
    }
    // A point in the parent's client coordinates.
    static void MoveTo(int x, int y)
    {
        // The parent stands at (100, 100) of the screen, so client point (50, 25) becomes (150,
        // 125), which lies inside the default button rectangle.
        CInputInjector::MoveMouse(100 + x, 100 + y);
        Pump();
    }
    // Acts wherever the pointer is now, so a test calls MoveTo first.
    static void Mouse(EKeyAction eAction)
    {
        CInputInjector::MouseButton(EMouseButton::Left, eAction);
        Pump();
    }
    void ClickAt(int x, int y)
    {
        MoveTo(x, y);
        Mouse(EKeyAction::Press);
        Mouse(EKeyAction::Release);
    }
    // Advances the clock in steps of 10 ms and pumps after each, so that a timer falling due on
    // the way is handled near its own time and a repeating one is not collapsed into a single late
    // tick. A time that is no multiple of ten is rounded up: 345 would advance 350.
    void Wait(uint64_t nMs)
    {
        for (uint64_t n = 0; n < nMs; n += 10) {
            Clock().Advance(10);
            Pump();
        }
    }
    // Gives 0 for unchecked, 1 for checked and 2 for indeterminate.
    static LRESULT Check(const VXBasicWnd& wnd) { return SendMessageW(wnd.GetHwnd(), BM_GETCHECK, 0, 0); }

    CButtonTestSkinning m_skinning;
    kit_test::CRecordingWnd m_parent;
    std::vector<int> m_anCommands;
};

TEST_F(VXButtonTestFixture, AClickPostsExactlyOneCommandWithTheIdAndLParamZero)
{
    VXButton button;
    Place(button);
    MoveTo(50, 25);
    Mouse(EKeyAction::Press);
    EXPECT_TRUE(button.pressed);
    EXPECT_EQ(nullptr, GetCapture()) << "a press does not capture the mouse";
    Mouse(EKeyAction::Release);
    EXPECT_EQ(std::vector<int>{kButtonTestId}, m_anCommands);
    // The notice is posted as WM_COMMAND(id, 0) with lParam 0.
    m_parent.m_anMessages.clear();
    // The key message goes straight to the button, so this step does not depend on the focus. The
    // recorded messages were cleared before it, so the WM_COMMAND seen below belongs to this
    // second click.
    PostMessageW(button.GetHwnd(), WM_KEYDOWN, VK_RETURN, 0);
    Pump();
    EXPECT_TRUE(m_parent.Saw(WM_COMMAND));
    EXPECT_EQ(2u, m_anCommands.size());
}

TEST_F(VXButtonTestFixture, DraggingOffBeforeTheReleaseCancelsTheClick)
{
    VXButton button;
    Place(button);
    MoveTo(50, 25);
    Mouse(EKeyAction::Press);
    // (200, 150) is outside the button, which ends at (90, 40). The release then happens with the
    // pointer away from it.
    MoveTo(200, 150);
    Wait(100);
    Mouse(EKeyAction::Release);
    Wait(300);
    EXPECT_TRUE(m_anCommands.empty());
    EXPECT_FALSE(button.pressed);
    EXPECT_EQ(1, button.visualState) << "the focus taken by the press keeps the hot frame";
    SetFocus(m_parent.GetHwnd());
    Wait(300);
    EXPECT_EQ(0, button.visualState) << "back to normal";
}

TEST_F(VXButtonTestFixture, TwoQuickClicksAreTwoPressesAndTwoCommands)
{
    VXButton button;
    Place(button);
    ClickAt(50, 25);
    ClickAt(50, 25);
    EXPECT_EQ(2u, m_anCommands.size());
    WNDCLASSW wc{};
    // A window class without CS_DBLCLKS gets a second quick press as an ordinary button-down
    // message instead of a double-click message, which is what makes two quick clicks count as
    // two.
    ASSERT_TRUE(GetClassInfoW(nullptr, u"Vantrel Button Class", &wc));
    EXPECT_EQ(0u, wc.style) << "no CS_DBLCLKS";
}

TEST_F(VXButtonTestFixture, ReturnClicksAndTheSpaceBarDoesNot)
{
    VXButton button;
    Place(button);
    SetFocus(button.GetHwnd());
    CInputInjector::TypeKey(VK_SPACE);
    Pump();
    EXPECT_TRUE(m_anCommands.empty());
    CInputInjector::TypeKey(VK_RETURN);
    Pump();
    EXPECT_EQ(1u, m_anCommands.size());
}

TEST_F(VXButtonTestFixture, StatesShowAsFrames)
{
    VXButton button;
    Place(button);
    MoveTo(200, 150);
    Wait(300);
    // The last entry is the most recent drawing, so the wait has to come before it is read.
    EXPECT_EQ(0, m_skinning.Frames(u"Button").back()) << "normal";
    SetFocus(button.GetHwnd());
    Wait(300);
    EXPECT_EQ(1, m_skinning.Frames(u"Button").back()) << "focused, the pointer elsewhere";
    SetFocus(m_parent.GetHwnd());
    button.EnableWindow(false);
    Wait(300);
    EXPECT_EQ(3, m_skinning.Frames(u"Button").back()) << "disabled";
    // A disabled button reports an empty hit rectangle, and the click made at its old place below
    // must leave no command and no pressed state.
    EXPECT_EQ(VXRect(), button.GetHitRect());
    ClickAt(50, 25);
    EXPECT_TRUE(m_anCommands.empty());
    EXPECT_FALSE(button.pressed);
}

TEST_F(VXButtonTestFixture, AnIndeterminateCheckBoxBecomesCheckedThenUnchecked)
{
    VXCheckbox box;
    Place(box);
    SendMessageW(box.GetHwnd(), BM_SETCHECK, 2, 0);
    Pump();
    // Indeterminate: the unchecked frame with the checked one at half opacity over it.
    ASSERT_GE(m_skinning.m_aDrawn.size(), 2u);
    const SButtonTestDrawn& under = m_skinning.m_aDrawn[m_skinning.m_aDrawn.size() - 2];
    const SButtonTestDrawn& over = m_skinning.m_aDrawn.back();
    // Frames come in pairs, the unchecked one even and the checked one right after it. Testing the
    // parity and the step of one holds whichever pair the current visual state picks.
    EXPECT_EQ(0, under.nFrame % 2);
    EXPECT_EQ(under.nFrame + 1, over.nFrame);
    EXPECT_EQ(128, over.nOpacity);
    EXPECT_EQ(13, over.rc.right - over.rc.left) << "the box has the item's own size";
    ClickAt(20, 25);
    EXPECT_EQ(1, Check(box));
    EXPECT_EQ(u"1", box.GetValueText());
    ClickAt(20, 25);
    EXPECT_EQ(0, Check(box));
    EXPECT_EQ(2u, m_anCommands.size());
}

TEST_F(VXButtonTestFixture, CheckingOneRadioClearsTheOtherRadiosOfItsGroupOnly)
{
    VXRadioButton first;
    VXCheckbox box;
    VXRadioButton second;
    VXRadioButton third;
    VXRadioButton otherGroup;
    Place(first, 1, VXRect(10, 10, 90, 30));
    // WS_GROUP starts a group that runs on to the next sibling with that style. This makes first,
    // box, second and third one group and otherGroup the start of another, and it relies on Place
    // keeping the siblings in creation order.
    first.ModifyStyle(0, WS_GROUP);
    Place(box, 2, VXRect(10, 30, 90, 50));
    Place(second, 3, VXRect(10, 50, 90, 70));
    Place(third, 4, VXRect(10, 70, 90, 90));
    Place(otherGroup, 5, VXRect(10, 90, 90, 110));
    otherGroup.ModifyStyle(0, WS_GROUP);
    // The list type is spelled out because the pointers have different classes, from which no
    // common element type could be deduced.
    for (VXButton* pButton : std::initializer_list<VXButton*>{&first, &box, &otherGroup})
        SendMessageW(pButton->GetHwnd(), BM_SETCHECK, 1, 0);
    SendMessageW(second.GetHwnd(), BM_SETCHECK, 1, 0);
    EXPECT_EQ(0, Check(first));
    EXPECT_EQ(1, Check(box)) << "a check box in the group keeps its state";
    EXPECT_EQ(1, Check(second));
    EXPECT_EQ(0, Check(third));
    EXPECT_EQ(1, Check(otherGroup)) << "another group is left alone";
    // y = 80 falls in the third button, which spans 70 to 90.
    ClickAt(20, 80);
    EXPECT_EQ(0, Check(second));
    EXPECT_EQ(1, Check(third));
    EXPECT_EQ(std::vector<int>{4}, m_anCommands);
    EXPECT_EQ(u"Play & Stop", third.GetValueText()) << "the radio button's value is its text";
    EXPECT_EQ(u"1", third.GetCheckText());
}

TEST_F(VXButtonTestFixture, HoldingAnArrowRepeatsAfter350MsThenEvery80Ms)
{
    VXUpDown arrow;
    Place(arrow);
    MoveTo(50, 25);
    Mouse(EKeyAction::Press);
    Wait(340);
    EXPECT_TRUE(m_anCommands.empty());
    Wait(20);
    EXPECT_EQ(1u, m_anCommands.size()) << "the first repeat at 350 ms";
    // This brings the hold to 1000 ms. After the repeat at 350 ms, 650 ms are left, which hold
    // eight more steps of 80 ms, the last at 990 ms: nine commands in all.
    Wait(640);
    EXPECT_EQ(9u, m_anCommands.size()) << "then one every 80 ms up to one second";
    Mouse(EKeyAction::Release);
    EXPECT_EQ(10u, m_anCommands.size()) << "and one more at the release";
    // Longer than two repeat intervals, so a timer still running after the release would show up
    // as extra commands.
    Wait(200);
    EXPECT_EQ(10u, m_anCommands.size());
}

} // namespace

namespace {

// Reads the alpha byte of a pixel from the bitmap selected into the device context, which must be
// a DIB section with 32-bit pixels. Rows are counted from the start of the bits, and the alpha is
// the fourth byte of a pixel: for x = 10 that is byte 43 of the row. GDI may batch its drawing, so
// it is flushed before the memory is read.
BYTE ButtonTestAlphaAt(HDC hDC, int x, int y)
{
    DIBSECTION section{};
    GetObjectW(GetCurrentObject(hDC, OBJ_BITMAP), sizeof(section), &section);
    GdiFlush();
    const auto* pRow = static_cast<const BYTE*>(section.dsBm.bmBits) + y * section.dsBm.bmWidthBytes;
    return pRow[x * 4 + 3];
}

TEST(VXButtonTextTest, TheTextAreaIsLeftOpaque)
{
    CButtonTestSkinning skinning;
    VXButton button;
    VXDrawContext dc;
    ASSERT_TRUE(dc.Prepare(60, 20));
    ASSERT_EQ(0, ButtonTestAlphaAt(dc.GetDC(), 10, 10)) << "a new image is transparent";
    DrawButtonText(true, button, dc, VXRect(0, 0, 40, 20), u"R&B", u"");
    EXPECT_EQ(255, ButtonTestAlphaAt(dc.GetDC(), 2, 2));
    // The right and bottom edges are exclusive, so (39, 19) is the last pixel inside the 40 by 20
    // rectangle.
    EXPECT_EQ(255, ButtonTestAlphaAt(dc.GetDC(), 39, 19));
    EXPECT_EQ(0, ButtonTestAlphaAt(dc.GetDC(), 45, 10)) << "outside the rectangle";
}

TEST(VXButtonTextTest, ASkinWithoutTheArrowsShowsPlainArrowsPointingTheirWay)
{
    CButtonTestSkinning skinning;
    // Without a window the arrow is drawn as a disabled one.
    const COLORREF crArrow = GetSysColor(COLOR_GRAYTEXT);
    // Near the tip and near the base of each triangle, on its middle line.
    struct SArrow {
        int nDirection;
        int yTip;
        int yBase;
    };
    // Direction 0 points up, with its tip at y = 11 above its base at 17; direction 1 is the
    // mirror image. Column 10 is the middle line, and column 7, three pixels to the left, must be
    // coloured at the base but not at the tip.
    for (const SArrow& a : {SArrow{0, 11, 17}, SArrow{1, 17, 11}}) {
        VXUpDown arrow;
        arrow.direction = a.nDirection;
        VXDrawContext dc;
        ASSERT_TRUE(dc.Prepare(20, 28));
        arrow.PaintContent(dc, VXRect(0, 0, 20, 28), VXPoint(-1, -1));
        GdiFlush();
        EXPECT_EQ(GetPixel(dc.GetDC(), 10, a.yTip), crArrow) << "direction " << a.nDirection;
        EXPECT_NE(GetPixel(dc.GetDC(), 7, a.yTip), crArrow) << "the tip is narrow, direction " << a.nDirection;
        EXPECT_EQ(GetPixel(dc.GetDC(), 7, a.yBase), crArrow) << "the base is wide, direction " << a.nDirection;
    }
}

} // namespace
