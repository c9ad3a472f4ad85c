// The album analysis over a whole library: two passes over every record, a few fields each.
// Goal, on one core: under 1 s at 1,000,000 records when nothing moved (the usual case: an
// analysis after an edit rewrites only the values that changed). The default size, 100,000
// records, keeps a run short; HALVORA_BENCH_RECORDS sets another size (1000000 for the goal).
// The first analysis, which writes every value, is measured too.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Clock.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/AlbumAnalyzer.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTracksPerFolder = 12;
constexpr uint64_t kIntervalMs = 10000;

const int kAlbumRecords = BenchRecordCount();

struct SFieldDef {
    const char16_t* szName;
    int nDataType;
    bool bAlbumInfo;
};
constexpr SFieldDef kAlbumFields[] = {
    {u"Filename", TypePath, false},       {u"Media Type", TypeString, false},     {u"Album", TypeString, false},
    {u"Artist", TypeString, false},       {u"Track #", TypeInteger, false},       {u"Disc #", TypeInteger, false},
    {u"Replay Gain", TypeDecimal, false}, {u"Complete Album", TypeInteger, true}, {u"Mix Album", TypeInteger, true},
    {u"Album Gain", TypeDecimal, true},
};

// A library in a temporary folder, removed with it, on a clock the benchmark moves.
class CAnalyzerLibrary {
public:
    explicit CAnalyzerLibrary(int nRecords) : m_pOldClock(CClock::Install(&m_clock))
    {
        m_spLibrary = std::make_unique<HVDB>(u"Bench", CWString::FromUtf8(m_folder.GetPath().string() + "/"));
        if (!m_spLibrary->Load())
            std::abort();
        AddFields();
        AddRecords(nRecords);
    }
    ~CAnalyzerLibrary()
    {
        m_spLibrary.reset();
        CClock::Install(m_pOldClock);
    }

    // One analysis, due and pending.
    void Analyze()
    {
        m_clock.Advance(kIntervalMs);
        CAlbumAnalyzer* pAnalyzer = m_spLibrary->GetMFDB()->GetAlbumAnalyzer();
        pAnalyzer->SetPending(true);
        pAnalyzer->AnalyzeAlbumInfo();
    }

    // Every result value cleared, so that the next analysis writes them all.
    void ClearResults()
    {
        CScopedLock lock(m_spLibrary->GetLock());
        CDynArray<CMediaFile*> aRecords;
        m_spLibrary->GetFileMap()->GetAllFiles(aRecords, uint32_t(-1));
        for (const SFieldDef& def : kAlbumFields) {
            if (!def.bAlbumInfo)
                continue;
            CLibraryField* pField = m_spLibrary->GetFieldArray()->FindField(def.szName);
            for (CMediaFile* pRecord : aRecords)
                pRecord->SetFieldValue(pField, CWString(), false);
        }
    }

private:
    void AddFields()
    {
        CFieldArray* pFields = m_spLibrary->GetFieldArray();
        for (const SFieldDef& def : kAlbumFields) {
            if (!pFields->FindField(def.szName)) {
                auto* pField = new CLibraryField(m_spLibrary.get());
                pField->m_strName = pField->m_strDisplayName = def.szName;
                pField->m_nDataType = def.nDataType;
                pFields->AddField(pField, MergeNone);
            }
            pFields->FindField(def.szName)->m_bAlbumInfo = def.bAlbumInfo;
        }
    }

    // Folders of 12 tracks; every fifth folder holds two albums, every seventh album has
    // two artists, and every third track has a replay gain.
    void AddRecords(int nRecords)
    {
        CScopedLock lock(m_spLibrary->GetLock());
        CMediaFileMap* pMap = m_spLibrary->GetFileMap();
        CFieldArray* pFields = m_spLibrary->GetFieldArray();
        for (int i = 0; i < nRecords; ++i) {
            const int nFolder = i / kTracksPerFolder;
            const int nTrack = i % kTracksPerFolder + 1;
            const bool bSecondAlbum = nFolder % 5 == 0 && nTrack > kTracksPerFolder / 2;
            const CWString aValues[] = {
                CWString::FormatNew(u"/music/Artist %d/Album %d/%02d Song.mp3", nFolder % 5000, nFolder, nTrack),
                u"Audio",
                CWString::FormatNew(u"Album %d%s", nFolder, bSecondAlbum ? u" (Live)" : u""),
                CWString::FormatNew(u"Artist %d", nFolder % 7 == 0 ? nTrack % 2 : nFolder % 5000),
                CWString::FormatNew(u"%d", bSecondAlbum ? nTrack - kTracksPerFolder / 2 : nTrack),
                u"1",
                i % 3 == 0 ? CWString::FormatNew(u"-%d.5", i % 11) : CWString(),
            };
            CMediaFile* pRecord = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
            for (int nField = 0; nField < int(std::size(aValues)); ++nField)
                pRecord->SetFieldValue(pFields->FindField(kAlbumFields[nField].szName), aValues[nField], false);
        }
    }

    CBenchFolder m_folder{"halvora-album-bench", true};
    CManualClock m_clock;
    IClock* m_pOldClock;
    std::unique_ptr<HVDB> m_spLibrary;
};

void BM_AlbumAnalysisNothingMoved(benchmark::State& state)
{
    CAnalyzerLibrary library(int(state.range(0)));
    library.Analyze();
    for (auto _ : state)
        library.Analyze();
    state.counters["records"] = double(state.range(0));
}
BENCHMARK(BM_AlbumAnalysisNothingMoved)->Arg(kAlbumRecords)->Unit(benchmark::kMillisecond);

void BM_AlbumAnalysisWritingEveryValue(benchmark::State& state)
{
    CAnalyzerLibrary library(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        library.ClearResults();
        state.ResumeTiming();
        library.Analyze();
    }
    state.counters["records"] = double(state.range(0));
}
BENCHMARK(BM_AlbumAnalysisWritingEveryValue)->Arg(kAlbumRecords)->Unit(benchmark::kMillisecond);

} // namespace
