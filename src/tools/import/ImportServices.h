#pragma once
// The neighbours of an import that later parts of the program provide: the progress page,
// the summary dialog, the folder dialogs, the recently imported view and the closing steps.
// Each has a working default: no progress page, the summary written to the log, no folder
// dialogs (a folder import then starts nothing, an auto-import entry is not edited), no view, and no closing steps.
// Start-up and tests install them. Thread: installed on the UI thread before imports run; called as each says.

#include <functional>

#include "core/WString.h"
#include "library/Forward.h"
#include "tools/Forward.h"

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

// The import progress page's adapter knows the import's progress by this name.
using IImportProgress = CSynchronizeProgress;

// The closing steps of a run that later parts of the program provide.
enum class EImportClosingStep { GetCoverArt, BuildThumbnails, AnalyzeAudio };

struct SImportServices {
    // A foreground job's progress page; null: none. The page outlives the job's use of it.
    std::function<CSynchronizeProgress*()> fnOpenProgressPage;
    // Shows a foreground job's summary (UI thread). Default: the log.
    std::function<void(const CWString& strSummary, const CWString& strDetails)> fnShowSummary;
    // Asks for a folder to import (UI thread, modal); false when cancelled.
    std::function<bool(CImportFolderSettings& entry)> fnAskForFolder;
    // Edits one auto-import entry, a new one when pEntry is null (UI thread, modal); false when
    // cancelled.
    std::function<bool(const CImportFolderSettings* pEntry, CImportFolderSettings& result)> fnEditWatchFolder;
    // Shows the recently imported files in the active view (UI thread).
    std::function<void(const CMediaInfoArray& files)> fnShowRecentlyImported;
    // A closing step; runs on the job's thread when its setting is on.
    std::function<void(EImportClosingStep eStep, CSynchronizeDatabaseProcess& job)> fnClosingStep;
    // Makes the record of a folder's VIDEO_TS.IFO, just imported, the DVD entry a disc in a
    // drive gives; runs on the job's thread. Default: the record is named after the folder.
    std::function<void(CMediaFile& record)> fnMakeDVDEntry;
};

// Replaces the services (an empty member keeps the default).
void SetImportServices(SImportServices services);
const SImportServices& GetImportServices();
