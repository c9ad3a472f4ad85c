#include "modules/tools/JpegDecoder.h"

// clang-format off
#include <cstdio>
#include <csetjmp>
#include <jpeglib.h>
// clang-format on

namespace {

struct SErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr pInfo)
{
    std::longjmp(reinterpret_cast<SErrorManager*>(pInfo->err)->jump, 1);
}

void OnMessage(j_common_ptr /*pInfo*/)
{
}

// The native words' byte order, alpha set to 255 by the decoder.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr J_COLOR_SPACE kNativeArgb = JCS_EXT_BGRA;
#else
constexpr J_COLOR_SPACE kNativeArgb = JCS_EXT_ARGB;
#endif

// Runs between setjmp and the decoder's calls: nothing here may own memory or objects that
// a jump would skip, so the target callback is asked before any row is read.
bool Decode(jpeg_decompress_struct& info, const std::function<uint8_t*(int, int, int&)>& fnTarget)
{
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        return false;
    info.out_color_space = kNativeArgb;
    if (!jpeg_start_decompress(&info))
        return false;
    int nStride = 0;
    uint8_t* pFirst = fnTarget(static_cast<int>(info.output_width), static_cast<int>(info.output_height), nStride);
    if (!pFirst || nStride < static_cast<int>(info.output_width) * 4)
        return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW pRow = pFirst + static_cast<size_t>(info.output_scanline) * static_cast<size_t>(nStride);
        if (jpeg_read_scanlines(&info, &pRow, 1) != 1)
            return false;
    }
    return jpeg_finish_decompress(&info) != 0;
}

} // namespace

bool IsJpegData(const void* pData, size_t nSize)
{
    const auto* p = static_cast<const uint8_t*>(pData);
    return pData && nSize > 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF;
}

bool DecodeJpegToNativeArgb(const void* pData, size_t nSize,
                            const std::function<uint8_t*(int nWidth, int nHeight, int& nStride)>& fnTarget)
{
    if (!IsJpegData(pData, nSize))
        return false;
    jpeg_decompress_struct info{};
    SErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.output_message = OnMessage;
    jpeg_create_decompress(&info);
    bool bDecoded = false;
    if (setjmp(errors.jump) == 0) {
        jpeg_mem_src(&info, static_cast<const unsigned char*>(pData), static_cast<unsigned long>(nSize));
        bDecoded = Decode(info, fnTarget);
    }
    jpeg_destroy_decompress(&info);
    return bDecoded;
}
