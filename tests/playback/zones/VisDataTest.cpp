#include "playback/zones/VisData.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/base/ThreadId.h"
#include "platform/base/Time.h"
#include "playback/zones/NowPlayingSharedMemory.h"
#include "support/HalvoraTest.h"
#include "system/ipc/SharedMemoryName.h"

namespace {

class VisDataTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        const int nPid = int(GetCurrentProcessId());
        ASSERT_TRUE(m_block.Map(GetUserSharedMemoryName(GetVisualizationBlockName(nPid, 2)), kVisualizationBlockSize,
                                CSharedMemoryMapping::EOpen::OpenOrCreate));
        ASSERT_TRUE(m_nowPlaying.Map(GetUserSharedMemoryName(GetZoneNowPlayingBlockName(nPid, 2)), kNowPlayingBlockSize,
                                     CSharedMemoryMapping::EOpen::OpenOrCreate));
        SetMarker(-1);
    }
    void TearDown() override
    {
        m_block.Unmap(true);
        m_nowPlaying.Unmap(true);
        CHalvoraTest::TearDown();
    }
    void WriteTone(double dAmplitude, uint32_t nValue, DWORD dwTick)
    {
        std::vector<int8_t> anWaveforms(kVisualizationWaveformBytes);
        for (int i = 0; i < kVisualizationSamples; ++i) {
            const double d = dAmplitude * std::sin(2 * std::numbers::pi * 30 * i / kVisualizationSamples);
            anWaveforms[i] = int8_t(std::lround(d));
            anWaveforms[kVisualizationSamples + i] = int8_t(std::lround(-d));
        }
        WriteVisualizationBlock(m_block.GetView(), anWaveforms.data(), nValue, dwTick);
    }
    void SetMarker(int32_t nMarker) { static_cast<SNowPlayingBlock*>(m_nowPlaying.GetView())->changeCounter = nMarker; }

    CSharedMemoryMapping m_block;
    CSharedMemoryMapping m_nowPlaying;
};

// The plug-in's block holds the waveforms, the writer's value, both spectra and the record, even
// for data the player bar would call stale.
TEST_F(VisDataTest, TheDataBlockCopiesAndTransformsEvenStaleData)
{
    CVisData data(2);
    WriteTone(40, 0xCAFE, GetTickCount() - 501);
    std::memcpy(static_cast<SNowPlayingBlock*>(m_nowPlaying.GetView())->fileName, u"a.mp3", 12);
    ASSERT_EQ(0, data.Update());
    const uint8_t* pBlock = data.GetData();
    EXPECT_EQ(0, std::memcmp(pBlock, m_block.GetView(), kVisualizationWaveformBytes));
    uint32_t nValue = 0;
    std::memcpy(&nValue, pBlock + kVisPluginValueOffset, 4);
    EXPECT_EQ(0xCAFEU, nValue);
    auto spWork = std::make_unique<VisFFTWork>();
    VisBuildFFTTables(spWork.get());
    uint8_t anSpectrum[kVisualizationBins];
    for (int nChannel : {0, 1}) {
        VisComputeSpectrum(spWork.get(), reinterpret_cast<const int8_t*>(pBlock) + nChannel * kVisualizationSamples,
                           anSpectrum);
        EXPECT_EQ(0, std::memcmp(anSpectrum, pBlock + kVisPluginSpectrumOffset + nChannel * kVisualizationBins,
                                 kVisualizationBins));
        EXPECT_GT(anSpectrum[30], 100);
    }
    EXPECT_EQ(0, std::memcmp(data.GetPlayingInfo(), m_nowPlaying.GetView(), kNowPlayingBlockSize));
}

// A marker of -1 at the first update is no change and leaves every string null; a new marker
// is; the rate before twenty updates counts from tick 0; unknown selectors and indexes.
TEST_F(VisDataTest, ValuesAndStrings)
{
    CVisData data(2);
    WriteTone(40, 0, GetTickCount());
    ASSERT_EQ(0, data.Update());
    EXPECT_EQ(0, data.GetValue(3));
    for (int i = 0; i < kVisStringCount; ++i)
        EXPECT_EQ(nullptr, data.GetString(i)) << i;
    EXPECT_STREQ("", CWString(data.GetString(-1)).ToUtf8().c_str());
    EXPECT_STREQ("", CWString(data.GetString(11)).ToUtf8().c_str());
    EXPECT_EQ(-1, data.GetValue(4));
    EXPECT_EQ(-1, data.GetValue(-1));
    EXPECT_EQ(int(20000.0F / float(GetTickCount()) * 1000.0F), data.GetValue(2)) << "from tick 0";

    SetMarker(5);
    Clock().Advance(10);
    ASSERT_EQ(0, data.Update());
    EXPECT_EQ(1, data.GetValue(3)) << "a new track";
    ASSERT_EQ(0, data.Update());
    EXPECT_EQ(0, data.GetValue(3));
    EXPECT_EQ(0, data.Close());
    EXPECT_EQ(0, data.Update()) << "open again";
}

// Loudness rises with a louder block; the tempo follows onsets 500 ms apart from 100 toward
// 120 and a beat falls on an onset near the expected time.
TEST_F(VisDataTest, LoudnessRiseAndBeats)
{
    CVisData data(2);
    WriteTone(2, 0, GetTickCount());
    ASSERT_EQ(0, data.Update());
    WriteTone(100, 0, GetTickCount());
    ASSERT_EQ(0, data.Update());
    EXPECT_GE(data.GetValue(0), 50) << "the loud block is an onset's rise";
    WriteTone(100, 0, GetTickCount());
    ASSERT_EQ(0, data.Update());
    EXPECT_EQ(0, data.GetValue(0)) << "as loud as before";

    CVisData beats(2);
    DWORD dwNow = 100000;
    for (int i = 0; i < 40; ++i, dwNow += 500)
        beats.TrackBeat(dwNow, 60);
    // Whole-number steps of an eighth of the gap stop once the gap is under 4.
    EXPECT_EQ(117, beats.GetTempo());
    beats.TrackBeat(dwNow, 60);
    EXPECT_EQ(1, beats.GetValue(1)) << "an onset on the beat";
    beats.TrackBeat(dwNow + 100, 0);
    EXPECT_EQ(0, beats.GetValue(1));
}

} // namespace
