/*
 * Checks the GIF reader against files that WriteGif builds in memory. ReadGifHeader has to succeed
 * first, because the SGifInfo it fills is handed to CountGifGraphicBlocks and ExtractGifFrames for
 * their walk over the blocks. The count and the extracted frames must agree, even for a file cut
 * short, and an extracted frame must decode without the rest of the file. The conversion of delays
 * to milliseconds is tested by itself.
 */
#include <gtest/gtest.h>

#include "platform/gdi/GdiObject.h"
#include "support/TestGifWriter.h"
#include "ui/skins/engine/GifFrames.h"
#include "ui/skins/engine/PictureDecoder.h"

using gif_test::SFrame;
using gif_test::SGif;

namespace {

SGif ThreeFrames()
{
    SGif gif;
    gif.nWidth = 6;
    gif.nHeight = 5;
    gif.nBackground = 2;
    gif.bLoop = true;
    gif.bComment = true;
    // Order of the values: left, top, width, height, palette index, delay in hundredths, disposal.
    // The second frame thus covers x 1 to 3 and y 2 to 3 of the 6x5 screen.
    gif.aFrames = {{0, 0, 6, 5, 1, 0, 0}, {1, 2, 3, 2, 2, 10, 2}, {2, 1, 4, 3, 3, 50, 3, 0}};
    return gif;
}

TEST(GifFramesTest, TheHeaderGivesTheScreenSizeTableAndBackground)
{
    const std::vector<uint8_t> aData = gif_test::WriteGif(ThreeFrames());
    SGifInfo info;
    ASSERT_TRUE(ReadGifHeader(aData.data(), aData.size(), info));
    EXPECT_EQ(6, info.nWidth);
    EXPECT_EQ(5, info.nHeight);
    EXPECT_EQ(12u, info.nColorTableBytes);
    // The signature takes 6 bytes, the screen descriptor 7 and the four colours 3 each, so the
    // first block is at 6 + 7 + 12 = 25.
    EXPECT_EQ(25u, info.nFirstBlock);
    EXPECT_EQ(0x00FF00u, info.nBackground); // green, as 0xBBGGRR

    // With 14 bytes the buffer is longer than the 13 of a GIF's fixed head, so its length alone is
    // no ground for the refusal.
    const uint8_t aNotGif[] = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(ReadGifHeader(aNotGif, sizeof(aNotGif), info));
}

TEST(GifFramesTest, TheWalkFindsEachFrameWithItsPlaceDelayAndDisposal)
{
    struct SCase {
        const char* pszName;
        std::vector<SFrame> aFrames;
        int nGraphics;
    };
    // In the second case the first image leaves delay and disposal at the defaults of SFrame, and
    // the walk must report those same values. In the third, a plain text block between two images
    // counts as a graphic, giving 3.
    const std::vector<SCase> aCases = {
        {"one image", {{0, 0, 4, 4, 1}}, 1},
        {"image without control", {{0, 0, 4, 4, 1}, {1, 1, 2, 2, 2, 7, 1}}, 2},
        {"plain text counts", {{0, 0, 4, 4, 1, 5}, {0, 0, 4, 4, 0, 5, 0, -1, true}, {0, 0, 2, 2, 3, 5}}, 3},
    };
    for (const SCase& testCase : aCases) {
        SCOPED_TRACE(testCase.pszName);
        SGif gif;
        gif.bComment = true;
        gif.aFrames = testCase.aFrames;
        const std::vector<uint8_t> aData = gif_test::WriteGif(gif);
        SGifInfo info;
        ASSERT_TRUE(ReadGifHeader(aData.data(), aData.size(), info));
        EXPECT_EQ(testCase.nGraphics, CountGifGraphicBlocks(aData.data(), aData.size(), info));
        const std::vector<SGifFrame> aFrames = ExtractGifFrames(aData.data(), aData.size(), info);
        // Must stop the test on a mismatch, since the loop below indexes the written frames by the
        // position of the extracted ones.
        ASSERT_EQ(testCase.aFrames.size(), aFrames.size());
        for (size_t i = 0; i < aFrames.size(); ++i) {
            const SFrame& written = testCase.aFrames[i];
            EXPECT_EQ(written.nDelay, aFrames[i].nDelay);
            EXPECT_EQ(written.nDisposal, aFrames[i].nDisposal);
            if (!written.bPlainText) {
                EXPECT_EQ(written.nLeft, aFrames[i].nLeft);
                EXPECT_EQ(written.nTop, aFrames[i].nTop);
                EXPECT_EQ(written.nWidth, aFrames[i].nWidth);
                EXPECT_EQ(written.nHeight, aFrames[i].nHeight);
            }
            // Each frame is a GIF of its own: the file's head, the frame's blocks, the trailer.
            ASSERT_GT(aFrames[i].aData.size(), info.nFirstBlock + 1);
            EXPECT_TRUE(std::equal(aData.begin(), aData.begin() + 25, aFrames[i].aData.begin()));
            EXPECT_EQ(';', aFrames[i].aData.back());
        }
    }
}

TEST(GifFramesTest, ReWrappedFramesDecodeAlone)
{
    const std::vector<uint8_t> aData = gif_test::WriteGif(ThreeFrames());
    SGifInfo info;
    ASSERT_TRUE(ReadGifHeader(aData.data(), aData.size(), info));
    const std::vector<SGifFrame> aFrames = ExtractGifFrames(aData.data(), aData.size(), info);
    ASSERT_EQ(3u, aFrames.size());
    for (const SGifFrame& frame : aFrames) {
        int cx = 0, cy = 0;
        // The caller owns the returned bitmap and deletes it at the end of each round.
        HBITMAP hBitmap = DecodePictureBitmap(frame.aData.data(), frame.aData.size(), cx, cy);
        ASSERT_NE(nullptr, hBitmap);
        // The frame alone, or composed at its place on the whole screen.
        EXPECT_TRUE((cx == frame.nWidth && cy == frame.nHeight) || (cx == info.nWidth && cy == info.nHeight))
            << cx << "x" << cy;
        DeleteObject(hBitmap);
    }
}

TEST(GifFramesTest, AFileCutAtAnyOffsetYieldsOnlyWholeFrames)
{
    const std::vector<uint8_t> aFull = gif_test::WriteGif(ThreeFrames());
    for (size_t nSize = 0; nSize < aFull.size(); ++nSize) {
        // A copy of exactly nSize bytes, so ASan sees any read past the cut.
        const std::vector<uint8_t> aCut(aFull.begin(), aFull.begin() + static_cast<long>(nSize));
        SGifInfo info;
        if (!ReadGifHeader(aCut.data(), aCut.size(), info))
            continue;
        const int nGraphics = CountGifGraphicBlocks(aCut.data(), aCut.size(), info);
        const std::vector<SGifFrame> aFrames = ExtractGifFrames(aCut.data(), aCut.size(), info);
        // At one byte short only the trailer is missing, so all three frames are still whole. A
        // shorter cut also takes the end of the last image's data, which leaves two at most.
        EXPECT_LE(nGraphics, nSize + 1 < aFull.size() ? 2 : 3) << nSize;
        EXPECT_EQ(static_cast<size_t>(nGraphics), aFrames.size()) << nSize;
    }
    // A byte that starts no block ends the walk there.
    std::vector<uint8_t> aBad = aFull;
    SGifInfo info;
    ASSERT_TRUE(ReadGifHeader(aBad.data(), aBad.size(), info));
    // Blocks start with ',', '!' or ';'. The header is left untouched, so the info read before the
    // change still fits the data.
    aBad[info.nFirstBlock] = 'x';
    EXPECT_EQ(0, CountGifGraphicBlocks(aBad.data(), aBad.size(), info));
    EXPECT_TRUE(ExtractGifFrames(aBad.data(), aBad.size(), info).empty());
}

TEST(GifFramesTest, ShortDelaysPlayAtATenthOfASecond)
{
    // The border lies between 4, which becomes 100 ms rather than 40, and 5, which is taken as
    // written: 5 * 10 = 50.
    const std::pair<int, int> aCases[] = {{-1, 100}, {0, 100}, {4, 100}, {5, 50}, {10, 100}, {50, 500}};
    for (const auto& [nDelay, nMs] : aCases)
        EXPECT_EQ(nMs, GifFrameDelayMs(nDelay)) << nDelay;
}

} // namespace
