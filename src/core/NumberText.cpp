/*
 * Converts numbers, GUIDs, colours and versions to text and back, and does the rounding and range
 * mapping that goes with them. Integer text is built in the buffer form of Int64ToText, which the
 * string forms wrap; lists and versions are read piece by piece with ParseLeadingInt. TextToDouble
 * first rewrites its input as plain ASCII and hands it to strtod only when a quick exact route
 * does not apply, and DoubleToText uses it to check its own output. The functions keep no state
 * between calls except a "C" locale created on first use.
 */
#include "core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace {

constexpr char16_t kDigits[] = u"0123456789ABCDEF";
// Also the digit count of a 64-bit value in radix 2, the longest case, so an array of this size
// holds any digits and any padding.
constexpr int kMaxMinDigits = 64;

bool IsDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}
bool IsBlank(char16_t ch)
{
    return ch == u' ' || ch == u'\t';
}

// Bit for bit, so that -0.0 differs from 0.0.
bool SameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Widens unit by unit, which is right for ASCII only; its input here is the output of to_chars.
std::u16string AsciiToText(std::string_view sv)
{
    return std::u16string(sv.begin(), sv.end());
}

// strtod in the "C" locale whatever the process's locale is.
double CStrToDouble(const std::string& str)
{
    // Created once, even when several threads make the first call together, and kept for the life
    // of the process.
    static locale_t s_cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(str.c_str(), nullptr, s_cLocale);
}

// Appends the hex digits of nValue, exactly nDigits of them.
void AppendHex(std::u16string& str, uint64_t nValue, int nDigits)
{
    for (int i = nDigits - 1; i >= 0; --i)
        str += kDigits[(nValue >> (4 * i)) & 0xF];
}

// Reads exactly nDigits hex digits at nPos; false when one is not a hex digit.
bool ReadHex(std::u16string_view sv, size_t nPos, int nDigits, uint64_t& nValue)
{
    nValue = 0;
    for (int i = 0; i < nDigits; ++i) {
        int n = HexDigitValue(sv[nPos + i]);
        if (n < 0)
            return false;
        nValue = (nValue << 4) | static_cast<uint64_t>(n);
    }
    return true;
}

} // namespace

CWString IntToText(int nValue, int nMinDigits)
{
    return Int64ToText(nValue, 10, nMinDigits);
}

bool Int64ToText(char16_t* pBuffer, int nSize, int& nPos, int64_t nValue, int nMinDigits, int nRadix)
{
    if (!pBuffer || nRadix < 2 || nRadix > 16 || nPos < 0 || nPos >= nSize)
        return false;
    const bool bNegative = nRadix == 10 && nValue < 0;
    // Negated as unsigned, because -INT64_MIN does not fit in int64_t; this way it gives 2^63 as
    // it should.
    uint64_t n = bNegative ? 0 - static_cast<uint64_t>(nValue) : static_cast<uint64_t>(nValue);
    char16_t aReversed[kMaxMinDigits];
    int nCount = 0;
    // Digits come out lowest first and are copied back in reverse. For -42 with four minimum
    // digits the array holds 2, 4, 0, 0 and the text is "-0042". The loop runs at least once, so
    // zero gives "0".
    do {
        aReversed[nCount++] = kDigits[n % static_cast<uint64_t>(nRadix)];
        n /= static_cast<uint64_t>(nRadix);
    } while (n != 0);
    const int nMin = std::clamp(nMinDigits, 0, kMaxMinDigits);
    while (nCount < nMin)
        aReversed[nCount++] = u'0';
    // Sign and terminator are counted before anything is written, so a failure leaves both the
    // buffer and nPos as they were.
    const int nNeeded = nCount + (bNegative ? 1 : 0) + 1;
    if (nSize - nPos < nNeeded)
        return false;
    if (bNegative)
        pBuffer[nPos++] = u'-';
    while (nCount > 0)
        pBuffer[nPos++] = aReversed[--nCount];
    // nPos stays on the terminator, so a following call writes over it and continues the text.
    pBuffer[nPos] = 0;
    return true;
}

CWString Int64ToText(int64_t nValue, int nRadix, int nMinDigits)
{
    // Room for 64 digits, a sign and the terminator, so only a bad radix can make the call fail.
    char16_t aBuffer[kMaxMinDigits + 2];
    int nPos = 0;
    if (!Int64ToText(aBuffer, static_cast<int>(std::size(aBuffer)), nPos, nValue, nMinDigits, nRadix))
        return CWString();
    return CWString(aBuffer, nPos);
}

CWString UIntToTextRadix(uint32_t nValue, int nRadix)
{
    // Widening first keeps large values positive: 0xFFFFFFFF is written as 4294967295 in radix 10,
    // not as -1.
    return Int64ToText(static_cast<int64_t>(nValue), nRadix, 0);
}

CWString DoubleToText(double dValue, int nDecimals)
{
    if (!std::isfinite(dValue))
        return CWString(u"0");
    CWString str;
    str.SetDouble(dValue, nDecimals < 0 ? -1 : nDecimals);
    if (nDecimals >= 0 || SameDouble(TextToDouble(str), dValue))
        return str;
    // SetDouble stops at 16 decimals (and may drop the sign of -0.0); the shortest fixed
    // form without that limit always reads back exactly.
    char aBuffer[400];
    // The largest doubles have 309 digits before the point and the smallest need a little over 320
    // decimals, so 400 units always suffice and the error code needs no check.
    const auto result = std::to_chars(std::begin(aBuffer), std::end(aBuffer), dValue, std::chars_format::fixed);
    return CWString(AsciiToText(std::string_view(aBuffer, static_cast<size_t>(result.ptr - aBuffer))));
}

double TextToDouble(std::u16string_view svText, int* pnEnd, int /*nFlags*/, int nMaxLength)
{
    if (pnEnd)
        *pnEnd = 0;
    if (nMaxLength >= 0 && static_cast<size_t>(nMaxLength) < svText.size())
        svText = svText.substr(0, static_cast<size_t>(nMaxLength));
    const size_t n = svText.size();
    size_t i = 0;
    while (i < n && IsBlank(svText[i]))
        ++i;
    // Collects the number in the form strtod expects: no blanks, no plus sign, and "." even where
    // the text has a comma. A comma is never a grouping mark, so "1,234" reads as 1.234.
    std::string strNumber;
    bool bNegative = false;
    if (i < n && (svText[i] == u'+' || svText[i] == u'-')) {
        bNegative = svText[i] == u'-';
        if (bNegative)
            strNumber += '-';
        ++i;
    }
    size_t nDigits = 0;
    uint64_t nWhole = 0;
    for (; i < n && IsDigit(svText[i]); ++i, ++nDigits) {
        strNumber += static_cast<char>(svText[i]);
        // May wrap on long input, which does no harm: the value is used only for up to 15 digits.
        nWhole = nWhole * 10 + static_cast<uint64_t>(svText[i] - u'0');
    }
    // A whole number of up to 15 digits is exact as a double: no need to parse it again.
    constexpr size_t kExactDigits = 15;
    if (nDigits > 0 && nDigits <= kExactDigits &&
        !(i < n && (svText[i] == u'.' || svText[i] == u',' || svText[i] == u'e' || svText[i] == u'E'))) {
        if (pnEnd)
            *pnEnd = static_cast<int>(i);
        // Converted before the sign is applied, so that "-0" gives -0.0; an integer zero would
        // lose the sign. DoubleToText relies on this.
        const double dWhole = static_cast<double>(nWhole);
        return bNegative ? -dWhole : dWhole;
    }
    if (i < n && (svText[i] == u'.' || svText[i] == u',')) {
        strNumber += '.';
        for (++i; i < n && IsDigit(svText[i]); ++i, ++nDigits)
            strNumber += static_cast<char>(svText[i]);
    }
    // A lone sign or point is no number; *pnEnd is still 0 from the start of the call.
    if (nDigits == 0)
        return 0.0;
    // The exponent counts only when digits follow it.
    if (i < n && (svText[i] == u'e' || svText[i] == u'E')) {
        // Looks ahead with j and moves i only once a digit is found. For "5em" the value is 5 and
        // *pnEnd is 1, leaving "em" to the caller.
        size_t j = i + 1;
        std::string strExponent = "e";
        if (j < n && (svText[j] == u'+' || svText[j] == u'-'))
            strExponent += static_cast<char>(svText[j++]);
        if (j < n && IsDigit(svText[j])) {
            for (; j < n && IsDigit(svText[j]); ++j)
                strExponent += static_cast<char>(svText[j]);
            strNumber += strExponent;
            i = j;
        }
    }
    if (pnEnd)
        *pnEnd = static_cast<int>(i);
    // An exponent beyond the range of double, as in "1e999", gives infinity, so callers that need
    // a finite value must check.
    return CStrToDouble(strNumber);
}

// Leading blanks and signs are refused, so -1 cannot be mistaken for a parsed value. "12 k" gives
// 12288; text after the unit is ignored.
int64_t TextToInt64(const CWString& strText)
{
    const std::u16string_view sv = strText.View();
    if (sv.empty() || !IsDigit(sv[0]))
        return -1;
    uint64_t n = 0;
    size_t i = 0;
    for (; i < sv.size() && IsDigit(sv[i]); ++i)
        n = std::min<uint64_t>(n * 10 + (sv[i] - u'0'), INT64_MAX);
    while (i < sv.size() && IsBlank(sv[i]))
        ++i;
    uint64_t nUnit = 1;
    if (i < sv.size() && (sv[i] == u'k' || sv[i] == u'K'))
        nUnit = 1024;
    else if (i < sv.size() && (sv[i] == u'm' || sv[i] == u'M'))
        nUnit = 1024000;
    // Tested by division because the product itself could overflow: with "k" the largest number
    // that passes is 9007199254740991.
    if (n > static_cast<uint64_t>(INT64_MAX) / nUnit)
        return INT64_MAX;
    return static_cast<int64_t>(n * nUnit);
}

void ParseIntList(std::vector<int>& anValues, const CWString& strText, char16_t chSeparator)
{
    const std::u16string_view sv = strText.View();
    size_t nStart = 0;
    while (nStart < sv.size()) {
        size_t nEnd = sv.find(chSeparator, nStart);
        if (nEnd == std::u16string_view::npos)
            nEnd = sv.size();
        anValues.push_back(ParseLeadingInt(sv.substr(nStart, nEnd - nStart)));
        // After the last piece this lies beyond the end and stops the loop. "1,,3," with a comma
        // adds 1, 0 and 3.
        nStart = nEnd + 1;
    }
}

CWString JoinIntegers(const std::vector<int>& anValues, std::u16string_view svSeparator)
{
    std::u16string str;
    for (size_t i = 0; i < anValues.size(); ++i) {
        if (i > 0)
            str.append(svSeparator);
        str.append(IntToText(anValues[i]).View());
    }
    return CWString(str);
}

bool GuidFromText(const CWString& strText, SGuid& guid)
{
    // Cleared first and assigned only after every field has parsed, so no failure leaves a
    // half-filled GUID.
    guid = SGuid{};
    if (strText.IsEmpty())
        return false;
    std::u16string str(strText.View());
    // Each brace is added on its own if missing, so that the positions below are the same for
    // either spelling.
    if (str.front() != u'{')
        str.insert(str.begin(), u'{');
    if (str.back() != u'}')
        str += u'}';
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (str.size() != 38 || str[9] != u'-' || str[14] != u'-' || str[19] != u'-' || str[24] != u'-')
        return false;
    SGuid parsed;
    uint64_t n = 0;
    if (!ReadHex(str, 1, 8, n))
        return false;
    parsed.m_nData1 = static_cast<uint32_t>(n);
    if (!ReadHex(str, 10, 4, n))
        return false;
    parsed.m_nData2 = static_cast<uint16_t>(n);
    if (!ReadHex(str, 15, 4, n))
        return false;
    parsed.m_nData3 = static_cast<uint16_t>(n);
    // Starts of the eight byte pairs; the step from 22 to 25 passes the hyphen at 24.
    const size_t aBytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(str, aBytePos[i], 2, n))
            return false;
        parsed.m_abData4[i] = static_cast<uint8_t>(n);
    }
    guid = parsed;
    return true;
}

CWString GuidToText(const SGuid& guid)
{
    std::u16string str = u"{";
    AppendHex(str, guid.m_nData1, 8);
    str += u'-';
    AppendHex(str, guid.m_nData2, 4);
    str += u'-';
    AppendHex(str, guid.m_nData3, 4);
    str += u'-';
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            str += u'-';
        AppendHex(str, guid.m_abData4[i], 2);
    }
    str += u'}';
    return CWString(str);
}

int32_t ParseHexColor(const CWString& strText)
{
    const std::u16string_view sv = strText.View();
    size_t i = 0;
    while (i < sv.size() && (IsBlank(sv[i]) || sv[i] == u'#'))
        ++i;
    // The prefix is skipped only when a hex digit follows it.
    if (i + 2 < sv.size() && sv[i] == u'0' && (sv[i + 1] == u'x' || sv[i + 1] == u'X') && HexDigitValue(sv[i + 2]) >= 0)
        i += 2;
    uint32_t nRgb = 0;
    int nDigits = 0;
    // The mask drops older digits as new ones come in, while nDigits counts them all: "FF112233"
    // leaves 0x112233.
    for (; i < sv.size() && HexDigitValue(sv[i]) >= 0; ++i, ++nDigits)
        nRgb = ((nRgb << 4) | static_cast<uint32_t>(HexDigitValue(sv[i]))) & 0xFFFFFF;
    if (nDigits < 6)
        return -1;
    const uint32_t nRed = (nRgb >> 16) & 0xFF;
    const uint32_t nGreen = (nRgb >> 8) & 0xFF;
    const uint32_t nBlue = nRgb & 0xFF;
    // Red and blue change places: "FF8000" becomes 0x000080FF. The result never exceeds 0xFFFFFF,
    // so it cannot collide with -1.
    return static_cast<int32_t>(nRed | (nGreen << 8) | (nBlue << 16));
}

int RoundToInt(double dValue)
{
    if (std::isnan(dValue))
        return 0;
    const double dRounded = std::round(dValue);
    // Limits are tested on the double, before the cast, because casting a value outside the int
    // range is undefined.
    if (dRounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (dRounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(dRounded);
}

int64_t TruncateToInt64(double dValue)
{
    if (std::isnan(dValue))
        return 0;
    // 2^63 is exact as a double; every double below it converts.
    constexpr double kLimit = 9223372036854775808.0;
    // INT64_MAX has no exact double and would round up to 2^63, hence this limit and ">=". At the
    // low end -2^63 is exact and converts, so "<" is enough there.
    if (dValue >= kLimit)
        return INT64_MAX;
    if (dValue < -kLimit)
        return INT64_MIN;
    return static_cast<int64_t>(dValue);
}

int TruncateToInt(double dValue)
{
    return static_cast<int>(std::clamp<int64_t>(TruncateToInt64(dValue), INT_MIN, INT_MAX));
}

float MapLinear(float fX, float fInLow, float fInHigh, float fOutLow, float fOutHigh)
{
    if (fInLow == fInHigh || std::isnan(fX))
        return fOutLow;
    // std::clamp needs its bounds in order, while the input range may run downward. The formula
    // works either way: 5 in 10..0 mapped to 0..100 gives 100 * -5 / -10 = 50.
    const float fX2 = std::clamp(fX, std::min(fInLow, fInHigh), std::max(fInLow, fInHigh));
    return fOutLow + (fOutHigh - fOutLow) * (fX2 - fInLow) / (fInHigh - fInLow);
}

int MapRangeRounded(int nValue, int nLowIn, int nHighIn, int nOutAtLow, int nOutAtHigh)
{
    if (nLowIn == nHighIn)
        return nOutAtLow;
    const int nClamped = std::clamp(nValue, std::min(nLowIn, nHighIn), std::max(nLowIn, nHighIn));
    // The result as an exact fraction, so that halves round the same way on every machine.
    __int128 nDenominator = int64_t(nHighIn) - nLowIn;
    // Both differences can reach almost 2^32, so their product can exceed 64 bits; 128 bits hold
    // it.
    __int128 nNumerator = __int128(nOutAtLow) * nDenominator +
                          __int128(int64_t(nClamped) - nLowIn) * (int64_t(nOutAtHigh) - nOutAtLow);
    // Moves the sign to the numerator, so the remainder test below can assume a positive divisor.
    if (nDenominator < 0) {
        nDenominator = -nDenominator;
        nNumerator = -nNumerator;
    }
    const bool bNegative = nNumerator < 0;
    // Rounding the magnitude sends halves away from zero on both sides. For 1 in 0..2 mapped to
    // 0..5 the fraction is 5/2: quotient 2, remainder 1, doubled 2 >= 2, so 3; mapped to 0..-5 it
    // gives -3.
    const __int128 nMagnitude = bNegative ? -nNumerator : nNumerator;
    __int128 nRounded = nMagnitude / nDenominator;
    if ((nMagnitude % nDenominator) * 2 >= nDenominator)
        ++nRounded;
    // The result lies between the two outputs, so it fits in an int.
    return static_cast<int>(bNegative ? -nRounded : nRounded);
}

CWString RectToText(int nLeft, int nTop, int nRight, int nBottom)
{
    return IntToText(nLeft) + u"," + IntToText(nTop) + u"," + IntToText(nRight) + u"," + IntToText(nBottom);
}

// Compares the rectangle's own edges only; no outer bounds take part.
bool IsOutsideBounds(int nLeft, int nTop, int nRight, int nBottom)
{
    return nRight <= nLeft || nBottom <= nTop;
}

uint64_t ParseVersionNumber(const CWString& strText)
{
    const std::u16string_view sv = strText.View();
    uint64_t nVersion = 0;
    size_t nStart = 0;
    for (int nPart = 0; nPart < 4 && nStart <= sv.size(); ++nPart) {
        size_t nEnd = sv.find(u'.', nStart);
        if (nEnd == std::u16string_view::npos)
            nEnd = sv.size();
        const int nValue = std::clamp(ParseLeadingInt(sv.substr(nStart, nEnd - nStart)), 0, 0xFFFF);
        // The shifts are 48, 32, 16 and 0, so packed versions compare in the right order as plain
        // integers: "1.2.3" gives 0x0001000200030000.
        nVersion |= static_cast<uint64_t>(nValue) << (48 - 16 * nPart);
        nStart = nEnd + 1;
    }
    return nVersion;
}

CWString FormatVersionNumber(uint64_t nVersion)
{
    CWString str = IntToText(static_cast<int>(nVersion >> 48)) + u"." +
                   IntToText(static_cast<int>((nVersion >> 32) & 0xFFFF)) + u"." +
                   IntToText(static_cast<int>((nVersion >> 16) & 0xFFFF));
    // Dropping a zero last part loses nothing, since ParseVersionNumber reads a missing part as 0.
    if ((nVersion & 0xFFFF) != 0)
        str += u"." + IntToText(static_cast<int>(nVersion & 0xFFFF));
    return str;
}

int HexDigitValue(char16_t ch)
{
    if (IsDigit(ch))
        return ch - u'0';
    if (ch >= u'a' && ch <= u'f')
        return ch - u'a' + 10;
    if (ch >= u'A' && ch <= u'F')
        return ch - u'A' + 10;
    return -1;
}

int ParseLeadingInt(std::u16string_view sv)
{
    size_t i = 0;
    while (i < sv.size() && IsBlank(sv[i]))
        ++i;
    bool bNegative = false;
    if (i < sv.size() && (sv[i] == u'-' || sv[i] == u'+'))
        bNegative = sv[i++] == u'-';
    int64_t n = 0;
    // Capped at 2147483648, one above INT_MAX, so that a negative text can reach INT_MIN; the
    // positive case is cut to INT_MAX at the end. The cap also keeps n * 10 well within 64 bits
    // however many digits follow.
    for (; i < sv.size() && IsDigit(sv[i]); ++i)
        n = std::min<int64_t>(n * 10 + (sv[i] - u'0'), int64_t(INT_MAX) + 1);
    if (bNegative)
        return static_cast<int>(-n);
    return static_cast<int>(std::min<int64_t>(n, INT_MAX));
}
