/*
 * Times comparing, searching, formatting and UTF-8 decoding of CWString. The compare and search
 * benchmarks come in plain ASCII and non-ASCII forms, so the cost of each kind of text shows
 * separately. Inputs are built before the timed loops, and they are chosen so that an answer
 * cannot be found early in the text.
 */
#include <benchmark/benchmark.h>

#include <string>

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
    // Equal for all 360 units of a, so the difference shows only at the end.
    const CWString b = a + u"x";
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Compare(b));
}
BENCHMARK(BM_WStringCompare);

void BM_WStringCompareNoCaseAscii(benchmark::State& state)
{
    const CWString a = MakeText(u"Some Library Path/", 20);
    CWString b = a;
    // Every letter now differs in case from a or was upper case already, yet the texts are equal
    // without case, so the comparison must reach the end.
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
    // The only match begins after 40 repeats of 26 units, at index 1040.
    const CWString strText = MakeText(u"the quick brown fox jumps ", 40) + u"Over The Lazy Dog";
    for (auto _ : state)
        benchmark::DoNotOptimize(strText.FindNoCase(u"over the lazy"));
}
BENCHMARK(BM_WStringFindNoCaseAscii);

void BM_WStringFindNoCaseNonAscii(benchmark::State& state)
{
    const CWString strText = MakeText(u"\u00E4rger \u00FCber \u03B4\u03C9 ", 40) + u"\u00C4RGER \u00DCBER \u0394\u03A9";
    // The closing x occurs nowhere in the text, so the search fails, after agreeing up to that
    // last letter at each of the 41 phrases.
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

// A stored value read back into the same text, as a record's field reads do: a library's
// address (plain ASCII), a name with a few accents, and a name with no ASCII letters.
void SetFromUtf8Rows(benchmark::State& state, const std::string& strBytes)
{
    // Kept across iterations, so each pass writes over the text of the one before.
    CWString str;
    for (auto _ : state) {
        str.SetFromUtf8(strBytes.data(), static_cast<int>(strBytes.size()));
        benchmark::DoNotOptimize(str.GetString());
    }
    // Counts the UTF-8 bytes read, not the UTF-16 units written.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(strBytes.size()));
}

void BM_WStringSetFromUtf8Ascii(benchmark::State& state)
{
    SetFromUtf8Rows(state, "http://127.0.0.1:5555/files/Some Artist/Some Album/07 - Song Title.mp3");
}
BENCHMARK(BM_WStringSetFromUtf8Ascii);

void BM_WStringSetFromUtf8Mixed(benchmark::State& state)
{
    // A \x escape takes in every hex digit that follows, so the text right after one must not
    // begin with a digit or a letter from a to f.
    SetFromUtf8Rows(state, "/music/Bj\xC3\xB6rk/Homog\xC3\xA9nic/07 - J\xC3\xB3ga (Live at the Caf\xC3\xA9).flac");
}
BENCHMARK(BM_WStringSetFromUtf8Mixed);

void BM_WStringSetFromUtf8NonAscii(benchmark::State& state)
{
    SetFromUtf8Rows(state, "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E "
                           "\xD0\x93\xD1\x80\xD1\x83\xD0\xBF\xD0\xBF\xD0\xB0 \xCE\x94\xCE\xA9\xCE\xA3");
}
BENCHMARK(BM_WStringSetFromUtf8NonAscii);

} // namespace
