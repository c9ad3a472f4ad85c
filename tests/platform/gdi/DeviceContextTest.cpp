// Device contexts: the object table's rules, the state stack, selection and clipping, and
// the surface underneath.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/SysColors.h"
#include "support/HalvoraTest.h"
#include "SurfaceDcTestSupport.h"

namespace {

constexpr COLORREF kRedDc = RGB(255, 0, 0);
constexpr COLORREF kWhiteDc = RGB(255, 255, 255);

// The rectangle is in logical coordinates and reaches far past the small surfaces on every side,
// so the DC's clip and visible region alone decide which pixels change.
void FillAll(HDC hdc, COLORREF cr)
{
    CGdiHandle<HBRUSH> hBrush(CreateSolidBrush(cr));
    const RECT rc{-1000, -1000, 1000, 1000};
    FillRect(hdc, &rc, hBrush);
}

} // namespace

// ---- The surface

TEST(GdiSurfaceTest, SizesOutOfRangeAreRefused)
{
    EXPECT_EQ(nullptr, CGdiSurface::Create(0, 10));
    EXPECT_EQ(nullptr, CGdiSurface::Create(10, -1));
    EXPECT_EQ(nullptr, CGdiSurface::Create(32768, 1));
    // 20000 x 20000 pixels at 4 bytes each make 1,600,000,000 bytes, about 1526 MiB. Each side is
    // below the 32768 refused above, so this case fails on the total.
    EXPECT_EQ(nullptr, CGdiSurface::Create(20000, 20000)); // past 512 MiB
    // A row of two 32-bit pixels takes 8 bytes. The null-pointer case passes that stride, so the
    // pointer is the one thing wrong with it.
    uint32_t anPixels[4] = {};
    EXPECT_EQ(nullptr, CGdiSurface::CreateOver(anPixels, 2, 2, 4)) << "a stride shorter than a row";
    EXPECT_EQ(nullptr, CGdiSurface::CreateOver(anPixels, 2, 2, 6)) << "a stride that splits a pixel";
    EXPECT_EQ(nullptr, CGdiSurface::CreateOver(nullptr, 2, 2, 8));
}

TEST(GdiSurfaceTest, ABottomUpSurfaceDrawsItsTopRowIntoTheLastRowOfMemory)
{
    std::vector<uint32_t> anPixels(4 * 3, 0);
    // The pointer names the top row, which is the last one in memory, and the stride of -16 bytes
    // steps back four pixels per row: row 0 starts at index 8, row 1 at 4, row 2 at 0.
    auto spSurface = CGdiSurface::CreateOver(&anPixels[4 * 2], 4, 3, -16);
    ASSERT_NE(nullptr, spSurface);
    // A DC made here goes back through DeleteSurfaceDC, since DeleteDC refuses window DCs.
    HDC hdc = CreateSurfaceDC(EDcType::Window, spSurface, POINT{0, 0}, CRegion(RECT{0, 0, 4, 3}), nullptr);
    CGdiHandle<HBRUSH> hBrush(CreateSolidBrush(RGB(0x10, 0x20, 0x30)));
    const RECT rcTop{0, 0, 4, 1};
    FillRect(hdc, &rcTop, hBrush);
    DeleteSurfaceDC(hdc);
    // Index 11 is the last pixel of the top row. The fill stores the colour as 0xAARRGGBB with
    // full alpha, while COLORREF keeps red in its low byte.
    EXPECT_EQ(0xFF102030u, anPixels[4 * 2 + 3]);
    EXPECT_EQ(0u, anPixels[0]);
    EXPECT_EQ(anPixels.data() + 8, spSurface->Row(0));
    EXPECT_EQ(anPixels.data(), spSurface->Row(2));
}

TEST(GdiSurfaceTest, PremultiplicationRoundTripsAndGetPixelUnpremultiplies)
{
    struct SCase {
        uint32_t nArgb;
        uint32_t nPremultiplied;
    };
    // Each colour channel is scaled by alpha / 255: in 0x80FF0000 red becomes 255 * 128 / 255 =
    // 128, giving 0x80800000. Full alpha changes nothing, and zero alpha clears the colour.
    const SCase kCases[] = {
        {0xFF123456, 0xFF123456}, {0x80FF0000, 0x80800000}, {0x00FFFFFF, 0x00000000}, {0x40FFFFFF, 0x40404040}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nArgb);
        EXPECT_EQ(c.nPremultiplied, PremultiplyArgb(c.nArgb));
        // Zero alpha has already lost the colour, 0x00FFFFFF having become 0, so there is nothing
        // to get back and the round trip is checked for the other cases only.
        if (c.nArgb >> 24) {
            EXPECT_EQ(c.nArgb, UnpremultiplyArgb(c.nPremultiplied));
        }
    }
    auto spSurface = CGdiSurface::Create(2, 2);
    // Clear takes the premultiplied value as it is stored; GetPixel divides by alpha again, so red
    // 0x80 at alpha 0x80 reads back as 0xFF.
    spSurface->Clear(0x80800000);
    EXPECT_EQ(0x80FF0000u, spSurface->GetPixel(1, 1));
    EXPECT_EQ(0u, spSurface->GetPixel(2, 0)) << "outside";
}

// The base class supplies HomePath(). The directory has to start out empty, because the test
// counts its entries after saving.
class GdiSurfacePngTest : public CHalvoraTest {};

TEST_F(GdiSurfacePngTest, SavePngWritesAPngAndLeavesNoTemporaryFile)
{
    auto spSurface = CGdiSurface::Create(3, 2);
    spSurface->Clear(0xFF00FF00);
    const std::filesystem::path path = HomePath() / "shot.png";
    ASSERT_TRUE(spSurface->SavePng(path.string()));
    std::ifstream file(path, std::ios::binary);
    char achSignature[8] = {};
    file.read(achSignature, 8);
    // achSignature has no terminator, so both strings are built with an explicit length of 8, the
    // size of the PNG signature.
    EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), std::string(achSignature, 8));
    // One entry means the image itself and no leftover beside it. The count comes before the
    // failing save below, which is aimed at a directory that does not exist.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(HomePath()), std::filesystem::directory_iterator()));
    EXPECT_FALSE(spSurface->SavePng((HomePath() / "missing" / "shot.png").string()));
}

TEST(GdiSurfaceTest, CopyFromKeepsTheOverlapOnly)
{
    auto spSmall = CGdiSurface::Create(2, 2);
    spSmall->Clear(0xFF0000FF);
    auto spLarge = CGdiSurface::Create(4, 4);
    spLarge->Clear(0xFFFF0000);
    // The overlap is the top-left 2 x 2 square: (1, 1) takes the small surface's blue, while (2,
    // 1) lies just past it and keeps its red.
    spLarge->CopyFrom(*spSmall);
    EXPECT_EQ(0xFF0000FFu, spLarge->GetPixel(1, 1));
    EXPECT_EQ(0xFFFF0000u, spLarge->GetPixel(2, 1));
    // Now the source is the larger one, so the target's size sets the overlap. The source's
    // top-left square holds the blue copied a moment ago, which is why the expected pixel stays
    // the same.
    spSmall->CopyFrom(*spLarge);
    EXPECT_EQ(0xFF0000FFu, spSmall->GetPixel(1, 1));
}

// ---- Objects and DCs

TEST(DeviceContextTest, ObjectTypesAndStockObjects)
{
    CSurfaceDc surface;
    HDC hdcMem = CreateCompatibleDC(nullptr);
    CGdiHandle<HBRUSH> hBrush(CreateSolidBrush(kRedDc));
    EXPECT_EQ(OBJ_MEMDC, GetObjectType(hdcMem));
    EXPECT_EQ(OBJ_DC, GetObjectType(surface.Dc()));
    EXPECT_EQ(OBJ_BRUSH, GetObjectType(hBrush));
    EXPECT_EQ(OBJ_PEN, GetObjectType(GetStockObject(DC_PEN)));
    EXPECT_EQ(OBJ_FONT, GetObjectType(GetStockObject(DEFAULT_GUI_FONT)));
    EXPECT_EQ(OBJ_BRUSH, GetObjectType(GetSysColorBrush(COLOR_BTNFACE)));
    // DC_PEN is the highest stock index, so these two calls probe just below and just above the
    // valid range.
    EXPECT_EQ(nullptr, GetStockObject(-1));
    EXPECT_EQ(nullptr, GetStockObject(DC_PEN + 1));

    EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH))) << "stock objects stay";
    EXPECT_FALSE(DeleteObject(GetSysColorBrush(COLOR_WINDOW)));
    // The refused delete must leave the handle usable, since stock objects are shared by
    // everything that asks for them.
    EXPECT_EQ(OBJ_BRUSH, GetObjectType(GetStockObject(WHITE_BRUSH)));
    EXPECT_FALSE(DeleteObject(hdcMem)) << "DCs are deleted with DeleteDC";
    EXPECT_FALSE(DeleteDC(surface.Dc())) << "window DCs are released by their owner";
    EXPECT_TRUE(DeleteDC(hdcMem));
    // A deleted handle has type 0, and deleting it a second time fails cleanly with FALSE.
    EXPECT_EQ(0u, GetObjectType(hdcMem));
    EXPECT_FALSE(DeleteDC(hdcMem));
}

TEST(DeviceContextTest, GetObjectDescribesEachKind)
{
    LOGFONTW lf{};
    ASSERT_EQ(static_cast<int>(sizeof(lf)), GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf));
    EXPECT_EQ(std::u16string(u"MS Shell Dlg"), std::u16string(lf.lfFaceName));
    // A negative lfHeight is a character height, here 11 pixels, and not the height of the whole
    // cell.
    EXPECT_EQ(-11, lf.lfHeight);
    EXPECT_EQ(FW_NORMAL, lf.lfWeight);

    CGdiHandle<HPEN> hPen(CreatePen(PS_DASH, 3, RGB(1, 2, 3)));
    LOGPEN lp{};
    EXPECT_EQ(static_cast<int>(sizeof(lp)), GetObject(hPen, sizeof(lp), &lp));
    EXPECT_EQ(static_cast<UINT>(PS_DASH), lp.lopnStyle);
    // lopnWidth is a POINT whose x alone carries the pen width.
    EXPECT_EQ(3, lp.lopnWidth.x);
    EXPECT_EQ(RGB(1, 2, 3), lp.lopnColor);
    // On success the return value is the number of bytes for the object's structure. A null buffer
    // asks for that number, and a buffer one byte short gets 0 instead of a partial copy.
    EXPECT_EQ(static_cast<int>(sizeof(LOGPEN)), GetObject(hPen, 0, nullptr)) << "the size needed";
    EXPECT_EQ(0, GetObject(hPen, sizeof(lp) - 1, &lp)) << "a buffer too small";

    LOGBRUSH lb{};
    EXPECT_EQ(static_cast<int>(sizeof(lb)), GetObject(GetStockObject(NULL_BRUSH), sizeof(lb), &lb));
    EXPECT_EQ(BS_NULL, lb.lbStyle);

    HDC hdcMem = CreateCompatibleDC(nullptr);
    BITMAP bm{};
    ASSERT_EQ(static_cast<int>(sizeof(bm)), GetObject(GetCurrentObject(hdcMem, OBJ_BITMAP), sizeof(bm), &bm));
    EXPECT_EQ(1, bm.bmWidth);
    EXPECT_EQ(1, bm.bmHeight);
    EXPECT_EQ(1, bm.bmBitsPixel) << "a new memory DC holds a 1 x 1 monochrome bitmap";
    DeleteDC(hdcMem);
    // A value that no create call returned fails with 0, even though the buffer and its size are
    // valid.
    EXPECT_EQ(0, GetObject(reinterpret_cast<HGDIOBJ>(uintptr_t{0x12345}), sizeof(lb), &lb));
}

TEST(DeviceContextTest, GetObjectOfBitmapsAndDibSections)
{
    CGdiHandle<HBITMAP> hBitmap(CreateCompatibleBitmap(nullptr, 5, 3));
    BITMAP bm{};
    ASSERT_EQ(static_cast<int>(sizeof(bm)), GetObject(hBitmap, sizeof(bm), &bm));
    // Five pixels of 4 bytes each make a 20-byte row. bmBits stays null because a compatible
    // bitmap gives its caller no pointer to the pixels.
    EXPECT_EQ(20, bm.bmWidthBytes);
    EXPECT_EQ(32, bm.bmBitsPixel);
    EXPECT_EQ(nullptr, bm.bmBits);
    DIBSECTION ds{};
    // The return value tells the two kinds apart: a buffer big enough for DIBSECTION still gets
    // only sizeof(BITMAP) from a plain bitmap, but the full size from the DIB section below.
    EXPECT_EQ(static_cast<int>(sizeof(BITMAP)), GetObject(hBitmap, sizeof(ds), &ds)) << "not a DIB section";

    BITMAPINFO bmi{};
    // The positive height of 2 asks for bottom-up rows. biSizeImage goes in as 0 and is reported
    // back as 4 pixels * 4 bytes * 2 rows = 32.
    bmi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pvBits = nullptr;
    CGdiHandle<HBITMAP> hDib(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pvBits, nullptr, 0));
    ASSERT_NE(nullptr, hDib.Get());
    ASSERT_EQ(static_cast<int>(sizeof(ds)), GetObject(hDib, sizeof(ds), &ds));
    EXPECT_EQ(pvBits, ds.dsBm.bmBits);
    EXPECT_EQ(16, ds.dsBm.bmWidthBytes);
    EXPECT_EQ(2, ds.dsBmih.biHeight) << "bottom-up, as created";
    EXPECT_EQ(32u, ds.dsBmih.biSizeImage);
    // A DIB section also answers a buffer that has room for the BITMAP part alone.
    EXPECT_EQ(static_cast<int>(sizeof(BITMAP)), GetObject(hDib, sizeof(BITMAP), &bm));
}

// SaveDC returns the new depth, and level n holds the state as it was just before the nth save.
// Level 1 has black text and the black pen, level 2 has text colour (1, 1, 1) and the red pen,
// level 3 has (2, 2, 2) and the clip region.
TEST(DeviceContextTest, SaveAndRestoreWalkTheStateStack)
{
    CSurfaceDc surface;
    HDC hdc = surface.Dc();
    CGdiHandle<HPEN> hPen(CreatePen(PS_SOLID, 1, kRedDc));
    EXPECT_EQ(1, SaveDC(hdc));
    SetTextColor(hdc, RGB(1, 1, 1));
    SelectObject(hdc, hPen);
    EXPECT_EQ(2, SaveDC(hdc));
    SetTextColor(hdc, RGB(2, 2, 2));
    IntersectClipRect(hdc, 0, 0, 5, 5);
    EXPECT_EQ(3, SaveDC(hdc));
    SetTextColor(hdc, RGB(3, 3, 3));
    SetViewportOrgEx(hdc, 7, 7, nullptr);

    // With three saves the valid levels are 1 to 3, or -1 to -3 counted from the newest. Refused
    // values must leave the stack alone, or the restore by -1 would land on another level.
    EXPECT_FALSE(RestoreDC(hdc, 0));
    EXPECT_FALSE(RestoreDC(hdc, 4)) << "no such level";
    EXPECT_FALSE(RestoreDC(hdc, -4));
    // Pops level 3: the colour (3, 3, 3) and the viewport origin are undone, while the clip set
    // before that save stays.
    ASSERT_TRUE(RestoreDC(hdc, -1));
    EXPECT_EQ(RGB(2, 2, 2), GetTextColor(hdc));
    POINT pt{};
    GetViewportOrgEx(hdc, &pt);
    EXPECT_EQ(0, pt.x);
    // GetClipRgn copies into a region that already exists, hence the empty one. It returns 1 when
    // a clip region is set and 0 when there is none.
    CGdiHandle<HRGN> hClip(CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(1, GetClipRgn(hdc, hClip)) << "the clip region is part of the state";

    // A positive number is an absolute level, so this goes straight to the oldest state and drops
    // level 2 on the way.
    ASSERT_TRUE(RestoreDC(hdc, 1));
    EXPECT_EQ(RGB(0, 0, 0), GetTextColor(hdc));
    EXPECT_EQ(GetStockObject(BLACK_PEN), GetCurrentObject(hdc, OBJ_PEN));
    EXPECT_EQ(0, GetClipRgn(hdc, hClip));
    EXPECT_FALSE(RestoreDC(hdc, 1)) << "level 1 was used up";
    // The stack is empty again, so numbering restarts at 1.
    EXPECT_EQ(1, SaveDC(hdc));
}

TEST(DeviceContextTest, SelectObjectReturnsThePreviousObjectAndRefusesBadHandles)
{
    CSurfaceDc surface;
    HDC hdc = surface.Dc();
    CGdiHandle<HBRUSH> hBrush(CreateSolidBrush(kRedDc));
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), SelectObject(hdc, hBrush));
    EXPECT_EQ(hBrush.Get(), SelectObject(hdc, GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetStockObject(SYSTEM_FONT), GetCurrentObject(hdc, OBJ_FONT));

    // The handle is deleted before use. Selecting it must fail and leave the brush selected
    // earlier, the black one, in place.
    HBRUSH hStale = CreateSolidBrush(kRedDc);
    DeleteObject(hStale);
    EXPECT_EQ(nullptr, SelectObject(hdc, hStale));
    EXPECT_EQ(GetStockObject(BLACK_BRUSH), GetCurrentObject(hdc, OBJ_BRUSH));
    EXPECT_EQ(nullptr, SelectObject(nullptr, hBrush));
    // A DC is itself an object with a type, but not one that can be selected.
    EXPECT_EQ(nullptr, SelectObject(hdc, hdc));

    CGdiHandle<HRGN> hRgn(CreateRectRgn(0, 0, 10, 10));
    // Regions are the exception to returning the previous object: the result is the region's
    // complexity code cast to a handle, so it must not be selected back.
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(intptr_t{SIMPLEREGION}), SelectObject(hdc, hRgn)) << "a region sets the clip";
    RECT rc{};
    GetClipBox(hdc, &rc);
    EXPECT_EQ(10, rc.right);
}

TEST(DeviceContextTest, ABitmapIsSelectedIntoOneMemoryDcAtATime)
{
    CSurfaceDc surface;
    HDC hdcA = CreateCompatibleDC(nullptr);
    HDC hdcB = CreateCompatibleDC(nullptr);
    // The default bitmap is kept because selecting it back is one of the two ways to release
    // hBitmap from a DC; deleting the DC is the other.
    HGDIOBJ hDefault = GetCurrentObject(hdcA, OBJ_BITMAP);
    CGdiHandle<HBITMAP> hBitmap(CreateCompatibleBitmap(nullptr, 8, 8));

    EXPECT_EQ(hDefault, SelectObject(hdcA, hBitmap));
    EXPECT_EQ(nullptr, SelectObject(hdcB, hBitmap)) << "selected elsewhere";
    EXPECT_EQ(nullptr, SelectObject(surface.Dc(), hBitmap)) << "not into a window DC";
    // A memory DC takes its size from the selected bitmap, so HORZRES is now 8.
    EXPECT_EQ(8, GetDeviceCaps(hdcA, HORZRES));
    EXPECT_EQ(hBitmap.Get(), SelectObject(hdcA, hDefault));
    EXPECT_NE(nullptr, SelectObject(hdcB, hBitmap)) << "free again";
    // hBitmap is still selected into hdcB here, so the DC's deletion has to release it for the
    // next selection to succeed.
    DeleteDC(hdcB);
    EXPECT_NE(nullptr, SelectObject(hdcA, hBitmap)) << "deleting a DC frees its bitmap";
    DeleteDC(hdcA);
}

TEST(DeviceContextTest, DeletingSelectedObjectsKeepsTheDcDrawing)
{
    HDC hdc = CreateCompatibleDC(nullptr);
    HBITMAP hBitmap = CreateCompatibleBitmap(nullptr, 4, 4);
    HBRUSH hBrush = CreateSolidBrush(kRedDc);
    SelectObject(hdc, hBitmap);
    SelectObject(hdc, hBrush);
    // The handles die at once, yet the DC keeps using what was selected: PatBlt still paints with
    // the deleted brush onto the deleted bitmap, and the last pixel of the 4 x 4 area reads back
    // red.
    EXPECT_TRUE(DeleteObject(hBrush));
    EXPECT_TRUE(DeleteObject(hBitmap));
    EXPECT_EQ(0u, GetObjectType(hBrush));
    EXPECT_TRUE(PatBlt(hdc, 0, 0, 4, 4, PATCOPY));
    EXPECT_EQ(kRedDc, GetPixel(hdc, 3, 3));
    DeleteDC(hdc);
}

TEST(DeviceContextTest, AMemoryDcWithItsDefaultBitmapDrawsOnOnePixel)
{
    HDC hdc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(1, GetDeviceCaps(hdc, HORZRES));
    // GetObject describes the default bitmap as 1 bit per pixel, but a colour written to it reads
    // back exactly and is not reduced to black or white.
    SetPixel(hdc, 0, 0, RGB(9, 9, 9));
    EXPECT_EQ(RGB(9, 9, 9), GetPixel(hdc, 0, 0));
    // x = 1 is already outside the single pixel, which gives CLR_INVALID and not a colour.
    EXPECT_EQ(CLR_INVALID, GetPixel(hdc, 1, 0));
    DeleteDC(hdc);
}

TEST(DeviceContextTest, DeviceCapsAndStateSetters)
{
    CSurfaceDc surface(30, 20);
    HDC hdc = surface.Dc();
    struct SCap {
        int nIndex;
        int nValue;
    };
    // HORZRES and VERTRES follow the surface's 30 x 20 size. NUMCOLORS is -1, the usual answer for
    // devices with more than 8 bits per pixel.
    const SCap kCaps[] = {
        {LOGPIXELSX, 96}, {LOGPIXELSY, 96}, {BITSPIXEL, 32}, {PLANES, 1},
        {HORZRES, 30},    {VERTRES, 20},    {NUMCOLORS, -1}, {SHADEBLENDCAPS, SB_CONST_ALPHA | SB_PIXEL_ALPHA}};
    for (const auto& c : kCaps) {
        SCOPED_TRACE(c.nIndex);
        EXPECT_EQ(c.nValue, GetDeviceCaps(hdc, c.nIndex));
    }
    // The setters return the previous value. The refused mode 7 returns 0 and leaves TRANSPARENT
    // in force, as GetBkMode confirms.
    EXPECT_EQ(OPAQUE, SetBkMode(hdc, TRANSPARENT));
    EXPECT_EQ(0, SetBkMode(hdc, 7)) << "an unknown mode is refused";
    EXPECT_EQ(TRANSPARENT, GetBkMode(hdc));
    EXPECT_EQ(R2_COPYPEN, SetROP2(hdc, R2_XORPEN));
    // The ROP2 codes run from 1 to 16, so 17 is the first past the end.
    EXPECT_EQ(0, SetROP2(hdc, 17));
    EXPECT_EQ(ALTERNATE, SetPolyFillMode(hdc, WINDING));
    EXPECT_EQ(RGB(255, 255, 255), SetDCBrushColor(hdc, kRedDc));
    // Colour functions report failure as CLR_INVALID because 0 would be a valid black.
    EXPECT_EQ(CLR_INVALID, SetTextColor(nullptr, kRedDc));
    EXPECT_EQ(0, GetDeviceCaps(nullptr, HORZRES));
    POINT pt{};
    // The origin goes from (0, 0) to (3, 4) and then to (4, 5). The second call hands back the
    // origin it replaced, so pt.x is 3, and the y read afterwards is 4 + 1 = 5.
    EXPECT_TRUE(OffsetViewportOrgEx(hdc, 3, 4, nullptr));
    EXPECT_TRUE(OffsetViewportOrgEx(hdc, 1, 1, &pt));
    EXPECT_EQ(3, pt.x);
    GetViewportOrgEx(hdc, &pt);
    EXPECT_EQ(5, pt.y);
}

// ---- Clipping

TEST(DeviceContextTest, ClipOperationsLimitWhatAFillTouches)
{
    // pfnClip sets up the clipping, then the whole surface is filled: points in aInside must turn
    // red and points in aOutside must stay white. Most points sit right at an edge, to catch
    // bounds that are off by one.
    struct SCase {
        const char* szWhy;
        void (*pfnClip)(HDC);
        std::vector<POINT> aInside;
        std::vector<POINT> aOutside;
    };
    const SCase kCases[] = {
        {"intersect",
         [](HDC h) { IntersectClipRect(h, 10, 10, 20, 20); },
         {{10, 10}, {19, 19}},
         {{9, 10}, {20, 19}, {0, 0}}},
        {"exclude",
         [](HDC h) { ExcludeClipRect(h, 10, 10, 20, 20); },
         {{9, 10}, {20, 20}, {0, 0}},
         {{10, 10}, {19, 19}}},
        {"select then or",
         [](HDC h) {
             // The two squares do not touch, so the union must not fill the gap between them.
             // Right and bottom edges are exclusive: (4, 4) is in the first square and (5, 5) is
             // not.
             CGdiHandle<HRGN> hA(CreateRectRgn(0, 0, 5, 5));
             CGdiHandle<HRGN> hB(CreateRectRgn(30, 30, 40, 40));
             SelectClipRgn(h, hA);
             ExtSelectClipRgn(h, hB, RGN_OR);
         },
         {{4, 4}, {30, 30}},
         {{5, 5}, {29, 29}}},
        {"select then remove",
         [](HDC h) {
             CGdiHandle<HRGN> hA(CreateRectRgn(0, 0, 5, 5));
             SelectClipRgn(h, hA);
             // A null region with RGN_COPY removes the clip altogether, so (60, 60) is painted too
             // and there is no outside point to list.
             ExtSelectClipRgn(h, nullptr, RGN_COPY);
         },
         {{4, 4}, {60, 60}},
         {}},
        {"diff without a clip region starts from the visible area",
         [](HDC h) {
             // With no clip set there is nothing to subtract from, so the operation starts from
             // the whole 64 x 64 area and leaves the right half, x from 32 to 63.
             CGdiHandle<HRGN> hA(CreateRectRgn(0, 0, 32, 64));
             ExtSelectClipRgn(h, hA, RGN_DIFF);
         },
         {{32, 0}, {63, 63}},
         {{0, 0}, {31, 63}}},
        {"logical rectangles follow the viewport origin",
         [](HDC h) {
             // The rectangle is converted when the call is made: 0 to 5 with an origin of 10
             // becomes 10 to 15 on the device. Resetting the origin afterwards must not move the
             // stored clip.
             SetViewportOrgEx(h, 10, 10, nullptr);
             IntersectClipRect(h, 0, 0, 5, 5);
             SetViewportOrgEx(h, 0, 0, nullptr);
         },
         {{10, 10}, {14, 14}},
         {{4, 4}, {15, 15}}},
        {"offset",
         [](HDC h) {
             // Moving the clip 20 to the right leaves it at x from 20 to 24, so the place it came
             // from is no longer painted.
             IntersectClipRect(h, 0, 0, 5, 5);
             OffsetClipRgn(h, 20, 0);
         },
         {{20, 0}},
         {{0, 0}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Each case gets a new surface and DC, since both the clip and the painted pixels would
        // carry over to the next one.
        CSurfaceDc surface;
        c.pfnClip(surface.Dc());
        FillAll(surface.Dc(), kRedDc);
        for (const POINT& pt : c.aInside)
            EXPECT_EQ(kRedDc, surface.At(pt.x, pt.y)) << pt.x << "," << pt.y;
        for (const POINT& pt : c.aOutside)
            EXPECT_EQ(kWhiteDc, surface.At(pt.x, pt.y)) << pt.x << "," << pt.y;
    }
}

TEST(DeviceContextTest, AChildLikeDcDrawsOnlyInsideItsVisibleRegion)
{
    auto spSurface = CGdiSurface::Create(40, 40);
    spSurface->Clear(0xFFFFFFFF);
    // The visible region is relative to the DC's origin. With the origin at (8, 8) it covers
    // surface pixels 8 to 27 each way, less the sibling's square from 18 to 27. That is why (27,
    // 17), one row above the square, is painted.
    CRegion visible(RECT{0, 0, 20, 20});
    visible.Subtract(RECT{10, 10, 20, 20}); // covered by a sibling
    HDC hdc = CreateSurfaceDC(EDcType::Window, spSurface, POINT{8, 8}, visible, nullptr);
    FillAll(hdc, kRedDc);
    std::lock_guard lock(spSurface->Mutex());
    EXPECT_EQ(0xFFFF0000u, spSurface->GetPixel(8, 8));
    EXPECT_EQ(0xFFFF0000u, spSurface->GetPixel(27, 17));
    EXPECT_EQ(0xFFFFFFFFu, spSurface->GetPixel(7, 8)) << "left of the child";
    EXPECT_EQ(0xFFFFFFFFu, spSurface->GetPixel(18, 18)) << "under the sibling";
    EXPECT_EQ(0xFFFFFFFFu, spSurface->GetPixel(28, 8)) << "right of the child";
    DeleteSurfaceDC(hdc);
}

TEST(DeviceContextTest, ClipQueriesAnswerInLogicalCoordinates)
{
    CSurfaceDc surface;
    HDC hdc = surface.Dc();
    SetViewportOrgEx(hdc, 10, 5, nullptr);
    RECT rc{};
    EXPECT_EQ(SIMPLEREGION, GetClipBox(hdc, &rc));
    // The 64 x 64 device area less the origin (10, 5) gives -10 to 54 across and -5 to 59 down.
    EXPECT_EQ(Edges(RECT{-10, -5, 54, 59}), Edges(rc));
    EXPECT_EQ(SIMPLEREGION, IntersectClipRect(hdc, 0, 0, 4, 4));
    GetClipBox(hdc, &rc);
    EXPECT_EQ(Edges(RECT{0, 0, 4, 4}), Edges(rc));
    EXPECT_TRUE(PtVisible(hdc, 3, 3));
    EXPECT_FALSE(PtVisible(hdc, 4, 3));
    // rcPartly shares the single pixel (3, 3) with the clip, which is enough to be visible.
    // rcOutside starts at x = 4, the clip's exclusive right edge, so it only touches it.
    const RECT rcPartly{3, 3, 10, 10};
    const RECT rcOutside{4, 0, 10, 10};
    EXPECT_TRUE(RectVisible(hdc, &rcPartly));
    EXPECT_FALSE(RectVisible(hdc, &rcOutside));

    // GetClipRgn does not convert back to logical units: the clip set as 0 to 4 comes out moved by
    // the origin, 10 to 14 across and 5 to 9 down.
    CGdiHandle<HRGN> hRgn(CreateRectRgn(0, 0, 0, 0));
    ASSERT_EQ(1, GetClipRgn(hdc, hRgn));
    RECT rcRgn{};
    GetRgnBox(hRgn, &rcRgn);
    EXPECT_EQ(Edges(RECT{10, 5, 14, 9}), Edges(rcRgn)) << "the clip region is kept in device coordinates";
    // A null destination gives -1, distinct from the 0 that means no clip region.
    EXPECT_EQ(-1, GetClipRgn(hdc, nullptr));

    // Excluding the whole clip leaves an empty clip, which hides everything; that differs from
    // having no clip, which hides nothing.
    EXPECT_EQ(NULLREGION, ExcludeClipRect(hdc, 0, 0, 4, 4));
    EXPECT_EQ(NULLREGION, GetClipBox(hdc, &rc));
    EXPECT_EQ(Edges(RECT{0, 0, 0, 0}), Edges(rc));
    // A null region is accepted with RGN_COPY, where it removes the clip, but it is an error with
    // RGN_AND. The mode 9 is not one of the combine modes.
    EXPECT_EQ(ERROR, ExtSelectClipRgn(hdc, nullptr, RGN_AND));
    EXPECT_EQ(ERROR, ExtSelectClipRgn(hdc, hRgn, 9));
}

TEST(DeviceContextTest, ThreadsDrawingThroughTheirOwnDcsShareASurface)
{
    auto spSurface = CGdiSurface::Create(64, 64);
    // Each thread creates, uses and deletes its own DC; only the surface is shared. The halves are
    // disjoint, x from 0 to 31 and from 32 to 63, so the result does not depend on which thread
    // paints last.
    auto draw = [&spSurface](int nLeft, COLORREF cr) {
        HDC hdc = CreateSurfaceDC(EDcType::Window, spSurface, POINT{nLeft, 0}, CRegion(RECT{0, 0, 32, 64}), nullptr);
        for (int i = 0; i < 200; ++i) {
            // Creating and deleting a brush on every round makes both threads use GDI object
            // handles at the same time, besides the surface.
            HBRUSH hBrush = CreateSolidBrush(cr);
            const RECT rc{0, 0, 32, 64};
            FillRect(hdc, &rc, hBrush);
            DeleteObject(hBrush);
        }
        DeleteSurfaceDC(hdc);
    };
    std::thread left(draw, 0, kRedDc);
    std::thread right(draw, 32, RGB(0, 0, 255));
    // Both joins must come before the pixels are read, and before spSurface goes away, which the
    // lambda holds by reference.
    left.join();
    right.join();
    std::lock_guard lock(spSurface->Mutex());
    // The two pixels lie on either side of the border between the halves, where a fill that
    // strayed would show.
    EXPECT_EQ(0xFFFF0000u, spSurface->GetPixel(31, 63));
    EXPECT_EQ(0xFF0000FFu, spSurface->GetPixel(32, 0));
}
