#pragma once
// The file list of a portable device's view: CHandheldFileListCtrl shows the files on the
// device and those queued for transfer with their state ("On Device", "Delete On Sync", ...),
// offers play, add, select all, transfer to the PC and delete in its menu (play and transfer
// only for a device that is a drive), and deletes by taking queued files out of the transfer
// queue and deleting the others on the device.
// Thread: the UI thread.

#include <vector>

#include "ui/framework/filelist/FileListCtrl.h"

inline constexpr int kDeviceMenuDelete = 1;
inline constexpr int kDeviceMenuPlay = 1000;
inline constexpr int kDeviceMenuAdd = 1001;
inline constexpr int kDeviceMenuDVDRipInfo = 1034;
inline constexpr int kDeviceMenuSelectAll = 2000;
inline constexpr int kDeviceMenuTransferToPC = 3000;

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

    CWString GetListStatusTextFor(CMediaFile* pFile, int nIndex) override;
    int DeleteSelected() override;
    int PlayFilesNow() override;
    int ShowMenuAt(POINT ptScreen) override;
    // The menu's choice for the selection.
    void RunMenuChoice(int nId);

private:
    CWString m_strDeviceKey;
};
