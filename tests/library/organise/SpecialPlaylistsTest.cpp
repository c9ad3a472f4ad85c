/*
 * Checks the playlists that live under fixed IDs: the smartlist templates, the creation of a
 * smartlist, and the recently imported and acquired lists with their trimming. The first fixture
 * pins the clock and lets a test load a product definition, whose options decide whether an
 * imported or acquired file lands in a list. Import dates are written relative to the pinned time,
 * so the age limits can be hit to the day. The second fixture runs the templates over a sample
 * library and compares the files found.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/StringMaps.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/organise/PlaylistTestSupport.h"
#include "library/search/SearchHelper.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/SearchLibrary.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"

namespace {

// Unix seconds. The fixture sets the clock to this value and import dates are counted back from
// it, so an age in days comes out exact whatever the real time is. The 64-bit type matters for the
// clock call below: 1750000000 * 1000000 would overflow a 32-bit int.
constexpr int64_t kNow = 1750000000;
constexpr int64_t kDay = 86400;

// A product definition of its own per test (the tools module is loaded afresh and dropped).
class SpecialPlaylistsTest : public CPlaylistTestBase {
protected:
    void SetUp() override
    {
        CPlaylistTestBase::SetUp();
        CToolsModule::ResetForTests();
        Clock().SetUnixTimeMicroseconds(kNow * 1000000);
        AddCommonFields();
        AddField(u"Date Imported", TypeTimestamp);
    }
    void TearDown() override
    {
        CToolsModule::ResetForTests();
        CloseSettingsRegistry();
        CPlaylistTestBase::TearDown();
    }

    // Wraps the given elements in a product definition root and loads them. The ASSERT macros only
    // leave this helper, so on a failed load the calling test is marked failed but runs on. A test
    // that needs a second definition resets the tools module first.
    void UseProduct(const std::u16string& strBody)
    {
        CProductInfo* pInfo = GetProductInfo(1);
        ASSERT_NE(nullptr, pInfo);
        ASSERT_TRUE(pInfo->LoadText(u"<ProductDefinition version=\"1\">" + strBody + u"</ProductDefinition>"));
    }

    std::vector<int> PlaylistKeys(int nID)
    {
        CMediaInfoArray files(&Db());
        PLDB().GetPlaylistFiles(nID, files);
        return ListKeys(files);
    }

    // A recent list of files imported the given days ago (oldest first), with their albums.
    std::vector<int> MakeRecentList(const std::vector<int64_t>& anDaysAgo, const std::vector<CWString>& astrAlbums)
    {
        const int nID = PLDB().CreatePlaylistByPath(u"Recent", PLAYLIST_KIND_PLAYLIST, 0, true, false,
                                                    CRefPtr<CPlaylistEx>(), kPlaylistRecentlyImported, false);
        EXPECT_EQ(kPlaylistRecentlyImported, nID);
        std::vector<int> anKeys;
        for (size_t i = 0; i < anDaysAgo.size(); ++i) {
            CMediaFile* pFile = AddRecord();
            // A negative age stores 0, which stands for no import date. Otherwise 31 days, for
            // example, gives 1750000000 - 31 * 86400 = 1747321600.
            pFile->SetInt64(u"Date Imported", anDaysAgo[i] < 0 ? 0 : kNow - anDaysAgo[i] * kDay, false);
            pFile->SetString(u"Album", i < astrAlbums.size() ? astrAlbums[i] : CWString(), false);
            PLDB().AddFileToPlaylist(pFile, nID, kPlaylistAppend, false, false);
            anKeys.push_back(pFile->GetKey());
        }
        return anKeys;
    }
};

} // namespace

TEST_F(SpecialPlaylistsTest, DefaultSmartlistsReplaceTheMapWithTheFortyTemplates)
{
    CStringToStringMap map;
    map.SetValue(u"Old entry", u"[artist]=x");
    // A template name with a foreign value: the check for the stock search below shows that
    // existing values are overwritten and not kept.
    map.SetValue(u"Audio -- All", u"changed");
    CPlaylistsExDB::GetDefaultSmartlists(map);
    EXPECT_EQ(40, map.GetCount());
    EXPECT_FALSE(map.Contains(u"Old entry"));
    EXPECT_EQ(CWString(u"[media type]=[audio]"), map.GetValue(u"Audio -- All"));
    EXPECT_TRUE(map.Contains(u"All Files (empty search)"));
    EXPECT_EQ(CWString(), map.GetValue(u"All Files (empty search)", u"missing"));
    EXPECT_EQ(CWString(u"[media type]=[audio] ~dup=[artist],[name] ~sort=[artist],[name]"),
              map.GetValue(u"Audio -- Task -- Possible duplicates"));
    EXPECT_EQ(CWString(u"[media type]=[image] ~sort=[Date] ~n=200"),
              map.GetValue(u"Handheld -- 200 Most recent photos"));
}

TEST_F(SpecialPlaylistsTest, CreateDefaultSmartlistCases)
{
    // A new list: its groups are made and it carries the ID, the search and the version.
    EXPECT_EQ(kPlaylistTopHits, PLDB().CreateDefaultSmartlist(u"Stock\\Top Hits", u"[rating]=5", kPlaylistTopHits));
    CRefPtr<CPlaylistEx> spList = PLDB().GetPlaylistByID(kPlaylistTopHits);
    ASSERT_TRUE(spList);
    EXPECT_EQ(PLAYLIST_KIND_SMARTLIST, spList->GetKind());
    EXPECT_EQ(CWString(u"Stock\\Top Hits"), PLDB().GetPlaylistPath(kPlaylistTopHits));
    EXPECT_EQ(CWString(u"[rating]=5"), spList->GetProperties().GetString(u"Search"));
    EXPECT_EQ(1, spList->GetProperties().GetInt(u"Default Smartlist Version"));
    EXPECT_EQ(1, CountNotifications(HVC_NOTIFY_PLAYLIST_CREATED, kPlaylistTopHits));

    // The ID exists at another path: the list stays where it is and takes the new search.
    EXPECT_EQ(kPlaylistTopHits, PLDB().CreateDefaultSmartlist(u"Elsewhere", u"[rating]=4", kPlaylistTopHits));
    EXPECT_EQ(CWString(u"Stock\\Top Hits"), PLDB().GetPlaylistPath(kPlaylistTopHits));
    // Read through the handle fetched before the second call, so the search was changed in the
    // existing list object and not in a replacement.
    EXPECT_EQ(CWString(u"[rating]=4"), spList->GetProperties().GetString(u"Search"));
    EXPECT_FALSE(PLDB().GetPlaylistByPath(u"Elsewhere"));

    // The group on the way is a plain playlist: nothing is made.
    PLDB().CreatePlaylistByPath(u"Plain", PLAYLIST_KIND_PLAYLIST, 0, true, false, CRefPtr<CPlaylistEx>(), 0, false);
    // Counted after the plain list is made, so that a group or smartlist left behind by the
    // refused call would show up as a difference.
    const int nCount = PLDB().GetItems().GetCount();
    EXPECT_EQ(0, PLDB().CreateDefaultSmartlist(u"Plain\\Purchased", u"x", kPlaylistPurchased));
    EXPECT_FALSE(PLDB().GetPlaylistByID(kPlaylistPurchased));
    EXPECT_EQ(nCount, PLDB().GetItems().GetCount());
}

TEST_F(SpecialPlaylistsTest, ImportedLibraryFilesGoToTheRecentListWhenTheProductAsks)
{
    struct SCase {
        const char16_t* szOptions;
        int nSourceKind;
        uint32_t nFrom;
        uint32_t nTo;
        bool bNoImportDate;
        bool bListed;
        const char* szWhy;
    };
    // Option 69 turns the listing of imports on; 70 belongs to the acquired files and has no
    // effect here. A file is listed when it belongs to the library itself and newly gains
    // kSavedInLibrary with its import date: the fifth case already has that flag and merely adds
    // kSavedCD, so nothing is listed.
    const SCase kCases[] = {
        {u"<Option id=\"69\" value=\"1\"/>", kSourceLibrary, kSavedTemporary, kSavedInLibrary, false, true, "imported"},
        {u"", kSourceLibrary, kSavedTemporary, kSavedInLibrary, false, false, "option 69 off"},
        {u"<Option id=\"69\" value=\"1\"/>", kSourceAggregate, kSavedTemporary, kSavedInLibrary, false, false,
         "not a file of the library itself"},
        {u"<Option id=\"69\" value=\"1\"/>", kSourceLibrary, kSavedTemporary, kSavedInLibrary, true, false,
         "import date suppressed"},
        {u"<Option id=\"69\" value=\"1\"/>", kSourceLibrary, kSavedInLibrary, kSavedInLibrary | kSavedCD, false, false,
         "already in the library"},
        {u"<Option id=\"70\" value=\"1\"/>", kSourceLibrary, kSavedTemporary, kSavedInLibrary, false, false,
         "only the acquired option"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Without a fresh tools module the options of the case before could still count, and
        // without deleting the list a file listed by the first case would make the later ones look
        // listed too.
        CToolsModule::ResetForTests();
        UseProduct(std::u16string(u"<Options>") + c.szOptions +
                   u"</Options><Texts><Text id=\"21\">Fresh</Text></Texts>");
        PLDB().DeletePlaylist(kPlaylistRecentlyImported);
        CMediaFile* pFile = FileMap().CreateFile(c.nSourceKind, c.nFrom);
        ASSERT_NE(nullptr, pFile);
        pFile->SetSavedFlags(c.nTo, true, c.bNoImportDate);
        CRefPtr<CPlaylistEx> spList = PLDB().GetPlaylistByID(kPlaylistRecentlyImported);
        EXPECT_EQ(c.bListed, bool(spList));
        if (spList && c.bListed) {
            EXPECT_EQ(CWString(u"Fresh"), PLDB().GetPlaylistPath(kPlaylistRecentlyImported));
            EXPECT_EQ(std::vector<int>{pFile->GetKey()}, PlaylistKeys(kPlaylistRecentlyImported));
        }
    }
}

TEST_F(SpecialPlaylistsTest, AcquiredFilesAreAppendedToTheirListWhenTheProductAsks)
{
    UseProduct(u"<Options><Option id=\"70\" value=\"1\"/></Options><Texts><Text id=\"23\">Ripped</Text></Texts>");
    CMediaFile* pFirst = AddRecord();
    CMediaFile* pSecond = AddRecord();
    // No list exists at this point: the first call creates it under the name from text 23 and the
    // second appends to it, which the ordered comparison below shows.
    PLDB().OnFileAcquired(pFirst);
    PLDB().OnFileAcquired(pSecond);
    EXPECT_EQ(CWString(u"Ripped"), PLDB().GetPlaylistPath(kPlaylistRecentlyAcquired));
    EXPECT_EQ((std::vector<int>{pFirst->GetKey(), pSecond->GetKey()}), PlaylistKeys(kPlaylistRecentlyAcquired));

    CToolsModule::ResetForTests();
    UseProduct(u"<Options/>");
    PLDB().OnFileAcquired(pFirst);
    EXPECT_EQ(2u, PlaylistKeys(kPlaylistRecentlyAcquired).size());
}

TEST_F(SpecialPlaylistsTest, TrimKeepsTheNewestFiftyAndAlbumsCompletedByAKeptFile)
{
    // 60 files, all ten days old; the ten oldest are candidates. Files 8 and 9 complete the
    // album of file 10, which stays; 7 is not of its album, and 6 follows a removed file.
    std::vector<CWString> astrAlbums(60, u"Album X");
    for (int i = 0; i < 10; ++i)
        astrAlbums[i] = CWString::FormatNew(u"Old %d", i);
    astrAlbums[8] = u"album x";
    astrAlbums[9] = u"ALBUM X";
    astrAlbums[6] = u"Old 7";
    // Ten days is older than the week that protects a file and younger than the thirty days after
    // which the whole list goes, so only the limit of fifty and the album rule are at work.
    const std::vector<int> anKeys = MakeRecentList(std::vector<int64_t>(60, 10), astrAlbums);
    PLDB().TrimRecentList(kPlaylistRecentlyImported, false);
    // Candidates are files 0 to 9. Seen back from file 10, 9 and 8 match "Album X" when case is
    // ignored and stay; 7 has another album and goes, and so does 6, whose album is shared with 7
    // alone. That leaves 60 - 8 = 52 files.
    std::vector<int> anExpected(anKeys.begin() + 8, anKeys.end());
    EXPECT_EQ(anExpected, PlaylistKeys(kPlaylistRecentlyImported));
}

TEST_F(SpecialPlaylistsTest, TrimKeepsFilesYoungerThanAWeekAndListsWithARecentFile)
{
    struct SCase {
        std::vector<int64_t> anDaysAgo; // oldest first; -1: no import date
        bool bDeleteNow;
        int nKept; // -1: the list is deleted
        const char* szWhy;
    };
    // Five more than the fifty that trimming keeps, so the list would shrink if age did not
    // protect the files.
    const std::vector<int64_t> anYoung(55, 6);
    // The age of the newest file decides about the whole list: more than 30 days deletes it,
    // exactly 30 does not. bDeleteNow deletes it even with files one day old.
    const SCase kCases[] = {
        {std::vector<int64_t>(3, 31), false, -1, "newest 31 days old"},
        {std::vector<int64_t>(3, 30), false, 3, "newest exactly 30 days old"},
        {std::vector<int64_t>(3, -1), false, -1, "no import dates count as a year"},
        {anYoung, false, 55, "every file younger than a week stays"},
        {std::vector<int64_t>(3, 1), true, -1, "delete now"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        PLDB().DeletePlaylist(kPlaylistRecentlyImported);
        MakeRecentList(c.anDaysAgo, {});
        PLDB().TrimRecentList(kPlaylistRecentlyImported, c.bDeleteNow);
        if (c.nKept < 0)
            EXPECT_FALSE(PLDB().GetPlaylistByID(kPlaylistRecentlyImported));
        else
            EXPECT_EQ(size_t(c.nKept), PlaylistKeys(kPlaylistRecentlyImported).size());
    }
}

TEST_F(SpecialPlaylistsTest, TrimLeavesOtherKindsAlone)
{
    // A smartlist under the recent ID must survive even with the delete-now flag, because trimming
    // passes over a list of this kind. The second call names an ID with no list and must not
    // create one.
    PLDB().CreateDefaultSmartlist(u"Recent", u"", kPlaylistRecentlyImported);
    PLDB().TrimRecentList(kPlaylistRecentlyImported, true);
    EXPECT_TRUE(PLDB().GetPlaylistByID(kPlaylistRecentlyImported));
    PLDB().TrimRecentList(kPlaylistRecentlyAcquired, true);
    EXPECT_FALSE(PLDB().GetPlaylistByID(kPlaylistRecentlyAcquired));
}

// Every template runs over a small library.
class DefaultSmartlistSearchTest : public CSearchLibraryTest {};

TEST_F(DefaultSmartlistSearchTest, EveryTemplateRunsAndSamplesSelectTheRightFiles)
{
    CStringToStringMap map;
    CPlaylistsExDB::GetDefaultSmartlists(map);
    for (const auto& node : map) {
        SCOPED_TRACE(node.m_key.ToUtf8());
        CMediaInfoArray result(&Db());
        GetSearchResults(&Db(), node.m_value, &result, false, nullptr, true, 1, nullptr);
        EXPECT_LE(result.GetCount(), kSearchRecordCount);
    }

    // In the sample library the files 0 to 39 are audio, and the expectations below take i % 6 as
    // the rating: 0 is unrated, and 4, 5, 10 and 11 are the first of the favorites.
    const auto Audio = [](int i) { return i < 40; };
    const std::vector<int> anMainVisual = {40, 41, 42, 43, 44, 47};
    struct SCase {
        const char16_t* szName;
        std::vector<int> anExpected;
    };
    const SCase kCases[] = {
        {u"All Files (empty search)", MainIndexes()},
        {u"Audio -- All", IndexesWhere(Audio)},
        {u"Audio -- Task -- Not rated", IndexesWhere([&](int i) { return Audio(i) && i % 6 == 0; })},
        {u"Audio -- Favorites -- All Favorites (4 and 5 rated)",
         IndexesWhere([&](int i) { return Audio(i) && i % 6 >= 4; })},
        {u"Image & Video -- All", anMainVisual},
        {u"Handheld -- 500 Photos (shuffled)", {47}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.szName).ToUtf8());
        std::vector<int> anFound = Search(map.GetValue(c.szName));
        std::sort(anFound.begin(), anFound.end());
        EXPECT_EQ(c.anExpected, anFound);
    }
    // Sorted templates: the most played first, the newest imports first.
    const std::vector<int> anPlayed = Search(map.GetValue(u"Audio -- Top Hits -- 100 most played"));
    // front() needs a filled vector, hence the ASSERT. The next check expects the highest play
    // count where i % 7 is 6, so a file such as 6, 13 or 20 may come first.
    ASSERT_EQ(40u, anPlayed.size());
    EXPECT_EQ(6, anPlayed.front() % 7);
    const std::vector<int> anImported = Search(map.GetValue(u"Audio -- Recently Imported -- Imported this week"));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6}), anImported);
}
