/*
 * Draws one channel's spectrum as thin bars whose levels persist from one drawing to the next.
 * PrepareSurface comes before each Draw: it sizes the picture and lays down fresh background,
 * while Draw only adds bars and would leave old ones standing. Draw lets UpdateLevels move the
 * levels when asked, then paints them.
 */
#include "ui/main/playerbar/VisSpectrumBars.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBarStep = 2;
constexpr int kBarBins = 320;
constexpr float kBinSpacing = 2.2F;
constexpr float kLevelScale = 950.0F;
constexpr float kLevelCurve = 0.65F;
constexpr float kFirstFall = 0.01F;
constexpr float kFallGrowth = 1.5F;

uint32_t OpaquePixel(COLORREF color)
{
    // COLORREF keeps red in the low byte and the picture keeps blue there, so the two swap:
    // 0x00112233 becomes 0xFF332211.
    return 0xFF000000U | (uint32_t(color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

} // namespace

void SPixelPicture::SetSize(int nNewWidth, int nNewHeight)
{
    nWidth = std::max(nNewWidth, 0);
    nHeight = std::max(nNewHeight, 0);
    anPixels.assign(size_t(nWidth) * size_t(nHeight), 0);
}

bool CVisSpectrumBars::PrepareSurface(const SPixelPicture* pBackground, int nLeft, int nTop, int nRight, int nBottom)
{
    if (nRight <= nLeft || nBottom <= nTop) {
        m_image = SPixelPicture();
        return false;
    }
    if (pBackground && pBackground->nWidth == nRight - nLeft && pBackground->nHeight == nBottom - nTop) {
        m_image = *pBackground;
        return true;
    }
    m_image.SetSize(nRight - nLeft, nBottom - nTop);
    return true;
}

void CVisSpectrumBars::UpdateLevels(int nBars)
{
    const CVisDataWriter::CSpectrum& spectrum = m_reader.GetSpectrum(m_bMirrored ? 0 : 1);
    int nHigh = 0;
    float fPrevious = 0.0F;
    for (int i = 0; i < nBars; ++i) {
        // Each bar starts no lower than the last one ended and takes at least one bin. With 10
        // bars, the first sums bins 0 and 1, the second 2 to 8, the last 253 to 319.
        const int nLow = std::max(nHigh, int(kBarBins * fPrevious));
        const float fCurrent = std::pow(float(i + 1) / float(nBars), kBinSpacing);
        nHigh = std::max(int(kBarBins * fCurrent), nLow + 1);
        fPrevious = fCurrent;
        int nSum = 0;
        for (int nBin = std::max(nLow, 0); nBin < std::min(nHigh, kBarBins); ++nBin)
            nSum += spectrum[nBin];
        const float fLevel = std::pow(float(nSum) / kLevelScale, kLevelCurve);
        // The fall comes first, so a steady level is restored at once. After a peak of 1.0
        // followed by silence the level goes 0.99, 0.975, 0.9525, as the step grows by half each
        // time.
        m_afLevels[i] = std::max(0.0F, m_afLevels[i] - m_afSpeeds[i]);
        if (fLevel > m_afLevels[i]) {
            m_afLevels[i] = fLevel;
            m_afSpeeds[i] = kFirstFall;
        } else {
            m_afSpeeds[i] *= kFallGrowth;
        }
    }
}

int CVisSpectrumBars::Draw(int nLeft, int nTop, int nRight, int nBottom, bool bUpdate)
{
    const int nBars = std::max(nRight - nLeft, 0) / kBarStep;
    // A new bar count drops all levels to zero, even without bUpdate.
    if (size_t(nBars) != m_afLevels.size()) {
        m_afLevels.assign(size_t(nBars), 0.0F);
        m_afSpeeds.assign(size_t(nBars), 0.0F);
    }
    if (bUpdate)
        UpdateLevels(nBars);
    const int nHeight = std::max(nBottom - nTop, 0);
    // A picture of another size is left alone, which keeps the pixel index below in range; the
    // levels have moved on all the same.
    if (m_image.nHeight != nHeight || m_image.nWidth != nRight - nLeft)
        return 1;
    const uint32_t nPixel = OpaquePixel(m_color);
    for (int b = 0; b < nBars; ++b) {
        const float fValue = m_afLevels[size_t(m_bMirrored ? nBars - 1 - b : b)];
        // Levels can exceed 1 when a bar's bins sum to more than 950, so the height is capped
        // here.
        const int nBarHeight = std::clamp(int(fValue * float(nHeight)), 0, nHeight);
        for (int y = nHeight - nBarHeight; y < nHeight; ++y)
            m_image.anPixels[size_t(y) * size_t(m_image.nWidth) + size_t(kBarStep * b)] = nPixel;
    }
    return 1;
}

bool CVisSpectrumBars::IsResting() const
{
    // Also true before the first Draw, while there are no levels.
    return std::all_of(m_afLevels.begin(), m_afLevels.end(), [](float f) { return f <= 0.0F; });
}
