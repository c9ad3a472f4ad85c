/*
 * Starts, watches and stops child programs, and reads their CPU time and memory from Linux's
 * /proc. A caller keeps the pid from SpawnBenchProcess, waits for a condition, takes samples while
 * the process lives and then passes the pid to EndBenchProcess. Each sample walks the descendants
 * afresh, while the two Between functions only subtract and print samples already taken. The
 * running check is itself a waitpid and reaps a child that has ended, so once it has answered
 * false the pid no longer stands for that child.
 */
#include "support/BenchProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// utime + stime of a /proc stat file in seconds, and the thread's name.
bool ReadStat(const fs::path& stat, std::string& strName, double& dSeconds)
{
    // A process or thread that has ended leaves no line to read, and the false result lets callers
    // skip it.
    std::ifstream file(stat);
    std::string strLine;
    if (!std::getline(file, strLine))
        return false;
    // The name may itself hold spaces and parentheses, so it runs from the first '(' to the last
    // ')': "42 (a) b) S" gives "a) b".
    const size_t nOpen = strLine.find('(');
    const size_t nClose = strLine.rfind(')');
    if (nOpen == std::string::npos || nClose == std::string::npos || nClose + 2 > strLine.size())
        return false;
    strName = strLine.substr(nOpen + 1, nClose - nOpen - 1);
    // After the name: state (field 3) ... utime (14), stime (15).
    std::istringstream fields(strLine.substr(nClose + 2));
    std::string strField;
    unsigned long long nTicks = 0;
    for (int nField = 3; nField <= 15 && fields >> strField; ++nField) {
        if (nField >= 14)
            nTicks += std::stoull(strField);
    }
    // Ticks become seconds through the system's own rate: at 100 ticks a second, 250 ticks are 2.5
    // s.
    dSeconds = double(nTicks) / double(sysconf(_SC_CLK_TCK));
    return true;
}

// The live descendants of a process, children before theirs.
std::vector<pid_t> Descendants(pid_t nPid)
{
    std::vector<pid_t> aPids;
    std::error_code error;
    // Each thread has its own list of the children it started, so every task is read. The error
    // code makes a process already gone yield an empty list instead of an exception.
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(nPid) + "/task", error)) {
        std::ifstream children(task.path() / "children");
        for (pid_t nChild = 0; children >> nChild;) {
            aPids.push_back(nChild);
            const std::vector<pid_t> aMore = Descendants(nChild);
            aPids.insert(aPids.end(), aMore.begin(), aMore.end());
        }
    }
    return aPids;
}

// Adds one process's mappings: its anonymous kB, and per mapped file the kB of its pages not
// copied (its resident share of the file).
void AddMappings(pid_t nPid, double& dAnonKiB, std::map<std::string, double>& mapFileKiB, double& dRssKiB)
{
    std::ifstream smaps("/proc/" + std::to_string(nPid) + "/smaps");
    std::map<std::string, double> mapOwn;
    std::string strLine;
    std::string strFile;
    double dRss = 0;
    // Stores the finished mapping's share. It runs at each new header and once more after the last
    // line, since nothing else marks a mapping's end. Names such as [heap] are not files and are
    // left out.
    const auto fnFlush = [&] {
        if (!strFile.empty() && strFile.front() != '[')
            mapOwn[strFile] += dRss;
    };
    while (std::getline(smaps, strLine)) {
        std::istringstream fields(strLine);
        std::string strFirst;
        fields >> strFirst;
        // A mapping's header starts with an address range such as 7f00-7f10; the lines of its
        // values start with a name ending in a colon.
        if (strFirst.find('-') != std::string::npos && strFirst.back() != ':') {
            fnFlush();
            // range, permissions, offset, device, inode, then the path.
            std::string strSkip;
            // Skips four fields, as the range has already been read.
            for (int i = 0; i < 4; ++i)
                fields >> strSkip;
            std::getline(fields >> std::ws, strFile);
            dRss = 0;
        } else if (strFirst == "Rss:") {
            fields >> dRss;
            dRssKiB += dRss;
        } else if (strFirst == "Anonymous:") {
            double dAnon = 0;
            fields >> dAnon;
            dAnonKiB += dAnon;
            // Copied pages are already in the anonymous sum, so they come off the file's share:
            // 500 kB resident with 120 anonymous leaves 380.
            dRss -= dAnon;
        }
    }
    fnFlush();
    // One process's mappings of a file are added up, but across processes the largest sum stands.
    // With 400 kB in one process and 250 in another, the file counts 400.
    for (const auto& [strPath, dKiB] : mapOwn)
        mapFileKiB[strPath] = std::max(mapFileKiB[strPath], dKiB);
}

} // namespace

SBenchTreeMemory SampleBenchTreeMemory(pid_t nPid)
{
    std::vector<pid_t> aPids{nPid};
    const std::vector<pid_t> aChildren = Descendants(nPid);
    aPids.insert(aPids.end(), aChildren.begin(), aChildren.end());
    double dAnonKiB = 0;
    std::map<std::string, double> mapFileKiB;
    SBenchTreeMemory memory;
    // The anonymous sum and the file map carry on from process to process, while the resident size
    // starts at zero for each. Two processes with 10 MiB anonymous each and the same 40 MiB
    // library give a tree of 60 MiB and a resident sum of 100.
    for (const pid_t nEach : aPids) {
        double dRssKiB = 0;
        AddMappings(nEach, dAnonKiB, mapFileKiB, dRssKiB);
        if (nEach == nPid)
            memory.dMainRssMiB = dRssKiB / 1024;
        memory.dRssSumMiB += dRssKiB / 1024;
    }
    double dFilesKiB = 0;
    for (const auto& entry : mapFileKiB)
        dFilesKiB += entry.second;
    memory.dTreeMiB = (dAnonKiB + dFilesKiB) / 1024;
    memory.nProcesses = int(aPids.size());
    return memory;
}

pid_t SpawnBenchProcess(const std::vector<std::string>& aArguments, const std::vector<std::string>& aOwnEnvironment)
{
    if (aArguments.empty())
        return -1;
    std::vector<std::string> aEnvironment;
    for (char** ppsz = environ; *ppsz; ++ppsz) {
        const std::string strEntry = *ppsz;
        // The name keeps its '=', so an own entry for PATHS does not displace the caller's PATH.
        const std::string strName = strEntry.substr(0, strEntry.find('=') + 1);
        const bool bOwn = std::any_of(aOwnEnvironment.begin(), aOwnEnvironment.end(),
                                      [&](const std::string& strOwn) { return strOwn.rfind(strName, 0) == 0; });
        if (!bOwn)
            aEnvironment.push_back(strEntry);
    }
    aEnvironment.insert(aEnvironment.end(), aOwnEnvironment.begin(), aOwnEnvironment.end());
    // The pointers are taken only once the vector is complete, because growing it could move the
    // strings they point into.
    std::vector<char*> envp;
    for (std::string& strEntry : aEnvironment)
        envp.push_back(strEntry.data());
    envp.push_back(nullptr);
    // A copy, because posix_spawn wants writable char pointers and the caller's arguments are
    // const.
    std::vector<std::string> aArgs = aArguments;
    std::vector<char*> argv;
    for (std::string& strArgument : aArgs)
        argv.push_back(strArgument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t nPid = -1;
    // The first argument has to be a path, as posix_spawn does not search PATH. It returns the
    // error number itself.
    const int nError = posix_spawn(&nPid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return nError == 0 ? nPid : -1;
}

void EndBenchProcess(pid_t nPid)
{
    // Stops the -1 of a failed start here; kill would take zero or a negative number as a group of
    // processes.
    if (nPid <= 0)
        return;
    kill(nPid, SIGTERM);
    const auto tmEnd = std::chrono::steady_clock::now() + kBenchProcessPatience;
    int nStatus = 0;
    // Zero means still running. The child's pid, now reaped, or an error ends the loop.
    while (waitpid(nPid, &nStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= tmEnd) {
            kill(nPid, SIGKILL);
            // SIGKILL can't be caught, so this wait without a time limit collects the child.
            waitpid(nPid, &nStatus, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool IsBenchProcessRunning(pid_t nPid)
{
    int nStatus = 0;
    return nPid > 0 && waitpid(nPid, &nStatus, WNOHANG) == 0;
}

bool WaitForBenchProcess(pid_t nPid, const std::function<bool()>& fnReady)
{
    const auto tmEnd = std::chrono::steady_clock::now() + kBenchProcessPatience;
    // The condition is tested first, so it wins even if the process has just ended or the time is
    // up.
    while (!fnReady()) {
        if (!IsBenchProcessRunning(nPid) || std::chrono::steady_clock::now() >= tmEnd)
            return false;
        // A start takes tens of milliseconds: a coarser poll would round every row to it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

SBenchCpuSample SampleBenchCpu(pid_t nPid)
{
    SBenchCpuSample sample;
    std::string strName;
    const fs::path proc = "/proc/" + std::to_string(nPid);
    ReadStat(proc / "stat", strName, sample.dProcess);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(proc / "task", error)) {
        double dSeconds = 0;
        // The id keeps threads of the same name apart. A thread that ends between the listing and
        // this read is skipped.
        if (ReadStat(entry.path() / "stat", strName, dSeconds))
            sample.mapThreads[entry.path().filename().string() + " " + strName] = dSeconds;
    }
    for (const pid_t nChild : Descendants(nPid)) {
        double dSeconds = 0;
        if (ReadStat("/proc/" + std::to_string(nChild) + "/stat", strName, dSeconds))
            sample.mapChildren[std::to_string(nChild) + " " + strName] = dSeconds;
    }
    return sample;
}

double BenchCpuBetween(const SBenchCpuSample& before, const SBenchCpuSample& after, const std::string& strRow)
{
    std::vector<std::pair<double, std::string>> aThreads;
    for (const auto& [strThread, dSeconds] : after.mapThreads) {
        auto it = before.mapThreads.find(strThread);
        // A thread missing from the first sample counts from zero. One that ended before the
        // second has no entry here and shows only in the process's total.
        const double dUsed = dSeconds - (it == before.mapThreads.end() ? 0.0 : it->second);
        if (dUsed > 0)
            aThreads.emplace_back(dUsed, strThread);
    }
    // Sorting through reverse iterators puts the largest times first.
    std::sort(aThreads.rbegin(), aThreads.rend());
    const double dProcess = after.dProcess - before.dProcess;
    std::printf("%s: %.3f s of CPU;", strRow.c_str(), dProcess);
    for (size_t i = 0; i < aThreads.size() && i < 4; ++i)
        std::printf(" %s %.3f s;", aThreads[i].second.c_str(), aThreads[i].first);
    std::printf("\n");
    std::fflush(stdout);
    return dProcess;
}

double BenchTreeCpuBetween(const SBenchCpuSample& before, const SBenchCpuSample& after, const std::string& strRow)
{
    // Starts from the process's own time and adds each descendant in the second sample. If the
    // process goes from 1.0 to 3.0 s, one child from 0.5 to 0.9, and a new child has 0.3, the
    // result is 2.7 s.
    double dTree = after.dProcess - before.dProcess;
    std::printf("%s, the process tree:", strRow.c_str());
    for (const auto& [strChild, dSeconds] : after.mapChildren) {
        auto it = before.mapChildren.find(strChild);
        const double dUsed = dSeconds - (it == before.mapChildren.end() ? 0.0 : it->second);
        dTree += dUsed;
        std::printf(" %s %.3f s;", strChild.c_str(), dUsed);
    }
    std::printf(" %.3f s in all\n", dTree);
    std::fflush(stdout);
    return dTree;
}
