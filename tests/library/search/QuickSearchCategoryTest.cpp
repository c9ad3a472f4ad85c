// The search-as-you-type engine: scoring, narrowing, the per-text cache, list values, the
// result cap and what happens to a category whose field or files went away.

#include <gtest/gtest.h>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/search/QuickSearchCategory.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"

namespace {

TEST(QuickSearchMatcherTest, ScoresByLettersWordsAndPositions)
{
    struct SCase {
        const char16_t* pszText;
        const char16_t* pszCandidate;
        int nOptions;
        float fScore;
    } aCases[] = {
        {u"a", u"Abba", 0, 1.0f},
        {u"a", u"air", 0, 1.0f},
        {u"a", u"Bach", 0, 0.0f},
        {u"a", u"", 0, 0.0f},
        // (T / L) x (1 - c / L): "ab" in "Cabs" at 1.
        {u"ab", u"Cabs", 0, (2.0f / 4.0f) * (1.0f - 1.0f / 4.0f)},
        // Found as a whole word too: doubled.
        {u"ab", u"ab cd", 0, 2.0f * (2.0f / 5.0f)},
        // Both words needed; the earliest position of either counts; "beat" is whole.
        {u"beat ab", u"The Beat Abbey", 0, 2.0f * (7.0f / 14.0f) * (1.0f - 4.0f / 14.0f)},
        {u"beat ab", u"The Beat", 0, 0.0f},
        // Strict matching needs a word start.
        {u"ab", u"Cabs", kQuickMatchWordStart, 0.0f},
        {u"ab", u"Cab Abs", kQuickMatchWordStart, (2.0f / 7.0f) * (1.0f - 4.0f / 7.0f)},
        // Two blanks leave no empty word behind.
        {u"ab  cd", u"ab cd", 0, 4.0f * (6.0f / 5.0f)},
    };
    for (const SCase& c : aCases) {
        const CQuickSearchMatcher matcher(c.pszText, c.nOptions);
        EXPECT_FLOAT_EQ(matcher.Score(c.pszCandidate), c.fScore)
            << CWString(c.pszText).ToUtf8() << " / " << CWString(c.pszCandidate).ToUtf8();
    }
}

class CTestFieldCategory : public CQuickSearchFieldCategory {
public:
    using CQuickSearchFieldCategory::CQuickSearchFieldCategory;
    void Choose(const QuickSearchResult&) override {}
};

class QuickSearchCategoryTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddField(u"Artist");
        AddField(u"Genre", TypeList);
    }

    void AddFiles(std::initializer_list<const char16_t*> aArtists, const char16_t* pszGenre = u"")
    {
        CScopedLock lock(Db().GetLock());
        for (const char16_t* pszArtist : aArtists) {
            CMediaFile* pFile = AddRecord();
            pFile->SetFieldValue(Fields().FindField(u"Artist"), pszArtist, false);
            pFile->SetFieldValue(Fields().FindField(u"Genre"), pszGenre, false);
            m_files.Append(pFile->GetKey());
        }
    }

    std::unique_ptr<CTestFieldCategory> MakeCategory(const char16_t* pszField = u"Artist")
    {
        return std::make_unique<CTestFieldCategory>(pszField, &Db(), pszField,
                                                    std::make_shared<CQuickSearchFiles>(&Db(), m_files), false);
    }

    static std::vector<CWString> Search(CQuickSearchCategory& category, const char16_t* pszText)
    {
        category.Begin(pszText);
        category.WaitForExit();
        std::vector<CWString> aTexts;
        for (const QuickSearchResult& result : category.GetState().spResults->results)
            aTexts.push_back(result.text);
        return aTexts;
    }

    CMediaInfoArray m_files;
};

using Texts = std::vector<CWString>;

TEST_F(QuickSearchCategoryTest, NarrowsLongerTextsAndServesRepeatedTextsFromTheCache)
{
    AddFiles({u"Abba", u"air", u"Bach", u"Abbey Road", u"Abba", u"ABBA", u"Cabaret"});
    auto spCategory = MakeCategory();

    EXPECT_EQ(Search(*spCategory, u"a"), (Texts{u"Abba", u"Abbey Road", u"air"}));
    EXPECT_EQ(Search(*spCategory, u"ab"), (Texts{u"Abba", u"Abbey Road", u"Cabaret"}));
    EXPECT_FALSE(spCategory->IsRefining()); // "a" was shorter than two characters
    EXPECT_EQ(Search(*spCategory, u"abb"), (Texts{u"Abba", u"Abbey Road"}));
    EXPECT_TRUE(spCategory->IsRefining());

    const int nStarts = spCategory->GetStartCount();
    spCategory->Begin(u"ab");
    EXPECT_TRUE(spCategory->GetState().bDone);
    EXPECT_EQ(spCategory->GetStartCount(), nStarts);
    EXPECT_EQ(spCategory->GetState().spResults->results.size(), 3u);

    // Narrowing an empty result needs no thread either.
    EXPECT_EQ(Search(*spCategory, u"zz"), Texts{});
    spCategory->Begin(u"zzz");
    EXPECT_TRUE(spCategory->GetState().bDone);
    EXPECT_EQ(spCategory->GetStartCount(), nStarts + 1);
}

TEST_F(QuickSearchCategoryTest, ListValuesAreSeparateCandidates)
{
    AddFiles({u"x"}, u"Rock;Pop");
    AddFiles({u"y"}, u"Pop; Punk");
    auto spCategory = MakeCategory(u"Genre");
    EXPECT_EQ(Search(*spCategory, u"p"), (Texts{u"Pop", u"Punk"}));
    EXPECT_EQ(Search(*spCategory, u"ro"), (Texts{u"Rock"}));
}

// A first key is answered from the cells' bytes before the values are all read; afterwards
// (the worker reads them once the answer is out) the same key searches the texts. Both agree,
// for initials outside ASCII and for list parts after the first.
TEST_F(QuickSearchCategoryTest, FirstLetterFromCellsAgreesWithFirstLetterFromTexts)
{
    AddFiles({u"Éclair", u"abba", u"Bach", u"ÉTÉ", u"Ägypten", u"ébène"}, u"Rock; électro");
    AddFiles({u"Abba", u"éclair"}, u"Électro;Pop");
    const struct {
        const char16_t* pszField;
        const char16_t* pszLetter;
        Texts aExpected;
    } aCases[] = {
        {u"Artist", u"é", {u"ébène", u"Éclair", u"ÉTÉ"}},
        {u"Artist", u"a", {u"abba"}},
        {u"Artist", u"ä", {u"Ägypten"}},
        {u"Genre", u"é", {u"électro"}},
        {u"Genre", u"p", {u"Pop"}},
        {u"Genre", u"r", {u"Rock"}},
    };
    for (const auto& c : aCases) {
        auto spCategory = MakeCategory(c.pszField);
        EXPECT_EQ(Search(*spCategory, c.pszLetter), c.aExpected) << CWString(c.pszLetter).ToUtf8();
        spCategory->ClearCache();
        EXPECT_EQ(Search(*spCategory, c.pszLetter), c.aExpected) << CWString(c.pszLetter).ToUtf8();
    }
}

TEST_F(QuickSearchCategoryTest, CappedResultsAreSearchedAgainInFull)
{
    {
        CScopedLock lock(Db().GetLock());
        for (int n = 0; n < 4500; ++n) {
            CMediaFile* pFile = AddRecord();
            pFile->SetFieldValue(Fields().FindField(u"Artist"), CWString::FormatNew(u"a%04d", n), false);
            m_files.Append(pFile->GetKey());
        }
    }
    auto spCategory = MakeCategory();
    EXPECT_EQ(Search(*spCategory, u"a0").size(), 1000u);
    EXPECT_TRUE(spCategory->GetState().spResults->capped);
    // a44xx lie past the cap, and past the values the capped search read: only a full search
    // finds them.
    EXPECT_EQ(Search(*spCategory, u"a44").size(), 100u);
    EXPECT_FALSE(spCategory->GetState().spResults->capped);
}

TEST_F(QuickSearchCategoryTest, RemovedFieldPublishesNothingAndRemovedFilesGoOnReset)
{
    AddFiles({u"Abba", u"Bach"});
    auto spCategory = MakeCategory();
    EXPECT_EQ(Search(*spCategory, u"b"), (Texts{u"Bach"}));

    // A record deleted while the category keeps its key is skipped on the rebuild.
    {
        CScopedLock lock(Db().GetLock());
        MFDB().RemoveFileAbsolute(FileMap().GetFileLocked(m_files.GetKeyAt(1)), 0, false);
    }
    spCategory->ResetFiles(std::make_shared<CQuickSearchFiles>(&Db(), m_files));
    EXPECT_FALSE(spCategory->HasValueTable());
    EXPECT_EQ(Search(*spCategory, u"b"), Texts{});

    Fields().RemoveField(u"Artist");
    spCategory->Begin(u"a");
    spCategory->WaitForExit();
    EXPECT_FALSE(spCategory->GetState().bDone);
}

// Typing fast: every text stops the previous search of every category first; the last text's
// results are the ones published.
TEST_F(QuickSearchCategoryTest, QuickTextsOnThreadsEndWithTheLastTextsResults)
{
    {
        CScopedLock lock(Db().GetLock());
        for (int n = 0; n < 3000; ++n) {
            CMediaFile* pFile = AddRecord();
            pFile->SetFieldValue(Fields().FindField(u"Artist"), CWString::FormatNew(u"artist %d", n), false);
            pFile->SetFieldValue(Fields().FindField(u"Genre"), CWString::FormatNew(u"g%d;h%d", n % 40, n % 7), false);
            m_files.Append(pFile->GetKey());
        }
    }
    std::vector<std::unique_ptr<CTestFieldCategory>> aCategories;
    aCategories.push_back(MakeCategory(u"Artist"));
    aCategories.push_back(MakeCategory(u"Genre"));
    aCategories.push_back(MakeCategory(u"Artist"));
    const char16_t* apszTexts[] = {u"a", u"ar", u"art", u"arti", u"g", u"g1", u"g12", u"h", u"artist 2", u"artist 29"};
    for (int nRound = 0; nRound < 3; ++nRound) {
        for (const char16_t* pszText : apszTexts) {
            for (auto& spCategory : aCategories)
                spCategory->SetStopFlag();
            for (auto& spCategory : aCategories) {
                spCategory->Begin(pszText);
                (void)spCategory->GetState();
            }
        }
    }
    for (auto& spCategory : aCategories)
        spCategory->WaitForExit();
    EXPECT_EQ(aCategories[0]->GetState().spResults->results.size(), 159u); // every number holding 29
    EXPECT_TRUE(aCategories[2]->GetState().bDone);
    EXPECT_TRUE(aCategories[1]->GetState().spResults->results.empty());
}

} // namespace
