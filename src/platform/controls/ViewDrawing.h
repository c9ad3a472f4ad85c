#pragma once
// Small pieces shared by the header, list view and tree view: drawing, and copying a text
// into a caller's buffer.
// Thread: the painting window's thread.

#include <string>

#include "platform/gdi/WinGdi.h"

inline bool ViewPointInRect(const RECT& rc, POINT pt)
{
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

void ViewFillSolid(HDC hdc, const RECT& rc, COLORREF cr);
// A 13 x 13 check box centred in rc, ticked when bChecked.
void ViewDrawCheckBox(HDC hdc, const RECT& rc, bool bChecked);
// A small filled triangle centred in rc, pointing up or down.
void ViewDrawArrow(HDC hdc, const RECT& rc, bool bUp, COLORREF cr);
// One line of text in rc, cut with an ellipsis; nFormat adds DT_LEFT/DT_CENTER/DT_RIGHT.
void ViewDrawLabel(HDC hdc, const WCHAR* pszText, RECT rc, UINT nFormat);
// The pixel width of a text in the font selected into hdc.
int ViewTextWidth(HDC hdc, const WCHAR* pszText);
// The line height of hFont.
int ViewFontHeight(HFONT hFont);

// A right click nobody handled: WM_CONTEXTMENU to the view at the click's screen point,
// which its default handling passes to the parent.
void ViewSendContextMenu(HWND hView, POINT ptClient);

// Copies str into pszOut, cut to cchMax - 1 characters and terminated; the characters copied.
int ViewCopyText(const std::u16string& str, LPWSTR pszOut, int cchMax);
