// Search as you type over ten default search fields (one worker per field): from the typed
// text to every category's published results for "a" (the first key, which also reads the
// cells), "ab" (a full scan), "abb" (narrowing the results of "ab"; "ab" is below the cap
// here), two words, and stopping ten workers that are reading their values, for the first key
// or, once its results are out, for later keys.
// Goals at 1,000,000 files: the first key under 150 ms, later keys under 50 ms, stopping under
// 20 ms. The default size is 100,000 files; HALVORA_BENCH_RECORDS sets another.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/search/QuickSearchCategory.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/BenchFields.h"
#include "support/BenchSupport.h"

namespace {

const int kQuickSearchFiles = BenchRecordCount();
constexpr int kFields = 10;

class CBenchCategory : public CQuickSearchFieldCategory {
public:
    using CQuickSearchFieldCategory::CQuickSearchFieldCategory;
    void Choose(const QuickSearchResult&) override {}
};

// Ten fields of one word and a number; "Abba", the one word with "ab", stands in one value in
// 200.
class CQuickSearchBenchLibrary {
    CBenchFolder m_folder{"halvora-quicksearch-bench"};

public:
    explicit CQuickSearchBenchLibrary(int nFiles) : m_files(nullptr)
    {
        m_spLibrary = std::make_unique<HVDB>(u"Quick Search Bench",
                                             CWString::FromUtf8(m_folder.GetPath().string() + "/"));
        if (!m_spLibrary->Load())
            std::abort();
        static constexpr const char16_t* kWords[] = {u"Abba", u"Delta", u"Echo",  u"Foxtrot",
                                                     u"Golf", u"Hotel", u"India", u"Juliet"};
        CScopedLock lock(m_spLibrary->GetLock());
        std::vector<SBenchField> aFields;
        for (int f = 0; f < kFields; ++f) {
            m_astrFields.push_back(CWString::FormatNew(u"Quick %d", f));
            aFields.push_back({m_astrFields.back().GetString(), TypeString});
        }
        AddBenchFields(*m_spLibrary, aFields);
        std::vector<CLibraryField*> apFields;
        for (const CWString& strField : m_astrFields)
            apFields.push_back(m_spLibrary->GetFieldArray()->FindField(strField));
        CMediaFileMap* pMap = m_spLibrary->GetFileMap();
        m_files = CMediaInfoArray(m_spLibrary.get());
        for (int i = 0; i < nFiles; ++i) {
            CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
            for (int f = 0; f < kFields; ++f) {
                // Like titles the first field's values are all distinct; the others repeat
                // like artists or albums, every value in 12 x f files.
                const int nValue = f == 0 ? i : i / (12 * f);
                const int nWord = nValue % 200 == f ? 0 : 1 + (nValue + f) % 7;
                pFile->SetFieldValue(apFields[f], CWString::FormatNew(u"%s %d", kWords[nWord], nValue), false);
            }
            m_files.Append(pFile->GetKey());
        }
        // As in the running program, the stores are in memory before anybody types.
        m_spLibrary->GetFieldArray()->LoadDataHolders();
    }

    std::vector<std::unique_ptr<CQuickSearchCategory>> MakeCategories()
    {
        std::vector<std::unique_ptr<CQuickSearchCategory>> aCategories;
        const auto spFiles = std::make_shared<CQuickSearchFiles>(m_spLibrary.get(), m_files);
        for (const CWString& strField : m_astrFields)
            aCategories.push_back(
                std::make_unique<CBenchCategory>(strField, m_spLibrary.get(), strField, spFiles, false));
        return aCategories;
    }

private:
    std::unique_ptr<HVDB> m_spLibrary;
    std::vector<CWString> m_astrFields;
    CMediaInfoArray m_files;
};

CQuickSearchBenchLibrary& QuickSearchLibrary()
{
    static CQuickSearchBenchLibrary s_library(kQuickSearchFiles);
    return s_library;
}

bool AllPublished(const std::vector<std::unique_ptr<CQuickSearchCategory>>& aCategories)
{
    return std::all_of(aCategories.begin(), aCategories.end(),
                       [](const auto& spCategory) { return spCategory->GetState().bDone; });
}

// The time from the text to the last category's results. A worker goes on reading values for
// later texts once its results are out: with bSettle the workers' ends are awaited too, as
// when the user pauses before the next key.
double SearchAll(std::vector<std::unique_ptr<CQuickSearchCategory>>& aCategories, const char16_t* pszText, bool bSettle)
{
    const auto start = std::chrono::steady_clock::now();
    StopQuickSearchCategories(aCategories, false);
    for (auto& spCategory : aCategories)
        spCategory->Begin(pszText);
    while (!AllPublished(aCategories))
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (bSettle)
        for (auto& spCategory : aCategories)
            spCategory->WaitForExit();
    return dSeconds;
}

// Each iteration types the earlier texts on fresh categories untimed, then times the last.
void RunTyping(benchmark::State& state, std::vector<const char16_t*> apszTexts)
{
    size_t nResults = 0;
    for (auto _ : state) {
        auto aCategories = QuickSearchLibrary().MakeCategories();
        for (size_t n = 0; n + 1 < apszTexts.size(); ++n)
            SearchAll(aCategories, apszTexts[n], true);
        state.SetIterationTime(SearchAll(aCategories, apszTexts.back(), false));
        nResults = 0;
        for (auto& spCategory : aCategories)
            nResults += spCategory->GetState().spResults->results.size();
        StopQuickSearchCategories(aCategories, true);
    }
    state.counters["files"] = kQuickSearchFiles;
    state.counters["results"] = static_cast<double>(nResults);
}

void BM_QuickSearchFirstKey(benchmark::State& state)
{
    RunTyping(state, {u"a"});
}
BENCHMARK(BM_QuickSearchFirstKey)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_QuickSearchSecondKey(benchmark::State& state)
{
    RunTyping(state, {u"a", u"ab"});
}
BENCHMARK(BM_QuickSearchSecondKey)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_QuickSearchRefine(benchmark::State& state)
{
    RunTyping(state, {u"a", u"ab", u"abb"});
}
BENCHMARK(BM_QuickSearchRefine)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_QuickSearchTwoWords(benchmark::State& state)
{
    RunTyping(state, {u"a", u"abba 12"});
}
BENCHMARK(BM_QuickSearchTwoWords)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Ten workers reading their values (the first key on fresh categories) are stopped.
void BM_QuickSearchStopAll(benchmark::State& state)
{
    for (auto _ : state) {
        auto aCategories = QuickSearchLibrary().MakeCategories();
        for (auto& spCategory : aCategories)
            spCategory->Begin(u"zq");
        const auto start = std::chrono::steady_clock::now();
        StopQuickSearchCategories(aCategories, true);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["workers"] = kFields;
}
BENCHMARK(BM_QuickSearchStopAll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Ten workers reading the values for later keys at a low priority, once the first key's
// results are out, are stopped (the next key).
void BM_QuickSearchStopAfterFirstKey(benchmark::State& state)
{
    for (auto _ : state) {
        auto aCategories = QuickSearchLibrary().MakeCategories();
        SearchAll(aCategories, u"a", false);
        const auto start = std::chrono::steady_clock::now();
        StopQuickSearchCategories(aCategories, true);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["workers"] = kFields;
}
BENCHMARK(BM_QuickSearchStopAfterFirstKey)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace
