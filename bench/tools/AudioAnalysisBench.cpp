// The audio analysis of a 4-minute WAV (44.1 kHz stereo, made at run time by GStreamer's test
// source): one to four workers, each analysing its own copy at the same time, against
// gst-launch-1.0 running a decodebin ! rganalysis pipeline on the same file in the same run.
// Goals: one worker within 1.2x of gst-launch; four workers at least 3x the files per second of
// one on 4 cores.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/BenchSupport.h"
#include "support/ToneFixtures.h"
#include "tools/analysis/AudioAnalysis.h"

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
    std::vector<std::string> aArguments = {"gst-launch-1.0",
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
    std::vector<char*> apArguments;
    for (std::string& strArgument : aArguments)
        apArguments.push_back(strArgument.data());
    apArguments.push_back(nullptr);
    for (auto _ : state) {
        pid_t nPid = 0;
        int nStatus = 0;
        if (posix_spawnp(&nPid, "gst-launch-1.0", nullptr, nullptr, apArguments.data(), environ) != 0 ||
            waitpid(nPid, &nStatus, 0) != nPid || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
            state.SkipWithError("gst-launch-1.0 failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GstLaunchReplayGain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
