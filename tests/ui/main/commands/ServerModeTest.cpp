// Server mode's tray icon on the drawn notification area: one icon however often it is
// switched on, its tip, the click debounce, and the icon gone with the mode.

#include "ui/main/commands/ServerMode.h"
#include "app/core/RecentCommands.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/shell/TrayIcon.h"
#include "platform/window/WinUser.h"
#include "ui/framework/kit/KitStepRunner.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/uicore/TrayIconWnd.h"

namespace {

// Every command offered and enabled; the records sent are kept.
class CServerMenuServices final : public IHVMenuServices {
public:
    bool IsCommandOffered(int, intptr_t) override { return true; }
    LRESULT SendCommand(const HVCommand& command) override
    {
        // A negative code only asks about a command's state. It is answered as enabled and not
        // recorded, so m_aSent holds just the commands that were really carried out.
        if (command.code < 0)
            return kHVQueryEnabled;
        m_aSent.push_back(command);
        return 1;
    }
    BOOL PostCommand(const HVCommand&) override { return TRUE; }
    CWString GetCommandText(int, intptr_t, bool) override { return CWString(); }
    CMRUCommandHelper* GetRecentCommands() override { return nullptr; }

    std::vector<HVCommand> m_aSent;
};

// The tray setting, the tray window and its window class outlive a single test object, so each
// test sets them up and takes them down again; otherwise an icon area left by one test would be
// found by the next.
class ServerModeTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        SetTrayDesktop(ETrayDesktop::Headless);
    }
    void TearDown() override
    {
        // The window has to go before its class: a window class cannot be unregistered while a
        // window of it still exists.
        if (GetTrayWindow())
            DestroyWindow(GetTrayWindow());
        UnregisterClassW(u"Shell_TrayWnd", nullptr);
        SetTrayDesktop(ETrayDesktop::Automatic);
        CKitTest::TearDown();
    }

    // The callback is a plain function without an object, so the list to write to comes in through
    // the user data pointer and must be alive whenever a click is delivered.
    static void RecordClick(int nKind, int /*nReserved*/, void* pUserData)
    {
        static_cast<std::vector<int>*>(pUserData)->push_back(nKind);
    }
};

TEST_F(ServerModeTest, ServerModeShowsOneIconWhileItIsOn)
{
    // The second call must return the same pointer, not a replacement icon, since pIcon is used
    // again below.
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

    // Switching off destroys the icon window, so pIcon must not be used from here on. With its
    // only icon gone, the notification area window disappears as well.
    helper.SetServerMode(false);
    EXPECT_EQ(helper.GetTrayIcon(), nullptr);
    EXPECT_FALSE(helper.IsEnabled());
    EXPECT_EQ(GetTrayWindow(), nullptr) << "the icon left the notification area";
}

TEST_F(ServerModeTest, TheIconsMenuShowsTheProgramOrClosesTheServer)
{
    // The services are a local object behind a global pointer, so the pointer is set back to null
    // once the menu has closed.
    CServerMenuServices services;
    SetMenuServices(&services);
    CKitStepRunner runner(Clock());
    CServerModeTrayHelper helper;
    helper.SetServerMode(true);
    std::vector<CWString> astrTexts;
    // The step is queued before the click because OnTrayMessage returns only after the menu has
    // closed; the runner acts while the menu is open. The texts are copied out, as the items
    // cannot be relied on afterwards.
    runner.Add([&astrTexts] {
        VXMenu* pMenu = VXMenu::GetCurrentMenu();
        ASSERT_NE(pMenu, nullptr);
        VXMenuLevel* pRoot = pMenu->GetRoot();
        for (int i = 0; i < pRoot->GetCount(); ++i)
            astrTexts.push_back(pRoot->GetItem(i)->text);
        // Choosing an item is also what ends the menu. With three items this is index 2, the close
        // entry, which must send HVC_SERVER_MODE with parameter 0.
        pMenu->Choose(pRoot->GetItem(pRoot->GetCount() - 1));
    });
    runner.Start();
    ASSERT_EQ(helper.GetTrayIcon()->OnTrayMessage(kTrayIconId, WM_RBUTTONUP), 1);
    SetMenuServices(nullptr);
    ASSERT_EQ(astrTexts.size(), 3u);
    EXPECT_EQ(astrTexts[0].Left(5), CWString(u"Show "));
    EXPECT_EQ(astrTexts[2], CWString(u"Close Quillon"));
    ASSERT_EQ(services.m_aSent.size(), 1u);
    EXPECT_EQ(services.m_aSent[0].code, HVC_SERVER_MODE);
    EXPECT_EQ(services.m_aSent[0].param, 0);
}

TEST_F(ServerModeTest, LeftClicksWithinHalfASecondOpenOneMenuAndTipsAreCut)
{
    CTrayIconWnd icon;
    ASSERT_TRUE(icon.AddIcon(CWString(), nullptr));
    const CWString strLong(u"A tip that goes on well beyond the sixty-three characters a tray icon shows");
    icon.SetTip(strLong);
    EXPECT_EQ(GetTrayIconTip(icon.GetHwnd(), kTrayIconId), strLong.Left(kTrayTipLength));

    // A click without a callback returns 0 and does not start the half second: the next click
    // comes at the same clock time and is still delivered.
    std::vector<int> anClicks;
    EXPECT_EQ(icon.OnTrayMessage(kTrayIconId, WM_LBUTTONUP), 0) << "no callback yet";
    icon.SetClickCallback(RecordClick, &anClicks);
    EXPECT_EQ(icon.OnTrayMessage(kTrayIconId, WM_LBUTTONUP), 1);
    // 300 ms after the first left click, a second one is swallowed: it returns 1 as handled but is
    // not passed on. The right click at the same moment does get through, so the wait applies to
    // left clicks only.
    Clock().Advance(300);
    EXPECT_EQ(icon.OnTrayMessage(kTrayIconId, WM_LBUTTONUP), 1);
    EXPECT_EQ(icon.OnTrayMessage(kTrayIconId, WM_RBUTTONUP), 1);
    EXPECT_EQ(icon.OnTrayMessage(kTrayIconId, WM_MOUSEMOVE), 1) << "other mouse messages are swallowed";
    // 300 + 201 = 501 ms since the last delivered left click, so this one counts. Had the
    // swallowed click restarted the wait, only 201 ms would have passed and it would be lost.
    Clock().Advance(201);
    EXPECT_EQ(icon.OnTrayMessage(kTrayIconId, WM_LBUTTONUP), 1);
    // A message for another icon ID is not handled and gives 0, even though a callback is set.
    EXPECT_EQ(icon.OnTrayMessage(kTrayIconId + 1, WM_LBUTTONUP), 0);
    EXPECT_EQ(anClicks, (std::vector<int>{eTrayClickLeft, eTrayClickRight, eTrayClickLeft}));
}

} // namespace
