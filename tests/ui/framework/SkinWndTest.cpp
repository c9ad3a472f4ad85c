/*
 * Drives a skinned window through creation, repaint, idle time and animation, and checks the
 * colours that end up in its draw buffer or on the screen. The test window paints a flat colour,
 * so a single pixel tells whose paint reached a spot. Repaints come either from UpdateWindow or at
 * once from RedrawNow, and time passes when a test advances the clock and pumps messages. The fade
 * tests depend on order: paint the old colour, start the animation, change the colour, advance,
 * then repaint. The last test stands apart and covers deriving one font from another.
 */
#include "ui/framework/SkinWnd.h"

#include "KitTestSupport.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "platform/window/WindowDC.h"
#include "SkinItemTestSupport.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/PopupAnimation.h"

namespace {

constexpr COLORREF kSkinRed = RGB(200, 0, 0);
constexpr COLORREF kSkinGreen = RGB(0, 160, 0);
constexpr COLORREF kSkinBlue = RGB(0, 0, 220);

// Fills itself with one colour, or (transparent) shows what lies behind and a solid box at
// its top left; counts the background requests it answered.
class CSkinTestWnd : public VXSkinWnd {
public:
    explicit CSkinTestWnd(COLORREF cr, bool bTransparent = false) : m_cr(cr), m_bTransparent(bTransparent) {}

    // Returns false when m_bPaints is off, which tells the window that nothing was drawn. The
    // count goes up before that check, so silent calls are counted as well.
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint) override
    {
        ++m_nPaints;
        if (!m_bPaints)
            return false;
        if (m_bTransparent) {
            // The background has to come first: it covers all of rcClient and would wipe out the 4
            // x 4 box if it were drawn after it.
            DrawParentBackground(dc, rcClient, true);
            dc.FillRect(VXRect(0, 0, 4, 4), m_cr);
        } else {
            dc.FillRect(rcClient, m_cr);
        }
        return true;
    }
    // Reads the window's own draw buffer, so the result does not depend on what covers the window
    // on the screen.
    COLORREF BufferPixel(int x, int y) { return GetPixel(GetDrawContext().GetDC(), x, y); }

    COLORREF m_cr;
    bool m_bTransparent;
    bool m_bPaints = true;
    int m_nPaints = 0;
};

class SkinWndTest : public kit_test::CKitTest {
protected:
    bool CreateChild(VXWnd* pWnd, VXBasicWnd* pParent, const VXRect& rc)
    {
        return VXWnd::CreateChildWindow(pWnd, u"", kit_test::kKitClass, WS_CHILD | WS_VISIBLE, rc,
                                        VXWndRef::FromWnd(pParent));
    }
};

TEST_F(SkinWndTest, TransparentAreaShowsTheNearestSkinnedAncestor)
{
    // Three levels are nested here: outer at the screen origin, plain at (10, 10) in it and child
    // at (20, 20) in plain, which puts the child's corner at (30, 30) on the screen.
    CSkinTestWnd outer(kSkinRed);
    ASSERT_TRUE(CreateTop(&outer, VXRect(0, 0, 300, 200)));
    kit_test::CRecordingWnd plain; // a kit window that is not skinned: passed over
    ASSERT_TRUE(CreateChild(&plain, &outer, VXRect(10, 10, 210, 160)));
    CSkinTestWnd child(kSkinBlue, true);
    ASSERT_TRUE(CreateChild(&child, &plain, VXRect(20, 20, 60, 50)));
    UpdateWindow(outer.GetHwnd());
    UpdateWindow(child.GetHwnd());

    EXPECT_EQ(kSkinBlue, child.BufferPixel(1, 1));
    EXPECT_EQ(kSkinRed, child.BufferPixel(20, 20)) << "the grandparent's background shows through";
    HDC hScreen = GetDC(nullptr);
    // The same two checks on the screen itself. Buffer point (20, 20) lies at 30 + 20 = 50 each
    // way, and (31, 31) falls in the box, which covers 30 to 33.
    EXPECT_EQ(kSkinRed, GetPixel(hScreen, 30 + 20, 30 + 20));
    EXPECT_EQ(kSkinBlue, GetPixel(hScreen, 31, 31));
    ReleaseDC(nullptr, hScreen);

    // A nearer skinned container answers, and the outer one is not asked.
    CSkinTestWnd inner(kSkinGreen);
    ASSERT_TRUE(CreateChild(&inner, &outer, VXRect(0, 0, 100, 100)));
    CSkinTestWnd nested(kSkinBlue, true);
    ASSERT_TRUE(CreateChild(&nested, &inner, VXRect(10, 10, 50, 50)));
    // Taken after both new windows exist, so that paints caused by creating them do not count
    // against the redraw below.
    const int nOuterPaints = outer.m_nPaints;
    nested.RedrawNow();
    EXPECT_EQ(kSkinGreen, nested.BufferPixel(20, 20));
    EXPECT_EQ(nOuterPaints, outer.m_nPaints);
}

TEST_F(SkinWndTest, WithoutSkinnedAncestorItFallsBackToTheDialogBackground)
{
    HWND hForeign = MakeForeign(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 200, 200});
    CSkinTestWnd child(kSkinBlue, true);
    ASSERT_TRUE(VXWnd::CreateChildWindow(&child, u"", kit_test::kKitClass, WS_CHILD | WS_VISIBLE,
                                         VXRect(10, 10, 50, 50), VXWndRef::FromHwnd(hForeign)));
    UpdateWindow(child.GetHwnd());
    // Without the skin's "DialogBack" the product's background colour, which is not white.
    const auto crProduct = static_cast<COLORREF>(GetProductInfoInt(4));
    EXPECT_EQ(crProduct, child.BufferPixel(20, 20));
    EXPECT_NE(RGB(255, 255, 255), crProduct);

    // A skin with "Frame" / "DialogBack" draws that item instead, over the whole rectangle.
    skin_item_test::CTestSkinning skinning;
    skinning.AddItem(u"Frame", u"DialogBack", SIZE{-1, -1}, 1);
    child.RedrawNow();
    EXPECT_EQ(RGB(40, 80, 120), child.BufferPixel(20, 20));
    // An assertion that stops the test, since the lines below index drawn[0] and need that entry
    // to exist.
    ASSERT_EQ(std::vector<int>{0}, skinning.Frames(u"DialogBack"));
    EXPECT_EQ(255, skinning.drawn[0].nOpacity);
    // The child spans x 10 to 50 in its parent, so a width of 40 means the item was stretched over
    // the whole client area.
    EXPECT_EQ(40, skinning.drawn[0].rc.right - skinning.drawn[0].rc.left);
}

TEST_F(SkinWndTest, SolidBackgroundIsTheProductsWindowColour)
{
    CSkinTestWnd wnd(kSkinRed);
    ASSERT_TRUE(CreateTop(&wnd, VXRect(0, 0, 40, 40)));
    VXDrawContext& dc = wnd.GetDrawContext();
    // The background is drawn here outside a paint, so the buffer has to be given its size by hand
    // before anything goes into it.
    ASSERT_TRUE(dc.Prepare(40, 40));
    wnd.DrawSolidBackground(dc, VXRect(0, 0, 40, 40));
    EXPECT_EQ(static_cast<COLORREF>(GetProductInfoInt(2)), GetPixel(dc.GetDC(), 5, 5));
}

TEST_F(SkinWndTest, BufferIsReleasedAfterIdlePaintsUnlessKept)
{
    CSkinTestWnd released(kSkinRed);
    CSkinTestWnd kept(kSkinRed);
    // Set before the window is created, so that it is already in force at the first paint.
    kept.keepBuffer = true;
    ASSERT_TRUE(CreateTop(&released, VXRect(0, 0, 100, 100)));
    ASSERT_TRUE(CreateTop(&kept, VXRect(100, 0, 200, 100)));
    UpdateWindow(released.GetHwnd());
    UpdateWindow(kept.GetHwnd());
    EXPECT_TRUE(released.HasDrawBuffer());
    // The two steps straddle the limit: at 2499 ms without a paint the buffer is still there, and
    // one millisecond more brings it to 2500 ms and releases it. Pump lets the due timer run after
    // each step.
    Clock().Advance(2499);
    Pump();
    EXPECT_TRUE(released.HasDrawBuffer());
    Clock().Advance(1);
    Pump();
    EXPECT_FALSE(released.HasDrawBuffer());
    EXPECT_TRUE(kept.HasDrawBuffer());
    released.RedrawNow();
    EXPECT_EQ(kSkinRed, released.BufferPixel(5, 5)) << "made again on the next paint";
}

TEST_F(SkinWndTest, ContentThatPaintsNothingLeavesTheScreenAlone)
{
    CSkinTestWnd under(kSkinGreen);
    ASSERT_TRUE(CreateTop(&under, VXRect(0, 0, 100, 100)));
    UpdateWindow(under.GetHwnd());
    CSkinTestWnd silent(kSkinRed);
    // Switched off before the window is created; otherwise the first paint would already put red
    // on the screen.
    silent.m_bPaints = false;
    ASSERT_TRUE(CreateChild(&silent, &under, VXRect(0, 0, 50, 50)));
    UpdateWindow(silent.GetHwnd());
    // The content was asked once even though it drew nothing, because the counter runs before the
    // early return.
    EXPECT_EQ(1, silent.m_nPaints);
    HDC hScreen = GetDC(nullptr);
    EXPECT_NE(kSkinRed, GetPixel(hScreen, 10, 10));
    ReleaseDC(nullptr, hScreen);

    const int nPaints = silent.m_nPaints;
    // The message itself has to invalidate the window, because UpdateWindow paints only when an
    // update region is pending. One more paint proves that it did.
    SendMessageW(silent.GetHwnd(), WM_ENABLE, 0, 0);
    UpdateWindow(silent.GetHwnd());
    EXPECT_EQ(nPaints + 1, silent.m_nPaints) << "enabling repaints the whole window";
}

TEST_F(SkinWndTest, FadesOfTwoAreasRunSideBySide)
{
    CSkinTestWnd wnd(kSkinRed);
    ASSERT_TRUE(CreateTop(&wnd, VXRect(0, 0, 100, 100)));
    wnd.keepBuffer = true;
    // This paint puts red into the buffer, which is the old content that both fades start from.
    UpdateWindow(wnd.GetHwnd());
    EXPECT_TRUE(wnd.StartAnimation(200, VXRect(0, 0, 50, 100)));
    Clock().Advance(20);
    EXPECT_TRUE(wnd.StartAnimation(200, VXRect(50, 0, 100, 100)));
    wnd.m_cr = kSkinBlue;
    Clock().Advance(60);
    // At this point the left half is 20 + 60 = 80 ms into its 200 ms and the right half is 60 ms
    // in. Both must therefore still show some red over the new blue.
    wnd.RedrawNow();
    EXPECT_GT(GetRValue(wnd.BufferPixel(5, 5)), 30) << "the first area's fade goes on beside the second";
    EXPECT_GT(GetRValue(wnd.BufferPixel(75, 5)), 30);
    // Brings the fades to 280 ms and 260 ms, past their 200 ms, so neither may be left running.
    Clock().Advance(200);
    Pump();
    EXPECT_FALSE(wnd.GetAnimation().IsRunning());
}

TEST_F(SkinWndTest, AnimationFadesTheOldContentOutOnTheClock)
{
    CSkinTestWnd wnd(kSkinRed);
    ASSERT_TRUE(CreateTop(&wnd, VXRect(0, 0, 100, 100)));
    wnd.keepBuffer = true;
    UpdateWindow(wnd.GetHwnd());
    EXPECT_TRUE(wnd.StartAnimation(200, VXRect()));
    // The colour changes after StartAnimation, so the fade has red as its old content and finds
    // blue at the next paint.
    wnd.m_cr = kSkinBlue;
    Clock().Advance(100);
    wnd.RedrawNow();
    const COLORREF crMid = wnd.BufferPixel(5, 5);
    // Half way on the square-root curve the old red is mostly gone but still shows.
    EXPECT_GT(GetRValue(crMid), 30);
    // After 100 of 200 ms the curve stands at the square root of 0.5, about 0.71. Red is then
    // about 200 x 0.29 = 59 and blue about 220 x 0.71 = 156; the wide bounds leave room for
    // rounding.
    EXPECT_LT(GetRValue(crMid), 110);
    EXPECT_GT(GetBValue(crMid), 60);
    Clock().Advance(100);
    Pump();
    EXPECT_FALSE(wnd.GetAnimation().IsRunning());
    wnd.RedrawNow();
    EXPECT_EQ(kSkinBlue, wnd.BufferPixel(5, 5));
}

TEST_F(SkinWndTest, DerivedFontKeepsTheFaceAndChangesTheWeight)
{
    CGdiObjectHolder base;
    LOGFONTW logFont{};
    logFont.lfHeight = -13;
    logFont.lfWeight = 400;
    ASSERT_TRUE(base.CreateFontIndirect(logFont));
    CGdiObjectHolder bold;
    ASSERT_TRUE(bold.CreateDerivedFont(base.GetFont(), 700, -1));
    LOGFONTW out{};
    // Reads the attributes back from the created font handle, so the checks see what GDI really
    // holds.
    ASSERT_NE(0, GetObjectW(bold.GetFont(), sizeof(out), &out));
    EXPECT_EQ(700, out.lfWeight);
    EXPECT_EQ(-13, out.lfHeight);
    // Without a source font the call fails, and the holder also gives up the bold font it had, as
    // the next line checks.
    EXPECT_FALSE(bold.CreateDerivedFont(nullptr, 700, 1));
    EXPECT_EQ(nullptr, bold.Get());
}

} // namespace
