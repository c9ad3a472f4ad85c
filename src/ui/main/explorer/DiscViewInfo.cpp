#include "ui/main/explorer/DiscViewInfo.h"

#include "app/core/HVCommand.h"
#include "library/databases/RemovableDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/volumes/VolumeProvider.h"
#include "system/files/FileOps.h"
#include "system/tools/ProductInfo.h"
#include "ui/main/explorer/DiscViewHeaderWnd.h"
#include "ui/main/explorer/ExplorerFolders.h"
#include "ui/main/explorer/ExplorerView.h"
#include "ui/main/menus/HVMenu.h"

namespace {

constexpr int kDiscDrivesNameText = 11;
constexpr int kDiscDrivesTooltipText = 45;
constexpr int kDiscCodeViewOptions = 26009;
constexpr int kDiscEjectAvailable = 1;
constexpr int kDiscEjectUnavailable = 2;

CRemovableDB* Removable()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetRMDB() : nullptr;
}

} // namespace

CHVDiscViewInfo::CHVDiscViewInfo(const CWString& strDrive, const CWString& strPath) : CHVViewInfo(eViewKindDisc)
{
    SetString(u"Drive", strDrive);
    CWString strFolder = strPath;
    strFolder.TrimLeftSet(u"/");
    SetString(u"Path", ExplorerFolderPath(strFolder));
    RefreshVolumeID();
}

CWString CHVDiscViewInfo::GetDisplayName() const
{
    if (HasNoDrive())
        return GetProductText(kDiscDrivesNameText);
    if (IsWholeDrive()) {
        CRemovableDB* pRemovable = Removable();
        return pRemovable ? pRemovable->GetDriveDisplayName(GetDrive(), true) : GetDrive();
    }
    return ExplorerFolderName(GetPath());
}

CWString CHVDiscViewInfo::GetSmallIconImageName() const
{
    if (HasNoDrive())
        return u"Album";
    if (IsWholeDrive()) {
        CRemovableDB* pRemovable = Removable();
        return pRemovable && pRemovable->IsWriterDrive(GetDrive()) ? CWString(u"CDBurner") : CWString(u"Album");
    }
    return u"Folder";
}

CWString CHVDiscViewInfo::GetTooltip() const
{
    return HasNoDrive() ? GetProductText(kDiscDrivesTooltipText) : CWString();
}

std::unique_ptr<CHVViewContent> CHVDiscViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    return CreateViewContent(refParent, nParam, *this, std::make_unique<CExplorerView>());
}

CViewHeaderWnd* CHVDiscViewInfo::CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam)
{
    const CWString strDrive = GetDrive();
    auto spHeader = std::make_unique<CDiscViewHeaderWnd>(
        [strDrive] { return CHVDiscViewInfo(strDrive, CWString()).GetDiscType(); });
    if (!spHeader->CreateHeader(refParent, this, reinterpret_cast<CZNFileListCtrl*>(nParam)))
        return nullptr;
    return spHeader.release();
}

int CHVDiscViewInfo::GetDiscType() const
{
    if (HasNoDrive())
        return 0;
    for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
        if (volume.m_strDevice != GetDrive())
            continue;
        if (volume.m_strMountPoint.IsNotEmpty())
            return FolderExists(ExplorerFolderPath(volume.m_strMountPoint) + u"VIDEO_TS") ? 2 : 4;
        if (!volume.m_bReady)
            return 0;
        return volume.m_strFileSystem.IsEmpty() ? 1 : 3;
    }
    return 0;
}

std::unique_ptr<CHVViewInfo> CHVDiscViewInfo::Clone() const
{
    auto spClone = std::make_unique<CHVDiscViewInfo>();
    spClone->CopyFrom(*this);
    return spClone;
}

CWString CHVDiscViewInfo::GetMountFolder() const
{
    for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
        if (volume.m_strDevice == GetDrive() && volume.m_strMountPoint.IsNotEmpty())
            return ExplorerFolderPath(volume.m_strMountPoint);
    }
    return CWString();
}

bool CHVDiscViewInfo::RefreshVolumeID()
{
    CRemovableDB* pRemovable = Removable();
    const int nSerial = pRemovable && !HasNoDrive() ? static_cast<int>(pRemovable->GetDriveSerial(GetDrive())) : 0;
    const bool bChanged = nSerial != GetInt(u"Volume ID", 0);
    SetInt(u"Volume ID", nSerial);
    return bChanged;
}

int CHVDiscViewInfo::GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int)
{
    files.Clear();
    HVDB* pLibrary = GetHVDB();
    const CWString strMount = HasNoDrive() ? CWString() : GetMountFolder();
    if (!pLibrary || strMount.IsEmpty())
        return 0;
    // A disc's files: every media file on it or below the folder.
    SExplorerListOptions options;
    options.bRecursive = true;
    options.bDataFiles = false;
    ExplorerListFolder(*pLibrary, strMount + GetPath(), files, options);
    SortFilesForView(files, pSort);
    return 1;
}

int CHVDiscViewInfo::GetViewStateKey(CHVViewStateKeyChain& aChain) const
{
    aChain.RemoveAll();
    const CWString strDrive = CWString::FormatNew(u"%d\\%s", GetKind(), GetDrive());
    aChain.Add(CViewStatePathItem{strDrive, 1, 0, 0});
    CWString strPlace = strDrive + u"\\" + GetPath();
    strPlace.TrimRightSet(u"/\\");
    aChain.Add(CViewStatePathItem{strPlace, 0, 0, 0});
    return 1;
}

int CHVDiscViewInfo::FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int, const VXWndRef&)
{
    VXMenuLevel* pPopup = pParent ? pParent : menu.GetRootPopup();
    if (!pPopup)
        return 0;
    auto addCommand = [&](int nCode) { (void)menu.AddCommand(pPopup, nullptr, CWString(), HVCommand{nCode}); };
    addCommand(kDiscCmdEject);
    addCommand(kDiscCmdRip);
    pPopup->AddSeparator();
    addCommand(kDiscCodeViewOptions);
    return 1;
}

int CHVDiscViewInfo::HandleCommand(int nCode, intptr_t)
{
    switch (nCode) {
    case kDiscCmdEject:
        return !HasNoDrive() && GetVolumeProvider().OpenTray(GetDrive()) ? 1 : 0;
    case -kDiscCmdEject:
        for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
            if (volume.m_strDevice == GetDrive() && volume.m_bOptical)
                return kDiscEjectAvailable;
        }
        return kDiscEjectUnavailable;
    default:
        return 0;
    }
}
