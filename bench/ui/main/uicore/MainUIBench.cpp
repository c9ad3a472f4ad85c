// Main UI window layout speed: UpdateLayout of the standard layout (tree column, borders,
// status and player strips) with three split views side by side, each window moved once.
// Goal: well under 1 ms a layout.

#include <benchmark/benchmark.h>

#include "app/core/HVCore.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "ui/main/uicore/MainUIWnd.h"

namespace {

constexpr const char16_t* kMainUIBenchClass = u"Halvora Main UI Bench";

void BM_MainUIUpdateLayoutWithThreeSplitViews(benchmark::State& state)
{
    g_pCore.Reset(new CHVCore);
    g_pCore->CreateUI();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kMainUIBenchClass;
    RegisterClassW(&wc);
    const HWND hFrame = CreateWindowExW(0, kMainUIBenchClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 800, nullptr,
                                        nullptr, nullptr, nullptr);
    {
        auto spMainUI = MakeVXWnd<CMainUIWnd>();
        if (!spMainUI->Create(true, VXWndRef::FromHwnd(hFrame))) {
            state.SkipWithError("no main UI window");
            return;
        }
        SMainUISplitViews views;
        for (int i = 0; i < 3; ++i) {
            views.ahGroupViews.push_back(CreateWindowExW(0, kMainUIBenchClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                                         spMainUI->GetHwnd(), nullptr, nullptr, nullptr));
        }
        views.ahAllViews = views.ahGroupViews;
        spMainUI->SetSplitViewsSource([&views] { return views; });
        for (auto _ : state)
            benchmark::DoNotOptimize(spMainUI->UpdateLayout());
    }
    DestroyWindow(hFrame);
    UnregisterClassW(kMainUIBenchClass, nullptr);
    g_pCore.Reset();
}
BENCHMARK(BM_MainUIUpdateLayoutWithThreeSplitViews)->Unit(benchmark::kMicrosecond);

} // namespace
