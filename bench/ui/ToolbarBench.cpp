// Toolbar speed: laying out and painting a bar of 63 labelled entries (the size of the main
// window's catalogue) at 1920 pixels, as every resize of the main window does.
// Goal: under 2 ms.

#include <benchmark/benchmark.h>

#include "platform/window/Window.h"
#include "ui/framework/kit/ToolbarWnd.h"

namespace {

constexpr int kToolbarBenchEntries = 63;

// A labelled bar (the path kind shows labels) of commands, menu buttons and separators.
class CBenchToolbar final : public VXToolbarWnd {
public:
    CBenchToolbar() : VXToolbarWnd(BarKindPath) {}
    void FillDefaultItems(VXToolbarItemList& list, int) override
    {
        list.RemoveAll();
        for (int i = 0; i < kToolbarBenchEntries; ++i) {
            const int nType = i % 7 == 6 ? ItemSeparator : i % 5 == 4 ? ItemMenuButton : ItemCommand;
            list.Add(
                VXToolbarItem(nType, 23000 + i, CWString(), i, CWString::FormatNew(u"Entry %d", i), CWString(), 0));
        }
    }
};

void BM_ToolbarLayoutAndPaint63Entries(benchmark::State& state)
{
    auto spBar = MakeVXWnd<CBenchToolbar>();
    if (!VXWnd::Create(spBar.get(), 0, VXToolbarWnd::c_pszClassName, CWString(), WS_POPUP | WS_VISIBLE, 0, nullptr,
                       true, true, VXRect(0, 0, 1920, 30), VXWndRef())) {
        state.SkipWithError("no toolbar window");
        return;
    }
    spBar->Reload();
    for (auto _ : state) {
        spBar->InvalidateLayout();
        benchmark::DoNotOptimize(spBar->GetIdealSize());
        spBar->PaintToDC(nullptr, VXRect());
    }
    state.SetItemsProcessed(state.iterations() * kToolbarBenchEntries);
    spBar->Destroy();
}
BENCHMARK(BM_ToolbarLayoutAndPaint63Entries)->Unit(benchmark::kMicrosecond);

} // namespace
