/*
 * Checks how a pane changes between a docked child window and a floating, translucent one, and
 * which contents force it to stay opaque. The evidence is read back from the windows themselves:
 * style bits, owner, parent and alpha. The first test is one continuous sequence, in which each
 * call relies on the window state left by the one before.
 */
#include <gtest/gtest.h>

#include "platform/window/Layered.h"
#include "ui/framework/kit/LayeredWindows.h"
#include "ui/framework/KitTestSupport.h"

using namespace kit_test;

namespace {

class LayeredWindowsTestFixture : public CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        WNDCLASSW wc{};
        // The default procedure is enough, since the tests use this class only for its name.
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"VideoRenderer";
        RegisterClassW(&wc);
        m_hMain = MakeForeign(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 800, 600});
        m_hPane = MakeForeign(WS_CHILD | WS_VISIBLE, m_hMain, RECT{10, 10, 210, 110});
    }
    void TearDown() override
    {
        CKitTest::TearDown();
        // A class cannot be unregistered while a window of it exists, so this comes last.
        UnregisterClassW(u"VideoRenderer", nullptr);
    }
    static BYTE Alpha(HWND hWnd)
    {
        BYTE nAlpha = 0;
        // The call fails for a window without layered attributes; that counts as 255, fully
        // opaque.
        return GetLayeredWindowAttributes(hWnd, nullptr, &nAlpha, nullptr) ? nAlpha : 255;
    }
    static bool IsLayered(HWND hWnd) { return (GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }

    HWND m_hMain = nullptr;
    HWND m_hPane = nullptr;
};

TEST_F(LayeredWindowsTestFixture, APaneFloatsTranslucentAndDocksBackOpaque)
{
    const VXWndRef refPane = VXWndRef::FromHwnd(m_hPane);
    const VXLayeredWindowApi api;
    EXPECT_EQ(SetWindowAlpha(refPane, 255, true), 0) << "opaque and never layered: nothing to do";
    EXPECT_FALSE(IsLayered(m_hPane));

    // The result tells a change from a no-op: 1 when the pane starts to float, 0 when the same
    // call is repeated.
    ASSERT_EQ(MakeFloating(refPane, true, VXWndRef::FromHwnd(m_hMain)), 1);
    EXPECT_EQ(MakeFloating(refPane, true, VXWndRef::FromHwnd(m_hMain)), 0) << "already floating";
    EXPECT_FALSE(GetWindowLongW(m_hPane, GWL_STYLE) & WS_CHILD);
    EXPECT_TRUE(GetWindowLongW(m_hPane, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    // Only a top-level window has an owner, so this shows that the pane is no longer a child but
    // still belongs to the main window.
    EXPECT_EQ(GetWindow(m_hPane, GW_OWNER), m_hMain);

    EXPECT_EQ(ShowFloating(api, u"Pane", u"Float", 128, refPane, refPane, 0, VXRect(300, 300, 500, 400)), 1);
    EXPECT_TRUE(IsWindowVisible(m_hPane));
    EXPECT_EQ(Alpha(m_hPane), 128);
    EXPECT_FALSE(GetWindowLongW(m_hPane, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Over a topmost owner (a full-screen frame) the pane stays above it.
    ::SetWindowPos(m_hMain, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The arguments are the same as in the first call, so the topmost bit can only come from the
    // owner's new state.
    EXPECT_EQ(ShowFloating(api, u"Pane", u"Float", 128, refPane, refPane, 0, VXRect(300, 300, 500, 400)), 1);
    EXPECT_TRUE(GetWindowLongW(m_hPane, GWL_EXSTYLE) & WS_EX_TOPMOST);

    ASSERT_EQ(MakeDocked(api, refPane, true, VXWndRef::FromHwnd(m_hMain)), 1);
    EXPECT_FALSE(IsLayered(m_hPane)) << "docking makes it opaque";
    EXPECT_TRUE(GetWindowLongW(m_hPane, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(::GetParent(m_hPane), m_hMain);
    EXPECT_EQ(MakeDocked(api, refPane, true, VXWndRef::FromHwnd(m_hMain)), 0) << "already docked";
}

TEST_F(LayeredWindowsTestFixture, APaneHostingVideoOrTheVisualisationStaysOpaque)
{
    struct SCase {
        const char16_t* pszClass;
        const char16_t* pszText;
        bool bTranslucent;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"VideoRenderer", u"", false, "a video window inside"},
        {kForeignClass, u"ZNVisEngine", false, "the visualisation inside"},
        {kForeignClass, u"Lyrics", true, "other content"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        HWND hHost = CreateWindowExW(0, kForeignClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                     nullptr, nullptr);
        // The deciding window is a grandchild of the host, so a search through direct children
        // alone would miss it.
        HWND hInner = CreateWindowExW(0, kForeignClass, u"", WS_CHILD, 0, 0, 10, 10, hHost, nullptr, nullptr, nullptr);
        CreateWindowExW(0, c.pszClass, c.pszText, WS_CHILD, 0, 0, 5, 5, hInner, nullptr, nullptr, nullptr);
        EXPECT_EQ(CanMakeTranslucent(VXWndRef::FromHwnd(hHost)), c.bTranslucent);
        // Alpha 100 is asked for in each case, but only the host with harmless content may become
        // layered.
        ShowFloating(VXLayeredWindowApi(), CWString(), CWString(), 100, VXWndRef::FromHwnd(hHost),
                     VXWndRef::FromHwnd(hHost), 0, VXRect(0, 0, 100, 100));
        EXPECT_EQ(IsLayered(hHost), c.bTranslucent);
        // Takes the nested windows with it, so no window of the video class is left when TearDown
        // unregisters it.
        DestroyWindow(hHost);
    }
}

} // namespace
