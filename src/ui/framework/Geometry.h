#pragma once
// The kit's integer value types: a point, a size and a rectangle (never normalised:
// width = right - left, height = bottom - top), and the point helpers of the message layer.
// Thread: any (plain values).

#include "platform/window/WinUser.h"

struct VXPoint {
    int x = 0;
    int y = 0;

    VXPoint() = default;
    VXPoint(int nX, int nY) : x(nX), y(nY) {}
    VXPoint& Set(int nX, int nY)
    {
        x = nX;
        y = nY;
        return *this;
    }
    POINT ToPOINT() const { return POINT{x, y}; }
    static VXPoint VXPointXY(int nX, int nY) { return VXPoint(nX, nY); }
    bool operator==(const VXPoint&) const = default;
};

struct VXSize {
    int cx = 0;
    int cy = 0;

    VXSize() = default;
    VXSize(int nCx, int nCy) : cx(nCx), cy(nCy) {}
    bool operator==(const VXSize&) const = default;
};

struct VXRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    VXRect() = default;
    VXRect(int nLeft, int nTop, int nRight, int nBottom) : left(nLeft), top(nTop), right(nRight), bottom(nBottom) {}
    explicit VXRect(const RECT& rc) : left(rc.left), top(rc.top), right(rc.right), bottom(rc.bottom) {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    VXSize GetSize() const { return VXSize(Width(), Height()); }
    VXPoint BottomRight() const { return VXPoint(right, bottom); }
    RECT ToRECT() const { return RECT{left, top, right, bottom}; }
    // No area.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Halves truncate toward zero.
    VXPoint CenterPoint() const { return VXPoint((left + right) / 2, (top + bottom) / 2); }
    static VXRect FromOriginSize(int x, int y, int cx, int cy) { return VXRect(x, y, x + cx, y + cy); }
    // Sets all four edges to 0; returns 0.
    int SetRectEmpty();
    bool operator==(const VXRect&) const = default;

    // A null source gives the empty rectangle; returns the destination (null for a null one).
    static VXRect* CopyFrom(VXRect* pDest, const RECT* pSource);
    // The same, returning 1, or 0 for a null destination.
    static int CopyFromResult(VXRect* pDest, const RECT* pSource);
    // Left and top inclusive, right and bottom exclusive; false for a null rectangle.
    static bool PtInRect(const VXRect* pRect, int x, int y);
    // The overlap into *pOut; 1 when it has a positive width and height, else *pOut becomes
    // empty and 0 is returned. 0 when any of the three is null.
    static int IntersectRect(const VXRect* pA, const VXRect* pB, VXRect* pOut);
    static bool Intersects(const VXRect* pA, const VXRect* pB);
};

// The signed low and high 16-bit halves of a message parameter.
VXPoint PointFromLParam(LPARAM lParam);
// The vector from a to b (b - a per coordinate).
VXPoint PointDistance(const VXPoint& a, const VXPoint& b);
// The Euclidean length of the vector; 0 for the null vector.
float PointLength(const VXPoint& v);
