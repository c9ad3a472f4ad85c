// Category values: the record and its pool, the array's text form, file lists, scheme chains
// and the ordering of values.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/BrowserScheme.h"
#include "library/organise/CategoryValues.h"
#include "library/root/BrowserDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "system/tools/StringHelper.h"

namespace {

// One row of a test table, with the members in the order that NewValue takes its arguments. The
// count of a value has no member of its own: it sits in the low bits of the flags, so
// kValueHasSubLevels | 3 describes a value with sub-levels and a count of 3.
struct SValueSpec {
    const char16_t* m_pszName;
    const char16_t* m_pszExtra;
    uint32_t m_nFlags;
    uint32_t m_nOwner;
};

// Keeps the order of the array, so comparing the result with a list of names checks the sequence
// as well as the contents.
std::vector<CWString> ValueNames(const CBrowserCategoryValueArray& aValues)
{
    std::vector<CWString> aOut;
    for (const CBrowserCategoryValue* pValue : aValues)
        aOut.push_back(pValue->GetName());
    return aOut;
}

// Appends behind whatever the array already holds and does not clear it first. The values are made
// by the array that takes them, and no files are passed, so they start with a null m_pFiles.
void Fill(CBrowserCategoryValueArray& aValues, const std::vector<SValueSpec>& aSpecs)
{
    for (const SValueSpec& spec : aSpecs)
        aValues.Append(aValues.NewValue(spec.m_pszName, spec.m_pszExtra, spec.m_nFlags, spec.m_nOwner));
}

// A column whose text is the number of files of the record it reads: on the sorter's
// stand-in record, the number of the value's files.
class CFileCountColumn final : public CFileColumn {
public:
    // The kind marks the texts as numbers, so that a count of 10 is meant to rank above a count of
    // 2 although its text begins with a smaller digit.
    explicit CFileCountColumn(HVDB* pDatabase) : CFileColumn(pDatabase) { SetValueKind(ValueKindNumber); }

    // A missing record and a record without a file list both read as "0", so a value that has no
    // files still gets a usable sort text.
    void GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry*, int) override
    {
        ++m_nCalls;
        const CMediaInfoArray* pFiles = pFile ? pFile->GetFileList() : nullptr;
        strOut.SetInt(pFiles ? pFiles->GetCount() : 0);
    }
    CWString GetKindName() const override { return u"Test File Count"; }
    // A clone starts with its own m_nCalls at zero. Calls made on a clone do not show up in the
    // original, so a test that counts calls must look at the very instance the sorter reads.
    std::unique_ptr<CFileColumn> Clone() const override { return std::make_unique<CFileCountColumn>(m_pDatabase); }

    int m_nCalls = 0;
};

class CCategoryValuesTest : public CLibraryTest {
protected:
    // The base fixture comes first because the fields are added to the library it sets up. Year is
    // an integer field, which the ordering tests need to tell ordering by value from ordering by
    // text.
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        AddField(u"Year", TypeInteger);
    }

    // Adds nCount new records to the library and lists their keys, so two calls never share a
    // record. A count of 0 gives an empty list that still belongs to the database.
    CMediaInfoArray Files(int nCount)
    {
        CMediaInfoArray files(&Db());
        for (int i = 0; i < nCount; ++i)
            files.Append(AddRecord()->GetKey());
        return files;
    }
};

TEST_F(CCategoryValuesTest, NewValueKeepsTextsBehindTheRecordAndCopiesFiles)
{
    CBrowserCategoryValueArray aValues;
    CMediaInfoArray files = Files(2);
    // The count of 7 deliberately differs from the 2 files passed along: NewValue takes the count
    // from the flags word and does not derive it from the list.
    CBrowserCategoryValue* pValue = aValues.NewValue(u"Rock", u"Jazz\\", 7, 9, &files);
    ASSERT_NE(pValue, nullptr);
    EXPECT_EQ(pValue->GetName(), u"Rock");
    EXPECT_EQ(pValue->GetExtra(), u"Jazz\\");
    EXPECT_EQ(pValue->GetCount(), 7u);
    EXPECT_EQ(pValue->m_nOwner, 9u);
    ASSERT_NE(pValue->m_pFiles, nullptr);
    // A different address with the same keys shows that the value holds its own copy. The caller
    // may change or drop its list afterwards without affecting the value.
    EXPECT_NE(pValue->m_pFiles, &files);
    EXPECT_EQ(ListKeys(*pValue->m_pFiles), ListKeys(files));
    aValues.Append(pValue);

    CBrowserCategoryValue* pPlain = aValues.NewValue(u"", u"", 0, 0);
    // An empty extra text is kept as a null pointer, so code that reads m_pszExtra directly has to
    // allow for null. The name has no such special case here and reads back as an empty text.
    EXPECT_EQ(pPlain->m_pszExtra, nullptr);
    EXPECT_EQ(pPlain->GetName(), u"");
    EXPECT_EQ(pPlain->m_pFiles, nullptr);
    aValues.Append(pPlain);

    // A clone is deep: the copy's files outlive the original array.
    CBrowserCategoryValueArray aCopy;
    aCopy.CopyFrom(aValues);
    // The original has to be cleared before the copy is read. A copy that merely pointed at the
    // texts or file lists of the original would pass the checks below if both were still alive.
    aValues.Clear(true);
    ASSERT_EQ(aCopy.GetCount(), 2);
    EXPECT_EQ(aCopy.GetAt(0)->GetName(), u"Rock");
    ASSERT_NE(aCopy.GetAt(0)->m_pFiles, nullptr);
    EXPECT_EQ(ListKeys(*aCopy.GetAt(0)->m_pFiles), ListKeys(files));
}

TEST_F(CCategoryValuesTest, ArraysSharingAPoolKeepTheirValuesWhenOneClears)
{
    // Declared before the two arrays and therefore destroyed after them, since locals go in
    // reverse order. The arrays use the pool for their values, so it must outlive both.
    CBrowserValuePool pool;
    CBrowserCategoryValueArray aFirst(&pool);
    CBrowserCategoryValueArray aSecond(&pool);
    aFirst.Append(aFirst.NewValue(u"One", u"", 1, 0));
    aSecond.Append(aSecond.NewValue(u"Two", u"", 2, 0));
    // Clearing one array may give up its own values but must not empty the shared pool, or "Two"
    // in the other array would be left dangling.
    aFirst.Clear(true);
    ASSERT_EQ(aSecond.GetCount(), 1);
    EXPECT_EQ(aSecond.GetAt(0)->GetName(), u"Two");
}

TEST_F(CCategoryValuesTest, TextFormRoundTrip)
{
    CBrowserCategoryValueArray aValues;
    // The rows cover a bare count, an extra text, class flags, owner words and a name full of the
    // characters that the text form itself uses. Each text is written behind its length, so a
    // reader must take that many units and not look for a closing bracket: "a(2:b)" has 6 units
    // and becomes "(6:a(2:b))".
    const std::vector<SValueSpec> aSpecs = {
        {u"Rock", u"", 12, 0},
        {u"Live", u"/music/", kValueHasSubLevels | 3, 0},
        {u"All Artists (3)", u"", kValueAllRow, 0},
        {u"Unassigned", u"", kValueNoValue | 4, 0},
        {u"Audio", u"", kValueSchemeItem, kOwnerScheme | 0x123456},
        {u"(odd) name: 1", u"a(2:b)", kValueNotCounted, kOwnerCategoryLevel | 2},
    };
    Fill(aValues, aSpecs);
    CBrowserCategoryValueArray aRead;
    ASSERT_TRUE(aRead.SetFromText(aValues.GetText()));
    ASSERT_EQ(aRead.GetCount(), int(aSpecs.size()));
    // The names, extra texts and whole flag and owner words are compared one by one and in order.
    // Comparing GetCount alone would miss lost flag bits such as kValueHasSubLevels.
    for (int i = 0; i < aRead.GetCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(aRead.GetAt(i)->GetName(), aSpecs[size_t(i)].m_pszName);
        EXPECT_EQ(aRead.GetAt(i)->GetExtra(), aSpecs[size_t(i)].m_pszExtra);
        EXPECT_EQ(aRead.GetAt(i)->m_nFlags, aSpecs[size_t(i)].m_nFlags);
        EXPECT_EQ(aRead.GetAt(i)->m_nOwner, aSpecs[size_t(i)].m_nOwner);
    }
}

TEST_F(CCategoryValuesTest, TextFormRejectsOtherVersionsAndReadsEmptyNumbersAsZero)
{
    // The text starts with a version and a number of values, followed by name, extra text, flags
    // and owner word for each value. In "(1:2)(1:1)(3:Abc)(0:)(0:)(0:)" that is version 2, one
    // value, "Abc", and three empty parts.
    CBrowserCategoryValueArray aValues;
    Fill(aValues, {{u"Old", u"", 1, 0}});
    // Version 1: the array is emptied and stays empty.
    EXPECT_TRUE(aValues.SetFromText(u"(1:1)(1:1)(3:Abc)(0:)(1:5)(1:0)"));
    // The call above returned true although nothing was read, so a true result does not mean that
    // values were found. The earlier "Old" entry is gone as well, because the array is emptied in
    // either case.
    EXPECT_EQ(aValues.GetCount(), 0);
    EXPECT_TRUE(aValues.SetFromText(u"(1:2)(1:0)"));
    EXPECT_EQ(aValues.GetCount(), 0);

    ASSERT_TRUE(aValues.SetFromText(u"(1:2)(1:1)(3:Abc)(0:)(0:)(0:)"));
    ASSERT_EQ(aValues.GetCount(), 1);
    EXPECT_EQ(aValues.GetAt(0)->GetName(), u"Abc");
    // An empty number part reads as 0 and is no error, so the value itself survives with a count
    // of 0 and no flags.
    EXPECT_EQ(aValues.GetAt(0)->m_nFlags, 0u);
    EXPECT_EQ(aValues.GetAt(0)->m_nOwner, 0u);
    // A count above what the text holds reads what is there.
    ASSERT_TRUE(aValues.SetFromText(u"(1:2)(7:9999999)(1:A)(0:)(1:1)(1:0)"));
    // The stated number of 9999999 is no more than an upper limit. Reading ends with the text
    // after one complete value, and the call still succeeds.
    EXPECT_EQ(aValues.GetCount(), 1);
}

TEST_F(CCategoryValuesTest, RemoveAtOutsideTheArrayChangesNothing)
{
    CBrowserCategoryValueArray aValues;
    Fill(aValues, {{u"A", u"", 1, 0}, {u"B", u"", 1, 0}});
    // With two values the valid indexes are 0 and 1. The cases are one below the range, the first
    // index past its end and one far beyond it. The count is checked after each call, so a refusal
    // that still removed something would show.
    for (int nIndex : {-1, 2, 100}) {
        EXPECT_FALSE(aValues.RemoveAt(nIndex)) << nIndex;
        EXPECT_EQ(aValues.GetCount(), 2);
    }
    EXPECT_TRUE(aValues.RemoveAt(0));
    EXPECT_EQ(ValueNames(aValues), std::vector<CWString>({u"B"}));
}

TEST_F(CCategoryValuesTest, ValueFilesAndPaths)
{
    CBrowserCategory category(&Db(), BROWSER_CATEGORY_FIELD, u"Artist", u"", false, 3);
    CBrowserCategoryValueArray aValues;
    CBrowserCategoryValue* pValue = aValues.NewValue(u"Abba", u"", kValueHasSubLevels | 5, 0);
    aValues.Append(pValue);
    CMediaInfoArray files = Files(3);
    // The property is put on entry 1 alone, to see whether it travels with the entry when that
    // entry is added to the value.
    files.SetFilePropertyAt(1, u"Note", u"kept");
    // The value has no list yet, so AddFileToValue has to create one and tie it to the given
    // database. It passes on the whole entry and not just the key, which is why the Note property
    // can be read back.
    AddFileToValue(&Db(), pValue, *files.GetEntryAt(1));
    ASSERT_NE(pValue->m_pFiles, nullptr);
    EXPECT_EQ(pValue->m_pFiles->GetDatabase(), &Db());
    EXPECT_EQ(ListKeys(*pValue->m_pFiles), std::vector<int>({files.GetKeyAt(1)}));
    EXPECT_EQ(pValue->m_pFiles->GetFilePropertyAt(0, u"Note"), u"kept");

    // Replaces the list with the one entry instead of adding to it, and sets the count from the
    // new list: 5 becomes 3. The other bits of the flags word must stay, so the value still
    // reports sub-levels.
    SetValueFiles(category, pValue, files);
    EXPECT_EQ(ListKeys(*pValue->m_pFiles), ListKeys(files));
    EXPECT_EQ(pValue->GetCount(), 3u);
    EXPECT_TRUE(pValue->HasSubLevels());

    struct SPathCase {
        const char16_t* m_pszPrefix;
        const char16_t* m_pszExtra;
        char16_t m_chSeparator;
        const char16_t* m_pszExpected;
    };
    // The path is prefix, extra text and name, with a separator put between two parts only where
    // the first does not already end in one. "/music/" and "2001" join to "/music/2001", then a
    // '/' is added before "Live". Empty parts add neither text nor separator.
    for (const SPathCase& path : std::vector<SPathCase>{
             {u"", u"", u'\\', u"Live"},
             {u"Jazz", u"", u'\\', u"Jazz\\Live"},
             {u"", u"Jazz\\", u'\\', u"Jazz\\Live"},
             {u"/music/", u"2001", u'/', u"/music/2001/Live"},
         }) {
        CBrowserCategoryValue* pPathValue = aValues.NewValue(u"Live", path.m_pszExtra, 0, 0);
        EXPECT_EQ(GetValuePath(path.m_pszPrefix, pPathValue, path.m_chSeparator), path.m_pszExpected);
    }
}

TEST_F(CCategoryValuesTest, SpecialClasses)
{
    CBrowserCategoryValueArray aValues;
    CBrowserCategoryValue* pAll = aValues.NewValue(u"All", u"", kValueAllRow, 0);
    // Carries the class bits but not what makes a value special. IsSpecialOfClass must look at
    // both, or an ordinary value with these bits would pass for the "All" row.
    CBrowserCategoryValue* pPlainWithClassBits = aValues.NewValue(u"x", u"", kValueClassAll, 0);
    EXPECT_TRUE(IsSpecialOfClass(pAll, kValueClassAll));
    // The class may also be given as the full flag word of a special row, not just as the bare
    // class bits.
    EXPECT_TRUE(IsSpecialOfClass(pAll, kValueAllRow));
    EXPECT_FALSE(IsSpecialOfClass(pAll, kValueClassOthers));
    EXPECT_FALSE(IsSpecialOfClass(pPlainWithClassBits, kValueClassAll));
}

TEST_F(CCategoryValuesTest, SchemeChainReadsFromTheTopAndStopsAtAMissingParent)
{
    CBrowserDB* pBSDB = Db().GetBSDB();
    auto spTop = CRefPtr<CBrowserScheme>::Adopt(new CBrowserScheme(&Db()));
    spTop->SetName(u"Top Scheme");
    // A parent of 0 puts the scheme at the top level. The returned ID is needed as the parent of
    // the child scheme, so the two must be added in this order.
    const int nTop = pBSDB->AddScheme(0, spTop);
    auto spChild = CRefPtr<CBrowserScheme>::Adopt(new CBrowserScheme(&Db()));
    spChild->SetName(u"Child Scheme");
    const int nChild = pBSDB->AddScheme(nTop, spChild);

    CBrowserCategoryValueArray aValues;
    // This entry must be gone afterwards: FillSchemeChain replaces the contents of the array and
    // does not append to them.
    Fill(aValues, {{u"stale", u"", 0, 0}});
    FillSchemeChain(aValues, pBSDB, spChild.Get());
    ASSERT_EQ(ValueNames(aValues), std::vector<CWString>({u"Top Scheme", u"Child Scheme"}));
    EXPECT_EQ(aValues.GetAt(0)->m_nFlags, kValueSchemeItem);
    // The owner word combines the scheme's ID, cut to the index bits, with the kOwnerScheme mark.
    // The cut keeps a large ID from spilling into the bits that tell the kind of owner.
    EXPECT_EQ(aValues.GetAt(0)->m_nOwner, (uint32_t(nTop) & kOwnerIndexMask) | kOwnerScheme);
    EXPECT_EQ(aValues.GetAt(1)->m_nOwner, (uint32_t(nChild) & kOwnerIndexMask) | kOwnerScheme);

    auto spOrphan = CRefPtr<CBrowserScheme>::Adopt(new CBrowserScheme(&Db()));
    spOrphan->SetName(u"Orphan");
    // No scheme has been added under this ID. The walk up the parents ends there without an error,
    // and the chain holds just the scheme it started from.
    spOrphan->SetParentID(987654);
    FillSchemeChain(aValues, pBSDB, spOrphan.Get());
    EXPECT_EQ(ValueNames(aValues), std::vector<CWString>({u"Orphan"}));
}

TEST_F(CCategoryValuesTest, OrderingByName)
{
    struct SOrderCase {
        const char* m_pszLabel;
        const char16_t* m_pszField;
        int m_nMode;
        std::vector<SValueSpec> m_aValues;
        std::vector<CWString> m_aExpected;
    };
    // Mode 0 sorts ascending and mode 1 descending. "abba" before "Beck" shows that case is
    // ignored, since a plain comparison of units would put 'B' before 'a'. Fixed-order entries go
    // by the owner word, so Zebra (0), Mango (1), Apple (2) is right although the names say
    // otherwise. Special rows use the owner word too: "All" with 3 precedes "Others" with 7. As
    // texts the years would come out as 1, 10, 2.
    const std::vector<SOrderCase> aCases = {
        {"no value last ascending, special rows first",
         u"Artist",
         0,
         {{u"Cher", u"", 1, 0},
          {u"Unassigned", u"", kValueNoValue | 1, 0},
          {u"abba", u"", 1, 0},
          {u"All", u"", kValueAllRow, 0},
          {u"Beck", u"", 1, 0}},
         {u"All", u"abba", u"Beck", u"Cher", u"Unassigned"}},
        {"no value first descending, special rows last",
         u"Artist",
         1,
         {{u"Cher", u"", 1, 0},
          {u"Unassigned", u"", kValueNoValue | 1, 0},
          {u"abba", u"", 1, 0},
          {u"This Folder", u"", kValueThisFolder | 1, 0},
          {u"Beck", u"", 1, 0}},
         {u"Unassigned", u"Cher", u"Beck", u"abba", u"This Folder"}},
        {"fixed-order entries keep their list order",
         u"Artist",
         0,
         {{u"Zebra", u"", kValueFixedOrder, 0},
          {u"Apple", u"", kValueFixedOrder, 2},
          {u"Mango", u"", kValueFixedOrder, 1}},
         {u"Zebra", u"Mango", u"Apple"}},
        {"special rows order by owner word",
         u"Artist",
         0,
         {{u"Others", u"", kValueOthersGroup | 1, 7}, {u"All", u"", kValueAllRow, 3}, {u"Plain", u"", 1, 0}},
         {u"All", u"Others", u"Plain"}},
        {"numbers by value",
         u"Year",
         0,
         {{u"10", u"", 1, 0}, {u"2", u"", 1, 0}, {u"1", u"", 1, 0}},
         {u"1", u"2", u"10"}},
    };
    for (const SOrderCase& test : aCases) {
        SCOPED_TRACE(test.m_pszLabel);
        CBrowserCategory category(&Db(), BROWSER_CATEGORY_FIELD, test.m_pszField, u"", false, 3);
        CBrowserCategoryValueArray aValues;
        Fill(aValues, test.m_aValues);
        aValues.SortValues(category, test.m_nMode);
        EXPECT_EQ(ValueNames(aValues), test.m_aExpected);
    }
}

// Large name sorts share the work with the sorter's worker thread.
TEST_F(CCategoryValuesTest, LargeSortThreadOrdersLikeASmallOne)
{
    constexpr int kCount = 25000;
    CBrowserCategory category(&Db(), BROWSER_CATEGORY_FIELD, u"Artist", u"", false, 3);
    CBrowserCategoryValueArray aValues;
    for (int i = 0; i < kCount; ++i) {
        // 7919 shares no factor with 25000, so the products modulo kCount hit each number from 0
        // to 24999 once, in scattered order: i = 1 gives 7919, and i = 4 gives 31676 - 25000 =
        // 6676. A new kCount must keep this property, or names repeat and the check below fails.
        const int nNumber = int((int64_t(i) * 7919) % kCount);
        // Padding to five digits makes the order of the names the same as the order of the
        // numbers.
        aValues.Append(aValues.NewValue(CWString::FormatNew(u"v%05d", nNumber), u"", 1, 0));
    }
    aValues.SortValues(category, 1);
    ASSERT_EQ(aValues.GetCount(), kCount);
    for (int i = 0; i < kCount; ++i) {
        // Descending order puts v24999 at index 0, so index i must hold kCount - 1 - i. The loop
        // stops at the first mismatch, as one misplaced value would otherwise report thousands of
        // followers.
        if (aValues.GetAt(i)->GetName() != CWString::FormatNew(u"v%05d", kCount - 1 - i)) {
            ADD_FAILURE() << "out of order at " << i;
            break;
        }
    }
}

// Many names order by sort keys: the order is the service's comparison in either direction,
// numbers by value, special rows where the comparison puts them.
TEST_F(CCategoryValuesTest, ManyNamesOrderAsTheServiceComparesThem)
{
    CStringHelper* pStrings = GetStringHelper();
    // The expected order comes from the string service itself, so without the service there is
    // nothing to compare with and the test is skipped rather than failed.
    if (!pStrings)
        GTEST_SKIP() << "no string service";
    constexpr int kKeyedCount = 150;
    // A name twice: two values that compare equal.
    for (const auto& [nMode, bTwice] : {std::pair(0, false), std::pair(1, false), std::pair(0, true)}) {
        for (const char16_t* pszField : {u"Artist", u"Year"}) {
            SCOPED_TRACE(CWString(pszField).ToUtf8() + " mode " + std::to_string(nMode) + (bTwice ? " twice" : ""));
            const bool bYear = CWString(pszField) == u"Year";
            CBrowserCategory category(&Db(), BROWSER_CATEGORY_FIELD, pszField, u"", false, 3);
            CBrowserCategoryValueArray aValues;
            // The two special entries take indexes 0 and 1, so the first ordinary name is at index
            // 2. The duplicate added further down relies on that.
            Fill(aValues, {{u"All", u"", kValueAllRow, 0}, {u"Unassigned", u"", kValueNoValue | 1, 0}});
            for (int i = 0; i < kKeyedCount; ++i) {
                // 37 and 150 share no factor, so each number from 0 to 149 comes up once, out of
                // order: 0, 37, 74, 111, 148, 35 and so on. Years are shifted by one and run from
                // 1 to 150. The other names change between three spellings that differ in case and
                // accent.
                const int nNumber = (i * 37) % kKeyedCount;
                const CWString strName = bYear        ? CWString::FormatNew(u"%d", nNumber + 1)
                                         : i % 3 == 0 ? CWString::FormatNew(u"\u00c9mile %d", nNumber)
                                         : i % 3 == 1 ? CWString::FormatNew(u"emile %d", nNumber)
                                                      : CWString::FormatNew(u"Emile %d", nNumber);
                aValues.Append(aValues.NewValue(strName, u"", 1, 0));
            }
            const int nPlain = kKeyedCount + (bTwice ? 1 : 0);
            if (bTwice)
                aValues.Append(aValues.NewValue(aValues.GetAt(2)->GetName(), u"", 1, 0));
            aValues.SortValues(category, nMode);
            ASSERT_EQ(aValues.GetCount(), nPlain + 2);
            const bool bAscending = nMode == 0;
            // Ascending: the "All" row first and no value last; descending the other way round.
            EXPECT_EQ(aValues.GetAt(bAscending ? 0 : nPlain + 1)->m_nFlags, kValueAllRow);
            EXPECT_EQ(aValues.GetAt(bAscending ? nPlain + 1 : 0)->GetName(), CWString(u"Unassigned"));
            const int nKind = bYear ? eValueKindNumber : eValueKindText;
            // The ordinary values fill indexes 1 to nPlain in both directions, with one special
            // entry on either side. Starting at 2 compares neighbouring pairs and keeps the
            // special entries out. The direction is passed to the comparison, so a result of 0 or
            // less is right both ways, and 0 itself allows for the name that occurs twice.
            for (int i = 2; i < nPlain + 1; ++i) {
                const CWString strPrevious = aValues.GetAt(i - 1)->GetName();
                const CWString strName = aValues.GetAt(i)->GetName();
                EXPECT_LE(pStrings->CompareSortKeys(strPrevious.View(), strName.View(), nKind,
                                                    bAscending ? eSortAscending : eSortDescending, -1),
                          0)
                    << strPrevious.ToUtf8() << " before " << strName.ToUtf8();
            }
            if (bYear) {
                EXPECT_EQ(aValues.GetAt(1)->GetName(), CWString(bAscending ? u"1" : u"150"));
            }
        }
    }
}

TEST_F(CCategoryValuesTest, NoSortWithoutColumnsOrWithOneValue)
{
    CBrowserCategory category(&Db(), BROWSER_CATEGORY_FIELD, u"Artist", u"", false, 3);
    category.GetSort().RemoveAllColumns();
    CBrowserCategoryValueArray aValues;
    // The names are in reverse order on purpose: if SortValues fell back to sorting by name
    // without any columns, the result would be "a", "b".
    Fill(aValues, {{u"b", u"", 1, 0}, {u"a", u"", 1, 0}});
    aValues.SortValues(category, 0);
    EXPECT_EQ(ValueNames(aValues), std::vector<CWString>({u"b", u"a"}));
}

TEST_F(CCategoryValuesTest, SortByColumnsReadsEachValuesFilesWithoutTouchingTheLibrary)
{
    CBrowserCategory category(&Db(), BROWSER_CATEGORY_FIELD, u"Artist", u"", false, 3);
    CSortInfo& sort = category.GetSort();
    sort.RemoveAllColumns();
    auto pCountColumn = std::make_unique<CFileCountColumn>(&Db());
    // The sort takes over the column in the next step, so the plain pointer is fetched beforehand.
    // It stays usable as long as the category's sort holds that column.
    CFileCountColumn* pCounter = pCountColumn.get();
    // The file count is the leading column, in descending order. The name column added after it
    // decides ties, so "Alpha" comes before "Beta", which also has one file.
    sort.InsertColumn(0, std::move(pCountColumn), true);
    sort.AddFieldColumn(u"Name", false);

    CBrowserCategoryValueArray aValues;
    const std::vector<std::pair<const char16_t*, int>> aSpecs = {
        {u"Two", 2}, {u"Four", 4}, {u"None", 0}, {u"Beta", 1}, {u"Alpha", 1}};
    std::vector<uint32_t> anOwners;
    for (const auto& [pszName, nFiles] : aSpecs) {
        CMediaInfoArray files = Files(nFiles);
        // The owner word holds the value's position plus the level mark, which makes the words
        // distinct. SortValues must hand them back unchanged, whatever it does with them while it
        // sorts.
        anOwners.push_back(uint32_t(anOwners.size()) | kOwnerCategoryLevel);
        aValues.Append(aValues.NewValue(pszName, u"", uint32_t(nFiles), anOwners.back(), nFiles ? &files : nullptr));
    }
    Fill(aValues, {{u"Unassigned", u"", kValueNoValue, 99}});
    const int nMapCount = FileMap().GetCount();
    const int nNextKey = MFDB().GetNextFileKey();

    aValues.SortValues(category, 2);

    // Most files first, ties by name; the no-value entry last.
    EXPECT_EQ(ValueNames(aValues), std::vector<CWString>({u"Four", u"Two", u"Alpha", u"Beta", u"None", u"Unassigned"}));
    EXPECT_EQ(FileMap().GetCount(), nMapCount);
    EXPECT_EQ(MFDB().GetNextFileKey(), nNextKey);
    // Each value's text is read once, however often it is compared.
    EXPECT_EQ(pCounter->m_nCalls, 5);
    // The values keep their files and owner words.
    for (const CBrowserCategoryValue* pValue : aValues) {
        SCOPED_TRACE(pValue->GetName().ToUtf8());
        if (pValue->IsSpecial())
            continue;
        EXPECT_EQ(pValue->m_pFiles ? uint32_t(pValue->m_pFiles->GetCount()) : 0u, pValue->GetCount());
        EXPECT_EQ(pValue->m_nOwner & kOwnerCategoryLevel, kOwnerCategoryLevel);
    }
    EXPECT_EQ(aValues.GetAt(5)->m_nOwner, 99u);
}

} // namespace
