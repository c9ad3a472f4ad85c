/*
 * Exercises the playlist database of a library as a whole: adding, removing and shuffling files,
 * clean-up, lookup by file, filtering of IDs, export to disk and merging from a second library.
 * Each test builds playlists by path through the fixture, calls one or more database operations
 * and then reads the keys back with PlaylistKeys or from the playlist objects. Host callbacks land
 * in m_aCalls of the base fixture, so a test that compares them clears the vector after its
 * set-up. Playlists are compared as vectors of file keys, in list order where the order matters
 * and sorted where it does not.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/HashMap.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/organise/PlaylistTestSupport.h"
#include "library/storage/MediaFileMap.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"

namespace {

namespace fs = std::filesystem;

// Sorts a copy, so that a test can compare IDs without depending on the order in which the
// database returned them.
std::vector<int> SortedKeys(const CDynArray<int>& an)
{
    std::vector<int> anOut(an.begin(), an.end());
    std::sort(anOut.begin(), anOut.end());
    return anOut;
}

// Adds the common fields to the base fixture, as the tests set fields such as "Artist" and
// "Filename" on their records.
class PlaylistOperationsTest : public CPlaylistTestBase {
protected:
    void SetUp() override
    {
        CPlaylistTestBase::SetUp();
        AddCommonFields();
    }
    void TearDown() override
    {
        // These two steps come before the base class takes the library down. The module is reset
        // through a static call, so what one test loaded there does not reach the next.
        CToolsModule::ResetForTests();
        CloseSettingsRegistry();
        CPlaylistTestBase::TearDown();
    }

    // Returns the ID of the playlist at the path. With nID 0 the database picks the ID; a test
    // passes its own to get a special list or a number it can name in a search. pDB selects
    // another library, null means the one of the fixture.
    int Create(const CWString& strPath, int nKind, int nID = 0, CPlaylistsExDB* pDB = nullptr)
    {
        CPlaylistsExDB& db = pDB ? *pDB : PLDB();
        return db.CreatePlaylistByPath(strPath, nKind, 0, true, false, CRefPtr<CPlaylistEx>(), nID, false);
    }
    // Goes through GetPlaylistFiles, so the keys are those a caller of the database would get, in
    // list order and with duplicates.
    std::vector<int> PlaylistKeys(int nID)
    {
        CMediaInfoArray files(&Db());
        PLDB().GetPlaylistFiles(nID, files);
        return ListKeys(files);
    }
    // A plain playlist holding the files.
    int MakePlaylist(const CWString& strPath, const std::vector<CMediaFile*>& apFiles)
    {
        const int nID = Create(strPath, PLAYLIST_KIND_PLAYLIST);
        for (CMediaFile* pFile : apFiles)
            PLDB().AddFileToPlaylist(pFile, nID, kPlaylistAppend, false, false);
        return nID;
    }
};

} // namespace

TEST_F(PlaylistOperationsTest, FileOperationsActOnPlainPlaylistsOnly)
{
    CMediaFile* pA = AddRecord();
    CMediaFile* pB = AddRecord();
    const int nList = MakePlaylist(u"List", {pA});
    const int nSmart = Create(u"Smart", PLAYLIST_KIND_SMARTLIST);
    // Creating and filling the lists may have called the host too; from here on the vector holds
    // only the calls of the operation under test.
    m_aCalls.clear();

    // Position 0 puts pB before pA. The whole call vector is compared below, so a second
    // notification or a swapped order of refresh and notification would fail.
    PLDB().AddFileToPlaylist(pB, nList, 0, true, false);
    EXPECT_EQ((std::vector<int>{pB->GetKey(), pA->GetKey()}), PlaylistKeys(nList));
    EXPECT_EQ((std::vector<CHostCall>{{eHostRefreshPlaylist, nList, 0},
                                      {eHostPostNotification, HVC_NOTIFY_PLAYLIST_FILES_CHANGED, nList}}),
              m_aCalls);

    // A smartlist or a missing ID takes nothing and tells nothing.
    m_aCalls.clear();
    // 4711 is used in these tests as an ID that no playlist has.
    PLDB().AddFileToPlaylist(pB, nSmart, kPlaylistAppend, true, false);
    PLDB().AddFileToPlaylist(pB, 4711, kPlaylistAppend, true, false);
    PLDB().RemoveFileFromPlaylist(nSmart, pB, true);
    EXPECT_TRUE(m_aCalls.empty());

    // A list of files appends those of the library, in order.
    CMediaInfoArray list(&Db());
    list.Append(pA->GetKey());
    // A key without a record here. It is skipped without stopping the loop, so B, A followed by A,
    // (99999), B gives B, A, A, B.
    list.Append(99999);
    list.Append(pB->GetKey());
    PLDB().AddFilesToPlaylist(nList, list, false);
    EXPECT_EQ((std::vector<int>{pB->GetKey(), pA->GetKey(), pA->GetKey(), pB->GetKey()}), PlaylistKeys(nList));

    // Removes each occurrence of the file, not just the first: B, A, A, B becomes B, B.
    PLDB().RemoveFileFromPlaylist(nList, pA, true);
    EXPECT_EQ((std::vector<int>{pB->GetKey(), pB->GetKey()}), PlaylistKeys(nList));
    EXPECT_GT(CountNotifications(HVC_NOTIFY_PLAYLIST_FILES_CHANGED, nList), 0);
    EXPECT_TRUE(PLDB().PlaylistContainsFile(nList, pB, nullptr));
    EXPECT_FALSE(PLDB().PlaylistContainsFile(nList, pA, nullptr));
    EXPECT_FALSE(PLDB().PlaylistContainsFile(4711, pB, nullptr));
}

TEST_F(PlaylistOperationsTest, ShuffleLeavesSpecialListsInOrder)
{
    std::vector<CMediaFile*> apFiles;
    for (int i = 0; i < 20; ++i) {
        apFiles.push_back(AddRecord());
        apFiles.back()->SetString(u"Artist", CWString::FormatNew(u"Artist %d", i), false);
    }
    const int nList = MakePlaylist(u"List", apFiles);
    // Created with a reserved ID, which is what sets this list apart from nList; kind and files
    // are the same.
    const int nSpecial = Create(u"Recent", PLAYLIST_KIND_PLAYLIST, kPlaylistRecentlyImported);
    for (CMediaFile* pFile : apFiles)
        PLDB().AddFileToPlaylist(pFile, nSpecial, kPlaylistAppend, false, false);
    const std::vector<int> anOrder = PlaylistKeys(nList);

    // A fixed seed makes the shuffle repeatable, so the check for a changed order cannot fail by
    // chance on some runs.
    Db().GetRandom().Seed(3);
    PLDB().ShufflePlaylist(nSpecial);
    PLDB().ShufflePlaylist(nList);
    // Both lists were filled from the same vector, so the order read from nList also serves as the
    // expected order of the special one.
    EXPECT_EQ(anOrder, PlaylistKeys(nSpecial));
    std::vector<int> anShuffled = PlaylistKeys(nList);
    EXPECT_NE(anOrder, anShuffled);
    // Sorting shows that the shuffle only permuted the keys, with none lost or doubled. It relies
    // on AddRecord giving rising keys, which makes anOrder sorted already.
    std::sort(anShuffled.begin(), anShuffled.end());
    EXPECT_EQ(anOrder, anShuffled);
}

TEST_F(PlaylistOperationsTest, CleanUpDropsFilesThatLeftTheLibrary)
{
    // With no playlist yet, the call has to return without touching anything.
    PLDB().CleanUpAllPlaylists(true); // an empty database
    CMediaFile* pA = AddRecord();
    CMediaFile* pB = AddRecord();
    const int nFirst = MakePlaylist(u"First", {pA, pB});
    const int nSecond = MakePlaylist(u"G\\Second", {pB, pA});
    Create(u"Smart", PLAYLIST_KIND_SMARTLIST);
    // The record still exists and only carries the removed flag, so the clean-up has to look at
    // flags and not just at whether the key resolves.
    pA->SetSavedFlags(kSavedRemoved, true);
    PLDB().CleanUpAllPlaylists(false);
    for (int nID : {nFirst, nSecond}) {
        // Reads the stored list itself. A file that was merely filtered out while collecting into
        // another array would still show up here.
        CRefPtr<CPlaylistEx> spList = PLDB().GetPlaylistByID(nID);
        ASSERT_TRUE(spList && spList->GetFileList());
        EXPECT_EQ(std::vector<int>{pB->GetKey()}, ListKeys(*spList->GetFileList()));
    }
}

TEST_F(PlaylistOperationsTest, ContainingPlaylistsSkipTheExcludedGroupAtAnyDepth)
{
    CMediaFile* pFile = AddRecord();
    CMediaFile* pOther = AddRecord();
    const int nGroup = Create(u"X", PLAYLIST_KIND_GROUP);
    // The group "Y" is not created on its own; it comes into being with the path. Inner therefore
    // lies two levels below the group excluded later.
    const int nInner = MakePlaylist(u"X\\Y\\Inner", {pFile});
    const int nTop = MakePlaylist(u"Top", {pOther, pFile});
    MakePlaylist(u"Without", {pOther});

    CDynArray<int> anIDs;
    // The result is 1 although two playlists hold the file, so it reports success and not a count.
    // Group 0 excludes nothing.
    EXPECT_EQ(1, PLDB().GetPlaylistsContainingFile(pFile, anIDs, 0));
    std::vector<int> anBoth = {nInner, nTop};
    std::sort(anBoth.begin(), anBoth.end());
    EXPECT_EQ(anBoth, SortedKeys(anIDs));
    // anIDs still holds both IDs from the call before, so the single ID expected next also proves
    // that the array is replaced and not extended.
    PLDB().GetPlaylistsContainingFile(pFile, anIDs, nGroup);
    EXPECT_EQ(std::vector<int>{nTop}, SortedKeys(anIDs));

    CMediaInfoArray list(&Db());
    // An empty list of files matches no playlist, and the ID left from the last call is cleared.
    PLDB().GetPlaylistsContainingFiles(anIDs, list, 0);
    EXPECT_TRUE(anIDs.IsEmpty());
    PLDB().GetPlaylistsContainingFile(nullptr, anIDs, 0);
    EXPECT_TRUE(anIDs.IsEmpty());
}

TEST_F(PlaylistOperationsTest, FilterPlaylistIDsCases)
{
    CToolsModule::ResetForTests();
    CProductInfo* pInfo = GetProductInfo(1);
    ASSERT_NE(nullptr, pInfo);
    // Gives the product a text with ID 24. The group "our lists" below differs from it only in
    // case and must still be recognised as the product group.
    ASSERT_TRUE(pInfo->LoadText(u"<ProductDefinition version=\"1\"><Texts><Text id=\"24\">Our Lists</Text></Texts>"
                                u"</ProductDefinition>"));
    const int nOnlyGroups = Create(u"Only Groups", PLAYLIST_KIND_GROUP);
    Create(u"Only Groups\\Inner", PLAYLIST_KIND_GROUP);
    const int nWithSmart = Create(u"With Smart", PLAYLIST_KIND_GROUP);
    Create(u"With Smart\\S", PLAYLIST_KIND_SMARTLIST);
    const int nWithHidden = Create(u"With Hidden", PLAYLIST_KIND_GROUP);
    const int nHidden = Create(u"With Hidden\\H", PLAYLIST_KIND_PLAYLIST);
    // A hidden playlist is dropped in each case below, and it does not keep its group from
    // counting as empty.
    PLDB().GetPlaylistByID(nHidden)->SetProperty(u"Hidden", u"1");
    const int nProduct = Create(u"our lists", PLAYLIST_KIND_GROUP);
    Create(u"our lists\\P", PLAYLIST_KIND_PLAYLIST);
    const int nPlain = Create(u"Plain", PLAYLIST_KIND_PLAYLIST);
    const int nSmart = Create(u"Smart", PLAYLIST_KIND_SMARTLIST);
    // nHidden and the unused ID 4711 appear in none of the expected results, so they go whatever
    // the flags say.
    const std::vector<int> anAll = {nOnlyGroups, nWithSmart, nWithHidden, nHidden, nProduct, nPlain, nSmart, 4711};

    struct SCase {
        bool bDropEmptyGroups;
        bool bPlainAndGroupsOnly;
        bool bDropProductGroup;
        std::vector<int> anExpected;
    };
    // A group counts as empty when nothing that passes the filter is left in it. In the second
    // case "Only Groups" (just a subgroup) and "With Hidden" go, while "With Smart" stays. In the
    // third case smartlists are filtered out as well, so "With Smart" becomes empty and goes too.
    // The last case keeps empty groups but drops the product group.
    const SCase kCases[] = {
        {false, false, false, {nOnlyGroups, nWithSmart, nWithHidden, nProduct, nPlain, nSmart}},
        {true, false, false, {nWithSmart, nProduct, nPlain, nSmart}},
        {true, true, false, {nProduct, nPlain}},
        {false, true, true, {nOnlyGroups, nWithSmart, nWithHidden, nPlain}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.bDropEmptyGroups << c.bPlainAndGroupsOnly << c.bDropProductGroup);
        CDynArray<int> anIDs;
        for (int nID : anAll)
            anIDs.Add(nID);
        PLDB().FilterPlaylistIDs(anIDs, c.bDropEmptyGroups, c.bPlainAndGroupsOnly, c.bDropProductGroup);
        // Compared unsorted, as the filter has to keep the order of the incoming IDs.
        EXPECT_EQ(c.anExpected, std::vector<int>(anIDs.begin(), anIDs.end()));
    }
}

TEST_F(PlaylistOperationsTest, ExportWritesEveryListInsideTheFolder)
{
    CMediaFile* pFile = AddRecord();
    pFile->SetString(u"Filename", u"/music/a.mp3", false);
    Create(u"Rock\\Best", PLAYLIST_KIND_SMARTLIST);
    MakePlaylist(u"Rock\\Live", {pFile});
    // Only the backslash separates the parts of a playlist path, so this is one playlist whose
    // name contains slashes. Used unchanged as a file name it would climb out of the export
    // folder, as would the ".." below.
    MakePlaylist(u"a/../../x", {pFile});
    MakePlaylist(u"..", {pFile});

    const fs::path out = HomePath() / "Export" / "Out";
    fs::create_directories(out / "Old Group");
    fs::create_directories(out / "Notes");
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the export looks at them.
    std::ofstream(out / "keep.txt") << "mine";
    std::ofstream(out / "Notes" / "n.txt") << "mine";
    std::ofstream(out / "stale.m3u") << "#EXTM3U";
    std::ofstream(out / "Old Group" / "gone.m3u") << "#EXTM3U";

    EXPECT_EQ(1, PLDB().ExportAllPlaylists(CWString::FromUtf8(out.string()), true));
    EXPECT_TRUE(fs::is_regular_file(out / "Rock" / "Best.m3u"));
    EXPECT_TRUE(fs::is_regular_file(out / "Rock" / "Live.m3u"));
    // A group becomes a folder and gets no list file of its own.
    EXPECT_FALSE(fs::exists(out / "Rock.m3u"));
    // Earlier exports go; the user's other files stay.
    EXPECT_TRUE(fs::exists(out / "keep.txt"));
    EXPECT_TRUE(fs::exists(out / "Notes" / "n.txt"));
    EXPECT_FALSE(fs::exists(out / "stale.m3u"));
    // This folder held nothing but an exported list, so it goes along with it; "Notes" stays
    // because of its text file.
    EXPECT_FALSE(fs::exists(out / "Old Group"));
    // Names that climb stay inside: nothing was written beside the folder or above it.
    int nInside = 0;
    // Starts at the parent of the export folder, so that a file written one level too high is
    // found as well.
    for (const auto& entry : fs::recursive_directory_iterator(HomePath() / "Export"))
        if (entry.path().extension() == ".m3u") {
            ++nInside;
            // For a file outside the folder the relative path begins with "..": Export/x.m3u seen
            // from Export/Out is ../x.m3u.
            const fs::path relative = entry.path().lexically_relative(out);
            EXPECT_NE("..", relative.begin()->string()) << entry.path();
        }
    // Best, Live and one file for each of the two climbing names. Fewer would mean that a list was
    // skipped, that two names fell on the same file or that one was written above "Export".
    EXPECT_EQ(4, nInside);
    EXPECT_EQ(0, PLDB().ExportAllPlaylists(CWString(), false));
}

TEST_F(PlaylistOperationsTest, MergeReplacesCopiedListsAndRepointsPlaylistIDs)
{
    // This library: group "Rock" with "Live" and a list of the user's own, a recent list.
    CMediaFile* pHere1 = AddRecord();
    CMediaFile* pHere2 = AddRecord();
    const int nRock = Create(u"Rock", PLAYLIST_KIND_GROUP);
    const int nOldLive = MakePlaylist(u"Rock\\Live", {pHere1});
    const int nMine = MakePlaylist(u"Rock\\Mine", {pHere2});
    const int nRecent = Create(u"Recent", PLAYLIST_KIND_PLAYLIST, kPlaylistRecentlyImported);

    // The other library.
    fs::create_directories(HomePath() / "Other");
    auto pOther = std::make_unique<HVDB>(u"Other", CWString::FromUtf8((HomePath() / "Other").string() + "/"));
    pOther->SetMergeBuiltInFields(false);
    CPlaylistsExDB& other = *pOther->GetPLDB();
    // A seed other than the 7 of the fixture keeps the two libraries from drawing the same random
    // numbers.
    other.GetItems().SeedRandom(99);
    CMediaFile* apOther[3];
    for (CMediaFile*& pFile : apOther)
        pFile = pOther->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    Create(u"Rock", PLAYLIST_KIND_GROUP, 0, &other);
    // The fixed ID lets the search of "Mix" below refer to this playlist.
    const int nLive = Create(u"Rock\\Live", PLAYLIST_KIND_PLAYLIST, 111, &other);
    // Added backwards, so that keeping the list order can be told from sorting by key.
    for (int i : {2, 1, 0})
        other.AddFileToPlaylist(apOther[i], nLive, kPlaylistAppend, false, false);
    const int nSmart = Create(u"Mix", PLAYLIST_KIND_SMARTLIST, 0, &other);
    // 111 is the list "Live" and must be rewritten to its new ID here. 222 names no playlist that
    // was set up, so it is dropped from the search; the artist term stays as it is.
    other.GetPlaylistByID(nSmart)->SetProperty(u"Search", u"[Playlist ID]=111,222 [artist]=x");
    other.GetPlaylistByID(nSmart)->SetProperty(u"Notes", u"note");
    Create(u"Recent", PLAYLIST_KIND_PLAYLIST, kPlaylistRecentlyImported, &other);

    // Maps file keys of the other library to keys of this one; -1 marks a file that was not
    // copied. The list 2, 1, 0 thus becomes pHere2, nothing, pHere1.
    CHashMap<int, int> mapKeys;
    mapKeys.SetAt(apOther[0]->GetKey(), pHere1->GetKey());
    mapKeys.SetAt(apOther[1]->GetKey(), -1);
    mapKeys.SetAt(apOther[2]->GetKey(), pHere2->GetKey());
    CDynArray<int> anOut;
    EXPECT_EQ(1, PLDB().MergeFromLibrary(pOther.get(), mapKeys, anOut));

    // "Rock\Live" is replaced (a new ID), the group and the user's list in it stay.
    CRefPtr<CPlaylistEx> spLive = PLDB().GetPlaylistByPath(u"Rock\\Live");
    ASSERT_TRUE(spLive);
    EXPECT_NE(nOldLive, spLive->GetID());
    EXPECT_FALSE(PLDB().GetPlaylistByID(nOldLive));
    EXPECT_EQ(nRock, PLDB().GetPlaylistByPath(u"Rock")->GetID());
    EXPECT_TRUE(PLDB().GetPlaylistByID(nMine));
    // Files not copied here are left out; the others keep their order.
    EXPECT_EQ((std::vector<int>{pHere2->GetKey(), pHere1->GetKey()}), PlaylistKeys(spLive->GetID()));

    CRefPtr<CPlaylistEx> spMix = PLDB().GetPlaylistByPath(u"Mix");
    ASSERT_TRUE(spMix);
    EXPECT_EQ(CWString::FormatNew(u"[Playlist ID]=%d [artist]=x", spLive->GetID()),
              spMix->GetProperties().GetString(u"Search"));
    EXPECT_EQ(CWString(u"note"), spMix->GetProperties().GetString(u"Notes"));

    // Special lists are not copied, and this library's own stays.
    EXPECT_TRUE(PLDB().GetPlaylistByID(nRecent));

    // The group "Rock" is reported although it was there before, as the merge matched it by path.
    // The user's own list and the recent list are not reported.
    std::vector<int> anExpected = {nRock, spLive->GetID(), spMix->GetID()};
    std::sort(anExpected.begin(), anExpected.end());
    EXPECT_EQ(anExpected, SortedKeys(anOut));
    EXPECT_TRUE(PLDB().IsChanged());
}
