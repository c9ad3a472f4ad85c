#pragma once
// The library batch: every tool that changes many library records at once runs inside one.
// The batch makes the run one change group of the current library (the user keeps or undoes
// it at the end), has the import engine's watch thread ignore the file changes the tool makes,
// refreshes album values when the tool changed pictures or tags, and updates the views once.
// RunLibraryTool is the shape the tools share: begin, ask, walk the files with a cancellable
// progress window, end.
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "core/WString.h"
#include "library/Forward.h"
#include "platform/base/WinTypes.h"
#include "system/Forward.h"

class CBusyDisplay;

// One tool invocation, on the caller's stack.
struct CLibraryToolContext {
    virtual ~CLibraryToolContext() = default;

    HWND hOwner = nullptr;             // owner of the dialogs and the progress window; may be null
    CMediaInfoArray* pFiles = nullptr; // the selected files in list order, not owned; may be null
    bool bAlbumsChanged = false;       // the tool changed album values (pictures, tags read back)
};

// Confirmation thresholds of EndLibraryBatchUpdate: up to this many changed files nothing is
// asked; a negative threshold never asks.
inline constexpr int kLibraryToolConfirmThreshold = 100;
inline constexpr int kLibraryToolNeverConfirm = -1;

// 0 (and nothing done) without a file list; else 1 with the batch open.
int BeginLibraryBatchUpdate(CLibraryToolContext& context);
// Closes the batch: the change group's confirmation (its result comes back), album values,
// one view update when something changed, and the watch thread listens again.
int EndLibraryBatchUpdate(CLibraryToolContext& context, int nConfirmThreshold);

// A tool in the runner's shape.
struct SLibraryTool {
    CWString strTitle; // translated for the progress; empty: no progress window
    int nConfirmThreshold = kLibraryToolConfirmThreshold;
    std::function<bool()> fnPrepare;          // the dialog or question; false ends the tool; may be empty
    std::function<void(CMediaFile*)> fnApply; // the operation on one record
    // The same with the entry's position in the list; used instead of fnApply when set.
    std::function<void(int nIndex, CMediaFile*)> fnApplyAt;
    std::function<void()> fnAfterFiles;    // after the files, before the batch ends; may be empty
    std::function<bool()> fnAlbumsChanged; // asked after the files; may be empty (no)
    std::function<void()> fnReport;        // the result message; may be empty
};
// Runs the tool over the context's files; false when the batch could not begin or the
// preparation declined.
bool RunLibraryTool(CLibraryToolContext& context, const SLibraryTool& tool);
// The runner's walk alone: the context's files in list order under a cancellable progress
// window with the tool's title (none for an empty title), fnApply for each entry whose record
// exists; the window is closed at the end. False when the user cancelled.
bool ForEachLibraryToolFile(CLibraryToolContext& context, const CWString& strTitle,
                            const std::function<void(int nIndex, CMediaFile*)>& fnApply);
// The one view update of a batch's end (HVC_UPDATE_VIEW with 2, or 3 when albums changed).
void UpdateLibraryViews(bool bAlbumsChanged);

// Tests: where the view update goes (an empty function restores SendHVCommand), and the
// progress window the runner shows (an empty function restores the message-box service's).
void SetLibraryBatchViewUpdater(std::function<void(int nParam)> fnUpdater);
void SetLibraryToolProgressMaker(std::function<std::unique_ptr<CBusyDisplay>(HWND, const CWString&)> fnMaker);
