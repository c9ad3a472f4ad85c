/*
 * Checks the SDL window backend against a virtual X server, from window pixels to input,
 * clipboard, monitors and cursors. The fixture installs a fresh backend for a test and takes it
 * out afterwards, while the server is shared by the suite. Painted windows use PaintProc, which
 * fills two colours and records chosen messages in a shared list, so a test can push an SDL event,
 * pump messages and read what arrived. Results that reach the display later are awaited with
 * PumpMessagesUntil. The last tests cover starting, key mapping and window flags and install no
 * backend.
 */
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "DisplayTestSupport.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/Region.h"
#include "platform/window/Compositor.h"
#include "platform/window/Cursor.h"
#include "platform/window/DesktopDrop.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "platform/window/sdl/SdlBackend.h"
#include "platform/window/sdl/SdlHandles.h"
#include "platform/window/sdl/SdlKeys.h"
#include "platform/window/sdl/SdlWindowKind.h"
#include "platform/window/WindowDC.h"
#include "platform/window/WindowManager.h"
#include "platform/window/WindowRegion.h"
#include "WindowTestSupport.h"

namespace {

constexpr COLORREF kLeftColour = RGB(220, 30, 30);
constexpr COLORREF kRightColour = RGB(30, 60, 200);
constexpr const char16_t* kPaintClass = u"Halvora SDL Test Window";

// COLORREF keeps red in its low byte, while the pixels compared here are 0xRRGGBB, so the outer
// bytes swap: RGB(220, 30, 30) is stored as 0x1E1EDC and comes out as 0xDC1E1E.
uint32_t RgbOf(COLORREF cr)
{
    return (GetRValue(cr) << 16) | (GetGValue(cr) << 8) | GetBValue(cr);
}

struct SInput {
    HWND hWnd;
    UINT nMessage;
    WPARAM wParam;
    LPARAM lParam;
};

// Filled by PaintProc on the thread that dispatches messages and read by the tests on that same
// thread, so it has no lock. It outlives a test, which is why SetUp clears it.
std::vector<SInput>& Inputs()
{
    static std::vector<SInput> s_aInputs;
    return s_aInputs;
}

// Milliseconds a window takes over a new size, as a busy program does.
int& SizeDelayMs()
{
    static int s_nDelayMs = 0;
    return s_nDelayMs;
}

// The client area's left half in one colour, the right half in another.
LRESULT PaintProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hWnd, &ps);
        RECT rc;
        GetClientRect(hWnd, &rc);
        RECT rcLeft = rc, rcRight = rc;
        // A client width of 200 gives the left colour x 0 to 99 and the right colour x 100 to 199,
        // since a rectangle's right edge is exclusive.
        rcLeft.right = rcRight.left = rc.right / 2;
        HBRUSH hLeft = CreateSolidBrush(kLeftColour), hRight = CreateSolidBrush(kRightColour);
        FillRect(hdc, &rcLeft, hLeft);
        FillRect(hdc, &rcRight, hRight);
        DeleteObject(hLeft);
        DeleteObject(hRight);
        // EndPaint pairs with BeginPaint, which validates the update region; without the pair
        // WM_PAINT would keep coming and a pump would not run dry.
        EndPaint(hWnd, &ps);
        return 0;
    }
    if (nMessage == WM_SIZE && SizeDelayMs() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(SizeDelayMs()));
    // Recording does not consume the message: it still goes to DefWindowProcW, which the close
    // test needs to turn SC_CLOSE into WM_CLOSE. Button-up and key-up are not recorded, so a
    // pushed press and release leave one entry for the press.
    if (nMessage == WM_LBUTTONDOWN || nMessage == WM_KEYDOWN || nMessage == WM_CHAR || nMessage == WM_SYSCOMMAND)
        Inputs().push_back(SInput{hWnd, nMessage, wParam, lParam});
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

class SdlBackendThreadTest : public CWindowTest {
protected:
    // One server serves the whole suite. A null result is not reported here but by the assertion
    // in SetUp, with the reason left in s_strWhy.
    static void SetUpTestSuite() { s_spXvfb = CXvfbServer::StartForSuite(s_strWhy); }
    static void TearDownTestSuite() { s_spXvfb.reset(); }

    void SetUp() override
    {
        CWindowTest::SetUp();
        // A machine without Xvfb skips the test, whereas an installed Xvfb that did not start
        // fails it. Either way GoogleTest still calls TearDown, with m_pBackend null.
        if (!CXvfbServer::IsInstalled())
            GTEST_SKIP() << "Xvfb is not installed; the SDL backend test needs it";
        ASSERT_NE(s_spXvfb, nullptr) << s_strWhy;
        CWString strError;
        std::unique_ptr<IWindowBackend> spBackend = CreateSdlBackend(strError);
        ASSERT_NE(spBackend, nullptr) << strError.ToUtf8();
        // The raw pointer is taken before ownership moves to the window manager on the next line.
        // The cast relies on CreateSdlBackend making a CSdlBackend.
        m_pBackend = static_cast<CSdlBackend*>(spBackend.get());
        CWindowManager::Get().InstallBackend(std::move(spBackend));
        WNDCLASSW wc{};
        wc.lpfnWndProc = PaintProc;
        wc.lpszClassName = kPaintClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
        Inputs().clear();
    }

    void TearDown() override
    {
        // Windows go first, while their backend and class still exist; then the backend is
        // removed, and the class last, because a class with living windows cannot be unregistered.
        // The list may hold a handle whose window is already gone, as after the close test.
        for (HWND hWnd : m_ahWindows)
            DestroyWindow(hWnd);
        if (m_pBackend)
            CWindowManager::Get().InstallBackend(nullptr);
        UnregisterClassW(kPaintClass, nullptr);
        CWindowTest::TearDown();
    }

    // Adds WS_VISIBLE to the given style and lists the window for TearDown. UpdateWindow sends
    // WM_PAINT directly, so the two colours are painted before the handle is returned.
    HWND MakePaintedWindow(DWORD dwStyle, int x, int y, int nWidth, int nHeight)
    {
        HWND hWnd = CreateWindowExW(0, kPaintClass, u"SDL test", dwStyle | WS_VISIBLE, x, y, nWidth, nHeight, nullptr,
                                    nullptr, nullptr, nullptr);
        EXPECT_NE(hWnd, nullptr);
        m_ahWindows.push_back(hWnd);
        UpdateWindow(hWnd);
        return hWnd;
    }

    // At chosen client points: the compositor's pixel is the painted colour and the X
    // server shows the same pixel there.
    void ExpectShownAsComposited(HWND hWnd)
    {
        // The image carries two screen rectangles, the window's and the client area's. Their
        // difference places the client area inside the surface, which covers the whole window.
        SWindowImage image;
        ASSERT_TRUE(CCompositor::Get().GetWindowImage(hWnd, image));
        ASSERT_NE(image.spSurface, nullptr);
        const int nClientWidth = image.rcClientScreen.right - image.rcClientScreen.left;
        const int nClientHeight = image.rcClientScreen.bottom - image.rcClientScreen.top;
        const struct {
            POINT pt;
            COLORREF cr;
        } kPoints[] = {{{10, 10}, kLeftColour}, {{nClientWidth - 10, nClientHeight - 10}, kRightColour}};
        for (const auto& point : kPoints) {
            // For the borderless popup at (50, 60) both rectangles start at the same corner, so
            // client point (10, 10) is surface pixel (10, 10) and screen pixel (60, 70). With a
            // frame the surface position shifts by the frame's left and top.
            const int xWindow = image.rcClientScreen.left - image.rcScreen.left + point.pt.x;
            const int yWindow = image.rcClientScreen.top - image.rcScreen.top + point.pt.y;
            uint32_t nComposited;
            {
                // The lock covers just this read and ends with the block, before messages are
                // pumped below. The mask drops the alpha byte, which the screen value does not
                // have.
                std::lock_guard lock(image.spSurface->Mutex());
                nComposited = image.spSurface->GetPixel(xWindow, yWindow) & 0xFFFFFF;
            }
            EXPECT_EQ(nComposited, RgbOf(point.cr));
            const int xScreen = image.rcClientScreen.left + point.pt.x;
            const int yScreen = image.rcClientScreen.top + point.pt.y;
            uint32_t nShown = 0;
            // The display follows later than the compositor, so the point is read again until it
            // matches. nShown keeps the last value read for the failure message.
            EXPECT_TRUE(PumpMessagesUntil([&] {
                return ReadScreenPixel(xScreen, yScreen, nShown) && nShown == nComposited;
            })) << std::hex
                << "screen shows 0x" << nShown << " at " << std::dec << xScreen << "," << yScreen << ", composited 0x"
                << std::hex << nComposited;
        }
    }

    HWND ShownPopup()
    {
        HWND hWnd = MakePaintedWindow(WS_POPUP, 40, 50, 200, 120);
        // The SDL window may come into being after CreateWindowExW returns, and an id of 0 means
        // there is none yet. Tests need the id to address their pushed events.
        EXPECT_TRUE(PumpMessagesUntil([&] { return m_pBackend->SdlWindowId(hWnd) != 0; }));
        SetForegroundWindow(hWnd);
        // Keyboard input goes to the focused window, so without this the pushed keys and text
        // would have no receiver.
        SetFocus(hWnd);
        return hWnd;
    }

    // Not owned: the window manager holds the backend, and this pointer is good until TearDown
    // installs nullptr.
    CSdlBackend* m_pBackend = nullptr;
    std::vector<HWND> m_ahWindows;

    static inline std::unique_ptr<CXvfbServer> s_spXvfb;
    static inline std::string s_strWhy;
};

// Xlib's default handler for a protocol error exits the process, which would end the whole test
// run and not just this test.
TEST_F(SdlBackendThreadTest, AnXErrorAboutAWindowThatIsGoneDoesNotEndTheProgram)
{
    EXPECT_TRUE(SendEventToAMissingWindow());
}

TEST_F(SdlBackendThreadTest, ShowsBorderlessAndFramedWindowsWithTheCompositorsPixels)
{
    // The popup spans x 50 to 249 and the framed window starts at x 400, so neither covers the
    // points sampled on the other.
    const HWND hPopup = MakePaintedWindow(WS_POPUP, 50, 60, 200, 100);
    const HWND hFramed = MakePaintedWindow(WS_OVERLAPPEDWINDOW, 400, 200, 300, 220);
    {
        SCOPED_TRACE("borderless: the whole window rectangle");
        ExpectShownAsComposited(hPopup);
    }
    {
        SCOPED_TRACE("framed by the desktop: the client area at its place");
        ExpectShownAsComposited(hFramed);
    }
}

// Two boxes put on a shown window from another thread, far apart (the player bar's two
// analysers), both reach the display in their colours; the pixels beside them stay.
TEST_F(SdlBackendThreadTest, BoxesPutApartFromAnotherThreadReachTheDisplay)
{
    const HWND hPopup = MakePaintedWindow(WS_POPUP, 50, 60, 200, 100);
    ExpectShownAsComposited(hPopup);
    constexpr uint32_t kBoxArgb = 0xFF123456;
    // Both blocks point at this one buffer, so it has to outlive the call that puts them.
    const std::vector<uint32_t> anBox(20 * 10, kBoxArgb);
    // The first box covers client x 5 to 24 and y 5 to 14, the second x 170 to 189 and y 80 to 89.
    // The checks below use the outermost pixels of these ranges and their direct neighbours.
    const SWindowPixels aBlocks[] = {{POINT{5, 5}, 20, 10, anBox.data()}, {POINT{170, 80}, 20, 10, anBox.data()}};
    bool bPut = false;
    // The join holds this thread while the other one works, so PutWindowPixels has to finish
    // without messages being pumped here. It also makes bPut fit to read afterwards.
    std::thread([&] { bPut = PutWindowPixels(hPopup, aBlocks); }).join();
    ASSERT_TRUE(bPut);
    // A failed read becomes 0xFFFFFFFF, which no 0xRRGGBB colour equals, so it cannot pass for a
    // match.
    const auto Shown = [&](int x, int y) {
        POINT pt{x, y};
        ClientToScreen(hPopup, &pt);
        uint32_t nShown = 0;
        return ReadScreenPixel(pt.x, pt.y, nShown) ? nShown : 0xFFFFFFFFU;
    };
    // Both boxes must be there in the same round. (189, 89) is the second box's last pixel, so a
    // box cut short by one column or row would not pass.
    EXPECT_TRUE(PumpMessagesUntil([&] { return Shown(5, 5) == 0x123456 && Shown(189, 89) == 0x123456; }));
    EXPECT_EQ(RgbOf(kLeftColour), Shown(4, 5)) << "left of the first box";
    EXPECT_EQ(RgbOf(kRightColour), Shown(190, 89)) << "right of the second box";
}

// A menu is no ordinary window to the desktop: unmanaged, a popup menu, transient for its owner,
// so that no window manager stacks it below the owner.
TEST_F(SdlBackendThreadTest, AMenuIsShownAsAPopupMenuTransientForItsOwner)
{
    const HWND hOwner = MakePaintedWindow(WS_POPUP, 40, 50, 300, 200);
    const HWND hMenu = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPaintClass, u"", WS_POPUP | WS_VISIBLE, 60,
                                       70, 120, 80, hOwner, nullptr, nullptr, nullptr);
    ASSERT_NE(hMenu, nullptr);
    // Put at the front so that TearDown destroys the menu before its owner; destroying an owner
    // takes its owned windows with it.
    m_ahWindows.insert(m_ahWindows.begin(), hMenu);
    UpdateWindow(hMenu);
    ExpectShownAsComposited(hMenu);

    SX11WindowKind owner, menu;
    // The X windows are looked up by their screen rectangles, which must therefore match the
    // creation sizes: 40 + 300 gives 340 for the owner's right edge, 60 + 120 gives 180 for the
    // menu's.
    ASSERT_TRUE(PumpMessagesUntil([&] {
        return ReadX11WindowKind(RECT{40, 50, 340, 250}, owner) && ReadX11WindowKind(RECT{60, 70, 180, 150}, menu);
    }));
    EXPECT_FALSE(owner.bOverrideRedirect);
    EXPECT_EQ(owner.strType, "_NET_WM_WINDOW_TYPE_NORMAL");
    // Override-redirect tells the X server to leave the window manager out of mapping and placing
    // the window, so the menu appears exactly where it was put.
    EXPECT_TRUE(menu.bOverrideRedirect);
    EXPECT_EQ(menu.strType, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
    EXPECT_EQ(menu.nTransientFor, owner.nWindow);
}

// A round window (the middle-click scroll mark) shows round: the desktop shows through its
// corners, and its whole rectangle comes back when the region goes.
TEST_F(SdlBackendThreadTest, AWindowWithARegionShowsOnlyItsShape)
{
    const HWND hPopup = MakePaintedWindow(WS_POPUP, 50, 60, 200, 100);
    ExpectShownAsComposited(hPopup);
    const auto Shown = [](int x, int y) {
        uint32_t nShown = 0;
        return ReadScreenPixel(x, y, nShown) ? nShown : 0xFFFFFFFFU;
    };
    // (20, 20) lies outside the popup, which begins at (50, 60). The desktop's colour must differ
    // from the left colour, or the wait for the corner to change would pass without any shaping.
    const uint32_t nDesktop = Shown(20, 20);
    ASSERT_NE(RgbOf(kLeftColour), nDesktop);
    ASSERT_EQ(RgbOf(kLeftColour), Shown(52, 62));

    // On success the window system owns the region, so it is not deleted here. Screen point (52,
    // 62) is client (2, 2); measured from the centre (100, 50) it gives 0.98² + 0.96², about 1.88,
    // and anything above 1 lies outside the ellipse.
    ASSERT_TRUE(SetWindowRgn(hPopup, CreateEllipticRgn(0, 0, 200, 100), TRUE));
    EXPECT_TRUE(PumpMessagesUntil([&] { return Shown(52, 62) == nDesktop; })) << "the corner shows the desktop";
    // Screen (100, 110) is client (50, 50) and (200, 110) is client (150, 50): one point in each
    // colour, both halfway from the centre to the edge.
    EXPECT_EQ(RgbOf(kLeftColour), Shown(100, 110)) << "inside the ellipse";
    EXPECT_EQ(RgbOf(kRightColour), Shown(200, 110));

    ASSERT_TRUE(SetWindowRgn(hPopup, nullptr, TRUE));
    EXPECT_TRUE(PumpMessagesUntil([&] { return Shown(52, 62) == RgbOf(kLeftColour); }));
}

TEST_F(SdlBackendThreadTest, MovingAWindowMovesItsPixelsOnTheDisplay)
{
    const HWND hPopup = MakePaintedWindow(WS_POPUP, 50, 60, 200, 100);
    ExpectShownAsComposited(hPopup);
    // SWP_NOSIZE makes the two zeros for width and height ignored, so the window keeps its 200 by
    // 100.
    SetWindowPos(hPopup, nullptr, 300, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(hPopup);
    ExpectShownAsComposited(hPopup);
    // Read after the second comparison has pumped messages, so a move notice coming back from the
    // display has had a chance to change the rectangle.
    RECT rc;
    GetWindowRect(hPopup, &rc);
    EXPECT_EQ(rc.left, 300) << "our own move did not come back as a user's move elsewhere";
    EXPECT_EQ(rc.top, 400);
}

TEST_F(SdlBackendThreadTest, SdlMouseAndKeyEventsArriveAsOurInput)
{
    const HWND hWnd = ShownPopup();
    const uint32_t nId = m_pBackend->SdlWindowId(hWnd);
    ASSERT_TRUE(PushSdlLeftButton(nId, 30, 40, true));
    ASSERT_TRUE(PushSdlLeftButton(nId, 30, 40, false));
    ASSERT_TRUE(PumpMessagesUntil([] {
        // The scan waits for the press, but the checks below take the first entry, so another
        // recorded message arriving ahead of it fails the test.
        for (const auto& input : Inputs())
            if (input.nMessage == WM_LBUTTONDOWN)
                return true;
        return false;
    }));
    EXPECT_EQ(Inputs().front().hWnd, hWnd);
    EXPECT_EQ(GET_X_LPARAM(Inputs().front().lParam), 30) << "window-relative SDL coordinates, client here";
    EXPECT_EQ(GET_Y_LPARAM(Inputs().front().lParam), 40);

    // Drops the mouse entry so that the first entry below can be the key.
    Inputs().clear();
    ASSERT_TRUE(PushSdlKey(nId, SDL_SCANCODE_F5, SDLK_F5, true));
    ASSERT_TRUE(PushSdlKey(nId, SDL_SCANCODE_F5, SDLK_F5, false));
    ASSERT_TRUE(PumpMessagesUntil([] { return !Inputs().empty(); }));
    EXPECT_EQ(Inputs().front().nMessage, static_cast<UINT>(WM_KEYDOWN));
    // The function keys' virtual codes are consecutive, so F5 is VK_F1 plus 4.
    EXPECT_EQ(Inputs().front().wParam, static_cast<WPARAM>(VK_F1 + 4)) << "F5";
}

TEST_F(SdlBackendThreadTest, TextInputTypesOnlyWhatNoKeyTyped)
{
    const HWND hWnd = ShownPopup();
    const uint32_t nId = m_pBackend->SdlWindowId(hWnd);
    ASSERT_TRUE(PushSdlText(nId, "a"));
    // These two UTF-8 bytes are the one character U+00E9, which fits a single UTF-16 unit and so
    // arrives as one WM_CHAR of 0xE9.
    ASSERT_TRUE(PushSdlText(nId, "\xC3\xA9"));
    ASSERT_TRUE(PumpMessagesUntil([] { return !Inputs().empty(); }));
    // A condition that stays false pumps for the full 100 ms, giving an unwanted second character
    // time to arrive; counting at once could miss it.
    PumpMessagesUntil([] { return false; }, 100);
    ASSERT_EQ(Inputs().size(), 1u) << "the key of \"a\" types it; text input only brings the rest";
    EXPECT_EQ(Inputs()[0].nMessage, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(Inputs()[0].wParam, static_cast<WPARAM>(0xE9));
}

TEST_F(SdlBackendThreadTest, ACharacterBeyondTheBmpIsTypedAsItsTwoUnits)
{
    const HWND hWnd = ShownPopup();
    // The four bytes are U+1F3B5. Less 0x10000 that is 0xF3B5: its upper ten bits, 0x3C, make the
    // high surrogate 0xD83C, and its lower ten, 0x3B5, the low surrogate 0xDFB5. The high one must
    // come first.
    ASSERT_TRUE(PushSdlText(m_pBackend->SdlWindowId(hWnd), "\xF0\x9F\x8E\xB5"));
    ASSERT_TRUE(PumpMessagesUntil([] { return Inputs().size() >= 2; }));
    EXPECT_EQ(Inputs()[0].nMessage, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(Inputs()[0].wParam, static_cast<WPARAM>(0xD83C));
    EXPECT_EQ(Inputs()[1].nMessage, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(Inputs()[1].wParam, static_cast<WPARAM>(0xDFB5));
}

TEST_F(SdlBackendThreadTest, FilesDroppedFromTheDesktopArriveAsOneDrop)
{
    const HWND hWnd = ShownPopup();
    const uint32_t nId = m_pBackend->SdlWindowId(hWnd);
    std::vector<SDesktopDrop> aDrops;
    SetDesktopDropReceiver([&aDrops](const SDesktopDrop& drop) { aDrops.push_back(drop); });
    // The files travel as separate events between a begin and a complete event, and are expected
    // as one drop with the names in pushed order.
    ASSERT_TRUE(PushSdlDrop(nId, SDL_DROPBEGIN, nullptr));
    ASSERT_TRUE(PushSdlDrop(nId, SDL_DROPFILE, "/music/one.mp3"));
    ASSERT_TRUE(PushSdlDrop(nId, SDL_DROPFILE, "/music/caf\xC3\xA9.flac"));
    ASSERT_TRUE(PushSdlDrop(nId, SDL_DROPCOMPLETE, nullptr));
    const bool bArrived = PumpMessagesUntil([&aDrops] { return !aDrops.empty(); });
    // The receiver refers to the local aDrops, so it is removed before any assertion can leave the
    // function. That is why the wait's result is kept in bArrived and asserted afterwards.
    SetDesktopDropReceiver({});
    ASSERT_TRUE(bArrived);
    ASSERT_EQ(1u, aDrops.size());
    EXPECT_EQ((std::vector<CWString>{u"/music/one.mp3", u"/music/caf\u00E9.flac"}), aDrops[0].aFiles);
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    const POINT pt = aDrops[0].ptScreen;
    EXPECT_TRUE(pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom)
        << "the drop lands in the window dropped on";
}

TEST_F(SdlBackendThreadTest, TheUserMovingOrClosingTheFrameReachesTheWindow)
{
    const HWND hWnd = ShownPopup();
    const uint32_t nId = m_pBackend->SdlWindowId(hWnd);
    // The last two numbers are the new position. The width check afterwards catches a left edge
    // that moved while the right one stayed.
    ASSERT_TRUE(PushSdlWindowEvent(nId, SDL_WINDOWEVENT_MOVED, 150, 170));
    RECT rc{};
    EXPECT_TRUE(PumpMessagesUntil([&] { return GetWindowRect(hWnd, &rc) && rc.left == 150 && rc.top == 170; }));
    EXPECT_EQ(rc.right - rc.left, 200) << "moved, not resized";

    ASSERT_TRUE(PushSdlWindowEvent(nId, SDL_WINDOWEVENT_CLOSE, 0, 0));
    EXPECT_TRUE(PumpMessagesUntil([&] { return !IsWindow(hWnd); })) << "SC_CLOSE, then WM_CLOSE's default";
    ASSERT_FALSE(Inputs().empty());
    // The last recorded entry is the close command, as WM_CLOSE itself is not recorded. The system
    // uses the low four bits of a WM_SYSCOMMAND wParam, hence the mask.
    EXPECT_EQ(Inputs().back().nMessage, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(Inputs().back().wParam & 0xFFF0, SC_CLOSE);
}

// The window manager sizes the window several times while the program is busy, and the program
// raises it meanwhile: the program follows to the last size and never sends an earlier one
// back to the window.
TEST_F(SdlBackendThreadTest, SizesGivenWhileTheProgramWasBusyEndAtTheLast)
{
    const HWND hWnd = MakePaintedWindow(WS_POPUP, 40, 50, 200, 120);
    ExpectShownAsComposited(hWnd);
    SX11WindowKind kind;
    ASSERT_TRUE(ReadX11WindowKind(RECT{40, 50, 240, 170}, kind));
    // Each size reaches the display before the program takes the first.
    for (int nWidth : {210, 220, 230, 240}) {
        // Resizes the X window directly, past the program, as a window manager would. No messages
        // are pumped in this loop, so the changes pile up unread.
        ASSERT_TRUE(ResizeX11Window(kind.nWindow, nWidth, 120));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    // The watch starts after the four resizes, so they are not among its widths; a width other
    // than 240 that it reports later was asked for by the program.
    CX11SizeWatch watch(kind.nWindow);
    // The program raises the window before it has taken a size.
    SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // From here on each WM_SIZE takes 100 ms in PaintProc, so handling one size leaves time for
    // others to be waiting.
    SizeDelayMs() = 100;
    RECT rc{};
    EXPECT_TRUE(PumpMessagesUntil([&] { return GetWindowRect(hWnd, &rc) && rc.right - rc.left == 240; }));
    (void)PumpMessagesUntil([] { return false; }, 500);
    std::string strWidths;
    bool bOnlyTheLast = true;
    // An empty list passes as well: the program need not send any size back. The widths are
    // collected so that a failure can show their sequence.
    for (int nWidth : watch.TakeWidths()) {
        strWidths += std::to_string(nWidth) + ' ';
        bOnlyTheLast = bOnlyTheLast && nWidth == 240;
    }
    EXPECT_TRUE(bOnlyTheLast) << "earlier sizes went back to the window: " << strWidths;
    // Both sides are compared, the X window's real size and the program's own rectangle, since
    // they could settle on different widths.
    SIZE size{};
    ASSERT_TRUE(ReadX11WindowSize(kind.nWindow, size));
    EXPECT_EQ(size.cx, 240);
    ASSERT_TRUE(GetWindowRect(hWnd, &rc));
    EXPECT_EQ(rc.right - rc.left, 240);
    // The delay is static and would otherwise slow the WM_SIZE handling of later tests.
    SizeDelayMs() = 0;
}

TEST_F(SdlBackendThreadTest, DesktopClipboardTextRoundTripsThroughTheDisplay)
{
    IWindowBackend& backend = *m_pBackend;
    // The accented letters lie outside ASCII, so a conversion that lost or doubled them would show
    // in the comparison.
    ASSERT_TRUE(backend.SetDesktopClipboardText(u"Halvora \u00E9t\u00E9"));
    CWString strText;
    ASSERT_TRUE(backend.GetDesktopClipboardText(strText));
    EXPECT_EQ(strText, u"Halvora \u00E9t\u00E9");
}

TEST_F(SdlBackendThreadTest, MonitorsComeFromTheDisplay)
{
    const std::vector<SMonitorDesc> aMonitors = m_pBackend->GetMonitors();
    ASSERT_EQ(aMonitors.size(), 1u);
    EXPECT_TRUE(aMonitors[0].bPrimary);
    // The size belongs to the virtual server's screen, so it has to change together with the
    // screen that server is started with.
    EXPECT_EQ(aMonitors[0].rcMonitor.right - aMonitors[0].rcMonitor.left, 1024);
    EXPECT_EQ(aMonitors[0].rcMonitor.bottom - aMonitors[0].rcMonitor.top, 768);
}

TEST_F(SdlBackendThreadTest, DisplayModesComeFromTheDisplayAndOnlyTheCurrentOneCanBeHad)
{
    SDisplayModeDesc current;
    ASSERT_TRUE(m_pBackend->GetCurrentDisplayMode(0, current));
    EXPECT_EQ(current.nWidth, 1024);
    EXPECT_EQ(current.nHeight, 768);
    const std::vector<SDisplayModeDesc> aModes = m_pBackend->GetDisplayModes(0);
    EXPECT_NE(std::find(aModes.begin(), aModes.end(), current), aModes.end()) << "the current mode is listed";
    EXPECT_TRUE(m_pBackend->SetDisplayMode(0, current));
    // Differs from the current mode in width alone, so the refusal of 640 by 768 comes from that
    // change.
    SDisplayModeDesc other = current;
    other.nWidth = 640;
    EXPECT_FALSE(m_pBackend->SetDisplayMode(0, other)) << "the desktop's mode is not ours to change";
    EXPECT_TRUE(m_pBackend->InhibitScreenSaver(true));
    EXPECT_TRUE(m_pBackend->InhibitScreenSaver(false));
}

TEST_F(SdlBackendThreadTest, TheCursorSetByAWindowIsTheDesktopsCursorOfThatShape)
{
    ShownPopup();
    // Each shape differs from the one before it, so a wait cannot pass on the cursor left by the
    // previous step.
    for (LPCWSTR pszId : {IDC_HAND, IDC_IBEAM, IDC_SIZEWE, IDC_WAIT, IDC_ARROW}) {
        const ECursorShape eShape = GetCursorShape(LoadCursorW(nullptr, pszId));
        SCOPED_TRACE(static_cast<int>(eShape));
        SetCursor(LoadCursorW(nullptr, pszId));
        EXPECT_TRUE(PumpMessagesUntil([&] { return m_pBackend->ShownCursorShape() == eShape; }));
    }
}

// A cursor the program draws itself (the middle-click scroll arrows) is what the desktop shows,
// pixel for pixel with its hot spot, and a standard shape takes its place again after it.
TEST_F(SdlBackendThreadTest, ACursorOfTheProgramsOwnIsShownWithItsPixelsAndHotSpot)
{
    const HWND hPopup = ShownPopup();
    ExpectShownAsComposited(hPopup);
    constexpr int kSide = 16;
    const auto spSurface = CGdiSurface::Create(kSide, kSide);
    ASSERT_TRUE(spSurface);
    {
        std::lock_guard lock(spSurface->Mutex());
        // A pixel is opaque where its column is less than its row: column 2 of row 10 is filled,
        // column 10 of row 2 is clear. The shape is not symmetric, so swapped axes would be
        // noticed.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                spSurface->Row(y)[x] = x < y ? 0xFF102030 : 0; // a black-blue triangle, the rest clear
        spSurface->MarkDirty();
    }
    const auto hCursor = reinterpret_cast<HCURSOR>(CreateIconFromSurface(*spSurface, 3, 12, false));
    ASSERT_NE(hCursor, nullptr);
    SetCursor(hCursor);
    EXPECT_TRUE(PumpMessagesUntil([&] { return m_pBackend->ShownCursorShape() == ECursorShape::Custom; }));
    SX11Cursor shown;
    // (100, 100) lies inside the popup, which spans x 40 to 239 and y 50 to 169, so the window's
    // own cursor applies there.
    ASSERT_TRUE(ReadX11CursorAt(100, 100, shown));
    ASSERT_EQ(kSide, shown.nWidth);
    ASSERT_EQ(kSide, shown.nHeight);
    EXPECT_EQ(3, shown.ptHotspot.x);
    EXPECT_EQ(12, shown.ptHotspot.y);
    // Pixels are stored row by row: row 10, column 2 is index 162, and row 2, column 10 is index
    // 42. For the clear pixel the alpha byte alone is checked.
    EXPECT_EQ(0xFF102030U, shown.anPixels[static_cast<size_t>(10) * kSide + 2]);
    EXPECT_EQ(0U, shown.anPixels[static_cast<size_t>(2) * kSide + 10] >> 24) << "clear stays clear";

    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_TRUE(PumpMessagesUntil([&] { return m_pBackend->ShownCursorShape() == ECursorShape::Arrow; }));
    ASSERT_TRUE(ReadX11CursorAt(100, 100, shown));
    // The arrow's size and hot spot depend on the desktop, so the test asks merely that they are
    // not all those of the drawn cursor.
    EXPECT_FALSE(shown.nWidth == kSide && shown.nHeight == kSide && shown.ptHotspot.x == 3 && shown.ptHotspot.y == 12)
        << "the arrow is not our cursor";
    // Destroyed once the arrow has replaced it, so the cursor is not in use when it goes.
    DestroyCursor(hCursor);
}

// Restores an environment variable when it goes.
class CScopedEnvironment {
public:
    // A null value removes the variable for the scope. The old value is copied before the change,
    // because the pointer from getenv may not survive setenv or unsetenv.
    CScopedEnvironment(const char* pszName, const char* pszValue) : m_strName(pszName)
    {
        const char* pszOld = std::getenv(pszName);
        m_bHad = pszOld != nullptr;
        m_strOld = pszOld ? pszOld : "";
        if (pszValue)
            setenv(pszName, pszValue, 1);
        else
            unsetenv(pszName);
    }
    ~CScopedEnvironment()
    {
        // m_bHad tells a variable that was absent from one that was empty; both have an empty
        // m_strOld, but the first must be unset again.
        if (m_bHad)
            setenv(m_strName.c_str(), m_strOld.c_str(), 1);
        else
            unsetenv(m_strName.c_str());
    }

private:
    std::string m_strName;
    std::string m_strOld;
    bool m_bHad = false;
};

TEST(SdlBackendStartTest, NoDisplayGivesNoBackendAndSdlsReason)
{
    // No X server is expected at this display number. Removing the Wayland display and naming the
    // x11 driver keep SDL from starting on another driver and giving a backend after all.
    CScopedEnvironment display("DISPLAY", ":9876");
    CScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    CScopedEnvironment driver("SDL_VIDEODRIVER", "x11");
    CWString strError;
    EXPECT_EQ(CreateSdlBackend(strError), nullptr);
    EXPECT_FALSE(strError.IsEmpty());
}

TEST(SdlBackendStartTest, LibraryThatIsMissingOrNotSdlIsRefusedWithItsReason)
{
    struct SCase {
        const char* pszLibrary;
        const char16_t* pszReasonPart;
    };
    // The first name cannot be loaded at all; the second is the C maths library, which loads but
    // lacks SDL's functions, so the two cases reach different refusals.
    const SCase kCases[] = {
        {"libHalvoraNoSuchLibrary.so.0", u"could not be loaded"},
        {"libm.so.6", u"has no SDL_Init"},
    };
    for (const SCase& c : kCases) {
        SSdlApi api;
        CWString strError;
        EXPECT_FALSE(OpenSdlLibrary(c.pszLibrary, api, strError)) << c.pszLibrary;
        EXPECT_NE(strError.Find(c.pszReasonPart), -1) << c.pszLibrary << ": " << strError.ToUtf8();
    }
    SSdlApi api;
    CWString strError;
    // The real library must open through the same function, which shows that the refusals above
    // came from the names given.
    ASSERT_TRUE(OpenSdlLibrary(kSdlLibraryName, api, strError)) << strError.ToUtf8();
    EXPECT_NE(api.Free, nullptr);
}

TEST(SdlKeysTest, SdlKeysBecomeVirtualKeys)
{
    struct SCase {
        int nScancode;
        int32_t nKeycode;
        BYTE nExpected;
        const char* szWhy;
    };
    // Letters follow the keycode, so the Q position with SDLK_a gives 'A'. Digit-row keys follow
    // the scancode, so the 1 position gives '1' though its keycode is an ampersand. A key with no
    // counterpart gives 0.
    const SCase kCases[] = {
        {SDL_SCANCODE_A, SDLK_a, 'A', "a letter"},
        {SDL_SCANCODE_Q, SDLK_a, 'A', "a letter where the layout puts it (AZERTY)"},
        {SDL_SCANCODE_1, SDLK_AMPERSAND, '1', "a digit-row key of a layout without digits there"},
        {SDL_SCANCODE_0, SDLK_0, '0', "zero"},
        {SDL_SCANCODE_F1, SDLK_F1, VK_F1, "F1"},
        {SDL_SCANCODE_F12, SDLK_F12, VK_F12, "F12"},
        {SDL_SCANCODE_F24, SDLK_F24, VK_F24, "F24 after the gap in SDL's numbering"},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, VK_NUMPAD0, "pad 0, numbered last by SDL"},
        {SDL_SCANCODE_KP_9, SDLK_KP_9, VK_NUMPAD9, "pad 9"},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, VK_RETURN, "pad Enter"},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, VK_PRIOR, "Page Up"},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, VK_RCONTROL, "right Ctrl keeps its side"},
        {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, VK_OEM_1, "OEM punctuation by position"},
        {SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE, "media play"},
        {SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP, VK_VOLUME_UP, "volume up"},
        {SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, VK_BROWSER_BACK, "browser back"},
        {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0, "no key"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(VirtualKeyForSdl(c.nScancode, c.nKeycode), c.nExpected);
    }
}

// Menus, drop-downs and tooltips are popup menus and tooltips to the desktop, so that no window
// manager stacks them as ordinary windows below their owner; other windows stay managed.
TEST(SdlWindowKindTest, WindowsAreShownAsTheKindTheyAre)
{
    struct SCase {
        DWORD dwStyle;
        DWORD dwExStyle;
        const char16_t* pszClass;
        bool bFramed;
        uint32_t nExpected;
        const char* szWhy;
    };
    constexpr uint32_t kPopup = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    // The flags do not simply mirror the styles. Unframed, WS_THICKFRAME alone leaves a window
    // fixed while WS_MAXIMIZEBOX makes it resizable, and a topmost menu gets the popup-menu flag
    // without the always-on-top one. The class name decides between a tooltip and a menu.
    const SCase kCases[] = {
        {WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, u"Vantrel Menu", false,
         kPopup | SDL_WINDOW_POPUP_MENU, "a menu"},
        {WS_POPUP | WS_BORDER | WS_VSCROLL, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, u"ComboLBox", false,
         kPopup | SDL_WINDOW_POPUP_MENU, "a combo box's drop-down list"},
        {WS_POPUP, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, u"Vantrel ToolTip Class", false, kPopup | SDL_WINDOW_TOOLTIP,
         "the kit's tooltip"},
        {WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, u"Tooltips_Class32", false,
         kPopup | SDL_WINDOW_TOOLTIP, "the tooltip control, its class in any case"},
        {WS_POPUP | WS_THICKFRAME, 0, u"Skinned Frame", false, SDL_WINDOW_BORDERLESS,
         "a window that draws its own frame stays managed"},
        {WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, u"ZNFrame", false,
         SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE,
         "a skinned main window that may be maximised is sized by the desktop"},
        {WS_POPUP, WS_EX_TOPMOST, u"Banner", false, SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP,
         "a borderless window in the taskbar stays managed"},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, u"Dialog", true,
         SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY, "a framed tool window"},
        {WS_OVERLAPPEDWINDOW, 0, u"Frame", true, SDL_WINDOW_RESIZABLE, "a sizable frame"},
        {WS_POPUP | WS_CAPTION, WS_EX_TOPMOST, u"Dialog", true, SDL_WINDOW_ALWAYS_ON_TOP, "a framed topmost window"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Compares the whole flag word, so a flag too many fails a case just as a missing one
        // does.
        EXPECT_EQ(SdlWindowFlags(c.dwStyle, c.dwExStyle, c.pszClass, c.bFramed), c.nExpected);
    }
}

} // namespace
