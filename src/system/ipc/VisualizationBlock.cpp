#include "system/ipc/VisualizationBlock.h"

#include <atomic>
#include <cstring>

CWString GetVisualizationBlockName(int nProcessId, int nZone)
{
    CWString strName;
    strName.Format(u"Vantrel Visualization Data (%d, %d)", nProcessId, nZone);
    return strName;
}

void WriteVisualizationBlock(void* pView, const int8_t* pWaveforms, uint32_t nWriterValue, DWORD dwTick)
{
    auto* pBlock = static_cast<SVisualizationBlock*>(pView);
    std::memcpy(pBlock->waveforms, pWaveforms, kVisualizationWaveformBytes);
    std::atomic_ref<uint32_t>(pBlock->writerValue).store(nWriterValue, std::memory_order_relaxed);
    std::atomic_ref<uint32_t>(pBlock->lastWriteTick).store(dwTick, std::memory_order_release);
}

DWORD ReadVisualizationWriteTick(const void* pView)
{
    auto* pBlock = static_cast<SVisualizationBlock*>(const_cast<void*>(pView));
    return std::atomic_ref<uint32_t>(pBlock->lastWriteTick).load(std::memory_order_acquire);
}
