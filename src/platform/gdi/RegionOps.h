#pragma once
// Small region helpers shared by the drawing code (clipping combines regions the way
// CombineRgn does).
// Thread: any (they work on the caller's values).

#include "platform/gdi/Region.h"
#include "platform/gdi/WinGdi.h"

// The rectangle with its corners ordered, as rectangle arguments are taken.
RECT NormalizedRect(int nLeft, int nTop, int nRight, int nBottom);
// Applies an RGN_ mode to region with other (RGN_COPY: region becomes other). False for
// an unknown mode, region then unchanged.
bool ApplyRegionMode(CRegion& region, const CRegion& other, int nMode);
