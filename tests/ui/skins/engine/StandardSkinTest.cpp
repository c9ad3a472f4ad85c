/*
 * Loads skins from folders written by the tests, reads their values and draws their pictures, then
 * installs the program's own skin and looks at what menus get from it. CStandardSkinning::Load
 * works on a single object and returns its error as text, while InstallStandardSkin sets the
 * skinning that GetSkinning hands out and reports trouble in a message box. The fixture collects
 * those boxes, so a test can tell a quiet installation from one that fell back to the default
 * skin.
 */
#include "ui/skins/engine/StandardSkin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "support/HalvoraTest.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Skinning.h"
#include "TessarkTestSupport.h"
#include "ui/framework/kit/Menu.h"

namespace fs = std::filesystem;

namespace {

class StandardSkinTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The text is kept and a default answer returned, so that the code under test goes on
        // without a user.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(request.m_strText);
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        // Also runs after tests that installed no skin or have already removed it. The responder
        // is cleared afterwards because it holds this fixture's address and must not outlive it.
        RemoveStandardSkin();
        SetMessageBoxResponder(nullptr);
        CHalvoraTest::TearDown();
    }
    std::vector<std::u16string> m_astrBoxes;
};

TEST_F(StandardSkinTest, SkinFileGivesValuesAndItemsIgnoringCase)
{
    const fs::path folder = HomePath() / "Kit";
    fs::create_directories(folder / "Pictures");
    tessark_test::WriteBmp(folder / "Pictures" / "States.bmp", 40, 10, 0x00FF00);
    // Row names its picture in other letter cases and with a backslash, and must still find
    // Pictures/States.bmp.
    tessark_test::WriteText(folder / "skin.xml",
                            "<Skin Name=\"Test\" Family=\"Fam\"><Section Name=\"List\">"
                            "<Value Key=\"TextColor\" Color=\"102030\"/><Value Key=\"Gap\" Int=\"-7\"/>"
                            "<Item Name=\"Row\" Bitmap=\"pictures\\states.BMP\" States=\"4\"/>"
                            "<Item Name=\"Fill\" Bitmap=\"Pictures/States.bmp\" Stretch=\"1\"/></Section></Skin>");
    CStandardSkinning skin;
    CWString strError;
    ASSERT_TRUE(skin.Load(CWString::FromUtf8(folder.string()), strError)) << strError.ToUtf8();
    EXPECT_TRUE(skin.IsActive());
    EXPECT_EQ(u"Test", skin.GetThemeName());
    EXPECT_EQ(u"Fam", skin.GetFamilyName());
    // The file's 102030 is red, green, blue; a COLORREF has red in the low byte, which gives
    // 0x302010.
    EXPECT_EQ(0x302010, skin.GetInt(u"list", u"textcolor", -1));
    EXPECT_EQ(-7, skin.GetInt(u"List", u"Gap", 0));
    EXPECT_EQ(5, skin.GetInt(u"List", u"Missing", 5));
    const CVXSkinItem* pRow = skin.GetItem(u"LIST", u"row");
    ASSERT_NE(nullptr, pRow);
    EXPECT_EQ(4, pRow->GetStateCount());
    // The picture is 40 wide and holds four states side by side, so one state is 40 / 4 = 10 wide.
    EXPECT_EQ(10, pRow->GetSize().cx);
    // A negative width marks an item that may be stretched. Fill names no number of states, so its
    // width is that of the whole picture.
    EXPECT_EQ(-40, skin.GetItem(u"List", u"Fill")->GetSize().cx) << "a stretching item";
    EXPECT_EQ(nullptr, skin.GetItem(u"List", u"Other"));

    HDC hDC = CreateCompatibleDC(nullptr);
    HBITMAP hBitmap = CreateBitmap(20, 20, 1, 32, nullptr);
    HGDIOBJ hOld = SelectObject(hDC, hBitmap);
    // States count from 0, so 3 is the last of the four and 4 is refused.
    EXPECT_TRUE(pRow->Draw(hDC, RECT{0, 0, 20, 20}, 3, 255));
    EXPECT_FALSE(pRow->Draw(hDC, RECT{0, 0, 20, 20}, 4, 255));
    // A 10 x 10 picture laid in the top left corner would end at column 9 and row 9, so green at
    // (10, 10) shows that the item is not simply put there.
    EXPECT_EQ(RGB(0, 255, 0), GetPixel(hDC, 10, 10));
    SelectObject(hDC, hOld);
    DeleteObject(hBitmap);
    DeleteDC(hDC);
}

// A frame of 9 x 9 with a 2-pixel red border around green, stretched to 40 x 20: the border
// stays 2 pixels wide on every side; with no margins the whole picture scales.
TEST_F(StandardSkinTest, StretchedItemsKeepTheirMargins)
{
    const fs::path folder = HomePath() / "Margins";
    fs::create_directories(folder);
    tessark_test::WriteBmpPixels(folder / "Frame.bmp", 9, 9, [](int x, int y) {
        return (x < 2 || y < 2 || x >= 7 || y >= 7) ? 0xFF0000u : 0x00FF00u;
    });
    tessark_test::WriteText(folder / "skin.xml",
                            "<Skin Name=\"Test\"><Section Name=\"Frame::Edit\">"
                            "<Item Name=\"Background\" Bitmap=\"Frame.bmp\" Stretch=\"1\" Margins=\"2,2,2,2\"/>"
                            "<Item Name=\"Plain\" Bitmap=\"Frame.bmp\" Stretch=\"1\"/></Section></Skin>");
    CStandardSkinning skin;
    CWString strError;
    ASSERT_TRUE(skin.Load(CWString::FromUtf8(folder.string()), strError)) << strError.ToUtf8();
    HDC hDC = CreateCompatibleDC(nullptr);
    HBITMAP hBitmap = CreateBitmap(40, 20, 1, 32, nullptr);
    HGDIOBJ hOld = SelectObject(hDC, hBitmap);
    ASSERT_TRUE(skin.GetItem(u"Frame::Edit", u"Background")->Draw(hDC, RECT{0, 0, 40, 20}, 0, 255));
    // These points lie in the outer two columns and rows, 0, 1, 38 and 39 across and 0, 1, 18 and
    // 19 down. The points of the next loop are the first ones inside them.
    for (const POINT pt : {POINT{1, 10}, POINT{38, 10}, POINT{20, 1}, POINT{20, 18}, POINT{0, 0}, POINT{39, 19}})
        EXPECT_EQ(RGB(255, 0, 0), GetPixel(hDC, pt.x, pt.y)) << pt.x << "," << pt.y;
    for (const POINT pt : {POINT{2, 10}, POINT{37, 10}, POINT{20, 2}, POINT{20, 17}})
        EXPECT_EQ(RGB(0, 255, 0), GetPixel(hDC, pt.x, pt.y)) << pt.x << "," << pt.y;
    ASSERT_TRUE(skin.GetItem(u"Frame::Edit", u"Plain")->Draw(hDC, RECT{0, 0, 40, 20}, 0, 255));
    // Nine columns become 40, so column 6 comes from 6 * 9 / 40 = 1.35, that is source column 1,
    // still border. The draw with margins left this pixel green, so the red must come from the
    // second draw.
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(hDC, 6, 10)) << "scaled: the border grows with the picture";
    SelectObject(hDC, hOld);
    DeleteObject(hBitmap);
    DeleteDC(hDC);
}

TEST_F(StandardSkinTest, DamagedSkinsAreReportedAndTheDefaultSkinIsUsed)
{
    // One bad picture fails the whole skin and not just its item. Both picture rows expect the
    // same reason, so the text does not tell them apart.
    const struct {
        const char* pszFolder;
        const char* pszSkin; // null: no file
        const char* pszReason;
    } aCases[] = {
        {"NoFile", nullptr, "is missing or damaged"},
        {"NotXml", "<Skin Name=", "is missing or damaged"},
        {"NoPicture", "<Skin Name=\"X\"><Section Name=\"A\"><Item Name=\"B\" Bitmap=\"none.png\"/></Section></Skin>",
         "Invalid bitmap file"},
        {"Outside", "<Skin Name=\"X\"><Section Name=\"A\"><Item Name=\"B\" Bitmap=\"../../x.png\"/></Section></Skin>",
         "Invalid bitmap file"},
    };
    for (const auto& testCase : aCases) {
        const fs::path folder = HomePath() / testCase.pszFolder;
        fs::create_directories(folder);
        if (testCase.pszSkin)
            tessark_test::WriteText(folder / "skin.xml", testCase.pszSkin);
        CStandardSkinning skin;
        CWString strError;
        EXPECT_FALSE(skin.Load(CWString::FromUtf8(folder.string()), strError)) << testCase.pszFolder;
        EXPECT_NE(std::string::npos, strError.ToUtf8().find(testCase.pszReason)) << strError.ToUtf8();
        // A failed load must not leave a half-read skin in use.
        EXPECT_FALSE(skin.IsActive());
    }

    // A skin of that name beside the program does not exist: reported, and ours is used.
    ASSERT_TRUE(InstallStandardSkin(u"No Such Skin"));
    // An ASSERT, because the next line reads the first entry.
    ASSERT_EQ(1u, m_astrBoxes.size());
    EXPECT_NE(std::u16string::npos, m_astrBoxes[0].find(u"No Such Skin"));
    const CVXSkinning* pSkinning = GetSkinning(false);
    ASSERT_NE(nullptr, pSkinning);
    EXPECT_EQ(u"Default", pSkinning->GetThemeName());
    EXPECT_NE(nullptr, pSkinning->GetItem(u"List", u"Lasso"));
    // Removed here, ahead of TearDown, to see that GetSkinning then has nothing to hand out.
    RemoveStandardSkin();
    EXPECT_EQ(nullptr, GetSkinning(false));
}

// Our own skin dresses the kit's menus: a back that covers the window and an item of two
// frames, the plain one letting the back show and the highlighted one a solid band.
TEST_F(StandardSkinTest, OurSkinGivesTheMenusTheirPictures)
{
    // Installed before the menu is made, so that the menu finds the skin. The empty list of boxes
    // shows that no fallback was needed.
    ASSERT_TRUE(InstallStandardSkin(u"Default"));
    EXPECT_TRUE(m_astrBoxes.empty());
    VXMenu menu;
    const VXPaintImage* pBack = menu.GetBackBitmap();
    ASSERT_NE(nullptr, pBack);
    EXPECT_EQ(255, pBack->GetAlphaAt(pBack->GetWidth() / 2, pBack->GetHeight() / 2));
    const VXPaintImage* pItem = menu.GetItemBitmap(true);
    ASSERT_NE(nullptr, pItem);
    ASSERT_EQ(2, menu.GetItemCellCount());
    // The two frames lie side by side, so nCell / 2 is the middle of the plain one and nCell +
    // nCell / 2 the middle of the highlighted one. The check for two cells has to come first, as
    // this division relies on it.
    const int nCell = pItem->GetWidth() / 2;
    const int y = pItem->GetHeight() / 2;
    EXPECT_EQ(0, pItem->GetAlphaAt(nCell / 2, y)) << "a plain item shows the back";
    EXPECT_EQ(255, pItem->GetAlphaAt(nCell + nCell / 2, y)) << "a highlighted item shows the band";
}

} // namespace
