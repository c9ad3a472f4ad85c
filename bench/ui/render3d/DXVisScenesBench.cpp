// A frame of each built-in visualisation scene (0 to 13, the ball game 11 among them) at 1280x720,
// read-back included, over a source that beats twice a second and gives a full data block, a
// second of it played before the frames are timed (goal: at most 0.75 of the 16.7 ms of a 60 Hz
// frame). The floors of that work on this machine, in the same run: BM_DXVisSceneFloor is the
// empty background scene's frame, the clear and the read-back alone; BM_DXVisSceneHeld is a
// scene held still after the same second, the music stopped and its time standing, so each
// frame draws the same triangles and fills with nothing moving them.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>

#include "platform/window/Window.h"
#include "ui/framework/Wnd.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXVisScenes.h"

namespace {

constexpr int kVisBenchWidth = 1280;
constexpr int kVisBenchHeight = 720;

class CVisBenchWnd final : public VXWnd {};

// Beats twice a second (every object that asks within a millisecond of a beat hears it, as
// the objects of one frame do); a sine wave and a falling spectrum.
class CVisBenchSource final : public IDXVisSource {
public:
    CVisBenchSource()
    {
        for (int i = 0; i < 1024; ++i)
            m_anBlock[size_t(i)] = m_anBlock[size_t(1024 + i)] = uint8_t(int8_t(60.0 * std::sin(i / 20.0)));
        for (int i = 0; i < 512; ++i)
            m_anBlock[size_t(2048 + i)] = m_anBlock[size_t(2560 + i)] = uint8_t(255 - i / 2);
    }
    int IsBeat(int /*nThreshold*/) override
    {
        if (m_bStill)
            return 0;
        const auto now = std::chrono::steady_clock::now();
        if (now >= m_nextBeat) {
            m_nextBeat = now + std::chrono::milliseconds(500);
            m_beatEnd = now + std::chrono::milliseconds(1);
        }
        return now < m_beatEnd ? 1 : 0;
    }
    int HasChanged() override { return 0; }
    CWString GetText(const CWString& strName) override { return strName == u"Name" ? CWString(u"Tide") : CWString(); }
    const uint8_t* GetData() override { return m_bStill ? nullptr : m_anBlock.data(); }
    // The music stops: no beat, no data.
    void Stop() { m_bStill = true; }

private:
    std::array<uint8_t, 3072> m_anBlock{};
    std::chrono::steady_clock::time_point m_nextBeat = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_beatEnd;
    bool m_bStill = false;
};

void RunVisScene(benchmark::State& state, int nScene, bool bHeld = false)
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
    // A second of the music: past the first frames' texture loads, with particles in the air.
    const auto playedEnd = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < playedEnd)
        (void)core.Render();
    if (bHeld) {
        source.Stop();
        core.SetSpeedFactor(0.0F);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(core.Render());
    // What the particle scenes had in the air at the end.
    for (int i = 0; CDXObject* pChild = core.GetRoot()->GetChild(i); ++i)
        if (const auto* pParticles = dynamic_cast<const CDXParticles*>(pChild))
            state.counters["particles"] = pParticles->GetParticleCount();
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

void BM_DXVisSceneHeld(benchmark::State& state)
{
    RunVisScene(state, int(state.range(0)), true);
}
BENCHMARK(BM_DXVisSceneHeld)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
