#pragma once
// CSimpleWorker: runs one job for every index 0..last on a few threads. Run works on up to
// min(job count, last + 1) threads, the caller among them, that each take the next index from
// a shared counter; the others are kept between runs by the process, one set per thread
// priority, up to four per core (beyond that, started for the run). With one
// thread the caller runs the indexes itself. Run returns when all are done.
// Ruling: the arguments are (job, last index).
// Ruling: a job that throws ends the run (no index is handed out after it) and Run rethrows
// the first exception in the caller once every thread is done with the run.
// Thread: one Run at a time per object, from any thread; the job is called on the worker
// threads (or the caller) and must be safe to call concurrently for different indexes.

#include <functional>

// The cores this process may run on (its affinity mask, not the machine's), at least 1: more
// threads than that only contend.
int GetUsableCoreCount();

// The runs of this process so far that handed work to threads kept from an earlier run: a
// test that only does that starts no thread, yet shares data between threads.
unsigned long GetKeptThreadRunCount();

// fn(begin, end) over [0, nItems) in chunks of at least nMinChunk items, each on a thread of
// its own up to the usable cores (a shorter range stays on the calling thread). Returns when
// every chunk is done; fn must be safe to call concurrently for different chunks.
void RunInChunks(int nItems, int nMinChunk, const std::function<void(int, int)>& fn);

class CSimpleWorker {
public:
    // nJobCount below 1 counts as 1.
    explicit CSimpleWorker(int nJobCount);
    ~CSimpleWorker();

    CSimpleWorker(const CSimpleWorker&) = delete;
    CSimpleWorker& operator=(const CSimpleWorker&) = delete;

    // A negative last index runs nothing.
    void Run(const std::function<void(int)>& job, int nLastIndex);
    // Nothing is held between runs, so there is nothing to release; kept for callers.
    void Close() {}

    int GetJobCount() const { return m_nJobCount; }

private:
    int m_nJobCount;
};
