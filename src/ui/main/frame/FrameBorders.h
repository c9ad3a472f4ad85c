#pragma once
// The frame's own borders, painted where the main UI window leaves the frame's client area
// showing: the skin items "LeftBorder", the top item, "RightBorder" and "BottomBorder" of
// "MainFrame" in their strips, or, without them, a plain bevel of grey lines.
// Thread: the UI thread.

#include "platform/gdi/WinGdi.h"

// The width of each border (left, top, right, bottom) in the client area.
RECT GetFrameBorderInsets();
void PaintFrameBorders(HDC hDC, const RECT& rcClient);
