/*
 * Wraps an existing window in a modal dialog frame and keeps the two in step. OnInitDialog adopts
 * the window, turns the requested sizes into frame sizes and places the dialog; from then on
 * WM_SIZE refits the child, and the hit test and track limits enforce the resize mode. The
 * dialog's own sizing calls switch that mode to free for their duration and put it back
 * afterwards. Commands and keys are offered to the hosted window first, and its destruction ends
 * the dialog.
 */
#include "ui/main/editors/ContainerDlg.h"

#include "platform/window/Message.h"
#include "platform/window/Window.h"

CContainerDlg::CContainerDlg(CWnd* pParentWnd, HWND hHosted, int cx, int cy, int cxMin, int cyMin, int nResizeMode,
                             int nFrameAdjustMode)
    : CDialog(kContainerDlgId, pParentWnd),
      m_hHosted(hHosted),
      m_cx(cx),
      m_cy(cy),
      m_cxMin(cxMin),
      m_cyMin(cyMin),
      m_nResizeMode(nResizeMode),
      m_nFrameAdjustMode(nFrameAdjustMode)
{
}

BOOL CContainerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_CLIPCHILDREN);
    if (m_hHosted && ::IsWindow(m_hHosted)) {
        // Windows wants WS_POPUP replaced by WS_CHILD before SetParent, which does not change
        // these styles itself.
        const LONG_PTR nStyle = ::GetWindowLongPtrW(m_hHosted, GWL_STYLE);
        ::SetWindowLongPtrW(m_hHosted, GWL_STYLE, (nStyle & ~LONG_PTR(WS_POPUP)) | WS_CHILD);
        ::SetParent(m_hHosted, m_hWnd);
        char16_t szTitle[256] = {};
        ::GetWindowTextW(m_hHosted, szTitle, 256);
        ::SetWindowTextW(m_hWnd, szTitle);
    }
    // FitHosted does nothing until this is set, so earlier WM_SIZE messages leave the hosted
    // window alone.
    m_bInitialised = 1;
    RECT rcWindow{};
    RECT rcClient{};
    ::GetWindowRect(m_hWnd, &rcWindow);
    ::GetClientRect(m_hWnd, &rcClient);
    // The frame is window size less client size: a 416 x 339 window with a 400 x 300 client gives
    // 16 and 39. In height mode a requested height of 300 then becomes 339, and the width stays as
    // given.
    const int cxFrame = (rcWindow.right - rcWindow.left) - (rcClient.right - rcClient.left);
    const int cyFrame = (rcWindow.bottom - rcWindow.top) - (rcClient.bottom - rcClient.top);
    if (m_nFrameAdjustMode == kContainerFrameBoth || m_nFrameAdjustMode == kContainerFrameHeight) {
        m_cy += cyFrame;
        m_cyMin += cyFrame;
    }
    if (m_nFrameAdjustMode == kContainerFrameBoth || m_nFrameAdjustMode == kContainerFrameWidth) {
        m_cx += cxFrame;
        m_cxMin += cxFrame;
    }
    const int nKeptMode = m_nResizeMode;
    // With a one-direction mode active, GetTrackLimits would pin the other side to the size the
    // dialog has now, and the requested size could not take effect.
    m_nResizeMode = kContainerFreeSize;
    if (m_bPositionGiven) {
        ::SetWindowPos(m_hWnd, nullptr, m_x, m_y, m_cx, m_cy, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_cx, m_cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Centring comes after sizing, because the position depends on the final size.
        CenterWindow();
    }
    m_nResizeMode = nKeptMode;
    if (m_nResizeMode == kContainerFixedSize) {
        const LONG_PTR nStyle = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (nStyle & ~LONG_PTR(WS_THICKFRAME)) | WS_BORDER);
    }
    // Fitted explicitly, since WM_SIZE does not come when the requested size equals the current
    // one.
    FitHosted();
    return TRUE;
}

BOOL CContainerDlg::SetWindowPos(const CWnd* pInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // Sizes remembered here still go through the frame adjustment in OnInitDialog, whereas sizes
    // given once the window exists are taken as window sizes.
    if (!m_hWnd) {
        if (!(nFlags & SWP_NOMOVE)) {
            m_bPositionGiven = 1;
            m_x = x;
            m_y = y;
        }
        if (!(nFlags & SWP_NOSIZE)) {
            m_cx = cx;
            m_cy = cy;
        }
        return TRUE;
    }
    const int nKeptMode = m_nResizeMode;
    m_nResizeMode = kContainerFreeSize;
    const BOOL bDone = CWnd::SetWindowPos(pInsertAfter, x, y, cx, cy, nFlags);
    m_nResizeMode = nKeptMode;
    return bDone;
}

LRESULT CContainerDlg::AdjustHitTest(LRESULT nHit) const
{
    // A corner drag changes both directions, so both one-direction modes block it.
    const bool bCorner = nHit == HTTOPLEFT || nHit == HTTOPRIGHT || nHit == HTBOTTOMLEFT || nHit == HTBOTTOMRIGHT;
    if (m_nResizeMode == kContainerWidthOnly && (bCorner || nHit == HTTOP || nHit == HTBOTTOM))
        return HTBORDER;
    if (m_nResizeMode == kContainerHeightOnly && (bCorner || nHit == HTLEFT || nHit == HTRIGHT))
        return HTBORDER;
    return nHit;
}

void CContainerDlg::GetTrackLimits(MINMAXINFO& info) const
{
    info.ptMinTrackSize.x = m_cxMin;
    info.ptMinTrackSize.y = m_cyMin;
    if (!m_hWnd || m_nResizeMode == kContainerFreeSize)
        return;
    RECT rc{};
    ::GetWindowRect(m_hWnd, &rc);
    if (m_nResizeMode == kContainerWidthOnly) {
        // Equal minimum and maximum fix the height: a window 340 high gets 340 for both, while its
        // width can still grow from m_cxMin.
        info.ptMinTrackSize.y = rc.bottom - rc.top;
        info.ptMaxTrackSize.y = rc.bottom - rc.top;
    } else if (m_nResizeMode == kContainerHeightOnly) {
        info.ptMinTrackSize.x = rc.right - rc.left;
        info.ptMaxTrackSize.x = rc.right - rc.left;
    }
}

void CContainerDlg::FitHosted()
{
    if (!m_bInitialised || !m_hHosted || !::IsWindow(m_hHosted))
        return;
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    ::SetWindowPos(m_hHosted, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

bool CContainerDlg::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    switch (nMessage) {
    case WM_SIZE:
        FitHosted();
        return false;
    case WM_GETMINMAXINFO:
        GetTrackLimits(*reinterpret_cast<MINMAXINFO*>(lParam));
        return true;
    case WM_NCHITTEST:
        nResult = AdjustHitTest(CDialog::DefWindowProc(nMessage, wParam, lParam));
        return true;
    case WM_PARENTNOTIFY:
        // The handle is cleared before EndDialog so that later sizing, commands and key handling
        // no longer reach the dying window.
        if (LOWORD(wParam) == WM_DESTROY && reinterpret_cast<HWND>(lParam) == m_hHosted) {
            m_hHosted = nullptr;
            EndDialog(1);
            return true;
        }
        return false;
    // Validating stops Windows from sending WM_PAINT again and again; nothing is drawn because the
    // hosted window fills the client area.
    case WM_PAINT: {
        ::ValidateRect(m_hWnd, nullptr);
        return true;
    }
    default:
        return false;
    }
}

BOOL CContainerDlg::OnCmdMsg(UINT nID, int nCode)
{
    // Enter and Escape belong to the hosted window, which decides whether it closes.
    if ((nID == IDOK || nID == IDCANCEL) && m_hHosted && ::IsWindow(m_hHosted)) {
        ::SendMessageW(m_hHosted, WM_COMMAND, MAKEWPARAM(nID, nCode), 0);
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

BOOL CContainerDlg::PreTranslateMessage(MSG* pMsg)
{
    // The hosted window sees each message before the dialog does, but only if a permanent window
    // object exists for its handle.
    if (CWnd* pHosted = m_hHosted ? CWnd::FromHandlePermanent(m_hHosted) : nullptr) {
        if (pHosted->PreTranslateMessage(pMsg))
            return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}
