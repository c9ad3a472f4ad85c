/*
 * Turns 1024 waveform samples into 512 byte levels with an in-place radix-2 transform.
 * VisBuildFFTTables must have filled the work area before VisComputeSpectrum uses it; the tables
 * are then only read, while re and im are overwritten by each transform.
 */
#include "system/ipc/VisualizationSpectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kBits = 10;
static_assert(1 << kBits == kVisualizationSamples);

} // namespace

VisFFTWork* VisBuildFFTTables(VisFFTWork* pWork)
{
    for (int i = 0; i < kVisualizationSamples; ++i) {
        unsigned nReversed = 0;
        // Mirrors the ten bits of the index: 1 becomes 512 and 3 becomes 768.
        for (int nBit = 0; nBit < kBits; ++nBit)
            nReversed |= ((unsigned(i) >> nBit) & 1U) << (kBits - 1 - nBit);
        pWork->bitrev[i] = int32_t(nReversed);
    }
    for (int k = 0; k < kVisualizationBins; ++k) {
        const double dAngle = 2.0 * std::numbers::pi * k / kVisualizationSamples;
        pWork->sines[k] = float(std::sin(dAngle));
        pWork->cosines[k] = float(std::cos(dAngle));
    }
    return pWork;
}

void VisComputeSpectrum(VisFFTWork* pWork, const int8_t* pSamples, uint8_t* pSpectrum)
{
    float* re = pWork->re;
    float* im = pWork->im;
    for (int k = 0; k < kVisualizationSamples; ++k) {
        re[k] = float(int(pSamples[pWork->bitrev[k]]) * 256);
        im[k] = 0.0F;
    }
    // Decimation in time; the twiddle's exponent is positive, which leaves the magnitudes of
    // the forward transform.
    for (int nHalf = 1, nStep = kVisualizationBins; nHalf < kVisualizationSamples; nHalf *= 2, nStep /= 2) {
        // j * nStep stays below 512, the size of the tables: the last stage has nHalf 512 and
        // nStep 1.
        for (int j = 0; j < nHalf; ++j) {
            const float c = pWork->cosines[j * nStep];
            const float sn = pWork->sines[j * nStep];
            for (int i = j; i < kVisualizationSamples; i += 2 * nHalf) {
                const int p = i + nHalf;
                const float tr = re[p] * c - im[p] * sn;
                const float ti = re[p] * sn + im[p] * c;
                // The lower half is written first because it needs re[i] and im[i] before they
                // change.
                re[p] = re[i] - tr;
                im[p] = im[i] - ti;
                re[i] += tr;
                im[i] += ti;
            }
        }
    }
    for (int k = 0; k < kVisualizationBins; ++k) {
        // A sine of amplitude 7 centred on a bin gives about 7 * 256 * 512 = 917504, so level 224.
        const int nLevel = int(std::sqrt(re[k] * re[k] + im[k] * im[k])) >> 12;
        pSpectrum[k] = uint8_t(std::min(nLevel, 255));
    }
    // Applied after the clamp, so bin 0 is at most 63.
    pSpectrum[0] = uint8_t(pSpectrum[0] >> 2);
}

float VisSin(float fAngle)
{
    return std::sin(fAngle);
}

float VisCos(float fAngle)
{
    return std::cos(fAngle);
}
