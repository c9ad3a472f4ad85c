#pragma once
// The input layer's state and the helpers its source files share. Not for use outside
// platform/window. Everything here is guarded by CWaitLock (*Locked: lock held); the
// other functions must be called without it, since they send messages.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/Forward.h"
#include "platform/window/InputInjector.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/WindowObject.h"
#include "platform/window/WinUser.h"

struct SCaret {
    HWND hWnd = nullptr;
    HBITMAP hBitmap = nullptr;
    int nWidth = 0;
    int nHeight = 0;
    POINT pt{0, 0};
    int nHideCount = 0;
};

// Per thread (CThreadQueue::m_spInputState).
struct SThreadInput {
    HWND hActive = nullptr;
    HWND hFocus = nullptr;
    // As of the last input message the thread retrieved: 0x80 down, 0x01 toggled.
    BYTE abKeys[256]{};
    SCaret caret;
};

struct SHotKey {
    HWND hWnd;
    int nId;
    UINT fsModifiers;
    UINT nVirtualKey;
    DWORD dwThreadId;
};

// The last button press, for double-clicks.
struct SLastPress {
    HWND hWnd = nullptr;
    UINT nDownMessage = 0;
    uint64_t nTick = 0;
    POINT pt{0, 0};
};

struct SPlacementPoints {
    POINT ptMin{-1, -1};
    POINT ptMax{-1, -1};
};

// Process-wide.
struct SInputGlobals {
    HWND hForeground = nullptr;
    HWND hCapture = nullptr;
    POINT ptCursor{0, 0};
    BYTE abAsyncKeys[256]{};
    std::vector<SHotKey> aHotKeys;
    SLastPress lastPress;
    // The window whose client area the pointer was last routed to, and the one waiting
    // for WM_MOUSELEAVE.
    HWND hPointerClient = nullptr;
    HWND hLeaveTracked = nullptr;
    std::map<HWND, SPlacementPoints> mapPlacementPoints;
    UINT nCaretBlinkTime = 530;
};

inline constexpr UINT kDoubleClickTime = 500;
inline constexpr LONG kCxDoubleClick = 4;
inline constexpr LONG kCyDoubleClick = 4;

// ---- State (CWaitLock held)

CWindowManager& InputManager();
SInputGlobals& InputGlobalsLocked();
SThreadInput& ThreadInputLocked(CThreadQueue& queue);
// hWnd when it names a live window, else null.
HWND LiveLocked(HWND hWnd);
// The top-level window of a window (itself when top-level); null for the hidden roots.
CWindowObject* TopLevelLocked(CWindowObject* pWnd);
bool IsOwnThreadLocked(const CWindowObject* pWnd);
// pWnd is pAncestor or below it.
bool IsSelfOrDescendantLocked(const CWindowObject* pAncestor, const CWindowObject* pWnd);
// Visible, enabled up to its top-level window, and not being destroyed.
bool CanFocusLocked(const CWindowObject* pWnd);
RECT ScreenClientRectLocked(const CWindowObject* pWnd);
bool PointInRect(const RECT& rc, POINT pt);

// ---- Delivery and activation (no lock held)

// SendMessage to a window of the calling thread; queued with SendNotifyMessage to
// another thread's window (so activation never waits for a busy thread).
LRESULT DeliverMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

enum class EForeground {
    IfThreadHasIt, // the window's thread has the foreground, or nobody has
    Take,
};
// Activates hWnd's top-level window on its thread; false when refused.
bool ActivateWindow(HWND hWnd, WORD nHow, bool bMouse, EForeground eForeground);
// The window's thread loses activation and focus; with the foreground, the program's
// windows get WM_ACTIVATEAPP (FALSE).
void DeactivateThreadOf(HWND hWnd);
// Moves focus, activation and capture off a window that is being hidden, disabled or
// destroyed. Focus falls back to the nearest ancestor that can hold it, or to nobody.
enum class EFocusFallback { Ancestor, Nobody };
void MoveFocusFrom(HWND hWnd, EFocusFallback eFallback);
void MoveActivationFrom(HWND hWnd);
void DropCaptureOf(HWND hWnd);

// ---- Hit testing (no lock held)

enum class EHitTestAsk {
    OwnThread, // WM_NCHITTEST only to windows of the calling thread (WindowFromPoint)
    All,       // every window is asked (routing of device input)
};
struct SHitResult {
    HWND hWnd = nullptr;
    LRESULT nHit = HTNOWHERE; // HTERROR for a disabled top-level window
};
SHitResult HitTestScreen(POINT pt, EHitTestAsk eAsk);
// The default WM_NCHITTEST from the window's styles and rectangles.
LRESULT DefaultNcHitTest(HWND hWnd, POINT ptScreen);

// Where keys go: the foreground thread's focus window, else its active window (then
// *pbFocus is false); null when no window of the program has the foreground.
HWND KeyboardTargetLocked(bool* pbFocus);

// ---- Mouse routing (no lock held)

void RouteMouseMove(POINT pt);
void RouteMouseButton(EMouseButton eButton, bool bDown, std::optional<uint64_t> nArrivalTick);
void RouteMouseWheel(int nDelta, EWheelAxis eAxis);

// ---- Keyboard (CWaitLock held where named)

// Updates a key table for a press or release; the generic shift/ctrl/alt keys follow
// their sides. bRight picks the side a generic key stands for.
void ApplyKeyToTable(BYTE* abKeys, BYTE nVirtualKey, bool bDown, bool bRight);
// The character a key makes with the modifiers and locks in the table (US layout); 0 for none.
WCHAR CharFromKeyTable(const BYTE* abKeys, BYTE nVirtualKey);
BYTE ScanCodeForKey(BYTE nVirtualKey);
bool IsExtendedKey(BYTE nVirtualKey);
// MOD_ bits of the modifiers held in the table.
UINT HeldModifiers(const BYTE* abKeys);
// The button's virtual key for a mouse button message (client or non-client), or 0.
BYTE ButtonKeyOfMessage(UINT nMessage, WPARAM wParam, bool* pbDown);
// MK_ bits from a key table.
WPARAM MouseKeyFlags(const BYTE* abKeys);
void ForgetHotKeysOfLocked(HWND hWnd);
// Routes a key press or release (no lock held).
void RouteKey(BYTE nVirtualKey, bool bDown, BYTE nScanCode);
