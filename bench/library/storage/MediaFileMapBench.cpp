// The file map's lookup by key: one modulo and a chain of three records at most on average,
// whatever the table's size. Goal, on one core: under 250 ns at 1,000,000 records in random
// order, where cache misses dominate (about 20 ns while the table stays in cache).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"

namespace {

void BM_GetFileByKey(benchmark::State& state)
{
    // A library without fields touches no file: records only.
    HVDB library(u"Bench", u"/nonexistent/");
    CMediaFileMap* pMap = library.GetFileMap();
    std::vector<int> anKeys;
    for (int i = 0; i < state.range(0); ++i)
        anKeys.push_back(pMap->CreateFile(kSourceLibrary, kSavedInLibrary)->GetKey());
    std::shuffle(anKeys.begin(), anKeys.end(), std::mt19937(42));
    size_t nNext = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pMap->GetFile(anKeys[nNext]));
        nNext = (nNext + 1) % anKeys.size();
    }
    pMap->RemoveAll();
}
BENCHMARK(BM_GetFileByKey)->Arg(1000)->Arg(1000000);

} // namespace
