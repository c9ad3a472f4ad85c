#pragma once
// Where the full-screen interface's focus stands, read from the screen as the shipped skin
// ("Vododero") draws it at the desktop's 1280x800: a library level's view roller in the right
// part of the bottom strip shows its focused entry over the lit list picture, and a focused
// player control is a bright disc in the row between the lists and the strip. The navigation
// buttons stand down the right fifth, in the skin's purple, amber while focused.

#include <vector>

#include "support/XDesktop.h"

// Most of the screen is lit: past the intro's fade from black, and not a black frame.
inline bool DivantaScreenLit(const SScreenImage& screen)
{
    int nLit = 0;
    for (int y = 0; y < screen.nHeight; y += 8)
        for (int x = 0; x < screen.nWidth; x += 8) {
            const uint32_t nPixel = screen.At(x, y);
            nLit += int(nPixel >> 16 & 0xFF) + int(nPixel >> 8 & 0xFF) + int(nPixel & 0xFF) > 90 ? 1 : 0;
        }
    return nLit * 64 * 2 > screen.nWidth * screen.nHeight;
}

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

// The skin's navigation button picture: plain purple, or amber while focused.
inline bool IsDivantaButtonPixel(uint32_t nPixel)
{
    const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
    const bool bPlain = r >= 45 && r <= 120 && g >= 25 && g <= 65 && b >= 65 && b <= 130 && r > g + 15;
    const bool bFocused = r >= 140 && r <= 210 && g >= 80 && g <= 140 && b <= 60;
    return bPlain || bFocused;
}

// The centres of the navigation buttons down the right fifth of the screen, from the top:
// bands of lines at least 40 pixels of which are the button picture's.
inline std::vector<POINT> DivantaButtonCentres(const SScreenImage& screen)
{
    std::vector<POINT> aptButtons;
    int nTop = -1;
    bool bIn = false;
    for (int y = 0; y < screen.nHeight * 3 / 4; ++y) {
        int nCount = 0;
        for (int x = screen.nWidth * 4 / 5; x < screen.nWidth; ++x)
            nCount += IsDivantaButtonPixel(screen.At(x, y)) ? 1 : 0;
        const bool bRow = nCount >= 40;
        if (bRow && !bIn)
            nTop = y;
        if (!bRow && bIn)
            aptButtons.push_back(POINT{screen.nWidth * 9 / 10, (nTop + y) / 2});
        bIn = bRow;
    }
    return aptButtons;
}
