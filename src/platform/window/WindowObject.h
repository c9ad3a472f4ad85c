#pragma once
// The window and window-class objects behind HWNDs and class atoms.
//
// Ownership: CWindowManager's handle table holds the only lasting shared_ptr to each
// window; code that calls out (a procedure, a send) keeps a shared_ptr for the length
// of the call so the object outlives a DestroyWindow made meanwhile. Tree links are
// raw pointers that are valid while the window is in the table.
//
// Thread: every field is guarded by CWaitLock (see WindowManager.h). Fields marked
// "owner" are written only on the window's own thread, so that thread may read them
// without the lock; other threads take it.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/base/Rect.h"
#include "platform/Forward.h"
#include "platform/gdi/Region.h"
#include "platform/window/WinUser.h"

class CWindowClass {
public:
    ATOM m_nAtom = 0;
    CWString m_strName;
    UINT m_nStyle = 0;
    WNDPROC m_pfnWndProc = nullptr;
    int m_nClassExtra = 0;
    int m_nWindowExtra = 0;
    HINSTANCE m_hInstance = nullptr;
    HICON m_hIcon = nullptr;
    HICON m_hIconSmall = nullptr;
    HCURSOR m_hCursor = nullptr;
    HBRUSH m_hbrBackground = nullptr;
    CWString m_strMenuName;
    // Windows of the class alive now: a class in use cannot be unregistered.
    int m_nWindowCount = 0;
};

enum class EWindowState {
    Creating, // before WM_NCCREATE returned
    Alive,
    Destroying, // WM_DESTROY sent; WM_NCDESTROY to come
};

// The tree's hidden roots are windows too: the desktop (parent of top-level windows)
// and the message root (parent of message-only windows).
enum class EWindowRoot { None, Desktop, MessageRoot };

class CWindowObject {
public:
    HWND m_hWnd = nullptr;
    std::shared_ptr<CWindowClass> m_spClass;
    WNDPROC m_pfnWndProc = nullptr; // owner
    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
    // GWLP_ID: the control id of a child; the menu handle of a top-level window.
    LONG_PTR m_nId = 0;
    LONG_PTR m_nUserData = 0;
    HINSTANCE m_hInstance = nullptr;
    std::vector<BYTE> m_abExtra;
    CWString m_strText;
    EWindowState m_eState = EWindowState::Creating;
    EWindowRoot m_eRoot = EWindowRoot::None;

    // Rectangles in the parent's client coordinates (screen coordinates for top-level
    // and message-only windows).
    RECT m_rcWindow{};
    RECT m_rcClient{};
    // The rectangle a minimised or maximised window returns to, and whether a restore of
    // a minimised window goes back to maximised.
    RECT m_rcNormal{};
    bool m_bRestoreToMaximized = false;

    // Tree. m_pParent is the desktop or message root for top-level / message-only windows.
    CWindowObject* m_pParent = nullptr;
    HWND m_hOwner = nullptr;
    // Children in z-order, topmost first; for the desktop, the WS_EX_TOPMOST band comes first.
    std::vector<CWindowObject*> m_apChildren;

    // The thread that created the window and its queue (null for the hidden roots).
    DWORD m_dwThreadId = 0;
    std::shared_ptr<CThreadQueue> m_spQueue;

    // Paint state: invalid area (client coordinates), erase and internal-paint flags.
    CRegion m_rgnUpdate;
    bool m_bEraseNeeded = false;
    bool m_bInternalPaint = false;
    // Counts BeginPaint calls, so dispatch can tell whether a WM_PAINT handler painted.
    unsigned m_nBeginPaintCount = 0;

    // Shape (SetWindowRgn): window coordinates; null is the whole window rectangle. The
    // region is replaced, never changed in place, so a copy of the pointer can be read
    // after the lock is released.
    std::shared_ptr<const CRegion> m_spWindowRegion;
    // Layering (WS_EX_LAYERED): SetLayeredWindowAttributes' LWA_ flags, alpha and colour
    // key, or per-pixel alpha once UpdateLayeredWindow supplied the pixels.
    DWORD m_dwLayeredFlags = 0;
    BYTE m_nLayeredAlpha = 255;
    COLORREF m_crLayeredKey = 0;
    bool m_bPerPixelAlpha = false;
    // The non-client area (frame, caption) must be painted before the next WM_PAINT.
    bool m_bFrameNeedsPaint = false;
    // The standard scroll bars' ranges, pages and positions: SB_HORZ, then SB_VERT.
    SCROLLINFO m_aScrollInfo[2]{};
    // ESB_ flags of the standard scroll bars (which arrows are disabled), SB_HORZ then SB_VERT.
    UINT m_anScrollDisabled[2]{};

    bool IsChildStyle() const { return (m_dwStyle & WS_CHILD) != 0; }
    bool IsTopLevel() const { return m_pParent && m_pParent->m_eRoot != EWindowRoot::None; }
    bool IsMessageOnly() const { return m_pParent && m_pParent->m_eRoot == EWindowRoot::MessageRoot; }
    bool NeedsPaint() const { return !m_rgnUpdate.IsEmpty() || m_bInternalPaint; }
};
