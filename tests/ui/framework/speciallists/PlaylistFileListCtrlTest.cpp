/*
 * Checks how a playlist control shows, follows, edits and reorders either the zone's Playing Now
 * list or a stored playlist. A test adds songs to the library, puts them in the zone list or a
 * playlist, opens the control over a view, acts through commands, deletes or drops, and compares
 * the shown keys with those read back from the store. The files and the playing entry have to be
 * in place before the control is opened, because its first fill already selects the playing row.
 * The control gets a plain pointer to the view, so the view has to live longer.
 */
#include "ui/framework/speciallists/PlaylistFileListCtrl.h"
#include "library/search/SortInfo.h"
#include "platform/shell/DragDrop.h"
#include "SpecialListsTestSupport.h"
#include "system/commands/HVCommand.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListTransfer.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/lists/ListCell.h"

namespace {

using speciallists_test::CSpecialListsFixture;

// A view of a kind, with a playlist.
class CPlaylistTestKindView : public filelist_test::CFileListTestView {
public:
    // Kind and playlist are fixed here because the control takes them from the view while it
    // attaches, before any load.
    CPlaylistTestKindView(HVDB* pLibrary, int nKind, int nPlaylistId)
        : CFileListTestView(pLibrary), m_nKind(nKind), m_nPlaylistId(nPlaylistId)
    {
    }
    int GetViewKind() const override { return m_nKind; }
    int GetPlaylistId() const override { return m_nPlaylistId; }

private:
    int m_nKind;
    int m_nPlaylistId;
};

class PlaylistListTestFixture : public CSpecialListsFixture {
protected:
    void SetUp() override
    {
        CSpecialListsFixture::SetUp();
        m_spView = std::make_unique<filelist_test::CFileListTestView>(&Library());
    }
    void TearDown() override
    {
        CSpecialListsFixture::TearDown();
        m_spView.reset();
    }

    // For a playlist the key is its id as decimal text; Playing Now takes an empty key. On return
    // the first fill is done, so a caller can read the shown rows at once.
    CZNPlaylistFileListCtrl& Open(int nKind, const CWString& strKey)
    {
        auto& list = MakeList<CZNPlaylistFileListCtrl>(m_spView.get(), nKind, strKey);
        list.LoadFiles(0);
        Settle();
        return list;
    }
    CZNPlaylistFileListCtrl& OpenPlayingNow() { return Open(kPlaylistListPlayingNow, CWString()); }
    // The zone plays from a list of n new songs, entry nCurrent current.
    std::vector<int> PlayFrom(int nCount, int nCurrent)
    {
        std::vector<int> anKeys = AddSongs(nCount);
        CMediaInfoArray files = FilesOf(anKeys);
        files.SetCurrent(nCurrent);
        ZoneList().SetFiles(files);
        m_opsServices.m_pPlaying = files.GetFileAt(nCurrent);
        return anKeys;
    }
    // The zone's current entry moves before the notice, so the control finds the new position when
    // it reacts. The playing file in m_opsServices stays the one PlayFrom set.
    void ChangeTrack(int nCurrent)
    {
        ZoneList().GetList().SetCurrent(nCurrent);
        m_spList->OnCommand(HVC_NOTIFY_PLAYER, 0x40);
        Settle();
    }
    bool FullyVisible(int nRow)
    {
        const VXItemRect rc = m_spList->GetItemRect(m_spList->GetItemByIndex(nRow), 1, 1, 0);
        const VXRect rcArea = m_spList->GetItemsArea();
        return rc.top >= rcArea.top && rc.bottom <= rcArea.bottom;
    }
    // Reads from the database and not from the control, so it proves what was written, not just
    // what is displayed.
    std::vector<int> PlaylistKeys(int nId)
    {
        CMediaInfoArray files(&Library());
        Library().GetPLDB()->GetPlaylistFiles(nId, files);
        return KeysOf(files);
    }

    std::unique_ptr<filelist_test::CFileListTestView> m_spView;
};

TEST_F(PlaylistListTestFixture, ALoaderThreadReloadOfTheSameFilesOnlyRepaintsWhileAChangedOrderRefills)
{
    PlayFrom(40, 0);
    CZNPlaylistFileListCtrl& list = OpenPlayingNow();
    ASSERT_EQ(40, list.GetShownFiles().GetCount());
    EXPECT_EQ(1, list.GetFillCount());

    list.LoadFiles(0);
    EXPECT_EQ(1, list.GetFillCount()) << "an unchanged hash takes nothing over";

    // The same 40 files stay in the list and one changes place, so the second fill shows that the
    // order is part of what is compared, not just the set of files.
    ZoneList().GetList().Move(0, 10);
    list.LoadFiles(0);
    EXPECT_EQ(2, list.GetFillCount());
    EXPECT_EQ(KeysOf(ZoneList().GetList()), ShownKeys());
}

TEST_F(PlaylistListTestFixture, FollowingKeepsThreeRowsOfMarginButNotAfterTheUserScrolledAway)
{
    PlayFrom(200, 0);
    CZNPlaylistFileListCtrl& list = OpenPlayingNow();
    EXPECT_EQ(std::vector<int>{0}, list.GetSelectedRows()) << "the first fill selects the playing row";
    int nLast = 0;
    // Measured, because the row and window heights decide how many rows fit. With the control at
    // the top, the loop stops at the last row that fits whole; 200 songs leave rows below it to
    // scroll to.
    while (FullyVisible(nLast + 1))
        ++nLast;
    ASSERT_GT(nLast, 10);

    // The row before the playing one was followed there; the next track is the last row in view.
    list.SelectIndexes({nLast - 1}, false);
    ChangeTrack(nLast);
    // The scroll goes just far enough for three more rows: if nLast were 20, row 23 would be in
    // view and row 24 not.
    EXPECT_TRUE(FullyVisible(nLast + 3));
    EXPECT_FALSE(FullyVisible(nLast + 4));
    EXPECT_EQ(std::vector<int>{nLast}, list.GetSelectedRows());

    // This takes row nLast, the track followed so far, out of view. The next change must then
    // leave both scroll position and selection alone.
    list.SetScrollPosition(0, list.GetMaxScrollY());
    Settle();
    const int64_t nScrolled = list.GetScrollY();
    ChangeTrack(nLast + 1);
    EXPECT_EQ(nScrolled, list.GetScrollY()) << "the user scrolled the previous track out of view";
    EXPECT_EQ(std::vector<int>{nLast}, list.GetSelectedRows());

    list.OnCommand(kPlaylistCmdFollow, 3);
    Settle();
    EXPECT_TRUE(FullyVisible(nLast + 1)) << "a forced follow scrolls anyway";
    EXPECT_EQ(std::vector<int>{nLast + 1}, list.GetSelectedRows());
}

TEST_F(PlaylistListTestFixture, InTheViewsOwnOrderThePlayingRowIsStillFoundByItsPosition)
{
    const std::vector<int> anKeys = PlayFrom(12, 5);
    CSortInfo byNameDescending(&Library());
    byNameDescending.AddFieldColumn(u"Name", true);
    m_spView->SetProperty(u"List", u"Sorting", byNameDescending.SaveToString());
    CZNPlaylistFileListCtrl& list = OpenPlayingNow();
    // With equal orders a row number and a zone position would be the same, and the checks below
    // could not tell them apart.
    ASSERT_NE(anKeys, ShownKeys()) << "sorted by the view";
    const std::vector<int> anSelected = list.GetSelectedRows();
    ASSERT_EQ(1u, anSelected.size());
    EXPECT_NE(5, anSelected.front());
    EXPECT_EQ(anKeys[5], list.GetShownFiles().GetKeyAt(anSelected.front()));
}

// With entries 5 and 6 of 30 removed, the current entry and the selection part: the current steps
// back from 5 to 4, while the selection stays at row 5, which now holds the former entry 7.
TEST_F(PlaylistListTestFixture, DeletingEveryRowEmptiesTheZoneListAndTheCurrentEntryPassesBack)
{
    PlayFrom(30, 5);
    CZNPlaylistFileListCtrl& list = OpenPlayingNow();
    list.SelectIndexes({5, 6}, false);
    list.DeleteSelected();
    EXPECT_EQ(28, ZoneList().GetList().GetCount());
    EXPECT_EQ(4, ZoneList().GetList().GetCurrent()) << "the entry before the removed current one";
    EXPECT_EQ(KeysOf(ZoneList().GetList()), ShownKeys()) << "the reload finished inside the delete";
    EXPECT_EQ(std::vector<int>{5}, list.GetSelectedRows());

    list.SelectAll(1);
    list.DeleteSelected();
    EXPECT_EQ(0, ZoneList().GetList().GetCount());
    EXPECT_EQ(0, list.GetShownFiles().GetCount());
}

TEST_F(PlaylistListTestFixture, ASearchFilterMakesTheOrderCommandsUnavailableAndTheyWriteNothing)
{
    const std::vector<int> anKeys = PlayFrom(30, 0);
    struct SCase {
        const char16_t* szSearch;
        int nAnswer;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"", kCommandAvailable, "the whole list"},
        {u"[Name]=\"Song 1\"", kCommandUnavailable, "a filtered list"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_spView->m_strSearch = c.szSearch;
        CZNPlaylistFileListCtrl& list = OpenPlayingNow();
        // A negated code asks whether the command is available, and the plain code carries it out.
        for (int nCommand : {kPlaylistCmdMakeOrder, kPlaylistCmdShuffle, kPlaylistCmdRemoveDuplicates})
            EXPECT_EQ(c.nAnswer, list.OnCommand(-nCommand, 0)) << nCommand;
    }
    // m_spList is still the control of the last case, so the filtered case has to stay last.
    // Writing its rows back would cut the zone's 30 entries down to the matches.
    m_spList->OnCommand(kPlaylistCmdRemoveDuplicates, 0);
    EXPECT_EQ(anKeys, KeysOf(ZoneList().GetList())) << "a partial list is never written back";
}

TEST_F(PlaylistListTestFixture, RemovingDuplicatesKeepsThePlayingEntry)
{
    std::vector<int> anKeys = AddSongs(4);
    // With the songs called A to D this is A B A C B, the second A playing. The playing A at 2
    // stays and the A at 0 goes, although it comes first; of the two B the earlier stays. That
    // leaves B A C, with the current entry at 1.
    CMediaInfoArray files = FilesOf({anKeys[0], anKeys[1], anKeys[0], anKeys[2], anKeys[1]});
    files.SetCurrent(2);
    ZoneList().SetFiles(files);
    m_opsServices.m_pPlaying = files.GetFileAt(2);
    CZNPlaylistFileListCtrl& list = OpenPlayingNow();
    list.OnCommand(kPlaylistCmdRemoveDuplicates, 0);
    EXPECT_EQ((std::vector<int>{anKeys[1], anKeys[0], anKeys[2]}), KeysOf(ZoneList().GetList()));
    EXPECT_EQ(1, ZoneList().GetList().GetCurrent());
    EXPECT_EQ(KeysOf(ZoneList().GetList()), ShownKeys());
}

TEST_F(PlaylistListTestFixture, SkippedFilesAreStruckOutInTheAutomaticPlaylistModeOnly)
{
    const std::vector<int> anKeys = PlayFrom(4, 0);
    CMediaInfoArray files = FilesOf(anKeys);
    // Rows 0 and 3 were skipped after they last played; row 1 played after its skip.
    const double adSkipped[] = {45000, 45000, 0, 45000};
    // A row is struck out when its skip date is later than its play date, as 45000 over 44000 in
    // row 0. Row 2 has a skip date of 0, which is before 44000, so it stays plain.
    const double adPlayed[] = {44000, 46000, 44000, 44000};
    for (int i = 0; i < 4; ++i) {
        files.GetFileAt(i)->SetDateTime(u"Last Skipped", adSkipped[i], false);
        files.GetFileAt(i)->SetDateTime(u"Last Played", adPlayed[i], false);
    }
    CZNPlaylistFileListCtrl& list = OpenPlayingNow();
    struct SCase {
        int nZoneMode;
        std::vector<int> anStruck;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {kZoneModeAutomaticPlaylist, {1, 0, 0, 0}, "the last row never is"},
        {kZoneModeNormal, {0, 0, 0, 0}, "a plain zone marks nothing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The mode changes while the control is open and nothing is reloaded, so the strikeout has
        // to come from the mode at the time a cell is filled.
        Zone().SetZoneMode(c.nZoneMode, 0);
        std::vector<int> anStruck;
        for (int nRow = 0; nRow < 4; ++nRow) {
            VXListCellInfo info;
            InitCellInfo(info, &list, nRow, 0);
            list.FillCellInfo(info);
            const LOGFONTW* pFont = GetCellFont(info, 0);
            anStruck.push_back(pFont && pFont->lfStrikeOut ? 1 : 0);
        }
        EXPECT_EQ(c.anStruck, anStruck);
    }
}

// The file context menu's section as the list's hook fills it.
class CPlaylistTestMenuSection final : public IFileMenuSection {
public:
    explicit CPlaylistTestMenuSection(VXMenuLevel* pLevel) : m_pLevel(pLevel) {}
    void AddCommand(int nCode) override { m_pLevel->AddItem(nCode, CWString::FormatNew(u"%d", nCode)); }
    void AddSeparator() override { m_pLevel->AddSeparator(); }
    VXMenuLevel* GetMenuLevel() override { return m_pLevel; }

private:
    VXMenuLevel* m_pLevel;
};

TEST_F(PlaylistListTestFixture, PlayingNowOffersImportAfterASeparatorOnlyForFilesOutsideTheLibrary)
{
    PlayFrom(3, 0);
    CZNPlaylistFileListCtrl& list = OpenPlayingNow();
    VXMenu menu;
    VXMenuLevel* pLevel = menu.SetOwner(VXWndRef::FromWnd(m_spParent.get()), nullptr);
    CPlaylistTestMenuSection section(pLevel);
    EXPECT_EQ(1, list.AddFileMenuItems(section, list.GetShownFiles(), true));
    EXPECT_EQ(0, pLevel->GetCount()) << "every file is in the library";

    CMediaInfoArray files = list.GetShownFiles();
    // Saved flags of 0 put this song outside the library. The control's own rows stay as they
    // were, so the offer depends on the files passed in.
    files.Append(AddSongs(1, 0).front());
    EXPECT_EQ(1, list.AddFileMenuItems(section, files, true));
    // The first call added nothing to this level, so both items are from the second: the separator
    // at 0 and the import command at 1.
    ASSERT_EQ(2, pLevel->GetCount());
    EXPECT_EQ(26002, static_cast<int>(pLevel->GetItem(1)->id));
}

TEST_F(PlaylistListTestFixture, TheAttachTakesTheKindFromTheViewAndASmartlistAllowsAlbums)
{
    const int nSmart = Library().GetPLDB()->CreatePlaylistByPath(u"Smart", PLAYLIST_KIND_SMARTLIST, 0, true, false, {},
                                                                 0, false);
    const int nPlain = Library().GetPLDB()->CreatePlaylistByPath(u"Plain", PLAYLIST_KIND_PLAYLIST, 0, true, false, {},
                                                                 0, false);
    struct SCase {
        int nViewKind;
        int nPlaylistId;
        int nKind;
        bool bAlbums;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {kViewKindPlayingNow, 0, kPlaylistListPlayingNow, false, "Playing Now"},
        {kViewKindPlaylist, nPlain, kPlaylistListPlaylist, false, "a plain playlist"},
        {kViewKindPlaylist, nSmart, kPlaylistListPlaylist, true, "a smartlist"},
        {kViewKindPlaylist, 0, kPlaylistListNoPlaylist, false, "a playlist view without a playlist"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CPlaylistTestKindView view(&Library(), c.nViewKind, c.nPlaylistId);
        // The kind is passed as undecided and no files are loaded, so attaching to the view alone
        // has to settle the kind and the options.
        CZNPlaylistFileListCtrl& list = MakeList<CZNPlaylistFileListCtrl>(&view, kPlaylistListUndecided, CWString());
        EXPECT_EQ(c.nKind, list.GetKind());
        EXPECT_EQ(c.bAlbums, list.GetListOptions().m_bAlbumModeAllowed);
        EXPECT_EQ(c.nKind == kPlaylistListNoPlaylist ? 0 : 1, list.CanRemoveFiles());
        // The view is local to this pass of the loop, so the control that points to it has to go
        // first.
        m_spList.reset();
    }
}

class PlaylistDropTestFixture : public PlaylistListTestFixture {
protected:
    // A plain playlist of ten songs, shown.
    CZNPlaylistFileListCtrl& OpenPlaylist()
    {
        m_anSongs = AddSongs(10);
        m_nId = Library().GetPLDB()->CreatePlaylistByPath(u"Drops", PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0,
                                                          false);
        CMediaInfoArray files = FilesOf(m_anSongs);
        Library().GetPLDB()->SetPlaylistFiles(m_nId, files, false);
        return Open(kPlaylistListPlaylist, CWString::FormatNew(u"%d", m_nId));
    }
    // nRow is the row the files land in front of, counted before anything moves. A move acts on
    // the selection, so a caller selects the dragged rows first.
    HRESULT Drop(const std::vector<int>& anKeys, bool bFromThisList, int nRow, DWORD nEffect)
    {
        SFileListTransfer transfer;
        // The control recognises its own drag by its window handle; 0 makes the drag come from
        // elsewhere.
        transfer.m_nSourceList = bFromThisList ? reinterpret_cast<uintptr_t>(m_spList->GetHwnd()) : 0;
        transfer.m_anKeys = anKeys;
        return m_spList->DropData(MakeFileListData(transfer, {}).Get(), 0, RowPoint(nRow), nEffect);
    }

    std::vector<int> m_anSongs;
    int m_nId = 0;
};

TEST_F(PlaylistDropTestFixture, ACopyInsertsAtTheDropRowAndAMoveReordersTheSelection)
{
    CZNPlaylistFileListCtrl& list = OpenPlaylist();
    const std::vector<int> anNew = AddSongs(2);
    EXPECT_EQ(S_OK, Drop(anNew, false, 3, DROPEFFECT_COPY));
    std::vector<int> anExpected = m_anSongs;
    anExpected.insert(anExpected.begin() + 3, anNew.begin(), anNew.end());
    EXPECT_EQ(anExpected, PlaylistKeys(m_nId));
    EXPECT_EQ(anExpected, ShownKeys());
    const int nFills = list.GetFillCount();

    list.SelectIndexes({0, 1}, false);
    EXPECT_EQ(S_OK, Drop({anExpected[0], anExpected[1]}, true, 6, DROPEFFECT_MOVE));
    // Row 6 is counted with the dragged rows still in place: entries 2 to 5 move up to rows 0 to
    // 3, and the two dragged ones take rows 4 and 5 rather than 6 and 7.
    const std::vector<int> anMoved{anExpected[2], anExpected[3], anExpected[4],  anExpected[5],
                                   anExpected[0], anExpected[1], anExpected[6],  anExpected[7],
                                   anExpected[8], anExpected[9], anExpected[10], anExpected[11]};
    EXPECT_EQ(anMoved, PlaylistKeys(m_nId));
    EXPECT_EQ(anMoved, ShownKeys());
    EXPECT_EQ((std::vector<int>{4, 5}), list.GetSelectedRows());
    EXPECT_EQ(nFills, list.GetFillCount()) << "the reload after the write-back found the same hash";
}

TEST_F(PlaylistDropTestFixture, ARefusedDropChangesNothing)
{
    OpenPlaylist();
    struct SCase {
        bool bReadOnly;
        bool bFromThisList;
        DWORD nEffect;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {true, false, DROPEFFECT_COPY, "a read-only playlist"},
        {true, true, DROPEFFECT_MOVE, "a read-only playlist is not reordered"},
        {false, false, DROPEFFECT_MOVE, "a move from another list"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Set afresh in each case, so the last one runs on a writable playlist and its refusal
        // comes from the foreign move alone.
        Library().GetPLDB()->GetPlaylistByID(m_nId)->GetProperties().SetInt(u"Read Only", c.bReadOnly ? 1 : 0);
        m_spList->SelectIndexes({0}, false);
        EXPECT_EQ(S_FALSE, Drop({m_anSongs[0]}, c.bFromThisList, 5, c.nEffect));
        EXPECT_EQ(m_anSongs, PlaylistKeys(m_nId));
    }
}

TEST_F(PlaylistDropTestFixture, AShiftDeleteAsksFirstAndTheRemovedFilesAlsoLeaveTheLibrary)
{
    CZNPlaylistFileListCtrl& list = OpenPlaylist();
    list.SelectIndexes({2, 3}, false);
    // The delete depends on the state of the shift key, so the press has to be processed first;
    // the release straight after the delete keeps the key from staying down for later tests.
    CInputInjector::Key(VK_SHIFT, EKeyAction::Press);
    Pump();
    list.DeleteSelected();
    CInputInjector::Key(VK_SHIFT, EKeyAction::Release);
    Pump();
    EXPECT_EQ(std::vector<std::string>{"ask delete"}, m_services.m_astrCalls);
    std::vector<int> anExpected = m_anSongs;
    anExpected.erase(anExpected.begin() + 2, anExpected.begin() + 4);
    EXPECT_EQ(anExpected, PlaylistKeys(m_nId));
    // Leaving the library clears the saved flag, but the file can still be looked up by its key.
    // Song 4 was not selected and keeps its flag.
    EXPECT_EQ(0u, FilesOf({m_anSongs[2]}).GetFileAt(0)->GetSavedFlags() & kSavedInLibrary);
    EXPECT_EQ(kSavedInLibrary, FilesOf({m_anSongs[4]}).GetFileAt(0)->GetSavedFlags() & kSavedInLibrary);
    EXPECT_EQ(std::vector<int>{2}, list.GetSelectedRows());
}

} // namespace
