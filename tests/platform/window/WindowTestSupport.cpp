/*
 * Implements the window tests' fixture on two process-wide lists: the message log that the class
 * procedure fills, and the handles MakeWindow created. SetUp registers the class, and TearDown
 * destroys the windows, empties the queue and then unregisters it.
 */
#include "WindowTestSupport.h"

#include <algorithm>

namespace {

// Static storage, because the window procedure is a free function that knows no fixture object.
std::vector<SRecorded>& RecordedLog()
{
    static std::vector<SRecorded> s_aLog;
    return s_aLog;
}

std::vector<HWND>& Made()
{
    static std::vector<HWND> s_ahMade;
    return s_ahMade;
}

LRESULT RecordingWindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Logged before the default handling, so messages sent from within it come after their cause.
    RecordedLog().push_back(SRecorded{hWnd, nMessage});
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

} // namespace

void CWindowTest::SetUp()
{
    CHalvoraTest::SetUp();
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecordingWindowProc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = kClassName;
    ASSERT_NE(RegisterClassW(&wc), 0);
    ClearRecorded();
}

void CWindowTest::TearDown()
{
    // Windows must go before the class, which cannot be unregistered while one exists. Handles a
    // test already destroyed are passed too.
    for (HWND hWnd : Made())
        DestroyWindow(hWnd);
    Made().clear();
    DrainQueue();
    EXPECT_TRUE(UnregisterClassW(kClassName, nullptr)) << "a test left a window of the test class";
    CHalvoraTest::TearDown();
}

HWND CWindowTest::MakeWindow(DWORD dwStyle, HWND hParent, DWORD dwExStyle)
{
    HWND hWnd = CreateWindowExW(dwExStyle, kClassName, u"test", dwStyle, 10, 20, 300, 200, hParent, nullptr, nullptr,
                                nullptr);
    EXPECT_NE(hWnd, nullptr);
    Made().push_back(hWnd);
    return hWnd;
}

std::vector<SRecorded> CWindowTest::Recorded(const std::vector<UINT>& anWanted) const
{
    std::vector<SRecorded> aOut;
    for (const auto& rec : RecordedLog()) {
        if (std::find(anWanted.begin(), anWanted.end(), rec.nMessage) != anWanted.end())
            aOut.push_back(rec);
    }
    return aOut;
}

void CWindowTest::ClearRecorded()
{
    RecordedLog().clear();
}

void CWindowTest::DrainQueue()
{
    MSG msg;
    for (HWND hWnd : Made())
        ValidateRect(hWnd, nullptr);
    // WM_PAINT keeps coming back while a window has an update area, so without ValidateRect this
    // loop would not end.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_PAINT)
            ValidateRect(msg.hwnd, nullptr);
    }
}
