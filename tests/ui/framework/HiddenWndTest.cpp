#include <gtest/gtest.h>

#include "platform/window/Paint.h"
#include "ui/framework/HiddenWnd.h"
#include "ui/framework/KitTestSupport.h"

using namespace kit_test;

namespace {

class HiddenWndTestFixture : public CKitTest {};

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

} // namespace
