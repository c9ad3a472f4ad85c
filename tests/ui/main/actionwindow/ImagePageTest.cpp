// The image page: the height it asks for, the files' picture and its description, and a
// dropped picture refused for a selection that holds pictures.

#include <gtest/gtest.h>

#include <filesystem>

#include "system/settings/SettingsHelper.h"
#include "system/tools/Image.h"
#include "TagPagesTestSupport.h"
#include "ui/main/actionwindow/ActionWindowPageImage.h"

namespace {

using tag_pages_test::CTagPagesTest;

// "General - Online Metadata Automatic Cover Art Submit", on unless the user turned it off.
constexpr int kSubmitAutomaticallySetting = 9;

TEST(ImagePageHeightTest, TinyPicturesCountAsOneHundredFiftyAndNoneAsksForThirtyTwo)
{
    struct SCase {
        bool bImage;
        int w, h, nWindow, nExpected;
    };
    // The height follows the picture fitted to the window's width: 600x300 in 300 is halved to
    // 150, and 300x900 in 100 shrinks to a third, 300. At 300 wide the same picture keeps its full
    // 900, so tall pictures are not capped. The 20x20 picture would give less than 150 and is
    // raised to it.
    for (const SCase& c : {SCase{false, 0, 0, 300, 32}, SCase{true, 20, 20, 300, 150}, SCase{true, 600, 300, 300, 150},
                           SCase{true, 300, 900, 300, 900}, SCase{true, 300, 900, 100, 300}})
        EXPECT_EQ(c.nExpected, ImagePagePreferredHeight(c.bImage, c.w, c.h, c.nWindow))
            << c.w << "x" << c.h << " in " << c.nWindow;
}

class ImagePageTest : public CTagPagesTest {};

TEST_F(ImagePageTest, DescriptionsForNoFilesNoPictureAndDifferentPictures)
{
    EXPECT_EQ(u"no files selected", LoadFileImage(Files({})).strDescription);
    const int nA = AddFile({{u"Media Type", u"Audio"}, {u"Filename", u"/nowhere/a.mp3"}});
    // The file's path leads to no real file, so no picture can be loaded: the description says so
    // and the image pointer stays null.
    const SFileImage none = LoadFileImage(Files({nA}));
    EXPECT_EQ(u"no image", none.strDescription);
    EXPECT_EQ(nullptr, none.spImage);
    const int nB = AddFile({{u"Media Type", u"Image"}, {u"Filename", u"/nowhere/b.jpg"}});
    // Neither file yields a picture from its path, yet the mixed pair is described as various
    // images rather than as no image.
    EXPECT_EQ(u"<various images>", LoadFileImage(Files({nA, nB})).strDescription);
}

TEST_F(ImagePageTest, TheFirstDroppedPictureBecomesEverySongsCoverAndPicturesRefuseIt)
{
    // The dropped picture has to be a real file on disk, so a blank 20x20 JPEG is written into the
    // test's home folder first.
    const std::filesystem::path picture = HomePath() / "cover.jpg";
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    ASSERT_NE(nullptr, spImage);
    ASSERT_TRUE(spImage->CreateBlank(20, 20, RGB(200, 40, 40), 255));
    ASSERT_TRUE(spImage->SaveJpeg(CWString::FromUtf8(picture.string()).View(), 90));
    const CWString strPicture = CWString::FromUtf8(picture.string());
    const int nSongA = AddFile({{u"Media Type", u"Audio"}, {u"Filename", u"/nowhere/a.mp3"}, {u"Name", u"a"}});
    const int nSongB = AddFile({{u"Media Type", u"Audio"}, {u"Filename", u"/nowhere/b.mp3"}, {u"Name", u"b"}});
    const int nData = AddFile({{u"Media Type", u"Data"}, {u"Filename", u"/nowhere/notes.txt"}});
    const int nPicture = AddFile({{u"Media Type", u"Image"}, {u"Filename", strPicture.GetString()}});
    const int nOther = AddFile({{u"Media Type", u"Image"}, {u"Filename", u"/nowhere/other.jpg"}});

    // A selection holding a picture takes no cover; nor does a drop without a picture.
    EXPECT_EQ(0, AssignDroppedPicture(Files({nSongA, nPicture}), Files({nPicture}), nullptr));
    EXPECT_EQ(0, AssignDroppedPicture(Files({nSongA}), Files({nData}), nullptr));
    // Both refused drops must leave the song untouched, not just return 0.
    EXPECT_EQ(u"", Value(nSongA, u"Image File"));

    // The data file comes first in the drop and is skipped, so the cover is taken from nPicture,
    // the first entry that is a picture. The result is 1 although two songs are changed: it
    // reports success, not a count.
    EXPECT_EQ(1, AssignDroppedPicture(Files({nSongA, nSongB}), Files({nData, nPicture, nOther}), nullptr));
    for (const int nSong : {nSongA, nSongB})
        EXPECT_NE(u"", Value(nSong, u"Image File")) << nSong;
}

TEST_F(ImagePageTest, ADroppedCoverIsSubmittedWhileTheUserSubmitsAutomatically)
{
    const std::filesystem::path picture = HomePath() / "cover.jpg";
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    ASSERT_NE(nullptr, spImage);
    ASSERT_TRUE(spImage->CreateBlank(20, 20, RGB(40, 200, 40), 255));
    ASSERT_TRUE(spImage->SaveJpeg(CWString::FromUtf8(picture.string()).View(), 90));
    const int nSong = AddFile({{u"Media Type", u"Audio"}, {u"Filename", u"/nowhere/a.mp3"}});
    const int nPicture = AddFile(
        {{u"Media Type", u"Image"}, {u"Filename", CWString::FromUtf8(picture.string()).GetString()}});
    std::vector<int> anSubmitted;
    // The submitter captures anSubmitted by reference, so it must be removed before the test
    // returns; the last line does that.
    SetCoverArtSubmitter([&](const CMediaInfoArray& files) {
        for (int i = 0; i < files.GetCount(); ++i)
            anSubmitted.push_back(files.GetKeyAt(i));
    });
    EXPECT_EQ(1, AssignDroppedPicture(Files({nSong}), Files({nPicture}), nullptr));
    // Exactly one key is expected, the song that got the cover; the dropped picture itself is not
    // submitted.
    EXPECT_EQ(std::vector<int>{nSong}, anSubmitted);
    // Switched off: the cover changes, nothing is submitted; a refused drop submits nothing either.
    anSubmitted.clear();
    ASSERT_TRUE(CSettingsHelper(g_PreferencesKey).Set(kSubmitAutomaticallySetting, 0));
    // The return value is still 1, so the setting governs only the submission and not the
    // assignment.
    EXPECT_EQ(1, AssignDroppedPicture(Files({nSong}), Files({nPicture}), nullptr));
    // The setting goes back on before the refused drop. Otherwise the empty submission list would
    // prove only that submitting was off, not that a refused drop submits nothing.
    ASSERT_TRUE(CSettingsHelper(g_PreferencesKey).Set(kSubmitAutomaticallySetting, 1));
    EXPECT_EQ(0, AssignDroppedPicture(Files({nSong, nPicture}), Files({nPicture}), nullptr));
    // One check covers both drops, since the list was cleared before the first of them.
    EXPECT_TRUE(anSubmitted.empty());
    SetCoverArtSubmitter(nullptr);
}

} // namespace
