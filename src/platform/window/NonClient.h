#pragma once
// The default non-client area: a plain frame for windows with borders and a caption bar
// with the window text. Skins draw their own frames; this is what the rest get.
// Thread: the window's own thread; *Locked functions need CWaitLock held, the others
// must be called without it.

#include "platform/window/WindowObject.h"
#include "platform/window/WinUser.h"

// The frame must be painted before the next WM_PAINT; a window with a frame is also
// given a paint to come (WM_NCPAINT is sent from BeginPaint).
void MarkFrameForPaintLocked(CWindowObject* pWnd);
// Draws the frame and caption of the window's style, the caption in the active or
// inactive colours. hRgnUpdate (screen coordinates) limits it unless it is null or 1.
void PaintDefaultFrame(HWND hWnd, HRGN hRgnUpdate, bool bActive);
// Paints the window's own scroll bars at once (their state changed).
void PaintWindowScrollBars(HWND hWnd);
// The window has a caption bar.
bool HasCaption(HWND hWnd);
