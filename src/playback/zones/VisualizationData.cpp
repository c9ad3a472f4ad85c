#include "playback/zones/VisualizationData.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

#include "system/ipc/SharedMemoryName.h"

namespace {

constexpr int kFftBits = 9;
static_assert(1 << kFftBits == kVisualizationFrames);
constexpr float kFloorDb = -60.0F;

struct STransformTables {
    std::array<float, kVisualizationFrames> afWindow{};
    std::array<std::complex<float>, kVisualizationFrames / 2> aTwiddle{};
    std::array<uint16_t, kVisualizationFrames> anReversed{};

    STransformTables()
    {
        const double dTwoPi = 2.0 * std::numbers::pi;
        for (int i = 0; i < kVisualizationFrames; ++i) {
            afWindow[i] = float(0.5 - 0.5 * std::cos(dTwoPi * i / (kVisualizationFrames - 1)));
            unsigned nReversed = 0;
            for (int nBit = 0; nBit < kFftBits; ++nBit)
                nReversed |= ((unsigned(i) >> nBit) & 1U) << (kFftBits - 1 - nBit);
            anReversed[i] = uint16_t(nReversed);
        }
        for (int i = 0; i < kVisualizationFrames / 2; ++i)
            aTwiddle[i] = std::polar(1.0F, float(-dTwoPi * i / kVisualizationFrames));
    }
};

const STransformTables& Tables()
{
    static const STransformTables s_tables;
    return s_tables;
}

// In place, radix 2; the input is already in bit-reversed order.
void Transform(std::array<std::complex<float>, kVisualizationFrames>& aValues)
{
    const STransformTables& tables = Tables();
    for (int nSize = 2; nSize <= kVisualizationFrames; nSize *= 2) {
        const int nHalf = nSize / 2;
        const int nStep = kVisualizationFrames / nSize;
        for (int nStart = 0; nStart < kVisualizationFrames; nStart += nSize) {
            for (int k = 0; k < nHalf; ++k) {
                const std::complex<float> odd = tables.aTwiddle[k * nStep] * aValues[nStart + k + nHalf];
                aValues[nStart + k + nHalf] = aValues[nStart + k] - odd;
                aValues[nStart + k] += odd;
            }
        }
    }
}

} // namespace

bool CVisDataWriter::Open(int nProcessId, int nZone)
{
    if (IsOpen() && nProcessId == m_nProcessId && nZone == m_nZone)
        return true;
    m_nProcessId = nProcessId;
    m_nZone = nZone;
    return m_mapping.Map(GetUserSharedMemoryName(GetVisualizationBlockName(nProcessId, nZone)), kVisualizationBlockSize,
                         CSharedMemoryMapping::EOpen::OpenExisting);
}

void CVisDataWriter::Close()
{
    // The engine made the block and removes its name.
    m_mapping.Unmap(false);
}

DWORD CVisDataWriter::GetLastWriteTick() const
{
    return IsOpen() ? ReadVisualizationWriteTick(m_mapping.GetView()) : 0;
}

void CVisDataWriter::FillAndTransform(DWORD dwNow)
{
    if (!IsOpen() || dwNow - GetLastWriteTick() > kVisualizationFreshMs) {
        if (!m_bZeroed)
            m_aSpectrum = {};
        m_bZeroed = true;
        return;
    }
    int16_t anFrames[kVisualizationFrames * 2];
    std::memcpy(anFrames, static_cast<SVisualizationBlock*>(m_mapping.GetView())->samples, sizeof(anFrames));
    TransformVisualizationChannel(anFrames, 0, m_aSpectrum[0]);
    TransformVisualizationChannel(anFrames, 1, m_aSpectrum[1]);
    m_bZeroed = false;
}

void TransformVisualizationChannel(const int16_t* pFrames, int nChannel, CVisDataWriter::CSpectrum& spectrum)
{
    const STransformTables& tables = Tables();
    std::array<std::complex<float>, kVisualizationFrames> aValues;
    for (int i = 0; i < kVisualizationFrames; ++i)
        aValues[tables.anReversed[i]] = pFrames[i * 2 + nChannel] * tables.afWindow[i] / 32768.0F;
    Transform(aValues);
    // A full-scale sine through the Hann window peaks at a quarter of the point count.
    constexpr float kFullScale = kVisualizationFrames / 4.0F;
    for (int i = 0; i < kVisualizationBands; ++i) {
        const float fMagnitude = std::abs(aValues[i]) / kFullScale;
        const float fDb = fMagnitude > 0.0F ? 20.0F * std::log10(fMagnitude) : kFloorDb;
        spectrum[i] = std::clamp(1.0F - fDb / kFloorDb, 0.0F, 1.0F);
    }
}
