#pragma once
// Pens, brushes, lines, shapes and fills. Shapes follow the Windows pixel rules: a
// Rectangle or FillRect covers [left, right) x [top, bottom); a 1-pixel pen's line covers
// the pixels from its start up to (not including) its end point; outlines are drawn with
// the selected pen and interiors with the selected brush (NULL_PEN / NULL_BRUSH draw
// nothing). Lines are not antialiased; ellipses and round corners are.
// Thread: see DeviceContext.h.

#include "platform/gdi/WinGdi.h"

HPEN CreatePen(int nStyle, int nWidth, COLORREF cr);
HPEN CreatePenIndirect(const LOGPEN* pLogPen);
HBRUSH CreateSolidBrush(COLORREF cr);
HBRUSH CreateBrushIndirect(const LOGBRUSH* pLogBrush);
// A brush tiled with a copy of the bitmap.
HBRUSH CreatePatternBrush(HBITMAP hBitmap);

BOOL MoveToEx(HDC hdc, int x, int y, POINT* pPrevious);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* pPoints, int nCount);
BOOL Rectangle(HDC hdc, int nLeft, int nTop, int nRight, int nBottom);
BOOL Ellipse(HDC hdc, int nLeft, int nTop, int nRight, int nBottom);
BOOL RoundRect(HDC hdc, int nLeft, int nTop, int nRight, int nBottom, int nWidth, int nHeight);
BOOL Polygon(HDC hdc, const POINT* pPoints, int nCount);
BOOL PolyPolygon(HDC hdc, const POINT* pPoints, const INT* anCounts, int nPolygons);

// hBrush may also be a system colour index + 1 (COLOR_WINDOW + 1), as window classes use.
int FillRect(HDC hdc, const RECT* pRect, HBRUSH hBrush);
int FrameRect(HDC hdc, const RECT* pRect, HBRUSH hBrush);
BOOL InvertRect(HDC hdc, const RECT* pRect);
BOOL FillRgn(HDC hdc, HRGN hRgn, HBRUSH hBrush);
BOOL FrameRgn(HDC hdc, HRGN hRgn, HBRUSH hBrush, int nWidth, int nHeight);
// Fills with the selected brush.
BOOL PaintRgn(HDC hdc, HRGN hRgn);
// PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS with the selected brush.
BOOL PatBlt(HDC hdc, int x, int y, int nWidth, int nHeight, DWORD nRop);

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF cr);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF cr);
// CLR_INVALID outside the drawable area.
COLORREF GetPixel(HDC hdc, int x, int y);

// Rectangles (GRADIENT_FILL_RECT_H / _V) between the colours of their two vertices, or
// triangles (GRADIENT_FILL_TRIANGLE). Colours are 16-bit per channel; alpha is written.
BOOL GradientFill(HDC hdc, const TRIVERTEX* pVertices, ULONG nVertices, const void* pMesh, ULONG nMesh, ULONG nMode);

// The 3-D borders of controls, in the system's button colours.
BOOL DrawEdge(HDC hdc, RECT* pRect, UINT nEdge, UINT nFlags);
// A dotted rectangle drawn by inverting (drawing it twice removes it).
BOOL DrawFocusRect(HDC hdc, const RECT* pRect);
