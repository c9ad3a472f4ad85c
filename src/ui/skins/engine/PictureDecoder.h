#pragma once
// Decodes a picture held in memory (any format the system's picture loader reads: GIF, JPEG,
// PNG, BMP, ...) into a 32-bit bitmap with premultiplied alpha.
// Thread: the UI thread (the bitmap belongs to the drawing layer's UI side).

#include <cstddef>
#include <cstdint>

#include "platform/gdi/WinGdi.h"

// A new bitmap the caller deletes, or null when the data is no readable picture.
HBITMAP DecodePictureBitmap(const uint8_t* pData, size_t nSize, int& nWidth, int& nHeight);
