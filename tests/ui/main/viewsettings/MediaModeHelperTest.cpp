/*
 * Checks which built-in media schemes exist for a given library content, and which media mode a
 * file or place belongs to: 0 audio, 1 images, 2 video, 3 documents. The fixture installs the
 * helper on top of the library places fixture. The first test changes the library step by step and
 * updates the schemes after each change, so its order matters.
 */
#include "ui/main/viewsettings/MediaModeHelper.h"
#include "app/core/ToolsCore.h"
#include "ViewSettingsTestSupport.h"

namespace {

class MediaModeHelperTest : public viewsettings_test::CLibraryPlacesTest {
protected:
    void SetUp() override
    {
        CLibraryPlacesTest::SetUp();
        InstallMediaModeHelper();
    }
    void TearDown() override
    {
        // The creator is set through a static call and would outlast this test, so it is taken out
        // before the base fixture cleans up.
        CHVToolsCore::SetToolCreator(EHVTool::MediaModeHelper, nullptr);
        CLibraryPlacesTest::TearDown();
    }
    CMediaModeHelper& Helper() { return *GetToolsCore()->GetMediaModeHelper(); }
    // An ID of 0 means that there is no such scheme.
    bool Exists(int nMode) { return Schemes().GetMediaTypeSchemeID(false, nMode) != 0; }
    // The position in the list is the mode, so {false, true, false, true} reads as images and
    // documents only.
    std::vector<bool> Modes() { return {Exists(0), Exists(1), Exists(2), Exists(3)}; }
    CMediaFile* AddOfType(const CWString& strType)
    {
        CMediaFile* pFile = AddSong(strType + u" file", u"");
        pFile->SetString(u"Media Type", strType, false);
        return pFile;
    }
};

TEST_F(MediaModeHelperTest, TheSchemesFollowTheLibrarysMediaTypes)
{
    // An empty library gets audio, images and video, no documents.
    EXPECT_EQ(1, Helper().UpdateMediaModeSchemes(false));
    EXPECT_EQ((std::vector<bool>{true, true, true, false}), Modes());

    // Images and documents only: audio and video stay only because they exist.
    ASSERT_TRUE(Schemes().RemoveScheme(Schemes().GetMediaTypeSchemeID(false, 0)));
    ASSERT_TRUE(Schemes().RemoveScheme(Schemes().GetMediaTypeSchemeID(false, 2)));
    AddOfType(u"Image");
    CMediaFile* pData = AddOfType(u"Data");
    Helper().UpdateMediaModeSchemes(false);
    EXPECT_EQ((std::vector<bool>{false, true, false, true}), Modes());
    // With true the missing schemes return even without files of their type, here audio and video.
    Helper().UpdateMediaModeSchemes(true);
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), Modes());

    // The last "Data" file gone: no documents.
    ASSERT_TRUE(Db().GetFileMap()->RemoveFile(pData, true));
    // An update also removes: the documents scheme made above goes with its last file.
    Helper().UpdateMediaModeSchemes(false);
    EXPECT_FALSE(Exists(3));
}

TEST_F(MediaModeHelperTest, FilesAndPlacesKnowTheirMediaMode)
{
    struct SCase {
        const char16_t* pszType;
        int nMode;
    };
    // Types without a mode of their own, here TV and Other, count as audio.
    for (const SCase& c : {SCase{u"Audio", 0}, SCase{u"Image", 1}, SCase{u"Video", 2}, SCase{u"Data", 3},
                           SCase{u"TV", 0}, SCase{u"Other", 0}}) {
        SCOPED_TRACE(CWString(c.pszType).ToUtf8());
        EXPECT_EQ(c.nMode, Helper().GetFileMediaMode(AddOfType(c.pszType)));
    }
    const int nImages = MediaScheme(1);
    EXPECT_EQ(1, Helper().IsMediaModeScheme(nImages));
    EXPECT_EQ(0, Helper().IsMediaModeScheme(FirstScheme()));
    const auto spImages = Place(nImages);
    EXPECT_EQ(1, CHVMediaModeHelper::IsMediaModeView(spImages.get(), 1));
    // -1 accepts a scheme of whichever media mode.
    EXPECT_EQ(1, CHVMediaModeHelper::IsMediaModeView(spImages.get(), -1));
    EXPECT_EQ(0, CHVMediaModeHelper::IsMediaModeView(spImages.get(), 0));
    // A scheme below a media scheme is not a media mode view itself, not even for -1.
    EXPECT_EQ(0, CHVMediaModeHelper::IsMediaModeView(Place(AddScheme(nImages, u"Sub", {u"Album"})).get(), -1));
}

} // namespace
