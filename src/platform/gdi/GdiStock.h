#pragma once
// Stock objects without a GetStockObject index, and the default state of a new DC.
// Thread: any.

#include "platform/gdi/WinGdi.h"

class CDeviceContext;

// The 1 x 1 bitmap every new memory DC starts with (a stock object, selectable into any
// number of DCs).
HGDIOBJ GetDefaultMemoryBitmap();
// Selects the stock pen, brush and font of a new DC.
void InitDcState(CDeviceContext& dc);
