#pragma once
// CHVPlayerApp: the application object's message loop step and its application-wide
// pre-translation. Every message goes first to the window kit's pre-translation chain (up
// from its window to the main window), then to the rules below, then to TranslateMessage and
// DispatchMessageW: the wheel goes to the window under the pointer, Alt and Shift+F10 drive
// the program's menu bar, the keyboard's media and browser keys reach the hot-key handling,
// and mouse activity is reported to the main window.
//
// The subsystems those rules call (shortcuts, the menu bar, the hot-key helper, the zones'
// display filter, shutdown) are reached through IAppPumpServices; without them the rules
// that need them let the message go on. The kit, which ranks above the application core,
// hands in its pre-translation chain at start-up.
// Thread: the UI thread.

#include "platform/base/ThreadChecker.h"
#include "platform/window/WinUser.h"

// The class name of the kit's popup menu: keys go to an open menu first.
inline constexpr const char16_t* kVantrelMenuClass = u"Vantrel Menu Class";

class IAppPumpServices {
public:
    virtual ~IAppPumpServices() = default;
    // Shutdown has started (the loop ends once the main window is gone).
    virtual bool IsShuttingDown() { return false; }
    // The zones' display-window filter: Escape and clicks on the video windows.
    virtual bool FilterDisplayMessage(MSG* /*pMsg*/) { return false; }
    // Keyboard shortcuts and accelerators; true when they translated the key.
    virtual bool TranslateShortcut(MSG* /*pMsg*/) { return false; }
    // The UI core and its main UI window exist.
    virtual bool HasMainUiWindow() { return false; }
    virtual void ShowMenuBarKeyboardCues() {}
    virtual void ToggleMenuBarKeyboardActivation() {}
    // The hot-key helper's media-key mapping, when switched on; true when it mapped the command.
    virtual bool HandleAppCommand(LPARAM /*lParam*/) { return false; }
    // bUserAction: a button or wheel rather than a plain move.
    virtual void ReportMouseActivity(bool /*bUserAction*/) {}
};

// The kit's pre-translation chain: true when a kit window took the message.
using PFNKITPRETRANSLATE = bool (*)(MSG* pMsg, HWND hTop);
// The main frame's pre-translation (hot keys, pane cycling): true when it took the message.
using PFNFRAMEPRETRANSLATE = bool (*)(MSG* pMsg);

class CHVPlayerApp {
public:
    CHVPlayerApp();

    // One step of the loop: false to end it (WM_QUIT, or shutdown without a main window).
    bool PumpMessage();
    // True when the message was handled and must be neither translated nor dispatched.
    bool PreTranslateMessage(MSG* pMsg);

    // Null restores the defaults.
    void SetServices(IAppPumpServices* pServices);
    void SetKitPreTranslator(PFNKITPRETRANSLATE pfn) { m_pfnKitPreTranslate = pfn; }
    void SetFramePreTranslator(PFNFRAMEPRETRANSLATE pfn) { m_pfnFramePreTranslate = pfn; }
    void SetMainWindow(HWND hWnd) { m_hMainWnd = hWnd; }
    HWND GetMainWindow() const { return m_hMainWnd; }
    const MSG& GetCurrentMessage() const { return m_msgCur; }

private:
    IAppPumpServices m_defaultServices;
    IAppPumpServices* m_pServices;
    PFNKITPRETRANSLATE m_pfnKitPreTranslate = nullptr;
    PFNFRAMEPRETRANSLATE m_pfnFramePreTranslate = nullptr;
    HWND m_hMainWnd = nullptr;
    MSG m_msgCur{};
    CThreadChecker m_threadChecker;
};
