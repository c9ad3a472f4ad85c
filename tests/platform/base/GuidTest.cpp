/*
 * Checks a GUID in three forms: its 16 bytes in memory, its braced text and the SGuid that the
 * text is parsed into. One sample serves for layout, text and equality; created values are random,
 * so only their fixed bits and their difference are tested.
 */
#include "platform/base/Guid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/NumberText.h"

namespace {

const GUID kSample = {0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};

} // namespace

TEST(GuidTest, StoredBytesAreLittleEndianFieldsThenData4)
{
    const BYTE abExpected[16] = {0x40, 0xFC, 0x29, 0x6B, 0x47, 0xCA, 0x67, 0x10,
                                 0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA};
    EXPECT_EQ(0, std::memcmp(abExpected, &kSample, sizeof(abExpected)));
}

TEST(GuidTest, TextFormAndItsBuffer)
{
    // The text takes 38 characters and its terminator one more.
    WCHAR szText[39];
    ASSERT_EQ(39, StringFromGUID2(kSample, szText, 39));
    EXPECT_EQ(std::u16string(u"{6B29FC40-CA47-1067-B31D-00DD010662DA}"), std::u16string(szText));
    EXPECT_EQ(0, StringFromGUID2(kSample, szText, 38)) << "no room for the terminator";

    SGuid parsed;
    ASSERT_TRUE(GuidFromText(CWString(szText), parsed));
    EXPECT_TRUE(IsEqualGUID(kSample, FromSGuid(parsed)));
}

TEST(GuidTest, EqualityLooksAtEveryByte)
{
    GUID other = kSample;
    EXPECT_TRUE(IsEqualGUID(kSample, other));
    // Only the last bit of the last byte changes (0xDA to 0xDB), so a comparison that stops early
    // is caught.
    other.Data4[7] ^= 1;
    EXPECT_FALSE(IsEqualGUID(kSample, other));
    EXPECT_FALSE(kSample == other);
}

TEST(GuidTest, CreatedGuidsAreRandomVersionFour)
{
    GUID a{};
    GUID b{};
    ASSERT_EQ(S_OK, CoCreateGuid(&a));
    ASSERT_EQ(S_OK, CoCreateGuid(&b));
    EXPECT_FALSE(IsEqualGUID(a, b));
    for (const GUID& guid : {a, b}) {
        EXPECT_EQ(0x4000, guid.Data3 & 0xF000) << "version 4";
        EXPECT_EQ(0x80, guid.Data4[0] & 0xC0) << "RFC 4122 variant";
    }
    EXPECT_EQ(E_POINTER, CoCreateGuid(nullptr));
}
