/*
 * Times HashString and HashString64 on the same path-like text at three lengths, with the lower
 * flag off and on. The text is built before the timed loop, so only hashing is measured.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "core/Hash.h"
#include "core/WString.h"

namespace {

// A library path of typical length, with upper case and one non-ASCII letter.
CWString SamplePath(int nLength)
{
    std::u16string str = u"/Media/Music/Artist Name/Album \u00C9dition (Remastered)/";
    while (static_cast<int>(str.size()) < nLength)
        str += u"Track Title ";
    // The opening part is 52 units long, so a length of 16 cuts it to "/Media/Music/Art", without
    // the non-ASCII letter; 96 takes four track titles (100 units) and drops the last four.
    str.resize(static_cast<size_t>(nLength));
    return CWString(std::u16string_view(str));
}

void BM_HashString(benchmark::State& state)
{
    const CWString str = SamplePath(static_cast<int>(state.range(0)));
    const bool bLower = state.range(1) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(HashString(str, bLower));
    // Two bytes for each UTF-16 unit.
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

void BM_HashString64(benchmark::State& state)
{
    const CWString str = SamplePath(static_cast<int>(state.range(0)));
    const bool bLower = state.range(1) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(HashString64(str, bLower));
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

} // namespace

BENCHMARK(BM_HashString)->ArgsProduct({{16, 96, 1024}, {0, 1}})->ArgNames({"units", "lower"});
BENCHMARK(BM_HashString64)->ArgsProduct({{16, 96, 1024}, {0, 1}})->ArgNames({"units", "lower"});
