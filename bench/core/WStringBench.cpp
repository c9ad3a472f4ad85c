#include <benchmark/benchmark.h>

#include "core/WString.h"

namespace {

CWString MakeText(std::u16string_view svWord, int nRepeat)
{
    CWString str;
    for (int i = 0; i < nRepeat; ++i)
        str += svWord;
    return str;
}

void BM_WStringCompare(benchmark::State& state)
{
    const CWString a = MakeText(u"Some Library Path/", 20);
    const CWString b = a + u"x";
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Compare(b));
}
BENCHMARK(BM_WStringCompare);

void BM_WStringCompareNoCaseAscii(benchmark::State& state)
{
    const CWString a = MakeText(u"Some Library Path/", 20);
    CWString b = a;
    b.MakeUpper();
    for (auto _ : state)
        benchmark::DoNotOptimize(a.CompareNoCase(b));
}
BENCHMARK(BM_WStringCompareNoCaseAscii);

void BM_WStringCompareNoCaseNonAscii(benchmark::State& state)
{
    const CWString a = MakeText(u"\u00C4rger \u0394\u03A9 \u0416\u0443\u043A/", 20);
    CWString b = a;
    b.MakeLower();
    for (auto _ : state)
        benchmark::DoNotOptimize(a.CompareNoCase(b));
}
BENCHMARK(BM_WStringCompareNoCaseNonAscii);

void BM_WStringFindNoCaseAscii(benchmark::State& state)
{
    const CWString strText = MakeText(u"the quick brown fox jumps ", 40) + u"Over The Lazy Dog";
    for (auto _ : state)
        benchmark::DoNotOptimize(strText.FindNoCase(u"over the lazy"));
}
BENCHMARK(BM_WStringFindNoCaseAscii);

void BM_WStringFindNoCaseNonAscii(benchmark::State& state)
{
    const CWString strText = MakeText(u"\u00E4rger \u00FCber \u03B4\u03C9 ", 40) + u"\u00C4RGER \u00DCBER \u0394\u03A9";
    for (auto _ : state)
        benchmark::DoNotOptimize(strText.FindNoCase(u"\u00E4rger \u00FCber \u03B4\u03C9x"));
}
BENCHMARK(BM_WStringFindNoCaseNonAscii);

void BM_WStringFormat(benchmark::State& state)
{
    const CWString strName(u"Artist - Title");
    for (auto _ : state)
        benchmark::DoNotOptimize(CWString::FormatNew(u"%d. %s (%02d:%02d) %.1f MB", 12, strName, 3, 7, 4.25));
}
BENCHMARK(BM_WStringFormat);

} // namespace
