// The statistics page's tables over every song of a library (HALVORA_BENCH_RECORDS, 100,000 by
// default; 1,000,000 locally): style 0 (overview), 1 (artist / album), 2 (albums) and 3
// (rating breakdown); albums of ten songs by one artist. Goal: each style under 200 ms at 1,000,000 songs.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"
#include "ui/main/actionwindow/ActionWindowPageStats.h"

namespace {

// Times the building of the statistics table for each style over one library made of generated
// songs. The library is filled in the constructor, and an array of all its files is kept beside
// it. A function-level static holds both, so the first benchmark to ask pays for the filling and
// later ones reuse it. The benchmark only reads that array.
class CStatisticsBenchLibrary {
    // Declared first and so destroyed last: the folder outlasts the library that lives in it.
    CBenchFolder m_home{"halvora-statistics-bench", true};

public:
    explicit CStatisticsBenchLibrary(int nSongs)
    {
        m_spLibrary = std::make_unique<HVDB>(u"Bench", CWString::FromUtf8(m_home.GetPath().string() + "/"));
        if (!m_spLibrary->Load())
            std::abort();
        CFieldArray* pFields = m_spLibrary->GetFieldArray();
        CLibraryField* apFields[] = {pFields->FindField(u"Artist"), pFields->FindField(u"Album"),
                                     pFields->FindField(u"File Size"), pFields->FindField(u"Duration"),
                                     pFields->FindField(u"Rating")};
        // Held to the end of the constructor, so it covers both creating the files and collecting
        // them into m_all.
        CScopedLock lock(m_spLibrary->GetLock());
        CMediaFileMap* pMap = m_spLibrary->GetFileMap();
        for (int i = 0; i < nSongs; ++i) {
            CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
            // The values stand in the same order as apFields, since the loop below pairs them by
            // index. Song 50023 gets Artist 2 (5002 % 5000), Album 5002, size 4050023, duration
            // 143 and rating 1.
            const CWString aValues[] = {CWString::FormatNew(u"Artist %d", i / 10 % 5000),
                                        CWString::FormatNew(u"Album %d", i / 10),
                                        CWString::FormatNew(u"%d", 4000000 + i),
                                        CWString::FormatNew(u"%d", 120 + i % 200), CWString::FormatNew(u"%d", i % 7)};
            for (size_t c = 0; c < std::size(apFields); ++c)
                pFile->SetFieldValue(apFields[c], aValues[c], false);
        }
        m_all = CMediaInfoArray(m_spLibrary.get());
        CMediaInfoArray::FillFromFileMap(m_all, pMap, kSavedInLibrary);
    }

    const CMediaInfoArray& All() const { return m_all; }

private:
    std::unique_ptr<HVDB> m_spLibrary;
    CMediaInfoArray m_all;
};

CStatisticsBenchLibrary& StatisticsBenchLibrary()
{
    static CStatisticsBenchLibrary s_library(BenchRecordCount());
    return s_library;
}

void BM_StatisticsTable(benchmark::State& state)
{
    const CMediaInfoArray& files = StatisticsBenchLibrary().All();
    const int nStyle = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The table is local to the pass, so the time includes freeing it as well as building it.
        const SStatisticsTable table = BuildStatisticsTable(nStyle, files);
        benchmark::DoNotOptimize(table.aRows.size());
    }
    // Counts songs rather than tables, so the reported rate is songs per second.
    state.SetItemsProcessed(state.iterations() * files.GetCount());
}

} // namespace

// Both ends are included, which gives one run for each style from 0 to 3.
BENCHMARK(BM_StatisticsTable)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
