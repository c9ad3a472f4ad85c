// CZNFileListCtrl: the per-view state (scroll and selection), selecting files and rows, and
// the quick search.

#include <algorithm>

#include "platform/window/Window.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/framework/filelist/FileListQuickSearch.h"
#include "ui/framework/filelist/FileListViewState.h"

namespace {

// SaveViewState and ReadViewStateProperties both loop over this table, so a property missing from
// it is neither stored nor read back.
constexpr const char16_t* kViewStateNames[] = {kViewScrollX, kViewScrollY, kViewSelection, kViewSelectionIndexes};

} // namespace

CFileListQuickSearch& CZNFileListCtrl::QuickSearch()
{
    if (!m_spQuickSearch)
        m_spQuickSearch = std::make_shared<CFileListQuickSearch>();
    return *m_spQuickSearch;
}

CPropertyObject CZNFileListCtrl::ReadViewStateProperties()
{
    // Empty values are left out, so the result is the same for a property that was stored empty
    // and one that was never stored. Without a view the result has no properties at all.
    CPropertyObject state;
    if (!m_pViewInfo)
        return state;
    for (const char16_t* pszName : kViewStateNames) {
        const CWString strValue = m_pViewInfo->GetProperty(m_options.GetViewStateKey(), pszName);
        if (strValue.IsNotEmpty())
            state.SetString(pszName, strValue);
    }
    return state;
}

void CZNFileListCtrl::SaveViewState()
{
    // Before the first fill there is no position or selection worth keeping, and saving would
    // overwrite the stored state that the first fill may still restore.
    if (!m_pViewInfo || m_nFillCount == 0)
        return;
    SFileListScroll scroll;
    scroll.m_nX = static_cast<int>(GetScrollX());
    scroll.m_nY = static_cast<int>(GetScrollY());
    // Rows differ in height under group headings: the offset is inside the top row itself.
    if (VXViewItem* pTop = GetItemByIndex(GetTopIndex())) {
        scroll.m_nTopRow = GetTopIndex();
        // With the view scrolled to 257 and the top row starting at 252 the offset is 5. A row
        // that starts below the scroll position would give a negative offset, which becomes 0.
        scroll.m_nRowOffset = static_cast<int>(std::max<int64_t>(0, GetScrollY() - GetItemRect(pTop, 0, 0, 0).top));
    }
    const std::vector<int> anRows = GetSelectedRows();
    std::vector<int> anKeys;
    anKeys.reserve(anRows.size());
    for (int nRow : anRows)
        anKeys.push_back(m_aFiles.GetKeyAt(nRow));
    CPropertyObject state;
    SaveViewScroll(state, scroll, m_options.m_bScrollByItem);
    SaveViewSelection(state, anKeys, anRows, IsCategorised() != 0);
    // All four names are written, also the selection name that SaveViewSelection removed from the
    // state, so an older value under it does not stay in the view.
    for (const char16_t* pszName : kViewStateNames)
        m_pViewInfo->SetProperty(m_options.GetViewStateKey(), pszName, state.GetString(pszName));
}

bool CZNFileListCtrl::ShouldRestore(bool bFirstFill, bool bKeep)
{
    // The history is asked only for a first fill; later fills are decided by bKeep alone.
    return ShouldRestoreViewState(bFirstFill, CanRestore() != 0,
                                  bFirstFill && GetFileListOpsServices().DoesHistoryAskRestore(GetHwnd()), bKeep);
}

int CZNFileListCtrl::RestoreSelection(bool bFirstFill)
{
    if (!m_pViewInfo || !ShouldRestore(bFirstFill, m_bKeepScrollOnRefresh)) {
        SelectAll(0);
    } else {
        const CPropertyObject state = ReadViewStateProperties();
        const std::vector<int> anKeys = ReadViewSelectionKeys(state);
        // Keys are tried before row numbers, since a key still finds its file after the list was
        // sorted differently, while a row number does not.
        if (!anKeys.empty()) {
            CMediaInfoArray files(m_pLibrary);
            for (int nKey : anKeys)
                files.Append(nKey);
            SelectFiles(files, false);
        } else if (const CWString strIndexes = state.GetString(kViewSelectionIndexes); strIndexes.IsNotEmpty()) {
            SelectIndexes(ParseSelectionIndexes(strIndexes), false);
        } else {
            SelectAll(0);
        }
    }
    NotifySelectionChanged();
    return 1;
}

int CZNFileListCtrl::RestoreScroll(bool bFirstFill, bool bKeep)
{
    ApplyPendingAutosize();
    if (!m_pViewInfo || !ShouldRestore(bFirstFill, bKeep)) {
        SetScrollPosition(0, 0);
    } else {
        const SFileListScroll scroll = ReadViewScroll(ReadViewStateProperties(), m_options.m_bScrollByItem);
        int64_t nY = scroll.m_nY;
        if (m_options.m_bScrollByItem) {
            // The saved row may lie past the end of a shorter list: row 40 of a list that now has
            // 10 rows becomes row 9. An empty list asks for index 0 and, when that gives no item,
            // scrolls to 0.
            VXViewItem* pTop = GetItemByIndex(std::min(scroll.m_nTopRow, std::max(GetItemCount() - 1, 0)));
            nY = pTop ? GetItemRect(pTop, 0, 0, 0).top + scroll.m_nRowOffset : 0;
        }
        SetScrollPosition(scroll.m_nX, nY);
    }
    // This comes after the scroll position is set, because SelectMatching brings its match into
    // view and a later SetScrollPosition would undo that. It also runs when the saved state was
    // not restored.
    if (m_pViewInfo) {
        const CWString strSearch = m_pViewInfo->GetPlainProperty(kViewShowQuickSearch);
        if (strSearch.IsNotEmpty()) {
            // Used once: gone from the view before the search runs.
            m_pViewInfo->RemovePlainProperty(kViewShowQuickSearch);
            SelectMatching(strSearch);
        }
    }
    return 1;
}

int CZNFileListCtrl::SelectFiles(const CMediaInfoArray& files, bool bShow)
{
    // The keys go into a hash map so that one pass over the rows is enough. The order of the given
    // files does not matter, and a file listed in several rows is selected in each of them.
    CHashMap<int, uintptr_t> setKeys(files.GetCount());
    for (int i = 0; i < files.GetCount(); ++i)
        setKeys.SetAt(files.GetKeyAt(i), 1);
    VXItemList items;
    int nLowest = -1;
    for (int nRow = 0; nRow < m_aFiles.GetCount(); ++nRow) {
        if (!setKeys.Contains(m_aFiles.GetKeyAt(nRow)))
            continue;
        if (VXViewItem* pItem = GetFileItem(nRow)) {
            items.push_back(pItem);
            if (nLowest < 0)
                nLowest = nRow;
        }
    }
    {
        // The block ends the update before the caret is set and the row is brought into view.
        VXItemViewUpdate update(*this);
        SetSelection(items, 0, 1, 0, 0);
    }
    if (bShow && nLowest >= 0) {
        SetCaretItem(GetFileItem(nLowest), 1, 0);
        EnsureIndexVisible(nLowest);
    }
    return items.empty() ? 0 : 1;
}

int CZNFileListCtrl::SelectIndexes(const std::vector<int>& anIndexes, bool bShow)
{
    VXItemViewUpdate update(*this);
    SelectAll(0);
    for (int nRow : anIndexes) {
        // The entry -1 selects all rows, and the loop goes on with the entries after it. The
        // return value tells whether entries were given, not whether a row was found for them.
        if (nRow == -1) {
            SelectAll(1);
            continue;
        }
        if (VXViewItem* pItem = GetFileItem(nRow))
            SelectItem(pItem, 1, 1, bShow ? 1 : 0);
    }
    return anIndexes.empty() ? 0 : 1;
}

int CZNFileListCtrl::SelectMatching(const CWString& strText)
{
    int nFirst = -1;
    // The start of the selection must be read before SelectAll(0) clears it; otherwise each call
    // would begin at row 0 and never step on to the next match.
    GetSelectionStart(&nFirst, nullptr);
    const CMediaInfoArray matches = CFileListQuickSearch::FindMatches(m_aFiles, strText);
    CHashMap<int, uintptr_t> setKeys(matches.GetCount());
    for (int i = 0; i < matches.GetCount(); ++i)
        setKeys.SetAt(matches.GetKeyAt(i), 1);
    SelectAll(0);
    const int nRow = FindNextMatchingRow(nFirst, m_aFiles.GetCount(),
                                         [&](int n) { return setKeys.Contains(m_aFiles.GetKeyAt(n)); });
    // Without a match the selection stays cleared and the caret is not moved, but the list still
    // takes the focus.
    if (nRow >= 0) {
        VXViewItem* pItem = GetFileItem(nRow);
        SelectItem(pItem, 0, 1, 1);
        SetCaretItem(pItem, 1, 1);
        EnsureIndexVisible(nRow);
    }
    if (GetHwnd())
        SetFocus(GetHwnd());
    return nRow >= 0 ? 1 : 0;
}

int CZNFileListCtrl::SetQuickSearch(const CWString& strText, CWStringArray& aWords)
{
    QuickSearch().Set(m_aFiles, strText, aWords);
    return 1;
}

int CZNFileListCtrl::IsQuickSearchMatch(int nRow)
{
    // The range check comes first, so GetKeyAt is not reached with a row outside the list.
    return nRow >= 0 && nRow < m_aFiles.GetCount() && QuickSearch().IsMatch(m_aFiles.GetKeyAt(nRow)) ? 1 : 0;
}

int CZNFileListCtrl::ClearQuickSearch()
{
    QuickSearch().Clear();
    return 1;
}

void CZNFileListCtrl::SplitFindText(const CWString& strText, CWStringArray& words)
{
    // An empty text drops the current matches and words instead of being searched for.
    if (strText.IsEmpty()) {
        ClearQuickSearch();
        words.RemoveAll();
        return;
    }
    SetQuickSearch(strText, words);
}

int CZNFileListCtrl::ItemMatches(VXViewItem* pItem, const CWString& /*strText*/)
{
    // The text is ignored: the answer comes from the matches of the last SetQuickSearch, so
    // SplitFindText has to run with the wanted text before items are tested.
    return IsQuickSearchMatch(GetItemFileIndex(pItem));
}
