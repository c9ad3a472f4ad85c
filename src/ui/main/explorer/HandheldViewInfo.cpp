/*
 * Connects portable devices to the view system: a place object holds a device key and a path, and
 * the view made from it shows the files found there. Files flow from the device service through
 * the place's GetFiles into the view, which sends them through the filter panes when it has them
 * and otherwise straight to the list. Menu, drop, rename and delete requests go through the same
 * device lookup, so a vanished device yields an empty or refused result. The install function at
 * the end must run before the tree and the view factory can produce these places.
 */
#include "ui/main/explorer/HandheldViewInfo.h"

#include <cstdlib>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/main/explorer/HandheldDevices.h"
#include "ui/main/explorer/HandheldViewHeaderWnd.h"
#include "ui/main/jobpages/HandheldFileList.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/menus/SidePanelMenuSections.h"
#include "ui/main/panes/PanesWnd.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/tree/TreeHandler.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/views/PlaylistViews.h"
#include "ui/main/views/Splitter.h"

namespace {

constexpr char16_t kCopyAction[] = u"Copy";
// Shifted left by 16 bits this equals kHandheldUploadSync, so the menu's upload command carries
// the same mode as the header's Sync Now.
constexpr int kUploadFromMenu = 3;

CWString WithoutTrailingSeparators(const CWString& strPath)
{
    CWString strTrimmed = strPath;
    strTrimmed.TrimRightSet(u"\\");
    return strTrimmed;
}

// Trailing separators go first, as otherwise a stored path, which ends in "\", would give an empty
// name. "Music\Albums\" gives "Albums", and a path without a separator comes back whole.
CWString LastComponent(const CWString& strPath)
{
    const CWString strTrimmed = WithoutTrailingSeparators(strPath);
    const size_t nSlash = strTrimmed.View().rfind(u'\\');
    return nSlash == std::u16string_view::npos ? strTrimmed : CWString(strTrimmed.View().substr(nSlash + 1));
}

// The path's components between "\" (empty pieces skipped).
std::vector<CWString> Components(const CWString& strPath)
{
    std::vector<CWString> aPieces;
    std::u16string_view rest = strPath.View();
    while (!rest.empty()) {
        const size_t nSlash = rest.find(u'\\');
        // When no separator is left, nSlash is npos and substr takes the remainder, so the last
        // piece is collected before the loop ends.
        const std::u16string_view piece = rest.substr(0, nSlash);
        if (!piece.empty())
            aPieces.emplace_back(piece);
        if (nSlash == std::u16string_view::npos)
            break;
        rest.remove_prefix(nSlash + 1);
    }
    return aPieces;
}

// The device's view: its file list under its header; a device's root has filter panes beside
// the list, over the device's files, and the list shows what the panes let through.
class CHandheldView final : public CHVViewContainerWnd, public IPanesListener {
public:
    const char* GetTypeName() const override { return "CHandheldView"; }
    // The panes are made before the first fill so that a root's files already pass through them. A
    // return of 0 reports that the place is of another type or that the list could not be created.
    int Initialize(intptr_t) override
    {
        auto* pPlace = dynamic_cast<CHVHandheldViewInfo*>(GetViewInfo());
        if (!pPlace)
            return 0;
        if (pPlace->IsRoot())
            CreatePanes(*pPlace);
        auto spDeviceList = MakeVXWnd<CHandheldFileListCtrl>(GetHVDB(), pPlace->GetDeviceUID());
        // m_pList is only a borrowed pointer, taken before ownership of the list passes to m_parts
        // through release().
        m_pList = spDeviceList.get();
        if (!m_parts.CreateList(*this, VXWndPtr<CZNFileListCtrl>(spDeviceList.release())))
            return 0;
        FillList(u"CHandheldView::Initialize");
        m_parts.CreateHeader(*this);
        return 1;
    }
    // A content update refills the list at once, whereas a device notification only announces that
    // the view changed. The base class sees both kinds, and its result is used unless this method
    // handled the update itself.
    int OnViewNotify(int nCode, intptr_t nParam) override
    {
        int nResult = 0;
        if (nCode == HVC_UPDATE_VIEW && (nParam & kViewUpdateContent) != 0) {
            FillList(u"CHandheldView::Refresh");
            // The test covers a whole range of codes, so a notification code added between these
            // two bounds will also trigger the change notice.
            nResult = 1;
        } else if (nCode >= kNotifyDeviceTransferStarting && nCode <= kNotifyDeviceUploadTaken) {
            // The device's files, its transfer queue or its state changed.
            NotifyViewChanged(GetHwnd(), -1);
        }
        const int nBase = CHVViewContainerWnd::OnViewNotify(nCode, nParam);
        return nResult != 0 ? nResult : nBase;
    }
    // The panes hold this view as their listener, so they are destroyed here, while the view still
    // exists. The window test skips Destroy for panes whose window is already gone, and the object
    // is released either way.
    int DestroyChildren() override
    {
        m_parts.Destroy();
        if (m_spPanes && m_spPanes->GetHwnd())
            m_spPanes->Destroy();
        m_spPanes.reset();
        return 1;
    }
    // Panes are added to the layout only if they exist, so a folder's view consists of list and
    // header.
    int BuildLayout() override
    {
        CHVViewContainerWnd::BuildLayout();
        CHVPaneLayout* pLayout = GetPaneLayout();
        if (!pLayout)
            return 1;
        m_parts.AddListPane(*pLayout, kHandheldListPane);
        if (m_spPanes && m_spPanes->GetHwnd())
            CPanesWnd::SetAlignment(m_spPanes.get(), pLayout, 1, kHandheldPanesPane);
        m_parts.AddHeaderPane(*pLayout, kHandheldHeaderPane);
        return 1;
    }
    CPanesWnd* GetPanes() const { return m_spPanes.get(); }

    // ---- IPanesListener
    void OnPanesResult(const CMediaInfoArray& files) override { ShowFiles(files); }

private:
    void CreatePanes(CHVHandheldViewInfo& place)
    {
        SPanesOptions options;
        options.pListener = this;
        // The device's own records and the transfer's are searched alike.
        options.nFileSourceMask = ~0u;
        auto spPanes = MakeVXWnd<CPanesWnd>(GetHVDB(), options);
        // If creation fails, m_spPanes stays empty and FillList sends the files directly to the
        // list, so the view still works without filtering.
        if (spPanes->Create(&place, nullptr, true, VXWndRef::FromHwnd(GetHwnd())))
            m_spPanes = std::move(spPanes);
    }
    // The place's files (the device's own and its pending transfer) go to the panes, or
    // straight to the list without panes.
    void FillList(const char16_t* pszScope)
    {
        auto* pPlace = dynamic_cast<CHVHandheldViewInfo*>(GetViewInfo());
        if (!pPlace || !m_pList)
            return;
        CMediaInfoArray files(GetHVDB());
        (void)pPlace->GetFiles(files, nullptr, -1);
        LogLine(eLogGeneral, pszScope, u"%d files on %s", files.GetCount(), pPlace->GetDisplayName());
        // With panes, the list is not filled here: they receive the full set as their search
        // source and deliver the filtered files through OnPanesResult.
        if (m_spPanes && m_spPanes->GetHwnd()) {
            m_spPanes->SetSearchSource(&files);
            (void)m_spPanes->UpdatePanes(-1, true, false, true);
        } else {
            ShowFiles(files);
        }
    }
    // Reached from FillList directly or from the panes' result. The panes are created before the
    // list, so a result that arrives before m_pList is set is dropped.
    void ShowFiles(const CMediaInfoArray& files)
    {
        if (!m_pList)
            return;
        LogLine(eLogGeneral, u"CHandheldView::ShowFiles", u"%d files listed", files.GetCount());
        // The insertions are bracketed by the start and finish calls, and the device columns are
        // rebuilt only once the new rows are in place.
        m_pList->StartFileInsertion(true);
        for (int i = 0; i < files.GetCount(); ++i)
            (void)m_pList->InsertFileKey(files.GetKeyAt(i));
        m_pList->FinishFileInsertion(true, -1, nullptr, nullptr, kFileListAutosizeDefault);
        m_pList->RebuildDeviceColumns();
    }

    CListViewParts m_parts;
    CHandheldFileListCtrl* m_pList = nullptr;
    VXWndPtr<CPanesWnd> m_spPanes;
};

} // namespace

// The extension is matched on a lower-case copy, so the returned name keeps its own case:
// "Lists\Road.M3U\" gives "Road". The length test demands at least six characters, so "a.m3u" is
// returned unchanged.
CWString HandheldFolderDisplayName(const CWString& strPath)
{
    CWString strName = LastComponent(strPath);
    CWString strLower = strName;
    strLower.MakeLower();
    // Only a ".m3u" ending is a playlist extension: "a.m3u.old" keeps its name.
    if (strLower.View().ends_with(u".m3u") && strName.GetLength() > 5)
        strName = CWString(strName.View().substr(0, strName.GetLength() - 4));
    return strName;
}

// A folder matches by its own name or by the second component of its path, so everything below an
// albums folder shares its icon: "Music\Albums\Blue\" has "ALBUMS" second and gets the album icon.
// The second component is compared in upper case, the last one exactly as written. Paths that
// match nothing get the playlist icon.
CWString HandheldFolderIconName(const CWString& strPath)
{
    const CWString strName = LastComponent(strPath);
    const std::vector<CWString> aPieces = Components(strPath);
    CWString strSecond = aPieces.size() >= 2 ? aPieces[1] : CWString();
    strSecond.MakeUpper();
    for (const auto& [pszFolder, pszIcon] :
         {std::pair{u"ALBUMS", u"MediaLibraryAlbum"}, std::pair{u"ARTISTS", u"MediaLibraryArtist"},
          std::pair{u"GENRES", u"MediaLibraryGenre"}}) {
        if (strName == pszFolder || strSecond == pszFolder)
            return pszIcon;
    }
    return u"MediaLibraryPlaylist";
}

// The device UID is stored first because FindDevice needs it for the name lookup below. Root
// status is judged from the path as passed in: an empty path or a single component is a root, and
// two or more components make a folder. The display name that replaces an empty path therefore has
// no influence on it.
CHVHandheldViewInfo::CHVHandheldViewInfo(const CWString& strDeviceUID, const CWString& strPath)
    : CHVViewInfo(eViewKindHandheld)
{
    SetString(u"Device UID", strDeviceUID);
    SetInt(u"Is Root", Components(strPath).size() < 2 ? 1 : 0);
    CWString strFolder = strPath;
    if (strFolder.IsEmpty()) {
        if (IDeviceJobs* pDevice = FindDevice())
            strFolder = pDevice->GetDisplayName(strDeviceUID);
    }
    // Trimming before appending ensures exactly one trailing "\", whether the caller passed none
    // or several. An empty path, left when the device is not found, stays empty.
    if (strFolder.IsNotEmpty())
        strFolder = WithoutTrailingSeparators(strFolder) + u"\\";
    SetString(u"Path", strFolder);
}

// A non-null result means that the device service and the file service are both present and that
// the device exists. Callers rely on this when they use FindDeviceFiles() without a further null
// check.
IDeviceJobs* CHVHandheldViewInfo::FindDevice() const
{
    IDeviceJobs* pDevice = JobServices().pDevices;
    return pDevice && GetHandheldDevices() && pDevice->DeviceExists(GetDeviceUID()) ? pDevice : nullptr;
}

IHandheldDevices* CHVHandheldViewInfo::FindDeviceFiles() const
{
    return FindDevice() ? GetHandheldDevices() : nullptr;
}

// A folder is named from its path alone, so its name survives the loss of the device. The "not
// connected" suffix is added only to plugin devices.
CWString CHVHandheldViewInfo::GetDisplayName() const
{
    if (!IsRoot())
        return HandheldFolderDisplayName(GetPath());
    IDeviceJobs* pDevice = FindDevice();
    if (!pDevice)
        return Translate(u"Device not found");
    CWString strName = pDevice->GetDisplayName(GetDeviceUID());
    if (FindDeviceFiles()->GetDeviceType(GetDeviceUID()) == kHandheldDeviceTypePlugin &&
        !pDevice->IsConnected(GetDeviceUID()))
        strName += Translate(u" (Not Connected)");
    return strName;
}

CWString CHVHandheldViewInfo::GetSmallIconImageName() const
{
    return IsRoot() ? CWString(u"PortableDevice") : HandheldFolderIconName(GetPath());
}

std::unique_ptr<CHVViewContent> CHVHandheldViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    IDeviceJobs* pDevice = FindDevice();
    if (!pDevice)
        return nullptr;
    // The device is made current before the view content is built.
    pDevice->MakeCurrentDevice(GetDeviceUID());
    return CreateViewContent(refParent, nParam, *this, std::make_unique<CHandheldView>());
}

// nParam carries the file list pointer as an integer. The caller receives a raw pointer and takes
// over the header, while a header that failed to create is freed here.
CViewHeaderWnd* CHVHandheldViewInfo::CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam)
{
    CHVSplitter::ClearPositionSetting(kHandheldHeaderPane);
    auto spHeader = std::make_unique<CHandheldViewHeaderWnd>();
    if (!spHeader->CreateHeader(refParent, this, reinterpret_cast<CZNFileListCtrl*>(nParam)))
        return nullptr;
    return spHeader.release();
}

std::unique_ptr<CHVViewInfo> CHVHandheldViewInfo::Clone() const
{
    // Starts from an empty place and copies the properties over, so the path and root flag are
    // taken as they are and not derived again.
    auto spClone = std::make_unique<CHVHandheldViewInfo>();
    spClone->CopyFrom(*this);
    return spClone;
}

// The output is cleared first, so a missing device gives an empty list, still with result 1. A
// folder returns just the files under its path. A root puts the transfer's files before the
// device's own, and only the latter are sorted. With 1 duplicate, 2 pending, 3 held back and 10 on
// the device, it returns 16 files in that order; with none pending, it returns the 10.
int CHVHandheldViewInfo::GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int)
{
    CLogScope scope(eLogGeneral, u"CHVHandheldViewInfo::GetFiles");
    files.Clear();
    IHandheldDevices* pFiles = FindDeviceFiles();
    if (!pFiles)
        return 1;
    if (!IsRoot()) {
        pFiles->GetFiles(GetDeviceUID(), GetPath(), files);
        return 1;
    }
    CMediaInfoArray onDevice(files.GetDatabase());
    pFiles->GetFiles(GetDeviceUID(), GetPath(), onDevice);
    SortFilesForView(onDevice, pSort);
    SHandheldTransferLists lists;
    pFiles->GetTransferLists(GetDeviceUID(), lists);
    // Files held back for a later batch show only beside a pending transfer list.
    if (lists.pending.GetCount() > 0) {
        files.Append(lists.duplicates);
        files.Append(lists.pending);
        files.Append(lists.heldBack);
    }
    files.Append(onDevice);
    return 1;
}

// Builds two entries, the device first and then the place within it. For kind 5, a UID of "X" and
// the path "Music\Albums\", they are "5\X" and "5\X\Music\Albums". Trailing separators are trimmed
// so that the same place gives the same key. Changing this format would detach view states saved
// under the old keys.
int CHVHandheldViewInfo::GetViewStateKey(CHVViewStateKeyChain& aChain) const
{
    aChain.RemoveAll();
    IHandheldDevices* pFiles = FindDeviceFiles();
    const CWString strDevice = CWString::FormatNew(
        u"%d\\%s", GetKind(), pFiles ? FindDevice()->GetDeviceUID(GetDeviceUID()) : CWString(u"Invalid Device"));
    aChain.Add(CViewStatePathItem{strDevice, 1, 0, 0});
    CWString strPlace = WithoutTrailingSeparators(strDevice) + u"\\" + GetPath();
    aChain.Add(CViewStatePathItem{WithoutTrailingSeparators(strPlace), 0, 0, 0});
    return 1;
}

int CHVHandheldViewInfo::GetDropChoices(CTransferData& data)
{
    data.ClearActions();
    data.AddAction(kCopyAction, kDropEffectCopy);
    return 1;
}

// Only a device's root takes files; a folder returns 0 even if the device is present.
int CHVHandheldViewInfo::Drop(CTransferData& data)
{
    IDeviceJobs* pDevice = FindDevice();
    const CMediaInfoArray* pDropped = data.GetFiles();
    if (!pDevice || !IsRoot() || !pDropped)
        return 0;
    // Asked during a drag what a drop would do: the files go to the device only when dropped.
    if (data.m_bQuery)
        return 1;
    return pDevice->HandleDrop(GetDeviceUID(), *pDropped);
}

int CHVHandheldViewInfo::CanRename() const
{
    return IsRoot() && FindDevice() ? 1 : 0;
}

int CHVHandheldViewInfo::Rename(const CWString& strName)
{
    IHandheldDevices* pFiles = FindDeviceFiles();
    if (!pFiles)
        return 0;
    pFiles->SetDisplayName(GetDeviceUID(), strName);
    return 1;
}

// Removal is not offered while a transfer is running on the device.
int CHVHandheldViewInfo::CanDelete() const
{
    IHandheldDevices* pFiles = FindDeviceFiles();
    return IsRoot() && pFiles && !pFiles->IsTransferActive(GetDeviceUID()) ? 1 : 0;
}

// The device type decides both the question and the second argument of RemoveDevice: a plugin
// device is deleted, another device is removed and also ignored. The message box has No as its
// default, and any answer but Yes leaves the device alone.
int CHVHandheldViewInfo::Delete()
{
    IHandheldDevices* pFiles = FindDeviceFiles();
    if (!pFiles || !IsRoot())
        return 0;
    const bool bPlugin = pFiles->GetDeviceType(GetDeviceUID()) == kHandheldDeviceTypePlugin;
    const CWString strQuestion =
        bPlugin
            ? Translate(u"Are you sure you want to delete the selected device?")
            : Translate(u"By removing and ignoring a device you are informing the player to no longer recognize the "
                        u"device even after closing and restarting the player.\r\n") +
                  Translate(u"To undo this setting you will have to select 'Redetect Devices' under Device "
                            u"Management in advanced handheld options.\r\n\r\n") +
                  Translate(u"Are you sure you want to remove and ignore the selected device?");
    if (AskMessageBox(strQuestion, Translate(u"Confirm Action"), MB_YESNO, IDNO) != IDYES)
        return 0;
    pFiles->RemoveDevice(GetDeviceUID(), !bPlugin);
    return 1;
}

// Modes 0 and 1 share the upload, options, plugin and eject items. Mode 0 adds playback for drives
// and the remove and rename commands, and it makes the device current; mode 1 adds the view style
// section. The items go into the parent level if one is given, else into the menu's root popup.
int CHVHandheldViewInfo::FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow)
{
    CLogScope scope(eLogGeneral, u"CHVHandheldViewInfo::FillMenu");
    IDeviceJobs* pDevice = FindDevice();
    VXMenuLevel* pPopup = pParent ? pParent : menu.GetRootPopup();
    if (!pDevice || !pPopup)
        return 0;
    const CWString strKey = GetDeviceUID();
    if (nMode == 0)
        pDevice->MakeCurrentDevice(strKey);
    const int nNumber = pDevice->GetDeviceNumber(strKey);
    auto addCommand = [&](int nCode, intptr_t nParam, const CWString& strText = CWString()) {
        (void)menu.AddCommand(pPopup, nullptr, strText, HVCommand{nCode, nParam});
    };
    if (nMode == 0 && pDevice->IsDrive(strKey)) {
        (void)menu.AddSection(CWString(), MakeViewFilesSection(*this, kFilesSectionPlayAdd), pPopup);
        pPopup->AddSeparator();
    } else if (nMode == 1) {
        (void)menu.AddSection(CWString(), MakeViewStyleSection(refWindow, *this), pPopup);
        pPopup->AddSeparator();
    }
    // The mode and the device number are packed as in HandheldUploadParam: device number 7 gives
    // 0x30007.
    addCommand(kHandheldCmdUpload, (kUploadFromMenu << 16) | (nNumber & 0xFFFF));
    addCommand(kHandheldCmdOptions, kHandheldOptionsPage);
    pPopup->AddSeparator();
    // The device's own items for the place's path ("n/a (device busy)" while it is busy).
    IHandheldDevices* pFiles = FindDeviceFiles();
    if (IHandheldPluginMenu* pPlugin = pFiles ? pFiles->GetPluginMenu(strKey) : nullptr) {
        (void)menu.AddSection(CWString(), std::make_unique<CHandheldPluginMenuSection>(pPlugin, GetPath()), pPopup);
        pPopup->AddSeparator();
    }
    // The separator belongs to this group, so the group is tested as a whole first and no stray
    // separator appears when neither command is available.
    if (nMode == 0 && (CanDelete() || CanRename())) {
        if (CanDelete())
            addCommand(kHandheldCmdRemove, 0, Translate(u"Remove & Ignore Device"));
        if (CanRename())
            addCommand(kHandheldCmdRename, 0);
        pPopup->AddSeparator();
    }
    if (pDevice->CanEject(strKey)) {
        addCommand(kHandheldCmdEject, nNumber);
        pPopup->AddSeparator();
    }
    addCommand(kHandheldCmdViewOptions, 0);
    return 1;
}

// Only the column layout has a device-specific default; its name is matched without regard to
// case, and other names go to the base class.
CWString CHVHandheldViewInfo::GetViewStateDefault(const CWString& strType, const CWString& strName) const
{
    if (strName.CompareNoCase(u"Columns") == 0) {
        std::unique_ptr<CViewColumnArray> spColumns = MakeDefaultListColumns();
        if (!spColumns)
            return {};
        spColumns->BuildColumns(u"Location: Handheld", false, 0);
        return spColumns->SaveToString();
    }
    return CHVViewInfo::GetViewStateDefault(strType, strName);
}

// Stricter than FindDevice: a known device that is not connected makes the place invalid, although
// its name and menu can still be obtained.
int CHVHandheldViewInfo::IsValid() const
{
    IDeviceJobs* pDevice = FindDevice();
    return pDevice && pDevice->IsConnected(GetDeviceUID()) ? 1 : 0;
}

void InstallHandheldPlaces()
{
    // The factory makes a place without properties, so IsRoot() is false until they are filled in.
    RegisterViewInfoKind(eViewKindHandheld, [](int) { return std::make_unique<CHVHandheldViewInfo>(); });
    // A device page's "Details": the view of its own device.
    JobServices().fnMakeTargetView = [fnBefore = JobServices().fnMakeTargetView](
                                         int nKind, const CWString& strTarget) -> std::unique_ptr<CHVViewInfo> {
        // The capture takes the previous maker before the new one is assigned, which keeps other
        // kinds working: whatever is not a device with a non-empty key is passed on to it.
        if (nKind == eViewKindHandheld && strTarget.IsNotEmpty())
            return std::make_unique<CHVHandheldViewInfo>(strTarget, CWString());
        return fnBefore ? fnBefore(nKind, strTarget) : nullptr;
    };
    SetTreeDevicesMaker([] {
        std::vector<SHVTreeChild> aDevices;
        if (IHandheldDevices* pFiles = GetHandheldDevices()) {
            // Passing an empty path makes each device item a root.
            for (const CWString& strKey : pFiles->GetDeviceKeys())
                aDevices.push_back({std::make_unique<CHVHandheldViewInfo>(strKey, CWString()), true});
        }
        return aDevices;
    });
    // The folders created here are of the same kind, so this maker also serves them and the tree
    // can descend level by level. If the device is gone, the item simply has no children.
    SetTreeChildrenMaker(eViewKindHandheld, [](const CHVViewInfo& viewInfo) {
        std::vector<SHVTreeChild> aFolders;
        const auto* pPlace = dynamic_cast<const CHVHandheldViewInfo*>(&viewInfo);
        IHandheldDevices* pFiles = pPlace ? pPlace->FindDeviceFiles() : nullptr;
        if (!pFiles)
            return aFolders;
        for (const CWString& strFolder : pFiles->GetFolders(pPlace->GetDeviceUID(), pPlace->GetPath()))
            aFolders.push_back({std::make_unique<CHVHandheldViewInfo>(pPlace->GetDeviceUID(), strFolder), true});
        return aFolders;
    });
    // Setting this environment variable to a folder path installs that folder as a device; an
    // unset or empty value does nothing.
    if (const char* pszFolder = std::getenv("HALVORA_FOLDER_DEVICE"); pszFolder && *pszFolder)
        InstallFolderDevice(nullptr, CWString::FromUtf8(pszFolder));
}
