// The built program as a user starts it, headless: from spawning the process to its first
// painted main window (the snapshot it writes once the window has painted), and from spawning
// `halvora /Play <file>` to the first audio its WAV output writes, with an empty library and
// with a library of 100,000 records (HALVORA_BENCH_RECORDS sets another size).
// Goals: first paint under 300 ms empty, under 1 s with 100,000 records; first audio under
// 150 ms empty, under 250 ms with 100,000 records. One untimed start first, so that every timed
// start finds the home as a previous run left it.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/StartupBenchLibrary.h"
#include "system/settings/SettingsKey.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr auto kProgramPatience = std::chrono::seconds(60);
// The WAV output's header: the first audio has been written once the file is longer.
constexpr uintmax_t kWavHeaderBytes = 44;

// This process's environment with the program's home, a headless display and the snapshot's path.
std::vector<std::string> ProgramEnvironment(const fs::path& snapshot)
{
    const std::vector<std::string> aOwn{"HALVORA_HOME=" + StartupBenchHome().GetPath().string(),
                                        "HALVORA_DISPLAY=headless", "HALVORA_SCREENSHOT=" + snapshot.string()};
    std::vector<std::string> aEnvironment;
    for (char** ppsz = environ; *ppsz; ++ppsz) {
        const std::string strEntry = *ppsz;
        const std::string strName = strEntry.substr(0, strEntry.find('=') + 1);
        bool bOwn = false;
        for (const std::string& strOwn : aOwn)
            bOwn = bOwn || strOwn.compare(0, strName.size(), strName) == 0;
        if (!bOwn)
            aEnvironment.push_back(strEntry);
    }
    aEnvironment.insert(aEnvironment.end(), aOwn.begin(), aOwn.end());
    return aEnvironment;
}

// The program with its arguments, its "running" line sent to /dev/null; -1 when it could not
// be started.
pid_t SpawnProgram(const std::vector<std::string>& aEnvironment, const std::vector<std::string>& aArguments)
{
    std::vector<char*> envp;
    for (const std::string& strEntry : aEnvironment)
        envp.push_back(const_cast<char*>(strEntry.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(HALVORA_PROGRAM_PATH)};
    for (const std::string& strArgument : aArguments)
        argv.push_back(const_cast<char*>(strArgument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t nPid = -1;
    const int nError = posix_spawn(&nPid, HALVORA_PROGRAM_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return nError == 0 ? nPid : -1;
}

// True once fnReady holds; false when the program ended first or took too long.
template <class TReady>
bool WaitForProgram(pid_t nPid, TReady fnReady)
{
    const auto deadline = std::chrono::steady_clock::now() + kProgramPatience;
    while (!fnReady()) {
        int nStatus = 0;
        if (waitpid(nPid, &nStatus, WNOHANG) == nPid || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// Ends the program as the session's end does, and waits for its shutdown (the save included);
// one that does not end is killed. True when it ended by itself.
bool EndProgram(pid_t nPid)
{
    kill(nPid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kProgramPatience;
    int nStatus = 0;
    while (waitpid(nPid, &nStatus, WNOHANG) != nPid) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(nPid, SIGKILL);
            waitpid(nPid, &nStatus, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(nStatus);
}

// One start until fnReady holds: its time in seconds, or a negative value on failure.
template <class TReady>
double TimeStartUntil(const std::vector<std::string>& aArguments, TReady fnReady)
{
    const fs::path snapshot = StartupBenchHome().GetPath() / "first-paint.png";
    std::error_code error;
    fs::remove(snapshot, error);
    fs::remove(snapshot.string() + ".layout", error);
    const std::vector<std::string> aEnvironment = ProgramEnvironment(snapshot);

    const auto start = std::chrono::steady_clock::now();
    const pid_t nPid = SpawnProgram(aEnvironment, aArguments);
    if (nPid <= 0)
        return -1;
    const bool bReady = WaitForProgram(nPid, fnReady);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const bool bEnded = EndProgram(nPid);
    return bReady && bEnded ? elapsed.count() : -1;
}

// One start to the first painted window.
double TimeStartToFirstPaint()
{
    const fs::path layout = StartupBenchHome().GetPath() / "first-paint.png.layout";
    return TimeStartUntil({}, [&] {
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
    return TimeStartUntil({"/Play", StartupBenchFlac().string()}, [&] {
        std::error_code sizeError;
        const uintmax_t nSize = fs::file_size(output, sizeError);
        return !sizeError && nSize > kWavHeaderBytes;
    });
}

// Times starts with fnTime after one untimed start; fnPrepare readies the home first.
template <class TPrepare, class TTime>
void RunProgramStarts(benchmark::State& state, TPrepare fnPrepare, TTime fnTime, const char* pszFailure)
{
    if (!MakeStartupBenchLibrary(int(state.range(0))) || !fnPrepare()) {
        state.SkipWithError("the home was not made");
        return;
    }
    if (fnTime() < 0) {
        state.SkipWithError(pszFailure);
        return;
    }
    std::vector<double> aSeconds;
    for (auto _ : state) {
        const double dSeconds = fnTime();
        if (dSeconds < 0) {
            state.SkipWithError(pszFailure);
            return;
        }
        state.SetIterationTime(dSeconds);
        aSeconds.push_back(dSeconds);
    }
    // The machine is shared: the quickest start and the middle one say more than the mean.
    std::sort(aSeconds.begin(), aSeconds.end());
    state.counters["records"] = double(state.range(0));
    state.counters["min_ms"] = aSeconds.front() * 1000;
    state.counters["median_ms"] = aSeconds[aSeconds.size() / 2] * 1000;
}

void BM_ProgramStartToFirstPaint(benchmark::State& state)
{
    RunProgramStarts(
        state, [] { return true; }, TimeStartToFirstPaint, "the program did not paint its main window");
}
BENCHMARK(BM_ProgramStartToFirstPaint)
    ->Arg(0)
    ->Arg(BenchRecordCount())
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

} // namespace
