#pragma once
// What several controls paint alike: the colours their parent chooses (a WM_CTLCOLOR* message
// sent with the control's DC; a parent that answers 0 leaves the system's colours, set on the
// DC here, and the system's background brush), and icons or bitmaps shown at their own size.
// Thread: the control's window thread.

#include "platform/window/WinUser.h"

// Sets the default colours (nDefaultText while enabled, grey text while disabled, the
// nDefaultBackground system colour behind), asks hAsk (none: no one) with nMessage
// (WM_CTLCOLORBTN, WM_CTLCOLORSTATIC, ...); the brush to fill the background with.
HBRUSH AskControlColors(HWND hWnd, HWND hAsk, HDC hdc, UINT nMessage, int nDefaultText, int nDefaultBackground);
// The buttons' and statics' colours: asked of the parent, button text on the face colour.
HBRUSH GetControlColors(HWND hWnd, HDC hdc, UINT nMessage);
// The text controls' colours asked of hAsk (window text on nDefaultBackground); fills the
// client area with the brush and returns the text colour to draw with.
COLORREF FillControlBackground(HWND hWnd, HWND hAsk, HDC hdc, UINT nCtlColorMessage, int nDefaultBackground);

// nType IMAGE_ICON or IMAGE_BITMAP; 0 x 0 for a handle that is not one.
SIZE GetControlImageSize(HANDLE hImage, UINT nType);
void DrawControlImage(HDC hdc, int x, int y, HANDLE hImage, UINT nType);
