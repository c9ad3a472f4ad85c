// Sorting a file list of the whole library: by the default album order (preset 0), by Artist,
// Album and Track #, by a formula column, and again from the stored order of the key cache.
// Goals, on one core, at 1,000,000 files: Artist/Album/Track # cold in under 1 s; a stored
// order read back in under 100 ms. The default size, 100,000 files, keeps a run to seconds;
// HALVORA_BENCH_RECORDS sets another size (1000000 for the goals).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/ScopedLock.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/HVDB.h"
#include "library/search/KeyCache.h"
#include "library/search/MediaInfoArraySort.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"

namespace fs = std::filesystem;

namespace {

const int kSortFiles = BenchRecordCount();

// The library lives in a temporary folder, removed when the process ends.
class CSortBenchLibrary {
    CBenchFolder m_folder{"halvora-sort-bench"};

public:
    explicit CSortBenchLibrary(int nFiles)
    {
        m_spLibrary = std::make_unique<HVDB>(u"Sort Bench", CWString::FromUtf8(m_folder.GetPath().string() + "/"));
        if (!m_spLibrary->Load())
            std::abort();
        Fill(nFiles);
        CMediaInfoArray::FillFromFileMap(m_list, m_spLibrary->GetFileMap(), kSavedInLibrary);
    }
    ~CSortBenchLibrary() { m_spLibrary.reset(); }

    HVDB& Library() { return *m_spLibrary; }
    const CMediaInfoArray& List() const { return m_list; }

private:
    CLibraryField* Field(const char16_t* pszName) { return m_spLibrary->GetFieldArray()->FindField(pszName); }

    // Albums of 12 tracks by 5,000 artists; every value is set, as an imported library has.
    void Fill(int nFiles)
    {
        CLibraryField* pMediaType = Field(u"Media Type");
        CLibraryField* pArtist = Field(u"Artist");
        CLibraryField* pAlbum = Field(u"Album");
        CLibraryField* pDisc = Field(u"Disc #");
        CLibraryField* pTrack = Field(u"Track #");
        CLibraryField* pName = Field(u"Name");
        if (!pMediaType || !pArtist || !pAlbum || !pDisc || !pTrack || !pName)
            std::abort();
        std::mt19937 random(1);
        CScopedLock lock(m_spLibrary->GetLock());
        CMediaFileMap* pMap = m_spLibrary->GetFileMap();
        for (int i = 0; i < nFiles; ++i) {
            const int nAlbum = int(random() % unsigned(std::max(nFiles / 12, 1)));
            CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
            pFile->SetFieldValue(pMediaType, u"Audio", false);
            pFile->SetFieldValue(pArtist, CWString::FormatNew(u"Artist %d", nAlbum % 5000), false);
            pFile->SetFieldValue(pAlbum, CWString::FormatNew(u"Album %d", nAlbum), false);
            pFile->SetFieldValue(pDisc, CWString::FormatNew(u"%d", 1 + nAlbum % 2), false);
            pFile->SetFieldValue(pTrack, CWString::FormatNew(u"%d", 1 + int(random() % 12)), false);
            pFile->SetFieldValue(pName, CWString::FormatNew(u"Song %d", int(random() % 100000)), false);
        }
    }

    std::unique_ptr<HVDB> m_spLibrary;
    CMediaInfoArray m_list;
};

CSortBenchLibrary& SortBenchLibrary()
{
    static CSortBenchLibrary s_library(kSortFiles);
    return s_library;
}

// Each iteration sorts a fresh copy of the whole list; making and freeing the copy is not
// measured.
void RunSorts(benchmark::State& state, const CSortInfo& sortInfo, bool bUseCache)
{
    CSortBenchLibrary& library = SortBenchLibrary();
    for (auto _ : state) {
        state.PauseTiming();
        auto pList = std::make_unique<CMediaInfoArray>(library.List());
        state.ResumeTiming();
        CMediaInfoArraySort(&library.Library(), sortInfo).Sort(*pList, bUseCache);
        state.PauseTiming();
        benchmark::DoNotOptimize(pList->GetKeyAt(0));
        pList.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * library.List().GetCount());
    state.counters["files"] = library.List().GetCount();
}

void BM_SortDefaultAlbumOrderCold(benchmark::State& state)
{
    CSortInfo sortInfo(&SortBenchLibrary().Library());
    sortInfo.SetPreset(eSortPresetMediaTypeAlbum);
    RunSorts(state, sortInfo, false);
}
BENCHMARK(BM_SortDefaultAlbumOrderCold)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortArtistAlbumTrackCold(benchmark::State& state)
{
    CSortInfo sortInfo(&SortBenchLibrary().Library());
    sortInfo.SetFromString(u"[Artist],[Album],[Track #]");
    RunSorts(state, sortInfo, false);
}
BENCHMARK(BM_SortArtistAlbumTrackCold)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortFormulaCold(benchmark::State& state)
{
    HVDB& library = SortBenchLibrary().Library();
    CSortInfo sortInfo(&library);
    sortInfo.InsertColumn(-1, library.GetColumnFactory()->CreateFormulaColumn(u"[Album] - [Name]", u"Title"), false);
    RunSorts(state, sortInfo, false);
}
BENCHMARK(BM_SortFormulaCold)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first sort (not measured) stores the order; the measured ones read it back.
void BM_SortFromStoredOrder(benchmark::State& state)
{
    CSortBenchLibrary& library = SortBenchLibrary();
    CSortInfo sortInfo(&library.Library());
    sortInfo.SetFromString(u"[Artist],[Album],[Track #]");
    CMediaInfoArray list = library.List();
    CMediaInfoArraySort(&library.Library(), sortInfo).Sort(list, true);
    if (library.Library().GetCache(kFileListSortCache)->GetEntryCount() == 0)
        state.SkipWithError("the first sort was not stored");
    RunSorts(state, sortInfo, true);
}
BENCHMARK(BM_SortFromStoredOrder)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
