/*
 * Checks fades that draw an old picture over new content while it dies away. The test window
 * passes ticks of one timer to its animator, which invalidates the rectangles of its entries and
 * drops those whose time is up; Paint then blends what remains into a memory context. Time comes
 * from a clock the tests advance by hand, so progress values are exact. The window has to exist
 * before the animator, which is built on its handle.
 */
#include "ui/framework/FadeAnimator.h"

#include <memory>

#include "KitTestSupport.h"
#include "platform/base/Time.h"
#include "platform/gdi/Drawing.h"
#include "platform/window/Paint.h"

namespace {

constexpr COLORREF kFadeRed = RGB(200, 0, 0);
constexpr COLORREF kFadeBlue = RGB(0, 0, 220);
constexpr UINT_PTR kFadeTimer = 5001;

// Hands its fade timer to the animator.
class CFadeTestWnd : public VXWnd {
public:
    std::unique_ptr<VXFadeAnimator> m_spFade;

protected:
    // Ticks with the animator's id end here; other ids, and any tick that arrives while there is
    // no animator yet, go to the base class.
    void OnTimer(UINT_PTR nId) override
    {
        if (m_spFade && nId == m_spFade->GetTimerId()) {
            m_spFade->OnTimer();
            return;
        }
        VXWnd::OnTimer(nId);
    }
};

class FadeAnimatorTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        ASSERT_TRUE(CreateTop(&m_wnd, VXRect(0, 0, 100, 100)));
        m_wnd.m_spFade = std::make_unique<VXFadeAnimator>(VXWndRef::FromHwnd(m_wnd.GetHwnd()), kFadeTimer);
        ASSERT_TRUE(m_dc.Prepare(100, 100));
        // Clears what creation left to be painted, so that a later GetUpdateRect reports only what
        // the animator invalidated.
        ValidateRect(m_wnd.GetHwnd(), nullptr);
    }
    VXFadeAnimator& Fade() { return *m_wnd.m_spFade; }
    static std::unique_ptr<VXPaintImage> Picture()
    {
        auto spImage = std::make_unique<VXPaintImage>();
        EXPECT_TRUE(spImage->SetSize(10, 10));
        return spImage;
    }
    // KillTimer succeeds only if the timer exists, so asking also stops it. Call this only where
    // no running fade is needed afterwards.
    bool HasTimer() { return KillTimer(m_wnd.GetHwnd(), kFadeTimer) != FALSE; }

    CFadeTestWnd m_wnd;
    VXDrawContext m_dc;
};

TEST_F(FadeAnimatorTest, TheOldPictureFadesOnASquareRootCurveOfTheClock)
{
    m_dc.FillRect(VXRect(0, 0, 100, 100), kFadeRed);
    // The snapshot keeps the red; the blue painted next plays the new content underneath.
    ASSERT_TRUE(Fade().StartFadeSnapshot(m_dc, 400, VXRect(10, 10, 50, 50)));
    m_dc.FillRect(VXRect(0, 0, 100, 100), kFadeBlue);

    Clock().Advance(100);
    // 100 of 400 ms is 0.25, and its square root is 0.5.
    EXPECT_FLOAT_EQ(0.5F, Fade().GetEntry(0)->GetProgress(GetTickCount64())) << "a quarter of the time, half the fade";
    Fade().Paint(m_dc);
    const COLORREF crMid = GetPixel(m_dc.GetDC(), 20, 20);
    // The old red counts 200 * 127 / 255 = 99 and the new blue 220 * 128 / 255 = 110; the
    // tolerance of 2 absorbs rounding in the blend.
    EXPECT_NEAR(GetRValue(kFadeRed) * 127 / 255, GetRValue(crMid), 2) << "drawn at alpha 127";
    EXPECT_NEAR(GetBValue(kFadeBlue) * 128 / 255, GetBValue(crMid), 2);
    EXPECT_EQ(kFadeBlue, GetPixel(m_dc.GetDC(), 60, 60)) << "only its rectangle";

    Fade().OnTimer();
    RECT rcUpdate{};
    EXPECT_TRUE(GetUpdateRect(m_wnd.GetHwnd(), &rcUpdate, FALSE)) << "each tick repaints the area";
    EXPECT_EQ(VXRect(10, 10, 50, 50), VXRect(rcUpdate));
    EXPECT_EQ(1, Fade().GetEntryCount());

    Clock().Advance(300);
    Pump();
    EXPECT_EQ(0, Fade().GetEntryCount()) << "over at its duration";
    EXPECT_FALSE(HasTimer()) << "the timer stops with the last fade";
}

TEST_F(FadeAnimatorTest, OneEntryPerRectangleAndAZeroDurationEndsAtTheNextTick)
{
    const VXRect rc(0, 0, 10, 10);
    EXPECT_EQ(1, Fade().AddFade(Picture(), 200, rc));
    Clock().Advance(150);
    Fade().AddFade(Picture(), 100, rc);
    ASSERT_EQ(1, Fade().GetEntryCount()) << "the second fade restarts the first";
    // 25 of the new 100 ms give the square root of 0.25. Had the first start time been kept, 175
    // ms would have passed and the fade would be over.
    Clock().Advance(25);
    EXPECT_FLOAT_EQ(0.5F, Fade().GetEntry(0)->GetProgress(GetTickCount64()));

    Fade().AddFade(Picture(), 0, VXRect(20, 20, 30, 30));
    EXPECT_EQ(2, Fade().GetEntryCount());
    EXPECT_FLOAT_EQ(0.0F, Fade().GetEntry(1)->GetProgress(GetTickCount64())) << "counted with 1 ms";
    // The restarted fade is now at 55 of 100 ms and survives the tick, while the one counted with
    // 1 ms is dropped.
    Clock().Advance(30);
    Pump();
    EXPECT_EQ(1, Fade().GetEntryCount());
    EXPECT_EQ(rc, Fade().GetEntry(0)->GetRect());

    // One fade is still running here, so its timer is live until the animator goes.
    m_wnd.m_spFade.reset();
    EXPECT_FALSE(HasTimer()) << "destruction kills the timer";
}

TEST_F(FadeAnimatorTest, FadesThatCannotRunAreRefused)
{
    VXDrawContext noImage;
    EXPECT_FALSE(Fade().StartFadeFill(VXRect(0, 0, 5, 5), VXRect(10, 10, 10, 20))) << "empty target";
    EXPECT_FALSE(Fade().StartFadeSnapshot(m_dc, 0, VXRect(0, 0, 10, 10))) << "no duration";
    EXPECT_FALSE(Fade().StartFadeSnapshot(m_dc, 100, VXRect(5, 5, 5, 9))) << "empty rectangle";
    EXPECT_FALSE(Fade().StartFadeSnapshot(noImage, 100, VXRect(0, 0, 10, 10))) << "no image";
    VXFadeAnimator dead(VXWndRef::FromHwnd(nullptr), kFadeTimer);
    EXPECT_FALSE(dead.StartFadeFill(VXRect(0, 0, 5, 5), VXRect(0, 0, 10, 10)));
    EXPECT_FALSE(dead.StartFadeSnapshot(m_dc, 100, VXRect(0, 0, 10, 10)));
    EXPECT_EQ(0, Fade().GetEntryCount());
    EXPECT_FALSE(HasTimer());

    // The 5 x 5 block is taken relative to the target's corner and covers 40 to 45 both ways, so
    // (42, 42) is black and (50, 50) keeps the white.
    ASSERT_TRUE(Fade().StartFadeFill(VXRect(0, 0, 5, 5), VXRect(40, 40, 60, 60)));
    m_dc.FillRect(VXRect(0, 0, 100, 100), RGB(255, 255, 255));
    Fade().Paint(m_dc);
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(m_dc.GetDC(), 42, 42)) << "the block starts opaque";
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(m_dc.GetDC(), 50, 50)) << "the rest of the target is clear";
    Clock().Advance(VXFadeAnimator::c_nFillDuration);
    Pump();
    EXPECT_EQ(0, Fade().GetEntryCount());
}

} // namespace
