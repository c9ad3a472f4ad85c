/*
 * Turns a format and an array of typed arguments into UTF-16 text in one walk: plain runs are
 * copied, and each placeholder is parsed into a spec, paired with the next argument and sent to
 * the converter its letter selects. A converter refuses a kind that does not fit; the refusal
 * becomes a marker in the text and a count in the result, so formatting still goes on to the end.
 * One argument cursor serves stars and values alike, in the order width, precision, value. The
 * text grows in the formatter's own buffer and reaches the caller's string in one append.
 */
#include "core/StringFormatter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "core/Utf8.h"
#include "core/WString.h"

namespace {

// One parsed placeholder. Width 0 means no padding. A negative precision means none was given,
// which differs from precision 0: "%.0f" rounds to a whole number, "%f" writes six decimals.
struct SSpec {
    bool m_bLeft = false;
    bool m_bPlus = false;
    bool m_bSpace = false;
    bool m_bZero = false;
    bool m_bAlt = false;
    int m_nWidth = 0;
    int m_nPrecision = -1;
    int m_nSizeBytes = 0; // 0: the argument's own size
    char16_t m_chConversion = 0;
};

constexpr int kMaxWidth = 4096; // keeps a runaway width from a bad format small

const char16_t* KindName(const SFormatArg* pArg)
{
    if (!pArg)
        return u"missing";
    switch (pArg->m_eKind) {
    case EFormatArgKind::Signed:
        return u"int";
    case EFormatArgKind::Unsigned:
        return u"uint";
    case EFormatArgKind::Double:
        return u"double";
    case EFormatArgKind::Text16:
    case EFormatArgKind::Text8:
        return u"text";
    case EFormatArgKind::String:
        return u"string";
    case EFormatArgKind::Pointer:
        return u"pointer";
    case EFormatArgKind::Char16:
        return u"char";
    }
    return u"?";
}

class CFormatter {
public:
    CFormatter(const SFormatArg* pArgs, int nArgs) : m_pArgs(pArgs), m_nArgs(nArgs) {}

    // Returns the number of markers written. The loop advances on every turn, because a plain run
    // has at least one unit and Placeholder returns a position past the '%'.
    int Run(const char16_t* pszFormat)
    {
        const char16_t* p = pszFormat;
        while (*p) {
            if (*p != u'%') {
                const char16_t* pRun = p;
                while (*p && *p != u'%')
                    ++p;
                m_str.append(pRun, p);
                continue;
            }
            p = Placeholder(p);
        }
        return m_nBad;
    }

    std::u16string& Text() { return m_str; }

private:
    // Once the list is used up this keeps returning null, so further placeholders become markers;
    // surplus arguments are ignored.
    const SFormatArg* NextArg() { return m_nNext < m_nArgs ? &m_pArgs[m_nNext++] : nullptr; }

    // Reads '*' from the arguments; false when there is no integer for it.
    bool StarArg(int& nValue)
    {
        const SFormatArg* pArg = NextArg();
        if (!pArg || (pArg->m_eKind != EFormatArgKind::Signed && pArg->m_eKind != EFormatArgKind::Unsigned))
            return false;
        const long long n = pArg->m_eKind == EFormatArgKind::Signed ? pArg->m_n : static_cast<long long>(pArg->m_u);
        // Clamping before the narrowing keeps the value inside int, and the lower limit lets the
        // caller negate a width without overflow.
        nValue = static_cast<int>(std::clamp<long long>(n, -kMaxWidth, kMaxWidth));
        return true;
    }

    // Parses in the fixed order flags, width, precision, size, letter and returns where the plain
    // text resumes. For "%-8.3I64d" the spec gets left alignment, width 8, precision 3 and size 8.
    const char16_t* Placeholder(const char16_t* pStart)
    {
        const char16_t* p = pStart + 1;
        SSpec spec;
        bool bStarOk = true;
        for (;; ++p) {
            if (*p == u'-')
                spec.m_bLeft = true;
            else if (*p == u'+')
                spec.m_bPlus = true;
            else if (*p == u' ')
                spec.m_bSpace = true;
            else if (*p == u'0')
                spec.m_bZero = true;
            else if (*p == u'#')
                spec.m_bAlt = true;
            else
                break;
        }
        if (*p == u'*') {
            bStarOk = StarArg(spec.m_nWidth) && bStarOk;
            if (spec.m_nWidth < 0) {
                spec.m_bLeft = true;
                spec.m_nWidth = -spec.m_nWidth;
            }
            ++p;
        } else {
            p = ReadNumber(p, spec.m_nWidth);
        }
        if (*p == u'.') {
            ++p;
            // A lone point means precision 0. A negative one from a star stays negative and so
            // counts as not given.
            spec.m_nPrecision = 0;
            if (*p == u'*') {
                bStarOk = StarArg(spec.m_nPrecision) && bStarOk;
                ++p;
            } else {
                p = ReadNumber(p, spec.m_nPrecision);
            }
        }
        p = ReadSize(p, spec);
        spec.m_chConversion = *p;
        // At the end of the format p stays on the terminator, so Run stops there. A lone "%" at
        // the end, with no argument left, gives "<!%:missing>".
        const char16_t* pEnd = *p ? p + 1 : p;
        const std::u16string_view svSpec(pStart, static_cast<size_t>(pEnd - pStart));
        if (spec.m_chConversion == u'%') {
            m_str += u'%';
            return pEnd;
        }
        if (!bStarOk) {
            Marker(svSpec, nullptr);
            return pEnd;
        }
        if (!Convert(spec))
            Marker(svSpec, m_pLastArg);
        return pEnd;
    }

    // The cap applies after each digit, so the sum stays below 41,000 and a long run of digits
    // cannot overflow.
    static const char16_t* ReadNumber(const char16_t* p, int& nValue)
    {
        nValue = 0;
        while (*p >= u'0' && *p <= u'9') {
            nValue = std::min(nValue * 10 + (*p - u'0'), kMaxWidth);
            ++p;
        }
        return p;
    }

    // Each test reads the next unit only if the one before matched, so a format that ends early is
    // not read past its terminator. A plain 'l' leaves the size at 0.
    static const char16_t* ReadSize(const char16_t* p, SSpec& spec)
    {
        if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
            spec.m_nSizeBytes = 8;
            return p + 3;
        }
        if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
            spec.m_nSizeBytes = 4;
            return p + 3;
        }
        if (p[0] == u'l' && p[1] == u'l') {
            spec.m_nSizeBytes = 8;
            return p + 2;
        }
        if (p[0] == u'l')
            return p + 1;
        if (p[0] == u'h') {
            spec.m_nSizeBytes = 2;
            return p + 1;
        }
        return p;
    }

    void Marker(std::u16string_view svSpec, const SFormatArg* pArg)
    {
        m_str += u"<!";
        m_str += svSpec;
        m_str += u':';
        m_str += KindName(pArg);
        m_str += u'>';
        ++m_nBad;
    }

    // Takes one argument even if the letter is unknown or the kind does not fit, so that the
    // placeholders after a marker still meet their own arguments.
    bool Convert(const SSpec& spec)
    {
        const SFormatArg* pArg = NextArg();
        m_pLastArg = pArg;
        if (!pArg)
            return false;
        switch (spec.m_chConversion) {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
            return Integer(spec, *pArg);
        case u'c':
            return Character(spec, *pArg);
        case u's':
            return Text(spec, *pArg);
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
            return Floating(spec, *pArg);
        case u'p':
            return Pointer(spec, *pArg);
        default:
            return false;
        }
    }

    void Pad(std::u16string_view svBody, const SSpec& spec)
    {
        const int nPad = spec.m_nWidth - static_cast<int>(svBody.size());
        if (nPad > 0 && !spec.m_bLeft)
            m_str.append(static_cast<size_t>(nPad), u' ');
        m_str += svBody;
        if (nPad > 0 && spec.m_bLeft)
            m_str.append(static_cast<size_t>(nPad), u' ');
    }

    // Sign or prefix, then zeros up to the width when the 0 flag asks, then the digits.
    void PadNumber(std::u16string_view svPrefix, std::u16string_view svDigits, const SSpec& spec, bool bZeroAllowed)
    {
        // Zeros go between prefix and digits: "%06d" of -42 has prefix "-", digits "42" and 3
        // zeros, giving "-00042". The body then fills the width, so Pad adds no blanks.
        std::u16string strBody(svPrefix);
        const int nPad = spec.m_nWidth - static_cast<int>(svPrefix.size() + svDigits.size());
        if (spec.m_bZero && !spec.m_bLeft && bZeroAllowed && nPad > 0)
            strBody.append(static_cast<size_t>(nPad), u'0');
        strBody += svDigits;
        Pad(strBody, spec);
    }

    // Works on the raw bits: cut to nBytes, split into sign and magnitude for d and i, then turned
    // into digits. The other letters read the same bits as unsigned.
    bool Integer(const SSpec& spec, const SFormatArg& arg)
    {
        unsigned long long uBits;
        int nBytes;
        switch (arg.m_eKind) {
        case EFormatArgKind::Signed:
            uBits = static_cast<unsigned long long>(arg.m_n);
            nBytes = arg.m_nBytes;
            break;
        case EFormatArgKind::Unsigned:
            uBits = arg.m_u;
            nBytes = arg.m_nBytes;
            break;
        case EFormatArgKind::Char16:
            uBits = arg.m_ch;
            nBytes = 2;
            break;
        default:
            return false;
        }
        // A size prefix cuts or widens the value as C would convert it.
        // Stored values are already sign- or zero-extended to 64 bits, so widening is free.
        if (spec.m_nSizeBytes != 0)
            nBytes = spec.m_nSizeBytes;
        if (nBytes <= 0 || nBytes > 8)
            nBytes = 8;
        // Size 8 is set apart because shifting a 64-bit value by 64 is undefined. With "%hx" a
        // 32-bit -1 is cut to 0xFFFF and prints "ffff".
        const unsigned long long uMask = nBytes == 8 ? ~0ULL : ((1ULL << (nBytes * 8)) - 1);
        unsigned long long uMagnitude = uBits & uMask;
        bool bNegative = false;
        const char16_t ch = spec.m_chConversion;
        if (ch == u'd' || ch == u'i') {
            // The sign bit is that of the chosen size: 65535 under "%hd" has bit 15 set, so its
            // magnitude is 65536 - 65535 = 1 and it prints "-1".
            const unsigned long long uSignBit = 1ULL << (nBytes * 8 - 1);
            if (uMagnitude & uSignBit) {
                bNegative = true;
                uMagnitude = (~uMagnitude + 1) & uMask;
                if (uMagnitude == 0)
                    uMagnitude = uSignBit; // the most negative value
            }
        }
        const int nBase = (ch == u'x' || ch == u'X') ? 16 : 10;
        char ach[32];
        const auto result = std::to_chars(ach, ach + sizeof(ach), uMagnitude, nBase);
        std::u16string strDigits(ach, result.ptr);
        if (ch == u'X')
            std::transform(strDigits.begin(), strDigits.end(), strDigits.begin(),
                           [](char16_t c) { return (c >= u'a' && c <= u'f') ? static_cast<char16_t>(c - 32) : c; });
        // Precision is a least number of digits: "%.3d" of 5 gives "005", and "%.0d" of 0 gives no
        // digits at all.
        if (spec.m_nPrecision >= 0) {
            if (spec.m_nPrecision == 0 && uMagnitude == 0)
                strDigits.clear();
            else if (static_cast<int>(strDigits.size()) < spec.m_nPrecision)
                strDigits.insert(0, static_cast<size_t>(spec.m_nPrecision) - strDigits.size(), u'0');
        }
        std::u16string strPrefix;
        if (bNegative)
            strPrefix = u"-";
        else if ((ch == u'd' || ch == u'i') && spec.m_bPlus)
            strPrefix = u"+";
        else if ((ch == u'd' || ch == u'i') && spec.m_bSpace)
            strPrefix = u" ";
        if (spec.m_bAlt && nBase == 16 && uMagnitude != 0)
            strPrefix += ch == u'X' ? u"0X" : u"0x";
        // A given precision switches the zero flag off, as in C.
        PadNumber(strPrefix, strDigits, spec, spec.m_nPrecision < 0);
        return true;
    }

    bool Character(const SSpec& spec, const SFormatArg& arg)
    {
        char16_t ch;
        if (arg.m_eKind == EFormatArgKind::Char16)
            ch = arg.m_ch;
        else if (arg.m_eKind == EFormatArgKind::Signed || arg.m_eKind == EFormatArgKind::Unsigned)
            ch = static_cast<char16_t>(arg.m_u & 0xFFFF);
        else
            return false;
        Pad(std::u16string_view(&ch, 1), spec);
        return true;
    }

    bool Text(const SSpec& spec, const SFormatArg& arg)
    {
        std::u16string_view sv;
        // Declared out here because sv may point into it until Pad has copied the text.
        CWString strDecoded;
        switch (arg.m_eKind) {
        case EFormatArgKind::String:
            sv = arg.m_pStr->View();
            break;
        // A negative length means the text runs to its terminator, and it must have one even when
        // a precision is given, since the length is measured before the cut.
        case EFormatArgKind::Text16:
            if (!arg.m_psz16)
                sv = u"(null)";
            else if (arg.m_nTextLength < 0)
                sv = std::u16string_view(arg.m_psz16);
            else
                sv = std::u16string_view(arg.m_psz16, static_cast<size_t>(arg.m_nTextLength));
            break;
        case EFormatArgKind::Text8:
            if (!arg.m_psz8) {
                sv = u"(null)";
                break;
            }
            strDecoded = Utf8ToText(arg.m_nTextLength < 0
                                        ? std::string_view(arg.m_psz8)
                                        : std::string_view(arg.m_psz8, static_cast<size_t>(arg.m_nTextLength)));
            sv = strDecoded.View();
            break;
        default:
            return false;
        }
        if (spec.m_nPrecision >= 0 && sv.size() > static_cast<size_t>(spec.m_nPrecision))
            sv = sv.substr(0, static_cast<size_t>(spec.m_nPrecision));
        Pad(sv, spec);
        return true;
    }

    bool Floating(const SSpec& spec, const SFormatArg& arg)
    {
        if (arg.m_eKind != EFormatArgKind::Double)
            return false;
        const double d = arg.m_d;
        const char16_t ch = spec.m_chConversion;
        const int nPrecision = std::min(spec.m_nPrecision < 0 ? 6 : spec.m_nPrecision, 1000);
        std::chars_format eFormat = std::chars_format::fixed;
        if (ch == u'e' || ch == u'E')
            eFormat = std::chars_format::scientific;
        else if (ch == u'g' || ch == u'G')
            eFormat = std::chars_format::general;
        // %f of 1e308 needs 309 digits before the point.
        std::vector<char> aBuffer(static_cast<size_t>(nPrecision) + 400);
        // The buffer has room for the sign, 309 digits, the point and the decimals, so this call
        // cannot run out of space and its error code goes unread.
        const auto result = std::to_chars(aBuffer.data(), aBuffer.data() + aBuffer.size(), d, eFormat,
                                          (ch == u'g' || ch == u'G') && nPrecision == 0 ? 1 : nPrecision);
        std::u16string strBody(aBuffer.data(), result.ptr);
        const bool bUpper = ch == u'E' || ch == u'G' || ch == u'F';
        if (bUpper)
            std::transform(strBody.begin(), strBody.end(), strBody.begin(),
                           [](char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; });
        // A finite number ends in a digit; infinity and not-a-number do not, and so get no zero
        // padding.
        const bool bFinite = !strBody.empty() && (strBody.back() >= u'0' && strBody.back() <= u'9');
        // The # flag forces a point, ahead of the exponent if there is one: "%#.0f" of 3 gives
        // "3." and "%#.0e" of 100000 gives "1.e+05".
        if (spec.m_bAlt && bFinite && eFormat != std::chars_format::general &&
            strBody.find(u'.') == std::u16string::npos) {
            const size_t nExp = strBody.find_first_of(u"eE");
            strBody.insert(nExp == std::u16string::npos ? strBody.size() : nExp, 1, u'.');
        }
        std::u16string strPrefix;
        // The minus sign moves to the prefix so that zeros land after it; reading it from the text
        // also covers -0.0.
        if (!strBody.empty() && strBody[0] == u'-') {
            strPrefix = u"-";
            strBody.erase(0, 1);
        } else if (spec.m_bPlus) {
            strPrefix = u"+";
        } else if (spec.m_bSpace) {
            strPrefix = u" ";
        }
        PadNumber(strPrefix, strBody, spec, bFinite);
        return true;
    }

    bool Pointer(const SSpec& spec, const SFormatArg& arg)
    {
        if (arg.m_eKind != EFormatArgKind::Pointer)
            return false;
        char ach[24];
        const auto nValue = reinterpret_cast<std::uintptr_t>(arg.m_p);
        const auto result = std::to_chars(ach, ach + sizeof(ach), static_cast<unsigned long long>(nValue), 16);
        // Fills up to 16 digits: 0x1A2B has 4, so 12 zeros go in front. Flags other than '-' have
        // no effect.
        std::u16string strDigits(16 - std::min<size_t>(16, static_cast<size_t>(result.ptr - ach)), u'0');
        for (const char* p = ach; p != result.ptr; ++p)
            strDigits += (*p >= 'a' && *p <= 'f') ? static_cast<char16_t>(*p - 32) : static_cast<char16_t>(*p);
        Pad(strDigits, spec);
        return true;
    }

    // Borrowed: the array, and the texts its entries point to, must outlive the run.
    const SFormatArg* m_pArgs;
    int m_nArgs;
    int m_nNext = 0;
    int m_nBad = 0;
    const SFormatArg* m_pLastArg = nullptr;
    std::u16string m_str;
};

} // namespace

int FormatAppend(CWString& strOut, const char16_t* pszFormat, const SFormatArg* pArgs, int nArgs)
{
    if (!pszFormat)
        return 0;
    CFormatter formatter(pArgs, nArgs);
    const int nBad = formatter.Run(pszFormat);
    // Appended only after the run, so an argument may be strOut itself: its text has been read by
    // then.
    strOut += std::u16string_view(formatter.Text());
    return nBad;
}
