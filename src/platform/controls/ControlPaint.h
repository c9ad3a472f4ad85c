#pragma once
// What several controls paint alike: the colours their parent chooses (a WM_CTLCOLOR* message
// sent with the control's DC; a parent that answers 0 leaves the system's colours, set on the
// DC here, and the face brush), and icons or bitmaps shown at their own size.
// Thread: the control's window thread.

#include "platform/window/WinUser.h"

// nMessage is WM_CTLCOLORBTN, WM_CTLCOLORSTATIC, ...; the brush to fill the background with.
HBRUSH GetControlColors(HWND hWnd, HDC hdc, UINT nMessage);

// nType IMAGE_ICON or IMAGE_BITMAP; 0 x 0 for a handle that is not one.
SIZE GetControlImageSize(HANDLE hImage, UINT nType);
void DrawControlImage(HDC hdc, int x, int y, HANDLE hImage, UINT nType);
