/*
 * Runs images made by CreateVXImage through creation, filling, saving, loading, scaling, drawing
 * and copying, then judges the result by size, by single pixels and by the returned success flag.
 * Test pictures come from TwoColourImage, whose two flat halves make the expected colour at a
 * sample point easy to work out. Files go through PathOf into the fixture's home folder, so a save
 * and a later load by the same name meet there. Exact comparison is used where a pixel must
 * survive unchanged, and NearPixel where encoding or blending may round. Failing calls matter as
 * much as working ones, since they decide whether the old image or file is kept.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/WString.h"
#include "support/HalvoraTest.h"
#include "system/modules/ModuleLoader.h"
#include "system/tools/Image.h"

namespace {

constexpr COLORREF kRedImage = RGB(255, 0, 0);
constexpr COLORREF kBlueImage = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);

// 0xAARRGGBB from a colour and an alpha, as GetPixel reads them.
constexpr uint32_t Argb(COLORREF crColor, uint32_t nAlpha = 255)
{
    // COLORREF holds red in its low byte while the pixel value holds it above green and blue, so
    // the channels are moved one by one. kRedImage is 0x000000FF and becomes 0xFFFF0000, or
    // 0x80FF0000 with alpha 128. Red and green are widened to uint32_t before they are shifted.
    return (nAlpha << 24) | (uint32_t{GetRValue(crColor)} << 16) | (uint32_t{GetGValue(crColor)} << 8) |
           GetBValue(crColor);
}

// Each channel within nTolerance (lossy formats, premultiplied rounding).
::testing::AssertionResult NearPixel(uint32_t nExpected, uint32_t nActual, int nTolerance)
{
    // Walks the four bytes from blue at shift 0 to alpha at shift 24, so a wrong alpha fails just
    // as a wrong colour does.
    for (int nShift = 0; nShift < 32; nShift += 8) {
        // Both bytes become int before the subtraction, because an unsigned difference such as 127
        // - 128 would wrap to a huge number instead of giving -1.
        const int nDiff = static_cast<int>((nExpected >> nShift) & 0xFF) - static_cast<int>((nActual >> nShift) & 0xFF);
        // A difference equal to the tolerance still passes. The first channel beyond it ends the
        // loop, and the message shows both whole pixels.
        if (std::abs(nDiff) > nTolerance)
            return ::testing::AssertionFailure() << std::hex << "expected 0x" << nExpected << ", got 0x" << nActual;
    }
    return ::testing::AssertionSuccess();
}

std::string ReadImageBytes(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are on disk, which a byte-for-byte comparison needs. A
    // file that cannot be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class ImageTest : public CHalvoraTest {
protected:
    std::unique_ptr<CVXImage> NewImage()
    {
        // The ASSERT_ macros return without a value and so do not fit a function that returns a
        // pointer; that is why the helpers here check with EXPECT_.
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        EXPECT_NE(nullptr, spImage) << "VXTools.so should be in the module folder";
        return spImage;
    }

    // A picture whose left half is red and right half blue, fully opaque.
    std::unique_ptr<CVXImage> TwoColourImage(int nWidth, int nHeight)
    {
        std::unique_ptr<CVXImage> spImage = NewImage();
        EXPECT_TRUE(spImage->CreateBlank(nWidth, nHeight, kRedImage, 255));
        // The right and bottom edges of a RECT are exclusive. With a width of 40 the blue half
        // covers x = 20 to 39 and red keeps 0 to 19.
        const RECT rcRight{nWidth / 2, 0, nWidth, nHeight};
        EXPECT_TRUE(spImage->FillRect(&rcRight, kBlueImage));
        return spImage;
    }

    // Joins the name to the home folder and converts the path from UTF-8 to the UTF-16 text that
    // the load and save calls take.
    std::u16string PathOf(const char* pszName) const
    {
        return std::u16string(CWString::FromUtf8((HomePath() / pszName).string()).View());
    }
};

TEST_F(ImageTest, PngKeepsPixelsAndAlphaJpegKeepsSizeAndNearColours)
{
    std::unique_ptr<CVXImage> spImage = TwoColourImage(40, 30);
    const RECT rcCorner{0, 0, 4, 4};
    // The corner is made half transparent before both saves, so one picture shows the PNG keeping
    // the alpha and the JPEG dropping it.
    ASSERT_TRUE(spImage->SetAlpha(&rcCorner, 128));
    ASSERT_TRUE(spImage->SavePng(PathOf("picture.png")));
    ASSERT_TRUE(spImage->SaveJpeg(PathOf("picture.jpg"), 90));

    std::unique_ptr<CVXImage> spPng = NewImage();
    ASSERT_TRUE(spPng->LoadFile(PathOf("picture.png")));
    EXPECT_EQ(40, spPng->GetWidth());
    EXPECT_EQ(30, spPng->GetHeight());
    // The opaque pixels must match exactly, while the half transparent one below may be off by one
    // step.
    EXPECT_EQ(Argb(kRedImage), spPng->GetPixel(10, 15));
    EXPECT_EQ(Argb(kBlueImage), spPng->GetPixel(30, 15));
    EXPECT_TRUE(NearPixel(Argb(kRedImage, 128), spPng->GetPixel(1, 1), 1));
    EXPECT_TRUE(spPng->HasAlpha());

    std::unique_ptr<CVXImage> spJpeg = NewImage();
    ASSERT_TRUE(spJpeg->LoadFile(PathOf("picture.jpg")));
    EXPECT_EQ(40, spJpeg->GetWidth());
    EXPECT_EQ(30, spJpeg->GetHeight());
    // The sample points lie 10 pixels either side of the seam at x = 20, away from the edge where
    // lossy coding mixes the two colours most.
    EXPECT_TRUE(NearPixel(Argb(kRedImage), spJpeg->GetPixel(10, 15), 12));
    EXPECT_TRUE(NearPixel(Argb(kBlueImage), spJpeg->GetPixel(30, 15), 12));
    EXPECT_FALSE(spJpeg->HasAlpha()) << "JPEG has no alpha channel";
}

TEST_F(ImageTest, JpegInMemoryLoadsBackAndQualityIsChecked)
{
    std::unique_ptr<CVXImage> spImage = TwoColourImage(64, 48);
    std::vector<uint8_t> aLow;
    std::vector<uint8_t> aHigh;
    ASSERT_TRUE(spImage->SaveJpegToMemory(aLow, 10));
    ASSERT_TRUE(spImage->SaveJpegToMemory(aHigh, 100));
    // Both buffers hold the same picture, so a quality that was ignored would give equal sizes and
    // fail here.
    EXPECT_LT(aLow.size(), aHigh.size()) << "quality reaches the encoder";

    std::unique_ptr<CVXImage> spLoaded = NewImage();
    ASSERT_TRUE(spLoaded->LoadMemory(aHigh.data(), aHigh.size()));
    EXPECT_EQ(64, spLoaded->GetWidth());
    EXPECT_EQ(48, spLoaded->GetHeight());

    std::vector<uint8_t> aOut;
    // 0 and 101 are values just outside the accepted range, which reaches up to the 100 used
    // above.
    EXPECT_FALSE(spImage->SaveJpegToMemory(aOut, 0));
    EXPECT_FALSE(spImage->SaveJpegToMemory(aOut, 101));
}

TEST_F(ImageTest, UnreadableDataFailsAndKeepsTheImage)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadFile opens the file.
    std::ofstream(HomePath() / "not-a-picture.png") << "plain text, no picture";
    std::unique_ptr<CVXImage> spImage = TwoColourImage(8, 6);

    EXPECT_FALSE(spImage->LoadFile(PathOf("missing.png")));
    EXPECT_FALSE(spImage->LoadFile(PathOf("not-a-picture.png")));
    // These bytes begin with the real PNG signature, so data that merely starts like a picture has
    // to be refused too. The sizeof includes the terminating zero.
    const char aGarbage[] = "\x89PNG\r\n\x1a\n broken";
    EXPECT_FALSE(spImage->LoadMemory(aGarbage, sizeof aGarbage));
    EXPECT_FALSE(spImage->LoadMemory(nullptr, 0));

    // Four loads have failed by now, and the size and the red corner must still be those of the 8
    // x 6 picture.
    EXPECT_EQ(8, spImage->GetWidth());
    EXPECT_EQ(Argb(kRedImage), spImage->GetPixel(0, 0));

    // A new image has no pixels until something is created or loaded, and a refused CreateBlank
    // leaves it that way, so there is nothing to save.
    std::unique_ptr<CVXImage> spEmpty = NewImage();
    EXPECT_FALSE(spEmpty->IsValid());
    EXPECT_FALSE(spEmpty->CreateBlank(0, 10));
    EXPECT_FALSE(spEmpty->CreateBlank(40000, 10)) << "beyond the surface limit";
    EXPECT_FALSE(spEmpty->SavePng(PathOf("empty.png")));
    // A fully transparent black pixel also reads as 0, so IsValid is the call that tells an empty
    // image from a transparent one.
    EXPECT_EQ(0u, spEmpty->GetPixel(0, 0));
}

TEST_F(ImageTest, FailedSaveKeepsTheExistingFile)
{
    std::unique_ptr<CVXImage> spImage = TwoColourImage(16, 16);
    const std::filesystem::path path = HomePath() / "kept.jpg";
    ASSERT_TRUE(spImage->SaveJpeg(PathOf("kept.jpg"), 80));
    const std::string strBefore = ReadImageBytes(path);

    // Quality 0 makes the save fail on a path that already holds a good file, whose bytes must
    // stay the same.
    EXPECT_FALSE(spImage->SaveJpeg(PathOf("kept.jpg"), 0));
    EXPECT_EQ(strBefore, ReadImageBytes(path));
    EXPECT_FALSE(spImage->SavePng(PathOf("no-such-folder/x.png")));

    // The count takes in folders as well, so it also shows that the failed PNG save did not create
    // no-such-folder. It expects the home folder to hold nothing but kept.jpg.
    std::size_t nFiles = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(HomePath()))
        ++nFiles;
    EXPECT_EQ(1u, nFiles) << "no temporary file is left behind";
}

TEST_F(ImageTest, LoadBoxAndResizeGiveTheFittedSize)
{
    // The source is 400 x 200, twice as wide as high, and the expected sizes below follow from
    // that shape.
    ASSERT_TRUE(TwoColourImage(400, 200)->SavePng(PathOf("wide.png")));
    struct SLoadCase {
        int nBoxWidth, nBoxHeight, nWidth, nHeight;
        const char* szWhy;
    };
    // The smaller of the two ratios sets the scale. A 200 x 400 box gives 200/400 = 0.5 and
    // 400/200 = 2, so 0.5 wins and the result is 200 x 100.
    const SLoadCase kLoads[] = {
        {0, 0, 400, 200, "0 x 0 loads at the natural size"},
        {100, 100, 100, 50, "a smaller box scales down keeping the aspect"},
        {200, 400, 200, 100, "the narrow side of the box decides"},
        {1000, 1000, 400, 200, "a picture inside the box is not enlarged"},
    };
    for (const auto& c : kLoads) {
        SCOPED_TRACE(c.szWhy);
        std::unique_ptr<CVXImage> spImage = NewImage();
        ASSERT_TRUE(spImage->LoadFile(PathOf("wide.png"), c.nBoxWidth, c.nBoxHeight));
        EXPECT_EQ(c.nWidth, spImage->GetWidth());
        EXPECT_EQ(c.nHeight, spImage->GetHeight());
    }

    struct SResizeCase {
        int nWidth, nHeight;
        bool bKeepAspect, bEnlarge;
        int nExpectedWidth, nExpectedHeight;
        const char* szWhy;
    };
    // In the last row the scale is 3/400, which makes the height 200 * 3/400 = 1.5; the expected 2
    // shows that the fraction is not cut off.
    const SResizeCase kResizes[] = {
        {100, 100, true, false, 100, 50, "fit inside the box"},
        {800, 800, true, true, 800, 400, "enlarged to fit when allowed"},
        {800, 800, true, false, 400, 200, "left alone when not allowed to grow"},
        {100, 100, false, false, 100, 100, "without the aspect the box is the size"},
        {3, 1000, true, false, 3, 2, "a thin box still keeps the aspect"},
    };
    for (const auto& c : kResizes) {
        SCOPED_TRACE(c.szWhy);
        // The file is loaded again for each case, so a resize starts from 400 x 200 and not from
        // the result of the case before.
        std::unique_ptr<CVXImage> spImage = NewImage();
        ASSERT_TRUE(spImage->LoadFile(PathOf("wide.png")));
        ASSERT_TRUE(spImage->Resize(c.nWidth, c.nHeight, c.bKeepAspect, c.bEnlarge));
        EXPECT_EQ(c.nExpectedWidth, spImage->GetWidth());
        EXPECT_EQ(c.nExpectedHeight, spImage->GetHeight());
    }

    std::unique_ptr<CVXImage> spImage = NewImage();
    // The loaded picture is 100 x 50 with its seam at x = 50, so x = 10 and x = 90 lie well inside
    // their halves.
    ASSERT_TRUE(spImage->LoadFile(PathOf("wide.png"), 100, 100));
    EXPECT_TRUE(NearPixel(Argb(kRedImage), spImage->GetPixel(10, 25), 2)) << "the halves survive the filter";
    EXPECT_TRUE(NearPixel(Argb(kBlueImage), spImage->GetPixel(90, 25), 2));
    EXPECT_TRUE(NearPixel(Argb(kRedImage), spImage->GetPixel(0, 0), 2)) << "edges do not fade to transparent";
    // A zero side is refused even when enlarging is allowed.
    EXPECT_FALSE(spImage->Resize(0, 10, true, true));
}

TEST_F(ImageTest, FillMovesPixelsTowardsTheColourByOpacity)
{
    std::unique_ptr<CVXImage> spImage = NewImage();
    ASSERT_TRUE(spImage->CreateBlank(10, 10, kWhite, 255));
    const RECT rcHalf{0, 0, 5, 10};
    // The third argument is the alpha of the fill and the fourth its opacity. At 128 of 255, green
    // and blue move from 255 towards 0 and land at about 127 (0x7F), while red is 255 on both
    // sides and stays.
    ASSERT_TRUE(spImage->FillRect(&rcHalf, kRedImage, 255, 128));
    EXPECT_TRUE(NearPixel(0xFFFF7F7F, spImage->GetPixel(2, 2), 1));
    EXPECT_EQ(Argb(kWhite), spImage->GetPixel(7, 2)) << "outside the rectangle";

    // Only the 2 x 2 corner from (8, 8) to (9, 9) lies inside the 10 x 10 image.
    const RECT rcBeyond{8, 8, 50, 50};
    ASSERT_TRUE(spImage->FillRect(&rcBeyond, kBlueImage)) << "a rectangle past the edge is cut";
    EXPECT_EQ(Argb(kBlueImage), spImage->GetPixel(9, 9));

    // A null rectangle means the whole image. At full opacity a fill replaces the pixels, alpha
    // included; painting a transparent colour over them would change nothing.
    ASSERT_TRUE(spImage->FillRect(nullptr, 0, 0, 255));
    EXPECT_EQ(0u, spImage->GetPixel(5, 5)) << "colour 0, alpha 0 clears to transparent";
    EXPECT_TRUE(spImage->HasAlpha());

    // CreateBlank also works on an image already in use and replaces both its size and its
    // content.
    ASSERT_TRUE(spImage->CreateBlank(4, 4));
    EXPECT_EQ(0u, spImage->GetPixel(1, 1)) << "a blank image starts transparent";
}

TEST_F(ImageTest, ColourKeyAndRectangleAlpha)
{
    std::unique_ptr<CVXImage> spImage = NewImage();
    ASSERT_TRUE(spImage->CreateBlank(10, 10, kMagenta, 255));
    const RECT rcInner{2, 2, 6, 6};
    ASSERT_TRUE(spImage->FillRect(&rcInner, kGreen));
    EXPECT_FALSE(spImage->HasAlpha());

    // Pixels of the key colour lose their alpha and the green ones stay opaque. The checks look at
    // the alpha byte alone, so they say nothing about the colour left under it.
    ASSERT_TRUE(spImage->SetTransparentColor(kMagenta));
    EXPECT_EQ(0u, spImage->GetPixel(0, 0) >> 24);
    EXPECT_EQ(0u, spImage->GetPixel(9, 9) >> 24);
    EXPECT_EQ(Argb(kGreen), spImage->GetPixel(3, 3));

    // Covers x = 2 and 3 of the green square, so (3, 3) changes and (5, 5) does not.
    const RECT rcHalfInner{2, 2, 4, 6};
    ASSERT_TRUE(spImage->SetAlpha(&rcHalfInner, 64));
    EXPECT_TRUE(NearPixel(Argb(kGreen, 64), spImage->GetPixel(3, 3), 2)) << "the colour stays";
    EXPECT_EQ(Argb(kGreen), spImage->GetPixel(5, 5));

    const RECT rcEmpty{0, 0, 0, 0};
    ASSERT_TRUE(spImage->SetAlpha(&rcEmpty, 255)) << "an empty rectangle is the whole image";
    EXPECT_EQ(Argb(kGreen), spImage->GetPixel(3, 3));
}

TEST_F(ImageTest, ReadPixelsGivesEveryPixelStraightOrPremultiplied)
{
    std::unique_ptr<CVXImage> spImage = TwoColourImage(6, 3);
    const RECT rcHalf{0, 0, 3, 3};
    ASSERT_TRUE(spImage->SetAlpha(&rcHalf, 128));
    // The stride counts pixels, not bytes. Rows of 6 pixels in a stride of 8 leave two spare
    // entries, and the fill value shows whether they were written.
    constexpr int kStride = 8;
    std::vector<uint32_t> aStraight(kStride * 3, 0xDEADBEEF);
    std::vector<uint32_t> aPremultiplied(kStride * 3, 0xDEADBEEF);
    ASSERT_TRUE(spImage->ReadPixels(aStraight.data(), kStride, false));
    ASSERT_TRUE(spImage->ReadPixels(aPremultiplied.data(), kStride, true));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) {
            const uint32_t nPixel = spImage->GetPixel(x, y);
            EXPECT_EQ(nPixel, aStraight[y * kStride + x]) << x << "," << y;
            const uint32_t nAlpha = nPixel >> 24;
            // Builds the expected premultiplied alpha and red; the mask leaves green and blue out.
            // Red 255 at alpha 128 gives 255 * 128 / 255 = 128, so the pixel is 0x80800000. The
            // division truncates, hence the tolerance of 1.
            EXPECT_TRUE(NearPixel(nAlpha << 24 | ((nPixel >> 16 & 0xFF) * nAlpha / 255) << 16,
                                  aPremultiplied[y * kStride + x] & 0xFFFF0000, 1));
        }
        EXPECT_EQ(0xDEADBEEF, aStraight[y * kStride + 6]) << "the stride's padding is left alone";
    }
    // With a stride of 5 the 6-pixel rows would overlap, so the call must refuse.
    EXPECT_FALSE(spImage->ReadPixels(aStraight.data(), 5, false)) << "a stride below the width";
    std::unique_ptr<CVXImage> spEmpty = NewImage();
    EXPECT_FALSE(spEmpty->ReadPixels(aStraight.data(), kStride, false));
}

TEST_F(ImageTest, DrawImageStretchesKeepsAspectAndBlends)
{
    std::unique_ptr<CVXImage> spSource = NewImage();
    ASSERT_TRUE(spSource->CreateBlank(10, 10, kRedImage, 255));

    std::unique_ptr<CVXImage> spTarget = NewImage();
    ASSERT_TRUE(spTarget->CreateBlank(20, 20, kWhite, 255));
    // The square source is pulled to twice its width, so red must reach both x = 1 and x = 18,
    // while row 15 lies below the target rectangle.
    ASSERT_TRUE(spTarget->DrawImage(*spSource, RECT{0, 0, 20, 10}, kDrawStretch));
    EXPECT_EQ(Argb(kRedImage), spTarget->GetPixel(1, 5));
    EXPECT_EQ(Argb(kRedImage), spTarget->GetPixel(18, 5));
    EXPECT_EQ(Argb(kWhite), spTarget->GetPixel(18, 15));

    ASSERT_TRUE(spTarget->CreateBlank(20, 20, kWhite, 255));
    // A 10 x 10 source fits the 20 x 10 rectangle at its own size and is centred, covering x = 5
    // to 14. The samples at 2 and 17 therefore stay white.
    ASSERT_TRUE(spTarget->DrawImage(*spSource, RECT{0, 0, 20, 10}, kDrawKeepAspect));
    EXPECT_EQ(Argb(kWhite), spTarget->GetPixel(2, 5)) << "centred, square";
    EXPECT_EQ(Argb(kRedImage), spTarget->GetPixel(10, 5));
    EXPECT_EQ(Argb(kWhite), spTarget->GetPixel(17, 5));

    ASSERT_TRUE(spTarget->CreateBlank(20, 20, kWhite, 255));
    ASSERT_TRUE(spTarget->DrawImage(*spSource, RECT{0, 0, 20, 20}, kDrawStretch, 128));
    EXPECT_TRUE(NearPixel(0xFFFF7F7F, spTarget->GetPixel(10, 10), 1));

    // Source and target are the same pixels here, so drawing must not read what it has already
    // overwritten. The image is one flat colour, so scaling leaves that colour as it was.
    ASSERT_TRUE(spTarget->DrawImage(*spTarget, RECT{0, 0, 10, 10}, kDrawStretch)) << "onto itself";
    EXPECT_TRUE(NearPixel(0xFFFF7F7F, spTarget->GetPixel(5, 5), 1));

    std::unique_ptr<CVXImage> spEmpty = NewImage();
    EXPECT_FALSE(spTarget->DrawImage(*spEmpty, RECT{0, 0, 5, 5}, kDrawStretch));
}

TEST_F(ImageTest, CopyIsIndependentAndNullGivesEmpty)
{
    std::unique_ptr<CVXImage> spImage = TwoColourImage(6, 4);
    std::unique_ptr<CVXImage> spCopy = NewImage();
    ASSERT_TRUE(spCopy->CopyFrom(spImage.get()));
    // The source is painted over after the copy; shared pixels would turn the copy green as well.
    ASSERT_TRUE(spImage->FillRect(nullptr, kGreen));
    EXPECT_EQ(6, spCopy->GetWidth());
    EXPECT_EQ(Argb(kRedImage), spCopy->GetPixel(0, 0));
    EXPECT_EQ(Argb(kBlueImage), spCopy->GetPixel(5, 3));

    // Copying onto itself must not drop the pixels before they have been read.
    EXPECT_TRUE(spCopy->CopyFrom(spCopy.get())) << "a copy of itself";
    EXPECT_EQ(Argb(kBlueImage), spCopy->GetPixel(5, 3));

    // Unlike a failed load, copying from null empties the image as well as returning false.
    EXPECT_FALSE(spCopy->CopyFrom(nullptr));
    EXPECT_FALSE(spCopy->IsValid());
    EXPECT_EQ(0, spCopy->GetWidth());
}

} // namespace

namespace {

// A JPEG at its natural size takes the image module's direct decoder; through a box it takes
// the general loader. Both give the same pixels, and damaged JPEG data keeps the image.
TEST_F(ImageTest, AJpegDecodesAlikeDirectlyAndThroughTheLoader)
{
    std::unique_ptr<CVXImage> spSource = TwoColourImage(64, 48);
    // Mixing the band at half opacity adds two blended colours, so the decoders are compared on
    // more than flat red and blue.
    const RECT rcBand{0, 10, 64, 20};
    ASSERT_TRUE(spSource->FillRect(&rcBand, RGB(20, 200, 90), 255, 128));
    ASSERT_TRUE(spSource->SaveJpeg(PathOf("photo.jpg"), 85));

    std::unique_ptr<CVXImage> spDirect = NewImage();
    std::unique_ptr<CVXImage> spLoader = NewImage();
    ASSERT_TRUE(spDirect->LoadFile(PathOf("photo.jpg")));
    // The box equals the natural size, so nothing is scaled and the pixels can be compared one to
    // one.
    ASSERT_TRUE(spLoader->LoadFile(PathOf("photo.jpg"), 64, 48));
    ASSERT_EQ(64, spDirect->GetWidth());
    ASSERT_EQ(48, spDirect->GetHeight());
    // Equality is exact although JPEG is lossy, because both images decode the same file. ASSERT_
    // stops at the first difference instead of reporting up to 3072 of them.
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(spLoader->GetPixel(x, y), spDirect->GetPixel(x, y)) << x << ", " << y;
    }
    EXPECT_EQ(0xFFu, spDirect->GetPixel(5, 5) >> 24) << "a JPEG is opaque";

    // The data opens with genuine JPEG start markers, so the failure comes from what follows them
    // and not from an unknown format.
    const char aDamaged[] = "\xFF\xD8\xFF\xE0 not the rest of a JPEG";
    EXPECT_FALSE(spDirect->LoadMemory(aDamaged, sizeof aDamaged));
    EXPECT_EQ(64, spDirect->GetWidth()) << "a failed load keeps the image";
}

} // namespace
