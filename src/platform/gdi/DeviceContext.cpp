/*
 * Public GDI calls here look up the CDeviceContext behind an HDC and change its SDcState, and a
 * handle that names no DC yields the function's failure value. SelectObject sends pens, brushes
 * and fonts into the state, bitmaps to the DC's surface and regions to the clip code. The clip
 * functions take a copy of the current clip, combine it in device coordinates, store it back and
 * report the kind of what remains drawable. A bitmap is claimed by one memory DC at a time,
 * through a mark on the bitmap guarded by the object table's mutex.
 */
#include "platform/gdi/DeviceContext.h"

#include <algorithm>

#include "platform/gdi/DcObject.h"
#include "platform/gdi/GdiStock.h"
#include "platform/gdi/RegionOps.h"

namespace {

std::shared_ptr<CDeviceContext> FindDc(HDC hdc)
{
    return CDeviceContext::Find(hdc);
}

// Logical -> device coordinates.
RECT ToDevice(const CDeviceContext& dc, RECT rc)
{
    // With the viewport origin at (10, 5), logical (0, 0)-(20, 20) becomes device (10, 5)-(30,
    // 25).
    const POINT pt = dc.m_state.ptViewportOrg;
    return RECT{rc.left + pt.x, rc.top + pt.y, rc.right + pt.x, rc.bottom + pt.y};
}

void SetClip(CDeviceContext& dc, CRegion region)
{
    // The region and the flag change together: with the flag set, even an empty region counts as a
    // clip, while a cleared flag means the visible region alone applies.
    dc.m_state.rgnClip = std::move(region);
    dc.m_state.bHasClip = true;
}

// The clip region, or without one the visible area, which the clip functions narrow.
CRegion ClipOrVisible(const CDeviceContext& dc)
{
    return dc.m_state.bHasClip ? dc.m_state.rgnClip : dc.m_rgnVisible;
}

// Points the DC at the bitmap's pixels without touching the claim on it; SelectBitmap settles that
// first. A bitmap without a surface leaves an empty visible region, so nothing can be drawn.
void AttachBitmap(CDeviceContext& dc, HGDIOBJ hBitmap, std::shared_ptr<CGdiBitmap> spBitmap)
{
    dc.m_hBitmap = hBitmap;
    // Must be read before the next statement, whose move empties spBitmap.
    dc.m_spSurface = spBitmap->m_spSurface;
    dc.m_spBitmap = std::move(spBitmap);
    dc.m_ptOrigin = POINT{0, 0};
    const int nWidth = dc.m_spSurface ? dc.m_spSurface->Width() : 0;
    const int nHeight = dc.m_spSurface ? dc.m_spSurface->Height() : 0;
    dc.m_rgnVisible.SetRect(RECT{0, 0, nWidth, nHeight});
}

// Claims the bitmap for this DC, gives up the claim on the previous one and returns the previous
// handle. Every refusal comes before the first change, so a failed select leaves both DC and
// bitmaps as they were.
HGDIOBJ SelectBitmap(CDeviceContext& dc, HGDIOBJ hBitmap, std::shared_ptr<CGdiBitmap> spBitmap)
{
    if (dc.m_eType != EDcType::Memory)
        return nullptr;
    {
        // Testing and setting the claim under one lock keeps two threads from selecting the same
        // bitmap into two DCs at once.
        std::lock_guard lock(CGdiObjectTable::Mutex());
        // Stock bitmaps carry no claim, so many DCs may hold one at the same time.
        if (!spBitmap->m_bStock) {
            if (spBitmap->m_hSelectedInto && spBitmap->m_hSelectedInto != dc.m_hDC)
                return nullptr;
            spBitmap->m_hSelectedInto = dc.m_hDC;
        }
        // Selecting the bitmap that is already selected must skip this, or the claim made just
        // above would be erased.
        if (dc.m_spBitmap && dc.m_spBitmap != spBitmap && !dc.m_spBitmap->m_bStock)
            dc.m_spBitmap->m_hSelectedInto = nullptr;
    }
    HGDIOBJ hPrevious = dc.m_hBitmap;
    AttachBitmap(dc, hBitmap, std::move(spBitmap));
    return hPrevious;
}

void ReleaseBitmap(CDeviceContext& dc)
{
    std::lock_guard lock(CGdiObjectTable::Mutex());
    // Drops only a claim that names this DC, so a mark belonging to another DC survives.
    if (dc.m_spBitmap && !dc.m_spBitmap->m_bStock && dc.m_spBitmap->m_hSelectedInto == dc.m_hDC)
        dc.m_spBitmap->m_hSelectedInto = nullptr;
}

// Replaces handle and pointer as a pair: callers get handles back, while the shared_ptr keeps the
// selected object alive for as long as the DC uses it.
template <typename T>
HGDIOBJ Swap(HGDIOBJ& hCurrent, std::shared_ptr<T>& spCurrent, HGDIOBJ hNew, std::shared_ptr<T> spNew)
{
    HGDIOBJ hPrevious = hCurrent;
    hCurrent = hNew;
    spCurrent = std::move(spNew);
    return hPrevious;
}

// Runs a getter or setter of the DC state; fallback when hdc is not a DC.
template <typename R, typename Fn>
R WithState(HDC hdc, R fallback, Fn fn)
{
    // The local pointer keeps the DC alive while fn works on its state, even if its handle leaves
    // the table meanwhile.
    auto spDc = FindDc(hdc);
    return spDc ? fn(spDc->m_state) : fallback;
}

template <typename T>
T Exchange(T& value, T newValue)
{
    T previous = value;
    value = newValue;
    return previous;
}

} // namespace

// Fills in the objects that SDcState's initializers leave null; the colours, modes and origins
// already have their defaults there. Each handle is resolved to its object at once, so that the
// pairs agree from the start.
void InitDcState(CDeviceContext& dc)
{
    dc.m_state.hPen = GetStockObject(BLACK_PEN);
    dc.m_state.spPen = CGdiObjectTable::FindAs<CGdiPen>(dc.m_state.hPen, EGdiKind::Pen);
    dc.m_state.hBrush = GetStockObject(WHITE_BRUSH);
    dc.m_state.spBrush = CGdiObjectTable::FindAs<CGdiBrush>(dc.m_state.hBrush, EGdiKind::Brush);
    dc.m_state.hFont = GetStockObject(SYSTEM_FONT);
    dc.m_state.spFont = CGdiObjectTable::FindAs<VXGdiFont>(dc.m_state.hFont, EGdiKind::Font);
}

HDC CreateCompatibleDC(HDC)
{
    auto spDc = std::make_shared<CDeviceContext>(EDcType::Memory);
    InitDcState(*spDc);
    HGDIOBJ hBitmap = GetDefaultMemoryBitmap();
    // Attached directly and not through SelectBitmap, because the DC has no handle yet that could
    // be recorded as a claim.
    AttachBitmap(*spDc, hBitmap, CGdiObjectTable::FindAs<CGdiBitmap>(hBitmap, EGdiKind::Bitmap));
    HDC hdc = static_cast<HDC>(CGdiObjectTable::Insert(spDc));
    // The handle exists only after Insert. It has to be stored before the caller can select a
    // bitmap, since claims are compared against it.
    spDc->m_hDC = hdc;
    return hdc;
}

BOOL DeleteDC(HDC hdc)
{
    auto spDc = FindDc(hdc);
    if (!spDc || spDc->m_eType != EDcType::Memory)
        return FALSE;
    // Without this the bitmap would keep naming a deleted DC, and SelectBitmap would refuse it for
    // every other one.
    ReleaseBitmap(*spDc);
    return CGdiObjectTable::Remove(hdc) ? TRUE : FALSE;
}

int SaveDC(HDC hdc)
{
    auto spDc = FindDc(hdc);
    if (!spDc)
        return 0;
    // The snapshot is SDcState alone, clip region included, and its shared pointers keep the saved
    // pens, brushes and fonts alive. Surface, bitmap and visible region belong to the DC and stay
    // outside the stack.
    spDc->m_aSaved.push_back(spDc->m_state);
    return static_cast<int>(spDc->m_aSaved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC)
{
    auto spDc = FindDc(hdc);
    if (!spDc || nSavedDC == 0)
        return FALSE;
    const int nLevels = static_cast<int>(spDc->m_aSaved.size());
    // Levels count from 1. With three saved, -1 gives 3 + (-1) + 1 = 3, the newest, and -3 gives
    // 1, the oldest; -4 gives 0 and fails the range check below.
    const int nLevel = nSavedDC > 0 ? nSavedDC : nLevels + nSavedDC + 1;
    if (nLevel < 1 || nLevel > nLevels)
        return FALSE;
    spDc->m_state = std::move(spDc->m_aSaved[nLevel - 1]);
    // Drops the restored level and all newer ones, so a level can be restored once, and the next
    // SaveDC returns this number again.
    spDc->m_aSaved.resize(nLevel - 1);
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject)
{
    auto spDc = FindDc(hdc);
    auto spObject = CGdiObjectTable::Find(hObject);
    if (!spDc || !spObject)
        return nullptr;
    SDcState& state = spDc->m_state;
    switch (spObject->Kind()) {
    case EGdiKind::Pen:
        return Swap(state.hPen, state.spPen, hObject, std::static_pointer_cast<CGdiPen>(spObject));
    case EGdiKind::Brush:
        return Swap(state.hBrush, state.spBrush, hObject, std::static_pointer_cast<CGdiBrush>(spObject));
    case EGdiKind::Font:
        return Swap(state.hFont, state.spFont, hObject, std::static_pointer_cast<VXGdiFont>(spObject));
    case EGdiKind::Bitmap:
        return SelectBitmap(*spDc, hObject, std::static_pointer_cast<CGdiBitmap>(spObject));
    case EGdiKind::Region:
        // The result is a region kind, not a handle; it passes through intptr_t to widen the int
        // to pointer size.
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(hObject))));
    case EGdiKind::DC:
        return nullptr;
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT nObjectType)
{
    auto spDc = FindDc(hdc);
    if (!spDc)
        return nullptr;
    switch (nObjectType) {
    case OBJ_PEN:
        return spDc->m_state.hPen;
    case OBJ_BRUSH:
        return spDc->m_state.hBrush;
    case OBJ_FONT:
        return spDc->m_state.hFont;
    case OBJ_BITMAP:
        return spDc->m_hBitmap;
    default:
        return nullptr;
    }
}

int GetDeviceCaps(HDC hdc, int nIndex)
{
    auto spDc = FindDc(hdc);
    if (!spDc)
        return 0;
    switch (nIndex) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kScreenDpi;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    // Windows reports -1 for devices with more than 8 bits per pixel.
    case NUMCOLORS:
        return -1;
    case SHADEBLENDCAPS:
        return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
    case HORZRES:
    case DESKTOPHORZRES:
        // Sizes come from the surface being drawn on, so a memory DC reports the size of its
        // selected bitmap.
        return spDc->m_spSurface ? spDc->m_spSurface->Width() : 0;
    case VERTRES:
    case DESKTOPVERTRES:
        return spDc->m_spSurface ? spDc->m_spSurface->Height() : 0;
    default:
        return 0;
    }
}

COLORREF SetTextColor(HDC hdc, COLORREF cr)
{
    return WithState(hdc, CLR_INVALID, [cr](SDcState& s) { return Exchange(s.crText, cr); });
}

COLORREF GetTextColor(HDC hdc)
{
    return WithState(hdc, CLR_INVALID, [](SDcState& s) { return s.crText; });
}

COLORREF SetBkColor(HDC hdc, COLORREF cr)
{
    return WithState(hdc, CLR_INVALID, [cr](SDcState& s) { return Exchange(s.crBk, cr); });
}

COLORREF GetBkColor(HDC hdc)
{
    return WithState(hdc, CLR_INVALID, [](SDcState& s) { return s.crBk; });
}

int SetBkMode(HDC hdc, int nMode)
{
    // An unknown mode changes nothing. 0 is free to signal failure because neither valid mode has
    // that value.
    if (nMode != TRANSPARENT && nMode != OPAQUE)
        return 0;
    return WithState(hdc, 0, [nMode](SDcState& s) { return Exchange(s.nBkMode, nMode); });
}

int GetBkMode(HDC hdc)
{
    return WithState(hdc, 0, [](SDcState& s) { return s.nBkMode; });
}

UINT SetTextAlign(HDC hdc, UINT nAlign)
{
    // Failure is GDI_ERROR and not 0, because 0 is a valid alignment: TA_LEFT | TA_TOP.
    return WithState(hdc, GDI_ERROR, [nAlign](SDcState& s) { return Exchange(s.nTextAlign, nAlign); });
}

UINT GetTextAlign(HDC hdc)
{
    return WithState(hdc, GDI_ERROR, [](SDcState& s) { return s.nTextAlign; });
}

COLORREF SetDCBrushColor(HDC hdc, COLORREF cr)
{
    return WithState(hdc, CLR_INVALID, [cr](SDcState& s) { return Exchange(s.crDcBrush, cr); });
}

COLORREF GetDCBrushColor(HDC hdc)
{
    return WithState(hdc, CLR_INVALID, [](SDcState& s) { return s.crDcBrush; });
}

COLORREF SetDCPenColor(HDC hdc, COLORREF cr)
{
    return WithState(hdc, CLR_INVALID, [cr](SDcState& s) { return Exchange(s.crDcPen, cr); });
}

COLORREF GetDCPenColor(HDC hdc)
{
    return WithState(hdc, CLR_INVALID, [](SDcState& s) { return s.crDcPen; });
}

int SetROP2(HDC hdc, int nMode)
{
    // The modes run without gaps from 1 (R2_BLACK) to 16 (R2_WHITE), so a range test is enough and
    // 0 can mean failure.
    if (nMode < R2_BLACK || nMode > R2_WHITE)
        return 0;
    return WithState(hdc, 0, [nMode](SDcState& s) { return Exchange(s.nRop2, nMode); });
}

int GetROP2(HDC hdc)
{
    return WithState(hdc, 0, [](SDcState& s) { return s.nRop2; });
}

int SetStretchBltMode(HDC hdc, int nMode)
{
    if (nMode < BLACKONWHITE || nMode > HALFTONE)
        return 0;
    return WithState(hdc, 0, [nMode](SDcState& s) { return Exchange(s.nStretchMode, nMode); });
}

int GetStretchBltMode(HDC hdc)
{
    return WithState(hdc, 0, [](SDcState& s) { return s.nStretchMode; });
}

int SetPolyFillMode(HDC hdc, int nMode)
{
    if (nMode != ALTERNATE && nMode != WINDING)
        return 0;
    return WithState(hdc, 0, [nMode](SDcState& s) { return Exchange(s.nPolyFillMode, nMode); });
}

int GetPolyFillMode(HDC hdc)
{
    return WithState(hdc, 0, [](SDcState& s) { return s.nPolyFillMode; });
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* pPrevious)
{
    return WithState(hdc, FALSE, [&](SDcState& s) {
        // Stored before the origin is overwritten, so the caller receives the old one.
        if (pPrevious)
            *pPrevious = s.ptViewportOrg;
        s.ptViewportOrg = POINT{x, y};
        return TRUE;
    });
}

BOOL GetViewportOrgEx(HDC hdc, POINT* pPoint)
{
    if (!pPoint)
        return FALSE;
    return WithState(hdc, FALSE, [&](SDcState& s) {
        *pPoint = s.ptViewportOrg;
        return TRUE;
    });
}

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* pPrevious)
{
    return WithState(hdc, FALSE, [&](SDcState& s) {
        if (pPrevious)
            *pPrevious = s.ptViewportOrg;
        // Adds to the current origin: (10, 5) offset by (3, -2) becomes (13, 3).
        s.ptViewportOrg = POINT{s.ptViewportOrg.x + dx, s.ptViewportOrg.y + dy};
        return TRUE;
    });
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* pPrevious)
{
    return WithState(hdc, FALSE, [&](SDcState& s) {
        if (pPrevious)
            *pPrevious = s.ptBrushOrg;
        s.ptBrushOrg = POINT{x, y};
        return TRUE;
    });
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* pPoint)
{
    if (!pPoint)
        return FALSE;
    return WithState(hdc, FALSE, [&](SDcState& s) {
        *pPoint = s.ptCurrent;
        return TRUE;
    });
}

int SelectClipRgn(HDC hdc, HRGN hRgn)
{
    return ExtSelectClipRgn(hdc, hRgn, RGN_COPY);
}

int ExtSelectClipRgn(HDC hdc, HRGN hRgn, int nMode)
{
    auto spDc = FindDc(hdc);
    // The combine modes are consecutive, from RGN_AND (1) to RGN_COPY (5).
    if (!spDc || nMode < RGN_AND || nMode > RGN_COPY)
        return ERROR;
    if (!hRgn) {
        // A null region means "no clip", which makes sense only as a replacement; the combining
        // modes need a region.
        if (nMode != RGN_COPY)
            return ERROR;
        spDc->m_state.bHasClip = false;
        spDc->m_state.rgnClip.Clear();
        // The kind returned describes the visible region and clip together, not the clip alone, so
        // it can be NULLREGION although the stored clip is not empty.
        return spDc->DrawableRegion().Kind();
    }
    CRegion region;
    // The DC works on its own copy, so the caller may change or delete hRgn afterwards.
    if (!GetRegionOf(hRgn, region))
        return ERROR;
    // RGN_COPY ignores the old clip and so starts from an empty region; the other modes start from
    // the current clip, or from the visible region when none is set.
    CRegion clip = nMode == RGN_COPY ? CRegion() : ClipOrVisible(*spDc);
    ApplyRegionMode(clip, region, nMode);
    SetClip(*spDc, std::move(clip));
    return spDc->DrawableRegion().Kind();
}

int IntersectClipRect(HDC hdc, int nLeft, int nTop, int nRight, int nBottom)
{
    auto spDc = FindDc(hdc);
    if (!spDc)
        return ERROR;
    CRegion clip = ClipOrVisible(*spDc);
    // The rectangle arrives in logical coordinates, but clips are kept in device coordinates, so a
    // later change of the viewport origin does not move them.
    clip.Intersect(ToDevice(*spDc, NormalizedRect(nLeft, nTop, nRight, nBottom)));
    SetClip(*spDc, std::move(clip));
    return spDc->DrawableRegion().Kind();
}

int ExcludeClipRect(HDC hdc, int nLeft, int nTop, int nRight, int nBottom)
{
    auto spDc = FindDc(hdc);
    if (!spDc)
        return ERROR;
    CRegion clip = ClipOrVisible(*spDc);
    clip.Subtract(ToDevice(*spDc, NormalizedRect(nLeft, nTop, nRight, nBottom)));
    SetClip(*spDc, std::move(clip));
    return spDc->DrawableRegion().Kind();
}

int OffsetClipRgn(HDC hdc, int dx, int dy)
{
    auto spDc = FindDc(hdc);
    if (!spDc)
        return ERROR;
    // Without a clip there is nothing to move; the visible region belongs to the owner and stays.
    // The distances need no conversion, as logical and device units differ only by an offset.
    if (spDc->m_state.bHasClip)
        spDc->m_state.rgnClip.Offset(dx, dy);
    return spDc->DrawableRegion().Kind();
}

int GetClipBox(HDC hdc, RECT* pRect)
{
    auto spDc = FindDc(hdc);
    if (!spDc || !pRect)
        return ERROR;
    const CRegion region = spDc->DrawableRegion();
    if (region.IsEmpty()) {
        *pRect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    const RECT rc = region.Bounds();
    // Converts back to logical coordinates: device bounds (30, 20)-(80, 60) with the origin at
    // (10, 5) give (20, 15)-(70, 55).
    const POINT pt = spDc->m_state.ptViewportOrg;
    *pRect = RECT{rc.left - pt.x, rc.top - pt.y, rc.right - pt.x, rc.bottom - pt.y};
    return region.Kind();
}

int GetClipRgn(HDC hdc, HRGN hRgn)
{
    auto spDc = FindDc(hdc);
    auto spRegion = CGdiObjectTable::FindAs<CGdiRegion>(hRgn, EGdiKind::Region);
    if (!spDc || !spRegion)
        return -1;
    // hRgn keeps its old content in this case, so callers must check for 1 before using it.
    if (!spDc->m_state.bHasClip)
        return 0;
    // The region may be in use on another thread through its own handle, so writing to it takes
    // its own lock.
    std::lock_guard lock(spRegion->m_mutex);
    spRegion->m_region = spDc->m_state.rgnClip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    auto spDc = FindDc(hdc);
    if (!spDc)
        return FALSE;
    const POINT pt = spDc->m_state.ptViewportOrg;
    return spDc->DrawableRegion().Contains(x + pt.x, y + pt.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* pRect)
{
    auto spDc = FindDc(hdc);
    if (!spDc || !pRect)
        return FALSE;
    const RECT rc = ToDevice(*spDc, NormalizedRect(pRect->left, pRect->top, pRect->right, pRect->bottom));
    // A partial overlap is enough; the rectangle need not be wholly visible.
    return spDc->DrawableRegion().Overlaps(rc) ? TRUE : FALSE;
}

BOOL GdiFlush()
{
    return TRUE;
}
