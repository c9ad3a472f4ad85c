/*
 * Turns a device's picture setting into a mode and target size, estimates the converted size and
 * writes the JPEG through gdk-pixbuf. NeedsConversion and Convert are independent: Convert does
 * not look at the mode and writes a JPEG even in mode 0, so the caller must ask NeedsConversion
 * first.
 */
#include "devices/engine/HHImageConversion.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr char kJpegQuality[] = "75";

bool IsSameFileOnDisk(const CWString& strFirst, const CWString& strSecond)
{
    // Compares the files themselves, so a link to the source is recognized too. A destination that
    // does not exist yet counts as different.
    std::error_code error;
    return fs::equivalent(fs::path(strFirst.ToUtf8()), fs::path(strSecond.ToUtf8()), error) && !error;
}

} // namespace

CHHImageConversionSettings CHHImageConversionSettings::FromSetting(int nSetting, int nCustomWidth, int nCustomHeight)
{
    switch (nSetting) {
    case 1:
        return {1, 0, 0};
    case 2:
        return {2, 640, 480};
    case 3:
        return {2, 320, 240};
    case 4:
        return {2, nCustomWidth, nCustomHeight};
    // Any other number, 0 included, sends pictures as they are.
    default:
        return {};
    }
}

int CHHImageConversionSettings::NeedsConversion(const CWString& strPath, bool& bNeedsConversion,
                                                int64_t& nEstimatedBytes) const
{
    bNeedsConversion = false;
    nEstimatedBytes = -1;
    if (m_nMode == 0)
        return 1;
    const CWString strType = CWString(fs::path(strPath.ToUtf8()).extension().u16string()).MidFrom(1);
    // Mode 2 converts JPEG files as well.
    bNeedsConversion = (m_nWidth != 0 || m_nHeight != 0) || m_nMode == 2 ||
                       (strType.CompareNoCase(u"jpg") != 0 && strType.CompareNoCase(u"jpeg") != 0);
    if (!bNeedsConversion)
        return 1;
    int nWidth = m_nWidth;
    int nHeight = m_nHeight;
    // Only without a target size is the picture's own size read; if that fails, the conversion
    // stays needed and the estimate stays -1.
    if (nWidth == 0 && nHeight == 0 && !gdk_pixbuf_get_file_info(strPath.ToUtf8().c_str(), &nWidth, &nHeight))
        return 1;
    // Widened before multiplying to avoid overflow; 640 x 480 / 5 gives 61440 bytes.
    nEstimatedBytes = static_cast<int64_t>(nWidth) * nHeight / 5;
    return 1;
}

bool CHHImageConversionSettings::Convert(const CWString& strSource, const CWString& strDestination) const
{
    if (IsSameFileOnDisk(strSource, strDestination))
        return false;
    GError* pError = nullptr;
    // TRUE keeps the proportions: 1000 x 500 fitted into 640 x 480 becomes 640 x 320.
    GdkPixbuf* pImage = m_nWidth > 0 && m_nHeight > 0
                            ? gdk_pixbuf_new_from_file_at_scale(strSource.ToUtf8().c_str(), m_nWidth, m_nHeight, TRUE,
                                                                &pError)
                            : gdk_pixbuf_new_from_file(strSource.ToUtf8().c_str(), &pError);
    if (pError)
        g_error_free(pError);
    if (!pImage)
        return false;
    // JPEG has no transparency: a picture with it is laid on white first.
    GdkPixbuf* pOpaque = pImage;
    if (gdk_pixbuf_get_has_alpha(pImage))
        pOpaque = gdk_pixbuf_composite_color_simple(pImage, gdk_pixbuf_get_width(pImage), gdk_pixbuf_get_height(pImage),
                                                    GDK_INTERP_NEAREST, 255, 8, 0xFFFFFF, 0xFFFFFF);
    pError = nullptr;
    const bool bSaved = pOpaque && gdk_pixbuf_save(pOpaque, strDestination.ToUtf8().c_str(), "jpeg", &pError, "quality",
                                                   kJpegQuality, nullptr);
    if (pError)
        g_error_free(pError);
    // Without transparency both pointers name one object, which must be released only once.
    if (pOpaque && pOpaque != pImage)
        g_object_unref(pOpaque);
    g_object_unref(pImage);
    return bSaved;
}
