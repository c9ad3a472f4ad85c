// The File Types page with 500 types: its settings pane shown for all 500 selected at once
// (goal: no more than filling the list once, and under 16 ms) against the page made and its
// list filled, the anchor.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/window/Window.h"
#include "system/associations/FileTypeSettings.h"
#include "ui/main/options/FileTypesPage.h"

namespace {

constexpr int kFileTypesBenchTypes = 500;

class CFileTypesBenchHost : public VXSkinWnd {};

// The page is a child of the host window and is given a pointer to the array, so both must outlive
// it.
struct SFileTypesBench {
    CFileTypesBenchHost host;
    CFileTypeSettingsArray array;
    VXWndPtr<CPropertiesFileTypesDlg> spPage;

    SFileTypesBench()
    {
        // Extensions run from x0 to x499, so no two types share one. The second constructor
        // argument cycles through 1, 2 and 3, and Associate alternates between 0 and 1, so
        // selecting all types mixes different values.
        for (int i = 0; i < kFileTypesBenchTypes; ++i) {
            const CWString strExtension = CWString::FormatNew(u"x%d", i);
            auto spType = std::make_unique<CFileTypeSettings>(u"File Types\\" + strExtension, 1 + i % 3);
            spType->SetString(u"Name", CWString::FormatNew(u"Type %d", i));
            spType->SetString(u"Extensions", strExtension);
            spType->SetInt(u"Associate", i % 2);
            array.AddType(std::move(spType));
        }
        (void)VXWnd::Create(&host, 0, u"Halvora File Types Bench", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                            nullptr, true, true, VXRect(0, 0, kOptionsPageWidth, kOptionsPageHeight), VXWndRef());
    }
    bool MakePage()
    {
        // The page fills its list from the array, which stays the same between calls, so a new
        // page can be made in each iteration.
        spPage = MakeVXWnd<CPropertiesFileTypesDlg>(&array);
        if (!spPage->CreatePage(VXWndRef::FromWnd(&host)))
            return false;
        ::SetWindowPos(spPage->GetHwnd(), nullptr, 0, 0, kOptionsPageWidth, kOptionsPageHeight,
                       SWP_NOZORDER | SWP_SHOWWINDOW);
        return true;
    }
    ~SFileTypesBench()
    {
        // The page is released while its parent window still exists; only then is the host
        // destroyed.
        spPage.reset();
        host.Destroy();
    }
};

void BM_FileTypesPageFill(benchmark::State& state)
{
    SFileTypesBench bench;
    for (auto _ : state) {
        if (!bench.MakePage()) {
            state.SkipWithError("the page could not be made");
            return;
        }
        // Taking the page down is left out of the time, so the figure covers only making, filling
        // and showing it.
        state.PauseTiming();
        bench.spPage.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FileTypesPageFill)->Unit(benchmark::kMillisecond);

void BM_FileTypesPaneShowsAllSelected(benchmark::State& state)
{
    SFileTypesBench bench;
    if (!bench.MakePage()) {
        state.SkipWithError("the page could not be made");
        return;
    }
    CFileTypesWnd& types = *bench.spPage->GetTypesWnd();
    // This is a copy of the list of pointers; the types themselves still belong to the array in
    // bench.
    const std::vector<CFileTypeSettings*> aAll = types.GetTypes();
    const std::vector<CFileTypeSettings*> aNone;
    for (auto _ : state) {
        types.GetPane().ShowSelection(aAll);
        // The pane is emptied off the clock, so each timed call goes from no selection to all 500
        // rather than showing again what is already there.
        state.PauseTiming();
        types.GetPane().ShowSelection(aNone);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FileTypesPaneShowsAllSelected)->Unit(benchmark::kMillisecond);

} // namespace
