// Lookups in the program's hash maps: text keys ignoring case, and integer keys.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/HashMap.h"
#include "core/StringMaps.h"

namespace {

std::vector<CWString> MakeNames(int nCount)
{
    std::vector<CWString> aNames;
    for (int i = 0; i < nCount; ++i)
        aNames.push_back(CWString::FromUtf8("Field Name " + std::to_string(i)));
    return aNames;
}

void BM_StringMapNoCaseFind(benchmark::State& state)
{
    const auto aNames = MakeNames(int(state.range(0)));
    CStringMapNoCase<> map;
    // The same names are searched for below in the spelling stored here, so every lookup is a hit.
    for (size_t i = 0; i < aNames.size(); ++i)
        map.GetOrAdd(aNames[i])->m_value = intptr_t(i);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.Find(aNames[i]));
        // Steps through all the keys rather than repeating one, so the larger maps are touched
        // throughout.
        i = (i + 1) % aNames.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringMapNoCaseFind)->Arg(16)->Arg(1000)->Arg(100000);

void BM_HashMapFindIntKey(benchmark::State& state)
{
    const int nCount = int(state.range(0));
    CHashMap<int> map;
    // The factor leaves gaps between the keys; the largest, 99999 * 7919 = 791,892,081, still fits
    // an int.
    for (int i = 0; i < nCount; ++i)
        map.SetAtIntKey(i * 7919, uintptr_t(i));
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.FindIntKey(i * 7919));
        i = (i + 1) % nCount;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HashMapFindIntKey)->Arg(16)->Arg(1000)->Arg(100000);

void BM_HashMapInsert(benchmark::State& state)
{
    const int nCount = int(state.range(0));
    for (auto _ : state) {
        // A new map each time, so its growth from empty and its destruction are part of the
        // measured time.
        CHashMap<int> map;
        for (int i = 0; i < nCount; ++i)
            map.GetOrAddIntKey(i);
        benchmark::DoNotOptimize(map.GetCount());
    }
    // Counts inserted keys, not maps, so the rates for both sizes can be compared.
    state.SetItemsProcessed(state.iterations() * nCount);
}
BENCHMARK(BM_HashMapInsert)->Arg(1000)->Arg(100000);

} // namespace
