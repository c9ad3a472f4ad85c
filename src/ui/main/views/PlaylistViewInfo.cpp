/*
 * Answers for one place in the playlists tree by resolving its stored id against the database
 * whenever the playlist itself is needed. Id 0 and an id that finds nothing both give a null
 * playlist, so code that must tell the root from a deleted playlist tests the id as well. A drop
 * goes from GetDropChoices, which names the actions, to Drop, which hands it to DropPlaylists or
 * DropFiles; with m_bQuery set these only answer and change nothing. GetViewStateKey and
 * GetViewStateDefault give each playlist its own view settings.
 */
#include "ui/main/views/PlaylistViewInfo.h"

#include <algorithm>

#include "app/core/Factory.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Window.h"
#include "system/folders/Folders.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/main/headers/PlaylistViewHeaderWnd.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/transfer/DropMachinery.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/views/PlaylistViews.h"

namespace {

constexpr int kRootNameText = 12;
constexpr int kRootTooltipText = 44;
constexpr char16_t kReadOnly[] = u"Read Only";
constexpr char16_t kHidden[] = u"Hidden";
constexpr char16_t kSearch[] = u"Search";
constexpr char16_t kSortingName[] = u"Sorting";
constexpr char16_t kColumnsName[] = u"Columns";
constexpr char16_t kCopyAction[] = u"Copy";
constexpr char16_t kMoveAction[] = u"Move";
constexpr char16_t kServerKey[] = u"Plugins\\Interface\\Dizeveve Server";

// The column preset loaded into the application's column set, as text.
CWString PresetColumnsText(const CWString& strPreset)
{
    CHVFactory* pFactory = GetFactory();
    HVDB* pDatabase = GetHVDB();
    std::unique_ptr<CViewColumnArray> spColumns(pFactory && pDatabase ? pFactory->CreateListColumns(pDatabase)
                                                                      : nullptr);
    // Without a factory or a library there is no column set to load the preset into, and the text
    // stays empty.
    if (!spColumns)
        return {};
    spColumns->BuildColumns(strPreset, false, 0);
    return spColumns->SaveToString();
}

// An empty list counts as not all images, so a playlist without files gets the ordinary columns.
// The first missing file or other media type ends the scan.
bool AllImages(const CMediaInfoArray& files)
{
    HVDB* pDatabase = files.GetDatabase();
    if (!pDatabase || files.GetCount() == 0)
        return false;
    // Held over the whole loop, so the files are read under the library's lock.
    CScopedLock lock(pDatabase->GetLock());
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile || pFile->GetString(u"Media Type") != u"Image")
            return false;
    }
    return true;
}

bool IsInterfaceServerEnabled()
{
    CSettingsKey key;
    // A key that does not open and a missing value both count as switched off.
    return key.Open(kServerKey) && key.ReadInt(u"Enabled", 0) != 0;
}

} // namespace

CPlaylistsExDB* GetCurrentPlaylists()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetPLDB() : nullptr;
}

CHVPlaylistViewInfo::CHVPlaylistViewInfo(int nPlaylistID) : CHVViewInfo(eViewKindPlaylist), m_nPlaylistID(nPlaylistID)
{
    // The search text is copied once, here, while the name and icon are looked up on each call. A
    // search saved in the playlist later does not reach this object.
    if (CRefPtr<CPlaylistEx> spPlaylist = GetPlaylist())
        m_strSearch = spPlaylist->GetProperties().GetString(kSearch);
}

CRefPtr<CPlaylistEx> CHVPlaylistViewInfo::GetPlaylist() const
{
    CPlaylistsExDB* pPlaylists = GetCurrentPlaylists();
    // Id 0 is not looked up: it stands for the root, which has no playlist object.
    return pPlaylists && m_nPlaylistID != 0 ? pPlaylists->GetPlaylistByID(m_nPlaylistID) : CRefPtr<CPlaylistEx>();
}

int CHVPlaylistViewInfo::GetPlaylistKind() const
{
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylist();
    // The root gives -1 as a deleted playlist does, so DropFiles and FillMenu test for id 0
    // separately.
    return spPlaylist ? spPlaylist->GetKind() : -1;
}

bool CHVPlaylistViewInfo::IsReadOnly() const
{
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylist();
    // False without a playlist too, so a false answer does not prove that there is something to
    // write to.
    return spPlaylist && spPlaylist->GetProperties().GetInt(kReadOnly, 0) != 0;
}

void CHVPlaylistViewInfo::GetChildPlaylistIDs(CDynArray<int>& anIDs) const
{
    // Emptied first, so without a library the caller gets an empty list and not its old ids.
    anIDs.RemoveAll();
    if (CPlaylistsExDB* pPlaylists = GetCurrentPlaylists())
        pPlaylists->GetChildPlaylistIDsSorted(m_nPlaylistID, anIDs, false, true);
}

int CHVPlaylistViewInfo::HasChildPlaylists() const
{
    CDynArray<int> anIDs;
    // Unsorted, since only the count matters here. Id 0 asks for the children of the top level.
    if (CPlaylistsExDB* pPlaylists = GetCurrentPlaylists())
        pPlaylists->GetChildPlaylistIDs(m_nPlaylistID, anIDs, false);
    return anIDs.GetCount() > 0 ? 1 : 0;
}

// ---- Names and views

CWString CHVPlaylistViewInfo::GetDisplayName() const
{
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylist();
    // A deleted playlist finds nothing either and so shows the root's name until the place is
    // dropped.
    return spPlaylist ? spPlaylist->GetName() : GetProductText(kRootNameText);
}

CWString CHVPlaylistViewInfo::GetSmallIconImageName() const
{
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylist();
    return spPlaylist ? spPlaylist->GetIconName() : CWString(u"Playlist");
}

CWString CHVPlaylistViewInfo::GetTooltip() const
{
    // Tests the id and not the playlist, so a deleted playlist does not get the root's tooltip.
    return m_nPlaylistID == 0 ? GetProductText(kRootTooltipText) : CWString();
}

std::unique_ptr<CHVViewContent> CHVPlaylistViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    if (m_nPlaylistID == 0) {
        // The root shows this web page when the data file is found and falls back to the list view
        // below when it is not. The page gets its own clone of the place.
        const CWString strPage = FindDataFile(u"Playlists/index.html", eFindDataFileWebPages);
        if (strPage.IsNotEmpty())
            return CreateWebViewContent(refParent, nParam, Clone(), strPage);
    }
    return CreateViewContent(refParent, nParam, *this, std::make_unique<CPlaylistView>());
}

CViewHeaderWnd* CHVPlaylistViewInfo::CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam)
{
    // The pane name is one constant shared by the playlist places, so the position stored under it
    // is cleared before another header is made.
    CHVSplitter::ClearPositionSetting(kPlaylistViewHeaderPane);
    // nParam carries the list pointer that CListViewParts::CreateHeader passes. The release hands
    // the header to the caller, which must own it.
    return CPlaylistViewHeaderWnd::Create(*this, m_nPlaylistID, refParent, reinterpret_cast<CZNFileListCtrl*>(nParam))
        .release();
}

void CHVPlaylistViewInfo::SaveExtraText(CWString& strOut) const
{
    // LoadExtraText reads these back in the same order, id and then search text; a change here
    // must be made there too, and texts already saved would no longer read correctly.
    strOut.AppendCountedInt(m_nPlaylistID);
    strOut.AppendCountedToken(m_strSearch.View());
}

void CHVPlaylistViewInfo::LoadExtraText(const CWString& strText, int& nPos)
{
    // Nothing is looked up here: the id of a playlist deleted since the save loads as it stands,
    // and IsValid then answers 0. The saved search text replaces the one the constructor took.
    m_nPlaylistID = strText.ReadCountedInt(nPos, 0);
    m_strSearch = strText.ReadCountedToken(nPos);
}

// ---- Files and view state

int CHVPlaylistViewInfo::GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int nMode)
{
    files.Clear();
    // The root lists the library's saved files as the file map gives them: pSort and nMode are not
    // used. Without a library the list is empty, yet the result is still 1.
    if (m_nPlaylistID == 0) {
        if (HVDB* pDatabase = GetHVDB()) {
            CScopedLock lock(pDatabase->GetLock());
            CMediaInfoArray::FillFromFileMap(files, pDatabase->GetFileMap(), kSavedInLibrary);
        }
        return 1;
    }
    CPlaylistsExDB* pPlaylists = GetCurrentPlaylists();
    if (!pPlaylists || !GetPlaylist())
        return 0;
    const int nResult = pPlaylists->GetPlaylistFiles(m_nPlaylistID, files);
    // The filled list itself tells whether it comes in an order of its own. If it does not, the
    // caller's pSort is applied; if it does, pSort is ignored and only the branch below can sort
    // it again.
    if (files.GetInt(u"Sorted", 0) != 1) {
        SortFilesForView(files, pSort);
    } else if (m_strSearch.IsEmpty() && nMode == 1) {
        // A playlist in its own order keeps it unless the user chose another sort.
        CSortInfo sort(GetHVDB());
        GetViewSort(sort);
        CSortInfo defaultSort(GetHVDB());
        defaultSort.SetFromString(GetViewStateOrDefault(u"List", kSortingName));
        if (sort.GetString() != defaultSort.GetString())
            SortFilesForView(files, &sort);
    }
    return nResult;
}

int CHVPlaylistViewInfo::GetViewStateKey(CHVViewStateKeyChain& aChain) const
{
    CHVViewInfo::GetViewStateKey(aChain);
    // The id follows the base's items as decimal text, "12" for playlist 12 and "0" for the root.
    // Settings are thus kept per playlist and survive a rename.
    aChain.Add(CViewStatePathItem{CWString::FormatNew(u"%d", m_nPlaylistID), 1, VIEW_STATE_ITEM_NODE, 0});
    return 1;
}

CWString CHVPlaylistViewInfo::GetViewStateDefault(const CWString& strType, const CWString& strName) const
{
    const int nKind = GetPlaylistKind();
    // Only a plain playlist defaults to its own sequence; smartlists, groups and the root fall
    // through to the base's default sort.
    if (strName.CompareNoCase(kSortingName) == 0 && nKind == PLAYLIST_KIND_PLAYLIST) {
        CSortInfo sort(GetHVDB());
        sort.SetPreset(eSortPresetSequence);
        return sort.SaveToString();
    }
    if (strName.CompareNoCase(kColumnsName) == 0) {
        bool bImages = false;
        // Only a plain playlist is checked for images, and that loads all its files on each
        // request for this default. A smartlist of nothing but images still gets the ordinary
        // preset.
        if (nKind == PLAYLIST_KIND_PLAYLIST) {
            CMediaInfoArray files(GetHVDB());
            if (CPlaylistsExDB* pPlaylists = GetCurrentPlaylists())
                pPlaylists->GetPlaylistFiles(m_nPlaylistID, files);
            bImages = AllImages(files);
        }
        return PresetColumnsText(bImages ? u"Location: Playlist (images)" : u"Location: Playlist");
    }
    return CHVViewInfo::GetViewStateDefault(strType, strName);
}

// ---- Drops

int CHVPlaylistViewInfo::GetDropChoices(CTransferData& data)
{
    data.ClearActions();
    // Tree items take precedence over files. Move works only between playlist places: items of
    // another kind end up in DropFiles, which accepts Copy alone.
    if (!data.GetTreeItems().empty()) {
        data.AddAction(kMoveAction, kDropEffectMove);
        data.AddAction(kCopyAction, kDropEffectCopy);
        return 1;
    }
    if (data.HasFilesToDrop())
        data.AddAction(kCopyAction, kDropEffectCopy);
    return 1;
}

int CHVPlaylistViewInfo::Drop(CTransferData& data)
{
    const auto& aItems = data.GetTreeItems();
    // The test for an empty list is needed because all_of is true for no items, which would send a
    // plain file drop to DropPlaylists. One null item or one of another kind sends the whole drop
    // to DropFiles.
    const bool bAllPlaylists = !aItems.empty() && std::all_of(aItems.begin(), aItems.end(), [](const auto& spItem) {
        return spItem && spItem->GetKind() == eViewKindPlaylist;
    });
    // A deleted target must not get through: DropPlaylists would find no playlist, take group 0
    // and put the dragged playlists at the top level.
    if (bAllPlaylists && (m_nPlaylistID == 0 || GetPlaylist()))
        return DropPlaylists(data);
    return DropFiles(data);
}

int CHVPlaylistViewInfo::GetDropFileMode() const
{
    return kDropFilesMedia;
}

int CHVPlaylistViewInfo::DropPlaylists(CTransferData& data)
{
    CPlaylistsExDB* pPlaylists = GetCurrentPlaylists();
    if (data.m_bQuery || !pPlaylists)
        return 1;
    CRefPtr<CPlaylistEx> spTarget = GetPlaylist();
    // Chooses the receiving group. The root gives 0, a group gives its own id, and a playlist or
    // smartlist gives its parent, so the dragged ones land beside it: a drop on playlist 7 in
    // group 3 goes to group 3.
    const int nGroup = !spTarget                                    ? 0
                       : spTarget->GetKind() == PLAYLIST_KIND_GROUP ? spTarget->GetID()
                                                                    : spTarget->GetParentID();
    for (const auto& spItem : data.GetTreeItems()) {
        const auto* pDragged = dynamic_cast<const CHVPlaylistViewInfo*>(spItem.get());
        // A dragged playlist that is gone by now is skipped and the rest still go through.
        if (!pDragged || !pDragged->GetPlaylist())
            continue;
        if (data.IsDropAction(kCopyAction))
            pPlaylists->CopyPlaylist(pDragged->GetPlaylistID(), nGroup, true);
        else if (data.IsDropAction(kMoveAction))
            pPlaylists->MovePlaylist(pDragged->GetPlaylistID(), nGroup);
    }
    pPlaylists->SetChanged();
    return 1;
}

int CHVPlaylistViewInfo::DropFiles(CTransferData& data)
{
    // A result of 0 refuses the drop; 1 means the files were taken or, in a query, that they would
    // be.
    if (!data.HasFilesToDrop() || !data.IsDropAction(kCopyAction))
        return 0;
    CMediaInfoArray* pFiles = data.GetFiles();
    CPlaylistsExDB* pPlaylists = GetCurrentPlaylists();
    // The root acts as a group, so files dropped there make a new playlist at the top level. A
    // deleted playlist has kind -1 and is refused by the default case, as a smartlist is.
    const int nKind = m_nPlaylistID == 0 ? PLAYLIST_KIND_GROUP : GetPlaylistKind();
    switch (nKind) {
    case PLAYLIST_KIND_GROUP:
        if (!data.m_bQuery && pPlaylists)
            CreatePlaylistInGroup(*pPlaylists, *pFiles, m_nPlaylistID);
        return 1;
    case PLAYLIST_KIND_PLAYLIST:
        // Checked before m_bQuery, so the refusal already shows while the user is dragging.
        if (IsReadOnly())
            return 0;
        if (!data.m_bQuery && pPlaylists)
            pPlaylists->AddFilesToPlaylist(m_nPlaylistID, *pFiles, true);
        return 1;
    default:
        return 0;
    }
}

int CreatePlaylistInGroup(CPlaylistsExDB& playlists, CMediaInfoArray& files, int nGroupId)
{
    CWString strPath;
    // The path places the playlist: in the group "Rock\Live" it becomes "Rock\Live\New Playlist",
    // at the top level just "New Playlist".
    if (nGroupId != 0) {
        strPath = playlists.GetPlaylistPath(nGroupId, u"\\");
        strPath.EnsureTrailingBackslash();
    }
    strPath += Translate(u"New Playlist");
    const int nId = playlists.CreatePlaylistByPath(strPath, PLAYLIST_KIND_PLAYLIST, 1, true, true,
                                                   CRefPtr<CPlaylistEx>(), 0, true);
    // When none was made there is nothing to fill or mark as changed, and the caller gets the 0.
    if (nId != 0) {
        playlists.SetPlaylistFiles(nId, files, true);
        playlists.SetChanged();
    }
    return nId;
}

// ---- Renaming, deleting and the menu

int CHVPlaylistViewInfo::CanDrag() const
{
    // The root and a deleted playlist cannot be dragged.
    return GetPlaylist() ? 1 : 0;
}

int CHVPlaylistViewInfo::CanRename() const
{
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylist();
    // Hidden playlists keep their name. CanDelete returns this same answer, so a change here also
    // changes what may be deleted.
    return spPlaylist && spPlaylist->GetProperties().GetInt(kHidden, 0) == 0 ? 1 : 0;
}

int CHVPlaylistViewInfo::Rename(const CWString& strName)
{
    CPlaylistsExDB* pPlaylists = GetCurrentPlaylists();
    if (!pPlaylists || !GetPlaylist())
        return 0;
    pPlaylists->RenamePlaylist(m_nPlaylistID, strName);
    return 1;
}

int CHVPlaylistViewInfo::Delete()
{
    CPlaylistsExDB* pPlaylists = GetCurrentPlaylists();
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylist();
    if (!pPlaylists || !spPlaylist)
        return 0;
    // The translated text is itself the format, so a translation must keep both %s in this order:
    // the kind's name, then the playlist's name.
    const CWString strQuestion = CWString::FormatNew(
        Translate(u"Are you sure you want to delete the %s '%s'?").GetString(),
        pPlaylists->GetKindNameByID(m_nPlaylistID), spPlaylist->GetName());
    // Any answer but Yes leaves the playlist alone and returns 0.
    if (AskMessageBox(strQuestion, Translate(u"Confirm Playlist Deletion"), MB_YESNO, IDNO, u"Delete Playlist") !=
        IDYES)
        return 0;
    pPlaylists->DeletePlaylist(m_nPlaylistID);
    return 1;
}

int CHVPlaylistViewInfo::FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow)
{
    VXMenuLevel* pPopup = pParent ? pParent : menu.GetRootPopup();
    if (!pPopup)
        return 0;
    // Commands go in by code with an empty text; the parameter stays 0 unless the command has to
    // carry the playlist's id.
    auto add = [&](int nCode, intptr_t nParam = 0) {
        (void)menu.AddCommand(pPopup, nullptr, CWString(), HVCommand{nCode, nParam});
    };
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylist();
    const int nKind = spPlaylist ? spPlaylist->GetKind() : -1;
    const bool bReadOnly = IsReadOnly();
    // Mode 0 offers the place's files and, further down, Delete and Rename; mode 1 offers the view
    // style of refWindow instead.
    if (nMode == 0 && spPlaylist) {
        (void)menu.AddSection(CWString(), MakeViewFilesSection(*this, kFilesSectionAll), pPopup);
        pPopup->AddSeparator();
    } else if (nMode == 1) {
        (void)menu.AddSection(CWString(), MakeViewStyleSection(refWindow, *this), pPopup);
        pPopup->AddSeparator();
    }
    // The root is known by its id, because its kind of -1 would also match a deleted playlist.
    if (m_nPlaylistID == 0 || nKind == PLAYLIST_KIND_GROUP) {
        add(kPlaylistCmdNewPlaylist);
        add(kPlaylistCmdNewSmartlist);
        add(kPlaylistCmdNewGroup);
        pPopup->AddSeparator();
    }
    if (m_nPlaylistID == 0) {
        add(kPlaylistCmdStockSmartlists);
        pPopup->AddSeparator();
        add(kPlaylistCmdImport);
        pPopup->AddSeparator();
    }
    if (spPlaylist && nKind != PLAYLIST_KIND_GROUP && IsInterfaceServerEnabled()) {
        const CPropertyObject& properties = spPlaylist->GetProperties();
        const bool bFirst = properties.GetString(u"DizeVeve") == u"Yes";
        const bool bSecond = properties.GetString(u"RuVeru") == u"Yes";
        const int anCodes[3][2] = {{20018, 20021}, {20020, 20019}, {20023, 20022}};
        // Picks the pair of commands from the two properties. Neither "Yes" gives row 0 (20018,
        // 20021); DizeVeve "Yes" gives row 1 (20020, 20019) whatever RuVeru holds; RuVeru alone
        // gives row 2 (20023, 20022).
        const int nRow = !bFirst && !bSecond ? 0 : bFirst ? 1 : 2;
        add(anCodes[nRow][0], m_nPlaylistID);
        add(anCodes[nRow][1], m_nPlaylistID);
        pPopup->AddSeparator();
    }
    if (spPlaylist) {
        // These commands rework the playlist's own entries, so smartlists, groups and read-only
        // playlists go without them.
        if (nKind == PLAYLIST_KIND_PLAYLIST && !bReadOnly) {
            add(kPlaylistCmdShuffleOrder);
            add(kPlaylistCmdMakeOrderOf);
            add(kPlaylistCmdRemoveDuplicatesOf);
            pPopup->AddSeparator();
        }
        if (nMode == 0 && !bReadOnly) {
            add(kPlaylistCmdDelete);
            add(kPlaylistCmdRename);
            pPopup->AddSeparator();
        }
        if (nKind == PLAYLIST_KIND_PLAYLIST && !bReadOnly)
            add(kPlaylistCmdEditPlaylist, m_nPlaylistID);
        if (nKind == PLAYLIST_KIND_SMARTLIST && !bReadOnly)
            add(kPlaylistCmdEditSmartlist, m_nPlaylistID);
        // Export is offered for read-only playlists too; only groups are left out.
        if (nKind != PLAYLIST_KIND_GROUP)
            add(kPlaylistCmdExport, m_nPlaylistID);
        pPopup->AddSeparator();
    }
    // Added whatever the id finds, so even the menu of a deleted playlist has this entry.
    add(kPlaylistCmdViewOptions);
    return 1;
}

int CHVPlaylistViewInfo::IsValid() const
{
    // The conditional applies to the whole test: the root is valid even without a library, any
    // other id only while its playlist is found.
    return m_nPlaylistID == 0 || GetPlaylist() ? 1 : 0;
}
