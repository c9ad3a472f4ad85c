/*
 * Turns repeated pointer updates into timed fires; without calls to Update no time is noticed.
 */
#include "ui/framework/HoldRepeat.h"

#include "platform/base/Time.h"

bool VXHoldRepeat::Update(bool bCancel, int x, int y)
{
    const bool bInside = !bCancel && VXRect::PtInRect(&m_rect, x, y);
    const ULONGLONG nNow = GetTickCount64();
    if (bInside != m_bInside) {
        m_bInside = bInside;
        if (bInside) {
            m_nEnteredTick = nNow;
            return false;
        }
        m_nEnteredTick = 0;
        m_nLastFireTick = 0;
        m_nFireCount = 0;
        return true;
    }
    if (!bInside)
        return false;
    if (m_nFireCount == 0) {
        // Strictly later: entered at tick 1000 with a first delay of 500, the first fire comes
        // from tick 1501 on. Later fires count from the last actual fire, so late updates are not
        // made up for.
        if (nNow <= m_nEnteredTick + m_nFirstDelay)
            return false;
    } else if (m_nRepeatInterval <= 0 || nNow <= m_nLastFireTick + static_cast<ULONGLONG>(m_nRepeatInterval)) {
        return false;
    }
    ++m_nFireCount;
    m_nLastFireTick = nNow;
    return true;
}
