// The "ScrollBar" control.

#include "platform/controls/ScrollBarControl.h"

#include "platform/controls/StandardControl.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBarTrack.h"
#include "platform/window/Window.h"

namespace {

// Holds the scroll state of a bar that is its own window, draws it and reports user input to the
// parent. A mouse press hands over to the shared tracking code, which reaches the control through
// CScrollBarControlHost; keys go straight to Scroll. User input does not change the position here:
// the parent gets WM_HSCROLL or WM_VSCROLL and has to answer with SBM_SETPOS or SBM_SETSCROLLINFO.
// Those messages go through SetInfo, which merges the new values and redraws on request.
class CScrollBarControl final : public CStandardControl {
public:
    explicit CScrollBarControl(HWND hWnd) : CStandardControl(hWnd) {}

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    bool IsVertical() const { return (GetWindowLongPtrW(m_hWnd, GWL_STYLE) & SBS_VERT) != 0; }
    const SCROLLINFO& Info() const { return m_info; }
    // A disabled window shows both arrows disabled, whatever SBM_ENABLE_ARROWS set. That setting
    // stays in m_nDisabled and applies again once the window is enabled.
    UINT DisabledArrows() const { return IsWindowEnabled(m_hWnd) ? m_nDisabled : ESB_DISABLE_BOTH; }
    // Touches the drag position alone; nPos stays until a message sets it.
    void SetTrackPos(int nPos) { m_info.nTrackPos = nPos; }
    // WM_HSCROLL / WM_VSCROLL to the parent.
    void Scroll(int nCode, int nPos) const
    {
        // The message has room for 16 bits of the position, so 70000 arrives as 4464. SendMessageW
        // returns after the parent has handled it, so a position the parent sets in its handler is
        // already in m_info by then.
        if (HWND hParent = GetParent(m_hWnd))
            SendMessageW(hParent, IsVertical() ? WM_VSCROLL : WM_HSCROLL,
                         MAKEWPARAM(static_cast<WORD>(nCode), static_cast<WORD>(nPos)),
                         reinterpret_cast<LPARAM>(m_hWnd));
    }
    void Redraw() const
    {
        InvalidateRect(m_hWnd, nullptr, FALSE);
        // Paints now instead of when the message queue runs empty, so the thumb keeps up with a
        // drag.
        UpdateWindow(m_hWnd);
    }

private:
    int SetInfo(const SCROLLINFO& info, bool bRedraw)
    {
        MergeScrollInfo(m_info, info);
        if (bRedraw)
            Redraw();
        // Read after the merge, which is what SBM_SETSCROLLINFO returns. The cases that return the
        // old position save it before they call SetInfo.
        return m_info.nPos;
    }
    void OnPaint();
    void OnKeyDown(WPARAM nKey);

    // Starts with an empty range, 0 to 0, at position 0.
    SCROLLINFO m_info{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
    // The ESB_* bits of the arrows that are switched off.
    UINT m_nDisabled = ESB_ENABLE_BOTH;
};

// The tracking finds the control again by its window, which may be gone meanwhile.
class CScrollBarControlHost final : public IScrollBarTrackHost {
public:
    explicit CScrollBarControlHost(HWND hWnd) : m_hWnd(hWnd) {}

    // Gives the tracking a fresh snapshot of the bar. False means there is nothing to track: the
    // control is gone, hidden or has no client rectangle.
    bool Read(RECT& rcScreen, bool& bVertical, SCROLLINFO& info, UINT& nDisabledArrows) override
    {
        const CScrollBarControl* pControl = Control();
        if (!pControl || !IsWindowVisible(m_hWnd) || !GetClientRect(m_hWnd, &rcScreen))
            return false;
        // The tracking works in screen coordinates, as the press point in WM_LBUTTONDOWN does; the
        // rectangle is converted as two points.
        MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rcScreen), 2);
        bVertical = pControl->IsVertical();
        info = pControl->Info();
        nDisabledArrows = pControl->DisabledArrows();
        return true;
    }
    void SetTrackPos(int nPos) override
    {
        if (CScrollBarControl* pControl = Control())
            pControl->SetTrackPos(nPos);
    }
    void Scroll(int nCode, int nPos) override
    {
        if (const CScrollBarControl* pControl = Control())
            pControl->Scroll(nCode, nPos);
    }
    void Redraw() override
    {
        if (const CScrollBarControl* pControl = Control())
            pControl->Redraw();
    }

private:
    CScrollBarControl* Control() const
    {
        // Null when the handle no longer belongs to a standard control, or belongs to one of
        // another class; the callers test for it.
        return dynamic_cast<CScrollBarControl*>(CStandardControl::FromHandle(m_hWnd));
    }

    HWND m_hWnd;
};

LRESULT CScrollBarControl::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick clicks arrives as a double click.
    // Treated as a press, it keeps fast clicking on an arrow from losing every other click.
    case WM_LBUTTONDBLCLK: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(m_hWnd, &pt);
        BeginScrollBarTrack(m_hWnd, SB_CTL, std::make_unique<CScrollBarControlHost>(m_hWnd), pt);
        return 0;
    }
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS; // the dialog leaves the arrow keys to the control
    case WM_ENABLE:
        // DisabledArrows depends on the enabled state, so the look changes with it.
        Redraw();
        return 0;
    case SBM_SETPOS: {
        const int nOld = m_info.nPos;
        // The mask limits the merge to the position; the zeros in the other fields are not meant
        // as values.
        SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
        SetInfo(info, lParam != 0);
        return nOld;
    }
    case SBM_GETPOS:
        return m_info.nPos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        const int nOld = m_info.nPos;
        SCROLLINFO info{sizeof(info), SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
        SetInfo(info, nMessage == SBM_SETRANGEREDRAW);
        return nOld;
    }
    case SBM_GETRANGE:
        // Either pointer may be null when the caller wants just one end.
        if (auto* pnMin = reinterpret_cast<int*>(wParam))
            *pnMin = m_info.nMin;
        if (auto* pnMax = reinterpret_cast<int*>(lParam))
            *pnMax = m_info.nMax;
        return 0;
    case SBM_ENABLE_ARROWS:
        // Other bits are dropped, so the field holds nothing but the two arrow flags.
        m_nDisabled = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
        Redraw();
        return TRUE;
    case SBM_SETSCROLLINFO: {
        const auto* pInfo = reinterpret_cast<const SCROLLINFO*>(lParam);
        // Without a structure nothing changes and the current position is returned.
        return pInfo ? SetInfo(*pInfo, wParam != 0) : m_info.nPos;
    }
    case SBM_GETSCROLLINFO: {
        auto* pInfo = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!pInfo)
            return FALSE;
        ReadScrollInfo(m_info, *pInfo);
        return TRUE;
    }
    default:
        return CStandardControl::WindowProc(nMessage, wParam, lParam);
    }
}

void CScrollBarControl::OnPaint()
{
    PAINTSTRUCT ps;
    const HDC hdc = BeginPaint(m_hWnd, &ps);
    if (!hdc)
        return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    // These are the values for a bar at rest. GetScrollBarTrackLook can replace them, so that the
    // pressed part and the dragged thumb show while nPos is still the old one.
    EScrollBarPart ePressed = EScrollBarPart::None;
    int nThumb = m_info.nPos;
    GetScrollBarTrackLook(m_hWnd, SB_CTL, ePressed, nThumb);
    PaintScrollBar(hdc, LayoutScrollBar(rc, IsVertical(), m_info, nThumb), DisabledArrows(), ePressed);
    EndPaint(m_hWnd, &ps);
}

// Turns a key into the code that the matching mouse action would send. Both arrow pairs work in
// either direction of the bar, because SB_LINEUP and SB_LINELEFT have the same value, as do the
// other codes for the two directions. Other keys send nothing.
void CScrollBarControl::OnKeyDown(WPARAM nKey)
{
    int nCode;
    switch (nKey) {
    case VK_UP:
    case VK_LEFT:
        nCode = SB_LINEUP;
        break;
    case VK_DOWN:
    case VK_RIGHT:
        nCode = SB_LINEDOWN;
        break;
    case VK_PRIOR:
        nCode = SB_PAGEUP;
        break;
    case VK_NEXT:
        nCode = SB_PAGEDOWN;
        break;
    case VK_HOME:
        nCode = SB_TOP;
        break;
    case VK_END:
        nCode = SB_BOTTOM;
        break;
    default:
        return;
    }
    // These codes carry no position, hence the 0. SB_ENDSCROLL closes each key press, so a parent
    // that waits for the end of scrolling hears of it as it does after a mouse press.
    Scroll(nCode, 0);
    Scroll(SB_ENDSCROLL, 0);
}

} // namespace

void RegisterScrollBarControl()
{
    RegisterStandardControlClass<CScrollBarControl>(WC_SCROLLBARW, CS_DBLCLKS);
}
