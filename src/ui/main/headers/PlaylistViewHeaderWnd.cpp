/*
 * Fills the headers above playlists and Playing Now. The playlist header stores only an id, and
 * its methods look the playlist up again through the database when they need it, so no playlist
 * reference is held between calls. InternalUpdateUI rebuilds text, notes, picture and buttons from
 * the playlist's properties and kind. The button array, indexed by EButton, links the parts: the
 * update fills slots, GetButtons lays them out, and OnItemClicked turns an item back into its slot
 * and posts a command. Edited notes go back through CommitDescription.
 */
#include "ui/main/headers/PlaylistViewHeaderWnd.h"

#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "core/DateTime.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/EditCtrlEx.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/uicore/ViewTabs.h"

namespace {

constexpr int kCodeNewPlaylist = 21009;
constexpr int kCodeNewSmartlist = 21010;
constexpr int kCodeNewGroup = 21011;
constexpr int kCodeEditSmartlist = 21026;
// Indexed by the distance from eCommandA, so the order here must match eCommandA, eCommandB,
// eCommandC.
constexpr int kCommandCodes[3] = {26001, 26000, 26007};
constexpr intptr_t kRefreshMask = 0x18;

// Null while there is no database; callers must check.
CPlaylistsExDB* Playlists()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetPLDB() : nullptr;
}

void SetText(CSkinTextItem* pItem, const CWString& strText)
{
    if (pItem)
        pItem->SetString(u"Text", strText);
}

} // namespace

// ---- CPlaylistViewHeaderWnd

CPlaylistViewHeaderWnd::~CPlaylistViewHeaderWnd() = default;

std::unique_ptr<CPlaylistViewHeaderWnd> CPlaylistViewHeaderWnd::Create(CHVViewInfo& viewInfo, int nPlaylistID,
                                                                       const VXWndRef& refParent,
                                                                       CZNFileListCtrl* pList)
{
    // The id must be set before the update below, which chooses the contents by it.
    auto spHeader = std::make_unique<CPlaylistViewHeaderWnd>(nPlaylistID);
    if (!spHeader->CreateHeader(refParent, &viewInfo, pList))
        return nullptr;
    spHeader->UpdateUI();
    return spHeader;
}

// Gives an empty reference both for the root (id 0) and for a playlist that can't be found;
// callers that treat these differently must test the id too.
CRefPtr<CPlaylistEx> CPlaylistViewHeaderWnd::GetPlaylist() const
{
    CPlaylistsExDB* pPlaylists = Playlists();
    return pPlaylists && m_nPlaylistID != 0 ? pPlaylists->GetPlaylistByID(m_nPlaylistID) : CRefPtr<CPlaylistEx>();
}

void CPlaylistViewHeaderWnd::RemoveButtons()
{
    // The loop variable is a reference to the slot, so the assignment below clears the array
    // itself and leaves no pointer to a removed item.
    for (CSkinButtonItem*& pButton : m_apButtons) {
        if (pButton)
            RemoveItemChild(pButton);
        pButton = nullptr;
    }
}

void CPlaylistViewHeaderWnd::AddButton(EButton eButton, const CWString& strText)
{
    // The child list owns the button after AddChild; the array only borrows the pointer, so
    // RemoveButtons must clear the slot when it removes the child.
    auto* pButton = new CSkinButtonItem(this, u"Frame", u"Button", strText);
    AddChild(VXWndRef::FromItem(pButton));
    m_apButtons[eButton] = pButton;
}

CWString CPlaylistViewHeaderWnd::GetCreatedText(const CPlaylistEx& playlist)
{
    const double dCreated = playlist.GetProperties().GetDouble(u"Date Created", 0.0);
    CWString strDate;
    // The tests run in order: 0.0 means no stored date, then FormatLocale fills strDate as a side
    // effect, and a failed or empty result also falls back to "n/a".
    if (dCreated == 0.0 || CDateTime(dCreated).FormatLocale(strDate) == 0 || strDate.IsEmpty())
        strDate = Translate(u"n/a");
    return CWString::FormatNew(Translate(u"Created on: %s").GetString(), strDate);
}

int CPlaylistViewHeaderWnd::InternalUpdateUI(int)
{
    RemoveButtons();
    // Off by default, so the early returns for the root and for a missing playlist leave the notes
    // box unwanted.
    m_nShowDescription = 0;
    const bool bSmartlists = GetProductOption(kProductOptionSmartlists);
    // Shared by the root and by groups that are not read-only; the smartlist button depends on the
    // product option.
    auto addGroupButtons = [&] {
        AddButton(eAddPlaylist, Translate(u"Add Playlist"));
        if (bSmartlists)
            AddButton(eAddSmartlist, Translate(u"Add Smartlist"));
        AddButton(eAddGroup, Translate(u"Add Playlist Group"));
    };
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylist();
    // The root must be handled before the null test below, because its lookup gives no playlist
    // either and it would end up without buttons.
    if (m_nPlaylistID == 0) {
        SetText(GetTextItem(), Translate(bSmartlists ? u"Create and organize playlists and smartlists"
                                                     : u"Create and organize playlists"));
        addGroupButtons();
        return 1;
    }
    // A playlist that is gone leaves the header without buttons, as the old ones were removed
    // above.
    if (!spPlaylist)
        return 1;
    const CPropertyObject& properties = spPlaylist->GetProperties();
    const bool bReadOnly = properties.GetInt(u"Read Only", 0) != 0;
    SetText(GetTextItem(), GetCreatedText(*spPlaylist));
    // A playlist marked "Hidden" shows no notes box; others do.
    m_nShowDescription = properties.GetInt(u"Hidden", 0) == 0 ? 1 : 0;
    if (CEditCtrlEx* pNotes = GetDescriptionBox(); pNotes && pNotes->GetSafeHwnd())
        pNotes->SetText(properties.GetString(u"Notes"), Translate(u"Click here to add notes"), 1);
    ShowPicture(*spPlaylist);
    AddButton(ePlay, Translate(u"Play"));
    // Play is common to all kinds; the rest depends on the kind, and "Read Only" holds back
    // editing a smartlist or adding to a group.
    switch (spPlaylist->GetKind()) {
    case PLAYLIST_KIND_SMARTLIST:
        AddButton(eRefresh, Translate(u"Refresh"));
        if (!bReadOnly)
            AddButton(eEdit, Translate(u"Edit"));
        break;
    case PLAYLIST_KIND_GROUP:
        if (!bReadOnly)
            addGroupButtons();
        break;
    default:
        // With i = 1 this fills eCommandB and labels it with the text of command 26000.
        for (int i = 0; i < 3; ++i)
            AddButton(static_cast<EButton>(eCommandA + i),
                      GetMenuServices().GetCommandText(kCommandCodes[i], 0, false));
        break;
    }
    return 1;
}

void CPlaylistViewHeaderWnd::ShowPicture(const CPlaylistEx& playlist)
{
    const CWString strImage = playlist.GetProperties().GetString(u"Image");
    HVDB* pDatabase = GetHVDB();
    // Without an "Image" property, an image item or a database, the image item is left as it is.
    if (!GetImageItem() || strImage.IsEmpty() || !pDatabase)
        return;
    CMediaInfoArray picture(pDatabase);
    // The picture file is wrapped as a temporary media file because the image item takes a file
    // array rather than a path; it is set only if AddFile succeeds.
    if (pDatabase->GetMFDB()->AddFile(strImage, &picture, kSavedTemporary, kListModeAppend, false, true, kAnalyzeNew, 0,
                                      0, 0, false))
        GetImageItem()->SetFiles(&picture, GetListWnd(), false, false);
}

int CPlaylistViewHeaderWnd::GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>& apRight)
{
    // Slots without a button are pushed as null, so users of the lists must skip nulls, as
    // GetButtonCaptions does. The range relies on the enum order from ePlay to eCommandB, with
    // eCommandC alone on the right.
    for (int i = ePlay; i <= eCommandB; ++i)
        apLeft.push_back(m_apButtons[i]);
    apRight.push_back(m_apButtons[eCommandC]);
    return 1;
}

std::vector<CWString> CPlaylistViewHeaderWnd::GetButtonCaptions()
{
    std::vector<CWString> astrCaptions;
    std::vector<VXSkinItem*> apLeft;
    std::vector<VXSkinItem*> apRight;
    GetButtons(apLeft, apRight);
    for (const auto* papList : {&apLeft, &apRight}) {
        for (VXSkinItem* pButton : *papList) {
            if (pButton)
                astrCaptions.push_back(pButton->GetString(u"Text"));
        }
    }
    return astrCaptions;
}

void CPlaylistViewHeaderWnd::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    // Finds the slot of the clicked item. A null item never matches, even though unused slots are
    // null; the index then runs to eButtonCount and the base class gets the click.
    int nButton = 0;
    while (nButton < eButtonCount && (!pItem || m_apButtons[nButton] != pItem))
        ++nButton;
    switch (nButton) {
    case ePlay:
        PlayHeaderFiles();
        return;
    case eRefresh:
        RefreshSmartlists();
        return;
    case eEdit:
        PostHVCommandArgs(kCodeEditSmartlist, m_nPlaylistID);
        return;
    case eAddPlaylist:
        PostHVCommandArgs(kCodeNewPlaylist, 0);
        return;
    case eAddSmartlist:
        PostHVCommandArgs(kCodeNewSmartlist, 0);
        return;
    case eAddGroup:
        PostHVCommandArgs(kCodeNewGroup, 0);
        return;
    case eCommandA:
    case eCommandB:
    case eCommandC:
        // For eCommandC the difference is 2, which picks 26007.
        PostHVCommandArgs(kCommandCodes[nButton - eCommandA], 0);
        return;
    default:
        CViewHeaderWnd::OnItemClicked(nIndex, pItem);
        return;
    }
}

void CPlaylistViewHeaderWnd::RefreshSmartlists()
{
    // Smartlists are invalidated before the view update is posted, so that the update finds them
    // already marked stale.
    if (CPlaylistsExDB* pPlaylists = Playlists())
        pPlaylists->InvalidateSmartlists();
    const CHVUICore* pUICore = GetUICore();
    CHVViewTab* pTab = pUICore ? pUICore->FindViewTabOfWindow(GetHwnd()) : nullptr;
    if (!pTab)
        return;
    HVCommand command;
    command.code = HVC_UPDATE_VIEW;
    command.param = kRefreshMask;
    // Limits the update to the current view of the tab that holds this header; without such a tab
    // nothing is posted.
    command.withinWindow = pTab->GetCurrentViewWindow();
    (void)PostHVCommand(command);
}

// Saves the notes box into the playlist. For the root, a missing playlist or a box without a
// window there is nothing to save, and the result is still 1.
int CPlaylistViewHeaderWnd::CommitDescription()
{
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylist();
    CEditCtrlEx* pNotes = GetDescriptionBox();
    if (!spPlaylist || !pNotes || !pNotes->GetSafeHwnd())
        return 1;
    const CWString strNotes = pNotes->GetText();
    // Unchanged notes return here, so that merely committing does not mark the playlists as
    // changed.
    if (strNotes == spPlaylist->GetProperties().GetString(u"Notes"))
        return 1;
    spPlaylist->GetProperties().SetString(u"Notes", strNotes);
    if (CPlaylistsExDB* pPlaylists = Playlists())
        pPlaylists->SetChanged();
    return 1;
}

int CPlaylistViewHeaderWnd::UsesViewImage()
{
    // Gives 1 only for an existing playlist without its own "Image"; the root gives 0.
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylist();
    return spPlaylist && spPlaylist->GetProperties().GetString(u"Image").IsEmpty() ? 1 : 0;
}

int CPlaylistViewHeaderWnd::IsUpdateNotification(int nCode, intptr_t nParam)
{
    // Typing notes is never reset under the user.
    if (CEditCtrlEx* pNotes = GetDescriptionBox();
        pNotes && pNotes->GetSafeHwnd() && ::GetFocus() == pNotes->GetSafeHwnd())
        return 0;
    // These two codes carry a playlist id, so changes to other playlists don't rebuild this
    // header; the codes below apply whatever their parameter.
    if (nCode == HVC_NOTIFY_PLAYLIST_INFO_CHANGED || nCode == HVC_NOTIFY_PLAYLIST_FILES_CHANGED)
        return nParam == m_nPlaylistID ? 1 : 0;
    return nCode == HVC_UPDATE_VIEW || nCode == HVC_VIEW_SETTINGS_APPLIED ? 1 : 0;
}

int CPlaylistViewHeaderWnd::CanRollUp()
{
    // The root and a playlist that can't be found do not roll up.
    return m_nPlaylistID != 0 && GetPlaylist() ? 1 : 0;
}

// ---- CPlayingNowViewHeaderWnd

std::unique_ptr<CPlayingNowViewHeaderWnd>
CPlayingNowViewHeaderWnd::Create(CHVViewInfo& viewInfo, const VXWndRef& refParent, CZNFileListCtrl* pList)
{
    auto spHeader = std::make_unique<CPlayingNowViewHeaderWnd>();
    // Both flags are set before CreateHeader, so the window is made collapsed and without a
    // description box.
    spHeader->m_nExpanded = 0;
    spHeader->m_nShowDescription = 0;
    if (!spHeader->CreateHeader(refParent, &viewInfo, pList))
        return nullptr;
    spHeader->UpdateUI();
    return spHeader;
}

int CPlayingNowViewHeaderWnd::InternalUpdateUI(int)
{
    // Text and notes are cleared on each update, so nothing set elsewhere stays visible.
    SetText(GetTextItem(), CWString());
    if (CEditCtrlEx* pNotes = GetDescriptionBox(); pNotes && pNotes->GetSafeHwnd())
        pNotes->SetText(CWString(), CWString());
    return 1;
}
