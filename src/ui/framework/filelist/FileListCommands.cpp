// CZNFileListCtrl: the command handler, the files of an action, the selection notice, the
// update command and following the playing file.

#include <algorithm>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/NumberText.h"
#include "library/databases/DatabaseRights.h"
#include "library/media/ThumbnailsDatabase.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListGrouping.h"
#include "ui/framework/filelist/FileListModes.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/framework/filelist/FileListTransfer.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/lists/PrintJob.h"

namespace {

// OnCommand also takes many of these numbers negated: the positive number runs the command, the
// negative one asks whether it is available and is answered with the kCommand bits.
constexpr int kFileCmdCopy = 21000;
constexpr int kFileCmdPaste = 21001;
constexpr int kFileCmdDelete = 21004;
constexpr int kFileCmdRename = 21005;
constexpr int kFileCmdFind = 21008;
constexpr int kFileCmdProperties = 21012;
constexpr int kFileCmdCut = 21014;
constexpr int kFileCmdListMode = 22008;
constexpr int kFileCmdImport = 26002;
constexpr int kFileCmdPrint = 33001;
constexpr int kFileCmdExport = 33002;
constexpr int kFileCmdLocation = 26004;
constexpr int kFileCmdMove = 26005;
constexpr int kFileCmdStepSelection = 26006;
constexpr int kFileCmdAutosize = 26008;
constexpr int kFileCmdViewOptions = 26009;
constexpr int kFileCmdCopyFiles = 26010;
constexpr int kFileCmdExposeList = 26013;
constexpr int kFileCmdSelectFiles = 33004;
constexpr int kFileCmdFocus = 33003;
constexpr int kFileCmdOpenAll = 33005;
constexpr int kFileCmdPlayNow = 33006;
constexpr int kFileCmdToolsFirst = 33008;
constexpr int kFileCmdToolsLast = 33010;
constexpr int kFileCmdNotifySelection = 34003;
constexpr int kFileCmdItemTips = 34005;
constexpr int kFileCmdRefreshFile = 34012;
constexpr int kFileCmdRefreshFile2 = 34013;
constexpr int kFileCmdShowFile = 34014;
constexpr int kFileCmdViewShown = 34040;
constexpr int kFileCmdReloadCurrent = 34060;
constexpr int kFileCmdColumnsOrReload = 34078;
// Bits of the player notice's parameter.
constexpr intptr_t kFilePlayerTrackChange = 0x40;
constexpr intptr_t kFilePlayerStateChange = 0x08;
// Bits of the update command's mask.
constexpr intptr_t kFileUpdateThumbnails = 1;
constexpr intptr_t kFileUpdatePresenters = 2;
constexpr intptr_t kFileUpdateReload = 0x10;
// This bit works the other way round from the rest: setting it clears m_bKeepScrollOnRefresh, and
// a mask without it, 0 included, sets the flag.
constexpr intptr_t kFileUpdateKeepScrollOff = 0x40;

const char16_t* const kFileCmdListModeProperty = u"List Mode";

// Does nothing without a library, a file map or an open group, so it can be called before each
// notice.
void FileCmdEndChangeGroup(HVDB* pLibrary)
{
    CMediaFileMap* pMap = pLibrary ? pLibrary->GetFileMap() : nullptr;
    if (pMap && pMap->IsChangeGroupOpen())
        pMap->ConfirmChangeGroup(-1);
}

} // namespace

// Gives indexes into m_aFiles, ascending and without duplicates, whether the list is grouped or
// flat. Callers count on this: front() is taken as the first selected row, and PlanCollectFiles
// expects row order.
std::vector<int> CZNFileListCtrl::GetSelectedRows()
{
    std::vector<int> anRows;
    if (m_spModeState && m_spModeState->m_spGroupStore) {
        // Grouped rows are records under their headings, each holding its file's index; the
        // headings themselves are no files.
        VXItemList items;
        GetSelectedItems(items);
        for (const VXViewItem* pItem : items) {
            // Besides headings, this drops records whose index no longer fits the file array, so
            // that what is returned can be used on m_aFiles without another check.
            if (dynamic_cast<const CFileListGroupItem*>(pItem) || pItem->m_nData < 0 ||
                pItem->m_nData >= static_cast<VXItemData>(m_aFiles.GetCount()))
                continue;
            anRows.push_back(static_cast<int>(pItem->m_nData));
        }
        // Items come in view order, and several may carry the same file index: 7, 2, 7 becomes 2,
        // 7.
        std::sort(anRows.begin(), anRows.end());
        anRows.erase(std::unique(anRows.begin(), anRows.end()), anRows.end());
        return anRows;
    }
    const VXRowSet& selection = GetRowSelection();
    anRows.reserve(static_cast<size_t>(selection.GetCount()));
    // Next gives the first selected row at or after its argument and a negative number at the end.
    // The bound on the file count ends the walk early when the selection reaches past the files.
    for (int nRow = selection.Next(0); nRow >= 0 && nRow < m_aFiles.GetCount(); nRow = selection.Next(nRow + 1))
        anRows.push_back(nRow);
    return anRows;
}

// Empties the caller's array, fills it with the rows that PlanCollectFiles picks for the mode and
// returns the final count. With bExpand on a categorised list that count can differ from the
// number of rows taken.
int CZNFileListCtrl::CollectFiles(CMediaInfoArray& files, int nMode, std::vector<int>* pRowIndexes, bool bExpand)
{
    // A list bound to no library gets the list's: its records are read by those who asked.
    if (!files.GetDatabase())
        files = CMediaInfoArray(m_aFiles.GetDatabase());
    files.Clear();
    if (pRowIndexes)
        pRowIndexes->clear();
    const SCollectPlan plan = PlanCollectFiles(nMode, m_aFiles.GetCount(), GetSelectedRows(), IsCategorised() != 0,
                                               GetMenuItemIndex());
    if (plan.m_bAll)
        files.Append(m_aFiles);
    else {
        for (int nRow : plan.m_anRows)
            files.CopyEntry(m_aFiles, nRow);
    }
    // The row indexes and the current entry are set before the expansion below. After an
    // expansion, position i in the files need not belong to position i in pRowIndexes.
    if (pRowIndexes)
        *pRowIndexes = plan.m_anRows;
    files.SetCurrent(plan.m_nCurrent);
    if (bExpand && IsCategorised()) {
        ExpandCategorised(files);
        files.RemoveMissingFiles(-1, false);
    }
    files.SetInt(u"Player Zone Mode", GetPlayerZoneMode());
    return files.GetCount();
}

// Returns 1 when at least one file is selected, and either pointer may be null. The first row is
// -1 for no selection. One selected row of a categorised list is not reported as single, in line
// with bSingleCountsAsNone in PlanCollectFiles.
int CZNFileListCtrl::GetSelectionStart(int* pnFirstRow, int* pbSingle)
{
    const std::vector<int> anRows = GetSelectedRows();
    if (pnFirstRow)
        *pnFirstRow = anRows.empty() ? -1 : anRows.front();
    if (pbSingle)
        *pbSingle = anRows.size() == 1 && !IsCategorised() ? 1 : 0;
    return anRows.empty() ? 0 : 1;
}

void CZNFileListCtrl::RestartSelectionTimer()
{
    // SetTimer with the same window and id replaces the running timer, so a burst of selection
    // changes, as from a held arrow key, restarts the delay each time and leads to one notice.
    // Changes during an insertion start no timer.
    if (GetHwnd() && !m_bInserting)
        SetTimer(GetHwnd(), kFileListTimerSelection, kFileListSelectionDelayMs, nullptr);
}

int CZNFileListCtrl::OnSelectionChanged()
{
    const int nResult = VXViewListCtrl::OnSelectionChanged();
    // The field has three states: 1 follows the playing file, 0 does not, and -1 marks a selection
    // that FollowNowPlaying makes itself. Any other selection change therefore switches following
    // off.
    if (m_nFollowNowPlaying != -1)
        m_nFollowNowPlaying = 0;
    RestartSelectionTimer();
    return nResult;
}

void CZNFileListCtrl::NotifySelectionChanged()
{
    // A direct call, as from kFileCmdNotifySelection, also cancels the pending timer, so the same
    // change is not told a second time.
    if (GetHwnd())
        KillTimer(GetHwnd(), kFileListTimerSelection);
    if (m_bDestroying)
        return;
    // An open change group is confirmed before the files are collected, so the listeners hear of
    // the new selection only after the group is closed.
    FileCmdEndChangeGroup(m_pLibrary);
    CMediaInfoArray files(m_pLibrary);
    const CWString strStatus = CollectNoticeFiles(files);
    GetFileListOpsServices().OnSelectionChanged(files, GetHwnd(), strStatus);
    OnSelectionNotice();
}

CWString CZNFileListCtrl::CollectNoticeFiles(CMediaInfoArray& files)
{
    CollectFiles(files, kCollectSelectedOrAll, nullptr, true);
    // CollectFiles falls back to the whole list when nothing is selected, so the files alone
    // cannot tell that case from a full selection. The selection is asked separately and passed on
    // as "None Selected".
    int nFirst = -1;
    GetSelectionStart(&nFirst, nullptr);
    files.SetInt(u"None Selected", nFirst < 0 ? 1 : 0);
    files.SetInt(u"Sorted", 1);
    return GetStatusText(files);
}

void CZNFileListCtrl::RefreshStatusText()
{
    IFileListOpsServices& services = GetFileListOpsServices();
    // These checks come before the collecting, which walks the selection and may expand
    // categories. A list that has not been filled yet, or whose status is not shown, skips that
    // work.
    if (m_bDestroying || m_nFillCount == 0 || !GetHwnd() || !services.IsStatusShown(GetHwnd()))
        return;
    CMediaInfoArray files(m_pLibrary);
    const CWString strStatus = CollectNoticeFiles(files);
    services.OnStatusChanged(files, GetHwnd(), strStatus);
}

CWString CZNFileListCtrl::GetStatusText(const CMediaInfoArray& files)
{
    CHVToolsCore* pTools = GetToolsCore();
    if (!pTools)
        return CFileViewData::GetStatusText(files);
    const int nSelected = static_cast<int>(GetSelectedRows().size());
    const bool bSingle = files.GetCount() == 1;
    // The selected count is passed in album mode only; every other mode passes -1. It is counted
    // from the rows, since the files may be the whole list when nothing is selected.
    return pTools->DescribeFiles(files, bSingle, m_nListMode == kFileListModeAlbums ? nSelected : -1);
}

// Refreshes the list as the mask asks. A reload that ShouldReloadOnUpdate agrees to replaces all
// the other steps; if it refuses, the remaining bits are still handled and the rows are refreshed
// in place. The result is 1 either way, which tells the sender that the command was handled.
int CZNFileListCtrl::UpdateView(intptr_t nMask)
{
    // Written on every update, so the scroll choice of an earlier mask does not carry over into
    // this one.
    m_bKeepScrollOnRefresh = (nMask & kFileUpdateKeepScrollOff) == 0;
    if ((nMask & kFileUpdateReload) && ShouldReloadOnUpdate()) {
        LoadFiles(1);
        return 1;
    }
    if (nMask & kFileUpdateThumbnails) {
        ReleasePresenters();
        ClearThumbnailCache();
    }
    if (nMask & kFileUpdatePresenters)
        ReleasePresenters();
    if (m_options.m_bReloadOnUpdate) {
        LoadFiles(0);
    } else {
        // Rebuilt rows lose the selection and an open cell editor: only when files came or went.
        if (GetFileRowCount() != m_aFiles.GetCount())
            RebuildItems();
        // An edit changes the values that the status text tells; a fill reports them itself.
        RefreshStatusText();
    }
    if (GetHwnd())
        ::InvalidateRect(GetHwnd(), nullptr, FALSE);
    return 1;
}

void CZNFileListCtrl::SendUpdateView(intptr_t nMask)
{
    // The view's windows get it through the router; without one the list updates itself.
    if (SendHVCommandArgs(HVC_UPDATE_VIEW, nMask, -1, GetHwnd()) == 0)
        UpdateView(nMask);
}

void CZNFileListCtrl::FollowNowPlaying(intptr_t nParam)
{
    if ((nParam & kFilePlayerTrackChange) && GetHwnd())
        ::InvalidateRect(GetHwnd(), nullptr, FALSE);
    // A track change has already repainted the list above, whether it follows or not. From here on
    // the list must be in state 1, so a nested notice that arrives while the field is -1 goes no
    // further.
    if (!(nParam & (kFilePlayerTrackChange | kFilePlayerStateChange)) || m_nFollowNowPlaying != 1)
        return;
    CMediaFile* pPlaying = GetFileListOpsServices().GetNowPlayingFile(GetPlayerZone());
    if (!pPlaying)
        return;
    // OnSelectionChanged leaves -1 alone but turns any other value into 0. Without this step a
    // selection change raised by SelectFiles would end the following after the first track.
    m_nFollowNowPlaying = -1;
    SelectFiles(CMediaInfoArray::ConstructFromFile(pPlaying), true);
    m_nFollowNowPlaying = 1;
}

// kFileListModeNone is not valid here, so SetListModeCommand ignores a request for it and leaves
// both the stored and the shown mode as they are.
bool CZNFileListCtrl::IsValidListMode(int nMode) const
{
    if (nMode == kFileListModeAlbums)
        return m_options.m_bAlbumModeAllowed;
    return nMode == kFileListModeDetails || nMode == kFileListModeThumbnails;
}

// No view info, no stored property and a stored none all give kFileListModeNone, so callers need
// their own fallback for it.
int CZNFileListCtrl::GetStoredListMode()
{
    if (!m_pViewInfo)
        return kFileListModeNone;
    const CWString strStored = m_pViewInfo->GetProperty(m_options.GetListKey(), kFileCmdListModeProperty);
    return strStored.IsEmpty() ? kFileListModeNone : ParseLeadingInt(strStored.View());
}

int CZNFileListCtrl::SetListModeCommand(intptr_t nParam)
{
    int nMode = static_cast<int>(nParam);
    if (nMode == -1) {
        // With no mode of its own stored, the list steps on from the mode it shows. From 2, with 3
        // not allowed and 1 valid, NextListMode passes over 3 and 0 and gives 1.
        const int nCurrent = GetStoredListMode() != kFileListModeNone ? GetStoredListMode() : m_nListMode;
        nMode = NextListMode(nCurrent, [this](int n) { return IsValidListMode(n); });
    }
    if (!IsValidListMode(nMode))
        return 1;
    // The files' default mode is stored as 0: a list of pictures shown as details keeps details.
    const int nStored = nMode == GetFileListModeServices().GetDefaultListMode(*this) ? kFileListModeNone : nMode;
    if (m_pViewInfo)
        m_pViewInfo->SetProperty(m_options.GetListKey(), kFileCmdListModeProperty, CWString::FormatNew(u"%d", nStored));
    // The member keeps the real mode even when the property was written as 0. The mode is applied
    // before the update goes out, so a reload caused by it already runs in the new mode.
    m_nStoredListMode = nMode;
    ApplyListMode(nMode);
    SendUpdateView(kFileUpdateReload);
    return 1;
}

int CZNFileListCtrl::QueryListModeCommand(intptr_t nParam)
{
    const int nMode = static_cast<int>(nParam);
    // Either option makes QueryListMode answer unavailable for every mode, before validity or the
    // check mark is looked at.
    const bool bLocked = m_options.m_bForceDetails || !m_options.m_bViewCustomisable;
    int nStored = m_nStoredListMode;
    if (m_pViewInfo) {
        nStored = GetStoredListMode();
        if (nStored == kFileListModeNone)
            nStored = kFileListModeDetails;
    }
    return QueryListMode(nMode, bLocked, IsValidListMode(nMode), nStored, m_options.m_bAlbumModeAllowed);
}

// A list without a library, or a library without a rights object, counts as writable, so the
// import, move and copy queries then answer available.
bool CZNFileListCtrl::IsLibraryReadOnly() const
{
    CDatabaseRights* pRights = m_pLibrary ? m_pLibrary->GetDatabaseRights() : nullptr;
    return pRights && pRights->IsReadOnly();
}

// Adds the import command when at least one file lacks the saved-in-library flag, and returns
// whether it did. The separator is added only together with the command, so an empty list or one
// wholly in the library leaves the menu untouched. Null entries are passed over.
int CZNFileListCtrl::AddCommandIfNotInLibrary(const CMediaInfoArray& files, VXMenuLevel* pLevel, IHVMenuFill& menu,
                                              bool bSeparator)
{
    bool bForeign = false;
    for (int i = 0; i < files.GetCount() && !bForeign; ++i) {
        const CMediaFile* pFile = files.GetFileAt(i);
        bForeign = pFile && !(pFile->GetSavedFlags() & kSavedInLibrary);
    }
    if (!bForeign)
        return 0;
    if (bSeparator && pLevel)
        pLevel->AddSeparator();
    menu.AddCommand(CWString(), kFileCmdImport, 0);
    return 1;
}

int CZNFileListCtrl::HandleKey(UINT nKey, int bIsChar)
{
    // The high bit of GetKeyState says that the key is down; the low bit is only its toggle state
    // and must be masked out.
    const bool bModified = (::GetKeyState(VK_CONTROL) & 0x8000) || (::GetKeyState(VK_MENU) & 0x8000) ||
                           (::GetKeyState(VK_SHIFT) & 0x8000);
    // The key goes through the same query as the menu command. When deleting is not available, or
    // a modifier is held, Delete falls through to the base list.
    if (!bIsChar && nKey == VK_DELETE && !bModified && OnCommand(-kFileCmdDelete, 0) == kCommandAvailable) {
        CKeepAlive keep(this);
        (void)OnCommand(kFileCmdDelete, 0);
        return 1;
    }
    // Alt must be up because Windows reports AltGr as Ctrl and Alt together, and AltGr+A types a
    // character on some layouts. Shift is not looked at, so Ctrl+Shift+A selects all as well.
    if (!bIsChar && nKey == 'A' && (::GetKeyState(VK_CONTROL) & 0x8000) && !(::GetKeyState(VK_MENU) & 0x8000)) {
        (void)OnCommand(kVXListCmdSelectAll, 0);
        return 1;
    }
    return VXViewListCtrl::HandleKey(nKey, bIsChar);
}

// Answers the list's own commands in the switch, then the tools range, then OnStackCommand, and
// hands what is left to the base list. An answer of 0 from OnStackCommand means that the base list
// gets its turn.
int CZNFileListCtrl::OnCommand(int nCommand, LPARAM nArgument)
{
    switch (nCommand) {
    case kFileCmdCopy:
        return CopyToClipboard();
    case kFileCmdCut:
        return CutToClipboard();
    case -kFileCmdCopy:
    case -kFileCmdCut:
        return m_options.m_bClipboardAllowed ? kCommandAvailable : kCommandUnavailable;
    case kFileCmdPaste:
        return PasteFromClipboard();
    case -kFileCmdPaste:
        // A transfers object, when there is one, decides alone whether pasting is possible; the
        // clipboard format is looked up only without it.
        return m_options.m_bClipboardAllowed &&
                       (GetFileListTransfers() ? GetFileListTransfers()->CanPaste()
                                               : IsClipboardFormatAvailable(GetFileListClipboardFormat()))
                   ? kCommandAvailable
                   : kCommandUnavailable;
    case kFileCmdDelete:
        return DeleteSelected();
    case -kFileCmdDelete:
        // GetSelectedRows leaves out headings, so a selection made of headings alone makes
        // deleting unavailable.
        return QueryDelete(m_options.m_bRemovingAllowed, !GetSelectedRows().empty(), CanRemoveFiles() != 0);
    case kFileCmdRename:
        return RenameSelected();
    case -kFileCmdRename:
        return CanStartRename() ? kCommandAvailable : kCommandUnavailable;
    case kFileCmdFind:
        ToggleFindBar();
        return 1;
    case -kFileCmdFind:
    case -kFileCmdProperties:
    case -20015:
        return kCommandAvailable;
    case -20003:
        return GetFileListOpsServices().HasExportDialog() ? kCommandAvailable : kCommandUnavailable;
    case -20002:
        return m_nListMode == kFileListModeDetails ? kCommandAvailable : kCommandUnavailable;
    case kFileCmdListMode:
        return SetListModeCommand(nArgument);
    case -kFileCmdListMode:
        return QueryListModeCommand(nArgument);
    case kFileCmdImport:
        return ImportSelected();
    case -kFileCmdImport:
    case -kFileCmdMove:
    case -kFileCmdCopyFiles:
        return QueryLibraryWrite(IsLibraryReadOnly());
    case kFileCmdLocation:
        return ShowLocationOrTool(static_cast<int>(nArgument));
    case kFileCmdMove:
        return CopyOrMoveSelected(true);
    case kFileCmdCopyFiles:
        return CopyOrMoveSelected(false);
    case kFileCmdStepSelection: {
        int nFirst = -1;
        GetSelectionStart(&nFirst, nullptr);
        // With 5 files and the last one selected, a step of 1 wraps to row 0. An empty list gives
        // -1, which must not reach SelectIndexes.
        const int nRow = StepSelectionRow(nFirst, static_cast<int>(nArgument), m_aFiles.GetCount());
        if (nRow >= 0)
            SelectIndexes({nRow}, true);
        return 1;
    }
    case kFileCmdAutosize:
        AutosizeColumnsCommand(static_cast<int>(nArgument));
        return 1;
    case -kFileCmdAutosize: {
        int nAnswer = m_options.m_bAutosizeCommandDisabled ? kCommandUnavailable : kCommandAvailable;
        // The unavailable bit is added to the answer and does not replace it: 1 | 2 gives 3, which
        // is not equal to kCommandAvailable.
        if (m_options.m_bNoColumnAutosize || m_nListMode != kFileListModeDetails)
            nAnswer |= kCommandUnavailable;
        return nAnswer;
    }
    case kFileCmdViewOptions:
        if (GetHwnd())
            SetFocus(GetHwnd());
        GetFileListOpsServices().ShowViewOptions(*this);
        return 1;
    case -kFileCmdViewOptions:
        return m_options.m_bViewCustomisable ? kCommandAvailable : kCommandUnavailable;
    case kFileCmdExposeList:
        // A command answer is an int: it says whether the list is there, not where.
        return m_options.m_bExposedToCommands ? 1 : 0;
    case HVC_LIBRARY_LIST_CHANGED:
        // The low 16 bits of the argument are the collect mode and the rest is ignored: 0x10003
        // gives 3, every row. The shared library list is filled in place.
        if (CMediaInfoArray* pLibraryList = GetFileListOpsServices().GetLibraryFileList())
            CollectFiles(*pLibraryList, static_cast<int>(nArgument & 0xFFFF), nullptr, true);
        return 1;
    case kFileCmdPrint:
        (void)PrintList(this, m_pViewInfo ? m_pViewInfo->GetName() : CWString());
        return 1;
    case kFileCmdExport: {
        CWString strName = nArgument ? GetFileListOpsServices().GetPlaylistPath(static_cast<int>(nArgument))
                                     : CWString();
        // The view's name stands in both when no playlist was given and when the playlist's path
        // came back empty.
        if (strName.IsEmpty() && m_pViewInfo)
            strName = m_pViewInfo->GetName();
        GetFileListOpsServices().ShowExportDialog(*this, strName, nArgument);
        return 1;
    }
    case kFileCmdFocus:
        if (GetHwnd())
            SetFocus(GetHwnd());
        return 1;
    case kFileCmdSelectFiles:
        // The argument is a pointer in this process, so the array must live until the call
        // returns. That holds for a direct send, not for a posted message. Null selects nothing.
        if (const auto* pFiles = reinterpret_cast<const CMediaInfoArray*>(nArgument))
            SelectFiles(*pFiles, true);
        return 1;
    case kFileCmdOpenAll:
        OpenFiles(true, kOpenActionDefault);
        return 1;
    case kFileCmdPlayNow:
        PlayFilesNow();
        return 1;
    case kFileCmdNotifySelection:
        // No selection notice goes out before the list has been filled for the first time.
        if (m_nFillCount > 0)
            NotifySelectionChanged();
        return 1;
    case HVC_NOTIFY_PLAYER:
        FollowNowPlaying(nArgument);
        return 1;
    case kFileCmdItemTips:
        EnableItemToolTips(nArgument != 0);
        return 1;
    case HVC_UPDATE_VIEW:
        return UpdateView(nArgument);
    case kFileCmdRefreshFile:
    case kFileCmdRefreshFile2:
        RefreshFileRows(static_cast<int>(nArgument));
        return 1;
    case kFileCmdShowFile:
        // Under headings the file's row is not at the file's place.
        if (VXViewItem* pItem = GetFileItem(m_aFiles.FindKey(static_cast<int>(nArgument))))
            EnsureIndexVisible(GetItemIndex(pItem));
        return 1;
    case kFileCmdViewShown:
        // The scroll position is restored only up to the first fill; when the view is shown again
        // after later fills, the list stays where it is.
        if (m_nFillCount <= 1)
            RestoreScroll(true, true);
        return 1;
    // Lets go of the presenters, the list's thumbnail cache and the memory caches of the library's
    // thumbnails while nothing can be seen.
    case HVC_MAIN_WINDOW_HIDDEN:
        ReleasePresenters();
        ClearThumbnailCache();
        if (CThumbnailsDatabase* pThumbnails = m_pLibrary ? m_pLibrary->GetThumbnailsDB() : nullptr)
            pThumbnails->ClearMemoryCaches();
        return 1;
    case kFileCmdReloadCurrent:
        // Cleared before the load, because an earlier UpdateView may have left the flag set.
        m_bKeepScrollOnRefresh = false;
        LoadFiles(1);
        return 1;
    case kFileCmdColumnsOrReload:
        if (nArgument == 2)
            ResetColumns(false);
        else
            LoadFiles(1);
        return 1;
    default:
        break;
    }
    if (nCommand >= kFileCmdToolsFirst && nCommand <= kFileCmdToolsLast) {
        CHVToolsCore* pTools = GetToolsCore();
        // The third argument is 1 for 33009 alone, and the last one says whether to run the
        // command or only to answer for it. Without a tools core the result is 0 at once, with no
        // turn for the base list.
        return pTools ? pTools->FileListCommandHook(this, nArgument, nCommand == 33009 ? 1 : 0, false) : 0;
    }
    if (-nCommand >= kFileCmdToolsFirst && -nCommand <= kFileCmdToolsLast) {
        CHVToolsCore* pTools = GetToolsCore();
        return pTools ? pTools->FileListCommandHook(this, nArgument, -nCommand == 33009 ? 1 : 0, true) : 0;
    }
    if (const int nStack = OnStackCommand(nCommand, nArgument))
        return nStack;
    return VXViewListCtrl::OnCommand(nCommand, nArgument);
}

// Refreshes the entries with the given key, while -1 stands for the whole list. That case posts an
// update with mask 0, so it runs after the current message and drops no thumbnails or presenters.
void CZNFileListCtrl::RefreshFileRows(int nKey)
{
    if (nKey == -1) {
        if (GetHwnd())
            ::PostMessageW(GetHwnd(), WM_HVCOMMAND, HVC_UPDATE_VIEW, 0);
        return;
    }
    const bool bTiles = m_nListMode == kFileListModeThumbnails || m_nListMode == kFileListModeAlbums;
    // The loop goes on after a match, since the same key may stand in the list more than once.
    for (int nFile = 0; nFile < m_aFiles.GetCount(); ++nFile) {
        if (m_aFiles.GetKeyAt(nFile) != nKey)
            continue;
        // Under headings the file's row is not at the file's place.
        VXViewItem* pItem = GetFileItem(nFile);
        if (!pItem)
            continue;
        // A tile has a presenter that must be reset to show the changed file; in the other modes
        // repainting the row is enough.
        if (VXListPresenter* pTile = bTiles ? GetPresenter(pItem) : nullptr)
            pTile->Reset();
        InvalidateItem(pItem);
    }
}
