#pragma once
// The spectrum of a visualization block's waveform, one transform for every reader: 1024
// signed 8-bit samples in, 512 byte levels out, bin k standing for k/1024 of the sample rate.
// The tables live in a work area each reader keeps, so an update allocates nothing.
// Thread: any; a work area belongs to one thread at a time.

#include <cstdint>

#include "system/ipc/VisualizationBlock.h"

inline constexpr int kVisualizationBins = kVisualizationSamples / 2;

struct VisFFTWork {
    float re[kVisualizationSamples];
    float im[kVisualizationSamples];
    int32_t bitrev[kVisualizationSamples];
    float sines[kVisualizationBins];
    float cosines[kVisualizationBins];
};
static_assert(sizeof(VisFFTWork) == 16384);

// Fills the bit-reversal, sine and cosine tables; returns pWork.
VisFFTWork* VisBuildFFTTables(VisFFTWork* pWork);
// Magnitudes of the 1024-point transform, shifted right by 12. A level of 256 or more is
// stored as 255: a loud tone shows full, not wrapped round to a low bar. Bin 0 is quartered.
void VisComputeSpectrum(VisFFTWork* pWork, const int8_t* pSamples, uint8_t* pSpectrum);

float VisSin(float fAngle);
float VisCos(float fAngle);
