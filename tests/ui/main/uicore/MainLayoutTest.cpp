// The main window's layout tree: where the elements go, the one-pass move list with its flags,
// the forced size notice, showing and hiding together, and the black paint of an empty layout.

#include "ui/main/uicore/MainLayout.h"

#include <map>
#include <string>

#include "../../framework/KitTestSupport.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Monitors.h"
#include "platform/window/WindowDC.h"

namespace {

constexpr const char16_t* kLayoutTestClass = u"Halvora Main Layout Test";

// WM_SIZE messages by window.
std::map<HWND, int>& LayoutTestSizes()
{
    // Kept for the life of the process, so SetUp empties it; a count from an earlier test could
    // otherwise belong to a window handle that is used again.
    static std::map<HWND, int> s_mapSizes;
    return s_mapSizes;
}

// Counts the message and still passes it on, so the windows behave as they would without the
// counter.
LRESULT LayoutTestProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_SIZE)
        ++LayoutTestSizes()[hWnd];
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

class MainLayoutTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = LayoutTestProc;
        wc.lpszClassName = kLayoutTestClass;
        RegisterClassW(&wc);
        LayoutTestSizes().clear();
        // The host has a client area of 400 by 300, from which the expected rectangles below are
        // worked out. It is visible, since no child counts as visible under a hidden parent.
        m_hHost = Make(nullptr, WS_POPUP | WS_VISIBLE, 400, 300);
        m_layout.SetHost(m_hHost);
    }
    void TearDown() override
    {
        // The layout lets go of its elements before the windows behind them are destroyed along
        // with the host.
        m_layout.Clear();
        DestroyWindow(m_hHost);
        UnregisterClassW(kLayoutTestClass, nullptr);
        kit_test::CKitTest::TearDown();
    }
    // Children start at the origin with no size, so a rectangle of four zeros means that nothing
    // has moved the window yet.
    HWND Make(HWND hParent, DWORD dwStyle = WS_CHILD | WS_VISIBLE, int cx = 0, int cy = 0)
    {
        return CreateWindowExW(0, kLayoutTestClass, u"", dwStyle, 0, 0, cx, cy, hParent, nullptr, nullptr, nullptr);
    }
    static RECT RectIn(HWND hWnd)
    {
        RECT rc{};
        GetWindowRect(hWnd, &rc);
        POINT pt{rc.left, rc.top};
        ScreenToClient(GetParent(hWnd), &pt);
        return RECT{pt.x, pt.y, pt.x + rc.right - rc.left, pt.y + rc.bottom - rc.top};
    }
    // The second value is the fixed size, and nKind tells which side of the split has it: 1 the
    // left or upper part, 2 the right or lower one. A left strip thus uses 1 and a status strip 2.
    static SMainLayoutOptions Strip(const char16_t* pszName, int nKind, int nSize, HWND hWnd)
    {
        SMainLayoutOptions options;
        options.strName = pszName;
        options.nKind = nKind;
        options.anValues[1] = nSize;
        options.content.hWnd = hWnd;
        return options;
    }

    HWND m_hHost = nullptr;
    CMainLayout m_layout;
};

std::string Text(const RECT& rc)
{
    return std::to_string(rc.left) + ", " + std::to_string(rc.top) + ", " + std::to_string(rc.right) + ", " +
           std::to_string(rc.bottom);
}

TEST_F(MainLayoutTest, TheFirstElementFillsTheAreaAndOnlyOneFirstIsTaken)
{
    const HWND hOnly = Make(m_hHost);
    EXPECT_EQ(0, m_layout.Layout(nullptr, nullptr, 0)) << "nothing to lay out yet";
    EXPECT_EQ(1, m_layout.AddFirst(u"Main Frame - Player", SPaneTarget{hOnly, nullptr}));
    // A second first element is refused with -1, and the layout below still gives the whole area
    // to hOnly.
    EXPECT_EQ(-1, m_layout.AddFirst(u"Main Frame - Other", SPaneTarget{Make(m_hHost), nullptr}));
    EXPECT_EQ(1, m_layout.Layout(nullptr, nullptr, 0));
    EXPECT_EQ(Text(RECT{0, 0, 400, 300}), Text(RectIn(hOnly)));
    // An empty rectangle is not the same as a null one: null means the host's client area, as in
    // the call before.
    const RECT rcEmpty{};
    EXPECT_EQ(0, m_layout.Layout(&rcEmpty, nullptr, 0)) << "an empty area lays out nothing";

    // This layout has no host, so the area is passed in. The strip's size of 20 plays no part,
    // because with nothing to split from it fills the whole area of 100 by 50.
    CMainLayout other;
    const HWND hBelow = Make(m_hHost);
    EXPECT_EQ(1, other.AddBelow(Strip(u"Main Frame - Status", 2, 20, hBelow))) << "below on an empty layout is first";
    const RECT rcArea{10, 10, 110, 60};
    other.Layout(&rcArea, nullptr, 0);
    EXPECT_EQ(Text(rcArea), Text(RectIn(hBelow)));
}

TEST_F(MainLayoutTest, LeftRightBelowAboveFrameTheCentre)
{
    const HWND hCentre = Make(m_hHost), hLeft = Make(m_hHost), hRight = Make(m_hHost), hStatus = Make(m_hHost),
               hPlayer = Make(m_hHost);
    // Each call splits off a strip from everything added so far, so the order decides which strip
    // spans which. The borders come first and therefore end at the status and player strips, which
    // run the full width.
    m_layout.AddFirst(u"Main Frame - Centre", SPaneTarget{hCentre, nullptr});
    m_layout.AddLeft(Strip(u"Main Frame - Left Border", 1, 10, hLeft));
    m_layout.AddRight(Strip(u"Main Frame - Right Border", 2, 12, hRight));
    m_layout.AddBelow(Strip(u"Main Frame - Status", 2, 20, hStatus));
    m_layout.AddAbove(Strip(u"Main Frame - Player", 1, 30, hPlayer));
    ASSERT_EQ(1, m_layout.Layout(nullptr, nullptr, 0));
    EXPECT_EQ(Text(RECT{0, 0, 400, 30}), Text(RectIn(hPlayer))) << "the player strip over everything";
    EXPECT_EQ(Text(RECT{0, 30, 10, 280}), Text(RectIn(hLeft)));
    // The width runs from 10 to 400 - 12 = 388, and the height from 30 to 300 - 20 = 280.
    EXPECT_EQ(Text(RECT{10, 30, 388, 280}), Text(RectIn(hCentre)));
    EXPECT_EQ(Text(RECT{388, 30, 400, 280}), Text(RectIn(hRight)));
    EXPECT_EQ(Text(RECT{0, 280, 400, 300}), Text(RectIn(hStatus))) << "the status strip under all three";
    EXPECT_EQ(5u, m_layout.GetLastPlacement().size());
}

TEST_F(MainLayoutTest, TheMoveListIsComputedFirstWithTheFlagsOfTheCall)
{
    const HWND hCentre = Make(m_hHost), hStatus = Make(m_hHost);
    m_layout.AddFirst(u"Main Frame - Centre", SPaneTarget{hCentre, nullptr});
    m_layout.AddBelow(Strip(u"Main Frame - Status", 2, 20, hStatus));
    // Only the status window asks for the notice, so the two moves can be told apart by
    // bForceSize.
    m_layout.SetSizeNotice(hStatus);
    struct SCase {
        int nFlags;
        UINT nExpected;
    };
    // The base flags are the same in each case; show and hide add one flag each, and when both are
    // given show wins.
    for (const SCase& c : {SCase{0, 0x24u}, SCase{kMainLayoutShow, 0x24u | SWP_SHOWWINDOW},
                           SCase{kMainLayoutHide, 0x24u | SWP_HIDEWINDOW},
                           SCase{kMainLayoutShow | kMainLayoutHide, 0x24u | SWP_SHOWWINDOW}}) {
        CMainLayoutMoves moves;
        // With a list passed in, the moves are only collected. The list is new for each case, so
        // two entries mean one for each window.
        ASSERT_EQ(1, m_layout.Layout(nullptr, &moves, c.nFlags));
        ASSERT_EQ(2u, moves.size());
        EXPECT_EQ(c.nExpected, moves[0].nFlags);
        EXPECT_EQ(hCentre, moves[0].hWnd);
        EXPECT_FALSE(moves[0].bForceSize);
        EXPECT_TRUE(moves[1].bForceSize);
        EXPECT_EQ(Text(RECT{0, 280, 400, 300}), Text(moves[1].rcNew));
    }
    // After four layouts the window still has the empty rectangle it was made with.
    EXPECT_EQ(Text(RECT{0, 0, 0, 0}), Text(RectIn(hStatus))) << "a collected move list moves nothing";
}

TEST_F(MainLayoutTest, ASizeNoticeBringsWMSizeAlsoWhenTheSizeStays)
{
    const HWND hPlain = Make(m_hHost), hNoticed = Make(m_hHost);
    m_layout.AddFirst(u"Main Frame - Centre", SPaneTarget{hPlain, nullptr});
    m_layout.AddBelow(Strip(u"Main Frame - Status", 2, 20, hNoticed));
    m_layout.SetSizeNotice(hNoticed);
    // The first layout brings both windows to their final size. The counts are then cleared, so
    // that the second one, which changes no size, shows the effect of the notice alone.
    m_layout.Layout(nullptr, nullptr, 0);
    LayoutTestSizes().clear();
    m_layout.Layout(nullptr, nullptr, 0);
    // Compared with the plain window instead of a fixed number, so a WM_SIZE that both windows get
    // does not matter; the notice must add exactly one.
    EXPECT_EQ(LayoutTestSizes()[hPlain] + 1, LayoutTestSizes()[hNoticed]);
    EXPECT_GE(LayoutTestSizes()[hNoticed], 1);
}

TEST_F(MainLayoutTest, ShowAllShowsAndHidesEveryWindowAndSkipsVanishedOnes)
{
    const HWND hCentre = Make(m_hHost), hStatus = Make(m_hHost), hGone = Make(m_hHost);
    m_layout.AddFirst(u"Main Frame - Centre", SPaneTarget{hCentre, nullptr});
    // The layout hands out a plain pointer to the nested layout, which is then used as the content
    // of the right side.
    CPaneLayout* pSub = m_layout.AddSubLayout();
    pSub->SetContent(u"Main Frame - HV View 1", SPaneTarget{hGone, nullptr});
    m_layout.AddBelow(Strip(u"Main Frame - Status", 2, 20, hStatus));
    // Kind 1 with a size of 100 fixes the left part, so the centre becomes 100 wide and the view
    // on the right gets the rest.
    m_layout.AddRight(
        SMainLayoutOptions{u"Main Frame - Right View", 1, {0, 100, -1, 0, 0, 1, 1, 1, 1}, {nullptr, pSub}});
    // Destroyed while the layout still holds its handle, so hiding, showing and moving must each
    // cope with a window that is gone.
    DestroyWindow(hGone);
    m_layout.ShowAll(false);
    EXPECT_FALSE(IsWindowVisible(hCentre));
    EXPECT_FALSE(IsWindowVisible(hStatus));
    m_layout.ShowAll(true);
    EXPECT_TRUE(IsWindowVisible(hCentre));
    EXPECT_TRUE(IsWindowVisible(hStatus));
    EXPECT_EQ(1, m_layout.Layout(nullptr, nullptr, 0)) << "a vanished window is skipped when moving";
    // The layout still gives the centre its 100 by 280, so the vanished window has not upset the
    // places of the others.
    EXPECT_EQ(Text(RECT{0, 0, 100, 280}), Text(RectIn(hCentre)));
}

TEST_F(MainLayoutTest, AnEmptyLayoutPaintsBlackAndAFilledOneLeavesTheAreaToItsWindows)
{
    // Without a device context there is nothing to paint on, and the answer is 0.
    EXPECT_EQ(0, m_layout.Paint(nullptr, RECT{0, 0, 10, 10}));
    const HDC hScreen = GetDC(nullptr);
    const HDC hDC = CreateCompatibleDC(hScreen);
    const HBITMAP hBitmap = CreateCompatibleBitmap(hScreen, 20, 20);
    const HGDIOBJ hOld = SelectObject(hDC, hBitmap);
    const RECT rc{0, 0, 20, 20};
    const HBRUSH hWhite = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // The bitmap is made white first, so black can only come from the paint. The brush is a stock
    // object and is not deleted afterwards.
    FillRect(hDC, &rc, hWhite);
    EXPECT_EQ(1, m_layout.Paint(hDC, rc));
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(hDC, 10, 10));
    // White again, so that a paint which leaves the area alone can be told from one that fills it.
    // Paint answers 1 either way, and only the pixel shows the difference.
    FillRect(hDC, &rc, hWhite);
    m_layout.AddFirst(u"Main Frame - Centre", SPaneTarget{Make(m_hHost), nullptr});
    EXPECT_EQ(1, m_layout.Paint(hDC, rc));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(hDC, 10, 10));
    // The old bitmap goes back in first, because a bitmap cannot be deleted while it is selected
    // into a device context.
    SelectObject(hDC, hOld);
    DeleteObject(hBitmap);
    DeleteDC(hDC);
    ReleaseDC(nullptr, hScreen);
}

} // namespace
