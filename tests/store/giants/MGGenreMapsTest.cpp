// The Music Giants genre maps against the loopback server: loaded on the first lookup, top
// level only, loaded again while empty, and shared by two threads.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "MGFakeStore.h"
#include "store/giants/MGGenreMaps.h"
#include "support/HalvoraTest.h"

namespace {

// Each test starts its own fake store, builds a catalog service from that store's configuration
// and lays the genre maps over it. The lookups then turn ids into names and names into ids, and
// the server's request count shows how often they loaded the list. The GetAudioGenres answer has
// to be set before the lookup that needs it, since the lookup itself sends the request.
class MGGenreMapsTest : public CHalvoraTest {};

// The child elements come in both orders, and one genre nests a style with an id of its own. Jazz
// is listed as 7 and as 8: by id both are found, by name there is room for one.
constexpr char kMGGenreMapsTestList[] =
    "<GetAudioGenresResult><MGAudioGenre><GenreID>3</GenreID><Name>ROCK</Name><Styles><MGStyle><GenreID>31"
    "</GenreID><Name>Punk</Name></MGStyle></Styles></MGAudioGenre><MGAudioGenre><Name>Jazz</Name><GenreID>7"
    "</GenreID></MGAudioGenre><MGAudioGenre><GenreID>8</GenreID><Name>Jazz</Name></MGAudioGenre>"
    "</GetAudioGenresResult>";

TEST_F(MGGenreMapsTest, TheFirstLookupLoadsTheTopLevelGenres)
{
    CMGFakeStore store;
    const MGCatalogService catalog(store.Config());
    MGGenreMaps genres(catalog);
    store.Answer("GetAudioGenres", {kMGGenreMapsTestList, "<ResultCode>Success</ResultCode>"});
    EXPECT_EQ(genres.GetGenreName(u"3"), CWString(u"ROCK"));
    EXPECT_EQ(genres.GetGenreId(u"ROCK"), CWString(u"3"));
    EXPECT_EQ(genres.GetGenreId(u"Jazz"), CWString(u"8")) << "a later genre of the same name wins";
    EXPECT_EQ(genres.GetGenreName(u"7"), CWString(u"Jazz"));
    EXPECT_EQ(genres.GetGenreName(u"31"), CWString()) << "styles are no genres";
    EXPECT_EQ(genres.GetGenreId(u"rock"), CWString());
    // Hits and misses together cost one request. Once the maps hold genres, an unknown id such as
    // 31 does not start another load.
    EXPECT_EQ(store.Server().GetRequestCount(), 1);
}

TEST_F(MGGenreMapsTest, AFailedLoadLeavesTheMapsEmptyAndTheNextLookupAsksAgain)
{
    CMGFakeStore store;
    const MGCatalogService catalog(store.Config());
    MGGenreMaps genres(catalog);
    store.Answer("GetAudioGenres", {kMGGenreMapsTestList, "<ResultCode>NoGenresFound</ResultCode>"});
    EXPECT_EQ(genres.GetGenreName(u"3"), CWString());
    store.Answer("GetAudioGenres", {kMGGenreMapsTestList});
    EXPECT_EQ(genres.GetGenreName(u"3"), CWString()) << "no result code is no success";
    store.Answer("GetAudioGenres", {kMGGenreMapsTestList, "<ResultCode>Success</ResultCode>"});
    EXPECT_EQ(genres.GetGenreName(u"3"), CWString(u"ROCK"));
    // One request for each lookup: the first two left the maps empty, so the lookup after each had
    // to ask again.
    EXPECT_EQ(store.Server().GetRequestCount(), 3);
}

TEST_F(MGGenreMapsTest, TwoThreadsShareTheMaps)
{
    CMGFakeStore store;
    const MGCatalogService catalog(store.Config());
    MGGenreMaps genres(catalog);
    store.Answer("GetAudioGenres", {kMGGenreMapsTestList, "<ResultCode>Success</ResultCode>"});
    CWString strFromThread;
    std::thread other([&] { strFromThread = genres.GetGenreId(u"ROCK"); });
    const CWString strHere = genres.GetGenreName(u"7");
    // The other thread writes strFromThread without a lock, so it may be read only after the join.
    other.join();
    EXPECT_EQ(strFromThread, CWString(u"3"));
    EXPECT_EQ(strHere, CWString(u"Jazz"));
}

} // namespace
