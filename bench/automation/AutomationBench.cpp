// Automation over its socket. Goals: Files.Get costs at most 3 times a bare echo round trip
// on the same kind of socket (p50), measured in the same run; one event reaches 10 socket
// sinks in under 1 ms. The p50 and p99 of each are reported as counters (microseconds).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "automation/client/AutomationClient.h"
#include "automation/objects/ZNAutomation.h"
#include "automation/server/AutomationServer.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"

namespace {

// With 10,000 samples the p99 is read at index 9899 (0.99 * 9999, cut down), which leaves 100
// samples above it.
constexpr int kCalls = 10000;
constexpr int kSinks = 10;

// The server's tasks run in order on one thread, as on the program's UI thread.
class CBenchQueue {
public:
    CBenchQueue()
        : m_thread([this] {
              std::unique_lock lock(m_mutex);
              for (;;) {
                  // The wait also ends on a stop, but the thread returns only once the list is
                  // empty, so tasks posted before the stop still run.
                  m_changed.wait(lock, [this] { return m_bStop || !m_aTasks.empty(); });
                  if (m_aTasks.empty())
                      return;
                  auto fnTask = std::move(m_aTasks.front());
                  m_aTasks.pop_front();
                  // The task runs without the lock, so it may call Post itself and other threads
                  // can post meanwhile.
                  lock.unlock();
                  fnTask();
                  lock.lock();
              }
          })
    {
    }
    // Sets the flag under the lock, so the thread cannot miss it between testing its condition and
    // going to sleep, then waits until the tasks still queued have run.
    ~CBenchQueue()
    {
        {
            std::lock_guard lock(m_mutex);
            m_bStop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    bool Post(std::function<void()> fnTask)
    {
        {
            std::lock_guard lock(m_mutex);
            m_aTasks.push_back(std::move(fnTask));
        }
        m_changed.notify_all();
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_aTasks;
    bool m_bStop = false;
    // Declared last because members are built in this order: the thread starts at once and uses
    // the mutex, the list and the flag.
    std::thread m_thread;
};

// Sorts the caller's vector in place and takes the value at the rank without interpolating: for
// 1000 values, rank 0.5 gives index 499. The vector must not be empty, as size() - 1 would wrap.
double Percentile(std::vector<double>& aMicros, double dRank)
{
    std::sort(aMicros.begin(), aMicros.end());
    return aMicros[static_cast<size_t>(dRank * static_cast<double>(aMicros.size() - 1))];
}

// Times each call by itself, in microseconds. The end time is read before push_back stores the
// sample, so storing it is not counted.
template <class TCall>
std::vector<double> TimeCalls(int nCalls, TCall fnCall)
{
    std::vector<double> aMicros;
    aMicros.reserve(static_cast<size_t>(nCalls));
    for (int i = 0; i < nCalls; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fnCall(i);
        aMicros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return aMicros;
}

void BM_FilesGetOverTheSocketAgainstEcho(benchmark::State& state)
{
    CBenchFolder home("halvora-automation-bench", true);
    CBenchQueue queue;
    CHVDBCore core;
    (void)core.LoadLibrary(u"Main", CWString::FromUtf8(home.GetPath().string() + "/"), false, -1);
    for (int i = 0; i < 100; ++i) {
        CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetString(u"Name", CWString::FormatNew(u"Song %d", i), false);
        pFile->SetString(u"Artist", u"A", false);
    }
    const std::string strSocket = (home.GetPath() / "automation").string();
    CAutomationServer server([] { return CComPtr<IDispatch>::Adopt(new CZNAutomation(false, false)); },
                             [&](std::function<void()> fnTask) { return queue.Post(std::move(fnTask)); });
    server.Start(strSocket);
    CAutomationClient client;
    client.Connect(strSocket);
    CComPtr<IDispatch> spRoot;
    client.GetRoot(spRoot);
    CVariant files;
    InvokeByName(spRoot.Get(), u"Search", DISPATCH_METHOD, {CVariant(MakeVariantBstr(u""))}, &files);
    DISPID nGet = DISPID_UNKNOWN;
    // The id is looked up once here, so the timed calls carry no name lookup.
    GetDispatchId(files.pdispVal, u"Get", &nGet);
    const std::string strPing(64, 'p');

    for (auto _ : state) {
        // Both kinds of call go through the same client in the same iteration, so their ratio
        // compares like with like on a loaded machine.
        std::vector<double> aEcho = TimeCalls(kCalls, [&](int) { client.Echo(strPing); });
        std::vector<double> aGet = TimeCalls(kCalls, [&](int i) {
            // The row cycles through 0 to 99, matching the hundred files created above.
            VARIANT aArgs[2] = {MakeVariantI4(i % 100), MakeVariantBstr(u"Name")};
            CVariant result;
            InvokeDispatch(files.pdispVal, nGet, DISPATCH_METHOD, aArgs, 2, &result);
            // Only the text argument owns memory; the integer needs no clearing. This falls inside
            // the timed call.
            VariantClear(&aArgs[1]);
        });
        const double dEcho50 = Percentile(aEcho, 0.5);
        const double dGet50 = Percentile(aGet, 0.5);
        state.counters["echo_p50_us"] = dEcho50;
        state.counters["echo_p99_us"] = Percentile(aEcho, 0.99);
        state.counters["get_p50_us"] = dGet50;
        state.counters["get_p99_us"] = Percentile(aGet, 0.99);
        state.counters["get_to_echo_p50"] = dGet50 / dEcho50;
    }
    // What came over the connection is released while the client is still open, and the client
    // closes before the server stops.
    files = CVariant();
    spRoot.Reset();
    client.Close();
    server.Stop();
}
// One iteration already takes all the samples, so the benchmark's own time covers both loops
// together; the counters hold the result per call.
BENCHMARK(BM_FilesGetOverTheSocketAgainstEcho)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OneEventToTenSocketSinks(benchmark::State& state)
{
    CBenchFolder home("halvora-automation-bench", true);
    CBenchQueue queue;
    CComPtr<IDispatch> spShared;
    // Created on the queue's thread, where the notifications later run too. It is posted before
    // the server starts, so it runs ahead of any task the server posts.
    queue.Post([&] { spShared = CComPtr<IDispatch>::Adopt(new CZNAutomation(false, false)); });
    const std::string strSocket = (home.GetPath() / "automation").string();
    // Every connection gets the same object, so a single notification on it has all ten sinks to
    // reach.
    CAutomationServer server([&] { return spShared; },
                             [&](std::function<void()> fnTask) { return queue.Post(std::move(fnTask)); });
    server.Start(strSocket);
    std::mutex mutex;
    std::condition_variable changed;
    int nHeard = 0;
    std::vector<std::unique_ptr<CAutomationClient>> aClients;
    std::vector<CComPtr<IDispatch>> aRoots;
    for (int i = 0; i < kSinks; ++i) {
        aClients.push_back(std::make_unique<CAutomationClient>());
        aClients.back()->Connect(strSocket);
        aRoots.emplace_back();
        aClients.back()->GetRoot(aRoots.back());
        uint32_t nCookie = 0;
        // The sink refers to the mutex, the condition and the count by reference; they are
        // declared before the clients and so outlive them.
        aClients.back()->Advise(
            aRoots.back().Get(),
            [&](DISPID, const std::vector<CVariant>&) {
                std::lock_guard lock(mutex);
                ++nHeard;
                changed.notify_all();
            },
            &nCookie);
    }
    std::vector<double> aMicros;
    for (auto _ : state) {
        {
            std::lock_guard lock(mutex);
            // Cleared before the event is posted; otherwise the ten from the last round would end
            // the wait at once.
            nHeard = 0;
        }
        const auto start = std::chrono::steady_clock::now();
        queue.Post([&] { static_cast<CZNAutomation*>(spShared.Get())->OnNotification(34004, (1 << 24) | 0x40); });
        std::unique_lock lock(mutex);
        // The sample ends when this thread wakes after the tenth sink has counted, so it includes
        // the hop through the queue.
        changed.wait(lock, [&] { return nHeard == kSinks; });
        aMicros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["event_p50_us"] = Percentile(aMicros, 0.5);
    state.counters["event_p99_us"] = Percentile(aMicros, 0.99);
    aRoots.clear();
    for (auto& spClient : aClients)
        spClient->Close();
    server.Stop();
    queue.Post([&] { spShared.Reset(); });
}
BENCHMARK(BM_OneEventToTenSocketSinks)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace
