/*
 * Drives a skinned button through mouse positions and named properties, then looks at its state,
 * its size and what it draws. The skin is the recording engine of the test support, so a painted
 * frame shows up in m_skin.drawn with its frame number and opacity. A typical check sets the
 * properties, calls UpdateMouseState, and then reads the state or paints. The remaining cases
 * cover the fade on a host window, the caption colour, the size rules and a button whose skin item
 * does not exist.
 */
#include "ui/framework/SkinButtonItem.h"

#include "KitTestSupport.h"
#include "platform/gdi/Text.h"
#include "SkinItemTestSupport.h"
#include "system/tools/Image.h"
#include "ui/framework/ItemHostWnd.h"
#include "ui/framework/PopupAnimation.h"

using skin_item_test::CTestSkinning;

namespace {

class SkinButtonItemTest : public kit_test::CKitTest {
protected:
    // A button of the skin item "Test"::"Button" with the frame count at (10, 10, 50, 30).
    CSkinButtonItem* MakeButton(int nFrames, VXItemHostWnd* pHost = nullptr)
    {
        m_skin.AddItem(u"Test", u"Button", SIZE{40, 20}, nFrames);
        // Assigning here destroys the button of an earlier call, so a reference taken from that
        // call must not be used any more.
        m_spButton = std::make_unique<CSkinButtonItem>(pHost, u"Test", u"Button", CWString());
        m_spButton->SetRect(VXRect(10, 10, 50, 30));
        return m_spButton.get();
    }
    void Paint(CSkinButtonItem& button)
    {
        VXDrawContext dc;
        // A failed ASSERT leaves this helper but not the test that called it. The caller notices
        // because it expects one recorded drawing.
        ASSERT_TRUE(dc.Prepare(100, 60));
        button.Paint(dc, VXPoint(-1, -1), 0);
    }

    CTestSkinning m_skin;
    std::unique_ptr<CSkinButtonItem> m_spButton;
};

TEST_F(SkinButtonItemTest, StatesPickTheFrameAndAMissingFrameShowsTheLastAtOpacity100)
{
    CSkinButtonItem& button = *MakeButton(3);
    struct SCase {
        int nEnabled;
        int nForceDown;
        VXPoint pt;
        int nState;
        int nFrame;
        int nOpacity;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {1, 0, VXPoint(0, 0), 0, 0, 255, "outside: normal"},
        {1, 0, VXPoint(20, 20), 1, 1, 255, "over it: hover"},
        {1, 1, VXPoint(0, 0), 2, 2, 255, "forced down: pressed"},
        {0, 1, VXPoint(20, 20), 3, 2, 100, "disabled: the last of three frames, faded"},
        {1, 0, VXPoint(0, 0), 0, 0, 255, "normal again: full opacity back"},
    };
    // The rows share one button and depend on their order: the last one shows that the faded
    // opacity of the disabled row does not stick.
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        button.SetInt(u"Enabled", c.nEnabled);
        button.SetInt(u"Force Down", c.nForceDown);
        button.UpdateMouseState(c.pt, false);
        EXPECT_EQ(c.nState, button.GetState());
        // Emptied before painting, so that the count of one below belongs to this row alone.
        m_skin.drawn.clear();
        Paint(button);
        ASSERT_EQ(1U, m_skin.drawn.size());
        EXPECT_EQ(c.nFrame, m_skin.drawn[0].nFrame);
        EXPECT_EQ(c.nOpacity, m_skin.drawn[0].nOpacity);
    }
}

TEST_F(SkinButtonItemTest, FrameFourOfAFiveFrameSkinIsTheHitMask)
{
    // Frame 4 covers the left half (x 10-29) only; edges right and bottom lie outside.
    struct SCase {
        int nFrames;
        VXPoint pt;
        bool bHits;
        const char* szWhy;
    };
    // The button is 40 wide and starts at x = 10, so the opaque half ends before 10 + 40 / 2 = 30.
    // With four frames there is no mask, and the rectangle decides, its right and bottom edges
    // excluded.
    const SCase kCases[] = {
        {5, VXPoint(12, 15), true, "over the mask's opaque half"},
        {5, VXPoint(40, 15), false, "over its hole"},
        {4, VXPoint(40, 15), true, "fewer than five frames: the whole rectangle"},
        {4, VXPoint(10, 10), true, "left and top edges inside"},
        {4, VXPoint(50, 20), false, "right edge outside"},
        {4, VXPoint(20, 30), false, "bottom edge outside"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CSkinButtonItem& button = *MakeButton(c.nFrames);
        EXPECT_EQ(c.bHits, button.HitTest(c.pt, true));
    }
    // The hole is no hover either.
    CSkinButtonItem& button = *MakeButton(5);
    button.UpdateMouseState(VXPoint(40, 15), false);
    EXPECT_EQ(kSkinButtonNormal, button.GetState());
}

TEST_F(SkinButtonItemTest, ChangesFadeOnTheHostFasterTowardsAHighlight)
{
    VXItemHostWnd host;
    ASSERT_TRUE(CreateTop(&host, VXRect(0, 0, 100, 60)));
    CSkinButtonItem& button = *MakeButton(3, &host);
    button.UpdateMouseState(VXPoint(20, 20), false);
    ASSERT_TRUE(host.GetAnimation().IsRunning());
    // 200 ms is more than the 150 ms towards hover, so that fade is over and its opacity is 0. The
    // same 200 ms falls short of the 250 ms back to normal, so there something is left.
    Clock().Advance(200);
    EXPECT_EQ(0, host.GetAnimation().GetOpacity()) << "150 ms into the hover state";
    button.UpdateMouseState(VXPoint(0, 0), false);
    Clock().Advance(200);
    EXPECT_GT(host.GetAnimation().GetOpacity(), 0) << "250 ms back to normal";
    button.UpdateMouseState(VXPoint(0, 0), false);
    host.Destroy();
}

TEST_F(SkinButtonItemTest, CaptionColourComesFromTheSkinPerStateUnlessGiven)
{
    CSkinButtonItem& button = *MakeButton(4);
    // Integer values are looked up under the joined name "Test::Button", while the item itself is
    // registered under the two separate names.
    m_skin.SetInt(u"Test::Button", u"TextColor", 0x111111);
    m_skin.SetInt(u"Test::Button", u"OverTextColor", 0x222222);
    m_skin.SetInt(u"Test::Button", u"DisabledTextColor", 0x444444);
    EXPECT_EQ(0x111111U, button.GetTextColor());
    button.UpdateMouseState(VXPoint(20, 20), false);
    EXPECT_EQ(0x222222U, button.GetTextColor());
    button.SetInt(u"Enabled", 0);
    // The pointer is still over the button, yet the disabled colour is expected: disabled takes
    // precedence over hover.
    button.UpdateMouseState(VXPoint(20, 20), false);
    EXPECT_EQ(0x444444U, button.GetTextColor());
    button.SetInt(u"Text Color", 0x0000FF);
    // The button is still disabled here, so a colour set on the button outranks the skin's colour
    // for the state.
    EXPECT_EQ(0x0000FFU, button.GetTextColor());
}

TEST_F(SkinButtonItemTest, AStandardButtonIsAtLeast75By23AndFitsItsCaption)
{
    m_skin.AddItem(u"Frame", u"Button", SIZE{90, 30}, 4);
    CSkinButtonItem standard(nullptr, u"Frame", u"Button", CWString());
    EXPECT_EQ(VXSize(90, 30), standard.GetSize()) << "the skin item is larger than the minimum";
    const CWString strCaption(u"A caption long enough to be wider than the skin item");
    standard.SetString(u"Text", strCaption);
    // Measured with the same wrap flag and no width limit, so the text stays on one line; the
    // button adds 20 to that width.
    const SIZE text = MeasureText(strCaption.View(), nullptr, kTextWordWrap, kMeasureUnlimited);
    EXPECT_EQ(text.cx + 20, standard.GetSize().cx);

    m_skin.AddItem(u"Tiny", u"Button", SIZE{10, 8}, 4);
    CSkinButtonItem tiny(nullptr, u"Tiny", u"Button", CWString());
    EXPECT_EQ(VXSize(10, 8), tiny.GetSize()) << "not a standard button: no minimum";
    CSkinButtonItem missing(nullptr, u"No", u"Such", CWString());
    // With neither a skin item nor a caption to measure, the size comes from the rectangle that
    // was set.
    missing.SetRect(VXRect(0, 0, 33, 11));
    EXPECT_EQ(VXSize(33, 11), missing.GetSize());
}

TEST_F(SkinButtonItemTest, WithoutItsSkinItemTheButtonDrawsAPlainFace)
{
    // The engine in m_skin is active but returns null for this item, which is what leads to the
    // plain face.
    CSkinButtonItem button(nullptr, u"No", u"Such", u"OK");
    button.SetRect(VXRect(10, 10, 50, 30));
    VXDrawContext dc;
    ASSERT_TRUE(dc.Prepare(100, 60));
    button.Paint(dc, VXPoint(-1, -1), 0);
    EXPECT_EQ(255, dc.GetImage()->GetAlphaAt(11, 11));
    EXPECT_EQ(0, dc.GetImage()->GetAlphaAt(60, 40)) << "nothing outside its rectangle";
    EXPECT_TRUE(button.HitTest(VXPoint(20, 20), true)) << "it still clicks";
}

} // namespace
