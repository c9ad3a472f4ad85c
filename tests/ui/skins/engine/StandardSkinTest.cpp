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

namespace fs = std::filesystem;

namespace {

class StandardSkinTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(request.m_strText);
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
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
    EXPECT_EQ(0x302010, skin.GetInt(u"list", u"textcolor", -1));
    EXPECT_EQ(-7, skin.GetInt(u"List", u"Gap", 0));
    EXPECT_EQ(5, skin.GetInt(u"List", u"Missing", 5));
    const CVXSkinItem* pRow = skin.GetItem(u"LIST", u"row");
    ASSERT_NE(nullptr, pRow);
    EXPECT_EQ(4, pRow->GetStateCount());
    EXPECT_EQ(10, pRow->GetSize().cx);
    EXPECT_EQ(-40, skin.GetItem(u"List", u"Fill")->GetSize().cx) << "a stretching item";
    EXPECT_EQ(nullptr, skin.GetItem(u"List", u"Other"));

    HDC hDC = CreateCompatibleDC(nullptr);
    HBITMAP hBitmap = CreateBitmap(20, 20, 1, 32, nullptr);
    HGDIOBJ hOld = SelectObject(hDC, hBitmap);
    EXPECT_TRUE(pRow->Draw(hDC, RECT{0, 0, 20, 20}, 3, 255));
    EXPECT_FALSE(pRow->Draw(hDC, RECT{0, 0, 20, 20}, 4, 255));
    EXPECT_EQ(RGB(0, 255, 0), GetPixel(hDC, 10, 10));
    SelectObject(hDC, hOld);
    DeleteObject(hBitmap);
    DeleteDC(hDC);
}

TEST_F(StandardSkinTest, DamagedSkinsAreReportedAndTheDefaultSkinIsUsed)
{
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
        EXPECT_FALSE(skin.IsActive());
    }

    // A skin of that name beside the program does not exist: reported, and ours is used.
    ASSERT_TRUE(InstallStandardSkin(u"No Such Skin"));
    ASSERT_EQ(1u, m_astrBoxes.size());
    EXPECT_NE(std::u16string::npos, m_astrBoxes[0].find(u"No Such Skin"));
    const CVXSkinning* pSkinning = GetSkinning(false);
    ASSERT_NE(nullptr, pSkinning);
    EXPECT_EQ(u"Default", pSkinning->GetThemeName());
    EXPECT_NE(nullptr, pSkinning->GetItem(u"List", u"Lasso"));
    RemoveStandardSkin();
    EXPECT_EQ(nullptr, GetSkinning(false));
}

} // namespace
