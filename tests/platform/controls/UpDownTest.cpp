// msctls_updown32: steps through the range with its buddy, wrapping, refusals by the parent,
// the buddy's own text and its arrow keys, and the held button's acceleration.

#include <string>

#include "platform/controls/UpDown.h"
#include "SmallControlTestSupport.h"

namespace {

using namespace small_control_test;

// Each test works on a pair of windows: the buddy, whose text mirrors the position, and the
// up-down control beside it. MakePair replaces m_hBuddy, so a test that makes several pairs
// destroys the old one itself.
class UpDownTest : public CSmallControlTest {
protected:
    // A buddy of the parent's kind (it keeps its text), then the arrows after it.
    HWND MakePair(DWORD dwStyle)
    {
        // Must be created before the arrows, because UDS_AUTOBUDDY takes the window that precedes
        // the control among its siblings.
        m_hBuddy = MakeControl(kParentClass, 0, {10, 10, 90, 32}, u"", 8);
        return MakeControl(UPDOWN_CLASSW, dwStyle | UDS_AUTOBUDDY | UDS_SETBUDDYINT, {90, 10, 106, 32});
    }
    std::u16string BuddyText() const
    {
        char16_t sz[64];
        GetWindowTextW(m_hBuddy, sz, 64);
        return sz;
    }
    // The control is 22 pixels high: y = 4 falls on the upper arrow, which raises the position,
    // and y = 18 on the lower one.
    void Click(HWND hUpDown, int nDirection) { ClickAt(Screen(hUpDown, {8, nDirection > 0 ? 4 : 18})); }
    static int Pos(HWND hUpDown) { return static_cast<int>(SendMessageW(hUpDown, UDM_GETPOS32, 0, 0)); }

    HWND m_hBuddy = nullptr;
};

TEST_F(UpDownTest, ClicksStepThroughTheRangeAndWrap)
{
    struct SCase {
        DWORD dwStyle;
        std::vector<int> anClicks;
        int nPos;
        const char16_t* pszBuddy;
    };
    // The range is 0 to 3 and the start is 0. Five clicks up without wrapping stop at 3; four with
    // UDS_WRAP go 1, 2, 3, 0; a single click down wraps to 3.
    const SCase aCases[] = {
        {0, {1, 1, 1, 1, 1}, 3, u"3"},
        {UDS_WRAP, {1, 1, 1, 1}, 0, u"0"},
        {UDS_WRAP, {-1}, 3, u"3"},
        {0, {-1, -1}, 0, u"0"},
    };
    for (const auto& c : aCases) {
        HWND hUpDown = MakePair(c.dwStyle);
        EXPECT_EQ(SendMessageW(hUpDown, UDM_GETBUDDY, 0, 0), reinterpret_cast<LRESULT>(m_hBuddy));
        SendMessageW(hUpDown, UDM_SETRANGE32, 0, 3);
        SendMessageW(hUpDown, UDM_SETPOS32, 0, 0);
        Notices().clear();
        for (int nClick : c.anClicks)
            Click(hUpDown, nClick);
        EXPECT_EQ(Pos(hUpDown), c.nPos);
        EXPECT_EQ(BuddyText(), c.pszBuddy);
        const auto aCodes = Codes(WM_VSCROLL);
        // Two codes for each click, including clicks at a limit that cannot move the position:
        // five clicks give ten.
        ASSERT_EQ(aCodes.size(), c.anClicks.size() * 2);
        EXPECT_EQ(aCodes[0], static_cast<UINT>(SB_THUMBPOSITION));
        EXPECT_EQ(aCodes[1], static_cast<UINT>(SB_ENDSCROLL));
        EXPECT_EQ(Codes(WM_NOTIFY), std::vector<UINT>(c.anClicks.size(), UDN_DELTAPOS));
        // Both windows go, so the next case cannot pair with a buddy left over from this one.
        DestroyWindow(hUpDown);
        DestroyWindow(m_hBuddy);
    }
}

TEST_F(UpDownTest, ParentRefusesOrChangesTheStep)
{
    HWND hUpDown = MakePair(0);
    SendMessageW(hUpDown, UDM_SETRANGE32, 0, 100);
    SendMessageW(hUpDown, UDM_SETPOS32, 0, 50);
    // A nonzero answer to UDN_DELTAPOS cancels the step.
    NotifyHandler() = [](NMHDR*) -> LRESULT { return 1; };
    Click(hUpDown, 1);
    EXPECT_EQ(Pos(hUpDown), 50);
    EXPECT_EQ(Codes(WM_VSCROLL), std::vector<UINT>{SB_ENDSCROLL}) << "no move, only the release";
    NotifyHandler() = [](NMHDR* pHeader) -> LRESULT {
        // The control applies the delta as the parent leaves it, so a click worth 1 becomes 50 +
        // 10 = 60.
        reinterpret_cast<NMUPDOWN*>(pHeader)->iDelta = 10;
        return 0;
    };
    Click(hUpDown, 1);
    EXPECT_EQ(Pos(hUpDown), 60);
}

TEST_F(UpDownTest, BuddyTextAndArrowKeysDriveThePosition)
{
    HWND hUpDown = MakePair(UDS_ARROWKEYS);
    SendMessageW(hUpDown, UDM_SETRANGE32, 0, 5000);
    // Only the text changes here. The position follows when the key is handled: 1,234 is read with
    // its separator, stepped to 1235 and written back as "1,235".
    SetWindowTextW(m_hBuddy, u"1,234");
    SetFocus(m_hBuddy);
    Type(VK_UP);
    EXPECT_EQ(Pos(hUpDown), 1235);
    EXPECT_EQ(BuddyText(), u"1,235");
    Type(VK_DOWN);
    Type(VK_DOWN);
    EXPECT_EQ(BuddyText(), u"1,233");

    SetWindowTextW(m_hBuddy, u"twelve");
    BOOL bError = FALSE;
    // Text that is not a number sets the error flag and leaves the last good position, 1233, as
    // the result.
    EXPECT_EQ(SendMessageW(hUpDown, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&bError)), 1233);
    EXPECT_TRUE(bError);
    // UDM_GETPOS has no flag to fill, so it signals the same error in its high word.
    EXPECT_NE(HIWORD(SendMessageW(hUpDown, UDM_GETPOS, 0, 0)), 0);
    // Hexadecimal.
    EXPECT_EQ(SendMessageW(hUpDown, UDM_SETBASE, 16, 0), 10);
    SendMessageW(hUpDown, UDM_SETPOS32, 0, 255);
    EXPECT_EQ(BuddyText(), u"0xFF");
    // Only 10 and 16 are valid bases; a refusal returns 0 instead of the previous base.
    EXPECT_EQ(SendMessageW(hUpDown, UDM_SETBASE, 7, 0), 0);
}

TEST_F(UpDownTest, HeldButtonRepeatsFasterAsTimeGoesOn)
{
    HWND hUpDown = MakePair(0);
    SendMessageW(hUpDown, UDM_SETRANGE32, 0, 10'000);
    // Each entry pairs a number of seconds held with a step: 1 from the start, 10 after one
    // second.
    UDACCEL aAccel[] = {{0, 1}, {1, 10}};
    SendMessageW(hUpDown, UDM_SETACCEL, 2, reinterpret_cast<LPARAM>(aAccel));
    Press(Screen(hUpDown, {8, 4}));
    EXPECT_EQ(Pos(hUpDown), 1);
    Clock().Advance(kScrollBarFirstRepeat);
    Pump();
    EXPECT_EQ(Pos(hUpDown), 2);
    // The long wait brings one repeat, not all those that would have fitted into it: 2 + 10 = 12.
    Clock().Advance(1000);
    Pump();
    EXPECT_EQ(Pos(hUpDown), 12) << "after a second, steps of ten";
    // The button stays down, but the pointer has left the pressed arrow, so four repeat intervals
    // change nothing.
    MoveTo(Screen(hUpDown, {8, 18})); // onto the other button: no repeat
    Clock().Advance(kScrollBarRepeat * 4);
    Pump();
    EXPECT_EQ(Pos(hUpDown), 12);
    Release();
    EXPECT_EQ(Codes(WM_VSCROLL).back(), static_cast<UINT>(SB_ENDSCROLL));
}

} // namespace
