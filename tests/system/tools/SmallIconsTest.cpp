// Picture files registered as small icons: each gets its own square of the strip, a name
// registered again keeps its square, and a file that is no picture changes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/WString.h"
#include "support/HalvoraTest.h"
#include "system/tools/Image.h"
#include "system/tools/SmallIcons.h"

namespace {

class SmallIconsTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        GetSmallIconHelper().Clear();
        CHalvoraTest::TearDown();
    }
    // A 32x32 picture in one colour, saved as PNG.
    CWString WriteSolidPng(const char* pszName, COLORREF crColor)
    {
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        EXPECT_TRUE(spImage && spImage->CreateBlank(32, 32, crColor, 255));
        const CWString strPath = CWString::FromUtf8((HomePath() / pszName).string());
        EXPECT_TRUE(spImage->SavePng(strPath));
        return strPath;
    }
    static uint32_t StripPixel(int nX, int nY)
    {
        std::unique_ptr<CVXImage> spStrip = CreateVXImage();
        return spStrip && GetSmallIconHelper().CopyIconStrip(*spStrip) ? spStrip->GetPixel(nX, nY) : 0;
    }
};

TEST_F(SmallIconsTest, EachRegisteredPictureTakesItsOwnSquareAndANameKeepsItsSquare)
{
    ASSERT_EQ(GetSmallIconHelper().RegisterIconFile(u"Store Icon: Red", WriteSolidPng("red.png", RGB(255, 0, 0))), 0);
    ASSERT_EQ(GetSmallIconHelper().RegisterIconFile(u"Store Icon: Blue", WriteSolidPng("blue.png", RGB(0, 0, 255))), 1);
    EXPECT_EQ(GetSmallIconHelper().GetIconIndex(u"store icon: blue"), 1);
    std::unique_ptr<CVXImage> spStrip = CreateVXImage();
    ASSERT_TRUE(GetSmallIconHelper().CopyIconStrip(*spStrip));
    EXPECT_EQ(spStrip->GetWidth(), 32);
    EXPECT_EQ(spStrip->GetHeight(), 16);
    EXPECT_EQ(StripPixel(8, 8), 0xFFFF0000u);
    EXPECT_EQ(StripPixel(24, 8), 0xFF0000FFu);

    // Registered again with another picture: same square, new pixels, the other untouched.
    EXPECT_EQ(GetSmallIconHelper().RegisterIconFile(u"Store Icon: Red", WriteSolidPng("green.png", RGB(0, 255, 0))), 0);
    EXPECT_EQ(StripPixel(8, 8), 0xFF00FF00u);
    EXPECT_EQ(StripPixel(24, 8), 0xFF0000FFu);
}

TEST_F(SmallIconsTest, AFileThatIsNoPictureIsRefusedAndChangesNothing)
{
    const std::filesystem::path text = HomePath() / "SmallIcon.png";
    std::ofstream(text) << "not a picture";
    EXPECT_EQ(GetSmallIconHelper().RegisterIconFile(u"Store Icon: Broken", CWString::FromUtf8(text.string())), -1);
    EXPECT_EQ(GetSmallIconHelper().RegisterIconFile(u"Store Icon: Missing", u"/nonexistent/SmallIcon.png"), -1);
    EXPECT_EQ(GetSmallIconHelper().GetIconIndex(u"Store Icon: Broken"), -1);
    std::unique_ptr<CVXImage> spStrip = CreateVXImage();
    EXPECT_FALSE(GetSmallIconHelper().CopyIconStrip(*spStrip));
}

} // namespace
