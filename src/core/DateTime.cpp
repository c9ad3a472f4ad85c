/*
 * Converts between a date held as one double and its calendar and clock parts, and shifts such
 * values between UTC and local time. Reading goes through ToLinear and Split, which work in whole
 * milliseconds; writing goes through Join and FromLinear. Split accepts 0 as the real day
 * 1899-12-30, so callers for whom 0 means no date must test for it themselves. The current time
 * and zone bias come from CClock and localtime_r. The locale helpers share one cached locale per
 * thread, replaced when the environment names a different one.
 */
#include "core/DateTime.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <unicode/ucnv.h>

#include "core/Calendar.h"
#include "core/Clock.h"
#include "core/DateTimeDetail.h"

namespace DateTimeDetail {

namespace {

// Both limits are inclusive and Split tests them after rounding: 9999-12-31 23:59:59.6 rounded to
// seconds becomes serial 2958466 and is refused.
constexpr int64_t kMinSerial = -657434; // 0100-01-01
constexpr int64_t kMaxSerial = 2958465; // 9999-12-31

// Rounds towards minus infinity where C++ division truncates towards zero, so instants before the
// epoch fall in the day or second that contains them: -1 / 1000 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

// Stored values are not in time order below zero: -1.75 (18:00) is later than -1.25 (06:00). The
// linear form is, so sums and comparisons go through here. -1.25 has day -1 and fraction 0.25,
// giving -0.75.
double ToLinear(double dDate)
{
    if (dDate >= 0)
        return dDate;
    const double dDay = std::trunc(dDate);
    return dDay + (dDay - dDate);
}

// Inverse of ToLinear for a negative day: floor finds the day that contains the moment, then the
// fraction is subtracted. -0.75 has day -1 and fraction 0.25, giving -1.25.
double FromLinear(double dLinear)
{
    if (dLinear >= 0)
        return dLinear;
    const double dDay = std::floor(dLinear);
    const double dFraction = dLinear - dDay;
    return dDay - dFraction;
}

int64_t SerialFromCivil(int64_t nYear, int nMonth, int nDay)
{
    return DaysFromCivil(nYear, nMonth, nDay) + static_cast<int64_t>(CDateTime::kUnixEpochDays);
}

void CivilFromSerial(int64_t nSerial, int& nYear, int& nMonth, int& nDay)
{
    const SCivilDate date = CivilFromDays(nSerial - static_cast<int64_t>(CDateTime::kUnixEpochDays));
    nYear = static_cast<int>(date.m_nYear);
    nMonth = date.m_nMonth;
    nDay = date.m_nDay;
}

// The split is reset first, so a refused value leaves all parts 0.
bool Split(double dDate, int64_t nRoundMs, SSplit& split)
{
    split = SSplit();
    if (!std::isfinite(dDate))
        return false;
    const double dLinear = ToLinear(dDate);
    // Out of range long before the int64 conversion could overflow.
    if (dLinear < static_cast<double>(kMinSerial - 1) || dLinear > static_cast<double>(kMaxSerial + 2))
        return false;
    // Rounding comes before the day is taken, so a carry reaches the date as well: 23:59:59.6 with
    // nRoundMs 1000 becomes 00:00:00 of the next day.
    const int64_t nUnits = std::llround(dLinear * static_cast<double>(kMsPerDay / nRoundMs));
    const int64_t nMs = nUnits * nRoundMs;
    // Flooring keeps the time of day between 0 and 86399999 before 1899-12-30 too. Linear -0.75 is
    // -64800000 ms, which gives serial -1 and 21600000 ms, or 06:00.
    const int64_t nSerial = FloorDiv(nMs, kMsPerDay);
    if (nSerial < kMinSerial || nSerial > kMaxSerial)
        return false;
    split.m_nSerial = nSerial;
    split.m_nMsOfDay = nMs - nSerial * kMsPerDay;
    CivilFromSerial(nSerial, split.m_nYear, split.m_nMonth, split.m_nDay);
    // 1899-12-30 was a Saturday.
    split.m_nDayOfWeek = static_cast<int>(((nSerial + 6) % 7 + 7) % 7);
    return true;
}

// Expects nMsOfDay counted forwards from midnight, for negative days as well: serial -1 with
// 21600000 ms is linear -0.75, stored as -1.25.
double Join(int64_t nSerial, int64_t nMsOfDay)
{
    return FromLinear(static_cast<double>(nSerial) + static_cast<double>(nMsOfDay) / static_cast<double>(kMsPerDay));
}

// A variable that is set but empty counts as unset, and the search moves on to the next.
std::string GetTimeLocaleName()
{
    for (const char* pszName : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* pszValue = std::getenv(pszName);
        if (pszValue && *pszValue)
            return pszValue;
    }
    return "C";
}

namespace {

struct CLocaleCache {
    std::string m_strName;
    locale_t m_locale = nullptr;

    ~CLocaleCache()
    {
        if (m_locale)
            freelocale(m_locale);
    }
};

// One cache per thread means the handle needs no lock, and it is freed when its thread ends.
thread_local CLocaleCache t_localeCache;

} // namespace

// The environment is read on each call, so a changed variable takes effect at the next one. That
// call frees the old handle, so callers must not keep the handle, or text pointers obtained from
// it, across calls.
locale_t GetTimeLocale()
{
    std::string strName = GetTimeLocaleName();
    if (t_localeCache.m_locale && t_localeCache.m_strName == strName)
        return t_localeCache.m_locale;
    if (t_localeCache.m_locale)
        freelocale(t_localeCache.m_locale);
    // LC_CTYPE is loaded with LC_TIME because CODESET, which FromLocaleText relies on, belongs to
    // LC_CTYPE.
    locale_t loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, strName.c_str(), static_cast<locale_t>(nullptr));
    if (!loc)
        loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    t_localeCache.m_locale = loc;
    // The requested name is kept even when "C" was loaded instead, so a locale that is not
    // installed is not looked up again on each call.
    t_localeCache.m_strName = std::move(strName);
    return loc;
}

const char* GetTimeLocaleCodeset()
{
    const char* pszCodeset = nl_langinfo_l(CODESET, GetTimeLocale());
    return (pszCodeset && *pszCodeset) ? pszCodeset : "UTF-8";
}

std::u16string FromLocaleText(std::string_view svText)
{
    if (svText.empty())
        return {};
    const char* pszCodeset = GetTimeLocaleCodeset();
    // ucnv_compareNames ignores case and punctuation, so "utf8" matches as well.
    if (ucnv_compareNames(pszCodeset, "UTF-8") == 0)
        return std::u16string(CWString::FromUtf8(svText).View());
    UErrorCode status = U_ZERO_ERROR;
    UConverter* pConverter = ucnv_open(pszCodeset, &status);
    if (U_FAILURE(status))
        return std::u16string(CWString::FromUtf8(svText).View());
    // A byte never gives more than one unit in the narrow character sets.
    std::u16string str(svText.size() + 1, u'\0');
    // A result too long for the buffer is reported as a failure in status, which leads to the
    // UTF-8 fallback below.
    const int32_t nWritten = ucnv_toUChars(pConverter, str.data(), static_cast<int32_t>(str.size()), svText.data(),
                                           static_cast<int32_t>(svText.size()), &status);
    // Closed before status is tested, so the converter is released on both paths.
    ucnv_close(pConverter);
    if (U_FAILURE(status))
        return std::u16string(CWString::FromUtf8(svText).View());
    str.resize(static_cast<size_t>(nWritten));
    return str;
}

} // namespace DateTimeDetail

int64_t GetCurrentBiasSeconds()
{
    const int64_t nMicros = CClock::Get().GetUnixTimeMicroseconds();
    // Floored so that a clock before 1970 gives the second that contains it: -1 microsecond is
    // second -1, not 0.
    const time_t nNow = static_cast<time_t>(DateTimeDetail::FloorDiv(nMicros, 1000000));
    struct tm tmLocal {};
    if (!localtime_r(&nNow, &tmLocal))
        return 0;
    // Positive east of UTC: 3600 for one hour ahead.
    return tmLocal.tm_gmtoff;
}

using namespace DateTimeDetail;

namespace {

// The pivot is fixed: 25 gives 2025 and 26 gives 1926. Negative years pass through unchanged for
// SetParts to refuse.
int TwoDigitYear(int nYear)
{
    if (nYear >= 0 && nYear < 100)
        return nYear < 26 ? 2000 + nYear : 1900 + nYear;
    return nYear;
}

// The time of day kept by SetDay and SetMonth: the value's own milliseconds.
int64_t MsOfDay(double dDate)
{
    SSplit split;
    return Split(dDate, 1, split) ? split.m_nMsOfDay : 0;
}

} // namespace

CDateTime CDateTime::FromUnixTime(int64_t nSeconds)
{
    CDateTime date(static_cast<double>(nSeconds) / kSecondsPerDay + kUnixEpochDays);
    date.UtcToLocal();
    return date;
}

int64_t CDateTime::ToUnixTime() const
{
    if (m_dDate == 0 || !std::isfinite(m_dDate))
        return 0;
    CDateTime utc(*this);
    utc.LocalToUtc();
    // Rounding absorbs the small error of a day fraction held in a double; truncating could lose a
    // second.
    return std::llround((ToLinear(utc.m_dDate) - kUnixEpochDays) * kSecondsPerDay);
}

// The bias must be added in linear form. Stored -1.25 (06:00) plus six hours is -0.75 + 0.25 =
// -0.5, stored as -1.5 (12:00); adding to the stored value would give -1.0, midnight.
void CDateTime::UtcToLocal()
{
    if (m_dDate == 0)
        return;
    m_dDate = FromLinear(ToLinear(m_dDate) + static_cast<double>(GetCurrentBiasSeconds()) / kSecondsPerDay);
}

void CDateTime::LocalToUtc()
{
    if (m_dDate == 0)
        return;
    m_dDate = FromLinear(ToLinear(m_dDate) - static_cast<double>(GetCurrentBiasSeconds()) / kSecondsPerDay);
}

bool CDateTime::IsValid() const
{
    SSplit split;
    return m_dDate != 0 && Split(m_dDate, 1, split);
}

bool CDateTime::SetParts(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
{
    // Cleared first, so each refusal below leaves no date rather than the old value.
    m_dDate = 0;
    const int nFullYear = TwoDigitYear(nYear);
    if (nFullYear < 100 || nFullYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31)
        return false;
    if (nHour < 0 || nHour > 23 || nMinute < 0 || nMinute > 59 || nSecond < 0 || nSecond > 59)
        return false;
    // Days past the month's end roll into the next month.
    const int64_t nSerial = SerialFromCivil(nFullYear, nMonth, 1) + (nDay - 1);
    if (nSerial > SerialFromCivil(9999, 12, 31))
        return false;
    const int64_t nMs = ((nHour * 60LL + nMinute) * 60 + nSecond) * 1000;
    m_dDate = Join(nSerial, nMs);
    return true;
}

bool CDateTime::GetParts(int& nYear, int& nMonth, int& nDay, int& nHour, int& nMinute, int& nSecond) const
{
    SSystemTime st;
    const bool bOk = DateToSystemTime(*this, true, st);
    nYear = st.m_nYear;
    nMonth = st.m_nMonth;
    nDay = st.m_nDay;
    nHour = st.m_nHour;
    nMinute = st.m_nMinute;
    nSecond = st.m_nSecond;
    return bOk;
}

namespace {

// The rounded parts of a date; all 0 for no date.
SSystemTime PartsOf(const CDateTime& date)
{
    SSystemTime st;
    DateToSystemTime(date, true, st);
    return st;
}

} // namespace

// Rounding can carry into the year: 31 December 23:59:59.7 reports the next year. Each getter
// splits the value afresh, so GetParts is cheaper when several parts are needed.
int CDateTime::GetYear() const
{
    return PartsOf(*this).m_nYear;
}

int CDateTime::GetMonth() const
{
    return PartsOf(*this).m_nMonth;
}

int CDateTime::GetDay() const
{
    return PartsOf(*this).m_nDay;
}

int CDateTime::GetHour() const
{
    return PartsOf(*this).m_nHour;
}

int CDateTime::GetMinute() const
{
    return PartsOf(*this).m_nMinute;
}

int CDateTime::GetSecond() const
{
    return PartsOf(*this).m_nSecond;
}

int CDateTime::GetDayOfWeek() const
{
    SSystemTime st;
    if (!DateToSystemTime(*this, true, st))
        return -1;
    return st.m_nDayOfWeek + 1;
}

// Monday 18:00 gives 1.75. The -1 that GetDayOfWeek returns for no date is what becomes -2 here.
double CDateTime::GetTimeOfWeek() const
{
    const double dLinear = std::isfinite(m_dDate) ? ToLinear(m_dDate) : 0.0;
    const double dFraction = dLinear - std::floor(dLinear);
    return (GetDayOfWeek() - 1) + dFraction;
}

void CDateTime::RoundToMinute()
{
    SSplit split;
    // Milliseconds are dropped, not rounded: rounding could carry into the next day.
    if (m_dDate == 0 || !Split(m_dDate, 1, split))
        return;
    const int64_t nSeconds = split.m_nMsOfDay / 1000;
    int64_t nMinutes = nSeconds / 60;
    // nMinutes counts from midnight, hence the remainder. 10:58:45 is minute 658 and becomes 659
    // (10:59); 10:59:45 stays at 659.
    if (nSeconds % 60 >= 30 && nMinutes % 60 != 59)
        ++nMinutes;
    m_dDate = Join(split.m_nSerial, nMinutes * 60000);
}

void CDateTime::SetDay(int nDay)
{
    SSplit split;
    if (!Split(m_dDate, 1, split)) {
        m_dDate = 0;
        return;
    }
    // SetParts overwrites m_dDate, so the old value is saved for its time of day.
    const double dOld = m_dDate;
    int nYear = split.m_nYear;
    int nMonth = split.m_nMonth;
    // The value 0 splits as 1899-12-30, so its year and month must be replaced.
    if (dOld == 0) {
        nYear = GetLocalTimeAsDate().GetYear();
        nMonth = 1;
    }
    if (nDay == 0) {
        SetParts(nYear, 1, 1);
        return;
    }
    // SetParts leaves midnight of the new day, with any roll-over applied (day 31 in April is 1
    // May). Splitting it again yields that serial, to which the old time is joined. On refusal the
    // value stays 0.
    if (SetParts(nYear, nMonth, nDay))
        m_dDate = Join(Split(m_dDate, 1, split) ? split.m_nSerial : 0, MsOfDay(dOld));
}

// The day is kept, so it can roll over: 31 January 2023 set to month 2 becomes 3 March.
void CDateTime::SetMonth(int nMonth)
{
    SSplit split;
    if (!Split(m_dDate, 1, split)) {
        m_dDate = 0;
        return;
    }
    const double dOld = m_dDate;
    int nYear = split.m_nYear;
    int nDay = split.m_nDay;
    if (dOld == 0) {
        nYear = GetLocalTimeAsDate().GetYear();
        nDay = 1;
    }
    if (nMonth == 0) {
        SetParts(nYear, 1, 1);
        return;
    }
    if (SetParts(nYear, nMonth, nDay))
        m_dDate = Join(Split(m_dDate, 1, split) ? split.m_nSerial : 0, MsOfDay(dOld));
}

CDateTime GetLocalTimeAsDate()
{
    const int64_t nMicros = CClock::Get().GetUnixTimeMicroseconds() + GetCurrentBiasSeconds() * 1000000;
    return CDateTime(FromLinear(static_cast<double>(nMicros) / (kSecondsPerDay * 1e6) + CDateTime::kUnixEpochDays));
}

double GetLocalTimeZoneOffset()
{
    return static_cast<double>(GetCurrentBiasSeconds()) / kSecondsPerDay;
}

// No date has no special case: 0 compares as midnight of 1899-12-30 and so counts as past under a
// present-day clock.
bool IsPastTime(const CDateTime& date)
{
    return ToLinear(GetLocalTimeAsDate().GetValue()) > ToLinear(date.GetValue());
}

bool DateToSystemTime(const CDateTime& date, bool bRound, SSystemTime& st)
{
    st = SSystemTime();
    SSplit split;
    if (date.GetValue() == 0 || !Split(date.GetValue(), bRound ? 1000 : 1, split))
        return false;
    st.m_nYear = split.m_nYear;
    st.m_nMonth = split.m_nMonth;
    st.m_nDayOfWeek = split.m_nDayOfWeek;
    st.m_nDay = split.m_nDay;
    // 52215000 ms gives hour 14, minute 870 % 60 = 30 and second 52215 % 60 = 15. With bRound the
    // milliseconds come out 0.
    st.m_nHour = static_cast<int>(split.m_nMsOfDay / 3600000);
    st.m_nMinute = static_cast<int>(split.m_nMsOfDay / 60000 % 60);
    st.m_nSecond = static_cast<int>(split.m_nMsOfDay / 1000 % 60);
    st.m_nMilliseconds = static_cast<int>(split.m_nMsOfDay % 1000);
    return true;
}

// The tests run in order and the first match wins. With A 10:00-11:00 and a tolerance of 60, B
// 10:30-11:30 is class 4, B 10:15-10:45 class 5 and B 09:30-10:30 class 3, each overlapping 1800
// seconds. A gap shorter than the tolerance still lands in class 3 or 4 with a negative overlap: B
// 09:30:00-09:59:30 gives 3 and -30.
int CompareTimeRanges(const CDateTime& aStart, const CDateTime& aEnd, const CDateTime& bStart, const CDateTime& bEnd,
                      int nToleranceSeconds, int& nOverlapSeconds)
{
    // Whole milliseconds, so that boundaries built from parts compare exactly.
    auto ms = [](const CDateTime& date) {
        return std::llround(ToLinear(date.GetValue()) * static_cast<double>(kMsPerDay));
    };
    auto seconds = [](int64_t nMs) { return static_cast<int>(std::llround(static_cast<double>(nMs) / 1000.0)); };
    const int64_t nAStart = ms(aStart);
    const int64_t nAEnd = ms(aEnd);
    const int64_t nBStart = ms(bStart);
    const int64_t nBEnd = ms(bEnd);
    const int64_t nTolerance = static_cast<int64_t>(nToleranceSeconds) * 1000;

    nOverlapSeconds = 0;
    if (nBEnd <= nAStart - nTolerance)
        return 1;
    if (nBStart >= nAEnd + nTolerance)
        return 2;
    if (nBEnd >= nAEnd + nTolerance) {
        nOverlapSeconds = seconds(nAEnd - nBStart);
        return 4;
    }
    if (nBStart > nAStart - nTolerance) {
        nOverlapSeconds = seconds(nBEnd - nBStart);
        return 5;
    }
    nOverlapSeconds = seconds(nBEnd - nAStart);
    return 3;
}
