// Image objects: loading into a box (decoded at the fitted size), the checkerboard flatten,
// sharpening, rotated drawing and trimming to the content.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/WString.h"
#include "support/HalvoraTest.h"
#include "system/modules/IToolsImage.h"
#include "system/tools/Image.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Pixels are held as 0xAARRGGBB, so a shift of 0 gives blue, 16 red and 24 alpha. A COLORREF has
// red in its lowest byte, so the two cannot be compared directly.
int Channel(uint32_t nPixel, int nShift)
{
    return static_cast<int>((nPixel >> nShift) & 0xFF);
}

class ImageOperationsTest : public CHalvoraTest {
protected:
    // The check is not fatal, since ASSERT cannot be used in a function that returns a value. A
    // missing module is reported here and the caller then gets null.
    std::unique_ptr<CVXImage> NewImage()
    {
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        EXPECT_NE(spImage, nullptr) << "VXTools.so should be in the module folder";
        return spImage;
    }

    std::u16string Path(const std::string& strName) const
    {
        return CWString::FromUtf8((HomePath() / strName).string()).GetString();
    }
};

TEST_F(ImageOperationsTest, LoadIntoABoxFitsKeepsAspectAndNeverEnlarges)
{
    std::unique_ptr<CVXImage> spSource = NewImage();
    ASSERT_TRUE(spSource->CreateBlank(4000, 3000, kRed, 255));
    // The right and bottom edges are exclusive, so blue fills columns 2000 to 3999 and the left
    // half stays red.
    const RECT rcRight{2000, 0, 4000, 3000};
    spSource->FillRect(&rcRight, kBlue);
    ASSERT_TRUE(spSource->SaveJpeg(Path("big.jpg"), 90));
    // The JPEG is already saved, so the same image can be reused. Its new 3:1 shape tests a box
    // whose width alone sets the scale.
    ASSERT_TRUE(spSource->Resize(300, 100, false, false));
    ASSERT_TRUE(spSource->SavePng(Path("wide.png")));

    struct SCase {
        const char* pszFile;
        int nBoxWidth;
        int nBoxHeight;
        int nWidth;
        int nHeight;
    };
    // The smaller of the two ratios sets the scale. For 4000x3000 in 400x400 it is 400 / 4000 =
    // 0.1, which gives 400x300. A box of 0 by 0 sets no limit, and a box larger than the picture
    // leaves its size alone.
    const SCase aCases[] = {
        {"big.jpg", 400, 400, 400, 300},     {"big.jpg", 64, 64, 64, 48},     {"big.jpg", 0, 0, 4000, 3000},
        {"big.jpg", 5000, 5000, 4000, 3000}, {"wide.png", 150, 150, 150, 50}, {"wide.png", 400, 400, 300, 100},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(std::string(c.pszFile) + " in " + std::to_string(c.nBoxWidth));
        std::unique_ptr<CVXImage> spFile = NewImage();
        ASSERT_TRUE(spFile->LoadFile(Path(c.pszFile), c.nBoxWidth, c.nBoxHeight));
        EXPECT_EQ(spFile->GetWidth(), c.nWidth);
        EXPECT_EQ(spFile->GetHeight(), c.nHeight);
        // Left red, right blue after the scaled decode too.
        EXPECT_GT(Channel(spFile->GetPixel(c.nWidth / 5, c.nHeight / 2), 16), 200);
        // One fifth and four fifths of the width lie far from the colour edge in the middle, where
        // scaling mixes red and blue. The limit of 200 leaves room for JPEG losses.
        EXPECT_GT(Channel(spFile->GetPixel(c.nWidth * 4 / 5, c.nHeight / 2), 0), 200);

        std::ifstream in(HomePath() / c.pszFile, std::ios::binary);
        const std::vector<char> aBytes((std::istreambuf_iterator<char>(in)), {});
        // Loading the same bytes from memory must fit them into the box just as loading the file
        // does.
        std::unique_ptr<CVXImage> spMemory = NewImage();
        ASSERT_TRUE(spMemory->LoadMemory(aBytes.data(), aBytes.size(), c.nBoxWidth, c.nBoxHeight));
        EXPECT_EQ(spMemory->GetWidth(), c.nWidth);
        EXPECT_EQ(spMemory->GetHeight(), c.nHeight);
    }

    // Neither a file with other content nor a missing one may leave the image valid.
    std::unique_ptr<CVXImage> spBad = NewImage();
    std::ofstream(HomePath() / "bad.jpg") << "not a picture";
    EXPECT_FALSE(spBad->LoadFile(Path("bad.jpg"), 100, 100));
    EXPECT_FALSE(spBad->LoadFile(Path("missing.jpg"), 100, 100));
    EXPECT_FALSE(spBad->IsValid());
}

TEST_F(ImageOperationsTest, FlattenPutsTransparencyOnCheckerCells)
{
    std::unique_ptr<CVXImage> spImage = NewImage();
    // Starts fully transparent, so the areas not filled below show the checker cells alone.
    ASSERT_TRUE(spImage->CreateBlank(32, 16, 0, 0));
    const RECT rcOpaque{16, 8, 32, 16};
    spImage->FillRect(&rcOpaque, kRed, 255);
    const RECT rcHalf{0, 8, 8, 16};
    spImage->FillRect(&rcHalf, kBlue, 128);
    // With cells of 8 pixels, (0, 0) falls in a white cell and (8, 0) in the grey one beside it.
    // Pixel (15, 7) is the last corner of that same grey cell.
    ASSERT_TRUE(spImage->FlattenOnCheckerboard(8, RGB(255, 255, 255), RGB(0xCC, 0xCC, 0xCC)));
    EXPECT_FALSE(spImage->HasAlpha());
    EXPECT_EQ(spImage->GetPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(spImage->GetPixel(8, 0), 0xFFCCCCCCu);
    EXPECT_EQ(spImage->GetPixel(15, 7), 0xFFCCCCCCu);
    EXPECT_EQ(spImage->GetPixel(20, 12), 0xFFFF0000u) << "opaque pixels stay";
    // Half-transparent blue over the grey cell at (0, 8).
    const uint32_t nBlend = spImage->GetPixel(2, 10);
    // Alpha 128 is about one half, so blue is near (255 + 204) / 2 = 229 and red near 204 / 2 =
    // 102. The tolerance of 3 covers rounding.
    EXPECT_NEAR(Channel(nBlend, 0), (255 + 0xCC) / 2, 3);
    EXPECT_NEAR(Channel(nBlend, 16), 0xCC / 2, 3);
    // A cell size of 0 is refused with false.
    EXPECT_FALSE(spImage->FlattenOnCheckerboard(0, 0, 0));
}

TEST_F(ImageOperationsTest, SharpenRaisesEdgeContrastOnly)
{
    std::unique_ptr<CVXImage> spImage = NewImage();
    ASSERT_TRUE(spImage->CreateBlank(10, 10, RGB(100, 100, 100), 255));
    // Puts the edge between columns 4 and 5, with 100 on the left and 160 on the right.
    const RECT rcRight{5, 0, 10, 10};
    spImage->FillRect(&rcRight, RGB(160, 160, 160));
    std::unique_ptr<CVXImage> spCopy = NewImage();
    // The copy is taken before any sharpening and serves as the reference for pixels that must not
    // change.
    ASSERT_TRUE(spCopy->CopyFrom(spImage.get()));

    // An amount of 0 succeeds and leaves the pixel beside the edge as it was.
    ASSERT_TRUE(spImage->Sharpen(0));
    EXPECT_EQ(spImage->GetPixel(4, 5), spCopy->GetPixel(4, 5));
    ASSERT_TRUE(spImage->Sharpen(80));
    EXPECT_LT(Channel(spImage->GetPixel(4, 5), 0), 100) << "the dark side of the edge darkens";
    EXPECT_GT(Channel(spImage->GetPixel(5, 5), 0), 160) << "the light side lightens";
    // Column 1 is three pixels from the edge and its neighbours have the same grey, so there is no
    // contrast to raise.
    EXPECT_EQ(spImage->GetPixel(1, 5), spCopy->GetPixel(1, 5)) << "flat areas stay";
    // This pixel lies right beside the edge too and is kept only because it is in the first row.
    EXPECT_EQ(spImage->GetPixel(4, 0), spCopy->GetPixel(4, 0)) << "the border row is kept";
    EXPECT_FALSE(spImage->HasAlpha());
}

TEST_F(ImageOperationsTest, RotatedDrawingAndTrimming)
{
    std::unique_ptr<CVXImage> spSource = NewImage();
    ASSERT_TRUE(spSource->CreateBlank(20, 10, kRed, 255));
    std::unique_ptr<CVXImage> spTarget = NewImage();
    ASSERT_TRUE(spTarget->CreateBlank(40, 40, 0, 0));
    // Turned a quarter clockwise around (20, 20): 10 wide and 20 high.
    ASSERT_TRUE(spTarget->DrawImageRotated(*spSource, 20, 20, 1.0, 90, 255));
    // The turned image covers about columns 15 to 25 and rows 10 to 30, so (20, 12) is inside and
    // (12, 20) outside. Without the turn it would be the other way round.
    EXPECT_EQ(spTarget->GetPixel(20, 12) >> 24, 0xFFu);
    EXPECT_EQ(spTarget->GetPixel(12, 20) >> 24, 0u);
    // An image cannot be drawn onto itself.
    EXPECT_FALSE(spTarget->DrawImageRotated(*spTarget, 20, 20, 1.0, 0, 255));

    // Cuts the 40x40 target down to the turned image. The tolerance of 2 allows for soft edges
    // from the rotation.
    ASSERT_TRUE(spTarget->TrimToContent());
    EXPECT_NEAR(spTarget->GetWidth(), 10, 2);
    EXPECT_NEAR(spTarget->GetHeight(), 20, 2);

    std::unique_ptr<CVXImage> spEmpty = NewImage();
    ASSERT_TRUE(spEmpty->CreateBlank(8, 8, 0, 0));
    // With no visible pixel there is nothing to trim to: the call returns false and the size is
    // kept.
    EXPECT_FALSE(spEmpty->TrimToContent());
    EXPECT_EQ(spEmpty->GetWidth(), 8);
}

} // namespace
