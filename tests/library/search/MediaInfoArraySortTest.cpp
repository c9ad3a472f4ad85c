/*
 * Tests sorting file lists by column values, first through CMediaInfoArraySort directly and then
 * through the list's own Sort and SortByText, which also choose a default order, put the disc
 * before the track, shuffle and keep a history. A typical test creates records, collects their
 * keys in creation order, sorts, and compares the resulting key sequence. To see whether a sort
 * computed its keys or read a stored order, tests use a column that counts its calls in the
 * fixture's m_nKeys. That column also advances the manual clock, so whether a sort counts as slow
 * depends on the number of keys and not on the machine.
 */
#include "library/search/MediaInfoArraySort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/FieldRef.h"
#include "library/search/KeyCache.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"

namespace fs = std::filesystem;

namespace {

// A field's value as sort key, counting how often a key is made; each key "takes" a
// millisecond of the manual clock, so long lists are slow enough to be stored.
class CCountingColumn final : public CFileColumn {
public:
    // Keeps plain pointers to the caller's counter and clock, so both must outlive the column and
    // its clones.
    CCountingColumn(HVDB* pDatabase, const CWString& strFieldName, int* pnCalls, CManualClock* pClock)
        : CFileColumn(pDatabase), m_pnCalls(pnCalls), m_pClock(pClock)
    {
        m_strName = strFieldName;
    }

    // A key without a record arrives as a null file and yields an empty text, but it is counted
    // and timed like any other.
    void GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry*, int) override
    {
        ++*m_pnCalls;
        m_pClock->Advance(1);
        strOut = pFile ? pFile->GetString(CFieldRef(m_strName)) : CWString();
    }
    // The name reported here ties a stored order to its field: a later write to that field drops
    // the order from the cache.
    bool GetDependencies(CWStringArray& aNames) override
    {
        aNames.Add(m_strName);
        return true;
    }
    CWString GetKindName() const override { return u"Counting"; }
    std::unique_ptr<CFileColumn> Clone() const override
    {
        // The clone gets the same counter and clock, so keys made by a copy of the column still
        // show up in the test's count.
        auto pClone = std::make_unique<CCountingColumn>(m_pDatabase, m_strName, m_pnCalls, m_pClock);
        CopyColumnTo(*pClone);
        return pClone;
    }

private:
    int* m_pnCalls;
    CManualClock* m_pClock;
};

class MediaInfoArraySortTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        AddField(u"Disc #", TypeInteger);
        AddField(u"Media Type");
        AddField(u"Date", TypeDate);
    }

    // A record with the values {field, value}; returns its key.
    int AddFile(std::initializer_list<std::pair<const char16_t*, const char16_t*>> values)
    {
        CMediaFile* pFile = AddRecord();
        // Writes without notification, which the tests that check notified edits do themselves
        // later.
        for (const auto& [pszField, pszValue] : values)
            pFile->SetString(CFieldRef(pszField), pszValue, false);
        return pFile->GetKey();
    }

    // Every file, in the order they were made (keys count up).
    CMediaInfoArray AllFiles()
    {
        // Serves only to collect the keys. The order in which the file map delivers them is not
        // relied on, so they are sorted and put into a new list.
        CMediaInfoArray mapOrder(&Db());
        CMediaInfoArray::FillFromFileMap(mapOrder, &FileMap(), kSavedInLibrary);
        std::vector<int> anKeys = ListKeys(mapOrder);
        std::sort(anKeys.begin(), anKeys.end());
        CMediaInfoArray list(&Db());
        for (const int nKey : anKeys)
            list.Append(nKey);
        return list;
    }

    // Takes a description such as "[Artist]-d,[Name]", where "-d" marks a descending column.
    std::unique_ptr<CSortInfo> ByText(const CWString& strSortText)
    {
        auto pSortInfo = std::make_unique<CSortInfo>(&Db());
        pSortInfo->SetFromString(strSortText);
        return pSortInfo;
    }

    // One counting column on the field.
    std::unique_ptr<CSortInfo> Counting(const CWString& strFieldName)
    {
        auto pSortInfo = std::make_unique<CSortInfo>(&Db());
        // The column counts into m_nKeys, which adds up over all sorts of a test. A test that
        // measures a second sort has to set it back to 0 first.
        pSortInfo->InsertColumn(-1, std::make_unique<CCountingColumn>(&Db(), strFieldName, &m_nKeys, &Clock()), false);
        return pSortInfo;
    }

    // The database's own cache, where a sort called with caching stores its order.
    CKeyCache& Cache() { return *Db().GetCache(kFileListSortCache); }
    bool CacheFileExists(const char* pszName) const
    {
        // Looks at the disk and not at the entries, so an order that is still being written may be
        // missing until FinishWrites has run.
        return fs::exists(fs::path((LibraryFolder() + u"Cache/File List Sort/").ToUtf8()) / pszName);
    }

    // Keys made by counting columns since the last reset.
    int m_nKeys = 0;
};

TEST_F(MediaInfoArraySortTest, OrdersByColumnsAndKeepsEqualFilesInTheirOrder)
{
    // Keys count up with creation, so each unsorted list reads a, b, c, d. Ties are judged against
    // that order.
    const int a = AddFile({{u"Artist", u"b"}, {u"Name", u"x"}, {u"Track #", u"10"}});
    const int b = AddFile({{u"Artist", u"a"}, {u"Name", u"y"}, {u"Track #", u"2"}});
    const int c = AddFile({{u"Artist", u"b"}, {u"Name", u"z"}, {u"Track #", u"2"}});
    const int d = AddFile({{u"Artist", u"a"}, {u"Name", u"x"}, {u"Track #", u"1"}});
    struct SCase {
        const char16_t* pszSort;
        std::vector<int> anExpected;
        const char* pszWhy;
    };
    // Descending is not the reverse of ascending. "[Artist]" gives b, d, a, c, whose reverse would
    // be c, a, d, b, while "[Artist]-d" has to give a, c, b, d because equal artists keep their
    // order in both directions.
    const SCase kCases[] = {
        {u"[Artist]", {b, d, a, c}, "equal artists keep their order"},
        {u"[Artist]-d", {a, c, b, d}, "descending, equal artists still in their order"},
        {u"[Artist],[Name]-d", {b, d, c, a}, "the second column breaks ties"},
        {u"[Track #],[Name]", {d, b, c, a}, "numbers by value: 2 before 10"},
        {u"[Name],[Artist]-d", {a, d, b, c}, "a descending second column"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        CMediaInfoArray list = AllFiles();
        list.SetCurrent(2);
        const int nCurrentKey = list.GetCurrentKey();
        // Passes false for the cache, so each order is really computed.
        CMediaInfoArraySort(&Db(), *ByText(c.pszSort)).Sort(list, false);
        EXPECT_EQ(c.anExpected, ListKeys(list));
        EXPECT_EQ(nCurrentKey, list.GetCurrentKey()) << "the current entry moves with its file";
    }
}

TEST_F(MediaInfoArraySortTest, ColumnsAfterTheSixthStillBreakTies)
{
    // The first seven fields hold the same text in all three records, which leaves the eighth
    // column to decide.
    const char16_t* const kFields[] = {u"F1", u"F2", u"F3", u"F4", u"F5", u"F6", u"F7", u"F8"};
    for (const char16_t* pszField : kFields)
        AddField(pszField);
    std::vector<int> anKeys;
    for (const char16_t* pszLast : {u"c", u"a", u"b"}) {
        CMediaFile* pFile = AddRecord();
        for (const char16_t* pszField : kFields)
            pFile->SetString(CFieldRef(pszField), u"same", false);
        pFile->SetString(CFieldRef(u"F8"), pszLast, false);
        anKeys.push_back(pFile->GetKey());
    }
    CMediaInfoArray list = AllFiles();
    CMediaInfoArraySort(&Db(), *ByText(u"F1,F2,F3,F4,F5,F6,F7,F8-d")).Sort(list, false);
    // F8 holds c, a, b in creation order. Descending gives c, b, a, which are the records 0, 2 and
    // 1.
    EXPECT_EQ((std::vector<int>{anKeys[0], anKeys[2], anKeys[1]}), ListKeys(list));
}

TEST_F(MediaInfoArraySortTest, EntryValuesAndFilesWithoutRecordSort)
{
    const int a = AddFile({{u"Artist", u"a"}});
    CMediaInfoArray list(&Db());
    list.Append(a);
    list.Append(9999); // no record: reads as empty
    list.Append(a);
    // The value belongs to the entry and not to the file. It is what tells the two entries of the
    // same file apart after the sort.
    list.SetFilePropertyAt(0, u"Pos", u"2");
    list.SetFilePropertyAt(2, u"Pos", u"1");
    CMediaInfoArraySort(&Db(), *ByText(u"[Artist]")).Sort(list, false);
    // Where the empty value goes is the string service's choice; the list keeps every entry.
    ASSERT_EQ(3, list.GetCount());
    // The empty value may come first or last, giving 9999, a, a or a, a, 9999. In both cases the
    // two entries of the file are neighbours, starting at index 1 or 0.
    const int nFirstA = list.GetKeyAt(0) == a ? 0 : 1;
    EXPECT_EQ(a, list.GetKeyAt(nFirstA + 1));
    EXPECT_EQ(CWString(u"2"), list.GetFilePropertyAt(nFirstA, u"Pos")) << "equal entries keep their order and values";
    EXPECT_EQ(CWString(u"1"), list.GetFilePropertyAt(nFirstA + 1, u"Pos"));
}

// A long list sorted slowly is stored; the same list sorted again reads the stored order
// without making a key.
TEST_F(MediaInfoArraySortTest, SecondSortOfALongListReadsTheStoredOrder)
{
    // At one millisecond per key, the first sort takes 50 seconds on the manual clock and no real
    // waiting.
    constexpr int kFiles = 50000;
    // 7919 shares no factor with 1000, so the products run through all thousand remainders in
    // mixed order, and each artist is given to 50 files. The largest product, 49999 * 7919, still
    // fits a 32-bit int.
    for (int i = 0; i < kFiles; ++i)
        AddRecord()->SetString(CFieldRef(u"Artist"), CWString::FormatNew(u"Artist %d", (i * 7919) % 1000), false);
    CMediaInfoArray list = AllFiles();
    // Set before the copies are made, because the current position is part of what a stored order
    // is matched by.
    list.SetCurrent(17);
    CMediaInfoArray first = list;
    CMediaInfoArraySort(&Db(), *Counting(u"Artist")).Sort(first, true);
    // The count equals the number of files, so a key is made once per file and then kept, not made
    // again for each comparison.
    EXPECT_EQ(kFiles, m_nKeys) << "one key per file";

    // The order may still be on its way to its file: the next sort waits for it.
    m_nKeys = 0;
    CMediaInfoArray second = list;
    CMediaInfoArraySort(&Db(), *Counting(u"Artist")).Sort(second, true);
    EXPECT_EQ(0, m_nKeys);
    EXPECT_EQ(ListKeys(first), ListKeys(second));
    EXPECT_EQ(first.GetCurrentKey(), second.GetCurrentKey());
    EXPECT_TRUE(CacheFileExists("Cache (1).dat"));

    // Another current position is another list.
    CMediaInfoArray third = list;
    // The files and their sequence are unchanged; only the current position moves from 17 to 18.
    // That is enough to miss the stored order, so all keys are made again and a second file is
    // written.
    third.SetCurrent(18);
    CMediaInfoArraySort(&Db(), *Counting(u"Artist")).Sort(third, true);
    EXPECT_EQ(kFiles, m_nKeys);
    // Nothing has read the second order yet, so its file may not be finished. The first file
    // needed no such wait, as the second sort had already read it.
    Cache().FinishWrites();
    EXPECT_TRUE(CacheFileExists("Cache (2).dat"));
}

TEST_F(MediaInfoArraySortTest, OnlyLongSlowSortsAreStored)
{
    struct SCase {
        int nFiles;
        bool bUseCache;
        bool bStored;
        const char* pszWhy;
    };
    // 33 files take 33 ms on the manual clock and pass both limits. 32 files take 32 ms, which is
    // still over 30, so there the number of files alone keeps the order from being stored.
    const SCase kCases[] = {
        {33, true, true, "over 32 files and over 30 ms"},
        {32, true, false, "32 files are sorted quickly enough anyway"},
        {33, false, false, "the caller did not ask"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        // Built from this case's files and not with AllFiles, because records of earlier cases
        // stay in the library and would raise the count.
        CMediaInfoArray list(&Db());
        for (int i = 0; i < c.nFiles; ++i)
            list.Append(AddFile({{u"Artist", u"same"}}));
        CMediaInfoArraySort(&Db(), *Counting(u"Artist")).Sort(list, c.bUseCache);
        EXPECT_EQ(c.bStored ? 1 : 0, Cache().GetEntryCount());
        // Empties the cache, so the next case counts from zero.
        Cache().InvalidateField(CWString());
    }
}

TEST_F(MediaInfoArraySortTest, AnEditOfADependencyForcesANewSort)
{
    struct SCase {
        const char16_t* pszField;
        const char16_t* pszValue;
        const char16_t* pszOldValue;
        bool bNotify;
        bool bSortsAgain;
        int nNewPosition;
    };
    // All files tie at "m", so an artist "a" moves the edited file to 0 and "z" moves it to 39,
    // the last place. The album is no dependency: the stored order is read and the file stays at
    // 5.
    const SCase kCases[] = {
        {u"Artist", u"a", u"m", true, true, 0},
        {u"Artist", u"z", u"m", false, true, 39},
        {u"Album", u"a", u"", true, false, 5},
    };
    // 40 files are enough for storing: more than 32 of them, and 40 ms for their keys.
    for (int i = 0; i < 40; ++i)
        AddFile({{u"Artist", u"m"}});
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.pszField).ToUtf8() + (c.bNotify ? " notified" : " silent"));
        CMediaInfoArray list = AllFiles();
        CMediaInfoArraySort(&Db(), *Counting(u"Artist")).Sort(list, true);
        CMediaFile* pEdited = list.GetFileAt(5);
        pEdited->SetString(CFieldRef(c.pszField), c.pszValue, c.bNotify);
        m_nKeys = 0;
        // The same list as before the first sort, so the stored order would be found here if the
        // edit had not dropped it.
        CMediaInfoArray again = AllFiles();
        CMediaInfoArraySort(&Db(), *Counting(u"Artist")).Sort(again, true);
        EXPECT_EQ(c.bSortsAgain, m_nKeys > 0);
        EXPECT_EQ(pEdited->GetKey(), again.GetKeyAt(c.nNewPosition));

        // Puts the old value back and clears the cache, so the next case again starts with 40
        // equal artists and nothing stored.
        pEdited->SetString(CFieldRef(c.pszField), c.pszOldValue, false);
        Cache().InvalidateField(CWString());
    }
}

TEST_F(MediaInfoArraySortTest, AnArtistEditForcesANewSortByAutoAlbumArtist)
{
    Fields().AddBuiltInFields(MergeEverything);
    for (int i = 0; i < 40; ++i)
        AddFile({{u"Artist", u"m"}, {u"Name", u"same"}});
    // The counting column ties every file (and takes the time); the calculated field decides.
    std::unique_ptr<CSortInfo> pSortInfo = Counting(u"Name");
    pSortInfo->AddFieldColumn(u"Album Artist (auto)", false);

    CMediaInfoArray list = AllFiles();
    CMediaInfoArraySort(&Db(), *pSortInfo).Sort(list, true);
    ASSERT_EQ(1, Cache().GetEntryCount());
    const int nMoved = list.GetKeyAt(3);
    // No column names Artist directly; the order depends on it through the calculated field. The
    // entry has to go all the same, or the next sort would read an outdated order.
    FileMap().GetFile(nMoved)->SetString(CFieldRef(u"Artist"), u"a", true);
    EXPECT_EQ(0, Cache().GetEntryCount());

    CMediaInfoArray again = AllFiles();
    CMediaInfoArraySort(&Db(), *pSortInfo).Sort(again, true);
    // All names are equal, so the calculated field decides, and "a" now comes before the "m" of
    // the other 39 files.
    EXPECT_EQ(nMoved, again.GetKeyAt(0));
}

// ---- The file list's own sort

class FileListSortTest : public MediaInfoArraySortTest {};

TEST_F(FileListSortTest, DefaultOrderFollowsTheMediaTypes)
{
    struct SCase {
        std::vector<const char16_t*> aTypes;
        const char* pszExpected;
    };
    // A list with a single media type gets that type's order. Any mixture falls back to the name,
    // even Image with Video, which would each sort by date on their own.
    const SCase kCases[] = {
        {{u"Audio", u"Audio"}, "[Album],[Disc #],[Track #],[Name]"},
        {{u"Image"}, "[Date],[Name]"},
        {{u"Video", u"Video"}, "[Date],[Name]"},
        {{u"Image", u"Video"}, "[Name]"},
        {{u"Audio", u"Data"}, "[Name]"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszExpected);
        CMediaInfoArray list(&Db());
        for (const char16_t* pszType : c.aTypes)
            list.Append(AddFile({{u"Media Type", pszType}}));
        list.Sort(*ByText(u"default"), false);
        // Stops the test here on null, since the next line reads through the pointer.
        ASSERT_NE(nullptr, list.GetSortInfo());
        EXPECT_EQ(c.pszExpected, list.GetSortInfo()->GetString().ToUtf8());
    }
}

TEST_F(FileListSortTest, DiscNumberGoesBeforeEveryTrackNumber)
{
    const int d2t1 = AddFile({{u"Disc #", u"2"}, {u"Track #", u"1"}});
    const int d1t5 = AddFile({{u"Disc #", u"1"}, {u"Track #", u"5"}});
    const int d1t2 = AddFile({{u"Disc #", u"1"}, {u"Track #", u"2"}});
    struct SCase {
        const char16_t* pszSort;
        const char* pszUsed;
        std::vector<int> anExpected;
    };
    // The disc column goes directly before the track and takes over its direction. One that is
    // already listed later is moved and loses its own, so "[Track #],[Disc #]-d" becomes "[Disc
    // #],[Track #]". An unknown field is left out; in the last case all names are empty, so the
    // files stay in creation order.
    const SCase kCases[] = {
        {u"[Track #]", "[Disc #],[Track #]", {d1t2, d1t5, d2t1}},
        {u"[Track #]-d", "[Disc #]-d,[Track #]-d", {d2t1, d1t5, d1t2}},
        {u"[Disc #],[Track #]", "[Disc #],[Track #]", {d1t2, d1t5, d2t1}},
        {u"[Track #],[Disc #]-d", "[Disc #],[Track #]", {d1t2, d1t5, d2t1}},
        {u"[Nonexistent],[Name]", "[Name]", {d2t1, d1t5, d1t2}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszUsed);
        CMediaInfoArray list = AllFiles();
        list.SortByText(c.pszSort, false);
        EXPECT_EQ(c.pszUsed, list.GetSortInfo()->GetString().ToUtf8());
        EXPECT_EQ(c.anExpected, ListKeys(list));
    }
}

TEST_F(FileListSortTest, ShuffleAndEmptyDescriptions)
{
    for (int i = 0; i < 50; ++i)
        AddFile({{u"Artist", i % 2 ? u"a" : u"b"}});
    CMediaInfoArray list = AllFiles();
    const std::vector<int> anKeys = ListKeys(list);

    // Kept to show that a description without a usable column does not even count as a change of
    // the list.
    const int nChanges = list.GetChangeCount();
    list.SortByText(u"[No Such Field]", false);
    EXPECT_EQ(anKeys, ListKeys(list)) << "no column: nothing happens";
    EXPECT_EQ(nullptr, list.GetSortInfo());
    EXPECT_EQ(nChanges, list.GetChangeCount());

    list.SortByText(u"random", false);
    std::vector<int> anShuffled = ListKeys(list);
    // With 50 entries, a shuffle that happens to return the original order is too unlikely to
    // matter.
    EXPECT_NE(anKeys, anShuffled);
    std::vector<int> anSorted = anKeys;
    std::sort(anSorted.begin(), anSorted.end());
    std::sort(anShuffled.begin(), anShuffled.end());
    // Equal after sorting both, so the shuffle neither lost nor doubled a key.
    EXPECT_EQ(anSorted, anShuffled);
    EXPECT_TRUE(list.GetSortHistory().IsEmpty());
}

TEST_F(FileListSortTest, SortKeepsHistoryKeyIndexAndCopies)
{
    // The zero-padded names "000" to "099" sort as text in the same order as their numbers, so
    // "[Name]-d" turns the list exactly around and the last key lands at 0.
    for (int i = 0; i < 100; ++i)
        AddFile({{u"Name", CWString::FormatNew(u"%03d", i).GetString()}});
    CMediaInfoArray list = AllFiles();
    const int nLastKey = list.GetKeyAt(99);
    EXPECT_EQ(99, list.FindKey(nLastKey)); // builds the key index of the long list

    const int nChanges = list.GetChangeCount();
    list.SortByText(u"[Name]-d", false);
    EXPECT_EQ(0, list.FindKey(nLastKey)) << "the key index follows the new order";
    EXPECT_GT(list.GetChangeCount(), nChanges);

    // With the "[Name]-d" above, these make eleven sorts but ten different orders, as "[Artist]"
    // comes twice. The history holds eight, so the two name orders, the oldest, drop out and
    // "[Album]" ends up last.
    const char16_t* const kOrders[] = {u"[Name]",   u"[Artist]", u"[Album]",      u"[Genre]",    u"[Track #]",
                                       u"[Disc #]", u"[Date]",   u"[Media Type]", u"[Filename]", u"[Artist]"};
    for (const char16_t* pszOrder : kOrders)
        list.SortByText(pszOrder, false);
    const CWStringArray& aHistory = list.GetSortHistory();
    ASSERT_EQ(8, aHistory.GetCount());
    EXPECT_EQ(list.GetSortInfo()->SaveToString(), aHistory[0]) << "the newest first";
    EXPECT_EQ(ByText(u"[Filename]")->SaveToString(), aHistory[1]) << "a repeated order moves to the front";
    EXPECT_EQ(ByText(u"[Album]")->SaveToString(), aHistory[7]);

    // Construction and assignment are checked separately. Each has to carry the sort description
    // over by content, and the copy must not share the original's object.
    CMediaInfoArray copy(list);
    ASSERT_NE(nullptr, copy.GetSortInfo());
    EXPECT_NE(list.GetSortInfo(), copy.GetSortInfo()) << "a copy of its own";
    EXPECT_EQ(list.GetSortInfo()->SaveToString(), copy.GetSortInfo()->SaveToString());
    CMediaInfoArray assigned(&Db());
    assigned = list;
    EXPECT_EQ(aHistory.Join(u"|"), assigned.GetSortHistory().Join(u"|"));
    EXPECT_EQ(list.GetSortInfo()->SaveToString(), assigned.GetSortInfo()->SaveToString());
}

} // namespace
