/*
 * Tests CActionWindowPage as a child of a pane window, together with an owner that records what
 * the page hands over. Keys go through the page's PreTranslateMessage, which may keep them itself
 * or let the owner consume them. A close request travels as a posted message to the owner's
 * window, and painting the background is left to the owner. The pane must exist before a page is
 * created, and its handle is what the owner reports.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/Keyboard.h"
#include "ui/framework/kit/ActionWindowPage.h"
#include "ui/framework/KitTestSupport.h"

using namespace kit_test;

namespace {

// Consumes F4 and nothing else, so a swallowed Enter or Escape can only be the page's own doing.
class CActionPageTestOwner : public IVXActionWindowPageOwner {
public:
    HWND GetOwnerWindow() const override { return m_hWnd; }
    bool PreTranslateForPage(MSG* pMsg) override
    {
        m_anSeen.push_back(static_cast<UINT>(pMsg->wParam));
        return pMsg->wParam == VK_F4;
    }
    void PaintPageBackground(VXDrawContext&, const VXRect& rcScreen) override { m_aPainted.push_back(rcScreen); }

    HWND m_hWnd = nullptr;
    std::vector<UINT> m_anSeen;
    std::vector<VXRect> m_aPainted;
};

class ActionWindowPageTestFixture : public CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(CreateTop(&m_pane, VXRect(0, 0, 300, 400), true, WS_POPUP | WS_VISIBLE));
        // Set only after the pane has been created, as this handle is where close requests are
        // posted.
        m_owner.m_hWnd = m_pane.GetHwnd();
    }
    void TearDown() override
    {
        m_pane.Destroy();
        CKitTest::TearDown();
    }
    static MSG KeyDown(HWND hWnd, UINT nKey) { return MSG{hWnd, WM_KEYDOWN, nKey, 0, 0, {}}; }

    CRecordingWnd m_pane;
    CActionPageTestOwner m_owner;
};

TEST_F(ActionWindowPageTestFixture, DialogKeysAreSwallowedOnlyWhenAskedAndTheOwnerPreTranslates)
{
    CActionWindowPage page(&m_owner);
    ASSERT_NE(page.Create(VXWndRef::FromWnd(&m_pane)), nullptr);
    struct SCase {
        bool bWantsKeys;
        UINT nKey;
        bool bSwallowed;
        const char* szWhy;
    };
    // Enter appears with the flag on and off, so the flag alone explains the difference. F4 is
    // swallowed with the flag off because the owner returned true, and Tab passes with it on
    // because neither side wants it.
    const SCase kCases[] = {
        {true, VK_RETURN, true, "Enter is kept from the children"},
        {true, VK_ESCAPE, true, "so is Escape"},
        {false, VK_RETURN, false, "unless the page asks"},
        {false, VK_F4, true, "the owner consumed it"},
        {true, VK_TAB, false, "other keys pass"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        page.wantsDialogKeys = c.bWantsKeys;
        MSG msg = KeyDown(page.GetHwnd(), c.nKey);
        EXPECT_EQ(page.PreTranslateMessage(&msg), c.bSwallowed);
    }
    page.Destroy();
}

TEST_F(ActionWindowPageTestFixture, ACloseRequestGoesToTheOwnerAndAPageWithoutOneIgnoresIt)
{
    CActionWindowPage page(&m_owner);
    ASSERT_NE(page.Create(VXWndRef::FromWnd(&m_pane)), nullptr);
    page.RequestClose();
    MSG msg{};
    // The request is posted and not handled inside the call, so it is still waiting in the pane's
    // queue. Its wParam carries the owner's address.
    ASSERT_TRUE(PeekMessageW(&msg, m_pane.GetHwnd(), CActionWindowPage::GetCloseMessage(),
                             CActionWindowPage::GetCloseMessage(), PM_REMOVE));
    EXPECT_EQ(msg.wParam, reinterpret_cast<WPARAM>(&m_owner));
    // Destroyed before painting, so PaintContent has no window to take a screen rectangle from and
    // must still reach the owner.
    page.Destroy();
    VXDrawContext dc;
    page.PaintContent(dc, VXRect(), VXPoint());
    ASSERT_FALSE(m_owner.m_aPainted.empty());
    EXPECT_EQ(m_owner.m_aPainted.back(), VXRect()) << "a page without window asks for an empty rectangle";

    CActionWindowPage orphan(nullptr);
    orphan.RequestClose();
    MSG msgKey = KeyDown(nullptr, VK_F4);
    // F4 would be consumed by the test owner; without an owner the answer is 0.
    EXPECT_EQ(orphan.PreTranslateByOwner(&msgKey), 0);
    // A null window makes the search cover every window of this thread and the thread's own
    // messages, so the request was posted nowhere.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, CActionWindowPage::GetCloseMessage(), CActionWindowPage::GetCloseMessage(),
                              PM_REMOVE));
}

} // namespace
