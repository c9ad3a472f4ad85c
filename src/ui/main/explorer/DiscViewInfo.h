#pragma once
// CHVDiscViewInfo: the place of an optical drive (kind 4), of a folder on its disc, or, without
// a drive, the drives' own place. The tree shows one per drive the library's removable-media
// table knows, so drives come and go with the volumes. Its view lists the media files of the
// mounted disc (or folder) as the explorer lists a folder; its menu ejects the disc.
// State in properties: "Drive" (the device, "/dev/sr0"), "Path" (below the disc's root, one
// trailing "/", empty for the drive) and "Volume ID" (the disc's serial when last seen).
// Thread: the UI thread.

#include "ui/main/viewinfo/HVViewInfo.h"

inline constexpr int kDiscCmdEject = 25020;
inline constexpr int kDiscCmdRip = 25013;

class CHVDiscViewInfo : public CHVViewInfo {
public:
    CHVDiscViewInfo() : CHVViewInfo(eViewKindDisc) {}
    CHVDiscViewInfo(const CWString& strDrive, const CWString& strPath);

    CWString GetDisplayName() const override;
    CWString GetSmallIconImageName() const override;
    CWString GetTooltip() const override;
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    // The disc header over the view's list (the parameter); the caller owns it.
    CViewHeaderWnd* CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam) override;
    std::unique_ptr<CHVViewInfo> Clone() const override;
    int GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int nMode) override;
    int GetViewStateKey(CHVViewStateKeyChain& aChain) const override;
    int GetListOptions(int /*nValue*/) const override { return 32; }
    int HasMenu(int /*nMode*/) const override { return 1; }
    int FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow) override;
    int HandleCommand(int nCode, intptr_t nParam) override;
    int GetStyleFlag() const override { return 0; }

    // Where the drive's disc is mounted, with a trailing "/"; empty without a mounted disc.
    CWString GetMountFolder() const;
    // What is in the drive: 0 no disc, 1 an audio CD (a readable disc without a file system),
    // 2 a DVD video (a "VIDEO_TS" folder), 4 a disc with data files, 3 not determined.
    int GetDiscType() const;
    // The drive's current disc serial into "Volume ID"; whether it differs from the stored one.
    bool RefreshVolumeID();
};
