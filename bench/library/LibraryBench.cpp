// The library's storage at scale: making records, saving and loading "mediafiles.zrd" with its
// column stores, the first read of one store, and finding a record by file name.
// Goals, on one core: 1,000,000 records x 30 fields save and load in under 1 s each; FindFile
// in under 1 us. The default size, 100,000 records, keeps a run to seconds; these are not run
// as tests. HALVORA_BENCH_RECORDS sets another size (1000000 for the goals).
// Counters: bytes per record (every file of the library folder / records) and the peak
// resident memory of the process (getrusage).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFieldCount = 30;

const int kRecords = BenchRecordCount();

// Every benchmark works in one temporary HALVORA_HOME, removed when the process ends.
CBenchFolder& BenchHome()
{
    static CBenchFolder s_home("halvora-bench", true);
    return s_home;
}

CWString LibraryFolder(int nRecords)
{
    return CWString::FromUtf8((BenchHome().GetPath() / ("Library " + std::to_string(nRecords))).string() + "/");
}

CWString FieldName(int nField)
{
    return nField == 0 ? CWString(u"Filename") : CWString::FormatNew(u"Field %d", nField);
}

CWString FileNameOf(int nRecord)
{
    return CWString::FormatNew(u"/music/Artist %d/Album %d/%02d Song number %d.mp3", nRecord % 5000, nRecord % 10000,
                               nRecord % 20, nRecord);
}

// A third of the fields take numbers, a third repeat values from small sets (as artists and
// genres do), a third are mostly different per record (as titles and comments are).
int DataTypeOf(int nField)
{
    if (nField == 0)
        return TypePath;
    return nField % 3 == 1 ? TypeInteger : TypeString;
}

CWString ValueOf(int nField, int nRecord, std::mt19937& random)
{
    if (nField == 0)
        return FileNameOf(nRecord);
    switch (nField % 3) {
    case 1:
        return CWString::FormatNew(u"%d", int(random() % 1000000));
    case 2:
        return CWString::FormatNew(u"Shared value %d of field %d", int(random() % (nField * 50)), nField);
    default:
        return CWString::FormatNew(u"Text %d of record %d, field %d", int(random()), nRecord, nField);
    }
}

std::unique_ptr<HVDB> MakeLibrary(int nRecords)
{
    const CWString strFolder = LibraryFolder(nRecords);
    fs::remove_all(strFolder.ToUtf8());
    fs::create_directories(strFolder.ToUtf8());
    auto pLibrary = std::make_unique<HVDB>(u"Bench", strFolder);
    if (!pLibrary->Load())
        std::abort();
    CFieldArray* pFields = pLibrary->GetFieldArray();
    CLibraryField* apFields[kFieldCount];
    for (int nField = 0; nField < kFieldCount; ++nField) {
        auto* pField = new CLibraryField(pLibrary.get());
        pField->m_strName = pField->m_strDisplayName = FieldName(nField);
        pField->m_nDataType = DataTypeOf(nField);
        pFields->AddField(pField, MergeNone);
        apFields[nField] = pFields->FindField(FieldName(nField));
    }
    std::mt19937 random(1);
    CScopedLock lock(pLibrary->GetLock());
    CMediaFileMap* pMap = pLibrary->GetFileMap();
    for (int nRecord = 0; nRecord < nRecords; ++nRecord) {
        CMediaFile* pRecord = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
        for (int nField = 0; nField < kFieldCount; ++nField)
            pRecord->SetFieldValue(apFields[nField], ValueOf(nField, nRecord, random), false);
    }
    return pLibrary;
}

std::unique_ptr<HVDB>& SavedLibrarySlot()
{
    static std::unique_ptr<HVDB> s_pLibrary;
    return s_pLibrary;
}

void KeepAsSavedLibrary(std::unique_ptr<HVDB> pLibrary)
{
    if (!pLibrary->Save(false, true))
        std::abort();
    SavedLibrarySlot() = std::move(pLibrary);
}

// The library of that size, saved, for the benchmarks that read it.
HVDB& SavedLibrary(int nRecords)
{
    std::unique_ptr<HVDB>& pLibrary = SavedLibrarySlot();
    if (!pLibrary || pLibrary->GetMFDB()->CountFiles(0xFFFFFFFF) != nRecords)
        KeepAsSavedLibrary(MakeLibrary(nRecords));
    return *pLibrary;
}

std::unique_ptr<HVDB> LoadLibrary(int nRecords)
{
    auto pLibrary = std::make_unique<HVDB>(u"Bench", LibraryFolder(nRecords));
    if (!pLibrary->Load())
        std::abort();
    return pLibrary;
}

CWString ReadValue(CMediaFile* pRecord, CLibraryField* pField)
{
    CWString strValue;
    pRecord->GetFieldValue(pField, &strValue, nullptr, kValueStored);
    return strValue;
}

// Closing a library is not what is measured.
void CloseUntimed(benchmark::State& state, std::unique_ptr<HVDB>& pLibrary)
{
    state.PauseTiming();
    pLibrary.reset();
    state.ResumeTiming();
}

void SetCounters(benchmark::State& state, int nRecords)
{
    uintmax_t nBytes = 0;
    for (const auto& entry : fs::directory_iterator(LibraryFolder(nRecords).ToUtf8())) {
        if (entry.is_regular_file())
            nBytes += entry.file_size();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["bytes_per_record"] = double(nBytes) / nRecords;
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["records"] = nRecords;
}

void BM_CreateRecords(benchmark::State& state)
{
    const int nRecords = int(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<HVDB> pLibrary = MakeLibrary(nRecords);
        state.PauseTiming();
        KeepAsSavedLibrary(std::move(pLibrary));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * nRecords);
    SetCounters(state, nRecords);
}
BENCHMARK(BM_CreateRecords)->Arg(kRecords)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every store changed (one value each) and the library file forced: everything is written.
void BM_SaveFull(benchmark::State& state)
{
    const int nRecords = int(state.range(0));
    SavedLibrary(nRecords);
    for (auto _ : state) {
        state.PauseTiming();
        auto pLibrary = LoadLibrary(nRecords);
        CMediaFile* pRecord = pLibrary->GetFileMap()->GetFile(nRecords / 2);
        CFieldArray* pFields = pLibrary->GetFieldArray();
        for (int nField = 1; nField < pFields->GetCount(); ++nField)
            pRecord->SetFieldValue(pFields->GetAt(nField), CWString::FormatNew(u"%d", int(state.iterations())), false);
        state.ResumeTiming();
        if (!pLibrary->Save(false, true))
            state.SkipWithError("save failed");
    }
    SetCounters(state, nRecords);
}
BENCHMARK(BM_SaveFull)->Arg(kRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

// Only "mediafiles.zrd": the fields and the records, no store changed.
void BM_SaveLibraryFile(benchmark::State& state)
{
    const int nRecords = int(state.range(0));
    HVDB& library = SavedLibrary(nRecords);
    for (auto _ : state) {
        if (!library.Save(false, true))
            state.SkipWithError("save failed");
    }
    SetCounters(state, nRecords);
}
BENCHMARK(BM_SaveLibraryFile)->Arg(kRecords)->Unit(benchmark::kMillisecond)->Iterations(5);

// A new library object on the folder, loaded, then one value of every field read (which loads
// every store).
void BM_LoadCold(benchmark::State& state)
{
    const int nRecords = int(state.range(0));
    SavedLibrary(nRecords);
    for (auto _ : state) {
        auto pLibrary = LoadLibrary(nRecords);
        CMediaFile* pRecord = pLibrary->GetFileMap()->GetFile(nRecords / 2);
        CFieldArray* pFields = pLibrary->GetFieldArray();
        for (int nField = 0; nField < pFields->GetCount(); ++nField)
            benchmark::DoNotOptimize(ReadValue(pRecord, pFields->GetAt(nField)));
        CloseUntimed(state, pLibrary);
    }
    SetCounters(state, nRecords);
}
BENCHMARK(BM_LoadCold)->Arg(kRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first read of one field in a loaded library: its store loads.
void BM_FirstTouchOfOneStore(benchmark::State& state)
{
    const int nRecords = int(state.range(0));
    SavedLibrary(nRecords);
    for (auto _ : state) {
        state.PauseTiming();
        auto pLibrary = LoadLibrary(nRecords);
        CLibraryField* pField = pLibrary->GetFieldArray()->FindField(FieldName(3));
        CMediaFile* pRecord = pLibrary->GetFileMap()->GetFile(1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ReadValue(pRecord, pField));
        CloseUntimed(state, pLibrary);
    }
    SetCounters(state, nRecords);
}
BENCHMARK(BM_FirstTouchOfOneStore)->Arg(kRecords)->Unit(benchmark::kMillisecond)->Iterations(5);

// Per call, once the "Filename" lookup map exists.
void BM_FindFile(benchmark::State& state)
{
    const int nRecords = int(state.range(0));
    HVDB& library = SavedLibrary(nRecords);
    CMediaDatabase* pDatabase = library.GetMFDB();
    std::vector<CWString> aNames;
    for (int nRecord = 0; nRecord < 1024; ++nRecord)
        aNames.push_back(FileNameOf(int((uint64_t(nRecord) * 7919) % uint64_t(nRecords))));
    if (!pDatabase->FindFile(aNames[0], 0xFFFFFFFF))
        state.SkipWithError("a file was not found");
    size_t nNext = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pDatabase->FindFile(aNames[nNext], 0xFFFFFFFF));
        nNext = (nNext + 1) & 1023;
    }
    SetCounters(state, nRecords);
}
BENCHMARK(BM_FindFile)->Arg(kRecords);

} // namespace
