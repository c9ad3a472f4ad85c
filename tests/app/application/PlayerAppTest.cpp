/*
 * Tests how the player application filters and pumps window messages. A test either hands a
 * message straight to PreTranslateMessage or queues it and runs PumpMessage. Two recorders show
 * the outcome: the window procedure logs what reaches a window, and the services double logs what
 * the application asked for. The window log is shared by all tests, so SetUp empties it, while the
 * application and the services are new for each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/application/PlayerApp.h"
#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "platform/window/InputLayer.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"
#include "support/HalvoraTest.h"
#include "system/window/MessagePump.h"

namespace {

constexpr const char16_t* kPlayerAppTestClass = u"Halvora Pump Test";

struct SPlayerAppLogged {
    HWND hWnd;
    UINT nMessage;
};

std::vector<SPlayerAppLogged>& PlayerAppLog()
{
    static std::vector<SPlayerAppLogged> s_aLog;
    return s_aLog;
}

LRESULT PlayerAppTestProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Just these four are logged, so the messages that come with creating or showing a window do
    // not upset the counts.
    if (nMessage == WM_MOUSEWHEEL || nMessage == WM_USER || nMessage == WM_KICKIDLE || nMessage == WM_SYSKEYUP)
        PlayerAppLog().push_back(SPlayerAppLogged{hWnd, nMessage});
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

// Records what the rules ask of the services.
class CPlayerAppTestServices : public IAppPumpServices {
public:
    // Any message with wParam 'S' passes for a shortcut, whatever its type.
    bool TranslateShortcut(MSG* pMsg) override { return pMsg->wParam == 'S'; }
    bool HasMainUiWindow() override { return m_bMainUi; }
    void ShowMenuBarKeyboardCues() override { m_astrCalls.push_back("cues"); }
    void ToggleMenuBarKeyboardActivation() override { m_astrCalls.push_back("toggle"); }
    bool HandleAppCommand(LPARAM lParam) override { return lParam == 7; }
    void ReportMouseActivity(bool bUserAction) override { m_astrCalls.push_back(bUserAction ? "action" : "move"); }
    bool IsShuttingDown() override { return m_bShuttingDown; }

    bool m_bMainUi = true;
    bool m_bShuttingDown = false;
    std::vector<std::string> m_astrCalls;
};

class PlayerAppTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CWindowManager::Get().SetInputHooks(&CInputLayer::Get());
        CInputInjector::Reset();
        PlayerAppLog().clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlayerAppTestProc;
        wc.lpszClassName = kPlayerAppTestClass;
        RegisterClassW(&wc);
        m_app.SetServices(&m_services);
    }

    void TearDown() override
    {
        // The windows go first, as a class cannot be unregistered while it has windows. The queue
        // is then drained, so that no leftover message or quit reaches the next test.
        for (HWND hWnd : m_ahWnd)
            DestroyWindow(hWnd);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        UnregisterClassW(kPlayerAppTestClass, nullptr);
        CInputInjector::Reset();
        CWindowManager::Get().SetInputHooks(nullptr);
        CHalvoraTest::TearDown();
    }

    HWND MakeTop(const RECT& rc, const char16_t* pszClass = kPlayerAppTestClass)
    {
        HWND hWnd = CreateWindowExW(0, pszClass, u"", WS_POPUP | WS_VISIBLE, rc.left, rc.top, rc.right - rc.left,
                                    rc.bottom - rc.top, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(hWnd, nullptr);
        m_ahWnd.push_back(hWnd);
        return hWnd;
    }

    static void DispatchWaiting()
    {
        MSG msg;
        // Dispatches without going through m_app, so the services record nothing here.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    // Runs the loop step until the queue is empty.
    void PumpAll()
    {
        // The quit can be posted up front because WM_QUIT is handed out after the messages already
        // posted. PumpMessage works through those and then returns false, which ends the loop.
        PostQuitMessage(0);
        while (m_app.PumpMessage()) {
        }
    }

    CHVPlayerApp m_app;
    CPlayerAppTestServices m_services;
    std::vector<HWND> m_ahWnd;
};

} // namespace

TEST_F(PlayerAppTest, TheWheelGoesToTheWindowUnderThePointerNotTheFocus)
{
    HWND hFocus = MakeTop(RECT{0, 0, 100, 100});
    HWND hUnder = MakeTop(RECT{200, 0, 300, 100});
    // The high word of wParam is the wheel's turn, 120 for one notch. The message is addressed to
    // the focus window while its point lies in the other one.
    MSG msg{hFocus, WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, MAKELPARAM(250, 50), 0, POINT{250, 50}};
    EXPECT_TRUE(m_app.PreTranslateMessage(&msg));
    ASSERT_EQ(PlayerAppLog().size(), 1u);
    EXPECT_EQ(PlayerAppLog()[0].hWnd, hUnder);

    PlayerAppLog().clear();
    // Only pt moves; lParam still names 250, 50 inside the second window. The empty log thus shows
    // that the target is looked up by pt.
    msg.pt = POINT{900, 700};
    EXPECT_TRUE(m_app.PreTranslateMessage(&msg)) << "over the desktop the wheel is taken all the same";
    EXPECT_TRUE(PlayerAppLog().empty()) << "and never reaches the focus window";
}

TEST_F(PlayerAppTest, AWheelTurnOverTheDesktopReachesNoWindow)
{
    HWND hFocus = MakeTop(RECT{0, 0, 100, 100});
    SetFocus(hFocus);
    // The same rule as above, this time with injected input that travels through the queue and the
    // loop.
    CInputInjector::MoveMouse(900, 700);
    CInputInjector::Wheel(-120);
    PumpAll();
    EXPECT_TRUE(PlayerAppLog().empty());
}

TEST_F(PlayerAppTest, TheLoopStepOffersTheKitFirstAndNeverDispatchesTheIdleMessage)
{
    // Static, so that the lambda can count without a capture; set to 0 again in case the test runs
    // more than once in a process.
    static int s_nKitOffers = 0;
    s_nKitOffers = 0;
    m_app.SetKitPreTranslator([](MSG* pMsg, HWND) {
        ++s_nKitOffers;
        return pMsg->wParam == 1;
    });
    HWND hWnd = MakeTop(RECT{0, 0, 100, 100});
    // The kit takes messages with wParam 1 and would leave this one, which has 0. Its absence from
    // the log therefore comes from the loop itself.
    PostMessageW(hWnd, WM_KICKIDLE, 0, 0);
    PostMessageW(hWnd, WM_USER, 1, 0);
    PostMessageW(hWnd, WM_USER, 2, 0);
    PumpAll();
    ASSERT_EQ(PlayerAppLog().size(), 1u) << "only the message the kit left";
    EXPECT_EQ(PlayerAppLog()[0].nMessage, WM_USER);
    // A lower bound, as the loop may offer the kit other messages besides the two WM_USER ones.
    EXPECT_GE(s_nKitOffers, 2);
}

TEST_F(PlayerAppTest, TheLoopEndsInTheShutdownOnceTheMainWindowIsGone)
{
    HWND hMain = MakeTop(RECT{0, 0, 100, 100});
    m_app.SetMainWindow(hMain);
    // The flag alone does not end the loop: the next step still dispatches, because the main
    // window exists.
    m_services.m_bShuttingDown = true;
    PostMessageW(hMain, WM_USER, 1, 0);
    EXPECT_TRUE(m_app.PumpMessage()) << "the main window still stands";
    EXPECT_EQ(PlayerAppLog().size(), 1u);

    DestroyWindow(hMain);
    // The destroyed window leaves the list, so TearDown does not destroy it again.
    m_ahWnd.clear();
    HWND hOther = MakeTop(RECT{0, 0, 100, 100});
    PostMessageW(hOther, WM_USER, 2, 0);
    EXPECT_FALSE(m_app.PumpMessage());
    EXPECT_EQ(PlayerAppLog().size(), 1u) << "nothing more is fetched";

    m_services.m_bShuttingDown = false;
    // The message posted before the refused step is still queued, so it is dispatched now and the
    // log grows from 1 to 2.
    EXPECT_TRUE(m_app.PumpMessage()) << "without a shutdown the loop goes on";
    EXPECT_EQ(PlayerAppLog().size(), 2u);
}

TEST_F(PlayerAppTest, AltAndShiftF10DriveTheMenuBar)
{
    HWND hWnd = MakeTop(RECT{0, 0, 100, 100});
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlayerAppTestProc;
    // The test registers the kit's menu class itself, so that a plain window can stand in for an
    // open menu.
    wc.lpszClassName = kVantrelMenuClass;
    RegisterClassW(&wc);
    HWND hMenu = MakeTop(RECT{200, 0, 300, 100}, kVantrelMenuClass);

    struct SCase {
        HWND hWnd;
        UINT nMessage;
        WPARAM nKey;
        bool bShift;
        bool bMainUi;
        bool bTaken;
        std::vector<std::string> astrCalls;
        const char* szWhy;
    };
    // The menu window exists during all the cases; the first and fourth differ only in the window
    // addressed, so that is what decides. The Alt press shows that a service can be called
    // although the message goes on.
    const SCase kCases[] = {
        {hWnd, WM_SYSKEYUP, VK_MENU, false, true, true, {"toggle"}, "Alt released toggles the menu bar"},
        {hWnd, WM_SYSKEYUP, VK_F10, true, true, true, {"toggle"}, "Shift+F10 too"},
        {hWnd, WM_SYSKEYUP, VK_F10, false, true, false, {}, "F10 alone goes on"},
        {hMenu, WM_SYSKEYUP, VK_MENU, false, true, false, {}, "an open kit menu gets the key"},
        {hWnd, WM_SYSKEYUP, VK_MENU, false, false, false, {}, "no main window: the key goes on"},
        {hWnd, WM_SYSKEYDOWN, VK_MENU, false, true, false, {"cues"}, "Alt pressed shows the cues and goes on"},
        {hWnd, WM_KEYDOWN, 'S', false, true, true, {}, "a shortcut takes its key"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_services.m_astrCalls.clear();
        m_services.m_bMainUi = c.bMainUi;
        // Shift is set for each case, pressed or released, so that no case inherits it from the
        // one before.
        CInputInjector::Key(VK_SHIFT, c.bShift ? EKeyAction::Press : EKeyAction::Release);
        DispatchWaiting(); // the key state follows the messages read
        MSG msg{c.hWnd, c.nMessage, c.nKey, 0, 0, {}};
        EXPECT_EQ(m_app.PreTranslateMessage(&msg), c.bTaken);
        EXPECT_EQ(m_services.m_astrCalls, c.astrCalls);
    }
    // Leaves Shift up. The menu window is destroyed before its class is unregistered, as the class
    // cannot go while it has a window.
    CInputInjector::Key(VK_SHIFT, EKeyAction::Release);
    DestroyWindow(hMenu);
    UnregisterClassW(kVantrelMenuClass, nullptr);
}

TEST_F(PlayerAppTest, AppCommandsAndMouseActivityReachTheirServices)
{
    // The services double accepts lParam 7 and nothing else, so 8 stands for a command that nobody
    // handles.
    MSG msg{nullptr, WM_APPCOMMAND, 0, 7, 0, {}};
    EXPECT_TRUE(m_app.PreTranslateMessage(&msg)) << "a command the helper maps";
    msg.lParam = 8;
    EXPECT_FALSE(m_app.PreTranslateMessage(&msg));

    for (UINT nMessage : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_XBUTTONDBLCLK}) {
        msg.message = nMessage;
        EXPECT_FALSE(m_app.PreTranslateMessage(&msg)) << "mouse messages go on";
    }
    // A move is reported as mere movement, a press or double click as a user action. The two
    // application commands above left no entry.
    EXPECT_EQ(m_services.m_astrCalls, (std::vector<std::string>{"move", "action", "action"}));

    m_app.SetServices(nullptr);
    msg.message = WM_APPCOMMAND;
    msg.lParam = 7;
    // The same command was taken at the start of the test, so the refusal comes from the services
    // being null.
    EXPECT_FALSE(m_app.PreTranslateMessage(&msg)) << "without the helper the command goes on";
}
