// Rename, move and copy of library files by the rename dialog's rules, and the copy of a
// device's files to the computer by the transfer dialog's rules.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>

#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "core/FileDescriptor.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/files/ShellFileOperation.h"
#include "system/modules/FieldNames.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/library/LibraryToolDialogs.h"
#include "tools/library/LibraryTools.h"

namespace {

// The files a refusal lists by name.
constexpr int kMaxRefusalLines = 10;

// Whether the copy at strTarget is whole: a regular file of the source's size that can be read.
bool IsCompleteCopy(const CWString& strSource, const CWString& strTarget)
{
    struct stat stSource;
    struct stat stTarget;
    const std::string strTargetUtf8 = strTarget.ToUtf8();
    if (::stat(strSource.ToUtf8().c_str(), &stSource) != 0 || ::stat(strTargetUtf8.c_str(), &stTarget) != 0)
        return false;
    if (!S_ISREG(stTarget.st_mode) || stTarget.st_size != stSource.st_size)
        return false;
    CFileDescriptor file(::open(strTargetUtf8.c_str(), O_RDONLY | O_CLOEXEC));
    char chFirst = 0;
    return file.IsValid() && (stTarget.st_size == 0 || ::read(file.Get(), &chFirst, 1) == 1);
}

// The destination's folder exists (made when missing).
void PrepareTargetFolder(const CWString& strTarget)
{
    (void)IsFolderWritable(GetPathFolder(strTarget), false);
}

// A file's present and planned path, and its type.
struct SPlannedName {
    CWString strOld;
    CWString strNew;
    CWString strFileType;
};

// The rules left no name: the title is empty, or the extension the rules give is gone.
bool HasNoName(const SPlannedName& plan)
{
    if (GetPathTitle(plan.strNew).IsEmpty())
        return true;
    CWString strType = plan.strFileType;
    strType.MakeLower();
    return strType.IsNotEmpty() && GetFileTypeOfPath(plan.strNew) != strType &&
           GetFileTypeOfPath(plan.strOld) != GetFileTypeOfPath(plan.strNew);
}

// Takes out the plans that would lose or damage a file and tells the user which: two files to
// one name, a name the rules left empty, and when files move or copy, a source that is gone or
// a target that exists (a file is never replaced). Names differing only in case are two files.
void RefuseUnsafeNames(std::map<int, SPlannedName>& mapPlans, bool bTouchesDisk)
{
    std::map<std::u16string, int> mapTargets;
    for (const auto& [nIndex, plan] : mapPlans)
        ++mapTargets[std::u16string(plan.strNew.View())];
    CWStringArray aRefused;
    for (auto it = mapPlans.begin(); it != mapPlans.end();) {
        const SPlannedName& plan = it->second;
        CWString strReason;
        if (mapTargets[std::u16string(plan.strNew.View())] > 1)
            strReason = Translate(u"another file gets the same name");
        else if (HasNoName(plan))
            strReason = Translate(u"the rules give no file name");
        else if (bTouchesDisk && !FileExists(plan.strOld))
            strReason = Translate(u"the file is missing");
        else if (bTouchesDisk && (FileExists(plan.strNew) || FolderExists(plan.strNew)))
            strReason = Translate(u"the new name exists already");
        if (strReason.IsEmpty()) {
            ++it;
            continue;
        }
        aRefused.Add(plan.strOld + u" -> " + plan.strNew + u" (" + strReason + u")");
        it = mapPlans.erase(it);
    }
    if (aRefused.IsEmpty())
        return;
    CWString strText = Translate(u"These files keep their names:");
    for (int i = 0; i < aRefused.GetCount() && i < kMaxRefusalLines; ++i)
        strText += u"\r\n" + aRefused[i];
    if (aRefused.GetCount() > kMaxRefusalLines)
        strText += CWString::FormatNew(u"\r\n... (%d)", aRefused.GetCount());
    ShowMessageBox(strText, Translate(u"Rename, Move, & Copy Files"));
}

// The tool's dialog for the files, run modally without an owner; null, with the batch ended,
// when there is none or it was not left with OK.
template <typename TDialog>
std::unique_ptr<TDialog> RunFilesDialog(CLibraryToolContext& context,
                                        const std::function<std::unique_ptr<TDialog>(const CMediaInfoArray&)>& fnMake)
{
    std::unique_ptr<TDialog> spDialog = fnMake ? fnMake(*context.pFiles) : nullptr;
    if (spDialog && spDialog->DoModal(nullptr))
        return spDialog;
    (void)EndLibraryBatchUpdate(context, kLibraryToolConfirmThreshold);
    return nullptr;
}

} // namespace

int RenameMoveCopyFiles(CLibraryToolContext& context)
{
    if (!BeginLibraryBatchUpdate(context))
        return 0;
    if (!context.pFiles->CanRenameAll()) {
        ShowInformationBox(u"Not all of the selected tracks can be renamed.");
        (void)EndLibraryBatchUpdate(context, kLibraryToolConfirmThreshold);
        return 0;
    }
    std::unique_ptr<IRenameFilesDialog> spDialog = RunFilesDialog(context, GetLibraryToolDialogs().fnRenameFiles);
    if (!spDialog)
        return 0;
    const int nAction = spDialog->GetAction();
    const bool bCopy = nAction == eRenameCopy || nAction == eRenameCopyAndUpdate;
    // The new name of each entry that gets one, by list position.
    std::map<int, SPlannedName> mapPlans;
    (void)ForEachLibraryToolFile(context, Translate(u"Working"), [&](int nIndex, CMediaFile* pRecord) {
        SPlannedName plan{pRecord->GetString(kFieldFilename), CWString(), pRecord->GetString(kFieldFileType)};
        plan.strNew = plan.strOld;
        spDialog->BuildNewPath(plan.strNew, pRecord, plan.strFileType);
        if (plan.strNew != plan.strOld)
            mapPlans.emplace(nIndex, std::move(plan));
    });
    RefuseUnsafeNames(mapPlans, nAction != eRenameUpdateOnly);
    CShellFileOperation copy(FO_COPY, nullptr, 0);
    bool bRenamed = false;
    (void)ForEachLibraryToolFile(context, Translate(u"Working"), [&](int nIndex, CMediaFile* pRecord) {
        const auto it = mapPlans.find(nIndex);
        if (it == mapPlans.end())
            return;
        const CWString& strNewPath = it->second.strNew;
        if (bCopy) {
            PrepareTargetFolder(strNewPath);
            copy.AddSource(it->second.strOld);
            copy.AddDestination(strNewPath);
        } else if (nAction == eRenameUpdateOnly) {
            (void)pRecord->SetString(kFieldFilename, strNewPath, false);
        } else if (nAction == eRenameMoveFiles) {
            // A user change: keeping it moves the disk file.
            bRenamed = pRecord->SetString(kFieldFilename, strNewPath, true) || bRenamed;
        }
    });
    if (bCopy && !mapPlans.empty()) {
        bool bAborted = false;
        const int nCopied = copy.Execute(&bAborted);
        if (nAction == eRenameCopyAndUpdate) {
            // Every copy must be whole before any record points at it: a copy that stopped
            // half way (a full disk) has not aborted, yet its file is not the song.
            bool bComplete = !bAborted && nCopied == 1;
            for (auto it = mapPlans.begin(); bComplete && it != mapPlans.end(); ++it)
                bComplete = IsCompleteCopy(it->second.strOld, it->second.strNew);
            if (!bComplete) {
                ShowInformationBox(
                    u"Since the copy operation was not completed, the database filenames will not be updated.");
            } else {
                (void)ForEachLibraryToolFile(
                    context, Translate(u"Updating database"), [&](int nIndex, CMediaFile* pRecord) {
                        const auto it = mapPlans.find(nIndex);
                        if (it != mapPlans.end())
                            bRenamed = pRecord->SetString(kFieldFilename, it->second.strNew, false) || bRenamed;
                    });
            }
        }
    }
    spDialog.reset();
    (void)EndLibraryBatchUpdate(context, kLibraryToolConfirmThreshold);
    return bRenamed ? 1 : 0;
}

int TransferFilesToPC(CLibraryToolContext& context)
{
    if (!BeginLibraryBatchUpdate(context))
        return 0;
    std::unique_ptr<ITransferToPCDialog> spDialog = RunFilesDialog(context, GetLibraryToolDialogs().fnTransferToPC);
    if (!spDialog)
        return 0;
    const bool bKeepExisting = spDialog->GetKeepExisting();
    CShellFileOperation copy(FO_COPY, nullptr, FOF_NOCONFIRMATION);
    CWStringArray aTargets;
    (void)ForEachLibraryToolFile(context, Translate(u"Working"), [&](int, CMediaFile* pRecord) {
        const CWString strSource = pRecord->GetString(kFieldFilename);
        const CWString strTarget = spDialog->BuildTargetPath(pRecord);
        // Names differing only in case are two files here.
        if (strTarget.IsEmpty() || strSource == strTarget)
            return;
        if (bKeepExisting && (FileExists(strTarget) || FolderExists(strTarget)))
            return;
        aTargets.Add(strTarget);
        PrepareTargetFolder(strTarget);
        copy.AddSource(strSource);
        copy.AddDestination(strTarget);
    });
    if (!aTargets.IsEmpty()) {
        (void)copy.Execute();
        CHVToolsCore* pTools = GetToolsCore();
        CSynchronizeDatabase* pImport = pTools ? pTools->GetSynchronizeDatabase(true) : nullptr;
        if (spDialog->GetImportAfterTransfer() && pImport)
            (void)pImport->ImportPath(aTargets, true, false, false);
    }
    (void)EndLibraryBatchUpdate(context, kLibraryToolConfirmThreshold);
    return 1;
}
