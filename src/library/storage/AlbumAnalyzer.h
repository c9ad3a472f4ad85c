#pragma once
// CAlbumAnalyzer: works out "Complete Album", "Mix Album" and "Album Gain" of every record
// from the whole library, when a GET asks for one of them and something relevant changed.
// It owns the album-analysis pending flag (saved with the media database). An analysis runs
// at most once per 10 s, and writes a value only when it moved by more than 0.0001.
// Thread: any; the analysis runs under the database lock, the flag may be set without it.

#include <atomic>
#include <cstdint>

#include "library/Forward.h"

class CAlbumAnalyzer {
public:
    explicit CAlbumAnalyzer(HVDB* pDatabase);
    ~CAlbumAnalyzer();
    CAlbumAnalyzer(const CAlbumAnalyzer&) = delete;
    CAlbumAnalyzer& operator=(const CAlbumAnalyzer&) = delete;

    bool IsPending() const { return m_bPending; }
    void SetPending(bool bPending) { m_bPending = bPending; }

    // Analyses when pending, not busy and the last analysis is 10 s old or more.
    void AnalyzeAlbumInfo();

private:
    void Analyze();

    HVDB* m_pDatabase;
    std::atomic<bool> m_bPending = true; // set by changes anywhere, even without the lock
    uint32_t m_nLastAnalysisTicks = 0;   // milliseconds of the tick counter
    bool m_bBusy = false;
};
