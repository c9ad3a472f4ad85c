/*
 * Describes the Playing Now place: its texts, view, header, files, drop actions, play command and
 * menu. The place keeps no file list of its own; files are read from the playlist database of the
 * zone GetPlayerZone(-1) gives at that moment, and drops and play go to that zone. For a drop,
 * GetDropChoices offers the actions and Drop recognises the chosen one by the same key.
 * InstallPlaylistViewInfos registers this place with the playlist and television ones and gives
 * the player zones a way to open it.
 */
#include "ui/main/views/PlayingNowViewInfo.h"

#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/main/headers/PlaylistViewHeaderWnd.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/viewinfo/DropFileModes.h"
#include "ui/main/views/PlaylistViewInfo.h"
#include "ui/main/views/PlaylistViews.h"
#include "ui/main/views/Splitter.h"
#include "ui/main/views/TelevisionView.h"

namespace {

constexpr int kPlayingNowText = 6;
constexpr int kShowViewInfoCommand = 30009;
constexpr int kPlayingNowTooltipText = 40;
// The menu's commands after the file-list section.
constexpr int kPlayingNowMenu[] = {10005, 10041, 26000, 0, 10040, 25014, 0, 21024, 25015, 0, kPlayingNowViewOptions};

} // namespace

CWString CHVPlayingNowViewInfo::GetDisplayName() const
{
    return GetProductText(kPlayingNowText);
}

CWString CHVPlayingNowViewInfo::GetTooltip() const
{
    return GetProductText(kPlayingNowTooltipText);
}

std::unique_ptr<CHVViewContent> CHVPlayingNowViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    return CreateViewContent(refParent, nParam, *this, std::make_unique<CPlayingNowView>());
}

CViewHeaderWnd* CHVPlayingNowViewInfo::CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam)
{
    // Cleared first, so that the header's pane does not take up a position kept from an earlier
    // showing.
    CHVSplitter::ClearPositionSetting(kPlayingNowViewHeaderPane);
    // The integer must hold a CZNFileListCtrl pointer or 0, since the cast back makes no
    // adjustment for another class. The raw pointer returned belongs to the caller.
    return CPlayingNowViewHeaderWnd::Create(*this, refParent, reinterpret_cast<CZNFileListCtrl*>(nParam)).release();
}

// The sort argument is ignored, so the files come in the zone's own order. The array is cleared
// first: without a zone, database or list the result is an empty array and still 1.
int CHVPlayingNowViewInfo::GetFiles(CMediaInfoArray& files, const CSortInfo*, int)
{
    files.Clear();
    CPlayerZone* pZone = GetPlayerZone(-1);
    HVDB* pDatabase = GetHVDB();
    CCurPlaylistDB* pList = pZone && pDatabase ? pDatabase->GetCPLDB(pZone->GetZoneIndex()) : nullptr;
    if (pList) {
        files = pList->GetList();
        files.Renumber();
    }
    return 1;
}

// Gives defaults for two settings, matched without regard to case, as saved text; other names go
// to the base.
CWString CHVPlayingNowViewInfo::GetViewStateDefault(const CWString& strType, const CWString& strName) const
{
    // Playing Now shows the playback order: a drop inserted into another order would write that
    // order back to the zone.
    if (strName.CompareNoCase(u"Sorting") == 0) {
        CSortInfo sort(GetHVDB());
        sort.SetPreset(eSortPresetSequence);
        return sort.SaveToString();
    }
    if (strName.CompareNoCase(u"Columns") == 0) {
        std::unique_ptr<CViewColumnArray> spColumns = MakeDefaultListColumns();
        // Without default columns the answer is an empty string.
        if (!spColumns)
            return {};
        spColumns->BuildColumns(u"Location: Playing Now", false, 0);
        return spColumns->SaveToString();
    }
    return CHVViewInfo::GetViewStateDefault(strType, strName);
}

// Old actions are cleared first, so that asking again does not list them twice. The first argument
// is the key that Drop compares, and only the last one is the translated label.
int CHVPlayingNowViewInfo::GetDropChoices(CTransferData& data)
{
    data.ClearActions();
    data.AddAction(kPlayingNowDropPlay, kDropEffectCopy, Translate(kPlayingNowDropPlay));
    data.AddAction(kPlayingNowDropAdd, kDropEffectCopy, Translate(u"Add to ") + GetProductText(kPlayingNowText));
    return 1;
}

int CHVPlayingNowViewInfo::GetDropFileMode() const
{
    return kDropFilesMedia;
}

int CHVPlayingNowViewInfo::Drop(CTransferData& data)
{
    if (!data.HasFilesToDrop())
        return 0;
    // A query only asks whether the drop would be accepted, so it must return before anything
    // reaches the zone. 0 is kept for data without files.
    if (data.m_bQuery)
        return 1;
    int nInsert = 0;
    // The play action replaces the zone's files and the add action puts the new ones at the end.
    // An unknown action returns 1 and changes nothing.
    if (data.IsDropAction(kPlayingNowDropPlay))
        nInsert = kInsertReplace;
    else if (data.IsDropAction(kPlayingNowDropAdd))
        nInsert = kInsertAppend;
    else
        return 1;
    CPlayerZone* pZone = GetPlayerZone(-1);
    if (!pZone)
        return 1;
    CPlayRequest request(*data.GetFiles(), nInsert);
    pZone->PlayFiles(request);
    return 1;
}

int CHVPlayingNowViewInfo::Play()
{
    CPlayerZone* pZone = GetPlayerZone(-1);
    // A zone that plays or pauses is left alone.
    if (pZone && !pZone->IsInPlay() && pZone->GetEngineState() == 0)
        (void)pZone->PlayIndex(-1);
    return 1;
}

// Fills the given menu level, or the root popup when none is given. Mode 0 starts with the files
// section and mode 1 with the view style section, each closed by a separator; other modes get only
// the common commands.
int CHVPlayingNowViewInfo::FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow)
{
    VXMenuLevel* pPopup = pParent ? pParent : menu.GetRootPopup();
    if (!pPopup)
        return 0;
    if (nMode == 0) {
        (void)menu.AddSection(CWString(), MakeViewFilesSection(*this, kFilesSectionAll, kFilesOptionPlayingNow),
                              pPopup);
        pPopup->AddSeparator();
    } else if (nMode == 1) {
        (void)menu.AddSection(CWString(), MakeViewStyleSection(refWindow, *this), pPopup);
        pPopup->AddSeparator();
    }
    // A 0 in the table stands for a separator, so the entries 10005, 10041, 26000, 0, 10040 give
    // three commands, a line and the next command.
    for (int nCode : kPlayingNowMenu) {
        if (nCode == 0)
            pPopup->AddSeparator();
        else
            (void)menu.AddCommand(pPopup, nullptr, CWString(), HVCommand{nCode});
    }
    return 1;
}

void InstallPlaylistViewInfos()
{
    // The makers ignore their argument and return a new object on each call, so places of one kind
    // share no state.
    RegisterViewInfoKind(eViewKindPlayingNow, [](int) { return std::make_unique<CHVPlayingNowViewInfo>(); });
    RegisterViewInfoKind(eViewKindPlaylist, [](int) { return std::make_unique<CHVPlaylistViewInfo>(); });
    RegisterViewInfoKind(eViewKindTelevision, [](int) { return std::make_unique<CHVTVViewInfo>(); });
    // The zones' jump to Playing Now: the command owns the place it shows.
    SPlayerZoneServices zoneServices;
    // The place travels as a plain integer, so ownership depends on the answer. A nonzero result
    // means the receiver has taken it, and release keeps it from being deleted twice. On 0 the
    // unique_ptr still owns it and deletes it here.
    zoneServices.fnShowPlayingNowView = [] {
        auto spPlace = std::make_unique<CHVPlayingNowViewInfo>();
        if (SendHVCommandArgs(kShowViewInfoCommand, reinterpret_cast<intptr_t>(spPlace.get())) != 0)
            (void)spPlace.release();
    };
    AddPlayerZoneServices(std::move(zoneServices));
}
