/*
 * Nests two save scopes on one cairo context and checks that line width and translation come back
 * innermost first, without leaving the context in an error state.
 */
#include "platform/gdi/CairoHandles.h"

#include <gtest/gtest.h>

namespace {

double DeviceX(cairo_t* pCairo)
{
    // Maps the user-space origin, so the result is the accumulated x translation: 10 after the
    // inner scope's cairo_translate, 0 again once it is undone.
    double x = 0;
    double y = 0;
    cairo_user_to_device(pCairo, &x, &y);
    return x;
}

TEST(CairoHandlesTest, SaveScopesRestoreTheStateTheyFoundInOrder)
{
    const CCairoSurfacePtr spSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4));
    const CCairoPtr spCairo(cairo_create(spSurface.get()));
    cairo_t* pCairo = spCairo.get();
    cairo_set_line_width(pCairo, 1);
    {
        const CCairoSaveScope outer(pCairo);
        cairo_set_line_width(pCairo, 3);
        {
            const CCairoSaveScope inner(pCairo);
            cairo_set_line_width(pCairo, 5);
            cairo_translate(pCairo, 10, 0);
        }
        EXPECT_EQ(3, cairo_get_line_width(pCairo));
        EXPECT_EQ(0, DeviceX(pCairo)) << "the inner scope kept its translation";
    }
    EXPECT_EQ(1, cairo_get_line_width(pCairo));
    EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_status(pCairo)) << "a restore without its save";
}

} // namespace
