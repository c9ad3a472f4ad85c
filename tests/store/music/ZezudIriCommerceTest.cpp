// The cart, order, subscription, retailer and user calls against the fake service's stateful
// cart, with and without a login; card expiry texts; no card number or password in the log.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "store/music/MNCommerce.h"
#include "store/music/ZezudIriSoap.h"
#include "support/FakeMNDrm.h"
#include "support/FakeZezudIriService.h"
#include "support/HalvoraTest.h"
#include "system/log/DebugLog.h"
#include "system/log/LogCategories.h"
#include "system/settings/SettingsKey.h"

namespace {

// Runs the commerce calls of a real client against a fake service that remembers its cart and
// orders. A test begins without a login and calls LogIn when it needs the user's ticket.
class ZezudIriCommerceTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CSettingsKey key;
        ASSERT_TRUE(key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate));
        // These settings lead the client to the fake service, so they are written before the
        // client is built and asks for its addresses.
        ASSERT_TRUE(key.WriteString(u"MN_CONFIGURATION", CWString::FromUtf8(m_service.ConfigurationUrl())));
        ASSERT_TRUE(key.WriteString(VXZezudIriSoap::c_pszRelaySetting, CWString::FromUtf8(m_service.RelayUrl())));
        ASSERT_TRUE(key.WriteString(u"MN_INTERNAL_WS", CWString::FromUtf8(m_service.Url("/Internal.asmx"))));
        // The fake knows this one user. LogIn uses the same name and password, so the two places
        // have to change together.
        m_service.AddUser("anna", "S3cr3t-anna");
        m_pClient = std::make_unique<VXZezudIriSoap>(u"Calvent Halvora", nullptr);
        // The notices the client would show to the user are collected here as text, which lets a
        // test check both that a failure was shown and that nothing was.
        m_pClient->SetUserNotice(&m_notice);
        ASSERT_EQ(1, m_pClient->GetWebServiceURLs());
    }

    // Logs in with two steps: a token is fetched for the name and password, then Login is called
    // with that token. A failed ASSERT leaves only this helper, so the test goes on without a
    // login and its own checks fail. The calls are cleared at the end, so tests see only what they
    // send themselves.
    void LogIn()
    {
        CWString strError;
        const CWString strToken = m_pClient->GetAuthToken(u"anna", u"S3cr3t-anna", strError);
        ASSERT_EQ(1, m_pClient->Login(strToken, u"anna", u"S3cr3t-anna", strError));
        m_service.ClearCalls();
    }

    static std::string AuthKeyOf(const std::string& strBody)
    {
        const size_t nStart = strBody.find("<tns:authKey>");
        const size_t nEnd = strBody.find("</tns:authKey>");
        // Both tags are part of the result; 14 is the length of the closing tag </tns:authKey>. If
        // either tag is missing the result is empty, which fails the comparison instead of making
        // substr throw.
        return nStart == std::string::npos || nEnd == std::string::npos ? std::string()
                                                                        : strBody.substr(nStart, nEnd - nStart + 14);
    }

    CFakeZezudIriService m_service;
    CFakeMNUserNotice m_notice;
    std::unique_ptr<VXZezudIriSoap> m_pClient;
};

TEST_F(ZezudIriCommerceTest, ACartPurchaseEmptiesAddsPricesAndBuysUnderTheUsersTickets)
{
    LogIn();
    // The ampersand in the name is there to check escaping in the request further down.
    const MNLineItem line = MakeStoreItemLine(u"Blue & Green", u"MP3_DOWNLOAD_UENC_320kb_070", u"0.99", false, u"A-7",
                                              u"T-42");
    // 36 characters are the 32 hex digits of a GUID and its four hyphens, so there is no room for
    // braces.
    EXPECT_EQ(36, line.lineItemId.GetLength());
    EXPECT_FALSE(line.lineItemId.StartsWith(u"{", ECase::Sensitive));
    EXPECT_EQ(1, m_pClient->EmptyCart());
    EXPECT_EQ(1, m_pClient->AddItemToCart(line));
    EXPECT_EQ(1, m_pClient->PriceCart());
    // The order's id is the buyer's reference.
    CWString strOrderId = u"stale";
    // The variable starts as "stale" to show that a successful purchase overwrites it.
    EXPECT_EQ(1, m_pClient->PurchaseCart(&strOrderId));
    EXPECT_EQ(u"O-1", strOrderId);
    // Each of the four client calls makes one request, in this order. No login or ticket request
    // comes between them, as the tickets from LogIn are used again.
    EXPECT_EQ((std::vector<std::string>{"DeleteShoppingCart", "AddItemsToDefaultCart", "PriceDefaultCart",
                                        "PurchaseDefaultCart"}),
              m_service.Actions());
    // All four requests must carry the same key, both tickets and then the retailer, since the
    // service finds the user's cart by it.
    for (const auto& call : m_service.Calls())
        EXPECT_EQ("<tns:authKey><tns:RegisteredTicket>R-anna</tns:RegisteredTicket><tns:AnonymousTicket>A-1"
                  "</tns:AnonymousTicket><tns:RetailerId>MNUS</tns:RetailerId></tns:authKey>",
                  AuthKeyOf(call.strBody))
            << call.strAction;
    const std::string strAdd = m_service.CallsOf("AddItemsToDefaultCart")[0].strBody;
    // The name is sent again as the description, and the one price is sent as both the original
    // and the discounted price. The product is the track's id T-42; the other id passed, A-7, does
    // not appear in the line.
    EXPECT_NE(std::string::npos,
              strAdd.find("<tns:cartItems><tns:LineItem><tns:LineItemId>" + line.lineItemId.ToUtf8() +
                          "</tns:LineItemId><tns:AssetCode>MP3_DOWNLOAD_UENC_320kb_070</tns:AssetCode><tns:Name>Blue "
                          "&amp; Green</tns:Name><tns:Description>Blue &amp; Green</tns:Description><tns:ProductType>"
                          "Track</tns:ProductType><tns:OriginalPrice>0.99</tns:OriginalPrice><tns:DiscountedPrice>0.99"
                          "</tns:DiscountedPrice><tns:ProductId>T-42</tns:ProductId></tns:LineItem></tns:cartItems>"))
        << strAdd;
    const auto orders = m_service.Orders();
    ASSERT_EQ(1U, orders.size());
    // The service's order holds the line under the id made by the client. That id is how GetOrder
    // recognizes the purchase afterwards.
    EXPECT_EQ(std::vector<std::string>{line.lineItemId.ToUtf8()}, orders.begin()->second);

    // The order is ours only when it holds our line.
    EXPECT_EQ(1, m_pClient->GetOrder(u"O-1", line.lineItemId));
    // A new id that was not bought gives 0 although the order exists, and the order O-9 does not
    // exist at all.
    EXPECT_EQ(0, m_pClient->GetOrder(u"O-1", MNNewLineItemId()));
    EXPECT_EQ(0, m_pClient->GetOrder(u"O-9", line.lineItemId));
    // An order whose line has an empty id must not match an empty id that is looked for; a plain
    // comparison of the two would report a purchase.
    m_service.SetAnswer("GetOrder", "<GetOrderResponse><GetOrderResult><Items><LineItem><LineItemId></LineItemId>"
                                    "</LineItem></Items></GetOrderResult></GetOrderResponse>");
    EXPECT_EQ(0, m_pClient->GetOrder(u"O-1", CWString()));
    // Orders that were not found are reported by the result alone, without a notice to the user.
    EXPECT_TRUE(m_notice.astrShown.empty());
}

TEST_F(ZezudIriCommerceTest, WithoutALoginTheCartCarriesTheAnonymousTicketOnly)
{
    // Fetched first and then cleared, so that the request for the ticket is not among the calls
    // whose keys are compared below.
    ASSERT_EQ(u"A-1", m_pClient->GetAnonymousAuthKey());
    m_service.ClearCalls();
    EXPECT_EQ(1, m_pClient->EmptyCart());
    EXPECT_EQ(u"CT-1", m_pClient->GetDefaultCartToken());
    // For the cart calls the registered ticket is left out completely when there is no login.
    // GetOrder below writes it as an empty element instead, so the two forms cannot be swapped.
    for (const auto& call : m_service.Calls())
        EXPECT_EQ("<tns:authKey><tns:AnonymousTicket>A-1</tns:AnonymousTicket><tns:RetailerId>MNUS</tns:RetailerId>"
                  "</tns:authKey>",
                  AuthKeyOf(call.strBody));
    (void)m_pClient->GetOrder(u"O-1", u"L-1");
    EXPECT_EQ("<tns:authKey><tns:RegisteredTicket></tns:RegisteredTicket><tns:AnonymousTicket>A-1</tns:AnonymousTicket>"
              "<tns:RetailerId>MNUS</tns:RetailerId></tns:authKey>",
              AuthKeyOf(m_service.CallsOf("GetOrder")[0].strBody));
    // The account calls write both tickets always, an empty one as an empty element: a new
    // account is made under the anonymous ticket alone.
    MNSiteUser user;
    user.emailAddress = u"new@example.test";
    CWString strError;
    (void)m_pClient->CreateMNUser(&user, strError);
    (void)m_pClient->UpdateUser(&user, false, false, strError);
    // The results of both calls are ignored because only their keys matter here. Reading with
    // at(0) throws if a request was not made, so a missing call is noticed.
    for (const char* szAction : {"CreateUser", "UpdateUser"})
        EXPECT_EQ("<tns:authKey><tns:RegisteredTicket></tns:RegisteredTicket><tns:AnonymousTicket>A-1"
                  "</tns:AnonymousTicket><tns:RetailerId>MNUS</tns:RetailerId></tns:authKey>",
                  AuthKeyOf(m_service.CallsOf(szAction).at(0).strBody))
            << szAction;
    // Buying an empty, unpriced cart fails and says so.
    EXPECT_EQ(0, m_pClient->PurchaseCart());
    // One failed purchase gives exactly one notice.
    EXPECT_EQ(std::vector<std::string>{"info: fail"}, m_notice.astrShown);
}

TEST_F(ZezudIriCommerceTest, ASubscriptionIsBoughtFromItsLastOfferAndSentBareWithoutOne)
{
    LogIn();
    MNRetailerInfo retailer;
    // Two offers share one SKU. The later one must win, so the line carries "Monthly (new)" and
    // 8.99, not 9.99.
    retailer.offers = {{u"SUB-M", u"", u"Monthly", u"Every month", u"9.99", false},
                       {u"SUB-M", u"", u"Monthly (new)", u"Every month, new", u"8.99", false}};
    // The user is checked before the cart is emptied, so a call without one leaves the cart on the
    // service as it was.
    EXPECT_EQ(0, m_pClient->PurchaseSubscription(retailer, nullptr));
    EXPECT_TRUE(m_service.Calls().empty()) << "no user, nothing sent";

    const struct {
        const char16_t* pszSku;
        const char* pszName;
        const char* pszDescription;
        const char* pszPrice;
        // The SKU goes out as the product id only when an offer was found for it: SUB-M is sent,
        // while for SUB-Y the field reads back empty like name and price.
        const char* pszProductId;
    } aCases[] = {
        {u"SUB-M", "Monthly (new)", "Every month, new", "8.99", "SUB-M"},
        // The service prices the cart: a SKU without an offer still goes as a bare line.
        {u"SUB-Y", "", "", "", ""},
    };
    for (const auto& test : aCases) {
        m_service.ClearCalls();
        MNSiteUser user;
        user.subscriptionSku = test.pszSku;
        (void)m_pClient->PurchaseSubscription(retailer, &user);
        // Asserted and not just expected, because the body of the second call is read by index
        // right below.
        ASSERT_EQ((std::vector<std::string>{"DeleteShoppingCart", "AddItemsToDefaultCart", "PriceDefaultCart",
                                            "PurchaseDefaultCart"}),
                  m_service.Actions())
            << test.pszName;
        const std::string strAdd = m_service.CallsOf("AddItemsToDefaultCart")[0].strBody;
        // A bare line still gets its own line id, which is needed to find it in the order later.
        EXPECT_EQ(36U, CFakeZezudIriService::Element(strAdd, "tns:LineItemId").size());
        EXPECT_EQ("", CFakeZezudIriService::Element(strAdd, "tns:AssetCode"));
        EXPECT_EQ(test.pszName, CFakeZezudIriService::Element(strAdd, "tns:Name"));
        EXPECT_EQ(test.pszDescription, CFakeZezudIriService::Element(strAdd, "tns:Description"));
        EXPECT_EQ(test.pszPrice, CFakeZezudIriService::Element(strAdd, "tns:OriginalPrice"));
        EXPECT_EQ(test.pszPrice, CFakeZezudIriService::Element(strAdd, "tns:DiscountedPrice"));
        EXPECT_EQ(test.pszProductId, CFakeZezudIriService::Element(strAdd, "tns:ProductId"));
        // The product type does not come from the offer: it is "Subscription" for the bare line
        // too.
        EXPECT_EQ("Subscription", CFakeZezudIriService::Element(strAdd, "tns:ProductType"));
    }
}

TEST_F(ZezudIriCommerceTest, TheRetailerIsReadByNamePrefixesAndAFailureIsShown)
{
    // The answer mixes forms on purpose: a number followed by a word, a flag in capitals, an
    // element the client does not know and a second subscription that has nothing but a SKU.
    m_service.SetAnswer(
        "GetRetailer",
        "<GetRetailerResponse><GetRetailerResult><RetailerId>MNUS</RetailerId><Name>Calvent</Name>"
        "<SubscriptionTrialDays>14 days</SubscriptionTrialDays><IsAmgEnabled>TRUE</IsAmgEnabled>"
        "<IsLivePayment>false</IsLivePayment><Unknown>x</Unknown>"
        "<SupportedCreditCards><CreditCardTypeInfo><Id>VISA</Id><Name>Visa</Name><CardNumberLengths><int>13</int>"
        "<int>16</int></CardNumberLengths><CardNumberPrefixes><string>4</string></CardNumberPrefixes>"
        "</CreditCardTypeInfo></SupportedCreditCards>"
        "<Subscriptions><Subscription><Sku>SUB-M</Sku><Name>Monthly</Name><Price>9.99</Price><IsTrial>true</IsTrial>"
        "</Subscription><Subscription><Sku>SUB-Y</Sku></Subscription></Subscriptions>"
        "</GetRetailerResult></GetRetailerResponse>");
    ASSERT_EQ(1, m_pClient->GetRetailer());
    const MNRetailerInfo& retailer = m_pClient->GetRetailerInfo();
    EXPECT_EQ(u"Calvent", retailer.name);
    // The leading number is taken and the word after it is dropped: "14 days" gives 14.
    EXPECT_EQ(14, retailer.nTrialDays);
    EXPECT_TRUE(retailer.bAmgEnabled);
    EXPECT_FALSE(retailer.bLivePayment);
    // The answer has no element for this flag, so true is its default. A default of false would
    // change what the client does for retailers that do not send it.
    EXPECT_TRUE(retailer.bMicroPayment);
    ASSERT_EQ(1U, retailer.cardTypes.size());
    EXPECT_EQ((std::vector<int>{13, 16}), retailer.cardTypes[0].anNumberLengths);
    EXPECT_EQ(u"4", retailer.cardTypes[0].astrNumberPrefixes.at(0));
    ASSERT_EQ(2U, retailer.offers.size());
    EXPECT_EQ(u"9.99", retailer.offers[0].price);
    EXPECT_TRUE(retailer.offers[0].bTrial);
    // An offer with a SKU alone is kept in the list, with its other fields left unset.
    EXPECT_EQ(u"SUB-Y", retailer.offers[1].sku);

    // A later fault makes the call return 0 and shows one notice; the successful call before it
    // had shown none.
    m_service.SetAnswer("GetRetailer", "<soap:Fault><faultstring>down</faultstring></soap:Fault>");
    EXPECT_EQ(0, m_pClient->GetRetailer());
    EXPECT_EQ(std::vector<std::string>{"info: Failed"}, m_notice.astrShown);
}

TEST_F(ZezudIriCommerceTest, TheSiteUserNeedsALoginAndKeepsNoCardNumber)
{
    MNSiteUser user;
    // Without a login the call fails by itself and no GetUser request is sent.
    EXPECT_EQ(0, m_pClient->GetSiteUser(&user));
    EXPECT_TRUE(m_service.CallsOf("GetUser").empty());
    LogIn();
    struct SCase {
        // Two digits for the month and four for the year: 032011 is March 2011. A month out of
        // range is moved to the nearest one, so 00 reads as January and 15 as December, while the
        // year is kept.
        const char* szExpiry;
        const char16_t* pszMonth;
        const char16_t* pszYear;
    };
    const SCase aCases[] = {
        {"032011", u"March", u"2011"}, {"002030", u"January", u"2030"}, {"152031", u"December", u"2031"}};
    for (const SCase& test : aCases) {
        m_service.SetAnswer("GetUser", std::string("<GetUserResponse><GetUserResult><FirstName>Anna</FirstName>"
                                                   "<Password>from-service</Password><Card><CardNumber>4111111111111111"
                                                   "</CardNumber><ExpirationDate>") +
                                           test.szExpiry +
                                           "</ExpirationDate></Card><BillingAddress><City>Graz</City>"
                                           "</BillingAddress></GetUserResult></GetUserResponse>");
        // A new user for each round, so a month or year left from the round before cannot satisfy
        // the checks.
        MNSiteUser read;
        ASSERT_EQ(1, m_pClient->GetSiteUser(&read));
        EXPECT_EQ(u"Anna", read.firstName);
        EXPECT_EQ(u"Graz", read.city);
        // The answer does hold a card number, and it must be dropped on reading.
        EXPECT_TRUE(read.cardNumber.IsEmpty());
        // The password is the one used at login, not the "from-service" of the answer.
        EXPECT_EQ(u"S3cr3t-anna", read.password);
        EXPECT_EQ(CWString(test.pszMonth), read.cardExpiryMonth);
        EXPECT_EQ(CWString(test.pszYear), read.cardExpiryYear);
    }
    // The way back from text to digits ignores case, so "march" gives 03. A name that is not a
    // known month falls back to 01: "Marzo" gives 012011.
    EXPECT_EQ(u"032011", MNFormatCardExpiry(u"march", u"2011"));
    EXPECT_EQ(u"012011", MNFormatCardExpiry(u"Marzo", u"2011"));
}

TEST_F(ZezudIriCommerceTest, UpdateAndCreateSendTheCardAsTheyShouldAndReportTheFault)
{
    LogIn();
    MNSiteUser user;
    user.emailAddress = u"anna@example.test";
    user.password = u"S3cr3t-anna";
    // The expiry is set without a card number. The update must then leave out the whole card,
    // while the creation below still sends the expiry.
    user.cardExpiryMonth = u"April";
    user.cardExpiryYear = u"2031";
    CWString strError;
    EXPECT_EQ(1, m_pClient->UpdateUser(&user, true, false, strError));
    std::string strBody = m_service.CallsOf("UpdateUser")[0].strBody;
    EXPECT_FALSE(CFakeZezudIriService::HasElement(strBody, "tns:Card")) << "no card number, no card";
    EXPECT_FALSE(CFakeZezudIriService::HasElement(strBody, "tns:BillingAddress"));
    EXPECT_EQ("Active", CFakeZezudIriService::Element(strBody, "tns:Status"));
    // The logon name is filled from the e-mail address; nothing else in the user was set to it.
    EXPECT_EQ("anna@example.test", CFakeZezudIriService::Element(strBody, "tns:LogonName"));

    EXPECT_EQ(1, m_pClient->CreateMNUser(&user, strError));
    strBody = m_service.CallsOf("CreateUser")[0].strBody;
    // The month name and the year are joined as two and four digits: April 2031 becomes 042031.
    EXPECT_EQ("042031", CFakeZezudIriService::Element(strBody, "tns:ExpirationDate"));
    EXPECT_EQ("", CFakeZezudIriService::Element(strBody, "tns:Address2"));

    // A fault with its detail; the card number sent must not reach the log.
    CDebugLog::Instance().SaveSettings(eLogStore, false, true);
    ASSERT_TRUE(CDebugLog::Instance().Start());
    // The fault text repeats the card number and the password, so the log is tested against what
    // comes back from the service as well as against what is sent.
    m_service.SetAnswer("UpdateUser", "<soap:Fault><faultstring>4111111111111111 S3cr3t-anna</faultstring><detail>"
                                      "<Detail><Message>Card declined</Message><Code>51</Code></Detail></detail>"
                                      "</soap:Fault>");
    user.cardNumber = u"4111111111111111";
    EXPECT_EQ(0, m_pClient->UpdateUser(&user, true, true, strError));
    // The message and the code from the detail are joined by a line break. The fault text itself
    // is not used, so the number in it does not reach the user.
    EXPECT_EQ(u"Card declined\n51", strError);
    m_service.SetAnswer("UpdateUser", "<soap:Fault><detail><Detail><Code>7</Code></Detail></detail></soap:Fault>");
    EXPECT_EQ(0, m_pClient->UpdateUser(&user, true, true, strError));
    // With a code but no message, a fixed text is shown with the code after it.
    EXPECT_EQ(u"Error creating account.\nErroc Code = 7", strError);
    m_service.SetAnswer("UpdateUser", "<soap:Fault><faultstring>no</faultstring></soap:Fault>");
    EXPECT_EQ(0, m_pClient->UpdateUser(&user, true, true, strError));
    // Without a detail the fault text "no" is not passed on; the user gets a fixed text.
    EXPECT_EQ(u"Unknown Error", strError);
    // The log is stopped before its file is read, so the checks below work on a finished file.
    CDebugLog::Instance().Stop();
    // Four updates were sent in this test, so the last one is taken. The service must receive the
    // full card number; it is kept out of the log, not out of the request.
    strBody = m_service.CallsOf("UpdateUser").back().strBody;
    EXPECT_EQ("4111111111111111", CFakeZezudIriService::Element(strBody, "tns:CardNumber"));
    EXPECT_TRUE(CFakeZezudIriService::HasElement(strBody, "tns:BillingAddress"));
    std::ifstream file(GetLogFilePath().ToUtf8(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // Proves that the log was really written. Without this line the two checks after it would also
    // pass on an empty or missing file.
    EXPECT_NE(std::string::npos, text.str().find("VXZezudIriSoap::UpdateUser"));
    EXPECT_EQ(std::string::npos, text.str().find("4111111111111111"));
    // Searching for the beginning of the password also finds a copy that was cut short.
    EXPECT_EQ(std::string::npos, text.str().find("S3cr3t"));
}

} // namespace
