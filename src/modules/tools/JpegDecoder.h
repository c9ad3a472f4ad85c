#pragma once
// A JPEG decoded straight into 32-bit rows of opaque pixels (0xFFRRGGBB as native words, the
// layout of a cairo ARGB32 surface), with no picture in between: a photograph of many
// megapixels is read once and written once. CMYK pictures and damaged data are refused, and
// the caller then takes the general decoder.
// Thread: any; nothing is shared.

#include <cstddef>
#include <cstdint>
#include <functional>

// The bytes start as a JPEG does.
bool IsJpegData(const void* pData, size_t nSize);

// fnTarget(width, height, stride out) gives the first row of room for the picture (null
// refuses the size). False when the data is no JPEG this decoder takes, or is damaged; the
// rows may then hold part of a picture.
bool DecodeJpegToNativeArgb(const void* pData, size_t nSize,
                            const std::function<uint8_t*(int nWidth, int nHeight, int& nStride)>& fnTarget);
