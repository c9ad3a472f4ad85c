/*
 * Runs single cutting, boxing, centring and insetting operations on a rectangle that tracks two
 * areas, read with GetArea: 0 is the full area and 1 is what is still free. Each table row
 * supplies a start rectangle and a spacing, and its function works on a freshly initialised
 * object. The parameterised test compares the returned box first and the free area afterwards, so
 * both the result and the side effect are checked. A separate fixture covers filling the rectangle
 * from a window, which needs real windows.
 */
#include "ui/framework/LayoutRect.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "KitTestSupport.h"

namespace {

struct SLayoutRectCase {
    const char* szWhy;
    VXRect rcStart;
    int nSpacing;
    // Runs the operation; returns the piece or box it gives (the remaining area when none).
    std::function<VXRect(VXLayoutRect&)> fnRun;
    VXRect rcExpectedResult;
    VXRect rcExpectedRemaining;
};

// GoogleTest finds this overload through the argument's namespace and uses it to name the failing
// case. It has to stay in the same namespace as the struct, or failures would print raw bytes.
void PrintTo(const SLayoutRectCase& c, std::ostream* pOs)
{
    *pOs << c.szWhy;
}

// Areas may come out inverted instead of stopping at zero. An 80 wide box cut from the right of a
// 50 wide area gives 0 to 50 when clipped, and the gap of 4 moves the free right edge to -4.
// Unclipped, it starts at 50 - 80 = -30 and the edge moves to -34.
const SLayoutRectCase kLayoutRectCases[] = {
    {"a cut with the spacing gap leaves spacing after the piece",
     {0, 0, 100, 100},
     8,
     [](VXLayoutRect& a) { return a.CutTop(20, VXLayoutRect::c_nSpacingGap, true).GetArea(1); },
     {0, 0, 100, 20},
     {0, 28, 100, 100}},
    {"a cut without shrinking leaves the source alone",
     {0, 0, 100, 100},
     8,
     [](VXLayoutRect& a) { return a.CutTop(20, 0, false).GetArea(1); },
     {0, 0, 100, 20},
     {0, 0, 100, 100}},
    {"a piece's full area is the source's full area",
     {0, 0, 100, 100},
     0,
     [](VXLayoutRect& a) {
         a.InsetTop(10);
         // Area 0 still starts at 0 although the inset moved the free top to 10.
         return a.CutBottom(5, 0, true).GetArea(0);
     },
     {0, 0, 100, 100},
     {0, 10, 100, 95}},
    {"left and right pieces use the size unchanged",
     {0, 0, 50, 30},
     0,
     [](VXLayoutRect& a) {
         a.CutLeft(10, 2, true);
         // A size of -5 is not rejected: the piece starts at 50 + 5 = 55, and the free right edge
         // grows to 55 too.
         return a.CutRight(-5, 0, true).GetArea(1);
     },
     {55, 0, 50, 30},
     {12, 0, 55, 30}},
    {"a negative width takes the remaining width, centred across",
     {0, 0, 50, 30},
     0,
     [](VXLayoutRect& a) { return a.CutLeftBox(-1, 10, 0, true, true, false); },
     {0, 10, 50, 20},
     {50, 0, 50, 30}},
    {"a right box wider than the area is clipped",
     {0, 0, 50, 30},
     0,
     [](VXLayoutRect& a) { return a.CutRightBox(80, 10, 4, false, true, false); },
     {0, 0, 50, 10},
     {0, 0, -4, 30}},
    {"a right box without clipping reaches outside",
     {0, 0, 50, 30},
     0,
     [](VXLayoutRect& a) { return a.CutRightBox(80, 10, 4, false, true, true); },
     {-30, 0, 50, 10},
     {0, 0, -34, 30}},
    {"top and bottom boxes take height first and centre along",
     {0, 0, 50, 30},
     0,
     [](VXLayoutRect& a) {
         a.CutTopBox(5, 20, 1, true, true, false);
         // The free area starts at 5 + 1 = 6 after the top box. The bottom box then takes 26 to
         // 30, and the gap adds nothing because the spacing is 0.
         return a.CutBottomBox(4, -1, VXLayoutRect::c_nSpacingGap, false, true, false);
     },
     {0, 26, 50, 30},
     {0, 6, 50, 26}},
    {"a centred box with a margin insets the area",
     {0, 0, 100, 50},
     0,
     [](VXLayoutRect& a) { return a.CenterBox(-1, -1, 5, false); },
     {5, 5, 95, 45},
     {0, 0, 100, 50}},
    {"halves of a negative odd sum truncate toward zero",
     {-5, 0, 0, 10},
     0,
     [](VXLayoutRect& a) { return a.CenterBox(-1, -1, 0, false); },
     {-4, 0, 1, 10},
     {-5, 0, 0, 10}},
    {"fractions are taken from the width before the call",
     {0, 0, 101, 10},
     0,
     [](VXLayoutRect& a) {
         // Half of 101 truncates to 50 on both sides, giving 50 and 101 - 50 = 51. Taking the
         // second half from the already reduced width would give another right edge.
         a.InsetByFractions(0.5f, 0, 0.5f, 0);
         return a.GetArea(1);
     },
     {50, 0, 51, 10},
     {50, 0, 51, 10}},
    {"moving to the origin resets both areas",
     {10, 20, 110, 70},
     8,
     [](VXLayoutRect& a) {
         EXPECT_EQ(1, a.MoveToOrigin());
         // The row starts with a spacing of 8, so this shows that the move clears it.
         EXPECT_EQ(0, a.spacing);
         return a.GetArea(0);
     },
     {0, 0, 100, 50},
     {0, 0, 100, 50}},
    {"a negative inset grows the area",
     {0, 0, 10, 10},
     0,
     [](VXLayoutRect& a) {
         a.Inset(-2);
         return a.GetArea(0);
     },
     {0, 0, 10, 10},
     {-2, -2, 12, 12}},
};

class LayoutRectCaseTest : public ::testing::TestWithParam<SLayoutRectCase> {};

TEST_P(LayoutRectCaseTest, GivesTheExpectedBoxAndRemainingArea)
{
    const SLayoutRectCase& c = GetParam();
    VXLayoutRect area;
    area.Init(c.rcStart);
    area.spacing = c.nSpacing;
    EXPECT_EQ(c.rcExpectedResult, c.fnRun(area));
    // Must follow the comparison above, since running the case is what changes the free area.
    EXPECT_EQ(c.rcExpectedRemaining, area.GetArea(1));
}

INSTANTIATE_TEST_SUITE_P(Table, LayoutRectCaseTest, ::testing::ValuesIn(kLayoutRectCases));

class LayoutRectTest : public kit_test::CKitTest {};

TEST_F(LayoutRectTest, InitFromClientOfNoWindowOrADestroyedOneIsEmpty)
{
    VXLayoutRect area;
    area.Init(1, 2, 3, 4);
    area.InitFromClient(nullptr);
    EXPECT_EQ(VXRect(), area.GetArea(0));
    EXPECT_EQ(VXRect(), area.GetArea(1));

    kit_test::CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd, VXRect(0, 0, 120, 90)));
    area.InitFromClient(&wnd);
    EXPECT_EQ(VXRect(0, 0, 120, 90), area.GetArea(1));
    wnd.Destroy();
    area.InitFromClient(&wnd);
    EXPECT_EQ(VXRect(), area.GetArea(0));
}

} // namespace
