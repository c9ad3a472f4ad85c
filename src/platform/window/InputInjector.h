#pragma once
// CInputInjector: the entry points through which device input enters the window system.
// The headless backend's input (tests) and later the SDL backend call them.
//
// Mouse input is routed as it arrives: to the capture window in its client coordinates,
// else to the window under the pointer, which is asked WM_NCHITTEST, WM_MOUSEACTIVATE
// (when its top-level window is inactive) and WM_SETCURSOR before the mouse message is
// queued. Double-clicks are made for CS_DBLCLKS classes (and always in the non-client
// area) within GetDoubleClickTime on the program's clock and the SM_CXDOUBLECLK x
// SM_CYDOUBLECLK rectangle; a backend that reads input on a thread of its own passes the time
// each press arrived, so that a busy UI thread routing the presses late does not split a
// double-click. Wheel messages go to the window under the pointer (the
// capture window while there is one; the focus window when the pointer is over none).
//
// Thread: any. Routing sends messages to the windows concerned, so when input comes from
// a thread other than theirs, their threads must be pumping messages.

#include <cstdint>
#include <optional>

#include "platform/window/WinUser.h"

enum class EMouseButton { Left, Right, Middle, X1, X2 };
enum class EKeyAction { Press, Release };
enum class EWheelAxis { Vertical, Horizontal };

class CInputInjector {
public:
    // Screen coordinates.
    static void MoveMouse(int x, int y);
    // nArrivalTick: when the press arrived, on the program's clock (routing time when absent).
    static void MouseButton(EMouseButton eButton, EKeyAction eAction, std::optional<uint64_t> nArrivalTick = {});
    // Moves to (x, y), then presses and releases.
    static void Click(int x, int y, EMouseButton eButton = EMouseButton::Left);
    // nDelta in WHEEL_DELTA steps (120 a notch); positive away from the user / to the right.
    static void Wheel(int nDelta, EWheelAxis eAxis = EWheelAxis::Vertical);

    // A press while the key is down is an auto-repeat. nScanCode 0 takes the key's own.
    static void Key(BYTE nVirtualKey, EKeyAction eAction, BYTE nScanCode = 0);
    // Presses and releases.
    static void TypeKey(BYTE nVirtualKey);
    // Text input that no key stands for (an input method, a pasted character): WM_CHAR to
    // the focus window.
    static void Character(WCHAR ch);

    // The desktop gave the keyboard to another program: the foreground window is
    // deactivated and the program's windows get WM_ACTIVATEAPP (FALSE).
    static void LoseForeground();

    // Every key and button up, the pointer at (0, 0), no capture, tracking or hot key;
    // the calling thread's key state cleared. For a fresh start (tests, backend reset).
    static void Reset();
};
