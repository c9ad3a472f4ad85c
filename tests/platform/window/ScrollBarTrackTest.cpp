// The mouse on a window's own scroll bars: arrows and pages with their repeat, the thumb
// drag with positions over the whole range, and the painted thumb.

#include <cstdlib>

#include "InputTestSupport.h"
#include "MouseDragTestSupport.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Compositor.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBarTrack.h"

namespace {

using namespace mouse_drag_test;

// One scroll message as the window procedure saw it. The message itself carries 16 bits of
// position, so the full track position read at the same moment is stored beside it.
struct SScrollBarTrackNotice {
    UINT nMessage;
    int nCode;
    int nPos16;
    int nTrackPos;
};

// The log is shared by the window procedure, a free function that cannot reach the fixture, and
// the tests. It outlives each test, so SetUp clears it, as do tests that need a fresh start
// midway.
std::vector<SScrollBarTrackNotice>& ScrollBarTrackNotices()
{
    static std::vector<SScrollBarTrackNotice> s_a;
    return s_a;
}

int& ScrollBarTrackClientMouse()
{
    static int s_n = 0;
    return s_n;
}

// Scrolls as a program does: lines by 1, pages by the page, the thumb where it is dropped.
LRESULT ScrollBarTrackProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Counts mouse messages that reach the client. The thumb drag must leave this at 0, because
    // the bar takes the mouse for itself.
    if (nMessage == WM_MOUSEMOVE || nMessage == WM_LBUTTONUP)
        ++ScrollBarTrackClientMouse();
    if (nMessage != WM_VSCROLL && nMessage != WM_HSCROLL)
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    const int nBar = nMessage == WM_VSCROLL ? SB_VERT : SB_HORZ;
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(hWnd, nBar, &info);
    ScrollBarTrackNotices().push_back({nMessage, LOWORD(wParam), HIWORD(wParam), info.nTrackPos});
    // Signed, so that a page up near the start gives a negative position, which SetScrollPos
    // clamps, and not a huge unsigned one.
    const int nPage = static_cast<int>(info.nPage);
    // One switch serves both bars, as the horizontal codes share the values of the vertical ones:
    // SB_PAGERIGHT equals SB_PAGEDOWN.
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        SetScrollPos(hWnd, nBar, info.nPos - 1, TRUE);
        break;
    case SB_LINEDOWN:
        SetScrollPos(hWnd, nBar, info.nPos + 1, TRUE);
        break;
    case SB_PAGEUP:
        SetScrollPos(hWnd, nBar, info.nPos - nPage, TRUE);
        break;
    case SB_PAGEDOWN:
        SetScrollPos(hWnd, nBar, info.nPos + nPage, TRUE);
        break;
    case SB_THUMBPOSITION:
        // The position in wParam would be cut to 16 bits: 999001 would arrive as 15961. The track
        // position has the full value.
        SetScrollPos(hWnd, nBar, info.nTrackPos, TRUE);
        break;
    // SB_THUMBTRACK and SB_ENDSCROLL are logged but move nothing, so the position stays put until
    // the thumb is dropped.
    default:
        break;
    }
    return 0;
}

constexpr const char16_t* kScrollBarTrackClass = u"HvScrollBarTrackTest";
constexpr RECT kScrollBarTrackRect{100, 100, 300, 400}; // 200 x 300, no frame
// Thickness in pixels of either bar, used to work out the rectangles and click points below.
constexpr int kScrollBarTrackBar = 17;

class ScrollBarTrackTest : public input_test::CInputTest {
protected:
    void SetUp() override
    {
        CInputTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = ScrollBarTrackProc;
        wc.lpszClassName = kScrollBarTrackClass;
        RegisterClassW(&wc);
        ScrollBarTrackNotices().clear();
        ScrollBarTrackClientMouse() = 0;
    }
    void TearDown() override
    {
        CInputTest::TearDown();
        // Comes after the base teardown because a class cannot be unregistered while one of its
        // windows exists.
        UnregisterClassW(kScrollBarTrackClass, nullptr);
    }

    HWND MakeScrolled(DWORD dwBars, int nMin, int nMax, UINT nPage, int nPos)
    {
        HWND hWnd = MakeTop(kScrollBarTrackRect, WS_POPUP | WS_VISIBLE | dwBars, 0, kScrollBarTrackClass);
        SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, nMin, nMax, nPage, nPos, 0};
        // Both bars get the same range, page and position, whichever of them dwBars asks for.
        for (int nBar : {SB_HORZ, SB_VERT})
            SetScrollInfo(hWnd, nBar, &info, TRUE);
        Pump();
        return hWnd;
    }

    static std::vector<int> Codes()
    {
        std::vector<int> an;
        for (const auto& notice : ScrollBarTrackNotices())
            an.push_back(notice.nCode);
        return an;
    }
    // The vertical bar's thumb on screen, from the shared layout.
    static SScrollBarLayout VerticalLayout(HWND hWnd)
    {
        SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(hWnd, SB_VERT, &info);
        // For a window with both bars this gives x from 283 to 300 and y from 100 to 383, leaving
        // the bottom 17 px to the horizontal bar and the corner.
        const RECT rcBar{kScrollBarTrackRect.right - kScrollBarTrackBar, kScrollBarTrackRect.top,
                         kScrollBarTrackRect.right, kScrollBarTrackRect.bottom - kScrollBarTrackBar};
        return LayoutScrollBar(rcBar, true, info, info.nPos);
    }
};

// 300 - 8 = 292, the middle of the vertical bar's width.
constexpr LONG kScrollBarTrackX = kScrollBarTrackRect.right - kScrollBarTrackBar / 2;

TEST_F(ScrollBarTrackTest, ThumbDragGivesPositionsOverTheWholeRange)
{
    struct SCase {
        int nMin, nMax;
        UINT nPage;
        const char* szWhy;
    };
    const SCase aCases[] = {
        {0, 99, 10, "a small range"},
        {0, 1'000'000, 1000, "a range beyond 16 bits"},
        {-70'000, 70'000, 0, "negative positions without a page"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.szWhy);
        ScrollBarTrackNotices().clear();
        HWND hWnd = MakeScrolled(WS_VSCROLL | WS_HSCROLL, c.nMin, c.nMax, c.nPage, c.nMin);
        const SScrollBarLayout layout = VerticalLayout(hWnd);
        ASSERT_GT(layout.nThumbLength, 0);
        // Taking the thumb at its middle leaves room on both sides, so the press cannot land on
        // the track.
        const LONG nGrab = layout.nThumbStart + layout.nThumbLength / 2;
        // The last reachable position: 99 - 9 = 90 in the first case and 999001 in the second.
        // Subtracting 1LL makes the page signed, so a page of 0 gives -1, raised to 0, and does
        // not wrap around.
        const long long nLast = static_cast<long long>(c.nMax) - std::max<long long>(c.nPage - 1LL, 0);
        // The thumb can travel the track's length less its own, so half of that stands for half of
        // the positions.
        const LONG nHalfway = nGrab + (layout.nTrackEnd - layout.nTrackStart - layout.nThumbLength) / 2;

        Press({kScrollBarTrackX, nGrab});
        MoveTo({kScrollBarTrackX, nHalfway});
        ASSERT_FALSE(ScrollBarTrackNotices().empty());
        // This reference points into the log's vector and may dangle once another notice is added;
        // it is used only before the next move.
        const auto& halfway = ScrollBarTrackNotices().back();
        EXPECT_EQ(halfway.nCode, SB_THUMBTRACK);
        const long long nMiddle = c.nMin + (nLast - c.nMin) / 2;
        // One pixel of travel can cover many positions, so 1% of the range plus 1 is allowed. For
        // 0..99 with a page of 10 that is 45 give or take 1.
        EXPECT_LE(std::llabs(halfway.nTrackPos - nMiddle), (nLast - c.nMin) / 100 + 1) << halfway.nTrackPos;
        EXPECT_EQ(halfway.nPos16, halfway.nTrackPos & 0xFFFF);
        EXPECT_EQ(GetScrollPos(hWnd, SB_VERT), c.nMin) << "the position waits for the program";

        // 50 px below the window. The bar still has the mouse captured, and the position must stop
        // at the last one.
        MoveTo({kScrollBarTrackX, kScrollBarTrackRect.bottom + 50}); // past the end
        EXPECT_EQ(ScrollBarTrackNotices().back().nTrackPos, nLast);
        Release();
        const auto aCodes = Codes();
        ASSERT_GE(aCodes.size(), 3U);
        // The drop is reported first and the end of scrolling after it, so the final position sits
        // in the last notice but one.
        EXPECT_EQ(aCodes[aCodes.size() - 2], SB_THUMBPOSITION);
        EXPECT_EQ(aCodes.back(), SB_ENDSCROLL);
        EXPECT_EQ(ScrollBarTrackNotices()[aCodes.size() - 2].nTrackPos, nLast);
        EXPECT_EQ(GetScrollPos(hWnd, SB_VERT), nLast);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(ScrollBarTrackClientMouse(), 0) << "the drag is the bar's, not the client's";
        DestroyWindow(hWnd);
    }
}

TEST_F(ScrollBarTrackTest, ArrowRepeatsWhileHeldOverItAndEnds)
{
    HWND hWnd = MakeScrolled(WS_VSCROLL, 0, 99, 10, 0);
    const POINT ptDown{kScrollBarTrackX, kScrollBarTrackRect.bottom - 5};
    Press(ptDown);
    EXPECT_EQ(Codes(), std::vector<int>{SB_LINEDOWN}) << "a line at once";
    // One tick short of the first delay, so nothing may have been added yet; the next single tick
    // brings the second line.
    Clock().Advance(kScrollBarFirstRepeat - 1);
    Pump();
    EXPECT_EQ(Codes().size(), 1U);
    Clock().Advance(1);
    Pump();
    Clock().Advance(kScrollBarRepeat);
    Pump();
    EXPECT_EQ(Codes(), (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN}));
    // The button stays down, but the pointer at y = 250 is over the track, so three more periods
    // add no line.
    MoveTo({kScrollBarTrackX, kScrollBarTrackRect.top + 150}); // off the arrow: no repeat
    Clock().Advance(kScrollBarRepeat * 3);
    Pump();
    EXPECT_EQ(Codes().size(), 3U);
    Release();
    EXPECT_EQ(Codes().back(), SB_ENDSCROLL);
    // One line from the press and two from repeats.
    EXPECT_EQ(GetScrollPos(hWnd, SB_VERT), 3);

    // A disabled arrow does nothing.
    ScrollBarTrackNotices().clear();
    EnableScrollBar(hWnd, SB_VERT, ESB_DISABLE_RTDN);
    Press(ptDown);
    Release();
    // Not even SB_ENDSCROLL may come, because a press on a disabled arrow starts no tracking.
    EXPECT_TRUE(Codes().empty());
}

TEST_F(ScrollBarTrackTest, TrackPagesUntilTheThumbReachesThePointer)
{
    HWND hWnd = MakeScrolled(WS_HSCROLL, 0, 99, 10, 0);
    // Three quarters along the horizontal bar.
    const POINT pt{kScrollBarTrackRect.left + 150, kScrollBarTrackRect.bottom - 5};
    Press(pt);
    // Nine pages of 10 would go from 0 to the last position, 90. Twenty waits leave time for that,
    // so stopping short is due to the pointer and not to the loop running out.
    for (int n = 0; n < 20; ++n) {
        Clock().Advance(kScrollBarFirstRepeat);
        Pump();
    }
    Release();
    const auto& aNotices = ScrollBarTrackNotices();
    ASSERT_GE(aNotices.size(), 3U);
    EXPECT_EQ(aNotices.front().nMessage, WM_HSCROLL);
    EXPECT_EQ(aNotices.front().nCode, SB_PAGERIGHT);
    EXPECT_EQ(aNotices.back().nCode, SB_ENDSCROLL);
    const int nPos = GetScrollPos(hWnd, SB_HORZ);
    // The exact stop depends on the thumb's length and the page steps, so only a window around the
    // pointer's place is checked.
    EXPECT_GT(nPos, 50);
    EXPECT_LT(nPos, 90) << "paging stops under the pointer, short of the end";
}

TEST_F(ScrollBarTrackTest, ThumbIsPaintedWhereThePositionPutsIt)
{
    HWND hWnd = MakeScrolled(WS_VSCROLL, 0, 99, 10, 45);
    // A wParam of 1 asks for the whole frame, bars included, and sending it has the painting done
    // before the surface is read.
    SendMessageW(hWnd, WM_NCPAINT, 1, 0);
    const SScrollBarLayout layout = VerticalLayout(hWnd);
    auto spSurface = CCompositor::Get().SurfaceFor(hWnd);
    ASSERT_TRUE(spSurface);
    // Held until the end of the test, so the surface cannot be painted while its pixels are read.
    std::lock_guard lock(spSurface->Mutex());
    // The surface starts at the window's corner and the layout is in screen coordinates: x = 292
    // becomes 192, and Pixel shifts y in the same way.
    const int x = kScrollBarTrackX - kScrollBarTrackRect.left;
    const auto Pixel = [&](LONG y) { return spSurface->GetPixel(x, y - kScrollBarTrackRect.top); };
    EXPECT_EQ(Pixel(layout.nThumbStart + layout.nThumbLength / 2), ArgbFromColorRef(GetSysColor(COLOR_BTNFACE)));
    // Two pixels inside each end of the track, where a thumb in the middle cannot reach, the
    // track's own colour must show.
    EXPECT_EQ(Pixel(layout.nTrackStart + 2), ArgbFromColorRef(GetSysColor(COLOR_SCROLLBAR)));
    EXPECT_EQ(Pixel(layout.nTrackEnd - 2), ArgbFromColorRef(GetSysColor(COLOR_SCROLLBAR)));
    // Position 45 is half of the last position, 90. This keeps the colour checks from passing with
    // a thumb stuck at the start.
    EXPECT_GT(layout.nThumbStart, layout.nTrackStart + 50) << "about the middle";
}

} // namespace
