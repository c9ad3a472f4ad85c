/*
 * Builds display texts from numbers and names by assembling UTF-16 strings and returning or
 * storing them as CWString. The size and clock formatters split off the sign first and work on an
 * unsigned magnitude, while the decimal duration forms keep the sign inside the printed number.
 * Words and number formats pass through Translate, so the hook must be set before the call for its
 * translation to appear. FormatDuration picks a form by length and hands over to FormatDuration2,
 * FormatCount or FillNumberFormat. CGroupedTextList gathers texts first and applies separators
 * only in Join.
 */
#include "core/TextFormat.h"

#include <charconv>
#include <string>
#include <unicode/uchar.h>

#include "core/Calendar.h"
#include "core/CharCase.h"
#include "core/CoreHooks.h"
#include "core/NumberText.h"

namespace {

// A year is 365 days flat, with no leap days.
constexpr int64_t kSecondsPerYear = 365 * kSecondsPerDay;

// Without a translation hook the text comes back unchanged, so the formatters also work before a
// hook is set.
CWString Translate(const CWString& strText)
{
    const SCoreHooks& hooks = GetCoreHooks();
    return hooks.pfnTranslate ? hooks.pfnTranslate(strText) : strText;
}

// The subtraction runs in unsigned arithmetic because negating the smallest int64_t would
// overflow; that value gives 2^63.
uint64_t Magnitude(int64_t n)
{
    return n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
}

// "%.Nf" in the "C" conventions.
std::u16string FixedText(double dValue, int nDecimals)
{
    // Room for the longest fixed double: a sign, 309 digits, the point and the one or two decimals
    // asked for here.
    char aBuffer[400];
    const auto result = std::to_chars(std::begin(aBuffer), std::end(aBuffer), dValue, std::chars_format::fixed,
                                      nDecimals);
    return std::u16string(aBuffer, result.ptr);
}

// The do loop runs at least once, so 0 gives "0". nMinDigits pads with zeros on the left: 5 with 2
// gives "05".
std::u16string UnsignedText(uint64_t n, int nMinDigits = 0)
{
    std::u16string str;
    do {
        str.insert(str.begin(), static_cast<char16_t>(u'0' + n % 10));
        n /= 10;
    } while (n != 0);
    if (static_cast<int>(str.size()) < nMinDigits)
        str.insert(0, static_cast<size_t>(nMinDigits) - str.size(), u'0');
    return str;
}

// The translated format with its one number placeholder filled in; a translation that lost
// the placeholder falls back to the English format so the number is never dropped.
CWString FillNumberFormat(const char16_t* pszFormat, const char16_t* pszPlaceholder, const std::u16string& strNumber)
{
    std::u16string str(Translate(CWString(pszFormat)).View());
    const std::u16string_view svPlaceholder(pszPlaceholder);
    size_t nPos = str.find(svPlaceholder);
    // The English format must itself contain the placeholder, since the replace below has no
    // further fallback.
    if (nPos == std::u16string::npos) {
        str = pszFormat;
        nPos = str.find(svPlaceholder);
    }
    str.replace(nPos, svPlaceholder.size(), strNumber);
    return CWString(str);
}

bool IsLetter(char16_t ch)
{
    return u_isalpha(ch);
}

} // namespace

CWString FormatByteSize(int64_t nBytes)
{
    const uint64_t nSize = Magnitude(nBytes);
    std::u16string str = nBytes < 0 ? u"-" : u"";
    // The unit is chosen from the exact byte count, before rounding: 1536 gives "1.5 KB", and
    // 1048575 stays below 2^20 and gives "1024.0 KB".
    if (nSize >= (uint64_t(1) << 30))
        str += FixedText(static_cast<double>(nSize) / double(uint64_t(1) << 30), 1) + u" GB";
    else if (nSize >= (uint64_t(1) << 20))
        str += FixedText(static_cast<double>(nSize) / double(uint64_t(1) << 20), 1) + u" MB";
    else if (nSize >= (uint64_t(1) << 10))
        str += FixedText(static_cast<double>(nSize) / double(uint64_t(1) << 10), 1) + u" KB";
    else
        str += UnsignedText(nSize) + u" bytes";
    return CWString(str);
}

CWString FormatDuration2(int64_t nSeconds, int nHourThreshold)
{
    const uint64_t nTotal = Magnitude(nSeconds);
    const uint64_t nHours = nTotal / kSecondsPerHour;
    std::u16string str = nSeconds < 0 ? u"-" : u"";
    // The test for zero or less comes first because a negative threshold cast to unsigned would
    // become huge. 3725 seconds give "01:02:05" with threshold 1 but "62:05" with threshold 2, as
    // the minutes then run past 59.
    if (nHourThreshold <= 0 || nHours >= static_cast<uint64_t>(nHourThreshold))
        str += UnsignedText(nHours, 2) + u":" + UnsignedText(nTotal / 60 % 60, 2) + u":" + UnsignedText(nTotal % 60, 2);
    else
        str += UnsignedText(nTotal / 60) + u":" + UnsignedText(nTotal % 60, 2);
    return CWString(str);
}

CWString FormatDuration(int64_t nSeconds, int nStyle)
{
    const uint64_t nTotal = Magnitude(nSeconds);
    if (nStyle == 1) {
        // Adding 30 before the division rounds half a minute up: 3570 seconds make 60 minutes and
        // so "1 hour", 7500 make "2 hours 5 minutes".
        const uint64_t nMinutes = (nTotal + 30) / 60;
        // The sign depends on the rounded value, so -20 seconds give "0 minutes" without a minus.
        CWString str = nSeconds < 0 && nMinutes != 0 ? CWString(u"-") : CWString();
        if (nMinutes < 60)
            return str + FormatCount(static_cast<int64_t>(nMinutes), u"minute", u"s");
        str += FormatCount(static_cast<int64_t>(nMinutes / 60), u"hour", u"s");
        if (nMinutes % 60 != 0)
            str += u" " + FormatCount(static_cast<int64_t>(nMinutes % 60), u"minute", u"s");
        return str;
    }
    // Kept signed, so the decimal forms below get their minus from the number itself; the
    // magnitude only selects the unit.
    const double dSeconds = static_cast<double>(nSeconds);
    if (nTotal < static_cast<uint64_t>(kSecondsPerDay))
        return FormatDuration2(nSeconds, 1);
    if (nTotal < static_cast<uint64_t>(2 * kSecondsPerDay))
        return FillNumberFormat(u"%.1f hours", u"%.1f", FixedText(dSeconds / kSecondsPerHour, 1));
    if (nTotal < static_cast<uint64_t>(kSecondsPerYear))
        return FillNumberFormat(u"%.1f days", u"%.1f", FixedText(dSeconds / kSecondsPerDay, 1));
    return FillNumberFormat(u"%.2f years", u"%.2f", FixedText(dSeconds / kSecondsPerYear, 2));
}

CWString FormatCount(int64_t nCount, const CWString& strNoun, const CWString& strPluralEnding, bool bTranslate)
{
    // Only exactly 1 takes the bare noun; 0 and -1 take the plural ending.
    CWString strWord = nCount == 1 ? strNoun : strNoun + strPluralEnding;
    if (bTranslate)
        strWord = Translate(strWord);
    return Int64ToText(nCount) + u" " + strWord;
}

CWString MakeNextNumberedName(const CWString& strName)
{
    const std::u16string_view sv = strName.View();
    // "Name (n)": a blank, "(", one to four digits, ")" at the end.
    if (sv.size() >= 4 && sv.back() == u')') {
        const size_t nOpen = sv.rfind(u'(');
        // The last unit is ")", so the "(" found lies at least one place before it and the
        // subtraction cannot wrap; "()" gives 0 digits.
        const size_t nDigits = nOpen == std::u16string_view::npos ? 0 : sv.size() - nOpen - 2;
        bool bNumbered = nOpen != std::u16string_view::npos && nOpen >= 1 && sv[nOpen - 1] == u' ' && nDigits >= 1 &&
                         nDigits <= 4;
        int nNumber = 0;
        // Stops at the first unit that is no digit. The limit of four digits keeps nNumber far
        // from overflow.
        for (size_t i = nOpen + 1; bNumbered && i < sv.size() - 1; ++i) {
            bNumbered = sv[i] >= u'0' && sv[i] <= u'9';
            nNumber = nNumber * 10 + (sv[i] - u'0');
        }
        if (bNumbered)
            return CWString(sv.substr(0, nOpen + 1)) + IntToText(nNumber + 1) + u")";
    }
    // Names without a usable number land here, so "Name (x)" becomes "Name (x) (2)". "Name (9999)"
    // becomes "Name (10000)", whose five digits lead here on the next call.
    return strName + u" (2)";
}

void MakePlural(CWString& strName)
{
    std::u16string str(strName.View());
    size_t nLast = str.size();
    // Steps back over trailing digits, blanks and signs, leaving nLast just past the last letter.
    // Letters are tested per UTF-16 unit, so halves of a surrogate pair are skipped too.
    while (nLast > 0 && !IsLetter(str[nLast - 1])) {
        if (str[nLast - 1] == u'\\')
            return;
        --nLast;
    }
    if (nLast == 0)
        return;
    const size_t nLetter = nLast - 1;
    size_t nWordStart = nLetter;
    while (nWordStart > 0 && IsLetter(str[nWordStart - 1]))
        --nWordStart;
    // This view points into str, so it must not be used once str has been changed.
    const std::u16string_view svWord(str.data() + nWordStart, nLast - nWordStart);
    if (EqualsNoCaseUnits(svWord, u"people"))
        return;
    if (EqualsNoCaseUnits(svWord, u"gallery")) {
        // Only the final "y" is replaced, and its case decides the case of the ending: "Gallery"
        // gives "Galleries", "GALLERY" gives "GALLERIES".
        str.replace(nLetter, 1, str[nLetter] == u'Y' ? u"IES" : u"ies");
        strName = CWString(str);
        return;
    }
    if (str[nLetter] == u's' || str[nLetter] == u'S')
        return;
    str.insert(nLast, 1, u's');
    strName = CWString(str);
}

CGroupedTextList::CGroupedTextList(const CWString& strGroupSeparator, const CWString& strLineSeparator)
    : m_strGroupSeparator(strGroupSeparator), m_strLineSeparator(strLineSeparator)
{
}

// Two calls in a row leave an empty group, which shows up as an empty line in Join.
void CGroupedTextList::NewGroup()
{
    m_aGroups.emplace_back();
}

void CGroupedTextList::Add(const CWString& strText)
{
    if (m_aGroups.empty())
        NewGroup();
    m_aGroups.back().push_back(strText);
}

CWString CGroupedTextList::Join() const
{
    CWString strResult;
    for (size_t nGroup = 0; nGroup < m_aGroups.size(); ++nGroup) {
        // Written by group position, not by content: groups {a, b}, {}, {c} with ", " and a line
        // break give "a, b", an empty line and "c".
        if (nGroup > 0)
            strResult += m_strLineSeparator;
        // Stays true until a non-empty text is written, so skipped texts leave no stray separator
        // at the front or in between.
        bool bFirst = true;
        for (const auto& strText : m_aGroups[nGroup]) {
            if (strText.IsEmpty())
                continue;
            if (!bFirst)
                strResult += m_strGroupSeparator;
            strResult += strText;
            bFirst = false;
        }
    }
    return strResult;
}
