#pragma once
// The rectangle at (10, 20) in which the menu list shows the home level (tiles) as one column
// of the given number of tiles, and the tiles' pitch.

#include "ui/framework/Geometry.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaTheme.h"

inline VXRect DivantaTileColumn(CDivantaTheme& theme, int nTiles, int* pnPitch = nullptr)
{
    const CDivantaLayout& layout = theme.GetLayout();
    const float fWidth = layout.m_fReferenceTileWidth;
    const float fHeight = fWidth / layout.m_fTileAspect + float(layout.GetTextHeight(kDivantaMediumFont));
    const float fPitch = 1.0F + layout.m_fTileSpacingFactor;
    const int nHeight = int(float(nTiles) * fPitch * fHeight) + 1;
    const int nSpacing = int(layout.m_fTileSpacingFactor * fHeight);
    if (pnPitch)
        *pnPitch = (nHeight - (nTiles - 1) * nSpacing) / nTiles + nSpacing;
    return VXRect(10, 20, 10 + int(1.5F * fWidth), 20 + nHeight);
}
