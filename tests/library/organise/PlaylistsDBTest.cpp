/*
 * Checks how the playlist database reads, repairs, saves and edits a library's playlists. The
 * reading tests write a playlist file byte by byte, load it through PLDB() and look at the items
 * that come out, which covers older formats, broken parent links and damaged files. The editing
 * tests build playlists by path and then read back paths, IDs and the notifications recorded in
 * m_aCalls. Both halves share one database and one playlist file per test, so a second Load within
 * a test has to replace what the first one left. Load comes before Save in the damage tests,
 * because loading decides whether saving is held back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/organise/PlaylistTestSupport.h"
#include "library/storage/MediaDatabase.h"

namespace {

class CPlaylistsDBTest : public CPlaylistTestBase {
protected:
    // With the defaults, a path that already exists gives back the ID of the existing playlist,
    // and missing parents are created as groups. Mode 1 makes a new playlist with a numbered name
    // instead. An nID of 0 leaves the choice of ID to the database, and a result of 0 means
    // nothing was created.
    int Create(const CWString& strPath, int nKind = PLAYLIST_KIND_PLAYLIST, int nMode = 0, int nID = 0)
    {
        return PLDB().CreatePlaylistByPath(strPath, nKind, nMode, true, true, nullptr, nID, true);
    }
    CRefPtr<CPlaylistEx> ByID(int nID) { return PLDB().GetPlaylistByID(nID); }
    CWString PathOf(int nID) { return PLDB().GetPlaylistPath(nID); }
    // Looks only for the unnumbered copy. A second, different damaged file goes to a numbered
    // name, which this does not see.
    bool DamagedCopyExists() const { return std::filesystem::exists((PlaylistFile() + u".damaged").ToUtf8()); }
    // A record of the current form: (ID)(name)(parent)(properties with "Type").
    static CWString Record(int nID, std::u16string_view svName, int nParent, int nKind)
    {
        const CWString strKind = CWString::FormatNew(u"%d", nKind);
        // The properties are a token list nested inside the record: a count first, then name and
        // value pairs. For kind 2 the inner tokens are 1, Type, 2, which is one property named
        // Type with the value 2.
        return Tokens({CWString::FormatNew(u"%d", nID).View(), svName, CWString::FormatNew(u"%d", nParent).View(),
                       Tokens({u"1", u"Type", strKind.View()}).View()});
    }
    // A current file of items (ID, name, parent), all groups.
    static CPlaylistFileBytes GroupsFile(std::initializer_list<std::tuple<int, std::u16string_view, int>> aItems)
    {
        CPlaylistFileBytes bytes;
        // A negative first integer is the format version, and the number of items follows it. The
        // count has to match the records written below, as a wrong one is treated as damage.
        bytes.Int(-1007).Int(static_cast<int32_t>(aItems.size()));
        // A type name precedes each record. No file list is written after it, because groups have
        // none; a plain playlist of this version would need one here.
        for (const auto& [nID, svName, nParent] : aItems)
            bytes.String(u"Standard").String(Record(nID, svName, nParent, PLAYLIST_KIND_GROUP).View());
        return bytes;
    }
    std::vector<CWString> SortedPaths()
    {
        CWStringArray aPaths;
        CDynArray<int> anIDs;
        // Hidden playlists are left out, and the paths come back in sorted order, so callers can
        // compare them with a fixed sequence.
        PLDB().GetPlaylistPaths(aPaths, true, true, true, anIDs);
        return std::vector<CWString>(aPaths.begin(), aPaths.end());
    }
};

TEST_F(CPlaylistsDBTest, EmptyDatabaseSavesOnlyWhenChangedOrForced)
{
    PLDB().Load(PlaylistFile());
    EXPECT_EQ(0, PLDB().GetItems().GetCount());
    EXPECT_FALSE(PLDB().IsChanged());
    EXPECT_FALSE(DamagedCopyExists()); // a missing file is not a damaged one

    // An unforced save of an unchanged database returns 0 and must not create the file. The forced
    // one below writes version -1007 and a count of 0, which is a complete file for an empty
    // database.
    EXPECT_EQ(0, PLDB().Save(PlaylistFile(), false));
    EXPECT_FALSE(std::filesystem::exists(PlaylistFile().ToUtf8()));
    EXPECT_EQ(1, PLDB().Save(PlaylistFile(), true));
    EXPECT_EQ(CPlaylistFileBytes().Int(-1007).Int(0).Get(), ReadPlaylistFileBytes(PlaylistFile()));
}

TEST_F(CPlaylistsDBTest, ReadsVersion1000FileWithoutTypeNamesOrLists)
{
    // Version 1000 tokens: name, parent, -, kind, -, search, -, image, notes, hidden, subtype, data, date.
    CPlaylistFileBytes bytes;
    // This oldest form starts directly with the item count, here 2. Later forms put a negative
    // version first, so the sign of the first integer tells them apart. The tokens given as 9
    // stand in the positions marked "-" above, and the ID comes before the name.
    bytes.Int(2)
        .String(Tokens({u"11", u"Old Group", u"0", u"9", u"1", u"9", u"", u"9", u"", u"", u"0", u"", u"", u"0"}).View())
        .String(Tokens({u"12", u"Songs", u"11", u"9", u"0", u"9", u"", u"9", u"pic.jpg", u"my notes", u"1", u"Sub",
                        u"Data", u"40000.5"})
                    .View());
    bytes.WriteTo(PlaylistFile());
    PLDB().Load(PlaylistFile());

    ASSERT_EQ(2, PLDB().GetItems().GetCount());
    EXPECT_EQ(CWString(u"Old Group\\Songs"), PathOf(12));
    EXPECT_EQ(PLAYLIST_KIND_GROUP, ByID(11)->GetKind());
    CRefPtr<CPlaylistEx> spSongs = ByID(12);
    EXPECT_EQ(PLAYLIST_KIND_PLAYLIST, spSongs->GetKind());
    EXPECT_EQ(CWString(u"my notes"), spSongs->GetProperties().GetString(u"Notes"));
    EXPECT_EQ(CWString(u"pic.jpg"), spSongs->GetProperties().GetString(u"Image"));
    EXPECT_EQ(1, spSongs->GetProperties().GetInt(u"Hidden"));
    EXPECT_EQ(CWString(u"Data"), spSongs->GetSubTypeData());
    EXPECT_DOUBLE_EQ(40000.5, spSongs->GetProperties().GetDouble(u"Date Created"));
    // The old file holds no list for the playlist, yet it still gets an empty one rather than
    // none, unlike a smart list.
    ASSERT_NE(nullptr, spSongs->GetFileList());
    EXPECT_EQ(0, spSongs->GetFileList()->GetCount());
    // Reading an old format does not count as a change, so merely opening an old library causes no
    // rewrite.
    EXPECT_FALSE(PLDB().IsChanged());
    EXPECT_FALSE(DamagedCopyExists());
}

TEST_F(CPlaylistsDBTest, ReadsVersions1005And1007)
{
    // 1005: no type names; tokens name, parent, kind, search, image, notes, hidden, subtype, data, date.
    CPlaylistFileBytes v1005;
    v1005.Int(-1005).Int(2);
    // The list follows its record directly: keys 4 and 5, with index 1 as the current entry. The
    // smart list below has no list after it, so the reader must know the kind before it can tell
    // what comes next.
    v1005.String(Tokens({u"21", u"Mix", u"0", u"0", u"", u"", u"", u"0", u"", u"", u"0"}).View()).List({4, 5}, 1);
    v1005.String(Tokens({u"22", u"Smart", u"0", u"2", u"[Artist]=[Bach]", u"", u"", u"0", u"", u"", u"0"}).View());

    CPlaylistFileBytes v1007;
    v1007.Int(-1007).Int(2);
    v1007.String(u"Standard").String(Record(21, u"Mix", 0, 0).View()).List({4, 5}, 1);
    // In this version the search text is a named property beside Type, hence the count of 2,
    // whereas 1005 gives it a fixed position.
    v1007.String(u"Standard")
        .String(Tokens({u"22", u"Smart", u"0", Tokens({u"2", u"Type", u"2", u"Search", u"[Artist]=[Bach]"}).View()})
                    .View());

    // Both files describe the same two playlists, so one set of checks serves both. The second
    // Load reuses IDs 21 and 22 and must still end with two items, not four.
    for (const CPlaylistFileBytes* pBytes : {&v1005, &v1007}) {
        pBytes->WriteTo(PlaylistFile());
        PLDB().Load(PlaylistFile());
        ASSERT_EQ(2, PLDB().GetItems().GetCount());
        CRefPtr<CPlaylistEx> spMix = ByID(21);
        EXPECT_EQ(CWString(u"Mix"), spMix->GetName());
        ASSERT_NE(nullptr, spMix->GetFileList());
        EXPECT_EQ((std::vector<int>{4, 5}), ListKeys(*spMix->GetFileList()));
        EXPECT_EQ(1, spMix->GetFileList()->GetCurrent());
        CRefPtr<CPlaylistEx> spSmart = ByID(22);
        EXPECT_EQ(PLAYLIST_KIND_SMARTLIST, spSmart->GetKind());
        EXPECT_EQ(CWString(u"[Artist]=[Bach]"), spSmart->GetProperties().GetString(u"Search"));
        EXPECT_EQ(nullptr, spSmart->GetFileList());
        EXPECT_FALSE(DamagedCopyExists());
    }
}

TEST_F(CPlaylistsDBTest, BrokenAncestriesAreDroppedWithTheirSubtrees)
{
    struct SCase {
        const char* pszName;
        CPlaylistFileBytes bytes;
    };
    // Each case mixes one broken ancestry with the sound pair 10 and 11. In the two-item cycle, 20
    // points to 21 and 21 back to 20, while 22 hangs below the cycle without being part of it and
    // must go as well. The child 11 is stored last, so dropping the broken items must not disturb
    // what follows them.
    const SCase aCases[] = {
        {"dangling parent", GroupsFile({{10, u"Keep", 0}, {20, u"Orphan", 999}, {21, u"Below", 20}, {11, u"Kid", 10}})},
        {"two-item cycle",
         GroupsFile({{10, u"Keep", 0}, {20, u"A", 21}, {21, u"B", 20}, {22, u"Below", 21}, {11, u"Kid", 10}})},
        {"three-item cycle",
         GroupsFile({{10, u"Keep", 0}, {30, u"A", 31}, {31, u"B", 32}, {32, u"C", 30}, {11, u"Kid", 10}})},
        {"self parent", GroupsFile({{10, u"Keep", 0}, {40, u"Self", 40}, {11, u"Kid", 10}})},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pszName);
        c.bytes.WriteTo(PlaylistFile());
        PLDB().Load(PlaylistFile());
        CDynArray<int> anIDs;
        PLDB().GetItems().GetAllIDs(anIDs);
        std::vector<int> anSorted(anIDs.begin(), anIDs.end());
        // Sorted here so that the check does not depend on the order in which GetAllIDs lists the
        // items.
        std::sort(anSorted.begin(), anSorted.end());
        EXPECT_EQ((std::vector<int>{10, 11}), anSorted);
        EXPECT_EQ(CWString(u"Keep\\Kid"), PathOf(11));
    }
}

TEST_F(CPlaylistsDBTest, DamagedFileIsKeptAsideAndTheRepairIsSavedOnlyWhenAllowed)
{
    const CWString strOne = Record(10, u"First", 0, PLAYLIST_KIND_GROUP);
    const CWString strTwo = Record(20, u"Second", 0, PLAYLIST_KIND_GROUP);
    struct SCase {
        const char* pszName;
        CPlaylistFileBytes bytes;
        // How many items survive the load. The same number must come back after the repaired
        // database is saved and read again.
        int nItemsRead;
    };
    // Damage costs as little as possible: a record cut short or of an unknown type loses that item
    // but keeps the one before it. A bad list keeps its playlist, so both items remain. An
    // impossible count or an unknown version gives no items, even where a whole record follows, as
    // in the huge count case.
    const SCase aCases[] = {
        {"truncated",
         CPlaylistFileBytes()
             .Int(-1007)
             .Int(2)
             .String(u"Standard")
             .String(strOne.View())
             .String(u"Standard")
             .String(strTwo.View())
             .Cut(3),
         1},
        {"unknown type",
         CPlaylistFileBytes()
             .Int(-1007)
             .Int(2)
             .String(u"Standard")
             .String(strOne.View())
             .String(u"Fancy")
             .String(strTwo.View()),
         1},
        {"negative count", CPlaylistFileBytes().Int(-1007).Int(-5), 0},
        {"huge count", CPlaylistFileBytes().Int(-1007).Int(0x7FFFFFFF).String(u"Standard").String(strOne.View()), 0},
        {"damaged file list",
         CPlaylistFileBytes()
             .Int(-1007)
             .Int(2)
             .String(u"Standard")
             .String(strOne.View())
             .String(u"Standard")
             .String(Record(20, u"P", 0, 0).View())
             .String(u"MFIX"),
         2},
        {"unknown version", CPlaylistFileBytes().Int(-2000).Int(0), 0},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pszName);
        // Removes the copy left by the previous case. Otherwise this case's different bytes would
        // go to a numbered name and the comparison below would read the old copy.
        std::filesystem::remove((PlaylistFile() + u".damaged").ToUtf8());
        c.bytes.WriteTo(PlaylistFile());
        PLDB().Load(PlaylistFile());
        EXPECT_EQ(c.nItemsRead, PLDB().GetItems().GetCount());
        // The copy must match byte for byte, since it is the only full record of the damaged file
        // once the repair is saved.
        EXPECT_EQ(c.bytes.Get(), ReadPlaylistFileBytes(PlaylistFile() + u".damaged"));
        EXPECT_TRUE(PLDB().IsSaveHeldBack());

        // Not even a forced save writes over the file until the repair is allowed.
        EXPECT_EQ(0, PLDB().Save(PlaylistFile(), true));
        EXPECT_EQ(c.bytes.Get(), ReadPlaylistFileBytes(PlaylistFile()));
        PLDB().AllowRepairedSave();
        // An unforced save is enough here, so the repair itself counts as something to save.
        EXPECT_EQ(1, PLDB().Save(PlaylistFile(), false));
        // The rewritten file must load as an undamaged one: same items, nothing changed and saving
        // no longer held back.
        PLDB().Load(PlaylistFile());
        EXPECT_EQ(c.nItemsRead, PLDB().GetItems().GetCount());
        EXPECT_FALSE(PLDB().IsChanged());
        EXPECT_FALSE(PLDB().IsSaveHeldBack());
    }
    // The same damaged file loaded again is kept once; another damaged file gets a number.
    std::filesystem::remove((PlaylistFile() + u".damaged").ToUtf8());
    aCases[0].bytes.WriteTo(PlaylistFile());
    PLDB().Load(PlaylistFile());
    PLDB().Load(PlaylistFile());
    EXPECT_TRUE(DamagedCopyExists());
    // The number stands between the file name and the .damaged ending.
    const std::string strNumbered = (LibraryFolder() + u"playlistx.zrd (1).damaged").ToUtf8();
    // The second load found a copy with the same bytes and made no other. The next file differs
    // from it, so it has to take the numbered name instead of overwriting the first copy.
    EXPECT_FALSE(std::filesystem::exists(strNumbered));
    aCases[1].bytes.WriteTo(PlaylistFile());
    PLDB().Load(PlaylistFile());
    EXPECT_TRUE(std::filesystem::exists(strNumbered));
}

TEST_F(CPlaylistsDBTest, SaveRoundTripsEveryKindWithPropertiesAndFiles)
{
    const int nGroup = Create(u"Group", PLAYLIST_KIND_GROUP);
    const int nPlain = Create(u"Group\\Plain");
    const int nSmart = Create(u"Smart", PLAYLIST_KIND_SMARTLIST);
    CMediaInfoArray files(&Db());
    files.Append(7, 3);
    files.Append(9, 1);
    files.SetCurrent(1);
    ByID(nPlain)->SetFiles(&files, false, false);
    // Brackets delimit the tokens of a record, so a value that contains them, or quotes, comes
    // back intact only if it is escaped on writing and unescaped on reading.
    ByID(nPlain)->SetProperty(u"Notes", u"with (brackets) and \"quotes\"");
    ByID(nSmart)->SetProperty(u"Search", u"[Artist]=[Bach] ~sort=[Name]");
    ByID(nGroup)->SetProperty(u"Hidden", u"1");
    std::vector<CWString> aRecords;
    // Taken before saving, so that the loaded playlists can be compared with the whole record text
    // and not just with single properties.
    for (int nID : {nGroup, nPlain, nSmart})
        aRecords.push_back(ByID(nID)->GetRecordText());
    ASSERT_EQ(1, PLDB().Save(PlaylistFile(), false));
    EXPECT_FALSE(PLDB().IsChanged());

    // Reopening before the load makes the checks below rest on what the file holds, not on objects
    // still in memory.
    ReopenLibrary();
    PLDB().Load(PlaylistFile());
    ASSERT_EQ(3, PLDB().GetItems().GetCount());
    int i = 0;
    for (int nID : {nGroup, nPlain, nSmart})
        EXPECT_EQ(aRecords[size_t(i++)], ByID(nID)->GetRecordText());
    const CMediaInfoArray* pLoaded = ByID(nPlain)->GetFileList();
    ASSERT_NE(nullptr, pLoaded);
    EXPECT_EQ((std::vector<int>{7, 9}), ListKeys(*pLoaded));
    EXPECT_EQ(1, pLoaded->GetCurrent());
    EXPECT_EQ(nullptr, ByID(nSmart)->GetFileList());
    EXPECT_TRUE(ByID(nGroup)->IsContainer());
}

TEST_F(CPlaylistsDBTest, CreatePlaylistByPath)
{
    // Group A does not exist yet and is created on the way, so this one call adds two playlists
    // and sends a creation notification for both.
    const int nB = Create(u"A\\B");
    ASSERT_NE(0, nB);
    CRefPtr<CPlaylistEx> spA = PLDB().GetPlaylistByPath(u"A");
    ASSERT_TRUE(spA);
    EXPECT_EQ(PLAYLIST_KIND_GROUP, spA->GetKind());
    EXPECT_EQ(spA->GetID(), ByID(nB)->GetParentID());
    EXPECT_EQ(1, CountNotifications(HVC_NOTIFY_PLAYLIST_CREATED, spA->GetID()));
    EXPECT_EQ(1, CountNotifications(HVC_NOTIFY_PLAYLIST_CREATED, nB));

    EXPECT_EQ(nB, Create(u"A\\B"));
    // A trailing backslash names the same playlist and does not add an empty level.
    EXPECT_EQ(nB, Create(u"A\\B\\"));
    const int nB2 = Create(u"A\\B", PLAYLIST_KIND_PLAYLIST, 1);
    EXPECT_EQ(CWString(u"A\\B (2)"), PathOf(nB2));
    // The three items are A, A\B and A\B (2); the repeated calls in mode 0 added nothing.
    EXPECT_EQ(3, PLDB().GetItems().GetCount());

    // Only groups take playlists.
    const int nP = Create(u"P");
    // P exists but is a plain playlist, so it cannot be a parent. In the next call the parent is
    // absent and, with these flags false, is not created. Both return 0 and leave the count at
    // four.
    EXPECT_EQ(0, PLDB().CreatePlaylistByPath(u"P\\B", 0, 0, false, false, nullptr, 0, false));
    EXPECT_EQ(0, PLDB().CreatePlaylistByPath(u"Missing\\B", 0, 0, false, false, nullptr, 0, false));
    EXPECT_EQ(4, PLDB().GetItems().GetCount());

    // Mode 0 with another ID renumbers the existing playlist; its children follow it.
    const int nOldA = spA->GetID();
    EXPECT_EQ(777, Create(u"A", PLAYLIST_KIND_GROUP, 0, 777));
    EXPECT_FALSE(ByID(nOldA));
    // B refers to its parent by ID, so its path stays whole only if that reference moves to 777
    // too.
    EXPECT_EQ(CWString(u"A\\B"), PathOf(nB));
    // An ID another playlist holds stays with it.
    EXPECT_EQ(nP, Create(u"P", PLAYLIST_KIND_PLAYLIST, 0, 777));
    EXPECT_EQ(CWString(u"A"), PathOf(777));
    // A new playlist never takes the ID of another.
    EXPECT_EQ(0, Create(u"New", PLAYLIST_KIND_PLAYLIST, 0, 777));
    EXPECT_EQ(CWString(u"A"), PathOf(777));
    EXPECT_EQ(4, PLDB().GetItems().GetCount());
}

TEST_F(CPlaylistsDBTest, SortPlaylistIDsPutsGroupsThenSpecialListsFirst)
{
    const int nAlpha = Create(u"alpha");
    const int nZed = Create(u"Zed", PLAYLIST_KIND_GROUP);
    const int nBeta = Create(u"beta", PLAYLIST_KIND_SMARTLIST);
    const int nApple = Create(u"apple", PLAYLIST_KIND_GROUP);
    const int nInside = Create(u"apple\\inside");
    const int nItem10 = Create(u"item 10");
    const int nItem9 = Create(u"item 9");
    // Built through the factory and added directly, because its ID is a fixed constant that marks
    // it as a special list. The ID is set before AddPlaylist, which files the playlist under it.
    CRefPtr<CPlaylistEx> spSpecial = Db().GetPlaylistFactory()->CreatePlaylist(PLAYLIST_KIND_PLAYLIST, &Db());
    spSpecial->SetID(kPlaylistRecentlyImported);
    spSpecial->SetName(u"Recently Imported");
    PLDB().AddPlaylist(spSpecial);

    CDynArray<int> anIDs;
    // The input is deliberately out of order, so that a sort that does nothing cannot pass.
    for (int nID : {nItem10, nAlpha, kPlaylistRecentlyImported, nInside, nBeta, nItem9, nZed, nApple})
        anIDs.Add(nID);
    PLDB().SortPlaylistIDs(anIDs, true, true);
    // A child follows its own group, so inside comes between apple and Zed. Case is ignored, or
    // Zed would precede apple. Numbers compare by value, which puts item 9 before item 10. The
    // special list comes ahead of alpha despite its name, and the smart list beta takes its
    // alphabetical place among the plain ones.
    EXPECT_EQ((std::vector<int>{nApple, nInside, nZed, kPlaylistRecentlyImported, nAlpha, nBeta, nItem9, nItem10}),
              std::vector<int>(anIDs.begin(), anIDs.end()));
}

TEST_F(CPlaylistsDBTest, PlaylistPathsLeaveOutHiddenPlaylistsButNotTheirChildren)
{
    Create(u"Box\\Inner");
    Create(u"Shown");
    Create(u"Secret");
    PLDB().GetPlaylistByPath(u"Box")->SetProperty(u"Hidden", u"1");
    PLDB().GetPlaylistByPath(u"Secret")->SetProperty(u"Hidden", u"1");
    // Box is missing as an entry of its own, but its name still forms part of the child's path.
    EXPECT_EQ((std::vector<CWString>{u"Box\\Inner", u"Shown"}), SortedPaths());
}

TEST_F(CPlaylistsDBTest, DeletingAGroupRemovesItsSubtreeWithOneNotification)
{
    // This is the ID of the playlist Q; G and H are created above it as groups. Deleting G
    // therefore has to reach two levels down.
    const int nGroup = Create(u"G\\H\\Q");
    const int nTop = PLDB().GetPlaylistByPath(u"G")->GetID();
    const int nKeep = Create(u"Keep");
    // Drops the notifications sent while creating, so that the counts below cover the deletion
    // alone.
    m_aCalls.clear();
    PLDB().DeletePlaylist(nTop);
    EXPECT_EQ(1, PLDB().GetItems().GetCount());
    EXPECT_TRUE(ByID(nKeep));
    EXPECT_FALSE(ByID(nGroup));
    EXPECT_EQ(1, CountNotifications(HVC_NOTIFY_PLAYLIST_REMOVED, nTop));
    int nRemoved = 0;
    // Counts removals for any ID, since the check above looks only at G and would miss extra
    // notifications for H or Q.
    for (const CHostCall& call : m_aCalls)
        nRemoved += std::get<1>(call) == HVC_NOTIFY_PLAYLIST_REMOVED;
    EXPECT_EQ(1, nRemoved);
    EXPECT_TRUE(PLDB().IsChanged());
}

TEST_F(CPlaylistsDBTest, DeletingAPlaylistTakesItsExternalFileOutOfTheLibrary)
{
    AddCommonFields();
    // Known to the library only as a playlist file. The second record is also a media file in its
    // own right, so the two lose different things when their playlists go.
    CMediaFile* pOnlyList = AddRecord(kSavedPlaylistFile);
    pOnlyList->SetString(u"Filename", u"/music/a.m3u", false);
    CMediaFile* pAlsoMedia = AddRecord(kSavedPlaylistFile | kSavedInLibrary);
    pAlsoMedia->SetString(u"Filename", u"/music/b.m3u", false);
    const int nA = Create(u"A");
    const int nB = Create(u"B");
    // The property is matched with the Filename field of the record; this is the only link between
    // playlist and file.
    ByID(nA)->SetProperty(u"External Filename", u"/music/a.m3u");
    ByID(nB)->SetProperty(u"External Filename", u"/music/b.m3u");

    PLDB().DeletePlaylist(nB);
    // Only the playlist flag is cleared, because the file still belongs to the library as media.
    EXPECT_EQ(kSavedInLibrary, pAlsoMedia->GetSavedFlags());
    PLDB().DeletePlaylist(nA);
    EXPECT_EQ(kSavedPlaylistFile | kSavedRemoved, pOnlyList->GetSavedFlags()); // remembered as removed
}

TEST_F(CPlaylistsDBTest, MoveCopyRenameAndPath)
{
    const int nGroup = Create(u"G", PLAYLIST_KIND_GROUP);
    const int nSub = Create(u"G\\Sub", PLAYLIST_KIND_GROUP);
    const int nList = Create(u"G\\Sub\\List");
    const int nPlain = Create(u"Plain");

    // Only groups take children; a group never goes below itself.
    EXPECT_EQ(0, PLDB().MovePlaylist(nList, nPlain));
    EXPECT_EQ(0, PLDB().MovePlaylist(nGroup, nSub));
    EXPECT_EQ(1, PLDB().MovePlaylist(nList, 0));
    EXPECT_EQ(CWString(u"List"), PathOf(nList));
    EXPECT_EQ(1, CountNotifications(HVC_NOTIFY_PLAYLIST_COLLECTION_CHANGED, 0));

    // A backslash separates the levels of a path, so it becomes a slash in a name. The return
    // value is the name actually given, and an empty text stands for an unknown ID.
    EXPECT_EQ(CWString(u"AC/DC"), PLDB().RenamePlaylist(nList, u"AC\\DC"));
    EXPECT_EQ(1, CountNotifications(HVC_NOTIFY_PLAYLIST_INFO_CHANGED, nList));
    EXPECT_EQ(CWString(), PLDB().RenamePlaylist(12345, u"x"));

    // Moves and renames in one step, creating the groups New and Place, which did not exist.
    EXPECT_EQ(1, PLDB().SetPlaylistPath(nList, u"New\\Place\\Named", true));
    EXPECT_EQ(CWString(u"New\\Place\\Named"), PathOf(nList));
    EXPECT_EQ(0, PLDB().SetPlaylistPath(12345, u"x", true));

    // A copy of a group into its own subgroup copies what was there once.
    const int nCopy = PLDB().CopyPlaylist(nGroup, nSub, true);
    EXPECT_EQ(CWString(u"G\\Sub\\G"), PathOf(nCopy));
    EXPECT_TRUE(PLDB().GetPlaylistByPath(u"G\\Sub\\G\\Sub"));
    EXPECT_FALSE(PLDB().GetPlaylistByPath(u"G\\Sub\\G\\Sub\\G"));
    // Copied next to its original, so the name gets a number, as in creation with mode 1.
    EXPECT_EQ(CWString(u"Plain (2)"), PathOf(PLDB().CopyPlaylist(nPlain, 0, false)));
}

} // namespace
