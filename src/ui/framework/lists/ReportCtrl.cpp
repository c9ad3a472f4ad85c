/*
 * Turns keyboard, mouse, scroll and menu messages into selection, expansion, scrolling and notices
 * to the parent window. A press records the item under the mouse, and the release counts as a
 * click when it lands on that same item. Changes set dirty flags inside nested updates, and a
 * flush waits until the update depth is back to zero and the window exists. A refill saves the
 * view state, rebuilds the items inside such an update and puts the state back. Notices are sent
 * synchronously and may end in the window's destruction, so many handlers hold a keep-alive and
 * test the window before going on.
 */
#include "ui/framework/lists/ReportCtrl.h"

#include <algorithm>
#include <climits>

#include "platform/base/Time.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/MessageTime.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/framework/BasicWnd.h"
#include "ui/framework/lists/ItemDrawing.h"

namespace {

constexpr int kReportHorizontalLine = 10;
constexpr int kReportAutoScrollDivisor = 5;
constexpr UINT kReportAutoScrollPeriod = 30;
constexpr int kReportMenuPointIndent = 4;

bool ReportKeyDown(int nKey)
{
    // A held key sets the high bit of the returned short, which makes it negative. The state
    // belongs to the message being handled, so it fits the click or key now in hand.
    return GetKeyState(nKey) < 0;
}

// Brings 64-bit scroll values into the bars' int range: -5 becomes 0, and 3,000,000,000 becomes
// 2,147,483,647 instead of wrapping to a negative number.
int ReportClampInt(int64_t n)
{
    return static_cast<int>(std::clamp<int64_t>(n, 0, INT_MAX));
}

} // namespace

void VXReportCtrl::CAutoScrollSink::Scroll(int nHorizontalStep, int nVerticalStep)
{
    // The automatic scrolling that OnMButtonDown starts calls this with a step for each axis. A
    // zero step leaves that bar untouched, and nothing happens before the bars exist.
    VXScrollBarSet& bars = m_list.ScrollBars();
    if (!bars.IsCreated())
        return;
    const auto step = [](VXScrollBar& bar, int nStep) {
        if (nStep == 0)
            return;
        // The sum is made in 64 bits because position plus step could overflow an int. It is cut
        // back to the int range before the bar sees it.
        const int64_t nTarget = static_cast<int64_t>(bar.GetPos()) + nStep;
        bar.SetPosition(static_cast<int>(std::clamp<int64_t>(nTarget, INT_MIN, INT_MAX)), true);
    };
    step(bars.Horizontal(), nHorizontalStep);
    step(bars.Vertical(), nVerticalStep);
}

VXReportCtrl::VXReportCtrl() : m_autoScrollSink(*this)
{
}

VXReportCtrl::~VXReportCtrl()
{
    // The window has to go while the list's members still exist. Virtual calls made from here stop
    // at this class, so overrides in derived classes no longer run.
    if (VXSkinWnd::GetHwnd() && ::IsWindow(VXSkinWnd::GetHwnd()))
        Destroy();
}

bool VXReportCtrl::Create(const VXWndRef& refParent, const VXRect& rc, UINT nId)
{
    return VXWnd::Create(this, WS_EX_NOACTIVATE, kVXReportClassName, kVXReportWindowName,
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, nId, nullptr, true,
                         true, rc, refParent);
}

int VXReportCtrl::CreateInPlaceOf(const VXWndRef& refParent, UINT nId, int bClientEdge)
{
    // Answers 0 with the dialog unchanged when there is no parent or no control with this id. The
    // list is created with an empty rectangle and moves to the placeholder's place once it is
    // filled.
    const HWND hParent = refParent.GetHwnd();
    const HWND hPlaceholder = hParent ? GetDlgItem(hParent, static_cast<int>(nId)) : nullptr;
    if (!hPlaceholder)
        return 0;
    // The placeholder is a plain dialog control, not a kit window.
    const VXRect rc = VXBasicWnd(hPlaceholder).GetWindowRectInParent();
    if (!Create(refParent, VXRect(), nId))
        return 0;
    // The placeholder is hidden, not destroyed. With its id set to 0, a GetDlgItem lookup for nId
    // finds the list instead.
    SetWindowLongW(hPlaceholder, GWL_ID, 0);
    SetWindowLongW(GetHwnd(), GWL_ID, static_cast<LONG>(nId));
    clientEdge = bClientEdge;
    Refill();
    ::ShowWindow(hPlaceholder, SW_HIDE);
    ::SetWindowPos(GetHwnd(), nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
    return 1;
}

void VXReportCtrl::OnCreateChildren()
{
    VXListWnd::OnCreateChildren();
    // Lets CanFlush answer yes again for a newly created window; OnDestroying sets the flag.
    m_bReplaced = 0;
    // The bars come before the layout, because GetScrollBarSizes asks them for their thickness.
    m_scrollBars.Create(VXWndRef::FromWnd(this));
    RecalcLayout(1);
}

void VXReportCtrl::ApplyStyles()
{
    clientEdge = (replacedExStyle & WS_EX_CLIENTEDGE) ? 1 : 0;
}

void VXReportCtrl::OnDestroying()
{
    // Set before the items are deleted, so that CanFlush refuses and the deletions start no flush
    // on a window that is going away.
    m_bReplaced = 1;
    DeleteAllItems();
    VXListWnd::OnDestroying();
}

// ---------------------------------------------------------------------------------------
// Refill

int VXReportCtrl::Refill()
{
    // FillItems runs between the two calls: the first raises the update depth and the second
    // lowers it, so the pair must stay balanced.
    BeginRefill(1);
    FillItems();
    EndRefill();
    return 1;
}

int VXReportCtrl::BeginRefill(int bClear)
{
    m_bRefilling = 1;
    // While this depth is held CanFlush answers 0, so the rows added by a refill cause no flush of
    // their own. EndRefill takes it back.
    ++m_nUpdateDepth;
    m_savedViewState.RemoveAll();
    // The state is taken before the items are deleted; afterwards there would be no selection or
    // expansion left to save.
    SaveViewState(m_savedViewState, 1);
    if (bClear)
        DeleteAllItems();
    return 1;
}

int VXReportCtrl::EndRefill()
{
    // The saved state is applied in two passes with different flags. The hook between them runs
    // after the first pass has dealt with the items and before the second one.
    RestoreViewState(m_savedViewState, 1, 1, 0);
    OnRefillItemsRestored();
    RestoreViewState(m_savedViewState, 1, 0, 1);
    --m_nUpdateDepth;
    // A refill inside another update goes from depth 2 to 1 here, so CanFlush refuses and the
    // dirty flags stay for the outer update.
    if (CanFlush()) {
        // The depth is raised again during the flush, so that a change made by a notice handler
        // cannot start a second flush inside this one.
        ++m_nUpdateDepth;
        FlushChanges();
        --m_nUpdateDepth;
        // Cleared after the flush, since FlushChanges reads the flags to decide whether the check
        // notice is due.
        m_nDirtyFlags = 0;
    }
    m_savedViewState.RemoveAll();
    m_bRefilling = 0;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Engine callbacks

void VXReportCtrl::SendNotice(UINT nCode)
{
    // The parent handles the notice before this returns, and may destroy the list while doing so.
    // The pointer in lParam is a VXMessageWnd pointer; a receiver must cast it back to that type
    // first, as another base's address can differ.
    const HWND hWnd = GetHwnd();
    const HWND hParent = hWnd ? ::GetParent(hWnd) : nullptr;
    if (hParent)
        ::SendMessageW(hParent, WM_VX_REPORTNOTIFY, nCode, reinterpret_cast<LPARAM>(static_cast<VXMessageWnd*>(this)));
}

int VXReportCtrl::OnCaretRemoved()
{
    // While the item menu is up, the focus goes back to the list when the caret is removed.
    if (m_bMenuShowing && GetHwnd())
        ::SetFocus(GetHwnd());
    return 1;
}

int VXReportCtrl::UpdateNow()
{
    if (const HWND hWnd = GetHwnd())
        ::UpdateWindow(hWnd);
    return 1;
}

int VXReportCtrl::OnSelectionChanged()
{
    SendNotice(kVXListNoticeSelection);
    return 1;
}

int VXReportCtrl::CanFlush()
{
    // An open update, a window being torn down and a missing window each hold the flush back.
    if (GetUpdateDepth() > 0 || m_bReplaced || !GetHwnd())
        return 0;
    return 1;
}

int VXReportCtrl::FlushChanges()
{
    // The check notice needs both visible check boxes and a dirty check flag. The repaint below is
    // asked for on each flush, without erasing the background.
    if (GetShowChecks() && (GetDirtyFlags() & kDirtyChecks)) {
        SendNotice(kVXListNoticeChecks);
        UpdateCheckStates();
    }
    if (const HWND hWnd = GetHwnd())
        ::InvalidateRect(hWnd, nullptr, FALSE);
    return 1;
}

int VXReportCtrl::ShowItemMenu(const VXItemList& items, POINT ptScreen)
{
    // Without an itemMenu handler no menu opens and the answer is 0.
    return itemMenu ? itemMenu(items, ptScreen, *this) : 0;
}

bool VXReportCtrl::IsBarVisible(VXScrollBar& bar) const
{
    // IsWindowVisible also requires the parents to be visible, so a bar in a hidden list does not
    // count, and the wheel then goes to the base class.
    return bar.GetHwnd() && ::IsWindowVisible(bar.GetHwnd());
}

void VXReportCtrl::GetScrollBarSizes(int& nVerticalWidth, int& nHorizontalHeight)
{
    // The room the layout may reserve; whether a bar shows is decided by its need.
    nVerticalWidth = verticalBarMode == 3 ? 0 : m_scrollBars.Vertical().GetThickness();
    nHorizontalHeight = horizontalBarMode == 3 ? 0 : m_scrollBars.Horizontal().GetThickness();
}

int VXReportCtrl::NeedsVerticalBar(const VXRect&)
{
    // The conditional operator binds last, so the whole condition gives 1 or 0. Mode 2 asks for
    // the bar even when nothing needs scrolling.
    return m_scrollBars.Vertical().IsShown(nullptr, false) || verticalBarMode == 2 ? 1 : 0;
}

int VXReportCtrl::NeedsHorizontalBar(const VXRect&)
{
    return m_scrollBars.Horizontal().IsShown(nullptr, false) || horizontalBarMode == 2 ? 1 : 0;
}

int VXReportCtrl::UpdateScrollBars()
{
    const HWND hWnd = GetHwnd();
    if (!hWnd)
        return 0;
    const VXRect rcItems = m_rcItemsArea;
    // One vertical line step is a sixteenth of the items' height, but at least 1: a height of 480
    // gives 30, while 10 gives 1 and not 0.
    const int nLine = std::max(rcItems.Height() / 16, 1) < 2 ? 1 : rcItems.Height() / 16;
    // The bars' ranges end at the view's last scroll position.
    m_scrollBars.Update(horizontalBarMode, ReportClampInt(GetMaxScrollX()), ReportClampInt(GetScrollX()),
                        rcItems.Width(), kReportHorizontalLine, verticalBarMode, ReportClampInt(GetMaxScrollY()),
                        ReportClampInt(GetScrollY()), rcItems.Height(), nLine, GetPageMode(), VXWndRef::FromWnd(this));
    return 1;
}

int VXReportCtrl::PlaceScrollBars(const VXRect& rcVertical, const VXRect& rcHorizontal, const VXRect& rcCorner)
{
    m_scrollBars.PlaceAt(rcVertical, rcHorizontal, rcCorner);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Selection helpers

int VXReportCtrl::CollectSelectedItems(VXItemList& items, VXViewItem* pUnderCursor, int bReplace)
{
    items.clear();
    GetSelectedItems(items);
    // With A and B selected, a cursor item C replaces both when bReplace is set, while a cursor
    // item B keeps A and B. An action on a selected item so covers the whole selection.
    if (pUnderCursor && bReplace && std::find(items.begin(), items.end(), pUnderCursor) == items.end()) {
        items.clear();
        items.push_back(pUnderCursor);
    }
    return items.empty() ? 0 : 1;
}

VXViewItem* VXReportCtrl::FirstSelectedItem(int bCaret, int bSelect)
{
    // The caret item takes precedence over the selection when bCaret is set; bSelect then also
    // makes it the selected item.
    if (bCaret && m_pCaretItem) {
        if (bSelect)
            SelectItem(m_pCaretItem, 0, 1, 0, 0);
        return m_pCaretItem;
    }
    return GetFirstSelectedItem(0);
}

int VXReportCtrl::ResetItemChildren(VXViewItem* pItem)
{
    if (!IsItemInTree(pItem))
        return 0;
    VXItemViewUpdate update(*this);
    // The selection moves up to the parent before the children go, so that it does not end with a
    // deleted item.
    VXViewItem* pFirst = GetFirstSelectedItem(0);
    if (pFirst && IsDescendant(pFirst, pItem))
        SelectItem(pItem, 0, 1, 0, 0);
    // Deleting from the end leaves the indexes of the other children unchanged. The loop relies on
    // each deletion lowering the child count.
    while (pItem->GetChildCount() > 0)
        DeleteItem(pItem->GetChild(pItem->GetChildCount() - 1));
    // The item has no children left but stays marked as one that can be opened, so that they can
    // be filled in again on demand.
    SetExpandable(pItem, 1);
    // Called directly, not through CanFlush, so the repaint is requested even though the update
    // above is still open.
    FlushChanges();
    return 1;
}

// ---------------------------------------------------------------------------------------
// Keyboard

void VXReportCtrl::OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags)
{
    // With input locked, or for a key that HandleKey answers with 0, the base class gets the
    // message.
    if (!IsInputLocked() && HandleKey(nKey, 0))
        return;
    VXListWnd::OnKeyDown(nKey, nRepeat, nFlags);
}

void VXReportCtrl::OnChar(UINT nChar, UINT nRepeat, UINT nFlags)
{
    // Space and Enter were already handled as key-down messages. Letting their characters through
    // would act on them twice.
    if (nChar != u' ' && nChar != u'\r' && !IsInputLocked() && HandleKey(nChar, 1))
        return;
    VXListWnd::OnChar(nChar, nRepeat, nFlags);
}

int VXReportCtrl::TypeAhead(char16_t ch)
{
    if (ReportKeyDown(VK_CONTROL))
        return 0;
    const uint64_t nNow = GetTickCount64();
    // A pause longer than the limit starts a new prefix; otherwise the character is added. Typing
    // d and then o quickly searches for "do", not for "o".
    if (!m_bHadKey || nNow - m_nLastKeyTime > c_nTypeAheadMs)
        m_strTypeAhead = CWString(std::u16string_view(&ch, 1));
    else
        m_strTypeAhead += CWString(std::u16string_view(&ch, 1));
    // With no match the selection stays as it is, but the prefix and the time below are still
    // kept, so a slip in typing goes on counting until the pause.
    if (VXViewItem* pFound = FindNextByPrefix(GetFirstSelectedItem(0), m_strTypeAhead))
        SelectItem(pFound, 0, 1, 1, 0);
    ReleaseCaretOffSelection();
    m_nLastKeyTime = nNow;
    m_bHadKey = true;
    return 1;
}

int VXReportCtrl::HandleKey(UINT nKey, int bIsChar)
{
    // Printable characters go to type-ahead. Control characters below 0x20 are reported as not
    // handled.
    if (bIsChar)
        return nKey >= 0x20 ? TypeAhead(static_cast<char16_t>(nKey)) : 0;
    switch (nKey) {
    case VK_SPACE: {
        // OnChar drops spaces, so this is where a space joins a prefix such as "new f". With check
        // boxes shown, Space belongs to the check box instead.
        const bool bRecentKey = m_bHadKey && GetTickCount64() - m_nLastKeyTime <= c_nTypeAheadMs;
        if (!GetShowChecks() && bRecentKey)
            return TypeAhead(u' ');
        VXViewItem* pFirst = GetFirstSelectedItem(0);
        if (GetShowChecks()) {
            if (pFirst)
                ToggleCheck(pFirst);
        } else if (pFirst && (pFirst->GetChildCount() > 0 || pFirst->HasFlag(kItemExpandable))) {
            ExpandItem(pFirst, -1, 1);
        } else if (m_pAnchorItem) {
            // Ctrl with an arrow key can move the anchor without selecting it (see MoveByKey);
            // Space then applies the selection there.
            SelectItem(m_pAnchorItem, 1, ReportKeyDown(VK_CONTROL) ? -1 : 1, 1, 0);
        }
        return 1;
    }
    case VK_RETURN: {
        VXViewItem* pFirst = GetFirstSelectedItem(0);
        if (!pFirst)
            return 1;
        POINT pt = GetContextMenuPoint().ToPOINT();
        ::ScreenToClient(GetHwnd(), &pt);
        // Activation notifies the parent, which may destroy the window. The object must outlive
        // that call, and the handle is read again before the focus is set.
        CKeepAlive keep(this);
        OnItemActivate(pFirst, VXPoint(pt.x, pt.y));
        if (const HWND hWnd = GetHwnd())
            ::SetFocus(hWnd);
        return 1;
    }
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        return MoveByKey(nKey);
    case VK_END: {
        VXViewItem* pLast = GetLastItem(0);
        if (ReportKeyDown(VK_SHIFT))
            SelectRange(pLast, 0);
        else
            SelectItem(pLast, 0, 1, 1, 0);
        ReleaseCaretOffSelection();
        return 1;
    }
    case VK_HOME: {
        // One update covers both the selection and the scrolling, so they are flushed together.
        VXItemViewUpdate update(*this);
        if (ReportKeyDown(VK_SHIFT)) {
            SelectRange(GetFirstItem(), 0);
        } else {
            SelectItem(GetFirstItem(), 0, 1, 0, 0);
            // A coordinate of -1 leaves that axis alone, so this goes to the top and keeps the
            // horizontal position.
            SetScrollPosition(-1, 0);
        }
        ReleaseCaretOffSelection();
        return 1;
    }
    default:
        return 0;
    }
}

int VXReportCtrl::MoveByKey(UINT nKey)
{
    // The moving end of a range comes first, so repeated Shift moves go on from there. It is
    // validated because the item may have been deleted since.
    VXViewItem* pCurrent = ValidateItem(m_pRangeEndItem) ? m_pRangeEndItem : GetFirstSelectedItem(0);
    // A view too low for one whole row would give a page of 0 rows, and the page keys would not
    // move at all.
    const int nPage = std::max(GetPageRows(), 1);
    if (!GetExtendedKeys()) {
        switch (nKey) {
        case VK_PRIOR:
            MoveSelection(-nPage);
            break;
        case VK_NEXT:
            MoveSelection(nPage);
            break;
        case VK_UP:
            MoveSelection(-1);
            break;
        case VK_DOWN:
            MoveSelection(1);
            break;
        case VK_LEFT:
            // Left first closes an open item; pressed again on the closed item, it selects the
            // parent unless the item is at the top level.
            if (pCurrent && pCurrent->IsExpanded())
                ExpandItem(pCurrent, 0, 1);
            else if (pCurrent && !IsTopLevel(pCurrent))
                SelectItem(pCurrent->m_pParent, 0, 1, 1, 0);
            break;
        case VK_RIGHT:
            if (VXViewItem* pFirst = GetFirstSelectedItem(0))
                ExpandItem(pFirst, 1, 1);
            break;
        default:
            break;
        }
        ReleaseCaretOffSelection();
        if (VXViewItem* pShown = m_pCaretItem ? m_pCaretItem : GetFirstSelectedItem(0))
            EnsureItemVisible(pShown, 0, 0);
        return 1;
    }
    // With nothing selected, movement starts from the first item. An empty list still reports the
    // key as handled.
    if (!pCurrent)
        pCurrent = GetFirstItem();
    if (!pCurrent)
        return 1;
    VXViewItem* pTarget = nullptr;
    switch (nKey) {
    case VK_PRIOR:
        pTarget = StepRows(-nPage, pCurrent);
        break;
    case VK_NEXT:
        pTarget = StepRows(nPage, pCurrent);
        break;
    case VK_UP:
        pTarget = StepRows(-1, pCurrent);
        break;
    case VK_DOWN:
        pTarget = StepRows(1, pCurrent);
        break;
    case VK_LEFT: {
        VXViewItem* pPrev = PrevItem(pCurrent, 0, 1);
        // In a layout with several columns, Left prefers the neighbour in the same row. Without
        // one it closes an open item, and if nothing was closed the parent becomes the target.
        if (pPrev && pPrev != GetRoot() && pPrev->m_nRow == pCurrent->m_nRow && pPrev->m_nColumn != pCurrent->m_nColumn)
            pTarget = pPrev;
        else if (!(pCurrent->IsExpanded() && ExpandItem(pCurrent, 0, 1)) && !IsTopLevel(pCurrent))
            pTarget = pCurrent->m_pParent;
        break;
    }
    case VK_RIGHT: {
        VXViewItem* pNext = NextItem(pCurrent, 0, 1);
        // The next item counts only when it shares the row and lies in another column, so in a
        // one-column layout Right moves nowhere here.
        if (pNext && pNext->m_nRow == pCurrent->m_nRow && pNext->m_nColumn != pCurrent->m_nColumn)
            pTarget = pNext;
        break;
    }
    default:
        break;
    }
    if (pTarget) {
        if (ReportKeyDown(VK_SHIFT)) {
            SelectRange(pTarget, ReportKeyDown(VK_CONTROL));
        } else if (ReportKeyDown(VK_CONTROL)) {
            // Ctrl alone moves the anchor and the range end but leaves the selection as it is. A
            // later Shift move or Space starts from the new place.
            VXItemViewUpdate update(*this);
            m_pAnchorItem = pTarget;
            m_pRangeEndItem = pTarget;
            MarkDirty(kDirtySelection);
        } else {
            SelectItem(pTarget, 0, 1, 1, 0);
        }
        ReleaseCaretOffSelection();
        EnsureItemVisible(pTarget, 0, 0);
    }
    return 1;
}

void VXReportCtrl::ReleaseCaretOffSelection()
{
    // A caret on an unselected item would compete with the selection in later key handling, so it
    // is dropped once the two differ. A caret on a selected item stays.
    if (!m_pCaretItem || m_pCaretItem->IsSelected())
        return;
    VXItemViewUpdate update(*this);
    m_pCaretItem = nullptr;
    MarkDirty(kDirtySelection);
}

// ---------------------------------------------------------------------------------------
// Mouse

void VXReportCtrl::RecordPress(VXPoint pt)
{
    // Each new press starts with a clean flag. When it is set before the release, the release and
    // the context menu do nothing with the item.
    releaseConsumed = 0;
    m_bButtonHeld = 1;
    int nPart = -1;
    m_pPressedItem = HitTest(pt.x, pt.y, &nPart, 0);
    m_nPressedPart = m_pPressedItem ? nPart : -1;
    // Kept from before the press changes anything, since the base handler or the caret may alter
    // the state afterwards.
    m_bPressedWasSelected = m_pPressedItem && m_pPressedItem->IsSelected() ? 1 : 0;
    m_ptPress = pt;
    POINT ptScreen = pt.ToPOINT();
    ::ClientToScreen(GetHwnd(), &ptScreen);
    // The focus is taken only when the list itself is the window at that point, not another window
    // lying over it.
    if (WindowFromPoint(ptScreen) == GetHwnd())
        ::SetFocus(GetHwnd());
}

void VXReportCtrl::SettleCaret()
{
    if (!GetSeparateCaret()) {
        m_pCaretItem = nullptr;
        return;
    }
    // The old caret is kept in a local and validated, because the item may have been deleted while
    // a menu was open. Only an item that still exists is scrolled into view.
    VXViewItem* pOld = m_pCaretItem;
    if (!pOld)
        return;
    VXItemViewUpdate update(*this);
    m_pCaretItem = nullptr;
    if (ValidateItem(pOld))
        EnsureItemVisible(pOld, 0, 0);
    MarkDirty(kDirtySelection);
}

void VXReportCtrl::OnLButtonDown(VXPoint pt)
{
    CKeepAlive keep(this);
    RecordPress(pt);
    ::SetCapture(GetHwnd());
    VXListWnd::OnLButtonDown(pt);
    if (!IsWindow() || !m_pPressedItem)
        return;
    const auto nNow = static_cast<DWORD>(GetMessageTime());
    // Message times wrap around, and unsigned subtraction copes with that: from 0xFFFFFFF0 to 0x10
    // is 32 ms. A press this soon after a click is forgotten, so its release is no second click.
    if (m_bHadClick && DWORD(nNow - m_nLastClickTime) < c_nClickGuardMs) {
        ForgetPressedItem();
        return;
    }
    VXItemParts parts;
    if (GetItemParts(*this, m_pPressedItem, parts)) {
        if (VXRect::PtInRect(&parts.button, pt.x, pt.y)) {
            // The expand button and the check box act on the press. The item is forgotten first,
            // so the release does not also select it, and the local keeps the pointer for the
            // action.
            VXViewItem* pItem = m_pPressedItem;
            ForgetPressedItem();
            ExpandItem(pItem, -1, 0);
            return;
        }
        if (VXRect::PtInRect(&parts.check, pt.x, pt.y)) {
            VXViewItem* pItem = m_pPressedItem;
            ForgetPressedItem();
            VXItemViewUpdate update(*this);
            ToggleCheck(pItem);
            return;
        }
    }
    // With Ctrl or Shift the selection is decided on release, so the press does not move the
    // caret. Items that are hidden or have no rectangle get none either.
    if (ReportKeyDown(VK_CONTROL) || ReportKeyDown(VK_SHIFT) || m_pPressedItem->IsHidden() ||
        m_pPressedItem->m_rect.IsEmpty())
        return;
    SetCaretItem(m_pPressedItem, 0, 1);
}

void VXReportCtrl::OnLButtonUp(VXPoint pt)
{
    CKeepAlive keep(this);
    ::ReleaseCapture();
    // A release whose press went elsewhere (a menu that closed on it) is no click here.
    const bool bPressedHere = m_bButtonHeld != 0;
    m_bButtonHeld = 0;
    if (!releaseConsumed) {
        VXViewItem* pItem = HitTest(pt.x, pt.y, nullptr, 0);
        // Sliding off the pressed item before letting go cancels the click.
        if (pItem && pItem == m_pPressedItem) {
            VXItemParts parts;
            const bool bOnButton = GetItemParts(*this, pItem, parts) && VXRect::PtInRect(&parts.button, pt.x, pt.y);
            if (!pItem->IsHidden() && !bOnButton) {
                {
                    // The inner block closes the update before the window is tested, so whatever
                    // its end sets off has already happened by then.
                    VXItemViewUpdate update(*this);
                    OnItemClick(pItem, pt);
                }
                if (!IsWindow())
                    return;
                // Start of the guard time that OnLButtonDown measures.
                m_nLastClickTime = static_cast<DWORD>(GetMessageTime());
                m_bHadClick = true;
            }
        } else if (!pItem && !m_pPressedItem && clearOnEmptyClick && bPressedHere) {
            SelectAll(0);
        }
    }
    if (!IsWindow())
        return;
    SettleCaret();
    VXListWnd::OnLButtonUp(pt);
}

int VXReportCtrl::OnItemClick(VXViewItem* pItem, VXPoint)
{
    // This is tested before the selection changes: the first click on a closed group only selects
    // it, and a click once it is selected opens or closes it. In the other order, one click would
    // do both.
    if (pItem->IsSelected() && (pItem->GetChildCount() > 0 || pItem->HasFlag(kItemExpandable)))
        ExpandItem(pItem, -1, 1);
    if (ReportKeyDown(VK_SHIFT)) {
        SelectRange(pItem, ReportKeyDown(VK_CONTROL));
    } else if (ReportKeyDown(VK_CONTROL)) {
        // Ctrl-clicking the only selected item would leave nothing selected, so it is ignored
        // unless clearOnEmptyClick permits an empty selection.
        if (!IsOnlySelected(pItem) || clearOnEmptyClick) {
            SelectItem(pItem, 1, -1, 1, 0);
            m_pAnchorItem = pItem;
        }
    } else if (!pItem->IsHidden() && !pItem->m_rect.IsEmpty()) {
        SelectItem(pItem, 0, 1, 1, 0);
    }
    return 1;
}

int VXReportCtrl::OnItemMiddleClick(VXViewItem* pItem, VXPoint)
{
    if (middleClickSelects)
        SelectItem(pItem, 0, 1, 1, 0);
    return 1;
}

int VXReportCtrl::OnItemActivate(VXViewItem*, VXPoint)
{
    SendNotice(kVXListNoticeActivate);
    return 1;
}

void VXReportCtrl::OnLButtonDblClk(VXPoint pt)
{
    CKeepAlive keep(this);
    VXListWnd::OnLButtonDblClk(pt);
    if (!IsWindow())
        return;
    // OnLButtonUp leaves the recorded item in place, so it is still there for the double-click.
    // Clearing it makes the release that follows match no item, and no extra click results.
    VXViewItem* pItem = m_pPressedItem;
    m_pPressedItem = nullptr;
    if (pItem && ValidateItem(pItem))
        OnItemActivate(pItem, pt);
}

void VXReportCtrl::OnMButtonDown(VXPoint pt)
{
    CKeepAlive keep(this);
    RecordPress(pt);
    // Here the middle button either selects on release or, in page mode, starts no automatic
    // scrolling.
    if (middleClickSelects || GetPageMode())
        return;
    int nDirections = 0;
    const auto visible = [&](VXScrollBar& bar) {
        if (!IsBarVisible(bar))
            return false;
        RECT rc{};
        ::GetWindowRect(bar.GetHwnd(), &rc);
        // A visible bar with an empty rectangle does not count, so no scrolling is offered in its
        // direction.
        return rc.right > rc.left && rc.bottom > rc.top;
    };
    if (m_scrollBars.IsCreated()) {
        if (visible(m_scrollBars.Vertical()))
            nDirections |= VXMiddleScrollWnd::c_nVertical;
        if (visible(m_scrollBars.Horizontal()))
            nDirections |= VXMiddleScrollWnd::c_nHorizontal;
    }
    POINT ptScreen = pt.ToPOINT();
    ::ClientToScreen(GetHwnd(), &ptScreen);
    VXMiddleScrollWnd::Start(&m_autoScrollSink, kReportAutoScrollDivisor, kReportAutoScrollPeriod, nDirections,
                             VXWndRef::FromWnd(this), VXPoint(ptScreen.x, ptScreen.y));
}

void VXReportCtrl::OnMButtonUp(VXPoint pt)
{
    CKeepAlive keep(this);
    ::ReleaseCapture();
    m_bButtonHeld = 0;
    if (releaseConsumed)
        return;
    VXViewItem* pItem = HitTest(pt.x, pt.y, nullptr, 0);
    if (pItem && pItem == m_pPressedItem)
        OnItemMiddleClick(pItem, pt);
}

void VXReportCtrl::OnRButtonDown(VXPoint pt)
{
    CKeepAlive keep(this);
    RecordPress(pt);
    VXListWnd::OnRButtonDown(pt);
    if (!IsWindow() || !m_pPressedItem)
        return;
    if (!GetSeparateCaret()) {
        // A right press on a selected item keeps the whole selection for the menu. An unselected
        // item replaces it, or joins it when Shift is held.
        if (!m_pPressedItem->IsSelected())
            SelectItem(m_pPressedItem, ReportKeyDown(VK_SHIFT) ? 1 : 0, 1, 1, 0);
        return;
    }
    VXItemViewUpdate update(*this);
    // With a separate caret the right press marks the item but leaves the selection alone.
    m_pCaretItem = m_pPressedItem;
    EnsureItemVisible(m_pPressedItem, 0, 0);
    MarkDirty(kDirtySelection);
}

void VXReportCtrl::OnRButtonUp(VXPoint pt)
{
    CKeepAlive keep(this);
    ::ReleaseCapture();
    m_bButtonHeld = 0;
    SettleCaret();
    VXListWnd::OnRButtonUp(pt);
}

void VXReportCtrl::OnMouseMove(VXPoint pt)
{
    CKeepAlive keep(this);
    if (pt != m_ptLastMouse) {
        // The old item is looked up again from its point, not kept as a pointer, because it may
        // have been deleted since. After OnMouseLeave the x is -1 and there is no old item.
        VXViewItem* pOld = m_ptLastMouse.x >= 0 ? HitTest(m_ptLastMouse.x, m_ptLastMouse.y, nullptr, 0) : nullptr;
        VXViewItem* pNew = HitTest(pt.x, pt.y, nullptr, 0);
        if (pOld && pOld != pNew)
            InvalidateItem(pOld);
        if (pNew)
            InvalidateItem(pNew);
        m_ptLastMouse = pt;
    }
    VXListWnd::OnMouseMove(pt);
}

void VXReportCtrl::OnMouseLeave()
{
    // While the menu is open the mouse leaves the list, but the caret must go on marking the item
    // the menu belongs to.
    if (!m_bMenuShowing)
        SettleCaret();
    m_ptLastMouse = VXPoint(-1, -1);
    if (const HWND hWnd = GetHwnd())
        ::InvalidateRect(hWnd, nullptr, FALSE);
    VXListWnd::OnMouseLeave();
}

void VXReportCtrl::OnMouseWheel(UINT nDelta, VXPoint ptClient)
{
    // The delta is a signed 16-bit number in an unsigned word: 0xFF88 becomes -120, a turn towards
    // the user.
    const int nSigned = static_cast<short>(nDelta & 0xFFFF);
    if (m_scrollBars.IsCreated() && IsBarVisible(m_scrollBars.Vertical())) {
        m_scrollBars.Vertical().ScrollByWheel(nSigned);
    } else if (m_scrollBars.IsCreated() && IsBarVisible(m_scrollBars.Horizontal())) {
        m_scrollBars.Horizontal().ScrollByWheel(nSigned);
    } else {
        VXListWnd::OnMouseWheel(nDelta, ptClient);
        return;
    }
    UpdateScrollBars();
}

void VXReportCtrl::OnMouseHWheel(UINT nDelta, VXPoint ptClient)
{
    const int nSigned = static_cast<short>(nDelta & 0xFFFF);
    if (m_scrollBars.IsCreated() && IsBarVisible(m_scrollBars.Horizontal())) {
        // Positive means right for the horizontal wheel but up for the vertical one, so the sign
        // is turned: 120 is passed as -120 and moves towards the end.
        m_scrollBars.Horizontal().ScrollByWheel(-nSigned);
        return;
    }
    VXListWnd::OnMouseHWheel(nDelta, ptClient);
}

void VXReportCtrl::OnVScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar)
{
    if (nCode == SB_THUMBPOSITION && m_scrollBars.IsCreated()) {
        // The bar's own 32-bit position; the message word holds only its low 16 bits.
        SetScrollPosition(-1, m_scrollBars.Vertical().GetPos());
        UpdateNow();
    }
    VXListWnd::OnVScroll(nCode, nPosition, refScrollBar);
}

void VXReportCtrl::OnHScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar)
{
    if (nCode == SB_THUMBPOSITION && m_scrollBars.IsCreated()) {
        SetScrollPosition(m_scrollBars.Horizontal().GetPos(), -1);
        UpdateNow();
    }
    VXListWnd::OnHScroll(nCode, nPosition, refScrollBar);
}

bool VXReportCtrl::OnSetCursor(const VXWndRef& refWnd, int nHitCode, UINT nMouseMessage)
{
    return VXListWnd::OnSetCursor(refWnd, nHitCode, nMouseMessage);
}

void VXReportCtrl::OnKillFocus(const VXWndRef& refReceiving)
{
    CKeepAlive keep(this);
    VXListWnd::OnKillFocus(refReceiving);
    if (!IsWindow())
        return;
    const HWND hReceiving = refReceiving.GetHwnd();
    // Focus that goes to a child, such as a cell editor, still belongs to the list and is not
    // reported as lost.
    if (hReceiving && (hReceiving == GetHwnd() || ::IsChild(GetHwnd(), hReceiving)))
        return;
    // A tooltip that takes the focus does not count as leaving the list either.
    if (hReceiving && VXWndRef::FromHwnd(hReceiving).GetClassName().CompareNoCase(u"Vantrel ToolTip Class") == 0)
        return;
    NotifyFocusLost();
}

void VXReportCtrl::NotifyFocusLost()
{
    SendNotice(kVXListNoticeFocusLost);
}

LRESULT VXReportCtrl::OnGetFont()
{
    return reinterpret_cast<LRESULT>(GetFont());
}

LRESULT VXReportCtrl::OnGetDlgCode()
{
    // In a dialog the arrow keys and Enter would otherwise go to dialog navigation and not reach
    // HandleKey.
    return DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
}

void VXReportCtrl::OnSize(UINT nType, int cx, int cy)
{
    VXListWnd::OnSize(nType, cx, cy);
    // The new size is only marked here; the work is left to the end of the update.
    VXItemViewUpdate update(*this);
    MarkDirty(kDirtySize);
}

// ---------------------------------------------------------------------------------------
// Commands

LRESULT VXReportCtrl::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    // The signed step keeps negative command codes intact on the way from the unsigned wParam: -5
    // comes out as -5.
    return OnCommand(static_cast<int>(static_cast<intptr_t>(wParam)), lParam);
}

int VXReportCtrl::OnCommand(int nCommand, LPARAM)
{
    switch (nCommand) {
    case kVXListCmdSelectAll:
        SelectAll(1);
        return 1;
    case kVXListCmdInvert: {
        // The items are gathered before the selection changes, so the walk does not run over a
        // list that is being altered.
        VXItemList items;
        for (VXViewItem* p = GetFirstItem(); p; p = NextItem(p, 1, 0))
            items.push_back(p);
        SetSelection(items, 1, -1, 0, 0);
        return 1;
    }
    case kVXListCmdSelectNone:
        SelectAll(0);
        return 1;
    case kVXListCmdRefresh:
    case kVXListCmdRelayout:
        RecalcLayout(1);
        if (const HWND hWnd = GetHwnd())
            ::InvalidateRect(hWnd, nullptr, FALSE);
        return 1;
    // The negated codes change nothing and only answer 1.
    case -kVXListCmdSelectAll:
    case -kVXListCmdInvert:
    case -kVXListCmdSelectNone:
        return 1;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------
// Context menu

VXPoint VXReportCtrl::GetContextMenuPoint(VXViewItem* pFallback)
{
    // The point comes from the selected item, then from the fallback, and last from the mouse when
    // neither has a rectangle.
    VXViewItem* pItem = GetFirstSelectedItem(0);
    if (!pItem)
        pItem = pFallback;
    if (pItem) {
        const VXItemRect rc = GetItemRect(pItem, 1, 1, 0);
        if (!rc.IsEmpty()) {
            // For an item with left 20, top 40 and bottom 60 this is (24, 50) in client
            // coordinates, converted to the screen below.
            POINT pt{static_cast<LONG>(rc.left + kReportMenuPointIndent), static_cast<LONG>((rc.top + rc.bottom) / 2)};
            ::ClientToScreen(GetHwnd(), &pt);
            return VXPoint(pt.x, pt.y);
        }
    }
    POINT pt{};
    ::GetCursorPos(&pt);
    return VXPoint(pt.x, pt.y);
}

bool VXReportCtrl::OnContextMenu(const VXWndRef&, VXPoint ptScreen)
{
    const HWND hWnd = GetHwnd();
    if (!hWnd || IsContextMenuSuppressed() || releaseConsumed)
        return true;
    // The keyboard opens a context menu with the point (-1, -1), which is not a real position, so
    // the selected item's place is used.
    if (ptScreen == VXPoint(1, 1) || ptScreen == VXPoint(-1, -1))
        ptScreen = GetContextMenuPoint();
    POINT pt = ptScreen.ToPOINT();
    ::ScreenToClient(hWnd, &pt);
    // Each coordinate is cut to 16 bits: (24, 50) becomes 0x00320018. The message is posted, so
    // the menu opens after the current mouse or key message has finished.
    const LPARAM lParam = static_cast<LPARAM>((static_cast<uint32_t>(pt.y & 0xFFFF) << 16) | (pt.x & 0xFFFF));
    ::PostMessageW(hWnd, WM_VX_LISTMENU, 0, lParam);
    return true;
}

void VXReportCtrl::OnListMenu(VXPoint ptClient)
{
    CKeepAlive keep(this);
    // The item is looked up now, as the rows may have changed since the message was posted. A
    // point on no item opens no menu.
    VXViewItem* pItem = HitTest(ptClient.x, ptClient.y, nullptr, 0);
    if (!pItem)
        return;
    const HWND hWnd = GetHwnd();
    ::SetFocus(hWnd);
    {
        // This update ends with its block, before the menu opens, so the menu starts from a
        // settled selection.
        VXItemViewUpdate update(*this);
        if (!pItem->IsSelected())
            SelectItem(pItem, 0, 1, 0, 0);
        if (GetSeparateCaret()) {
            m_pCaretItem = pItem;
            MarkDirty(kDirtySelection);
        }
    }
    ::InvalidateRect(hWnd, nullptr, TRUE);
    VXItemList items;
    CollectSelectedItems(items, pItem, 1);
    // While this is set, OnMouseLeave keeps the caret and OnCaretRemoved gives the focus back to
    // the list.
    m_bMenuShowing = 1;
    m_nMenuItemIndex = GetItemIndex(pItem);
    POINT ptScreen = ptClient.ToPOINT();
    ::ClientToScreen(hWnd, &ptScreen);
    ShowItemMenu(items, ptScreen);
    // A menu command may have destroyed the window; the keep-alive holds the object so that this
    // can still be asked.
    if (!IsWindow())
        return;
    m_bMenuShowing = 0;
    m_nMenuItemIndex = -1;
    SettleCaret();
    ::InvalidateRect(hWnd, nullptr, TRUE);
}

LRESULT VXReportCtrl::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // The point is in client coordinates, as OnContextMenu packed it, and the base class does not
    // see this message.
    if (nMessage == WM_VX_LISTMENU) {
        OnListMenu(PointFromLParam(lParam));
        return 0;
    }
    return VXListWnd::WindowProc(nMessage, wParam, lParam);
}
