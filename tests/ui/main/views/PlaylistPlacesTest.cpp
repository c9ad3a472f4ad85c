// The playlist and Playing Now places on a library of generated songs with one player zone:
// what they list, what drops do to playlists and the zone, renaming and deleting, their text
// form, and their views with list and header panes.

#include "../../framework/speciallists/SpecialListsTestSupport.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/speciallists/PlaylistFileListCtrl.h"
#include "ui/main/headers/PlaylistViewHeaderWnd.h"
#include "ui/main/menus/PlaceMenuProbe.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/views/PlayingNowViewInfo.h"
#include "ui/main/views/PlaylistViewInfo.h"
#include "ui/main/views/PlaylistViews.h"
#include "ui/main/views/TelevisionView.h"

namespace {

using speciallists_test::CSpecialListsFixture;

// Adds the playlist place kinds and scripted message box answers to the library and zone fixture.
// Tests make playlists through the helpers, act through a place, and then read the outcome back
// from the playlist database or the zone, so that a return value alone is not the proof.
class PlaylistPlacesTest : public CSpecialListsFixture {
protected:
    void SetUp() override
    {
        CSpecialListsFixture::SetUp();
        InstallPlaylistViewInfos();
        // No real box appears: the question's text is kept for the test, and the answer is
        // whatever m_nAnswer holds at that moment, so a test can change its mind between two
        // calls.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrQuestions.push_back(CWString(request.m_strText).ToUtf8());
            SMessageBoxAnswer answer;
            answer.m_nResult = m_nAnswer;
            return answer;
        });
    }
    void TearDown() override
    {
        // The responder refers to this fixture, so it is removed before the fixture goes away.
        SetMessageBoxResponder(nullptr);
        ResetViewInfoKinds();
        CSpecialListsFixture::TearDown();
    }

    CPlaylistsExDB& Playlists() { return *Library().GetPLDB(); }
    // Creates a playlist from its path, where a backslash separates a group from the playlist
    // inside it, and returns its ID. The keys are used for a plain playlist only; smartlists and
    // groups ignore them.
    int MakePlaylist(const char16_t* pszPath, int nKind, const std::vector<int>& anKeys = {})
    {
        const int nId = Playlists().CreatePlaylistByPath(pszPath, nKind, 0, true, false, {}, 0, false);
        if (nKind == PLAYLIST_KIND_PLAYLIST) {
            CMediaInfoArray files = FilesOf(anKeys);
            Playlists().SetPlaylistFiles(nId, files, false);
        }
        return nId;
    }
    // Reads the files from the playlist database into a new list, so the result shows what was
    // stored and not what a place remembers.
    std::vector<int> PlaylistKeys(int nId)
    {
        CMediaInfoArray files(&Library());
        Playlists().GetPlaylistFiles(nId, files);
        return KeysOf(files);
    }
    std::vector<int> ZoneKeys() { return KeysOf(ZoneList().GetList()); }
    // Performs a drop of library files on a place. The effect is a copy for every action, so the
    // action's text is what tells the cases apart. The files come in by value, which lets callers
    // pass a temporary list.
    static int Drop(CHVViewInfo& place, CMediaInfoArray files, const char16_t* pszAction)
    {
        CTransferData data;
        data.SetFiles(files, 0, nullptr);
        data.SetDropAction(pszAction, kDropEffectCopy);
        return place.Drop(data);
    }

    std::vector<std::string> m_astrQuestions;
    int m_nAnswer = IDYES;
};

TEST_F(PlaylistPlacesTest, APlaylistListsItsFilesInItsOrderTheRootTheLibraryAndAMissingOneNothing)
{
    const std::vector<int> anSongs = AddSongs(3);
    // Differs from the order in which the songs were added, so a list in library order would fail
    // the check.
    const std::vector<int> anOrder{anSongs[2], anSongs[0], anSongs[1]};
    const int nId = MakePlaylist(u"Mix", PLAYLIST_KIND_PLAYLIST, anOrder);
    CHVPlaylistViewInfo place(nId);
    CMediaInfoArray files(&Library());
    EXPECT_EQ(1, place.GetFiles(files, nullptr, 1));
    EXPECT_EQ(anOrder, KeysOf(files));
    EXPECT_EQ(u"Mix", place.GetDisplayName());
    EXPECT_EQ(1, place.IsValid());
    EXPECT_EQ(1, place.CanDrag());

    // ID 0 is the root. It lists the library's three songs into the same array, and the count of 3
    // shows that the earlier contents were replaced and not added to.
    CHVPlaylistViewInfo root(0);
    EXPECT_EQ(1, root.GetFiles(files, nullptr, 1));
    EXPECT_EQ(3, files.GetCount());
    EXPECT_EQ(GetProductText(12), root.GetDisplayName());
    EXPECT_EQ(1, root.IsValid());
    EXPECT_EQ(0, root.CanDrag());

    // No playlist has this ID. The call reports 0 and also empties the array, which still held the
    // root's three files.
    CHVPlaylistViewInfo missing(nId + 100);
    EXPECT_EQ(0, missing.GetFiles(files, nullptr, 1));
    EXPECT_EQ(0, files.GetCount());
    EXPECT_EQ(0, missing.IsValid());
    EXPECT_EQ(0, missing.CanRename());
    EXPECT_EQ(0, Drop(missing, FilesOf(anSongs), u"Copy"));
}

TEST_F(PlaylistPlacesTest, DroppedFilesGoWhereThePlaylistKindTakesThem)
{
    const std::vector<int> anSongs = AddSongs(4);
    const std::vector<int> anDropped{anSongs[2], anSongs[3]};
    // The plain and the locked playlist both begin with one song, so an unwanted append would show
    // against it.
    const int nPlain = MakePlaylist(u"Plain", PLAYLIST_KIND_PLAYLIST, {anSongs[0]});
    const int nLocked = MakePlaylist(u"Locked", PLAYLIST_KIND_PLAYLIST, {anSongs[0]});
    // Read-only is a property of the playlist and not a kind, so the kind alone cannot decide
    // whether a drop is taken.
    Playlists().GetPlaylistByID(nLocked)->GetProperties().SetInt(u"Read Only", 1);
    const int nSmart = MakePlaylist(u"Smart", PLAYLIST_KIND_SMARTLIST);
    const int nGroup = MakePlaylist(u"Group", PLAYLIST_KIND_GROUP);
    struct SCase {
        int nId;
        const char16_t* pszAction;
        int nAnswer;
        const char* szWhy;
    };
    // The plain playlist comes up twice, first with the refused action and then with the accepted
    // one. Its final contents therefore also show that the refused move added nothing.
    const SCase kCases[] = {
        {nPlain, u"Move", 0, "a move is refused"},
        {nLocked, u"Copy", 0, "a read-only playlist takes nothing"},
        {nSmart, u"Copy", 0, "a smartlist takes nothing"},
        {nPlain, u"Copy", 1, "a copy is appended"},
        {nGroup, u"Copy", 1, "a group makes a new playlist of them"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CHVPlaylistViewInfo place(c.nId);
        EXPECT_EQ(c.nAnswer, Drop(place, FilesOf(anDropped), c.pszAction));
        // Files another program drops are read only once the drop is chosen: the kind answers.
        CTransferData unread;
        // A query without files gets the same answer as the real drop but changes nothing. The
        // checks after the loop confirm it: the plain playlist gained the songs once and the group
        // has a single child.
        unread.m_bQuery = 1;
        unread.SetDropAction(c.pszAction, kDropEffectCopy);
        EXPECT_EQ(c.nAnswer, place.Drop(unread)) << "files not read yet";
    }
    CTransferData unread;
    // The choices are offered even though the files are not read yet, and a plain playlist offers
    // only the copy.
    CHVPlaylistViewInfo(nPlain).GetDropChoices(unread);
    ASSERT_EQ(1u, unread.GetActions().size());
    EXPECT_EQ(u"Copy", unread.GetActions()[0].strText);
    // The playlist's own song stays in front, and the dropped ones follow in the order in which
    // they were dropped.
    EXPECT_EQ((std::vector<int>{anSongs[0], anSongs[2], anSongs[3]}), PlaylistKeys(nPlain));
    EXPECT_EQ((std::vector<int>{anSongs[0]}), PlaylistKeys(nLocked));
    CDynArray<int> anChildren;
    CHVPlaylistViewInfo(nGroup).GetChildPlaylistIDs(anChildren);
    ASSERT_EQ(1, anChildren.GetCount());
    // The group holds no files itself, so the dropped songs are looked for in the one new playlist
    // beneath it.
    EXPECT_EQ(anDropped, PlaylistKeys(anChildren[0]));
    EXPECT_EQ(1, CHVPlaylistViewInfo(nGroup).HasChildPlaylists());
}

TEST_F(PlaylistPlacesTest, APlaylistDroppedOnAPlainPlaylistGoesIntoThatPlaylistsGroup)
{
    MakePlaylist(u"Group", PLAYLIST_KIND_GROUP);
    const int nInGroup = MakePlaylist(u"Group\\Inside", PLAYLIST_KIND_PLAYLIST);
    const int nTop = MakePlaylist(u"Top", PLAYLIST_KIND_PLAYLIST);
    // The group's ID is taken as the parent of the inner playlist, which also ties the path to the
    // tree built from it.
    const int nGroup = Playlists().GetPlaylistByID(nInGroup)->GetParentID();
    // Both places are built anew for each drop, so the second drop does not depend on anything the
    // first one left in them. The effect is a move in both cases, and only the action's text
    // differs.
    auto dropOnInside = [&](const char16_t* pszAction) {
        CHVPlaylistViewInfo dragged(nTop);
        const CHVViewInfo* apItems[] = {&dragged};
        CTransferData data;
        data.SetFromTreeItems(apItems, 1);
        data.SetDropAction(pszAction, kDropEffectMove);
        CHVPlaylistViewInfo target(nInGroup);
        return target.Drop(data);
    };
    EXPECT_EQ(1, dropOnInside(u"Copy"));
    // Parent 0 is the top level, where the playlist was created.
    EXPECT_EQ(0, Playlists().GetPlaylistByID(nTop)->GetParentID()) << "a copy leaves the playlist where it was";
    CDynArray<int> anChildren;
    CHVPlaylistViewInfo(nGroup).GetChildPlaylistIDs(anChildren);
    // The inner playlist and the new copy make two.
    EXPECT_EQ(2, anChildren.GetCount());
    EXPECT_EQ(1, dropOnInside(u"Move"));
    // A move takes the playlist itself: the same ID now has the group as its parent.
    EXPECT_EQ(nGroup, Playlists().GetPlaylistByID(nTop)->GetParentID());
}

TEST_F(PlaylistPlacesTest, RenamingAndDeletingFollowTheHiddenFlagAndTheUsersAnswer)
{
    const int nId = MakePlaylist(u"Old", PLAYLIST_KIND_PLAYLIST);
    CHVPlaylistViewInfo place(nId);
    EXPECT_EQ(1, place.Rename(u"New"));
    EXPECT_EQ(u"New", place.GetDisplayName());

    // With the answer No, Delete returns 0 and the playlist stays valid. One question must have
    // been asked, and it quotes the name given by the rename.
    m_nAnswer = IDNO;
    EXPECT_EQ(0, place.Delete());
    ASSERT_EQ(1u, m_astrQuestions.size());
    EXPECT_NE(std::string::npos, m_astrQuestions[0].find("'New'"));
    EXPECT_EQ(1, place.IsValid());
    // The same place object asks again and now deletes, after which its ID no longer leads to a
    // playlist.
    m_nAnswer = IDYES;
    EXPECT_EQ(1, place.Delete());
    EXPECT_EQ(0, place.IsValid());

    const int nHidden = MakePlaylist(u"Hidden", PLAYLIST_KIND_PLAYLIST);
    // The flag blocks both renaming and deleting while the playlist itself exists, unlike the
    // missing playlist, which has nothing to rename.
    Playlists().GetPlaylistByID(nHidden)->GetProperties().SetInt(u"Hidden", 1);
    EXPECT_EQ(0, CHVPlaylistViewInfo(nHidden).CanRename());
    EXPECT_EQ(0, CHVPlaylistViewInfo(nHidden).CanDelete());
}

TEST_F(PlaylistPlacesTest, APlacesTreeMenuOpensWithItsFilesAndItsHeaderMenuWithTheViewSection)
{
    // The probes write each menu section as a short text, so the entries can be compared without
    // showing a menu. The second argument of PlaceMenuEntries chooses the menu: 0 for the tree, 1
    // for the header.
    InstallPlaceSectionProbes();
    CHVPlaylistViewInfo mix(MakePlaylist(u"Mix", PLAYLIST_KIND_PLAYLIST));
    EXPECT_EQ("Files 4 0", PlaceMenuEntries(mix, 0).front());
    EXPECT_EQ("View Style", PlaceMenuEntries(mix, 1).front());
    CHVPlaylistViewInfo root(0);
    EXPECT_NE("Files 4 0", PlaceMenuEntries(root, 0).front()) << "the root has no files section";
    // Playing Now's files are the zone's own: no "Add to Playing Now".
    CHVPlayingNowViewInfo playingNow;
    const std::vector<std::string> aPlayingNow = PlaceMenuEntries(playingNow, 0);
    // Compares the first three entries only, so the menu must have at least that many. The files
    // section ends in 1 here and in 0 for the playlist.
    EXPECT_EQ((std::vector<std::string>{"Files 4 1", "-", "10005"}),
              std::vector<std::string>(aPlayingNow.begin(), aPlayingNow.begin() + 3));
    EXPECT_EQ("View Style", PlaceMenuEntries(playingNow, 1).front());
    EXPECT_EQ("26009", PlaceMenuEntries(playingNow, 0).back());
    // Takes the section makers out again so that later tests do not get the probes.
    InstallMenuSectionMakers({});
}

TEST_F(PlaylistPlacesTest, ThePlaceSurvivesItsTextFormAndAPlainPlaylistSortsByItsOwnOrder)
{
    const int nSmart = MakePlaylist(u"Smart", PLAYLIST_KIND_SMARTLIST);
    // The search belongs to the playlist in the database, and the place read back from text must
    // report it as well.
    Playlists().GetPlaylistByID(nSmart)->SetProperty(u"Search", u"[Artist]=[Artist 1]");
    const CHVPlaylistViewInfo place(nSmart);
    const std::unique_ptr<CHVViewInfo> spRead = CHVViewInfo::CreateViewInfoFromText(place.SaveToText());
    const auto* pRead = dynamic_cast<const CHVPlaylistViewInfo*>(spRead.get());
    ASSERT_NE(nullptr, pRead);
    EXPECT_EQ(nSmart, pRead->GetPlaylistID());
    EXPECT_EQ(u"[Artist]=[Artist 1]", pRead->GetSearchText());
    // Saving the place that was read gives the same text again, so the round trip neither loses
    // nor adds anything.
    EXPECT_EQ(place.SaveToText(), pRead->SaveToText());

    CSortInfo sequence(&Library());
    sequence.SetPreset(eSortPresetSequence);
    const int nPlain = MakePlaylist(u"Plain", PLAYLIST_KIND_PLAYLIST);
    // A plain playlist has an order of its own, so its list starts in sequence. A smartlist has a
    // different default.
    EXPECT_EQ(sequence.SaveToString(), CHVPlaylistViewInfo(nPlain).GetViewStateDefault(u"List", u"Sorting"));
    EXPECT_NE(sequence.SaveToString(), place.GetViewStateDefault(u"List", u"Sorting"));
}

TEST_F(PlaylistPlacesTest, PlayingNowListsTheZoneAndDropsPlayOrAppendByTheChosenAction)
{
    const std::vector<int> anPlaying = AddSongs(2);
    // Fills the zone directly, so what the place lists must come from the zone and not from a
    // playlist.
    ZoneList().SetFiles(FilesOf(anPlaying));
    CHVPlayingNowViewInfo place;
    CMediaInfoArray files(&Library());
    EXPECT_EQ(1, place.GetFiles(files, nullptr, 1));
    EXPECT_EQ(anPlaying, KeysOf(files));
    CSortInfo sequence(&Library());
    sequence.SetPreset(eSortPresetSequence);
    EXPECT_EQ(sequence.SaveToString(), place.GetViewStateDefault(u"List", u"Sorting")) << "the playback order";

    CTransferData choices;
    // Choices are available before any file is known, with Play first.
    EXPECT_EQ(1, place.GetDropChoices(choices));
    ASSERT_EQ(2u, choices.GetActions().size());
    EXPECT_EQ(u"Play", choices.GetActions()[0].strText);
    EXPECT_EQ(u"Add to Playing Now", choices.GetActions()[1].strText);

    const std::vector<int> anDropped = AddSongs(2);
    // The result is 1 even for an unknown action, so the zone's contents are the real check here.
    EXPECT_EQ(1, Drop(place, FilesOf(anDropped), u"Something else"));
    EXPECT_EQ(anPlaying, ZoneKeys()) << "another action does nothing";
    // The two new songs go behind the two already there.
    EXPECT_EQ(1, Drop(place, FilesOf(anDropped), kPlayingNowDropAdd));
    EXPECT_EQ((std::vector<int>{anPlaying[0], anPlaying[1], anDropped[0], anDropped[1]}), ZoneKeys());
    // The zone goes from four songs to the one dropped, which was already in its list.
    EXPECT_EQ(1, Drop(place, FilesOf({anPlaying[1]}), kPlayingNowDropPlay));
    EXPECT_EQ((std::vector<int>{anPlaying[1]}), ZoneKeys()) << "play replaces the list";
    // An empty list of files is refused with 0.
    EXPECT_EQ(0, Drop(place, CMediaInfoArray(&Library()), kPlayingNowDropPlay));

    // Files another program drops are read only once the drop is chosen.
    CTransferData unread;
    // While the files are still unread the answer is 1, since nothing yet says that they are
    // unusable.
    unread.m_bQuery = 1;
    unread.SetDropAction(kPlayingNowDropAdd, kDropEffectCopy);
    EXPECT_EQ(1, place.Drop(unread)) << "files not read yet";
    // The drop machinery read them, and none holds media.
    unread.m_bFilled = 1;
    unread.m_bQuery = 0;
    EXPECT_EQ(0, place.Drop(unread)) << "none of the files read holds media";
    EXPECT_EQ((std::vector<int>{anPlaying[1]}), ZoneKeys()) << "an empty request never plays the zone's own list";
}

TEST_F(PlaylistPlacesTest, ThePlaylistViewAndThePlayingNowViewLayOutTheirListUnderTheirHeader)
{
    const int nId = MakePlaylist(u"Mix", PLAYLIST_KIND_PLAYLIST, AddSongs(3));
    CHVPlaylistViewInfo playlist(nId);
    CHVPlayingNowViewInfo playingNow;
    const VXWndRef refParent = VXWndRef::FromWnd(m_spParent.get());

    auto spWrongKind = std::make_unique<CPlaylistView>();
    // Each view accepts only its own kind of place. With the other one Create returns 0, and the
    // object is simply dropped.
    EXPECT_EQ(0, spWrongKind->Create(refParent, &playingNow, 0));
    auto spWrongNow = std::make_unique<CPlayingNowView>();
    EXPECT_EQ(0, spWrongNow->Create(refParent, &playlist, 0));

    auto spPlaylistView = std::make_unique<CPlaylistView>();
    ASSERT_EQ(1, spPlaylistView->Create(refParent, &playlist, 0));
    spPlaylistView->RebuildLayout();
    ASSERT_NE(nullptr, spPlaylistView->GetList());
    // The header's class is checked as well as its pane, since the playlist view and the Playing
    // Now view have different headers.
    EXPECT_NE(nullptr, dynamic_cast<CPlaylistViewHeaderWnd*>(spPlaylistView->GetHeader()));
    EXPECT_EQ(spPlaylistView->GetList()->GetHwnd(),
              spPlaylistView->GetPaneLayout()->FindPaneWindow(kPlaylistViewListPane));
    EXPECT_EQ(spPlaylistView->GetHeader()->GetHwnd(),
              spPlaylistView->GetPaneLayout()->FindPaneWindow(kPlaylistViewHeaderPane));

    auto spNowView = std::make_unique<CPlayingNowView>();
    ASSERT_EQ(1, spNowView->Create(refParent, &playingNow, 0));
    spNowView->RebuildLayout();
    EXPECT_NE(nullptr, dynamic_cast<CPlayingNowViewHeaderWnd*>(spNowView->GetHeader()));
    EXPECT_EQ(spNowView->GetList()->GetHwnd(), spNowView->GetPaneLayout()->FindPaneWindow(kPlayingNowViewListPane));
    EXPECT_EQ(nullptr, spNowView->GetPaneLayout()->FindPaneWindow(kPlayingNowViewDisplayPane))
        << "without a playback engine there is no display";
    EXPECT_FALSE(spNowView->IsDisplayShown());
    // The view gets a real size and becomes visible, and pending messages are handled before the
    // rectangles are read.
    SetWindowPos(spNowView->GetHwnd(), nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    Pump();
    RECT rcHeader{};
    GetWindowRect(spNowView->GetHeader()->GetHwnd(), &rcHeader);
    RECT rcList{};
    GetWindowRect(spNowView->GetList()->GetHwnd(), &rcList);
    // Guards the comparison below, which a header with no height could also pass.
    EXPECT_GT(rcHeader.bottom - rcHeader.top, 10);
    EXPECT_TRUE(IsWindowVisible(spNowView->GetHeader()->GetHwnd()));
    EXPECT_EQ(rcHeader.bottom, rcList.top) << "the list fills the view below its header";
}

TEST_F(PlaylistPlacesTest, ThePlayingNowViewsListReordersAndRemovesInTheZone)
{
    const std::vector<int> anSongs = AddSongs(4);
    ZoneList().SetFiles(FilesOf(anSongs));
    CHVPlayingNowViewInfo playingNow;
    auto spView = std::make_unique<CPlayingNowView>();
    ASSERT_EQ(1, spView->Create(VXWndRef::FromWnd(m_spParent.get()), &playingNow, 0));
    auto* pList = dynamic_cast<CZNPlaylistFileListCtrl*>(spView->GetList());
    ASSERT_NE(nullptr, pList);
    // The waiting option is set before the load, so the files are in the list when it is compared
    // after a single Pump.
    CListOptions options = pList->GetListOptions();
    options.m_bWaitForLoader = true;
    pList->SetListOptions(options);
    pList->LoadFiles(0);
    Pump();
    ASSERT_EQ(anSongs, KeysOf(pList->GetShownFiles()));

    // Dropping the list's own selected song moves it: index 3 goes to position 0, and the order 0,
    // 1, 2, 3 becomes 3, 0, 1, 2 in the zone.
    pList->SelectIndexes({3}, false);
    ASSERT_TRUE(pList->DropFilesAt(FilesOf({anSongs[3]}), true, true, 0, false));
    EXPECT_EQ((std::vector<int>{anSongs[3], anSongs[0], anSongs[1], anSongs[2]}), ZoneKeys());

    // After the move index 1 holds the first song, so that song leaves the zone and 3, 1, 2
    // remain.
    pList->SelectIndexes({1}, false);
    EXPECT_EQ(1, pList->DeleteSelected());
    Pump();
    EXPECT_EQ((std::vector<int>{anSongs[3], anSongs[1], anSongs[2]}), ZoneKeys());
}

TEST_F(PlaylistPlacesTest, TheTelevisionPlaceListsChannelEntriesInItsViewUnderItsHeader)
{
    const std::vector<int> anSongs = AddSongs(4);
    struct SRecord {
        const char16_t* pszType;
        const char16_t* pszChannel;
        const char16_t* pszInput;
    };
    // Only the first row has the TV type, a channel and an input type. Each of the others misses
    // exactly one of the three, so every condition is tested by itself.
    const SRecord kRecords[] = {
        {u"TV", u"7", u"Cable"}, {u"TV", u"", u"Cable"}, {u"TV", u"9", u""}, {u"Audio", u"7", u"Cable"}};
    {
        CScopedLock lock(Library().GetLock());
        // Record i goes to song i, so the number of songs added above must cover the table.
        for (size_t i = 0; i < std::size(kRecords); ++i) {
            CMediaFile* pFile = Library().GetFileMap()->GetFileLocked(anSongs[i]);
            pFile->SetString(u"Media Type", kRecords[i].pszType, false);
            pFile->SetString(u"TV Channel", kRecords[i].pszChannel, false);
            pFile->SetString(u"TV Tuner Input Type", kRecords[i].pszInput, false);
        }
    }
    CHVTVViewInfo television;
    CMediaInfoArray files(&Library());
    EXPECT_EQ(1, television.GetFiles(files, nullptr, -1));
    EXPECT_EQ((std::vector<int>{anSongs[0]}), KeysOf(files)) << "only entries with a channel and an input type";
    EXPECT_EQ(u"TVTuner", television.GetSmallIconImageName());

    auto spView = std::make_unique<CTVView>();
    ASSERT_EQ(1, spView->Create(VXWndRef::FromWnd(m_spParent.get()), &television, 0));
    spView->RebuildLayout();
    ASSERT_NE(nullptr, spView->GetGuide()) << "the channel list stands in for the programme guide";
    // The guide is looked up by its pane name and must be the same window that the view reports.
    EXPECT_EQ(spView->GetGuide()->GetHwnd(), spView->GetPaneLayout()->FindPaneWindow(kTVViewGuidePane));
}

} // namespace
