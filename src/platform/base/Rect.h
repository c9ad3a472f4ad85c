#pragma once
// Rectangle helpers shared by the window and drawing code.
// Thread: any (they work on the caller's values).

#include "platform/base/WinTypes.h"

bool IsRectEmptyValue(const RECT& rc);
// The common part of a and b; all 0 when they do not overlap.
RECT IntersectRects(const RECT& a, const RECT& b);
bool RectsEqual(const RECT& a, const RECT& b);
// How far apart a and b are, across plus down (0 when they touch or overlap); the nearest
// monitor to a window is the one with the smallest gap.
LONG RectGap(const RECT& a, const RECT& b);
inline LONG RectWidth(const RECT& rc)
{
    return rc.right - rc.left;
}
inline LONG RectHeight(const RECT& rc)
{
    return rc.bottom - rc.top;
}
