/*
 * Wraps a tool's run over many records in one batch. Begin opens the change group and silences the
 * folder watch; the walk hands each existing record to the tool; end settles the group, refreshes
 * albums and views, and lets the watch listen again. A begin that returned 1 must be matched by an
 * end, or the watch stays silenced. The view update and the progress window go through replaceable
 * functions, with the program's own as the fallback.
 */
#include "tools/library/LibraryBatch.h"

#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFileMap.h"
#include "system/commands/HVCommand.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Translation.h"

namespace {

// Parameters of the view update: the album values changed too, or only the files.
constexpr int kUpdateViewFiles = 2;
constexpr int kUpdateViewAlbums = 3;

// Returns a reference so that the setter can assign through it. The static is made on first use
// and starts empty, which selects the normal command.
std::function<void(int)>& ViewUpdater()
{
    static std::function<void(int)> s_fnUpdater;
    return s_fnUpdater;
}

std::function<std::unique_ptr<CBusyDisplay>(HWND, const CWString&)>& ProgressMaker()
{
    static std::function<std::unique_ptr<CBusyDisplay>(HWND, const CWString&)> s_fnMaker;
    return s_fnMaker;
}

void UpdateViews(int nParam)
{
    if (ViewUpdater()) {
        ViewUpdater()(nParam);
        return;
    }
    HVCommand command;
    command.code = HVC_UPDATE_VIEW;
    command.param = nParam;
    command.target = -1;
    command.askFirst = 1;
    (void)SendHVCommand(command);
}

std::unique_ptr<CBusyDisplay> MakeProgress(HWND hOwner, const CWString& strTitle)
{
    if (ProgressMaker())
        return ProgressMaker()(hOwner, strTitle);
    return CreateBusyDisplay(hOwner, strTitle + u"...", 0, kBusyShowCancel);
}

void SetIgnoreFolderChanges(bool bIgnore)
{
    CHVToolsCore* pToolsCore = GetToolsCore();
    if (CSynchronizeDatabase* pImport = pToolsCore ? pToolsCore->GetSynchronizeDatabase(true) : nullptr)
        pImport->SetIgnoreFolderChanges(bIgnore);
}

} // namespace

int BeginLibraryBatchUpdate(CLibraryToolContext& context)
{
    if (!context.pFiles)
        return 0;
    // Cleared here so that a context used for a second run doesn't carry over the first run's
    // answer.
    context.bAlbumsChanged = false;
    // A group already open on this thread stays the one in force.
    if (CMediaFileMap* pMap = GetCurrentFileMap())
        (void)pMap->BeginChangeGroup(context.pFiles->GetCount());
    // Set before the tool touches its first file.
    SetIgnoreFolderChanges(true);
    return 1;
}

int EndLibraryBatchUpdate(CLibraryToolContext& context, int nConfirmThreshold)
{
    CMediaFileMap* pMap = GetCurrentFileMap();
    const bool bKept = pMap && pMap->ConfirmChangeGroup(nConfirmThreshold);
    if (context.bAlbumsChanged && pMap)
        pMap->UpdateChangedAlbums();
    // Changed albums refresh the views even when the group was not kept. With neither, no update
    // is sent.
    if (bKept || context.bAlbumsChanged)
        UpdateViews(context.bAlbumsChanged ? kUpdateViewAlbums : kUpdateViewFiles);
    // Comes last; the watch goes on ignoring changes for kWatchIgnoreMs after this, which covers
    // notices that arrive late.
    SetIgnoreFolderChanges(false);
    return bKept ? 1 : 0;
}

bool RunLibraryTool(CLibraryToolContext& context, const SLibraryTool& tool)
{
    if (!BeginLibraryBatchUpdate(context))
        return false;
    // The batch is already open when the user is asked, so declining has to close it as well.
    if (tool.fnPrepare && !tool.fnPrepare()) {
        (void)EndLibraryBatchUpdate(context, tool.nConfirmThreshold);
        return false;
    }
    (void)ForEachLibraryToolFile(context, tool.strTitle, [&](int nIndex, CMediaFile* pRecord) {
        // One of the two functions must be set; fnApplyAt wins when both are.
        if (tool.fnApplyAt)
            tool.fnApplyAt(nIndex, pRecord);
        else
            tool.fnApply(pRecord);
    });
    if (tool.fnAfterFiles)
        tool.fnAfterFiles();
    // This can only raise the flag: a tool that set it in the context while walking keeps it.
    if (tool.fnAlbumsChanged && tool.fnAlbumsChanged())
        context.bAlbumsChanged = true;
    (void)EndLibraryBatchUpdate(context, tool.nConfirmThreshold);
    // After the end, so the report appears once the changes are confirmed and the views updated. A
    // cancelled walk gets here too, with the files done so far settled like a full run.
    if (tool.fnReport)
        tool.fnReport();
    return true;
}

bool ForEachLibraryToolFile(CLibraryToolContext& context, const CWString& strTitle,
                            const std::function<void(int nIndex, CMediaFile*)>& fnApply)
{
    if (!context.pFiles)
        return true;
    std::unique_ptr<CBusyDisplay> spProgress;
    if (strTitle.IsNotEmpty())
        spProgress = MakeProgress(context.hOwner, strTitle);
    CMediaFileMap* pMap = GetCurrentFileMap();
    const int nCount = context.pFiles->GetCount();
    // Translated once for the whole walk. The second of five files under the title "Title" reads
    // "Title (2 of 5)...".
    const CWString strProgressFormat = spProgress ? Translate(u"%s (%d of %d)...") : CWString();
    bool bCancelled = false;
    for (int i = 0; i < nCount; ++i) {
        if (spProgress) {
            if (spProgress->IsCancelled()) {
                bCancelled = true;
                break;
            }
            spProgress->SetText(CWString::FormatNew(strProgressFormat.GetString(), strTitle, i + 1, nCount).View());
        }
        // An entry without a record is skipped but still counts, so nIndex remains its position in
        // the list.
        if (CMediaFile* pRecord = pMap ? pMap->GetFile(context.pFiles->GetKeyAt(i)) : nullptr)
            fnApply(i, pRecord);
    }
    if (spProgress)
        spProgress->Destroy();
    return !bCancelled;
}

void UpdateLibraryViews(bool bAlbumsChanged)
{
    UpdateViews(bAlbumsChanged ? kUpdateViewAlbums : kUpdateViewFiles);
}

void SetLibraryBatchViewUpdater(std::function<void(int nParam)> fnUpdater)
{
    ViewUpdater() = std::move(fnUpdater);
}

void SetLibraryToolProgressMaker(std::function<std::unique_ptr<CBusyDisplay>(HWND, const CWString&)> fnMaker)
{
    ProgressMaker() = std::move(fnMaker);
}
