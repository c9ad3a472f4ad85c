/*
 * Checks how a classic skin is loaded from a folder, how its text is drawn and how its region and
 * profile texts are parsed. The fixture points the skins root at the test's home folder and
 * answers message boxes itself, keeping their texts. The loading tests generate a skin folder,
 * make it the current mini-skin and call Load(), then look at the bitmaps, the boxes and the
 * current path. The glyph and parser tests mostly feed values in directly and compare results from
 * tables.
 */
#include "ui/skins/classic/WinampSkin.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/WindowDC.h"
#include "support/ClassicSkinFixture.h"
#include "system/tools/MessageBox.h"
#include "ui/skins/classic/ProfileText.h"
#include "ui/skins/selection/SkinSelection.h"

namespace fs = std::filesystem;

namespace {

class CWinampSkinTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        SetSkinsRootForTest(CWString::FromUtf8(HomePath().string()));
        // The responder holds this fixture's pointer, so TearDown() has to remove it before the
        // fixture goes. It also keeps a box from waiting for a user.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText).ToUtf8());
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        SetSkinsRootForTest(CWString());
        kit_test::CKitTest::TearDown();
    }
    // Load() is expected to report the folder in this same form, so the closing slash belongs to
    // the path that is compared.
    static CWString PathOf(const fs::path& folder) { return CWString::FromUtf8(folder.string() + "/"); }
    std::vector<std::string> m_astrBoxes;
};

TEST_F(CWinampSkinTest, GeneratedSkinsLoadWhateverTheCaseOfTheirFileNames)
{
    for (const bool bLowerCase : {false, true}) {
        SCOPED_TRACE(bLowerCase ? "lower-case names" : "names as written");
        const fs::path folder = HomePath() / (bLowerCase ? "lower" : "upper");
        ASSERT_TRUE(MakeClassicSkin(folder, bLowerCase));
        SetCurrentSkinPath(eSkinKindMini, PathOf(folder));
        CWinampSkin skin;
        ASSERT_EQ(1, skin.Load());
        EXPECT_EQ(PathOf(folder), skin.GetFolder());
        EXPECT_TRUE(skin.HasBitmap(eWinampBalance));
        EXPECT_EQ(433, skin.GetBitmapHeight(eWinampVolume));
        const SPlaylistColors colors = ReadPlaylistColors(skin.GetFolder());
        // The file gives red first, while a COLORREF keeps red in its low byte: F2 9E 2E becomes
        // 0x2E9EF2.
        EXPECT_EQ(RGB(0xF2, 0x9E, 0x2E), colors.crNormal) << "#RRGGBB turns red into the low byte";
        EXPECT_EQ(RGB(0x0D, 0x12, 0x19), colors.crNormalBackground);
    }
    EXPECT_TRUE(m_astrBoxes.empty());
}

TEST_F(CWinampSkinTest, AMissingBitmapRevertsToTheDefaultOnceThenGivesUp)
{
    const fs::path folder = HomePath() / "MiniSkins" / "Broken";
    ASSERT_TRUE(MakeClassicSkin(folder));
    fs::remove(folder / "Balance.bmp");
    fs::remove(folder / "Numbers.bmp");
    SetCurrentSkinPath(eSkinKindMini, PathOf(folder));
    CWinampSkin skin;
    EXPECT_EQ(0, skin.Load()) << "without digits the skin is incomplete";
    // The first box reports the chosen skin, the second the default that was tried after it. Two
    // boxes and no more show that the fallback is not repeated.
    ASSERT_EQ(2u, m_astrBoxes.size()) << "the default mini skin (the built-in Slim) is no classic skin either";
    EXPECT_NE(std::string::npos, m_astrBoxes[0].find("Loading the current mini-skin failed.\r\n\r\n"));
    EXPECT_NE(std::string::npos, m_astrBoxes[0].find("will automatically revert to the default mini-skin."));
    EXPECT_NE(std::string::npos, m_astrBoxes[1].find("can not load any suitable skins.\r\n\r\nPlease restart"));
    EXPECT_EQ(GetDefaultSkinPath(eSkinKindMini), GetCurrentSkinPath(eSkinKindMini));
    EXPECT_FALSE(skin.IsLoaded());

    // Without "Balance.bmp" but with "Nums_Ex.bmp" in place of "Numbers.bmp" it loads.
    ASSERT_TRUE(MakeClassicSkin(HomePath() / "digits"));
    fs::copy_file(HomePath() / "digits" / "Numbers.bmp", folder / "nums_ex.bmp");
    // The failed load has made the default the current skin, so the folder has to be chosen again
    // before the next try.
    SetCurrentSkinPath(eSkinKindMini, PathOf(folder));
    EXPECT_EQ(1, skin.Load());
    EXPECT_FALSE(skin.HasBitmap(eWinampBalance));
    // A successful load leaves the count at 0, although the load before it failed.
    EXPECT_EQ(0, skin.GetFailureCount());

    // A damaged bitmap is an error for that skin.
    std::ofstream(folder / "Main.bmp", std::ios::trunc) << "BM not a picture";
    // The fixture collects boxes over the whole test, so the list is emptied to count those of
    // this load alone.
    m_astrBoxes.clear();
    EXPECT_EQ(0, skin.Load());
    EXPECT_EQ(2u, m_astrBoxes.size());
}

TEST_F(CWinampSkinTest, GlyphsAndTextCells)
{
    CWinampSkin skin;
    struct SCase {
        char16_t ch;
        bool bFound;
        POINT pt;
    };
    // Glyphs sit in cells 5 wide and 6 high: Z is the 26th in its row, at 25 x 5 = 125, and 7 is
    // at 7 x 5 = 35 in the second row. Some characters share a cell under two codes, as 0x85 and
    // 0x2026 do. Lower-case letters have none, and the lookup works before any skin is loaded.
    const SCase kCases[] = {
        {u'A', true, {0, 0}},     {u'Z', true, {125, 0}}, {u'@', true, {135, 0}},  {u' ', true, {145, 0}},
        {u'7', true, {35, 6}},    {0x85, true, {50, 6}},  {0x2026, true, {50, 6}}, {0x87, true, {150, 6}},
        {0x2021, true, {150, 6}}, {u'%', true, {130, 6}}, {0xD6, true, {5, 12}},   {u'*', true, {20, 12}},
        {u'a', false, {0, 0}},    {u'#', false, {0, 0}},  {u'~', false, {0, 0}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.ch));
        POINT pt{-1, -1};
        EXPECT_EQ(c.bFound, skin.GetGlyph(c.ch, pt));
        if (c.bFound) {
            EXPECT_EQ(c.pt.x, pt.x);
            EXPECT_EQ(c.pt.y, pt.y);
        }
    }

    // Cells past the text and characters without a glyph draw the space's cell.
    const fs::path folder = HomePath() / "cells";
    ASSERT_TRUE(MakeClassicSkin(folder));
    SetCurrentSkinPath(eSkinKindMini, PathOf(folder));
    ASSERT_EQ(1, skin.Load());
    HDC hScreen = GetDC(nullptr);
    HDC hDC = CreateCompatibleDC(hScreen);
    // Eight cells of 5 pixels make the 40 of the width. The bitmap is made from the screen's DC
    // because a new memory DC holds only a monochrome one.
    HBITMAP hBitmap = CreateCompatibleBitmap(hScreen, 40, 6);
    const HGDIOBJ hOld = SelectObject(hDC, hBitmap);
    skin.DrawText(hDC, u"A~", 8, 0, 0);
    const auto Cell = [&](int nCell) {
        std::vector<COLORREF> a;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 5; ++x)
                a.push_back(GetPixel(hDC, 5 * nCell + x, y));
        return a;
    };
    EXPECT_NE(Cell(0), Cell(1)) << "A has its own glyph";
    // Cell 1 holds the character without a glyph and cells 2 to 7 lie past the text, so equal
    // pixels show that both cases draw the same blank.
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(Cell(1), Cell(i)) << "cell " << i << " is a space";
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(hDC, hOld);
    DeleteObject(hBitmap);
    DeleteDC(hDC);
    ReleaseDC(nullptr, hScreen);
}

TEST_F(CWinampSkinTest, RegionTextsAreReadWithinBounds)
{
    struct SCase {
        const char* szWhy;
        const char16_t* pszCounts;
        const char16_t* pszPoints;
        bool bParsed;
        std::vector<int> anCounts;
    };
    // The counts say how many points each polygon takes from the list: 4,0,6 needs 4 + 6 = 10
    // points, and the 0 leaves no entry in the result.
    const SCase kCases[] = {
        {"zero entries are skipped", u"4,0,6", u"0,0 1,0 1,1 0,1 0,0 2,0 2,2 1,3 0,2 0,1", true, {4, 6}},
        {"commas and blanks", u"4", u"0, 0, 275, 0, 275, 116, 0, 116", true, {4}},
        {"empty is no polygon", u"", u"", true, {}},
        {"non-numeric entries are skipped", u"x,4", u"0,0 10,0 10,10 0,10", true, {4}},
        {"too few points", u"4", u"0,0 10,0", false, {4}},
        {"more than 8,192 points", u"8193", u"", false, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        std::vector<int> anCounts;
        std::vector<POINT> aPoints;
        EXPECT_EQ(c.bParsed, ParseRegionPolygons(c.pszCounts, c.pszPoints, anCounts, aPoints));
        // The counts are compared only after success; what a failed parse leaves in them is not
        // part of the contract tested here.
        if (c.bParsed)
            EXPECT_EQ(c.anCounts, anCounts);
    }
    std::vector<int> anCounts;
    std::vector<POINT> aPoints;
    ASSERT_TRUE(ParseRegionPolygons(u"4", u"0, 0, 275, 0, 275, 116, 0, 116", anCounts, aPoints));
    ASSERT_EQ(4u, aPoints.size());
    EXPECT_EQ(275, aPoints[2].x);
    EXPECT_EQ(116, aPoints[2].y);

    CWString strCounts;
    for (int i = 0; i < 4097; ++i)
        strCounts += u"1,";
    EXPECT_FALSE(ParseRegionPolygons(strCounts, u"", anCounts, aPoints)) << "more than 4,096 polygons";

    CProfileText profile;
    profile.SetText(u"; comment\r\n[normal]\r\n NumPoints = 4 \r\nPointList=0,0 10,0 10,10 0,10\r\n[Other]\r\nA=1");
    EXPECT_EQ(CWString(u"4"), profile.GetValue(u"Normal", u"numpoints", u"", 4096));
    // The last argument limits the characters returned: 5 of the value's text leave "0,0 1", cut
    // in the middle of a number.
    EXPECT_EQ(CWString(u"0,0 1"), profile.GetValue(u"Normal", u"PointList", u"", 5)) << "cut to the buffer";
    EXPECT_EQ(CWString(u"d"), profile.GetValue(u"Normal", u"A", u"d", 10)) << "another section's key";
}

} // namespace
