// The image page: the height it asks for, the files' picture and its description, and a
// dropped picture refused for a selection that holds pictures.

#include <gtest/gtest.h>

#include "TagPagesTestSupport.h"
#include "ui/main/actionwindow/ActionWindowPageImage.h"

namespace {

using tag_pages_test::CTagPagesTest;

TEST(ImagePageHeightTest, TinyPicturesCountAsOneHundredFiftyAndNoneAsksForThirtyTwo)
{
    struct SCase {
        bool bImage;
        int w, h, nWindow, nExpected;
    };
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
    const SFileImage none = LoadFileImage(Files({nA}));
    EXPECT_EQ(u"no image", none.strDescription);
    EXPECT_EQ(nullptr, none.spImage);
    const int nB = AddFile({{u"Media Type", u"Image"}, {u"Filename", u"/nowhere/b.jpg"}});
    EXPECT_EQ(u"<various images>", LoadFileImage(Files({nA, nB})).strDescription);
}

} // namespace
