/*
 * Does the null-tolerant rectangle tests and the point arithmetic that hit testing and mouse
 * messages rest on.
 */
#include "ui/framework/Geometry.h"

#include <cmath>

int VXRect::SetRectEmpty()
{
    *this = VXRect();
    return 0;
}

VXRect* VXRect::CopyFrom(VXRect* pDest, const RECT* pSource)
{
    if (!pDest)
        return nullptr;
    *pDest = pSource ? VXRect(*pSource) : VXRect();
    return pDest;
}

int VXRect::CopyFromResult(VXRect* pDest, const RECT* pSource)
{
    return CopyFrom(pDest, pSource) ? 1 : 0;
}

bool VXRect::PtInRect(const VXRect* pRect, int x, int y)
{
    return pRect && x >= pRect->left && x < pRect->right && y >= pRect->top && y < pRect->bottom;
}

int VXRect::IntersectRect(const VXRect* pA, const VXRect* pB, VXRect* pOut)
{
    if (!pA || !pB || !pOut)
        return 0;
    // Built in a local before *pOut is written, so pOut may be pA or pB itself. (0, 0, 10, 10) and
    // (5, 5, 20, 8) give (5, 5, 10, 8).
    const VXRect rc(std::max(pA->left, pB->left), std::max(pA->top, pB->top), std::min(pA->right, pB->right),
                    std::min(pA->bottom, pB->bottom));
    // Rectangles that merely touch have a width or height of 0 here and count as not overlapping.
    if (rc.Width() <= 0 || rc.Height() <= 0) {
        pOut->SetRectEmpty();
        return 0;
    }
    *pOut = rc;
    return 1;
}

bool VXRect::Intersects(const VXRect* pA, const VXRect* pB)
{
    VXRect rc;
    return IntersectRect(pA, pB, &rc) != 0;
}

VXPoint PointFromLParam(LPARAM lParam)
{
    // The cast to int16_t keeps the sign: a low half of 0xFFFF is x = -1, as for a pointer left of
    // the client area.
    return VXPoint(static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF));
}

VXPoint PointDistance(const VXPoint& a, const VXPoint& b)
{
    return VXPoint(b.x - a.x, b.y - a.y);
}

float PointLength(const VXPoint& v)
{
    return std::sqrt(static_cast<float>(v.x) * static_cast<float>(v.x) +
                     static_cast<float>(v.y) * static_cast<float>(v.y));
}
