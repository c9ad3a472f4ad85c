#include "ui/main/jobpages/HandheldFileList.h"

#include "core/TextFormat.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/PlaylistsDB.h"
#include "library/storage/MediaFile.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/WinUser.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/jobpages/JobServices.h"

namespace {

constexpr int kPlayingNowText = 6;
constexpr const char16_t* kSyncRemovedDontShow = u"Sync Files Manually Removed";

IDeviceJobs* Devices()
{
    return JobServices().pDevices;
}

} // namespace

std::vector<SDeviceMenuItem> DeviceListMenuItems(bool bIsDrive, bool bSingleDVD)
{
    std::vector<SDeviceMenuItem> aItems;
    if (bIsDrive) {
        aItems.push_back({kDeviceMenuPlay, Translate(u"Play")});
        aItems.push_back({kDeviceMenuAdd, Translate(u"Add to ") + GetProductText(kPlayingNowText)});
        aItems.push_back({0, CWString()});
    }
    aItems.push_back({kDeviceMenuSelectAll, Translate(u"Select All")});
    aItems.push_back({0, CWString()});
    if (bIsDrive) {
        aItems.push_back({kDeviceMenuTransferToPC, Translate(u"Transfer to PC")});
        aItems.push_back({0, CWString()});
    }
    if (bSingleDVD)
        aItems.push_back({kDeviceMenuDVDRipInfo, Translate(u"DVD rip info")});
    aItems.push_back({kDeviceMenuDelete, Translate(u"Delete")});
    return aItems;
}

CWString DeviceDeleteQuestion(int nCount)
{
    const CWString strCount = nCount == 1 ? Translate(u"track") : FormatCount(nCount, u"track", u"s");
    return CWString::FormatNew(Translate(u"Are you sure you want to delete the selected %s?").GetString(), strCount);
}

CHandheldFileListCtrl::CHandheldFileListCtrl(HVDB* pLibrary, const CWString& strDeviceKey)
    : CZNFileListCtrl(pLibrary), m_strDeviceKey(strDeviceKey)
{
}

CWString CHandheldFileListCtrl::GetListStatusTextFor(CMediaFile* pFile, int /*nIndex*/)
{
    IDeviceJobs* pDevices = Devices();
    const CWString strState = pDevices && pFile ? pDevices->GetFileStateText(m_strDeviceKey, pFile->GetKey())
                                                : CWString();
    return strState.IsEmpty() ? Translate(u"On Device") : strState;
}

int CHandheldFileListCtrl::DeleteSelected()
{
    IDeviceJobs* pDevices = Devices();
    CMediaInfoArray files(GetLibrary());
    CollectFiles(files, 0, nullptr, false);
    if (!pDevices || files.GetCount() == 0)
        return 0;
    if (AskMessageBox(DeviceDeleteQuestion(files.GetCount()), Translate(u"Confirm Action"), MB_YESNO, IDYES) != IDYES)
        return 0;
    std::vector<int> anOnDevice;
    bool bSyncRemoved = false;
    for (int i = files.GetCount() - 1; i >= 0; --i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        bool bSyncQueued = false;
        // A queued file only leaves the queue; a file on the device is deleted there.
        if (pDevices->RemoveFromQueue(m_strDeviceKey, pFile->GetKey(), bSyncQueued))
            bSyncRemoved = bSyncRemoved || bSyncQueued;
        else
            anOnDevice.push_back(pFile->GetKey());
    }
    RemoveSelectedRows();
    pDevices->DeleteFilesFromDevice(m_strDeviceKey, anOnDevice);
    pDevices->RestartQueue(m_strDeviceKey);
    if (bSyncRemoved)
        ShowMessageBox(Translate(u"Some of the files removed from the queue were there because of the sync settings.  "
                                 u"Please re-check the settings."),
                       Translate(u"Sync Files Removed"), kSyncRemovedDontShow);
    return 1;
}

int CHandheldFileListCtrl::PlayFilesNow()
{
    IDeviceJobs* pDevices = Devices();
    if (pDevices && pDevices->IsDrive(m_strDeviceKey))
        return CZNFileListCtrl::PlayFilesNow();
    ShowMessageBox(CWString::FormatNew(Translate(u"%s can not play files from this portable device.").GetString(),
                                       GetProductText(0)),
                   Translate(u"Portable Device Information"));
    return 0;
}

int CHandheldFileListCtrl::ShowMenuAt(POINT ptScreen)
{
    IDeviceJobs* pDevices = Devices();
    CMediaInfoArray files(GetLibrary());
    CollectFiles(files, 0, nullptr, false);
    if (!pDevices || files.GetCount() == 0 || !pDevices->MayShowMenu(m_strDeviceKey))
        return 0;
    const bool bSingleDVD = files.GetCount() == 1 && files.GetFieldByNameAt(0, u"Media Type") == u"Video" &&
                            files.GetFieldByNameAt(0, u"DVD Title Rip Info (!$#@)").IsNotEmpty();
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(this), nullptr);
    for (const SDeviceMenuItem& item : DeviceListMenuItems(pDevices->IsDrive(m_strDeviceKey), bSingleDVD)) {
        if (item.nId == 0)
            pRoot->AddSeparator();
        else
            pRoot->AddItem(item.nId, item.strText);
    }
    VXMenuResult result;
    menu.TrackAt(result, ptScreen.x, ptScreen.y);
    RunMenuChoice(result.m_nId);
    return 1;
}

void CHandheldFileListCtrl::RunMenuChoice(int nId)
{
    IDeviceJobs* pDevices = Devices();
    CMediaInfoArray files(GetLibrary());
    CollectFiles(files, 0, nullptr, false);
    switch (nId) {
    case kDeviceMenuDelete:
        DeleteSelected();
        break;
    case kDeviceMenuPlay:
        PlayFilesNow();
        break;
    case kDeviceMenuAdd:
        PlayFilesAdded();
        break;
    case kDeviceMenuSelectAll: {
        std::vector<int> anAll;
        for (int i = 0; i < GetItemCount(); ++i)
            anAll.push_back(i);
        SelectIndexes(anAll, false);
        break;
    }
    case kDeviceMenuTransferToPC:
        if (pDevices)
            pDevices->CopyToComputer(m_strDeviceKey, files);
        break;
    case kDeviceMenuDVDRipInfo:
        if (pDevices && pDevices->EditDVDRipInfo(m_strDeviceKey, files))
            InvalidateRect(nullptr, false);
        break;
    default:
        break;
    }
}

void CPlaylistTransferEntry::Drop()
{
    m_spFiles.reset();
    m_spPlaylist = CRefPtr<CPlaylistEx>();
}

void CPlaylistTransferEntry::Validate(const CPlaylistsExDB& playlists)
{
    if (!playlists.GetPlaylistByID(m_nPlaylistID))
        Drop();
}

void CPlaylistTransferEntry::Refresh(const CPlaylistsExDB& playlists, HVDB* pLibrary)
{
    CRefPtr<CPlaylistEx> spPlaylist = playlists.GetPlaylistByID(m_nPlaylistID);
    if (m_spPlaylist && spPlaylist && m_spPlaylist.Get() == spPlaylist.Get())
        return;
    Drop();
    if (!spPlaylist)
        return;
    m_spFiles = std::make_unique<CMediaInfoArray>(pLibrary);
    m_spPlaylist = spPlaylist;
    spPlaylist->GetFiles(m_spFiles.get(), true, false, nullptr);
}
