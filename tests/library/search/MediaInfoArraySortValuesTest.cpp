#include "library/search/MediaInfoArraySort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "library/expressions/FileColumn.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/FieldRef.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "system/tools/StringHelper.h"

namespace {

class MediaInfoArraySortValuesTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
    }

    // The order the columns give when every pair of files is compared directly.
    std::vector<int> ReferenceOrder(const CMediaInfoArray& list, const CWString& strSortText)
    {
        CSortInfo sortInfo(&Db());
        sortInfo.SetFromString(strSortText);
        sortInfo.BeginSort();
        std::vector<int> anKeys = ListKeys(list);
        CWString strA;
        CWString strB;
        const auto fnCompare = [&](int nKeyA, int nKeyB) {
            CMediaFile* pA = FileMap().GetFile(nKeyA);
            CMediaFile* pB = FileMap().GetFile(nKeyB);
            for (int i = 0; i < sortInfo.GetColumnCount(); ++i) {
                CFileColumn* pColumn = sortInfo.GetColumn(i);
                const bool bAscending = sortInfo.IsAscending(i);
                int nResult = 0;
                if (!pColumn->CompareFiles(pA, pB, bAscending, &nResult)) {
                    pColumn->GetSortText(strA, pA, nullptr, kColumnModeSort);
                    pColumn->GetSortText(strB, pB, nullptr, kColumnModeSort);
                    const int nKind = pColumn->GetValueKind() == 2 ? eValueKindNumber : eValueKindText;
                    nResult = strA == strB
                                  ? 0
                                  : GetStringHelper()->CompareSortKeys(strA.View(), strB.View(), nKind,
                                                                       bAscending ? eSortAscending : eSortDescending,
                                                                       -1);
                }
                if (nResult != 0)
                    return nResult < 0;
            }
            return false;
        };
        std::stable_sort(anKeys.begin(), anKeys.end(), fnCompare);
        sortInfo.EndSort();
        return anKeys;
    }

    // The order the sort gives a copy of the list.
    std::vector<int> SortedOrder(const CMediaInfoArray& list, const CWString& strSortText)
    {
        CSortInfo sortInfo(&Db());
        sortInfo.SetFromString(strSortText);
        CMediaInfoArray sorted = list;
        CMediaInfoArraySort(&Db(), sortInfo).Sort(sorted, false);
        return ListKeys(sorted);
    }
};

// Files compare by the rank of their value; the order must be the one that comparing the
// files' values pair by pair gives, with mixed numbers and texts, empty values, letter case,
// articles, many duplicates and descending columns.
TEST_F(MediaInfoArraySortValuesTest, RankedValuesOrderLikeDirectComparisons)
{
    const char16_t* const kArtists[] = {u"abc", u"ABC", u"The abc", u"", u"b", u"Zed", u"a10", u"a9"};
    const char16_t* const kTracks[] = {u"", u"0", u"2", u"10", u"x", u"1.5", u"02"};
    for (int i = 0; i < 300; ++i) {
        CMediaFile* pFile = AddRecord();
        pFile->SetString(CFieldRef(u"Artist"), kArtists[(i * 7) % 8], false);
        pFile->SetString(CFieldRef(u"Track #"), kTracks[(i * 5) % 7], false);
        pFile->SetString(CFieldRef(u"Name"), CWString::FormatNew(u"n%d", (i * 13) % 17), false);
    }
    CMediaInfoArray all(&Db());
    CMediaInfoArray::FillFromFileMap(all, &FileMap(), kSavedInLibrary);
    for (const char16_t* pszSort :
         {u"[Track #],[Artist]-d,[Name]", u"[Artist],[Track #]-d", u"[Name]-d,[Track #],[Artist]"}) {
        SCOPED_TRACE(CWString(pszSort).ToUtf8());
        CSortInfo sortInfo(&Db());
        sortInfo.SetFromString(pszSort);
        CMediaInfoArray list = all;
        CMediaInfoArraySort(&Db(), sortInfo).Sort(list, false);
        EXPECT_EQ(ReferenceOrder(all, pszSort), ListKeys(list));
    }
}

// Values are ordered by sort keys made once per value; under every options word the order
// must stay the one direct comparisons give, for texts, numbers (with texts among them), disc
// numbers, descending columns and columns past the sixth.
TEST_F(MediaInfoArraySortValuesTest, KeyedValuesOrderLikeDirectComparisonsUnderEveryOptionsWord)
{
    AddField(u"Disc #", TypeInteger);
    const char16_t* const kArtists[] = {u"The Beatles", u"beatles", u"\u00c9cole", u"ecole", u"",
                                        u"Item 10",     u"item 9",  u"An Apple",   u"ABBA",  u"abba"};
    const char16_t* const kTracks[] = {u"", u"0", u"2", u"10", u"x", u"1.5", u"02", u"-3"};
    const char16_t* const kDiscs[] = {u"", u"1", u"2", u"0"};
    for (int i = 0; i < 400; ++i) {
        CMediaFile* pFile = AddRecord();
        pFile->SetString(CFieldRef(u"Artist"), kArtists[(i * 7) % 10], false);
        pFile->SetString(CFieldRef(u"Track #"), kTracks[(i * 5) % 8], false);
        pFile->SetString(CFieldRef(u"Disc #"), kDiscs[(i * 3) % 4], false);
        pFile->SetString(CFieldRef(u"Name"), CWString::FormatNew(u"n%d", (i * 13) % 3), false);
        pFile->SetString(CFieldRef(u"Genre"), i % 2 ? u"Rock" : u"rock", false);
        pFile->SetString(CFieldRef(u"Album"), CWString::FormatNew(u"Album %d", i % 11), false);
    }
    CMediaInfoArray all(&Db());
    CMediaInfoArray::FillFromFileMap(all, &FileMap(), kSavedInLibrary);
    CStringHelper* pStrings = GetStringHelper();
    const int nSavedOptions = pStrings->GetOptions(0);
    for (const int nOptions : {0, kStringIgnoreCase | kStringNumbersByValue, kStringIgnoreArticles | kStringEmptyLast,
                               kStringIgnoreCase | kStringNumbersByValue | kStringIgnoreArticles | kStringEmptyLast}) {
        pStrings->SetOptions(0, nOptions);
        for (const char16_t* pszSort :
             {u"[Artist],[Track #]-d", u"[Disc #]-d,[Track #],[Artist]-d",
              u"[Genre],[Name],[Disc #],[Genre]-d,[Name]-d,[Disc #]-d,[Artist]", u"[Track #],[Genre]-d,[Album]-d"}) {
            SCOPED_TRACE(::testing::Message() << CWString(pszSort).ToUtf8() << "; options " << nOptions);
            EXPECT_EQ(ReferenceOrder(all, pszSort), SortedOrder(all, pszSort));
        }
    }
    pStrings->SetOptions(0, nSavedOptions);
}

// Long lists take the paths short ones skip: keys made on several threads, several columns
// ordered in one pass where their values must tie, and runs sorted by radix.
TEST_F(MediaInfoArraySortValuesTest, LongListsOrderLikeDirectComparisons)
{
    const char16_t* const kTracks[] = {u"", u"1", u"2", u"10", u"x", u"02", u"7", u"3"};
    for (int i = 0; i < 6000; ++i) {
        CMediaFile* pFile = AddRecord();
        const int nArtist = (i * 37) % 2500;
        pFile->SetString(CFieldRef(u"Artist"),
                         CWString::FormatNew(nArtist % 3 ? u"Artist %d" : u"the artist %d", nArtist), false);
        pFile->SetString(CFieldRef(u"Track #"), kTracks[(i * 5) % 8], false);
        pFile->SetString(CFieldRef(u"Genre"), i % 3 ? u"Rock" : u"Jazz", false);
    }
    CMediaInfoArray all(&Db());
    CMediaInfoArray::FillFromFileMap(all, &FileMap(), kSavedInLibrary);
    for (const char16_t* pszSort : {u"[Track #],[Genre]-d,[Artist]", u"[Artist]-d,[Track #]"}) {
        SCOPED_TRACE(CWString(pszSort).ToUtf8());
        EXPECT_EQ(ReferenceOrder(all, pszSort), SortedOrder(all, pszSort));
    }
}

// A list long enough to be read in stretches on several threads: values met again in other
// stretches, the stores as a load leaves them (one value blob per distinct value) and as edits
// after the load leave them (a blob per record), in the files' own order and in one far from
// it, all in the order direct comparisons give.
TEST_F(MediaInfoArraySortValuesTest, ListsReadOnSeveralThreadsOrderLikeDirectComparisons)
{
    constexpr int kStretchedFiles = 40000;
    for (int i = 0; i < kStretchedFiles; ++i) {
        CMediaFile* pFile = AddRecord();
        pFile->SetString(CFieldRef(u"Album"), CWString::FormatNew(u"Album %d", (i * 7919) % 301), false);
        pFile->SetString(CFieldRef(u"Name"), CWString::FormatNew(u"Song %d", (i * 31) % 9973), false);
    }
    ASSERT_TRUE(Db().Save(false, true));
    Reopen();
    ASSERT_TRUE(Db().Load());
    CMediaInfoArray all(&Db());
    CMediaInfoArray::FillFromFileMap(all, &FileMap(), kSavedInLibrary);
    ASSERT_EQ(all.GetCount(), kStretchedFiles);
    // Edits after the load: every third record's album gets a blob of its own.
    const std::vector<int> anKeys = ListKeys(all);
    for (size_t i = 0; i < anKeys.size(); i += 3)
        FileMap().GetFile(anKeys[i])->SetString(CFieldRef(u"Album"), CWString::FormatNew(u"Album %d", int(i % 17)),
                                                false);
    // The same files in an order far from their rows, as a list sorted before holds them.
    CMediaInfoArray shuffled = all;
    std::vector<int> anShuffle(anKeys.size());
    for (size_t i = 0; i < anShuffle.size(); ++i)
        anShuffle[i] = int((i * 7717) % anShuffle.size());
    shuffled.ReorderEntries(anShuffle);
    for (const char16_t* pszSort : {u"[Album],[Name]-d", u"[Name],[Album]"}) {
        SCOPED_TRACE(CWString(pszSort).ToUtf8());
        EXPECT_EQ(ReferenceOrder(all, pszSort), SortedOrder(all, pszSort));
        EXPECT_EQ(ReferenceOrder(shuffled, pszSort), SortedOrder(shuffled, pszSort));
    }
}

} // namespace
