#pragma once
// Private to the drawing layer: readers of .ico/.cur, .bmp and .png files held in memory.
// Every size and offset is checked against the data's length; a damaged file gives an empty
// image, never a read outside the data.
// Thread: any.

#include <string>
#include <vector>

#include "platform/gdi/PixelImage.h"

struct SIconImage {
    SPixelImage image;
    bool bIcon = true;
    int xHotspot = 0;
    int yHotspot = 0;
};

// The whole file, or false when it cannot be read or is larger than kMaxImageFileBytes.
inline constexpr size_t kMaxImageFileBytes = 64 * 1024 * 1024;
bool ReadImageFile(const std::string& strPath, std::vector<BYTE>& aData);
// The entry of an icon or cursor file nearest cx x cy (more colours win a tie); cx 0: the
// first entry. False when the file is damaged.
bool ReadIconImage(const std::vector<BYTE>& aData, int cx, int cy, SIconImage& icon);
// A .bmp or .png picture (premultiplied); empty when damaged.
SPixelImage ReadPictureImage(const std::vector<BYTE>& aData);
