/*
 * Runs lines of the desktop input script and checks what reaches the program. RunDesktopInputLine
 * answers at once whether it took the line, but the effect comes later, when the UI thread
 * dispatches its messages; so the tests look once before DispatchAll and once after. The fixture
 * makes the test's thread the UI thread and collects drops, while snapshot and choose lines go to
 * handlers each test sets. The last two tests are about order: a line waits for the input of
 * earlier lines, and for no other input.
 */
#include "platform/window/DesktopInputScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/DesktopDrop.h"
#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Keyboard.h"
#include "platform/window/UiThread.h"
#include "WindowTestSupport.h"

namespace {

class CDesktopInputScriptTest : public CWindowTest {
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        SetDesktopDropReceiver([this](const SDesktopDrop& drop) { m_aDrops.push_back(drop); });
    }
    void TearDown() override
    {
        // The receiver captures this fixture, so it is taken away before the fixture goes.
        SetDesktopDropReceiver({});
        DetachUiThread();
        CInputInjector::Reset();
        CWindowTest::TearDown();
    }
    static void DispatchAll()
    {
        // Empties the queue without moving the clock, so a line that waits on a timer needs the
        // clock advanced between two calls.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    std::vector<SDesktopDrop> m_aDrops;
};

TEST_F(CDesktopInputScriptTest, DropLinesReachTheDesktopDropReceiverOnTheUiThread)
{
    // A tab parts the files, so the space in the first name belongs to it. The bytes C3 A9 are
    // UTF-8 and arrive as the single character U+00E9.
    ASSERT_TRUE(RunDesktopInputLine("drop 10 -20 /music/a b.wav\t/music/caf\xC3\xA9.flac"));
    EXPECT_TRUE(m_aDrops.empty()) << "delivered by the UI thread's messages";
    DispatchAll();
    ASSERT_EQ(m_aDrops.size(), 1u);
    EXPECT_EQ(m_aDrops[0].ptScreen.x, 10);
    EXPECT_EQ(m_aDrops[0].ptScreen.y, -20);
    EXPECT_EQ(m_aDrops[0].aFiles, (std::vector<CWString>{u"/music/a b.wav", u"/music/caf\u00E9.flac"}));
}

TEST_F(CDesktopInputScriptTest, LinesItDoesNotKnowAreRefused)
{
    // Refused are lines with too few or too many arguments, with a coordinate that is no number,
    // with a path of blanks alone, and with a key number out of range such as 0 or 300.
    for (const char* pszLine : {"", "drop", "drop 1 2", "drop x 2 /a.wav", "type", "type 0", "type 300", "click 1",
                                "click 1 2 3", "dblclick x 2", "snapshot", "snapshot   ", "choose"})
        EXPECT_FALSE(RunDesktopInputLine(pszLine)) << pszLine;
    DispatchAll();
    EXPECT_TRUE(m_aDrops.empty());
}

TEST_F(CDesktopInputScriptTest, SnapshotLinesReachTheProgramsHandlerOnTheUiThread)
{
    std::vector<std::string> astrPaths;
    SetDesktopSnapshotHandler([&astrPaths](const std::string& strPath) { astrPaths.push_back(strPath); });
    ASSERT_TRUE(RunDesktopInputLine("snapshot /tmp/a shot.png"));
    EXPECT_TRUE(astrPaths.empty());
    DispatchAll();
    EXPECT_EQ(astrPaths, (std::vector<std::string>{"/tmp/a shot.png"}));
    SetDesktopSnapshotHandler({});
    // The line is well formed, so it is still taken when no handler is set; the count of 1 below
    // is that of the first snapshot.
    ASSERT_TRUE(RunDesktopInputLine("snapshot /tmp/b.png"));
    DispatchAll();
    EXPECT_EQ(1u, astrPaths.size()) << "no handler, no snapshot";
}

TEST_F(CDesktopInputScriptTest, ChooseLinesReachTheProgramsHandlerOnTheUiThread)
{
    std::vector<std::string> astrPaths;
    SetDesktopChooseHandler([&astrPaths](const std::string& strPath) { astrPaths.push_back(strPath); });
    ASSERT_TRUE(RunDesktopInputLine("choose /plug-ins/a plug-in.so"));
    EXPECT_TRUE(astrPaths.empty());
    DispatchAll();
    SetDesktopChooseHandler({});
    EXPECT_EQ(astrPaths, (std::vector<std::string>{"/plug-ins/a plug-in.so"}));
}

TEST_F(CDesktopInputScriptTest, ClickLinesPressAndReleaseAtTheScreenPoint)
{
    ASSERT_TRUE(RunDesktopInputLine("click 12 34"));
    ASSERT_TRUE(RunDesktopInputLine("move 40 50"));
    DispatchAll();
    POINT pt{};
    // The later line decides where the pointer ends: the click took it to (12, 34), the move on to
    // (40, 50).
    ASSERT_TRUE(GetCursorPos(&pt));
    EXPECT_EQ(pt.x, 40);
    EXPECT_EQ(pt.y, 50);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0) << "released again";
}

// Input is retrieved after posted messages: the snapshot that follows a click must still see
// what the click did, as must the click that follows the snapshot.
TEST_F(CDesktopInputScriptTest, ALineActsAfterTheInputOfTheLinesBeforeIt)
{
    const HWND hWnd = MakeWindow(WS_POPUP | WS_VISIBLE);
    // Placed so that both clicks, at (10, 10) and (20, 20), hit the window and are recorded.
    ASSERT_TRUE(SetWindowPos(hWnd, nullptr, 0, 0, 100, 100, SWP_NOZORDER));
    std::vector<size_t> anClicksAtSnapshot;
    SetDesktopSnapshotHandler([&](const std::string&) {
        anClicksAtSnapshot.push_back(Recorded({WM_LBUTTONDOWN, WM_LBUTTONUP}).size());
    });
    for (const char* pszLine : {"click 10 10", "snapshot /tmp/a.png", "click 20 20", "snapshot /tmp/b.png"})
        ASSERT_TRUE(RunDesktopInputLine(pszLine)) << pszLine;
    // A line that waits for input is run again on a timer.
    for (int i = 0; i < 4; ++i, Clock().Advance(USER_TIMER_MINIMUM))
        DispatchAll();
    // The handler refers to locals of this test, so it is removed before they go out of scope.
    SetDesktopSnapshotHandler({});
    // Each click records a press and a release. The first snapshot sees 2 messages, not 0 (it ran
    // too early) and not 4 (the second click overtook it); the second sees 4.
    EXPECT_EQ(anClicksAtSnapshot, (std::vector<size_t>{2, 4}));
}

// Input that came from elsewhere and waits while the loop running now leaves it (a loop that
// takes no mouse messages) holds no line: only the input of the lines before it does.
TEST_F(CDesktopInputScriptTest, InputFromElsewhereThatWaitsHoldsNoLine)
{
    const HWND hWnd = MakeWindow(WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(SetWindowPos(hWnd, nullptr, 0, 0, 100, 100, SWP_NOZORDER));
    int nSnapshots = 0;
    SetDesktopSnapshotHandler([&](const std::string&) { ++nSnapshots; });
    // Injected directly and not by a script line, so the snapshot after it owes it no waiting.
    CInputInjector::MoveMouse(30, 30);
    ASSERT_TRUE(RunDesktopInputLine("snapshot /tmp/a.png"));
    for (int i = 0; i < 4; ++i, Clock().Advance(USER_TIMER_MINIMUM)) {
        MSG msg;
        // A filter is one unbroken range, so two calls take what lies below and above the mouse
        // messages. The injected move stays in the queue through all the rounds, yet the snapshot
        // has to run.
        while (PeekMessageW(&msg, nullptr, 0, WM_MOUSEFIRST - 1, PM_REMOVE) ||
               PeekMessageW(&msg, nullptr, WM_MOUSELAST + 1, 0xFFFFFFFF, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    SetDesktopSnapshotHandler({});
    EXPECT_EQ(1, nSnapshots);
    // Takes out the mouse move that the filtered loop left behind.
    DispatchAll();
}

} // namespace
