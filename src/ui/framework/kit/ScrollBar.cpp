/*
 * Implements a self-drawn scroll bar window, a corner piece and a set that manages two bars and
 * the corner for one owner. A bar keeps its range, page and position in m_info. Mouse, timer and
 * wheel input choose a pressed part and call Step, which computes a new position; SetPosition
 * clamps it and NotifyOwner tells the owner with the standard scroll messages. Painting and hit
 * testing share GetHandleSpan, so the handle is hit where it is drawn. In a set, Update feeds the
 * ranges and creates the windows on first use, and Place, which needs those windows, cuts the bars
 * out of the layout rectangle.
 */
#include "ui/framework/kit/ScrollBar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/base/Time.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"
#include "system/window/WindowGeometry.h"

namespace {

// How long a repaint may stay pending before SetScrollInfo forces it.
constexpr uint64_t kScrollBarForcedPaintMs = 100;
// The standard arrow cursor's resource number.
constexpr int kScrollBarArrowCursor = 32512;
// The first delay is longer than the repeat, so a short click makes one step and holding the
// button starts a steady run.
constexpr UINT kScrollBarFirstTrackDelay = 500;
constexpr UINT kScrollBarTrackRepeat = 50;
constexpr UINT kScrollBarFirstArrowDelay = 350;
constexpr UINT kScrollBarArrowRepeat = 25;
constexpr int kScrollBarArrowLines = 3;
constexpr UINT kScrollBarRepaintFlags = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;

// Arrow glyph directions.
enum EScrollBarArrow {
    kScrollBarArrowNone,
    kScrollBarArrowLeft,
    kScrollBarArrowRight,
    kScrollBarArrowUp,
    kScrollBarArrowDown
};

// Product colours 0-3: glyph, face and the two bevel edges; fixed colours without the module.
COLORREF ScrollBarColour(int nId)
{
    static constexpr COLORREF kFallback[] = {RGB(0, 0, 0), RGB(192, 192, 192), RGB(255, 255, 255), RGB(128, 128, 128)};
    if (!GetProductInfo(0))
        return kFallback[nId];
    return static_cast<COLORREF>(GetProductInfoInt(nId));
}

// Adds nAdd to each colour byte and stops at 255: 192 + 60 gives 252, 230 + 60 gives 255. Without
// the limit a bright channel would spill into the next one. The top byte is kept.
COLORREF ScrollBarLighten(COLORREF cr, int nAdd)
{
    const auto channel = [&](int nShift) { return std::min(255, static_cast<int>((cr >> nShift) & 0xFF) + nAdd); };
    return (cr & 0xFF000000) | static_cast<COLORREF>(channel(0) | (channel(8) << 8) | (channel(16) << 16));
}

// Null without skinning; callers then draw or measure without a skin item.
const CVXSkinItem* ScrollBarItem(const CWString& strSection, std::u16string_view strName)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    return pSkinning ? pSkinning->GetItem(strSection.View(), strName) : nullptr;
}

void ScrollBarBevel(VXDrawContext& dc, const VXRect& rc, COLORREF crLight, COLORREF crDark)
{
    if (rc.Width() <= 0 || rc.Height() <= 0)
        return;
    dc.FillRect(VXRect(rc.left, rc.top, rc.right, rc.top + 1), crLight);
    dc.FillRect(VXRect(rc.left, rc.top, rc.left + 1, rc.bottom), crLight);
    // Drawn after the light edges, so the two corners that both colours share come out dark.
    dc.FillRect(VXRect(rc.left, rc.bottom - 1, rc.right, rc.bottom), crDark);
    dc.FillRect(VXRect(rc.right - 1, rc.top, rc.right, rc.bottom), crDark);
}

} // namespace

// ---------------------------------------------------------------------------------------
// VXScrollBar

VXScrollBar::VXScrollBar() = default;

// The window must go while the object is whole, since its messages are handled by this object.
VXScrollBar::~VXScrollBar()
{
    if (GetHwnd() && ::IsWindow(GetHwnd()))
        Destroy();
}

// The parent holds the window and the owner receives the scroll messages; they may be the same
// window. The bar starts hidden, without WS_VISIBLE, until SetScrollInfo or a placement shows it.
bool VXScrollBar::Create(bool bHorizontal, const VXWndRef& refParent, const VXWndRef& refOwner)
{
    m_bHorizontal = bHorizontal;
    m_refParent = refParent;
    m_refOwner = refOwner;
    m_bListViewOwner = OwnerIsListView() ? 1 : 0;
    return VXWnd::Create(this, 0, kVXScrollBarClassName, u"", WS_CHILD, 0, nullptr, true, true, VXRect(), refParent);
}

bool VXScrollBar::OwnerIsListView() const
{
    const HWND hOwner = m_refOwner.GetHwnd();
    return hOwner && ::IsWindow(hOwner) && m_refOwner.GetClassName().CompareNoCase(u"SysListView32") == 0;
}

int VXScrollBar::GetThickness() const
{
    // The skin's background sets the thickness: its height for a horizontal bar, its width for a
    // vertical one. Without a usable size the system's metric applies.
    if (const CVXSkinItem* pItem = ScrollBarItem(section,
                                                 m_bHorizontal ? u"HorizontalBackground" : u"VerticalBackground")) {
        const SIZE size = pItem->GetSize();
        const int n = m_bHorizontal ? size.cy : size.cx;
        if (n > 0)
            return n;
    }
    return GetSystemMetrics(m_bHorizontal ? SM_CYHSCROLL : SM_CXVSCROLL);
}

int VXScrollBar::IsShown(const VXRect* pAvailable, bool bRaw)
{
    // The rectangle is remembered, so later calls with null judge by the last space given.
    if (pAvailable)
        m_rcAvailable = *pAvailable;
    // The range is inclusive: 0 to 99 holds 100 units, so a page of 100 needs no bar and a page of
    // 99 does.
    bool bNeeded = m_info.nPage > 0 && m_info.nMax - m_info.nMin >= static_cast<int>(m_info.nPage);
    if (bNeeded) {
        const int nLength = m_bHorizontal ? m_rcAvailable.Width() : m_rcAvailable.Height();
        // Both arrows must fit with room to spare: at a thickness of 17, a length of 34 is too
        // short and 35 is enough.
        bNeeded = nLength > 2 * GetThickness();
    }
    // The raw answer ignores the visibility mode. Painting uses it to tell a bar that can scroll
    // from one shown merely because its mode says so.
    if (bRaw)
        return bNeeded ? 1 : 0;
    if (visibilityMode == c_nModeAlways)
        return 1;
    if (visibilityMode == c_nModeNever)
        return 0;
    return bNeeded ? 1 : 0;
}

bool VXScrollBar::StoreScrollInfo(SCROLLINFO& info)
{
    // A page of 0 counts as 1, except with a maximum of exactly 100 (that bar stays hidden).
    if (info.nPage == 0 && info.nMax > 0 && info.nMax != 100)
        info.nPage = 1;
    // A range that fits its page collapses to all zeros, position included, so IsShown finds
    // nothing to scroll. A maximum of 80 with a page of 100 ends up here, as does the page of 0
    // left alone above.
    if (static_cast<int>(info.nPage) <= 0 || info.nMax - info.nMin < static_cast<int>(info.nPage))
        info = SCROLLINFO{};
    // The mask says what the caller passed and is no part of the state, so it is cleared before
    // storing.
    info.fMask = 0;
    const bool bChanged = info.cbSize != m_info.cbSize || info.nMin != m_info.nMin || info.nMax != m_info.nMax ||
                          info.nPage != m_info.nPage || info.nPos != m_info.nPos || info.nTrackPos != m_info.nTrackPos;
    if (bChanged)
        m_info = info;
    return bChanged;
}

int VXScrollBar::SetScrollInfo(const SCROLLINFO* pInfo, int* pbLayout)
{
    SCROLLINFO info = pInfo ? *pInfo : SCROLLINFO{};
    bool bChanged = StoreScrollInfo(info);
    const bool bShown = IsShown(nullptr, false) != 0;
    // A shown bar counts as changed even with equal values. *pbLayout is written just in this
    // case, so the caller must set its start value.
    if (bShown) {
        if (pbLayout)
            *pbLayout = 1;
        bChanged = true;
    }
    const HWND hWnd = GetHwnd();
    if (!hWnd)
        return 1;
    ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE |
                       (bShown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    // The time is taken when the first unpainted change arrives and not renewed by later ones;
    // PaintContent clears it.
    if (bChanged && !m_bRepaintPending) {
        m_bRepaintPending = 1;
        m_nPendingSince = GetTickCount64();
    }
    if (m_bRepaintPending) {
        ::InvalidateRect(hWnd, nullptr, FALSE);
        // WM_PAINT waits until the queue is idle, so a stream of scroll updates could keep the bar
        // from being drawn. After 100 ms the paint is forced.
        if (GetTickCount64() - m_nPendingSince > kScrollBarForcedPaintMs)
            ::UpdateWindow(hWnd);
    }
    return 1;
}

int VXScrollBar::ClientLength() const
{
    RECT rc{};
    if (GetHwnd())
        ::GetClientRect(GetHwnd(), &rc);
    return m_bHorizontal ? rc.right - rc.left : rc.bottom - rc.top;
}

// Works along the bar, arrows included. With length 234 and thickness 17 the track is 200. Range 0
// to 999 with page 100 gives a handle of 20, unless c_nMinHandle is larger. Position 450 of the
// 900 steps is half way, so the handle starts at 180 / 2 + 17 = 107.
void VXScrollBar::GetHandleSpan(int nLength, int& nStart, int& nHandle) const
{
    const int nThickness = GetThickness();
    const int nTrack = std::max(0, nLength - 2 * nThickness);
    const double dRange = static_cast<double>(m_info.nMax) - m_info.nMin + 1;
    const double dRatio = dRange > 0.1 ? static_cast<double>(m_info.nPage) / dRange : 0.0;
    nHandle = static_cast<int>(dRatio * nTrack + 0.5);
    // The track limit is applied last, so the handle fits a track shorter than the minimum handle.
    nHandle = std::min(std::max(nHandle, c_nMinHandle), nTrack);
    const double dDivisor = static_cast<double>(m_info.nMax) - m_info.nPage - m_info.nMin + 1;
    const double dPosition = dDivisor > 0.1 ? (m_info.nPos - m_info.nMin) / dDivisor : 0.0;
    nStart = static_cast<int>((nTrack - nHandle) * dPosition + nThickness);
}

int VXScrollBar::HitTest(VXPoint pt, int& nGrab) const
{
    const int c = m_bHorizontal ? pt.x : pt.y;
    const int nLength = ClientLength();
    const int nThickness = GetThickness();
    int nStart = 0;
    int nHandle = 0;
    GetHandleSpan(nLength, nStart, nHandle);
    // The grab offset is the distance from the handle's start to the pointer. Step subtracts it,
    // so the handle doesn't jump when it is picked up.
    nGrab = c - nStart;
    if (c < nThickness)
        return PartFirstArrow;
    if (c >= nLength - nThickness)
        return PartSecondArrow;
    // With Shift down, a press anywhere between the arrows takes the handle by its middle, which
    // makes it jump to the pointer.
    if (GetKeyState(VK_SHIFT) < 0) {
        nGrab = nHandle / 2;
        return PartHandle;
    }
    if (nGrab >= 0 && nGrab <= nHandle)
        return PartHandle;
    // Half a handle, so that paging aims to bring the handle's middle under the pointer.
    nGrab = nHandle / 2;
    return PartTrack;
}

VXPoint VXScrollBar::CursorInClient() const
{
    POINT pt{};
    ::GetCursorPos(&pt);
    ::ScreenToClient(GetHwnd(), &pt);
    return VXPoint(pt.x, pt.y);
}

// Turns the pressed part into a new position, so m_nPressedPart must be set before the call. The
// point matters for the handle and the track alone. Returns 1 when the position changed, and 0
// also for a hidden bar or a missing or disabled owner.
int VXScrollBar::Step(VXPoint pt, bool bRedrawSelf)
{
    const HWND hOwner = m_refOwner.GetHwnd();
    if (!IsShown(nullptr, false) || !hOwner || !::IsWindow(hOwner) || (GetWindowLongW(hOwner, GWL_STYLE) & WS_DISABLED))
        return 0;
    int nNew = m_info.nPos;
    if (m_nPressedPart == PartHandle || m_nPressedPart == PartTrack) {
        const int nLength = ClientLength();
        const int nThickness = GetThickness();
        int nStart = 0;
        int nHandle = 0;
        GetHandleSpan(nLength, nStart, nHandle);
        // The reverse of GetHandleSpan. In the example there, a pointer at 117 with a grab offset
        // of 10 gives 117 - 10 - 17 = 90 of 180 free pixels, and so position 450 again.
        const double dFree = static_cast<double>(nLength) - 2.0 * nThickness - nHandle;
        const int c = m_bHorizontal ? pt.x : pt.y;
        const double dRatio = dFree > 0.1 ? (c - m_nGrabOffset - nThickness) / dFree : 0.0;
        const double dSpan = static_cast<double>(m_info.nMax) - m_info.nMin - m_info.nPage + 1;
        const int nTarget = static_cast<int>(dSpan * dRatio + m_info.nMin + 0.5);
        nNew = nTarget;
        // A track press moves at most one page per step. From 100 with page 100 and target 450 it
        // goes to 200, 300 and 400, then to 450 itself, so the handle stops under the pointer and
        // does not swing around it.
        if (m_nPressedPart == PartTrack) {
            const int nPage = static_cast<int>(m_info.nPage);
            if (nTarget >= m_info.nPos + nPage)
                nNew = m_info.nPos + nPage;
            else if (nTarget <= m_info.nPos - nPage)
                nNew = m_info.nPos - nPage;
        }
    } else if (m_nPressedPart >= PartFirstArrow && m_nPressedPart <= PartWheelForward) {
        int nLines = kScrollBarArrowLines;
        // Relies on the order of the part values: the arrows first, then the two wheel parts.
        if (m_nPressedPart >= PartWheelBack) {
            UINT nWheelLines = 0;
            SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &nWheelLines, 0);
            // The system setting may be 0 or the "one page" value, which is -1 as an int; both
            // fall back to 3 lines.
            nLines = static_cast<int>(nWheelLines) > 0 ? static_cast<int>(nWheelLines) : kScrollBarArrowLines;
        }
        int nUnit = lineStep;
        int nMultiplier = m_nWheelNotches;
        // Moves by one page per step, however many notches or lines were asked for.
        if (pageSteps) {
            nUnit = static_cast<int>(m_info.nPage);
            nLines = 1;
            nMultiplier = 1;
        }
        // Two notches of 3 lines with a line step of 16 give 96. The 64-bit product and the clamp
        // below keep large values from overflowing an int.
        int64_t nDelta = static_cast<int64_t>(nMultiplier) * nUnit * nLines;
        if (m_nPressedPart == PartFirstArrow || m_nPressedPart == PartWheelBack)
            nDelta = -nDelta;
        nNew = static_cast<int>(std::clamp<int64_t>(m_info.nPos + nDelta, INT32_MIN, INT32_MAX));
    }
    return SetPosition(nNew, bRedrawSelf);
}

int VXScrollBar::SetPosition(int nPos, bool bRedrawSelf)
{
    // The minimum is applied last, so it wins if the largest position lies below it.
    nPos = std::max(std::min(nPos, GetMaxPos()), m_info.nMin);
    // Without a real change the owner gets no message, so holding an arrow at the end of the range
    // is silent.
    if (nPos == m_info.nPos)
        return 0;
    m_info.nPos = nPos;
    m_info.nTrackPos = nPos;
    NotifyOwner(bRedrawSelf);
    return 1;
}

void VXScrollBar::NotifyOwner(bool bRedrawSelf)
{
    const HWND hOwner = m_refOwner.GetHwnd();
    if (!hOwner || !::IsWindow(hOwner))
        return;
    const UINT nMessage = m_bHorizontal ? WM_HSCROLL : WM_VSCROLL;
    const int nBar = m_bHorizontal ? SB_HORZ : SB_VERT;
    // The message has 16 bits for the position, so 70000 arrives as 4464. An owner with a longer
    // range must read the position from its own scroll bar data, which is why SetScrollPos runs
    // before the messages.
    const WPARAM nWord = static_cast<WPARAM>(m_info.nPos & 0xFFFF) << 16;
    // Sends what a complete drag of the window's built-in bar would: track, final position, end.
    // The lParam of 0 is how Windows marks a built-in bar as opposed to a control.
    const auto send = [&] {
        SetScrollPos(hOwner, nBar, m_info.nPos, FALSE);
        ::SendMessageW(hOwner, nMessage, SB_THUMBTRACK | nWord, 0);
        ::SendMessageW(hOwner, nMessage, SB_THUMBPOSITION | nWord, 0);
        ::SendMessageW(hOwner, nMessage, SB_ENDSCROLL, 0);
        if (bRedrawSelf && GetHwnd())
            ::RedrawWindow(GetHwnd(), nullptr, nullptr, kScrollBarRepaintFlags);
    };
    if (directNotify) {
        send();
        return;
    }
    // The owner's parent holds its redraw until the whole scroll is done.
    const HWND hParent = m_refParent.GetHwnd();
    // The style is added just when it is missing, and so removed again just when it was added
    // here.
    const bool bAddClip = hParent && !(GetWindowLongW(hParent, GWL_STYLE) & WS_CLIPCHILDREN);
    if (bAddClip)
        SetWindowLongW(hParent, GWL_STYLE, GetWindowLongW(hParent, GWL_STYLE) | WS_CLIPCHILDREN);
    SetParentRedraw(hOwner, FALSE);
    send();
    // The owner's handlers may destroy windows during the messages, so both handles are checked
    // again before use.
    if (bAddClip && ::IsWindow(hParent))
        SetWindowLongW(hParent, GWL_STYLE, GetWindowLongW(hParent, GWL_STYLE) & ~WS_CLIPCHILDREN);
    if (::IsWindow(hOwner))
        SetParentRedraw(hOwner, TRUE);
}

void VXScrollBar::ScrollByWheel(int nDelta)
{
    // A wheel turn during a press would overwrite the pressed part that the drag or the timers
    // depend on.
    if (m_nPressedPart != PartNone)
        return;
    const int nNotches = m_wheel.Add(nDelta);
    // Nothing moves until the deltas amount to a notch.
    if (nNotches == 0)
        return;
    // Borrows the pressed part to reach the wheel branch of Step, then puts part and notch count
    // back; arrows use the same multiplier and need it at 1. A positive delta scrolls back.
    m_nPressedPart = nNotches > 0 ? PartWheelBack : PartWheelForward;
    m_nWheelNotches = std::abs(nNotches);
    Step(VXPoint(0, 0), true);
    m_nWheelNotches = 1;
    m_nPressedPart = PartNone;
}

void VXScrollBar::Repaint()
{
    if (GetHwnd())
        ::RedrawWindow(GetHwnd(), nullptr, nullptr, kScrollBarRepaintFlags);
}

void VXScrollBar::OnLButtonDown(VXPoint pt)
{
    ::SetCapture(GetHwnd());
    const HWND hOwner = m_refOwner.GetHwnd();
    const HWND hFocus = ::GetFocus();
    // Focus is taken only from the owner or one of its children, and OnLButtonUp hands it back to
    // the owner.
    if (hOwner && hFocus && (hFocus == hOwner || IsChild(hOwner, hFocus)))
        ::SetFocus(GetHwnd());
    // HitTest also sets the grab offset, which Step reads right after.
    m_nPressedPart = HitTest(pt, m_nGrabOffset);
    if (m_nPressedPart == PartHandle) {
        Step(pt, true);
    } else if (m_nPressedPart == PartTrack) {
        // The first step comes with the press; the timer repeats it while the button is held.
        Step(pt, true);
        ::SetTimer(GetHwnd(), c_nTimerTrack, kScrollBarFirstTrackDelay, nullptr);
    } else {
        Step(VXPoint(0, 0), true);
        ::SetTimer(GetHwnd(), c_nTimerArrow, kScrollBarFirstArrowDelay, nullptr);
    }
    m_bPressed = 1;
    VXSkinWnd::OnLButtonDown(pt);
}

// Windows sends the second of two quick clicks as a double click, so without this fast clicking
// would lose every other step.
void VXScrollBar::OnLButtonDblClk(VXPoint pt)
{
    OnLButtonDown(pt);
}

void VXScrollBar::OnLButtonUp(VXPoint pt)
{
    ReleaseCapture();
    ::KillTimer(GetHwnd(), c_nTimerTrack);
    ::KillTimer(GetHwnd(), c_nTimerArrow);
    m_bPressed = 0;
    m_nPressedPart = PartNone;
    ::InvalidateRect(GetHwnd(), nullptr, FALSE);
    const HWND hOwner = m_refOwner.GetHwnd();
    // Returns the focus only if the bar still has it, so a focus change made meanwhile is kept.
    if (::GetFocus() == GetHwnd() && hOwner && ::IsWindow(hOwner))
        ::SetFocus(hOwner);
    VXSkinWnd::OnLButtonUp(pt);
}

void VXScrollBar::OnTimer(UINT_PTR nId)
{
    if (nId == c_nTimerTrack) {
        ::KillTimer(GetHwnd(), nId);
        // The pointer is read afresh, so paging follows it while the button is held. The timer is
        // off during the step, since the owner's work may take longer than one interval, and is
        // then set to the shorter repeat time.
        Step(CursorInClient(), true);
        ::SetTimer(GetHwnd(), nId, kScrollBarTrackRepeat, nullptr);
        return;
    }
    if (nId == c_nTimerArrow) {
        ::KillTimer(GetHwnd(), nId);
        Step(VXPoint(0, 0), true);
        ::SetTimer(GetHwnd(), nId, kScrollBarArrowRepeat, nullptr);
        return;
    }
    VXSkinWnd::OnTimer(nId);
}

void VXScrollBar::OnMouseMove(VXPoint pt)
{
    // Uses the pointer's present place and not the one in the message, which may be old when the
    // owner scrolls slowly. The step needs no redraw of its own, because Repaint follows.
    if (m_bPressed && m_nPressedPart == PartHandle)
        Step(CursorInClient(), false);
    // Hover states are worked out from the pointer while painting, so each move needs a new paint.
    Repaint();
    VXSkinWnd::OnMouseMove(pt);
}

void VXScrollBar::OnMouseLeave()
{
    Repaint();
    VXSkinWnd::OnMouseLeave();
}

void VXScrollBar::OnMouseWheel(UINT nDelta, VXPoint ptClient)
{
    // The low 16 bits are a signed number: 0xFF88 is -120, one notch forward.
    ScrollByWheel(static_cast<short>(nDelta & 0xFFFF));
    if (AllowDefaultProcessing())
        VXSkinWnd::OnMouseWheel(nDelta, ptClient);
}

int VXScrollBar::GetCursorId(VXPoint)
{
    return kScrollBarArrowCursor;
}

// Picks the skin state: 3 inactive, 2 pressed, 1 under the pointer, 0 otherwise. The inactive
// state comes before the others, and a pressed part stays pressed when the pointer leaves it.
int VXScrollBar::PartState(int nPart, const VXRect& rc, VXPoint ptCursor, bool bActive) const
{
    if (!bActive)
        return 3;
    if (nPart == m_nPressedPart && m_bPressed)
        return 2;
    return VXRect::PtInRect(&rc, ptCursor.x, ptCursor.y) ? 1 : 0;
}

void VXScrollBar::DrawPart(VXDrawContext& dc, const CVXSkinItem* pItem, const VXRect& rc, int nState, int nArrow)
{
    if (pItem) {
        pItem->Draw(dc.GetDC(), rc.ToRECT(), nState, 255);
        return;
    }
    dc.FillRect(rc, ScrollBarColour(1));
    const COLORREF crLight = ScrollBarColour(2);
    const COLORREF crDark = ScrollBarColour(3);
    // Swapping the light and dark edges makes the part look pushed in.
    if (nState == 2)
        ScrollBarBevel(dc, rc, crDark, crLight);
    else
        ScrollBarBevel(dc, rc, crLight, crDark);
    if (nArrow == kScrollBarArrowNone)
        return;
    // A triangle of four one-pixel lines (1, 3, 5, 7 long) around the centre.
    const COLORREF crGlyph = ScrollBarColour(0);
    const VXPoint c = rc.CenterPoint();
    // Line i is 2 * i + 1 pixels long. For the left arrow, i = 0 is the one-pixel tip at c.x - 2
    // and i = 3 the 7-pixel base at c.x + 1; the other directions turn or mirror this.
    for (int i = 0; i < 4; ++i) {
        const int nHalf = i;
        switch (nArrow) {
        case kScrollBarArrowLeft:
            dc.FillRect(VXRect(c.x - 2 + i, c.y - nHalf, c.x - 1 + i, c.y + nHalf + 1), crGlyph);
            break;
        case kScrollBarArrowRight:
            dc.FillRect(VXRect(c.x + 1 - i, c.y - nHalf, c.x + 2 - i, c.y + nHalf + 1), crGlyph);
            break;
        case kScrollBarArrowUp:
            dc.FillRect(VXRect(c.x - nHalf, c.y - 2 + i, c.x + nHalf + 1, c.y - 1 + i), crGlyph);
            break;
        default:
            dc.FillRect(VXRect(c.x - nHalf, c.y + 1 - i, c.x + nHalf + 1, c.y + 2 - i), crGlyph);
            break;
        }
    }
}

bool VXScrollBar::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    // False for a bar kept visible with nothing to scroll: it gets arrows in the inactive state
    // and no handle.
    const bool bActive = IsShown(nullptr, true) != 0;
    const int nThickness = GetThickness();
    const int nLength = m_bHorizontal ? rcClient.Width() : rcClient.Height();
    const int nStartEdge = m_bHorizontal ? rcClient.left : rcClient.top;
    // Builds a rectangle from two places along the bar across its full thickness, so the code
    // below serves both directions.
    const auto along = [&](int nFrom, int nTo) {
        return m_bHorizontal ? VXRect(nFrom, rcClient.top, nTo, rcClient.bottom)
                             : VXRect(rcClient.left, nFrom, rcClient.right, nTo);
    };

    const CVXSkinItem* pTrack = ScrollBarItem(section, m_bHorizontal ? u"HorizontalBackground" : u"VerticalBackground");
    if (pTrack) {
        int nState = PartState(PartTrack, rcClient, ptCursor, bActive);
        // A background may have fewer states than PartState can return, so the last one it has is
        // used.
        nState = std::max(0, std::min(nState, pTrack->GetStateCount() - 1));
        pTrack->Draw(dc.GetDC(), rcClient.ToRECT(), nState, 255);
    } else {
        dc.FillRect(rcClient, ScrollBarLighten(ScrollBarColour(1), 60));
    }

    if (bActive) {
        int nStart = 0;
        int nHandle = 0;
        GetHandleSpan(nLength, nStart, nHandle);
        m_rcHandle = along(nStartEdge + nStart, nStartEdge + nStart + nHandle);
        DrawPart(dc, ScrollBarItem(section, m_bHorizontal ? u"HorizontalHandle" : u"VerticalHandle"), m_rcHandle,
                 PartState(PartHandle, m_rcHandle, ptCursor, bActive), kScrollBarArrowNone);
    }
    // The arrows are drawn last, over the track at both ends.
    const VXRect rcFirst = along(nStartEdge, nStartEdge + nThickness);
    const VXRect rcSecond = along(nStartEdge + nLength - nThickness, nStartEdge + nLength);
    DrawPart(dc, ScrollBarItem(section, m_bHorizontal ? u"HorizontalLeftArrow" : u"VerticalUpArrow"), rcFirst,
             PartState(PartFirstArrow, rcFirst, ptCursor, bActive),
             m_bHorizontal ? kScrollBarArrowLeft : kScrollBarArrowUp);
    DrawPart(dc, ScrollBarItem(section, m_bHorizontal ? u"HorizontalRightArrow" : u"VerticalDownArrow"), rcSecond,
             PartState(PartSecondArrow, rcSecond, ptCursor, bActive),
             m_bHorizontal ? kScrollBarArrowRight : kScrollBarArrowDown);
    // Ends the pending repaint, so the next change in SetScrollInfo starts a new 100 ms wait.
    m_bRepaintPending = 0;
    m_nPendingSince = 0;
    return true;
}

// ---------------------------------------------------------------------------------------
// VXSizeGrip

bool VXSizeGrip::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint)
{
    if (const CVXSkinItem* pItem = ScrollBarItem(section, u"Stump")) {
        pItem->Draw(dc.GetDC(), rcClient.ToRECT(), 0, 255);
        return true;
    }
    dc.FillRect(rcClient, ScrollBarColour(1));
    return true;
}

// ---------------------------------------------------------------------------------------
// VXScrollBarSet

VXScrollBarSet::VXScrollBarSet()
    : m_spHorizontal(MakeVXWnd<VXScrollBar>()),
      m_spVertical(MakeVXWnd<VXScrollBar>()),
      m_spCorner(MakeVXWnd<VXSizeGrip>())
{
    // Both bars have the owner itself as parent, so NotifyOwner sends at once without switching
    // the parent's redraw or clipping.
    m_spHorizontal->directNotify = 1;
    m_spVertical->directNotify = 1;
}

VXScrollBarSet::~VXScrollBarSet() = default;

void VXScrollBarSet::Create(const VXWndRef& refOwner)
{
    // The first call decides the owner; later calls do nothing, which lets Update call this each
    // time.
    if (m_bCreated)
        return;
    m_bCreated = 1;
    m_spHorizontal->Create(true, refOwner, refOwner);
    m_spVertical->Create(false, refOwner, refOwner);
    VXWnd::Create(m_spCorner.get(), 0, kVXScrollBarClassName, u"", WS_CHILD | WS_VISIBLE, 0, nullptr, true, true,
                  VXRect(), refOwner);
}

void VXScrollBarSet::Update(int nHorizontalMode, int nHorizontalExtent, int nHorizontalPos, int nHorizontalPage,
                            int nHorizontalLine, int nVerticalMode, int nVerticalExtent, int nVerticalPos,
                            int nVerticalPage, int nVerticalLine, int nVerticalPageSteps, const VXWndRef& refOwner)
{
    const HWND hOwner = refOwner.GetHwnd();
    if (!hOwner || !::IsWindow(hOwner))
        return;
    Create(refOwner);
    RECT rcOwner{};
    ::GetClientRect(hOwner, &rcOwner);
    const VXRect rcAvailable(rcOwner);
    const auto update = [&](VXScrollBar& bar, int nMode, int nExtent, int nPos, int nPage, int nLine) {
        SCROLLINFO info{};
        info.cbSize = sizeof(SCROLLINFO);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
        // The extent is what lies beyond one page: an extent of 500 with a page of 200 gives a
        // maximum of 700. The sum is made in 64 bits and capped. Without an extent, range and page
        // stay 0 and the bar has nothing to scroll.
        if (nExtent > 0) {
            info.nMax = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(nExtent) + nPage, INT32_MAX));
            info.nPage = static_cast<UINT>(std::max(nPage, 0));
        }
        info.nPos = nPos;
        info.nTrackPos = nPos;
        bar.visibilityMode = nMode;
        bar.lineStep = nLine;
        // Called to store the available space, which SetScrollInfo needs when it asks IsShown with
        // null.
        bar.IsShown(&rcAvailable, false);
        int bLayout = 0;
        bar.SetScrollInfo(&info, &bLayout);
    };
    m_spVertical->pageSteps = nVerticalPageSteps;
    update(*m_spVertical, nVerticalMode, nVerticalExtent, nVerticalPos, nVerticalPage, nVerticalLine);
    update(*m_spHorizontal, nHorizontalMode, nHorizontalExtent, nHorizontalPos, nHorizontalPage, nHorizontalLine);
}

// Takes the bars off the right and bottom of rcLayout and leaves the content area in it. Returns
// 0, with the rectangle untouched, before all three windows exist. The visibility mode and the
// room decide here, not whether the range needs a bar.
int VXScrollBarSet::Place(VXRect& rcLayout)
{
    if (!m_spHorizontal->GetHwnd() || !m_spVertical->GetHwnd() || !m_spCorner->GetHwnd())
        return 0;
    const auto thickness = [](VXScrollBar& bar, int nAcross) {
        // A side under 40 pixels gives up its bar to leave room for the content.
        if (bar.visibilityMode == VXScrollBar::c_nModeNever || nAcross < 40)
            return 0;
        return bar.GetThickness();
    };
    VXRect rcVertical;
    VXRect rcHorizontal;
    VXRect rcCorner;
    if (const int n = thickness(*m_spVertical, rcLayout.Width()); n > 0) {
        const int w = std::min(n, rcLayout.Width());
        rcVertical = VXRect(rcLayout.right - w, rcLayout.top, rcLayout.right, rcLayout.bottom);
        rcLayout.right -= w;
    }
    if (const int n = thickness(*m_spHorizontal, rcLayout.Height()); n > 0) {
        const int h = std::min(n, rcLayout.Height());
        rcHorizontal = VXRect(rcLayout.left, rcLayout.bottom - h, rcLayout.right, rcLayout.bottom);
        rcLayout.bottom -= h;
    }
    // With 300 x 200 and a thickness of 17, the corner takes 283 to 300 by 183 to 200, the
    // vertical bar ends at 183 and the horizontal one at 283. With one bar the corner stays empty
    // and that bar keeps its full length.
    if (rcVertical.Width() > 0 && rcVertical.Height() > 0 && rcHorizontal.Width() > 0 && rcHorizontal.Height() > 0) {
        rcCorner = VXRect(rcVertical.left, rcHorizontal.top, rcVertical.right, rcHorizontal.bottom);
        rcVertical.bottom = rcCorner.top;
        rcHorizontal.right = rcCorner.left;
    }
    PlaceAt(rcVertical, rcHorizontal, rcCorner);
    return 1;
}

void VXScrollBarSet::PlaceAt(const VXRect& rcVertical, const VXRect& rcHorizontal, const VXRect& rcCorner)
{
    PlaceChildWindow(VXWndRef::FromWnd(m_spHorizontal.get()), rcHorizontal);
    PlaceChildWindow(VXWndRef::FromWnd(m_spVertical.get()), rcVertical);
    PlaceChildWindow(VXWndRef::FromWnd(m_spCorner.get()), rcCorner);
}

void VXScrollBarSet::PlaceChildWindow(const VXWndRef& refChild, const VXRect& rc)
{
    const HWND hWnd = refChild.GetHwnd();
    if (!hWnd)
        return;
    // An empty rectangle means the piece is not wanted, so its window is hidden; this is how the
    // corner disappears when one bar is missing.
    const bool bEmpty = rc.Width() <= 0 || rc.Height() <= 0;
    ::SetWindowPos(hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | (bEmpty ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
}
