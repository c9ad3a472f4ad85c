/*
 * Maps a zone's visualization block and turns its waveforms into spectra for display. Open must
 * succeed before FillAndTransform can deliver fresh data, and the reader adds only the switch
 * between zones.
 */
#include "playback/zones/VisualizationData.h"

#include <cstring>

#include "platform/base/ThreadId.h"
#include "system/ipc/SharedMemoryName.h"

CVisDataWriter::CVisDataWriter() : m_spWork(std::make_unique<VisFFTWork>())
{
    VisBuildFFTTables(m_spWork.get());
}

CVisDataWriter::~CVisDataWriter()
{
    Close();
}

bool CVisDataWriter::Open(int nProcessId, int nZone, EOpen eOpen)
{
    // A failed Map leaves IsOpen false, so the next call with the same zone tries again instead of
    // returning here.
    if (IsOpen() && nProcessId == m_nProcessId && nZone == m_nZone)
        return true;
    Close();
    m_nProcessId = nProcessId;
    m_nZone = nZone;
    return m_mapping.Map(GetUserSharedMemoryName(GetVisualizationBlockName(nProcessId, nZone)), kVisualizationBlockSize,
                         eOpen == EOpen::OrCreate ? CSharedMemoryMapping::EOpen::OpenOrCreate
                                                  : CSharedMemoryMapping::EOpen::OpenExisting);
}

void CVisDataWriter::Close()
{
    m_mapping.Unmap(m_mapping.WasCreated());
}

DWORD CVisDataWriter::GetLastWriteTick() const
{
    return IsOpen() ? ReadVisualizationWriteTick(m_mapping.GetView()) : 0;
}

void CVisDataWriter::FillAndTransform(DWORD dwNow)
{
    // At tick 1000, a write at 500 is still used and one at 499 is stale.
    if (!IsOpen() || dwNow - GetLastWriteTick() > kVisualizationFreshMs) {
        if (m_bFresh) {
            m_anWaveforms = {};
            m_aSpectrum = {};
        }
        m_bFresh = false;
        return;
    }
    // Both spectra are computed from this private copy, so they match what GetWaveforms returns.
    std::memcpy(m_anWaveforms.data(), m_mapping.GetView(), kVisualizationWaveformBytes);
    VisComputeSpectrum(m_spWork.get(), m_anWaveforms.data(), m_aSpectrum[0].data());
    VisComputeSpectrum(m_spWork.get(), m_anWaveforms.data() + kVisualizationSamples, m_aSpectrum[1].data());
    m_bFresh = true;
}

bool CVisDataReader::Open(int nZone)
{
    // Unmaps the old zone's block first, so a failed Open cannot leave its data mapped under the
    // new number.
    if (nZone != m_nZone) {
        m_data.Close();
        m_nZone = nZone;
    }
    return m_data.Open(int(GetCurrentProcessId()), nZone, CVisDataWriter::EOpen::OrCreate);
}
