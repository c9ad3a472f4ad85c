/*
 * Checks skin items without a window or an engine: how a slider turns a position into rectangles
 * and a point into a position, which items a hit test finds, and how an info display fills its
 * template. The sliders get real bitmaps from disk, while buttons, placeholders and displays are
 * built in memory with their fields set by hand.
 */
#include "ui/skins/engine/TessarkItems.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gdi/Region.h"
#include "support/HalvoraTest.h"
#include "TessarkTestSupport.h"

namespace {

class TessarkItemsTest : public CHalvoraTest {
protected:
    // A slider whose track and thumb pictures have these sizes, at the origin.
    CTessarkSlider& MakeSlider(int nTrackWidth, int nTrackHeight, int nThumbWidth, int nThumbHeight, int nAlign)
    {
        const auto track = HomePath() / "track.bmp";
        const auto thumb = HomePath() / "thumb.bmp";
        tessark_test::WriteBmp(track, nTrackWidth, nTrackHeight, 0x808080);
        tessark_test::WriteBmp(thumb, nThumbWidth, nThumbHeight, 0xFFFFFF);
        m_slider.m_spImage = std::make_unique<CTessarkImage>();
        m_slider.m_thumb.m_spImage = std::make_unique<CTessarkImage>();
        EXPECT_TRUE(m_slider.m_spImage->Load(CWString::FromUtf8(track.string())));
        EXPECT_TRUE(m_slider.m_thumb.m_spImage->Load(CWString::FromUtf8(thumb.string())));
        // The same slider is reused on each call, so a new call changes what an earlier reference
        // sees. A track taller than it is wide becomes vertical, and a square one counts as
        // horizontal.
        m_slider.m_rect = RECT{0, 0, nTrackWidth, nTrackHeight};
        m_slider.m_nOrientation = nTrackHeight > nTrackWidth ? 1 : 0;
        m_slider.m_nAlign = nAlign;
        return m_slider;
    }

    CTessarkSlider m_slider;
};

TEST_F(TessarkItemsTest, SliderPositionsMoveTheThumbFromEachEnd)
{
    // The thumb is centred on the position: 0.5 of 100 is 50, so a 10 wide thumb spans 45 to 55,
    // and 7.0 is cut to 1.0, giving 95 to 105. From the bottom, 0.25 lies at 75. The fill splits
    // at the thumb's left edge when horizontal and at its bottom edge when vertical. The source
    // point is the fill's corner moved right by one track width, as in 100 + 45 = 145.
    const struct {
        int nTrackWidth, nTrackHeight, nAlign;
        double dPosition;
        RECT rcThumb;
        RECT rcFill;
        POINT ptSource;
    } aCases[] = {
        {100, 10, eTessarkFromLeft, 0.5, {45, 0, 55, 10}, {0, 0, 45, 10}, {100, 0}},
        {100, 10, eTessarkFromRight, 0.5, {45, 0, 55, 10}, {45, 0, 100, 10}, {145, 0}},
        {100, 10, eTessarkFromLeft, 7.0, {95, 0, 105, 10}, {0, 0, 95, 10}, {100, 0}},
        {10, 100, eTessarkFromBottom, 0.25, {0, 70, 10, 80}, {0, 80, 10, 100}, {10, 80}},
        {10, 100, eTessarkFromTop, 0.25, {0, 20, 10, 30}, {0, 0, 10, 30}, {10, 0}},
    };
    for (const auto& testCase : aCases) {
        CTessarkSlider& slider = MakeSlider(testCase.nTrackWidth, testCase.nTrackHeight, 10, 10, testCase.nAlign);
        slider.SetPosition(testCase.dPosition);
        const RECT& rc = slider.m_thumb.m_rect;
        EXPECT_EQ(testCase.rcThumb.left, rc.left);
        EXPECT_EQ(testCase.rcThumb.top, rc.top);
        EXPECT_EQ(testCase.rcThumb.right, rc.right);
        EXPECT_EQ(testCase.rcThumb.bottom, rc.bottom);
        EXPECT_DOUBLE_EQ(std::min(testCase.dPosition, 1.0), slider.GetPosition());
        RECT rcFill{};
        POINT ptSource{};
        slider.GetFillRects(rcFill, ptSource);
        EXPECT_EQ(testCase.rcFill.left, rcFill.left);
        EXPECT_EQ(testCase.rcFill.top, rcFill.top);
        EXPECT_EQ(testCase.rcFill.right, rcFill.right);
        EXPECT_EQ(testCase.rcFill.bottom, rcFill.bottom);
        EXPECT_EQ(testCase.ptSource.x, ptSource.x);
        EXPECT_EQ(testCase.ptSource.y, ptSource.y);
    }
    // A point beyond the track reads as its end; a track without length as its start.
    const POINT ptBeyond{500, 5};
    EXPECT_DOUBLE_EQ(1.0, MakeSlider(100, 10, 10, 10, eTessarkFromLeft).GetPosition(&ptBeyond));
    // Dividing by a length of 0 has no usable result, so the position has to fall back to 0.
    m_slider.m_rect = RECT{0, 0, 0, 10};
    EXPECT_DOUBLE_EQ(0.0, m_slider.GetPosition(&ptBeyond));
}

TEST_F(TessarkItemsTest, HitTestsSkipMaskedStatesAndButtonsHonourTheirRegions)
{
    CTessarkWindowItems items;
    auto spButton = std::make_unique<CTessarkButton>();
    spButton->m_strName = u"Play";
    spButton->m_rect = RECT{10, 10, 30, 30};
    // Regions are relative to the item's own corner. With the button at 10,10 this one covers x
    // from 10 to 20 in the window, so 12 hits and 25 misses.
    spButton->SetRegion(CreateRectRgn(0, 0, 10, 20)); // only the left half is the button
    CTessarkButton* pButton = spButton.get();
    items.Add(std::move(spButton));
    auto spPlaceholder = std::make_unique<CTessarkPlaceholder>();
    spPlaceholder->m_rect = RECT{40, 10, 60, 30};
    spPlaceholder->SetRegion(CreateRectRgn(0, 0, 1, 1));
    items.Add(std::move(spPlaceholder));

    // The last argument names the states to skip: 12 passes over disabled items, while 8 still
    // finds them but passes over hidden ones. FindItem looks at no state, so a hidden item can be
    // found by name.
    EXPECT_EQ(pButton, items.HitTest(POINT{12, 12}, eTessarkButton, 12));
    EXPECT_EQ(nullptr, items.HitTest(POINT{25, 12}, eTessarkButton, 12)) << "outside its region";
    EXPECT_NE(nullptr, items.HitTest(POINT{55, 25}, eTessarkPlaceholder, 12)) << "placeholders ignore regions";
    pButton->m_nState = kTessarkStateDisabled;
    EXPECT_EQ(nullptr, items.HitTest(POINT{12, 12}, eTessarkButton, 12));
    EXPECT_EQ(pButton, items.HitTest(POINT{12, 12}, eTessarkButton, 8)) << "a disabled item keeps its tooltip";
    pButton->m_nState = kTessarkStateHidden;
    EXPECT_EQ(nullptr, items.HitTest(POINT{12, 12}, eTessarkButton, 8));
    EXPECT_EQ(pButton, items.FindItem(eTessarkButton, u"Play"));
    EXPECT_EQ(nullptr, items.FindItem(eTessarkButton, u"play"));
}

TEST_F(TessarkItemsTest, InfoDisplayTemplatesTakeTheTrackTextsOnceAndPlainTextsShowAtOnce)
{
    CTessarkInfoDisplay display;
    CTrackInfoRecord track;
    // Replacing one token after another would also change the words inside the inserted artist and
    // give "Song and Blue". The expected text shows that inserted values are not searched again.
    track.m_astrFields[0] = u"NAME and ALBUM"; // an artist whose name holds token words
    track.m_astrFields[1] = u"Blue";
    track.m_astrFields[2] = u"Song";
    display.ApplyTrackInfo(track);
    EXPECT_TRUE(display.m_strText.IsEmpty()) << "no template, nothing changes";

    display.SetInfoDisplayText(u"ARTIST - NAME (ALBUM) ARTIST");
    EXPECT_TRUE(display.m_strText.IsEmpty());
    display.ApplyTrackInfo(track);
    EXPECT_EQ(u"NAME and ALBUM - Song (Blue) NAME and ALBUM", display.m_strText.View());
    // A text without tokens is shown directly and leaves the stored template alone, so the next
    // track brings the template's text back.
    display.SetInfoDisplayText(u"Paused");
    EXPECT_EQ(u"Paused", display.m_strText.View());
    display.ApplyTrackInfo(track);
    EXPECT_EQ(u"NAME and ALBUM - Song (Blue) NAME and ALBUM", display.m_strText.View()) << "the template stays";
    display.SetInfoDisplayText(u"artist"); // tokens are case-sensitive
    EXPECT_EQ(u"artist", display.m_strText.View());
}

} // namespace
