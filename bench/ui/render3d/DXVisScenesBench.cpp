// A frame of each built-in visualisation scene (0 to 13, the ball game 11 among them) at 1280x720,
// read-back included, over a source that beats twice a second at 60 frames a second and
// gives a full data block
// (goal: at most 0.75 of the 16.7 ms of a 60 Hz frame). BM_DXVisSceneFloor is the floor of
// that work on this machine: the empty background scene's frame, the clear and the read-back
// alone, in the same run.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

#include "platform/window/Window.h"
#include "ui/framework/Wnd.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXVisScenes.h"

namespace {

constexpr int kVisBenchWidth = 1280;
constexpr int kVisBenchHeight = 720;

class CVisBenchWnd final : public VXWnd {};

// Beats on every 30th question; a sine wave and a falling spectrum.
class CVisBenchSource final : public IDXVisSource {
public:
    CVisBenchSource()
    {
        for (int i = 0; i < 1024; ++i)
            m_anBlock[size_t(i)] = m_anBlock[size_t(1024 + i)] = uint8_t(int8_t(60.0 * std::sin(i / 20.0)));
        for (int i = 0; i < 512; ++i)
            m_anBlock[size_t(2048 + i)] = m_anBlock[size_t(2560 + i)] = uint8_t(255 - i / 2);
    }
    int IsBeat(int /*nThreshold*/) override { return ++m_nAsked % 30 == 0 ? 1 : 0; }
    int HasChanged() override { return 0; }
    CWString GetText(const CWString& strName) override { return strName == u"Name" ? CWString(u"Tide") : CWString(); }
    const uint8_t* GetData() override { return m_anBlock.data(); }

private:
    std::array<uint8_t, 3072> m_anBlock{};
    int m_nAsked = 0;
};

void RunVisScene(benchmark::State& state, int nScene)
{
    CVisBenchWnd wnd;
    if (!VXWnd::Create(&wnd, 0, u"Halvora Scenes Bench", u"", WS_POPUP | WS_VISIBLE, 0, nullptr, true, true,
                       VXRect(0, 0, kVisBenchWidth, kVisBenchHeight), VXWndRef())) {
        state.SkipWithError("no window");
        return;
    }
    CVisBenchSource source;
    CDXCore core;
    core.SetAntiAliasingLevel(0);
    core.SetScene(nScene);
    core.SetVisSource(&source);
    if (!core.Initialize(wnd.GetHwnd())) {
        state.SkipWithError(core.GetLastErrorText().ToUtf8().c_str());
        wnd.Destroy();
        return;
    }
    // Past the first frames' texture loads and the first particles.
    for (int i = 0; i < 10; ++i)
        (void)core.Render();
    for (auto _ : state)
        benchmark::DoNotOptimize(core.Render());
    core.WaitForPresent();
    core.SetVisSource(nullptr);
    core.Terminate();
    wnd.Destroy();
}

void BM_DXVisScene(benchmark::State& state)
{
    RunVisScene(state, int(state.range(0)));
}
BENCHMARK(BM_DXVisScene)->DenseRange(0, 13)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DXVisSceneFloor(benchmark::State& state)
{
    RunVisScene(state, kDXBackgroundScene);
}
BENCHMARK(BM_DXVisSceneFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
