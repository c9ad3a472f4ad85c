// The file list's quick search while the user types "bea" into the find bar: each key runs
// the search over every file of the list and the rows ask whether they match. Goal, at
// 1,000,000 files: each key under 100 ms. The default size, 100,000 files, keeps a run to
// seconds; HALVORA_BENCH_RECORDS sets another size (1000000 for the goal).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"
#include "ui/framework/filelist/FileListQuickSearch.h"

namespace {

const int kQuickSearchFiles = BenchRecordCount();

// Albums of 12 tracks; one artist in 50 has a name with "bea" in it.
class CQuickSearchBenchLibrary {
    CBenchFolder m_folder{"halvora-quicksearch-bench"};

public:
    explicit CQuickSearchBenchLibrary(int nFiles)
    {
        m_spLibrary = std::make_unique<HVDB>(u"Quick Search Bench",
                                             CWString::FromUtf8(m_folder.GetPath().string() + "/"));
        if (!m_spLibrary->Load())
            std::abort();
        static constexpr const char16_t* kBeaArtists[] = {u"The Beatles", u"Beach House", u"Beastie Boys"};
        CFieldArray* pFields = m_spLibrary->GetFieldArray();
        CLibraryField* pMediaType = pFields->FindField(u"Media Type");
        CLibraryField* pArtist = pFields->FindField(u"Artist");
        CLibraryField* pAlbum = pFields->FindField(u"Album");
        CLibraryField* pName = pFields->FindField(u"Name");
        if (!pMediaType || !pArtist || !pAlbum || !pName)
            std::abort();
        std::mt19937 random(7);
        CScopedLock lock(m_spLibrary->GetLock());
        CMediaFileMap* pMap = m_spLibrary->GetFileMap();
        m_spFiles = std::make_unique<CMediaInfoArray>(m_spLibrary.get());
        for (int i = 0; i < nFiles; ++i) {
            const int nAlbum = i / 12;
            const int nArtist = nAlbum % 5000;
            CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
            pFile->SetFieldValue(pMediaType, u"Audio", false);
            pFile->SetFieldValue(pArtist,
                                 nArtist % 50 == 49 ? CWString(kBeaArtists[nArtist % 3])
                                                    : CWString::FormatNew(u"Artist %d", nArtist),
                                 false);
            pFile->SetFieldValue(pAlbum, CWString::FormatNew(u"Album %d", nAlbum), false);
            pFile->SetFieldValue(pName, CWString::FormatNew(u"Song %d", int(random() % 100000)), false);
            m_spFiles->Append(pFile->GetKey());
        }
    }

    CMediaInfoArray& Files() { return *m_spFiles; }

private:
    std::unique_ptr<HVDB> m_spLibrary;
    std::unique_ptr<CMediaInfoArray> m_spFiles;
};

CQuickSearchBenchLibrary& QuickSearchBenchLibrary()
{
    static CQuickSearchBenchLibrary s_library(kQuickSearchFiles);
    return s_library;
}

// The first row the search matches, as the find bar asks from the top; -1 when none.
int QuickSearchFirstMatch(CFileListQuickSearch& search, const CMediaInfoArray& files)
{
    for (int nRow = 0; nRow < files.GetCount(); ++nRow)
        if (search.IsMatch(files.GetKeyAt(nRow)))
            return nRow;
    return -1;
}

// One key as the find bar runs it: the search starts, the rows from the top are asked until
// the first match (where the selection goes), and the 40 rows of a page ask for their mark.
void BM_QuickSearchKey(benchmark::State& state, const char16_t* pszText)
{
    CMediaInfoArray& files = QuickSearchBenchLibrary().Files();
    CWStringArray aWords;
    int nFirst = -1;
    for (auto _ : state) {
        // A fresh search: a search set to the text it had already answers from what it knows.
        CFileListQuickSearch search;
        search.Set(files, pszText, aWords);
        nFirst = QuickSearchFirstMatch(search, files);
        int nMarked = 0;
        for (int nRow = std::max(nFirst, 0); nRow < std::max(nFirst, 0) + 40 && nRow < files.GetCount(); ++nRow)
            nMarked += search.IsMatch(files.GetKeyAt(nRow)) ? 1 : 0;
        benchmark::DoNotOptimize(nMarked);
    }
    state.counters["files"] = kQuickSearchFiles;
    state.counters["first"] = nFirst;
}

// The user typing "beaz" key by key into one search, as the find bar does: "b", "be" and
// "bea" stop at their first match; "beaz" matches nothing, so every row is judged. The time is
// the whole typing; "slowest key ms" the slowest key.
void BM_QuickSearchTyping(benchmark::State& state)
{
    CMediaInfoArray& files = QuickSearchBenchLibrary().Files();
    double dSlowest = 0;
    for (auto _ : state) {
        CFileListQuickSearch search;
        CWStringArray aWords;
        for (const char16_t* pszText : {u"b", u"be", u"bea", u"beaz"}) {
            const auto start = std::chrono::steady_clock::now();
            search.Set(files, pszText, aWords);
            int nFirst = QuickSearchFirstMatch(search, files);
            benchmark::DoNotOptimize(nFirst);
            dSlowest = std::max(
                dSlowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    state.counters["files"] = kQuickSearchFiles;
    state.counters["slowest key ms"] = dSlowest;
}

// Find All: every file of the list is judged.
void BM_QuickSearchFindAll(benchmark::State& state)
{
    CMediaInfoArray& files = QuickSearchBenchLibrary().Files();
    int nFound = 0;
    for (auto _ : state) {
        nFound = CFileListQuickSearch::FindMatches(files, u"bea").GetCount();
        benchmark::DoNotOptimize(nFound);
    }
    state.counters["files"] = kQuickSearchFiles;
    state.counters["found"] = nFound;
}

BENCHMARK_CAPTURE(BM_QuickSearchKey, b, u"b")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuickSearchKey, be, u"be")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuickSearchKey, bea, u"bea")->Unit(benchmark::kMillisecond);
// A key that matches nothing: every row is judged before the bar says so.
BENCHMARK_CAPTURE(BM_QuickSearchKey, beaz, u"beaz")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSearchTyping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSearchFindAll)->Unit(benchmark::kMillisecond);

} // namespace
