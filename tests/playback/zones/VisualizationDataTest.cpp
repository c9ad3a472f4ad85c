#include "playback/zones/VisualizationData.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/base/ThreadId.h"
#include "platform/base/Time.h"
#include "support/HalvoraTest.h"
#include "system/ipc/SharedMemoryName.h"
#include "system/ipc/VisualizationBlock.h"

namespace {

std::vector<int16_t> ToneFrames(int nLeftBin, int nRightBin)
{
    std::vector<int16_t> anFrames(kVisualizationFrames * 2);
    for (int i = 0; i < kVisualizationFrames; ++i) {
        const double dPhase = 2 * std::numbers::pi * i / kVisualizationFrames;
        anFrames[i * 2] = int16_t(20000 * std::sin(dPhase * nLeftBin));
        anFrames[i * 2 + 1] = int16_t(20000 * std::sin(dPhase * nRightBin));
    }
    return anFrames;
}

int PeakBand(const CVisDataWriter::CSpectrum& spectrum)
{
    return int(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
}

using VisualizationDataTest = CHalvoraTest;

TEST_F(VisualizationDataTest, EachChannelPeaksAtItsTone)
{
    const std::vector<int16_t> anFrames = ToneFrames(10, 100);
    for (int nChannel : {0, 1}) {
        CVisDataWriter::CSpectrum spectrum{};
        TransformVisualizationChannel(anFrames.data(), nChannel, spectrum);
        EXPECT_EQ(nChannel == 0 ? 10 : 100, PeakBand(spectrum));
        EXPECT_GT(spectrum[PeakBand(spectrum)], 0.8F);
        EXPECT_LT(spectrum[nChannel == 0 ? 100 : 10], 0.2F) << "the other channel's tone stays out";
    }
}

// Only an existing block opens; its samples count while at most 500 ms old, after that the
// spectrum falls to zero.
TEST_F(VisualizationDataTest, ReadsTheZonesBlockWhileItIsFresh)
{
    const int nPid = int(GetCurrentProcessId());
    CVisDataWriter data;
    EXPECT_FALSE(data.Open(nPid, 0)) << "no engine published";
    EXPECT_EQ(u"Vantrel Visualization Data (7, 2)", GetVisualizationBlockName(7, 2));

    CSharedMemoryMapping block;
    ASSERT_TRUE(block.Map(GetUserSharedMemoryName(GetVisualizationBlockName(nPid, 0)), kVisualizationBlockSize,
                          CSharedMemoryMapping::EOpen::OpenOrCreate));
    const std::vector<int16_t> anFrames = ToneFrames(20, 20);
    WriteVisualizationBlock(block.GetView(), anFrames.data(), GetTickCount());
    ASSERT_TRUE(data.Open(nPid, 0));
    EXPECT_EQ(GetTickCount(), data.GetLastWriteTick());

    Clock().Advance(kVisualizationFreshMs);
    data.FillAndTransform(GetTickCount());
    EXPECT_EQ(20, PeakBand(data.GetSpectrum(0)));
    Clock().Advance(1);
    data.FillAndTransform(GetTickCount());
    EXPECT_EQ(0.0F, *std::max_element(data.GetSpectrum(1).begin(), data.GetSpectrum(1).end()));

    EXPECT_FALSE(data.Open(nPid, 1)) << "another zone's block";
    block.Unmap(true);
}

} // namespace
