// The full-screen menu list's rows drawn as a user sees them: a selected song of the rows'
// display mode carries a second, dimmed line of its artist, album and length under its caption;
// a row not selected has its caption alone; while the song's details are open, every row
// beside them stands back at 30 % of itself; marked songs show the skin's check. A search's albums keep their place
// while typing on finds the same files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "DivantaLibraryFixture.h"
#include "DivantaSkinFiles.h"
#include "ui/framework/DrawContext.h"
#include "ui/fullscreen/DivantaDetailsScreen.h"
#include "ui/fullscreen/DivantaKeyboard.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaScreenObjectList.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace {

class DivantaEntryDrawingTest : public CDivantaLibraryTest {
protected:
    void SetUp() override
    {
        CDivantaLibraryTest::SetUp();
        for (const char16_t* pszSong : {u"Song 1", u"Song 2", u"Song 3"})
            AddMedia(pszSong, u"Ann", u"First")->SetString(u"Duration", u"185", false);
        (void)GetDivantaState().BindWindow(&m_theme);
        (void)GetDivantaState().GetCurrent().SetView(LevelPath({u"Library", u"Audio", u"First"}),
                                                     LevelPath({u"Library", u"Audio", u"Album", u"First"}));
        ASSERT_EQ(1, List().Layout(VXRect(0, 0, 800, 600)));
        ASSERT_EQ(eDivantaItemFiles, GetDivantaCurrentItem().GetKind());
        ASSERT_EQ(3, List().GetCount());
        // The rows' display mode, with the list focused.
        for (int i = 0; i < 3 && List().GetDisplayMode() != 1; ++i)
            ASSERT_EQ(1, List().HandleAction(eDivantaActionDisplayMode, 0));
        ASSERT_EQ(1, List().GetDisplayMode());
        ASSERT_EQ(1, m_theme.GetScreens().Activate(&List()));
    }
    CDivantaMenuList& List() { return m_theme.GetMenuList(); }

    // The entry drawn at its place's size: how many pixels show in its upper and lower half, and
    // the most opaque one.
    struct SDrawn {
        int nUpper = 0;
        int nLower = 0;
        int nMaxAlpha = 0;
    };
    SDrawn Draw(int nIndex, bool bSelected)
    {
        const VXRect rc = List().GetItemRect(nIndex);
        VXPaintImage image;
        EXPECT_TRUE(image.SetSize(rc.Width(), rc.Height()));
        image.Clear();
        EXPECT_EQ(1, List().DrawEntry(*List().GetEntry(nIndex), image, bSelected));
        GdiFlush();
        SDrawn drawn;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const int nAlpha = int(image.GetBits()[size_t(y) * size_t(image.GetWidth()) + size_t(x)] >> 24);
                (y < image.GetHeight() / 2 ? drawn.nUpper : drawn.nLower) += nAlpha > 0 ? 1 : 0;
                drawn.nMaxAlpha = std::max(drawn.nMaxAlpha, nAlpha);
            }
        return drawn;
    }

    CDivantaTheme m_theme{nullptr};
};

TEST_F(DivantaEntryDrawingTest, ASelectedSongShowsItsFactsBelowItsCaptionAndRowsBesideOpenDetailsStandBack)
{
    ASSERT_EQ(0, List().GetSelection());
    const SDrawn selected = Draw(0, true);
    const SDrawn captionOnly = Draw(0, false);
    EXPECT_GT(captionOnly.nUpper + captionOnly.nLower, 20) << "the caption";
    EXPECT_GT(selected.nUpper + selected.nLower, 2 * (captionOnly.nUpper + captionOnly.nLower))
        << "no facts line under the selected song's caption";
    EXPECT_GT(selected.nUpper, 20);
    EXPECT_GT(selected.nLower, selected.nUpper / 2) << "the facts line is not under the caption";
    const SDrawn plain = Draw(1, false);
    EXPECT_GT(plain.nUpper + plain.nLower, 20);
    EXPECT_EQ(255, plain.nMaxAlpha);

    // The song's details open out: the rows beside them keep 30 % of themselves.
    ASSERT_NE(nullptr, List().GetDetails());
    (void)List().ShowEntryMenu(0);
    ASSERT_EQ(1, List().GetDetails()->IsExpanded());
    const SDrawn dimmed = Draw(1, false);
    EXPECT_GT(dimmed.nUpper + dimmed.nLower, 20);
    EXPECT_LE(dimmed.nMaxAlpha, 77);
    EXPECT_GE(dimmed.nMaxAlpha, 70);
    EXPECT_EQ(255, Draw(0, true).nMaxAlpha) << "the selected song stays whole";
}

// While some entry is marked, every song's row shows the skin's check at its right end, checked
// (the picture's second state) on the marked ones; with none marked no check shows.
TEST_F(DivantaEntryDrawingTest, MarkedSongsShowTheSkinsCheckAtTheRowsRightEnd)
{
    const std::filesystem::path folder = HomePath() / "Skin";
    std::filesystem::create_directories(folder);
    divanta_test::WriteRowBitmap(folder / "Check.bmp", {0xFF0000, 0x00FF00});
    std::ofstream(folder / "main.xml") << "<ZNFS Version=\"2.3\"><List><Check Bitmap=\"Check.bmp\"/></List></ZNFS>";
    ASSERT_TRUE(m_theme.GetSkin().Load(CWString::FromUtf8((folder / "main.xml").string()), true));
    // The colours in the right tenth of the row, where the check stands.
    const auto RightEnd = [&](int nIndex) {
        const VXRect rc = List().GetItemRect(nIndex);
        VXPaintImage image;
        EXPECT_TRUE(image.SetSize(rc.Width(), rc.Height()));
        image.Clear();
        EXPECT_EQ(1, List().DrawEntry(*List().GetEntry(nIndex), image, false));
        GdiFlush();
        std::pair<int, int> redGreen{0, 0};
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = image.GetWidth() * 9 / 10; x < image.GetWidth(); ++x) {
                const uint32_t nPixel = image.GetBits()[size_t(y) * size_t(image.GetWidth()) + size_t(x)] & 0xFFFFFF;
                redGreen.first += nPixel == 0xFF0000 ? 1 : 0;
                redGreen.second += nPixel == 0x00FF00 ? 1 : 0;
            }
        return redGreen;
    };
    EXPECT_EQ(std::make_pair(0, 0), RightEnd(1)) << "no check while nothing is marked";
    ASSERT_EQ(1, List().SetMarked(2, true));
    const std::pair<int, int> unmarked = RightEnd(1);
    EXPECT_GT(unmarked.first, 20) << "an unmarked song's empty check";
    EXPECT_EQ(0, unmarked.second);
    const std::pair<int, int> marked = RightEnd(2);
    EXPECT_EQ(0, marked.first);
    EXPECT_GT(marked.second, 20) << "the marked song's check";
    List().UnmarkAll();
    EXPECT_EQ(std::make_pair(0, 0), RightEnd(2));
}

// Typing on keeps the user's place while the search finds the same files, and starts again at the
// first album once it finds others.
TEST_F(DivantaEntryDrawingTest, TheSearchListKeepsItsPlaceWhileTypingFindsTheSameFiles)
{
    AddMedia(u"Solo", u"Bob", u"Other");
    ASSERT_EQ(1, GetDivantaState().OpenSearch());
    m_theme.GetLayout().GetSkinLayout().SetArea(u"View", 0, 0, 800, 600);
    ASSERT_EQ(1, List().Layout(VXRect(0, 0, 800, 600)));
    CDivantaSearchKeyboard& keyboard = m_theme.GetSearchKeyboard();
    keyboard.SetText(u"so");
    ASSERT_EQ(2, List().GetCount()) << "the two albums";
    ASSERT_EQ(1, List().SetSelection(1, true));
    keyboard.SetText(u"sol");
    ASSERT_EQ(1, List().GetCount()) << "only Solo's album";
    keyboard.SetText(u"so");
    ASSERT_EQ(2, List().GetCount());
    ASSERT_EQ(1, List().SetSelection(1, true));
    keyboard.SetText(u"so ");
    EXPECT_EQ(1, List().GetSelection()) << "the same files found: the list stays where it was";

    // The albums found stand in the library's order, their numbers read as numbers.
    AddMedia(u"Tune", u"Cy", u"Part 10");
    AddMedia(u"Tune", u"Cy", u"Part 2");
    AddMedia(u"Tune", u"Cy", u"part 3");
    keyboard.SetText(u"tune");
    EXPECT_EQ((std::vector<std::string>{"Part 2", "part 3", "Part 10"}), EntryNames(List()));
}

} // namespace
