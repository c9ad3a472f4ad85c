#include "platform/base/WinTypes.h"

#include <gtest/gtest.h>

// Mouse coordinates on a monitor left of or above the primary are negative: the signed
// halves must survive packing into an LPARAM and back.
TEST(WinTypesTest, PackedCoordinatesKeepTheirSign)
{
    struct SCase {
        int nX;
        int nY;
    };
    const SCase kCases[] = {{0, 0}, {1, 2}, {-1, -2}, {32767, -32768}, {-1920, 1080}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.nX << "," << c.nY);
        const LPARAM lParam = MAKELPARAM(static_cast<WORD>(c.nX), static_cast<WORD>(c.nY));
        EXPECT_EQ(c.nX, GET_X_LPARAM(lParam));
        EXPECT_EQ(c.nY, GET_Y_LPARAM(lParam));
        const POINTS pt = MAKEPOINTS(lParam);
        EXPECT_EQ(c.nX, pt.x);
        EXPECT_EQ(c.nY, pt.y);
    }
}

TEST(WinTypesTest, WordHalvesOfWideParameters)
{
    // A negative LPARAM is sign-extended to 64 bits; its low 32 bits are what the halves read.
    const LPARAM lParam = MAKELPARAM(0x1234, 0xFFFF);
    EXPECT_LT(lParam, 0);
    EXPECT_EQ(0x1234, LOWORD(lParam));
    EXPECT_EQ(0xFFFF, HIWORD(lParam));

    const WPARAM wParam = MAKEWPARAM(0xABCD, 0x8000);
    EXPECT_EQ(0x8000ABCDu, wParam);
    EXPECT_EQ(0xABCD, LOWORD(wParam));
    EXPECT_EQ(0x8000, HIWORD(wParam));
    EXPECT_EQ(0xCD, LOBYTE(0xABCD));
    EXPECT_EQ(0xAB, HIBYTE(0xABCD));
}

TEST(WinTypesTest, ColourIsRedInTheLowByte)
{
    const COLORREF c = RGB(0x11, 0x22, 0x33);
    EXPECT_EQ(0x00332211u, c);
    EXPECT_EQ(0x11, GetRValue(c));
    EXPECT_EQ(0x22, GetGValue(c));
    EXPECT_EQ(0x33, GetBValue(c));
}
