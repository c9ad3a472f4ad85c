#pragma once
// What the main frame asks of its neighbours. Start-up installs the shutdown hooks (the
// shutdown itself lives above the frame); the parts of the program that do not exist yet
// (the main UI window's kit, the hot-key helper, the TV manager, automation) are reached
// through IMainFrameServices, whose defaults answer as a program without them would.
// Thread: install at start-up or in test set-up; the frame calls them on the UI thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

struct MSG;

// The program's shutdown: the reason for the log, whether the session is ending, the power
// action to take afterwards (0 none). It normally does not return.
using FrameShutdownHandler = std::function<void(const CWString& strReason, bool bEndSession, int nPowerAction)>;
// Replaces the handler; an empty one restores the default, which only logs the request.
void SetFrameShutdownHandler(FrameShutdownHandler fnHandler);
// Runs the shutdown handler (the frame and the session watcher call this).
void RunFrameShutdown(const CWString& strReason, bool bEndSession, int nPowerAction);

// The settings to run at shutdown ("when the program ends, ..."), run also when the frame
// only hides. Empty restores the default (nothing).
void SetFrameShutdownSettingsHandler(std::function<void()> fnHandler);
void RunFrameShutdownSettings();
// Start-up's look at each frame message before the frame's own handling: the command records,
// a second start's hand-over and the single-instance file commands. True when it took the
// message and set the answer. Empty restores the default (nothing taken).
using FrameMessageFilter =
    std::function<bool(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)>;
void SetFrameMessageFilter(FrameMessageFilter fnFilter);
bool RunFrameMessageFilter(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult);

// The keyboard shortcuts (the user interface's resource helper), which start-up loads, the
// loader registers as hot keys and the frame and the message loop ask. Null: none.
class IHVKeyboardShortcuts {
public:
    virtual ~IHVKeyboardShortcuts() = default;
    // The default resource file, then the user's merged over it.
    virtual void LoadResourceFiles() = 0;
    // Registers (or only unregisters) the shortcuts marked global on the main frame.
    virtual void RegisterGlobalHotKeys(bool bRegister) = 0;
    // The global shortcut of that index; false when there is none or it did not run.
    virtual bool RunGlobalShortcut(int nIndex) = 0;
    virtual bool IsModalPopupShowing() = 0;
    virtual bool IsTextInputFocused() = 0;
    virtual bool IsForeignControlFocused() = 0;
    // A command's display text (the router's, else the resource file's), with the tab and its
    // shortest visible shortcut when asked.
    virtual CWString GetCommandText(int nCode, intptr_t nParam, bool bWithShortcut, bool bTranslate) = 0;
    // Binds the key text ("Alt;F") to the command with its parameter; the command's earlier
    // binding with that parameter, and the key's earlier binding to the command, go.
    virtual void BindCommandKey(const CWString& /*strKey*/, int /*nCode*/, intptr_t /*nParam*/) {}
    // A WM_KEYDOWN offered to the shortcuts (Alt taken as held when asked); true when one ran.
    virtual bool TranslateShortcutKey(const MSG& /*msg*/, bool /*bForceAlt*/) { return false; }
};
// The caller keeps ownership; null removes them.
void SetKeyboardShortcuts(IHVKeyboardShortcuts* pShortcuts);
IHVKeyboardShortcuts* GetKeyboardShortcuts();

// The notification-area icon object as the main frame holds it: an icon added with a tip, the
// tip set later, and a callback for the user's clicks on it (kind 0 a click, 1 the context
// menu). The user interface makes it (IMainFrameServices::CreateTrayIcon).
class CTrayIcon {
public:
    using FClickCallback = void (*)(int nKind, int nReserved, void* pUserData);
    virtual ~CTrayIcon() = default;
    // The icon is copied; false when the desktop has no notification area.
    virtual bool AddIcon(const CWString& strTip, HICON hIcon) = 0;
    virtual void SetTip(const CWString& strTip) = 0;
    virtual void SetClickCallback(FClickCallback fnCallback, void* pUserData) = 0;
};

class IMainFrameServices {
public:
    virtual ~IMainFrameServices() = default;

    // ---- Closing
    // Automation objects held by clients; the frame hides instead of closing while above 0.
    virtual int GetAutomationObjectCount();
    // The tools core's server-mode helper exists and is on.
    virtual bool IsServerModeOn() { return false; }
    // Stops the running tools for an exit, asking first when bAsk; false when the user declined.
    // The end of a session does not ask: nothing here waits for a box's answer then.
    // Default: the tools core's StopTools, true without a tools core.
    virtual bool StopToolsForExit(bool bAsk);

    // ---- The main UI window (a child of the frame that fills it)
    // Creates it; null when it cannot be made. Default: a plain child window.
    virtual HWND CreateMainUIWindow(HWND hFrame);
    // Places its content; default: it fills the frame's client area.
    virtual void LayoutMainUIWindow(HWND hFrame, HWND hMainUI);
    // The main UI window's status text; empty without one.
    virtual CWString GetStatusText() { return CWString(); }
    // Shows the text in the main UI window's status bar at once (painted before returning).
    virtual void SetStatusText(const CWString& /*strText*/) {}
    // The UI core: tell it the cursor position (it activates the view tab under it).
    virtual void ReportCursorPosition(POINT /*ptScreen*/) {}
    // Whether the screen saver and monitor power-off may happen now.
    virtual bool IsScreenSaverAllowed() { return true; }
    // The menu bar shows its keyboard cues; switch them off.
    virtual void HideMenuBarKeyboardCues() {}

    // ---- Keyboard: the three tests that keep the frame's Tab and side-button rules out.
    // Default: the keyboard shortcuts' answers, false without them.
    virtual bool IsModalPopupShowing();
    virtual bool IsFocusInEditField();
    virtual bool IsFocusInForeignControl();

    // ---- Hot keys and media keys
    // A global hot key of the hot-key helper (ids 0-999); false without the helper.
    virtual bool RunHotKey(int nId);
    // A global keyboard shortcut (index = id - 1000); false when there is none.
    virtual bool RunGlobalShortcut(int nIndex);
    // The helper's media-key mapping of WM_APPCOMMAND's lParam; 0 when off or unmapped.
    virtual LRESULT MapAppCommand(LPARAM lParam);

    // ---- Skin mode: the UI core's skin mini player runs them; nothing without one.
    virtual void ExecuteSkinCommand(const CWString& strCommand);
    virtual void LeaveSkinMode();

    // ---- Standby and devices
    // Milliseconds to the next scheduled recording; negative without a TV manager. By default
    // the television's standby hooks answer (SetStandbyHooks).
    virtual int64_t GetMsUntilNextRecording();
    // The tools core's wake timer; the result for the log.
    virtual int SetWakeTimer(int64_t nMs);
    // The handheld engine (when it exists) enumerates its devices again.
    virtual void EnumerateHandheldDevices() {}
    // The display or the system colours changed: with a skinning engine, every zone applies
    // its colours again.
    virtual void RefreshZoneColors();

    // ---- Tray and title
    // A new notification-area icon object; null without a user interface.
    virtual std::unique_ptr<CTrayIcon> CreateTrayIcon() { return nullptr; }
    virtual void ShowTrayMenu(POINT /*ptScreen*/) {}
    // "[Artist] - [Album] - [Name] - <status text>" expanded with the fields of the current
    // zone's now-playing file; false when that zone has none.
    virtual bool GetNowPlayingTip(CWString& strTip);
    // The library server's address while the library is a server's copy; empty otherwise.
    virtual CWString GetLibraryServerName();
    // The library's database rights are in party mode.
    virtual bool IsPartyModeOn();
    // The loaded library's name; empty without one.
    virtual CWString GetCurrentLibraryName();
    // A new automation root's IDispatch for the registered message; its one reference is the
    // caller's.
    virtual LRESULT GetAutomationInterface();
};

// Automation's answers for the defaults of GetAutomationObjectCount and GetAutomationInterface
// (automation ranks above the frame); empty ones restore 0.
void SetFrameAutomationHooks(std::function<int()> fnObjectCount, std::function<LRESULT()> fnInterface);

// Null restores the defaults; the frame does not own the services.
void SetMainFrameServices(IMainFrameServices* pServices);

// What the default standby services ask: the television installs them at start-up.
struct SStandbyHooks {
    std::function<int64_t()> fnMsUntilNextRecording;
    std::function<int(int64_t nMs)> fnSetWakeTimer;
};
void SetStandbyHooks(SStandbyHooks hooks);
IMainFrameServices& GetMainFrameServices();

// The skinned frame: the borderless frame's sizes, stored placement, hit regions, moving and
// resizing. The window kit ranks above the application, so the user interface installs a
// maker; each frame makes its own. Without one the frame behaves as a plain window.
class IMainFrameSkin {
public:
    virtual ~IMainFrameSkin() = default;
    // The window exists (hidden); its main UI window too.
    virtual void OnFrameCreated(HWND /*hFrame*/) {}
    // Each frame message before the frame's own handling; true when it took the message and
    // set the answer. The frame still handles the size and activation notices it lets through.
    virtual bool OnFrameMessage(HWND /*hFrame*/, UINT /*nMessage*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                LRESULT& /*nResult*/)
    {
        return false;
    }
    // Shows the frame with the placement stored under the name (empty: none); width and height
    // -1 keep the current value. Default: ShowWindow.
    virtual void ShowFrame(HWND hFrame, int nShowCmd, const CWString& strPlacement, bool bUpdate, int cx, int cy);
    // The frame's activation changed and its focus was put back (command 30014).
    virtual void OnActivationChanged() {}
};
using MainFrameSkinMaker = std::function<std::unique_ptr<IMainFrameSkin>()>;
// Empty restores the default (a plain window).
void SetMainFrameSkinMaker(MainFrameSkinMaker fnMaker);
std::unique_ptr<IMainFrameSkin> MakeMainFrameSkin();
