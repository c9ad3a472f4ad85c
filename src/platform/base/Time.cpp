/*
 * Reads the program's clock and converts between tick counts, calendar fields and local time.
 * Conversions go through one 64-bit count of 100 ns ticks since 1601, split into whole days for
 * the calendar helpers and a remainder for the time of day. The BOOL functions check their input
 * before writing, so a FALSE leaves the output untouched. Sleep alone bypasses the clock.
 */
#include "platform/base/Time.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "core/Calendar.h"
#include "core/Clock.h"
#include "core/DateTime.h"

namespace {

constexpr ULONGLONG kTicksPerMillisecond = 10000;
constexpr ULONGLONG kTicksPerSecond = 10000000;
constexpr ULONGLONG kTicksPerDay = kTicksPerSecond * kSecondsPerDay;
constexpr ULONGLONG kMaxFileTime = 0x7FFFFFFFFFFFFFFFULL;
// The day of 1601-01-01, where FILETIME counts from.
constexpr int64_t kDays1601 = DaysFromCivil(1601, 1, 1);
constexpr int kMinYear = 1601;
// The last year that fits whole: 2^63 ticks run out during 30828.
constexpr int kMaxYear = 30827;

bool IsValidSystemTime(const SYSTEMTIME& st)
{
    if (st.wYear < kMinYear || st.wYear > kMaxYear || st.wMonth < 1 || st.wMonth > 12)
        return false;
    // The month must be checked first, since it is passed to DaysInMonth here.
    if (st.wDay < 1 || st.wDay > DaysInMonth(st.wYear, st.wMonth))
        return false;
    return st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

ULONGLONG NowAsFileTime()
{
    const int64_t nUnixMicroseconds = CClock::Get().GetUnixTimeMicroseconds();
    const int64_t nFromEpoch = static_cast<int64_t>(kFileTimeUnixEpoch) + nUnixMicroseconds * 10;
    // A clock set before 1601 gives 0, as a negative count would wrap to a huge unsigned one.
    return nFromEpoch < 0 ? 0 : static_cast<ULONGLONG>(nFromEpoch);
}

// Shifts a file time by whole seconds, in either direction. The input is read in full before the
// output is written, so both pointers may name the same FILETIME.
BOOL AddSeconds(const FILETIME* pIn, int64_t nSeconds, LPFILETIME pOut)
{
    if (!pIn || !pOut)
        return FALSE;
    const ULONGLONG nIn = FileTimeToUInt64(*pIn);
    const int64_t nDelta = nSeconds * static_cast<int64_t>(kTicksPerSecond);
    if (nDelta < 0 && nIn < static_cast<ULONGLONG>(-nDelta))
        return FALSE;
    // Unsigned addition wraps, so a negative delta subtracts: -3600 seconds is -36000000000 ticks,
    // and the check above has already refused any input smaller than 36000000000.
    const ULONGLONG nOut = nIn + static_cast<ULONGLONG>(nDelta);
    if (nIn > kMaxFileTime || (nDelta > 0 && nOut > kMaxFileTime))
        return FALSE;
    *pOut = FileTimeFromUInt64(nOut);
    return TRUE;
}

} // namespace

DWORD GetTickCount()
{
    // Keeps the low 32 bits: 4294967301 ms reads as 5.
    return static_cast<DWORD>(CClock::Get().GetTickCount64());
}

ULONGLONG GetTickCount64()
{
    return CClock::Get().GetTickCount64();
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* pCount)
{
    if (!pCount)
        return FALSE;
    pCount->QuadPart = CClock::Get().GetPerformanceCounter();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* pFrequency)
{
    if (!pFrequency)
        return FALSE;
    pFrequency->QuadPart = CClock::Get().GetPerformanceFrequency();
    return TRUE;
}

void GetSystemTimeAsFileTime(LPFILETIME pTime)
{
    *pTime = FileTimeFromUInt64(NowAsFileTime());
}

void GetSystemTime(LPSYSTEMTIME pTime)
{
    const FILETIME ft = FileTimeFromUInt64(NowAsFileTime());
    FileTimeToSystemTime(&ft, pTime);
}

void GetLocalTime(LPSYSTEMTIME pTime)
{
    const FILETIME ft = FileTimeFromUInt64(NowAsFileTime());
    FILETIME ftLocal;
    // Falls back to UTC when the shifted time would leave the range, so ftLocal is never read
    // unset.
    if (!FileTimeToLocalFileTime(&ft, &ftLocal))
        ftLocal = ft;
    FileTimeToSystemTime(&ftLocal, pTime);
}

BOOL FileTimeToSystemTime(const FILETIME* pFileTime, LPSYSTEMTIME pSystemTime)
{
    if (!pFileTime || !pSystemTime)
        return FALSE;
    const ULONGLONG nTime = FileTimeToUInt64(*pFileTime);
    if (nTime > kMaxFileTime)
        return FALSE;
    const auto nDays = static_cast<int64_t>(nTime / kTicksPerDay);
    const ULONGLONG nInDay = nTime % kTicksPerDay;
    const SCivilDate date = CivilFromDays(nDays + kDays1601);

    SYSTEMTIME& st = *pSystemTime;
    st.wYear = static_cast<WORD>(date.m_nYear);
    st.wMonth = static_cast<WORD>(date.m_nMonth);
    st.wDay = static_cast<WORD>(date.m_nDay);
    // 1601-01-01 was a Monday.
    st.wDayOfWeek = static_cast<WORD>((nDays + 1) % 7);
    st.wHour = static_cast<WORD>(nInDay / (kTicksPerSecond * kSecondsPerHour));
    // At 13:45:30 there are 825 whole minutes since midnight, and 825 % 60 leaves 45.
    st.wMinute = static_cast<WORD>(nInDay / (kTicksPerSecond * kSecondsPerMinute) % 60);
    st.wSecond = static_cast<WORD>(nInDay / kTicksPerSecond % 60);
    st.wMilliseconds = static_cast<WORD>(nInDay / kTicksPerMillisecond % 1000);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* pSystemTime, LPFILETIME pFileTime)
{
    if (!pSystemTime || !pFileTime || !IsValidSystemTime(*pSystemTime))
        return FALSE;
    const SYSTEMTIME& st = *pSystemTime;
    // Validation has ruled out years before 1601, so the difference cannot be negative; 1601-01-02
    // gives 1.
    const auto nDays = static_cast<ULONGLONG>(DaysFromCivil(st.wYear, st.wMonth, st.wDay) - kDays1601);
    const ULONGLONG nSeconds = static_cast<ULONGLONG>(st.wHour) * kSecondsPerHour + st.wMinute * kSecondsPerMinute +
                               st.wSecond;
    const ULONGLONG nTime = nDays * kTicksPerDay + nSeconds * kTicksPerSecond + st.wMilliseconds * kTicksPerMillisecond;
    *pFileTime = FileTimeFromUInt64(nTime);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* pFileTime, LPFILETIME pLocalFileTime)
{
    return AddSeconds(pFileTime, GetCurrentBiasSeconds(), pLocalFileTime);
}

BOOL LocalFileTimeToFileTime(const FILETIME* pLocalFileTime, LPFILETIME pFileTime)
{
    // The offset is fetched anew on each call, so a round trip restores the time only if it has
    // not changed in between.
    return AddSeconds(pLocalFileTime, -GetCurrentBiasSeconds(), pFileTime);
}

LONG CompareFileTime(const FILETIME* pFileTime1, const FILETIME* pFileTime2)
{
    const ULONGLONG n1 = FileTimeToUInt64(*pFileTime1);
    const ULONGLONG n2 = FileTimeToUInt64(*pFileTime2);
    // Compared rather than subtracted, because a 64-bit difference may not fit a LONG.
    return n1 < n2 ? -1 : (n1 > n2 ? 1 : 0);
}

void Sleep(DWORD dwMilliseconds)
{
    // A zero-length sleep_for may return without giving up the processor.
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
