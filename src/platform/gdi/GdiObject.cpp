/*
 * Keeps drawing objects in one locked slot table and implements the handle functions on top of it.
 * A call turns its handle into a shared_ptr under the lock and then reads the object with the lock
 * released, so a deletion on another thread cannot free it midway. Stock objects are built
 * together on first request and live in the same table, flagged so that removal refuses them.
 * Object queries switch on the kind and copy a filled structure to the caller's buffer.
 */
#include "platform/gdi/GdiObject.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/base/SlotTable.h"
#include "platform/gdi/DcObject.h"
#include "platform/gdi/GdiStock.h"

namespace {

struct STable {
    std::mutex mutex;
    CSlotTable<CGdiObject> slots;
};

STable& Table()
{
    static STable* s_pTable = new STable(); // outlives static destructors that free handles
    return *s_pTable;
}

uintptr_t ValueOf(HGDIOBJ hObject)
{
    return reinterpret_cast<uintptr_t>(hObject);
}

// Stock numbers index the array directly, so this must stay above the highest one assigned in
// StockObjects.
constexpr int kStockCount = DC_PEN + 1;

HGDIOBJ MakeStock(std::shared_ptr<CGdiObject> spObject)
{
    // Flagged before the handle exists, so no thread can find the object while it still looks
    // deletable.
    spObject->m_bStock = true;
    return CGdiObjectTable::Insert(std::move(spObject));
}

HGDIOBJ MakeStockBrush(UINT nStyle, COLORREF cr, bool bDcBrush = false)
{
    auto spBrush = std::make_shared<CGdiBrush>();
    spBrush->m_nStyle = nStyle;
    spBrush->m_crColor = cr;
    spBrush->m_bDcBrush = bDcBrush;
    return MakeStock(spBrush);
}

HGDIOBJ MakeStockPen(int nStyle, COLORREF cr, bool bDcPen = false)
{
    auto spPen = std::make_shared<CGdiPen>();
    spPen->m_nStyle = nStyle;
    spPen->m_crColor = cr;
    spPen->m_bDcPen = bDcPen;
    return MakeStock(spPen);
}

HGDIOBJ MakeStockFont(std::u16string_view strFace, LONG nHeight, LONG nWeight, BYTE nPitchAndFamily)
{
    auto spFont = std::make_shared<VXGdiFont>();
    spFont->m_lf.lfHeight = nHeight;
    spFont->m_lf.lfWeight = nWeight;
    spFont->m_lf.lfCharSet = DEFAULT_CHARSET;
    spFont->m_lf.lfPitchAndFamily = nPitchAndFamily;
    // Copies at most LF_FACESIZE - 1 units; m_lf starts zeroed, so the name stays terminated even
    // when cut.
    std::copy_n(strFace.data(), std::min<size_t>(strFace.size(), LF_FACESIZE - 1), spFont->m_lf.lfFaceName);
    return MakeStock(spFont);
}

struct SStockObjects {
    HGDIOBJ ahObjects[kStockCount] = {};
    HGDIOBJ hDefaultBitmap = nullptr;
};

// The static's initialiser runs once, even with several threads arriving together. It inserts into
// the table and so takes the table's lock: never make the first call while holding
// CGdiObjectTable::Mutex().
const SStockObjects& StockObjects()
{
    static const SStockObjects s_stock = [] {
        SStockObjects stock;
        HGDIOBJ* ah = stock.ahObjects;
        ah[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
        ah[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
        ah[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
        ah[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
        ah[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
        ah[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
        ah[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
        ah[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
        ah[NULL_PEN] = MakeStockPen(PS_NULL, 0);
        // Three stock numbers share this one handle. The negative height asks for character height
        // rather than cell height.
        const HGDIOBJ hFixed = MakeStockFont(u"Courier New", -13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        ah[OEM_FIXED_FONT] = hFixed;
        ah[ANSI_FIXED_FONT] = hFixed;
        ah[SYSTEM_FIXED_FONT] = hFixed;
        ah[ANSI_VAR_FONT] = MakeStockFont(u"MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
        ah[SYSTEM_FONT] = MakeStockFont(u"MS Shell Dlg", -13, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
        ah[DEVICE_DEFAULT_FONT] = ah[SYSTEM_FONT];
        ah[DEFAULT_GUI_FONT] = MakeStockFont(u"MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
        ah[DC_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255), true);
        ah[DC_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0), true);

        // Every new memory DC starts with this 1 x 1 monochrome bitmap selected.
        auto spBitmap = std::make_shared<CGdiBitmap>();
        spBitmap->m_spSurface = CGdiSurface::Create(1, 1);
        spBitmap->m_nBitsPixel = 1;
        stock.hDefaultBitmap = MakeStock(spBitmap);
        return stock;
    }();
    return s_stock;
}

// Bytes per row, rounded up to the alignment. Example: 10 pixels at 1 bit give (10 + 31) / 32 * 4
// = 4 bytes in a DIB section and (10 + 15) / 16 * 2 = 2 otherwise. The 64-bit product keeps wide
// bitmaps from overflowing before the division.
int BitmapWidthBytes(const CGdiBitmap& bitmap, int nWidth)
{
    const int64_t nBits = int64_t{nWidth} * bitmap.m_nBitsPixel;
    // DIB rows are DWORD aligned, device-dependent bitmap rows WORD aligned.
    return bitmap.m_bDibSection ? static_cast<int>((nBits + 31) / 32 * 4) : static_cast<int>((nBits + 15) / 16 * 2);
}

// A bitmap without a surface reports a size of 0 x 0. bmBits points into the object's own memory
// and is valid only as long as the object lives.
BITMAP BitmapInfoOf(const CGdiBitmap& bitmap)
{
    BITMAP bm{};
    const int nWidth = bitmap.m_spSurface ? bitmap.m_spSurface->Width() : 0;
    const int nHeight = bitmap.m_spSurface ? bitmap.m_spSurface->Height() : 0;
    bm.bmWidth = nWidth;
    bm.bmHeight = nHeight;
    bm.bmWidthBytes = BitmapWidthBytes(bitmap, nWidth);
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<WORD>(bitmap.m_nBitsPixel);
    bm.bmBits = bitmap.m_bDibSection ? bitmap.m_apBits.get() : nullptr;
    return bm;
}

int GetBitmapObject(const CGdiBitmap& bitmap, int nBuffer, LPVOID pBuffer)
{
    const BITMAP bm = BitmapInfoOf(bitmap);
    const bool bDibSection = bitmap.m_bDibSection;
    if (!pBuffer)
        return bDibSection ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
    // The larger structure is tried first; a DIB section queried with a buffer too small for it
    // still gets a plain BITMAP.
    if (bDibSection && nBuffer >= static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = bm.bmWidth;
        // The sign carries the row order: 20 rows stored top-down are reported as -20.
        ds.dsBmih.biHeight = bitmap.m_bBottomUp ? bm.bmHeight : -bm.bmHeight;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = bm.bmBitsPixel;
        ds.dsBmih.biCompression = BI_RGB;
        // Uses the positive height: 10 x 20 pixels at 32 bits give 40 * 20 = 800 bytes.
        ds.dsBmih.biSizeImage = static_cast<DWORD>(bm.bmWidthBytes) * static_cast<DWORD>(bm.bmHeight);
        std::memcpy(pBuffer, &ds, sizeof(ds));
        return sizeof(DIBSECTION);
    }
    if (nBuffer < static_cast<int>(sizeof(BITMAP)))
        return 0;
    std::memcpy(pBuffer, &bm, sizeof(bm));
    return sizeof(BITMAP);
}

// Copies the whole structure or nothing: a null buffer returns the size needed, a short one
// returns 0 and is left untouched.
template <typename T>
int CopyOut(const T& value, int nBuffer, LPVOID pBuffer)
{
    if (!pBuffer)
        return sizeof(T);
    if (nBuffer < static_cast<int>(sizeof(T)))
        return 0;
    std::memcpy(pBuffer, &value, sizeof(T));
    return sizeof(T);
}

} // namespace

HGDIOBJ CGdiObjectTable::Insert(std::shared_ptr<CGdiObject> spObject)
{
    STable& table = Table();
    std::lock_guard lock(table.mutex);
    return reinterpret_cast<HGDIOBJ>(table.slots.Insert(std::move(spObject)));
}

std::shared_ptr<CGdiObject> CGdiObjectTable::Find(HGDIOBJ hObject)
{
    STable& table = Table();
    std::lock_guard lock(table.mutex);
    // The reference is taken under the lock, so the object outlives a Remove that follows at once.
    return table.slots.FindShared(ValueOf(hObject));
}

bool CGdiObjectTable::Remove(HGDIOBJ hObject)
{
    STable& table = Table();
    // Locals are destroyed in reverse order, so this must stay declared before the lock guard.
    std::shared_ptr<CGdiObject> spDoomed; // released after the lock: destructors may take it
    std::lock_guard lock(table.mutex);
    spDoomed = table.slots.FindShared(ValueOf(hObject));
    // Tested under the same lock as the removal, so the handle cannot change meaning in between.
    if (!spDoomed || spDoomed->m_bStock)
        return false;
    return table.slots.Remove(ValueOf(hObject));
}

// The mutex is not recursive: a thread holding it must not call Insert, Find, Remove or Count.
std::mutex& CGdiObjectTable::Mutex()
{
    return Table().mutex;
}

size_t CGdiObjectTable::Count()
{
    STable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.slots.Count();
}

HGDIOBJ GetDefaultMemoryBitmap()
{
    return StockObjects().hDefaultBitmap;
}

BOOL DeleteObject(HGDIOBJ hObject)
{
    auto spObject = CGdiObjectTable::Find(hObject);
    // Device contexts are refused here although they share the table. If another thread deletes
    // the handle after this lookup, Remove fails and the result is FALSE.
    if (!spObject || spObject->Kind() == EGdiKind::DC)
        return FALSE;
    return CGdiObjectTable::Remove(hObject) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ hObject)
{
    auto spObject = CGdiObjectTable::Find(hObject);
    if (!spObject)
        return 0;
    switch (spObject->Kind()) {
    case EGdiKind::Pen:
        return OBJ_PEN;
    case EGdiKind::Brush:
        return OBJ_BRUSH;
    case EGdiKind::Font:
        return OBJ_FONT;
    case EGdiKind::Bitmap:
        return OBJ_BITMAP;
    case EGdiKind::Region:
        return OBJ_REGION;
    case EGdiKind::DC:
        // Only memory DCs are told apart; every other type reports OBJ_DC.
        return static_cast<const CDeviceContext&>(*spObject).m_eType == EDcType::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

int GetObjectW(HGDIOBJ hObject, int nBuffer, LPVOID pBuffer)
{
    auto spObject = CGdiObjectTable::Find(hObject);
    // A negative size fails even when pBuffer is null and only the needed size is asked for.
    if (!spObject || nBuffer < 0)
        return 0;
    switch (spObject->Kind()) {
    case EGdiKind::Pen: {
        const auto& pen = static_cast<const CGdiPen&>(*spObject);
        // The width travels in the x of a POINT; y is unused and set to 0.
        LOGPEN lp{static_cast<UINT>(pen.m_nStyle), POINT{pen.m_nWidth, 0}, pen.m_crColor};
        return CopyOut(lp, nBuffer, pBuffer);
    }
    case EGdiKind::Brush: {
        const auto& brush = static_cast<const CGdiBrush&>(*spObject);
        LOGBRUSH lb{brush.m_nStyle, brush.m_crColor, 0};
        return CopyOut(lb, nBuffer, pBuffer);
    }
    case EGdiKind::Font:
        return CopyOut(static_cast<const VXGdiFont&>(*spObject).m_lf, nBuffer, pBuffer);
    case EGdiKind::Bitmap:
        return GetBitmapObject(static_cast<const CGdiBitmap&>(*spObject), nBuffer, pBuffer);
    // These kinds have no structure to report, so the answer is 0 even for a live handle.
    case EGdiKind::Region:
    case EGdiKind::DC:
        return 0;
    }
    return 0;
}

HGDIOBJ GetStockObject(int nObject)
{
    // Guards the array index. Numbers in range that StockObjects leaves unassigned also give null.
    if (nObject < 0 || nObject >= kStockCount)
        return nullptr;
    return StockObjects().ahObjects[nObject];
}
