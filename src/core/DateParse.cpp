// Free-form date parsing. The accepted forms (words compare ignoring case; month and weekday
// names and AM/PM may be English or the locale's):
// - dates: "2024-03-05", "2024/3/5", "3/5/2024" and "3-5-24" in the locale's order (month
//   first under en_US; a month above 12 next to a day up to 12 swaps them), "05.03.2024"
//   (day first: dots are the day-month-year notation), "5 Mar 2024", "Mar 5, 2024",
//   "March 5th 2024", "5-Mar-24", "2024 Mar 5", "March 2024" (the 1st), "3/5" and "Mar 5"
//   (current year); a weekday name may stand anywhere once and is not checked;
// - times: "14:30", "14:30:15", "14:30:15.250", "2:30 PM", "2 pm", "12 AM" (midnight);
// - zones, making the result UTC: "GMT", "UT", "UTC", "Z", the RFC 822 North American zones
//   (EST, EDT, CST, CDT, MST, MDT, PST, PDT), CET, CEST, and numeric offsets after the time
//   ("+0100", "-05:00", "+01", also after a zone word: "GMT+0100");
// - "T" between an ISO date and its time.
// Two-digit years below 26 are 20xx, others 19xx. Anything else in the text, a part out of
// range or a day the month does not have rejects the whole text.

#include "core/DateTime.h"

#include <array>
#include <climits>
#include <cmath>
#include <langinfo.h>
#include <optional>
#include <string>
#include <vector>

#include <unicode/uchar.h>

#include "core/Calendar.h"
#include "core/CharCase.h"
#include "core/DateTimeDetail.h"

using namespace DateTimeDetail;

namespace {

// ---- Names

constexpr std::array<const char16_t*, 12> kEnglishMonths = {u"January",   u"February", u"March",    u"April",
                                                            u"May",       u"June",     u"July",     u"August",
                                                            u"September", u"October",  u"November", u"December"};
// Runs parallel to kEnglishMonths: index i in either array is month i + 1.
constexpr std::array<const char16_t*, 12> kEnglishMonthsShort = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                                 u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
constexpr std::array<const char16_t*, 7> kEnglishDays = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                         u"Thursday", u"Friday", u"Saturday"};
constexpr std::array<const char16_t*, 7> kEnglishDaysShort = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};

// The order of the numbers in a date written without a month name.
enum class EOrder { MonthDayYear, DayMonthYear, YearMonthDay };

// The locale's own names and date order, rebuilt when the environment names another locale.
struct SLocaleNames {
    // The cache key: GetLocaleNames rebuilds the rest when the current locale name differs from
    // it.
    std::string m_strLocale;
    // Several spellings for each month, with index 0 for January. The weekdays below share one
    // flat list, since only the fact that a word is a weekday matters.
    std::vector<std::u16string> m_aMonths[12];
    std::vector<std::u16string> m_aDays;
    std::u16string m_strAm;
    std::u16string m_strPm;
    EOrder m_eOrder = EOrder::MonthDayYear;
};

std::u16string LangInfo(nl_item item)
{
    std::u16string str = FromLocaleText(nl_langinfo_l(item, GetTimeLocale()));
    // Abbreviations such as "janv." are matched without their dot: the dot separates tokens.
    while (!str.empty() && (str.back() == u'.' || str.back() == u' '))
        str.pop_back();
    return str;
}

// Finds the order by noting the position at which day, month and year first get their turn in a
// strftime format. "%d.%m.%Y" gives day 0, month 1, year 2 and so DayMonthYear. A null, empty or
// undecided format falls back to MonthDayYear.
EOrder OrderFromDateFormat(const char* pszFormat)
{
    int nDay = -1;
    int nMonth = -1;
    int nYear = -1;
    int nPos = 0;
    for (const char* p = pszFormat; p && *p; ++p) {
        // Literal text is passed over. Testing p[1] keeps a lone '%' at the end from being read as
        // a conversion.
        if (*p != '%' || !p[1])
            continue;
        ++p;
        // Flags and modifiers stand between '%' and the letter, as in "%-d" or "%Ey", and do not
        // affect the order.
        while (*p == 'E' || *p == 'O' || *p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#')
            ++p;
        // The format ended within a conversion. Leaving here keeps the loop's own step from moving
        // past the terminator.
        if (!*p)
            break;
        switch (*p) {
        case 'd':
        case 'e':
            nDay = nPos++;
            break;
        case 'm':
        case 'b':
        case 'B':
        case 'h':
            nMonth = nPos++;
            break;
        case 'y':
        case 'Y':
        case 'C':
            nYear = nPos++;
            break;
        // %D and %F stand for a whole date, month/day/year and year-month-day, and so settle the
        // order at once.
        case 'D':
            return EOrder::MonthDayYear;
        case 'F':
            return EOrder::YearMonthDay;
        default:
            break;
        }
    }
    // A year that was found and comes before the month, which comes before the day, implies that
    // all three were found, because a missing one is -1.
    if (nYear >= 0 && nYear < nMonth && nMonth < nDay)
        return EOrder::YearMonthDay;
    if (nDay >= 0 && nMonth >= 0 && nDay < nMonth)
        return EOrder::DayMonthYear;
    return EOrder::MonthDayYear;
}

// Each thread keeps its own copy, so no lock is needed. The reference stays good until a later
// call on the same thread finds another locale and overwrites the object, so don't hold it across
// a locale change.
const SLocaleNames& GetLocaleNames()
{
    thread_local SLocaleNames t_names;
    thread_local bool t_bBuilt = false;
    const std::string strLocale = GetTimeLocaleName();
    if (t_bBuilt && t_names.m_strLocale == strLocale)
        return t_names;

    // Filled as a local first and moved into place at the end, so an exception on the way cannot
    // leave a half-built cache behind.
    SLocaleNames names;
    names.m_strLocale = strLocale;
    for (int i = 0; i < 12; ++i) {
        // Full and short names, each also in its alternative form: in languages that inflect month
        // names, the form beside a day number differs from the one standing alone. Adding i relies
        // on the constants being consecutive.
        for (nl_item item : {static_cast<nl_item>(MON_1 + i), static_cast<nl_item>(ABMON_1 + i),
                             static_cast<nl_item>(ALTMON_1 + i), static_cast<nl_item>(_NL_ABALTMON_1 + i)}) {
            std::u16string str = LangInfo(item);
            if (!str.empty())
                names.m_aMonths[i].push_back(std::move(str));
        }
    }
    for (int i = 0; i < 7; ++i) {
        for (nl_item item : {static_cast<nl_item>(DAY_1 + i), static_cast<nl_item>(ABDAY_1 + i)}) {
            std::u16string str = LangInfo(item);
            if (!str.empty())
                names.m_aDays.push_back(std::move(str));
        }
    }
    names.m_strAm = LangInfo(AM_STR);
    names.m_strPm = LangInfo(PM_STR);
    // The locale's short date format decides how "3/5/2024" is read.
    names.m_eOrder = OrderFromDateFormat(nl_langinfo_l(D_FMT, GetTimeLocale()));
    t_names = std::move(names);
    t_bBuilt = true;
    return t_names;
}

// Takes whole names only, full or short, in English first and then in the locale's language.
// Unlike the feed parser, it does not match on the first three letters.
bool IsWeekdayName(std::u16string_view sv)
{
    for (size_t i = 0; i < kEnglishDays.size(); ++i) {
        if (EqualsNoCaseUnits(sv, kEnglishDays[i]) || EqualsNoCaseUnits(sv, kEnglishDaysShort[i]))
            return true;
    }
    for (const auto& str : GetLocaleNames().m_aDays) {
        if (EqualsNoCaseUnits(sv, str))
            return true;
    }
    return false;
}

int MonthFromName(std::u16string_view sv)
{
    // Callers such as ParseMonthName pass text straight in, so empty text is answered before any
    // name is compared.
    if (sv.empty())
        return 0;
    // English names come first and so win over the locale's. Where a locale's short Tuesday is
    // "mar", that word is still March, as Run asks for a month before a weekday.
    for (int i = 0; i < 12; ++i) {
        if (EqualsNoCaseUnits(sv, kEnglishMonths[i]) || EqualsNoCaseUnits(sv, kEnglishMonthsShort[i]))
            return i + 1;
    }
    // The usual four-letter abbreviation, found in neither English table.
    if (EqualsNoCaseUnits(sv, u"Sept"))
        return 9;
    const SLocaleNames& names = GetLocaleNames();
    for (int i = 0; i < 12; ++i) {
        for (const auto& str : names.m_aMonths[i]) {
            if (EqualsNoCaseUnits(sv, str))
                return i + 1;
        }
    }
    return 0;
}

// 0 none, 1 AM, 2 PM.
int MeridiemFromName(std::u16string_view sv)
{
    const SLocaleNames& names = GetLocaleNames();
    // A locale with a 24-hour clock may have no AM or PM text; the empty test keeps such a blank
    // from being compared.
    if (EqualsNoCaseUnits(sv, u"AM") || (!names.m_strAm.empty() && EqualsNoCaseUnits(sv, names.m_strAm)))
        return 1;
    if (EqualsNoCaseUnits(sv, u"PM") || (!names.m_strPm.empty() && EqualsNoCaseUnits(sv, names.m_strPm)))
        return 2;
    return 0;
}

// The zone's offset from UTC in minutes.
std::optional<int> ZoneFromName(std::u16string_view sv)
{
    struct SZone {
        const char16_t* pszName;
        int nMinutes;
    };
    static constexpr SZone kZones[] = {
        {u"GMT", 0},       {u"UT", 0},        {u"UTC", 0},       {u"Z", 0},         {u"EST", -5 * 60},
        {u"EDT", -4 * 60}, {u"CST", -6 * 60}, {u"CDT", -5 * 60}, {u"MST", -7 * 60}, {u"MDT", -6 * 60},
        {u"PST", -8 * 60}, {u"PDT", -7 * 60}, {u"CET", 60},      {u"CEST", 120},
    };
    for (const auto& zone : kZones) {
        if (EqualsNoCaseUnits(sv, zone.pszName))
            return zone.nMinutes;
    }
    return std::nullopt;
}

// Any of the four endings will do; whether it suits the number is not checked, so "2th" passes for
// "2nd".
bool IsOrdinalSuffix(std::u16string_view sv)
{
    return EqualsNoCaseUnits(sv, u"st") || EqualsNoCaseUnits(sv, u"nd") || EqualsNoCaseUnits(sv, u"rd") ||
           EqualsNoCaseUnits(sv, u"th");
}

// ---- Tokens

enum class EToken { Number, Word, Separator };

// One piece of the text. m_sv is a view, so the parsed text has to outlive the tokens.
struct SToken {
    EToken m_eKind = EToken::Separator;
    std::u16string_view m_sv;
    // The digit count has to come from m_sv, as the value loses leading zeros: "05" and "5" are
    // both 5.
    int64_t m_nValue = 0; // numbers; capped, see m_sv for the digits
    char16_t m_chSeparator = 0;
    bool m_bSpaceBefore = false;
};

bool IsSeparator(char16_t ch)
{
    return ch == u':' || ch == u'/' || ch == u'.' || ch == u'-' || ch == u',' || ch == u'+';
}

// Letters outside the basic plane come as two surrogates, neither of which is a letter by itself.
// Taking both as word units keeps such a word in one token.
bool IsWordUnit(char16_t ch)
{
    return U16_IS_SURROGATE(ch) || u_isalpha(ch);
}

// Cuts the text into numbers, words and single separators. Blanks make no token and are only noted
// on the one that follows. A unit of no known kind, such as a bracket, fails the whole text.
bool Tokenize(std::u16string_view sv, std::vector<SToken>& aTokens)
{
    bool bSpace = false;
    size_t i = 0;
    while (i < sv.size()) {
        const char16_t ch = sv[i];
        if (u_isUWhiteSpace(ch)) {
            bSpace = true;
            ++i;
            continue;
        }
        SToken token;
        token.m_bSpaceBefore = bSpace;
        bSpace = false;
        const size_t nStart = i;
        if (ch >= u'0' && ch <= u'9') {
            token.m_eKind = EToken::Number;
            while (i < sv.size() && sv[i] >= u'0' && sv[i] <= u'9') {
                // Stops growing once the value has ten digits, so it stays below ten thousand
                // million however long the run is, and cannot overflow. The remaining digits are
                // still consumed as part of the token.
                if (token.m_nValue < 1000000000)
                    token.m_nValue = token.m_nValue * 10 + (sv[i] - u'0');
                ++i;
            }
        } else if (IsWordUnit(ch)) {
            token.m_eKind = EToken::Word;
            while (i < sv.size() && IsWordUnit(sv[i]))
                ++i;
        } else if (IsSeparator(ch)) {
            token.m_chSeparator = ch;
            ++i;
        } else {
            return false;
        }
        token.m_sv = sv.substr(nStart, i - nStart);
        aTokens.push_back(token);
    }
    return true;
}

// ---- Parser

struct SDateNumber {
    int64_t m_nValue = 0;
    // Number of digits as written, which FullYear needs to tell "24" from "0024".
    int m_nDigits = 0;
    bool m_bAfterMonth = false;
    // The separator right after the number, or 0. ResolveDate looks at the first number's: a dot
    // there means day before month.
    char16_t m_chSeparatorAfter = 0;
};

// Walks the tokens once. Run hands each part to a reader that moves the index past what it took,
// and collects the plain numbers; what they mean is decided by ResolveDate at the end, when all
// are known. The members are not reset, so a parser serves one Run.
class CDateParser {
public:
    explicit CDateParser(std::vector<SToken> aTokens) : m_aTokens(std::move(aTokens)) {}

    bool Run(CDateTime& date);

private:
    // Gives null past the end, so the tests built on it can look ahead without checking bounds.
    const SToken* At(size_t i) const { return i < m_aTokens.size() ? &m_aTokens[i] : nullptr; }
    bool IsSep(size_t i, char16_t ch) const
    {
        const SToken* p = At(i);
        return p && p->m_eKind == EToken::Separator && p->m_chSeparator == ch;
    }
    bool IsNumber(size_t i) const
    {
        const SToken* p = At(i);
        return p && p->m_eKind == EToken::Number;
    }
    bool IsMeridiem(size_t i) const
    {
        const SToken* p = At(i);
        return p && p->m_eKind == EToken::Word && MeridiemFromName(p->m_sv) != 0;
    }
    // A number, a colon and a number: the colon tells a time from a date number.
    bool StartsTime(size_t i) const { return IsNumber(i) && IsSep(i + 1, u':') && IsNumber(i + 2); }

    bool ReadTime(size_t& i);
    bool ReadOffset(size_t& i);
    bool ReadNumber(size_t& i);
    bool ResolveDate(int64_t& nSerial) const;

    std::vector<SToken> m_aTokens;
    std::vector<SDateNumber> m_aNumbers;
    // 1 to 12 once a month name was read, 0 before.
    int m_nMonthWord = 0;
    bool m_bWeekday = false;
    bool m_bTime = false;
    int64_t m_nMsOfDay = 0;
    bool m_bZone = false;
    // Minutes east of UTC, the sum of a zone word and a numeric offset. Stays 0 without a zone,
    // which leaves the time as written.
    int m_nZoneMinutes = 0;
};

bool DigitsOk(const SToken& token, size_t nMin, size_t nMax)
{
    return token.m_sv.size() >= nMin && token.m_sv.size() <= nMax;
}

// Reads the clock at token i, then AM or PM, then a zone. Run calls it only when i is a number
// followed by a clock colon or by AM or PM. A second time in the text is an error.
bool CDateParser::ReadTime(size_t& i)
{
    if (m_bTime)
        return false;
    m_bTime = true;
    const SToken& hour = m_aTokens[i];
    int64_t nHour = hour.m_nValue;
    int64_t nMinute = 0;
    int64_t nSecond = 0;
    int64_t nMs = 0;
    bool bMinutes = false;
    if (!DigitsOk(hour, 1, 2))
        return false;
    ++i;
    if (IsSep(i, u':') && IsNumber(i + 1)) {
        const SToken& minute = m_aTokens[i + 1];
        if (!DigitsOk(minute, 1, 2))
            return false;
        nMinute = minute.m_nValue;
        bMinutes = true;
        i += 2;
        if (IsSep(i, u':') && IsNumber(i + 1)) {
            const SToken& second = m_aTokens[i + 1];
            if (!DigitsOk(second, 1, 2))
                return false;
            nSecond = second.m_nValue;
            i += 2;
            // The digits must touch the separator, or "14:30:15, 5 Mar" would lose its day to the
            // fraction. A dot after them means a date follows instead, as in
            // "14:30:15,05.03.2024".
            if ((IsSep(i, u'.') || IsSep(i, u',')) && IsNumber(i + 1) && !m_aTokens[i + 1].m_bSpaceBefore &&
                !IsSep(i + 2, u'.')) {
                // Fractions of a second, to the nearest millisecond.
                const std::u16string_view svDigits = m_aTokens[i + 1].m_sv;
                double dFraction = 0;
                double dScale = 0.1;
                // Nine digits are more than a millisecond needs. "250" adds 0.2 and 0.05 and gives
                // 250 ms.
                for (size_t n = 0; n < svDigits.size() && n < 9; ++n, dScale /= 10)
                    dFraction += (svDigits[n] - u'0') * dScale;
                // Rounding can give 1000, as for ".9996". That is no error: the sum below counts
                // it as one more second.
                nMs = std::llround(dFraction * 1000);
                i += 2;
            }
        }
    }
    if (IsMeridiem(i)) {
        const int nMeridiem = MeridiemFromName(m_aTokens[i].m_sv);
        if (nHour < 1 || nHour > 12)
            return false;
        // The remainder turns 12 into 0 before the half day is added: 12 AM is 0, 12 PM is 12 and
        // 2 PM is 14.
        nHour = (nHour % 12) + (nMeridiem == 2 ? 12 : 0);
        ++i;
    } else if (!bMinutes) {
        return false;
    }
    // Stricter than the feed parser: hour 24 and second 60 are rejected here.
    if (nHour > 23 || nMinute > 59 || nSecond > 59)
        return false;
    m_nMsOfDay = ((nHour * 60 + nMinute) * 60 + nSecond) * 1000 + nMs;
    // A zone word or a numeric offset may follow the time.
    if (const SToken* p = At(i); p && p->m_eKind == EToken::Word) {
        if (std::optional<int> nZone = ZoneFromName(p->m_sv)) {
            if (m_bZone)
                return false;
            m_bZone = true;
            m_nZoneMinutes = *nZone;
            ++i;
        }
    }
    // Directly after a time or its zone, a plus or dash with a number is read as an offset and not
    // as a date separator.
    if ((IsSep(i, u'+') || IsSep(i, u'-')) && IsNumber(i + 1))
        return ReadOffset(i);
    return true;
}

// "+hhmm", "+hh" or "+hh:mm", added to a zone word's offset ("GMT+0100").
bool CDateParser::ReadOffset(size_t& i)
{
    const int nSign = m_aTokens[i].m_chSeparator == u'-' ? -1 : 1;
    const SToken& number = m_aTokens[i + 1];
    int64_t nHours = 0;
    int64_t nMinutes = 0;
    // The length decides, not the value, since "0530" has the value 530: 530 / 100 is 5 hours and
    // 530 % 100 is 30 minutes, together 330.
    if (number.m_sv.size() == 4) {
        nHours = number.m_nValue / 100;
        nMinutes = number.m_nValue % 100;
        i += 2;
    } else if (number.m_sv.size() <= 2) {
        nHours = number.m_nValue;
        i += 2;
        // After a one- or two-digit hour, a colon with a number must bring exactly two digits of
        // minutes, as in "-05:00".
        if (IsSep(i, u':') && IsNumber(i + 1)) {
            if (m_aTokens[i + 1].m_sv.size() != 2)
                return false;
            nMinutes = m_aTokens[i + 1].m_nValue;
            i += 2;
        }
    } else {
        return false;
    }
    if (nHours > 14 || nMinutes > 59)
        return false;
    m_bZone = true;
    m_nZoneMinutes += nSign * static_cast<int>(nHours * 60 + nMinutes);
    return true;
}

// Stores a number without deciding whether it is day, month or year. More than four digits, or a
// fourth number, cannot belong to a date.
bool CDateParser::ReadNumber(size_t& i)
{
    const SToken& token = m_aTokens[i];
    if (token.m_sv.size() > 4 || m_aNumbers.size() >= 3)
        return false;
    SDateNumber number;
    number.m_nValue = token.m_nValue;
    number.m_nDigits = static_cast<int>(token.m_sv.size());
    number.m_bAfterMonth = m_nMonthWord != 0;
    ++i;
    // "5th": the suffix must touch the number.
    if (const SToken* p = At(i); p && p->m_eKind == EToken::Word && !p->m_bSpaceBefore && IsOrdinalSuffix(p->m_sv))
        ++i;
    // Looked up after the ordinal ending has been passed, so the separator is the one behind "5th"
    // as a whole.
    if (const SToken* p = At(i); p && p->m_eKind == EToken::Separator)
        number.m_chSeparatorAfter = p->m_chSeparator;
    m_aNumbers.push_back(number);
    return true;
}

bool CDateParser::Run(CDateTime& date)
{
    size_t i = 0;
    while (i < m_aTokens.size()) {
        const SToken& token = m_aTokens[i];
        // Separators are passed over here. Where one carries meaning, the reader of the number
        // before it has already looked at it.
        if (token.m_eKind == EToken::Separator) {
            ++i;
            continue;
        }
        if (token.m_eKind == EToken::Number) {
            // Times are recognised before plain numbers, otherwise the "14" of "14:30" or the "2"
            // of "2 pm" would be stored as part of the date.
            const bool bTime = StartsTime(i) || IsMeridiem(i + 1);
            if (!(bTime ? ReadTime(i) : ReadNumber(i)))
                return false;
            continue;
        }
        if (const int nMonth = MonthFromName(token.m_sv)) {
            if (m_nMonthWord)
                return false;
            m_nMonthWord = nMonth;
        } else if (IsWeekdayName(token.m_sv)) {
            if (m_bWeekday)
                return false;
            m_bWeekday = true;
        } else if (std::optional<int> nZone = ZoneFromName(token.m_sv)) {
            if (m_bZone)
                return false;
            m_bZone = true;
            m_nZoneMinutes = *nZone;
            ++i;
            if ((IsSep(i, u'+') || IsSep(i, u'-')) && IsNumber(i + 1) && !ReadOffset(i))
                return false;
            continue;
        } else if (!(EqualsNoCaseUnits(token.m_sv, u"T") && StartsTime(i + 1))) {
            return false;
        }
        ++i;
    }

    int64_t nSerial = 0;
    // A weekday or a zone alone is neither a date nor a time and fails below. A time alone is
    // accepted and keeps serial 0.
    const bool bDate = !m_aNumbers.empty() || m_nMonthWord != 0;
    if (bDate && !ResolveDate(nSerial))
        return false;
    if (!bDate && !m_bTime)
        return false;
    // Subtracting the offset gives UTC: 14:30 at +01:00 becomes 13:30. The result may be negative
    // or go past the day, so the finished value is checked with Split before date is written.
    const int64_t nMs = m_nMsOfDay - static_cast<int64_t>(m_nZoneMinutes) * 60000;
    const CDateTime result(Join(nSerial, nMs));
    SSplit split;
    if (!Split(result.GetValue(), 1, split))
        return false;
    date = result;
    return true;
}

// Two-digit years turn at 26: "25" is 2025 and "26" is 1926. The -1 is caught by the range check
// at the end of ResolveDate.
int64_t FullYear(const SDateNumber& number)
{
    if (number.m_nDigits <= 2)
        return number.m_nValue < 26 ? 2000 + number.m_nValue : 1900 + number.m_nValue;
    // "0024" is not a two-digit year.
    return number.m_nValue >= 100 ? number.m_nValue : -1;
}

// More than two digits or a value above 31 cannot be a day. "24" can, so "Mar 24" is the 24th of
// March in the current year.
bool IsYearLike(const SDateNumber& number)
{
    return number.m_nDigits >= 3 || number.m_nValue > 31;
}

// Gives the collected numbers their meaning, from the month name if there was one and otherwise
// from the order. Nothing is checked along the way; every result passes the one range test at the
// end, and nSerial is written only after it.
bool CDateParser::ResolveDate(int64_t& nSerial) const
{
    int64_t nYear = -1;
    int64_t nMonth = m_nMonthWord;
    int64_t nDay = 1;
    const size_t nCount = m_aNumbers.size();
    auto currentYear = [] { return static_cast<int64_t>(GetLocalTimeAsDate().GetYear()); };

    if (m_nMonthWord) {
        if (nCount == 0)
            return false;
        const SDateNumber& a = m_aNumbers[0];
        if (nCount == 1) {
            // "March 2024" keeps day 1, while "Mar 5" takes the current year.
            if (IsYearLike(a)) {
                nYear = FullYear(a);
            } else {
                nYear = currentYear();
                nDay = a.m_nValue;
            }
        } else if (nCount == 2) {
            const SDateNumber& b = m_aNumbers[1];
            // The year comes first only when the first number must be a year and the second need
            // not be: "2024 Mar 5". Otherwise the day comes first, so "5 Mar 24" is the 5th in
            // 2024.
            if (IsYearLike(a) && !IsYearLike(b)) {
                nYear = FullYear(a);
                nDay = b.m_nValue;
            } else {
                nDay = a.m_nValue;
                nYear = FullYear(b);
            }
        } else {
            return false;
        }
    } else {
        // A single number without a month name says too little. That is why ParseYearOrDate tries
        // a bare year itself.
        if (nCount < 2)
            return false;
        const SDateNumber& a = m_aNumbers[0];
        const SDateNumber& b = m_aNumbers[1];
        // The locale's order is only the default. A first number that must be a year overrides it,
        // and failing that a dot after the first number does, so "2024/3/5" and "05.03.2024" read
        // the same in every locale.
        EOrder eOrder = GetLocaleNames().m_eOrder;
        if (IsYearLike(a))
            eOrder = EOrder::YearMonthDay;
        else if (a.m_chSeparatorAfter == u'.')
            eOrder = EOrder::DayMonthYear;
        if (nCount == 2) {
            // The second test matters in a year-first locale: "3/5" has no year there and goes to
            // the other branch, as month 3, day 5.
            if (eOrder == EOrder::YearMonthDay && IsYearLike(a)) {
                nYear = FullYear(a); // "2024-03": the first of the month
                nMonth = b.m_nValue;
            } else {
                nYear = currentYear();
                nMonth = eOrder == EOrder::DayMonthYear ? b.m_nValue : a.m_nValue;
                nDay = eOrder == EOrder::DayMonthYear ? a.m_nValue : b.m_nValue;
            }
        } else {
            const SDateNumber& c = m_aNumbers[2];
            switch (eOrder) {
            case EOrder::YearMonthDay:
                // In a year-first locale a short year works too: "24/3/5" is 5 March 2024.
                nYear = FullYear(a);
                nMonth = b.m_nValue;
                nDay = c.m_nValue;
                break;
            case EOrder::DayMonthYear:
                nDay = a.m_nValue;
                nMonth = b.m_nValue;
                nYear = FullYear(c);
                break;
            case EOrder::MonthDayYear:
                nMonth = a.m_nValue;
                nDay = b.m_nValue;
                nYear = FullYear(c);
                break;
            }
        }
        // "25/12/2024" under a month-first locale is still Christmas.
        if (eOrder != EOrder::YearMonthDay && nMonth > 12 && nDay >= 1 && nDay <= 12)
            std::swap(nMonth, nDay);
    }
    // DaysInMonth is asked only after the month has been found to be in range, so the order of
    // these conditions matters.
    if (nYear < 100 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 ||
        nDay > DaysInMonth(nYear, static_cast<int>(nMonth)))
        return false;
    nSerial = SerialFromCivil(nYear, static_cast<int>(nMonth), static_cast<int>(nDay));
    return true;
}

// The leading integer of a piece: digits only; 0 when there are none.
int64_t LeadingDigits(std::u16string_view sv)
{
    int64_t nValue = 0;
    for (char16_t ch : sv) {
        if (ch < u'0' || ch > u'9')
            break;
        if (nValue < INT_MAX)
            nValue = nValue * 10 + (ch - u'0');
    }
    return nValue;
}

} // namespace

// Returns 1 for success and 0 for failure. The output is reset first, so after a failure it holds
// a default date and not its earlier value, unlike with ParseInternetDate. Empty or blank text
// yields no tokens and fails.
int CDateTime::Parse(const CWString& strText, CDateTime& date)
{
    date = CDateTime();
    std::vector<SToken> aTokens;
    if (!Tokenize(strText.View(), aTokens) || aTokens.empty())
        return 0;
    CDateParser parser(std::move(aTokens));
    return parser.Run(date) ? 1 : 0;
}

// A failure shows only as a default date; a caller that must tell the two apart needs the other
// overload.
CDateTime CDateTime::Parse(const CWString& strText)
{
    CDateTime date;
    Parse(strText, date);
    return date;
}

// Returns 1 to 12, or 0 when the text is no month name. The text is not trimmed, so a blank around
// the name prevents a match.
int ParseMonthName(const CWString& strText)
{
    return MonthFromName(strText.View());
}

// Takes exactly two or four digits and nothing else. 0 means that no year was read.
int ParseYear(const CWString& strText)
{
    const std::u16string_view sv = strText.View();
    if (sv.size() != 2 && sv.size() != 4)
        return 0;
    int nValue = 0;
    for (char16_t ch : sv) {
        if (ch < u'0' || ch > u'9')
            return 0;
        nValue = nValue * 10 + (ch - u'0');
    }
    if (sv.size() == 4 || nValue == 0)
        return nValue;
    nValue += 2000;
    // The same turning point as in FullYear: "25" stays 2025, while "26" becomes 2026 and then
    // 1926. The two must be changed together.
    return nValue > 2025 ? nValue - 100 : nValue;
}

CWString ParseDateText(const CWString& strText)
{
    return CDateTime::Parse(strText).ToLibraryText();
}

CDateTime ParseYearOrDate(const CWString& strText)
{
    const int nYear = ParseYear(strText);
    // A bare year has to be caught before Parse, which rejects a lone number; it stands for 1
    // January of that year.
    if (nYear == 0)
        return CDateTime::Parse(strText);
    CDateTime date;
    date.SetParts(nYear, 1, 1);
    return date;
}

// Fields split at ':' from the right: seconds, minutes, then the rest as hours. A text of
// digits alone is a count of seconds, so "3600" is an hour rather than 36 minutes.
int ParseDurationSeconds(const CWString& strText)
{
    std::u16string_view sv = strText.View();
    bool bNegative = false;
    if (!sv.empty() && sv.front() == u'-') {
        bNegative = true;
        sv.remove_prefix(1);
    }
    int64_t anFields[3] = {0, 0, 0}; // seconds, minutes, hours
    for (int nField = 0; nField < 3 && !sv.empty(); ++nField) {
        // The third field takes all that is left without looking for another colon, so of
        // "1:2:3:4" the hours are read from "1:2" and come to 1.
        const size_t nColon = nField < 2 ? sv.rfind(u':') : std::u16string_view::npos;
        const std::u16string_view svPiece = nColon == std::u16string_view::npos ? sv : sv.substr(nColon + 1);
        anFields[nField] = LeadingDigits(svPiece);
        sv = nColon == std::u16string_view::npos ? std::u16string_view() : sv.substr(0, nColon);
    }
    const int64_t nTotal = anFields[2] * kSecondsPerHour + anFields[1] * kSecondsPerMinute + anFields[0];
    // Limited before the sign is applied: -INT_MAX still fits an int, so both directions end at
    // the same size.
    const int64_t nClamped = nTotal > INT_MAX ? INT_MAX : nTotal;
    return static_cast<int>(bNegative ? -nClamped : nClamped);
}
