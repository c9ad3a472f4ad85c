// The Music Giants catalog, cart and licence operations on the loopback server: the data
// classes read from answers in any element order, arrays and nested records, the purchase's
// order (a missing or unknown result code is no Success), the licences kept out of the log,
// and nesting past the cap.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "MGFakeStore.h"
#include "store/giants/MGCatalog.h"
#include "support/HalvoraTest.h"
#include "system/log/DebugLog.h"
#include "system/log/LogCategories.h"

namespace {

// Checks what the Music Giants services send and what they read back, with the fake store on the
// loopback server playing the remote side. A test sets a canned answer for an operation, calls
// that operation on a service built from the store's Config(), then looks at the parsed record and
// often at the request body the store received. An answer stays under its operation name until the
// next Answer() for that name replaces it. The store shuffles only the top-level elements of an
// answer, so the order inside a nested record is the one written in the test's strings.
class MGCatalogTest : public CHalvoraTest {};

// Serves both as a child of an album's AudioTracks and as an item of a search result. The escaped
// ampersand has to come back as a plain one, and "True" with a capital has to read as true, while
// the genre answer further down uses the lower-case form.
constexpr char kMGCatalogTestTrack[] = "<MGAudioTrack><TrackName>Song &amp; Dance</TrackName><Price>0.99</Price>"
                                       "<ID>501</ID><DRMProtected>True</DRMProtected><AlbumID>77</AlbumID>"
                                       "</MGAudioTrack>";

TEST_F(MGCatalogTest, GetAlbumReadsTheAlbumWithItsTracksInAnyOrder)
{
    CMGFakeStore store;
    const MGCatalogService catalog(store.Config());
    // Price and AudioTracks stand before the album's own ID, so a reader that expects the ID first
    // fails here. The second track sits in an element named Other and still counts, which makes
    // two items: this array takes its children whatever they are called. "9x" must give 9, the
    // digits before the first other character.
    store.Answer("GetAlbum", {std::string("<GetAlbumResult><Price></Price><AudioTracks>") + kMGCatalogTestTrack +
                                  "<Other><ID>502</ID><Price>1.29</Price></Other></AudioTracks><ID>77</ID>"
                                  "<AlbumTitle>Night</AlbumTitle><ArtistID>9x</ArtistID></GetAlbumResult>",
                              "<ResultCode>Success</ResultCode>"});
    MGGetAlbumRequest request;
    request.albumID.Set(77);
    const auto spAlbum = catalog.GetAlbum(request);
    ASSERT_TRUE(spAlbum);
    EXPECT_TRUE(MGIsSuccess(spAlbum->resultCode));
    const MGAlbum& album = spAlbum->object.value;
    EXPECT_EQ(album.id.value, 77);
    EXPECT_EQ(album.artistID.value, 9);
    EXPECT_EQ(album.albumTitle.value, CWString(u"Night"));
    // An empty Price element counts as present with the value 0, while the missing StreetDate is
    // not present. Only bPresent tells these two apart, since an unread field also holds a default
    // value.
    EXPECT_TRUE(album.price.bPresent);
    EXPECT_EQ(album.price.value, 0.0f);
    EXPECT_FALSE(album.streetDate.bPresent);
    // The size is asserted, not just expected, because the lines below index items 0 and 1 and
    // would read past the end of a shorter array.
    ASSERT_EQ(album.audioTracks.items.size(), 2u);
    const MGAudioTrack& track = *album.audioTracks.items[0];
    EXPECT_EQ(track.trackName.value, CWString(u"Song & Dance"));
    EXPECT_EQ(track.price.value, 0.99f);
    EXPECT_TRUE(track.drmProtected.value);
    EXPECT_EQ(track.albumID.value, 77);
    EXPECT_EQ(album.audioTracks.items[1]->id.value, 502);
    EXPECT_EQ(album.audioTracks.items[1]->price.value, 1.29f);
    // The searched text runs from the opening to the closing tag of the method element, so it also
    // proves that nothing but the album ID was sent.
    EXPECT_NE(store.LastBody().find("<tns:GetAlbum xmlns:tns=\"" + std::string(kMGTestNamespace) +
                                    "\"><tns:AlbumID>77</tns:AlbumID></tns:GetAlbum>"),
              std::string::npos);

    // An album without its tracks, and an answer without the album at all.
    store.Answer("GetAlbum", {"<ResultCode>UnknownAlbum</ResultCode>", "<GetAlbumResult><ID>78</ID></GetAlbumResult>"});
    // The result code must be read even when it is not Success: UnknownAlbum gives 1. The numbers
    // belong to the operation, as NoTracksFound gives 2 for GetTracksByAlbum below.
    const auto spBare = catalog.GetAlbum(request);
    ASSERT_TRUE(spBare);
    EXPECT_EQ(spBare->resultCode.value, 1);
    EXPECT_FALSE(spBare->object.value.audioTracks.bPresent);
    EXPECT_TRUE(spBare->object.value.audioTracks.items.empty());
    store.Answer("GetAlbum", {"<ResultCode>UnknownAlbum</ResultCode>"});
    // The new answer has replaced the whole element list, so no album is left in it. The call
    // still returns a record, and only object.bPresent says that it holds no album; a null check
    // alone would miss this.
    const auto spNone = catalog.GetAlbum(request);
    ASSERT_TRUE(spNone);
    EXPECT_FALSE(spNone->object.bPresent);
}

// The blocks share one store but use different operation names, so their answers do not disturb
// each other. LastBody() shows only the newest request, so each check of a body has to come before
// the next call.
TEST_F(MGCatalogTest, ListOperationsSendTheirParametersAndReadTheirArrays)
{
    CMGFakeStore store;
    const MGCatalogService catalog(store.Config());
    const std::string strNs = kMGTestNamespace;

    store.Answer("GetTracksByAlbum", {"<ResultCode>NoTracksFound</ResultCode>"});
    MGGetTracksByAlbumRequest tracks;
    tracks.albumID.Set(5);
    const auto spTracks = catalog.GetTracksByAlbum(tracks);
    ASSERT_TRUE(spTracks);
    EXPECT_TRUE(spTracks->items.items.empty());
    // The number field carries whichever single value the operation answers with beside its list.
    // Here it is the result code, 2 for NoTracksFound; for GetAlbumsByGenre it is the page count,
    // 3.
    EXPECT_EQ(spTracks->number.value, 2);

    store.Answer("GetAlbumsByGenre",
                 {"<PageCount>3</PageCount>", "<GetAlbumsByGenreResult><MGAlbum><ID>1</ID></MGAlbum><MGAlbum><ID>2</ID>"
                                              "</MGAlbum></GetAlbumsByGenreResult>"});
    MGGetAlbumsByGenreRequest genre;
    genre.genreID.Set(12);
    const auto spGenre = catalog.GetAlbumsByGenre(genre);
    ASSERT_TRUE(spGenre);
    EXPECT_EQ(spGenre->number.value, 3);
    ASSERT_EQ(spGenre->items.items.size(), 2u);
    EXPECT_EQ(spGenre->items.items[1]->id.value, 2);
    EXPECT_NE(store.LastBody().find("<tns:GetAlbumsByGenre xmlns:tns=\"" + strNs +
                                    "\"><tns:GenreID>12</tns:GenreID></tns:GetAlbumsByGenre>"),
              std::string::npos);

    store.Answer("SearchTracks", {std::string("<SearchTracksResult>") + kMGCatalogTestTrack + "</SearchTracksResult>",
                                  "<PageCount>1</PageCount>", "<ResultCode>Success</ResultCode>"});
    MGSearchTracksRequest search;
    // The ampersand has to be escaped on the way out, or the request would not be well-formed XML.
    // The page size travels as its name, "Large", not as a number.
    search.keyword.Set(u"night & day");
    search.pageSize.Set(MGPageSize::Large);
    search.pageNumber.Set(1);
    const auto spSearch = catalog.SearchTracks(search);
    ASSERT_TRUE(spSearch);
    EXPECT_TRUE(MGIsSuccess(spSearch->resultCode));
    EXPECT_EQ(spSearch->pageCount.value, 1);
    ASSERT_EQ(spSearch->items.items.size(), 1u);
    EXPECT_NE(store.LastBody().find("<tns:Keyword>night &amp; day</tns:Keyword><tns:PageSize>Large</tns:PageSize>"
                                    "<tns:PageNumber>1</tns:PageNumber>"),
              std::string::npos);

    // Two traps are built into this film. The second artist has no ArtistRole, and the genre lists
    // its SubGenres before its own Name.
    store.Answer("GetFilmsByNewRelease",
                 {"<ResultCode>Success</ResultCode>",
                  "<GetFilmsByNewReleaseResult><MGFilm><FilmTitle>Storm</FilmTitle><FilmArtists><MGFilmArtist>"
                  "<ArtistRole><RoleName>Director</RoleName><ID>4</ID></ArtistRole><ArtistName>Ana</ArtistName>"
                  "</MGFilmArtist><MGFilmArtist><ArtistName>Bo</ArtistName></MGFilmArtist></FilmArtists><Genres>"
                  "<MGFilmGenre><SubGenres><MGFilmGenre><Name>Noir</Name></MGFilmGenre></SubGenres><Name>Drama"
                  "</Name></MGFilmGenre></Genres></MGFilm></GetFilmsByNewReleaseResult>"});
    MGGetFilmsByNewReleaseRequest films;
    films.daysTillRelease.Set(2000);
    films.pageSize.Set(MGPageSize::Medium);
    const auto spFilms = catalog.GetFilmsByNewRelease(films);
    ASSERT_TRUE(spFilms);
    ASSERT_EQ(spFilms->items.items.size(), 1u);
    const MGFilm& film = *spFilms->items.items[0];
    EXPECT_EQ(film.filmTitle.value, CWString(u"Storm"));
    ASSERT_EQ(film.filmArtists.items.size(), 2u);
    EXPECT_EQ(film.filmArtists.items[0]->artistRole.value.roleName.value, CWString(u"Director"));
    EXPECT_EQ(film.filmArtists.items[0]->artistRole.value.id.value, 4);
    // A missing nested record is marked as not present but its value still exists with empty
    // fields, so the role name can be read without a check first.
    EXPECT_FALSE(film.filmArtists.items[1]->artistRole.bPresent);
    EXPECT_TRUE(film.filmArtists.items[1]->artistRole.value.roleName.value.IsEmpty());
    ASSERT_EQ(film.genres.items.size(), 1u);
    // The inner genre's Name, "Noir", comes earlier in the text than the outer one. The outer
    // genre must take only its direct child, "Drama"; a search through all descendants would
    // return "Noir".
    EXPECT_EQ(film.genres.items[0]->name.value, CWString(u"Drama"));
    ASSERT_EQ(film.genres.items[0]->subGenres.items.size(), 1u);
    EXPECT_EQ(film.genres.items[0]->subGenres.items[0]->name.value, CWString(u"Noir"));
    EXPECT_NE(store.LastBody().find("<tns:DaysTillRelease>2000</tns:DaysTillRelease><tns:PageSize>Medium"
                                    "</tns:PageSize></tns:GetFilmsByNewRelease>"),
              std::string::npos);

    store.Answer("GetAudioGenres", {"<GetAudioGenresResult><MGAudioGenre><Name>Rock</Name><GenreID>3</GenreID><Styles>"
                                    "<MGStyle><StyleID>31</StyleID><Preferred>true</Preferred></MGStyle></Styles>"
                                    "</MGAudioGenre></GetAudioGenresResult>",
                                    "<ResultCode>NoGenresFound</ResultCode>"});
    const auto spGenres = catalog.GetAudioGenres();
    ASSERT_TRUE(spGenres);
    // NoGenresFound gives 1 although the answer holds a genre. The code and the list are read
    // independently, and neither empties the other.
    EXPECT_EQ(spGenres->number.value, 1);
    ASSERT_EQ(spGenres->items.items.size(), 1u);
    ASSERT_EQ(spGenres->items.items[0]->styles.items.size(), 1u);
    EXPECT_EQ(spGenres->items.items[0]->styles.items[0]->styleID.value, 31);
    EXPECT_TRUE(spGenres->items.items[0]->styles.items[0]->preferred.value);
}

TEST_F(MGCatalogTest, PurchaseReadsTheOrderAndOnlyTheSuccessCodeIsSuccess)
{
    CMGFakeStore store;
    const MGAccountService account(store.Config());
    // ArtistID and ArtistId differ only in case and hold 1 and 8. The artistId field must end up
    // with 8, so a lookup that ignores case and takes the first match would break the check below.
    const std::string strOrder =
        "<PurchaseShoppingCartResult><Cost>129</Cost><AlbumItemGroups><MGAlbumItemGroup><AlbumTitle>Night"
        "</AlbumTitle><ArtistID>1</ArtistID><ArtistId>8</ArtistId><Price>9.99</Price><AudioTracks>"
        "<MGPurchasedAudioTrack><TrackNumber>3</TrackNumber><DownloadUrl>https://dl.store.example/t/501"
        "</DownloadUrl><ItemDownloadState><TransactionItemGuid>g-1</TransactionItemGuid></ItemDownloadState>"
        "<LicenseData>lic</LicenseData></MGPurchasedAudioTrack></AudioTracks></MGAlbumItemGroup></AlbumItemGroups>"
        "<ItemGroups><MGItemGroup><Films><MGPurchasedFilm><Title>Storm</Title></MGPurchasedFilm></Films>"
        "</MGItemGroup></ItemGroups></PurchaseShoppingCartResult>";
    MGPurchaseShoppingCartRequest request;
    // Setting a field to an empty text is not the same as leaving it unset: the body check after
    // the loop wants an empty DrmMachineData element in the request.
    request.drmMachineData.Set(u"");
    request.machineID.Set(u"00-1a-2b-3c-4d-5e");
    request.generateLicenses.Set(true);
    // The order is the same complete one in every case, so only the code can decide. "success" in
    // lower case, the unknown "Approved" and a missing code must all fail, because taking any of
    // them for a success would treat an unconfirmed purchase as paid.
    const struct {
        const char* pszCode;
        bool bSuccess;
    } cases[] = {{"<ResultCode>Success</ResultCode>", true},
                 {"<ResultCode>EmptyShoppingCart</ResultCode>", false},
                 {"<ResultCode>success</ResultCode>", false},
                 {"<ResultCode>Approved</ResultCode>", false},
                 {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCode);
        store.Answer("PurchaseShoppingCart", {strOrder, c.pszCode});
        const auto spOrder = account.PurchaseShoppingCart(request, u"sess-42");
        ASSERT_TRUE(spOrder);
        EXPECT_EQ(MGIsSuccess(spOrder->resultCode), c.bSuccess);
        // The order is checked after a refused code too: reading the data does not depend on the
        // result, so callers have to test the code themselves before they use the order.
        const MGOrder& order = spOrder->object.value;
        EXPECT_EQ(order.cost.value, 129);
        ASSERT_EQ(order.albumItemGroups.items.size(), 1u);
        const MGAlbumItemGroup& group = *order.albumItemGroups.items[0];
        EXPECT_EQ(group.albumTitle.value, CWString(u"Night"));
        EXPECT_EQ(group.artistId.value, 8);
        EXPECT_EQ(group.price.value, 9.99f);
        ASSERT_EQ(group.audioTracks.items.size(), 1u);
        const MGPurchasedAudioTrack& track = *group.audioTracks.items[0];
        EXPECT_EQ(track.trackNumber.value, 3);
        EXPECT_EQ(track.downloadUrl.value, CWString(u"https://dl.store.example/t/501"));
        EXPECT_EQ(track.itemDownloadState.value.transactionItemGuid.value, CWString(u"g-1"));
        ASSERT_EQ(order.itemGroups.items.size(), 1u);
        ASSERT_EQ(order.itemGroups.items[0]->films.items.size(), 1u);
        EXPECT_EQ(order.itemGroups.items[0]->films.items[0]->title.value, CWString(u"Storm"));
    }
    EXPECT_EQ(store.Server().GetLastRequest().strPath, "/mgnv2/Partners_Dev/MGNWebservices2/AccountService.asmx");
    // The session is passed beside the request and not as one of its fields. It travels in the
    // envelope's header, which LastBody() includes when there is one.
    EXPECT_NE(store.LastBody().find("<SessionID>sess-42</SessionID>"), std::string::npos);
    EXPECT_NE(store.LastBody().find("<tns:DrmMachineData></tns:DrmMachineData><tns:MachineID>00-1a-2b-3c-4d-5e"
                                    "</tns:MachineID><tns:GenerateLicenses>true</tns:GenerateLicenses>"),
              std::string::npos);
    // The cart and its payment never go over plain http to another machine.
    EXPECT_FALSE(MGAccountService(store.Config("http://ws.store.example")).PurchaseShoppingCart(request, u"sess-42"));
}

TEST_F(MGCatalogTest, PendingLicencesAreTheStringChildrenAndStayOutOfTheLog)
{
    CMGFakeStore store;
    const MGLicensingService licensing(store.Config());
    // The element named other stands between the two licences and must be skipped. Unlike the
    // track array above, this list goes by element name and keeps the order of the answer.
    store.Answer("GetPendingLicenses", {"<NumberRemaining>4</NumberRemaining>",
                                        "<GetPendingLicensesResult><string>licence-one-secret</string><other>x</other>"
                                        "<string>licence-two-secret</string></GetPendingLicensesResult>",
                                        "<ResultCode>MustUpdateDrm</ResultCode>"});
    // Store logging has to be running before the call, or there would be nothing to search
    // afterwards.
    CDebugLog::Instance().SaveSettings(eLogStore, false, true);
    ASSERT_TRUE(CDebugLog::Instance().Start());
    MGGetPendingLicensesRequest request;
    request.clientMacAddress.Set(u"00-1a-2b-3c-4d-5e");
    const auto spResult = licensing.GetPendingLicenses(request, u"sess-secret-91");
    // Stopped before the first assertion on the result, because a failing ASSERT leaves the test
    // at once and would leave the log running.
    CDebugLog::Instance().Stop();
    ASSERT_TRUE(spResult);
    EXPECT_EQ(spResult->licenses, (std::vector<CWString>{u"licence-one-secret", u"licence-two-secret"}));
    EXPECT_EQ(spResult->numberRemaining.value, 4);
    EXPECT_EQ(spResult->resultCode.value, 2);
    EXPECT_EQ(store.Server().GetLastRequest().strPath, "/mgnv2/Partners_Dev/MGNWebservices2/LicensingService.asmx");
    EXPECT_NE(store.LastBody().find("<tns:GetPendingLicenses xmlns:tns=\"" + std::string(kMGTestNamespace) +
                                    "\"><tns:ClientMacAddress>00-1a-2b-3c-4d-5e</tns:ClientMacAddress>"),
              std::string::npos);

    std::ifstream file(GetLogFilePath().ToUtf8(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // Finding the operation's name proves that the call was logged at all. Without it the two
    // checks for absent secrets would also pass on an empty or missing file.
    EXPECT_NE(text.str().find("MGLicensingService::GetPendingLicenses"), std::string::npos);
    EXPECT_EQ(text.str().find("sess-secret-91"), std::string::npos);
    EXPECT_EQ(text.str().find("licence-one-secret"), std::string::npos);
}

TEST_F(MGCatalogTest, SubGenresPastTheNestingCapAreNotRead)
{
    CMGFakeStore store;
    const MGCatalogService catalog(store.Config());
    // Built from the inside out: 40 rounds around the leaf, plus the MGFilmGenre that the answer
    // adds, make 41 genres nested in each other.
    std::string strGenre = "<Name>leaf</Name>";
    for (int i = 0; i < 40; ++i)
        strGenre = "<Name>g</Name><SubGenres><MGFilmGenre>" + strGenre + "</MGFilmGenre></SubGenres>";
    store.Answer("GetFilm",
                 {"<GetFilmResult><Genres><MGFilmGenre>" + strGenre + "</MGFilmGenre></Genres></GetFilmResult>",
                  "<ResultCode>Success</ResultCode>"});
    const auto spFilm = catalog.GetFilm({});
    ASSERT_TRUE(spFilm);
    int nLevels = 0;
    const MGArray<MGFilmGenre>* pGenres = &spFilm->object.value.genres;
    // Follows the first genre of each level until a list is empty. The pointer refers into the
    // record that spFilm owns, so spFilm has to outlive the walk.
    while (!pGenres->items.empty()) {
        ++nLevels;
        pGenres = &pGenres->items[0]->subGenres;
    }
    // The genres read stop one short of the cap. The last list is present but empty, which shows
    // that the cap ended the reading: the leaf has no SubGenres element, so a walk that reached it
    // would end on a list that is not present.
    EXPECT_EQ(nLevels, c_nMGMaxNesting - 1);
    EXPECT_TRUE(pGenres->bPresent);
}

} // namespace
