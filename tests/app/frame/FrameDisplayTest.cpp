/*
 * Checks that the main frame looks the same on a real X display as when it is drawn without one.
 * The frame is first shown headless and its client pixels are read, then it is built again the
 * same way under the SDL backend on an Xvfb server shared by the suite. The two pictures must be
 * equal, and sampled points of the X screen must match the headless one.
 */
#include <gtest/gtest.h>

#include "MainFrameTestSupport.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/DisplayTestSupport.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/sdl/SdlBackend.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"

namespace {

constexpr const char16_t* kFrameDisplayPaneClass = u"Frame Display Test Pane";

class FrameDisplayThreadTest : public CMainFrameTest {
protected:
    static void SetUpTestSuite() { s_spXvfb = CXvfbServer::StartForSuite(s_strWhy); }
    static void TearDownTestSuite() { s_spXvfb.reset(); }

    void SetUp() override
    {
        CMainFrameTest::SetUp();
        // A machine without Xvfb skips the test, while an installed server that didn't start is a
        // failure with its reason.
        if (!CXvfbServer::IsInstalled())
            GTEST_SKIP() << "Xvfb is not installed; the display test needs it";
        ASSERT_NE(s_spXvfb, nullptr) << s_strWhy;
    }

    void TearDown() override
    {
        // The frame and its pane must go before their window class and the backend they run on.
        DestroyMainFrame();
        UnregisterClassW(kFrameDisplayPaneClass, nullptr);
        if (m_bSdl)
            CWindowManager::Get().InstallBackend(nullptr);
        CMainFrameTest::TearDown();
    }

    HWND ShowFrame()
    {
        m_hFrame = CreateMainFrame(0);
        EXPECT_NE(m_hFrame, nullptr);
        SetWindowPos(m_hFrame, nullptr, 30, 30, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
        // A coloured pane in the main UI window, so the picture is not one colour.
        WNDCLASSW wc{};
        // ShowFrame runs twice in the test; the second time the class is still registered and is
        // left as it is.
        if (!GetClassInfoW(nullptr, kFrameDisplayPaneClass, &wc)) {
            wc.lpfnWndProc = DefWindowProcW;
            // A class background may be a system colour index plus one in place of a brush handle.
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_HIGHLIGHT + 1));
            wc.lpszClassName = kFrameDisplayPaneClass;
            RegisterClassW(&wc);
        }
        CreateWindowExW(0, kFrameDisplayPaneClass, u"", WS_CHILD | WS_VISIBLE, 20, 20, 120, 60,
                        GetMainFrame()->GetMainUIWindow(), nullptr, nullptr, nullptr);
        ShowWindow(m_hFrame, SW_SHOW);
        UpdateWindow(m_hFrame);
        return m_hFrame;
    }

    bool m_bSdl = false;
    static inline std::unique_ptr<CXvfbServer> s_spXvfb;
    static inline std::string s_strWhy;
};

TEST_F(FrameDisplayThreadTest, TheFrameOnTheDisplayShowsTheHeadlessComposite)
{
    DestroyMainFrame(); // the fixture's headless frame
    ShowFrame();
    const SCompositeClientPixels headless = ReadCompositeClientPixels(m_hFrame);
    ASSERT_GT(headless.nWidth, 100);
    ASSERT_GT(headless.nHeight, 100);
    // Row 30, column 30 is meant to hit the pane, and index 5 lies in the top row beside it.
    ASSERT_NE(headless.anPixels[static_cast<size_t>(30 * headless.nWidth + 30)], headless.anPixels[5])
        << "the pane shows";
    DestroyMainFrame();

    CWString strError;
    std::unique_ptr<IWindowBackend> spBackend = CreateSdlBackend(strError);
    ASSERT_NE(spBackend, nullptr) << strError.ToUtf8();
    // Kept as a plain pointer because ownership moves to the window manager in the next step.
    auto* pBackend = static_cast<CSdlBackend*>(spBackend.get());
    CWindowManager::Get().InstallBackend(std::move(spBackend));
    // Set at once, so that TearDown removes the backend even if a later ASSERT ends the test.
    m_bSdl = true;
    ShowFrame();
    ASSERT_TRUE(PumpMessagesUntil([&] { return pBackend->SdlWindowId(m_hFrame) != 0; }));
    UpdateWindow(m_hFrame);
    const SCompositeClientPixels shown = ReadCompositeClientPixels(m_hFrame);
    ASSERT_EQ(shown.nWidth, headless.nWidth);
    ASSERT_EQ(shown.nHeight, headless.nHeight);
    EXPECT_TRUE(shown.anPixels == headless.anPixels) << "the same frame paints the same under both backends";

    // The X server shows those pixels: a grid over the client area. The first point waits for
    // the window to be mapped.
    for (const std::string& strMismatch : FindScreenMismatches(headless, shown.rcClientScreen, 3, 23))
        ADD_FAILURE() << strMismatch;
}

} // namespace
