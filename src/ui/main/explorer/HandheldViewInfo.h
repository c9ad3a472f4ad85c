#pragma once
// CHVHandheldViewInfo: the place of a portable device (kind 5) or of a folder on it. It names
// the device or folder, lists the device's files (for the device itself: the files a pending
// transfer would add or duplicate before those on the device), takes dropped files into the
// device's transfer queue, renames, removes and ignores the device, and fills its menu with the
// upload, options and eject commands. The device is looked up on every use, as it may go.
// State in properties: "Device UID", "Path" (device path ending in one "\") and "Is Root".
// CHandheldView shows the device's file list under its header.
// Thread: the UI thread.

#include "ui/main/viewinfo/HVViewInfo.h"

class IDeviceJobs;
class IHandheldDevices;

inline constexpr int kHandheldCmdUpload = 23015;
inline constexpr int kHandheldCmdOptions = 23011;
inline constexpr int kHandheldCmdEject = 23022;
inline constexpr int kHandheldCmdRemove = 21004;
inline constexpr int kHandheldCmdRename = 21005;
inline constexpr int kHandheldCmdViewOptions = 26009;
inline constexpr int kHandheldOptionsPage = 8192;
inline constexpr char16_t kHandheldHeaderPane[] = u"Handheld View - Header";
inline constexpr char16_t kHandheldListPane[] = u"Handheld View - List";
inline constexpr char16_t kHandheldPanesPane[] = u"Handheld View - Panes";

// The folder's name as shown: its last component, a playlist extension removed.
CWString HandheldFolderDisplayName(const CWString& strPath);
// The icon of a device folder ("MediaLibraryAlbum", ... "MediaLibraryPlaylist").
CWString HandheldFolderIconName(const CWString& strPath);

class CHVHandheldViewInfo : public CHVViewInfo {
public:
    CHVHandheldViewInfo() : CHVViewInfo(eViewKindHandheld) {}
    CHVHandheldViewInfo(const CWString& strDeviceUID, const CWString& strPath);

    bool IsRoot() const { return GetInt(u"Is Root", 0) != 0; }

    CWString GetDisplayName() const override;
    CWString GetSmallIconImageName() const override;
    CWString GetTooltip() const override { return CWString(); }
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    CViewHeaderWnd* CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam) override;
    std::unique_ptr<CHVViewInfo> Clone() const override;
    int GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int nMode) override;
    int GetViewStateKey(CHVViewStateKeyChain& aChain) const override;
    // "Columns": the preset "Location: Handheld".
    CWString GetViewStateDefault(const CWString& strType, const CWString& strName) const override;
    int GetDropChoices(CTransferData& data) override;
    int Drop(CTransferData& data) override;
    int Play() override { return 1; }
    int CanRename() const override;
    int Rename(const CWString& strName) override;
    int CanDelete() const override;
    int Delete() override;
    int HasMenu(int /*nMode*/) const override { return 1; }
    int FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow) override;
    int IsValid() const override;
    int GetStyleFlag() const override { return 0; }

    // Both null when the device is gone.
    IDeviceJobs* FindDevice() const;
    IHandheldDevices* FindDeviceFiles() const;
};

// The device pages know it by this name.
using CHandheldViewInfo = CHVHandheldViewInfo;

// Device places in the tree and the factory; their folders as the device items' children.
void InstallHandheldPlaces();
