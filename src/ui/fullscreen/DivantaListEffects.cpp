/*
 * Computes how far a moving rectangle has come toward its target after a given time, and blends a
 * picture centred and scaled into a rectangle; neither function keeps state between calls.
 */
#include "ui/fullscreen/DivantaListEffects.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/Bitmap.h"
#include "ui/framework/DrawContext.h"

namespace {

constexpr double kSnapDistance = 1.0;
constexpr double kSmallestScale = 0.01;

} // namespace

VXRect ApproachDivantaRect(const VXRect& rcFrom, const VXRect& rcTo, double dElapsedMs)
{
    // The rate is 4000 / 500 = 8 per second, so after 100 ms exp(-0.8) = 0.45 of the way is left:
    // an edge going from 0 to 200 then stands at 110.
    const double dLeft = std::exp(-4000.0 / kDivantaHighlightMs * std::max(0.0, dElapsedMs) / 1000.0);
    const auto Edge = [dLeft](int nFrom, int nTo) {
        const double dAt = nTo + (nFrom - nTo) * dLeft;
        return std::abs(dAt - nTo) < kSnapDistance ? nTo : int(std::lround(dAt));
    };
    return VXRect(Edge(rcFrom.left, rcTo.left), Edge(rcFrom.top, rcTo.top), Edge(rcFrom.right, rcTo.right),
                  Edge(rcFrom.bottom, rcTo.bottom));
}

void BlendDivantaPicture(HDC hdc, const VXPaintImage& picture, const VXRect& rc, double dOpacity, double dScale,
                         int nAlpha)
{
    // Capped at 255 so that the cast to BYTE below cannot wrap round.
    const int nBlend = std::min(255, int(std::lround(dOpacity * nAlpha)));
    if (!picture.GetDC() || nBlend <= 0 || dScale < kSmallestScale)
        return;
    const int w = std::max(1, int(std::lround(picture.GetWidth() * dScale)));
    const int h = std::max(1, int(std::lround(picture.GetHeight() * dScale)));
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(nBlend), AC_SRC_ALPHA};
    (void)AlphaBlend(hdc, rc.left + (rc.Width() - w) / 2, rc.top + (rc.Height() - h) / 2, w, h, picture.GetDC(), 0, 0,
                     picture.GetWidth(), picture.GetHeight(), blend);
}
