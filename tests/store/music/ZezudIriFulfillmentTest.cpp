// Media locations and licences with a fake DRM helper: the content key lands on the record,
// stream licences only for the two stream codes, no licence for a file that is not local, the
// forced individualisation when the root licence is refused, and nothing without a helper.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/music/MNAssetCodes.h"
#include "store/music/ZezudIriSoap.h"
#include "support/FakeMNDrm.h"
#include "support/FakeMNRecords.h"
#include "support/FakeZezudIriService.h"
#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"

namespace {

// Each test starts with a logged-in client and one catalog record whose track id is T42. The fakes
// build their answers from that id, which is why K-T42 and /media/T42/ turn up in the
// expectations.
class ZezudIriFulfillmentTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CSettingsKey key;
        // Both addresses must be in the settings before GetWebServiceURLs runs below, or the
        // client would not be directed to the loopback service.
        ASSERT_TRUE(key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"MN_CONFIGURATION", CWString::FromUtf8(m_service.ConfigurationUrl())));
        ASSERT_TRUE(key.WriteString(VXZezudIriSoap::c_pszRelaySetting, CWString::FromUtf8(m_service.RelayUrl())));
        m_service.AddUser("anna", "S3cr3t-anna");
        m_pClient = std::make_unique<VXZezudIriSoap>(u"Calvent Halvora", nullptr);
        m_pClient->SetRecords(&m_records);
        m_pClient->SetUserNotice(&m_notice);
        ASSERT_EQ(1, m_pClient->GetWebServiceURLs());
        CWString strError;
        // Logging in takes two steps: the token is fetched first and then handed to Login together
        // with the name and password.
        const CWString strToken = m_pClient->GetAuthToken(u"anna", u"S3cr3t-anna", strError);
        ASSERT_EQ(1, m_pClient->Login(strToken, u"anna", u"S3cr3t-anna", strError));
        m_track = m_records.CreateRecord(c_nMNCatalogRecordFlag);
        m_records.SetField(m_track, u"Store Field: Track ID", u"T42");
        // The login itself leaves calls behind in the service and the helper. Clearing both lets a
        // test compare whole call lists and expect none at all.
        m_service.ClearCalls();
        m_drm.State().astrCalls.clear();
    }

    CFakeMNDrmProvider m_drm;
    CFakeMNUserNotice m_notice;
    CFakeZezudIriService m_service;
    CFakeMNRecords m_records;
    // The client holds plain pointers to m_records and m_notice. It is declared after them and so
    // is destroyed first, while they still exist.
    std::unique_ptr<VXZezudIriSoap> m_pClient;
    MNRecordKey m_track = 0;
};

TEST_F(ZezudIriFulfillmentTest, ADownloadAddressPutsTheContentKeyOnTheRecord)
{
    // The caller gets only the address back. The content key from the same answer is written to
    // the record, where a later licence request can find it.
    const CWString strUrl = m_pClient->GetAssetDownloadURL(m_track, c_pszMNMp3DownloadCode, 0x20);
    EXPECT_EQ(CWString::FromUtf8(m_service.Url("/media/T42/MP3_DOWNLOAD_UENC_320kb_070")), strUrl);
    EXPECT_EQ(u"K-T42", m_records.GetField(m_track, u"Store Field: MusicNet File GUID"));
    const std::string strBody = m_service.CallsOf("GetMediaLocation").at(0).strBody;
    EXPECT_EQ("S-1", CFakeZezudIriService::Element(strBody, "tns:sessionId"));
    EXPECT_EQ("MUSICNET_GENERIC", CFakeZezudIriService::Element(strBody, "tns:assetGroupCode"));
    EXPECT_EQ("PurchaseDownload", CFakeZezudIriService::Element(strBody, "tns:rights"));
    // A record without a catalog id asks nothing.
    m_service.ClearCalls();
    const MNRecordKey nBare = m_records.CreateRecord(c_nMNCatalogRecordFlag);
    // Without a track id the call gives up before any request and returns an empty address.
    EXPECT_TRUE(m_pClient->GetDownloadURL(nBare, c_pszMNMp3DownloadCode, u"PurchaseDownload").IsEmpty());
    EXPECT_TRUE(m_service.Calls().empty());
}

TEST_F(ZezudIriFulfillmentTest, AStreamIsLicensedOnlyForTheStreamCodesAndSubscriptionRights)
{
    struct SCase {
        const char16_t* pszCode;
        const char16_t* pszRights;
        bool bAcquire;
        bool bLicensed;
    };
    // A licence needs three things together: bAcquire, subscription rights and one of the two
    // stream codes. The first two rows have them all, and each of the last three lacks exactly
    // one.
    const SCase aCases[] = {
        {c_pszMNAudioStreamCode, u"SubscriptionStream", true, true},
        {c_pszMNVideoStreamCode, u"SubscriptionStream", true, true},
        {c_pszMNAudioStreamCode, u"SampleStream", true, false},
        {c_pszMNAudioDownloadCode, u"SubscriptionStream", true, false},
        {c_pszMNAudioStreamCode, u"SubscriptionStream", false, false},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(CWString(test.pszCode).ToUtf8() + " " + CWString(test.pszRights).ToUtf8());
        m_service.ClearCalls();
        m_drm.State().astrLicenses.clear();
        // The flag starts as the opposite of what is expected, so the check passes only if
        // GetStreamURL writes it in both outcomes, not just when a licence was stored.
        bool bLicensed = !test.bLicensed;
        const CWString strUrl = m_pClient->GetStreamURL(m_track, test.bAcquire, test.pszCode, test.pszRights,
                                                        &bLicensed);
        EXPECT_FALSE(strUrl.IsEmpty()) << "the address comes back either way";
        EXPECT_EQ(test.bLicensed, bLicensed);
        EXPECT_EQ(test.bLicensed ? 1U : 0U, m_service.CallsOf("WMGetLeafLicense").size());
        if (test.bLicensed)
            EXPECT_EQ(std::vector<std::string>{"LIC-K-T42-SubscriptionStream"}, m_drm.State().astrLicenses);
    }
}

TEST_F(ZezudIriFulfillmentTest, ALeafLicenceIsOnlyForALocalFileAndFetchesItsKeyFirst)
{
    // An address, a disc's file and a recording are no file a licence is asked for.
    for (const char16_t* pszName :
         {u"http://example.test/song.wma", u"(0x1234ABCD):/music/song.wma", u"/recordings/news.zks", u""}) {
        m_records.SetField(m_track, u"Filename", pszName);
        EXPECT_TRUE(m_pClient->GetLeafLicense(m_track, u"PurchaseDownload").IsEmpty()) << CWString(pszName).ToUtf8();
    }
    // The refusal comes before any traffic: not even the media location was asked for these four
    // names.
    EXPECT_TRUE(m_service.Calls().empty());

    m_records.SetField(m_track, u"Filename", u"/music/song.wma");
    EXPECT_EQ(u"LIC-K-T42-PurchaseDownload", m_pClient->GetLeafLicense(m_track, u"PurchaseDownload"));
    // The record holds no content key yet, so the location is requested first and its key K-T42
    // then goes into the licence request. Swapping the two would leave the licence request without
    // a key.
    EXPECT_EQ((std::vector<std::string>{"GetMediaLocation", "WMGetLeafLicense"}), m_service.Actions());
    // The caller names no asset code here; the client picks this WMA download code itself.
    EXPECT_EQ("WMA_DOWNLOAD_ENC_128kb_100",
              CFakeZezudIriService::Element(m_service.CallsOf("GetMediaLocation")[0].strBody, "tns:assetCode"));
    const std::string strBody = m_service.CallsOf("WMGetLeafLicense")[0].strBody;
    // The system text is XML of its own, so it has to be escaped inside the request: <sys/>
    // travels as &lt;sys/&gt;. The key id comes straight after the client info block.
    EXPECT_NE(std::string::npos, strBody.find("<tns:wmClientDrmInfo><tns:extraParameters xsi:nil=\"true\">"
                                              "</tns:extraParameters><tns:systemInfo>&lt;sys/&gt;</tns:systemInfo>"
                                              "</tns:wmClientDrmInfo><tns:keyId>K-T42</tns:keyId>"));
}

TEST_F(ZezudIriFulfillmentTest, ARefusedRootLicenceForcesOneIndividualisation)
{
    // A client that has not checked this computer yet: the forced preparation individualises
    // without asking, once.
    VXZezudIriSoap client(u"Calvent Halvora", nullptr);
    client.SetUserNotice(&m_notice);
    ASSERT_EQ(1, client.GetWebServiceURLs());
    // Both the storing of the licence and the individualisation are made to fail, so the whole
    // path runs: store, individualise, store again, report, and return 0.
    m_drm.State().nStoreLicenseResult = static_cast<int>(0x8004C000);
    m_drm.State().nIndividualizeResult = static_cast<int>(0x8004C001);
    EXPECT_EQ(0, client.GetSubscriptionRootLicense());
    // The licence is stored twice, once before and once after the individualisation. The second
    // refusal is final and does not start another round.
    EXPECT_EQ((std::vector<std::string>{"ROOT-LICENSE", "ROOT-LICENSE"}), m_drm.State().astrLicenses);
    const auto& astrCalls = m_drm.State().astrCalls;
    EXPECT_EQ(1, std::count(astrCalls.begin(), astrCalls.end(), "individualize 1"));
    EXPECT_EQ(0, std::count(astrCalls.begin(), astrCalls.end(), "ask"));
    // The four notices are the busy text, its close, the failed update and last the storing error,
    // which is why the error is looked up at index 3.
    ASSERT_EQ(4U, m_notice.astrShown.size());
    EXPECT_EQ("busy: Individualizing...", m_notice.astrShown[0]);
    EXPECT_EQ("info: Error storing subscription license.", m_notice.astrShown[3]);

    // A fresh state lets the licence be stored. The same client then succeeds at the first try,
    // with one store call and no notice.
    m_drm.State() = SFakeMNDrmState();
    m_notice.astrShown.clear();
    EXPECT_EQ(1, client.GetSubscriptionRootLicense());
    EXPECT_EQ(std::vector<std::string>{"ROOT-LICENSE"}, m_drm.State().astrLicenses);
    EXPECT_TRUE(m_notice.astrShown.empty());
}

TEST(ZezudIriNoDrmTest, WithoutAHelperNoLicenceIsStoredAndNobodyIsToldAtEachLogin)
{
    // The product's provider makes no helper: a licence is not stored, and that is no error the
    // user could act on, so the renewal at every login stays silent.
    VXZezudIriSoap client(u"Calvent Halvora", nullptr);
    CFakeMNUserNotice notice;
    client.SetUserNotice(&notice);
    // The result is 0 whether or not reporting is requested, and the empty notice list below
    // covers both calls.
    for (const bool bReport : {false, true})
        EXPECT_EQ(0, client.RegisterLicense(u"LIC", bReport));
    // Even a forced preparation returns 1 without a helper, so a login can go on.
    EXPECT_EQ(1, client.LoginPreparation(1));
    EXPECT_TRUE(notice.astrShown.empty());
}

} // namespace
