/*
 * Checks the nodes of a library tree: the children they list, the files they yield and the
 * commands they send. A node is made from a list of names or from a browser path, and its names
 * lead to a view scheme, a playlist, a drive or a player command. Playing now, drives, television
 * and playback go through calls to the host, which the fixture records and partly answers in
 * OnHostCall. Tests that count those calls clear the record first.
 */
#include <memory>
#include <vector>

#include "library/databases/LibraryTreeNode.h"
#include "library/databases/RemovableDB.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserTestSupport.h"
#include "library/organise/PlaylistsDB.h"
#include "platform/volumes/SimulatedVolumeProvider.h"

namespace {

constexpr const char16_t* kTelevisionOn =
    u"<Options><Option id=\"0\" value=\"1\"/><Option id=\"1\" value=\"1\"/></Options>";

CWStringArray NodeNames(std::initializer_list<const char16_t*> apsz)
{
    CWStringArray a;
    for (const char16_t* psz : apsz)
        a.Add(psz);
    return a;
}

// Names are kept in child order, so comparing the result checks the sorting as well as the
// content.
std::vector<CWString> ChildNames(CLibraryTreeNode& node)
{
    std::vector<CWString> aNames;
    for (int i = 0; i < node.GetChildCount(); ++i)
        aNames.push_back(node.GetChildName(i));
    return aNames;
}

// "Library" > "Audio" (Artist, Album) and "Images"; the host fills playing now with one file.
class CLibraryTreeNodeTest : public CBrowseTestBase {
protected:
    void SetUp() override
    {
        CBrowseTestBase::SetUp();
        UseProduct(kTelevisionOn);
        // The top scheme is made first, because the others need its ID as their parent.
        m_nTop = AddScheme(0, u"Library", {Field(u"Artist")});
        m_nAudio = AddScheme(m_nTop, u"Audio", {Field(u"Artist"), Field(u"Album")}, u"[Media Type]=[Audio]");
        AddScheme(m_nTop, u"Images", {Field(u"Artist")}, u"[Media Type]=[Image]");
        // One file for each filter: this song shows up under "Audio" and the picture under
        // "Images", so a node that ignores its scheme's filter returns the wrong key.
        m_nAbba = AddSong(u"/m/abba.mp3", u"Abba")->GetKey();
        m_nPicture = AddSong(u"/m/beck.jpg", u"Beck", u"Image")->GetKey();
        RecordHostCalls();
    }

    std::unique_ptr<CLibraryTreeNode> Node(std::initializer_list<const char16_t*> apszNames, int nFlags = 0)
    {
        // An empty list of names gives the top level, whose children are the standard entries.
        return std::make_unique<CLibraryTreeNode>(nullptr, &Db(), NodeNames(apszNames), nFlags);
    }

    std::vector<int> Files(CLibraryTreeNode& node)
    {
        CMediaInfoArray files(&Db());
        node.GetFiles(files, nullptr);
        return ListKeys(files);
    }

    std::vector<int> Codes() const
    {
        std::vector<int> anCodes;
        for (const SBrowseHostCall& call : m_aCalls)
            anCodes.push_back(call.m_nCode);
        return anCodes;
    }

    int m_nTop = 0;
    int m_nAudio = 0;
    int m_nAbba = 0;
    int m_nPicture = 0;
    std::vector<int> m_anPlayed;

private:
    // What nValue1 holds depends on the code: a list for filling and playing, but a plain number
    // such as 10000 for a player command. The cast pointer may therefore be used only after the
    // code has been checked.
    void OnHostCall(int nCode, intptr_t nValue1) override
    {
        auto* pList = reinterpret_cast<CMediaInfoArray*>(nValue1);
        if (nCode == eHostFillPlayingNow)
            pList->Append(m_nPicture);
        // The keys are copied during the call, so the test does not depend on the list existing
        // afterwards.
        if (nCode == eHostPlayList)
            m_anPlayed = ListKeys(*pList);
    }
};

TEST_F(CLibraryTreeNodeTest, TopLevelListsTheStandardEntries)
{
    struct SCase {
        int nFlags;
        bool bVideo;
        bool bTelevision;
        std::vector<CWString> aExpected;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {0,
         true,
         true,
         {u"Playing Now", u"Audio", u"Images", u"Video", u"Playlists", u"Drives", u"Television"},
         "every entry, in order"},
        {0,
         false,
         true,
         {u"Playing Now", u"Audio", u"Images", u"Playlists", u"Drives", u"Television"},
         "no video scheme: no video entry"},
        {0,
         true,
         false,
         {u"Playing Now", u"Audio", u"Images", u"Video", u"Playlists", u"Drives"},
         "television only with the product option"},
        {kTreeNodeHideMediaTypes,
         true,
         true,
         {u"Playing Now", u"Playlists", u"Drives", u"Television"},
         "media entries hidden although their schemes exist"},
        {kTreeNodeHidePlayingNow | kTreeNodeHidePlaylists | kTreeNodeHideDrives | kTreeNodeHideTelevision,
         true,
         true,
         {u"Audio", u"Images", u"Video"},
         "the other entries hidden"},
    };
    // Each case sets its product options and schemes before making the node, so the node sees the
    // state the case describes.
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        UseProduct(c.bTelevision ? kTelevisionOn : u"");
        const int nVideo = c.bVideo ? AddScheme(m_nTop, u"Video", {Field(u"Artist")}) : 0;
        std::unique_ptr<CLibraryTreeNode> pTop = Node({}, c.nFlags);
        EXPECT_EQ(c.aExpected, ChildNames(*pTop));
        // The video scheme goes again so that the next case starts with just "Audio" and "Images";
        // 0 means that none was added.
        if (nVideo)
            BSDB().RemoveScheme(nVideo);
    }
}

TEST_F(CLibraryTreeNodeTest, LibraryEntriesBrowseTheSchemes)
{
    std::unique_ptr<CLibraryTreeNode> pAudio = Node({u"Audio"});
    ASSERT_NE(nullptr, pAudio->GetBrowserPath());
    EXPECT_EQ(m_nAudio, pAudio->GetBrowserPath()->GetSchemeNodeID());
    EXPECT_EQ(std::vector<int>{m_nAbba}, Files(*pAudio));
    // The picture's artist, Beck, is filtered out, which leaves Abba as the only value at this
    // level.
    ASSERT_EQ(1, pAudio->GetChildCount()) << "no \"All\" row for one value";
    EXPECT_EQ(CWString(u"Abba"), pAudio->GetChildName(0));
    EXPECT_TRUE(pAudio->GetChildHasChildren(0)) << "the album level follows";

    std::unique_ptr<CLibraryTreeNode> pAbba = pAudio->GetChild(0);
    ASSERT_NE(nullptr, pAbba);
    // The node was made from "Audio" alone, yet the full name begins at the top scheme.
    EXPECT_EQ(CWString(u"Library\\Audio\\Abba"), pAbba->GetFullName());
    EXPECT_EQ(CWString(u"Abba"), pAbba->GetName());
    EXPECT_EQ(std::vector<int>{m_nAbba}, Files(*pAbba));
    EXPECT_FALSE(pAbba->GetChildHasChildren(0)) << "albums are the last level";

    // The long form, starting at "Library", is accepted too. The chain has one entry for each of
    // the three names.
    std::unique_ptr<CLibraryTreeNode> pLibrary = Node({u"Library", u"Audio", u"Abba"});
    EXPECT_EQ(3, static_cast<int>(pLibrary->GetBrowserPath()->GetChain().GetCount()));
    // With one child, index 9 is out of range and gives null instead of a node.
    EXPECT_EQ(nullptr, pAudio->GetChild(9));
}

TEST_F(CLibraryTreeNodeTest, ParentOfAPathNodeIsItsParentPathOrTheNamesAbove)
{
    // Made from a path instead of names, so the names have to be derived from the scheme and its
    // parent.
    std::unique_ptr<CLibraryTreeNode> pAudio = std::make_unique<CLibraryTreeNode>(
        nullptr, &Db(), std::make_unique<CBrowserPath>(&Db(), m_nAudio, 0), 0);
    EXPECT_EQ((std::vector<CWString>{u"Library", u"Audio"}),
              std::vector<CWString>(pAudio->GetNames().begin(), pAudio->GetNames().end()));
    EXPECT_NE(0, pAudio->GetBrowserPath()->GetFlags() & kPathPopulateAlways);

    // Climbs one level at a time: "Audio", then "Library", then the root, which has neither names
    // nor a path, and finally null.
    std::unique_ptr<CLibraryTreeNode> pTop = pAudio->GetParent();
    ASSERT_NE(nullptr, pTop->GetBrowserPath());
    EXPECT_EQ(m_nTop, pTop->GetBrowserPath()->GetSchemeNodeID());

    std::unique_ptr<CLibraryTreeNode> pRoot = pTop->GetParent();
    EXPECT_TRUE(pRoot->GetNames().IsEmpty());
    EXPECT_EQ(nullptr, pRoot->GetBrowserPath());
    // Six entries remain: playing now, audio, images, playlists, drives and television.
    EXPECT_EQ(6, pRoot->GetChildCount()) << "no video scheme here";
    EXPECT_EQ(nullptr, pRoot->GetParent());
}

TEST_F(CLibraryTreeNodeTest, PlaylistNodesListChildPlaylistsAndTheirFiles)
{
    CPlaylistsExDB& playlists = *Db().GetPLDB();
    // A fixed seed makes the random values repeat from run to run.
    playlists.GetItems().SeedRandom(5);
    // The groups come first, outer before inner, since the playlists below are placed inside
    // "Mixes".
    for (const char16_t* pszPath : {u"Mixes", u"Mixes\\Old"})
        playlists.CreatePlaylistByPath(pszPath, PLAYLIST_KIND_GROUP, 0, true, false, nullptr, 0, false);
    // Created out of alphabetical order, Party before Beach, so the expected lists cannot come
    // from creation order.
    for (const char16_t* pszPath : {u"Zed", u"Mixes\\Party", u"Mixes\\Beach"})
        playlists.CreatePlaylistByPath(pszPath, PLAYLIST_KIND_PLAYLIST, 0, true, false, nullptr, 0, false);
    CRefPtr<CPlaylistEx> spParty = playlists.GetPlaylistByPath(u"Mixes\\Party");
    CMediaInfoArray party(&Db());
    party.Append(m_nPicture);
    playlists.AddFilesToPlaylist(spParty->GetID(), party, false);

    EXPECT_EQ((std::vector<CWString>{u"Mixes", u"Zed"}), ChildNames(*Node({u"Playlists"})));
    // Groups stand before playlists, each sorted by name: "Old" leads although "Beach" comes
    // earlier in the alphabet.
    EXPECT_EQ((std::vector<CWString>{u"Old", u"Beach", u"Party"}), ChildNames(*Node({u"Playlists", u"Mixes"})));
    std::unique_ptr<CLibraryTreeNode> pParty = Node({u"Playlists", u"Mixes", u"Party"});
    EXPECT_EQ(spParty->GetID(), pParty->GetPlaylistID());
    EXPECT_EQ(std::vector<int>{m_nPicture}, Files(*pParty));
    // Child 0 is the group "Mixes", which has entries of its own; child 1 is the playlist "Zed", a
    // leaf.
    EXPECT_TRUE(Node({u"Playlists"})->GetChildHasChildren(0));
    EXPECT_FALSE(Node({u"Playlists"})->GetChildHasChildren(1));
    // A name that matches no playlist gives ID 0 rather than the ID of its parent.
    EXPECT_EQ(0, Node({u"Playlists", u"Nowhere"})->GetPlaylistID());
}

TEST_F(CLibraryTreeNodeTest, DrivesAndTelevisionAskTheHost)
{
    // Declared before the scoped object that points to it, so it is destroyed after that object.
    CSimulatedVolumeProvider provider;
    CScopedVolumeProvider scoped(&provider);
    provider.SetOpticalDisc(u"/dev/sr0", CWString::FromUtf8((HomePath() / "disc").string()), 0x1234ABCD, u"Disc");
    // The disc has to be set before the rescan, which is what makes it appear under "Drives".
    Db().GetRMDB()->RescanDrives();

    std::unique_ptr<CLibraryTreeNode> pDrives = Node({u"Drives"});
    ASSERT_EQ(1, pDrives->GetChildCount());
    // Only the ending is checked, as that is the part from which a drive node later takes its
    // drive name.
    EXPECT_TRUE(pDrives->GetChildName(0).View().ends_with(u" (/dev/sr0)"));

    struct SCase {
        std::unique_ptr<CLibraryTreeNode> spNode;
        int nCode;
        const char16_t* pszText;
        const char* szWhy;
    };
    // "Local Disk (C:)" must give "C:" although the provider was given no such volume, so the text
    // comes from the node's name and not from a search of the drives.
    SCase aCases[] = {
        {Node({u"Drives"}), eHostFillDrive, u"", "the drives entry: every drive"},
        {pDrives->GetChild(0), eHostFillDrive, u"/dev/sr0", "a drive by the name in its parentheses"},
        {Node({u"Drives", u"Local Disk (C:)"}), eHostFillDrive, u"C:", "a drive letter"},
        {Node({u"Television"}), eHostFillTelevision, u"", "television"},
    };
    for (SCase& c : aCases) {
        SCOPED_TRACE(c.szWhy);
        // Both lists are cleared together so that entry 0 in each belongs to the same call.
        m_aCalls.clear();
        m_aCallTexts.clear();
        // The returned keys are ignored; the point is the single request that reaches the host.
        Files(*c.spNode);
        ASSERT_EQ(1u, m_aCalls.size());
        EXPECT_EQ(c.nCode, m_aCalls[0].m_nCode);
        EXPECT_EQ(CWString(c.pszText), m_aCallTexts[0]);
    }
}

TEST_F(CLibraryTreeNodeTest, PlayingNowCommandsAndPlayingFiles)
{
    struct SCase {
        const char16_t* pszCommand;
        int nCommand;
        intptr_t nParameter;
    };
    // Each command sends a number and a parameter; "Reshuffle" is the only one whose parameter is
    // not 0.
    const SCase kCases[] = {
        {u"Play / Pause", 10000, 0}, {u"Stop", 10002, 0},      {u"Previous", 10004, 0},
        {u"Next", 10003, 0},         {u"Reshuffle", 10005, 2},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.pszCommand).ToUtf8());
        m_aCalls.clear();
        Node({u"Playing Now", c.pszCommand})->DoCommand();
        ASSERT_EQ(1u, m_aCalls.size());
        EXPECT_EQ(eHostPlayerCommand, m_aCalls[0].m_nCode);
        EXPECT_EQ(c.nCommand, m_aCalls[0].m_nValue1);
        EXPECT_EQ(c.nParameter, m_aCalls[0].m_nValue2);
    }

    m_aCalls.clear();
    Node({u"Playing Now", u"Rewind"})->DoCommand();
    EXPECT_TRUE(m_aCalls.empty()) << "an unknown command does nothing";

    // Playing the entry itself takes two calls in this order: the host first fills the list, then
    // receives it back to play.
    Node({u"Playing Now"})->DoCommand();
    EXPECT_EQ((std::vector<int>{eHostFillPlayingNow, eHostPlayList}), Codes());
    EXPECT_EQ(std::vector<int>{m_nPicture}, m_anPlayed);

    m_aCalls.clear();
    // The files come from the scheme here, so there is no fill call before the play call.
    Node({u"Images"})->DoCommand();
    EXPECT_EQ(std::vector<int>{eHostPlayList}, Codes());
    EXPECT_EQ(std::vector<int>{m_nPicture}, m_anPlayed);

    m_aCalls.clear();
    // This test creates no playlists, so the node has no files, and an empty list must not be sent
    // to the host.
    Node({u"Playlists"})->DoCommand();
    EXPECT_TRUE(m_aCalls.empty()) << "nothing to play";
}

} // namespace
