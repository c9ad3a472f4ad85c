// Lossless JPEG rotation: the turned picture is the original's pixels moved, four quarter
// turns give the picture back, partial edge blocks are trimmed only where they would move,
// and what cannot be turned leaves the file as it was.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "JpegTestSupport.h"
#include "support/ChildProcess.h"
#include "support/HalvoraTest.h"
#include "ui/main/handlers/LosslessJpeg.h"

namespace {

class LosslessJpegTest : public CHalvoraTest {
protected:
    static std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& aBytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(aBytes.data()), std::streamsize(aBytes.size()));
    }
    // Uses EXPECT because a fatal assertion needs a function returning void; after a failed turn
    // the caller gets whatever aOut holds.
    static std::vector<uint8_t> Turn(const std::vector<uint8_t>& aJpeg, int nAngle)
    {
        std::vector<uint8_t> aOut;
        EXPECT_TRUE(RotateJpegData(aJpeg, nAngle, aOut)) << nAngle;
        return aOut;
    }
    // The largest difference of any channel over the bytes both pictures have; 0 means those bytes
    // are identical. The sizes themselves are not compared.
    static int MaxDifference(const STestImage& a, const STestImage& b)
    {
        int nMax = 0;
        for (size_t i = 0; i < a.aRgb.size() && i < b.aRgb.size(); ++i)
            nMax = std::max(nMax, std::abs(int(a.aRgb[i]) - int(b.aRgb[i])));
        return nMax;
    }
};

TEST_F(LosslessJpegTest, TurnsMovePixelsAndTrimOnlyTheEdgesThatMove)
{
    // 40 x 24 with 16 x 16 MCUs: the 8-pixel partial rows and columns.
    const std::vector<uint8_t> aJpeg = MakeTestJpeg(40, 24);
    const STestImage original = DecodeTestJpeg(aJpeg);
    struct SCase {
        int nAngle;
        int nWidth;
        int nHeight;
    };
    // 40 is two MCUs plus 8 pixels and 24 is one plus 8. A turn by 90 moves the bottom edge to the
    // left, so the height is cut to 16 and the result is 16 x 40. A turn by 270 moves the right
    // edge to the top, so the width is cut to 32 and the result is 24 x 32. A turn by 180 moves
    // both edges, giving 32 x 16.
    for (const SCase& c : {SCase{90, 16, 40}, SCase{270, 24, 32}, SCase{180, 32, 16}}) {
        const STestImage turned = DecodeTestJpeg(Turn(aJpeg, c.nAngle));
        ASSERT_EQ(turned.nWidth, c.nWidth) << c.nAngle;
        ASSERT_EQ(turned.nHeight, c.nHeight) << c.nAngle;
        // A pixel away from block edges keeps its colour closely (chroma is re-upsampled).
        const int x = 4;
        const int y = 12;
        int sx = 0;
        int sy = 0;
        // Finds the source of the turned pixel (4, 12), mirroring within the trimmed size rather
        // than the original one: (12, 11) for 90, (19, 4) for 270 and (27, 3) for 180.
        if (c.nAngle == 90) {
            sx = y;
            sy = 16 - 1 - x;
        } else if (c.nAngle == 270) {
            sx = 32 - 1 - y;
            sy = x;
        } else {
            sx = 32 - 1 - x;
            sy = 16 - 1 - y;
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(turned.At(x, y)[k], original.At(sx, sy)[k], 24) << c.nAngle << " channel " << k;
    }
}

TEST_F(LosslessJpegTest, FourQuarterTurnsGiveThePictureBackExactly)
{
    // 48 x 32 is exactly 3 x 2 MCUs, so no turn trims anything and the pixels can be expected back
    // with a difference of 0.
    const std::vector<uint8_t> aJpeg = MakeTestJpeg(48, 32);
    std::vector<uint8_t> aTurned = aJpeg;
    for (int i = 0; i < 4; ++i)
        aTurned = Turn(aTurned, 90);
    EXPECT_EQ(MaxDifference(DecodeTestJpeg(aTurned), DecodeTestJpeg(aJpeg)), 0);
    EXPECT_EQ(MaxDifference(DecodeTestJpeg(Turn(Turn(aJpeg, 180), 180)), DecodeTestJpeg(aJpeg)), 0);
    EXPECT_EQ(MaxDifference(DecodeTestJpeg(Turn(Turn(aJpeg, 90), 270)), DecodeTestJpeg(aJpeg)), 0);
    const std::vector<uint8_t> aOut = Turn(aJpeg, 90);
    const std::string strOut(aOut.begin(), aOut.end());
    EXPECT_NE(strOut.find("kept"), std::string::npos) << "the comment marker is kept";
}

TEST_F(LosslessJpegTest, WhatCannotBeTurnedLeavesTheFileAsItWas)
{
    const std::filesystem::path pathJpeg = HomePath() / "photo.jpg";
    const std::vector<uint8_t> aJpeg = MakeTestJpeg(32, 32);
    WriteFile(pathJpeg, aJpeg);
    std::vector<uint8_t> aOut;
    // The angle is refused both for bytes in memory and for a file; that the file is unchanged is
    // checked further down, after the other refusals.
    EXPECT_FALSE(RotateJpegData(aJpeg, 45, aOut));
    EXPECT_FALSE(RotateJPEG(CWString::FromUtf8(pathJpeg.string()), 45));
    // A JPEG cut short is refused without touching the file.
    const std::filesystem::path pathCut = HomePath() / "cut.jpg";
    const std::vector<uint8_t> aCut(aJpeg.begin(), aJpeg.begin() + std::ptrdiff_t(aJpeg.size() / 3));
    WriteFile(pathCut, aCut);
    EXPECT_FALSE(RotateJPEG(CWString::FromUtf8(pathCut.string()), 90));
    EXPECT_EQ(ReadFile(pathCut), aCut);
    const std::filesystem::path pathText = HomePath() / "text.jpg";
    WriteFile(pathText, {'n', 'o', 't'});
    EXPECT_FALSE(RotateJPEG(CWString::FromUtf8(pathText.string()), 90));
    EXPECT_EQ(ReadFile(pathJpeg), aJpeg);
    EXPECT_FALSE(RotateJPEG(CWString::FromUtf8((HomePath() / "missing.jpg").string()), 90));
    // A picture smaller than one MCU in the edge that would move has nothing left to turn.
    EXPECT_FALSE(RotateJpegData(MakeTestJpeg(8, 8), 180, aOut));
}

// The kill races with the rotation, so both outcomes are accepted: the untouched original or the
// complete turned picture, but never a partial file.
TEST_F(LosslessJpegTest, KillingTheProcessDuringARotationLeavesTheOriginalWhole)
{
    const std::filesystem::path pathJpeg = HomePath() / "large.jpg";
    // A large picture makes the rotation take longer, so the kill has a better chance of landing
    // in the middle of it.
    const std::vector<uint8_t> aJpeg = MakeTestJpeg(2400, 1600);
    WriteFile(pathJpeg, aJpeg);
    int anPipe[2] = {-1, -1};
    ASSERT_EQ(::pipe(anPipe), 0);
    const pid_t nChild = StartChildProcess([&] {
        ::close(anPipe[0]);
        // Sent just before the rotation starts, so the parent does not kill a child that has yet
        // to get there.
        const char chStarted = 's';
        (void)::write(anPipe[1], &chStarted, 1);
        return RotateJPEG(CWString::FromUtf8(pathJpeg.string()), 90) ? 0 : 1;
    });
    ASSERT_GT(nChild, 0);
    ::close(anPipe[1]);
    char chStarted = 0;
    // Blocks until the child reports. With the parent's own write end closed, a child that died
    // early gives end of file here instead of a wait without end.
    ASSERT_EQ(::read(anPipe[0], &chStarted, 1), 1);
    ::close(anPipe[0]);
    ::kill(nChild, SIGKILL);
    // The status tells which side won: a child ended by the signal, or one that finished first.
    const int nStatus = WaitForChildProcess(nChild);
    const std::vector<uint8_t> aAfter = ReadFile(pathJpeg);
    if (WIFSIGNALED(nStatus)) {
        EXPECT_EQ(aAfter, aJpeg) << "the original is readable and identical";
    } else {
        // The rotation won the race: the file is the whole turned picture.
        const STestImage turned = DecodeTestJpeg(aAfter);
        // 1600 is 100 whole MCUs, so the old height becomes the new width untrimmed.
        EXPECT_EQ(turned.nWidth, 1600);
    }
    // Checked for both outcomes: whichever picture is there must decode to pixels.
    EXPECT_EQ(DecodeTestJpeg(aAfter).aRgb.empty(), false);
}

} // namespace
