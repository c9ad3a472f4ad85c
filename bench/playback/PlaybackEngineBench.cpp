// The player module through the program's side: how soon a play request is heard, and what a
// minute of audio costs in CPU time. Files are made with GStreamer at the start.
// Goals: the first buffer leaves the pipeline within 50 ms; playing in real time costs under
// 0.5% of a core for FLAC and under 0.7% for MP3.

// Our Windows names before GLib's TRUE and FALSE macros.
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "playback/engine/PlaybackEngineFactory.h"
#include "support/BenchSupport.h"
#include "system/settings/SettingsKey.h"

#include <benchmark/benchmark.h>
#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

class CPlaybackBenchSink final : public VXPlaybackEngineSink {
public:
    int nState = eEngineStopped;
    int nCompletes = 0;
    void OnEngineStateChange(VXPlaybackEngine*, int nNewState) override { nState = nNewState; }
    void OnEnginePlaybackComplete(VXPlaybackEngine*, int* pnOut) override
    {
        ++nCompletes;
        if (pnOut)
            *pnOut = 0;
    }
    void VXPlaybackEngine_PlaybackError(VXPlaybackEngine*, int, const CWString&) override {}
    void OnNewStream(VXPlaybackEngine*) override {}
    void OnEngineBuffering(VXPlaybackEngine*, int) override {}
    void OnEngineTVChannelChange(VXPlaybackEngine*, const CWString&) override {}
    void OnEngineInfoChange(VXPlaybackEngine*) override {}
};

double PlaybackBenchCpuSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return time.tv_sec + time.tv_nsec / 1e9;
}

// Runs the UI thread's messages until fnDone holds. Spinning sees the first report at once;
// otherwise the thread sleeps in GetMessageW as the program's does, woken by the engine's
// reports or, at the time limit, by a task of a watchdog.
template <class TDone>
bool PlaybackBenchPump(TDone fnDone, bool bSpin, std::chrono::milliseconds timeout = std::chrono::seconds(120))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    if (bSpin) {
        while (!fnDone()) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            if (std::chrono::steady_clock::now() > end)
                return false;
        }
        return true;
    }
    std::mutex mutex;
    std::condition_variable cvDone;
    bool bFinished = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!cvDone.wait_until(lock, end, [&] { return bFinished; }))
            PostToUiThread([] {});
    });
    while (!fnDone() && std::chrono::steady_clock::now() < end) {
        MSG msg;
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0)
            break;
        DispatchMessageW(&msg);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        bFinished = true;
    }
    cvDone.notify_all();
    watchdog.join();
    return fnDone();
}

// The scratch home with its generated files: a 60 s FLAC and MP3 of a tone.
class CPlaybackBenchHome {
public:
    CPlaybackBenchHome() : m_folder("halvora-playback-bench", true)
    {
        gst_init(nullptr, nullptr);
        AttachUiThread();
        m_bReady = Make("flacenc", "tone.flac") && Make("lamemp3enc target=bitrate bitrate=192", "tone.mp3");
    }

    bool IsReady() const { return m_bReady; }
    CWString File(const char* pszName) const { return CWString::FromUtf8((m_folder.GetPath() / pszName).string()); }

    static void SetOutput(const char16_t* pszOutput)
    {
        CSettingsKey key;
        key.Open(kPlaybackEngineKeyName, kSettingsCreate);
        key.WriteString(u"Audio Output", pszOutput);
    }

private:
    bool Make(const std::string& strEncoder, const char* pszName)
    {
        const std::string strPipeline = "audiotestsrc num-buffers=2584 samplesperbuffer=1024 freq=440 ! "
                                        "audio/x-raw,rate=44100,channels=2 ! audioconvert ! " +
                                        strEncoder + " ! filesink location=\"" +
                                        (m_folder.GetPath() / pszName).string() + "\"";
        GstElement* pPipeline = gst_parse_launch(strPipeline.c_str(), nullptr);
        if (!pPipeline)
            return false;
        gst_element_set_state(pPipeline, GST_STATE_PLAYING);
        GstBus* pBus = gst_element_get_bus(pPipeline);
        GstMessage* pMessage = gst_bus_timed_pop_filtered(
            pBus, 60 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        const bool bDone = pMessage && GST_MESSAGE_TYPE(pMessage) == GST_MESSAGE_EOS;
        if (pMessage)
            gst_message_unref(pMessage);
        gst_object_unref(pBus);
        gst_element_set_state(pPipeline, GST_STATE_NULL);
        gst_object_unref(pPipeline);
        return bDone;
    }

    CBenchFolder m_folder;
    bool m_bReady = false;
};

CPlaybackBenchHome& PlaybackBenchHome()
{
    static CPlaybackBenchHome s_home;
    return s_home;
}

// From Play to the first buffer at the output (the engine reports "playing" then).
void BM_PlayToFirstBuffer(benchmark::State& state, const char* pszFile)
{
    CPlaybackBenchHome& home = PlaybackBenchHome();
    if (!home.IsReady()) {
        state.SkipWithError("the test files could not be made");
        return;
    }
    home.SetOutput(u"fakesink");
    CPlaybackBenchSink sink;
    std::unique_ptr<VXPlaybackEngine> spEngine = CreateVXPlaybackEngine(nullptr, &sink);
    if (!spEngine) {
        state.SkipWithError("no player module");
        return;
    }
    const CWString strFile = home.File(pszFile);
    // The first play of a format loads its plug-ins; the figure is for the plays after it.
    const auto coldStart = std::chrono::steady_clock::now();
    spEngine->Play(strFile, CWString());
    PlaybackBenchPump([&] { return sink.nState == eEnginePlaying; }, true);
    state.counters["cold_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - coldStart).count();
    spEngine->Stop(0);
    PlaybackBenchPump([&] { return sink.nState == eEngineStopped; }, true);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        spEngine->Play(strFile, CWString());
        if (!PlaybackBenchPump([&] { return sink.nState == eEnginePlaying; }, true)) {
            state.SkipWithError("no audio");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        spEngine->Stop(0);
        PlaybackBenchPump([&] { return sink.nState == eEngineStopped; }, true);
    }
}
BENCHMARK_CAPTURE(BM_PlayToFirstBuffer, Flac, "tone.flac")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(BM_PlayToFirstBuffer, Mp3, "tone.mp3")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// CPU time of the whole process per minute of audio, played as fast as it decodes or in real
// time (then only the first nSeconds are played). In real time also the share of a core while
// the sound plays, without the making and the ending of the pipeline.
void BM_CpuPerMinute(benchmark::State& state, const char* pszFile, bool bRealTime)
{
    CPlaybackBenchHome& home = PlaybackBenchHome();
    if (!home.IsReady()) {
        state.SkipWithError("the test files could not be made");
        return;
    }
    home.SetOutput(bRealTime ? u"fakesink" : u"fakesink-fast");
    CPlaybackBenchSink sink;
    std::unique_ptr<VXPlaybackEngine> spEngine = CreateVXPlaybackEngine(nullptr, &sink);
    if (!spEngine) {
        state.SkipWithError("no player module");
        return;
    }
    const CWString strFile = home.File(pszFile);
    const int nRealTimeSeconds = 10;
    double dCpu = 0;
    double dAudioSeconds = 0;
    double dPlayingCpu = 0;
    double dPlayingSeconds = 0;
    for (auto _ : state) {
        const int nCompletes = sink.nCompletes;
        const double dStart = PlaybackBenchCpuSeconds();
        spEngine->Play(strFile, CWString());
        if (bRealTime) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(nRealTimeSeconds);
            PlaybackBenchPump([&] { return sink.nState == eEnginePlaying; }, false,
                              std::chrono::seconds(nRealTimeSeconds));
            const double dPlayingStart = PlaybackBenchCpuSeconds();
            const int nPlayingStartMs = spEngine->GetValue(eEngineValuePosition);
            PlaybackBenchPump(
                [] { return false; }, false,
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
            const int nEndMs = spEngine->GetValue(eEngineValuePosition);
            dPlayingCpu += PlaybackBenchCpuSeconds() - dPlayingStart;
            dPlayingSeconds += (nEndMs - nPlayingStartMs) / 1000.0;
            dAudioSeconds += nEndMs / 1000.0;
        } else {
            PlaybackBenchPump([&] { return sink.nCompletes > nCompletes; }, false);
            dAudioSeconds += spEngine->GetValue(eEngineValueDuration) > 0
                                 ? spEngine->GetValue(eEngineValueDuration) / 1000.0
                                 : 60.0;
        }
        spEngine->Stop(0);
        PlaybackBenchPump([&] { return sink.nState == eEngineStopped; }, false);
        dCpu += PlaybackBenchCpuSeconds() - dStart;
    }
    if (dAudioSeconds > 0) {
        state.counters["cpu_ms_per_audio_min"] = dCpu * 1000 * 60 / dAudioSeconds;
        state.counters["core_percent"] = 100 * dCpu / dAudioSeconds;
    }
    if (dPlayingSeconds > 0)
        state.counters["playing_core_percent"] = 100 * dPlayingCpu / dPlayingSeconds;
}
BENCHMARK_CAPTURE(BM_CpuPerMinute, FlacFast, "tone.flac", false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_CpuPerMinute, Mp3Fast, "tone.mp3", false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_CpuPerMinute, FlacRealTime, "tone.flac", true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_CpuPerMinute, Mp3RealTime, "tone.mp3", true)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
