// The built program with a stand-in store (HALVORA_SCRIPTED_CART): the action window opens the
// "Shopping Cart" page, which fills from the store's cart; a click on its buy button buys, and
// the store's notice fills the page again. And with a store's cart service set in the
// preferences: the user opens "Shopping Cart" in the action window, and the page shows the
// cart that the service's XML holds.

#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/log/DebugLog.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "ui/main/actionwindow/WebCartStore.h"

namespace fs = std::filesystem;

namespace {

class CartPageProcessTest : public CHalvoraTest {
protected:
    static std::string ReadLog() { return ReadTextFile(GetLogFilePath().ToUtf8()); }
    static int CountInLog(const std::string& strText)
    {
        const std::string strLog = ReadLog();
        int nCount = 0;
        for (size_t n = strLog.find(strText); n != std::string::npos; n = strLog.find(strText, n + 1))
            ++nCount;
        return nCount;
    }
    // The last place the page logged for its buy button.
    static std::string BuyButtonPoint()
    {
        const std::string strLog = ReadLog();
        static const std::regex s_point("The buy button is at (-?\\d+ -?\\d+)");
        std::string strPoint;
        for (auto it = std::sregex_iterator(strLog.begin(), strLog.end(), s_point); it != std::sregex_iterator(); ++it)
            strPoint = (*it)[1].str();
        return strPoint;
    }
};

TEST_F(CartPageProcessTest, TheProgramShowsTheStoresCartAndBuysOnAClick)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_SCRIPTED_CART", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bExpanded = WaitForScreenshot(start.screenshot) && WaitForProgramLog("Expanded 'Shopping Cart'");
    const bool bFilled = bExpanded && WaitForProgramLog("The cart shows 2 items");
    const bool bPlaced = bFilled && WaitUntil([] { return !BuyButtonPoint().empty(); });
    const int nFills = CountInLog("The cart shows 2 items");
    const bool bBought = bPlaced && WriteProgramInput(input, "click " + BuyButtonPoint() + '\n') &&
                         WaitForProgramLog("Buy pressed") &&
                         WaitUntil([&] { return CountInLog("The cart shows 2 items") > nFills; });
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bExpanded) << "the cart page was not opened";
    ASSERT_TRUE(bFilled) << "the page did not fill from the store's cart";
    ASSERT_TRUE(bPlaced) << "the page laid out no buy button";
    EXPECT_TRUE(bBought) << "a click on the buy button did not buy and refill the page";
}

TEST_F(CartPageProcessTest, TheStoresCartServiceFillsThePageTheUserOpensInTheActionWindow)
{
    CHttpTestServer server;
    server.SetAnswer("/cart",
                     R"(<?xml version="1.0"?><CartContents version="1.0"><CartTitle>Loopback Store</CartTitle>)"
                     R"(<TotalPrice>$2.28</TotalPrice>)"
                     R"(<Item Type="Track"><Field Name="Name">First</Field><Field Name="Price">$0.99</Field></Item>)"
                     R"(<Item Type="Track"><Field Name="Name">Second</Field><Field Name="Price">$1.29</Field>)"
                     R"(</Item></CartContents>)");
    ASSERT_TRUE(OpenPreferencesKey());
    ASSERT_TRUE(g_PreferencesKey.WriteString(kCartAddressSetting, CWString::FromUtf8(server.Url("/cart"))));
    ClosePreferencesKey();
    CloseSettingsRegistry();

    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    // The shipped product lists "Shopping Cart" in the action window.
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const RECT rcActions = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Action Window"] : RECT{};
    // "Shopping Cart" leads the action window's list.
    const std::string strEntry = std::to_string(rcActions.left + 34) + ' ' + std::to_string(rcActions.top + 30);
    const bool bOpened = rcActions.right > rcActions.left && WriteProgramInput(input, "click " + strEntry + '\n') &&
                         WaitForProgramLog("Expanded 'Shopping Cart'");
    const bool bFilled = bOpened && WaitForProgramLog("The cart shows 2 items");
    const std::string strLog = ReadLog();
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the program showed no main window";
    ASSERT_TRUE(bOpened) << "a click on the action window's first entry opened no cart page";
    EXPECT_TRUE(bFilled) << "the page did not show the service's two items";
    EXPECT_GE(server.GetRequestCount(), 1);
    // The service's address may carry the user's session: the log never names it.
    EXPECT_EQ(std::string::npos, strLog.find(server.Url("/cart")));
}

} // namespace
