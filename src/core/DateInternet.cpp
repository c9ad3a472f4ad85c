// Dates of feeds and guides as their writers write them: RFC 822 ("Wed, 02 Oct 2002 13:00:00
// GMT", also with a two-digit year, no seconds, asctime order, named or military zones) and
// ISO 8601 ("2003-12-13T18:30:02.25+01:00", "20031213T183002Z", a bare year or month).

#include "core/DateTime.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/CharCase.h"
#include "core/DateTimeDetail.h"

using namespace DateTimeDetail;

namespace {

// Only ASCII digits count, which is what lets DateNumber turn a unit into its value by subtracting
// u'0'.
bool IsDateDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}

bool IsZoneLetter(char16_t ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

// Empty text is not a number, so an empty piece such as the one after a trailing colon or dash is
// rejected by the callers that test with this.
bool AllDateDigits(std::u16string_view sv)
{
    return !sv.empty() && std::all_of(sv.begin(), sv.end(), IsDateDigit);
}

// Expects text that already passed a digit test and does not guard against overflow: the callers
// here pass at most four digits. Empty text gives 0.
int DateNumber(std::u16string_view sv)
{
    int nValue = 0;
    for (const char16_t ch : sv)
        nValue = nValue * 10 + (ch - u'0');
    return nValue;
}

// The first three units folded as EqualsNoCaseUnits folds them, side by side in one number:
// once, not once per name, and held against each name in one comparison.
constexpr uint64_t FoldedThreeKey(char16_t a, char16_t b, char16_t c)
{
    // Each unit takes its own 16 bits, so two keys are equal exactly when all three units are. The
    // units are widened to 64 bits before shifting, because a shift by 32 on a plain int would be
    // undefined.
    return (uint64_t{a} << 32) | (uint64_t{b} << 16) | c;
}

// Reads three units without a check, so a caller must make sure of the length first, as both
// callers below do.
uint64_t FoldedThree(std::u16string_view sv)
{
    return FoldedThreeKey(ToLowerUnit(sv[0]), ToLowerUnit(sv[1]), ToLowerUnit(sv[2]));
}

// Compares only the first three letters, so "Oct", "Sept" and "october" all match, and so does a
// longer word that merely begins like a month. Returns 1 to 12, or 0 for no month.
int EnglishMonth(std::u16string_view sv)
{
    static constexpr uint64_t kMonths[] = {
        FoldedThreeKey(u'j', u'a', u'n'), FoldedThreeKey(u'f', u'e', u'b'), FoldedThreeKey(u'm', u'a', u'r'),
        FoldedThreeKey(u'a', u'p', u'r'), FoldedThreeKey(u'm', u'a', u'y'), FoldedThreeKey(u'j', u'u', u'n'),
        FoldedThreeKey(u'j', u'u', u'l'), FoldedThreeKey(u'a', u'u', u'g'), FoldedThreeKey(u's', u'e', u'p'),
        FoldedThreeKey(u'o', u'c', u't'), FoldedThreeKey(u'n', u'o', u'v'), FoldedThreeKey(u'd', u'e', u'c')};
    if (sv.size() < 3)
        return 0;
    const uint64_t nFolded = FoldedThree(sv);
    for (int i = 0; i < 12; ++i) {
        if (nFolded == kMonths[i])
            return i + 1;
    }
    return 0;
}

// Matches on the first three letters like EnglishMonth. The day is only recognised so that it can
// be passed over; it is not checked against the date.
bool IsEnglishWeekday(std::u16string_view sv)
{
    static constexpr uint64_t kDays[] = {FoldedThreeKey(u's', u'u', u'n'), FoldedThreeKey(u'm', u'o', u'n'),
                                         FoldedThreeKey(u't', u'u', u'e'), FoldedThreeKey(u'w', u'e', u'd'),
                                         FoldedThreeKey(u't', u'h', u'u'), FoldedThreeKey(u'f', u'r', u'i'),
                                         FoldedThreeKey(u's', u'a', u't')};
    if (sv.size() < 3)
        return false;
    return std::find(std::begin(kDays), std::end(kDays), FoldedThree(sv)) != std::end(kDays);
}

// "+hhmm", "+hh:mm", "+hh" after a zone word or alone.
bool ReadNumericOffset(std::u16string_view sv, int& nMinutes)
{
    // A sign with nothing after it is no offset; the length test also guards the read of sv[0].
    if (sv.size() < 2 || (sv[0] != u'+' && sv[0] != u'-'))
        return false;
    const int nSign = sv[0] == u'-' ? -1 : 1;
    std::u16string strDigits;
    for (size_t i = 1; i < sv.size(); ++i) {
        // A colon is accepted only at index 3, right after two hour digits: "+01:00" gathers
        // "0100", while "+1:00" stops at the digit test below and fails.
        if (sv[i] == u':' && i == 3)
            continue;
        if (!IsDateDigit(sv[i]))
            return false;
        strDigits += sv[i];
    }
    // One or two digits are hours alone and four are hours and minutes. Three digits could be
    // split two ways and are rejected.
    if (strDigits.size() != 1 && strDigits.size() != 2 && strDigits.size() != 4)
        return false;
    const int nHours = DateNumber(std::u16string_view(strDigits).substr(0, std::min<size_t>(2, strDigits.size())));
    const int nMins = strDigits.size() == 4 ? DateNumber(std::u16string_view(strDigits).substr(2)) : 0;
    if (nHours > 14 || nMins > 59)
        return false;
    // The sign covers hours and minutes together: "-0530" gives -(5 * 60 + 30) = -330. The output
    // is written only here, so a failed call leaves it as it was.
    nMinutes = nSign * (nHours * 60 + nMins);
    return true;
}

// The parts as written, before the zone is applied. The defaults fill in what a short form omits:
// "2003" becomes 1 January 2003 at 00:00 UTC. Year 0 lies outside the range MakeDate accepts, so a
// year that was never set cannot pass. Zone minutes are positive east of UTC.
struct SCivil {
    int nYear = 0;
    int nMonth = 1;
    int nDay = 1;
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
    int nMs = 0;
    int nZoneMinutes = 0;
};

// The last step of all three parsers: checks the ranges, moves the time to UTC and writes the
// date. Nothing is written on failure, so a caller can try another parser with the same output.
bool MakeDate(const SCivil& c, CDateTime& date)
{
    // February has 29 here and the leap year is tested separately below. The month is checked
    // before it is used as an index, so that order of conditions has to stay.
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Hour 24 and second 60 are let through on purpose: ReadClock admits 24 only as 24:00:00, and
    // a leap second is brought down to 59 further on.
    if (c.nYear < 100 || c.nYear > 9999 || c.nMonth < 1 || c.nMonth > 12 || c.nDay < 1 ||
        c.nDay > kDays[c.nMonth - 1] || c.nHour > 24 || c.nMinute > 59 || c.nSecond > 60)
        return false;
    const bool bLeap = (c.nYear % 4 == 0 && c.nYear % 100 != 0) || c.nYear % 400 == 0;
    if (c.nMonth == 2 && c.nDay == 29 && !bLeap)
        return false;
    // A leap second is the last second of its minute.
    const int64_t nMs = ((c.nHour * 60LL + c.nMinute) * 60 + std::min(c.nSecond, 59)) * 1000 + c.nMs -
                        c.nZoneMinutes * 60000LL;
    // The milliseconds may be negative or reach past the day, and Join receives them that way:
    // 00:30 at +01:00 is -30 minutes, or -1800000 ms, which belongs to the evening before.
    const double dValue = Join(SerialFromCivil(c.nYear, c.nMonth, c.nDay), nMs);
    // Only a zone can move a day of the first or the last year out of the range of dates.
    SSplit split;
    if ((c.nYear == 100 || c.nYear == 9999) && !Split(dValue, 1, split))
        return false;
    date = CDateTime(dValue);
    return true;
}

// "hh:mm[:ss[.fff]]"
bool ReadClock(std::u16string_view sv, SCivil& c)
{
    // The parts are views into sv, so nothing is copied while splitting. On failure c may already
    // hold a fraction; the callers then give up on that c.
    std::array<std::u16string_view, 3> aParts;
    size_t nParts = 0;
    size_t nStart = 0;
    for (size_t i = 0; i <= sv.size(); ++i) {
        // The end of the text closes the last part just as a colon does. A fourth part makes the
        // text no clock.
        if (i == sv.size() || sv[i] == u':') {
            if (nParts == aParts.size())
                return false;
            aParts[nParts++] = sv.substr(nStart, i - nStart);
            nStart = i + 1;
        }
    }
    if (nParts < 2)
        return false;
    // Without seconds a literal "0" stands in, so the digit checks below need no special case.
    std::u16string_view svSeconds = nParts == 3 ? aParts[2] : std::u16string_view(u"0");
    const size_t nDot = std::find_if(svSeconds.begin(), svSeconds.end(),
                                     [](char16_t ch) { return ch == u'.' || ch == u','; }) -
                        svSeconds.begin();
    if (nDot != svSeconds.size()) {
        const std::u16string_view svFraction = svSeconds.substr(nDot + 1);
        if (!AllDateDigits(svFraction))
            return false;
        // Keeps three digits and pads with zeros on the right: "25" becomes "250", so .25 is 250
        // ms, and "1239" becomes 123 ms, cut off rather than rounded.
        std::u16string strMs(svFraction.substr(0, 3));
        strMs.resize(3, u'0');
        c.nMs = DateNumber(strMs);
        svSeconds = svSeconds.substr(0, nDot);
    }
    for (const std::u16string_view svPart : {aParts[0], aParts[1], svSeconds}) {
        // One or two digits per part, so "9:05" is fine, while an empty part, as in "13::00", or a
        // longer one is rejected.
        if (!AllDateDigits(svPart) || svPart.size() > 2)
            return false;
    }
    c.nHour = DateNumber(aParts[0]);
    c.nMinute = DateNumber(aParts[1]);
    c.nSecond = DateNumber(svSeconds);
    // Hour 24 is midnight at the end of the day and is valid only with zero minutes and seconds.
    // Minutes and seconds above their range are left for MakeDate to reject.
    return c.nHour < 24 || (c.nHour == 24 && c.nMinute == 0 && c.nSecond == 0);
}

// A zone word with an optional offset ("GMT+0100", "Etc/GMT"), or an offset alone.
bool ReadZone(std::u16string_view sv, int& nMinutes)
{
    if (sv.size() > 4 && EqualsNoCaseUnits(sv.substr(0, 4), u"etc/"))
        sv.remove_prefix(4);
    // The leading letters form the zone word and whatever follows must be an offset. "GMT+0100"
    // gives base 0 plus 60; "+0100" has no word and starts from base 0.
    size_t nWord = 0;
    while (nWord < sv.size() && IsZoneLetter(sv[nWord]))
        ++nWord;
    int nBase = 0;
    if (nWord > 0 && !FindInternetZone(sv.substr(0, nWord), nBase))
        return false;
    if (nWord == sv.size()) {
        nMinutes = nBase;
        // Reached with no letters only when the text is empty, which is no zone.
        return nWord > 0;
    }
    int nOffset = 0;
    if (!ReadNumericOffset(sv.substr(nWord), nOffset))
        return false;
    nMinutes = nBase + nOffset;
    return true;
}

// The words of a date, without allocating: a date has a handful, and more than this many is
// no date.
struct SDateWords {
    std::array<std::u16string_view, 16> aWords;
    size_t nCount = 0;
    // Set in place of writing past the array. The reader must test it, since nCount alone looks
    // the same for sixteen words and for more.
    bool bOverflow = false;

    void Add(std::u16string_view svWord)
    {
        if (nCount == aWords.size())
            bOverflow = true;
        else
            aWords[nCount++] = svWord;
    }
};

// Words between blanks, commas and tabs; "02-Oct-2002" counts as three words.
void SplitDateWords(std::u16string_view sv, SDateWords& words)
{
    size_t i = 0;
    while (i < sv.size()) {
        while (i < sv.size() && (sv[i] == u' ' || sv[i] == u',' || sv[i] == u'\t'))
            ++i;
        // The word's first dash and whether it holds a colon are seen on the way.
        const size_t nStart = i;
        size_t nDash = std::u16string_view::npos;
        bool bColon = false;
        for (; i < sv.size() && sv[i] != u' ' && sv[i] != u',' && sv[i] != u'\t'; ++i) {
            // The position is counted from the start of the word, so 0 means the word begins with
            // the dash, as the offset "-0500" does.
            if (sv[i] == u'-' && nDash == std::u16string_view::npos)
                nDash = i - nStart;
            bColon = bColon || sv[i] == u':';
        }
        if (i == nStart)
            continue;
        const std::u16string_view svWord = sv.substr(nStart, i - nStart);
        // Only a word that begins with a digit and holds no colon is split at its dashes. That
        // keeps "-0500", "GMT-0500" and "13:00:00-0500" whole, since their dash is a sign.
        if (nDash == std::u16string_view::npos || nDash == 0 || !IsDateDigit(svWord[0]) || bColon) {
            words.Add(svWord);
            continue;
        }
        size_t nPart = 0;
        // Two dashes in a row or a dash at the end add an empty word. No branch of ParseRfc822
        // accepts one, so such a text is rejected there.
        for (size_t j = 0; j <= svWord.size(); ++j) {
            if (j == svWord.size() || svWord[j] == u'-') {
                words.Add(svWord.substr(nPart, j - nPart));
                nPart = j + 1;
            }
        }
    }
}

// Day, month name, year, clock and zone in any of the orders RFC 822 writers use.
bool ParseRfc822(std::u16string_view sv, CDateTime& date)
{
    SDateWords words;
    SplitDateWords(sv, words);
    if (words.bOverflow)
        return false;
    const std::span<const std::u16string_view> aWords(words.aWords.data(), words.nCount);
    SCivil c;
    bool bDay = false;
    bool bYear = false;
    bool bClock = false;
    bool bZone = false;
    // Overrides the default of January, because here 0 marks that no month name has been seen and
    // the final test relies on it.
    c.nMonth = 0;
    for (size_t i = 0; i < aWords.size(); ++i) {
        const std::u16string_view svWord = aWords[i];
        if (!svWord.empty() && IsDateDigit(svWord[0]) && svWord.find(u':') != std::u16string_view::npos) {
            // A clock may carry its offset without a blank ("13:00:00+0100").
            const size_t nSign = svWord.find_first_of(u"+-");
            if (bClock || !ReadClock(svWord.substr(0, nSign), c))
                return false;
            bClock = true;
            if (nSign != std::u16string_view::npos) {
                if (bZone || !ReadNumericOffset(svWord.substr(nSign), c.nZoneMinutes))
                    return false;
                bZone = true;
            }
        } else if (AllDateDigits(svWord)) {
            // The first number of one or two digits is the day, the next one of two or four digits
            // the year. "02 Oct 02" is therefore 2 October 2002, and "Oct 2 13:00:00 2002" works
            // as well.
            if (!bDay && svWord.size() <= 2) {
                c.nDay = DateNumber(svWord);
                bDay = true;
            } else if (!bYear && (svWord.size() == 4 || svWord.size() == 2)) {
                c.nYear = DateNumber(svWord);
                if (svWord.size() == 2)
                    c.nYear += c.nYear < 90 ? 2000 : 1900;
                bYear = true;
            } else {
                return false;
            }
        } else if (const int nMonth = c.nMonth == 0 ? EnglishMonth(svWord) : 0; nMonth != 0) {
            c.nMonth = nMonth;
        } else if (!bClock && IsEnglishWeekday(svWord)) {
            continue;
        } else if (!bZone && bClock && ReadZone(svWord, c.nZoneMinutes)) {
            bZone = true;
        } else {
            return false;
        }
    }
    return bDay && bYear && c.nMonth != 0 && MakeDate(c, date);
}

// The form nearly every feed writes ("Wed, 02 Oct 2002 13:00:00 GMT", "2 Oct 2002 13:00 +0100"),
// read in its one order without splitting it into words; false for any other form (which
// ParseRfc822 then reads, to the same date for this one).
bool ParseCommonRfc822(std::u16string_view sv, CDateTime& date)
{
    // Removes exactly a three-letter weekday, comma and blank. A full name such as "Wednesday," is
    // left for ParseRfc822.
    if (sv.size() > 5 && sv[3] == u',' && sv[4] == u' ' && IsEnglishWeekday(sv.substr(0, 3)))
        sv.remove_prefix(5);
    std::array<std::u16string_view, 5> aWords; // day, month, year, clock, zone
    for (std::u16string_view& svWord : aWords) {
        const size_t nBlank = sv.find(u' ');
        svWord = sv.substr(0, nBlank);
        // Too few words or two blanks in a row leave an empty word and end the attempt. It also
        // makes reading the first unit of the clock below valid.
        if (svWord.empty())
            return false;
        sv = nBlank == std::u16string_view::npos ? std::u16string_view() : sv.substr(nBlank + 1);
    }
    const auto fnIsClockUnit = [](char16_t ch) { return IsDateDigit(ch) || ch == u':'; };
    SCivil c;
    // Text left over after five words, a month of other than three letters, a two-digit year, or a
    // clock with a fraction or an attached offset all go to the general parser.
    if (!sv.empty() || aWords[0].size() > 2 || !AllDateDigits(aWords[0]) || aWords[1].size() != 3 ||
        aWords[2].size() != 4 || !AllDateDigits(aWords[2]) || !IsDateDigit(aWords[3][0]) ||
        !std::all_of(aWords[3].begin(), aWords[3].end(), fnIsClockUnit) || AllDateDigits(aWords[4]))
        return false;
    c.nDay = DateNumber(aWords[0]);
    c.nMonth = EnglishMonth(aWords[1]);
    c.nYear = DateNumber(aWords[2]);
    return c.nMonth != 0 && ReadClock(aWords[3], c) && ReadZone(aWords[4], c.nZoneMinutes) && MakeDate(c, date);
}

// "YYYY[-MM[-DD]][Thh:mm[:ss[.fff]]][zone]" and the compact form without dashes and colons.
bool ParseIso8601(std::u16string_view sv, CDateTime& date)
{
    // The first T or blank ends the date, so "2003-12-13 18:30" reads like the form with T.
    size_t nTime = sv.find_first_of(u"Tt ");
    std::u16string_view svDate = sv.substr(0, nTime);
    std::u16string_view svRest = nTime == std::u16string_view::npos ? std::u16string_view() : sv.substr(nTime + 1);
    SCivil c;
    // Eight digits without dashes are the compact date: "20031213" splits into 2003, 12 and 13.
    if (svDate.size() == 8 && AllDateDigits(svDate)) {
        c.nYear = DateNumber(svDate.substr(0, 4));
        c.nMonth = DateNumber(svDate.substr(4, 2));
        c.nDay = DateNumber(svDate.substr(6, 2));
    } else {
        if (svDate.size() < 4 || !AllDateDigits(svDate.substr(0, 4)))
            return false;
        c.nYear = DateNumber(svDate.substr(0, 4));
        std::u16string_view svMore = svDate.substr(4);
        // Fills the month and then the day, each from a dash and two digits, stopping early when
        // the text ends. "2003-12" leaves the day at its default of 1, and anything after the day
        // is an error.
        for (int* pPart : {&c.nMonth, &c.nDay}) {
            if (svMore.empty())
                break;
            if (svMore.size() < 3 || svMore[0] != u'-' || !AllDateDigits(svMore.substr(1, 2)))
                return false;
            *pPart = DateNumber(svMore.substr(1, 2));
            svMore.remove_prefix(3);
        }
        if (!svMore.empty())
            return false;
    }
    if (svRest.empty())
        return nTime == std::u16string_view::npos && MakeDate(c, date);
    // The zone: "Z", an offset, or a zone word after a blank.
    size_t nZone = svRest.find_first_of(u"Zz+- ");
    std::u16string_view svClock = svRest.substr(0, nZone);
    std::u16string_view svZone = nZone == std::u16string_view::npos ? std::u16string_view() : svRest.substr(nZone);
    while (!svZone.empty() && svZone[0] == u' ')
        svZone.remove_prefix(1);
    std::u16string strClock(svClock);
    // Rewrites a compact clock with colons so that ReadClock can read both forms: "183002.25"
    // becomes "18:30:02.25" and "1830" becomes "18:30". Five units fit neither length and fail in
    // ReadClock for want of a colon.
    if (svClock.find(u':') == std::u16string_view::npos && AllDateDigits(svClock.substr(0, svClock.find(u'.'))) &&
        (svClock.size() == 4 || svClock.size() >= 6)) {
        strClock = std::u16string(svClock.substr(0, 2)) + u":" + std::u16string(svClock.substr(2, 2));
        if (svClock.size() >= 6)
            strClock += u":" + std::u16string(svClock.substr(4));
    }
    if (!ReadClock(strClock, c))
        return false;
    // No zone at all leaves the offset at 0, so the time is taken as UTC.
    if (!svZone.empty() && !ReadZone(svZone, c.nZoneMinutes))
        return false;
    return MakeDate(c, date);
}

} // namespace

// Looks through the whole table before the single letters, so "Z" is found there as 0. Returns
// false for an unknown name and then leaves nMinutes untouched.
bool FindInternetZone(std::u16string_view svName, int& nMinutes)
{
    struct SZone {
        const char16_t* pszName;
        int nMinutes;
    };
    static constexpr SZone kZones[] = {
        {u"UT", 0},         {u"UTC", 0},        {u"GMT", 0},       {u"Z", 0},          {u"WET", 0},
        {u"WEST", 60},      {u"BST", 60},       {u"CET", 60},      {u"CEST", 120},     {u"MET", 60},
        {u"MEST", 120},     {u"EET", 120},      {u"EEST", 180},    {u"MSK", 180},      {u"EST", -5 * 60},
        {u"EDT", -4 * 60},  {u"ET", -5 * 60},   {u"CST", -6 * 60}, {u"CDT", -5 * 60},  {u"CT", -6 * 60},
        {u"MST", -7 * 60},  {u"MDT", -6 * 60},  {u"MT", -7 * 60},  {u"PST", -8 * 60},  {u"PDT", -7 * 60},
        {u"PT", -8 * 60},   {u"AST", -4 * 60},  {u"ADT", -3 * 60}, {u"AT", -4 * 60},   {u"AKST", -9 * 60},
        {u"AKDT", -8 * 60}, {u"HST", -10 * 60}, {u"JST", 9 * 60},  {u"AEST", 10 * 60}, {u"AEDT", 11 * 60},
        {u"NZST", 12 * 60}, {u"NZDT", 13 * 60},
    };
    for (const SZone& zone : kZones) {
        if (EqualsNoCaseUnits(svName, zone.pszName)) {
            nMinutes = zone.nMinutes;
            return true;
        }
    }
    // The military letters: A to I and K to M west of UTC, N to Y east, as RFC 822 readers take them.
    if (svName.size() == 1 && IsZoneLetter(svName[0])) {
        // Setting bit 0x20 lowers an ASCII letter, which the letter test above guarantees. "E"
        // then gives -(4 + 1) * 60 = -300, "M" -720 and "Y" +720; "J" falls in none of the ranges
        // and is no zone.
        const char16_t ch = static_cast<char16_t>(svName[0] | 0x20);
        if (ch >= u'a' && ch <= u'i')
            nMinutes = -(ch - u'a' + 1) * 60;
        else if (ch >= u'k' && ch <= u'm')
            nMinutes = -(ch - u'k' + 10) * 60;
        else if (ch >= u'n' && ch <= u'y')
            nMinutes = (ch - u'n' + 1) * 60;
        else
            return false;
        return true;
    }
    return false;
}

// Trims the text, then tries the parsers from the strictest form to the loosest. Only MakeDate
// writes the output, so date keeps its old value when this returns false.
bool ParseInternetDate(const CWString& strText, CDateTime& date)
{
    std::u16string_view sv = strText.View();
    while (!sv.empty() && (sv.front() == u' ' || sv.front() == u'\t' || sv.front() == u'\r' || sv.front() == u'\n'))
        sv.remove_prefix(1);
    while (!sv.empty() && (sv.back() == u' ' || sv.back() == u'\t' || sv.back() == u'\r' || sv.back() == u'\n'))
        sv.remove_suffix(1);
    if (sv.empty())
        return false;
    // Four leading digits suggest ISO 8601, but a failure there is not final: "2002 Oct 2" also
    // starts with a year and is then read by ParseRfc822.
    if (sv.size() >= 4 && AllDateDigits(sv.substr(0, 4)) && ParseIso8601(sv, date))
        return true;
    return ParseCommonRfc822(sv, date) || ParseRfc822(sv, date);
}
