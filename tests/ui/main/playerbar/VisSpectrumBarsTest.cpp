/*
 * Checks the spectrum analyser from end to end by measuring its bars in the pixels it draws. A
 * test writes a synthetic tone into a shared memory block, the reader takes it in, and the
 * analyser built on that reader draws onto a flat background. The fixture's block and reader are
 * shared by the analysers of a test, so a tone has to be written before the first drawing. Time
 * moves through the test clock, which lets data grow stale without waiting.
 */
#include "ui/main/playerbar/VisSpectrumBars.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/base/ThreadId.h"
#include "platform/base/Time.h"
#include "support/HalvoraTest.h"
#include "system/ipc/SharedMemoryName.h"

namespace {

// The pixel form of RGB(0, 255, 0), the colour the tests give the bars. Columns counts exact
// matches, so a bar drawn in another colour measures 0.
constexpr uint32_t kBar = 0xFF00FF00;
constexpr uint32_t kSpectrumBackground = 0xFF102030;

class VisSpectrumBarsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The name holds this process's id, so test processes running side by side keep separate
        // blocks. The block is mapped before the reader opens number 0, which is the same number
        // as in the name.
        ASSERT_TRUE(m_block.Map(GetUserSharedMemoryName(GetVisualizationBlockName(int(GetCurrentProcessId()), 0)),
                                kVisualizationBlockSize, CSharedMemoryMapping::EOpen::OpenOrCreate));
        ASSERT_TRUE(m_reader.Open(0));
    }
    void TearDown() override
    {
        m_block.Unmap(true);
        CHalvoraTest::TearDown();
    }
    // A tone of nCycles per 1024 samples in one channel, silence in the other.
    void WriteTone(int nChannel, double dCycles, double dAmplitude = 12)
    {
        // The channels lie one after the other, so channel 1 starts at kVisualizationSamples.
        // Starting from zeros is what keeps the other channel silent.
        std::vector<int8_t> anWaveforms(kVisualizationWaveformBytes, 0);
        for (int i = 0; i < kVisualizationSamples; ++i)
            anWaveforms[nChannel * kVisualizationSamples + i] = int8_t(
                std::lround(dAmplitude * std::sin(2 * std::numbers::pi * dCycles * i / kVisualizationSamples)));
        WriteVisualizationBlock(m_block.GetView(), anWaveforms.data(), 0, GetTickCount());
        m_reader.Update(GetTickCount());
    }
    // The height of each bar column of the picture.
    static std::vector<int> Columns(const SPixelPicture& image)
    {
        std::vector<int> anHeights;
        // A bar is one pixel wide with a one pixel gap, so a picture 80 pixels wide gives 40
        // columns.
        for (int x = 0; x < image.nWidth; x += 2) {
            int nHeight = 0;
            for (int y = 0; y < image.nHeight; ++y)
                nHeight += image.anPixels[size_t(y) * size_t(image.nWidth) + size_t(x)] == kBar ? 1 : 0;
            anHeights.push_back(nHeight);
        }
        return anHeights;
    }
    // The index of the first tallest bar; with bars of equal height, or all at zero, the leftmost
    // wins.
    static int Tallest(const std::vector<int>& anHeights)
    {
        return int(std::max_element(anHeights.begin(), anHeights.end()) - anHeights.begin());
    }
    std::vector<int> DrawColumns(CVisSpectrumBars& bars, int nWidth, int nHeight, bool bUpdate = true)
    {
        SPixelPicture background;
        background.SetSize(nWidth, nHeight);
        std::fill(background.anPixels.begin(), background.anPixels.end(), kSpectrumBackground);
        // The rectangle starts at (10, 5), yet Columns reads the picture from its own corner: the
        // image is relative to the rectangle, not to the window.
        EXPECT_TRUE(bars.PrepareSurface(&background, 10, 5, 10 + nWidth, 5 + nHeight));
        EXPECT_EQ(1, bars.Draw(10, 5, 10 + nWidth, 5 + nHeight, bUpdate));
        return Columns(bars.GetImage());
    }

    CSharedMemoryMapping m_block;
    CVisDataReader m_reader;
};

// The bar whose bins (320 x (i/n)^2.2 up to 320 x ((i+1)/n)^2.2) hold the tone is the tallest;
// the mirrored analyser shows the left channel highest bin first, the normal one the right.
TEST_F(VisSpectrumBarsTest, TheTonesBarIsTallestOnItsChannelsSide)
{
    struct SCase {
        bool bMirrored;
        int nChannel;
        double dCycles;
    };
    constexpr int kWidth = 80;
    constexpr int kBars = kWidth / 2;
    for (const SCase& test : {SCase{false, 1, 23.2}, SCase{true, 0, 23.2}, SCase{false, 1, 150}, SCase{true, 0, 60}}) {
        SCOPED_TRACE(test.dCycles);
        WriteTone(test.nChannel, test.dCycles);
        CVisSpectrumBars bars(m_reader, test.bMirrored);
        bars.SetColor(RGB(0, 255, 0));
        const std::vector<int> anHeights = DrawColumns(bars, kWidth, 30);
        ASSERT_EQ(size_t(kBars), anHeights.size());
        // The bar formula turned round. For 23.2 cycles: 24 / 320 = 0.075, to the power 1 / 2.2
        // about 0.308, times 40 bars 12.3, rounded up 13, less one gives bar 12. That bar spans
        // bins 22.6 to 27.0. Mirrored, it stands in column 39 - 12 = 27.
        const int nBar = int(std::ceil(kBars * std::pow((std::floor(test.dCycles) + 1) / 320.0, 1 / 2.2))) - 1;
        const int nColumn = test.bMirrored ? kBars - 1 - nBar : nBar;
        EXPECT_NEAR(nColumn, Tallest(anHeights), 1);
        EXPECT_GT(anHeights[size_t(Tallest(anHeights))], 10);
        EXPECT_EQ(kSpectrumBackground, bars.GetImage().anPixels[1]) << "the gap keeps the background";

        CVisSpectrumBars other(m_reader, !test.bMirrored);
        const std::vector<int> anOther = DrawColumns(other, kWidth, 30);
        EXPECT_EQ(0, anOther[size_t(Tallest(anOther))]) << "the silent channel";
    }
}

// Bars fall ever faster once the data goes: gone within a dozen updates; drawing without an
// update keeps them where they stand.
TEST_F(VisSpectrumBarsTest, BarsFallEverFasterAndStayWithoutAnUpdate)
{
    WriteTone(1, 40, 30);
    CVisSpectrumBars bars(m_reader, false);
    bars.SetColor(RGB(0, 255, 0));
    const int nTallest = Tallest(DrawColumns(bars, 60, 40));
    const int nFull = DrawColumns(bars, 60, 40, false)[size_t(nTallest)];
    ASSERT_GT(nFull, 10);
    // One millisecond past the fresh limit and no new write, so this update finds the data stale
    // and the bars start to fall.
    Clock().Advance(kVisualizationFreshMs + 1);
    m_reader.Update(GetTickCount());
    std::vector<int> anFalls;
    int nLast = nFull;
    int nUpdates = 0;
    // The limit of 40 ends the loop even if the bars fail to come to rest.
    while (!bars.IsResting() && nUpdates < 40) {
        const int nNow = DrawColumns(bars, 60, 40)[size_t(nTallest)];
        anFalls.push_back(nLast - nNow);
        nLast = nNow;
        ++nUpdates;
    }
    EXPECT_TRUE(bars.IsResting());
    EXPECT_LE(nUpdates, 12);
    ASSERT_GE(anFalls.size(), 4U);
    // The last step can be cut short where the bar meets the bottom, so the one before it is
    // compared.
    EXPECT_LE(anFalls[0], anFalls[anFalls.size() - 2]) << "the fall speeds up";
}

// One pixel makes no bar; a width change starts the bars from zero.
TEST_F(VisSpectrumBarsTest, WidthSetsTheBarCount)
{
    WriteTone(1, 40, 30);
    CVisSpectrumBars bars(m_reader, false);
    bars.SetColor(RGB(0, 255, 0));
    EXPECT_TRUE(DrawColumns(bars, 1, 10) == std::vector<int>{0});
    EXPECT_TRUE(bars.IsResting()) << "no bars";
    DrawColumns(bars, 60, 40);
    EXPECT_FALSE(bars.IsResting());
    // Width 62 makes 31 bars. Without an update no new data raises them, so zeros prove that the
    // old heights were dropped.
    EXPECT_EQ(std::vector<int>(31, 0), DrawColumns(bars, 62, 40, false)) << "new width, bars from zero";
    SPixelPicture none;
    EXPECT_FALSE(bars.PrepareSurface(&none, 0, 0, 0, 10));
}

} // namespace
