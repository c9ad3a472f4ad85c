#pragma once
// VXHoldRepeat: fires while the pointer stays in a rectangle: once after the first delay, then
// every repeat interval (a negative interval fires once per stay). Leaving answers true once,
// so the owner can take back what the hover showed. Times are the clock's ticks.
// Thread: the UI thread.

#include "platform/base/WinTypes.h"
#include "ui/framework/Geometry.h"

class VXHoldRepeat {
public:
    void SetRect(const VXRect& rc) { m_rect = rc; }
    const VXRect& GetRect() const { return m_rect; }
    // nRepeatInterval -1: no repeat.
    void SetDelays(UINT nFirstDelay, int nRepeatInterval)
    {
        m_nFirstDelay = nFirstDelay;
        m_nRepeatInterval = nRepeatInterval;
    }
    bool IsInside() const { return m_bInside; }
    int GetFireCount() const { return m_nFireCount; }

    // The pointer at (x, y), or gone with bCancel. True when the owner should act: a fire
    // while inside, or leaving.
    bool Update(bool bCancel, int x, int y);

private:
    VXRect m_rect;
    UINT m_nFirstDelay = 0;
    int m_nRepeatInterval = -1;
    bool m_bInside = false;
    ULONGLONG m_nEnteredTick = 0;
    ULONGLONG m_nLastFireTick = 0;
    int m_nFireCount = 0;
};
