#pragma once
// CWnd: the class library's window object. One permanent object may be attached to a window
// handle; FromHandle gives it, or a temporary wrapper for a window that has none (kept until
// the thread's next idle time). A permanent object gets every message of its window through
// WindowProc: OnWndMsg routes WM_COMMAND and WM_NOTIFY, reflects the notices of child controls
// back to the child's own object first (OnChildNotify), and hands the rest to OnMessage, the
// derived classes' message map. What nothing handles goes to DefWindowProc: the procedure the
// window had before it was subclassed, else the system's default.
// Thread: the thread that owns the window; each thread has its own handle maps.

#include "core/WString.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

// Sent by CenterWindow to the window to centre over: a reply names another window.
inline constexpr UINT WM_QUERYCENTERWND = 0x036B;
// The class library's exit command: the main frame closes as when the user closes it.
inline constexpr UINT ID_APP_EXIT = 0xE141;

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // ---- The handle map
    // The permanent object of hWnd, else a temporary wrapper (null for a null or dead handle).
    static CWnd* FromHandle(HWND hWnd);
    // The permanent object of hWnd, or null.
    static CWnd* FromHandlePermanent(HWND hWnd);
    // Deletes the calling thread's temporary wrappers (done at idle time).
    static void DeleteTempMap();

    // Makes this the permanent object of hWnd; false when hWnd is not a window or already has one.
    BOOL Attach(HWND hWnd);
    // Ends the binding without touching the window; returns the handle.
    HWND Detach();
    // Attach and replace the window procedure; the previous one stays the default handling.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    // Puts the previous procedure back and detaches; returns the handle.
    HWND UnsubclassWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // ---- Creation
    // Creates a window of a registered class (null: the class library's default class) bound
    // to this object before its first message.
    BOOL CreateEx(DWORD dwExStyle, LPCWSTR pszClassName, LPCWSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    BOOL Create(LPCWSTR pszClassName, LPCWSTR pszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID);
    virtual BOOL DestroyWindow();
    // The class library's window class: double clicks, arrow cursor, window-coloured background.
    static LPCWSTR GetDefaultClassName();

    // ---- Messages
    virtual LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam);
    // Default handling of the message being processed.
    LRESULT Default();
    // Decodes routed and reflected messages, then asks OnMessage; false when nothing handled it.
    virtual BOOL OnWndMsg(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // The message map of derived classes: true when handled, with the result in nResult.
    virtual bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult);
    // WM_COMMAND: the control's own object first (reflection), then command routing.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_NOTIFY: the control's own object first (reflection); true when handled.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A command for this window (nCode: the notification code, 0 for menus and accelerators).
    virtual BOOL OnCmdMsg(UINT nID, int nCode);
    // Offers a command to this window, then to its parents up to the top-level window, then
    // to the thread object.
    BOOL RouteCommand(UINT nID, int nCode);
    // A notice this control sent its parent, offered back to it: WM_COMMAND, WM_NOTIFY,
    // WM_CTLCOLOR*, WM_DRAWITEM, WM_MEASUREITEM, WM_DELETEITEM, WM_HSCROLL and
    // WM_VSCROLL. True when taken (pResult, may be null for WM_COMMAND, gets the result).
    virtual BOOL OnChildNotify(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Offered before translation and dispatch; true when the message was taken.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Offers pMsg to the permanent objects from its window up to hWndStop (included).
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
    // Called once the window is gone (after WM_NCDESTROY); derived objects may delete themselves.
    virtual void PostNcDestroy();
    // Called when an object attaches to an existing window by subclassing.
    virtual void PreSubclassWindow();
    // A modal loop on this window: pumps messages through the thread's PumpMessage until
    // EndModalLoop; -1 when WM_QUIT ended it (the quit is posted again for the outer loop).
    int RunModalLoop();
    virtual void EndModalLoop(int nResult);
    bool IsInModalLoop() const { return m_bContinueModal; }

    // ---- Common wrappers
    LRESULT SendMessage(UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0) const;
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    void SetWindowText(LPCWSTR pszText);
    void GetWindowText(CWString& strText) const;
    CWString GetWindowText() const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int nID, LPCWSTR pszText);
    CWString GetDlgItemText(int nID) const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetClientRect(RECT* pRect) const;
    void GetWindowRect(RECT* pRect) const;
    void ScreenToClient(RECT* pRect) const;
    void ClientToScreen(RECT* pRect) const;
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(const RECT* pRect, BOOL bErase = TRUE);
    void UpdateWindow();
    void SetFont(HFONT hFont, BOOL bRedraw = TRUE);
    HFONT GetFont() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC pfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    // Centres the window over pAlternateOwner, else the window WM_QUERYCENTERWND names, else
    // its owner (or parent), else the monitor's work area; kept inside the work area.
    void CenterWindow(CWnd* pAlternateOwner = nullptr);

    HWND m_hWnd = nullptr;

protected:
    // The procedure that was replaced by subclassing (null: the system's default).
    WNDPROC m_pfnSuper = nullptr;
    bool m_bContinueModal = false;
    int m_nModalResult = -1;

private:
    friend LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    friend LRESULT AfxCreateHook(int nCode, WPARAM wParam, LPARAM lParam);
    bool ReflectToChild(HWND hWndChild, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // The window is gone: restore, unmap and tell PostNcDestroy.
    void OnFinalNcDestroy();

    bool m_bCreatedHere = false;
};

// Binds pWnd to the next window the calling thread makes (before that window's first
// message; a window of a foreign class is subclassed), for as long as the scope lasts.
class CAfxCreateScope {
public:
    explicit CAfxCreateScope(CWnd* pWnd);
    ~CAfxCreateScope();
    CAfxCreateScope(const CAfxCreateScope&) = delete;
    CAfxCreateScope& operator=(const CAfxCreateScope&) = delete;

private:
    CWnd* m_pOuterInit;
    HHOOK m_hHook;
};

// The handle of a window object that may be null.
inline HWND AfxGetSafeHwnd(const CWnd* pWnd)
{
    return pWnd != nullptr ? pWnd->m_hWnd : nullptr;
}

// The procedure of windows bound to a CWnd.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
