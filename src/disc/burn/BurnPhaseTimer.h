#pragma once
// CBurnPhaseTimer: how long each phase of a burn took, with a running average of the last ten
// burns per phase in the settings (value "ET <phase>" holding four counted tokens: samples,
// kind, seconds sum, rate sum "%.2f"). The burner makes one for each burn it starts, with the
// phases "Preparing", "Writing" and "Closing", stored under "CD Writer"; NextPhase is called when
// writing starts, when the first writing report comes and at the lead-out, Stop at the end.
// The clock is the caller's milliseconds, so a test steps it.
// Thread: the UI thread.

#include <cstdint>
#include <vector>

#include "core/WString.h"

struct CBurnPhase {
    CWString strName;
    int nElapsed = 0;
    int64_t nStart = 0;
    int nPercent = 0;
    int nKind = 0; // 0: the average is of seconds; 1: of a quantity per second
    int64_t nQuantity = 0;
    int nSamples = 0;
    int nSecondsSum = 0;
    double dRateSum = 0.0;

    // Takes this burn's elapsed time into the average (a finished phase with time only).
    void UpdateAverage();
    // The stored value's text; and reading it back (false for a malformed text).
    CWString StoredText() const;
    bool ReadStoredText(const CWString& strText);
};

class CBurnPhaseTimer {
public:
    CBurnPhaseTimer(const CWString& strKey, const std::vector<CWString>& astrPhases);
    void NextPhase(int64_t nNowMs);
    void Stop(int64_t nNowMs);
    int GetCurrent() const { return m_nCurrent; }
    CBurnPhase* GetPhase(int nIndex);
    int GetPhaseCount() const { return static_cast<int>(m_aPhases.size()); }

private:
    CWString m_strKey;
    int m_nCurrent = -1;
    std::vector<CBurnPhase> m_aPhases;
};
