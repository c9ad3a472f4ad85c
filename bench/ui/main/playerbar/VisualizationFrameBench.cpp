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
#include "ui/main/playerbar/VisSpectrumBars.h"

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
    std::vector<int8_t> anWaveforms(kVisualizationWaveformBytes);
    for (int i = 0; i < kVisualizationSamples; ++i) {
        const double dPhase = 2 * std::numbers::pi * i / kVisualizationSamples;
        anWaveforms[i] = int8_t(35 * std::sin(dPhase * 14) + 15 * std::sin(dPhase * 180));
        anWaveforms[kVisualizationSamples + i] = int8_t(35 * std::sin(dPhase * 60) + 12 * std::sin(dPhase * 400));
    }
    CVisDataReader reader;
    WriteVisualizationBlock(block.GetView(), anWaveforms.data(), 0, GetTickCount());
    if (!reader.Open(0)) {
        state.SkipWithError("the block does not open");
        return;
    }
    CVisSpectrumBars first(reader, true);
    CVisSpectrumBars second(reader, false);
    SPixelPicture background;
    background.SetSize(80, 32);
    for (auto _ : state) {
        WriteVisualizationBlock(block.GetView(), anWaveforms.data(), 0, GetTickCount());
        reader.Update(GetTickCount());
        for (CVisSpectrumBars* pBars : {&first, &second}) {
            pBars->PrepareSurface(&background, 0, 0, 80, 32);
            pBars->Draw(0, 0, 80, 32, true);
            benchmark::DoNotOptimize(pBars->GetImage().anPixels.data());
        }
    }
    block.Unmap(true);
}
BENCHMARK(BM_VisualizationFrame)->Unit(benchmark::kMicrosecond);

} // namespace
