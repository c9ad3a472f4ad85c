// Collecting the values of a category pane over the whole library: the distinct artists,
// the albums (plain and grouped by letter) and the folders below a root, each with counts and
// sorted by name.
// Goal: each collection over 1,000,000 records in under 200 ms, so that a pane refreshes
// without a visible wait. Runs at 100,000 records; HALVORA_BENCH_RECORDS sets another size
// (1000000 for the goal). Not run as a test.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/CategoryValues.h"
#include "library/organise/CollectCategoryValues.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/BenchFields.h"
#include "support/BenchSupport.h"

namespace {

const int kCollectRecords = BenchRecordCount();

constexpr SBenchField kCollectFields[] = {
    {u"Filename", TypePath},
    {u"Name", TypeString},
    {u"Artist", TypeString},
    {u"Album", TypeString},
};

// Audio files by 20,000 artists on 10-track albums, one folder per album below
// "/music/<artist>/".
class CCollectLibrary {
public:
    explicit CCollectLibrary(int nRecords)
    {
        m_spLibrary = std::make_unique<HVDB>(u"Bench", CWString::FromUtf8(m_folder.GetPath().string() + "/"));
        if (!m_spLibrary->Load())
            std::abort();
        AddBenchFields(*m_spLibrary, kCollectFields);
        AddRecords(nRecords);
        m_spFiles = std::make_unique<CMediaInfoArray>(m_spLibrary.get());
        CMediaInfoArray::FillFromFileMap(*m_spFiles, m_spLibrary->GetFileMap(), kSavedInLibrary);
    }
    ~CCollectLibrary()
    {
        m_spFiles.reset();
        m_spLibrary.reset();
    }

    HVDB* GetLibrary() { return m_spLibrary.get(); }
    const CMediaInfoArray& GetFiles() const { return *m_spFiles; }

    // One library per size for every benchmark of the run.
    static CCollectLibrary& Get(int nRecords)
    {
        static std::map<int, std::unique_ptr<CCollectLibrary>> s_mapLibraries;
        std::unique_ptr<CCollectLibrary>& pLibrary = s_mapLibraries[nRecords];
        if (!pLibrary)
            pLibrary = std::make_unique<CCollectLibrary>(nRecords);
        return *pLibrary;
    }

private:
    void AddRecords(int nRecords)
    {
        CScopedLock lock(m_spLibrary->GetLock());
        CMediaFileMap* pMap = m_spLibrary->GetFileMap();
        CFieldArray* pFields = m_spLibrary->GetFieldArray();
        for (int i = 0; i < nRecords; ++i) {
            const int nAlbum = i / 10;
            const int nArtist = nAlbum % 20000;
            const CWString aValues[] = {
                CWString::FormatNew(u"/music/Artist %d/Album %d/%d.mp3", nArtist, nAlbum, i),
                CWString::FormatNew(u"Track %d", i),
                CWString::FormatNew(u"Artist %d", nArtist),
                CWString::FormatNew(u"%c Album %d", char16_t(u'a' + nAlbum % 26), nAlbum),
            };
            CMediaFile* pRecord = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
            for (int nField = 0; nField < int(std::size(aValues)); ++nField)
                pRecord->SetFieldValue(pFields->FindField(kCollectFields[nField].szName), aValues[nField], false);
        }
    }

    CBenchFolder m_folder{"halvora-collect-bench", true};
    std::unique_ptr<HVDB> m_spLibrary;
    std::unique_ptr<CMediaInfoArray> m_spFiles;
};

void RunCollection(benchmark::State& state, int nKind, const char16_t* pszField, const char16_t* pszRoot,
                   bool bGrouping)
{
    CCollectLibrary& library = CCollectLibrary::Get(int(state.range(0)));
    CBrowserCategory category(library.GetLibrary(), nKind, pszField, pszRoot, bGrouping, 3);
    CBrowserCategoryValueArray aValues;
    // The first pass loads the column stores that the building unloaded; panes refresh warm.
    CollectValues(category, aValues, library.GetFiles(), false, 1, CWString(), true);
    for (auto _ : state) {
        // Entries already in the array would stay in front of the new values.
        aValues.Clear(true);
        if (!CollectValues(category, aValues, library.GetFiles(), false, 1, CWString(), true))
            std::abort();
        benchmark::DoNotOptimize(aValues.GetCount());
    }
    state.counters["values"] = double(aValues.GetCount());
}

void BM_CollectArtists(benchmark::State& state)
{
    RunCollection(state, BROWSER_CATEGORY_FIELD, u"Artist", u"", false);
}
BENCHMARK(BM_CollectArtists)->Arg(kCollectRecords)->Unit(benchmark::kMillisecond);

void BM_CollectAlbums(benchmark::State& state)
{
    RunCollection(state, BROWSER_CATEGORY_FIELD, u"Album", u"", false);
}
BENCHMARK(BM_CollectAlbums)->Arg(kCollectRecords)->Unit(benchmark::kMillisecond);

void BM_CollectAlbumGroups(benchmark::State& state)
{
    RunCollection(state, BROWSER_CATEGORY_FIELD, u"Album", u"", true);
}
BENCHMARK(BM_CollectAlbumGroups)->Arg(kCollectRecords)->Unit(benchmark::kMillisecond);

void BM_CollectLocations(benchmark::State& state)
{
    RunCollection(state, BROWSER_CATEGORY_LOCATION, u"", u"/music/", false);
}
BENCHMARK(BM_CollectLocations)->Arg(kCollectRecords)->Unit(benchmark::kMillisecond);

} // namespace
