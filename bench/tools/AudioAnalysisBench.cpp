// The audio analysis of a 4-minute WAV (44.1 kHz stereo, made at run time by GStreamer's test
// source): one to four workers, each analysing its own copy at the same time, against
// gst-launch-1.0 running a decodebin ! rganalysis pipeline on the same file in the same run.
// Goals: one worker within 1.2x of gst-launch; four workers at least 3x the files per second of
// one on 4 cores.
// And the analysis of a 4-minute MP3 track (made at run time with lamemp3enc) against decoding
// the same track to fakesink alone (filesrc ! decodebin ! fakesink) in this process.
// Goal: the analysis at least 0.7 of the decoding's rate.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/MediaDevices.h"
#include "support/BenchSupport.h"
#include "support/ToneFixtures.h"
#include "tools/analysis/AudioAnalysis.h"
#include "tools/analysis/AudioDecoding.h"

namespace fs = std::filesystem;

namespace {

// 4 minutes of 1024-frame buffers at 44100 Hz.
constexpr int kFourMinuteBuffers = 44100 * 240 / 1024;
constexpr int kMaxWorkers = 4;

// The WAV copies, one per worker, made once.
const std::vector<fs::path>& BenchWavs()
{
    static CBenchFolder s_folder("halvora-analysis");
    static const std::vector<fs::path> s_aPaths = [] {
        std::vector<fs::path> aPaths;
        const fs::path first = s_folder.GetPath() / "tone 0.wav";
        if (!MakeToneWav(first, kToneVolumeHalf, kFourMinuteBuffers))
            return aPaths;
        aPaths.push_back(first);
        for (int i = 1; i < kMaxWorkers; ++i) {
            aPaths.push_back(s_folder.GetPath() / ("tone " + std::to_string(i) + ".wav"));
            fs::copy_file(first, aPaths.back(), fs::copy_options::overwrite_existing);
        }
        return aPaths;
    }();
    return s_aPaths;
}

bool RunProgram(std::vector<std::string> aArguments)
{
    std::vector<char*> apArguments;
    for (std::string& strArgument : aArguments)
        apArguments.push_back(strArgument.data());
    apArguments.push_back(nullptr);
    pid_t nPid = 0;
    int nStatus = 0;
    return posix_spawnp(&nPid, apArguments[0], nullptr, nullptr, apArguments.data(), environ) == 0 &&
           waitpid(nPid, &nStatus, 0) == nPid && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

// The 4-minute MP3 track, made once; empty when gst-launch-1.0 could not make it.
const fs::path& BenchTrack()
{
    static CBenchFolder s_folder("halvora-analysis-track");
    static const fs::path s_path = [] {
        const fs::path path = s_folder.GetPath() / "track.mp3";
        const bool bMade = RunProgram({"gst-launch-1.0", "-q", "audiotestsrc",
                                       "num-buffers=" + std::to_string(kFourMinuteBuffers), "volume=0.5", "!",
                                       "audio/x-raw,rate=44100,channels=2", "!", "audioconvert", "!", "lamemp3enc", "!",
                                       "filesink", "location=" + path.string()});
        return bMade ? path : fs::path();
    }();
    return s_path;
}

// Decodes the file to fakesink as fast as it goes; false when it did not decode to the end.
bool DecodeToFakesink(const fs::path& path)
{
    if (!EnsureMediaInitialized())
        return false;
    CGstPipelinePtr spPipeline(gst_pipeline_new("decode-only"));
    GstElement* pSink = gst_element_factory_make("fakesink", nullptr);
    if (!pSink)
        return false;
    g_object_set(pSink, "sync", FALSE, nullptr);
    gst_bin_add(GST_BIN(spPipeline.get()), pSink);
    if (!AddAudioFileDecoder(GST_BIN(spPipeline.get()), path.c_str(), pSink) ||
        gst_element_set_state(spPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    CGstBusPtr spBus(gst_element_get_bus(spPipeline.get()));
    CGstMessagePtr spMessage(gst_bus_timed_pop_filtered(spBus.get(), GST_CLOCK_TIME_NONE,
                                                        GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    return spMessage && GST_MESSAGE_TYPE(spMessage.get()) == GST_MESSAGE_EOS;
}

void BM_DecodeTrackToFakesink(benchmark::State& state)
{
    const fs::path& path = BenchTrack();
    if (path.empty()) {
        state.SkipWithError("gst-launch-1.0 could not make the MP3");
        return;
    }
    for (auto _ : state)
        if (!DecodeToFakesink(path))
            state.SkipWithError("the track did not decode");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeTrackToFakesink)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnalyzeTrack(benchmark::State& state)
{
    const fs::path& path = BenchTrack();
    if (path.empty()) {
        state.SkipWithError("gst-launch-1.0 could not make the MP3");
        return;
    }
    for (auto _ : state) {
        std::atomic<BOOL> bStop{FALSE};
        SAudioAnalysis analysis;
        CWString strError;
        if (AnalyzeAudioStream(CWString::FromUtf8(path.string()), {}, bStop, analysis, strError) !=
                EAudioAnalysisResult::Done ||
            !analysis.bHasTempo)
            state.SkipWithError("the analysis failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnalyzeTrack)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnalyzeAudioWorkers(benchmark::State& state)
{
    const std::vector<fs::path>& aPaths = BenchWavs();
    if (aPaths.empty()) {
        state.SkipWithError("gst-launch-1.0 could not make the WAV");
        return;
    }
    const int nWorkers = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::atomic<int> nFailures{0};
        std::vector<std::thread> aThreads;
        for (int i = 0; i < nWorkers; ++i) {
            aThreads.emplace_back([&, i] {
                std::atomic<BOOL> bStop{FALSE};
                SAudioAnalysis analysis;
                CWString strError;
                if (AnalyzeAudioStream(CWString::FromUtf8(aPaths[size_t(i)].string()), {}, bStop, analysis, strError) !=
                    EAudioAnalysisResult::Done)
                    ++nFailures;
            });
        }
        for (std::thread& thread : aThreads)
            thread.join();
        if (nFailures.load() != 0)
            state.SkipWithError("an analysis failed");
    }
    state.SetItemsProcessed(state.iterations() * nWorkers);
}
BENCHMARK(BM_AnalyzeAudioWorkers)->DenseRange(1, kMaxWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GstLaunchReplayGain(benchmark::State& state)
{
    const std::vector<fs::path>& aPaths = BenchWavs();
    if (aPaths.empty()) {
        state.SkipWithError("gst-launch-1.0 could not make the WAV");
        return;
    }
    const std::vector<std::string> aArguments = {"gst-launch-1.0",
                                                 "-q",
                                                 "filesrc",
                                                 "location=" + aPaths[0].string(),
                                                 "!",
                                                 "decodebin",
                                                 "!",
                                                 "audioconvert",
                                                 "!",
                                                 "rganalysis",
                                                 "!",
                                                 "fakesink",
                                                 "sync=false"};
    for (auto _ : state)
        if (!RunProgram(aArguments))
            state.SkipWithError("gst-launch-1.0 failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GstLaunchReplayGain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
