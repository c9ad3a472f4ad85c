// The playlists command handler on a real library: new playlists go into the group of the
// playlist shown, a new smartlist whose editor is cancelled does not survive, the stock
// smartlists get their exact searches, and undo without changes is offered greyed.

#include <gtest/gtest.h>

#include <map>

#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "HandlerTestServices.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/handlers/PlaylistsCommandHandler.h"

namespace {

// Adds to the recording services what the playlist commands need: the playlists of the loaded
// library, a view that remembers which playlist is shown, a smartlist editor with a preset answer,
// and library settings kept in a map.
class CPlaylistServices final : public CRecordingHandlerServices {
public:
    // Both input and result: a test sets it to choose the playlist on screen, and the handler
    // changes it through ShowPlaylistView.
    int nShownPlaylist = 0;
    // What the smartlist editor returns: 0 plays a cancelled editor, 1 an accepted one.
    int nEditorAnswer = 0;
    int nRefreshes = 0;
    std::vector<int> anEdited;
    std::map<CWString, int> mapLibraryInts;

    CPlaylistsExDB* GetPlaylists() override { return GetHVDB() ? GetHVDB()->GetPLDB() : nullptr; }
    int GetCurrentPlaylistView() override { return nShownPlaylist; }
    void ShowPlaylistView(int nPlaylistId) override { nShownPlaylist = nPlaylistId; }
    int RunSmartlistEditor(int nPlaylistId) override
    {
        anEdited.push_back(nPlaylistId);
        return nEditorAnswer;
    }
    void RefreshAllViews() override { ++nRefreshes; }
    int ReadLibraryInt(const CWString& strName, int nDefault) override
    {
        const auto it = mapLibraryInts.find(strName);
        // A name never written gives the caller's default, as in a library without that setting.
        return it == mapLibraryInts.end() ? nDefault : it->second;
    }
    void WriteLibraryInt(const CWString& strName, int nValue) override { mapLibraryInts[strName] = nValue; }
};

// Loads a real library under the test's home folder for each test, then tears things down in the
// reverse order: core, preferences key, base fixture. If an assertion in SetUp fails, the test
// body is skipped but TearDown still runs.
class PlaylistsCommandHandlerTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateDB());
        ASSERT_EQ(eLibraryLoaded,
                  g_pCore->GetDBCore()->LoadLibrary(
                      u"Playlists", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1));
    }
    void TearDown() override
    {
        DestroyHVCore();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    // Valid only while the library is loaded, since neither pointer is checked.
    static CPlaylistsExDB& Playlists() { return *GetHVDB()->GetPLDB(); }
    // Returns the new playlist's ID. A backslash in the path separates a group from what lies in
    // it.
    static int Create(const CWString& strPath, int nKind)
    {
        return Playlists().CreatePlaylistByPath(strPath, nKind, 0, true, false, nullptr, 0, false);
    }
    // Counts sent commands only; posted ones are in services.aPosted.
    int SentCount(int nCode) const
    {
        int nCount = 0;
        for (const HVCommand& command : services.aSent)
            nCount += command.code == nCode ? 1 : 0;
        return nCount;
    }

    // Declared before the handler, which holds a pointer to it: members are built in this order
    // and destroyed in reverse.
    CPlaylistServices services;
    CHVPlaylistsCommandHandler handler{&services};
};

TEST_F(PlaylistsCommandHandlerTest, NewPlaylistsGoIntoTheGroupOfThePlaylistShown)
{
    Create(u"Rock", PLAYLIST_KIND_GROUP);
    // The shown playlist is inside Rock, so Rock is where new playlists are expected.
    services.nShownPlaylist = Create(u"Rock\\Loud", PLAYLIST_KIND_PLAYLIST);
    const int nTop = Create(u"Calm", PLAYLIST_KIND_PLAYLIST);

    EXPECT_EQ(handler.HandleCommand(HVC_NEW_PLAYLIST, 0), 1);
    EXPECT_EQ(handler.HandleCommand(HVC_NEW_PLAYLIST, 0), 1);
    const CRefPtr<CPlaylistEx> spFirst = Playlists().GetPlaylistByPath(u"Rock\\New Playlist");
    ASSERT_TRUE(spFirst);
    EXPECT_NE(spFirst->GetID(), 0);
    EXPECT_EQ(SentCount(HVC_NOTIFY_PLAYLIST_ADDED), 2);
    CRefPtrArray<CPlaylistEx> aAll;
    Playlists().GetAllPlaylists(aAll);
    int nInRock = 0;
    // Compares the start of the path, so the second playlist counts whatever is added to its name
    // to make it unique.
    for (int i = 0; i < aAll.GetCount(); ++i)
        nInRock += Playlists().GetPlaylistPath(aAll[i]->GetID()).StartsWith(u"Rock\\New Playlist", ECase::Sensitive)
                       ? 1
                       : 0;
    EXPECT_EQ(nInRock, 2) << "the second one takes a unique name in the same group";

    // Calm is in no group, so the new group is expected at the top level, not in Rock.
    services.nShownPlaylist = nTop;
    EXPECT_EQ(handler.HandleCommand(HVC_NEW_PLAYLIST_GROUP, 0), 1);
    EXPECT_TRUE(Playlists().GetPlaylistByPath(u"New Group")) << "a top-level playlist shown: at the top level";
    // A made-up handle for the file list makes an empty playlist, never a read of memory.
    EXPECT_EQ(handler.HandleCommand(HVC_NEW_PLAYLIST, 0x1234), 1);
}

TEST_F(PlaylistsCommandHandlerTest, ANewSmartlistWhoseEditorIsCancelledDoesNotSurvive)
{
    // The editor is given the ID of a playlist that already exists, so cancelling has to delete it
    // again. The recorded ID is used below to see that it is gone.
    services.nEditorAnswer = 0;
    EXPECT_EQ(handler.HandleCommand(HVC_NEW_SMARTLIST, 0), 1);
    ASSERT_EQ(services.anEdited.size(), 1u);
    EXPECT_FALSE(Playlists().GetPlaylistByID(services.anEdited[0]));
    EXPECT_EQ(services.nRefreshes, 1);

    services.nEditorAnswer = 1;
    EXPECT_EQ(handler.HandleCommand(HVC_NEW_SMARTLIST, 0), 1);
    ASSERT_EQ(services.anEdited.size(), 2u);
    const CRefPtr<CPlaylistEx> spKept = Playlists().GetPlaylistByID(services.anEdited[1]);
    ASSERT_TRUE(spKept);
    EXPECT_EQ(spKept->GetKind(), PLAYLIST_KIND_SMARTLIST);
    EXPECT_EQ(spKept->GetProperties().GetString(u"Search"), CWString(u"[Media Type]=[Audio]"));
    EXPECT_EQ(services.nShownPlaylist, services.anEdited[1]);
    // aSent is not cleared between the two runs, so this is the total for the cancelled and the
    // accepted smartlist together.
    EXPECT_EQ(SentCount(HVC_NOTIFY_PLAYLIST_INFO_CHANGED), 1);

    // A read-only playlist is not edited.
    spKept->SetProperty(u"Read Only", u"1");
    EXPECT_EQ(handler.HandleCommand(HVC_EDIT_PLAYLIST, spKept->GetID()), 1);
    // The command still answers 1 as handled, but the editor is not opened a third time.
    EXPECT_EQ(services.anEdited.size(), 2u);
}

TEST_F(PlaylistsCommandHandlerTest, StockSmartlistsHaveTheirExactSearchesAndLoadOnce)
{
    // With the current version stored, the unforced call below must return without adding
    // anything.
    services.mapLibraryInts[kStockSmartlistsSetting] = kStockSmartlistsVersion;
    handler.AddStockSmartlists(false);
    EXPECT_FALSE(Playlists().GetPlaylistByID(kPlaylistTopHits)) << "loaded before: nothing changes";

    // The stored version is still the current one, so the user's command has to add the smartlists
    // regardless of it. They are then looked up by their fixed IDs.
    EXPECT_EQ(handler.HandleCommand(HVC_ADD_STOCK_SMARTLISTS, 0), 1);
    const CRefPtr<CPlaylistEx> spRecent = Playlists().GetPlaylistByID(kPlaylistRecentlyPlayed);
    const CRefPtr<CPlaylistEx> spTop = Playlists().GetPlaylistByID(kPlaylistTopHits);
    ASSERT_TRUE(spRecent);
    ASSERT_TRUE(spTop);
    EXPECT_EQ(spRecent->GetProperties().GetString(u"Search"),
              CWString(u"-[number plays]=0 ~sort=[last played]-d ~seq ~n=100"));
    EXPECT_EQ(spTop->GetProperties().GetString(u"Search"),
              CWString(u"[number plays]=>0 ~seq=[number plays] ~sort=[seq]-d ~n=100"));
    // The name comes from GetProductText, which answers "Text 22" for id 22, so this checks which
    // text the handler asks for.
    EXPECT_EQ(spRecent->GetName(), CWString(u"Text 22"));
    // One refresh is posted for the whole set, not one for each smartlist.
    ASSERT_EQ(services.aPosted.size(), 1u);
    EXPECT_EQ(services.aPosted[0].code, HVC_UPDATE_VIEW);
    EXPECT_EQ(services.aPosted[0].param, 8);
    EXPECT_EQ(services.mapLibraryInts[kStockSmartlistsSetting], kStockSmartlistsVersion);
}

TEST_F(PlaylistsCommandHandlerTest, UndoAndRedoAnswerByTheirListsAndEditCommandsAreDeclined)
{
    // A negative code asks for a command's state without running it. The services report nothing
    // to undo but something to redo, hence disabled and enabled.
    EXPECT_EQ(handler.HandleCommand(-HVC_UNDO, 0), kHVQueryDisabled);
    EXPECT_EQ(handler.HandleCommand(-HVC_REDO, 0), kHVQueryEnabled);
    // 0 means the handler gives no answer, here for the state of a command it does run when the
    // code is positive.
    EXPECT_EQ(handler.HandleCommand(-HVC_NEW_PLAYLIST, 0), 0);
    for (const int nCode : {21000, 21003, 21005, 21008, 21013, 21024})
        EXPECT_EQ(handler.HandleCommand(nCode, 0), 0) << nCode;
    // Running undo is answered with 1 and a view update even though CanUndo is false: the state
    // query alone greys it.
    EXPECT_EQ(handler.HandleCommand(HVC_UNDO, 0), 1);
    ASSERT_EQ(services.aSent.size(), 1u);
    EXPECT_EQ(services.aSent[0].code, HVC_UPDATE_VIEW);
    EXPECT_EQ(services.aSent[0].param, 3);
}

// The same command acts on the page that is current. First none is, so the page opens and the
// services remember it; then 0 focuses it and -1 closes it. Focusing leaves the remembered page as
// it is, which is why the third call still finds it open.
TEST_F(PlaylistsCommandHandlerTest, PropertiesOpenTheFilePropertiesPageOrFocusOrCloseIt)
{
    EXPECT_EQ(handler.HandleCommand(HVC_PROPERTIES, -1), 1);
    EXPECT_EQ(handler.HandleCommand(HVC_PROPERTIES, 0), 1);
    EXPECT_EQ(handler.HandleCommand(HVC_PROPERTIES, -1), 1);
    const std::vector<CWString> aExpected{u"File Properties/", u"focus", u"close"};
    EXPECT_EQ(services.aPagesShown, aExpected);
}

TEST_F(PlaylistsCommandHandlerTest, PodcastCommandsAreGreyedWithoutTheirEngineAndDialog)
{
    services.bHasTools = false;
    for (const int nCode : {HVC_ADD_PODCAST_FEED, HVC_EDIT_PODCAST_FEED, HVC_ADD_DEFAULT_PODCASTS, HVC_UPDATE_PODCASTS,
                            HVC_UPDATE_PODCASTS_NO_MODE})
        EXPECT_EQ(handler.HandleCommand(-nCode, 0), kHVQueryDisabled) << nCode;
    services.bHasTools = true;
    // Adding a feed needs only the dialog: it is enabled here although pPodcasting is still null.
    EXPECT_EQ(handler.HandleCommand(-HVC_ADD_PODCAST_FEED, 0), kHVQueryEnabled);
    // Without an engine the commands do nothing and refresh nothing.
    EXPECT_EQ(handler.HandleCommand(HVC_ADD_DEFAULT_PODCASTS, 0), 1);
    EXPECT_TRUE(services.aPosted.empty());
}

// Counts or records what the handler asks of the podcast engine. AddDefaultFeeds reports success,
// upon which the handler posts its refresh.
class CRecordingPodcasting final : public CPodcastingTool {
public:
    bool Subscribe(const CWString&, bool, bool, bool) override { return false; }
    bool AddDefaultFeeds() override
    {
        ++nDefaultFeeds;
        return true;
    }
    void RequestUpdate(int nDownloadMode) override { anModes.push_back(nDownloadMode); }
    int nDefaultFeeds = 0;
    std::vector<int> anModes;
};

TEST_F(PlaylistsCommandHandlerTest, PodcastCommandsReachTheEngineTheToolsCoreHolds)
{
    CRecordingPodcasting podcasting;
    services.pPodcasting = &podcasting;
    // The queries must not run the commands: the counts of one call and one posted refresh below
    // would otherwise be higher.
    for (const int nCode : {HVC_ADD_DEFAULT_PODCASTS, HVC_UPDATE_PODCASTS, HVC_UPDATE_PODCASTS_NO_MODE})
        EXPECT_EQ(handler.HandleCommand(-nCode, 0), kHVQueryEnabled) << nCode;
    EXPECT_EQ(handler.HandleCommand(HVC_ADD_DEFAULT_PODCASTS, 0), 1);
    EXPECT_EQ(podcasting.nDefaultFeeds, 1);
    ASSERT_EQ(services.aPosted.size(), 1U) << "the views refresh after the default feeds";
    EXPECT_EQ(services.aPosted[0].code, HVC_REFRESH);
    EXPECT_EQ(services.aPosted[0].param, 0);
    // Turning automatic downloads on, then off.
    EXPECT_EQ(handler.HandleCommand(HVC_UPDATE_PODCASTS, 0), 1);
    EXPECT_EQ(handler.HandleCommand(HVC_UPDATE_PODCASTS_NO_MODE, 0), 1);
    // The plain update passes download mode 1 and the other command passes 0, in the order they
    // were given.
    EXPECT_EQ(podcasting.anModes, (std::vector<int>{1, 0}));
}

TEST_F(PlaylistsCommandHandlerTest, AddFeedOpensANewFeedAndEditFeedTheFeedOnScreen)
{
    services.aToolsOpened.clear();
    EXPECT_EQ(handler.HandleCommand(HVC_ADD_PODCAST_FEED, 0), 1);
    // Answered as handled, yet no tool opens, so this call adds no entry to the expected list.
    EXPECT_EQ(handler.HandleCommand(HVC_EDIT_PODCAST_FEED, 0), 1) << "no feed on screen: nothing";
    services.bPodcastFeedView = true;
    EXPECT_EQ(handler.HandleCommand(HVC_EDIT_PODCAST_FEED, 0), 1);
    // The second number is the count of files passed: 0 for a new feed, 1 for the feed on screen.
    // The services' own file list is empty, so that one entry is supplied by the handler.
    const std::vector<std::pair<EHandlerTool, size_t>> aExpected{{EHandlerTool::PodcastFeed, 0},
                                                                 {EHandlerTool::PodcastFeed, 1}};
    EXPECT_EQ(services.aToolsOpened, aExpected);
}

} // namespace
