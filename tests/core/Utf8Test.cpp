/*
 * Checks three ways of turning UTF-16 text into bytes and back: a per-unit form that encodes each
 * 16-bit unit alone and decodes bad bytes to their own code, standard UTF-8 that joins surrogate
 * pairs and puts U+FFFD for bad input, and one byte per character. Tables of cases drive the
 * larger tests, and each row's reason goes into the failure trace. Computed lengths are compared
 * with what the conversion really yields, so the counting and converting code can't drift apart
 * unnoticed.
 */
#include "core/Utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "core/WString.h"

namespace {

// Copies by length, so that comparisons cover zero units inside the text, which a comparison up to
// the terminator would miss.
std::u16string Units(const CWString& str)
{
    return std::u16string(str.View());
}

TEST(Utf8Test, PerUnitFormEncodesEachUnitAlone)
{
    struct SCase {
        std::u16string strText;
        std::string strBytes;
        const char* szWhy;
    };
    // U+1F600 is the pair D83D DE00. Each half is encoded on its own, as ED A0 BD and ED B8 80,
    // which makes six bytes where standard UTF-8 has four.
    const SCase kCases[] = {
        {u"A", "A", "ASCII"},
        {u"\u00E9", "\xC3\xA9", "two bytes"},
        {u"\u20AC", "\xE2\x82\xAC", "three bytes"},
        {u"\U0001F600", "\xED\xA0\xBD\xED\xB8\x80", "a surrogate pair is two 3-byte sequences"},
        {u"\xD800", "\xED\xA0\x80", "a lone surrogate"},
        {u"", "", "empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.strBytes, TextToUtf8(c.strText));
        EXPECT_EQ(static_cast<int>(c.strBytes.size()) + 1, Utf8EncodedSize(c.strText)) << "counts the terminator";
        // The lone surrogate D800 survives this round trip, while the standard form would turn it
        // into U+FFFD.
        EXPECT_EQ(c.strText, Units(Utf8ToText(c.strBytes))) << "decodes back to the same units";
        // The decoded length leaves out the terminator, unlike Utf8EncodedSize: the six-byte row
        // gives 2.
        EXPECT_EQ(static_cast<int>(c.strText.size()),
                  Utf8DecodedLength(c.strBytes.data(), static_cast<int>(c.strBytes.size())));
    }
    EXPECT_EQ(6u, TextToUtf8(u"\U0001F600").size());
}

TEST(Utf8Test, LenientDecodingKeepsBadBytesAsTheirOwnCode)
{
    struct SCase {
        std::string strBytes;
        std::u16string strText;
        const char* szWhy;
    };
    // A byte that belongs to no valid sequence becomes the unit of the same value. F4 90 80 80
    // would be 0x110000, one past the last code point, so it falls apart into four units.
    const SCase kCases[] = {
        {"caf\xE9", u"caf\u00E9", "a Latin-1 byte"},
        {"\xFF", u"\u00FF", "a byte that never begins a sequence"},
        {"\xE2\x82", u"\u00E2\u0082", "a sequence cut short"},
        {"\xC0\x80", u"\u00C0\u0080", "an overlong form"},
        {"\x80x", u"\u0080x", "a stray continuation byte"},
        {"\xF0\x9F\x98\x80", u"\U0001F600", "a 4-byte sequence becomes a surrogate pair"},
        {"\xF4\x90\x80\x80", u"\u00F4\u0090\u0080\u0080", "above U+10FFFF"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.strText, Units(Utf8ToText(c.strBytes)));
        EXPECT_EQ(static_cast<int>(c.strText.size()),
                  Utf8DecodedLength(c.strBytes.data(), static_cast<int>(c.strBytes.size())));
    }
}

// The ASCII between the sequences is read eight bytes at a time: a sequence placed at every
// offset around those blocks, with ASCII on both sides, must decode as it does alone.
TEST(Utf8Test, SequencesAtEveryOffsetAmongAscii)
{
    struct SCase {
        std::string strBytes;
        std::u16string strLenient;
        std::u16string strStandard;
        const char* szWhy;
    };
    // The cut sequence E2 82 shows the difference between the decoders: two units when lenient,
    // one U+FFFD when standard. The zero byte row gives its length explicitly, because a plain
    // literal would end at the zero.
    const SCase kCases[] = {
        {"\xC3\xA9", u"\u00E9", u"\u00E9", "two bytes"},
        {"\xE2\x82\xAC", u"\u20AC", u"\u20AC", "three bytes"},
        {"\xF0\x9F\x98\x80", u"\U0001F600", u"\U0001F600", "four bytes"},
        {"\xE2\x82", u"\u00E2\u0082", u"\uFFFD", "a sequence cut short"},
        {"\x80", u"\u0080", u"\uFFFD", "a stray continuation byte"},
        {"\xFF", u"\u00FF", u"\uFFFD", "a byte that never begins a sequence"},
        {std::string("\0", 1), std::u16string(1, u'\0'), std::u16string(1, u'\0'), "a zero byte"},
    };
    for (const auto& c : kCases) {
        // Up to 17 bytes before the sequence shift it through two whole blocks and one byte
        // further. The counts after it lie below, at and above one block.
        for (int nBefore = 0; nBefore <= 17; ++nBefore) {
            for (const int nAfter : {0, 1, 7, 8, 9}) {
                SCOPED_TRACE(testing::Message() << c.szWhy << ", " << nBefore << " before, " << nAfter << " after");
                const std::string strBytes = std::string(size_t(nBefore), 'a') + c.strBytes +
                                             std::string(size_t(nAfter), 'z');
                const std::u16string strBefore(size_t(nBefore), u'a');
                const std::u16string strAfter(size_t(nAfter), u'z');
                CWString str;
                // The byte count has to be passed, or the row with the zero byte would end there.
                str.SetFromUtf8(strBytes.data(), static_cast<int>(strBytes.size()));
                EXPECT_EQ(strBefore + c.strLenient + strAfter, Units(str));
                EXPECT_EQ(static_cast<int>(str.GetLength()),
                          Utf8DecodedLength(strBytes.data(), static_cast<int>(strBytes.size())));
                EXPECT_EQ(strBefore + c.strStandard + strAfter, Units(FromStandardUtf8(strBytes)));
            }
        }
    }
}

// SetFromUtf8 reads into the text's own buffer when it may: a copy that shares it, or a text
// read before, must not see the new value.
TEST(Utf8Test, SetFromUtf8LeavesCopiesAlone)
{
    CWString str(u"a long first value");
    // The copy is made before the write, so both texts hold the same buffer when SetFromUtf8 runs.
    // Decoding in place would change strCopy too.
    const CWString strCopy = str;
    str.SetFromUtf8("short");
    EXPECT_EQ(u"short", Units(str));
    EXPECT_EQ(u"a long first value", Units(strCopy));

    const CWString strShort = str;
    str.SetFromUtf8("a value longer than the buffer it had \xC3\xA9");
    EXPECT_EQ(u"a value longer than the buffer it had \u00E9", Units(str));
    EXPECT_EQ(u"short", Units(strShort));
    // No copy shares the long buffer now, so it may be reused; the old tail must still not show.
    str.SetFromUtf8("x");
    EXPECT_EQ(u"x", Units(str));
    EXPECT_EQ(1, str.GetLength()) << "the length follows the value, not the buffer";
    str.SetFromUtf8("", 0);
    EXPECT_TRUE(str.IsEmpty());
}

TEST(Utf8Test, BufferForms)
{
    char ach[4];
    // The euro sign takes three bytes and the terminator a fourth, so a buffer of 3 fails and one
    // of 4 succeeds. The returned 3 leaves the terminator out.
    EXPECT_EQ(-1, Utf8Encode(u"\u20AC", ach, 3)) << "no room for the terminator";
    EXPECT_EQ(3, Utf8Encode(u"\u20AC", ach, 4));
    EXPECT_STREQ("\xE2\x82\xAC", ach);

    const char16_t szText[] = u"ab\u00E9";
    EXPECT_STREQ("ab\xC3\xA9", WideToUtf8New(szText).get());
    // The count is in UTF-16 units, so 2 stops before the accented letter.
    EXPECT_STREQ("ab", WideToUtf8New(szText, 2).get());
    EXPECT_STREQ("", WideToUtf8New(nullptr).get());

    CWString str(u"old");
    str.SetFromUtf8(nullptr);
    EXPECT_TRUE(str.IsEmpty());
    str.SetFromUtf8("x\xC3\xA9y");
    EXPECT_EQ(u"x\u00E9y", Units(str));
    str.SetFromUtf8("abc", 2);
    EXPECT_EQ(u"ab", Units(str));
    EXPECT_EQ(3, Utf8DecodedLength("x\xC3\xA9y"));
    EXPECT_EQ("x\xC3\xA9y", CWString(u"x\u00E9y").ToUtf8Buffer());
}

TEST(Utf8Test, StandardFormAtTheBoundaries)
{
    EXPECT_EQ("\xF0\x9F\x98\x80", ToStandardUtf8(u"\U0001F600")) << "a pair is one 4-byte sequence";
    // The literals are split because a hex escape takes in all hex digits that follow it, and the
    // letter b is one.
    EXPECT_EQ("a\xEF\xBF\xBD"
              "b",
              ToStandardUtf8(u"a\xD800"
                             u"b"))
        << "a lone high surrogate";
    EXPECT_EQ("\xEF\xBF\xBD", ToStandardUtf8(u"\xDC00")) << "a lone low surrogate";
    EXPECT_EQ("\xF0\x9F\x98\x80", CWString(u"\U0001F600").ToUtf8());

    struct SCase {
        std::string strBytes;
        std::u16string strText;
        const char* szWhy;
    };
    // E2 82 is a valid beginning, so it gives one replacement. After ED the byte A0 is not
    // allowed, so nothing there begins a sequence and the six bytes give six replacements.
    const SCase kCases[] = {
        {"caf\xC3\xA9", u"caf\u00E9", "valid"},
        {"\xF0\x9F\x98\x80", u"\U0001F600", "4 bytes"},
        {"caf\xE9", u"caf\uFFFD", "a Latin-1 byte"},
        {"\xED\xA0\xBD\xED\xB8\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", "encoded surrogates are not UTF-8"},
        {"\xE2\x82x", u"\uFFFDx", "a cut sequence is one replacement"},
        {"\xC0\x80", u"\uFFFD\uFFFD", "overlong"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", "above U+10FFFF"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.strText, Units(FromStandardUtf8(c.strBytes)));
        EXPECT_EQ(c.strText, Units(CWString::FromUtf8(c.strBytes)));
    }
}

TEST(Utf8Test, BytePerCharacterForms)
{
    // The count of 4 keeps the zero byte and what follows it.
    const std::string strBytes("a\x00\xFF\x80", 4);
    const CWString str = BytesToText(strBytes);
    EXPECT_EQ(std::u16string(u"a\0\u00FF\u0080", 4), Units(str));
    EXPECT_EQ(strBytes, TextToBytes(str));
    EXPECT_EQ("a?", TextToBytes(u"a\u20AC")) << "a unit no byte gives";

    // Each byte of the standard UTF-8 form becomes one unit, so the pair gives four units, F0 9F
    // 98 80, and not six.
    EXPECT_EQ(u"\u00C3\u00A9\u00F0\u009F\u0098\u0080", Units(EncodeUtf8AsChars(u"\u00E9\U0001F600")));
}

} // namespace
