// The playlist header over playlists of each kind: its buttons, its creation text, the notes it
// stores and the notifications it takes; the Playing Now header stays compact and empty.

#include "ui/main/headers/PlaylistViewHeaderWnd.h"
#include "../../framework/speciallists/SpecialListsTestSupport.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "platform/controls/CommonControls.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/controls/EditCtrlEx.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

using speciallists_test::CSpecialListsFixture;

// Opens real header windows over playlists in a test library and compares what they show with each
// playlist's kind and properties. MakePlaylist creates the data, Open builds a header for an id,
// and the tests then read captions, text or notification answers from it. Properties such as the
// notes have to be set before Open, or be followed by UpdateUI, for the header to show them. The
// fixture keeps one header at a time, and TearDown destroys it before the base fixture is taken
// down.
class PlaylistViewHeaderTest : public CSpecialListsFixture {
protected:
    void SetUp() override
    {
        CSpecialListsFixture::SetUp();
        RegisterStandardControls();
    }
    CPlaylistsExDB& Playlists() { return *Library().GetPLDB(); }
    // Returns the id of the new playlist. Read-only is not a creation argument here but a property
    // set on the playlist afterwards.
    int MakePlaylist(const char16_t* pszPath, int nKind, bool bReadOnly = false)
    {
        const int nId = Playlists().CreatePlaylistByPath(pszPath, nKind, 0, true, false, {}, 0, false);
        if (bReadOnly)
            Playlists().GetPlaylistByID(nId)->GetProperties().SetInt(u"Read Only", 1);
        return nId;
    }
    // Id 0 opens the playlists root. The reference is valid until the next Open, which replaces
    // and destroys the header it refers to.
    CPlaylistViewHeaderWnd& Open(int nId)
    {
        m_spHeader = CPlaylistViewHeaderWnd::Create(m_place, nId, VXWndRef::FromWnd(m_spParent.get()), nullptr);
        EXPECT_NE(nullptr, m_spHeader);
        return *m_spHeader;
    }
    static std::vector<std::string> Captions(CPlaylistViewHeaderWnd& header)
    {
        std::vector<std::string> astrCaptions;
        for (const CWString& str : header.GetButtonCaptions())
            astrCaptions.push_back(str.ToUtf8());
        return astrCaptions;
    }
    void TearDown() override
    {
        // Released first, because the header is a child of the parent window that the base fixture
        // provides.
        m_spHeader.reset();
        CSpecialListsFixture::TearDown();
    }

    CHVViewInfo m_place{eViewKindPlaylist};
    std::unique_ptr<CPlaylistViewHeaderWnd> m_spHeader;
};

TEST_F(PlaylistViewHeaderTest, EachKindOfPlaylistGetsItsButtons)
{
    // The expected captions follow the product option. With smartlists a writable group shows four
    // buttons, Play and three Add commands; without them it shows three.
    const bool bSmartlists = GetProductOption(kProductOptionSmartlists);
    std::vector<std::string> astrGroup{"Add Playlist"};
    if (bSmartlists)
        astrGroup.push_back("Add Smartlist");
    astrGroup.push_back("Add Playlist Group");
    std::vector<std::string> astrOpenGroup{"Play"};
    astrOpenGroup.insert(astrOpenGroup.end(), astrGroup.begin(), astrGroup.end());
    struct SCase {
        int nId;
        std::vector<std::string> astrButtons;
        const char* szWhy;
    };
    // All the playlists are created while this table is initialised, so they exist together before
    // the first header opens. The read-only rows lose their editing buttons but keep Play and, for
    // a smartlist, Refresh.
    const SCase kCases[] = {
        {0, astrGroup, "the playlists root"},
        {MakePlaylist(u"Group", PLAYLIST_KIND_GROUP), astrOpenGroup, "a group"},
        {MakePlaylist(u"Locked Group", PLAYLIST_KIND_GROUP, true), {"Play"}, "a read-only group"},
        {MakePlaylist(u"Smart", PLAYLIST_KIND_SMARTLIST), {"Play", "Refresh", "Edit"}, "a smartlist"},
        {MakePlaylist(u"Locked Smart", PLAYLIST_KIND_SMARTLIST, true), {"Play", "Refresh"}, "a read-only smartlist"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.astrButtons, Captions(Open(c.nId)));
    }
    // For a plain playlist the number of buttons and the first caption are fixed; the captions of
    // the order commands are left open.
    const std::vector<std::string> astrPlain = Captions(Open(MakePlaylist(u"Plain", PLAYLIST_KIND_PLAYLIST)));
    ASSERT_EQ(4u, astrPlain.size()) << "play and the three order commands";
    EXPECT_EQ("Play", astrPlain[0]);
}

TEST_F(PlaylistViewHeaderTest, TheTextTellsTheCreationDateOrNa)
{
    const int nId = MakePlaylist(u"Plain", PLAYLIST_KIND_PLAYLIST);
    CRefPtr<CPlaylistEx> spPlaylist = Playlists().GetPlaylistByID(nId);
    // A date of 0.0 counts as not set and gives n/a.
    spPlaylist->GetProperties().SetDouble(u"Date Created", 0.0);
    CPlaylistViewHeaderWnd& header = Open(nId);
    EXPECT_EQ(u"Created on: n/a", header.GetCreatedText(*spPlaylist));
    // The text is computed from the playlist passed in, so the new date shows without reopening
    // the header. The checks fix the prefix and that the rest is no longer n/a, not the date
    // format.
    spPlaylist->SetDateCreated(45000.5);
    const CWString strCreated = header.GetCreatedText(*spPlaylist);
    EXPECT_EQ(0, strCreated.Find(u"Created on: "));
    EXPECT_NE(u"Created on: n/a", strCreated);
}

TEST_F(PlaylistViewHeaderTest, NotesAreStoredOnlyWhenTheyChangedAndAHiddenPlaylistShowsNone)
{
    const int nId = MakePlaylist(u"Plain", PLAYLIST_KIND_PLAYLIST);
    Playlists().GetPlaylistByID(nId)->GetProperties().SetString(u"Notes", u"old");
    CPlaylistViewHeaderWnd& header = Open(nId);
    ASSERT_NE(nullptr, header.GetDescriptionBox());
    EXPECT_EQ(u"old", header.GetDescriptionBox()->GetText());
    // Creating the playlist and setting its notes changed the database. Saving clears that mark,
    // and the assertion confirms a clean start; otherwise the next check could not tell whether
    // CommitDescription marked anything.
    Playlists().Save(CWString::FromUtf8((HomePath() / "Library" / "playlists.test").string()), true);
    ASSERT_FALSE(Playlists().IsChanged());
    header.CommitDescription();
    EXPECT_FALSE(Playlists().IsChanged()) << "an unchanged text marks nothing";
    // Setting the text changes the edit box alone; CommitDescription compares it with the stored
    // notes and writes them.
    header.GetDescriptionBox()->SetText(u"new", CWString());
    header.CommitDescription();
    EXPECT_TRUE(Playlists().IsChanged());
    EXPECT_EQ(u"new", Playlists().GetPlaylistByID(nId)->GetProperties().GetString(u"Notes"));

    Playlists().GetPlaylistByID(nId)->GetProperties().SetInt(u"Hidden", 1);
    // The Hidden property takes effect on the next UpdateUI, which hides the box and does not
    // destroy it.
    header.UpdateUI();
    EXPECT_FALSE(IsWindowVisible(header.GetDescriptionBox()->GetSafeHwnd()));
}

TEST_F(PlaylistViewHeaderTest, ItUpdatesOnItsOwnPlaylistsNoticesUnlessTheNotesHaveTheFocus)
{
    const int nId = MakePlaylist(u"Plain", PLAYLIST_KIND_PLAYLIST);
    CPlaylistViewHeaderWnd& header = Open(nId);
    struct SCase {
        int nCode;
        intptr_t nParam;
        int nAnswer;
    };
    // A playlist notice counts only when its parameter is the header's own id, so nId + 1 is
    // refused. Codes 34007 and 34078 are accepted without an id, while 34011 is not.
    const SCase kCases[] = {
        {HVC_NOTIFY_PLAYLIST_INFO_CHANGED, nId, 1},
        {HVC_NOTIFY_PLAYLIST_FILES_CHANGED, nId, 1},
        {HVC_NOTIFY_PLAYLIST_INFO_CHANGED, nId + 1, 0},
        {34007, 0, 1},
        {34078, 0, 1},
        {34011, 0, 0},
    };
    for (const SCase& c : kCases)
        EXPECT_EQ(c.nAnswer, header.IsUpdateNotification(c.nCode, c.nParam)) << c.nCode << " " << c.nParam;
    // The same notice was accepted in the table above; keyboard focus in the notes box is the one
    // thing that has changed.
    SetFocus(header.GetDescriptionBox()->GetSafeHwnd());
    EXPECT_EQ(0, header.IsUpdateNotification(HVC_NOTIFY_PLAYLIST_INFO_CHANGED, nId)) << "typing is not reset";
    EXPECT_EQ(1, header.CanRollUp());
    // The root's header cannot roll up, unlike that of a playlist. This Open destroys the earlier
    // header, so header must not be used after it.
    EXPECT_EQ(0, Open(0).CanRollUp());
}

TEST_F(PlaylistViewHeaderTest, ThePlayingNowHeaderIsCompactAndEmpty)
{
    CHVViewInfo playingNow(eViewKindPlayingNow);
    // Held by the test itself, not by m_spHeader. It is declared after its place, so it is
    // destroyed first, and it is gone before TearDown removes the parent window.
    std::unique_ptr<CPlayingNowViewHeaderWnd> spHeader = CPlayingNowViewHeaderWnd::Create(
        playingNow, VXWndRef::FromWnd(m_spParent.get()), nullptr);
    ASSERT_NE(nullptr, spHeader);
    EXPECT_EQ(0, spHeader->IsExpanded());
    EXPECT_EQ(nullptr, spHeader->GetDescriptionBox());
}

} // namespace
