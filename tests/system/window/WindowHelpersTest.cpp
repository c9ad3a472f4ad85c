/*
 * Runs the window helpers against windows created through the platform layer, covering text and
 * class names, ancestry, hit testing, visibility, redraw, foreground changes and monitor choice.
 * The fixture registers a fixed set of window classes before a test, and Make and MakeChild record
 * the handles they create so that TearDown can destroy them. Two function-local containers link
 * the window procedures to the tests: one holds the simulated selection per window, the other logs
 * redraw and paint messages in order of arrival. Both outlive a single test, so SetUp empties
 * them.
 */
#include <map>
#include <memory>
#include <vector>

#include "platform/window/Backend.h"
#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "platform/window/InputLayer.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"
#include "support/HalvoraTest.h"
#include "system/window/MonitorList.h"
#include "system/window/WindowGeometry.h"
#include "system/window/WindowRelations.h"
#include "system/window/WindowText.h"

namespace {

constexpr const char16_t* kPlain = u"HvHelperPlain";
constexpr const char16_t* kOuter = u"HvHelperOuter";
constexpr const char16_t* kInner = u"HvHelperInner";
// The hit test expects a window of this class to count as part of the window under test, although
// it is neither its child nor owned by it.
constexpr const char16_t* kToolTip = u"Vantrel ToolTip Class";
constexpr const char16_t* kCombo = u"ComboBox";
constexpr const char16_t* kList = u"ListBox";
// The class name Windows uses for standard dialog boxes. The foreground test expects a window of
// this class to end up centred over its owner.
constexpr const char16_t* kDialog = u"#32770";

// Simulated combo and list boxes: three items; the selection per window.
const char16_t* const kItems[] = {u"Alpha", u"Beta", u"Gamma"};
// Maps a window to the index of its selected item. A missing key means no selection, so erasing
// the entry is how a test deselects.
std::map<HWND, int>& Selection()
{
    static std::map<HWND, int> s_map;
    return s_map;
}
// The second member holds two kinds of value: the new redraw state, 0 or 1, for WM_SETREDRAW, and
// the message number itself for WM_PAINT. WM_PAINT is neither 0 nor 1, so the kinds cannot be
// confused.
std::vector<std::pair<HWND, UINT>>& Seen()
{
    static std::vector<std::pair<HWND, UINT>> s_a;
    return s_a;
}

// Answers the queries for current selection, item text length and item text. Combo and list boxes
// use different message numbers for them, so the numbers come in as parameters and the logic is
// shared. Other messages get the default handling, which is where the window's own text comes
// from.
LRESULT ListLikeProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, UINT nCurSel, UINT nTextLen, UINT nText)
{
    // The cast brings an index of -1, which is a huge value as an unsigned WPARAM, back to -1, so
    // the range check rejects it.
    const int nItem = static_cast<int>(wParam);
    const bool bValid = nItem >= 0 && nItem < 3;
    // The key is looked up before it is read because operator[] would insert a 0 for an unknown
    // window, and "no selection" would silently become the first item.
    if (nMessage == nCurSel)
        return Selection().contains(hWnd) ? Selection()[hWnd] : -1;
    // The length leaves out the terminator: 5 for Alpha, and -1 for an index outside 0 to 2.
    if (nMessage == nTextLen)
        return bValid ? static_cast<LRESULT>(std::char_traits<char16_t>::length(kItems[nItem])) : -1;
    if (nMessage == nText) {
        if (!bValid)
            return -1;
        auto* pOut = reinterpret_cast<char16_t*>(lParam);
        const size_t nLength = std::char_traits<char16_t>::length(kItems[nItem]);
        // Copies the terminator too. For Beta, 5 characters are written and 4 is returned, so the
        // caller's buffer needs room for one more than the reported length.
        std::char_traits<char16_t>::copy(pOut, kItems[nItem], nLength + 1);
        return static_cast<LRESULT>(nLength);
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

// The numbers go in the order selection, length, text. The length message has the higher number of
// the last two, so the arguments are not in ascending order.
LRESULT ComboProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return ListLikeProc(hWnd, nMessage, wParam, lParam, 0x0147, 0x0149, 0x0148);
}
LRESULT ListProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return ListLikeProc(hWnd, nMessage, wParam, lParam, 0x0188, 0x018A, 0x0189);
}
// Logs the message before handling it, so the order in the log is the order of arrival.
// WM_SETREDRAW still goes on to the default procedure, which is what changes the redraw state.
LRESULT RecordingProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_SETREDRAW || nMessage == WM_PAINT)
        Seen().emplace_back(hWnd, nMessage == WM_SETREDRAW ? (wParam ? 1u : 0u) : WM_PAINT);
    if (nMessage == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint clears the update region. Without it the window would stay marked for
        // painting and WM_PAINT would keep coming back, so a loop that empties the queue would not
        // end.
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        return 0;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Owns the window classes and windows of one test. Windows made through Make are cleaned up
// without further work; a class that a test registers itself has to be added to m_astrClasses.
class WindowHelpersTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // Connects the input layer to the window manager for the length of one test; TearDown sets
        // the hooks back to null.
        CWindowManager::Get().SetInputHooks(&CInputLayer::Get());
        CInputInjector::Reset();
        Selection().clear();
        Seen().clear();
        const std::pair<const char16_t*, WNDPROC> kClasses[] = {
            {kPlain, RecordingProc}, {kOuter, RecordingProc}, {kInner, RecordingProc},  {kToolTip, RecordingProc},
            {kCombo, ComboProc},     {kList, ListProc},       {kDialog, RecordingProc},
        };
        for (const auto& [pszClass, pfn] : kClasses) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = pfn;
            wc.lpszClassName = pszClass;
            RegisterClassW(&wc);
            m_astrClasses.push_back(pszClass);
        }
    }

    void TearDown() override
    {
        // Goes from newest to oldest, so children and owned windows are destroyed before the
        // parent or owner, which had to exist first. Some tests have already destroyed a window in
        // this list, so the result is not checked.
        for (auto it = m_ahWnd.rbegin(); it != m_ahWnd.rend(); ++it)
            DestroyWindow(*it);
        MSG msg;
        // Removes leftover messages without dispatching them, so the next test starts with an
        // empty queue.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        // Comes after the windows are destroyed, because Windows refuses to unregister a class
        // that still has a window.
        for (const auto& strClass : m_astrClasses)
            UnregisterClassW(strClass.GetString(), nullptr);
        CInputInjector::Reset();
        CWindowManager::Get().SetInputHooks(nullptr);
        CWindowManager::Get().InstallBackend(nullptr);
        CHalvoraTest::TearDown();
    }

    // The rectangle holds edges, not a size: {10, 20, 110, 70} gives a window of 100 by 50 at (10,
    // 20). With WS_CHILD the position is relative to the parent's client area; with WS_POPUP
    // hParent is the owner and the position is in screen coordinates.
    HWND Make(const char16_t* pszClass, RECT rc, DWORD dwStyle = WS_POPUP | WS_VISIBLE, HWND hParent = nullptr,
              const char16_t* pszText = u"", DWORD dwExStyle = 0)
    {
        HWND hWnd = CreateWindowExW(dwExStyle, pszClass, pszText, dwStyle, rc.left, rc.top, rc.right - rc.left,
                                    rc.bottom - rc.top, hParent, nullptr, nullptr, nullptr);
        EXPECT_NE(hWnd, nullptr);
        m_ahWnd.push_back(hWnd);
        return hWnd;
    }
    HWND MakeChild(const char16_t* pszClass, HWND hParent, RECT rc)
    {
        return Make(pszClass, rc, WS_CHILD | WS_VISIBLE, hParent);
    }

    std::vector<CWString> m_astrClasses;
    std::vector<HWND> m_ahWnd;
};

TEST_F(WindowHelpersTest, TextAndClassNames)
{
    HWND hPlain = Make(kPlain, {0, 0, 100, 100}, WS_POPUP, nullptr, u"Plain text");
    HWND hCombo = Make(kCombo, {0, 0, 100, 20}, WS_POPUP, nullptr, u"Typed text");
    HWND hList = Make(kList, {0, 0, 100, 80}, WS_POPUP, nullptr, u"List caption");
    // Index 1 is Beta, which the cases with index -1 expect in place of the caption "Typed text".
    Selection()[hCombo] = 1;

    struct SCase {
        HWND hWnd;
        int nIndex;
        bool bResult;
        const char16_t* pszText;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {hPlain, -1, true, u"Plain text", "a plain window gives its text"},
        {hPlain, 2, true, u"Plain text", "the index means nothing to a plain window"},
        {hCombo, -1, true, u"Beta", "a combo box gives its selected item"},
        {hCombo, 2, true, u"Gamma", "a combo box item by index"},
        {hCombo, 7, false, u"", "an item that does not exist"},
        {hList, -1, false, u"", "a list box without a selection"},
        {hList, 0, true, u"Alpha", "a list box item by index"},
        {nullptr, -1, false, u"", "no window"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Starts with a leftover text, so the failing cases show that the helper empties its
        // output and does not just leave it alone.
        CWString strText(u"stale");
        EXPECT_EQ(GetWindowTextString(c.hWnd, strText, c.nIndex), c.bResult);
        EXPECT_EQ(strText.Compare(c.pszText), 0) << strText.ToUtf8();
    }

    // With the entry gone the procedure answers -1 for the selection. The combo box then falls
    // back to its own text, whereas the list box in the table above fails in the same state.
    Selection().erase(hCombo);
    CWString strText;
    EXPECT_TRUE(GetWindowTextString(hCombo, strText, -1));
    EXPECT_EQ(strText.Compare(u"Typed text"), 0) << "a combo box without a selection gives its edit text";

    EXPECT_EQ(GetWindowClassName(hCombo).Compare(kCombo), 0);
    // The handle value is kept after the window is gone, to check that a stale handle gives an
    // empty name.
    DestroyWindow(hPlain);
    EXPECT_TRUE(GetWindowClassName(hPlain).IsEmpty());
}

TEST_F(WindowHelpersTest, RegisterWindowClassOnceWithTheDefaultProcedure)
{
    const CWString strName(u"HvHelperRegistered");
    EXPECT_EQ(RegisterWindowClass(strName, nullptr, nullptr, CS_DBLCLKS).Compare(strName), 0);
    // Registered outside SetUp, so it is listed here for TearDown to unregister; otherwise the
    // class would still exist in later tests.
    m_astrClasses.push_back(strName);
    WNDCLASSW wc{};
    ASSERT_TRUE(GetClassInfoW(nullptr, strName.GetString(), &wc));
    EXPECT_EQ(wc.lpfnWndProc, &DefWindowProcW);
    EXPECT_EQ(wc.style, CS_DBLCLKS);

    // Passes another procedure under the same name. The call reports success but must not replace
    // the procedure, as the class query below shows.
    EXPECT_EQ(RegisterWindowClass(strName, RecordingProc).Compare(strName), 0) << "registered already: success";
    ASSERT_TRUE(GetClassInfoW(nullptr, strName.GetString(), &wc));
    EXPECT_EQ(wc.lpfnWndProc, &DefWindowProcW) << "the first registration stays";
    // An empty name cannot be registered. The helper then returns the name of a predefined Windows
    // class, so the caller still has a name it can create a window with.
    EXPECT_EQ(RegisterWindowClass(CWString()).Compare(u"STATIC"), 0) << "a failed registration";
}

TEST_F(WindowHelpersTest, AncestorsAndDescendants)
{
    // Builds the chain hTop, hMiddle, hLeaf, with a different class at each level so that a class
    // name picks out one window. hOther shares the leaf's class but stands outside the chain.
    HWND hTop = Make(kOuter, {0, 0, 300, 300});
    HWND hMiddle = MakeChild(kInner, hTop, {10, 10, 200, 200});
    HWND hLeaf = MakeChild(kPlain, hMiddle, {5, 5, 50, 50});
    HWND hOther = Make(kPlain, {400, 0, 500, 100});

    struct SAncestorCase {
        HWND hWnd;
        const char16_t* pszClass;
        BOOL bClimb;
        HWND hExpected;
        const char* szWhy;
    };
    const SAncestorCase kAncestors[] = {
        {hLeaf, kOuter, TRUE, hTop, "climbs to the top"},
        {hLeaf, kOuter, FALSE, nullptr, "without climbing only the window counts"},
        {hLeaf, kPlain, TRUE, hLeaf, "the window itself comes first"},
        {hMiddle, u"hvhelperINNER", FALSE, hMiddle, "class names ignore case"},
        {hLeaf, u"Missing", TRUE, nullptr, "no such ancestor"},
        {nullptr, kOuter, TRUE, nullptr, "no window"},
    };
    for (const auto& c : kAncestors) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(FindAncestorByClass(c.hWnd, c.pszClass, c.bClimb), c.hExpected);
    }

    struct SChildCase {
        HWND hWnd;
        HWND hCandidate;
        BOOL bExpected;
        const char* szWhy;
    };
    const SChildCase kChildren[] = {
        {hTop, hTop, TRUE, "the same window"},      {hTop, hLeaf, TRUE, "a grandchild"},
        {hLeaf, hTop, FALSE, "an ancestor is not"}, {hTop, hOther, FALSE, "an unrelated window"},
        {hTop, nullptr, FALSE, "no candidate"},
    };
    for (const auto& c : kChildren) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(IsSameOrChildWindow(c.hWnd, c.hCandidate), c.bExpected);
    }
}

TEST_F(WindowHelpersTest, PointOverWindowCountsChildrenAndTheToolTip)
{
    HWND hTop = Make(kPlain, {100, 100, 400, 400});
    MakeChild(kInner, hTop, {10, 10, 100, 100});
    // Reaches past the right edge of hTop, which is at 400. The point (450, 400) therefore lies on
    // the tooltip alone, and the expected TRUE can come only from the tooltip rule.
    Make(kToolTip, {380, 380, 480, 420}, WS_POPUP | WS_VISIBLE, nullptr, u"", WS_EX_TOPMOST | WS_EX_NOACTIVATE);
    Make(kPlain, {600, 100, 700, 200}, WS_POPUP | WS_VISIBLE, nullptr, u"", WS_EX_NOACTIVATE);
    ASSERT_TRUE(SetForegroundWindow(hTop));

    struct SCase {
        POINT pt;
        BOOL bExpected;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {{150, 150}, TRUE, "over a child"},       {{300, 300}, TRUE, "over the window"},
        {{450, 400}, TRUE, "over the tooltip"},   {{650, 150}, FALSE, "over another window"},
        {{900, 900}, FALSE, "over bare desktop"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(IsPointOverWindow(hTop, 1, c.pt), c.bExpected);
    }

    // Moves the simulated cursor to a point on hTop outside its child, which covers 110 to 200 on
    // both axes of the screen.
    CInputInjector::MoveMouse(200, 300);
    EXPECT_EQ(GetCursorPosition().x, 200);
    EXPECT_EQ(GetCursorPosition().y, 300);
    EXPECT_TRUE(IsPointOverWindow(hTop, 1, POINT{-1, -1})) << "(-1, -1) is the cursor";
    CInputInjector::MoveMouse(650, 150);
    EXPECT_FALSE(IsPointOverWindow(hTop, 1, POINT{-1, -1}));
}

TEST_F(WindowHelpersTest, ContentVisibility)
{
    HWND hTop = Make(kPlain, {0, 0, 300, 300});
    HWND hInside = MakeChild(kInner, hTop, {10, 10, 100, 100});
    // Starts at 400 in a parent that is 300 wide and high, so no part of it lies inside the
    // parent.
    HWND hOutside = MakeChild(kInner, hTop, {400, 400, 500, 500});
    EXPECT_TRUE(IsWindowContentVisible(hTop));
    EXPECT_TRUE(IsWindowContentVisible(hInside));
    EXPECT_FALSE(IsWindowContentVisible(hOutside)) << "clipped away by the parent";

    // Created last and so on top. It covers 0 to 150, which hides hInside at 10 to 100 completely
    // but leaves most of hTop showing.
    HWND hCover = Make(kPlain, {0, 0, 150, 150});
    EXPECT_FALSE(IsWindowContentVisible(hInside)) << "covered by a window above";
    EXPECT_TRUE(IsWindowContentVisible(hTop)) << "only partly covered";
    // MoveWindow takes a width and height, so the cover now spans -10 to 390 and encloses the 300
    // by 300 window.
    MoveWindow(hCover, -10, -10, 400, 400, FALSE);
    EXPECT_FALSE(IsWindowContentVisible(hTop)) << "wholly covered";
    ShowWindow(hCover, SW_HIDE);
    EXPECT_TRUE(IsWindowContentVisible(hTop));

    // The cover is hidden by now, so minimising the parent is the one thing left that can make the
    // child's content invisible.
    ShowWindow(hTop, SW_MINIMIZE);
    EXPECT_FALSE(IsWindowContentVisible(hInside)) << "minimised";
    ShowWindow(hTop, SW_HIDE);
    EXPECT_FALSE(IsWindowContentVisible(hTop));
    EXPECT_FALSE(IsWindowContentVisible(nullptr));
}

TEST_F(WindowHelpersTest, ClientRectOrEmpty)
{
    HWND hWnd = Make(kPlain, {10, 20, 110, 70});
    // The popup has no frame, so the client area is the whole window moved to the origin: 110 - 10
    // = 100 wide and 70 - 20 = 50 high.
    EXPECT_TRUE(SameRect(GetClientRectOrEmpty(hWnd), RECT{0, 0, 100, 50}));
    DestroyWindow(hWnd);
    EXPECT_TRUE(SameRect(GetClientRectOrEmpty(hWnd), RECT{0, 0, 0, 0}));
}

TEST_F(WindowHelpersTest, ParentRedrawSwitchesThePaintOfTheParent)
{
    HWND hParent = Make(kOuter, {0, 0, 300, 300});
    HWND hChild = MakeChild(kInner, hParent, {10, 10, 100, 100});
    MSG msg;
    // Dispatches the paints left over from creating the windows. After that the InvalidateRect
    // below is the one source of a pending paint, and the log is cleared before the call under
    // test.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    InvalidateRect(hParent, nullptr, TRUE);
    Seen().clear();

    SetParentRedraw(hChild, FALSE);
    // Other paints may fall in between, so the test fixes the first and last entries and sets just
    // a lower limit for the count.
    ASSERT_GE(Seen().size(), 2u);
    EXPECT_EQ(Seen().front(), std::make_pair(hParent, WM_PAINT)) << "pending paint first";
    EXPECT_EQ(Seen().back(), std::make_pair(hParent, 0u)) << "then redraw off";

    Seen().clear();
    SetParentRedraw(hChild, TRUE);
    ASSERT_GE(Seen().size(), 2u);
    EXPECT_EQ(Seen().front(), std::make_pair(hParent, 1u));
    EXPECT_EQ(Seen().back(), std::make_pair(hChild, WM_PAINT)) << "the window is repainted at once";
}

TEST_F(WindowHelpersTest, ForceForegroundWindowRaisesAndRestoresTopmost)
{
    HWND hOwner = Make(kPlain, {100, 100, 500, 400});
    HWND hFirst = Make(kPlain, {0, 0, 100, 100});
    HWND hTopmost = Make(kPlain, {0, 0, 100, 100}, WS_POPUP | WS_VISIBLE, nullptr, u"", WS_EX_TOPMOST);
    HWND hHidden = Make(kPlain, {0, 0, 100, 100}, WS_POPUP);
    // As a popup, the dialog is owned by hOwner and is not its child, so its position is in screen
    // coordinates.
    HWND hDialog = Make(kDialog, {0, 0, 100, 60}, WS_POPUP | WS_VISIBLE, hOwner);
    ASSERT_TRUE(SetForegroundWindow(hOwner));

    ForceForegroundWindow(hHidden);
    EXPECT_EQ(GetForegroundWindow(), hOwner) << "a hidden window is left alone";

    ForceForegroundWindow(hFirst);
    EXPECT_EQ(GetForegroundWindow(), hFirst);
    // Raising the window may set the topmost style for a moment, but a window that lacked it must
    // lack it afterwards; the next case checks that a topmost window keeps it.
    EXPECT_EQ(GetWindowLongW(hFirst, GWL_EXSTYLE) & WS_EX_TOPMOST, 0u) << "topmost only for a moment";

    ForceForegroundWindow(hTopmost);
    EXPECT_EQ(GetForegroundWindow(), hTopmost);
    EXPECT_NE(GetWindowLongW(hTopmost, GWL_EXSTYLE) & WS_EX_TOPMOST, 0u) << "it was topmost before";

    ForceForegroundWindow(hDialog);
    EXPECT_EQ(GetForegroundWindow(), hDialog);
    RECT rc;
    ASSERT_TRUE(GetWindowRect(hDialog, &rc));
    // The owner spans 100 to 500 and 100 to 400, so its centre is (300, 250). Half of the 100 by
    // 60 dialog taken off gives the corner (250, 220), and adding the size gives (350, 280).
    EXPECT_TRUE(SameRect(rc, RECT{250, 220, 350, 280})) << "a dialog is centred over its owner";
}

TEST_F(WindowHelpersTest, MonitorListFindsTheNearestMonitor)
{
    auto spBackend = std::make_unique<CHeadlessBackend>();
    // The second monitor lies left of the primary one and so has negative coordinates. Its work
    // area starts 30 lower than the monitor, which lets the test tell the two areas apart.
    ASSERT_TRUE(spBackend->SetMonitors({
        SMonitorDesc{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true},
        SMonitorDesc{RECT{-1280, 0, 0, 1024}, RECT{-1280, 30, 0, 1024}, false},
    }));
    CWindowManager::Get().InstallBackend(std::move(spBackend));

    // Created after the backend is installed, as the two monitors it is expected to list are the
    // ones set there.
    CMonitorList monitors;
    ASSERT_EQ(monitors.GetCount(), 2);
    struct SCase {
        RECT rc;
        int nExpected;
        const char* szWhy;
    };
    // The third rectangle is 400 wide, with 100 on the left monitor and 300 on the primary. The
    // last ends at -2900, which is 1620 from the left monitor's edge at -1280 but 2900 from the
    // primary's at 0.
    const SCase kCases[] = {
        {{100, 100, 200, 200}, 0, "on the primary monitor"},
        {{-500, 100, -400, 200}, 1, "on the left monitor"},
        {{-100, 0, 300, 100}, 0, "mostly on the primary monitor"},
        {{-3000, 0, -2900, 100}, 1, "off screen: the nearest"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(monitors.FindNearest(c.rc), c.nExpected);
    }
    EXPECT_TRUE(SameRect(monitors.GetRect(1, CMonitorList::EArea::Monitor), RECT{-1280, 0, 0, 1024}));
    EXPECT_TRUE(SameRect(monitors.GetRect(1, CMonitorList::EArea::Work), RECT{-1280, 30, 0, 1024}));
    // Valid indexes are 0 and 1; one past the end gives an empty rectangle.
    EXPECT_TRUE(SameRect(monitors.GetRect(2, CMonitorList::EArea::Work), RECT{0, 0, 0, 0}));
}

} // namespace
