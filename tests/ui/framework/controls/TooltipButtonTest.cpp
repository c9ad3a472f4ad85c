/*
 * Tests a button that passes its click to the parent as a posted command, shows a tooltip after a
 * short delay, can hand focus on and owns its icon. The fixture creates the button inside a parent
 * window, and the tests send it messages or injected mouse input, then pump so that posted work
 * gets done. Wait moves the test clock in steps of 10 ms and pumps after each, so timers come due
 * in order.
 */
#include "ui/framework/controls/TooltipButton.h"

#include "AfxControlTestSupport.h"
#include "platform/controls/Button.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/Icon.h"

namespace {

constexpr UINT kTooltipButtonId = 12;

class TooltipButtonTest : public afxctl_test::CAfxControlTest {
protected:
    void SetUp() override
    {
        afxctl_test::CAfxControlTest::SetUp();
        ASSERT_TRUE(m_button.Create(u"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{10, 10, 110, 40}, &m_parent,
                                    kTooltipButtonId));
        AfxPump();
    }
    void TearDown() override
    {
        // Some tests destroy the button themselves, so the handle is checked first.
        if (m_button.m_hWnd)
            m_button.DestroyWindow();
        afxctl_test::CAfxControlTest::TearDown();
    }
    void Wait(uint64_t nMs)
    {
        for (uint64_t n = 0; n < nMs; n += 10) {
            Clock().Advance(10);
            AfxPump();
        }
    }

    CTooltipButton m_button;
};

TEST_F(TooltipButtonTest, AClickIsOnePostedCommandWithoutAControlHandle)
{
    m_parent.SendMessage(WM_COMMAND, MAKEWPARAM(kTooltipButtonId, BN_CLICKED),
                         reinterpret_cast<LPARAM>(m_button.m_hWnd));
    EXPECT_TRUE(m_parent.m_aCommands.empty()) << "handled after the current message";
    AfxPump();
    ASSERT_EQ(1u, m_parent.m_aCommands.size());
    // The sent command carried the button's handle in lParam; the posted one that replaces it
    // carries 0.
    EXPECT_EQ(std::make_pair(WPARAM{kTooltipButtonId}, LPARAM{0}), m_parent.m_aCommands[0]);

    // The point 50, 25 lies inside the button, which spans 10 to 110 by 10 to 40; the added 100
    // turns it into screen coordinates.
    CInputInjector::Click(100 + 50, 100 + 25);
    AfxPump();
    EXPECT_EQ(2u, m_parent.m_aCommands.size()) << "a real click the same way";
}

TEST_F(TooltipButtonTest, TheTooltipShowsItsTextAfterAShortDelay)
{
    m_button.SetTooltipText(CWString(u"Starts it"));
    ASSERT_NE(nullptr, m_button.GetToolTip());
    ASSERT_TRUE(m_button.GetToolTip()->IsWindow());
    EXPECT_EQ(100, m_button.GetToolTip()->showDelay);
    CInputInjector::MoveMouse(100 + 40, 100 + 20);
    AfxPump();
    CInputInjector::MoveMouse(100 + 41, 100 + 20);
    AfxPump();
    // 150 ms is past the delay of 100 but far from 750, so a tooltip with the usual delay would
    // still be hidden.
    Wait(150);
    EXPECT_TRUE(m_button.GetToolTip()->IsShown()) << "well before the kit's usual 750 ms";

    m_button.DestroyWindow();
    EXPECT_FALSE(m_button.GetToolTip()->IsWindow()) << "the tooltip goes with the button";
}

TEST_F(TooltipButtonTest, FocusCanBeHandedToTheParent)
{
    m_button.SetFocusToParent(true);
    m_button.SetFocus();
    AfxPump();
    EXPECT_EQ(m_parent.m_hWnd, ::GetFocus());
}

TEST_F(TooltipButtonTest, TheButtonOwnsTheLastIconItWasGiven)
{
    const auto spPixels = CGdiSurface::Create(16, 16);
    const HICON hFirst = CreateIconFromSurface(*spPixels, 0, 0, true);
    const HICON hSecond = CreateIconFromSurface(*spPixels, 0, 0, true);
    EXPECT_EQ(nullptr, m_button.SetIcon(hFirst));
    // The returned handle is good for comparison only, since the icon behind it is already
    // destroyed. DestroyIcon failing on it is how the test sees that.
    EXPECT_EQ(hFirst, m_button.SetIcon(hSecond)) << "the previous image";
    EXPECT_FALSE(DestroyIcon(hFirst)) << "the replaced icon was destroyed";
    m_button.DestroyWindow();
    EXPECT_FALSE(DestroyIcon(hSecond)) << "the last icon goes with the window";
}

} // namespace
