// The Music Giants services on the loopback server: the five endpoints, the request bytes
// (session header, only the parameters that were set), answers whose elements come shuffled,
// the result codes (a missing or unknown one is no Success), booleans, the https rule for
// requests with the session or a password, and a log without the session id.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "MGFakeStore.h"
#include "store/giants/MGCatalog.h"
#include "store/giants/MGSession.h"
#include "support/HalvoraTest.h"
#include "system/log/DebugLog.h"
#include "system/log/LogCategories.h"

namespace {

// The tests call the service classes against a fake store that holds one prepared answer per
// operation and remembers the requests it received. A call turns a request struct into a SOAP
// body, posts it to the address of its service and reads the reply into a result whose fields
// carry a value and a bPresent flag. An answer has to be set before the call that needs it, and
// stays in force until it is replaced. The last test also switches the debug log on and reads its
// file back.
class MGServicesTest : public CHalvoraTest {};

TEST_F(MGServicesTest, FiveServicesOnTheConfiguredHost)
{
    // The root ends in a slash and the expected addresses have a single one after the host, so
    // joining root and path must not double it. The login service is the one that lies in the SSL
    // folder.
    const SMGServiceConfig config{u"https://ws.store.example/", u"urn:x", u""};
    const struct {
        EMGService eService;
        const char16_t* pszUrl;
    } cases[] = {
        {EMGService::Catalog, u"https://ws.store.example/mgnv2/Partners_Dev/MGNWebservices2/CatalogService.asmx"},
        {EMGService::Download, u"https://ws.store.example/mgnv2/Partners_Dev/MGNWebservices2/DownloadService.asmx"},
        {EMGService::Licensing, u"https://ws.store.example/mgnv2/Partners_Dev/MGNWebservices2/LicensingService.asmx"},
        {EMGService::Account, u"https://ws.store.example/mgnv2/Partners_Dev/MGNWebservices2/AccountService.asmx"},
        {EMGService::SecureLogin,
         u"https://ws.store.example/mgnv2/Partners_Dev/MGNWebservices2/SSL/SecureLoginService.asmx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MGServiceProxy(config, c.eService).GetUrl(), CWString(c.pszUrl));
}

TEST_F(MGServicesTest, LoginUserSendsTheIdentificationAndReadsAShuffledAnswer)
{
    CMGFakeStore store;
    const MGSecureLoginService login(store.Config());
    // bPresent tells whether a ResultCode element came, nCode what its text maps to. The match is
    // case sensitive: "success" gets the unknown code just as "Unheard" does. Without the element
    // the value stays 0, which is also the number of Success, so callers have to ask MGIsSuccess
    // and not compare the value alone.
    const struct {
        std::vector<std::string> answer;
        bool bPresent;
        int nCode;
        bool bSuccess;
    } cases[] = {
        {{"<LoginUserResult>sess-42</LoginUserResult>", "<ResultCode>Success</ResultCode>", "<Other>x</Other>"},
         true,
         0,
         true},
        {{"<LoginUserResult>Account disabled</LoginUserResult>", "<ResultCode>DisabledUserAccount</ResultCode>"},
         true,
         2,
         false},
        {{"<ResultCode>InvalidSoftwareClientID</ResultCode>", "<LoginUserResult>old</LoginUserResult>"},
         true,
         3,
         false},
        {{"<LoginUserResult>sess-42</LoginUserResult>", "<ResultCode>success</ResultCode>"},
         true,
         c_nMGUnknownResultCode,
         false},
        {{"<LoginUserResult>sess-42</LoginUserResult>", "<ResultCode>Unheard</ResultCode>"},
         true,
         c_nMGUnknownResultCode,
         false},
        {{"<LoginUserResult>sess-42</LoginUserResult>"}, false, 0, false},
    };
    for (const auto& c : cases) {
        store.Answer("LoginUser", c.answer);
        const auto spResult = login.LoginUser(MGMakeLoginUserRequest(store.Config(), u"anna", u"pa<ss"));
        ASSERT_TRUE(spResult);
        EXPECT_EQ(spResult->resultCode.bPresent, c.bPresent);
        EXPECT_EQ(spResult->resultCode.value, c.nCode);
        EXPECT_EQ(MGIsSuccess(spResult->resultCode), c.bSuccess);
    }
    const auto request = store.Server().GetLastRequest();
    EXPECT_EQ(request.strPath, "/mgnv2/Partners_Dev/MGNWebservices2/SSL/SecureLoginService.asmx");
    // The less-than sign in the password has to arrive escaped, or the body would not be
    // well-formed XML. The parameters are expected in this order, as the whole text is compared.
    EXPECT_EQ(store.LastBody(),
              std::string("<s:Body><tns:LoginUser xmlns:tns=\"") + kMGTestNamespace +
                  "\"><tns:userName>anna</tns:userName><tns:password>pa&lt;ss</tns:password>"
                  "<tns:softwareClientID>" +
                  kMGTestClientId +
                  "</tns:softwareClientID><tns:softwareVersion>1</tns:softwareVersion></tns:LoginUser></s:Body>"
                  "</s:Envelope>");

    // Codes are numbered per operation: InvalidSoftwareClientID was 3 for LoginUser and is 1 here.
    // When the login is refused, the result element carries the store's message instead of a
    // session.
    store.Answer("LoginApplication", {"<ResultCode>InvalidSoftwareClientID</ResultCode>",
                                      "<LoginApplicationResult>Update the program</LoginApplicationResult>"});
    const auto spApplication = login.LoginApplication(MGMakeLoginApplicationRequest(store.Config()));
    ASSERT_TRUE(spApplication);
    EXPECT_EQ(spApplication->resultCode.value, 1);
    EXPECT_EQ(spApplication->result.value, CWString(u"Update the program"));
    EXPECT_EQ(store.LastBody(), std::string("<s:Body><tns:LoginApplication xmlns:tns=\"") + kMGTestNamespace +
                                    "\"><tns:softwareClientID>" + kMGTestClientId +
                                    "</tns:softwareClientID><tns:softwareVersion>1</tns:softwareVersion>"
                                    "</tns:LoginApplication></s:Body></s:Envelope>");
}

TEST_F(MGServicesTest, UnsetParametersAreLeftOutAndTheSessionGoesInTheHeader)
{
    CMGFakeStore store;
    const MGSecureLoginService login(store.Config());
    // Only the user name is set. The other parameters must be missing from the body altogether,
    // not sent as empty elements, which would be a different request.
    MGLoginUserRequest partial;
    partial.userName.Set(u"anna");
    store.Answer("LoginUser", {"<ResultCode>UsernameOrPasswordInvalid</ResultCode>"});
    ASSERT_TRUE(login.LoginUser(partial));
    EXPECT_EQ(store.LastBody(), std::string("<s:Body><tns:LoginUser xmlns:tns=\"") + kMGTestNamespace +
                                    "\"><tns:userName>anna</tns:userName></tns:LoginUser></s:Body></s:Envelope>");

    const MGCatalogService catalog(store.Config());
    store.Answer("AddAudioTrackToShoppingCart", {"<ResultCode>UnknownAudioTrack</ResultCode>"});
    // The session is an argument of the call and not a field of the request, and it travels in the
    // SOAP header. There SessionID has no prefix, while the parameters in the body carry the tns
    // one.
    MGAddAudioTrackToShoppingCartRequest add;
    add.audioTrackID.Set(4711);
    const auto spAdded = catalog.AddAudioTrackToShoppingCart(add, u"sess-42");
    ASSERT_TRUE(spAdded);
    EXPECT_EQ(spAdded->value.value, 1);
    EXPECT_EQ(store.Server().GetLastRequest().strPath, "/mgnv2/Partners_Dev/MGNWebservices2/CatalogService.asmx");
    const std::string strNs = kMGTestNamespace;
    EXPECT_EQ(store.LastBody(), "<s:Header><tns:MGSessionHeader xmlns:tns=\"" + strNs +
                                    "\"><SessionID>sess-42</SessionID></tns:MGSessionHeader></s:Header><s:Body>"
                                    "<tns:AddAudioTrackToShoppingCart xmlns:tns=\"" +
                                    strNs +
                                    "\"><tns:AudioTrackID>4711</tns:AudioTrackID></tns:AddAudioTrackToShoppingCart>"
                                    "</s:Body></s:Envelope>");

    // No session yet: the header still names an empty one.
    store.Answer("ClearShoppingCart", {"<ClearShoppingCartResult>true</ClearShoppingCartResult>"});
    ASSERT_TRUE(catalog.ClearShoppingCart(u""));
    EXPECT_EQ(store.LastBody(), "<s:Header><tns:MGSessionHeader xmlns:tns=\"" + strNs +
                                    "\"><SessionID></SessionID></tns:MGSessionHeader></s:Header><s:Body>"
                                    "<tns:ClearShoppingCart xmlns:tns=\"" +
                                    strNs + "\"></tns:ClearShoppingCart></s:Body></s:Envelope>");

    const MGAccountService account(store.Config());
    store.Answer("Logout", {"<LogoutResult>true</LogoutResult>"});
    // Logout takes no session, and the body expected below starts without a header element.
    ASSERT_TRUE(account.Logout());
    EXPECT_EQ(store.Server().GetLastRequest().strPath, "/mgnv2/Partners_Dev/MGNWebservices2/AccountService.asmx");
    EXPECT_EQ(store.LastBody(), "<s:Body><tns:Logout xmlns:tns=\"" + strNs + "\"></tns:Logout></s:Body></s:Envelope>");
}

TEST_F(MGServicesTest, BooleansAreTrueOnlyForTrueInAnyCase)
{
    CMGFakeStore store;
    const MGCatalogService catalog(store.Config());
    const MGAccountService account(store.Config());
    // XML Schema also allows "1" for true, but here it reads as 0: just the word counts, in upper,
    // lower or mixed case.
    const struct {
        const char* pszText;
        int nValue;
    } cases[] = {{"true", 1}, {"TRUE", 1}, {"True", 1}, {"1", 0}, {"false", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        // The Noise element holds "true" in each pass, so a reader that took the value from any
        // element other than the one named after the operation would fail the cases that expect 0.
        store.Answer("ClearShoppingCart",
                     {std::string("<ClearShoppingCartResult>") + c.pszText + "</ClearShoppingCartResult>",
                      "<Noise>true</Noise>"});
        store.Answer("Logout", {std::string("<LogoutResult>") + c.pszText + "</LogoutResult>"});
        const auto spCleared = catalog.ClearShoppingCart(u"sess-42");
        const auto spLoggedOut = account.Logout();
        ASSERT_TRUE(spCleared && spLoggedOut);
        EXPECT_EQ(spCleared->value.value, c.nValue);
        EXPECT_EQ(spLoggedOut->value.value, c.nValue);
    }
    // A reply without elements still gives a result object. Callers therefore have three outcomes
    // to tell apart: null when the post failed, a field that is not present, and a present field
    // whose value is 0.
    store.Answer("Logout", {});
    const auto spEmpty = account.Logout();
    ASSERT_TRUE(spEmpty);
    EXPECT_FALSE(spEmpty->value.bPresent);
}

TEST_F(MGServicesTest, AFailedPostIsNullAndSecretsNeedHttpsAndStayOutOfTheLog)
{
    CMGFakeStore store;
    // The store category is switched on before the log starts and before the first call, so that
    // the failing calls below leave their traces in the file.
    CDebugLog::Instance().SaveSettings(eLogStore, false, true);
    ASSERT_TRUE(CDebugLog::Instance().Start());
    // No answer for the operation: the server's 404.
    EXPECT_FALSE(MGCatalogService(store.Config()).ClearShoppingCart(u"sess-secret-77"));
    EXPECT_FALSE(
        MGSecureLoginService(store.Config()).LoginUser(MGMakeLoginUserRequest(store.Config(), u"anna", u"S3cr3tWord")));
    // Plain http away from this machine: refused before anything is sent.
    const int nRequests = store.Server().GetRequestCount();
    const SMGServiceConfig plain = store.Config("http://ws.store.example");
    EXPECT_FALSE(MGCatalogService(plain).AddAudioTrackToShoppingCart({}, u"sess-secret-77"));
    // LoginApplication sends just the client id and the version, neither a session nor a password,
    // yet over plain http to another host it has to come back null too.
    EXPECT_FALSE(MGSecureLoginService(plain).LoginApplication(MGMakeLoginApplicationRequest(plain)));
    EXPECT_EQ(store.Server().GetRequestCount(), nRequests);
    // The log is stopped before its file is read, so the text searched below is final.
    CDebugLog::Instance().Stop();

    std::ifstream file(GetLogFilePath().ToUtf8(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // This check gives the next three their meaning: they look for text that must be absent and
    // would also pass on an empty log.
    EXPECT_NE(text.str().find("CSoapMessage::Post"), std::string::npos) << "the failures are logged";
    EXPECT_EQ(text.str().find("sess-secret-77"), std::string::npos);
    EXPECT_EQ(text.str().find("S3cr3tWord"), std::string::npos);
    EXPECT_EQ(text.str().find(kMGTestClientId), std::string::npos);
}

} // namespace
