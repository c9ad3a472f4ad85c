/*
 * Checks the podcast, download, conversion and suggestion lists and the link columns of the last
 * one. A test adds songs, gives them to a view, opens a list over that view and then acts through
 * its commands, menus, drops or presses. The calls a list makes to its services are noted as text
 * in m_services.m_astrCalls, so both what was asked and in which order can be compared, while the
 * view counts loads and drops. The notes add up within a test, so loops over several cases clear
 * them before acting.
 */
#include "ui/framework/speciallists/ServiceFileLists.h"
#include "SpecialListsTestSupport.h"
#include "ui/framework/filelist/FileListCells.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListTransfer.h"
#include "ui/framework/lists/ListCell.h"
#include "ui/framework/speciallists/LinkColumns.h"
#include "ui/framework/speciallists/PodcastFileListCtrl.h"

namespace {

using speciallists_test::CSpecialListsFixture;

class ServiceListsTestFixture : public CSpecialListsFixture {
protected:
    void SetUp() override
    {
        CSpecialListsFixture::SetUp();
        m_spView = std::make_unique<fileops_test::CFileOpsTestView>(&Library());
    }
    void TearDown() override
    {
        CSpecialListsFixture::TearDown();
        m_spView.reset();
    }
    // The list over a view of the files, loaded.
    template <typename TList>
    TList& Open(const std::vector<int>& anKeys)
    {
        // The view hands these files out when the list loads, so they are set before LoadFiles.
        m_spView->m_files = FilesOf(anKeys);
        TList& list = MakeList<TList>(m_spView.get());
        list.LoadFiles(0);
        Settle();
        return list;
    }
    // The effect is a copy onto row 0 for each call, so the outcome depends just on the files and
    // on whether the drag starts in the list itself.
    HRESULT DropOn(CZNFileListCtrl& list, const std::vector<int>& anKeys, bool bFromThisList)
    {
        SFileListTransfer transfer;
        transfer.m_nSourceList = bFromThisList ? reinterpret_cast<uintptr_t>(list.GetHwnd()) : 0;
        transfer.m_anKeys = anKeys;
        return list.DropData(MakeFileListData(transfer, {}).Get(), 0, RowPoint(0), DROPEFFECT_COPY);
    }
    // The name is written to the file behind the key, so a later drop, which carries keys alone,
    // still finds it.
    void SetFilename(int nKey, const char16_t* pszName)
    {
        CMediaInfoArray file = FilesOf({nKey});
        file.GetFileAt(0)->SetString(u"Filename", pszName, false);
    }

    std::unique_ptr<fileops_test::CFileOpsTestView> m_spView;
};

// A menu section that notes what the list adds.
class CServiceListsTestMenu : public IFileMenuSection {
public:
    void AddCommand(int nCode) override { m_anItems.push_back(nCode); }
    // A separator is noted as 0, so its place among the command codes can be checked.
    void AddSeparator() override { m_anItems.push_back(0); }
    std::vector<int> m_anItems;
};

TEST_F(ServiceListsTestFixture, APodcastDeleteCancelsARunningDownloadBeforeItDeletes)
{
    const std::vector<int> anKeys = AddSongs(5);
    CZNPodcastFileListCtrl& list = Open<CZNPodcastFileListCtrl>(anKeys);
    m_services.m_anRunning = {anKeys[1]};
    list.SelectIndexes({1, 2}, false);
    list.DeleteSelected();
    EXPECT_EQ((std::vector<int>{anKeys[1], anKeys[2]}), m_services.m_anAskedRunning);
    // The cancel is noted before the question, so a running download is stopped before the user
    // has answered. Both selected songs are looked up, and just the running one is cancelled.
    EXPECT_EQ((std::vector<std::string>{"cancel " + std::to_string(anKeys[1]), "ask delete"}), m_services.m_astrCalls);
    EXPECT_EQ((std::vector<int>{anKeys[0], anKeys[3], anKeys[4]}), ShownKeys());
}

TEST_F(ServiceListsTestFixture, TheDownloadCommandRequestsTheSelectedEpisodesOrAllAndIsAlwaysHandled)
{
    // The feed flag without the library flag marks an episode that is announced but not
    // downloaded.
    const std::vector<int> anKeys = AddSongs(3, kSavedFeedItem);
    CZNPodcastFileListCtrl& list = Open<CZNPodcastFileListCtrl>(anKeys);
    struct SCase {
        bool bEngine;
        std::vector<int> anSelected;
        std::vector<int> anRequested;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {true, {}, {anKeys[0], anKeys[1], anKeys[2]}, "nothing selected: every episode"},
        {true, {2}, {anKeys[2]}, "the selected episode"},
        {false, {}, {}, "without a podcasting engine nothing is requested"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_services.m_bPodcasting = c.bEngine;
        m_services.m_astrCalls.clear();
        // Clears what the previous case selected; the last case needs an empty selection after one
        // with row 2.
        list.SelectAll(0);
        list.SelectIndexes(c.anSelected, false);
        // The result is 1 without an engine too, so the calls have to show whether anything was
        // requested.
        EXPECT_EQ(1, list.OnCommand(kPodcastCmdDownload, 0));
        std::vector<std::string> astrExpected;
        for (int nKey : c.anRequested)
            astrExpected.push_back("episode " + std::to_string(nKey));
        EXPECT_EQ(astrExpected, m_services.m_astrCalls);
    }
}

TEST_F(ServiceListsTestFixture, TheFileMenuOffersTheDownloadOnlyForAnAnnouncedEpisode)
{
    const std::vector<int> anDownloaded = AddSongs(2, kSavedInLibrary | kSavedFeedItem);
    const std::vector<int> anAnnounced = AddSongs(1, kSavedFeedItem);
    CZNPodcastFileListCtrl& list = Open<CZNPodcastFileListCtrl>(anDownloaded);

    CServiceListsTestMenu downloadedOnly;
    EXPECT_EQ(1, list.AddFileMenuItems(downloadedOnly, FilesOf(anDownloaded), true));
    EXPECT_TRUE(downloadedOnly.m_anItems.empty());

    CServiceListsTestMenu withAnnounced;
    // One announced episode among downloaded ones is enough. It is not in the list's own rows, so
    // the offer depends on the files passed in.
    list.AddFileMenuItems(withAnnounced, FilesOf({anDownloaded[0], anAnnounced[0]}), true);
    EXPECT_EQ((std::vector<int>{0, kPodcastCmdDownload}), withAnnounced.m_anItems);
}

TEST_F(ServiceListsTestFixture, AnInternetAddressDroppedOnDownloadsIsQueuedAndALocalFileDropsAsAnywhere)
{
    const std::vector<int> anKeys = AddSongs(4);
    SetFilename(anKeys[0], u"http://podcasts.example/show.mp3");
    SetFilename(anKeys[2], u"/music/local.mp3");
    SetFilename(anKeys[3], u"https://podcasts.example/other.mp3");
    CZNDownloadFileListCtrl& list = Open<CZNDownloadFileListCtrl>({});
    struct SCase {
        std::vector<int> anDropped;
        bool bFromThisList;
        bool bQueued;
        const char* szWhy;
    };
    // A song without a file name does not stop the queueing and is queued along with the address,
    // while one local file sends the whole drop to the view. A drag from the list itself goes
    // there too, even with an address alone.
    const SCase kCases[] = {
        {{anKeys[0]}, false, true, "an address"},
        {{anKeys[1], anKeys[3]}, false, true, "no file name, and an address"},
        {{anKeys[0], anKeys[2]}, false, false, "a local file among them"},
        {{anKeys[0]}, true, false, "a drag from the list itself"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_services.m_astrCalls.clear();
        const size_t nViewDrops = m_spView->m_anDropRows.size();
        EXPECT_EQ(S_OK, DropOn(list, c.anDropped, c.bFromThisList));
        std::vector<std::string> astrQueued;
        for (int nKey : c.anDropped)
            astrQueued.push_back("queue " + std::to_string(nKey));
        EXPECT_EQ(c.bQueued ? astrQueued : std::vector<std::string>{}, m_services.m_astrCalls);
        EXPECT_EQ(c.bQueued ? nViewDrops : nViewDrops + 1, m_spView->m_anDropRows.size());
    }
}

TEST_F(ServiceListsTestFixture, DownloadsShowTheirStatusReloadOnQueueNoticesAndCancelFromTheLast)
{
    const std::vector<int> anKeys = AddSongs(4);
    CZNDownloadFileListCtrl& list = Open<CZNDownloadFileListCtrl>(anKeys);
    const int nStatus = list.FindColumn(u"Download Status (!$#@)");
    // A missing column gives a negative index, so the test stops before asking for its width.
    ASSERT_GE(nStatus, 0) << "the view's columns lack it";
    EXPECT_EQ(kServiceListStatusWidth, list.GetColumnWidth(nStatus));

    const int nLoads = m_spView->m_nGetFiles;
    list.OnCommand(kDownloadsChangedCommand, 0);
    list.OnCommand(kDownloadsStatusCommand, 0);
    // Each of the two notices loads once, and the view has been asked by the time OnCommand
    // returns.
    EXPECT_EQ(nLoads + 2, m_spView->m_nGetFiles);

    list.SelectIndexes({0, 2, 3}, false);
    list.ShowMenuAt(POINT{10, 10});
    EXPECT_EQ(std::vector<std::string>{"Cancel"}, m_services.m_astrMenus);
    // The calls run from the last selected row to the first, 3, 2, 0, so an entry that goes does
    // not shift the ones still to be handled.
    EXPECT_EQ((std::vector<std::string>{"cancel " + std::to_string(anKeys[3]), "cancel " + std::to_string(anKeys[2]),
                                        "cancel " + std::to_string(anKeys[0])}),
              m_services.m_astrCalls);
}

TEST_F(ServiceListsTestFixture, TheConversionMenuIsOfferedOnlyWhileNothingConverts)
{
    const std::vector<int> anKeys = AddSongs(3);
    CZNConvertFileListCtrl& list = Open<CZNConvertFileListCtrl>(anKeys);
    ASSERT_GE(list.FindColumn(u"Convert Status (!$#@)"), 0);
    list.SelectIndexes({0, 1}, false);

    // While a conversion runs the menu is not shown at all, so nothing can be removed through it.
    m_services.m_bConversionIdle = false;
    list.ShowMenuAt(POINT{10, 10});
    EXPECT_TRUE(m_services.m_astrMenus.empty());

    m_services.m_bConversionIdle = true;
    list.ShowMenuAt(POINT{10, 10});
    EXPECT_EQ(std::vector<std::string>{"Remove"}, m_services.m_astrMenus);
    EXPECT_EQ(
        (std::vector<std::string>{"unconvert " + std::to_string(anKeys[1]), "unconvert " + std::to_string(anKeys[0])}),
        m_services.m_astrCalls);
}

TEST_F(ServiceListsTestFixture, ASuggestionDeleteLeavesTheLibraryAndReloadsOnlyWhenSomethingWent)
{
    const std::vector<int> anKeys = AddSongs(3);
    CZNSuggestionFileListCtrl& list = Open<CZNSuggestionFileListCtrl>(anKeys);
    const int nLoads = m_spView->m_nGetFiles;
    list.SelectIndexes({1}, false);
    m_services.m_nMenuChoice = 0;
    list.ShowMenuAt(POINT{10, 10});
    // Lets a late reload through before the count is read; without it a wrong reload could go
    // unnoticed.
    Pump();
    EXPECT_EQ(nLoads, m_spView->m_nGetFiles) << "dismissed";

    m_services.m_nMenuChoice = kSpecialListMenuItem;
    list.ShowMenuAt(POINT{10, 10});
    Pump();
    EXPECT_EQ((std::vector<std::string>{"Delete", "Delete"}), m_services.m_astrMenus);
    EXPECT_EQ(nullptr, FilesOf({anKeys[1]}).GetFileAt(0)) << "removed from the library";
    EXPECT_EQ(nLoads + 1, m_spView->m_nGetFiles);
}

class LinkColumnsTestFixture : public ServiceListsTestFixture {
protected:
    void SetUp() override
    {
        // The library comes from the base, and the two id fields have to be added to it before a
        // song can be given values for them.
        ServiceListsTestFixture::SetUp();
        AddTextField(kLinkColumnMp3Asin);
        AddTextField(kLinkColumnCdAsin);
    }
    int AddSuggestion(const char16_t* pszMp3, const char16_t* pszCd)
    {
        const int nKey = AddSongs(1).front();
        CMediaInfoArray file = FilesOf({nKey});
        file.GetFileAt(0)->SetString(kLinkColumnMp3Asin, pszMp3, false);
        file.GetFileAt(0)->SetString(kLinkColumnCdAsin, pszCd, false);
        return nKey;
    }
    // A press at the start of the artist text of the row.
    int PressArtist(CZNFileListCtrl& list, int nRow)
    {
        const int nColumn = list.FindColumn(u"Artist Link URL");
        VXRect rc;
        list.GetCellRectAt(nRow, rc, nColumn);
        // Eight pixels in and halfway down the cell, the press lands on the text instead of the
        // cell's edge. The result is 1 when the column takes the press.
        return list.Cells().OnCellButtonDown(POINT{rc.left + 8, (rc.top + rc.bottom) / 2});
    }
};

TEST_F(LinkColumnsTestFixture, TheSuggestionListShowsTheRetailerColumnsInOrder)
{
    CZNSuggestionFileListCtrl& list = Open<CZNSuggestionFileListCtrl>({AddSuggestion(u"", u"")});
    const std::vector<std::pair<const char16_t*, int>> aExpected{
        {u"Amazon Link URL", 110}, {u"Name", 181},  {u"Artist Link URL", 143},
        {u"Album", 148},           {u"Rating", 83}, {u"Genre", 127},
    };
    // Stops on a different column count, since the loop takes its bound from the list and indexes
    // the expected table with it.
    ASSERT_EQ(static_cast<int>(aExpected.size()), list.GetFileColumnCount());
    for (int i = 0; i < list.GetFileColumnCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CWString(aExpected[static_cast<size_t>(i)].first), list.GetColumnAt(i)->GetNameText());
        EXPECT_EQ(aExpected[static_cast<size_t>(i)].second, list.GetColumnAt(i)->GetInt(u"Column Width"));
    }
    EXPECT_EQ(1, list.GetColumnAt(0)->GetInt(u"Column Lock Width"));
}

TEST_F(LinkColumnsTestFixture, ALinkOpensTheStorePageOfTheMp3IdElseTheCdIdAndNeedsOneOfThem)
{
    const int nNone = AddSuggestion(u"", u"");
    const int nCdOnly = AddSuggestion(u"", u"B00CD");
    const int nBoth = AddSuggestion(u"B0MP3", u"B00CD");
    // The view keeps this order, so rows 0, 1 and 2 of the cases are no id, the CD id alone, and
    // both.
    CZNSuggestionFileListCtrl& list = Open<CZNSuggestionFileListCtrl>({nNone, nCdOnly, nBoth});
    struct SCase {
        int nRow;
        bool bLinked;
        const char* szUrl;
    };
    // Row 2 has both ids and opens the page of the MP3 id, B0MP3; row 1 falls back to the CD id,
    // B00CD; row 0 has neither and stays plain.
    const SCase kCases[] = {
        {0, false, nullptr},
        {1, true, "store Amazon https://www.amazon.com/dp/artist-redirect/B00CD"},
        {2, true, "store Amazon https://www.amazon.com/dp/artist-redirect/B0MP3"},
    };
    const int nColumn = list.FindColumn(u"Artist Link URL");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nRow);
        m_services.m_astrCalls.clear();
        VXListCellInfo info;
        InitCellInfo(info, &list, c.nRow, nColumn);
        AsCellColumn(list.GetColumnAt(nColumn))->PrepareCell(info, list.GetShownFiles().GetFileAt(c.nRow));
        // In each case the mark on the cell and the result of the press have to agree, so a row
        // without an id does not look like a link.
        EXPECT_EQ(c.bLinked ? 1 : 0, info.bInteractive);
        EXPECT_EQ(c.bLinked ? 1 : 0, PressArtist(list, c.nRow));
        EXPECT_EQ(c.szUrl ? std::vector<std::string>{c.szUrl} : std::vector<std::string>{}, m_services.m_astrCalls);
    }

    // Row 1 opened its page in the loop above, so the refusal is due to the selection of two rows
    // and not to a lacking id.
    list.SelectIndexes({1, 2}, false);
    m_services.m_astrCalls.clear();
    EXPECT_EQ(0, PressArtist(list, 1)) << "a row of a multiple selection is more than one file";
    EXPECT_TRUE(m_services.m_astrCalls.empty());
}

TEST_F(LinkColumnsTestFixture, TheRetailerIdIsEscapedInTheAddress)
{
    CZNSuggestionFileListCtrl& list = Open<CZNSuggestionFileListCtrl>({AddSuggestion(u"a/../b?x=1", u"")});
    EXPECT_EQ(1, PressArtist(list, 0));
    // The slashes, dots, question mark and equals sign become lower-case percent codes while
    // letters and digits stay, so / turns into %2f and . into %2e. Unescaped, the id could change
    // the path or start a query.
    EXPECT_EQ(std::vector<std::string>{"store Amazon https://www.amazon.com/dp/artist-redirect/a%2f%2e%2e%2fb%3fx%3d1"},
              m_services.m_astrCalls);
}

} // namespace
