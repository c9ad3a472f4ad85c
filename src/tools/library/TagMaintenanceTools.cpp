// The Library Tools that need no dialog: track numbers from the list order, removing tags,
// reading tags back into the library and writing the library into the tags.

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/modules/FieldNames.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "tools/library/LibraryTools.h"

namespace {

// The failure list names at most this many files.
constexpr int kMaxListedFailures = 20;

// "3 files", in lower case, with the edition's noun for a file.
CWString LowerFileCount(int nCount)
{
    if (CHVToolsCore* pTools = GetToolsCore())
        return pTools->FormatFileCount(nCount, true);
    return CWString::FormatNew(u"%d %s", nCount, nCount == 1 ? u"file" : u"files");
}

// Removes the file's tags through the tag analyzer; false when it keeps them.
bool RemoveFileTags(CMediaFile* pRecord)
{
    CAnalyzerHelper analyzer(pRecord->GetString(kFieldFilename));
    CAnalyzerInfo* pInfo = analyzer.Open(false) ? analyzer.GetInfo() : nullptr;
    return pInfo && pInfo->RemoveTags();
}

CWString FailureListText(const CWStringArray& aFailed)
{
    CWString strText = CWString::FormatNew(
        Translate(u"Failed to remove the tags from the following %s:\r\n\r\n").GetString(),
        LowerFileCount(aFailed.GetCount()));
    for (int i = 0; i < aFailed.GetCount() && i < kMaxListedFailures; ++i)
        strText += (i > 0 ? CWString(u"\r\n") : CWString()) + aFailed[i];
    if (aFailed.GetCount() > kMaxListedFailures)
        strText += CWString(u"\r\n") + Translate(u"<too many items to display>");
    return strText;
}

} // namespace

int FillTrackNumbers(CLibraryToolContext& context)
{
    if (!BeginLibraryBatchUpdate(context))
        return 0;
    if (context.pFiles->GetCount() < 2) {
        ShowInformationBox(u"Please select at least two tracks, and then try again.");
        (void)EndLibraryBatchUpdate(context, kLibraryToolConfirmThreshold);
        return 0;
    }
    // Resolved once for the run, not once per file.
    const CFieldRef trackField(kFieldTrackNumber);
    (void)ForEachLibraryToolFile(context, Translate(u"Filling Track Numbers"), [&](int nIndex, CMediaFile* pRecord) {
        (void)pRecord->SetString(trackField, IntToText(nIndex + 1), true);
    });
    (void)EndLibraryBatchUpdate(context, kLibraryToolConfirmThreshold);
    return 1;
}

int RemoveTags(CLibraryToolContext& context)
{
    if (!BeginLibraryBatchUpdate(context))
        return 0;
    const int nAnswer = AskMessageBox(Translate(u"Are you sure you want to remove the tags from the selected files?"),
                                      Translate(u"Confirm Tag Removal"), MB_YESNO, IDNO);
    if (nAnswer != IDYES) {
        (void)EndLibraryBatchUpdate(context, kLibraryToolConfirmThreshold);
        return 0;
    }
    CWStringArray aFailed;
    (void)ForEachLibraryToolFile(context, Translate(u"Removing Tags"), [&](int, CMediaFile* pRecord) {
        if (!RemoveFileTags(pRecord)) {
            aFailed.Add(pRecord->GetString(kFieldFilename));
            return;
        }
        // The embedded picture went with the tags. Not a change to write back: that would put
        // the tags into the file again.
        if (pRecord->GetString(kFieldImageFile).CompareNoCase(u"INTERNAL") == 0)
            (void)pRecord->SetString(kFieldImageFile, CWString(), false);
        (void)pRecord->RefreshFileInfo();
    });
    if (aFailed.IsEmpty())
        ShowInformationBox(u"Tags successfully removed from all selected files.");
    else
        ShowMessageBox(FailureListText(aFailed), Translate(u"Information"));
    (void)EndLibraryBatchUpdate(context, kLibraryToolConfirmThreshold);
    return 1;
}

int UpdateLibraryFromTags(CLibraryToolContext& context)
{
    if (!BeginLibraryBatchUpdate(context))
        return 0;
    int nFiles = 0;
    int nFailures = 0;
    (void)ForEachLibraryToolFile(context, Translate(u"Updating Library"), [&](int, CMediaFile* pRecord) {
        ++nFiles;
        if (!pRecord->UpdateFromFile(true, false, false))
            ++nFailures;
    });
    context.bAlbumsChanged = true;
    (void)EndLibraryBatchUpdate(context, kLibraryToolNeverConfirm);
    ShowInformationBox(u"Library updated for %d files (%d failures)", nFiles, nFailures);
    return 1;
}

int UpdateTagsFromLibrary(CLibraryToolContext& context)
{
    if (!context.pFiles)
        return 0;
    if (!CMediaDatabase::IsTagUpdateEnabled()) {
        ShowMessageBox(CWString::FormatNew(
                           Translate(u"You have disabled the option to allow %s to update tags.\r\n\r\n").GetString(),
                           GetProductDisplayName()) +
                           Translate(u"Please change this option and try again."),
                       Translate(u"Information"));
        return 0;
    }
    // Writes already queued finish first, so no file is written or moved twice at once.
    CMediaFileMap* pMap = GetCurrentFileMap();
    if (pMap)
        (void)pMap->FlushPendingTagWrites(true, 1);
    int nFiles = 0;
    int nFailures = 0;
    (void)ForEachLibraryToolFile(context, Translate(u"Updating File Tags"), [&](int, CMediaFile* pRecord) {
        ++nFiles;
        pRecord->MarkPendingTagWrite(CWString(), kTagChangeAll);
        // Failures are only counted: no box per file.
        if (!pRecord->WriteTags(nullptr, 0))
            ++nFailures;
        CScopedLock lock(pRecord->GetDatabase()->GetLock());
        pRecord->ClearPendingTagWrite();
    });
    UpdateLibraryViews(true);
    ShowInformationBox(u"%d files updated (%d failures)", nFiles, nFailures);
    return 1;
}
