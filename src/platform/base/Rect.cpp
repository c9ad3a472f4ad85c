/*
 * Compares and combines rectangles by their edges alone, without changing its arguments.
 */
#include "platform/base/Rect.h"

#include <algorithm>

bool IsRectEmptyValue(const RECT& rc)
{
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

RECT IntersectRects(const RECT& a, const RECT& b)
{
    // Rectangles that lie apart give crossed edges: 0..10 and 20..30 across give left 20 and right
    // 10, which the empty test catches.
    RECT rc{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (IsRectEmptyValue(rc))
        return RECT{0, 0, 0, 0};
    return rc;
}

bool RectsEqual(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

LONG RectGap(const RECT& a, const RECT& b)
{
    // For 0..10 and 25..40 the differences are -40 and 15, so dx is 15.
    const LONG dx = std::max<LONG>({0, a.left - b.right, b.left - a.right});
    const LONG dy = std::max<LONG>({0, a.top - b.bottom, b.top - a.bottom});
    return dx + dy;
}
