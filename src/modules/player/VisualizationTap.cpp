#include "modules/player/VisualizationTap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/ThreadId.h"
#include "platform/base/Time.h"
#include "system/ipc/SharedMemoryName.h"

namespace {

int16_t SampleAt(const void* pData, size_t nIndex, CVisualizationTap::EFormat eFormat)
{
    switch (eFormat) {
    case CVisualizationTap::EFormat::S16:
        return static_cast<const int16_t*>(pData)[nIndex];
    case CVisualizationTap::EFormat::S32:
        return int16_t(static_cast<const int32_t*>(pData)[nIndex] >> 16);
    case CVisualizationTap::EFormat::F32:
        return int16_t(std::clamp(static_cast<const float*>(pData)[nIndex], -1.0F, 1.0F) * 32767.0F);
    case CVisualizationTap::EFormat::F64:
        return int16_t(std::clamp(static_cast<const double*>(pData)[nIndex], -1.0, 1.0) * 32767.0);
    }
    return 0;
}

} // namespace

void CVisualizationTap::Open(int nZoneIndex)
{
    std::lock_guard lock(m_lock);
    m_block.Unmap(true);
    const CWString strName = GetVisualizationBlockName(int(GetCurrentProcessId()), nZoneIndex);
    if (!m_block.Map(GetUserSharedMemoryName(strName), kVisualizationBlockSize,
                     CSharedMemoryMapping::EOpen::OpenOrCreate))
        m_block.Unmap(true);
}

void CVisualizationTap::Close()
{
    std::lock_guard lock(m_lock);
    m_block.Unmap(true);
}

void CVisualizationTap::AddFrames(const void* pData, size_t nFrames, int nChannels, EFormat eFormat)
{
    if (nChannels <= 0 || nFrames == 0)
        return;
    std::lock_guard lock(m_lock);
    if (!m_block.IsMapped())
        return;
    // The newest frames at the end: older ones move up to make room.
    const size_t nTaken = std::min(nFrames, size_t(kVisualizationFrames));
    const size_t nKept = kVisualizationFrames - nTaken;
    std::memmove(m_anFrames.data(), m_anFrames.data() + nTaken * 2, nKept * 2 * sizeof(int16_t));
    const size_t nFirst = nFrames - nTaken;
    for (size_t i = 0; i < nTaken; ++i) {
        const size_t nSample = (nFirst + i) * size_t(nChannels);
        m_anFrames[(nKept + i) * 2] = SampleAt(pData, nSample, eFormat);
        m_anFrames[(nKept + i) * 2 + 1] = SampleAt(pData, nSample + (nChannels > 1 ? 1 : 0), eFormat);
    }
    WriteVisualizationBlock(m_block.GetView(), m_anFrames.data(), GetTickCount());
}
