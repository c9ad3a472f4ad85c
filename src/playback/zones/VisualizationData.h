#pragma once
// The displays' side of a zone's visualization block (system/ipc): CVisDataWriter maps the
// block of a zone, tells how old its data is and turns the waveforms into a spectrum per
// channel through VisComputeSpectrum; CVisDataReader is the player display's reader over it,
// which follows the zone it is given and makes the block when the engine has not yet.
// Thread: one object belongs to one thread (any).

#include <array>
#include <cstdint>
#include <memory>

#include "platform/base/SharedMemory.h"
#include "platform/base/WinTypes.h"
#include "system/ipc/VisualizationBlock.h"
#include "system/ipc/VisualizationSpectrum.h"

// Samples older than this are not shown as fresh: the spectrum falls to zero once.
inline constexpr DWORD kVisualizationFreshMs = 500;

class CVisDataWriter {
public:
    using CSpectrum = std::array<uint8_t, kVisualizationBins>;
    enum class EOpen { Existing, OrCreate };

    CVisDataWriter();
    ~CVisDataWriter();

    // Maps the block of that zone when it is not mapped yet (or another zone's is); false
    // when the block does not exist (EOpen::Existing), cannot be made or is not the user's.
    bool Open(int nProcessId, int nZone, EOpen eOpen = EOpen::Existing);
    // A block this object made goes with it.
    void Close();
    bool IsOpen() const { return m_mapping.IsMapped(); }
    // The mapped block itself; null when not open.
    const void* GetView() const { return m_mapping.GetView(); }
    // Whether this object made the block (no engine had yet).
    bool IsOwnBlock() const { return m_mapping.WasCreated(); }
    // The tick count of the last write; 0 when not open.
    DWORD GetLastWriteTick() const;
    // Copies and transforms the waveforms when at most kVisualizationFreshMs old at dwNow (an
    // unsigned difference: a tick from the future is stale); older ones zero the copy and the
    // spectra, once: they stay zero without work.
    void FillAndTransform(DWORD dwNow);
    bool IsFresh() const { return m_bFresh; }
    // Levels 0-255 of a channel (0 left, 1 right), lowest frequency first.
    const CSpectrum& GetSpectrum(int nChannel) const { return m_aSpectrum[nChannel != 0 ? 1 : 0]; }
    // The last copy of both waveforms, left first.
    const int8_t* GetWaveforms() const { return m_anWaveforms.data(); }

private:
    CSharedMemoryMapping m_mapping;
    int m_nProcessId = 0;
    int m_nZone = -1;
    bool m_bFresh = false;
    std::array<int8_t, kVisualizationWaveformBytes> m_anWaveforms{};
    std::array<CSpectrum, 2> m_aSpectrum{};
    std::unique_ptr<VisFFTWork> m_spWork;
};

class CVisDataReader {
public:
    // The block of the zone (re-opened when the zone changed since the last call); true when
    // mapped.
    bool Open(int nZone);
    void Close() { m_data.Close(); }
    // Refreshes the waveform copy and both spectra at dwNow.
    void Update(DWORD dwNow) { m_data.FillAndTransform(dwNow); }
    int GetZone() const { return m_nZone; }
    const CVisDataWriter& GetData() const { return m_data; }
    const CVisDataWriter::CSpectrum& GetSpectrum(int nChannel) const { return m_data.GetSpectrum(nChannel); }

private:
    CVisDataWriter m_data;
    int m_nZone = -1;
};
