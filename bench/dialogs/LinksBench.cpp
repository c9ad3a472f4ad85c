// The web links offered for a selection: GetLinksForFiles with the six default links over
// 100,000 selected records (HALVORA_BENCH_RECORDS) beside one search over the same records (the
// goal: at most 6 times its time).

#include <benchmark/benchmark.h>

#include <vector>

#include "core/ScopedLock.h"
#include "dialogs/links/LinkManager.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/AppLibrarySupport.h"

namespace {

// Fills a library once with BenchRecordCount records, all of them selected, and times two
// operations over that selection: finding the links that apply, and a single search. Both
// benchmarks reach the library through one static, so they work on identical records.
class CLinksBenchLibrary {
public:
    CLinksBenchLibrary()
    {
        (void)LoadBenchAppLibrary(m_home);
        HVDB* pLibrary = GetHVDB();
        m_spSelection = std::make_unique<CMediaInfoArray>(pLibrary);
        // Held until the constructor ends, so all the records are added under one lock.
        CScopedLock lock(pLibrary->GetLock());
        for (int i = 0; i < BenchRecordCount(); ++i) {
            CMediaFile* pFile = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            pFile->SetString(u"Name", CWString::FormatNew(u"Track %d", i), false);
            // Odd numbers are Audio and even ones Video, so the search below matches half of the
            // records.
            pFile->SetString(u"Media Type", i % 2 ? u"Audio" : u"Video", false);
            m_spSelection->Append(pFile->GetKey());
        }
    }
    const CMediaInfoArray& Selection() const { return *m_spSelection; }

private:
    // Declared first, so the home folder outlives the selection.
    CBenchFolder m_home;
    std::unique_ptr<CMediaInfoArray> m_spSelection;
};

CLinksBenchLibrary& Library()
{
    static CLinksBenchLibrary s_library;
    return s_library;
}

// Library() is called ahead of the loop so that filling it is not timed.
void BM_GetLinksForFiles(benchmark::State& state)
{
    (void)Library();
    const CLinkManager manager;
    // Kept outside the loop so that the count of links can be read after the last iteration.
    std::vector<int> anIndices;
    for (auto _ : state) {
        manager.GetLinksForFiles(Library().Selection(), anIndices);
        benchmark::DoNotOptimize(anIndices.data());
    }
    state.counters["links"] = static_cast<double>(anIndices.size());
}

void BM_OneSearchOverTheSelection(benchmark::State& state)
{
    const CMediaInfoArray& selection = Library().Selection();
    for (auto _ : state) {
        // A fresh result each time keeps matches from piling up over the iterations; making it is
        // part of the measured time.
        CMediaInfoArray result(selection.GetDatabase());
        benchmark::DoNotOptimize(GetSearchResults(selection.GetDatabase(), u"[Media Type]=[Audio]", &result, false,
                                                  &selection, true, 1, nullptr));
    }
}

} // namespace

BENCHMARK(BM_GetLinksForFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneSearchOverTheSelection)->Unit(benchmark::kMillisecond);
