#pragma once
// Time the Windows way, read from CClock so tests can set and advance it.
// FILETIME counts 100 ns since 1601-01-01 UTC; SYSTEMTIME holds calendar fields
// (wDayOfWeek 0 = Sunday). Local time uses the time zone's offset at the clock's
// current instant, for any date (as FileTimeToLocalFileTime does on Windows).
// Thread: any.

#include "platform/base/WinTypes.h"

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef FILETIME* LPFILETIME;

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};

// FILETIME of 1970-01-01 00:00 UTC.
inline constexpr ULONGLONG kFileTimeUnixEpoch = 116444736000000000ULL;

constexpr ULONGLONG FileTimeToUInt64(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
constexpr FILETIME FileTimeFromUInt64(ULONGLONG n)
{
    return FILETIME{static_cast<DWORD>(n), static_cast<DWORD>(n >> 32)};
}

// Milliseconds on the clock; the 32-bit count wraps after 49.7 days, so callers compare
// differences as unsigned.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
BOOL QueryPerformanceCounter(LARGE_INTEGER* pCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* pFrequency);

void GetSystemTime(LPSYSTEMTIME pTime);
void GetLocalTime(LPSYSTEMTIME pTime);
void GetSystemTimeAsFileTime(LPFILETIME pTime);

// FALSE for a FILETIME at or past 2^63, or fields out of range (wDayOfWeek is ignored
// on input and filled in on output). Years run from 1601 to 30827.
BOOL FileTimeToSystemTime(const FILETIME* pFileTime, LPSYSTEMTIME pSystemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* pSystemTime, LPFILETIME pFileTime);
// Add or remove the current offset of the local time zone; FALSE if the result leaves the range.
BOOL FileTimeToLocalFileTime(const FILETIME* pFileTime, LPFILETIME pLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* pLocalFileTime, LPFILETIME pFileTime);
// -1, 0 or 1.
LONG CompareFileTime(const FILETIME* pFileTime1, const FILETIME* pFileTime2);

// Sleeps in real time (0 yields). It does not move a manual clock: code that waits for
// time to pass must wait on the clock (a wait time-out or a timer), not sleep.
void Sleep(DWORD dwMilliseconds);
