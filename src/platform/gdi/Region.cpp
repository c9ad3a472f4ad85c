#include "platform/gdi/Region.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "platform/base/Rect.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/RegionOps.h"

namespace {

// Coordinates are kept within this range so that widths, offsets and the scan-line
// arithmetic never overflow (pixman's boxes are 32-bit).
constexpr int kCoordLimit = 1 << 27;

int ClampCoord(int64_t n)
{
    return static_cast<int>(std::clamp<int64_t>(n, -kCoordLimit, kCoordLimit));
}

RECT ClampRect(const RECT& rc)
{
    return RECT{ClampCoord(rc.left), ClampCoord(rc.top), ClampCoord(rc.right), ClampCoord(rc.bottom)};
}

cairo_rectangle_int_t CairoRect(const RECT& rc)
{
    return cairo_rectangle_int_t{rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
}

RECT RectFromCairo(const cairo_rectangle_int_t& rc)
{
    return RECT{rc.x, rc.y, rc.x + rc.width, rc.y + rc.height};
}

// ceil(n / d) for d > 0.
int64_t CeilDiv(int64_t n, int64_t d)
{
    return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

struct SSpan {
    int nStart; // first pixel
    int nEnd;   // one past the last
    bool operator==(const SSpan&) const = default;
};

// Collects the spans of a shape row by row, top to bottom, and turns them into rectangles,
// rows with equal spans joined into one taller rectangle.
class CSpanRows {
public:
    // Spans of row y, in ascending order, not overlapping; rows come in ascending order.
    void AddRow(int y, std::vector<SSpan> aSpans)
    {
        if (y == m_nNextRow && aSpans == m_aSpans) {
            ++m_nNextRow;
            return;
        }
        Flush();
        m_aSpans = std::move(aSpans);
        m_nTop = y;
        m_nNextRow = y + 1;
    }

    CRegion Finish()
    {
        Flush();
        return CRegion::FromRects(m_arc);
    }

private:
    void Flush()
    {
        for (const auto& span : m_aSpans)
            m_arc.push_back(RECT{span.nStart, m_nTop, span.nEnd, m_nNextRow});
        m_aSpans.clear();
    }

    std::vector<RECT> m_arc;
    std::vector<SSpan> m_aSpans;
    int m_nTop = 0;
    int m_nNextRow = 0;
};

// Appends [nStart, nEnd) to a row, joining it to the last span when they touch.
void AppendSpan(std::vector<SSpan>& aSpans, int nStart, int nEnd)
{
    if (nEnd <= nStart)
        return;
    if (!aSpans.empty() && aSpans.back().nEnd >= nStart) {
        aSpans.back().nEnd = std::max(aSpans.back().nEnd, nEnd);
        return;
    }
    aSpans.push_back(SSpan{nStart, nEnd});
}

// A polygon edge oriented top to bottom (y0 < y1); nDir is +1 when it went down, -1 up.
struct SEdge {
    int64_t x0, y0, x1, y1;
    int nDir;
};

struct SCrossing {
    int64_t nPixel; // first pixel whose centre lies right of (or on) the edge
    int nDir;
};

// Edges of all polygons, each closed; horizontal edges never cross a row centre.
std::vector<SEdge> PolygonEdges(const POINT* pPoints, const int* anCounts, int nPolygons)
{
    std::vector<SEdge> aEdges;
    const POINT* pFirst = pPoints;
    for (int i = 0; i < nPolygons; ++i) {
        const int nCount = anCounts[i];
        for (int j = 0; j < nCount && nCount >= 2; ++j) {
            const POINT& a = pFirst[j];
            const POINT& b = pFirst[(j + 1) % nCount];
            const int64_t ax = ClampCoord(a.x), ay = ClampCoord(a.y);
            const int64_t bx = ClampCoord(b.x), by = ClampCoord(b.y);
            if (ay < by)
                aEdges.push_back(SEdge{ax, ay, bx, by, 1});
            else if (by < ay)
                aEdges.push_back(SEdge{bx, by, ax, ay, -1});
        }
        pFirst += std::max(nCount, 0);
    }
    return aEdges;
}

// Where the centre line of row y crosses the edge, as the first pixel whose centre is
// at or right of the crossing: ceil(x - 0.5), in exact integer arithmetic.
int64_t CrossingPixel(const SEdge& e, int64_t y)
{
    const int64_t dy = e.y1 - e.y0;
    const int64_t n = (2 * e.x0 - 1) * dy + (2 * y + 1 - 2 * e.y0) * (e.x1 - e.x0);
    return CeilDiv(n, 2 * dy);
}

std::vector<SSpan> RowSpans(std::vector<SCrossing>& aCrossings, int nMode)
{
    std::sort(aCrossings.begin(), aCrossings.end(),
              [](const SCrossing& a, const SCrossing& b) { return a.nPixel < b.nPixel; });
    std::vector<SSpan> aSpans;
    int nWinding = 0;
    int64_t nStart = 0;
    for (const auto& c : aCrossings) {
        const bool bWasIn = nMode == WINDING ? nWinding != 0 : (nWinding & 1) != 0;
        nWinding += c.nDir;
        const bool bIsIn = nMode == WINDING ? nWinding != 0 : (nWinding & 1) != 0;
        if (!bWasIn && bIsIn)
            nStart = c.nPixel;
        else if (bWasIn && !bIsIn)
            AppendSpan(aSpans, ClampCoord(nStart), ClampCoord(c.nPixel));
    }
    return aSpans;
}

// Scan conversion: each row's centre line is crossed with the active edges. A pixel is
// in when its centre is inside: an edge holds the rows whose centre lies in [y0, y1).
CRegion ScanPolygons(std::vector<SEdge> aEdges, int nMode)
{
    if (aEdges.empty())
        return CRegion();
    std::sort(aEdges.begin(), aEdges.end(), [](const SEdge& a, const SEdge& b) { return a.y0 < b.y0; });
    int64_t nBottom = aEdges.front().y1;
    for (const auto& e : aEdges)
        nBottom = std::max(nBottom, e.y1);

    CSpanRows rows;
    std::vector<const SEdge*> apActive;
    std::vector<SCrossing> aCrossings;
    size_t nNext = 0;
    // Row y's centre y + 0.5 is inside [y0, y1) for y0 <= y < y1 with integer ends.
    for (int64_t y = aEdges.front().y0; y < nBottom; ++y) {
        while (nNext < aEdges.size() && aEdges[nNext].y0 <= y)
            apActive.push_back(&aEdges[nNext++]);
        std::erase_if(apActive, [y](const SEdge* p) { return p->y1 <= y; });
        if (apActive.empty()) {
            if (nNext < aEdges.size())
                y = aEdges[nNext].y0 - 1;
            continue;
        }
        aCrossings.clear();
        for (const auto* p : apActive)
            aCrossings.push_back(SCrossing{CrossingPixel(*p, y), p->nDir});
        rows.AddRow(static_cast<int>(y), RowSpans(aCrossings, nMode));
    }
    return rows.Finish();
}

// The region of a rectangle whose corners are quarters of an ellipse nWidth x nHeight;
// an ellipse when the corners take the whole rectangle. Rows are mirrored top to bottom
// and spans left to right, so the shape is exactly symmetric.
CRegion ScanRoundRect(const RECT& rc, int nWidth, int nHeight)
{
    const double a = nWidth / 2.0;
    const double b = nHeight / 2.0;
    const double yTopCentre = rc.top + b;
    const double yBottomCentre = rc.bottom - b;
    CSpanRows rows;
    for (int y = rc.top; y < rc.bottom; ++y) {
        const double yc = y + 0.5;
        double dy = 0;
        if (yc < yTopCentre)
            dy = yTopCentre - yc;
        else if (yc > yBottomCentre)
            dy = yc - yBottomCentre;
        const double t = dy / b;
        if (t >= 1)
            continue;
        const double wx = a * std::sqrt(1 - t * t);
        // Pixel x is in when x + 0.5 >= left + a - wx.
        const int64_t nStart = std::max<int64_t>(rc.left, static_cast<int64_t>(std::ceil(rc.left + a - wx - 0.5)));
        const int64_t nEnd = int64_t{rc.left} + rc.right - nStart;
        std::vector<SSpan> aSpans;
        AppendSpan(aSpans, static_cast<int>(nStart), static_cast<int>(nEnd));
        rows.AddRow(y, std::move(aSpans));
    }
    return rows.Finish();
}

// Rows of a 32-bit pixel buffer, each pixel kept or not.
template <typename KeepPixel>
CRegion ScanPixels(const uint32_t* pFirstRow, int nWidth, int nHeight, int nStride, KeepPixel keep)
{
    if (!pFirstRow || nWidth <= 0 || nHeight <= 0 || std::abs(static_cast<int64_t>(nStride)) < int64_t{nWidth} * 4)
        return CRegion();
    CSpanRows rows;
    const auto* pBytes = reinterpret_cast<const unsigned char*>(pFirstRow);
    for (int y = 0; y < nHeight; ++y) {
        const auto* pRow = reinterpret_cast<const uint32_t*>(pBytes + static_cast<ptrdiff_t>(y) * nStride);
        std::vector<SSpan> aSpans;
        int x = 0;
        while (x < nWidth) {
            while (x < nWidth && !keep(pRow[x]))
                ++x;
            const int nStart = x;
            while (x < nWidth && keep(pRow[x]))
                ++x;
            AppendSpan(aSpans, nStart, x);
        }
        rows.AddRow(y, std::move(aSpans));
    }
    return rows.Finish();
}

std::shared_ptr<CGdiRegion> FindRegion(HRGN hRgn)
{
    return CGdiObjectTable::FindAs<CGdiRegion>(hRgn, EGdiKind::Region);
}

// Runs fn on the region behind the handle under its lock; ERROR when it is not one,
// the region's kind afterwards otherwise.
template <typename Fn>
int WithRegion(HRGN hRgn, Fn fn)
{
    const auto spRegion = FindRegion(hRgn);
    if (!spRegion)
        return ERROR;
    std::lock_guard lock(spRegion->m_mutex);
    fn(spRegion->m_region);
    return spRegion->m_region.Kind();
}

} // namespace

// ---- Helpers

RECT NormalizedRect(int nLeft, int nTop, int nRight, int nBottom)
{
    return RECT{std::min(nLeft, nRight), std::min(nTop, nBottom), std::max(nLeft, nRight), std::max(nTop, nBottom)};
}

bool ApplyRegionMode(CRegion& region, const CRegion& other, int nMode)
{
    switch (nMode) {
    case RGN_AND:
        region.Intersect(other);
        return true;
    case RGN_OR:
        region.Union(other);
        return true;
    case RGN_XOR:
        region.Xor(other);
        return true;
    case RGN_DIFF:
        region.Subtract(other);
        return true;
    case RGN_COPY:
        region = other;
        return true;
    default:
        return false;
    }
}

// ---- CRegion

CRegion::CRegion() : m_p(cairo_region_create())
{
}

CRegion::CRegion(const RECT& rc) : m_p(nullptr)
{
    const RECT rcClamped = ClampRect(rc);
    if (IsRectEmptyValue(rcClamped)) {
        m_p = cairo_region_create();
        return;
    }
    const cairo_rectangle_int_t rect = CairoRect(rcClamped);
    m_p = cairo_region_create_rectangle(&rect);
}

CRegion::~CRegion()
{
    cairo_region_destroy(m_p);
}

CRegion::CRegion(const CRegion& other) : m_p(cairo_region_copy(other.m_p))
{
}

// The moved-from region is left empty (and valid).
CRegion::CRegion(CRegion&& other) noexcept : m_p(std::exchange(other.m_p, cairo_region_create()))
{
}

CRegion& CRegion::operator=(const CRegion& other)
{
    if (this != &other) {
        cairo_region_t* p = cairo_region_copy(other.m_p);
        cairo_region_destroy(m_p);
        m_p = p;
    }
    return *this;
}

CRegion& CRegion::operator=(CRegion&& other) noexcept
{
    std::swap(m_p, other.m_p);
    return *this;
}

CRegion CRegion::FromRects(const std::vector<RECT>& arc)
{
    std::vector<cairo_rectangle_int_t> aRects;
    aRects.reserve(arc.size());
    for (const auto& rc : arc) {
        const RECT rcClamped = ClampRect(rc);
        if (!IsRectEmptyValue(rcClamped))
            aRects.push_back(CairoRect(rcClamped));
    }
    CRegion region;
    if (aRects.empty())
        return region;
    cairo_region_destroy(region.m_p);
    region.m_p = cairo_region_create_rectangles(aRects.data(), static_cast<int>(aRects.size()));
    return region;
}

CRegion CRegion::FromPolygons(const POINT* pPoints, const int* anCounts, int nPolygons, int nMode)
{
    if (!pPoints || !anCounts || nPolygons <= 0 || (nMode != ALTERNATE && nMode != WINDING))
        return CRegion();
    return ScanPolygons(PolygonEdges(pPoints, anCounts, nPolygons), nMode);
}

CRegion CRegion::FromEllipse(const RECT& rcBounds)
{
    const RECT rc = ClampRect(rcBounds);
    if (IsRectEmptyValue(rc))
        return CRegion();
    return ScanRoundRect(rc, rc.right - rc.left, rc.bottom - rc.top);
}

CRegion CRegion::FromRoundRect(const RECT& rcBounds, int nEllipseWidth, int nEllipseHeight)
{
    const RECT rc = ClampRect(rcBounds);
    if (IsRectEmptyValue(rc))
        return CRegion();
    const int nWidth = static_cast<int>(std::min<int64_t>(std::abs(int64_t{nEllipseWidth}), rc.right - rc.left));
    const int nHeight = static_cast<int>(std::min<int64_t>(std::abs(int64_t{nEllipseHeight}), rc.bottom - rc.top));
    if (nWidth == 0 || nHeight == 0)
        return CRegion(rc);
    return ScanRoundRect(rc, nWidth, nHeight);
}

// A pixel is in when it is not fully transparent and its colour, unpremultiplied,
// differs from the key.
CRegion CRegion::FromColorKey(const uint32_t* pFirstRow, int nWidth, int nHeight, int nStride, COLORREF crKey)
{
    const uint32_t nKey = ArgbFromColorRef(crKey) & 0x00FFFFFFu;
    return ScanPixels(pFirstRow, nWidth, nHeight, nStride, [nKey](uint32_t nPixel) {
        if ((nPixel >> 24) == 0)
            return false;
        const uint32_t nArgb = (nPixel >> 24) == 0xFF ? nPixel : UnpremultiplyArgb(nPixel);
        return (nArgb & 0x00FFFFFFu) != nKey;
    });
}

CRegion CRegion::FromAlpha(const uint32_t* pFirstRow, int nWidth, int nHeight, int nStride, BYTE nAlphaFloor)
{
    return ScanPixels(pFirstRow, nWidth, nHeight, nStride,
                      [nAlphaFloor](uint32_t nPixel) { return (nPixel >> 24) > nAlphaFloor; });
}

bool CRegion::IsEmpty() const
{
    return cairo_region_is_empty(m_p);
}

int CRegion::Kind() const
{
    const int nRects = cairo_region_num_rectangles(m_p);
    return nRects == 0 ? NULLREGION : nRects == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT CRegion::Bounds() const
{
    if (IsEmpty())
        return RECT{};
    cairo_rectangle_int_t rc;
    cairo_region_get_extents(m_p, &rc);
    return RectFromCairo(rc);
}

std::vector<RECT> CRegion::Rects() const
{
    const int nRects = cairo_region_num_rectangles(m_p);
    std::vector<RECT> arc;
    arc.reserve(static_cast<size_t>(nRects));
    for (int i = 0; i < nRects; ++i) {
        cairo_rectangle_int_t rc;
        cairo_region_get_rectangle(m_p, i, &rc);
        arc.push_back(RectFromCairo(rc));
    }
    return arc;
}

bool CRegion::Contains(int x, int y) const
{
    return cairo_region_contains_point(m_p, x, y);
}

bool CRegion::Overlaps(const RECT& rc) const
{
    const RECT rcClamped = ClampRect(rc);
    if (IsRectEmptyValue(rcClamped))
        return false;
    const cairo_rectangle_int_t rect = CairoRect(rcClamped);
    return cairo_region_contains_rectangle(m_p, &rect) != CAIRO_REGION_OVERLAP_OUT;
}

bool CRegion::operator==(const CRegion& other) const
{
    return cairo_region_equal(m_p, other.m_p);
}

void CRegion::Clear()
{
    *this = CRegion();
}

void CRegion::SetRect(const RECT& rc)
{
    *this = CRegion(rc);
}

void CRegion::Union(const CRegion& other)
{
    cairo_region_union(m_p, other.m_p);
}

void CRegion::Union(const RECT& rc)
{
    Union(CRegion(rc));
}

void CRegion::Intersect(const CRegion& other)
{
    cairo_region_intersect(m_p, other.m_p);
}

void CRegion::Intersect(const RECT& rc)
{
    Intersect(CRegion(rc));
}

void CRegion::Subtract(const CRegion& other)
{
    cairo_region_subtract(m_p, other.m_p);
}

void CRegion::Subtract(const RECT& rc)
{
    Subtract(CRegion(rc));
}

void CRegion::Xor(const CRegion& other)
{
    cairo_region_xor(m_p, other.m_p);
}

// What would leave the coordinate range is cut off.
void CRegion::Offset(int dx, int dy)
{
    cairo_region_translate(m_p, std::clamp(dx, -2 * kCoordLimit, 2 * kCoordLimit),
                           std::clamp(dy, -2 * kCoordLimit, 2 * kCoordLimit));
    Intersect(RECT{-kCoordLimit, -kCoordLimit, kCoordLimit, kCoordLimit});
}

// ---- HRGN functions

HRGN CreateRgnFromRegion(const CRegion& region)
{
    auto spRegion = std::make_shared<CGdiRegion>();
    spRegion->m_region = region;
    return static_cast<HRGN>(CGdiObjectTable::Insert(std::move(spRegion)));
}

bool GetRegionOf(HRGN hRgn, CRegion& region)
{
    const auto spRegion = FindRegion(hRgn);
    if (!spRegion)
        return false;
    std::lock_guard lock(spRegion->m_mutex);
    region = spRegion->m_region;
    return true;
}

HRGN CreateRectRgn(int nLeft, int nTop, int nRight, int nBottom)
{
    return CreateRgnFromRegion(CRegion(NormalizedRect(nLeft, nTop, nRight, nBottom)));
}

HRGN CreateRectRgnIndirect(const RECT* pRect)
{
    return pRect ? CreateRectRgn(pRect->left, pRect->top, pRect->right, pRect->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int nLeft, int nTop, int nRight, int nBottom)
{
    return CreateRgnFromRegion(CRegion::FromEllipse(NormalizedRect(nLeft, nTop, nRight, nBottom)));
}

HRGN CreateEllipticRgnIndirect(const RECT* pRect)
{
    return pRect ? CreateEllipticRgn(pRect->left, pRect->top, pRect->right, pRect->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int nLeft, int nTop, int nRight, int nBottom, int nWidthEllipse, int nHeightEllipse)
{
    return CreateRgnFromRegion(
        CRegion::FromRoundRect(NormalizedRect(nLeft, nTop, nRight, nBottom), nWidthEllipse, nHeightEllipse));
}

HRGN CreatePolygonRgn(const POINT* pPoints, int nCount, int nFillMode)
{
    return CreatePolyPolygonRgn(pPoints, &nCount, 1, nFillMode);
}

// Polygons of fewer than two points add nothing (at least one must have two); counts
// must not be negative.
HRGN CreatePolyPolygonRgn(const POINT* pPoints, const int* anCounts, int nPolygons, int nFillMode)
{
    if (!pPoints || !anCounts || nPolygons <= 0 || (nFillMode != ALTERNATE && nFillMode != WINDING))
        return nullptr;
    bool bAnyPolygon = false;
    for (int i = 0; i < nPolygons; ++i) {
        if (anCounts[i] < 0)
            return nullptr;
        bAnyPolygon = bAnyPolygon || anCounts[i] >= 2;
    }
    if (!bAnyPolygon)
        return nullptr;
    return CreateRgnFromRegion(CRegion::FromPolygons(pPoints, anCounts, nPolygons, nFillMode));
}

namespace {

template <typename FromPixels>
HRGN RegionFromBitmap(HBITMAP hBitmap, FromPixels fromPixels)
{
    const auto spBitmap = CGdiObjectTable::FindAs<CGdiBitmap>(hBitmap, EGdiKind::Bitmap);
    if (!spBitmap || !spBitmap->m_spSurface)
        return nullptr;
    const auto& surface = *spBitmap->m_spSurface;
    CRegion region;
    {
        std::lock_guard lock(surface.Mutex());
        surface.Flush();
        region = fromPixels(surface.Row(0), surface.Width(), surface.Height(), surface.Stride());
    }
    return CreateRgnFromRegion(region);
}

} // namespace

HRGN CreateRegionFromColorKey(HBITMAP hBitmap, COLORREF crKey)
{
    return RegionFromBitmap(hBitmap, [crKey](const uint32_t* pRow, int nWidth, int nHeight, int nStride) {
        return CRegion::FromColorKey(pRow, nWidth, nHeight, nStride, crKey);
    });
}

HRGN CreateRegionFromAlpha(HBITMAP hBitmap, BYTE nAlphaFloor)
{
    return RegionFromBitmap(hBitmap, [nAlphaFloor](const uint32_t* pRow, int nWidth, int nHeight, int nStride) {
        return CRegion::FromAlpha(pRow, nWidth, nHeight, nStride, nAlphaFloor);
    });
}

// The sources are copied first (one lock at a time), so hDest may be either of them.
int CombineRgn(HRGN hDest, HRGN hSrc1, HRGN hSrc2, int nMode)
{
    if (nMode < RGN_AND || nMode > RGN_COPY || !FindRegion(hDest))
        return ERROR;
    CRegion result;
    if (!GetRegionOf(hSrc1, result))
        return ERROR;
    if (nMode != RGN_COPY) {
        CRegion second;
        if (!GetRegionOf(hSrc2, second))
            return ERROR;
        ApplyRegionMode(result, second, nMode);
    }
    return WithRegion(hDest, [&result](CRegion& dest) { dest = std::move(result); });
}

int OffsetRgn(HRGN hRgn, int dx, int dy)
{
    return WithRegion(hRgn, [dx, dy](CRegion& region) { region.Offset(dx, dy); });
}

int GetRgnBox(HRGN hRgn, RECT* pRect)
{
    if (!pRect)
        return ERROR;
    return WithRegion(hRgn, [pRect](CRegion& region) { *pRect = region.Bounds(); });
}

BOOL SetRectRgn(HRGN hRgn, int nLeft, int nTop, int nRight, int nBottom)
{
    const RECT rc = NormalizedRect(nLeft, nTop, nRight, nBottom);
    return WithRegion(hRgn, [&rc](CRegion& region) { region.SetRect(rc); }) != ERROR;
}

BOOL PtInRegion(HRGN hRgn, int x, int y)
{
    bool bIn = false;
    WithRegion(hRgn, [&](CRegion& region) { bIn = region.Contains(x, y); });
    return bIn;
}

BOOL RectInRegion(HRGN hRgn, const RECT* pRect)
{
    if (!pRect)
        return FALSE;
    const RECT rc = NormalizedRect(pRect->left, pRect->top, pRect->right, pRect->bottom);
    bool bIn = false;
    WithRegion(hRgn, [&](CRegion& region) { bIn = region.Overlaps(rc); });
    return bIn;
}

BOOL EqualRgn(HRGN hRgn1, HRGN hRgn2)
{
    CRegion first;
    CRegion second;
    if (!GetRegionOf(hRgn1, first) || !GetRegionOf(hRgn2, second))
        return ERROR;
    return first == second;
}
