// Pens, brushes, shapes and fills, checked pixel by pixel at chosen points.

#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/SysColors.h"
#include "SurfaceDcTestSupport.h"

namespace {

// COLORREF keeps red in the low byte, so kRed is 0x0000FF, while Argb() and Row() deal in
// 0xAARRGGBB, where the same red is 0xFFFF0000. At() is compared with these constants;
// ArgbFromColorRef and ColorRefFromArgb cross between the two forms.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The pixels of the surface whose colour is cr.
std::vector<POINT> PixelsOf(const CSurfaceDc& surface, COLORREF cr)
{
    // Scans row by row, so the result is sorted by y and then x whatever the drawing direction
    // was. Expected lists have to be written in that order.
    std::vector<POINT> aPoints;
    for (int y = 0; y < surface.Surface().Height(); ++y) {
        for (int x = 0; x < surface.Surface().Width(); ++x) {
            if (surface.At(x, y) == cr)
                aPoints.push_back(POINT{x, y});
        }
    }
    return aPoints;
}

// std::array has the element-wise comparison EXPECT_EQ needs, and gtest can print its values on a
// failure. x comes first, then y.
std::vector<std::array<LONG, 2>> Coords(const std::vector<POINT>& aPoints)
{
    std::vector<std::array<LONG, 2>> a;
    for (const POINT& pt : aPoints)
        a.push_back({pt.x, pt.y});
    return a;
}

} // namespace

// Each case draws on a fresh surface and compares the complete set of red pixels, so a stray pixel
// fails as surely as a missing one. The end point is left out of a line: from 6 to 2 the pixels 6,
// 5, 4 and 3 are drawn.
TEST(DrawingTest, OnePixelLinesCoverTheirPixelsUpToTheEndPoint)
{
    struct SCase {
        const char* szWhy;
        POINT ptFrom;
        POINT ptTo;
        std::vector<std::array<LONG, 2>> aExpected; // every red pixel, row by row
    };
    // In the shallow case y follows x / 3 rounded to the nearest row: x = 1 gives 0.33, row 0; x =
    // 2 gives 0.67, row 1; x = 5 gives 1.67, row 2. The far horizontal line is 4,000,000,000
    // pixels long, more than a signed 32-bit difference holds, and only its ten visible pixels may
    // appear.
    const SCase kCases[] = {
        {"horizontal", {2, 1}, {6, 1}, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}},
        {"horizontal, right to left", {6, 1}, {2, 1}, {{3, 1}, {4, 1}, {5, 1}, {6, 1}}},
        {"vertical", {3, 0}, {3, 3}, {{3, 0}, {3, 1}, {3, 2}}},
        {"diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {"shallow", {0, 0}, {6, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
        {"a point draws nothing", {5, 5}, {5, 5}, {}},
        {"far end points are clipped, not walked",
         {-2000000000, 2},
         {2000000000, 2},
         {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}}},
        {"a diagonal entering from far away", {-1000000, -1000000}, {2, 2}, {{0, 0}, {1, 1}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CSurfaceDc surface(10, 8);
        // Width 0 asks for a pen one pixel wide.
        CGdiHandle<HPEN> hPen(CreatePen(PS_SOLID, 0, kRed));
        SelectObject(surface.Dc(), hPen);
        MoveToEx(surface.Dc(), c.ptFrom.x, c.ptFrom.y, nullptr);
        EXPECT_TRUE(LineTo(surface.Dc(), c.ptTo.x, c.ptTo.y));
        EXPECT_EQ(c.aExpected, Coords(PixelsOf(surface, kRed)));
        POINT pt{};
        // LineTo moves the current position to the end point even if nothing was drawn or the
        // point lies far off the surface.
        GetCurrentPositionEx(surface.Dc(), &pt);
        EXPECT_EQ(c.ptTo.x, pt.x);
    }
}

TEST(DrawingTest, PolylineJoinsSegmentsWithoutMovingTheCurrentPosition)
{
    CSurfaceDc surface(10, 10);
    SelectObject(surface.Dc(), GetStockObject(BLACK_PEN));
    const POINT aPoints[] = {{1, 1}, {5, 1}, {5, 4}};
    EXPECT_TRUE(Polyline(surface.Dc(), aPoints, 3));
    // The corner (5, 1) is left out by the first segment and drawn as the start of the second. The
    // last point, (5, 4), starts no segment and stays blank.
    EXPECT_EQ((std::vector<std::array<LONG, 2>>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2}, {5, 3}}),
              Coords(PixelsOf(surface, kBlack)));
    // Preset to 9 so that a call which left pt alone would fail the check. A fresh DC starts at 0,
    // and Polyline, unlike LineTo, must leave it there.
    POINT pt{9, 9};
    GetCurrentPositionEx(surface.Dc(), &pt);
    EXPECT_EQ(0, pt.x);
    // One point makes no segment, which counts as a failure.
    EXPECT_FALSE(Polyline(surface.Dc(), aPoints, 1));
}

// Probes three groups of points per case: outline, interior and pixels that must stay white. The
// right and bottom edges are exclusive, so the basic outline runs over x 2 to 7 and y 2 to 6.
TEST(DrawingTest, RectangleOutlinesWithThePenAndFillsWithTheBrush)
{
    struct SCase {
        const char* szWhy;
        int nPenStyle; // -1: the null pen
        int nPenWidth;
        std::vector<std::array<LONG, 2>> aPen;
        std::vector<std::array<LONG, 2>> aBrush;
        std::vector<std::array<LONG, 2>> aUntouched;
    };
    // Rectangle(2, 2, 8, 7) on a white 10 x 10 surface.
    const SCase kCases[] = {
        {"1-pixel pen",
         PS_SOLID,
         1,
         {{2, 2}, {7, 2}, {2, 6}, {7, 6}, {5, 2}, {2, 4}},
         {{3, 3}, {6, 5}},
         {{8, 2}, {2, 7}, {1, 1}}},
        {"null pen: one pixel short", -1, 1, {}, {{2, 2}, {6, 5}}, {{7, 2}, {2, 6}, {7, 6}}},
        {"inside frame", PS_INSIDEFRAME, 2, {{2, 2}, {3, 3}, {7, 6}, {6, 5}}, {{4, 4}, {5, 4}}, {{1, 1}, {8, 7}}},
        {"wide pen straddles the edge", PS_SOLID, 3, {{1, 1}, {3, 3}, {8, 7}, {6, 5}}, {{4, 4}}, {{0, 0}, {9, 8}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CSurfaceDc surface(10, 10);
        HDC hdc = surface.Dc();
        // The null pen is a stock object and is selected directly below, so the handle stays empty
        // in that case.
        CGdiHandle<HPEN> hPen(c.nPenStyle < 0 ? nullptr : CreatePen(c.nPenStyle, c.nPenWidth, kRed));
        CGdiHandle<HBRUSH> hBrush(CreateSolidBrush(kBlue));
        SelectObject(hdc, c.nPenStyle < 0 ? GetStockObject(NULL_PEN) : hPen.Get());
        SelectObject(hdc, hBrush);
        EXPECT_TRUE(Rectangle(hdc, 2, 2, 8, 7));
        for (const auto& pt : c.aPen)
            EXPECT_EQ(kRed, surface.At(pt[0], pt[1])) << pt[0] << "," << pt[1];
        for (const auto& pt : c.aBrush)
            EXPECT_EQ(kBlue, surface.At(pt[0], pt[1])) << pt[0] << "," << pt[1];
        for (const auto& pt : c.aUntouched)
            EXPECT_EQ(kWhite, surface.At(pt[0], pt[1])) << pt[0] << "," << pt[1];
    }
}

// The dash pattern is 18 pixels on and 6 off: 0 to 17 are red, 18 to 23 form the gap, and the next
// dash starts at 24. The gap takes the background colour in OPAQUE mode and keeps the white
// surface in TRANSPARENT mode.
TEST(DrawingTest, StyledPensDashAndFillGapsOnlyInOpaqueMode)
{
    for (int nBkMode : {OPAQUE, TRANSPARENT}) {
        SCOPED_TRACE(nBkMode);
        CSurfaceDc surface(40, 4);
        HDC hdc = surface.Dc();
        CGdiHandle<HPEN> hPen(CreatePen(PS_DASH, 1, kRed));
        SelectObject(hdc, hPen);
        SetBkColor(hdc, kBlue);
        SetBkMode(hdc, nBkMode);
        MoveToEx(hdc, 0, 1, nullptr);
        LineTo(hdc, 40, 1);
        EXPECT_EQ(kRed, surface.At(0, 1));
        EXPECT_EQ(kRed, surface.At(17, 1));
        EXPECT_EQ(nBkMode == OPAQUE ? kBlue : kWhite, surface.At(18, 1));
        EXPECT_EQ(nBkMode == OPAQUE ? kBlue : kWhite, surface.At(23, 1));
        EXPECT_EQ(kRed, surface.At(24, 1));
    }
}

TEST(DrawingTest, MixModesInvertAndXorLines)
{
    CSurfaceDc surface(10, 4, RGB(10, 20, 30));
    HDC hdc = surface.Dc();
    CGdiHandle<HPEN> hPen(CreatePen(PS_SOLID, 1, RGB(0xF0, 0x0F, 0xFF)));
    SelectObject(hdc, hPen);
    SetROP2(hdc, R2_XORPEN);
    MoveToEx(hdc, 0, 1, nullptr);
    LineTo(hdc, 10, 1);
    // XOR works on each channel by itself: 10 ^ 0xF0 is 250, 20 ^ 0x0F is 27 and 30 ^ 0xFF is 225.
    EXPECT_EQ(RGB(10 ^ 0xF0, 20 ^ 0x0F, 30 ^ 0xFF), surface.At(4, 1));
    // The first LineTo left the position at x = 10, so it has to go back to 0 to cover the same
    // pixels again.
    MoveToEx(hdc, 0, 1, nullptr);
    LineTo(hdc, 10, 1);
    EXPECT_EQ(RGB(10, 20, 30), surface.At(4, 1)) << "a second XOR restores";

    // R2_NOT ignores the pen colour and inverts what is there: 255 - 10, 255 - 20 and 255 - 30.
    SetROP2(hdc, R2_NOT);
    MoveToEx(hdc, 0, 2, nullptr);
    LineTo(hdc, 10, 2);
    EXPECT_EQ(RGB(245, 235, 225), surface.At(9, 2));
    // Inversion must spare the alpha byte; flipping 0xFF would leave the pixel fully transparent.
    EXPECT_EQ(0xFFu, surface.Argb(9, 2) >> 24);
}

TEST(DrawingTest, FillsWriteOpaquePixelsAndAcceptSystemColourValues)
{
    CSurfaceDc surface(10, 10, 0);
    // Starting from zero alpha makes it visible whether a fill writes alpha along with the colour.
    surface.Surface().Clear(0); // transparent
    HDC hdc = surface.Dc();
    MoveToEx(hdc, 3, 4, nullptr);
    const RECT rc{1, 1, 5, 5};
    // A brush argument may be a system colour index plus one instead of a handle. The added one
    // keeps index 0 apart from a null brush.
    EXPECT_TRUE(FillRect(hdc, &rc, reinterpret_cast<HBRUSH>(uintptr_t{COLOR_HIGHLIGHT + 1})));
    EXPECT_EQ(ArgbFromColorRef(GetSysColor(COLOR_HIGHLIGHT)), surface.Argb(1, 1));
    EXPECT_EQ(ArgbFromColorRef(GetSysColor(COLOR_HIGHLIGHT)), surface.Argb(4, 4));
    // The right edge is exclusive: left 1 and right 5 fill columns 1 to 4.
    EXPECT_EQ(0u, surface.Argb(5, 4));
    POINT pt{};
    GetCurrentPositionEx(hdc, &pt);
    EXPECT_EQ(3, pt.x) << "FillRect leaves the current position";

    EXPECT_FALSE(FillRect(hdc, &rc, nullptr));
    EXPECT_FALSE(FillRect(hdc, nullptr, GetSysColorBrush(COLOR_WINDOW)));
    // A rectangle with its edges swapped still counts as a success, unlike a null brush or a null
    // rectangle.
    const RECT rcInverted{5, 5, 1, 1};
    EXPECT_TRUE(FillRect(hdc, &rcInverted, GetSysColorBrush(COLOR_WINDOW)));
    EXPECT_EQ(0u, surface.Argb(6, 6));
}

// The colours are set after the stock objects have been selected, so they must be looked up in the
// DC when drawing, not when selecting. Rectangle then outlines with the pen colour and fills with
// the brush colour.
TEST(DrawingTest, DcBrushAndPenUseTheDcColours)
{
    CSurfaceDc surface(10, 10);
    HDC hdc = surface.Dc();
    SelectObject(hdc, GetStockObject(DC_BRUSH));
    SelectObject(hdc, GetStockObject(DC_PEN));
    SetDCBrushColor(hdc, kBlue);
    SetDCPenColor(hdc, kRed);
    Rectangle(hdc, 0, 0, 6, 6);
    EXPECT_EQ(kRed, surface.At(0, 0));
    EXPECT_EQ(kBlue, surface.At(3, 3));
}

TEST(DrawingTest, PatternBrushesTileFromTheBrushOrigin)
{
    auto spPattern = CGdiSurface::Create(2, 1);
    spPattern->Row(0)[0] = ArgbFromColorRef(kRed);
    spPattern->Row(0)[1] = ArgbFromColorRef(kBlue);
    // Row() writes straight into the pixels, so the surface is told about the change before a
    // bitmap is made from it.
    spPattern->MarkDirty();
    CGdiHandle<HBITMAP> hBitmap(CreateBitmapFromSurface(spPattern));
    CGdiHandle<HBRUSH> hBrush(CreatePatternBrush(hBitmap));
    ASSERT_NE(nullptr, hBrush.Get());
    CSurfaceDc surface(8, 2);
    HDC hdc = surface.Dc();
    const RECT rc{0, 0, 8, 1};
    FillRect(hdc, &rc, hBrush);
    // The tile is two pixels wide and starts at x = 0, so even columns are red and odd ones blue.
    EXPECT_EQ(kRed, surface.At(4, 0));
    EXPECT_EQ(kBlue, surface.At(5, 0));
    // Moving the origin to 1 swaps the columns: x = 4 now takes tile pixel (4 - 1) % 2 = 1, blue,
    // and x = 5 takes pixel 0, red.
    SetBrushOrgEx(hdc, 1, 0, nullptr);
    FillRect(hdc, &rc, hBrush);
    EXPECT_EQ(kBlue, surface.At(4, 0));
    EXPECT_EQ(kRed, surface.At(5, 0));
}

TEST(DrawingTest, EllipsesAndPolygonsFillWhereExpected)
{
    CSurfaceDc surface(40, 40);
    HDC hdc = surface.Dc();
    CGdiHandle<HBRUSH> hBrush(CreateSolidBrush(kBlue));
    SelectObject(hdc, hBrush);
    // Without an outline, every changed pixel comes from the brush.
    SelectObject(hdc, GetStockObject(NULL_PEN));
    Ellipse(hdc, 0, 0, 20, 20);
    EXPECT_EQ(kBlue, surface.At(10, 10));
    // The centre of this pixel lies about 12 pixels from the centre of the ellipse at (10, 10),
    // beyond the radius of 10.
    EXPECT_EQ(kWhite, surface.At(1, 1)) << "outside the curve";
    EXPECT_EQ(kWhite, surface.At(20, 10));

    // A pentagram: its middle is inside for WINDING, a hole for ALTERNATE.
    const POINT aStar[] = {{30, 20}, {22, 38}, {38, 26}, {22, 26}, {38, 38}};
    for (int nMode : {ALTERNATE, WINDING}) {
        SCOPED_TRACE(nMode);
        // Cleared on each pass, so that blue left by the mode before cannot pass for a result of
        // this one.
        surface.Surface().Clear(0xFFFFFFFF);
        SetPolyFillMode(hdc, nMode);
        EXPECT_TRUE(Polygon(hdc, aStar, 5));
        // A ray from (30, 30) to the right crosses two edges of the star, near x = 32.7 and x =
        // 34.4, both running upwards. That is a winding number of 2, inside for WINDING, but an
        // even count of crossings, outside for ALTERNATE. From (30, 24) the ray crosses just one
        // edge, so both modes fill there.
        EXPECT_EQ(nMode == WINDING ? kBlue : kWhite, surface.At(30, 30));
        EXPECT_EQ(kBlue, surface.At(30, 24)) << "a point of the star";
    }
    // A polygon of one point is invalid and fails the call, although the first count is good.
    const INT anBad[] = {3, 1};
    EXPECT_FALSE(PolyPolygon(hdc, aStar, anBad, 2));
}

TEST(DrawingTest, RegionFillsAndFrames)
{
    CSurfaceDc surface(20, 20);
    HDC hdc = surface.Dc();
    CGdiHandle<HRGN> hRgn(CreateRectRgn(2, 2, 12, 12));
    CGdiHandle<HBRUSH> hBrush(CreateSolidBrush(kRed));
    // The width of 2 applies to the left and right sides and the height of 1 to top and bottom, so
    // the two directions are probed separately.
    EXPECT_TRUE(FrameRgn(hdc, hRgn, hBrush, 2, 1));
    EXPECT_EQ(kRed, surface.At(2, 5));
    EXPECT_EQ(kRed, surface.At(3, 5)) << "two pixels wide at the sides";
    EXPECT_EQ(kWhite, surface.At(4, 5));
    EXPECT_EQ(kRed, surface.At(5, 2));
    EXPECT_EQ(kWhite, surface.At(5, 3)) << "one pixel high at top";
    // A frame of zero width is refused, not treated as nothing to draw.
    EXPECT_FALSE(FrameRgn(hdc, hRgn, hBrush, 0, 1));

    // PaintRgn takes no brush argument and uses the selected one, so the brush must be in the DC
    // first.
    SelectObject(hdc, hBrush);
    EXPECT_TRUE(PaintRgn(hdc, hRgn));
    EXPECT_EQ(kRed, surface.At(6, 6));
    EXPECT_EQ(kWhite, surface.At(12, 6));
    EXPECT_FALSE(FillRgn(hdc, nullptr, hBrush));

    // FrameRect draws its border one pixel wide inside the rectangle: column 17 is the last one,
    // and (15, 15) is already interior.
    const RECT rcFrame{14, 14, 18, 18};
    FrameRect(hdc, &rcFrame, GetSysColorBrush(COLOR_HIGHLIGHT));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), surface.At(17, 14));
    EXPECT_EQ(kWhite, surface.At(15, 15));
}

TEST(DrawingTest, PatBltRopsAndInversion)
{
    struct SCase {
        DWORD nRop;
        COLORREF crExpected;
    };
    // PATINVERT XORs the brush with the surface, and as the brush has only green, red and blue
    // stay at 10 and 30. DSTINVERT, BLACKNESS and WHITENESS do not depend on the brush.
    const SCase kCases[] = {{PATCOPY, RGB(0, 0xFF, 0)},
                            {PATINVERT, RGB(10, 20 ^ 0xFF, 30)},
                            {DSTINVERT, RGB(245, 235, 225)},
                            {BLACKNESS, kBlack},
                            {WHITENESS, kWhite}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nRop);
        CSurfaceDc surface(8, 8, RGB(10, 20, 30));
        CGdiHandle<HBRUSH> hBrush(CreateSolidBrush(RGB(0, 0xFF, 0)));
        SelectObject(surface.Dc(), hBrush);
        // Starting at 6 with an extent of -4 covers 2 to 5 in both directions. The starting pixel
        // itself is outside.
        EXPECT_TRUE(PatBlt(surface.Dc(), 6, 6, -4, -4, c.nRop)) << "negative extents count back";
        EXPECT_EQ(c.crExpected, surface.At(2, 2));
        EXPECT_EQ(c.crExpected, surface.At(5, 5));
        EXPECT_EQ(RGB(10, 20, 30), surface.At(6, 6));
    }
    CSurfaceDc surface(4, 4);
    // SRCCOPY needs a source bitmap, which PatBlt does not have.
    EXPECT_FALSE(PatBlt(surface.Dc(), 0, 0, 2, 2, SRCCOPY));
}

TEST(DrawingTest, SetPixelAndGetPixelStayInsideTheClip)
{
    CSurfaceDc surface(10, 10);
    HDC hdc = surface.Dc();
    // Logical (0, 0) now falls on surface pixel (2, 2). The DC calls below take logical
    // coordinates, while surface.At() takes surface pixels.
    SetViewportOrgEx(hdc, 2, 2, nullptr);
    EXPECT_EQ(kRed, SetPixel(hdc, 0, 0, kRed));
    EXPECT_EQ(kRed, surface.At(2, 2));
    EXPECT_EQ(kRed, GetPixel(hdc, 0, 0));
    // The clip is given in logical units too and covers surface pixels 2 to 4. Logical x = 3 is
    // surface column 5, the first one outside, and x = -1 is column 1, still on the surface but
    // left of the clip.
    IntersectClipRect(hdc, 0, 0, 3, 3);
    EXPECT_EQ(CLR_INVALID, SetPixel(hdc, 3, 0, kRed));
    EXPECT_FALSE(SetPixelV(hdc, -1, 0, kRed));
    EXPECT_EQ(CLR_INVALID, GetPixel(hdc, 3, 0));
    EXPECT_EQ(kWhite, surface.At(5, 2));
    EXPECT_EQ(CLR_INVALID, GetPixel(nullptr, 0, 0));
}

TEST(DrawingTest, GradientFillReachesBothEndColoursAndWritesAlpha)
{
    for (ULONG nMode : {GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V}) {
        SCOPED_TRACE(nMode);
        CSurfaceDc surface(20, 20);
        // Channels are 16 bits wide with the 8-bit value in the high byte: 0xFF00 becomes 0xFF,
        // and an alpha of 0x8000 becomes 0x80.
        const TRIVERTEX aVertices[] = {{0, 0, 0xFF00, 0, 0, 0xFF00}, {16, 16, 0, 0, 0xFF00, 0x8000}};
        const GRADIENT_RECT rect{0, 1};
        ASSERT_TRUE(GradientFill(surface.Dc(), aVertices, 2, &rect, 1, nMode));
        // Swapping the coordinates for the vertical mode lets one set of expectations serve both
        // directions.
        const bool bV = nMode == GRADIENT_FILL_RECT_V;
        EXPECT_EQ(0xFFFF0000u, surface.Argb(bV ? 7 : 0, bV ? 0 : 7));
        // The last pixel inside the rectangle must already show the end colour. At 15/16 of the
        // way red would still be about 16, well beyond the tolerance of 2.
        const uint32_t nLast = surface.Argb(bV ? 7 : 15, bV ? 15 : 7);
        EXPECT_NEAR(0x80, static_cast<int>(nLast >> 24), 1);
        EXPECT_TRUE(NearColor(ColorRefFromArgb(nLast), kBlue, 2));
        const COLORREF crMiddle = surface.At(bV ? 7 : 8, bV ? 8 : 7);
        EXPECT_TRUE(GetRValue(crMiddle) > 60 && GetRValue(crMiddle) < 200);
        EXPECT_EQ(kWhite, surface.At(16, 16)) << "the rectangle ends before the lower right vertex";
    }
    CSurfaceDc surface(20, 20);
    // All three corners are red, so interpolation has to give red everywhere inside. The long side
    // runs along x + y = 19, which leaves (17, 17) far outside.
    const TRIVERTEX aTriangle[] = {
        {0, 0, 0xFF00, 0, 0, 0xFF00}, {19, 0, 0xFF00, 0, 0, 0xFF00}, {0, 19, 0xFF00, 0, 0, 0xFF00}};
    const GRADIENT_TRIANGLE triangle{0, 1, 2};
    ASSERT_TRUE(GradientFill(surface.Dc(), aTriangle, 3, &triangle, 1, GRADIENT_FILL_TRIANGLE));
    EXPECT_TRUE(NearColor(kRed, surface.At(3, 3), 2));
    EXPECT_EQ(kWhite, surface.At(17, 17));
    // The members are indices into the vertex array; 3 is one past the last of the three vertices
    // and must be refused.
    const GRADIENT_TRIANGLE bad{0, 1, 3};
    EXPECT_FALSE(GradientFill(surface.Dc(), aTriangle, 3, &bad, 1, GRADIENT_FILL_TRIANGLE));
}

TEST(DrawingTest, GradientFillWithoutAlphaKeepsItsColours)
{
    // The usual call leaves every alpha at 0 and expects the colours on screen.
    CSurfaceDc surface(20, 4);
    // Both alphas are 0, yet the results must have alpha 0xFF. The end colours are exact here:
    // column 0 is pure blue and column 19 pure white.
    const TRIVERTEX aVertices[] = {{0, 0, 0, 0, 0xFF00, 0}, {20, 4, 0xFF00, 0xFF00, 0xFF00, 0}};
    const GRADIENT_RECT rect{0, 1};
    ASSERT_TRUE(GradientFill(surface.Dc(), aVertices, 2, &rect, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(0xFF0000FFu, surface.Argb(0, 1));
    EXPECT_EQ(0xFFFFFFFFu, surface.Argb(19, 1));
}

// An edge consists of two rings, each with one colour for left and top and another for right and
// bottom. Raised and sunken edges choose different colours for them.
TEST(DrawingTest, DrawEdgeUsesTheThreeDColoursPerRing)
{
    CSurfaceDc surface(20, 20);
    HDC hdc = surface.Dc();
    RECT rc{2, 2, 12, 10};
    ASSERT_TRUE(DrawEdge(hdc, &rc, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST));
    // BF_ADJUST moves each drawn side in by the two rings, so 2, 2, 12, 10 becomes 4, 4, 10, 8.
    EXPECT_EQ(Edges(RECT{4, 4, 10, 8}), Edges(rc));
    struct SPoint {
        int x, y, nColor;
    };
    // The outer ring spans x 2 to 11 and y 2 to 9, the inner one x 3 to 10 and y 3 to 8. The upper
    // right corner (11, 2) belongs to the dark right side. BF_MIDDLE fills what remains, probed at
    // (6, 6).
    const SPoint kRaised[] = {{2, 2, COLOR_3DLIGHT},     {2, 8, COLOR_3DLIGHT},     {3, 3, COLOR_3DHIGHLIGHT},
                              {11, 9, COLOR_3DDKSHADOW}, {11, 2, COLOR_3DDKSHADOW}, {10, 8, COLOR_3DSHADOW},
                              {6, 6, COLOR_BTNFACE}};
    for (const auto& p : kRaised)
        EXPECT_EQ(GetSysColor(p.nColor), surface.At(p.x, p.y)) << p.x << "," << p.y;

    rc = RECT{2, 12, 12, 18};
    ASSERT_TRUE(DrawEdge(hdc, &rc, EDGE_SUNKEN, BF_LEFT | BF_ADJUST));
    // Only the left side was asked for, so only the left coordinate moves.
    EXPECT_EQ(Edges(RECT{4, 12, 12, 18}), Edges(rc));
    EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), surface.At(2, 15));
    EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), surface.At(3, 15));
    EXPECT_EQ(kWhite, surface.At(6, 12)) << "no top edge";
    EXPECT_FALSE(DrawEdge(hdc, nullptr, EDGE_SUNKEN, BF_RECT));
}

TEST(DrawingTest, DrawFocusRectInvertsEveryOtherPixelAndUndoesItself)
{
    CSurfaceDc surface(12, 12, RGB(100, 100, 100));
    HDC hdc = surface.Dc();
    const RECT rc{1, 1, 9, 7};
    ASSERT_TRUE(DrawFocusRect(hdc, &rc));
    // Inverting 100 gives 155. On the border, the probed pixels with an even x + y are inverted
    // and those with an odd sum are left alone.
    EXPECT_EQ(RGB(155, 155, 155), surface.At(1, 1));
    EXPECT_EQ(RGB(100, 100, 100), surface.At(2, 1));
    EXPECT_EQ(RGB(155, 155, 155), surface.At(3, 1));
    EXPECT_EQ(RGB(155, 155, 155), surface.At(1, 3));
    EXPECT_EQ(RGB(100, 100, 100), surface.At(4, 4)) << "the inside is left alone";
    // Inverting the same pixels again turns 155 back into 100, so a focus rectangle is erased by
    // drawing it a second time with the same coordinates.
    ASSERT_TRUE(DrawFocusRect(hdc, &rc));
    EXPECT_TRUE(PixelsOf(surface, RGB(155, 155, 155)).empty());

    // The width of 4,000,000,000 exceeds a signed 32-bit value. Of the four sides only the top
    // one, at y = 4, crosses the surface, and the dot pattern must come out there as if the line
    // had been walked from its distant left end.
    const RECT rcHuge{-2000000000, 4, 2000000000, 2000000000};
    ASSERT_TRUE(DrawFocusRect(hdc, &rcHuge)) << "only the visible part is walked";
    EXPECT_EQ(RGB(155, 155, 155), surface.At(0, 4));
    EXPECT_EQ(RGB(100, 100, 100), surface.At(1, 4));
}
