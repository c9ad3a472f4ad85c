#pragma once
// The file list of a portable device's view: CHandheldFileListCtrl shows the files on the
// device and those queued for transfer with their state ("On Device", "Delete On Sync", ...),
// offers play, add, select all, transfer to the PC and delete in its menu (play and transfer
// only for a device that is a drive), and deletes by taking queued files out of the transfer
// queue and deleting the others on the device. DVD content gets a "DVD Rip" column whose
// link chooses the title and languages to transfer.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/RefCounted.h"
#include "library/organise/Playlist.h"
#include "system/files/DVDPaths.h"
#include "ui/framework/filelist/FileListColumnTypes.h"
#include "ui/framework/filelist/FileListCtrl.h"

class CPlaylistsExDB;

inline constexpr int kDeviceMenuDelete = 1;
inline constexpr int kDeviceMenuPlay = 1000;
inline constexpr int kDeviceMenuAdd = 1001;
inline constexpr int kDeviceMenuDVDRipInfo = 1034;
inline constexpr int kDeviceMenuSelectAll = 2000;
inline constexpr int kDeviceMenuTransferToPC = 3000;
inline constexpr char16_t kHandheldStatusField[] = u"Handheld Status (!$#@)";

struct SDeviceMenuItem {
    int nId = 0; // 0: a separator
    CWString strText;
};
std::vector<SDeviceMenuItem> DeviceListMenuItems(bool bIsDrive, bool bSingleDVD);
// "Are you sure you want to delete the selected track?", "... the selected 3 tracks?".
CWString DeviceDeleteQuestion(int nCount);

class CHandheldFileListCtrl : public CZNFileListCtrl {
public:
    CHandheldFileListCtrl(HVDB* pLibrary, const CWString& strDeviceKey);

    const char* GetTypeName() const override { return "CHandheldFileListCtrl"; }

    // The columns of a connected device: "Status", and "DVD Rip" when DVD content is listed.
    void RebuildDeviceColumns();

    CWString GetListStatusTextFor(CMediaFile* pFile, int nIndex) override;
    int DeleteSelected() override;
    int PlayFilesNow() override;
    int ShowMenuAt(POINT ptScreen) override;
    // The menu's choice for the selection.
    void RunMenuChoice(int nId);
    // The list's own rows dropped on it are refused; other drops are the view's.
    DWORD DecideDrop(IDataObject* pData, DWORD nKeys, POINT ptClient, int& nRow) override;
    HRESULT DropData(IDataObject* pData, DWORD nKeys, POINT ptClient, DWORD nEffect) override;

private:
    bool IsOwnDrag(IDataObject* pData) const;

    CWString m_strDeviceKey;
};

// "DVD Rip": for DVD content, the chosen title and languages ("DVD Title Rip Info (!$#@)");
// a click on a video's cell opens the choice for that file.
class CDVDRipColumn final : public CListCellColumn {
public:
    CDVDRipColumn(HVDB* pDatabase, const CWString& strDeviceKey);

    void GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode) override;
    CWString GetKindName() const override { return u"DVD Rip"; }
    std::unique_ptr<CFileColumn> Clone() const override;
    int PrepareCell(VXListCellInfo& info, CMediaFile* pFile) override;
    int OnCellClick(VXListCellInfo& info) override;
    int GetCellTooltip(CWString& strText, CMediaFile* pFile) override;

private:
    CWString m_strDeviceKey;
};

// A playlist the device's transfer queue keeps: its id and, while the playlist lives, its files.
class CPlaylistTransferEntry {
public:
    explicit CPlaylistTransferEntry(int nPlaylistID) : m_nPlaylistID(nPlaylistID) {}

    int GetPlaylistID() const { return m_nPlaylistID; }
    // Null while the entry holds no files.
    const CMediaInfoArray* GetFiles() const { return m_spFiles.get(); }
    // A deleted playlist's entry loses its files.
    void Validate(const CPlaylistsExDB& playlists);
    // The playlist's files again (a smartlist runs its search), unless the entry holds them for
    // this same playlist.
    void Refresh(const CPlaylistsExDB& playlists, HVDB* pLibrary);

private:
    void Drop();

    int m_nPlaylistID;
    std::unique_ptr<CMediaInfoArray> m_spFiles;
    CRefPtr<CPlaylistEx> m_spPlaylist;
};
