// The library sync's analysis of a served library's records against a local library that holds
// the same number of records: each remote file's target path from the audio location rule, its
// stat and its look-up in the local library with the key maps. Beside it, the local library's
// own FindFile over the same target paths in the same run. HALVORA_BENCH_RECORDS sets the
// record count of each library (default 100,000).
// Beside both, the location rule evaluated alone for every remote record (with "[Artist]" read
// as "[Album Artist (auto)]", as the analysis does), the part of the analysis the library's
// field reads decide, and the rule with the FindFile, the floor of the analysis. Beside that,
// the same pass that also reads the two stored fields the analysis needs of every record (its
// address and media type): the floor of any analysis that reads them; and the rule with the
// targets looked up in batches, as the analysis looks them up.
// Goal: the analysis at most 1.5x of the rule and FindFile.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/FieldRef.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"
#include "system/modules/FieldNames.h"
#include "tools/sync/LibrarySyncJob.h"
#include "tools/tagging/FilePathRules.h"

namespace {

std::unique_ptr<HVDB> MakeLibrary(const std::filesystem::path& folder, const char16_t* pszName)
{
    auto spLibrary = std::make_unique<HVDB>(pszName, CWString::FromUtf8(folder.string() + "/"));
    if (!spLibrary->Load())
        std::abort();
    return spLibrary;
}

CLibraryField* NeedField(HVDB& library, const char16_t* pszName)
{
    CLibraryField* pField = library.GetFieldArray()->FindField(pszName);
    if (!pField)
        std::abort();
    return pField;
}

class CSyncBenchLibraries {
    CBenchFolder m_folder{"halvora-sync-bench"};

public:
    explicit CSyncBenchLibraries(int nFiles)
    {
        m_spRemote = MakeLibrary(m_folder.GetPath() / "remote", u"Sync Bench Remote");
        m_spLocal = MakeLibrary(m_folder.GetPath() / "local", u"Sync Bench Local");
        m_options.astrLocations[eSyncAudio] = CWString::FromUtf8((m_folder.GetPath() / "Synced").string()) +
                                              u"/[Artist]/[Album]/";
        HVDB& remote = *m_spRemote;
        CLibraryField* apFields[] = {NeedField(remote, u"Filename"), NeedField(remote, u"Artist"),
                                     NeedField(remote, u"Album"), NeedField(remote, u"Name"),
                                     NeedField(remote, u"Media Type")};
        {
            CScopedLock lock(remote.GetLock());
            m_spRemoteFiles = std::make_unique<CMediaInfoArray>(&remote);
            for (int i = 0; i < nFiles; ++i) {
                CMediaFile* pFile = remote.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
                pFile->SetFieldValue(apFields[0], CWString::FormatNew(u"http://127.0.0.1:5555/files/song %d.mp3", i),
                                     false);
                pFile->SetFieldValue(apFields[1], CWString::FormatNew(u"Artist %d", i / 120), false);
                pFile->SetFieldValue(apFields[2], CWString::FormatNew(u"Album %d", i / 12), false);
                pFile->SetFieldValue(apFields[3], CWString::FormatNew(u"Song %d", i), false);
                pFile->SetFieldValue(apFields[4], u"Audio", false);
                m_spRemoteFiles->Append(pFile->GetKey());
            }
        }
        // The local library holds every file where the analysis puts it, as after an earlier sync.
        std::vector<CLibrarySyncJob::SMergeFile> aExisting;
        std::vector<CLibrarySyncJob::SMergeFile> aNew;
        CLibrarySyncJob job(m_options, m_spLocal.get());
        job.AnalyzeFiles(*m_spRemoteFiles, aExisting, aNew);
        if (aNew.size() != static_cast<size_t>(nFiles))
            std::abort();
        CLibraryField* pLocalFilename = NeedField(*m_spLocal, u"Filename");
        CScopedLock lock(m_spLocal->GetLock());
        for (const auto& file : aNew) {
            CMediaFile* pFile = m_spLocal->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            pFile->SetFieldValue(pLocalFilename, file.strLocalPath, false);
            m_astrPaths.push_back(file.strLocalPath);
        }
    }

    HVDB& Local() const { return *m_spLocal; }
    const CMediaInfoArray& RemoteFiles() const { return *m_spRemoteFiles; }
    const SLibrarySyncOptions& Options() const { return m_options; }
    const std::vector<CWString>& Paths() const { return m_astrPaths; }

private:
    std::unique_ptr<HVDB> m_spRemote;
    std::unique_ptr<HVDB> m_spLocal;
    std::unique_ptr<CMediaInfoArray> m_spRemoteFiles;
    SLibrarySyncOptions m_options;
    std::vector<CWString> m_astrPaths;
};

CSyncBenchLibraries& BenchLibraries()
{
    static CSyncBenchLibraries s_libraries(BenchRecordCount(100000));
    return s_libraries;
}

// The audio location rule as the analysis expands it: artists by their album artist.
CWString AnalysisAudioRule(CSyncBenchLibraries& libraries)
{
    CWString strRule = libraries.Options().astrLocations[eSyncAudio];
    strRule.Replace(u"[Artist]", u"[Album Artist (auto)]");
    return strRule;
}

void BM_SyncAnalysis(benchmark::State& state)
{
    CSyncBenchLibraries& libraries = BenchLibraries();
    int nFound = 0;
    for (auto _ : state) {
        std::vector<CLibrarySyncJob::SMergeFile> aExisting;
        std::vector<CLibrarySyncJob::SMergeFile> aNew;
        CLibrarySyncJob job(libraries.Options(), &libraries.Local());
        job.AnalyzeFiles(libraries.RemoteFiles(), aExisting, aNew);
        nFound = static_cast<int>(aExisting.size() + aNew.size());
        benchmark::DoNotOptimize(nFound);
    }
    if (nFound != libraries.RemoteFiles().GetCount())
        state.SkipWithError("the analysis left files out");
    state.SetItemsProcessed(state.iterations() * libraries.RemoteFiles().GetCount());
}
BENCHMARK(BM_SyncAnalysis)->Unit(benchmark::kMillisecond);

void BM_FindFileAlone(benchmark::State& state)
{
    CSyncBenchLibraries& libraries = BenchLibraries();
    CMediaDatabase* pDatabase = libraries.Local().GetMFDB();
    int nFound = 0;
    for (auto _ : state) {
        nFound = 0;
        for (const CWString& strPath : libraries.Paths())
            nFound += pDatabase->FindFile(strPath, kSavedInLibrary) ? 1 : 0;
        benchmark::DoNotOptimize(nFound);
    }
    if (nFound != static_cast<int>(libraries.Paths().size()))
        state.SkipWithError("FindFile missed paths of the local library");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(libraries.Paths().size()));
}
BENCHMARK(BM_FindFileAlone)->Unit(benchmark::kMillisecond);

void BM_LocationRuleAlone(benchmark::State& state)
{
    CSyncBenchLibraries& libraries = BenchLibraries();
    const CWString strRule = AnalysisAudioRule(libraries);
    const CMediaInfoArray& files = libraries.RemoteFiles();
    int nLength = 0;
    for (auto _ : state) {
        CWString strFolder;
        for (int i = 0; i < files.GetCount(); ++i) {
            (void)ExpandFileRule(files.GetFileAt(i), strFolder, strRule, false, true, eFileRuleDirectory);
            nLength += strFolder.GetLength();
        }
        benchmark::DoNotOptimize(nLength);
    }
    state.SetItemsProcessed(state.iterations() * files.GetCount());
}
BENCHMARK(BM_LocationRuleAlone)->Unit(benchmark::kMillisecond);

// The floor of the analysis: the location rule and the FindFile of its target for every
// remote record, one pass. Goal: the analysis at most 1.5x of it.
void BM_LocationRuleAndFindFile(benchmark::State& state)
{
    CSyncBenchLibraries& libraries = BenchLibraries();
    const CWString strRule = AnalysisAudioRule(libraries);
    const CMediaInfoArray& files = libraries.RemoteFiles();
    CMediaDatabase* pDatabase = libraries.Local().GetMFDB();
    const std::vector<CWString>& astrPaths = libraries.Paths();
    int nFound = 0;
    for (auto _ : state) {
        nFound = 0;
        CWString strFolder;
        for (int i = 0; i < files.GetCount(); ++i) {
            (void)ExpandFileRule(files.GetFileAt(i), strFolder, strRule, false, true, eFileRuleDirectory);
            benchmark::DoNotOptimize(strFolder.GetLength());
            nFound += pDatabase->FindFile(astrPaths[size_t(i)], kSavedInLibrary) ? 1 : 0;
        }
        benchmark::DoNotOptimize(nFound);
    }
    if (nFound != files.GetCount())
        state.SkipWithError("FindFile missed paths of the local library");
    state.SetItemsProcessed(state.iterations() * files.GetCount());
}
BENCHMARK(BM_LocationRuleAndFindFile)->Unit(benchmark::kMillisecond);

// The floor above with the targets looked up as the analysis looks them up, in batches of 256
// in one hold of the local library's lock each: the floor of an analysis that batches them.
void BM_LocationRuleAndBatchedFindFiles(benchmark::State& state)
{
    CSyncBenchLibraries& libraries = BenchLibraries();
    const CWString strRule = AnalysisAudioRule(libraries);
    const CMediaInfoArray& files = libraries.RemoteFiles();
    CMediaDatabase* pDatabase = libraries.Local().GetMFDB();
    const std::span<const CWString> astrPaths(libraries.Paths());
    constexpr size_t kBatch = 256;
    std::vector<CMediaFile*> apFound;
    int nFound = 0;
    for (auto _ : state) {
        nFound = 0;
        CWString strFolder;
        for (size_t nStart = 0; nStart < astrPaths.size(); nStart += kBatch) {
            const size_t nEnd = std::min(astrPaths.size(), nStart + kBatch);
            for (size_t i = nStart; i < nEnd; ++i) {
                (void)ExpandFileRule(files.GetFileAt(int(i)), strFolder, strRule, false, true, eFileRuleDirectory);
                benchmark::DoNotOptimize(strFolder.GetLength());
            }
            pDatabase->FindFiles(astrPaths.subspan(nStart, nEnd - nStart), kSavedInLibrary, apFound);
            nFound += int(std::count_if(apFound.begin(), apFound.end(), [](CMediaFile* p) { return p != nullptr; }));
        }
        benchmark::DoNotOptimize(nFound);
    }
    if (nFound != files.GetCount())
        state.SkipWithError("FindFiles missed paths of the local library");
    state.SetItemsProcessed(state.iterations() * files.GetCount());
}
BENCHMARK(BM_LocationRuleAndBatchedFindFiles)->Unit(benchmark::kMillisecond);

// The floor above and the reads of the record's address and media type, which no analysis
// goes without.
void BM_LocationRuleFindFileAndFieldReads(benchmark::State& state)
{
    CSyncBenchLibraries& libraries = BenchLibraries();
    const CWString strRule = AnalysisAudioRule(libraries);
    const CMediaInfoArray& files = libraries.RemoteFiles();
    CMediaDatabase* pDatabase = libraries.Local().GetMFDB();
    const std::vector<CWString>& astrPaths = libraries.Paths();
    const CFieldRef filenameField(kFieldFilename);
    const CFieldRef mediaTypeField(kFieldMediaType);
    int nFound = 0;
    for (auto _ : state) {
        nFound = 0;
        CWString strFolder;
        for (int i = 0; i < files.GetCount(); ++i) {
            CMediaFile* pFile = files.GetFileAt(i);
            benchmark::DoNotOptimize(pFile->GetString(filenameField).GetLength());
            benchmark::DoNotOptimize(pFile->GetString(mediaTypeField).GetLength());
            (void)ExpandFileRule(pFile, strFolder, strRule, false, true, eFileRuleDirectory);
            benchmark::DoNotOptimize(strFolder.GetLength());
            nFound += pDatabase->FindFile(astrPaths[size_t(i)], kSavedInLibrary) ? 1 : 0;
        }
        benchmark::DoNotOptimize(nFound);
    }
    if (nFound != files.GetCount())
        state.SkipWithError("FindFile missed paths of the local library");
    state.SetItemsProcessed(state.iterations() * files.GetCount());
}
BENCHMARK(BM_LocationRuleFindFileAndFieldReads)->Unit(benchmark::kMillisecond);

} // namespace
