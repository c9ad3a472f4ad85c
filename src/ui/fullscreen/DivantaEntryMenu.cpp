/*
 * Opens a skinned menu for a list entry and carries out what the menu's sections ask of the list,
 * the playing zone and the tools core. The host copies the list's entries into records when it is
 * built; the sections change those records, and ApplyMarks carries the selection back before files
 * are collected, on a redraw and after the menu closes. Records and list entries are matched by
 * index.
 */
#include "ui/fullscreen/DivantaEntryMenu.h"

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "library/databases/CurPlaylistDB.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/window/WindowGeometry.h"
#include "ui/fullscreen/DivantaActions.h"
#include "ui/fullscreen/DivantaEntryObject.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaSkinItems.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaWnd.h"
#include "ui/main/menus/HVMenu.h"

namespace {

// Looked up afresh on each call, so the commands act on the zone that is current at that moment;
// null without a player.
CPlayerZone* EntryMenuZone()
{
    const CHVPlayerCore* pPlayer = GetPlayerCore();
    return pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
}

} // namespace

int TrackDivantaMenu(CDivantaTheme& theme, const VXRect& rcClient, const std::function<void(CHVMenu&)>& fnFill)
{
    CDivantaWnd* pWindow = theme.GetWindow();
    const HWND hWnd = pWindow ? pWindow->GetHwnd() : nullptr;
    CHVMenu menu(1, 1, VXWndRef::FromHwnd(hWnd));
    StyleDivantaMenu(menu.GetKitMenu(), theme.GetStyle());
    fnFill(menu);
    // The menu is tracked in screen coordinates, so both corners are converted; without a window
    // they are used as given.
    POINT aCorners[2] = {{rcClient.left, rcClient.top}, {rcClient.right, rcClient.bottom}};
    if (hWnd)
        for (POINT& pt : aCorners)
            (void)::ClientToScreen(hWnd, &pt);
    (void)menu.TrackAt(1, VXRect(aCorners[0].x, aCorners[0].y, aCorners[1].x, aCorners[1].y));
    const bool bChosen = menu.GetChosen().m_pItem != nullptr;
    LogLine(eLogGeneral, u"TrackDivantaMenu", u"Menu closed, '%s' chosen", menu.GetChosen().m_strText);
    // The keys come back to the interface.
    if (hWnd && ::IsWindow(hWnd)) {
        ForceForegroundWindow(::GetAncestor(hWnd, GA_ROOT));
        (void)::SetFocus(hWnd);
    }
    return bChosen ? 1 : 0;
}

CDivantaEntryMenuHost::CDivantaEntryMenuHost(CDivantaList& list, int nEntry) : m_list(list), m_nEntry(nEntry)
{
    // One record per list entry, in list order, so that the entry's index serves for both.
    for (int i = 0; i < list.GetCount(); ++i) {
        const CDivantaEntry& entry = *list.GetEntry(i);
        m_aEntries.push_back(SDivantaEntry{entry.m_nKind, int(entry.m_nFlags), entry.m_nValue});
    }
}

void CDivantaEntryMenuHost::Show(CDivantaTheme& theme, const VXRect& rcClient)
{
    // An index outside the records opens no menu and leaves the list's marks alone.
    if (m_nEntry < 0 || m_nEntry >= static_cast<int>(m_aEntries.size()))
        return;
    (void)TrackDivantaMenu(theme, rcClient, [this](CHVMenu& menu) {
        (void)menu.AddSection(CWString(), std::make_unique<CDivantaItemMenuSection>(*this, m_nEntry));
    });
    ApplyMarks();
}

void CDivantaEntryMenuHost::ApplyMarks()
{
    // Marks are cleared as well as set: a record without the selected flag unmarks its entry. Both
    // counts bound the loop because Fill may have changed the list's length since the records were
    // made.
    for (size_t i = 0; i < m_aEntries.size() && int(i) < m_list.GetCount(); ++i)
        (void)m_list.SetMarked(int(i), (m_aEntries[i].nFlags & kDivantaEntrySelected) != 0);
}

bool CDivantaEntryMenuHost::IsPlayingNowLevel()
{
    return GetDivantaCurrentItem().IsPlayingNowView();
}

bool CDivantaEntryMenuHost::IsListRoot()
{
    const CDivantaMenuItem& item = GetDivantaCurrentItem();
    return item.GetKind() == eDivantaItemFiles || item.IsTelevisionItem();
}

bool CDivantaEntryMenuHost::AreRootFilesAllVideo()
{
    CMediaInfoArray files(GetHVDB());
    ApplyMarks();
    (void)m_list.CollectFiles(files, true);
    // The mask must equal the video type exactly, so video mixed with another type gives false,
    // and so does an empty level.
    return files.GetCount() > 0 && files.GetMediaTypeMask() == kMediaTypeVideo;
}

CWString CDivantaEntryMenuHost::GetViewName()
{
    const CWStringArray& astrPath = GetDivantaCurrentItem().GetPath();
    return astrPath.IsEmpty() ? CWString() : astrPath[0];
}

void CDivantaEntryMenuHost::GetLevelFiles(CMediaInfoArray& files, bool bAll)
{
    // The sections may have marked entries since the menu opened.
    ApplyMarks();
    // Collected into a separate array first; the assignment then replaces whatever the caller's
    // list held.
    CMediaInfoArray collected(GetHVDB());
    (void)m_list.CollectFiles(collected, bAll);
    files = collected;
}

// The record passed in is ignored: the entry the menu was opened for is activated, by its index.
void CDivantaEntryMenuHost::Open(const SDivantaEntry& /*entry*/)
{
    (void)m_list.ActivateEntry(m_nEntry);
}

void CDivantaEntryMenuHost::Reload()
{
    (void)m_list.Fill();
}

void CDivantaEntryMenuHost::Redraw()
{
    ApplyMarks();
}

// The text goes to the log and no window opens; an empty text is dropped.
void CDivantaEntryMenuHost::ShowMessage(const CWString& strText)
{
    if (strText.IsNotEmpty())
        LogLine(eLogGeneral, u"CDivantaEntryMenuHost::ShowMessage", u"%s", strText);
}

// Points into the zone's own playing list, not to a copy, so the caller must not delete it and a
// change through it is a change to that list. Null when there is no zone or no list.
CMediaInfoArray* CDivantaEntryMenuHost::GetPlayingNowList()
{
    CPlayerZone* pZone = EntryMenuZone();
    CCurPlaylistDB* pList = pZone ? pZone->GetCPLDB() : nullptr;
    return pList ? &pList->GetList() : nullptr;
}

// Called after the playing list was changed: the command is posted for the rest of the program,
// and this list is refilled directly.
void CDivantaEntryMenuHost::PlayingNowChanged()
{
    (void)PostHVCommandArgs(kPlaylistChangedCommand, 0);
    (void)m_list.Fill();
}

void CDivantaEntryMenuHost::ShowImages(CMediaInfoArray& files, int nShow)
{
    CPlayerZone* pZone = EntryMenuZone();
    if (!pZone || files.GetCount() == 0)
        return;
    // The images replace the zone's list and playback starts at once; nShow is handed on
    // unchanged.
    CPlayRequest request(files, kInsertReplace);
    request.StartPlayback = 1;
    pZone->PlayImages(request, false, false, nShow);
}

int CDivantaEntryMenuHost::DeleteFiles(CMediaInfoArray& files, int nMode)
{
    CHVToolsCore* pTools = GetToolsCore();
    if (!pTools || files.GetCount() == 0)
        return 0;
    // The menu's 3 is the disk.
    const int nToolsMode = nMode == 3 ? kDeleteFilesFromDisk : nMode;
    // Modes other than 3 are passed on as they are. The result is 0 without a tools core, for no
    // files, or when the deletion reports failure.
    return pTools->DeleteFiles(files, nullptr, true, false, false, CWString(), nToolsMode) ? 1 : 0;
}

int CDivantaEntryMenuHost::AskChoice(const CWString& strText, const CWString& strCaption,
                                     const std::vector<CWString>& aButtons, CWString* pstrEdit)
{
    return AskDivantaButtons(strText, strCaption, aButtons, pstrEdit);
}
