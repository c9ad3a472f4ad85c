/*
 * Fills the fullscreen rollers with choices that fit the current menu item and carries out the one
 * chosen. GetEntries builds the list and names the entry to start on; a chosen entry comes back
 * through ExecuteItemEntry and ends in DivantaExecuteItem. The home and play rollers keep their
 * last choice in function statics, so it outlives the roller object. The play and options rollers
 * share DivantaBuildPlayerControlEntries, while the view roller works differently and acts as soon
 * as an entry gets the focus.
 */
#include "ui/fullscreen/DivantaItemRollers.h"

#include <algorithm>

#include "app/core/Router.h"
#include "app/frame/FrameServices.h"
#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/fullscreen/DivantaEntries.h"
#include "ui/fullscreen/DivantaExecute.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaPlugins.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaViewTree.h"

namespace {

constexpr int kRollerEchoColor = -1;
constexpr float kRollerEchoMs = 1000.0F;
// Action, screen and command numbers are separate sets, and a number has meaning only together
// with the entry kind it is stored with.
constexpr int kRollerActionPlayFiles = 13;
constexpr int kRollerActionAddFiles = 14;
constexpr int kRollerActionToggleListStyle = 20;
constexpr int kRollerActionSavePlaylist = 23;
constexpr int kRollerActionDeletePlaylist = 31;
constexpr int kRollerScreenPageUp = 6;
constexpr int kRollerScreenPageDown = 7;
constexpr int kRollerCommandReshuffle = 10005;
constexpr int kRollerCommandClear = 25014;
constexpr int kRollerCommandPauseResume = 10022;
constexpr int kRollerCommandStop = 10002;
constexpr int kRollerCommandPrevious = 10004;
constexpr int kRollerCommandNext = 10003;
constexpr int kRollerCommandDisc = 10033;
constexpr int kRollerCommandVolumeUp = 10018;
constexpr int kRollerCommandVolumeDown = 10019;
constexpr int kRollerCommandSetZone = 10011;
constexpr int kRollerDiscEngineKind = 10;
// Passed as the value of the play action; the reshuffle command is given the first one as its
// parameter too.
constexpr char16_t kRollerPlayInOrder[] = u"2";
constexpr char16_t kRollerPlayShuffled[] = u"3";

// The command's display text with its parameter, as a menu shows it.
CWString RollerCommandText(int nCode, int nParam)
{
    // Only the shortcut service takes the parameter into account. The router's text is the plain
    // command name, and with neither of them the caption is empty.
    if (IHVKeyboardShortcuts* pShortcuts = GetKeyboardShortcuts())
        return pShortcuts->GetCommandText(nCode, nParam, false, true);
    const CHVRouter* pRouter = GetRouter();
    return pRouter ? pRouter->GetCommandText(nCode) : CWString();
}

// A program command; an empty name takes the command's own text.
CDivantaEntry RollerCommandEntry(const CWString& strName, int nCode, const CWString& strValue)
{
    // The value serves twice: it is stored for the command and, read as a number, it selects the
    // caption. The value "-1" therefore asks for the text of parameter -1.
    const CWString strShown = strName.IsEmpty() ? RollerCommandText(nCode, ParseLeadingInt(strValue.View())) : strName;
    return CDivantaEntry(eDivantaEntryCommand, strShown, 0, nCode, strValue);
}

CDivantaEntry RollerActionEntry(const char16_t* pszName, int nAction, const CWString& strValue = CWString())
{
    // Translates the caption itself, so callers pass the untranslated text.
    // CDivantaPlayChoiceRoller later recognises a choice by translating the same text again.
    return CDivantaEntry(eDivantaEntryAction, Translate(pszName), 0, nAction, strValue);
}

bool RollerIsZoneActive(CPlayerZone* pZone)
{
    if (!pZone)
        return false;
    // A zone that is not in play still counts as active when it has an engine in a state other
    // than 0. The engine is tested before its state is asked for.
    return pZone->IsInPlay() || (pZone->GetPlaybackEngine(false) && pZone->GetEngineState() != 0);
}

bool RollerIsDiscEngine(CPlayerZone* pZone)
{
    // pZone must not be null; the caller asks only after RollerIsZoneActive has accepted the zone.
    VXPlaybackEngine* pEngine = pZone->GetPlaybackEngine(false);
    return pEngine && ParseLeadingInt(pEngine->GetInfo(kEngineInfoKind).View()) == kRollerDiscEngineKind;
}

bool RollerIsScreenLevel(const CDivantaMenuItem& item)
{
    // For these items the play and options rollers return an empty list.
    return item.GetKind() == eDivantaItemPlugin || item.GetKind() == eDivantaItemWebPage;
}

} // namespace

// ---- Entry rollers

void CDivantaEntryRoller::ExecuteItemEntry(const CDivantaEntry& entry, const VXRect& rect)
{
    RunEntry(entry, rect, true);
}

void CDivantaEntryRoller::RunEntry(const CDivantaEntry& entry, const VXRect& rect, bool bTellParent)
{
    // A failure plays the "Invalid" sound there.
    if (!DivantaExecuteItem(GetDivantaState(), entry, rect, true, true, false))
        return;
    // The parent hears of the choice only after it has succeeded. The home roller has no parent,
    // and the options roller passes false to leave its parent untold.
    if (bTellParent && m_pParent)
        m_pParent->OnChildDone(this);
    GetOwner()->ShowText(entry.GetText().GetString(), uint32_t(kRollerEchoColor), kRollerEchoMs, 1, 1, 0);
}

// ---- Root

CWString& CDivantaRootRoller::LastChoice()
{
    // One string shared by all home rollers for the life of the program; callers change it through
    // the returned reference.
    static CWString s_strLast;
    return s_strLast;
}

void CDivantaRootRoller::GetEntries(std::vector<CDivantaEntry>& aEntries, int& nCurrent)
{
    nCurrent = 0;
    // An empty path means the home level. On any other level the roller stays empty.
    if (!GetDivantaCurrentItem().GetPath().IsEmpty())
        return;
    (void)GetOwner()->GetOptions().BuildHomeEntries(*GetOwner(), aEntries);
    // The caption is matched without regard to case and the first match wins. If the remembered
    // entry is no longer in the list, the selection stays at 0.
    for (size_t i = 0; i < aEntries.size(); ++i) {
        if (aEntries[i].GetText().CompareNoCase(LastChoice().View()) == 0) {
            nCurrent = int(i);
            break;
        }
    }
}

void CDivantaRootRoller::ExecuteItemEntry(const CDivantaEntry& entry, const VXRect& rect)
{
    // The action with value 0 is Exit. Forgetting the choice there makes the next visit start on
    // the first entry instead of on Exit.
    const bool bExit = entry.m_nKind == eDivantaEntryAction && entry.m_nValue == 0;
    // Stored before the entry runs, so it is remembered even when running it fails. This override
    // does not go through RunEntry, so no caption is echoed.
    LastChoice() = bExit ? CWString() : entry.GetText();
    (void)DivantaExecuteItem(GetDivantaState(), entry, rect, true, true, true);
}

int CDivantaRootRoller::OnActiveChanged()
{
    if (IsActive()) {
        CLogScope scope(eLogGeneral, u"CDivantaRootRoller::OnActiveChanged");
        scope.Log(u"The home roller has the focus on '%s'", GetCurrentCaption());
    }
    return CDivantaEntryRoller::OnActiveChanged();
}

int CDivantaRootRoller::HandleAction(int nAction, int nParam)
{
    CDivantaMenuList& list = GetOwner()->GetMenuList();
    // Up jumps instead of stepping: from the fourth line it goes to the first, and from the first
    // to the last.
    if (nAction == eDivantaActionUp) {
        (void)list.HandleAction(list.GetSelection() == 0 ? eDivantaActionLast : eDivantaActionFirst, 0);
        return 1;
    }
    // Down activates the selected line of the menu list; returning 1 here and above keeps the
    // action from the base roller.
    if (nAction == eDivantaActionDown) {
        (void)list.HandleAction(eDivantaActionActivate, 0);
        return 1;
    }
    return CDivantaRoller::HandleAction(nAction, nParam);
}

// ---- Play choices

int& CDivantaPlayChoiceRoller::LastPlayChoice()
{
    // Kept apart from the slideshow choice because the lists differ in length: this index runs
    // from 0 to 2, the other from 0 to 1.
    static int s_nLast = 0;
    return s_nLast;
}

int& CDivantaPlayChoiceRoller::LastSlideshowChoice()
{
    static int s_nLast = 0;
    return s_nLast;
}

void CDivantaPlayChoiceRoller::GetEntries(std::vector<CDivantaEntry>& aEntries, int& nCurrent)
{
    // Cleared first because several paths below return early, and ExecuteItemEntry uses this flag
    // to decide which captions to compare.
    m_bSlideshowMode = 0;
    nCurrent = 0;
    const CDivantaMenuItem& item = GetDivantaCurrentItem();
    if (item.IsPlayingNowView()) {
        (void)DivantaBuildPlayerControlEntries(aEntries);
        return;
    }
    if (RollerIsScreenLevel(item))
        return;
    CMediaInfoArray files(GetHVDB());
    // Nothing to play: no choices.
    if (!GetOwner()->GetMenuList().CollectFiles(files, true) || files.GetCount() == 0)
        return;
    // One file of another type ends the loop and selects the play choices. The list is not empty
    // here, so the flag cannot stay true merely for lack of files.
    bool bPictures = true;
    for (int i = 0; i < files.GetCount() && bPictures; ++i)
        bPictures = files.GetFieldByNameAt(i, u"Media Type") == u"Image";
    if (bPictures) {
        aEntries.push_back(RollerActionEntry(u"Slideshow", kRollerActionPlayFiles, kRollerPlayInOrder));
        aEntries.push_back(RollerActionEntry(u"Shuffled Slideshow", kRollerActionPlayFiles, kRollerPlayShuffled));
        m_bSlideshowMode = 1;
    } else {
        aEntries.push_back(RollerActionEntry(u"Play All", kRollerActionPlayFiles, kRollerPlayInOrder));
        aEntries.push_back(RollerActionEntry(u"Add All", kRollerActionAddFiles));
        aEntries.push_back(RollerActionEntry(u"Shuffle All", kRollerActionPlayFiles, kRollerPlayShuffled));
    }
    // The remembered value is a position in the list just built, so the order of the entries above
    // must match the caption arrays in ExecuteItemEntry.
    nCurrent = m_bSlideshowMode ? LastSlideshowChoice() : LastPlayChoice();
}

void CDivantaPlayChoiceRoller::ExecuteItemEntry(const CDivantaEntry& entry, const VXRect& rect)
{
    // Finds the choice by its translated caption: "Add All" matches at 1, and the next list of
    // that kind starts on its second entry. A caption that matches none, as a player control may,
    // leaves the remembered index alone.
    const CWString strText = entry.GetText();
    const char16_t* const apszSlideshow[] = {u"Slideshow", u"Shuffled Slideshow"};
    const char16_t* const apszPlay[] = {u"Play All", u"Add All", u"Shuffle All"};
    if (m_bSlideshowMode) {
        for (int i = 0; i < 2; ++i)
            if (strText == Translate(apszSlideshow[i]))
                LastSlideshowChoice() = i;
    } else {
        for (int i = 0; i < 3; ++i)
            if (strText == Translate(apszPlay[i]))
                LastPlayChoice() = i;
    }
    // Runs last, after the choice is stored, so a failed run is remembered as well.
    CDivantaEntryRoller::ExecuteItemEntry(entry, rect);
}

// ---- Options

void CDivantaOptionsRoller::GetEntries(std::vector<CDivantaEntry>& aEntries, int& nCurrent)
{
    nCurrent = 0;
    const CDivantaMenuItem& item = GetDivantaCurrentItem();
    const bool bPageButtons = GetOwner()->GetOptions().GetShowPageButtons() != 0;
    // Adds both paging entries or neither, depending on the page button option.
    const auto AddPaging = [&aEntries, bPageButtons] {
        if (!bPageButtons)
            return;
        aEntries.emplace_back(eDivantaEntryScreenAction, Translate(u"Page Up"), 0, kRollerScreenPageUp, CWString());
        aEntries.emplace_back(eDivantaEntryScreenAction, Translate(u"Page Down"), 0, kRollerScreenPageDown, CWString());
    };
    // At home the roller offers the home entries themselves, with no paging or player controls.
    if (item.GetPath().IsEmpty()) {
        (void)GetOwner()->GetOptions().BuildHomeEntries(*GetOwner(), aEntries);
        return;
    }
    // The player controls are left out here because the play choice roller already offers them on
    // Playing Now.
    if (item.IsPlayingNowView()) {
        aEntries.push_back(RollerActionEntry(u"Toggle List Style", kRollerActionToggleListStyle));
        AddPaging();
        return;
    }
    if (RollerIsScreenLevel(item))
        return;
    if (item.SupportsViewStyles())
        aEntries.push_back(RollerActionEntry(u"Toggle List Style", kRollerActionToggleListStyle));
    // Both tests are needed: being in the playlists view is not enough, the item must also be of
    // the files kind.
    if (item.IsPlaylistsView() && item.GetKind() == eDivantaItemFiles)
        aEntries.push_back(RollerActionEntry(u"Delete Playlist", kRollerActionDeletePlaylist));
    AddPaging();
    (void)DivantaBuildPlayerControlEntries(aEntries);
}

// ---- Player controls

int DivantaBuildPlayerControlEntries(std::vector<CDivantaEntry>& aEntries)
{
    if (GetDivantaCurrentItem().IsPlayingNowView()) {
        aEntries.push_back(RollerCommandEntry(CWString(), kRollerCommandReshuffle, kRollerPlayInOrder));
        aEntries.push_back(RollerCommandEntry(Translate(u"Clear"), kRollerCommandClear, CWString()));
        aEntries.push_back(RollerActionEntry(u"Save As Playlist", kRollerActionSavePlaylist));
    }
    CHVPlayerCore* pPlayer = GetPlayerCore();
    CPlayerZone* pZone = GetPlayerZone(-1);
    // False for a null zone, so the code under bActive can use pZone without another test.
    const bool bActive = RollerIsZoneActive(pZone);
    if (bActive) {
        aEntries.push_back(RollerCommandEntry(CWString(), kRollerCommandPauseResume, u"-1"));
        aEntries.push_back(RollerCommandEntry(CWString(), kRollerCommandStop, CWString()));
        aEntries.push_back(RollerCommandEntry(CWString(), kRollerCommandPrevious, CWString()));
        aEntries.push_back(RollerCommandEntry(CWString(), kRollerCommandNext, CWString()));
        if (RollerIsDiscEngine(pZone))
            aEntries.push_back(RollerCommandEntry(CWString(), kRollerCommandDisc, CWString()));
        // The caption is asked for with parameter 1 but the command is sent with "5". Passing the
        // caption in keeps RollerCommandEntry from deriving it from the 5.
        aEntries.push_back(
            RollerCommandEntry(RollerCommandText(kRollerCommandVolumeUp, 1), kRollerCommandVolumeUp, u"5"));
        aEntries.push_back(
            RollerCommandEntry(RollerCommandText(kRollerCommandVolumeDown, 1), kRollerCommandVolumeDown, u"5"));
        aEntries.push_back(RollerCommandEntry(CWString(), kRollerCommandReshuffle, kRollerPlayInOrder));
    }
    const int nZones = pPlayer ? pPlayer->GetZoneCount() : 0;
    // Zones are listed only when there is a choice, so a single zone adds nothing. The value is
    // the zone's index, and a null zone is skipped without shifting the numbers after it.
    for (int i = 0; nZones > 1 && i < nZones; ++i) {
        if (CPlayerZone* pEach = pPlayer->GetZone(i))
            aEntries.push_back(RollerCommandEntry(pEach->GetZoneName(false), kRollerCommandSetZone, IntToText(i)));
    }
    if (bActive)
        aEntries.emplace_back(eDivantaEntryControls, Translate(u"Player..."), 0, 0, CWString(u"Controls"));
    // The result is 1 even when nothing was added; callers look at the array instead.
    return 1;
}

// ---- Views

void CDivantaViewRoller::BuildEntries(CDivantaRollerItems& aEntries, int& nSelected)
{
    nSelected = 0;
    CDivantaViewTree* pViews = GetOwner()->GetOptions().GetViewTree();
    CWStringArray astrNames;
    CDynArray<int> anIDs;
    int nCurrent = -1;
    if (!pViews || !pViews->GetVisibleChildren(GetDivantaCurrentItem(), astrNames, anIDs, nCurrent))
        return;
    // Names and ids are parallel arrays, so the same index must be used for both.
    for (int i = 0; i < astrNames.GetCount(); ++i)
        aEntries.push_back(std::make_unique<CDivantaViewRollerItem>(astrNames[i], anIDs[i]));
    // With no current view among the children nCurrent is -1, which becomes the first entry.
    nSelected = std::max(nCurrent, 0);
}

void CDivantaViewRoller::OnEntryFocused(CDivantaRollerItem& entry)
{
    // The class name is checked because the cast below is unchecked and would misread an item of
    // another type.
    if (std::u16string_view(entry.GetClassName()) != u"CDivantaViewRollerItem")
        return;
    CDivantaViewTree* pViews = GetOwner()->GetOptions().GetViewTree();
    const int nChildID = static_cast<CDivantaViewRollerItem&>(entry).m_nChildID;
    // The view shown already is not opened again.
    if (pViews && pViews->GetNodeID(GetDivantaCurrentItem().GetTreePath()) != nChildID)
        (void)pViews->SelectChild(GetDivantaState(), nChildID);
}
