/*
 * Creates, copies, draws and destroys icons and cursors, all kept in one locked table of shared
 * images. Bitmaps, surfaces and icon files are turned into a pixel image that InsertIcon stores
 * behind a new handle. Readers take a shared pointer out of the table and work on it after the
 * lock is released, so destroying a handle during a draw does not free the pixels in use. Cursor
 * handles are cast to icon handles and looked up in the same way.
 */
#include "platform/gdi/Icon.h"

#include <memory>
#include <mutex>

#include "core/Utf8.h"
#include "platform/base/SlotTable.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DcObject.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/ImageFile.h"
#include "platform/gdi/PixelImage.h"

namespace {

// Immutable once made: drawing reads the image without a lock.
struct SIcon {
    SPixelImage image;
    bool bIcon = true;
    // In pixels of the stored image, so it must be scaled whenever the image is.
    int xHotspot = 0;
    int yHotspot = 0;
};

// The lock covers just the table operation. Mutex and table are function-local statics, built on
// first use, so the order in which source files are initialised does not matter.
class CIconTable {
public:
    static HICON Insert(std::shared_ptr<const SIcon> spIcon)
    {
        std::lock_guard lock(Mutex());
        return reinterpret_cast<HICON>(Table().Insert(std::move(spIcon)));
    }
    static std::shared_ptr<const SIcon> Find(HICON hIcon)
    {
        std::lock_guard lock(Mutex());
        return Table().FindShared(reinterpret_cast<uintptr_t>(hIcon));
    }
    static bool Remove(HICON hIcon)
    {
        std::lock_guard lock(Mutex());
        return Table().Remove(reinterpret_cast<uintptr_t>(hIcon));
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex s_mutex;
        return s_mutex;
    }
    static CSlotTable<const SIcon>& Table()
    {
        static CSlotTable<const SIcon> s_table;
        return s_table;
    }
};

HICON InsertIcon(SPixelImage image, bool bIcon, int xHotspot, int yHotspot)
{
    // An image that failed to load or copy ends here as a null handle, so callers need not test
    // for it themselves.
    if (image.IsEmpty())
        return nullptr;
    auto spIcon = std::make_shared<SIcon>();
    spIcon->image = std::move(image);
    spIcon->bIcon = bIcon;
    spIcon->xHotspot = xHotspot;
    spIcon->yHotspot = yHotspot;
    return CIconTable::Insert(std::move(spIcon));
}

// A mask twice as high as the icon: AND rows, then XOR rows. Inverted pixels (both set)
// cannot be shown on a colour image and become black.
SPixelImage ImageOfMonochromeMask(const SPixelImage& mask)
{
    // An odd height loses its last row: 65 rows give a 32-row icon from rows 0 to 31 and 32 to 63.
    SPixelImage image = SPixelImage::Blank(mask.nWidth, mask.nHeight / 2);
    for (int y = 0; y < image.nHeight; ++y) {
        const uint32_t* pAnd = mask.Row(y);
        const uint32_t* pXor = mask.Row(y + image.nHeight);
        uint32_t* pOut = image.Row(y);
        for (int x = 0; x < image.nWidth; ++x) {
            // One bit is enough to tell black from white: the top bit of red, set from 128
            // upwards.
            const bool bAnd = (pAnd[x] & 0x00800000u) != 0;
            const bool bXor = (pXor[x] & 0x00800000u) != 0;
            // AND alone gives transparent, XOR alone white, neither bit black.
            pOut[x] = bAnd && !bXor ? 0 : (bXor && !bAnd ? 0xFFFFFFFFu : 0xFF000000u);
        }
    }
    return image;
}

// Black where the image shows, white where it is transparent.
SPixelImage MaskOfImage(const SPixelImage& image)
{
    SPixelImage mask = SPixelImage::Blank(image.nWidth, image.nHeight);
    // Only alpha 0 counts as transparent; a faint pixel of alpha 1 already belongs to the shape.
    for (size_t i = 0; i < image.anPixels.size(); ++i)
        mask.anPixels[i] = (image.anPixels[i] >> 24) == 0 ? 0xFFFFFFFFu : 0xFF000000u;
    return mask;
}

SPixelImage SizedImage(SPixelImage image, int cx, int cy)
{
    // A side that is not given keeps its own length, not the proportions: 32 x 32 with cx 16 and
    // cy 0 becomes 16 x 32.
    if ((cx <= 0 && cy <= 0) || (cx == image.nWidth && cy == image.nHeight))
        return image;
    return ScaleImage(image, cx > 0 ? cx : image.nWidth, cy > 0 ? cy : image.nHeight);
}

HANDLE LoadIconFile(const std::vector<BYTE>& aData, int cx, int cy, UINT nFlags)
{
    if ((nFlags & LR_DEFAULTSIZE) != 0) {
        cx = cx > 0 ? cx : kDefaultIconSize;
        cy = cy > 0 ? cy : kDefaultIconSize;
    }
    SIconImage icon;
    // A missing height is taken as equal to the width for choosing the entry; the scaling below
    // still sees the original cy.
    if (!ReadIconImage(aData, cx, cy > 0 ? cy : cx, icon))
        return nullptr;
    // Read before the image is moved away, as the hot spot is scaled from these sizes.
    const int nWidth = icon.image.nWidth;
    const int nHeight = icon.image.nHeight;
    SPixelImage image = SizedImage(std::move(icon.image), cx, cy);
    // The hot spot follows the scaling: x 10 in a 32-pixel image becomes 15 at 48 pixels.
    const int xHotspot = icon.xHotspot * image.nWidth / nWidth;
    const int yHotspot = icon.yHotspot * image.nHeight / nHeight;
    return InsertIcon(std::move(image), icon.bIcon, xHotspot, yHotspot);
}

} // namespace

HICON CreateIconFromSurface(const CGdiSurface& surface, int xHotspot, int yHotspot, bool bIcon)
{
    return InsertIcon(CopySurface(surface), bIcon, xHotspot, yHotspot);
}

HICON CreateIconIndirect(const ICONINFO* pIconInfo)
{
    if (!pIconInfo)
        return nullptr;
    SPixelImage mask = CopyBitmapImage(pIconInfo->hbmMask);
    SPixelImage image;
    if (pIconInfo->hbmColor) {
        image = CopyBitmapImage(pIconInfo->hbmColor);
        ApplyMask(image, mask.IsEmpty() ? nullptr : &mask);
    } else if (mask.nHeight >= 2) {
        image = ImageOfMonochromeMask(mask);
    }
    // An icon's hot spot is its centre whatever the caller passed (16 for a width of 32); only a
    // cursor uses the given values.
    const int xHotspot = pIconInfo->fIcon ? image.nWidth / 2 : static_cast<int>(pIconInfo->xHotspot);
    const int yHotspot = pIconInfo->fIcon ? image.nHeight / 2 : static_cast<int>(pIconInfo->yHotspot);
    return InsertIcon(std::move(image), pIconInfo->fIcon != FALSE, xHotspot, yHotspot);
}

std::shared_ptr<const SCursorImage> GetCursorImage(HCURSOR hCursor)
{
    auto spIcon = CIconTable::Find(reinterpret_cast<HICON>(hCursor));
    if (!spIcon)
        return nullptr;
    auto spImage = std::make_shared<SCursorImage>();
    spImage->nWidth = spIcon->image.nWidth;
    spImage->nHeight = spIcon->image.nHeight;
    spImage->ptHotspot = POINT{spIcon->xHotspot, spIcon->yHotspot};
    spImage->anPixels.reserve(spIcon->image.anPixels.size());
    for (const uint32_t nPixel : spIcon->image.anPixels)
        spImage->anPixels.push_back(UnpremultiplyArgb(nPixel));
    // Each call builds a new SCursorImage, but spSource is the table's own pointer, so comparing
    // it shows whether the cursor changed. Holding it also keeps that address from being reused.
    spImage->spSource = spIcon;
    return spImage;
}

HICON CopyIcon(HICON hIcon)
{
    auto spIcon = CIconTable::Find(hIcon);
    // The copy shares the immutable image under a second handle, and each handle is destroyed
    // separately.
    return spIcon ? CIconTable::Insert(spIcon) : nullptr;
}

BOOL DestroyIcon(HICON hIcon)
{
    return CIconTable::Remove(hIcon) ? TRUE : FALSE;
}

BOOL GetIconInfo(HICON hIcon, ICONINFO* pIconInfo)
{
    auto spIcon = CIconTable::Find(hIcon);
    if (!spIcon || !pIconInfo)
        return FALSE;
    HBITMAP hbmColor = CreateBitmapFromSurface(SurfaceFromImage(spIcon->image));
    HBITMAP hbmMask = CreateBitmapFromSurface(SurfaceFromImage(MaskOfImage(spIcon->image)), 1);
    // Both bitmaps or neither: when one cannot be made the other must not leak, and *pIconInfo is
    // left unwritten.
    if (!hbmColor || !hbmMask) {
        DeleteObject(hbmColor);
        DeleteObject(hbmMask);
        return FALSE;
    }
    *pIconInfo = ICONINFO{spIcon->bIcon ? TRUE : FALSE, static_cast<DWORD>(spIcon->xHotspot),
                          static_cast<DWORD>(spIcon->yHotspot), hbmMask, hbmColor};
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON hIcon, int cx, int cy, UINT, HBRUSH hbrFlickerFree, UINT nFlags)
{
    auto spIcon = CIconTable::Find(hIcon);
    if (!spIcon || !CDeviceContext::Find(hdc) || (nFlags & DI_NORMAL) == 0)
        return FALSE;
    const SPixelImage& image = spIcon->image;
    const int nDefault = (nFlags & DI_DEFAULTSIZE) != 0 ? kDefaultIconSize : 0;
    // A given size wins, then the default size, then the image's own: a 48-pixel icon with cx 0 is
    // drawn 32 wide with DI_DEFAULTSIZE and 48 without.
    cx = cx > 0 ? cx : (nDefault > 0 ? nDefault : image.nWidth);
    cy = cy > 0 ? cy : (nDefault > 0 ? nDefault : image.nHeight);
    if (hbrFlickerFree) {
        const RECT rc{x, y, x + cx, y + cy};
        FillRect(hdc, &rc, hbrFlickerFree);
    }
    const SBlitRect rcSource{0, 0, image.nWidth, image.nHeight};
    const SBlitRect rcDest{x, y, cx, cy};
    SBlitOp op;
    // The mask alone is combined with AND: white leaves the destination as it is, black clears it
    // where the image shows.
    if ((nFlags & DI_NORMAL) == DI_MASK) {
        op.eOp = EBlitOp::And;
        return DrawPixelImage(hdc, rcDest, MaskOfImage(image), rcSource, op, false);
    }
    op.eOp = (nFlags & DI_NORMAL) == DI_IMAGE ? EBlitOp::Opaque : EBlitOp::Blend;
    op.bSourceAlpha = true;
    return DrawPixelImage(hdc, rcDest, image, rcSource, op, true);
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON hIcon)
{
    return DrawIconEx(hdc, x, y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

HANDLE LoadImageW(HINSTANCE hInstance, LPCWSTR pszName, UINT nType, int cx, int cy, UINT nFlags)
{
    std::vector<BYTE> aData;
    // The file is read last, so unusable arguments return without touching the disk.
    if (hInstance || !pszName || (nFlags & LR_LOADFROMFILE) == 0 || cx < 0 || cy < 0 ||
        !ReadImageFile(TextToUtf8(pszName), aData))
        return nullptr;
    // The kind of handle depends on nType: these go to DestroyIcon or DestroyCursor, a bitmap to
    // DeleteObject.
    if (nType == IMAGE_ICON || nType == IMAGE_CURSOR)
        return LoadIconFile(aData, cx, cy, nFlags);
    if (nType != IMAGE_BITMAP)
        return nullptr;
    SPixelImage image = ReadPictureImage(aData);
    if (image.IsEmpty())
        return nullptr;
    return CreateBitmapFromSurface(SurfaceFromImage(SizedImage(std::move(image), cx, cy)));
}
