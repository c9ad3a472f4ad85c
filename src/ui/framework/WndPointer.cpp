// VXWnd: pointer enter and leave, clicks and triple clicks, cursors per point, automatic
// menus of windowless items, and the clipboard viewer chain.

#include <cmath>
#include <cstdlib>

#include "platform/base/Time.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/framework/ClipboardChain.h"
#include "ui/framework/Wnd.h"

namespace {

constexpr UINT kPointerLeavePollMs = 50;
constexpr UINT kPointerMenuCloseTestMs = 100;
constexpr ULONGLONG kPointerTripleClickMs = 500;
constexpr int kPointerTripleClickSlop = 4;
constexpr float kPointerClickTravel = 6.0f;
constexpr ULONGLONG kPointerMenuGraceMs = 750;
constexpr const char16_t* kPointerMenuClass = u"Vantrel Menu Class";

// Shared by every kit window; touched on the UI thread only.
VXPoint g_ptKitLastMenuCursor;
int g_nKitLastCursorId = 0;

VXPoint PointerCursorScreen()
{
    POINT pt{};
    GetCursorPos(&pt);
    return VXPoint(pt.x, pt.y);
}

// Searches by class, so a menu opened for a different window is found too.
HWND PointerFindKitMenu()
{
    return FindWindowW(kPointerMenuClass, nullptr);
}

} // namespace

int VXWnd::GetLastCursorId()
{
    return g_nKitLastCursorId;
}

void VXWnd::SetCursorId(int nCursorId)
{
    // Recorded even when no cursor loads, so GetLastCursorId reports the id asked for.
    g_nKitLastCursorId = nCursorId;
    if (HCURSOR hCursor = nCursorId ? LoadCursorW(nullptr, MAKEINTRESOURCEW(nCursorId)) : nullptr)
        ::SetCursor(hCursor);
}

VXPoint VXWnd::GetLastMenuCursorPos()
{
    return g_ptKitLastMenuCursor;
}

void VXWnd::ResetLastMenuCursorPos()
{
    g_ptKitLastMenuCursor = VXPoint();
}

VXPoint VXWnd::CursorInClient() const
{
    if (!m_hWnd)
        return VXPoint();
    POINT pt{};
    GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    return VXPoint(pt.x, pt.y);
}

bool VXWnd::OnSetCursor(const VXWndRef&, int, UINT)
{
    const int nCursorId = GetCursorId(CursorInClient());
    SetCursorId(nCursorId);
    // False for id 0 leaves the choice to the class cursor.
    return nCursorId != 0;
}

void VXWnd::OnMouseMove(VXPoint pt)
{
    // The handlers called below may destroy the window or let go of the object.
    CKeepAlive keep(this);
    if (!m_bMouseInside) {
        OnMouseEnter();
        m_bMouseInside = true;
        KillTimer(m_hWnd, kVXTimerLeavePoll);
        SetTimer(m_hWnd, kVXTimerLeavePoll, kPointerLeavePollMs, nullptr);
    } else if (m_bLeavePollResting) {
        // The pointer moves again, so polling resumes. A leave message still to come from the
        // earlier tracking is then ignored, and the poll notices the leave.
        m_bLeavePollResting = false;
        SetTimer(m_hWnd, kVXTimerLeavePoll, kPointerLeavePollMs, nullptr);
    }
    DefaultProcessing();
    if (!IsWindow())
        return;
    VXSkinItem* pItem = ItemFromPoint(pt);
    POINT ptScreen = pt.ToPOINT();
    ::ClientToScreen(m_hWnd, &ptScreen);
    // The system can send a move without any motion, for instance when a menu closes under the
    // pointer. Without this test the menu just closed would open again.
    if (VXPoint(ptScreen.x, ptScreen.y) == g_ptKitLastMenuCursor)
        return;
    if (pItem)
        ArmItemMenu(pItem, 200);
}

void VXWnd::OnLeavePoll()
{
    const VXPoint ptCursor = PointerCursorScreen();
    // The whole window counts, so a pointer over a child is still inside.
    const VXRect rcWindow = GetWindowRect();
    if (VXRect::PtInRect(&rcWindow, ptCursor.x, ptCursor.y)) {
        RestLeavePoll(ptCursor);
        return;
    }
    // The state is reset before OnMouseLeave, so the handler already sees the pointer as outside.
    m_bMouseInside = false;
    m_bLeavePollResting = false;
    m_ptLeavePoll = VXPoint(-1, -1);
    KillTimer(m_hWnd, kVXTimerLeavePoll);
    OnMouseLeave();
}

void VXWnd::RestLeavePoll(VXPoint ptCursor)
{
    // Resting takes two polls at the same point: a pointer stopped at (300, 200) is recorded by
    // one poll, and the next, 50 ms later, may stop the timer.
    const bool bResting = ptCursor == m_ptLeavePoll;
    m_ptLeavePoll = ptCursor;
    // Over a child or another window, or captured, the pointer's moves go elsewhere: the
    // poll goes on.
    if (!bResting || ::GetCapture() || ::WindowFromPoint(POINT{ptCursor.x, ptCursor.y}) != m_hWnd)
        return;
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    // If tracking cannot start, the timer keeps running, or the leave would go unnoticed.
    if (!::TrackMouseEvent(&track))
        return;
    KillTimer(m_hWnd, kVXTimerLeavePoll);
    m_bLeavePollResting = true;
}

void VXWnd::OnTrackedMouseLeave()
{
    // Into a child or over a window above, the pointer may still be inside: polled again.
    if (m_bLeavePollResting && m_bMouseInside) {
        m_bLeavePollResting = false;
        // Rests again only once two polls agree: a leave told at once cannot loop.
        m_ptLeavePoll = VXPoint(-1, -1);
        // Started before the poll, because OnLeavePoll stops the timer again when the pointer is
        // outside.
        SetTimer(m_hWnd, kVXTimerLeavePoll, kPointerLeavePollMs, nullptr);
        OnLeavePoll();
    }
    DefaultProcessing();
}

void VXWnd::OnLButtonDown(VXPoint pt)
{
    CKeepAlive keep(this);
    const ULONGLONG nNow = GetTickCount64();
    // The system reports the third press as a plain button down. After a double click at (50, 50),
    // a press 499 ms later at (54, 46) counts; one at 500 ms or at x = 55 does not.
    if (nNow - m_nLastDoubleClickTime < kPointerTripleClickMs &&
        std::abs(pt.x - m_ptLastDoubleClick.x) <= kPointerTripleClickSlop &&
        std::abs(pt.y - m_ptLastDoubleClick.y) <= kPointerTripleClickSlop) {
        // Cleared first, so that a fourth press is not taken for another triple click.
        m_ptLastDoubleClick = VXPoint();
        m_nLastDoubleClickTime = 0;
        OnTripleClick(pt);
        if (!IsWindow())
            return;
    }
    VXSkinItem* pItem = ItemFromPoint(pt);
    // A press on an item opens its menu almost at once. With a menu already open, or off the
    // items, it closes the menu instead and records the pointer, so that a move without motion
    // does not reopen it.
    if (pItem && !m_pMenuItem) {
        ArmItemMenu(pItem, 1);
    } else {
        CheckItemMenu(true);
        g_ptKitLastMenuCursor = PointerCursorScreen();
    }
    m_ptPendingClick = pt;
    DefaultProcessing();
}

void VXWnd::OnLButtonUp(VXPoint pt)
{
    // A drag of 6 or more is no click. The timer delivers OnClick after this message has been
    // handled, and a double click can still cancel it.
    if (m_ptPendingClick != VXPoint(-1, -1) && PointLength(PointDistance(m_ptPendingClick, pt)) < kPointerClickTravel)
        SetTimer(m_hWnd, kVXTimerClickNotice, 1, nullptr);
    DefaultProcessing();
}

void VXWnd::OnLButtonDblClk(VXPoint pt)
{
    m_ptLastDoubleClick = pt;
    m_nLastDoubleClickTime = GetTickCount64();
    KillTimer(m_hWnd, kVXTimerClickNotice);
    // With no pending point, the release that ends the double click gives no second click.
    m_ptPendingClick = VXPoint(-1, -1);
    DefaultProcessing();
}

void VXWnd::OnTimer(UINT_PTR nId)
{
    CKeepAlive keep(this);
    switch (nId) {
    case kVXTimerLeavePoll:
        OnLeavePoll();
        return;
    case kVXTimerAutoMenu:
        OnItemMenuTimer();
        return;
    case kVXTimerAutoMenuClose:
        CheckItemMenu(false);
        return;
    case kVXTimerClickNotice: {
        // Window timers repeat, so this one is stopped by hand. The point is copied and cleared
        // before OnClick, which may run messages of its own.
        KillTimer(m_hWnd, kVXTimerClickNotice);
        const VXPoint pt = m_ptPendingClick;
        m_ptPendingClick = VXPoint(-1, -1);
        OnClick(pt);
        return;
    }
    default:
        DefaultProcessing();
        return;
    }
}

void VXWnd::ArmItemMenu(VXSkinItem* pItem, UINT nDelay)
{
    // This may stop the kVXTimerAutoMenu timer, so it comes before the SetTimer below.
    if (m_pMenuItem)
        CheckItemMenu(false);
    if (!pItem || pItem == m_pMenuItem)
        return;
    m_pPendingMenuItem = pItem;
    SetTimer(m_hWnd, kVXTimerAutoMenu, m_pMenuItem ? 1 : nDelay, nullptr);
}

void VXWnd::OnItemMenuTimer()
{
    KillTimer(m_hWnd, kVXTimerAutoMenu);
    if (m_pMenuItem) {
        // Reached while OnItemAutoMenu below is still showing a menu. The close takes effect once
        // that call returns and clears m_pMenuItem, so the pending item is retried every
        // millisecond until then; the timer is set after the close, which stops it.
        CheckItemMenu(true);
        SetTimer(m_hWnd, kVXTimerAutoMenu, 1, nullptr);
        return;
    }
    // The pointer must still be on the item it was armed for, and no kit menu may be open.
    if (!m_pPendingMenuItem || ItemFromPoint(CursorInClient()) != m_pPendingMenuItem || PointerFindKitMenu())
        return;
    CKeepAlive keep(this);
    // Set before the menu is shown: OnItemAutoMenu returns when the menu has ended, and the timer
    // that tests for closing needs the item and the time meanwhile.
    m_pMenuItem = m_pPendingMenuItem;
    m_nMenuShownTime = GetTickCount64();
    SetTimer(m_hWnd, kVXTimerAutoMenuClose, kPointerMenuCloseTestMs, nullptr);
    OnItemAutoMenu(m_pMenuItem);
    g_ptKitLastMenuCursor = PointerCursorScreen();
    // The menu's owner may have been destroyed while the menu was up: leave it alone then.
    if (!IsWindow())
        return;
    m_pMenuItem = nullptr;
    m_nMenuShownTime = 0;
}

void VXWnd::CheckItemMenu(bool bForce)
{
    // A forced call goes on without an item of its own, so it also closes a kit menu that another
    // window opened.
    if (!bForce && !m_pMenuItem)
        return;
    const HWND hMenu = PointerFindKitMenu();
    if (m_pMenuItem && hMenu) {
        const VXPoint ptScreen = PointerCursorScreen();
        bool bAway = ItemFromPoint(CursorInClient()) != m_pMenuItem;
        if (bAway) {
            const HWND hUnder = WindowFromPoint(ptScreen.ToPOINT());
            const bool bOnMenu = hUnder && VXBasicWnd(hUnder).GetClassNameText() == CWString(kPointerMenuClass);
            // The menu counts as part of the item, and a held left button keeps it open.
            if (bOnMenu || GetKeyState(VK_LBUTTON) < 0)
                bAway = false;
        }
        if (!bForce) {
            if (!bAway) {
                // Renews the time, so the grace runs from the last test that found the pointer
                // there. Seen last at 1000 ms, with tests every 100 ms, the menu survives the one
                // at 1700 and closes at 1800.
                m_nMenuShownTime = GetTickCount64();
                return;
            }
            if (GetTickCount64() - m_nMenuShownTime <= kPointerMenuGraceMs)
                return;
        }
    }
    // A kit menu closes when it loses the keyboard focus.
    if (hMenu)
        ::SetFocus(m_hWnd);
    KillTimer(m_hWnd, kVXTimerAutoMenuClose);
    KillTimer(m_hWnd, kVXTimerAutoMenu);
}

void VXWnd::OnChangeCBChain(const VXWndRef& refRemoved, const VXWndRef& refNext)
{
    DefaultProcessing();
    // In a chain A, B, C, when B leaves, A takes C as its next and the message stops here.
    // Otherwise it is passed on until it reaches the viewer before the one that left.
    if (refRemoved == m_refNextClipboardViewer) {
        m_refNextClipboardViewer = refNext;
        return;
    }
    if (HWND hNext = m_refNextClipboardViewer.GetHwnd())
        ::SendMessageW(hNext, kVXChangeClipboardChain, reinterpret_cast<WPARAM>(refRemoved.GetHwnd()),
                       reinterpret_cast<LPARAM>(refNext.GetHwnd()));
}
