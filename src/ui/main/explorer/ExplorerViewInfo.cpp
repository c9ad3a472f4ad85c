/*
 * Presents a folder on disk, or the computer as a whole, as a place the main window can show,
 * list, rename, delete and drop things on. One normalised folder path is the shared state:
 * listing, state keys, saved text and drop targets derive from it, and an empty path stands for
 * the computer, which refuses listing, renaming and drops. Operations that change the disk act
 * there first and adjust the library records afterwards, so that records can follow a partial move
 * or a changed name. The start-up function at the end connects these places, and the disc ones, to
 * the view-info factory, the tree and the player services.
 */
#include "ui/main/explorer/ExplorerViewInfo.h"

#include <vector>

#include "app/startup/AppCommandLineActions.h"
#include "library/databases/RemovableDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Window.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileCopy.h"
#include "system/files/FileName.h"
#include "system/files/ShellFileOperation.h"
#include "system/modules/FieldNames.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListProgramServices.h"
#include "ui/main/explorer/DiscAnalyzers.h"
#include "ui/main/explorer/DiscViewInfo.h"
#include "ui/main/explorer/ExplorerFolders.h"
#include "ui/main/explorer/ExplorerLocation.h"
#include "ui/main/explorer/ExplorerView.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/tree/TreeHandler.h"
#include "ui/main/viewinfo/DropFileModes.h"
#include "ui/main/views/Splitter.h"

namespace {

constexpr int kComputerNameText = 14;
constexpr int kComputerTooltipText = 46;
constexpr char16_t kActionMove[] = u"Move";
constexpr char16_t kActionCopy[] = u"Copy";
constexpr char16_t kPathProperty[] = u"Path";
// Commands of the explorer item's menu.
constexpr int kCodeNewFolder = 25008;
constexpr int kCodeDelete = 21004;
constexpr int kCodeRename = 21005;
constexpr int kCodeImportFolder = 25009;
constexpr int kCodeViewOptions = 26009;
// A record dropped into a folder is an explorer file there, neither temporary nor removed.
constexpr uint32_t kDropClearedFlags = kSavedTemporary | kSavedRemoved;

// Null for a null pointer or a place of another kind, so callers test the result alone.
CHVExplorerViewInfo* AsExplorer(CHVViewInfo* pViewInfo)
{
    return pViewInfo && pViewInfo->GetKind() == eViewKindExplorer ? dynamic_cast<CHVExplorerViewInfo*>(pViewInfo)
                                                                  : nullptr;
}

// Every record, whatever list holds it.
constexpr uint32_t kAnySavedFlags = 0xFFFFFFFF;

// The record of a file that moved (from strOld to strNew, the name it took) names it there, an
// explorer file now; one whose file did not get there keeps its name.
void FollowMovedFile(CMediaFile& file, const CWString& strOld, const CWString& strNew)
{
    // Three cases leave the record alone: no name was taken, the old file is still there, or the
    // new one is missing. The disk is asked rather than the operation's result, because a run that
    // failed as a whole may still have moved some of its files.
    if (strNew.IsEmpty() || FileExists(strOld) || !FileExists(strNew))
        return;
    (void)file.SetSavedFlags((file.GetSavedFlags() & ~kDropClearedFlags) | kSavedExplorer, true);
    (void)file.SetString(kFieldFilename, strNew, true);
}

bool IsShiftHeld()
{
    // The high bit of the 16-bit key state says the key is down; the low bit is the toggle state,
    // which the mask drops.
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

// Pending tag writes go out and the open change group closes before files move under them.
void CloseLibraryChangeGroup(HVDB& library)
{
    CMediaDatabase* pDatabase = library.GetMFDB();
    CMediaFileMap* pMap = pDatabase ? pDatabase->GetFileMap() : nullptr;
    if (!pMap)
        return;
    // The group is confirmed first, so the flush runs with none open.
    if (pMap->IsChangeGroupOpen())
        (void)pMap->ConfirmChangeGroup(-1);
    (void)pMap->FlushPendingTagWrites(true, 0);
}

CWString WithoutTrailingSlash(const CWString& strFolder)
{
    // Trailing slashes go however many there are: "/music//" gives "/music". The root "/" becomes
    // empty, so adding "/" and a name to the result still yields a single slash.
    CWString strPath = strFolder;
    strPath.TrimRightSet(u"/");
    return strPath;
}

} // namespace

CHVExplorerViewInfo::CHVExplorerViewInfo(const CWString& strFolder) : CHVViewInfo(eViewKindExplorer)
{
    // Goes through the setter, so the path is normalised and the "Path" property is filled from
    // the start, for the computer as well.
    SetFolderPath(strFolder);
}

CWString CHVExplorerViewInfo::GetDisplayName() const
{
    return IsComputerRoot() ? GetProductText(kComputerNameText) : ExplorerFolderName(m_strFolder);
}

CWString CHVExplorerViewInfo::GetSmallIconImageName() const
{
    return IsComputerRoot() ? CWString(u"MyComputer") : CWString(u"Folder");
}

CWString CHVExplorerViewInfo::GetTooltip() const
{
    return IsComputerRoot() ? GetProductText(kComputerTooltipText) : CWString();
}

std::unique_ptr<CHVViewContent> CHVExplorerViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    return CreateViewContent(refParent, nParam, *this, std::make_unique<CExplorerView>());
}

CViewHeaderWnd* CHVExplorerViewInfo::CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam)
{
    CHVSplitter::ClearPositionSetting(kExplorerHeaderPane);
    return CHVViewInfo::CreateHeaderWnd(refParent, nParam);
}

std::unique_ptr<CHVViewInfo> CHVExplorerViewInfo::Clone() const
{
    auto spClone = std::make_unique<CHVExplorerViewInfo>(m_strFolder);
    spClone->CopyFrom(*this);
    return spClone;
}

void CHVExplorerViewInfo::SaveExtraText(CWString& strOut) const
{
    // The token carries its length, so the path may contain separator characters. LoadExtraText
    // reads it back and has to keep to the same order.
    strOut.AppendCountedToken(m_strFolder.View());
}

void CHVExplorerViewInfo::LoadExtraText(const CWString& strText, int& nPos)
{
    // Reading moves nPos past the token. The setter normalises the path again, so the saved number
    // of trailing slashes does not matter.
    SetFolderPath(strText.ReadCountedToken(nPos));
}

void CHVExplorerViewInfo::SetFolderPath(const CWString& strFolder)
{
    // The single place where the folder is assigned, which keeps field and property in step.
    // CopyOrMoveHere relies on the trailing slash when it appends a name directly.
    m_strFolder = ExplorerFolderPath(strFolder);
    SetString(kPathProperty, m_strFolder, true);
}

int CHVExplorerViewInfo::GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int nMode)
{
    // Cleared before the checks, so a caller that gets 0 holds an empty list rather than its
    // earlier contents.
    files.Clear();
    HVDB* pLibrary = GetHVDB();
    if (m_strFolder.IsEmpty() || !pLibrary)
        return 0;
    SExplorerListOptions options = ExplorerModeOptions();
    // A caller's mode in the explorer mode's numbering (-1: the current mode).
    if (nMode >= 0 && nMode < kExplorerModeCount) {
        // Mode 0 gives data files without subfolders, mode 1 neither, mode 2 both. A mode outside
        // the range keeps the options read above.
        options.bDataFiles = nMode == 0 || nMode == 2;
        options.bRecursive = nMode >= 2;
    }
    ExplorerListFolder(*pLibrary, m_strFolder, files, options);
    SortFilesForView(files, pSort);
    // 1 means the folder was listed, not that files were found; an empty folder gives 1 too.
    return 1;
}

int CHVExplorerViewInfo::GetViewStateKey(CHVViewStateKeyChain& aChain) const
{
    aChain.RemoveAll();
    const CWString strKind = CWString::FormatNew(u"%d", GetKind());
    aChain.Add(CViewStatePathItem{strKind, 1, 0, 0});
    // The chain runs from the kind to the particular folder: for kind 7 and "/music/" the keys are
    // "7" and "7\/music". The slash is trimmed after joining, so the key does not depend on how
    // the path ends.
    aChain.Add(CViewStatePathItem{WithoutTrailingSlash(strKind + u"\\" + m_strFolder), 0, 0, 0});
    return 1;
}

// ---- Rename and delete

int CHVExplorerViewInfo::CanRename() const
{
    // Also answers for CanDelete and for the source of a folder move, since those take the folder
    // away from its present path just as a rename does.
    return IsExplorerFolderChangeable(m_strFolder) ? 1 : 0;
}

int CHVExplorerViewInfo::Rename(const CWString& strName)
{
    HVDB* pLibrary = GetHVDB();
    if (m_strFolder.IsEmpty() || !CanRename() || !pLibrary)
        return 0;
    // A slash would turn the rename into a move elsewhere, and "." or ".." would name an existing
    // folder, so a plain single name is required.
    if (strName.IsEmpty() || strName.Find(u'/') >= 0 || strName == u"." || strName == u"..") {
        ShowInformationBox(u"Failed to rename folder.");
        return 0;
    }
    CloseLibraryChangeGroup(*pLibrary);
    const CWString strOld = WithoutTrailingSlash(m_strFolder);
    // The parent is kept with its slash: for "/home/a/Music" the last slash is at 7, Left(8) gives
    // "/home/a/", and the name "Jazz" makes "/home/a/Jazz".
    const CWString strNew = strOld.Left(strOld.ReverseFind(u'/') + 1) + strName;
    // With EReplace::No an item that already has the name makes the rename fail instead of being
    // overwritten.
    if (!MovePath(strOld, strNew, EReplace::No)) {
        ShowInformationBox(u"Failed to rename folder.");
        return 0;
    }
    // Must come before the library update, which takes m_strFolder as the new path; the old one
    // survives in strOld.
    SetFolderPath(strNew);
    UpdateLibraryAfterFolderChange(*pLibrary, strOld, m_strFolder);
    return 1;
}

int CHVExplorerViewInfo::Delete()
{
    return DeleteFolder(IsShiftHeld());
}

int CHVExplorerViewInfo::DeleteFolder(bool bPermanently)
{
    if (!CanDelete()) {
        ShowInformationBox(u"%s will not allow you to delete this folder (it is critical to your system).",
                           GetProductDisplayName());
        return 0;
    }
    HVDB* pLibrary = GetHVDB();
    if (!pLibrary)
        return 0;
    const CWString strFolder = WithoutTrailingSlash(m_strFolder);
    if (!bPermanently) {
        // FOF_ALLOWUNDO asks for the trash instead of outright removal; this branch puts no
        // question of its own.
        CShellFileOperation operation(FO_DELETE, nullptr, FOF_ALLOWUNDO | FOF_NOCONFIRMMKDIR);
        operation.AddSource(strFolder);
        bool bAborted = false;
        // Success and abort are reported apart, so both are tested. Either failure leaves the
        // library records untouched.
        if (!operation.Execute(&bAborted) || bAborted)
            return 0;
    } else {
        if (AskMessageBox(Translate(u"Are you sure you want to permanently delete this folder and all of its files?"),
                          Translate(u"Confirm Folder Deletion"), MB_YESNO, IDNO) != IDYES)
            return 0;
        if (!DeleteFolderTree(strFolder)) {
            ShowInformationBox(u"%s failed to delete this folder.  Please make sure that it is not in use by another "
                               u"application.",
                               GetProductDisplayName());
            return 0;
        }
    }
    // The empty new path says the folder is gone rather than moved. Both branches get here only
    // after the deletion succeeded; updating earlier would change records for a folder that may
    // still exist.
    UpdateLibraryAfterFolderChange(*pLibrary, m_strFolder, CWString());
    return 1;
}

// ---- Drops

int CHVExplorerViewInfo::GetDropChoices(CTransferData& data)
{
    data.ClearActions();
    if (m_strFolder.IsEmpty())
        return 0;
    const auto& aItems = data.GetTreeItems();
    // The first tree item decides for the whole drag; further ones are not looked at.
    const bool bFolder = !aItems.empty() && AsExplorer(aItems.front().get());
    if (!bFolder && !data.HasFilesToDrop())
        return 0;
    // These names double as identifiers: the drop methods compare the chosen action with the same
    // constants.
    data.AddAction(kActionMove, kDropEffectMove);
    data.AddAction(kActionCopy, kDropEffectCopy);
    return 1;
}

int CHVExplorerViewInfo::Drop(CTransferData& data)
{
    if (m_strFolder.IsEmpty())
        return 0;
    const auto& aItems = data.GetTreeItems();
    // Tree items take precedence over files: once the drag carries one, it is handled as a folder
    // or refused with 0.
    if (!aItems.empty()) {
        CHVExplorerViewInfo* pDragged = AsExplorer(aItems.front().get());
        return pDragged ? DropFolder(data, *pDragged) : 0;
    }
    if (!data.HasFilesToDrop())
        return 0;
    // A query asks whether the drop would be taken, so it is answered before a file is touched.
    if (data.m_bQuery)
        return 1;
    // Dropped paths come without records, so DropPaths looks these up by name. With no paths the
    // drag carries library records, which DropFiles can update directly.
    return data.GetDroppedPaths().empty() ? DropFiles(data) : DropPaths(data);
}

int CHVExplorerViewInfo::GetDropFileMode() const
{
    return kDropFilesPaths;
}

// Returns 1 on every way out, even when nothing was done. A failed operation is reported through
// data.m_strMessage, not through the result.
int CHVExplorerViewInfo::DropFolder(CTransferData& data, CHVExplorerViewInfo& dragged)
{
    if (data.m_bQuery)
        return 1;
    HVDB* pLibrary = GetHVDB();
    const bool bMove = data.IsDropAction(kActionMove);
    if (dragged.GetFolderPath().IsEmpty() || !pLibrary || (!bMove && !data.IsDropAction(kActionCopy)))
        return 1;
    // A copy leaves the source where it is, so just a move needs a folder that may be taken away.
    if (bMove && !dragged.CanRename()) {
        ShowInformationBox(u"%s will not allow you to delete this folder (it is critical to your system).",
                           GetProductDisplayName());
        return 1;
    }
    const CWString strSource = WithoutTrailingSlash(dragged.GetFolderPath());
    // Dragging "/a/Rock/" onto "/b/" gives "/b/Rock". Onto the root "/" the trimmed folder is
    // empty and the result is "/Rock", without a double slash.
    CWString strDestination = WithoutTrailingSlash(m_strFolder) + u"/" + ExplorerFolderName(strSource);
    CloseLibraryChangeGroup(*pLibrary);
    CShellFileOperation operation(bMove ? FO_MOVE : FO_COPY, nullptr, FOF_RENAMEONCOLLISION);
    operation.AddSource(strSource);
    operation.AddDestination(strDestination);
    const bool bDone = operation.Execute() != 0;
    // A name taken in the folder gave the dragged folder a new one.
    const CWString strTaken = operation.GetDestinationsTaken().IsEmpty() ? CWString()
                                                                         : operation.GetDestinationsTaken()[0];
    if (strTaken.IsNotEmpty())
        strDestination = strTaken;
    // A failed move may have moved part of the folder: the records follow what moved.
    if (bMove)
        UpdateLibraryAfterFolderChange(*pLibrary, strSource, strDestination);
    // After an incomplete move the dragged place keeps its old path, since part of the folder may
    // still be there.
    if (bDone && bMove)
        dragged.SetFolderPath(strDestination);
    if (!bDone)
        data.m_strMessage = GetProductDisplayName() +
                            Translate(u" failed to move or copy the folder.  This usually happens when files "
                                      u"inside the folder are in use by other programs.");
    return 1;
}

int CHVExplorerViewInfo::DropFiles(CTransferData& data)
{
    const bool bMove = data.IsDropAction(kActionMove);
    if (!bMove && !data.IsDropAction(kActionCopy))
        return 0;
    // The two vectors below grow together, so one index names a file's path, its record and, after
    // the operation, the name it took in astrTaken. Null entries and records without a local path
    // are left out of both.
    CMediaInfoArray& files = *data.GetFiles();
    std::vector<CWString> astrSources;
    std::vector<CMediaFile*> apMoved;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        const CWString strPath = pFile ? CFileName(pFile->GetString(kFieldFilename)).GetLocalPath() : CWString();
        if (strPath.IsEmpty())
            continue;
        astrSources.push_back(strPath);
        apMoved.push_back(pFile);
    }
    if (apMoved.empty())
        return 0;
    CWStringArray astrTaken;
    const bool bDone = CopyOrMoveHere(astrSources, bMove, astrTaken);
    // A copy leaves the existing records as they are, and the new files get none here.
    if (!bMove)
        return bDone ? 1 : 0;
    // A moved file's record follows it (and leaves the library's own lists for the folder's).
    const int nCount = static_cast<int>(apMoved.size());
    // Runs even when bDone is false, because FollowMovedFile checks for each file whether it
    // arrived.
    for (int i = 0; i < nCount; ++i) {
        if (data.GetBusyDisplay())
            data.ShowBusy(
                nullptr, CWString::FormatNew(Translate(u"Updating database... (%d of %d)").GetString(), i + 1, nCount));
        FollowMovedFile(*apMoved[static_cast<size_t>(i)], astrSources[static_cast<size_t>(i)], astrTaken[i]);
    }
    return bDone ? 1 : 0;
}

int CHVExplorerViewInfo::DropPaths(CTransferData& data)
{
    const bool bMove = data.IsDropAction(kActionMove);
    if (!bMove && !data.IsDropAction(kActionCopy))
        return 0;
    // Each path goes in by its own name: one that names no file of its own ("/", "x/..") could
    // put it beside the folder instead.
    std::vector<CWString> astrSources;
    for (const CWString& strPath : data.GetDroppedPaths()) {
        const CWString strName = ExplorerFolderName(strPath);
        // The leading slash is required, so relative paths are dropped as well. Skipped entries
        // make astrSources shorter than the dropped list; later indexes refer to astrSources, not
        // to GetDroppedPaths.
        if (strPath.Left(1) == u"/" && strName != u"/" && strName != u"." && strName != u"..")
            astrSources.push_back(strPath);
    }
    if (astrSources.empty())
        return 0;
    CWStringArray astrTaken;
    const bool bDone = CopyOrMoveHere(astrSources, bMove, astrTaken);
    HVDB* pLibrary = GetHVDB();
    CMediaFileMap* pRecords = pLibrary ? pLibrary->GetFileMap() : nullptr;
    // A copy, or a missing file map, skips the loop. The result of the operation does not, so
    // items that moved before a failure are still followed.
    for (int i = 0; bMove && pRecords && i < astrTaken.GetCount(); ++i) {
        const CWString& strSource = astrSources[static_cast<size_t>(i)];
        // The kind of item is judged at its new place, as a moved source no longer exists. A
        // folder takes the records beneath it along; a file has its own record looked up under the
        // old path, in whatever list it stands.
        if (FolderExists(astrTaken[i]))
            UpdateLibraryAfterFolderChange(*pLibrary, strSource, astrTaken[i]);
        else if (CMediaFile* pFile = pRecords->FindFileByFilename(strSource, kAnySavedFlags))
            FollowMovedFile(*pFile, strSource, astrTaken[i]);
    }
    return bDone ? 1 : 0;
}

bool CHVExplorerViewInfo::CopyOrMoveHere(const std::vector<CWString>& astrSources, bool bMove,
                                         CWStringArray& astrTaken) const
{
    // FOF_MULTIDESTFILES pairs sources and destinations by position, so the loop must add exactly
    // one of each per source.
    CShellFileOperation operation(bMove ? FO_MOVE : FO_COPY, nullptr,
                                  FOF_MULTIDESTFILES | FOF_NOCONFIRMMKDIR | FOF_RENAMEONCOLLISION);
    for (const CWString& strSource : astrSources) {
        operation.AddSource(strSource);
        // The folder already ends in a slash: "/b/" and the source "/a/x.mp3" give "/b/x.mp3".
        operation.AddDestination(m_strFolder + ExplorerFolderName(strSource));
    }
    const bool bDone = operation.Execute() != 0;
    // Handed out even after a failure, because callers need the names taken to follow the items
    // that did move.
    astrTaken = operation.GetDestinationsTaken();
    return bDone;
}

// ---- Menu

int CHVExplorerViewInfo::FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef&)
{
    // A given parent level receives the commands as a submenu; otherwise they go to the root
    // popup.
    VXMenuLevel* pPopup = pParent ? pParent : menu.GetRootPopup();
    if (!pPopup)
        return 0;
    auto addCommand = [&](int nCode) { (void)menu.AddCommand(pPopup, nullptr, CWString(), HVCommand{nCode}); };
    // Mode 0 is the full menu; other modes get the import and view commands alone. The computer
    // has no folder to create in, delete or rename, so it goes without those three commands.
    if (nMode == 0) {
        (void)menu.AddSection(CWString(), MakeViewFilesSection(*this, kFilesSectionAll), pPopup);
        pPopup->AddSeparator();
        if (!m_strFolder.IsEmpty()) {
            addCommand(kCodeNewFolder);
            addCommand(kCodeDelete);
            addCommand(kCodeRename);
            pPopup->AddSeparator();
        }
    }
    addCommand(kCodeImportFolder);
    pPopup->AddSeparator();
    addCommand(kCodeViewOptions);
    return 1;
}

// ---- Start-up

void InstallExplorer()
{
    // The factory makes a place without a folder, which is the computer until a path is loaded or
    // set.
    RegisterViewInfoKind(eViewKindExplorer, [](int) { return std::make_unique<CHVExplorerViewInfo>(); });
    RegisterViewInfoKind(eViewKindDisc, [](int) { return std::make_unique<CHVDiscViewInfo>(); });
    // A Burner page's "Details": the view of its own drive.
    JobServices().fnMakeTargetView = [fnBefore = JobServices().fnMakeTargetView](
                                         int nKind, const CWString& strTarget) -> std::unique_ptr<CHVViewInfo> {
        // A disc with a named drive is answered here. Other requests go to the maker installed
        // earlier, which the capture copied before the assignment replaced it; without that copy
        // the kinds it serves would be lost.
        if (nKind == eViewKindDisc && strTarget.IsNotEmpty())
            return std::make_unique<CHVDiscViewInfo>(strTarget, CWString());
        return fnBefore ? fnBefore(nKind, strTarget) : nullptr;
    };
    InstallDiscLayoutTree();
    InstallDiscAnalyzers();
    InstallDiscTracksFiller([](CMediaInfoArray& files, const CWString& strDrive) {
        // A temporary disc place does the reading; the tracks stay in the caller's array after it
        // is gone.
        CHVDiscViewInfo disc(strDrive, CWString());
        (void)disc.GetFiles(files, nullptr, -1);
    });
    // The zones' Play Disc: the tracks of the disc in the drive (the first drive when none is named).
    SPlayerZoneServices zoneServices;
    zoneServices.fnGetDiscTracks = [](const CWString& strDrive, CMediaInfoArray& files) {
        CWString strUsed = strDrive;
        HVDB* pLibrary = GetHVDB();
        if (strUsed.IsEmpty() && pLibrary) {
            CWStringArray aDrives;
            CWStringArray aNames;
            pLibrary->GetRMDB()->GetDriveLists(aDrives, aNames);
            if (aDrives.GetCount() > 0)
                strUsed = aDrives[0];
        }
        // With no drive named and none found, the caller's array stays as it was.
        if (strUsed.IsEmpty())
            return;
        CHVDiscViewInfo disc(strUsed, CWString());
        (void)disc.GetFiles(files, nullptr, -1);
    };
    AddPlayerZoneServices(std::move(zoneServices));
    SetTreeChildrenMaker(eViewKindExplorer, [](const CHVViewInfo& viewInfo) {
        std::vector<SHVTreeChild> aChildren;
        const auto* pExplorer = dynamic_cast<const CHVExplorerViewInfo*>(&viewInfo);
        if (!pExplorer)
            return aChildren;
        const std::vector<SExplorerChild> aFolders = CShellFolderEnumerator().EnumerateChildren(
            pExplorer->GetFolderPath(), pExplorer->IsComputerRoot());
        // Each subfolder becomes a new place owned by the returned entry. The subfolder flag goes
        // with it, so the tree can tell whether there is more below without listing the child
        // first.
        for (const SExplorerChild& folder : aFolders)
            aChildren.push_back({std::make_unique<CHVExplorerViewInfo>(folder.strFolder), folder.bHasSubfolders});
        return aChildren;
    });
    SetTreePathMaker(eViewKindExplorer, [](const CHVViewInfo& viewInfo, CWStringArray& aNames) {
        const auto* pExplorer = dynamic_cast<const CHVExplorerViewInfo*>(&viewInfo);
        // The computer adds no names; a folder appends its path to what the caller's array already
        // holds.
        if (pExplorer && !pExplorer->IsComputerRoot())
            aNames.Append(CShellFolderEnumerator().GetTreePathForFolder(pExplorer->GetFolderPath()));
    });
    // The stacks' place (mode 2) belongs to its own part.
    SetFileListLocationShower([](HWND hList, CMediaInfoArray& file, int nMode, int nTool) {
        (void)ShowFileLocationOrTool(hList, file, nMode, nTool);
    });
}
