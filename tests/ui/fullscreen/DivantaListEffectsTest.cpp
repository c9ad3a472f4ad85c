// The menu list's movements: the highlight gliding to the selected tile, and the flip between
// levels: the level left flies back while its tiles fade out, the new one flies in.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Clock.h"
#include "DivantaSkinFiles.h"
#include "DivantaTileColumn.h"
#include "platform/gdi/DeviceContext.h"
#include "support/HalvoraTest.h"
#include "ui/framework/DrawContext.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaListEffects.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kEffectsRowRed = 0xFF0000;
constexpr uint32_t kEffectsHighlightGreen = 0x00FF00;

class DivantaListEffectsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_pSystemClock = CClock::Install(&m_clock);
        GetDivantaStateHolder().GetCurrent(true);
    }
    void TearDown() override
    {
        // The state was bound to the test's theme, which is gone.
        GetDivantaStateHolder().GetCurrent(true);
        CClock::Install(m_pSystemClock);
        CHalvoraTest::TearDown();
    }
    // A skin whose rows are red and whose highlight is green.
    CWString WriteRowSkin() const
    {
        const fs::path folder = HomePath() / "RowSkin";
        fs::create_directories(folder);
        divanta_test::WriteRowBitmap(folder / "Item.bmp", {kEffectsRowRed, kEffectsHighlightGreen});
        std::ofstream(folder / "main.xml") << "<ZNFS Version=\"2.3\"><List><ListBackground Bitmap=\"Item.bmp\"/>"
                                              "</List></ZNFS>";
        return CWString::FromUtf8((folder / "main.xml").string());
    }
    static uint32_t DrawnAt(CDivantaMenuList& list, VXPaintImage& frame, int x, int y)
    {
        frame.Clear();
        list.Draw(frame.GetDC());
        GdiFlush();
        return frame.GetBits()[y * frame.GetWidth() + x];
    }

    CManualClock m_clock;
    IClock* m_pSystemClock = nullptr;
};

TEST_F(DivantaListEffectsTest, TheHighlightGlidesToTheSelectedRowAndALevelFliesInAsTheOneLeftFliesBackAndItsTilesFade)
{
    CDivantaTheme theme(nullptr);
    ASSERT_TRUE(theme.GetSkin().Load(WriteRowSkin(), true));
    CDivantaMenuList& list = theme.GetMenuList();
    const VXRect rcColumn = DivantaTileColumn(theme, 4);
    const VXRect rcList(0, 0, rcColumn.Width(), rcColumn.Height());
    ASSERT_EQ(1, list.Layout(rcList));
    ASSERT_EQ(1, theme.GetScreens().Activate(&list));
    VXPaintImage frame;
    ASSERT_TRUE(frame.SetSize(rcList.Width(), rcList.Height()));
    const VXRect rcFirst = list.GetItemRect(0);
    const VXRect rcSecond = list.GetItemRect(1);
    // Right of the captions, and inside the tiles as they drift back.
    const int x = rcFirst.right - 12;
    const int yFirst = rcFirst.top + rcFirst.Height() / 2;
    const int ySecond = rcSecond.top + rcSecond.Height() / 2;
    EXPECT_EQ(0U, DrawnAt(list, frame, x, ySecond) >> 24) << "a tile just shown fades in";
    m_clock.Advance(50);
    (void)DrawnAt(list, frame, x, ySecond);
    m_clock.Advance(50);
    EXPECT_NEAR(146, int(DrawnAt(list, frame, x, ySecond) >> 24), 3) << "100 of its 175 ms";
    m_clock.Advance(50);
    (void)DrawnAt(list, frame, x, ySecond);
    m_clock.Advance(50);
    EXPECT_EQ(0xFF000000U | kEffectsHighlightGreen, DrawnAt(list, frame, x, yFirst));
    EXPECT_EQ(0xFF000000U | kEffectsRowRed, DrawnAt(list, frame, x, ySecond));

    // The selected tile is drawn selected at once; the highlight behind glides after it.
    ASSERT_EQ(1, list.HandleAction(eDivantaActionDown, 0));
    EXPECT_EQ(0xFF000000U | kEffectsHighlightGreen, DrawnAt(list, frame, x, ySecond));
    EXPECT_EQ(0xFF000000U | kEffectsRowRed, DrawnAt(list, frame, x, yFirst));
    EXPECT_EQ(rcFirst, list.MoveHighlight()) << "it starts where it was";
    m_clock.Advance(100);
    const VXRect rcOnTheWay = ApproachDivantaRect(rcFirst, rcSecond, 100.0);
    ASSERT_GT(rcOnTheWay.top, rcFirst.top + 2);
    ASSERT_LT(rcOnTheWay.top, rcSecond.top - 2);
    EXPECT_EQ(rcOnTheWay, list.MoveHighlight()) << "on its way";
    m_clock.Advance(1400);
    EXPECT_EQ(rcSecond, list.MoveHighlight()) << "on the tile in the end";

    // Playing Now (empty) by the full transition: home's list flies back, fading over a second,
    // while each of its tiles fades out in 400 ms.
    GetDivantaState().BindWindow(&theme);
    (void)DrawnAt(list, frame, x, ySecond);
    ASSERT_EQ(1, GetDivantaState().GoToPlayingNow());
    ASSERT_EQ(1, list.Layout(rcList));
    EXPECT_EQ(0xFF000000U | kEffectsHighlightGreen, DrawnAt(list, frame, x, ySecond)) << "the selected tile leaving";
    for (int i = 0; i < 3; ++i) {
        m_clock.Advance(50);
        (void)DrawnAt(list, frame, x, ySecond);
    }
    m_clock.Advance(50);
    EXPECT_NEAR(102, int(DrawnAt(list, frame, x, ySecond) >> 24), 4) << "half its fade, 0.8 of the flight's";
    for (int i = 0; i < 4; ++i) {
        m_clock.Advance(50);
        (void)DrawnAt(list, frame, x, ySecond);
    }
    EXPECT_EQ(0U, DrawnAt(list, frame, x, ySecond) >> 24) << "gone after 400 ms";

    // Back home: the level flies in from transparent and 200 units back, its tiles fading in
    // under it; on its place, whole, after a second.
    ASSERT_EQ(1, GetDivantaState().ExitLevel());
    ASSERT_EQ(1, list.Layout(rcList));
    // The level above starts in its list, as the window's layout pass gives it the focus.
    ASSERT_EQ(1, theme.GetScreens().Activate(&list));
    const int ySelected = list.GetItemRect(list.GetSelection()).top + rcFirst.Height() / 2;
    const int yOther = list.GetSelection() == 0 ? ySecond : yFirst;
    EXPECT_EQ(0U, DrawnAt(list, frame, x, ySelected) >> 24);
    for (int i = 0; i < 9; ++i) {
        m_clock.Advance(50);
        (void)DrawnAt(list, frame, x, yOther);
    }
    m_clock.Advance(50);
    EXPECT_NEAR(128, int(DrawnAt(list, frame, x, yOther) >> 24), 4) << "half the flight's alpha";
    for (int i = 0; i < 10; ++i) {
        m_clock.Advance(50);
        (void)DrawnAt(list, frame, x, yOther);
    }
    EXPECT_EQ(0xFF000000U | kEffectsHighlightGreen, DrawnAt(list, frame, x, ySelected))
        << "the new level's highlight starts on its row";
    EXPECT_EQ(0xFF000000U | kEffectsRowRed, DrawnAt(list, frame, x, yOther));
}

} // namespace
