/*
 * Checks regions through the handle functions and through the CRegion value class, mainly by
 * probing single pixels whose expected answer carries a written reason. Tables of SPointCase go
 * through ExpectPoints, bounding boxes go through BoxOf and ExpectRect, and GetRegionOf turns a
 * handle into a CRegion where a test needs its members. A test deletes the handles it makes at its
 * end, and some deleted handle values are then passed in again to check that they are refused. The
 * last test shares two handles between threads and joins them before it deletes anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <thread>
#include <vector>

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/Region.h"

namespace {

// One probe: a pixel, whether the region holds it, and a reason that is printed when the check
// fails. szWhy points at a string literal, so nothing has to free it.
struct SPointCase {
    POINT pt;
    bool bIn;
    const char* szWhy;
};

void ExpectPoints(HRGN hRgn, const std::vector<SPointCase>& aCases)
{
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.szWhy);
        // The BOOL is compared with FALSE first, so that any nonzero answer counts as true when it
        // meets bIn.
        EXPECT_EQ(PtInRegion(hRgn, c.pt.x, c.pt.y) != FALSE, c.bIn) << c.pt.x << "," << c.pt.y;
    }
}

// Compares edge by edge, so that a failure names the edge that differs.
void ExpectRect(const RECT& rc, const RECT& rcExpected)
{
    EXPECT_EQ(rc.left, rcExpected.left);
    EXPECT_EQ(rc.top, rcExpected.top);
    EXPECT_EQ(rc.right, rcExpected.right);
    EXPECT_EQ(rc.bottom, rcExpected.bottom);
}

// A handle that has no box fails the test here but still yields the zeroed rectangle, so the
// caller's later checks run on defined values.
RECT BoxOf(HRGN hRgn)
{
    RECT rc{};
    EXPECT_NE(GetRgnBox(hRgn, &rc), ERROR);
    return rc;
}

constexpr uint32_t kBlueRegion = 0xFF0000FFu;
constexpr uint32_t kMagenta = 0xFFFF00FFu;
// A COLORREF keeps red in its low byte, while the pixel words keep blue there. Magenta has 255 in
// both, so the key and the pixels agree apart from alpha.
constexpr COLORREF kMagentaKey = RGB(255, 0, 255);

// A 20x20 skin mask: blue, with a magenta 5x5 top-left corner, a magenta 4x4 hole at
// (8, 8), a fully transparent pixel, a half-transparent magenta (premultiplied, so not
// the key's word) and a half-transparent red.
std::vector<uint32_t> MaskPixels()
{
    std::vector<uint32_t> anPixels(20 * 20, kBlueRegion);
    // Returns a reference, so the lines below assign through it. Rows are 20 words apart: (8, 8)
    // is index 168.
    auto at = [&](int x, int y) -> uint32_t& { return anPixels[static_cast<size_t>(y) * 20 + x]; };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            at(x, y) = kMagenta;
    for (int y = 8; y < 12; ++y)
        for (int x = 8; x < 12; ++x)
            at(x, y) = kMagenta;
    at(19, 19) = 0;
    // Undoing the premultiplication gives 0x80 * 255 / 0x80 = 255 for red and blue and 0 for
    // green. The pixel equals the key only after that step.
    at(19, 0) = 0x80800080u;
    // This one unpremultiplies to (255, 0, 0), which is not the key, so it stays in the region in
    // spite of its half alpha.
    at(0, 19) = 0x80800000u;
    return anPixels;
}

// Edges are probed from both sides. The corner covers x and y 0 to 4, so (4, 4) is its last pixel
// while (5, 4) and (4, 5) are already blue.
const std::vector<SPointCase> kMaskCases = {
    {{0, 0}, false, "keyed corner"},
    {{4, 4}, false, "last pixel of the keyed corner"},
    {{5, 4}, true, "right of the corner"},
    {{4, 5}, true, "below the corner"},
    {{7, 10}, true, "left of the hole"},
    {{8, 8}, false, "the hole's first pixel"},
    {{11, 11}, false, "the hole's last pixel"},
    {{12, 11}, true, "right of the hole"},
    {{19, 19}, false, "fully transparent"},
    {{19, 0}, false, "half-transparent key colour, unpremultiplied"},
    {{0, 19}, true, "half-transparent other colour"},
    {{20, 10}, false, "outside the image"},
    {{-1, 10}, false, "outside the image, left"},
};

// Wraps the words in a bitmap object and returns its table handle, which the caller must delete.
// anPixels is read row by row from the top and must hold at least nWidth * nHeight entries.
HBITMAP BitmapOf(const std::vector<uint32_t>& anPixels, int nWidth, int nHeight)
{
    auto spBitmap = std::make_shared<CGdiBitmap>();
    spBitmap->m_spSurface = CGdiSurface::Create(nWidth, nHeight);
    auto& surface = *spBitmap->m_spSurface;
    {
        // The rows are written directly, so the lock is held over the whole sequence: Flush before
        // the first write, MarkDirty after the last. It is released before the bitmap enters the
        // handle table.
        std::lock_guard lock(surface.Mutex());
        surface.Flush();
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth; ++x)
                surface.Row(y)[x] = anPixels[static_cast<size_t>(y) * nWidth + x];
        surface.MarkDirty();
    }
    return static_cast<HBITMAP>(CGdiObjectTable::Insert(std::move(spBitmap)));
}

TEST(RegionTest, AColourKeyedMaskKeepsEveryPixelButTheKeyAndTheTransparent)
{
    const auto anPixels = MaskPixels();
    HBITMAP hBitmap = BitmapOf(anPixels, 20, 20);
    ASSERT_NE(hBitmap, nullptr);
    HRGN hRgn = CreateRegionFromColorKey(hBitmap, kMagentaKey);
    ASSERT_NE(hRgn, nullptr);
    ExpectPoints(hRgn, kMaskCases);
    // The box stays the full 20x20 although corners are missing, because each outer row and column
    // still holds a blue pixel.
    ExpectRect(BoxOf(hRgn), RECT{0, 0, 20, 20});
    EXPECT_EQ(GetRgnBox(hRgn, nullptr), ERROR);

    // The same from raw rows, bottom-up (negative stride): row 0 is the last in memory.
    std::vector<uint32_t> anBottomUp(anPixels.size());
    for (int y = 0; y < 20; ++y)
        std::copy_n(&anPixels[static_cast<size_t>(y) * 20], 20, &anBottomUp[static_cast<size_t>(19 - y) * 20]);
    // The stride is in bytes: 20 pixels of 4 bytes make 80, negative because the next image row
    // lies earlier in memory. The pointer therefore starts at the buffer's last row, index 380.
    CRegion fromRows = CRegion::FromColorKey(&anBottomUp[19 * 20], 20, 20, -80, kMagentaKey);
    CRegion fromHandle;
    ASSERT_TRUE(GetRegionOf(hRgn, fromHandle));
    EXPECT_TRUE(fromRows == fromHandle);

    // The handle is alive but names another kind of object, so the refusal has to come from its
    // type and not from a failed lookup.
    EXPECT_EQ(CreateRegionFromColorKey(reinterpret_cast<HBITMAP>(hRgn), kMagentaKey), nullptr)
        << "a region is not a bitmap";
    // A row of 20 pixels needs 80 bytes; 40 would make neighbouring rows overlap. The result is an
    // empty region, the same as for null pixels.
    EXPECT_TRUE(CRegion::FromColorKey(anPixels.data(), 20, 20, 40, kMagentaKey).IsEmpty()) << "stride too short";
    EXPECT_TRUE(CRegion::FromColorKey(nullptr, 20, 20, 80, kMagentaKey).IsEmpty());
    EXPECT_TRUE(DeleteObject(hRgn));
    EXPECT_TRUE(DeleteObject(hBitmap));
}

TEST(RegionTest, AnAlphaMaskKeepsThePixelsAboveTheFloor)
{
    const std::vector<uint32_t> anPixels = {0x00000000u, 0x40101010u, 0x80202020u, 0xFF303030u};
    HBITMAP hBitmap = BitmapOf(anPixels, 4, 1);
    // Alpha is the top byte of each word and the comparison is strict: 0x40 equals the floor and
    // is out, 0x80 is in.
    HRGN hRgn = CreateRegionFromAlpha(hBitmap, 0x40);
    ASSERT_NE(hRgn, nullptr);
    ExpectPoints(hRgn, {{{0, 0}, false, "transparent"},
                        {{1, 0}, false, "at the floor"},
                        {{2, 0}, true, "above the floor"},
                        {{3, 0}, true, "opaque"}});
    DeleteObject(hRgn);
    DeleteObject(hBitmap);
}

TEST(RegionTest, AConcaveArrowFollowsThePixelCentreRule)
{
    // Pointing right: a shaft 10 high, a head from x 10 to 20.
    const POINT aArrow[] = {{0, 5}, {10, 5}, {10, 0}, {20, 10}, {10, 20}, {10, 15}, {0, 15}};
    // The first point is not repeated at the end, so the call itself must close the outline from
    // (0, 15) back to (0, 5).
    HRGN hRgn = CreatePolygonRgn(aArrow, 7, ALTERNATE);
    ASSERT_NE(hRgn, nullptr);
    // The head's upper edge is x = y + 10, taken at row centres. Row 3 gives 13.5, so the centre
    // 12.5 is in and 13.5 is out. Row 0 gives 10.5, exactly the first pixel's centre, so that row
    // is empty.
    ExpectPoints(hRgn, {
                           {{0, 10}, true, "shaft, left edge is in"},
                           {{-1, 10}, false, "left of the shaft"},
                           {{5, 5}, true, "shaft, top edge is in"},
                           {{5, 4}, false, "above the shaft: the concave notch"},
                           {{5, 14}, true, "shaft, last row"},
                           {{5, 15}, false, "below the shaft: the bottom edge is out"},
                           {{9, 4}, false, "notch beside the head"},
                           {{10, 4}, true, "head, on its vertical edge"},
                           {{12, 3}, true, "head: centre 12.5 left of the edge at 13.5"},
                           {{13, 3}, false, "head: centre 13.5 on the right edge is out"},
                           {{18, 10}, true, "near the tip"},
                           {{19, 10}, false, "the tip's centre row misses pixel 19"},
                       });
    // Row 0 and row 19 hold no pixel centre inside the head; the tip misses column 19.
    ExpectRect(BoxOf(hRgn), RECT{0, 1, 19, 19});
    DeleteObject(hRgn);
}

TEST(RegionTest, ASelfIntersectingStarDependsOnTheFillMode)
{
    // The points go round the star in steps of two, so the edges cross. The middle has winding
    // number 2: even, hence outside for ALTERNATE, but nonzero, hence inside for WINDING.
    const POINT aStar[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    HRGN hAlternate = CreatePolygonRgn(aStar, 5, ALTERNATE);
    HRGN hWinding = CreatePolygonRgn(aStar, 5, WINDING);
    ASSERT_NE(hAlternate, nullptr);
    ASSERT_NE(hWinding, nullptr);
    struct SCase {
        POINT pt;
        bool bAlternate;
        bool bWinding;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {{50, 50}, false, true, "the centre pentagon is crossed twice"},
        {{50, 10}, true, true, "the top point"},
        {{10, 37}, true, true, "the left point"},
        {{75, 80}, true, true, "the lower right point"},
        {{5, 5}, false, false, "outside"},
        {{50, 85}, false, false, "between the lower points"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(PtInRegion(hAlternate, c.pt.x, c.pt.y) != FALSE, c.bAlternate);
        EXPECT_EQ(PtInRegion(hWinding, c.pt.x, c.pt.y) != FALSE, c.bWinding);
    }
    // The two fill modes disagree about the inner pentagon alone, which does not reach the
    // outline, so the boxes must be equal.
    ExpectRect(BoxOf(hAlternate), BoxOf(hWinding));
    DeleteObject(hAlternate);
    DeleteObject(hWinding);
}

TEST(RegionTest, PolyPolygonsJoinAndBadArgumentsAreRefused)
{
    // Two squares given clockwise and anticlockwise, and a one-point polygon skipped.
    const POINT aPoints[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {99, 99}, {20, 0}, {20, 10}, {30, 10}, {30, 0}};
    // The counts consume the points in order. The skipped polygon must still use up (99, 99),
    // otherwise the second square would start one point too early.
    const int anCounts[] = {4, 1, 4};
    // The opposite directions give winding numbers of opposite sign. Both are nonzero, so WINDING
    // fills both squares.
    HRGN hRgn = CreatePolyPolygonRgn(aPoints, anCounts, 3, WINDING);
    ASSERT_NE(hRgn, nullptr);
    HRGN hExpected = CreateRectRgn(0, 0, 10, 10);
    HRGN hSecond = CreateRectRgn(20, 0, 30, 10);
    EXPECT_EQ(CombineRgn(hExpected, hExpected, hSecond, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(EqualRgn(hRgn, hExpected));

    const int anNegative[] = {4, -1};
    // A one-point polygon is skipped when it stands among others, but a list with nothing else in
    // it is refused.
    const int anTooFew[] = {1};
    EXPECT_EQ(CreatePolyPolygonRgn(aPoints, anNegative, 2, WINDING), nullptr);
    EXPECT_EQ(CreatePolyPolygonRgn(aPoints, anTooFew, 1, WINDING), nullptr);
    EXPECT_EQ(CreatePolyPolygonRgn(nullptr, anCounts, 3, WINDING), nullptr);
    EXPECT_EQ(CreatePolyPolygonRgn(aPoints, nullptr, 3, WINDING), nullptr);
    EXPECT_EQ(CreatePolygonRgn(aPoints, 4, 7), nullptr) << "unknown fill mode";
    EXPECT_EQ(CreatePolygonRgn(aPoints, 0, ALTERNATE), nullptr);

    // Far-apart coordinates do not overflow the edge arithmetic.
    const POINT aHuge[] = {{INT_MIN, 0}, {INT_MAX, 0}, {INT_MAX, 2}, {INT_MIN, 2}};
    // The width INT_MAX - INT_MIN is 4294967295, which a 32-bit int cannot hold, so edge
    // differences need a wider type.
    HRGN hHuge = CreatePolygonRgn(aHuge, 4, ALTERNATE);
    ASSERT_NE(hHuge, nullptr);
    EXPECT_TRUE(PtInRegion(hHuge, 1000000, 1));
    for (HRGN h : {hRgn, hExpected, hSecond, hHuge})
        DeleteObject(h);
}

TEST(RegionTest, CombineRgnGivesEachModesResultAndKind)
{
    // One mode applied to the fixed first square and rcSecond, with the kind CombineRgn must
    // return and probes of the result. The probes leave their own reasons empty because the outer
    // szWhy names the case.
    struct SCase {
        int nMode;
        RECT rcSecond;
        int nKind;
        std::vector<SPointCase> aPoints;
        const char* szWhy;
    };
    // The first region is (0, 0, 10, 10).
    const SCase kCases[] = {
        {RGN_AND, {5, 0, 15, 10}, SIMPLEREGION, {{{5, 5}, true, ""}, {{4, 5}, false, ""}}, "and"},
        {RGN_AND, {20, 20, 30, 30}, NULLREGION, {{{5, 5}, false, ""}}, "and of disjoint rectangles"},
        {RGN_OR, {5, 0, 15, 10}, SIMPLEREGION, {{{0, 0}, true, ""}, {{14, 9}, true, ""}}, "or joins a band"},
        {RGN_OR, {5, 5, 15, 15}, COMPLEXREGION, {{{12, 12}, true, ""}, {{12, 2}, false, ""}}, "or of an L"},
        {RGN_XOR,
         {5, 0, 15, 10},
         COMPLEXREGION,
         {{{4, 0}, true, ""}, {{5, 0}, false, ""}, {{10, 0}, true, ""}},
         "xor leaves two sides"},
        {RGN_DIFF, {5, 0, 15, 10}, SIMPLEREGION, {{{4, 9}, true, ""}, {{5, 0}, false, ""}}, "diff"},
        {RGN_DIFF, {0, 0, 10, 10}, NULLREGION, {{{0, 0}, false, ""}}, "diff of itself"},
        {RGN_COPY,
         {20, 20, 30, 30},
         SIMPLEREGION,
         {{{0, 0}, true, ""}, {{20, 20}, false, ""}},
         "copy ignores the second"},
    };
    // Handles are made afresh for each case, since the second combine overwrites hFirst. For the
    // xor case the squares share x 5 to 10, which leaves 0 to 5 and 10 to 15: two rectangles,
    // hence COMPLEXREGION.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        HRGN hFirst = CreateRectRgn(0, 0, 10, 10);
        HRGN hSecond = CreateRectRgnIndirect(&c.rcSecond);
        // CombineRgn writes into a region that already exists, so the destination starts as an
        // empty one.
        HRGN hDest = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(hDest, hFirst, hSecond, c.nMode), c.nKind);
        ExpectPoints(hDest, c.aPoints);
        // The destination may be a source.
        EXPECT_EQ(CombineRgn(hFirst, hFirst, hSecond, c.nMode), c.nKind);
        EXPECT_TRUE(EqualRgn(hFirst, hDest));
        for (HRGN h : {hFirst, hSecond, hDest})
            DeleteObject(h);
    }

    HRGN hRgn = CreateRectRgn(0, 0, 10, 10);
    HRGN hDeleted = CreateRectRgn(0, 0, 5, 5);
    DeleteObject(hDeleted);
    EXPECT_EQ(CombineRgn(hRgn, hRgn, hRgn, 0), ERROR) << "unknown mode";
    EXPECT_EQ(CombineRgn(hRgn, hRgn, hDeleted, RGN_OR), ERROR);
    EXPECT_EQ(CombineRgn(hDeleted, hRgn, hRgn, RGN_OR), ERROR);
    // The kind also shows that the failed calls above left the destination as it was: hRgn is
    // still one rectangle.
    EXPECT_EQ(CombineRgn(hRgn, hRgn, nullptr, RGN_COPY), SIMPLEREGION) << "copy needs one source";
    EXPECT_EQ(CombineRgn(hRgn, hRgn, hRgn, RGN_XOR), NULLREGION) << "the same handle twice";
    DeleteObject(hRgn);
}

TEST(RegionTest, RectangleRegionsNormaliseAndAnswerQueries)
{
    HRGN hSwapped = CreateRectRgn(10, 10, 0, 0);
    HRGN hRgn = CreateRectRgn(0, 0, 10, 10);
    EXPECT_TRUE(EqualRgn(hSwapped, hRgn));
    EXPECT_EQ(GetObjectType(hRgn), OBJ_REGION);

    // The region's last column is x = 9, so a rectangle that starts at 10 shares an edge but no
    // pixel.
    const RECT rcTouching{10, 0, 20, 10};
    const RECT rcOverlapping{9, 9, 20, 20};
    // The same corners as rcOverlapping in reverse order, so the query has to sort them before it
    // compares.
    const RECT rcReversed{20, 20, 9, 9};
    EXPECT_FALSE(RectInRegion(hRgn, &rcTouching)) << "right edge is exclusive";
    EXPECT_TRUE(RectInRegion(hRgn, &rcOverlapping));
    EXPECT_TRUE(RectInRegion(hRgn, &rcReversed));
    EXPECT_FALSE(RectInRegion(hRgn, nullptr));

    EXPECT_EQ(OffsetRgn(hRgn, 5, -5), SIMPLEREGION);
    ExpectRect(BoxOf(hRgn), RECT{5, -5, 15, 5});
    // Equal left and right edges make a valid call with an empty result: it succeeds, and the
    // region becomes NULLREGION.
    EXPECT_TRUE(SetRectRgn(hRgn, 3, 3, 3, 8));
    // The rectangle starts out nonzero, so the zeros expected below must have been written by
    // GetRgnBox.
    RECT rc{1, 1, 1, 1};
    EXPECT_EQ(GetRgnBox(hRgn, &rc), NULLREGION);
    ExpectRect(rc, RECT{0, 0, 0, 0});
    // An empty region has no coordinates to push out of range, so even the extreme offsets give
    // NULLREGION and not ERROR.
    EXPECT_EQ(OffsetRgn(hRgn, INT_MAX, INT_MIN), NULLREGION);

    HRGN hFar = CreateRectRgn(0, 0, 10, 10);
    // The right edge would be 10 + INT_MAX. The region becomes empty instead of wrapping round to
    // negative coordinates.
    EXPECT_EQ(OffsetRgn(hFar, INT_MAX, 0), NULLREGION) << "moved out of the coordinate range";

    DeleteObject(hSwapped);
    DeleteObject(hRgn);
    DeleteObject(hFar);
    // From here on hRgn is a stale value. Queries answer FALSE and OffsetRgn answers ERROR; a
    // deleted handle does not even equal itself.
    EXPECT_FALSE(PtInRegion(hRgn, 0, 0));
    EXPECT_EQ(OffsetRgn(hRgn, 1, 1), ERROR);
    EXPECT_FALSE(SetRectRgn(hRgn, 0, 0, 1, 1));
    EXPECT_FALSE(EqualRgn(hRgn, hRgn));
    EXPECT_EQ(CreateRectRgnIndirect(nullptr), nullptr);
}

// Whether each pixel of the box matches its mirror images left-right and top-bottom.
void ExpectSymmetric(const CRegion& region, const RECT& rc)
{
    for (int y = rc.top; y < rc.bottom; ++y) {
        for (int x = rc.left; x < rc.right; ++x) {
            const bool bIn = region.Contains(x, y);
            // The right edge is exclusive, hence the -1: between 10 and 50 the mirror of x = 10 is
            // 49. The assertion leaves the helper at the first bad pixel, so a broken shape does
            // not report every one.
            ASSERT_EQ(bIn, region.Contains(rc.left + rc.right - 1 - x, y)) << x << "," << y;
            ASSERT_EQ(bIn, region.Contains(x, rc.top + rc.bottom - 1 - y)) << x << "," << y;
        }
    }
}

TEST(RegionTest, EllipsesAreSymmetricAndFillTheirBounds)
{
    // The sizes are even (40x20), odd (21x11), odd with a negative origin (13x33), and as small as
    // 2x2 and a single pixel.
    const RECT kBounds[] = {{10, 20, 50, 40}, {0, 0, 21, 11}, {-7, -3, 6, 30}, {0, 0, 2, 2}, {5, 5, 6, 6}};
    for (const auto& rc : kBounds) {
        SCOPED_TRACE(testing::Message() << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom);
        HRGN hRgn = CreateEllipticRgnIndirect(&rc);
        ASSERT_NE(hRgn, nullptr);
        CRegion region;
        ASSERT_TRUE(GetRegionOf(hRgn, region));
        ExpectSymmetric(region, rc);
        // The ellipse must touch all four sides, so its box is exactly the rectangle it was made
        // from.
        ExpectRect(region.Bounds(), rc);
        DeleteObject(hRgn);
    }

    HRGN hEllipse = CreateEllipticRgn(50, 40, 10, 20); // swapped corners
    ExpectPoints(hEllipse, {
                               {{30, 30}, true, "centre"},
                               {{10, 30}, true, "left end of the middle rows"},
                               {{49, 29}, true, "right end of the middle rows"},
                               {{10, 20}, false, "corner"},
                               {{49, 39}, false, "opposite corner"},
                               {{30, 20}, true, "top of the middle column"},
                               {{50, 30}, false, "right of the bounds"},
                           });
    DeleteObject(hEllipse);
    EXPECT_TRUE(CRegion::FromEllipse(RECT{0, 0, 0, 10}).IsEmpty());
}

TEST(RegionTest, RoundRectanglesCutTheirCornersOnly)
{
    HRGN hRound = CreateRoundRectRgn(0, 0, 40, 30, 10, 10);
    ASSERT_NE(hRound, nullptr);
    CRegion region;
    ASSERT_TRUE(GetRegionOf(hRound, region));
    ExpectSymmetric(region, RECT{0, 0, 40, 30});
    // Corner sizes of 10 mean a radius of 5 about (5, 5). Pixel (2, 0) has its centre at (2.5,
    // 0.5), so its distance is the root of 2.5² + 4.5², about 5.15, and it is cut. For (3, 0) the
    // distance is about 4.74, and it stays.
    ExpectPoints(hRound, {
                             {{0, 0}, false, "corner cut"},
                             {{2, 0}, false, "top row: the arc's centre distance 5.1"},
                             {{3, 0}, true, "top row: first pixel inside the arc"},
                             {{1, 1}, true, "diagonal: centre distance 4.95 of 5"},
                             {{20, 0}, true, "top edge"},
                             {{0, 15}, true, "left edge"},
                             {{39, 29}, false, "bottom right cut"},
                         });

    // A corner of no size is a rectangle; a corner larger than the rectangle is an ellipse.
    HRGN hSquare = CreateRoundRectRgn(0, 0, 40, 30, 0, 10);
    HRGN hRect = CreateRectRgn(0, 0, 40, 30);
    EXPECT_TRUE(EqualRgn(hSquare, hRect));
    HRGN hOver = CreateRoundRectRgn(0, 0, 40, 30, 100, 100);
    HRGN hEllipse = CreateEllipticRgn(0, 0, 40, 30);
    EXPECT_TRUE(EqualRgn(hOver, hEllipse));
    // INT_MIN has no positive counterpart in an int, so its magnitude cannot be formed by negating
    // it in 32 bits.
    HRGN hNegative = CreateRoundRectRgn(0, 0, 40, 30, INT_MIN, INT_MIN);
    EXPECT_TRUE(EqualRgn(hNegative, hEllipse)) << "negative sizes count by their magnitude";
    for (HRGN h : {hRound, hSquare, hRect, hOver, hEllipse, hNegative})
        DeleteObject(h);
}

TEST(RegionTest, CRegionCopiesAreIndependentAndMovesLeaveAnEmptyRegion)
{
    CRegion a(RECT{0, 0, 10, 10});
    CRegion b = a;
    // Cutting the left half leaves the single rectangle from x 5 to 10, so b is still simple while
    // a keeps its own pixels.
    b.Subtract(RECT{0, 0, 5, 10});
    EXPECT_TRUE(a.Contains(0, 0));
    EXPECT_FALSE(b.Contains(0, 0));
    EXPECT_EQ(b.Kind(), SIMPLEREGION);

    CRegion c = std::move(a);
    EXPECT_TRUE(c.Contains(0, 0));
    EXPECT_TRUE(a.IsEmpty()); // NOLINT(bugprone-use-after-move): moved-from is empty by design
    // A moved-from region must be usable again, not merely empty.
    a.Union(RECT{1, 1, 2, 2});
    EXPECT_EQ(a.Kind(), SIMPLEREGION);

    c.Xor(CRegion(RECT{5, 5, 15, 15}));
    EXPECT_EQ(c.Kind(), COMPLEXREGION);
    EXPECT_FALSE(c.Contains(7, 7));
    EXPECT_TRUE(c.Contains(12, 12));
    EXPECT_TRUE(c.Overlaps(RECT{12, 12, 13, 13}));
    EXPECT_FALSE(c.Overlaps(RECT{6, 6, 9, 9}));
    int nArea = 0;
    // The areas add up to the region's area only if the rectangles do not overlap. The two squares
    // share 5x5 pixels, which xor removes from both: 200 - 50 = 150.
    for (const auto& rc : c.Rects())
        nArea += (rc.right - rc.left) * (rc.bottom - rc.top);
    EXPECT_EQ(nArea, 100 + 100 - 2 * 25);

    const CRegion rects = CRegion::FromRects({{0, 0, 5, 5}, {5, 0, 10, 5}, {3, 3, 3, 9}});
    EXPECT_TRUE(rects == CRegion(RECT{0, 0, 10, 5})) << "touching rectangles join; empty ones are dropped";
    c.Clear();
    EXPECT_EQ(c.Kind(), NULLREGION);
    ExpectRect(c.Bounds(), RECT{0, 0, 0, 0});
}

} // namespace

namespace {

// Two threads combine two handles into each other: each combine copies its sources one
// lock at a time, so neither waits on the other while holding a region.
TEST(RegionThreadTest, CrossCombiningTwoHandlesNeitherDeadlocksNorRaces)
{
    HRGN hA = CreateRectRgn(0, 0, 10, 10);
    HRGN hB = CreateRectRgn(5, 5, 20, 20);
    auto combine = [](HRGN hDest, HRGN hOther) {
        for (int i = 0; i < 2000; ++i) {
            // How the two threads interleave is not fixed, so no particular shape can be expected.
            // What is checked is that no call fails.
            EXPECT_NE(CombineRgn(hDest, hDest, hOther, i % 2 ? RGN_OR : RGN_XOR), ERROR);
            // Even steps move left and odd steps move right, so each pair of steps cancels out.
            EXPECT_NE(OffsetRgn(hDest, i % 2 ? 1 : -1, 0), ERROR);
        }
    };
    // The arguments are crossed: one thread combines B into A while the other combines A into B.
    // Holding both locks at once would take them in opposite orders.
    std::thread first(combine, hA, hB);
    std::thread second(combine, hB, hA);
    first.join();
    second.join();
    RECT rc{};
    EXPECT_NE(GetRgnBox(hA, &rc), ERROR);
    EXPECT_TRUE(DeleteObject(hA));
    EXPECT_TRUE(DeleteObject(hB));
}

} // namespace
