#pragma once
// CStopwatch: milliseconds on the performance counter of CClock. Callers may read and store
// the two fields themselves (the start count and the milliseconds per counter tick).
// Thread: one stopwatch belongs to one thread at a time.

#include <cstdint>

#include "core/Forward.h"

class CStopwatch {
public:
    // Reads the counter frequency once and starts.
    CStopwatch();

    void Restart();
    // (now - start) x milliseconds per tick; restarts when asked.
    double ElapsedMs(bool bRestart = false);
    // Writes the label and the milliseconds since the last start ("%s%.3f ms\r\n") to the
    // debug output, then restarts.
    void TraceElapsed(const CWString& strLabel);

    int64_t m_nStartCount = 0;
    double m_dMsPerTick = 0.0;
};
