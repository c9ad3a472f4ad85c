// Date and time texts. Locale texts come from ICU with the locale the environment names
// for LC_TIME; strftime-style texts come from the C library under the same locale. The
// value is already local time, so ICU formats it as a wall-clock time in GMT (proleptic
// Gregorian, like the stored day numbers).

#include "core/DateTime.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "core/Clock.h"
#include "core/CoreHooks.h"
#include "core/DateTimeDetail.h"
#include "core/NumberText.h"

using namespace DateTimeDetail;

namespace {

// Fixed English names for FormatDateText, whatever the locale; the index is the day of the week
// with Sunday as 0.
constexpr std::array<const char*, 7> kRfcDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kRfcMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The earliest instant ICU's calendar handles: a Gregorian change before it makes the
// calendar proleptic Gregorian.
constexpr UDate kIcuMinMillis = -184303902528000000.0;

// "en_US.UTF-8" -> "en_US"; "C" and "POSIX" -> "en_US_POSIX". Digits stay ASCII in every
// locale, as all numbers the program writes.
std::string IcuLocaleName(const std::string& strPosix)
{
    // Cuts the encoding and any modifier, so "de_DE@euro" gives "de_DE"; a name with neither stays
    // whole. The cut also leaves room for the keyword appended below.
    std::string strName = strPosix.substr(0, strPosix.find_first_of(".@"));
    if (strName.empty() || strName == "C" || strName == "POSIX")
        strName = "en_US_POSIX";
    return strName + "@numbers=latn";
}

// Per-thread ICU objects: formatters are costly to make and not safe to share.
class CIcuCache {
public:
    // A formatter for an ICU pattern, or nullptr when ICU refuses it.
    icu::SimpleDateFormat* GetFormatter(const icu::UnicodeString& pattern)
    {
        // Must come before the lookup: the cached formatters belong to one locale, and the key
        // holds only the pattern.
        Refresh();
        std::u16string strKey(pattern.getBuffer(), static_cast<size_t>(pattern.length()));
        auto it = m_mapFormatters.find(strKey);
        if (it != m_mapFormatters.end())
            return it->second.get();
        // Patterns can carry literal text taken from the date, so their number has no natural
        // limit. Clearing destroys every formatter handed out before, so a caller must finish with
        // the pointer before asking for another.
        if (m_mapFormatters.size() >= 64)
            m_mapFormatters.clear();

        UErrorCode status = U_ZERO_ERROR;
        auto spFormat = std::make_unique<icu::SimpleDateFormat>(pattern, m_locale, status);
        if (U_FAILURE(status))
            return nullptr;
        auto* pCalendar = new icu::GregorianCalendar(icu::TimeZone::getGMT()->clone(), m_locale, status);
        pCalendar->setGregorianChange(kIcuMinMillis, status);
        // The formatter takes ownership of the calendar. Adopting it before the status check means
        // that a failure above frees both together.
        spFormat->adoptCalendar(pCalendar);
        if (U_FAILURE(status))
            return nullptr;
        // Only a complete formatter is stored; a refused pattern is tried afresh at the next
        // request.
        return m_mapFormatters.emplace(std::move(strKey), std::move(spFormat)).first->second.get();
    }

    // The locale's best pattern for a skeleton ("yMd", "jms").
    icu::UnicodeString GetSkeletonPattern(const char16_t* pszSkeleton)
    {
        Refresh();
        auto it = m_mapSkeletons.find(pszSkeleton);
        if (it != m_mapSkeletons.end())
            return it->second;
        UErrorCode status = U_ZERO_ERROR;
        // Made on the first skeleton that is not in the map, then kept until the locale changes.
        if (!m_spGenerator)
            m_spGenerator.reset(icu::DateTimePatternGenerator::createInstance(m_locale, status));
        // An empty pattern reports failure here, and FormatIcu turns it into false.
        if (!m_spGenerator || U_FAILURE(status))
            return icu::UnicodeString();
        icu::UnicodeString pattern = m_spGenerator->getBestPattern(icu::UnicodeString(pszSkeleton), status);
        if (U_FAILURE(status))
            return icu::UnicodeString();
        m_mapSkeletons.emplace(pszSkeleton, pattern);
        return pattern;
    }

private:
    void Refresh()
    {
        // The name is compared on each request, so a changed locale takes effect at the next text.
        // The formatters, patterns and generator were all made for the old locale and go together.
        const std::string strName = GetTimeLocaleName();
        if (m_bReady && strName == m_strName)
            return;
        m_strName = strName;
        m_locale = icu::Locale(IcuLocaleName(strName).c_str());
        m_mapFormatters.clear();
        m_mapSkeletons.clear();
        m_spGenerator.reset();
        m_bReady = true;
    }

    bool m_bReady = false;
    std::string m_strName;
    icu::Locale m_locale;
    std::unique_ptr<icu::DateTimePatternGenerator> m_spGenerator;
    std::unordered_map<std::u16string, std::unique_ptr<icu::SimpleDateFormat>> m_mapFormatters;
    std::unordered_map<std::u16string, icu::UnicodeString> m_mapSkeletons;
};

CIcuCache& IcuCache()
{
    // One cache per thread, so its maps and formatters need no lock.
    thread_local CIcuCache t_cache;
    return t_cache;
}

UDate ToIcuDate(const SSplit& split)
{
    // ICU counts milliseconds from 1970-01-01 as a double. The serial day is shifted to that epoch
    // first, so earlier days give a negative day part, to which the time of day is added.
    return static_cast<double>(split.m_nSerial - static_cast<int64_t>(CDateTime::kUnixEpochDays)) *
               static_cast<double>(kMsPerDay) +
           static_cast<double>(split.m_nMsOfDay);
}

// Formats with an ICU pattern; false when ICU cannot.
bool FormatIcu(const icu::UnicodeString& pattern, const SSplit& split, std::u16string& strOut)
{
    if (pattern.isEmpty())
        return false;
    icu::SimpleDateFormat* pFormat = IcuCache().GetFormatter(pattern);
    if (!pFormat)
        return false;
    icu::UnicodeString text;
    pFormat->format(ToIcuDate(split), text);
    strOut.assign(text.getBuffer(), static_cast<size_t>(text.length()));
    // Newer locale data puts a narrow no-break space before AM/PM; texts that go into file
    // names and plain-text lists want the ordinary blank.
    for (auto& ch : strOut) {
        if (ch == u'\u202F')
            ch = u' ';
    }
    return true;
}

void AppendQuoted(icu::UnicodeString& pattern, std::u16string_view svLiteral)
{
    // An empty pair of quotes would not vanish: ICU reads two adjacent quotes as an apostrophe.
    // Inside the text an apostrophe is doubled for the same reason, so "o'clock" becomes
    // 'o''clock'.
    if (svLiteral.empty())
        return;
    pattern.append(u'\'');
    for (char16_t ch : svLiteral) {
        pattern.append(ch);
        if (ch == u'\'')
            pattern.append(u'\'');
    }
    pattern.append(u'\'');
}

// Windows-style picture letters to an ICU pattern. "y" (the year without its century and
// without padding) and "t" (the first letter of AM/PM) have no ICU letter: their text for
// this date goes in as a literal.
bool PictureToPattern(std::u16string_view svPicture, const SSplit& split, icu::UnicodeString& pattern)
{
    const bool bHasDay = svPicture.find(u'd') != std::u16string_view::npos;
    std::u16string strLiteral;
    // Literal text gathers here and is written only before a field letter or at the end. Two
    // quoted runs therefore never touch, which ICU would read as one run with an apostrophe
    // between them. With the year 2005, the picture "d. MMMM y" becomes d'. 'MMMM' 5'.
    auto flush = [&] {
        AppendQuoted(pattern, strLiteral);
        strLiteral.clear();
    };
    size_t i = 0;
    while (i < svPicture.size()) {
        const char16_t ch = svPicture[i];
        if (ch == u'\'') {
            ++i;
            // Inside quotes a doubled quote stands for one apostrophe, and a missing closing quote
            // lets the text run to the end. Outside, a quote just opens a run, so the four
            // characters '''' give a single apostrophe.
            while (i < svPicture.size()) {
                if (svPicture[i] == u'\'') {
                    if (i + 1 < svPicture.size() && svPicture[i + 1] == u'\'') {
                        strLiteral += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                strLiteral += svPicture[i++];
            }
            continue;
        }
        // Anything that is not a picture letter is text. It gets quoted with the rest, since ICU
        // would take a bare letter such as E for a field.
        if (std::u16string_view(u"dMyhHmstg").find(ch) == std::u16string_view::npos) {
            strLiteral += ch;
            ++i;
            continue;
        }
        // The length of a run of the same letter selects the form; runs beyond the longest form
        // use that longest one.
        size_t nRun = 1;
        while (i + nRun < svPicture.size() && svPicture[i + nRun] == ch)
            ++nRun;
        i += nRun;
        if (ch == u'y' && nRun == 1) {
            // No padding: 2005 gives "5" and 2000 gives "0".
            const std::string strYear = std::to_string(split.m_nYear % 100);
            strLiteral.append(strYear.begin(), strYear.end());
            continue;
        }
        if (ch == u't' && nRun == 1) {
            std::u16string strMarker;
            // Formats the marker alone through the same cache. This may clear the cache, which is
            // harmless as no formatter pointer is held here.
            if (!FormatIcu(icu::UnicodeString(u"a"), split, strMarker))
                return false;
            // A character outside the BMP takes two units, and cutting after the first would leave
            // half a surrogate pair.
            strLiteral += std::u16string_view(strMarker).substr(0, U16_IS_LEAD(strMarker[0]) ? 2 : 1);
            continue;
        }
        flush();
        switch (ch) {
        case u'd':
            // One or two letters are the day of the month, three or more the name of the weekday,
            // short or full.
            pattern.append(nRun == 1 ? u"d" : nRun == 2 ? u"dd" : nRun == 3 ? u"EEE" : u"EEEE");
            break;
        case u'M':
            // Without a day some languages name the month in its stand-alone form.
            if (bHasDay)
                pattern.append(nRun == 1 ? u"M" : nRun == 2 ? u"MM" : nRun == 3 ? u"MMM" : u"MMMM");
            else
                pattern.append(nRun == 1 ? u"L" : nRun == 2 ? u"LL" : nRun == 3 ? u"LLL" : u"LLLL");
            break;
        case u'y':
            // A single y was handled above as a literal, so a run here has at least two letters;
            // three or more give the four-digit year.
            pattern.append(nRun == 2 ? u"yy" : u"yyyy");
            break;
        case u'h':
            pattern.append(nRun == 1 ? u"h" : u"hh");
            break;
        case u'H':
            pattern.append(nRun == 1 ? u"H" : u"HH");
            break;
        case u'm':
            pattern.append(nRun == 1 ? u"m" : u"mm");
            break;
        case u's':
            pattern.append(nRun == 1 ? u"s" : u"ss");
            break;
        case u't':
            pattern.append(u"a");
            break;
        default: // 'g'
            pattern.append(u"G");
            break;
        }
    }
    // Writes the text after the last field; without it the 5 of the example above would be lost.
    flush();
    return true;
}

// A picture, or the locale's pattern for the skeleton when the picture is empty.
bool FormatPart(const CWString& strPicture, const char16_t* pszSkeleton, const SSplit& split, std::u16string& strOut)
{
    icu::UnicodeString pattern;
    if (strPicture.IsEmpty())
        pattern = IcuCache().GetSkeletonPattern(pszSkeleton);
    else if (!PictureToPattern(strPicture.View(), split, pattern))
        return false;
    return FormatIcu(pattern, split, strOut);
}

// The locale's own time text for a skeleton. A value that Split or ICU refuses gives an empty
// text.
CWString FormatTime(double dDate, const char16_t* pszSkeleton)
{
    SSplit split;
    std::u16string strText;
    if (!Split(dDate, 1000, split) || !FormatPart(CWString(), pszSkeleton, split, strText))
        return CWString();
    return CWString(strText);
}

CWString FromAscii(const char* psz)
{
    return CWString::FromUtf8(psz);
}

} // namespace

int CDateTime::FormatLocale(CWString& strOut, const CWString& strDatePicture, const CWString& strTimePicture,
                            const CWString& strNoDate, bool bWithTime) const
{
    // strOut is emptied before the other arguments are read, so it must not be one of them. It is
    // filled again only on success, so a return of 0 leaves it empty. A value of 0 means no date
    // and counts as success.
    strOut.Empty();
    if (m_dDate == 0) {
        strOut = strNoDate;
        return 1;
    }
    SSplit split;
    if (!Split(m_dDate, 1000, split))
        return 0;
    std::u16string strText;
    if (!FormatPart(strDatePicture, u"yMd", split, strText))
        return 0;
    // A time of exactly midnight is left out even when a time is asked for: such a value shows as
    // a date alone.
    if (bWithTime && split.m_nMsOfDay != 0) {
        std::u16string strTime;
        if (!FormatPart(strTimePicture, u"jms", split, strTime))
            return 0;
        strText += u' ';
        strText += strTime;
    }
    strOut = CWString(strText);
    return 1;
}

CWString CDateTime::Format(const CWString& strFormat) const
{
    SSplit split;
    if (m_dDate == 0 || strFormat.IsEmpty() || !Split(m_dDate, 1000, split))
        return CWString();

    // %Z and %z describe the zone in force now, the one UtcToLocal uses.
    const int64_t nMicros = CClock::Get().GetUnixTimeMicroseconds();
    const time_t nNow = static_cast<time_t>(nMicros / 1000000);
    struct tm tmNow {};
    localtime_r(&nNow, &tmNow);

    struct tm tmDate {};
    // The C structure counts years from 1900 and months from 0: March 2024 is 124 and 2.
    tmDate.tm_year = split.m_nYear - 1900;
    tmDate.tm_mon = split.m_nMonth - 1;
    tmDate.tm_mday = split.m_nDay;
    // For 45296000 ms the three lines give 12, 34 and 56: 45296000 / 60000 is 754, and 754 % 60 is
    // 34.
    tmDate.tm_hour = static_cast<int>(split.m_nMsOfDay / 3600000);
    tmDate.tm_min = static_cast<int>(split.m_nMsOfDay / 60000 % 60);
    tmDate.tm_sec = static_cast<int>(split.m_nMsOfDay / 1000 % 60);
    // strftime does not work out the weekday or the day of the year from the date; names and week
    // numbers rely on these two fields. The day of the year starts at 0, so 1 March 2024 is 60.
    tmDate.tm_wday = split.m_nDayOfWeek;
    tmDate.tm_yday = static_cast<int>(split.m_nSerial - SerialFromCivil(split.m_nYear, 1, 1));
    tmDate.tm_isdst = tmNow.tm_isdst;
    tmDate.tm_gmtoff = tmNow.tm_gmtoff;
    tmDate.tm_zone = tmNow.tm_zone;

    const std::string strPattern = strFormat.ToUtf8();
    locale_t loc = GetTimeLocale();
    // The buffer grows fourfold until the text fits. For a two-byte pattern the limit is 64 * 2 +
    // 1024 = 1152, so sizes 256, 1024 and 4096 are tried before an empty text is returned.
    std::string strBuffer(256, '\0');
    for (;;) {
        const size_t nWritten = strftime_l(strBuffer.data(), strBuffer.size(), strPattern.c_str(), &tmDate, loc);
        if (nWritten > 0) {
            strBuffer.resize(nWritten);
            break;
        }
        // 0 is also the answer for an empty result: give up once the buffer is generous.
        if (strBuffer.size() >= 64 * strPattern.size() + 1024)
            return CWString();
        strBuffer.resize(strBuffer.size() * 4);
    }
    return CWString(FromLocaleText(strBuffer));
}

CWString CDateTime::GetTimeText() const
{
    // In a skeleton, j stands for the hour in the locale's preferred form, 12 or 24 hours, with a
    // day period where that form needs one.
    return FormatTime(m_dDate, u"jms");
}

CWString CDateTime::GetShortTimeText() const
{
    return FormatTime(m_dDate, u"jm");
}

CWString CDateTime::GetClockText() const
{
    SSplit split;
    std::u16string strText;
    if (!Split(m_dDate, 1000, split))
        return CWString();
    // The locale's hours and minutes with its day-period field (and the blanks around it) taken out.
    const icu::UnicodeString pattern = IcuCache().GetSkeletonPattern(u"jm");
    icu::UnicodeString clock;
    // Quoted text is copied whole, so a letter a, b or B within it is not mistaken for a
    // day-period field. A doubled quote flips the flag twice and leaves it as it was. "h:mm a"
    // becomes "h:mm " here, and the trimming below removes the last blank.
    bool bQuoted = false;
    for (int32_t i = 0; i < pattern.length(); ++i) {
        const char16_t ch = pattern[i];
        bQuoted = ch == u'\'' ? !bQuoted : bQuoted;
        if (bQuoted || (ch != u'a' && ch != u'b' && ch != u'B'))
            clock.append(ch);
    }
    const auto IsBlank = [](char16_t ch) { return ch == u' ' || ch == u'\u00A0' || ch == u'\u202F'; };
    // The field can stand at either end, as in "a h:mm", so both ends are trimmed; blanks between
    // other fields stay.
    while (clock.length() > 0 && IsBlank(clock[clock.length() - 1]))
        clock.truncate(clock.length() - 1);
    while (clock.length() > 0 && IsBlank(clock[0]))
        clock.remove(0, 1);
    if (!FormatIcu(clock, split, strText))
        return CWString();
    return CWString(strText);
}

CWString CDateTime::GetWeekdayName() const
{
    CWString strName;
    // The picture "dddd" becomes the ICU field EEEE, the full weekday name.
    if (!FormatLocale(strName, CWString(u"dddd")))
        return CWString();
    return strName;
}

// Passes on the stored number itself rather than a formatted date; zero, infinities and NaN give
// an empty text.
CWString CDateTime::ToLibraryText() const
{
    if (m_dDate == 0 || !std::isfinite(m_dDate))
        return CWString();
    return DoubleToText(m_dDate, -1);
}

CWString FormatDateText(const CDateTime& date)
{
    SSystemTime st;
    if (!DateToSystemTime(date, true, st))
        return CWString();
    char szText[64];
    // The day has no leading zero while the time is padded, as in "Tue, 5 Mar 2024 07:08:09 GMT".
    // The month is counted from 1, hence the step back for the table.
    std::snprintf(szText, sizeof(szText), "%s, %d %s %d %02d:%02d:%02d GMT", kRfcDays[st.m_nDayOfWeek], st.m_nDay,
                  kRfcMonths[st.m_nMonth - 1], st.m_nYear, st.m_nHour, st.m_nMinute, st.m_nSecond);
    return FromAscii(szText);
}

CWString FormatIsoDateTime(const CDateTime& date, const CWString& strSuffix)
{
    SSystemTime st;
    DateToSystemTime(date, true, st);
    char szText[64];
    // Every field is padded, as in "2024-03-05T07:08:09", and the suffix follows exactly as the
    // caller gives it.
    std::snprintf(szText, sizeof(szText), "%04d-%02d-%02dT%02d:%02d:%02d", st.m_nYear, st.m_nMonth, st.m_nDay,
                  st.m_nHour, st.m_nMinute, st.m_nSecond);
    return FromAscii(szText) + strSuffix;
}

void GetTimeOfDayText(const CDateTime& date, CWString& strOut)
{
    strOut = date.GetTimeText();
}

CWString GetFriendlyTimeOfDayText(const CDateTime& date)
{
    SSplit split;
    if (!Split(date.GetValue(), 1000, split))
        return CWString();
    // The words apply only to the exact millisecond, 0 or 43200000; any other value gets the
    // ordinary time text. They pass through the translation hook, which by default returns the
    // English word.
    if (split.m_nMsOfDay == 0)
        return GetCoreHooks().pfnTranslate(CWString(u"Midnight"));
    if (split.m_nMsOfDay == 12 * 3600000)
        return GetCoreHooks().pfnTranslate(CWString(u"Noon"));
    return date.GetTimeText();
}
