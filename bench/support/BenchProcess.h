#pragma once
// Other programs run by the process benchmarks: started with an environment of their own,
// waited for, ended as a session's end ends them, and their CPU time as the scheduler counts it.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

inline constexpr auto kBenchProcessPatience = std::chrono::seconds(60);

// Starts aArguments[0] with the caller's environment, the entries of aOwnEnvironment
// ("NAME=value") replacing the caller's; its output goes to /dev/null. -1 when it could not
// be started.
pid_t SpawnBenchProcess(const std::vector<std::string>& aArguments, const std::vector<std::string>& aOwnEnvironment);
// SIGTERM, then SIGKILL when it has not ended within the patience; reaps it.
void EndBenchProcess(pid_t nPid);
bool IsBenchProcessRunning(pid_t nPid);
// Polls until the condition holds; false when the process ended or the patience ran out.
bool WaitForBenchProcess(pid_t nPid, const std::function<bool()>& fnReady);

// A process's CPU seconds, every thread (those that ended included), and each live thread's
// by "<tid> <name>".
struct SBenchCpuSample {
    double dProcess = 0;
    std::map<std::string, double> mapThreads;
    // Each live descendant's ("<pid> <name>"), as the web engine's page processes.
    std::map<std::string, double> mapChildren;
};
SBenchCpuSample SampleBenchCpu(pid_t nPid);
// The process's CPU seconds between the samples; prints them under the row's name with the
// four threads that took the most.
double BenchCpuBetween(const SBenchCpuSample& before, const SBenchCpuSample& after, const std::string& strRow);
// The CPU seconds of the process and its descendants between the samples (one that came between
// them counts whole); prints each descendant's under the row's name.
double BenchTreeCpuBetween(const SBenchCpuSample& before, const SBenchCpuSample& after, const std::string& strRow);

// The memory of a process and its live descendants once they have settled, in MiB: each one's
// anonymous pages added up, the pages of a file they map counted once however many map it (the
// libraries the engine's processes share with the program), and beside it the plain sum of
// their resident sets.
struct SBenchTreeMemory {
    double dTreeMiB = 0;
    double dRssSumMiB = 0;
    double dMainRssMiB = 0;
    int nProcesses = 0;
};
SBenchTreeMemory SampleBenchTreeMemory(pid_t nPid);
