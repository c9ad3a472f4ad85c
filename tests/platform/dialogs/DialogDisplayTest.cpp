#include <chrono>
#include <functional>
#include <thread>

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/window/DisplayTestSupport.h"
#include "platform/window/sdl/SdlBackend.h"
#include "platform/window/WindowManager.h"
#include "platform/window/WindowTestSupport.h"

namespace {

bool DialogDisplayPumpUntil(const std::function<bool()>& fnDone, int nLimitMs = 30000)
{
    const auto tmEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nLimitMs);
    while (std::chrono::steady_clock::now() < tmEnd) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (fnDone())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

INT_PTR DialogDisplayProc(HWND, UINT nMessage, WPARAM, LPARAM)
{
    return nMessage == WM_INITDIALOG ? TRUE : FALSE;
}

class DialogDisplayThreadTest : public CWindowTest {
protected:
    static void SetUpTestSuite()
    {
        if (!CXvfbServer::IsInstalled())
            return;
        s_pXvfb = new CXvfbServer;
        if (!s_pXvfb->Start(s_strWhy)) {
            delete s_pXvfb;
            s_pXvfb = nullptr;
        }
    }

    static void TearDownTestSuite()
    {
        delete s_pXvfb;
        s_pXvfb = nullptr;
    }

    void SetUp() override
    {
        CWindowTest::SetUp();
        if (!CXvfbServer::IsInstalled())
            GTEST_SKIP() << "Xvfb is not installed; the display test needs it";
        ASSERT_NE(s_pXvfb, nullptr) << s_strWhy;
        RegisterDialogClass();
    }

    void TearDown() override
    {
        if (m_hDlg && IsWindow(m_hDlg))
            DestroyWindow(m_hDlg);
        if (m_bSdl)
            CWindowManager::Get().InstallBackend(nullptr);
        CWindowTest::TearDown();
    }

    HWND ShowSample()
    {
        SDialogTemplate dialog = *FindDialogTemplate(u"Sample");
        dialog.m_dwStyle |= WS_VISIBLE;
        dialog.x = 20;
        dialog.y = 20;
        m_hDlg = CreateDialogIndirectParamW(nullptr, &dialog, nullptr, DialogDisplayProc, 0);
        EXPECT_NE(m_hDlg, nullptr);
        UpdateWindow(m_hDlg);
        return m_hDlg;
    }

    HWND m_hDlg = nullptr;
    bool m_bSdl = false;

    static inline CXvfbServer* s_pXvfb = nullptr;
    static inline std::string s_strWhy;
};

TEST_F(DialogDisplayThreadTest, ADialogOnTheDisplayShowsTheHeadlessComposite)
{
    ShowSample();
    const SCompositeClientPixels headless = ReadCompositeClientPixels(m_hDlg);
    ASSERT_GT(headless.nWidth, 100);
    DestroyWindow(m_hDlg);

    CWString strError;
    std::unique_ptr<IWindowBackend> spBackend = CreateSdlBackend(strError);
    ASSERT_NE(spBackend, nullptr) << strError.ToUtf8();
    auto* pBackend = static_cast<CSdlBackend*>(spBackend.get());
    CWindowManager::Get().InstallBackend(std::move(spBackend));
    m_bSdl = true;
    ShowSample();
    ASSERT_TRUE(DialogDisplayPumpUntil([&] { return pBackend->SdlWindowId(m_hDlg) != 0; }));
    UpdateWindow(m_hDlg);
    const SCompositeClientPixels shown = ReadCompositeClientPixels(m_hDlg);
    ASSERT_EQ(shown.nWidth, headless.nWidth);
    ASSERT_EQ(shown.nHeight, headless.nHeight);
    EXPECT_TRUE(shown.anPixels == headless.anPixels) << "the same dialog paints the same under both backends";

    // The X server shows those pixels: a grid over the client area. The first point waits for
    // the window to be mapped; a few misses are enough to report.
    int nDifferent = 0;
    int nLimitMs = 30000;
    for (int y = 2; y < headless.nHeight && nDifferent < 5; y += 9) {
        for (int x = 2; x < headless.nWidth && nDifferent < 5; x += 9) {
            const uint32_t nWanted = headless.anPixels[static_cast<size_t>(y * headless.nWidth + x)];
            uint32_t nRgb = 0;
            const int xScreen = shown.rcClientScreen.left + x;
            const int yScreen = shown.rcClientScreen.top + y;
            if (!DialogDisplayPumpUntil([&] { return ReadScreenPixel(xScreen, yScreen, nRgb) && nRgb == nWanted; },
                                        nLimitMs)) {
                ++nDifferent;
                ADD_FAILURE() << std::hex << "screen 0x" << nRgb << " at " << std::dec << x << "," << y
                              << " of the client area; composite 0x" << std::hex << nWanted;
            }
            nLimitMs = 2000;
        }
    }
    EXPECT_EQ(nDifferent, 0);
}

} // namespace
