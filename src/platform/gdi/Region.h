#pragma once
// Regions: CRegion, a set of pixels kept as disjoint rectangles (cairo's pixman regions),
// and the HRGN functions over it. Polygons and ellipses are rasterised with the pixel
// centre rule: a pixel belongs to the region when its centre lies inside the shape
// (ALTERNATE: odd crossings; WINDING: nonzero winding).
// Thread: a CRegion belongs to one thread at a time; the HRGN functions may be called
// from any thread (the object table is locked).

#include <cstdint>
#include <vector>

#include "platform/gdi/WinGdi.h"

struct _cairo_region;

class CRegion {
public:
    CRegion();
    explicit CRegion(const RECT& rc);
    ~CRegion();
    CRegion(const CRegion& other);
    CRegion(CRegion&& other) noexcept;
    CRegion& operator=(const CRegion& other);
    CRegion& operator=(CRegion&& other) noexcept;

    static CRegion FromRects(const std::vector<RECT>& arc);
    // nMode ALTERNATE or WINDING; anCounts gives the points of each polygon in turn.
    static CRegion FromPolygons(const POINT* pPoints, const int* anCounts, int nPolygons, int nMode);
    static CRegion FromEllipse(const RECT& rcBounds);
    static CRegion FromRoundRect(const RECT& rc, int nEllipseWidth, int nEllipseHeight);
    // The pixels of a 32-bit surface (rows of nStride bytes) that are not fully transparent and, unpremultiplied,
    // differ from crKey; FromAlpha keeps the pixels whose alpha is above nAlphaFloor.
    static CRegion FromColorKey(const uint32_t* pFirstRow, int nWidth, int nHeight, int nStride, COLORREF crKey);
    static CRegion FromAlpha(const uint32_t* pFirstRow, int nWidth, int nHeight, int nStride, BYTE nAlphaFloor);

    bool IsEmpty() const;
    // NULLREGION, SIMPLEREGION (one rectangle) or COMPLEXREGION.
    int Kind() const;
    RECT Bounds() const;
    std::vector<RECT> Rects() const;
    bool Contains(int x, int y) const;
    // Whether any pixel of the rectangle is in the region.
    bool Overlaps(const RECT& rc) const;
    bool operator==(const CRegion& other) const;

    void Clear();
    void SetRect(const RECT& rc);
    void Union(const CRegion& other);
    void Union(const RECT& rc);
    void Intersect(const CRegion& other);
    void Intersect(const RECT& rc);
    void Subtract(const CRegion& other);
    void Subtract(const RECT& rc);
    void Xor(const CRegion& other);
    void Offset(int dx, int dy);

    // For the drawing code.
    _cairo_region* Native() const { return m_p; }

private:
    _cairo_region* m_p;
};

// ---- HRGN functions

HRGN CreateRectRgn(int nLeft, int nTop, int nRight, int nBottom);
HRGN CreateRectRgnIndirect(const RECT* pRect);
HRGN CreateEllipticRgn(int nLeft, int nTop, int nRight, int nBottom);
HRGN CreateEllipticRgnIndirect(const RECT* pRect);
HRGN CreateRoundRectRgn(int nLeft, int nTop, int nRight, int nBottom, int nWidthEllipse, int nHeightEllipse);
HRGN CreatePolygonRgn(const POINT* pPoints, int nCount, int nFillMode);
HRGN CreatePolyPolygonRgn(const POINT* pPoints, const int* anCounts, int nPolygons, int nFillMode);
// Our additions for skinned windows: the pixels of a bitmap that are not the key colour,
// or whose alpha is above the floor. Null when the bitmap is not one.
HRGN CreateRegionFromColorKey(HBITMAP hBitmap, COLORREF crKey);
HRGN CreateRegionFromAlpha(HBITMAP hBitmap, BYTE nAlphaFloor);

// The region kind of the result (NULLREGION, SIMPLEREGION, COMPLEXREGION) or ERROR.
int CombineRgn(HRGN hDest, HRGN hSrc1, HRGN hSrc2, int nMode);
int OffsetRgn(HRGN hRgn, int dx, int dy);
int GetRgnBox(HRGN hRgn, RECT* pRect);
BOOL SetRectRgn(HRGN hRgn, int nLeft, int nTop, int nRight, int nBottom);
BOOL PtInRegion(HRGN hRgn, int x, int y);
BOOL RectInRegion(HRGN hRgn, const RECT* pRect);
BOOL EqualRgn(HRGN hRgn1, HRGN hRgn2);

// For the layers above: a copy of the region behind a handle (false when the handle is
// not a region), and a new handle owning a copy of a region.
bool GetRegionOf(HRGN hRgn, CRegion& region);
HRGN CreateRgnFromRegion(const CRegion& region);
