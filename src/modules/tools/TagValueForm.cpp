#include "modules/tools/TagValueForm.h"

#include <taglib/tstringlist.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "core/DateTime.h"
#include "core/NumberText.h"
#include "core/Utf8.h"
#include "core/WString.h"

namespace {

// The library keeps decimals to five places: a tag value within half of the last of them reads
// as the same number.
constexpr double kDecimalTolerance = 0.5e-5 + 1e-12;

// TagLib keeps its text as UTF-16 units in wide characters, so the units are copied as they
// are, with no trip through UTF-8. As in our decoding, a lone surrogate becomes U+FFFD; a whole
// code point (a build that keeps those) becomes its pair.
void AppendTagText(std::u16string& str, const TagLib::String& text)
{
    str.reserve(str.size() + text.size());
    const wchar_t* pchText = text.toCWString();
    const size_t nLength = text.size();
    for (size_t i = 0; i < nLength; ++i) {
        const auto nCode = static_cast<uint32_t>(pchText[i]);
        const bool bHigh = nCode >= 0xD800 && nCode < 0xDC00;
        const bool bLow = nCode >= 0xDC00 && nCode < 0xE000;
        if (bHigh && i + 1 < nLength && pchText[i + 1] >= 0xDC00 && pchText[i + 1] < 0xE000) {
            str += static_cast<char16_t>(nCode);
            str += static_cast<char16_t>(pchText[++i]);
        } else if (bHigh || bLow || nCode > 0x10FFFF) {
            str += u'\xFFFD';
        } else if (nCode < 0x10000) {
            str += static_cast<char16_t>(nCode);
        } else {
            str += static_cast<char16_t>(0xD800 + ((nCode - 0x10000) >> 10));
            str += static_cast<char16_t>(0xDC00 + ((nCode - 0x10000) & 0x3FF));
        }
    }
}

std::u16string TextOf(const TagLib::String& text)
{
    std::u16string str;
    AppendTagText(str, text);
    return str;
}

// The whole text as a number; none when it is something else.
std::optional<double> NumberOf(const std::u16string& str)
{
    CWString strNumber(str);
    strNumber.Trim();
    int nEnd = 0;
    const double dValue = TextToDouble(strNumber, &nEnd);
    if (strNumber.IsEmpty() || nEnd != strNumber.GetLength())
        return std::nullopt;
    return dValue;
}

// "3/12" reads as "3"; the total is kept apart.
std::u16string NumberPart(const std::u16string& str)
{
    CWString strNumber(std::u16string_view(str).substr(0, str.find(u'/')));
    strNumber.Trim();
    return std::u16string(strNumber.View());
}

// "-6.50 dB" reads as "-6.5", the number as the library writes it; a text that is no number
// stays as it is.
std::u16string GainPart(const std::u16string& str)
{
    CWString strGain(str);
    strGain.Trim();
    if (strGain.GetLength() >= 2 && strGain.Right(2).CompareNoCase(u"dB") == 0) {
        strGain = strGain.Left(strGain.GetLength() - 2);
        strGain.Trim();
    }
    const std::optional<double> oGain = NumberOf(std::u16string(strGain.View()));
    return oGain ? std::u16string(DoubleToText(*oGain).View()) : std::u16string(strGain.View());
}

CDateTime DateOf(const std::u16string& str)
{
    CWString strText(str);
    strText.Trim();
    return ParseYearOrDate(strText);
}

bool IsYearText(const std::u16string& str)
{
    CWString strText(str);
    strText.Trim();
    return ParseYear(strText) != 0;
}

// The value that stands for the date: a tag may hold a date and its year both (APE's DATE and
// YEAR); the date wins.
std::u16string DateValueOf(const TagLib::StringList& aValues)
{
    std::optional<std::u16string> oYear;
    for (const TagLib::String& value : aValues) {
        std::u16string str = TextOf(value);
        if (!DateOf(str).IsValid())
            continue;
        if (!IsYearText(str))
            return str;
        if (!oYear)
            oYear = std::move(str);
    }
    return oYear ? *oYear : JoinValues(aValues);
}

// A year alone where the tag held a year (or nothing) and the date is that year's first day;
// otherwise the ISO date, with the time when it has one.
TagLib::String DateTagText(const std::u16string& strValue, const TagLib::StringList& aOld)
{
    const CDateTime date = DateOf(strValue);
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
    if (!date.GetParts(nYear, nMonth, nDay, nHour, nMinute, nSecond))
        return ToTagString(strValue);
    const bool bTime = nHour != 0 || nMinute != 0 || nSecond != 0;
    const bool bYearForm = aOld.isEmpty() || IsYearText(DateValueOf(aOld));
    char szText[32];
    if (bYearForm && !bTime && nMonth == 1 && nDay == 1)
        std::snprintf(szText, sizeof(szText), "%04d", nYear);
    else if (!bTime)
        std::snprintf(szText, sizeof(szText), "%04d-%02d-%02d", nYear, nMonth, nDay);
    else
        std::snprintf(szText, sizeof(szText), "%04d-%02d-%02dT%02d:%02d:%02d", nYear, nMonth, nDay, nHour, nMinute,
                      nSecond);
    return TagLib::String(szText, TagLib::String::UTF8);
}

// The "/total" of a number tag, with its slash; empty when there is none.
TagLib::String TotalPart(const TagLib::StringList& aValues)
{
    if (aValues.isEmpty())
        return TagLib::String();
    const TagLib::String& str = aValues.front();
    const int nSlash = str.find("/");
    return nSlash < 0 ? TagLib::String() : str.substr(nSlash);
}

// The number with the leading zeros the tag's number had ("02" stays two digits wide) and its
// total, unless the text gives one of its own.
TagLib::String NumberTagText(const std::u16string& strValue, const TagLib::StringList& aOld)
{
    if (strValue.find(u'/') != std::u16string::npos)
        return ToTagString(strValue);
    std::u16string strNumber = NumberPart(strValue);
    const std::u16string strOld = aOld.isEmpty() ? std::u16string() : NumberPart(TextOf(aOld.front()));
    const bool bDigits = !strNumber.empty() && strNumber.find_first_not_of(u"0123456789") == std::u16string::npos;
    if (bDigits && strOld.size() > strNumber.size() && strOld.front() == u'0')
        strNumber.insert(0, strOld.size() - strNumber.size(), u'0');
    return ToTagString(strNumber) + TotalPart(aOld);
}

// A gain that is a number, with two decimals and the unit; any other text as it is.
TagLib::String GainTagText(const std::u16string& strValue)
{
    const std::optional<double> oGain = NumberOf(strValue);
    if (!oGain)
        return ToTagString(strValue);
    return ToTagString((DoubleToText(*oGain, 2) + u" dB").View());
}

bool SameNumber(const std::u16string& strOld, const std::u16string& strValue, bool bWhole)
{
    const std::optional<double> oOld = NumberOf(strOld);
    const std::optional<double> oValue = NumberOf(strValue);
    if (!oOld || !oValue)
        return strOld == strValue;
    if (bWhole)
        return TruncateToInt64(*oOld) == TruncateToInt64(*oValue);
    return std::fabs(*oOld - *oValue) <= kDecimalTolerance;
}

// A tag that holds stars (1 to 5) rather than a percentage.
bool IsStarsForm(const TagLib::StringList& aValues)
{
    const std::optional<double> oValue = NumberOf(JoinValues(aValues));
    return oValue && *oValue >= 1 && *oValue <= 5;
}

std::u16string RatingTextOf(const TagLib::StringList& aValues)
{
    const int nStars = StarsOfRatingText(JoinValues(aValues));
    return nStars > 0 ? std::u16string(IntToText(nStars).View()) : std::u16string();
}

TagLib::String RatingTagText(const std::u16string& strValue, const TagLib::StringList& aOld)
{
    const std::optional<double> oStars = NumberOf(strValue);
    const int nStars = oStars ? std::clamp(static_cast<int>(std::lround(*oStars)), 0, 5) : 0;
    return TagLib::String::number(IsStarsForm(aOld) ? nStars : nStars * 20);
}

} // namespace

TagLib::String ToTagString(std::u16string_view sv)
{
    return TagLib::String(ToStandardUtf8(sv), TagLib::String::UTF8);
}

std::u16string JoinValues(const TagLib::StringList& aValues)
{
    std::u16string str;
    for (const TagLib::String& value : aValues) {
        if (!str.empty())
            str += kValueSeparator;
        AppendTagText(str, value);
    }
    return str;
}

int StarsOfRatingText(const std::u16string& strValue)
{
    const std::optional<double> oValue = NumberOf(strValue);
    if (!oValue || *oValue <= 0)
        return 0;
    if (*oValue <= 5)
        return static_cast<int>(std::lround(std::max(1.0, *oValue)));
    return std::clamp(static_cast<int>((std::min(*oValue, 100.0) + 10) / 20), 1, 5);
}

std::u16string FieldTextOf(ETagKind eKind, const TagLib::StringList& aValues)
{
    switch (eKind) {
    case ETagKind::Rating:
        return RatingTextOf(aValues);
    case ETagKind::Number:
        return NumberPart(JoinValues(aValues));
    case ETagKind::Gain:
        return GainPart(JoinValues(aValues));
    case ETagKind::Date:
        return DateValueOf(aValues);
    default:
        return JoinValues(aValues);
    }
}

bool ReadsAs(ETagKind eKind, const TagLib::StringList& aOld, const std::u16string& strValue)
{
    const std::u16string strOld = FieldTextOf(eKind, aOld);
    switch (eKind) {
    case ETagKind::Number:
        return SameNumber(strOld, NumberPart(strValue), true);
    case ETagKind::Gain:
        return SameNumber(strOld, GainPart(strValue), false);
    case ETagKind::Decimal:
        return SameNumber(strOld, strValue, false);
    case ETagKind::Rating:
        return SameNumber(strOld, strValue, true);
    case ETagKind::Date: {
        const CDateTime old = DateOf(strOld);
        const CDateTime date = DateOf(strValue);
        if (old.IsValid() && date.IsValid())
            return std::floor(old.GetValue()) == std::floor(date.GetValue());
        return strOld == strValue;
    }
    default:
        return strOld == strValue;
    }
}

TagLib::StringList TagValuesOf(ETagKind eKind, const std::u16string& strValue, const TagLib::StringList& aOld)
{
    TagLib::StringList aValues;
    switch (eKind) {
    case ETagKind::List: {
        // Split as JoinValues joins.
        const std::u16string_view svSeparator(kValueSeparator);
        size_t nStart = 0;
        for (size_t nFound; (nFound = strValue.find(svSeparator, nStart)) != std::u16string::npos;
             nStart = nFound + svSeparator.size())
            aValues.append(ToTagString(std::u16string_view(strValue).substr(nStart, nFound - nStart)));
        aValues.append(ToTagString(std::u16string_view(strValue).substr(nStart)));
        break;
    }
    case ETagKind::Number:
        aValues.append(NumberTagText(strValue, aOld));
        break;
    case ETagKind::Gain:
        aValues.append(GainTagText(strValue));
        break;
    case ETagKind::Date:
        aValues.append(DateTagText(strValue, aOld));
        break;
    case ETagKind::Rating:
        aValues.append(RatingTagText(strValue, aOld));
        break;
    case ETagKind::Text:
    case ETagKind::Decimal:
        aValues.append(ToTagString(strValue));
        break;
    }
    return aValues;
}

std::u16string YearOfDateText(const std::u16string& strValue)
{
    const CDateTime date = DateOf(strValue);
    if (!date.IsValid())
        return strValue;
    return std::u16string(Int64ToText(date.GetYear(), 10, 4).View());
}
