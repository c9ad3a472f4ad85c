// The status line of a device's transfer, the checks just before files are copied, the start
// of an upload and what follows its end.

#include "core/TextFormat.h"
#include "devices/engine/HHUploadHelper.h"
#include "devices/engine/TransferStatusChecker.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/window/WinUser.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/actionwindow/ActionWindows.h"

// Words the state of a device's pending transfer and carries an upload from its queue to its
// aftermath. UploadFiles copies the queue into a batch and starts a worker; the worker comes back
// to InternalVerifyTransferContinue before files are copied, and a refusal there ends the
// transfer. OnUploadComplete reads how the worker ended, destroys it, and then queues the files
// and playlists that were held back. The methods share m_transferFiles, whose indexes match
// m_anFileSizes, and m_nAvailableAfterUpload, whose sign tells free space from excess.
CWString CHHUploadHelper::GetStatusText() const
{
    if (!m_pManager || !m_pManager->IsInitialized())
        return Translate(u"No device");
    const bool bSync = m_pManager->HasSyncSettings();
    if (!HasPendingChanges() && bSync)
        return Translate(u"Device is fully synchronized");
    const CWString strFirst = CWString::FormatNew(u"%s %s", CWString(bSync ? u"Sync" : u"Transfer"),
                                                  FormatCount(m_transferFiles.GetCount(), u"file", u"s"));
    CWString strSecond;
    if (m_nAvailableAfterUpload > 0)
        strSecond = CWString::FormatNew(Translate(u"%s Available").GetString(),
                                        FormatByteSize(m_nAvailableAfterUpload));
    else if (m_nAvailableAfterUpload < 0)
        strSecond = CWString::FormatNew(Translate(u"%s Over capacity").GetString(),
                                        FormatByteSize(-m_nAvailableAfterUpload));
    else
        strSecond = Translate(u"Device full");
    return CWString::FormatNew(u"%s - %s", strFirst, strSecond);
}

// The first source that knows the file wins: the running worker, then the status checker, then the
// delete and duplicate lists. A key that none of them knows is taken to be on the device already.
CWString CHHUploadHelper::GetFileStateText(int nFileKey)
{
    CWString strText;
    if (m_spWorker && m_spWorker->GetStateText(nFileKey, strText))
        return strText;
    CMediaFileMap* pFiles = GetCurrentFileMap();
    CMediaFile* pFile = pFiles ? pFiles->GetFile(nFileKey) : nullptr;
    // The checker writes its wording into strText, so that text is returned for whatever status it
    // knows; kTransferStatusUnknown falls through to the lists.
    const int nStatus = GetStatusChecker()->GetFileStatus(pFile, kTransferCheckDevice, strText, false);
    if (nStatus != kTransferStatusUnknown)
        return strText;
    if (m_deleteFiles.FindKey(nFileKey) >= 0)
        return Translate(u"Delete On Sync");
    if (m_duplicateFiles.FindKey(nFileKey) >= 0)
        return Translate(u"Duplicate");
    return Translate(u"On Device");
}

// Asks and nothing more: the caller does the removing when this returns true. False means that the
// user refused or that no file would be left to send.
bool CHHUploadHelper::ConfirmRemoveUntransferable(const CWStringArray& astrNames, int nTotalCount,
                                                  const CWString& strReason)
{
    // When the failed names reach the total there is nothing to continue with, so the user gets a
    // notice instead of a question.
    if (astrNames.GetCount() >= nTotalCount) {
        ShowMessageBox(Translate(u"None of the tracks can be transferred.\r\n") + strReason, Translate(u"Information"));
        return false;
    }
    CWString strText = CWString::FormatNew(
        Translate(u"The following %s cannot be transferred.  %s\r\n\r\n").GetString(),
        FormatCount(astrNames.GetCount(), u"file", u"s"), strReason);
    strText += Translate(u"Remove the unsupported track(s) and continue the transfer?\r\n\r\n");
    strText += Translate(u"Errors:\r\n");
    CWStringArray astrShown;
    for (int i = 0; i < astrNames.GetCount() && i < kHHMaxListedNames; ++i)
        astrShown.Add(astrNames[i]);
    // The list stays within the message box: with one name more than kHHMaxListedNames, that many
    // names are shown and one closing line stands for the rest.
    if (astrNames.GetCount() > kHHMaxListedNames)
        astrShown.Add(kHHTooManyItems);
    strText += astrShown.Join(u"\r\n");
    return AskMessageBox(strText, Translate(u"Confirm Action"), MB_YESNO, IDYES) == IDYES;
}

// Two questions may be put here, first about files the device cannot take, then about capacity.
// Files the user agrees to drop leave the queue through m_removedFiles and Add, so a caller
// holding its own copy of the lists must read them again afterwards. An empty queue passes at
// once, since deletions or playlists may still be due.
bool CHHUploadHelper::InternalVerifyTransferContinue()
{
    CLogScope scope(eLogHandheld, u"CHHUploadHelper::InternalVerifyTransferContinue");
    const CMediaInfoArray files = m_transferFiles;
    if (files.GetCount() == 0)
        return true;
    bool bContinue = true;
    std::vector<int> anRemove;
    CTransferStatusChecker* pChecker = GetStatusChecker();
    // Cleared when the first question is refused: the transfer is ending, so a second question
    // about space would serve nothing.
    bool bCheckCapacity = true;
    if (pChecker && pChecker->FinalSubmit(files)) {
        std::vector<int> anErrors;
        CWStringArray astrNames;
        for (int i = 0; i < files.GetCount(); ++i) {
            CWString strStatus;
            if (pChecker->GetFileStatus(files.GetFileAt(i), kTransferCheckDevice, strStatus, true) ==
                kTransferStatusReady)
                continue;
            bContinue = false;
            anErrors.push_back(files.GetKeyAt(i));
            const CWString strLine = CWString::FormatNew(u"%s - %s", files.GetFieldByNameAt(i, u"Name"), strStatus);
            astrNames.Add(strLine);
            scope.Log(u"%s", strLine);
        }
        if (!bContinue) {
            const CWString strReason = Translate(
                u"The most common reasons are files that are missing and file types that the device does not play.");
            if (ConfirmRemoveUntransferable(astrNames, files.GetCount(), strReason)) {
                for (int nKey : anErrors) {
                    // Keys of -1 and files that have left the current map are passed over, as
                    // there is nothing to look up for them.
                    if (nKey != -1 && GetCurrentFileMap() && GetCurrentFileMap()->GetFile(nKey))
                        anRemove.push_back(nKey);
                }
                bContinue = true;
            } else {
                bCheckCapacity = false;
            }
        }
    }
    if (bCheckCapacity && m_nAvailableAfterUpload < 0) {
        const CWString strText =
            CWString::FormatNew(
                Translate(u"You have attempted to transfer %s more media than can fit on your device.\r\n\r\n")
                    .GetString(),
                FormatByteSize(-m_nAvailableAfterUpload)) +
            Translate(u"Would you like files that don't fit to be automatically removed so that the transfer can "
                      u"continue?");
        if (AskMessageBox(strText, Translate(u"Over Capacity"), MB_YESNO, IDYES) == IDYES) {
            // Files are dropped from the end of the queue until the excess is covered. With 700
            // bytes too many and sizes of 300, 500 and 400, the last file leaves 300 to find, the
            // middle one brings it to -200, and the first file stays.
            int64_t nExcess = -m_nAvailableAfterUpload;
            for (int i = m_transferFiles.GetCount() - 1; i >= 0 && nExcess > 0; --i) {
                const int nKey = m_transferFiles.GetKeyAt(i);
                if (nKey != -1 && m_transferFiles.GetFileAt(i))
                    anRemove.push_back(nKey);
                if (static_cast<size_t>(i) < m_anFileSizes.size())
                    nExcess -= m_anFileSizes[static_cast<size_t>(i)];
            }
        } else {
            bContinue = false;
        }
    }
    // Runs even when the result is false: removals agreed to in the first question still apply
    // after the second is refused.
    if (!anRemove.empty()) {
        scope.Log(u"updating the queue because there are %d files to remove", static_cast<int>(anRemove.size()));
        for (int nKey : anRemove) {
            // Both checks can name the same file, so a key already in m_removedFiles is not
            // appended again.
            if (m_removedFiles.FindKey(nKey) < 0)
                m_removedFiles.Append(nKey);
        }
        (void)Add(nullptr, nullptr, false, false, true, true);
    }
    return bContinue;
}

// True means that a worker was started, not that anything has arrived; the outcome is read in
// OnUploadComplete. False means an empty queue or no worker.
bool CHHUploadHelper::UploadFiles()
{
    CLogScope scope(eLogHandheld, u"CHHUploadHelper::UploadFiles");
    if (!HasPendingChanges())
        return false;
    scope.Log(u"%s", GetStatusText());
    SHHUploadBatch batch;
    batch.transferFiles = m_transferFiles;
    batch.anFileSizes = m_anFileSizes;
    batch.anNeedsConversion = m_anNeedsConversion;
    batch.deleteFiles = m_deleteFiles;
    batch.anPlaylistIDs = m_anPlaylistIDs;
    // The old worker goes before the new one is made, because its destructor cancels its transfer,
    // clears the manager's active worker and deletes its temporary folder.
    m_spWorker.reset();
    m_spWorker = CreateHHUploadWorker(*m_pManager, std::move(batch));
    if (!m_spWorker)
        return false;
    // Start comes after the worker is stored in m_spWorker: the worker recognises its helper by
    // finding itself there.
    m_spWorker->Start();
    return true;
}

int CHHUploadHelper::OnUploadComplete()
{
    if (!m_spWorker)
        return 1;
    // Both flags are read before the reset, which destroys the worker that holds them.
    const bool bFinished = m_spWorker->HasFinished();
    const bool bCancelled = m_spWorker->IsUserCancelled();
    m_spWorker.reset();
    const CMediaInfoArray deviceFiles = m_pManager->GetDeviceFiles();
    int nOnDevice = 0;
    for (int i = 0; i < deviceFiles.GetCount(); ++i) {
        CMediaFile* pFile = deviceFiles.GetFileAt(i);
        nOnDevice += pFile && (pFile->GetSavedFlags() & kSavedDevice) != 0 ? 1 : 0;
    }
    LogLine(eLogHandheld, u"CHHUploadHelper::OnUploadComplete", u"Transfer ended: finished %d, %d device files",
            bFinished ? 1 : 0, nOnDevice);
    // A transfer that neither finished nor was cancelled by the user skips this, so its queue is
    // not reset and can be started again.
    if (bFinished || bCancelled) {
        (void)m_pManager->UpdateDeviceMemoryInfo();
        ResetQueues(false, true);
    }
    (void)PostHVCommandArgs(kHVCNotifyUploadFinished, 0);
    if (!bFinished) {
        // Stopped before the device was told anything (a refused check): the device's page
        // shows the user what is queued.
        if (CActionWindows* pActionWindows = bCancelled ? nullptr : GetActionWindows()) {
            const CWString strUID = m_pManager->GetDeviceUID();
            (void)pActionWindows->ShowPage(u"Handheld\\" + strUID, strUID, false, true, nullptr, true);
        }
        return 1;
    }
    const intptr_t nDevice = m_pManager->GetDeviceNumber() & 0xFFFF;
    // Files and playlists held back during the transfer become the next queue. They are copied and
    // the members cleared first, so Add reads from lists that nothing else refers to. Ejecting is
    // considered only when none are waiting, since the next upload needs the device.
    if (m_pendingFiles.GetCount() > 0 || !m_anPendingPlaylistIDs.empty()) {
        const CMediaInfoArray pending = m_pendingFiles;
        const std::vector<int> anPending = m_anPendingPlaylistIDs;
        m_pendingFiles.Clear();
        m_anPendingPlaylistIDs.clear();
        (void)Add(&pending, &anPending, true, false, true, false);
        CLogScope scope(eLogHandheld, u"CHHManager::Upload");
        (void)PostHVCommandArgs(kHVCHandheldUpload, nDevice);
    } else if (m_pManager->HasSyncSettings() && m_pManager->GetDescription().GetInt(u"EjectMode", 0) == 2) {
        (void)PostHVCommandArgs(kHVCHandheldEject, nDevice);
    }
    return 1;
}
