// The file list's columns and header sorting: header column i shows column provider i; widths
// and order go back into the providers and the view's "Columns"; a header click sorts.

#include <algorithm>
#include <unordered_set>

#include "core/NumberText.h"
#include "library/expressions/FileColumn.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/HVDB.h"
#include "platform/base/Time.h"
#include "platform/gdi/ImageList.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/settings/SettingsHelper.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/filelist/FileListColumnTypes.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListLoaderThread.h"
#include "ui/framework/filelist/ViewColumnArray.h"

namespace {

// Used when a column arrives with a width below 1.
constexpr int kFileColumnsDefaultWidth = 100;
constexpr int kFileColumnsSequenceWidth = 44;
constexpr int kFileColumnsExtraWidth = 12;
constexpr int kFileColumnsMeasureWeight = 600;
// Options 41 and 42 are read from the settings helper, but 73 is a product option read with
// GetProductOption, so these numbers belong to two separate sets.
constexpr int kFileColumnsSaveSortingOption = 41;
constexpr int kFileColumnsPercentileOption = 42;
constexpr int kFileColumnsSortMarksOption = 73;
// The two answers of the grouped sort menu: the first sorts and leaves grouping on, the second
// suppresses the grouping.
constexpr int kFileColumnsMenuInside = 1000;
constexpr int kFileColumnsMenuAll = 1001;
const char16_t* const kFileColumnsAutosizeWidth = u"Column Autosize Width";
const char16_t* const kFileColumnsProperty = u"Columns";
const char16_t* const kFileColumnsSorting = u"Sorting";

int FileColumnsLock(const CFileColumn* pColumn)
{
    // A null column counts as lock 0, meaning no restriction, so callers can pass GetColumnAt's
    // result unchecked.
    return pColumn ? pColumn->GetInt(kColumnLockWidth) : 0;
}

} // namespace

// ---- Columns

int CZNFileListCtrl::GetFileColumnCount() const
{
    return m_spColumns->GetColumnCount();
}

CFileColumn* CZNFileListCtrl::GetColumnAt(int nIndex) const
{
    // An index out of range gives null, including the -1 that FindColumn returns for an unknown
    // name.
    return nIndex >= 0 && nIndex < GetFileColumnCount() ? m_spColumns->GetColumn(nIndex) : nullptr;
}

int CZNFileListCtrl::FindColumn(const CWString& strName) const
{
    // The array's own lookup goes first; the loop then accepts a name that differs only in case.
    const int nIndex = m_spColumns->IndexOfColumnName(strName);
    if (nIndex >= 0)
        return nIndex;
    for (int i = 0; i < GetFileColumnCount(); ++i)
        if (m_spColumns->GetColumn(i)->GetNameText().CompareNoCase(strName.View()) == 0)
            return i;
    return -1;
}

// Takes ownership of the provider and returns the header index, or -1 on failure. If a column of
// that name is already there, the new provider is discarded and only the move is done. nPosition
// is the index in the header and provider array, while nOrder is the place on screen.
int CZNFileListCtrl::InsertColumnByName(std::unique_ptr<CFileColumn> spColumn, int nWidth, int nFormat, int nOrder,
                                        int nPosition)
{
    if (!spColumn)
        return -1;
    if (CListCellColumn* pCell = AsCellColumn(spColumn.get()))
        pCell->SetOwnerList(this);
    int nIndex = FindColumn(spColumn->GetNameText());
    if (nIndex < 0) {
        // A negative position or one past the end appends; with 3 columns, position 5 becomes 3.
        const int nAt = nPosition < 0 || nPosition > GetFileColumnCount() ? GetFileColumnCount() : nPosition;
        const CWString strCaption = spColumn->GetDisplayName();
        nIndex = InsertColumn(strCaption.GetString(), nAt, nFormat, nWidth);
        // The header goes first, so if it refuses the column the provider array is still
        // unchanged. The provider then goes in at the index the header returned, which keeps
        // column i and provider i together.
        if (nIndex < 0)
            return -1;
        m_spColumns->InsertColumn(nIndex, std::move(spColumn), false);
    }
    // With both values -1 the column stays where it was inserted. A given position without an
    // order moves it to the last place on screen.
    if (nPosition != -1 || nOrder != -1)
        MoveColumnToPosition(nIndex, nOrder == -1 ? GetColumnCount() - 1 : nOrder);
    return nIndex;
}

bool CZNFileListCtrl::RemoveColumnAt(int nIndex)
{
    if (!GetColumnAt(nIndex))
        return false;
    // Header column and provider go together; removing just one would shift each later index
    // against the other.
    DeleteColumn(nIndex);
    return m_spColumns->RemoveColumn(nIndex);
}

// Replaces all columns with clones of the given ones, so the list never shares a provider with the
// source array.
void CZNFileListCtrl::ApplyColumns(const CFileColumnArray& columns, const CWString& strLeadingName)
{
    DeleteAllColumns();
    m_spColumns->RemoveAllColumns();
    for (int i = 0; i < columns.GetColumnCount(); ++i) {
        CFileColumn* pSource = columns.GetColumn(i);
        int nWidth = pSource->GetInt(kColumnWidth);
        if (nWidth < 1) {
            nWidth = kFileColumnsDefaultWidth;
            // The default width is written into the source column before it is cloned, so the
            // clone carries it too.
            pSource->SetInt(kColumnWidth, nWidth);
        }
        const bool bLeading = !strLeadingName.IsEmpty() &&
                              pSource->GetNameText().CompareNoCase(strLeadingName.View()) == 0;
        // The leading column gets header index 0 but keeps its place on screen. If it is the third
        // in the array, the count is 2 at this point, so it is inserted at index 0 and moved to
        // order 2, behind the two columns already there.
        if (bLeading)
            InsertColumnByName(pSource->Clone(), nWidth, 0, GetFileColumnCount(), 0);
        else
            InsertColumnByName(pSource->Clone(), nWidth, 0, -1, -1);
    }
}

// Rebuilds only if the source's text differs from the last one applied or saved, unless bAlways is
// set. This keeps the list from rebuilding for a change it has itself just written through
// OnColumnsChanged.
void CZNFileListCtrl::ResetColumns(bool bAlways)
{
    CViewColumnArray columns(m_pLibrary);
    if (!GetSourceColumns(columns))
        return;
    const CWString strText = columns.SaveToString();
    if (!bAlways && strText == m_strLastSavedColumns)
        return;
    // The list is hidden during the rebuild so that the columns are not seen going and coming one
    // by one. Its earlier state is remembered, because a list that was hidden must not be shown by
    // this.
    const bool bVisible = GetHwnd() && IsWindowVisible(GetHwnd());
    if (bVisible)
        ShowWindow(SW_HIDE);
    ApplyColumns(columns, m_options.m_strLeadingColumn);
    if (bVisible)
        ShowWindow(SW_SHOW);
    m_strLastSavedColumns = strText;
}

// Walks the columns in screen order, so the saved text holds the order the user dragged them into.
// The current header width is written into each provider before it is cloned, and columns marked
// as not to be saved are left out.
CWString CZNFileListCtrl::SaveColumns()
{
    CViewColumnArray saved(m_pLibrary);
    std::vector<int> anOrder;
    GetColumnOrder(anOrder);
    for (const int nIndex : anOrder) {
        CFileColumn* pColumn = GetColumnAt(nIndex);
        if (!pColumn || pColumn->GetInt(kColumnDisableSave))
            continue;
        pColumn->SetInt(kColumnWidth, GetColumnWidth(nIndex));
        saved.InsertColumn(-1, pColumn->Clone(), false);
    }
    return saved.SaveToString();
}

int CZNFileListCtrl::OnColumnsChanged()
{
    const CWString strText = SaveColumns();
    // A list that is not customisable or has no view stores nothing in the view, but the text is
    // still remembered for ResetColumns.
    if (m_options.m_bViewCustomisable && m_pViewInfo)
        m_pViewInfo->SetProperty(m_options.GetListKey(), kFileColumnsProperty, strText);
    m_strLastSavedColumns = strText;
    return 1;
}

// Brings the sequence column to the state asked for, so a repeated call is harmless. The option
// that turns the column off wins over bOn.
void CZNFileListCtrl::ToggleSequenceColumn(bool bOn)
{
    const int nIndex = FindColumn(kSequenceColumnName);
    if (!bOn || m_options.m_bSequenceColumnOff) {
        if (nIndex >= 0)
            RemoveColumnAt(nIndex);
        return;
    }
    if (nIndex >= 0) {
        MoveColumnToPosition(nIndex, 0);
        return;
    }
    CFileColumnFactory* pFactory = m_pLibrary ? m_pLibrary->GetColumnFactory() : nullptr;
    // Order 0 puts it first on screen, while the position at the end gives it the last header
    // index, so the indexes of the other columns do not change.
    if (pFactory)
        InsertColumnByName(pFactory->CreateSequenceColumn(), kFileColumnsSequenceWidth, 0, 0, GetFileColumnCount());
}

// Keeps a copy, so the caller's array need not live on. Null removes the source set before.
void CZNFileListCtrl::SetColumnSource(const CFileColumnArray* pColumns)
{
    m_spColumnSource.reset();
    if (!pColumns)
        return;
    m_spColumnSource = std::make_unique<CFileColumnArray>(m_pLibrary);
    m_spColumnSource->CopyFrom(pColumns);
}

void CZNFileListCtrl::ApplyPendingAutosize()
{
    // The value -1 means nothing is pending. It is set again afterwards, so one request is carried
    // out once.
    if (m_nPendingAutosizeMode != -1)
        AutoSizeColumns(0, -1, m_nPendingAutosizeMode, -1);
    m_nPendingAutosizeMode = -1;
}

// ---- Header questions

int CZNFileListCtrl::CanSizeColumnAt(int nColumn)
{
    const int nLock = FileColumnsLock(GetColumnAt(nColumn));
    // Of the lock values, 1 and 3 stop the user from sizing, 1 and 2 use the preset autosize
    // width, and all three count as fixed width. A rating column with lock 2 can therefore be
    // dragged but autosizes to its skin width.
    return nLock == 1 || nLock == 3 ? 0 : 1;
}

int CZNFileListCtrl::GetPresetWidth(int nColumn)
{
    const CFileColumn* pColumn = GetColumnAt(nColumn);
    const int nLock = FileColumnsLock(pColumn);
    // Zero tells the caller that there is no preset width.
    return pColumn && (nLock == 1 || nLock == 2) ? pColumn->GetInt(kFileColumnsAutosizeWidth) : 0;
}

int CZNFileListCtrl::GetExtraWidth(int nColumn)
{
    const CFileColumn* pColumn = GetColumnAt(nColumn);
    if (!pColumn)
        return 0;
    const CWString strExtra = pColumn->GetString(kColumnExtraAutosizeWidth);
    // The property is read as text so that a missing value differs from a stored 0: missing gives
    // 12, while the 0 of the rating and image columns stays 0.
    int nExtra = strExtra.IsEmpty() ? kFileColumnsExtraWidth : ParseLeadingInt(strExtra.View());
    // Header column 0 also holds the row image, so its width is added: with icons 16 wide and no
    // stored value, 12 + 16 = 28.
    if (nColumn == 0 && rowImages) {
        int cx = 0;
        int cy = 0;
        ImageList_GetIconSize(rowImages, &cx, &cy);
        nExtra += cx;
    }
    return nExtra;
}

bool CZNFileListCtrl::IsFixedWidthColumn(int nColumn)
{
    const int nLock = FileColumnsLock(GetColumnAt(nColumn));
    return nLock >= 1 && nLock <= 3;
}

int CZNFileListCtrl::UsePercentile()
{
    return GetSettingsHelper().GetById(kFileColumnsPercentileOption);
}

int CZNFileListCtrl::GetSampleRowCount()
{
    return m_options.m_nAutosizeSampleRows;
}

int CZNFileListCtrl::GetMeasureFontWeight()
{
    return kFileColumnsMeasureWeight;
}

int CZNFileListCtrl::GetFitMode()
{
    const int nMode = m_options.m_nDefaultAutosizeMode;
    // A mode other than 1 or 2 is treated as no fitting.
    return nMode == 1 || nMode == 2 ? nMode : c_nFitNone;
}

int CZNFileListCtrl::GetSortColumn()
{
    // The column of the files' first sort key, whoever sorted them.
    const CSortInfo* pSort = m_aFiles.GetSortInfo();
    if (!pSort || pSort->GetColumnCount() == 0)
        return -1;
    return FindColumn(pSort->GetColumn(0)->GetNameText());
}

// Tells the header which mark to draw. The level counts from 0 for the first sort key, and the
// direction is 1 for ascending and 0 for descending. The defaults are set first, so they are valid
// even when 0 is returned for no mark.
int CZNFileListCtrl::CColumnOwner::GetSortColumn(int nColumn, int& nSortLevel, int& nDirection)
{
    nSortLevel = -1;
    nDirection = 1;
    const CSortInfo* pSort = m_list.m_aFiles.GetSortInfo();
    const CFileColumn* pColumn = m_list.GetColumnAt(nColumn);
    if (!pSort || !pColumn || !GetProductOption(kFileColumnsSortMarksOption))
        return 0;
    for (int i = 0; i < pSort->GetColumnCount(); ++i) {
        const CFileColumn* pKey = pSort->GetColumn(i);
        if (pKey->GetNameText().CompareNoCase(pColumn->GetNameText().View()) == 0) {
            nSortLevel = i;
            nDirection = pKey->GetInt(kSortDescending) ? 0 : 1;
            return 1;
        }
    }
    return 0;
}

int CZNFileListCtrl::CColumnOwner::CanSizeColumn(int nColumn)
{
    return m_list.CanSizeColumnAt(nColumn);
}

// ---- Sorting

LRESULT CZNFileListCtrl::OnHeaderItemClick(NMHEADERW* pNotify)
{
    if (!pNotify)
        return 0;
    POINT ptScreen{};
    GetCursorPos(&ptScreen);
    // Shift is down when GetKeyState is negative. If the click was not used for sorting, the base
    // class gets it.
    if (!SortByHeaderClick(pNotify->iItem, GetKeyState(VK_SHIFT) < 0, ptScreen))
        return VXViewListCtrl::OnHeaderItemClick(pNotify);
    return 1;
}

LRESULT CZNFileListCtrl::OnHeaderRightClick(NMHDR* /*pNotify*/)
{
    if (!m_options.m_bColumnMenuOnHeader)
        return 1;
    POINT ptScreen{};
    GetCursorPos(&ptScreen);
    GetFileListServices().ShowColumnMenu(*this, ptScreen);
    // Returns 1 whether or not the menu was shown.
    return 1;
}

// Returns false if the column does not exist or the grouped sort menu was left without a choice.
// Otherwise the click changes the sort and either starts the loader thread or sorts at once.
bool CZNFileListCtrl::SortByHeaderClick(int nColumn, bool bShift, POINT ptScreen)
{
    CFileColumn* pColumn = GetColumnAt(nColumn);
    if (!pColumn)
        return false;
    auto spSort = std::make_unique<CSortInfo>(m_pLibrary);
    CSortInfo& sort = *spSort;
    // A click while a sort runs builds on that sort.
    const CSortInfo* pCurrent = m_spLoader && m_spLoader->IsSortJob() ? m_spLoader->GetSort() : m_aFiles.GetSortInfo();
    // Copied, so the running job's sort is not touched and the copy is still there after
    // StopLoader below.
    if (pCurrent)
        sort.CopyFrom(pCurrent);
    // The number of leading keys that the user clicked together. A plain click starts over at 0,
    // while a shift-click builds on the earlier ones.
    int nLevels = bShift ? m_nSortLevels : 0;

    if (IsGrouped()) {
        // The mouse capture is given up before the choice is offered, so that the menu can receive
        // the mouse.
        ReleaseCapture();
        const int nChoice = GetFileListServices().ChooseGroupedSort(*this, pColumn->GetDisplayName(), ptScreen);
        if (nChoice != kFileColumnsMenuInside && nChoice != kFileColumnsMenuAll)
            return false;
        m_bGroupingSuppressed = nChoice == kFileColumnsMenuAll;
    }

    // A key is the clicked column when it has its name and kind: the sort's own copies do not
    // keep the header's display name or properties.
    bool bFlipped = false;
    // Looks only at the leading keys, and at least at the first one. A plain click on the first
    // key therefore turns its direction, while a column found further down is treated as newly
    // clicked.
    for (int i = 0; i < std::min(std::max(nLevels, 1), sort.GetColumnCount()); ++i) {
        CFileColumn* pKey = sort.GetColumn(i);
        if (pKey->GetNameText() == pColumn->GetNameText() && pKey->GetKindName() == pColumn->GetKindName()) {
            pKey->SetInt(kSortDescending, pKey->GetInt(kSortDescending) ? 0 : 1);
            nLevels = std::max(nLevels, 1);
            bFlipped = true;
            break;
        }
    }
    // With Artist as the only key, a plain click on Album inserts it at 0 and gives Album, Artist
    // with one level. A shift-click inserts it at 1 and gives Artist, Album with two levels. A new
    // key starts ascending.
    if (!bFlipped) {
        std::unique_ptr<CFileColumn> spKey = pColumn->Clone();
        spKey->SetInt(kSortDescending, 0);
        sort.InsertColumn(nLevels, std::move(spKey), false);
        ++nLevels;
    }
    m_nSortLevels = nLevels;
    m_strSortClickedName = pColumn->GetNameText();
    // A sort that sets the grouping aside is not stored in the view.
    if (GetSettingsHelper().GetById(kFileColumnsSaveSortingOption) && !m_bGroupingSuppressed && m_pViewInfo)
        m_pViewInfo->SetProperty(m_options.GetListKey(), kFileColumnsSorting, sort.GetString());

    // A long list sorts on the loader thread and keeps its order and its use until then.
    if (m_aFiles.GetCount() >= kFileListBackgroundSortFiles && !m_options.m_bWaitForLoader) {
        StopLoader();
        CThreadNotificationWindow::EnsureCreated();
        // The texts of the visible rows are read before the thread starts, so they can be shown
        // while the files are being sorted. From top row 10 with 20 rows per page these are rows
        // 10 to 31, cut off at the last file.
        for (int nRow = std::max(GetTopIndex(), 0), nEnd = nRow + GetRowsPerPage() + 2;
             nRow < std::min(nEnd, m_aFiles.GetCount()); ++nRow)
            for (int nColumnAt = 0; nColumnAt < GetFileColumnCount(); ++nColumnAt)
                m_mapSortingTexts[{nRow, nColumnAt}] = ReadCellText(nColumnAt, nRow);
        m_spLoader = std::make_unique<CFileListLoaderThread>(*this, m_aFiles, std::move(spSort));
        if (m_spLoader->Start())
            return true;
        // The sort was moved into the loader, so if the thread does not start it is copied back
        // before the loader is destroyed. The code then goes on to sort right here.
        spSort = std::make_unique<CSortInfo>(m_pLibrary);
        spSort->CopyFrom(m_spLoader->GetSort());
        m_spLoader.reset();
    }
    // Taken before the sort, because rows mean other files afterwards while keys stay with their
    // file.
    const std::unordered_set<int> setSelectedKeys = GetSelectedKeys();
    m_aFiles.Sort(*spSort, true);
    ShowSortedFiles(setSelectedKeys);
    return true;
}

std::unordered_set<int> CZNFileListCtrl::GetSelectedKeys() const
{
    std::unordered_set<int> setKeys;
    const VXRowSet& selection = GetRowSelection();
    // Next gives the first selected row at or after its argument and a negative value at the end,
    // so the search goes on from nRow + 1.
    for (int nRow = selection.Next(0); nRow >= 0; nRow = selection.Next(nRow + 1))
        setKeys.insert(m_aFiles.GetKeyAt(nRow));
    return setKeys;
}

// Expects m_aFiles to be sorted already, and the keys to have been collected before that. The
// block ends the item view update before the layout below runs.
void CZNFileListCtrl::ShowSortedFiles(const std::unordered_set<int>& setSelectedKeys)
{
    {
        VXItemViewUpdate update(*this);
        // The library's sort may add keys ("Disc #" before "Track #"): the levels reach at
        // least the clicked column's key.
        if (const CSortInfo* pSorted = m_aFiles.GetSortInfo()) {
            const int nKey = pSorted->IndexOfColumnName(m_strSortClickedName);
            // If "Disc #" was added in front of the clicked "Track #", that key is at index 1 and
            // the levels become 2. A name that is not found gives -1 + 1 = 0, which changes
            // nothing.
            m_nSortLevels = std::max(m_nSortLevels, nKey + 1);
        }
        RebuildItems();
        // The selected files stay selected wherever the sort puts them.
        SelectAll(0);
        int nFirst = -1;
        if (!setSelectedKeys.empty()) {
            for (int i = 0; i < m_aFiles.GetCount(); ++i) {
                if (!setSelectedKeys.count(m_aFiles.GetKeyAt(i)))
                    continue;
                SelectRows(i, i, 1, 1);
                // The first selected row in the new order is the one scrolled into view.
                if (nFirst < 0)
                    nFirst = i;
            }
        }
        if (nFirst >= 0)
            EnsureIndexVisible(nFirst);
    }
    // Laid out now, not in the paint: the layout invalidates the list again, and in a paint
    // that would make a second one.
    RecalcLayout(0);
    ::InvalidateRect(GetHwnd(), nullptr, TRUE);
    if (VXHeaderWnd* pHeader = GetHeader(0))
        ::InvalidateRect(pHeader->GetHwnd(), nullptr, TRUE);
    m_nLastSortTick = GetTickCount64();
}

// Takes the sorted copy over only if both the change count and the number of files still match the
// list. In either case the cached texts are dropped and the loader is put away.
void CZNFileListCtrl::OnBackgroundSortDone(CFileListLoaderThread& loader)
{
    // Files that changed while the sort ran keep their order: the sorted copy is stale.
    if (loader.GetSourceChangeCount() == m_aFiles.GetChangeCount() &&
        loader.GetResult().GetCount() == m_aFiles.GetCount()) {
        // Has to come before the move, as the selected rows are turned into keys through the old
        // m_aFiles.
        const std::unordered_set<int> setSelectedKeys = GetSelectedKeys();
        // The loader's copy is done with: its entries are taken, not copied.
        m_aFiles = std::move(loader.GetResult());
        // Parked rather than destroyed, because the loader passed in is still being used by this
        // call. Once m_spLoader is empty, a new sort click no longer takes this job for a running
        // one.
        m_spFinishedLoader = std::move(m_spLoader);
        ShowSortedFiles(setSelectedKeys);
    }
    m_mapSortingTexts.clear();
    // Reached with the loader still in place when its result was not taken. A loader that has
    // since been replaced does not match, so the newer job is left alone.
    if (m_spLoader.get() == &loader)
        m_spFinishedLoader = std::move(m_spLoader);
}
