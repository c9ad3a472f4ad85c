// The account service on a loopback fake: the login chain into the music service, the
// refusals (a missing token, a fault), the account notice, purchases without a token, the
// e-mailed password's checks and answers, field changes with and without the card, and a
// refused billing update told to the user; no token or password reaches the log.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/WinUser.h"
#include "store/account/StoreCredentials.h"
#include "store/config/StoreConfiguration.h"
#include "store/framework/StoreFields.h"
#include "store/framework/StoreManager.h"
#include "store/framework/StorePendingPurchases.h"
#include "store/music/AccountWizards.h"
#include "store/music/VantrelCommerce.h"
#include "store/music/ZezudIriSoap.h"
#include "store/music/ZezudIriStore.h"
#include "support/FakeTovashService.h"
#include "support/FakeZezudIriService.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "system/log/DebugLog.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"

namespace {

// Stands in for the program around the store. It opens no links and has no window, and it keeps
// the notified states in order so that a test can compare the whole list.
class CVantrelTestHost final : public IStoreHost {
public:
    bool OpenStoreLink(VXStore*, const VXStoreLink&) override { return false; }
    // Without a queue a charged purchase cannot start its download, which is what puts it on the
    // store's pending list in the account menu test.
    CHVDownloadQueue* GetDownloadQueue() override { return nullptr; }
    HWND GetMainWindow() override { return nullptr; }
    void PostStoreNotification(intptr_t nState) override { m_anNotified.push_back(static_cast<int>(nState)); }

    std::vector<int> m_anNotified;
};

// A complete login needs both tokens. The ID comes back as kVantrelUniqueId, the upper-case status
// checks that case does not matter, and the word SECRET makes the tokens easy to find in a log.
constexpr char kVantrelTestLogin[] =
    "<TovashToken>TT-SECRET-1</TovashToken><ZezudIriFulfillmentToken>FT-SECRET-1</ZezudIriFulfillmentToken>"
    "<ID>77</ID><Status>CREATED</Status>";

// Connects a real store to two fakes: m_tovash answers the account service's calls and m_music
// those of the music service. Tests set an answer or a refusal per action, drive m_pCommerce or
// the store, then read the recorded request bodies. Message boxes are answered with m_nAnswer and
// their texts collected in m_astrBoxes, so no test waits for a user.
class VantrelCommerceTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CSettingsKey key;
        ASSERT_TRUE(key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"MN_CONFIGURATION", CWString::FromUtf8(m_music.ConfigurationUrl())));
        ASSERT_TRUE(key.WriteString(kAccountServiceHostSetting, CWString::FromUtf8(m_tovash.Host())));
        ASSERT_TRUE(key.WriteString(VXZezudIriSoap::c_pszRelaySetting, CWString::FromUtf8(m_music.RelayUrl())));
        // The type has to be set before the store is made below, because it decides which commerce
        // class GetCommerce returns; with another type the cast to ECommVantrel would give null.
        ASSERT_TRUE(VXMNStoreConfiguration::SetDeployedEcomType(2));
        // The second half of the login chain: the music service answers the fulfillment token with
        // a session.
        m_music.SetLoginResult("<sessionId>S-9</sessionId><sessionKey>K-9</sessionKey>");
        const std::filesystem::path folder = HomePath() / "library";
        std::filesystem::create_directories(folder);
        m_spCore = std::make_unique<CHVDBCore>();
        ASSERT_EQ(eLibraryLoaded, m_spCore->LoadLibrary(u"Main", CWString::FromUtf8(folder.string() + "/"), false, -1));
        m_spStore = std::make_unique<VXZezudIriStore>(&m_host, u"Calvent Halvora");
        // The store owns this object; the plain pointer is good only until TearDown resets
        // m_spStore.
        m_pCommerce = dynamic_cast<ECommVantrel*>(m_spStore->GetCommerce());
        ASSERT_NE(m_pCommerce, nullptr) << "ECOM_TYPE 2 makes the account service's commerce";
        // The responder captures the fixture, so TearDown removes it before the members go. It
        // reads m_nAnswer at the time of each box, which lets a test switch from Yes to No
        // halfway.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
            SMessageBoxAnswer answer;
            answer.m_nResult = m_nAnswer;
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        // The reverse of SetUp: the store goes before the library core that was loaded ahead of
        // it, and both go before the base fixture is torn down.
        m_spStore.reset();
        m_spCore.reset();
        CHalvoraTest::TearDown();
    }
    // A failed ASSERT in here only returns from this helper, not from the test that called it, so
    // later failures in such a test may be no more than a consequence.
    void SignIn()
    {
        m_tovash.Answer("Login", kVantrelTestLogin);
        CWString strMessage;
        VXStoreLoginInfo info(false, u"ada@example.test", u"pa55-SECRET");
        ASSERT_TRUE(m_pCommerce->Login(&info, strMessage)) << strMessage.ToUtf8();
    }

    CFakeZezudIriService m_music;
    CFakeTovashService m_tovash;
    // Declared before m_spStore because the store is given its address and must not outlive it.
    CVantrelTestHost m_host;
    std::unique_ptr<CHVDBCore> m_spCore;
    std::unique_ptr<VXZezudIriStore> m_spStore;
    ECommVantrel* m_pCommerce = nullptr;
    std::vector<std::string> m_astrBoxes;
    int m_nAnswer = IDYES;
};

TEST_F(VantrelCommerceTest, TheAccountServicesTokenLogsTheMusicServiceInAndNoSecretIsLogged)
{
    // The log has to run before SignIn, or the lines of the login would be missing from the file
    // that is searched below.
    CDebugLog::Instance().SaveSettings(eLogStore, false, true);
    ASSERT_TRUE(CDebugLog::Instance().Start());
    SignIn();
    m_tovash.Answer("LoginState", "");
    // The refusal makes the purchase fail after a good login, so the log also covers a request
    // that carries the login token and ends in a fault.
    m_tovash.Refuse("PurchaseAssets", "card declined");
    VXStoreAsset asset;
    asset.kind = 0x20;
    asset.code = u"MP3_DOWNLOAD_UENC_320kb_070";
    HVDB catalog(u"Calvent Halvora", CWString::FromUtf8((HomePath() / "catalog").string() + "/"));
    ASSERT_TRUE(catalog.Load());
    // The catalog here is made by hand and not by the store, so its store fields are declared
    // before a track is created in it.
    DeclareCatalogStoreFields(catalog, false);
    CMediaFile* pTrack = catalog.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    CWString strError;
    EXPECT_FALSE(m_pCommerce->VantrelPurchaseAssets(asset, pTrack, strError));
    // A fixed first line, then the text of the service's fault.
    EXPECT_EQ(strError.ToUtf8(), "Vantrel purchase error.\r\ncard declined");
    EXPECT_EQ(m_tovash.Bodies("PurchaseAssets").size(), 1u);
    // Stopped before the file is read, so that the search does not run against a log still being
    // written.
    CDebugLog::Instance().Stop();

    const std::vector<std::string> astrLogins = m_tovash.Bodies("Login");
    ASSERT_EQ(astrLogins.size(), 1u);
    EXPECT_EQ(CFakeZezudIriService::Element(astrLogins[0], "tns:EMail"), "ada@example.test");
    EXPECT_EQ(CFakeZezudIriService::Element(astrLogins[0], "tns:Password"), "pa55-SECRET");
    const auto aMusicLogins = m_music.CallsOf("Login");
    ASSERT_EQ(aMusicLogins.size(), 1u);
    // The two tokens have different uses: FT goes on to the music service as its retailer token,
    // while TT stays with the account service's own calls.
    EXPECT_EQ(CFakeZezudIriService::Element(aMusicLogins[0].strBody, "tns:retailerAuthToken"), "FT-SECRET-1");
    EXPECT_EQ(m_pCommerce->GetProperty(kVantrelUniqueId).ToUtf8(), "77");
    EXPECT_TRUE(m_pCommerce->GetSignedInUser() == u"ada@example.test");
    // "CREATED" is "created": with a subscription there is no account notice.
    EXPECT_TRUE(m_pCommerce->GetLoginMessage().IsEmpty());

    std::ifstream file(GetLogFilePath().ToUtf8(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // Proves that the login was logged at all; with an empty log the searches for the secrets
    // would succeed without meaning anything.
    EXPECT_NE(text.str().find("ECommVantrel::VantrelLogin"), std::string::npos);
    for (const char* szSecret : {"TT-SECRET", "FT-SECRET", "pa55-SECRET"})
        EXPECT_EQ(text.str().find(szSecret), std::string::npos) << szSecret;

    // Logging out tells the account service once and also drops the token kept here, so a later
    // call cannot reuse it.
    m_pCommerce->Logout();
    EXPECT_EQ(m_tovash.Bodies("Logout").size(), 1u);
    EXPECT_TRUE(m_pCommerce->GetProperty(kVantrelLoginToken).IsEmpty());
    EXPECT_FALSE(m_pCommerce->IsSignedIn());
}

TEST_F(VantrelCommerceTest, TheAccountMenusLoginSignsTheStoreInAndItsPurchaseGoesToTheAccountService)
{
    m_tovash.Answer("Login", kVantrelTestLogin);
    m_tovash.Answer("LoginState", "");
    m_tovash.Answer("PurchaseAssets", "<Result>1</Result>");
    // The menu command below is given no name or password, so the login has to take them from the
    // stored credentials.
    VXStoreCredentials(m_spStore->GetAccount()).SetCredentials(u"ada@example.test", u"pa55-SECRET", true);
    EXPECT_EQ(m_spStore->HandleAccountCommand(VXStoreMenuItem(kAccountLogInOut, CWString(), 1)), 0);
    // The store's own login finds the session the menu made: it returns 1, and the account service
    // has still seen a single Login.
    EXPECT_EQ(m_spStore->Login(0, 0, 0, 0), 1) << "the store itself is signed in";
    EXPECT_EQ(m_host.m_anNotified, std::vector<int>{1});
    EXPECT_EQ(m_tovash.Bodies("Login").size(), 1u);

    HVDB* pCatalog = m_spStore->GetStoreDatabase(true);
    CMediaFile* pTrack = pCatalog->GetFileMap()->CreateFile(kSourceLibrary, kSavedStoreTrack | kSavedInLibrary);
    (void)pTrack->SetString(kStoreFieldTrackId, u"101", false);
    (void)pTrack->SetString(u"Name", u"Morning Tide", false);
    (void)pTrack->SetString(u"Artist", u"Harbour Lights", false);
    VXStoreAsset asset;
    asset.kind = 0x20;
    asset.code = u"MP3_DOWNLOAD_UENC_320kb_070";
    asset.price = u"1.19";
    asset.currency = u"USD";
    // Cleared after the login, so the actions checked below come from the purchase alone.
    m_music.ClearCalls();
    EXPECT_EQ(m_spStore->Purchase(pTrack, asset), 0);
    EXPECT_EQ(m_tovash.Bodies("Login").size(), 1u) << "no second login";
    const std::vector<std::string> astrBodies = m_tovash.Bodies("PurchaseAssets");
    ASSERT_EQ(astrBodies.size(), 1u);
    // The description is put together from the Name and Artist fields set above, and the item
    // number is taken from the track ID field.
    EXPECT_EQ(CFakeZezudIriService::Element(astrBodies[0], "tns:Description"),
              "Track 'Morning Tide' by Harbour Lights");
    EXPECT_EQ(CFakeZezudIriService::Element(astrBodies[0], "tns:MnetId"), "101");
    for (const std::string& strAction : m_music.Actions())
        EXPECT_EQ(strAction.find("Cart"), std::string::npos) << "the music service's cart is not used: " << strAction;
    ASSERT_FALSE(m_astrBoxes.empty());
    // The price and the currency code of the asset make up the first line: "1.19" and "USD" give
    // "$1.19 (USD)". The box is answered with Yes, the fixture's default.
    EXPECT_EQ(m_astrBoxes[0], "$1.19 (USD)\r\nPlease click 'Yes' to confirm your purchase.");
    // The account service charged it; without a download queue it is kept and said so.
    EXPECT_NE(m_astrBoxes.back().find("\"Morning Tide\" is complete, but its download could not be started.\r\n"
                                      "Order reference: track 101"),
              std::string::npos)
        << m_astrBoxes.back();
    // The purchase is kept under its track ID, the same number the user is shown as the order
    // reference.
    ASSERT_EQ(m_spStore->GetPendingPurchases().GetPurchases().size(), 1u);
    EXPECT_EQ(m_spStore->GetPendingPurchases().GetPurchases()[0].strItemId, CWString(u"101"));
}

TEST_F(VantrelCommerceTest, ABackgroundLoginWithTheAccountNoticeEndsSignedOutWithTheAutomaticLoginOff)
{
    // Both tokens are there, so the login itself succeeds; only the status, which is not
    // "created", brings the account notice.
    m_tovash.Answer("Login", "<TovashToken>TT-3</TovashToken><ZezudIriFulfillmentToken>FT-3</ZezudIriFulfillmentToken>"
                             "<ID>78</ID><Status>suspended</Status>");
    VXStoreCredentials(m_spStore->GetAccount()).SetCredentials(u"ada@example.test", u"pa55-SECRET", true);
    // The background login reports to the UI thread, so this thread has to be one before the login
    // starts.
    ASSERT_TRUE(AttachUiThread());
    ASSERT_TRUE(m_pCommerce->StartBackgroundLogin());
    (void)m_pCommerce->WaitForLogin();
    // Waiting is not enough: messages posted to this thread are handled only when they are
    // dispatched, so the queue is emptied before the outcome is checked.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    DetachUiThread();

    EXPECT_FALSE(m_pCommerce->IsSignedIn());
    EXPECT_FALSE(VXStoreCredentials(m_spStore->GetAccount()).GetAutoLogin());
    // One box carries both texts, the missing subscription and the automatic login now being off.
    ASSERT_EQ(m_astrBoxes.size(), 1u);
    EXPECT_NE(m_astrBoxes[0].find("It does not have an active subscription"), std::string::npos) << m_astrBoxes[0];
    EXPECT_NE(m_astrBoxes[0].find("The automatic login is now off."), std::string::npos) << m_astrBoxes[0];
}

TEST_F(VantrelCommerceTest, ALoginWithoutBothTokensOrWithAFaultIsRefusedWithTheServicesText)
{
    // The first answer lacks the fulfillment token and has no text of its own, so the general
    // "Vantrel login error." is shown. The fault of the second case supplies its own text. Both
    // follow the same first line.
    const struct {
        const char* szAnswer; // empty: a fault
        const char* szMessage;
    } aCases[] = {
        {"<TovashToken>TT-2</TovashToken><ID>5</ID>", "Error authorizing account.\nVantrel login error."},
        {"", "Error authorizing account.\nUnknown e-mail address or password"},
    };
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.szMessage);
        if (*test.szAnswer)
            m_tovash.Answer("Login", test.szAnswer);
        else
            m_tovash.Refuse("Login", "Unknown e-mail address or password");
        CWString strMessage;
        VXStoreLoginInfo info(false, u"ada@example.test", u"wrong");
        EXPECT_FALSE(m_pCommerce->Login(&info, strMessage));
        EXPECT_EQ(strMessage.ToUtf8(), test.szMessage);
        EXPECT_TRUE(m_pCommerce->GetProperty(kVantrelLoginToken).IsEmpty()) << "nothing is kept";
    }
    // The chain ends at the account service: without a fulfillment token there is nothing to log
    // the music service in with.
    EXPECT_TRUE(m_music.CallsOf("Login").empty()) << "the music service is not asked";
}

TEST_F(VantrelCommerceTest, APurchaseWithoutATokenSendsNothingAndAnAlbumVideoIsASeries)
{
    VXStoreAsset asset;
    // The same asset is used for both attempts. Its kind together with the media type Video turns
    // the album into a "Video Series" in the description sent.
    asset.kind = 0x60;
    asset.mediaType = u"Video";
    asset.code = u"WMV_DOWNLOAD";
    asset.price = u"9.99";
    asset.currency = u"USD";
    CWString strError;
    HVDB catalog(u"Calvent Halvora", CWString::FromUtf8((HomePath() / "catalog").string() + "/"));
    ASSERT_TRUE(catalog.Load());
    DeclareCatalogStoreFields(catalog, false);
    CMediaFile* pAlbum = catalog.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    pAlbum->SetString(u"Album", u"Live Sessions", false);
    pAlbum->SetString(u"Artist", u"The Band", false);
    pAlbum->SetString(u"Store Field: Album ID", u"4242", false);
    EXPECT_FALSE(m_pCommerce->VantrelPurchaseAssets(asset, pAlbum, strError));
    EXPECT_EQ(strError.ToUtf8(), "Not logged in.");
    // The missing token is noticed before any request: not even LoginState is called.
    EXPECT_EQ(m_tovash.CallCount(), 0u);

    SignIn();
    m_tovash.Answer("LoginState", "");
    m_tovash.Answer("PurchaseAssets", "<Result>1</Result>");
    EXPECT_TRUE(m_pCommerce->VantrelPurchaseAssets(asset, pAlbum, strError));
    const std::vector<std::string> astrBodies = m_tovash.Bodies("PurchaseAssets");
    ASSERT_EQ(astrBodies.size(), 1u);
    EXPECT_EQ(CFakeZezudIriService::Element(astrBodies[0], "tns:Description"),
              "Video Series 'Live Sessions' by The Band");
    // For an album the item number comes from the album ID field, where a track sends its track
    // ID.
    EXPECT_EQ(CFakeZezudIriService::Element(astrBodies[0], "tns:MnetId"), "4242");
    EXPECT_EQ(CFakeZezudIriService::Element(astrBodies[0], "tns:TovashToken"), "TT-SECRET-1");
}

TEST_F(VantrelCommerceTest, TheEmailedPasswordChecksTheAddressAsksAndTellsTheOutcome)
{
    // The two refused addresses have nothing after or nothing before the "@". The shortest
    // accepted form, "a@b", is used below.
    for (const char16_t* pszRefused : {u"a@", u"@ab"}) {
        m_astrBoxes.clear();
        EXPECT_EQ(m_pCommerce->ShowPasswordReminder(pszRefused), 1);
        EXPECT_EQ(m_astrBoxes, std::vector<std::string>{"Please enter your email address in the user name box."});
    }
    EXPECT_EQ(m_tovash.CallCount(), 0u);

    m_astrBoxes.clear();
    m_tovash.Refuse("EmailPassword", "no such account");
    EXPECT_EQ(m_pCommerce->ShowPasswordReminder(u"a@b"), 1);
    // The first box asks and is answered with Yes; the second reports the refusal with the
    // service's text under Details.
    ASSERT_EQ(m_astrBoxes.size(), 2u);
    EXPECT_EQ(m_astrBoxes[0], "Click 'Yes' to have a new password created and emailed to you at 'a@b'.");
    EXPECT_EQ(m_astrBoxes[1], "We had a problem trying to send a new password to you at 'a@b'.\r\nYour password has "
                              "not been changed.\r\n\r\nDetails:\r\nno such account");

    m_astrBoxes.clear();
    m_nAnswer = IDNO;
    EXPECT_EQ(m_pCommerce->ShowPasswordReminder(u"a@b"), 1);
    EXPECT_EQ(m_astrBoxes.size(), 1u) << "No sends nothing";
    // Still the one request of the Yes case above. The result is 1 in all three cases, so only the
    // boxes and the requests tell them apart.
    EXPECT_EQ(m_tovash.Bodies("EmailPassword").size(), 1u);
}

TEST_F(VantrelCommerceTest, FieldChangesSendTheCardOnlyWithItAndARefusedBillingUpdateIsTold)
{
    SignIn();
    m_tovash.Answer("LoginState", "");
    m_tovash.Answer("ChangeFields", "<Result>1</Result>");
    MNSiteUser user = MakeNewSiteUser();
    user.emailAddress = u"ada@example.test";
    user.password = u"pa55-SECRET";
    user.cardType = u"Visa";
    user.cardNumber = u"4111111111111111";
    user.cardSecurityCode = u"123";
    user.cardExpiryMonth = u"October";
    user.cardExpiryYear = u"2031";
    // The second argument decides whether the card goes along; the user record is the same full
    // one in both calls, so the missing card number in the first body is due to the argument.
    EXPECT_TRUE(m_pCommerce->ChangeFields(user, false));
    EXPECT_TRUE(m_pCommerce->ChangeFields(user, true));
    const std::vector<std::string> astrBodies = m_tovash.Bodies("ChangeFields");
    ASSERT_EQ(astrBodies.size(), 2u);
    EXPECT_FALSE(CFakeZezudIriService::HasElement(astrBodies[0], "tns:CardNumber"));
    // The month is kept by name and sent as a number: "October" and "2031" become "10/2031".
    EXPECT_EQ(CFakeZezudIriService::Element(astrBodies[1], "tns:CardExpiration"), "10/2031");
    EXPECT_EQ(CFakeZezudIriService::Element(astrBodies[1], "tns:VerifyPassword"), "pa55-SECRET");

    // From here on the refusal takes the place of the accepted answer set above. The user sees
    // only a fixed sentence, not the service's "card declined".
    m_tovash.Refuse("ChangeFields", "card declined");
    EXPECT_EQ(m_pCommerce->FinishBillingUpdate(user), 1);
    EXPECT_EQ(m_astrBoxes, std::vector<std::string>{"The store was unable to update your billing information."});
}

TEST_F(VantrelCommerceTest, TheRetailerAndTheUsersDataAreReadFromTheirAnswers)
{
    SignIn();
    // The trial flag is given once as "False" and once as "TRUE", since its case must not matter.
    // The second subscription has no name or price and still counts as an offer.
    m_tovash.Answer(
        "GetRetailer",
        "<RetailerId>R1</RetailerId><Name>Calvent</Name><SupportedCreditCards><CreditCardTypeInfo><Id>1</Id>"
        "<Name>Visa</Name><CardNumberLengths><int>13</int><int>16</int></CardNumberLengths>"
        "<CardNumberPrefixes><string>4</string></CardNumberPrefixes></CreditCardTypeInfo>"
        "</SupportedCreditCards><Subscriptions><Subscription><Sku>M1</Sku><Name>Monthly</Name>"
        "<Price>9.99</Price><IsTrial>False</IsTrial></Subscription><Subscription><Sku>T1</Sku>"
        "<IsTrial>TRUE</IsTrial></Subscription></Subscriptions>");
    // The lower-case element name is still matched to the card's expiry, and an element that is
    // not known is passed over without failing the call.
    m_tovash.Answer("UserData", "<FirstName>Ada</FirstName><cardexpiration>07/29</cardexpiration>"
                                "<State>WI</State><Unknown>x</Unknown>");
    MNRetailerInfo retailer;
    ASSERT_TRUE(m_pCommerce->VantrelGetRetailer(retailer, u"R1"));
    ASSERT_EQ(retailer.cardTypes.size(), 1u);
    EXPECT_EQ(retailer.cardTypes[0].anNumberLengths, (std::vector<int>{13, 16}));
    ASSERT_EQ(retailer.offers.size(), 2u);
    EXPECT_FALSE(retailer.offers[0].bTrial);
    EXPECT_TRUE(retailer.offers[1].bTrial);
    MNSiteUser user = MakeNewSiteUser();
    ASSERT_TRUE(m_pCommerce->UserData(user));
    EXPECT_EQ(user.firstName.ToUtf8(), "Ada");
    EXPECT_EQ(user.region.ToUtf8(), "WI");
    // The reverse of the change sent to the service: "07/29" is split into the month's name and a
    // year in the 2000s.
    EXPECT_EQ(user.cardExpiryMonth.ToUtf8(), "July");
    EXPECT_EQ(user.cardExpiryYear.ToUtf8(), "2029");
    // The answer holds no password, so the one used by SignIn is filled in.
    EXPECT_EQ(user.password.ToUtf8(), "pa55-SECRET") << "the signed-in password";
}

// The music store's sign-up makes its account at the account service: created, its login
// checked and left again; the music service's own account calls are not made.
TEST_F(VantrelCommerceTest, TheSignUpsAccountIsMadeAtTheAccountService)
{
    MNSiteUser user = MakeNewSiteUser();
    user.emailAddress = u"ada@example.test";
    user.password = u"pa55-SECRET";
    user.cardType = u"visa";
    // Called through the base class on purpose: the sign-up knows only ECommZezudIri, and the call
    // has to reach the account service's version.
    ECommZezudIri* pSignUp = m_pCommerce;
    CWString strError;
    m_tovash.Refuse("CreateAccount", "The e-mail address is in use");
    EXPECT_FALSE(pSignUp->CreateAccountAndSubscribe(user, strError));
    EXPECT_EQ(strError.ToUtf8(), "The e-mail address is in use");
    // A refused creation ends the sign-up at once; no login is tried for an account that was not
    // made.
    EXPECT_TRUE(m_tovash.Bodies("Login").empty());

    m_tovash.Answer("CreateAccount", "<Result>1</Result>");
    m_tovash.Answer("Login", kVantrelTestLogin);
    m_tovash.Answer("Logout", "");
    EXPECT_TRUE(pSignUp->CreateAccountAndSubscribe(user, strError)) << strError.ToUtf8();
    const std::vector<std::string> astrCreated = m_tovash.Bodies("CreateAccount");
    // The refused attempt was recorded too, so the accepted one is at index 1.
    ASSERT_EQ(astrCreated.size(), 2u);
    // The card type is sent in upper case whatever the user record holds.
    EXPECT_EQ(CFakeZezudIriService::Element(astrCreated[1], "tns:CardType"), "VISA");
    EXPECT_EQ(m_tovash.Bodies("Login").size(), 1u);
    EXPECT_EQ(m_tovash.Bodies("Logout").size(), 1u);
    for (const std::string& strAction : m_music.Actions())
        EXPECT_NE(strAction, "CreateUser") << "the music service made an account";
}

} // namespace
