// The built program as a user starts it: from spawning the process to its first painted main
// window (the snapshot it writes once the window has painted), headless and on a desktop (Xvfb
// with openbox), with an empty library, 10,000 records and 100,000 (HALVORA_BENCH_RECORDS sets
// the largest); and from spawning `halvora /Play <file>` to the first audio its WAV output
// writes, beside gst-launch-1.0's playbin writing the same file to the same sink, and beside the
// floors of that start: the library's load plus the engine's Play to the first audio of the file;
// the program's own process start (to the end of its command line's parse) plus gst-launch's
// whole first audio; and the start to the step where the zone plays, which the start-up's fixed
// order puts after the library and the main window (the file is opened beside them, so the
// sound follows that step at once).
// Goals: first paint under 300 ms empty, 500 ms with 10,000 records, 1 s with 100,000; first
// audio within 1.5x of gst-launch's, read at each size against its floors too. One untimed
// start first, so that every timed start finds the home as a previous run left it.

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/BenchDesktop.h"
#include "app/StartupBenchLibrary.h"
#include "core/WString.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "playback/engine/PlaybackEngineFactory.h"
#include "support/BenchProcess.h"
#include "system/log/DebugLog.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// The WAV output's header: the first audio has been written once the file is longer.
constexpr uintmax_t kWavHeaderBytes = 44;

constexpr int kStartupBenchMidRecords = 10000;

// The program's own environment entries: its home, the display (headless without a desktop's
// name) and the snapshot's path.
std::vector<std::string> ProgramEnvironment(const fs::path& snapshot, const std::string& strDesktop)
{
    std::vector<std::string> aOwn{"HALVORA_HOME=" + StartupBenchHome().GetPath().string(),
                                  "HALVORA_SCREENSHOT=" + snapshot.string()};
    if (strDesktop.empty()) {
        aOwn.push_back("HALVORA_DISPLAY=headless");
    } else {
        aOwn.push_back("HALVORA_DISPLAY=sdl");
        aOwn.push_back("DISPLAY=" + strDesktop);
    }
    return aOwn;
}

// One start until fnReady holds: its time in seconds, or a negative value on failure.
template <class TReady>
double TimeStartUntil(const std::vector<std::string>& aArguments, const std::string& strDesktop, TReady fnReady)
{
    const fs::path snapshot = StartupBenchHome().GetPath() / "first-paint.png";
    std::error_code error;
    fs::remove(snapshot, error);
    fs::remove(snapshot.string() + ".layout", error);
    std::vector<std::string> aArgs{HALVORA_PROGRAM_PATH};
    aArgs.insert(aArgs.end(), aArguments.begin(), aArguments.end());

    const auto start = std::chrono::steady_clock::now();
    const pid_t nPid = SpawnBenchProcess(aArgs, ProgramEnvironment(snapshot, strDesktop));
    if (nPid <= 0)
        return -1;
    const bool bReady = WaitForBenchProcess(nPid, fnReady);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    EndBenchProcess(nPid);
    return bReady ? elapsed.count() : -1;
}

// One start to the first painted window.
double TimeStartToFirstPaint(const std::string& strDesktop)
{
    const fs::path layout = StartupBenchHome().GetPath() / "first-paint.png.layout";
    return TimeStartUntil({}, strDesktop, [&] {
        std::error_code error;
        return fs::exists(layout, error);
    });
}

// The file that /Play starts: five seconds of a tone in FLAC, made once with gst-launch-1.0.
const fs::path& StartupBenchFlac()
{
    static const fs::path s_path = [] {
        const fs::path path = StartupBenchHome().GetPath() / "tone.flac";
        const std::string strCommand = "gst-launch-1.0 -q audiotestsrc num-buffers=220 samplesperbuffer=1000 ! "
                                       "audio/x-raw,rate=44100,channels=2 ! audioconvert ! flacenc ! filesink "
                                       "location='" +
                                       path.string() + "' >/dev/null 2>&1";
        return std::system(strCommand.c_str()) == 0 ? path : fs::path();
    }();
    return s_path;
}

fs::path StartupBenchWavOutput()
{
    return StartupBenchHome().GetPath() / "out.wav";
}

// The WAV file is longer than its header once the first audio is in it.
bool HasAudio(const fs::path& output)
{
    std::error_code error;
    const uintmax_t nSize = fs::file_size(output, error);
    return !error && nSize > kWavHeaderBytes;
}

// The engine's sound goes to a WAV file in the home.
bool SetWavOutput()
{
    CSettingsKey key;
    if (!OpenSettingsKey(u"Playback Engine", key, kSettingsCreate))
        return false;
    key.WriteString(u"Audio Output", u"wav");
    key.WriteString(u"Audio Output File", CWString::FromUtf8(StartupBenchWavOutput().string()));
    key.Close();
    CloseSettingsRegistry();
    return true;
}

// One start of `halvora /Play <file>` to the first audio in its WAV output.
double TimeStartToFirstAudio()
{
    const fs::path output = StartupBenchWavOutput();
    std::error_code error;
    fs::remove(output, error);
    return TimeStartUntil({"/Play", StartupBenchFlac().string()}, "", [&] { return HasAudio(output); });
}

// One start of gst-launch-1.0's playbin of the same file to a WAV file, to its first audio.
double TimeGstLaunchToFirstAudio()
{
    const fs::path output = StartupBenchWavOutput();
    std::error_code error;
    fs::remove(output, error);
    const auto start = std::chrono::steady_clock::now();
    const pid_t nPid = SpawnBenchProcess({"/usr/bin/gst-launch-1.0", "-q", "playbin",
                                          "uri=file://" + StartupBenchFlac().string(),
                                          "audio-sink=wavenc ! filesink location=" + output.string()},
                                         {});
    if (nPid <= 0)
        return -1;
    const bool bReady = WaitForBenchProcess(nPid, [&] { return HasAudio(output); });
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    EndBenchProcess(nPid);
    return bReady ? elapsed.count() : -1;
}

// The log's line of the zone handing the file to its engine.
constexpr char kStartupPlayStepLine[] = "CPlayerZone::Play\tPlay succeeded";

bool LogHasPlayStep(const fs::path& log)
{
    std::ifstream file(log, std::ios::binary);
    const std::string strText((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return strText.find(kStartupPlayStepLine) != std::string::npos;
}

// One start of `halvora /Play <file>` to the zone's Play step in its log.
double TimeStartToPlayStep()
{
    const fs::path log(GetLogFilePath().ToUtf8());
    std::error_code error;
    fs::remove(log, error);
    return TimeStartUntil({"/Play", StartupBenchFlac().string()}, "", [&] { return LogHasPlayStep(log); });
}

// The program's process start with nothing loaded: spawned to the end of its command line's
// parse (the help text), then gst-launch-1.0's whole first audio.
double TimeProgramLoadPlusGstLaunch()
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t nPid = SpawnBenchProcess({HALVORA_PROGRAM_PATH, "--help"}, {});
    if (nPid <= 0)
        return -1;
    int nStatus = 0;
    if (waitpid(nPid, &nStatus, 0) != nPid)
        return -1;
    const std::chrono::duration<double> load = std::chrono::steady_clock::now() - start;
    const double dGst = TimeGstLaunchToFirstAudio();
    return dGst < 0 ? -1 : load.count() + dGst;
}

// Times starts with fnTime after one untimed start; fnPrepare readies the home first.
template <class TPrepare, class TTime>
void RunProgramStarts(benchmark::State& state, TPrepare fnPrepare, TTime fnTime, const char* pszFailure)
{
    if (!MakeStartupBenchLibrary(int(state.range(0))) || !fnPrepare()) {
        state.SkipWithError("the home was not made");
        return;
    }
    TimeProgramStarts(state, fnTime, pszFailure);
}

// range(1): 0 headless, 1 on the shared desktop.
void BM_ProgramStartToFirstPaint(benchmark::State& state)
{
    std::string strDesktop;
    if (state.range(1) == 1) {
        std::string strWhy;
        const CBenchDesktop* pDesktop = SharedBenchDesktop(strWhy);
        if (!pDesktop) {
            state.SkipWithError(strWhy.c_str());
            return;
        }
        strDesktop = pDesktop->DisplayName();
    }
    RunProgramStarts(
        state, [] { return true; }, [&] { return TimeStartToFirstPaint(strDesktop); },
        "the program did not paint its main window");
}
BENCHMARK(BM_ProgramStartToFirstPaint)
    ->ArgsProduct({{0, kStartupBenchMidRecords, BenchRecordCount()}, {0, 1}})
    ->ArgNames({"records", "window"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_ProgramStartToFirstAudio(benchmark::State& state)
{
    RunProgramStarts(
        state, [] { return !StartupBenchFlac().empty() && SetWavOutput(); }, TimeStartToFirstAudio,
        "the program wrote no audio");
}
BENCHMARK(BM_ProgramStartToFirstAudio)
    ->Arg(0)
    ->Arg(BenchRecordCount())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

// The anchor of the first-audio rows.
void BM_GstLaunchStartToFirstAudio(benchmark::State& state)
{
    RunProgramStarts(
        state, [] { return !StartupBenchFlac().empty(); }, TimeGstLaunchToFirstAudio, "gst-launch-1.0 wrote no audio");
}
BENCHMARK(BM_GstLaunchStartToFirstAudio)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// A floor of the first-audio rows: no start of this program plays sooner than its own process
// start and the framework's whole first audio after it.
void BM_ProgramLoadPlusGstLaunchToFirstAudio(benchmark::State& state)
{
    RunProgramStarts(
        state, [] { return !StartupBenchFlac().empty(); }, TimeProgramLoadPlusGstLaunch,
        "the program or gst-launch-1.0 did not run");
}
BENCHMARK(BM_ProgramLoadPlusGstLaunchToFirstAudio)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

// The floor the start-up's order sets: the zone plays after the library and the main window.
void BM_ProgramStartToPlayStep(benchmark::State& state)
{
    RunProgramStarts(
        state, [] { return !StartupBenchFlac().empty() && SetWavOutput(); }, TimeStartToPlayStep,
        "the program did not reach the zone's Play");
}
BENCHMARK(BM_ProgramStartToPlayStep)
    ->Arg(0)
    ->Arg(BenchRecordCount())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

// The engine's reports are not needed: the floor waits on the WAV output, as the rows do.
class CFirstAudioFloorSink final : public VXPlaybackEngineSink {
public:
    void OnEngineStateChange(VXPlaybackEngine*, int) override {}
    void OnEnginePlaybackComplete(VXPlaybackEngine*, int* pnOut) override
    {
        if (pnOut)
            *pnOut = 0;
    }
    void VXPlaybackEngine_PlaybackError(VXPlaybackEngine*, int, const CWString&) override {}
    void OnNewStream(VXPlaybackEngine*) override {}
    void OnEngineBuffering(VXPlaybackEngine*, int) override {}
    void OnEngineTVChannelChange(VXPlaybackEngine*, const CWString&) override {}
    void OnEngineInfoChange(VXPlaybackEngine*) override {}
};

// The two parts of one floor start, in seconds; negative on failure.
struct SFirstAudioFloorParts {
    double dLoad = -1;
    double dPlay = -1;
};

// The library loaded as the program's start loads it (the default library of the home).
double TimeLibraryLoad()
{
    const auto start = std::chrono::steady_clock::now();
    HVDB library(kDefaultLibraryName, GetDefaultLibraryFolder());
    const bool bLoaded = library.Load();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return bLoaded ? elapsed.count() : -1;
}

// The engine's Play of the file to its first audio in the WAV output, the UI thread's messages
// run meanwhile. The engine is made before, as the program's zone has it before a Play.
double TimePlayToFirstAudio()
{
    const fs::path output = StartupBenchWavOutput();
    std::error_code error;
    fs::remove(output, error);
    CFirstAudioFloorSink sink;
    std::unique_ptr<VXPlaybackEngine> spEngine = CreateVXPlaybackEngine(nullptr, &sink);
    if (!spEngine)
        return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto start = std::chrono::steady_clock::now();
    spEngine->Play(CWString::FromUtf8(StartupBenchFlac().string()), CWString());
    while (!HasAudio(output) && std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const bool bHeard = HasAudio(output);
    spEngine->Stop(0);
    return bHeard ? elapsed.count() : -1;
}

// The floor of the first-audio rows: what no order of the start avoids, the library's load and
// then the engine's own Play to the first audio, in this process with the media framework ready
// (the program readies it beside its first steps). Counters give each part's middle figure.
void BM_LibraryLoadPlusPlayToFirstAudio(benchmark::State& state)
{
    if (!AttachUiThread() || !PreparePlaybackEngines()) {
        state.SkipWithError("no player module");
        return;
    }
    std::vector<SFirstAudioFloorParts> aParts;
    RunProgramStarts(
        state, [] { return !StartupBenchFlac().empty() && SetWavOutput(); },
        [&] {
            SFirstAudioFloorParts parts;
            parts.dLoad = TimeLibraryLoad();
            if (parts.dLoad >= 0)
                parts.dPlay = TimePlayToFirstAudio();
            if (parts.dPlay < 0)
                return -1.0;
            aParts.push_back(parts);
            return parts.dLoad + parts.dPlay;
        },
        "the library did not load or the engine wrote no audio");
    // The first entry is the untimed start's.
    if (aParts.size() < 2)
        return;
    aParts.erase(aParts.begin());
    std::vector<double> aLoad;
    std::vector<double> aPlay;
    for (const SFirstAudioFloorParts& parts : aParts) {
        aLoad.push_back(parts.dLoad);
        aPlay.push_back(parts.dPlay);
    }
    std::sort(aLoad.begin(), aLoad.end());
    std::sort(aPlay.begin(), aPlay.end());
    state.counters["load_median_ms"] = aLoad[aLoad.size() / 2] * 1000;
    state.counters["play_median_ms"] = aPlay[aPlay.size() / 2] * 1000;
}
BENCHMARK(BM_LibraryLoadPlusPlayToFirstAudio)
    ->Arg(0)
    ->Arg(BenchRecordCount())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

} // namespace
