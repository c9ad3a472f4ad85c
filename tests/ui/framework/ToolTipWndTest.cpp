/*
 * Follows a tooltip from the pointer's move to its disappearance, on two simulated monitors and
 * with a clock the tests advance. A move is relayed to the tip, or the tip is told to track; after
 * the show delay it asks its source for content, measures it and places itself beside the pointer.
 * From then on it polls, and hides when the pointer leaves, time runs out or another window takes
 * over. Further tests cover translation, pictures and the layout of marked-up text. The worker
 * tests at the end prepare the content on another thread and need real time as well.
 */
#include "ui/framework/ToolTipWnd.h"

#include <algorithm>

#include "KitTestSupport.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Backend.h"
#include "platform/window/Monitors.h"
#include "platform/window/UiThread.h"
#include "platform/window/WindowDC.h"
#include "system/folders/Folders.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/MarkupText.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace {

constexpr RECT kToolTipPrimary{0, 0, 1920, 1080};
// Joins the primary at x 1920 and is less tall, so placements there reveal whether the right
// monitor's edges were used.
constexpr RECT kToolTipSecond{1920, 0, 3200, 1024};

class ToolTipWndTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        auto spBackend = std::make_unique<CHeadlessBackend>();
        ASSERT_TRUE(spBackend->SetMonitors({SMonitorDesc{kToolTipPrimary, kToolTipPrimary, true},
                                            SMonitorDesc{kToolTipSecond, kToolTipSecond, false}}));
        // Installed after the base's SetUp, so the windows each test creates see these two
        // monitors.
        CWindowManager::Get().InstallBackend(std::move(spBackend));
    }
    void TearDown() override
    {
        // The base cleans up while the two-monitor backend is still installed; the backend is
        // removed only afterwards.
        kit_test::CKitTest::TearDown();
        CWindowManager::Get().InstallBackend(nullptr);
    }
    void Wait(uint64_t nMs)
    {
        // Goes in steps of 10 ms and pumps after each, so that timers fire near their due times
        // and can set new ones. One big jump would fold many polls into one. The time is rounded
        // up to a multiple of 10.
        for (uint64_t n = 0; n < nMs; n += 10) {
            Clock().Advance(10);
            Pump();
        }
    }
    // Hovers the owner at the screen point and waits the show delay.
    void Hover(VXToolTipWnd& tip, int x, int y, const char16_t* szText)
    {
        CInputInjector::MoveMouse(x, y);
        Pump();
        tip.Relay(WM_MOUSEMOVE, CWString(szText));
        // Just beyond the show delay, which lies between 740 and 760 ms.
        Wait(760);
    }
};

TEST_F(ToolTipWndTest, PlacementFlipsAndClampsAtTheMonitorEdges)
{
    struct SToolTipPlaceCase {
        VXPoint ptCursor;
        VXSize size;
        VXRect rcExpected;
        const char* szWhy;
    };
    // The anchor reaches from x - 5 to x + 5 and from y - 10 to y + 20. Below, the tip starts at y
    // + 20; above, it ends at y - 10. In the second case 1010 + 20 + 40 = 1070 passes the bottom
    // at 1024, so it ends at 1000. A height of 1000 is cut to 1024 / 2 = 512, which gives 890 -
    // 512 = 378 for the top.
    const SToolTipPlaceCase kCases[] = {
        {{2500, 500}, {200, 40}, {2495, 520, 2695, 560}, "room enough: below and right of the anchor"},
        {{2500, 1010}, {200, 40}, {2495, 960, 2695, 1000}, "near the bottom with more room above: above"},
        {{2500, 900}, {200, 1000}, {2495, 378, 2695, 890}, "taller than half: cut to half, above"},
        {{2500, 100}, {200, 1000}, {2495, 120, 2695, 632}, "taller than half with room below: cut, below"},
        {{3150, 500}, {200, 40}, {2955, 520, 3155, 560}, "near the right edge: ends at x + 5"},
        {{3190, 1015}, {300, 60}, {2895, 945, 3195, 1005}, "the corner: above and to the left"},
        {{1910, 500}, {200, 40}, {1715, 520, 1915, 560}, "the primary's right edge is an edge too"},
    };
    VXTextToolTipSource source;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        VXMonitorList monitors;
        ASSERT_EQ(2, monitors.GetCount());
        const VXRect rcAnchor = source.GetAnchorRect(0, c.ptCursor);
        // Place works within the selected monitor, so the selection has to come first.
        monitors.SelectByRect(rcAnchor);
        const VXRect rc = monitors.Place(c.size, rcAnchor);
        EXPECT_EQ(c.rcExpected, rc);
    }
}

TEST_F(ToolTipWndTest, ShowsAfterTheDelayNextToThePointerOnItsMonitor)
{
    kit_test::CRecordingWnd owner;
    ASSERT_TRUE(CreateTop(&owner, VXRect(2800, 800, 3200, 1024)));
    VXToolTipWnd tip;
    ASSERT_TRUE(tip.Create(owner.GetHwnd()));
    CInputInjector::MoveMouse(3180, 1010);
    Pump();
    tip.Relay(WM_MOUSEMOVE, CWString(u"A tip near the corner"));
    // Stops short of the delay; the 20 ms that follow carry it across.
    Wait(740);
    EXPECT_FALSE(tip.IsShown());
    Wait(20);
    ASSERT_TRUE(tip.IsShown());
    const VXRect rc = tip.GetWindowRect();
    EXPECT_EQ(rc, tip.GetWindowRectOnScreen());
    // The pointer is at (3180, 1010), so the expected edges are 1010 - 10 = 1000 and 3180 + 5 =
    // 3185.
    EXPECT_EQ(1000, rc.bottom) << "above the anchor, ending at y - 10";
    EXPECT_EQ(3185, rc.right) << "left of the anchor, ending at x + 5";
    // The tip grows to the left here and must not spill over onto the primary monitor.
    EXPECT_GE(rc.left, 1920);
    EXPECT_NE(tip.GetHwnd(), GetForegroundWindow()) << "never activated";

    // Moving 70 pixels away leaves the active square.
    CInputInjector::MoveMouse(3110, 1010);
    Pump();
    // The pointer is still over the owner at x 3110, so it is the distance that hides the tip, not
    // leaving the window.
    tip.Track();
    EXPECT_FALSE(tip.IsShown());
}

TEST_F(ToolTipWndTest, HidesOnLeavingTheOwnerAndAfterTheAutoHideTime)
{
    kit_test::CRecordingWnd owner;
    ASSERT_TRUE(CreateTop(&owner, VXRect(100, 100, 400, 300)));
    VXToolTipWnd tip;
    ASSERT_TRUE(tip.Create(owner.GetHwnd()));
    Hover(tip, 200, 200, u"x");
    ASSERT_TRUE(tip.IsShown());
    // Off the owner, which ends at (400, 300). The tip is not told; its own poll has to notice
    // within the 100 ms.
    CInputInjector::MoveMouse(500, 500);
    Pump();
    Wait(100);
    EXPECT_FALSE(tip.IsShown()) << "the poll sees the pointer off the owner";

    Hover(tip, 210, 210, u"y");
    ASSERT_TRUE(tip.IsShown());
    // The tip came up just before Hover returned, so these two waits reach 29.9 s and 30.1 s and
    // close in on a limit of about 30 s.
    Wait(29900);
    EXPECT_TRUE(tip.IsShown());
    Wait(200);
    EXPECT_FALSE(tip.IsShown());
}

TEST_F(ToolTipWndTest, APointerRestingOnTheTipsOwnerIsPolledOnceASecondUntilItMoves)
{
    kit_test::CRecordingWnd owner;
    ASSERT_TRUE(CreateTop(&owner, VXRect(100, 100, 400, 300)));
    VXToolTipWnd tip;
    ASSERT_TRUE(tip.Create(owner.GetHwnd()));
    Hover(tip, 200, 200, u"x");
    ASSERT_TRUE(tip.IsShown());
    // Gives the poll time to see a resting pointer and slow down to once a second.
    Wait(300);
    // Resting: a poll now would be due only a second after the last one.
    CInputInjector::MoveMouse(500, 500);
    // Too short for the slow poll to come round again, so the tip is still up although the pointer
    // has gone.
    Wait(200);
    EXPECT_TRUE(tip.IsShown()) << "no pointer move came: the slow poll has not looked yet";
    // Together with the 200 ms before, this covers more than one full slow period.
    Wait(1000);
    EXPECT_FALSE(tip.IsShown()) << "the slow poll still sees the pointer off the owner";

    // A move over the owner brings the quick poll back: leaving is seen within 100 ms.
    Hover(tip, 210, 210, u"y");
    ASSERT_TRUE(tip.IsShown());
    Wait(300);
    CInputInjector::MoveMouse(220, 220);
    Pump();
    // The relayed move is what brings the quick poll back; compare the first half, where nothing
    // was relayed and 200 ms were not enough.
    tip.Relay(WM_MOUSEMOVE, CWString(u"y"));
    CInputInjector::MoveMouse(500, 500);
    Wait(100);
    EXPECT_FALSE(tip.IsShown());
}

TEST_F(ToolTipWndTest, AWindowOpenedOverTheOwnerHidesTheTipThoughThePointerStays)
{
    kit_test::CRecordingWnd frame;
    ASSERT_TRUE(CreateTop(&frame, VXRect(100, 100, 400, 300)));
    // A popup of the frame in front of it (a menu) has tips of its own.
    kit_test::CRecordingWnd menu;
    ASSERT_TRUE(CreateTop(&menu, VXRect(500, 100, 700, 300), true, WS_POPUP | WS_VISIBLE, frame.GetHwnd()));
    ::SetForegroundWindow(frame.GetHwnd());
    VXToolTipWnd menuTip;
    ASSERT_TRUE(menuTip.Create(menu.GetHwnd()));
    Hover(menuTip, 600, 200, u"menu");
    ASSERT_TRUE(menuTip.IsShown());
    // Longer than a second, so that even the slow poll has looked at least once before the tip is
    // checked.
    Wait(1100);
    EXPECT_TRUE(menuTip.IsShown()) << "the frame in front took its popup's tip away";
    // Taken down by hand, so that the second half starts with no other tip on the screen.
    menuTip.Hide();

    VXToolTipWnd tip;
    ASSERT_TRUE(tip.Create(frame.GetHwnd()));
    Hover(tip, 200, 200, u"x");
    ASSERT_TRUE(tip.IsShown());
    // A dialog away from the pointer takes the activation.
    kit_test::CRecordingWnd dialog;
    ASSERT_TRUE(CreateTop(&dialog, VXRect(600, 400, 900, 600), true, WS_POPUP | WS_VISIBLE, frame.GetHwnd()));
    ::SetForegroundWindow(dialog.GetHwnd());
    // The pointer stays at (200, 200), outside the dialog, so the change of the active window is
    // the one thing the poll can react to.
    Wait(1100);
    EXPECT_FALSE(tip.IsShown()) << "the tip stays on top of the window opened over its owner";
}

TEST_F(ToolTipWndTest, OwnerDestroyedWhileShownClosesTheTipWithoutTouchingIt)
{
    auto spOwner = MakeVXWnd<kit_test::CRecordingWnd>();
    ASSERT_TRUE(CreateTop(spOwner.get(), VXRect(100, 100, 400, 300)));
    VXToolTipWnd tip;
    ASSERT_TRUE(tip.Create(spOwner->GetHwnd()));
    Hover(tip, 200, 200, u"x");
    ASSERT_TRUE(tip.IsShown());
    // Destroys the window while the tip is up and still holds its handle.
    spOwner.reset();
    Pump();
    // Sent before the poll has had time to take the tip down, so the handler has to cope with an
    // owner that no longer exists.
    SendMessageW(tip.GetHwnd(), WM_MOUSEACTIVATE, 0, 0);
    Wait(100);
    EXPECT_FALSE(tip.IsShown());
    // Asks for the tip again and then waits beyond the show delay; with the owner gone nothing may
    // appear.
    tip.Update(true);
    Wait(800);
    EXPECT_FALSE(tip.IsShown()) << "a tip of a gone owner never shows";
}

TEST_F(ToolTipWndTest, ClickingTheTipLeavesTheFocusWithTheOwner)
{
    kit_test::CRecordingWnd owner;
    ASSERT_TRUE(CreateTop(&owner, VXRect(100, 100, 400, 300)));
    VXToolTipWnd tip;
    ASSERT_TRUE(tip.Create(owner.GetHwnd()));
    Hover(tip, 200, 200, u"x");
    ASSERT_TRUE(tip.IsShown());
    const VXRect rc = tip.GetWindowRect();
    // Two pixels inside the tip's corner, so the click lands on the tip and not on the owner
    // below.
    CInputInjector::Click(rc.left + 2, rc.top + 2);
    Pump();
    EXPECT_EQ(owner.GetHwnd(), GetFocus());
}

// A text with a 40 x 30 red picture.
class CToolTipPictureSource : public VXTextToolTipSource {
public:
    CToolTipPictureSource()
    {
        m_picture.SetSize(40, 30);
        RECT rc{0, 0, 40, 30};
        HBRUSH hBrush = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(m_picture.GetDC(), &rc, hBrush);
        DeleteObject(hBrush);
    }
    // Lets the base fill in the text and then adds the picture. The result is 1 whatever the base
    // returned, so the picture also counts when the text is empty. The picture stays with the
    // source; the caller gets just a pointer.
    int GetContent(uint64_t nKey, CWString& strText, VXPaintImage*& pImage) override
    {
        VXTextToolTipSource::GetContent(nKey, strText, pImage);
        pImage = &m_picture;
        return 1;
    }
    VXPaintImage m_picture;
};

// Each line of a tip is translated on its own; the tip wears the product's colours.
TEST_F(ToolTipWndTest, EachLineIsTranslatedAndTheTipWearsTheProductColours)
{
    const std::filesystem::path folder = std::filesystem::path(GetApplicationDataFolder().ToUtf8()) / "Languages";
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before LoadLanguages reads it.
    std::ofstream(folder / "Spanish.xml")
        << R"(<Translation version="1" language="Spanish"><Entry from="Play" to="Reproducir ahora mismo"/>)"
           R"(<Entry from="Stop" to="Detener"/></Translation>)";
    CTranslationHelper* pHelper = GetTranslationHelper();
    ASSERT_NE(nullptr, pHelper);
    pHelper->LoadLanguages(CWString::FromUtf8(folder.string()).View());
    ASSERT_TRUE(pHelper->SwitchLanguage(u"Spanish"));

    kit_test::CRecordingWnd owner;
    ASSERT_TRUE(CreateTop(&owner, VXRect(100, 100, 700, 500)));
    VXToolTipWnd tip;
    ASSERT_TRUE(tip.Create(owner.GetHwnd()));
    // Mixes both kinds of line break. The third line has no entry of its own and must stay as it
    // is, although both words in it have one.
    Hover(tip, 300, 200, u"Play\r\nStop\nPlay and Stop");
    // The results are taken first and asserted after the switch back to English; a failed
    // assertion before it would leave Spanish on for later tests.
    const bool bShown = tip.IsShown();
    const VXRect rc = tip.GetWindowRect();
    EXPECT_TRUE(pHelper->SwitchLanguage(u"English"));
    ASSERT_TRUE(bShown);
    VXPaintImage scratch;
    ASSERT_TRUE(scratch.SetSize(1, 1));
    // The text has to be measured in the tip's own font, otherwise the sizes could not be
    // compared.
    SelectObject(scratch.GetDC(), tip.GetFont());
    const VXSize text = LayoutMarkupBlock(scratch.GetDC(), u"Reproducir ahora mismo\r\nDetener\nPlay and Stop", 0).size;
    // The 12 pixels are a margin of 6 on either side of the text.
    EXPECT_EQ(text.cx + 12, rc.Width()) << "the lines as translated, a whole line only";
    EXPECT_EQ(text.cy + 12, rc.Height());

    Wait(300); // the fade-in is over
    HDC hDC = GetDC(tip.GetHwnd());
    // The mask drops the top byte, so the comparison is of red, green and blue alone.
    EXPECT_EQ(static_cast<COLORREF>(GetProductInfoInt(0)) & 0xFFFFFF, GetPixel(hDC, 0, 0) & 0xFFFFFF) << "border";
    // At x 2 the pixel is inside the border and left of the text, which begins at 6.
    EXPECT_EQ(static_cast<COLORREF>(GetProductInfoInt(1)) & 0xFFFFFF, GetPixel(hDC, 2, rc.Height() / 2) & 0xFFFFFF)
        << "background at the middle of its gradient";
    ReleaseDC(tip.GetHwnd(), hDC);
}

TEST_F(ToolTipWndTest, MarkupLinesAndTheSourcesPictureAreDrawn)
{
    kit_test::CRecordingWnd owner;
    ASSERT_TRUE(CreateTop(&owner, VXRect(100, 100, 700, 500)));
    VXToolTipWnd tip;
    ASSERT_TRUE(tip.Create(owner.GetHwnd()));
    CToolTipPictureSource source;
    tip.SetSource(&source);
    VXPaintImage scratch;
    ASSERT_TRUE(scratch.SetSize(1, 1));
    SelectObject(scratch.GetDC(), tip.GetFont());
    const VXSize text = LayoutMarkupBlock(scratch.GetDC(), u"<b>Name</b>\r\nAlbum", 0).size;
    ASSERT_GT(text.cy, 0);
    struct SCase {
        const char16_t* szText;
        bool bAbove;
        bool bLimit;
        VXSize size;
        const char* szWhy;
    };
    // Each size is content plus 12 for the margins, and 6 more between picture and text. Beside
    // the text the picture takes the text's height and keeps its 40 : 30 shape: a text 24 high
    // gives a width of 24 x 40 / 30 = 32. Above the text it keeps 40 x 30, and the wider of the
    // two sets the width.
    const SCase kCases[] = {
        {u"", false, true, VXSize(40 + 12, 30 + 12), "the picture alone"},
        {u"<b>Name</b>\r\nAlbum", false, true, VXSize(text.cx + text.cy * 40 / 30 + 6 + 12, text.cy + 12),
         "left of two lines, no taller than they are"},
        {u"<b>Name</b>\r\nAlbum", true, false, VXSize(std::max(text.cx, 40) + 12, 30 + text.cy + 6 + 12),
         "above the text at its own size"},
    };
    int x = 200;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        tip.Hide();
        tip.imageAboveText = c.bAbove;
        tip.limitImageToText = c.bLimit;
        source.m_strText = c.szText;
        // Each case moves 130 pixels on, to x 330, 460 and 590. All three are still within the
        // owner, which ends at 700.
        CInputInjector::MoveMouse(x += 130, 200);
        Pump();
        tip.Track();
        Wait(1100);
        ASSERT_TRUE(tip.IsShown());
        const VXRect rc = tip.GetWindowRect();
        EXPECT_EQ(c.size.cx, rc.Width());
        EXPECT_EQ(c.size.cy, rc.Height());
    }
    // The picture stands at its own size above the text, centred.
    HDC hDC = GetDC(tip.GetHwnd());
    const VXRect rc = tip.GetClientRect();
    // The picture begins 6 below the top and is 30 high, so 6 + 15 is its middle row.
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(hDC, rc.Width() / 2, 6 + 15));
    ReleaseDC(tip.GetHwnd(), hDC);
    // The source is declared after the tip and so is destroyed before it; detaching it keeps the
    // tip from holding a dangling pointer.
    tip.SetSource(nullptr);
}

TEST(MarkupTextTest, BlocksBreakAtLineBreaksAndWrapAtSpacesWithTheirLook)
{
    VXPaintImage scratch;
    ASSERT_TRUE(scratch.SetSize(1, 1));
    HDC hDC = scratch.GetDC();
    SelectObject(hDC, GetStockObject(DEFAULT_GUI_FONT));
    // Zero as the width means no wrapping, so just the line breaks in the text split it.
    const VXMarkupBlock block = LayoutMarkupBlock(hDC, u"<b>Track &amp; Field</b>\r\nR&amp;B &lt;live&gt;\n\nend", 0);
    std::vector<std::pair<CWString, int>> aPieces;
    for (const auto& piece : block.aPieces)
        aPieces.emplace_back(piece.run.strText, piece.nLine);
    const std::vector<std::pair<CWString, int>> aExpected = {{u"Track ", 0}, {u"& ", 0},     {u"Field", 0},
                                                             {u"R&B ", 1},   {u"<live>", 1}, {u"end", 3}};
    EXPECT_EQ(aExpected, aPieces);
    EXPECT_TRUE(block.aPieces[0].run.bBold);
    EXPECT_FALSE(block.aPieces[3].run.bBold);
    EXPECT_EQ(4 * block.nLineHeight, block.size.cy) << "\r\n is one break; an empty line keeps its height";

    const VXMarkupBlock one = LayoutMarkupBlock(hDC, u"alpha beta gamma", 0);
    // One pixel less than the full width is enough to push out the last word, which then starts
    // again at x 0.
    const VXMarkupBlock wrapped = LayoutMarkupBlock(hDC, u"alpha beta gamma", one.size.cx - 1);
    EXPECT_EQ(one.nLineHeight, one.size.cy);
    EXPECT_EQ(2 * one.nLineHeight, wrapped.size.cy) << "the last word goes to the next line";
    EXPECT_EQ(0, wrapped.aPieces.back().x);
    // Empty text takes no room at all, not even the height of one line.
    EXPECT_EQ(VXSize(), LayoutMarkupBlock(hDC, CWString(), 100).size);
}

} // namespace

namespace {

// Content that a worker waits for until the test lets it go.
class CToolTipSlowSource : public VXTextToolTipSource {
public:
    // Asks the tip to fetch the content on a worker thread, so that the wait in GetContent does
    // not block the test's own thread.
    int PrepareInBackground() override { return 1; }
    int GetContent(uint64_t nKey, CWString& strText, VXPaintImage*& pImage) override
    {
        // Blocks until the test calls m_open.set_value. After that the gate stays open, and
        // further calls pass straight through.
        m_gate.wait();
        return VXTextToolTipSource::GetContent(nKey, strText, pImage);
    }
    std::promise<void> m_open;
    // Made from m_open, so it has to be declared after it: members are initialised in the order of
    // their declaration.
    std::shared_future<void> m_gate = m_open.get_future().share();
};

class ToolTipWorkerTest : public ToolTipWndTest {
protected:
    void SetUp() override
    {
        ToolTipWndTest::SetUp();
        // Attached once the base is ready and detached in TearDown before the base goes, so the
        // worker's results have a UI thread to come back to.
        AttachUiThread();
    }
    void TearDown() override
    {
        DetachUiThread();
        ToolTipWndTest::TearDown();
    }
    // Pumps until the condition holds or two seconds of real time have passed.
    template <typename F>
    bool PumpUntil(F fnDone)
    {
        // The worker runs in real time, which the test clock cannot advance, so this sleeps 200 x
        // 10 ms at most. The condition is tested once more at the end, after the last pump.
        for (int i = 0; i < 200 && !fnDone(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Pump();
        }
        return fnDone();
    }
};

TEST_F(ToolTipWorkerTest, ThreadPreparedContentIsShownOnTheUiThread)
{
    kit_test::CRecordingWnd owner;
    ASSERT_TRUE(CreateTop(&owner, VXRect(100, 100, 400, 300)));
    VXToolTipWnd tip;
    ASSERT_TRUE(tip.Create(owner.GetHwnd()));
    CToolTipSlowSource source;
    source.m_strText = u"Slow";
    tip.SetSource(&source);
    CInputInjector::MoveMouse(200, 200);
    Pump();
    tip.Track();
    Wait(760);
    // The delay is over, but the worker is held at the gate: the tip is busy and has nothing to
    // show yet.
    EXPECT_TRUE(tip.IsPreparing());
    EXPECT_FALSE(tip.IsShown());
    source.m_open.set_value();
    // The worker's result reaches the window through messages, so pumping is needed, not just
    // waiting.
    EXPECT_TRUE(PumpUntil([&] { return tip.IsShown(); }));
    EXPECT_FALSE(tip.IsPreparing());
}

TEST_F(ToolTipWorkerTest, ThreadOwnerDestroyedWhilePreparingClosesTheTip)
{
    auto spOwner = MakeVXWnd<kit_test::CRecordingWnd>();
    ASSERT_TRUE(CreateTop(spOwner.get(), VXRect(100, 100, 400, 300)));
    VXToolTipWnd tip;
    ASSERT_TRUE(tip.Create(spOwner->GetHwnd()));
    CToolTipSlowSource source;
    source.m_strText = u"Slow";
    tip.SetSource(&source);
    CInputInjector::MoveMouse(200, 200);
    Pump();
    tip.Track();
    Wait(760);
    ASSERT_TRUE(tip.IsPreparing());
    // The owner goes while the worker is still held at the gate, so the content arrives for a
    // window that no longer exists.
    spOwner.reset();
    Pump();
    source.m_open.set_value();
    // Waits for the worker to be done, then gives the tip another 100 ms in which it could wrongly
    // appear.
    EXPECT_TRUE(PumpUntil([&] { return !tip.IsPreparing(); }));
    Wait(100);
    EXPECT_FALSE(tip.IsShown());
}

} // namespace
