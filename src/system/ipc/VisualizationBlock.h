#pragma once
// The visualization block: the samples a zone's engine is playing, published in shared memory
// "Vantrel Visualization Data (<process id>, <zone index>)" for the displays and plug-ins that
// draw them. A block is 2056 little-endian bytes: 1024 signed 8-bit samples of each channel
// (left, then right), the writer's own 32-bit value and the tick count of the last write.
// Blocks are the user's own (see SharedMemoryName.h). The engine writes without a lock, so a
// reader may see samples half old, half new.
// Thread: any.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

static_assert(std::endian::native == std::endian::little, "the block layout is little-endian");

inline constexpr size_t kVisualizationBlockSize = 2056;
inline constexpr int kVisualizationSamples = 1024;
inline constexpr size_t kVisualizationWaveformBytes = 2 * kVisualizationSamples;

struct SVisualizationBlock {
    int8_t waveforms[2][kVisualizationSamples];
    // Passed on to plug-ins as it stands.
    uint32_t writerValue;
    uint32_t lastWriteTick;
};
static_assert(sizeof(SVisualizationBlock) == kVisualizationBlockSize);
static_assert(offsetof(SVisualizationBlock, writerValue) == 2048);
static_assert(offsetof(SVisualizationBlock, lastWriteTick) == 2052);

// The named event (platform/base/NamedEvent.h) the engine sets after each write of a block,
// which releases the plug-ins' redraw helpers at once.
inline constexpr char kVisualizationRefreshEventName[] = "Zantio Visualization Refresh Event";

// "Vantrel Visualization Data (%d, %d)".
CWString GetVisualizationBlockName(int nProcessId, int nZone);

// Removes the blocks of processes that have ended (shared memory outlives them); how many.
// Only names exactly of the block's form go, with their process gone.
int RemoveDeadVisualizationBlocks();

// The engine's side: both waveforms (2048 bytes, left first), the value and the time of the
// write.
void WriteVisualizationBlock(void* pView, const int8_t* pWaveforms, uint32_t nWriterValue, DWORD dwTick);
// The tick of the block's last write.
DWORD ReadVisualizationWriteTick(const void* pView);
