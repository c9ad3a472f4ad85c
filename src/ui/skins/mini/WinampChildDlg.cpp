/*
 * Gives the windows docked to the classic main window their shared behaviour. OnMessage turns
 * window messages into calls of the derived class's mouse and paint methods and offers keys to the
 * main window first. The shade state lives in m_bShade: PlaceChild loads it, SetShade changes it
 * and SavePlacement stores it, at the latest when the window is destroyed.
 */
#include "ui/skins/mini/WinampChildDlg.h"

#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/settings/SettingsHelper.h"
#include "ui/skins/mini/ClassicWindowGroup.h"
#include "ui/skins/mini/SkinnedPlayerWnd.h"
#include "ui/skins/mini/WinampDlg.h"

CWinampChildDlg::CWinampChildDlg(CWinampDlg& main, IMiniPlayerZone& zone, const char16_t* pszPlacement,
                                 bool bMouseDefault)
    : m_main(main), m_zone(zone), m_pszPlacement(pszPlacement), m_bMouseDefault(bMouseDefault)
{
}

CWinampChildDlg::~CWinampChildDlg()
{
    // The main window destroys its child windows in its own WM_DESTROY, so the handle may already
    // be gone.
    if (::IsWindow(GetSafeHwnd()))
        DestroyWindow();
}

bool CWinampChildDlg::CreateChild(const CWinampSkin* pSkin, CWnd* pOwner, const RECT& rc, const char16_t* pszTitle)
{
    m_pSkin = pSkin;
    return CreateEx(WS_EX_TOOLWINDOW, ClassicWindowClass(), pszTitle, WS_POPUP | WS_CLIPCHILDREN, rc, pOwner, 0);
}

void CWinampChildDlg::PlaceChild()
{
    int nShade = 0;
    // SW_HIDE keeps the window hidden while it moves to its place; the main window decides when it
    // shows.
    LoadWindowPlacement(m_pszPlacement, nShade, SW_HIDE, GetSafeHwnd());
    m_bShade = nShade != 0;
}

void CWinampChildDlg::ApplyInactiveTranslucency()
{
    if (CSettingsHelper().GetInt(kInactiveTransparentSetting) != 0)
        SetWindowTranslucent(GetSafeHwnd(), false);
}

void CWinampChildDlg::ApplyFaceSize()
{
    const SIZE size = GetFaceSize();
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWinampChildDlg::SetShade(bool bOn)
{
    if (bOn == m_bShade)
        return;
    m_bShade = bOn;
    // The rectangles before and after the resize are both needed: MoveDockedNeighbours gets them
    // to work out which windows move along. The size must therefore change between the two
    // readings.
    RECT rcOld{};
    GetWindowRect(&rcOld);
    ApplyFaceSize();
    RECT rcNew{};
    GetWindowRect(&rcNew);
    OnShadeResized();
    MoveDockedNeighbours(rcOld, rcNew, m_main.GetSafeHwnd(), AfxGetSafeHwnd(m_pNeighbour));
    Repaint();
}

void CWinampChildDlg::SavePlacement()
{
    SaveWindowPlacement(m_pszPlacement, m_bShade ? 1 : 0, GetSafeHwnd());
}

void CWinampChildDlg::Repaint()
{
    if (::IsWindow(GetSafeHwnd()))
        Invalidate(FALSE);
}

void CWinampChildDlg::DragWindow()
{
    POINT ptCursor{};
    GetCursorPos(&ptCursor);
    // Pointer minus grab point is the new top left corner: a pointer at (500, 300) held at (20, 5)
    // puts it at (480, 295).
    MoveSnapped(GetSafeHwnd(), POINT{ptCursor.x - m_ptGrab.x, ptCursor.y - m_ptGrab.y},
                {AfxGetSafeHwnd(m_pNeighbour), m_main.GetSafeHwnd()});
}

bool CWinampChildDlg::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    switch (nMessage) {
    case WM_PAINT:
        PaintClassicWindow(GetSafeHwnd(), GetFaceSize(), [this](HDC hDC) { PaintFace(hDC); });
        nResult = 0;
        return true;
    case WM_ERASEBKGND:
    case WM_NCPAINT:
        // Handled here without drawing, because WM_PAINT covers the whole face; the default
        // handling would only add flicker.
        nResult = 1;
        return true;
    case WM_LBUTTONDOWN:
        OnLeftButtonDown(ClassicPointOf(lParam));
        nResult = m_bMouseDefault ? Default() : 0;
        return true;
    case WM_MOUSEMOVE:
        // Moves without the left button are not passed on, so OnMouseMove can take a held button
        // for granted.
        if (wParam & MK_LBUTTON)
            OnMouseMove(ClassicPointOf(lParam));
        nResult = Default();
        return true;
    case WM_LBUTTONUP:
        OnLeftButtonUp(ClassicPointOf(lParam));
        nResult = m_bMouseDefault ? Default() : 0;
        return true;
    case WM_RBUTTONUP:
        OnRightButtonUp(ClassicPointOf(lParam));
        nResult = m_bMouseDefault ? Default() : 0;
        return true;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(ClassicPointOf(lParam));
        nResult = Default();
        return true;
    case WM_MOUSEWHEEL:
        OnWheel(GET_WHEEL_DELTA_WPARAM(wParam));
        nResult = 0;
        return true;
    case WM_KEYDOWN:
        // The player keys work the same whichever of the windows has the focus.
        if (m_main.OnClassicKey(static_cast<UINT>(wParam))) {
            nResult = 0;
            return true;
        }
        return CWnd::OnMessage(nMessage, wParam, lParam, nResult);
    case WM_ACTIVATE:
        Repaint();
        nResult = Default();
        return true;
    case WM_DESTROY:
        // Stored now, while the window still has a place to read.
        SavePlacement();
        nResult = Default();
        return true;
    default:
        return CWnd::OnMessage(nMessage, wParam, lParam, nResult);
    }
}
