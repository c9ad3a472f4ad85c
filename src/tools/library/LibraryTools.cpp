/*
 * Connects the menus' tool numbers to the library tools. HasLibraryToolById tells whether a tool
 * can be offered, and RunLibraryToolOnFiles wraps the files in a context and dispatches to the
 * tool. Dialog tools get a dialog from the installed makers, ask once and apply it to the files
 * through RunLibraryTool; service tools call a track-information service inside a batch update.
 * Both kinds read the one shared SLibraryToolDialogs at each call, so a replaced set takes effect
 * with the next tool run.
 */
#include "tools/library/LibraryTools.h"

#include <utility>

#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "system/modules/FieldNames.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "tools/library/LibraryToolDialogs.h"
#include "ui/main/mainmenus/ContextMenuServices.h"
#include "ui/main/mainmenus/FileToolMenuSections.h"

namespace {

// Set: the Gracenote service; clear: Kordex.
constexpr int kProductOptionGracenote = 100;

// A function-local static is built on first use, so it is ready whichever caller comes first.
// Until SetLibraryToolDialogs runs, its makers are empty and both services are null.
SLibraryToolDialogs& Dialogs()
{
    static SLibraryToolDialogs s_dialogs;
    return s_dialogs;
}

// Gracenote only with the option and its service: without the service the option does not
// take Kordex away.
ITrackInfoService* GracenoteOnly()
{
    return GetProductOption(kProductOptionGracenote) ? Dialogs().pGracenote : nullptr;
}

// With the option set and Gracenote installed this is Gracenote; with the option set but no
// Gracenote, or with the option clear, it is Kordex. The result is null when the service so chosen
// is not installed.
ITrackInfoService* CurrentTrackInfoService()
{
    ITrackInfoService* pGracenote = GracenoteOnly();
    return pGracenote ? pGracenote : Dialogs().pKordex;
}

// The shape of the four dialog tools: the dialog, and on OK its operation on each file.
template <typename TDialog>
int RunDialogTool(CLibraryToolContext& context, std::unique_ptr<TDialog> spDialog, const char16_t* pszTitle,
                  const std::function<void(TDialog&, CMediaFile*)>& fnApply,
                  const std::function<void(TDialog&)>& fnAfterFiles = {})
{
    // A maker may return no dialog; the tool then ends before any file is touched.
    if (!spDialog)
        return 0;
    SLibraryTool tool;
    tool.strTitle = Translate(CWString(pszTitle));
    // The lambdas capture this function's locals by reference, so they are valid only while
    // RunLibraryTool is running. A tool kept for later would point at a destroyed dialog.
    tool.fnPrepare = [&] { return spDialog->DoModal(context.hOwner); };
    tool.fnApply = [&](CMediaFile* pRecord) { fnApply(*spDialog, pRecord); };
    // Wrapped only when given: calling an empty std::function throws, and an unset
    // tool.fnAfterFiles shows that there is no closing step.
    if (fnAfterFiles)
        tool.fnAfterFiles = [&] { fnAfterFiles(*spDialog); };
    return RunLibraryTool(context, tool) ? 1 : 0;
}

// A service call inside a batch of its own: its changes are one change group.
int RunServiceTool(CLibraryToolContext& context, ITrackInfoService* pService,
                   const std::function<void(ITrackInfoService&)>& fnCall)
{
    // When the batch does not begin, the service is not called and no end is due. Once it has
    // begun, the path must reach EndLibraryBatchUpdate, so put no early return in between.
    if (!BeginLibraryBatchUpdate(context))
        return 0;
    // Without a service the batch is opened and closed with no call in it, and the result is still
    // 1. HasLibraryToolById answers false for the service tools in that case.
    if (pService)
        fnCall(*pService);
    (void)EndLibraryBatchUpdate(context, kLibraryToolConfirmThreshold);
    return 1;
}

} // namespace

const SLibraryToolDialogs& GetLibraryToolDialogs()
{
    // The reference is to the live set, so a holder sees later replacements.
    return Dialogs();
}

void SetLibraryToolDialogs(SLibraryToolDialogs dialogs)
{
    // Replaces the whole set: a maker left empty in the new one removes its tool. To change a
    // single entry, copy the current set, alter it and pass it back. The service pointers are not
    // owned and must outlive their use here.
    Dialogs() = std::move(dialogs);
}

// ---- Dialog tools

int FillPropertiesFromFilename(CLibraryToolContext& context)
{
    const auto& fnMake = Dialogs().fnFillFromFilename;
    // The maker is tested before the call because invoking an empty std::function throws.
    if (!context.pFiles || !fnMake)
        return 0;
    return RunDialogTool<IFillFromFilenameDialog>(context, fnMake(), u"Filling From Filename",
                                                  [](IFillFromFilenameDialog& dialog, CMediaFile* pRecord) {
                                                      // The name to parse comes from the record's own
                                                      // filename field, and the fields found go back into
                                                      // the same record.
                                                      dialog.ApplyFill(pRecord->GetString(kFieldFilename), pRecord);
                                                  });
}

int FindAndReplaceFields(CLibraryToolContext& context)
{
    const auto& fnMake = Dialogs().fnFindAndReplace;
    if (!context.pFiles || !fnMake)
        return 0;
    // CanRenameAll is asked of the whole selection once, before the dialog is made, so the answer
    // holds for the entire run.
    return RunDialogTool<IFindAndReplaceDialog>(
        context, fnMake(context.pFiles->CanRenameAll()), u"Find & Replace",
        [](IFindAndReplaceDialog& dialog, CMediaFile* pRecord) { dialog.ReplaceInRecord(pRecord); },
        [](IFindAndReplaceDialog& dialog) {
            // The count comes from the same dialog object that did the replacing, so it covers all
            // its records. Finding "feat" three times gives "'feat' was replaced 3 time(s) with
            // 'ft.'"; the argument order must follow the format.
            ShowInformationBox(u"'%s' was replaced %d time(s) with '%s'", dialog.GetFindText(),
                               dialog.GetReplaceCount(), dialog.GetReplaceText());
        });
}

int CleanFileProperties(CLibraryToolContext& context)
{
    const auto& fnMake = Dialogs().fnCleanProperties;
    if (!context.pFiles || !fnMake)
        return 0;
    return RunDialogTool<IRecordEditDialog>(
        context, fnMake(context.pFiles->CanRenameAll()), u"Cleaning",
        [](IRecordEditDialog& dialog, CMediaFile* pRecord) { dialog.ApplyToRecord(pRecord); });
}

int MoveCopyFields(CLibraryToolContext& context)
{
    const auto& fnMake = Dialogs().fnMoveCopyFields;
    if (!context.pFiles || !fnMake)
        return 0;
    // Same interface as the cleaning tool, but its maker takes no rename flag.
    return RunDialogTool<IRecordEditDialog>(
        context, fnMake(), u"Move / Copy Fields",
        [](IRecordEditDialog& dialog, CMediaFile* pRecord) { dialog.ApplyToRecord(pRecord); });
}

// ---- Track-information services

int LookupTrackInfo(CLibraryToolContext& context)
{
    // The service gets the whole array in one call, unlike the dialog tools, which work record by
    // record.
    return RunServiceTool(context, CurrentTrackInfoService(),
                          [&](ITrackInfoService& service) { service.LookupTags(*context.pFiles, context.hOwner); });
}

int SubmitTrackInfo(CLibraryToolContext& context)
{
    return RunServiceTool(context, CurrentTrackInfoService(),
                          [&](ITrackInfoService& service) { service.SubmitTags(*context.pFiles, context.hOwner); });
}

int AddToGracenoteDatabase(CLibraryToolContext& context)
{
    // Does not fall back to Kordex, because AddFiles belongs to Gracenote only.
    return RunServiceTool(context, GracenoteOnly(),
                          [&](ITrackInfoService& service) { service.AddFiles(*context.pFiles, context.hOwner); });
}

int GetMoreLikeThisSong(CLibraryToolContext& context)
{
    return RunServiceTool(context, GracenoteOnly(),
                          [&](ITrackInfoService& service) { service.RunHelperOnFiles(*context.pFiles); });
}

// ---- The menus' entry

bool HasLibraryToolById(int nTool)
{
    const SLibraryToolDialogs& dialogs = Dialogs();
    // Keep these cases in step with RunLibraryToolOnFiles: a tool missing here is reported as
    // absent even if it could run.
    switch (nTool) {
    // These need no installed dialog or service, so they are available at any time.
    case eToolFillTrackNumbers:
    case eToolRemoveTags:
    case eToolUpdateTags:
    case eToolUpdateLibrary:
        return true;
    case eToolRenameMoveCopy:
        return static_cast<bool>(dialogs.fnRenameFiles);
    case eToolFillFromFilename:
        return static_cast<bool>(dialogs.fnFillFromFilename);
    case eToolFindAndReplace:
        return static_cast<bool>(dialogs.fnFindAndReplace);
    case eToolCleanProperties:
        return static_cast<bool>(dialogs.fnCleanProperties);
    case eToolMoveCopyFields:
        return static_cast<bool>(dialogs.fnMoveCopyFields);
    case eToolLookupTrackInfo:
    case eToolSubmitTrackInfo:
        // Uses the same choice as the run, so the answer matches the service that would be called.
        return CurrentTrackInfoService() != nullptr;
    case eToolMoreLikeThis:
    case eToolAddToTrackDatabase:
        return GracenoteOnly() != nullptr;
    default:
        return false;
    }
}

int RunLibraryToolOnFiles(int nTool, CMediaInfoArray& files)
{
    // The menu sections pass no owner window.
    CLibraryToolContext context;
    // Points at the caller's array without copying, so the tools work on the caller's own files.
    context.pFiles = &files;
    switch (nTool) {
    case eToolRenameMoveCopy:
        return RenameMoveCopyFiles(context);
    case eToolFillFromFilename:
        return FillPropertiesFromFilename(context);
    case eToolFindAndReplace:
        return FindAndReplaceFields(context);
    case eToolCleanProperties:
        return CleanFileProperties(context);
    case eToolMoveCopyFields:
        return MoveCopyFields(context);
    case eToolFillTrackNumbers:
        return FillTrackNumbers(context);
    case eToolLookupTrackInfo:
        return LookupTrackInfo(context);
    case eToolSubmitTrackInfo:
        return SubmitTrackInfo(context);
    case eToolMoreLikeThis:
        return GetMoreLikeThisSong(context);
    case eToolAddToTrackDatabase:
        return AddToGracenoteDatabase(context);
    case eToolUpdateTags:
        return UpdateTagsFromLibrary(context);
    case eToolUpdateLibrary:
        return UpdateLibraryFromTags(context);
    case eToolRemoveTags:
        return RemoveTags(context);
    // An unknown number gives 0, as does a dialog tool that could not start.
    default:
        return 0;
    }
}

void InstallLibraryTools()
{
    // The order matters: the availability test first, then the runner.
    SetProgramLibraryTools({&HasLibraryToolById, &RunLibraryToolOnFiles});
}
