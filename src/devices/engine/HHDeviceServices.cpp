/*
 * Looks a device key up in the map afresh for each request and passes the request to the manager
 * found; the class keeps only a reference to the map, so no manager pointer outlives a call. A key
 * without a manager gives a neutral answer such as empty text, 0, false or an empty list. Transfer
 * queries go on from the manager to its upload helper, and progress one step further to the
 * helper's worker, where each link may be null. CHHNavigationDevices is a thin layer over the same
 * object, so the action window and the tree list the same devices.
 */
#include "devices/engine/HHDeviceServices.h"

#include "core/TextFormat.h"
#include "devices/engine/HHDeviceMap.h"
#include "devices/engine/HHUploadHelper.h"
#include "devices/engine/TransferToPCPage.h"
#include "library/root/HVDBCore.h"
#include "platform/window/Input.h"
#include "system/tools/Translation.h"

namespace {

// "/" between components and at the end; empty stays empty.
CWString WithSlash(const CWString& strFolder)
{
    CWString strOut = strFolder;
    strOut.TrimRightSet(u"/");
    // The test reads the untrimmed argument, so the root "/", which the trim empties, gets its
    // slash back instead of counting as an empty folder.
    return strFolder.IsEmpty() ? strOut : strOut + u"/";
}

} // namespace

// With the drive path "/media/p", the device path "Player\Music\Rock" gives
// "/media/p/Music/Rock/", and "Player" alone gives "/media/p/", the drive folder itself.
CWString DevicePathToDiskFolder(const CWString& strDrivePath, const CWString& strDevicePath)
{
    CWString strFolder = WithSlash(strDrivePath);
    CWStringArray astrParts;
    astrParts.Split(strDevicePath.View(), u"\\", false, ESplitEmpty::DropAll);
    // The first component is the device's own name.
    for (int i = 1; i < astrParts.GetCount(); ++i) {
        // A "/" inside a component would turn into an extra folder level on disk, and ".." would
        // climb out of the drive path. The whole path is refused, as dropping just the one
        // component would name a different folder.
        if (astrParts[i] == u".." || astrParts[i] == u"." || astrParts[i].Find(u'/') >= 0)
            return CWString();
        strFolder += astrParts[i] + u"/";
    }
    return strFolder;
}

// Null for an unknown key, so callers test the result. Unlike the map's GetManager there is no
// fallback to another device, which keeps commands such as deleting or ejecting on the device that
// was named.
CHHManager* CHHDeviceServices::Find(const CWString& strKey) const
{
    return m_map.FindManager(strKey);
}

CWString CHHDeviceServices::DiskFolder(CHHManager& manager, const CWString& strPath) const
{
    return DevicePathToDiskFolder(manager.GetDrivePath(), strPath);
}

std::vector<CWString> CHHDeviceServices::GetDeviceKeys()
{
    std::vector<CHHManager*> aDevices;
    (void)m_map.GetDeviceList(aDevices, false, false);
    std::vector<CWString> aKeys;
    // The list is asked for unconnected devices too, because a folder device is shown even while
    // its folder is away; the test below then drops the other remembered devices that are not
    // connected.
    for (CHHManager* pManager : aDevices) {
        if (pManager->IsConnected() || pManager->GetDeviceType() == kHHDeviceFolder)
            aKeys.push_back(pManager->GetDeviceUID());
    }
    return aKeys;
}

int CHHDeviceServices::GetDeviceType(const CWString& strKey)
{
    CHHManager* pManager = Find(strKey);
    return pManager ? pManager->GetDeviceType() : kHHDeviceUnknown;
}

void CHHDeviceServices::SetDisplayName(const CWString& strKey, const CWString& strName)
{
    if (CHHManager* pManager = Find(strKey))
        pManager->SetDisplayableName(strName, true);
}

CWString CHHDeviceServices::GetCapacityText(const CWString& strKey)
{
    CHHManager* pManager = Find(strKey);
    // A total of 0 or less gives no text at all, so callers must allow for an empty capacity on a
    // device that exists.
    if (!pManager || pManager->GetTotalBytes() <= 0)
        return CWString();
    return pManager->GetCapacityText();
}

double CHHDeviceServices::GetLastSyncTimestamp(const CWString& strKey)
{
    CHHManager* pManager = Find(strKey);
    return pManager ? pManager->GetLastSyncTimestamp() : 0.0;
}

void CHHDeviceServices::GetFiles(const CWString& strKey, const CWString& strPath, CMediaInfoArray& files)
{
    // Cleared before the lookup, so an unknown key leaves an empty list and not the caller's
    // earlier files.
    files.Clear();
    if (CHHManager* pManager = Find(strKey))
        pManager->GetFilesFromDevicePath(strPath, files);
}

std::vector<CWString> CHHDeviceServices::GetFolders(const CWString& strKey, const CWString& strPath)
{
    std::vector<CWString> aFolders;
    std::vector<int> anHasChildren;
    if (CHHManager* pManager = Find(strKey))
        (void)pManager->GetTreeItems(strPath, aFolders, anHasChildren);
    return aFolders;
}

void CHHDeviceServices::CopyToComputer(const CWString& /*strKey*/, const CMediaInfoArray& files)
{
    (void)CopyDeviceFilesToPC(files, ::GetActiveWindow());
}

void CHHDeviceServices::RemoveDevice(const CWString& strKey, bool)
{
    // Forgetting a device other than a folder device also ignores it (the map decides).
    m_map.RemoveDevice(strKey, true, true, CWString());
}

CWString CHHDeviceServices::GetDisplayName(const CWString& strKey)
{
    CHHManager* pManager = Find(strKey);
    return pManager ? pManager->GetDisplayableName(true) : CWString();
}

CWString CHHDeviceServices::GetDeviceImageFilename(const CWString& strKey)
{
    CHHManager* pManager = Find(strKey);
    return pManager ? pManager->GetDeviceImageFilename() : CWString();
}

HICON CHHDeviceServices::GetDeviceIcon(const CWString& strKey)
{
    CHHManager* pManager = Find(strKey);
    return pManager ? reinterpret_cast<HICON>(pManager->GetDeviceIcon()) : nullptr;
}

bool CHHDeviceServices::CanEject(const CWString& strKey)
{
    CHHManager* pManager = Find(strKey);
    // The order matters: "SupportsEject" is read from the description only once the manager is
    // known to exist and to have a plug-in thread.
    return pManager && pManager->HasPluginThread() && pManager->GetDescription().GetInt(u"SupportsEject") != 0;
}

void CHHDeviceServices::Eject(const CWString& strKey)
{
    if (CHHManager* pManager = Find(strKey))
        (void)pManager->Eject();
}

bool CHHDeviceServices::IsConnected(const CWString& strKey)
{
    CHHManager* pManager = Find(strKey);
    return pManager && pManager->IsConnected();
}

bool CHHDeviceServices::IsBusy(const CWString& strKey)
{
    CHHManager* pManager = Find(strKey);
    // IsWorking and MayShowMenu answer through this method, so changing these flags also changes
    // the tree's working state and when a device's menu may open.
    return pManager && pManager->IsBusy(true, true, false);
}

bool CHHDeviceServices::HasSyncSettings(const CWString& strKey)
{
    CHHManager* pManager = Find(strKey);
    return pManager && pManager->HasSyncSettings();
}

bool CHHDeviceServices::IsDrive(const CWString& strKey)
{
    const int nType = GetDeviceType(strKey);
    // An unknown key has the type kHHDeviceUnknown and so is not a drive.
    return nType == kHHDeviceDrive || nType == kHHDeviceFolder;
}

void CHHDeviceServices::DeleteFilesFromDevice(const CWString& strKey, const std::vector<int>& anFileKeys)
{
    CHHManager* pManager = Find(strKey);
    if (!pManager || anFileKeys.empty())
        return;
    // The list is built over the library database, so anFileKeys must hold that database's file
    // keys.
    CMediaInfoArray files(GetHVDB());
    for (int nKey : anFileKeys)
        files.Append(nKey);
    (void)pManager->DeleteFilesFromDevice(files, true);
}

// ---- Transfers

bool CHHDeviceServices::IsTransferActive(const CWString& strKey)
{
    CHHManager* pManager = Find(strKey);
    return pManager && pManager->IsTransferActive();
}

void CHHDeviceServices::GetTransferLists(const CWString& strKey, SHandheldTransferLists& lists)
{
    // Reset first, so that a device without an upload helper reports three empty lists.
    lists = SHandheldTransferLists();
    CHHManager* pManager = Find(strKey);
    CHHUploadHelper* pHelper = pManager ? pManager->GetUploadHelper(false, false) : nullptr;
    if (!pHelper)
        return;
    // The names cross over here: the helper's transfer files are the page's pending ones, while
    // the helper's pending files are those held back.
    lists.pending = pHelper->GetTransferFiles();
    lists.heldBack = pHelper->GetPendingFiles();
    lists.duplicates = pHelper->GetDuplicateFiles();
}

// Returns false and leaves transfer untouched when the manager, its helper or the worker is
// missing; the caller may read the values only after true.
bool CHHDeviceServices::GetTransfer(const CWString& strKey, SDeviceTransfer& transfer)
{
    CHHManager* pManager = Find(strKey);
    CHHUploadHelper* pHelper = pManager ? pManager->GetUploadHelper(false, false) : nullptr;
    IHHUploadWorker* pWorker = pHelper ? pHelper->GetWorker() : nullptr;
    if (!pWorker)
        return false;
    // Progress is read once and used for both the fraction and the remaining time, so the two
    // describe the same moment.
    const float fFraction = pWorker->GetProgress();
    transfer.dFraction = fFraction;
    transfer.nRemainingMs = pWorker->GetRemainingTime(fFraction);
    const int nRate = pWorker->GetTransferRate();
    // Each negative rate becomes exactly -1.0, while 0 stays a real rate: -5 gives -1.0, 2048
    // gives 2048.0.
    transfer.dBytesPerSecond = nRate >= 0 ? static_cast<double>(nRate) : -1.0;
    return true;
}

void CHHDeviceServices::ConfirmCancel(const CWString& strKey)
{
    if (CHHManager* pManager = Find(strKey))
        (void)pManager->ConfirmCancel();
}

bool CHHDeviceServices::CanTransfer(const CWString& strKey)
{
    CHHManager* pManager = Find(strKey);
    return pManager && pManager->IsReadyToSync(true);
}

bool CHHDeviceServices::HasSizeAnalysis(const CWString& strKey)
{
    CHHManager* pManager = Find(strKey);
    // The helper's existence is the whole answer; nothing is measured here.
    return pManager && pManager->GetUploadHelper(false, false);
}

CWString CHHDeviceServices::GetSyncStatusText(const CWString& strKey)
{
    CHHManager* pManager = Find(strKey);
    return pManager ? pManager->GetSyncStatusText() : CWString();
}

void CHHDeviceServices::MakeCurrentDevice(const CWString& strKey)
{
    // An unknown key leaves the current device as it was. The key stored here steers the map's
    // lookups with fallback, among them the one in PrepareTransfer.
    if (CHHManager* pManager = Find(strKey))
        m_map.SetCurrentDeviceKey(pManager->GetDeviceUID());
}

void CHHDeviceServices::PrepareTransfer(const CWString& strKey)
{
    // The map's lookup rewrites the key it is given, hence the copy. When strKey's device is not
    // connected, the current device or else the first connected one is prepared in its place. The
    // helper is requested only after Initialize succeeds.
    CWString strFound = strKey;
    if (CHHManager* pManager = m_map.GetManager(strFound); pManager && pManager->Initialize(false))
        (void)pManager->GetUploadHelper(true, true);
}

bool CHHDeviceServices::Upload(const CWString& strKey)
{
    CHHManager* pManager = Find(strKey);
    return pManager && pManager->Upload(true, true, true, false) != 0;
}

int CHHDeviceServices::HandleDrop(const CWString& strKey, const CMediaInfoArray& files)
{
    CHHManager* pManager = Find(strKey);
    return pManager ? pManager->HandleDrop(&files, -1) : 0;
}

int CHHDeviceServices::GetDeviceNumber(const CWString& strKey)
{
    CHHManager* pManager = Find(strKey);
    // The map's numbering starts at 1, which leaves 0 free to mean that there is no such device.
    return pManager ? pManager->GetDeviceNumber() : 0;
}

CWString CHHDeviceServices::FindDeviceKey(int nDeviceNumber)
{
    CHHManager* pManager = m_map.FindManagerByNumber(nDeviceNumber);
    return pManager ? pManager->GetDeviceUID() : CWString();
}

void CHHDeviceServices::RecheckSync(const CWString& strKey)
{
    if (CHHManager* pManager = Find(strKey))
        (void)pManager->RecheckSync();
}

void CHHDeviceServices::ShowOptions(const CWString& strKey)
{
    if (CHHManager* pManager = Find(strKey))
        pManager->ShowOptions(0);
}

void CHHDeviceServices::ResetQueues(const CWString& strKey)
{
    if (CHHManager* pManager = Find(strKey))
        (void)pManager->ResetUploadQueues();
}

CWString CHHDeviceServices::GetFileStateText(const CWString& strKey, int nFileKey)
{
    CHHManager* pManager = Find(strKey);
    CHHUploadHelper* pHelper = pManager ? pManager->GetUploadHelper(false, false) : nullptr;
    return pHelper ? pHelper->GetFileStateText(nFileKey) : CWString();
}

bool CHHDeviceServices::RemoveFromQueue(const CWString& strKey, int nFileKey, bool& bSyncQueued)
{
    // Set before the lookup because RemoveFile, which receives it by reference, is not reached
    // without a helper.
    bSyncQueued = false;
    CHHManager* pManager = Find(strKey);
    CHHUploadHelper* pHelper = pManager ? pManager->GetUploadHelper(false, false) : nullptr;
    return pHelper && pHelper->RemoveFile(nFileKey, bSyncQueued);
}

bool CHHDeviceServices::EditDVDRipInfo(const CWString& /*strKey*/, CMediaInfoArray& files)
{
    // The editor is an optional hook of the job pages; while it is not set, the answer is false
    // and the files stay unchanged.
    return JobServices().fnEditDVDRipInfo && JobServices().fnEditDVDRipInfo(files);
}

std::vector<SNavigationDevice> CHHNavigationDevices::GetHandhelds()
{
    std::vector<SNavigationDevice> aDevices;
    // The connected flag is passed along because the keys include folder devices whose folder is
    // not there.
    for (const CWString& strKey : m_services.GetDeviceKeys())
        aDevices.push_back({strKey, m_services.GetDisplayName(strKey), m_services.IsConnected(strKey)});
    return aDevices;
}

void CHHNavigationDevices::HandleDrop(const CWString& strUID, const CMediaInfoArray& files)
{
    (void)m_services.HandleDrop(strUID, files);
}
