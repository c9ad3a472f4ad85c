#pragma once
// The visualization block: the samples a zone's engine is playing, published in shared memory
// "Vantrel Visualization Data (<process id>, <zone index>)" for the displays that draw them.
// A block is 2056 little-endian bytes: the tick count of the last write, a write counter and
// 512 interleaved stereo frames of 16-bit samples. Blocks are the user's own (see
// SharedMemoryName.h). The engine writes without a lock, so a reader may see a frame half old,
// half new.
// Thread: any.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

static_assert(std::endian::native == std::endian::little, "the block layout is little-endian");

inline constexpr size_t kVisualizationBlockSize = 2056;
inline constexpr int kVisualizationFrames = 512;

struct SVisualizationBlock {
    uint32_t lastWriteTick;
    uint32_t writeCount;
    int16_t samples[kVisualizationFrames * 2];
};
static_assert(sizeof(SVisualizationBlock) == kVisualizationBlockSize);

// "Vantrel Visualization Data (%d, %d)".
CWString GetVisualizationBlockName(int nProcessId, int nZone);

// The engine's side: copies kVisualizationFrames stereo frames and their time into a mapped
// block.
void WriteVisualizationBlock(void* pView, const int16_t* pSamples, DWORD dwTick);
// The tick of the block's last write.
DWORD ReadVisualizationWriteTick(const void* pView);
