// VariantChangeType: the conversion rules are listed in Variant.h.

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

namespace {

// The first and last OLE dates (0100-01-01 and the end of 9999-12-31).
constexpr double kVariantMinDate = -657434.0;
// An exclusive bound: 9999-12-31 is day 2958465, and every time on that day stays below this
// value.
constexpr double kVariantMaxDate = 2958466.0;

// A value on its way between types: exact integers stay integers.
struct SVariantNumber {
    // Says which one of the three fields below holds the value; the others stay 0. Keeping 64-bit
    // integers out of double matters because a double cannot hold all of them exactly.
    enum class EKind { Signed, Unsigned, Real } eKind = EKind::Signed;
    int64_t nSigned = 0;
    uint64_t nUnsigned = 0;
    double dReal = 0;

    double AsReal() const
    {
        switch (eKind) {
        case EKind::Signed:
            return static_cast<double>(nSigned);
        case EKind::Unsigned:
            return static_cast<double>(nUnsigned);
        case EKind::Real:
            break;
        }
        return dReal;
    }
    // Going through double is exact enough here, as no non-zero integer rounds to 0. NaN is not
    // zero either, so it converts to true.
    bool IsZero() const { return AsReal() == 0.0; }
};

SVariantNumber VariantSigned(int64_t n)
{
    SVariantNumber number;
    number.nSigned = n;
    return number;
}
SVariantNumber VariantUnsigned(uint64_t n)
{
    SVariantNumber number;
    number.eKind = SVariantNumber::EKind::Unsigned;
    number.nUnsigned = n;
    return number;
}
SVariantNumber VariantReal(double d)
{
    SVariantNumber number;
    number.eKind = SVariantNumber::EKind::Real;
    number.dReal = d;
    return number;
}

// Strips spaces and tabs only, by narrowing the view without copying. The result points into the
// caller's text and must not outlive it.
std::u16string_view VariantTrimBlanks(std::u16string_view sv)
{
    while (!sv.empty() && (sv.front() == u' ' || sv.front() == u'\t'))
        sv.remove_prefix(1);
    while (!sv.empty() && (sv.back() == u' ' || sv.back() == u'\t'))
        sv.remove_suffix(1);
    return sv;
}

// ASCII text of at most 64 units, for std::from_chars; false for anything else.
bool VariantNarrow(std::u16string_view sv, std::string& str)
{
    // Longer text counts as neither number nor date, which callers report as a type mismatch.
    // Blanks are trimmed beforehand and do not count.
    if (sv.size() > 64)
        return false;
    str.clear();
    for (const char16_t ch : sv) {
        if (ch >= 0x80)
            return false;
        str.push_back(static_cast<char>(ch));
    }
    return true;
}

// A number in the "C" conventions, the whole text (blanks around it allowed).
bool VariantParseNumber(std::u16string_view svText, SVariantNumber& number)
{
    std::string str;
    if (!VariantNarrow(VariantTrimBlanks(svText), str) || str.empty())
        return false;
    // std::from_chars accepts a leading minus but no plus, so the plus is stepped over here.
    size_t nStart = str[0] == '+' ? 1 : 0;
    const size_t nDigits = str[nStart] == '-' ? nStart + 1 : nStart;
    // Requires a digit or point after the sign, because from_chars would otherwise read words such
    // as "inf" and "nan" as reals.
    if (nDigits >= str.size() || !(std::isdigit(static_cast<unsigned char>(str[nDigits])) || str[nDigits] == '.'))
        return false;
    const char* pBegin = str.data() + nStart;
    const char* pEnd = str.data() + str.size();
    // The narrowest exact form is tried first, and each attempt must use up the whole text. "42"
    // stays signed, "9223372036854775808" is one too large for that and becomes unsigned, and
    // "2.5" stops at the point in both integer attempts and is read as a real.
    int64_t nSigned = 0;
    auto result = std::from_chars(pBegin, pEnd, nSigned);
    if (result.ec == std::errc() && result.ptr == pEnd) {
        number = VariantSigned(nSigned);
        return true;
    }
    uint64_t nUnsigned = 0;
    result = std::from_chars(pBegin, pEnd, nUnsigned);
    if (result.ec == std::errc() && result.ptr == pEnd) {
        number = VariantUnsigned(nUnsigned);
        return true;
    }
    double d = 0;
    result = std::from_chars(pBegin, pEnd, d);
    if (result.ptr != pEnd || (result.ec != std::errc() && result.ec != std::errc::result_out_of_range))
        return false;
    // Out of range: from_chars leaves d alone. A negative exponent made it vanish; any other
    // such number overflows every target.
    if (result.ec == std::errc::result_out_of_range) {
        // So "1e-400" becomes 0, while "1e400" becomes infinity, which the numeric targets then
        // refuse as an overflow.
        const size_t nExponent = str.find_first_of("eE");
        const bool bTiny = nExponent != std::string::npos && nExponent + 1 < str.size() && str[nExponent + 1] == '-';
        d = bTiny ? 0.0 : (str[nStart] == '-' ? -HUGE_VAL : HUGE_VAL);
    }
    number = VariantReal(d);
    return true;
}

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
int64_t VariantDaysFromCivil(int64_t nYear, int nMonth, int nDay)
{
    // Years are counted from March, which puts the leap day at the end of the year; January and
    // February therefore belong to the year before. The count runs in eras of 400 years, each
    // 146097 days long. For 1970-01-01 the year becomes 1969, era 4, year of era 369, day of year
    // 306 and day of era 135080; 4 * 146097 + 135080 - 719468 is 0.
    nYear -= nMonth <= 2;
    // Division truncates towards zero, so negative years are shifted first to round down to their
    // era.
    const int64_t nEra = (nYear >= 0 ? nYear : nYear - 399) / 400;
    const int64_t nYearOfEra = nYear - nEra * 400;
    const int64_t nDayOfYear = (153 * (nMonth + (nMonth > 2 ? -3 : 9)) + 2) / 5 + nDay - 1;
    const int64_t nDayOfEra = nYearOfEra * 365 + nYearOfEra / 4 - nYearOfEra / 100 + nDayOfYear;
    return nEra * 146097 + nDayOfEra - 719468;
}

// Undoes VariantDaysFromCivil. Day 0 becomes 719468, which is era 4 and day of era 135080; that
// gives year of era 369, day of year 306 and month index 10, counted from March. The result is
// January 1 and, with the year moved on again for January and February, 1970.
void VariantCivilFromDays(int64_t nDays, int& nYear, int& nMonth, int& nDay)
{
    nDays += 719468;
    const int64_t nEra = (nDays >= 0 ? nDays : nDays - 146096) / 146097;
    const int64_t nDayOfEra = nDays - nEra * 146097;
    // Takes the leap days out before dividing by 365, so the last day of a leap year does not
    // spill into the next year.
    const int64_t nYearOfEra = (nDayOfEra - nDayOfEra / 1460 + nDayOfEra / 36524 - nDayOfEra / 146096) / 365;
    const int64_t nDayOfYear = nDayOfEra - (365 * nYearOfEra + nYearOfEra / 4 - nYearOfEra / 100);
    const int64_t nMonthIndex = (5 * nDayOfYear + 2) / 153;
    nDay = static_cast<int>(nDayOfYear - (153 * nMonthIndex + 2) / 5 + 1);
    nMonth = static_cast<int>(nMonthIndex < 10 ? nMonthIndex + 3 : nMonthIndex - 9);
    nYear = static_cast<int>(nYearOfEra + nEra * 400 + (nMonth <= 2));
}

// OLE day 0 is 1899-12-30, 25569 days before 1970-01-01.
constexpr int64_t kVariantUnixEpochDay = 25569;

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS]" or "HH:MM[:SS]".
bool VariantParseDate(std::u16string_view svText, double& dDate)
{
    std::string str;
    if (!VariantNarrow(VariantTrimBlanks(svText), str) || str.empty())
        return false;
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
    const char* p = str.c_str();
    // Reads up to nMaxDigits digits and advances p past them, failing when there are none. Shorter
    // fields are accepted, so "9:05" is a valid time.
    auto readInt = [&p](int nMaxDigits, int& n) {
        int nDigits = 0;
        n = 0;
        while (nDigits < nMaxDigits && std::isdigit(static_cast<unsigned char>(*p))) {
            n = n * 10 + (*p++ - '0');
            ++nDigits;
        }
        return nDigits > 0;
    };
    bool bDate = false;
    // A hyphen anywhere selects the date form. Text without one can only be a time, since no time
    // contains a hyphen.
    if (str.find('-') != std::string::npos) {
        if (!readInt(4, nYear) || *p++ != '-' || !readInt(2, nMonth) || *p++ != '-' || !readInt(2, nDay))
            return false;
        bDate = true;
        if (*p == ' ' || *p == 'T')
            ++p;
        else if (*p)
            return false;
    }
    if (*p) {
        if (!readInt(2, nHour) || *p++ != ':' || !readInt(2, nMinute))
            return false;
        // The comma steps over the colon before reading: seconds may be left out together with
        // their colon, but a colon with no digits after it is an error.
        if (*p == ':' && (++p, !readInt(2, nSecond)))
            return false;
        // Text left over after the time is refused here too, as is any field past its range; 24:00
        // is not accepted.
        if (*p || nHour > 23 || nMinute > 59 || nSecond > 59)
            return false;
    }
    // The time as a fraction of a day: 06:00 is 21600 / 86400 = 0.25.
    const double dTime = (nHour * 3600 + nMinute * 60 + nSecond) / 86400.0;
    if (!bDate) {
        dDate = dTime;
        return true;
    }
    if (nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31 || nYear < 100)
        return false;
    // Converting the day number back catches days the month does not have. 2023-02-30 comes back
    // as March 2, so month and day differ and the text is refused, with no table of month lengths
    // needed.
    int nYearBack = 0, nMonthBack = 0, nDayBack = 0;
    const int64_t nDays = VariantDaysFromCivil(nYear, nMonth, nDay);
    VariantCivilFromDays(nDays, nYearBack, nMonthBack, nDayBack);
    if (nMonthBack != nMonth || nDayBack != nDay)
        return false;
    // Moves the count from 1970 to the OLE day 0: 1970-01-01 gives 0 + 25569.
    const double dDay = static_cast<double>(nDays + kVariantUnixEpochDay);
    // Before day 0 the fraction still counts forwards.
    dDate = dDay < 0 ? dDay - dTime : dDay + dTime;
    return true;
}

bool VariantFormatDate(double dDate, CWString& strText)
{
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well.
    if (!(dDate >= kVariantMinDate && dDate < kVariantMaxDate))
        return false;
    // Truncation and the absolute value mirror how VariantParseDate builds dates before day 0:
    // -1.25 splits into day -1 and 0.25, which is 1899-12-29 06:00:00.
    const double dDay = std::trunc(dDate);
    // Rounds rather than truncates, because a fraction of a day is seldom exact in binary and a
    // whole second could otherwise show as the one before.
    const int nSeconds = static_cast<int>(std::lround(std::fabs(dDate - dDay) * 86400.0));
    CWString strTime;
    strTime.Format(u"%02d:%02d:%02d", nSeconds / 3600 % 24, nSeconds / 60 % 60, nSeconds % 60);
    if (dDay == 0) {
        strText = strTime;
        return true;
    }
    int nYear = 0, nMonth = 0, nDay = 0;
    VariantCivilFromDays(static_cast<int64_t>(dDay) - kVariantUnixEpochDay, nYear, nMonth, nDay);
    strText.Format(u"%04d-%02d-%02d", nYear, nMonth, nDay);
    if (nSeconds % 86400 != 0)
        strText += u" " + strTime;
    return true;
}

// Without a precision, std::to_chars writes the fewest digits that read back as the same value of
// that type. A float must therefore stay a float: 0.1f gives "0.1", but widened to double it would
// show the digits of its rounding error.
template <typename TValue>
CWString VariantShortestText(TValue value)
{
    char aBuffer[64];
    const auto result = std::to_chars(aBuffer, aBuffer + sizeof(aBuffer), value);
    CWString strText;
    for (const char* p = aBuffer; p != result.ptr; ++p)
        strText += static_cast<char16_t>(*p == 'e' ? 'E' : *p);
    return strText;
}

CWString VariantCurrencyText(int64_t nCy)
{
    const bool bNegative = nCy < 0;
    // Negating in unsigned arithmetic also works for the lowest int64_t, whose magnitude has no
    // signed form.
    const uint64_t nAbs = bNegative ? 0 - static_cast<uint64_t>(nCy) : static_cast<uint64_t>(nCy);
    CWString strText = CWString::FromUtf8((bNegative ? "-" : "") + std::to_string(nAbs / 10000));
    uint64_t nFraction = nAbs % 10000;
    // Trailing zeros are dropped and leading ones restored. For 10050 the whole part is 1 and the
    // fraction 50; that shrinks to 5 with three digits left, is padded to "005" and gives "1.005".
    // A zero fraction writes no point at all.
    if (nFraction) {
        int nDigits = 4;
        while (nFraction % 10 == 0) {
            nFraction /= 10;
            --nDigits;
        }
        CWString strFraction = CWString::FromUtf8(std::to_string(nFraction));
        while (strFraction.GetLength() < nDigits)
            strFraction = u"0" + strFraction;
        strText += u"." + strFraction;
    }
    return strText;
}

// Reads a plain value, never a by-reference one, since VariantChangeTypeEx has already followed
// references. The target type matters only for text, where it decides whether "True" or a date is
// understood.
HRESULT VariantToNumber(const VARIANT& var, VARTYPE vtTarget, SVariantNumber& number)
{
    switch (var.vt) {
    case VT_EMPTY:
        number = VariantSigned(0);
        return S_OK;
    case VT_I1:
        number = VariantSigned(var.cVal);
        return S_OK;
    case VT_I2:
        number = VariantSigned(var.iVal);
        return S_OK;
    case VT_I4:
        number = VariantSigned(var.lVal);
        return S_OK;
    case VT_INT:
        number = VariantSigned(var.intVal);
        return S_OK;
    case VT_I8:
        number = VariantSigned(var.llVal);
        return S_OK;
    case VT_UI1:
        number = VariantUnsigned(var.bVal);
        return S_OK;
    case VT_UI2:
        number = VariantUnsigned(var.uiVal);
        return S_OK;
    case VT_UI4:
        number = VariantUnsigned(var.ulVal);
        return S_OK;
    case VT_UINT:
        number = VariantUnsigned(var.uintVal);
        return S_OK;
    case VT_UI8:
        number = VariantUnsigned(var.ullVal);
        return S_OK;
    case VT_R4:
        number = VariantReal(var.fltVal);
        return S_OK;
    case VT_R8:
        number = VariantReal(var.dblVal);
        return S_OK;
    case VT_DATE:
        number = VariantReal(var.date);
        return S_OK;
    case VT_CY:
        // A whole amount stays an exact integer: 30000 gives the integer 3, while 25000 gives the
        // real 2.5.
        if (var.cyVal.int64 % 10000 == 0)
            number = VariantSigned(var.cyVal.int64 / 10000);
        else
            number = VariantReal(static_cast<double>(var.cyVal.int64) / 10000.0);
        return S_OK;
    case VT_BOOL:
        // Any non-zero stored value counts as true and is normalised to -1.
        number = VariantSigned(var.boolVal ? -1 : 0);
        return S_OK;
    case VT_BSTR: {
        const CWString strText = StringFromBstr(var.bstrVal);
        // The words are recognised only when a boolean is wanted; "True" converted to a number is
        // a type mismatch.
        if (vtTarget == VT_BOOL) {
            const CWString strTrimmed(VariantTrimBlanks(strText.View()));
            if (strTrimmed.CompareNoCase(u"True") == 0) {
                number = VariantSigned(-1);
                return S_OK;
            }
            if (strTrimmed.CompareNoCase(u"False") == 0) {
                number = VariantSigned(0);
                return S_OK;
            }
        }
        double dDate = 0;
        // Text that is not in a date form falls through to the number parser, so "2.5" becomes
        // noon on day 2.
        if (vtTarget == VT_DATE && VariantParseDate(strText.View(), dDate)) {
            number = VariantReal(dDate);
            return S_OK;
        }
        return VariantParseNumber(strText.View(), number) ? S_OK : DISP_E_TYPEMISMATCH;
    }
    // Reached by VT_NULL, VT_ERROR and objects, among others, which have no numeric reading here.
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// The nearest integer, halves to even (the default rounding mode); false outside [nMin, nMax].
bool VariantRoundToRange(const SVariantNumber& number, long double dMin, long double dMax, long double& dRounded)
{
    switch (number.eKind) {
    case SVariantNumber::EKind::Signed:
        dRounded = static_cast<long double>(number.nSigned);
        break;
    case SVariantNumber::EKind::Unsigned:
        dRounded = static_cast<long double>(number.nUnsigned);
        break;
    case SVariantNumber::EKind::Real:
        // NaN has no nearest integer, so it is reported as not fitting.
        if (std::isnan(number.dReal))
            return false;
        dRounded = std::nearbyint(static_cast<long double>(number.dReal));
        break;
    }
    return dRounded >= dMin && dRounded <= dMax;
}

template <typename TInt>
bool VariantToInteger(const SVariantNumber& number, TInt& nOut)
{
    using TLimits = std::numeric_limits<TInt>;
    // Integers are compared as integers, which keeps 64-bit values exact; only reals take the
    // rounding path at the end.
    if (number.eKind == SVariantNumber::EKind::Signed) {
        if constexpr (TLimits::is_signed) {
            if (number.nSigned < static_cast<int64_t>(TLimits::min()) ||
                number.nSigned > static_cast<int64_t>(TLimits::max()))
                return false;
        } else if (number.nSigned < 0 || static_cast<uint64_t>(number.nSigned) > TLimits::max()) {
            return false;
        }
        nOut = static_cast<TInt>(number.nSigned);
        return true;
    }
    if (number.eKind == SVariantNumber::EKind::Unsigned) {
        if (number.nUnsigned > static_cast<uint64_t>(TLimits::max()))
            return false;
        nOut = static_cast<TInt>(number.nUnsigned);
        return true;
    }
    // The range is checked after rounding: for a BYTE, 255.4 becomes 255 and fits, while 255.5
    // becomes 256 and does not.
    long double dRounded = 0;
    if (!VariantRoundToRange(number, static_cast<long double>(TLimits::min()), static_cast<long double>(TLimits::max()),
                             dRounded))
        return false;
    nOut = static_cast<TInt>(dRounded);
    return true;
}

// Overwrites out without clearing it, so out must own nothing on entry. If the number does not
// fit, out is left VT_EMPTY.
HRESULT VariantNumberToTarget(const SVariantNumber& number, VARTYPE vt, VARIANT& out)
{
    out = VARIANT{};
    out.vt = vt;
    bool bFits = true;
    switch (vt) {
    case VT_I1:
        bFits = VariantToInteger(number, out.cVal);
        break;
    case VT_UI1:
        bFits = VariantToInteger(number, out.bVal);
        break;
    case VT_I2:
        bFits = VariantToInteger(number, out.iVal);
        break;
    case VT_UI2:
        bFits = VariantToInteger(number, out.uiVal);
        break;
    case VT_I4:
        bFits = VariantToInteger(number, out.lVal);
        break;
    case VT_INT:
        bFits = VariantToInteger(number, out.intVal);
        break;
    case VT_UI4:
        bFits = VariantToInteger(number, out.ulVal);
        break;
    case VT_UINT:
        bFits = VariantToInteger(number, out.uintVal);
        break;
    case VT_I8:
        bFits = VariantToInteger(number, out.llVal);
        break;
    case VT_UI8:
        bFits = VariantToInteger(number, out.ullVal);
        break;
    case VT_R4: {
        const double d = number.AsReal();
        // An infinity counts as overflow even when the source was one, but NaN passes through to
        // the real targets.
        bFits = !std::isinf(d) && !(std::isfinite(d) && std::fabs(d) > FLT_MAX);
        out.fltVal = static_cast<float>(d);
        break;
    }
    case VT_R8:
        out.dblVal = number.AsReal();
        bFits = !std::isinf(out.dblVal);
        break;
    case VT_DATE:
        out.date = number.AsReal();
        // NaN fails both comparisons and so is an overflow for dates.
        bFits = out.date >= kVariantMinDate && out.date < kVariantMaxDate;
        break;
    case VT_CY: {
        // Scales to ten-thousandths, rounding only reals: 2.5 becomes 25000. Integers need no
        // rounding after the multiplication.
        const long double dScaled = number.eKind == SVariantNumber::EKind::Real
                                        ? std::nearbyint(static_cast<long double>(number.dReal) * 10000.0L)
                                        : (number.eKind == SVariantNumber::EKind::Signed
                                               ? static_cast<long double>(number.nSigned) * 10000.0L
                                               : static_cast<long double>(number.nUnsigned) * 10000.0L);
        // The upper bound is 2^63, one past the largest int64_t, hence the strict comparison. The
        // cast below happens only after this test, since converting a value out of range is
        // undefined.
        bFits = !std::isnan(dScaled) && dScaled >= -9223372036854775808.0L && dScaled < 9223372036854775808.0L;
        out.cyVal.int64 = bFits ? static_cast<int64_t>(dScaled) : 0;
        break;
    }
    case VT_BOOL:
        out.boolVal = number.IsZero() ? VARIANT_FALSE : VARIANT_TRUE;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    if (!bFits) {
        out = VARIANT{};
        return DISP_E_OVERFLOW;
    }
    return S_OK;
}

// Types whose text is not a plain integer are written in the switch; the rest go through
// VariantToNumber.
HRESULT VariantToText(const VARIANT& var, USHORT wFlags, CWString& strText)
{
    switch (var.vt) {
    case VT_EMPTY:
        strText.Empty();
        return S_OK;
    case VT_BOOL:
        if (wFlags & VARIANT_ALPHABOOL)
            strText = var.boolVal ? u"True" : u"False";
        else
            strText = var.boolVal ? u"-1" : u"0";
        return S_OK;
    case VT_R4:
        strText = VariantShortestText(var.fltVal);
        return S_OK;
    case VT_R8:
        strText = VariantShortestText(var.dblVal);
        return S_OK;
    case VT_CY:
        strText = VariantCurrencyText(var.cyVal.int64);
        return S_OK;
    case VT_DATE:
        return VariantFormatDate(var.date, strText) ? S_OK : DISP_E_OVERFLOW;
    default:
        break;
    }
    SVariantNumber number;
    const HRESULT hr = VariantToNumber(var, VT_BSTR, number);
    if (FAILED(hr))
        return hr;
    // Two branches are enough, because the types that can yield a real have all returned above.
    if (number.eKind == SVariantNumber::EKind::Signed)
        strText = CWString::FromUtf8(std::to_string(number.nSigned));
    else
        strText = CWString::FromUtf8(std::to_string(number.nUnsigned));
    return S_OK;
}

HRESULT VariantConvertValue(const VARIANT& varSrc, USHORT wFlags, VARTYPE vt, VARIANT& out);

// An object's default property, converted in turn (not through another object).
HRESULT VariantConvertObject(IDispatch* pDispatch, USHORT wFlags, VARTYPE vt, VARIANT& out)
{
    // The flag also ends the recursion: it is added for the nested conversion below, so a default
    // property that is itself an object gives a type mismatch instead of being asked for its own.
    if (!pDispatch || (wFlags & VARIANT_NOVALUEPROP))
        return DISP_E_TYPEMISMATCH;
    // Owns whatever Invoke returns and frees it on every way out.
    CVariant varValue;
    DISPPARAMS params = {nullptr, nullptr, 0, 0};
    const HRESULT hr = pDispatch->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT,
                                         DISPATCH_PROPERTYGET | DISPATCH_METHOD, &params, &varValue, nullptr, nullptr);
    if (FAILED(hr))
        return DISP_E_TYPEMISMATCH;
    return VariantConvertValue(varValue, wFlags | VARIANT_NOVALUEPROP, vt, out);
}

// The order of the tests carries the rules. Expects a source without VT_BYREF and an out that owns
// nothing, as VariantChangeTypeEx supplies.
HRESULT VariantConvertValue(const VARIANT& varSrc, USHORT wFlags, VARTYPE vt, VARIANT& out)
{
    // Comes first because it is the only way through for VT_NULL, for arrays and for VT_ERROR to
    // itself, which the tests below refuse.
    if (varSrc.vt == vt)
        return VariantCopy(&out, &varSrc);
    if ((varSrc.vt & VT_ARRAY) || (vt & VT_ARRAY) || varSrc.vt == VT_NULL)
        return DISP_E_TYPEMISMATCH;
    if (vt == VT_EMPTY)
        return VariantClear(&out);
    if (vt == VT_NULL)
        return DISP_E_TYPEMISMATCH;
    // Object targets are settled before object sources, so that going from one interface to
    // another never reads the default property.
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
        if (varSrc.vt == VT_EMPTY) {
            out = VARIANT{};
            out.vt = vt;
            return S_OK;
        }
        if (varSrc.vt != VT_DISPATCH && varSrc.vt != VT_UNKNOWN)
            return DISP_E_TYPEMISMATCH;
        out = VARIANT{};
        out.vt = vt;
        // A null object stays null under the new type; there is nothing to query.
        if (!varSrc.punkVal)
            return S_OK;
        // The reference QueryInterface hands out becomes out's own, so no AddRef follows. On
        // failure out is reset, so that it does not claim to hold an object.
        const HRESULT hr = varSrc.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                                          reinterpret_cast<void**>(&out.punkVal));
        if (FAILED(hr))
            out = VARIANT{};
        return hr;
    }
    if (varSrc.vt == VT_DISPATCH)
        return VariantConvertObject(varSrc.pdispVal, wFlags, vt, out);
    if (varSrc.vt == VT_UNKNOWN)
        return DISP_E_TYPEMISMATCH;
    if (varSrc.vt == VT_ERROR || vt == VT_ERROR) {
        // VT_ERROR to VT_ERROR was copied at the top, which leaves VT_I4 as the one target for an
        // error code.
        if (varSrc.vt != VT_ERROR || vt != VT_I4)
            return DISP_E_TYPEMISMATCH;
        out = MakeVariantI4(varSrc.scode);
        return S_OK;
    }
    if (vt == VT_BSTR) {
        CWString strText;
        const HRESULT hr = VariantToText(varSrc, wFlags, strText);
        if (FAILED(hr))
            return hr;
        out = MakeVariantBstr(strText);
        return out.bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    SVariantNumber number;
    // Everything left is a plain value going to a numeric type: first to the common number, then
    // range-checked into the target.
    const HRESULT hr = VariantToNumber(varSrc, vt, number);
    if (FAILED(hr))
        return hr;
    return VariantNumberToTarget(number, vt, out);
}

bool VariantIsConvertibleTarget(VARTYPE vt)
{
    if (vt & VT_BYREF)
        return false;
    // Only the array flag is removed, so a type with any other extra bit matches no case and is
    // refused.
    switch (vt & ~VT_ARRAY) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        // VT_VARIANT is a valid target only as an array's element type, never on its own.
        return (vt & VT_ARRAY) && (vt & ~VT_ARRAY) == VT_VARIANT;
    }
}

} // namespace

HRESULT VariantChangeTypeEx(VARIANT* pvargDest, const VARIANT* pvarSrc, LCID lcid, USHORT wFlags, VARTYPE vt)
{
    (void)lcid;
    if (!pvargDest || !pvarSrc)
        return E_INVALIDARG;
    if (!VariantIsConvertibleTarget(vt))
        return DISP_E_BADVARTYPE;
    // Works on a private copy with references resolved, so clearing the target later cannot
    // destroy the source when both are the same variant.
    CVariant varSrc;
    HRESULT hr = VariantCopyInd(&varSrc, pvarSrc);
    if (FAILED(hr))
        return hr;
    // The result is built aside and the target touched only after the conversion succeeded. If
    // clearing the target then fails, the result is freed here; otherwise Detach hands it over so
    // that it is not freed twice.
    CVariant varOut;
    hr = VariantConvertValue(varSrc, wFlags, vt, varOut);
    if (FAILED(hr))
        return hr;
    hr = VariantClear(pvargDest);
    if (FAILED(hr))
        return hr;
    *pvargDest = varOut.Detach();
    return S_OK;
}

HRESULT VariantChangeType(VARIANT* pvargDest, const VARIANT* pvarSrc, USHORT wFlags, VARTYPE vt)
{
    return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_USER_DEFAULT, wFlags, vt);
}
