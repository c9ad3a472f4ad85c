/*
 * Checks the packing of UTF-16 text into zlib streams and back. Text goes through Pack and
 * ZLibUnpackText and must return unit for unit, one stream is opened with zlib itself to pin the
 * byte layout, and damaged streams must be refused. The stream does not stand alone: the caller
 * passes the expected number of UTF-16 units, and a wrong count fails just as bad bytes do.
 */
#include "system/archive/ZLibText.h"

#include <zlib.h>

#include <climits>
#include <vector>

#include "support/HalvoraTest.h"

namespace {

class ZLibTextTest : public CHalvoraTest {};

// Uses EXPECT because ASSERT cannot return from a function with a result. After a failure the
// caller gets an empty vector, so Value() is not read from a failed result.
std::vector<uint8_t> Pack(const CWString& strText)
{
    auto packed = ZLibPackText(strText);
    EXPECT_TRUE(packed.IsOk());
    return packed.IsOk() ? packed.Value() : std::vector<uint8_t>();
}

} // namespace

TEST_F(ZLibTextTest, RoundTripKeepsEveryUnit)
{
    struct SCase {
        CWString str;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {CWString(), "empty text"},
        {CWString(u"Abba"), "ASCII"},
        {CWString(u"Motörhead – Ünïcödé ß"), "non-ASCII in the BMP"},
        {CWString(u"note \U0001F3B5 end"), "a surrogate pair"},
        {CWString(std::u16string(u"x\xD800y")), "a lone surrogate stays as it is"},
        {CWString(std::u16string(5000, u'\u00E9')), "a long text that packs small"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const std::vector<uint8_t> aPacked = Pack(c.str);
        auto text = ZLibUnpackText(aPacked.data(), aPacked.size(), c.str.GetLength());
        ASSERT_TRUE(text.IsOk()) << text.Error().m_strMessage;
        EXPECT_EQ(std::u16string_view(c.str), std::u16string_view(text.Value()));
    }
}

TEST_F(ZLibTextTest, PackedFormIsZlibOfUtf16LittleEndian)
{
    // U+1F3B5 takes two units: less 0x10000 it is 0xF3B5, giving 0xD800 + 0x3C = 0xD83C and 0xDC00
    // + 0x3B5 = 0xDFB5. With the low byte first that makes 3C D8 B5 DF, and the whole text takes 8
    // bytes.
    const std::vector<uint8_t> aPacked = Pack(CWString(u"A\u00E9\U0001F3B5"));
    std::vector<uint8_t> aPlain(16);
    uLongf nPlain = aPlain.size();
    ASSERT_EQ(Z_OK, ::uncompress(aPlain.data(), &nPlain, aPacked.data(), aPacked.size()));
    aPlain.resize(nPlain);
    EXPECT_EQ((std::vector<uint8_t>{0x41, 0x00, 0xE9, 0x00, 0x3C, 0xD8, 0xB5, 0xDF}), aPlain);
}

TEST_F(ZLibTextTest, DamagedOrMismatchedStreamsFail)
{
    const CWString strText(u"The quick brown fox – jumps \U0001F98A over the lazy dog");
    const std::vector<uint8_t> aGood = Pack(strText);
    const int nUnits = strText.GetLength();

    // XOR with a nonzero value changes the byte whatever it was, so the damage is certain. It
    // works on a copy, which leaves aGood intact for the other cases.
    auto flipped = [&](size_t nIndex) {
        std::vector<uint8_t> a = aGood;
        a[nIndex] ^= 0x5A;
        return a;
    };
    std::vector<uint8_t> aTrailing = aGood;
    aTrailing.push_back(0);

    struct SCase {
        std::vector<uint8_t> aBytes;
        int nUnits;
        const char* szWhy;
    };
    // A zlib stream has a two-byte header and ends in a four-byte checksum. Cutting 5 bytes
    // therefore also takes one byte of packed data, and flipping the last byte damages the
    // checksum alone.
    const SCase kCases[] = {
        {std::vector<uint8_t>(aGood.begin(), aGood.end() - 5), nUnits, "cut short"},
        {std::vector<uint8_t>(aGood.begin(), aGood.begin() + 2), nUnits, "header only"},
        {{}, nUnits, "no bytes"},
        {flipped(0), nUnits, "damaged header"},
        {flipped(aGood.size() - 1), nUnits, "damaged checksum"},
        {std::vector<uint8_t>(40, 0xFF), nUnits, "not a zlib stream"},
        {aTrailing, nUnits, "bytes after the end of the stream"},
        {aGood, nUnits - 1, "fewer units than the stream holds"},
        {aGood, nUnits + 1, "more units than the stream holds"},
        {aGood, -1, "a negative unit count"},
        {aGood, INT_MAX, "a huge unit count from a damaged file"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        auto text = ZLibUnpackText(c.aBytes.data(), c.aBytes.size(), c.nUnits);
        EXPECT_FALSE(text.IsOk());
    }
    EXPECT_FALSE(ZLibUnpackText(nullptr, 10, 1).IsOk());
}
