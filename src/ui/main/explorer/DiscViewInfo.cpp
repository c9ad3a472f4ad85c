/*
 * Presents an optical drive, a folder on its disc or a folder of a burner's layout as one explorer
 * place, and supplies the container that lists its tracks under the disc header. A place keeps its
 * drive, path and last seen serial as properties; names, icons, menus and permissions are worked
 * out on demand from the removable-media table, the burn jobs, the disc analyser and the mounted
 * volumes. A whole drive's list analyses the disc itself, while a folder's list is filled from
 * GetFiles. Drops, renames and deletions of layout folders go to the burn service, addressed by
 * GetFullPath. The two installed callbacks must be set before the disc information commands do
 * anything.
 */
#include "ui/main/explorer/DiscViewInfo.h"

#include "app/core/Flavor.h"
#include "library/databases/RemovableDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/volumes/VolumeProvider.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/explorer/DiscViewHeaderWnd.h"
#include "ui/main/explorer/ExplorerFolders.h"
#include "ui/main/jobpages/DiscAnalyzer.h"
#include "ui/main/jobpages/DiscTrackList.h"
#include "ui/main/jobpages/JobPageMenuSections.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/tree/HVTreeCtrl.h"
#include "ui/main/tree/TreeHandler.h"
#include "ui/main/views/PlaylistViews.h"
#include "ui/main/views/Splitter.h"

namespace {

// Returned by reference so that the setter can assign it and HandleCommand can test it. It stays
// empty until an editor is installed, and calling an empty std::function throws, hence the test
// before each call.
std::function<void(const CWString& strDrive)>& DiscInformationEditor()
{
    static std::function<void(const CWString& strDrive)> s_fnEdit;
    return s_fnEdit;
}

// Follows the same pattern as the editor: empty until SetDiscActionRunner fills it. FillMenu
// leaves the disc information actions out while it is empty, and RunDiscAction returns 0.
std::function<void(const CWString& strDrive, const SDiscAction& action)>& DiscActionRunner()
{
    static std::function<void(const CWString& strDrive, const SDiscAction& action)> s_fnRun;
    return s_fnRun;
}

// The drive's view: the disc's tracks (or files) in the track list under the disc header.
class CCDView final : public CHVViewContainerWnd {
public:
    const char* GetTypeName() const override { return "CCDView"; }
    int Initialize(intptr_t) override
    {
        auto* pPlace = dynamic_cast<CHVDiscViewInfo*>(GetViewInfo());
        if (!pPlace)
            return 0;
        // The header takes its own height each time rather than a stored one.
        CHVSplitter::ClearPositionSetting(kDiscHeaderPane);
        const EDiscListKind eKind = pPlace->IsWholeDrive() ? EDiscListKind::Drive : EDiscListKind::Folder;
        auto spTracks = MakeVXWnd<CDiscTrackListCtrl>(GetHVDB(), pPlace->GetDrive(), eKind);
        // Taken before release() empties spTracks: the list is handed over as its base type, yet
        // the steps below need the disc list's own methods.
        CDiscTrackListCtrl* pTracks = spTracks.get();
        if (!m_parts.CreateList(*this, VXWndPtr<CZNFileListCtrl>(spTracks.release())))
            return 0;
        // The list must exist by now, since both branches fill it. A drive's list starts its own
        // analysis if one is due; a folder has no such path and is read through the place.
        if (pPlace->IsWholeDrive())
            (void)pTracks->AnalyseIfDue();
        else
            ListFolder(*pPlace, *pTracks);
        LogLine(eLogGeneral, u"CCDView::Initialize", u"%d tracks on %s", pTracks->GetItemCount(),
                pPlace->GetDisplayName());
        m_parts.CreateHeader(*this);
        return 1;
    }
    int DestroyChildren() override
    {
        m_parts.Destroy();
        return 1;
    }
    // A drive's list analyses its disc itself on the update; a folder is read again here.
    // Closing, a disc its list had edited is submitted when the user asked for that.
    int OnViewRefresh(int nClosing) override
    {
        auto* pPlace = dynamic_cast<CHVDiscViewInfo*>(GetViewInfo());
        auto* pTracks = dynamic_cast<CDiscTrackListCtrl*>(m_parts.GetList());
        // Without a disc place or a disc track list there is nothing to refresh or submit, and the
        // refresh still counts as done.
        if (!pPlace || !pTracks)
            return 1;
        if (!nClosing) {
            if (!pPlace->IsWholeDrive()) {
                ListFolder(*pPlace, *pTracks);
                LogLine(eLogGeneral, u"CCDView::OnViewRefresh", u"%d tracks on %s", pTracks->GetItemCount(),
                        pPlace->GetDisplayName());
            }
            return 1;
        }
        // The mark is taken (and so cleared) whatever the setting says.
        const bool bMarked = pTracks->TakePendingDriveMark();
        const bool bSubmit = GetSettingsHelper().GetById(kDiscSubmitOnCloseSetting) != 0;
        LogLine(eLogGeneral, u"CCDView::OnViewRefresh", u"closing %s: marked=%d submit=%d", pPlace->GetDrive(),
                bMarked ? 1 : 0, bSubmit ? 1 : 0);
        // Submits without looking anything up, and inline, so no analyser window opens while the
        // view is closing. Both the mark and the setting are needed.
        if (bMarked && bSubmit)
            (void)pPlace->RunDiscAction(true, false, false, true);
        return 1;
    }
    int BuildLayout() override
    {
        // The base class builds its part first; the panes are then added to the layout it leaves,
        // or not at all if there is none.
        CHVViewContainerWnd::BuildLayout();
        if (CHVPaneLayout* pLayout = GetPaneLayout())
            m_parts.AddPanes(*pLayout, kDiscListPane, kDiscHeaderPane);
        return 1;
    }

private:
    // A folder of the disc lists its files as the place reads them.
    static void ListFolder(CHVDiscViewInfo& place, CDiscTrackListCtrl& list)
    {
        // Holds the place's files only until their keys are in the list. GetFiles empties it
        // before reading, so a place without an analyser inserts nothing and the insertion is
        // still closed properly.
        CMediaInfoArray files(GetHVDB());
        (void)place.GetFiles(files, nullptr, -1);
        list.StartFileInsertion(true);
        for (int i = 0; i < files.GetCount(); ++i)
            (void)list.InsertFileKey(files.GetKeyAt(i));
        // Runs once all keys are in and before the insertion is finished, so the columns are
        // rebuilt for the complete set of files rather than for each row.
        list.RebuildDiscColumns();
        list.FinishFileInsertion(true, -1, nullptr, nullptr, kFileListAutosizeDefault);
    }

    // Takes over the list and creates the header; DestroyChildren lets go of both through it.
    CListViewParts m_parts;
};

constexpr int kDiscDrivesNameText = 11;
constexpr int kDiscDrivesTooltipText = 45;
constexpr int kDiscCodeViewOptions = 26009;
// Answers to a negated command code, which asks whether the command can run instead of running it.
constexpr int kDiscQueryAvailable = 1;
constexpr int kDiscQueryUnavailable = 2;

// Null when there is no database or it has no removable-media table, so each caller checks the
// result before using it.
CRemovableDB* Removable()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetRMDB() : nullptr;
}

// Callers compare the result with -1, 0 and 1, and after a 1 GetDriveDisplayName and Rename use
// the burn service without checking it. kBurnNoWriter must therefore differ from those three
// values.
int WriterMode(const CWString& strDrive)
{
    IBurnJobs* pBurns = JobServices().pBurns;
    return pBurns ? pBurns->GetWriterMode(strDrive) : kBurnNoWriter;
}

// The folder on the mounted disc; false when the disc is not mounted or lacks it.
bool IsFolderOnDisc(const CWString& strDrive, const CWString& strPath)
{
    // The first mounted volume of the drive decides. With a mount point of "/media/disc" and the
    // path "Music/Live/", the folder tested is "/media/disc/Music/Live/".
    for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
        if (volume.m_strDevice == strDrive && volume.m_strMountPoint.IsNotEmpty())
            return FolderExists(volume.m_strMountPoint + u"/" + strPath);
    }
    return false;
}

// The parent's path below the drive with one more folder.
CWString ChildFolderPath(const CWString& strParent, const CWString& strName)
{
    // Nothing is put between the two parts, so the parent must be empty or end in "/": "Music/"
    // and "Club" join to "Music/Club".
    return ExplorerFolderPath(strParent + strName);
}

} // namespace

CHVDiscViewInfo::CHVDiscViewInfo(const CWString& strDrive, const CWString& strPath) : CHVViewInfo(eViewKindDisc)
{
    // The drive goes in first because RefreshVolumeID reads it back to ask for the serial. Leading
    // slashes of the path are dropped, so "/Music" and "Music" name the same folder below the
    // disc's root.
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
    if (IsWholeDrive())
        return GetDriveDisplayName(true);
    return ExplorerFolderName(GetPath());
}

CWString CHVDiscViewInfo::GetDriveDisplayName(bool bWithDrive) const
{
    if (!IsWholeDrive())
        return CWString();
    // Mode 0 is named "Audio CD" and mode 1 takes the name given to the disc being laid out. Any
    // other mode, and a drive that cannot write, falls through to the removable-media table, or to
    // the bare device when there is no table.
    const int nMode = IsBurner() ? WriterMode(GetDrive()) : kBurnNoWriter;
    if (nMode == 0 || nMode == 1) {
        const CWString strName = nMode == 1 ? JobServices().pBurns->GetWriterDiscName(GetDrive())
                                            : Translate(u"Audio CD");
        return bWithDrive ? strName + u" (" + GetDrive() + u")" : strName;
    }
    CRemovableDB* pRemovable = Removable();
    return pRemovable ? pRemovable->GetDriveDisplayName(GetDrive(), bWithDrive) : GetDrive();
}

CWString CHVDiscViewInfo::GetFullPath() const
{
    // Separators are replaced in the path alone, so the slashes in the device name survive. A
    // whole drive has an empty path and gives "/dev/sr0\", the prefix that the tree callbacks cut
    // off.
    CWString strPath = GetPath();
    strPath.Replace(u"/", u"\\");
    return GetDrive() + u"\\" + strPath;
}

bool CHVDiscViewInfo::IsBurner() const
{
    CRemovableDB* pRemovable = Removable();
    return !HasNoDrive() && pRemovable && pRemovable->IsWriterDrive(GetDrive());
}

bool CHVDiscViewInfo::IsVirtualFolder() const
{
    // The volumes are searched last, after the cheaper tests. While a burner's disc is not mounted
    // no folder can be found on it, so each of its folders counts as virtual.
    return !HasNoDrive() && !IsWholeDrive() && IsBurner() && !IsFolderOnDisc(GetDrive(), GetPath());
}

CWString CHVDiscViewInfo::GetSmallIconImageName() const
{
    if (HasNoDrive())
        return u"Album";
    if (IsWholeDrive()) {
        CRemovableDB* pRemovable = Removable();
        return pRemovable && pRemovable->IsWriterDrive(GetDrive()) ? CWString(u"CDBurner") : CWString(u"Album");
    }
    return IsVirtualFolder() ? CWString(u"VirtualFolder") : CWString(u"Folder");
}

CWString CHVDiscViewInfo::GetTooltip() const
{
    return HasNoDrive() ? GetProductText(kDiscDrivesTooltipText) : CWString();
}

std::unique_ptr<CHVViewContent> CHVDiscViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    return CreateViewContent(refParent, nParam, *this, std::make_unique<CCDView>());
}

CViewHeaderWnd* CHVDiscViewInfo::CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam)
{
    // The callbacks copy the drive's name and build a fresh place on each call, so the header does
    // not depend on this object staying alive. Their path is empty, so they answer for the whole
    // disc even when this place is a folder.
    const CWString strDrive = GetDrive();
    auto spHeader = std::make_unique<CDiscViewHeaderWnd>(
        [strDrive] { return CHVDiscViewInfo(strDrive, CWString()).GetDiscType(); },
        [strDrive] { return CHVDiscViewInfo(strDrive, CWString()).HasChildItems(); });
    // If creation fails, the unique pointer deletes the header; otherwise release() below passes
    // it to the caller.
    if (!spHeader->CreateHeader(refParent, this, reinterpret_cast<CZNFileListCtrl*>(nParam)))
        return nullptr;
    return spHeader.release();
}

int CHVDiscViewInfo::GetDiscType() const
{
    IDiscAnalyzer* pAnalyzer = GetDiscAnalyzer();
    return HasNoDrive() || !pAnalyzer ? kDiscContentNone : pAnalyzer->GetDiscType(GetDrive());
}

bool CHVDiscViewInfo::HasChildItems() const
{
    if (HasNoDrive())
        return false;
    IBurnJobs* pBurns = JobServices().pBurns;
    // The layout is asked before the disc, so a burner holding a blank disc still has children
    // once folders are planned. The layout test looks below this item, but the disc type below it
    // is that of the whole disc, so a folder on a data disc answers true whatever it contains.
    if (pBurns && IsBurner() && !pBurns->GetLayoutFolders(GetDrive(), GetFullPath()).IsEmpty())
        return true;
    const int nType = GetDiscType();
    return nType == kDiscContentUnknown || nType == kDiscContentData;
}

std::unique_ptr<CHVViewInfo> CHVDiscViewInfo::Clone() const
{
    // The default constructor does not ask the drive for its serial; the clone's state comes from
    // CopyFrom.
    auto spClone = std::make_unique<CHVDiscViewInfo>();
    spClone->CopyFrom(*this);
    return spClone;
}

IBurnWriterEntry* CHVDiscViewInfo::FindDriveWriter() const
{
    CRemovableDB* pRemovable = Removable();
    if (!IsWholeDrive() || !pRemovable || !pRemovable->IsWriterDrive(GetDrive()))
        return nullptr;
    return FindBurnWriter(GetDrive());
}

int CHVDiscViewInfo::CanDrag() const
{
    IBurnJobs* pBurns = JobServices().pBurns;
    // Asks the layout itself rather than IsVirtualFolder, because a drag ends in
    // RenameLayoutFolder, which works on layout folders.
    return !HasNoDrive() && !IsWholeDrive() && pBurns && pBurns->HasLayoutFolder(GetDrive(), GetFullPath()) ? 1 : 0;
}

int CHVDiscViewInfo::CanRename() const
{
    if (!IsWholeDrive())
        return IsVirtualFolder() ? 1 : 0;
    // A serial of 0 means the table knows no disc in the drive. Such a drive can still be renamed
    // when its burner is in mode 1, where the name belongs to the layout.
    CRemovableDB* pRemovable = Removable();
    if (pRemovable && pRemovable->GetDriveSerial(GetDrive()) != 0)
        return 1;
    return IsBurner() && WriterMode(GetDrive()) == 1 ? 1 : 0;
}

CWString CHVDiscViewInfo::GetRenameText() const
{
    return IsWholeDrive() ? GetDriveDisplayName(false) : GetDisplayName();
}

int CHVDiscViewInfo::Rename(const CWString& strName)
{
    IBurnJobs* pBurns = JobServices().pBurns;
    if (IsWholeDrive()) {
        // Mode 1 is tried before the serial, so a burner with a layout renames the disc to be
        // written and leaves the name stored for the inserted disc alone.
        if (IsBurner() && WriterMode(GetDrive()) == 1) {
            pBurns->SetWriterDiscName(GetDrive(), strName);
            return 1;
        }
        CRemovableDB* pRemovable = Removable();
        if (!pRemovable || pRemovable->GetDriveSerial(GetDrive()) == 0)
            return 0;
        pRemovable->SetVolumeNameOfDrive(GetDrive(), strName);
        return 1;
    }
    // A name is one folder of the layout: a separator would split it.
    if (!IsVirtualFolder() || !pBurns || strName.IsEmpty() || strName.Find(u'/') >= 0 || strName.Find(u'\\') >= 0)
        return 0;
    // Must be read before "Path" changes, because GetFullPath is built from it and the layout
    // needs both the old and the new path.
    const CWString strOld = GetFullPath();
    // Cuts off the last folder and its "/". For "Music/Live/" that is 11 - 4 - 1 = 6 characters,
    // "Music/", and renaming to "Club" then gives "Music/Club/". A top-level folder leaves an
    // empty parent.
    const CWString strParent = GetPath().Left(GetPath().GetLength() - ExplorerFolderName(GetPath()).GetLength() - 1);
    SetString(u"Path", ChildFolderPath(strParent, strName));
    RefreshVolumeID();
    pBurns->RenameLayoutFolder(GetDrive(), strOld, GetFullPath());
    return 1;
}

int CHVDiscViewInfo::Delete()
{
    IBurnJobs* pBurns = JobServices().pBurns;
    if (!IsVirtualFolder() || !pBurns)
        return 0;
    pBurns->RemoveLayoutFolder(GetDrive(), GetFullPath());
    return 1;
}

bool CHVDiscViewInfo::RefreshVolumeID()
{
    CRemovableDB* pRemovable = Removable();
    // No drive, no table and no known disc all give 0, so taking a disc out counts as a change. If
    // 0 is stored and the drive reports 1234, the first call returns true and the next one false.
    const int nSerial = pRemovable && !HasNoDrive() ? static_cast<int>(pRemovable->GetDriveSerial(GetDrive())) : 0;
    const bool bChanged = nSerial != GetInt(u"Volume ID", 0);
    SetInt(u"Volume ID", nSerial);
    return bChanged;
}

int CHVDiscViewInfo::GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int)
{
    // Emptied ahead of the checks, so a place without a drive or an analyser does not leave the
    // caller with an earlier place's files.
    files.Clear();
    IDiscAnalyzer* pAnalyzer = GetDiscAnalyzer();
    if (HasNoDrive() || !pAnalyzer || !pAnalyzer->Analyze(GetDrive(), GetPath(), files))
        return 0;
    SortFilesForView(files, pSort);
    return 1;
}

// Builds two keys, the drive's first and then the place's own. With kind 4, "Music/Live/" on
// /dev/sr0 gives "4\/dev/sr0" and "4\/dev/sr0\Music/Live". For the whole drive the trailing
// separator is trimmed, so both keys have the same text.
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

int CHVDiscViewInfo::FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow)
{
    // Entries go into the given submenu, or into the menu's root when there is none.
    VXMenuLevel* pPopup = pParent ? pParent : menu.GetRootPopup();
    if (!pPopup)
        return 0;
    auto addCommand = [&](int nCode, intptr_t nParam = 0, const CWString& strText = CWString()) {
        (void)menu.AddCommand(pPopup, nullptr, strText, HVCommand{nCode, nParam});
    };
    // Mode 0 starts with the play and add commands for the files, mode 1 with the view styles; any
    // other mode goes straight to the disc commands.
    if (nMode == 0) {
        (void)menu.AddSection(CWString(), MakeViewFilesSection(*this, kFilesSectionPlayAdd), pPopup);
        pPopup->AddSeparator();
    } else if (nMode == 1) {
        (void)menu.AddSection(CWString(), MakeViewStyleSection(refWindow, *this), pPopup);
        pPopup->AddSeparator();
    }
    addCommand(kDiscCmdEject);
    addCommand(kDiscCmdRip);
    // FindDriveWriter gives null for folders and for drives that cannot write, so erasing is
    // offered on a whole burner with an erasable disc and nowhere else.
    if (IBurnWriterEntry* pWriter = FindDriveWriter(); pWriter && pWriter->IsDiscErasable())
        addCommand(kDiscCmdErase);
    pPopup->AddSeparator();
    const int nType = GetDiscType();
    const bool bAudio = nType == kDiscContentAudio;
    // Blank, unknown and missing discs get none of these actions. Looking up and marking is
    // offered for audio discs alone.
    if (DiscActionRunner() && (bAudio || nType == kDiscContentDVDVideo || nType == kDiscContentData)) {
        if (bAudio)
            addCommand(kDiscCmdLookupAndMark);
        addCommand(kDiscCmdLookupAgain);
        addCommand(kDiscCmdSubmit);
        pPopup->AddSeparator();
    }
    if (nMode == 0) {
        // Folders get kBurnNoWriter here, so New Folder appears on the drive itself and not on the
        // folders below it.
        const int nWriterMode = IsWholeDrive() && IsBurner() ? WriterMode(GetDrive()) : kBurnNoWriter;
        if (nWriterMode == -1 || nWriterMode == 1)
            addCommand(kDiscCmdNewFolder);
        if (IsVirtualFolder())
            addCommand(kDiscCmdDelete, 0, Translate(u"Delete Folder"));
        if (CanRename())
            addCommand(kDiscCmdRename);
    }
    if (bAudio || nType == kDiscContentData)
        addCommand(kDiscCmdCDInformation, 0, Translate(u"CD Information..."));
    else
        addCommand(kDiscCmdProperties, -1);
    pPopup->AddSeparator();
    addCommand(kDiscCodeViewOptions);
    return 1;
}

// Returns 1 once the action has been handed to the runner, which says nothing about whether the
// submission or lookup succeeded.
int CHVDiscViewInfo::RunDiscAction(bool bSubmit, bool bLookupAndMark, bool bLookupAgain, bool bInline)
{
    if (HasNoDrive() || !DiscActionRunner())
        return 0;
    SDiscAction action;
    action.bSubmit = bSubmit;
    action.bLookupAndMark = bLookupAndMark;
    action.bLookupAgain = bLookupAgain;
    action.bInline = bInline;
    DiscActionRunner()(GetDrive(), action);
    return 1;
}

int CHVDiscViewInfo::HandleCommand(int nCode, intptr_t)
{
    // A positive code runs the command; the same code negated asks whether it is available. For
    // commands, 0 means not handled here.
    switch (nCode) {
    case kDiscCmdCDInformation:
        // Shown here; the command goes on to the other handlers.
        if (!HasNoDrive() && DiscInformationEditor())
            DiscInformationEditor()(GetDrive());
        return 0;
    case -kDiscCmdCDInformation:
        return !HasNoDrive() && DiscInformationEditor() ? kDiscQueryAvailable : kDiscQueryUnavailable;
    case kDiscCmdSubmit:
    case kDiscCmdLookupAndMark:
    case kDiscCmdLookupAgain: {
        if (HasNoDrive() || !DiscActionRunner())
            return 0;
        // The code is one of three, so exactly one flag is true. The last argument is false
        // because the user asked for this and may see the analyser's window.
        return RunDiscAction(nCode == kDiscCmdSubmit, nCode == kDiscCmdLookupAndMark, nCode == kDiscCmdLookupAgain,
                             false);
    }
    case kDiscCmdErase:
        // The writer is looked up again because the disc or drive may have changed since the menu
        // was built. The command counts as handled even when no writer is found.
        if (IBurnWriterEntry* pWriter = FindDriveWriter())
            pWriter->EraseDisc();
        return 1;
    case kDiscCmdEject:
        return !HasNoDrive() && GetVolumeProvider().OpenTray(GetDrive()) ? 1 : 0;
    case -kDiscCmdEject:
        // The drive must be listed as an optical volume at this moment; being known to the
        // removable-media table is not enough.
        for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
            if (volume.m_strDevice == GetDrive() && volume.m_bOptical)
                return kDiscQueryAvailable;
        }
        return kDiscQueryUnavailable;
    default:
        return 0;
    }
}

int CHVDiscViewInfo::GetDropChoices(CTransferData& data)
{
    // Dragged tree items get no choices here, since Drop moves them instead of copying. Files are
    // accepted on a burner or its virtual folders, but not on a folder already on the disc.
    if (!data.GetTreeItems().empty() || !JobServices().pBurns || !IsBurner() || (!IsWholeDrive() && !IsVirtualFolder()))
        return 0;
    data.ClearActions();
    data.AddAction(u"Copy", kDropEffectCopy);
    return 1;
}

int CHVDiscViewInfo::Drop(CTransferData& data)
{
    IBurnJobs* pBurns = JobServices().pBurns;
    if (!pBurns || !IsBurner() || (!IsWholeDrive() && !IsVirtualFolder()))
        return 0;
    // Checked before the "Copy" test, because a dragged layout folder arrives with the action
    // "Move" and would be refused by it.
    if (!data.GetTreeItems().empty())
        return DropLayoutFolder(data);
    if (!data.IsDropAction(u"Copy"))
        return 0;
    // Set ahead of the query return, so the query and the real drop leave the same value in the
    // transfer data.
    if (WriterMode(GetDrive()) == 1)
        data.m_nAddToLibrary = 0;
    // Files from the desktop are read in only once the drop is taken.
    if (data.m_bQuery)
        return 1;
    // In this mode the burner page is opened and the drop reported as taken, but nothing is added
    // to the layout.
    if (WriterMode(GetDrive()) == -1) {
        if (IHVFlavorUI* pFlavor = GetFlavorUI())
            (void)pFlavor->ShowActionPage(u"Burner");
        return 1;
    }
    // Files may come as library entries, as names, or both; the drop is refused only when both are
    // empty. With names alone, an empty array stands in for the missing files.
    const CMediaInfoArray* pFiles = data.GetFiles();
    if ((!pFiles || pFiles->GetCount() == 0) && data.m_astrNames.IsEmpty())
        return 0;
    if (!pBurns->DropOnLayout(GetDrive(), GetFullPath(), pFiles ? *pFiles : CMediaInfoArray(GetHVDB()),
                              data.m_astrNames))
        return 0;
    (void)PostHVCommandArgs(HVC_UPDATE_VIEW, kUpdateRipViewsMask);
    return 1;
}

int CHVDiscViewInfo::DropLayoutFolder(CTransferData& data)
{
    // Relies on Drop having checked that there is at least one tree item and that the burn service
    // exists. Only the first item is moved, and it must come from the same drive.
    const auto* pDragged = dynamic_cast<const CHVDiscViewInfo*>(data.GetTreeItems().front().get());
    if (!pDragged || !data.IsDropAction(u"Move") || pDragged->GetDrive() != GetDrive())
        return 0;
    // A query is answered before the paths are compared, so a hover can be accepted and the drop
    // itself still refused below.
    if (data.m_bQuery)
        return 1;
    IBurnJobs* pBurns = JobServices().pBurns;
    const CWString strOld = pDragged->GetFullPath();
    // Dropping "Live" from "Music" onto "Old" gives "/dev/sr0\Old\Live\". Dropping "Music" onto
    // its own "Live" gives "/dev/sr0\Music\Live\Music\", which begins with the old path and is
    // refused, as is a drop on the current parent. The trailing "\" keeps a sibling such as
    // "Music2" from matching.
    const CWString strNew = GetFullPath() + ExplorerFolderName(pDragged->GetPath()) + u"\\";
    // A folder cannot go below itself.
    if (!pBurns->HasLayoutFolder(GetDrive(), strOld) || strNew.Left(strOld.GetLength()).CompareNoCase(strOld) == 0)
        return 0;
    pBurns->RenameLayoutFolder(GetDrive(), strOld, strNew);
    (void)PostHVCommandArgs(HVC_UPDATE_VIEW, kTreeContentsBit);
    return 1;
}

void InstallDiscLayoutTree()
{
    SHVTreeDiscLayout layout;
    layout.fnFolders = [](const CHVViewInfo& viewInfo) {
        CWStringArray astrOut;
        const auto* pDrive = dynamic_cast<const CHVDiscViewInfo*>(&viewInfo);
        IBurnJobs* pBurns = JobServices().pBurns;
        if (!pDrive || !pBurns || !pDrive->IsBurner())
            return astrOut;
        const CWString strRoot = CHVDiscViewInfo(pDrive->GetDrive(), CWString()).GetFullPath();
        // Each folder is copied because it is rewritten into the form "Path" uses. The root
        // "/dev/sr0\" has 9 characters, so "/dev/sr0\Music\Live\" becomes "Music\Live\" and then
        // "Music/Live/".
        for (CWString strFolder : pBurns->GetLayoutFolders(pDrive->GetDrive(), pDrive->GetFullPath())) {
            strFolder = strFolder.MidFrom(strRoot.GetLength());
            strFolder.Replace(u"\\", u"/");
            astrOut.Add(strFolder);
        }
        return astrOut;
    };
    layout.fnAddFolder = [](const CHVViewInfo& viewInfo, const CWString& strName) {
        const auto* pParent = dynamic_cast<const CHVDiscViewInfo*>(&viewInfo);
        IBurnJobs* pBurns = JobServices().pBurns;
        if (!pParent || !pBurns || !pParent->IsBurner())
            return false;
        // The change re-populates the tree, which deletes the parent's place.
        const CWString strDrive = pParent->GetDrive();
        const CWString strFolder = pParent->GetFullPath() + strName + u"\\";
        pBurns->AddLayoutFolder(strDrive, strFolder);
        // The layout is asked whether it now holds the folder, so the tree learns the outcome and
        // not merely that the request was made.
        return pBurns->HasLayoutFolder(strDrive, strFolder);
    };
    SetTreeDiscLayout(std::move(layout));
}

// Replaces any earlier runner. Passing an empty function withdraws the actions from menus built
// afterwards.
void SetDiscActionRunner(std::function<void(const CWString& strDrive, const SDiscAction& action)> fnRun)
{
    DiscActionRunner() = std::move(fnRun);
}

// Replaces any earlier editor. With an empty function the availability query answers that the
// command is unavailable, and the command itself shows nothing.
void SetDiscInformationEditor(std::function<void(const CWString& strDrive)> fnEdit)
{
    DiscInformationEditor() = std::move(fnEdit);
}
