// The burn manager between the burner page and a drive's burner: the queue's status line, the
// checks before a burn and its start, and clearing the queue.
#include <unistd.h>

#include <cmath>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "core/TextFormat.h"
#include "disc/burn/BurnCommands.h"
#include "disc/burn/BurnDialogs.h"
#include "disc/burn/BurnManager.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

// Caps the error lines in the message box; with 20 refused files, 15 are listed and one closing
// line says there are more.
constexpr int kMostListedFiles = 15;

// Holds the replaceable file check. The static inside the function is built on first use, so a
// checker can be installed at any point in startup, and an empty one means the built-in check
// applies.
BurnFileChecker& InstalledChecker()
{
    static BurnFileChecker s_fnCheck;
    return s_fnCheck;
}

std::function<int()>& InstalledCompleteAsker()
{
    static std::function<int()> s_fnAsk;
    return s_fnAsk;
}

// Gives 3725 seconds as "1:02:05" and 125 as "2:05". The value must not be negative, so
// GetQueueStatus flips the sign of an overrun before calling.
CWString TimeText(int nSeconds)
{
    return nSeconds >= 3600 ? CWString::FormatNew(u"%d:%02d:%02d", nSeconds / 3600, nSeconds / 60 % 60, nSeconds % 60)
                            : CWString::FormatNew(u"%d:%02d", nSeconds / 60, nSeconds % 60);
}

// Rounds to the nearest whole percent and does not cap it: 840 of 700 gives 120. A zero or
// negative whole gives 0, which also avoids the division.
int Percent(int64_t nPart, int64_t nWhole)
{
    return nWhole > 0
               ? static_cast<int>(std::floor(static_cast<double>(nPart) / static_cast<double>(nWhole) * 100.0 + 0.5))
               : 0;
}

} // namespace

void SetBurnFileChecker(BurnFileChecker fnCheck)
{
    InstalledChecker() = std::move(fnCheck);
}

// An installed checker decides alone. Without one, nMode is ignored and the file only has to have
// a path that this process may read; a null file has an empty path and is refused. The built-in
// check leaves strReason untouched on success.
bool IsFileBurnable(CMediaFile* pFile, int nMode, CWString& strReason)
{
    if (InstalledChecker())
        return InstalledChecker()(pFile, nMode, strReason);
    const CWString strPath = pFile ? pFile->GetString(u"Filename") : CWString();
    if (strPath.IsEmpty() || access(strPath.ToUtf8().c_str(), R_OK) != 0) {
        strReason = Translate(u"File missing");
        return false;
    }
    return true;
}

void SetBurnCompleteAsker(std::function<int()> fnAsk)
{
    InstalledCompleteAsker() = std::move(fnAsk);
}

int CHVBurnManager::ShowBurnCompleteDialog()
{
    return InstalledCompleteAsker() ? InstalledCompleteAsker()() : ShowBurnComplete();
}

// Both sizes round up, so a queue with any content never shows as 0: one byte gives 1 MB, and 61
// seconds give (61 + 59) / 60 = 2 min.
CWString FormatQueueSummary(int nFiles, bool bData, int nSeconds, int64_t nBytes)
{
    const CWString strSize = bData ? CWString::FormatNew(Translate(u"%d MB").GetString(),
                                                         static_cast<int>((nBytes + 0xFFFFF) / 0x100000))
                                   : CWString::FormatNew(Translate(u"%d min").GetString(), (nSeconds + 59) / 60);
    return CWString::FormatNew(u"%d %s - %s", nFiles, Translate(nFiles == 1 ? u"file" : u"files"), strSize);
}

// A capacity of -1, in seconds or bytes, means there is no disc to write to. Data burns take any
// other disc, while audio burns take only types 2 and 3. bDvdInAudioMode is set just for types 5
// to 9, so that the caller can explain the refusal; another refused type leaves it false.
bool HasUsableDisc(const SBurnQueueStatus& status, bool& bDvdInAudioMode)
{
    bDvdInAudioMode = false;
    if (status.nCapacitySeconds == -1 || status.nCapacityBytes == -1)
        return false;
    if (!status.bAudio)
        return true;
    if (status.nDiscType == 2 || status.nDiscType == 3)
        return true;
    bDvdInAudioMode = status.nDiscType >= 5 && status.nDiscType <= 9;
    return false;
}

// Parks a text under a fresh id so that it can be passed on as a number and fetched with TakeText.
int CHVBurnManager::StoreText(const CWString& strText)
{
    const int nId = m_nNextTextId++;
    m_mapTexts[nId] = strText;
    return nId;
}

// Hands the text out once: the entry is erased, so a second call with the same id, like an unknown
// id, returns an empty string.
CWString CHVBurnManager::TakeText(int nId)
{
    const auto it = m_mapTexts.find(nId);
    if (it == m_mapTexts.end())
        return CWString();
    CWString strText = it->second;
    m_mapTexts.erase(it);
    return strText;
}

// Fills status from the queue's files and the burner's totals, then builds the display line from a
// summary and a capacity part. False means the drive has no queue; a missing or unusable disc
// still returns true and is told in the text.
bool CHVBurnManager::GetQueueStatus(const CWString& strDrive, SBurnQueueStatus& status, bool bRefresh)
{
    // Clears what an earlier call left, since CheckQueueBeforeBurn and other callers read fields
    // that some paths below never set.
    status = SBurnQueueStatus();
    CWString strSummary = Translate(u"0 files");
    CWString strCapacity;
    CBurnQueue* pQueue = GetQueue(strDrive, true);
    if (!pQueue) {
        status.strText = Translate(u"Invalid drive");
        return false;
    }
    CMediaInfoArray files(GetHVDB());
    (void)pQueue->GetFiles(files, pQueue->GetRootFolder(), true, true);
    status.bHasFiles = files.GetCount() > 0;
    if (CCDWriterDlg* pBurner = GetBurner(strDrive, true)) {
        const SBurnStatus burn = pBurner->GetBurnStatus(bRefresh);
        status.nDiscType = burn.nDiscType;
        status.bAudio = burn.bAudio;
        status.nCapacityBytes = burn.nCapacityBytes;
        status.nCapacitySeconds = burn.nCapacitySeconds;
        status.nQueuedBytes = burn.nTotalBytes;
        status.nQueuedSeconds = burn.nTotalSeconds;
        strSummary = FormatQueueSummary(files.GetCount(), !status.bAudio, status.nQueuedSeconds, status.nQueuedBytes);
        bool bDvd = false;
        if (!HasUsableDisc(status, bDvd)) {
            // The order of these cases matters: the room left is only worked out for a usable disc
            // and a queue that fits the one-disc case. The first two cases leave nPercentUsed at
            // its initial value.
            strCapacity = CWString::FormatNew(Translate(u"Insert writable %s").GetString(),
                                              Translate(status.bAudio ? u"CD" : u"disc"));
        } else if (burn.nDiscCount > 1) {
            strCapacity = CWString::FormatNew(Translate(u" %d discs needed").GetString(), burn.nDiscCount);
        } else if (status.bAudio) {
            const int nLeft = status.nCapacitySeconds - status.nQueuedSeconds;
            strCapacity = nLeft >= 0
                              ? CWString::FormatNew(Translate(u"%s remaining").GetString(), TimeText(nLeft))
                              : CWString::FormatNew(Translate(u"%s Over Capacity").GetString(), TimeText(-nLeft));
            status.nPercentUsed = Percent(status.nQueuedSeconds, status.nCapacitySeconds);
        } else {
            // Over capacity also rounds up: one byte too many makes nFree -1, and (0xFFFFF + 1) /
            // 0x100000 shows 1 MB rather than 0.
            const int64_t nFree = status.nCapacityBytes - status.nQueuedBytes;
            strCapacity = nFree >= 0 ? CWString::FormatNew(Translate(u"%d MB available").GetString(),
                                                           static_cast<int>((nFree + 0xFFFFF) / 0x100000))
                                     : CWString::FormatNew(Translate(u"%d MB Over Capacity").GetString(),
                                                           static_cast<int>((0xFFFFF - nFree) / 0x100000));
            status.nPercentUsed = Percent(status.nQueuedBytes, status.nCapacityBytes);
        }
    }
    CHVFlavor* pFlavor = GetFlavor();
    status.strText = pFlavor ? pFlavor->JoinBurnStatusText(strSummary, strCapacity) : strSummary + u" - " + strCapacity;
    return true;
}

bool CHVBurnManager::HasQueuedFiles(const CWString& strDrive)
{
    CBurnQueue* pQueue = GetQueue(strDrive, true);
    return pQueue && !pQueue->IsFolderEmpty(pQueue->GetRootFolder(), true);
}

// The cheap test, which shows no message: a burner that is not busy and at least one queued file
// in any folder.
bool CHVBurnManager::CanStartBurn(const CWString& strDrive)
{
    CCDWriterDlg* pBurner = GetBurner(strDrive, true);
    return pBurner && !pBurner->IsBusy(false, nullptr) && HasQueuedFiles(strDrive);
}

// Not a silent query: it can open the message box of CheckUnburnableTracks and sends its status
// command.
bool CHVBurnManager::CanBurnQueue(const CWString& strDrive)
{
    return CheckUnburnableTracks(strDrive);
}

// Tests every queued file, subfolders included, and tells the user which ones are refused. An
// empty queue passes, because nothing was refused.
bool CHVBurnManager::CheckUnburnableTracks(const CWString& strDrive)
{
    CCDWriterDlg* pBurner = GetBurner(strDrive, true);
    CBurnQueue* pQueue = GetQueue(strDrive, true);
    if (!pBurner || !pQueue)
        return false;
    CMediaInfoArray files(GetHVDB());
    (void)pQueue->GetFiles(files, pQueue->GetRootFolder(), true, true);
    const int nMode = pBurner->GetCDType() == 0 ? 0 : 1;
    CWStringArray astrLines;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        CWString strReason;
        if (IsFileBurnable(pFile, nMode, strReason))
            continue;
        // The number is the file's place in the whole queue, counted from 1, so the listed numbers
        // can have gaps. A null file gets a line with blank names.
        astrLines.Add(CWString::FormatNew(u"   %d. %s - %s", i + 1, pFile ? pFile->GetString(u"Artist") : CWString(),
                                          pFile ? pFile->GetString(u"Name") : CWString()));
    }
    const int nBad = astrLines.GetCount();
    if (nBad > 0) {
        CWString strText;
        // The list is only useful when some files can be burned; when all are refused, a general
        // text replaces it.
        if (nBad < files.GetCount()) {
            const CWString strFormat =
                Translate(u"The following %s cannot be burned.  Common errors include insufficient rights or "
                          u"unsupported file types.\r\n\r\n") +
                Translate(u"Errors:\r\n");
            CWStringArray astrShown;
            for (int i = 0; i < nBad && i < kMostListedFiles; ++i)
                astrShown.Add(astrLines[i]);
            // The count covers all refused files, including those beyond the listed ones.
            strText = CWString::FormatNew(strFormat.GetString(), FormatCount(nBad, u"item", u"s")) +
                      astrShown.Join(u"\r\n");
            if (nBad > kMostListedFiles)
                strText += u"\r\n" + Translate(u"<too many items to display>");
        } else {
            strText = Translate(u"None of the tracks can be burned.\r\n") +
                      Translate(u"Common errors include insufficient rights or unsupported file types.");
        }
        ShowMessageBox(strText, Translate(u"Information"));
    }
    (void)SendHVCommandArgs(kBurnFileStatusChanged, -1);
    // The status command above goes out on success too, so file states are announced after each
    // check.
    return nBad == 0;
}

// Runs the checks in order and starts the burn when all pass, returning what StartBurn returns.
// bCheckFailed becomes true only when files were refused; a busy drive, a missing disc or a user
// who backs out returns false with it still false.
bool CHVBurnManager::CheckQueueBeforeBurn(const CWString& strDrive, bool& bCheckFailed)
{
    for (;;) {
        bCheckFailed = false;
        CCDWriterDlg* pBurner = GetBurner(strDrive, true);
        if (!pBurner || !CanStartBurn(strDrive))
            return false;
        pBurner->ApplyDriveSettings();
        // Asks for a refreshed status on each pass, because the user may have changed the disc at
        // the prompt below.
        SBurnQueueStatus status;
        (void)GetQueueStatus(strDrive, status, true);
        if (!status.bHasFiles) {
            ShowMessageBox(
                Translate(u"There are no files queued.  Drag files to the Action Window to add them to the queue."),
                Translate(u"No Files Queued"));
            return false;
        }
        if (!CheckUnburnableTracks(strDrive)) {
            bCheckFailed = true;
            return false;
        }
        bool bDvd = false;
        if (!HasUsableDisc(status, bDvd)) {
            const CWString strInsert = Translate(status.bAudio ? u"Please insert a blank CD now."
                                                               : u"Please insert a blank disc now.");
            const CWString strText =
                bDvd
                    ? CWString::FormatNew(
                          u"%s\r\n%s",
                          Translate(u"It appears that you have DVD media in your drive. Audio burns require CD media."),
                          strInsert)
                    : strInsert;
            if (AskMessageBox(strText, Translate(u"Blank Media Needed"), MB_OKCANCEL, IDCANCEL) != IDOK)
                return false;
            // OK does not mean a disc is in: everything is checked again, and the prompt returns
            // until a usable disc is found or the user cancels.
            continue;
        }
        CHVFlavor* pFlavor = GetFlavor();
        // Only a real audio burn is confirmed through the flavor, where any answer but 0 stops it.
        // Data burns and test writes go straight on.
        if (status.bAudio && !pBurner->IsTestWrite() && pFlavor && pFlavor->ConfirmStartBurn(status.strText) != 0)
            return false;
        LogLine(eLogGeneral, u"CBurnManager::CheckQueueBeforeBurn", u"Starting the burn on %s: %s", strDrive,
                status.strText);
        return pBurner->StartBurn();
    }
}

// Cancels the burn before asking, so the files are removed only after that request. True means the
// drive has a burner and a queue, not that the queue was emptied; answering No keeps the files and
// also returns true.
bool CHVBurnManager::ClearQueue(const CWString& strDrive)
{
    CCDWriterDlg* pBurner = GetBurner(strDrive, true);
    CBurnQueue* pQueue = GetQueue(strDrive, true);
    if (!pBurner || !pQueue)
        return false;
    pBurner->SetStatusText(Translate(u"Cancelling..."));
    (void)pBurner->CancelBurn();
    if (AskMessageBox(Translate(u"Do you want to clear the burn queue?"), Translate(u"Confirm Action"), MB_YESNO,
                      IDNO) == IDYES) {
        pQueue->RemoveFolder(pQueue->GetRootFolder(), true);
        (void)SendHVCommandArgs(kBurnRefreshViews, 0);
    } else {
        (void)SendHVCommandArgs(kBurnFileStatusChanged, -1);
    }
    return true;
}
