/*
 * Decodes the whole PNG with cairo on each call and picks one pixel, clearing the top byte so that
 * a real colour can't equal the 0xFFFFFFFF that stands for failure.
 */
#include "support/PngPixel.h"

#include <cairo.h>

uint32_t PngPixel(const std::filesystem::path& png, int x, int y)
{
    cairo_surface_t* pSurface = cairo_image_surface_create_from_png(png.c_str());
    uint32_t nPixel = 0xFFFFFFFF;
    if (cairo_surface_status(pSurface) == CAIRO_STATUS_SUCCESS && x >= 0 && y >= 0 &&
        x < cairo_image_surface_get_width(pSurface) && y < cairo_image_surface_get_height(pSurface)) {
        const auto* pRow = cairo_image_surface_get_data(pSurface) + y * cairo_image_surface_get_stride(pSurface);
        nPixel = reinterpret_cast<const uint32_t*>(pRow)[x] & 0xFFFFFF;
    }
    cairo_surface_destroy(pSurface);
    return nPixel;
}
