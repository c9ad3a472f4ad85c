#pragma once
// The visualization data: the samples a zone's engine is playing, published in shared memory
// "Vantrel Visualization Data (<process id>, <zone index>)" for the displays that draw them.
// A block is 2056 little-endian bytes: the tick count of the last write, a write counter and
// 512 interleaved stereo frames of 16-bit samples. Blocks are the user's own (see
// SharedMemoryName.h); a reader only maps blocks that exist.
// CVisDataWriter is the displays' side: it opens the block of a zone, tells how old its data
// is and turns the samples into a spectrum per channel.
// Thread: one object belongs to one thread (any); the block itself is read without a lock, so
// a frame written meanwhile may show half old, half new samples.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/WString.h"
#include "platform/base/SharedMemory.h"
#include "platform/base/WinTypes.h"

static_assert(std::endian::native == std::endian::little, "the block layout is little-endian");

inline constexpr size_t kVisualizationBlockSize = 2056;
inline constexpr int kVisualizationFrames = 512;
inline constexpr int kVisualizationBands = kVisualizationFrames / 2;
// Samples older than this are not shown as fresh: the spectrum falls to zero once.
inline constexpr DWORD kVisualizationFreshMs = 500;

struct SVisualizationBlock {
    uint32_t lastWriteTick;
    uint32_t writeCount;
    int16_t samples[kVisualizationFrames * 2];
};
static_assert(sizeof(SVisualizationBlock) == kVisualizationBlockSize);

// "Vantrel Visualization Data (%d, %d)".
CWString GetVisualizationBlockName(int nProcessId, int nZone);

// The engine's side: copies one frame block of samples and its time into a mapped block.
void WriteVisualizationBlock(void* pView, const int16_t* pSamples, DWORD dwTick);

class CVisDataWriter {
public:
    using CSpectrum = std::array<float, kVisualizationBands>;

    // Maps the block of that zone when it is not mapped yet (or another zone's is); false
    // when the block does not exist or is not the user's.
    bool Open(int nProcessId, int nZone);
    void Close();
    bool IsOpen() const { return m_mapping.IsMapped(); }
    // The tick count of the last write; 0 when not open.
    DWORD GetLastWriteTick() const;
    // Reads and transforms the samples when at most kVisualizationFreshMs old at dwNow; older
    // ones zero the spectrum (once: it stays zero without work).
    void FillAndTransform(DWORD dwNow);
    // Band levels 0-1 of a channel (0 left, 1 right), lowest frequency first.
    const CSpectrum& GetSpectrum(int nChannel) const { return m_aSpectrum[nChannel != 0 ? 1 : 0]; }

private:
    CSharedMemoryMapping m_mapping;
    int m_nProcessId = 0;
    int m_nZone = -1;
    bool m_bZeroed = true;
    std::array<CSpectrum, 2> m_aSpectrum{};
};

// The spectrum of one channel of interleaved stereo frames (nChannel 0 or 1): a Hann window,
// then a 512-point transform whose magnitudes are put on a 60 dB scale, 0-1.
void TransformVisualizationChannel(const int16_t* pFrames, int nChannel, CVisDataWriter::CSpectrum& spectrum);
