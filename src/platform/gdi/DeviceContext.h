#pragma once
// Device contexts: memory DCs, their state and its save stack, and clipping. Window and
// screen DCs come from the window layer (GetDC, BeginPaint) over the same object.
//
// Coordinates: logical = device - viewport origin (MM_TEXT only). Clip regions are in
// device coordinates, as on Windows. A window DC's device (0, 0) is the top left of the
// window's client area (window DC: of its window rectangle).
// Thread: a DC is used by one thread at a time; different DCs may draw at once (a surface
// shared by several DCs is locked for each operation).

#include "platform/gdi/WinGdi.h"

// A memory DC with a 1 x 1 monochrome bitmap selected; hdc is ignored (every DC is
// compatible with every other).
HDC CreateCompatibleDC(HDC hdc);
// Memory DCs only; window DCs are released with ReleaseDC / EndPaint.
BOOL DeleteDC(HDC hdc);

// The new save level (1, 2, ...); 0 on failure.
int SaveDC(HDC hdc);
// nSavedDC > 0: back to that level; < 0: that many levels back.
BOOL RestoreDC(HDC hdc, int nSavedDC);

// Returns the previous object of the kind; for a region, the clip region's kind (the DC
// copies the region). Null (ERROR for regions) on failure: a bitmap already selected into
// another DC, or a bitmap selected into a window DC.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject);
HGDIOBJ GetCurrentObject(HDC hdc, UINT nObjectType);

int GetDeviceCaps(HDC hdc, int nIndex);

COLORREF SetTextColor(HDC hdc, COLORREF cr);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF cr);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int nMode);
int GetBkMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT nAlign);
UINT GetTextAlign(HDC hdc);
COLORREF SetDCBrushColor(HDC hdc, COLORREF cr);
COLORREF GetDCBrushColor(HDC hdc);
COLORREF SetDCPenColor(HDC hdc, COLORREF cr);
COLORREF GetDCPenColor(HDC hdc);
int SetROP2(HDC hdc, int nMode);
int GetROP2(HDC hdc);
int SetStretchBltMode(HDC hdc, int nMode);
int GetStretchBltMode(HDC hdc);
int SetPolyFillMode(HDC hdc, int nMode);
int GetPolyFillMode(HDC hdc);

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* pPrevious);
BOOL GetViewportOrgEx(HDC hdc, POINT* pPoint);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* pPrevious);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* pPrevious);
BOOL GetCurrentPositionEx(HDC hdc, POINT* pPoint);

// ---- Clipping (the region kind of the new clip, or ERROR)

// A null region removes the clip region.
int SelectClipRgn(HDC hdc, HRGN hRgn);
int ExtSelectClipRgn(HDC hdc, HRGN hRgn, int nMode);
int IntersectClipRect(HDC hdc, int nLeft, int nTop, int nRight, int nBottom);
int ExcludeClipRect(HDC hdc, int nLeft, int nTop, int nRight, int nBottom);
int OffsetClipRgn(HDC hdc, int dx, int dy);
// The bounds of what can be drawn (visible area and clip region), in logical coordinates.
int GetClipBox(HDC hdc, RECT* pRect);
// 1 and the clip region copied into hRgn, 0 when the DC has none, -1 on failure.
int GetClipRgn(HDC hdc, HRGN hRgn);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* pRect);

// Drawing is immediate; kept for callers that flush before reading DIB bits.
BOOL GdiFlush();
