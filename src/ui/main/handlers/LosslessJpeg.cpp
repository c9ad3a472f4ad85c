/*
 * Turns a JPEG by rearranging its DCT blocks and the coefficients inside them. RotateJPEG loads
 * the file, passes the bytes to RotateJpegData and saves the result over the same path.
 * RotateJpegData owns the libjpeg objects and the error jump, and TurnJpeg does the work between
 * them: it plans the trimmed sizes, fills new coefficient arrays, and writes them with adjusted
 * headers. A libjpeg error leaves TurnJpeg by longjmp, so the clean-up sits in RotateJpegData.
 */
#include "ui/main/handlers/LosslessJpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The platform's TRUE and FALSE come first: jpeglib defines them as macros otherwise.
#include "platform/base/WinTypes.h"

#include <jpeglib.h>

#include "core/ByteBuffer.h"

namespace {

// mgr must stay the first member: libjpeg hands back a pointer to it, and OnJpegError casts that
// pointer to the whole struct to reach jump.
struct SJpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg requires error_exit not to return, so control goes back to the setjmp in RotateJpegData,
// which then sees 1 instead of 0.
[[noreturn]] void OnJpegError(j_common_ptr pInfo)
{
    std::longjmp(reinterpret_cast<SJpegError*>(pInfo->err)->jump, 1);
}

// Replaces libjpeg's default output, which prints warnings to stderr.
void OnJpegMessage(j_common_ptr)
{
}

constexpr int kBlockSize = DCTSIZE;

JDIMENSION RoundUp(JDIMENSION nValue, int nMultiple)
{
    const auto n = static_cast<JDIMENSION>(nMultiple);
    // Integer division drops the remainder after the addition: 5 rounded to a multiple of 2 is (5
    // + 1) / 2 * 2 = 6.
    return (nValue + n - 1) / n * n;
}

// One component's block counts in the source (after trimming) and in the turned image.
struct SComponentPlan {
    JDIMENSION nSourceWidth;
    JDIMENSION nSourceHeight;
    JDIMENSION nTargetWidth;
    JDIMENSION nTargetHeight;
    int nTargetHSamp;
    int nTargetVSamp;
};

// The trimmed sizes are pixels in the source's orientation; TurnJpeg swaps them for the output
// when Transposes() is true, which is for 90 and 270.
struct SRotation {
    int nAngle;
    JDIMENSION nTrimmedWidth;
    JDIMENSION nTrimmedHeight;
    bool Transposes() const { return nAngle != 180; }
};

// Trims the edges that move to the leading side to whole MCUs; false when nothing is left.
bool PlanRotation(const jpeg_decompress_struct& src, int nAngle, SRotation& rotation)
{
    // An MCU spans the largest sampling factor times 8 pixels, so factors of 2 by 2 give 16 by 16.
    const auto nMcuWidth = static_cast<JDIMENSION>(src.max_h_samp_factor * kBlockSize);
    const auto nMcuHeight = static_cast<JDIMENSION>(src.max_v_samp_factor * kBlockSize);
    rotation.nAngle = nAngle;
    rotation.nTrimmedWidth = src.image_width;
    rotation.nTrimmedHeight = src.image_height;
    // At 270 the source's right edge becomes the top, and at 180 it becomes the left. A width of
    // 1001 with 16-pixel MCUs is cut to 1001 / 16 * 16 = 992. In the same way the bottom edge is
    // cut for 90 and 180.
    if (nAngle == 270 || nAngle == 180)
        rotation.nTrimmedWidth = src.image_width / nMcuWidth * nMcuWidth;
    if (nAngle == 90 || nAngle == 180)
        rotation.nTrimmedHeight = src.image_height / nMcuHeight * nMcuHeight;
    // A trimmed side shorter than one MCU comes out as 0, and the image is refused.
    return rotation.nTrimmedWidth > 0 && rotation.nTrimmedHeight > 0;
}

SComponentPlan PlanComponent(const jpeg_decompress_struct& src, const jpeg_component_info& component,
                             const SRotation& rotation)
{
    SComponentPlan plan{};
    const auto nMcuWidth = static_cast<JDIMENSION>(src.max_h_samp_factor * kBlockSize);
    const auto nMcuHeight = static_cast<JDIMENSION>(src.max_v_samp_factor * kBlockSize);
    // An untrimmed side keeps its partial edge blocks, which width_in_blocks counts. A trimmed one
    // has whole MCUs: 992 / 16 = 62, giving 124 blocks for a component with factor 2 and 62 for
    // one with factor 1.
    plan.nSourceWidth = rotation.nTrimmedWidth == src.image_width
                            ? component.width_in_blocks
                            : rotation.nTrimmedWidth / nMcuWidth * static_cast<JDIMENSION>(component.h_samp_factor);
    plan.nSourceHeight = rotation.nTrimmedHeight == src.image_height
                             ? component.height_in_blocks
                             : rotation.nTrimmedHeight / nMcuHeight * static_cast<JDIMENSION>(component.v_samp_factor);
    const bool bTranspose = rotation.Transposes();
    plan.nTargetWidth = bTranspose ? plan.nSourceHeight : plan.nSourceWidth;
    plan.nTargetHeight = bTranspose ? plan.nSourceWidth : plan.nSourceHeight;
    plan.nTargetHSamp = bTranspose ? component.v_samp_factor : component.h_samp_factor;
    plan.nTargetVSamp = bTranspose ? component.h_samp_factor : component.v_samp_factor;
    return plan;
}

JBLOCKROW SourceRow(j_decompress_ptr pSrc, jvirt_barray_ptr pArray, JDIMENSION nRow)
{
    return *(*pSrc->mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(pSrc), pArray, nRow, 1, FALSE);
}

// Clockwise 90: the target block (x, y) is the source block (y, H-1-x), transposed, with the
// odd horizontal frequencies negated. 270 mirrors the other way; 180 flips both ways.
void TurnBlock(const JCOEF* pSource, JCOEF* pTarget, int nAngle)
{
    // k is the vertical and l the horizontal frequency in the target block. At 90, target index 1
    // (k = 0, l = 1) takes source index 8 negated; at 270 it takes the same value with its sign
    // kept.
    for (int k = 0; k < kBlockSize; ++k) {
        for (int l = 0; l < kBlockSize; ++l) {
            JCOEF nValue = 0;
            bool bNegate = false;
            if (nAngle == 180) {
                nValue = pSource[k * kBlockSize + l];
                bNegate = ((k + l) & 1) != 0;
            } else {
                nValue = pSource[l * kBlockSize + k];
                bNegate = ((nAngle == 90 ? l : k) & 1) != 0;
            }
            pTarget[k * kBlockSize + l] = bNegate ? static_cast<JCOEF>(-nValue) : nValue;
        }
    }
}

void TurnComponent(j_decompress_ptr pSrc, jvirt_barray_ptr pSource, jvirt_barray_ptr pTarget,
                   const SComponentPlan& plan, int nAngle)
{
    for (JDIMENSION y = 0; y < plan.nTargetHeight; ++y) {
        // TRUE asks for write access, so libjpeg keeps the changes if it has to swap the array out
        // to backing store; SourceRow passes FALSE because it just reads.
        JBLOCKROW pRow = *(*pSrc->mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(pSrc), pTarget, y, 1, TRUE);
        for (JDIMENSION x = 0; x < plan.nTargetWidth; ++x) {
            JDIMENSION nSourceX = 0;
            JDIMENSION nSourceY = 0;
            if (nAngle == 90) {
                // For a source 4 blocks high, target block (0, 0) comes from source block (0, 3):
                // the bottom left corner moves to the top left.
                nSourceX = y;
                nSourceY = plan.nSourceHeight - 1 - x;
            } else if (nAngle == 270) {
                nSourceX = plan.nSourceWidth - 1 - y;
                nSourceY = x;
            } else {
                nSourceX = plan.nSourceWidth - 1 - x;
                nSourceY = plan.nSourceHeight - 1 - y;
            }
            TurnBlock(SourceRow(pSrc, pSource, nSourceY)[nSourceX], pRow[x], nAngle);
        }
    }
}

// A table holds one divisor per coefficient position, so it must be transposed along with the
// blocks or they would be scaled wrongly. The loop goes over table slots, not components, because
// components may share a table and a second swap would undo the first.
void TransposeQuantTables(jpeg_compress_struct& dst)
{
    for (JQUANT_TBL* pTable : dst.quant_tbl_ptrs) {
        if (!pTable)
            continue;
        for (int i = 0; i < kBlockSize; ++i)
            for (int j = 0; j < i; ++j)
                std::swap(pTable->quantval[i * kBlockSize + j], pTable->quantval[j * kBlockSize + i]);
    }
}

// True for the JFIF and Adobe markers that libjpeg writes itself, so that the copy loop does not
// write them twice. The 5 bytes compared for JFIF include its terminating zero; an APP0 marker
// with another tag is still copied.
bool IsMarkerWrittenByEncoder(const jpeg_compress_struct& dst, const jpeg_marker_struct& marker)
{
    const auto StartsWith = [&marker](const char* pszTag, unsigned nLength) {
        return marker.data_length >= nLength && std::memcmp(marker.data, pszTag, nLength) == 0;
    };
    if (marker.marker == JPEG_APP0 && dst.write_JFIF_header)
        return StartsWith("JFIF", 5);
    if (marker.marker == JPEG_APP0 + 14 && dst.write_Adobe_marker)
        return StartsWith("Adobe", 5);
    return false;
}

// The libjpeg work; everything it allocates belongs to the two objects, which the caller
// destroys whether this returns or jumps back on an error.
bool TurnJpeg(jpeg_decompress_struct& src, jpeg_compress_struct& dst, const std::vector<uint8_t>& aJpeg, int nAngle,
              unsigned char** ppOut, unsigned long* pnOut)
{
    jpeg_create_decompress(&src);
    jpeg_create_compress(&dst);
    jpeg_mem_src(&src, aJpeg.data(), static_cast<unsigned long>(aJpeg.size()));
    // Saving has to be requested before jpeg_read_header, which reads these markers and would
    // otherwise drop their contents; 0xFFFF is large enough to keep a marker whole.
    for (int nMarker = 0; nMarker < 16; ++nMarker)
        jpeg_save_markers(&src, JPEG_APP0 + nMarker, 0xFFFF);
    jpeg_save_markers(&src, JPEG_COM, 0xFFFF);
    if (jpeg_read_header(&src, TRUE) != JPEG_HEADER_OK)
        return false;
    SRotation rotation{};
    if (!PlanRotation(src, nAngle, rotation))
        return false;

    // No C++ object with a destructor lives here: an error jumps past this frame.
    const int nComponents = src.num_components;
    auto* aPlans = static_cast<SComponentPlan*>((*src.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&src), JPOOL_IMAGE, sizeof(SComponentPlan) * size_t(nComponents)));
    auto* apTargets = static_cast<jvirt_barray_ptr*>((*src.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&src), JPOOL_IMAGE, sizeof(jvirt_barray_ptr) * size_t(nComponents)));
    for (int c = 0; c < nComponents; ++c) {
        aPlans[c] = PlanComponent(src, src.comp_info[c], rotation);
        const SComponentPlan& plan = aPlans[c];
        // Requested before jpeg_read_coefficients, which is the call that allocates the virtual
        // arrays. The sizes are rounded up because the encoder takes whole MCUs, and TRUE zeroes
        // the array so that padding blocks hold no stray data.
        apTargets[c] = (*src.mem->request_virt_barray)(
            reinterpret_cast<j_common_ptr>(&src), JPOOL_IMAGE, TRUE, RoundUp(plan.nTargetWidth, plan.nTargetHSamp),
            RoundUp(plan.nTargetHeight, plan.nTargetVSamp), static_cast<JDIMENSION>(plan.nTargetVSamp));
    }
    jvirt_barray_ptr* apSources = jpeg_read_coefficients(&src);
    for (int c = 0; c < nComponents; ++c)
        TurnComponent(&src, apSources[c], apTargets[c], aPlans[c], nAngle);

    // This copies size, sampling factors and quantization tables from the source, so the changes
    // for the turned image must come after it.
    jpeg_copy_critical_parameters(&src, &dst);
    dst.image_width = rotation.Transposes() ? rotation.nTrimmedHeight : rotation.nTrimmedWidth;
    dst.image_height = rotation.Transposes() ? rotation.nTrimmedWidth : rotation.nTrimmedHeight;
    for (int c = 0; c < nComponents; ++c) {
        dst.comp_info[c].h_samp_factor = aPlans[c].nTargetHSamp;
        dst.comp_info[c].v_samp_factor = aPlans[c].nTargetVSamp;
    }
    if (rotation.Transposes())
        TransposeQuantTables(dst);
    jpeg_mem_dest(&dst, ppOut, pnOut);
    jpeg_write_coefficients(&dst, apTargets);
    // libjpeg accepts extra markers between jpeg_write_coefficients and jpeg_finish_compress, so
    // the loop has to stay here.
    for (jpeg_saved_marker_ptr pMarker = src.marker_list; pMarker; pMarker = pMarker->next) {
        if (!IsMarkerWrittenByEncoder(dst, *pMarker))
            jpeg_write_marker(&dst, pMarker->marker, pMarker->data, pMarker->data_length);
    }
    // The coefficients are encoded in this call, from arrays that belong to src, so src may be
    // finished only afterwards.
    jpeg_finish_compress(&dst);
    (void)jpeg_finish_decompress(&src);
    return true;
}

} // namespace

bool RotateJpegData(const std::vector<uint8_t>& aJpeg, int nAngle, std::vector<uint8_t>& aOut)
{
    aOut.clear();
    if ((nAngle != 90 && nAngle != 180 && nAngle != 270) || aJpeg.empty())
        return false;
    // Zeroed objects may be destroyed whatever point the work reached.
    jpeg_decompress_struct src{};
    jpeg_compress_struct dst{};
    SJpegError error{};
    // jpeg_std_error fills in all the handlers, so the two replacements below must follow it.
    src.err = jpeg_std_error(&error.mgr);
    dst.err = src.err;
    error.mgr.error_exit = OnJpegError;
    error.mgr.output_message = OnJpegMessage;
    unsigned char* pOut = nullptr;
    unsigned long nOut = 0;
    bool bDone = false;
    // After an error jump the assignment has not happened, so bDone is still false and the output
    // is not used.
    if (setjmp(error.jump) == 0)
        bDone = TurnJpeg(src, dst, aJpeg, nAngle, &pOut, &nOut);
    jpeg_destroy_compress(&dst);
    jpeg_destroy_decompress(&src);
    if (bDone && pOut)
        aOut.assign(pOut, pOut + nOut);
    // The buffer comes from malloc inside jpeg_mem_dest and is not released by destroying dst.
    std::free(pOut);
    return !aOut.empty();
}

bool RotateJPEG(const CWString& strPath, int nAngle)
{
    CByteBuffer file;
    // An address is refused before loading, because the result is saved back to the same path.
    if (strPath.Find(u"://") >= 0 || !file.LoadFromFileOrUrl(strPath))
        return false;
    std::vector<uint8_t> aTurned;
    if (!RotateJpegData(std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength()), nAngle, aTurned))
        return false;
    CByteBuffer turned;
    if (!turned.Append(0, aTurned.data(), aTurned.size()))
        return false;
    return turned.SaveToFile(strPath).IsOk();
}
