/*
 * Builds a portable device's file list on top of the general one, with the device service
 * answering what the device is, holds and may do. A menu choice goes from ShowMenuAt through
 * RunMenuChoice, which collects the selection anew, to the same DeleteSelected and PlayFilesNow
 * that the list overrides. The DVD column and the menu both open the service's rip choice and
 * repaint when it reports true. The playlist entry at the end is independent of the list and
 * caches one playlist's files by id.
 */
#include "ui/main/jobpages/HandheldFileList.h"

#include "core/TextFormat.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/PlaylistsDB.h"
#include "library/storage/MediaFile.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/WinUser.h"
#include "system/commands/HVCommand.h"
#include "system/files/PathText.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListTransfer.h"
#include "ui/framework/filelist/ServiceColumnTypes.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/lists/ListCell.h"
#include "ui/main/jobpages/JobServices.h"

namespace {

constexpr int kPlayingNowText = 6;
constexpr int kStatusColumnWidth = 160;
constexpr int kDVDRipColumnWidth = 80;
constexpr int kDVDRipColumnPosition = 3;
constexpr const char16_t* kSyncRemovedDontShow = u"Sync Files Manually Removed";

IDeviceJobs* Devices()
{
    return JobServices().pDevices;
}

} // namespace

// A separator is pushed together with the group it closes, so leaving a group out never leaves two
// separators in a row or one at the top. A device that is no drive, without a single DVD, gets
// Select All, a separator and Delete.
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

// A count of 1 gives the bare word without a number. The translated sentence is itself the format
// string, so a translation must keep its one %s.
CWString DeviceDeleteQuestion(int nCount)
{
    const CWString strCount = nCount == 1 ? Translate(u"track") : FormatCount(nCount, u"track", u"s");
    return CWString::FormatNew(Translate(u"Are you sure you want to delete the selected %s?").GetString(), strCount);
}

CHandheldFileListCtrl::CHandheldFileListCtrl(HVDB* pLibrary, const CWString& strDeviceKey)
    : CZNFileListCtrl(pLibrary), m_strDeviceKey(strDeviceKey)
{
}

void CHandheldFileListCtrl::RebuildDeviceColumns()
{
    IDeviceJobs* pDevices = Devices();
    // An unknown or disconnected device keeps the columns it has.
    if (!pDevices || !pDevices->DeviceExists(m_strDeviceKey) || !pDevices->IsConnected(m_strDeviceKey))
        return;
    // Both columns go before they are inserted again, so repeated calls do not double them and the
    // DVD column disappears once no DVD content is listed.
    for (const char16_t* pszName : {kHandheldStatusField, u"DVD Rip Info"}) {
        const int nColumn = FindColumn(pszName);
        if (nColumn >= 0)
            RemoveColumnAt(nColumn);
    }
    InsertColumnByName(std::make_unique<CListStatusColumn>(GetLibrary(), kHandheldStatusField, Translate(u"Status")),
                       kStatusColumnWidth, 0, -1, -1);
    CMediaInfoArray files(GetLibrary());
    CollectFiles(files, 3, nullptr, false);
    bool bDVD = false;
    // One DVD file is enough to need the column, so the search stops at the first.
    for (int i = 0; i < files.GetCount() && !bDVD; ++i)
        bDVD = IsDVDFilename(files.GetFieldByNameAt(i, u"Filename"));
    if (bDVD)
        InsertColumnByName(std::make_unique<CDVDRipColumn>(GetLibrary(), m_strDeviceKey), kDVDRipColumnWidth, 0,
                           kDVDRipColumnPosition, kDVDRipColumnPosition);
}

CWString CHandheldFileListCtrl::GetListStatusTextFor(CMediaFile* pFile, int /*nIndex*/)
{
    IDeviceJobs* pDevices = Devices();
    // An empty state from the service, or no service or file at all, falls through to "On Device".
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
    // Keys of the files that were not in the transfer queue; they are handed to the device in one
    // call after the loop.
    std::vector<int> anOnDevice;
    bool bSyncRemoved = false;
    for (int i = files.GetCount() - 1; i >= 0; --i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        // Starts false for each file and is filled by RemoveFromQueue; a single sync-queued file
        // among those removed is enough for the notice below.
        bool bSyncQueued = false;
        // A queued file only leaves the queue; a file on the device is deleted there.
        if (pDevices->RemoveFromQueue(m_strDeviceKey, pFile->GetKey(), bSyncQueued))
            bSyncRemoved = bSyncRemoved || bSyncQueued;
        else
            anOnDevice.push_back(pFile->GetKey());
    }
    // Queued files and files on the device leave the list alike. The queue is restarted after the
    // deletions have been handed over.
    RemoveSelectedRows();
    pDevices->DeleteFilesFromDevice(m_strDeviceKey, anOnDevice);
    pDevices->RestartQueue(m_strDeviceKey);
    // The device's view reloads on this, as do its pages.
    PostHVCommandArgs(kNotifyDeviceListChanged);
    // Shown once for the whole selection, after the change has been announced.
    if (bSyncRemoved)
        ShowMessageBox(Translate(u"Some of the files removed from the queue were there because of the sync settings.  "
                                 u"Please re-check the settings."),
                       Translate(u"Sync Files Removed"), kSyncRemovedDontShow);
    return 1;
}

// Playing needs a device that is a drive; without one, or without the device service, the user
// gets a message and the result is 0.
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
    CMediaFile* pFirst = files.GetFileAt(0);
    // The rip choice is offered for exactly one selected file, and that file must be DVD content.
    const bool bSingleDVD = files.GetCount() == 1 && pFirst && IsDVDFilename(pFirst->GetString(u"Filename"));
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

// Takes the selection at the time of the call, not the files ShowMenuAt looked at. An id without a
// case does nothing.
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
    // The repaint lets the DVD column show the new choice; it is skipped when the edit returns
    // false.
    case kDeviceMenuDVDRipInfo:
        if (pDevices && pDevices->EditDVDRipInfo(m_strDeviceKey, files))
            InvalidateRect(nullptr, false);
        break;
    default:
        break;
    }
}

// The drag's payload carries the window handle of its source list, which is compared with this
// list's own. A payload that cannot be read as a file list counts as foreign.
bool CHandheldFileListCtrl::IsOwnDrag(IDataObject* pData) const
{
    SFileListTransfer transfer;
    return ReadFileListData(pData, transfer) && transfer.m_nSourceList == reinterpret_cast<uintptr_t>(GetHwnd());
}

DWORD CHandheldFileListCtrl::DecideDrop(IDataObject* pData, DWORD nKeys, POINT ptClient, int& nRow)
{
    if (IsOwnDrag(pData))
        return DROPEFFECT_NONE;
    return CZNFileListCtrl::DecideDrop(pData, nKeys, ptClient, nRow);
}

HRESULT CHandheldFileListCtrl::DropData(IDataObject* pData, DWORD nKeys, POINT ptClient, DWORD nEffect)
{
    // The same test as in DecideDrop, so a drop that arrives here regardless is still refused.
    if (IsOwnDrag(pData))
        return S_FALSE;
    return CZNFileListCtrl::DropData(pData, nKeys, ptClient, nEffect);
}

CDVDRipColumn::CDVDRipColumn(HVDB* pDatabase, const CWString& strDeviceKey)
    : CListCellColumn(pDatabase), m_strDeviceKey(strDeviceKey)
{
    // RebuildDeviceColumns finds the column by this name to remove it; the two texts must stay
    // equal, or old columns would pile up.
    m_strName = u"DVD Rip Info";
    m_strDisplayName = Translate(u"DVD Rip");
    m_nValueKind = 1;
}

// Empty text means "no DVD content", "nothing chosen" or "no file". The cell methods below rely on
// this: they touch pFile only after finding the text non-empty, so a null file needs no check of
// its own there.
void CDVDRipColumn::GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry*, int nMode)
{
    strOut.Empty();
    if (!pFile || !IsDVDFilename(pFile->GetString(u"Filename")))
        return;
    strOut = pFile->CPropertyObject::GetString(kDVDRipInfoField);
    PostProcessValue(strOut, nMode);
}

// The constructor sets the names and the device key; CopyCellColumnTo then carries over the shared
// column state.
std::unique_ptr<CFileColumn> CDVDRipColumn::Clone() const
{
    auto spClone = std::make_unique<CDVDRipColumn>(m_pDatabase, m_strDeviceKey);
    CopyCellColumnTo(*spClone);
    return spClone;
}

int CDVDRipColumn::PrepareCell(VXListCellInfo& info, CMediaFile* pFile)
{
    CWString strText;
    GetSortText(strText, pFile, nullptr, 0);
    // The link look is limited to files whose media type is Video.
    if (strText.IsNotEmpty() && pFile->GetString(u"Media Type") == u"Video")
        ApplyHoverLink(info);
    return 0;
}

int CDVDRipColumn::OnCellClick(VXListCellInfo& info)
{
    CMediaFile* pFile = GetRowFile(info);
    CWString strText;
    GetSortText(strText, pFile, nullptr, 0);
    IDeviceJobs* pDevices = Devices();
    if (strText.IsEmpty() || !pDevices)
        return 0;
    CMediaInfoArray files(m_pDatabase);
    files.Append(pFile->GetKey());
    // The column may have no owner list, so it is checked before the repaint.
    if (pDevices->EditDVDRipInfo(m_strDeviceKey, files) && m_pOwnerList)
        m_pOwnerList->InvalidateRect(nullptr, false);
    return 1;
}

int CDVDRipColumn::GetCellTooltip(CWString& strText, CMediaFile* pFile)
{
    CWString strValue;
    GetSortText(strValue, pFile, nullptr, 0);
    if (strValue.IsEmpty())
        return 0;
    strText = Translate(u"Click to select DVD title and language to transfer");
    return 1;
}

// Files and playlist reference go together, so the entry never holds files without the playlist
// they came from.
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
    // Compares the playlist objects, not just the ids: another object under the same id causes a
    // reload, while the same object keeps the files already held. The entry's own reference keeps
    // the old object alive, so a new playlist cannot turn up at its address.
    if (m_spPlaylist && spPlaylist && m_spPlaylist.Get() == spPlaylist.Get())
        return;
    Drop();
    // The old files are already dropped here, so a deleted playlist leaves the entry empty.
    if (!spPlaylist)
        return;
    m_spFiles = std::make_unique<CMediaInfoArray>(pLibrary);
    m_spPlaylist = spPlaylist;
    spPlaylist->GetFiles(m_spFiles.get(), true, false, nullptr);
}
