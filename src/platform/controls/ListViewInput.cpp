// The list view's mouse and keyboard: selection with Ctrl and Shift, check boxes, drag
// starts, activation, arrow and page keys, type-ahead and the wheel.

#include <algorithm>
#include <cstdlib>

#include "platform/base/Time.h"
#include "platform/controls/ListViewControl.h"
#include "platform/controls/ViewDrawing.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace {

// Typed characters within this many milliseconds extend the text searched for.
constexpr DWORD kListViewTypeAheadMs = 1000;
// Timer id on the list's own window. OnTimer answers for this id alone and returns false for
// others.
constexpr UINT_PTR kListViewEditTimer = 0x4C45;

// The high bit of GetKeyState means down, which makes the result negative. The state belongs to
// the message being handled, not to the moment of the call.
bool IsListViewKeyDown(int nKey)
{
    return GetKeyState(nKey) < 0;
}

} // namespace

UINT CListView::KeyFlags() const
{
    UINT nFlags = 0;
    if (IsListViewKeyDown(VK_MENU))
        nFlags |= LVKF_ALT;
    if (IsListViewKeyDown(VK_CONTROL))
        nFlags |= LVKF_CONTROL;
    if (IsListViewKeyDown(VK_SHIFT))
        nFlags |= LVKF_SHIFT;
    return nFlags;
}

// Records the press for OnMouseMove and OnButtonUp, then changes the selection at once. The one
// case put off is a plain press on one of several selected items.
void CListView::OnButtonDown(ERowPress ePress, POINT pt, WPARAM nKeys)
{
    if (GetFocus() != m_hWnd)
        SetFocus(m_hWnd);
    const LVHITTESTINFO hit = HitTest(pt, true);
    const bool bMulti = !(Style() & LVS_SINGLESEL);
    // With single selection Ctrl and Shift are ignored, so a left press takes the plain path at
    // the end.
    const bool bControl = bMulti && (nKeys & MK_CONTROL);
    const bool bShift = bMulti && (nKeys & MK_SHIFT);
    const int nItem = hit.iItem;
    m_ePress = ePress;
    m_ptDown = pt;
    m_nDownItem = nItem;
    m_nDownSubItem = hit.iSubItem;
    m_bDragStarted = false;
    m_bDeferSelect = false;
    // Worked out before the selection changes below: the release may start an edit only if the
    // item was already the sole selected one when the button went down.
    m_bDownOnSelectedLabel = ePress == ERowPress::Left && !bControl && !bShift && nItem >= 0 && hit.iSubItem == 0 &&
                             (hit.flags & LVHT_ONITEMLABEL) && m_selection.Contains(nItem) && m_selection.Count() == 1;
    CancelPendingEdit();
    SetCapture(m_hWnd);
    if (nItem < 0) {
        // No item has index -1, so nothing is spared. With Ctrl or Shift held a press on empty
        // space leaves the selection alone.
        if (!bControl && !bShift)
            DeselectAllExcept(-1);
        return;
    }
    if (ePress == ERowPress::Left && hit.flags == LVHT_ONITEMSTATEICON && HasCheckBoxes()) {
        ToggleCheck(nItem);
        return;
    }
    const bool bSelected = m_selection.Contains(nItem);
    if (ePress == ERowPress::Right) {
        // A right press on a selected item keeps the whole selection, so that the context menu can
        // act on all of it.
        if (!bSelected) {
            DeselectAllExcept(nItem);
            SetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            m_nMark = nItem;
        }
        return;
    }
    if (bControl && !bShift) {
        SetItemState(nItem, bSelected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        SetFocusItem(nItem);
        m_nMark = nItem;
        return;
    }
    if (bShift) {
        // The mark is the fixed end of a Shift range and is set here only if it is missing. With
        // the mark at 3, Shift-clicks on 7 and then 5 ask for 3 to 7 and then 3 to 5.
        if (!IsValid(m_nMark))
            m_nMark = IsValid(m_nFocus) ? m_nFocus : nItem;
        SelectRange(m_nMark, nItem, bControl);
        SetFocusItem(nItem);
        return;
    }
    if (bSelected && m_selection.Count() > 1) {
        // The others stay selected until the button comes up, so the whole selection can be
        // dragged.
        m_bDeferSelect = true;
        SetFocusItem(nItem);
        return;
    }
    DeselectAllExcept(nItem);
    SetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_nMark = nItem;
}

void CListView::OnMouseMove(POINT pt)
{
    if (m_ePress == ERowPress::None || m_bDragStarted || !IsValid(m_nDownItem))
        return;
    // The pointer must leave the system's drag rectangle on at least one axis, so a slight tremor
    // during a click starts no drag.
    if (std::abs(pt.x - m_ptDown.x) <= GetSystemMetrics(SM_CXDRAG) &&
        std::abs(pt.y - m_ptDown.y) <= GetSystemMetrics(SM_CYDRAG))
        return;
    const ERowPress ePress = m_ePress;
    m_bDragStarted = true;
    // Cleared before the parent is told, since its handler may run a drag loop of its own. The
    // later release then matches no press and reports no click.
    m_ePress = ERowPress::None;
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    // The parent gets the point where the button went down, not the present one, so it can place
    // the drag image relative to the item grabbed.
    NotifyItem(ePress == ERowPress::Left ? LVN_BEGINDRAG : LVN_BEGINRDRAG, m_nDownItem, 0, 0, 0, 0, m_ptDown);
}

void CListView::OnButtonUp(ERowPress ePress, POINT pt)
{
    // A release counts only if it matches the press on record. A started drag or a double-click
    // has already reset that to None.
    if (m_ePress != ePress)
        return;
    m_ePress = ERowPress::None;
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    const int nItem = m_nDownItem;
    if (ePress == ERowPress::Right) {
        // A nonzero answer means the parent dealt with the click, and no context menu message
        // follows.
        if (NotifyActivate(NM_RCLICK, nItem, m_nDownSubItem, pt) == 0)
            ViewSendContextMenu(m_hWnd, pt);
        return;
    }
    // No drag came of the press, so the selection now shrinks to the pressed item.
    if (m_bDeferSelect && IsValid(nItem)) {
        m_bDeferSelect = false;
        DeselectAllExcept(nItem);
        SetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_nMark = nItem;
    }
    const bool bEdit = m_bDownOnSelectedLabel && (Style() & LVS_EDITLABELS);
    m_bDownOnSelectedLabel = false;
    NotifyActivate(NM_CLICK, nItem, m_nDownSubItem, pt);
    if (IsValid(nItem) && (m_dwExStyle & LVS_EX_ONECLICKACTIVATE))
        NotifyActivate(LVN_ITEMACTIVATE, nItem, m_nDownSubItem, pt);
    // The click handlers may have deleted the item or moved the focus, hence the fresh test. The
    // edit waits for the double-click time so that a second click can still cancel it.
    if (bEdit && IsValid(nItem) && m_nFocus == nItem) {
        m_nEditPending = nItem;
        SetTimer(m_hWnd, kListViewEditTimer, GetDoubleClickTime(), nullptr);
    }
}

// Runs the second press through OnButtonDown, so quick clicks on a check box toggle it each time.
// The hit is taken first, and the notifications name the item that was under the pointer before
// that press had any effect.
void CListView::OnDoubleClick(POINT pt)
{
    CancelPendingEdit();
    const LVHITTESTINFO hit = HitTest(pt, true);
    WPARAM nKeys = 0;
    if (IsListViewKeyDown(VK_CONTROL))
        nKeys |= MK_CONTROL;
    if (IsListViewKeyDown(VK_SHIFT))
        nKeys |= MK_SHIFT;
    OnButtonDown(ERowPress::Left, pt, nKeys);
    // The release that follows ends the double-click, not another click.
    m_ePress = ERowPress::None;
    m_bDeferSelect = false;
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    NotifyActivate(NM_DBLCLK, hit.iItem, hit.iSubItem, pt);
    // A double-click on the check box or state image is reported but does not activate the item.
    if (IsValid(hit.iItem) && hit.flags != LVHT_ONITEMSTATEICON)
        NotifyActivate(LVN_ITEMACTIVATE, hit.iItem, hit.iSubItem, pt);
}

// Moves the focus as a key press does: Shift selects from the mark, Ctrl moves the focus alone,
// and neither key selects just the target. Callers pass -1 when there is nowhere to go, which does
// nothing.
void CListView::MoveFocusTo(int nItem)
{
    if (!IsValid(nItem))
        return;
    const bool bMulti = !(Style() & LVS_SINGLESEL);
    const bool bShift = bMulti && IsListViewKeyDown(VK_SHIFT);
    const bool bControl = bMulti && IsListViewKeyDown(VK_CONTROL);
    if (bShift) {
        if (!IsValid(m_nMark))
            m_nMark = IsValid(m_nFocus) ? m_nFocus : nItem;
        SelectRange(m_nMark, nItem, bControl);
        SetFocusItem(nItem);
    } else if (bControl) {
        SetFocusItem(nItem);
    } else {
        DeselectAllExcept(nItem);
        SetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_nMark = nItem;
    }
    EnsureVisible(nItem, false);
}

void CListView::OnKeyDown(UINT nKey)
{
    NMLVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(nKey);
    NotifyParent(nm.hdr, LVN_KEYDOWN);
    // Read after the parent has seen the key, so items it added or removed are taken into account.
    const int nCount = Count();
    const int nFocus = IsValid(m_nFocus) ? m_nFocus : -1;
    const bool bReport = View() == LV_VIEW_DETAILS;
    switch (nKey) {
    case VK_DOWN:
    case VK_UP:
    case VK_LEFT:
    case VK_RIGHT: {
        if (bReport && (nKey == VK_LEFT || nKey == VK_RIGHT)) {
            // Report mode has no neighbours to the side, so left and right scroll by about one
            // character, at least 8 pixels.
            ScrollTo(m_nTop, m_nScrollX + (nKey == VK_LEFT ? -1 : 1) * std::max(m_nFontHeight, 8));
            return;
        }
        const UINT nDirection = nKey == VK_DOWN   ? LVNI_BELOW
                                : nKey == VK_UP   ? LVNI_ABOVE
                                : nKey == VK_LEFT ? LVNI_TOLEFT
                                                  : LVNI_TORIGHT;
        // Without a focused item any of the arrows goes to item 0. At an edge Neighbour returns -1
        // and the focus stays put.
        MoveFocusTo(nFocus < 0 ? (nCount > 0 ? 0 : -1) : Neighbour(nFocus, nDirection));
        return;
    }
    case VK_HOME:
        MoveFocusTo(nCount > 0 ? 0 : -1);
        return;
    case VK_END:
        MoveFocusTo(nCount - 1);
        return;
    case VK_PRIOR:
    case VK_NEXT: {
        if (nCount == 0)
            return;
        const int nPage = std::max(CountPerPage(), 1);
        const int nFirstShown = m_nTop * ItemsPerLine();
        const int nLastShown = std::min(nCount - 1, nFirstShown + nPage - 1);
        int nTarget;
        // In report mode the first press goes to the edge of the page and the next one turns it,
        // keeping one row in common. With rows 20 to 29 shown, Page Down from 25 goes to 29, and
        // from 29 to 29 + 10 - 1 = 38. The other views move by a full page each time.
        if (nKey == VK_PRIOR)
            nTarget = nFocus == nFirstShown || !bReport ? std::max(0, nFocus - nPage + (bReport ? 1 : 0)) : nFirstShown;
        else
            nTarget = nFocus == nLastShown || !bReport
                          ? std::min(nCount - 1, std::max(nFocus, 0) + nPage - (bReport ? 1 : 0))
                          : nLastShown;
        MoveFocusTo(nTarget);
        return;
    }
    case VK_SPACE:
        if (nFocus < 0)
            return;
        // Ctrl+Space toggles the selection even in a list with check boxes, where a plain space
        // toggles the check instead.
        if (IsListViewKeyDown(VK_CONTROL) && !(Style() & LVS_SINGLESEL)) {
            SetItemState(nFocus, m_selection.Contains(nFocus) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
            m_nMark = nFocus;
        } else if (HasCheckBoxes()) {
            ToggleCheck(nFocus);
        } else if (!m_selection.Contains(nFocus)) {
            SetItemState(nFocus, LVIS_SELECTED, LVIS_SELECTED);
        }
        return;
    case VK_RETURN: {
        NMHDR nmReturn{};
        NotifyParent(nmReturn, NM_RETURN);
        // The parent may close the window in answer to NM_RETURN, so it is tested before the
        // activation is sent.
        if (nFocus >= 0 && IsWindow(m_hWnd))
            NotifyActivate(LVN_ITEMACTIVATE, nFocus, 0, POINT{});
        return;
    }
    default:
        return;
    }
}

void CListView::OnChar(WCHAR ch)
{
    // Control characters such as Backspace, Enter and Escape also arrive as WM_CHAR and are no
    // search text.
    if (ch < u' ' || Count() == 0)
        return;
    const DWORD nNow = GetTickCount();
    // The unsigned difference stays right when the tick count wraps round to zero.
    if (nNow - m_nTypeAheadTime > kListViewTypeAheadMs)
        m_strTypeAhead.clear();
    m_nTypeAheadTime = nNow;
    // Typing one letter again steps through the items that start with it.
    const bool bRepeat = m_strTypeAhead.size() == 1 && m_strTypeAhead[0] == ch;
    if (!bRepeat)
        m_strTypeAhead.push_back(ch);
    const int nFocus = IsValid(m_nFocus) ? m_nFocus : -1;
    LVFINDINFOW find{};
    find.flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
    find.psz = m_strTypeAhead.c_str();
    // A longer text starts one item earlier, so the focused item can match again: after "s" has
    // found "Set", typing "e" should stay there. A single letter starts at the focus and moves on.
    const int nStart = m_strTypeAhead.size() > 1 ? nFocus - 1 : nFocus;
    const int nFound = FindItem(nStart, find);
    if (IsValid(nFound) && !IsListViewKeyDown(VK_CONTROL)) {
        DeselectAllExcept(nFound);
        SetItemState(nFound, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_nMark = nFound;
        EnsureVisible(nFound, false);
    }
}

void CListView::OnWheel(int nDelta)
{
    // Three lines stand if the system setting can't be read. A setting of zero turns wheel
    // scrolling off.
    UINT nLines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &nLines, 0);
    if (nLines == 0)
        return;
    const int nRows = -nDelta * static_cast<int>(nLines) / WHEEL_DELTA;
    if (View() == LV_VIEW_LIST)
        ScrollTo(m_nTop + (nRows > 0 ? 1 : -1), 0);
    else
        ScrollTo(m_nTop + nRows, m_nScrollX);
}

// Can be called at any time: -1 means that no edit is waiting, and then there is no timer to stop.
void CListView::CancelPendingEdit()
{
    if (m_nEditPending >= 0)
        KillTimer(m_hWnd, kListViewEditTimer);
    m_nEditPending = -1;
}

bool CListView::OnTimer(UINT_PTR nId)
{
    if (nId != kListViewEditTimer)
        return false;
    // Copied before the cancel resets it. The cancel is needed because a window timer keeps firing
    // until it is killed.
    const int nItem = m_nEditPending;
    CancelPendingEdit();
    // The edit starts only if nothing changed during the wait: same focused item, still selected,
    // and the list still has the keyboard. A timer message already queued when the edit was
    // cancelled finds -1 here.
    if (IsValid(nItem) && nItem == m_nFocus && m_selection.Contains(nItem) && GetFocus() == m_hWnd)
        EditLabel(nItem);
    return true;
}
