/*
 * Copies, moves and deletes the disk files of library records and keeps the records in step with
 * the disk. For a copy or move, CopyOrMoveToChosenFolder plans a vector of transfers, runs it, and
 * then reads the same vector for the errors and, after a move, for the new paths. TransferDiskFile
 * does the work for one file, and its error code decides what is reported. Deleting takes a
 * separate path in DeleteListFiles, which works record by record inside one change group of the
 * file map.
 */
#include "ui/framework/filelist/FileOperations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "library/databases/DatabaseRights.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/dialogs/MessageBox.h"
#include "system/files/FileCopy.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/files/Trash.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

CWString FileOpsRecordPath(CMediaFile* pFile)
{
    return CFileName(pFile->GetString(kFieldFilename)).GetLocalPath();
}

bool FileOpsSameDevice(const CWString& strPath, const CWString& strFolder)
{
    struct stat stPath;
    struct stat stFolder;
    // The folder is compared because the target itself may not exist yet. If either path cannot be
    // read the answer is false, which sends a move down the slower route of copying and then
    // deleting.
    return ::stat(strPath.ToUtf8().c_str(), &stPath) == 0 && ::stat(strFolder.ToUtf8().c_str(), &stFolder) == 0 &&
           stPath.st_dev == stFolder.st_dev;
}

// Anything at the path, a dangling link too.
bool FileOpsPathTaken(const CWString& strPath)
{
    struct stat st;
    return ::lstat(strPath.ToUtf8().c_str(), &st) == 0;
}

CError FileOpsError(int nCode, const char* pszWhat, const CWString& strPath)
{
    return MakeError(nCode, std::string(pszWhat) + " " + strPath.ToUtf8() + ": " + std::strerror(nCode));
}

// Copies into a hidden name of our own beside the target; the name used, empty on failure.
CResult<CWString> FileOpsCopyToTemporary(const CWString& strSource, const CWString& strTarget)
{
    const CWString strFolder = GetPathFolder(strTarget);
    const CWString strName = GetPathFileName(strTarget);
    for (int nTry = 0; nTry < 100; ++nTry) {
        // For "a.mp3" in process 4120 the first name is ".a.mp3.partial-4120-0". The name lies in
        // the target's own folder, so the later rename does not cross file systems.
        const CWString strTemp = strFolder + CWString::FormatNew(u".%s.partial-%d-%d", strName.GetString(),
                                                                 static_cast<int>(::getpid()), nTry);
        if (CopyFileW(strSource, strTemp, TRUE))
            return strTemp;
        // Only a name that is already taken leads to another try, with the next number. If nothing
        // is at the name, the copy failed for another reason and a new number would not help.
        if (!FileOpsPathTaken(strTemp))
            return FileOpsError(errno != 0 ? errno : EIO, "cannot copy to", strFolder);
    }
    return FileOpsError(EEXIST, "cannot create a temporary file in", strFolder);
}

bool FileOpsHasText(const CWStringArray& aTexts, const CWString& str)
{
    for (int i = 0; i < aTexts.GetCount(); ++i) {
        if (aTexts[i] == str)
            return true;
    }
    return false;
}

} // namespace

std::vector<SDiskTransfer> PlanDiskTransfers(const CMediaInfoArray& files, const CWString& strFolder)
{
    std::vector<SDiskTransfer> aTransfers;
    CWString strTargetFolder = strFolder;
    if (strTargetFolder.IsEmpty())
        return aTransfers;
    // The slash is added once, so "/music" and "/music/" both give "/music/a.mp3".
    if (strTargetFolder[strTargetFolder.GetLength() - 1] != u'/')
        strTargetFolder += u"/";
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        const CWString strSource = FileOpsRecordPath(pFile);
        const CWString strName = GetPathFileName(strSource);
        // A name is never "." or "..": it stays inside the chosen folder.
        if (!FileExists(strSource) || strName.IsEmpty() || strName == u"." || strName == u"..")
            continue;
        SDiskTransfer transfer;
        transfer.m_strSource = strSource;
        // Two sources with the same file name get the same target here. When the first has
        // arrived, the second finds it there, and TransferDiskFile puts the question to the asker.
        transfer.m_strTarget = strTargetFolder + strName;
        transfer.m_nKey = pFile->GetKey();
        aTransfers.push_back(std::move(transfer));
    }
    return aTransfers;
}

CResult<void> TransferDiskFile(const CWString& strSource, const CWString& strTarget, EDiskTransferKind eKind,
                               const AskReplaceFile& fnAskReplace)
{
    if (!FileExists(strSource))
        return FileOpsError(ENOENT, "no file", strSource);
    // This stands before the question about replacing, so the user is not asked to replace a file
    // with itself.
    if (IsSameFile(strSource, strTarget))
        return FileOpsError(EINVAL, "the file is already", strTarget);
    const CWString strFolder = GetPathFolder(strTarget);
    if (IsFolderWritable(strFolder, false) != 1)
        return FileOpsError(EACCES, "cannot write to", strFolder);
    bool bReplace = false;
    if (FileOpsPathTaken(strTarget)) {
        // A folder at the target is refused without asking. All checks up to here come before the
        // first write, so a refusal leaves source and target as they were.
        if (FolderExists(strTarget) || !fnAskReplace || !fnAskReplace(strTarget))
            return FileOpsError(EEXIST, "kept the existing", strTarget);
        bReplace = true;
    }
    const EReplace eReplace = bReplace ? EReplace::Yes : EReplace::No;
    // A rename is enough when the source lies on the target folder's file system; any other move
    // goes through the temporary copy below.
    if (eKind == EDiskTransferKind::Move && FileOpsSameDevice(strSource, strFolder))
        return MovePath(strSource, strTarget, eReplace);

    CResult<CWString> temp = FileOpsCopyToTemporary(strSource, strTarget);
    if (!temp)
        return temp.Error();
    CResult<void> renamed = MovePath(temp.Value(), strTarget, eReplace);
    // The complete temporary copy is deleted when it cannot take the target name; the source has
    // not been touched at this point.
    if (!renamed) {
        ::unlink(temp.Value().ToUtf8().c_str());
        return renamed;
    }
    // The source is deleted last, once the target holds the whole file. On failure the item counts
    // as not done although the target exists, and ApplyMovedFileNames skips it because the source
    // is still there.
    if (eKind == EDiskTransferKind::Move && ::unlink(strSource.ToUtf8().c_str()) != 0)
        return FileOpsError(errno, "copied, but cannot delete", strSource);
    return {};
}

int RunDiskTransfers(std::vector<SDiskTransfer>& aTransfers, EDiskTransferKind eKind,
                     const AskReplaceFile& fnAskReplace)
{
    int nDone = 0;
    for (auto& transfer : aTransfers) {
        const CResult<void> result = TransferDiskFile(transfer.m_strSource, transfer.m_strTarget, eKind, fnAskReplace);
        transfer.m_bDone = result.IsOk();
        transfer.m_strError.Empty();
        // EEXIST leaves the text empty: the item stays not done, but CollectTransferErrors adds no
        // line for it. The text is emptied before this, so an old message does not survive a
        // second run.
        if (!result && result.Error().m_nCode != EEXIST)
            transfer.m_strError = CWString::FromUtf8(result.Error().m_strMessage);
        if (transfer.m_bDone)
            ++nDone;
    }
    return nDone;
}

CWStringArray ApplyMovedFileNames(HVDB* pDatabase, const std::vector<SDiskTransfer>& aTransfers)
{
    CWStringArray aFolders;
    CMediaFileMap* pMap = pDatabase ? pDatabase->GetFileMap() : nullptr;
    for (const auto& transfer : aTransfers) {
        // The disk decides here, not m_bDone: a record takes the new path only when the file is
        // gone from the old place and present at the new one.
        if (FileExists(transfer.m_strSource) || !FileExists(transfer.m_strTarget))
            continue;
        CMediaFile* pFile = pMap && transfer.m_nKey != -1 ? pMap->GetFile(transfer.m_nKey) : nullptr;
        if (!pFile)
            continue;
        pFile->SetString(kFieldFilename, transfer.m_strTarget, true);
        const CWString strFolder = GetPathFolder(transfer.m_strTarget);
        // Folders are compared as exact text and kept in the order first seen, so "/a/x" and
        // "/a/y" add "/a" once.
        if (!FileOpsHasText(aFolders, strFolder))
            aFolders.Add(strFolder);
    }
    return aFolders;
}

CWStringArray CollectTransferErrors(const std::vector<SDiskTransfer>& aTransfers)
{
    CWStringArray aErrors;
    for (const auto& transfer : aTransfers) {
        if (!transfer.m_bDone && transfer.m_strError.IsNotEmpty())
            aErrors.Add(transfer.m_strError);
    }
    return aErrors;
}

SCopyOrMoveResult CopyOrMoveToChosenFolder(const CMediaInfoArray& files, EDiskTransferKind eKind, HWND hOwner,
                                           const AskReplaceFile& fnAskReplace,
                                           const std::function<void(const CWStringArray&)>& fnAddFolders)
{
    SCopyOrMoveResult result;
    HVDB* pDatabase = files.GetDatabase();
    // Both guards come before the chooser, so the user is not asked for a folder when nothing can
    // be done.
    if (files.GetCount() == 0 || !pDatabase)
        return result;
    if (CDatabaseRights* pRights = pDatabase->GetDatabaseRights(); pRights && pRights->IsReadOnly())
        return result;
    const CWString strLast = g_PreferencesKey.ReadString(kLastMoveFolderPreference);
    const CWString strTitle = eKind == EDiskTransferKind::Copy ? u"Select where to copy disk files."
                                                               : u"Select where to move disk files.";
    const CWString strFolder = BrowseForFolder(hOwner, Translate(strTitle), strLast);
    if (strFolder.IsEmpty())
        return result;
    // Stored before the transfers run, so the choice is remembered even if they fail. A cancelled
    // chooser returns above and keeps the previous folder.
    g_PreferencesKey.WriteString(kLastMoveFolderPreference, strFolder);

    std::vector<SDiskTransfer> aTransfers = PlanDiskTransfers(files, strFolder);
    // Set even when the plan is empty, for example when none of the records has an existing disk
    // file; m_nDone is then 0.
    result.m_bRan = true;
    result.m_nDone = RunDiskTransfers(aTransfers, eKind, fnAskReplace);
    result.m_aErrors = CollectTransferErrors(aTransfers);
    // After a copy the records keep pointing at their original files.
    if (eKind == EDiskTransferKind::Move) {
        const CWStringArray aFolders = ApplyMovedFileNames(pDatabase, aTransfers);
        if (!aFolders.IsEmpty() && fnAddFolders)
            fnAddFolders(aFolders);
    }
    return result;
}

bool AskReplaceFileBox(const CWString& strTarget)
{
    const CWString strText = CWString::FormatNew(Translate(u"The file %s already exists. Replace it?").GetString(),
                                                 strTarget.GetString());
    // Only a yes allows the replacement; any other result of the box keeps the existing file.
    return AskMessageBox(strText, Translate(u"Confirm Action"), MB_YESNO, IDNO) == IDYES;
}

SListDeleteResult DeleteListFiles(const CMediaInfoArray& files, HWND hParent, const DeleteFilesDialog& fnDialog)
{
    SListDeleteResult result;
    HVDB* pDatabase = files.GetDatabase();
    CMediaDatabase* pMFDB = pDatabase ? pDatabase->GetMFDB() : nullptr;
    if (files.GetCount() == 0 || !pMFDB)
        return result;

    const SDeleteFilesRequest request = MakeDeleteFilesRequest(files, hParent, CWString());
    SDeleteFilesAnswer answer;
    if (!fnDialog || !fnDialog(request, answer)) {
        result.m_bCancelled = true;
        return result;
    }
    // An unknown mode counts as a cancel, before any record or file is touched. The test relies on
    // the library-only and trash modes being the lowest and highest of the valid values.
    if (answer.m_nMode < kDeleteFilesLibraryOnly || answer.m_nMode > kDeleteFilesToTrash) {
        result.m_bCancelled = true;
        return result;
    }

    CMediaFileMap* pMap = pMFDB->GetFileMap();
    // The removals of the loop share one change group, which is confirmed at the end only if it
    // was really begun here.
    const bool bGroup = pMap->BeginChangeGroup();
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        // Read before the removal, so that pFile is not needed again once its record has left the
        // library.
        const int nKey = pFile->GetKey();
        if (answer.m_nMode == kDeleteFilesLibraryOnly) {
            pMFDB->RemoveFileAbsolute(pFile, kRemoveFromLibrary, true);
            result.m_anRemovedKeys.push_back(nKey);
            continue;
        }
        // The disk file goes first: when it cannot, the record stays and says where it is.
        const CWString strPath = FileOpsRecordPath(pFile);
        // A record whose disk file is already missing skips the disk work and is still removed,
        // without an error.
        if (FileExists(strPath)) {
            CWString strError;
            if (answer.m_nMode == kDeleteFilesToTrash) {
                const CResult<CWString> trashed = MoveToTrash(strPath);
                if (!trashed)
                    strError = CWString::FromUtf8(trashed.Error().m_strMessage);
            } else if (::unlink(strPath.ToUtf8().c_str()) != 0) {
                strError = CWString::FromUtf8(std::strerror(errno));
            }
            if (strError.IsNotEmpty()) {
                // The error line names the path and the reason, and the loop goes on with the next
                // file.
                result.m_aErrors.Add(strPath + u": " + strError);
                continue;
            }
            // The folder is noted only when a disk file was found there; library-only removals do
            // not get this far.
            pMap->AddFolderToCheck(GetPathFolder(strPath));
        }
        pMFDB->RemoveFileAbsolute(pFile, kRemoveFromLibrary, false);
        result.m_anRemovedKeys.push_back(nKey);
    }
    if (bGroup)
        pMap->ConfirmChangeGroup(100);
    return result;
}
