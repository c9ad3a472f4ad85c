/*
 * Offers the actions for the files chosen in the menu list and carries them out. BuildEntries
 * gathers the chosen files and the whole list and picks the entries by view, marks, media type and
 * television services. ExecuteEntry copies the entry, lets RunCommand do the work, then shows the
 * result text, refills the list and returns the focus to it. Successful play commands are
 * remembered, two for each view name, and decide which play entries come first. A command may
 * destroy the roller, so m_spAlive is tested before members are used again.
 */
#include "ui/fullscreen/DivantaFileRoller.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/NumberText.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/MessageBoxDesc.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/fullscreen/DivantaDetailsScreen.h"
#include "ui/fullscreen/DivantaEntryObject.h"
#include "ui/fullscreen/DivantaMenuItem.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTelevision.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaWnd.h"
#include "ui/main/mainmenus/FullScreenMenuSections.h"
#include "ui/main/mainmenus/MainMenuServices.h"

namespace {

constexpr char16_t kFileRollerKey[] = u"Divanta";
constexpr int kFileRollerPlayingNowTerm = 6;
constexpr double kFileRollerTextMs = 1000.0;

// The view's name is part of the value name, so each view keeps its own pair, for example "Menu
// Play Command (Artists) (1)". Views without a name share "Unknown".
CWString FileRollerValueName(int nWhich)
{
    CWString strName = GetDivantaCurrentItem().GetName();
    if (strName.IsEmpty())
        strName = u"Unknown";
    return CWString::FormatNew(u"Menu Play Command (%s) (%d)", strName, nWhich);
}

CFileCommand FileRollerPlayCommand(int nIndex)
{
    CFileCommand command;
    command.SetPlayAction(nIndex, -1, -1);
    return command;
}

// -1 stands for a command that is not a play action; FileRollerPlayName answers it with an empty
// caption.
int FileRollerCommandOf(const CFileCommand& command)
{
    return command.m_nKind == eSendToPlay ? command.GetTargetNumber() : -1;
}

CWStringArray FileRollerPlayNames()
{
    CWStringArray astrNames;
    GetPlayActionNames(false, astrNames, GetMainMenuServices().GetProductTerm(kFileRollerPlayingNowTerm));
    return astrNames;
}

CWString FileRollerPlayName(int nIndex)
{
    const CWStringArray astrNames = FileRollerPlayNames();
    return nIndex >= 0 && nIndex < astrNames.GetCount() ? astrNames[nIndex] : CWString();
}

// The pressed button's text; the cancel text when the box was closed.
CWString AskFileRollerBox(const CWString& strText, const std::vector<CWString>& astrButtons, const CWString& strCancel)
{
    CMessageBoxDesc box;
    box.SetText(strText);
    // A refused button ends the loop, so those after it are left out. Callers recognise the answer
    // by its text and must compare it with the same translated strings they passed in.
    for (const CWString& strButton : astrButtons)
        if (!box.AddButton(strButton))
            break;
    box.SetCancelText(strCancel);
    return box.Show();
}

} // namespace

CDivantaFileRoller::CDivantaFileRoller(CDivantaTheme* pTheme, CDivantaMenuList* pMenuList,
                                       CDivantaDetailsScreen* pDetails)
    : CDivantaRoller(pTheme, nullptr, 0), m_pMenuList(pMenuList), m_pDetails(pDetails), m_files(GetHVDB())
{
    m_bWraps = 0;
    m_bLeftAnchored = 1;
    // Reads m_pMenuList through IsPlayAllDefault, so it may run only after the initialisers above.
    LoadRecentCommands();
}

// Slot 0 is the latest command and is stored under number 1, slot 1 is the one before it, under
// number 2. A slot without a stored command gets a default: playing all or playing for the first,
// adding for the second.
void CDivantaFileRoller::LoadRecentCommands()
{
    CSettingsKey key;
    const bool bOpen = OpenSettingsKey(kFileRollerKey, key);
    for (int i = 0; i < 2; ++i) {
        m_aRecent[i].Parse(bOpen ? key.ReadString(FileRollerValueName(i + 1)) : CWString());
        if (m_aRecent[i].m_nKind == eSendToNone)
            m_aRecent[i] = FileRollerPlayCommand(i == 0 ? (IsPlayAllDefault() ? ePlayActionPlayAll : ePlayActionPlay)
                                                        : ePlayActionAdd);
    }
}

// Playing everything makes sense for a level of files or a television item, but not in the playing
// list, nor while entries are marked, since marks single out a part of the list. Without a menu
// list nothing counts as marked.
int CDivantaFileRoller::IsWholeListPlayable() const
{
    const CDivantaMenuItem& item = GetDivantaCurrentItem();
    const bool bList = item.GetKind() == eDivantaItemFiles || item.IsTelevisionItem();
    return bList && !item.IsPlayingNowView() && (!m_pMenuList || m_pMenuList->IsNothingMarked()) ? 1 : 0;
}

// A list of nothing but video defaults to playing the chosen file; mixed, other and empty lists
// default to playing all. The files are collected afresh because the constructor gets here before
// BuildEntries has filled m_files.
int CDivantaFileRoller::IsPlayAllDefault() const
{
    if (!IsWholeListPlayable())
        return 0;
    CMediaInfoArray files(GetHVDB());
    if (m_pMenuList)
        (void)m_pMenuList->CollectFiles(files, true);
    return files.GetCount() > 0 && files.GetMediaTypeMask() == kMediaTypeVideo ? 0 : 1;
}

// Points into the zone's own playing list and not to a copy, so a Move through it changes what is
// played. Null when the player, its current zone or the list is missing.
CMediaInfoArray* CDivantaFileRoller::PlayingList()
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    CPlayerZone* pZone = pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
    CCurPlaylistDB* pList = pZone ? pZone->GetCPLDB() : nullptr;
    return pList ? &pList->GetList() : nullptr;
}

void CDivantaFileRoller::BuildEntries(CDivantaRollerItems& aEntries, int& nSelected)
{
    // Two sets are gathered: chosen decides which entries appear, while m_files takes the whole
    // list and is kept for the later commands that play all or show pictures.
    CMediaInfoArray chosen(GetHVDB());
    if (m_pMenuList) {
        (void)m_pMenuList->CollectFiles(chosen, false);
        (void)m_pMenuList->CollectFiles(m_files, true);
    }
    const bool bMarking = m_pMenuList && !m_pMenuList->IsNothingMarked();
    const int nCurrent = m_pMenuList ? m_pMenuList->GetSelection() : -1;
    const CDivantaEntry* pCurrent = m_pMenuList && nCurrent >= 0 ? m_pMenuList->GetEntry(nCurrent) : nullptr;
    const auto Add = [&aEntries](const CWString& strCaption, int nCommand, int nArgument) {
        aEntries.push_back(std::make_unique<CDivantaFileRollerItem>(strCaption, nCommand, nArgument));
    };
    // Adds nothing when the current entry cannot be marked. While marking is under way it is
    // called near the top, otherwise only after the play entries, so the entry appears once.
    const auto AddSelect = [&] {
        if (pCurrent && pCurrent->IsMarkable())
            Add(Translate((pCurrent->m_nFlags & kDivantaEntryMarked) ? u"Deselect" : u"Select"), eDivantaFileSelect, 0);
    };
    Add(Translate(u"Back"), eDivantaFileBack, 0);
    if (bMarking) {
        AddSelect();
        Add(Translate(u"Select All"), eDivantaFileSelectAll, 0);
        Add(Translate(u"Cancel Selection"), eDivantaFileCancelSelection, 0);
    }
    // The first chosen file alone decides between the television's commands and the ordinary ones.
    CMediaFile* pFile = chosen.GetCount() > 0 ? chosen.GetFileAt(0) : nullptr;
    if (pFile && AddTelevisionEntries(aEntries, pFile)) {
        // A programme, recording or channel has the television's commands alone.
    } else if (pFile) {
        const bool bPlayingNow = GetDivantaCurrentItem().IsPlayingNowView();
        if (bPlayingNow) {
            Add(FileRollerPlayName(ePlayActionPlay), eDivantaFilePlay, ePlayActionPlay);
        } else if (m_files.GetCount() > 0 && m_files.GetMediaTypeMask() == kMediaTypeImage) {
            // Offered only when the whole list consists of images. The last argument tells
            // ShowPictures which way was chosen: 0 for plain, 1 for a slideshow, 2 for a shuffled
            // one.
            Add(Translate(u"Show"), eDivantaFileShow, 0);
            Add(Translate(u"Slideshow"), eDivantaFileShow, 1);
            Add(Translate(u"Shuffled Slideshow"), eDivantaFileShow, 2);
        } else {
            AddRecentEntries(aEntries);
        }
        if (bPlayingNow) {
            const CMediaInfoArray* pPlaying = PlayingList();
            // Compares positions and not files, so a second copy of the playing track can still be
            // moved next.
            const bool bIsPlaying = pCurrent && pPlaying && pCurrent->m_nValue == pPlaying->GetCurrent();
            if (!bMarking && pCurrent && !bIsPlaying)
                Add(Translate(u"Move Next To Play"), eDivantaFileMoveNext, 0);
            Add(Translate(bMarking ? u"Remove (selection)" : u"Remove"), eDivantaFileRemove, 0);
        }
        if (!bMarking)
            AddSelect();
        Add(Translate(u"Tag..."), eDivantaFileTag, 0);
        Add(Translate(u"Delete..."), eDivantaFileDelete, 0);
    }
    // Only Back has been added so far. The filler entry guarantees a second one, which the
    // selection of index 1 below relies on.
    if (aEntries.size() == 1)
        Add(Translate(u"No actions available"), eDivantaFileNoAction, 0);
    nSelected = 1;
}

// Returns whether the file belongs to the television, not whether entries were added: a recording
// that is still running and cannot be watched gives true with none. BuildEntries then shows that
// no actions are available.
bool CDivantaFileRoller::AddTelevisionEntries(CDivantaRollerItems& aEntries, CMediaFile* pFile) const
{
    const SDivantaTelevisionServices& tv = GetDivantaTelevisionServices();
    const auto Add = [&](int nCommand, int nTVCommand) {
        aEntries.push_back(
            std::make_unique<CDivantaFileRollerItem>(tv.fnFillTVProgramMenu(pFile, nTVCommand), nCommand, 0));
    };
    // Tested before the recordings, because a channel file can be a recording too; the inner test
    // keeps such a file from being offered for recording again.
    if (tv.fnIsTVChannelFile(pFile)) {
        CDateTime start, end;
        (void)tv.fnGetTVProgramTimes(pFile, start, end);
        // Only the end time counts. A programme from 20:00 to 21:00 is over at 21:30; if it cannot
        // be watched either, the roller says that it is in the past.
        const bool bOver = end.GetValue() < tv.fnGetCurrentTimeAsDate().GetValue();
        const bool bWatch = tv.fnCanExecuteTVProgramCommand(pFile, kDivantaTVWatch);
        if (bWatch)
            Add(eDivantaFileTVWatch, kDivantaTVWatch);
        if (!bOver && !tv.fnIsTVRecordingFile(pFile))
            Add(eDivantaFileTVRecord, kDivantaTVRecord);
        else if (!bWatch && bOver)
            aEntries.push_back(
                std::make_unique<CDivantaFileRollerItem>(Translate(u"Program in past"), eDivantaFileNoAction, 0));
        return true;
    }
    if (tv.fnIsTVRecordingFile(pFile)) {
        Add(eDivantaFileTVWatch, kDivantaTVWatch);
        Add(eDivantaFileTVDelete, kDivantaTVDelete);
        return true;
    }
    if (tv.fnIsTVChannelRecord(pFile)) {
        aEntries.push_back(std::make_unique<CDivantaFileRollerItem>(tv.fnFillTVProgramMenu(pFile, kDivantaTVWatch),
                                                                    eDivantaFilePlay, ePlayActionPlayAll));
        return true;
    }
    return false;
}

bool CDivantaFileRoller::RunTelevisionCommand(const CDivantaFileRollerItem& item, const CMediaInfoArray& files,
                                              CWString& strResult, bool& bRefresh)
{
    CMediaFile* pFile = files.GetCount() > 0 ? files.GetFileAt(0) : nullptr;
    // Deleting is the last branch and takes every other command, so only the three television
    // commands may be passed in, as RunCommand does. Only the first file is acted on.
    const int nTVCommand = item.m_nCommand == eDivantaFileTVWatch    ? kDivantaTVWatch
                           : item.m_nCommand == eDivantaFileTVRecord ? kDivantaTVRecord
                                                                     : kDivantaTVDelete;
    if (!pFile || !GetDivantaTelevisionServices().fnExecuteTVProgramCommand(pFile, nTVCommand))
        return false;
    LogLine(eLogGeneral, u"CDivantaFileRoller::RunTelevisionCommand", u"'%s' on '%s' done", item.m_strCaption,
            pFile->GetString(u"Name"));
    strResult = item.m_strCaption;
    bRefresh = true;
    return true;
}

void CDivantaFileRoller::AddRecentEntries(CDivantaRollerItems& aEntries) const
{
    const int nDefault = IsPlayAllDefault() ? ePlayActionPlayAll : ePlayActionPlay;
    // The changes below are made to copies, so the remembered commands stay as they are for lists
    // where they apply.
    CFileCommand first = m_aRecent[0];
    CFileCommand second = m_aRecent[1];
    // A remembered play-all command is shown as the default where the whole list cannot be played.
    // That can make both commands equal, which the next test resolves by offering adding as the
    // second.
    if (!IsWholeListPlayable()) {
        for (CFileCommand* pCopy : {&first, &second})
            if (FileRollerCommandOf(*pCopy) == ePlayActionPlayAll)
                *pCopy = FileRollerPlayCommand(nDefault);
    }
    if (first.m_strTarget == second.m_strTarget)
        second = FileRollerPlayCommand(ePlayActionAdd);
    const int nFirst = FileRollerCommandOf(first);
    // Makes sure that the default is among the two. With playing all as the default, a latest
    // command of adding shows adding and playing all; a latest command of playing all is followed
    // by the second remembered one.
    const int nNext = nFirst != nDefault ? nDefault : FileRollerCommandOf(second);
    for (int nCommand : {nFirst, nNext})
        aEntries.push_back(
            std::make_unique<CDivantaFileRollerItem>(FileRollerPlayName(nCommand), eDivantaFilePlay, nCommand));
    aEntries.push_back(
        std::make_unique<CDivantaFileRollerItem>(Translate(u"More Play Options..."), eDivantaFileMorePlay, 0));
}

// Resting on Back is enough to leave the roller: it is activated after a delay. For the other
// entries no timer is started here.
void CDivantaFileRoller::OnEntryFocused(CDivantaRollerItem& entry)
{
    const auto* pItem = dynamic_cast<CDivantaFileRollerItem*>(&entry);
    if (pItem && pItem->m_nCommand == eDivantaFileBack)
        ActivateSelectionAfter(kDivantaRollerRestMs);
}

int CDivantaFileRoller::OnActiveChanged()
{
    (void)CDivantaRoller::OnActiveChanged();
    if (m_pDetails)
        (void)m_pDetails->UpdateExpanded();
    return 1;
}

void CDivantaFileRoller::ExecuteEntry(CDivantaRollerItem& entry)
{
    // The class name is checked before the cast. For an entry of another class no command runs,
    // but the focus still returns to the list.
    const CDivantaFileRollerItem* pItem = CWString(entry.GetClassName()) == CWString(u"CDivantaFileRollerItem")
                                              ? static_cast<CDivantaFileRollerItem*>(&entry)
                                              : nullptr;
    CWString strResult;
    bool bRefresh = false;
    bool bRebuild = true;
    CDivantaTheme& theme = *GetOwner();
    // Taken before the command, together with the theme, because this object may no longer exist
    // afterwards. Until the token has been tested, only locals may be used.
    const std::weak_ptr<int> alive = m_spAlive;
    if (pItem) {
        // Works on a copy, since the command may remove the entries and with them the one passed
        // in.
        const CDivantaFileRollerItem item(pItem->m_strCaption, pItem->m_nCommand, pItem->m_nArgument);
        (void)RunCommand(item, strResult, bRefresh, bRebuild);
    }
    if (alive.expired()) {
        // The level went with the command: the list of the new level has the focus.
        (void)theme.GetScreens().Activate(&theme.GetMenuList());
        return;
    }
    if (strResult.IsNotEmpty()) {
        LogLine(eLogGeneral, u"CDivantaFileRoller::ExecuteEntry", u"%s", strResult);
        theme.ShowText(strResult.GetString(), uint32_t(-1), float(kFileRollerTextMs), 1, 1, 0);
    }
    if (bRefresh && m_pMenuList) {
        // The index is saved because Fill builds the entries anew; setting it again puts the user
        // back at the same place, and the details are updated for what is there now.
        const int nSelection = m_pMenuList->GetSelection();
        (void)m_pMenuList->Fill();
        (void)m_pMenuList->SetSelection(nSelection, true);
        m_pMenuList->UpdateDetails(-1);
    }
    if (m_pMenuList)
        (void)theme.GetScreens().Activate(m_pMenuList);
    if (CDivantaWnd* pWindow = theme.GetWindow(); pWindow && ::IsWindow(pWindow->GetHwnd()))
        (void)::SetFocus(pWindow->GetHwnd());
}

int CDivantaFileRoller::RunCommand(const CDivantaFileRollerItem& item, CWString& strResult, bool& bRefresh,
                                   bool& bRebuild)
{
    // Collected before the command is chosen, so deleting, removing and tagging all work on the
    // files that were marked or selected when the entry was activated.
    CMediaInfoArray files(GetHVDB());
    if (m_pMenuList)
        (void)m_pMenuList->CollectFiles(files, false);
    const int nCurrent = m_pMenuList ? m_pMenuList->GetSelection() : -1;
    switch (item.m_nCommand) {
    case eDivantaFileSelect:
        if (m_pMenuList && nCurrent >= 0)
            (void)m_pMenuList->SetMarked(nCurrent, !(m_pMenuList->GetEntry(nCurrent)->m_nFlags & kDivantaEntryMarked));
        return 1;
    // The list is refilled only after a deletion that succeeded, so cancelling leaves it alone.
    // Removing and tagging ask for the refill in every case.
    case eDivantaFileDelete:
        bRefresh = DeleteChosen(files);
        return 1;
    case eDivantaFileSelectAll:
        if (m_pMenuList)
            m_pMenuList->MarkAll();
        return 1;
    case eDivantaFileCancelSelection:
        if (m_pMenuList)
            m_pMenuList->UnmarkAll();
        return 1;
    case eDivantaFileRemove:
        RemoveFromPlayingNow(files);
        bRefresh = true;
        return 1;
    case eDivantaFileMoveNext:
    case eDivantaFileMoveUp:
    case eDivantaFileMoveDown:
        MoveInPlayingNow(item.m_nCommand);
        bRebuild = false;
        bRefresh = true;
        return 1;
    case eDivantaFileTag:
        TagChosen(files);
        bRefresh = true;
        return 1;
    case eDivantaFilePlay:
        return ExecutePlayCommand(item.m_nArgument, strResult);
    case eDivantaFileTVWatch:
    case eDivantaFileTVRecord:
    case eDivantaFileTVDelete:
        return RunTelevisionCommand(item, files, strResult, bRefresh) ? 1 : 0;
    case eDivantaFileShow:
        ShowPictures(item.m_nArgument);
        strResult = item.m_strCaption;
        return 1;
    case eDivantaFileMorePlay:
        AskPlayback(strResult);
        return 1;
    // Back and the filler entries end here: nothing is done, and ExecuteEntry simply returns the
    // focus to the list.
    default:
        return 0;
    }
}

bool CDivantaFileRoller::DeleteChosen(const CMediaInfoArray& files)
{
    // The buttons and the mode each one chooses; told apart by their translated texts.
    static constexpr std::pair<const char16_t*, int> kModes[] = {{u"Cancel", -1},
                                                                 {u"Remove From Library", kDeleteFilesLibraryOnly},
                                                                 {u"Recycle File", kDeleteFilesToTrash},
                                                                 {u"Delete File", kDeleteFilesFromDisk}};
    // Has the same order as kModes, so an index found among the buttons also finds the mode.
    std::vector<CWString> astrButtons;
    for (const auto& [pszButton, nMode] : kModes)
        astrButtons.push_back(Translate(pszButton));
    // The first button's text also serves as the answer for a closed box, so both ways of
    // cancelling lead to mode -1 and nothing is deleted.
    const CWString strChosen = AskFileRollerBox(Translate(u"Please select type of delete:"), astrButtons,
                                                astrButtons.front());
    // Where two translations read alike, the first and milder choice is taken.
    int nMode = -1;
    for (size_t i = 0; i < astrButtons.size(); ++i)
        if (strChosen == astrButtons[i]) {
            nMode = kModes[i].second;
            break;
        }
    CHVToolsCore* pTools = GetToolsCore();
    if (nMode < 0 || !pTools || files.GetCount() == 0)
        return false;
    // DeleteFiles gets a copy because files is constant here and its count is still needed for the
    // log line.
    CMediaInfoArray doomed = files;
    const bool bDone = pTools->DeleteFiles(doomed, nullptr, true, false, false, CWString(), nMode);
    LogLine(eLogGeneral, u"CDivantaFileRoller::DeleteChosen", u"%d files, mode %d: %s", files.GetCount(), nMode,
            CWString(bDone ? u"done" : u"failed"));
    return bDone;
}

void CDivantaFileRoller::RemoveFromPlayingNow(const CMediaInfoArray& files)
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    CPlayerZone* pZone = pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
    CCurPlaylistDB* pList = pZone ? pZone->GetCPLDB() : nullptr;
    if (!pList)
        return;
    // The positions come from a property of each file and not from its key, so of a track that is
    // in the list twice only the chosen place is removed.
    std::vector<int> anPositions;
    for (int i = 0; i < files.GetCount(); ++i)
        anPositions.push_back(ParseLeadingInt(files.GetFilePropertyAt(i, kDivantaEntryNumberProperty).View()));
    // From the highest down, so each removal leaves the other positions as they were.
    std::sort(anPositions.begin(), anPositions.end(), std::greater<int>());
    // Needs the sorted order, since it only drops equal neighbours: 2, 5, 5, 3 becomes 5, 3, 2. A
    // position left in twice would remove the file that had moved up into it.
    anPositions.erase(std::unique(anPositions.begin(), anPositions.end()), anPositions.end());
    for (const int nPosition : anPositions)
        (void)pList->RemoveAt(nPosition);
    (void)PostHVCommandArgs(kPlaylistChangedCommand, 0);
}

void CDivantaFileRoller::MoveInPlayingNow(int nCommand)
{
    CMediaInfoArray* pPlaying = PlayingList();
    const int nCurrent = m_pMenuList ? m_pMenuList->GetSelection() : -1;
    if (!pPlaying || nCurrent < 0)
        return;
    const int nFrom = m_pMenuList->GetEntry(nCurrent)->m_nValue;
    // Moving next depends on the side the entry comes from. With position 3 playing, an entry at 7
    // goes to 4. One at 1 goes to 3: taking it out moves the playing track to 2, so 3 is the place
    // right after it.
    int nTo = nFrom;
    if (nCommand == eDivantaFileMoveUp)
        nTo = nFrom - 1;
    else if (nCommand == eDivantaFileMoveDown)
        nTo = nFrom + 1;
    else
        nTo = pPlaying->GetCurrent() < nFrom ? pPlaying->GetCurrent() + 1 : pPlaying->GetCurrent();
    (void)pPlaying->Move(nFrom, nTo);
    (void)PostHVCommandArgs(kPlaylistChangedCommand, 0);
}

void CDivantaFileRoller::TagChosen(const CMediaInfoArray& files)
{
    HVDB* pLibrary = files.GetDatabase();
    CFieldArray* pFields = pLibrary ? pLibrary->GetFieldArray() : nullptr;
    if (!pFields || files.GetCount() == 0)
        return;
    // Files without a known type would match no field in the test below, so a mask of 0 is widened
    // to all media.
    const uint32_t nMask = files.GetMediaTypeMask() == 0 ? FlagAllMedia : files.GetMediaTypeMask();
    std::vector<CWString> astrButtons{Translate(u"Cancel")};
    // Leads from the button's text back to the field's name. emplace keeps the first field for a
    // text, so a configured field wins over a later one that reads the same.
    std::map<CWString, CWString> mapFields;
    const auto AddField = [&](const CLibraryField& field) {
        const CWString strDisplay = field.GetDisplayName(true);
        astrButtons.push_back(strDisplay);
        mapFields.emplace(strDisplay, field.m_strName);
    };
    // The configured tag-menu fields first, then every editable text field of the files' types.
    CDynArray<CLibraryField*> aQuick;
    const CWStringArray astrQuick = GetOwner()->GetOptions().GetMergedTagMenuFields(int(nMask));
    // Configured names that the library does not know are left out.
    for (int i = 0; i < astrQuick.GetCount(); ++i)
        if (CLibraryField* pField = pFields->FindField(astrQuick[i]))
            aQuick.Add(pField);
    CFieldArray::SortByDisplayName(aQuick);
    for (int i = 0; i < aQuick.GetCount(); ++i)
        AddField(*aQuick.GetAt(i));
    CDynArray<CLibraryField*> aAll;
    pFields->GetFields(aAll, false);
    CFieldArray::SortByDisplayName(aAll);
    for (int i = 0; i < aAll.GetCount(); ++i) {
        const CLibraryField& field = *aAll.GetAt(i);
        // A field must be visible, apply to at least one of the files' media types and be editable
        // before its data type is considered.
        if (!(field.m_nFlags & FlagHidden) && (field.m_nFlags & nMask) && field.CanEdit(false) &&
            (field.m_nDataType == TypeString || field.m_nDataType == TypeFileSize))
            AddField(field);
    }
    // Cuts from the end, so Cancel and the configured fields, which were added first, are the last
    // to be lost.
    if (astrButtons.size() > size_t(CMessageBoxDesc::c_nMaxButtons))
        astrButtons.resize(size_t(CMessageBoxDesc::c_nMaxButtons));
    const CWString strChosen = AskFileRollerBox(Translate(u"Please select the field to tag:"), astrButtons,
                                                astrButtons.front());
    // Cancel was not entered in the map, so choosing it or closing the box normally finds nothing
    // and no file is tagged.
    const auto it = mapFields.find(strChosen);
    if (it != mapFields.end() && GetToolsCore())
        (void)GetToolsCore()->TagFilesWithField(files, it->second);
}

void CDivantaFileRoller::AskPlayback(CWString& strResult)
{
    std::vector<CWString> astrButtons{Translate(u"Cancel")};
    // Runs parallel to the buttons, because leaving out playing all shifts the ones after it. With
    // names 0, 1 and 2 and name 1 left out, button 2 stands for command 2, not 1.
    std::vector<int> anCommands{-1};
    const CWStringArray astrNames = FileRollerPlayNames();
    for (int i = 0; i < astrNames.GetCount(); ++i) {
        if (i == ePlayActionPlayAll && !IsWholeListPlayable())
            continue;
        astrButtons.push_back(astrNames[i]);
        anCommands.push_back(i);
    }
    const CWString strChosen = AskFileRollerBox(Translate(u"Please select the type of playback:"), astrButtons,
                                                astrButtons.front());
    // Starts at 1 to pass over Cancel. The first button with the chosen text is run and the search
    // ends there.
    for (size_t i = 1; i < astrButtons.size(); ++i)
        if (strChosen == astrButtons[i]) {
            (void)ExecutePlayCommand(anCommands[i], strResult);
            return;
        }
}

int CDivantaFileRoller::ExecutePlayCommand(int nIndex, CWString& strResult)
{
    CFileCommand command = FileRollerPlayCommand(nIndex);
    CMediaInfoArray files(GetHVDB());
    // Playing all takes the list gathered when the entries were built; every other action takes
    // the marked or selected files as they are now.
    if (nIndex == ePlayActionPlayAll)
        files = m_files;
    else if (m_pMenuList)
        (void)m_pMenuList->CollectFiles(files, false);
    // This and the next two values are read before the files are sent, because sending can close
    // the level and destroy the roller.
    const bool bPlayingNow = GetDivantaCurrentItem().IsPlayingNowView();
    const bool bWholeList = IsWholeListPlayable() != 0;
    const std::weak_ptr<int> alive = m_spAlive;
    if (!GetMainMenuServices().SendFiles(files, command, false, bPlayingNow))
        return 0;
    strResult = FileRollerPlayName(nIndex);
    // The result text is already set and belongs to the caller, but the remembered commands are
    // members and can no longer be touched.
    if (alive.expired())
        return 1;
    // Where the whole list cannot be played, plain playing is remembered as playing all.
    // AddRecentEntries turns it back into the default in such lists, so one stored command serves
    // both kinds.
    if (nIndex == ePlayActionPlay && !bWholeList)
        command = FileRollerPlayCommand(ePlayActionPlayAll);
    // Repeating the latest command changes nothing; otherwise both slots would hold the same one.
    // With playing and adding remembered, running adding moves it to the front and playing to
    // second place.
    if (command.m_strTarget == m_aRecent[0].m_strTarget)
        return 1;
    m_aRecent[1] = m_aRecent[0];
    m_aRecent[0] = command;
    CSettingsKey key;
    if (OpenSettingsKey(kFileRollerKey, key, kSettingsCreate)) {
        (void)key.WriteString(FileRollerValueName(1), m_aRecent[0].Serialize());
        (void)key.WriteString(FileRollerValueName(2), m_aRecent[1].Serialize());
    }
    return 1;
}

void CDivantaFileRoller::ShowPictures(int nArgument)
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    CPlayerZone* pZone = pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
    if (!pZone || m_files.GetCount() == 0)
        return;
    // Shuffling works on a copy, so m_files keeps the list's order for the other commands.
    CMediaInfoArray files = m_files;
    if (nArgument == 2)
        files.Shuffle(u"Artist");
    CPlayRequest request(files, kInsertReplace);
    request.StartPlayback = 1;
    // Both slideshow arguments, 1 and 2, pass 1 here; they differ only in the shuffle above.
    pZone->PlayImages(request, false, false, nArgument == 0 ? 0 : 1);
}
