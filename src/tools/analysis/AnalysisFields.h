#pragma once
// CAnalysisFields: the five audio-analysis fields of one record ("Replay Gain", "Album Gain",
// "Peak Level", "BPM", "Intensity"), read through locked field references. Each value is a
// number and 0 means "no value": an analysed track whose gain comes out exactly 0 dB is
// stored as -0.0001 so that it keeps counting as analysed. The object holds the library lock
// (once per field, the lock is re-entrant) from construction to destruction: keep it no
// longer than the reads, and never across a wait for another thread that needs the library.
// Thread: any; the library lock serialises the reads.

#include "library/Forward.h"
#include "library/root/FieldRef.h"

// The gain stored for an analysed track whose gain is exactly 0 dB.
inline constexpr double kAnalysedZeroGain = -0.0001;

class CAnalysisFields {
public:
    // pRecord may be null (callers walking a list set it per file).
    CAnalysisFields(HVDB* pDatabase, CMediaFile* pRecord);
    CAnalysisFields(const CAnalysisFields&) = delete;
    CAnalysisFields& operator=(const CAnalysisFields&) = delete;

    void SetRecord(CMediaFile* pRecord) { m_pRecord = pRecord; }
    CMediaFile* GetRecord() const { return m_pRecord; }

    // "Peak Level" narrowed to a float is not 0, else "Replay Gain" is not 0.
    bool HasVolumeData();
    bool HasBPM();
    // No volume data, no "Intensity" and no "BPM"; the reads stop at the first value found.
    bool IsUnanalysed();

    // The value of one field (0 with a null record or a library without the field).
    double ReadReplayGain() { return m_replayGain.ReadNumber(m_pRecord); }
    double ReadAlbumGain() { return m_albumGain.ReadNumber(m_pRecord); }
    double ReadPeakLevel() { return m_peakLevel.ReadNumber(m_pRecord); }
    double ReadBPM() { return m_bpm.ReadNumber(m_pRecord); }
    double ReadIntensity() { return m_intensity.ReadNumber(m_pRecord); }

private:
    // In this order: the locks are taken in it and left in reverse.
    CLockedField m_replayGain;
    CLockedField m_albumGain;
    CLockedField m_peakLevel;
    CLockedField m_bpm;
    CLockedField m_intensity;
    CMediaFile* m_pRecord = nullptr;
};
