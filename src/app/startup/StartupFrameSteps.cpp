/*
 * Makes a message-only window the program's frame and offers its messages to the host before its
 * own handling. The host's address travels as the creation parameter into the window's user data.
 * The host must therefore outlive the window.
 */
#include "app/startup/StartupFrameSteps.h"

#include "app/startup/Shutdown.h"
#include "platform/window/Window.h"

namespace {

LRESULT StartupHeadlessFrameProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Storing the host before the lookup lets it see WM_NCCREATE too; an earlier message finds
    // null and gets the default handling.
    if (nMessage == WM_NCCREATE) {
        const auto* pCreate = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreate->lpCreateParams));
    }
    auto* pHost = reinterpret_cast<IStartupFrameHost*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    LRESULT nResult = 0;
    if (pHost && pHost->OnFrameMessage(hWnd, nMessage, wParam, lParam, nResult))
        return nResult;
    // Without a window to hide, a close request ends the program.
    if (nMessage == WM_CLOSE) {
        RequestShutdown();
        // Returning here keeps DefWindowProcW from destroying the window at once.
        return 0;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

} // namespace

CHeadlessFrameSteps::~CHeadlessFrameSteps()
{
    DestroyFrame();
}

HWND CHeadlessFrameSteps::CreateMainFrame(int, IStartupFrameHost& host)
{
    WNDCLASSW wc{};
    // A class name registers once per process, so a later frame reuses it.
    if (!GetClassInfoW(nullptr, kHeadlessFrameClass, &wc)) {
        wc.lpfnWndProc = StartupHeadlessFrameProc;
        wc.lpszClassName = kHeadlessFrameClass;
        if (!RegisterClassW(&wc))
            return nullptr;
    }
    m_hFrame = CreateWindowExW(0, kHeadlessFrameClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, &host);
    return m_hFrame;
}

void CHeadlessFrameSteps::HideFrame()
{
    if (m_hFrame)
        ShowWindow(m_hFrame, SW_HIDE);
}

void CHeadlessFrameSteps::DestroyFrame()
{
    if (m_hFrame && IsWindow(m_hFrame))
        DestroyWindow(m_hFrame);
    m_hFrame = nullptr;
}
