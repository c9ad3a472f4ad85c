#pragma once
// CDeviceContext, the object behind an HDC, and CDcDrawScope, through which every drawing
// function of the layer touches pixels. For the drawing layer's own files and for the
// window layer, which makes window and screen DCs over its surfaces.
//
// Geometry: a DC draws on m_spSurface; its device (0, 0) lies at m_ptOrigin on the
// surface. m_rgnVisible (device coordinates) is what the owner lets it touch: a memory
// DC's whole bitmap, a window DC's visible part of the window. The state's clip region
// (device coordinates) narrows that further. Logical coordinates add the viewport origin.
// Thread: one thread at a time per DC (see DeviceContext.h).

#include <memory>
#include <vector>

#include "platform/gdi/GdiObject.h"

struct _cairo;

struct SDcState {
    HGDIOBJ hPen = nullptr;
    std::shared_ptr<CGdiPen> spPen;
    HGDIOBJ hBrush = nullptr;
    std::shared_ptr<CGdiBrush> spBrush;
    HGDIOBJ hFont = nullptr;
    std::shared_ptr<VXGdiFont> spFont;
    COLORREF crText = RGB(0, 0, 0);
    COLORREF crBk = RGB(255, 255, 255);
    COLORREF crDcBrush = RGB(255, 255, 255);
    COLORREF crDcPen = RGB(0, 0, 0);
    int nBkMode = OPAQUE;
    UINT nTextAlign = TA_LEFT | TA_TOP;
    int nRop2 = R2_COPYPEN;
    int nStretchMode = BLACKONWHITE;
    int nPolyFillMode = ALTERNATE;
    POINT ptViewportOrg{0, 0};
    POINT ptBrushOrg{0, 0};
    POINT ptCurrent{0, 0};
    bool bHasClip = false;
    CRegion rgnClip; // device coordinates
};

enum class EDcType {
    Memory, // CreateCompatibleDC: draws on the selected bitmap
    Window, // GetDC, GetWindowDC, BeginPaint: draws on a top-level window's surface
    Screen, // GetDC(null): the composited desktop (drawing on it changes a copy only)
};

class CDeviceContext final : public CGdiObject {
public:
    explicit CDeviceContext(EDcType eType) : CGdiObject(EGdiKind::DC), m_eType(eType) {}

    // Null unless hdc names a live DC.
    static std::shared_ptr<CDeviceContext> Find(HDC hdc);

    EDcType m_eType;
    HDC m_hDC = nullptr;
    HWND m_hWnd = nullptr;
    std::shared_ptr<CGdiSurface> m_spSurface;
    POINT m_ptOrigin{0, 0};
    CRegion m_rgnVisible;
    // Memory DCs: the selected bitmap (the DC's own 1 x 1 bitmap until one is selected).
    HGDIOBJ m_hBitmap = nullptr;
    std::shared_ptr<CGdiBitmap> m_spBitmap;
    SDcState m_state;
    std::vector<SDcState> m_aSaved;

    // What drawing may touch, in device coordinates: the visible region, narrowed by the
    // clip region.
    CRegion DrawableRegion() const;
};

// Makes a DC that draws on a surface (the window layer's window and screen DCs); the
// caller frees it with DeleteSurfaceDC. Null when the table is full.
HDC CreateSurfaceDC(EDcType eType, std::shared_ptr<CGdiSurface> spSurface, POINT ptOrigin, const CRegion& rgnVisible,
                    HWND hWnd);
// Points a window DC at a new surface, origin and visible region (the window moved,
// resized or was uncovered while the DC was held).
bool RetargetSurfaceDC(HDC hdc, std::shared_ptr<CGdiSurface> spSurface, POINT ptOrigin, const CRegion& rgnVisible);
bool DeleteSurfaceDC(HDC hdc);

// One drawing operation on a DC: holds the surface's lock and a cairo context whose user
// space is the DC's logical coordinates, clipped to the drawable region. Invalid (and
// nothing to draw) when hdc is not a DC, or the DC has nothing visible.
class CDcDrawScope {
public:
    // An operation that writes pixels itself (a blit) asks for no cairo context: making one,
    // with its clip path, costs more than copying a glyph cell.
    enum class EUse { Cairo, PixelsOnly };
    explicit CDcDrawScope(HDC hdc, EUse eUse = EUse::Cairo);
    ~CDcDrawScope();
    CDcDrawScope(const CDcDrawScope&) = delete;
    CDcDrawScope& operator=(const CDcDrawScope&) = delete;

    bool IsValid() const { return m_bValid; }
    CDeviceContext& Dc() const { return *m_spDc; }
    CGdiSurface& Surface() const { return *m_spDc->m_spSurface; }
    _cairo* Cairo() const { return m_pCairo; }
    // The drawable region in logical coordinates (for the pixel-level operations).
    const CRegion& Clip() const { return m_rgnClip; }
    // Logical -> surface pixel coordinates.
    POINT ToSurface(POINT pt) const;

private:
    std::shared_ptr<CDeviceContext> m_spDc;
    std::unique_lock<std::mutex> m_lock;
    _cairo* m_pCairo = nullptr;
    bool m_bValid = false;
    CRegion m_rgnClip;
};
