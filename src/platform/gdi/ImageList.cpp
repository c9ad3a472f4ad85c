/*
 * Stores image lists behind handles and draws their images. Adding reads the list's size under the
 * lock, cuts or scales the pixels without it, then locks again to store the result; the list may
 * be destroyed in between, so it is looked up a second time. Drawing takes a reference to one
 * image and changes a private copy of it. Pointers from FindList are valid only while ListMutex is
 * held, and since that mutex is not recursive, helpers that lock it must be called before a
 * function locks it itself.
 */
#include "platform/gdi/ImageList.h"

#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/SlotTable.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/PixelImage.h"
#include "platform/gdi/SysColors.h"

namespace {

using CImagePtr = std::shared_ptr<const SPixelImage>;

struct SImageList {
    // cx and cy are fixed at creation, so a size read under one lock still holds under the next.
    int cx = 0;
    int cy = 0;
    UINT nFlags = 0;
    COLORREF crBk = CLR_NONE;
    // Slots may share one image, so an image is replaced by swapping the pointer, not by writing
    // to its pixels.
    std::vector<CImagePtr> aImages;
};

// Every list and its images, under one lock; images are immutable, so drawing takes a
// reference and draws outside the lock.
std::mutex& ListMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

// Call with ListMutex held.
CSlotTable<SImageList>& Lists()
{
    static CSlotTable<SImageList> s_table;
    return s_table;
}

SImageList* FindList(HIMAGELIST hList)
{
    return Lists().Find(reinterpret_cast<uintptr_t>(hList));
}

// Copies the size out so that the caller can work without the lock; cx and cy are left alone when
// the list is unknown.
bool GetSize(HIMAGELIST hList, int& cx, int& cy)
{
    std::lock_guard lock(ListMutex());
    const SImageList* pList = FindList(hList);
    if (!pList)
        return false;
    cx = pList->cx;
    cy = pList->cy;
    return true;
}

// The images of a strip, each cx wide (a partial last one is dropped).
std::vector<CImagePtr> CutStrip(const SPixelImage& strip, int cx, int cy)
{
    std::vector<CImagePtr> aImages;
    // A strip 50 wide with cx 16 gives images at 0, 16 and 32. The loop ends only if cx is
    // positive, which rests on the size check in ImageList_Create.
    for (int x = 0; x + cx <= strip.nWidth; x += cx)
        aImages.push_back(std::make_shared<SPixelImage>(CropImage(strip, x, 0, cx, cy)));
    return aImages;
}

// The images of a bitmap strip with the mask applied.
std::vector<CImagePtr> CutBitmap(HIMAGELIST hList, HBITMAP hbmImage, HBITMAP hbmMask)
{
    int cx = 0;
    int cy = 0;
    if (!GetSize(hList, cx, cy))
        return {};
    SPixelImage strip = CopyBitmapImage(hbmImage);
    const SPixelImage mask = CopyBitmapImage(hbmMask);
    // The mask is applied to the whole strip before cutting, so image and mask columns stay
    // aligned.
    ApplyMask(strip, mask.IsEmpty() ? nullptr : &mask);
    return CutStrip(strip, cx, cy);
}

// Adds the images under one lock, so they get consecutive indexes: three added to a list of five
// return 5 and occupy 5 to 7. An empty vector, as from an unknown list or a strip narrower than
// cx, gives -1.
int Append(HIMAGELIST hList, const std::vector<CImagePtr>& aImages)
{
    std::lock_guard lock(ListMutex());
    SImageList* pList = FindList(hList);
    if (!pList || aImages.empty())
        return -1;
    const int nFirst = static_cast<int>(pList->aImages.size());
    pList->aImages.insert(pList->aImages.end(), aImages.begin(), aImages.end());
    return nFirst;
}

// The icon's pixels at the list's size.
CImagePtr ImageOfIcon(HICON hIcon, int cx, int cy)
{
    ICONINFO info{};
    if (!GetIconInfo(hIcon, &info))
        return nullptr;
    SPixelImage image = CopyBitmapImage(info.hbmColor);
    // GetIconInfo made both bitmaps for this call, so both are deleted once the pixels are copied.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    if (image.nWidth != cx || image.nHeight != cy)
        image = ScaleImage(image, cx, cy);
    return std::make_shared<SPixelImage>(std::move(image));
}

// The returned reference keeps the image alive even if the list drops it before the drawing ends.
// The background colour is read under the same lock, so it belongs to the same state of the list.
CImagePtr ImageAt(HIMAGELIST hList, int nIndex, COLORREF* pcrBk)
{
    std::lock_guard lock(ListMutex());
    const SImageList* pList = FindList(hList);
    if (!pList || nIndex < 0 || nIndex >= static_cast<int>(pList->aImages.size()))
        return nullptr;
    if (pcrBk)
        *pcrBk = pList->crBk;
    return pList->aImages[static_cast<size_t>(nIndex)];
}

// Selected and focused images lean towards the highlight colour (by nWeight / 255).
void Tint(SPixelImage& image, COLORREF crFg, uint32_t nWeight)
{
    for (uint32_t& n : image.anPixels) {
        // The tint is first scaled to the pixel's own alpha, so transparent pixels stay
        // transparent and soft edges stay premultiplied.
        const uint32_t nTint = ScaleArgb(ArgbFromColorRef(crFg), n >> 24);
        // The weights add up to 255: for nWeight 64, 191 parts of the image and 64 of the tint.
        n = ScaleArgb(n, 255 - nWeight) + ScaleArgb(nTint, nWeight);
    }
}

void FlattenOnto(SPixelImage& image, COLORREF crBk)
{
    const uint32_t nBk = ArgbFromColorRef(crBk);
    // The background fills what the pixel's alpha leaves open: all of it at alpha 0, 127/255 at
    // alpha 128, none at 255.
    for (uint32_t& n : image.anPixels)
        n = n + ScaleArgb(nBk, 255 - (n >> 24));
}

} // namespace

// The initial and growth counts are ignored, because the vector grows by itself.
HIMAGELIST ImageList_Create(int cx, int cy, UINT nFlags, int, int)
{
    if (!IsImageSizeValid(cx, cy))
        return nullptr;
    auto spList = std::make_shared<SImageList>();
    spList->cx = cx;
    spList->cy = cy;
    spList->nFlags = nFlags;
    std::lock_guard lock(ListMutex());
    return reinterpret_cast<HIMAGELIST>(Lists().Insert(std::move(spList)));
}

BOOL ImageList_Destroy(HIMAGELIST hList)
{
    std::lock_guard lock(ListMutex());
    return Lists().Remove(reinterpret_cast<uintptr_t>(hList)) ? TRUE : FALSE;
}

int ImageList_Add(HIMAGELIST hList, HBITMAP hbmImage, HBITMAP hbmMask)
{
    return Append(hList, CutBitmap(hList, hbmImage, hbmMask));
}

int ImageList_AddMasked(HIMAGELIST hList, HBITMAP hbmImage, COLORREF crMask)
{
    int cx = 0;
    int cy = 0;
    if (!GetSize(hList, cx, cy))
        return -1;
    SPixelImage strip = CopyBitmapImage(hbmImage);
    // Must come before the key test, which compares whole words including alpha; the key is built
    // with alpha 255.
    ApplyMask(strip, nullptr);
    const uint32_t nKey = ArgbFromColorRef(crMask);
    // Only exact matches become transparent: for a key of RGB(255, 0, 255) that is the word
    // 0xFFFF00FF.
    for (uint32_t& n : strip.anPixels)
        n = n == nKey ? 0 : n;
    return Append(hList, CutStrip(strip, cx, cy));
}

int ImageList_ReplaceIcon(HIMAGELIST hList, int nIndex, HICON hIcon)
{
    int cx = 0;
    int cy = 0;
    if (!GetSize(hList, cx, cy))
        return -1;
    CImagePtr spImage = ImageOfIcon(hIcon, cx, cy);
    if (!spImage || spImage->IsEmpty())
        return -1;
    // Index -1 appends. Append locks ListMutex itself, so this has to come before the lock below.
    if (nIndex == -1)
        return Append(hList, {spImage});
    std::lock_guard lock(ListMutex());
    SImageList* pList = FindList(hList);
    if (!pList || nIndex < 0 || nIndex >= static_cast<int>(pList->aImages.size()))
        return -1;
    pList->aImages[static_cast<size_t>(nIndex)] = spImage;
    return nIndex;
}

BOOL ImageList_Replace(HIMAGELIST hList, int nIndex, HBITMAP hbmImage, HBITMAP hbmMask)
{
    // Cut before locking, since CutBitmap takes the lock to read the size. Only the first image of
    // the strip is used.
    const std::vector<CImagePtr> aImages = CutBitmap(hList, hbmImage, hbmMask);
    std::lock_guard lock(ListMutex());
    SImageList* pList = FindList(hList);
    if (!pList || aImages.empty() || nIndex < 0 || nIndex >= static_cast<int>(pList->aImages.size()))
        return FALSE;
    pList->aImages[static_cast<size_t>(nIndex)] = aImages.front();
    return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST hList, int nIndex)
{
    std::lock_guard lock(ListMutex());
    SImageList* pList = FindList(hList);
    if (!pList || nIndex < -1 || nIndex >= static_cast<int>(pList->aImages.size()))
        return FALSE;
    // Index -1 empties the list. Removing a single image moves the later ones down: without index
    // 1, the old 2 becomes 1.
    if (nIndex == -1)
        pList->aImages.clear();
    else
        pList->aImages.erase(pList->aImages.begin() + nIndex);
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST hList)
{
    std::lock_guard lock(ListMutex());
    const SImageList* pList = FindList(hList);
    return pList ? static_cast<int>(pList->aImages.size()) : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST hList, UINT nCount)
{
    std::lock_guard lock(ListMutex());
    SImageList* pList = FindList(hList);
    if (!pList || static_cast<int64_t>(nCount) * pList->cx * pList->cy > kMaxImagePixels)
        return FALSE;
    // Shrinking drops images from the end. Growing fills the new slots with one shared blank
    // image, to be replaced later.
    pList->aImages.resize(nCount, std::make_shared<SPixelImage>(SPixelImage::Blank(pList->cx, pList->cy)));
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST hList, int* pcx, int* pcy)
{
    int cx = 0;
    int cy = 0;
    if (!pcx || !pcy || !GetSize(hList, cx, cy))
        return FALSE;
    *pcx = cx;
    *pcy = cy;
    return TRUE;
}

// Returns the previous colour; CLR_NONE can mean either no background or an unknown list.
COLORREF ImageList_SetBkColor(HIMAGELIST hList, COLORREF crBk)
{
    std::lock_guard lock(ListMutex());
    SImageList* pList = FindList(hList);
    if (!pList)
        return CLR_NONE;
    const COLORREF crPrevious = pList->crBk;
    pList->crBk = crBk;
    return crPrevious;
}

COLORREF ImageList_GetBkColor(HIMAGELIST hList)
{
    std::lock_guard lock(ListMutex());
    const SImageList* pList = FindList(hList);
    return pList ? pList->crBk : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST hList, int nIndex, HDC hdc, int x, int y, UINT nStyle)
{
    return ImageList_DrawEx(hList, nIndex, hdc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, nStyle);
}

BOOL ImageList_DrawEx(HIMAGELIST hList, int nIndex, HDC hdc, int x, int y, int cx, int cy, COLORREF crBk, COLORREF crFg,
                      UINT nStyle)
{
    COLORREF crListBk = CLR_NONE;
    CImagePtr spImage = ImageAt(hList, nIndex, &crListBk);
    if (!spImage)
        return FALSE;
    // A copy, because tinting and flattening write pixels and the list's image may be in use
    // elsewhere.
    SPixelImage image = *spImage;
    const UINT nBlend = nStyle & (ILD_BLEND25 | ILD_BLEND50);
    // ILD_BLEND50 wins when both blend bits are set. Tinting comes before flattening, so the
    // background colour is not tinted too.
    if (nBlend != 0 && crFg != CLR_NONE)
        Tint(image, crFg == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : crFg, (nBlend & ILD_BLEND50) ? 128 : 64);
    const COLORREF crFill = crBk == CLR_DEFAULT ? crListBk : crBk;
    // Without a fill colour, or with ILD_TRANSPARENT, the alpha is kept and the destination shows
    // through.
    if (crFill != CLR_NONE && (nStyle & ILD_TRANSPARENT) == 0)
        FlattenOnto(image, crFill);
    cx = cx > 0 ? cx : image.nWidth;
    cy = cy > 0 ? cy : image.nHeight;
    SBlitOp op;
    op.eOp = EBlitOp::Blend;
    op.bSourceAlpha = true;
    // Source and destination have the same size, so a smaller cx crops instead of scaling: cx 16
    // shows the left half of a 32-pixel image.
    return DrawPixelImage(hdc, SBlitRect{x, y, cx, cy}, image, SBlitRect{0, 0, cx, cy}, op, false);
}

HICON ImageList_GetIcon(HIMAGELIST hList, int nIndex, UINT)
{
    CImagePtr spImage = ImageAt(hList, nIndex, nullptr);
    auto spSurface = spImage ? SurfaceFromImage(*spImage) : nullptr;
    // The icon is made from a copy of the pixels, so it outlives the list and the caller destroys
    // it. Its hot spot is the centre.
    return spSurface ? CreateIconFromSurface(*spSurface, spImage->nWidth / 2, spImage->nHeight / 2, true) : nullptr;
}
