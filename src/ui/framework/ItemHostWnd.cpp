/*
 * Translates the window's mouse, wheel and timer messages into events and state properties of the
 * windowless items among its children. A left press marks one item and may start the hold timer;
 * timer ticks turn a long hold into repeat steps; the release decides about the click and then
 * clears the marks. Handlers called on the way may close the window or remove items, so the code
 * tests both before it goes on. RemoveItemChild drops the pointers kept to an item before the item
 * goes, and the slot adders replace items through it.
 */
#include "ui/framework/ItemHostWnd.h"

#include "platform/base/Time.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinItem.h"
#include "ui/framework/SkinItems.h"
#include "ui/framework/SkinSliderItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/framework/ToolTipWnd.h"

namespace {

constexpr const char16_t* kItemLeftButtonDown = u"Left Button Down";
constexpr const char16_t* kItemClicked = u"Clicked";
constexpr const char16_t* kItemHoldDown = u"Hold Down";

// A missing property counts as 1, so an item is usable until it is explicitly disabled or hidden.
bool ItemHostUsable(const VXSkinItem& item)
{
    return item.GetInt(u"Enabled", 1) != 0 && item.GetInt(u"Visible", 1) != 0;
}

} // namespace

VXItemHostWnd::VXItemHostWnd()
{
    RestartHoldStopwatch();
}

VXItemHostWnd::~VXItemHostWnd() = default;

void VXItemHostWnd::RestartHoldStopwatch()
{
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    m_nHoldStart = count.QuadPart;
}

double VXItemHostWnd::HoldElapsedMs() const
{
    LARGE_INTEGER count{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    // Keeps the division below from dividing by zero. With a frequency of 10,000,000 per second,
    // 5,500,000 counts are 550 ms.
    if (frequency.QuadPart <= 0)
        return 0.0;
    return static_cast<double>(count.QuadPart - m_nHoldStart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

void VXItemHostWnd::InvalidateIfLive()
{
    if (IsWindow())
        InvalidateRect(nullptr, true);
}

void VXItemHostWnd::BroadcastEvent(int nCode, int nFirst, int nSecond)
{
    OnItemEvent(nCode, nFirst, nSecond);
    for (int i = 0; i < children.GetCount(); ++i) {
        if (VXSkinItem* pItem = GetChildItem(i))
            pItem->OnEvent(nCode, nFirst, nSecond);
    }
}

int VXItemHostWnd::EnsureToolTip(int nAutoHideMs)
{
    // The tooltip is made once; a later call leaves its auto-hide time as it was, whatever
    // nAutoHideMs says.
    if (m_spToolTip)
        return 1;
    m_spToolTip = std::make_unique<VXToolTipWnd>();
    m_spToolTip->Create(m_hWnd);
    m_spToolTip->showDelay = 250;
    m_spToolTip->autoHideTime = nAutoHideMs;
    return 1;
}

int VXItemHostWnd::RefreshToolTip(VXPoint pt)
{
    if (m_spToolTip) {
        m_spToolTip->SetSource(nullptr);
        m_spToolTip->Relay(0, GetToolTipText(pt));
        m_spToolTip->Update(true);
    }
    return 1;
}

VXSkinItem* VXItemHostWnd::ItemFromPoint(VXPoint pt)
{
    VXSkinItem* pItem = ItemAtPoint(pt);
    return pItem && pItem->GetInt(u"Has Auto Show Menu", 0) ? pItem : nullptr;
}

void VXItemHostWnd::NotifyItemsAtPoint(VXPoint pt)
{
    for (int i = 0; i < children.GetCount(); ++i) {
        if (VXSkinItem* pItem = GetChildItem(i))
            pItem->NotifyAtPoint(pt);
    }
}

int VXItemHostWnd::RemoveItemChild(VXSkinItem* pItem)
{
    if (!pItem)
        return 0;
    // The menu, pending-menu and held pointers do not own the item. They are settled while it
    // still exists, because the base call at the end takes it out of the children.
    if (pItem == m_pMenuItem)
        CheckItemMenu(true);
    if (pItem == m_pPendingMenuItem)
        m_pPendingMenuItem = nullptr;
    if (pItem == m_pHeldItem) {
        // Without a held item the hold timer has nothing to repeat, so it stops here too.
        if (IsWindow())
            KillTimer(m_hWnd, c_nTimerHold);
        m_pHeldItem = nullptr;
    }
    return VXContainerWnd::RemoveItemChild(pItem);
}

template <typename TItem>
TItem* VXItemHostWnd::PutInSlot(TItem*& rpSlot, TItem* pItem)
{
    // The old item leaves through RemoveItemChild, which also clears the held and menu pointers to
    // it, before the slot takes the new one.
    if (rpSlot)
        RemoveItemChild(rpSlot);
    rpSlot = pItem;
    AddChild(VXWndRef::FromItem(pItem));
    return pItem;
}

CSkinButtonItem* VXItemHostWnd::AddImageItem(CSkinButtonItem*& rpSlot, const CWString& strText,
                                             const CWString& strSkinWindow, const CWString& strSkinItem)
{
    return PutInSlot(rpSlot, new CSkinButtonItem(this, strSkinWindow, strSkinItem, strText));
}

CSkinTextItem* VXItemHostWnd::AddTextItem(CSkinTextItem*& rpSlot, bool bEnabled, const CWString& strText,
                                          bool bDropArrow, unsigned nFlags, COLORREF crText, COLORREF crHighlight,
                                          int nSizeScale, int nWeightScale, bool bKeepFlags)
{
    const unsigned nUsed = bKeepFlags ? nFlags : nFlags | kSkinTextKitFlag;
    return PutInSlot(
        rpSlot, new CSkinTextItem(strText, bDropArrow, bEnabled, nUsed, crText, crHighlight, nSizeScale, nWeightScale));
}

CSkinSliderItem* VXItemHostWnd::AddSliderItem(CSkinSliderItem*& rpSlot, const CWString& strProgressWindow,
                                              const CWString& strProgressItem, const CWString& strPageWindow,
                                              const CWString& strPageItem, const CWString& strTrackWindow,
                                              const CWString& strTrackItem)
{
    return PutInSlot(rpSlot, new CSkinSliderItem(strProgressWindow, strProgressItem, strPageWindow, strPageItem,
                                                 strTrackWindow, strTrackItem));
}

int VXItemHostWnd::UpdateItemCursor()
{
    const VXPoint pt = GetCursorClientPos(this);
    for (int i = 0; i < children.GetCount(); ++i) {
        VXSkinItem* pItem = GetChildItem(i);
        // Items are asked in list order; one that is hit but answers cursor 0 does not end the
        // search, so an item behind it can still supply the cursor.
        if (!pItem || !pItem->HitTest(pt, false) || !ItemHostUsable(*pItem))
            continue;
        if (const int nCursor = pItem->GetCursor(pt)) {
            SetCursorId(nCursor);
            return 1;
        }
    }
    return 0;
}

bool VXItemHostWnd::OnSetCursor(const VXWndRef& refWnd, int nHitCode, UINT nMouseMessage)
{
    if (UpdateItemCursor())
        return true;
    return VXContainerWnd::OnSetCursor(refWnd, nHitCode, nMouseMessage);
}

void VXItemHostWnd::OnMouseEnter()
{
    BroadcastEvent(MouseEnter, 0, 0);
}

void VXItemHostWnd::OnMouseLeave()
{
    // Back to the start value, so that re-entering at the very point where the pointer left still
    // counts as a move.
    m_ptLastMouse = VXPoint(-1, -1);
    BroadcastEvent(MouseLeave, 0, 0);
    InvalidateIfLive();
}

void VXItemHostWnd::OnMouseMove(VXPoint pt)
{
    CKeepAlive keep(this);
    VXContainerWnd::OnMouseMove(pt);
    // Windows also sends move messages when the pointer has not moved; an unchanged point causes
    // no event and no repaint. The window is tested because the base handler may have closed it.
    if (pt == m_ptLastMouse || !IsWindow())
        return;
    m_ptLastMouse = pt;
    BroadcastEvent(MouseMove, pt.x, pt.y);
    if (NeedsRepaintOnMouseMove(pt))
        InvalidateIfLive();
}

void VXItemHostWnd::OnLButtonDown(VXPoint pt)
{
    CKeepAlive keep(this);
    VXContainerWnd::OnLButtonDown(pt);
    if (!IsWindow())
        return;
    m_bPressed = true;
    // From the end of the list, so that where items overlap the last one gets the press. One item
    // at most is marked, and the mark stays until the release even if the pointer leaves the item.
    for (int i = children.GetCount() - 1; i >= 0; --i) {
        VXSkinItem* pItem = GetChildItem(i);
        if (pItem && ItemHostUsable(*pItem) && pItem->HitTest(pt, false)) {
            pItem->SetInt(kItemLeftButtonDown, 1);
            pItem->OnEvent(Press, pt.x, pt.y);
            break;
        }
    }
    VXSkinItem* pHeld = ItemAtPoint(pt);
    // The item for the hold is looked up on its own and need not be the one marked above. The
    // stopwatch starts with the press, not with the first timer tick.
    if (pHeld && pHeld->GetInt(u"Repond To Hold Down", 0)) {
        m_pHeldItem = pHeld;
        RestartHoldStopwatch();
        SetTimer(m_hWnd, c_nTimerHold, c_nHoldInterval, nullptr);
    }
    InvalidateIfLive();
}

void VXItemHostWnd::OnTimer(UINT_PTR nId)
{
    CKeepAlive keep(this);
    // Items hear of every timer, the hold timer included; the base class is given the other timers
    // only.
    BroadcastEvent(Timer, static_cast<int>(nId), 0);
    if (nId != c_nTimerHold) {
        VXContainerWnd::OnTimer(nId);
        return;
    }
    // The timer ticks every 100 ms but steps start after more than 500 ms. The stopwatch is not
    // restarted, so from then on each tick is a step.
    if (!m_pHeldItem || HoldElapsedMs() <= c_dHoldThreshold)
        return;
    // The count is the item's record of the long press: above 0, ReleaseItems gives no click for
    // it.
    m_pHeldItem->SetInt(kItemHoldDown, m_pHeldItem->GetInt(kItemHoldDown, 0) + 1);
    const double dElapsed = HoldElapsedMs();
    OnItemHoldRepeat(FindChild(VXWndRef::FromItem(m_pHeldItem)), m_pHeldItem, dElapsed);
}

// Ends the press for all items and reports clicks. A click needs the press mark, the release
// inside the same item, an item still usable and no hold steps. False means that the handler
// closed the window or removed the item, and the caller must not touch the items any more.
bool VXItemHostWnd::ReleaseItems(VXPoint pt)
{
    for (int i = 0; i < children.GetCount(); ++i) {
        VXSkinItem* pItem = GetChildItem(i);
        if (!pItem)
            continue;
        const bool bWasDown = pItem->GetInt(kItemLeftButtonDown, 0) != 0;
        bool bInside = false;
        if (bWasDown) {
            pItem->OnEvent(Release, pt.x, pt.y);
            bInside = pItem->HitTest(pt, false);
        }
        // Set before the handler runs, so that the handler can already read it; items that were
        // not pressed get 0.
        pItem->SetInt(kItemClicked, bInside ? 1 : 0);
        if (bInside && ItemHostUsable(*pItem) && pItem->GetInt(kItemHoldDown, 0) <= 0) {
            OnItemClicked(i, pItem);
            // The handler may have closed the window or removed the item.
            if (!IsWindow() || FindChild(VXWndRef::FromItem(pItem)) < 0)
                return false;
        }
        if (bWasDown)
            pItem->Remove(kItemLeftButtonDown);
    }
    return true;
}

void VXItemHostWnd::OnLButtonUp(VXPoint pt)
{
    CKeepAlive keep(this);
    VXContainerWnd::OnLButtonUp(pt);
    // Stopped before the clicks are reported, so no hold step follows the release.
    if (IsWindow())
        KillTimer(m_hWnd, c_nTimerHold);
    if (m_bPressed) {
        m_bPressed = false;
        // The marks are cleared in a second pass, after all click handlers have run; if the window
        // or the clicked item went, this pass is skipped.
        if (!ReleaseItems(pt) || !IsWindow())
            return;
        for (int i = 0; i < children.GetCount(); ++i) {
            if (VXSkinItem* pItem = GetChildItem(i)) {
                pItem->Remove(kItemClicked);
                pItem->Remove(kItemHoldDown);
            }
        }
    }
    InvalidateIfLive();
}

void VXItemHostWnd::OnRButtonDown(VXPoint)
{
    DefaultProcessing();
    m_bPressed = true;
    InvalidateIfLive();
}

void VXItemHostWnd::OnRButtonUp(VXPoint)
{
    DefaultProcessing();
    m_bPressed = false;
    InvalidateIfLive();
}

void VXItemHostWnd::OnLButtonDblClk(VXPoint pt)
{
    VXContainerWnd::OnLButtonDblClk(pt);
    InvalidateIfLive();
}

void VXItemHostWnd::OnMouseWheel(UINT nDelta, VXPoint ptClient)
{
    DefaultProcessing();
    if (!IsWindow())
        return;
    // Packs the point as a mouse message does, y in the high and x in the low 16 bits: (10, 2)
    // becomes 0x0002000A. The mask keeps the sign bits of a negative x out of the y half.
    const int nPacked = static_cast<int>((static_cast<UINT>(ptClient.y) << 16) | (ptClient.x & 0xFFFF));
    // The cast to short restores the sign of the wheel step: 0xFF88 is -120, a turn toward the
    // user.
    BroadcastEvent(Wheel, nPacked, static_cast<short>(nDelta));
    InvalidateIfLive();
}

LRESULT VXItemHostWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_MOUSEMOVE && m_spToolTip && m_spToolTip->IsWindow()) {
        const VXPoint pt = PointFromLParam(lParam);
        // The host's own text comes first; the item's "Tooltip" property serves only when the host
        // has none. The message then goes on to normal handling.
        CWString strText = GetToolTipText(pt);
        if (strText.IsEmpty()) {
            if (VXSkinItem* pItem = ItemAtPoint(pt))
                strText = pItem->GetString(u"Tooltip");
        }
        m_spToolTip->SetSource(nullptr);
        m_spToolTip->Relay(WM_MOUSEMOVE, strText);
    }
    return VXContainerWnd::WindowProc(nMessage, wParam, lParam);
}

bool VXItemHostWnd::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg || pMsg->message != WM_KEYDOWN || pMsg->wParam != VK_TAB || focusCycle.empty())
        return VXContainerWnd::PreTranslateMessage(pMsg);
    const HWND hFocus = ::GetFocus();
    const int nCount = static_cast<int>(focusCycle.size());
    int nCurrent = -1;
    for (int i = 0; i < nCount && nCurrent < 0; ++i) {
        const HWND hEntry = focusCycle[static_cast<size_t>(i)].GetHwnd();
        // The focus may sit in a child of an entry, such as the edit field of a combo box; the
        // entry then counts as the current one.
        if (hEntry && (hEntry == hFocus || ::IsChild(hEntry, hFocus)))
            nCurrent = i;
    }
    // With three entries, Tab on entry 2 gives 3, which wraps to 0; Shift+Tab on entry 0 gives -1,
    // which the loop lifts to 2. With the focus outside the cycle, Tab goes to entry 0.
    int nNext = nCurrent + (GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
    while (nNext < 0)
        nNext += nCount;
    nNext %= nCount;
    ::SetFocus(focusCycle[static_cast<size_t>(nNext)].GetHwnd());
    return true;
}

void VXItemHostWnd::OnDestroy()
{
    // The tooltip's window is closed before its object is freed, and both before the base class
    // handles the destruction.
    if (m_spToolTip && m_spToolTip->IsWindow())
        m_spToolTip->Destroy();
    m_spToolTip.reset();
    VXContainerWnd::OnDestroy();
}
