/*
 * Checks the pixels that BitBlt, StretchBlt, AlphaBlend and TransparentBlt leave behind, and which
 * arguments they refuse. The usual path is to fill a small source and destination CDibDc with
 * plain colours, mark a few pixels, run one call and compare chosen positions. Clip, viewport
 * origin and stretch mode belong to a DC, so they are set before the call they affect. One test
 * computes its expected blend independently, pixel by pixel, and the last runs blits on two
 * threads at once.
 */
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "DibDcTestSupport.h"
#include "platform/gdi/DcObject.h"
#include "platform/gdi/Drawing.h"

namespace {

constexpr uint32_t kRedBlit = 0xFFFF0000u;
constexpr uint32_t kGreenBlit = 0xFF00FF00u;
constexpr uint32_t kBlueBlit = 0xFF0000FFu;
constexpr uint32_t kWhiteBlit = 0xFFFFFFFFu;
constexpr uint32_t kBlackBlit = 0xFF000000u;

struct SPixelCase {
    int x;
    int y;
    uint32_t nExpected;
};

// Allows a difference of 1 for rounding in blends. The coordinates are printed before std::hex
// takes effect, so they stay decimal while the pixel values appear in hex.
void ExpectPixels(CDibDc& dib, std::initializer_list<SPixelCase> aCases)
{
    for (const SPixelCase& c : aCases)
        EXPECT_TRUE(NearArgb(dib.At(c.x, c.y), c.nExpected, 1))
            << "at " << c.x << "," << c.y << std::hex << ": " << dib.At(c.x, c.y) << " expected " << c.nExpected;
}

// The destination clip and the source surface's edge both limit what is copied.
TEST(BlitTest, BitBltClipsToDestinationAndSource)
{
    CDibDc source(4, 4, kRedBlit);
    source.At(0, 0) = kGreenBlit;
    CDibDc dest(8, 8, kBlueBlit);
    // The clip's bottom edge is exclusive, leaving rows 0 to 2 open to drawing.
    ASSERT_NE(IntersectClipRect(dest.Dc(), 0, 0, 8, 3), ERROR);
    // Source x from -2: its first two columns lie outside the source and draw nothing.
    ASSERT_TRUE(BitBlt(dest.Dc(), 1, 1, 6, 6, source.Dc(), -2, 0, SRCCOPY));
    // Destination (x, y) takes source (x - 3, y - 1). So (3, 1) shows the green source corner and
    // (6, 2) the source's last column, while (4, 3) has a source pixel but falls below the clip.
    ExpectPixels(dest, {{1, 1, kBlueBlit},
                        {2, 1, kBlueBlit},
                        {3, 1, kGreenBlit},
                        {4, 1, kRedBlit},
                        {6, 2, kRedBlit},
                        {7, 2, kBlueBlit},
                        {4, 3, kBlueBlit},
                        {0, 0, kBlueBlit}});
    EXPECT_FALSE(BitBlt(dest.Dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    // A raster code that is not supported must fail, even though both DCs and the rectangle are
    // valid.
    EXPECT_FALSE(BitBlt(dest.Dc(), 0, 0, 1, 1, source.Dc(), 0, 0, 0x00123456));
}

// SRCCOPY writes the source's alpha as it is, without blending.
TEST(BlitTest, SrcCopyKeepsAlpha)
{
    CDibDc source(2, 1, 0x80400000u);
    CDibDc dest(2, 1, kWhiteBlit);
    ASSERT_TRUE(BitBlt(dest.Dc(), 0, 0, 2, 1, source.Dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(dest.At(1, 0), 0x80400000u);
}

// Copying within one surface reads the pixels as they were before the copy.
TEST(BlitTest, OverlappingCopyOnOneSurfaceScrolls)
{
    CDibDc dib(4, 1, kBlackBlit);
    dib.At(0, 0) = kRedBlit;
    dib.At(1, 0) = kGreenBlit;
    dib.At(2, 0) = kBlueBlit;
    // Copying pixel by pixel from the left without a snapshot would read values it had just
    // written and spread red across the whole row.
    ASSERT_TRUE(BitBlt(dib.Dc(), 1, 0, 3, 1, dib.Dc(), 0, 0, SRCCOPY));
    ExpectPixels(dib, {{0, 0, kRedBlit}, {1, 0, kRedBlit}, {2, 0, kGreenBlit}, {3, 0, kBlueBlit}});
}

TEST(BlitTest, RasterOperations)
{
    struct SCase {
        DWORD nRop;
        uint32_t nExpected;
    };
    // The colours 0F0FF0 and 300000 share no bits, so AND gives zero, and OR and XOR agree. Alpha
    // stays 0xFF in each result, although a plain XOR or NOT of the whole pixel would clear it.
    // CAPTUREBLT must not change the outcome.
    const SCase aCases[] = {
        {SRCCOPY, 0xFF0F0FF0u},    {SRCPAINT, 0xFF3F0FF0u},
        {SRCAND, 0xFF000000u},     {SRCINVERT, 0xFF3F0FF0u},
        {NOTSRCCOPY, 0xFFF0F00Fu}, {BLACKNESS, kBlackBlit},
        {WHITENESS, kWhiteBlit},   {SRCCOPY | CAPTUREBLT, 0xFF0F0FF0u},
    };
    for (const SCase& c : aCases) {
        // Both surfaces are made anew for each code, because the blit overwrites the destination
        // that the next case needs.
        CDibDc source(1, 1, 0xFF0F0FF0u);
        CDibDc dest(1, 1, 0xFF300000u);
        EXPECT_TRUE(BitBlt(dest.Dc(), 0, 0, 1, 1, source.Dc(), 0, 0, c.nRop)) << std::hex << c.nRop;
        EXPECT_EQ(dest.At(0, 0), c.nExpected) << std::hex << c.nRop;
    }
}

TEST(BlitTest, StretchBltNearestDoublesAndMirrors)
{
    CDibDc source(2, 2, kBlackBlit);
    source.At(0, 0) = kRedBlit;
    source.At(1, 0) = kGreenBlit;
    source.At(0, 1) = kBlueBlit;
    CDibDc dest(4, 4, kWhiteBlit);
    SetStretchBltMode(dest.Dc(), COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dest.Dc(), 0, 0, 4, 4, source.Dc(), 0, 0, 2, 2, SRCCOPY));
    // Each source pixel fills a 2 x 2 block: (3, 1) maps back to source (1, 0), and (1, 3) to (0,
    // 1).
    ExpectPixels(dest, {{0, 0, kRedBlit},
                        {1, 1, kRedBlit},
                        {2, 0, kGreenBlit},
                        {3, 1, kGreenBlit},
                        {0, 2, kBlueBlit},
                        {1, 3, kBlueBlit},
                        {2, 2, kBlackBlit},
                        {3, 3, kBlackBlit}});

    // A negative destination width mirrors: the right column shows the source's left.
    ASSERT_TRUE(StretchBlt(dest.Dc(), 4, 0, -4, 4, source.Dc(), 0, 0, 2, 2, SRCCOPY));
    // Starting at x 4 with width -4 covers columns 3 down to 0; column 4 itself is not part of the
    // rectangle.
    ExpectPixels(dest, {{3, 0, kRedBlit}, {0, 0, kGreenBlit}, {3, 3, kBlueBlit}});
}

TEST(BlitTest, StretchBltHalftoneAverages)
{
    CDibDc source(4, 1, kBlackBlit);
    source.At(0, 0) = kWhiteBlit;
    source.At(1, 0) = kWhiteBlit;
    CDibDc dest(1, 1, kBlueBlit);
    SetStretchBltMode(dest.Dc(), HALFTONE);
    ASSERT_TRUE(StretchBlt(dest.Dc(), 0, 0, 1, 1, source.Dc(), 0, 0, 4, 1, SRCCOPY));
    // Two white and two black pixels average to about 0x80. Picking one nearest pixel would give
    // pure white or black, far outside the tolerance of 8.
    EXPECT_TRUE(NearArgb(dest.At(0, 0), 0xFF808080u, 8)) << std::hex << dest.At(0, 0);
}

TEST(BlitTest, AlphaBlendConstantAndPerPixel)
{
    CDibDc dest(2, 1, kBlueBlit);
    CDibDc red(2, 1, kRedBlit);
    // Constant 128 keeps 128/255 of the red (0x80) and 127/255 of the blue (0x7F). The blend is
    // one pixel wide, so the second pixel must stay blue.
    ASSERT_TRUE(AlphaBlend(dest.Dc(), 0, 0, 1, 1, red.Dc(), 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0}));
    ExpectPixels(dest, {{0, 0, 0xFF80007Fu}, {1, 0, kBlueBlit}});

    // Premultiplied half-transparent red over white, then again at half strength.
    CDibDc white(2, 1, kWhiteBlit);
    CDibDc halfRed(2, 1, 0x80800000u);
    const BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(white.Dc(), 0, 0, 1, 1, halfRed.Dc(), 0, 0, 1, 1, perPixel));
    const BLENDFUNCTION both{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(white.Dc(), 1, 0, 1, 1, halfRed.Dc(), 0, 0, 1, 1, both));
    // First pixel: red 0x80 + 0x7F is 0xFF, and the other channels keep 0x7F of the white. Second
    // pixel: the constant cuts source alpha 128 to 64, so the white keeps 191 (0xBF), and red is
    // 0x40 + 0xBF.
    ExpectPixels(white, {{0, 0, 0xFFFF7F7Fu}, {1, 0, 0xFFFFBFBFu}});
}

// An unscaled blend goes straight between the surfaces; it keeps to the destination's clip and
// origin as a stretched one does (the same picture twice as wide).
TEST(BlitTest, AnUnscaledBlendKeepsToTheClipTheOriginAndTheSourceAsAStretchedOneDoes)
{
    CDibDc source(4, 2, 0x80800000u);
    source.At(1, 0) = 0xFF00FF00u;
    // Holds the same picture with each column doubled, so shrinking it from 8 to 4 columns should
    // reproduce the unscaled source.
    CDibDc wide(8, 2, 0x80800000u);
    wide.At(2, 0) = wide.At(3, 0) = 0xFF00FF00u;
    CDibDc unscaled(10, 4, kWhiteBlit);
    CDibDc stretched(10, 4, kWhiteBlit);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 200, AC_SRC_ALPHA};
    for (CDibDc* pDest : {&unscaled, &stretched}) {
        // The clip has to be set before the origin moves, so that it covers device rows 0 and 1.
        // The blend at logical (1, 0) then starts at device (2, 1), and its second row is cut off.
        ASSERT_NE(IntersectClipRect(pDest->Dc(), 0, 0, 10, 2), ERROR);
        ASSERT_TRUE(SetViewportOrgEx(pDest->Dc(), 1, 1, nullptr));
    }
    ASSERT_TRUE(AlphaBlend(unscaled.Dc(), 1, 0, 4, 2, source.Dc(), 0, 0, 4, 2, blend));
    ASSERT_TRUE(AlphaBlend(stretched.Dc(), 1, 0, 4, 2, wide.Dc(), 0, 0, 8, 2, blend));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_TRUE(NearArgb(unscaled.At(x, y), stretched.At(x, y), 1))
                << "at " << x << "," << y << std::hex << ": " << unscaled.At(x, y) << " against " << stretched.At(x, y);
    EXPECT_EQ(unscaled.At(1, 1), kWhiteBlit) << "left of the blend, its origin counted";
    EXPECT_NE(unscaled.At(2, 1), kWhiteBlit);
    EXPECT_EQ(unscaled.At(2, 2), kWhiteBlit) << "clipped below the clip's second row";
}

// Multiplies each of the four channels by nAlpha / 255, rounded to nearest by adding 127 first:
// 128 at alpha 128 is 16511 / 255, giving 64. nAlpha must not exceed 255, or a channel would spill
// into the next one.
uint32_t BlitTestScaled(uint32_t n, uint32_t nAlpha)
{
    uint32_t nOut = 0;
    for (int nShift = 0; nShift < 32; nShift += 8)
        nOut |= ((((n >> nShift) & 0xFFu) * nAlpha + 127) / 255) << nShift;
    return nOut;
}

// Every pixel of rows of each length (four at a time and the rest), copied and stretched,
// comes out as source over destination with each channel rounded to nearest.
TEST(BlitTest, AlphaBlendRunsMatchOnePixelAtATime)
{
    // A fixed seed gives the same pixels on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Yields pixels whose colour channels never exceed their alpha, as premultiplied input
    // requires. Alpha 0 and 255 are drawn more often than chance would, since they are the edge
    // cases of a blend.
    const auto Premultiplied = [&random] {
        const uint32_t nAlpha = random() % 4 == 0 ? 0 : random() % 4 == 1 ? 255 : random() & 0xFFu;
        return BlitTestScaled(0xFF000000u | (random() & 0xFFFFFFu), nAlpha) | (nAlpha << 24);
    };
    struct SRunCase {
        int nSourceWidth;
        int nDestWidth;
        BYTE nConstant;
        BYTE nFormat;
    };
    // The unscaled lengths leave remainders of 1, 2 and 3 after groups of four. Constant 0 must
    // leave the destination unchanged, format 0 must treat the source as opaque, and the last two
    // cases enlarge and shrink.
    for (const SRunCase& c : {SRunCase{1, 1, 255, AC_SRC_ALPHA}, SRunCase{7, 7, 255, AC_SRC_ALPHA},
                              SRunCase{9, 9, 100, AC_SRC_ALPHA}, SRunCase{6, 6, 77, 0}, SRunCase{5, 5, 0, AC_SRC_ALPHA},
                              SRunCase{90, 301, 200, AC_SRC_ALPHA}, SRunCase{301, 90, 255, 0}}) {
        CDibDc source(c.nSourceWidth, 1);
        CDibDc dest(c.nDestWidth, 1);
        for (int x = 0; x < c.nSourceWidth; ++x)
            source.At(x, 0) = Premultiplied();
        for (int x = 0; x < c.nDestWidth; ++x)
            dest.At(x, 0) = Premultiplied();
        // Worked out before the call, because AlphaBlend overwrites the destination pixels this
        // needs.
        std::vector<uint32_t> anExpected(static_cast<size_t>(c.nDestWidth));
        for (int x = 0; x < c.nDestWidth; ++x) {
            // Samples at the centre of the destination pixel. For 301 onto 90, x 0 gives 301 /
            // 180, so source pixel 1; with equal widths each x maps to itself.
            const int xSource = static_cast<int>((2LL * x + 1) * c.nSourceWidth / (2LL * c.nDestWidth));
            uint32_t s = source.At(xSource, 0) | (c.nFormat == AC_SRC_ALPHA ? 0u : 0xFF000000u);
            s = BlitTestScaled(s, c.nConstant);
            // The sum cannot carry between channels: a source channel is at most its alpha a, and
            // the scaled destination is at most 255 - a.
            anExpected[static_cast<size_t>(x)] = s + BlitTestScaled(dest.At(x, 0), 255 - (s >> 24));
        }
        ASSERT_TRUE(AlphaBlend(dest.Dc(), 0, 0, c.nDestWidth, 1, source.Dc(), 0, 0, c.nSourceWidth, 1,
                               BLENDFUNCTION{AC_SRC_OVER, 0, c.nConstant, c.nFormat}));
        for (int x = 0; x < c.nDestWidth; ++x)
            ASSERT_EQ(dest.At(x, 0), anExpected[static_cast<size_t>(x)])
                << std::hex << "pixel " << x << " of " << c.nSourceWidth << " onto " << c.nDestWidth;
    }
}

TEST(BlitTest, AlphaBlendRefusesBadRectangles)
{
    CDibDc dib(8, 8, kRedBlit);
    CDibDc source(4, 4, kGreenBlit);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 128, 0};
    // On one surface, source columns and rows 2 to 5 overlap destination 0 to 3, which is refused.
    // Starting at 4 they only touch, so the next call succeeds.
    EXPECT_FALSE(AlphaBlend(dib.Dc(), 0, 0, 4, 4, dib.Dc(), 2, 2, 4, 4, blend));
    EXPECT_TRUE(AlphaBlend(dib.Dc(), 0, 0, 4, 4, dib.Dc(), 4, 4, 4, 4, blend));
    EXPECT_FALSE(AlphaBlend(dib.Dc(), 0, 0, -2, 2, source.Dc(), 0, 0, 2, 2, blend));
    // The source rectangle would end at 5 on a surface of 4. Unlike BitBlt, which clips such a
    // source, AlphaBlend fails.
    EXPECT_FALSE(AlphaBlend(dib.Dc(), 0, 0, 2, 2, source.Dc(), 3, 3, 2, 2, blend));
    EXPECT_FALSE(AlphaBlend(dib.Dc(), 0, 0, 2, 2, source.Dc(), 0, 0, 2, 2, BLENDFUNCTION{1, 0, 128, 0}));
}

TEST(BlitTest, TransparentBltLeavesKeyPixels)
{
    constexpr uint32_t kMagenta = 0xFFFF00FFu;
    CDibDc source(2, 2, kMagenta);
    source.At(1, 0) = kGreenBlit;
    source.At(0, 1) = kRedBlit;
    CDibDc dest(4, 4, kBlueBlit);
    ASSERT_TRUE(TransparentBlt(dest.Dc(), 0, 0, 4, 4, source.Dc(), 0, 0, 2, 2, RGB(255, 0, 255)));
    // The 2 x 2 source is doubled, so (0, 0) and (3, 3) map to key-coloured pixels and keep the
    // blue destination, while (2, 0) and (0, 3) map to the green and red ones.
    ExpectPixels(dest, {{0, 0, kBlueBlit},
                        {1, 1, kBlueBlit},
                        {2, 0, kGreenBlit},
                        {3, 1, kGreenBlit},
                        {0, 3, kRedBlit},
                        {3, 3, kBlueBlit}});
    EXPECT_FALSE(TransparentBlt(dest.Dc(), 0, 0, -1, 1, source.Dc(), 0, 0, 1, 1, 0));
}

// A huge destination only maps the pixels the clip lets through; sizes beyond the coordinate
// space are refused.
TEST(BlitTest, HugeStretchStaysCheapAndSafe)
{
    CDibDc source(2, 1, kRedBlit);
    source.At(1, 0) = kGreenBlit;
    CDibDc dest(4, 1, kBlueBlit);
    SetStretchBltMode(dest.Dc(), HALFTONE);
    ASSERT_TRUE(StretchBlt(dest.Dc(), 0, 0, 1 << 26, 1, source.Dc(), 0, 0, 2, 1, SRCCOPY));
    // Each source pixel spans 33,554,432 destination columns, so all four visible columns lie well
    // inside the red one, even with HALFTONE.
    EXPECT_EQ(dest.At(3, 0), kRedBlit);
    EXPECT_FALSE(StretchBlt(dest.Dc(), 0, 0, 0x7FFFFFFF, 1, source.Dc(), 0, 0, 2, 1, SRCCOPY));
    EXPECT_FALSE(BitBlt(dest.Dc(), -0x7FFFFFFF, 0, 4, 1, source.Dc(), 0, 0, SRCCOPY));
}

// The viewport origin of both DCs moves their logical rectangles.
TEST(BlitTest, ViewportOriginsApply)
{
    CDibDc source(4, 4, kBlackBlit);
    source.At(3, 3) = kGreenBlit;
    CDibDc dest(4, 4, kBlueBlit);
    SetViewportOrgEx(source.Dc(), 1, 1, nullptr);
    SetViewportOrgEx(dest.Dc(), -1, 0, nullptr);
    // Logical (2, 2) in the source is device (3, 3), the green pixel; logical x 1 in the
    // destination is device 0.
    ASSERT_TRUE(BitBlt(dest.Dc(), 1, 0, 1, 1, source.Dc(), 2, 2, SRCCOPY));
    EXPECT_EQ(dest.At(0, 0), kGreenBlit);
}

// Blits both ways between two surfaces from two threads: each copies its source before
// locking its destination, so neither waits on the other while holding a lock.
TEST(BlitThreadTest, CrossBlitsBetweenTwoSurfaces)
{
    CDibDc first(64, 64, kRedBlit);
    CDibDc second(64, 64, kGreenBlit);
    // The other thread's own DCs over the same two surfaces (a DC belongs to one thread).
    const CRegion rgnAll(RECT{0, 0, 64, 64});
    HDC hdcFirst = CreateSurfaceDC(EDcType::Window, GetBitmapSurface(first.Bitmap()), POINT{0, 0}, rgnAll, nullptr);
    HDC hdcSecond = CreateSurfaceDC(EDcType::Window, GetBitmapSurface(second.Bitmap()), POINT{0, 0}, rgnAll, nullptr);
    auto run = [](HDC hdcDest, HDC hdcSrc) {
        for (int i = 0; i < 200; ++i)
            EXPECT_TRUE(BitBlt(hdcDest, 0, 0, 64, 64, hdcSrc, 0, 0, SRCCOPY));
    };
    // This thread copies second to first while the main one copies first to second, so the two
    // would take the surfaces in opposite order if both were locked together.
    std::thread thread(run, first.Dc(), second.Dc());
    run(hdcSecond, hdcFirst);
    // Joining comes first because the DCs and surfaces must outlive the blits, and the pixel below
    // is read without a race.
    thread.join();
    DeleteSurfaceDC(hdcFirst);
    DeleteSurfaceDC(hdcSecond);
    // Which colour ends up here depends on how the threads interleave, so either is accepted.
    EXPECT_TRUE(first.At(10, 10) == kRedBlit || first.At(10, 10) == kGreenBlit);
}

} // namespace
