// The Music Giants store client on the loopback server: the catalog's answers as store records
// (fields, assets, genres, films by name), the pages' queries, album pages from the album table
// without a catalog call and with one cached call otherwise, and the purchase of one track.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "MGFakeStore.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/WinUser.h"
#include "store/account/StoreCredentials.h"
#include "store/framework/StoreFields.h"
#include "store/giants/MGAlbumTable.h"
#include "store/giants/MGStore.h"
#include "store/giants/MGStoreServices.h"
#include "store/pages/StoreContent.h"
#include "store/pages/StoreNavigator.h"
#include "store/pages/StoreTemplate.h"
#include "support/HalvoraTest.h"
#include "system/files/TextFile.h"
#include "system/settings/SettingsKey.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/MessageBox.h"

namespace {

// The helpers here write catalog answers as XML; the fixture hands them to a fake server and
// builds a store over a freshly loaded library. Tests ask the store for queries, page records,
// pictures, purchases or logins, then compare the records it made and the requests the server
// noted. Answers have to be set before the call that fetches them. The album table is filled by a
// thread of its own, and page contents load on threads that report through window messages, so
// both have to be waited for before their results are read.
std::string MGStoreTestTrack(int nId, int nArtistId, const std::string& strName, const std::string& strPrice,
                             bool bProtected)
{
    // The fixed fields are the ones the tests compare, such as track number 3 and the advisory
    // flag; the preview address ends in the track's id. Name and price go in as they are, so they
    // must not contain characters that XML reserves.
    return "<MGAudioTrack><TrackName>" + strName + "</TrackName><ID>" + std::to_string(nId) +
           "</ID><AlbumID>70</AlbumID><AlbumName>Harbour</AlbumName><ArtistID>" + std::to_string(nArtistId) +
           "</ArtistID><ArtistName>Lights</ArtistName><TrackNumber>3</TrackNumber><TrackVolumeNumber>1"
           "</TrackVolumeNumber><Duration>215</Duration><ParentalAdvisory>true</ParentalAdvisory><TrackPreviewUrl>"
           "https://preview.example/" +
           std::to_string(nId) + "</TrackPreviewUrl><Price>" + strPrice + "</Price><DRMProtected>" +
           (bProtected ? "true" : "false") + "</DRMProtected></MGAudioTrack>";
}

std::string MGStoreTestAlbum(int nId, const std::string& strGenres, bool bProtected)
{
    // strGenres is a list of genre ids such as "7,9". The article has four sentences, enough for
    // exactly one paragraph break, after the third.
    return "<MGAlbum><ID>" + std::to_string(nId) + "</ID><AlbumTitle>Album " + std::to_string(nId) +
           "</AlbumTitle><ArtistName>Lights</ArtistName><ArtistID>12</ArtistID><TrackCount>9</TrackCount><GenreList>" +
           strGenres + "</GenreList><StreetDate>2005-06-01</StreetDate><AlbumArtMediumUrl>https://art.example/m" +
           std::to_string(nId) +
           "</AlbumArtMediumUrl><AlbumArticle>One. Two. Three. Four.</AlbumArticle><Price>9.99</Price><DRMProtected>" +
           (bProtected ? "true" : "false") + "</DRMProtected></MGAlbum>";
}

// The album as GetAlbum answers it: its elements right inside the result.
std::string MGStoreTestAlbumAnswer(int nId)
{
    std::string strAlbum = MGStoreTestAlbum(nId, "7", false);
    // The first cut drops the 9 characters of the opening tag, the one in the return the 10 of the
    // closing tag. What remains are the bare child elements, which then go straight into the
    // result element.
    strAlbum = strAlbum.substr(std::string("<MGAlbum>").size());
    return "<GetAlbumResult>" + strAlbum.substr(0, strAlbum.size() - std::string("</MGAlbum>").size()) +
           "</GetAlbumResult>";
}

class MGStoreTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        const std::filesystem::path folder = HomePath() / "library";
        std::filesystem::create_directories(folder);
        m_spCore = std::make_unique<CHVDBCore>();
        ASSERT_EQ(eLibraryLoaded, m_spCore->LoadLibrary(u"Main", CWString::FromUtf8(folder.string() + "/"), false, -1));
        m_fake.Answer("LoginApplication", {"<ResultCode>Success</ResultCode>"});
        m_spStore = std::make_unique<MGStore>(nullptr, m_fake.Config());
        m_pDatabase = m_spStore->GetStoreDatabase(true);
        // The table's thread has ended before a test adds records, so the table starts without
        // them. A test that wants its own albums in it has to restart it.
        m_spStore->GetAlbumTable().WaitForExit();
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        // The store works with the library that the core loaded, so it has to go before the core.
        // m_pDatabase came from the store and must not be used from here on.
        m_spStore.reset();
        m_spCore.reset();
        CHalvoraTest::TearDown();
    }

    std::vector<std::string> Operations()
    {
        std::vector<std::string> operations;
        for (const auto& request : m_fake.Server().GetRequests()) {
            // The operation is the part of the SOAPAction header after the last slash. Without a
            // slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is kept. A
            // request without the header adds an empty name, which keeps the list in step with the
            // requests.
            const std::string strAction = request.headers.count("soapaction") ? request.headers.at("soapaction") : "";
            operations.push_back(strAction.substr(strAction.rfind('/') + 1));
        }
        return operations;
    }
    size_t CallsOf(const std::string& strOperation)
    {
        const std::vector<std::string> operations = Operations();
        return static_cast<size_t>(std::count(operations.begin(), operations.end(), strOperation));
    }
    CMediaFile* NewStoredAlbum(int nAlbumId)
    {
        // Saved in the library so that the album table can take it up. Its title, picture and
        // review differ from those in the server's answers, so a test can see whether a page was
        // filled from this record or from a reply.
        CMediaFile* pRecord = m_pDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        (void)pRecord->SetString(kStoreFieldAlbumId, CWString::FormatNew(u"%d", nAlbumId), false);
        (void)pRecord->SetString(u"Album", u"Stored Album", false);
        (void)pRecord->SetString(u"Image File", u"https://art.example/stored", false);
        (void)pRecord->SetString(u"Store Field: Amg Album Review", u"Stored review.", false);
        return pRecord;
    }
    int Ask(int nType, const CWString& strText, CMediaInfoArray& results, int nMaxCount = 0)
    {
        // The query numbers used by the tests are 1 for a keyword search, 4 for tracks of stored
        // albums, 6 for an artist's tracks, 8 for rock albums and 13 for new films. In each of
        // them a return value of 0 goes with filled results.
        VXStoreQuery query;
        query.type = nType;
        query.text = strText;
        query.maxCount = nMaxCount;
        return m_spStore->RunQuery(query, results);
    }

    // Runs the UI thread's messages until the page's threads have all reported.
    static void LoadFully(VXStoreContentInformation& content)
    {
        ASSERT_NE(CThreadNotificationWindow::EnsureCreated(), nullptr);
        MSG msg{};
        // Both conditions are needed, as a content can be loaded while some of its threads have
        // yet to report. GetMessageW blocks, so the loop relies on those threads posting to this
        // one. A failing ASSERT leaves only this helper, and the calling test goes on.
        while (!content.IsLoaded() || content.HasThreads()) {
            ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
            (void)DispatchMessageW(&msg);
        }
    }

    CMGFakeStore m_fake;
    // Members are destroyed in reverse order, so even without TearDown the store would go before
    // the core and the fake server.
    std::unique_ptr<CHVDBCore> m_spCore;
    std::unique_ptr<MGStore> m_spStore;
    HVDB* m_pDatabase = nullptr;
};

TEST_F(MGStoreTest, AKeywordSearchMapsEachTrackWithAnAssetOnlyAboveFourTenthsOfACent)
{
    // The three tracks stand for three outcomes. 0.004 is right at the limit and gets no asset,
    // 0.01 is above it and gets an MP3 asset, and the protected one at 0.99 gets a WMA asset that
    // is marked as not available.
    m_fake.Answer("SearchTracks", {"<ResultCode>Success</ResultCode>",
                                   "<SearchTracksResult>" + MGStoreTestTrack(101, 12, "Free", "0.004", false) +
                                       MGStoreTestTrack(102, 12, "Cent", "0.01", false) +
                                       MGStoreTestTrack(103, 12, "Locked", "0.99", true) + "</SearchTracksResult>"});
    CMediaInfoArray results(m_pDatabase);
    EXPECT_EQ(Ask(1, u"harbour", results), 0);
    ASSERT_EQ(results.GetCount(), 3);
    EXPECT_NE(m_fake.LastBody().find("<tns:Keyword>harbour</tns:Keyword><tns:PageSize>Large</tns:PageSize>"),
              std::string::npos);
    CMediaFile* pFree = results.GetFileAt(0);
    EXPECT_EQ(pFree->GetString(u"Name"), CWString(u"Free"));
    EXPECT_EQ(pFree->GetString(kStoreFieldStoreName), CWString(u"Music Giants"));
    EXPECT_EQ(pFree->GetString(kStoreFieldTrackId), CWString(u"101"));
    EXPECT_EQ(pFree->GetString(kStoreFieldAlbumId), CWString(u"70"));
    EXPECT_EQ(pFree->GetString(u"Access Rating"), CWString(u"Explicit"));
    EXPECT_EQ(pFree->GetInt(u"Track #"), 3);
    EXPECT_EQ(pFree->GetString(c_szMGPreviewUrlField), CWString(u"https://preview.example/101"));
    EXPECT_EQ(VXStoreAssetList(pFree->GetString(kStoreFieldAvailableAssets)).GetCount(), 0);
    // Playing does not depend on buying: this track has no asset at all, yet its preview address
    // serves as the stream. The three strings are filled by the call.
    CWString strStream;
    CWString strFileType;
    CWString strMediaKind;
    ASSERT_TRUE(m_spStore->GetFileType(pFree, strStream, strFileType, strMediaKind)) << "the preview plays";
    EXPECT_EQ(strStream, CWString(u"https://preview.example/101"));
    EXPECT_EQ(strFileType, CWString(u"wma"));
    // Played from the store list, the track is the library's record of it, which keeps the preview.
    CMediaInfoArray played(results);
    m_spStore->GetLibraryFiles(played);
    ASSERT_EQ(played.GetDatabase(), m_spStore->GetLibrary());
    ASSERT_EQ(played.GetCount(), 3);
    // Emptied so that the address found next cannot be left over from the call above.
    strStream.Empty();
    ASSERT_TRUE(m_spStore->GetFileType(played.GetFileAt(0), strStream, strFileType, strMediaKind));
    EXPECT_EQ(strStream, CWString(u"https://preview.example/101"));

    const VXStoreAssetList cent(results.GetFileAt(1)->GetString(kStoreFieldAvailableAssets));
    ASSERT_EQ(cent.GetCount(), 1);
    EXPECT_EQ(cent.GetAsset(0).kind, kAssetMp3Download);
    EXPECT_EQ(cent.GetAssetPrice(0), CWString(u"0.01"));
    EXPECT_EQ(cent.GetAssetCurrency(0), CWString(u"USD"));

    // Protected items are shown but not offered: nothing here can play them.
    VXStoreAssetList offered;
    ASSERT_TRUE(m_spStore->GetAvailableAssets(results.GetFileAt(2), &offered, kAssetDownloadKinds));
    // The protected item stays in the list with available at 0, so code that offers assets has to
    // look at that field and not just at the count.
    ASSERT_EQ(offered.GetCount(), 1);
    EXPECT_EQ(offered.GetAsset(0).kind, kAssetWmaDownload);
    EXPECT_EQ(offered.GetAsset(0).available, 0);
    EXPECT_EQ(offered.GetAssetDescription(0), CWString(u"HD Download"));

    // The search's records are temporary: the database's clean-up takes them.
    const int nKey = results.GetKeyAt(0);
    m_pDatabase->GetMFDB()->RemoveTemporaryFiles(nullptr);
    EXPECT_EQ(m_pDatabase->GetFileMap()->GetFile(nKey), nullptr);
}

TEST_F(MGStoreTest, GenreAlbumsAskForRockByItsIdAndNameOnlyASingleGenre)
{
    m_fake.Answer("GetAudioGenres",
                  {"<ResultCode>Success</ResultCode>", "<GetAudioGenresResult><MGAudioGenre><GenreID>7</GenreID><Name>"
                                                       "ROCK</Name></MGAudioGenre><MGAudioGenre><GenreID>9</GenreID>"
                                                       "<Name>JAZZ</Name></MGAudioGenre></GetAudioGenresResult>"});
    // This answer carries no result code and its albums are still taken. The genre list is
    // stricter: there a missing code counts as a failed load.
    m_fake.Answer("GetAlbumsByGenre", {"<GetAlbumsByGenreResult>" + MGStoreTestAlbum(70, "7", true) +
                                       MGStoreTestAlbum(71, "7,9", false) + "</GetAlbumsByGenreResult>"});
    CMediaInfoArray results(m_pDatabase);
    EXPECT_EQ(Ask(8, CWString(), results), 0);
    // The query names no genre id. The store has to find ROCK in the genre list and send its id,
    // 7.
    EXPECT_NE(m_fake.LastBody().find("<tns:GenreID>7</tns:GenreID>"), std::string::npos);
    ASSERT_EQ(results.GetCount(), 2);
    CMediaFile* pRock = results.GetFileAt(0);
    EXPECT_EQ(pRock->GetString(u"Genre"), CWString(u"ROCK"));
    EXPECT_EQ(pRock->GetString(u"Image File"), CWString(u"https://art.example/m70"));
    EXPECT_EQ(pRock->GetString(u"Store Field: Amg Album Review"), CWString(u"One. Two. Three.<br><br> Four."));
    // Album 71 belongs to 7 and 9. The id field keeps the whole list, but Genre stays empty
    // although both ids have names; only a single id such as that of album 70 is turned into a
    // name.
    EXPECT_EQ(results.GetFileAt(1)->GetString(kStoreFieldGenreId), CWString(u"7,9"));
    EXPECT_EQ(results.GetFileAt(1)->GetString(u"Genre"), CWString());
    // The kind is a set of bits: the file type, WMA for the protected album and MP3 for the other,
    // joined with the whole-album bit.
    const struct {
        int nIndex;
        uint64_t nKind;
    } aAssets[] = {{0, kAssetWmaDownload | kAssetWholeAlbum}, {1, kAssetMp3Download | kAssetWholeAlbum}};
    for (const auto& expected : aAssets) {
        const VXStoreAssetList assets(results.GetFileAt(expected.nIndex)->GetString(kStoreFieldAvailableAssets));
        ASSERT_EQ(assets.GetCount(), 1);
        EXPECT_EQ(assets.GetAsset(0).kind, expected.nKind);
        EXPECT_EQ(assets.GetAssetPrice(0), CWString(u"9.99"));
    }
    // Finding the id of ROCK and naming the albums' genres share a single load of the genre list.
    EXPECT_EQ(CallsOf("GetAudioGenres"), 1U);
}

TEST_F(MGStoreTest, NewFilmsComeByNameAndAllVideoPicturesAreTheFilmsMediumArt)
{
    std::string strFilms;
    // The titles are deliberately out of order: sorted by name they have to come out as Anchor,
    // Mast, Tide. The price 2.5 has to be filled up to 2.50 on the way.
    for (const char* pszTitle : {"Tide", "Anchor", "Mast"})
        strFilms += std::string("<MGFilm><ID>5</ID><FilmTitle>") + pszTitle +
                    "</FilmTitle><Price>2.5</Price><DirectorName>Ann</DirectorName></MGFilm>";
    m_fake.Answer("GetFilmsByNewRelease", {"<GetFilmsByNewReleaseResult>" + strFilms + "</GetFilmsByNewReleaseResult>",
                                           "<ResultCode>Success</ResultCode>"});
    m_fake.Answer("GetFilm", {"<ResultCode>Success</ResultCode>",
                              "<GetFilmResult><FilmArtMediumUrl>https://art.example/film</FilmArtMediumUrl>"
                              "</GetFilmResult>"});
    CMediaInfoArray results(m_pDatabase);
    // The text passed here plays no part in the request that is checked next, which asks by a
    // number of days instead.
    EXPECT_EQ(Ask(13, u"ignored", results), 0);
    EXPECT_NE(m_fake.LastBody().find("<tns:DaysTillRelease>2000</tns:DaysTillRelease>"), std::string::npos);
    ASSERT_EQ(results.GetCount(), 3);
    EXPECT_EQ(results.GetFileAt(0)->GetString(u"Name"), CWString(u"Anchor"));
    EXPECT_EQ(results.GetFileAt(2)->GetString(u"Name"), CWString(u"Tide"));
    EXPECT_EQ(results.GetFileAt(0)->GetString(u"Media Type"), CWString(u"Video"));
    EXPECT_EQ(VXStoreAssetList(results.GetFileAt(0)->GetString(kStoreFieldAvailableAssets)).GetAssetPrice(0),
              CWString(u"2.50"));
    CWString strImage;
    for (int nKind : {4, 5, 6})
        EXPECT_EQ(m_spStore->GetImageURL(strImage, nKind, u"5"), CWString(u"https://art.example/film"));
    // strImage still holds the film's address from the loop above, so an empty result also shows
    // that the old text is not handed on.
    for (int nKind : {1, 2, 3})
        EXPECT_EQ(m_spStore->GetImageURL(strImage, nKind, u"5"), CWString());
}

TEST_F(MGStoreTest, EmptySearchesTakeTracksOfFiveRandomStoredAlbumsAndArtistTracksAreTheArtistsOnly)
{
    NewStoredAlbum(70);
    NewStoredAlbum(71);
    m_fake.Answer("GetTracksByAlbum",
                  {"<ResultCode>Success</ResultCode>",
                   "<GetTracksByAlbumResult>" + MGStoreTestTrack(101, 12, "One", "0.99", false) +
                       MGStoreTestTrack(102, 12, "Two", "0.99", false) + "</GetTracksByAlbumResult>"});
    CMediaInfoArray results(m_pDatabase);
    EXPECT_EQ(Ask(4, CWString(), results), 0);
    // With two stored albums and five draws, at least one album is asked for more than once, so
    // the same album may be drawn again. Each answer lists two tracks, but the results stop at
    // five instead of ten.
    EXPECT_EQ(CallsOf("GetTracksByAlbum"), 5U);
    EXPECT_EQ(results.GetCount(), 5);
    EXPECT_EQ(results.GetFileAt(0)->GetString(u"Name"), CWString(u"One"));

    // The search matches the id anywhere: only the artist's own tracks are kept.
    m_fake.Answer("SearchTracks", {"<SearchTracksResult>" + MGStoreTestTrack(103, 12, "Own", "0.99", false) +
                                   MGStoreTestTrack(104, 120, "Other", "0.99", false) + "</SearchTracksResult>"});
    // The id 12 is also the beginning of 120, so the filter has to compare the whole artist id; a
    // match on part of it would let the track Other through.
    CMediaInfoArray artist(m_pDatabase);
    EXPECT_EQ(Ask(6, u"12", artist), 0);
    ASSERT_EQ(artist.GetCount(), 1);
    EXPECT_EQ(artist.GetFileAt(0)->GetString(u"Name"), CWString(u"Own"));
}

TEST_F(MGStoreTest, AnAlbumPageOfATableAlbumAsksNothingAndOtherAlbumsAskOnce)
{
    CMediaFile* pStored = NewStoredAlbum(70);
    // SetUp's run of the table ended before this record existed. The table has to be filled again,
    // and its thread awaited, before Lookup can find album 70 and give the record's key.
    ASSERT_TRUE(m_spStore->GetAlbumTable().Restart());
    m_spStore->GetAlbumTable().WaitForExit();
    ASSERT_EQ(m_spStore->GetAlbumTable().Lookup(u"70"), pStored->GetKey());

    // The server is prepared to refuse, so a page that asked it instead of the table could not be
    // filled with the stored album.
    m_fake.Answer("GetAlbum", {"<ResultCode>UnknownAlbum</ResultCode>"});
    CMediaFile* pPage = m_pDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedStoreTrack);
    EXPECT_EQ(m_spStore->FillPageRecord(1, u"70", pPage), 1) << "the table's record fills the page";
    EXPECT_EQ(pPage->GetString(u"Album"), CWString(u"Stored Album"));
    EXPECT_EQ(pPage->GetString(u"Store Field: Amg Album Review"), CWString(u"Stored review."));
    CWString strImage;
    EXPECT_EQ(m_spStore->GetImageURL(strImage, 0, u"70"), CWString(u"https://art.example/stored"));
    EXPECT_EQ(CallsOf("GetAlbum"), 0U);

    m_fake.Answer("GetAlbum", {"<ResultCode>Success</ResultCode>", MGStoreTestAlbumAnswer(80)});
    CMediaFile* pOther = m_pDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedStoreTrack);
    // Album 80 is not in the table, so this call asks the server. The picture looked up afterwards
    // comes from the answer already fetched. The first argument is the kind of page: 1 is an album
    // page, 0 an artist page, which the last check expects to be left unfilled.
    EXPECT_EQ(m_spStore->FillPageRecord(1, u"80", pOther), 1);
    EXPECT_EQ(pOther->GetString(u"Album"), CWString(u"Album 80"));
    EXPECT_EQ(pOther->GetString(u"Store Field: Amg Album Review"), CWString(u"One. Two. Three.<br><br> Four."));
    EXPECT_EQ(m_spStore->GetImageURL(strImage, 0, u"80"), CWString(u"https://art.example/m80"));
    EXPECT_EQ(CallsOf("GetAlbum"), 1U) << "record, review and picture share one answer";
    EXPECT_EQ(m_spStore->FillPageRecord(0, u"12", pOther), 0) << "artist pages have no record here";
}

TEST_F(MGStoreTest, AnAlbumPagesReviewBreaksIntoParagraphsAndKeepsItsOtherMarkupAsText)
{
    std::string strAnswer = MGStoreTestAlbumAnswer(80);
    // The new text is escaped for the XML answer, so after parsing the review contains real tags.
    // The page has to escape them again, while the breaks that the paragraph formatting puts in
    // must stay markup.
    strAnswer.replace(strAnswer.find("Four."), 5, "Four &lt;b&gt;loud&lt;/b&gt;.");
    m_fake.Answer("GetAlbum", {"<ResultCode>Success</ResultCode>", strAnswer});
    VXStoreContentInformation content(m_spStore.get(), nullptr);
    VXStoreLink link(kStoreLinkKindAlbum, 2, CWString());
    link.albumId = u"80";
    content.Load(link);
    LoadFully(content);
    CWString strTemplate;
    m_spStore->GetWebPagePath(strTemplate, u"album_review");
    // RenderStorePage gives back where the page was written, not its text, so the result has to be
    // loaded before it can be searched.
    const std::string strPage = LoadTextFromFileOrUrl(RenderStorePage(content, strTemplate)).ToUtf8();
    EXPECT_NE(strPage.find("One. Two. Three.<br><br> Four &lt;b&gt;loud&lt;/b&gt;."), std::string::npos) << strPage;
    // If the text were escaped after the breaks went in without sparing them, the reader would see
    // the break tags as words.
    EXPECT_EQ(strPage.find("&lt;br&gt;"), std::string::npos) << strPage;
}

TEST_F(MGStoreTest, AnArtistPageListsItsAlbumsOfSeveralTracksOnceAndAnAlbumPageEachAlbumOnce)
{
    // On the artist page only 70 is left: 71 repeats the title Harbour, 72 to 74 are a single, a
    // remix and a karaoke album, 75 has one track, and the last row repeats 70. The album page
    // goes by the id alone, so it drops just that last row and lists six.
    const struct {
        const char16_t* pszAlbum;
        const char16_t* pszAlbumId;
        const char16_t* pszTracks;
        const char16_t* pszSubType;
    } albums[] = {
        {u"Harbour", u"70", u"9", u""},
        {u"Harbour", u"71", u"9", u""},
        {u"Tide", u"72", u"2", u"Single"},
        {u"Tide Mixes", u"73", u"5", u"Remix"},
        {u"Sing Along", u"74", u"12", u"Karaoke"},
        {u"One", u"75", u"1", u""},
        {u"Harbour", u"70", u"9", u""},
    };
    CMediaInfoArray list(m_pDatabase);
    for (const auto& album : albums) {
        CMediaFile* pRecord = m_pDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedStoreTrack);
        (void)pRecord->SetString(u"Album", album.pszAlbum, false);
        (void)pRecord->SetString(kStoreFieldAlbumId, album.pszAlbumId, false);
        (void)pRecord->SetString(u"Store Field: Number Of Tracks", album.pszTracks, false);
        (void)pRecord->SetString(u"Media Sub Type", album.pszSubType, false);
        list.Append(pRecord->GetKey());
    }
    const auto loadedAlbumIds = [&](VXStoreLink link) {
        // The link carries the records as text made from their keys, and the content takes its
        // albums from there. The link is a copy, so the caller's own stays without keys.
        link.fileKeys = list.SaveListToText();
        VXStoreContentInformation content(m_spStore.get(), nullptr);
        content.Load(link);
        LoadFully(content);
        std::vector<std::string> ids;
        for (int i = 0; i < content.Albums().GetCount(); ++i)
            ids.push_back(content.Albums().GetFileAt(i)->GetString(kStoreFieldAlbumId).ToUtf8());
        return ids;
    };
    VXStoreLink artist(kStoreLinkKindArtist, 0, CWString());
    artist.artistId = u"12";
    EXPECT_EQ(loadedAlbumIds(artist), std::vector<std::string>{"70"});
    VXStoreLink album(kStoreLinkKindAlbum, 2, CWString());
    album.albumId = u"70";
    // The outer parentheses keep the macro from taking the commas in the braces for separators
    // between its arguments; the single-element list above does not need them.
    EXPECT_EQ(loadedAlbumIds(album), (std::vector<std::string>{"70", "71", "72", "73", "74", "75"}));
}

// A page without a template of its own (an artist page's album tab) is an empty page, so the
// pane does not go on showing the page before it or the loading page.
TEST_F(MGStoreTest, APageWithoutATemplateRendersEmpty)
{
    CMediaFile* pRecord = m_pDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedStoreTrack);
    (void)pRecord->SetString(kStoreFieldAlbumId, u"70", false);
    CMediaInfoArray list(m_pDatabase);
    list.Append(pRecord->GetKey());
    VXStoreLink artist(kStoreLinkKindArtist, 0, CWString());
    artist.artistId = u"12";
    artist.fileKeys = list.SaveListToText();
    VXStoreNavigator* pNavigator = GetStoreNavigator(*m_spStore, true);
    // Navigate chooses the page and OpenCurrent starts it, and only then is there a current
    // content whose threads can be waited for. RenderPage below needs that loading to be finished.
    pNavigator->Navigate(artist);
    (void)pNavigator->OpenCurrent(CWString());
    LoadFully(*pNavigator->GetCurrentContent());
    CWString strCurrent;
    m_spStore->GetWebPagePath(strCurrent, u"current");
    std::filesystem::create_directories(std::filesystem::path(strCurrent.ToUtf8()).parent_path());
    // Old text is put into the page file first. Finding the file empty afterwards shows that
    // RenderPage really overwrote it, and the path it returns is the one the pane has to load.
    std::ofstream(strCurrent.ToUtf8()) << "the page before";
    CWString strPage;
    m_spStore->RenderPage(strPage);
    EXPECT_EQ(strPage, strCurrent);
    EXPECT_EQ(LoadTextFromFileOrUrl(strCurrent).ToUtf8(), "");
}

TEST_F(MGStoreTest, ASignedInPurchaseBuysTheTrackAndWritesItsAddressAndAProtectedOneIsRefusedWithTheReason)
{
    m_fake.Answer("LoginUser", {"<ResultCode>Success</ResultCode>", "<LoginUserResult>sess-7</LoginUserResult>"});
    m_fake.Answer("ClearShoppingCart", {"<ClearShoppingCartResult>true</ClearShoppingCartResult>"});
    m_fake.Answer("AddAudioTrackToShoppingCart", {"<ResultCode>Success</ResultCode>"});
    m_fake.Answer("PurchaseShoppingCart",
                  {"<ResultCode>Success</ResultCode>",
                   "<PurchaseShoppingCartResult><ItemGroups><MGItemGroup><Items><MGPurchasedItem><ID>101</ID>"
                   "<DownloadUrl>https://dl.example/101.mp3</DownloadUrl></MGPurchasedItem></Items></MGItemGroup>"
                   "</ItemGroups></PurchaseShoppingCartResult>"});
    VXStoreLoginInfo info(false, u"ann", u"pw");
    CWString strMessage;
    // The purchase relies on the session from this login: sess-7 has to turn up in the header of
    // the cart requests.
    ASSERT_TRUE(m_spStore->GetCommerce()->Login(&info, strMessage));
    std::vector<std::string> astrBoxes;
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
        SMessageBoxAnswer answer;
        answer.m_nResult = request.m_nButtonSet == MB_YESNO ? IDYES : IDOK;
        return answer;
    });
    CMediaFile* pTrack = m_pDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedStoreTrack | kSavedInLibrary);
    (void)pTrack->SetString(kStoreFieldTrackId, u"101", false);
    VXStoreAsset asset;
    asset.kind = kAssetMp3Download;
    asset.mediaType = u"Audio";
    asset.price = u"0.99";
    asset.currency = u"USD";

    // The same track as a protected file. The refusal returns 1 with one box that names the
    // reason, and it comes before the cart is touched, so nothing can be charged.
    VXStoreAsset locked = asset;
    locked.kind = kAssetWmaDownload;
    EXPECT_EQ(m_spStore->Purchase(pTrack, locked), 1);
    ASSERT_EQ(astrBoxes.size(), 1U);
    EXPECT_NE(astrBoxes[0].find("copy protected"), std::string::npos);
    EXPECT_EQ(CallsOf("ClearShoppingCart"), 0U);

    EXPECT_EQ(m_spStore->Purchase(pTrack, asset), 0);
    const std::vector<std::string> astrSent = Operations();
    // The login calls come earlier, so only the last three requests are compared. Clearing comes
    // first because the purchase buys the whole cart, including whatever an earlier attempt left
    // in it.
    const std::vector<std::string> astrCart(astrSent.end() - 3, astrSent.end());
    EXPECT_EQ(astrCart,
              (std::vector<std::string>{"ClearShoppingCart", "AddAudioTrackToShoppingCart", "PurchaseShoppingCart"}));
    EXPECT_NE(m_fake.LastBody().find("<SessionID>sess-7</SessionID>"), std::string::npos);
    // The address from the order is written into the record's Filename, where the download later
    // looks for it.
    EXPECT_EQ(pTrack->GetString(u"Filename"), CWString(u"https://dl.example/101.mp3"));
    // Without a download queue the buyer hears that the download did not start.
    ASSERT_EQ(astrBoxes.size(), 3U);
    // Box 0 was the refusal of the protected file, box 1 the price question, and this is the
    // notice. Purchase still returned 0, because the order itself went through.
    EXPECT_NE(astrBoxes[2].find("could not be started"), std::string::npos);

    m_fake.Answer("Logout", {"<LogoutResult>true</LogoutResult>"});
    EXPECT_EQ(m_spStore->Logout(), 0);
    EXPECT_FALSE(m_spStore->GetCommerce()->IsSignedIn());
    CWString strTitle;
    std::vector<VXStoreMenuItem> aItems;
    ASSERT_TRUE(m_spStore->FillAccountMenu(strTitle, aItems));
    // After the logout the account menu is down to one entry, the one for logging in or out.
    ASSERT_EQ(aItems.size(), 1U);
    EXPECT_EQ(aItems[0].command, MGStore::c_nAccountLogInOut);
    // Its catalog is searched by the music store's fields.
    CWStringArray astrFields;
    CWStringArray astrNames;
    m_spStore->GetSearchFields(astrFields, astrNames);
    EXPECT_EQ(astrFields.Join(u"|"), CWString(u"Artist|Album|Genre|Name"));
}

// The login dialog as the user answers it: the same account every time, counting the asks.
class CMGStoreTestCredentials final : public VXStoreCredentials {
public:
    explicit CMGStoreTestCredentials(IStoreAccount* pAccount) : VXStoreCredentials(pAccount) {}
    bool AskForLogin(CWString& strUserName, CWString& strPassword, const CWString& strMessage, EForgetPassword) override
    {
        // Returning true means that the user confirmed the dialog. This one never cancels, so only
        // the store's own limit can end the login loop.
        ++m_nAsked;
        m_strLastMessage = strMessage;
        strUserName = u"ann";
        strPassword = u"pw";
        return true;
    }
    int m_nAsked = 0;
    CWString m_strLastMessage;
};

TEST_F(MGStoreTest, TheLoginLoopShowsTheStoresReasonAndGivesUpAfterTenRefusals)
{
    m_fake.Answer("LoginUser", {"<ResultCode>UsernameOrPasswordInvalid</ResultCode>",
                                "<LoginUserResult>Wrong user name or password</LoginUserResult>"});
    CMGStoreTestCredentials refused(m_spStore->GetAccount());
    CWString strMessage;
    // The last two arguments are addresses passed as integers: the string that takes the message
    // and the credentials object to ask. The compiler cannot check their types, so they have to be
    // of exactly these types and live until the call returns.
    EXPECT_EQ(m_spStore->Login(1, 0, reinterpret_cast<intptr_t>(&strMessage), reinterpret_cast<intptr_t>(&refused)), 0);
    EXPECT_EQ(refused.m_nAsked, 11) << "ten attempts, and the eleventh answer is not tried";
    EXPECT_EQ(CallsOf("LoginUser"), 10U);
    EXPECT_EQ(refused.m_strLastMessage, CWString(u"Wrong user name or password"));
    EXPECT_EQ(strMessage, CWString(u"Wrong user name or password"));
    // With 0 as its first argument Login asks nobody and only reports the state: 0 here after the
    // refusals, 1 further down after the accepted login.
    EXPECT_EQ(m_spStore->Login(0, 0, 0, 0), 0);

    m_fake.Answer("LoginUser", {"<ResultCode>Success</ResultCode>", "<LoginUserResult>sess-1</LoginUserResult>"});
    CMGStoreTestCredentials accepted(m_spStore->GetAccount());
    // No string is passed for the message this time, and the login has to work without one.
    EXPECT_EQ(m_spStore->Login(1, 0, 0, reinterpret_cast<intptr_t>(&accepted)), 1);
    EXPECT_EQ(accepted.m_nAsked, 1);
    EXPECT_EQ(m_spStore->Login(0, 0, 0, 0), 1);
    EXPECT_EQ(m_spStore->GetCommerceProperties()->GetString(u"VXStore: Username"), CWString(u"ann"));
}

TEST_F(MGStoreTest, ADownloadWithoutAnAddressOrLicenceFailsWithItsOwnError)
{
    HVDB* pLibrary = m_spStore->GetLibrary();
    ASSERT_NE(pLibrary, nullptr);
    // The record starts without a Filename, which is why the first PreProcess reports the missing
    // address.
    CMediaFile* pRecord = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedTemporary);
    VXStoreAsset asset;
    asset.kind = kAssetWmaDownload;
    MGDownloadFile download(pRecord, m_spStore->GetAnchor(), asset);
    EXPECT_EQ(download.PreProcess(), MGDownloadFile::c_nMissingUrl);
    (void)pRecord->SetString(u"Filename", u"https://dl.example/101.wma", false);
    (void)pRecord->SetString(u"Name", u"Locked", false);
    // The same download object succeeds once the record has an address, so PreProcess reads the
    // record on each call and not just at construction. It also sets source and target, and the
    // lines below can use target only after it has succeeded.
    ASSERT_EQ(download.PreProcess(), 0);
    EXPECT_EQ(download.source, CWString(u"https://dl.example/101.wma"));
    std::filesystem::create_directories(std::filesystem::path(download.target.ToUtf8()).parent_path());
    // Takes the place of the transfer: PostProcess is called directly below, without a queue, and
    // finds this file at the target.
    std::ofstream(download.target.ToUtf8()) << "protected bytes";
    // No DRM component stores the pending licences of a protected file.
    m_fake.Answer("GetPendingLicenses", {"<ResultCode>Success</ResultCode>",
                                         "<GetPendingLicensesResult><string>lic</string></GetPendingLicensesResult>"});
    EXPECT_EQ(download.PostProcess(true), MGDownloadFile::c_nLicensingError);
    EXPECT_EQ(download.GetErrorText(101), CWString(u"Missing download URL"));
    EXPECT_EQ(download.GetErrorText(102), CWString(u"Licensing error (102)"));
    EXPECT_EQ(download.Finalize(1), 0);
}

} // namespace

namespace {

TEST_F(MGStoreTest, WhereTheStoreLivesComesFromItsSettingsWithTheNamespaceOnTheRootsHost)
{
    struct SCase {
        const char16_t* pszRoot;
        const char16_t* pszNamespace;
        const char16_t* pszClientId;
        const char16_t* pszWantNamespace;
        const char16_t* pszWantClientId;
    };
    // A namespace that is not set is built from the root: the host and port are kept, the trailing
    // slash goes, and the scheme becomes http even for an https root. In the last case a namespace
    // and a client id are given, and both are taken over unchanged.
    const SCase aCases[] = {
        {u"", u"", u"", u"", c_szMGDefaultClientId},
        {u"https://ws.giants.example.test/", u"", u"", u"http://ws.giants.example.test/Webservices/Serrano2",
         c_szMGDefaultClientId},
        {u"http://127.0.0.1:8123", u"", u"", u"http://127.0.0.1:8123/Webservices/Serrano2", c_szMGDefaultClientId},
        {u"https://ws.giants.example.test", u"http://ns.example.test/Webservices/Serrano2",
         u"11111111-2222-3333-4444-555555555555", u"http://ns.example.test/Webservices/Serrano2",
         u"11111111-2222-3333-4444-555555555555"},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(CWString(test.pszRoot).ToUtf8());
        CSettingsKey key;
        // Each pass writes all three settings before reading the configuration, so no case
        // inherits a value from the one before it.
        ASSERT_TRUE(key.Open(c_szMGSettingsKey, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(c_szMGServiceRootSetting, test.pszRoot));
        ASSERT_TRUE(key.WriteString(c_szMGNamespaceSetting, test.pszNamespace));
        ASSERT_TRUE(key.WriteString(c_szMGClientIdSetting, test.pszClientId));
        const SMGServiceConfig config = ReadMGServiceConfig();
        EXPECT_EQ(config.strServiceRoot, CWString(test.pszRoot));
        EXPECT_EQ(config.strNamespaceURI, CWString(test.pszWantNamespace));
        EXPECT_EQ(config.strSoftwareClientID, CWString(test.pszWantClientId));
        // The client id is a GUID in text form: 32 hexadecimal digits and 4 hyphens make 36
        // characters.
        EXPECT_EQ(config.strSoftwareClientID.GetLength(), 36);
    }
}

// The store's host as the background login tells it: the store's state, 0 while it runs.
class CMGNotedHost final : public IStoreHost {
public:
    bool OpenStoreLink(VXStore*, const VXStoreLink&) override { return false; }
    CHVDownloadQueue* GetDownloadQueue() override { return nullptr; }
    HWND GetMainWindow() override { return nullptr; }
    // Keeps the states in the order they arrive, so a test can compare the whole sequence and not
    // just the last one.
    void PostStoreNotification(intptr_t nState) override { m_anNoted.push_back(static_cast<int>(nState)); }

    std::vector<int> m_anNoted;
};

TEST_F(MGStoreTest, ABackgroundLoginTheStoreRefusesTurnsTheAutomaticLoginOffAndOneWithoutAnAnswerKeepsIt)
{
    std::string strBoxes;
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        strBoxes += CWString(request.m_strText.c_str()).ToUtf8() + "\n";
        return SMessageBoxAnswer();
    });
    // The order of the cases matters: an answer once set stays with the server, so the case
    // without an answer has to come before any LoginUser answer exists.
    const struct {
        const char* pszCase;
        std::vector<std::string> astrAnswer; // empty: the service has no answer (the first case)
        int nResult;
        bool bAutoLoginAfter;
    } aCases[] = {
        {"no answer", {}, 0, true},
        {"accepted", {"<ResultCode>Success</ResultCode>", "<LoginUserResult>sess-3</LoginUserResult>"}, 1, true},
        {"refused",
         {"<ResultCode>DisabledUserAccount</ResultCode>", "<LoginUserResult>Disabled</LoginUserResult>"},
         0,
         false},
    };
    ASSERT_TRUE(AttachUiThread());
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.pszCase);
        strBoxes.clear();
        if (!test.astrAnswer.empty())
            m_fake.Answer("LoginUser", test.astrAnswer);
        CMGNotedHost host;
        auto spStore = std::make_unique<MGStore>(&host, m_fake.Config());
        // The account is stored with the automatic login switched on before the background login
        // starts. Each pass sets it again, since a refusal switches it off.
        VXStoreCredentials(spStore->GetAccount()).SetCredentials(u"ann", u"pw", true);
        ECommBase* pCommerce = spStore->GetCommerce();
        ASSERT_TRUE(pCommerce->StartBackgroundLogin());
        (void)pCommerce->WaitForLogin();
        MSG msg;
        // The outcome of the login reaches this thread as messages. Only after the login has been
        // waited for and they are dispatched have the host, the stored flag and the message box
        // seen the result.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        // The host hears 0 first and then the result: 1 when accepted, and 0 both for a refusal
        // and for no answer. The number alone cannot tell those two apart; the stored flag and the
        // box do.
        EXPECT_EQ(host.m_anNoted, (std::vector<int>{0, test.nResult}));
        EXPECT_EQ(pCommerce->IsSignedIn(), test.nResult == 1);
        EXPECT_EQ(VXStoreCredentials(spStore->GetAccount()).GetAutoLogin(), test.bAutoLoginAfter);
        // The box belongs to the refusal alone, the one case that also switches the automatic
        // login off. Without an answer the buyer's stored account may still be right, so nothing
        // is said about it.
        EXPECT_EQ(strBoxes.find("did not accept the stored user name and password") != std::string::npos,
                  !test.bAutoLoginAfter)
            << strBoxes;
        // Each pass builds a store of its own, and its table thread is awaited before the end of
        // the pass destroys that store.
        spStore->GetAlbumTable().WaitForExit();
    }
    DetachUiThread();
}

} // namespace
