// View-information clone speed: a view tab and every history entry clone the view info they
// show, with the saved file list of the place. Clone is a deep copy; the text round trip
// (save, then re-create from the text) is measured beside it for comparison.
// Goal: a clone with 100,000 saved files well under 10 ms; with none, a few microseconds.

#include <benchmark/benchmark.h>

#include "library/filelists/MediaInfoArray.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewinfo/ViewInfoState.h"

namespace {

std::unique_ptr<CHVViewInfo> MakeViewInfo(int nFiles)
{
    RegisterViewInfoKind(eViewKindPlaylist, [](int n) { return std::make_unique<CHVViewInfo>(n); });
    auto spViewInfo = std::make_unique<CHVViewInfo>(eViewKindPlaylist);
    spViewInfo->SetString(kViewInfoDisplayName, u"Recently Imported");
    spViewInfo->SetInt(kViewInfoViewKey, 1001);
    if (nFiles == 0)
        return spViewInfo;
    CMediaInfoArray files(nullptr);
    files.Reserve(nFiles);
    for (int i = 0; i < nFiles; ++i)
        files.Append(100000 + i, uint32_t(i + 1));
    files.SetInt(u"Sorted", 1);
    CViewInfoState& state = *spViewInfo->GetSavedState(true);
    (void)spViewInfo->SaveViewFiles(state, &files, 1, 0);
    spViewInfo->GetSavedSelection(state).Append(100005);
    return spViewInfo;
}

void BM_ViewInfoClone(benchmark::State& state)
{
    const std::unique_ptr<CHVViewInfo> spViewInfo = MakeViewInfo(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(spViewInfo->Clone());
    ResetViewInfoKinds();
}
BENCHMARK(BM_ViewInfoClone)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ViewInfoTextRoundTrip(benchmark::State& state)
{
    const std::unique_ptr<CHVViewInfo> spViewInfo = MakeViewInfo(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CHVViewInfo::CreateViewInfoFromText(spViewInfo->SaveToText()));
    ResetViewInfoKinds();
}
BENCHMARK(BM_ViewInfoTextRoundTrip)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
