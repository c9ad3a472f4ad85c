// A store's pages against a store that answers from a script: the navigator's history and page
// cache, the content threads' results reaching the page on the UI thread, and the templates:
// their counts, loops, list tokens, drawinfo and theme, with catalog texts kept as text and
// non-Latin names kept as written.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "store/framework/StoreFields.h"
#include "store/framework/WebStores.h"
#include "store/pages/StoreEditorialCache.h"
#include "store/pages/StoreNavigator.h"
#include "store/pages/StoreTemplate.h"
#include "support/HalvoraTest.h"
#include "system/files/TextFile.h"
#include "system/folders/Folders.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"

namespace {

// Answers each query type with the tracks named for it, made in its catalog database.
class CScriptedStore final : public WebStore {
public:
    // The name given here is the one page titles carry: a loaded home page is titled "Scripted:
    // Home".
    CScriptedStore() : WebStore(nullptr, u"Scripted") {}
    // Clears the page state while the object is still whole. By the time the base destructor runs,
    // the script members and the RunQuery override are already gone.
    ~CScriptedStore() override { SetPageState(nullptr); }

    bool HasStoreDatabase() override { return true; }

    // Stands in for the store's server. It creates records in the catalog database and hands back
    // only their keys. It returns 0 on every path, so a type without a script gives an answer with
    // no rows, not an error.
    int RunQuery(VXStoreQuery& query, CMediaInfoArray& aResults) override
    {
        // Counted before the type is looked at, so an album query raises both counters.
        ++m_nQueries;
        HVDB* pCatalog = GetStoreDatabase(true);
        // Albums are made from m_nAlbums, not from m_tracks, so an m_tracks entry under this type
        // would never be read.
        if (query.type == kEditorialAlbumQuery) {
            ++m_nAlbumQueries;
            AnswerAlbums(*pCatalog, aResults);
            return 0;
        }
        // Pages ask on several threads at once: the script is only read.
        const auto it = m_tracks.find(query.type);
        if (it == m_tracks.end())
            return 0;
        // Each name gives one record whose track id is "T" plus the name, so "one" gets "Tone".
        // The artist holds markup on purpose, for the escaping test.
        for (const std::string& strName : it->second) {
            CMediaFile* pRecord = pCatalog->GetFileMap()->CreateFile(kSourceLibrary, kSavedStoreTrack);
            (void)pRecord->SetString(u"Name", CWString::FromUtf8(strName), false);
            (void)pRecord->SetString(u"Artist", u"Band <b>", false);
            (void)pRecord->SetString(kStoreFieldTrackId, CWString::FromUtf8("T" + strName), false);
            aResults.Append(pRecord->GetKey());
        }
        return 0;
    }

    // Album i is by artist i / 2 (its id too); the named ones are explicit.
    void AnswerAlbums(HVDB& catalog, CMediaInfoArray& aResults)
    {
        // Album 3, for example, becomes "Album 3" by "Artist 1", with artist id "1" and album id
        // "A3". Albums 2 and 3 share an artist, which the one-album-per-artist checks rely on.
        for (int i = 0; i < m_nAlbums; ++i) {
            CMediaFile* pRecord = catalog.GetFileMap()->CreateFile(kSourceLibrary, kSavedStoreTrack);
            const std::string strName = "Album " + std::to_string(i);
            (void)pRecord->SetString(u"Album", CWString::FromUtf8(strName), false);
            (void)pRecord->SetString(u"Artist", CWString::FromUtf8("Artist " + std::to_string(i / 2)), false);
            (void)pRecord->SetString(kStoreFieldArtistId, CWString::FromUtf8(std::to_string(i / 2)), false);
            (void)pRecord->SetString(kStoreFieldAlbumId, CWString::FromUtf8("A" + std::to_string(i)), false);
            if (m_explicitAlbums.count(i))
                (void)pRecord->SetString(u"Access Rating", u"Explicit", false);
            aResults.Append(pRecord->GetKey());
        }
    }

    static constexpr int kEditorialAlbumQuery = 8;
    // Track names by query type: the tests use 1 for a search page and 4 for the home page's top
    // songs. Fill it before the load that reads it, as the content threads read it without a lock.
    std::map<int, std::vector<std::string>> m_tracks;
    // Atomic because RunQuery raises it on content threads while the test reads it on its own.
    std::atomic<int> m_nQueries{0};
    std::atomic<int> m_nAlbumQueries{0};
    int m_nAlbums = 0;
    std::set<int> m_explicitAlbums;
};

// Counts the navigator's notifications. Its members are plain, without a lock, so it counts
// correctly only when called on the thread that reads it.
class CCountingListener final : public IStoreContentListener {
public:
    void OnContentChanged(VXStoreContentInformation* pContent) override
    {
        ++m_nCalls;
        m_pLast = pContent;
    }
    int m_nCalls = 0;
    VXStoreContentInformation* m_pLast = nullptr;
};

class StorePagesTest : public CHalvoraTest {
protected:
    // The notification window has to exist before a test starts a load, since thread results
    // arrive as messages that LoadFully then dispatches on this thread.
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CThreadNotificationWindow::EnsureCreated();
    }

    // Runs the UI thread's messages until the content's threads have all reported.
    static void LoadFully(VXStoreContentInformation& content)
    {
        MSG msg{};
        // Both conditions matter: a page may count as loaded while a thread still has to report.
        // Content that is already finished skips the loop, which matters because GetMessageW
        // blocks when no message is waiting.
        while (!content.IsLoaded() || content.HasThreads()) {
            // GetMessageW returns 0 for a quit message and -1 on an error; either would otherwise
            // keep the loop going. A failed ASSERT leaves only this helper, and the calling test
            // runs on.
            ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
            (void)DispatchMessageW(&msg);
        }
    }

    // Every call writes to the same "test" page of the store, so a template lasts only until the
    // next call.
    CWString WriteTemplate(const std::string& strText)
    {
        CWString strPath;
        m_store.GetWebPagePath(strPath, u"test");
        std::filesystem::create_directories(std::filesystem::path(strPath.ToUtf8()).parent_path());
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before anyone reads it.
        std::ofstream(strPath.ToUtf8()) << strText;
        return strPath;
    }

    // Takes the whole way a page goes: the template is written to disk, RenderStorePage turns it
    // into a page and returns where that is, and the text is read back from there. The content may
    // be one that was never loaded.
    std::string Render(VXStoreContentInformation& content, const std::string& strTemplate)
    {
        const CWString strPage = RenderStorePage(content, WriteTemplate(strTemplate));
        return LoadTextFromFileOrUrl(strPage).ToUtf8();
    }

    // Each test gets a new fixture and so a new store with its counters at 0. Navigators, contents
    // and caches that are locals of a test point to it and are destroyed before it.
    CScriptedStore m_store;
};

TEST_F(StorePagesTest, TheNavigatorDropsForwardHistoryAndShowsAFinishedPageFromItsCache)
{
    VXStoreNavigator navigator(&m_store);
    CCountingListener listener;
    navigator.SetListener(&listener);
    EXPECT_EQ(navigator.GetCurrentLink().kind, kStoreLinkHome);
    for (const char16_t* pszText : {u"A", u"B", u"C"})
        navigator.Navigate(VXStoreLink(kStoreLinkSearch, 0, pszText));
    // The history is now Home, A, B, C with C at index 3, so this goes back to B at index 2.
    ASSERT_TRUE(navigator.MoveTo(navigator.GetCurrentIndex() - 1));
    // D replaces C, the only entry after B: Home, A, B, D, which makes four entries and not five.
    navigator.Navigate(VXStoreLink(kStoreLinkSearch, 0, u"D"));
    ASSERT_EQ(navigator.GetHistoryCount(), 4);
    EXPECT_EQ(navigator.GetCurrentLink().text, u"D");
    ASSERT_TRUE(navigator.MoveTo(2));
    EXPECT_EQ(navigator.GetCurrentLink().text, u"B");
    // Four entries have the indices 0 to 3. The refused move must also leave the position alone,
    // which the check for index 2 further down confirms.
    EXPECT_FALSE(navigator.MoveTo(4));
    // A history entry shown again is not recorded again.
    navigator.SetReplaying(true);
    navigator.Navigate(VXStoreLink(kStoreLinkSearch, 0, u"B"));
    navigator.SetReplaying(false);
    EXPECT_EQ(navigator.GetHistoryCount(), 4);
    EXPECT_EQ(navigator.GetCurrentIndex(), 2);

    // The script can be filled this late because Navigate and MoveTo only change the history. The
    // query count of 1 after OpenCurrent shows that none of the earlier steps asked the store.
    m_store.m_tracks[1] = {"one", "two"};
    navigator.OpenCurrent(CWString());
    LoadFully(*navigator.GetCurrentContent());
    EXPECT_EQ(navigator.GetCurrentContent()->Tracks().GetCount(), 2);
    EXPECT_EQ(m_store.m_nQueries.load(), 1);
    // Opening D sends the second query and moves the finished page for B into the cache.
    ASSERT_TRUE(navigator.MoveTo(3));
    navigator.OpenCurrent(CWString());
    LoadFully(*navigator.GetCurrentContent());
    ASSERT_TRUE(navigator.MoveTo(2));
    // No messages are dispatched after this point until the checks are done, so the cached page
    // must be complete, and the listener told exactly once, by the time OpenCurrent returns.
    const int nCalls = listener.m_nCalls;
    navigator.OpenCurrent(CWString());
    EXPECT_EQ(m_store.m_nQueries.load(), 2) << "the cached page was asked for again";
    EXPECT_EQ(listener.m_nCalls, nCalls + 1);
    EXPECT_EQ(navigator.GetCurrentContent()->Tracks().GetCount(), 2);

    // A page that differs only in its page number is a page of its own.
    VXStoreLink other(kStoreLinkSearch, 1, u"B");
    navigator.Navigate(other);
    navigator.OpenCurrent(CWString());
    LoadFully(*navigator.GetCurrentContent());
    // Had the cache compared only the kind and the text, the page for B would have been found and
    // the count would have stayed at 2.
    EXPECT_EQ(m_store.m_nQueries.load(), 3);
    // The listener is declared after the navigator and is destroyed first, so it is detached
    // before its lifetime ends.
    navigator.SetListener(nullptr);
}

TEST_F(StorePagesTest, ALibrarySwitchLetsGoOfTheStoresLoadedPages)
{
    // This navigator is kept with the store, where OnStoreEvent can reach it. The other tests use
    // a local one that the store does not look after.
    VXStoreNavigator* pNavigator = GetStoreNavigator(m_store, true);
    ASSERT_NE(pNavigator, nullptr);
    for (const char16_t* pszWords : {u"one", u"two"}) {
        pNavigator->Navigate(VXStoreLink(kStoreLinkSearch, 0, pszWords));
        pNavigator->OpenCurrent(CWString());
        LoadFully(*pNavigator->GetCurrentContent());
    }
    // Opening "two" put the finished page "one" into the cache. The current page is held apart and
    // is not counted.
    ASSERT_EQ(pNavigator->GetCachedCount(), 1);
    m_store.OnStoreEvent(kStoreEventToolsStopped, 0, 0, 0, CWString(), CWString());
    EXPECT_EQ(pNavigator->GetCurrentContent(), nullptr);
    EXPECT_EQ(pNavigator->GetCachedCount(), 0);
    // The three entries are Home, "one" and "two".
    EXPECT_EQ(pNavigator->GetHistoryCount(), 3) << "the history is the user's way back";
}

TEST_F(StorePagesTest, TheCacheKeepsTheTwentyNewestFinishedPages)
{
    VXStoreNavigator navigator(&m_store);
    // One page more than the cache holds. Home is history entry 0, so the page named n sits at
    // entry n + 1.
    for (int i = 0; i < VXStoreNavigator::c_nCachedPages + 1; ++i) {
        navigator.Navigate(VXStoreLink(kStoreLinkSearch, 0, CWString::FromUtf8(std::to_string(i))));
        navigator.OpenCurrent(CWString());
        LoadFully(*navigator.GetCurrentContent());
    }
    // Opening another page pushes the last numbered page into the cache, which then has one too
    // many and drops page "0".
    navigator.Navigate(VXStoreLink(kStoreLinkHome, 0, CWString()));
    navigator.OpenCurrent(CWString());
    EXPECT_EQ(navigator.GetCachedCount(), VXStoreNavigator::c_nCachedPages);
    const int nQueries = m_store.m_nQueries.load();
    // The home page's thread has not reported yet: leaving it does not keep it.
    ASSERT_TRUE(navigator.MoveTo(1));
    navigator.OpenCurrent(CWString());
    LoadFully(*navigator.GetCurrentContent());
    const int nAfterOldest = m_store.m_nQueries.load();
    EXPECT_GT(nAfterOldest, nQueries) << "the oldest page should have left the cache";
    // Entry 10 is page "9", recent enough to be still in the cache. There is no LoadFully here, as
    // a cached page needs no thread.
    ASSERT_TRUE(navigator.MoveTo(10));
    navigator.OpenCurrent(CWString());
    EXPECT_EQ(m_store.m_nQueries.load(), nAfterOldest) << "a cached page was asked for again";
}

TEST_F(StorePagesTest, TemplatesCountLoopAndNameTheListsEntriesInAnyLetterCase)
{
    m_store.m_tracks[4] = {"Første", "Second"};
    VXStoreContentInformation content(&m_store, nullptr);
    // Before any load the counts are 0 rather than unknown tokens. A template without a head gets
    // the charset tag put in front of its text.
    EXPECT_EQ(Render(content, "[FeaturedAlbumCount]|[TopSongCount]"), "<meta charset=\"utf-8\">0|0");
    content.Load(VXStoreLink(kStoreLinkHome, 0, CWString()));
    LoadFully(content);
    struct SCase {
        const char* szTemplate;
        const char* szPage;
    };
    // The upper bound of a loop is included: two songs give 2-1 = 1, so the body runs for 0 and 1,
    // joined by a line break with none after the last. No albums give 0-1 = -1 and no pass at all,
    // and a loop without an upper bound also yields nothing. Indices start at 0, but
    // TrackNameWithIndex shows them from 1.
    const SCase aCases[] = {
        {"<head></head>[TopSongCount]", "<head><meta charset=\"utf-8\"></head>2"},
        {"[TopSong.TrackNameWithIndex(0)]", "1. Første"},
        {"[topsong.TRACKNAME(1)]", "Second"},
        {"[FeaturedPlaylist.LinkURL(99)]", ""},
        {"[TopSong.TrackPlayLink(5)]", ""},
        {"[TopSong.ArtistLink(0)]", "vxstore://command?type=nonav"},
        // A property the list lacks: empty for a top song, the address that does nothing elsewhere.
        {"[TopSong.AlbumName(0)][TopSong.Bogus(0)]", ""},
        {"[AlbumImageURL]", "vxstore://command?type=nonav"},
        {"[ArtistLinkWiki]", "https://en.wikipedia.org/wiki/Special:Search?search=&amp;go=Go"},
        {"[ArtistLinkAmazon]", "https://www.amazon.com/s/ref=nb_ss_gw?url=search-alias%3Dpopular&amp;field-keywords="},
        {"[Unknown.Token]", "[Unknown.Token]"},
        {"<!-- begin: loop(i,0,[TopSongCount]-1) -->\n<[i]:[TopSong.TrackName([i])]>\n<!-- end: loop -->",
         "<0:Første>\r\n<1:Second>"},
        {"a<!-- begin: loop(i,0,[PopularAlbumCount]-1) -->\nX\n<!-- end: loop -->b", "ab"},
        {"<!-- begin: loop(i,0) -->\nX\n<!-- end: loop -->", ""},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.szTemplate);
        std::string strPage = Render(content, test.szTemplate);
        const std::string strMeta = "<meta charset=\"utf-8\">";
        // Drops the charset tag that stands in front of every headless page, so the table need not
        // repeat it. The case that expects a head keeps it, as the tag's place is what it checks.
        if (strPage.starts_with(strMeta) && !std::string(test.szPage).starts_with("<head>"))
            strPage.erase(0, strMeta.size());
        EXPECT_EQ(strPage, test.szPage);
    }
}

TEST_F(StorePagesTest, CatalogTextsRenderAsTextAndALoopOfTenMillionIsCut)
{
    // The artist needs no script of its own: RunQuery gives every track the artist "Band <b>".
    m_store.m_tracks[4] = {"<script>alert(1)</script>"};
    VXStoreContentInformation content(&m_store, nullptr);
    content.Load(VXStoreLink(kStoreLinkHome, 0, CWString()));
    LoadFully(content);
    const std::string strPage = Render(content, "<p>[TopSong.TrackName(0)] [TopSong.ArtistName(0)]</p>");
    EXPECT_EQ(strPage.find("<script>"), std::string::npos) << strPage;
    EXPECT_NE(strPage.find("&lt;script&gt;alert(1)&lt;/script&gt; Band &lt;b&gt;"), std::string::npos) << strPage;

    const std::string strLoop = Render(content, "<!-- begin: loop(i,0,10000000) -->\n.\n<!-- end: loop -->");
    // The loop asks for 10,000,001 passes. Each pass writes one dot and nothing else on the page
    // contains one, so the dots count the passes.
    EXPECT_EQ(std::count(strLoop.begin(), strLoop.end(), '.'), c_nMaxLoopIterations);
}

TEST_F(StorePagesTest, DrawInfoPairsAndTheThemeOfTheStyleSheetLink)
{
    VXStoreContentInformation content(&m_store, nullptr);
    (void)Render(content, "<!-- BEGIN: DRAWINFO -->\n<!-- Height: 220 -->\n<!-- Width: -->\n<!-- end: drawinfo -->");
    // Rendering is what fills the draw info, so no load is needed. A name without a value, like
    // Width, makes no property at all rather than an empty one.
    EXPECT_EQ(content.DrawInfo().GetString(u"Height"), u"220");
    EXPECT_FALSE(content.DrawInfo().HasProperty(u"Width"));

    const std::string strLink =
        "<!-- Begin: Stylesheet Link --><link href=\"Themes/Dark.css\"><!-- End: Stylesheet Link -->";
    // Light appears nowhere in the template, so it can only come from the theme name. The second
    // rendering shows that a changed theme takes effect on the same content.
    content.SetThemeName(u"Light");
    EXPECT_NE(Render(content, strLink).find("Themes/Light.css"), std::string::npos);
    content.SetThemeName(u"Dark");
    EXPECT_NE(Render(content, strLink).find("Themes/Dark.css"), std::string::npos);
}

TEST_F(StorePagesTest, ASecondLoadStopsTheFirstLoadsThreadsAndNoneOfTheirResultsReachThePage)
{
    m_store.m_tracks[1] = {"old"};
    m_store.m_tracks[4] = {"new", "newer"};
    VXStoreContentInformation content(&m_store, nullptr);
    // No messages are dispatched between the two loads, so whatever the search has already
    // reported is still waiting when the second load begins.
    content.Load(VXStoreLink(kStoreLinkSearch, 0, u"x"));
    content.Load(VXStoreLink(kStoreLinkHome, 0, CWString()));
    LoadFully(content);
    // The search has one track and the home page two, so a result that slipped through would show
    // up as a different count.
    EXPECT_EQ(content.Tracks().GetCount(), 2);
    EXPECT_EQ(content.GetTitle(), u"Scripted: Home");
    // An account page other than the history starts nothing.
    content.Load(VXStoreLink(kStoreLinkAccount, 1, CWString()));
    EXPECT_TRUE(content.IsLoaded());
    EXPECT_FALSE(content.HasThreads());
}

// The answer has 60 albums by 30 artists, two of them explicit; after the first 20 the rest is
// the pool (38 albums, 20 artists) that tops up the playlist sections (no playlist files here),
// one album per artist, each album offered once.
TEST_F(StorePagesTest, TheHomePagesAlbumSectionsAreBuiltOnceFromTheAnswerWithoutExplicitAlbums)
{
    m_store.m_nAlbums = 60;
    // Both fall to artists with a second album, 2 and 40, so no artist disappears with them.
    m_store.m_explicitAlbums = {3, 41};
    m_store.DeclareCatalogFields(*m_store.GetStoreDatabase(true), false);
    VXStoreContentInformation content(&m_store, nullptr);
    content.Load(VXStoreLink(kStoreLinkHome, 0, CWString()));
    LoadFully(content);
    EXPECT_EQ(m_store.m_nAlbumQueries.load(), 1);
    ASSERT_EQ(content.GetSectionCount(eSectionPopularAlbums), 58);
    const CMediaInfoArray& popular = *content.GetSectionList(eSectionPopularAlbums);
    for (int i = 0; i < popular.GetCount(); ++i)
        EXPECT_NE(popular.GetFieldByNameAt(i, u"Access Rating"), u"Explicit") << i;

    // Album names are collected across all three sections, artists anew for each. An artist may
    // therefore appear in several sections, but an album in only one.
    std::set<CWString> setTaken;
    for (const int nSection : {eSectionNewReleases, eSectionFeaturedAlbums, eSectionFeaturedArtists}) {
        const CMediaInfoArray* pList = content.GetSectionList(nSection);
        // A section that ends up empty, as the featured artists do here, still has a list.
        ASSERT_NE(pList, nullptr);
        std::set<CWString> setArtists;
        for (int i = 0; i < pList->GetCount(); ++i) {
            EXPECT_TRUE(setArtists.insert(pList->GetFieldByNameAt(i, kStoreFieldArtistId)).second);
            EXPECT_TRUE(setTaken.insert(pList->GetFieldByNameAt(i, u"Album")).second) << "offered twice";
            EXPECT_NE(pList->GetFieldByNameAt(i, u"Access Rating"), u"Explicit");
        }
    }
    // The first 20 allowed albums are 0 to 20 without 3, which leaves 21 to 59 without 41, by
    // artists 10 to 29. New releases take one album from each of these 20 artists. Artists 10 and
    // 20 then have none left, so featured albums get 18, and nothing remains for the featured
    // artists.
    EXPECT_EQ(content.GetSectionCount(eSectionNewReleases), 20);
    EXPECT_EQ(content.GetSectionCount(eSectionFeaturedAlbums), 18);
    EXPECT_EQ(content.GetSectionCount(eSectionFeaturedArtists), 0);

    // A second page asks the cache, not the store.
    VXStoreContentInformation again(&m_store, nullptr);
    again.Load(VXStoreLink(kStoreLinkHome, 0, CWString()));
    LoadFully(again);
    EXPECT_EQ(m_store.m_nAlbumQueries.load(), 1);
    CMediaInfoArray list(m_store.GetStoreDatabase(true));
    // Passing false does not create a cache, so a result here shows that loading the home page
    // made one and left it with the store.
    ASSERT_NE(GetStoreEditorialCache(m_store, false), nullptr);
    EXPECT_TRUE(GetStoreEditorialCache(m_store, false)->GetSection(list, kEditorialNewReleases, CWString(), nullptr));
    EXPECT_EQ(m_store.m_nAlbumQueries.load(), 1);
    EXPECT_EQ(list.GetCount(), 20);
}

TEST_F(StorePagesTest, ACancelledEditorialBuildKeepsNothingAndTheNextAskerBuildsAgain)
{
    m_store.m_nAlbums = 5;
    VXStoreEditorialCache cache(&m_store);
    CMediaInfoArray list(m_store.GetStoreDatabase(true));
    // Set before the call, yet the query is still sent, as the count of 1 shows. The cancellation
    // makes the call return false and its answer is not kept.
    const std::atomic<int> nCancelled{1};
    EXPECT_FALSE(cache.GetSection(list, kEditorialPopularAlbums, u"Jazz", &nCancelled));
    EXPECT_EQ(m_store.m_nAlbumQueries.load(), 1);
    EXPECT_TRUE(cache.GetSection(list, kEditorialPopularAlbums, u"Jazz", nullptr));
    EXPECT_EQ(m_store.m_nAlbumQueries.load(), 2);
    // Five and not ten: nothing from the cancelled answer is left in the list.
    EXPECT_EQ(list.GetCount(), 5);
    // Each genre is a section of its own; the missing playlist leaves its section to the pool.
    EXPECT_FALSE(cache.GetSection(list, kEditorialFeaturedAlbums, u"Jazz", nullptr));
    // A section without its playlist returns false without asking the store for albums.
    EXPECT_EQ(m_store.m_nAlbumQueries.load(), 2);
    EXPECT_TRUE(cache.GetSection(list, kEditorialPopularAlbums, CWString(), nullptr));
    EXPECT_EQ(m_store.m_nAlbumQueries.load(), 3);
    EXPECT_EQ(cache.GetPlaylistPath(kEditorialFeaturedAlbums), cache.GetFolder() + u"Featured Albums.mpl");
}

// A short answer takes the catalog's own albums of the genre, as many as there are, and none of
// its tracks or of the answers' temporary records.
TEST_F(StorePagesTest, AShortAnswerIsToppedUpWithTheCatalogsOwnAlbumsOfTheGenre)
{
    HVDB* pCatalog = m_store.GetStoreDatabase(true);
    m_store.DeclareCatalogFields(*pCatalog, false);
    // These records are saved as part of the library, unlike the store tracks that RunQuery
    // creates. An empty track id marks a record as the album itself.
    const auto fnRecord = [&](const char16_t* pszAlbumId, const char16_t* pszTrackId, const char16_t* pszGenre) {
        CMediaFile* pRecord = pCatalog->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        (void)pRecord->SetString(kStoreFieldAlbumId, pszAlbumId, false);
        (void)pRecord->SetString(kStoreFieldTrackId, pszTrackId, false);
        (void)pRecord->SetString(u"Genre", pszGenre, false);
        return pRecord->GetKey();
    };
    const int nJazz = fnRecord(u"C1", u"", u"Jazz");
    const int nJazzToo = fnRecord(u"C2", u"", u"Jazz");
    (void)fnRecord(u"C3", u"", u"Folk");
    (void)fnRecord(u"C1", u"T9", u"Jazz");
    m_store.m_nAlbums = 1;
    VXStoreEditorialCache cache(&m_store);
    CMediaInfoArray list(pCatalog);
    ASSERT_TRUE(cache.GetSection(list, kEditorialPopularAlbums, u"Jazz", nullptr));
    // One album from the answer plus C1 and C2. C3 has another genre, and the second C1 record has
    // a track id and so is a track.
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetFieldByNameAt(0, u"Album"), u"Album 0") << "the answer comes first";
    EXPECT_TRUE(list.FindKey(nJazz) > 0 && list.FindKey(nJazzToo) > 0);
}

} // namespace

namespace {

// An album page of any store, handed every catalog record of its album by the panes.
TEST_F(StorePagesTest, AnAlbumPageTakesEachAlbumOnceByItsOwnRecord)
{
    HVDB* pCatalog = m_store.GetStoreDatabase(true);
    DeclareCatalogStoreFields(*pCatalog, false);
    CMediaInfoArray records(pCatalog);
    // Adds the record to the list that the link will carry and returns it, so the test can later
    // compare records by identity.
    const auto fnAdd = [&](const char16_t* pszAlbumId, const char16_t* pszTrackId, const char16_t* pszTracks) {
        CMediaFile* pRecord = pCatalog->GetFileMap()->CreateFile(kSourceLibrary, kSavedStoreTrack);
        (void)pRecord->SetString(kStoreFieldAlbumId, pszAlbumId, false);
        (void)pRecord->SetString(kStoreFieldTrackId, pszTrackId, false);
        (void)pRecord->SetString(u"Store Field: Number Of Tracks", pszTracks, false);
        records.Append(pRecord->GetKey());
        return pRecord;
    };
    // The album's tracks come first, as the panes list them; the album's own record after them.
    (void)fnAdd(u"501", u"601", u"");
    (void)fnAdd(u"501", u"602", u"");
    CMediaFile* pAlbum = fnAdd(u"501", u"", u"2");
    CMediaFile* pOther = fnAdd(u"502", u"", u"3");
    VXStoreLink link(kStoreLinkKindAlbum, 2, CWString());
    link.albumId = u"501";
    // The link carries the records as text made from their keys, in the order they were added.
    link.fileKeys = records.SaveListToText();
    VXStoreContentInformation content(&m_store, nullptr);
    content.Load(link);
    LoadFully(content);
    std::vector<CMediaFile*> apAlbums;
    for (int i = 0; i < content.Albums().GetCount(); ++i)
        apAlbums.push_back(content.Albums().GetFileAt(i));
    // Four records become two albums. Comparing pointers shows that 501 is represented by its own
    // record, the third in the list, and not by the track that came first.
    EXPECT_EQ(apAlbums, (std::vector<CMediaFile*>{pAlbum, pOther}));

    // The artist links' "AMG" entry is the product's web lookup of the album, when it has one.
    (void)pAlbum->SetString(u"Artist", u"Ann & Bob", false);
    EXPECT_NE(Render(content, "[ArtistLinks]").find("<a href=\"vxstore://command?type=nonav\" title=\"AMG\""),
              std::string::npos);
    // The product definition is shared beyond this test. The destructor resets it even when the
    // ASSERT below returns early, so later tests do not see the lookup address.
    struct SProductReset {
        ~SProductReset() { CToolsModule::ResetForTests(); }
    } reset;
    ASSERT_TRUE(GetProductInfo(1)->LoadText(
        u"<ProductDefinition version=\"1\"><Strings><String id=\"2\">https://lookup.example/?p=1</String></Strings>"
        u"</ProductDefinition>"));
    const std::string strLinks = Render(content, "[ArtistLinks]");
    // The fields are percent-encoded as a whole into the one command parameter, so the equals sign
    // after Artist becomes %3d. Album and Title are empty because only Artist was set. The
    // ampersand before command belongs to the address itself and is written as &amp; inside the
    // attribute.
    EXPECT_NE(strLinks.find(
                  "<a href=\"https://lookup.example/?p=1&amp;command=Artist%3dAnn%20%26%20Bob%26Album%3d%26Title%3d\""
                  " title=\"AMG\""),
              std::string::npos);
}

// The shipped templates ask each list only for properties it carries: another one renders as
// nothing, a dead link on the page.
TEST_F(StorePagesTest, EveryShippedTemplateAsksItsListsOnlyForTheirOwnProperties)
{
    // What each kind of list can be asked for, in lower case because tokens match in any letter
    // case. A new list property has to be added here before a shipped template may use it.
    const std::map<std::string, std::set<std::string>> mapFamilies = {
        {"video", {"name", "artistname", "index", "artistlinkurl", "imageurl", "playurl"}},
        {"playlist", {"name", "index", "linkurl", "imageurl", "playurl"}},
        {"album",
         {"albumname", "artistname", "index", "albumlink", "artistlink", "albumimageurl", "artistimageurl",
          "artistimagewideurl"}},
        {"topsong",
         {"trackid", "trackname", "tracknamewithindex", "artistname", "artistlink", "trackplaylink", "index",
          "albumimageurl", "artistimageurl"}},
    };
    const std::map<std::string, std::string> mapLists = {
        {"featuredvideo", "video"},    {"popularvideo", "video"},   {"featuredplaylist", "playlist"},
        {"newreleasealbum", "album"},  {"popularalbum", "album"},   {"featuredalbum", "album"},
        {"discographyalbum", "album"}, {"featuredartist", "album"}, {"topsong", "topsong"},
    };
    const auto fnLower = [](std::string str) {
        // The parameter is unsigned char because tolower is undefined for negative values, which
        // bytes of UTF-8 text can be where char is signed.
        std::transform(str.begin(), str.end(), str.begin(), [](unsigned char c) { return std::tolower(c); });
        return str;
    };
    // Matches only a list, a dot, a property and an opening bracket. From [TopSong.TrackName([i])]
    // it takes TopSong and TrackName, while [TopSongCount] and [i] are passed over.
    const std::regex token(R"(\[([A-Za-z]+)\.([A-Za-z]+)\()");
    int nTemplates = 0;
    int nTokens = 0;
    const std::filesystem::path stores = (GetInstallFolder() + u"Data/Stores").ToUtf8();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(stores)) {
        // Only pages lying directly in a folder named Webpages count as templates.
        if (entry.path().extension() != ".html" || entry.path().parent_path().filename() != "Webpages")
            continue;
        ++nTemplates;
        const std::string strText = LoadTextFromFileOrUrl(CWString::FromUtf8(entry.path().string())).ToUtf8();
        for (std::sregex_iterator it(strText.begin(), strText.end(), token), end; it != end; ++it) {
            ++nTokens;
            const auto list = mapLists.find(fnLower((*it)[1]));
            // Fatal, because the next line reads through the iterator and an unknown list name
            // would leave it at the end of the map.
            ASSERT_NE(list, mapLists.end()) << entry.path() << ": " << it->str();
            EXPECT_TRUE(mapFamilies.at(list->second).count(fnLower((*it)[2])))
                << entry.path() << ": " << it->str() << " is no property of its list";
        }
    }
    // Without these two minimums the test would pass on a folder with no templates, or with a
    // pattern that matches nothing.
    EXPECT_GE(nTemplates, 20) << stores;
    EXPECT_GT(nTokens, 0);
}

// The Music Giants home page leads from each popular album to the album's page.
TEST_F(StorePagesTest, TheMusicGiantsHomePageLinksItsPopularAlbumsToTheirPages)
{
    m_store.m_nAlbums = 2;
    m_store.m_tracks[4] = {"Morning Tide"};
    m_store.DeclareCatalogFields(*m_store.GetStoreDatabase(true), false);
    VXStoreContentInformation content(&m_store, nullptr);
    content.Load(VXStoreLink(kStoreLinkHome, 0, CWString()));
    LoadFully(content);
    // The installed template is rendered directly, since Render would write a test page of its
    // own.
    const CWString strTemplate = GetInstallFolder() + u"Data/Stores/Music Giants/Webpages/home.html";
    const std::string strPage = LoadTextFromFileOrUrl(RenderStorePage(content, strTemplate)).ToUtf8();
    // These are the ids AnswerAlbums gives its first two albums.
    for (const char* pszAlbum : {"A0", "A1"})
        EXPECT_NE(strPage.find(std::string("href=\"vxstore://command?type=albumlink&amp;album_id=") + pszAlbum),
                  std::string::npos)
            << strPage;
    EXPECT_NE(strPage.find("Morning Tide"), std::string::npos) << strPage;
    // An empty address would mean that a link token on the page rendered as nothing.
    EXPECT_EQ(strPage.find("href=\"\""), std::string::npos) << strPage;
}

} // namespace
