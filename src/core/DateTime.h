#pragma once
// CDateTime: a date and time as days since 1899-12-30 in one double; the fraction is the
// time of day and 0 means "no date". Before 1899-12-30 the day part is negative and the
// fraction still counts forwards (-1.25 is 1899-12-29 06:00), as the stored values have it.
// Valid dates run from 0100-01-01 to 9999-12-31.
//
// Values are local wall-clock time unless a function says otherwise. UTC <-> local uses the
// bias in force now (the zone's offset at the current clock time, daylight saving included),
// not the bias at the date itself, so a conversion and its reverse always match.
// Locale-dependent texts follow the locale the environment names for LC_TIME (LC_ALL, then
// LC_TIME, then LANG), as setlocale(LC_TIME, "") would see it; numbers are always written
// with the "C" conventions.
//
// Rulings:
// - FormatLocale takes (out, date picture, time picture, no-date text, with-time flag); an
//   empty picture means the locale's own short date or time.
// - A time with no date parses to a value below 1 (the time on day 0); a date with no year
//   takes the current year.
// - UtcToLocal and LocalToUtc leave the value 0 alone: "no date" stays "no date".
// Thread: every function is safe on any thread.

#include <cstdint>

#include "core/WString.h"

// The split form of a date: month 1-12, day of week 0 (Sunday) to 6.
struct SSystemTime {
    int m_nYear = 0;
    int m_nMonth = 0;
    int m_nDayOfWeek = 0;
    int m_nDay = 0;
    int m_nHour = 0;
    int m_nMinute = 0;
    int m_nSecond = 0;
    int m_nMilliseconds = 0;
};

class CDateTime {
public:
    // The serial day number of 1970-01-01.
    static constexpr double kUnixEpochDays = 25569.0;

    CDateTime(double dDate = 0.0) : m_dDate(dDate) {}
    operator double() const { return m_dDate; }
    double GetValue() const { return m_dDate; }

    // ---- Conversions
    // Seconds since 1970-01-01 UTC, shown as local time.
    static CDateTime FromUnixTime(int64_t nSeconds);
    // This local value as seconds since 1970-01-01 UTC, rounded; 0 for 0 or an invalid value.
    int64_t ToUnixTime() const;
    void UtcToLocal();
    void LocalToUtc();

    // ---- Parts (parts are rounded to the nearest second)
    // Non-zero and within the valid range.
    bool IsValid() const;
    // Two-digit years (0-99): below 26 become 20xx, others 19xx. A day up to 31 past the
    // month's end rolls into the next month; any other part out of range gives 0 and false.
    bool SetParts(int nYear, int nMonth, int nDay, int nHour = 0, int nMinute = 0, int nSecond = 0);
    // All parts 0 and false for 0 or an invalid value.
    bool GetParts(int& nYear, int& nMonth, int& nDay, int& nHour, int& nMinute, int& nSecond) const;
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 (Sunday) to 7 (Saturday); -1 for 0 or an invalid value.
    int GetDayOfWeek() const;
    // Day of the week 0 (Sunday) to 6 plus the fraction of the day; -2 plus the fraction
    // when the date cannot be split.
    double GetTimeOfWeek() const;
    // Drops the seconds, adding a minute for 30 seconds or more unless the minute is 59:
    // the hour and the day never change.
    void RoundToMinute();
    // Day 0 keeps only the year (1 January 00:00:00). Otherwise the date's year (the current
    // year for 0) and month (January when it has none), the given day and the same time.
    // An invalid value, or a day SetParts refuses, gives 0.
    void SetDay(int nDay);
    // The same with month and day exchanged (day 1 when the date has none).
    void SetMonth(int nMonth);

    // ---- Text
    // Free-form text to a date (see DateParse.cpp for the accepted forms). With a time zone
    // ("GMT", "+0100", "Z") the result is that moment in UTC, not converted to local time.
    // 1 when a date or a time was recognised; 0 and the date 0 otherwise.
    static int Parse(const CWString& strText, CDateTime& date);
    static CDateTime Parse(const CWString& strText);

    // The date in the user's locale. Pictures are Windows style ("dddd, MMMM d, yyyy",
    // "yy-MMMM-dd", "h:mm tt"); an empty date picture is the locale's short date and an empty
    // time picture its time with seconds. The time follows the date after a blank only with
    // bWithTime and when the value has a time of day. The value 0 gives strNoDate and 1; an
    // invalid value gives an empty text and 0.
    int FormatLocale(CWString& strOut, const CWString& strDatePicture = CWString(),
                     const CWString& strTimePicture = CWString(), const CWString& strNoDate = CWString(),
                     bool bWithTime = false) const;
    // strftime conventions in the user's locale ("%x %X", "%d %b %Y %H:%M:%S"); %Z and %z give
    // the current zone. Empty for 0 or an invalid value.
    CWString Format(const CWString& strFormat) const;
    // The time of day, rounded to the second, in the locale's time format with seconds.
    CWString GetTimeText() const;
    // The same without the seconds.
    CWString GetShortTimeText() const;
    // Hours and minutes in the locale's pattern, without a day-period (AM/PM) marker.
    CWString GetClockText() const;
    // The locale's full weekday name ("dddd").
    CWString GetWeekdayName() const;
    // The library's text form: the day count at full precision ("C" conventions), empty for 0.
    CWString ToLibraryText() const;

private:
    double m_dDate;
};

// ---- Now and zones (the time is read through CClock)
CDateTime GetLocalTimeAsDate();
// Local time minus UTC now, in days (daylight saving included).
double GetLocalTimeZoneOffset();
// The same in whole seconds, at the clock's current instant.
int64_t GetCurrentBiasSeconds();
// True when the current local time is later than the date.
bool IsPastTime(const CDateTime& date);

// Splits a date; bRound rounds the milliseconds to whole seconds first. False (and all
// parts 0) for 0 or an invalid value.
bool DateToSystemTime(const CDateTime& date, bool bRound, SSystemTime& st);

// ---- Parsing helpers
// The month 1-12 that a full or abbreviated month name (English or the locale's) names,
// ignoring case; 0 for none.
int ParseMonthName(const CWString& strText);
// Exactly 2 or 4 decimal digits: two digits give 2000 + y, minus 100 above 2025 ("00" gives
// 0); anything else 0.
int ParseYear(const CWString& strText);
// The library text (ToLibraryText) of the date the text names; empty when it names none.
CWString ParseDateText(const CWString& strText);
// A feed's or guide's date, RFC 822 or ISO 8601, as that moment in UTC (a date without a zone
// as written). Named zones (GMT, MET, MEST, EST/EDT and the US ET/CT/MT/PT, "Etc/GMT", the
// military letters...) and a bare year or month read; false for anything else.
bool ParseInternetDate(const CWString& strText, CDateTime& date);
// A zone name of such dates, its offset from UTC in minutes; false for a name it does not know.
bool FindInternetZone(std::u16string_view svName, int& nMinutes);
// A date as tags and users write it: a year alone (as ParseYear reads it) is 1 January of that
// year, any other text is read by Parse. 0 when it names no date.
CDateTime ParseYearOrDate(const CWString& strText);
// "[-][[h...]:mm:]ss" to whole seconds: the last two units are seconds; three units earlier
// the last two are minutes; three more units earlier the rest is hours. Empty gives 0; a piece
// without a number counts 0; the result saturates at the int range.
int ParseDurationSeconds(const CWString& strText);

// ---- Fixed-form texts
// RFC 1123 with fixed English names, the value written unchanged with " GMT":
// "Tue, 5 Mar 2024 14:30:15 GMT". Empty for 0 or an invalid value.
CWString FormatDateText(const CDateTime& date);
// "%04d-%02d-%02dT%02d:%02d:%02d" and the suffix ("Z"); the value 0 gives zero parts.
CWString FormatIsoDateTime(const CDateTime& date, const CWString& strSuffix);
// The time of day in the locale's time format (GetTimeText).
void GetTimeOfDayText(const CDateTime& date, CWString& strOut);
// The translated "Midnight" at 00:00:00, "Noon" at 12:00:00, else GetTimeText.
CWString GetFriendlyTimeOfDayText(const CDateTime& date);

// Classifies range B against range A with a tolerance in seconds:
// 1 B ends at or before A's start - tolerance; 2 B starts at or after A's end + tolerance;
// 4 B ends at or after A's end + tolerance (overlap A end - B start);
// 5 B starts after A's start - tolerance (overlap B's length);
// 3 otherwise (overlap B end - A start). nOverlapSeconds is rounded to the second, 0 for
// classes 1 and 2. Times compare at millisecond precision.
int CompareTimeRanges(const CDateTime& aStart, const CDateTime& aEnd, const CDateTime& bStart, const CDateTime& bEnd,
                      int nToleranceSeconds, int& nOverlapSeconds);
