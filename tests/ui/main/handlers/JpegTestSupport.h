/*
 * Makes JPEGs in memory from a computed pattern and decodes them to packed RGB, so tests can
 * compare pixels without stored picture files. Bytes go from MakeTestJpeg through the code under
 * test to DecodeTestJpeg. Both use libjpeg's standard error manager, which ends the process on a
 * fatal error, so the decoder must be given a readable JPEG.
 */
#pragma once
// JPEG bytes for the rotation tests: an encoder of a patterned image and a decoder to pixels.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The platform's TRUE and FALSE come first: jpeglib defines them as macros otherwise.
#include "platform/base/WinTypes.h"

#include <jpeglib.h>

struct STestImage {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint8_t> aRgb;
    // Rows follow each other without padding, three bytes a pixel: with a width of 40, At(4, 12)
    // starts at byte (12 * 40 + 4) * 3 = 1452. x and y must lie inside the picture.
    const uint8_t* At(int x, int y) const { return &aRgb[(size_t(y) * size_t(nWidth) + size_t(x)) * 3]; }
};

// A colour pattern (4:2:0 sampling, as cameras write), quality 95.
inline std::vector<uint8_t> MakeTestJpeg(int nWidth, int nHeight)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // A null buffer of size 0 makes jpeg_mem_dest allocate its own, which has to be freed here
    // after the copy.
    unsigned char* pOut = nullptr;
    unsigned long nOut = 0;
    jpeg_mem_dest(&info, &pOut, &nOut);
    info.image_width = JDIMENSION(nWidth);
    info.image_height = JDIMENSION(nHeight);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs the input colour space set above, and must precede the quality call because it resets
    // the parameters.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    static const char kComment[] = "kept";
    // Markers go after the start and before the first scanline; the length 4 leaves out the
    // terminating zero.
    jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET*>(kComment), 4);
    std::vector<uint8_t> aRow(size_t(nWidth) * 3);
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            aRow[size_t(x) * 3] = uint8_t(x * 255 / nWidth);
            aRow[size_t(x) * 3 + 1] = uint8_t(y * 255 / nHeight);
            // Blue alternates in squares of 8 pixels: 30 at (0, 0), 220 at (8, 0).
            aRow[size_t(x) * 3 + 2] = uint8_t(((x / 8 + y / 8) & 1) ? 220 : 30);
        }
        JSAMPROW pRow = aRow.data();
        jpeg_write_scanlines(&info, &pRow, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> aBytes(pOut, pOut + nOut);
    std::free(pOut);
    return aBytes;
}

inline STestImage DecodeTestJpeg(const std::vector<uint8_t>& aBytes)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, aBytes.data(), static_cast<unsigned long>(aBytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    STestImage image;
    image.nWidth = int(info.output_width);
    image.nHeight = int(info.output_height);
    image.aRgb.resize(size_t(image.nWidth) * size_t(image.nHeight) * 3);
    // Each read advances output_scanline, which is both the loop counter and the row to fill.
    while (info.output_scanline < info.output_height) {
        JSAMPROW pRow = &image.aRgb[size_t(info.output_scanline) * size_t(image.nWidth) * 3];
        jpeg_read_scanlines(&info, &pRow, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}
