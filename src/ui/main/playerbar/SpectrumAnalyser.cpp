/*
 * Paints one channel's spectrum as bars on a copy of a background picture. Draw copies the
 * background first, so old bars vanish, then works out how many bars fit, asks BarLevel for the
 * loudest band in each bar's share and fills that bar from the bottom row up.
 */
#include "ui/main/playerbar/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBarStep = 4;
constexpr int kBarWidth = 3;

uint32_t OpaquePixel(COLORREF color)
{
    return 0xFF000000U | (uint32_t(color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// The loudest band of the bar's share: bands spread logarithmically, so the low notes get room.
float BarLevel(const CVisDataWriter::CSpectrum& spectrum, int nBar, int nBars)
{
    // Share edges are powers of two, starting at exp2(0) = 1, so band 0 is never read. The clamp
    // gives even the narrowest low bar one band.
    const double dTop = std::log2(double(kVisualizationBands));
    const int nFirst = std::max(1, int(std::exp2(dTop * nBar / nBars)));
    const int nEnd = std::clamp(int(std::exp2(dTop * (nBar + 1) / nBars)), nFirst + 1, kVisualizationBands);
    return *std::max_element(spectrum.begin() + nFirst, spectrum.begin() + nEnd);
}

} // namespace

void SPixelPicture::SetSize(int nNewWidth, int nNewHeight)
{
    nWidth = std::max(nNewWidth, 0);
    nHeight = std::max(nNewHeight, 0);
    anPixels.assign(size_t(nWidth) * size_t(nHeight), 0);
}

void CSpectrumAnalyser::Draw(const SPixelPicture& background, SPixelPicture& target) const
{
    target.nWidth = background.nWidth;
    target.nHeight = background.nHeight;
    target.anPixels = background.anPixels;
    if (target.IsEmpty())
        return;
    const CVisDataWriter::CSpectrum& spectrum = m_data.GetSpectrum(m_nChannel);
    const uint32_t nPixel = OpaquePixel(m_color);
    // The last bar needs no gap after it: a width of 11 holds 3 bars, a width of 10 only 2.
    const int nBars = (target.nWidth + kBarStep - kBarWidth) / kBarStep;
    for (int nBar = 0; nBar < nBars; ++nBar) {
        const int nHeight = int(std::lround(BarLevel(spectrum, nBar, nBars) * target.nHeight));
        const int nLeft = nBar * kBarStep;
        const int nRight = std::min(nLeft + kBarWidth, target.nWidth);
        for (int y = target.nHeight - nHeight; y < target.nHeight; ++y)
            std::fill_n(target.anPixels.begin() + y * target.nWidth + nLeft, nRight - nLeft, nPixel);
    }
}
