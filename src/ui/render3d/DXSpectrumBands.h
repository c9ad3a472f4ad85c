#pragma once
// CDXSpectrumBands: the bands the spectrum scenes draw, from the spectra of the visualisation
// data block (512 bins each at 2048 and 2560). Band edges grow exponentially across the bins
// (neighbouring bands share one bin); a band's level jumps up to the music and falls under
// gravity, and its peak is kicked upward by a rising level and falls under half that gravity.
// Thread: the drawing thread (the scene's owner).

#include <cstdint>
#include <vector>

inline constexpr int kDXSpectrumBins = 512;
inline constexpr int kDXSpectrumOffset = 2048;
inline constexpr int kDXSpectrumSecondOffset = 2560;

class CDXSpectrumBands {
public:
    // At least one band.
    explicit CDXSpectrumBands(int nBands);

    // The value of band i (0 .. 996) from the block; bands are read in order from 0, since each
    // starts where the last ended.
    int BandValue(int nBand, const uint8_t* pBlock);
    // Moves the levels and peaks by the elapsed time toward the block's values; nothing
    // without a block.
    void Update(float fElapsedMs, const uint8_t* pBlock);

    int GetCount() const { return m_nBands; }
    int GetLevel(int nBand) const { return m_anLevel[size_t(nBand)]; }
    int GetPeak(int nBand) const { return m_anPeak[size_t(nBand)]; }

    // 0 the mean of both channels, 1 the first, 2 the second.
    int m_nChannelMode = 0;
    int m_nCurvePercent = 80;
    int m_nTiltPower = 3;
    double m_fSpacingBase = 200.0;
    int m_nPeakGravity = 2048;
    int m_nLevelGravity = 4096;
    // 0 for no limit.
    int m_nMaxPeakFall = 0;
    int m_nMaxLevelFall = 0;
    int m_nPeakKick = 30;

private:
    int m_nBands;
    int m_nStart = 0;
    std::vector<int> m_anLevel, m_anPeak, m_anLevelVelocity, m_anPeakVelocity;
};
