// Numbers and UTF-16 text in little-endian byte order.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/LittleEndian.h"

namespace {

using CBytes = std::vector<uint8_t>;

// The type decides how many bytes are written, and the buffer is sized to match. Integers
// therefore name T in the call, while 1.0f and 1.0 give 4 and 8 bytes by deduction.
template <typename T>
CBytes WrittenLE(T value)
{
    CBytes abBytes(sizeof(T));
    WriteLE(abBytes.data(), value);
    return abBytes;
}

TEST(LittleEndianTest, NumbersLowByteFirst)
{
    EXPECT_EQ((CBytes{0x34, 0x12}), WrittenLE<uint16_t>(0x1234));
    EXPECT_EQ((CBytes{0xFE, 0xFF, 0xFF, 0xFF}), WrittenLE<int32_t>(-2));
    EXPECT_EQ((CBytes{0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}), WrittenLE<uint64_t>(0x0102030405060708));
    EXPECT_EQ((CBytes{0x00, 0x00, 0x80, 0x3F}), WrittenLE(1.0f));
    EXPECT_EQ((CBytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), WrittenLE(1.0));
    EXPECT_EQ((CBytes{0x80}), WrittenLE<int8_t>(-128));

    // The top byte 0x81 sets the sign bit of the 64-bit value. The last two bytes alone read as
    // 0x8102, which is 33026 - 65536 = -32510 as a signed 16-bit number.
    const CBytes abBytes = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x81};
    EXPECT_EQ(0x0708, ReadLE<uint16_t>(abBytes.data()));
    EXPECT_EQ(0x05060708, ReadLE<int32_t>(abBytes.data()));
    EXPECT_EQ(int64_t(0x8102030405060708u), ReadLE<int64_t>(abBytes.data()));
    EXPECT_EQ(-32510, ReadLE<int16_t>(abBytes.data() + 6));
    EXPECT_EQ(-1.5, ReadLE<double>(WrittenLE(-1.5).data()));
}

TEST(LittleEndianTest, Utf16TextTwoBytesAUnit)
{
    // U+1F600 is stored as the surrogates D83D and DE00, each with its low byte first.
    const CBytes abExpected = {0x41, 0x00, 0xE9, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE};
    EXPECT_EQ(abExpected, Utf16ToLEBytes(u"A\u00E9\u20AC\U0001F600"));
    EXPECT_EQ(u"A\u00E9\u20AC\U0001F600", Utf16FromLEBytes(abExpected.data(), abExpected.size()));
    EXPECT_EQ(u"A", Utf16FromLEBytes(abExpected.data(), 3)) << "an odd last byte is left out";
    EXPECT_TRUE(Utf16ToLEBytes(u"").empty());
}

} // namespace
