/*
 * Implements GDI drawing calls on top of cairo: pen and brush creation, lines, shapes, fills,
 * gradients, edges and single pixels. A drawing call checks its arguments, opens a CDcDrawScope
 * for the device context and passes it to helpers that read the selected pen, brush and modes from
 * the context's state. Solid work becomes a cairo path that is filled or stroked; results that
 * depend on the pixels already there go through ForEachPixel, which edits surface memory directly.
 * Thin lines are worked out pixel by pixel and merged into rectangles, so both routes can take
 * them. Cairo settings are changed inside a CCairoSaveScope.
 */
#include "platform/gdi/Drawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/base/Rect.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/CairoHandles.h"
#include "platform/gdi/CairoHelpers.h"
#include "platform/gdi/RegionOps.h"
#include "platform/gdi/SysColors.h"

namespace {

// ---- Pixels

// Calls fn(premultiplied pixel) for each pixel of a logical region inside the clip.
template <typename Fn>
void ForEachPixel(CDcDrawScope& scope, CRegion region, Fn fn)
{
    // The region came in by value, so clipping it here leaves the caller's copy alone. After this
    // step the rectangles hold clipped pixels only, and the loops need no bounds tests.
    region.Intersect(scope.Clip());
    if (region.IsEmpty())
        return;
    CGdiSurface& surface = scope.Surface();
    // Cairo requires a flush before its surface memory is touched directly, so that pending
    // drawing lands first, and a dirty mark afterwards, so that it drops anything it cached about
    // the old pixels.
    surface.Flush();
    for (const RECT& rc : region.Rects()) {
        for (int y = rc.top; y < rc.bottom; ++y) {
            // Only the start of a row is mapped to surface coordinates; the pixels after it are
            // reached by advancing the pointer.
            const POINT pt = scope.ToSurface(POINT{rc.left, y});
            uint32_t* pPixel = surface.Row(pt.y) + pt.x;
            for (int x = rc.left; x < rc.right; ++x)
                fn(*pPixel++);
        }
    }
    surface.MarkDirty();
}

// The colour inverted, alpha kept: in premultiplied form each channel becomes alpha - c.
uint32_t InvertPremultiplied(uint32_t nPixel)
{
    const uint32_t a = nPixel >> 24;
    // Alpha is copied into all three colour bytes so that one subtraction handles them together. A
    // premultiplied channel is at most alpha, so no byte borrows from its neighbour. With alpha
    // 0x80, a channel of 0x30 becomes 0x50, and a second call brings back 0x30.
    const uint32_t nAlphaSpread = (a << 16) | (a << 8) | a;
    return (a << 24) | (nAlphaSpread - (nPixel & 0x00FFFFFF));
}

// A binary raster operation (R2_) of a pen colour and a pixel. Bit (2 * pen + dest) of
// nRop2 - 1 is the result for those input bits.
uint32_t ApplyRop2(int nRop2, uint32_t nPen, uint32_t nPixel)
{
    // The operation works on plain colour bits, so the pixel is unpremultiplied first and
    // premultiplied again at the end.
    const uint32_t nDest = UnpremultiplyArgb(nPixel) & 0x00FFFFFF;
    // R2_COPYPEN is 13, giving table 12 (binary 1100): cases 2 and 3 are set, so the result is the
    // pen. R2_XORPEN is 7, giving 6 (0110): cases 1 and 2 are set, where exactly one of the inputs
    // is 1.
    const uint32_t nTable = static_cast<uint32_t>(nRop2 - 1);
    uint32_t nResult = 0;
    // Each set table bit adds the bit positions where pen and destination have that combination of
    // values. The four cases never overlap, so OR can gather them.
    for (uint32_t nCase = 0; nCase < 4; ++nCase) {
        if (!((nTable >> nCase) & 1))
            continue;
        const uint32_t nPenBits = (nCase & 2) ? nPen : ~nPen;
        const uint32_t nDestBits = (nCase & 1) ? nDest : ~nDest;
        nResult |= nPenBits & nDestBits;
    }
    // Modes that ignore the destination paint opaque pixels; the others keep its alpha.
    const bool bUsesDest = ((nTable ^ (nTable >> 1)) & 0x5) != 0;
    // The destination matters when bit 0 differs from bit 1 or bit 2 from bit 3, that is, when
    // flipping the destination bit changes the result. Table 12 gives 0 and paints opaque; table 6
    // gives 5 and keeps the pixel's alpha.
    const uint32_t nAlpha = bUsesDest ? (nPixel >> 24) : 255;
    return PremultiplyArgb((nAlpha << 24) | (nResult & 0x00FFFFFF));
}

// Puts all rectangles into one path and fills it once, replacing pixels instead of blending. The
// rectangles may overlap, since they share one colour and, when not inverted, one winding
// direction. The DC's mix mode is not consulted here; DrawRects does that.
void FillRectsWithColor(CDcDrawScope& scope, std::span<const RECT> arc, COLORREF cr)
{
    cairo_t* pCairo = scope.Cairo();
    const CCairoSaveScope save(pCairo);
    cairo_set_antialias(pCairo, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(pCairo, CAIRO_OPERATOR_SOURCE);
    SetSourceColor(pCairo, cr);
    for (const RECT& rc : arc)
        cairo_rectangle(pCairo, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    cairo_fill(pCairo);
}

// Pixels in the pen's mix mode: plain copies go through cairo, the rest pixel by pixel.
void DrawRects(CDcDrawScope& scope, std::span<const RECT> arc, COLORREF cr)
{
    const int nRop2 = scope.Dc().m_state.nRop2;
    if (nRop2 == R2_COPYPEN) {
        FillRectsWithColor(scope, arc, cr);
        return;
    }
    // ApplyRop2 combines colour bits only and chooses the alpha itself, so the pen's alpha byte is
    // removed.
    const uint32_t nPen = ArgbFromColorRef(cr) & 0x00FFFFFF;
    ForEachPixel(scope, CRegion::FromRects(std::vector<RECT>(arc.begin(), arc.end())),
                 [nRop2, nPen](uint32_t& nPixel) { nPixel = ApplyRop2(nRop2, nPen, nPixel); });
}

// Fills the current path with a brush, as copied pixels (no antialiasing).
bool FillPathWithBrush(CDcDrawScope& scope, const CGdiBrush& brush, cairo_antialias_t eAntialias,
                       cairo_operator_t eOperator)
{
    cairo_t* pCairo = scope.Cairo();
    if (!SetSourceBrush(scope, brush)) {
        // The current path is not part of what cairo saves and restores. Left in place, it would
        // be joined to whatever the next call draws.
        cairo_new_path(pCairo);
        return false;
    }
    cairo_set_antialias(pCairo, eAntialias);
    cairo_set_operator(pCairo, eOperator);
    cairo_fill(pCairo);
    return true;
}

// Paints with the brush's pixels copied over the old ones. The save scope puts back the source,
// antialiasing and operator that FillPathWithBrush changes.
void FillRegionWithBrush(CDcDrawScope& scope, const CRegion& region, const CGdiBrush& brush)
{
    cairo_t* pCairo = scope.Cairo();
    const CCairoSaveScope save(pCairo);
    AppendRegionPath(pCairo, region);
    FillPathWithBrush(scope, brush, CAIRO_ANTIALIAS_NONE, CAIRO_OPERATOR_SOURCE);
}

// The returned shared pointer keeps the brush alive for the whole drawing call, even if its handle
// is deleted meanwhile. It is null when the lookup finds no brush, which callers must test.
std::shared_ptr<CGdiBrush> FindBrush(HBRUSH hBrush)
{
    return CGdiObjectTable::FindAs<CGdiBrush>(ResolveBrushValue(hBrush), EGdiKind::Brush);
}

// ---- Lines

std::span<const int> DashPattern(int nStyle)
{
    // Lengths in pixels, alternately drawn and skipped, starting with drawn. Each list has an even
    // number of entries, so the pattern repeats cleanly: a dash is 18 on and 6 off, a cycle of 24.
    // The arrays are static because the returned span only points at them.
    static const int kDash[] = {18, 6};
    static const int kDot[] = {3, 3};
    static const int kDashDot[] = {9, 6, 3, 6};
    static const int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (nStyle) {
    case PS_DASH:
        return kDash;
    case PS_DOT:
        return kDot;
    case PS_DASHDOT:
        return kDashDot;
    case PS_DASHDOTDOT:
        return kDashDotDot;
    default:
        // An empty span means an unbroken line. Solid and inside-frame pens end up here.
        return {};
    }
}

// One pixel of a thin line together with its distance along the line. Pixels cut off by the bounds
// still count towards the index, so clipping does not shift the dashes.
struct SLinePixel {
    POINT pt;
    int64_t nIndex; // steps from the start point, for the dash pattern
};

// Left and top belong to the rectangle, right and bottom do not.
bool Inside(const RECT& rc, POINT pt)
{
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

// The pixels of an axis-aligned line inside rcBounds, computed rather than walked so that
// far-away end points cost nothing.
std::vector<SLinePixel> StraightLinePixels(POINT a, POINT b, const RECT& rcBounds)
{
    std::vector<SLinePixel> aPixels;
    const bool bHorizontal = a.y == b.y;
    // The coordinate that stays the same along the line. If it lies outside the bounds, no pixel
    // can be visible.
    const LONG nFixed = bHorizontal ? a.y : a.x;
    if (nFixed < (bHorizontal ? rcBounds.top : rcBounds.left) ||
        nFixed >= (bHorizontal ? rcBounds.bottom : rcBounds.right))
        return aPixels;
    // Positions are widened to 64 bits because the difference of two 32-bit coordinates may not
    // fit in 32 bits.
    const int64_t nStart = bHorizontal ? a.x : a.y;
    const int64_t nEnd = bHorizontal ? b.x : b.y; // not drawn
    // When both ends are equal the step is -1 but the length is 0, so the last index becomes -1
    // and nothing is produced.
    const int64_t nStep = nEnd > nStart ? 1 : -1;
    const int64_t nLow = bHorizontal ? rcBounds.left : rcBounds.top;
    const int64_t nHigh = (bHorizontal ? rcBounds.right : rcBounds.bottom) - 1;
    // The range of steps i (0 <= i < |end - start|) whose position start + i * step is in [low, high].
    const int64_t nLength = (nEnd - nStart) * nStep;
    // Going from 5 to -3 within [0, 10) gives step -1 and length 8. The first index is 5 - 9 = -4,
    // raised to 0, and the last is 5 - 0 = 5, already below 7. The result is positions 5 down to 0
    // with indices 0 to 5.
    int64_t nFirst = nStep > 0 ? nLow - nStart : nStart - nHigh;
    int64_t nLast = nStep > 0 ? nHigh - nStart : nStart - nLow;
    nFirst = std::max<int64_t>(nFirst, 0);
    nLast = std::min<int64_t>(nLast, nLength - 1);
    for (int64_t i = nFirst; i <= nLast; ++i) {
        const LONG nPos = static_cast<LONG>(nStart + i * nStep);
        aPixels.push_back(SLinePixel{bHorizontal ? POINT{nPos, nFixed} : POINT{nFixed, nPos}, i});
    }
    return aPixels;
}

// The pixels of a 1-pixel line from a up to, not including, b, that lie inside rcBounds.
std::vector<SLinePixel> LinePixels(POINT a, POINT b, const RECT& rcBounds)
{
    if (a.x == b.x || a.y == b.y)
        return StraightLinePixels(a, b, rcBounds);
    std::vector<SLinePixel> aPixels;
    // A line wholly to one side of the bounds is dropped before the walk, which would otherwise
    // visit all its pixels.
    if (std::max(a.x, b.x) < rcBounds.left || std::min(a.x, b.x) >= rcBounds.right ||
        std::max(a.y, b.y) < rcBounds.top || std::min(a.y, b.y) >= rcBounds.bottom)
        return aPixels;
    // Bresenham's method: dx is kept positive and dy negative, and nError tells which axis is due
    // for a step. From (0,0) to (3,1) it starts at 3 - 1 = 2 and yields (0,0), (1,0) and (2,1);
    // the end point (3,1) stops the loop undrawn.
    const int64_t dx = std::abs(int64_t{b.x} - a.x);
    const int64_t dy = -std::abs(int64_t{b.y} - a.y);
    const int sx = a.x < b.x ? 1 : -1;
    const int sy = a.y < b.y ? 1 : -1;
    int64_t nError = dx + dy;
    POINT pt = a;
    for (int64_t i = 0; pt.x != b.x || pt.y != b.y; ++i) {
        if (Inside(rcBounds, pt)) {
            aPixels.push_back(SLinePixel{pt, i});
        } else if (!aPixels.empty()) {
            break; // a line leaves a rectangle once
        }
        // Both tests use this one value, taken before nError changes, so a single pass can step in
        // x and in y and so move diagonally.
        const int64_t e2 = 2 * nError;
        if (e2 >= dy) {
            nError += dy;
            pt.x += sx;
        }
        if (e2 <= dx) {
            nError += dx;
            pt.y += sy;
        }
    }
    return aPixels;
}

// Adds a pixel to a list of rectangles, growing the last one when the pixel continues its row
// or column.
void AddPixel(std::vector<RECT>& arc, POINT pt)
{
    if (!arc.empty()) {
        RECT& rc = arc.back();
        // A single pixel counts as both a row and a column, so the second pixel decides the
        // direction. Both ends are tested for contact because lines may run left or up. The pixels
        // (0,0), (1,0), (2,1) become {0,0,2,1} and {2,1,3,2}.
        const bool bRow = rc.bottom - rc.top == 1 && pt.y == rc.top;
        const bool bColumn = rc.right - rc.left == 1 && pt.x == rc.left;
        if (bRow && (pt.x == rc.right || pt.x == rc.left - 1)) {
            rc.left = std::min(rc.left, pt.x);
            rc.right = std::max(rc.right, pt.x + 1);
            return;
        }
        if (bColumn && (pt.y == rc.bottom || pt.y == rc.top - 1)) {
            rc.top = std::min(rc.top, pt.y);
            rc.bottom = std::max(rc.bottom, pt.y + 1);
            return;
        }
    }
    arc.push_back(RECT{pt.x, pt.y, pt.x + 1, pt.y + 1});
}

// Splits the visible pixels into drawn and gap lists, then paints each list with one call. The
// dash pattern starts afresh at point a, so each segment of a longer outline begins with a dash.
void DrawThinLine(CDcDrawScope& scope, const CGdiPen& pen, POINT a, POINT b)
{
    const std::span<const int> anDashes = DashPattern(pen.m_nStyle);
    // The total length of one repeat; 0 means the pen has no gaps.
    int nCycle = 0;
    for (int n : anDashes)
        nCycle += n;
    std::vector<RECT> arcPen;
    std::vector<RECT> arcGap;
    for (const SLinePixel& pixel : LinePixels(a, b, scope.Clip().Bounds())) {
        bool bOn = true;
        if (nCycle > 0) {
            // The remainder is below the cycle length, so the loop stops inside the array. For
            // PS_DASHDOT, index 20 loses 9, 6 and 3, leaving 2 in entry 3; odd entries are gaps.
            int nPos = static_cast<int>(pixel.nIndex % nCycle);
            size_t nDash = 0;
            while (nPos >= anDashes[nDash])
                nPos -= anDashes[nDash++];
            bOn = nDash % 2 == 0;
        }
        AddPixel(bOn ? arcPen : arcGap, pixel.pt);
    }
    const SDcState& state = scope.Dc().m_state;
    DrawRects(scope, arcPen, PenColor(scope, pen));
    // Styled cosmetic pens fill their gaps with the background colour in opaque mode.
    if (!arcGap.empty() && state.nBkMode == OPAQUE)
        DrawRects(scope, arcGap, state.crBk);
}

// Strokes the path the caller has just built on the scope's context and uses it up. Round caps
// carry the line half a pen width past its end points, so here the end point is covered, unlike
// with a thin pen.
void StrokeWidePath(CDcDrawScope& scope, const CGdiPen& pen)
{
    cairo_t* pCairo = scope.Cairo();
    const CCairoSaveScope save(pCairo);
    cairo_set_antialias(pCairo, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(pCairo, pen.m_nWidth);
    cairo_set_line_cap(pCairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(pCairo, CAIRO_LINE_JOIN_ROUND);
    SetSourceColor(pCairo, PenColor(scope, pen));
    cairo_stroke(pCairo);
}

// CreatePen raises widths to at least 1, so for its pens this means exactly one pixel.
bool IsThinPen(const CGdiPen& pen)
{
    return pen.m_nWidth <= 1;
}

void DrawLine(CDcDrawScope& scope, POINT a, POINT b)
{
    const CGdiPen& pen = *scope.Dc().m_state.spPen;
    if (pen.m_nStyle == PS_NULL)
        return;
    if (IsThinPen(pen)) {
        DrawThinLine(scope, pen, a, b);
        return;
    }
    // Integer coordinates in cairo lie on pixel corners. Adding 0.5 centres the stroke on the
    // pixel that the GDI coordinate names.
    cairo_move_to(scope.Cairo(), a.x + 0.5, a.y + 0.5);
    cairo_line_to(scope.Cairo(), b.x + 0.5, b.y + 0.5);
    StrokeWidePath(scope, pen);
}

// The pen's outline of a closed polygon.
void DrawClosedOutline(CDcDrawScope& scope, std::span<const POINT> aPoints)
{
    const CGdiPen& pen = *scope.Dc().m_state.spPen;
    if (pen.m_nStyle == PS_NULL || aPoints.empty())
        return;
    if (IsThinPen(pen)) {
        // A thin line leaves out its end point, which is the start of the next edge, so
        // neighbouring edges do not both paint their shared corner. That matters in mix modes such
        // as XOR, where painting twice would undo the first. The modulo joins the last point to
        // the first.
        for (size_t i = 0; i < aPoints.size(); ++i)
            DrawThinLine(scope, pen, aPoints[i], aPoints[(i + 1) % aPoints.size()]);
        return;
    }
    cairo_t* pCairo = scope.Cairo();
    cairo_move_to(pCairo, aPoints[0].x + 0.5, aPoints[0].y + 0.5);
    for (const POINT& pt : aPoints.subspan(1))
        cairo_line_to(pCairo, pt.x + 0.5, pt.y + 0.5);
    cairo_close_path(pCairo);
    StrokeWidePath(scope, pen);
}

// ---- Shapes

// A wide pen's band around [l, r) x [t, b): ordinary pens straddle the edge, inside-frame
// pens stay within it.
void DrawWideFrame(CDcDrawScope& scope, const RECT& rc, const CGdiPen& pen)
{
    // A 5-pixel pen reaches 2 pixels outside the rectangle and 3 inside, and a 4-pixel pen 1
    // outside and 3 inside. Rectangle computes its fill inset with the same split, so fill and
    // frame meet without a gap.
    const int nOut = pen.m_nStyle == PS_INSIDEFRAME ? 0 : (pen.m_nWidth - 1) / 2;
    const RECT rcOuter{rc.left - nOut, rc.top - nOut, rc.right + nOut, rc.bottom + nOut};
    CRegion frame(rcOuter);
    frame.Subtract(RECT{rcOuter.left + pen.m_nWidth, rcOuter.top + pen.m_nWidth, rcOuter.right - pen.m_nWidth,
                        rcOuter.bottom - pen.m_nWidth});
    cairo_t* pCairo = scope.Cairo();
    const CCairoSaveScope save(pCairo);
    AppendRegionPath(pCairo, frame);
    cairo_set_antialias(pCairo, CAIRO_ANTIALIAS_NONE);
    SetSourceColor(pCairo, PenColor(scope, pen));
    cairo_fill(pCairo);
}

// The box a smooth shape's outline is centred on, so that the pen stays inside [l, r) x [t, b).
struct SShapeBox {
    double x, y, w, h;
};

// Insets by half the pen on each side. For a rectangle from 0 to 10 and a pen of 4, the box starts
// at 2 and is 6 wide, so the stroke covers 0 to 10. A pen wider than the rectangle gives size 0,
// not a negative one.
SShapeBox OutlineBox(const RECT& rc, double dPenWidth)
{
    const double dInset = dPenWidth / 2;
    return SShapeBox{rc.left + dInset, rc.top + dInset, std::max(0.0, rc.right - rc.left - dPenWidth),
                     std::max(0.0, rc.bottom - rc.top - dPenWidth)};
}

void AppendEllipse(cairo_t* pCairo, const SShapeBox& box)
{
    // Scaling by zero would give cairo a matrix it cannot invert and put the context into an error
    // state.
    if (box.w <= 0 || box.h <= 0)
        return;
    // Only the matrix is restored at the end; the path stays. The later stroke therefore runs
    // without the scale and keeps the same pen width all round.
    const CCairoSaveScope save(pCairo);
    cairo_translate(pCairo, box.x + box.w / 2, box.y + box.h / 2);
    cairo_scale(pCairo, box.w / 2, box.h / 2);
    cairo_new_sub_path(pCairo);
    cairo_arc(pCairo, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(pCairo);
}

void AppendRoundRect(cairo_t* pCairo, const SShapeBox& box, double rx, double ry)
{
    // Radii are limited to half the box so that opposite corners cannot overlap. At the limit on
    // both axes the shape is an ellipse.
    rx = std::min(rx, box.w / 2);
    ry = std::min(ry, box.h / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(pCairo, box.x, box.y, box.w, box.h);
        return;
    }
    // Centre and start angle of each corner, clockwise from the top right. With y pointing down,
    // -pi/2 is straight up. The order matters: cairo_arc adds a line from the current point to the
    // start of its arc, which draws the right, bottom and left sides, and closing the path adds
    // the top.
    const double aCorners[4][3] = {{box.x + box.w - rx, box.y + ry, -M_PI / 2},
                                   {box.x + box.w - rx, box.y + box.h - ry, 0},
                                   {box.x + rx, box.y + box.h - ry, M_PI / 2},
                                   {box.x + rx, box.y + ry, M_PI}};
    cairo_new_sub_path(pCairo);
    for (const auto& corner : aCorners) {
        const CCairoSaveScope save(pCairo);
        cairo_translate(pCairo, corner[0], corner[1]);
        cairo_scale(pCairo, rx, ry);
        cairo_arc(pCairo, 0, 0, 1, corner[2], corner[2] + M_PI / 2);
    }
    cairo_close_path(pCairo);
}

// Fills a smooth shape with the brush and outlines it with the pen (antialiased).
template <typename AppendFn>
void DrawSmoothShape(CDcDrawScope& scope, const RECT& rc, AppendFn append)
{
    const SDcState& state = scope.Dc().m_state;
    const CGdiPen& pen = *state.spPen;
    cairo_t* pCairo = scope.Cairo();
    const CCairoSaveScope save(pCairo);
    if (pen.m_nStyle == PS_NULL) {
        // Without a pen the shape is one pixel smaller, as the pen's right and bottom edge would be.
        append(pCairo, OutlineBox(RECT{rc.left, rc.top, rc.right - 1, rc.bottom - 1}, 0));
        FillPathWithBrush(scope, *state.spBrush, CAIRO_ANTIALIAS_DEFAULT, CAIRO_OPERATOR_OVER);
        return;
    }
    const double dWidth = std::max(1, pen.m_nWidth);
    // The append function only adds to the path. The same path then serves for both the fill and
    // the outline.
    append(pCairo, OutlineBox(rc, dWidth));
    // The fill has to keep the path for the stroke below. With a brush that gives no source, the
    // fill is skipped and the outline is still drawn.
    if (SetSourceBrush(scope, *state.spBrush))
        cairo_fill_preserve(pCairo);
    SetSourceColor(pCairo, PenColor(scope, pen));
    cairo_set_line_width(pCairo, dWidth);
    // Only one-pixel pens show their dash pattern; wider ones are stroked unbroken.
    if (const std::span<const int> anDashes = DashPattern(pen.m_nStyle); !anDashes.empty() && dWidth <= 1) {
        std::vector<double> adDashes(anDashes.begin(), anDashes.end());
        cairo_set_dash(pCairo, adDashes.data(), static_cast<int>(adDashes.size()), 0);
    }
    cairo_stroke(pCairo);
}

// Runs fn inside a drawing scope. FALSE means that the handle names no device context. A context
// whose scope is not valid still gives TRUE although fn never ran, so callers must not count on
// fn's side effects.
BOOL WithScope(HDC hdc, const auto& fn)
{
    if (!CDeviceContext::Find(hdc))
        return FALSE;
    CDcDrawScope scope(hdc);
    if (scope.IsValid())
        fn(scope);
    return TRUE;
}

// ---- Gradients

double Channel(COLOR16 n)
{
    // Only the high byte counts: 0xFF00 becomes 255 and so 1.0.
    return (n >> 8) / 255.0;
}

void AddStop(cairo_pattern_t* pPattern, double dOffset, const TRIVERTEX& v)
{
    cairo_pattern_add_color_stop_rgba(pPattern, dOffset, Channel(v.Red), Channel(v.Green), Channel(v.Blue),
                                      Channel(v.Alpha));
}

// Callers that only want colours leave every vertex's alpha at 0; premultiplied pixels
// cannot keep a colour under alpha 0, so such a gradient is drawn opaque.
std::vector<TRIVERTEX> WithAlphaForColourOnly(const TRIVERTEX* pVertices, ULONG nVertices)
{
    // Works on a copy of the same size, so the caller's array is untouched and the mesh indices
    // stay valid. One non-zero alpha anywhere in the array is enough to leave all values as given.
    std::vector<TRIVERTEX> aVertices(pVertices, pVertices + nVertices);
    if (std::all_of(aVertices.begin(), aVertices.end(), [](const TRIVERTEX& v) { return v.Alpha == 0; })) {
        for (TRIVERTEX& v : aVertices)
            v.Alpha = 0xFF00;
    }
    return aVertices;
}

void FillGradientRect(CDcDrawScope& scope, TRIVERTEX v1, TRIVERTEX v2, bool bVertical)
{
    // A pointer to member selects the axis along which the colour changes, so one body serves both
    // directions.
    const LONG TRIVERTEX::*pAlong = bVertical ? &TRIVERTEX::y : &TRIVERTEX::x;
    // The vertices are swapped whole, so each colour stays with its end. NormalizedRect then sorts
    // out the other axis, which has no influence on the colour.
    if (v1.*pAlong > v2.*pAlong)
        std::swap(v1, v2);
    const RECT rc = NormalizedRect(v1.x, v1.y, v2.x, v2.y);
    if (IsRectEmptyValue(rc))
        return;
    // From the centre of the first pixel to the centre of the last, so both ends are exact.
    const double dStart = v1.*pAlong + 0.5;
    // For x from 0 to 100 the gradient runs from 0.5 to 99.5, the centres of pixels 0 and 99. A
    // rectangle one pixel long has both ends at the same place, and then both stops take the first
    // colour.
    const double dEnd = v2.*pAlong - 0.5;
    cairo_t* pCairo = scope.Cairo();
    CCairoPatternPtr spPattern(bVertical ? cairo_pattern_create_linear(0, dStart, 0, dEnd)
                                         : cairo_pattern_create_linear(dStart, 0, dEnd, 0));
    AddStop(spPattern.get(), 0, v1);
    AddStop(spPattern.get(), 1, dEnd > dStart ? v2 : v1);
    cairo_pattern_set_extend(spPattern.get(), CAIRO_EXTEND_PAD);
    const CCairoSaveScope save(pCairo);
    cairo_set_antialias(pCairo, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(pCairo, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(pCairo, spPattern.get());
    cairo_rectangle(pCairo, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    cairo_fill(pCairo);
}

void FillGradientTriangle(CDcDrawScope& scope, const TRIVERTEX* apVertices[3])
{
    cairo_t* pCairo = scope.Cairo();
    CCairoPatternPtr spMesh(cairo_pattern_create_mesh());
    // The corners are numbered in the order of the move and line calls, which is why the colour
    // loop can use the same index. Ending the patch closes its open side.
    cairo_mesh_pattern_begin_patch(spMesh.get());
    cairo_mesh_pattern_move_to(spMesh.get(), apVertices[0]->x, apVertices[0]->y);
    cairo_mesh_pattern_line_to(spMesh.get(), apVertices[1]->x, apVertices[1]->y);
    cairo_mesh_pattern_line_to(spMesh.get(), apVertices[2]->x, apVertices[2]->y);
    for (unsigned i = 0; i < 3; ++i) {
        const TRIVERTEX& v = *apVertices[i];
        cairo_mesh_pattern_set_corner_color_rgba(spMesh.get(), i, Channel(v.Red), Channel(v.Green), Channel(v.Blue),
                                                 Channel(v.Alpha));
    }
    cairo_mesh_pattern_end_patch(spMesh.get());
    const CCairoSaveScope save(pCairo);
    cairo_set_antialias(pCairo, CAIRO_ANTIALIAS_NONE);
    cairo_move_to(pCairo, apVertices[0]->x, apVertices[0]->y);
    cairo_line_to(pCairo, apVertices[1]->x, apVertices[1]->y);
    cairo_line_to(pCairo, apVertices[2]->x, apVertices[2]->y);
    cairo_close_path(pCairo);
    // The clip gives the triangle hard pixel edges. It also confines the paint: the mesh is
    // transparent outside its patch, and the SOURCE operator would otherwise erase the pixels
    // around the triangle.
    cairo_clip(pCairo);
    cairo_set_operator(pCairo, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(pCairo, spMesh.get());
    cairo_paint(pCairo);
}

// ---- Edges

struct SEdgeColors {
    COLORREF crTopLeft;
    COLORREF crBottomRight;
};

// One 1-pixel ring of an edge on the chosen sides; the bottom and right lines run the full
// length, over the corners. Moves the chosen sides of rc inwards.
void DrawEdgeRing(CDcDrawScope& scope, RECT& rc, UINT nSides, SEdgeColors colors)
{
    // The two groups are painted one after the other, so the bottom and right colour wins in the
    // corners they share.
    std::vector<RECT> arcTopLeft;
    std::vector<RECT> arcBottomRight;
    if (nSides & BF_LEFT)
        arcTopLeft.push_back(RECT{rc.left, rc.top, rc.left + 1, rc.bottom});
    if (nSides & BF_TOP)
        arcTopLeft.push_back(RECT{rc.left, rc.top, rc.right, rc.top + 1});
    if (nSides & BF_RIGHT)
        arcBottomRight.push_back(RECT{rc.right - 1, rc.top, rc.right, rc.bottom});
    if (nSides & BF_BOTTOM)
        arcBottomRight.push_back(RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom});
    if (!IsRectEmptyValue(rc)) {
        FillRectsWithColor(scope, arcTopLeft, colors.crTopLeft);
        FillRectsWithColor(scope, arcBottomRight, colors.crBottomRight);
    }
    // The sides move even if the rectangle was empty and nothing was painted. With all four sides,
    // {0,0,10,10} becomes {1,1,9,9}, ready for the next ring.
    rc.left += (nSides & BF_LEFT) ? 1 : 0;
    rc.top += (nSides & BF_TOP) ? 1 : 0;
    rc.right -= (nSides & BF_RIGHT) ? 1 : 0;
    rc.bottom -= (nSides & BF_BOTTOM) ? 1 : 0;
}

// The flags are tested in order: BF_MONO wins over BF_FLAT, and both win over the edge type.
// DrawEdge asks only when an outer bit is set, so whatever is not raised here is sunken.
SEdgeColors OuterColors(UINT nEdge, UINT nFlags)
{
    if (nFlags & BF_MONO)
        return {GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME)};
    if (nFlags & BF_FLAT)
        return {GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DSHADOW)};
    if (nEdge & BDR_RAISEDOUTER)
        return {GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW)};
    return {GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHIGHLIGHT)};
}

// Same order of tests as OuterColors. Raised and sunken edges put their lighter colour on opposite
// sides, which gives the impression of depth.
SEdgeColors InnerColors(UINT nEdge, UINT nFlags)
{
    if (nFlags & BF_MONO)
        return {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW)};
    if (nFlags & BF_FLAT)
        return {GetSysColor(COLOR_3DFACE), GetSysColor(COLOR_3DFACE)};
    if (nEdge & BDR_RAISEDINNER)
        return {GetSysColor(COLOR_3DHIGHLIGHT), GetSysColor(COLOR_3DSHADOW)};
    return {GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT)};
}

} // namespace

// ---- Pens and brushes

HPEN CreatePen(int nStyle, int nWidth, COLORREF cr)
{
    // Bits outside the style mask are ignored; a base style beyond PS_INSIDEFRAME is refused.
    const int nBaseStyle = nStyle & PS_STYLE_MASK;
    if (nBaseStyle > PS_INSIDEFRAME)
        return nullptr;
    auto spPen = std::make_shared<CGdiPen>();
    spPen->m_nStyle = nBaseStyle;
    // A width of 0 becomes 1 and a negative width counts as its absolute value.
    spPen->m_nWidth = std::max(1, std::abs(nWidth));
    spPen->m_crColor = cr & 0x00FFFFFF;
    return static_cast<HPEN>(CGdiObjectTable::Insert(std::move(spPen)));
}

HPEN CreatePenIndirect(const LOGPEN* pLogPen)
{
    if (!pLogPen)
        return nullptr;
    return CreatePen(static_cast<int>(pLogPen->lopnStyle), pLogPen->lopnWidth.x, pLogPen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF cr)
{
    auto spBrush = std::make_shared<CGdiBrush>();
    // Only the three colour bytes are kept; flags in the top byte are dropped.
    spBrush->m_crColor = cr & 0x00FFFFFF;
    return static_cast<HBRUSH>(CGdiObjectTable::Insert(std::move(spBrush)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* pLogBrush)
{
    if (!pLogBrush)
        return nullptr;
    switch (pLogBrush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(pLogBrush->lbColor);
    case BS_NULL: {
        auto spBrush = std::make_shared<CGdiBrush>();
        spBrush->m_nStyle = BS_NULL;
        return static_cast<HBRUSH>(CGdiObjectTable::Insert(std::move(spBrush)));
    }
    case BS_PATTERN:
        // For this style the lbHatch field carries a bitmap handle.
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(pLogBrush->lbHatch));
    default:
        return nullptr;
    }
}

HBRUSH CreatePatternBrush(HBITMAP hBitmap)
{
    std::shared_ptr<CGdiSurface> spSource = GetBitmapSurface(hBitmap);
    if (!spSource)
        return nullptr;
    auto spBrush = std::make_shared<CGdiBrush>();
    spBrush->m_nStyle = BS_PATTERN;
    // The brush gets its own copy of the pixels, so later drawing into the bitmap does not change
    // it.
    spBrush->m_spPattern = CGdiSurface::Create(spSource->Width(), spSource->Height());
    if (!spBrush->m_spPattern)
        return nullptr;
    {
        // The lock keeps the source steady during the copy. The new surface needs none, as no
        // other code can reach it yet.
        std::lock_guard lock(spSource->Mutex());
        spBrush->m_spPattern->CopyFrom(*spSource);
    }
    return static_cast<HBRUSH>(CGdiObjectTable::Insert(std::move(spBrush)));
}

// ---- Lines and shapes

BOOL MoveToEx(HDC hdc, int x, int y, POINT* pPrevious)
{
    auto spDc = CDeviceContext::Find(hdc);
    if (!spDc)
        return FALSE;
    // The old position must be handed out before it is overwritten.
    if (pPrevious)
        *pPrevious = spDc->m_state.ptCurrent;
    spDc->m_state.ptCurrent = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    auto spDc = CDeviceContext::Find(hdc);
    if (!spDc)
        return FALSE;
    // The start is saved before the position moves. The position is updated first, so it changes
    // even when the scope turns out not to be drawable.
    const POINT ptFrom = spDc->m_state.ptCurrent;
    spDc->m_state.ptCurrent = POINT{x, y};
    return WithScope(hdc, [&](CDcDrawScope& scope) { DrawLine(scope, ptFrom, POINT{x, y}); });
}

BOOL Polyline(HDC hdc, const POINT* pPoints, int nCount)
{
    if (!pPoints || nCount < 2)
        return FALSE;
    // The current position is neither used nor moved. With a thin pen the very last point stays
    // undrawn, as each segment excludes its end.
    return WithScope(hdc, [&](CDcDrawScope& scope) {
        for (int i = 1; i < nCount; ++i)
            DrawLine(scope, pPoints[i - 1], pPoints[i]);
    });
}

BOOL Rectangle(HDC hdc, int nLeft, int nTop, int nRight, int nBottom)
{
    const RECT rc = NormalizedRect(nLeft, nTop, nRight, nBottom);
    return WithScope(hdc, [&](CDcDrawScope& scope) {
        const SDcState& state = scope.Dc().m_state;
        const CGdiPen& pen = *state.spPen;
        if (pen.m_nStyle == PS_NULL) {
            // Without a pen the fill stops one pixel short on the right and bottom.
            FillRegionWithBrush(scope, CRegion(RECT{rc.left, rc.top, rc.right - 1, rc.bottom - 1}), *state.spBrush);
            return;
        }
        // Distance from the edge to the inner side of the pen. A 5-pixel pen gives 5 - 2 = 3, or 5
        // for an inside frame; a thin pen gives 1.
        const int nInset = pen.m_nStyle == PS_INSIDEFRAME || IsThinPen(pen) ? pen.m_nWidth
                                                                            : pen.m_nWidth - (pen.m_nWidth - 1) / 2;
        FillRegionWithBrush(scope,
                            CRegion(RECT{rc.left + nInset, rc.top + nInset, rc.right - nInset, rc.bottom - nInset}),
                            *state.spBrush);
        if (IsRectEmptyValue(rc))
            return;
        if (!IsThinPen(pen)) {
            DrawWideFrame(scope, rc, pen);
            return;
        }
        // The right and bottom of a rectangle are exclusive, so the outline runs through the last
        // pixels inside, one less on each.
        const POINT aCorners[] = {
            {rc.left, rc.top}, {rc.right - 1, rc.top}, {rc.right - 1, rc.bottom - 1}, {rc.left, rc.bottom - 1}};
        // Around a shape one pixel thick, the outline would run out and back over the same pixels,
        // and an XOR mode would cancel itself. It is painted as a single rectangle instead.
        if (rc.right - rc.left == 1 || rc.bottom - rc.top == 1) {
            DrawRects(scope, std::span<const RECT>(&rc, 1), PenColor(scope, pen));
            return;
        }
        DrawClosedOutline(scope, aCorners);
    });
}

BOOL Ellipse(HDC hdc, int nLeft, int nTop, int nRight, int nBottom)
{
    const RECT rc = NormalizedRect(nLeft, nTop, nRight, nBottom);
    return WithScope(hdc, [&](CDcDrawScope& scope) { DrawSmoothShape(scope, rc, AppendEllipse); });
}

BOOL RoundRect(HDC hdc, int nLeft, int nTop, int nRight, int nBottom, int nWidth, int nHeight)
{
    const RECT rc = NormalizedRect(nLeft, nTop, nRight, nBottom);
    // The caller gives the full width and height of the corner ellipse; the helper wants radii.
    const double rx = std::abs(nWidth) / 2.0;
    const double ry = std::abs(nHeight) / 2.0;
    return WithScope(hdc, [&](CDcDrawScope& scope) {
        DrawSmoothShape(scope, rc,
                        [rx, ry](cairo_t* pCairo, const SShapeBox& box) { AppendRoundRect(pCairo, box, rx, ry); });
    });
}

BOOL Polygon(HDC hdc, const POINT* pPoints, int nCount)
{
    return PolyPolygon(hdc, pPoints, &nCount, 1);
}

BOOL PolyPolygon(HDC hdc, const POINT* pPoints, const INT* anCounts, int nPolygons)
{
    if (!pPoints || !anCounts || nPolygons <= 0)
        return FALSE;
    // All counts are checked before anything is painted, so a bad entry leaves the surface
    // untouched.
    for (int i = 0; i < nPolygons; ++i) {
        if (anCounts[i] < 2)
            return FALSE;
    }
    return WithScope(hdc, [&](CDcDrawScope& scope) {
        const SDcState& state = scope.Dc().m_state;
        cairo_t* pCairo = scope.Cairo();
        const POINT* pPolygon = pPoints;
        {
            const CCairoSaveScope save(pCairo);
            // All polygons go into one path, so the fill mode also applies between them: in
            // even-odd mode a polygon inside another cuts a hole. The points lie back to back, and
            // pPolygon advances by each count.
            for (int i = 0; i < nPolygons; ++i) {
                cairo_move_to(pCairo, pPolygon[0].x, pPolygon[0].y);
                for (int j = 1; j < anCounts[i]; ++j)
                    cairo_line_to(pCairo, pPolygon[j].x, pPolygon[j].y);
                cairo_close_path(pCairo);
                pPolygon += anCounts[i];
            }
            cairo_set_fill_rule(pCairo,
                                state.nPolyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
            FillPathWithBrush(scope, *state.spBrush, CAIRO_ANTIALIAS_NONE, CAIRO_OPERATOR_SOURCE);
        }
        // The outlines come in a second pass over the points, so that no fill covers them.
        pPolygon = pPoints;
        for (int i = 0; i < nPolygons; ++i) {
            DrawClosedOutline(scope, std::span<const POINT>(pPolygon, static_cast<size_t>(anCounts[i])));
            pPolygon += anCounts[i];
        }
    });
}

// ---- Fills

int FillRect(HDC hdc, const RECT* pRect, HBRUSH hBrush)
{
    auto spBrush = FindBrush(hBrush);
    if (!pRect || !spBrush)
        return 0;
    // The result is TRUE or FALSE returned as an int. An empty rectangle succeeds without
    // painting.
    return WithScope(hdc, [&](CDcDrawScope& scope) {
        if (!IsRectEmptyValue(*pRect))
            FillRegionWithBrush(scope, CRegion(*pRect), *spBrush);
    });
}

int FrameRect(HDC hdc, const RECT* pRect, HBRUSH hBrush)
{
    auto spBrush = FindBrush(hBrush);
    if (!pRect || !spBrush)
        return 0;
    return WithScope(hdc, [&](CDcDrawScope& scope) {
        if (IsRectEmptyValue(*pRect))
            return;
        CRegion frame(*pRect);
        // Removing the rectangle shrunk by one pixel leaves a frame one pixel thick: a 10 by 10
        // rectangle keeps 100 - 64 = 36 pixels.
        frame.Subtract(RECT{pRect->left + 1, pRect->top + 1, pRect->right - 1, pRect->bottom - 1});
        FillRegionWithBrush(scope, frame, *spBrush);
    });
}

BOOL InvertRect(HDC hdc, const RECT* pRect)
{
    if (!pRect)
        return FALSE;
    return WithScope(hdc, [&](CDcDrawScope& scope) {
        ForEachPixel(scope, CRegion(*pRect), [](uint32_t& nPixel) { nPixel = InvertPremultiplied(nPixel); });
    });
}

BOOL FillRgn(HDC hdc, HRGN hRgn, HBRUSH hBrush)
{
    CRegion region;
    auto spBrush = FindBrush(hBrush);
    if (!spBrush || !GetRegionOf(hRgn, region))
        return FALSE;
    return WithScope(hdc, [&](CDcDrawScope& scope) { FillRegionWithBrush(scope, region, *spBrush); });
}

BOOL FrameRgn(HDC hdc, HRGN hRgn, HBRUSH hBrush, int nWidth, int nHeight)
{
    CRegion region;
    auto spBrush = FindBrush(hBrush);
    if (!spBrush || nWidth <= 0 || nHeight <= 0 || !GetRegionOf(hRgn, region))
        return FALSE;
    // The border is what the region loses when shrunk by the width and height on every side.
    CRegion inner = region;
    // A pixel stays in the inner part only if all four shifted copies contain it too. For a span
    // from 0 to 10 and a width of 2, the copies cover 2 to 12 and -2 to 8, which leaves 2 to 8.
    const POINT aShifts[] = {{nWidth, 0}, {-nWidth, 0}, {0, nHeight}, {0, -nHeight}};
    for (const POINT& pt : aShifts) {
        CRegion shifted = region;
        shifted.Offset(pt.x, pt.y);
        inner.Intersect(shifted);
    }
    region.Subtract(inner);
    return WithScope(hdc, [&](CDcDrawScope& scope) { FillRegionWithBrush(scope, region, *spBrush); });
}

BOOL PaintRgn(HDC hdc, HRGN hRgn)
{
    auto spDc = CDeviceContext::Find(hdc);
    if (!spDc)
        return FALSE;
    CRegion region;
    if (!GetRegionOf(hRgn, region))
        return FALSE;
    // The selected brush itself: its handle may already be deleted.
    const std::shared_ptr<CGdiBrush> spBrush = spDc->m_state.spBrush;
    return WithScope(hdc, [&](CDcDrawScope& scope) { FillRegionWithBrush(scope, region, *spBrush); });
}

BOOL PatBlt(HDC hdc, int x, int y, int nWidth, int nHeight, DWORD nRop)
{
    // A negative width or height extends to the left or upwards, so the corners are put in order
    // first.
    const RECT rc = NormalizedRect(x, y, x + nWidth, y + nHeight);
    switch (nRop) {
    case PATCOPY:
        return WithScope(
            hdc, [&](CDcDrawScope& scope) { FillRegionWithBrush(scope, CRegion(rc), *scope.Dc().m_state.spBrush); });
    case PATINVERT:
        return WithScope(hdc, [&](CDcDrawScope& scope) {
            const CGdiBrush& brush = *scope.Dc().m_state.spBrush;
            if (brush.m_nStyle == BS_NULL)
                return;
            // The DC brush has no fixed colour of its own; its colour is read from the context at
            // drawing time.
            const COLORREF cr = brush.m_bDcBrush ? scope.Dc().m_state.crDcBrush : brush.m_crColor;
            const uint32_t nPattern = ArgbFromColorRef(cr) & 0x00FFFFFF;
            // The raster code decides the operation here, whatever mix mode the context has
            // selected.
            ForEachPixel(scope, CRegion(rc),
                         [nPattern](uint32_t& nPixel) { nPixel = ApplyRop2(R2_XORPEN, nPattern, nPixel); });
        });
    case DSTINVERT:
        return InvertRect(hdc, &rc);
    case BLACKNESS:
    case WHITENESS:
        return WithScope(hdc, [&](CDcDrawScope& scope) {
            FillRectsWithColor(scope, std::span<const RECT>(&rc, 1),
                               nRop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255));
        });
    default:
        return FALSE;
    }
}

// ---- Pixels

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF cr)
{
    // The scope is opened directly, not through WithScope, because an undrawable context has to be
    // reported as CLR_INVALID.
    CDcDrawScope scope(hdc);
    if (!scope.IsValid() || !scope.Clip().Contains(x, y))
        return CLR_INVALID;
    // With the top byte cleared, the returned colour can never equal CLR_INVALID. SetPixelV relies
    // on this to tell success from failure.
    cr &= 0x00FFFFFF;
    ForEachPixel(scope, CRegion(RECT{x, y, x + 1, y + 1}), [cr](uint32_t& nPixel) { nPixel = ArgbFromColorRef(cr); });
    return cr;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF cr)
{
    return SetPixel(hdc, x, y, cr) != CLR_INVALID ? TRUE : FALSE;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    CDcDrawScope scope(hdc);
    if (!scope.IsValid() || !scope.Clip().Contains(x, y))
        return CLR_INVALID;
    // The clip test uses logical coordinates, the surface its own, so the point is converted only
    // after the test.
    const POINT pt = scope.ToSurface(POINT{x, y});
    return ColorRefFromArgb(scope.Surface().GetPixel(pt.x, pt.y));
}

BOOL GradientFill(HDC hdc, const TRIVERTEX* pVertices, ULONG nVertices, const void* pMesh, ULONG nMesh, ULONG nMode)
{
    if (!pVertices || !pMesh || nVertices == 0 || nMesh == 0 || nMode > GRADIENT_FILL_TRIANGLE)
        return FALSE;
    if (nMode == GRADIENT_FILL_TRIANGLE) {
        const auto* pTriangles = static_cast<const GRADIENT_TRIANGLE*>(pMesh);
        // Every index is checked before the first triangle is drawn, so a bad mesh paints nothing.
        // The rectangle branch below does the same.
        for (ULONG i = 0; i < nMesh; ++i) {
            const GRADIENT_TRIANGLE& t = pTriangles[i];
            if (t.Vertex1 >= nVertices || t.Vertex2 >= nVertices || t.Vertex3 >= nVertices)
                return FALSE;
        }
        const std::vector<TRIVERTEX> aVertices = WithAlphaForColourOnly(pVertices, nVertices);
        return WithScope(hdc, [&](CDcDrawScope& scope) {
            for (ULONG i = 0; i < nMesh; ++i) {
                const TRIVERTEX* apVertices[3] = {&aVertices[pTriangles[i].Vertex1], &aVertices[pTriangles[i].Vertex2],
                                                  &aVertices[pTriangles[i].Vertex3]};
                FillGradientTriangle(scope, apVertices);
            }
        });
    }
    // The type behind pMesh depends on the mode. Triangles have returned by now, so the remaining
    // modes are the horizontal and vertical rectangles.
    const auto* pRects = static_cast<const GRADIENT_RECT*>(pMesh);
    for (ULONG i = 0; i < nMesh; ++i) {
        if (pRects[i].UpperLeft >= nVertices || pRects[i].LowerRight >= nVertices)
            return FALSE;
    }
    const std::vector<TRIVERTEX> aVertices = WithAlphaForColourOnly(pVertices, nVertices);
    return WithScope(hdc, [&](CDcDrawScope& scope) {
        for (ULONG i = 0; i < nMesh; ++i)
            FillGradientRect(scope, aVertices[pRects[i].UpperLeft], aVertices[pRects[i].LowerRight],
                             nMode == GRADIENT_FILL_RECT_V);
    });
}

BOOL DrawEdge(HDC hdc, RECT* pRect, UINT nEdge, UINT nFlags)
{
    if (!pRect)
        return FALSE;
    // The rings shrink this copy. The caller's rectangle changes only at the end, on success and
    // with BF_ADJUST.
    RECT rc = *pRect;
    const BOOL bResult = WithScope(hdc, [&](CDcDrawScope& scope) {
        const UINT nSides = nFlags & BF_RECT;
        // The outer ring must come first, since it moves rc inwards and the inner ring is drawn on
        // what is left. With both rings on all sides, {0,0,20,10} ends as {2,2,18,8}, the area
        // BF_MIDDLE fills.
        if (nEdge & BDR_OUTER)
            DrawEdgeRing(scope, rc, nSides, OuterColors(nEdge, nFlags));
        if (nEdge & BDR_INNER)
            DrawEdgeRing(scope, rc, nSides, InnerColors(nEdge, nFlags));
        if ((nFlags & BF_MIDDLE) && !IsRectEmptyValue(rc))
            FillRectsWithColor(scope, std::span<const RECT>(&rc, 1),
                               GetSysColor((nFlags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    });
    if (bResult && (nFlags & BF_ADJUST))
        *pRect = rc;
    return bResult;
}

BOOL DrawFocusRect(HDC hdc, const RECT* pRect)
{
    if (!pRect)
        return FALSE;
    const RECT rc = *pRect;
    return WithScope(hdc, [&](CDcDrawScope& scope) {
        if (IsRectEmptyValue(rc))
            return;
        // Every other pixel of the 1-pixel frame, each exactly once so that a second call undoes it.
        std::vector<RECT> arcDots;
        auto addDot = [&](int x, int y) {
            // Counted from the rectangle's own corner and not from the clip, so partial repaints
            // produce the same dots. A 4 by 3 rectangle at the origin gets (0,0), (2,0), (0,2),
            // (2,2) and (3,1).
            if (((int64_t{x} - rc.left) + (int64_t{y} - rc.top)) % 2 == 0)
                arcDots.push_back(RECT{x, y, x + 1, y + 1});
        };
        // Only the part inside the clip is walked: the rectangle may be huge.
        const RECT rcClip = scope.Clip().Bounds();
        for (int x = std::max(rc.left, rcClip.left); x < std::min(rc.right, rcClip.right); ++x) {
            addDot(x, rc.top);
            // If the rectangle is one pixel high, its bottom row is its top row, which is already
            // done. The test on the right column below serves the same purpose.
            if (rc.bottom - 1 > rc.top)
                addDot(x, rc.bottom - 1);
        }
        // The corners belong to the rows above, so the columns start one pixel further in and end
        // one pixel earlier.
        for (int y = std::max(rc.top + 1, rcClip.top); y < std::min(rc.bottom - 1, rcClip.bottom); ++y) {
            addDot(rc.left, y);
            if (rc.right - 1 > rc.left)
                addDot(rc.right - 1, y);
        }
        ForEachPixel(scope, CRegion::FromRects(arcDots),
                     [](uint32_t& nPixel) { nPixel = InvertPremultiplied(nPixel); });
    });
}
