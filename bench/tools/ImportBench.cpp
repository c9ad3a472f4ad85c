// Importing a folder tree on all cores, page cache warm: the import against TagLib's own
// reading of the same files on all cores in the same run, both at the import's priority (a
// shared machine's other low-priority work takes the same share from each); the rescan of an
// unchanged watched folder, which looks at each file's name, size and time and reads no tags;
// an import of the same paths again, which re-reads every file; and the built program's
// "/SilentImport" of the tree on four cores from its start to its exit, beside the same
// program importing an empty folder (its start, library and exit: the floor) and TagLib
// reading the tree on the same four cores. Beside them, the adding's own work alone on one
// thread: the import's serial floor; and the saves alone, one after another: the floor of the
// library's saves, which an import cannot end before.
// Corpus, made at run time: 10,000 tagged MP3 and FLAC files in 100 album folders
// (HALVORA_BENCH_RECORDS sets the count; 100000 for the local run).
// Goals: the import at least 0.5 of TagLib's rate; the rescan of 10,000 files under 200 ms;
// "/SilentImport" of 10,000 files under 1 s on four cores.

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/AddFileBatch.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/PreparedFile.h"
#include "support/BenchProcess.h"
#include "support/BenchSupport.h"
#include "support/TagFixtures.h"
#include "tools/import/ImportReadAhead.h"
#include "tools/import/ImportSettings.h"
#include "tools/import/SynchronizeDatabase.h"
#include "tools/import/SynchronizeDatabaseProcess.h"

namespace fs = std::filesystem;

namespace {

const int kImportBenchFiles = BenchRecordCount(10000);
constexpr int kImportBenchFolders = 100;

CBenchFolder& ImportBenchHome()
{
    static CBenchFolder s_home("halvora-import", true);
    return s_home;
}

std::string ImportBenchFile(int nFile, int nAlbum)
{
    const std::string strTitle = "Song " + std::to_string(nFile);
    const std::string strAlbum = "Album " + std::to_string(nAlbum);
    if (nFile % 2)
        return "fLaC" + FlacBlock(0, false, FlacStreamInfo(44100, 441000)) +
               FlacBlock(4, true, FlacComments({"TITLE=" + strTitle, "ARTIST=Artist", "ALBUM=" + strAlbum}));
    return Id3v23Tag(Id3v2TextFrame("TIT2", strTitle) + Id3v2TextFrame("TPE1", "Artist") +
                     Id3v2TextFrame("TALB", strAlbum)) +
           MpegFrames(24);
}

struct SImportBenchCorpus {
    fs::path root;
    std::vector<std::string> aPaths;
};

const SImportBenchCorpus& ImportBenchCorpus()
{
    static const SImportBenchCorpus s_corpus = [] {
        SImportBenchCorpus corpus;
        corpus.root = ImportBenchHome().GetPath() / "media";
        const int nPerFolder = (kImportBenchFiles + kImportBenchFolders - 1) / kImportBenchFolders;
        for (int nFile = 0; nFile < kImportBenchFiles; ++nFile) {
            const fs::path folder = corpus.root / ("Album " + std::to_string(nFile / nPerFolder));
            fs::create_directories(folder);
            const fs::path path = folder / ("Song " + std::to_string(nFile) + (nFile % 2 ? ".flac" : ".mp3"));
            std::ofstream(path, std::ios::binary) << ImportBenchFile(nFile, nFile / nPerFolder);
            corpus.aPaths.push_back(path.string());
        }
        return corpus;
    }();
    return s_corpus;
}

int ImportBenchThreads()
{
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

// The CPU milliseconds of every thread of this process so far: the work of a row, which a
// loaded machine stretches less than its time.
double ProcessCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + double(usage.ru_utime.tv_usec) +
            double(usage.ru_stime.tv_usec)) /
           1000.0;
}

// TagLib reading every file of the corpus on nThreads threads at the import's priority: the
// tags and the stream facts of every file.
void ReadCorpusWithTagLib(const SImportBenchCorpus& corpus, int nThreads)
{
    std::atomic<size_t> nNext{0};
    std::vector<std::thread> aThreads;
    for (int i = 0; i < nThreads; ++i)
        aThreads.emplace_back([&] {
            LowerImportThread();
            for (size_t n = nNext++; n < corpus.aPaths.size(); n = nNext++) {
                const TagLib::FileRef ref(corpus.aPaths[n].c_str());
                if (ref.isNull())
                    continue;
                benchmark::DoNotOptimize(ref.tag()->title());
                benchmark::DoNotOptimize(ref.audioProperties()->lengthInMilliseconds());
            }
        });
    for (std::thread& thread : aThreads)
        thread.join();
}

// TagLib alone on every core.
void BM_TagLibAllCores(benchmark::State& state)
{
    const SImportBenchCorpus& corpus = ImportBenchCorpus();
    const double dCpuMs = ProcessCpuMs();
    for (auto _ : state)
        ReadCorpusWithTagLib(corpus, ImportBenchThreads());
    state.counters["cpu_ms"] = (ProcessCpuMs() - dCpuMs) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * int64_t(corpus.aPaths.size()));
}
BENCHMARK(BM_TagLibAllCores)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A library of its own, current while it lives.
std::unique_ptr<CHVDBCore> ImportBenchLibrary(const std::string& strName)
{
    const fs::path folder = ImportBenchHome().GetPath() / ("Library " + strName);
    fs::create_directories(folder);
    auto spCore = std::make_unique<CHVDBCore>();
    if (spCore->LoadLibrary(u"Bench", CWString::FromUtf8(folder.string() + "/"), false, -1) != eLibraryLoaded)
        return nullptr;
    return spCore;
}

CWStringArray ImportBenchRoot()
{
    CWStringArray astrPaths;
    astrPaths.Add(CWString::FromUtf8(ImportBenchCorpus().root.string()));
    return astrPaths;
}

// The whole tree into a new empty library, as "/Import" runs it (in the foreground).
void BM_ImportAllCores(benchmark::State& state)
{
    const CWStringArray astrRoot = ImportBenchRoot();
    // Across calls too: every repetition imports into a library folder of its own.
    static int s_nLibrary = 0;
    double dCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CHVDBCore> spCore = ImportBenchLibrary("Import " + std::to_string(s_nLibrary++));
        CSynchronizeDatabaseImpl control;
        const double dStartMs = ProcessCpuMs();
        state.ResumeTiming();
        control.ImportPath(astrRoot, false, false, true);
        state.PauseTiming();
        dCpuMs += ProcessCpuMs() - dStartMs;
        if (!spCore || spCore->GetDatabase()->GetMFDB()->CountFiles(kSavedInLibrary) != kImportBenchFiles)
            state.SkipWithError("not every file was imported");
        spCore.reset();
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = dCpuMs / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * int64_t(kImportBenchFiles));
}
BENCHMARK(BM_ImportAllCores)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The corpus's paths, and each file prepared as the import's readers leave it.
struct SPreparedCorpus {
    std::vector<CWString> astrPaths;
    std::vector<std::unique_ptr<SPreparedFile>> aspPrepared;
    std::vector<const SPreparedFile*> apPrepared;
};

SPreparedCorpus PrepareCorpus(HVDB* pDatabase)
{
    SPreparedCorpus prepared;
    for (const std::string& strPath : ImportBenchCorpus().aPaths)
        prepared.astrPaths.push_back(CWString::FromUtf8(strPath));
    CMediaDatabase* pMFDB = pDatabase->GetMFDB();
    const std::shared_ptr<const SInfoFields> spFields = pMFDB->CopyInfoFields();
    CAddFileBatch batch(pDatabase);
    for (const CWString& strPath : prepared.astrPaths) {
        prepared.aspPrepared.push_back(pMFDB->PrepareFile(*pDatabase->GetRMDB(), strPath, true, 0, spFields.get()));
        prepared.apPrepared.push_back(prepared.aspPrepared.back().get());
    }
    return prepared;
}

// The additions of the import's adding thread: runs of 64, a save every kImportSaveEvery.
constexpr size_t kAddingRun = 64;
constexpr size_t kAddingSaveEvery = kImportSaveEvery;

// A new library of that name with the tree's files prepared for it; no core when it did not load.
struct SAddingLibrary {
    std::unique_ptr<CHVDBCore> spCore;
    HVDB* pDatabase = nullptr;
    CMediaDatabase* pMFDB = nullptr;
    SPreparedCorpus prepared;
};

SAddingLibrary OpenAddingLibrary(const std::string& strName)
{
    SAddingLibrary library;
    library.spCore = ImportBenchLibrary(strName);
    library.pDatabase = library.spCore ? library.spCore->GetDatabase() : nullptr;
    if (!library.pDatabase) {
        library.spCore.reset();
        return library;
    }
    library.pMFDB = library.pDatabase->GetMFDB();
    library.prepared = PrepareCorpus(library.pDatabase);
    return library;
}

// Adds nCount of the prepared files from nStart on, as one run of the adding thread does.
void AddPreparedRun(SAddingLibrary& library, size_t nStart, size_t nCount, CMediaInfoArray& imported)
{
    library.pMFDB->AddPreparedFiles(std::span(library.prepared.astrPaths).subspan(nStart, nCount),
                                    std::span(library.prepared.apPrepared).subspan(nStart, nCount), &imported,
                                    kSavedInLibrary, kListModeNewSources, true, 0, [](size_t, int, int, bool) {});
}

// The import's serial floor: the adding's own library work for the whole tree on one thread,
// every file already prepared as the readers leave it (made untimed before): the new records
// in runs of 64 and a save every 1,000, as the adding thread does them. Beside the all-core
// import, the time the adding alone needs; a background import's adding works a third of the
// time at most (5 ms of work, then 10 ms of pause), so three times its CPU, with the empty
// run, is the floor of "/SilentImport".
void BM_ImportAddingAlone(benchmark::State& state)
{
    static int s_nLibrary = 0;
    double dCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SAddingLibrary library = OpenAddingLibrary("Adding " + std::to_string(s_nLibrary++));
        if (!library.spCore) {
            state.SkipWithError("no library");
            return;
        }
        const size_t nFiles = library.prepared.astrPaths.size();
        CMediaInfoArray imported(library.pDatabase);
        const double dStartMs = ProcessCpuMs();
        state.ResumeTiming();
        // On a thread of its own at the import's priority, as the job's.
        std::thread adding([&] {
            LowerImportThread();
            for (size_t nStart = 0; nStart < nFiles; nStart += kAddingRun) {
                const size_t nBefore = size_t(imported.GetCount());
                AddPreparedRun(library, nStart, std::min(kAddingRun, nFiles - nStart), imported);
                if (size_t(imported.GetCount()) / kAddingSaveEvery > nBefore / kAddingSaveEvery)
                    (void)library.pDatabase->Save(false, false, HVDB::ECommit::Behind);
            }
            (void)library.pDatabase->Save(false, false, HVDB::ECommit::Now);
        });
        adding.join();
        state.PauseTiming();
        dCpuMs += ProcessCpuMs() - dStartMs;
        if (library.pMFDB->CountFiles(kSavedInLibrary) != kImportBenchFiles)
            state.SkipWithError("not every file was added");
        library.prepared.aspPrepared.clear();
        library.spCore.reset();
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = dCpuMs / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * int64_t(kImportBenchFiles));
}
BENCHMARK(BM_ImportAddingAlone)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The floor of the saves: the saves an import of the tree makes (one every 1,000 additions,
// and the last), on a thread at the import's priority, the additions between them untimed;
// each save's files are put in place before the next save begins. The time is that of putting
// the files in place (on disk, then renamed): a save's files go in place after those of the
// save before, so an import ends no sooner than the sum. "write_ms": the writing of the files,
// the saving thread's own part.
void BM_ImportSavesAlone(benchmark::State& state)
{
    static int s_nLibrary = 0;
    double dWriteMs = 0;
    for (auto _ : state) {
        SAddingLibrary library = OpenAddingLibrary("Saves " + std::to_string(s_nLibrary++));
        if (!library.spCore) {
            state.SkipWithError("no library");
            return;
        }
        HVDB* pDatabase = library.pDatabase;
        const size_t nFiles = library.prepared.astrPaths.size();
        CMediaInfoArray imported(pDatabase);
        std::chrono::duration<double> writing{};
        std::chrono::duration<double> committing{};
        bool bSaved = true;
        std::thread saves([&] {
            LowerImportThread();
            for (size_t nStart = 0; nStart < nFiles; nStart += kAddingSaveEvery) {
                const size_t nEnd = std::min(nFiles, nStart + kAddingSaveEvery);
                for (size_t nRun = nStart; nRun < nEnd; nRun += kAddingRun)
                    AddPreparedRun(library, nRun, std::min(kAddingRun, nEnd - nRun), imported);
                const auto start = std::chrono::steady_clock::now();
                bSaved = pDatabase->Save(false, false, HVDB::ECommit::Behind) && bSaved;
                const auto written = std::chrono::steady_clock::now();
                bSaved = pDatabase->FinishCommitsBehind() && bSaved;
                writing += written - start;
                committing += std::chrono::steady_clock::now() - written;
            }
        });
        saves.join();
        state.SetIterationTime(committing.count());
        dWriteMs += writing.count() * 1000;
        if (!bSaved || library.pMFDB->CountFiles(kSavedInLibrary) != kImportBenchFiles)
            state.SkipWithError("not every file was added and saved");
        library.prepared.aspPrepared.clear();
        library.spCore.reset();
    }
    state.counters["write_ms"] = dWriteMs / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * int64_t(kImportBenchFiles));
}
BENCHMARK(BM_ImportSavesAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The same tree again into the library that holds it: nothing is new. An import of given
// paths re-reads every file it meets, as the user asked for it; its time is the re-reading.
void BM_ReimportPaths(benchmark::State& state)
{
    const CWStringArray astrRoot = ImportBenchRoot();
    std::unique_ptr<CHVDBCore> spCore = ImportBenchLibrary("Reimport");
    CSynchronizeDatabaseImpl control;
    control.ImportPath(astrRoot, false, false, true);
    for (auto _ : state)
        control.ImportPath(astrRoot, false, false, true);
    if (!spCore || spCore->GetDatabase()->GetMFDB()->CountFiles(kSavedInLibrary) != kImportBenchFiles)
        state.SkipWithError("the library does not hold the tree");
    state.SetItemsProcessed(state.iterations() * int64_t(kImportBenchFiles));
}
BENCHMARK(BM_ReimportPaths)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The rescan of a watched folder whose files have not changed, as auto-import runs it with
// the default settings (external changes looked for, broken links fixed): the folder walk
// and the library check look at each file's name, size and time, and read no tags.
void BM_RescanUnchanged(benchmark::State& state)
{
    std::unique_ptr<CHVDBCore> spCore = ImportBenchLibrary("Rescan");
    CImportFolderSettingsArray aEntries;
    aEntries.push_back(std::make_unique<CImportFolderSettings>());
    aEntries.back()->SetString(kImportFolder, CWString::FromUtf8(ImportBenchCorpus().root.string()));
    aEntries.back()->SetString(kImportFileTypes, u"mp3,flac");
    SaveWatchFolders(aEntries);
    CSynchronizeDatabaseImpl control;
    const auto rescan = [&] {
        auto spSettings = std::make_unique<CImportSettings>();
        spSettings->Load(false);
        spSettings->m_bWaitForFinish = true;
        control.Import(std::move(spSettings));
    };
    rescan();
    const int nHeld = spCore ? spCore->GetDatabase()->GetMFDB()->CountFiles(kSavedInLibrary) : 0;
    for (auto _ : state)
        rescan();
    if (nHeld != kImportBenchFiles)
        state.SkipWithError("the library does not hold the tree");
    state.SetItemsProcessed(state.iterations() * int64_t(kImportBenchFiles));
}
BENCHMARK(BM_RescanUnchanged)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

constexpr int kSilentImportCores = 4;

// The first four cores this process may run on; false with fewer.
bool SilentImportCoreSet(cpu_set_t& four)
{
    cpu_set_t all;
    CPU_ZERO(&four);
    if (sched_getaffinity(0, sizeof(all), &all) != 0)
        return false;
    int nTaken = 0;
    for (int nCore = 0; nCore < CPU_SETSIZE && nTaken < kSilentImportCores; ++nCore)
        if (CPU_ISSET(nCore, &all)) {
            CPU_SET(nCore, &four);
            ++nTaken;
        }
    return nTaken == kSilentImportCores;
}

// The four cores as taskset lists them; empty with fewer.
std::string SilentImportCores()
{
    cpu_set_t four;
    if (!SilentImportCoreSet(four))
        return {};
    std::string strList;
    for (int nCore = 0; nCore < CPU_SETSIZE; ++nCore)
        if (CPU_ISSET(nCore, &four))
            strList += (strList.empty() ? "" : ",") + std::to_string(nCore);
    return strList;
}

// One "halvora /SilentImport <folder>" on the four cores into a new home, from the spawn to
// the exit: its seconds, or a negative value when it failed or did not import every file.
double TimeSilentImport(const fs::path& folder, int nExpected)
{
    static int s_nHome = 0;
    const fs::path home = ImportBenchHome().GetPath() / ("Silent home " + std::to_string(s_nHome++));
    fs::create_directories(home);
    const auto start = std::chrono::steady_clock::now();
    const pid_t nPid = SpawnBenchProcess(
        {"/usr/bin/taskset", "-c", SilentImportCores(), HALVORA_PROGRAM_PATH, "/SilentImport", folder.string()},
        {"HALVORA_HOME=" + home.string(), "HALVORA_DISPLAY=headless"});
    if (nPid <= 0)
        return -1;
    const bool bEnded = WaitForBenchProcess(nPid, [] { return false; }) || !IsBenchProcessRunning(nPid);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    EndBenchProcess(nPid);
    if (!bEnded)
        return -1;
    // The library the run left holds every file.
    CBenchFolder check("halvora-import-check");
    CHVDBCore core;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(home / "data", error))
        if (entry.is_directory() &&
            core.LoadLibrary(u"Check", CWString::FromUtf8(entry.path().string() + "/"), false, -1) == eLibraryLoaded)
            return core.GetDatabase()->GetMFDB()->CountFiles(kSavedInLibrary) == nExpected ? elapsed.count() : -1;
    return nExpected == 0 ? elapsed.count() : -1;
}

void RunSilentImports(benchmark::State& state, const fs::path& folder, int nExpected)
{
    if (SilentImportCores().empty()) {
        state.SkipWithError("fewer than four cores");
        return;
    }
    for (auto _ : state) {
        const double dSeconds = TimeSilentImport(folder, nExpected);
        if (dSeconds < 0) {
            state.SkipWithError("the program did not import the folder");
            return;
        }
        state.SetIterationTime(dSeconds);
    }
    state.counters["cores"] = kSilentImportCores;
}

void BM_SilentImportProcess(benchmark::State& state)
{
    RunSilentImports(state, ImportBenchCorpus().root, kImportBenchFiles);
    state.SetItemsProcessed(state.iterations() * int64_t(kImportBenchFiles));
}
BENCHMARK(BM_SilentImportProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the same start, library and exit with nothing to import.
void BM_SilentImportProcessEmptyFolder(benchmark::State& state)
{
    const fs::path empty = ImportBenchHome().GetPath() / "empty";
    fs::create_directories(empty);
    RunSilentImports(state, empty, 0);
}
BENCHMARK(BM_SilentImportProcessEmptyFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The anchor: TagLib reading the tree on the same four cores (its threads take the cores of
// the thread that starts them).
void BM_TagLibFourCores(benchmark::State& state)
{
    const SImportBenchCorpus& corpus = ImportBenchCorpus();
    cpu_set_t all;
    cpu_set_t four;
    if (!SilentImportCoreSet(four) || sched_getaffinity(0, sizeof(all), &all) != 0) {
        state.SkipWithError("fewer than four cores");
        return;
    }
    sched_setaffinity(0, sizeof(four), &four);
    for (auto _ : state)
        ReadCorpusWithTagLib(corpus, kSilentImportCores);
    sched_setaffinity(0, sizeof(all), &all);
    state.SetItemsProcessed(state.iterations() * int64_t(corpus.aPaths.size()));
}
BENCHMARK(BM_TagLibFourCores)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
