#pragma once
// Where the full-screen interface's focus stands, read from the screen as the shipped skin
// ("Vododero") draws it at the desktop's 1280x800: a library level's view roller in the right
// part of the bottom strip shows its focused entry over the lit list picture, and a focused
// player control is a bright disc in the row between the lists and the strip.

#include "support/XDesktop.h"

// The lit half of the skin's list picture.
inline bool IsDivantaLitListPixel(uint32_t nPixel)
{
    const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
    return r >= 32 && r <= 50 && g >= 125 && g <= 160 && b >= 145 && b <= 180;
}

inline int CountDivantaPixels(const SScreenImage& screen, int nLeftPercent, int nTopPercent, int nRightPercent,
                              int nBottomPercent, bool (*fnIs)(uint32_t))
{
    int nCount = 0;
    for (int y = screen.nHeight * nTopPercent / 100; y < screen.nHeight * nBottomPercent / 100; ++y)
        for (int x = screen.nWidth * nLeftPercent / 100; x < screen.nWidth * nRightPercent / 100; ++x)
            nCount += fnIs(screen.At(x, y)) ? 1 : 0;
    return nCount;
}

// The view roller's focused entry: a lit box in the right 40 % of the bottom strip.
inline bool DivantaViewRollerHasFocus(const SScreenImage& screen)
{
    return CountDivantaPixels(screen, 60, 89, 100, 100, IsDivantaLitListPixel) >= 3000;
}

// The menu list's selected entry drawn lit (the list has the focus), in the list's part of the
// screen: the left 58 %, between the title and the player controls.
inline bool DivantaMenuEntryLit(const SScreenImage& screen)
{
    return CountDivantaPixels(screen, 0, 14, 58, 68, IsDivantaLitListPixel) >= 3000;
}

// A player control's bright disc (its orange back over the water).
inline bool DivantaPlayerControlHasFocus(const SScreenImage& screen)
{
    const auto IsLitDisc = [](uint32_t nPixel) {
        const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
        return r >= 160 && r <= 200 && g >= 105 && g <= 140 && b >= 20 && b <= 60;
    };
    return CountDivantaPixels(screen, 0, 70, 100, 88, IsLitDisc) >= 1500;
}
