#pragma once
// The windows that the UI core drives when it changes the mode or the active tab, each behind a
// small interface with a working default:
//   IMainUIWindowHost  the main UI window (its redraw lock, layout, status bar, tab views);
//                      the default works on the frame's CMainUIWnd, and on the frame's plain
//                      child through the frame's own lock while there is none.
//   IUIModeWindows     the skin player, the full-screen interface's container, the screen
//                      resolution and the skinned frame's placement; the defaults are a
//                      program without a skin player or a full-screen interface, on a plain
//                      top-level frame.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "platform/window/WinUser.h"

class IMainUIWindowHost {
public:
    virtual ~IMainUIWindowHost() = default;
    virtual HWND GetMainUIWindow() = 0;
    // The first lock hides the window; the outermost unlock runs a requested layout once and
    // shows the window again.
    virtual void LockRedraw() = 0;
    virtual void UnlockRedraw() = 0;
    // Lays the window out now, or once at the outermost unlock while it is locked.
    virtual void RequestLayout() = 0;
    // The client size the mode fixes ((-1, -1) for none; the slim view fixes the height).
    virtual SIZE GetFixedSize(int /*nMode*/) { return SIZE{-1, -1}; }
    // Shows the start-up view in a new tab; false when there is none (the tab stays empty).
    virtual bool ShowStartViewInTab(int /*nTabId*/) { return false; }
    // Shows the factory's default view in a new tab.
    virtual void ShowHomeViewInTab(int /*nTabId*/) {}
    // A wait window over the main UI window while a stale tab updates (shown after nDelayMs).
    virtual void OpenWaitWindow(const CWString& /*strText*/, int /*nDelayMs*/) {}
    virtual void CloseWaitWindow() {}
    // The key text of the view the tab shows; empty for none.
    virtual CWString GetTabViewKey(int /*nTabId*/) { return CWString(); }
    // The number of files the current view holds; -1 without a view.
    virtual int GetCurrentViewFileCount() { return -1; }
    // The status bar shows the text.
    virtual void SetStatusText(const CWString& /*strText*/) {}
    // The action window, when there is one, refreshes its content.
    virtual void RefreshActionWindow() {}
};

class IUIModeWindows {
public:
    virtual ~IUIModeWindows() = default;
    // The skin player: true when the skin opened; it exists only in the skin-player mode.
    // Default: the skinned mini player over the current zone, told the player's notices.
    virtual bool OpenSkinPlayer();
    virtual void CloseSkinPlayer();
    // Whether the program has the full-screen interface to show; the default has none.
    virtual bool OffersDivanta() { return false; }
    // The full-screen interface's container in the main UI window, made when missing; null
    // without one (or when it could not be made).
    virtual HWND GetFullScreenContainer(HWND /*hMainUI*/) { return nullptr; }
    // The full-screen interface's container window goes.
    virtual void DestroyDivanta() {}
    // The full-screen interface shows a list whose root is the pictures' entry.
    virtual bool DivantaShowsPictures() { return false; }
    // The full-screen display mode: the resolution (0 = keep) on the monitor (index in the
    // monitor list); Restore gives the desktop back its own mode.
    virtual void SwitchResolution(int /*nWidth*/, int /*nHeight*/, int /*nDepth*/, int /*nMonitor*/, bool /*bWindowed*/)
    {
    }
    virtual void RestoreResolution() {}
    // The frame's stored placement under the name applied with the show command; a size other
    // than (-1, -1) fixes the client size. Default: the 44-byte placement from the
    // preferences, then the size.
    virtual void ShowFrame(HWND hFrame, int nShowCmd, const CWString& strPlacementName, bool bUpdate, SIZE size);
    // The frame covers the rectangle (a whole monitor).
    virtual void SetFullScreenRect(HWND hFrame, const RECT& rc);
    virtual void UpdateWindowRegion(HWND /*hFrame*/) {}
    virtual void ResizeToIdealMaximize(HWND /*hFrame*/) {}
    // The frame's tray icon and caption follow the mode.
    virtual void RefreshFrameIconAndCaption();
    // The view area shows the start view (no tab shows a view yet).
    virtual void ShowStartView();
};

// Null puts the default back; the caller keeps ownership.
void SetMainUIWindowHost(IMainUIWindowHost* pHost);
IMainUIWindowHost& GetMainUIWindowHost();
void SetUIModeWindows(IUIModeWindows* pWindows);
IUIModeWindows& GetUIModeWindows();
