// What every store answers from the base: its catalog database made on request, its service
// list from an "HVSS" text, and its playlists made as smartlists of the current library.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "store/framework/WebStores.h"
#include "support/HalvoraTest.h"

namespace fs = std::filesystem;

namespace {

// Stands in for a concrete store: its service list is the text given to the constructor, and it
// counts how often the base reports a loaded catalog.
class CListedServicesStore final : public WebStore {
public:
    explicit CListedServicesStore(const CWString& strXml) : WebStore(nullptr, u"Listing"), m_strXml(strXml)
    {
        // Called here and not left to the base constructor: while that one runs, a virtual call
        // would still reach the base's GetServiceListXml, and m_strXml would not exist yet.
        LoadServiceList();
    }
    void GetServiceListXml(CWString& strOut) override { strOut = m_strXml; }
    void OnStoreDatabaseLoaded() override { ++m_nLoaded; }
    int m_nLoaded = 0;

private:
    CWString m_strXml;
};

class StoreBaseTest : public CHalvoraTest {};

TEST_F(StoreBaseTest, TheCatalogDatabaseIsMadeOnlyWhenAskedAndALibraryWithoutCatalogIsNotLoaded)
{
    CListedServicesStore store{CWString()};
    // False only looks the database up. It is asked twice to show that the first question did not
    // make one in passing.
    EXPECT_EQ(store.GetStoreDatabase(false), nullptr);
    EXPECT_EQ(store.GetStoreDatabase(false), nullptr);
    HVDB* pDatabase = store.GetStoreDatabase(true);
    ASSERT_NE(pDatabase, nullptr);
    // Once made, the database is kept: a plain lookup now returns the same pointer.
    EXPECT_EQ(store.GetStoreDatabase(false), pDatabase);
    // The database exists, but the test's folder holds no catalog, so the callback for a loaded
    // one has not run.
    EXPECT_EQ(store.m_nLoaded, 0);
    CWString strFolder;
    store.GetStoreFolder(strFolder, true);
    EXPECT_TRUE(strFolder.ToUtf8().ends_with("/Stores/Listing/")) << strFolder.ToUtf8();
    CWString strPage;
    store.GetWebPagePath(strPage, u"home");
    // The folder already ends with a slash, so the page path is plain joining: folder,
    // "Webpages/", then the page name with ".html".
    EXPECT_EQ(strPage, strFolder + u"Webpages/home.html");
}

TEST_F(StoreBaseTest, ServiceListsNeedTheirRootAndALaterItemReplacesAnEarlierOfTheSameName)
{
    // The first and third items are called "Title" and "title", so they count as one service when
    // case is ignored.
    const CWString strItems =
        u"<Item><Name>Title</Name><Type>3</Type><URL>https://a.example/?t=%s</URL><Instructions>First</Instructions>"
        u"</Item><Item><Name>Author</Name><Type>0</Type><URL>https://a.example/?a=%s</URL></Item>"
        u"<Item><Name>title</Name><Type>1</Type><URL>https://b.example/?t=%s&amp;x=1</URL>"
        u"<Instructions>Later</Instructions></Item>";
    CListedServicesStore listed(u"<?xml version=\"1.0\"?><HVSS version=\"1.0\">" + strItems + u"</HVSS>");
    CWStringArray astrNames;
    listed.GetServiceNames(astrNames);
    EXPECT_EQ(astrNames.GetCount(), 2);
    VXStoreService service;
    ASSERT_TRUE(listed.GetService(u"TITLE", service));
    // The XML entity is decoded to a plain "&", while the "%s" placeholder stays in the address
    // unfilled.
    EXPECT_EQ(service.url.ToUtf8(), "https://b.example/?t=%s&x=1");
    EXPECT_EQ(service.instructions.ToUtf8(), "Later");
    EXPECT_EQ(service.type, 1);
    CWString strCurrent;
    listed.GetCurrentService(strCurrent);
    // The name keeps the spelling of the first item, although the address, type and instructions
    // now come from the third.
    EXPECT_EQ(strCurrent.ToUtf8(), "Title");

    // Three texts that must give no services: good items under another root, an HVSS text that
    // breaks off, and an empty text.
    for (const CWString& strXml :
         {CWString(u"<Services>" + strItems + u"</Services>"), CWString(u"<HVSS><Item>"), CWString()}) {
        CListedServicesStore none(strXml);
        // The array still holds two names from the store above, so a count of 0 also shows that
        // the call empties it first. The same goes for strCurrent, which still holds "Title".
        none.GetServiceNames(astrNames);
        EXPECT_EQ(astrNames.GetCount(), 0) << strXml.ToUtf8();
        none.GetCurrentService(strCurrent);
        EXPECT_TRUE(strCurrent.IsEmpty());
        EXPECT_FALSE(none.GetService(u"Title", service));
    }
}

TEST_F(StoreBaseTest, StorePlaylistsBecomeSmartlistsUnderTheStoresName)
{
    const fs::path folder = HomePath() / "library";
    fs::create_directories(folder);
    CHVDBCore core;
    // The library has to be loaded first, because the playlists are looked up through GetHVDB()
    // below.
    ASSERT_EQ(eLibraryLoaded, core.LoadLibrary(u"Main", CWString::FromUtf8(folder.string() + "/"), false, -1));
    AudibleStore audible(nullptr);
    audible.CreateStorePlaylists();
    // The second call must find the smartlist of the first and leave it alone; the count at the
    // end would otherwise be 2.
    audible.CreateStorePlaylists();
    CPlaylistsExDB* pPlaylists = GetHVDB()->GetPLDB();
    CRefPtr<CPlaylistEx> spTitles = pPlaylists->GetPlaylistByPath(u"Audible\\Audible Titles");
    ASSERT_TRUE(spTitles);
    EXPECT_EQ(spTitles->GetKind(), PLAYLIST_KIND_SMARTLIST);
    EXPECT_EQ(spTitles->GetProperties().GetString(u"Search").ToUtf8(), "[File Type]=[aa] ~sort=[date imported]-d");
    CWStringArray astrPaths;
    CDynArray<int> anIds;
    pPlaylists->GetPlaylistPaths(astrPaths, false, true, false, anIds);
    int nTitles = 0;
    for (int i = 0; i < astrPaths.GetCount(); ++i)
        nTitles += astrPaths[i].Find(u"Audible Titles") >= 0 ? 1 : 0;
    EXPECT_EQ(nTitles, 1);
}

} // namespace
