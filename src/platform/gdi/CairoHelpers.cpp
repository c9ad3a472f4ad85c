/*
 * Translates GDI colours, brushes and regions into state on a cairo context, leaving the fill,
 * stroke or clip to the caller. The source setters replace the current source, while
 * AppendRegionPath only extends the current path.
 */
#include "platform/gdi/CairoHelpers.h"

#include <cairo.h>

#include "platform/gdi/CairoHandles.h"

void SetSourceColor(cairo_t* pCairo, COLORREF cr, double dAlpha)
{
    cairo_set_source_rgba(pCairo, GetRValue(cr) / 255.0, GetGValue(cr) / 255.0, GetBValue(cr) / 255.0, dAlpha);
}

bool SetSourceBrush(CDcDrawScope& scope, const CGdiBrush& brush)
{
    cairo_t* pCairo = scope.Cairo();
    if (brush.m_nStyle == BS_NULL)
        return false;
    if (brush.m_nStyle == BS_PATTERN && brush.m_spPattern) {
        // cairo_set_source takes its own reference, so this owner can let go on return.
        CCairoPatternPtr spPattern(cairo_pattern_create_for_surface(brush.m_spPattern->Cairo()));
        cairo_pattern_set_extend(spPattern.get(), CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(spPattern.get(), CAIRO_FILTER_NEAREST);
        // The brush origin is in device coordinates; user space is logical.
        const POINT ptBrush = scope.Dc().m_state.ptBrushOrg;
        const POINT ptViewport = scope.Dc().m_state.ptViewportOrg;
        cairo_matrix_t matrix;
        // A pattern matrix maps user space to pattern space, hence the negated offset: brush
        // origin 10 and viewport origin 4 give -6, so logical x = 6 samples pattern column 0.
        cairo_matrix_init_translate(&matrix, -(ptBrush.x - ptViewport.x), -(ptBrush.y - ptViewport.y));
        cairo_pattern_set_matrix(spPattern.get(), &matrix);
        cairo_set_source(pCairo, spPattern.get());
        return true;
    }
    // A pattern brush without a pattern surface also ends up here and uses its colour.
    SetSourceColor(pCairo, brush.m_bDcBrush ? scope.Dc().m_state.crDcBrush : brush.m_crColor);
    return true;
}

COLORREF PenColor(const CDcDrawScope& scope, const CGdiPen& pen)
{
    return pen.m_bDcPen ? scope.Dc().m_state.crDcPen : pen.m_crColor;
}

void AppendRegionPath(cairo_t* pCairo, const CRegion& region)
{
    cairo_region_t* pRegion = region.Native();
    const int nRects = cairo_region_num_rectangles(pRegion);
    for (int i = 0; i < nRects; ++i) {
        cairo_rectangle_int_t rc;
        cairo_region_get_rectangle(pRegion, i, &rc);
        cairo_rectangle(pCairo, rc.x, rc.y, rc.width, rc.height);
    }
}
