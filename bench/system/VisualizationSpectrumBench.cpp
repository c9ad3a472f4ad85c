// The spectrum of both channels of a visualization block through VisComputeSpectrum, against a
// textbook radix-2 float FFT of the same 1024 points with its own tables and std::complex (goal:
// at most 1.5 times its time).

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

#include "system/ipc/VisualizationSpectrum.h"

namespace {

// The first channel's samples come first, then the second's. Each sine makes a whole number of
// turns in the block, so its energy gathers at one bin (23 and 180, then 60 and 400), apart from
// rounding. The amplitudes add up to at most 60 and 47, within int8_t.
std::vector<int8_t> Waveforms()
{
    std::vector<int8_t> anWaveforms(kVisualizationWaveformBytes);
    for (int i = 0; i < kVisualizationSamples; ++i) {
        const double dPhase = 2 * std::numbers::pi * i / kVisualizationSamples;
        anWaveforms[i] = int8_t(40 * std::sin(dPhase * 23) + 20 * std::sin(dPhase * 180));
        anWaveforms[kVisualizationSamples + i] = int8_t(35 * std::sin(dPhase * 60) + 12 * std::sin(dPhase * 400));
    }
    return anWaveforms;
}

void BM_VisComputeSpectrum(benchmark::State& state)
{
    const std::vector<int8_t> anWaveforms = Waveforms();
    auto spWork = std::make_unique<VisFFTWork>();
    // Built once outside the timing, as are the twiddles and the reversed indices of the textbook
    // row.
    VisBuildFFTTables(spWork.get());
    std::array<uint8_t, 2 * kVisualizationBins> anSpectra{};
    for (auto _ : state) {
        VisComputeSpectrum(spWork.get(), anWaveforms.data(), anSpectra.data());
        VisComputeSpectrum(spWork.get(), anWaveforms.data() + kVisualizationSamples,
                           anSpectra.data() + kVisualizationBins);
        benchmark::DoNotOptimize(anSpectra.data());
    }
}
BENCHMARK(BM_VisComputeSpectrum)->Unit(benchmark::kMicrosecond);

// The floor: iterative radix-2, bit-reversed copy in, magnitudes out.
void BM_TextbookFFT(benchmark::State& state)
{
    const std::vector<int8_t> anWaveforms = Waveforms();
    constexpr int kN = kVisualizationSamples;
    // Half a turn is enough: the other half has the opposite sign, which the subtraction in the
    // butterfly supplies.
    std::array<std::complex<float>, kN / 2> aTwiddle;
    std::array<int, kN> anReversed{};
    for (int i = 0; i < kN / 2; ++i)
        aTwiddle[size_t(i)] = std::polar(1.0F, float(-2 * std::numbers::pi * i / kN));
    // Mirrors the ten bits of each index: 1 becomes 512 and 3 becomes 768. The 10 and the 9 hold
    // for 1024 points only and must change with kN.
    for (int i = 0; i < kN; ++i)
        for (int nBit = 0; nBit < 10; ++nBit)
            anReversed[size_t(i)] |= ((i >> nBit) & 1) << (9 - nBit);
    std::array<std::complex<float>, kN> aValues;
    std::array<float, 2 * kVisualizationBins> afMagnitudes{};
    for (auto _ : state) {
        for (int nChannel = 0; nChannel < 2; ++nChannel) {
            // Storing the input in bit-reversed order lets the passes work in place and leaves the
            // bins in natural order. The factor 256 lifts 8-bit samples to the 16-bit range: 60
            // becomes 15,360.
            for (int i = 0; i < kN; ++i)
                aValues[size_t(anReversed[size_t(i)])] = float(anWaveforms[size_t(nChannel * kN + i)] * 256);
            // Each pass joins pairs of half-size transforms, from 2 points up to 1024 in ten
            // passes. The twiddle table is made for kN, so smaller sizes step through it: at size
            // 8, k = 3 takes entry 3 * 128 = 384.
            for (int nSize = 2; nSize <= kN; nSize *= 2)
                for (int nStart = 0; nStart < kN; nStart += nSize)
                    for (int k = 0; k < nSize / 2; ++k) {
                        const std::complex<float> odd = aTwiddle[size_t(k * (kN / nSize))] *
                                                        aValues[size_t(nStart + k + nSize / 2)];
                        // The difference is stored first, because the next line overwrites the
                        // even value it needs.
                        aValues[size_t(nStart + k + nSize / 2)] = aValues[size_t(nStart + k)] - odd;
                        aValues[size_t(nStart + k)] += odd;
                    }
            // The input is real, so the bins above kN / 2 would only mirror those below.
            for (int k = 0; k < kVisualizationBins; ++k)
                afMagnitudes[size_t(nChannel * kVisualizationBins + k)] = std::abs(aValues[size_t(k)]);
        }
        benchmark::DoNotOptimize(afMagnitudes.data());
    }
}
BENCHMARK(BM_TextbookFFT)->Unit(benchmark::kMicrosecond);

} // namespace
