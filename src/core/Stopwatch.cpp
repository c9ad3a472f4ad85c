/*
 * Measures elapsed milliseconds as the difference of two performance counter readings times a
 * factor worked out once at construction.
 */
#include "core/Stopwatch.h"

#include <charconv>
#include <string>

#include "core/Clock.h"
#include "core/DebugOutput.h"
#include "core/WString.h"

CStopwatch::CStopwatch()
{
    const int64_t nFrequency = CClock::Get().GetPerformanceFrequency();
    // A frequency of 0 or less gives factor 0, so times read 0 and nothing divides by zero.
    m_dMsPerTick = nFrequency > 0 ? 1000.0 / static_cast<double>(nFrequency) : 0.0;
    Restart();
}

void CStopwatch::Restart()
{
    m_nStartCount = CClock::Get().GetPerformanceCounter();
}

double CStopwatch::ElapsedMs(bool bRestart)
{
    // One reading serves both the result and the restart, so consecutive laps leave no gap.
    const int64_t nNow = CClock::Get().GetPerformanceCounter();
    const double dElapsed = static_cast<double>(nNow - m_nStartCount) * m_dMsPerTick;
    if (bRestart)
        m_nStartCount = nNow;
    return dElapsed;
}

void CStopwatch::TraceElapsed(const CWString& strLabel)
{
    // Restarts even when debug output is off.
    const double dElapsed = ElapsedMs(true);
    if (!IsDebugOutputEnabled())
        return;
    // to_chars: the "C" decimal point whatever the locale.
    char szNumber[64];
    const auto result = std::to_chars(szNumber, szNumber + sizeof(szNumber), dElapsed, std::chars_format::fixed, 3);
    std::string strLine = strLabel.ToUtf8();
    strLine.append(szNumber, result.ptr);
    strLine += " ms\r\n";
    OutputDebugText(std::string_view(strLine));
}
