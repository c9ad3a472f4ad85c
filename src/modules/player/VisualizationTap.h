#pragma once
// CVisualizationTap: publishes the last 1024 frames the engine's output received in the zone's
// visualization block (system/ipc/VisualizationBlock.h), for the player bar's analysers and the
// visualization plug-ins. The writer's value of the block counts the writes; each write sets
// the refresh event, so the plug-ins' helpers draw it at once.
// Thread: Open and Close on the UI thread, AddFrames on the output's streaming thread; the lock
// keeps the block mapped while frames are written.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/base/NamedEvent.h"
#include "platform/base/SharedMemory.h"
#include "system/ipc/VisualizationBlock.h"

class CVisualizationTap {
public:
    enum class EFormat { S16, S32, F32, F64 };

    // The block of this process and zone; one opened before is closed first.
    void Open(int nZoneIndex);
    // The name goes too when the tap made the block; a block a reader made first stays theirs.
    void Close();
    // Interleaved frames of nChannels samples; a mono stream fills both channels.
    void AddFrames(const void* pData, size_t nFrames, int nChannels, EFormat eFormat);
    // Publishes silence now: a stopped output's bars fall at once rather than when its last
    // samples grow stale.
    void Silence();

private:
    void WriteLocked();

    std::mutex m_lock;
    CSharedMemoryMapping m_block;
    CNamedEvent m_refresh;
    // The two channels, each its samples oldest first.
    std::vector<int8_t> m_anWaveforms = std::vector<int8_t>(kVisualizationWaveformBytes, 0);
    uint32_t m_nWrites = 0;
};
