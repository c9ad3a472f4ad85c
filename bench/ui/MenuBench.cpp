// Kit menu speed: opening a menu of 2,000 items, that is measuring and laying out every item,
// placing the window (it scrolls, being taller than half the monitor) and painting it once.
// Goal: under 16 ms.

#include <benchmark/benchmark.h>

#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/kit/MenuWnd.h"

namespace {

constexpr int kMenuBenchItems = 2000;

void BM_MenuOpen2000Items(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto spMenu = std::make_unique<VXMenu>();
        VXMenuLevel* pRoot = spMenu->SetOwner(VXWndRef(), nullptr);
        for (int i = 0; i < kMenuBenchItems; ++i)
            pRoot->AddItem(i + 1, CWString::FormatNew(u"Item number %d\tCtrl+%d", i, i % 10));
        state.ResumeTiming();

        pRoot->Show(VXRect(100, 100, 100, 100));
        VXMenuWnd* pWnd = pRoot->GetWindow();
        if (!pWnd || !pWnd->IsWindow()) {
            state.SkipWithError("no menu window");
            return;
        }
        UpdateWindow(pWnd->GetHwnd());

        state.PauseTiming();
        spMenu->DeleteLevels();
        spMenu.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMenuBenchItems);
}
BENCHMARK(BM_MenuOpen2000Items)->Unit(benchmark::kMillisecond);

} // namespace
