/*
 * Checks conversions between UTF-16 text and three outside forms: Windows-1252 bytes, Base64 and
 * URL escapes. Many tests walk a table of cases and name the current row through SCOPED_TRACE, so
 * a failure inside the loop can be told apart. WideToAnsi and DecodeBase64 hand back a CResult,
 * and the tests assert IsOk before they read Value or Error. UrlEncode and UrlDecode rewrite a
 * CWString in place instead, so Encoded and Decoded wrap them to give a plain value that can be
 * compared. Round trips over whole byte ranges back up the hand-picked rows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Encoding.h"
#include "core/WString.h"

namespace {

std::vector<uint8_t> Bytes(std::string_view sv)
{
    return std::vector<uint8_t>(sv.begin(), sv.end());
}

// Views print readably when a comparison fails.
std::u16string Encoded(const char16_t* szText, char16_t chEscape, EUrlSet eSet)
{
    // The URL functions change their argument, so each call works on its own copy of the text. The
    // result is copied out of the view because str dies when the function returns.
    CWString str(szText);
    UrlEncode(str, chEscape, eSet);
    return std::u16string(str.View());
}

std::u16string Decoded(const char16_t* szText, char16_t chEscape = u'%',
                       EEscapedEscape eEscaped = EEscapedEscape::Decode, EPlusSign ePlus = EPlusSign::Keep)
{
    CWString str(szText);
    UrlDecode(str, chEscape, eEscaped, ePlus);
    return std::u16string(str.View());
}

} // namespace

// ---- Windows-1252

TEST(AnsiTest, ConvertsTheWindowsRangeBothWays)
{
    struct SCase {
        char chAnsi;
        char16_t chWide;
        const char* szWhy;
    };
    // Bytes 0x80 to 0x9F are where Windows-1252 differs from Latin-1: 0x80 is U+20AC there, while
    // 0xE9 maps to the unit with the same number. The unassigned byte 0x81 maps to U+0081 rather
    // than to a question mark, which keeps it reversible.
    const SCase kCases[] = {
        {'\x80', u'\u20AC', "euro sign"},
        {'\x8A', u'\u0160', "S caron"},
        {'\x92', u'\u2019', "right single quote"},
        {'\x9F', u'\u0178', "Y diaeresis"},
        {'\x81', u'\u0081', "unassigned byte"},
        {'\xE9', u'\u00E9', "Latin-1 half"},
        {'A', u'A', "ASCII"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const std::string strAnsi(1, c.chAnsi);
        EXPECT_EQ(std::u16string(1, c.chWide), AnsiToWide(strAnsi).View());
        // The view covers one unit and has no terminator behind it, so the conversion has to go by
        // the view's length.
        CResult<std::string> result = WideToAnsi(std::u16string_view(&c.chWide, 1));
        ASSERT_TRUE(result.IsOk());
        EXPECT_EQ(strAnsi, result.Value());
    }

    // Zero is left out, which gives 255 bytes. One wide unit per byte and an equal way back
    // together prove that no two of these byte values share a character.
    std::string strAll;
    for (int i = 1; i < 256; ++i)
        strAll.push_back(static_cast<char>(i));
    const CWString strWide = AnsiToWide(strAll);
    EXPECT_EQ(255, strWide.GetLength());
    CResult<std::string> back = WideToAnsi(strWide.View());
    ASSERT_TRUE(back.IsOk());
    EXPECT_EQ(strAll, back.Value());
}

TEST(AnsiTest, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    struct SCase {
        const char16_t* szWide;
        const char* szAnsi;
        const char* szWhy;
    };
    // A character with no Windows-1252 byte is replaced and the call still succeeds. The pair row
    // has four units but gives three bytes, because both surrogates together count as one
    // character. In the lone surrogate row the hex escape ends at z, which is no hex digit.
    const SCase kCases[] = {
        {u"a\u4E2Db", "a?b", "CJK"},
        {u"x\U0001F600y", "x?y", "a surrogate pair is one character"},
        {u"\xD800z", "?z", "lone surrogate"},
        {u"", "", "empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CResult<std::string> result = WideToAnsi(c.szWide);
        ASSERT_TRUE(result.IsOk());
        EXPECT_EQ(c.szAnsi, result.Value());
    }
}

TEST(AnsiTest, WideToAnsiNewGivesATerminatedBuffer)
{
    std::unique_ptr<char[]> spAnsi = WideToAnsiNew(u"Caf\u00E9 \u20AC5");
    ASSERT_NE(nullptr, spAnsi);
    // The literal is split because a hex escape takes in every hex digit that follows: written
    // together, \x805 would be read as one escape instead of the byte 0x80 and the digit 5.
    EXPECT_STREQ("Caf\xE9 \x80"
                 "5",
                 spAnsi.get());

    // Empty text still yields a real buffer holding just the terminator, so a caller can tell it
    // from a null pointer.
    std::unique_ptr<char[]> spEmpty = WideToAnsiNew(CWString());
    ASSERT_NE(nullptr, spEmpty);
    EXPECT_STREQ("", spEmpty.get());
}

// ---- Base64

TEST(Base64Test, Rfc4648VectorsBothWays)
{
    struct SCase {
        const char* szPlain;
        const char16_t* szBase64;
    };
    // The lengths 0 to 6 cover each remainder of the three-byte groups. One byte left over, as in
    // "f" (0x66), gives the six-bit values 25 and 32, which are Z and g, and then two fill
    // characters; two bytes left over give one fill character.
    const SCase kCases[] = {
        {"", u""},
        {"f", u"Zg=="},
        {"fo", u"Zm8="},
        {"foo", u"Zm9v"},
        {"foob", u"Zm9vYg=="},
        {"fooba", u"Zm9vYmE="},
        {"foobar", u"Zm9vYmFy"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szPlain);
        const std::string strPlain(c.szPlain);
        EXPECT_EQ(c.szBase64, EncodeBase64(strPlain.data(), strPlain.size()).View());
        CResult<std::vector<uint8_t>> decoded = DecodeBase64(c.szBase64);
        ASSERT_TRUE(decoded.IsOk());
        EXPECT_EQ(Bytes(strPlain), decoded.Value());
    }
}

TEST(Base64Test, EveryByteValueRoundTripsAndTheAlphabetIsStandard)
{
    std::vector<uint8_t> ab;
    for (int i = 0; i < 256; ++i)
        ab.push_back(static_cast<uint8_t>(i));
    // 256 bytes are 85 full groups and one spare byte, so the text has 340 + 4 = 344 characters.
    const CWString strEncoded = EncodeBase64(ab.data(), ab.size());
    // Position 336 starts the last full group. Its bytes FC FD FE split into 63, 15, 55 and 62,
    // which are /, P, 3 and +, so both symbols of the standard alphabet are seen. The spare FF
    // gives /w and the fill.
    EXPECT_EQ(u"/P3+/w==", strEncoded.View().substr(336));
    CResult<std::vector<uint8_t>> decoded = DecodeBase64(strEncoded);
    ASSERT_TRUE(decoded.IsOk());
    EXPECT_EQ(ab, decoded.Value());
}

TEST(Base64Test, DecodingSkipsLineBreaks)
{
    struct SCase {
        const char16_t* szBase64;
        const char* szPlain;
    };
    // CR and LF are dropped wherever they stand: as a pair, alone, inside a group of four or after
    // the fill. Text made of nothing but line breaks decodes to no bytes, which is a success.
    const SCase kCases[] = {
        {u"Zm9v\r\nYmFy", "foobar"},
        {u"Zm\n9v\rYg==\r\n", "foob"},
        {u"\r\n", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szPlain);
        CResult<std::vector<uint8_t>> decoded = DecodeBase64(c.szBase64);
        ASSERT_TRUE(decoded.IsOk());
        EXPECT_EQ(Bytes(c.szPlain), decoded.Value());
    }
}

TEST(Base64Test, BadTextIsAnError)
{
    struct SCase {
        const char16_t* szBase64;
        const char* szWhy;
    };
    // Decoding is strict apart from CR and LF: even a blank or a tab fails. The fill must complete
    // the last group, and nothing but line breaks may follow it, so two encoded texts joined
    // together are refused.
    const SCase kCases[] = {
        {u"Zm9", "a group cut short"},
        {u"Zm9vYg=", "fill cut short"},
        {u"Zm9v!", "a character outside the alphabet"},
        {u"Zm 9v", "a blank"},
        {u"Zm9v\t", "a tab"},
        {u"Z===", "fill too early"},
        {u"Zg=a", "data inside the fill"},
        {u"Zg==Zg==", "data after the fill"},
        {u"Zm9-", "the URL-safe alphabet"},
        {u"Zm\u00E99", "a non-ASCII character"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CResult<std::vector<uint8_t>> decoded = DecodeBase64(c.szBase64);
        ASSERT_FALSE(decoded.IsOk());
        // Error is read after the assertion above has established that the result failed.
        EXPECT_NE(std::string::npos, decoded.Error().m_strMessage.find("Base64"));
    }
}

// ---- URL escapes

TEST(UrlEncodeTest, EscapesTheChosenSetWithLowerCaseHexOfTheLowByte)
{
    struct SCase {
        const char16_t* szText;
        char16_t chEscape;
        EUrlSet eSet;
        const char16_t* szExpected;
        const char* szWhy;
    };
    // The small set leaves the blank and ; , / : @ + $ . ' alone but still escapes the tab, ?, &,
    // =, #, the backslash and the escape character. Units above 0xFF lose their high byte, as
    // U+20AC becomes %ac, so such text cannot be decoded back. With ^ as the escape character, the
    // small set leaves % as it is.
    const SCase kCases[] = {
        {u" \t;,/?:@&=+$.%#'\\", u'%', EUrlSet::Full, u"%20%09%3b%2c%2f%3f%3a%40%26%3d%2b%24%2e%25%23%27%5c",
         "the full set"},
        {u" \t;,/?:@&=+$.%#'\\", u'%', EUrlSet::Small, u" %09;,/%3f:@%26%3d+$.%25%23'%5c", "the small set"},
        {u"AZaz09-_~!*()\"<>[]{}|`\x7F", u'%', EUrlSet::Full, u"AZaz09-_~!*()\"<>[]{}|`\x7F",
         "other printable ASCII stays"},
        {u"\x01\x1F\x80\xFF", u'%', EUrlSet::Full, u"%01%1f%80%ff", "control and high units, lower-case hex"},
        {u"\u00E9\u20AC\u4E2D", u'%', EUrlSet::Full, u"%e9%ac%2d", "only the low byte of a wide unit"},
        {u"a^b%c", u'^', EUrlSet::Small, u"a^5eb%c", "the escape character escapes itself"},
        {u"", u'%', EUrlSet::Full, u"", "empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.szExpected, Encoded(c.szText, c.chEscape, c.eSet));
    }

    // With the arguments left out, the blank becomes %20, which the small set would have kept.
    CWString strDefault(u"a b");
    UrlEncode(strDefault);
    EXPECT_EQ(u"a%20b", strDefault.View());
}

TEST(UrlDecodeTest, DecodesEscapesInPlace)
{
    struct SCase {
        const char16_t* szText;
        char16_t chEscape;
        EEscapedEscape eEscaped;
        EPlusSign ePlus;
        const char16_t* szExpected;
        const char* szWhy;
    };
    // Short names keep the rows below narrow. K and P both stand for a Keep value, but of
    // different enums: K leaves an escaped escape character as it is, P leaves plus signs.
    const auto D = EEscapedEscape::Decode;
    const auto K = EEscapedEscape::Keep;
    const auto P = EPlusSign::Keep;
    // Decoding is a single pass: %2541 turns into %41 and stops there. Plus signs are judged in
    // the source text, so with ToBlank a raw + becomes a blank while the + that comes out of %2b
    // stays. Broken escapes and %00 are copied through unchanged.
    const SCase kCases[] = {
        {u"%41%62%2f", u'%', D, P, u"Ab/", "basic"},
        {u"%4a%4A%eA", u'%', D, P, u"JJ\u00EA", "hex digits of either case"},
        {u"%e9", u'%', D, P, u"\u00E9", "one 16-bit unit, not UTF-8"},
        {u"%g1%4%", u'%', D, P, u"%g1%4%", "incomplete escapes stay"},
        {u"%2541", u'%', D, P, u"%41", "one pass: a decoded escape is not decoded again"},
        {u"a+b", u'%', D, P, u"a+b", "plus stays by default"},
        {u"a+b%2b", u'%', D, EPlusSign::ToBlank, u"a b+", "plus to blank, an escaped plus stays plus"},
        {u"%25%41", u'%', K, P, u"%25A", "keep leaves the escaped escape"},
        {u"^5e^41%41", u'^', D, P, u"^A%41", "another escape character"},
        {u"^5e^41", u'^', K, P, u"^5eA", "keep with another escape character"},
        {u"a%00b", u'%', D, P, u"a%00b", "never makes a terminator"},
        {u"", u'%', D, P, u"", "empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.szExpected, Decoded(c.szText, c.chEscape, c.eEscaped, c.ePlus));
    }
}

TEST(UrlEncodeTest, DecodeReversesEncode)
{
    std::u16string strAllLow;
    // Stopping at 255 matters, because UrlEncode keeps just the low byte and a larger unit would
    // not come back.
    for (char16_t ch = 1; ch < 256; ++ch)
        strAllLow.push_back(ch);
    for (char16_t chEscape : {u'%', u'^'}) {
        for (EUrlSet eSet : {EUrlSet::Full, EUrlSet::Small}) {
            for (const char16_t* szText : {strAllLow.c_str(), u"50% off + more", u"a^b", u"C:\\Music\\x#1.mp3"}) {
                SCOPED_TRACE(testing::Message() << "escape " << char(chEscape) << " full " << (eSet == EUrlSet::Full));
                CWString str(szText);
                UrlEncode(str, chEscape, eSet);
                // The small set leaves + unescaped, so this round trip also needs the default
                // decoding to keep plus signs; turning them into blanks would damage "50% off +
                // more".
                UrlDecode(str, chEscape);
                EXPECT_EQ(szText, str.View());
            }
        }
    }
}

TEST(UrlEncodeTest, Utf8FormEscapesEachByte)
{
    struct SCase {
        const char16_t* szText;
        const char16_t* szExpected;
    };
    // Here the text goes through UTF-8 first, so U+00E9 gives two escapes, %c3%a9, where UrlEncode
    // gives the single %e9. A surrogate pair is joined into one character of four bytes. The slash
    // and the point are escaped as in the full set.
    const SCase kCases[] = {
        {u"Caf\u00E9 \u20AC", u"Caf%c3%a9%20%e2%82%ac"},
        {u"\U0001F600", u"%f0%9f%98%80"},
        {u"a/b.c", u"a%2fb%2ec"},
        {u"", u""},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(c.szExpected, UrlEncodeUtf8(c.szText).View());
    }
}
