#pragma once
// The keyboard: virtual-key codes, key state, scan codes and hot keys.
//
// Key messages go to the foreground thread's focus window; when that thread has no focus
// they go to its active window as WM_SYSKEYDOWN / WM_SYSKEYUP. A key is a system key while
// Alt is held without Ctrl, and F10 always is. lParam: repeat count (bits 0-15), scan code
// (16-23), extended key (24), Alt held (29), previous state down (30), released (31).
//
// GetKeyState answers for the calling thread as of the last input message it retrieved;
// GetAsyncKeyState answers for the keyboard now.
//
// Thread: any. RegisterHotKey and UnregisterHotKey take windows of the calling thread.

#include "platform/window/WinUser.h"

// ---- Virtual keys

inline constexpr BYTE VK_LBUTTON = 0x01;
inline constexpr BYTE VK_RBUTTON = 0x02;
inline constexpr BYTE VK_CANCEL = 0x03;
inline constexpr BYTE VK_MBUTTON = 0x04;
inline constexpr BYTE VK_XBUTTON1 = 0x05;
inline constexpr BYTE VK_XBUTTON2 = 0x06;
inline constexpr BYTE VK_BACK = 0x08;
inline constexpr BYTE VK_TAB = 0x09;
inline constexpr BYTE VK_CLEAR = 0x0C;
inline constexpr BYTE VK_RETURN = 0x0D;
inline constexpr BYTE VK_SHIFT = 0x10;
inline constexpr BYTE VK_CONTROL = 0x11;
inline constexpr BYTE VK_MENU = 0x12;
inline constexpr BYTE VK_PAUSE = 0x13;
inline constexpr BYTE VK_CAPITAL = 0x14;
inline constexpr BYTE VK_ESCAPE = 0x1B;
inline constexpr BYTE VK_SPACE = 0x20;
inline constexpr BYTE VK_PRIOR = 0x21;
inline constexpr BYTE VK_NEXT = 0x22;
inline constexpr BYTE VK_END = 0x23;
inline constexpr BYTE VK_HOME = 0x24;
inline constexpr BYTE VK_LEFT = 0x25;
inline constexpr BYTE VK_UP = 0x26;
inline constexpr BYTE VK_RIGHT = 0x27;
inline constexpr BYTE VK_DOWN = 0x28;
inline constexpr BYTE VK_SNAPSHOT = 0x2C;
inline constexpr BYTE VK_INSERT = 0x2D;
inline constexpr BYTE VK_DELETE = 0x2E;
inline constexpr BYTE VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their own codes.
inline constexpr BYTE VK_LWIN = 0x5B;
inline constexpr BYTE VK_RWIN = 0x5C;
inline constexpr BYTE VK_APPS = 0x5D;
inline constexpr BYTE VK_NUMPAD0 = 0x60;
inline constexpr BYTE VK_NUMPAD9 = 0x69;
inline constexpr BYTE VK_MULTIPLY = 0x6A;
inline constexpr BYTE VK_ADD = 0x6B;
inline constexpr BYTE VK_SEPARATOR = 0x6C;
inline constexpr BYTE VK_SUBTRACT = 0x6D;
inline constexpr BYTE VK_DECIMAL = 0x6E;
inline constexpr BYTE VK_DIVIDE = 0x6F;
inline constexpr BYTE VK_F1 = 0x70;
inline constexpr BYTE VK_F4 = 0x73;
inline constexpr BYTE VK_F10 = 0x79;
inline constexpr BYTE VK_F12 = 0x7B;
inline constexpr BYTE VK_F24 = 0x87;
inline constexpr BYTE VK_NUMLOCK = 0x90;
inline constexpr BYTE VK_SCROLL = 0x91;
inline constexpr BYTE VK_LSHIFT = 0xA0;
inline constexpr BYTE VK_RSHIFT = 0xA1;
inline constexpr BYTE VK_LCONTROL = 0xA2;
inline constexpr BYTE VK_RCONTROL = 0xA3;
inline constexpr BYTE VK_LMENU = 0xA4;
inline constexpr BYTE VK_RMENU = 0xA5;
inline constexpr BYTE VK_BROWSER_BACK = 0xA6;
inline constexpr BYTE VK_BROWSER_FORWARD = 0xA7;
inline constexpr BYTE VK_BROWSER_REFRESH = 0xA8;
inline constexpr BYTE VK_VOLUME_MUTE = 0xAD;
inline constexpr BYTE VK_VOLUME_DOWN = 0xAE;
inline constexpr BYTE VK_VOLUME_UP = 0xAF;
inline constexpr BYTE VK_MEDIA_NEXT_TRACK = 0xB0;
inline constexpr BYTE VK_MEDIA_PREV_TRACK = 0xB1;
inline constexpr BYTE VK_MEDIA_STOP = 0xB2;
inline constexpr BYTE VK_MEDIA_PLAY_PAUSE = 0xB3;
inline constexpr BYTE VK_OEM_1 = 0xBA;      // ;:
inline constexpr BYTE VK_OEM_PLUS = 0xBB;   // =+
inline constexpr BYTE VK_OEM_COMMA = 0xBC;  // ,<
inline constexpr BYTE VK_OEM_MINUS = 0xBD;  // -_
inline constexpr BYTE VK_OEM_PERIOD = 0xBE; // .>
inline constexpr BYTE VK_OEM_2 = 0xBF;      // /?
inline constexpr BYTE VK_OEM_3 = 0xC0;      // `~
inline constexpr BYTE VK_OEM_4 = 0xDB;      // [{
inline constexpr BYTE VK_OEM_5 = 0xDC;      // \|
inline constexpr BYTE VK_OEM_6 = 0xDD;      // ]}
inline constexpr BYTE VK_OEM_7 = 0xDE;      // '"

// ---- Key state

// High bit (0x8000 as SHORT, negative) when down; low bit when toggled (Caps Lock...).
// The generic VK_SHIFT / VK_CONTROL / VK_MENU follow either side's key.
SHORT GetKeyState(int nVirtualKey);
SHORT GetAsyncKeyState(int nVirtualKey);

// ---- Scan codes and synthesised keys (a US keyboard)

inline constexpr UINT MAPVK_VK_TO_VSC = 0;
inline constexpr UINT MAPVK_VSC_TO_VK = 1;
inline constexpr UINT MAPVK_VK_TO_CHAR = 2;

// 0 when there is no translation.
UINT MapVirtualKeyW(UINT nCode, UINT nMapType);
inline UINT MapVirtualKey(UINT nCode, UINT nMapType)
{
    return MapVirtualKeyW(nCode, nMapType);
}

inline constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
inline constexpr DWORD KEYEVENTF_KEYUP = 0x0002;

// Feeds a key press or release into the input, as the keyboard would.
void keybd_event(BYTE bVk, BYTE bScan, DWORD dwFlags, ULONG_PTR dwExtraInfo);

// ---- Hot keys

inline constexpr UINT MOD_ALT = 0x0001;
inline constexpr UINT MOD_CONTROL = 0x0002;
inline constexpr UINT MOD_SHIFT = 0x0004;
inline constexpr UINT MOD_WIN = 0x0008;
inline constexpr UINT MOD_NOREPEAT = 0x4000;

// While exactly these modifiers are held, the key's press is taken from the input and
// WM_HOTKEY (wParam id, lParam MAKELPARAM(modifiers, vk)) is posted to hWnd, or to the
// calling thread when hWnd is null. FALSE when the combination is registered already,
// or hWnd is not a window of the calling thread.
BOOL RegisterHotKey(HWND hWnd, int nId, UINT fsModifiers, UINT nVirtualKey);
// Removes the hot keys registered with (hWnd, id) by the calling thread.
BOOL UnregisterHotKey(HWND hWnd, int nId);
