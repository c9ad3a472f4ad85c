// Virtual rows of VXItemView: the row set, and the transient records that stand for the rows
// the list levels look at.

#include <algorithm>
#include <bit>

#include "ui/framework/ItemView.h"

namespace {

// Keeps the state of virtual rows: a bit set holds the selection of every row, while item records
// exist just for rows that were looked up. GetRowItem makes a record on first demand and copies
// the row's selection bit into its flag; SelectRows changes the bits first and then brings the
// live records into line. The record map is keyed by m_nVisibleIndex, so resizing and removing
// rows must keep key, index and bit position together. Idle records can be released at no loss,
// because the bit set remembers their selection.
const VXRowSet kItemViewRowsEmpty;

constexpr uint64_t ItemViewRowsMaskFrom(int nBit)
{
    // nBit must be 0 to 63, since shifting a 64-bit value by 64 is undefined; callers that need
    // the bits after bit 63 handle that case themselves.
    return ~uint64_t{0} << nBit;
}

} // namespace

// ---------------------------------------------------------------------------------------
// VXRowSet

void VXRowSet::Resize(int nSize)
{
    nSize = std::max(nSize, 0);
    if (nSize < m_nSize) {
        // Clearing the tail while m_nSize is still the old size keeps m_nCount right and leaves no
        // set bit past the end. Shrinking 130 to 70 clears rows 70 to 129 and keeps two words;
        // growing again then shows unselected rows.
        SetRange(nSize, m_nSize - 1, false);
    }
    m_a.resize((static_cast<size_t>(nSize) + 63) / 64, 0);
    m_nSize = nSize;
}

// Returns true only when the bit really changed, so m_nCount moves by one per change; a row out of
// range is ignored.
bool VXRowSet::Set(int nRow, bool bOn)
{
    if (nRow < 0 || nRow >= m_nSize)
        return false;
    uint64_t& n = m_a[static_cast<size_t>(nRow) >> 6];
    const uint64_t nBit = uint64_t{1} << (nRow & 63);
    if (((n & nBit) != 0) == bOn)
        return false;
    n ^= nBit;
    m_nCount += bOn ? 1 : -1;
    return true;
}

// Both ends are inclusive and clipped to the set; the result is the number of bits that flipped.
// For rows 60 to 130 the three words are masked to 4, 64 and 3 bits, so at most 71 flip.
int VXRowSet::SetRange(int nFirst, int nLast, bool bOn)
{
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, m_nSize - 1);
    if (nFirst > nLast)
        return 0;
    int nChanged = 0;
    const size_t nFirstWord = static_cast<size_t>(nFirst) >> 6;
    const size_t nLastWord = static_cast<size_t>(nLast) >> 6;
    for (size_t w = nFirstWord; w <= nLastWord; ++w) {
        uint64_t nMask = ~uint64_t{0};
        if (w == nFirstWord)
            nMask &= ItemViewRowsMaskFrom(nFirst & 63);
        if (w == nLastWord && (nLast & 63) != 63)
            nMask &= ~ItemViewRowsMaskFrom((nLast & 63) + 1);
        const uint64_t nOld = m_a[w];
        m_a[w] = bOn ? nOld | nMask : nOld & ~nMask;
        nChanged += std::popcount(nOld ^ m_a[w]);
    }
    m_nCount += bOn ? nChanged : -nChanged;
    return nChanged;
}

void VXRowSet::Clear()
{
    if (m_nCount)
        std::fill(m_a.begin(), m_a.end(), 0);
    m_nCount = 0;
}

int VXRowSet::Next(int nFrom) const
{
    nFrom = std::max(nFrom, 0);
    if (nFrom >= m_nSize || m_nCount == 0)
        return -1;
    size_t w = static_cast<size_t>(nFrom) >> 6;
    // Bits below nFrom are masked off in the first word only. With rows 3 and 130 set, Next(65)
    // finds word 1 empty, then bit 2 of word 2, and returns 130. Bits past the size are zero, so
    // the result needs no range check.
    uint64_t n = m_a[w] & ItemViewRowsMaskFrom(nFrom & 63);
    while (n == 0) {
        if (++w >= m_a.size())
            return -1;
        n = m_a[w];
    }
    return static_cast<int>(w * 64 + static_cast<size_t>(std::countr_zero(n)));
}

int VXRowSet::Prev(int nFrom) const
{
    nFrom = std::min(nFrom, m_nSize - 1);
    if (nFrom < 0 || m_nCount == 0)
        return -1;
    size_t w = static_cast<size_t>(nFrom) >> 6;
    uint64_t n = m_a[w] & ((nFrom & 63) == 63 ? ~uint64_t{0} : ~ItemViewRowsMaskFrom((nFrom & 63) + 1));
    while (n == 0) {
        // The test reads w before the decrement, so word 0 is still searched and the unsigned
        // index is never used after it wraps.
        if (w-- == 0)
            return -1;
        n = m_a[w];
    }
    return static_cast<int>(w * 64 + 63 - static_cast<size_t>(std::countl_zero(n)));
}

void VXRowSet::Erase(int nRow)
{
    if (nRow < 0 || nRow >= m_nSize)
        return;
    // The count must be settled before the shift below overwrites the row's bit.
    if (Test(nRow))
        --m_nCount;
    const size_t nWord = static_cast<size_t>(nRow) >> 6;
    const int nBit = nRow & 63;
    // The word of the row keeps its lower bits and shifts the upper ones down; each later
    // word hands its lowest bit to the word before.
    const uint64_t nLow = nBit ? m_a[nWord] & ~ItemViewRowsMaskFrom(nBit) : 0;
    // Erasing row 2 from rows 1, 2 and 5 keeps bit 1 as the low part; the shift moves bit 5 to 4,
    // and the mask drops what fell below bit 2, which leaves rows 1 and 4.
    const uint64_t nHigh = nBit == 63 ? 0 : (m_a[nWord] >> 1) & ItemViewRowsMaskFrom(nBit);
    m_a[nWord] = nLow | nHigh;
    for (size_t w = nWord + 1; w < m_a.size(); ++w) {
        m_a[w - 1] |= (m_a[w] & 1) << 63;
        m_a[w] >>= 1;
    }
    --m_nSize;
    m_a.resize((static_cast<size_t>(m_nSize) + 63) / 64);
}

// ---------------------------------------------------------------------------------------
// VXItemView: virtual rows

void VXItemView::SetVirtualRows(int bVirtual)
{
    if ((bVirtual != 0) == IsVirtualRows())
        return;
    VXItemViewUpdate update(*this);
    // The records live in m_spVirtual, so they are released here, before the reset below can
    // destroy the map that leads to them.
    if (m_spVirtual)
        SetVirtualRowCount(0);
    DeleteAllItems();
    if (bVirtual)
        m_spVirtual = std::make_unique<CVirtualRows>();
    else
        m_spVirtual.reset();
    MarkDirty(kDirtyDelete);
}

void VXItemView::ReleaseRowItem(VXViewItem* pItem)
{
    // The erase uses the item's index as the key, so it must come before Release and before any
    // renumbering. It also invalidates the map iterator at that entry, which is why callers gather
    // items first and release them in a second loop.
    m_spVirtual->items.erase(pItem->m_nVisibleIndex);
    pItem->Release();
}

void VXItemView::SetVirtualRowCount(int nCount)
{
    if (!m_spVirtual)
        return;
    m_threadChecker.Check();
    nCount = std::max(nCount, 0);
    VXItemViewUpdate update(*this);
    const int nOld = m_nItemCount;
    if (nCount < nOld) {
        std::vector<VXViewItem*> aGone;
        for (const auto& [nRow, pItem] : m_spVirtual->items)
            if (nRow >= nCount)
                aGone.push_back(pItem);
        for (VXViewItem* pItem : aGone)
            ReleaseRowItem(pItem);
        // Asked before Resize, which would already have cleared the bits of the rows that go.
        if (m_spVirtual->selection.Next(nCount) >= 0)
            MarkDirty(kDirtySelection);
        MarkDirty(kDirtyDelete);
    } else if (nCount > nOld) {
        MarkDirty(kDirtyInsert);
    }
    m_spVirtual->selection.Resize(nCount);
    m_nItemCount = nCount;
    m_nHiddenCount = 0;
}

VXViewItem* VXItemView::FindRowItem(int nRow) const
{
    if (!m_spVirtual)
        return nullptr;
    const auto it = m_spVirtual->items.find(nRow);
    return it == m_spVirtual->items.end() ? nullptr : it->second;
}

// Finds the row's record or makes it, so a plain look-up can grow the cache; use FindRowItem to
// look without making one. Null means no virtual mode, a row out of range or a failed NewItem.
VXViewItem* VXItemView::GetRowItem(int nRow) const
{
    if (!m_spVirtual || nRow < 0 || nRow >= m_nItemCount)
        return nullptr;
    if (VXViewItem* pItem = FindRowItem(nRow))
        return pItem;
    // Looking a row up makes its record: the walks and look-ups that hand out records are
    // const, the records are the view's cache.
    auto& self = const_cast<VXItemView&>(*this);
    VXViewItem* pItem = self.NewItem(m_spRoot.get());
    if (!pItem)
        return nullptr;
    pItem->m_pParent = m_spRoot.get();
    pItem->m_nVisibleIndex = nRow;
    pItem->m_nVisibleBefore = nRow;
    if (m_spVirtual->selection.Test(nRow))
        pItem->m_nFlags |= kItemSelected;
    m_spVirtual->items.emplace(nRow, pItem);
    ++m_spVirtual->nMade;
    self.m_setLive.Insert(pItem);
    // The record is in the map by now, so a look-up of the same row during placing finds it and
    // makes no second one.
    self.PlaceRowItem(pItem);
    return pItem;
}

VXViewItem* VXItemView::StepRowItem(const VXViewItem* pItem, int nDelta) const
{
    // A null item starts from the end the step comes from: the first row for a positive delta,
    // otherwise the last. An empty view gives null either way.
    if (!pItem)
        return GetRowItem(nDelta > 0 ? 0 : m_nItemCount - 1);
    if (pItem == m_spRoot.get())
        return nullptr;
    // The sum is made in 64 bits so that a large delta cannot overflow before the range test.
    const int64_t nRow = static_cast<int64_t>(pItem->m_nVisibleIndex) + nDelta;
    return nRow >= 0 && nRow < m_nItemCount ? GetRowItem(static_cast<int>(nRow)) : nullptr;
}

int VXItemView::IsRowSelected(int nRow) const
{
    return m_spVirtual && m_spVirtual->selection.Test(nRow) ? 1 : 0;
}

// The reference points into m_spVirtual, so it must not be held across SetVirtualRows, which can
// destroy that set.
const VXRowSet& VXItemView::GetRowSelection() const
{
    return m_spVirtual ? m_spVirtual->selection : kItemViewRowsEmpty;
}

int VXItemView::SelectRows(int nFirst, int nLast, int bSelect, int bKeepOthers)
{
    if (!m_spVirtual || m_nInSetSelection)
        return 0;
    m_threadChecker.Check();
    if (nFirst > nLast)
        std::swap(nFirst, nLast);
    ++m_nInSetSelection;
    int nChanged = 0;
    {
        VXItemViewUpdate update(*this);
        VXRowSet& selection = m_spVirtual->selection;
        if (!bKeepOthers) {
            // Only the rows outside the range: clearing and setting the same bit again is no change.
            nChanged += selection.SetRange(0, nFirst - 1, false);
            // With rows 2 to 4 selected, choosing 3 to 6 clears one row here and sets two below,
            // so nChanged is 3. A range that starts at row 0 makes the first call 0 to -1, which
            // is empty.
            nChanged += selection.SetRange(nLast + 1, m_nItemCount - 1, false);
        }
        nChanged += selection.SetRange(nFirst, nLast, bSelect != 0);
        if (nChanged) {
            for (const auto& [nRow, pItem] : m_spVirtual->items) {
                if (selection.Test(nRow))
                    pItem->m_nFlags |= kItemSelected;
                else
                    pItem->m_nFlags &= ~kItemSelected;
            }
            MarkDirty(kDirtySelection);
            // m_nInSetSelection is still raised, so a handler that calls SelectRows or
            // SetSelection gets 0 and changes nothing.
            OnSelectionChanged();
        }
    }
    --m_nInSetSelection;
    return nChanged ? 1 : 0;
}

void VXItemView::RemoveVirtualRow(int nRow)
{
    if (!m_spVirtual || nRow < 0 || nRow >= m_nItemCount)
        return;
    VXItemViewUpdate update(*this);
    if (VXViewItem* pItem = FindRowItem(nRow))
        ReleaseRowItem(pItem);
    // The later records move up with their rows.
    std::vector<VXViewItem*> aMoved;
    // All later records leave the map before one goes back in; moving them one at a time could hit
    // a key that the next record still holds.
    for (auto it = m_spVirtual->items.begin(); it != m_spVirtual->items.end();) {
        if (it->first > nRow) {
            aMoved.push_back(it->second);
            it = m_spVirtual->items.erase(it);
        } else {
            ++it;
        }
    }
    for (VXViewItem* pItem : aMoved) {
        --pItem->m_nVisibleIndex;
        pItem->m_nVisibleBefore = pItem->m_nVisibleIndex;
        m_spVirtual->items.emplace(pItem->m_nVisibleIndex, pItem);
    }
    m_spVirtual->selection.Erase(nRow);
    --m_nItemCount;
    MarkDirty(kDirtyDelete);
}

void VXItemView::ReleaseIdleRows()
{
    if (!m_spVirtual)
        return;
    std::vector<VXViewItem*> aIdle;
    for (const auto& [nRow, pItem] : m_spVirtual->items) {
        // These four pointers are held by the view itself, so releasing their records would leave
        // them dangling.
        if (pItem == m_pCaretItem || pItem == m_pAnchorItem || pItem == m_pRangeEndItem || pItem == m_pCurrentItem)
            continue;
        if (IsRowInView(nRow) || IsItemInUse(pItem))
            continue;
        aIdle.push_back(pItem);
    }
    for (VXViewItem* pItem : aIdle)
        ReleaseRowItem(pItem);
}

void VXItemView::ReleaseIdleRow(VXViewItem* pItem)
{
    // Only the record registered for its row passes; the root or an item from elsewhere is left
    // alone. The test reads the item, so it must still be alive.
    if (!m_spVirtual || !pItem || FindRowItem(pItem->m_nVisibleIndex) != pItem)
        return;
    if (pItem == m_pCaretItem || pItem == m_pAnchorItem || pItem == m_pRangeEndItem || pItem == m_pCurrentItem ||
        IsRowInView(pItem->m_nVisibleIndex) || IsItemInUse(pItem))
        return;
    ReleaseRowItem(pItem);
}

int VXItemView::GetLiveRowCount() const
{
    return m_spVirtual ? static_cast<int>(m_spVirtual->items.size()) : 0;
}
