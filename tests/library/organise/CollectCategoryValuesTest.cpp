// Collecting the values of a category over a list of files: distinct field values, groups,
// folders, custom lists, the pane filter, the position's conditions and the "All" row.

#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/CategoryValues.h"
#include "library/organise/CollectCategoryValues.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFileMap.h"
#include "library/storage/ValueHandlers.h"
#include "library/support/LibraryTest.h"
#include "platform/base/ThreadId.h"

namespace {

// Name -> {count, flags without the count}.
using CValueSummary = std::map<std::string, std::pair<uint32_t, uint32_t>>;

// Indexed by name, so the order of the values is lost, and of two values with the same name the
// later one replaces the earlier. Tests that care about order or duplicates must look at the array
// itself.
CValueSummary Summarise(const CBrowserCategoryValueArray& aValues)
{
    CValueSummary summary;
    for (const CBrowserCategoryValue* pValue : aValues)
        summary[pValue->GetName().ToUtf8()] = {pValue->GetCount(), pValue->m_nFlags & ~kValueCountMask};
    return summary;
}

CWStringArray MakeArray(std::initializer_list<const char16_t*> aTexts)
{
    CWStringArray aOut;
    for (const char16_t* pszText : aTexts)
        aOut.Add(pszText);
    return aOut;
}

// The counterpart of Summarise for checks on order: it keeps the sequence and any repeated names.
std::vector<std::string> Names(const CBrowserCategoryValueArray& aValues)
{
    std::vector<std::string> aOut;
    for (const CBrowserCategoryValue* pValue : aValues)
        aOut.push_back(pValue->GetName().ToUtf8());
    return aOut;
}

class CCollectValuesTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        AddField(u"Year", TypeInteger);
    }

    // One record per value of the field; the list holds them in order.
    CMediaInfoArray FilesWith(const CWString& strField, const std::vector<const char16_t*>& aValues)
    {
        CMediaInfoArray files(&Db());
        for (const char16_t* pszValue : aValues) {
            // The records stay in the library after the list is gone. A test can therefore add
            // records that it leaves out of the list given to CollectValues.
            CMediaFile* pFile = AddRecord();
            pFile->SetString(strField, pszValue, false);
            files.Append(pFile->GetKey());
        }
        return files;
    }

    // Collects without keeping files and without an "All" row, but sorted. The check inside is an
    // EXPECT because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    CValueSummary Collect(CBrowserCategory& category, const CMediaInfoArray& files,
                          const CWString& strFilter = CWString())
    {
        CBrowserCategoryValueArray aValues;
        EXPECT_TRUE(CollectValues(category, aValues, files, false, kNoAllRow, strFilter, true));
        return Summarise(aValues);
    }
};

TEST_F(CCollectValuesTest, DistinctTextValuesIgnoreCaseAndTakeTheFirstForm)
{
    CBrowserCategory category(&Db(), BROWSER_CATEGORY_FIELD, u"Genre", u"", false, 3);
    // Three spellings of one genre, one other genre and an empty value give three entries from
    // five files. "Rock" is the first spelling in list order and becomes the name of the merged
    // value.
    const CMediaInfoArray files = FilesWith(u"Genre", {u"Rock", u"Pop", u"rock", u"ROCK", u""});
    CBrowserCategoryValueArray aValues;
    ASSERT_TRUE(CollectValues(category, aValues, files, true, kNoAllRow, CWString(), true));
    // Sorted by name; the no-value entry last.
    EXPECT_EQ(Names(aValues), std::vector<std::string>({"Pop", "Rock", ""}));
    EXPECT_EQ(aValues.GetAt(1)->GetCount(), 3u);
    // Compares the whole word: the no-value mark together with a count of 1 for the single file
    // with an empty genre.
    EXPECT_EQ(aValues.GetAt(2)->m_nFlags, kValueNoValue | 1);
    ASSERT_NE(aValues.GetAt(1)->m_pFiles, nullptr);
    // The merged value lists its files from all three spellings, in the order of the given list.
    EXPECT_EQ(ListKeys(*aValues.GetAt(1)->m_pFiles),
              std::vector<int>({files.GetKeyAt(0), files.GetKeyAt(2), files.GetKeyAt(3)}));
    for (const CBrowserCategoryValue* pValue : aValues)
        EXPECT_EQ(pValue->m_nOwner, 0u);
}

TEST_F(CCollectValuesTest, PredefinedValuesWithoutFilesAreNeverListed)
{
    CLibraryField* pMood = AddField(u"Mood", TypeList);
    // The field is a list, so "Sad;Happy" counts for two values. "Happy" therefore gets 2 from two
    // files, and the counts add up to more than the number of files.
    const CMediaInfoArray files = FilesWith(u"Mood", {u"Happy", u"Sad;Happy"});
    // "Calm" is an accepted value that no file has. It must not turn up with a count of 0.
    pMood->m_strAcceptableValues = u"Happy;Sad;Calm";
    CBrowserCategory category(&Db(), BROWSER_CATEGORY_FIELD, u"Mood", u"", false, 3);
    EXPECT_EQ(Collect(category, files), CValueSummary({{"Happy", {2, 0}}, {"Sad", {1, 0}}}));
}

TEST_F(CCollectValuesTest, FormulaResultsAreValues)
{
    const CMediaInfoArray files = FilesWith(u"Artist", {u"Abba", u"Beck", u"abc"});
    CBrowserCategory category(&Db(), BROWSER_CATEGORY_FORMULA, u"Left([Artist],1)", u"Initials", false, 3);
    // The first letters are "A", "B" and "a". Results of a formula merge regardless of case just
    // as field values do, so "A" counts 2 under its first spelling.
    EXPECT_EQ(Collect(category, files), CValueSummary({{"A", {2, 0}}, {"B", {1, 0}}}));
}

TEST_F(CCollectValuesTest, LetterAndNumberGroups)
{
    const CMediaInfoArray artists = FilesWith(u"Artist", {u"ABBA", u"Beck", u"Cher", u"Dido", u"2Pac", u"!!!"});
    // Groups of three letters run from A: ABBA, Beck and Cher fall into "A-C" and Dido into "D-F".
    // "2Pac" goes to the common digit group, and "!!!", which begins with neither letter nor
    // digit, goes to the group for others.
    CBrowserCategory byThree(&Db(), BROWSER_CATEGORY_FIELD, u"Artist", u"", true, 3);
    ASSERT_TRUE(byThree.GetGrouping());
    EXPECT_EQ(Collect(byThree, artists), CValueSummary({{"A-C", {3, 0}},
                                                        {"D-F", {1, 0}},
                                                        {"0-9", {1, 0}},
                                                        {byThree.GetOthersLabel().ToUtf8(), {1, kValueOthersGroup}}}));
    // With a group size of 1 a digit stands for itself, so "2Pac" is found under "2" and not under
    // "0-9".
    CBrowserCategory byOne(&Db(), BROWSER_CATEGORY_FIELD, u"Artist", u"", true, 1);
    EXPECT_EQ(Collect(byOne, artists).count("2"), 1u);

    const CMediaInfoArray years = FilesWith(u"Year", {u"1999", u"1990", u"2001"});
    // Year is an integer field, so the groups are ranges of numbers: 1999 and 1990 both fall into
    // 1990-1999, and 2001 into 2000-2009.
    CBrowserCategory byTen(&Db(), BROWSER_CATEGORY_FIELD, u"Year", u"", true, 10);
    ASSERT_TRUE(byTen.GetGrouping());
    EXPECT_EQ(Collect(byTen, years), CValueSummary({{"1990-1999", {2, 0}}, {"2000-2009", {1, 0}}}));
}

TEST_F(CCollectValuesTest, GroupLabels)
{
    CBrowserCategory category(&Db(), BROWSER_CATEGORY_FIELD, u"Artist", u"", true, 3);
    // The labels have to be up to date before the table is built, since some of its expected texts
    // are read from the category.
    category.RefreshLabels();
    struct SCase {
        const char16_t* m_pszText;
        int m_nSize;
        bool m_bNumbers;
        CWString m_strExpected;
        uint32_t m_nClass;
    };
    // The last letter group is short: 26 letters make eight groups of three and leave "Y-Z". The
    // accented letter is not folded to E and lands with the others. 1999 in steps of 10 starts at
    // 1999 - 9 = 1990, while a step of 1 gives the plain number. A number 0 takes the label for
    // unassigned values but sets no class. "12a" is no number, so it is grouped by its first
    // character instead.
    const std::vector<SCase> aCases = {
        {u"", 3, false, u"", 0},
        {u"yes", 3, false, u"Y-Z", 0},
        {u"zed", 3, false, u"Y-Z", 0},
        {u"abba", 1, false, u"A", 0},
        {u"7 Seconds", 3, false, u"0-9", 0},
        {u"\u00c9dith", 3, false, category.GetOthersLabel(), kValueOthersGroup},
        {u"1999", 10, true, u"1990-1999", 0},
        {u"1999", 1, true, u"1999", 0},
        {u"0", 10, true, category.GetUnassignedLabel(), 0},
        {u"12a", 10, true, u"0-9", 0},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(CWString(test.m_pszText).ToUtf8());
        // Reset for each case because GroupLabel reports through it. A class left over from the
        // case before could otherwise pass for this one's result.
        uint32_t nClass = 0;
        EXPECT_EQ(GroupLabel(category, test.m_pszText, test.m_nSize, test.m_bNumbers, nClass), test.m_strExpected);
        EXPECT_EQ(nClass, test.m_nClass);
    }
}

TEST_F(CCollectValuesTest, LocationsBelowARoot)
{
    // One file directly in the root, two in one folder below it, one two levels down, and two
    // outside the root, one of them in a folder that differs from it by case alone.
    const CMediaInfoArray files = FilesWith(u"Filename",
                                            {u"/music/a.mp3", u"/music/Live/b.mp3", u"/music/Live/c.mp3",
                                             u"/music/Studio/2001/d.mp3", u"/other/e.mp3", u"/Music/f.mp3"});
    CBrowserCategory category(&Db(), BROWSER_CATEGORY_LOCATION, u"", u"/music/", false, 3);
    category.RefreshLabels();
    // The label serves as a key in the expected maps, so it is read after RefreshLabels and not
    // written out as a fixed text.
    const std::string strThisFolder = category.GetThisFolderLabel().ToUtf8();
    // "/Music/" is another folder: file names are case-sensitive.
    EXPECT_EQ(Collect(category, files), CValueSummary({{strThisFolder, {1, kValueThisFolder}},
                                                       {"Live", {2, 0}},
                                                       {"Studio", {1, kValueHasSubLevels}},
                                                       {"", {2, kValueNoValue}}}));

    // Below the root, files elsewhere are not listed at all.
    category.SetBasePath(u"/music/Studio/", true);
    EXPECT_EQ(Collect(category, files), CValueSummary({{"2001", {1, 0}}}));
    // With false the base path is taken below the root, so "Studio/2001/" means
    // /music/Studio/2001/. The call before passed true along with the full path. At this level the
    // single file lies directly in the folder, and it is counted under the label for the folder
    // itself.
    category.SetBasePath(u"Studio/2001/", false);
    EXPECT_EQ(Collect(category, files), CValueSummary({{strThisFolder, {1, kValueThisFolder}}}));

    // Value names are one value ignoring case, as the search selects them.
    CBrowserCategory top(&Db(), BROWSER_CATEGORY_LOCATION, u"", u"", false, 3);
    // Without a root the names keep their leading '/'. "/music" and "/Music" are two folders but
    // one value here: 4 files and 1 file make 5. "/other" has no sub-levels because its file lies
    // directly in it.
    EXPECT_EQ(Collect(top, files), CValueSummary({{"/music", {5, kValueHasSubLevels}}, {"/other", {1, 0}}}));
}

TEST_F(CCollectValuesTest, LocationsReadStoredNamesAsTheirTexts)
{
    // Name, folders and file names that a stored name escapes against the record's own
    // Artist, Album, Name and Track #, some of them holding a '/'.
    struct SRecord {
        const char16_t* m_pszFilename;
        const char16_t* m_pszArtist;
        const char16_t* m_pszAlbum;
        const char16_t* m_pszName;
        int m_nTrack;
    };
    // Paths are split at each '/', whatever the fields say. "AC/DC Live" is one name, yet its path
    // has a folder "AC" with a file "DC Live.mp3", and the artist "X/Y" gives a folder "X" with
    // "Y" inside. The table also holds folders that differ by case alone, an empty file name and a
    // file directly in /music/.
    const SRecord kRecords[] = {
        {u"/music/Ann/Blue/01 Intro.mp3", u"Ann", u"Blue", u"Intro", 1},
        {u"/audio/Ann/Blue/02 Rain.mp3", u"Ann", u"Blue", u"Rain", 2},
        {u"/music/Bob/AC/DC Live.mp3", u"Bob", u"", u"AC/DC Live", 3},
        {u"/music/ann/Red/03 Sun.mp3", u"ann", u"Red", u"Sun", 3},
        {u"/Music/Bob/Solo.mp3", u"Bob", u"", u"Solo", 0},
        {u"", u"Ann", u"Blue", u"Nameless", 0},
        {u"/music/X/Y/Song.mp3", u"X/Y", u"", u"Song", 0},
        {u"/music/Bob/Solo.mp3", u"Bob", u"", u"Solo", 0},
        {u"/music/Ann/Blue/04 Rain.mp3", u"Ann", u"Blue", u"Rain", 4},
        {u"/music/Red.mp3", u"Cy", u"Red", u"Red", 0},
    };
    CMediaInfoArray files(&Db());
    for (const SRecord& record : kRecords) {
        CMediaFile* pFile = AddRecord();
        pFile->SetString(u"Artist", record.m_pszArtist, false);
        pFile->SetString(u"Album", record.m_pszAlbum, false);
        pFile->SetString(u"Name", record.m_pszName, false);
        // A track number of 0 in the table means that the record gets no Track # at all.
        if (record.m_nTrack > 0)
            pFile->SetInt64(u"Track #", record.m_nTrack, false);
        pFile->SetString(u"Filename", record.m_pszFilename, false);
        files.Append(pFile->GetKey());
    }
    files.Append(987654); // a key the library has no record for

    struct SCase {
        const char16_t* m_pszRoot;
        const char16_t* m_pszBase; // below the root
        CValueSummary m_expected;
    };
    // This category exists just to supply the label that the expected maps below use as a key.
    CBrowserCategory labels(&Db(), BROWSER_CATEGORY_LOCATION, u"", u"/music/", false, 3);
    labels.RefreshLabels();
    const std::string strThisFolder = labels.GetThisFolderLabel().ToUtf8();
    // Below /music/ the eleven entries split into 3 + 2 + 1 + 1 + 4. The four without a value are
    // the /audio/ file, the /Music/ file, the empty name and the unknown key. "Ann" counts 3
    // because the folder "ann" joins it, but one level down "Ann/" finds just the 2 files in Blue:
    // a base path respects case. Without a root, the empty name and the unknown key are left out
    // altogether.
    const SCase kCases[] = {
        {u"/music/",
         u"",
         {{"Ann", {3, kValueHasSubLevels}},
          {"Bob", {2, kValueHasSubLevels}},
          {"X", {1, kValueHasSubLevels}},
          {strThisFolder, {1, kValueThisFolder}},
          {"", {4, kValueNoValue}}}},
        {u"/music/", u"Bob/", {{"AC", {1, 0}}, {strThisFolder, {1, kValueThisFolder}}}},
        {u"/music/", u"Ann/", {{"Blue", {2, 0}}}},
        {u"/music/", u"X/", {{"Y", {1, 0}}}},
        {u"", u"", {{"/music", {8, kValueHasSubLevels}}, {"/audio", {1, kValueHasSubLevels}}}},
    };
    // Names are stored as plain texts until the store is saved, then escaped: both read alike.
    CDataHolder* pStore = Fields().FindField(u"Filename")->GetDataHolder();
    // The plain pass has to come first, because saving converts the names in the store and the
    // second pass then reads the same records in their escaped form.
    for (const bool bSaved : {false, true}) {
        if (bSaved) {
            Db().SetLoaded(true);
            ASSERT_TRUE(pStore->Save());
            CMediaFile* pFirst = FileMap().GetFile(files.GetKeyAt(0));
            // Confirms that the save really changed how the name is stored. Without this check the
            // second pass could repeat the first one and still succeed.
            ASSERT_EQ(GetBlobHandler(pStore->GetBlob(pFirst)), eHandlerFilename);
        }
        for (const SCase& test : kCases) {
            SCOPED_TRACE(CWString(test.m_pszBase).ToUtf8() + (bSaved ? " saved" : ""));
            CBrowserCategory category(&Db(), BROWSER_CATEGORY_LOCATION, u"", test.m_pszRoot, false, 3);
            category.SetBasePath(test.m_pszBase, false);
            EXPECT_EQ(Collect(category, files), test.m_expected);
            // With the files kept each value lists its own, in the list's order.
            CBrowserCategoryValueArray aValues;
            // The second collection keeps the files, so the length of each list can be held
            // against its count. This includes the no-value entry, whose list must also hold the
            // key without a record.
            ASSERT_TRUE(CollectValues(category, aValues, files, true, kNoAllRow, CWString(), true));
            for (const CBrowserCategoryValue* pValue : aValues) {
                ASSERT_NE(pValue->m_pFiles, nullptr);
                EXPECT_EQ(pValue->m_pFiles->GetCount(), int(pValue->GetCount()));
            }
        }
    }
}

TEST_F(CCollectValuesTest, ThreadedCountsMatchTheFileByFilePass)
{
    // Enough files for the counting to run on several threads; values repeat out of order, in
    // other cases, or are missing; names are stored escaped against the records' own values.
    constexpr int kCollectThreadFiles = 36000;
    CMediaInfoArray files(&Db());
    for (int i = 0; i < kCollectThreadFiles; ++i) {
        CMediaFile* pFile = AddRecord();
        // 3001 is prime, so a run of 3001 files meets each album number once, in scattered order,
        // and the 36000 files go round almost twelve times. Files of one album are thus spread
        // over the whole list.
        const int nAlbum = (i * 7919) % 3001;
        // The artist follows from the album number, so all files of an album share one artist, and
        // there are 37 artists in total.
        const CWString strArtist = CWString::FormatNew(u"Artist %d", nAlbum % 37);
        // Every fifth file spells its album in capitals. As 3001 is no multiple of 5, the same
        // album appears in both spellings at different places in the list, and the spelling of its
        // first file must win even when the files are counted in separate parts.
        const CWString strAlbum = CWString::FormatNew(i % 5 == 0 ? u"ALBUM %d" : u"Album %d", nAlbum);
        pFile->SetString(u"Artist", strArtist, false);
        // Every 101st file has no album and, further down, every 211th has no file name, so
        // missing values are spread through the list too.
        if (i % 101 != 0)
            pFile->SetString(u"Album", strAlbum, false);
        if (i % 211 != 0) {
            pFile->SetString(u"Filename",
                             CWString::FormatNew(i % 3 == 0 ? u"/music/%s/%s/%d.mp3" : u"/other/%s/%s/%d.mp3",
                                                 strArtist.GetString(), strAlbum.GetString(), i),
                             false);
        }
        files.Append(pFile->GetKey());
    }
    files.Append(987654); // a key the library has no record for
    Db().SetLoaded(true);
    // Saving puts the file names into their escaped form, so the location categories below have to
    // resolve them against the artist, album and other fields of the record.
    ASSERT_TRUE(Fields().FindField(u"Filename")->GetDataHolder()->Save());

    // Three ways to a value: a field's text, a folder below a root and a folder without a root.
    // The files alternate between /music/ and /other/, so the second case also has many files
    // outside its root.
    for (const auto& [nKind, pszField, pszRoot] :
         {std::tuple(BROWSER_CATEGORY_FIELD, u"Album", u""), std::tuple(BROWSER_CATEGORY_LOCATION, u"", u"/music/"),
          std::tuple(BROWSER_CATEGORY_LOCATION, u"", u"")}) {
        SCOPED_TRACE(CWString(pszRoot).ToUtf8());
        CBrowserCategory category(&Db(), nKind, pszField, pszRoot, false, 3);
        // Unsorted: the values come in the order of their first files.
        std::vector<std::pair<std::string, uint32_t>> aCounted[2];
        // The flag also picks the slot of aCounted: slot 0 takes the run that just counts, slot 1
        // the run that gathers the files of each value.
        for (const bool bKeepFiles : {false, true}) {
            CBrowserCategoryValueArray aValues;
            // The last argument turns sorting off. A sort would hide a difference in the order in
            // which the values were found, and that order is part of what is compared.
            ASSERT_TRUE(CollectValues(category, aValues, files, bKeepFiles, kNoAllRow, CWString(), false));
            for (const CBrowserCategoryValue* pValue : aValues)
                aCounted[bKeepFiles].emplace_back(pValue->GetName().ToUtf8(), pValue->m_nFlags);
        }
        // Two empty results would be equal as well, so this makes sure that there is something to
        // compare. Without a root exactly two values are expected, "/music" and "/other".
        EXPECT_GE(aCounted[0].size(), 2u);
        EXPECT_EQ(aCounted[0], aCounted[1]);
    }
}

TEST_F(CCollectValuesTest, AllRowOnlyAboveTheThreshold)
{
    CBrowserCategory category(&Db(), BROWSER_CATEGORY_FIELD, u"Genre", u"", false, 3);
    const CMediaInfoArray files = FilesWith(u"Genre", {u"Rock", u"Pop"});
    // The number of values must exceed the threshold: two values get the row at 1 but not at 2.
    // kNoAllRow suppresses it here as well.
    for (const auto& [nThreshold, bRow] :
         std::vector<std::pair<int, bool>>{{1, true}, {2, false}, {kNoAllRow, false}}) {
        SCOPED_TRACE(nThreshold);
        CBrowserCategoryValueArray aValues;
        ASSERT_TRUE(CollectValues(category, aValues, files, false, nThreshold, CWString(), true));
        ASSERT_EQ(aValues.GetCount(), bRow ? 3 : 2);
        if (!bRow)
            continue;
        // The flags word is compared as a whole, so the count bits of the row are 0. The number
        // shown to the user is part of the name alone.
        EXPECT_EQ(aValues.GetAt(0)->m_nFlags, kValueAllRow);
        EXPECT_EQ(aValues.GetAt(0)->GetName(),
                  CWString::FormatNew(
                      u"All %s (%d)",
                      category.GetDisplayName(CWString(), kCategoryNamePlural | kCategoryNameArtistForAlbumArtist), 2));
    }
}

TEST_F(CCollectValuesTest, FilterWordsMustAllOccur)
{
    CBrowserCategory category(&Db(), BROWSER_CATEGORY_FIELD, u"Artist", u"", false, 3);
    const CMediaInfoArray files = FilesWith(u"Artist", {u"The Rolling Stones", u"Stones", u"Rolling Thunder", u""});
    // "Stones" lacks the first word and "Rolling Thunder" the second, so a single value is left.
    // The words need not be whole names, as "The Rolling Stones" shows.
    EXPECT_EQ(Collect(category, files, u"rolling stones"), CValueSummary({{"The Rolling Stones", {1, 0}}}));
    // Spaces around the word are ignored, and so is case. The two matches are the two names with
    // "Stones"; the file without an artist gives no entry while a filter is set.
    EXPECT_EQ(Collect(category, files, u"  STONES ").size(), 2u);
}

TEST_F(CCollectValuesTest, CustomListKeepsItsOrderAndGetsItsFiles)
{
    // This record is in the library but not in the list below. The search for Jazz could find it,
    // yet the entry must still end up with a count of 0.
    FilesWith(u"Genre", {u"Jazz"});
    const CMediaInfoArray files = FilesWith(u"Genre", {u"Rock", u"Pop", u"Rock"});
    CBrowserCategory category(&Db(), BROWSER_CATEGORY_CUSTOM_LIST, u"", u"Moods", false, 3);
    // The names and the searches belong together by position. The names are out of alphabetical
    // order, so a sort by name would be noticed, and "Middle" stays listed even though it has no
    // files.
    category.SetCustomList(MakeArray({u"Zed", u"Alpha", u"Middle"}),
                           MakeArray({u"[Genre]=Rock", u"[Genre]=Pop", u"[Genre]=Jazz"}));
    CBrowserCategoryValueArray aValues;
    ASSERT_TRUE(CollectValues(category, aValues, files, true, kNoAllRow, CWString(), true));
    EXPECT_EQ(Names(aValues), std::vector<std::string>({"Zed", "Alpha", "Middle"}));
    // Plain values once ordered; counts from the searches within the given files.
    const std::vector<uint32_t> anCounts = {2, 1, 0};
    for (int i = 0; i < aValues.GetCount(); ++i) {
        // The whole flags word equals the bare count, so no mark used to hold the list's order is
        // left on the values.
        EXPECT_EQ(aValues.GetAt(i)->m_nFlags, anCounts[size_t(i)]);
        EXPECT_EQ(aValues.GetAt(i)->m_nOwner, 0u);
    }

    CBrowserCategoryValueArray aUncounted;
    ASSERT_TRUE(CollectValues(category, aUncounted, files, false, kNoAllRow, CWString(), true));
    // Counting an entry means running its search. When no files are asked for that is not done,
    // and the count bits hold kValueNotCounted, which must not be read as a number of files.
    EXPECT_EQ(aUncounted.GetAt(0)->GetCount(), kValueNotCounted);
}

TEST_F(CCollectValuesTest, PlaylistsBelowTheRootGroupWithTheirFiles)
{
    const CMediaInfoArray files = FilesWith(u"Genre", {u"Rock", u"Pop", u"Jazz"});
    CPlaylistsExDB& playlists = *Db().GetPLDB();
    // The path makes "Old" a level with "Deep" below it. That is why "Old" is expected with
    // sub-levels and with a count of 0.
    ASSERT_NE(0, playlists.CreatePlaylistByPath(u"Mixes\\Old\\Deep", PLAYLIST_KIND_PLAYLIST, 0, true, false, nullptr, 0,
                                                false));
    const int nNew = playlists.CreatePlaylistByPath(u"Mixes\\New", PLAYLIST_KIND_PLAYLIST, 0, true, false, nullptr, 0,
                                                    false);
    // The playlist holds the third file, then a record that is not in the given list, then the
    // first file. The order and the stray record both differ from the list passed to
    // CollectValues, so the result shows which of the two it follows.
    CMediaInfoArray listed(&Db());
    listed.Append(files.GetKeyAt(2));
    listed.Append(AddRecord()->GetKey());
    listed.Append(files.GetKeyAt(0));
    playlists.SetPlaylistFiles(nNew, listed, false);

    CBrowserCategory category(&Db(), BROWSER_CATEGORY_PLAYLIST, u"", u"", false, 3);
    // Moves the category one level down, so the values are the entries directly below "Mixes" and
    // "Deep" itself is not listed.
    category.SetBasePath(u"Mixes\\", false);
    CBrowserCategoryValueArray aValues;
    ASSERT_TRUE(CollectValues(category, aValues, files, true, kNoAllRow, CWString(), true));
    EXPECT_EQ(Summarise(aValues), CValueSummary({{"New", {2, 0}}, {"Old", {0, kValueHasSubLevels}}}));
    // The given files in their order, only those the playlist holds.
    ASSERT_NE(aValues.GetAt(0)->m_pFiles, nullptr);
    EXPECT_EQ(ListKeys(*aValues.GetAt(0)->m_pFiles), std::vector<int>({files.GetKeyAt(0), files.GetKeyAt(2)}));

    CBrowserCategoryValueArray aUncounted;
    ASSERT_TRUE(CollectValues(category, aUncounted, files, false, kNoAllRow, CWString(), true));
    // As with custom lists, a playlist's files are not counted unless they are asked for, and the
    // count reads kValueNotCounted.
    EXPECT_EQ(aUncounted.GetAt(0)->GetCount(), kValueNotCounted);
}

TEST_F(CCollectValuesTest, PositionConditionsThinOutTheValues)
{
    CBrowserCategory category(&Db(), BROWSER_CATEGORY_FIELD, u"Artist", u"", false, 3);
    const CMediaInfoArray files = FilesWith(u"Artist", {u"Abba", u"Beck", u"Cher"});
    // The condition is on the category's own field and is applied to the values, not to the files:
    // the list still contains the file by Beck, but its value is dropped.
    category.SetPositionSearch(u"[Artist]=[Abba],[Cher]");
    EXPECT_EQ(Collect(category, files), CValueSummary({{"Abba", {1, 0}}, {"Cher", {1, 0}}}));
    // Conditions on other fields leave the values alone.
    category.SetPositionSearch(u"[Genre]=[Rock]");
    EXPECT_EQ(Collect(category, files).size(), 3u);
}

TEST_F(CCollectValuesTest, SavedEntriesStayInFrontAndColumnSortsDropFilesNotAskedFor)
{
    CBrowserCategory category(&Db(), BROWSER_CATEGORY_FIELD, u"Genre", u"", false, 3);
    // Sorting by a field column has to read the files of each value, although the call below does
    // not ask for them. They must be gone again when CollectValues returns.
    category.GetSort().AddFieldColumn(u"Artist", false);
    const CMediaInfoArray files = FilesWith(u"Genre", {u"Rock", u"Pop"});
    CBrowserCategoryValueArray aValues;
    // CollectValues does not empty the array. Entries that a caller has put in beforehand stay at
    // the front with their owner words, and the collected values follow.
    aValues.Append(aValues.NewValue(u"Audio", u"", kValueSchemeItem, kOwnerScheme | 5));
    ASSERT_TRUE(CollectValues(category, aValues, files, false, kNoAllRow, CWString(), true));
    ASSERT_EQ(aValues.GetCount(), 3);
    EXPECT_EQ(aValues.GetAt(0)->GetName(), u"Audio");
    EXPECT_EQ(aValues.GetAt(0)->m_nOwner, kOwnerScheme | 5);
    for (const CBrowserCategoryValue* pValue : aValues)
        EXPECT_EQ(pValue->m_pFiles, nullptr);
}

TEST_F(CCollectValuesTest, CancelledCollectionStopsWithoutAllRow)
{
    CBrowserCategory category(&Db(), BROWSER_CATEGORY_FIELD, u"Genre", u"", false, 3);
    const CMediaInfoArray files = FilesWith(u"Genre", {u"Rock", u"Pop"});
    const uint64_t nThread = GetCurrentThreadId();
    // The thread is registered before it is cancelled, and it is the test's own thread because
    // CollectValues is called on it directly.
    Db().RegisterSearchThread(nThread);
    Db().CancelSearchThread(nThread);
    CBrowserCategoryValueArray aValues;
    // A threshold of 0 would add the "All" row as soon as there is one value, so its absence must
    // come from the cancellation. This is an EXPECT so that the thread is unregistered below even
    // if the check fails.
    EXPECT_FALSE(CollectValues(category, aValues, files, false, 0, CWString(), true));
    Db().UnregisterSearchThread(nThread);
    // Values gathered before the stop may remain in the array, so the test says nothing about
    // their number and just rules out the "All" row.
    for (const CBrowserCategoryValue* pValue : aValues)
        EXPECT_FALSE(IsSpecialOfClass(pValue, kValueClassAll));
}

TEST_F(CCollectValuesTest, IndexKeepsNamesWithEqualHashesApart)
{
    // h = h x 33 + unit: "ab" and "`" followed by U+0083 hash alike.
    CBrowserCategoryValueArray aValues;
    // The index works on the array it is given: AddValue puts new values into that array through
    // the index, and Find returns pointers to the same values.
    CBrowserValueIndex index(aValues);
    CBrowserCategory category(&Db(), BROWSER_CATEGORY_FIELD, u"Artist", u"", false, 3);
    const CWString strFirst = u"ab";
    // With 'a' = 97 and 'b' = 98 the first name adds up to 97 x 33 + 98 = 3299. The backtick is 96
    // and U+0083 is 131, so this one gives 96 x 33 + 131 = 3299 as well. The index must therefore
    // compare the texts too and not trust the hash alone.
    const CWString strSecond = u"`\u0083";
    AddValue(category, index, strFirst, CWString(), 1, false, 0, nullptr, CWStringArray());
    AddValue(category, index, strSecond, CWString(), 1, false, 0, nullptr, CWStringArray());
    // Differs from the first name by case alone, so it raises that value's count to 2 instead of
    // adding a third value.
    AddValue(category, index, u"AB", CWString(), 1, false, 0, nullptr, CWStringArray());
    ASSERT_EQ(aValues.GetCount(), 2);
    EXPECT_EQ(index.Find(u"aB"), aValues.GetAt(0));
    EXPECT_EQ(aValues.GetAt(0)->GetCount(), 2u);
    EXPECT_EQ(index.Find(strSecond), aValues.GetAt(1));
}

} // namespace
