/*
 * Converts UTF-16 text to and from three byte forms. The per-unit form encodes each UTF-16 unit by
 * itself, so a surrogate pair takes two 3-byte sequences; its decoder is lenient and also reads
 * 4-byte sequences. The byte form maps one character to one byte, and the standard form joins
 * surrogate pairs and puts U+FFFD for what is malformed. Raw-buffer callers size first and convert
 * second: Utf8EncodedSize before Utf8Encode, Utf8DecodedLength before Utf8Decode. Each pair must
 * keep counting and writing by the same rules, or buffers come out the wrong size.
 */
#include "core/Utf8.h"

#include <cstdint>
#include <cstring>

#include "core/WString.h"

namespace {

bool IsContinuation(unsigned char b)
{
    // Continuation bytes have the bit pattern 10xxxxxx, 0x80 to 0xBF.
    return (b & 0xC0) == 0x80;
}

int StrLen(const char* p)
{
    return p ? static_cast<int>(std::strlen(p)) : 0;
}

// The bytes below 0x80 at the start of p[0..n), looked at eight at a time: most stored texts
// are plain ASCII.
int AsciiRunLength(const unsigned char* p, int n)
{
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    int i = 0;
    for (uint64_t nWord; i + 8 <= n; i += 8) {
        // memcpy allows a load from any address, aligned or not. The mask is the same for each
        // byte, so byte order does not matter.
        std::memcpy(&nWord, p + i, sizeof(nWord));
        if (nWord & kHighBits)
            break;
    }
    // Finds the exact end, either inside the word that stopped the loop above or in the last bytes
    // that do not fill a word.
    while (i < n && p[i] < 0x80)
        ++i;
    return i;
}

// Writes exactly n units and no terminator.
void WidenAscii(const unsigned char* p, int n, char16_t* pOut)
{
    for (int i = 0; i < n; ++i)
        pOut[i] = static_cast<char16_t>(p[i]);
}

// Lenient decoding of one sequence at p[0..nLeft): the code point and its byte count.
// A byte that does not begin a valid sequence stands for the character of its own number.
// 3-byte sequences may hold surrogates, since the per-unit form writes them.
int DecodeLenient(const unsigned char* p, int nLeft, char32_t& c)
{
    // Needs nLeft of at least 1. Each return consumes at least one byte, so the callers' loops
    // always advance.
    const unsigned char b = p[0];
    c = b;
    if (b < 0x80)
        return 1;
    // Lead bytes 0xC0 and 0xC1 are left out because they could only begin overlong forms. C3 A9
    // gives U+00E9.
    if (b >= 0xC2 && b <= 0xDF && nLeft >= 2 && IsContinuation(p[1])) {
        c = static_cast<char32_t>(((b & 0x1F) << 6) | (p[1] & 0x3F));
        return 2;
    }
    if (b >= 0xE0 && b <= 0xEF && nLeft >= 3 && IsContinuation(p[1]) && IsContinuation(p[2])) {
        const char32_t v = static_cast<char32_t>(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        // Rejects overlong forms: E0 80 80 falls through, E0 is taken as U+00E0, and the caller
        // goes on with the next byte.
        if (v >= 0x800) {
            c = v;
            return 3;
        }
    }
    if (b >= 0xF0 && b <= 0xF4 && nLeft >= 4 && IsContinuation(p[1]) && IsContinuation(p[2]) && IsContinuation(p[3])) {
        const char32_t v = static_cast<char32_t>(((b & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) |
                                                 (p[3] & 0x3F));
        // Rejects overlong forms and values past the Unicode range, such as F4 90 80 80, which
        // would be 0x110000.
        if (v >= 0x10000 && v <= 0x10FFFF) {
            c = v;
            return 4;
        }
    }
    c = b;
    return 1;
}

// Surrogates get no special treatment and take three bytes each: D83D DE00 becomes ED A0 BD ED B8
// 80. The byte counts must agree with UnitBytes, which sizes the buffers.
int EncodeUnit(char16_t u, char* pOut)
{
    if (u < 0x80) {
        pOut[0] = static_cast<char>(u);
        return 1;
    }
    if (u < 0x800) {
        pOut[0] = static_cast<char>(0xC0 | (u >> 6));
        pOut[1] = static_cast<char>(0x80 | (u & 0x3F));
        return 2;
    }
    pOut[0] = static_cast<char>(0xE0 | (u >> 12));
    pOut[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    pOut[2] = static_cast<char>(0x80 | (u & 0x3F));
    return 3;
}

int UnitBytes(char16_t u)
{
    return u < 0x80 ? 1 : (u < 0x800 ? 2 : 3);
}

bool IsHigh(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLow(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Writes the shortest form and does not check for surrogates; ToStandardUtf8 replaces lone ones
// before calling.
void AppendCodePoint(std::string& str, char32_t c)
{
    if (c < 0x80) {
        str += static_cast<char>(c);
    } else if (c < 0x800) {
        str += static_cast<char>(0xC0 | (c >> 6));
        str += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        str += static_cast<char>(0xE0 | (c >> 12));
        str += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        str += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        str += static_cast<char>(0xF0 | (c >> 18));
        str += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        str += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        str += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUnitsOf(std::u16string& str, char32_t c)
{
    if (c < 0x10000) {
        str += static_cast<char16_t>(c);
        return;
    }
    // The 20 bits left after the subtraction split into two halves of ten: 0x1F600 leaves 0xF600,
    // which gives D83D and DE00.
    c -= 0x10000;
    str += static_cast<char16_t>(0xD800 + (c >> 10));
    str += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

} // namespace

// ---- Per-unit form

int Utf8EncodedSize(std::u16string_view sv)
{
    // Starts at 1 for the terminating zero, so an empty text needs one byte.
    int nBytes = 1;
    for (const char16_t u : sv)
        nBytes += UnitBytes(u);
    return nBytes;
}

int Utf8Encode(std::u16string_view sv, char* pOut, int nOutSize)
{
    // The size must include the terminator. On failure nothing is written, and the -1 cannot be
    // mistaken for an empty text, which returns 0.
    if (!pOut || nOutSize < Utf8EncodedSize(sv))
        return -1;
    int nOut = 0;
    for (const char16_t u : sv)
        nOut += EncodeUnit(u, pOut + nOut);
    pOut[nOut] = 0;
    return nOut;
}

std::unique_ptr<char[]> WideToUtf8New(const char16_t* pch, int nLength)
{
    std::u16string_view sv;
    // A negative length means the text is zero-terminated. A null pointer leaves the view empty,
    // and the result is then an array holding just the terminator.
    if (pch)
        sv = nLength < 0 ? std::u16string_view(pch) : std::u16string_view(pch, static_cast<size_t>(nLength));
    const int nSize = Utf8EncodedSize(sv);
    auto spOut = std::make_unique<char[]>(static_cast<size_t>(nSize));
    Utf8Encode(sv, spOut.get(), nSize);
    return spOut;
}

// Takes the same steps as Utf8Decode without writing, so the count is exactly what that function
// stores. It does not include a terminator.
int Utf8DecodedLength(const char* pBytes, int nBytes)
{
    if (!pBytes)
        return 0;
    if (nBytes < 0)
        nBytes = StrLen(pBytes);
    const auto* p = reinterpret_cast<const unsigned char*>(pBytes);
    int nUnits = 0;
    for (int i = 0; i < nBytes;) {
        if (p[i] < 0x80) {
            const int nAscii = AsciiRunLength(p + i, nBytes - i);
            i += nAscii;
            nUnits += nAscii;
            continue;
        }
        char32_t c;
        i += DecodeLenient(p + i, nBytes - i, c);
        // Code points above U+FFFF, which come from 4-byte sequences, need a surrogate pair.
        nUnits += c >= 0x10000 ? 2 : 1;
    }
    return nUnits;
}

// pOut must have room for Utf8DecodedLength units; there is no size check here, and no terminator
// is written.
int Utf8Decode(const char* pBytes, int nBytes, char16_t* pOut)
{
    if (!pBytes || !pOut)
        return 0;
    if (nBytes < 0)
        nBytes = StrLen(pBytes);
    const auto* p = reinterpret_cast<const unsigned char*>(pBytes);
    int nOut = 0;
    for (int i = 0; i < nBytes;) {
        if (p[i] < 0x80) {
            const int nAscii = AsciiRunLength(p + i, nBytes - i);
            WidenAscii(p + i, nAscii, pOut + nOut);
            i += nAscii;
            nOut += nAscii;
            continue;
        }
        char32_t c;
        i += DecodeLenient(p + i, nBytes - i, c);
        // A surrogate read from a 3-byte sequence is stored as it is, so two halves written by
        // Utf8Encode form their pair again.
        if (c < 0x10000) {
            pOut[nOut++] = static_cast<char16_t>(c);
            continue;
        }
        c -= 0x10000;
        pOut[nOut++] = static_cast<char16_t>(0xD800 + (c >> 10));
        pOut[nOut++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
    return nOut;
}

std::string TextToUtf8(std::u16string_view sv)
{
    // Sized with the terminator because Utf8Encode insists on room for it; the resize below drops
    // it again.
    std::string str(static_cast<size_t>(Utf8EncodedSize(sv)), '\0');
    const int nBytes = Utf8Encode(sv, str.data(), static_cast<int>(str.size()));
    str.resize(static_cast<size_t>(nBytes));
    return str;
}

CWString Utf8ToText(std::string_view sv)
{
    CWString str;
    // The length is passed along because a string_view need not be zero-terminated.
    str.SetFromUtf8(sv.data(), static_cast<int>(sv.size()));
    return str;
}

// ---- One character per byte

CWString BytesToText(std::string_view svBytes)
{
    std::u16string str;
    str.reserve(svBytes.size());
    for (const char b : svBytes)
        str += static_cast<char16_t>(static_cast<unsigned char>(b));
    return CWString(str);
}

std::string TextToBytes(std::u16string_view sv)
{
    std::string str;
    str.reserve(sv.size());
    // Works per unit, so a surrogate pair becomes two question marks.
    for (const char16_t u : sv)
        str += u <= 0xFF ? static_cast<char>(u) : '?';
    return str;
}

CWString EncodeUtf8AsChars(std::u16string_view sv)
{
    // Each UTF-8 byte becomes a character of its own: U+00E9 turns into the two characters U+00C3
    // and U+00A9.
    return BytesToText(ToStandardUtf8(sv));
}

// ---- Standard form

std::string ToStandardUtf8(std::u16string_view sv)
{
    std::string str;
    str.reserve(sv.size());
    for (size_t i = 0; i < sv.size(); ++i) {
        const char16_t u = sv[i];
        if (IsHigh(u) && i + 1 < sv.size() && IsLow(sv[i + 1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i then
            // skips the low half just used.
            AppendCodePoint(str, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (sv[i + 1] - 0xDC00));
            ++i;
        } else if (IsHigh(u) || IsLow(u)) {
            AppendCodePoint(str, 0xFFFD);
        } else {
            AppendCodePoint(str, u);
        }
    }
    return str;
}

CWString FromStandardUtf8(std::string_view sv)
{
    const auto* p = reinterpret_cast<const unsigned char*>(sv.data());
    const size_t n = sv.size();
    // Plain ASCII, the usual text, widens unit for unit straight into the result.
    if (static_cast<size_t>(AsciiRunLength(p, static_cast<int>(n))) == n) {
        CWString strAscii;
        // An empty text returns before any buffer is requested.
        if (n == 0)
            return strAscii;
        WidenAscii(p, static_cast<int>(n), strAscii.GetBuffer(static_cast<int>(n)));
        // WidenAscii writes no terminator, so the length is given here explicitly.
        strAscii.ReleaseBuffer(static_cast<int>(n));
        return strAscii;
    }
    std::u16string str;
    str.reserve(n);
    for (size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            str += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        // Expected length and the allowed range of the second byte (no overlongs, no
        // surrogates, nothing above U+10FFFF).
        int nNeed = 0;
        unsigned char bLow = 0x80;
        unsigned char bHigh = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            nNeed = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            nNeed = 2;
            // After E0 a second byte below A0 would be overlong; after ED one above 9F would be a
            // surrogate. So the standard form does not read back surrogates written by the
            // per-unit form.
            bLow = b == 0xE0 ? 0xA0 : 0x80;
            bHigh = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            nNeed = 3;
            bLow = b == 0xF0 ? 0x90 : 0x80;
            bHigh = b == 0xF4 ? 0x8F : 0xBF;
        }
        // Covers stray continuation bytes and the leads C0, C1 and F5 to FF, each replaced on its
        // own.
        if (nNeed == 0) {
            str += u'\uFFFD';
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
        // three following bytes.
        char32_t c = b & (0x3F >> nNeed);
        size_t j = i + 1;
        int nGot = 0;
        while (nGot < nNeed && j < n) {
            const unsigned char bNext = p[j];
            const bool bOk = nGot == 0 ? (bNext >= bLow && bNext <= bHigh) : IsContinuation(bNext);
            // The offending byte is not consumed: E2 82 41 gives one U+FFFD and then "A".
            if (!bOk)
                break;
            c = (c << 6) | (bNext & 0x3F);
            ++j;
            ++nGot;
        }
        // A broken sequence is one U+FFFD for the bytes it took.
        if (nGot < nNeed)
            str += u'\uFFFD';
        else
            AppendUnitsOf(str, c);
        // j is at least i + 1, so the loop advances even when the second byte already fails or the
        // input ends after the lead.
        i = j;
    }
    return CWString(str);
}
