// Dragging the full-screen menus: a slow drag moves the rows with the pointer, a fast one flicks
// them on until the speed dies away or an end of the list sends them back; a click during a flick
// only stops it.

#include "ui/fullscreen/DivantaScrollMotion.h"

#include <gtest/gtest.h>

#include "DivantaTileColumn.h"
#include "support/HalvoraTest.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace {

// The state behind GetDivantaState() lives outside the fixture, so SetUp and TearDown both put it
// back to active screen -1 and view 1. The theme and the pitch are members, and gtest makes a new
// fixture object for each test.
class DivantaScrollMotionTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        GetDivantaState().SetActiveScreen(-1);
        (void)GetDivantaState().JumpToView(1);
    }
    void TearDown() override
    {
        (void)GetDivantaState().JumpToView(1);
        GetDivantaState().SetActiveScreen(-1);
        CHalvoraTest::TearDown();
    }
    // The home level in a column of three tiles at (10, 20).
    CDivantaMenuList& HomeInThreeRows()
    {
        CDivantaMenuList& list = m_theme.GetMenuList();
        // m_nPitch gets its value here, so a test can work out row positions only after this call.
        EXPECT_EQ(1, list.Layout(DivantaTileColumn(m_theme, 3, &m_nPitch)));
        EXPECT_EQ(1, m_theme.GetScreens().Activate(&list));
        EXPECT_EQ(1, list.Fill());
        return list;
    }
    static int FirstShown(const CDivantaMenuList& list) { return list.GetFirstVisible(); }
    // Packs y into the upper 16 bits and x into the lower ones: (100, 30) becomes 1966180. x has
    // to stay within 0 to 65535, or it would spill into y.
    static int PointParam(int x, int y) { return (y << 16) | x; }

    CDivantaTheme m_theme{nullptr};
    int m_nPitch = 0;
};

TEST_F(DivantaScrollMotionTest, ASlowDragFollowsThePointerAndAFastOneFlicksAndBounces)
{
    CDivantaScrollMotion motion;
    motion.SetRange(500);
    motion.StartDrag(300, 100);
    Clock().Advance(1000);
    EXPECT_DOUBLE_EQ(150, motion.DragTo(250)) << "50 pixels a second up moves the offset on by 50";
    // The pointer goes back down by 170, which would take the offset from 150 to -20.
    EXPECT_DOUBLE_EQ(0, motion.DragTo(420)) << "held at the start of the range";
    EXPECT_FALSE(motion.IsMoving());
    motion.EndDrag();

    motion.SetRange(150);
    motion.StartDrag(300, 100);
    Clock().Advance(10);
    EXPECT_DOUBLE_EQ(100, motion.DragTo(280)) << "2000 pixels a second flick instead of moving";
    EXPECT_DOUBLE_EQ(200, motion.GetVelocity());
    (void)motion.DragTo(270);
    // The first event moved 20 pixels and this one only 10, yet both add 200: the push does not
    // grow with the distance.
    EXPECT_DOUBLE_EQ(400, motion.GetVelocity()) << "each drag event pushes the flick on";
    motion.EndDrag();
    EXPECT_TRUE(motion.IsMoving()) << "the flick outlives the drag";

    const struct {
        double dSeconds;
        double dOffset;
        double dVelocity;
    } kSteps[] = {
        {0.1, 140, 400 * 0.85}, {0.1, 150, -(400 * 0.85 * 0.85) * 0.05}, // the end of the range sends it back
    };
    // A step moves by the old velocity first and damps it afterwards: 100 + 400 * 0.1 = 140,
    // leaving 340. The next step would reach 174, is held at 150, and the damped 289 turns into
    // -14.45.
    for (const auto& step : kSteps) {
        EXPECT_DOUBLE_EQ(step.dOffset, motion.Step(step.dSeconds));
        EXPECT_NEAR(step.dVelocity, motion.GetVelocity(), 1e-9);
    }
    motion.StopFlick();
    (void)motion.Step(0.05);
    EXPECT_FALSE(motion.IsMoving()) << "a stopped flick dies within a frame or two";
}

TEST_F(DivantaScrollMotionTest, DraggedRowsMoveAndAClickDuringTheirFlickOnlyStopsIt)
{
    CDivantaMenuList& list = HomeInThreeRows();
    // Three rows show at a time, so seven leave at least four to scroll by and the two-row drag
    // below stays clear of the end.
    ASSERT_GE(list.GetCount(), 7);
    const int x = 100;
    // Five pixels into the third row; two pitches higher is y = 25, still inside the column.
    const int yStart = 20 + 2 * m_nPitch + 5;

    // Slowly up by two rows: the rows follow.
    EXPECT_EQ(1, list.HandleAction(eDivantaActionDragStart, PointParam(x, yStart)));
    Clock().Advance(1000);
    EXPECT_EQ(1, list.HandleAction(eDivantaActionDrag, PointParam(x, yStart - 2 * m_nPitch)));
    EXPECT_EQ(2, FirstShown(list));
    EXPECT_EQ(1, list.HandleAction(eDivantaActionDragEnd, PointParam(x, yStart - 2 * m_nPitch)));
    EXPECT_FALSE(list.GetScrollMotion().IsMoving());

    // Back down fast: a flick that frames carry on to the top of the list.
    EXPECT_EQ(1, list.HandleAction(eDivantaActionDragStart, PointParam(x, 30)));
    Clock().Advance(10);
    // The clock stands still during these 15 events, the first of which is already 20 pixels in 10
    // milliseconds, a flick.
    for (int y = 50; y <= 330; y += 20)
        EXPECT_EQ(1, list.HandleAction(eDivantaActionDrag, PointParam(x, y)));
    EXPECT_EQ(2, FirstShown(list)) << "a flick does not follow the pointer";
    EXPECT_EQ(1, list.HandleAction(eDivantaActionDragEnd, PointParam(x, 330)));
    // The drag is over, so from here only OnFrame moves the rows, by the time the clock has
    // advanced.
    for (int i = 0; i < 5; ++i) {
        Clock().Advance(100);
        list.OnFrame();
    }
    EXPECT_EQ(0, FirstShown(list));
    ASSERT_TRUE(list.GetScrollMotion().IsMoving()) << "it bounced back from the top";

    const int nSelected = list.GetSelection();
    VXRect rcOther = list.GetItemRect(nSelected == 0 ? 1 : 0);
    EXPECT_EQ(1, list.HandleAction(eDivantaActionClick, PointParam(rcOther.left + 5, rcOther.top + 2)));
    EXPECT_EQ(nSelected, list.GetSelection()) << "the click during the flick selected";
    // The stopped flick still needs a frame to die; until then a click would again only stop it.
    Clock().Advance(100);
    list.OnFrame();
    EXPECT_FALSE(list.GetScrollMotion().IsMoving());
    // The rectangle is asked for again because the rows may have shifted since the first click.
    rcOther = list.GetItemRect(nSelected == 0 ? 1 : 0);
    EXPECT_EQ(1, list.HandleAction(eDivantaActionClick, PointParam(rcOther.left + 5, rcOther.top + 2)));
    EXPECT_NE(nSelected, list.GetSelection()) << "the next click selects";
}

} // namespace
