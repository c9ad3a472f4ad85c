// The details' picture object over a real engine and library: a new file first takes a reduced
// picture and a second later its whole picture, the slab's size follows the picture's shape,
// and the same file shown again only moves the slab.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/core/HVCore.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/UiThread.h"
#include "system/modules/IToolsImage.h"
#include "system/settings/Preferences.h"
#include "system/tools/Image.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/fullscreen/DivantaDetailsScreen.h"
#include "ui/fullscreen/DivantaPipObject.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/render3d/DXCore.h"

namespace {

class CPipHostWnd final : public VXWnd {};

class DivantaPipObjectTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateDB());
        for (const char16_t* pszField : {u"Filename", u"Name", u"Media Type"}) {
            auto* pField = new CLibraryField(GetHVDB());
            pField->m_strName = pszField;
            pField->m_strDisplayName = pszField;
            pField->m_nDataType = CWString(pszField) == u"Filename" ? TypePath : TypeString;
            GetHVDB()->GetFieldArray()->AddField(pField, MergeNone);
        }
        ASSERT_TRUE(VXWnd::Create(&m_host, 0, u"Halvora Picture Test", u"host", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                                  true, VXRect(0, 0, 640, 360), VXWndRef()));
        m_spEngine = std::make_unique<CDXCore>();
        m_spEngine->SetScene(kDXBackgroundScene);
        ASSERT_EQ(1, m_spEngine->Initialize(m_host.GetHwnd())) << m_spEngine->GetLastErrorText().ToUtf8();
        m_spTheme = std::make_unique<CDivantaTheme>(nullptr);
        m_spDetails = std::make_unique<CDivantaDetailsScreen>(m_spTheme.get(), &m_spTheme->GetMenuList());
        m_pip.Set(new CDivantaPipObject(m_spEngine.get(), m_spTheme.get(), m_spDetails.get()));
        m_spEngine->GetRoot()->AddChild(m_pip.Get());
    }
    void TearDown() override
    {
        m_pip.Reset();
        if (m_spEngine)
            m_spEngine->Terminate();
        m_spEngine.reset();
        m_spDetails.reset();
        m_spTheme.reset();
        m_host.Destroy();
        (void)GetDivantaState().JumpToView(1);
        DestroyHVCore();
        ClosePreferencesKey();
        DetachUiThread();
        CKitTest::TearDown();
    }

    CDivantaPipObject& Pip() { return *static_cast<CDivantaPipObject*>(m_pip.Get()); }

    // A picture file of one colour and its library record.
    int AddPicture(const char* pszName, int nWidth, int nHeight)
    {
        const std::filesystem::path path = HomePath() / pszName;
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        EXPECT_TRUE(spImage && spImage->CreateBlank(nWidth, nHeight, RGB(40, 200, 60), 255));
        EXPECT_TRUE(spImage && spImage->SavePng(CWString::FromUtf8(path.string()).View()));
        CMediaFile* pRecord = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pRecord->SetString(u"Filename", CWString::FromUtf8(path.string()), false);
        pRecord->SetString(u"Name", CWString::FromUtf8(pszName), false);
        pRecord->SetString(u"Media Type", u"Image", false);
        return pRecord->GetKey();
    }
    void ShowFile(int nKey)
    {
        CMediaInfoArray files(GetHVDB());
        files.Append(nKey);
        (void)m_spDetails->Show(&m_rcDetails, &files, 0);
        Pip().ShowCurrent(&m_rcPicture);
    }
    // Frames of the test's clock until the slab has taken that many pictures (the rebuilds
    // run on the update's own thread), and the frame that places it for the new one.
    bool FramesUntilPictures(int nCount)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Pip().GetPictureCount() < nCount) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Clock().Advance(20);
            EXPECT_EQ(1, m_spEngine->Render());
            std::this_thread::yield();
        }
        Clock().Advance(20);
        return m_spEngine->Render() == 1;
    }
    D3DXVECTOR3 SlabSize() const
    {
        D3DXVECTOR3 minimum, maximum;
        EXPECT_TRUE(static_cast<CDXMeshObject*>(m_pip.Get())->GetBoundingBox(&minimum, &maximum));
        return {maximum.x - minimum.x, maximum.y - minimum.y, maximum.z - minimum.z};
    }

    CPipHostWnd m_host;
    std::unique_ptr<CDXCore> m_spEngine;
    std::unique_ptr<CDivantaTheme> m_spTheme;
    std::unique_ptr<CDivantaDetailsScreen> m_spDetails;
    CDXObjectRef m_pip;
    VXRect m_rcDetails{320, 20, 620, 340};
    VXRect m_rcPicture{320, 20, 620, 200};
};

TEST_F(DivantaPipObjectTest, ANewFileShowsItsReductionThenItsWholePictureOnASlabOfItsShape)
{
    const int nWide = AddPicture("wide.png", 1000, 500);
    ShowFile(nWide);
    EXPECT_EQ(nWide, Pip().GetFileKey());
    ASSERT_TRUE(FramesUntilPictures(1));
    EXPECT_EQ(kDivantaPipThumbnailSize, int(Pip().GetPictureSize().cx));
    EXPECT_EQ(kDivantaPipThumbnailSize / 2, int(Pip().GetPictureSize().cy));
    EXPECT_FLOAT_EQ(2.0F, Pip().GetAspectRatio());
    const D3DXVECTOR3 size = SlabSize();
    EXPECT_NEAR(20.0F, size.x, 0.001F);
    EXPECT_NEAR(10.0F, size.y, 0.001F);
    EXPECT_NEAR(20.0F / 14.0F, size.z, 0.001F);
    // The picture takes the top of the rectangle, its full width, as high as its shape asks.
    EXPECT_EQ(VXRect(320, 20, 620, 170), Pip().GetPictureRect());

    // A second of the object's age later the whole picture replaces the reduction.
    ASSERT_TRUE(FramesUntilPictures(2));
    EXPECT_EQ(1000, int(Pip().GetPictureSize().cx));
    EXPECT_EQ(500, int(Pip().GetPictureSize().cy));
    EXPECT_GE(Pip().GetAge(), kDivantaPipFullPictureDelayMs);

    // The same file again only moves the slab: no picture is loaded for it.
    m_rcPicture = VXRect(300, 40, 600, 220);
    ShowFile(nWide);
    for (int i = 0; i < 80; ++i) {
        Clock().Advance(20);
        EXPECT_EQ(1, m_spEngine->Render());
    }
    EXPECT_EQ(2, Pip().GetPictureCount());
    EXPECT_EQ(VXRect(300, 40, 600, 190), Pip().GetPictureRect());

    // Another file starts over with its reduction.
    const int nTall = AddPicture("tall.png", 300, 600);
    ShowFile(nTall);
    ASSERT_TRUE(FramesUntilPictures(3));
    EXPECT_EQ(kDivantaPipThumbnailSize / 2, int(Pip().GetPictureSize().cx));
    EXPECT_EQ(kDivantaPipThumbnailSize, int(Pip().GetPictureSize().cy));
    EXPECT_NEAR(40.0F, SlabSize().y, 0.001F);
}

} // namespace
