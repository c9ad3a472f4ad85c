// The service popup: its client size, its default size, the size it keeps when it may not be
// resized, and its browser's control id beside another browser.

#include "tools/sharing/transfer/ServicePopupWindow.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "ui/framework/WndRef.h"
#include "ui/main/webviews/SimpleWebBrowser.h"

namespace {

class ServicePopupWindowTest : public CHalvoraTest {};

// The outer size, with borders and caption, as opposed to the client area that GetClientRect
// gives.
SIZE WindowSize(HWND hWnd)
{
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    return {rc.right - rc.left, rc.bottom - rc.top};
}

TEST_F(ServicePopupWindowTest, ARequestedClientSizeIsTheClientAreaAndTheCaptionIsTheTitle)
{
    CHttpTestServer server;
    server.SetAnswer("/services/auth/", "<html><body>Authorize Halvora?</body></html>", "Content-Type: text/html\r\n");
    const CWString strPage = CWString::FromUtf8(server.Url("/services/auth/?frob=1"));
    CServicePopupWindow popup;
    // Address, title, size and resizability are set before Show, which creates the window from
    // them.
    popup.SetUrl(strPage);
    popup.SetTitle(u"Authorize");
    popup.m_nClientWidth = 640;
    popup.m_nClientHeight = 480;
    popup.m_bResizable = 1;
    ASSERT_TRUE(popup.Show());
    RECT rcClient = {};
    GetClientRect(popup.m_hWnd, &rcClient);
    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
    EXPECT_EQ(640, rcClient.right);
    EXPECT_EQ(480, rcClient.bottom);
    EXPECT_EQ(CWString(u"Authorize"), popup.GetWindowText());
    EXPECT_TRUE(IsWindowVisible(popup.m_hWnd));
    ASSERT_NE(nullptr, popup.GetBrowser());
    EXPECT_EQ(strPage, popup.GetBrowser()->GetStartAddress()) << "the page is the service's";
    RECT rcBrowser = {};
    GetWindowRect(popup.GetBrowser()->GetHwnd(), &rcBrowser);
    EXPECT_EQ(640, rcBrowser.right - rcBrowser.left) << "the page fills the client area";
    // Resizable: the borders drag freely.
    ASSERT_TRUE(SetWindowPos(popup.m_hWnd, nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER));
    EXPECT_EQ(900, WindowSize(popup.m_hWnd).cx);
    // The 900 is the outer width. The client area is narrower by the borders, so it is read again
    // and the browser compared with that.
    GetClientRect(popup.m_hWnd, &rcClient);
    GetWindowRect(popup.GetBrowser()->GetHwnd(), &rcBrowser);
    EXPECT_EQ(rcClient.right, rcBrowser.right - rcBrowser.left) << "the page follows the window";
}

TEST_F(ServicePopupWindowTest, WithoutASizeItOpens400By300AndKeepsThatSizeWhenNotResizable)
{
    CServicePopupWindow popup;
    ASSERT_TRUE(popup.Show());
    // The default is an outer size, unlike the requested 640 by 480 above, which is the client
    // area.
    const SIZE size = WindowSize(popup.m_hWnd);
    EXPECT_EQ(CServicePopupWindow::c_nDefaultWidth, size.cx);
    EXPECT_EQ(CServicePopupWindow::c_nDefaultHeight, size.cy);
    MINMAXINFO info = {};
    // Wide limits go in first, so that a window that ignored the message would leave 1 and 5000
    // behind and fail. A fixed window raises the minimum and lowers the maximum to its own size.
    info.ptMinTrackSize = {1, 1};
    info.ptMaxTrackSize = {5000, 5000};
    SendMessageW(popup.m_hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(size.cx, info.ptMinTrackSize.x);
    EXPECT_EQ(size.cy, info.ptMaxTrackSize.y);
    // Closing it destroys the window; the object stays for its owner.
    SendMessageW(popup.m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(popup.Exists());
}

TEST_F(ServicePopupWindowTest, ItsBrowserTakesTheNextFreeControlId)
{
    // The first popup has to stay alive while the second opens: it holds the first id, which
    // pushes the second browser to the next one.
    CServicePopupWindow first;
    ASSERT_TRUE(first.Show());
    ASSERT_NE(nullptr, first.GetBrowser());
    EXPECT_EQ(kBrowserFirstControlId, first.GetBrowser()->GetControlId());
    CServicePopupWindow second;
    ASSERT_TRUE(second.Show());
    EXPECT_EQ(kBrowserFirstControlId + 1, second.GetBrowser()->GetControlId());
}

} // namespace
