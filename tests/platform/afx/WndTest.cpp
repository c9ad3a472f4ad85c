/*
 * Checks how CWnd objects are tied to window handles and in which order messages, commands and
 * notices reach them. Small subclasses write their calls into one shared log, and the tests
 * compare that log with the expected order. The log outlives a single test, so it has to be
 * cleared before each message under test. Windows made by the fixture record what reaches their
 * own window procedure, which shows what an object let through.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "platform/afx/WinThread.h"
#include "platform/afx/Wnd.h"
#include "platform/controls/CommonControls.h"
#include "platform/window/Keyboard.h"
#include "platform/window/WindowTestSupport.h"

namespace {

class AfxWndTest : public CWindowTest {};

// A window object that writes down, in order, who handled what.
std::vector<std::string>& AfxWndTestLog()
{
    static std::vector<std::string> s_aLog;
    return s_aLog;
}

class CAfxWndTestControl : public CWnd {
public:
    bool m_bTakeReflected = false;
    // Receives a notice that the parent window got and sent back to the control. Returning TRUE
    // ends the routing, and 77 marks a result that came from the control; it is written only if
    // the caller supplied a place for it.
    BOOL OnChildNotify(UINT nMessage, WPARAM, LPARAM, LRESULT* pResult) override
    {
        AfxWndTestLog().push_back("control " + std::to_string(nMessage));
        if (m_bTakeReflected && pResult != nullptr)
            *pResult = 77;
        return m_bTakeReflected;
    }
};

class CAfxWndTestParent : public CWnd {
public:
    // The id that this window accepts. The default 0 matches none of the commands sent here, so
    // the window logs the command and lets it pass on.
    UINT m_nHandledId = 0;
    BOOL OnCmdMsg(UINT nID, int nCode) override
    {
        AfxWndTestLog().push_back("parent command " + std::to_string(nID) + "/" + std::to_string(nCode));
        return nID == m_nHandledId;
    }
    // The base class goes first because it offers the notice to the control. The log entry and the
    // result 5 therefore appear only when the control has declined.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (CWnd::OnNotify(wParam, lParam, pResult))
            return TRUE;
        AfxWndTestLog().push_back("parent notify");
        *pResult = 5;
        return TRUE;
    }
};

// Takes every command that reaches it. The test hands this object to no one: constructing it is
// enough to make it the last stop for commands.
class CAfxWndTestApp : public CWinApp {
public:
    BOOL OnCmdMsg(UINT nID, int) override
    {
        AfxWndTestLog().push_back("app command " + std::to_string(nID));
        return TRUE;
    }
};

// Holds the window procedure found before subclassing, to compare with the one in place
// afterwards.
WNDPROC g_pfnAfxWndTestPrevious = nullptr;

TEST_F(AfxWndTest, FromHandleGivesThePermanentObjectOrOneTemporaryWrapperPerHandle)
{
    HWND hWnd = MakeWindow();
    CWnd* pTemp = CWnd::FromHandle(hWnd);
    ASSERT_NE(pTemp, nullptr);
    EXPECT_EQ(pTemp->m_hWnd, hWnd);
    // A second lookup must return the same address, so that pointers from two calls can be
    // compared.
    EXPECT_EQ(CWnd::FromHandle(hWnd), pTemp) << "one wrapper per handle until idle time";
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);

    CWnd wnd;
    // From here on the permanent object takes precedence over the temporary wrapper for the same
    // handle.
    ASSERT_TRUE(wnd.Attach(hWnd));
    EXPECT_EQ(CWnd::FromHandle(hWnd), &wnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), &wnd);
    CWnd other;
    EXPECT_FALSE(other.Attach(hWnd)) << "a window has one permanent object";

    // Detached before wnd goes out of scope, which separates the object from the window without
    // destroying it.
    EXPECT_EQ(wnd.Detach(), hWnd);
    EXPECT_TRUE(IsWindow(hWnd)) << "detaching leaves the window alone";
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
    // Deletes the temporary wrappers, so pTemp must not be used after this.
    CWnd::DeleteTempMap();
}

TEST_F(AfxWndTest, SubclassingSeesMessagesFirstAndPassesTheRestToThePreviousProcedure)
{
    class CAfxWndTestSpy : public CWnd {
    public:
        bool OnMessage(UINT nMessage, WPARAM, LPARAM, LRESULT& nResult) override
        {
            if (nMessage != WM_USER + 1)
                return false;
            // Returning true with a result stops the message here; the sender gets 42 and the
            // previous procedure does not see it.
            nResult = 42;
            return true;
        }
    };
    HWND hWnd = MakeWindow();
    g_pfnAfxWndTestPrevious = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hWnd, GWLP_WNDPROC));
    {
        CAfxWndTestSpy spy;
        ASSERT_TRUE(spy.SubclassWindow(hWnd));
        // Cleared after subclassing, so that just the two messages sent below can be in the
        // record.
        ClearRecorded();
        EXPECT_EQ(SendMessageW(hWnd, WM_USER + 1, 0, 0), 42);
        SendMessageW(hWnd, WM_USER + 2, 0, 0);
        const auto aSeen = Recorded({WM_USER + 1, WM_USER + 2});
        ASSERT_EQ(aSeen.size(), 1U) << "the handled message stops at the object";
        EXPECT_EQ(aSeen[0].nMessage, WM_USER + 2);
        // Removed while spy still exists, because the window outlives it and goes on receiving
        // messages.
        EXPECT_EQ(spy.UnsubclassWindow(), hWnd);
    }
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hWnd, GWLP_WNDPROC)), g_pfnAfxWndTestPrevious);
    ClearRecorded();
    // The same message that the object swallowed before now reaches the window's own procedure
    // again.
    SendMessageW(hWnd, WM_USER + 1, 0, 0);
    EXPECT_EQ(Recorded({WM_USER + 1}).size(), 1U);
}

TEST_F(AfxWndTest, CreateBindsTheObjectBeforeTheFirstMessageAndPostNcDestroyEndsIt)
{
    class CAfxWndTestCreated : public CWnd {
    public:
        std::vector<UINT> m_anSeen;
        bool* m_pbGone = nullptr;
        bool OnMessage(UINT nMessage, WPARAM, LPARAM, LRESULT&) override
        {
            m_anSeen.push_back(nMessage);
            // Only listens; returning false keeps the normal creation and destruction going.
            return false;
        }
        // Called as the last step of the window's destruction. It writes through m_pbGone, which
        // must therefore be set before the window is created.
        void PostNcDestroy() override { *m_pbGone = true; }
    };
    bool bGone = false;
    CAfxWndTestCreated wnd;
    wnd.m_pbGone = &bGone;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, u"afx", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}, nullptr, 0));
    // WM_GETMINMAXINFO and WM_NCCREATE are the first messages a window gets.
    EXPECT_NE(std::find(wnd.m_anSeen.begin(), wnd.m_anSeen.end(), WM_NCCREATE), wnd.m_anSeen.end());
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
    // Saved because m_hWnd is null after the destruction, while the lookup by the old handle is
    // still to be checked.
    const HWND hWnd = wnd.m_hWnd;
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_TRUE(bGone);
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

TEST_F(AfxWndTest, CommandsGoToTheControlFirstThenUpTheParentChainThenTheApplication)
{
    CAfxWndTestApp app;
    CAfxWndTestParent top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, u"top", WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 200}, nullptr, 0));
    CAfxWndTestParent panel;
    // Panel and top are of the same class and write identical log lines, so a command that passes
    // both shows up as the same entry twice.
    ASSERT_TRUE(panel.Create(nullptr, u"", WS_VISIBLE, RECT{0, 0, 200, 100}, &top, 10));
    CAfxWndTestControl control;
    ASSERT_TRUE(control.Create(nullptr, u"", WS_VISIBLE, RECT{0, 0, 50, 20}, &panel, 20));

    struct SCase {
        UINT nTopHandles;
        bool bControlTakes;
        std::vector<std::string> astrExpected;
        const char* szWhy;
    };
    const std::string strControl = "control " + std::to_string(WM_COMMAND);
    // Only the top window's id varies; the panel keeps 0 and always declines. With 20 the second
    // parent entry is the last one, and with 0 the command goes on to the application.
    const SCase kCases[] = {
        {0, true, {strControl}, "a control that takes its reflected notice ends it"},
        {20, false, {strControl, "parent command 20/3", "parent command 20/3"}, "the frame above takes it"},
        {0, false, {strControl, "parent command 20/3", "parent command 20/3", "app command 20"}, "last the app"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        top.m_nHandledId = c.nTopHandles;
        control.m_bTakeReflected = c.bControlTakes;
        AfxWndTestLog().clear();
        // Sent to the panel, as a control notifies its direct parent. The low word 20 is the
        // control id, the high word 3 the notification code, and the handle identifies the
        // control.
        SendMessageW(panel.m_hWnd, WM_COMMAND, MAKEWPARAM(20, 3), reinterpret_cast<LPARAM>(control.m_hWnd));
        EXPECT_EQ(AfxWndTestLog(), c.astrExpected);
    }
    top.DestroyWindow();
}

TEST_F(AfxWndTest, NotifyAndOwnerDrawNoticesAreReflectedToTheControlBeforeTheParent)
{
    CAfxWndTestParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"top", WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 200}, nullptr, 0));
    CAfxWndTestControl control;
    ASSERT_TRUE(control.Create(nullptr, u"", WS_VISIBLE, RECT{0, 0, 50, 20}, &parent, 20));
    // The fields are the sender's handle, its id and the code.
    NMHDR header{control.m_hWnd, 20, NM_CLICK};

    control.m_bTakeReflected = true;
    AfxWndTestLog().clear();
    // 77 is the control's own result, so it must travel back through the parent to the sender.
    EXPECT_EQ(SendMessageW(parent.m_hWnd, WM_NOTIFY, 20, reinterpret_cast<LPARAM>(&header)), 77);
    EXPECT_EQ(AfxWndTestLog(), std::vector<std::string>{"control " + std::to_string(WM_NOTIFY)});

    control.m_bTakeReflected = false;
    AfxWndTestLog().clear();
    EXPECT_EQ(SendMessageW(parent.m_hWnd, WM_NOTIFY, 20, reinterpret_cast<LPARAM>(&header)), 5);
    EXPECT_EQ(AfxWndTestLog(), (std::vector<std::string>{"control " + std::to_string(WM_NOTIFY), "parent notify"}));

    // WM_DRAWITEM names the control by id, WM_CTLCOLORSTATIC by handle.
    constexpr UINT kAfxWndTestDrawItem = 0x002B;
    constexpr UINT kAfxWndTestCtlColorStatic = 0x0138;
    control.m_bTakeReflected = true;
    AfxWndTestLog().clear();
    // The data pointer is 0, so only the id in wParam can lead to the control.
    EXPECT_EQ(SendMessageW(parent.m_hWnd, kAfxWndTestDrawItem, 20, 0), 77);
    EXPECT_EQ(SendMessageW(parent.m_hWnd, kAfxWndTestCtlColorStatic, 0, reinterpret_cast<LPARAM>(control.m_hWnd)), 77);
    EXPECT_EQ(AfxWndTestLog(), (std::vector<std::string>{"control " + std::to_string(kAfxWndTestDrawItem),
                                                         "control " + std::to_string(kAfxWndTestCtlColorStatic)}));
    parent.DestroyWindow();
}

TEST_F(AfxWndTest, PreTranslationWalksFromTheMessageWindowUpAndStopsAtTheFirstTaker)
{
    class CAfxWndTestFilter : public CWnd {
    public:
        std::string m_strName;
        bool m_bTake = false;
        BOOL PreTranslateMessage(MSG*) override
        {
            AfxWndTestLog().push_back(m_strName);
            return m_bTake;
        }
    };
    CAfxWndTestFilter top;
    top.m_strName = "top";
    ASSERT_TRUE(top.CreateEx(0, nullptr, u"top", WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 200}, nullptr, 0));
    CAfxWndTestFilter child;
    child.m_strName = "child";
    ASSERT_TRUE(child.Create(nullptr, u"", WS_VISIBLE, RECT{0, 0, 50, 20}, &top, 20));
    // A bare window with no CWnd object of its own. The walk starts at it, adds no log entry for
    // it, and goes on to its parent.
    HWND hPlain = CreateWindowExW(0, kClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, child.m_hWnd, nullptr,
                                  nullptr, nullptr);

    MSG msg{hPlain, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    AfxWndTestLog().clear();
    // Nobody takes the message, so the walk covers both objects, innermost first, and reports
    // FALSE.
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(top.m_hWnd, &msg));
    EXPECT_EQ(AfxWndTestLog(), (std::vector<std::string>{"child", "top"}));

    child.m_bTake = true;
    AfxWndTestLog().clear();
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(top.m_hWnd, &msg));
    EXPECT_EQ(AfxWndTestLog(), std::vector<std::string>{"child"});
    // Destroys the child and the plain window along with the top one.
    top.DestroyWindow();
}

} // namespace
