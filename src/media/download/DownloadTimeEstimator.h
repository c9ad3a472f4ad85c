#pragma once
// CDownloadTimeEstimator: the download queue's time left. From the bytes left when the queue
// started (files added while it runs count as left from the start) it takes the rate so far at
// each asking and keeps the mean of the last twenty or so rates; the time left is the bytes
// left at that mean rate.
// Thread: the caller's; the queue asks it under its lock.

#include <cstdint>

class CDownloadTimeEstimator {
public:
    void Restart(uint64_t nNowTick, int64_t nRemainingBytes)
    {
        m_nStartTick = nNowTick;
        m_nStartBytes = nRemainingBytes;
    }
    void AddBytes(int64_t nBytes) { m_nStartBytes += nBytes; }

    // -1 in the first five seconds and while nothing has come in.
    int GetSecondsRemaining(uint64_t nNowTick, int64_t nRemainingBytes)
    {
        // A clock that went back starts over.
        if (nNowTick < m_nStartTick)
            Restart(nNowTick, nRemainingBytes);
        const double dSeconds = static_cast<double>(nNowTick - m_nStartTick) / 1000.0;
        if (dSeconds <= 5.0)
            return -1;
        const auto fRate = static_cast<float>(static_cast<double>(m_nStartBytes - nRemainingBytes) / dSeconds);
        if (m_nRateSamples > 20) {
            m_fRateSum /= static_cast<float>(m_nRateSamples);
            m_nRateSamples = 1;
        }
        m_fRateSum += fRate;
        ++m_nRateSamples;
        const float fMean = m_fRateSum / static_cast<float>(m_nRateSamples);
        if (fMean <= 0.0f)
            return -1;
        return static_cast<int>(static_cast<float>(nRemainingBytes) / fMean);
    }

private:
    uint64_t m_nStartTick = 0;
    int64_t m_nStartBytes = 0;
    float m_fRateSum = 0.0f;
    int m_nRateSamples = 0;
};
