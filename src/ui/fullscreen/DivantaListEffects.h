#pragma once
// How the menu list moves between its looks: the selection highlight glides after the
// selection like a rubber band, and a new level flies in from behind while the one it replaces
// drifts back and fades out.
//
// Rulings:
// - Until the lists are scene objects the flight is drawn flat: distance shows as a smaller
//   picture about the list's centre, seen from 500 units away.
// Thread: any; the drawing on the thread that owns the DC.

#include "platform/gdi/WinGdi.h"
#include "ui/framework/Geometry.h"

class VXPaintImage;

inline constexpr double kDivantaHighlightMs = 500.0;
inline constexpr double kDivantaFlipMs = 1000.0;

// The rectangle an approach from rcFrom toward rcTo has reached after the time: each edge
// closes in at 4000 / time-of-the-move per second and snaps on within a pixel.
VXRect ApproachDivantaRect(const VXRect& rcFrom, const VXRect& rcTo, double dElapsedMs);

struct SDivantaFlipLook {
    double dOpacity = 1.0;
    double dScale = 1.0;
    bool bDone = true;
};
// A level flying in: from 200 units back toward its place, fading in over a second.
SDivantaFlipLook GetDivantaFlipInLook(double dElapsedMs);
// A level flying out: drifting back toward 200 units, fading out over a second.
SDivantaFlipLook GetDivantaFlipOutLook(double dElapsedMs);

// The picture blended into the rectangle at the opacity (of nAlpha, 0-255), scaled about the
// rectangle's centre; nothing below a hundredth of its size.
void BlendDivantaPicture(HDC hdc, const VXPaintImage& picture, const VXRect& rc, double dOpacity, double dScale,
                         int nAlpha = 255);
