// What the built program and the processes it starts hold once a start has settled, and when
// its window's content has settled on the screen, as a user starts it with 10,000 records (and
// an empty library): headless (the floor: no page is drawn, the web engine never loads) and on
// a desktop (Xvfb with openbox), opening on the Start page (a web page of our own) or on Audio
// (no web page). Memory: each process's anonymous pages added up and the pages of the files
// they map counted once (tree_mib), beside the plain sum of their resident sets and the main
// process's own. The content frame: from spawning the process to the last change of the X
// server's screen before it stays still for a second, beside the first painted window of
// BM_ProgramStartToFirstPaint in the same run; the first content frame: to the first capture
// that shows something drawn. Theater View is started with its command line (`halvora
// /Divanta`), for both, beside the main window's rows.
// Goals: the tree under 144 MiB after a start with 10,000 records and under 100 MiB while no
// web page is on screen; the content frame within 0.6 s.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/BenchDesktop.h"
#include "app/StartupBenchLibrary.h"
#include "support/BenchProcess.h"
#include "system/settings/SettingsKey.h"
#include "ui/main/options/StartupPage.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kTreeBenchRecords = 10000;
constexpr char16_t kStartupLocationValue[] = u"Startup - Page (1)";
// Long enough for the engine's processes to have loaded their page and the start's later steps.
constexpr auto kTreeSettleTime = 8s;
constexpr auto kScreenQuiet = 1000ms;

enum EStartView { eHeadless = 0, eWindowOnStart = 1, eWindowOnAudio = 2, eTheaterView = 3 };

bool MakeHome(int nRecords, EStartView eView)
{
    if (!MakeStartupBenchLibrary(nRecords))
        return false;
    CSettingsKey key;
    const bool bSet = OpenSettingsKey(u"Properties", key, kSettingsCreate) &&
                      key.WriteInt(kStartupLocationValue,
                                   eView == eWindowOnAudio ? eStartupLocationAudio : eStartupLocationDefault);
    key.Close();
    CloseSettingsRegistry();
    return bSet;
}

// The desktop's name for the window rows; empty headless. False with the row skipped.
bool DisplayFor(benchmark::State& state, EStartView eView, std::string& strDisplay)
{
    if (eView == eHeadless)
        return true;
    std::string strWhy;
    const CBenchDesktop* pDesktop = SharedBenchDesktop(strWhy);
    if (!pDesktop) {
        state.SkipWithError(strWhy.c_str());
        return false;
    }
    strDisplay = pDesktop->DisplayName();
    return true;
}

pid_t StartProgram(const std::string& strDisplay, EStartView eView)
{
    std::vector<std::string> aEnvironment{"HALVORA_HOME=" + StartupBenchHome().GetPath().string(),
                                          "HALVORA_SCREENSHOT=", "HALVORA_SCREENSHOT_LATER=", "HALVORA_DESKTOP_INPUT="};
    if (strDisplay.empty()) {
        aEnvironment.push_back("HALVORA_DISPLAY=headless");
    } else {
        aEnvironment.push_back("HALVORA_DISPLAY=sdl");
        aEnvironment.push_back("DISPLAY=" + strDisplay);
    }
    std::vector<std::string> aArgs{HALVORA_PROGRAM_PATH};
    if (eView == eTheaterView)
        aArgs.emplace_back("/Divanta");
    return SpawnBenchProcess(aArgs, aEnvironment);
}

// The display and the home of the run's records (range 0) and view (range 1); false, with the
// run skipped, when either cannot be had.
bool PrepareStart(benchmark::State& state, std::string& strDisplay)
{
    const auto eView = static_cast<EStartView>(state.range(1));
    if (!DisplayFor(state, eView, strDisplay))
        return false;
    if (!MakeHome(int(state.range(0)), eView)) {
        state.SkipWithError("the home was not made");
        return false;
    }
    return true;
}

// range(0): records; range(1): EStartView.
void BM_ProgramTreeMemoryAfterStart(benchmark::State& state)
{
    std::string strDisplay;
    if (!PrepareStart(state, strDisplay))
        return;
    for (auto _ : state) {
        const pid_t nPid = StartProgram(strDisplay, static_cast<EStartView>(state.range(1)));
        std::this_thread::sleep_for(kTreeSettleTime);
        const bool bRunning = nPid > 0 && IsBenchProcessRunning(nPid);
        const SBenchTreeMemory memory = bRunning ? SampleBenchTreeMemory(nPid) : SBenchTreeMemory();
        EndBenchProcess(nPid);
        if (!bRunning) {
            state.SkipWithError("the program ended before it settled");
            return;
        }
        state.SetIterationTime(double(kTreeSettleTime.count()));
        state.counters["tree_mib"] = memory.dTreeMiB;
        state.counters["rss_sum_mib"] = memory.dRssSumMiB;
        state.counters["main_rss_mib"] = memory.dMainRssMiB;
        state.counters["processes"] = memory.nProcesses;
    }
    state.counters["records"] = double(state.range(0));
}
BENCHMARK(BM_ProgramTreeMemoryAfterStart)
    ->ArgsProduct({{0, kTreeBenchRecords}, {eHeadless, eWindowOnStart, eWindowOnAudio}})
    ->ArgNames({"records", "view"})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// Starts of the run's view, each timed from spawning the program to what fnSeen finds on the
// screen (seconds from the spawn, negative when it never came).
template <typename TSeen>
void TimeStartsUntilSeen(benchmark::State& state, TSeen fnSeen, const char* pszFailure)
{
    std::string strDisplay;
    if (!PrepareStart(state, strDisplay))
        return;
    const auto fnTime = [&] {
        const auto start = std::chrono::steady_clock::now();
        const pid_t nPid = StartProgram(strDisplay, static_cast<EStartView>(state.range(1)));
        const double dSeconds = nPid > 0 ? fnSeen(strDisplay, start) : -1;
        EndBenchProcess(nPid);
        return dSeconds;
    };
    TimeProgramStarts(state, fnTime, pszFailure);
}

// From spawning the program to its window's content settled on the screen.
void BM_ProgramStartToContentFrame(benchmark::State& state)
{
    TimeStartsUntilSeen(
        state,
        [](const std::string& strDisplay, std::chrono::steady_clock::time_point start) {
            return SecondsUntilScreenSettles(strDisplay, start, kScreenQuiet);
        },
        "the screen never settled");
}
BENCHMARK(BM_ProgramStartToContentFrame)
    ->ArgsProduct({{kTreeBenchRecords}, {eWindowOnStart, eWindowOnAudio, eTheaterView}})
    ->ArgNames({"records", "view"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// From spawning the program to the first frame on the screen that shows something drawn.
void BM_ProgramStartToFirstContentFrame(benchmark::State& state)
{
    TimeStartsUntilSeen(state, SecondsUntilScreenShowsContent, "the screen never showed a drawn frame");
}
BENCHMARK(BM_ProgramStartToFirstContentFrame)
    ->ArgsProduct({{kTreeBenchRecords}, {eWindowOnAudio, eTheaterView}})
    ->ArgNames({"records", "view"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
