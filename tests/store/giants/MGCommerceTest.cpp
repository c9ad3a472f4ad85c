// The Music Giants account flows on the loopback server with a DRM double: login keeps the
// session, one track is bought through the cart calls in order, a refused purchase says why,
// a confirmed purchase is bought with the order's reference even when its order names no address
// to fetch, logout ends the session, and pending licences are stored.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MGFakeStore.h"
#include "store/giants/MGCommerce.h"
#include "support/HalvoraTest.h"

namespace {

// Runs the account flows of MGCommerce against the fake store, with a DRM double that records the
// licences it is handed. The fixture ties one store, one session and one double to the MGCommerce
// under test, so a test can see a login or logout in the session and a delivered licence in the
// double. The operation names taken from the server's request list show which calls were made and
// in which order. MGCommerceTestOrder() builds the purchase answer in which the right item has to
// be found among similar ones.
constexpr char kMGCommerceTestMac[] = "00-1a-2b-3c-4d-5e";

// Stands in for the machine's DRM. Its fixed client text lets a test recognise the DRM data in a
// request body, and it refuses exactly one licence text.
class CMGFakeDrm : public IMGDrmProvider {
public:
    CWString GetClientInfo() override { return u"drm-client-data"; }
    bool StoreLicense(const CWString& strLicense) override
    {
        // Recorded before the verdict, so a refused licence shows up in the list as well. That is
        // how a test can tell that the licences after a refused one were still tried.
        m_stored.push_back(strLicense);
        return strLicense != u"bad-licence";
    }
    std::vector<CWString> m_stored;
};

std::vector<std::string> MGCommerceTestOperations(CHttpTestServer& server)
{
    std::vector<std::string> operations;
    for (const auto& request : server.GetRequests()) {
        const std::string strAction = request.headers.count("soapaction") ? request.headers.at("soapaction") : "";
        // Keeps what follows the last slash, so an action ending in "/Logout" gives "Logout".
        // Without a slash, rfind returns npos, adding 1 wraps to 0 and the whole text is kept; a
        // request without the header gives an empty name.
        operations.push_back(strAction.substr(strAction.rfind('/') + 1));
    }
    return operations;
}

// Only the last item is the right one for track 501. The album group's item and the audio track
// carry the same ID with other addresses, and item 499 comes first in the same list. The right
// item has its ID at the very end, after its licence, reference and address, so the fields cannot
// be matched while assuming that the ID comes first.
std::string MGCommerceTestOrder(const std::string& strUrl)
{
    return "<PurchaseShoppingCartResult><AlbumItemGroups><MGAlbumItemGroup><Items><MGPurchasedItem><ID>501</ID>"
           "<DownloadUrl>https://elsewhere.example/album</DownloadUrl></MGPurchasedItem></Items></MGAlbumItemGroup>"
           "</AlbumItemGroups><ItemGroups><MGItemGroup><AudioTracks><MGPurchasedAudioTrack><ID>501</ID><DownloadUrl>"
           "https://elsewhere.example/track</DownloadUrl></MGPurchasedAudioTrack></AudioTracks><Items>"
           "<MGPurchasedItem><ID>499</ID><DownloadUrl>https://elsewhere.example/other</DownloadUrl></MGPurchasedItem>"
           "<MGPurchasedItem><LicenseData>lic-501</LicenseData><ItemDownloadState><TransactionItemGuid>tx-501"
           "</TransactionItemGuid></ItemDownloadState><DownloadUrl>" +
           strUrl +
           "</DownloadUrl><ID>501</ID></MGPurchasedItem></Items></MGItemGroup></ItemGroups>"
           "</PurchaseShoppingCartResult>";
}

class MGCommerceTest : public CHalvoraTest {
protected:
    // Scripts the three cart calls that a purchase makes. The code is inserted as a whole element,
    // so an empty string means an answer without any result code.
    void AnswerPurchase(const std::string& strCode, const std::string& strUrl = "https://dl.store.example/501.wma")
    {
        m_store.Answer("ClearShoppingCart", {"<ClearShoppingCartResult>true</ClearShoppingCartResult>"});
        m_store.Answer("AddAudioTrackToShoppingCart", {"<ResultCode>Success</ResultCode>"});
        m_store.Answer("PurchaseShoppingCart", {MGCommerceTestOrder(strUrl), strCode});
    }

    CMGFakeStore m_store;
    CMGSession m_session;
    CMGFakeDrm m_drm;
    // Declared last because members are initialised in the order of their declaration, and this
    // one is built from the three above it.
    MGCommerce m_commerce{m_store.Config(), m_session, m_drm, CWString::FromUtf8(kMGCommerceTestMac)};
};

TEST_F(MGCommerceTest, ALoggedInUserBuysOneTrackThroughTheCartAndLogsOut)
{
    m_store.Answer("LoginApplication", {"<ResultCode>Success</ResultCode>"});
    m_store.Answer("LoginUser", {"<ResultCode>Success</ResultCode>", "<LoginUserResult>sess-9</LoginUserResult>"});
    AnswerPurchase("<ResultCode>Success</ResultCode>");
    m_store.Answer("Logout", {"<LogoutResult>true</LogoutResult>"});

    CWString strMessage;
    EXPECT_TRUE(m_commerce.ValidateApplication(strMessage));
    ASSERT_TRUE(m_commerce.Login(u"anna", u"pw", strMessage));
    // On success the text of LoginUserResult is the session. With a refused login the same element
    // carries the reason instead, as the next test shows.
    EXPECT_EQ(m_session.Get(), CWString(u"sess-9"));
    SMGBoughtTrack bought;
    ASSERT_TRUE(m_commerce.PurchaseItem(u"501", u"Audio", bought, strMessage));
    EXPECT_EQ(bought.strDownloadUrl, CWString(u"https://dl.store.example/501.wma"));
    EXPECT_EQ(bought.strReference, CWString(u"tx-501"));
    EXPECT_EQ(m_drm.m_stored, std::vector<CWString>{u"lic-501"});
    // Copied before Logout(), whose request would replace the last body.
    const std::string strPurchase = m_store.LastBody();
    EXPECT_NE(strPurchase.find("<SessionID>sess-9</SessionID>"), std::string::npos);
    EXPECT_NE(strPurchase.find("<tns:DrmMachineData>drm-client-data</tns:DrmMachineData><tns:MachineID>" +
                               std::string(kMGCommerceTestMac) +
                               "</tns:MachineID><tns:GenerateLicenses>true</tns:GenerateLicenses>"),
              std::string::npos);

    m_commerce.Logout();
    EXPECT_TRUE(m_session.IsEmpty());
    // The whole list is compared, so an extra, repeated or reordered call fails too. The cart is
    // cleared before the track is added, which keeps earlier contents out of the purchase.
    EXPECT_EQ(MGCommerceTestOperations(m_store.Server()),
              (std::vector<std::string>{"LoginApplication", "LoginUser", "ClearShoppingCart",
                                        "AddAudioTrackToShoppingCart", "PurchaseShoppingCart", "Logout"}));
}

TEST_F(MGCommerceTest, RefusedLoginsAndPurchasesSayWhyAndBuyNothing)
{
    // No answer is set for LoginUser yet, so the call fails without a reply. The preset text shows
    // that the message is then left alone and not emptied.
    CWString strMessage = u"unchanged";
    EXPECT_FALSE(m_commerce.Login(u"anna", u"pw", strMessage)) << "no answer";
    EXPECT_EQ(strMessage, CWString(u"unchanged"));
    m_store.Answer("LoginUser", {"<LoginUserResult>Wrong password</LoginUserResult>",
                                 "<ResultCode>UsernameOrPasswordInvalid</ResultCode>"});
    EXPECT_FALSE(m_commerce.Login(u"anna", u"pw", strMessage));
    EXPECT_EQ(strMessage, CWString(u"Wrong password"));
    // "Wrong password" arrived in the element that otherwise holds the session, so it must not
    // have been stored as one.
    EXPECT_TRUE(m_session.IsEmpty());
    m_store.Answer("LoginApplication", {"<ResultCode>InvalidSoftwareClientID</ResultCode>",
                                        "<LoginApplicationResult>Too old</LoginApplicationResult>"});
    EXPECT_FALSE(m_commerce.ValidateApplication(strMessage));
    EXPECT_EQ(strMessage, CWString(u"Too old"));

    m_session.Set(u"sess-9");
    // The order and its address are usable in all four cases, so the refusal has to come from the
    // code alone. The two codes with a known meaning give a fixed message; a missing or unknown
    // one gives none.
    const struct {
        const char* pszName;
        std::string strCode;
        std::string strUrl;
        const char16_t* pszMessage;
    } cases[] = {
        {"no result code", "", "https://dl.store.example/501.wma", u""},
        {"unknown result code", "<ResultCode>Approved</ResultCode>", "https://dl.store.example/501.wma", u""},
        {"low balance", "<ResultCode>InsufficientMGBalanceAndNoAutoRefresh</ResultCode>",
         "https://dl.store.example/501.wma", u"Insufficient balance."},
        {"empty cart", "<ResultCode>EmptyShoppingCart</ResultCode>", "https://dl.store.example/501.wma",
         u"Shopping cart is empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        AnswerPurchase(c.strCode, c.strUrl);
        SMGBoughtTrack bought;
        // Emptied in each round, since the first one would otherwise still see "Too old" from the
        // application login above.
        strMessage = CWString();
        EXPECT_FALSE(m_commerce.PurchaseItem(u"501", u"Audio", bought, strMessage));
        EXPECT_TRUE(bought.strDownloadUrl.IsEmpty());
        EXPECT_EQ(strMessage, CWString(c.pszMessage));
    }

    // A track the store does not know is never bought; neither is anything but audio.
    const int nBefore = m_store.Server().GetRequestCount();
    // Replaces only the answer for adding a track. The purchase answer from the loop is still set,
    // so a purchase sent by mistake would be answered and would appear in the list below.
    m_store.Answer("AddAudioTrackToShoppingCart", {"<ResultCode>UnknownAudioTrack</ResultCode>"});
    SMGBoughtTrack bought;
    EXPECT_FALSE(m_commerce.PurchaseItem(u"501", u"Audio", bought, strMessage));
    EXPECT_FALSE(m_commerce.PurchaseItem(u"501", u"Video", bought, strMessage));
    const auto operations = MGCommerceTestOperations(m_store.Server());
    // Skips the requests counted before these two calls. Together they may clear the cart and try
    // to add one track, but no PurchaseShoppingCart may appear.
    EXPECT_EQ(std::vector<std::string>(operations.begin() + nBefore, operations.end()),
              (std::vector<std::string>{"ClearShoppingCart", "AddAudioTrackToShoppingCart", "ClearShoppingCart"}));
}

TEST_F(MGCommerceTest, APurchaseTheStoreConfirmedIsBoughtWithItsReferenceWhenItsOrderGivesNoAddress)
{
    m_session.Set(u"sess-9");
    // This order holds only item 499, so nothing matches track 501. The purchase then has to fall
    // back on the reference found elsewhere in the order, "tx-order".
    const std::string strOtherTrack = "<PurchaseShoppingCartResult><ItemGroups><MGItemGroup><Items><MGPurchasedItem>"
                                      "<ID>499</ID><ItemDownloadState><TransactionItemGuid>tx-order</"
                                      "TransactionItemGuid></ItemDownloadState></MGPurchasedItem></Items>"
                                      "</MGItemGroup></ItemGroups></PurchaseShoppingCartResult>";
    const struct {
        const char* pszName;
        std::string strOrder;
        const char16_t* pszReference;
    } cases[] = {
        {"a local file as address", MGCommerceTestOrder("file:///etc/passwd"), u"tx-501"},
        {"no address", MGCommerceTestOrder(""), u"tx-501"},
        {"no item for the track", strOtherTrack, u"tx-order"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_store.Answer("ClearShoppingCart", {"<ClearShoppingCartResult>true</ClearShoppingCartResult>"});
        m_store.Answer("AddAudioTrackToShoppingCart", {"<ResultCode>Success</ResultCode>"});
        m_store.Answer("PurchaseShoppingCart", {c.strOrder, "<ResultCode>Success</ResultCode>"});
        SMGBoughtTrack bought;
        CWString strMessage;
        // True means that the store confirmed the purchase, not that there is something to
        // download. A caller has to test strDownloadUrl separately; reporting a failure here could
        // lead the user to pay twice.
        EXPECT_TRUE(m_commerce.PurchaseItem(u"501", u"Audio", bought, strMessage));
        EXPECT_TRUE(bought.strDownloadUrl.IsEmpty());
        EXPECT_EQ(bought.strReference, CWString(c.pszReference));
        EXPECT_TRUE(strMessage.IsEmpty());
    }
}

TEST_F(MGCommerceTest, PendingLicencesAreStoredAndWithoutADrmStoreTheyFail)
{
    m_session.Set(u"sess-9");
    // The empty string element is passed over, and having no licences at all counts as success. A
    // refused licence turns the result to false but does not stop the loop, so "l-3" is still
    // stored. Without a result code nothing is stored.
    const struct {
        const char* pszName;
        std::vector<std::string> answer;
        bool bResult;
        std::vector<CWString> stored;
    } cases[] = {
        {"two licences",
         {"<ResultCode>Success</ResultCode>",
          "<GetPendingLicensesResult><string>l-1</string><string></string><string>l-2</string>"
          "</GetPendingLicensesResult>"},
         true,
         {u"l-1", u"l-2"}},
        {"none", {"<ResultCode>Success</ResultCode>", "<NumberRemaining>0</NumberRemaining>"}, true, {}},
        {"one refused",
         {"<ResultCode>Success</ResultCode>",
          "<GetPendingLicensesResult><string>bad-licence</string><string>l-3</string>"
          "</GetPendingLicensesResult>"},
         false,
         {u"bad-licence", u"l-3"}},
        {"no result code", {"<GetPendingLicensesResult><string>l-4</string></GetPendingLicensesResult>"}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The double is shared by all rounds, so licences from the previous case would otherwise
        // be counted again.
        m_drm.m_stored.clear();
        m_store.Answer("GetPendingLicenses", c.answer);
        EXPECT_EQ(m_commerce.RegisterPendingLicenses(), c.bResult);
        EXPECT_EQ(m_drm.m_stored, c.stored);
    }
    EXPECT_NE(m_store.LastBody().find("<tns:MachineDrmData>drm-client-data</tns:MachineDrmData>"), std::string::npos);

    CMGNullDrmProvider nullDrm;
    MGCommerce withoutDrm(m_store.Config(), m_session, nullDrm, CWString());
    m_store.Answer("GetPendingLicenses", {"<ResultCode>Success</ResultCode>",
                                          "<GetPendingLicensesResult><string>l-1</string></GetPendingLicensesResult>"});
    // The store answers Success with a licence, so the failure comes from the null provider, which
    // cannot keep it. The request still carries both machine fields, as empty elements.
    EXPECT_FALSE(withoutDrm.RegisterPendingLicenses());
    EXPECT_NE(m_store.LastBody().find("<tns:MachineDrmData></tns:MachineDrmData><tns:ClientMacAddress>"
                                      "</tns:ClientMacAddress>"),
              std::string::npos);
}

} // namespace
