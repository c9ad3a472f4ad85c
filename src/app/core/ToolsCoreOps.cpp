// The tools core's other operations: the system report, CD drives, texts about files,
// deleting files and the image module's callbacks.

#include <memory>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/PlayerAccess.h"
#include "app/core/ToolHelpers.h"
#include "app/core/ToolsCore.h"
#include "core/ScopedLock.h"
#include "core/TextCleanup.h"
#include "core/TextFormat.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/databases/RemovableDB.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/FieldRef.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/stacks/FileStackHelper.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/Time.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/volumes/VolumeProvider.h"
#include "platform/window/Message.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileOps.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/MessageBox.h"
#include "system/tools/MessageBoxDesc.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

// The argument sent with this command varies by caller: DeleteFiles sends 6, or 22 after removing
// the top file of a stack, and the two image callbacks send 1.
constexpr int kToolsOpsUpdateView = 34007; // HVC_UPDATE_VIEW
constexpr int kToolsOpsNextTrack = 10003;

const char16_t* ToolsOpsYesNo(bool bYes)
{
    return bYes ? u"Yes" : u"No";
}

bool ToolsOpsPreference(int nId)
{
    // The default passed is 0, so a setting without a stored value reads as off and appears as
    // "No" in the system report.
    return GetSettingsHelper().Get(nId, 0) != 0;
}

// The CD drives the removable-media database of the current library knows; without a library,
// the optical drives of the machine.
CWStringArray ToolsOpsCDDrives()
{
    CWStringArray astrDrives;
    HVDB* pDatabase = GetHVDB();
    // A library with a removable-media database decides alone. If it knows no CD drives the result
    // is empty, and the machine's volumes are not consulted as a second choice.
    if (CRemovableDB* pRemovable = pDatabase ? pDatabase->GetRMDB() : nullptr) {
        CWStringArray astrAll;
        CWStringArray astrNames;
        // The call fills two lists but only the first is used. Its entries are the keys that
        // IsCDDrive and, in GetCDBurnerNames, IsWriterDrive are asked about.
        pRemovable->GetDriveLists(astrAll, astrNames);
        for (int i = 0; i < astrAll.GetCount(); ++i) {
            if (pRemovable->IsCDDrive(astrAll[i]))
                astrDrives.Add(astrAll[i]);
        }
        return astrDrives;
    }
    for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
        if (volume.m_bOptical)
            astrDrives.Add(volume.m_strDevice);
    }
    return astrDrives;
}

// The optical drives of the machine, by device.
std::vector<SVolumeInfo> ToolsOpsOpticalDrives()
{
    std::vector<SVolumeInfo> aDrives;
    for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
        if (volume.m_bOptical)
            aDrives.push_back(volume);
    }
    return aDrives;
}

HWND ToolsOpsMainFrame()
{
    return GetCommandFrameWindow();
}

// Returns null when there is no message box helper, so callers must test the pointer before they
// use it. The caller owns the display, and it goes away with the pointer at the latest.
std::unique_ptr<CBusyDisplay> ToolsOpsBusyDisplay(HWND hParent, const CWString& strText, int nDelayMs, int nFlags)
{
    CVXMessageBoxHelper* pHelper = GetMessageBoxHelper();
    if (!pHelper)
        return nullptr;
    return pHelper->CreateBusyDisplay(hParent, strText.GetString(), nDelayMs, nFlags, nullptr);
}

// Null when the list belongs to no database; DeleteFiles then gives up before it changes anything.
CMediaDatabase* ToolsOpsDatabaseOf(const CMediaInfoArray& files)
{
    HVDB* pDatabase = files.GetDatabase();
    return pDatabase ? pDatabase->GetMFDB() : nullptr;
}

bool ToolsOpsIsTVRecording(CMediaFile* pFile)
{
    // The comparison ignores case, so "ZAZ" counts as well as "zaz". DeleteFiles asks this only
    // for the trash mode, to decide whether its extra question is needed.
    const CWString strType = pFile->GetString(u"File Type");
    return strType.CompareNoCase(u"zaz") == 0 || strType.CompareNoCase(u"doz") == 0;
}

} // namespace

CWString CHVToolsCore::GetProductNameAndVersion()
{
    CProductInfo* pInfo = GetProductInfo();
    // Without product information the result is the separating blank alone, not an empty string.
    if (!pInfo)
        return CWString(u" ");
    return CWString(pInfo->GetProductName().c_str()) + u" " + CWString(pInfo->GetVersionText().c_str());
}

// Builds the report by appending only, so text already in strReport stays in front. Unlike
// GetRunningTools it is not passive: the getters it calls make the burn manager, the handheld
// engine and the plug-in tool when they do not exist yet.
void CHVToolsCore::GetSystemInfoReport(CWString& strReport)
{
    strReport += u"\r\nRipping / ";
    const std::vector<SVolumeInfo> aDrives = ToolsOpsOpticalDrives();
    for (const SVolumeInfo& drive : aDrives) {
        CWString strDescription = drive.m_strDevice;
        // The label is optional: a drive E: with the label Mix is listed as "E: (Mix)", one
        // without a label just as "E:".
        if (drive.m_strLabel.IsNotEmpty())
            strDescription += CWString(u" (") + drive.m_strLabel + u")";
        strReport += CWString(u"  ") + strDescription + u"\r\n";
    }
    if (aDrives.empty())
        strReport += u"  No CD drives found.\r\n";
    strReport += CWString::FormatNew(u"  Digital playback: %s /", ToolsOpsYesNo(ToolsOpsPreference(44)));
    strReport += CWString::FormatNew(u"  Get cover art: %s /", ToolsOpsYesNo(ToolsOpsPreference(47)));
    strReport += CWString::FormatNew(u"  Calc replay gain: %s /", ToolsOpsYesNo(ToolsOpsPreference(46)));
    strReport += CWString::FormatNew(u"  Copy volume: %d\r\n", g_PreferencesKey.ReadInt(u"Ripping - Volume", 100));
    strReport += CWString::FormatNew(u"  Eject after ripping: %s /", ToolsOpsYesNo(ToolsOpsPreference(49)));
    // The flag is read once and used for both placeholders, so the sound file's name appears only
    // after "Yes" and the second placeholder is filled with empty text after "No".
    const bool bSound = ToolsOpsPreference(50);
    strReport += CWString::FormatNew(u"  Play sound after ripping: %s  %s\r\n", bSound ? u"Yes  Soundfile: " : u"No",
                                     bSound ? GetSettingsHelper().GetString(51) : CWString());

    strReport += u"\r\nBurning /";
    CBurnManager* pWriters = GetCDWriters();
    const CWStringArray astrBurners = pWriters ? pWriters->GetDriveDescriptions() : CWStringArray();
    for (int i = 0; i < astrBurners.GetCount(); ++i)
        strReport += CWString(u"  ") + astrBurners[i] + u"\r\n";
    if (astrBurners.IsEmpty())
        strReport += u"  No burners found.\r\n";
    // Without a burn manager the default settings are printed, so the section keeps the same lines
    // whether or not burning is available.
    const SBurnerSettings settings = pWriters ? pWriters->GetBurnerSettings() : SBurnerSettings();
    strReport += CWString::FormatNew(u"  Test mode: %s /", ToolsOpsYesNo(settings.m_bTestMode));
    strReport += CWString::FormatNew(u"  Eject after writing: %s /", ToolsOpsYesNo(settings.m_bEject));
    strReport += CWString::FormatNew(u"  Direct decoding: %s /", ToolsOpsYesNo(settings.m_bDirectDecoding));
    strReport += CWString::FormatNew(u"  Write CD-Text: %s\r\n", ToolsOpsYesNo(settings.m_bWriteCDText));
    strReport += CWString::FormatNew(u"  Use playback settings: %s /", ToolsOpsYesNo(settings.m_bUsePlaybackSettings));

    if (CHHManagerMap* pEngine = GetHandheldEngine(true))
        strReport += CWString(u"\r\n\r\n") + pEngine->GetInfoReport();
    CInterfacePlugins* pPlugins = GetInterfacePlugins();
    // The whole section, heading included, depends on support for legacy plug-ins. Inactive
    // plug-ins are left out; an active one reads "Name (Active)" and, when also enabled, "Name
    // (Active/Enabled)".
    if (pPlugins && pPlugins->SupportsLegacyPlugins()) {
        strReport += u"Interface Plugins:\r\n";
        for (const CInterfacePlugins::SPlugin& plugin : pPlugins->GetPlugins()) {
            if (!plugin.m_bActive)
                continue;
            strReport += CWString(u"  ") + plugin.m_strName + u" (Active" + (plugin.m_bEnabled ? u"/Enabled" : u"") +
                         u")" + u"\r\n";
        }
    }
    strReport += u"\r\n\r\n";
}

// ---- CD drives

CDManager* CHVToolsCore::GetCDManager(const CWString& strErrorText)
{
    // LockGetTool takes the same lock again on this thread, which works only because m_lock is a
    // recursive mutex.
    std::lock_guard lock(m_lock);
    auto* pManager = static_cast<CDManager*>(LockGetTool(EHVTool::CDManager, true));
    // An empty strErrorText is how a caller asks for silence: a failure then shows only as the
    // null result.
    if (!pManager && strErrorText.IsNotEmpty())
        ShowMessageBox(strErrorText, Translate(CWString(u"Error")));
    return pManager;
}

// Uses Peek instead of the getters, so asking never makes a burn or rip manager; a manager that
// does not exist cannot be keeping a drive busy.
bool CHVToolsCore::IsDriveBusy(const CWString& strDrive, bool bCheckBurning, bool bCheckRipping)
{
    if (strDrive.IsEmpty()) {
        const CWStringArray astrDrives = ToolsOpsCDDrives();
        for (int i = 0; i < astrDrives.GetCount(); ++i) {
            // Blank entries must be skipped: an empty name means "every drive", so passing one on
            // would start this same loop again without end.
            if (astrDrives[i].IsNotEmpty() && IsDriveBusy(astrDrives[i], bCheckBurning, bCheckRipping))
                return true;
        }
        return false;
    }
    if (bCheckBurning) {
        if (auto* pWriters = Peek<CBurnManager>(EHVTool::CDWriters); pWriters && pWriters->IsDriveBusy(strDrive))
            return true;
    }
    if (bCheckRipping) {
        // The rip manager is asked only whether it is idle, not which drive it uses. While it
        // works, every drive name given here is reported busy if bCheckRipping is set.
        if (auto* pRip = Peek<CRipManager>(EHVTool::RipHelper); pRip && !pRip->IsIdle())
            return true;
    }
    return false;
}

// Refuses an empty name, although IsDriveBusy accepts one as "all drives", because a tray can be
// opened only for one particular drive. Burning and ripping both block the ejection.
bool CHVToolsCore::EjectDrive(const CWString& strDrive, bool bTestOnly)
{
    if (strDrive.IsEmpty() || IsDriveBusy(strDrive, true, true))
        return false;
    // The test stops before the CD manager is made or the drive opened. True therefore means that
    // nothing known here is using the drive, not that the tray will really open.
    if (bTestOnly)
        return true;
    CDManager* pManager = GetCDManager(Translate(CWString(u"Failed to create CD manager control.")));
    if (!pManager || !pManager->OpenDrive(strDrive))
        return false;
    // The result is kept in a variable so that the drive is released whether or not the tray
    // opened. ReleaseDrive pairs with the successful OpenDrive above; when that fails it is not
    // called.
    const bool bOpened = pManager->OpenTray();
    pManager->ReleaseDrive();
    return bOpened;
}

bool CHVToolsCore::GetCDBurnerNames(CWStringArray& astrNames)
{
    astrNames.RemoveAll();
    HVDB* pDatabase = GetHVDB();
    CRemovableDB* pRemovable = pDatabase ? pDatabase->GetRMDB() : nullptr;
    // Having no library is not treated as a failure: the result is true with an empty list, so
    // callers must look at the list to learn whether there are burners.
    if (!pRemovable)
        return true;
    const CWStringArray astrDrives = ToolsOpsCDDrives();
    for (int i = 0; i < astrDrives.GetCount(); ++i) {
        if (pRemovable->IsWriterDrive(astrDrives[i]))
            astrNames.Add(CWString::FormatNew(u"CD Burner (%s)", astrDrives[i]));
    }
    return true;
}

int CHVToolsCore::GetHandhelds(bool bWait, CWStringArray& astrDevices, int nOption1, int nOption2, bool bComplain)
{
    astrDevices.RemoveAll();
    // bWait decides more than the waiting: it is also the create flag. With false and no engine
    // made so far, the method returns 0 with an empty list and shows no message, even when
    // bComplain is set.
    CHHManagerMap* pEngine = GetHandheldEngine(bWait);
    if (!pEngine)
        return 0;
    if (bWait && pEngine->IsDetecting()) {
        std::unique_ptr<CBusyDisplay> spBusy = ToolsOpsBusyDisplay(
            nullptr, Translate(CWString(u"Searching for handhelds...")), 0, kBusyShowCancel);
        while (pEngine->IsDetecting()) {
            // Cancelling ends only the wait. The devices found up to then are still listed below,
            // and bComplain is cleared so that a user who cancelled is not told that no handheld
            // is available. Without a busy display there is no way to cancel, and the loop runs
            // until detection ends.
            if (spBusy && spBusy->IsCancelled()) {
                bComplain = false;
                break;
            }
            MSG msg;
            // The wait runs on the calling thread, so its window messages must be dispatched here.
            // Otherwise its windows would stop repainting and a press on the Cancel button could
            // not be handled.
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            // Gives up the processor between checks; without it the loop would spin at full load
            // until detection ends.
            Sleep(20);
        }
    }
    const int nResult = pEngine->GetDeviceList(astrDevices, nOption1, nOption2);
    if (bComplain && astrDevices.IsEmpty()) {
        const CWString strText =
            Translate(CWString(u"No handheld available.\r\n\r\n")) +
            Translate(CWString(u"Connect your handheld to the computer and turn it on.\r\n\r\n")) +
            Translate(CWString(u"If your handheld is still not detected, you can force device redetection here:\r\n")) +
            Translate(CWString(u"Options > Handheld > Device Management > Redetect Devices..."));
        ShowMessageBox(strText, Translate(CWString(u"Information")));
    }
    return nResult;
}

// ---- Texts about files

CWString CHVToolsCore::FormatFileCount(int nCount, bool bLowerCase)
{
    CHVFlavor* pFlavor = GetFlavor();
    const CWString strNoun = pFlavor ? pFlavor->GetFileNoun() : CWString(u"File");
    // Only a count of exactly 1 takes the singular, so 0 gives "0 Files". The number and noun are
    // joined before translation, and lower case is applied afterwards, to the translated text.
    CWString strText = Translate(
        CWString::FormatNew(u"%d %s", nCount, nCount == 1 ? strNoun : strNoun + CWString(u"s")));
    if (bLowerCase)
        strText.MakeLower();
    return strText;
}

// Works in two ways. A single file is described from its own fields, but only when bSingle is set
// and the list holds exactly one; any other list, including one file without bSingle, gets totals.
// A single entry that yields no file gives an empty string.
CWString CHVToolsCore::DescribeFiles(const CMediaInfoArray& files, bool bSingle, int nAlbumCount)
{
    if (bSingle && files.GetCount() == 1) {
        CMediaFile* pFile = files.GetFileAt(0);
        if (!pFile)
            return CWString();
        CWString strType = pFile->GetString(u"File Type");
        strType.MakeUpper();
        const bool bImage = pFile->GetString(u"Media Type").CompareNoCase(u"Image") == 0;
        // An image has no playing time, so its dimensions take that place, for example "1920x1080"
        // where a song would show "3:05".
        const CWString strExtent = bImage ? CWString::FormatNew(u"%sx%s", pFile->GetString(u"Width", kValueDisplay),
                                                                pFile->GetString(u"Height", kValueDisplay))
                                          : pFile->GetString(u"Duration", kValueDisplay);
        CWString strText = CWString::FormatNew(u"%s (%s - %s - %s)", pFile->GetString(u"Name"), strType, strExtent,
                                               pFile->GetString(u"File Size", kValueDisplay));
        const CWString strPath = pFile->GetString(u"Filename");
        // A name containing "://" is an address and not a path on disk, so the existence check is
        // skipped; otherwise each stream would be marked as not found.
        if (strPath.Find(u"://") < 0 && !FileExists(strPath))
            strText += u" (file not found)";
        CleanUpSeparators(strText);
        return strText;
    }

    int64_t nTotalSize = 0;
    double dTotalDuration = 0;
    // Without a database both totals stay 0, and the size and duration are then left out of the
    // brackets below.
    if (HVDB* pDatabase = files.GetDatabase()) {
        // One hold of the lock, the fields looked up once: the files may be the whole library.
        CScopedLock lock(pDatabase->GetLock());
        const CFieldRef fileSize(u"File Size");
        const CFieldRef duration(u"Duration");
        for (int i = 0; i < files.GetCount(); ++i) {
            if (CMediaFile* pFile = files.GetFileAt(i)) {
                nTotalSize += pFile->GetInt64(fileSize);
                dTotalDuration += pFile->GetNumber(duration);
            }
        }
    }
    CWStringArray astrParts;
    // The file count goes into the brackets only when albums lead the text. With nAlbumCount -1 it
    // is itself the leading text and would appear twice. An album count of 0 still counts as given
    // and yields "0 albums".
    if (nAlbumCount >= 0)
        astrParts.Add(FormatFileCount(files.GetCount(), false));
    if (nTotalSize > 0)
        astrParts.Add(FormatByteSize(nTotalSize));
    // The sum is kept as a floating-point number and cut to a whole one only here, so fractions
    // add up over the list: three files of 1.5 give 4, not 3.
    if (dTotalDuration > 0)
        astrParts.Add(FormatDuration(static_cast<int64_t>(dTotalDuration)));
    const CWString strBracket = CWString::FormatNew(u" (%s)", astrParts.Join(u" - "));
    CWString strText =
        nAlbumCount >= 0 ? CWString::FormatNew(u"%d album%s%s", nAlbumCount, nAlbumCount == 1 ? u"" : u"s", strBracket)
                         : CWString::FormatNew(u"%s%s", FormatFileCount(files.GetCount(), false), strBracket);
    CleanUpSeparators(strText);
    return strText;
}

int CHVToolsCore::ProcessFileLink(int /*nValue*/, CMediaFile* /*pFile*/, const CWString& /*strFieldName*/)
{
    CLogScope scope(eLogStore, u"CHVToolsCore::ProcessFileLink");
    return 0;
}

void CHVToolsCore::ImportDialogHook(void* /*pDialog*/, int /*nValue*/)
{
}

int CHVToolsCore::FileListCommandHook(void* /*pList*/, intptr_t /*nParam*/, intptr_t /*nExtra*/, bool bQuery)
{
    return bQuery ? 2 : 1;
}

// ---- Deleting files

SDeleteFilesRequest MakeDeleteFilesRequest(const CMediaInfoArray& files, HWND hParent, const CWString& strQuestion)
{
    SDeleteFilesRequest request;
    request.m_hParent = hParent;
    request.m_strQuestion = strQuestion;
    request.m_nFileCount = files.GetCount();
    CFileStackHelper stacks(files.GetDatabase());
    // Stops at the first stacked file, since that one settles both flags. With no stacked file
    // both keep their default of false.
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (pFile && stacks.IsStacked(pFile, false)) {
            request.m_bHasStackedFiles = true;
            request.m_bFirstStackedIsTop = CFileStackHelper::IsStackTop(pFile);
            break;
        }
    }
    return request;
}

// Settles the mode and asks all questions first, then removes the files as one change group and
// refreshes the views. Every return of false comes before the group is begun, so a refusal leaves
// the library as it was. The list itself may change: stacked files the user chose to include stay
// in it, even if a later question is declined.
bool CHVToolsCore::DeleteFiles(CMediaInfoArray& files, HWND hParent, bool bRefreshViews, bool bSkipPlayingFile,
                               bool bAsk, const CWString& strQuestion, int nMode)
{
    if (files.GetCount() == 0)
        return false;
    CMediaDatabase* pMFDB = ToolsOpsDatabaseOf(files);
    if (!pMFDB)
        return false;
    HVDB* pDatabase = files.GetDatabase();

    // Only the ask mode can open the dialog. A caller that passes 0, 1 or 2 gets that mode
    // directly, whatever bAsk says.
    if (nMode == kDeleteFilesAsk) {
        nMode = kDeleteFilesLibraryOnly;
        if (bAsk) {
            const SDeleteFilesRequest request = MakeDeleteFilesRequest(files, hParent ? hParent : ToolsOpsMainFrame(),
                                                                       strQuestion);
            CFileStackHelper stacks(pDatabase);
            const DeleteFilesDialog fnDialog = GetDeleteFilesDialog();
            SDeleteFilesAnswer answer;
            if (!fnDialog || !fnDialog(request, answer))
                return false;
            nMode = answer.m_nMode;
            if (answer.m_bIncludeStackedFiles) {
                // The count is fixed before the loop because the body appends to the same list;
                // testing against GetCount would make it visit the added stack members too.
                const int nSelected = files.GetCount();
                for (int i = 0; i < nSelected; ++i) {
                    CMediaFile* pFile = files.GetFileAt(i);
                    if (!pFile || !stacks.IsStacked(pFile, false) || stacks.LoadStack(pFile->GetKey(), true) != 1)
                        continue;
                    for (const auto& member : stacks.GetMembers())
                        files.Append(member.m_key);
                    files.Append(stacks.GetTopKey());
                }
                // Needed because whole stacks are appended: two selected files of one stack each
                // add all of its members and its top, and a selected file can itself be among
                // those added.
                files.RemoveDuplicates(false, CWString(), 0, 0);
            }
        }
    }
    // Checks the dialog's answer as well as the caller's argument. From here on the mode is 0, 1
    // or 2, which lets the choice of the removal mode below treat everything that is not 1 or 2 as
    // library only.
    if (nMode < kDeleteFilesLibraryOnly || nMode > kDeleteFilesToTrash)
        return false;

    if (nMode == kDeleteFilesToTrash) {
        for (int i = 0; i < files.GetCount(); ++i) {
            CMediaFile* pFile = files.GetFileAt(i);
            if (!pFile || !ToolsOpsIsTVRecording(pFile))
                continue;
            // Asked once, at the first recording found, and the answer stands for all of them.
            // Declining cancels the whole deletion, including the files that are not recordings.
            const int nAnswer = AskMessageBox(
                Translate(CWString(u"Television recording files can not be easily restored from the Trash. "
                                   u"They will be permanently deleted from the disk instead. Proceed?")),
                Translate(CWString(u"Confirm Action")), MB_YESNO, IDYES);
            if (nAnswer != IDYES)
                return false;
            break;
        }
    }

    std::unique_ptr<CBusyDisplay> spBusy = ToolsOpsBusyDisplay(GetUICore() ? ToolsOpsMainFrame() : nullptr,
                                                               Translate(CWString(u"Updating database...")), 250, 0);
    CMediaFileMap* pFileMap = pMFDB->GetFileMap();
    const bool bGroup = pFileMap->BeginChangeGroup();

    IHVPlayerAccess* pPlayer = GetPlayerAccess();
    // The player is moved to the next track before the removal, so that it is no longer on the
    // file when that goes. This is done only for a list of one file and only for the current zone;
    // a key of -1 means no current file and must not be compared.
    if (bSkipPlayingFile && files.GetCount() == 1 && pPlayer) {
        const int nZone = pPlayer->GetCurrentZoneIndex();
        CCurPlaylistDB* pPlaylist = pDatabase->GetCPLDB(nZone);
        const int nCurrentKey = pPlaylist ? pPlaylist->GetList().GetCurrentKey() : -1;
        if (nCurrentKey != -1 && nCurrentKey == files.GetKeyAt(0))
            pPlayer->SendZoneCommand(nZone, kToolsOpsNextTrack, 0);
    }

    // The library's own removal modes: the trash is its mode 2, a deletion its mode 3.
    const int nRemoveMode = nMode == kDeleteFilesFromDisk  ? kRemoveDelete
                            : nMode == kDeleteFilesToTrash ? kRemoveToTrash
                                                           : kRemoveFromLibrary;
    bool bRemovedStackTop = false;
    // The records are collected before the first removal, so the loop that removes them does not
    // look files up by index while the library is changing. Entries without a file are dropped
    // here.
    CDynArray<CMediaFile*> apRecords;
    for (int i = 0; i < files.GetCount(); ++i) {
        if (CMediaFile* pFile = files.GetFileAt(i))
            apRecords.Add(pFile);
    }
    for (CMediaFile* pFile : apRecords) {
        // Has to be read before the removal, while the record can still be asked. One stack top
        // among the files is enough to set the flag.
        if (CFileStackHelper::IsStackTop(pFile))
            bRemovedStackTop = true;
        pMFDB->RemoveFileAbsolute(pFile, nRemoveMode, true);
    }
    // Confirmed only when BeginChangeGroup returned true, so a call that did not get a group of
    // its own does not close one.
    if (bGroup)
        pFileMap->ConfirmChangeGroup(100);

    // Losing the top of a stack forces a refresh even when the caller asked for none, and its
    // argument 22 takes precedence over the usual 6.
    if (bRefreshViews || bRemovedStackTop)
        SendHVCommandArgs(kToolsOpsUpdateView, bRemovedStackTop ? 22 : 6);
    if (spBusy)
        spBusy->Destroy();
    return true;
}

// ---- The image module's callbacks

void CHVToolsCore::OnImageEditorDone(IVXImageEditor* pEditor, const CWString& strFileName, bool bSaved)
{
    // The record is refreshed only for a saved image that the library holds. The editor is let go
    // further down in either case, saved or not.
    if (bSaved) {
        CMediaDatabase* pMFDB = GetHVDB() ? GetHVDB()->GetMFDB() : nullptr;
        if (CMediaFile* pFile = pMFDB ? pMFDB->FindFile(strFileName, kSavedInLibrary) : nullptr) {
            pFile->RefreshFileInfo();
            PostHVCommandArgs(kToolsOpsUpdateView, 1);
        }
    }
    // Only the editor held by this core is deleted; one that a caller made for itself is left to
    // its owner. After the reset pEditor points to a deleted object, so the calling editor must
    // not touch its own members once this returns.
    if (pEditor && Peek<CHVTool>(EHVTool::ImageEditor) == pEditor)
        ResetTool(EHVTool::ImageEditor);
}

void CHVToolsCore::OnImageInfoEdited(IVXImageEditor* /*pEditor*/, const CWString& strFileName, const CWString& strInfo)
{
    CMediaDatabase* pMFDB = GetHVDB() ? GetHVDB()->GetMFDB() : nullptr;
    CMediaFile* pFile = pMFDB ? pMFDB->FindFile(strFileName, kSavedInLibrary) : nullptr;
    if (!pFile)
        return;
    pFile->SetString(u"Edit Info", strInfo, true);
    PostHVCommandArgs(kToolsOpsUpdateView, 1);
}

bool CHVToolsCore::TagFilesWithField(const CMediaInfoArray& files, const CWString& strField)
{
    HVDB* pDatabase = files.GetDatabase();
    CLibraryField* pField = pDatabase && files.GetCount() > 0 ? pDatabase->GetFieldArray()->FindField(strField)
                                                              : nullptr;
    if (!pField)
        return false;
    // The value the files share is offered; files that differ start empty.
    CWString strCommon = files.GetFieldByNameAt(0, strField);
    // Stops as soon as the common value is empty. "Rock", "Rock", "Jazz" ends empty at the third
    // file, and a first file without a value ends the search at once, even if the others agree.
    for (int i = 1; i < files.GetCount() && strCommon.IsNotEmpty(); ++i)
        if (files.GetFieldByNameAt(i, strField) != strCommon)
            strCommon.Empty();
    // One file is called by its name, several by their count in lower case, as in "Enter Genre
    // value for 12 files:".
    const CWString strTarget = files.GetCount() == 1 ? files.GetFieldByNameAt(0, u"Name")
                                                     : FormatFileCount(files.GetCount(), true);
    const CWString strSave = Translate(CWString(u"Save Changes"));
    const CWString strCancel = Translate(CWString(u"Cancel"));
    CMessageBoxDesc box;
    box.SetText(CWString::FormatNew(Translate(CWString(u"Enter %s value for %s:")).GetString(),
                                    pField->GetDisplayName(true).GetString(), strTarget.GetString()));
    box.AddButton(strSave);
    box.AddButton(strCancel);
    box.SetDefaultText(strSave);
    box.SetCancelText(strCancel);
    box.SetInputPrompt(strCommon);
    // Show is compared with the button's text, so the button and this test must use the same
    // translated string. Any other result, not just Cancel, leaves the files unchanged.
    if (box.Show() != strSave)
        return false;
    // Empty input is not a cancellation: it is written to every file like any other value, also
    // when the box started empty because the files differed.
    const CWString strValue = box.GetInputText();
    CMediaFileMap* pFileMap = pDatabase->GetFileMap();
    const bool bOwnGroup = pFileMap->BeginChangeGroup();
    for (int i = 0; i < files.GetCount(); ++i)
        if (CMediaFile* pFile = files.GetFileAt(i))
            pFile->SetString(strField, strValue, true);
    if (bOwnGroup)
        pFileMap->ConfirmChangeGroup(-1);
    LogLine(eLogGeneral, u"CHVToolsCore::TagFilesWithField", u"%s = '%s' on %d files", strField, strValue,
            files.GetCount());
    return true;
}
