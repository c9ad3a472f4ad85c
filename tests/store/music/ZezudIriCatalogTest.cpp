// The catalog calls against the fake service: which filters each search sends, when a page
// counts as full, metadata meeting records by their ids, random windows and paging to the end
// or to the cap, and picture paths from ids.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PropertyObject.h"
#include "library/expressions/Expression.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "store/framework/StoreFields.h"
#include "store/music/ZezudIriRecords.h"
#include "store/music/ZezudIriSoap.h"
#include "support/FakeMNRecords.h"
#include "support/FakeZezudIriService.h"
#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"

namespace {

// "<item>" elements with ids prefix + (first .. first + count - 1).
std::string CatalogItems(const std::string& strPrefix, int nFirst, int nCount)
{
    std::string strItems;
    // The end is exclusive: first 1 and count 3 give T1, T2 and T3. A count of zero gives an empty
    // string, which the paging test uses for pages past the end.
    for (int i = nFirst; i < nFirst + nCount; ++i)
        strItems += "<item><mnetId>" + strPrefix + std::to_string(i) + "</mnetId><title>" + strPrefix + " title " +
                    std::to_string(i) + "</title></item>";
    return strItems;
}

// The total is written as given and is not tied to the number of items, so a test can claim 345
// hits while sending a page of 20.
std::string CatalogOut(int nTotal, const std::string& strContainer, const std::string& strItems)
{
    return "<out><totalResults>" + std::to_string(nTotal) + "</totalResults><" + strContainer + ">" + strItems + "</" +
           strContainer + "></out>";
}

// Joins a real client to the fake service and to records kept by the fake. The tests look at both
// ends: the request bodies the service received and the record fields the client wrote.
class ZezudIriCatalogTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CSettingsKey key;
        ASSERT_TRUE(key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate));
        // The client finds the fake service through this setting, so it has to be written before
        // the client is built and asks for its addresses.
        ASSERT_TRUE(key.WriteString(u"MN_CONFIGURATION", CWString::FromUtf8(m_service.ConfigurationUrl())));
        // The picture paths expected in the tests are this address with the folder, the id parts
        // and the size appended directly, which is why it ends in a slash.
        ASSERT_TRUE(key.WriteString(u"MN_IMAGE_SERVER", u"https://images.example.test/"));
        m_pClient = std::make_unique<VXZezudIriSoap>(u"Calvent Halvora", nullptr);
        m_pClient->SetRecords(&m_records);
        ASSERT_EQ(1, m_pClient->GetWebServiceURLs());
        // The calls made while fetching the addresses are dropped, so the tests count nothing but
        // their own requests.
        m_service.ClearCalls();
    }

    // Checks that the action was called exactly once. EXPECT_EQ does not end the function, so with
    // no call at all an empty string is returned instead of reading the first element of an empty
    // vector.
    std::string OnlyBody(const std::string& strAction)
    {
        const auto aCalls = m_service.CallsOf(strAction);
        EXPECT_EQ(1U, aCalls.size()) << strAction;
        return aCalls.empty() ? std::string() : aCalls[0].strBody;
    }

    // The order of these members matters: they are destroyed from last to first, so the client
    // goes before the records and the service it was given.
    CFakeZezudIriService m_service;
    CFakeMNRecords m_records;
    std::unique_ptr<VXZezudIriSoap> m_pClient;
};

TEST_F(ZezudIriCatalogTest, ATrackSearchSendsItsFormsFiltersAndCountsAFullPage)
{
    struct SCase {
        bool bPopular;
        int nItems;
        // 1 stands for a full page, 0 for a short one. With a maximum of 20, twenty items give 1
        // and nineteen give 0, although the total of 345 says more exist in both cases.
        int nResult;
        // The artist's id travels under another element name in the popular search, so the name
        // belongs to the case.
        const char* szArtistElement;
        const char* szMethod;
    };
    const SCase aCases[] = {
        {false, 20, 1, "tns:artistMnetId", "SearchTracks"},
        {false, 19, 0, "tns:artistMnetId", "SearchTracks"},
        {true, 20, 1, "tns:contributorMnetId", "SearchPopularTracks"},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.szMethod + std::to_string(test.nItems));
        // Two cases use SearchTracks, and OnlyBody would count both requests without this.
        m_service.ClearCalls();
        m_service.SetAnswer(test.szMethod, "<" + std::string(test.szMethod) + "Response>" +
                                               CatalogOut(345, "tracks", CatalogItems("T", 1, test.nItems)) + "</" +
                                               test.szMethod + "Response>");
        CPropertyObject query;
        query.SetString(u"Store Field: Artist ID", u"77");
        query.SetString(u"Store Field: Album ID", u"12345");
        query.SetString(u"Genre", u"Jazz & Blues");
        // The list starts with a key that belongs to no result. A successful search replaces the
        // content: afterwards the size is exactly the number of items and the first key is T1.
        MNRecordList list{999};
        int nTotal = -1;
        // The call asks for at most 20 tracks from offset 40 with explicit ones allowed, and the
        // same three values are looked up in the request below.
        EXPECT_EQ(test.nResult, m_pClient->SearchTracks(&query, list, &nTotal, 20, test.bPopular, 40, true, nullptr));
        EXPECT_EQ(345, nTotal);
        ASSERT_EQ(static_cast<size_t>(test.nItems), list.size());
        EXPECT_EQ(u"T1", m_records.GetField(list[0], u"Store Field: Track ID"));
        const std::string strBody = OnlyBody(test.szMethod);
        EXPECT_EQ("77", CFakeZezudIriService::Element(strBody, test.szArtistElement));
        EXPECT_EQ("true", CFakeZezudIriService::Element(strBody, "tns:allowExplicit"));
        // Element gives the text as it stands in the request, so the ampersand of the genre shows
        // in its escaped form.
        EXPECT_EQ("Jazz &amp; Blues", CFakeZezudIriService::Element(strBody, "tns:genre"));
        EXPECT_EQ("40", CFakeZezudIriService::Element(strBody, "tns:offset"));
        EXPECT_EQ("20", CFakeZezudIriService::Element(strBody, "tns:maxResults"));
        EXPECT_FALSE(CFakeZezudIriService::HasElement(strBody, "tns:title")) << "an empty filter is not sent";
        EXPECT_NE(std::string::npos, strBody.find("<tns:albumFields><tns:hasArtists>true</tns:hasArtists>"));
        // The album's picture is put on the query for the caller.
        EXPECT_EQ(u"https://images.example.test/albums/000/012/345/m.jpeg", query.GetString(u"Image File"));
    }
    // The same tracks again: the records are found by their ids, not made twice.
    const size_t nRecords = m_records.RecordCount();
    CPropertyObject query;
    // This query brings its own picture and no album id; the picture must still be there after the
    // search.
    query.SetString(u"Image File", u"/covers/mine.jpg");
    MNRecordList list;
    // The answer set in the last round, T1 to T20 for the popular search, is still in force. The
    // total may be left out by passing null.
    EXPECT_EQ(1, m_pClient->SearchTracks(&query, list, nullptr, 20, true, 40, true, nullptr));
    EXPECT_EQ(nRecords, m_records.RecordCount());
    EXPECT_EQ(u"/covers/mine.jpg", query.GetString(u"Image File"));
}

TEST_F(ZezudIriCatalogTest, AlbumArtistAndPlaylistSearchesReadTheirContainers)
{
    m_service.SetActionHandler("SearchPopularAlbums", [](const std::string&) {
        // The second album has no id: refused, and its record removed again.
        return CatalogOut(2, "albums", "<item><mnetId>A1</mnetId></item><item><title>no id</title></item>");
    });
    m_service.SetActionHandler("SearchContributors", [](const std::string&) {
        return CatalogOut(5, "contributors", CatalogItems("P", 1, 5));
    });
    MNRecordList list;
    // The result is 1 although two items came back for a maximum of ten. A track search would
    // report 0 for so short a page, so the results of the two searches must not be read the same
    // way.
    EXPECT_EQ(
        1, m_pClient->SearchAlbums(list, 10, true, u"Rock", u"Anna", u"ignored", u"77", 0, nullptr, 0x8001, nullptr));
    ASSERT_EQ(1U, list.size());
    EXPECT_EQ(u"A1", m_records.GetField(list[0], u"Store Field: Album ID"));
    // The flags passed in are stored as decimal text: 0x8001 is 32768 + 1, so 32769.
    EXPECT_EQ(u"32769", m_records.GetField(list[0], u"flags"));
    EXPECT_EQ(1U, m_records.RecordCount());
    const std::string strAlbums = OnlyBody("SearchPopularAlbums");
    EXPECT_EQ("false", CFakeZezudIriService::Element(strAlbums, "tns:allowExplicit"));
    EXPECT_EQ("Anna", CFakeZezudIriService::Element(strAlbums, "tns:contributorName"));
    EXPECT_EQ("77", CFakeZezudIriService::Element(strAlbums, "tns:contributorMnetId"));
    // Name and id of the artist were sent, but the third text passed, "ignored", does not go out
    // as a title in this search.
    EXPECT_FALSE(CFakeZezudIriService::HasElement(strAlbums, "tns:title"));

    // An artist search is a full page only with exactly the maximum.
    list.clear();
    // The service sends five artists both times. A maximum of 5 gives 1, a maximum of 4 gives 0:
    // the count must equal the maximum, and more than was asked for does not count as a full page.
    EXPECT_EQ(1, m_pClient->SearchArtists(list, 5, false, u"Rock", u"Pat", 0, nullptr, nullptr));
    EXPECT_EQ(0, m_pClient->SearchArtists(list, 4, false, u"Rock", u"Pat", 0, nullptr, nullptr));
    // Two requests were made by now, so OnlyBody would fail here; the first one is read directly.
    const std::string strArtists = m_service.CallsOf("SearchContributors")[0].strBody;
    EXPECT_EQ("AnyRole", CFakeZezudIriService::Element(strArtists, "tns:role"));
    EXPECT_EQ("Pat", CFakeZezudIriService::Element(strArtists, "tns:name"));
    // The genre "Rock" was passed to both searches, yet the request holds no genre.
    EXPECT_FALSE(CFakeZezudIriService::HasElement(strArtists, "tns:genre"));
}

// The service writes release dates as XML dates and times: the catalog keeps them as the
// library's dates, so the year of an album (and of a track, which takes its album's date) reads.
TEST_F(ZezudIriCatalogTest, AnAlbumsReleaseDateIsADateWhoseYearReadsOnTheAlbumAndItsTracks)
{
    // A real library database takes the place of the fake records, because the year is read by an
    // expression that works on the library's files.
    HVDB catalog(u"Catalog", CWString::FromUtf8((HomePath() / "catalog").string() + "/"));
    (void)catalog.Load();
    // The store fields are declared before the searches run, so that they are known when the
    // records are filled.
    DeclareCatalogStoreFields(catalog, true);
    CMNCatalogRecords records(&catalog, m_pClient.get(), u"Calvent Halvora");
    m_pClient->SetRecords(&records);
    m_service.SetActionHandler("SearchAlbums", [](const std::string&) {
        // Three forms of a date are covered: date with time, date alone and a bare year. Each must
        // give the right year.
        return CatalogOut(3, "albums",
                          "<item><mnetId>1</mnetId><releaseDate>2006-04-11T00:00:00</releaseDate></item>"
                          "<item><mnetId>2</mnetId><releaseDate>1999-12-31</releaseDate></item>"
                          "<item><mnetId>3</mnetId><releaseDate>1984</releaseDate></item>");
    });
    m_service.SetActionHandler("SearchTracks", [](const std::string&) {
        // The track has no date of its own, only the one inside its album element, and that must
        // end up on the track.
        return CatalogOut(1, "tracks",
                          "<item><mnetId>7</mnetId><duration>00:03:45</duration><album><mnetId>70</mnetId>"
                          "<releaseDate>2011-06-01T00:00:00</releaseDate></album></item>");
    });
    MNRecordList albums;
    (void)m_pClient->SearchAlbums(albums, 10, false, CWString(), CWString(), CWString(), CWString(), 0, nullptr,
                                  c_nMNCatalogRecordFlag, nullptr);
    MNRecordList tracks;
    CPropertyObject search;
    search.SetString(u"Name", u"seven");
    (void)m_pClient->SearchTracks(&search, tracks, nullptr, 10, false, 0, true, nullptr);
    // The catalog records are a local of this test while the client belongs to the fixture and
    // lives longer, so the client is pointed back to the fixture's records before the local ones
    // go away.
    m_pClient->SetRecords(&m_records);
    // The sizes are asserted because the lists are indexed below; a short list would otherwise be
    // read past its end.
    ASSERT_EQ(albums.size(), 3U);
    ASSERT_EQ(tracks.size(), 1U);
    // The year is read through the library's own formatting instead of the raw field, so a date
    // stored in a form the library cannot use makes the comparison fail.
    CExpression year(&catalog, u"FormatDate([Date, 0], Year, Unknown year)");
    const auto fnYear = [&](MNRecordKey nKey) { return year.Evaluate(catalog.GetFileMap()->GetFile(nKey)).ToUtf8(); };
    EXPECT_EQ((std::vector<std::string>{fnYear(albums[0]), fnYear(albums[1]), fnYear(albums[2]), fnYear(tracks[0])}),
              (std::vector<std::string>{"2006", "1999", "1984", "2011"}));
    // The duration 00:03:45 is kept in seconds: 3 * 60 + 45 = 225.
    EXPECT_EQ(catalog.GetFileMap()->GetFile(tracks[0])->GetInt(u"Duration"), 225);
}

TEST_F(ZezudIriCatalogTest, TrackMetadataFillsTheRecordsOfTheIdsTheAnswerHolds)
{
    MNRecordList list;
    // Each record starts with the name "old", so a record the answer leaves out can be told from
    // one that was filled.
    for (const char16_t* pszId : {u"T1", u"T2", u"T3"}) {
        const MNRecordKey nKey = m_records.CreateRecord(c_nMNCatalogRecordFlag);
        m_records.SetField(nKey, u"Store Field: Track ID", pszId);
        m_records.SetField(nKey, u"Name", u"old");
        list.push_back(nKey);
    }
    // Two items, out of order, and one the list never asked for.
    m_service.SetActionHandler("GetTracksMetadata", [](const std::string&) {
        // The id t3 is written in lower case and must still meet the record of T3. The total of 0
        // does not keep the items from being read.
        return CatalogOut(0, "tracks",
                          "<item><mnetId>t3</mnetId><title>Third</title></item>"
                          "<item><mnetId>T9</mnetId><title>Stranger</title></item>"
                          "<item><mnetId>T1</mnetId><title>First</title></item>");
    });
    // The call succeeds although T2 got no item and T9 belongs to no record of the list.
    EXPECT_EQ(1, m_pClient->GetTrackMetadata(list));
    EXPECT_EQ(u"First", m_records.GetField(list[0], u"Name"));
    // A record without an item in the answer keeps its fields; it is neither emptied nor removed
    // from the list.
    EXPECT_EQ(u"old", m_records.GetField(list[1], u"Name"));
    EXPECT_EQ(u"Third", m_records.GetField(list[2], u"Name"));
    const std::string strBody = OnlyBody("GetTracksMetadata");
    // The ids go out in one request and in the order of the list. The answer may come in another
    // order, since items are matched by id and not by position.
    EXPECT_NE(std::string::npos, strBody.find("<tns:trackIds><tns:item>T1</tns:item><tns:item>T2</tns:item>"
                                              "<tns:item>T3</tns:item></tns:trackIds>"));
    EXPECT_EQ("MnetIdType", CFakeZezudIriService::Element(strBody, "tns:type"));
}

TEST_F(ZezudIriCatalogTest, TopTracksTakeARandomWindowOnlyForFewerThanThree)
{
    m_service.SetActionHandler("SearchTracks", [](const std::string& strRequest) {
        const int nMax = std::stoi(CFakeZezudIriService::Element(strRequest, "tns:maxResults"));
        const int nOffset = std::stoi(CFakeZezudIriService::Element(strRequest, "tns:offset"));
        // The fake serves a catalog of 100 tracks and cuts the window at its end: offset 98 with a
        // maximum of 2 still gives two, offset 99 would give one.
        return CatalogOut(100, "tracks", CatalogItems("T", nOffset, std::min(nMax, 100 - nOffset)));
    });
    CPropertyObject query;
    query.SetString(u"Store Field: Artist ID", u"77");
    std::vector<int> anOffsets;
    for (unsigned nSeed = 1; nSeed <= 8; ++nSeed) {
        // A fixed seed makes each round repeatable, so the comparison of offsets after the loop
        // cannot change from run to run.
        m_pClient->SeedRandom(nSeed);
        m_service.ClearCalls();
        MNRecordList list;
        EXPECT_EQ(1, m_pClient->GetArtistTopTracks(&query, 2, false, list, nullptr));
        EXPECT_EQ(2U, list.size());
        const auto aCalls = m_service.CallsOf("SearchTracks");
        // For two tracks the client makes two requests: the first asks for a single item, which
        // brings the total, and the second fetches the window chosen from that total.
        ASSERT_EQ(2U, aCalls.size());
        EXPECT_EQ("1", CFakeZezudIriService::Element(aCalls[0].strBody, "tns:maxResults"));
        anOffsets.push_back(std::stoi(CFakeZezudIriService::Element(aCalls[1].strBody, "tns:offset")));
        // The last start that still leaves two tracks is 100 - 2 = 98. A later one would make the
        // list shorter than requested.
        EXPECT_LE(anOffsets.back(), 98);
    }
    EXPECT_NE(anOffsets.front(), anOffsets.back()) << "the window moves with the seed";

    // Unseeded, two starts of the program take different windows of a large catalog.
    m_service.SetActionHandler("SearchTracks", [](const std::string& strRequest) {
        const int nOffset = std::stoi(CFakeZezudIriService::Element(strRequest, "tns:offset"));
        // A catalog of a million makes it very unlikely that two random starts agree by chance.
        // With the 100 tracks used above that would happen now and then and fail the test.
        return CatalogOut(1000000, "tracks", CatalogItems("T", nOffset, 2));
    });
    std::vector<std::string> astrStarts;
    for (int i = 0; i < 2; ++i) {
        // A new client that is not seeded stands for a new start of the program. It shares nothing
        // with the fixture's client but the records, so it has to fetch the addresses itself.
        VXZezudIriSoap client(u"Calvent Halvora", nullptr);
        client.SetRecords(&m_records);
        ASSERT_EQ(1, client.GetWebServiceURLs());
        // Cleared after the addresses were fetched and before the search, so index 1 below is the
        // window request of this round.
        m_service.ClearCalls();
        MNRecordList started;
        EXPECT_EQ(1, client.GetArtistTopTracks(&query, 2, false, started, nullptr));
        const auto aCalls = m_service.CallsOf("SearchTracks");
        ASSERT_EQ(2U, aCalls.size());
        astrStarts.push_back(CFakeZezudIriService::Element(aCalls[1].strBody, "tns:offset"));
    }
    EXPECT_NE(astrStarts[0], astrStarts[1]) << "every start takes the same window";

    m_service.ClearCalls();
    MNRecordList list;
    EXPECT_EQ(1, m_pClient->GetArtistTopTracks(&query, 3, false, list, nullptr));
    const auto aCalls = m_service.CallsOf("SearchTracks");
    // From three tracks on there is no request for the total and no random start: one search from
    // offset 0 is all that is sent.
    ASSERT_EQ(1U, aCalls.size());
    EXPECT_EQ("0", CFakeZezudIriService::Element(aCalls[0].strBody, "tns:offset"));
}

TEST_F(ZezudIriCatalogTest, AllPlaylistsPageToTheFirstEmptyPageOrTheCap)
{
    struct SCase {
        const char* szName;
        bool bIgnoreOffset;
        // 600 playlists come as 250, 250, 100 and an empty page that ends the loop, so four
        // requests. When the offset is ignored every page is full and no empty one comes, so the
        // cap ends the loop after eight.
        size_t nPages;
        // The entries of the list are counted, repeats included: the same 250 playlists taken
        // eight times give 2000.
        size_t nPlaylists;
    };
    const SCase aCases[] = {
        {"600 playlists", false, 4, 600},
        {"a service that ignores the offset", true, 8, 2000},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.szName);
        m_service.ClearCalls();
        m_service.SetActionHandler("SearchPlaylists", [&test](const std::string& strRequest) {
            const int nOffset = test.bIgnoreOffset ? 0
                                                   : std::stoi(CFakeZezudIriService::Element(strRequest, "tns:offset"));
            // The outer max covers an offset past the end: at 750 the difference is -150, which
            // must become an empty page and not a negative count.
            return CatalogOut(600, "playlists", CatalogItems("PL", nOffset, std::max(0, std::min(250, 600 - nOffset))));
        });
        MNRecordList list;
        EXPECT_EQ(1, m_pClient->SearchAllPlaylists(u"Soul", CWString(), list, nullptr));
        EXPECT_EQ(test.nPlaylists, list.size());
        const auto aCalls = m_service.CallsOf("SearchPlaylists");
        EXPECT_EQ(test.nPages, aCalls.size());
        for (const auto& call : aCalls) {
            EXPECT_EQ("Soul", CFakeZezudIriService::Element(call.strBody, "tns:genre"));
            EXPECT_EQ("250", CFakeZezudIriService::Element(call.strBody, "tns:maxResults"));
            // The second text passed to the search is empty, and no order is sent.
            EXPECT_FALSE(CFakeZezudIriService::HasElement(call.strBody, "tns:orderBy"));
        }
    }
}

TEST_F(ZezudIriCatalogTest, PlaylistTracksCarryThePlaylistsFields)
{
    m_service.SetActionHandler("GetPlaylistMetadata", [](const std::string&) {
        // The tracks are nested in the playlist's own item, so a single answer brings both the
        // playlist's fields and its tracks.
        return "<out><playlists><item><mnetId>PL-1</mnetId><name>Mix</name><tracks>" + CatalogItems("T", 1, 3) +
               "</tracks></item></playlists></out>";
    });
    MNRecordList list;
    EXPECT_EQ(1, m_pClient->GetPlaylistTracks(u"PL-1", list, true, nullptr));
    ASSERT_EQ(3U, list.size());
    for (const MNRecordKey nKey : list) {
        // The id and the name stand once in the answer, on the playlist, and have to be copied to
        // each of the three tracks.
        EXPECT_EQ(u"PL-1", m_records.GetField(nKey, u"Store Field: Playlist Guid"));
        EXPECT_EQ(u"Mix", m_records.GetField(nKey, u"Store Field: Playlist Name"));
    }
    EXPECT_EQ(3U, m_records.RecordCount()) << "the playlist's own record is removed";
    // OnlyBody also proves that one request was enough: the fields of the tracks are asked for in
    // the playlist request itself.
    EXPECT_NE(std::string::npos, OnlyBody("GetPlaylistMetadata").find("<tns:trackFields><tns:hasGenre>"));
}

TEST_F(ZezudIriCatalogTest, AFailedOrCancelledSearchKeepsTheListAndReportsNoTotal)
{
    m_service.SetAnswer("SearchTracks", "<soap:Fault><faultstring>busy</faultstring></soap:Fault>");
    CPropertyObject query;
    // One key is in the list beforehand, to show that a failed search leaves the list alone,
    // whereas a successful one replaces it.
    MNRecordList list{5};
    int nTotal = -1;
    EXPECT_EQ(0, m_pClient->SearchTracks(&query, list, &nTotal, 20, false, 0, false, nullptr));
    // The total is set to 0 on failure; the -1 from before must not survive, so a caller cannot
    // take an old total for a new one.
    EXPECT_EQ(0, nTotal);
    EXPECT_EQ(MNRecordList{5}, list);
    // The flag is already set when the call begins, so the search has to look at it before its
    // first request: the fake must not see any call.
    const std::atomic<int> nCancel{1};
    m_service.ClearCalls();
    EXPECT_EQ(0, m_pClient->SearchAllPlaylists(u"Soul", CWString(), list, &nCancel));
    EXPECT_TRUE(m_service.Calls().empty());
    // A null query is answered with 0, like a failed search.
    EXPECT_EQ(0, m_pClient->SearchTracks(nullptr, list, &nTotal, 20, false, 0, false, nullptr));
}

TEST_F(ZezudIriCatalogTest, PicturePathsComeOnlyFromPlainIds)
{
    struct SCase {
        const char16_t* pszFolder;
        const char16_t* pszId;
        const char16_t* pszSize;
        const char16_t* pszUrl;
    };
    // Numeric ids are padded to nine digits and split in threes; the ten digits of 1234567890 give
    // 123/456/890, where the 7 does not appear. An empty folder, id or size gives no address, and
    // neither does an id with anything but digits, so ../../etc cannot end up in a path.
    const SCase aCases[] = {
        {u"albums", u"12345", u"m", u"https://images.example.test/albums/000/012/345/m.jpeg"},
        {u"artists", u"1234567890", u"c", u"https://images.example.test/artists/123/456/890/c.jpeg"},
        {u"albums", u"", u"m", u""},
        {u"albums", u"12345", u"", u""},
        {u"", u"12345", u"m", u""},
        {u"albums", u"abc", u"m", u""},
        {u"albums", u"../../etc", u"m", u""},
    };
    for (const SCase& test : aCases)
        EXPECT_EQ(CWString(test.pszUrl), m_pClient->BuildImageURL(test.pszFolder, test.pszId, test.pszSize))
            << CWString(test.pszId).ToUtf8();
    // Playlist ids follow another rule: letters, digits and hyphens are accepted, the id is used
    // whole as one folder, and the size is s.
    EXPECT_EQ(u"https://images.example.test/playlists/5F2A-00B1/s.jpeg", m_pClient->GetPlaylistImageURL(u"5F2A-00B1"));
    // A dot or a slash in the id gives an empty address, as an empty id does.
    EXPECT_TRUE(m_pClient->GetPlaylistImageURL(u"../x").IsEmpty());
    EXPECT_TRUE(m_pClient->GetPlaylistImageURL(CWString()).IsEmpty());
}

} // namespace
