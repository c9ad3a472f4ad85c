// Recording an internet radio stream from a loopback server beside curl writing the same stream
// to a file, both measured in CPU time (the goal: at most 2x curl's). The stream is 10 MB sent
// at 5 MB/s; 200 MB at 1 MB/s with HALVORA_BENCH_RECORDS at 1000000. The server is a child
// process, and the benchmark's own thread, which only waits, is left out: the time is the
// recorder's threads' alone. One untimed recording first takes what the first one sets up
// once; five timed ones each, with their least and middle time, so that a run says the same
// twice.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/scheduler/TaskActions.h"
#include "dialogs/streamrecorder/RecordStreamTaskAction.h"
#include "support/BenchSupport.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr int kMetaInterval = 16000;

size_t StreamBytes()
{
    return BenchRecordCount() >= 1000000 ? size_t(200) << 20 : size_t(10) << 20;
}

size_t BytesPerSecond()
{
    return BenchRecordCount() >= 1000000 ? size_t(1) << 20 : size_t(5) << 20;
}

// A child process that answers each connection with an ICY stream of the size at the pace.
class CPacedStreamServer {
public:
    CPacedStreamServer()
    {
        const int nListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLength = sizeof(address);
        if (::bind(nListen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::getsockname(nListen, reinterpret_cast<sockaddr*>(&address), &nLength) != 0 || ::listen(nListen, 4) != 0)
            std::abort();
        m_nPort = ntohs(address.sin_port);
        m_nChild = ::fork();
        if (m_nChild == 0) {
            // Each connection is served by a process of its own, which ends with it: the server
            // takes the next recording's connection meanwhile. Those processes reap themselves.
            ::signal(SIGCHLD, SIG_IGN);
            for (;;) {
                const int nFd = ::accept(nListen, nullptr, nullptr);
                if (nFd < 0)
                    continue;
                if (::fork() == 0)
                    Serve(nFd);
                ::close(nFd);
            }
        }
        ::close(nListen);
    }
    ~CPacedStreamServer()
    {
        ::kill(m_nChild, SIGKILL);
        ::waitpid(m_nChild, nullptr, 0);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_nPort) + "/live"; }

private:
    // The piece sent again and again: audio of one interval and a metadata block, repeated to
    // about 64 KB. Made before the fork: the child only sends and sleeps.
    static std::string MakePiece()
    {
        std::string strMeta(33, '\0');
        strMeta[0] = 2;
        const std::string strTitle = "StreamTitle='A - B';";
        strMeta.replace(1, strTitle.size(), strTitle);
        std::string strPiece;
        while (strPiece.size() < 65536)
            strPiece += std::string(kMetaInterval, '\x55') + strMeta;
        return strPiece;
    }

    [[noreturn]] void Serve(int nFd) const
    {
        char achRequest[4096];
        (void)::read(nFd, achRequest, sizeof(achRequest));
        (void)::send(nFd, m_strHead.data(), m_strHead.size(), MSG_NOSIGNAL);
        size_t nSent = 0;
        const auto tStart = std::chrono::steady_clock::now();
        while (nSent < StreamBytes()) {
            if (::send(nFd, m_strPiece.data(), m_strPiece.size(), MSG_NOSIGNAL) <= 0)
                break;
            nSent += m_strPiece.size();
            std::this_thread::sleep_until(tStart + std::chrono::microseconds(nSent * 1000000 / BytesPerSecond()));
        }
        ::close(nFd);
        std::_Exit(0);
    }

    const std::string m_strHead = "ICY 200 OK\r\nicy-name:Bench\r\nicy-metaint:" + std::to_string(kMetaInterval) +
                                  "\r\n\r\n";
    const std::string m_strPiece = MakePiece();
    int m_nPort = 0;
    pid_t m_nChild = -1;
};

double CpuSeconds(clockid_t nClock)
{
    timespec time{};
    ::clock_gettime(nClock, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

// The CPU seconds of this process's threads but the calling one.
double OtherThreadsCpuSeconds()
{
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

constexpr int kStreamRecordings = 5;

// Each timed seconds of a row; the least and the middle one as its counters.
void SetCpuCounters(benchmark::State& state, std::vector<double> aSeconds)
{
    if (aSeconds.empty())
        return;
    std::sort(aSeconds.begin(), aSeconds.end());
    state.counters["min_cpu_ms"] = aSeconds.front() * 1000;
    state.counters["median_cpu_ms"] = aSeconds[aSeconds.size() / 2] * 1000;
}

// One recording of the server's stream: the recorder's CPU seconds, or -1 when nothing was
// recorded.
double RecordStreamOnce(const CPacedStreamServer& server)
{
    CSchedulerTask task;
    task.SetProperty(kTaskType, kTaskTypeRecordStream);
    task.SetProperty(kRecordStreamUrl, CWString::FromUtf8(server.Url()));
    task.SetProperty(kRecordStreamName, u"Bench");
    const double dStart = OtherThreadsCpuSeconds();
    CRecordStreamTaskAction action(&task);
    (void)action.Start();
    while (!action.IsWorkerDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    (void)action.Stop();
    const double dSeconds = OtherThreadsCpuSeconds() - dStart;
    return action.GetBytesWritten() > 0 ? dSeconds : -1;
}

void BM_RecordStreamCpu(benchmark::State& state)
{
    CBenchFolder folder("halvora-bench-stream");
    {
        CSettingsKey key;
        (void)key.Open(u"Properties", kSettingsCreate);
        (void)key.WriteString(u"File Location - Recorded Location", CWString::FromUtf8(folder.GetPath().string()));
    }
    const CPacedStreamServer server;
    if (RecordStreamOnce(server) < 0) {
        state.SkipWithError("nothing was recorded");
        return;
    }
    std::vector<double> aSeconds;
    for (auto _ : state) {
        const double dSeconds = RecordStreamOnce(server);
        if (dSeconds < 0) {
            state.SkipWithError("nothing was recorded");
            return;
        }
        state.SetIterationTime(dSeconds);
        aSeconds.push_back(dSeconds);
    }
    SetCpuCounters(state, aSeconds);
    state.SetBytesProcessed(int64_t(state.iterations() * StreamBytes()));
}

void BM_CurlStreamCpu(benchmark::State& state)
{
    CBenchFolder folder("halvora-bench-curl");
    const CPacedStreamServer server;
    const std::string strOutput = (folder.GetPath() / "stream.mp3").string();
    std::vector<double> aSeconds;
    for (auto _ : state) {
        const pid_t nChild = ::fork();
        if (nChild == 0) {
            ::execlp("curl", "curl", "-s", "--http0.9", "-H", "Icy-MetaData: 1", "-o", strOutput.c_str(),
                     server.Url().c_str(), static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        int nStatus = 0;
        rusage usage{};
        (void)::wait4(nChild, &nStatus, 0, &usage);
        const double dSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        state.SetIterationTime(dSeconds);
        aSeconds.push_back(dSeconds);
        if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    SetCpuCounters(state, aSeconds);
    state.SetBytesProcessed(int64_t(state.iterations() * StreamBytes()));
}

} // namespace

BENCHMARK(BM_RecordStreamCpu)->UseManualTime()->Iterations(kStreamRecordings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlStreamCpu)->UseManualTime()->Iterations(kStreamRecordings)->Unit(benchmark::kMillisecond);
