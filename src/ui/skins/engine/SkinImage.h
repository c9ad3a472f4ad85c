#pragma once
// CTessarkImage: a picture of a skin (a .png or .bmp file of the skin folder) held as a
// bitmap; it draws parts of itself and cuts a region along a transparent colour.
// Thread: the UI thread.

#include <cstdint>
#include <vector>

#include "core/WString.h"
#include "platform/gdi/WinGdi.h"

class CTessarkImage {
public:
    CTessarkImage() = default;
    ~CTessarkImage();
    CTessarkImage(const CTessarkImage&) = delete;
    CTessarkImage& operator=(const CTessarkImage&) = delete;

    // False when the file is missing or not a picture.
    bool Load(const CWString& strPath);
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    HBITMAP GetBitmap() const { return m_hBitmap; }
    // The pixels other than the colour (-1: the whole picture) as a new region the caller owns.
    HRGN CreateRegion(int nTransColor) const;
    // Pixels of this colour (-1: none) are left out when the picture is drawn.
    void SetTransparentColor(int nColor) { m_nTransColor = nColor; }
    // Draws the source rectangle's top left part of the picture at the destination, blending
    // by the picture's own alpha and leaving out the transparent colour.
    void Draw(HDC hDC, const RECT& rcDest, int xSource, int ySource) const;
    // The premultiplied 0xAARRGGBB pixels, top row first; read once.
    const std::vector<uint32_t>& GetPixels() const;
    // Replaces the picture's pixels (premultiplied, as GetPixels gives them, same size).
    bool SetPixels(const std::vector<uint32_t>& anPixels);
    // Draws a bitmap made from this picture's pixels at the destination as Draw would.
    void DrawDerived(HDC hDC, const RECT& rcDest, HBITMAP hDerived) const;

private:
    static void Blit(HDC hDC, HBITMAP hSource, const RECT& rcDest, int xSource, int ySource, int nTransColor);

    mutable std::vector<uint32_t> m_anPixels;
    HBITMAP m_hBitmap = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nTransColor = -1;
};

// A file named by a skin, inside its folder: backslashes become slashes and each part is
// found ignoring case when the exact name is missing. Empty for a name that is absolute,
// climbs out with "..", or is not found.
CWString ResolveSkinFile(const CWString& strFolder, const CWString& strName);
