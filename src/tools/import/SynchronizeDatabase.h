#pragma once
// CSynchronizeDatabaseImpl: the import control, the one entry to library import. It starts
// import jobs for paths, file lists, a folder the user picks and the auto-import folders,
// keeps the running jobs and decides which may run together, runs background auto-import
// and the folder watch while the library's setting says so, and deletes finished jobs.
// Jobs of kind 0 run beside any other; two background auto-imports never run together, and
// a foreground auto-import never runs beside another auto-import. A background run the watch
// asks for while a foreground auto-import or folder import goes on follows that run's end.
// Thread: the UI thread, except SetIgnoreFolderChanges (any thread). Every operation holds
// the lock, also while a waiting import runs (the job never takes it).

#include <memory>
#include <mutex>
#include <vector>

#include "app/core/Tools.h"
#include "library/Forward.h"
#include "tools/Forward.h"
#include "tools/import/ImportSettings.h"

class CSynchronizeDatabaseImpl : public CSynchronizeDatabase {
public:
    CSynchronizeDatabaseImpl();
    // Stops every job and the watch.
    ~CSynchronizeDatabaseImpl() override;

    int ImportPath(const CWStringArray& astrPaths, bool bBackground, bool bPlayWhenDone, bool bWaitForFinish) override;
    int ImportFolder(bool bSilent) override;
    int ImportAutoImport(bool bBackground) override;
    // Creates, lists and starts a job; 1.
    int Import(std::unique_ptr<CImportSettings> spSettings);
    int StartBackgroundProcessing() override;
    // Deletes the jobs of the kind (-1 all), last first; and the watch when asked.
    int StopJobs(int nKind, bool bStopWatchThread);
    // A job's finish hands it back: it is deleted. 0 when it is not listed.
    int OnProcessFinished(CSynchronizeDatabaseProcess* pJob);
    // Whether any job runs; unless silent the user is told to wait.
    bool IsImportRunning(bool bSilent) const;
    bool IsJobRunning(int nKind) const override;
    bool GetWaitedImportProgress(int& nTaken, int& nFound) const override;
    int SetIgnoreFolderChanges(bool bIgnore) override;
    std::vector<CPropertyObject> LoadWatchFolderEntries() override;
    void RemoveNestedWatchFolderEntries(std::vector<CPropertyObject>& aEntries) override;
    bool SaveWatchFolderEntries(std::vector<CPropertyObject>& aEntries) override;
    bool EditWatchFolder(const CPropertyObject* pEntry, CPropertyObject& result) override;
    CPropertyObject LoadImportOptions() override;
    bool SaveImportOptions(const CPropertyObject& options) override;

    int GetJobCount() const;
    bool HasWatchThread() const;
    CWatchFoldersThread* GetWatchThread() const { return m_spWatchThread.get(); }

private:
    void StopJobsLocked(int nKind);
    // The watch runs while auto-import is on, over the watch list as it stands.
    void MatchWatchThreadToSetting();
    // A foreground auto-import or a folder import.
    bool IsForegroundRunning() const;

    mutable std::recursive_mutex m_lock;
    std::unique_ptr<CWatchFoldersThread> m_spWatchThread;
    std::vector<std::unique_ptr<CSynchronizeDatabaseProcess>> m_aJobs;
    // The watch asked for a run while a foreground run went on.
    bool m_bRunAfterForeground = false;
};

// Registers the import control with the tools core (program start-up).
void InstallImportTools();
