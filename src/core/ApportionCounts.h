#pragma once
// Shares a total out among the elements of an array.

#include "core/DynArray.h"

// Proportional: every element but the last becomes round(total x element / sum), halves away
// from zero, and the last takes what is left. A sum of 0 gives no proportion: the others
// become 0 and the last takes the total. Otherwise (total - sum) / count is added to every
// element but the last, and the last takes the rest. An empty array is left alone.
void ApportionCounts(CDynArray<int>& anCounts, int nTotal, bool bProportional);
