#include "system/threads/SimpleWorker.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

int GetUsableCoreCount()
{
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0)
        return std::max(1, CPU_COUNT(&cores));
    return int(std::max(1u, std::thread::hardware_concurrency()));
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

    std::atomic<int> nNext{0};
    auto worker = [&] {
        for (int i = nNext.fetch_add(1); i <= nLastIndex; i = nNext.fetch_add(1))
            job(i);
    };
    std::vector<std::jthread> aThreads;
    aThreads.reserve(static_cast<size_t>(nThreads));
    for (int i = 0; i < nThreads; ++i)
        aThreads.emplace_back(worker);
}
