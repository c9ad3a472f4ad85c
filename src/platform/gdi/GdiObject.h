#pragma once
// Drawing objects and their handles. Every pen, brush, font, bitmap, region and device
// context is a CGdiObject in one process-wide table of generation-checked handles, so a
// stale or foreign handle is refused, never dereferenced.
//
// Lifetime: the table holds one shared_ptr per live handle. A device context keeps a
// shared_ptr to each object selected into it, so DeleteObject of a selected object frees
// the handle at once while the DC goes on drawing with the object until it selects
// another. Stock objects are never deleted.
// Thread: the table is locked; an object's fields are immutable after creation except
// where noted (bitmaps: the DC they are selected into; fonts: the text layer's cache).

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/WinGdi.h"

enum class EGdiKind { Pen, Brush, Font, Bitmap, Region, DC };

class CGdiObject {
public:
    explicit CGdiObject(EGdiKind eKind) : m_eKind(eKind) {}
    virtual ~CGdiObject() = default;
    EGdiKind Kind() const { return m_eKind; }

    bool m_bStock = false;

private:
    EGdiKind m_eKind;
};

class CGdiPen final : public CGdiObject {
public:
    CGdiPen() : CGdiObject(EGdiKind::Pen) {}
    int m_nStyle = PS_SOLID; // PS_ style, without the end-cap and join bits
    int m_nWidth = 1;        // pixels; 0 draws 1 pixel wide
    COLORREF m_crColor = 0;
    bool m_bDcPen = false; // the DC_PEN stock pen: the DC's pen colour
};

class CGdiBrush final : public CGdiObject {
public:
    CGdiBrush() : CGdiObject(EGdiKind::Brush) {}
    UINT m_nStyle = BS_SOLID; // BS_SOLID, BS_NULL or BS_PATTERN
    COLORREF m_crColor = 0;
    std::shared_ptr<CGdiSurface> m_spPattern; // BS_PATTERN: tiled from the DC's origin
    bool m_bDcBrush = false;                  // the DC_BRUSH stock brush: the DC's brush colour
};

class VXGdiFont final : public CGdiObject {
public:
    VXGdiFont() : CGdiObject(EGdiKind::Font) {}
    LOGFONTW m_lf{};
    // The text layer's prepared form of the font (built on first use, under m_cacheMutex).
    std::mutex m_cacheMutex;
    std::shared_ptr<void> m_spCache;
};

class CGdiBitmap final : public CGdiObject {
public:
    CGdiBitmap() : CGdiObject(EGdiKind::Bitmap) {}
    // Zeroed, as the system's DIB sections are: calloc gives fresh pages without writing them.
    struct SFreeBits {
        void operator()(uint32_t* p) const { std::free(p); }
    };
    // DIB sections: the caller-visible bits (the surface lies over them). Declared before the
    // surface so that they outlive it: a PDF page that showed the surface copies its pixels
    // when the surface goes.
    std::unique_ptr<uint32_t[], SFreeBits> m_apBits;
    // Every bitmap is drawn as a 32-bit surface; m_nBitsPixel is what callers asked for
    // (1 for masks, 32 otherwise) and what GetObject reports.
    std::shared_ptr<CGdiSurface> m_spSurface;
    int m_nBitsPixel = 32;
    bool m_bDibSection = false;
    bool m_bBottomUp = false;
    // The memory DC the bitmap is selected into (one at a time), under the table lock.
    HDC m_hSelectedInto = nullptr;
};

class CGdiRegion final : public CGdiObject {
public:
    CGdiRegion() : CGdiObject(EGdiKind::Region) {}
    // Guarded by m_mutex: regions are changed in place by CombineRgn and friends.
    std::mutex m_mutex;
    CRegion m_region;
};

// The process's handle table.
class CGdiObjectTable {
public:
    // The handle of a new object; null when the table is full.
    static HGDIOBJ Insert(std::shared_ptr<CGdiObject> spObject);
    static std::shared_ptr<CGdiObject> Find(HGDIOBJ hObject);
    // Null unless the handle names a live object of the kind.
    template <typename T>
    static std::shared_ptr<T> FindAs(HGDIOBJ hObject, EGdiKind eKind)
    {
        auto sp = Find(hObject);
        return sp && sp->Kind() == eKind ? std::static_pointer_cast<T>(sp) : nullptr;
    }
    // False when the handle names no live object or a stock object.
    static bool Remove(HGDIOBJ hObject);
    // The lock of the table (also guards CGdiBitmap::m_hSelectedInto).
    static std::mutex& Mutex();
    static size_t Count();
};

// ---- Object functions

BOOL DeleteObject(HGDIOBJ hObject);
// OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_REGION, OBJ_DC, OBJ_MEMDC; 0 when not an object.
DWORD GetObjectType(HGDIOBJ hObject);
// Fills LOGPEN, LOGBRUSH, LOGFONTW, BITMAP or DIBSECTION; returns the bytes written (the
// size needed when pBuffer is null), 0 on failure.
int GetObjectW(HGDIOBJ hObject, int nBuffer, LPVOID pBuffer);
inline int GetObject(HGDIOBJ hObject, int nBuffer, LPVOID pBuffer)
{
    return GetObjectW(hObject, nBuffer, pBuffer);
}
HGDIOBJ GetStockObject(int nObject);
