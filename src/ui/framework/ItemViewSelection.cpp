// The selection model of VXItemView: selected items, caret, anchor and range, the
// expanding and collapsing that follows the selection, stepping and type-ahead.

#include <algorithm>
#include <unordered_set>

#include "core/CharCase.h"
#include "system/tools/StringHelper.h"
#include "ui/framework/ItemView.h"

// Changes and reads the selection for both kinds of view: tree items carry a flag, while virtual
// rows have a bit set that their live records mirror. SetSelection is the central path: it clears
// the other items, asks CanSelectItems about single selection, and sends the named items through
// ChangeItemSelection, which can be vetoed and also moves the anchor and the automatic expansion.
// m_nInSetSelection blocks re-entry from callbacks, and m_pCurrentItem tells the loops whether a
// callback removed the item at hand. SelectRange extends from the anchor that the last single
// selection left. The stepping and prefix search only find items; their callers select them.
int VXItemView::CanSelectItems(const VXItemList& items)
{
    if (!m_bSingleSelect)
        return 1;
    size_t nSelected = items.size();
    if (m_spVirtual) {
        nSelected += static_cast<size_t>(m_spVirtual->selection.GetCount());
        // Items that are already selected were counted twice, in the list and in the bit set. With
        // A and B selected and A asked for, 1 + 2 - 1 gives 2, so the request is refused.
        for (const VXViewItem* pItem : items)
            if (pItem && pItem->IsSelected())
                --nSelected;
        return nSelected > 1 ? 0 : 1;
    }
    // The walk ends as soon as the count passes one, since more cannot change the answer.
    for (VXViewItem* p = NextItem(nullptr, 1, 0); p && nSelected <= 1; p = NextItem(p, 1, 0))
        if (p->IsSelected() && std::find(items.begin(), items.end(), p) == items.end())
            ++nSelected;
    return nSelected > 1 ? 0 : 1;
}

// Returns 1 when the change went through, 0 when nothing was to do or AllowSelect refused. An item
// with kItemReselect runs the whole path even if it is selected already.
int VXItemView::ChangeItemSelection(VXViewItem* pItem, int nSelect, int bSingle, int bEnsureVisible, intptr_t nExtra)
{
    if (pItem->IsSelected() == (nSelect != 0)) {
        if (!nSelect)
            return 0;
        if (!pItem->HasFlag(kItemReselect)) {
            // Choosing an item that is already selected changes no selection but still restarts
            // ranges from it.
            if (bSingle)
                m_pAnchorItem = m_pRangeEndItem = pItem;
            return 0;
        }
    }
    if (!AllowSelect(pItem, nSelect, nExtra))
        return 0;
    if (nSelect)
        pItem->m_nFlags |= kItemSelected;
    else
        pItem->m_nFlags &= ~kItemSelected;
    // The bit must follow the flag: the record may be released later, and a new one takes its flag
    // from the bit.
    if (m_spVirtual)
        m_spVirtual->selection.Set(pItem->m_nVisibleIndex, nSelect != 0);
    MarkDirty(kDirtySelection);

    // Items that an earlier selection expanded collapse again unless they lead to this one.
    for (size_t i = m_aAutoExpanded.size(); i-- > 0;) {
        // Expanded items are remembered by path, not by pointer, so an entry whose item has gone
        // is simply not found and gets dropped. Walking backwards keeps the indexes still to come
        // valid after an erase.
        VXViewItem* pFound = FindItemByPathList(m_aAutoExpanded[i], 0);
        if (pFound && (pFound == pItem || IsDescendant(pItem, pFound)))
            continue;
        if (pFound && m_bAutoCollapse)
            ExpandItem(pFound, 0, 0);
        m_aAutoExpanded.erase(m_aAutoExpanded.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (m_bAutoExpandSelection && nSelect) {
        // Climbs from the item to its top-level ancestor, so a selected item inside collapsed
        // parents has each of them offered for expansion.
        for (VXViewItem* p = pItem; p && p != m_spRoot.get(); p = p->m_pParent) {
            // Only an item that could expand is offered: selecting every row of a flat list
            // must not cost a call per row.
            const bool bCanExpand = !p->IsExpanded() && (p->GetChildCount() > 0 || p->HasFlag(kItemExpandable));
            if (bCanExpand && CanAutoExpand(p) && ExpandItem(p, 1, 0)) {
                CWStringArray path;
                // Stored only when ExpandItem reports success, so an item that was open beforehand
                // is not collapsed by a later selection.
                GetItemPathList(path, p, 0);
                m_aAutoExpanded.push_back(std::move(path));
            }
        }
    }
    if (pItem->IsTile())
        CollapseRowSiblings(pItem, nullptr);
    if (bEnsureVisible && nSelect && bSingle)
        EnsureItemVisible(pItem, 1, 0);
    // Changes of several items leave the anchor where it is, so SelectRange can be called
    // repeatedly with new ends and still start from the same item.
    if (nSelect && bSingle)
        m_pAnchorItem = m_pRangeEndItem = pItem;
    return 1;
}

// nMode 1 selects the items, 0 deselects and -1 toggles them. Toggling leaves the other items
// alone even without bKeepOthers; mode 0 without bKeepOthers clears the others and does not touch
// the named ones.
int VXItemView::SetSelection(const VXItemList& items, int bKeepOthers, int nMode, int bEnsureVisible, intptr_t nExtra)
{
    m_threadChecker.Check();
    if (m_nInSetSelection)
        return 0;
    ++m_nInSetSelection;
    int nChanged = 0;
    {
        VXItemViewUpdate update(*this);
        if (!bKeepOthers && nMode != -1 && m_spVirtual) {
            // The other rows' bits go at once; the records alive follow them.
            VXRowSet keep;
            keep.Resize(m_nItemCount);
            for (const VXViewItem* pItem : items)
                if (pItem && m_spVirtual->selection.Test(pItem->m_nVisibleIndex))
                    keep.Set(pItem->m_nVisibleIndex, true);
            // keep holds only rows that were selected before, so equal counts mean equal sets and
            // nothing is to be cleared. Named rows that are not selected yet get their bits in the
            // loop further down.
            if (keep.GetCount() != m_spVirtual->selection.GetCount()) {
                m_spVirtual->selection = std::move(keep);
                for (const auto& [nRow, pItem] : m_spVirtual->items)
                    if (!m_spVirtual->selection.Test(nRow))
                        pItem->m_nFlags &= ~kItemSelected;
                MarkDirty(kDirtySelection);
                nChanged = 1;
            }
        } else if (!bKeepOthers && nMode != -1) {
            // The hash set keeps the test per item cheap; searching the list for every selected
            // item would grow with the product of both counts.
            std::unordered_set<const VXViewItem*> setKeep(items.begin(), items.end());
            for (VXViewItem* p = NextItem(nullptr, 1, 0); p; p = NextItem(p, 1, 0)) {
                if (!p->IsSelected() || setKeep.count(p))
                    continue;
                m_pCurrentItem = p;
                nChanged |= ChangeItemSelection(p, 0, 0, bEnsureVisible, 0);
                if (!m_pCurrentItem)
                    break; // removed by a callback; the walk cannot go on from it
            }
        }
        // Deselecting the others alone leaves the array's own items as they are.
        const bool bOthersOnly = !bKeepOthers && nMode == 0;
        // The others are deselected by now, so in single selection a new item can replace the old
        // one. Mode 0 skips the check because deselecting cannot select too many.
        if (!bOthersOnly && (nMode == 0 || CanSelectItems(items))) {
            const int bSingle = items.size() == 1 ? 1 : 0;
            for (VXViewItem* pItem : items) {
                if (!pItem)
                    continue;
                int nSelect = nMode == -1 ? (pItem->IsSelected() ? 0 : 1) : nMode;
                // A hidden item is deselected whatever the mode asks, so it cannot stay in the
                // selection unseen.
                if (pItem->IsHidden())
                    nSelect = 0;
                m_pCurrentItem = pItem;
                nChanged |= ChangeItemSelection(pItem, nSelect, bSingle, bEnsureVisible, nExtra);
                if (!m_pCurrentItem)
                    break;
            }
        }
        m_pCurrentItem = nullptr;
        // One notice covers the whole call, and it goes out while the re-entry guard is still up.
        if (nChanged)
            OnSelectionChanged();
    }
    --m_nInSetSelection;
    return nChanged;
}

// A null item makes an empty list: without bKeepOthers, and with nSelect 0 or 1, that clears the
// whole selection.
int VXItemView::SelectItem(VXViewItem* pItem, int bKeepOthers, int nSelect, int bEnsureVisible, intptr_t nExtra)
{
    VXItemList items;
    if (pItem)
        items.push_back(pItem);
    return SetSelection(items, bKeepOthers, nSelect, bEnsureVisible, nExtra);
}

int VXItemView::SelectRange(VXViewItem* pItem, int bKeepOthers)
{
    if (!pItem)
        return 0;
    // Without a valid anchor there is no range, so the item is selected alone and can become the
    // anchor for the next call.
    if (!ValidateItem(m_pAnchorItem))
        return SelectItem(pItem, 0, 1, 1, 0);
    VXItemViewUpdate update(*this);
    m_pRangeEndItem = pItem;
    if (m_spVirtual) {
        const int nResult = SelectRows(m_pAnchorItem->m_nVisibleIndex, pItem->m_nVisibleIndex, 1, bKeepOthers);
        EnsureItemVisible(m_pRangeEndItem, 1, 0);
        return nResult;
    }
    VXViewItem* pFirst = m_pAnchorItem;
    VXViewItem* pLast = pItem;
    // The walk below only goes forward, so the end with the lower visible index has to come first.
    if (GetItemIndex(pFirst) > GetItemIndex(pLast))
        std::swap(pFirst, pLast);
    VXItemList range;
    for (VXViewItem* p = pFirst; p; p = NextItem(p, 0, 0)) {
        range.push_back(p);
        if (p == pLast)
            break;
    }
    const int nResult = SetSelection(range, bKeepOthers, 1, 1, 0);
    EnsureItemVisible(m_pRangeEndItem, 1, 0);
    return nResult;
}

int VXItemView::SelectAll(int bSelect)
{
    // An empty list in mode 0 without bKeepOthers deselects everything.
    if (!bSelect)
        return SetSelection(VXItemList(), 0, 0, 1, 0);
    // SetSelection refuses to run inside itself, so the scratch list is never in use here.
    if (m_nInSetSelection)
        return 0;
    // In an empty view the range 0 to -1 is swapped to -1 to 0 and then clipped to nothing, so the
    // result is 0.
    if (m_spVirtual)
        return SelectRows(0, m_nItemCount - 1, 1, 1);
    // The list of every item is kept between calls: a million rows need not fault in
    // fresh pages each time.
    m_aSelectAllScratch.clear();
    m_aSelectAllScratch.reserve(static_cast<size_t>(m_nItemCount));
    for (VXViewItem* p = NextItem(nullptr, 1, 0); p; p = NextItem(p, 1, 0))
        m_aSelectAllScratch.push_back(p);
    const int nResult = SetSelection(m_aSelectAllScratch, 1, 1, 1, 0);
    // Clearing drops the item pointers, which could outlive their items, but keeps the capacity
    // for the next call.
    m_aSelectAllScratch.clear();
    return nResult;
}

int VXItemView::SelectItemByPath(const CWString& strPath)
{
    VXViewItem* pItem = FindItemByPath(strPath, u'\\');
    return pItem ? SelectItem(pItem, 0, 1, 1, 0) : 0;
}

int VXItemView::MoveSelection(int nDelta)
{
    VXViewItem* pItem = GetNextSelectedItem(nullptr, 1);
    if (!pItem)
        return 0;
    // StepItems stops at the last item it can reach, so a delta past either end selects that item.
    return SelectItem(StepItems(pItem, nDelta), 0, 1, 1, 0);
}

int VXItemView::SetCaretItem(VXViewItem* pItem, int bKeepOthers, int bEnsureVisible)
{
    // Without a separate caret the selection plays that part: m_pCaretItem stays null, and setting
    // the caret selects the item if it is not selected yet.
    if (!m_bSeparateCaret) {
        m_pCaretItem = nullptr;
        if (pItem && !pItem->IsSelected())
            return SelectItem(pItem, bKeepOthers, 1, 1, 0);
        return 0;
    }
    if (pItem == m_pCaretItem)
        return 0;
    VXItemViewUpdate update(*this);
    m_pCaretItem = pItem;
    if (pItem && bEnsureVisible)
        EnsureItemVisible(pItem, 0, 0);
    MarkDirty(kDirtySelection);
    return 1;
}

// With bSingle, a selection of two or more items gives null, so a caller can tell one clear choice
// from several.
VXViewItem* VXItemView::GetFirstSelectedItem(int bSingle) const
{
    VXViewItem* pFirst = GetNextSelectedItem(nullptr, 0);
    if (pFirst && bSingle && GetNextSelectedItem(pFirst, 0))
        return nullptr;
    return pFirst;
}

VXViewItem* VXItemView::GetNextSelectedItem(VXViewItem* pItem, int bAll) const
{
    // The search resumes at the row after pItem. When no row is left, Next returns -1, which
    // GetRowItem turns into null.
    if (m_spVirtual)
        return GetRowItem(m_spVirtual->selection.Next(pItem ? pItem->m_nVisibleIndex + 1 : 0));
    for (VXViewItem* p = NextItem(pItem, bAll, 0); p; p = NextItem(p, bAll, 0))
        if (p->IsSelected())
            return p;
    return nullptr;
}

int VXItemView::GetSelectedItems(VXItemList& items) const
{
    items.clear();
    if (m_spVirtual) {
        items.reserve(static_cast<size_t>(m_spVirtual->selection.GetCount()));
        // Each selected row gets a live record here, so a large selection fills the cache;
        // GetSelectedCount reads the bit set and makes none.
        for (int nRow = m_spVirtual->selection.Next(0); nRow >= 0; nRow = m_spVirtual->selection.Next(nRow + 1))
            items.push_back(GetRowItem(nRow));
        return static_cast<int>(items.size());
    }
    for (VXViewItem* p = NextItem(nullptr, 1, 0); p; p = NextItem(p, 1, 0))
        if (p->IsSelected())
            items.push_back(p);
    return static_cast<int>(items.size());
}

int VXItemView::GetSelectedCount(int bFallbackToAll) const
{
    int nCount = 0;
    if (m_spVirtual)
        nCount = m_spVirtual->selection.GetCount();
    else
        for (VXViewItem* p = NextItem(nullptr, 1, 0); p; p = NextItem(p, 1, 0))
            if (p->IsSelected())
                ++nCount;
    // With nothing selected, the fallback counts every item that is not hidden, for commands that
    // then act on the whole list.
    if (nCount == 0 && bFallbackToAll)
        return m_nItemCount - m_nHiddenCount;
    return nCount;
}

int VXItemView::IsOnlySelected(const VXViewItem* pItem) const
{
    if (!pItem || !pItem->IsSelected())
        return 0;
    // The item is known to be selected, so a count of one can only mean this item.
    if (m_spVirtual)
        return m_spVirtual->selection.GetCount() == 1 ? 1 : 0;
    for (VXViewItem* p = NextItem(nullptr, 1, 0); p; p = NextItem(p, 1, 0))
        if (p != pItem && p->IsSelected())
            return 0;
    return 1;
}

int VXItemView::HasSelectionInSubtree(const VXViewItem* pItem, int bDeep) const
{
    if (!pItem)
        return 0;
    if (pItem->IsSelected())
        return 1;
    // Without bDeep only the item's own flag counts; otherwise the recursion stops at the first
    // selected descendant.
    if (!bDeep || !pItem->m_spChildren)
        return 0;
    for (const VXViewItem* pChild : *pItem->m_spChildren)
        if (HasSelectionInSubtree(pChild, 1))
            return 1;
    return 0;
}

CWString VXItemView::GetFirstSelectedText() const
{
    return GetItemTextOf(GetFirstSelectedItem(0), 0);
}

// ---------------------------------------------------------------------------------------
// Navigation

VXViewItem* VXItemView::StepItems(VXViewItem* pItem, int nCount) const
{
    if (nCount == 0 || !pItem)
        return nullptr;
    VXViewItem* pReached = pItem;
    for (int i = 0; i < std::abs(nCount); ++i) {
        VXViewItem* pNext = nCount > 0 ? NextItem(pReached, 0, 1) : PrevItem(pReached, 0, 1);
        // Running out of items ends the steps early: ten steps down from the third-last item
        // return the last one. If no step is possible, the result is the starting item itself.
        if (!pNext || pNext == m_spRoot.get())
            break;
        pReached = pNext;
    }
    return pReached;
}

VXViewItem* VXItemView::StepRows(int nCount, VXViewItem* pItem) const
{
    if (nCount == 0 || !pItem)
        return nullptr;
    VXViewItem* pCounted = pItem;
    int nSteps = 0;
    for (VXViewItem* p = pItem; nSteps < std::abs(nCount);) {
        p = nCount > 0 ? NextItem(p, 0, 1) : PrevItem(p, 0, 1);
        if (!p || p == m_spRoot.get())
            break;
        // A step counts only in another row at the starting column. In three columns, two steps
        // from row 0, column 1 pass over the other cells, count row 1 and return row 2, column 1.
        // If the last line has no such column, the last counted item stays the result.
        if (p->m_nRow != pCounted->m_nRow && p->m_nColumn == pCounted->m_nColumn) {
            pCounted = p;
            ++nSteps;
        }
    }
    return pCounted;
}

int VXItemView::MatchesPrefix(const CWString& strText, VXViewItem* pItem)
{
    if (!pItem || strText.IsEmpty())
        return 0;
    const CWString strItem = pItem->GetText(0);
    if (strItem.GetLength() < strText.GetLength())
        return 0;
    // The item text is cut to the length of the typed text, so comparing the two for equality
    // tests a prefix. The check above ensures that it is long enough.
    const std::u16string_view svStart = strItem.View().substr(0, static_cast<size_t>(strText.GetLength()));
    if (CStringHelper* pHelper = GetStringHelper())
        return pHelper->CompareNames(svStart, strText.View()) == 0 ? 1 : 0;
    return CompareNoCaseUnits(svStart, strText.View()) == 0 ? 1 : 0;
}

VXViewItem* VXItemView::FindNextByPrefix(VXViewItem* pItem, const CWString& strText)
{
    if (strText.IsEmpty())
        return nullptr;
    const int bAll = m_bFindInCollapsed;
    const auto next = [&](VXViewItem* p) {
        // With m_bFindInCollapsed the search also enters collapsed items, so their children are
        // prepared before the step that may go down to them.
        if (bAll && p && !p->IsExpanded())
            PrepareChildren(p, 1);
        return NextItem(p, bAll, 0);
    };
    // One character looks past the current item; more keep a still-matching one.
    VXViewItem* pFirstTested = pItem && strText.GetLength() == 1 ? next(pItem) : pItem;
    bool bWrapped = false;
    if (!pFirstTested) {
        // Stepping past the last item already used up the one wrap. A null pItem starts at the top
        // with the wrap still to come.
        bWrapped = pItem != nullptr;
        pFirstTested = GetFirstItem();
    }
    for (VXViewItem* p = pFirstTested; p;) {
        if (MatchesPrefix(strText, p))
            return p;
        p = next(p);
        if (!p) {
            if (bWrapped)
                return nullptr;
            bWrapped = true;
            p = GetFirstItem();
        }
        // Back at the first tested item, every item has been tried. With one character the current
        // item comes last in the circle, so it is found again when it is the only match.
        if (p == pFirstTested)
            return nullptr;
    }
    return nullptr;
}
