
/*
 * Paints the Sample dialog twice, first headless and then through the SDL backend on an Xvfb
 * server, and checks that both give the same client pixels and that the X screen shows them. The
 * suite shares one server, and SetUp skips where Xvfb is not installed but fails where it did not
 * start. ShowSample runs once under each backend, and m_bSdl tells TearDown to take the backend
 * out again.
 */
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/window/DisplayTestSupport.h"
#include "platform/window/sdl/SdlBackend.h"
#include "platform/window/WindowManager.h"
#include "platform/window/WindowTestSupport.h"

namespace {

INT_PTR DialogDisplayProc(HWND, UINT nMessage, WPARAM, LPARAM)
{
    return nMessage == WM_INITDIALOG ? TRUE : FALSE;
}

class DialogDisplayThreadTest : public CWindowTest {
protected:
    static void SetUpTestSuite() { s_spXvfb = CXvfbServer::StartForSuite(s_strWhy); }
    static void TearDownTestSuite() { s_spXvfb.reset(); }

    void SetUp() override
    {
        CWindowTest::SetUp();
        if (!CXvfbServer::IsInstalled())
            GTEST_SKIP() << "Xvfb is not installed; the display test needs it";
        ASSERT_NE(s_spXvfb, nullptr) << s_strWhy;
        RegisterDialogClass();
    }

    void TearDown() override
    {
        // The dialog goes before the backend it is shown on is removed.
        if (m_hDlg && IsWindow(m_hDlg))
            DestroyWindow(m_hDlg);
        if (m_bSdl)
            CWindowManager::Get().InstallBackend(nullptr);
        CWindowTest::TearDown();
    }

    HWND ShowSample()
    {
        // A copy, so the built-in template stays unchanged for others. The fixed position keeps
        // both showings alike.
        CDialogTemplate dialog = *FindDialogTemplate(u"Sample");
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

    static inline std::unique_ptr<CXvfbServer> s_spXvfb;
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
    // Taken before ownership moves to the window manager; it stays usable while the backend is
    // installed.
    auto* pBackend = static_cast<CSdlBackend*>(spBackend.get());
    CWindowManager::Get().InstallBackend(std::move(spBackend));
    m_bSdl = true;
    ShowSample();
    // An id of 0 means the dialog has no SDL window yet, so messages are pumped until it has one.
    ASSERT_TRUE(PumpMessagesUntil([&] { return pBackend->SdlWindowId(m_hDlg) != 0; }));
    UpdateWindow(m_hDlg);
    const SCompositeClientPixels shown = ReadCompositeClientPixels(m_hDlg);
    ASSERT_EQ(shown.nWidth, headless.nWidth);
    ASSERT_EQ(shown.nHeight, headless.nHeight);
    // Compared inside EXPECT_TRUE so that a failure does not print both pixel arrays.
    EXPECT_TRUE(shown.anPixels == headless.anPixels) << "the same dialog paints the same under both backends";

    // The X server shows those pixels: a grid over the client area. The first point waits for
    // the window to be mapped; a few misses are enough to report.
    for (const std::string& strMismatch : FindScreenMismatches(headless, shown.rcClientScreen, 2, 9))
        ADD_FAILURE() << strMismatch;
}

} // namespace
