/*
 * Draws one file's thumbnail, a fanned stack or a picture loaded from a path, and steps through a
 * group on a timer. SetFiles fills the item's own list with files whose pictures differ. PaintTo
 * asks GetImage for the current picture and passes it to DrawThumbnailImage, which blends it from
 * a bitmap cache shared by the whole process. That cache knows pictures by address, so a picture's
 * entries have to be dropped before it is destroyed. Timer events lead to Advance, which moves the
 * index that the next paint reads.
 */
#include "ui/framework/filelist/ThumbnailImageItem.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "core/Random.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/ThumbnailCache.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Input.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/WinUser.h"
#include "system/tools/Image.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListModes.h"
#include "ui/framework/SkinWnd.h"

namespace {

// Files with equal keys count as having the same picture. A field the library does not know reads
// as an empty string, so a file that yields no "Media Type" takes the "Filename" branch.
CWString ThumbnailImagePictureKey(HVDB* pLibrary, CMediaFile* pFile)
{
    CFieldArray* pFields = pLibrary->GetFieldArray();
    auto value = [&](const char16_t* szName) {
        CWString strValue;
        if (CLibraryField* pField = pFields->FindField(szName))
            pFile->GetFieldValue(pField, &strValue, nullptr, 0);
        return strValue;
    };
    if (value(u"Media Type") == u"Audio") {
        const CWString strArtist = value(u"Album Artist (auto)");
        const CWString strAlbum = value(u"Album");
        // One of the two names is enough for a key; only when both are empty is the result empty,
        // and CopyDistinctPictures then skips the file.
        if (strArtist.IsEmpty() && strAlbum.IsEmpty())
            return {};
        return strArtist + u" - " + strAlbum;
    }
    return value(u"Filename");
}

} // namespace

// Adds to the target without clearing it, in source order. Four songs with keys A, A, B and empty
// add two entries, the first A and the B.
void CopyDistinctPictures(const CMediaInfoArray& source, CMediaInfoArray& target, int nMax, bool bFallback)
{
    HVDB* pLibrary = source.GetDatabase();
    int nTaken = 0;
    if (pLibrary) {
        std::unordered_set<std::u16string> setKeys;
        // The lock is held for the whole scan, so the file pointers and the field reads in the key
        // function stay under one hold.
        CScopedLock lock(pLibrary->GetLock());
        for (int i = 0; i < source.GetCount() && nTaken < nMax; ++i) {
            CMediaFile* pFile = source.GetFileAt(i);
            if (!pFile)
                continue;
            const CWString strKey = ThumbnailImagePictureKey(pLibrary, pFile);
            if (strKey.IsEmpty() || !setKeys.insert(std::u16string(strKey.View())).second)
                continue;
            target.Append(source.GetKeyAt(i), source.GetFlagsAt(i));
            ++nTaken;
        }
    }
    // This also covers a source without a library, where the scan does not run at all.
    if (nTaken == 0 && bFallback && source.GetCount() > 0)
        target.Append(source.GetKeyAt(0), source.GetFlagsAt(0));
}

namespace {

// Pictures in the device form (a premultiplied DIB section), most recent first: a thumbnail
// drawn again (the next frame, scrolling back) is not converted pixel by pixel again. Keyed
// by the picture object, the file it shows and its size: a picture object that went and
// whose address came back for another file is not taken for it.
class CThumbnailBitmapCache {
public:
    // The limit counts pictures, not bytes. At 4 bytes a pixel a 256 x 256 picture takes 262144
    // bytes, so 256 of them take 64 MB.
    static constexpr size_t c_nMaxEntries = 256;

    ~CThumbnailBitmapCache()
    {
        for (SEntry& entry : m_aEntries)
            Free(entry);
    }
    // The memory DC holding the picture's bitmap; null when it cannot be made.
    HDC Get(HDC hReference, const CVXImage& image, int64_t nIdentity)
    {
        const int cx = image.GetWidth();
        const int cy = image.GetHeight();
        for (size_t i = 0; i < m_aEntries.size(); ++i) {
            SEntry& entry = m_aEntries[i];
            if (entry.pImage == &image && entry.nIdentity == nIdentity && entry.cx == cx && entry.cy == cy) {
                // Moves the hit to the front and shifts the ones before it back by one: A, B, C
                // with a hit on C becomes C, A, B. The reference "entry" then names another
                // element, which is why front() is returned.
                std::rotate(m_aEntries.begin(), m_aEntries.begin() + static_cast<ptrdiff_t>(i),
                            m_aEntries.begin() + static_cast<ptrdiff_t>(i) + 1);
                return m_aEntries.front().hDC;
            }
        }
        // The values follow the field order of SEntry. The three handles start null so that Free
        // can be called on an entry that is only half built.
        SEntry entry{&image, nIdentity, cx, cy, nullptr, nullptr, nullptr};
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = cx;
        // A negative height makes the bitmap top-down, so the first row in memory is the top row
        // of the picture.
        info.bmiHeader.biHeight = -cy;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* pBits = nullptr;
        entry.hBitmap = CreateDIBSection(hReference, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
        if (!entry.hBitmap || !pBits) {
            Free(entry);
            return nullptr;
        }
        // Device bitmaps hold premultiplied pixels, as the picture does.
        if (!image.ReadPixels(static_cast<uint32_t*>(pBits), cx, true)) {
            Free(entry);
            return nullptr;
        }
        entry.hDC = CreateCompatibleDC(hReference);
        // The DC's original bitmap is kept because Free has to select it back before deleting the
        // DC.
        entry.hOld = SelectObject(entry.hDC, entry.hBitmap);
        // The least recently used picture is at the back and goes first, before the insert, so the
        // vector never holds more than 256 entries.
        if (m_aEntries.size() >= c_nMaxEntries) {
            Free(m_aEntries.back());
            m_aEntries.pop_back();
        }
        m_aEntries.insert(m_aEntries.begin(), entry);
        return entry.hDC;
    }
    // A picture that goes must not be found again under a new object at its address.
    void Forget(const CVXImage* pImage)
    {
        // Drops the picture's entries under every identity and size. erase already returns the
        // next position, so the iterator moves on only when nothing was removed.
        for (auto it = m_aEntries.begin(); it != m_aEntries.end();) {
            if (it->pImage == pImage) {
                Free(*it);
                it = m_aEntries.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    // The handles are plain values and copying an entry does not duplicate them. The vector's
    // element is the owner, and Free must run before an element is removed.
    struct SEntry {
        const CVXImage* pImage;
        int64_t nIdentity;
        int cx;
        int cy;
        HBITMAP hBitmap;
        HDC hDC;
        HGDIOBJ hOld;
    };
    // The order matters: GDI does not delete a bitmap that is still selected into a DC, so the old
    // one is selected back and the DC deleted first. The reset at the end leaves nothing for a
    // second call to release.
    static void Free(SEntry& entry)
    {
        if (entry.hDC) {
            SelectObject(entry.hDC, entry.hOld);
            DeleteDC(entry.hDC);
        }
        if (entry.hBitmap)
            DeleteObject(entry.hBitmap);
        entry = SEntry{};
    }
    std::vector<SEntry> m_aEntries;
};

CThumbnailBitmapCache& ThumbnailBitmapCache()
{
    // Built on first use and destroyed at process exit, where its destructor frees the remaining
    // bitmaps.
    static CThumbnailBitmapCache s_cache;
    return s_cache;
}

} // namespace

void ForgetThumbnailBitmap(const CVXImage* pImage)
{
    // Only the address is compared and the picture is not read. Null matches no entry, since
    // entries are made from references.
    ThumbnailBitmapCache().Forget(pImage);
}

void DrawThumbnailImage(HDC hDC, const CVXImage& image, const VXRect& rc, int nAlpha, int nAspectMode,
                        int64_t nIdentity)
{
    const int cx = image.GetWidth();
    const int cy = image.GetHeight();
    if (!hDC || !image.IsValid() || cx <= 0 || cy <= 0 || rc.Width() <= 0 || rc.Height() <= 0 || nAlpha <= 0)
        return;
    VXRect rcTarget = rc;
    if (nAspectMode == 0) {
        // Fit inside, keeping the shape; a smaller picture is not enlarged.
        const double dScale = std::min(
            {1.0, static_cast<double>(rc.Width()) / cx, static_cast<double>(rc.Height()) / cy});
        // A 256 x 128 picture in a 128 x 128 rectangle gets scale 0.5, so it is drawn 128 x 64
        // with 32 pixels free above and below. The minimum of 1 keeps very flat pictures visible:
        // 1000 x 2 in 100 x 100 would otherwise have height 0.
        const int nWidth = std::max(static_cast<int>(cx * dScale), 1);
        const int nHeight = std::max(static_cast<int>(cy * dScale), 1);
        rcTarget.left = rc.left + (rc.Width() - nWidth) / 2;
        rcTarget.top = rc.top + (rc.Height() - nHeight) / 2;
        rcTarget.right = rcTarget.left + nWidth;
        rcTarget.bottom = rcTarget.top + nHeight;
    }
    const HDC hSource = ThumbnailBitmapCache().Get(hDC, image, nIdentity);
    if (!hSource)
        return;
    BLENDFUNCTION blend{};
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = static_cast<BYTE>(std::clamp(nAlpha, 0, 255));
    // AC_SRC_ALPHA uses the alpha of each pixel and expects premultiplied colours, which is the
    // form the cache stores. The constant alpha is applied on top; 255 leaves the pixels as they
    // are.
    blend.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(hDC, rcTarget.left, rcTarget.top, rcTarget.Width(), rcTarget.Height(), hSource, 0, 0, cx, cy, blend);
    // A negative identity names no file, so the bitmap is dropped right after the blend and made
    // again at the next draw.
    if (nIdentity < 0)
        ThumbnailBitmapCache().Forget(&image);
}

VXThumbnailImageItem::VXThumbnailImageItem(VXSkinWnd* pHost, CZNFileListCtrl* pList, bool bShuffle,
                                           const CWString& strImagePath)
    : m_pHost(pHost),
      m_spFiles(std::make_unique<CMediaInfoArray>(pList ? pList->GetLibrary() : nullptr)),
      m_pList(pList),
      m_strImagePath(strImagePath)
{
    // The member list must exist before this call because SetFiles reads its database. With a null
    // source the item starts without files and at index 0.
    SetFiles(nullptr, pList, bShuffle, true);
}

VXThumbnailImageItem::~VXThumbnailImageItem()
{
    // The members are destroyed after this body, so the path picture is still alive here while its
    // cached bitmap is dropped.
    ForgetThumbnailBitmap(m_spPathImage.get());
    if (m_spOwnCache)
        m_spOwnCache->Shutdown();
}

int VXThumbnailImageItem::GetRandomStart()
{
    static const int s_nStart = [] {
        CRandom random;
        random.SeedRandom();
        return random.Draw();
    }();
    return s_nStart;
}

void VXThumbnailImageItem::SetFiles(const CMediaInfoArray* pSource, CZNFileListCtrl* pList, bool bShuffle,
                                    bool bRandomStart)
{
    // The library comes from the source, else from the list, else stays the one in use. The file
    // list is rebuilt only when the library changes. pSource must not be this item's own list,
    // which is emptied or replaced before the copy.
    HVDB* pLibrary = pSource ? pSource->GetDatabase() : (pList ? pList->GetLibrary() : m_spFiles->GetDatabase());
    if (m_spFiles->GetDatabase() != pLibrary)
        m_spFiles = std::make_unique<CMediaInfoArray>(pLibrary);
    else
        m_spFiles->Clear();
    // With an image path there is already something to show when no file qualifies, so the
    // fallback to the source's first entry is asked for only without one.
    if (pSource)
        CopyDistinctPictures(*pSource, *m_spFiles, c_nMaxFiles, m_strImagePath.IsEmpty());
    if (bShuffle && m_spFiles->GetCount() > 1)
        m_spFiles->Shuffle(CWString());
    m_pList = pList;
    if (bRandomStart) {
        const int nCount = std::max(m_spFiles->GetCount(), 1);
        // A shared start of 17 with 5 files begins at index 2. Without bRandomStart the old index
        // stays and may lie past the new end; GetImage clamps it when it picks a single file, and
        // PaintTo wraps it on a size change.
        m_nCurrent = GetRandomStart() % nCount;
    }
}

CThumbnailCache* VXThumbnailImageItem::GetCache()
{
    // The list's cache is preferred. The item makes its own only when that gives none and the
    // files have a library, so callers must expect null.
    if (m_pList) {
        if (CThumbnailCache* pCache = GetFileListModeServices().GetThumbnailCache(*m_pList))
            return pCache;
    }
    if (!m_spOwnCache && m_spFiles->GetDatabase())
        m_spOwnCache = std::make_unique<CThumbnailCache>(m_spFiles->GetDatabase(),
                                                         m_pHost ? m_pHost->GetHwnd() : nullptr);
    return m_spOwnCache.get();
}

// The returned picture is borrowed, and null means there is nothing to draw. A size with only one
// side at 0 is refused; both at 0 take the item's rectangle.
CVXImage* VXThumbnailImageItem::GetImage(SIZE size, bool* pbReady)
{
    if (pbReady)
        *pbReady = false;
    const VXRect& rc = GetRect();
    if (size.cx == 0 && size.cy == 0)
        size = SIZE{rc.Width(), rc.Height()};
    if (size.cx <= 0 || size.cy <= 0)
        return nullptr;
    const int nCount = m_spFiles->GetCount();
    const int nUpdateKey = GetInt(u"Image Thumbnail Update Key", -1);
    CVXImage* pImage = nullptr;
    bool bReady = false;
    if (nCount > 1 && GetInt(u"Image Show Stacks", 1) != 0) {
        // A copy of the index is passed, so whatever the call writes to it does not move
        // m_nCurrent.
        int nStart = m_nCurrent;
        if (CThumbnailCache* pCache = GetCache())
            pImage = pCache->GetFannedImage(*m_spFiles, &nStart, false, size.cx, size.cy);
        bReady = pImage != nullptr;
    } else if (nCount > 0) {
        const int nKey = m_spFiles->GetKeyAt(std::clamp(m_nCurrent, 0, nCount - 1));
        // With a list, its services decide both the picture and whether it is ready. Without one,
        // any picture the cache returns counts as ready.
        if (m_pList) {
            pImage = GetFileListModeServices().GetThumbnailImage(*m_pList, nKey, nUpdateKey, size, bReady);
        } else if (CThumbnailCache* pCache = GetCache()) {
            pImage = pCache->GetThumbnailImage(nKey, true, nUpdateKey, nullptr, true, nullptr, size.cx, size.cy);
            bReady = pImage != nullptr;
        }
    }
    // Reported before the path picture is tried, so a caller that gets the path picture sees "not
    // ready".
    if (pbReady)
        *pbReady = bReady;
    if (!pImage && !m_strImagePath.IsEmpty()) {
        // Loaded once and then kept. After a failed load the pointer is empty again, so the next
        // call retries the file.
        if (!m_spPathImage) {
            m_spPathImage = CreateVXImage();
            if (m_spPathImage && !m_spPathImage->LoadFile(m_strImagePath.View()))
                m_spPathImage.reset();
        }
        pImage = m_spPathImage.get();
    }
    return pImage;
}

void VXThumbnailImageItem::Paint(VXDrawContext& dc, VXPoint /*ptCursor*/, int /*nFlags*/)
{
    PaintTo(dc.GetDC());
}

void VXThumbnailImageItem::PaintTo(HDC hDC)
{
    const VXRect& rc = GetRect();
    if (rc.Width() <= 0 || rc.Height() <= 0 || GetInt(u"Visible", 1) == 0)
        return;
    // On a size change the index is brought into 0 to count - 1 and the item becomes opaque.
    // Adding the count handles negative values: -1 with 5 files becomes 4.
    if (rc.Width() != m_sizeLast.cx || rc.Height() != m_sizeLast.cy) {
        m_sizeLast = SIZE{rc.Width(), rc.Height()};
        const int nCount = std::max(m_spFiles->GetCount(), 1);
        m_nCurrent = ((m_nCurrent % nCount) + nCount) % nCount;
        m_nAlpha = 255;
    }
    // A file's picture is kept in device form under its file; stacks and the path's picture
    // are converted at each paint.
    const bool bSingle = m_spFiles->GetCount() == 1 || GetInt(u"Image Show Stacks", 1) == 0;
    const int nCount = m_spFiles->GetCount();
    const int64_t nIdentity = bSingle && nCount > 0 ? m_spFiles->GetKeyAt(std::clamp(m_nCurrent, 0, nCount - 1))
                                                    : int64_t{-1};
    // The path picture can stand in for a file whose thumbnail is missing, so it is passed with -1
    // and not stored under that file's key.
    if (CVXImage* pImage = GetImage(SIZE{0, 0}, nullptr))
        DrawThumbnailImage(hDC, *pImage, rc, m_nAlpha, GetInt(u"Image Maintain Aspect Ratio Mode", 0),
                           pImage == m_spPathImage.get() ? -1 : nIdentity);
}

int VXThumbnailImageItem::OnEvent(int nCode, int nFirst, int /*nSecond*/)
{
    const HWND hWnd = m_pHost ? m_pHost->GetHwnd() : nullptr;
    switch (nCode) {
    case 0:
        if (hWnd)
            SetTimer(hWnd, c_nTimerStep, c_nStepMs, nullptr);
        return 0;
    case 1:
        if (hWnd)
            KillTimer(hWnd, c_nTimerStep);
        return 0;
    case 2: {
        // Other timers of the host window can arrive here too, so the id is compared before
        // stepping.
        if (static_cast<UINT_PTR>(nFirst) != c_nTimerStep || !hWnd)
            return 0;
        // The event carries no position, so the cursor is read in screen coordinates and converted
        // to the host's client area for the hit test.
        POINT pt{};
        GetCursorPos(&pt);
        ScreenToClient(hWnd, &pt);
        if (HitTest(VXPoint(pt.x, pt.y), false))
            Advance();
        return 0;
    }
    default:
        return 0;
    }
}

int VXThumbnailImageItem::Advance()
{
    const int nCount = m_spFiles->GetCount();
    if (nCount <= 1)
        return 1;
    // Wraps from the last file to the first: with 3 files, index 2 goes to 0.
    const int nNext = (m_nCurrent + 1) % nCount;
    if (nNext == m_nCurrent && m_nAlpha == 255)
        return 1;
    // The host is told before the index changes, while the item still stands on the old file. The
    // item itself switches at full opacity.
    if (m_pHost)
        m_pHost->StartAnimation(c_nFadeMs, GetRect());
    m_nCurrent = nNext;
    m_nAlpha = 255;
    return 1;
}

float VXThumbnailImageItem::GetAspectRatio()
{
    // The ratio is taken from the picture actually returned: 256 x 128 gives 2.0. The check below
    // also keeps a zero height out of the division.
    CVXImage* pImage = GetImage(SIZE{256, 256}, nullptr);
    if (!pImage || pImage->GetWidth() <= 0 || pImage->GetHeight() <= 0)
        return 1.0F;
    return static_cast<float>(pImage->GetWidth()) / static_cast<float>(pImage->GetHeight());
}
