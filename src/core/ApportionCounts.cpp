/*
 * Rewrites the counts in place so that they add up to the total, every rounding remainder falling
 * on the last element, unless the clamp to int cuts a value.
 */
#include "core/ApportionCounts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

int ClampToInt(double dValue)
{
    return static_cast<int>(std::clamp(dValue, double(INT_MIN), double(INT_MAX)));
}

int ClampToInt(int64_t nValue)
{
    return static_cast<int>(std::clamp<int64_t>(nValue, INT_MIN, INT_MAX));
}

} // namespace

void ApportionCounts(CDynArray<int>& anCounts, int nTotal, bool bProportional)
{
    const int nCount = anCounts.GetCount();
    if (nCount == 0)
        return;
    int64_t nSum = 0;
    for (const int n : anCounts)
        nSum += n;
    // Division truncates: {1, 2, 3} with total 11 gives (11 - 6) / 3 = 1, so 2, 3, and the last
    // gets 11 - 5 = 6.
    const int64_t nShare = bProportional ? 0 : (int64_t(nTotal) - nSum) / nCount;
    int64_t nGiven = 0;
    for (int i = 0; i < nCount - 1; ++i) {
        if (!bProportional)
            anCounts[i] = ClampToInt(anCounts[i] + nShare);
        else if (nSum == 0)
            anCounts[i] = 0;
        else
            anCounts[i] = ClampToInt(std::round(double(nTotal) * anCounts[i] / double(nSum)));
        nGiven += anCounts[i];
    }
    anCounts[nCount - 1] = ClampToInt(int64_t(nTotal) - nGiven);
}
