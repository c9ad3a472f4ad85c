/*
 * Holds a skin picture as a GDI bitmap, draws it, and finds picture files in a skin folder. Load
 * fixes the bitmap and its size, on which the other methods rely. GetPixels keeps a copy of the
 * pixels on first use, and SetPixels changes bitmap and copy together so that they agree. Draw and
 * DrawDerived both end in Blit and differ only in the source bitmap and offset.
 */
#include "ui/skins/engine/SkinImage.h"

#include <filesystem>
#include <system_error>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/Region.h"

namespace fs = std::filesystem;

CTessarkImage::~CTessarkImage()
{
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
}

bool CTessarkImage::Load(const CWString& strPath)
{
    // The old picture goes first, together with its pixel copy and size, so a failed load leaves
    // an empty image and not the previous one. The transparent colour is kept.
    if (m_hBitmap) {
        DeleteObject(m_hBitmap);
        m_hBitmap = nullptr;
    }
    m_anPixels.clear();
    m_nWidth = m_nHeight = 0;
    if (strPath.IsEmpty())
        return false;
    m_hBitmap = static_cast<HBITMAP>(LoadImageW(nullptr, strPath.GetString(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!m_hBitmap)
        return false;
    BITMAP info{};
    if (!GetObjectW(m_hBitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0) {
        DeleteObject(m_hBitmap);
        m_hBitmap = nullptr;
        return false;
    }
    m_nWidth = info.bmWidth;
    m_nHeight = info.bmHeight;
    return true;
}

HRGN CTessarkImage::CreateRegion(int nTransColor) const
{
    if (!m_hBitmap)
        return nullptr;
    if (nTransColor == -1)
        return CreateRectRgn(0, 0, m_nWidth, m_nHeight);
    return CreateRegionFromColorKey(m_hBitmap, static_cast<COLORREF>(nTransColor));
}

void CTessarkImage::Draw(HDC hDC, const RECT& rcDest, int xSource, int ySource) const
{
    Blit(hDC, m_hBitmap, rcDest, xSource, ySource, m_nTransColor);
}

void CTessarkImage::DrawDerived(HDC hDC, const RECT& rcDest, HBITMAP hDerived) const
{
    // The derived bitmap holds just the finished part, not the whole strip, so it is read from its
    // own top left corner.
    Blit(hDC, hDerived, rcDest, 0, 0, m_nTransColor);
}

void CTessarkImage::Blit(HDC hDC, HBITMAP hSource, const RECT& rcDest, int xSource, int ySource, int nTransColor)
{
    if (!hSource || !hDC)
        return;
    HDC hMemDC = CreateCompatibleDC(hDC);
    if (!hMemDC)
        return;
    HGDIOBJ hOld = SelectObject(hMemDC, hSource);
    const int nWidth = rcDest.right - rcDest.left;
    const int nHeight = rcDest.bottom - rcDest.top;
    // Source and destination sizes are equal, so nothing is scaled. The two ways exclude each
    // other: a transparent colour selects TransparentBlt, and only without one does AlphaBlend use
    // the premultiplied alpha.
    if (nTransColor != -1) {
        TransparentBlt(hDC, rcDest.left, rcDest.top, nWidth, nHeight, hMemDC, xSource, ySource, nWidth, nHeight,
                       static_cast<UINT>(nTransColor));
    } else {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(hDC, rcDest.left, rcDest.top, nWidth, nHeight, hMemDC, xSource, ySource, nWidth, nHeight, blend);
    }
    // The bitmap must leave the memory DC here, since GDI does not delete a bitmap that is still
    // selected into one.
    SelectObject(hMemDC, hOld);
    DeleteDC(hMemDC);
}

const std::vector<uint32_t>& CTessarkImage::GetPixels() const
{
    // An empty vector means not read yet, so a failed read is tried again on the next call. The
    // returned reference shows new contents after SetPixels and is emptied by Load.
    if (!m_anPixels.empty() || !m_hBitmap)
        return m_anPixels;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_nWidth;
    // A negative height asks for the top row first.
    info.bmiHeader.biHeight = -m_nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_anPixels.resize(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight));
    // Fewer rows than asked for count as failure, so callers see either the whole picture or
    // nothing.
    if (GetDIBits(nullptr, m_hBitmap, 0, static_cast<UINT>(m_nHeight), m_anPixels.data(), &info, DIB_RGB_COLORS) !=
        m_nHeight)
        m_anPixels.clear();
    return m_anPixels;
}

bool CTessarkImage::SetPixels(const std::vector<uint32_t>& anPixels)
{
    // The size must match exactly, because SetDIBits reads width times height pixels from the
    // buffer.
    if (!m_hBitmap || anPixels.size() != static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight))
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_nWidth;
    info.bmiHeader.biHeight = -m_nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (SetDIBits(nullptr, m_hBitmap, 0, static_cast<UINT>(m_nHeight), anPixels.data(), &info, DIB_RGB_COLORS) !=
        m_nHeight)
        return false;
    m_anPixels = anPixels;
    return true;
}

namespace {

// The entry of the folder whose name equals the part ignoring case; empty when none.
fs::path FindNoCase(const fs::path& folder, const CWString& strPart)
{
    std::error_code error;
    // The error_code overloads end the search without an exception when the folder is missing or
    // unreadable.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (CWString::FromUtf8(it->path().filename().string()).CompareNoCase(strPart.View()) == 0)
            return it->path();
    }
    return {};
}

} // namespace

CWString ResolveSkinFile(const CWString& strFolder, const CWString& strName)
{
    CWString strRelative = strName;
    strRelative.ReplaceChar(u'\\', u'/');
    // The colon test turns away names with a drive, such as "C:x.bmp".
    if (strRelative.IsEmpty() || strRelative[0] == u'/' || strRelative.Find(u':') >= 0)
        return {};
    fs::path path(strFolder.ToUtf8());
    int nStart = 0;
    // Walks the name part by part: "Buttons//Play.bmp" gives "Buttons", an empty part that is
    // skipped, and "Play.bmp". After the last part nStart is one past the length, which ends the
    // loop.
    while (nStart <= strRelative.GetLength()) {
        int nEnd = strRelative.Find(u'/', nStart);
        if (nEnd < 0)
            nEnd = strRelative.GetLength();
        const CWString strPart = strRelative.Mid(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (strPart.IsEmpty() || strPart == CWString(u"."))
            continue;
        if (strPart == CWString(u".."))
            return {};
        std::error_code error;
        fs::path next = path / strPart.ToUtf8();
        // The exact name wins; the folder is searched only when it is missing. Each part must
        // exist before the next is looked up in it.
        if (!fs::exists(next, error)) {
            next = FindNoCase(path, strPart);
            if (next.empty())
                return {};
        }
        path = next;
    }
    return CWString::FromUtf8(path.string());
}
