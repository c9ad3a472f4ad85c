// One frame of the player bar's analysers as their thread draws it: the zone's samples read
// from the visualization block, transformed for both channels, and both 80 x 32 analysers
// drawn over their backgrounds (goal: under 1 ms). Each frame re-stamps the block, as the
// engine does, so the samples stay fresh.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/base/SharedMemory.h"
#include "platform/base/ThreadId.h"
#include "platform/base/Time.h"
#include "playback/zones/VisualizationData.h"
#include "system/ipc/SharedMemoryName.h"
#include "ui/main/playerbar/SpectrumAnalyser.h"

namespace {

void BM_VisualizationFrame(benchmark::State& state)
{
    const int nPid = int(GetCurrentProcessId());
    CSharedMemoryMapping block;
    if (!block.Map(GetUserSharedMemoryName(GetVisualizationBlockName(nPid, 0)), kVisualizationBlockSize,
                   CSharedMemoryMapping::EOpen::OpenOrCreate)) {
        state.SkipWithError("no visualization block");
        return;
    }
    std::vector<int16_t> anSamples(kVisualizationFrames * 2);
    for (int i = 0; i < kVisualizationFrames; ++i) {
        const double dPhase = 2 * std::numbers::pi * i / kVisualizationFrames;
        anSamples[i * 2] = int16_t(9000 * std::sin(dPhase * 7) + 4000 * std::sin(dPhase * 90));
        anSamples[i * 2 + 1] = int16_t(9000 * std::sin(dPhase * 30) + 3000 * std::sin(dPhase * 200));
    }
    CVisDataWriter data;
    WriteVisualizationBlock(block.GetView(), anSamples.data(), GetTickCount());
    if (!data.Open(nPid, 0)) {
        state.SkipWithError("the block does not open");
        return;
    }
    CSpectrumAnalyser first(data, 1);
    CSpectrumAnalyser second(data, 0);
    SPixelPicture firstBackground;
    SPixelPicture secondBackground;
    firstBackground.SetSize(80, 32);
    secondBackground.SetSize(80, 32);
    SPixelPicture firstFrame;
    SPixelPicture secondFrame;
    for (auto _ : state) {
        WriteVisualizationBlock(block.GetView(), anSamples.data(), GetTickCount());
        data.FillAndTransform(GetTickCount());
        first.Draw(firstBackground, firstFrame);
        second.Draw(secondBackground, secondFrame);
        benchmark::DoNotOptimize(firstFrame.anPixels.data());
        benchmark::DoNotOptimize(secondFrame.anPixels.data());
    }
    block.Unmap(true);
}
BENCHMARK(BM_VisualizationFrame)->Unit(benchmark::kMicrosecond);

} // namespace
