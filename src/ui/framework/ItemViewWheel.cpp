#include "ui/framework/ItemViewWheel.h"

int VXWheelAccumulator::Add(int nDelta)
{
    if ((nDelta > 0 && m_nRemainder < 0) || (nDelta < 0 && m_nRemainder > 0))
        m_nRemainder = 0;
    // In 64 bits: a flood of large deltas must not overflow the sum.
    const long long nSum = static_cast<long long>(m_nRemainder) + nDelta;
    const long long nNotches = nSum / kNotch; // toward zero, so the remainder keeps the sign
    m_nRemainder = static_cast<int>(nSum - nNotches * kNotch);
    return static_cast<int>(nNotches);
}
