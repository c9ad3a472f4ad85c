// The parallel sorter on 1,000,000 pointers, as the columns, category values and records are
// sorted: to ints (cheap comparisons) and to strings (costlier ones), in random, all-equal and
// sorted order, with and without the worker thread; std::sort on the same data for reference.
// Goals (CPU time of the single-threaded runs, wall time with the worker): single-threaded
// within 2x of std::sort on random data (ours calls a virtual comparator that std::sort
// inlines); all-equal and sorted input well under the random time (no quadratic case); with
// the worker, random data in at most 0.7x of the single-threaded wall time on a machine with
// two free cores.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "library/search/ParallelSorter.h"

namespace {

constexpr int kElements = 1000000;

enum EOrder : int64_t { eRandom, eAllEqual, eSorted };

template <typename TValue>
TValue MakeValue(int n);

template <>
int MakeValue<int>(int n)
{
    return n;
}

template <>
std::string MakeValue<std::string>(int n)
{
    // A shared prefix, as in names of one artist, makes each comparison read some way in.
    return "Artist Name - Album Title - " + std::to_string(n);
}

template <typename TValue>
std::vector<TValue> MakeValues(EOrder eOrder)
{
    std::vector<TValue> aValues;
    aValues.reserve(kElements);
    for (int i = 0; i < kElements; ++i)
        aValues.push_back(MakeValue<TValue>(eOrder == eAllEqual ? 7 : i));
    std::sort(aValues.begin(), aValues.end());
    return aValues;
}

template <typename TValue>
std::vector<const TValue*> MakePointers(const std::vector<TValue>& aValues, EOrder eOrder)
{
    std::vector<const TValue*> ap;
    ap.reserve(aValues.size());
    for (const auto& value : aValues)
        ap.push_back(&value);
    if (eOrder == eRandom)
        std::shuffle(ap.begin(), ap.end(), std::mt19937(42));
    return ap;
}

int CompareValues(int a, int b)
{
    return (a > b) - (a < b);
}

int CompareValues(const std::string& a, const std::string& b)
{
    return a.compare(b);
}

template <typename TValue>
class CPointerComparator : public IParallelSortComparator<const TValue*> {
public:
    int Compare(const TValue* const* pA, const TValue* const* pB) override { return CompareValues(**pA, **pB); }
};

template <typename TValue>
void BM_ParallelSorter(benchmark::State& state)
{
    const auto eOrder = static_cast<EOrder>(state.range(0));
    const bool bUseWorker = state.range(1) != 0;
    const std::vector<TValue> aValues = MakeValues<TValue>(eOrder);
    const std::vector<const TValue*> apInput = MakePointers(aValues, eOrder);
    CPointerComparator<TValue> comparator;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<const TValue*> ap = apInput;
        state.ResumeTiming();
        CParallelSorter<const TValue*> sorter;
        sorter.SetComparator(&comparator);
        sorter.SetUseWorker(bUseWorker);
        sorter.Sort(&ap.front(), &ap.back());
        sorter.Stop();
        benchmark::DoNotOptimize(ap.data());
    }
}

template <typename TValue>
void BM_StdSort(benchmark::State& state)
{
    const auto eOrder = static_cast<EOrder>(state.range(0));
    const std::vector<TValue> aValues = MakeValues<TValue>(eOrder);
    const std::vector<const TValue*> apInput = MakePointers(aValues, eOrder);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<const TValue*> ap = apInput;
        state.ResumeTiming();
        std::sort(ap.begin(), ap.end(), [](const TValue* pA, const TValue* pB) { return *pA < *pB; });
        benchmark::DoNotOptimize(ap.data());
    }
}

void SorterArgs(benchmark::internal::Benchmark* pBench)
{
    pBench->ArgNames({"order", "worker"})->Unit(benchmark::kMillisecond);
    for (int64_t nOrder : {eRandom, eAllEqual, eSorted}) {
        for (int64_t nWorker : {0, 1})
            pBench->Args({nOrder, nWorker});
    }
}

void StdSortArgs(benchmark::internal::Benchmark* pBench)
{
    pBench->ArgNames({"order"})->Unit(benchmark::kMillisecond);
    for (int64_t nOrder : {eRandom, eAllEqual, eSorted})
        pBench->Args({nOrder});
}

BENCHMARK_TEMPLATE(BM_ParallelSorter, int)->Apply(SorterArgs)->UseRealTime();
BENCHMARK_TEMPLATE(BM_ParallelSorter, std::string)->Apply(SorterArgs)->UseRealTime();
BENCHMARK_TEMPLATE(BM_StdSort, int)->Apply(StdSortArgs);
BENCHMARK_TEMPLATE(BM_StdSort, std::string)->Apply(StdSortArgs);

} // namespace
