#pragma once
// CVisualizationTap: publishes the last 512 frames the engine's output received in the zone's
// visualization block (system/ipc/VisualizationBlock.h), for the player bar's analysers.
// Thread: Open and Close on the UI thread, AddFrames on the output's streaming thread; the lock
// keeps the block mapped while frames are written.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/base/SharedMemory.h"
#include "system/ipc/VisualizationBlock.h"

class CVisualizationTap {
public:
    enum class EFormat { S16, S32, F32, F64 };

    // The block of this process and zone; one opened before is closed first.
    void Open(int nZoneIndex);
    // The name goes too: the engine is the block's only writer.
    void Close();
    // Interleaved frames of nChannels samples; a mono stream fills both channels.
    void AddFrames(const void* pData, size_t nFrames, int nChannels, EFormat eFormat);

private:
    std::mutex m_lock;
    CSharedMemoryMapping m_block;
    std::vector<int16_t> m_anFrames = std::vector<int16_t>(kVisualizationFrames * 2, 0);
};
