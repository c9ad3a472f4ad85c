#pragma once
// Helpers for the drawing layer's .cpp files: colours, brushes and regions as cairo
// sources and clips. The owners of cairo objects are in CairoHandles.h.
// Thread: the caller holds the surface's lock (a CDcDrawScope).

#include "platform/gdi/DcObject.h"

struct _cairo;

// An opaque (or dAlpha) colour as the cairo source.
void SetSourceColor(_cairo* pCairo, COLORREF cr, double dAlpha = 1.0);
// The brush as the cairo source: its colour, the DC brush colour for DC_BRUSH, or its
// pattern tiled from the DC's brush origin. False for a null brush (nothing to fill).
bool SetSourceBrush(CDcDrawScope& scope, const CGdiBrush& brush);
// The colour a pen draws with (the DC pen colour for DC_PEN).
COLORREF PenColor(const CDcDrawScope& scope, const CGdiPen& pen);
// Adds the region's rectangles to the current path (cairo coordinates).
void AppendRegionPath(_cairo* pCairo, const CRegion& region);
