#pragma once
// Layered windows (WS_EX_LAYERED): a constant alpha and colour key applied when the
// desktop is composited (SetLayeredWindowAttributes), or pixels with their own alpha
// supplied whole (UpdateLayeredWindow). A layered window still paints as others do; its
// surface is what the compositor blends.
// Thread: any; no CWaitLock held by callers.

#include "platform/gdi/WinGdi.h"
#include "platform/window/WinUser.h"

inline constexpr DWORD LWA_COLORKEY = 0x00000001;
inline constexpr DWORD LWA_ALPHA = 0x00000002;

inline constexpr DWORD ULW_COLORKEY = 0x00000001;
inline constexpr DWORD ULW_ALPHA = 0x00000002;
inline constexpr DWORD ULW_OPAQUE = 0x00000004;

// FALSE unless hWnd is a window with WS_EX_LAYERED.
BOOL SetLayeredWindowAttributes(HWND hWnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags);
// FALSE for a window that is not layered or whose pixels came from UpdateLayeredWindow.
BOOL GetLayeredWindowAttributes(HWND hWnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags);
// Moves (pptDst, screen) and sizes (psize) the window, then copies psize pixels of hdcSrc
// from pptSrc (null: 0, 0) into its surface. ULW_ALPHA blends with the pixels' alpha times
// pblend's SourceConstantAlpha, ULW_COLORKEY leaves out crKey, ULW_OPAQUE draws opaque.
// hdcDst is not used (the desktop is the destination). FALSE for a window that is not
// layered, a source that is not a DC or a source rectangle outside its surface.
BOOL UpdateLayeredWindow(HWND hWnd, HDC hdcDst, const POINT* pptDst, const SIZE* psize, HDC hdcSrc, const POINT* pptSrc,
                         COLORREF crKey, const BLENDFUNCTION* pblend, DWORD dwFlags);
