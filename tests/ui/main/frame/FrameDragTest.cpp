// The frame's hit regions, cursor, moving with snapping, resizing from the edges and the caption
// double click, through the operations the bars call and through the mouse itself.

#include "FrameTestSupport.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"

using namespace frame_test;

namespace {

// Checks where a press on the skinned frame starts a move or a resize, and where the window ends
// up. DragFrame calls the skin's drag operations directly, while the last test sends mouse input
// through the message loop. The frame mostly starts at (200, 200, 1000, 800), so there a client
// point plus 200 is its screen point. The expected numbers rest on a work area of 1920 by 1040, 10
// px borders, this caption height and a smallest size of 420 by 300.
constexpr int kCaptionHeight = 30;

// The main UI window leaves the caption and the borders to the frame.
class CInsetServices final : public IMainFrameServices {
public:
    void LayoutMainUIWindow(HWND hFrame, HWND hMainUI) override
    {
        RECT rc{};
        GetClientRect(hFrame, &rc);
        // Leaves 10 px at the left, right and bottom and 30 px at the top: a client area of 800 by
        // 600 gives a child of 780 by 560 at (10, 30).
        MoveWindow(hMainUI, 10, kCaptionHeight, rc.right - 20, rc.bottom - kCaptionHeight - 10, TRUE);
    }
};

class FrameDragTest : public CSkinnedFrameTest {
protected:
    void SetUp() override
    {
        CSkinnedFrameTest::SetUp();
        m_skinning.SetItem(u"TopBorder", SIZE{-1, kCaptionHeight});
    }
    // The base class goes first, against the usual order, so that the services are cleared after
    // it has finished with the frame.
    void TearDown() override
    {
        CSkinnedFrameTest::TearDown();
        SetMainFrameServices(nullptr);
    }

    // Presses at a point of the frame's client area and lets go at a screen point.
    int DragFrame(POINT ptPress, POINT ptReleaseScreen)
    {
        const int nBegun = m_pSkin->BeginFrameDrag(m_hFrame, ptPress);
        POINT ptRelease = ptReleaseScreen;
        // Converted while the frame is still in its old place. No move comes between press and
        // release, so EndFrameDrag works out the whole drag from this one point.
        ScreenToClient(m_hFrame, &ptRelease);
        m_pSkin->EndFrameDrag(m_hFrame, ptRelease);
        return nBegun;
    }

    // Outlives the frame, which asks it until it is gone.
    CInsetServices m_insetServices;
};

TEST_F(FrameDragTest, TheCaptionSnapsToAWorkAreaEdgeWithinNinePixelsButNotTen)
{
    struct SCase {
        int nLeft; // where the drag would put the frame's left edge
        int nTop;
        RECT rcExpected;
        const char* pszWhy;
    };
    // The size stays 800 by 600, so left 1111 puts the right edge at 1911, 9 short of 1920, and
    // the frame snaps to 1120. Top 431 puts the bottom at 1031, 9 short of 1040, and it snaps to
    // 440.
    const SCase kCases[] = {
        {9, 300, RECT{0, 300, 800, 900}, "9 px from the left edge snaps"},
        {10, 300, RECT{10, 300, 810, 900}, "10 px does not"},
        {-9, 300, RECT{0, 300, 800, 900}, "9 px beyond it snaps back"},
        {1111, 300, RECT{1120, 300, 1920, 900}, "the right edge 9 px short snaps"},
        {500, 431, RECT{500, 440, 1300, 1040}, "the bottom edge of the work area, not of the monitor"},
        {500, 10, RECT{500, 10, 1300, 610}, "10 px from the top does not"},
    };
    MakeFrame();
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        PlaceFrame(RECT{200, 200, 1000, 800});
        // Pressed 100 px into the caption: the cursor ends 100 px right of the new left edge.
        EXPECT_EQ(DragFrame(POINT{100, 15}, POINT{c.nLeft + 100, c.nTop + 15}), 1);
        EXPECT_EQ(RectText(FrameRect()), RectText(c.rcExpected));
        EXPECT_EQ(m_pSkin->GetDragRegion(), -1);
    }
}

TEST_F(FrameDragTest, EdgesAndCornersResizeAndStopAtTheMinimumKeepingTheFarEdge)
{
    struct SCase {
        POINT ptPress; // client point of the frame at (200, 200, 1000, 800)
        POINT ptRelease;
        RECT rcExpected;
        const char* pszWhy;
    };
    // An edge keeps the distance at which it was grabbed: client x 5 is screen 205, and a release
    // at 150 moves the edge by -55, from 200 to 145. The three corners that stay above the minimum
    // go to the release point itself. Past the minimum the left edge stops at 1000 - 420 = 580.
    const SCase kCases[] = {
        {{5, 300}, {150, 500}, RECT{145, 200, 1000, 800}, "left edge outwards (5 px into the edge)"},
        {{5, 300}, {900, 500}, RECT{580, 200, 1000, 800}, "left edge past the minimum keeps the right edge"},
        {{795, 300}, {1300, 500}, RECT{200, 200, 1305, 800}, "right edge"},
        {{400, 3}, {600, 100}, RECT{200, 97, 1000, 800}, "top edge"},
        {{400, 597}, {600, 300}, RECT{200, 200, 1000, 500}, "bottom edge stops at 300"},
        {{3, 3}, {900, 700}, RECT{580, 500, 1000, 800}, "top-left corner past the minimum"},
        {{797, 597}, {1500, 1000}, RECT{200, 200, 1500, 1000}, "bottom-right corner"},
        {{3, 597}, {100, 900}, RECT{100, 200, 1000, 900}, "bottom-left corner"},
        {{797, 3}, {1100, 100}, RECT{200, 100, 1100, 800}, "top-right corner"},
    };
    MakeFrame();
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        PlaceFrame(RECT{200, 200, 1000, 800});
        EXPECT_EQ(DragFrame(c.ptPress, c.ptRelease), 1);
        EXPECT_EQ(RectText(FrameRect()), RectText(c.rcExpected));
    }
}

TEST_F(FrameDragTest, AFixedHeightLeavesOnlyTheSidesToResize)
{
    m_host.m_bFixedHeight = true;
    MakeFrame(-997);
    // A height of 200 is below the 300 at which resizing stops elsewhere; the fixed height is kept
    // and not raised to it.
    PlaceFrame(RECT{200, 200, 1000, 400});
    const RECT rcTop = m_pSkin->GetHitRegion(eFrameTop);
    const RECT rcBottom = m_pSkin->GetHitRegion(eFrameBottom);
    EXPECT_EQ(rcTop.bottom - rcTop.top, 0);
    EXPECT_EQ(rcBottom.bottom - rcBottom.top, 0);
    EXPECT_EQ(RectText(m_pSkin->GetHitRegion(eFrameLeft)), RectText(RECT{0, 0, 10, 200}));
    // The top pixel row is caption now: the press moves the frame.
    EXPECT_EQ(DragFrame(POINT{400, 0}, POINT{650, 250}), 1);
    EXPECT_EQ(RectText(FrameRect()), RectText(RECT{250, 250, 1050, 450}));
    // The frame now starts at (250, 250), so the press is at screen x 1045 and the release at 1100
    // moves the right edge by 55, from 1050 to 1105.
    EXPECT_EQ(DragFrame(POINT{795, 100}, POINT{1100, 350}), 1);
    EXPECT_EQ(RectText(FrameRect()), RectText(RECT{250, 250, 1105, 450}));
}

TEST_F(FrameDragTest, AMaximisedFrameIgnoresTheCaptionAndItsDoubleClickRestores)
{
    MakeFrame();
    PlaceFrame(RECT{200, 200, 1000, 800});
    EXPECT_EQ(m_pSkin->FrameDoubleClick(m_hFrame, POINT{300, 15}), 1);
    EXPECT_EQ(m_pSkin->FrameDoubleClick(m_hFrame, POINT{300, 100}), 0) << "below the caption";
    // Two double clicks give one command, as the one below the caption posts nothing. The command
    // is posted and not carried out here, so the test maximises the frame itself.
    EXPECT_EQ(TakePostedCommands(), std::vector<int>{kFrameMaximizeCommand});

    ShowWindow(m_hFrame, SW_MAXIMIZE);
    EXPECT_EQ(m_pSkin->BeginFrameDrag(m_hFrame, POINT{300, 15}), 0);
    EXPECT_EQ(m_pSkin->FrameDoubleClick(m_hFrame, POINT{300, 15}), 1);
    EXPECT_EQ(TakePostedCommands(), std::vector<int>{kFrameRestoreCommand});
}

TEST_F(FrameDragTest, InTheFullScreenModesTheCaptionAndTheInnerAreaDoNotMove)
{
    // Lets the inner area move the frame. It stays on in the loop below, where the mode must win
    // over it.
    m_host.m_bInner = true;
    MakeFrame();
    PlaceFrame(RECT{200, 200, 1000, 800});
    EXPECT_EQ(DragFrame(POINT{300, 300}, POINT{600, 600}), 1) << "the inner area moves the frame";
    EXPECT_EQ(RectText(FrameRect()), RectText(RECT{300, 300, 1100, 900}));
    for (int nMode : {-995, -994}) {
        SCOPED_TRACE(nMode);
        SetMode(nMode);
        EXPECT_EQ(m_pSkin->BeginFrameDrag(m_hFrame, POINT{300, 15}), 0);
        EXPECT_EQ(m_pSkin->BeginFrameDrag(m_hFrame, POINT{300, 300}), 0);
    }
}

TEST_F(FrameDragTest, TheCursorShowsTheSizingArrowOfTheRegionUnderIt)
{
    MakeFrame();
    PlaceFrame(RECT{200, 200, 1000, 800});
    struct SCase {
        POINT ptScreen;
        ECursorShape eShape;
    };
    // Screen points: 203 and 997 lie 3 px inside the edges at 200 and 1000. The last point is 15
    // px below the top, past the 10 px border and inside the caption, so it gets the arrow.
    const SCase kCases[] = {
        {{203, 500}, ECursorShape::SizeWE},   {{997, 500}, ECursorShape::SizeWE},
        {{500, 203}, ECursorShape::SizeNS},   {{500, 797}, ECursorShape::SizeNS},
        {{203, 203}, ECursorShape::SizeNWSE}, {{997, 797}, ECursorShape::SizeNWSE},
        {{203, 797}, ECursorShape::SizeNESW}, {{997, 203}, ECursorShape::SizeNESW},
        {{500, 215}, ECursorShape::Arrow},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(RectText(RECT{c.ptScreen.x, c.ptScreen.y, 0, 0}));
        CInputInjector::MoveMouse(c.ptScreen.x, c.ptScreen.y);
        Pump();
        // The message carries no position, so the pointer has to be in place before it is sent.
        // The result 1 says that the frame handled the cursor.
        EXPECT_EQ(SendMessageW(m_hFrame, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hFrame), HTCLIENT), 1);
        EXPECT_EQ(GetCursorShape(GetCursor()), c.eShape);
    }
    ShowWindow(m_hFrame, SW_MAXIMIZE);
    CInputInjector::MoveMouse(3, 500);
    Pump();
    SendMessageW(m_hFrame, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hFrame), HTCLIENT);
    EXPECT_EQ(GetCursorShape(GetCursor()), ECursorShape::Arrow) << "a maximised frame does not resize";
}

TEST_F(FrameDragTest, TheMouseMovesAndSizesTheFrameAndAReleaseOutsideEveryWindowEndsTheDrag)
{
    SetMainFrameServices(&m_insetServices);
    MakeFrame();
    PlaceFrame(RECT{200, 200, 1000, 800});

    // The caption: the frame follows while the button is down and snaps into the corner.
    CInputInjector::MoveMouse(500, 215);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();
    EXPECT_EQ(m_pSkin->GetDragRegion(), eFrameCaption);
    CInputInjector::MoveMouse(600, 315);
    Pump();
    EXPECT_EQ(RectText(FrameRect()), RectText(RECT{300, 300, 1100, 900}));
    // 915 right and 235 down from the press would give left 1115 and top 435. The right edge at
    // 1915 and the bottom at 1035 are both 5 short of the work area, so both snap.
    CInputInjector::MoveMouse(1415, 450);
    Pump(); // a hand is slower than the frame: each move is taken before the next comes
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();
    EXPECT_EQ(RectText(FrameRect()), RectText(RECT{1120, 440, 1920, 1040}));
    EXPECT_EQ(m_pSkin->GetDragRegion(), -1);

    // The left edge dragged past the minimum: the pointer ends over no window at all.
    PlaceFrame(RECT{200, 200, 1000, 800});
    CInputInjector::MoveMouse(204, 500);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();
    // Grabbed 4 px inside the edge and held there: 104 - 4 = 100.
    CInputInjector::MoveMouse(104, 520);
    Pump();
    EXPECT_EQ(RectText(FrameRect()), RectText(RECT{100, 200, 1000, 800}));
    // The left edge would go to 1496 but stops at 580, so the frame still ends at 1000 and the
    // pointer is outside it.
    CInputInjector::MoveMouse(1500, 520);
    Pump();
    // Without this the release could land on the frame and the next check would pass without the
    // capture. GA_ROOT makes a child window of the frame count as the frame.
    ASSERT_NE(GetAncestor(WindowFromPoint(POINT{1500, 520}), GA_ROOT), m_hFrame);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();
    EXPECT_EQ(m_pSkin->GetDragRegion(), -1) << "the frame held the capture and saw the release";
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(RectText(FrameRect()), RectText(RECT{580, 200, 1000, 800}));
}

} // namespace
