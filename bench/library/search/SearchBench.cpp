// Searching the whole library: one field term, a general term over the default search
// fields, a list field term, a formula term, a smartlist three levels deep and a sorted cut.
// Goal, on one core, at 1,000,000 files: each search in under 100 ms. The default size,
// 100,000 files, keeps a run to seconds; HALVORA_BENCH_RECORDS sets another size (1000000
// for the goals).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/BenchSmartlists.h"
#include "support/BenchSupport.h"

namespace {

// Builds one synthetic library and runs search texts against it, reporting how many files were
// found. The first benchmark that asks for the library has it built, outside the timed loop, and
// later ones share the same object, so a benchmark that changed its files would disturb those
// after it. RunSearch passes a text to GetSearchResults; the benchmarks differ in that text and in
// whether smartlist results are dropped first. The hit counts follow from the values that Fill
// writes.
const int kSearchFiles = BenchRecordCount();

// Albums of 12 tracks by 5,000 artists, ten of them named "Lumen ..." (0.2% of the files).
class CSearchBenchLibrary {
    // Declared before m_spLibrary and therefore destroyed after it, so the library closes while
    // this object still exists.
    CBenchFolder m_folder{"halvora-search-bench"};

public:
    explicit CSearchBenchLibrary(int nFiles)
    {
        m_spLibrary = std::make_unique<HVDB>(u"Search Bench", CWString::FromUtf8(m_folder.GetPath().string() + "/"));
        if (!m_spLibrary->Load())
            std::abort();
        Fill(nFiles);
        AddBenchSmartlists(*m_spLibrary, u"Bench");
    }

    HVDB& Library() { return *m_spLibrary; }

private:
    CLibraryField* Field(const char16_t* pszName)
    {
        CLibraryField* pField = m_spLibrary->GetFieldArray()->FindField(pszName);
        if (!pField)
            std::abort();
        return pField;
    }

    void Fill(int nFiles)
    {
        static constexpr const char16_t* kKeywords[] = {u"rock;pop", u"rock", u"pop;live", u"", u"jazz"};
        static constexpr const char16_t* kGenres[] = {u"Rock", u"Pop", u"Jazz", u"Classical", u"Electronic"};
        CLibraryField* pMediaType = Field(u"Media Type");
        CLibraryField* pArtist = Field(u"Artist");
        CLibraryField* pAlbum = Field(u"Album");
        CLibraryField* pGenre = Field(u"Genre");
        CLibraryField* pKeywords = Field(u"Keywords");
        CLibraryField* pTrack = Field(u"Track #");
        CLibraryField* pName = Field(u"Name");
        CLibraryField* pRating = Field(u"Rating");
        // The fixed seed gives the same files on every run of one size; adding or moving a
        // random() call below shifts the values drawn after it.
        std::mt19937 random(1);
        CScopedLock lock(m_spLibrary->GetLock());
        CMediaFileMap* pMap = m_spLibrary->GetFileMap();
        for (int i = 0; i < nFiles; ++i) {
            // The max keeps the divisor at 1 for fewer than 12 files. At 100,000 files there are
            // 8,333 album numbers, drawn at random, so 12 tracks is an average.
            const int nAlbum = int(random() % unsigned(std::max(nFiles / 12, 1)));
            // Album numbers wrap onto the artists: albums 3 and 5003 both go to artist 3. As 5,000
            // is a multiple of 5, both also get genre 3.
            const int nArtist = nAlbum % 5000;
            CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
            pFile->SetFieldValue(pMediaType, u"Audio", false);
            // At 100,000 files artists 0 to 9 have two albums each, 20 of 8,333, which makes about
            // 240 files for "lumen".
            pFile->SetFieldValue(pArtist, CWString::FormatNew(nArtist < 10 ? u"Lumen %d" : u"Artist %d", nArtist),
                                 false);
            pFile->SetFieldValue(pAlbum, CWString::FormatNew(u"Album %d", nAlbum), false);
            pFile->SetFieldValue(pGenre, kGenres[nAlbum % 5], false);
            pFile->SetFieldValue(pKeywords, kKeywords[random() % 5], false);
            pFile->SetFieldValue(pTrack, CWString::FormatNew(u"%d", 1 + int(random() % 12)), false);
            pFile->SetFieldValue(pName, CWString::FormatNew(u"Song %d", int(random() % 100000)), false);
            pFile->SetFieldValue(pRating, CWString::FormatNew(u"%d", 1 + int(random() % 5)), false);
        }
    }

    std::unique_ptr<HVDB> m_spLibrary;
};

CSearchBenchLibrary& SearchBenchLibrary()
{
    static CSearchBenchLibrary s_library(kSearchFiles);
    return s_library;
}

// Each iteration compiles and runs the search over the whole library; with bFreshLists the
// smartlists forget their results first, so every level runs again.
void RunSearch(benchmark::State& state, const CWString& strSearch, bool bFreshLists = false)
{
    HVDB& library = SearchBenchLibrary().Library();
    int nFound = 0;
    for (auto _ : state) {
        if (bFreshLists) {
            state.PauseTiming();
            library.GetPLDB()->InvalidateSmartlists();
            state.ResumeTiming();
        }
        // Made anew each time, so no iteration starts with the files found by the one before.
        CMediaInfoArray result(&library);
        nFound = GetSearchResults(&library, strSearch, &result, false, nullptr, true, kSavedInLibrary, nullptr);
        benchmark::DoNotOptimize(nFound);
    }
    state.SetItemsProcessed(state.iterations() * kSearchFiles);
    state.counters["files"] = kSearchFiles;
    state.counters["found"] = nFound;
}

void BM_SearchFieldTerm(benchmark::State& state)
{
    RunSearch(state, u"[Artist]=lumen");
}
BENCHMARK(BM_SearchFieldTerm)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SearchGeneralTerm(benchmark::State& state)
{
    RunSearch(state, u"lumen");
}
BENCHMARK(BM_SearchGeneralTerm)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SearchListTerm(benchmark::State& state)
{
    // One of the five keyword texts that Fill draws from holds "live", so about a fifth of the
    // files match.
    RunSearch(state, u"[Keywords]=live");
}
BENCHMARK(BM_SearchListTerm)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SearchFormulaTerm(benchmark::State& state)
{
    RunSearch(state, u"[=[Rating]]=5");
}
BENCHMARK(BM_SearchFormulaTerm)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchSmartlistThreeLevels(benchmark::State& state)
{
    // The doubled backslashes are C++ escapes: the search reads playlist=[\bench\a]. Without the
    // true, iterations after the first could reuse the lists' earlier results.
    RunSearch(state, u"playlist=[\\bench\\a]", true);
}
BENCHMARK(BM_SearchSmartlistThreeLevels)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SearchSortedCut(benchmark::State& state)
{
    // No term narrows the files here, so the sort has the whole library to order for 100 results.
    RunSearch(state, u"~sort=[Artist] ~n=100");
}
BENCHMARK(BM_SearchSortedCut)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
