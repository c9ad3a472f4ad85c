// Drawing pieces shared by the header, list view and tree view.

#include "platform/controls/ViewDrawing.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"

// Gives the views small GDI helpers for fills, check boxes, arrows, labels and text measuring,
// plus a bounded text copy and a context menu message. The functions keep no state between calls,
// so they can be called in any order. Those that create a brush, pen or device context free it
// before returning, and selected objects are put back first.
void ViewFillSolid(HDC hdc, const RECT& rc, COLORREF cr)
{
    HBRUSH hbr = CreateSolidBrush(cr);
    FillRect(hdc, &rc, hbr);
    DeleteObject(hbr);
}

void ViewDrawCheckBox(HDC hdc, const RECT& rc, bool bChecked)
{
    // Centres with whole pixels: in a rectangle 20 wide the 13 pixel box starts 3 from the left,
    // leaving 4 on the right.
    const int x = rc.left + (rc.right - rc.left - 13) / 2;
    const int y = rc.top + (rc.bottom - rc.top - 13) / 2;
    const RECT rcBox{x, y, x + 13, y + 13};
    ViewFillSolid(hdc, rcBox, GetSysColor(COLOR_WINDOWTEXT));
    // Filling one pixel further in leaves the dark fill beneath visible as a one pixel frame.
    const RECT rcInside{x + 1, y + 1, x + 12, y + 12};
    ViewFillSolid(hdc, rcInside, GetSysColor(COLOR_WINDOW));
    if (!bChecked)
        return;
    HPEN hPen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ hOld = SelectObject(hdc, hPen);
    const POINT aTick[] = {{x + 3, y + 6}, {x + 5, y + 9}, {x + 10, y + 3}};
    Polyline(hdc, aTick, 3);
    // The old pen goes back first, because GDI must not delete a pen that is still selected.
    SelectObject(hdc, hOld);
    DeleteObject(hPen);
}

void ViewDrawArrow(HDC hdc, const RECT& rc, bool bUp, COLORREF cr)
{
    const int cx = (rc.left + rc.right) / 2;
    const int cy = (rc.top + rc.bottom) / 2;
    // y grows downwards, so the tip at cy - 2 points up.
    const POINT aUp[] = {{cx - 4, cy + 2}, {cx + 4, cy + 2}, {cx, cy - 2}};
    const POINT aDown[] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    HBRUSH hbr = CreateSolidBrush(cr);
    HPEN hPen = CreatePen(PS_SOLID, 1, cr);
    HGDIOBJ hOldBrush = SelectObject(hdc, hbr);
    HGDIOBJ hOldPen = SelectObject(hdc, hPen);
    Polygon(hdc, bUp ? aUp : aDown, 3);
    SelectObject(hdc, hOldBrush);
    SelectObject(hdc, hOldPen);
    DeleteObject(hbr);
    DeleteObject(hPen);
}

// rc is a copy, so the caller's rectangle stays unchanged whatever DrawTextW does with it.
void ViewDrawLabel(HDC hdc, const WCHAR* pszText, RECT rc, UINT nFormat)
{
    if (!pszText || !*pszText || rc.right <= rc.left)
        return;
    DrawTextW(hdc, pszText, -1, &rc, nFormat | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

int ViewTextWidth(HDC hdc, const WCHAR* pszText)
{
    if (!pszText || !*pszText)
        return 0;
    SIZE size{};
    int nLength = 0;
    while (pszText[nLength])
        ++nLength;
    GetTextExtentPoint32W(hdc, pszText, nLength, &size);
    return size.cx;
}

int ViewFontHeight(HFONT hFont)
{
    // A memory device context is enough to measure a font, so no window is needed.
    HDC hdc = CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = SelectObject(hdc, hFont);
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    SelectObject(hdc, hOld);
    DeleteDC(hdc);
    // tm starts zeroed, so a failed query yields 1 and callers never get a height of 0.
    return std::max<int>(tm.tmHeight, 1);
}

int ViewCopyText(const std::u16string& str, LPWSTR pszOut, int cchMax)
{
    if (!pszOut || cchMax <= 0)
        return 0;
    // One place is kept for the terminator: "hello" with cchMax 4 copies "hel" and returns 3.
    const int nCopy = std::min(static_cast<int>(str.size()), cchMax - 1);
    std::copy_n(str.data(), nCopy, pszOut);
    pszOut[nCopy] = 0;
    return nCopy;
}

void ViewSendContextMenu(HWND hView, POINT ptClient)
{
    ClientToScreen(hView, &ptClient);
    // Each coordinate travels as 16 bits; the casts keep the low bits of a negative one, as on a
    // monitor left of the primary.
    SendMessageW(hView, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hView),
                 MAKELPARAM(static_cast<WORD>(ptClient.x), static_cast<WORD>(ptClient.y)));
}
