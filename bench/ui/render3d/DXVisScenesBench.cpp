// A frame of each built-in visualisation scene (0 to 13, the ball game 11 among them) at 1280x720,
// read-back included, over a source that beats twice a second and gives a full data block, a
// second of it played before the frames are timed (goal: at most 0.75 of the 16.7 ms of a 60 Hz
// frame). The scenes' time is a clock of the bench's own that moves a 60 Hz frame at each frame,
// and the camera, particles, cube and ball game have seeds of their own, so every run and every
// build draws the same frames: the same camera flight, beats, particles, turns and serves (but
// the tube cube's, whose angles all tube cubes share and every frame drawn turns).
// The floors of that work on this machine, in the same run: BM_DXVisSceneFloor is the empty
// background scene's frame, the clear and the read-back alone; BM_DXVisSceneHeld is a scene
// held still after the same second, the music stopped and its time standing, so each frame
// draws the same triangles and fills with nothing moving them. BM_DXVisSceneSteady times the
// particle scenes once ten seconds have played, when the first particles have shrunk away and
// as many are in the air as a listener sees from then on. The wandering camera's seed picks its
// flight, and what a frame fills depends much on where the eye is among the spectrum bars:
// BM_DXVisSceneFlight/<scene>/<seed> times scenes 1 and 3 on four flights more.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

#include "core/Clock.h"
#include "platform/window/Window.h"
#include "ui/framework/Wnd.h"
#include "ui/render3d/DXBallGame.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXTransform.h"
#include "ui/render3d/DXVisScenes.h"

namespace {

constexpr int kVisBenchWidth = 1280;
constexpr int kVisBenchHeight = 720;
constexpr uint64_t kVisBenchBeatMs = 500;
constexpr int kVisBenchPlayedMs = 1000;
constexpr int kVisBenchSteadyMs = 10000;

// The scenes' clock: three 60 Hz frames every 50 ms.
class CVisBenchClock {
public:
    CVisBenchClock() : m_pOld(CClock::Install(&m_clock)) {}
    ~CVisBenchClock() { CClock::Install(m_pOld); }
    CVisBenchClock(const CVisBenchClock&) = delete;
    CVisBenchClock& operator=(const CVisBenchClock&) = delete;
    void NextFrame() { m_clock.Advance(++m_nFrame % 3 == 0 ? 16 : 17); }
    int PlayedMs() const { return m_nFrame / 3 * 50; }

private:
    CManualClock m_clock;
    IClock* m_pOld;
    int m_nFrame = 0;
};

class CVisBenchWnd final : public VXWnd {};

// Beats twice a second by the scenes' clock (every object that asks in the frame of a beat hears
// it); a sine wave and a falling spectrum.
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
        const uint64_t nNow = CClock::Get().GetTickCount64();
        if (nNow >= m_nNextBeat) {
            m_nNextBeat = nNow + kVisBenchBeatMs;
            m_nBeat = nNow;
        }
        return nNow == m_nBeat ? 1 : 0;
    }
    int HasChanged() override { return 0; }
    CWString GetText(const CWString& strName) override { return strName == u"Name" ? CWString(u"Tide") : CWString(); }
    const uint8_t* GetData() override { return m_bStill ? nullptr : m_anBlock.data(); }
    // The music stops: no beat, no data.
    void Stop() { m_bStill = true; }

private:
    std::array<uint8_t, 3072> m_anBlock{};
    uint64_t m_nNextBeat = CClock::Get().GetTickCount64();
    uint64_t m_nBeat = 0;
    bool m_bStill = false;
};

void RunVisScene(benchmark::State& state, int nScene, bool bHeld = false, int nPlayedMs = kVisBenchPlayedMs,
                 uint32_t nSeed = 1)
{
    CVisBenchClock clock;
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
    // The same camera flight, particles, cube turns and serves in every run.
    core.GetCamera()->SeedRandom(nSeed);
    for (int i = 0; CDXObject* pChild = core.GetRoot()->GetChild(i); ++i) {
        if (auto* pParticles = dynamic_cast<CDXParticles*>(pChild))
            pParticles->SeedRandom(2);
        if (auto* pCube = dynamic_cast<CDXImageCube*>(pChild))
            pCube->SeedRandom(3);
        if (auto* pGame = dynamic_cast<CDXBallGame*>(pChild))
            pGame->SeedRandom(4);
    }
    // The music played: past the first frames' texture loads, with particles in the air.
    while (clock.PlayedMs() < nPlayedMs) {
        clock.NextFrame();
        (void)core.Render();
    }
    if (bHeld) {
        source.Stop();
        core.SetSpeedFactor(0.0F);
    }
    for (auto _ : state) {
        clock.NextFrame();
        benchmark::DoNotOptimize(core.Render());
    }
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

void BM_DXVisSceneSteady(benchmark::State& state)
{
    RunVisScene(state, int(state.range(0)), false, kVisBenchSteadyMs);
}
BENCHMARK(BM_DXVisSceneSteady)->Arg(2)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DXVisSceneFlight(benchmark::State& state)
{
    RunVisScene(state, int(state.range(0)), false, kVisBenchPlayedMs, uint32_t(state.range(1)));
}
BENCHMARK(BM_DXVisSceneFlight)->ArgsProduct({{1, 3}, {2, 3, 4, 5}})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
