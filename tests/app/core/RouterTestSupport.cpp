/*
 * Sets up and removes the windows and the core that the router tests run on. A command sent to a
 * test window is looked up by handle in one shared map, logged under that window's number and
 * answered by the function stored for it. The window procedures are free functions, so they reach
 * the running fixture's log through a global pointer that SetUp sets and TearDown clears.
 */
#include "RouterTestSupport.h"

#include "app/core/Router.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

constexpr const char16_t* kRouterTestClass = u"Halvora Router Test";
constexpr const char16_t* kRouterTestFrameClass = u"Halvora Router Test Frame";

struct SRouterTestWindow {
    int nNumber = 0;
    std::function<LRESULT(int, intptr_t)> fnAnswer;
};

// Keyed by handle and shared by the window procedure and the fixture. Indexing with a new handle
// creates an entry with number 0 and no answer function.
std::map<HWND, SRouterTestWindow>& RouterTestWindows()
{
    static std::map<HWND, SRouterTestWindow> s_map;
    return s_map;
}

CRouterTestLog* g_pRouterTestLog = nullptr;

LRESULT RouterTestWindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_HVCOMMAND) {
        const auto it = RouterTestWindows().find(hWnd);
        // A window gets its first messages inside CreateWindowExW, before MakeWindow has entered
        // it here. A command for an unlisted handle is answered 0 and not logged.
        if (it == RouterTestWindows().end())
            return 0;
        const int nCode = static_cast<int>(wParam);
        if (g_pRouterTestLog)
            g_pRouterTestLog->push_back("window " + std::to_string(it->second.nNumber) + " " + std::to_string(nCode));
        // Runs a copy, so an answer that calls SetAnswer for its own window does not destroy the
        // function being executed.
        auto fnAnswer = it->second.fnAnswer;
        return fnAnswer ? fnAnswer(nCode, static_cast<intptr_t>(lParam)) : 0;
    }
    if (nMessage == WM_USER + 8 && g_pRouterTestLog) {
        const auto it = RouterTestWindows().find(hWnd);
        const int nNumber = it == RouterTestWindows().end() ? 0 : it->second.nNumber;
        g_pRouterTestLog->push_back("window " + std::to_string(nNumber) + " track changed");
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

LRESULT RouterTestFrameProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_HVCOMMAND_RECORD)
        return RunHVCommandRecord(wParam, lParam);
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

} // namespace

void CRouterTest::SetUp()
{
    CHalvoraTest::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = RouterTestWindowProc;
    wc.lpszClassName = kRouterTestClass;
    RegisterClassW(&wc);
    wc.lpfnWndProc = RouterTestFrameProc;
    wc.lpszClassName = kRouterTestFrameClass;
    RegisterClassW(&wc);
    g_pRouterTestLog = &m_log;
    // Router() dereferences the core's router, so the core must be created before the services are
    // set.
    g_pCore.Reset(new CRouterTestCore);
    g_pCore->Create();
    Router().SetServices(&m_services);
    m_hFrame = CreateWindowExW(0, kRouterTestFrameClass, u"frame", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(m_hFrame, nullptr);
    SetCommandFrameWindow(m_hFrame);
    SetShutdownStarted(false);
}

void CRouterTest::TearDown()
{
    SetCommandFrameWindow(nullptr);
    SetShutdownStarted(false);
    DestroyHVCore();
    // Newest first, so a child made after its parent is destroyed through its own handle, not
    // along with the parent.
    for (auto it = m_ahWindows.rbegin(); it != m_ahWindows.rend(); ++it)
        DestroyWindow(*it);
    DestroyWindow(m_hFrame);
    // Messages still queued are dispatched while the map and the log pointer are valid. The
    // classes are unregistered last because that fails while a window of the class exists.
    Pump();
    RouterTestWindows().clear();
    g_pRouterTestLog = nullptr;
    UnregisterClassW(kRouterTestClass, nullptr);
    UnregisterClassW(kRouterTestFrameClass, nullptr);
    CHalvoraTest::TearDown();
}

HWND CRouterTest::MakeWindow(int nNumber, bool bVisible, HWND hParent, bool bRegister)
{
    const DWORD dwStyle = (hParent ? WS_CHILD : WS_POPUP) | (bVisible ? WS_VISIBLE : 0);
    HWND hWnd = CreateWindowExW(0, kRouterTestClass, u"", dwStyle, 0, 0, 10, 10, hParent, nullptr, nullptr, nullptr);
    EXPECT_NE(hWnd, nullptr);
    m_ahWindows.push_back(hWnd);
    RouterTestWindows()[hWnd].nNumber = nNumber;
    if (bRegister)
        Router().RegisterWindow(hWnd);
    return hWnd;
}

void CRouterTest::SetAnswer(HWND hWnd, std::function<LRESULT(int, intptr_t)> fnAnswer)
{
    RouterTestWindows()[hWnd].fnAnswer = std::move(fnAnswer);
}

void CRouterTest::Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
