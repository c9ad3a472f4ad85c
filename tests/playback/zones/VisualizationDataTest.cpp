/*
 * Checks how a zone's visualization data is read from shared memory. The fixture plays the
 * engine's part: it creates zone 0's block under this process's id and writes tones into it with a
 * chosen tick. A reader opens a zone, and Update copies the waveforms and computes one spectrum
 * per channel, or zeroes both when the tick is not fresh. Since a tone's cycle count is also the
 * bin where it peaks, the tests can tell the channels apart by their peaks.
 */
#include "playback/zones/VisualizationData.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/base/ThreadId.h"
#include "platform/base/Time.h"
#include "support/HalvoraTest.h"
#include "system/ipc/SharedMemoryName.h"

namespace {

// Both waveforms: a tone of nLeftCycles per 1024 samples on the left, nRightCycles on the right.
std::vector<int8_t> ToneWaveforms(int nLeftCycles, int nRightCycles)
{
    std::vector<int8_t> anWaveforms(kVisualizationWaveformBytes);
    // The left channel fills the first half of the buffer and the right channel the second.
    // Rounding lets the amplitude of 20 survive as a sample value of exactly 20.
    for (int i = 0; i < kVisualizationSamples; ++i) {
        const double dPhase = 2 * std::numbers::pi * i / kVisualizationSamples;
        anWaveforms[i] = int8_t(std::lround(20 * std::sin(dPhase * nLeftCycles)));
        anWaveforms[kVisualizationSamples + i] = int8_t(std::lround(20 * std::sin(dPhase * nRightCycles)));
    }
    return anWaveforms;
}

// On a tie the first bin wins, so a spectrum of zeros gives 0. The stale cases rely on that.
int PeakBin(const CVisDataWriter::CSpectrum& spectrum)
{
    return int(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
}

bool BlockExists(int nZone)
{
    // The probe opens with OpenExisting, because OpenOrCreate would make the very block it is
    // asked about.
    CSharedMemoryMapping probe;
    return probe.Map(GetUserSharedMemoryName(GetVisualizationBlockName(int(GetCurrentProcessId()), nZone)),
                     kVisualizationBlockSize, CSharedMemoryMapping::EOpen::OpenExisting);
}

class VisualizationDataTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The block must exist before a reader opens zone 0, or the reader would make its own and
        // IsOwnBlock would be true.
        ASSERT_TRUE(m_block.Map(GetUserSharedMemoryName(GetVisualizationBlockName(int(GetCurrentProcessId()), 0)),
                                kVisualizationBlockSize, CSharedMemoryMapping::EOpen::OpenOrCreate));
    }
    void TearDown() override
    {
        m_block.Unmap(true);
        CHalvoraTest::TearDown();
    }
    void Write(DWORD dwTick) { WriteVisualizationBlock(m_block.GetView(), ToneWaveforms(10, 100).data(), 7, dwTick); }

    CSharedMemoryMapping m_block;
};

// The engine's data counts while at most 500 ms old; older, or stamped in the future, it is
// stale and zeroes the copies once.
TEST_F(VisualizationDataTest, ReadsTheZonesBlockWhileItIsFresh)
{
    // nAge is in milliseconds. Subtracting DWORD(-1) wraps around to the current tick plus 1,
    // which gives the stamp from the future.
    struct SCase {
        int nAge;
        bool bFresh;
    };
    for (const SCase& test : {SCase{0, true}, SCase{500, true}, SCase{501, false}, SCase{-1, false}}) {
        SCOPED_TRACE(test.nAge);
        // Each case gets a new reader, so a stale case cannot pass or fail on spectra left by the
        // fresh one before it.
        CVisDataReader reader;
        ASSERT_TRUE(reader.Open(0));
        EXPECT_FALSE(reader.GetData().IsOwnBlock()) << "the engine's block";
        Write(GetTickCount() - DWORD(test.nAge));
        reader.Update(GetTickCount());
        EXPECT_EQ(test.bFresh, reader.GetData().IsFresh());
        EXPECT_EQ(test.bFresh ? 10 : 0, PeakBin(reader.GetSpectrum(0)));
        EXPECT_EQ(test.bFresh ? 100 : 0, PeakBin(reader.GetSpectrum(1)));
        // Bin 200 is far from the left tone's bin 10, so it must stay silent in both fresh and
        // stale cases.
        EXPECT_EQ(0, reader.GetSpectrum(0)[200]);
        EXPECT_EQ(test.bFresh ? 20 : 0, *std::max_element(reader.GetData().GetWaveforms(),
                                                          reader.GetData().GetWaveforms() + kVisualizationSamples));
    }
}

TEST_F(VisualizationDataTest, StaleDataZeroesTheSpectraOnce)
{
    CVisDataReader reader;
    ASSERT_TRUE(reader.Open(0));
    // A fresh update comes first so that there is something to zero; the assertion on bin 10
    // proves it.
    Write(GetTickCount());
    reader.Update(GetTickCount());
    ASSERT_GT(reader.GetSpectrum(0)[10], 0);
    // The block keeps its old tick while the clock moves one millisecond past the limit, so the
    // same data turns stale.
    Clock().Advance(kVisualizationFreshMs + 1);
    reader.Update(GetTickCount());
    EXPECT_FALSE(reader.GetData().IsFresh());
    EXPECT_EQ(0, *std::max_element(reader.GetSpectrum(0).begin(), reader.GetSpectrum(0).end()));
    EXPECT_EQ(0, *std::max_element(reader.GetSpectrum(1).begin(), reader.GetSpectrum(1).end()));
    EXPECT_EQ(0, *std::max_element(reader.GetData().GetWaveforms(),
                                   reader.GetData().GetWaveforms() + kVisualizationWaveformBytes));
}

// Without an engine's block the reader makes the zone's own, and removes it when it goes; the
// engine's block stays the engine's.
TEST_F(VisualizationDataTest, TheReaderMakesAMissingBlockAndRemovesItsOwn)
{
    // This has to run before the reader below creates zone 3's block, or the writer would find one
    // to open.
    CVisDataWriter data;
    EXPECT_FALSE(data.Open(int(GetCurrentProcessId()), 3)) << "the writer's side only opens what exists";
    {
        CVisDataReader reader;
        ASSERT_TRUE(reader.Open(3));
        EXPECT_TRUE(reader.GetData().IsOwnBlock());
        EXPECT_TRUE(BlockExists(3));
        reader.Update(GetTickCount());
        EXPECT_FALSE(reader.GetData().IsFresh()) << "nothing written";
        // Opening another zone on the same reader lets go of the previous one, and zone 0's block
        // is found, not made.
        ASSERT_TRUE(reader.Open(0)) << "the zone changed";
        EXPECT_EQ(0, reader.GetZone());
        EXPECT_FALSE(BlockExists(3)) << "its own block went with the zone";
    }
    // The reader is gone by now, yet zone 0's block remains because the fixture made it.
    EXPECT_TRUE(BlockExists(0));
}

} // namespace
