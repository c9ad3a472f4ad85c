#pragma once
// VXDrawContext: the offscreen target a kit window paints into: a 32-bit image with its own
// memory device context, a stack of saved DC states and the clip rectangle of one pass.
// CGdiObjectHolder: one GDI object that is deleted with the holder when it is owned.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/WinGdi.h"
#include "ui/framework/Geometry.h"

// A 32-bit top-down bitmap selected into its own memory DC.
class VXPaintImage {
public:
    VXPaintImage() = default;
    VXPaintImage(const VXPaintImage&) = delete;
    VXPaintImage& operator=(const VXPaintImage&) = delete;
    ~VXPaintImage();

    // Keeps the pixels when the size stays; false for a size that is not positive.
    bool SetSize(int nWidth, int nHeight);
    HDC GetDC() const { return m_hDC; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // Null or empty: no clipping.
    void SetClipRect(const VXRect* pRect);
    VXRect GetClipRect() const;
    // The rectangle of this image to (x, y) of another DC.
    bool CopyRectTo(HDC hTarget, const VXRect& rcSource, int x, int y) const;
    // The alpha of a pixel of what was drawn so far; 0 outside the image.
    BYTE GetAlphaAt(int x, int y) const;
    // Every pixel transparent black.
    void Clear();
    // The premultiplied 0xAARRGGBB pixels, rows top first, GetWidth() apart; null without an
    // image. Call GdiFlush before touching them after GDI drew.
    uint32_t* GetBits() const { return m_pBits; }

private:
    HDC m_hDC = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
    uint32_t* m_pBits = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;

    void Release();
};

class CVXImage;
// The picture's pixels premultiplied, as AlphaBlend takes them; null for no picture.
std::unique_ptr<VXPaintImage> MakePaintImage(const CVXImage* pImage);

class VXDrawContext {
public:
    explicit VXDrawContext(std::unique_ptr<VXPaintImage> spImage = nullptr) : m_spImage(std::move(spImage)) {}

    bool TestImageFlag() const { return m_spImage && m_spImage->GetDC(); }
    VXPaintImage* GetImage() const { return m_spImage.get(); }
    HDC GetDC() const { return m_spImage ? m_spImage->GetDC() : nullptr; }
    bool SaveDC();
    bool RestoreDC();
    VXRect GetClipRect() const;
    void SelectClipRgn(HRGN hRegion);
    void DrawLine(int x1, int y1, int x2, int y2, COLORREF cr);
    void DrawImage(const VXRect& rc, const VXPaintImage& source);
    void FillRect(const VXRect& rc, COLORREF cr);
    // The image at this size, made when missing; false (and no image) when it cannot be.
    bool Prepare(int nWidth, int nHeight);
    bool CopyToDC(HDC hTarget, const VXRect& rc) const;
    void ReleaseImage();
    std::unique_ptr<VXPaintImage> TakeImage()
    {
        m_anSavedDCs.clear();
        return std::move(m_spImage);
    }

private:
    std::unique_ptr<VXPaintImage> m_spImage;
    std::vector<int> m_anSavedDCs;
};

class CGdiObjectHolder {
public:
    CGdiObjectHolder() = default;
    CGdiObjectHolder(const CGdiObjectHolder&) = delete;
    CGdiObjectHolder& operator=(const CGdiObjectHolder&) = delete;
    ~CGdiObjectHolder() { Release(); }

    HGDIOBJ Get() const { return m_hObject; }
    HFONT GetFont() const { return static_cast<HFONT>(m_hObject); }
    bool IsOwned() const { return m_bOwned; }
    // Holds an object that someone else deletes.
    void Hold(HGDIOBJ hObject);
    void Release();
    bool CreateFontIndirect(const LOGFONTW& logFont);
    // The base font with the weight and underline replaced unless -1.
    bool CreateDerivedFont(HFONT hBase, int nWeight, int nUnderline);

private:
    HGDIOBJ m_hObject = nullptr;
    bool m_bOwned = false;
};
