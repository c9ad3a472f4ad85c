// The partner store "Merivo" on loopback fakes: the partner's ".asmx" authentication with its
// header, the partner token taken to the music service, the account pages opened with the token
// (Spanish pages without "_en-US"), the reminder page without a login, the token gone after
// logout and never in the log; and the partner account menu Merivo shows.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "store/account/StoreCredentials.h"
#include "store/config/StoreConfiguration.h"
#include "store/framework/StoreLink.h"
#include "store/music/ZezudIriSoap.h"
#include "store/partners/MerivoStore.h"
#include "store/support/LinkRecordingHost.h"
#include "support/FakeZezudIriService.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "system/folders/Folders.h"
#include "system/log/DebugLog.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"

namespace {

// Fixture with two loopback servers: m_partner answers the authentication and m_music plays the
// music service that takes the partner's token. The host records the addresses the store opens
// instead of showing them.
class MerivoStoreTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_partner.SetHandler([this](const CHttpTestServer::SRequest& request, std::string& strBody) {
            // Returning false leaves a request for another path unanswered by this handler, so a
            // wrong service path shows up as a failed login.
            if (request.strPath != "/curatelintegrationservice/merivoservice.asmx")
                return false;
            m_strLastAuthentication = request.strBody;
            // The answer is built from m_strAuthorized at each request, so a test can change what
            // the partner says after SetUp.
            strBody = CFakeZezudIriService::Envelope("<svcAuthenticateResponse><svcAuthenticateResult>" +
                                                     m_strAuthorized +
                                                     "</svcAuthenticateResult></svcAuthenticateResponse>");
            return true;
        });
        // The settings are written before the store is made, so it finds the loopback addresses
        // whenever it reads them.
        CSettingsKey key;
        ASSERT_TRUE(key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"MN_CONFIGURATION", CWString::FromUtf8(m_music.ConfigurationUrl())));
        ASSERT_TRUE(key.WriteString(VXZezudIriSoap::c_pszRelaySetting, CWString::FromUtf8(m_music.RelayUrl())));
        // The host is stored without its trailing slash, as the service path brings its own.
        ASSERT_TRUE(key.WriteString(kMerivoIntegrationHostSetting,
                                    CWString::FromUtf8(m_partner.Url("/").substr(0, m_partner.Url("/").size() - 1))));
        // This one keeps its trailing slash: the page name is appended directly.
        ASSERT_TRUE(key.WriteString(kMerivoAccountPagesSetting, u"https://pages.merivo.test/account/"));
        // The application's own account for the partner's service, sent in the SOAP header; the
        // user's name and password travel in the body.
        ASSERT_TRUE(key.WriteString(kMerivoUserSetting, u"testappuser"));
        ASSERT_TRUE(key.WriteString(kMerivoPasswordSetting, u"apppw"));
        m_spStore = std::make_unique<MerivoStore>(&m_host);
    }
    void TearDown() override
    {
        // The language belongs to a shared helper, so the Spanish of one test would otherwise
        // reach the next.
        if (CTranslationHelper* pHelper = GetTranslationHelper())
            (void)pHelper->SwitchLanguage(u"English");
        // The store goes while its host and the base fixture's environment still stand.
        m_spStore.reset();
        CHalvoraTest::TearDown();
    }
    // Gives 0 when the command was carried out and 1 when it was refused, for example without a
    // token.
    int Command(int nCommand) { return m_spStore->HandleAccountCommand(VXStoreMenuItem(nCommand, CWString(), 1)); }
    // Logs in through the commerce object directly, without the login dialog. On a refusal
    // strMessage holds the text for the user.
    bool LogIn(const char16_t* pszUser, const char16_t* pszPassword, CWString& strMessage)
    {
        VXStoreLoginInfo info(false, pszUser, pszPassword);
        return m_spStore->GetCommerce()->Login(&info, strMessage);
    }

    CFakeZezudIriService m_music;
    CHttpTestServer m_partner;
    // By default the partner accepts. The token goes on to the music service, and EP7 comes back
    // as the "ep" value of the account pages.
    std::string m_strAuthorized = "<Authorized>True</Authorized><Token>PTOKEN-SECRET</Token><EP>EP7</EP>";
    std::string m_strLastAuthentication;
    CLinkRecordingHost m_host;
    std::unique_ptr<MerivoStore> m_spStore;
};

TEST_F(MerivoStoreTest, ThePartnerAuthenticatesWithItsHeaderAndItsTokenReachesTheMusicService)
{
    // The log has to run before the login, or the search for secrets below would find nothing to
    // search.
    CDebugLog::Instance().SaveSettings(eLogStore, false, true);
    ASSERT_TRUE(CDebugLog::Instance().Start());
    CWString strMessage;
    (void)LogIn(u"ada", u"pa55-SECRET", strMessage);
    CDebugLog::Instance().Stop();
    const std::string& strBody = m_strLastAuthentication;
    // Compared as literal text, so the prefixes, the namespace and the order of the elements count
    // too.
    EXPECT_NE(strBody.find("<s:Header><tns:AuthHeader xmlns:tns=\"http://tempuri.org/\"><tns:Username>testappuser"
                           "</tns:Username><tns:Password>apppw</tns:Password></tns:AuthHeader></s:Header>"),
              std::string::npos)
        << strBody;
    // The text ends inside the opening ReferalURL tag, so the value of that element is not
    // compared.
    EXPECT_NE(strBody.find("<tns:LoginInfo><tns:Username>ada</tns:Username><tns:Password>pa55-SECRET</tns:Password>"
                           "<tns:ServiceID>10</tns:ServiceID><tns:ReferalURL"),
              std::string::npos)
        << strBody;
    const auto aPartnerLogins = m_music.CallsOf("LoginByPartnerToken");
    ASSERT_EQ(aPartnerLogins.size(), 1u);
    EXPECT_EQ(CFakeZezudIriService::Element(aPartnerLogins[0].strBody, "tns:token"), "PTOKEN-SECRET");
    EXPECT_EQ(m_spStore->GetString(kTier2ExtraParameters).ToUtf8(), "EP7");

    std::ifstream file(GetLogFilePath().ToUtf8(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // Shows that the login was logged at all; without this, an empty log would pass the search for
    // secrets.
    EXPECT_NE(text.str().find("MerivoCommerce::Login"), std::string::npos);
    for (const char* szSecret : {"PTOKEN-SECRET", "pa55-SECRET", "apppw"})
        EXPECT_EQ(text.str().find(szSecret), std::string::npos) << szSecret;

    // The order matters: the null row takes the partner's handler away for good, so it has to be
    // last. The first row carries a token despite its refusal, and that token must not be used.
    const struct {
        const char* szAnswer; // null: the service is away
        const char* szMessage;
    } aRefusals[] = {{"<Authorized>false</Authorized><Token>T</Token>", "Invalid username / password"},
                     {nullptr, "Error communicating with server"}};
    for (const auto& test : aRefusals) {
        // The accepted login above left a call, which would spoil the check that a refusal never
        // reaches the music service.
        m_music.ClearCalls();
        if (test.szAnswer)
            m_strAuthorized = test.szAnswer;
        else
            m_partner.SetHandler(nullptr);
        EXPECT_FALSE(LogIn(u"ada", u"wrong", strMessage));
        EXPECT_EQ(strMessage.ToUtf8(), test.szMessage);
        EXPECT_TRUE(m_music.CallsOf("LoginByPartnerToken").empty());
    }
}

TEST_F(MerivoStoreTest, AccountPagesOpenWithTheTokenInTheUsersLanguageAndNotAfterLogout)
{
    EXPECT_EQ(Command(1003), 1) << "no token yet";
    // The result 1 does not mean a refusal here, unlike for the commands: the page is opened, as
    // the next lines check.
    EXPECT_EQ(m_spStore->ShowPasswordReminder(u""), 1);
    ASSERT_EQ(m_host.astrAddresses.size(), 1u) << "the reminder needs no login";
    // Without a login "ep" and "token" stay in the query with empty values. The %7C%7C is "||"
    // percent-encoded.
    EXPECT_EQ(m_host.astrAddresses[0],
              "https://pages.merivo.test/account/ForgotUserNameAndOrPassword_en-US.aspx?ri=LAC&"
              "si=merivo&pi=vantrel&ep=&token=&ReturnUrl=19%7C%7C");

    CWString strMessage;
    (void)LogIn(u"ada", u"pa55", strMessage);
    const struct {
        int nCommand;
        const char* szPage;
    } aPages[] = {{1003, "CustomerInfo_en-US.aspx"},
                  {1006, "SubscriptionInfo_en-US.aspx"},
                  {1002, "PaymentInfo_en-US.aspx"},
                  {1005, "BillingHistory_en-US.aspx"},
                  {1009, "Support_en-US.aspx"}};
    for (const auto& page : aPages) {
        // The recorded list is compared whole, so each command starts with an empty one.
        m_host.Clear();
        EXPECT_EQ(Command(page.nCommand), 0);
        EXPECT_EQ(m_host.astrAddresses,
                  std::vector<std::string>{std::string("https://pages.merivo.test/account/") + page.szPage +
                                           "?ri=LAC&si=merivo&pi=vantrel&ep=EP7&token=PTOKEN-SECRET&"
                                           "ReturnUrl=19%7C%7C"});
    }

    CTranslationHelper* pHelper = GetTranslationHelper();
    ASSERT_NE(pHelper, nullptr);
    const std::filesystem::path folder = std::filesystem::path(GetApplicationDataFolder().ToUtf8()) / "Languages";
    std::filesystem::create_directories(folder);
    // A translation without any texts is enough, as only the language's name decides the page
    // address. The temporary stream closes at the end of this statement, so the file is complete
    // before LoadLanguages reads the folder.
    std::ofstream(folder / "Spanish.xml") << R"(<Translation version="1" language="Spanish"></Translation>)";
    pHelper->LoadLanguages(CWString::FromUtf8(folder.string()).View());
    ASSERT_TRUE(pHelper->SwitchLanguage(u"Spanish"));
    m_host.Clear();
    EXPECT_EQ(Command(1003), 0);
    (void)m_spStore->ShowPasswordReminder(u"");
    ASSERT_EQ(m_host.astrAddresses.size(), 2u);
    // A find result of 0 means that the address starts with this text; the "?" right after ".aspx"
    // shows that no language suffix is left.
    EXPECT_EQ(m_host.astrAddresses[0].find("https://pages.merivo.test/account/CustomerInfo.aspx?"), 0u);
    EXPECT_EQ(m_host.astrAddresses[1].find("https://pages.merivo.test/account/ForgotUserNameAndOrPassword.aspx?"), 0u);

    m_spStore->Logout();
    // Cleared so that the empty list below proves that the refused command opened nothing.
    m_host.Clear();
    EXPECT_EQ(Command(1003), 1) << "the token went with the session";
    EXPECT_TRUE(m_host.astrAddresses.empty());
}

TEST_F(MerivoStoreTest, TheMenuOffersTheAccountChoicesAndMerivoHasNoCatalogPages)
{
    std::vector<VXStoreMenuItem> aItems;
    CWString strTitle;
    ASSERT_TRUE(m_spStore->FillAccountMenu(strTitle, aItems));
    EXPECT_EQ(strTitle.ToUtf8(), "Sign up") << "no user name is stored";
    std::vector<int> anCommands;
    std::vector<int> anEnabled;
    for (const VXStoreMenuItem& item : aItems) {
        anCommands.push_back(item.command);
        anEnabled.push_back(item.flags);
    }
    // Read this side by side with the flags below: 1003 is fourth here and its flag there is 0.
    // Before a login just 1000, 1001 and the entries with command 0 carry flag 1.
    EXPECT_EQ(anCommands, (std::vector<int>{1000, 1001, 0, 1003, 1006, 1002, 0, 1005, 1004, 0, 1009}));
    EXPECT_EQ(anEnabled, (std::vector<int>{1, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(aItems[1].text.ToUtf8(), "Sign Up...");
    // Stores a user name without logging in; that alone turns the title from "Sign up" into "Log
    // in".
    VXStoreCredentials(m_spStore->GetAccount()).SetCredentials(u"ada", u"pa55", false);
    ASSERT_TRUE(m_spStore->FillAccountMenu(strTitle, aItems));
    EXPECT_EQ(strTitle.ToUtf8(), "Log in");

    for (int nKind : {4, 5, 6, 8})
        EXPECT_FALSE(m_spStore->SupportsLink(VXStoreLink(nKind, 0, CWString()))) << nKind;
    EXPECT_TRUE(m_spStore->SupportsLink(VXStoreLink(1, 0, CWString())));
    EXPECT_FALSE(m_spStore->ShowsRetailerLinks());
    EXPECT_EQ(m_spStore->GetStoreName().ToUtf8(), "Merivo");
    // The display name is a string of its own, apart from the store name checked above.
    EXPECT_EQ(m_spStore->GetString(u"VXStore: Display Name").ToUtf8(), "Merivo Store");
}

// The login dialog, answered with the partner account.
class CMerivoTestCredentials final : public VXStoreCredentials {
public:
    explicit CMerivoTestCredentials(IStoreAccount* pAccount) : VXStoreCredentials(pAccount) {}
    // Answers at once in place of the dialog and counts the calls, so a test can tell how often
    // the user would have been asked.
    bool AskForLogin(CWString& strUserName, CWString& strPassword, const CWString&, EForgetPassword) override
    {
        ++m_nAsked;
        strUserName = u"ada";
        strPassword = u"pa55";
        return true;
    }
    int m_nAsked = 0;
};

TEST_F(MerivoStoreTest, TheStoresOwnLoginIsThePartnersAndAReloginAsksThePartnerAgain)
{
    EXPECT_NE(dynamic_cast<MerivoCommerce*>(m_spStore->GetCommerce()), nullptr) << "whatever ECOM_TYPE says";
    // The music service has to hand out tickets and a session for the partner's token, because
    // this test needs a login that succeeds all the way.
    m_music.SetPartnerResult("<CommerceLoginInfo><RegisteredTicket>R-p</RegisteredTicket><AnonymousTicket>A-p"
                             "</AnonymousTicket></CommerceLoginInfo><FulfillmentLoginInfo><sessionId>S-p</sessionId>"
                             "</FulfillmentLoginInfo>");
    CMerivoTestCredentials credentials(m_spStore->GetAccount());
    // The credentials travel as a plain integer, so the compiler checks no type here, and the
    // object has to outlive the call.
    EXPECT_EQ(m_spStore->Login(1, 0, 0, reinterpret_cast<intptr_t>(&credentials)), 1);
    EXPECT_EQ(credentials.m_nAsked, 1);
    EXPECT_NE(m_strLastAuthentication.find("<tns:Username>ada</tns:Username>"), std::string::npos);
    EXPECT_EQ(m_music.CallsOf("LoginByPartnerToken").size(), 1u);
    EXPECT_TRUE(m_music.CallsOf("Login").empty()) << "not the music service's own accounts";
    // With 0 as its first argument Login only reports the state: 1 while signed in, and 0 after
    // the logout below.
    EXPECT_EQ(m_spStore->Login(0, 0, 0, 0), 1) << "the store is signed in";

    // Emptied so that the password found below can only come from the relogin's request.
    m_strLastAuthentication.clear();
    EXPECT_TRUE(m_spStore->GetCommerce()->Relogin());
    EXPECT_NE(m_strLastAuthentication.find("<tns:Password>pa55</tns:Password>"), std::string::npos)
        << "the relogin authenticates with the partner again";
    // The calls add up over the test: one from the login and one from the relogin.
    EXPECT_EQ(m_music.CallsOf("LoginByPartnerToken").size(), 2u);

    // The store is signed in, so command 1000 logs out here.
    EXPECT_EQ(Command(1000), 0) << "log out, as the music store does";
    EXPECT_EQ(m_spStore->Login(0, 0, 0, 0), 0);
    // The stored token has to go with the session, since the account pages take it into their
    // address.
    EXPECT_TRUE(m_spStore->GetString(kTier2LoginToken).IsEmpty());
}

} // namespace
