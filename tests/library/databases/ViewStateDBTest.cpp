/*
 * Checks the store that remembers how a view looks, addressed by view type, key and the path of
 * tree items leading to the view. The key decides which item of the path takes a value and whether
 * a read may go on to the items above. Where that item is a playlist or a scheme, the value goes
 * into that object instead of the store, so the tests look at both places. Reopening and loading
 * the library shows which values reach the disk.
 */
#include "library/databases/ViewStateDB.h"

#include <initializer_list>

#include "library/organise/BrowserScheme.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/BrowserDB.h"
#include "library/search/SortInfo.h"
#include "library/support/LibraryTest.h"

namespace {

// With the defaults, {u"Library"} alone is a marked plain node. Playlist and scheme items need
// their kind and ID as well, since their object is found by the ID.
struct SItem {
    const char16_t* pszName;
    int bMarked = 1;
    int nKind = VIEW_STATE_ITEM_NODE;
    int nID = 0;
};

// Items run from the root to the deepest one, and the store relies on this order when it picks an
// item or climbs.
CViewStatePath MakePath(std::initializer_list<SItem> items)
{
    CViewStatePath aPath;
    for (const SItem& item : items)
        aPath.Add(CViewStatePathItem{item.pszName, item.bMarked, item.nKind, item.nID});
    return aPath;
}

// The key a playlist or scheme holds a value under.
CWString OwnerKey(const CWString& strViewType, const CWString& strKeyName)
{
    // The view type must come before the key name. A wrong order would make the checks that a
    // property is absent pass without proving anything.
    CWString strKey = u"View State: (1:0)";
    strKey.AppendCountedToken(strViewType.View());
    strKey.AppendCountedToken(strKeyName.View());
    return strKey;
}

class CViewStateDBTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        // SchemeViewKeepsItsValuesInTheScheme takes its first scheme from the library as it stands
        // after this load.
        ASSERT_TRUE(Db().Load());
        AddCommonFields();
    }

    CViewStateDB& VSDB() { return *Db().GetVSDB(); }

    CWString Get(const CWString& strKey, const CViewStatePath& aPath, const CWString& strViewType = u"List")
    {
        // The fallback is a marker text, so a value that was not found can be told from a stored
        // one.
        return VSDB().GetViewState(strViewType, strKey, aPath, kViewStateUnknown);
    }
    bool Set(const CWString& strKey, const CViewStatePath& aPath, const CWString& strValue,
             const CWString& strViewType = u"List")
    {
        return VSDB().SetViewState(strViewType, strKey, aPath, strValue);
    }

    // A sort description's column-array text.
    CWString SortText(const char16_t* pszField, bool bDescending)
    {
        // The list sorting of a smartlist or scheme is handled as a sort description, so it needs
        // genuine text. Elsewhere any words will do, such as "by date".
        CSortInfo sortInfo(&Db());
        sortInfo.AddFieldColumn(pszField, bDescending);
        return sortInfo.SaveToString();
    }
};

// Which item a key is written to and which items a read consults.
TEST_F(CViewStateDBTest, KeysReachTheItemsTheirKindAllows)
{
    const CViewStatePath aRoot = MakePath({{u"Library"}});
    const CViewStatePath aAudio = MakePath({{u"Library"}, {u"Audio", 0}});
    const CViewStatePath aAlbums = MakePath({{u"Library"}, {u"Audio", 0}, {u"Albums"}});
    struct SCase {
        const char16_t* pszKey;
        const CViewStatePath* pSetPath;
        const CViewStatePath* pGetPath;
        bool bFound;
        const char* szWhy;
    };
    // In the first row the value is set on Library and read at Albums: Albums is marked but empty,
    // Audio is unmarked, and Library answers. In the third row the same two paths find nothing,
    // because that key stops at Albums, the deepest marked item.
    const SCase kCases[] = {
        {u"Columns", &aRoot, &aAlbums, true, "inherits past an unmarked item and a marked one without a value"},
        {u"Columns", &aAudio, &aRoot, true, "written to the deepest marked item, the root"},
        {u"Library View Mode Index", &aRoot, &aAlbums, false, "no inheritance: only the deepest marked item"},
        {u"Library View Mode Index", &aRoot, &aAudio, true, "the unmarked item is skipped, not the end"},
        {u"Scroll Y", &aAudio, &aAudio, true, "the deepest item, although it is not marked"},
        {u"Scroll Y", &aAudio, &aRoot, false, "never on the root"},
        {u"Scroll Y", &aAudio, &aAlbums, false, "no inheritance from the parent"},
    };
    int nValue = 0;
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Each case starts from an empty store and writes a new text, so a value left by the case
        // before cannot make a read succeed.
        VSDB().Clear(false);
        const CWString strValue = CWString::FormatNew(u"value %d", ++nValue);
        ASSERT_TRUE(Set(c.pszKey, *c.pSetPath, strValue));
        EXPECT_EQ(Get(c.pszKey, *c.pGetPath), c.bFound ? strValue : CWString(kViewStateUnknown));
    }
}

TEST_F(CViewStateDBTest, NothingIsStoredWithoutAKnownKeyAndANamedItem)
{
    const CViewStatePath aUnmarked = MakePath({{u"Library", 0}, {u"Audio", 0}});
    const CViewStatePath aEmpty;
    const CViewStatePath aNameless = MakePath({{u""}});
    struct SCase {
        const char16_t* pszKey;
        const CViewStatePath* pPath;
        const char* szWhy;
    };
    // The Scroll keys accept an unmarked item, so the last two rows fail for the path itself and
    // not for a missing mark.
    const SCase kCases[] = {
        {u"Colour", &aUnmarked, "a key that is not in the table"},
        {u"Columns", &aUnmarked, "a marked-only key and no marked item"},
        {u"Scroll X", &aEmpty, "an empty path"},
        {u"Scroll X", &aNameless, "an item without a name"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_FALSE(Set(c.pszKey, *c.pPath, u"x"));
        EXPECT_EQ(Get(c.pszKey, *c.pPath), kViewStateUnknown);
    }
    // Library is marked and named here, so the unknown key alone causes the miss, and the caller's
    // own fallback comes back.
    EXPECT_EQ(VSDB().GetViewState(u"List", u"Colour", MakePath({{u"Library"}}), u"fallback"), u"fallback");
}

TEST_F(CViewStateDBTest, NamesDifferingInCaseReachTheSameValue)
{
    ASSERT_TRUE(Set(u"columns", MakePath({{u"Library"}, {u"Jazz"}}), u"wide"));
    EXPECT_EQ(Get(u"COLUMNS", MakePath({{u"LIBRARY"}, {u"jazz"}}), u"LIST"), u"wide");
    ASSERT_TRUE(Set(u"SCROLL y", MakePath({{u"Library"}, {u"Jazz"}}), u"40"));
    EXPECT_EQ(Get(u"Scroll Y", MakePath({{u"library"}, {u"JAZZ"}})), u"40");
    // Case is ignored in the view type as well, but another type has its own values.
    EXPECT_EQ(Get(u"Scroll Y", MakePath({{u"library"}, {u"JAZZ"}}), u"Thumbnails"), kViewStateUnknown);
}

// Look values persist; values of the moment last until a save with clean-up.
TEST_F(CViewStateDBTest, TemporaryValuesGoWithASaveWithCleanUp)
{
    const CViewStatePath aPath = MakePath({{u"Library"}, {u"Audio"}});
    ASSERT_TRUE(Set(u"Columns", aPath, u"(1:1)(6:Artist)"));
    ASSERT_TRUE(Set(u"Scroll Y", aPath, u"120"));
    // The first argument of Save asks for the clean-up. With false the scroll position is written
    // too and survives reopening.
    ASSERT_TRUE(Db().Save(false, false));
    Reopen();
    ASSERT_TRUE(Db().Load());
    EXPECT_EQ(Get(u"Columns", aPath), u"(1:1)(6:Artist)");
    EXPECT_EQ(Get(u"Scroll Y", aPath), u"120");

    // The clean-up takes the temporary value out of memory at once, not just out of the file, as
    // the next read shows before anything is reopened.
    ASSERT_TRUE(Db().Save(true, false));
    EXPECT_EQ(Get(u"Scroll Y", aPath), kViewStateUnknown);
    EXPECT_EQ(Get(u"Columns", aPath), u"(1:1)(6:Artist)");
    Reopen();
    ASSERT_TRUE(Db().Load());
    EXPECT_EQ(Get(u"Scroll Y", aPath), kViewStateUnknown);
    EXPECT_EQ(Get(u"Columns", aPath), u"(1:1)(6:Artist)");

    VSDB().Clear(false);
    EXPECT_EQ(Get(u"Columns", aPath), kViewStateUnknown);
    // Saving after the clear has to replace the older file; otherwise the columns would return
    // with the load.
    ASSERT_TRUE(Db().Save(false, false));
    Reopen();
    ASSERT_TRUE(Db().Load());
    EXPECT_EQ(Get(u"Columns", aPath), kViewStateUnknown);
}

TEST_F(CViewStateDBTest, SmartlistViewKeepsItsSortInItsSearch)
{
    CPlaylistsExDB* pPlaylists = Db().GetPLDB();
    const int nID = pPlaylists->CreatePlaylistByPath(u"Jazz", PLAYLIST_KIND_SMARTLIST, 0, true, false,
                                                     CRefPtr<CPlaylistEx>(), 0, false);
    const CRefPtr<CPlaylistEx> spSmartlist = pPlaylists->GetPlaylistByID(nID);
    ASSERT_TRUE(spSmartlist);
    spSmartlist->GetProperties().SetString(u"Search", u"[Genre]=[Jazz]");
    const CViewStatePath aPath = MakePath({{u"Playlists"}, {u"Jazz", 1, VIEW_STATE_ITEM_PLAYLIST, nID}});

    ASSERT_TRUE(Set(u"Sorting", aPath, SortText(u"Artist", true)));
    EXPECT_GE(spSmartlist->GetProperties().GetString(u"Search").Find(u"~sort="), 0);
    EXPECT_FALSE(spSmartlist->GetSmartlistSort().IsEmpty());
    // Compared with the smartlist's own sort text and not with the text passed in, so the check
    // does not depend on both being spelled alike.
    EXPECT_EQ(Get(u"Sorting", aPath), spSmartlist->GetSmartlistSort());
    EXPECT_FALSE(spSmartlist->GetProperties().HasProperty(OwnerKey(u"List", u"Sorting")));
    // The same names as plain nodes lead to the store instead of the playlist, so this read would
    // reveal a second copy.
    EXPECT_EQ(Get(u"Sorting", MakePath({{u"Playlists"}, {u"Jazz"}})), kViewStateUnknown) << "nothing went to the store";

    // Other keys, and the sorting of other view types, are properties of the playlist.
    pPlaylists->Save(LibraryFolder() + u"playlistx.zrd", false);
    // The save has cleared the changed mark, so the next Set must be what raises it again.
    ASSERT_FALSE(pPlaylists->IsChanged());
    ASSERT_TRUE(Set(u"Sorting", aPath, u"by date", u"Thumbnails"));
    EXPECT_TRUE(pPlaylists->IsChanged());
    EXPECT_EQ(spSmartlist->GetProperties().GetString(OwnerKey(u"Thumbnails", u"Sorting")), u"by date");
    EXPECT_EQ(Get(u"Sorting", aPath, u"Thumbnails"), u"by date");
    ASSERT_TRUE(Set(u"Columns", aPath, u"narrow"));
    EXPECT_EQ(Get(u"Columns", aPath), u"narrow");
}

TEST_F(CViewStateDBTest, PlaylistViewInheritsWhatThePlaylistDoesNotHold)
{
    CPlaylistsExDB* pPlaylists = Db().GetPLDB();
    const int nID = pPlaylists->CreatePlaylistByPath(u"Mix", PLAYLIST_KIND_PLAYLIST, 0, true, false,
                                                     CRefPtr<CPlaylistEx>(), 0, false);
    const CViewStatePath aPath = MakePath({{u"Playlists"}, {u"Mix", 1, VIEW_STATE_ITEM_PLAYLIST, nID}});
    // No playlist has this ID, as a deleted one would leave it.
    const CViewStatePath aMissing = MakePath({{u"Playlists"}, {u"Gone", 1, VIEW_STATE_ITEM_PLAYLIST, nID + 1}});
    ASSERT_TRUE(Set(u"Columns", MakePath({{u"Playlists"}}), u"from the group"));
    ASSERT_TRUE(Set(u"Sorting", aPath, u"own"));
    EXPECT_EQ(Get(u"Columns", aPath), u"from the group");
    EXPECT_EQ(Get(u"Sorting", aPath), u"own") << "a plain playlist holds its list sorting as a property";
    // A write to a playlist that cannot be found is refused and does not land on the group above,
    // while a read passes over it and inherits the group's value.
    EXPECT_FALSE(Set(u"Columns", aMissing, u"x"));
    EXPECT_EQ(Get(u"Columns", aMissing), u"from the group");
}

TEST_F(CViewStateDBTest, SchemeViewKeepsItsValuesInTheScheme)
{
    CBrowserDB* pSchemes = Db().GetBSDB();
    const CRefPtr<CBrowserScheme> spScheme = pSchemes->GetFirstScheme();
    ASSERT_TRUE(spScheme);
    const int nID = spScheme->GetID();
    const CViewStatePath aPath = MakePath({{u"Library"}, {u"Audio", 1, VIEW_STATE_ITEM_SCHEME, nID}});
    // Cleared first, so that the dirty mark seen below can come from nothing but the Set.
    pSchemes->SetDirty(false);

    ASSERT_TRUE(Set(u"Grouping", aPath, u"by album"));
    EXPECT_TRUE(pSchemes->IsDirty());
    EXPECT_EQ(spScheme->GetProperties().GetString(OwnerKey(u"List", u"Grouping")), u"by album");
    EXPECT_EQ(Get(u"Grouping", aPath), u"by album");

    ASSERT_TRUE(Set(u"Sorting", aPath, SortText(u"Album", false)));
    EXPECT_FALSE(spScheme->GetSorting().IsEmpty());
    EXPECT_EQ(Get(u"Sorting", aPath), spScheme->GetSorting());
    // List sorting has its own place in the scheme; a copy among the properties could drift away
    // from it.
    EXPECT_FALSE(spScheme->GetProperties().HasProperty(OwnerKey(u"List", u"Sorting")));

    ASSERT_TRUE(Db().Save(false, false));
    Reopen();
    ASSERT_TRUE(Db().Load());
    // The path still carries the ID taken before the reopening, so this also needs the scheme's ID
    // to stay the same across a save and load.
    EXPECT_EQ(Get(u"Grouping", aPath), u"by album");
    EXPECT_FALSE(Set(u"Grouping", MakePath({{u"Library"}, {u"Gone", 1, VIEW_STATE_ITEM_SCHEME, nID + 1}}), u"x"));
}

} // namespace
