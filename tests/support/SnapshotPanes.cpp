/*
 * Loads picture and layout once, at construction, and answers from memory. For an unreadable file
 * cairo returns a surface in an error state, not null, so IsValid has to be asked before Pixel.
 */
#include "support/SnapshotPanes.h"

#include <cairo.h>

namespace {

cairo_surface_t* Surface(void* pPng)
{
    return static_cast<cairo_surface_t*>(pPng);
}

} // namespace

CSnapshot::CSnapshot(const std::filesystem::path& png)
    : m_pPng(cairo_image_surface_create_from_png(png.c_str())), m_mapRects(ReadScreenshotLayout(png))
{
}

CSnapshot::~CSnapshot()
{
    cairo_surface_destroy(Surface(m_pPng));
}

bool CSnapshot::IsValid() const
{
    return cairo_surface_status(Surface(m_pPng)) == CAIRO_STATUS_SUCCESS && m_mapRects.count("Main Frame - Tree") &&
           m_mapRects.count("Main Frame - HV View 1");
}

// The point must lie inside the picture. COLORREF keeps red in the low byte: 0xFF8000 becomes
// 0x0080FF.
COLORREF CSnapshot::Pixel(int x, int y) const
{
    cairo_surface_t* pPng = Surface(m_pPng);
    const auto* pRow = cairo_image_surface_get_data(pPng) + y * cairo_image_surface_get_stride(pPng);
    const uint32_t nArgb = reinterpret_cast<const uint32_t*>(pRow)[x];
    return RGB(static_cast<BYTE>(nArgb >> 16), static_cast<BYTE>(nArgb >> 8), static_cast<BYTE>(nArgb));
}
