// The list view's messages and items: storage (or the owner's count), states, selection,
// columns kept in the header child, sorting and searching.

#include "platform/controls/ListView.h"

#include <algorithm>
#include <numeric>

#include "core/CharCase.h"
#include "platform/base/Rect.h"
#include "platform/controls/Header.h"
#include "platform/controls/ListViewControl.h"
#include "platform/controls/ViewDrawing.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/Window.h"

namespace {

// The text buffer offered to the parent with LVN_GETDISPINFOW.
constexpr int kListViewDispTextMax = 1024;

} // namespace

// Holds the list view's items and answers its messages: WindowProc decodes a message and passes it
// to the method that does the work. Rows live in m_aRows, or with owner data only as a count, and
// missing texts, images and states are then asked of the parent. Selection, focus and mark are
// kept as indices beside the rows, so inserting, deleting and sorting must move them along. Parent
// handlers run in the middle of several methods and may change the list, so indices are checked
// again after some notices.
DWORD CListView::Style() const
{
    return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE));
}

// With owner data InsertItem refuses rows, so the count is the number last set through
// SetItemCount, less later deletions.
int CListView::Count() const
{
    return IsOwnerData() ? m_nOwnerCount : static_cast<int>(m_aRows.size());
}

// Sends LVN_GETDISPINFOW for the fields in nMask and returns the record as the handler left it.
// Its pszText may still point at this call's stack buffer, so callers must take the text from
// pstrText, which receives a copy.
LVITEMW CListView::AskDisplayInfo(int nItem, int nSubItem, UINT nMask, std::u16string* pstrText) const
{
    WCHAR szText[kListViewDispTextMax];
    szText[0] = 0;
    NMLVDISPINFOW info{};
    info.item.mask = nMask;
    info.item.iItem = nItem;
    info.item.iSubItem = nSubItem;
    info.item.pszText = szText;
    info.item.cchTextMax = kListViewDispTextMax;
    // Asks just for states the parent keeps: those in the callback mask, plus the check image when
    // there are check boxes. A request without LVIF_STATE carries a zero mask.
    info.item.stateMask = nMask & LVIF_STATE ? (m_nCallbackMask | (HasCheckBoxes() ? LVIS_STATEIMAGEMASK : 0)) : 0;
    if (!IsOwnerData() && IsValid(nItem))
        info.item.lParam = m_aRows[nItem].lParam;
    NotifyParent(info.hdr, LVN_GETDISPINFOW);
    if (pstrText) {
        // The parent may point the record at its own text instead of filling the buffer.
        const WCHAR* pszAnswer = info.item.pszText && info.item.pszText != LPSTR_TEXTCALLBACKW ? info.item.pszText
                                                                                               : u"";
        // A handler may have filled the buffer to its last character, so it is terminated before
        // being read as a string. Text at the parent's own pointer is left untouched.
        if (pszAnswer == szText)
            szText[kListViewDispTextMax - 1] = 0;
        *pstrText = pszAnswer;
    }
    return info.item;
}

// Stored text is returned directly; owner data and texts marked as callbacks go to the parent. A
// row holds texts only up to the highest column set so far, so a column beyond that reads as
// empty.
std::u16string CListView::ItemText(int nItem, int nSubItem) const
{
    if (!IsValid(nItem) || nSubItem < 0)
        return {};
    if (!IsOwnerData()) {
        const SListViewRow& row = m_aRows[nItem];
        const size_t nSub = static_cast<size_t>(nSubItem);
        if (nSub >= row.astrTexts.size())
            return {};
        if (!row.abTextCallback[nSub])
            return row.astrTexts[nSub];
    }
    std::u16string strText;
    AskDisplayInfo(nItem, nSubItem, LVIF_TEXT, &strText);
    return strText;
}

int CListView::ItemImage(int nItem) const
{
    if (!IsValid(nItem))
        return -1;
    // I_IMAGECALLBACK in a stored row means that the parent supplies the image each time it is
    // needed.
    if (!IsOwnerData() && m_aRows[nItem].iImage != I_IMAGECALLBACK)
        return m_aRows[nItem].iImage;
    return AskDisplayInfo(nItem, 0, LVIF_IMAGE, nullptr).iImage;
}

// Puts the state together from three places: selection and focus from the control's own indices,
// stored bits from the row, and the rest from the parent. The result is cut down to nMask at the
// end.
UINT CListView::ItemState(int nItem, UINT nMask) const
{
    if (!IsValid(nItem))
        return 0;
    UINT nState = 0;
    if (m_selection.Contains(nItem))
        nState |= LVIS_SELECTED;
    if (m_nFocus == nItem)
        nState |= LVIS_FOCUSED;
    // Selection and focus are taken out even if the callback mask names them, because the control
    // is their keeper. With a callback mask of LVIS_CUT and nMask of all bits, only LVIS_CUT is
    // asked for, and the row's own copy of that bit is ignored.
    const UINT nAsked = nMask & (m_nCallbackMask | (IsOwnerData() && HasCheckBoxes() ? LVIS_STATEIMAGEMASK : 0)) &
                        ~(LVIS_SELECTED | LVIS_FOCUSED);
    if (!IsOwnerData())
        nState |= m_aRows[nItem].nState & ~nAsked;
    if (nAsked) {
        const LVITEMW answer = AskDisplayInfo(nItem, 0, LVIF_STATE, nullptr);
        nState |= answer.state & nAsked;
    }
    return nState & nMask;
}

// Returns the parent's answer, which matters for LVN_ITEMCHANGING, where nonzero refuses the
// change. An index of -1 stands for all items, and then no lParam is filled in.
LRESULT CListView::NotifyItem(UINT nCode, int nItem, int nSubItem, UINT uNew, UINT uOld, UINT uChanged, POINT pt) const
{
    NMLISTVIEW nm{};
    nm.iItem = nItem;
    nm.iSubItem = nSubItem;
    nm.uNewState = uNew;
    nm.uOldState = uOld;
    nm.uChanged = uChanged;
    nm.ptAction = pt;
    if (!IsOwnerData() && IsValid(nItem))
        nm.lParam = m_aRows[nItem].lParam;
    return NotifyParent(nm.hdr, nCode);
}

LRESULT CListView::NotifyActivate(UINT nCode, int nItem, int nSubItem, POINT pt) const
{
    NMITEMACTIVATE nm{};
    nm.iItem = nItem;
    nm.iSubItem = nSubItem;
    nm.ptAction = pt;
    nm.uKeyFlags = KeyFlags();
    if (!IsOwnerData() && IsValid(nItem))
        nm.lParam = m_aRows[nItem].lParam;
    return NotifyParent(nm.hdr, nCode);
}

// Changes the bits in nMask for one item, with notices before and after. Returns true without any
// notice when nothing would change, and false for an invalid index, a refusal by the parent, or an
// item that vanished during a handler. Selection and focus changes elsewhere in this file rely on
// it for their notices.
bool CListView::SetItemState(int nItem, UINT nState, UINT nMask)
{
    if (!IsValid(nItem))
        return false;
    if (IsOwnerData())
        nMask &= LVIS_SELECTED | LVIS_FOCUSED; // the owner keeps every other state
    // With owner data only the selection and focus are ours, so the owner is not asked.
    const UINT nOld = ItemState(nItem, IsOwnerData() ? LVIS_SELECTED | LVIS_FOCUSED : ~0U);
    // Bits outside nMask keep their old value. With LVIS_FOCUSED = 1 and LVIS_SELECTED = 2, an old
    // state of 3, nState 0 and nMask 1 give 2: the focus goes and the selection stays.
    const UINT nNew = (nOld & ~nMask) | (nState & nMask);
    if (nNew == nOld)
        return true;
    if (!IsOwnerData() && NotifyItem(LVN_ITEMCHANGING, nItem, 0, nNew, nOld, LVIF_STATE))
        return false;
    // In a single-selection list the others are deselected before this item is added, so their
    // notices reach the parent first.
    if ((nNew & LVIS_SELECTED) && !(nOld & LVIS_SELECTED) && (Style() & LVS_SINGLESEL))
        DeselectAllExcept(nItem);
    // The item losing the focus gets its own pair of notices through this nested call. It goes no
    // deeper, because the nested call clears the focus bit and so does not enter this branch
    // again.
    if ((nNew & LVIS_FOCUSED) && m_nFocus != nItem && IsValid(m_nFocus))
        SetItemState(m_nFocus, 0, LVIS_FOCUSED);
    if (!IsValid(nItem))
        return false; // a handler deleted it
    if (nNew & LVIS_SELECTED)
        m_selection.Add(nItem, nItem + 1);
    else
        m_selection.Remove(nItem, nItem + 1);
    if (nNew & LVIS_FOCUSED)
        m_nFocus = nItem;
    else if (m_nFocus == nItem)
        m_nFocus = -1;
    // Selection and focus are stripped so that a row holds no second copy that could disagree with
    // m_selection and m_nFocus.
    if (!IsOwnerData())
        m_aRows[nItem].nState = nNew & ~(LVIS_SELECTED | LVIS_FOCUSED);
    InvalidateItem(nItem);
    // Sent last, when the new state is stored, so a handler that queries the item sees the result
    // and may change the list without upsetting work still to be done here.
    NotifyItem(LVN_ITEMCHANGED, nItem, 0, nNew, nOld, LVIF_STATE);
    return true;
}

// Applies a state to the whole list, for item index -1 in LVM_SETITEMSTATE. Focus can be cleared
// this way but not set, since only one item can hold it.
void CListView::SetAllItemsState(UINT nState, UINT nMask)
{
    if (IsOwnerData()) {
        // One notice for every item (-1), as no record per item exists to tell about.
        if (nMask & LVIS_SELECTED) {
            const bool bSelect = nState & LVIS_SELECTED;
            if (bSelect && (Style() & LVS_SINGLESEL))
                return;
            // Worked out before the ranges are cleared. Selecting all when 5 of 5 items are
            // already selected, or clearing an empty selection, thus sends no notice and causes no
            // repaint.
            const bool bChanged = bSelect ? m_selection.Count() != Count() : !m_selection.IsEmpty();
            m_selection.Clear();
            if (bSelect)
                m_selection.Add(0, Count());
            if (bChanged) {
                InvalidateRect(m_hWnd, nullptr, TRUE);
                NotifyItem(LVN_ITEMCHANGED, -1, 0, bSelect ? LVIS_SELECTED : 0, bSelect ? 0 : LVIS_SELECTED,
                           LVIF_STATE);
            }
        }
        if ((nMask & LVIS_FOCUSED) && !(nState & LVIS_FOCUSED) && IsValid(m_nFocus))
            SetItemState(m_nFocus, 0, LVIS_FOCUSED);
        return;
    }
    // Selecting everything makes no sense with single selection, so that bit is dropped while
    // other states in the mask are still applied.
    if ((nState & nMask & LVIS_SELECTED) && (Style() & LVS_SINGLESEL))
        nMask &= ~LVIS_SELECTED;
    // Count() is read again on each pass, because a handler called from SetItemState may delete
    // items.
    for (int nItem = 0; nItem < Count(); ++nItem)
        SetItemState(nItem, nState, nMask & ~LVIS_FOCUSED);
    if ((nMask & LVIS_FOCUSED) && !(nState & LVIS_FOCUSED) && IsValid(m_nFocus))
        SetItemState(m_nFocus, 0, LVIS_FOCUSED);
}

void CListView::SetFocusItem(int nItem)
{
    if (IsValid(nItem))
        SetItemState(nItem, LVIS_FOCUSED, LVIS_FOCUSED);
}

// Clears the selection for a caller that is about to select nKeep. Stored rows are told one by one
// and nKeep stays untouched; owner data gets a single notice.
void CListView::DeselectAllExcept(int nKeep)
{
    if (IsOwnerData()) {
        // One notice for all (-1); the kept item goes too and the caller selects it again,
        // which the owner hears of on its own.
        if (m_selection.IsEmpty() || (m_selection.Count() == 1 && m_selection.Contains(nKeep)))
            return;
        m_selection.Clear();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        NotifyItem(LVN_ITEMCHANGED, -1, 0, 0, LVIS_SELECTED, LVIF_STATE);
        return;
    }
    // The indices are copied out first, since SetItemState changes the very ranges being walked.
    std::vector<int> anSelected;
    for (const auto& [nFirst, nEnd] : m_selection.Ranges()) {
        for (int nItem = nFirst; nItem < nEnd; ++nItem) {
            if (nItem != nKeep)
                anSelected.push_back(nItem);
        }
    }
    for (int nItem : anSelected)
        SetItemState(nItem, 0, LVIS_SELECTED);
}

// Selects an inclusive range given in either order. bKeep leaves selected items outside the range
// alone; otherwise they are deselected. A range that lies wholly outside the list does nothing,
// not even to the existing selection.
void CListView::SelectRange(int nFrom, int nTo, bool bKeep)
{
    if (nFrom > nTo)
        std::swap(nFrom, nTo);
    // Clamping follows the swap: 8 to 3 in a list of 6 items becomes 3 to 8 and then 3 to 5.
    nFrom = std::max(nFrom, 0);
    nTo = std::min(nTo, Count() - 1);
    if (nFrom > nTo)
        return;
    if (IsOwnerData()) {
        if (!bKeep && !m_selection.IsEmpty()) {
            m_selection.Clear();
            NotifyItem(LVN_ITEMCHANGED, -1, 0, 0, LVIS_SELECTED, LVIF_STATE);
        }
        // Stored ranges exclude their end while the notice includes it: items 3 to 5 are added as
        // 3, 6 and reported as iFrom 3, iTo 5.
        m_selection.Add(nFrom, nTo + 1);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        NMLVODSTATECHANGE nm{};
        nm.iFrom = nFrom;
        nm.iTo = nTo;
        nm.uNewState = LVIS_SELECTED;
        nm.uOldState = 0;
        NotifyParent(nm.hdr, LVN_ODSTATECHANGED);
        return;
    }
    // Only items outside the new range are deselected. Those inside that are already selected stay
    // so, and get no notices for going off and on again.
    if (!bKeep) {
        std::vector<int> anOutside;
        for (const auto& [nFirst, nEnd] : m_selection.Ranges()) {
            for (int nItem = nFirst; nItem < nEnd; ++nItem) {
                if (nItem < nFrom || nItem > nTo)
                    anOutside.push_back(nItem);
            }
        }
        for (int nItem : anOutside)
            SetItemState(nItem, 0, LVIS_SELECTED);
    }
    for (int nItem = nFrom; nItem <= nTo && nItem < Count(); ++nItem)
        SetItemState(nItem, LVIS_SELECTED, LVIS_SELECTED);
}

void CListView::ToggleCheck(int nItem)
{
    if (!HasCheckBoxes() || !IsValid(nItem) || IsOwnerData())
        return;
    // The state image index sits in bits 12 to 15, with 1 for unchecked and 2 for checked. A state
    // of 0x2000 gives 2 and turns into image 1; any other index turns into 2.
    const UINT nImage = (ItemState(nItem, LVIS_STATEIMAGEMASK) >> 12) == 2 ? 1 : 2;
    SetItemState(nItem, INDEXTOSTATEIMAGEMASK(nImage), LVIS_STATEIMAGEMASK);
}

// Adds a row and returns the index it really got, or -1 for owner data or a negative index. The
// result can differ from item.iItem when that lies past the end or when the list sorts itself.
int CListView::InsertItem(const LVITEMW& item)
{
    DropLabelEdit();
    if (IsOwnerData() || item.iItem < 0)
        return -1;
    int nItem = std::min(item.iItem, Count());
    SListViewRow row;
    row.astrTexts.resize(1);
    row.abTextCallback.resize(1, false);
    if (item.mask & LVIF_TEXT) {
        // LPSTR_TEXTCALLBACKW is a marker and not an address, so it must be recognised before
        // pszText is read as a string.
        row.abTextCallback[0] = item.pszText == LPSTR_TEXTCALLBACKW;
        if (item.pszText && !row.abTextCallback[0])
            row.astrTexts[0] = item.pszText;
    }
    if (item.mask & LVIF_IMAGE)
        row.iImage = item.iImage;
    if (item.mask & LVIF_PARAM)
        row.lParam = item.lParam;
    if (item.mask & LVIF_INDENT)
        row.iIndent = item.iIndent;
    if (item.mask & LVIF_STATE)
        row.nState = item.state & item.stateMask & ~(LVIS_SELECTED | LVIS_FOCUSED);
    // A list with check boxes needs a state image for the box; a row that brings none starts with
    // image 1, unchecked.
    if (HasCheckBoxes() && !(row.nState & LVIS_STATEIMAGEMASK))
        row.nState |= INDEXTOSTATEIMAGEMASK(1);
    if (Style() & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        const bool bDescending = Style() & LVS_SORTDESCENDING;
        // Finds the place by binary search, which needs the existing rows to be in the same order
        // already. upper_bound puts the new row after those with equal text, so equals stay in
        // order of insertion, and the requested index is ignored.
        auto itPlace = std::upper_bound(m_aRows.begin(), m_aRows.end(), row.astrTexts[0],
                                        [bDescending](const std::u16string& str, const SListViewRow& other) {
                                            const int n = CompareNoCaseUnits(str, other.astrTexts[0]);
                                            return bDescending ? n > 0 : n < 0;
                                        });
        nItem = static_cast<int>(itPlace - m_aRows.begin());
    }
    m_aRows.insert(m_aRows.begin() + nItem, std::move(row));
    // Indices at or after the new row move up by one: with the focus on 4, inserting at 2 or at 4
    // makes it 5, while inserting at 5 leaves it. A missing focus or mark of -1 is below any
    // insertion index and stays.
    m_selection.ShiftForInsert(nItem);
    if (m_nFocus >= nItem)
        ++m_nFocus;
    if (m_nMark >= nItem)
        ++m_nMark;
    if (item.mask & LVIF_STATE) {
        const UINT nWanted = item.state & item.stateMask & (LVIS_SELECTED | LVIS_FOCUSED);
        if (nWanted & LVIS_SELECTED)
            m_selection.Add(nItem, nItem + 1);
        if (nWanted & LVIS_FOCUSED)
            m_nFocus = nItem;
    }
    Layout();
    InvalidateRect(m_hWnd, nullptr, TRUE);
    // The notice comes after the row, indices and layout are in place, so a handler can already
    // query the new item.
    NotifyItem(LVN_INSERTITEM, nItem);
    return nItem;
}

// Removes one item and moves selection, focus and mark to match. Owner data has no row to erase
// and gets no LVN_DELETEITEM; just the count drops.
bool CListView::DeleteItem(int nItem)
{
    if (!IsValid(nItem))
        return false;
    DropLabelEdit();
    if (!IsOwnerData()) {
        // Sent while the row still exists, so the notice carries its lParam and the parent can
        // release what belongs to it. The index is then checked again, as the handler may have
        // shortened the list.
        NotifyItem(LVN_DELETEITEM, nItem);
        if (!IsValid(nItem))
            return false;
        m_aRows.erase(m_aRows.begin() + nItem);
    } else {
        --m_nOwnerCount;
    }
    m_selection.ShiftForDelete(nItem);
    // Deleting the focus item leaves no focus rather than passing it to a neighbour. An index
    // behind the deleted one moves down: focus 5 becomes 4 when item 2 goes. The mark follows the
    // same rule.
    if (m_nFocus == nItem)
        m_nFocus = -1;
    else if (m_nFocus > nItem)
        --m_nFocus;
    if (m_nMark == nItem)
        m_nMark = -1;
    else if (m_nMark > nItem)
        --m_nMark;
    Layout();
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return true;
}

// Empties the list. It is also run from WM_DESTROY, so the parent hears of the remaining items
// before the window is gone.
bool CListView::DeleteAllItems()
{
    DropLabelEdit();
    if (Count() == 0)
        return true;
    // A nonzero answer means the parent wants no LVN_DELETEITEM per item.
    const bool bQuiet = NotifyItem(LVN_DELETEALLITEMS, -1) != 0 || IsOwnerData();
    // The rows are kept until this loop ends, because each notice reads the lParam of its row.
    if (!bQuiet) {
        for (int nItem = 0; nItem < Count(); ++nItem)
            NotifyItem(LVN_DELETEITEM, nItem);
    }
    m_aRows.clear();
    m_nOwnerCount = 0;
    m_selection.Clear();
    m_nFocus = m_nMark = -1;
    m_nTop = 0;
    Layout();
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return true;
}

// Writes the fields named in item.mask. For owner data only selection and focus can be changed
// here; the other fields are ignored, yet the call reports success.
bool CListView::SetItem(const LVITEMW& item)
{
    if (!IsValid(item.iItem) || item.iSubItem < 0)
        return false;
    // State goes first because the parent may refuse it, and the call then ends before any other
    // field has been written.
    if (item.mask & LVIF_STATE) {
        if (!SetItemState(item.iItem, item.state, item.stateMask))
            return false;
    }
    if (IsOwnerData())
        return true;
    SListViewRow& row = m_aRows[item.iItem];
    if (item.mask & LVIF_TEXT) {
        const size_t nSub = static_cast<size_t>(item.iSubItem);
        // Texts grow only as far as needed: setting column 3 on a row with one text enlarges it to
        // 4 entries. Both vectors must keep the same length, since ItemText checks the size of one
        // and then indexes both.
        if (row.astrTexts.size() <= nSub) {
            row.astrTexts.resize(nSub + 1);
            row.abTextCallback.resize(nSub + 1, false);
        }
        row.abTextCallback[nSub] = item.pszText == LPSTR_TEXTCALLBACKW;
        row.astrTexts[nSub] = item.pszText && !row.abTextCallback[nSub] ? item.pszText : u"";
    }
    // Image, lParam and indent belong to the item as a whole, so they are taken only from a record
    // for column 0.
    if (item.iSubItem == 0) {
        if (item.mask & LVIF_IMAGE)
            row.iImage = item.iImage;
        if (item.mask & LVIF_PARAM)
            row.lParam = item.lParam;
        if (item.mask & LVIF_INDENT)
            row.iIndent = item.iIndent;
    }
    InvalidateItem(item.iItem);
    return true;
}

// Fills the fields named in item.mask and leaves the handling of callbacks to ItemText, ItemState
// and ItemImage, so this call may send notices to the parent.
bool CListView::GetItem(LVITEMW& item) const
{
    if (!IsValid(item.iItem) || item.iSubItem < 0)
        return false;
    if (item.mask & LVIF_TEXT)
        ViewCopyText(ItemText(item.iItem, item.iSubItem), item.pszText, item.cchTextMax);
    if (item.mask & LVIF_STATE)
        item.state = ItemState(item.iItem, item.stateMask);
    if (item.mask & LVIF_IMAGE)
        item.iImage = ItemImage(item.iItem);
    if (IsOwnerData()) {
        // The control stores neither value for owner data, so the parent is asked, and only when
        // the caller wants at least one of them.
        if (item.mask & (LVIF_PARAM | LVIF_INDENT)) {
            const LVITEMW answer = AskDisplayInfo(item.iItem, item.iSubItem, item.mask & (LVIF_PARAM | LVIF_INDENT),
                                                  nullptr);
            item.lParam = answer.lParam;
            item.iIndent = answer.iIndent;
        }
        return true;
    }
    if (item.mask & LVIF_PARAM)
        item.lParam = m_aRows[item.iItem].lParam;
    if (item.mask & LVIF_INDENT)
        item.iIndent = m_aRows[item.iItem].iIndent;
    return true;
}

int CListView::GetItemText(int nItem, LVITEMW& item) const
{
    if (!IsValid(nItem))
        return 0;
    return ViewCopyText(ItemText(nItem, item.iSubItem), item.pszText, item.cchTextMax);
}

// Finds the next item after nStart having all the wanted states, or -1. nStart itself is not
// considered, so -1 begins at item 0. With a direction flag the search moves by screen position,
// otherwise by index.
int CListView::GetNextItem(int nStart, UINT nFlags) const
{
    const UINT nWanted = nFlags & LVNI_STATEMASK;
    const UINT nDirection = nFlags & LVNI_DIRECTIONMASK;
    // All wanted bits must be set together; with no wanted bits any valid item matches.
    auto matches = [&](int nItem) { return (ItemState(nItem, nWanted) & nWanted) == nWanted; };
    if (nDirection) {
        // Walk on screen from the start; each step is arithmetic.
        for (int nItem = Neighbour(nStart, nDirection); IsValid(nItem); nItem = Neighbour(nItem, nDirection)) {
            if (matches(nItem))
                return nItem;
            if (nWanted == LVNI_FOCUSED)
                return -1;
        }
        return -1;
    }
    const int nFirst = std::max(nStart + 1, 0);
    if (nFirst >= Count())
        return -1;
    if (nWanted == 0)
        return nFirst;
    // There is at most one focus item, so no scan is needed. The match still checks further bits,
    // as when both focused and selected are wanted.
    if (nWanted & LVNI_FOCUSED)
        return m_nFocus >= nFirst && matches(m_nFocus) ? m_nFocus : -1;
    // Goes from one selected index to the next in the stored ranges and so skips unselected items,
    // which keeps this quick for a long list with few items selected.
    if (nWanted & LVNI_SELECTED) {
        for (int nItem = m_selection.NextFrom(nFirst); nItem >= 0 && nItem < Count();
             nItem = m_selection.NextFrom(nItem + 1)) {
            if (matches(nItem))
                return nItem;
        }
        return -1;
    }
    if (IsOwnerData())
        return -1; // the owner keeps the other states
    for (int nItem = nFirst; nItem < Count(); ++nItem) {
        if (matches(nItem))
            return nItem;
    }
    return -1;
}

// Searches after nStart and returns an index or -1. Owner data hands the search to the parent
// through LVN_ODFINDITEMW, and an answer outside the list counts as not found.
int CListView::FindItem(int nStart, const LVFINDINFOW& find) const
{
    if (IsOwnerData()) {
        NMLVFINDITEMW nm{};
        nm.iStart = nStart;
        nm.lvfi = find;
        const LRESULT nFound = NotifyParent(nm.hdr, LVN_ODFINDITEMW);
        return IsValid(static_cast<int>(nFound)) ? static_cast<int>(nFound) : -1;
    }
    const int nCount = Count();
    if (nCount == 0)
        return -1;
    const std::u16string_view strWanted = find.psz ? std::u16string_view(find.psz) : std::u16string_view();
    auto matches = [&](int nItem) {
        // A search by lParam takes precedence: text flags given along with it are not looked at.
        if (find.flags & LVFI_PARAM)
            return m_aRows[nItem].lParam == find.lParam;
        if (!(find.flags & (LVFI_STRING | LVFI_PARTIAL | LVFI_SUBSTRING)))
            return false;
        const std::u16string strText = ItemText(nItem, 0);
        // Both flags compare just the start of the text, without regard to case: "rep" finds
        // "Report" but not "My report".
        if (find.flags & (LVFI_PARTIAL | LVFI_SUBSTRING))
            return strText.size() >= strWanted.size() &&
                   EqualsNoCaseUnits(std::u16string_view(strText).substr(0, strWanted.size()), strWanted);
        return EqualsNoCaseUnits(strText, strWanted);
    };
    const int nFirst = std::max(nStart + 1, 0);
    for (int nItem = nFirst; nItem < nCount; ++nItem) {
        if (matches(nItem))
            return nItem;
    }
    // Continues from the top up to and including the start item. With nStart 3 the first loop
    // covers 4 to the end and this one 0 to 3, so the start item is tried last.
    if (find.flags & LVFI_WRAP) {
        for (int nItem = 0; nItem < std::min(nFirst, nCount); ++nItem) {
            if (matches(nItem))
                return nItem;
        }
    }
    return -1;
}

// Sorts stored rows with the caller's comparer; owner data is refused, since its order is the
// parent's. Selection, focus and mark stay with their items, without any state notices.
bool CListView::SortItems(PFNLVCOMPARE pfnCompare, LPARAM lParamSort, bool bByIndex)
{
    DropLabelEdit();
    if (IsOwnerData() || !pfnCompare)
        return false;
    // An array of indices is sorted instead of the rows, so the rows stay in place while the
    // comparer runs and may query them.
    std::vector<int> anOrder(m_aRows.size());
    std::iota(anOrder.begin(), anOrder.end(), 0);
    // The comparer sees the items as they were until the sort ends.
    std::stable_sort(anOrder.begin(), anOrder.end(), [&](int a, int b) {
        // LVM_SORTITEMSEX passes positions from before the sort, LVM_SORTITEMS the lParam values.
        // The sort is stable, so items that compare equal keep their order.
        return bByIndex ? pfnCompare(a, b, lParamSort) < 0
                        : pfnCompare(m_aRows[a].lParam, m_aRows[b].lParam, lParamSort) < 0;
    });
    std::vector<SListViewRow> aSorted;
    aSorted.reserve(m_aRows.size());
    CListViewRanges selection;
    int nFocus = -1, nMark = -1;
    // anOrder maps new positions to old ones. With {2, 0, 1} the row at old position 2 moves to 0,
    // and a focus, mark or selection on 2 becomes 0 as well.
    for (size_t nNew = 0; nNew < anOrder.size(); ++nNew) {
        const int nOld = anOrder[nNew];
        aSorted.push_back(std::move(m_aRows[nOld]));
        if (m_selection.Contains(nOld))
            selection.Add(static_cast<int>(nNew), static_cast<int>(nNew) + 1);
        if (nOld == m_nFocus)
            nFocus = static_cast<int>(nNew);
        if (nOld == m_nMark)
            nMark = static_cast<int>(nNew);
    }
    m_aRows = std::move(aSorted);
    m_selection = std::move(selection);
    m_nFocus = nFocus;
    m_nMark = nMark;
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return true;
}

// For owner data this sets the number of items and drops selection, focus and mark beyond it. For
// stored rows it merely reserves memory, and Count() does not change. A negative count is taken as
// zero.
void CListView::SetItemCount(int nCount, LPARAM nFlags)
{
    DropLabelEdit();
    nCount = std::max(nCount, 0);
    if (!IsOwnerData()) {
        m_aRows.reserve(static_cast<size_t>(nCount)); // a hint only
        return;
    }
    m_nOwnerCount = nCount;
    m_selection.Truncate(nCount);
    if (m_nFocus >= nCount)
        m_nFocus = -1;
    if (m_nMark >= nCount)
        m_nMark = -1;
    if (!(nFlags & LVSICF_NOSCROLL))
        m_nTop = std::min(m_nTop, std::max(0, LineCount() - 1));
    Layout();
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CListView::InvalidateItem(int nItem) const
{
    if (!IsValid(nItem))
        return;
    RECT rc = ItemPart(nItem, LVIR_BOUNDS);
    RECT rcClient;
    GetClientRect(m_hWnd, &rcClient);
    // The item's rectangle is widened to the full client width, so whatever stands beside it at
    // the same height is repainted too.
    rc.left = 0;
    rc.right = rcClient.right;
    InvalidateRect(m_hWnd, &rc, TRUE);
}

// Row input is offered to DispatchRowInput first, and what it takes does not reach the switch.
// Messages that carry a record or string in lParam are tested for null before it is read, and what
// is not handled goes to the base class.
LRESULT CListView::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (DispatchRowInput(*this, nMessage, wParam, lParam))
        return 0;
    // The cast turns a WPARAM of -1 back into the int -1, which several messages use for "all" or
    // "before the first". Depending on the message the value may also be a count, a column, an
    // image list slot or a scroll distance.
    const int nItem = static_cast<int>(wParam);
    switch (nMessage) {
    case WM_CREATE:
        OnCreate();
        return 0;
    case WM_DESTROY:
        m_labelEdit.Forget();
        m_nEditItem = -1;
        CancelPendingEdit();
        DeleteAllItems(); // the parent frees what it keeps per item
        if (m_hHeader)
            DestroyWindow(m_hHeader);
        // Cleared because later code tests the handle for null before sending to the header.
        m_hHeader = nullptr;
        return 0;
    case WM_SIZE:
        Layout();
        return 0;
    case WM_STYLECHANGED:
        Layout();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        // The base class handles the font first and the header gets the same one; Layout comes
        // last so that it runs with both in place.
        CStandardControl::WindowProc(nMessage, wParam, lParam);
        if (m_hHeader)
            SendMessageW(m_hHeader, WM_SETFONT, wParam, lParam);
        Layout();
        return 0;
    case WM_SETREDRAW:
        m_bRedraw = wParam != 0;
        // Switching drawing on again repaints everything, as changes made meanwhile may not be on
        // screen.
        if (m_bRedraw)
            InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // Nonzero tells the system that the background is dealt with, which avoids a separate
        // erase flashing up before WM_PAINT.
        return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        if (IsValid(m_nFocus))
            InvalidateItem(m_nFocus);
        if (!m_selection.IsEmpty())
            InvalidateRect(m_hWnd, nullptr, TRUE);
        NMHDR nm{};
        NotifyParent(nm, nMessage == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS; // the list takes the arrows and typed characters
    case WM_NOTIFY:
        if (lParam && reinterpret_cast<NMHDR*>(lParam)->hwndFrom == m_hHeader)
            return OnHeaderNotify(*reinterpret_cast<NMHDR*>(lParam));
        return 0;

    case LVM_GETITEMCOUNT:
        return Count();
    case LVM_SETITEMCOUNT:
        SetItemCount(nItem, lParam);
        return TRUE;
    case LVM_INSERTITEMW:
        return lParam ? InsertItem(*reinterpret_cast<const LVITEMW*>(lParam)) : -1;
    case LVM_DELETEITEM:
        return DeleteItem(nItem);
    case LVM_DELETEALLITEMS:
        return DeleteAllItems();
    case LVM_SETITEMW:
        return lParam && SetItem(*reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMW:
        return lParam && GetItem(*reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMTEXTW: {
        if (!lParam)
            return FALSE;
        // Works on a copy because the caller's record is only read. The item comes from wParam and
        // the mask is forced to text, so whatever the caller left in iItem and mask has no effect.
        LVITEMW item = *reinterpret_cast<const LVITEMW*>(lParam);
        item.mask = LVIF_TEXT;
        item.iItem = nItem;
        return SetItem(item);
    }
    case LVM_GETITEMTEXTW:
        return lParam ? GetItemText(nItem, *reinterpret_cast<LVITEMW*>(lParam)) : 0;
    case LVM_SETITEMSTATE: {
        if (!lParam)
            return FALSE;
        const auto& item = *reinterpret_cast<const LVITEMW*>(lParam);
        // Index -1 addresses the whole list. The answer is TRUE even if the parent refused the
        // change for some items.
        if (nItem == -1) {
            SetAllItemsState(item.state, item.stateMask);
            return TRUE;
        }
        return SetItemState(nItem, item.state, item.stateMask);
    }
    case LVM_GETITEMSTATE:
        return ItemState(nItem, static_cast<UINT>(lParam));
    case LVM_GETNEXTITEM:
        return GetNextItem(nItem, LOWORD(lParam));
    case LVM_GETSELECTEDCOUNT:
        return m_selection.Count();
    case LVM_GETSELECTIONMARK:
        return m_nMark;
    case LVM_SETSELECTIONMARK: {
        const int nOld = m_nMark;
        // An index outside the list removes the mark instead of failing, and the previous mark is
        // returned either way.
        m_nMark = IsValid(static_cast<int>(lParam)) ? static_cast<int>(lParam) : -1;
        return nOld;
    }
    case LVM_FINDITEMW:
        return lParam ? FindItem(nItem, *reinterpret_cast<const LVFINDINFOW*>(lParam)) : -1;
    case LVM_SORTITEMS:
    case LVM_SORTITEMSEX:
        return SortItems(reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam),
                         nMessage == LVM_SORTITEMSEX);
    case LVM_SETCALLBACKMASK:
        m_nCallbackMask = static_cast<UINT>(wParam);
        return TRUE;
    case LVM_GETCALLBACKMASK:
        return m_nCallbackMask;

    case LVM_INSERTCOLUMNW:
        return lParam ? InsertColumn(nItem, *reinterpret_cast<const LVCOLUMNW*>(lParam)) : -1;
    case LVM_DELETECOLUMN:
        return DeleteColumn(nItem);
    case LVM_SETCOLUMNW:
        return lParam && SetColumn(nItem, *reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNW:
        return lParam && GetColumn(nItem, *reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_SETCOLUMNWIDTH:
        // The width is a signed 16-bit value, so the special negative widths survive:
        // LVSCW_AUTOSIZE arrives as 0xFFFF and becomes -1 again.
        return SetColumnWidth(nItem, static_cast<short>(LOWORD(lParam)));
    case LVM_GETCOLUMNWIDTH:
        return nItem >= 0 && nItem < ColumnCount() ? RectWidth(ColumnRect(nItem)) : 0;
    case LVM_GETCOLUMNORDERARRAY:
    case LVM_SETCOLUMNORDERARRAY: {
        if (!m_hHeader || !lParam)
            return FALSE;
        // The header child holds the column order, so the count and array are passed on unchanged.
        // A new order moves the cells, hence the repaint below.
        const LRESULT nResult = SendMessageW(
            m_hHeader, nMessage == LVM_GETCOLUMNORDERARRAY ? HDM_GETORDERARRAY : HDM_SETORDERARRAY, wParam, lParam);
        if (nMessage == LVM_SETCOLUMNORDERARRAY)
            InvalidateRect(m_hWnd, nullptr, TRUE);
        return nResult;
    }
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(m_hHeader);

    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD dwOld = m_dwExStyle;
        SetExtendedStyle(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
        return dwOld;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return m_dwExStyle;
    case LVM_SETIMAGELIST: {
        // The slot indexes m_ahImages directly, so it is checked first. The previous list is
        // handed back to the caller and not destroyed here.
        if (nItem < LVSIL_NORMAL || nItem > LVSIL_STATE)
            return 0;
        HIMAGELIST hOld = m_ahImages[nItem];
        m_ahImages[nItem] = reinterpret_cast<HIMAGELIST>(lParam);
        Layout();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(hOld);
    }
    case LVM_GETIMAGELIST:
        return nItem >= LVSIL_NORMAL && nItem <= LVSIL_STATE ? reinterpret_cast<LRESULT>(m_ahImages[nItem]) : 0;
    case LVM_SETBKCOLOR:
        m_crBk = static_cast<COLORREF>(lParam);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETBKCOLOR:
        return BackColour();
    case LVM_SETTEXTCOLOR:
        m_crText = static_cast<COLORREF>(lParam);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return m_crText;
    case LVM_SETTEXTBKCOLOR:
        m_crTextBk = static_cast<COLORREF>(lParam);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return m_crTextBk;
    case LVM_GETSTRINGWIDTHW: {
        if (!lParam)
            return 0;
        // The text is measured in a memory device context with the control's font. The old font is
        // selected back before the context is deleted, so the control's font is not left selected
        // in it.
        HDC hdc = CreateCompatibleDC(nullptr);
        HGDIOBJ hOld = SelectObject(hdc, GetFont());
        const int nWidth = ViewTextWidth(hdc, reinterpret_cast<LPCWSTR>(lParam));
        SelectObject(hdc, hOld);
        DeleteDC(hdc);
        return nWidth;
    }
    case LVM_SETVIEW: {
        if (wParam > LV_VIEW_LIST)
            return -1;
        // The view is kept in the type bits of the window style. The LV_VIEW_ values 0 to 3 equal
        // the LVS_ type values for icon, report, small icon and list, so no translation is needed.
        // Scroll positions start afresh, as a line holds different items in each view.
        SetWindowLongPtrW(m_hWnd, GWL_STYLE, (Style() & ~LVS_TYPEMASK) | static_cast<DWORD>(wParam));
        m_nTop = 0;
        m_nScrollX = 0;
        Layout();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 1;
    }
    case LVM_GETVIEW:
        return View();
    case LVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(m_labelEdit.Edit());
    case LVM_EDITLABELW:
        if (nItem == -1) {
            FinishLabelEdit(false, false);
            return 0;
        }
        return reinterpret_cast<LRESULT>(EditLabel(nItem));
    case LVM_CANCELEDITLABEL:
        FinishLabelEdit(true, false);
        return 0;
    case WM_COMMAND:
        // The label editor sees the command first; what it does not claim goes to the base class.
        return m_labelEdit.OnCommand(*this, wParam, lParam) ? 0
                                                            : CStandardControl::WindowProc(nMessage, wParam, lParam);
    case WM_TIMER:
        return OnTimer(wParam) ? 0 : CStandardControl::WindowProc(nMessage, wParam, lParam);
    case LVM_SETICONSPACING:
    case LVM_GETITEMSPACING: {
        const SIZE cell = GridCell();
        return MAKELONG(cell.cx, cell.cy);
    }

    case LVM_GETITEMRECT: {
        if (!lParam || !IsValid(nItem))
            return FALSE;
        // The caller puts the wanted part code into the rectangle's left field, which is read
        // before the result overwrites the record.
        auto* pRect = reinterpret_cast<RECT*>(lParam);
        *pRect = ItemPart(nItem, pRect->left);
        return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
        if (!lParam || !IsValid(nItem))
            return FALSE;
        auto* pRect = reinterpret_cast<RECT*>(lParam);
        // Here top carries the column and left the part code. Column 0 is accepted even when there
        // are no columns; with 3 columns, 1 and 2 are valid and 3 is refused.
        if (pRect->top < 0 || (pRect->top > 0 && pRect->top >= ColumnCount()))
            return FALSE;
        *pRect = SubItemRect(nItem, pRect->top, pRect->left);
        return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        if (!lParam)
            return -1;
        auto* pInfo = reinterpret_cast<LVHITTESTINFO*>(lParam);
        const LVHITTESTINFO hit = HitTest(pInfo->pt, nMessage == LVM_SUBITEMHITTEST);
        pInfo->flags = hit.flags;
        pInfo->iItem = hit.iItem;
        // The plain hit test leaves the caller's iSubItem as it was.
        if (nMessage == LVM_SUBITEMHITTEST)
            pInfo->iSubItem = hit.iSubItem;
        return hit.iItem;
    }
    case LVM_ENSUREVISIBLE:
        return EnsureVisible(nItem, lParam != 0);
    case LVM_SCROLL:
        return Scroll(nItem, static_cast<int>(lParam));
    case LVM_GETTOPINDEX:
        return View() == LV_VIEW_DETAILS || View() == LV_VIEW_LIST
                   ? m_nTop * (View() == LV_VIEW_LIST ? ItemsPerLine() : 1)
                   : 0;
    case LVM_GETCOUNTPERPAGE:
        return CountPerPage();
    case LVM_GETORIGIN: {
        if (!lParam)
            return FALSE;
        auto* pPoint = reinterpret_cast<POINT*>(lParam);
        if (View() == LV_VIEW_DETAILS || View() == LV_VIEW_LIST) {
            *pPoint = POINT{0, 0};
            return FALSE;
        }
        *pPoint = POINT{m_nScrollX, m_nTop * GridCell().cy};
        return TRUE;
    }
    case LVM_GETVIEWRECT:
        if (!lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = ViewRect();
        return TRUE;
    case LVM_REDRAWITEMS:
        // Only the rows on screen are painted, so one invalidation covers any range.
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return TRUE;
    case LVM_UPDATE:
        InvalidateItem(nItem);
        return TRUE;
    default:
        return CStandardControl::WindowProc(nMessage, wParam, lParam);
    }
}

void RegisterListViewControl()
{
    // CS_DBLCLKS is needed for windows of this class to receive double-click messages; without it
    // a double click arrives as two plain button presses.
    RegisterStandardControlClass<CListView>(WC_LISTVIEWW, CS_DBLCLKS);
}
