// The purchase history paged from the fake service into one record per purchased asset, with
// the catalog's facts matched by id, and the subscription change.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "store/music/ZezudIriSoap.h"
#include "support/FakeMNRecords.h"
#include "support/FakeZezudIriService.h"
#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"

namespace {

// A history of nTracks purchased tracks T0.. (one MP3 asset each, track 1 bought also as WMA)
// and then one portable video V1; a page holds the items from the offset (counted in assets) up
// to 250 assets.
std::string HistoryPage(const std::string& strRequest, int nTracks)
{
    // Each entry pairs an id with its asset codes. Items and assets are counted apart because one
    // item can hold several assets.
    std::vector<std::pair<std::string, std::vector<std::string>>> aItems;
    for (int i = 0; i < nTracks; ++i) {
        aItems.push_back({"T" + std::to_string(i), {"MP3_DOWNLOAD_UENC_320kb_070"}});
        if (i == 1)
            aItems.back().second.push_back("WMA_DOWNLOAD_ENC_128kb_100");
    }
    aItems.push_back({"V1", {"WMV_DOWNLOAD_ENC_MUSIC_VIDEO_PORTABLE_330"}});
    // The offset is taken from the client's own request, so paging is driven by what the client
    // really sends. std::stoul throws if the element holds no number.
    const size_t nOffset = std::stoul(CFakeZezudIriService::Element(strRequest, "tns:offset"));
    std::string strOut = "<out>";
    size_t nSeen = 0;
    size_t nOnPage = 0;
    for (const auto& [strId, astrCodes] : aItems) {
        // An item goes out whole or not at all: it must start at or after the offset and all its
        // assets must still fit within 250. With 400 tracks, T0 to T248 fill the first page, since
        // T1 counts twice, and T249 starts at 250 on the second page, which carries the remaining
        // 152 assets.
        if (nSeen >= nOffset && nOnPage + astrCodes.size() <= 250) {
            std::string strAssets;
            // Only codes starting with M, here the MP3 ones, get a date and licence counts. The
            // WMA and WMV assets go without, so a test can see what happens to a record when the
            // service leaves these out.
            for (const std::string& strCode : astrCodes)
                strAssets += "<item><assetCode>" + strCode + "</assetCode>" +
                             (strCode[0] == 'M' ? "<purchasedDate>2026-03-04 10:20:30</purchasedDate><reissueCount>2"
                                                  "</reissueCount><remainingLicenseCount>3</remainingLicenseCount>"
                                                : "") +
                             "</item>";
            strOut += "<item><mnetId>" + strId + "</mnetId><purchaseAssetInfoItemList>" + strAssets +
                      "</purchaseAssetInfoItemList></item>";
            nOnPage += astrCodes.size();
        }
        // This counts skipped items too, because the offset refers to the assets of the whole
        // history and not to those on the page.
        nSeen += astrCodes.size();
    }
    return strOut + "</out>";
}

// SetUp fetches the service addresses but signs nobody in. Tests that need a session call LogIn
// themselves, which lets the subscription test see the refusal before a login.
class ZezudIriHistoryTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CSettingsKey key;
        ASSERT_TRUE(key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"MN_CONFIGURATION", CWString::FromUtf8(m_service.ConfigurationUrl())));
        ASSERT_TRUE(key.WriteString(VXZezudIriSoap::c_pszRelaySetting, CWString::FromUtf8(m_service.RelayUrl())));
        m_service.AddUser("anna", "S3cr3t-anna");
        m_pClient = std::make_unique<VXZezudIriSoap>(u"Calvent Halvora", nullptr);
        m_pClient->SetRecords(&m_records);
        ASSERT_EQ(1, m_pClient->GetWebServiceURLs());
        m_service.ClearCalls();
    }

    // The ASSERT inside leaves only this helper when it fails, not the test that called it. The
    // calls are cleared at the end so that a test sees only its own requests.
    void LogIn()
    {
        CWString strError;
        const CWString strToken = m_pClient->GetAuthToken(u"anna", u"S3cr3t-anna", strError);
        ASSERT_EQ(1, m_pClient->Login(strToken, u"anna", u"S3cr3t-anna", strError));
        m_service.ClearCalls();
    }

    CFakeZezudIriService m_service;
    CFakeMNRecords m_records;
    // Declared last and so destroyed first, because the client keeps a pointer to m_records.
    std::unique_ptr<VXZezudIriSoap> m_pClient;
};

TEST_F(ZezudIriHistoryTest, HistoryPagesEndBelowAFullPageAndCountAssets)
{
    struct SCase {
        int nTracks;
        std::vector<std::string> astrOffsets;
    };
    // 248 tracks and the video are 250 assets (track 1 twice): a full page, then a second.
    const SCase aCases[] = {{247, {"0"}}, {248, {"0", "250"}}, {400, {"0", "250"}}};
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.nTracks);
        m_service.ClearCalls();
        // The handler holds a reference to the current row and is replaced at the start of each
        // pass, before the client asks again.
        m_service.SetActionHandler("GetAssetPurchaseInfo", [&test](const std::string& strRequest) {
            return HistoryPage(strRequest, test.nTracks);
        });
        // The list starts with a stale entry. The size check below would be off by one if
        // GetPurchaseHistory added to the list without emptying it first.
        MNRecordList list{77};
        EXPECT_EQ(1, m_pClient->GetPurchaseHistory(list));
        std::vector<std::string> astrOffsets;
        for (const auto& call : m_service.CallsOf("GetAssetPurchaseInfo")) {
            astrOffsets.push_back(CFakeZezudIriService::Element(call.strBody, "tns:offset"));
            EXPECT_EQ("250", CFakeZezudIriService::Element(call.strBody, "tns:maxResults"));
            EXPECT_NE(std::string::npos,
                      call.strBody.find("<tns:assetCodes><tns:item>MP3_DOWNLOAD_UENC_320kb_070</tns:item><tns:item>"
                                        "WMA_DOWNLOAD_ENC_128kb_100</tns:item>"));
        }
        EXPECT_EQ(test.astrOffsets, astrOffsets);
        // One record per asset: the tracks, one more for the WMA copy of track 1, and the video.
        // For 247 tracks that is 249.
        ASSERT_EQ(static_cast<size_t>(test.nTracks) + 2, list.size());
        EXPECT_EQ(u"V1", m_records.GetField(list.back(), u"Store Field: Track ID")) << "videos come last";
    }
}

TEST_F(ZezudIriHistoryTest, EachPurchaseKeepsItsOwnAssetAndTheCatalogFactsOfItsId)
{
    LogIn();
    m_service.SetActionHandler("GetAssetPurchaseInfo",
                               [](const std::string& strRequest) { return HistoryPage(strRequest, 3); });
    // The catalog drops T0 and answers the rest out of order.
    m_service.SetActionHandler("GetTracksMetadata", [](const std::string&) {
        // T0 is missing and T2 comes before T1. Matching by position would name T0 "Two", so only
        // a match by id gives the names expected below.
        return std::string("<out><tracks><item><mnetId>T2</mnetId><title>Two</title><assets/></item>"
                           "<item><mnetId>T1</mnetId><title>One</title><assets/></item></tracks></out>");
    });
    m_service.SetActionHandler("GetMusicVideoMetadata", [](const std::string&) {
        return std::string("<out><videoProductions><item><mnetId>V1</mnetId><title>Video</title></item>"
                           "</videoProductions></out>");
    });
    MNRecordList list;
    ASSERT_EQ(1, m_pClient->GetPurchaseHistory(list));
    // The five records are T0, T1 as MP3, T1 as WMA, T2 and V1, in the order of the history and
    // not of the catalog's answer.
    ASSERT_EQ(5U, list.size());
    const auto field = [&](size_t i, const char16_t* pszField) { return m_records.GetField(list[i], pszField); };
    EXPECT_EQ(u"T0", field(0, u"Store Field: Track ID"));
    EXPECT_TRUE(field(0, u"Name").IsEmpty()) << "dropped by the catalog: no one else's facts";
    EXPECT_EQ(u"One", field(1, u"Name"));
    EXPECT_EQ(u"One", field(2, u"Name")) << "bought twice: both records get the facts";
    EXPECT_EQ(u"Two", field(3, u"Name"));
    EXPECT_EQ(u"Video", field(4, u"Name"));
    // The two T1 records share a name but not an asset: each lists only the one that was bought,
    // with its own code and file type.
    EXPECT_EQ(u"32|MP3_DOWNLOAD_UENC_320kb_070||||1|mp3|Audio", field(1, u"Store Field: Available Assets"));
    EXPECT_EQ(u"16|WMA_DOWNLOAD_ENC_128kb_100||||1|wma|Audio", field(2, u"Store Field: Available Assets"));
    EXPECT_EQ(u"144|WMV_DOWNLOAD_ENC_MUSIC_VIDEO_PORTABLE_330||||1|wmv|Video",
              field(4, u"Store Field: Available Assets"));
    EXPECT_EQ(u"MP3 Audio", field(0, u"Store Field: Purchase Description"));
    EXPECT_EQ(u"WMV Video", field(4, u"Store Field: Purchase Description"));
    EXPECT_EQ(u"2", field(0, u"Store Field: License Reissue Count"));
    EXPECT_EQ(u"3", field(0, u"Store Field: Remaining License Count"));
    EXPECT_FALSE(field(0, u"Store Field: Purchase Date").IsEmpty());
    // Record 2 is the WMA copy, whose asset came without a date. It stays empty and does not
    // borrow the date of the MP3 copy beside it.
    EXPECT_TRUE(field(2, u"Store Field: Purchase Date").IsEmpty());
    EXPECT_EQ("S-1",
              CFakeZezudIriService::Element(m_service.CallsOf("GetAssetPurchaseInfo")[0].strBody, "tns:sessionId"));
}

TEST_F(ZezudIriHistoryTest, ASubscriptionChangeNeedsASkuAndALoginAndKeepsWhatTheAnswerLacks)
{
    // The four texts start with a marker, so one the client leaves alone can be told from one it
    // empties.
    CWString strCart = u"keep";
    CWString strTotal = u"keep";
    CWString strSub = u"keep";
    CWString strTax = u"keep";
    // No one is logged in yet, so a valid SKU alone is refused with 0.
    EXPECT_EQ(0, m_pClient->ChangeSubscription(u"SUB-Y", strCart, strTotal, strSub, strTax));
    LogIn();
    EXPECT_EQ(0, m_pClient->ChangeSubscription(CWString(), strCart, strTotal, strSub, strTax));
    // LogIn emptied the call list, so this shows that the call with the empty SKU was turned down
    // without a request.
    EXPECT_TRUE(m_service.Calls().empty());
    // The answer has no tax and gives the subtotal before the total, so the values must be read by
    // name, and the tax text has to keep its marker.
    m_service.SetAnswer("ChangeSubscription",
                        "<ChangeSubscriptionResponse><ChangeSubscriptionResult><CartName>CN-1</CartName>"
                        "<SubTotal>9.00</SubTotal><Total>9.99</Total></ChangeSubscriptionResult>"
                        "</ChangeSubscriptionResponse>");
    EXPECT_EQ(1, m_pClient->ChangeSubscription(u"SUB-Y", strCart, strTotal, strSub, strTax));
    EXPECT_EQ(u"CN-1", strCart);
    EXPECT_EQ(u"9.99", strTotal);
    EXPECT_EQ(u"9.00", strSub);
    EXPECT_EQ(u"keep", strTax);
    const std::string strBody = m_service.CallsOf("ChangeSubscription")[0].strBody;
    EXPECT_EQ("SUB-Y", CFakeZezudIriService::Element(strBody, "tns:newSku"));
    // The ticket belongs to the login, so the change is requested for the user who is signed in.
    EXPECT_EQ("R-anna", CFakeZezudIriService::Element(strBody, "tns:RegisteredTicket"));
}

} // namespace
