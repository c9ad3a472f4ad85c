/*
 * Keeps a rolling window of eight-bit samples for two channels and copies it whole into shared
 * memory. AddFrames shifts new samples in and Silence zeroes the window; both end in WriteLocked,
 * which stamps the block and wakes the readers. Open must have mapped the block first, or nothing
 * is published.
 */
#include "modules/player/VisualizationTap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/ThreadId.h"
#include "platform/base/Time.h"
#include "system/ipc/SharedMemoryName.h"

namespace {

int16_t Sample16At(const void* pData, size_t nIndex, CVisualizationTap::EFormat eFormat)
{
    switch (eFormat) {
    case CVisualizationTap::EFormat::S16:
        return static_cast<const int16_t*>(pData)[nIndex];
    case CVisualizationTap::EFormat::S32:
        return int16_t(static_cast<const int32_t*>(pData)[nIndex] >> 16);
    case CVisualizationTap::EFormat::F32:
        // Clamped before scaling, since a float stream may exceed full scale and the result would
        // not fit 16 bits.
        return int16_t(std::clamp(static_cast<const float*>(pData)[nIndex], -1.0F, 1.0F) * 32767.0F);
    case CVisualizationTap::EFormat::F64:
        return int16_t(std::clamp(static_cast<const double*>(pData)[nIndex], -1.0, 1.0) * 32767.0);
    }
    return 0;
}

// The block holds the top eight bits.
int8_t SampleAt(const void* pData, size_t nIndex, CVisualizationTap::EFormat eFormat)
{
    // Full scale 32767 becomes 127, and -32768 becomes -128.
    return int8_t(Sample16At(pData, nIndex, eFormat) >> 8);
}

} // namespace

void CVisualizationTap::Open(int nZoneIndex)
{
    std::lock_guard lock(m_lock);
    m_block.Unmap(m_block.WasCreated());
    const CWString strName = GetVisualizationBlockName(int(GetCurrentProcessId()), nZoneIndex);
    // Without a block the tap publishes nothing.
    (void)m_block.Map(GetUserSharedMemoryName(strName), kVisualizationBlockSize,
                      CSharedMemoryMapping::EOpen::OpenOrCreate);
    // Without the event the helpers still draw at their own pace.
    if (!m_refresh.IsOpen())
        (void)m_refresh.Open(kVisualizationRefreshEventName);
}

void CVisualizationTap::Close()
{
    std::lock_guard lock(m_lock);
    m_block.Unmap(m_block.WasCreated());
}

void CVisualizationTap::AddFrames(const void* pData, size_t nFrames, int nChannels, EFormat eFormat)
{
    if (nChannels <= 0 || nFrames == 0)
        return;
    std::lock_guard lock(m_lock);
    if (!m_block.IsMapped())
        return;
    // The newest samples at the end: older ones move up to make room.
    const size_t nTaken = std::min(nFrames, size_t(kVisualizationSamples));
    const size_t nKept = kVisualizationSamples - nTaken;
    // With a window of 1024, 256 new frames keep 768 old ones; 2000 new frames keep none and start
    // at frame 976.
    const size_t nFirst = nFrames - nTaken;
    for (int nChannel = 0; nChannel < 2; ++nChannel) {
        int8_t* pWaveform = m_anWaveforms.data() + nChannel * kVisualizationSamples;
        // Source and destination overlap, which memmove allows and memcpy does not.
        std::memmove(pWaveform, pWaveform + nTaken, nKept);
        // Channels beyond the second are left out.
        const size_t nSource = nChannels > 1 ? size_t(nChannel) : 0;
        for (size_t i = 0; i < nTaken; ++i)
            pWaveform[nKept + i] = SampleAt(pData, (nFirst + i) * size_t(nChannels) + nSource, eFormat);
    }
    WriteLocked();
}

void CVisualizationTap::Silence()
{
    std::lock_guard lock(m_lock);
    std::fill(m_anWaveforms.begin(), m_anWaveforms.end(), int8_t(0));
    if (m_block.IsMapped())
        WriteLocked();
}

// The caller holds the lock and has checked that the block is mapped.
void CVisualizationTap::WriteLocked()
{
    WriteVisualizationBlock(m_block.GetView(), m_anWaveforms.data(), ++m_nWrites, GetTickCount());
    m_refresh.Set();
}
