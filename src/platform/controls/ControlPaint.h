#pragma once
// What the painting of the text controls shares: the background and colours a control's
// parent chooses through WM_CTLCOLOR*.
// Thread: the control's window thread.

#include "platform/gdi/WinGdi.h"

// Sets the default colours (text by the enabled state, nDefaultBackground a system colour
// index), asks hAsk (the parent) with nCtlColorMessage, fills the client area with its brush (or
// the default) and returns the text colour to draw with.
COLORREF FillControlBackground(HWND hWnd, HWND hAsk, HDC hdc, UINT nCtlColorMessage, int nDefaultBackground);
