// The built program as a user starts it, headless: from spawning the process to its first
// painted main window (the snapshot it writes once the window has painted), with an empty
// library and with a library of 100,000 records (HALVORA_BENCH_RECORDS sets another size).
// Goals: under 300 ms empty, under 1 s with 100,000 records. One untimed start first, so that
// every timed start finds the home as a previous run left it.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/StartupBenchLibrary.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr auto kProgramPatience = std::chrono::seconds(60);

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

// The program, its "running" line sent to /dev/null; -1 when it could not be started.
pid_t SpawnProgram(const std::vector<std::string>& aEnvironment)
{
    std::vector<char*> envp;
    for (const std::string& strEntry : aEnvironment)
        envp.push_back(const_cast<char*>(strEntry.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(HALVORA_PROGRAM_PATH), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t nPid = -1;
    const int nError = posix_spawn(&nPid, HALVORA_PROGRAM_PATH, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return nError == 0 ? nPid : -1;
}

// True once the layout file is there; false when the program ended first or took too long.
bool WaitForFirstPaint(pid_t nPid, const fs::path& layout)
{
    const auto deadline = std::chrono::steady_clock::now() + kProgramPatience;
    std::error_code error;
    while (!fs::exists(layout, error)) {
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

// One start to the first painted window: its time in seconds, or a negative value on failure.
double TimeStartToFirstPaint()
{
    const fs::path snapshot = StartupBenchHome().GetPath() / "first-paint.png";
    const fs::path layout = snapshot.string() + ".layout";
    std::error_code error;
    fs::remove(snapshot, error);
    fs::remove(layout, error);
    const std::vector<std::string> aEnvironment = ProgramEnvironment(snapshot);

    const auto start = std::chrono::steady_clock::now();
    const pid_t nPid = SpawnProgram(aEnvironment);
    if (nPid <= 0)
        return -1;
    const bool bPainted = WaitForFirstPaint(nPid, layout);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const bool bEnded = EndProgram(nPid);
    return bPainted && bEnded ? elapsed.count() : -1;
}

void BM_ProgramStartToFirstPaint(benchmark::State& state)
{
    if (!MakeStartupBenchLibrary(int(state.range(0)))) {
        state.SkipWithError("the library was not made");
        return;
    }
    if (TimeStartToFirstPaint() < 0) {
        state.SkipWithError("the program did not paint its main window");
        return;
    }
    for (auto _ : state) {
        const double dSeconds = TimeStartToFirstPaint();
        if (dSeconds < 0) {
            state.SkipWithError("the program did not paint its main window");
            break;
        }
        state.SetIterationTime(dSeconds);
    }
    state.counters["records"] = double(state.range(0));
}
BENCHMARK(BM_ProgramStartToFirstPaint)
    ->Arg(0)
    ->Arg(BenchRecordCount())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
