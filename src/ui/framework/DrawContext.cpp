/*
 * Implements an offscreen 32-bit GDI surface, the drawing calls that go to it, and a holder for
 * one GDI object. A drawing pass starts with Prepare, which makes or resizes the image, paints
 * through its memory DC and ends with CopyToDC, which copies a rectangle to the same place in the
 * target. Without an image the drawing calls do nothing. Bitmap and DC live and die together, so a
 * handle from GetDC or GetBits is stale after a change of size.
 */
#include "ui/framework/DrawContext.h"

#include <algorithm>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Text.h"
#include "system/modules/IToolsImage.h"

std::unique_ptr<VXPaintImage> MakePaintImage(const CVXImage* pImage)
{
    if (!pImage || !pImage->IsValid())
        return nullptr;
    auto spBitmap = std::make_unique<VXPaintImage>();
    if (!spBitmap->SetSize(pImage->GetWidth(), pImage->GetHeight()))
        return nullptr;
    // GDI batches its calls, so pending work on the bitmap has to finish before its memory is
    // written directly.
    GdiFlush();
    if (!pImage->ReadPixels(spBitmap->GetBits(), pImage->GetWidth(), true))
        return nullptr;
    return spBitmap;
}

VXPaintImage::~VXPaintImage()
{
    Release();
}

void VXPaintImage::Release()
{
    if (m_hDC) {
        // The DC's original bitmap goes back in first, because a bitmap cannot be deleted while it
        // is selected into a DC.
        SelectObject(m_hDC, m_hOldBitmap);
        DeleteDC(m_hDC);
    }
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
    m_hDC = nullptr;
    m_hBitmap = nullptr;
    m_hOldBitmap = nullptr;
    m_pBits = nullptr;
    m_nWidth = 0;
    m_nHeight = 0;
}

void VXPaintImage::Clear()
{
    if (!m_pBits)
        return;
    GdiFlush();
    std::fill_n(m_pBits, static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight), 0U);
}

BYTE VXPaintImage::GetAlphaAt(int x, int y) const
{
    if (!m_pBits || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    GdiFlush();
    // Rows are m_nWidth pixels apart without padding: in an image 10 wide, pixel (3, 2) is entry
    // 23. The top byte of 0xAARRGGBB is the alpha.
    return static_cast<BYTE>(m_pBits[static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x)] >>
                             24);
}

bool VXPaintImage::SetSize(int nWidth, int nHeight)
{
    // A size that is not positive also drops the image held so far.
    if (nWidth <= 0 || nHeight <= 0) {
        Release();
        return false;
    }
    if (m_hDC && nWidth == m_nWidth && nHeight == m_nHeight)
        return true;
    Release();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = nWidth;
    // The negative height makes the bitmap top-down, so that row 0 is first in memory, as
    // GetAlphaAt expects.
    info.bmiHeader.biHeight = -nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    m_hBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    // A failed bitmap leaves the DC null too, so the one test below covers both failures; Release
    // copes with a bitmap that has no DC.
    m_hDC = m_hBitmap ? CreateCompatibleDC(nullptr) : nullptr;
    if (!m_hDC) {
        Release();
        return false;
    }
    m_hOldBitmap = SelectObject(m_hDC, m_hBitmap);
    m_pBits = static_cast<uint32_t*>(pBits);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    return true;
}

void VXPaintImage::SetClipRect(const VXRect* pRect)
{
    if (!m_hDC)
        return;
    ::SelectClipRgn(m_hDC, nullptr);
    // IntersectClipRect can only shrink the region, so the previous clip is removed first;
    // otherwise successive rectangles would accumulate.
    if (pRect && pRect->Width() > 0 && pRect->Height() > 0)
        IntersectClipRect(m_hDC, pRect->left, pRect->top, pRect->right, pRect->bottom);
}

VXRect VXPaintImage::GetClipRect() const
{
    RECT rc{};
    if (!m_hDC || GetClipBox(m_hDC, &rc) == ERROR)
        return VXRect();
    return VXRect(rc);
}

bool VXPaintImage::CopyRectTo(HDC hTarget, const VXRect& rcSource, int x, int y) const
{
    if (!m_hDC || !hTarget)
        return false;
    return BitBlt(hTarget, x, y, rcSource.Width(), rcSource.Height(), m_hDC, rcSource.left, rcSource.top, SRCCOPY);
}

bool VXDrawContext::SaveDC()
{
    if (!TestImageFlag())
        return false;
    // The identifier is kept so that RestoreDC returns to exactly this state, even if other code
    // saved states on the DC in between.
    m_anSavedDCs.push_back(::SaveDC(GetDC()));
    return true;
}

bool VXDrawContext::RestoreDC()
{
    if (!TestImageFlag() || m_anSavedDCs.empty())
        return false;
    ::RestoreDC(GetDC(), m_anSavedDCs.back());
    m_anSavedDCs.pop_back();
    return true;
}

VXRect VXDrawContext::GetClipRect() const
{
    return m_spImage ? m_spImage->GetClipRect() : VXRect();
}

void VXDrawContext::SelectClipRgn(HRGN hRegion)
{
    if (TestImageFlag())
        ::SelectClipRgn(GetDC(), hRegion);
}

void VXDrawContext::DrawLine(int x1, int y1, int x2, int y2, COLORREF cr)
{
    if (!TestImageFlag())
        return;
    HPEN hPen = CreatePen(PS_SOLID, 1, cr);
    HGDIOBJ hOld = SelectObject(GetDC(), hPen);
    MoveToEx(GetDC(), x1, y1, nullptr);
    // LineTo leaves out the end point: a line from (0, 0) to (5, 0) colours x 0 to 4.
    LineTo(GetDC(), x2, y2);
    // The pen must be out of the DC before it is deleted.
    SelectObject(GetDC(), hOld);
    DeleteObject(hPen);
}

void VXDrawContext::DrawImage(const VXRect& rc, const VXPaintImage& source)
{
    if (!TestImageFlag() || !source.GetDC())
        return;
    StretchBlt(GetDC(), rc.left, rc.top, rc.Width(), rc.Height(), source.GetDC(), 0, 0, source.GetWidth(),
               source.GetHeight(), SRCCOPY);
}

void VXDrawContext::FillRect(const VXRect& rc, COLORREF cr)
{
    if (!TestImageFlag())
        return;
    HBRUSH hBrush = CreateSolidBrush(cr);
    const RECT r = rc.ToRECT();
    ::FillRect(GetDC(), &r, hBrush);
    DeleteObject(hBrush);
}

bool VXDrawContext::Prepare(int nWidth, int nHeight)
{
    if (!m_spImage)
        m_spImage = std::make_unique<VXPaintImage>();
    if (m_spImage->SetSize(nWidth, nHeight))
        return true;
    // Dropping the image makes TestImageFlag false, so later drawing calls are skipped.
    ReleaseImage();
    return false;
}

bool VXDrawContext::CopyToDC(HDC hTarget, const VXRect& rc) const
{
    return m_spImage && m_spImage->CopyRectTo(hTarget, rc, rc.left, rc.top);
}

void VXDrawContext::ReleaseImage()
{
    m_spImage.reset();
    // The saved identifiers belong to the DC that has just gone and mean nothing to the next one.
    m_anSavedDCs.clear();
}

void CGdiObjectHolder::Hold(HGDIOBJ hObject)
{
    Release();
    // Release has left m_bOwned false, so this object is not deleted with the holder.
    m_hObject = hObject;
}

void CGdiObjectHolder::Release()
{
    if (m_hObject && m_bOwned)
        DeleteObject(m_hObject);
    m_hObject = nullptr;
    m_bOwned = false;
}

bool CGdiObjectHolder::CreateFontIndirect(const LOGFONTW& logFont)
{
    Release();
    m_hObject = CreateFontIndirectW(&logFont);
    m_bOwned = m_hObject != nullptr;
    return m_bOwned;
}

bool CGdiObjectHolder::CreateDerivedFont(HFONT hBase, int nWeight, int nUnderline)
{
    // The held object goes first, so hBase must not be the font this holder owns. On failure the
    // holder stays empty.
    Release();
    LOGFONTW logFont{};
    if (!hBase || GetObjectW(hBase, sizeof(logFont), &logFont) == 0)
        return false;
    // With weight 700 and underline -1, for example, only the weight changes; face, height and the
    // rest come from the base font.
    if (nWeight != -1)
        logFont.lfWeight = nWeight;
    if (nUnderline != -1)
        logFont.lfUnderline = static_cast<BYTE>(nUnderline);
    return CreateFontIndirect(logFont);
}
