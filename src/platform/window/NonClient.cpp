// The default frame and caption.

#include "platform/window/NonClient.h"

#include <algorithm>

#include "platform/base/Waitable.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/ScrollBarTrack.h"
#include "platform/window/WindowDC.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace {

// Scroll bar styles are tested apart from the insets, so a borderless window with only WS_VSCROLL
// still counts as framed. It reads the window object directly, so the caller must hold CWaitLock.
bool HasFrame(const CWindowObject* pWnd)
{
    const RECT rc = GetFrameInsets(pWnd->m_dwStyle, pWnd->m_dwExStyle);
    return rc.left || rc.top || rc.right || rc.bottom || (pWnd->m_dwStyle & (WS_VSCROLL | WS_HSCROLL));
}

// A copy of all the drawing functions need from the window object, taken under the lock so that
// the GDI calls can run without it. Both arrays are indexed by SB_HORZ (0) and SB_VERT (1).
struct SFrameState {
    DWORD dwStyle = 0;
    DWORD dwExStyle = 0;
    RECT rcWindow{}; // window coordinates (0, 0 at the top left)
    RECT rcClient{}; // window coordinates
    CWString strText;
    SCROLLINFO aScrollInfo[2]{};
    UINT anScrollDisabled[2]{};
};

// Fills state in one locked step, so sizes, styles and text belong together. An unknown handle or
// a window without a frame gives false and leaves state untouched; callers then draw nothing.
bool ReadFrameState(HWND hWnd, SFrameState& state)
{
    CWaitLock lock;
    auto& manager = CWindowManager::Get();
    const CWindowObject* pWnd = manager.FindLocked(hWnd);
    if (!pWnd || !HasFrame(pWnd))
        return false;
    state.dwStyle = pWnd->m_dwStyle;
    state.dwExStyle = pWnd->m_dwExStyle;
    const RECT rcScreen = manager.ScreenWindowRectLocked(pWnd);
    const POINT ptClient = manager.ClientOriginLocked(pWnd);
    // Screen positions become offsets from the window's corner, and m_rcClient gives only the
    // size. A window at 100,50 to 500,350 whose 392 by 273 client starts at 104,73 gives rcWindow
    // 0,0,400,300 and rcClient 4,23,396,296.
    state.rcWindow = RECT{0, 0, rcScreen.right - rcScreen.left, rcScreen.bottom - rcScreen.top};
    state.rcClient = RECT{ptClient.x - rcScreen.left, ptClient.y - rcScreen.top,
                          ptClient.x - rcScreen.left + pWnd->m_rcClient.right - pWnd->m_rcClient.left,
                          ptClient.y - rcScreen.top + pWnd->m_rcClient.bottom - pWnd->m_rcClient.top};
    state.strText = pWnd->m_strText;
    for (int nBar : {SB_HORZ, SB_VERT}) {
        state.aScrollInfo[nBar] = pWnd->m_aScrollInfo[nBar];
        state.anScrollDisabled[nBar] = pWnd->m_anScrollDisabled[nBar];
    }
    return true;
}

// The outer frame; rc comes back as the area inside it.
void DrawBorder(HDC hdc, const SFrameState& state, RECT& rc)
{
    const bool bThick = (state.dwStyle & WS_THICKFRAME) != 0;
    // WS_CAPTION contains WS_DLGFRAME, so a captioned window always gets a raised frame here and
    // never the single line below.
    if (bThick || (state.dwStyle & WS_DLGFRAME) || (state.dwExStyle & WS_EX_DLGMODALFRAME)) {
        DrawEdge(hdc, &rc, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // BF_ADJUST has already moved rc in by the two pixels of the raised edge. The loop fills
        // the rest with one-pixel rings, so a frame width of 4 takes two rounds.
        const LONG nRest = (bThick ? kCxFrame : kCxDlgFrame) - 2;
        for (LONG n = 0; n < nRest; ++n) {
            FrameRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
            rc = RECT{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
        }
    } else if (state.dwStyle & WS_BORDER) {
        FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
        rc = RECT{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
    }
}

// Fills a strip at the top of rcInside, so DrawBorder must have shrunk that rectangle first.
void DrawCaption(HDC hdc, const SFrameState& state, const RECT& rcInside, bool bActive)
{
    const LONG nHeight = (state.dwExStyle & WS_EX_TOOLWINDOW) ? kCySmCaption : kCyCaption;
    const RECT rcCaption{rcInside.left, rcInside.top, rcInside.right, rcInside.top + nHeight};
    FillRect(hdc, &rcCaption, GetSysColorBrush(bActive ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    // The stock font is only read as a description; the bold variant is a new font that this
    // function owns.
    LOGFONTW lf{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    lf.lfWeight = FW_BOLD;
    const HFONT hFont = CreateFontIndirectW(&lf);
    const HGDIOBJ hOldFont = SelectObject(hdc, hFont);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(bActive ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT rcText{rcCaption.left + 4, rcCaption.top, rcCaption.right - 4, rcCaption.bottom};
    // DT_NOPREFIX shows an ampersand in the title as it is instead of underlining the next letter.
    DrawTextW(hdc, state.strText.GetString(), state.strText.GetLength(), &rcText,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The old font goes back first, because a font must not be deleted while it is selected into a
    // DC.
    SelectObject(hdc, hOldFont);
    DeleteObject(hFont);
}

// Draws each bar the style asks for from the copied state; only the look of a bar being tracked is
// fetched anew by handle.
void DrawScrollBars(HWND hWnd, HDC hdc, const SFrameState& state)
{
    const bool bDisabled = (state.dwStyle & WS_DISABLED) != 0;
    for (int nBar : {SB_HORZ, SB_VERT}) {
        if (!(state.dwStyle & (nBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)))
            continue;
        const SCROLLINFO& info = state.aScrollInfo[nBar];
        // The resting look: no part pressed and the thumb at the stored position.
        // GetScrollBarTrackLook may replace both while the user works the bar.
        EScrollBarPart ePressed = EScrollBarPart::None;
        int nThumb = info.nPos;
        GetScrollBarTrackLook(hWnd, nBar, ePressed, nThumb);
        const RECT rcBar = WindowScrollBarRect(state.rcClient, state.dwExStyle, nBar);
        // A disabled window greys both arrows, whatever the bar's own flags say.
        const UINT nDisabled = bDisabled ? ESB_DISABLE_BOTH : state.anScrollDisabled[nBar];
        PaintScrollBar(hdc, LayoutScrollBar(rcBar, nBar == SB_VERT, info, nThumb), nDisabled, ePressed);
    }
    // With both bars present, the corner where they meet belongs to neither and has to be filled
    // separately.
    if ((state.dwStyle & WS_VSCROLL) && (state.dwStyle & WS_HSCROLL)) {
        const RECT rcBox = WindowScrollBarRect(state.rcClient, state.dwExStyle, SB_BOTH);
        FillRect(hdc, &rcBox, GetSysColorBrush(COLOR_BTNFACE));
    }
}

// The client edges sit between the frame and the client area with its scroll bars.
void DrawClientEdges(HDC hdc, const SFrameState& state)
{
    RECT rc = state.rcClient;
    if (state.dwStyle & WS_VSCROLL) {
        const RECT rcBar = WindowScrollBarRect(state.rcClient, state.dwExStyle, SB_VERT);
        // The vertical bar can be on either side. For a client from 20 to 200, a bar at 4 to 20
        // moves only left, to 4; a bar at 200 to 216 moves only right, to 216.
        rc.left = std::min(rc.left, rcBar.left);
        rc.right = std::max(rc.right, rcBar.right);
    }
    if (state.dwStyle & WS_HSCROLL)
        rc.bottom = WindowScrollBarRect(state.rcClient, state.dwExStyle, SB_HORZ).bottom;
    if (state.dwExStyle & WS_EX_CLIENTEDGE) {
        // rc grows outwards before each edge is drawn, so a static edge lands one pixel outside a
        // client edge when both styles are set.
        rc = RECT{rc.left - kCxEdge, rc.top - kCxEdge, rc.right + kCxEdge, rc.bottom + kCxEdge};
        DrawEdge(hdc, &rc, EDGE_SUNKEN, BF_RECT);
    }
    if (state.dwExStyle & WS_EX_STATICEDGE) {
        rc = RECT{rc.left - 1, rc.top - 1, rc.right + 1, rc.bottom + 1};
        DrawEdge(hdc, &rc, BDR_SUNKENOUTER, BF_RECT);
    }
}

} // namespace

// The flag is set even without a frame, but only a framed window gets an internal paint. That
// request puts it on the paint list although its update region may be empty.
void MarkFrameForPaintLocked(CWindowObject* pWnd)
{
    pWnd->m_bFrameNeedsPaint = true;
    if (HasFrame(pWnd)) {
        pWnd->m_bInternalPaint = true;
        SyncPaintListLocked(pWnd);
    }
}

// Works from one copied state, and the order matters: the client area is clipped out, then the
// border leaves in rcInside the space in which the caption is placed.
void PaintDefaultFrame(HWND hWnd, HRGN hRgnUpdate, bool bActive)
{
    SFrameState state;
    if (!ReadFrameState(hWnd, state))
        return;
    // 1 is the WM_NCPAINT value for the whole frame, not a handle, so it must not reach GetDCEx as
    // a region.
    const bool bRegion = hRgnUpdate && hRgnUpdate != reinterpret_cast<HRGN>(1);
    const HDC hdc = GetDCEx(hWnd, bRegion ? hRgnUpdate : nullptr, DCX_WINDOW | (bRegion ? DCX_INTERSECTRGN : 0));
    if (!hdc)
        return;
    // A window DC also covers the client area; excluding it keeps the frame drawing off the
    // window's content.
    ExcludeClipRect(hdc, state.rcClient.left, state.rcClient.top, state.rcClient.right, state.rcClient.bottom);
    RECT rcInside = state.rcWindow;
    DrawBorder(hdc, state, rcInside);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Both must be set, or a window with just a
    // border would get a caption.
    if ((state.dwStyle & WS_CAPTION) == WS_CAPTION)
        DrawCaption(hdc, state, rcInside, bActive);
    DrawScrollBars(hWnd, hdc, state);
    DrawClientEdges(hdc, state);
    ReleaseDC(hWnd, hdc);
}

// Draws straight to the window without WM_NCPAINT and leaves the pending paint flags as they are.
void PaintWindowScrollBars(HWND hWnd)
{
    SFrameState state;
    if (!ReadFrameState(hWnd, state) || !(state.dwStyle & (WS_VSCROLL | WS_HSCROLL)))
        return;
    if (const HDC hdc = GetDCEx(hWnd, nullptr, DCX_WINDOW)) {
        DrawScrollBars(hWnd, hdc, state);
        ReleaseDC(hWnd, hdc);
    }
}

// Also false for an unknown handle and for a window that is not visible, even if its style has a
// caption.
bool HasCaption(HWND hWnd)
{
    CWaitLock lock;
    const CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    return pWnd && (pWnd->m_dwStyle & WS_CAPTION) == WS_CAPTION && CWindowManager::Get().IsVisibleLocked(pWnd);
}
