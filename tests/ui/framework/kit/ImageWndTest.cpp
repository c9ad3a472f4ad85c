/*
 * Checks that a preview picture is found from a path without extension and shown in an image
 * window, and that a failed load clears that window. The fixture puts the image window on a
 * visible parent, and the test writes its own JPEG to load.
 */
#include <gtest/gtest.h>

#include "system/tools/Image.h"
#include "ui/framework/kit/ImageWnd.h"
#include "ui/framework/KitTestSupport.h"

using namespace kit_test;

namespace {

class ImageWndTestFixture : public CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(CreateTop(&m_parent, VXRect(0, 0, 300, 200), true, WS_POPUP | WS_VISIBLE));
        ASSERT_TRUE(m_image.Create(u"", 5, VXRef(), VXRect(10, 10, 110, 90)));
    }
    void TearDown() override
    {
        m_image.Destroy();
        m_parent.Destroy();
        CKitTest::TearDown();
    }
    VXWndRef VXRef() { return VXWndRef::FromWnd(&m_parent); }

    CRecordingWnd m_parent;
    VXImageWnd m_image;
};

TEST_F(ImageWndTestFixture, APreviewLoadsTheFirstExtensionPresentAndAMissingOneLeavesNoPicture)
{
    std::unique_ptr<CVXImage> spPicture = CreateVXImage();
    // The test needs an image object to write its file, so it is skipped where none can be made.
    if (!spPicture)
        GTEST_SKIP() << "no image module";
    ASSERT_TRUE(spPicture->CreateBlank(40, 20, RGB(200, 10, 10), 255));
    // The file is saved as "preview.jpg" but the loader gets only "preview", so it has to find the
    // extension itself.
    const CWString strBase = CWString::FormatNew(u"%s/preview", HomePath().u16string().c_str());
    ASSERT_TRUE(spPicture->SaveJpeg((strBase + u".jpg").View(), 90));
    EXPECT_TRUE(LoadPreviewImage(strBase, m_image));
    ASSERT_NE(m_image.GetImage(), nullptr);
    EXPECT_EQ(m_image.GetImage()->GetWidth(), 40);
    EXPECT_TRUE(m_image.PaintToDC(nullptr, VXRect()));
    // Runs after the good load on purpose: the window holds a picture at this point, so a null
    // image afterwards proves that it was dropped.
    EXPECT_FALSE(LoadPreviewImage(strBase + u"-missing", m_image));
    EXPECT_EQ(m_image.GetImage(), nullptr) << "a failed load drops the picture shown before";
}

} // namespace
