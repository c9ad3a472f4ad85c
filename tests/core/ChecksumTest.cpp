/*
 * Pins a CRC-64, an MD5 and two text hashes to fixed values, and checks that a result doesn't
 * depend on how the input is cut up. The CRC is also compared with a slow bitwise version defined
 * here, over generated bytes that are the same on each run. The MD5 tests turn digests into
 * lower-case hex before comparing, and also cover reuse of one object after it has finished or
 * been reset. The text hashes are checked with and without case folding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Crc64.h"
#include "core/Hash.h"
#include "core/Md5.h"
#include "core/WString.h"

namespace {

// Bit at a time, straight from the polynomial: an independent check of the table form.
uint64_t Crc64BitwiseReference(std::string_view sv)
{
    uint64_t nCrc = 0;
    // The unsigned type matters: a negative char would be sign-extended and flip the upper 56 bits
    // in the XOR below.
    for (unsigned char b : sv) {
        // Bits are taken lowest first, so the byte enters at the low end and the register shifts
        // right. From zero, byte 0x80 needs seven plain shifts to reach bit 0 and the eighth gives
        // 0xD800000000000000. Byte 1 meets the polynomial at once, and seven more shifts leave
        // 0x01B0000000000000. The table test expects these same two entries.
        nCrc ^= b;
        for (int i = 0; i < 8; ++i)
            nCrc = (nCrc & 1) ? (nCrc >> 1) ^ 0xD800000000000000ULL : nCrc >> 1;
    }
    return nCrc;
}

std::string SampleBytes(size_t nLength)
{
    std::string str(nLength, '\0');
    uint32_t nState = 12345;
    for (auto& ch : str) {
        // A linear congruential step that wraps modulo 2^32, which is well defined for unsigned
        // values. The top byte is taken because the low bits of such a generator repeat after
        // short periods.
        nState = nState * 1103515245 + 12345;
        ch = static_cast<char>(nState >> 24);
    }
    return str;
}

std::string ToHex(const CMd5::Digest& digest)
{
    static const char s_szHex[] = "0123456789abcdef";
    std::string str;
    for (uint8_t b : digest) {
        // High digit first and two digits for each byte, so 0x0A becomes "0a" and a digest has 32
        // characters.
        str.push_back(s_szHex[b >> 4]);
        str.push_back(s_szHex[b & 15]);
    }
    return str;
}

std::string Md5Hex(std::string_view sv)
{
    CMd5 md5;
    md5.Update(sv.data(), sv.size());
    return ToHex(md5.Finish());
}

} // namespace

// ---- CRC-64

TEST(Crc64Test, CheckValuesAndTableEntries)
{
    EXPECT_EQ(0x46A5A9388A5BEFFEULL, Crc64("123456789", 9));
    EXPECT_EQ(0u, Crc64("", 0));
    // A null pointer is accepted when the length is zero.
    EXPECT_EQ(0u, Crc64(nullptr, 0));

    const CCrc64Table& table = CCrc64Table::Shared();
    EXPECT_EQ(0u, table.GetEntry(0));
    EXPECT_EQ(0x01B0000000000000ULL, table.GetEntry(1));
    EXPECT_EQ(0xD800000000000000ULL, table.GetEntry(0x80));

    std::array<uint64_t, 256> anBuilt{};
    BuildCrc64Table(anBuilt);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(anBuilt[static_cast<size_t>(i)], table.GetEntry(i)) << "entry " << i;
}

TEST(Crc64Test, MatchesTheBitwiseDefinitionOnEveryByteValue)
{
    // Includes a zero byte and bytes above 0x7F, so neither a stop at a terminator nor a signed
    // table index would go unnoticed.
    std::string strAllBytes;
    for (int i = 0; i < 256; ++i)
        strAllBytes.push_back(static_cast<char>(i));
    const std::string strSample = SampleBytes(1000);
    for (std::string_view sv : {std::string_view(strAllBytes), std::string_view(strSample), std::string_view("\xff")}) {
        EXPECT_EQ(Crc64BitwiseReference(sv), Crc64(sv.data(), sv.size()));
    }
}

TEST(Crc64Test, EveryFormGivesTheOneShotValueWhenChunked)
{
    const std::string str = SampleBytes(300);
    const uint64_t nExpected = Crc64(str.data(), str.size());
    const CCrc64Table ownTable;
    EXPECT_EQ(nExpected, ownTable.Compute(str.data(), str.size()));

    // Splits 0 and 300 make one part empty, and an empty part must leave the running value
    // unchanged.
    for (size_t nSplit : {size_t(0), size_t(1), size_t(7), size_t(150), size_t(299), size_t(300)}) {
        SCOPED_TRACE(nSplit);
        // This form keeps no state: the caller passes the returned value into the next call.
        uint64_t nCrc = UpdateCrc64(ownTable, 0, str.data(), nSplit);
        EXPECT_EQ(nExpected, UpdateCrc64(ownTable, nCrc, str.data() + nSplit, str.size() - nSplit));

        // A nonzero start shows that the init call really overwrites the variable.
        uint64_t nRunning = 12345;
        Crc64Init(nRunning);
        // The return value is dropped here, so the second call depends on the running value having
        // been updated through the reference.
        Crc64Buffer(nRunning, str.data(), nSplit);
        EXPECT_EQ(nExpected, Crc64Buffer(nRunning, str.data() + nSplit, str.size() - nSplit));
        EXPECT_EQ(nExpected, nRunning);
    }

    // Byte by byte too.
    uint64_t nCrc = 0;
    for (char ch : str)
        nCrc = ownTable.Update(nCrc, &ch, 1);
    EXPECT_EQ(nExpected, nCrc);
}

// ---- MD5

TEST(Md5Test, Rfc1321TestSuite)
{
    struct SCase {
        const char* szText;
        const char* szDigest;
    };
    const SCase kCases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szText);
        // Md5Hex returns a std::string, so this compares characters and not pointers.
        EXPECT_EQ(c.szDigest, Md5Hex(c.szText));
    }
}

TEST(Md5Test, PaddingBoundariesAndChunking)
{
    // Lengths around the 56-byte point where the length no longer fits the last block.
    struct SCase {
        size_t nLength;
        const char* szDigest;
    };
    // Padding adds one marker byte and an 8-byte length. 55 + 1 + 8 = 64 just fits one block,
    // while 56 + 1 + 8 = 65 forces a second.
    const SCase kCases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},   {56, "3b0c8ac703f828b04c6c197006d17218"},
        {63, "b06521f39153d618550606be297466d5"},   {64, "014842d480b571495a4a0363793f7367"},
        {65, "c743a45e0d2e6a95cb859adae0248435"},   {127, "020406e1d05cdc2aa287641f7ae2cc39"},
        {1000, "cabe45dcc9ae5b66ba86600cca6b8ba8"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nLength);
        const std::string str(c.nLength, 'a');
        EXPECT_EQ(c.szDigest, Md5Hex(str));

        // Chunks of 1 fill a block slowly, chunks of 13 straddle block edges because 13 doesn't
        // divide 64, and chunks of 64 arrive as whole blocks. The min below trims the last chunk
        // to what is left.
        for (size_t nChunk : {size_t(1), size_t(13), size_t(64)}) {
            CMd5 md5;
            for (size_t i = 0; i < str.size(); i += nChunk)
                md5.Update(str.data() + i, std::min(nChunk, str.size() - i));
            EXPECT_EQ(c.szDigest, ToHex(md5.Finish())) << "chunks of " << nChunk;
        }
    }
}

TEST(Md5Test, FinishStartsAFreshDigest)
{
    CMd5 md5;
    md5.Update("abc", 3);
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", ToHex(md5.Finish()));
    // No input was added since the last Finish, so this is the digest of empty input and not a
    // repeat of the previous one.
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", ToHex(md5.Finish()));
    md5.Update("zzz", 3);
    // Drops the three pending bytes; otherwise the digest would be that of "zzzabc".
    md5.Reset();
    md5.Update("abc", 3);
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", ToHex(md5.Finish()));
}

TEST(Md5Test, SigningServicesDeriveFromIt)
{
    // Checked at compile time: deleting a derived object through a CMd5 pointer is undefined
    // without a virtual destructor.
    static_assert(std::has_virtual_destructor_v<CMd5>);
    struct CSigner : CMd5 {
        std::string Sign(std::string_view sv)
        {
            Update(sv.data(), sv.size());
            return ToHex(Finish());
        }
    };
    CSigner signer;
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", signer.Sign("abc"));
}

TEST(Md5Test, Md5OfTextTakesTheGivenByteCount)
{
    // Only the first 3 of the 6 bytes count, which gives the digest of "abc". The next line shows
    // that a null pointer is fine with a count of 0.
    EXPECT_EQ(u"900150983cd24fb0d6963f7d28e17f72", Md5OfText(3, "abcdef").View());
    EXPECT_EQ(u"d41d8cd98f00b204e9800998ecf8427e", Md5OfText(0, nullptr).View());
    // Bytes above 0x7F (negative as char) and digits below 16 keep their leading zero.
    EXPECT_EQ(u"8a72eb04e26e12be58f5dee1e5280efd", Md5OfText(2, "\xff\x80").View());
}

// ---- Text hashes

TEST(HashStringTest, MultipliesBy33OverUnitsFromZero)
{
    EXPECT_EQ(0u, HashString(u"", false));
    EXPECT_EQ(0u, HashString64(u"", true));
    // Each step is hash * 33 + unit: 0 * 33 + 97 = 97, then 97 * 33 + 98 = 3299.
    EXPECT_EQ(97u * 33 + 98, HashString(u"ab", false));
    EXPECT_EQ(97u * 33 + 98, HashString64(u"ab", false));

    // Long enough to wrap both widths; the 32-bit hash is the low half of the 64-bit one.
    const CWString str(u"The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(0xd424d46025241cf9ULL, HashString64(str, false));
    EXPECT_EQ(0x25241cf9u, HashString(str, false));
}

TEST(HashStringTest, LowerFlagFoldsEachUnit)
{
    struct SCase {
        const char16_t* szA;
        const char16_t* szB;
        bool bEqualLower;
        const char* szWhy;
    };
    // Both sides are hashed with folding on. The accented and Cyrillic rows need more than ASCII
    // folding, and the emoji is stored as two UTF-16 units that must survive folding one unit at a
    // time.
    const SCase kCases[] = {
        {u"Hello World", u"hello world", true, "ASCII"},
        {u"\u00C9COLE \u0410\u0411", u"\u00E9cole \u0430\u0431", true, "Latin-1 and Cyrillic"},
        {u"\U0001F600A", u"\U0001F600a", true, "surrogates pass through unchanged"},
        {u"a", u"b", false, "different letters stay different"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.bEqualLower, HashString(c.szA, true) == HashString(c.szB, true));
        EXPECT_EQ(c.bEqualLower, HashString64(c.szA, true) == HashString64(c.szB, true));
    }
    EXPECT_NE(HashString64(u"A", false), HashString64(u"a", false));
    // Fixes the direction of folding: "A" is hashed as "a", so a folded hash equals the plain hash
    // of text already in lower case.
    EXPECT_EQ(HashString64(u"a", false), HashString64(u"A", true));
}
