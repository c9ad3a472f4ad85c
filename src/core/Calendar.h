#pragma once
// Calendar arithmetic: the fixed lengths of time units, and the proleptic Gregorian calendar
// as a count of days from 1970-01-01 (day 0; earlier days are negative). The day count
// follows H. Hinnant's civil-date algorithm: years are counted from March, so the leap day
// falls last, and 400 years (146097 days) make an era that repeats exactly.
// Thread: any.

#include <cstdint>

inline constexpr int64_t kSecondsPerMinute = 60;
inline constexpr int64_t kSecondsPerHour = 60 * kSecondsPerMinute;
inline constexpr int64_t kSecondsPerDay = 24 * kSecondsPerHour;

constexpr bool IsLeapYear(int64_t nYear)
{
    return nYear % 4 == 0 && (nYear % 100 != 0 || nYear % 400 == 0);
}

// 28 to 31; 0 for a month outside 1-12.
constexpr int DaysInMonth(int64_t nYear, int nMonth)
{
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (nMonth < 1 || nMonth > 12)
        return 0;
    if (nMonth == 2 && IsLeapYear(nYear))
        return 29;
    return kDays[nMonth - 1];
}

// Days from 1970-01-01 to a civil date (month 1-12); a day past the month's end runs on into
// the following months.
constexpr int64_t DaysFromCivil(int64_t nYear, int nMonth, int nDay)
{
    const int64_t nMarchYear = nYear - (nMonth <= 2 ? 1 : 0);
    const int64_t nEra = (nMarchYear >= 0 ? nMarchYear : nMarchYear - 399) / 400;
    const int64_t nYearOfEra = nMarchYear - nEra * 400;
    const int64_t nMonthFromMarch = (nMonth + 9) % 12;
    const int64_t nDayOfYear = (153 * nMonthFromMarch + 2) / 5 + nDay - 1;
    const int64_t nDayOfEra = nYearOfEra * 365 + nYearOfEra / 4 - nYearOfEra / 100 + nDayOfYear;
    // 719468 days run from 0000-03-01 to 1970-01-01.
    return nEra * 146097 + nDayOfEra - 719468;
}

struct SCivilDate {
    int64_t m_nYear = 0;
    int m_nMonth = 0; // 1-12
    int m_nDay = 0;   // 1-31
};

// The civil date of a day counted from 1970-01-01; the inverse of DaysFromCivil.
constexpr SCivilDate CivilFromDays(int64_t nDays)
{
    const int64_t nFromMarch0 = nDays + 719468;
    const int64_t nEra = (nFromMarch0 >= 0 ? nFromMarch0 : nFromMarch0 - 146096) / 146097;
    const int64_t nDayOfEra = nFromMarch0 - nEra * 146097;
    const int64_t nYearOfEra = (nDayOfEra - nDayOfEra / 1460 + nDayOfEra / 36524 - nDayOfEra / 146096) / 365;
    const int64_t nDayOfYear = nDayOfEra - (365 * nYearOfEra + nYearOfEra / 4 - nYearOfEra / 100);
    const int64_t nMonthFromMarch = (5 * nDayOfYear + 2) / 153;
    SCivilDate date;
    date.m_nDay = static_cast<int>(nDayOfYear - (153 * nMonthFromMarch + 2) / 5 + 1);
    date.m_nMonth = static_cast<int>(nMonthFromMarch < 10 ? nMonthFromMarch + 3 : nMonthFromMarch - 9);
    date.m_nYear = nYearOfEra + nEra * 400 + (date.m_nMonth <= 2 ? 1 : 0);
    return date;
}
