// A frame of the 3D engine (CDXCore::Render of the background scene: states, clear, the four
// passes over the root, resolve and read-back) against the floor: the device's own clear,
// resolve and read-back of the same target, at 1280x720 and 1920x1080, anti-aliasing 0 and 4.
// Goal: at most 2.5 times the floor at each size (the floor on llvmpipe: 2-8 ms without
// anti-aliasing, about 25 ms at 1080p with 4 samples).

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/render3d/RenderDevice.h"
#include "platform/window/Window.h"
#include "ui/framework/Wnd.h"
#include "ui/render3d/DXCore.h"

namespace {

class CFrameBenchWnd final : public VXWnd {};

void BM_DXCoreFrame(benchmark::State& state)
{
    const int nWidth = int(state.range(0));
    const int nHeight = int(state.range(1));
    CFrameBenchWnd wnd;
    if (!VXWnd::Create(&wnd, 0, u"Halvora Frame Bench", u"", WS_POPUP | WS_VISIBLE, 0, nullptr, true, true,
                       VXRect(0, 0, nWidth, nHeight), VXWndRef())) {
        state.SkipWithError("no window");
        return;
    }
    CDXCore core;
    core.SetAntiAliasingLevel(int(state.range(2)));
    core.SetScene(kDXBackgroundScene);
    if (!core.Initialize(wnd.GetHwnd())) {
        state.SkipWithError(core.GetLastErrorText().ToUtf8().c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(core.Render());
    core.Terminate();
    wnd.Destroy();
}
BENCHMARK(BM_DXCoreFrame)
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 4})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 4})
    ->Unit(benchmark::kMillisecond);

void BM_DeviceClearAndReadBack(benchmark::State& state)
{
    const int nWidth = int(state.range(0));
    const int nHeight = int(state.range(1));
    CRenderDevice device;
    if (!device.OpenDisplay() || !device.CreateContext() || !device.ChooseDepthFormat() ||
        !device.CreateTarget(nWidth, nHeight, int(state.range(2)))) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<uint32_t> anPixels(size_t(nWidth) * size_t(nHeight));
    for (auto _ : state) {
        device.BeginFrame(0xFF000000, 1.0F);
        benchmark::DoNotOptimize(device.ReadBack(anPixels.data()));
    }
}
BENCHMARK(BM_DeviceClearAndReadBack)
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 4})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 4})
    ->Unit(benchmark::kMillisecond);

} // namespace
