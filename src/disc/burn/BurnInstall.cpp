// The burning services as the rest of the program reaches them: the tools core's CD writers,
// the job pages' burn jobs, the queue of a writer drive as its disc view lists it, its files'
// queue names and discs in the list's columns, the stdio: pseudo-drives of HALVORA_STDIO_WRITER
// among the machine's drives, the writer detection at start-up, and the disc label export
// that Send To > VO Vozover and the Tools menu's label tool run.
#include <map>
#include <memory>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/frame/LoaderThread.h"
#include "disc/burn/BurnDialogs.h"
#include "disc/burn/BurningPageWriters.h"
#include "disc/burn/BurnManager.h"
#include "disc/burn/BurnTranscoder.h"
#include "disc/burn/CDWriterDriveList.h"
#include "disc/burn/LabelExport.h"
#include "library/databases/RemovableDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/base/Time.h"
#include "platform/disc/CdWriter.h"
#include "platform/volumes/VolumeProvider.h"
#include "platform/window/UiThread.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListCellServices.h"
#include "ui/main/handlers/HandlerServices.h"
#include "ui/main/jobpages/DiscAnalyzer.h"
#include "ui/main/jobpages/JobPageMenuSections.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/transfer/DropMachinery.h"

namespace {

// Null until the tools core exists, so callers in this file test the result. The cast holds
// because InstallBurnManager registers a creator for EHVTool::CDWriters that makes a
// CHVBurnManager; another class registered there would break it.
CHVBurnManager* Manager()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? static_cast<CHVBurnManager*>(pTools->GetCDWriters()) : nullptr;
}

CCDWriterDlg* Burner(const CWString& strDrive)
{
    CHVBurnManager* pManager = Manager();
    return pManager ? pManager->GetBurner(strDrive, true) : nullptr;
}

CBurnFolderLayout* Queue(const CWString& strDrive)
{
    CHVBurnManager* pManager = Manager();
    return pManager ? pManager->GetQueue(strDrive, true) : nullptr;
}

// "<disc>:<name on the disc>" of each queued file, for the log.
CWString QueueText(CBurnQueue& queue)
{
    // Without a manager the files are still gathered, but no row yields burn data and the text
    // comes out empty.
    CHVBurnManager* pManager = Manager();
    CMediaInfoArray files(GetHVDB());
    (void)queue.GetFiles(files, queue.GetRootFolder(), true, true);
    CWStringArray astrEntries;
    for (int i = 0; i < files.GetCount(); ++i) {
        // The burn data is found through a row of the array that GetFiles filled, not through the
        // file alone. Rows without data are left out of the log text.
        const CBurnQueueData* pData = pManager ? pManager->GetBurnQueueDataAt(files, i, false) : nullptr;
        if (pData)
            astrEntries.Add(pData->strDiscNumbers + u":" + pData->strDiscName);
    }
    return astrEntries.Join(u", ");
}

// A dropped folder's path ("Live/2001/") as a layout path below a folder ("Live\2001\").
CWString LayoutRelative(const CWString& strPath)
{
    CWString strOut = strPath;
    // The slashes are turned before the trim, so a leading "/" is also taken off: "/Live/2001/"
    // becomes "\Live\2001\" and then "Live\2001\". The result can then be put straight behind a
    // folder that ends in a backslash. An empty path stays empty.
    strOut.Replace(u"/", u"\\");
    strOut.TrimLeftSet(u"\\");
    return strOut;
}

// A writer without a disc type takes the one last chosen; its type, -1 when none ever was.
int AdoptStoredDiscType(CCDWriterDlg& burner)
{
    // -1 stands for "no type yet"; a type already set on the burner wins over the stored one.
    if (burner.GetCDType() != -1)
        return burner.GetCDType();
    // Without an open preferences key the result is the same as for a value that was never stored,
    // and the burner is left untouched.
    const int nStored = g_PreferencesKey.IsOpen() ? g_PreferencesKey.ReadInt(u"Burning - CD Type", -1) : -1;
    if (nStored >= 0) {
        burner.SetCDType(nStored);
        // The settings are applied after the type is set, as in AddToQueue and PrepareWriter.
        burner.ApplyDriveSettings();
    }
    return burner.GetCDType();
}

// The layout is updated once the change is done. A change of files tells the views; the notice
// is posted: it re-populates the tree, whose item may be the one that made the change. A new or
// renamed folder holds no new files, and the tree that made it shows it already.
template <typename FChange>
void LayoutChanged(CBurnQueue& queue, const CWString& strWhat, const CWString& strFolder, bool bFilesChanged,
                   FChange fnChange)
{
    // The change runs here, before the function returns, which is why callers may pass lambdas
    // that capture their locals by reference. The update and the notice come after it, so a
    // handler of the notice finds the finished layout.
    fnChange();
    LogLine(eLogGeneral, u"CBurnFolderLayout", u"Folder %s %s", strFolder, strWhat);
    queue.Update(false, 0);
    if (bFilesChanged)
        (void)PostHVCommandArgs(kNotifyBurnQueueChanged, 0);
}

// Answers the job pages' questions by looking up the manager, burner or queue anew in each call
// that needs one; no such pointer is kept between calls. Where the lookup fails, the methods
// return an empty text, false or an empty list, or do nothing. The one state held here is the
// mount table of IsOnWriterDisc.
class CBurnJobs final : public IBurnJobs {
public:
    CWString GetProgressText(const CWString& strDrive) override
    {
        CCDWriterDlg* pBurner = Burner(strDrive);
        return pBurner ? pBurner->GetProgressText() : CWString();
    }
    CWString GetStatusText(const CWString& strDrive) override
    {
        CCDWriterDlg* pBurner = Burner(strDrive);
        return pBurner ? pBurner->GetStatusText() : CWString();
    }
    void CancelBurn(const CWString& strDrive) override
    {
        if (CCDWriterDlg* pBurner = Burner(strDrive))
            (void)pBurner->CancelBurn();
    }
    CWString TakeText(int nId) override
    {
        CHVBurnManager* pManager = Manager();
        return pManager ? pManager->TakeText(nId) : CWString();
    }
    // False has two meanings: the drive is unknown, and strStatus then reads "Invalid drive", or
    // the drive is known but its queue holds no files, and strStatus is then the queue's own text.
    bool GetQueueStatus(const CWString& strDrive, CWString& strStatus) override
    {
        CHVBurnManager* pManager = Manager();
        SBurnQueueStatus status;
        if (!pManager || !pManager->GetQueueStatus(strDrive, status, true)) {
            strStatus = Translate(u"Invalid drive");
            return false;
        }
        strStatus = status.strText;
        return status.bHasFiles;
    }
    bool IsTestMode() override { return CCDWriterDriveList().m_nTestMode != 0; }
    bool CheckQueueBeforeBurn(const CWString& strDrive, bool& bShowDrive) override
    {
        // Set before the manager is looked up, so the caller has a defined value even when there
        // is no manager.
        bShowDrive = false;
        CHVBurnManager* pManager = Manager();
        return pManager && pManager->CheckQueueBeforeBurn(strDrive, bShowDrive);
    }
    bool IsWaitingForDownloads(const CWString&) override { return false; }
    // Settles the writer's disc type first, then adds the files at the root of the queue, and
    // lastly names them. The type must be known before the naming step, which is left out for type
    // 0, the audio CD.
    bool AddToQueue(const CWString& strDrive, const CMediaInfoArray& files) override
    {
        CCDWriterDlg* pBurner = Burner(strDrive);
        CBurnQueue* pQueue = Queue(strDrive);
        if (!pBurner || !pQueue)
            return false;
        // A drive whose disc type was never chosen takes the last one used, else what the files ask.
        if (AdoptStoredDiscType(*pBurner) == -1) {
            // SelectBurnMode gives 1 or -1, and -1 becomes type 0 here: ten audio files make an
            // audio CD, while nine audio files and one video make a data disc.
            pBurner->SetCDType(SelectBurnMode(files) == 1 ? 1 : 0);
            pBurner->ApplyDriveSettings();
        }
        // Receives the files this call adds, so the templates below name these and leave the names
        // of files queued earlier as they are.
        CMediaInfoArray added(GetHVDB());
        const int nAdded = pQueue->AddFiles(files, pQueue->GetRootFolder(), false, CWString(), &added);
        // A data disc's files take their folders and names from the burner's templates.
        if (nAdded > 0 && pBurner->GetCDType() != 0)
            pBurner->BuildDiscFileNames(added, nullptr, CWString());
        LogLine(eLogGeneral, u"CBurnQueue::AddFiles", u"%d files queued on %s, %d discs: %s", pQueue->GetFileCount(),
                strDrive, pQueue->GetDiscsNeeded(), QueueText(*pQueue));
        // The notice goes out also when no file was added; the disc type may have changed above
        // even then.
        SendHVCommandArgs(kNotifyBurnQueueChanged, 0);
        return nAdded > 0;
    }
    // The start page closes also when its burn has just started: a running burn keeps its queue
    // (the progress page cancels it).
    void ConfirmClearQueue(const CWString& strDrive) override
    {
        CHVBurnManager* pManager = Manager();
        // The same test as in IsBurning. Without it, closing the start page would empty the queue
        // of the burn it has just started.
        if (pManager && !pManager->IsDriveBusy(strDrive, false, nullptr))
            (void)pManager->ClearQueue(strDrive);
    }
    CWString GetFirstUsableDrive() override
    {
        CHVBurnManager* pManager = Manager();
        return pManager ? pManager->GetDefaultWriterDrive() : CWString();
    }
    std::vector<std::pair<CWString, CWString>> GetBurners() override
    {
        // The first text of a pair is the drive as the other methods take it, the second is for
        // display. An untranslated "Drive %s" turns "E:" into the pair "E:" and "Drive E:". A
        // translation has to keep exactly one %s, since one argument is passed.
        std::vector<std::pair<CWString, CWString>> aBurners;
        for (const CCDWriterDrive& drive : CCDWriterDriveList().GetDrives())
            aBurners.emplace_back(drive.strDriveLetter,
                                  CWString::FormatNew(Translate(u"Drive %s").GetString(), drive.strDriveLetter));
        return aBurners;
    }
    // True as soon as one writer has a type. It looks at the burners alone and does not adopt the
    // stored type, so it can be false while the preferences hold one.
    bool HasChosenDiscType() override
    {
        CHVBurnManager* pManager = Manager();
        if (!pManager)
            return false;
        for (CCDWriterDlg* pBurner : pManager->GetWriterList()) {
            if (pBurner->GetCDType() != -1)
                return true;
        }
        return false;
    }
    // Gives 1 at the first file that is missing or whose media type is not "Audio", and -1 when
    // there is no such file, which includes an empty list. The -1 means that nothing calls for a
    // data disc; it is not a disc type to hand to SetCDType.
    int SelectBurnMode(const CMediaInfoArray& files) override
    {
        for (int i = 0; i < files.GetCount(); ++i) {
            CMediaFile* pFile = files.GetFileAt(i);
            if (!pFile || pFile->GetString(u"Media Type") != u"Audio")
                return 1;
        }
        return -1;
    }
    bool HasEncoder(const CWString& strEncoder) override
    {
        for (const CWString& strName : CEncoderManager::ListEncoderNames()) {
            if (strName == strEncoder)
                return true;
        }
        return false;
    }
    int GetTranscodeFormat() override { return CBurnTranscodeOptions().GetAudioFormat(); }
    // The drive is not used: the format is one setting shared by the writers. It has to be
    // selected on the options object before the object is told to save.
    void SaveTranscoding(const CWString&, int nFormat) override
    {
        CBurnTranscodeOptions transcoder;
        (void)transcoder.SelectAudioFormat(nFormat);
        transcoder.SaveAudioFormat();
    }
    bool ShowTranscodingOptions(HWND) override { return ShowBurnTranscodingOptions(); }
    bool GetCloseDisc() override { return CCDWriterDriveList().m_nCloseDisc != 0; }
    void SetCloseDisc(bool bClose) override
    {
        // With the preferences closed the choice is dropped without a message.
        if (g_PreferencesKey.IsOpen())
            g_PreferencesKey.WriteInt(u"Burning - Close Disc", bClose ? 1 : 0);
    }
    bool PrepareWriter(const CWString& strDrive, int nDiscType, const CWString& strDiscName) override
    {
        CCDWriterDlg* pBurner = Burner(strDrive);
        if (!pBurner)
            return false;
        pBurner->SetCDType(nDiscType);
        pBurner->SetDiscName(strDiscName);
        // Comes last, once both the type and the name are set on the burner.
        pBurner->ApplyDriveSettings();
        return true;
    }
    // Differs from IsBurning in the second argument of IsDriveBusy, which is true here.
    // bQueueState is an output that this implementation sets to false in every case.
    bool IsWriterBusy(const CWString& strDrive, bool& bQueueState) override
    {
        bQueueState = false;
        CHVBurnManager* pManager = Manager();
        return pManager && pManager->IsDriveBusy(strDrive, true, nullptr);
    }
    bool IsBurning(const CWString& strDrive) override
    {
        CHVBurnManager* pManager = Manager();
        return pManager && pManager->IsDriveBusy(strDrive, false, nullptr);
    }
    bool HasQueueEntry(const CWString&, int nEntry) override
    {
        CHVBurnManager* pManager = Manager();
        // Entry numbers start at 1; zero and negative numbers are refused before the manager is
        // searched. The drive is not used, because the manager finds an entry by its number alone.
        return pManager && nEntry > 0 && pManager->FindBurnQueueData(nEntry);
    }
    void RemoveQueueEntry(const CWString& strDrive, int nEntry) override
    {
        CHVBurnManager* pManager = Manager();
        CBurnQueue* pQueue = Queue(strDrive);
        // The manager resolves the number, and the drive decides which queue the entry is taken
        // from. If the manager, the queue or the entry is missing, nothing happens.
        if (const CBurnQueueData* pData = pManager && pQueue ? pManager->FindBurnQueueData(nEntry) : nullptr)
            pQueue->RemoveFile(*pData, nullptr);
    }
    // Builds a list of the queued files in the wanted order and lets the folders of the queue sort
    // themselves by it. Numbers whose entry no longer exists are skipped, so a list that is
    // slightly out of date still works.
    void SetQueueOrder(const CWString& strDrive, const std::vector<int>& anEntries) override
    {
        CHVBurnManager* pManager = Manager();
        CBurnQueue* pQueue = Queue(strDrive);
        if (!pManager || !pQueue)
            return;
        CMediaInfoArray order(GetHVDB());
        for (const int nEntry : anEntries) {
            const CBurnQueueData* pData = pManager->FindBurnQueueData(nEntry);
            if (!pData)
                continue;
            order.Append(pData->nFileKey);
            // The entry number is written on the row just appended, hence the count minus one. It
            // ties the row to one queue entry and not just to a file: for entries 7 and 3 of the
            // same file, both rows have the same key but carry "7" and "3".
            order.SetFilePropertyAt(order.GetCount() - 1, kBurnQueueDataProperty, CWString::FormatNew(u"%d", nEntry));
        }
        // Each folder gets the complete order, including entries that lie in other folders.
        for (const CWString& strFolder : pQueue->GetSubfolders(pQueue->GetRootFolder()))
            pQueue->ReorderFolder(strFolder, order);
    }
    void SaveQueue(const CWString& strDrive) override
    {
        if (CBurnQueue* pQueue = Queue(strDrive))
            pQueue->Update(true, 0);
    }
    // For each writer, being on its disc counts before being in its queue. A later writer with a
    // text replaces the text of an earlier one: a file on the disc in the first writer and queued
    // on the second shows the second's queue status.
    CWString GetQueueStatusOf(CMediaFile* pFile) override
    {
        CHVBurnManager* pManager = Manager();
        CWString strStatus;
        if (!pManager || !pFile)
            return strStatus;
        for (CCDWriterDlg* pBurner : pManager->GetWriterList()) {
            CWString strText;
            if (IsOnWriterDisc(pFile->GetString(u"Filename"), pBurner->GetDrive()))
                strText = Translate(u"On Disc");
            else if (const CBurnQueue* pQueue = pBurner->GetBurnQueue(false))
                (void)pQueue->GetFileStatus(pFile, strText);
            if (strText.IsNotEmpty())
                strStatus = strText;
        }
        return strStatus;
    }
    // Asks the writers that are burning. nIndex is the row in the caller's list and may be out of
    // range or belong to another file; the key check below decides whether it can be used.
    CWString GetBurnStatusOf(CMediaFile* pFile, int nIndex) override
    {
        CHVBurnManager* pManager = Manager();
        CWString strStatus;
        if (!pManager || !pFile)
            return strStatus;
        for (CCDWriterDlg* pBurner : pManager->GetWriterList()) {
            if (!pBurner->IsBusy(false, nullptr))
                continue;
            const CMediaInfoArray& burnList = pBurner->GetBurnList();
            // When the row of the burn list holds this very file, its status is read by position,
            // so a file burned twice shows the state of its own track. Otherwise the key has to
            // do. For example, row 4 of a burn list with three tracks falls back to the key.
            const bool bAtRow = nIndex >= 0 && nIndex < burnList.GetCount() &&
                                burnList.GetKeyAt(nIndex) == pFile->GetKey();
            CWString strText = bAtRow ? pBurner->GetTrackStatusText(nIndex)
                                      : pBurner->GetTrackStatusTextByKey(pFile->GetKey());
            if (strText.IsNotEmpty())
                strStatus = strText;
        }
        return strStatus;
    }

    // Gives kBurnNoWriter without a burner, -1 when no type was ever chosen, 0 for an audio CD and
    // 1 for data. Asking can change the burner, because a writer without a type takes on the
    // stored one.
    int GetWriterMode(const CWString& strDrive) override
    {
        CCDWriterDlg* pBurner = Burner(strDrive);
        if (!pBurner)
            return kBurnNoWriter;
        // Every data format is a data disc.
        const int nType = AdoptStoredDiscType(*pBurner);
        // Types above 1 are folded into 1, so type 3 is reported as 1, while -1 and 0 pass
        // unchanged.
        return nType > 1 ? 1 : nType;
    }
    CWString GetWriterDiscName(const CWString& strDrive) override
    {
        CCDWriterDlg* pBurner = Burner(strDrive);
        return pBurner ? pBurner->GetDiscName() : CWString();
    }
    void SetWriterDiscName(const CWString& strDrive, const CWString& strName) override
    {
        if (CCDWriterDlg* pBurner = Burner(strDrive))
            pBurner->SetDiscName(strName);
    }
    bool HasLayoutFolder(const CWString& strDrive, const CWString& strFolder) override
    {
        CHVBurnManager* pManager = Manager();
        CBurnQueue* pQueue = pManager ? pManager->GetQueue(strDrive, false) : nullptr;
        return pQueue && pQueue->HasFolder(strFolder);
    }
    CWStringArray GetLayoutFolders(const CWString& strDrive, const CWString& strFolder) override
    {
        CHVBurnManager* pManager = Manager();
        CBurnQueue* pQueue = pManager ? pManager->GetQueue(strDrive, false) : nullptr;
        CWStringArray astrOut;
        if (!pQueue)
            return astrOut;
        // The parent is brought into the layout's form first, so that the comparison below
        // recognises it in the list.
        const CWString strParent = BurnFolderPath(strFolder);
        for (const CWString& strPath : pQueue->GetSortedSubfolders(strParent)) {
            // The folder asked about is kept out of its own list of subfolders, whatever the case
            // of its letters.
            if (strPath.CompareNoCase(strParent) != 0)
                astrOut.Add(strPath);
        }
        return astrOut;
    }
    void AddLayoutFolder(const CWString& strDrive, const CWString& strFolder) override
    {
        if (CBurnQueue* pQueue = Queue(strDrive))
            LayoutChanged(*pQueue, u"added", strFolder, false, [&] { pQueue->AddFolder(BurnFolderPath(strFolder)); });
    }
    void RemoveLayoutFolder(const CWString& strDrive, const CWString& strFolder) override
    {
        if (CBurnQueue* pQueue = Queue(strDrive))
            LayoutChanged(*pQueue, u"removed", strFolder, true, [&] { pQueue->RemoveFolder(strFolder, true); });
    }
    void RenameLayoutFolder(const CWString& strDrive, const CWString& strOld, const CWString& strNew) override
    {
        if (CBurnQueue* pQueue = Queue(strDrive))
            LayoutChanged(*pQueue, u"renamed to " + strNew, strOld, false,
                          [&] { pQueue->RenameFolder(strOld, strNew); });
    }
    // Sorts the dropped rows into two groups. Rows that already lie in a folder of a data disc's
    // queue are moved at once; the rest are collected by target folder and then added. Returns
    // true once the drop was accepted, even if it brought no files.
    bool DropOnLayout(const CWString& strDrive, const CWString& strFolderIn, const CMediaInfoArray& filesIn,
                      const CWStringArray& astrNames) override
    {
        CHVBurnManager* pManager = Manager();
        CCDWriterDlg* pBurner = Burner(strDrive);
        CBurnQueue* pQueue = Queue(strDrive);
        // A writer that still has no type after the stored one was tried refuses the drop.
        // AddToQueue differs here: it picks a type from the files.
        if (!pManager || !pBurner || !pQueue || AdoptStoredDiscType(*pBurner) == -1)
            return false;
        const bool bData = pBurner->GetCDType() > 0;
        const CWString strFolder = BurnFolderPath(strFolderIn);
        const bool bAtRoot = strFolder.CompareNoCase(pQueue->GetRootFolder()) == 0;
        CMediaInfoArray files(filesIn);
        CMediaInfoArray added(GetHVDB());
        // A data disc keeps the dropped folders' structure below the folder; an audio CD has none.
        std::map<CWString, CMediaInfoArray> mapNew;
        LayoutChanged(*pQueue, u"dropped on", strFolder, true, [&] {
            if (bData) {
                // The folders are made before any file is placed, and from their names, so a
                // dropped folder without files gets its place too.
                for (const CWString& strName : astrNames)
                    pQueue->AddFolder(strFolder + LayoutRelative(strName));
            }
            for (int i = 0; i < files.GetCount(); ++i) {
                // strFolder "X\" and the drop path "Live/2001/" make "X\Live\2001\". A file
                // dropped by itself has an empty drop path and lands in strFolder. On an audio CD
                // the drop path is ignored.
                const CWString strTarget =
                    bData ? BurnFolderPath(strFolder + LayoutRelative(files.GetFilePropertyAt(i, kDropPathField)))
                          : strFolder;
                // Burn data with a folder means that the row comes from a queue already, so on a
                // data disc the entry is moved and not added a second time.
                CBurnQueueData* pData = pManager->GetBurnQueueDataAt(files, i, false);
                if (bData && pData && pData->strFolder.IsNotEmpty())
                    pQueue->MoveFile(*pData, strTarget, true);
                else
                    mapNew.try_emplace(strTarget, files.GetDatabase()).first->second.CopyEntry(files, i);
            }
            // Files that go straight into strFolder are collected in "added"; files below a
            // dropped folder are not, so the templates cannot pull them out of the structure they
            // were dropped with. Naming happens inside the change, so the update and the notice
            // already see the final names.
            for (auto& [strTarget, newFiles] : mapNew)
                (void)pQueue->AddFiles(newFiles, strTarget, false, CWString(),
                                       strTarget == strFolder ? &added : nullptr);
            // Files dropped on the disc's root take their folders and names from the templates.
            if (bData && bAtRoot && added.GetCount() > 0)
                pBurner->BuildDiscFileNames(added, nullptr, CWString());
        });
        LogLine(eLogGeneral, u"CBurnQueue::AddFiles", u"%d files queued on %s, %d discs: %s", pQueue->GetFileCount(),
                strDrive, pQueue->GetDiscsNeeded(), QueueText(*pQueue));
        return true;
    }

private:
    // A file of the disc in the writer: a track or a file below its mount point. The list asks
    // for every row it paints; the mounts are read again at most once a second.
    bool IsOnWriterDisc(const CWString& strPath, const CWString& strDrive)
    {
        // The path may name the device itself, which needs no mount table; that is tried first.
        if (IsPathOnVolume(strPath, strDrive))
            return true;
        const uint64_t nNow = GetTickCount64();
        // Zero means the table was never read. Read at tick 5000, it still serves at 6000, a
        // difference of exactly 1000, and is read again at 6001.
        if (m_nMountsReadAt == 0 || nNow - m_nMountsReadAt > kMountsFreshMs) {
            m_nMountsReadAt = nNow;
            // Emptied before it is filled, so a disc that has been taken out does not linger with
            // its old mount point.
            m_mapMounts.clear();
            for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
                // Volumes that are not mounted stay out, so no path is compared with an empty
                // mount point.
                if (volume.m_strMountPoint.IsNotEmpty())
                    m_mapMounts[volume.m_strDevice] = volume.m_strMountPoint;
            }
        }
        const auto it = m_mapMounts.find(strDrive);
        return it != m_mapMounts.end() && IsPathOnVolume(strPath, it->second);
    }

    static constexpr uint64_t kMountsFreshMs = 1000;
    // Device name to mount point, as of m_nMountsReadAt.
    std::map<CWString, CWString> m_mapMounts;
    uint64_t m_nMountsReadAt = 0;
};

// The burn menu's entry of a drive's burner.
class CBurnWriterEntry final : public IBurnWriterEntry {
public:
    void SetDrive(const CWString& strDrive) { m_strDrive = strDrive; }
    // The burner's type as it is, so it can be -1 or above 1, unlike GetWriterMode, which adopts
    // the stored type and folds the data types together. Without a burner it is 0.
    int GetDiscFormat() override
    {
        CCDWriterDlg* pBurner = Burner(m_strDrive);
        return pBurner ? pBurner->GetCDType() : 0;
    }
    bool IsDiscErasable() override
    {
        CCDWriterDlg* pBurner = Burner(m_strDrive);
        return pBurner && pBurner->CanEraseDisc();
    }
    CWString GetFolderTemplate() override
    {
        CCDWriterDlg* pBurner = Burner(m_strDrive);
        return pBurner ? pBurner->GetFolderTemplate() : CWString();
    }
    void SetFolderTemplate(const CWString& strTemplate) override
    {
        if (CCDWriterDlg* pBurner = Burner(m_strDrive))
            pBurner->SetFolderTemplate(strTemplate);
    }
    CWString GetFileTemplate() override
    {
        CCDWriterDlg* pBurner = Burner(m_strDrive);
        return pBurner ? pBurner->GetFileTemplate() : CWString();
    }
    void SetFileTemplate(const CWString& strTemplate) override
    {
        if (CCDWriterDlg* pBurner = Burner(m_strDrive))
            pBurner->SetFileTemplate(strTemplate);
    }
    bool ApplyNaming(bool bFoldersMode, bool bShowDialog) override
    {
        CCDWriterDlg* pBurner = Burner(m_strDrive);
        return pBurner && pBurner->RenameDiscFiles(bFoldersMode, bShowDialog);
    }
    void ShowOptions() override
    {
        if (CCDWriterDlg* pBurner = Burner(m_strDrive))
            pBurner->ApplyDriveSettings();
    }
    void EraseDisc() override
    {
        if (CCDWriterDlg* pBurner = Burner(m_strDrive))
            (void)pBurner->EraseDisc();
    }
    void CloseDisc() override
    {
        if (CCDWriterDlg* pBurner = Burner(m_strDrive))
            (void)pBurner->CloseDisc();
    }
    void CreateDiscLabels() override
    {
        if (CCDWriterDlg* pBurner = Burner(m_strDrive))
            (void)pBurner->PrintLabels();
    }
    void EditCDText() override
    {
        if (CCDWriterDlg* pBurner = Burner(m_strDrive))
            (void)pBurner->EditCDText();
    }
    void SaveFolderStructure() override
    {
        if (CBurnQueue* pQueue = Queue(m_strDrive))
            (void)pQueue->SaveFolderScheme();
    }
    void LoadFolderStructure() override
    {
        if (CBurnQueue* pQueue = Queue(m_strDrive))
            (void)pQueue->LoadFolderScheme();
    }
    void ClearList() override
    {
        if (CBurnQueue* pQueue = Queue(m_strDrive)) {
            // The drive itself is given as the folder to remove. The views are then told, as
            // AddToQueue does after adding.
            pQueue->RemoveFolder(m_strDrive, true);
            SendHVCommandArgs(kNotifyBurnQueueChanged, 0);
        }
    }

private:
    CWString m_strDrive;
};

// A writer drive that holds a queue lists the queue after what its disc holds. The manager has
// no lock and lives on the UI thread: asked on another thread, the analyser answers for the disc
// alone.
class CQueueDiscAnalyzer final : public IDiscAnalyzer {
public:
    // The inner analyser is the one installed before; it is not owned and may be null, which
    // counts as a drive without content.
    explicit CQueueDiscAnalyzer(IDiscAnalyzer* pInner) : m_pInner(pInner) {}
    int GetDiscType(const CWString& strDrive) override
    {
        // A queue with files makes the drive a data disc for the caller, whatever lies in the
        // tray, and the inner analyser is not asked.
        if (HasQueue(strDrive))
            return kDiscContentData;
        return m_pInner ? m_pInner->GetDiscType(strDrive) : kDiscContentNone;
    }
    bool Analyze(const CWString& strDrive, const CWString& strPath, CMediaInfoArray& files) override
    {
        // The disc is read first, so its files stand ahead of the queued ones, which are appended
        // at the end.
        const bool bDisc = m_pInner && m_pInner->Analyze(strDrive, strPath, files);
        if (!HasQueue(strDrive))
            return bDisc;
        // The drive lists all it will burn; a folder of its layout what is placed in it.
        CBurnQueue* pQueue = Queue(strDrive);
        // HasQueue has just found this drive's queue, so the pointer is used without a test. The
        // path arrives relative to the drive, and "Live/2001/" becomes the root folder followed by
        // "Live\2001\".
        const CWString strFolder = BurnFolderPath(pQueue->GetRootFolder() + LayoutRelative(strPath));
        // An empty path means the whole drive. A path that the layout does not know can still be a
        // folder of the disc, so the disc's own answer stands.
        if (!strPath.IsEmpty() && !pQueue->HasFolder(strFolder))
            return bDisc;
        // Gathered in a list of its own, over the same database as the caller's, so that the
        // disc's entries in "files" stay as they are.
        CMediaInfoArray queued(files.GetDatabase());
        (void)pQueue->GetFiles(queued, strFolder, strPath.IsEmpty(), false);
        files.Append(queued);
        return true;
    }

private:
    static bool HasQueue(const CWString& strDrive)
    {
        // Has to come before any use of the library or the manager below; on other threads the
        // drive counts as one without a queue.
        if (!IsUiThread())
            return false;
        HVDB* pLibrary = GetHVDB();
        CRemovableDB* pRemovable = pLibrary ? pLibrary->GetRMDB() : nullptr;
        // The manager is asked for writer drives alone, so browsing an ordinary drive does not
        // reach the burn code. A queue that exists but holds nothing counts as none.
        CHVBurnManager* pManager = pRemovable && pRemovable->IsWriterDrive(strDrive) ? Manager() : nullptr;
        CBurnQueue* pQueue = pManager ? pManager->GetQueue(strDrive, false) : nullptr;
        return pQueue && !pQueue->IsFolderEmpty(pQueue->GetRootFolder(), true);
    }

    IDiscAnalyzer* m_pInner;
};

// The queue's entry of a file: its name on the disc, its folder and its disc.
class CBurnCells final : public IFileListCellServices {
public:
    // The calls for burn entries are answered from the queues first and fall back to the inner
    // services for a file that no queue holds. The other calls go straight to the inner services,
    // which have to outlive this object.
    explicit CBurnCells(IFileListCellServices& inner) : m_inner(inner) {}
    bool HasStoreEntry(CMediaFile* pFile, int nKind) override { return m_inner.HasStoreEntry(pFile, nKind); }
    bool RequestAssociatedVideo(CMediaFile* pFile, const CWString& strVideoId, CMediaInfoArray& files) override
    {
        return m_inner.RequestAssociatedVideo(pFile, strVideoId, files);
    }
    int OpenLink(bool bPressed, CMediaFile* pFile, const CWString& strField) override
    {
        return m_inner.OpenLink(bPressed, pFile, strField);
    }
    bool HasPodcasting() override { return m_inner.HasPodcasting(); }
    CWString GetEpisodeStatusText(CMediaFile* pFile) override { return m_inner.GetEpisodeStatusText(pFile); }
    void RunEpisodeAction(CMediaFile* pFile) override { m_inner.RunEpisodeAction(pFile); }
    bool GetEpisodeTooltip(CMediaFile* pFile, CWString& strText) override
    {
        return m_inner.GetEpisodeTooltip(pFile, strText);
    }
    bool FindBurnEntry(CMediaFile* pFile, SBurnQueueEntry& entry) override
    {
        const CBurnQueueData* pData = Find(pFile);
        if (!pData)
            return m_inner.FindBurnEntry(pFile, entry);
        entry.m_strName = pData->strDiscName;
        entry.m_strPath = pData->strFolder;
        entry.m_strDiscNumber = pData->strDiscNumbers;
        return true;
    }
    void RenameBurnEntry(CMediaFile* pFile, const CWString& strName) override
    {
        // The name is written into the queue's own entry through the pointer, which is why Find
        // returns it non-const.
        if (CBurnQueueData* pData = Find(pFile))
            pData->strDiscName = strName;
        else
            m_inner.RenameBurnEntry(pFile, strName);
    }
    bool IsDownloading(int nFileKey) override { return m_inner.IsDownloading(nFileKey); }
    CWStringArray GetPlaylistNames(CMediaFile* pFile) override { return m_inner.GetPlaylistNames(pFile); }
    bool GetEditionTooltip(CMediaFile* pFile, CWString& strText) override
    {
        return m_inner.GetEditionTooltip(pFile, strText);
    }
    CWString GetEditionTooltipExtra(CMediaFile* pFile) override { return m_inner.GetEditionTooltipExtra(pFile); }

private:
    // The file's burn data in the first queue that holds it.
    static CBurnQueueData* Find(CMediaFile* pFile)
    {
        // Manager() is not used here: HasTool is asked first, and GetCDWriters is called when it
        // says yes. Without the tool the file simply has no burn entry.
        CHVToolsCore* pTools = pFile ? GetToolsCore() : nullptr;
        auto* pManager = pTools && pTools->HasTool(EHVTool::CDWriters)
                             ? static_cast<CHVBurnManager*>(pTools->GetCDWriters())
                             : nullptr;
        if (!pManager)
            return nullptr;
        // The first writer whose queue holds the file decides, whereas in GetQueueStatusOf the
        // last one with a text does.
        for (CCDWriterDlg* pBurner : pManager->GetWriterList()) {
            CBurnQueue* pQueue = pBurner->GetBurnQueue(false);
            if (!pQueue)
                continue;
            // The whole queue is gathered again for each lookup, since the burn data can be
            // reached through a row of such a list and not from the file's key.
            CMediaInfoArray files(GetHVDB());
            (void)pQueue->GetFiles(files, pQueue->GetRootFolder(), true, true);
            const int nIndex = files.FindKey(pFile->GetKey());
            if (nIndex >= 0)
                return pManager->GetBurnQueueDataAt(files, nIndex, false);
        }
        return nullptr;
    }

    IFileListCellServices& m_inner;
};

// The stdio: pseudo-drives of the writer test hook stand among the optical drives, without a disc
// the machine could mount.
class CStdioWriterVolumes final : public IVolumeProvider {
public:
    CStdioWriterVolumes(IVolumeProvider& inner, std::vector<std::string> astrFiles)
        : m_inner(inner), m_astrFiles(std::move(astrFiles))
    {
    }
    // The pseudo-drives follow the machine's real volumes. They get a device name and the optical
    // mark but no mount point, so IsOnWriterDisc leaves them out of its table.
    std::vector<SVolumeInfo> GetVolumes() override
    {
        std::vector<SVolumeInfo> aVolumes = m_inner.GetVolumes();
        for (const std::string& strFile : m_astrFiles) {
            SVolumeInfo volume;
            volume.m_strDevice = CWString::FromUtf8(strFile.c_str());
            volume.m_bOptical = true;
            aVolumes.push_back(volume);
        }
        return aVolumes;
    }
    bool ReadVolume(const CWString& strDevice, SVolumeInfo& out) override
    {
        // A pseudo-drive is answered with false before the inner provider is asked, so that
        // provider is not handed a device name the machine does not have. IsDriveReady and
        // OpenTray do the same.
        return !IsWriter(strDevice) && m_inner.ReadVolume(strDevice, out);
    }
    bool IsDriveReady(const CWString& strDevice) override
    {
        return !IsWriter(strDevice) && m_inner.IsDriveReady(strDevice);
    }
    bool OpenTray(const CWString& strDevice) override { return !IsWriter(strDevice) && m_inner.OpenTray(strDevice); }

private:
    bool IsWriter(const CWString& strDevice) const
    {
        for (const std::string& strFile : m_astrFiles) {
            // Converts the name just as GetVolumes does, so a device taken from that list is
            // recognised here.
            if (strDevice == CWString::FromUtf8(strFile.c_str()))
                return true;
        }
        return false;
    }

    IVolumeProvider& m_inner;
    std::vector<std::string> m_astrFiles;
};

// Once a detection has stored the drives, the drive table marks the writers again.
void RunStartupDetection()
{
    {
        // Blocks the calling thread until the detection has ended. The inner block destroys the
        // thread object before the rescan is posted.
        CCDWriterDetectThread detect;
        detect.WaitForExit();
    }
    (void)PostToUiThread([] {
        // Looked up when the posted call runs, not when it is posted: the library may not be
        // there, and then just the log line is written.
        HVDB* pLibrary = GetHVDB();
        if (CRemovableDB* pRemovable = pLibrary ? pLibrary->GetRMDB() : nullptr)
            pRemovable->RescanDrives();
        LogLine(eLogGeneral, u"CCDWriterDetectThread::Thread", u"Writer drives detected");
    });
}

} // namespace

// Puts the burning services in place of, or around, those the program has so far. The objects
// handed out are function statics, so the installed pointers stay valid until the program ends. It
// has to run after the services it wraps are set; one installed later would replace the wrapper.
void InstallBurnManager()
{
    // The class made here is the one Manager() and CBurnCells::Find cast to, so the three places
    // have to change together.
    CHVToolsCore::SetToolCreator(EHVTool::CDWriters,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CHVBurnManager; });
    InstallLabelExport();
    static CBurnJobs s_jobs;
    SetBurnWriterLookup([](const CWString& strDrive) -> IBurnWriterEntry* {
        // One entry serves all drives, and a new lookup points it at another drive. A caller has
        // to be done with the entry of one drive before it asks for the next. A drive without a
        // burner gives null and leaves the entry as it was.
        static CBurnWriterEntry s_entry;
        if (!Burner(strDrive))
            return nullptr;
        s_entry.SetDrive(strDrive);
        return &s_entry;
    });
    JobServices().pBurns = &s_jobs;
    InstallBurningPageWriters();
    InstallDiscOverflowDialog();
    // The analyser in place is fetched before the new one is set. In the reverse order the wrapper
    // would get itself as its inner analyser and call itself without end. The same holds for the
    // cell services and the volume provider below.
    static CQueueDiscAnalyzer s_analyzer(GetDiscAnalyzer());
    (void)SetDiscAnalyzer(&s_analyzer);
    static CBurnCells s_cells(GetFileListCellServices());
    SetFileListCellServices(&s_cells);
    const std::vector<std::string> astrStdio = StdioWriterFiles();
    // Without stdio: writers the machine's own volume provider stays in place, unwrapped.
    if (!astrStdio.empty()) {
        static CStdioWriterVolumes s_volumes(GetVolumeProvider(), astrStdio);
        (void)InstallVolumeProvider(&s_volumes);
    }
    // Actions other than 6 and 7 pass by untouched. Action 7 waits for the detection, so it holds
    // up whichever thread runs the loader's actions until the drives are known.
    AddLoaderActionHook([](int nAction) {
        if (nAction == 6)
            (void)CCDWriterDriveList().CreateWriterControl();
        else if (nAction == 7)
            RunStartupDetection();
    });
}
