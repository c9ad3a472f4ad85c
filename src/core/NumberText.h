#pragma once
// Numbers as text and back, and small numeric helpers (rounding, linear maps, versions,
// colours, GUIDs). Text always uses the "C" conventions ("." as the decimal point, no
// grouping) whatever the user's locale, so stored values read back anywhere.
// Thread: every function is safe on any thread.
//
// Rulings:
// - ParseIntList appends to the array; callers clear it first when they want only the new values.
// - Int64ToText writes radix 10 with a "-" sign; other radices write the 64-bit pattern
//   unsigned (so -1 in radix 16 with 16 digits is "FFFFFFFFFFFFFFFF").

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Guid.h"
#include "core/WString.h"

// The value of one hexadecimal digit, -1 for any other unit.
int HexDigitValue(char16_t ch);

// The integer at the start of a text: blanks (space, tab), an optional sign, digits; 0 without
// digits; saturates at the int range instead of wrapping.
int ParseLeadingInt(std::u16string_view sv);

// Decimal text of a 32-bit integer: "-" for negatives, zero-padded to nMinDigits
// (0 or 1: no padding; the sign does not count as a digit).
CWString IntToText(int nValue, int nMinDigits = 0);

// Writes the digits of nValue at buffer[nPos] and advances nPos; radix 2..16, upper-case
// letters above 9, zero-padded to nMinDigits (at most 64), "0" for zero. A terminating zero
// follows the digits. Returns false and writes nothing when the radix is invalid or the
// digits and terminator do not fit in nSize units.
bool Int64ToText(char16_t* pBuffer, int nSize, int& nPos, int64_t nValue, int nMinDigits = 0, int nRadix = 10);
// The same as a new string; empty for a radix outside 2..16.
CWString Int64ToText(int64_t nValue, int nRadix = 10, int nMinDigits = 0);

// Digits of an unsigned 32-bit value in radix 2..16 without leading zeros; empty for
// another radix.
CWString UIntToTextRadix(uint32_t nValue, int nRadix);

// Decimal text of a double in plain notation (never an exponent). nDecimals >= 0 writes
// that many decimals; -1 writes the shortest text that TextToDouble reads back to exactly
// the same value (-0.0 gives "-0"). NaN and infinities have no number text and give "0".
CWString DoubleToText(double dValue, int nDecimals = -1);

// The number at the start of a text: leading blanks, an optional "+" or "-", digits with
// "." or "," as the decimal point, an optional exponent ("e" or "E", sign, digits).
// 0 for a text without digits. *pnEnd receives the number of units read (0 when no number).
// At most nMaxLength units are read (-1: all). No flag is defined yet: pass 0.
double TextToDouble(std::u16string_view svText, int* pnEnd = nullptr, int nFlags = 0, int nMaxLength = -1);
inline double TextToDouble(const CWString& strText, int* pnEnd = nullptr, int nFlags = 0, int nMaxLength = -1)
{
    return TextToDouble(strText.View(), pnEnd, nFlags, nMaxLength);
}
inline double TextToDouble(const char16_t* pszText, int* pnEnd = nullptr, int nFlags = 0, int nMaxLength = -1)
{
    return TextToDouble(pszText ? std::u16string_view(pszText) : std::u16string_view(), pnEnd, nFlags, nMaxLength);
}

// An unsigned decimal number, then optional blanks and a unit letter: "k"/"K" multiplies
// by 1024, "m"/"M" by 1,024,000. -1 when the text does not start with a digit. Values
// beyond the 64-bit range saturate at INT64_MAX.
int64_t TextToInt64(const CWString& strText);

// Splits the text at chSeparator and appends each piece's integer value (leading blanks,
// sign, digits; 0 for a piece without a number). An empty text adds nothing and a trailing
// empty piece is not added; empty pieces between separators add 0 so positions keep their
// meaning.
void ParseIntList(std::vector<int>& anValues, const CWString& strText, char16_t chSeparator);
// The numbers as decimal text joined by the separator (ParseIntList reads it back).
CWString JoinIntegers(const std::vector<int>& anValues, std::u16string_view svSeparator);

// Parses a GUID text, with or without its braces. The null GUID for an empty text or a text
// that is not a GUID (then false).
bool GuidFromText(const CWString& strText, SGuid& guid);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
CWString GuidToText(const SGuid& guid);

// A colour written RRGGBB in hexadecimal (leading blanks, "#" and a "0x" prefix are
// skipped) as the COLORREF 0x00BBGGRR; -1 (no colour) for fewer than six digits. With more
// digits the last six count.
int32_t ParseHexColor(const CWString& strText);

// Nearest integer, halves away from zero; clamped to the int range, 0 for NaN.
int RoundToInt(double dValue);
// The integer part (toward zero), clamped to the int64 range, 0 for NaN: for numbers that come
// from outside, where a plain cast of an out-of-range value is undefined.
int64_t TruncateToInt64(double dValue);
// The same, clamped to the int range.
int TruncateToInt(double dValue);

// x clamped to the input range and mapped linearly onto the output range; fOutLow when the
// input range is empty.
float MapLinear(float fX, float fInLow, float fInHigh, float fOutLow, float fOutHigh);

// nValue clamped to [nLowIn, nHighIn] (either order), mapped linearly so that nLowIn gives
// nOutAtLow and nHighIn gives nOutAtHigh, rounded half away from zero; nOutAtLow when
// nLowIn equals nHighIn.
int MapRangeRounded(int nValue, int nLowIn, int nHighIn, int nOutAtLow, int nOutAtHigh);

// "left,top,right,bottom".
CWString RectToText(int nLeft, int nTop, int nRight, int nBottom);
// True for an empty rectangle: right <= left or bottom <= top.
bool IsOutsideBounds(int nLeft, int nTop, int nRight, int nBottom);

// Up to four "."-separated decimal parts packed 16 bits each, the first part highest;
// missing or non-numeric parts are 0, parts above 65535 count as 65535.
uint64_t ParseVersionNumber(const CWString& strText);
inline uint64_t GetFileVersionNumber(const CWString& strText)
{
    return ParseVersionNumber(strText);
}
// "a.b.c.d", or "a.b.c" when the last part is 0.
CWString FormatVersionNumber(uint64_t nVersion);
