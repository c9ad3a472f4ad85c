/*
 * Turns a block of spectrum bytes into bar levels and peak marks. Update computes each band's
 * value in ascending order, because BandValue carries the last bin over in m_nStart. It then moves
 * level and peak by their velocities, applies gravity and lifts them where they fell too low, so
 * after an update no level is below its value and no peak below its level.
 */
#include "ui/render3d/DXSpectrumBands.h"

#include <algorithm>
#include <cmath>

CDXSpectrumBands::CDXSpectrumBands(int nBands)
    : m_nBands(std::max(1, nBands)),
      m_anLevel(size_t(m_nBands)),
      m_anPeak(size_t(m_nBands)),
      m_anLevelVelocity(size_t(m_nBands)),
      m_anPeakVelocity(size_t(m_nBands))
{
}

int CDXSpectrumBands::BandValue(int nBand, const uint8_t* pBlock)
{
    if (nBand == 0)
        m_nStart = 0;
    const double e = double(nBand) / double(m_nBands);
    const double fBase = m_fSpacingBase;
    // With 10 bands and base 200, band 4 ends at bin 18 and band 5 at int((14.14 - 1) / 199 * 512)
    // = 33, so band 5 sums bins 18 to 33.
    int nEnd = int(((std::pow(fBase, e) / fBase) - 1.0 / fBase) / (1.0 - 1.0 / fBase) * kDXSpectrumBins);
    // Low bands would round to the same bin; each gets at least one new bin until the last bin,
    // 511, is reached.
    nEnd = std::min(std::max(nEnd, m_nStart + 1), kDXSpectrumBins - 1);
    double fSum = 0.0;
    for (int b = m_nStart; b <= nEnd; ++b) {
        const int nFirst = pBlock[kDXSpectrumOffset + b];
        const int nSecond = pBlock[kDXSpectrumSecondOffset + b];
        fSum += m_nChannelMode == 1 ? nFirst : m_nChannelMode == 2 ? nSecond : (nFirst + nSecond) / 2.0;
    }
    // One more than the bins summed; the next band starts on this one's last bin.
    const int m = nEnd - m_nStart + 2;
    m_nStart = nEnd;
    // Lifts the high bands: with power 3 the factor is 0.975^3, about 0.93, at e = 0 and 1.2^3,
    // about 1.73, at e = 0.9.
    const double t = std::pow((e - 0.1) * 0.25 + 1.0, double(m_nTiltPower));
    const double fLevel = std::trunc(t * (fSum / m)) / 255.0;
    int o = int(std::pow(std::max(0.0, fLevel), m_nCurvePercent / 100.0) * 255.0);
    // The tilt can push a loud high band past 255.
    o = std::clamp(o, 0, 255);
    return o * 1000 / 256;
}

void CDXSpectrumBands::Update(float fElapsedMs, const uint8_t* pBlock)
{
    if (!pBlock)
        return;
    // A step back in time moves nothing.
    const int k = int(std::max(0.0F, fElapsedMs) * 100.0F / 33.0F);
    // Velocities are in 1/256 of a level per step. At 33 ms a gravity of 4096 adds a fall of 16
    // levels per step, so a released level stays for one update, then drops 16, then 32.
    const auto Fall = [k](int& nVelocity, int nGravity, int nMaxFall) {
        nVelocity -= k * nGravity / 100;
        if (nMaxFall > 0)
            nVelocity = std::max(nVelocity, -nMaxFall);
    };
    for (int i = 0; i < m_nBands; ++i) {
        const int v = BandValue(i, pBlock);
        int& nLevel = m_anLevel[size_t(i)];
        int& nLevelVelocity = m_anLevelVelocity[size_t(i)];
        int& nPeak = m_anPeak[size_t(i)];
        int& nPeakVelocity = m_anPeakVelocity[size_t(i)];
        // A level or peak on the floor rests there: its fall would otherwise grow without end
        // through a long silence.
        nLevel += (k * nLevelVelocity / 100) / 256;
        if (nLevel <= 0)
            nLevel = nLevelVelocity = 0;
        Fall(nLevelVelocity, m_nLevelGravity, m_nMaxLevelFall);
        if (nLevel < v) {
            nLevel = v;
            nLevelVelocity = 0;
        }
        nPeak += (k * nPeakVelocity / 100) / 256;
        if (nPeak <= 0)
            nPeak = nPeakVelocity = 0;
        Fall(nPeakVelocity, m_nPeakGravity, m_nMaxPeakFall);
        if (nPeak < nLevel) {
            // A level 100 above the peak gives 3000, which carries the peak 11 further in the next
            // 33 ms.
            nPeakVelocity = (nLevel - nPeak) * m_nPeakKick;
            nPeak = nLevel;
        }
    }
}
