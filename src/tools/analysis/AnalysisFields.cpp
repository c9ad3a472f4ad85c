/*
 * Answers from one record's stored numbers whether its volume or tempo has been analysed, with 0
 * read as not analysed.
 */
#include "tools/analysis/AnalysisFields.h"

#include "system/modules/FieldNames.h"

CAnalysisFields::CAnalysisFields(HVDB* pDatabase, CMediaFile* pRecord)
    : m_replayGain(pDatabase, kFieldReplayGain),
      m_albumGain(pDatabase, kFieldAlbumGain),
      m_peakLevel(pDatabase, kFieldPeakLevel),
      m_bpm(pDatabase, kFieldBPM),
      m_intensity(pDatabase, kFieldIntensity),
      m_pRecord(pRecord)
{
}

bool CAnalysisFields::HasVolumeData()
{
    // A peak too small for a float, such as 1e-50, becomes 0 here, and the gain decides.
    if (static_cast<float>(ReadPeakLevel()) != 0.0F)
        return true;
    return ReadReplayGain() != 0.0;
}

bool CAnalysisFields::HasBPM()
{
    return ReadBPM() != 0.0;
}

bool CAnalysisFields::IsUnanalysed()
{
    if (HasVolumeData())
        return false;
    if (ReadIntensity() != 0.0)
        return false;
    return !HasBPM();
}
