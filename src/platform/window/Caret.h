#pragma once
// Carets: one per thread, owned by a window of that thread; it is state only (the drawing
// layer shows it). A new caret starts hidden; HideCaret and ShowCaret nest.
// Thread: the caret's thread.

#include "platform/window/WinUser.h"

// A width or height of 0 takes the border thickness (1). FALSE when hWnd is not a window
// of the calling thread. Replaces the thread's previous caret.
BOOL CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight);
BOOL DestroyCaret();
// hWnd null means the caret's own window; FALSE when the thread has no caret or another
// window owns it.
BOOL ShowCaret(HWND hWnd);
BOOL HideCaret(HWND hWnd);
// Client coordinates of the caret's window.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* pPoint);

UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT nMilliseconds);
