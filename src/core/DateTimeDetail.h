#pragma once
// Internals shared by DateTime.cpp, DateParse.cpp, DateInternet.cpp and DateFormat.cpp; not for other callers.
// "Linear" days run straight through 1899-12-30 (-0.75 is 1899-12-29 18:00), unlike the
// stored form whose fraction counts forwards from a negative day.

#include <clocale>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Calendar.h"

namespace DateTimeDetail {

constexpr int64_t kMsPerDay = kSecondsPerDay * 1000;

double ToLinear(double dDate);
double FromLinear(double dLinear);

// Days since 1899-12-30 for a proleptic Gregorian date (month 1-12; day may run past the month).
int64_t SerialFromCivil(int64_t nYear, int nMonth, int nDay);
void CivilFromSerial(int64_t nSerial, int& nYear, int& nMonth, int& nDay);

// A date split at millisecond precision.
struct SSplit {
    int64_t m_nSerial = 0; // days since 1899-12-30
    int m_nYear = 0;
    int m_nMonth = 0;
    int m_nDay = 0;
    int m_nDayOfWeek = 0; // 0 Sunday
    int64_t m_nMsOfDay = 0;
};
// Rounds the value to a multiple of nRoundMs (1 or 1000) and splits it; false for NaN,
// infinities and dates outside 0100-01-01 .. 9999-12-31.
bool Split(double dDate, int64_t nRoundMs, SSplit& split);
// The stored value of a serial day plus milliseconds into that day.
double Join(int64_t nSerial, int64_t nMsOfDay);

// The locale name the environment gives for LC_TIME ("C" when none).
std::string GetTimeLocaleName();
// A glibc locale for LC_TIME and LC_CTYPE from that name, "C" when it is not installed.
// Owned by the calling thread's cache; valid until the environment names another locale.
locale_t GetTimeLocale();
// The character set of GetTimeLocale's narrow texts ("UTF-8", "ISO-8859-1", ...).
const char* GetTimeLocaleCodeset();
// A narrow text of GetTimeLocale (a name from nl_langinfo_l, strftime output) as UTF-16.
std::u16string FromLocaleText(std::string_view svText);

} // namespace DateTimeDetail
