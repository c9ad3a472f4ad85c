/*
 * Fills and serves the two lists of the TV guide: channels on one side, programmes or recordings
 * on the other. The channel list keeps a vector of keys in step with its rows and also serves a
 * dialog, where check boxes mark favourites. The programme list reads the selected channels, time
 * and filter from the guide window, collects matching entries and hands them to a row store that
 * answers the list's text requests. Programme status is worked out from the tuners' states and the
 * recording actions. Both fills switch redrawing off while they rebuild, and must switch it on
 * again before they end.
 */
#include "media/tv/GuideLists.h"

#include "core/ScopedLock.h"

#include "core/TextFormat.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/ChannelListDialogs.h"
#include "media/tv/GuideWindow.h"
#include "media/tv/TVInstall.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "platform/controls/ListView.h"
#include "platform/gdi/Text.h"
#include "platform/window/Message.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"

namespace {

constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS;
// Half a day: a chosen time of noon lists programmes up to midnight.
constexpr double kGuideWindowDays = 0.5;
// These two values must match what the guide window's GetFilter returns; any other value gives the
// plain programme listing.
constexpr int kFilterToBeRecorded = 1;
constexpr int kFilterRecordings = 2;

// The library's recording files, newest first.
void GetRecordingFiles(CMediaInfoArray& files)
{
    HVDB* pDatabase = GetHVDB();
    // Without a database the caller's array is left as it was.
    if (!pDatabase)
        return;
    files = CMediaInfoArray(pDatabase);
    CMediaInfoArray all(pDatabase);
    CMediaInfoArray::FillFromFileMap(all, pDatabase->GetFileMap(), kLibraryFlag);
    // Walking backwards reverses the order of the file map, which is what puts the newest first.
    for (int i = all.GetCount() - 1; i >= 0; --i)
        if (IsTVRecordingFile(all.GetFileAt(i)))
            files.CopyEntry(all, i);
}

} // namespace

STVProgramStatus GetTVProgramStatus(CMediaFile* pProgram, bool bRecordingsFilter, const std::vector<CTVStatus>& aTuners,
                                    const CTVRecordingActionArray& aActions, CTVRecordingDatabase& database,
                                    const CDateTime& now)
{
    if (!pProgram || !pProgram->GetDatabase())
        return {};
    const CTVProgramFields fields(pProgram->GetDatabase());
    CTVProgramStatusRules rules(bRecordingsFilter, aTuners, aActions, database, now);
    // The calls ending in Locked expect the database lock to be held. One lock spans both the
    // times and the status, so the programme cannot change between them.
    CScopedLock lock(pProgram->GetDatabase()->GetLock());
    CDateTime start;
    CDateTime end;
    fields.GetTimesLocked(pProgram, start, end);
    return CTVProgramStatusRules::GetStatusText(rules.GetStatusLocked(pProgram, fields, start, end));
}

// ---- Channels

bool CTVChannelListCtrl::CreateList(const VXWndRef& refParent, UINT nId)
{
    if (!CreateWithStyle(refParent, kListStyle | LVS_SINGLESEL, VXRect(0, 0, 0, 0), nId))
        return false;
    // Check boxes belong to the dialog's version of the list; the guide's version goes without
    // them.
    if (m_pDialog)
        SetShowChecks(1);
    return true;
}

void CTVChannelListCtrl::SaveFavoriteChannels()
{
    // Row i belongs to key i here because Fill adds both together and the "All Channels" row
    // exists only in the guide. Unchecked channels are written too, which clears earlier
    // favourites.
    for (size_t i = 0; i < m_anKeys.size(); ++i) {
        VXViewItem* pItem = GetItemByIndex(static_cast<int>(i));
        if (pItem)
            (void)SetFavoriteTVChannel(m_anKeys[i], pItem->GetCheckBits() == 1);
    }
}

int CTVChannelListCtrl::OnSelectionChanged()
{
    const int nResult = VXListCtrl::OnSelectionChanged();
    // Rebuilding the list also changes the selection. Those changes are held back from the dialog,
    // and Fill reports once at its end if asked to.
    if (!m_pDialog || m_bFilling)
        return nResult;
    std::vector<int> anKeys;
    (void)GetSelectedChannels(anKeys);
    HVDB* pDatabase = GetHVDB();
    m_pDialog->OnSelectionChanged(pDatabase && !anKeys.empty() ? pDatabase->GetFileMap()->GetFile(anKeys.front())
                                                               : nullptr);
    return nResult;
}

void CTVChannelListCtrl::Fill(bool bNotify, bool bKeepSelection)
{
    m_bFilling = true;
    ::SendMessageW(GetHwnd(), WM_SETREDRAW, FALSE, 0);
    int nSelected = 0;
    if (bKeepSelection) {
        VXListPosition position = GetFirstSelectedPosition();
        // The selection is kept by row number, not by channel. No selection gives a negative
        // index, which becomes row 0.
        nSelected = std::max(0, GetNextSelectedIndex(position));
    }
    DeleteAllItems();
    DeleteAllColumns();
    RECT rcClient{};
    ::GetClientRect(GetHwnd(), &rcClient);
    // At least 100 wide, so the column stays usable if the window has no size yet.
    InsertColumn(Translate(u"Channel").GetString(), 0, 0, std::max<int>(rcClient.right - rcClient.left, 100));
    CMediaInfoArray channels;
    (void)GetTVChannels(channels, true, CWString());
    m_anKeys.clear();
    // An empty list gets no "All Channels" row, so its row count stays 0. The programme list
    // depends on that to choose its message in PaintEmptyList.
    m_bAllChannels = m_pGuide && channels.GetCount() > 0;
    int nRow = 0;
    if (m_bAllChannels)
        (void)InsertTextItem(nRow++, Translate(u"All Channels"));
    for (int i = 0; i < channels.GetCount(); ++i) {
        CMediaFile* pChannel = channels.GetFileAt(i);
        if (!pChannel)
            continue;
        // Added in the same pass as the row; a skipped channel gets neither, so keys and rows stay
        // aligned.
        m_anKeys.push_back(pChannel->GetKey());
        VXViewItem* pItem = InsertTextItem(nRow++, pChannel->GetString(u"Name"));
        if (m_pDialog && pItem)
            (void)SetCheck(pItem, IsFavoriteTVChannel(pChannel->GetKey()) ? 1 : 0);
    }
    // If the list has shrunk past the old row, nothing is selected: row 5 is out of reach when
    // only 4 rows remain.
    if (nSelected < nRow)
        (void)SetItemState(nSelected, LVIS_SELECTED, LVIS_SELECTED);
    ::SendMessageW(GetHwnd(), WM_SETREDRAW, TRUE, 0);
    Invalidate();
    // Must be cleared before the notifications below, or OnSelectionChanged would return without
    // telling the dialog.
    m_bFilling = false;
    if (bNotify && m_pGuide)
        m_pGuide->OnChannelSelectionChanged();
    if (bNotify && m_pDialog)
        (void)OnSelectionChanged();
}

bool CTVChannelListCtrl::GetSelectedChannels(std::vector<int>& anChannelKeys)
{
    anChannelKeys.clear();
    VXListPosition position = GetFirstSelectedPosition();
    for (int nRow = GetNextSelectedIndex(position); nRow >= 0; nRow = GetNextSelectedIndex(position)) {
        // True with no keys means all channels, and any other selected rows no longer matter.
        // False with no keys means that nothing is selected.
        if (m_bAllChannels && nRow == 0) {
            anChannelKeys.clear();
            return true;
        }
        // Shifts past the extra first row: with "All Channels" shown, row 3 is key 2; without it,
        // row 3 is key 3.
        const int nIndex = nRow - (m_bAllChannels ? 1 : 0);
        if (nIndex >= 0 && nIndex < static_cast<int>(m_anKeys.size()))
            anChannelKeys.push_back(m_anKeys[static_cast<size_t>(nIndex)]);
    }
    return false;
}

// ---- Programmes

bool CTVProgramListCtrl::CreateList(const VXWndRef& refParent, UINT nId)
{
    // With virtual rows the list holds no text of its own and asks GetCallbackText for it. This is
    // set before the window is created.
    SetVirtualRows(1);
    return CreateWithStyle(refParent, kListStyle | LVS_SINGLESEL, VXRect(0, 0, 0, 0), nId);
}

void CTVProgramListCtrl::Fill()
{
    ::SendMessageW(GetHwnd(), WM_SETREDRAW, FALSE, 0);
    DeleteAllItems();
    DeleteAllColumns();
    // Needs m_pGuide to be set. The return value is ignored, so "All Channels" and no selection at
    // all are treated alike: both leave the keys empty.
    std::vector<int> anChannelKeys;
    (void)m_pGuide->GetChannelList().GetSelectedChannels(anChannelKeys);
    CMediaInfoArray channels;
    for (const int nKey : anChannelKeys)
        channels.Append(nKey);
    CTVProgramRows::SOptions options;
    options.chosen = m_pGuide->GetChosenTime();
    const int nFilter = m_pGuide->GetFilter();
    options.bRecordings = nFilter == kFilterRecordings;
    options.bOnlyScheduled = nFilter == kFilterToBeRecorded;
    CMediaInfoArray programmes;
    // Recordings come from the library and ignore both the channel selection and the time window.
    if (options.bRecordings)
        GetRecordingFiles(programmes);
    else
        (void)GetTVPrograms(&channels, programmes, options.chosen,
                            CDateTime(options.chosen.GetValue() + kGuideWindowDays), true);
    // The column is useful only when rows can come from different channels. It never appears
    // together with Size, which needs the recordings filter.
    options.bChannelColumn = anChannelKeys.empty() && !options.bRecordings;
    // Kept because IsFixedWidthColumn is asked later, when the options are gone.
    m_bChannelColumn = options.bChannelColumn;
    int nColumn = 0;
    InsertColumn(Translate(u"Time").GetString(), nColumn++, 0, 65);
    if (options.bChannelColumn)
        InsertColumn(Translate(u"Channel").GetString(), nColumn++, 0, 85);
    InsertColumn(u"", nColumn++, 0, 75);
    InsertColumn(Translate(u"Program").GetString(), nColumn++, 0, 150);
    if (options.bRecordings)
        InsertColumn(Translate(u"Size").GetString(), nColumn++, 0, 100);
    InsertColumn(Translate(u"Description").GetString(), nColumn++, 0, 150);

    std::vector<CTVStatus> aTuners;
    // There may be no manager, in which case the status rules work with an empty tuner list.
    if (CTVDeviceManager* pManager = GetTVDeviceManager(false))
        for (const auto& spPlayer : pManager->GetPlayers())
            aTuners.push_back(spPlayer->GetStatus());
    CTVRecordingDatabase& database = m_pGuide->GetRecordingDatabase();
    CTVRecordingActionArray aActions;
    database.GetActions(aActions, false);
    CTVProgramStatusRules rules(options.bRecordings, aTuners, aActions, database, options.chosen);
    m_rows.Fill(programmes, options, &rules);
    // The list's row count has to equal that of the row store, since GetCallbackText looks rows up
    // there by number.
    SetItemCount(m_rows.GetCount());
    AutoSizeColumns(0, -1, 2, -1);
    ::SendMessageW(GetHwnd(), WM_SETREDRAW, TRUE, 0);
    Invalidate();
    LogLine(eLogTV, u"CTVProgramListCtrl::Fill", u"%d rows with filter %d", GetRowCount(), nFilter);
}

int CTVProgramListCtrl::GetCallbackText(int nRow, int nColumn, CWString& strText)
{
    // A request outside the current rows returns 0 and leaves the text untouched.
    if (nRow < 0 || nRow >= m_rows.GetCount())
        return 0;
    strText = m_rows.GetText(nRow, nColumn);
    return 1;
}

bool CTVProgramListCtrl::IsFixedWidthColumn(int nColumn)
{
    // With a channel column the order is Time 0, Channel 1, untitled 2, and all three are fixed.
    // Without it the untitled column is 1, and column 2 is Program, which may stretch.
    return nColumn == 0 || nColumn == 1 || (nColumn == 2 && m_bChannelColumn);
}

int CTVProgramListCtrl::GetSelectedKey()
{
    VXListPosition position = GetFirstSelectedPosition();
    // With no selection the index is negative and goes to the row store as it is.
    return m_rows.GetKey(GetNextSelectedIndex(position));
}

void CTVProgramListCtrl::PaintEmptyList(HDC hDC, const VXRect& rc)
{
    CWString strText;
    // The channel list is checked first because without channels there can be no guide to load, so
    // the hint must name the earlier step.
    if (m_pGuide->GetChannelList().GetRowCount() == 0)
        strText = Translate(u"There are no channels configured.\r\nDouble-click here to scan for channels.");
    else
        strText = Translate(u"There are no programs available.\r\nDouble-click here to load the program guide.");
    RECT rcText{rc.left + 12, rc.top + 12, rc.right - 12, rc.bottom - 12};
    (void)DrawTextW(hDC, strText.GetString(), -1, &rcText, DT_CENTER | DT_WORDBREAK);
}
