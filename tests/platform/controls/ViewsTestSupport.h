/*
 * Gives each test a parent window whose procedure stores the code of every WM_NOTIFY in a shared
 * list and then lets a replaceable callback answer it. The list and the callback are
 * function-local statics, since a plain window procedure cannot reach the fixture; they outlive a
 * test, so SetUp resets both. Tests create controls under the parent, inject input through helpers
 * that pump the message queue themselves, and then read the list with the counting and filtering
 * helpers.
 */
#pragma once
// Shared by the header, list view and tree view tests: a parent window that records the
// WM_NOTIFY notices of its children (and can answer them), input set up as in the input
// tests, and helpers to click and type in client coordinates.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/CommonControls.h"
#include "platform/window/InputTestSupport.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"

namespace views_test {

// Grows through the whole test. A test that needs only the notices of one phase has to clear it
// first.
inline std::vector<UINT>& ViewsNoticeCodes()
{
    static std::vector<UINT> s_anCodes;
    return s_anCodes;
}

// Called for every WM_NOTIFY; its answer is the parent's.
inline std::function<LRESULT(NMHDR&)>& ViewsResponder()
{
    static std::function<LRESULT(NMHDR&)> s_fn;
    return s_fn;
}

// The code is stored before the callback runs, so a callback that reads the list already finds the
// current notice in it. With no callback the answer is 0, which lets the control carry on.
inline LRESULT ViewsParentProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_NOTIFY && lParam) {
        auto& header = *reinterpret_cast<NMHDR*>(lParam);
        ViewsNoticeCodes().push_back(header.code);
        return ViewsResponder() ? ViewsResponder()(header) : 0;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

inline constexpr const char16_t* kViewsParentClass = u"HvViewsTestParent";

// Derived fixtures get a visible parent, registered control classes and an empty notice list. The
// parent owns the controls as child windows, so destroying it removes those a test left behind.
class CViewsTest : public input_test::CInputTest {
protected:
    void SetUp() override
    {
        CInputTest::SetUp();
        RegisterStandardControls();
        // Cleared before the parent exists, so nothing from an earlier test can answer or be
        // counted.
        ViewsNoticeCodes().clear();
        ViewsResponder() = nullptr;
        WNDCLASSW wc{};
        wc.lpfnWndProc = ViewsParentProc;
        wc.lpszClassName = kViewsParentClass;
        RegisterClassW(&wc);
        m_hParent = CreateWindowExW(0, kViewsParentClass, u"", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400, nullptr,
                                    nullptr, nullptr, nullptr);
        ASSERT_NE(m_hParent, nullptr);
    }

    void TearDown() override
    {
        // Dropped before the windows are destroyed: the callback may refer to local variables of
        // the finished test, and controls send notices while they go away.
        ViewsResponder() = nullptr;
        DestroyWindow(m_hParent);
        Pump();
        // A class can be unregistered only once its windows are gone, so this follows
        // DestroyWindow. SetUp then registers it afresh.
        UnregisterClassW(kViewsParentClass, nullptr);
        CInputTest::TearDown();
    }

    // rc is in the parent's client coordinates and holds edges, not a size: {10, 10, 310, 310}
    // makes a control of 300 by 300.
    HWND MakeControl(const WCHAR* pszClass, DWORD dwStyle, RECT rc, DWORD dwExStyle = 0)
    {
        HWND hWnd = CreateWindowExW(dwExStyle, pszClass, u"", WS_CHILD | WS_VISIBLE | dwStyle, rc.left, rc.top,
                                    rc.right - rc.left, rc.bottom - rc.top, m_hParent, nullptr, nullptr, nullptr);
        EXPECT_NE(hWnd, nullptr);
        return hWnd;
    }

    // A click at (x, y) in hWnd's client coordinates, with modifier keys held.
    static void ClickAt(HWND hWnd, int x, int y, std::vector<BYTE> anKeys = {},
                        EMouseButton eButton = EMouseButton::Left)
    {
        POINT pt{x, y};
        ClientToScreen(hWnd, &pt);
        for (BYTE nKey : anKeys)
            CInputInjector::Key(nKey, EKeyAction::Press);
        // Pumping after each stage lets the modifier keys take effect before the button goes down,
        // and the press be handled before the release.
        Pump();
        CInputInjector::MoveMouse(pt.x, pt.y);
        Pump();
        CInputInjector::MouseButton(eButton, EKeyAction::Press);
        Pump();
        CInputInjector::MouseButton(eButton, EKeyAction::Release);
        Pump();
        for (BYTE nKey : anKeys)
            CInputInjector::Key(nKey, EKeyAction::Release);
        Pump();
    }

    static void DragFrom(HWND hWnd, POINT ptFrom, POINT ptTo)
    {
        ClientToScreen(hWnd, &ptFrom);
        ClientToScreen(hWnd, &ptTo);
        CInputInjector::MoveMouse(ptFrom.x, ptFrom.y);
        Pump();
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
        Pump();
        // Stops halfway, so the control sees a move with the button down before the pointer
        // reaches the end point.
        CInputInjector::MoveMouse((ptFrom.x + ptTo.x) / 2, (ptFrom.y + ptTo.y) / 2);
        Pump();
        CInputInjector::MoveMouse(ptTo.x, ptTo.y);
        Pump();
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
        Pump();
    }

    // Held keys go down before nKey and come up after it; the queue is pumped once, when all of
    // them have been injected.
    static void PressKey(BYTE nKey, std::vector<BYTE> anHeld = {})
    {
        for (BYTE nHeld : anHeld)
            CInputInjector::Key(nHeld, EKeyAction::Press);
        CInputInjector::TypeKey(nKey);
        for (BYTE nHeld : anHeld)
            CInputInjector::Key(nHeld, EKeyAction::Release);
        Pump();
    }

    static int CountOf(UINT nCode)
    {
        int nCount = 0;
        for (UINT n : ViewsNoticeCodes())
            nCount += n == nCode ? 1 : 0;
        return nCount;
    }

    // The notices among anWanted, in order.
    static std::vector<UINT> NoticesAmong(const std::vector<UINT>& anWanted)
    {
        // The order is that of the recorded list, not of anWanted, and repeated notices are kept.
        // A code listed twice in anWanted would be added twice for each notice.
        std::vector<UINT> anOut;
        for (UINT n : ViewsNoticeCodes()) {
            for (UINT nWanted : anWanted) {
                if (n == nWanted)
                    anOut.push_back(n);
            }
        }
        return anOut;
    }

    HWND m_hParent = nullptr;
};

} // namespace views_test
