/*
 * Exercises a cipher through its public calls: bytes are sealed, opened again and compared, then
 * opened with other keys or after damage, where an error result is expected. The fixture sets one
 * key before its tests, and they share a helper that seals bytes and unwraps the result. Byte
 * offsets used for the damage rest on a sealed form of a 32-byte header followed by 32-byte data
 * blocks. A separate test without the fixture starts from a cipher that has no key.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/BlockCipher.h"

namespace {

std::vector<uint8_t> CipherBytes(const std::string& str)
{
    return std::vector<uint8_t>(str.begin(), str.end());
}

std::vector<uint8_t> Pattern(size_t nLength)
{
    std::vector<uint8_t> ab(nLength);
    // The cast keeps the low 8 bits, so the values run 3, 10, 17 and wrap after index 36: 36 * 7 +
    // 3 = 255, while index 37 gives 262 - 256 = 6. As 7 is odd, 256 consecutive bytes hold 256
    // different values.
    for (size_t i = 0; i < nLength; ++i)
        ab[i] = static_cast<uint8_t>(i * 7 + 3);
    return ab;
}

class CBlockCipherTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests don't run on a cipher
    // without a key.
    void SetUp() override { ASSERT_TRUE(m_cipher.SetKey(u"Halvora test key").IsOk()); }

    // The check is an EXPECT because ASSERT macros only compile in functions returning void. On
    // failure the test carries on with an empty vector.
    std::vector<uint8_t> Encipher(const std::vector<uint8_t>& ab)
    {
        CResult<std::vector<uint8_t>> result = m_cipher.Encipher(ab.data(), ab.size());
        EXPECT_TRUE(result.IsOk());
        return result.IsOk() ? result.Value() : std::vector<uint8_t>();
    }

    CBlockCipher m_cipher;
};

} // namespace

TEST_F(CBlockCipherTest, RoundTripsInWholeBlocks)
{
    // Sizes around the edge where the length prefix and data fill one block exactly.
    for (size_t nLength : {0, 1, 23, 24, 25, 56, 1000}) {
        SCOPED_TRACE(nLength);
        const std::vector<uint8_t> abPlain = Pattern(nLength);
        const std::vector<uint8_t> abSealed = Encipher(abPlain);
        EXPECT_EQ(0u, abSealed.size() % CBlockCipher::kBlockSize);
        // Even empty input yields two blocks: one for the header and one for the length prefix
        // with padding. With an 8-byte prefix, 24 bytes fill a data block exactly (8 + 24 = 32)
        // and 25 bytes need a second.
        EXPECT_GE(abSealed.size(), 2 * CBlockCipher::kBlockSize);

        CResult<std::vector<uint8_t>> opened = m_cipher.Decipher(abSealed.data(), abSealed.size());
        // Must be fatal, since the next line reads the value of the result.
        ASSERT_TRUE(opened.IsOk()) << opened.Error().m_strMessage;
        EXPECT_EQ(abPlain, opened.Value());
    }
}

TEST_F(CBlockCipherTest, HidesTheTextAndNeverRepeatsItself)
{
    const std::vector<uint8_t> abPlain = CipherBytes(
        "<configuration><add key=\"secret\" value=\"42\"/></configuration>");
    const std::vector<uint8_t> abFirst = Encipher(abPlain);
    const std::vector<uint8_t> abSecond = Encipher(abPlain);
    // Equal text under an equal key has to give different bytes, so the output can't depend on
    // those two alone.
    EXPECT_NE(abFirst, abSecond);
    const std::string strNeedle = "configuration";
    // std::search returns the end iterator when the needle is absent, so equality with end() means
    // not found.
    EXPECT_EQ(abFirst.end(), std::search(abFirst.begin(), abFirst.end(), strNeedle.begin(), strNeedle.end()));

    // The same key text set up again (a later run) reads both.
    CBlockCipher later;
    // This object shares nothing with the fixture's cipher but the key text, so whatever else is
    // needed for opening must travel in the sealed bytes.
    ASSERT_TRUE(later.SetKey(u"Halvora test key").IsOk());
    for (const auto& abSealed : {abFirst, abSecond}) {
        CResult<std::vector<uint8_t>> opened = later.Decipher(abSealed.data(), abSealed.size());
        ASSERT_TRUE(opened.IsOk());
        EXPECT_EQ(abPlain, opened.Value());
    }
}

TEST_F(CBlockCipherTest, WrongKeyFailsCleanly)
{
    const std::vector<uint8_t> abSealed = Encipher(CipherBytes("some settings"));
    // The keys differ by one letter, by case and by a trailing space, so key text may be neither
    // folded nor trimmed.
    for (const char16_t* szKey : {u"Halvora test kez", u"halvora test key", u"Halvora test key "}) {
        CBlockCipher other;
        ASSERT_TRUE(other.SetKey(szKey).IsOk());
        CResult<std::vector<uint8_t>> opened = other.Decipher(abSealed.data(), abSealed.size());
        EXPECT_FALSE(opened.IsOk());
    }
}

TEST_F(CBlockCipherTest, DamagedDataFailsCleanly)
{
    const std::vector<uint8_t> abSealed = Encipher(Pattern(80));
    // The 80 bytes and the 8-byte prefix make 88, padded to 96, and the header brings that to 128.
    // The offsets below are only valid for this size, hence the fatal check.
    ASSERT_EQ(4 * CBlockCipher::kBlockSize, abSealed.size());

    struct SCase {
        size_t nByte;
        const char* szWhere;
    };
    const SCase kFlips[] = {
        {0, "format mark"}, {3, "format mark, last byte"}, {4, "nonce"},
        {20, "tag"},        {32, "first data byte"},       {70, "middle"},
        {127, "last byte"},
    };
    for (const auto& c : kFlips) {
        SCOPED_TRACE(c.szWhere);
        // A fresh copy for each case keeps the damage to a single bit.
        std::vector<uint8_t> ab = abSealed;
        ab[c.nByte] ^= 0x01;
        EXPECT_FALSE(m_cipher.Decipher(ab.data(), ab.size()).IsOk());
    }

    struct SCut {
        size_t nLength;
        const char* szWhy;
    };
    // Each cut passes the same buffer with a smaller length. 96 is still a multiple of 32, so
    // divisibility alone can't reject it, while 127 fails that test.
    const SCut kCuts[] = {
        {96, "a whole block missing"},
        {127, "not whole blocks"},
        {32, "header only"},
        {0, "nothing"},
    };
    for (const auto& c : kCuts) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_FALSE(m_cipher.Decipher(abSealed.data(), c.nLength).IsOk());
    }

    // Swapping two data blocks keeps the size but not the tag.
    std::vector<uint8_t> abSwapped = abSealed;
    std::swap_ranges(abSwapped.begin() + 32, abSwapped.begin() + 64, abSwapped.begin() + 64);
    EXPECT_FALSE(m_cipher.Decipher(abSwapped.data(), abSwapped.size()).IsOk());
}

TEST(CBlockCipherKeyTest, NeedsAKey)
{
    CBlockCipher cipher;
    EXPECT_FALSE(cipher.HasKey());
    const uint8_t abData[64] = {};
    EXPECT_FALSE(cipher.Encipher(abData, sizeof(abData)).IsOk());
    EXPECT_FALSE(cipher.Decipher(abData, sizeof(abData)).IsOk());

    EXPECT_FALSE(cipher.SetKey(u"").IsOk());
    EXPECT_FALSE(cipher.HasKey());

    ASSERT_TRUE(cipher.SetKey(u"k").IsOk());
    EXPECT_TRUE(cipher.HasKey());
    // A refused key text drops the previous key rather than keeping it silently.
    EXPECT_FALSE(cipher.SetKey(u"").IsOk());
    EXPECT_FALSE(cipher.Encipher(abData, sizeof(abData)).IsOk());
}
