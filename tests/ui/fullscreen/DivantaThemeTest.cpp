#include "ui/fullscreen/DivantaTheme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../framework/KitTestSupport.h"
#include "DivantaSkinFiles.h"
#include "platform/gdi/DeviceContext.h"
#include "ui/framework/DrawContext.h"

namespace fs = std::filesystem;
using divanta_test::WriteRowBitmap;

namespace {

class CDivantaThemeTest : public kit_test::CKitTest {
protected:
    // A skin whose list item picture is red (plain) and green (selected).
    CWString WriteSkin(int bShowSelectionInPlugin)
    {
        const fs::path folder = HomePath() / "Skin";
        fs::create_directories(folder);
        WriteRowBitmap(folder / "Item.bmp", {0xFF0000, 0x00FF00});
        std::ofstream(folder / "main.xml")
            << "<ZNFS Version=\"2.3\"><List><Text TextColor=\"102030\" SelectedTextColor=\"405060\"/>"
               "<ListBackground Bitmap=\"item.BMP\" ShowSelectionInPlugin=\""
            << bShowSelectionInPlugin << "\"/></List></ZNFS>";
        return CWString::FromUtf8((folder / "main.xml").string());
    }
    // The colour drawn in the middle of a 20 x 10 image by the named item (0 when none drew).
    static uint32_t DrawnColour(CDivantaTheme& theme, const char16_t* pszName, int* pnResult)
    {
        VXPaintImage image;
        EXPECT_TRUE(image.SetSize(20, 10));
        image.Clear();
        *pnResult = theme.DrawItem(pszName, &image, RECT{0, 0, 20, 10});
        GdiFlush();
        return image.GetBits()[5 * 20 + 10] & 0xFFFFFF;
    }
};

TEST_F(CDivantaThemeTest, NamedColoursAndItemsComeFromTheSkinWhateverTheirCase)
{
    CDivantaTheme theme(nullptr);
    ASSERT_TRUE(theme.GetSkin().Load(WriteSkin(0), true));
    EXPECT_EQ(theme.GetColor(u"cOLOR: list text"), 0x302010U);
    EXPECT_EQ(theme.GetColor(u"Color: List Text Selected"), 0x605040U);
    EXPECT_EQ(theme.GetColor(u"Color: List"), kDivantaNoColor);
    EXPECT_EQ(theme.GetColor(nullptr), kDivantaNoColor);

    struct SCase {
        const char16_t* pszName;
        int nResult;
        uint32_t nColour;
    };
    const SCase aCases[] = {
        {u"Draw Item: List Item Background", 1, 0xFF0000},
        {u"draw item: list item background selected", 1, 0x00FF00},
        {u"Draw Item: Plugin List Item Background", 1, 0xFF0000},
        {u"Draw Item: Plugin List Item Background Selected", 1, 0xFF0000},
        {u"Draw Item: Nothing", 0, 0},
    };
    for (const SCase& c : aCases) {
        int nResult = -1;
        EXPECT_EQ(DrawnColour(theme, c.pszName, &nResult), c.nColour) << CWString(c.pszName).ToUtf8();
        EXPECT_EQ(nResult, c.nResult) << CWString(c.pszName).ToUtf8();
    }
    VXPaintImage empty;
    EXPECT_EQ(theme.DrawItem(u"Draw Item: List Item Background", &empty, RECT{0, 0, 20, 10}), 0);
    EXPECT_EQ(theme.DrawItem(u"Draw Item: List Item Background", nullptr, RECT{0, 0, 20, 10}), 0);

    ASSERT_TRUE(theme.GetSkin().Load(WriteSkin(1), true));
    theme.ReleasePictures();
    int nResult = 0;
    EXPECT_EQ(DrawnColour(theme, u"Draw Item: Plugin List Item Background Selected", &nResult), 0x00FF00U)
        << "the selected picture once the skin shows selections in plug-ins";
    const RECT rc = theme.GetLayoutRect(u"Window");
    EXPECT_TRUE(rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0) << "no window, no layout";
    EXPECT_EQ(theme.Destroy(0), &theme) << "without the delete flag the theme stays";
}

} // namespace
