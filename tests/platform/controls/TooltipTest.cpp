// tooltips_class32: the delays on the program's clock, texts asked of the tool's window,
// and a tracking tip kept on its monitor.

#include <string>

#include "platform/controls/Tooltip.h"
#include "SmallControlTestSupport.h"

namespace {

using namespace small_control_test;

class TooltipTest : public CSmallControlTest {
protected:
    void SetUp() override
    {
        // The base comes first: it registers the tooltip class and makes the parent that owns the
        // tip.
        CSmallControlTest::SetUp();
        m_hTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                 m_hParent, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hTip, nullptr);
    }
    void TearDown() override
    {
        // The tip is destroyed while its owner still exists, before the base tears the rest down.
        DestroyWindow(m_hTip);
        CSmallControlTest::TearDown();
    }
    void AddTool(UINT uFlags, UINT_PTR uId, RECT rc, LPWSTR pszText)
    {
        // The tool is an area of the parent, with rc in its client coordinates, so the tip's
        // notices go to the parent and end up in Notices().
        TTTOOLINFOW info{sizeof(info), uFlags, m_hParent, uId, rc, nullptr, pszText, 0, nullptr};
        ASSERT_TRUE(SendMessageW(m_hTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
    }
    // Moves the program's clock on and then handles the messages that have come due. No real time
    // is spent, so a test can stop one millisecond short of a delay.
    void Wait(UINT nMs)
    {
        Clock().Advance(nMs);
        Pump();
    }
    bool Shown() const { return IsWindowVisible(m_hTip) != FALSE; }
    std::u16string Text(UINT_PTR uId) const
    {
        char16_t sz[80] = {};
        TTTOOLINFOW info{sizeof(info), 0, m_hParent, uId, {}, nullptr, sz, 0, nullptr};
        // The 80 is the buffer's length in characters and must match the array above.
        SendMessageW(m_hTip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&info));
        return sz;
    }

    HWND m_hTip = nullptr;
};

TEST_F(TooltipTest, ShowsAfterTheInitialDelayAndPopsAfterAutopop)
{
    // With TTF_SUBCLASS the tip watches the parent's mouse messages itself, so moving the mouse is
    // enough and nothing has to be relayed.
    AddTool(TTF_SUBCLASS, 1, {0, 0, 100, 100}, const_cast<LPWSTR>(u"Open the link"));
    SendMessageW(m_hTip, TTM_SETDELAYTIME, TTDT_INITIAL, 250);
    SendMessageW(m_hTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 4000);
    EXPECT_EQ(SendMessageW(m_hTip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 4000);

    MoveTo(Screen(m_hParent, {50, 50}));
    // Checks both sides of the limit: still hidden at 249 ms, shown at 250.
    Wait(249);
    EXPECT_FALSE(Shown());
    Wait(1);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Codes(WM_NOTIFY), std::vector<UINT>{TTN_SHOW});
    EXPECT_TRUE(GetWindowLongPtrW(m_hTip, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(GetWindowLongPtrW(m_hTip, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    EXPECT_EQ(GetActiveWindow(), m_hParent) << "showing takes no activation";
    RECT rcTip{};
    GetWindowRect(m_hTip, &rcTip);
    const POINT ptCursor = Screen(m_hParent, {50, 50});
    EXPECT_GT(rcTip.top, ptCursor.y);
    EXPECT_GT(rcTip.right - rcTip.left, 20);

    // The autopop time runs from the show: still up at 3999 ms, gone at 4000.
    Wait(3999);
    EXPECT_TRUE(Shown());
    Wait(1);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Codes(WM_NOTIFY), (std::vector<UINT>{TTN_SHOW, TTN_POP}));
    Wait(1000);
    EXPECT_FALSE(Shown()) << "no second show while the mouse stays";

    // Out of the tool and back: the initial delay again; a press pops it at once.
    MoveTo(Screen(m_hParent, {200, 200}));
    // The move before this one went to (200, 200), outside the 100 x 100 tool. Coming back in
    // starts the initial delay afresh, which staying inside did not.
    MoveTo(Screen(m_hParent, {60, 60}));
    Wait(250);
    EXPECT_TRUE(Shown());
    ClickAt(Screen(m_hParent, {60, 60}));
    EXPECT_FALSE(Shown());
}

TEST_F(TooltipTest, CallbackTextComesFromTheToolsWindow)
{
    // Without TTF_SUBCLASS the tip sees no mouse messages by itself, so they are relayed below.
    // The callback value makes it ask for the text with TTN_GETDISPINFOW.
    AddTool(0, 7, {0, 0, 100, 100}, LPSTR_TEXTCALLBACKW);
    NotifyHandler() = [](NMHDR* pHeader) -> LRESULT {
        if (pHeader->code == TTN_GETDISPINFOW && pHeader->idFrom == 7) {
            auto* pInfo = reinterpret_cast<NMTTDISPINFOW*>(pHeader);
            std::u16string_view sv = u"Asked for";
            std::copy(sv.begin(), sv.end(), pInfo->szText);
        }
        return 0;
    };
    EXPECT_EQ(Text(7), u"Asked for");

    // Relayed by hand, as a window's message loop does.
    MoveTo(Screen(m_hParent, {10, 10}));
    MSG msg{m_hParent, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10), 0, {}};
    SendMessageW(m_hTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    // This test sets no delay, so it waits for as long as the control says it needs.
    Wait(static_cast<UINT>(SendMessageW(m_hTip, TTM_GETDELAYTIME, TTDT_INITIAL, 0)));
    EXPECT_TRUE(Shown());
    // The text is asked for twice, once by Text(7) above and once for the show; it is not kept
    // after the first answer.
    EXPECT_EQ(Codes(WM_NOTIFY), (std::vector<UINT>{TTN_GETDISPINFOW, TTN_GETDISPINFOW, TTN_SHOW}));

    // The window and the id 7 pick out the tool, so the same record serves to delete it below.
    TTTOOLINFOW info{sizeof(info), 0, m_hParent, 7, {}, nullptr, const_cast<LPWSTR>(u"Fixed now"), 0, nullptr};
    SendMessageW(m_hTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(Text(7), u"Fixed now");
    SendMessageW(m_hTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    // Deleting the tool whose tip is showing also hides the tip.
    EXPECT_FALSE(Shown());
    EXPECT_EQ(SendMessageW(m_hTip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(TooltipTest, TrackingTipShowsAtOnceInsideItsMonitor)
{
    AddTool(TTF_TRACK | TTF_ABSOLUTE, 3, {}, const_cast<LPWSTR>(u"A tip that tracks"));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT& rcMon = monitor.rcMonitor;
    // Five pixels from the corner leaves no room for the tip, so it has to be moved back to fit on
    // the monitor.
    SendMessageW(m_hTip, TTM_TRACKPOSITION, 0, MAKELPARAM(rcMon.right - 5, rcMon.bottom - 5));
    // No text is given, since this record only names the tool, by window and id.
    TTTOOLINFOW info{sizeof(info), 0, m_hParent, 3, {}, nullptr, nullptr, 0, nullptr};
    SendMessageW(m_hTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
    ASSERT_TRUE(Shown());
    RECT rcTip{};
    GetWindowRect(m_hTip, &rcTip);
    EXPECT_LE(rcTip.right, rcMon.right);
    EXPECT_LE(rcTip.bottom, rcMon.bottom);
    // The tip may move only as far as it needs; without this check, one thrown to the far left
    // would pass too.
    EXPECT_GT(rcTip.left, rcMon.right - 300);

    // Here there is room, so the tip lands exactly on the point. It moves while shown, with no
    // second TTM_TRACKACTIVATE.
    SendMessageW(m_hTip, TTM_TRACKPOSITION, 0, MAKELPARAM(rcMon.left + 40, rcMon.top + 30));
    GetWindowRect(m_hTip, &rcTip);
    EXPECT_EQ(rcTip.left, rcMon.left + 40);
    EXPECT_EQ(rcTip.top, rcMon.top + 30);
    // A minute is far beyond the 4000 ms autopop time used in the first test.
    Wait(60'000);
    EXPECT_TRUE(Shown()) << "tracking tips stay until told";
    SendMessageW(m_hTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
    EXPECT_FALSE(Shown());
}

} // namespace
