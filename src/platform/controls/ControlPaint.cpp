// The background and colours of the text controls.

#include "platform/controls/ControlPaint.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

COLORREF FillControlBackground(HWND hWnd, HWND hAsk, HDC hdc, UINT nCtlColorMessage, int nDefaultBackground)
{
    RECT rcClient{};
    GetClientRect(hWnd, &rcClient);
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(hWnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    SetBkColor(hdc, GetSysColor(nDefaultBackground));
    HBRUSH hbr = nullptr;
    if (hAsk)
        hbr = reinterpret_cast<HBRUSH>(
            SendMessageW(hAsk, nCtlColorMessage, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hWnd)));
    FillRect(hdc, &rcClient, hbr ? hbr : GetSysColorBrush(nDefaultBackground));
    return GetTextColor(hdc);
}
