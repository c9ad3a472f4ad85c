// The store view's list and its parts that need no window: the order of an artist page's
// tracks under their albums (newest album first, the recommended songs first past 50 tracks),
// the empty list's words, the refresh limit, the web searches of the buy menu, and which
// download of each file is queued with what the user is told of the rest.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "core/DateTime.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "store/framework/StoreFields.h"
#include "store/framework/StoreManager.h"
#include "store/framework/WebStores.h"
#include "store/pages/StoreNavigator.h"
#include "store/views/StoreView.h"
#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"
#include "ui/framework/filelist/FileListColumnTypes.h"
#include "ui/framework/filelist/ViewColumnArray.h"

namespace {

// A catalog store that answers every question with nothing.
class CSilentCatalogStore final : public WebStore {
public:
    CSilentCatalogStore() : WebStore(nullptr, u"Silent Catalog") {}
    // The page state goes while this object is still whole, before the base destructor runs.
    ~CSilentCatalogStore() override { SetPageState(nullptr); }
    bool HasStoreDatabase() override { return true; }
    // No rows ever come from a query, so the albums and tracks a page holds are the ones a test
    // appends itself.
    int RunQuery(VXStoreQuery&, CMediaInfoArray&) override { return 0; }
    // One page number is refused, which a test sets to see that page's tab disappear. At the
    // initial 0 every other page number is supported.
    bool SupportsLink(const VXStoreLink& link) override { return link.page != m_nRefusedPage; }
    int m_nRefusedPage = 0;
};

// The records of these tests live in the catalog of m_store, while the albums and tracks of a page
// are lists of record keys kept by the navigator's current content. A record therefore appears on
// a page only after its key is appended there.
class StoreListTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CThreadNotificationWindow::EnsureCreated();
        // The catalog's fields are declared before a test writes records that use them.
        m_store.DeclareCatalogFields(*m_store.GetStoreDatabase(true), false);
    }

    // Opens the link and waits until its threads reported.
    VXStoreContentInformation& Open(VXStoreNavigator& navigator, const VXStoreLink& link)
    {
        navigator.Navigate(link);
        navigator.OpenCurrent(CWString());
        VXStoreContentInformation& content = *navigator.GetCurrentContent();
        MSG msg{};
        // GetMessageW blocks until a message arrives, and HasThreads is asked again after each
        // dispatch, since the threads' reports are handled by dispatching. A quit message (0) or
        // an error (-1) ends the wait too.
        while (content.HasThreads() && GetMessageW(&msg, nullptr, 0, 0) > 0)
            (void)DispatchMessageW(&msg);
        return content;
    }

    // Albums and tracks are created as the same kind of record; the fields given, and the list its
    // key is later appended to, tell them apart. The key is returned because the page lists and
    // CMediaInfoArray take keys.
    int AddRecord(const std::vector<std::pair<const char16_t*, CWString>>& aFields)
    {
        HVDB* pCatalog = m_store.GetStoreDatabase(true);
        CMediaFile* pRecord = pCatalog->GetFileMap()->CreateFile(kSourceLibrary, kSavedStoreTrack);
        for (const auto& [pszField, strValue] : aFields)
            (void)pRecord->SetString(pszField, strValue, false);
        return pRecord->GetKey();
    }

    // nTracks is the number the store announces, not the number of track records that exist, so a
    // test can describe an album that is still loading. The date is parsed from text first, and a
    // bare year such as 1990 is accepted as well.
    int AddAlbum(const CWString& strId, const CWString& strName, const CWString& strDate, int nTracks,
                 const CWString& strArtist = u"Harbour Lights")
    {
        return AddRecord({{kStoreFieldAlbumId, strId},
                          {u"Album", strName},
                          {u"Date", ParseDateText(strDate)},
                          {u"Artist", strArtist},
                          {u"Store Field: Number Of Tracks", CWString::FormatNew(u"%d", nTracks)}});
    }

    // A track is tied to its album by the album id alone. It carries no date, so the newest-first
    // order has to come from the album's record.
    int AddTrack(const CWString& strAlbumId, const CWString& strName, int nDisc, int nTrack)
    {
        return AddRecord({{kStoreFieldAlbumId, strAlbumId},
                          {u"Name", strName},
                          {u"Disc #", CWString::FormatNew(u"%d", nDisc)},
                          {u"Track #", CWString::FormatNew(u"%d", nTrack)}});
    }

    // The names keep the array's order, so comparing the result checks the order as well as the
    // content.
    static std::vector<std::string> Names(const CMediaInfoArray& files)
    {
        std::vector<std::string> aNames;
        for (int i = 0; i < files.GetCount(); ++i)
            aNames.push_back(files.GetFieldByNameAt(i, u"Name").ToUtf8());
        return aNames;
    }

    CSilentCatalogStore m_store;
};

TEST_F(StoreListTest, AnArtistPagesTracksStandUnderTheirAlbumsNewestFirstInDiscAndTrackOrder)
{
    VXStoreNavigator navigator(&m_store);
    VXStoreContentInformation& content = Open(navigator, VXStoreLink(kStoreLinkKindArtist, 1, CWString()));
    const int nOld = AddAlbum(u"A1", u"First Light", u"1999-03-01", 3);
    const int nNew = AddAlbum(u"A2", u"Sjøen", u"2004-06-01", 2);
    const int nMissing = AddAlbum(u"A3", u"Not Yet", u"2001-09-01", 4);
    // The albums go in as 1999, 2004, 2001, so neither this order nor its reverse gives the
    // expected one.
    for (const int nKey : {nOld, nNew, nMissing})
        content.Albums().Append(nKey);
    for (const int nKey : {AddTrack(u"A1", u"Old 2", 1, 2), AddTrack(u"A2", u"New 2-1", 2, 1),
                           AddTrack(u"A1", u"Old 1", 1, 1), AddTrack(u"A2", u"New 1-5", 1, 5)})
        content.Tracks().Append(nKey);
    HVDB* pCatalog = m_store.GetStoreDatabase(true);
    VXStoreListCtrl list(pCatalog, &navigator);
    CMediaInfoArray ordered(pCatalog);
    list.OrderTracks(ordered);
    // The album from 2004 leads the one from 1999. Within it the disc decides before the track
    // number: disc 1 track 5 stands before disc 2 track 1.
    EXPECT_EQ(Names(ordered), (std::vector<std::string>{"New 1-5", "New 2-1", "Old 1", "Old 2"}));
    // A header row per album, the year beside it; an album whose tracks are not in yet says so.
    std::vector<SStoreAlbumGroup> aGroups;
    ASSERT_TRUE(list.BuildAlbumGroups(aGroups));
    std::vector<std::string> astrHeaders;
    for (const SStoreAlbumGroup& group : aGroups)
        astrHeaders.push_back(group.strHeading.ToUtf8() + " | " + group.strYear.ToUtf8() + " | " +
                              std::to_string(group.files.GetCount()) + "/" + std::to_string(group.nItemCount));
    // The numbers are the tracks present and the tracks announced. Not Yet has none of its 4 and
    // is marked as loading, while First Light has 2 of its 3 and keeps its plain name, so a single
    // track is enough to drop the mark.
    EXPECT_EQ(astrHeaders, (std::vector<std::string>{"Sjøen | 2004 | 2/2", "Not Yet  (Loading...) | 2001 | 0/4",
                                                     "First Light | 1999 | 2/3"}));

    // Past 50 tracks in all, the artist's recommended songs come first.
    content.Albums().Append(AddAlbum(u"A4", u"Box", u"1990", 48));
    // It is the announced counts that pass the limit, 3 + 2 + 4 + 48 = 57, since just four track
    // records exist. Before Box was added the sum was 9.
    CMediaInfoArray recommended(pCatalog);
    list.OrderTracks(recommended);
    // The recommended songs are rows added in front of the album rows, not moved out of them, so
    // the list grows. Box is the oldest album but has no track records, which leaves Old 2 as the
    // last row.
    EXPECT_GT(recommended.GetCount(), ordered.GetCount());
    EXPECT_EQ(Names(recommended).back(), "Old 2");
    ASSERT_TRUE(list.BuildAlbumGroups(aGroups));
    EXPECT_EQ(aGroups.front().strHeading, u"Recommended Harbour Lights Songs");
    EXPECT_EQ(aGroups.front().nItemCount, kStoreListRecommendedRows);
}

TEST_F(StoreListTest, TheEmptyListSaysWhyAndTheTopTracksKeepTheServicesOrder)
{
    VXStoreNavigator navigator(&m_store);
    HVDB* pCatalog = m_store.GetStoreDatabase(true);
    VXStoreListCtrl list(pCatalog, &navigator);
    struct SCase {
        int nKind;
        int nPage;
        const char16_t* pszText;
    };
    const SCase aCases[] = {
        {kStoreLinkAccount, kStoreLinkPageHistory, u"No purchased items found."},
        {kStoreLinkAccount, 2, u"No items found."},
        {7, 0, u"No items found."},
    };
    // The list was built before a page was opened and is not told of the new ones. It has to read
    // the navigator's current page each time its text is asked for.
    for (const SCase& test : aCases) {
        Open(navigator, VXStoreLink(test.nKind, test.nPage, CWString()));
        EXPECT_EQ(list.GetEmptyText(), test.pszText) << test.nKind << "/" << test.nPage;
        EXPECT_EQ(list.OnEmptyListDoubleClick(), 0);
    }
    // A search inside the page names the panes only while they narrow the store; a double click
    // on that text clears them.
    struct CSearchingView final : IFileListView {
        // This object is declared after the list and so is destroyed before it, which is why the
        // view is detached again further down.
        CWString GetSearch() const override { return u"harbour"; }
    } searching;
    (void)list.AttachView(&searching);
    bool bPanesSelect = false;
    // The check is a callback the list asks anew each time, so changing the captured flag changes
    // the text without setting the check again.
    list.SetPaneSelectionCheck([&bPanesSelect] { return bPanesSelect; });
    EXPECT_EQ(list.GetEmptyText(), u"No items found.");
    EXPECT_EQ(list.OnEmptyListDoubleClick(), 0);
    bPanesSelect = true;
    EXPECT_EQ(list.GetEmptyText(),
              u"No search results inside current pane selection.\r\nDouble-click here to search entire store.");
    // The answer is 1 when the double click acted on the panes and 0 when there was nothing to
    // clear, as in the calls above.
    EXPECT_EQ(list.OnEmptyListDoubleClick(), 1);
    (void)list.AttachView(nullptr);
    // The current page is still the last case of the table, kind 7. Its tracks belong to no album,
    // so they stay as they were appended, Zeta before Alpha, and are not sorted by name.
    VXStoreContentInformation& content = *navigator.GetCurrentContent();
    for (const char16_t* pszName : {u"Zeta", u"Alpha"})
        content.Tracks().Append(AddRecord({{u"Name", pszName}}));
    CMediaInfoArray ordered(pCatalog);
    list.OrderTracks(ordered);
    EXPECT_EQ(Names(ordered), (std::vector<std::string>{"Zeta", "Alpha"}));
    EXPECT_FALSE(list.HasAggregateItems());
}

TEST_F(StoreListTest, TheAllPlaylistsPageShowsEachPlaylistsNameAsALinkBesideItsDescription)
{
    // Columns are made through process-wide factory makers, which have to be installed before the
    // core creates its factory from them. Both are taken down at the end of the test so that later
    // tests start without them.
    SHVFactoryMakers makers;
    makers.fnColumnTypeFactory = [](HVDB* pDatabase) -> std::unique_ptr<CFileColumnFactory> {
        return std::make_unique<CListColumnFactory>(pDatabase);
    };
    makers.fnListColumns = [](HVDB* pDatabase) { return new CDefaultListColumns(pDatabase); };
    InstallFactoryMakers(std::move(makers));
    g_pCore.Reset(new CHVCore);
    ASSERT_TRUE(g_pCore->CreateFactory());
    HVDB* pCatalog = m_store.GetStoreDatabase(true);
    DeclareLibraryStoreFields(*pCatalog);
    VXStoreNavigator navigator(&m_store);
    (void)Open(navigator, VXStoreLink(8, 0, CWString()));
    {
        // The inner scope destroys the list and the columns while the core still exists.
        VXStoreListCtrl list(pCatalog, &navigator);
        CFileColumnArray columns(pCatalog);
        list.GetDefaultColumns(columns);
        std::vector<std::string> astrColumns;
        for (int i = 0; i < columns.GetColumnCount(); ++i)
            astrColumns.push_back(columns.GetColumn(i)->GetKindName().ToUtf8() + " " +
                                  columns.GetColumn(i)->GetNameText().ToUtf8() + " " +
                                  std::to_string(columns.GetColumn(i)->GetInt(u"Column Width", 0)));
        // The name is a Link column and the description a plain Field column, and the numbers are
        // their widths. A column without a width would show 0, the default passed to GetInt.
        EXPECT_EQ(astrColumns,
                  (std::vector<std::string>{"Link Name 220", "Field Store Field: Playlist Description 500"}));
        EXPECT_TRUE(list.HasAggregateItems());
    }
    g_pCore.Reset();
    ResetFactoryMakers();
}

TEST(StoreViewRulesTest, TheListRefillsAtMostOnceASecondWhileAPageKeepsComing)
{
    struct SCase {
        int nContent;
        int nList;
        bool bLoaded;
        uint64_t nSince;
        bool bRefresh;
    };
    // While a page loads, exactly 1000 milliseconds is still too early and 1001 is enough. The
    // wait is skipped when the page has no rows, when the list has none yet, or when loading is
    // done, so the first and the final rows show at once.
    const SCase aCases[] = {
        {5, 3, false, 400, false}, {5, 3, false, 1000, false}, {5, 3, false, 1001, true},
        {0, 3, false, 10, true},   {5, 0, false, 10, true},    {5, 3, true, 10, true},
    };
    for (const SCase& test : aCases)
        EXPECT_EQ(ShouldRefreshStoreList(test.nContent, test.nList, test.bLoaded, test.nSince), test.bRefresh)
            << test.nContent << " " << test.nList << " " << test.bLoaded << " " << test.nSince;
}

TEST(StoreViewRulesTest, TheBuyMenusSearchesLookForTheArtistOnEachSite)
{
    CSettingsKey key;
    // The associate ID is a stored setting that changes the addresses, so a value left from before
    // is deleted ahead of the first cases and the test's own value after the last one.
    ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
    (void)key.DeleteValue(u"Store Retailer Associate ID");
    struct SCase {
        int nCode;
        const char16_t* pszArtist;
        const char16_t* pszAddress;
    };
    // The artist is escaped as UTF-8 with lower-case hex digits: a space becomes %20, ø becomes
    // %c3%b8 and & becomes %26, which keeps it from splitting the address. An empty artist still
    // gives an address, and a code without a site gives an empty one.
    const SCase aCases[] = {
        {35002, u"Harbour Lights",
         u"https://www.amazon.com/s/ref=nb_ss_gw?url=search-alias%3Dpopular&ie=UTF8&field-keywords=Harbour%20Lights"},
        {35003, u"Sjøen",
         u"https://www.amazon.com/s/ref=nb_ss_gw?url=search-alias%3Ddigital-music&ie=UTF8&field-keywords=Sj%c3%b8en"},
        {35004, u"A&B", u"https://www.cafepress.com/buy/A%26B/-/source_searchBox"},
        {35005, u"", u"https://www.musicgiants.com/Artists.aspx?SEARCH="},
        {35006, u"Any", u""},
    };
    for (const SCase& test : aCases)
        EXPECT_EQ(StoreWebSearchAddress(test.nCode, test.pszArtist), test.pszAddress) << test.nCode;
    ASSERT_TRUE(key.WriteString(u"Store Retailer Associate ID", u"A9K27PW4QX8RL3"));
    // With an associate ID set, the CustomerID parameter is put in before the search words, which
    // stay last.
    EXPECT_EQ(StoreWebSearchAddress(35002, u"X"), u"https://www.amazon.com/s/ref=nb_ss_gw?url=search-alias%3Dpopular"
                                                  u"&ie=UTF8&CustomerID=A9K27PW4QX8RL3&field-keywords=X");
    (void)key.DeleteValue(u"Store Retailer Associate ID");
}

TEST_F(StoreListTest, AnAlbumPagesInfoTabsBoldTheAlbumLeadToTheArtistAndLoseWhatTheStoreRefuses)
{
    VXStoreLink album(kStoreLinkKindAlbum, 2, CWString());
    album.albumId = u"A1";
    album.albumName = u"Sjøen";
    album.artistId = u"77";
    album.artistName = u"Harbour Lights";
    // Page 5 is refused, so no tab ending in :5 may stand in the album's row.
    m_store.m_nRefusedPage = 5;
    // The tabs are joined as caption and page number, such as Artist:1, so one comparison checks
    // their captions, order and targets.
    const auto fnCaptions = [&](const VXStoreLink& link, std::vector<VXStoreInfoTab>& aTabs) {
        aTabs.clear();
        BuildStoreInfoTabs(m_store, link, aTabs);
        std::string strOut;
        for (const VXStoreInfoTab& tab : aTabs)
            strOut += (strOut.empty() ? "" : " ") + tab.caption.ToUtf8() + ":" + std::to_string(tab.link.page);
        return strOut;
    };
    std::vector<VXStoreInfoTab> aTabs;
    EXPECT_EQ(fnCaptions(album, aTabs), "Artist:1 <b>Album</b>:0 Amazon:6 Google:4 Similar:3 Wiki:7 YouTube:8");
    // The checks below index up to the fifth tab, so a wrong count has to stop the test here.
    ASSERT_EQ(aTabs.size(), 7U);
    EXPECT_EQ(aTabs[1].link.kind, 0) << "the page shown is no link";
    EXPECT_EQ(aTabs[0].link.kind, kStoreLinkKindArtist);
    // The Artist tab takes its id from the artist fields of the album's link and drops the album
    // id.
    EXPECT_EQ(aTabs[0].link.artistId, u"77");
    EXPECT_TRUE(aTabs[0].link.albumId.IsEmpty());
    EXPECT_EQ(aTabs[4].link.kind, kStoreLinkKindAlbum) << "Similar stays an album link the view turns";

    m_store.m_nRefusedPage = 0;
    EXPECT_EQ(fnCaptions(aTabs[0].link, aTabs), "<b>Artist</b>:0 Album:10 Amazon:6 Google:4 Images:5 Similar:3 Wiki:7 "
                                                "YouTube:8");
    // A home link belongs to neither an artist nor an album and gets no tabs.
    EXPECT_EQ(fnCaptions(VXStoreLink(kStoreLinkHome, 0, CWString()), aTabs), "");
}

// A store of the manager's that offers each file the asset kinds its "Comment" names and takes
// the downloads a queue would, refusing them while "signed out".
class CDownloadingStore final : public WebStore {
public:
    explicit CDownloadingStore(IStoreHost* pHost) : WebStore(pHost, u"Merivo") {}
    bool GetAvailableAssets(CMediaFile* pFile, VXStoreAssetList* pList, uint64_t nMask) override
    {
        // The question is recorded before it is answered, so refused kinds show up in the list as
        // well.
        m_astrAsked.push_back(pFile->GetString(u"Name").ToUtf8() + ":" + std::to_string(nMask));
        // Commas are put around both the list and the number so that whole numbers are compared: 8
        // is found in ",16,8," but would not be found in ",18,".
        const CWString strKinds = u"," + pFile->GetString(u"Comment") + u",";
        if (strKinds.Find(CWString::FormatNew(u",%d,", static_cast<int>(nMask))) < 0)
            return false;
        VXStoreAsset asset;
        asset.kind = nMask;
        if (pList)
            pList->AddAsset(asset);
        return true;
    }
    // The first file's name alone is recorded, which fits a caller that queues one file per call.
    int QueueDownloads(CMediaInfoArray& aFiles, const VXStoreAsset& asset, int, int) override
    {
        m_astrQueued.push_back(aFiles.GetFieldByNameAt(0, u"Name").ToUtf8() + ":" + std::to_string(asset.kind));
        // 4 is the answer that makes DownloadStoreFiles stop and ask for a login; 0 means the
        // download was taken.
        return m_bSignedOut ? 4 : 0;
    }
    std::vector<std::string> m_astrAsked;
    std::vector<std::string> m_astrQueued;
    bool m_bSignedOut = false;
};

TEST_F(StoreListTest, DownloadingStoreFilesTakesEachFilesFirstDownloadKindAndSaysWhatDidNotStart)
{
    CToolsModule::ResetForTests();
    ASSERT_TRUE(GetProductInfo(1)->LoadText(u"<ProductDefinition version=\"1\"><Stores>Merivo</Stores>"
                                            u"</ProductDefinition>"));
    CDownloadingStore* pStore = nullptr;
    // The creator has to be registered before the manager is constructed, because the manager
    // creates the stores of the product definition in its constructor. The manager gets the
    // ownership, so pStore may be used only while the manager lives.
    VXStoreManager::SetStoreCreator(u"Merivo", [&pStore](IStoreHost* pHost) {
        auto spStore = std::make_unique<CDownloadingStore>(pHost);
        pStore = spStore.get();
        return spStore;
    });
    std::vector<std::string> astrBoxes;
    // The responder answers in place of the user and keeps caption and text, so the messages can
    // be compared at the end.
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        astrBoxes.push_back(CWString(request.m_strCaption.c_str()).ToUtf8() + ": " +
                            CWString(request.m_strText.c_str()).ToUtf8());
        return SMessageBoxAnswer();
    });
    {
        VXStoreManager manager(nullptr);
        ASSERT_NE(pStore, nullptr);
        HVDB* pCatalog = m_store.GetStoreDatabase(true);
        // The files are records of m_store's catalog. The store that downloads them is found by
        // the name in their store name field, without regard to case: merivo reaches Merivo, and
        // Nowhere reaches no store.
        const auto fnFile = [&](const CWString& strName, const CWString& strStore, const CWString& strKinds) {
            return AddRecord({{u"Name", strName}, {kStoreFieldStoreName, strStore}, {u"Comment", strKinds}});
        };
        CMediaInfoArray files(pCatalog);
        for (const int nKey : {fnFile(u"Both", u"merivo", u"16,8"), fnFile(u"Foreign", u"Nowhere", u"8"),
                               fnFile(u"Mp3", u"Merivo", u"32,16"), fnFile(u"Stream", u"Merivo", u"4")})
            files.Append(nKey);
        // The result 1 says that something was queued and is not a count, since two files were.
        // Foreign and Stream are the 2 of 4 in the message.
        EXPECT_EQ(DownloadStoreFiles(files, CWString(), &manager), 1);
        // The subscription download before the MP3 before the other download; a file of no
        // store, or with none of them, is not asked for.
        EXPECT_EQ(pStore->m_astrQueued, (std::vector<std::string>{"Both:8", "Mp3:32"}));
        // The kinds are asked in the order 8, 32, 16, up to the first one offered. Both stops at
        // 8, Mp3 stops at 32 though it has 16 too, and Stream is asked all three in vain.
        EXPECT_EQ(pStore->m_astrAsked,
                  (std::vector<std::string>{"Both:8", "Mp3:8", "Mp3:32", "Stream:8", "Stream:32", "Stream:16"}));

        // Signed out, the first refusal ends the loop.
        pStore->m_astrQueued.clear();
        pStore->m_bSignedOut = true;
        EXPECT_EQ(DownloadStoreFiles(files, CWString(), &manager), 0);
        // Mp3 is not tried after the refusal of Both, and the login message takes the place of the
        // count of unavailable files.
        EXPECT_EQ(pStore->m_astrQueued, std::vector<std::string>{"Both:8"});

        CMediaInfoArray none(pCatalog);
        EXPECT_EQ(DownloadStoreFiles(none, CWString(), &manager), 0);
        // Signed in again, so the failure below comes from the file's kind 4 alone and not from a
        // missing login.
        pStore->m_bSignedOut = false;
        none.Append(fnFile(u"Stream only", u"Merivo", u"4"));
        EXPECT_EQ(DownloadStoreFiles(none, CWString(), &manager), 0);
    }
    SetMessageBoxResponder(nullptr);
    VXStoreManager::SetStoreCreator(u"Merivo", {});
    CToolsModule::ResetForTests();
    // Four calls give four messages, in call order. An empty selection and a file without a
    // download kind get the same words.
    EXPECT_EQ(astrBoxes, (std::vector<std::string>{
                             "Information: Sorry, 2 of 4 files were not available for downloading.",
                             "Information: To download music, you must be logged in.",
                             "Information: Sorry, no downloadable tracks were found.",
                             "Information: Sorry, no downloadable tracks were found.",
                         }));
}

} // namespace
