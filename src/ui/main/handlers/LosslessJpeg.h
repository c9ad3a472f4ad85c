#pragma once
// Lossless rotation of JPEG files: the DCT coefficients are moved, never decoded to pixels, so
// a rotation loses nothing. Edge blocks that would land on the leading edge after the turn
// (a partial MCU) are trimmed, as they cannot be moved without re-encoding. The other markers
// (EXIF, comments) are kept.
// A file is replaced only by a complete, synced new file renamed over it: a crash or an error
// at any moment leaves the original whole.
// Thread: any.

#include <cstdint>
#include <vector>

#include "core/WString.h"

// The rotated JPEG for an angle of 90, 180 or 270 degrees clockwise; false (and out empty)
// for any other angle and for data that is not a JPEG that can be turned.
bool RotateJpegData(const std::vector<uint8_t>& aJpeg, int nAngle, std::vector<uint8_t>& aOut);

// Reads, rotates and atomically replaces the file. False leaves the file as it was.
bool RotateJPEG(const CWString& strPath, int nAngle);
