/*
 * Keeps a tree of items under an invisible root and offers insertion, deletion, walks, expansion,
 * check states and sorting on it. Each parent owns its children in an array, while sibling links
 * mirror the array's order for the walks; changes must keep both in step. Live items are also held
 * in a hash set, and running counts follow each insertion and deletion. Changes mark dirty flags
 * inside nested batches, and the end of a batch flushes them when the view allows it. With virtual
 * rows the tree paths are mostly bypassed and rows come from a count.
 */
#include "ui/framework/ItemView.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>

#include "core/CharCase.h"
#include "core/TextFormat.h"
#include "library/search/ParallelSorter.h"
#include "system/modules/IToolsImage.h"
#include "system/tools/StringHelper.h"
#include "ui/framework/ItemViewLayout.h"
#include "ui/framework/SkinMetrics.h"

namespace {

constexpr size_t kItemViewPoolBlock = 65536;
constexpr int kItemViewIndent = 14;
constexpr int kItemViewFlatIndent = 4;
constexpr int kItemViewMaxDesiredWidth = 640;
constexpr int kItemViewTextPadding = 44;
constexpr size_t kItemViewLiveSetMinSize = 64;

// Marks a slot whose entry was erased. Items are aligned objects, so none can have the address 1.
const VXViewItem* const kItemViewTombstone = reinterpret_cast<const VXViewItem*>(uintptr_t{1});

void ItemViewReleaseRoot(VXViewItem* pRoot)
{
    if (pRoot)
        pRoot->Release();
}

// The locale-aware comparison of the string service; an ordinal one ignoring case
// without it.
int ItemViewCompareTexts(std::u16string_view a, std::u16string_view b, int nOption)
{
    if (CStringHelper* pHelper = GetStringHelper())
        return pHelper->Compare(a, b, -1, nOption);
    return CompareNoCaseUnits(a, b);
}

// The standard item carved from the view's pool: ending it hands its memory back there.
class CItemViewPooledItem final : public VXTreeItem {
public:
    using VXTreeItem::VXTreeItem;
    void Release() override
    {
        // Read before the destructor runs, since the member is gone afterwards. The destructor
        // still reports to the view, so the memory goes back last.
        VXItemView* pView = m_pView;
        this->~CItemViewPooledItem();
        pView->RecycleItemMemory(this);
    }
};

// Adapts the view's CompareItems to the sorter; it holds a reference, so the view must outlive the
// sort.
class CItemViewComparator final : public IParallelSortComparator<VXViewItem*> {
public:
    explicit CItemViewComparator(VXItemView& view) : m_view(view) {}
    int Compare(VXViewItem* const* pA, VXViewItem* const* pB) override { return m_view.CompareItems(*pA, *pB); }

private:
    VXItemView& m_view;
};

} // namespace

// ---------------------------------------------------------------------------------------
// VXItemArray

VXViewItem* VXItemArray::Detach(int nIndex)
{
    // The index must be valid, it is not checked. The caller takes over the item; the sibling
    // links are left to OnItemRemoved.
    VXViewItem* pItem = m_a[static_cast<size_t>(nIndex)];
    m_a.erase(m_a.begin() + nIndex);
    return pItem;
}

int VXItemArray::IndexOf(const VXViewItem* pItem) const
{
    const auto it = std::find(m_a.begin(), m_a.end(), pItem);
    return it == m_a.end() ? -1 : static_cast<int>(it - m_a.begin());
}

void VXItemArray::RemoveAll()
{
    // Detached first, so an item's destructor never sees a half-emptied array.
    std::vector<VXViewItem*> a;
    a.swap(m_a);
    for (VXViewItem* pItem : a)
        if (pItem)
            pItem->Release();
}

// ---------------------------------------------------------------------------------------
// VXViewItem

VXViewItem::VXViewItem(VXItemView* pView) : m_pView(pView)
{
}

VXViewItem::~VXViewItem()
{
    // Children end first, while this item and its view still exist; each of them reports to the
    // view in its own destructor. The report for this item comes last and still reads its sibling
    // links.
    RemoveAllChildren();
    m_spTexts.reset();
    if (m_pView)
        m_pView->OnItemRemoved(this);
}

void VXViewItem::Release()
{
    // For items from the heap. Pooled items override this, so an item must be ended by Release and
    // not by a plain delete.
    delete this;
}

CWString VXViewItem::GetText(int nColumn) const
{
    if (nColumn == 0)
        return m_strText;
    if (!m_spTexts)
        return CWString();
    for (const auto& [nKey, strText] : *m_spTexts)
        if (nKey == nColumn)
            return strText;
    return CWString();
}

// Column 0 has its own member; the other columns share a small vector sorted by column number,
// which exists only while one of them has text. Setting an empty text therefore removes the entry,
// and the vector with its last entry.
void VXViewItem::SetText(const CWString& strText, int nColumn)
{
    if (nColumn == 0) {
        m_strText = strText;
        return;
    }
    if (strText.IsEmpty()) {
        if (!m_spTexts)
            return;
        auto& a = *m_spTexts;
        a.erase(std::remove_if(a.begin(), a.end(), [&](const auto& entry) { return entry.first == nColumn; }), a.end());
        if (a.empty())
            m_spTexts.reset();
        return;
    }
    if (!m_spTexts)
        m_spTexts = std::make_unique<std::vector<std::pair<int, CWString>>>();
    auto& a = *m_spTexts;
    // Finds the place that keeps the order: with columns 1 and 3 present, column 2 goes in before
    // 3.
    auto it = std::lower_bound(a.begin(), a.end(), nColumn, [](const auto& entry, int n) { return entry.first < n; });
    if (it != a.end() && it->first == nColumn)
        it->second = strText;
    else
        a.insert(it, {nColumn, strText});
}

int VXViewItem::GetDesiredWidth(bool, bool)
{
    return 0;
}

VXItemArray* VXViewItem::GetChildren(bool bCreate, int nReserve)
{
    if (!m_spChildren && bCreate) {
        m_spChildren = std::make_unique<VXItemArray>();
        // The reserve applies only when the array is made here; an existing array is returned as
        // it is.
        if (nReserve > 0)
            m_spChildren->Reserve(nReserve);
    }
    return m_spChildren.get();
}

VXViewItem* VXViewItem::GetChild(int nIndex) const
{
    if (!m_spChildren || nIndex < 0 || nIndex >= m_spChildren->GetCount())
        return nullptr;
    return m_spChildren->GetAt(nIndex);
}

int VXViewItem::GetChildCount() const
{
    return m_spChildren ? m_spChildren->GetCount() : 0;
}

int VXViewItem::RemoveChild(int nIndex)
{
    if (!m_spChildren || nIndex < 0 || nIndex >= m_spChildren->GetCount())
        return 0;
    // The child leaves the array, and an emptied array goes, before the child is released. Its
    // destructor thus sees a parent that no longer lists it.
    VXViewItem* pChild = m_spChildren->Detach(nIndex);
    if (m_spChildren->IsEmpty())
        m_spChildren.reset();
    pChild->Release();
    return 1;
}

void VXViewItem::RemoveAllChildren()
{
    // Moved to a local first: while the children end with it, this item already reports none.
    std::unique_ptr<VXItemArray> spChildren = std::move(m_spChildren);
}

int VXViewItem::GetHeight() const
{
    if (HasFlag(kItemNoRow) || !m_pView)
        return 0;
    // With a line height of 16 a row is 19 high.
    return m_pView->GetLineHeight() + 3;
}

int VXViewItem::GetIndent(const VXListItemView* pView) const
{
    if (!pView)
        return kItemViewIndent;
    // The root is the item without a parent, so a top-level item is one whose parent has none. The
    // two levels have separate flat settings: 4 when flat, else 14.
    const bool bTopLevel = m_pParent && !m_pParent->m_pParent;
    const bool bFlat = bTopLevel ? pView->GetFlatTopLevel() : pView->GetFlatNested();
    return bFlat ? kItemViewFlatIndent : kItemViewIndent;
}

int VXViewItem::HitTest(int x, int y)
{
    auto* pList = dynamic_cast<VXListItemView*>(m_pView);
    if (!pList)
        return 0;
    return pList->GetItemRect(this, 1, 1, 0).Contains(x, y) ? 1 : 0;
}

void VXViewItem::ExtendInvalidRect(VXItemRect& rc, const VXItemRect& rcParent) const
{
    // An empty rectangle must not take part in the union, or its zero edges would stretch the
    // result to the origin. (2, 2, 10, 10) with (5, 5, 20, 8) becomes (2, 2, 20, 10).
    if (rc.IsEmpty()) {
        rc = rcParent;
        return;
    }
    if (rcParent.IsEmpty())
        return;
    rc.left = std::min(rc.left, rcParent.left);
    rc.top = std::min(rc.top, rcParent.top);
    rc.right = std::max(rc.right, rcParent.right);
    rc.bottom = std::max(rc.bottom, rcParent.bottom);
}

void VXViewItem::SetCheckBits(int nState)
{
    // The mask is applied after the shift, so an oversized state cannot spill into the
    // neighbouring flags.
    m_nFlags = (m_nFlags & ~kItemCheckMask) | ((static_cast<uint32_t>(nState) << kItemCheckShift) & kItemCheckMask);
}

int VXTreeItem::GetDesiredWidth(bool bExact, bool bBare)
{
    // Twenty characters at an average width of 7 are estimated at 154; with the padding of 44 that
    // makes 198. Long texts stop at 640.
    const int nWidth = MeasureText(bExact) + (bBare ? 0 : kItemViewTextPadding);
    return std::clamp(nWidth, 0, kItemViewMaxDesiredWidth);
}

int VXTreeItem::MeasureText(bool bExact)
{
    if (!m_pView)
        return 0;
    if (bExact)
        return MeasureWindowText(m_strText.View(), m_pView->GetFont(), 0, kMeasureUnlimited).cx;
    // An estimate: 10 % over the average character width, rounded half away from zero.
    const double dWidth = static_cast<double>(m_strText.GetLength()) * m_pView->GetAverageCharWidth() * 1.1;
    return static_cast<int>(std::lround(dWidth));
}

// ---------------------------------------------------------------------------------------
// The live-item set

size_t VXItemView::CLiveSet::Slot(const VXViewItem* pItem, size_t nMask)
{
    // Fibonacci hashing of the address without its alignment bits.
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(pItem) >> 3) * 0x9E3779B97F4A7C15ULL >> 20) & nMask;
}

void VXItemView::CLiveSet::Grow(size_t nEntries)
{
    std::vector<const VXViewItem*> aOld;
    aOld.swap(m_a);
    // Room for twice the entries keeps the table at most half full.
    size_t nSize = kItemViewLiveSetMinSize;
    // The size stays a power of two, as the probe mask needs: 100 entries ask for 400 slots and
    // get 512.
    while (nSize < nEntries * 4)
        nSize *= 2;
    m_a.assign(nSize, nullptr);
    m_nUsed = 0;
    m_nLive = 0;
    // Tombstones are left behind here, so growing also cleans the table. The new table has at
    // least four slots per live entry, so these insertions cannot trigger another growth.
    for (const VXViewItem* p : aOld)
        if (p && p != kItemViewTombstone)
            Insert(p);
}

void VXItemView::CLiveSet::Reserve(size_t nMore)
{
    // m_nUsed counts tombstones as well as items, since both lengthen the probes; m_nLive counts
    // the items only.
    if ((m_nUsed + nMore) * 2 > m_a.size())
        Grow(m_nLive + nMore);
}

void VXItemView::CLiveSet::Insert(const VXViewItem* pItem)
{
    // Keeps at least half of the slots empty, which is what ends every probe loop. With 64 slots
    // the 33rd used one triggers the growth. An empty table gets its first slots here, before the
    // mask is formed.
    if ((m_nUsed + 1) * 2 > m_a.size())
        Grow(m_nLive);
    const size_t nMask = m_a.size() - 1;
    size_t nTombstone = SIZE_MAX;
    for (size_t i = Slot(pItem, nMask);; i = (i + 1) & nMask) {
        if (m_a[i] == pItem)
            return;
        // The first tombstone is remembered but not used yet: the item may still stand further
        // along the probe, and filling the slot now would store it twice.
        if (m_a[i] == kItemViewTombstone && nTombstone == SIZE_MAX)
            nTombstone = i;
        if (!m_a[i]) {
            // A reused tombstone was already counted in m_nUsed; only a fresh slot raises it.
            if (nTombstone != SIZE_MAX)
                i = nTombstone;
            else
                ++m_nUsed;
            m_a[i] = pItem;
            ++m_nLive;
            return;
        }
    }
}

void VXItemView::CLiveSet::Erase(const VXViewItem* pItem)
{
    if (!pItem || m_a.empty())
        return;
    const size_t nMask = m_a.size() - 1;
    for (size_t i = Slot(pItem, nMask); m_a[i]; i = (i + 1) & nMask) {
        if (m_a[i] == pItem) {
            // An empty slot here would cut the probe path of entries stored behind it, and
            // Contains would miss them.
            m_a[i] = kItemViewTombstone;
            --m_nLive;
            return;
        }
    }
}

bool VXItemView::CLiveSet::Contains(const VXViewItem* pItem) const
{
    // The search compares addresses and does not read the item, so it may be asked about a pointer
    // whose item has already ended. The tombstone is refused because it would match erased slots.
    if (!pItem || pItem == kItemViewTombstone || m_a.empty())
        return false;
    const size_t nMask = m_a.size() - 1;
    for (size_t i = Slot(pItem, nMask); m_a[i]; i = (i + 1) & nMask)
        if (m_a[i] == pItem)
            return true;
    return false;
}

void VXItemView::CLiveSet::Clear()
{
    m_a.clear();
    m_nUsed = 0;
    m_nLive = 0;
}

// ---------------------------------------------------------------------------------------
// VXItemView: construction, batches, counts

VXItemView::VXItemView()
    : m_spRoot(new VXViewItem(this), &ItemViewReleaseRoot), m_spPool(MakeRef<CBlockAllocator>(kItemViewPoolBlock))
{
    // The root has no row, but it must count as expanded for the items below it to be reachable as
    // visible ones.
    m_spRoot->m_nFlags = kItemExpanded;
}

VXItemView::~VXItemView()
{
    if (m_spVirtual)
        SetVirtualRowCount(0);
    // With the flag set, OnItemRemoved returns at once, so the ending items no longer touch the
    // live set or their siblings. The root goes here explicitly, while the pool and the other
    // members still exist.
    m_bClearing = 1;
    m_spRoot.reset();
}

VXItemViewLock VXItemView::BeginUpdate()
{
    m_threadChecker.Check();
    VXItemViewLock lock;
    lock.bArmed = true;
    ++m_nUpdateDepth;
    // Every batch watches the window: one that ends after the window went leaves the view
    // raised (it goes away with its window).
    lock.hWnd = GetHwnd();
    lock.bHadWindow = lock.hWnd && IsWindow(lock.hWnd);
    if (!lock.bHadWindow)
        lock.hWnd = nullptr;
    return lock;
}

void VXItemView::EndUpdate(VXItemViewLock& lock)
{
    // The view goes away with a window destroyed during the batch: leave it alone.
    if (lock.bHadWindow && !IsWindow(lock.hWnd))
        return;
    --m_nUpdateDepth;
    if (lock.bArmed && CanFlush()) {
        // The depth is raised again during the flush, so that batches opened by the flush itself
        // do not start another one. Flags marked meanwhile are cleared together with the old ones.
        ++m_nUpdateDepth;
        FlushChanges();
        --m_nUpdateDepth;
        m_nDirtyFlags = 0;
    }
    lock.bArmed = false;
}

// Adds the item and all its descendants to the two counters without resetting them, so the caller
// starts from 0. It must run while the subtree still exists.
void VXItemView::CountSubtree(const VXViewItem* pItem, int& nItems, int& nHidden) const
{
    ++nItems;
    if (pItem->IsHidden())
        ++nHidden;
    if (pItem->m_spChildren)
        for (const VXViewItem* pChild : *pItem->m_spChildren)
            CountSubtree(pChild, nItems, nHidden);
}

// Takes the whole subtree out of the live set before it is destroyed. The later Erase from each
// destructor finds nothing and changes nothing.
void VXItemView::ForgetSubtree(const VXViewItem* pItem)
{
    m_setLive.Erase(pItem);
    if (pItem->m_spChildren)
        for (const VXViewItem* pChild : *pItem->m_spChildren)
            ForgetSubtree(pChild);
}

// ---------------------------------------------------------------------------------------
// Insertion, deletion, clearing

void* VXItemView::TakeItemSlot()
{
    // Reusing the slot of an item that ended: a million items cost a few blocks instead of a
    // million heap allocations.
    if (!m_apFreeItems.empty()) {
        // The memory is raw: the item that was there has been destructed, and NewItem constructs a
        // new one in place.
        void* pMemory = m_apFreeItems.back();
        m_apFreeItems.pop_back();
        return pMemory;
    }
    return m_spPool->Alloc(sizeof(VXTreeItem));
}

VXViewItem* VXItemView::NewItem(VXViewItem*)
{
    // Each slot has the size of a VXTreeItem, so the pooled class may add no data of its own.
    static_assert(sizeof(CItemViewPooledItem) == sizeof(VXTreeItem));
    void* pMemory = TakeItemSlot();
    if (!pMemory)
        return new VXTreeItem(this);
    return new (pMemory) CItemViewPooledItem(this);
}

// Takes ownership of pItem in all cases and releases it when it cannot be inserted. nPosition is
// one of the kItemInsert values or the address of the sibling to insert after. Only pItem itself
// is counted and made live, so an item goes in before its children do.
VXViewItem* VXItemView::InsertItem(VXViewItem* pParent, VXViewItem* pItem, intptr_t nPosition)
{
    if (!pItem)
        return nullptr;
    // Virtual rows come from the count, never one by one.
    if (!m_spRoot || m_spVirtual) {
        pItem->Release();
        return nullptr;
    }
    VXItemViewUpdate update(*this);
    if (!pParent)
        pParent = m_spRoot.get();
    pItem->m_pParent = pParent;
    VXItemArray& children = *pParent->GetChildren(true);
    const int nCount = children.GetCount();
    int nIndex = nCount;
    if (nPosition == kItemInsertFirst) {
        nIndex = 0;
    } else if (nPosition == kItemInsertSorted) {
        const CWString strText = pItem->GetText(0);
        for (int i = 0; i < nCount; ++i) {
            // Stops at the first greater text, so equal texts keep their order of insertion: a
            // second "b" in a, b, c gets index 2. The children are expected to be in order
            // already.
            if (ItemViewCompareTexts(strText, children.GetAt(i)->GetText(0), 1) < 0) {
                nIndex = i;
                break;
            }
        }
    } else if (nPosition != kItemInsertLast && nPosition != kItemInsertAppend) {
        const auto* pAfter = reinterpret_cast<const VXViewItem*>(nPosition);
        // The common case, inserting after the last child, needs no search.
        const int nAfter = nCount > 0 && children.GetAt(nCount - 1) == pAfter ? nCount - 1 : children.IndexOf(pAfter);
        // When the given sibling is not found among the children, nIndex keeps its default and the
        // item goes to the end.
        if (nAfter >= 0)
            nIndex = nAfter + 1;
    }
    // Both neighbours are read before the array changes, because afterwards nIndex names the new
    // item.
    VXViewItem* pPrev = nIndex > 0 ? children.GetAt(nIndex - 1) : nullptr;
    VXViewItem* pNext = nIndex < nCount ? children.GetAt(nIndex) : nullptr;
    if (nIndex == nCount)
        children.Add(pItem);
    else
        children.InsertAt(nIndex, pItem);
    pItem->m_pPrev = pPrev;
    pItem->m_pNext = pNext;
    if (pPrev)
        pPrev->m_pNext = pItem;
    if (pNext)
        pNext->m_pPrev = pItem;
    m_setLive.Insert(pItem);
    MarkDirty(kDirtyInsert);
    ++m_nItemCount;
    if (pItem->IsHidden())
        ++m_nHiddenCount;
    return pItem;
}

VXViewItem* VXItemView::InsertItemWithText(VXViewItem* pParent, const CWString& strText, int nImage, VXItemData nData,
                                           intptr_t nPosition)
{
    VXViewItem* pItem = NewItem(pParent);
    if (!pItem)
        return nullptr;
    // The text is set before the insertion, because a sorted position is found by it.
    if (strText.IsNotEmpty())
        pItem->SetText(strText, 0);
    pItem->m_nImage = nImage;
    pItem->m_nData = nData;
    return InsertItem(pParent, pItem, nPosition);
}

int VXItemView::InsertItems(const VXItemList& items, VXViewItem* pParent)
{
    if (items.empty() || (!pParent && !m_spRoot))
        return 0;
    VXItemViewUpdate update(*this);
    if (!pParent)
        pParent = m_spRoot.get();
    // Room for the children and for the live set is asked for up front, so that a long list does
    // not regrow them step by step. The outer batch joins the insertions into one change.
    pParent->GetChildren(true, pParent->GetChildCount() + static_cast<int>(items.size()));
    m_setLive.Reserve(items.size());
    for (VXViewItem* pItem : items)
        if (pItem)
            InsertItem(pParent, pItem, kItemInsertLast);
    return 1;
}

// Turns a pointer that is no longer in the tree into null, so the caller cannot go on using it; 1
// when the item is there.
int VXItemView::ValidateItem(VXViewItem*& pItem) const
{
    if (IsItemInTree(pItem))
        return 1;
    pItem = nullptr;
    return 0;
}

int VXItemView::PruneItemArray(VXItemList& items) const
{
    const size_t nBefore = items.size();
    std::erase_if(items, [&](const VXViewItem* pItem) { return !IsItemInTree(pItem); });
    return static_cast<int>(nBefore - items.size());
}

int VXItemView::DeleteItem(VXViewItem* pItem)
{
    if (!ValidateItem(pItem))
        return 0;
    VXItemViewUpdate update(*this);
    if (m_spVirtual) {
        const int nRow = pItem->m_nVisibleIndex;
        if (pItem->IsSelected() && m_bSelectNeighbourOnDelete) {
            // The next row, or the previous one for the last: with 5 rows, deleting row 2 selects
            // row 3 and deleting row 4 selects row 3.
            const int nNeighbour = nRow + 1 < m_nItemCount ? nRow + 1 : nRow - 1;
            if (VXViewItem* pNeighbour = GetRowItem(nNeighbour))
                SelectItem(pNeighbour, 0, 1, 1, 0);
        }
        RemoveVirtualRow(nRow);
        return 1;
    }
    if (pItem->IsSelected() && m_bSelectNeighbourOnDelete) {
        // The selection moves first, while the links still show the neighbours: the next sibling,
        // else the previous, else the parent unless that is the root. With none, SelectItem gets
        // null.
        VXViewItem* pNeighbour = pItem->m_pNext ? pItem->m_pNext : pItem->m_pPrev;
        if (!pNeighbour && pItem->m_pParent != m_spRoot.get())
            pNeighbour = pItem->m_pParent;
        SelectItem(pNeighbour, 0, 1, 1, 0);
        // Selecting may run code that deletes this very item; the wanted result is then already
        // reached.
        if (!ValidateItem(pItem))
            return 1;
    }
    VXViewItem* pParent = pItem->m_pParent;
    const int nIndex = pParent && pParent->m_spChildren ? pParent->m_spChildren->IndexOf(pItem) : -1;
    if (nIndex < 0)
        return 0;
    int nItems = 0;
    int nHidden = 0;
    // Counting and forgetting come before RemoveChild, which destroys the subtree they walk.
    CountSubtree(pItem, nItems, nHidden);
    m_nItemCount -= nItems;
    m_nHiddenCount -= nHidden;
    ForgetSubtree(pItem);
    pParent->RemoveChild(nIndex);
    MarkDirty(kDirtyDelete);
    return 1;
}

int VXItemView::DeleteItemArray(VXItemArray* pArray)
{
    if (!pArray)
        return 0;
    VXItemViewUpdate update(*this);
    // The bookkeeping is done for all entries first; RemoveAll then ends the items, and their
    // destructors mend the links through OnItemRemoved.
    for (const VXViewItem* pItem : *pArray) {
        if (!pItem)
            continue;
        int nItems = 0;
        int nHidden = 0;
        CountSubtree(pItem, nItems, nHidden);
        m_nItemCount -= nItems;
        m_nHiddenCount -= nHidden;
        ForgetSubtree(pItem);
    }
    pArray->RemoveAll();
    MarkDirty(kDirtyDelete);
    return 1;
}

// Called from each item's destructor. Drops every pointer the view keeps to the item and closes
// the gap between its siblings. When the whole tree goes this is skipped: the bulk clearing resets
// the same state at once.
void VXItemView::OnItemRemoved(VXViewItem* pItem)
{
    if (m_bClearing)
        return;
    m_setLive.Erase(pItem);
    if (m_pCaretItem == pItem) {
        // Called while m_pCaretItem still names the item, so that an override can tell which one
        // goes.
        OnCaretRemoved();
        m_pCaretItem = nullptr;
    }
    if (m_pCurrentItem == pItem)
        m_pCurrentItem = nullptr;
    // The ends of a range are checked before use, but a freed address must never match a
    // new item by chance.
    if (m_pAnchorItem == pItem)
        m_pAnchorItem = nullptr;
    if (m_pRangeEndItem == pItem)
        m_pRangeEndItem = nullptr;
    if (pItem->m_pPrev)
        pItem->m_pPrev->m_pNext = pItem->m_pNext;
    if (pItem->m_pNext)
        pItem->m_pNext->m_pPrev = pItem->m_pPrev;
    pItem->m_pPrev = pItem->m_pNext = nullptr;
}

int VXItemView::DeleteAllItems()
{
    if (m_spVirtual) {
        if (m_nItemCount == 0)
            return 1;
        VXItemViewUpdate update(*this);
        OnClearing();
        SetVirtualRowCount(0);
        return 1;
    }
    if (!m_spRoot || m_spRoot->GetChildCount() == 0)
        return 1;
    // The caret goes without a batch of its own: the clearing flushes once, at its end.
    if (m_pCaretItem) {
        m_pCaretItem = nullptr;
        MarkDirty(kDirtySelection);
    }
    OnCaretRemoved();
    OnClearing();
    // From here to the reset below, ending items skip their own bookkeeping, as the sets, counts
    // and pointers are cleared as a whole.
    m_bClearing = 1;
    m_spRoot.reset(new VXViewItem(this));
    m_spRoot->m_nFlags = kItemExpanded;
    m_setLive.Clear();
    m_nItemCount = 0;
    m_nHiddenCount = 0;
    m_pCaretItem = m_pCurrentItem = m_pAnchorItem = m_pRangeEndItem = nullptr;
    m_aAutoExpanded.clear();
    // The old tree is gone: its pooled slots go with the pool.
    m_apFreeItems.clear();
    // Only after the old root and all its items have ended: their memory lies in these blocks, and
    // the free list cleared above pointed into them too.
    m_spPool->FreeAll();
    m_bClearing = 0;
    MarkDirty(kDirtyDelete);
    FlushChanges();
    return 1;
}

// ---------------------------------------------------------------------------------------
// Walks and look-ups

VXViewItem* VXItemView::GetFirstItem() const
{
    if (m_spVirtual)
        return GetRowItem(0);
    return m_spRoot ? m_spRoot->GetChild(0) : nullptr;
}

// Steps through the tree with parents before their children; null starts at the first item. With A
// holding a1 and a2, followed by B, the order is A, a1, a2, B, null. Without bAll, collapsed items
// are not entered; with bLaidOutOnly, items without a place on the screen are passed over.
VXViewItem* VXItemView::NextItem(VXViewItem* pItem, int bAll, int bLaidOutOnly) const
{
    // Every virtual row is laid out: the walk never skips one.
    if (m_spVirtual)
        return StepRowItem(pItem, 1);
    for (;;) {
        if (!pItem) {
            pItem = GetFirstItem();
        } else if ((bAll || pItem->IsExpanded()) && pItem->GetChildCount() > 0) {
            pItem = pItem->GetChild(0);
        } else {
            // At the end of a branch, climbs to the nearest ancestor that has a next sibling. The
            // root has none, so the climb ends in null.
            while (pItem && !pItem->m_pNext)
                pItem = pItem->m_pParent;
            pItem = pItem ? pItem->m_pNext : nullptr;
        }
        if (!pItem || !bLaidOutOnly)
            return pItem;
        if (!pItem->HasFlag(kItemHidden | kItemNoRow) && !pItem->m_rect.IsEmpty())
            return pItem;
    }
}

// The reverse of NextItem; null starts at the last item. Before the first item comes the root
// itself, unless bLaidOutOnly is set, so a caller walking backwards must expect the root before
// null.
VXViewItem* VXItemView::PrevItem(VXViewItem* pItem, int bAll, int bLaidOutOnly) const
{
    const auto lastDescendant = [&](VXViewItem* p) {
        while (p && (bAll || p->IsExpanded()) && p->GetChildCount() > 0)
            p = p->GetChild(p->GetChildCount() - 1);
        return p;
    };
    if (m_spVirtual) {
        if (pItem && pItem != m_spRoot.get() && pItem->m_nVisibleIndex == 0)
            return bLaidOutOnly ? nullptr : m_spRoot.get();
        return StepRowItem(pItem, -1);
    }
    for (;;) {
        if (!pItem) {
            const int nCount = m_spRoot ? m_spRoot->GetChildCount() : 0;
            pItem = nCount ? lastDescendant(m_spRoot->GetChild(nCount - 1)) : nullptr;
        } else if (pItem->m_pPrev) {
            // The item before a sibling's successor is the deepest last descendant of that
            // sibling, not the sibling itself.
            pItem = lastDescendant(pItem->m_pPrev);
        } else {
            pItem = pItem->m_pParent;
            if (pItem == m_spRoot.get())
                return bLaidOutOnly ? nullptr : pItem;
        }
        if (!pItem || !bLaidOutOnly)
            return pItem;
        if (!pItem->HasFlag(kItemHidden | kItemNoRow) && !pItem->m_rect.IsEmpty())
            return pItem;
    }
}

VXViewItem* VXItemView::NextLaidOutItem(VXViewItem* pItem, int bIncludeStart)
{
    PrepareWalk();
    // Walks into collapsed items too and relies on the row and rectangle to pass over what the
    // layout did not place.
    VXViewItem* p = bIncludeStart && pItem ? pItem : NextItem(pItem, 1, 0);
    for (; p; p = NextItem(p, 1, 0))
        if (!p->IsHidden() && p->m_nRow >= 0 && !p->m_rect.IsEmpty())
            return p;
    return nullptr;
}

VXViewItem* VXItemView::GetLastItem(int bAll) const
{
    if (m_spVirtual)
        return GetRowItem(m_nItemCount - 1);
    const int nCount = m_spRoot ? m_spRoot->GetChildCount() : 0;
    // Starting from the last top-level item spares the walk over everything before it.
    VXViewItem* pItem = nCount ? m_spRoot->GetChild(nCount - 1) : nullptr;
    while (pItem) {
        VXViewItem* pNext = NextItem(pItem, bAll, 0);
        if (!pNext)
            break;
        pItem = pNext;
    }
    return pItem;
}

VXViewItem* VXItemView::FindChildByText(VXViewItem* pParent, const CWString& strText) const
{
    if (!pParent)
        pParent = m_spRoot.get();
    if (!pParent || !pParent->m_spChildren)
        return nullptr;
    // An exact comparison with case; among equal texts the first child wins.
    for (VXViewItem* pChild : *pParent->m_spChildren)
        if (pChild->GetText(0).View() == strText.View())
            return pChild;
    return nullptr;
}

VXViewItem* VXItemView::FindItemByPath(const CWString& strPath, char16_t chSeparator)
{
    CWStringArray list;
    (void)list.SplitPath(strPath, chSeparator);
    return FindItemByPathList(list, 1);
}

VXViewItem* VXItemView::FindItemByPathList(const CWStringArray& list, int bPrepare)
{
    if (list.IsEmpty())
        return nullptr;
    VXViewItem* pItem = m_spRoot.get();
    for (int i = 0; i < list.GetCount() && pItem; ++i) {
        // Children may be made on demand, so a collapsed item is asked to prepare them before they
        // are searched. The item itself is not expanded by this.
        if (bPrepare && pItem != m_spRoot.get() && !pItem->IsExpanded())
            PrepareChildren(pItem, 1);
        pItem = FindChildByText(pItem, list[i]);
    }
    return pItem;
}

VXViewItem* VXItemView::FindTopLevelItemByData(VXItemData nData) const
{
    for (VXViewItem* p = GetFirstItem(); p; p = p->m_pNext)
        if (p->m_nData == nData)
            return p;
    return nullptr;
}

int VXItemView::IsTopLevel(const VXViewItem* pItem) const
{
    return pItem && pItem->m_pParent == m_spRoot.get() ? 1 : 0;
}

int VXItemView::GetItemDepth(const VXViewItem* pItem) const
{
    // Starting at -1 makes a top-level item 0 and its child 1; null and the root are lifted to 0
    // at the end.
    int nDepth = -1;
    for (; pItem && pItem != m_spRoot.get(); pItem = pItem->m_pParent)
        ++nDepth;
    return std::max(nDepth, 0);
}

void VXItemView::GetItemPathList(CWStringArray& list, const VXViewItem* pItem, int bAppend) const
{
    for (; pItem && pItem != m_spRoot.get(); pItem = pItem->m_pParent) {
        // The climb goes from the item upwards. For C below B below A, appending gives C, B, A,
        // while inserting at the front gives A, B, C.
        if (bAppend)
            list.Add(pItem->GetText(0));
        else
            list.InsertAt(0, pItem->GetText(0));
    }
}

CWString VXItemView::GetItemPath(const VXViewItem* pItem, const CWString& strSeparator) const
{
    CWStringArray list;
    GetItemPathList(list, pItem, 1);
    return list.Join(strSeparator, -1, true);
}

CWString VXItemView::MakeUniqueChildText(const CWString& strText, VXViewItem* pParent) const
{
    if (!pParent)
        pParent = m_spRoot.get();
    CWString strCandidate = strText;
    const auto taken = [&](const CWString& str) {
        // Names that differ only in case count as taken, unlike in FindChildByText.
        if (pParent->m_spChildren)
            for (const VXViewItem* pChild : *pParent->m_spChildren)
                if (pChild->GetText(0).CompareNoCase(str) == 0)
                    return true;
        return false;
    };
    while (taken(strCandidate))
        strCandidate = MakeNextNumberedName(strCandidate);
    return strCandidate;
}

int VXItemView::IsDescendant(const VXViewItem* pItem, const VXViewItem* pAncestor) const
{
    if (!pItem || !pAncestor)
        return 0;
    // The item is not its own descendant, and the walk stops short of the root, so the root as
    // ancestor gives 0.
    for (const VXViewItem* p = pItem->m_pParent; p && p != m_spRoot.get(); p = p->m_pParent)
        if (p == pAncestor)
            return 1;
    return 0;
}

CWString VXItemView::GetItemTextOf(const VXViewItem* pItem, int nColumn) const
{
    return pItem ? pItem->GetText(nColumn) : CWString();
}

CWString VXItemView::GetItemText(int nVisibleIndex, int nColumn)
{
    // An index without an item yields null, which GetItemTextOf turns into an empty text.
    return GetItemTextOf(GetItemByIndex(nVisibleIndex), nColumn);
}

void VXItemView::GetRowRange(int& nCount, int& nFirstRow, int& nLastRow)
{
    nCount = nFirstRow = nLastRow = 0;
}

int VXItemView::EnsureItemVisible(VXViewItem*, int, int)
{
    return 1;
}

VXViewItem* VXItemView::GetItemByIndex(int)
{
    return nullptr;
}

int VXItemView::GetItemIndex(const VXViewItem*)
{
    return -1;
}

// ---------------------------------------------------------------------------------------
// Expansion

void VXItemView::CollapseRowSiblings(VXViewItem* pItem, bool* pbHadSelection)
{
    if (pItem->m_nRow < 0)
        return;
    const auto collapse = [&](VXViewItem* pSibling) {
        if (!pSibling->IsExpanded())
            return;
        // Asked before the collapse, so that ExpandItem can move the selection to the item being
        // opened instead.
        if (pbHadSelection && HasSelectionInSubtree(pSibling, 1))
            *pbHadSelection = true;
        ExpandItem(pSibling, 0, 0);
    };
    // Siblings in one row stand next to each other in the order, so each loop may stop at the
    // first one in another row.
    for (VXViewItem* p = pItem->m_pPrev; p && p->m_nRow == pItem->m_nRow; p = p->m_pPrev)
        collapse(p);
    for (VXViewItem* p = pItem->m_pNext; p && p->m_nRow == pItem->m_nRow; p = p->m_pNext)
        collapse(p);
}

// bExpand is 1, 0 or -1 to toggle. Returns 0 when nothing changes: for an item without children
// that is not marked expandable, for a state already reached, or when AllowExpand refuses.
int VXItemView::ExpandItem(VXViewItem* pItem, int bExpand, int bEnsureVisible)
{
    if (!pItem || (pItem->GetChildCount() == 0 && !pItem->HasFlag(kItemExpandable)))
        return 0;
    if (bExpand == -1)
        bExpand = pItem->IsExpanded() ? 0 : 1;
    if ((bExpand != 0) == pItem->IsExpanded())
        return 0;
    // Only the outermost call compares the ideal size; inside a larger batch the layout is not
    // settled yet. The inner scope ends this batch, so the size read afterwards reflects the
    // change.
    const bool bOutermost = m_nUpdateDepth <= 0;
    const VXSize sizeBefore = bOutermost ? GetIdealSize() : VXSize();
    int nResult = 0;
    {
        VXItemViewUpdate update(*this);
        // Comes before the question whether to expand, so on-demand children can already exist
        // when AllowExpand decides.
        PrepareChildren(pItem, bExpand);
        if (AllowExpand(pItem, bExpand)) {
            if (bExpand) {
                bool bHadSelection = false;
                CollapseRowSiblings(pItem, &bHadSelection);
                if (bHadSelection && !pItem->IsSelected())
                    SelectItem(pItem, 0, 1, 0, 0);
                pItem->m_nFlags |= kItemExpanded;
            } else {
                pItem->m_nFlags &= ~kItemExpanded;
            }
            // Preparing may have produced no children; the item then loses its expandable mark as
            // well and behaves as a leaf.
            if (pItem->IsExpanded() && pItem->GetChildCount() == 0)
                pItem->m_nFlags &= ~(kItemExpanded | kItemExpandable);
            MarkDirty(kDirtyExpand);
            OnItemExpanded(pItem, bExpand);
            if (bEnsureVisible && bExpand)
                EnsureItemVisible(pItem, 1, 0);
            nResult = 1;
        }
    }
    if (bOutermost && m_nUpdateDepth <= 0) {
        const VXSize sizeAfter = GetIdealSize();
        if (sizeAfter.cx != sizeBefore.cx || sizeAfter.cy != sizeBefore.cy)
            OnIdealSizeChanged();
    }
    return nResult;
}

int VXItemView::ExpandItemsBelow(VXViewItem* pParent, int bExpand, int bRecursive)
{
    int nChanged = 0;
    if (!pParent || !pParent->m_spChildren)
        return 0;
    // By index: expanding may create children on demand.
    for (int i = 0; i < pParent->GetChildCount(); ++i) {
        VXViewItem* pChild = pParent->GetChild(i);
        // Expanding first and descending afterwards lets the recursion reach children that the
        // expansion has just created.
        if ((bExpand != 0) != pChild->IsExpanded())
            nChanged += ExpandItem(pChild, bExpand, 0);
        if (bRecursive)
            nChanged += ExpandItemsBelow(pChild, bExpand, 1);
    }
    return nChanged;
}

int VXItemView::ExpandAll(int bExpand)
{
    return ExpandChildren(nullptr, bExpand, 1);
}

int VXItemView::ExpandChildren(VXViewItem* pParent, int bExpand, int bRecursive)
{
    if (!pParent)
        pParent = m_spRoot.get();
    const bool bOutermost = m_nUpdateDepth <= 0;
    const VXSize sizeBefore = bOutermost ? GetIdealSize() : VXSize();
    int nChanged = 0;
    {
        // One batch for all items, so the ideal size is compared once for the whole operation and
        // not per item.
        VXItemViewUpdate update(*this);
        nChanged = ExpandItemsBelow(pParent, bExpand, bRecursive);
    }
    if (bOutermost && nChanged) {
        const VXSize sizeAfter = GetIdealSize();
        if (sizeAfter.cx != sizeBefore.cx || sizeAfter.cy != sizeBefore.cy)
            OnIdealSizeChanged();
    }
    return nChanged ? 1 : 0;
}

void VXItemView::SetExpandable(VXViewItem* pItem, int bExpandable)
{
    if (!pItem)
        return;
    if (bExpandable)
        pItem->m_nFlags |= kItemExpandable;
    else
        pItem->m_nFlags &= ~kItemExpandable;
    MarkDirty(kDirtyExpand);
}

void VXItemView::GetExpandedPaths(CWStringArray& list, int bExpanded) const
{
    if (m_spVirtual)
        return; // flat rows: nothing expands
    for (VXViewItem* p = NextItem(nullptr, 1, 0); p; p = NextItem(p, 1, 0)) {
        // Plain leaves have no state worth storing, so they are left out of both kinds of list.
        if (p->GetChildCount() == 0 && !p->HasFlag(kItemExpandable))
            continue;
        if (p->IsExpanded() == (bExpanded != 0))
            list.Add(GetItemPath(p));
    }
}

void VXItemView::SetExpandedPaths(const CWStringArray& list, int bExpanded, int nFirstIndex)
{
    VXItemViewUpdate update(*this);
    // Everything is first put into the opposite state, then the listed items are switched: with
    // bExpanded 1 all collapse and the listed ones open. Paths that no longer lead to an item are
    // passed over.
    ExpandAll(bExpanded ? 0 : 1);
    for (int i = std::max(nFirstIndex, 0); i < list.GetCount(); ++i)
        if (VXViewItem* pItem = FindItemByPath(list[i]))
            ExpandItem(pItem, bExpanded ? 1 : 0, 0);
}

// ---------------------------------------------------------------------------------------
// Check states

int VXItemView::GetItemCheck(VXViewItem* pItem, int& bAggregate)
{
    // bAggregate tells whether the item's state follows from its children; here it does not, and
    // the item's own bits count.
    bAggregate = 0;
    return pItem ? pItem->GetCheckBits() : 0;
}

void VXItemView::SetItemCheck(VXViewItem* pItem, int nState)
{
    if (!pItem)
        return;
    int bAggregate = 0;
    GetItemCheck(pItem, bAggregate);
    // An aggregate item hands the state to its children and leaves its own bits alone;
    // CombineChecks derives them later. Without children it takes the state itself.
    if (bAggregate && pItem->GetChildCount() > 0) {
        for (VXViewItem* pChild : *pItem->m_spChildren)
            SetItemCheck(pChild, nState);
        return;
    }
    pItem->SetCheckBits(nState);
}

int VXItemView::SetCheckState(VXViewItem* pItem, int nState)
{
    if (!pItem)
        return 0;
    VXItemViewUpdate update(*this);
    SetItemCheck(pItem, nState);
    MarkDirty(kDirtyChecks);
    return 1;
}

void VXItemView::ToggleCheck(VXViewItem* pItem)
{
    int bAggregate = 0;
    // State 1 becomes 0; 0 and the mixed state 2 both become 1.
    if (pItem)
        SetCheckState(pItem, GetItemCheck(pItem, bAggregate) == 1 ? 0 : 1);
}

void VXItemView::SetAllChecks(int nState)
{
    SetChildChecks(nullptr, nState, 1);
}

void VXItemView::SetChildChecks(VXViewItem* pParent, int nState, int bRecursive)
{
    if (!pParent)
        pParent = m_spRoot.get();
    if (!pParent->m_spChildren)
        return;
    VXItemViewUpdate update(*this);
    for (VXViewItem* pChild : *pParent->m_spChildren) {
        SetItemCheck(pChild, nState);
        if (bRecursive)
            SetChildChecks(pChild, nState, 1);
    }
    MarkDirty(kDirtyChecks);
}

// The item's resulting state after its children are combined.
int VXItemView::CombineChecks(VXViewItem* pItem)
{
    int bAggregate = 0;
    int nState = GetItemCheck(pItem, bAggregate);
    if (pItem->m_spChildren && !pItem->m_spChildren->IsEmpty()) {
        int nCombined = -1;
        for (VXViewItem* pChild : *pItem->m_spChildren) {
            // The children are combined first and even when this item is no aggregate, as items
            // further down may be.
            const int nChild = CombineChecks(pChild);
            // Equal states are kept, different ones give 2, which then stays: 1, 1, 0 runs through
            // 1, 1, 2.
            nCombined = nCombined == -1 || nCombined == nChild ? nChild : 2;
        }
        if (bAggregate)
            nState = nCombined;
    }
    pItem->SetCheckBits(nState);
    return nState;
}

void VXItemView::UpdateCheckStates()
{
    if (!m_spRoot || !m_spRoot->m_spChildren)
        return;
    // Starts below the root, which has no check state of its own to combine.
    for (VXViewItem* pChild : *m_spRoot->m_spChildren)
        CombineChecks(pChild);
}

// ---------------------------------------------------------------------------------------
// Sorting

int VXItemView::CompareItems(VXViewItem* pA, VXViewItem* pB)
{
    m_strCompareA = pA->GetText(m_nSortColumn);
    m_strCompareB = pB->GetText(m_nSortColumn);
    // The direction is 1 or -1, so a descending sort just turns the sign of the comparison.
    return ItemViewCompareTexts(m_strCompareA, m_strCompareB, m_nSortCompareFlags) * m_nSortDirection;
}

void VXItemView::SortChildren(VXViewItem* pParent, int bRecursive)
{
    VXItemArray* pChildren = pParent->m_spChildren.get();
    if (!pChildren)
        return;
    const int nCount = pChildren->GetCount();
    if (nCount >= 2) {
        // On this thread only: CompareItems shares its text buffers.
        CItemViewComparator comparator(*this);
        CParallelSorter<VXViewItem*> sorter;
        sorter.SetComparator(&comparator);
        sorter.SetUseWorker(false);
        // The sorter takes the addresses of the first and the last element, the last included,
        // hence the - 1.
        sorter.Sort(pChildren->GetData(), pChildren->GetData() + nCount - 1);
        for (int i = 0; i < nCount; ++i) {
            VXViewItem* pItem = pChildren->GetAt(i);
            // Sorting moved only the array entries; the walks follow the links, so these are
            // rebuilt from the new order.
            pItem->m_pPrev = i > 0 ? pChildren->GetAt(i - 1) : nullptr;
            pItem->m_pNext = i + 1 < nCount ? pChildren->GetAt(i + 1) : nullptr;
        }
    }
    // Outside the count test, since a single child needs no sorting but may have children that do.
    if (bRecursive)
        for (VXViewItem* pChild : *pChildren)
            SortChildren(pChild, 1);
}

int VXItemView::SortItems(VXViewItem* pParent, int bRecursive, int nColumn, int nCompareFlags, int bAscending)
{
    if (!pParent)
        pParent = m_spRoot.get();
    // Virtual rows are in the owner's order.
    if (!pParent || !pParent->m_spChildren || m_spVirtual)
        return 0;
    VXItemViewUpdate update(*this);
    MarkDirty(kDirtySort);
    // CompareItems reads the column, flags and direction from these members, so they are set
    // before the sort starts.
    m_nSortColumn = nColumn;
    m_nSortCompareFlags = nCompareFlags;
    m_nSortDirection = bAscending ? 1 : -1;
    SortChildren(pParent, bRecursive);
    return 1;
}
