#pragma once
// CSynchronizeDatabaseProcess: one pass of library import on its own worker thread. In order
// it searches the job's folders and adds the new files, checks the library for missing and
// changed files, repairs broken links, re-reads changed files, removes what stayed missing,
// runs the closing steps the settings ask for, and finishes on the UI thread (summary, view
// refresh, playing the result) before handing itself back to its owner. The library check
// does the checking, repair and removal as the job's settings say; the job is its host.
// The folder walk runs on a thread of its own and hands each file it finds to the tag readers
// (several threads, half the cores for a background job) and the adding, which adds them in
// the walk's order in one add batch; a background job's walk and adding each yield 10 ms
// after every 5 ms of work. The library is saved after every 1,000 additions; each save's
// files reach the disk while the next files are added, so an interrupted import loses about
// that many.
// Thread: constructed, started (Process), finished and deleted on the UI thread; the steps
// run on the job's thread, the walk on its own.

#include <atomic>
#include <memory>
#include <optional>
#include <unordered_set>

#include "core/Stopwatch.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "system/Forward.h"
#include "system/threads/Thread.h"
#include "tools/import/ImportServices.h"
#include "tools/import/ImportSettings.h"
#include "tools/library/LibraryCheck.h"

// The notification the job's body posts to itself on the UI thread when it ends.
inline constexpr int kImportFinishedMessage = 1;
// Found paths waiting for the adding at most: the folder walk of a huge tree waits beyond.
inline constexpr int kImportFoundBatch = 10000;
// Paths whose tags are read ahead of the adding: enough that the readers go on through a
// library save (some ms every 1,000 additions) rather than wait for the adding.
inline constexpr int kImportReadAhead = 1024;
// Additions between saves of the library. A save's files reach the disk while the next
// additions go on, so an interrupted import loses those made since the last save that
// reached it: about this many, a few hundred more at most.
inline constexpr int kImportSaveEvery = 1000;
// Lines of one detail section at most.
inline constexpr int kImportMaxDetailLines = 10000;

// The working data of one import run, shared by its steps. While the folder walk runs on a
// thread of its own, it alone fills missing, changed, seenKeys and nSkipped, and the adding
// alone fills imported and failed; afterwards all is the job's thread's.
struct SImportRun {
    explicit SImportRun(HVDB* pDatabase) : imported(pDatabase), missing(pDatabase), changed(pDatabase) {}

    CMediaInfoArray imported;         // records this run made or took back into the library
    CMediaInfoArray missing;          // library records whose file is gone
    CMediaInfoArray changed;          // library records to read again
    CWStringArray failed;             // paths that could not be added (with why, when known)
    CWStringArray failedReasons;      // of those, the ones that say why
    CWStringArray removedNames;       // file names of the records the check removed
    std::unordered_set<int> seenKeys; // library records the search met
    int nSkipped = 0;
    int nFixed = 0;
    std::unordered_set<int> importedKeys; // of imported's first nKeysTaken records
    int nKeysTaken = 0;

    // Whether the record is among imported.
    bool IsImported(int nKey);
};

class CSynchronizeDatabaseProcess : public CThread, public ILibraryCheckHost {
public:
    // Takes the settings; pOwner (may be null in tests) is told of the finish.
    CSynchronizeDatabaseProcess(std::unique_ptr<CImportSettings> spSettings, CSynchronizeDatabaseImpl* pOwner);
    ~CSynchronizeDatabaseProcess() override;

    // Starts the job: 1. With wait for finish, returns once the body has ended, pumping the
    // UI thread's messages meanwhile; the finish then runs when TakeDeferredFinish says so.
    int Process();
    // True once: the body ended while Process waited, and the finish is still to run.
    bool TakeDeferredFinish();
    // The finish on the UI thread (kImportFinishedMessage); 0 when the job is being stopped.
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;
    // The stop flag, or a cancel on the progress page.
    bool IsStopRequested() const override;
    // Background jobs: waits nMilliseconds (0 or -1: the throttle's 0 or 10 ms once more than
    // 5 ms passed since the last pause). Foreground jobs never wait.
    void Pause(int nMilliseconds);
    // The throttle every per-item loop begins with.
    void Throttle() override { Pause(-1); }
    // Time the adding waited for the readers left the cores to others: once the waits add up
    // to a pause, the throttle counts them as one.
    void CountWaitAsPause(double dMilliseconds);
    void SetProgressItemText(const CWString& strText) override;
    void SetProgressCaption(const CWString& strCaption) override;
    // The repair and removal are never cut in half: the progress page's Cancel is disabled.
    void BeginRepair() override;

    const CImportSettings& GetSettings() const { return *m_spSettings; }
    int GetKind() const { return m_spSettings->m_nKind; }
    bool IsBackground() const { return m_spSettings->m_bBackground; }
    // What the finished run reports (valid once the body ended).
    const CWString& GetSummaryText() const { return m_strSummary; }
    const CWString& GetDetailsText() const { return m_strDetails; }
    const CMediaInfoArray& GetResultList() const { return m_results; }
    bool WasWorkPerformed() const { return m_bWorkPerformed; }
    // Whether Process waits for the body now (any thread).
    bool IsWaitedFor() const { return m_bWaiting.load(); }
    // The files the adding took so far, of those the walk found by then (any thread).
    void GetAddingProgress(int& nTaken, int& nFound) const
    {
        nTaken = m_nFilesTaken.load();
        nFound = m_nFilesFound.load();
    }

    // ---- The steps (the job's thread)
    // Walks the job's folders on a thread of its own while the found files are added.
    bool GetNewFiles(SImportRun& run);
    // Searches a folder and its subfolders, or takes one file (the walk's thread).
    void SearchFolder(const CWString& strPath, SImportSearch& search, SImportRun& run);
    // Makes a playlist under "Imported Playlists" from a playlist file's record.
    void ImportPlaylistFile(CMediaFile* pRecord) override;
    // The summary lines; nSeconds: how long the run took.
    CWStringArray BuildSummary(const SImportRun& run, bool bStopped, int64_t nSeconds) const;
    CWStringArray BuildDetails(const SImportRun& run) const;

protected:
    int Thread() override;

private:
    // ---- The walk's thread
    void SearchFolders(SImportSearch& search, SImportRun& run);
    void SearchListing(const CWString& strFolder, SImportSearch& search, SImportRun& run);
    // Lists the path to be decided unless its type is filtered out or it was handled already.
    // pStat: the file's status from a listing, or null; pszName: its name in the listing's
    // folder, where its status is read only when the library has a record for it.
    void ListFile(const CWString& strPath, const struct stat* pStat, const char* pszName, SImportSearch& search) const;
    // Decides the listed files (nFolder: their listing's folder, or -1) and hands the new
    // ones to the adding.
    void TakeListedFiles(int nFolder, SImportSearch& search, SImportRun& run);
    // A file not in the library, or taken back into it; a known one goes to the check.
    // Under the library's lock.
    bool IsNewFile(const SListedFile& file, int nFolder, const SImportSearch& search, SImportRun& run);
    // ---- The adding (the job's thread)
    // Adds the found files in the walk's order, as they are prepared, until the walk ended.
    void AddFoundFiles(CImportReadAhead& readAhead, SImportSearch& search, SImportRun& run);
    // One file of the adding loop: failed, ignored, or its records (imported from nBefore to
    // nAfter) taken in, with the save every 1,000 additions.
    // Both log under the adding's one "ImportNewFiles" scope, not a scope of their own per file.
    void TakeAddedFile(const CWString& strPath, bool bAdded, int nBefore, int nAfter, SImportRun& run,
                       CLogScope& scope);
    // A file that could not be added, with why when the analyzer tells (a playlist that does
    // not read as its kind): where the user sees it, and in the summary.
    void TakeFailedFile(const CWString& strPath, SImportRun& run);
    // What the playlist gives its nEntry that the added record's file does not.
    static void TakeListedValues(CMediaFile& added, CAnalyzerHelper& listed, int nEntry);
    void AddNewRecords(int nFirst, int nEnd, SImportRun& run, CLogScope& scope);
    // The body's work; throws std::bad_alloc when memory runs out.
    void RunImport();
    void CloseProgress();
    void RunClosingSteps();
    void Finish();
    // Pause by the given work clock: the walk and the adding each throttle by their own.
    void Pause(int nMilliseconds, CStopwatch& clock);
    // eCommit: whether the files reach their place before the save returns.
    void SaveLibrary(HVDB::ECommit eCommit);

    std::unique_ptr<CImportSettings> m_spSettings;
    CSynchronizeDatabaseImpl* m_pOwner;
    // The check of the running body; none without a library.
    std::optional<CLibraryCheck> m_check;
    CSynchronizeProgress* m_pProgress = nullptr;
    CWString m_strSummary;
    CWString m_strDetails;
    CMediaInfoArray m_results;
    bool m_bWorkPerformed = false;
    // The running body's run; none outside it.
    SImportRun* m_pRun = nullptr;
    CStopwatch m_pauseClock;
    double m_dWaitedMs = 0; // since the pause clock last restarted
    CStopwatch m_runClock;
    std::atomic<bool> m_bWaiting{false};
    std::atomic<int> m_nFilesTaken{0};
    std::atomic<int> m_nFilesFound{0};
    bool m_bFinishDeferred = false;
};

// The playlist file's name and entries as the tag analyzer reads them; false when it cannot.
// With pListed (made on the file name), the analyzer stays open there, for the values the
// playlist gives its entries.
bool ReadPlaylistFile(const CWString& strFileName, CWString& strName, CWStringArray& astrEntries,
                      CAnalyzerHelper* pListed = nullptr);
