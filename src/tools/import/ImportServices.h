#pragma once
// The neighbours of an import that later parts of the program provide: the progress page,
// the summary dialog, the folder dialog, the recently imported view and the library check.
// Each has a working default: no progress page, the summary written to the log, no folder
// dialog (a folder import then starts nothing), no view, and no library check (a run then
// only searches and adds). Start-up and tests install them.
// Thread: installed on the UI thread before imports run; called as each says.

#include <functional>
#include <memory>
#include <unordered_set>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/Forward.h"
#include "tools/Forward.h"

struct stat;

// The action window's "Synchronize Library" page, as the import job drives it from its thread.
class CSynchronizeProgress {
public:
    virtual ~CSynchronizeProgress() = default;
    virtual void Close() = 0;
    virtual CWString GetCaption() = 0;
    virtual void SetCaption(const CWString& strCaption) = 0;
    virtual void SetDetail(const CWString& strDetail) = 0;
    // Marks the run cancelled and disables the Cancel button.
    virtual void Cancel() = 0;
    virtual bool IsCancelled() = 0;
    virtual void EnableCancel() = 0;
    virtual void DisableCancel() = 0;
};

// The working data of one import run, shared by its steps (the job's thread only).
struct SImportRun {
    explicit SImportRun(HVDB* pDatabase) : imported(pDatabase), missing(pDatabase), changed(pDatabase) {}

    CMediaInfoArray imported; // records this run made or took back into the library
    CMediaInfoArray missing;  // library records whose file is gone
    CMediaInfoArray changed;  // library records to read again
    CWStringArray failed;     // paths that could not be added
    CWStringArray removedNames;
    std::unordered_set<int> seenKeys; // library records the search met
    int nSkipped = 0;
    int nFixed = 0;
};

// The library check's steps of an import run: whether a record met by the search is missing
// or changed, the check of the records it did not meet, and the repair, update and removal.
// The job calls them on its thread, in its order; they ask the job for stops and throttle.
class IImportLibraryCheck {
public:
    virtual ~IImportLibraryCheck() = default;
    // pStat: what the listing found for the file; null when the path was given alone.
    virtual void CheckFile(CSynchronizeDatabaseProcess& job, CMediaFile* pRecord, const struct stat* pStat,
                           SImportRun& run) = 0;
    virtual void GetMissingAndUpdateFiles(CSynchronizeDatabaseProcess& job, SImportRun& run) = 0;
    virtual void FixBrokenLinks(CSynchronizeDatabaseProcess& job, SImportRun& run) = 0;
    virtual void UpdateFiles(CSynchronizeDatabaseProcess& job, SImportRun& run) = 0;
    virtual void RemoveBrokenLinks(CSynchronizeDatabaseProcess& job, SImportRun& run) = 0;
};

// The closing steps of a run that later parts of the program provide.
enum class EImportClosingStep { GetCoverArt, BuildThumbnails, AnalyzeAudio };

struct SImportServices {
    // A foreground job's progress page; null: none. The page outlives the job's use of it.
    std::function<CSynchronizeProgress*()> fnOpenProgressPage;
    // Shows a foreground job's summary (UI thread). Default: the log.
    std::function<void(const CWString& strSummary, const CWString& strDetails)> fnShowSummary;
    // Asks for a folder to import (UI thread, modal); false when cancelled.
    std::function<bool(CImportFolderSettings& entry)> fnAskForFolder;
    // Shows the recently imported files in the active view (UI thread).
    std::function<void(const CMediaInfoArray& files)> fnShowRecentlyImported;
    // A closing step; runs on the job's thread when its setting is on.
    std::function<void(EImportClosingStep eStep, CSynchronizeDatabaseProcess& job)> fnClosingStep;
    // The library check; null: none.
    std::shared_ptr<IImportLibraryCheck> spLibraryCheck;
};

// Replaces the services (an empty member keeps the default).
void SetImportServices(SImportServices services);
// Installs the library check alone, keeping the other services (the library tools do).
void SetImportLibraryCheck(std::shared_ptr<IImportLibraryCheck> spCheck);
const SImportServices& GetImportServices();
