#pragma once
// How a list's pictures move in the 2D layer: the selection highlight glides after the selection
// like a rubber band, and a picture seen further off is drawn smaller about its centre.
// Thread: any; the drawing on the thread that owns the DC.

#include "platform/gdi/WinGdi.h"
#include "ui/framework/Geometry.h"

class VXPaintImage;

inline constexpr double kDivantaHighlightMs = 500.0;

// The rectangle an approach from rcFrom toward rcTo has reached after the time: each edge
// closes in at 4000 / time-of-the-move per second and snaps on within a pixel.
VXRect ApproachDivantaRect(const VXRect& rcFrom, const VXRect& rcTo, double dElapsedMs);

// The picture blended into the rectangle at the opacity (of nAlpha, 0-255), scaled about the
// rectangle's centre; nothing below a hundredth of its size.
void BlendDivantaPicture(HDC hdc, const VXPaintImage& picture, const VXRect& rc, double dOpacity, double dScale,
                         int nAlpha = 255);
