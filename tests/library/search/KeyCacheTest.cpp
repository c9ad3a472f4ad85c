/*
 * Tests the cache that maps a sort key to a numbered file holding a list order, both through its
 * entries and index and through the order files themselves. Most tests build a CKeyCache on the
 * fixture's database and one folder, add entries, and then either question that object or let it
 * go out of scope and open a second one on the same folder to see what the index kept. Entries and
 * data files are separate things, so the helper writes both. Time passes by moving the fixture's
 * clock, and no test has to wait.
 */
#include "library/search/KeyCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/expressions/FileColumn.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/ContainerFile.h"
#include "library/support/LibraryTest.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kSecondsPerDay = 86400;

CWStringArray KeyNames(std::initializer_list<const char16_t*> names)
{
    CWStringArray aNames;
    for (const char16_t* pszName : names)
        aNames.Add(pszName);
    return aNames;
}

class KeyCacheTest : public CLibraryTest {
protected:
    // Ends in a slash because the tests append file names directly to this string.
    CWString Folder() const { return LibraryFolder() + u"Cache/File List Sort/"; }
    fs::path FolderPath() const { return fs::path(Folder().ToUtf8()); }

    // An entry whose data file exists, as after a stored sort.
    CWString AddStored(CKeyCache& cache, const CWString& strKey, const CWStringArray* pNames)
    {
        // Add hands out a path but no file appears until SaveCachedOrder runs. The order {1, 0} is
        // a filler; tests that use this helper look at entries and files, not at the order inside.
        const CWString strPath = cache.Add(strKey, pNames);
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(strPath.IsNotEmpty());
        EXPECT_TRUE(SaveCachedOrder(strPath, {1, 0}));
        return strPath;
    }

    // Takes fractions of a day. The product is cut to whole seconds before it is scaled up, so 6.9
    // days becomes 596160 seconds, a little under the 604800 of seven days.
    void AdvanceDays(double dDays)
    {
        Clock().SetUnixTimeMicroseconds(Clock().GetUnixTimeMicroseconds() + int64_t(dDays * kSecondsPerDay) * 1000000);
    }
};

TEST_F(KeyCacheTest, KeysGetNumberedFilesAndStoringAKeyAgainReplacesIt)
{
    CKeyCache cache(&Db(), Folder());
    const CWStringArray aNames = KeyNames({u"Artist"});
    EXPECT_EQ(Folder() + u"Cache (1).dat", AddStored(cache, u"one", &aNames));
    EXPECT_EQ(Folder() + u"Cache (2).dat", AddStored(cache, u"two", &aNames));
    EXPECT_EQ(Folder() + u"Cache (2).dat", cache.Lookup(u"two"));
    EXPECT_TRUE(cache.Lookup(u"One").IsEmpty()) << "keys compare exactly";

    // The old file goes first, so its name is free again.
    EXPECT_EQ(Folder() + u"Cache (1).dat", AddStored(cache, u"one", &aNames));
    // Storing "one" again removed its old entry and appended a new one. It reuses file number 1
    // but now stands behind "two", so an entry's position says nothing about its file number.
    ASSERT_EQ(2, cache.GetEntryCount());
    EXPECT_EQ(CWString(u"two"), cache.GetEntry(0).strKey);
    EXPECT_EQ(CWString(u"one"), cache.GetEntry(1).strKey);
    EXPECT_EQ(Db().GetLibraryIdentity(), cache.GetEntry(1).strIdentity);
    // The clock counts microseconds and the expiry whole seconds. Exact equality works because the
    // clock does not move between the store and this line.
    EXPECT_EQ(Clock().GetUnixTimeMicroseconds() / 1000000 + kKeyCacheLifetimeSeconds, cache.GetEntry(1).nExpiry);

    // A data file that went missing is no hit.
    fs::remove(FolderPath() / "Cache (2).dat");
    EXPECT_TRUE(cache.Lookup(u"two").IsEmpty());
}

TEST_F(KeyCacheTest, AnOrderThatCannotNameItsFieldsIsNotStored)
{
    CKeyCache cache(&Db(), Folder());
    // One name with the marker is enough to refuse the whole order, even next to an ordinary
    // field. Add reports this with an empty path and leaves no entry behind.
    const CWStringArray aNames = KeyNames({u"Artist", u"~!% NOT CACHEABLE ~!%"});
    EXPECT_TRUE(cache.Add(u"key", &aNames).IsEmpty());
    EXPECT_EQ(0, cache.GetEntryCount());
}

// An order is written after StoreOrder returns: the next lookup still finds it, a library
// closed at once still has it on the next opening, and an entry dropped at once leaves no file.
TEST_F(KeyCacheTest, AnOrderWrittenAfterStoringIsFoundAndDroppedLikeAnyOther)
{
    const CWStringArray aNames = KeyNames({u"Artist"});
    // A long order makes it likely that writing is still under way when the next calls arrive. The
    // values run from 199999 down to 0, so applying it reverses a list of that length.
    std::vector<int> anLong(200000);
    for (size_t i = 0; i < anLong.size(); ++i)
        anLong[i] = int(anLong.size() - 1 - i);
    {
        CKeyCache cache(&Db(), Folder());
        ASSERT_TRUE(cache.StoreOrder(u"long", &aNames, anLong));
        ASSERT_TRUE(cache.StoreOrder(u"short", &aNames, {2, 0, 1}));
        EXPECT_EQ(Folder() + u"Cache (2).dat", cache.Lookup(u"short")) << "a name still being written is taken";
    }
    // The first cache was destroyed at the end of the block above. An entry without its data file
    // is pruned on opening, so finding "long" here shows that its file was complete by then.
    CKeyCache cache(&Db(), Folder());
    const CWString strPath = cache.Lookup(u"long");
    ASSERT_EQ(Folder() + u"Cache (1).dat", strPath);
    CMediaInfoArray list(&Db());
    for (int i = 0; i < int(anLong.size()); ++i)
        list.Append(i + 1);
    ASSERT_TRUE(LoadCachedOrder(list, strPath));
    // Key 200000 was appended at index 199999, the first value of the stored order.
    EXPECT_EQ(int(anLong.size()), list.GetKeyAt(0));

    ASSERT_TRUE(cache.StoreOrder(u"again", &aNames, anLong));
    cache.InvalidateField(u"Artist");
    // Waits for pending writes before the folder is listed; otherwise the file of "again" could
    // still turn up after the check.
    cache.FinishWrites();
    EXPECT_EQ(0, cache.GetEntryCount());
    std::vector<std::string> aFiles;
    for (const fs::directory_entry& file : fs::directory_iterator(FolderPath()))
        aFiles.push_back(file.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{"Index.dat"}, aFiles) << "no order file outlives its entry";
}

TEST_F(KeyCacheTest, InvalidateFieldDropsTheOrdersThatDependOnIt)
{
    struct SCase {
        const char16_t* pszField;
        std::vector<std::string> aKept;
        const char* pszWhy;
    };
    const SCase kCases[] = {
        {u"artist", {"album"}, "names compare ignoring case; the every-field entry always goes"},
        {u"Art", {"artist", "album"}, "whole names only"},
        {u"Genre", {"artist", "album"}, "no order depends on it"},
        {u"", {}, "an empty name drops every entry"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        // Must come before the cache is built, or it would read the index left by the previous
        // case.
        fs::remove_all(FolderPath());
        CKeyCache cache(&Db(), Folder());
        const CWStringArray aArtist = KeyNames({u"Name", u"Artist"});
        const CWStringArray aAlbum = KeyNames({u"Album"});
        AddStored(cache, u"artist", &aArtist);
        AddStored(cache, u"album", &aAlbum);
        // A null name list stands for an order that may depend on any field, so each name tried
        // here drops this entry. That is why no case lists it as kept.
        AddStored(cache, u"every field", nullptr);
        EXPECT_TRUE(cache.InvalidateField(c.pszField));
        std::vector<std::string> aKept;
        for (int i = 0; i < cache.GetEntryCount(); ++i)
            aKept.push_back(cache.GetEntry(i).strKey.ToUtf8());
        EXPECT_EQ(c.aKept, aKept);
        if (c.aKept.empty()) {
            EXPECT_FALSE(fs::exists(FolderPath() / "Cache (1).dat")) << "data files go with their entries";
        }
    }
}

TEST_F(KeyCacheTest, ValueWritesInvalidateWithAndWithoutNotification)
{
    AddCommonFields();
    CMediaFile* pFile = AddRecord();
    // Taken from the database and not built locally, because the value writes below have to reach
    // it without any call from the test.
    CKeyCache* pCache = Db().GetCache(kFileListSortCache);
    const CWStringArray aNames = KeyNames({u"Artist"});
    for (const bool bNotify : {false, true}) {
        SCOPED_TRACE(bNotify ? "notified" : "silent");
        AddStored(*pCache, u"key", &aNames);
        // The two passes write different values, "A2" and "B2" silently and then "A1" and "B1"
        // with notification, so each write is a real change.
        ASSERT_TRUE(pFile->SetString(CFieldRef(u"Album"), bNotify ? u"A1" : u"A2", bNotify));
        EXPECT_EQ(1, pCache->GetEntryCount()) << "another field";
        ASSERT_TRUE(pFile->SetString(CFieldRef(u"Artist"), bNotify ? u"B1" : u"B2", bNotify));
        EXPECT_EQ(0, pCache->GetEntryCount());
    }
}

TEST_F(KeyCacheTest, IndexRoundTripsAndOpeningPrunes)
{
    struct SCase {
        double dDaysLater;
        bool bDeleteFile;
        bool bKept;
        const char* pszWhy;
    };
    // The clock moves between closing the first cache and opening the second. At 6.9 days the
    // entry is kept and at exactly 7 it is gone, so the moment of expiry itself already counts as
    // expired.
    const SCase kCases[] = {
        {0, false, true, "a fresh entry stays, with what it stored"},
        {6.9, false, true, "within seven days"},
        {7, false, false, "expired at the seventh day"},
        {0, true, false, "its data file was deleted"},
    };
    const CWStringArray aNames = KeyNames({u"Artist", u"Album Artist (auto)"});
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        fs::remove_all(FolderPath());
        int64_t nExpiry = 0;
        {
            CKeyCache cache(&Db(), Folder());
            // The key holds a '|' to show that the index gives such a key back whole.
            AddStored(cache, u"key|1", &aNames);
            nExpiry = cache.GetEntry(0).nExpiry;
        }
        AdvanceDays(c.dDaysLater);
        if (c.bDeleteFile)
            fs::remove(FolderPath() / "Cache (1).dat");
        // Opening alone has to prune: the count is checked before any lookup or new entry.
        CKeyCache cache(&Db(), Folder());
        ASSERT_EQ(c.bKept ? 1 : 0, cache.GetEntryCount());
        if (!c.bKept) {
            EXPECT_FALSE(fs::exists(FolderPath() / "Cache (1).dat"));
            continue;
        }
        const CKeyCacheEntry& entry = cache.GetEntry(0);
        EXPECT_EQ(CWString(u"Cache (1).dat"), entry.strFileName);
        EXPECT_EQ(CWString(u"key|1"), entry.strKey);
        EXPECT_EQ(aNames.Join(u"|"), entry.aFieldNames.Join(u"|"));
        EXPECT_EQ(nExpiry, entry.nExpiry);
        EXPECT_EQ(kKeyCacheFormat, entry.nFormat);
        EXPECT_EQ(Folder() + u"Cache (1).dat", cache.Lookup(u"key|1"));
    }
}

TEST_F(KeyCacheTest, ExpiryBeyond2038SurvivesTheIndex)
{
    // 4102444800 seconds lie above 2147483647, the largest signed 32-bit value, so an expiry
    // narrowed to that size on its way through the index could not match below.
    Clock().SetUnixTimeMicroseconds(int64_t(4102444800) * 1000000); // 2100-01-01
    {
        CKeyCache cache(&Db(), Folder());
        AddStored(cache, u"key", nullptr);
    }
    CKeyCache cache(&Db(), Folder());
    ASSERT_EQ(1, cache.GetEntryCount());
    EXPECT_EQ(int64_t(4102444800) + kKeyCacheLifetimeSeconds, cache.GetEntry(0).nExpiry);
}

TEST_F(KeyCacheTest, AnotherLibraryIdentityPrunes)
{
    {
        CKeyCache cache(&Db(), Folder());
        AddStored(cache, u"key", nullptr);
    }
    Reopen(); // never saved: the library gets a new identity
    // The entry is fresh and its data file was written, which leaves the changed identity as the
    // reason for dropping it.
    CKeyCache cache(&Db(), Folder());
    EXPECT_EQ(0, cache.GetEntryCount());
    EXPECT_FALSE(fs::exists(FolderPath() / "Cache (1).dat"));
}

TEST_F(KeyCacheTest, DamagedIndexKeepsTheEntriesReadBeforeTheDamage)
{
    {
        CKeyCache cache(&Db(), Folder());
        AddStored(cache, u"one", nullptr);
        AddStored(cache, u"two", nullptr);
        AddStored(cache, u"three", nullptr);
    }
    const fs::path pathIndex = FolderPath() / "Index.dat";
    fs::resize_file(pathIndex, fs::file_size(pathIndex) - 6); // into the last entry's identity
    CKeyCache cache(&Db(), Folder());
    // Reading stops at the cut third entry. The two before it are complete and stay usable, so
    // damage at the end does not cost the whole index.
    ASSERT_EQ(2, cache.GetEntryCount());
    EXPECT_EQ(CWString(u"two"), cache.GetEntry(1).strKey);
}

TEST_F(KeyCacheTest, IndexNamesOutsideTheFolderAreIgnored)
{
    fs::create_directories(FolderPath());
    const fs::path pathOutside = HomePath() / "outside.dat";
    std::ofstream(pathOutside) << "precious";
    {
        // Writes an index by hand with one entry whose file name climbs two levels out of the
        // cache folder. It carries the current library identity, so a foreign identity cannot be
        // what gets it ignored.
        CMediaFileIOSave stream;
        stream.Load(Folder() + u"Index.dat");
        stream.WriteString(u"Cache Index");
        stream.WriteInt(1);
        stream.WriteInt(1);
        stream.WriteInt(1);
        stream.WriteString(u"../../outside.dat");
        stream.WriteString(u"key");
        stream.WriteString(u"");
        stream.WriteInt(0);
        stream.WriteInt(kKeyCacheFormat);
        stream.WriteString(Db().GetLibraryIdentity().View());
        ASSERT_TRUE(stream.Commit());
    }
    CKeyCache cache(&Db(), Folder());
    EXPECT_EQ(0, cache.GetEntryCount());
    EXPECT_TRUE(cache.Lookup(u"key").IsEmpty());
    // An empty name drops all entries along with their data files. Had the entry been accepted,
    // this call would reach for the file outside.
    cache.InvalidateField(CWString());
    EXPECT_TRUE(fs::exists(pathOutside));
}

TEST_F(KeyCacheTest, CachedOrderIsUsedOnlyWhenItFitsTheList)
{
    const CWString strPath = Folder() + u"Cache (1).dat";
    fs::create_directories(FolderPath());
    struct SCase {
        std::vector<int> anOrder;
        std::vector<int> anExpected;
        const char* pszWhy;
    };
    // Value i of an order is the old index of the entry that moves to place i: {2, 0, 1} turns 10,
    // 20, 30 into 30, 10, 20. In the refused cases the expected keys equal the original ones.
    const SCase kCases[] = {
        {{2, 0, 1}, {30, 10, 20}, "a permutation is applied"},
        {{2, 0}, {10, 20, 30}, "too short: entries would be lost"},
        {{2, 0, 0}, {10, 20, 30}, "an entry twice"},
        {{2, 0, 3}, {10, 20, 30}, "an index outside the list"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        CMediaInfoArray list(&Db());
        for (const int nKey : {10, 20, 30})
            list.Append(nKey);
        // Key 20 is current and key 10 carries a note. Both are looked up by key after loading,
        // since {2, 0, 1} moves them to positions 2 and 1.
        list.SetCurrent(1);
        list.SetFilePropertyAt(0, u"Note", u"first");
        ASSERT_TRUE(SaveCachedOrder(strPath, c.anOrder));
        const bool bApplied = c.anExpected != std::vector<int>{10, 20, 30};
        EXPECT_EQ(bApplied, LoadCachedOrder(list, strPath));
        EXPECT_EQ(c.anExpected, ListKeys(list));
        EXPECT_EQ(20, list.GetCurrentKey());
        EXPECT_EQ(CWString(u"first"), list.GetFilePropertyAt(list.FindKey(10), u"Note"));
    }

    // A file cut short anywhere (a write the system lost) is refused whole.
    ASSERT_TRUE(SaveCachedOrder(strPath, {1, 0}));
    const auto nFullSize = fs::file_size(FolderPath() / "Cache (1).dat");
    for (const auto nCut : {uintmax_t(1), uintmax_t(4), nFullSize / 2}) {
        SCOPED_TRACE(nCut);
        // Written anew in each round, because the previous round left the file shortened.
        ASSERT_TRUE(SaveCachedOrder(strPath, {1, 0}));
        fs::resize_file(FolderPath() / "Cache (1).dat", nFullSize - nCut);
        // Two entries match the length of the stored order, so a mismatch with the list cannot
        // explain the refusal.
        CMediaInfoArray list(&Db());
        list.Append(1);
        list.Append(2);
        EXPECT_FALSE(LoadCachedOrder(list, strPath));
        EXPECT_EQ((std::vector<int>{1, 2}), ListKeys(list));
    }

    CMediaInfoArray list(&Db());
    list.Append(1);
    list.Append(2);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load reads it.
    std::ofstream(strPath.ToUtf8(), std::ios::binary) << "not an order";
    EXPECT_FALSE(LoadCachedOrder(list, strPath));
    EXPECT_EQ((std::vector<int>{1, 2}), ListKeys(list));
}

} // namespace
