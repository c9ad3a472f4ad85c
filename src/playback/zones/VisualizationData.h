#pragma once
// CVisDataWriter: the displays' side of a zone's visualization block (system/ipc): it opens the
// block of a zone (only one that exists), tells how old its data is and turns the samples into
// a spectrum per channel.
// Thread: one object belongs to one thread (any).

#include <array>
#include <cstdint>

#include "platform/base/SharedMemory.h"
#include "platform/base/WinTypes.h"
#include "system/ipc/VisualizationBlock.h"

inline constexpr int kVisualizationBands = kVisualizationFrames / 2;
// Samples older than this are not shown as fresh: the spectrum falls to zero once.
inline constexpr DWORD kVisualizationFreshMs = 500;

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
