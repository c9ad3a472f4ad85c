// The playlists check tree: the three states from the selected files, checking a partial
// playlist adds only the missing files, clearing removes them, a group's check reaches every
// playlist below it, smartlists stay disabled and hidden lists are not shown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "TagPagesTestSupport.h"
#include "ui/framework/lists/ItemDrawing.h"
#include "ui/main/actionwindow/PlaylistCheckTree.h"

namespace {

using tag_pages_test::CTagPagesTest;

// Records the membership calls and records the state as the base does.
class CRecordingCheckTree : public CPlaylistCheckTree {
public:
    CRecordingCheckTree() : CPlaylistCheckTree(SourcePlaylists) {}
    // The ID is noted before the base does the real work, so m_anCalls holds the order of the
    // calls while the tree behaves as usual.
    int SetPlaylistMembership(int nPlaylistID, int nState) override
    {
        m_anCalls.push_back(nPlaylistID);
        return CPlaylistCheckTree::SetPlaylistMembership(nPlaylistID, nState);
    }
    // Walks the tree from its first item and returns the first one whose first column matches, or
    // null when there is none. With duplicate names only the first is found, so the tests give
    // their playlists distinct ones.
    VXViewItem* FindText(const char16_t* pszText)
    {
        for (VXViewItem* pItem = NextItem(nullptr, 1, 0); pItem; pItem = NextItem(pItem, 1, 0))
            if (pItem->GetText(0) == pszText)
                return pItem;
        return nullptr;
    }
    // Playlist IDs in call order, without the states. The list only grows, so a test that wants to
    // see later calls alone has to clear it.
    std::vector<int> m_anCalls;
};

class PlaylistCheckTreeTest : public CTagPagesTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, because the two files are added to the library
        // it provides.
        CTagPagesTest::SetUp();
        m_nA = AddFile({{u"Name", u"A"}});
        m_nB = AddFile({{u"Name", u"B"}});
    }
    // Starts from an empty map on each call, so no state from an earlier selection can carry over.
    CPlaylistCheckStates States(const CMediaInfoArray& files)
    {
        CPlaylistCheckStates states;
        ComputePlaylistCheckStates(Playlists(), files, states);
        return states;
    }
    int m_nA = 0;
    int m_nB = 0;
};

TEST_F(PlaylistCheckTreeTest, StatesFollowHowManySelectedFilesAPlainPlaylistHolds)
{
    const int nNone = AddPlaylist(u"None");
    const int nOne = AddPlaylist(u"One");
    const int nBoth = AddPlaylist(u"Both");
    Playlists().AddFileToPlaylist(File(m_nA), nOne, kPlaylistAppendPosition, false, false);
    // B goes in twice, which leaves three entries for two selected files. The playlist must still
    // count as fully set, so the state depends on which selected files it holds and not on its
    // number of entries.
    for (const int nKey : {m_nB, m_nA, m_nB})
        Playlists().AddFileToPlaylist(File(nKey), nBoth, kPlaylistAppendPosition, false, false);
    const CPlaylistCheckStates states = States(Files({m_nA, m_nB}));
    // A playlist that holds none of the files gets no entry at all; a missing key means clear.
    EXPECT_EQ(0u, states.count(nNone));
    // One of the two selected files is in this playlist, so it is partial.
    EXPECT_EQ(kPlaylistCheckPartial, states.at(nOne));
    EXPECT_EQ(kPlaylistCheckSet, states.at(nBoth));
    // Without a selection there is nothing to hold, so even the filled playlists get no entry.
    EXPECT_TRUE(States(Files({})).empty());
}

TEST_F(PlaylistCheckTreeTest, CheckingAPartialPlaylistAddsOnlyTheMissingFilesAndClearingRemovesAll)
{
    const int nList = AddPlaylist(u"List");
    Playlists().AddFileToPlaylist(File(m_nA), nList, kPlaylistAppendPosition, false, false);
    const CMediaInfoArray files = Files({m_nA, m_nB});
    EXPECT_TRUE(ApplyPlaylistMembership(Playlists(), nList, files, kPlaylistCheckSet));
    const CMediaInfoArray after = PlaylistFiles(nList);
    // A was already in the list and must not be added a second time: the count is 2 and not 3. It
    // also keeps its place at index 0, with B appended behind it.
    ASSERT_EQ(2, after.GetCount());
    EXPECT_EQ(m_nA, after.GetKeyAt(0));
    EXPECT_EQ(m_nB, after.GetKeyAt(1));
    EXPECT_TRUE(ApplyPlaylistMembership(Playlists(), nList, files, kPlaylistCheckClear));
    EXPECT_EQ(0, PlaylistFiles(nList).GetCount());
    // Without files nothing changes and the state is not taken.
    EXPECT_FALSE(ApplyPlaylistMembership(Playlists(), nList, Files({}), kPlaylistCheckSet));
    EXPECT_EQ(0, PlaylistFiles(nList).GetCount());
}

TEST_F(PlaylistCheckTreeTest, AGroupCheckReachesEveryPlaylistBelowItAndSmartlistsAreDisabled)
{
    const int nGroup = AddPlaylist(u"Group", PLAYLIST_KIND_GROUP);
    // The backslash separates the levels of the path, so this playlist lies below the group and
    // its item shows only "First".
    const int nFirst = AddPlaylist(u"Group\\First");
    const int nSecond = AddPlaylist(u"Group\\Second");
    AddPlaylist(u"Smart", PLAYLIST_KIND_SMARTLIST);
    const int nHidden = AddPlaylist(u"Hidden");
    // The property is set before the tree is created, since the tree is expected to leave the
    // playlist out from the start.
    Playlists().GetPlaylistByID(nHidden)->GetProperties().SetInt(u"Hidden", 1);

    auto spTree = MakeVXWnd<CRecordingCheckTree>();
    spTree->SetLibrary(&Library());
    HWND hParent = MakeForeign();
    ASSERT_TRUE(spTree->CreateTree(VXWndRef::FromHwnd(hParent)));
    ASSERT_NE(nullptr, spTree->FindText(u"First"));
    EXPECT_EQ(nullptr, spTree->FindText(u"Hidden"));
    VXViewItem* pSmart = spTree->FindText(u"Smart");
    ASSERT_NE(nullptr, pSmart);
    EXPECT_FALSE(spTree->IsCheckEnabled(pSmart));
    // Its check box is drawn faded: no pixel of it has the frame colour of a live one.
    ::SetWindowPos(spTree->GetHwnd(), nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    VXDrawContext dc;
    ASSERT_TRUE(dc.Prepare(300, 200));
    spTree->PaintContent(dc, VXRect(0, 0, 300, 200), VXPoint(-1, -1));
    // GDI may batch its drawing calls, so they are flushed before single pixels are read back.
    GdiFlush();
    // Looks through each pixel of the item's check box, right and bottom edges excluded, and stops
    // at the first one in the plain text colour. An item whose parts cannot be found also gives
    // false.
    const auto hasFrameColour = [&](VXViewItem* pItem) {
        VXItemParts parts;
        if (!GetItemParts(*spTree, pItem, parts))
            return false;
        for (int x = parts.check.left; x < parts.check.right; ++x)
            for (int y = parts.check.top; y < parts.check.bottom; ++y)
                if (GetPixel(dc.GetDC(), x, y) == spTree->Colours().text)
                    return true;
        return false;
    };
    // The group's live box serves as the control: it shows that the colour can be found in this
    // painting, which gives the negative result for the smartlist its meaning.
    EXPECT_TRUE(hasFrameColour(spTree->FindText(u"Group")));
    EXPECT_FALSE(hasFrameColour(pSmart));

    spTree->OnCheckChanged(spTree->FindText(u"Group"), kPlaylistCheckSet);
    // The playlists below in the database's order, the group itself last.
    ASSERT_EQ(3u, spTree->m_anCalls.size());
    EXPECT_EQ(nGroup, spTree->m_anCalls[2]);
    // Either order of the two children is accepted, so their IDs are compared as a sum; only the
    // group's place at the end is fixed.
    EXPECT_EQ(nFirst + nSecond, spTree->m_anCalls[0] + spTree->m_anCalls[1]);
    EXPECT_EQ(1, spTree->FindText(u"First")->GetCheckBits());
    CPlaylistCheckStates states;
    states[nSecond] = kPlaylistCheckPartial;
    // The new map replaces the old states instead of adding to them. First was set by the group's
    // check but has no entry now, so its bits drop from 1 to 0, while Second becomes partial,
    // which is 2.
    spTree->SetCheckStates(states);
    EXPECT_EQ(0, spTree->FindText(u"First")->GetCheckBits());
    EXPECT_EQ(2, spTree->FindText(u"Second")->GetCheckBits());
    spTree->Destroy();
}

TEST_F(PlaylistCheckTreeTest, APressOnABoxChangesThePlaylistAndASmartlistsBoxStaysClear)
{
    const int nList = AddPlaylist(u"Road");
    AddPlaylist(u"Smart", PLAYLIST_KIND_SMARTLIST);
    auto spTree = MakeVXWnd<CRecordingCheckTree>();
    spTree->SetLibrary(&Library());
    ASSERT_TRUE(spTree->CreateTree(VXWndRef::FromHwnd(MakeForeign())));
    // What the list kit does for a press on the box or the space key.
    spTree->ToggleCheck(spTree->FindText(u"Road"));
    // A plain playlist outside a group leads to exactly one membership call, its own.
    EXPECT_EQ(std::vector<int>{nList}, spTree->m_anCalls);
    // The tree was given no files here, so the test looks at the recorded state and the box, not
    // at the playlist's contents. Both must agree after each press: set with bits 1, then clear
    // with bits 0.
    EXPECT_EQ(kPlaylistCheckSet, spTree->GetCheckState(nList));
    EXPECT_EQ(1, spTree->FindText(u"Road")->GetCheckBits());
    spTree->ToggleCheck(spTree->FindText(u"Road"));
    EXPECT_EQ(kPlaylistCheckClear, spTree->GetCheckState(nList));
    EXPECT_EQ(0, spTree->FindText(u"Road")->GetCheckBits());
    // The calls for Road are dropped first, so that the empty check below speaks for the smartlist
    // alone.
    spTree->m_anCalls.clear();
    // A disabled box swallows the press before any membership call is made, and its bits stay 0.
    spTree->ToggleCheck(spTree->FindText(u"Smart"));
    EXPECT_TRUE(spTree->m_anCalls.empty());
    EXPECT_EQ(0, spTree->FindText(u"Smart")->GetCheckBits());
    spTree->Destroy();
}

} // namespace
