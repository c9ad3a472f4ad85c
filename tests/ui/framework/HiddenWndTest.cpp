/*
 * Checks two background windows: one that gets timers without being listed or activated, and one
 * that passes the WPARAM of a single message to a callback. Posted messages and timer ticks arrive
 * only when the test pumps, and timers follow the test clock.
 */
#include <gtest/gtest.h>

#include "platform/window/Paint.h"
#include "ui/framework/HiddenWnd.h"
#include "ui/framework/KitTestSupport.h"

using namespace kit_test;

namespace {

class HiddenWndTestFixture : public CKitTest {};

// Clears the caller's handle if the enumeration meets it, so an unchanged handle afterwards means
// the window was not listed.
BOOL HiddenWndTestFind(HWND hWnd, LPARAM lParam)
{
    if (hWnd == *reinterpret_cast<HWND*>(lParam))
        *reinterpret_cast<HWND*>(lParam) = nullptr;
    return TRUE;
}

TEST_F(HiddenWndTestFixture, TheWindowIsNeverListedNorActivatedAndGetsItsTimers)
{
    CRecordingWnd top;
    ASSERT_TRUE(CreateTop(&top));
    // Another window takes the foreground first, so the later comparison can show whether the
    // hidden one stole it.
    SetForegroundWindow(top.GetHwnd());
    struct SHiddenWndTestTimer : VXHiddenWnd {
        void OnTimer(UINT_PTR nId) override { m_anTimers.push_back(nId); }
        std::vector<UINT_PTR> m_anTimers;
    } hidden;
    ASSERT_TRUE(hidden.CreateHidden(u"Halvora Hidden Test", u"Hidden"));
    HWND hSearch = hidden.GetHwnd();
    EnumWindows(HiddenWndTestFind, reinterpret_cast<LPARAM>(&hSearch));
    EXPECT_EQ(hSearch, hidden.GetHwnd()) << "not listed by EnumWindows";
    SetForegroundWindow(hidden.GetHwnd());
    EXPECT_EQ(GetForegroundWindow(), top.GetHwnd()) << "never activated";
    SetTimer(hidden.GetHwnd(), 3, 75, nullptr);
    Clock().Advance(75);
    Pump();
    EXPECT_EQ(hidden.m_anTimers, std::vector<UINT_PTR>{3});
    top.Destroy();
}

TEST_F(HiddenWndTestFixture, ANoticeWindowHandsTheWordsOfItsOwnMessageToItsHandler)
{
    constexpr UINT kNotice = WM_APP + 7;
    std::vector<WPARAM> anWords;
    VXWndPtr<VXNoticeWnd> spNotice = VXNoticeWnd::Make(kNotice,
                                                       [&anWords](WPARAM wParam) { anWords.push_back(wParam); });
    ASSERT_NE(nullptr, spNotice);
    const HWND hWnd = spNotice->GetHwnd();
    ASSERT_TRUE(IsWindow(hWnd));
    PostMessageW(hWnd, kNotice, 4, 0);
    PostMessageW(hWnd, kNotice + 1, 5, 0);
    PostMessageW(hWnd, kNotice, 6, 0);
    Pump();
    EXPECT_EQ((std::vector<WPARAM>{4, 6}), anWords) << "in order, its own message only";
    // SendMessageW returns after the handler has run, so no pump is needed before the check.
    EXPECT_EQ(0, SendMessageW(hWnd, kNotice, 8, 0));
    EXPECT_EQ((std::vector<WPARAM>{4, 6, 8}), anWords);

    spNotice.reset();
    EXPECT_FALSE(IsWindow(hWnd)) << "gone with its owner";
    // The handle was copied earlier because its owner is gone; the word 9 must not reach the
    // callback.
    PostMessageW(hWnd, kNotice, 9, 0);
    Pump();
    EXPECT_EQ(3U, anWords.size());
}

} // namespace
