// What the built program costs in CPU while it idles and while it plays, as a user runs it:
// the whole process's CPU time (every thread, as the scheduler counts it) over 60 s of idling
// with a library of 10,000 records loaded, after its first 15 s (whose cost is printed too, as
// the bound of what start-up does), and over 30 s of real-time FLAC and MP3 playback to a null sink
// (fakesink with sync) once its first 15 s have passed too, given per 10 s (the scheduler counts in 10 ms steps: a
// longer span tells 0.03 s from 0.04 s). Each runs headless and with the window shown on Xvfb under openbox. Anchors
// measured in the same run: MPD idling and playing the same files to its null output, and a bare
// `gst-launch-1.0 playbin` of the FLAC file to the same sink; a missing tool is named and its row skipped. Goals:
// playback at most 2x MPD's CPU on each file, headless and with the window; idle under 0.05% of a core once settled,
// the program's child processes (the web engine's) counted too (tree_core_pct).
// Theater View (the full-screen interface) beside the main window on the same desktop and library: idle at home at most
// twice the main window's idle, a song playing with Playing Now shown at most 5% of a core; and its memory over a
// scripted walk of its screens (keys every 400 ms for 10 minutes) beside the same interface left at home: the
// resident size at minute 1 and at minute 10, which should stay flat.
// Each row prints the threads that took the most, for where the time goes.

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/BenchDesktop.h"
#include "app/StartupBenchLibrary.h"
#include "support/BenchProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "ui/main/playerbar/PlayerBarWnd.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kCpuBenchRecords = 10000;
constexpr auto kSettleTime = 15s;
constexpr auto kIdleTime = 60s;
// Playback is measured once start-up has settled, as the idle is; the anchors start at once.
constexpr auto kAnchorWarmTime = 3s;
constexpr auto kPlaybackTime = 30s;
constexpr const char* kMpdPath = "/usr/bin/mpd";
constexpr const char* kGstLaunchPath = "/usr/bin/gst-launch-1.0";

enum class EDisplay { Headless, Window };

double CpuOver(pid_t nPid, std::chrono::seconds duration, const std::string& strRow)
{
    const SBenchCpuSample before = SampleBenchCpu(nPid);
    std::this_thread::sleep_for(duration);
    return BenchCpuBetween(before, SampleBenchCpu(nPid), strRow);
}

// ---- Halvora

// A minute of a tone through the encoder into the file, made with gst-launch-1.0; empty when it failed.
fs::path MakeCpuBenchTone(const char* pszFile, const char* pszEncoder)
{
    const fs::path path = StartupBenchHome().GetPath() / pszFile;
    const std::string strCommand = std::string(
                                       "gst-launch-1.0 -q audiotestsrc num-buffers=2600 samplesperbuffer=1024 ! "
                                       "audio/x-raw,rate=44100,channels=2 ! audioconvert ! ") +
                                   pszEncoder + " ! filesink location='" + path.string() + "' >/dev/null 2>&1";
    return std::system(strCommand.c_str()) == 0 ? path : fs::path();
}

const fs::path& CpuBenchFlac()
{
    static const fs::path s_path = MakeCpuBenchTone("tone-60s.flac", "flacenc");
    return s_path;
}

const fs::path& CpuBenchMp3()
{
    static const fs::path s_path = MakeCpuBenchTone("tone-60s.mp3", "lamemp3enc");
    return s_path;
}

// A home of its own per run, so that no run resumes what another played: the library of
// 10,000 records and the engine's sound to no device, in real time.
class CCpuBenchHome {
public:
    // The start-up benchmarks' home first: made later, it would take HALVORA_HOME from this one.
    CCpuBenchHome() : m_home(PrefixAfterStartupHome(), true) {}

    // bAnalysers false: the player bar shows no spectrum analysers (its "Show Visualizations" off).
    bool Make(bool bAnalysers)
    {
        CloseSettingsRegistry();
        if (!MakeStartupBenchLibrary(kCpuBenchRecords))
            return false;
        CSettingsKey key;
        if (!OpenSettingsKey(u"Playback Engine", key, kSettingsCreate))
            return false;
        key.WriteString(u"Audio Output", u"fakesink");
        key.Close();
        if (!bAnalysers && (!OpenSettingsKey(kPreferencesKeyName, key, kSettingsCreate) ||
                            !key.WriteInt(kShowVisualizationsSetting, 0)))
            return false;
        key.Close();
        CloseSettingsRegistry();
        return true;
    }

    const fs::path& GetPath() const { return m_home.GetPath(); }

private:
    static const char* PrefixAfterStartupHome()
    {
        StartupBenchHome();
        return "halvora-bench-cpu";
    }

    CBenchFolder m_home;
};

pid_t StartHalvora(const CCpuBenchHome& home, EDisplay eDisplay, const std::string& strDisplay,
                   const std::vector<std::string>& aArguments)
{
    std::vector<std::string> aArgs{HALVORA_PROGRAM_PATH};
    aArgs.insert(aArgs.end(), aArguments.begin(), aArguments.end());
    std::vector<std::string> aEnvironment{"HALVORA_HOME=" + home.GetPath().string(),
                                          "HALVORA_SCREENSHOT=", "HALVORA_SCREENSHOT_LATER=", "HALVORA_DESKTOP_INPUT="};
    if (eDisplay == EDisplay::Window) {
        aEnvironment.push_back("HALVORA_DISPLAY=sdl");
        aEnvironment.push_back("DISPLAY=" + strDisplay);
    } else {
        aEnvironment.push_back("HALVORA_DISPLAY=headless");
    }
    return SpawnBenchProcess(aArgs, aEnvironment);
}

bool LogHas(const CCpuBenchHome& home, const std::string& strText)
{
    std::ifstream file(home.GetPath() / "data" / "Log.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str().find(strText) != std::string::npos;
}

// Xvfb and openbox for the rows with the window; the reason when they are missing.
std::optional<CBenchDesktop*> DesktopFor(EDisplay eDisplay, benchmark::State& state)
{
    if (eDisplay == EDisplay::Headless)
        return nullptr;
    std::string strWhy;
    CBenchDesktop* pDesktop = SharedBenchDesktop(strWhy);
    if (!pDesktop) {
        state.SkipWithError(strWhy.c_str());
        return std::nullopt;
    }
    return pDesktop;
}

// What one row measures of a started program: the first 15 s, then the row's own span.
struct SHalvoraRow {
    std::vector<std::string> aArguments;
    const char* pszReady; // the log's line once it does what the row measures
    std::chrono::seconds measured;
    const char* pszMeasured;
    bool bAnalysers = true;
};

// What the user does once the row's line is there (on the window's desktop); false when it failed.
using FRowPrepare = std::function<bool(const CBenchDesktop&, const CCpuBenchHome&, pid_t)>;

// Starts the program in a fresh home on the row's display, waits for its line, measures and
// ends it; the first 15 s and the measured span's CPU seconds, or nothing when the row was
// skipped (with the reason).
// The display is the row's argument unless given.
std::optional<std::pair<double, double>> RunHalvoraRow(benchmark::State& state, const SHalvoraRow& row,
                                                       std::optional<EDisplay> display = std::nullopt,
                                                       const FRowPrepare& fnPrepare = nullptr)
{
    const EDisplay eDisplay = display.value_or(static_cast<EDisplay>(state.range(0)));
    const std::optional<CBenchDesktop*> desktop = DesktopFor(eDisplay, state);
    if (!desktop)
        return std::nullopt;
    CCpuBenchHome home;
    if (!home.Make(row.bAnalysers)) {
        state.SkipWithError("the home was not made");
        return std::nullopt;
    }
    const pid_t nPid = StartHalvora(home, eDisplay, *desktop ? (*desktop)->DisplayName() : "", row.aArguments);
    if (nPid <= 0 || !WaitForBenchProcess(nPid, [&] { return LogHas(home, row.pszReady); })) {
        EndBenchProcess(nPid);
        state.SkipWithError(("the program never logged " + std::string(row.pszReady)).c_str());
        return std::nullopt;
    }
    if (fnPrepare && (!*desktop || !fnPrepare(**desktop, home, nPid))) {
        EndBenchProcess(nPid);
        state.SkipWithError("the user's steps before the measure failed");
        return std::nullopt;
    }
    const double dFirst = CpuOver(nPid, kSettleTime, std::string("first 15 s of ") + row.pszMeasured);
    const SBenchCpuSample before = SampleBenchCpu(nPid);
    std::this_thread::sleep_for(row.measured);
    const SBenchCpuSample after = SampleBenchCpu(nPid);
    const double dMeasured = BenchCpuBetween(before, after, row.pszMeasured);
    const double dTree = BenchTreeCpuBetween(before, after, row.pszMeasured);
    const bool bRan = IsBenchProcessRunning(nPid);
    EndBenchProcess(nPid);
    if (!bRan) {
        state.SkipWithError("the program ended before the measure did");
        return std::nullopt;
    }
    state.SetIterationTime(double(row.measured.count()));
    state.counters["first_15s_core_pct"] = dFirst * 100 / double(kSettleTime.count());
    // With the web engine's page processes the program started.
    state.counters["tree_core_pct"] = dTree * 100 / double(row.measured.count());
    state.counters["records"] = kCpuBenchRecords;
    return std::make_pair(dFirst, dMeasured);
}

void BM_HalvoraIdleCpu(benchmark::State& state)
{
    for (auto _ : state) {
        const auto cpu = RunHalvoraRow(state, SHalvoraRow{{}, "CHVPlayerApp::InitInstance", kIdleTime, "60 s idle"});
        if (!cpu)
            return;
        state.counters["idle_core_pct"] = cpu->second * 100 / double(kIdleTime.count());
    }
}

// A row of the program: one measured span, headless and with the window or as given.
void HalvoraRow(benchmark::internal::Benchmark* pRow)
{
    pRow->ArgName("window")->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
}
void HalvoraRowOnBothDisplays(benchmark::internal::Benchmark* pRow)
{
    HalvoraRow(pRow);
    pRow->Arg(int(EDisplay::Headless))->Arg(int(EDisplay::Window));
}

BENCHMARK(BM_HalvoraIdleCpu)->Apply(HalvoraRowOnBothDisplays);

void RunHalvoraPlaybackRow(benchmark::State& state, const fs::path& file, const char* pszMeasured,
                           bool bAnalysers = true)
{
    if (file.empty()) {
        state.SkipWithError("the file was not made (gst-launch-1.0)");
        return;
    }
    for (auto _ : state) {
        const auto cpu = RunHalvoraRow(
            state,
            SHalvoraRow{{"/Play", file.string()}, "CPlayerZone::OnNewStream", kPlaybackTime, pszMeasured, bAnalysers});
        if (!cpu)
            return;
        state.counters["cpu_s_per_10s"] = cpu->second * 10 / double(kPlaybackTime.count());
        state.counters["core_pct"] = cpu->second * 100 / double(kPlaybackTime.count());
    }
}

void BM_HalvoraFlacPlaybackCpu(benchmark::State& state)
{
    RunHalvoraPlaybackRow(state, CpuBenchFlac(), "30 s of FLAC");
}
BENCHMARK(BM_HalvoraFlacPlaybackCpu)->Apply(HalvoraRowOnBothDisplays);

// What the window costs without the player bar's analysers: the rest is the spectrum's share.
void BM_HalvoraFlacPlaybackWithoutAnalysersCpu(benchmark::State& state)
{
    RunHalvoraPlaybackRow(state, CpuBenchFlac(), "30 s of FLAC, no analysers", false);
}
BENCHMARK(BM_HalvoraFlacPlaybackWithoutAnalysersCpu)->Apply(HalvoraRow)->Arg(int(EDisplay::Window));

void BM_HalvoraMp3PlaybackCpu(benchmark::State& state)
{
    RunHalvoraPlaybackRow(state, CpuBenchMp3(), "30 s of MP3");
}
BENCHMARK(BM_HalvoraMp3PlaybackCpu)->Apply(HalvoraRowOnBothDisplays);

// ---- Theater View

constexpr auto kTheaterIdleTime = 30s;
// Where the shipped skin puts home's Playing Now button (the seventh of its column) on the
// 1280 x 800 desktop.
constexpr int kPlayingNowButtonX = 1140;
constexpr int kPlayingNowButtonY = 449;
// Home still for this long has drawn its column.
constexpr auto kHomeQuiet = 1000ms;
constexpr const char* kTheaterReady = "CDivantaWnd::EnsureEngine";
constexpr const char* kPlayingNowShown = "Playing Now shows 1 entries";

enum class EShown { MainWindow, TheaterView };

// Each row once with the main window and once with Theater View, timed by the row itself.
void TheaterBesideMainWindow(benchmark::internal::Benchmark* pBench)
{
    pBench->ArgName("theater")
        ->Arg(int(EShown::MainWindow))
        ->Arg(int(EShown::TheaterView))
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
}

// Theater View at home beside the main window, each left alone after the first 15 s.
void BM_TheaterViewIdleCpu(benchmark::State& state)
{
    const bool bTheater = EShown(state.range(0)) == EShown::TheaterView;
    for (auto _ : state) {
        const SHalvoraRow row{bTheater ? std::vector<std::string>{"/Divanta"} : std::vector<std::string>{},
                              bTheater ? kTheaterReady : "CHVPlayerApp::InitInstance", kTheaterIdleTime,
                              bTheater ? "30 s idle, Theater View at home" : "30 s idle, the main window", true};
        const auto cpu = RunHalvoraRow(state, row, EDisplay::Window);
        if (!cpu)
            return;
        state.counters["idle_core_pct"] = cpu->second * 100 / double(kTheaterIdleTime.count());
    }
}
BENCHMARK(BM_TheaterViewIdleCpu)->Apply(TheaterBesideMainWindow);

// The song's seconds go on while Playing Now shows it: the main window playing it beside.
void BM_TheaterViewPlayingNowCpu(benchmark::State& state)
{
    const bool bTheater = EShown(state.range(0)) == EShown::TheaterView;
    if (CpuBenchFlac().empty()) {
        state.SkipWithError("the file was not made (gst-launch-1.0)");
        return;
    }
    for (auto _ : state) {
        const std::vector<std::string> aPlay{"/Play", CpuBenchFlac().string()};
        const SHalvoraRow row{bTheater ? std::vector<std::string>{"/Divanta"} : aPlay,
                              bTheater ? kTheaterReady : "CPlayerZone::OnNewStream", kPlaybackTime,
                              bTheater ? "30 s of FLAC, Theater View's Playing Now" : "30 s of FLAC, the main window",
                              true};
        FRowPrepare fnPrepare;
        // The song is handed to the running interface, as a file opened from elsewhere is; then
        // the user clicks Playing Now.
        if (bTheater)
            fnPrepare = [&aPlay](const CBenchDesktop& desktop, const CCpuBenchHome& home, pid_t nPid) {
                const pid_t nPlay = StartHalvora(home, EDisplay::Window, desktop.DisplayName(), aPlay);
                const bool bPlays = nPlay > 0 &&
                                    WaitForBenchProcess(nPid, [&] { return LogHas(home, "CPlayerZone::OnNewStream"); });
                EndBenchProcess(nPlay);
                if (!bPlays) {
                    std::printf("the song handed to Theater View did not play\n");
                    return false;
                }
                if (SecondsUntilScreenSettles(desktop.DisplayName(), std::chrono::steady_clock::now(), kHomeQuiet) <
                        0 ||
                    !desktop.Click(kPlayingNowButtonX, kPlayingNowButtonY) ||
                    !WaitForBenchProcess(nPid, [&] { return LogHas(home, kPlayingNowShown); })) {
                    std::printf("a click on home's Playing Now button did not show it\n");
                    return false;
                }
                return true;
            };
        const auto cpu = RunHalvoraRow(state, row, EDisplay::Window, fnPrepare);
        if (!cpu)
            return;
        state.counters["core_pct"] = cpu->second * 100 / double(kPlaybackTime.count());
    }
}
BENCHMARK(BM_TheaterViewPlayingNowCpu)->Apply(TheaterBesideMainWindow);

constexpr auto kWalkTime = 10min;
constexpr auto kWalkKeyGap = 400ms;
// Into home's entries and their levels and back, along the rows and the buttons.
constexpr const char* kWalkKeys[] = {"Right", "Return",    "Down",      "Down",  "Right", "Return",
                                     "Down",  "BackSpace", "BackSpace", "Right", "Right", "Return",
                                     "Down",  "PageDown",  "BackSpace", "Left",  "Left",  "Left",
                                     "End",   "Return",    "BackSpace", "Home"};

double ResidentMb(pid_t nPid)
{
    std::ifstream status("/proc/" + std::to_string(nPid) + "/status");
    for (std::string strLine; std::getline(status, strLine);)
        if (strLine.starts_with("VmRSS:"))
            return std::stod(strLine.substr(6)) / 1024.0;
    return 0.0;
}

// The resident size after start-up, at minute 1 and at minute 10 of the walk (or of the
// interface left at home, the floor).
void BM_TheaterViewWalkRss(benchmark::State& state)
{
    const bool bWalk = state.range(0) != 0;
    std::string strWhy;
    const CBenchDesktop* pDesktop = SharedBenchDesktop(strWhy);
    if (!pDesktop) {
        state.SkipWithError(strWhy.c_str());
        return;
    }
    for (auto _ : state) {
        CCpuBenchHome home;
        if (!home.Make(true)) {
            state.SkipWithError("the home was not made");
            return;
        }
        const pid_t nPid = StartHalvora(home, EDisplay::Window, pDesktop->DisplayName(), {"/Divanta"});
        if (nPid <= 0 || !WaitForBenchProcess(nPid, [&] { return LogHas(home, kTheaterReady); })) {
            EndBenchProcess(nPid);
            state.SkipWithError("Theater View did not show");
            return;
        }
        std::this_thread::sleep_for(kSettleTime);
        const double dStart = ResidentMb(nPid);
        double dMinute1 = 0.0;
        const auto start = std::chrono::steady_clock::now();
        for (size_t nKey = 0; std::chrono::steady_clock::now() - start < kWalkTime; ++nKey) {
            if (bWalk)
                (void)pDesktop->PressKey(kWalkKeys[nKey % std::size(kWalkKeys)]);
            std::this_thread::sleep_for(kWalkKeyGap);
            if (dMinute1 == 0.0 && std::chrono::steady_clock::now() - start >= 1min)
                dMinute1 = ResidentMb(nPid);
        }
        const double dEnd = ResidentMb(nPid);
        const bool bRan = IsBenchProcessRunning(nPid);
        EndBenchProcess(nPid);
        if (!bRan) {
            state.SkipWithError("the program ended during the walk");
            return;
        }
        std::printf("%s: %.0f MB after start-up, %.0f MB at minute 1, %.0f MB at minute 10\n",
                    bWalk ? "Theater View walk" : "Theater View at home", dStart, dMinute1, dEnd);
        state.SetIterationTime(double(std::chrono::duration_cast<std::chrono::seconds>(kWalkTime).count()));
        state.counters["rss_mb_start"] = dStart;
        state.counters["rss_mb_minute1"] = dMinute1;
        state.counters["rss_mb_minute10"] = dEnd;
        const double dMinutes = std::chrono::duration<double, std::ratio<60>>(kWalkTime).count();
        state.counters["growth_mb_per_min"] = (dEnd - dMinute1) / (dMinutes - 1.0);
    }
}
BENCHMARK(BM_TheaterViewWalkRss)
    ->ArgName("walk")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// ---- The anchors

// MPD with a configuration of its own, its sound to its null output in real time.
class CMpd {
public:
    explicit CMpd(const fs::path& folder) : m_folder(folder) {}
    ~CMpd() { EndBenchProcess(m_nPid); }

    bool Start()
    {
        const fs::path config = m_folder / "mpd.conf";
        std::ofstream(config) << "music_directory \"" << m_folder.string() << "\"\n"
                              << "db_file \"" << (m_folder / "mpd.db").string() << "\"\n"
                              << "state_file \"" << (m_folder / "mpd.state").string() << "\"\n"
                              << "log_file \"" << (m_folder / "mpd.log").string() << "\"\n"
                              << "bind_to_address \"" << Socket().string() << "\"\n"
                              << "zeroconf_enabled \"no\"\n"
                              << "audio_output {\n  type \"null\"\n  name \"null\"\n  sync \"yes\"\n}\n";
        m_nPid = SpawnBenchProcess({kMpdPath, "--no-daemon", config.string()}, {});
        return m_nPid > 0 &&
               WaitForBenchProcess(m_nPid, [&] { return Command("ping\n").find("OK") != std::string::npos; });
    }

    // Plays the file (a local client may name any file) and waits until it plays.
    bool Play(const fs::path& file)
    {
        Command("add \"file://" + file.string() + "\"\nplay\n");
        return WaitForBenchProcess(m_nPid,
                                   [&] { return Command("status\n").find("state: play") != std::string::npos; });
    }

    pid_t Pid() const { return m_nPid; }

private:
    fs::path Socket() const { return m_folder / "mpd.socket"; }

    // One connection: the commands, then what MPD answered until it closes.
    std::string Command(const std::string& strCommands) const
    {
        const int nSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, Socket().c_str(), sizeof(address.sun_path) - 1);
        std::string strAnswer;
        if (nSocket >= 0 && connect(nSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            const std::string strAll = strCommands + "close\n";
            if (write(nSocket, strAll.data(), strAll.size()) == ssize_t(strAll.size())) {
                char szBuffer[4096];
                for (ssize_t nRead; (nRead = read(nSocket, szBuffer, sizeof(szBuffer))) > 0;)
                    strAnswer.append(szBuffer, size_t(nRead));
            }
        }
        if (nSocket >= 0)
            close(nSocket);
        return strAnswer;
    }

    fs::path m_folder;
    pid_t m_nPid = -1;
};

bool SkipWithoutTool(benchmark::State& state, const char* pszPath, const char* pszName)
{
    if (access(pszPath, X_OK) == 0)
        return false;
    const std::string strWhy = std::string(pszName) + " is not installed: the anchor is missing";
    std::printf("%s\n", strWhy.c_str());
    state.SkipWithError(strWhy.c_str());
    return true;
}

void BM_MpdIdleCpu(benchmark::State& state)
{
    if (SkipWithoutTool(state, kMpdPath, "mpd"))
        return;
    for (auto _ : state) {
        CBenchFolder folder("halvora-bench-mpd");
        CMpd mpd(folder.GetPath());
        if (!mpd.Start()) {
            state.SkipWithError("mpd did not start");
            return;
        }
        const double dIdle = CpuOver(mpd.Pid(), kIdleTime, "mpd, 60 s idle");
        state.SetIterationTime(double(kIdleTime.count()));
        state.counters["idle_core_pct"] = dIdle * 100 / double(kIdleTime.count());
    }
}
BENCHMARK(BM_MpdIdleCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void RunMpdPlaybackRow(benchmark::State& state, const fs::path& file, const char* pszMeasured)
{
    if (SkipWithoutTool(state, kMpdPath, "mpd"))
        return;
    for (auto _ : state) {
        CBenchFolder folder("halvora-bench-mpd");
        CMpd mpd(folder.GetPath());
        if (file.empty() || !mpd.Start() || !mpd.Play(file)) {
            state.SkipWithError("mpd did not play");
            return;
        }
        std::this_thread::sleep_for(kAnchorWarmTime);
        const double dCpu = CpuOver(mpd.Pid(), kPlaybackTime, pszMeasured);
        state.SetIterationTime(double(kPlaybackTime.count()));
        state.counters["cpu_s_per_10s"] = dCpu * 10 / double(kPlaybackTime.count());
        state.counters["core_pct"] = dCpu * 100 / double(kPlaybackTime.count());
    }
}

void BM_MpdFlacPlaybackCpu(benchmark::State& state)
{
    RunMpdPlaybackRow(state, CpuBenchFlac(), "mpd, 30 s of FLAC");
}
BENCHMARK(BM_MpdFlacPlaybackCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_MpdMp3PlaybackCpu(benchmark::State& state)
{
    RunMpdPlaybackRow(state, CpuBenchMp3(), "mpd, 30 s of MP3");
}
BENCHMARK(BM_MpdMp3PlaybackCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_GstLaunchFlacPlaybackCpu(benchmark::State& state)
{
    if (SkipWithoutTool(state, kGstLaunchPath, "gst-launch-1.0"))
        return;
    for (auto _ : state) {
        if (CpuBenchFlac().empty()) {
            state.SkipWithError("the FLAC file was not made");
            return;
        }
        const pid_t nPid = SpawnBenchProcess(
            {kGstLaunchPath, "-q", "playbin", "uri=file://" + CpuBenchFlac().string(), "audio-sink=fakesink sync=true"},
            {});
        if (nPid <= 0) {
            state.SkipWithError("gst-launch-1.0 did not start");
            return;
        }
        std::this_thread::sleep_for(kAnchorWarmTime);
        const double dCpu = CpuOver(nPid, kPlaybackTime, "gst-launch-1.0, 30 s of FLAC");
        const bool bRan = IsBenchProcessRunning(nPid);
        EndBenchProcess(nPid);
        if (!bRan) {
            state.SkipWithError("gst-launch-1.0 ended before the measure did");
            return;
        }
        state.SetIterationTime(double(kPlaybackTime.count()));
        state.counters["cpu_s_per_10s"] = dCpu * 10 / double(kPlaybackTime.count());
        state.counters["core_pct"] = dCpu * 100 / double(kPlaybackTime.count());
    }
}
BENCHMARK(BM_GstLaunchFlacPlaybackCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
