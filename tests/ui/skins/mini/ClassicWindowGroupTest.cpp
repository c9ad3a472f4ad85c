/*
 * Checks the geometry that holds the classic windows together, and the key table of the player
 * buttons. Each test runs a table of plain rectangles, points or keys through free functions, so
 * no window is needed.
 */
#include "ui/skins/mini/ClassicWindowGroup.h"

#include <gtest/gtest.h>

namespace {

TEST(ClassicWindowGroupTest, DockedWindowsTouchAtAnEdge)
{
    struct SCase {
        const char* szWhy;
        RECT rcA;
        RECT rcB;
        bool bDocked;
    };
    // Right and bottom are exclusive: a bottom of 116 and a top of 116 touch, while a top of 117
    // leaves one empty pixel row between the windows.
    const SCase kCases[] = {
        {"stacked", {0, 0, 275, 116}, {0, 116, 275, 232}, true},
        {"side by side", {0, 0, 275, 116}, {275, 50, 550, 166}, true},
        {"only a corner", {0, 0, 275, 116}, {275, 116, 550, 232}, true},
        {"a pixel apart", {0, 0, 275, 116}, {0, 117, 275, 233}, false},
        {"the same column, far apart", {0, 0, 275, 116}, {0, 300, 275, 416}, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.bDocked, AreWindowsDocked(c.rcA, c.rcB));
        // Docking has to be symmetric, so each pair is tried both ways round.
        EXPECT_EQ(c.bDocked, AreWindowsDocked(c.rcB, c.rcA));
    }
}

TEST(ClassicWindowGroupTest, DraggedWindowsSnapWithinNinePixels)
{
    const SIZE size{275, 116};
    const RECT rcWork{0, 0, 1280, 760};
    struct SCase {
        const char* szWhy;
        POINT pt;
        POINT ptExpected;
        bool bSnapped;
    };
    // Both axes can snap at once: in the last case x goes from 1001 to 1005 and y from 651 to 644.
    const SCase kWorkArea[] = {
        {"9 px from the left edge", {9, 300}, {0, 300}, true},
        {"10 px from the left edge", {10, 300}, {10, 300}, false},
        {"near the bottom right", {1280 - 275 - 4, 760 - 116 + 7}, {1280 - 275, 760 - 116}, true},
    };
    for (const auto& c : kWorkArea) {
        SCOPED_TRACE(c.szWhy);
        POINT pt = c.pt;
        EXPECT_EQ(c.bSnapped, SnapToWorkArea(pt, size, rcWork));
        EXPECT_EQ(c.ptExpected.x, pt.x);
        EXPECT_EQ(c.ptExpected.y, pt.y);
    }

    const RECT rcOther{400, 200, 675, 316};
    // The other window ends at x 675 and y 316. One axis may snap alone: at x 550 no edge is
    // within reach, so only y moves, from 321 to 316. In the last case the left edges already
    // agree, yet a gap of 10 px reports no snap.
    const SCase kWindow[] = {
        {"5 px below and lined up on the left", {406, 321}, {400, 316}, true},
        {"5 px below, far to the right", {550, 321}, {550, 316}, true},
        {"right beside, tops lined up", {679, 203}, {675, 200}, true},
        {"10 px below", {400, 326}, {400, 326}, false},
    };
    for (const auto& c : kWindow) {
        SCOPED_TRACE(c.szWhy);
        POINT pt = c.pt;
        EXPECT_EQ(c.bSnapped, SnapToWindow(pt, size, &rcOther));
        EXPECT_EQ(c.ptExpected.x, pt.x);
        EXPECT_EQ(c.ptExpected.y, pt.y);
    }
    POINT pt{406, 321};
    EXPECT_FALSE(SnapToWindow(pt, size, nullptr));
}

TEST(ClassicWindowGroupTest, PlayerKeys)
{
    // Keys outside the row of five give -1 rather than a button index.
    const std::pair<UINT, int> kKeys[] = {{'Z', 0}, {'X', 1}, {'C', 2}, {'V', 3}, {'B', 4}, {'N', -1}, {'1', -1}};
    for (const auto& [nKey, nButton] : kKeys)
        EXPECT_EQ(nButton, ClassicSkinKeyButton(nKey)) << static_cast<char>(nKey);
}

} // namespace
