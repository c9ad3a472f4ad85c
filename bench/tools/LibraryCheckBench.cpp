// The library check of an import run over a library in memory whose files are gone: the
// repair of moved files (as many new imports as missing records, every one a match) and the
// check of every record against the disk. HALVORA_BENCH_RECORDS sets the library's size
// (default 10,000; the repair pairs that many imports with that many missing records).
// Goal: the repair grows with the records, not with imports times missing records.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_set>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"
#include "tools/library/LibraryCheck.h"

namespace {

const int kLibraryCheckBenchRecords = BenchRecordCount(10000);

class CQuietHost final : public ILibraryCheckHost {
public:
    bool IsStopRequested() const override { return false; }
};

// A library of nRecords records of files under a folder that does not exist.
std::unique_ptr<HVDB> MakeLibrary(const CBenchFolder& folder, int nRecords)
{
    auto spDatabase = std::make_unique<HVDB>(u"Bench", CWString::FromUtf8(folder.GetPath().string() + "/"));
    spDatabase->SetMergeBuiltInFields(false);
    for (const char16_t* pszName : {u"Filename", u"File Size", u"File Type", u"Artist", u"Album", u"Name"}) {
        auto* pField = new CLibraryField(spDatabase.get());
        pField->m_strName = pField->m_strDisplayName = pszName;
        pField->m_nDataType = CWString(pszName) == u"Filename" ? TypePath : TypeString;
        spDatabase->GetFieldArray()->AddField(pField, MergeNone);
    }
    for (int i = 0; i < nRecords; ++i) {
        CMediaFile* pRecord = spDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pRecord->SetString(
            u"Filename", CWString::FromUtf8(folder.GetPath().string() + "/gone/" + std::to_string(i) + ".mp3"), false);
        pRecord->SetInt64(u"File Size", 4'000'000 + i, false);
        pRecord->SetString(u"File Type", u"mp3", false);
        pRecord->SetString(u"Artist", CWString::FromUtf8("Artist " + std::to_string(i % 500)), false);
        pRecord->SetString(u"Album", CWString::FromUtf8("Album " + std::to_string(i % 1000)), false);
        pRecord->SetString(u"Name", CWString::FromUtf8("Track " + std::to_string(i)), false);
    }
    return spDatabase;
}

void BM_LibraryCheck_FixBrokenLinks(benchmark::State& state)
{
    const int nRecords = kLibraryCheckBenchRecords;
    for (auto _ : state) {
        state.PauseTiming();
        CBenchFolder folder("halvora-librarycheck");
        std::unique_ptr<HVDB> spDatabase = MakeLibrary(folder, nRecords);
        CMediaInfoArray missing(spDatabase.get());
        CMediaInfoArray::FillFromFileMap(missing, spDatabase->GetFileMap(), kSavedInLibrary);
        // The same files again under new paths, as an import of the moved folder adds them.
        CMediaInfoArray imported(spDatabase.get());
        for (int i = 0; i < nRecords; ++i) {
            CMediaFile* pOld = missing.GetFileAt(i);
            CMediaFile* pNew = spDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            pNew->SetString(u"Filename", pOld->GetString(u"Filename") + u".moved", false);
            for (const char16_t* pszField : {u"File Size", u"File Type", u"Artist", u"Album", u"Name"})
                pNew->SetString(pszField, pOld->GetString(pszField), false);
            imported.Append(pNew->GetKey());
        }
        CMediaInfoArray changed(spDatabase.get());
        CQuietHost host;
        CLibraryCheck check(spDatabase.get(), {}, host);
        int nFixed = 0;
        state.ResumeTiming();
        check.FixBrokenLinks(imported, missing, changed, nFixed);
        benchmark::DoNotOptimize(nFixed);
        state.PauseTiming();
        spDatabase.reset();
        state.ResumeTiming();
    }
    state.counters["records"] = nRecords;
}
BENCHMARK(BM_LibraryCheck_FixBrokenLinks)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LibraryCheck_GetMissingAndUpdateFiles(benchmark::State& state)
{
    const int nRecords = kLibraryCheckBenchRecords;
    CBenchFolder folder("halvora-librarycheck");
    std::unique_ptr<HVDB> spDatabase = MakeLibrary(folder, nRecords);
    CQuietHost host;
    CLibraryCheck check(spDatabase.get(), {}, host);
    for (auto _ : state) {
        CMediaInfoArray missing(spDatabase.get());
        CMediaInfoArray changed(spDatabase.get());
        check.GetMissingAndUpdateFiles(missing, changed, {});
        benchmark::DoNotOptimize(missing.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * nRecords);
}
BENCHMARK(BM_LibraryCheck_GetMissingAndUpdateFiles)->Unit(benchmark::kMillisecond);

} // namespace
