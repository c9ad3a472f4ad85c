#include "system/threads/SimpleWorker.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <exception>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

int GetUsableCoreCount()
{
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0)
        return std::max(1, CPU_COUNT(&cores));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

void RunInChunks(int nItems, int nMinChunk, const std::function<void(int, int)>& fn)
{
    if (nItems <= 0)
        return;
    const int nThreads = std::clamp(nItems / std::max(nMinChunk, 1), 1, GetUsableCoreCount());
    const int nChunk = (nItems + nThreads - 1) / nThreads;
    CSimpleWorker(nThreads).Run(
        [&](int nIndex) { fn(std::min(nItems, nIndex * nChunk), std::min(nItems, (nIndex + 1) * nChunk)); },
        nThreads - 1);
}

namespace {

// The calling thread's nice value (per thread on Linux); INT_MIN when it cannot be read.
int CurrentNice()
{
    errno = 0;
    const int nNice = ::getpriority(PRIO_PROCESS, 0);
    return errno == 0 ? nNice : INT_MIN;
}

// Runs that wait on the disk ask for more threads than cores; beyond this many per core a run
// starts threads of its own for the rest.
constexpr int kPoolThreadsPerCore = 4;

std::atomic<unsigned long> g_nKeptThreadRuns{0};

// One Run as the pool's helpers see it.
struct SPoolRun {
    const std::function<void(int)>* pJob = nullptr;
    int nLastIndex = 0;
    std::atomic<int> nNext{0};
    // Helpers reserved for this run that have not joined yet, and those working in it.
    int nOpenSlots = 0;
    int nActive = 0;
    std::condition_variable cvDone;

    // The first exception a job threw, on whichever thread: the run hands out no more indexes
    // and the caller rethrows it once every thread is done.
    std::mutex errorMutex;
    std::exception_ptr spError;

    void Work()
    {
        try {
            for (int i = nNext.fetch_add(1); i <= nLastIndex; i = nNext.fetch_add(1))
                (*pJob)(i);
        } catch (...) {
            nNext.store(nLastIndex + 1);
            std::lock_guard lock(errorMutex);
            if (!spError)
                spError = std::current_exception();
        }
    }
};

// Helper threads kept between runs: starting and ending a thread for every run costs more
// than many of the runs themselves. One pool per priority, made by its first caller, whose
// priority its threads inherit: a background thread's work never runs above it, nor the user
// interface's below. Never destroyed: the threads wait for work until the process ends.
class CWorkerPool {
public:
    static CWorkerPool* ForCallingThread()
    {
        const int nNice = CurrentNice();
        if (nNice == INT_MIN)
            return nullptr;
        SRegistry& registry = Registry();
        std::lock_guard lock(registry.mutex);
        CWorkerPool*& pPool = registry.mapPools[nNice];
        if (!pPool)
            pPool = new CWorkerPool(kPoolThreadsPerCore * GetUsableCoreCount());
        return pPool;
    }

    // Reserves up to nWanted idle helpers for the run, starting more while the pool is below its
    // limit, and wakes them; the number reserved.
    int Begin(SPoolRun& run, int nWanted)
    {
        std::lock_guard lock(m_mutex);
        while (m_nIdle < nWanted && m_nThreads < m_nMaxThreads && StartHelper())
            ;
        const int nTaken = std::min(nWanted, m_nIdle);
        if (nTaken == 0)
            return 0;
        m_nIdle -= nTaken;
        run.nOpenSlots = nTaken;
        m_runs.push_back(&run);
        for (int i = 0; i < nTaken; ++i)
            m_cvWork.notify_one();
        return nTaken;
    }

    // After the caller's own share: no helper joins any more; returns once those in it are done.
    void End(SPoolRun& run)
    {
        std::unique_lock lock(m_mutex);
        m_runs.remove(&run);
        m_nIdle += run.nOpenSlots;
        run.nOpenSlots = 0;
        run.cvDone.wait(lock, [&] { return run.nActive == 0; });
    }

private:
    // The pools by priority. A child made by fork has none of the threads, and a lock one of
    // them held stays held there: the child starts with no pools (the old ones are left).
    struct SRegistry {
        std::mutex mutex;
        std::map<int, CWorkerPool*> mapPools;
    };
    static SRegistry*& RegistryPointer()
    {
        static SRegistry* s_pRegistry = [] {
            pthread_atfork(nullptr, nullptr, [] { RegistryPointer() = new SRegistry; });
            return new SRegistry;
        }();
        return s_pRegistry;
    }
    static SRegistry& Registry() { return *RegistryPointer(); }

    explicit CWorkerPool(int nMaxThreads) : m_nMaxThreads(nMaxThreads) {}

    // Under the lock.
    bool StartHelper()
    {
        try {
            std::thread([this] { HelperLoop(); }).detach();
        } catch (const std::system_error&) {
            return false;
        }
        ++m_nThreads;
        ++m_nIdle;
        return true;
    }

    void HelperLoop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            SPoolRun* pRun = nullptr;
            m_cvWork.wait(lock, [&] { return (pRun = OpenRun()) != nullptr; });
            --pRun->nOpenSlots;
            ++pRun->nActive;
            lock.unlock();
            pRun->Work();
            lock.lock();
            ++m_nIdle;
            if (--pRun->nActive == 0)
                pRun->cvDone.notify_one();
        }
    }

    SPoolRun* OpenRun() const
    {
        for (SPoolRun* pRun : m_runs)
            if (pRun->nOpenSlots > 0)
                return pRun;
        return nullptr;
    }

    std::mutex m_mutex;
    std::condition_variable m_cvWork;
    std::list<SPoolRun*> m_runs;
    const int m_nMaxThreads;
    int m_nThreads = 0;
    int m_nIdle = 0;
};

// Ends a run with helpers of the pool when it leaves scope.
class CPoolRunEnd {
public:
    CPoolRunEnd(CWorkerPool* pPool, SPoolRun& run) : m_pPool(pPool), m_run(run) {}
    ~CPoolRunEnd()
    {
        if (m_pPool)
            m_pPool->End(m_run);
    }
    CPoolRunEnd(const CPoolRunEnd&) = delete;
    CPoolRunEnd& operator=(const CPoolRunEnd&) = delete;

private:
    CWorkerPool* m_pPool;
    SPoolRun& m_run;
};

} // namespace

unsigned long GetKeptThreadRunCount()
{
    return g_nKeptThreadRuns.load(std::memory_order_relaxed);
}

CSimpleWorker::CSimpleWorker(int nJobCount) : m_nJobCount(std::max(nJobCount, 1))
{
}

CSimpleWorker::~CSimpleWorker() = default;

void CSimpleWorker::Run(const std::function<void(int)>& job, int nLastIndex)
{
    if (nLastIndex < 0)
        return;
    const int nThreads = std::min(m_nJobCount, nLastIndex + 1);
    if (nThreads == 1) {
        for (int i = 0; i <= nLastIndex; ++i)
            job(i);
        return;
    }

    // The caller works too; the other threads come from the pool where it has idle ones, and
    // are started for this run where it has not. A job that throws on any thread (out of
    // memory, say) ends the run: the others finish the index they hold, and the caller gets
    // the exception, never the process.
    SPoolRun run;
    run.pJob = &job;
    run.nLastIndex = nLastIndex;
    {
        CWorkerPool* pPool = CWorkerPool::ForCallingThread();
        const int nPooled = pPool ? pPool->Begin(run, nThreads - 1) : 0;
        if (nPooled > 0)
            g_nKeptThreadRuns.fetch_add(1, std::memory_order_relaxed);
        const CPoolRunEnd end(nPooled > 0 ? pPool : nullptr, run);
        std::vector<std::jthread> aThreads;
        aThreads.reserve(static_cast<size_t>(nThreads - 1 - nPooled));
        for (int i = nPooled; i < nThreads - 1; ++i)
            aThreads.emplace_back([&run] { run.Work(); });
        run.Work();
    }
    if (run.spError)
        std::rethrow_exception(run.spError);
}
