/*
 * Paints a group box into an off-screen context and checks where each skin item lands. A test adds
 * items with their sizes to m_skinning, PaintBox returns the recorded draws, and Find picks one
 * out by name. Items must be added before PaintBox is called, since an item the skin lacks takes
 * no room.
 */
#include "ui/framework/controls/GroupBox.h"

#include "ButtonTestSupport.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/KitTestSupport.h"

namespace {

class GroupBoxTestFixture : public kit_test::CKitTest {
protected:
    // Paints the box at (10, 20)-(210, 120); the rectangle each item was drawn at.
    std::vector<SButtonTestDrawn> PaintBox(const CWString& strCaption)
    {
        VXGroupBoxItem box(strCaption);
        box.SetRect(VXRect(10, 20, 210, 120));
        VXDrawContext dc;
        // EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_TRUE(dc.Prepare(300, 200));
        m_skinning.m_aDrawn.clear();
        box.Paint(dc, VXPoint(), 0);
        return m_skinning.m_aDrawn;
    }
    // Gives the first draw of the item, or null if it was not drawn. The pointer refers into the
    // caller's vector and lives no longer than it.
    static const SButtonTestDrawn* Find(const std::vector<SButtonTestDrawn>& aDrawn, std::u16string_view strItem)
    {
        for (const auto& drawn : aDrawn)
            if (drawn.strItem == strItem)
                return &drawn;
        return nullptr;
    }

    CButtonTestSkinning m_skinning;
};

TEST_F(GroupBoxTestFixture, BordersFrameTheBoxAndTheCaptionSitsInTheTopBand)
{
    m_skinning.AddItem(u"Groupbox", u"LeftBorder", SIZE{3, 1});
    m_skinning.AddItem(u"Groupbox", u"RightBorder", SIZE{4, 1});
    m_skinning.AddItem(u"Groupbox", u"BottomBorder", SIZE{1, 5});
    m_skinning.AddItem(u"Groupbox", u"TopBorder", SIZE{1, 40});
    m_skinning.AddItem(u"Groupbox", u"CaptionArea", SIZE{1, 1});
    const auto aDrawn = PaintBox(u"Options");
    ASSERT_EQ(5u, aDrawn.size());
    // The sides take the full height, and the top and bottom run between them from 10 + 3 = 13 to
    // 210 - 4 = 206.
    EXPECT_EQ(VXRect(10, 20, 13, 120), VXRect(Find(aDrawn, u"LeftBorder")->rc));
    EXPECT_EQ(VXRect(206, 20, 210, 120), VXRect(Find(aDrawn, u"RightBorder")->rc));
    EXPECT_EQ(VXRect(13, 115, 206, 120), VXRect(Find(aDrawn, u"BottomBorder")->rc));
    EXPECT_EQ(VXRect(13, 20, 206, 60), VXRect(Find(aDrawn, u"TopBorder")->rc));
    // The caption area is the caption grown by 10 and 2; the caption is centred in the band.
    const RECT rcArea = Find(aDrawn, u"CaptionArea")->rc;
    const int nCaptionHeight = rcArea.bottom - rcArea.top - 4;
    // The caption starts 16 pixels inside the box, at 26, and its area 10 further left.
    EXPECT_EQ(10 + 16 - 10, rcArea.left);
    EXPECT_EQ(20 + (40 - nCaptionHeight) / 2 - 2, rcArea.top);
}

TEST_F(GroupBoxTestFixture, AnEmptyCaptionDrawsNoCaptionAreaAndMissingSidesLeaveTheFullWidth)
{
    m_skinning.AddItem(u"Groupbox", u"BottomBorder", SIZE{1, 5});
    m_skinning.AddItem(u"Groupbox", u"TopBorder", SIZE{1, 8});
    // The item is present, so only the empty caption can keep it from being drawn.
    m_skinning.AddItem(u"Groupbox", u"CaptionArea", SIZE{1, 1});
    const auto aDrawn = PaintBox(u"");
    EXPECT_EQ(nullptr, Find(aDrawn, u"CaptionArea"));
    ASSERT_NE(nullptr, Find(aDrawn, u"TopBorder"));
    EXPECT_EQ(10, Find(aDrawn, u"TopBorder")->rc.left);
    EXPECT_EQ(210, Find(aDrawn, u"TopBorder")->rc.right);
    EXPECT_EQ(10, Find(aDrawn, u"BottomBorder")->rc.left);
}

} // namespace
