// The music store's own operations against the fake service: which questions the pages' queries
// send and what they leave in the store's catalog, the album-link script, the download kinds an
// audio file offers here, and the account menu of a signed-out user.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/DateTime.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/WinUser.h"
#include "store/account/StoreCredentials.h"
#include "store/framework/StoreFields.h"
#include "store/framework/StorePendingPurchases.h"
#include "store/music/ZezudIriECommerce.h"
#include "store/music/ZezudIriStore.h"
#include "store/pages/StoreContent.h"
#include "store/pages/StoreNavigator.h"
#include "store/pages/StoreTemplate.h"
#include "store/support/LinkRecordingHost.h"
#include "store/views/StoreListCtrl.h"
#include "support/FakeMNDrm.h"
#include "support/FakeZezudIriService.h"
#include "support/HalvoraTest.h"
#include "system/files/TextFile.h"
#include "system/settings/SettingsKey.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/filelist/FileListTransfer.h"

namespace {

// Drives the music store through its own operations, with a loaded library, the store's catalog
// and the fake service, and checks the requests sent, the records left behind and the message
// boxes shown. The fixture stores the settings, loads the library, makes the store and waits for
// its address lookup, in that order. Ask runs a query into a list of the catalog; tests that need
// library records or the list itself build the query themselves. Catalog and library are separate
// databases with keys of their own, so a store track reaches a player or a playlist through the
// library's record of it.
std::string PlaylistPage(int nFirst, int nCount)
{
    std::string strItems;
    for (int i = nFirst; i < nFirst + nCount; ++i)
        strItems += "<item><playlistGuid>P" + std::to_string(i) + "</playlistGuid><name>List " + std::to_string(i) +
                    "</name></item>";
    // The total says 600 whatever the page holds, while the paging test hands out 500 playlists.
    // The end can therefore be seen only from an empty page.
    return "<out><totalResults>600</totalResults><playlists>" + strItems + "</playlists></out>";
}

class ZezudIriStoreTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CSettingsKey key;
        // The store looks up its addresses as soon as it is made, so these settings have to be
        // stored before that.
        ASSERT_TRUE(key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"MN_CONFIGURATION", CWString::FromUtf8(m_service.ConfigurationUrl())));
        // The image addresses that the tests expect are built on this base.
        ASSERT_TRUE(key.WriteString(u"MN_IMAGE_SERVER", u"https://images.example.test/"));
        ASSERT_TRUE(key.WriteString(VXZezudIriSoap::c_pszRelaySetting, CWString::FromUtf8(m_service.RelayUrl())));
        const std::filesystem::path folder = HomePath() / "library";
        std::filesystem::create_directories(folder);
        m_spCore = std::make_unique<CHVDBCore>();
        // The library is loaded before the store is made, because the tests take records from the
        // store's GetLibrary().
        ASSERT_EQ(eLibraryLoaded, m_spCore->LoadLibrary(u"Main", CWString::FromUtf8(folder.string() + "/"), false, -1));
        m_spStore = std::make_unique<VXZezudIriStore>(nullptr, u"Calvent Halvora");
        m_pCatalog = m_spStore->GetStoreDatabase(true);
        // The lookup runs beside the start. Without this wait a late request could arrive after
        // ClearCalls and be counted among the test's own calls.
        ASSERT_EQ(m_spStore->GetSoap().WaitForWebServiceURLs(), 1);
        m_service.ClearCalls();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the store goes first, while the library it hands out still exists.
        m_spStore.reset();
        m_spCore.reset();
        CHalvoraTest::TearDown();
    }

    // The new record carries an album id and nothing else. It counts as a track of that album only
    // once the caller gives it a track id as well.
    CMediaFile* NewCatalogRecord(const CWString& strAlbumId)
    {
        CMediaFile* pRecord = m_pCatalog->GetFileMap()->CreateFile(kSourceLibrary, kSavedStoreTrack | kSavedInLibrary);
        (void)pRecord->SetString(kStoreFieldAlbumId, strAlbumId, false);
        return pRecord;
    }

    // Runs one query into a fresh list of the catalog and leaves the length of that list in
    // m_nLastCount. RunQuery may change the query, so pMaxAfter hands back the maximum as it
    // stands after the call.
    int Ask(int nType, const CWString& strText, int nMaxCount, CMediaFile* pFile = nullptr, int* pMaxAfter = nullptr)
    {
        VXStoreQuery query;
        query.type = nType;
        query.text = strText;
        query.maxCount = nMaxCount;
        query.file = pFile;
        CMediaInfoArray results(m_pCatalog);
        const int nResult = m_spStore->RunQuery(query, results);
        m_nLastCount = results.GetCount();
        if (pMaxAfter)
            *pMaxAfter = query.maxCount;
        return nResult;
    }

    CFakeZezudIriService m_service;
    std::unique_ptr<CHVDBCore> m_spCore;
    std::unique_ptr<VXZezudIriStore> m_spStore;
    // Borrowed from m_spStore and gone with it, so a test that makes the store anew must not use
    // this pointer afterwards.
    HVDB* m_pCatalog = nullptr;
    int m_nLastCount = 0;
};

// The catalog is counted before and after, because a record made for the answer and then left
// empty would not show up in the list of results.
TEST_F(ZezudIriStoreTest, ATrackTheServiceDoesNotKnowLeavesNoRecordBehind)
{
    const int nBefore = m_pCatalog->GetFileMap()->GetCount();
    EXPECT_EQ(Ask(2, u"404", 0), 1);
    EXPECT_EQ(m_service.CallsOf("GetTracksMetadata").size(), 1U);
    EXPECT_EQ(m_pCatalog->GetFileMap()->GetCount(), nBefore);
    EXPECT_EQ(m_nLastCount, 0);
}

// Playing an artist asks for the artist's tracks into a list of the library: the list holds
// library records, and a track the user has bought is the library's own record of it.
TEST_F(ZezudIriStoreTest, AQueryIntoALibraryListGivesLibraryRecordsAndTheOwnedTrackItsOwnRecord)
{
    std::string strItems;
    // Both tracks come from the service, but 102 is the one the library already owns, so the two
    // must end in different ways.
    for (const char* pszId : {"101", "102"})
        strItems += std::string("<item><mnetId>") + pszId + "</mnetId><title>Track " + pszId +
                    "</title><performers><item><name>Harbour Lights</name><mnetId>77</mnetId></item></performers>"
                    "</item>";
    m_service.SetAnswer("SearchTracks", "<SearchTracksResponse><out><totalResults>2</totalResults><tracks>" + strItems +
                                            "</tracks></out></SearchTracksResponse>");
    HVDB* pLibrary = m_spStore->GetLibrary();
    ASSERT_NE(pLibrary, nullptr);
    // Made before the query runs, with the id the answer will bring, so that the store can find it
    // instead of making a second record.
    CMediaFile* pOwned = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    (void)pOwned->SetString(kStoreFieldTrackId, u"102", false);
    (void)pOwned->SetString(kStoreFieldStoreName, u"Calvent Halvora", false);
    (void)pOwned->SetString(u"Filename", u"/music/Track 102.mp3", false);

    VXStoreQuery query;
    // This type takes an artist's id as its text; 77 is the performer in the answer above.
    query.type = 6;
    query.text = u"77";
    query.maxCount = 10;
    // The list is made on the library and not on the catalog, which is why Ask cannot be used. The
    // database of the list decides whose records the query puts into it.
    CMediaInfoArray tracks(pLibrary);
    EXPECT_EQ(m_spStore->RunQuery(query, tracks), 0);
    ASSERT_EQ(tracks.GetCount(), 2);
    // A list holds keys, and a key of the catalog looked up in the library gives no record or a
    // wrong one. This loop catches the first case, the values compared below the second.
    for (int i = 0; i < tracks.GetCount(); ++i)
        ASSERT_NE(tracks.GetFileAt(i), nullptr) << "a key of the list is not a library record";
    EXPECT_EQ(tracks.GetFileAt(0)->GetString(kStoreFieldTrackId), CWString(u"101"));
    EXPECT_EQ(tracks.GetFileAt(0)->GetString(u"Name"), CWString(u"Track 101"));
    EXPECT_EQ(tracks.GetFileAt(0)->GetString(kStoreFieldArtistId), CWString(u"77"));
    // The pointers are compared, since a copy with the same values would not be the record that
    // has the file.
    EXPECT_EQ(tracks.GetFileAt(1), pOwned) << "the bought track is not the library's own record";
}

// The store list plays its catalog's tracks as the library's records of them; the zone asks the
// store for the stream of one without a file, which the service says where to fetch.
TEST_F(ZezudIriStoreTest, CatalogTracksPlayAsLibraryRecordsAndAnUnboughtOneStreamsItsSample)
{
    std::string strItems;
    for (const char* pszId : {"201", "202", "102"}) {
        // Three kinds of track: 201 offers a sample stream, 202 offers nothing, and 102 is bought
        // and has a file.
        const bool bSample = std::string(pszId) == "201";
        strItems += std::string("<item><mnetId>") + pszId + "</mnetId><title>Track " + pszId + "</title>" +
                    (bSample ? "<assets><item><assetCode>WMA_STREAM_ENC_128_32_20kb_110</assetCode><indicators>"
                               "<hasSampleStream>true</hasSampleStream></indicators></item></assets>"
                             : "") +
                    "</item>";
    }
    m_service.SetAnswer("SearchTracks", "<SearchTracksResponse><out><totalResults>3</totalResults><tracks>" + strItems +
                                            "</tracks></out></SearchTracksResponse>");
    HVDB* pLibrary = m_spStore->GetLibrary();
    ASSERT_NE(pLibrary, nullptr);
    CMediaFile* pOwned = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    (void)pOwned->SetString(kStoreFieldTrackId, u"102", false);
    (void)pOwned->SetString(kStoreFieldStoreName, u"Calvent Halvora", false);
    (void)pOwned->SetString(u"Filename", u"/music/Track 102.mp3", false);
    VXStoreQuery query;
    query.type = 1;
    query.text = u"track";
    CMediaInfoArray files(m_pCatalog);
    (void)m_spStore->RunQuery(query, files);
    ASSERT_EQ(files.GetCount(), 3);
    // Marks the second track as the one to start. The mark has to survive the exchange of the
    // records below.
    files.SetCurrent(1);

    // Changes the list in place: its database turns from the catalog into the library, and each
    // key is replaced by that of the library's record for the same track, at the same position.
    m_spStore->GetLibraryFiles(files);
    ASSERT_EQ(files.GetDatabase(), pLibrary);
    ASSERT_EQ(files.GetCount(), 3);
    EXPECT_EQ(files.GetCurrent(), 1) << "the track asked for is no longer the one to start";
    CMediaFile* pSample = files.GetFileAt(0);
    ASSERT_NE(pSample, nullptr);
    EXPECT_EQ(pSample->GetString(kStoreFieldStoreName), CWString(u"Calvent Halvora"));
    EXPECT_EQ(pSample->GetString(u"Name"), CWString(u"Track 201"));
    // The new record must not have a file name, as the missing file is what sends a player to the
    // store for a stream.
    EXPECT_TRUE(pSample->GetString(u"Filename").IsEmpty());
    EXPECT_EQ(files.GetFileAt(2), pOwned) << "the bought track does not play its file";

    CWString strStream;
    CWString strFileType;
    CWString strMediaKind;
    ASSERT_TRUE(m_spStore->GetFileType(pSample, strStream, strFileType, strMediaKind));
    // The address is the service's answer for this track and this asset code, so it shows that the
    // code of the sample offered in the search was the one asked for.
    EXPECT_EQ(strStream, CWString::FromUtf8(m_service.Url("/media/201/WMA_STREAM_ENC_128_32_20kb_110")));
    EXPECT_EQ(strFileType, CWString(u"wma"));
    EXPECT_EQ(strMediaKind, CWString(u"Audio"));
    const auto aAsked = m_service.CallsOf("GetMediaLocation");
    ASSERT_EQ(aAsked.size(), 1U);
    EXPECT_NE(aAsked[0].strBody.find(">SampleStream</tns:rights>"), std::string::npos) << aAsked[0].strBody;
    // A track the service offers no stream of has none, and the service is not asked.
    EXPECT_FALSE(m_spStore->GetFileType(files.GetFileAt(1), strStream, strFileType, strMediaKind));
    // The text still held the address for track 201 from the call before, so an empty one proves
    // that the failed call cleared it.
    EXPECT_TRUE(strStream.IsEmpty());
    EXPECT_EQ(m_service.CallsOf("GetMediaLocation").size(), 1U);
}

// Store rows dragged out carry the library's records of their tracks, the keys a playlist's drop
// reads in the library and a playlist keeps: the bought track its own file, another the
// store's record of it.
TEST_F(ZezudIriStoreTest, DraggedStoreRowsDropAsTheLibrarysRecordsOfTheirTracks)
{
    std::string strItems;
    for (const char* pszId : {"201", "202", "102"})
        strItems += std::string("<item><mnetId>") + pszId + "</mnetId><title>Track " + pszId + "</title></item>";
    m_service.SetAnswer("SearchTracks", "<SearchTracksResponse><out><totalResults>3</totalResults><tracks>" + strItems +
                                            "</tracks></out></SearchTracksResponse>");
    HVDB* pLibrary = m_spStore->GetLibrary();
    ASSERT_NE(pLibrary, nullptr);
    CMediaFile* pOwned = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    (void)pOwned->SetString(kStoreFieldTrackId, u"102", false);
    (void)pOwned->SetString(kStoreFieldStoreName, u"Calvent Halvora", false);
    (void)pOwned->SetString(u"Name", u"Track 102", false);
    (void)pOwned->SetString(u"Filename", u"/music/Track 102.mp3", false);
    VXStoreQuery query;
    query.type = 1;
    query.text = u"track";
    CMediaInfoArray found(m_pCatalog);
    (void)m_spStore->RunQuery(query, found);
    ASSERT_EQ(found.GetCount(), 3);

    VXStoreNavigator navigator(m_spStore.get());
    VXStoreListCtrl list(m_pCatalog, &navigator);
    // The rows are inserted between a start and a finish call, and the selection is made only
    // after the list is complete.
    list.StartFileInsertion(true);
    for (int i = 0; i < found.GetCount(); ++i)
        ASSERT_GE(list.InsertFile(found.GetFileAt(i)), 0);
    list.FinishFileInsertion(false, 0, nullptr, nullptr, 0);
    // Picks 201 and the bought 102 and leaves 202 out, so the drag must carry two keys and keep
    // their order.
    list.SelectIndexes({0, 2}, false);
    CMediaInfoArray dragged(m_pCatalog);
    std::vector<int> anRows;
    const CComPtr<IDataObject> spData = list.MakeDragData(dragged, anRows);
    ASSERT_TRUE(spData);
    SFileListTransfer transfer;
    ASSERT_TRUE(ReadFileListData(spData.Get(), transfer));
    // The transfer names its database by the pointer's value. Were it the catalog here, a playlist
    // would read the keys in the wrong database and store other tracks or none.
    EXPECT_EQ(transfer.m_nLibrary, reinterpret_cast<uintptr_t>(pLibrary));

    // As a playlist's drop takes them, then read back from the playlist.
    CMediaInfoArray keys(pLibrary);
    for (const int nKey : transfer.m_anKeys)
        keys.Append(nKey);
    const int nPlaylist = pLibrary->GetPLDB()->CreatePlaylistByPath(u"Drops", PLAYLIST_KIND_PLAYLIST, 0, true, false,
                                                                    {}, 0, false);
    ASSERT_GT(nPlaylist, 0);
    // The keys are written to a playlist and read back into a new list, so that the check covers
    // what a playlist keeps and not only what the drag carried.
    pLibrary->GetPLDB()->SetPlaylistFiles(nPlaylist, keys, false);
    CMediaInfoArray dropped(pLibrary);
    (void)pLibrary->GetPLDB()->GetPlaylistFiles(nPlaylist, dropped);
    ASSERT_EQ(dropped.GetCount(), 2);
    CMediaFile* pStreamed = dropped.GetFileAt(0);
    ASSERT_NE(pStreamed, nullptr) << "the dropped key names no library record";
    EXPECT_EQ(pStreamed->GetString(u"Name"), CWString(u"Track 201"));
    EXPECT_EQ(pStreamed->GetString(kStoreFieldStoreName), CWString(u"Calvent Halvora"));
    ASSERT_NE(dropped.GetFileAt(1), nullptr);
    EXPECT_EQ(dropped.GetFileAt(1)->GetString(u"Filename"), CWString(u"/music/Track 102.mp3"));
}

// A track without a local file that failed for its licence gets the subscription stream's
// licence stored; a local file is not checked.
TEST_F(ZezudIriStoreTest, PreparingATrackWithoutAFileStoresItsStreamLicenceAndALocalFileIsNotChecked)
{
    // The store exists already when the DRM component is put in place, so the component has to be
    // found when a licence is needed.
    CFakeMNDrmProvider drm;
    HVDB* pLibrary = m_spStore->GetLibrary();
    ASSERT_NE(pLibrary, nullptr);
    // A record with a track id and a store name but no file name: a track that can only be
    // streamed.
    CMediaFile* pStream = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedTemporary);
    (void)pStream->SetString(kStoreFieldTrackId, u"201", false);
    (void)pStream->SetString(kStoreFieldStoreName, u"Calvent Halvora", false);
    EXPECT_EQ(m_spStore->PrepFileForPlayback(pStream), 1);
    // The licence text names the key and the right it was asked for: K-201 is the key of this
    // track and SubscriptionStream the right, not the sample's and not that of a download.
    EXPECT_EQ(drm.State().astrLicenses, std::vector<std::string>{"LIC-K-201-SubscriptionStream"});
    const auto aAsked = m_service.CallsOf("GetMediaLocation");
    ASSERT_EQ(aAsked.size(), 1U);
    EXPECT_EQ(CFakeZezudIriService::Element(aAsked[0].strBody, "tns:assetCode"), "WMA_STREAM_ENC_128_32_20kb_110");

    // With its highest bit set the value is negative as an int, which is how a COM result says
    // that it failed.
    drm.State().nStoreLicenseResult = static_cast<int>(0x8004C000);
    EXPECT_EQ(m_spStore->PrepFileForPlayback(pStream), 0) << "a licence the helper refused";
    // A refused licence, a local file and no record all return 0, so the result cannot tell them
    // apart. The record is emptied here so that the check at the end shows that the last two did
    // not ask the service at all.
    m_service.ClearCalls();
    (void)pStream->SetString(u"Filename", u"/music/Track 201.mp3", false);
    EXPECT_EQ(m_spStore->PrepFileForPlayback(pStream), 0);
    EXPECT_EQ(m_spStore->PrepFileForPlayback(nullptr), 0);
    EXPECT_TRUE(m_service.Calls().empty());
}

TEST_F(ZezudIriStoreTest, TheServiceAddressesAreLookedUpBesideTheStartAndTheFirstQueryWaitsForThem)
{
    // The configuration service holds its answers until the store has been made: a store that
    // asked on its own thread would be made only after the hold's time-out, with every answer in.
    std::mutex gateLock;
    std::condition_variable gateOpened;
    bool bOpen = false;
    int nAnswered = 0;
    m_service.SetActionHandler("GetServiceConfiguration", [&](const std::string& strRequest) {
        // Runs on the fake's side while the store is being made. The wait has a limit, so a store
        // that blocked on the lookup would make the test fail after a while and not hang.
        std::unique_lock lock(gateLock);
        (void)gateOpened.wait_for(lock, std::chrono::seconds(30), [&] { return bOpen; });
        ++nAnswered;
        const std::string strService = CFakeZezudIriService::Element(strRequest, "tns:service");
        return "<out><location>" + m_service.Url("/" + strService + ".asmx") + "</location></out>";
    });
    // A second store is needed, because the fixture's own had its addresses before the gate was
    // put in place.
    auto spSecond = std::make_unique<VXZezudIriStore>(nullptr, u"Orlenta Halvora", u"Orlenta Store");
    int nAnsweredBeforeMade = 0;
    {
        // The number is read and the gate opened under one lock, so no answer can be counted
        // between the two steps.
        const std::lock_guard lock(gateLock);
        nAnsweredBeforeMade = nAnswered;
        bOpen = true;
    }
    gateOpened.notify_all();
    EXPECT_EQ(nAnsweredBeforeMade, 0);

    VXStoreQuery query;
    query.type = 2;
    query.text = u"404";
    CMediaInfoArray results(spSecond->GetStoreDatabase(true));
    // The result 1 alone proves little, as track 404 is unknown anyway. That the metadata request
    // arrived at all shows that the query waited for the address to send it to.
    EXPECT_EQ(spSecond->RunQuery(query, results), 1);
    const auto aMetadata = m_service.CallsOf("GetTracksMetadata");
    EXPECT_EQ(aMetadata.size(), 1U) << "the query did not wait for the discovery address";
    EXPECT_EQ(spSecond->GetSoap().GetServiceUrl(MNServiceKind::Discovery).ToUtf8(), m_service.Url("/Discovery.asmx"));
}

TEST_F(ZezudIriStoreTest, AnAlbumWhoseTracksAreAllKnownIsNotAskedForAgain)
{
    // The album says it has 2 tracks, and the catalog knows 601 and 602 with its id. Track 611
    // belongs to another album and the last record has no track id; if either were counted, the
    // query would list three. As 2 of 2 are known, nothing is asked.
    CMediaFile* pAlbum = NewCatalogRecord(u"501");
    (void)pAlbum->SetString(u"Store Field: Number Of Tracks", u"2", false);
    for (const char16_t* pszTrack : {u"601", u"602"})
        (void)NewCatalogRecord(u"501")->SetString(kStoreFieldTrackId, pszTrack, false);
    (void)NewCatalogRecord(u"502")->SetString(kStoreFieldTrackId, u"611", false);
    // An album page's record of the album's review carries its id but is no track.
    (void)NewCatalogRecord(u"501");
    EXPECT_EQ(Ask(5, CWString(), 0, pAlbum), 0);
    EXPECT_EQ(m_nLastCount, 2);
    EXPECT_TRUE(m_service.CallsOf("SearchTracks").empty());

    (void)pAlbum->SetString(u"Store Field: Number Of Tracks", u"0", false);
    (void)Ask(5, CWString(), 0, pAlbum);
    EXPECT_EQ(m_service.CallsOf("SearchTracks").size(), 1U) << "an album without a track count is always asked for";
    // Without an album record there is nothing to look for, which gives 1.
    EXPECT_EQ(Ask(5, CWString(), 0, nullptr), 1);
}

TEST_F(ZezudIriStoreTest, AnAlbumAskedForAgainListsEachTrackOnceWithThoseTheCatalogKnew)
{
    m_service.SetAnswer("SearchTracks", "<SearchTracksResponse><out><totalResults>2</totalResults><tracks>"
                                        "<item><mnetId>601</mnetId><title>First Light</title></item>"
                                        "<item><mnetId>602</mnetId><title>Second Light</title></item></tracks></out>"
                                        "</SearchTracksResponse>");
    // The album says 3 tracks and the catalog knows one, 601, so the service is asked. Its answer
    // brings 601 again and 602 as new: the list must have 2 rows, not 3.
    CMediaFile* pAlbum = NewCatalogRecord(u"501");
    (void)pAlbum->SetString(u"Store Field: Number Of Tracks", u"3", false);
    CMediaFile* pKnown = NewCatalogRecord(u"501");
    (void)pKnown->SetString(kStoreFieldTrackId, u"601", false);

    VXStoreQuery query;
    query.type = 5;
    query.file = pAlbum;
    CMediaInfoArray tracks(m_pCatalog);
    (void)m_spStore->RunQuery(query, tracks);
    EXPECT_EQ(m_service.CallsOf("SearchTracks").size(), 1U) << "an album short of tracks is asked for";
    ASSERT_EQ(tracks.GetCount(), 2);
    // The known record is used again for 601. A second record for the same track would list it
    // twice the next time.
    EXPECT_EQ(tracks.GetFileAt(0), pKnown);
    EXPECT_EQ(tracks.GetFileAt(1)->GetString(kStoreFieldTrackId), CWString(u"602"));
}

// Every stored (not calculated) field of a record with a value, as "name=value" lines; the
// import date and the thumbnail state (a picture set again counts as new) aside.
std::string StoredValuesOf(HVDB* pDatabase, MNRecordKey nKey)
{
    // A missing record gives a text of its own, so the comparison fails with a readable message
    // and does not crash.
    CMediaFile* pRecord = pDatabase->GetFileMap()->GetFile(nKey);
    if (!pRecord)
        return "no record";
    std::string strValues;
    const CFieldArray* pFields = pDatabase->GetFieldArray();
    // The lines follow the order of the field array and empty fields are left out. The expected
    // texts have to list the fields in that order, and an unexpected value shows up as an extra
    // line.
    for (int i = 0; i < pFields->GetCount(); ++i) {
        const CLibraryField* pField = pFields->GetAt(i);
        // These fields change with the clock or with a picture that is set again, so two equal
        // answers would not give equal texts.
        if (pField->m_bCalculated || pField->m_strName == u"Date Imported" ||
            pField->m_strName.StartsWith(u"Thumbnail", ECase::Sensitive))
            continue;
        const CWString strValue = pRecord->GetString(CFieldRef::FromIndex(i));
        if (strValue.IsNotEmpty())
            strValues += pField->m_strName.ToUtf8() + "=" + strValue.ToUtf8() + "\n";
    }
    return strValues;
}

// The tracks of an answer as the service writes them: prefixed and unknown elements, an album
// with its artist and assets, performers before and after the album; asked twice, the second
// answer finds the same records and leaves their values as they were.
TEST_F(ZezudIriStoreTest, EachElementOfATrackAnswerLandsInItsFieldAndASecondAnswerFindsTheSameRecords)
{
    // Used inside two tracks, so both must get the same album values while they keep their own
    // names, ids and durations.
    const std::string strAlbum =
        "<album><mnetId>901</mnetId><title>Harbour Lights</title><genre>Folk Rock</genre>"
        "<releaseDate>2006-04-11T00:00:00</releaseDate><artists><item><name>Same Band</name><mnetId>55</mnetId>"
        "</item></artists><assets><item><assetCode>MP3_DOWNLOAD_UENC_320kb_070</assetCode><indicators>"
        "<hasPurchaseDownload>true</hasPurchaseDownload></indicators><price><currency>USD</currency>"
        "<amount>9.99</amount></price></item></assets></album>";
    // The first track has a prefixed title, which is read, and a TITLE in capitals, which is not:
    // prefixes are ignored, but case counts. In the second, the ids of the performer, the album
    // and the album's artist all come before the track's own 302 and must not be taken for it. The
    // third has no id at all.
    const std::string strTracks =
        "<item><mnetId>301</mnetId><ns1:title xmlns:ns1=\"urn:fake\">Harbour &amp; Wind</ns1:title>"
        "<TITLE>not a field</TITLE><trackNumber>7</trackNumber><discNumber>2</discNumber><genre>Folk</genre>"
        "<duration>00:04:05</duration><copyright>(P) Harbour Records</copyright><label>Harbour</label>" +
        strAlbum +
        "<performers><item><name>Same Band</name><mnetId>55</mnetId></item></performers>"
        "<assets><item><assetCode>WMA_STREAM_ENC_128_32_20kb_110</assetCode><indicators>"
        "<hasSampleStream>true</hasSampleStream><hasSubscriptionStream>TRUE</hasSubscriptionStream></indicators>"
        "</item></assets></item>"
        "<item><performers><item><mnetId>78</mnetId><name>Quay Singers</name></item></performers>" +
        strAlbum +
        "<mnetId>302</mnetId><title>Second Tide</title><duration>3:10</duration></item>"
        "<item><title>No Id</title><performers><item><name></name></item></performers></item>";
    m_service.SetAnswer("SearchTracks", "<SearchTracksResponse><out><totalResults>3</totalResults><tracks>" +
                                            strTracks + "</tracks></out></SearchTracksResponse>");
    CPropertyObject query;
    query.SetString(u"Name", u"harbour");
    MNRecordList first;
    (void)m_spStore->GetSoap().SearchTracks(&query, first, nullptr, 3, false, 0, true, nullptr);
    // The track without an id is listed too, so a missing id does not drop an item of the answer.
    ASSERT_EQ(first.size(), 3U);
    // The date is a count of days from 30 December 1899, which makes 11 April 2006 day 38818. The
    // image path is the album id filled up to nine digits and cut in threes: 901 becomes
    // 000/000/901.
    const std::string strAlbumValues = "Album=Harbour Lights\n"
                                       "Genre=Folk Rock\n"
                                       "Date=38818\n"
                                       "Image File=https://images.example.test/albums/000/000/901/m.jpeg\n";
    // An asset is a row of counted texts, and a bar separates one asset from the next. The album's
    // own asset stands first in each track's list.
    const std::string strAlbumAssets =
        "Store Field: Available Assets=(2:96)(9:MP3 Album)(27:MP3_DOWNLOAD_UENC_320kb_070)(4:9.99)(3:USD)(1:1)(3:mp3)"
        "(5:Audio)";
    // The genre is the album's Folk Rock and not the track's Folk. 00:04:05 gives 245 seconds and
    // 3:10 gives 190. Album Artist is filled only where the performer differs from the album's
    // artist, yet the artist id of the second track is still the album's 55 and not 78. One stream
    // asset with two indicators makes two entries. The MP3 entry at 1.19 stands in no element of
    // the answer: track 301, which has assets of its own, gets it, and 302 does not.
    const std::string astrExpected[] = {
        "Name=Harbour & Wind\nArtist=Same Band\n" + strAlbumValues +
            "Duration=245\nTrack #=7\nDisc #=2\nMedia Type=Audio\nUse Bookmarking=Default\n"
            "Protection Type=Subscription\nCopyright=(P) Harbour Records\nStack Top=-1\n"
            "Stack View=0\nStore Field: Store Name=Calvent Halvora\n" +
            strAlbumAssets +
            "|(1:1)(13:Sample Stream)(30:WMA_STREAM_ENC_128_32_20kb_110)(0:)(0:)(1:1)(3:wma)(5:Audio)"
            "|(1:4)(19:Subscription Stream)(30:WMA_STREAM_ENC_128_32_20kb_110)(0:)(0:)(1:1)(3:wma)(5:Audio)"
            "|(2:32)(3:MP3)(27:MP3_DOWNLOAD_UENC_320kb_070)(4:1.19)(3:USD)(1:0)(3:mp3)(5:Audio)\n"
            "Store Field: Track ID=301\nStore Field: Album ID=901\nStore Field: Artist ID=55\n",
        "Name=Second Tide\nArtist=Quay Singers\n" + strAlbumValues +
            "Duration=190\nMedia Type=Audio\nAlbum Artist=Same Band\nUse Bookmarking=Default\n"
            "Protection Type=Subscription\nStack Top=-1\nStack View=0\n"
            "Store Field: Store Name=Calvent Halvora\n" +
            strAlbumAssets + "\nStore Field: Track ID=302\nStore Field: Album ID=901\nStore Field: Artist ID=55\n",
        "Name=No Id\nMedia Type=Audio\nUse Bookmarking=Default\nProtection Type=Subscription\nStack Top=-1\n"
        "Stack View=0\nStore Field: Store Name=Calvent Halvora\n",
    };
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(StoredValuesOf(m_pCatalog, first[i]), astrExpected[i]) << "track " << i;

    MNRecordList again;
    (void)m_spStore->GetSoap().SearchTracks(&query, again, nullptr, 3, false, 0, true, nullptr);
    ASSERT_EQ(again.size(), 3U);
    // Only the first two are compared by key. The third has no id by which its record could be
    // found again, so just its values are compared.
    EXPECT_EQ(again[0], first[0]);
    EXPECT_EQ(again[1], first[1]);
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ(StoredValuesOf(m_pCatalog, again[i]), astrExpected[i]) << "track " << i << " asked again";
}

TEST_F(ZezudIriStoreTest, VideoAndPlaylistQueriesAskForTheirPages)
{
    int nMaxAfter = 0;
    (void)Ask(13, u"Rock", 0, nullptr, &nMaxAfter);
    // A maximum of 0 is replaced by 250, both in the caller's query and in the request that goes
    // out.
    EXPECT_EQ(nMaxAfter, 250);
    const auto aVideoCalls = m_service.CallsOf("SearchMusicVideo");
    ASSERT_FALSE(aVideoCalls.empty());
    EXPECT_NE(aVideoCalls[0].strBody.find("<tns:maxResults>250</tns:maxResults>"), std::string::npos);

    // 500 playlists in pages of 250, then an empty page.
    m_service.SetActionHandler("SearchPlaylists", [](const std::string& strRequest) {
        const int nFirst = std::stoi(CFakeZezudIriService::Element(strRequest, "tns:offset"));
        // Two offsets below 500 get a full page each and the third gets an empty one. A maximum of
        // 250 is met by the first page; one of 300 goes past it and does not stop at the second,
        // so three requests are sent.
        return PlaylistPage(nFirst, nFirst < 500 ? 250 : 0);
    });
    m_service.ClearCalls();
    (void)Ask(11, u"Rock", 250);
    EXPECT_EQ(m_service.CallsOf("SearchPlaylists").size(), 1U);
    m_service.ClearCalls();
    (void)Ask(11, u"Jazz", 300);
    EXPECT_EQ(m_service.CallsOf("SearchPlaylists").size(), 3U) << "300 asks for every page, to the empty one";
}

TEST_F(ZezudIriStoreTest, TheAlbumScriptBecomesAStoreCommandAndOtherScriptsAreLeft)
{
    // The first two rows show that case does not matter, that a closing semicolon is allowed and
    // that the id is encoded for an address: the blank becomes %20. The last two must give 0 and
    // no new address: another function's name, and an ordinary page whose path merely looks like
    // the call.
    struct SCase {
        const char16_t* pszAddress;
        int nResult;
        const char16_t* pszCommand;
    };
    const SCase aCases[] = {
        {u"JAVASCRIPT:ALC('5')", 1, u"vxstore://command?type=albumlink&album_id=5"},
        {u"javascript:alc('12 34');", 1, u"vxstore://command?type=albumlink&album_id=12%2034"},
        {u"javascript:other('5')", 0, u""},
        {u"https://store.example/alc('5')", 0, u""},
    };
    for (const SCase& test : aCases) {
        CWString strNew;
        EXPECT_EQ(m_spStore->OnBeforeNavigate(test.pszAddress, CWString(), strNew), test.nResult)
            << CWString(test.pszAddress).ToUtf8();
        EXPECT_EQ(strNew, test.pszCommand);
    }
}

TEST_F(ZezudIriStoreTest, AnAudioFileOffersOnlyItsMp3DownloadAndTheSignedOutMenuOffersSignUp)
{
    CMediaFile* pTrack = NewCatalogRecord(u"501");
    (void)pTrack->SetString(u"Media Type", u"Audio", false);
    // Both downloads are offered for sale, and the mask asked for below covers download kinds.
    // That one entry comes back is therefore the store's choice and not due to the offer or the
    // mask.
    VXStoreAssetList offered;
    offered.AddNewAsset(kAssetWmaDownload, u"wma", u"Audio", u"WMA_DOWNLOAD", u"0.99", u"USD", 1);
    offered.AddNewAsset(kAssetMp3Download, u"mp3", u"Audio", u"MP3_DOWNLOAD_UENC_320kb_070", u"1.19", u"USD", 1);
    CWString strAssets;
    offered.ToText(strAssets);
    (void)pTrack->SetString(kStoreFieldAvailableAssets, strAssets, false);
    VXStoreAssetList assets;
    ASSERT_TRUE(m_spStore->GetAvailableAssets(pTrack, &assets, kAssetDownloadKinds));
    ASSERT_EQ(assets.GetCount(), 1);
    EXPECT_EQ(assets.GetAssetCode(0), u"MP3_DOWNLOAD_UENC_320kb_070");

    CWString strTitle;
    std::vector<VXStoreMenuItem> aItems;
    // Nobody has logged in, so this is the menu of a signed-out user.
    ASSERT_TRUE(m_spStore->FillAccountMenu(strTitle, aItems));
    EXPECT_EQ(strTitle, u"Sign up");
    // Each item becomes its command number with a plus for a flag that is not zero and a minus for
    // zero, so one comparison checks the items, their order and their flags.
    std::string strCommands;
    for (const VXStoreMenuItem& item : aItems)
        strCommands += std::to_string(item.command) + (item.flags ? "+" : "-") + " ";
    EXPECT_EQ(strCommands, "1000+ 0+ 1001+ 1002- 1003- 1006- 1004- 1008- ");
}

TEST_F(ZezudIriStoreTest, TheBackgroundLoginTurnsTheAutomaticLoginOffOnlyWhenTheServiceRefusesTheAccount)
{
    m_service.AddUser("ann", "secret-pw");
    // Only a refusal by the service may switch the stored automatic login off and show a box. A
    // relay that does not answer says nothing about the password, so in the last row the setting
    // stays and the user is not disturbed.
    struct {
        const char* pszCase;
        const char* pszRelay; // empty: the fake's
        const char16_t* pszPassword;
        ELoginFailure eFailure;
        bool bAutoLoginAfter;
        size_t nBoxes;
    } const aCases[] = {
        {"accepted", "", u"secret-pw", ELoginFailure::None, true, 0},
        {"wrong password", "", u"wrong-pw", ELoginFailure::Rejected, false, 1},
        {"no answer", "http://127.0.0.1:1/cgi-bin/VXCommerce/SOAP.cgi", u"secret-pw", ELoginFailure::Other, true, 0},
    };
    // The login runs on a thread of its own and sends its notice to the UI thread. This thread has
    // to be that one for the messages to arrive in the loop below.
    ASSERT_TRUE(AttachUiThread());
    std::vector<std::string> astrBoxes;
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
        return SMessageBoxAnswer();
    });
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.pszCase);
        astrBoxes.clear();
        // The store is made anew for each case, so that it starts with the relay and the
        // credentials of that case. The old one goes before the setting is changed.
        m_spStore.reset();
        {
            CSettingsKey key;
            ASSERT_TRUE(key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate));
            const std::string strRelay = *test.pszRelay ? std::string(test.pszRelay) : m_service.RelayUrl();
            ASSERT_TRUE(key.WriteString(VXZezudIriSoap::c_pszRelaySetting, CWString::FromUtf8(strRelay)));
        }
        m_spStore = std::make_unique<VXZezudIriStore>(nullptr, u"Calvent Halvora");
        // Stored before the login is started, as the background login is given no name or password
        // and has to take them from here.
        VXStoreCredentials(m_spStore->GetAccount()).SetCredentials(u"ann", test.pszPassword, true);
        ECommBase* pCommerce = m_spStore->GetCommerce();
        ASSERT_TRUE(pCommerce->StartBackgroundLogin());
        (void)pCommerce->WaitForLogin();
        MSG msg;
        // The box is shown from a message, so after the login has ended the queue must still be
        // emptied. Without this loop a refused login would leave the count of boxes at 0.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);

        EXPECT_EQ(pCommerce->IsSignedIn(), test.eFailure == ELoginFailure::None);
        EXPECT_EQ(pCommerce->GetLastLoginFailure(), test.eFailure);
        // Read anew after the login, so that the check sees what was stored. The user name stays
        // even when the automatic login is switched off.
        const VXStoreCredentials after(m_spStore->GetAccount());
        EXPECT_EQ(after.GetAutoLogin(), test.bAutoLoginAfter);
        EXPECT_EQ(after.GetUserName(), u"ann");
        ASSERT_EQ(astrBoxes.size(), test.nBoxes) << (astrBoxes.empty() ? "" : astrBoxes[0]);
        if (test.nBoxes)
            EXPECT_NE(astrBoxes[0].find("Calvent Store did not accept"), std::string::npos) << astrBoxes[0];
    }
    // The responder holds a reference to the local list of boxes, so it has to be removed before
    // the test returns.
    SetMessageBoxResponder(nullptr);
    m_spStore.reset();
    DetachUiThread();
}

TEST_F(ZezudIriStoreTest, TheRenewalAsksForTheRootLicenceEveryTimeAndFailsOnlyWhenItWasDue)
{
    auto* pCommerce = dynamic_cast<ECommZezudIri*>(m_spStore->GetCommerce());
    ASSERT_NE(pCommerce, nullptr);
    // This system has no DRM component: no root licence is ever stored.
    const struct {
        const char* pszCase;
        double dDaysAgo; // negative: no mark
        bool bResult;
    } aCases[] = {{"never renewed", -1, false}, {"renewed an hour ago", 1.0 / 24, true}, {"two days ago", 2, false}};
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.pszCase);
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        // The mark is a date counted in days, so 1.0 / 24 takes one hour off the present time. Six
        // decimals keep it exact to about a tenth of a second.
        if (test.dDaysAgo < 0)
            (void)key.RemoveValue(u"Calvent Halvora - RenewalCheck");
        else
            ASSERT_TRUE(key.WriteString(u"Calvent Halvora - RenewalCheck",
                                        CWString::FormatNew(u"%.6f", GetLocalTimeAsDate().GetValue() - test.dDaysAgo)));
        m_service.ClearCalls();
        EXPECT_EQ(pCommerce->RenewSubscriptionIfNeeded(), test.bResult);
        EXPECT_EQ(m_service.CallsOf("WMGetRootLicense").size(), 1U);
    }
}

// The MP3 download at 1.19 that the purchase and download tests start from. Tests of other forms
// change the kind and the code of the copy they get.
VXStoreAsset Mp3Asset()
{
    VXStoreAsset asset;
    asset.kind = kAssetMp3Download;
    asset.code = u"MP3_DOWNLOAD_UENC_320kb_070";
    asset.price = u"1.19";
    asset.currency = u"usd";
    asset.fileType = u"mp3";
    asset.mediaType = u"Audio";
    return asset;
}

TEST_F(ZezudIriStoreTest, APurchaseAsksThePriceAndBuysThroughTheCartOfTheSignedInAccount)
{
    m_service.AddUser("ann", "secret-pw");
    VXStoreLoginInfo info(false, u"ann", u"secret-pw");
    CWString strMessage;
    ASSERT_TRUE(m_spStore->GetCommerce()->Login(&info, strMessage)) << strMessage.ToUtf8();
    // The responder reads this variable each time a box is shown, so the later change to IDYES
    // needs no new responder.
    int nAnswer = IDNO;
    std::vector<std::string> astrBoxes;
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        astrBoxes.push_back(CWString(request.m_strCaption.c_str()).ToUtf8() + ": " +
                            CWString(request.m_strText.c_str()).ToUtf8());
        SMessageBoxAnswer answer;
        // Only a question with Yes and No gets the chosen answer; a plain notice is closed with
        // OK.
        answer.m_nResult = request.m_nButtonSet == MB_YESNO ? nAnswer : IDOK;
        return answer;
    });
    CMediaFile* pTrack = NewCatalogRecord(u"501");
    (void)pTrack->SetString(kStoreFieldTrackId, u"101", false);
    (void)pTrack->SetString(u"Name", u"Morning Tide", false);

    // With No the result is 1, one box was shown and no cart was bought, but the account stays
    // signed in.
    EXPECT_EQ(m_spStore->Purchase(pTrack, Mp3Asset()), 1) << "No buys nothing";
    ASSERT_EQ(astrBoxes.size(), 1U);
    EXPECT_EQ(astrBoxes[0], "Confirm: $1.19 (usd)\r\nPlease click 'Yes' to confirm your purchase.");
    EXPECT_TRUE(m_service.CallsOf("PurchaseDefaultCart").empty());
    EXPECT_TRUE(m_spStore->GetCommerce()->IsSignedIn());

    nAnswer = IDYES;
    m_service.ClearCalls();
    EXPECT_EQ(m_spStore->Purchase(pTrack, Mp3Asset()), 0);
    // The cart is emptied first, so that nothing left in it is bought along, and priced before it
    // is bought.
    const std::vector<std::string> astrCart = {"DeleteShoppingCart", "AddItemsToDefaultCart", "PriceDefaultCart",
                                               "PurchaseDefaultCart"};
    std::vector<std::string> astrSent;
    // Other calls may stand between those of the cart. They are filtered out, so the comparison
    // fixes the order of the four cart calls alone.
    for (const std::string& strAction : m_service.Actions())
        if (std::find(astrCart.begin(), astrCart.end(), strAction) != astrCart.end())
            astrSent.push_back(strAction);
    EXPECT_EQ(astrSent, astrCart);
    ASSERT_EQ(m_service.Orders().size(), 1U);
    // Without a download queue the buyer hears that the download did not start, and of what.
    ASSERT_EQ(astrBoxes.size(), 3U);
    // The third box: the first was the question answered with No, the second the one answered with
    // Yes.
    EXPECT_NE(astrBoxes[2].find("Your purchase of \"Morning Tide\" is complete, but its download could not be "
                                "started.\r\nOrder reference: O-1"),
              std::string::npos)
        << astrBoxes[2];
    ASSERT_EQ(m_spStore->GetPendingPurchases().GetPurchases().size(), 1U) << "the purchase is kept";
    // The login had a password, but the properties kept for the shop hold only the user name.
    EXPECT_EQ(m_spStore->GetCommerceProperties()->GetString(u"VXStore: Password"), u"");
    EXPECT_EQ(m_spStore->GetCommerceProperties()->GetString(u"VXStore: Username"), u"ann");
    SetMessageBoxResponder(nullptr);
}

// No DRM component is present here. An MP3 needs no licence and ends with 0, while the protected
// form has its file but cannot get a licence and ends with the licensing error. Its record is
// marked as Purchased all the same, and both records get the key id.
TEST_F(ZezudIriStoreTest, AnMp3DownloadIsCompleteWithoutLicenceAndAProtectedOneEndsWithTheLicensingError)
{
    HVDB* pLibrary = m_spStore->GetLibrary();
    ASSERT_NE(pLibrary, nullptr);
    struct SCase {
        uint64_t nKind;
        const char16_t* pszCode;
        int nResult;
        const char16_t* pszProtection;
    };
    const SCase aCases[] = {
        {kAssetMp3Download, u"MP3_DOWNLOAD_UENC_320kb_070", 0, u""},
        {kAssetWmaDownload, u"WMA_DOWNLOAD_ENC_192kb_100", VXMNDownloadFile::c_nLicensingError, u"Purchased"},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(CWString(test.pszCode).ToUtf8());
        CMediaFile* pRecord = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedTemporary);
        ASSERT_NE(pRecord, nullptr);
        (void)pRecord->SetString(kStoreFieldTrackId, u"101", false);
        (void)pRecord->SetString(u"Name", u"Morning Tide", false);
        VXStoreAsset asset = Mp3Asset();
        asset.kind = test.nKind;
        asset.code = test.pszCode;
        // The object works in two halves: PreProcess finds the source address and the target path,
        // and PostProcess deals with the finished file.
        VXMNDownloadFile download(pRecord, asset, m_spStore->GetAnchor());
        ASSERT_EQ(download.PreProcess(), 0);
        EXPECT_NE(download.source.ToUtf8().find("/media/101/"), std::string::npos) << download.source.ToUtf8();
        std::filesystem::create_directories(std::filesystem::path(download.target.ToUtf8()).parent_path());
        // The test plays the part of the downloader and writes the target itself. The stream is a
        // temporary, so it is closed at the end of the statement and the bytes are in the file
        // before PostProcess runs.
        std::ofstream(download.target.ToUtf8()) << "audio bytes";
        EXPECT_EQ(download.PostProcess(true), test.nResult);
        EXPECT_EQ(pRecord->GetString(u"Protection Type"), test.pszProtection);
        EXPECT_EQ(pRecord->GetString(u"Store Field: MusicNet File GUID"), u"K-101");
    }
    // Without a record there is no track to ask an address for, so the first half already ends
    // with the error for a missing address.
    VXMNDownloadFile missing(nullptr, Mp3Asset(), m_spStore->GetAnchor());
    EXPECT_EQ(missing.PreProcess(), VXMNDownloadFile::c_nMissingUrl);
    EXPECT_EQ(missing.GetErrorText(VXMNDownloadFile::c_nLicensingError), u"Licensing error (103)");
}

TEST_F(ZezudIriStoreTest, AProtectedDownloadIsMarkedByItsKindAndLicensedByItsKeyAskedAgainWhenTheLocationHadNone)
{
    // This computer has a DRM component here; the service gives the key id only with the media
    // type's default download form.
    CFakeMNDrmProvider drm;
    m_service.SetActionHandler("GetMediaLocation", [this](const std::string& strRequest) {
        const std::string strCode = CFakeZezudIriService::Element(strRequest, "tns:assetCode");
        // Only these two codes bring a key id. A download in another form gets its address here
        // but has to ask a second time for the key.
        const bool bKey = strCode == "WMA_DOWNLOAD_ENC_128kb_100" || strCode == "WMV_DOWNLOAD_ENC_MUSIC_VIDEO_300";
        return "<out><location>" + m_service.Url("/media/101/" + strCode) + "</location>" +
               (bKey ? "<keyId>K-101</keyId>" : "") + "</out>";
    });
    HVDB* pLibrary = m_spStore->GetLibrary();
    ASSERT_NE(pLibrary, nullptr);
    const struct {
        uint64_t nKind;
        const char16_t* pszCode;
        const char16_t* pszMediaType;
        const char16_t* pszProtection;
        // The codes expected in the requests, in order. The 128kb form has its key after one
        // request. The 192kb form gets none, so the 128kb form is asked for next and its K-101 is
        // used; for a video the second request names the plain video form.
        std::vector<std::string> astrLocationCodes;
        const char* pszLicence;
    } aCases[] = {
        {kAssetSubscriptionDownload,
         u"WMA_DOWNLOAD_ENC_128kb_100",
         u"Audio",
         u"Subscription",
         {"WMA_DOWNLOAD_ENC_128kb_100"},
         "LIC-K-101-SubscriptionPlay"},
        {kAssetWmaDownload,
         u"WMA_DOWNLOAD_ENC_192kb_100",
         u"Audio",
         u"Purchased",
         {"WMA_DOWNLOAD_ENC_192kb_100", "WMA_DOWNLOAD_ENC_128kb_100"},
         "LIC-K-101-PurchaseDownload"},
        {kAssetWmaDownload | kAssetPortable,
         u"WMV_DOWNLOAD_ENC_MUSIC_VIDEO_PORTABLE_330",
         u"Video",
         u"Purchased",
         {"WMV_DOWNLOAD_ENC_MUSIC_VIDEO_PORTABLE_330", "WMV_DOWNLOAD_ENC_MUSIC_VIDEO_300"},
         "LIC-K-101-PurchaseDownload"},
    };
    for (const auto& test : aCases) {
        SCOPED_TRACE(CWString(test.pszCode).ToUtf8());
        m_service.ClearCalls();
        // Cleared for each case, as the list of licences would otherwise still hold those of the
        // cases before.
        drm.State() = SFakeMNDrmState();
        CMediaFile* pRecord = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedTemporary);
        ASSERT_NE(pRecord, nullptr);
        (void)pRecord->SetString(kStoreFieldTrackId, u"101", false);
        VXStoreAsset asset = Mp3Asset();
        asset.kind = test.nKind;
        asset.code = test.pszCode;
        asset.mediaType = test.pszMediaType;
        asset.fileType = asset.mediaType == u"Video" ? u"wmv" : u"wma";
        VXMNDownloadFile download(pRecord, asset, m_spStore->GetAnchor());
        ASSERT_EQ(download.PreProcess(), 0);
        std::filesystem::create_directories(std::filesystem::path(download.target.ToUtf8()).parent_path());
        std::ofstream(download.target.ToUtf8()) << "protected bytes";
        EXPECT_EQ(download.PostProcess(true), 0);
        EXPECT_EQ(pRecord->GetString(u"Protection Type"), test.pszProtection);
        std::vector<std::string> astrCodes;
        for (const auto& call : m_service.CallsOf("GetMediaLocation"))
            astrCodes.push_back(CFakeZezudIriService::Element(call.strBody, "tns:assetCode"));
        EXPECT_EQ(astrCodes, test.astrLocationCodes);
        // The licence's right follows the kind of the download: SubscriptionPlay for a
        // subscription, PurchaseDownload for a bought one, even if the key came with the default
        // form.
        EXPECT_EQ(drm.State().astrLicenses, std::vector<std::string>{test.pszLicence});
    }
    VXMNDownloadFile finished(nullptr, Mp3Asset(), m_spStore->GetAnchor());
    // Argument and result count in opposite ways: 1 passed in gives the result 0 for no error, and
    // 0 passed in gives the licensing error.
    EXPECT_EQ(finished.Finalize(1), 0);
    EXPECT_EQ(finished.Finalize(0), VXMNDownloadFile::c_nLicensingError);
}

} // namespace

namespace {

TEST_F(ZezudIriStoreTest, APartnerCheckoutWithoutItsPageLeavesTheCartFilledAndBuysNothing)
{
    m_service.AddUser("ann", "secret-pw");
    // A commerce object of its own on the fixture's store, so the login below belongs to it and
    // not to the store's usual one.
    ECommTier2 partner(m_spStore.get());
    VXStoreLoginInfo info(false, u"ann", u"secret-pw");
    CWString strMessage;
    ASSERT_TRUE(partner.Login(&info, strMessage)) << strMessage.ToUtf8();
    CMediaFile* pTrack = NewCatalogRecord(u"501");
    (void)pTrack->SetString(kStoreFieldTrackId, u"101", false);
    // Cleared after the login, so that the counts below cover the purchase alone.
    m_service.ClearCalls();
    std::vector<std::string> astrBoxes;
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
        return SMessageBoxAnswer();
    });
    // The cart is filled before the checkout page is tried, so the request that adds the track is
    // expected even though the purchase ends with 1 and no order is made.
    EXPECT_EQ(partner.Purchase(pTrack, Mp3Asset()), 1);
    SetMessageBoxResponder(nullptr);
    EXPECT_EQ(m_service.CallsOf("AddItemsToDefaultCart").size(), 1U);
    EXPECT_TRUE(m_service.CallsOf("PurchaseDefaultCart").empty());
    EXPECT_TRUE(m_service.CallsOf("GetDefaultCartToken").empty()) << "no page, so no cart token is asked for";
    EXPECT_TRUE(m_service.Orders().empty());
    EXPECT_EQ(astrBoxes, std::vector<std::string>{"The partner's checkout could not be opened, so nothing was bought."})
        << "the buyer is not left wondering";
}

TEST_F(ZezudIriStoreTest, CancellingTheSubscriptionOpensTheCancellationPageInTheStoreView)
{
    // The fixture's store has no host, so this test makes a store with one that writes down each
    // page it is asked to open. The host is declared first and so outlives the store that points
    // to it.
    CLinkRecordingHost host;
    VXZezudIriStore store(&host, u"Calvent Halvora");
    EXPECT_EQ(store.HandleAccountCommand(VXStoreMenuItem(kAccountCancelSubscription, CWString(), 1)), 0);
    EXPECT_EQ(host.astrOpened, std::vector<std::string>{"6 https://www.zezudiri.com/Cancel.html"});

    // Without a partner sign-up page the music service's own sign-up runs (here it cannot reach
    // the retailer) and opens no page.
    host.Clear();
    // The list was emptied before this call, so an empty one shows that the sign-up did not fall
    // back to opening some page.
    EXPECT_EQ(store.HandleAccountCommand(VXStoreMenuItem(kAccountSignUp, CWString(), 1)), 1);
    EXPECT_TRUE(host.astrOpened.empty());
}

TEST_F(ZezudIriStoreTest, TheServicesNoticesReachTheUserOnTheUiThreadFromAnyThread)
{
    ASSERT_TRUE(AttachUiThread());
    std::vector<std::string> astrBoxes;
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        astrBoxes.push_back(CWString(request.m_strCaption.c_str()).ToUtf8() + ": " +
                            CWString(request.m_strText.c_str()).ToUtf8());
        return SMessageBoxAnswer();
    });
    CFakeMNDrmProvider drm;
    // The computer is not prepared for protected content, and the attempt to prepare it fails, so
    // the preparation of a login has something to report.
    drm.State().bIndividualized = false;
    drm.State().nIndividualizeResult = static_cast<int>(0x8004C001);
    // A login's preparation runs on the commerce object's thread; a refused purchase on the UI thread.
    std::thread login([&] { (void)m_spStore->GetSoap().LoginPreparation(0); });
    // Joined first, so the notice has been raised by now. That no box was shown yet proves that it
    // waits in the queue of the UI thread.
    login.join();
    EXPECT_TRUE(astrBoxes.empty()) << "shown on the UI thread only";
    // Called on the UI thread, where the notice needs no message and is shown at once.
    EXPECT_EQ(m_spStore->GetSoap().PurchaseCart(), 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    SetMessageBoxResponder(nullptr);
    DetachUiThread();
    // The purchase's notice stands first although it was raised second: it was shown during the
    // call, while that of the login had to wait for the loop above.
    EXPECT_EQ(astrBoxes, (std::vector<std::string>{"Information: fail",
                                                   "Information: The DRM Update failed for this computer.\nProtected "
                                                   "content may not be accessible.\nError code = 0x8004c001"}));
}

TEST_F(ZezudIriStoreTest, AnAlbumPagesReviewIsItsFragmentsWithParagraphsAndLinksToOtherArtistsAndAlbums)
{
    m_service.SetAnswer(
        "GetAlbumsMetadata",
        "<GetAlbumsMetadataResponse><out><albums><item><mnetId>500</mnetId><title>Harbour</title>"
        "<artists><item><mnetId>77</mnetId><name>Ann Tide</name></item></artists><amgInfo>"
        "<review>"
        "<item xsi:type=\"TextFragment\"><text>It opens slowly. The middle sways. </text></item>"
        "<item xsi:type=\"Contributor\"><mnetId>88</mnetId><name>Bo &amp; Co</name></item>"
        "<item xsi:type=\"TextFragment\"><text> joins in. Then it ends. A coda &lt;b&gt;follows&lt;/b&gt;. "
        "</text></item>"
        "<item xsi:type=\"Album\"><mnetId>500</mnetId><title>Harbour</title></item>"
        "<item xsi:type=\"TextFragment\"><text> outdoes </text></item>"
        "<item xsi:type=\"Album\"><mnetId>501</mnetId><title>Shore</title><name>Ann Tide</name></item>"
        "<item xsi:type=\"TextFragment\"><text>. ~ Cy Writer</text></item>"
        "<item xsi:type=\"Picture\"><text>dropped</text></item>"
        "</review>"
        "<relatedArtists><item><mnetId>88</mnetId><name>Bo &amp; Co</name></item><item><name>No Id</name></item>"
        "<item><mnetId>90</mnetId><name>Dee</name></item></relatedArtists>"
        "</amgInfo></item></albums></out></GetAlbumsMetadataResponse>");
    CMediaFile* pAlbum = NewCatalogRecord(u"");
    // The first argument chooses the page: 1 fills an album's record, and 0 further down an
    // artist's.
    ASSERT_EQ(m_spStore->FillPageRecord(1, u"500", pAlbum), 1);
    // The related artist without an id is left out, as there would be nothing to link to. Names
    // are stored without escaping: "Bo & Co" counts 7 characters.
    EXPECT_EQ(pAlbum->GetString(u"Store Field: Similar Artists"), u"(2:88)(7:Bo & Co);(2:90)(3:Dee)");
    const CWString strReview = pAlbum->GetString(u"Store Field: Amg Album Review");
    // Breaks stand after the fourth sentence and before the signature that begins with a tilde.
    // Album 500 is the page's own and stays plain text, while artist 88 and album 501 become
    // links. The item of the unknown kind Picture is dropped with its text.
    EXPECT_EQ(strReview.ToUtf8(),
              "It opens slowly. The middle sways. <a href=\"vxstore://command?type=artistlink&amp;artist_id=88\">Bo "
              "&amp; Co</a> joins in. Then it ends.<br><br> A coda <b>follows</b>. Harbour outdoes <a "
              "href=\"vxstore://command?type=albumlink&amp;album_id=501&amp;artist_id=\">Shore</a>.<br><br> ~ Cy "
              "Writer");

    // A biography names its own artist as plain text and others as links.
    m_service.SetAnswer("GetContributorsMetadata",
                        "<GetContributorsMetadataResponse><out><contributors><item><mnetId>77</mnetId><name>Ann Tide"
                        "</name><amgInfo><biography><item xsi:type=\"Contributor\"><mnetId>77</mnetId><name>Ann Tide"
                        "</name></item><item xsi:type=\"TextFragment\"><text> met </text></item><item "
                        "xsi:type=\"Contributor\"><mnetId>90</mnetId><name>Dee</name></item></biography></amgInfo>"
                        "</item></contributors></out></GetContributorsMetadataResponse>");
    CMediaFile* pArtist = NewCatalogRecord(u"");
    ASSERT_EQ(m_spStore->FillPageRecord(0, u"77", pArtist), 1);
    EXPECT_EQ(pArtist->GetString(u"Artist"), u"Ann Tide");
    EXPECT_EQ(pArtist->GetString(u"Store Field: Amg Artist Bio").ToUtf8(),
              "Ann Tide met <a href=\"vxstore://command?type=artistlink&amp;artist_id=90\">Dee</a>");

    // On the page the links and breaks are markup, the service's own tags text.
    VXStoreContentInformation content(m_spStore.get(), nullptr);
    VXStoreLink link(kStoreLinkKindAlbum, 2, CWString());
    link.albumId = u"500";
    content.Load(link);
    ASSERT_NE(CThreadNotificationWindow::EnsureCreated(), nullptr);
    MSG msg{};
    // Both conditions are needed: the content must be complete and its threads finished before the
    // page is made from it. GetMessageW blocks until a message comes and gives 0 or less for the
    // end of the queue or an error, which ends the test.
    while (!content.IsLoaded() || content.HasThreads()) {
        ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
        (void)DispatchMessageW(&msg);
    }
    CWString strTemplate;
    m_spStore->GetWebPagePath(strTemplate, u"album_review");
    const std::string strPage = LoadTextFromFileOrUrl(RenderStorePage(content, strTemplate)).ToUtf8();
    // The stored review holds links, breaks and the service's own bold tag side by side. The page
    // has to keep the first two as markup and show the tag as text.
    EXPECT_NE(strPage.find("<a href=\"vxstore://command?type=artistlink&amp;artist_id=88\">Bo &amp; Co</a> joins "
                           "in. Then it ends.<br><br> A coda &lt;b&gt;follows&lt;/b&gt;."),
              std::string::npos)
        << strPage;
    EXPECT_NE(strPage.find("<a href=\"vxstore://command?type=albumlink&amp;album_id=501&amp;artist_id=\">Shore</a>"),
              std::string::npos)
        << strPage;
}

TEST_F(ZezudIriStoreTest, TheCatalogKeepsWhatThePurchaseHistoryAndThePlaylistAndVideoPagesShow)
{
    m_service.SetActionHandler("GetAssetPurchaseInfo", [](const std::string&) {
        return std::string("<out><item><mnetId>T1</mnetId><purchaseAssetInfoItemList><item><assetCode>"
                           "MP3_DOWNLOAD_UENC_320kb_070</assetCode><purchasedDate>2026-03-04 10:20:30</purchasedDate>"
                           "<reissueCount>2</reissueCount><remainingLicenseCount>3</remainingLicenseCount></item>"
                           "</purchaseAssetInfoItemList></item></out>");
    });
    m_service.SetActionHandler("GetPlaylistMetadata", [](const std::string&) {
        // The two matching videos of the track end up in one field of the playlist's record,
        // joined by a comma as V1,V2.
        return std::string("<out><playlists><item><playlistGuid>P1</playlistGuid><name>Summer</name><comment>Warm"
                           "</comment><playlistType>Editorial</playlistType><allowExplicit>TRUE</allowExplicit>"
                           "<tracks><item><mnetId>T7</mnetId><title>Seven</title><genre>Jazz</genre>"
                           "<matchingVideoMnetId><item>V1</item>"
                           "<item>V2</item></matchingVideoMnetId></item></tracks></item></playlists></out>");
    });
    m_service.SetActionHandler("GetMusicVideoMetadata", [](const std::string&) {
        // A video has no disc or track number; an asset's parts are found wherever they stand.
        return std::string("<out><videoProductions><item><mnetId>V1</mnetId><title>Clip</title><ranking>4</ranking>"
                           "<genre>Pop</genre><trackNumber>9</trackNumber><assets><ns:item xmlns:ns=\"urn:x\">"
                           "<ns:indicators><ns:hasSampleStream>true</ns:hasSampleStream></ns:indicators>"
                           "<ns:price><ns:amount>0</ns:amount></ns:price>"
                           "<ns:assetCode>WMV_STREAM_ENC_MUSIC_VIDEO_PORTABLE_330</ns:assetCode></ns:item></assets>"
                           "<matchingTrackMnetId><item>T7</item></matchingTrackMnetId><parentalGuidelineRating>5"
                           "</parentalGuidelineRating><parentalContentLabel>l,v</parentalContentLabel><performers>"
                           "<item><mnetId>77</mnetId><name>Ann Tide</name></item></performers></item>"
                           "</videoProductions></out>");
    });
    CMediaInfoArray results(m_pCatalog);
    // Uses one list for all queries and empties it each time, so the first record is that of the
    // query just run. Without a result it returns null, which the caller checks.
    const auto ask = [&](int nType, const CWString& strText) {
        VXStoreQuery query;
        query.type = nType;
        query.text = strText;
        query.maxCount = 10;
        results.Clear();
        EXPECT_EQ(m_spStore->RunQuery(query, results), 0) << nType;
        return results.GetCount() > 0 ? results.GetFileAt(0) : nullptr;
    };
    // What each query must leave in its record. For the video, rating 5 with the labels l and v
    // reads TV-14 (VL), the image path comes from the performer's id 77, and the track number 9 of
    // the answer is ignored. Its asset is read although its elements are prefixed and the code
    // comes last.
    const struct {
        int nType;
        const char16_t* pszText;
        std::vector<std::pair<const char16_t*, const char16_t*>> aFields;
    } aCases[] = {
        {15,
         u"",
         {{u"Store Field: Purchase Description", u"MP3 Audio"},
          {u"Store Field: License Reissue Count", u"2"},
          {u"Store Field: Remaining License Count", u"3"}}},
        {7,
         u"P1",
         {{u"Store Field: Playlist Guid", u"P1"},
          {u"Store Field: Playlist Name", u"Summer"},
          {u"Store Field: Playlist Description", u"Warm"},
          {u"Store Field: Associated Video ID", u"V1,V2"},
          // A track's genre is its album's: the track's own element is not read.
          {u"Genre", u""}}},
        {14,
         u"V1",
         {{u"Access Rating", u"TV-14 (VL)"},
          {u"Comment", u"T7"},
          {u"Store Field: Ranking", u"4"},
          {u"Store Field: Artist Image", u"https://images.example.test/artists/000/000/077/c.jpeg"},
          {u"Genre", u"Pop"},
          {u"Track #", u""},
          {u"Store Field: Available Assets",
           u"(1:1)(13:Sample Stream)(39:WMV_STREAM_ENC_MUSIC_VIDEO_PORTABLE_330)(1:0)(0:)(1:1)(3:wmv)(5:Video)"}}},
    };
    for (const auto& test : aCases) {
        CMediaFile* pRecord = ask(test.nType, test.pszText);
        ASSERT_NE(pRecord, nullptr) << test.nType;
        // The values are read in their display form, which for some fields differs from what is
        // stored.
        for (const auto& [pszField, pszValue] : test.aFields)
            EXPECT_EQ(pRecord->GetString(pszField, kValueDisplay), pszValue) << CWString(pszField).ToUtf8();
    }
}

TEST_F(ZezudIriStoreTest, ASignUpKnowsWhetherTheAccountWasMadeWhenItsSubscriptionFails)
{
    auto* pCommerce = dynamic_cast<ECommZezudIri*>(m_spStore->GetCommerce());
    ASSERT_NE(pCommerce, nullptr);
    MNSiteUser user;
    user.emailAddress = u"ada@example.test";
    user.password = u"secret7";
    user.subscriptionSku = u"MONTHLY";
    // The middle case is the reason for the extra flag: the sign-up fails, but the account exists.
    // A caller that knew only of the failure would try to create it a second time.
    const struct {
        const char* pszCase;
        bool bCreateRefused;
        bool bKnown; // the service knows the new account's login
        bool bAccountMade;
        const char* pszError;
    } aCases[] = {
        {"refused", true, false, false, "Duplicate logon name"},
        {"no login for the new account", false, false, true, "Error authenticating user account."},
        {"made and subscribed", false, true, true, ""},
    };
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.pszCase);
        // The error text expected for a refusal is the message inside the fault's detail and not
        // the faultstring, which is just x here.
        m_service.SetAnswer("CreateUser", test.bCreateRefused
                                              ? "<soap:Fault><faultcode>soap:Client</faultcode><faultstring>x"
                                                "</faultstring><detail><Detail><Message>Duplicate logon name"
                                                "</Message></Detail></detail></soap:Fault>"
                                              : "<CreateUserResponse></CreateUserResponse>");
        // The fake keeps a user once it is added, so the case that needs a known account has to
        // come last.
        if (test.bKnown)
            m_service.AddUser("ada@example.test", "secret7");
        CWString strError;
        // Starts as the opposite of what is expected, so the check fails if the call does not
        // write it.
        bool bAccountMade = !test.bAccountMade;
        EXPECT_EQ(pCommerce->CreateAccountAndSubscribe(user, strError, &bAccountMade), test.pszError[0] == 0);
        EXPECT_EQ(bAccountMade, test.bAccountMade);
        // Compares only the beginning, so further text after the expected message is allowed.
        EXPECT_EQ(strError.Left(static_cast<int>(std::strlen(test.pszError))).ToUtf8(), test.pszError);
    }
}

} // namespace
