/*
 * Checks the spectrum computed from a block of signed 8-bit samples, and the byte layout of the
 * block that carries waveforms to a reader. Tones makes the input, Spectrum builds the tables and
 * runs the code under test, and ReferenceSpectrum computes the same levels by a slow direct sum.
 * The tables have to be built before a spectrum is computed from the same work area.
 */
#include "system/ipc/VisualizationSpectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

using CWaveform = std::array<int8_t, kVisualizationSamples>;

// Tones of (amplitude, cycles per 1024 samples) summed.
CWaveform Tones(std::initializer_list<std::pair<double, double>> aTones)
{
    // Cycles count over the whole block, so a whole number falls exactly on the bin of that
    // number, and a fraction such as 23.22 spreads over its neighbours.
    CWaveform waveform{};
    for (int i = 0; i < kVisualizationSamples; ++i) {
        double d = 0;
        for (const auto& [dAmplitude, dCycles] : aTones)
            d += dAmplitude * std::sin(2 * std::numbers::pi * dCycles * i / kVisualizationSamples);
        // The sum is rounded and held within -128 to 127, since a chord could leave the range of a
        // sample and wrap round.
        waveform[i] = int8_t(std::clamp(std::lround(d), -128L, 127L));
    }
    return waveform;
}

// The textbook transform in double precision, put on the same byte scale.
std::array<int, kVisualizationBins> ReferenceSpectrum(const CWaveform& waveform)
{
    std::array<int, kVisualizationBins> anLevels{};
    for (int k = 0; k < kVisualizationBins; ++k) {
        std::complex<double> sum;
        for (int n = 0; n < kVisualizationSamples; ++n)
            sum += 256.0 * waveform[n] * std::polar(1.0, -2 * std::numbers::pi * k * n / kVisualizationSamples);
        // A tone of amplitude 20 on a bin sums to 20 x 256 x 512 = 2621440, and shifting by 12
        // gives 640, which is capped at 255.
        anLevels[k] = std::min(int(std::abs(sum)) >> 12, 255);
    }
    // Quartered after the cap, so bin 0 cannot exceed 63. The offset of 40 gives 2560, capped to
    // 255 and then cut to 63.
    anLevels[0] >>= 2;
    return anLevels;
}

std::array<uint8_t, kVisualizationBins> Spectrum(const CWaveform& waveform)
{
    auto spWork = std::make_unique<VisFFTWork>();
    VisBuildFFTTables(spWork.get());
    std::array<uint8_t, kVisualizationBins> anSpectrum{};
    VisComputeSpectrum(spWork.get(), waveform.data(), anSpectrum.data());
    return anSpectrum;
}

TEST(VisualizationSpectrumTest, TablesHoldTheReversedIndexesAndTheAngles)
{
    auto spWork = std::make_unique<VisFFTWork>();
    EXPECT_EQ(spWork.get(), VisBuildFFTTables(spWork.get()));
    EXPECT_EQ(0, spWork->bitrev[0]);
    // Indexes have ten bits, so reversing swaps the lowest bit with the highest: 1 becomes 512,
    // and 0 and 0x3FF stay as they are.
    EXPECT_EQ(512, spWork->bitrev[1]);
    EXPECT_EQ(0x3FF, spWork->bitrev[0x3FF]);
    EXPECT_EQ(0b0000000011, spWork->bitrev[0b1100000000]);
    // Entry 256 is a quarter of the 1024 steps in a circle, where the sine is 1.
    EXPECT_FLOAT_EQ(1.0F, spWork->sines[256]);
    EXPECT_FLOAT_EQ(1.0F, spWork->cosines[0]);
    EXPECT_NEAR(std::cos(2 * std::numbers::pi * 100 / 1024), spWork->cosines[100], 1e-6);
}

// Every bin, against the reference, over tones on and between bins, a chord, silence, a DC
// offset and seeded noise.
TEST(VisualizationSpectrumTest, EqualsAReferenceTransform)
{
    // A fixed seed gives the same noise on every run, so a failing bin can be reproduced.
    std::mt19937 generator(4655);
    std::uniform_int_distribution<int> sample(-128, 127);
    CWaveform noise{};
    std::generate(noise.begin(), noise.end(), [&] { return int8_t(sample(generator)); });
    CWaveform offset{};
    offset.fill(40);
    const std::vector<CWaveform> aCases = {
        Tones({{20, 10}}), Tones({{6, 23.22}}), Tones({{30, 5}, {20, 90}, {10, 300}}), CWaveform{}, offset, noise};
    for (size_t nCase = 0; nCase < aCases.size(); ++nCase) {
        const auto anWant = ReferenceSpectrum(aCases[nCase]);
        const auto anGot = Spectrum(aCases[nCase]);
        // One step of difference is allowed because the shift cuts off fractions: a tiny rounding
        // difference near a whole number lands on either side of it.
        for (int k = 0; k < kVisualizationBins; ++k)
            ASSERT_NEAR(anWant[k], anGot[k], 1) << "case " << nCase << ", bin " << k;
    }
}

// A full-scale tone's bin is far past a byte: it stays at the top rather than wrapping round
// to a low bar; bin 0 of a DC offset is quartered.
TEST(VisualizationSpectrumTest, LoudBinsStayFullAndBinZeroIsQuartered)
{
    // This bin reaches 127 x 256 x 512 / 4096 = 4064, whose low eight bits are 224; the level has
    // to be 255 instead.
    const auto anTone = Spectrum(Tones({{127, 64}}));
    EXPECT_EQ(255, anTone[64]);
    EXPECT_EQ(0, anTone[200]);
    CWaveform offset{};
    offset.fill(1);
    // 1024 x 256 / 4096 = 64, quartered.
    EXPECT_EQ(16, Spectrum(offset)[0]);
}

TEST(VisualizationSpectrumTest, BlockLayoutAndName)
{
    // Filled with a value that is neither zero nor part of the expected tail, so bytes left
    // unwritten there show up.
    std::vector<uint8_t> aBlock(kVisualizationBlockSize, 0xEE);
    std::vector<int8_t> anWaveforms(kVisualizationWaveformBytes);
    for (size_t i = 0; i < anWaveforms.size(); ++i)
        anWaveforms[i] = int8_t(i * 7);
    WriteVisualizationBlock(aBlock.data(), anWaveforms.data(), 0x11223344, 0xA1B2C3D4);
    EXPECT_EQ(0, std::memcmp(aBlock.data(), anWaveforms.data(), anWaveforms.size()));
    const std::vector<uint8_t> aTail(aBlock.begin() + 2048, aBlock.end());
    // The 2048 waveform bytes are followed by two 32-bit values, lowest byte first. The second is
    // the one that ReadVisualizationWriteTick returns.
    EXPECT_EQ((std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11, 0xD4, 0xC3, 0xB2, 0xA1}), aTail);
    EXPECT_EQ(0xA1B2C3D4U, ReadVisualizationWriteTick(aBlock.data()));
    EXPECT_EQ(u"Vantrel Visualization Data (7, 2)", GetVisualizationBlockName(7, 2));
}

TEST(VisualizationSpectrumTest, SineAndCosineOfFloats)
{
    EXPECT_FLOAT_EQ(1.0F, VisSin(std::numbers::pi_v<float> / 2));
    EXPECT_FLOAT_EQ(-1.0F, VisCos(std::numbers::pi_v<float>));
}

} // namespace
