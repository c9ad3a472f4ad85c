#pragma once
// CUpdateRegion: a window's invalid area as a list of disjoint rectangles, in client
// coordinates. It stands in for real regions until the drawing layer brings HRGN; the
// paint code only uses this interface, so the representation can change behind it.
// Thread: the caller guards it (window state is under CWaitLock).

#include <vector>

#include "platform/base/WinTypes.h"

class CUpdateRegion {
public:
    bool IsEmpty() const { return m_arc.empty(); }
    void Clear() { m_arc.clear(); }

    void Add(const RECT& rc);
    void Subtract(const RECT& rc);
    void Intersect(const RECT& rc);
    void Offset(LONG dx, LONG dy);

    // The smallest rectangle holding the region; empty (all 0) when the region is.
    RECT GetBounds() const;
    const std::vector<RECT>& Rects() const { return m_arc; }

private:
    std::vector<RECT> m_arc;
};

// Rectangle helpers shared by the window code.
bool IsRectEmptyValue(const RECT& rc);
RECT IntersectRects(const RECT& a, const RECT& b);
bool RectsEqual(const RECT& a, const RECT& b);
