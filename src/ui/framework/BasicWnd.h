#pragma once
// VXBasicWnd: the root of every kit window, a window handle and the operations that act on
// it directly. A bare VXBasicWnd is also the temporary wrapper through which references reach
// windows that have no kit object (standard controls, other programs' windows, the desktop),
// so callers never need to know whether a window is the kit's own. It never owns the window.
// Thread: the window's thread (the UI thread).

#include "core/WString.h"
#include "ui/framework/Geometry.h"
#include "ui/framework/WndRef.h"

class VXBasicWnd {
public:
    VXBasicWnd() = default;
    explicit VXBasicWnd(HWND hWnd) : m_hWnd(hWnd) {}
    VXBasicWnd(const VXBasicWnd&) = delete;
    VXBasicWnd& operator=(const VXBasicWnd&) = delete;
    // Leaves the window alone.
    virtual ~VXBasicWnd() = default;

    virtual bool IsWindow() const;
    virtual const char* GetTypeName() const { return "VXBasicWnd"; }
    virtual void Attach(HWND hWnd) { m_hWnd = hWnd; }
    // DestroyWindow; true when there is no handle.
    virtual bool Destroy();
    virtual bool EnableWindow(bool bEnable);
    virtual bool ShowWindow(int nShowCommand);
    // A standard combo or list box gives the text of its selected item.
    virtual CWString GetWindowText() const;
    virtual bool SetWindowText(const CWString& strText);
    // (-1, -1): no preference.
    virtual VXSize GetIdealSize() { return VXSize(-1, -1); }
    virtual bool SetWindowPos(const VXWndRef& refInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    // Controls give their value (an index, a position, a check state) as text.
    virtual CWString GetValueText() const { return GetWindowText(); }
    virtual HFONT GetFont() const;
    virtual void SetFont(HFONT hFont, bool bRedraw);
    // Returns the previous parent.
    virtual VXWndRef SetParent(const VXWndRef& refNewParent);

    HWND GetHwnd() const { return m_hWnd; }
    static HWND GetSafeHwnd(const VXBasicWnd* pWnd) { return pWnd ? pWnd->m_hWnd : nullptr; }
    static bool IsWindowSafe(const VXBasicWnd* pWnd) { return pWnd && pWnd->IsWindow(); }
    bool IsVisible() const;
    bool IsZoomed() const;
    CWString GetClassNameText() const;
    LONG GetStyle() const;
    // (old & ~nRemove) | nAdd, written only when it changes; true when it changed.
    bool ModifyStyle(DWORD dwRemove, DWORD dwAdd);
    VXRect GetClientRect() const;
    VXRect GetWindowRect() const;
    // The window rectangle in the parent's client coordinates.
    VXRect GetWindowRectInParent() const;
    VXRect ClientToScreenRect(const VXRect& rc) const;
    VXRect ScreenToClientRect(const VXRect& rc) const;
    void RedrawNow();
    void InvalidateRect(const VXRect* pRect, bool bErase);
    bool MoveToRect(const VXRect& rc);
    bool SetWindowPosRect(const VXWndRef& refInsertAfter, const VXRect& rc, UINT nFlags);
    // Keeps the size; centred over the parent (or the alternate window), inside its monitor.
    bool CenterWindow(const VXWndRef& refAlternateOwner);

    VXWndRef GetParentRef() const;
    VXWndRef GetDlgItemRef(int nId) const;
    VXWndRef GetNextWindowRef() const;
    VXWndRef GetWindowRef(UINT nCommand) const;
    VXWndRef GetLastActivePopupRef() const;
    static VXWndRef GetDesktopWindowRef();
    static VXWndRef GetForegroundWindowRef();
    static VXWndRef WindowFromPointRef(const VXPoint& ptScreen);
    static VXWndRef GetCaptureRef();
    static VXWndRef GetFocusRef();
    // Return the window that had capture or focus before.
    VXWndRef SetCaptureRef();
    VXWndRef SetFocusRef();
    // The capture window is a registered kit window and that object is pWnd.
    static bool HasCapture(const VXBasicWnd* pWnd);
    bool HasFocus() const;

protected:
    HWND m_hWnd = nullptr;
};

// Helpers the kit uses where the window system has no call of that name.
// The child of hParent with the control id, or null.
HWND FindDlgItem(HWND hParent, int nId);
// The enabled popup last shown for the window's owner chain, else the window itself; null
// for no window.
HWND FindLastActivePopup(HWND hWnd);
// A rectangle of the size centred over the anchor window (the alternate when the anchor has
// no rectangle), or over the nearest monitor's work area, then kept inside that monitor.
VXRect CenterRect(int cx, int cy, HWND hAnchor, HWND hAlternate);
