// The music store with the maker's account service as its account (the store configuration's
// commerce type 2, the Options' "Vantrel account"), on the desktop: the music service and the
// account service are fakes on loopback servers of the test. "Log in..." of the store header's
// account menu shows the login dialog; what is typed there logs in at the account service, whose
// fulfilment token logs the music service in: the store is signed in. A found track's Buy button
// then buys it without a second login: the price question answered Yes, the account service
// sells it (the music service's cart is not used) and the file the music service gives lands.
// Neither the password nor a token reaches the log.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "DesktopTest.h"
#include "store/config/StoreConfiguration.h"
#include "store/music/VantrelCommerce.h"
#include "store/music/ZezudIriSoap.h"
#include "support/FakeTovashService.h"
#include "support/FakeZezudIriService.h"
#include "support/GeneratedTags.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "system/log/DebugLog.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr char kVantrelStoreServices[] = "Children of Services & Plug-ins: Scheduler, Downloads, Calvent Halvora";
constexpr int kVantrelStoreRow = kServicesRow + 3;
// The search box in the player bar, from the main window's top right corner.
constexpr POINT kVantrelSearchBox{-60, 61};
constexpr char kVantrelMp3Code[] = "MP3_DOWNLOAD_UENC_320kb_070";
constexpr char kVantrelUser[] = "ada@example.test";
constexpr char kVantrelPassword[] = "Tide-Secret-9";
constexpr char kVantrelFulfillment[] = "FT-SECRET-ada";

// The tracks answer: one track, sold as an MP3.
std::string VantrelTracks(const std::string& strAction)
{
    return "<" + strAction +
           "Response><out><totalResults>1</totalResults><tracks><item><mnetId>101</mnetId><title>Morning Tide"
           "</title><performers><item><name>Harbour Lights</name><mnetId>77</mnetId></item></performers><assets>"
           "<item><assetCode>" +
           kVantrelMp3Code +
           "</assetCode><indicators><hasPurchaseDownload>true</hasPurchaseDownload></indicators><price><currency>"
           "USD</currency><amount>1.19</amount></price></item></assets></item></tracks></out></" +
           strAction + "Response>";
}

// The text after the last log line past the mark that holds the prefix; empty when none.
std::string VantrelLogAfter(size_t nMark, const std::string& strPrefix)
{
    const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
    const size_t nAt = strLog.rfind(strPrefix);
    if (nAt == std::string::npos)
        return std::string();
    const size_t nEnd = strLog.find('\n', nAt);
    return strLog.substr(nAt + strPrefix.size(),
                         nEnd == std::string::npos ? std::string::npos : nEnd - nAt - strPrefix.size());
}

// The point "x,y" that follows the label in the text; (-1, -1) when none.
POINT VantrelPointAfter(const std::string& strText, const std::string& strLabel)
{
    POINT pt{-1, -1};
    const size_t nAt = strText.find(strLabel);
    int x = 0;
    int y = 0;
    if (nAt != std::string::npos && std::sscanf(strText.c_str() + nAt + strLabel.size(), "%d,%d", &x, &y) == 2)
        pt = POINT{x, y};
    return pt;
}

class DesktopVantrelAccountTest : public CDesktopTest {
protected:
    void NameStoreWithTheAccountService()
    {
        SetProgramEnvironment("HALVORA_PRODUCT_VALUES", "/*/Stores=Calvent Halvora");
        {
            CSettingsKey key;
            ASSERT_TRUE(key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate));
            ASSERT_TRUE(key.WriteString(u"MN_CONFIGURATION", CWString::FromUtf8(m_music.ConfigurationUrl())));
            ASSERT_TRUE(key.WriteString(VXZezudIriSoap::c_pszRelaySetting, CWString::FromUtf8(m_music.RelayUrl())));
            ASSERT_TRUE(key.WriteString(kAccountServiceHostSetting, CWString::FromUtf8(m_accounts.Host())));
            // As the Options' "Music store account" row writes it for "Vantrel account".
            ASSERT_TRUE(key.WriteString(VXMNStoreConfiguration::c_pszEcomTypeKey, u"2"));
        }
        CloseSettingsRegistry();
    }
    // Logs in through the login dialog shown after the mark.
    void TypeIntoLoginDialog(size_t nMark)
    {
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreLoginDialog\tShown: ")) << "no login dialog";
        const std::string strDialog = VantrelLogAfter(nMark, "VXStoreLoginDialog\tShown: ");
        const POINT ptName = VantrelPointAfter(strDialog, "user name at ");
        const POINT ptPassword = VantrelPointAfter(strDialog, "password at ");
        ASSERT_GE(ptPassword.x, 0) << strDialog;
        (void)SettledScreen();
        Desktop().Click(ptName.x, ptName.y);
        Desktop().TypeText(kVantrelUser);
        Desktop().Click(ptPassword.x, ptPassword.y);
        Desktop().TypeText(kVantrelPassword);
        Desktop().PressKey("Return");
    }

    CFakeZezudIriService m_music;
    CFakeTovashService m_accounts;
};

TEST_F(DesktopVantrelAccountTest, TheAccountMenusLoginIsTheAccountServicesAndAFoundTrackIsBoughtThereWithoutAsking)
{
    m_music.SetAnswer("SearchPopularTracks", VantrelTracks("SearchPopularTracks"));
    m_music.SetAnswer("SearchTracks", VantrelTracks("SearchTracks"));
    m_music.AcceptToken(kVantrelFulfillment, kVantrelUser);
    m_music.AddMedia("101", kVantrelMp3Code, TaggedMp3Bytes("Morning Tide", "Harbour Lights", "Harbour Songs"));
    m_accounts.AddUser(kVantrelUser, kVantrelPassword, kVantrelFulfillment);
    NameStoreWithTheAccountService();
    ASSERT_TRUE(StartOnDesktop());

    const RECT& rcTree = Parts().at("Main Frame - Tree");
    const int x = rcTree.left + 40;
    size_t nMark = ProgramLogMark();
    Desktop().Click(x, rcTree.top + kTreeRowHeight * kServicesRow + kTreeRowHeight / 2);
    Desktop().PressKey("Right");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, kVantrelStoreServices)) << "the tree lists no music store";
    (void)SettledScreen();
    nMark = ProgramLogMark();
    Desktop().Click(x, rcTree.top + kTreeRowHeight * kVantrelStoreRow + kTreeRowHeight / 2);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Home: 1 tracks, loaded"))
        << "the click opened no store page";
    EXPECT_TRUE(WaitForProgramLog("VXZezudIriStore::GetCommerce\tecommtype=2"));
    // A new user's first home page offers the sign-up; Enter answers OK.
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Message box\tInformation: It looks like this may be the first time"));
    (void)SettledScreen();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "CStoreViewHeaderWnd\tAccount button at "))
        << "the store's header has no account button";
    const POINT ptAccount = VantrelPointAfter(VantrelLogAfter(nMark, "Account button at "), "");
    ASSERT_GE(ptAccount.x, 0);
    (void)SettledScreen();

    // The account menu's first entry, "Log in...": the account service, then the music service.
    nMark = ProgramLogMark();
    Desktop().Click(ptAccount.x + 10, ptAccount.y + 8);
    (void)SettledScreen();
    Desktop().PressKey("Down");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Account command 1000")) << "Log in was not chosen";
    ASSERT_NO_FATAL_FAILURE(TypeIntoLoginDialog(nMark));
    ASSERT_TRUE(WaitUntil([&] { return !m_music.CallsOf("Login").empty(); }))
        << "the music service was not logged in with the account service's token";
    const std::vector<std::string> astrLogins = m_accounts.Bodies("Login");
    ASSERT_EQ(astrLogins.size(), 1U);
    EXPECT_EQ(CFakeZezudIriService::Element(astrLogins[0], "tns:EMail"), kVantrelUser);
    EXPECT_EQ(CFakeZezudIriService::Element(m_music.CallsOf("Login")[0].strBody, "tns:retailerAuthToken"),
              kVantrelFulfillment);
    EXPECT_TRUE(m_music.CallsOf("GetAuthKey").empty()) << "the music service's own accounts were asked";
    (void)SettledScreen();

    // A track found by the search box, bought through its Buy button: signed in, no login asked.
    nMark = ProgramLogMark();
    Desktop().Click(MainWindow().right + kVantrelSearchBox.x, MainWindow().top + kVantrelSearchBox.y);
    Desktop().PressKey("a", {"Control_L"});
    Desktop().TypeText("tide");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Search: tide: 1 tracks, loaded"))
        << "the search box did not search the store";
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tRow 1 Buy Button at "));
    (void)SettledScreen();
    const POINT ptBuy = VantrelPointAfter(VantrelLogAfter(nMark, "VXStoreListCtrl\tRow 1 Buy Button at "), "");
    ASSERT_GE(ptBuy.x, 0);
    nMark = ProgramLogMark();
    Desktop().Click(ptBuy.x, ptBuy.y);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tBuy menu: Morning Tide")) << "no buy menu";
    (void)SettledScreen();
    Desktop().PressKey("Down");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Message box\tConfirm: $1.19 (USD)")) << "no price question";
    EXPECT_EQ(ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark).find("VXStoreLoginDialog\tShown"), std::string::npos)
        << "the purchase asked for a login again";
    // No is the question's default, for a payment: the buyer moves to Yes.
    (void)SettledScreen();
    Desktop().PressKey("Left");
    Desktop().PressKey("space");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXMNDownloadFile::PostProcess\tresult=0"))
        << "the bought track was not downloaded";
    const std::vector<std::string> astrPurchases = m_accounts.Bodies("PurchaseAssets");
    ASSERT_EQ(astrPurchases.size(), 1U) << "the account service did not sell the track";
    EXPECT_EQ(CFakeZezudIriService::Element(astrPurchases[0], "tns:MnetId"), "101");
    EXPECT_EQ(CFakeZezudIriService::Element(astrPurchases[0], "tns:Description"),
              "Track 'Morning Tide' by Harbour Lights");
    for (const std::string& strAction : m_music.Actions())
        EXPECT_EQ(strAction.find("Cart"), std::string::npos) << "the music service's cart was used: " << strAction;
    EXPECT_EQ(m_accounts.Bodies("Login").size(), 1U) << "a second login";

    EXPECT_TRUE(EndOnDesktop());
    const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), 0);
    for (const char* pszSecret : {kVantrelPassword, kVantrelFulfillment, "TT-1"})
        EXPECT_EQ(strLog.find(pszSecret), std::string::npos) << pszSecret << " reached the log";
}

} // namespace
