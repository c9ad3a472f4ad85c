/*
 * Compares objects by their IUnknown pointers, since interface pointers to one object can differ.
 */
#include "platform/com/Unknown.h"

bool IsSameComObject(IUnknown* pA, IUnknown* pB)
{
    if (!pA || !pB)
        return pA == pB;
    CComPtr<IUnknown> spA = ComQuery<IUnknown>(pA);
    CComPtr<IUnknown> spB = ComQuery<IUnknown>(pB);
    return spA && spA == spB;
}
