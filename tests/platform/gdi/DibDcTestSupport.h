#pragma once
// A memory DC drawing on a 32-bit DIB section whose bits the test reads and writes.

#include <cstdint>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"

class CDibDc {
public:
    // Pixels are premultiplied 0xAARRGGBB, all set to nFill.
    CDibDc(int nWidth, int nHeight, uint32_t nFill = 0xFF000000u, bool bTopDown = true)
        : m_nWidth(nWidth), m_nHeight(nHeight), m_bTopDown(bTopDown)
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader = BITMAPINFOHEADER{
            sizeof(BITMAPINFOHEADER), nWidth, bTopDown ? -nHeight : nHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* pBits = nullptr;
        m_hBitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
        m_pBits = static_cast<uint32_t*>(pBits);
        m_hdc = CreateCompatibleDC(nullptr);
        m_hOld = SelectObject(m_hdc, m_hBitmap);
        for (int i = 0; m_pBits && i < nWidth * nHeight; ++i)
            m_pBits[i] = nFill;
    }
    ~CDibDc()
    {
        SelectObject(m_hdc, m_hOld);
        DeleteDC(m_hdc);
        DeleteObject(m_hBitmap);
    }
    CDibDc(const CDibDc&) = delete;
    CDibDc& operator=(const CDibDc&) = delete;

    HDC Dc() const { return m_hdc; }
    HBITMAP Bitmap() const { return m_hBitmap; }
    bool IsValid() const { return m_pBits != nullptr && m_hdc != nullptr; }
    // The pixel at (x, y), y counted from the top whatever the row order in memory.
    uint32_t& At(int x, int y) { return m_pBits[(m_bTopDown ? y : m_nHeight - 1 - y) * m_nWidth + x]; }
    void FillRect(int nLeft, int nTop, int nRight, int nBottom, uint32_t n)
    {
        for (int y = nTop; y < nBottom; ++y)
            for (int x = nLeft; x < nRight; ++x)
                At(x, y) = n;
    }

private:
    int m_nWidth;
    int m_nHeight;
    bool m_bTopDown;
    HBITMAP m_hBitmap = nullptr;
    HDC m_hdc = nullptr;
    HGDIOBJ m_hOld = nullptr;
    uint32_t* m_pBits = nullptr;
};

// Whether two premultiplied pixels differ by at most nTolerance in every channel.
inline bool NearArgb(uint32_t a, uint32_t b, int nTolerance = 1)
{
    for (int nShift = 0; nShift < 32; nShift += 8) {
        const int d = static_cast<int>((a >> nShift) & 0xFF) - static_cast<int>((b >> nShift) & 0xFF);
        if (d > nTolerance || d < -nTolerance)
            return false;
    }
    return true;
}
