// Server mode's tray icon on the drawn notification area: one icon however often it is
// switched on, its tip, the click debounce, and the icon gone with the mode.

#include "ui/main/commands/ServerMode.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/shell/TrayIcon.h"
#include "platform/window/WinUser.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/main/commands/TrayIconWnd.h"

namespace {

class ServerModeTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        SetTrayDesktop(ETrayDesktop::Headless);
    }
    void TearDown() override
    {
        if (GetTrayWindow())
            DestroyWindow(GetTrayWindow());
        UnregisterClassW(u"Shell_TrayWnd", nullptr);
        SetTrayDesktop(ETrayDesktop::Automatic);
        CKitTest::TearDown();
    }

    static void RecordClick(int nKind, int /*nReserved*/, void* pUserData)
    {
        static_cast<std::vector<int>*>(pUserData)->push_back(nKind);
    }
};

TEST_F(ServerModeTest, ServerModeShowsOneIconWhileItIsOn)
{
    CServerModeTrayHelper helper;
    helper.SetServerMode(true);
    CTrayIconWnd* pIcon = helper.GetTrayIcon();
    ASSERT_NE(pIcon, nullptr);
    helper.SetServerMode(true);
    EXPECT_EQ(helper.GetTrayIcon(), pIcon) << "switching on twice makes one icon";
    EXPECT_TRUE(helper.IsEnabled());
    ASSERT_TRUE(pIcon->IsAdded());
    EXPECT_EQ(GetTrayIconTip(pIcon->GetHwnd(), kTrayIconId), CWString(kServerModeTip));
    RECT rcIcon{};
    EXPECT_TRUE(GetTrayIconRect(pIcon->GetHwnd(), kTrayIconId, rcIcon));

    helper.SetServerMode(false);
    EXPECT_EQ(helper.GetTrayIcon(), nullptr);
    EXPECT_FALSE(helper.IsEnabled());
    EXPECT_EQ(GetTrayWindow(), nullptr) << "the icon left the notification area";
}

TEST_F(ServerModeTest, LeftClicksWithinHalfASecondOpenOneMenuAndTipsAreCut)
{
    CTrayIconWnd icon;
    ASSERT_TRUE(icon.AddIcon(CWString(), nullptr, nullptr));
    const CWString strLong(u"A tip that goes on well beyond the sixty-three characters a tray icon shows");
    icon.SetTip(strLong);
    EXPECT_EQ(GetTrayIconTip(icon.GetHwnd(), kTrayIconId), strLong.Left(kTrayTipLength));

    std::vector<int> anClicks;
    EXPECT_EQ(icon.OnTrayMessage(kTrayIconId, WM_LBUTTONUP), 0) << "no callback yet";
    icon.SetClickCallback(RecordClick, &anClicks);
    EXPECT_EQ(icon.OnTrayMessage(kTrayIconId, WM_LBUTTONUP), 1);
    Clock().Advance(300);
    EXPECT_EQ(icon.OnTrayMessage(kTrayIconId, WM_LBUTTONUP), 1);
    EXPECT_EQ(icon.OnTrayMessage(kTrayIconId, WM_RBUTTONUP), 1);
    EXPECT_EQ(icon.OnTrayMessage(kTrayIconId, WM_MOUSEMOVE), 1) << "other mouse messages are swallowed";
    Clock().Advance(201);
    EXPECT_EQ(icon.OnTrayMessage(kTrayIconId, WM_LBUTTONUP), 1);
    EXPECT_EQ(icon.OnTrayMessage(kTrayIconId + 1, WM_LBUTTONUP), 0);
    EXPECT_EQ(anClicks, (std::vector<int>{eTrayClickLeft, eTrayClickRight, eTrayClickLeft}));
}

} // namespace
