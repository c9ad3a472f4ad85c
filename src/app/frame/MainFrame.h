#pragma once
// CMainFrame: the program's top-level window (class "ZNFrame") and the receiver of the command
// bus. It holds the main UI window as its child and handles what the desktop tells a top-level
// window: closing (which may only hide the program), the end of the session, standby, drives
// coming and going, display and colour changes, hot keys, media keys and system commands. It
// owns the tray icon and keeps the title up to date. Visual-style themes are left out: the
// desktop draws our frame.
//
// Entry points for start-up:
//   CreateMainFrame(nUIMode)  makes the frame and its main UI window; the frame's window
//   GetMainFrame()            the frame, null before and after
//   MainFramePreTranslate     the frame's part of the message pump's pre-translation
//   DestroyMainFrame()        the frame's part of shutdown: tray icon, watchers, window
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/base/ThreadChecker.h"
#include "platform/base/WinTypes.h"
#include "platform/window/WinUser.h"
#include "system/ipc/FileCommand.h"

class CSessionEndWatcher;
class CTrayIcon;
class CDeviceWatcher;
class IMainFrameSkin;

// Commands the frame sends or posts.
inline constexpr int kFrameBackCommand = 22005;
inline constexpr int kFrameForwardCommand = 22006;
inline constexpr int kFrameExitCommand = 20007;
inline constexpr int kFrameRestoreWindowCommand = 30004;
inline constexpr int kFrameDrivesChangedCommand = 30011;
inline constexpr int kFrameCollectPanesCommand = 34015;
inline constexpr int kFrameRelayoutCommand = 34000;

// The six words that command 30011 carries (its handler frees the record).
struct SDrivesChangedRecord {
    DWORD nSize;
    DWORD nDeviceType;
    DWORD nReserved;
    DWORD nUnitMask;
    DWORD nFlags;
    DWORD nEvent;
};

// The frame is a borderless popup that its skin paints, moves and sizes.
inline constexpr DWORD kMainFrameStyle = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU |
                                         WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
static_assert(kMainFrameStyle == 0x960B0000);

class CMainFrame {
public:
    CMainFrame();
    ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Creates the window (hidden; start-up shows it) and its main UI child; false when either fails.
    bool Create(int nUIMode);
    // Shows the frame with the placement stored under the name (see IMainFrameSkin::ShowFrame).
    void ShowFrame(int nShowCmd, const CWString& strPlacement, bool bUpdate, int cx = -1, int cy = -1);
    HWND GetSafeHwnd() const { return m_hWnd; }
    HWND GetMainUIWindow() const { return m_hMainUI; }

    // The user's or the system's close; true when the program ends.
    bool Close(bool bUser);
    void UpdateTrayIcon();
    void UpdateTrayTip();
    void UpdateTitle();
    // A layout of the main UI window, then command 34000.
    void RelayoutAndNotify();
    // Command 30014: an active frame gives the focus back to the window that had it when the
    // frame lost activation; the skin then updates what depends on activation.
    void RestoreFocus();
    // Moves the focus to the next (previous) pane; true when it moved.
    bool CyclePaneFocus(bool bBackwards);
    // True when the message is used up.
    bool PreTranslateMessage(MSG* pMsg);

    bool HasTrayIcon() const { return m_spTrayIcon != nullptr; }
    // Shutdown: the icon leaves the notification area before the window hides.
    void DeleteTrayIcon();
    CDeviceWatcher* GetDeviceWatcher() const { return m_spDeviceWatcher.get(); }
    // The main UI window's redraw lock (the first lock hides it, the last unlock shows it).
    void LockMainUIRedraw();
    void UnlockMainUIRedraw();
    void RequestMainUILayout();

    // The frame's part of shutdown: the tray icon and the watchers go, the window is destroyed.
    void Destroy();

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam);
    // The window procedure binds the window at its first message.
    void AttachWindow(HWND hWnd) { m_hWnd = hWnd; }

private:
    LRESULT OnCreate();
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnActivate(WORD nState);
    LRESULT OnQueryEndSession();
    void OnEndSession(bool bEnding);
    LRESULT OnPowerBroadcast(WPARAM nEvent, LPARAM lParam);
    LRESULT OnDeviceChange(WPARAM nEvent, LPARAM lParam);
    LRESULT OnHotKey(int nId);
    LRESULT OnSysCommand(WPARAM nCommand, LPARAM lParam);
    LRESULT OnHVCommand(int nCode, intptr_t nParam);
    // The tray icon's event: 0 a click, 1 the context menu.
    int OnTrayEvent(int nEvent);
    bool IsKeyboardExcluded() const;

    HWND m_hWnd = nullptr;
    HWND m_hMainUI = nullptr;
    HWND m_hSavedFocus = nullptr;
    bool m_bCreated = false;
    bool m_bDestroying = false;
    int m_nRedrawLocks = 0;
    bool m_bLayoutPending = false;
    UINT m_nTaskbarCreated = 0;
    UINT m_nGetAutomation = 0;
    UINT m_nQueryCancelAutoPlay = 0;
    std::unique_ptr<CTrayIcon> m_spTrayIcon;
    std::unique_ptr<CSessionEndWatcher> m_spSessionWatcher;
    std::unique_ptr<CDeviceWatcher> m_spDeviceWatcher;
    std::unique_ptr<IMainFrameSkin> m_spSkin;
    CThreadChecker m_threadChecker;
};

// ---- Entry points for start-up
// Makes the frame for the UI mode (kept as the command bus's frame window); its window, or
// null when it could not be made. A second call returns the existing frame's window.
HWND CreateMainFrame(int nUIMode);
CMainFrame* GetMainFrame();
// How often the frame looks at the volumes (ms); 0: only when asked (tests). Before CreateMainFrame.
void SetMainFrameDevicePollInterval(DWORD nIntervalMs);
// For the pump's pre-translation chain: true when the frame used the message.
bool MainFramePreTranslate(MSG* pMsg);
// The frame's part of shutdown; the frame object is deleted. Safe to repeat.
void DestroyMainFrame();
