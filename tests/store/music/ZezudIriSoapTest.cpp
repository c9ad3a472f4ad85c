// The music service's client against a stateful fake of the service on the loopback server:
// the address lookups, auth keys and tokens, login, partner login, logout, the message count,
// and that no password, ticket or token reaches the log.

#include "store/music/ZezudIriSoap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/FakeZezudIriService.h"
#include "support/HalvoraTest.h"
#include "system/log/DebugLog.h"
#include "system/log/LogCategories.h"
#include "system/settings/SettingsKey.h"

namespace {

// Runs the music service's SOAP client in one process with a fake of the service and judges it
// from two sides: by what the client reports, and by which calls, in which order and with which
// XML elements, the fake recorded. SetUp writes the fake's addresses into the settings first,
// because a client looks its addresses up from there; MakeClient then builds a client, does the
// lookup and empties the call record. LoginAs chains the token request and the login. The fake
// keeps sessions and calls across the clients of one test, so a test clears the record before the
// step whose traffic it checks.
class ZezudIriSoapTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // Both addresses must be stored before a client does its lookup. A test that needs another
        // relay therefore writes the setting again before it calls MakeClient.
        DeployStoreSetting(u"MN_CONFIGURATION", m_service.ConfigurationUrl());
        DeployStoreSetting(VXZezudIriSoap::c_pszRelaySetting, m_service.RelayUrl());
        // Two accounts, so that a change of user can be tested. The fake builds its answers from
        // the name: anna's registered ticket is R-anna and her token T-anna.
        m_service.AddUser("anna", "S3cr3t-anna");
        m_service.AddUser("bert", "S3cr3t-bert");
    }

    // The ASSERT_ macros return from this helper only, so after a failed write the caller still
    // goes on. They also need a function that returns void.
    static void DeployStoreSetting(const char16_t* pszName, const std::string& strValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(pszName, CWString::FromUtf8(strValue)));
    }

    // A client whose addresses were looked up, as the store builds it.
    std::unique_ptr<VXZezudIriSoap> MakeClient()
    {
        auto pClient = std::make_unique<VXZezudIriSoap>(u"Calvent Halvora", nullptr);
        // EXPECT and not ASSERT, since a function that returns a value cannot hold the ASSERT_
        // macros.
        EXPECT_EQ(1, pClient->GetWebServiceURLs());
        // Drops the address lookups from the record, so that the list of actions in a test begins
        // with the test's own first call.
        m_service.ClearCalls();
        return pClient;
    }

    // The password is turned into a token first, and Login is called only with a token that is not
    // empty. Without one the result is 0, no Login request goes out, and strError keeps what the
    // token request wrote.
    static int LoginAs(VXZezudIriSoap& client, const CWString& strUser, const CWString& strPassword, CWString& strError)
    {
        const CWString strToken = client.GetAuthToken(strUser, strPassword, strError);
        return strToken.IsEmpty() ? 0 : client.Login(strToken, strUser, strPassword, strError);
    }

    // GoogleTest makes a new fixture object for each test, so every test starts with a fresh fake
    // whose first session is S-1.
    CFakeZezudIriService m_service;
};

// Does the lookup with two clients, as the second must ask again to see the address that was
// emptied in between. A result of 0 does not mean that the client holds no address at all: the
// commerce address is the relay in both halves.
TEST_F(ZezudIriSoapTest, TheFourAddressesAreLookedUpAndCommerceGoesToTheRelay)
{
    {
        // Built by hand, because MakeClient would clear the very lookups that are counted here.
        VXZezudIriSoap client(u"Calvent Halvora", nullptr);
        EXPECT_EQ(1, client.GetWebServiceURLs());
        EXPECT_EQ(CWString::FromUtf8(m_service.Url("/Discovery.asmx")), client.GetServiceUrl(MNServiceKind::Discovery));
        EXPECT_EQ(CWString::FromUtf8(m_service.Url("/Fulfillment.asmx")),
                  client.GetServiceUrl(MNServiceKind::Fulfillment));
        EXPECT_EQ(CWString::FromUtf8(m_service.RelayUrl()), client.GetServiceUrl(MNServiceKind::Commerce));
        const auto aLookups = m_service.CallsOf("GetServiceConfiguration");
        ASSERT_EQ(4U, aLookups.size());
        for (const auto& call : aLookups)
            EXPECT_EQ("MNUS", CFakeZezudIriService::Element(call.strBody, "tns:retailerId"));
    }
    // Without an EcommerceB2B address the lookup reports a failure; the relay is set anyway.
    m_service.SetLocation("EcommerceB2B", "");
    VXZezudIriSoap client(u"Calvent Halvora", nullptr);
    EXPECT_EQ(0, client.GetWebServiceURLs());
    EXPECT_TRUE(client.GetServiceUrl(MNServiceKind::EcommerceB2B).IsEmpty());
    EXPECT_EQ(CWString::FromUtf8(m_service.RelayUrl()), client.GetServiceUrl(MNServiceKind::Commerce));
}

// Follows the message count through two sessions of one client: anna's account call is 1, the
// Logout 2, bert's account call 3, and the helper's text takes 4. The count belongs to the client
// and not to the session, so bert does not start at 1 again.
TEST_F(ZezudIriSoapTest, ALoginRunsKeyTokenLoginAndAccountAndASecondLoginEndsTheFirstSession)
{
    auto pClient = MakeClient();
    CWString strError;
    ASSERT_EQ(1, LoginAs(*pClient, u"anna", u"S3cr3t-anna", strError));
    EXPECT_TRUE(strError.IsEmpty());
    // The whole list is compared, which fixes the order (key, then token, then login, then
    // account) and also shows that no other call was sent.
    EXPECT_EQ((std::vector<std::string>{"GetAuthKey", "GetFulfillmentAuthenticationTokenByAuthKey", "Login",
                                        "GetAccountInfo"}),
              m_service.Actions());
    const auto aLogin = m_service.CallsOf("Login");
    ASSERT_EQ(1U, aLogin.size());
    const std::string& strLogin = aLogin[0].strBody;
    // The token that GetAuthToken returned must arrive unchanged in the login request.
    EXPECT_EQ("T-anna", CFakeZezudIriService::Element(strLogin, "tns:retailerAuthToken"));
    EXPECT_EQ("{00000000-0000-0000-0000-000000000000}", CFakeZezudIriService::Element(strLogin, "tns:clientGuid"));
    EXPECT_EQ("true", CFakeZezudIriService::Element(strLogin, "tns:forceLogin"));
    // Searched for as raw text, since the nil attribute is part of what is checked and not just
    // the element's content.
    EXPECT_NE(std::string::npos, strLogin.find("<tns:extraParameters xsi:nil=\"true\"></tns:extraParameters>"));
    // Without a DRM helper the machine texts go out empty.
    EXPECT_NE(std::string::npos, strLogin.find("<tns:machineId></tns:machineId>"));
    EXPECT_EQ("1", CFakeZezudIriService::Element(m_service.CallsOf("GetAccountInfo")[0].strBody, "tns:messageId"));

    MNSessionInfo session = pClient->GetSessionInfo();
    EXPECT_EQ(u"S-1", session.sessionId);
    EXPECT_EQ(u"<cert id=\"1\"/>", session.usageMeteringCertificate);
    EXPECT_EQ(u"R-anna", session.registeredTicket);
    EXPECT_EQ(0, session.noSubscription);
    EXPECT_EQ(u"anna", pClient->GetUserName());
    EXPECT_EQ(u"S3cr3t-anna", pClient->GetPassword());

    // The next login first ends this session; the message count goes on.
    m_service.ClearCalls();
    // Read at bert's login below: the empty offerSKU makes noSubscription 1, where anna's account
    // gave 0, and TRUE in capitals still counts as a portable subscription.
    m_service.SetAccountInfo("<offerSKU></offerSKU><isPortableSubscription>TRUE</isPortableSubscription>");
    ASSERT_EQ(1, LoginAs(*pClient, u"bert", u"S3cr3t-bert", strError));
    // The Logout stands between the token and the Login, so it is the new login that ends the old
    // session and not the request for a token.
    EXPECT_EQ((std::vector<std::string>{"GetAuthKey", "GetFulfillmentAuthenticationTokenByAuthKey", "Logout", "Login",
                                        "GetAccountInfo"}),
              m_service.Actions());
    const auto aLogout = m_service.CallsOf("Logout");
    EXPECT_EQ("S-1", CFakeZezudIriService::Element(aLogout[0].strBody, "tns:sessionId"));
    EXPECT_EQ("2", CFakeZezudIriService::Element(aLogout[0].strBody, "tns:messageId"));
    EXPECT_EQ("3", CFakeZezudIriService::Element(m_service.CallsOf("GetAccountInfo")[0].strBody, "tns:messageId"));
    // Asks the service's side: S-1 was really ended there and not merely forgotten by the client.
    EXPECT_EQ(std::set<std::string>{"S-2"}, m_service.LiveSessions());
    session = pClient->GetSessionInfo();
    EXPECT_EQ(1, session.noSubscription);
    EXPECT_EQ(1, session.portableSubscription);

    // The helper's session text: counted tokens, the certificate escaped, the next message id.
    CWString strHelper;
    pClient->GetHelperSessionText(strHelper);
    // The number before each colon is the length of the text after it, taken after escaping: the
    // certificate has 14 characters, and 30 once its two angle brackets and two quotes are written
    // as entities. Building this text uses up message id 4.
    EXPECT_TRUE(strHelper.View().ends_with(u"(3:S-2)(1:4)(30:&lt;cert id=&quot;1&quot;/&gt;)")) << strHelper.ToUtf8();

    pClient->Logout();
    EXPECT_EQ(0, pClient->IsLoggedIn());
    EXPECT_TRUE(pClient->GetUserName().IsEmpty());
    EXPECT_TRUE(pClient->GetSessionInfo().registeredTicket.IsEmpty());
    EXPECT_TRUE(m_service.LiveSessions().empty());
}

// The anonymous key is fetched without a login, so the client holds a ticket but no session. A
// Logout must then stop before it clears anything, unlike the one of a logged-in client, which
// empties the user name and the registered ticket.
TEST_F(ZezudIriSoapTest, ALogoutWhileLoggedOutSendsNothingAndKeepsTheTickets)
{
    auto pClient = MakeClient();
    EXPECT_EQ(u"A-1", pClient->GetAnonymousAuthKey());
    m_service.ClearCalls();
    pClient->Logout();
    EXPECT_TRUE(m_service.Calls().empty());
    EXPECT_EQ(u"A-1", pClient->GetSessionInfo().anonymousTicket);
}

// The first user's ticket has to be dropped as soon as a key is asked for another user. If it
// stayed, the token step could succeed with anna's ticket and log bert in to her account.
TEST_F(ZezudIriSoapTest, AWrongPasswordAfterAnotherUsersLoginGivesNoTokenAndNoLogin)
{
    auto pClient = MakeClient();
    CWString strError;
    ASSERT_EQ(1, LoginAs(*pClient, u"anna", u"S3cr3t-anna", strError));
    m_service.ClearCalls();
    const CWString strToken = pClient->GetAuthToken(u"bert", u"wrong", strError);
    EXPECT_TRUE(strToken.IsEmpty());
    EXPECT_EQ(u"Account not found for this username,password combination.", strError);
    // Anna's ticket is not sent on for Bert.
    EXPECT_EQ(std::vector<std::string>{"GetAuthKey"}, m_service.Actions());
    EXPECT_TRUE(pClient->GetSessionInfo().registeredTicket.IsEmpty());
    EXPECT_TRUE(m_service.CallsOf("Login").empty());
}

// The session id alone decides whether a login counts; a session key without one does not. The
// usage flag is set by TRUE but not by yes, and the last row shows that it is not kept from a
// login that failed.
TEST_F(ZezudIriSoapTest, LoginAnswersDecideTheSession)
{
    struct SCase {
        const char* szResult;
        int nLoggedIn;
        int nUsageReporting;
    };
    const SCase aCases[] = {
        {"<sessionId>S-9</sessionId><usageReportingRequired>TRUE</usageReportingRequired>", 1, 1},
        {"<sessionId>S-9</sessionId><usageReportingRequired>yes</usageReportingRequired>", 1, 0},
        {"<sessionId></sessionId><sessionKey>K</sessionKey>", 0, 0},
        {"<sessionKey>K</sessionKey><usageReportingRequired>true</usageReportingRequired>", 0, 0},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.szResult);
        m_service.SetLoginResult(test.szResult);
        // A new client for each row, since a logged-in one would first send a Logout and would
        // carry values over from the row before.
        auto pClient = MakeClient();
        CWString strError;
        EXPECT_EQ(test.nLoggedIn, pClient->Login(u"T-anna", u"anna", u"S3cr3t-anna", strError));
        EXPECT_EQ(test.nLoggedIn, pClient->IsLoggedIn());
        const MNSessionInfo session = pClient->GetSessionInfo();
        EXPECT_EQ(test.nUsageReporting, session.usageReportingRequired);
        if (test.nLoggedIn) {
            EXPECT_TRUE(strError.IsEmpty());
            EXPECT_EQ(u"S-9", session.sessionId);
        } else {
            EXPECT_EQ(u"Error logging into music service.\nPlease try later.", strError);
            // A failed login leaves neither the answer's key K nor the user name and password it
            // was called with in the client.
            EXPECT_TRUE(session.sessionKey.IsEmpty());
            EXPECT_TRUE(session.userName.IsEmpty());
            EXPECT_TRUE(pClient->GetPassword().IsEmpty());
        }
    }
}

// The first answer has both tickets and a user name but no FulfillmentLoginInfo. It must count as
// a failure and store none of them; the second answer differs by that one block and succeeds.
TEST_F(ZezudIriSoapTest, APartnerLoginNeedsTheFulfilmentLoginInformation)
{
    auto pClient = MakeClient();
    CWString strError;
    m_service.SetPartnerResult("<CommerceLoginInfo><RegisteredTicket>R-p</RegisteredTicket>"
                               "<AnonymousTicket>A-p</AnonymousTicket></CommerceLoginInfo><UserName>carla</UserName>");
    EXPECT_EQ(0, pClient->PartnerLogin(u"PT-1", strError));
    EXPECT_EQ(u"Error logging into music service.\nPlease try later.", strError);
    MNSessionInfo session = pClient->GetSessionInfo();
    EXPECT_TRUE(session.registeredTicket.IsEmpty());
    EXPECT_TRUE(session.userName.IsEmpty());

    m_service.SetPartnerResult("<CommerceLoginInfo><RegisteredTicket>R-p</RegisteredTicket>"
                               "<AnonymousTicket>A-p</AnonymousTicket></CommerceLoginInfo>"
                               "<FulfillmentLoginInfo><sessionId>S-p</sessionId></FulfillmentLoginInfo>"
                               "<UserName>carla</UserName>");
    // Each attempt fetches the anonymous key for its own request, so the calls of the failed one
    // have to go before the list below is compared.
    m_service.ClearCalls();
    EXPECT_EQ(1, pClient->PartnerLogin(u"PT-1", strError));
    EXPECT_TRUE(strError.IsEmpty());
    session = pClient->GetSessionInfo();
    EXPECT_EQ(u"S-p", session.sessionId);
    EXPECT_EQ(u"R-p", session.registeredTicket);
    EXPECT_EQ(u"carla", pClient->GetUserName());
    // A partner login is given a token and no password, so there is none to keep.
    EXPECT_TRUE(pClient->GetPassword().IsEmpty());
    // The anonymous key is fetched while the request is built, so it goes first.
    EXPECT_EQ((std::vector<std::string>{"GetAnonymousAuthKey", "LoginByPartnerToken", "GetAccountInfo"}),
              m_service.Actions());
    // One unbroken piece of the body is looked for, which fixes the order of the elements too. The
    // ticket in it is A-1, the key just fetched, and not the A-p that comes back with the answer.
    const std::string strBody = m_service.CallsOf("LoginByPartnerToken")[0].strBody;
    EXPECT_NE(
        std::string::npos,
        strBody.find("<tns:loginParameters><tns:ClientGuid>{00000000-0000-0000-0000-000000000000}</tns:ClientGuid>"
                     "<tns:MachineId></tns:MachineId><tns:OsName></tns:OsName><tns:OsVersion></tns:OsVersion>"
                     "<tns:OsServicePack></tns:OsServicePack><tns:MediaDeviceType>PC</tns:MediaDeviceType>"
                     "<tns:ForceLogin>true</tns:ForceLogin></tns:loginParameters><tns:timeout>3600</tns:timeout>"
                     "<tns:anonymousKey><tns:AnonymousTicket>A-1</tns:AnonymousTicket>"
                     "<tns:RetailerId>MNUS</tns:RetailerId></tns:anonymousKey>"))
        << strBody;
}

// The second answer has an empty ticket. It must also wipe the A-1 held from the first, or the
// client would go on using a key that the service no longer gives.
TEST_F(ZezudIriSoapTest, AnAnonymousKeyAnswerWithoutATicketGivesNone)
{
    auto pClient = MakeClient();
    EXPECT_EQ(u"A-1", pClient->GetAnonymousAuthKey());
    m_service.SetAnonymousTicket("");
    EXPECT_TRUE(pClient->GetAnonymousAuthKey().IsEmpty());
    EXPECT_TRUE(pClient->GetSessionInfo().anonymousTicket.IsEmpty());
}

TEST_F(ZezudIriSoapTest, APasswordGoesToNoRelayThatIsNotHttps)
{
    // Replaces the relay that SetUp stored, and does so before the client is built.
    DeployStoreSetting(VXZezudIriSoap::c_pszRelaySetting, "http://relay.example.test/cgi-bin/VXCommerce/SOAP.cgi");
    auto pClient = MakeClient();
    CWString strError;
    // Starts as true, so that the false below proves the call wrote it. The caller needs the
    // difference: a service that was not reached says nothing about the password.
    bool bRejected = true;
    EXPECT_TRUE(pClient->GetAuthToken(u"anna", u"S3cr3t-anna", strError, &bRejected).IsEmpty());
    // Nothing was asked, so nothing was refused.
    EXPECT_EQ(u"The music service could not be reached.", strError);
    EXPECT_FALSE(bRejected);
    EXPECT_TRUE(m_service.Calls().empty());
}

// Both threads draw ids from the one counter of the client. If two of them ever got the same
// number, the set at the end would hold fewer than 40 ids.
TEST_F(ZezudIriSoapTest, TwoThreadsSendingAtOnceNeverShareAMessageId)
{
    auto pClient = MakeClient();
    CWString strError;
    ASSERT_EQ(1, LoginAs(*pClient, u"anna", u"S3cr3t-anna", strError));
    m_service.ClearCalls();
    constexpr int kCallsPerThread = 20;
    // One thread asks for the account, the other reads the session and the helper's text.
    std::thread account([&] {
        for (int i = 0; i < kCallsPerThread; ++i)
            pClient->GetMNAccountInfo(false);
    });
    // The texts are only collected in the loop and taken apart after the join, so that the loop
    // stays short and overlaps with the other thread's calls.
    std::vector<CWString> astrHelperTexts;
    for (int i = 0; i < kCallsPerThread; ++i) {
        CWString strText;
        pClient->GetHelperSessionText(strText);
        astrHelperTexts.push_back(strText);
        EXPECT_EQ(u"S-1", pClient->GetSessionInfo().sessionId);
    }
    // Joined before the fake's record is read, so that all 20 account calls are in it.
    account.join();
    std::set<std::string> ids;
    for (const auto& call : m_service.CallsOf("GetAccountInfo"))
        ids.insert(CFakeZezudIriService::Element(call.strBody, "tns:messageId"));
    for (const CWString& strText : astrHelperTexts) {
        const std::string strUtf8 = strText.ToUtf8();
        const size_t nId = strUtf8.find("(3:S-1)(");
        ASSERT_NE(std::string::npos, nId);
        // The text looked for has 8 characters, so the search goes on at the length of the next
        // token. In "(3:S-1)(2:17)" the colon found is the one after the 2, and the id is 17.
        const size_t nColon = strUtf8.find(':', nId + 8);
        const size_t nEnd = strUtf8.find(')', nColon);
        ids.insert(strUtf8.substr(nColon + 1, nEnd - nColon - 1));
    }
    // The login's account call took "1"; the 40 since then are 2..41, each once.
    EXPECT_EQ(static_cast<size_t>(2 * kCallsPerThread), ids.size());
    EXPECT_EQ(1U, ids.count("2"));
    EXPECT_EQ(1U, ids.count("41"));
}

TEST_F(ZezudIriSoapTest, NoPasswordTicketOrTokenReachesTheLog)
{
    CDebugLog::Instance().SaveSettings(eLogStore, false, true);
    ASSERT_TRUE(CDebugLog::Instance().Start());
    {
        // The client lives in its own block, so what it logs while it is destroyed is in the file
        // as well.
        auto pClient = MakeClient();
        CWString strError;
        EXPECT_EQ(1, LoginAs(*pClient, u"anna", u"S3cr3t-anna", strError));
        // The wrong password shares the beginning S3cr3t with the right one, so a single search
        // text covers both.
        EXPECT_EQ(0, LoginAs(*pClient, u"bert", u"S3cr3t-wrong", strError));
        m_service.SetPartnerResult("<UserName>carla</UserName>");
        EXPECT_EQ(0, pClient->PartnerLogin(u"PT-Partner-Token", strError));
    }
    // The log is stopped before the file is read, so that no line is still on its way.
    CDebugLog::Instance().Stop();
    std::ifstream file(GetLogFilePath().ToUtf8(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string strLog = text.str();
    // Without this check an empty log would pass, as it holds no secret either.
    EXPECT_NE(std::string::npos, strLog.find("VXZezudIriSoap::Login")) << "the logins are logged";
    for (const char* szSecret : {"S3cr3t", "R-anna", "T-anna", "PT-Partner-Token", "S-1"})
        EXPECT_EQ(std::string::npos, strLog.find(szSecret)) << szSecret;
}

} // namespace
