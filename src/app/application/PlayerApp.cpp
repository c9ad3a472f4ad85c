/*
 * Each call of the pump fetches one message into m_msgCur and offers it to a chain of takers, from
 * the kit through the main frame to the application's own rules. The first that answers true ends
 * the step; a message nobody takes is translated and dispatched. The rules act through
 * m_pServices, which is never null: the built-in defaults stand in when nothing was handed in.
 */
#include "app/application/PlayerApp.h"

#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/window/MessagePump.h"
#include "system/window/WindowText.h"

CHVPlayerApp::CHVPlayerApp() : m_pServices(&m_defaultServices)
{
}

void CHVPlayerApp::SetServices(IAppPumpServices* pServices)
{
    m_pServices = pServices ? pServices : &m_defaultServices;
}

bool CHVPlayerApp::PumpMessage()
{
    m_threadChecker.Check();
    // The main window is gone once its handle is no longer a window.
    if ((!m_hMainWnd || !IsWindow(m_hMainWnd)) && m_pServices->IsShuttingDown())
        return false;
    // GetMessageW blocks until a message comes; it gives 0 for WM_QUIT and -1 on failure, and both
    // end the loop.
    if (GetMessageW(&m_msgCur, nullptr, 0, 0) <= 0)
        return false;
    if (m_msgCur.message == WM_KICKIDLE)
        return true;
    if (m_pfnKitPreTranslate && m_pfnKitPreTranslate(&m_msgCur, m_hMainWnd))
        return true;
    if (m_pfnFramePreTranslate && m_pfnFramePreTranslate(&m_msgCur))
        return true;
    if (PreTranslateMessage(&m_msgCur))
        return true;
    TranslateMessage(&m_msgCur);
    DispatchMessageW(&m_msgCur);
    return true;
}

bool CHVPlayerApp::PreTranslateMessage(MSG* pMsg)
{
    m_threadChecker.Check();
    if (m_pServices->FilterDisplayMessage(pMsg))
        return true;
    const UINT nMessage = pMsg->message;
    // The wheel scrolls what is under the pointer, never the focus window behind it.
    if (nMessage == WM_MOUSEWHEEL) {
        if (HWND hUnder = WindowFromPoint(pMsg->pt))
            SendMessageW(hUnder, WM_MOUSEWHEEL, pMsg->wParam, pMsg->lParam);
        // Taken even with no window under the pointer; passing it on would dispatch it to the
        // focus window.
        return true;
    }
    if (nMessage == WM_KEYDOWN || nMessage == WM_SYSKEYDOWN) {
        if (m_pServices->TranslateShortcut(pMsg))
            return true;
        // Pressing Alt only shows the cues and the message goes on; activation waits for the
        // release, handled below.
        if (nMessage == WM_SYSKEYDOWN && pMsg->wParam == VK_MENU && m_pServices->HasMainUiWindow())
            m_pServices->ShowMenuBarKeyboardCues();
    }
    const bool bShiftDown = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (nMessage == WM_SYSKEYUP && (pMsg->wParam == VK_MENU || (pMsg->wParam == VK_F10 && bShiftDown))) {
        const bool bMenuOpen = GetWindowClassName(pMsg->hwnd).CompareNoCase(kVantrelMenuClass) == 0;
        if (!bMenuOpen && m_pServices->HasMainUiWindow()) {
            m_pServices->ToggleMenuBarKeyboardActivation();
            return true;
        }
    }
    if (nMessage == WM_APPCOMMAND && m_pServices->HandleAppCommand(pMsg->lParam))
        return true;
    if (nMessage >= WM_MOUSEMOVE && nMessage <= WM_XBUTTONDBLCLK)
        m_pServices->ReportMouseActivity(nMessage != WM_MOUSEMOVE);
    // The class library's own pre-translation has nothing to add for the program's windows.
    return false;
}
