#pragma once
// Private to the drawing layer: the row layout of device-independent bitmaps, and their
// decoding into an SPixelImage (the blits, SetDIBits, and the .bmp and .ico readers).
// Thread: any.

#include <cstddef>

#include "platform/gdi/PixelImage.h"

struct SDibLayout {
    int nWidth = 0;
    int nHeight = 0; // rows, positive
    bool bTopDown = false;
    int nBitCount = 0;  // 1, 4, 8, 24 or 32
    size_t nStride = 0; // bytes per row, padded to 4
    int nColors = 0;    // palette entries that follow the header (up to 8 bits per pixel)

    size_t ImageBytes() const { return nStride * static_cast<size_t>(nHeight); }
    // The image row that scan line nLine (counted in memory order) shows.
    int RowOfLine(int nLine) const { return bTopDown ? nLine : nHeight - 1 - nLine; }
};

// False for anything but an uncompressed 1, 4, 8, 24 or 32-bit header of a sane size.
bool GetDibLayout(const BITMAPINFOHEADER& header, SDibLayout& layout);
// Scan lines [nStart, nStart + nLines) of pBits (which hold just those lines) into a full-size
// image; the other rows are invalid. 32-bit words are taken as they are; the others are
// opaque. Palette indexes beyond nPalette are black.
SPixelImage DecodeDib(const SDibLayout& layout, const RGBQUAD* pPalette, int nPalette, const BYTE* pBits, int nStart,
                      int nLines);
