/*
 * Shows a web page in a framed window whose client area the browser fills. Show creates the
 * window, and WM_CREATE, handled inside that call, builds the browser from the stored address and
 * sets the caption, so both texts must be set before Show. Show then fits the frame to the wanted
 * client size and, for a fixed window, records the outer size that OnGetMinMaxInfo enforces
 * afterwards.
 */
#include "tools/sharing/transfer/ServicePopupWindow.h"

#include "app/frame/MainFrame.h"
#include "ui/framework/WndRef.h"
#include "ui/main/webviews/SimpleWebBrowser.h"

CServicePopupWindow::CServicePopupWindow() = default;

CServicePopupWindow::~CServicePopupWindow()
{
    if (m_spBrowser)
        m_spBrowser->DestroyBrowser();
    if (Exists())
        (void)DestroyWindow();
}

bool CServicePopupWindow::Show()
{
    CMainFrame* pFrame = GetMainFrame();
    const HWND hParent = pFrame ? pFrame->GetSafeHwnd() : nullptr;
    const RECT rcStart = {0, 0, c_nDefaultWidth, c_nDefaultHeight};
    if (!CreateEx(0, nullptr, u"", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN, rcStart,
                  CWnd::FromHandle(hParent), 0))
        return false;
    if (m_nClientWidth != 0 || m_nClientHeight != 0) {
        RECT rcWindow = {};
        RECT rcClient = {};
        GetWindowRect(&rcWindow);
        GetClientRect(&rcClient);
        // The frame takes up window size minus client size: with 600 wanted, a window 400 wide and
        // a client area 384 wide, cx is 600 + 400 - 384 = 616.
        const int cx = m_nClientWidth + (rcWindow.right - rcWindow.left) - (rcClient.right - rcClient.left);
        const int cy = m_nClientHeight + (rcWindow.bottom - rcWindow.top) - (rcClient.bottom - rcClient.top);
        (void)SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
    }
    // Measured after the resize above: while both values are still 0, OnGetMinMaxInfo sets no
    // limits, so that resize is not held to the starting size.
    if (!m_bResizable) {
        RECT rcWindow = {};
        GetWindowRect(&rcWindow);
        m_nFixedWidth = rcWindow.right - rcWindow.left;
        m_nFixedHeight = rcWindow.bottom - rcWindow.top;
    }
    CenterWindow();
    (void)ShowWindow(SW_SHOW);
    return true;
}

bool CServicePopupWindow::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    switch (nMessage) {
    case WM_CREATE:
        nResult = Default();
        OnCreate();
        return true;
    case WM_SIZE:
        nResult = Default();
        OnSize(LOWORD(lParam), HIWORD(lParam));
        return true;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        nResult = Default();
        return true;
    default:
        return CWnd::OnMessage(nMessage, wParam, lParam, nResult);
    }
}

void CServicePopupWindow::OnCreate()
{
    // The browser takes the first control id from 1279 up that no other browser holds.
    m_spBrowser = std::make_unique<ZNSimpleWebBrowser>(m_strUrl);
    (void)m_spBrowser->Create(VXWndRef::FromHwnd(m_hWnd));
    RECT rcClient = {};
    GetClientRect(&rcClient);
    if (const HWND hBrowser = m_spBrowser->GetHwnd())
        (void)::SetWindowPos(hBrowser, nullptr, 0, 0, rcClient.right, rcClient.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowText(m_strTitle.GetString());
    m_bCreated = 1;
}

void CServicePopupWindow::OnSize(int cx, int cy)
{
    // Sizes that arrive before OnCreate has finished are ignored; OnCreate fits the browser to the
    // client area itself.
    if (!m_bCreated || !m_spBrowser)
        return;
    if (const HWND hBrowser = m_spBrowser->GetHwnd())
        (void)::SetWindowPos(hBrowser, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CServicePopupWindow::OnGetMinMaxInfo(MINMAXINFO* pInfo)
{
    if (!pInfo || m_bResizable || (m_nFixedWidth == 0 && m_nFixedHeight == 0))
        return;
    // Equal minimum and maximum pin the outer size, since the window has a sizing border even when
    // it is not resizable.
    pInfo->ptMinTrackSize = {m_nFixedWidth, m_nFixedHeight};
    pInfo->ptMaxTrackSize = {m_nFixedWidth, m_nFixedHeight};
}
