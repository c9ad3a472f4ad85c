/*
 * Moves text between UTF-16 and its narrower forms. Windows-1252 goes out through an ICU converter
 * opened for each call and comes back through a 256-entry table, built once and then only read.
 * Base64 works in groups of 24 bits, and its decoder carries a partial group across line breaks.
 * Both URL encoders share one escaping loop; the UTF-8 variant first turns the text into one unit
 * per byte.
 */
#include "core/Encoding.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/NumberText.h"
#include "core/Utf8.h"
#include "core/WString.h"

namespace {

// ---- ANSI ----

struct CConverterClose {
    void operator()(UConverter* p) const { ucnv_close(p); }
};
using CConverterPtr = std::unique_ptr<UConverter, CConverterClose>;

// ICU caches the table, so opening per call is cheap; a converter is not thread-safe.
CConverterPtr OpenAnsiConverter()
{
    UErrorCode nError = U_ZERO_ERROR;
    CConverterPtr spConverter(ucnv_open("windows-1252", &nError));
    if (U_FAILURE(nError))
        return nullptr;
    // ICU's own substitute for this code page is the control byte 0x1A; this makes later
    // conversions write a visible "?" instead.
    ucnv_setSubstChars(spConverter.get(), "?", 1, &nError);
    if (U_FAILURE(nError))
        return nullptr;
    return spConverter;
}

// Every byte decodes on its own, so one table from ICU serves all calls and threads.
const std::array<char16_t, 256>& AnsiDecodeTable()
{
    // Initialised by the first caller while concurrent ones wait, so the converter inside the
    // lambda stays on one thread.
    static const std::array<char16_t, 256> s_achTable = [] {
        std::array<char16_t, 256> achTable;
        // Latin-1 stands in should ICU lack the table: every byte still gives a character.
        for (size_t i = 0; i < achTable.size(); ++i)
            achTable[i] = static_cast<char16_t>(i);
        CConverterPtr spConverter = OpenAnsiConverter();
        if (!spConverter)
            return achTable;
        for (size_t i = 0; i < achTable.size(); ++i) {
            const char chByte = static_cast<char>(i);
            UChar chWide = 0;
            UErrorCode nError = U_ZERO_ERROR;
            // The output has room for exactly one unit, so ICU reports a missing terminator, which
            // is only a warning and passes U_FAILURE. A byte that fails keeps its Latin-1 value.
            const int32_t nUnits = ucnv_toUChars(spConverter.get(), &chWide, 1, &chByte, 1, &nError);
            if (nUnits == 1 && !U_FAILURE(nError))
                achTable[i] = chWide;
        }
        return achTable;
    }();
    return s_achTable;
}

// ---- Base64 ----

constexpr char16_t kBase64Alphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kBase64Alphabet: 0 to 63, or -1 for a character outside it, "=" included. For example
// u'b' gives 1 + 26 = 27.
int Base64Value(char16_t ch)
{
    if (ch >= u'A' && ch <= u'Z')
        return ch - u'A';
    if (ch >= u'a' && ch <= u'z')
        return ch - u'a' + 26;
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0' + 52;
    if (ch == u'+')
        return 62;
    if (ch == u'/')
        return 63;
    return -1;
}

CError Base64Error(const std::string& strWhat, size_t nIndex)
{
    return MakeError(0, "Base64: " + strWhat + " at character " + std::to_string(nIndex));
}

// ---- URL ----

constexpr char16_t kHexLower[] = u"0123456789abcdef";

// Checks the named set only; UrlEncodeUnits tests the escape character and the range itself. A
// blank is in the full set alone, so the small set leaves it as it is.
bool IsReserved(char16_t ch, EUrlSet eSet)
{
    static constexpr std::u16string_view s_svFull = u" \t;,/?:@&=+$.%#'\\";
    static constexpr std::u16string_view s_svSmall = u"\\#?&=";
    const std::u16string_view svSet = eSet == EUrlSet::Full ? s_svFull : s_svSmall;
    return svSet.find(ch) != std::u16string_view::npos;
}

std::u16string UrlEncodeUnits(std::u16string_view svText, char16_t chEscape, EUrlSet eSet)
{
    std::u16string strOut;
    strOut.reserve(svText.size());
    for (char16_t ch : svText) {
        if (ch >= 0x20 && ch <= 0x7F && ch != chEscape && !IsReserved(ch, eSet)) {
            strOut.push_back(ch);
            continue;
        }
        // The unit 0xE9 has high digit 14 and low digit 9, hence "%e9" with the default escape.
        strOut.push_back(chEscape);
        strOut.push_back(kHexLower[(ch >> 4) & 15]);
        strOut.push_back(kHexLower[ch & 15]);
    }
    return strOut;
}

} // namespace

CResult<std::string> WideToAnsi(std::u16string_view svText)
{
    // ICU counts lengths in int32_t; refusing INT32_MAX itself leaves room for the extra byte
    // below.
    if (svText.size() >= static_cast<size_t>(INT32_MAX))
        return MakeError(EOVERFLOW, "text too long for Windows-1252 conversion");
    CConverterPtr spConverter = OpenAnsiConverter();
    if (!spConverter)
        return MakeError(0, "the Windows-1252 converter is not available");

    // One byte per unit at most: a pair is one character, or one "?".
    std::string strOut(svText.size() + 1, '\0');
    UErrorCode nError = U_ZERO_ERROR;
    const int32_t nBytes = ucnv_fromUChars(spConverter.get(), strOut.data(), static_cast<int32_t>(strOut.size()),
                                           reinterpret_cast<const UChar*>(svText.data()),
                                           static_cast<int32_t>(svText.size()), &nError);
    if (U_FAILURE(nError))
        return MakeError(0, std::string("Windows-1252 conversion failed: ") + u_errorName(nError));
    strOut.resize(static_cast<size_t>(nBytes));
    return strOut;
}

std::unique_ptr<char[]> WideToAnsiNew(const CWString& strText)
{
    CResult<std::string> result = WideToAnsi(strText.View());
    if (!result)
        return nullptr;
    const std::string& strAnsi = result.Value();
    auto spBuffer = std::make_unique<char[]>(strAnsi.size() + 1);
    std::memcpy(spBuffer.get(), strAnsi.c_str(), strAnsi.size() + 1);
    return spBuffer;
}

// char may be signed, so the cast to unsigned char keeps bytes from 0x80 up as indexes 128 to 255
// instead of negative ones.
CWString AnsiToWide(std::string_view svAnsi)
{
    const std::array<char16_t, 256>& achTable = AnsiDecodeTable();
    std::u16string strOut(svAnsi.size(), u'\0');
    for (size_t i = 0; i < svAnsi.size(); ++i)
        strOut[i] = achTable[static_cast<unsigned char>(svAnsi[i])];
    return CWString(std::u16string_view(strOut));
}

// Missing bytes of a short last group stay zero in nGroup. The single byte 0x4D gives 0x4D0000,
// whose top two sextets are 19 and 16, so the result is "TQ==". With nLength 0, pData is never
// read.
CWString EncodeBase64(const void* pData, size_t nLength)
{
    const auto* pb = static_cast<const uint8_t*>(pData);
    std::u16string strOut;
    strOut.reserve((nLength + 2) / 3 * 4);
    for (size_t i = 0; i < nLength; i += 3) {
        const size_t nTake = std::min<size_t>(3, nLength - i);
        uint32_t nGroup = uint32_t(pb[i]) << 16;
        if (nTake > 1)
            nGroup |= uint32_t(pb[i + 1]) << 8;
        if (nTake > 2)
            nGroup |= pb[i + 2];
        strOut.push_back(kBase64Alphabet[(nGroup >> 18) & 63]);
        strOut.push_back(kBase64Alphabet[(nGroup >> 12) & 63]);
        strOut.push_back(nTake > 1 ? kBase64Alphabet[(nGroup >> 6) & 63] : u'=');
        strOut.push_back(nTake > 2 ? kBase64Alphabet[nGroup & 63] : u'=');
    }
    return CWString(std::u16string_view(strOut));
}

// "TWE=" packs 19, 22 and 4 into 0x4D6100 with nFill 1, so the bytes 0x4D and 0x61 come out and
// the low byte is dropped. An error discards everything decoded so far.
CResult<std::vector<uint8_t>> DecodeBase64(const CWString& strText)
{
    const std::u16string_view svText = strText.View();
    std::vector<uint8_t> abOut;
    abOut.reserve(svText.size() / 4 * 3);

    uint32_t nGroup = 0;
    int nInGroup = 0;
    int nFill = 0;
    bool bEnded = false;
    for (size_t i = 0; i < svText.size(); ++i) {
        const char16_t ch = svText[i];
        if (ch == u'\r' || ch == u'\n')
            continue;
        // Line breaks are skipped before this test, so they may still follow the fill.
        if (bEnded)
            return Base64Error("data after the fill", i);
        if (ch == u'=') {
            // Fill only as the last one or two characters of a group.
            if (nInGroup < 2)
                return Base64Error("misplaced \"=\"", i);
            ++nFill;
        } else {
            const int nValue = Base64Value(ch);
            if (nValue < 0)
                return Base64Error("invalid character", i);
            if (nFill != 0)
                return Base64Error("data after \"=\"", i);
            // The first character lands in bits 23 to 18, the fourth in bits 5 to 0; fill adds no
            // bits but still counts towards the four.
            nGroup |= static_cast<uint32_t>(nValue) << (18 - 6 * nInGroup);
        }
        if (++nInGroup < 4)
            continue;
        abOut.push_back(static_cast<uint8_t>(nGroup >> 16));
        if (nFill < 2)
            abOut.push_back(static_cast<uint8_t>(nGroup >> 8));
        if (nFill < 1)
            abOut.push_back(static_cast<uint8_t>(nGroup));
        bEnded = nFill != 0;
        nGroup = 0;
        nInGroup = 0;
    }
    if (nInGroup != 0)
        return Base64Error("incomplete group", svText.size());
    return abOut;
}

void UrlEncode(CWString& strText, char16_t chEscape, EUrlSet eSet)
{
    strText = CWString(std::u16string_view(UrlEncodeUnits(strText.View(), chEscape, eSet)));
}

void UrlDecode(CWString& strText, char16_t chEscape, EEscapedEscape eEscaped, EPlusSign ePlus)
{
    const std::u16string_view svText = strText.View();
    std::u16string strOut;
    strOut.reserve(svText.size());
    for (size_t i = 0; i < svText.size(); ++i) {
        const char16_t ch = svText[i];
        if (ch == u'+' && ePlus == EPlusSign::ToBlank) {
            strOut.push_back(u' ');
            continue;
        }
        // Two units must follow the escape: "%41" passes with i 0 and size 3, while a trailing
        // "%4" is copied as it stands.
        if (ch != chEscape || i + 2 >= svText.size()) {
            strOut.push_back(ch);
            continue;
        }
        const int nHigh = HexDigitValue(svText[i + 1]);
        const int nLow = HexDigitValue(svText[i + 2]);
        const auto chDecoded = static_cast<char16_t>(nHigh * 16 + nLow);
        const bool bKeep = nHigh < 0 || nLow < 0 || chDecoded == 0 ||
                           (chDecoded == chEscape && eEscaped == EEscapedEscape::Keep);
        // Only the escape character is consumed, so the next units are scanned afresh: "%%41"
        // becomes "%A".
        if (bKeep) {
            strOut.push_back(ch);
            continue;
        }
        strOut.push_back(chDecoded);
        // Skips both digits. The decoded unit is not scanned again, so "%2B" stays a plus sign
        // even under ToBlank.
        i += 2;
    }
    strText = CWString(std::u16string_view(strOut));
}

CWString UrlEncodeUtf8(const CWString& strText)
{
    // Going through bytes keeps units within 0xFF, where two hex digits suffice: U+00E9 becomes
    // 0xC3 0xA9, then "%c3%a9".
    const CWString strBytes = EncodeUtf8AsChars(strText.View());
    return CWString(std::u16string_view(UrlEncodeUnits(strBytes.View(), u'%', EUrlSet::Full)));
}
