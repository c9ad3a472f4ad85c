/*
 * Checks that GDI bitmaps are created, filled and copied with the exact pixel layout callers rely
 * on. Pixels are compared as 32-bit ARGB values, so red is 0xFFFF0000 here, while RGB(255, 0, 0)
 * keeps red in the low byte. The tests draw through a CDibDc, write raw bits, or read the surface
 * behind a bitmap handle, then look at single pixels or bytes. Each test builds its own bitmaps,
 * so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "DibDcTestSupport.h"
#include "platform/gdi/Drawing.h"
#include "SurfaceDcTestSupport.h"

namespace {

constexpr uint32_t kRedPixel = 0xFFFF0000u;
constexpr uint32_t kGreenPixel = 0xFF00FF00u;
constexpr uint32_t kBluePixel = 0xFF0000FFu;
constexpr uint32_t kBlackPixel = 0xFF000000u;

// Describes an uncompressed bitmap. The sign of nHeight carries the row order: positive puts the
// bottom row first in memory, negative the top row. The image size may stay zero for BI_RGB.
BITMAPINFO InfoFor(int nWidth, int nHeight, WORD nBits)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), nWidth, nHeight, 1, nBits, BI_RGB, 0, 0, 0, 0, 0};
    return bmi;
}

class BitmapTest : public ::testing::TestWithParam<bool> {};

// The bits a DIB section hands out are the pixels its DC draws on, in the row order asked for.
TEST_P(BitmapTest, DibSectionBitsAreTheDrawnPixels)
{
    const bool bTopDown = GetParam();
    CDibDc dib(4, 3, kBlackPixel, bTopDown);
    ASSERT_TRUE(dib.IsValid());

    CGdiHandle<HBRUSH> hRed(CreateSolidBrush(RGB(255, 0, 0)));
    // Right and bottom are exclusive, so only x 1 and 2 of row 0 turn red; the two black checks
    // sit just outside.
    const RECT rc{1, 0, 3, 1};
    ASSERT_NE(FillRect(dib.Dc(), &rc, hRed), 0);
    EXPECT_EQ(dib.At(1, 0), kRedPixel);
    EXPECT_EQ(dib.At(2, 0), kRedPixel);
    EXPECT_EQ(dib.At(0, 0), kBlackPixel);
    EXPECT_EQ(dib.At(1, 1), kBlackPixel);

    // Written through the bits, read back by drawing: the bottom row lands at the bottom.
    dib.At(3, 2) = kGreenPixel;
    CDibDc target(4, 3, kBluePixel);
    ASSERT_TRUE(BitBlt(target.Dc(), 0, 0, 4, 3, dib.Dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(target.At(3, 2), kGreenPixel);
    EXPECT_EQ(target.At(1, 0), kRedPixel);
    // The target starts blue, so black here proves that the source's undrawn pixels were copied
    // too.
    EXPECT_EQ(target.At(3, 0), kBlackPixel);

    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(dib.Bitmap(), sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
    // bmBits is the lowest address of the pixels: row 0 when top-down, but row 2 of the three when
    // bottom-up. At counts rows from the top either way.
    EXPECT_EQ(ds.dsBm.bmBits, static_cast<void*>(&dib.At(0, bTopDown ? 0 : 2)));
    EXPECT_EQ(ds.dsBmih.biHeight, bTopDown ? -3 : 3);
}

INSTANTIATE_TEST_SUITE_P(RowOrder, BitmapTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "TopDown" : "BottomUp"; });

// Callers count on a new DIB section's bits being zero (transparent black), also when the
// memory was used by an earlier one of the same size.
TEST(BitmapCreateTest, ANewDibSectionIsZeroedEvenOverReusedMemory)
{
    const BITMAPINFO bmi = InfoFor(640, -480, 32);
    for (int nRound = 0; nRound < 3; ++nRound) {
        void* pBits = nullptr;
        CGdiHandle<HBITMAP> hBitmap(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0));
        ASSERT_NE(pBits, nullptr);
        auto* pPixels = static_cast<uint32_t*>(pBits);
        const size_t nPixels = size_t{640} * 480;
        ASSERT_TRUE(std::all_of(pPixels, pPixels + nPixels, [](uint32_t n) { return n == 0; })) << nRound;
        // Leaves every pixel non-zero, so a later round that got the same memory back uncleared
        // would fail its check.
        std::fill_n(pPixels, nPixels, kRedPixel);
    }
}

TEST(BitmapCreateTest, RefusesWhatItCannotMake)
{
    // Starting from a non-null value proves that a refused call resets the pointer instead of
    // leaving it alone.
    void* pBits = reinterpret_cast<void*>(1);
    BITMAPINFO bmi = InfoFor(4, 4, 24);
    EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0), nullptr);
    EXPECT_EQ(pBits, nullptr);
    bmi = InfoFor(0, 4, 32);
    EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0), nullptr);
    // 40000 x 40000 x 4 is 6,400,000,000 bytes, which would wrap if the size were computed in 32
    // bits.
    bmi = InfoFor(40000, 40000, 32);
    EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0), nullptr);
    bmi = InfoFor(4, 4, 32);
    int nSection = 0;
    // The header is valid again, so the refusal comes from the non-null section handle alone.
    EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, &nSection, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &pBits, nullptr, 0), nullptr);
    EXPECT_EQ(CreateBitmap(4, 4, 2, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 8, nullptr), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, -1, 4), nullptr);
}

TEST(BitmapCreateTest, CompatibleBitmapIsOpaqueBlackAndMonochromeMaskExpands)
{
    CGdiHandle<HBITMAP> hCompatible(CreateCompatibleBitmap(nullptr, 3, 2));
    auto spSurface = GetBitmapSurface(hCompatible);
    ASSERT_NE(spSurface, nullptr);
    EXPECT_EQ(spSurface->GetPixel(2, 1), kBlackPixel);

    // Rows of 1-bit pixels padded to 16 bits: 1 is white.
    const BYTE abMask[] = {0xA0, 0x00, 0x40, 0x00};
    CGdiHandle<HBITMAP> hMask(CreateBitmap(3, 2, 1, 1, abMask));
    spSurface = GetBitmapSurface(hMask);
    ASSERT_NE(spSurface, nullptr);
    // The highest bit is the leftmost pixel: 0xA0 begins 1, 0, 1 and 0x40 begins 0, 1, 0. The
    // second byte of each row is padding.
    const uint32_t anExpected[2][3] = {{0xFFFFFFFFu, kBlackPixel, 0xFFFFFFFFu},
                                       {kBlackPixel, 0xFFFFFFFFu, kBlackPixel}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(spSurface->GetPixel(x, y), anExpected[y][x]) << x << "," << y;
    BITMAP bm{};
    ASSERT_NE(GetObjectW(hMask, sizeof(bm), &bm), 0);
    // Pixels read back as 32-bit colours, yet the reported depth stays the one the mask was
    // created with.
    EXPECT_EQ(bm.bmBitsPixel, 1);
}

// Rows go in bottom-up at 32 bits and come back top-down at 32 and bottom-up at 24.
TEST(BitmapDibitsTest, SetAndGetDIBitsRoundTrip)
{
    constexpr int kWidth = 3;
    constexpr int kHeight = 2;
    const uint32_t anBottomUp[kWidth * kHeight] = {kRedPixel,   kGreenPixel, kBluePixel,
                                                   0xFF102030u, 0xFF405060u, 0xFF708090u};
    CGdiHandle<HBITMAP> hBitmap(CreateCompatibleBitmap(nullptr, kWidth, kHeight));
    BITMAPINFO bmi = InfoFor(kWidth, kHeight, 32);
    EXPECT_EQ(SetDIBits(nullptr, hBitmap, 0, kHeight, anBottomUp, &bmi, DIB_RGB_COLORS), kHeight);

    BITMAPINFO topDown = InfoFor(kWidth, -kHeight, 32);
    uint32_t anTopDown[kWidth * kHeight] = {};
    EXPECT_EQ(GetDIBits(nullptr, hBitmap, 0, kHeight, anTopDown, &topDown, DIB_RGB_COLORS), kHeight);
    // The bottom-up input holds the image's top row in entries 3 to 5, which must come first in
    // the top-down output.
    EXPECT_EQ(std::vector<uint32_t>(anTopDown, anTopDown + 3), std::vector<uint32_t>(anBottomUp + 3, anBottomUp + 6));
    EXPECT_EQ(std::vector<uint32_t>(anTopDown + 3, anTopDown + 6), std::vector<uint32_t>(anBottomUp, anBottomUp + 3));

    // 24 bits: rows of 9 bytes padded to 12.
    BITMAPINFO bmi24 = InfoFor(kWidth, kHeight, 24);
    // Filled with 0xEE so that the zeros expected in bytes 9 to 11 show the padding is written,
    // not skipped.
    std::vector<BYTE> ab(24, 0xEE);
    EXPECT_EQ(GetDIBits(nullptr, hBitmap, 0, kHeight, ab.data(), &bmi24, DIB_RGB_COLORS), kHeight);
    const std::vector<BYTE> abFirstRow = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0, 0, 0};
    EXPECT_EQ(std::vector<BYTE>(ab.begin(), ab.begin() + 12), abFirstRow);
    // Bytes run blue, green, red: 0xFF102030 in the upper row becomes 0x30, 0x20, 0x10 from offset
    // 12.
    EXPECT_EQ(ab[12], 0x30);
    EXPECT_EQ(ab[14], 0x10);

    // No bits: the header is filled in for a 32-bit copy.
    BITMAPINFO query{};
    query.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    EXPECT_NE(GetDIBits(nullptr, hBitmap, 0, 0, nullptr, &query, DIB_RGB_COLORS), 0);
    EXPECT_EQ(query.bmiHeader.biWidth, kWidth);
    EXPECT_EQ(query.bmiHeader.biHeight, kHeight);
    EXPECT_EQ(query.bmiHeader.biBitCount, 32);
    EXPECT_EQ(query.bmiHeader.biSizeImage, static_cast<DWORD>(kWidth * kHeight * 4));

    EXPECT_EQ(GetDIBits(nullptr, nullptr, 0, kHeight, anTopDown, &topDown, DIB_RGB_COLORS), 0);
    // Rows count from 0, so a start at kHeight is already past the last one and nothing is copied.
    EXPECT_EQ(GetDIBits(nullptr, hBitmap, kHeight, 1, anTopDown, &topDown, DIB_RGB_COLORS), 0);
}

// Device functions take a bottom-up DIB's source origin from its bottom-left corner.
TEST(BitmapDibitsTest, DibitsToDeviceAndStretch)
{
    // Bottom row red, top row blue, 2 x 2, 24 bits (rows of 6 bytes padded to 8).
    const BYTE abBits[] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0};
    BITMAPINFO bmi = InfoFor(2, 2, 24);
    CDibDc dib(4, 4, kBlackPixel);
    // Source (0, 0) is the bottom-left corner, so the one row drawn is the red one. The result is
    // 2, the rows supplied, not the single row drawn.
    EXPECT_EQ(SetDIBitsToDevice(dib.Dc(), 0, 0, 2, 1, 0, 0, 0, 2, abBits, &bmi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(dib.At(0, 0), kRedPixel);
    EXPECT_EQ(dib.At(0, 1), kBlackPixel);

    SetStretchBltMode(dib.Dc(), COLORONCOLOR);
    // Each source pixel becomes a 2 x 2 block, which puts blue in rows 0 and 1 and red in rows 2
    // and 3.
    EXPECT_EQ(StretchDIBits(dib.Dc(), 0, 0, 4, 4, 0, 0, 2, 2, abBits, &bmi, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(dib.At(3, 1), kBluePixel);
    EXPECT_EQ(dib.At(0, 2), kRedPixel);
    EXPECT_EQ(dib.At(3, 3), kRedPixel);
}

} // namespace
