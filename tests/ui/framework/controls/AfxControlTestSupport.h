#pragma once
// Shared by the tests of the class-library controls (link, edit, button, combo box): a
// visible class-library parent at (100, 100) of the screen, which reflects its children's
// notices, and a pump that offers every message to PreTranslateMessage first, as the class
// library's own loop does.

#include <vector>

#include "platform/afx/Wnd.h"
#include "platform/controls/CommonControls.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "ui/framework/KitTestSupport.h"

namespace afxctl_test {

// Records the commands it gets that name no control window (control notices such as a
// label's STN_CLICKED carry their window).
class CAfxControlTestParent : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> m_aCommands;

    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override
    {
        if (nMessage != WM_COMMAND)
            return false;
        if (lParam == 0)
            m_aCommands.emplace_back(wParam, lParam);
        nResult = 0;
        return true;
    }
};

class CAfxControlTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        RegisterStandardControls();
        ASSERT_TRUE(
            m_parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, RECT{100, 100, 500, 400}, nullptr, 0));
        SetForegroundWindow(m_parent.m_hWnd);
        m_hFont = CreateFontW(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Sans");
        AfxPump();
    }
    void TearDown() override
    {
        if (m_parent.m_hWnd)
            m_parent.DestroyWindow();
        AfxPump();
        DeleteObject(m_hFont);
        kit_test::CKitTest::TearDown();
    }
    static void AfxPump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (CWnd::WalkPreTranslateTree(nullptr, &msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The screen point of a client point of the parent.
    static POINT Screen(int x, int y) { return POINT{100 + x, 100 + y}; }

    CAfxControlTestParent m_parent;
    HFONT m_hFont = nullptr;
};

} // namespace afxctl_test
