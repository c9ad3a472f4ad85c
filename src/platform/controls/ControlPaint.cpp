// What several controls paint alike.

#include "platform/controls/ControlPaint.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

// Gets a control's background brush from its parent, and measures or draws its icon or bitmap at
// full size. The system colours go into the DC before the message is sent, so what the parent sets
// there wins. DrawControlImage relies on GetControlImageSize and draws nothing when that gives 0 x
// 0, as it does for a null handle.
HBRUSH GetControlColors(HWND hWnd, HDC hdc, UINT nMessage)
{
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(hWnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
    HWND hParent = GetParent(hWnd);
    if (!hParent)
        return GetSysColorBrush(COLOR_BTNFACE);
    auto hBrush = reinterpret_cast<HBRUSH>(
        SendMessageW(hParent, nMessage, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hWnd)));
    return hBrush ? hBrush : GetSysColorBrush(COLOR_BTNFACE);
}

SIZE GetControlImageSize(HANDLE hImage, UINT nType)
{
    BITMAP bm{};
    if (!hImage)
        return SIZE{0, 0};
    if (nType == IMAGE_ICON) {
        ICONINFO info{};
        if (!GetIconInfo(static_cast<HICON>(hImage), &info))
            return SIZE{0, 0};
        const bool bOk = GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm) != 0;
        // GetIconInfo makes new bitmaps that the caller owns, so both are deleted once the size
        // has been read; otherwise each call would leak them.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        return bOk ? SIZE{bm.bmWidth, bm.bmHeight} : SIZE{0, 0};
    }
    return GetObjectW(hImage, sizeof(bm), &bm) ? SIZE{bm.bmWidth, bm.bmHeight} : SIZE{0, 0};
}

void DrawControlImage(HDC hdc, int x, int y, HANDLE hImage, UINT nType)
{
    const SIZE size = GetControlImageSize(hImage, nType);
    if (size.cx <= 0 || size.cy <= 0)
        return;
    if (nType == IMAGE_ICON) {
        DrawIconEx(hdc, x, y, static_cast<HICON>(hImage), size.cx, size.cy, 0, nullptr, DI_NORMAL);
        return;
    }
    HDC hdcImage = CreateCompatibleDC(hdc);
    if (!hdcImage)
        return;
    HGDIOBJ hOld = SelectObject(hdcImage, hImage);
    BitBlt(hdc, x, y, size.cx, size.cy, hdcImage, 0, 0, SRCCOPY);
    // The image has to leave the DC before it is deleted, since a bitmap can be selected into only
    // one DC at a time.
    SelectObject(hdcImage, hOld);
    DeleteDC(hdcImage);
}
