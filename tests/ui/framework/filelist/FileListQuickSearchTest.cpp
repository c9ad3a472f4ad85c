/*
 * Checks that the quick search marks the same rows, key by key, as one whole search over the same
 * list. The fixture builds a library with a single default-search field and a list of file keys.
 * Each test fills the list, hands it with a text to Set, and compares the rows IsMatch accepts
 * with the rows of FindMatches. Reusing one search object for several texts also checks that what
 * an earlier text left behind does not change a later answer.
 */
#include "ui/framework/filelist/FileListQuickSearch.h"

#include <filesystem>
#include <memory>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"

namespace {

class QuickSearchTestFixture : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        std::filesystem::create_directories(HomePath() / "Library");
        m_spDatabase = std::make_unique<HVDB>(u"Test", CWString::FromUtf8((HomePath() / "Library").string() + "/"));
        m_spDatabase->SetMergeBuiltInFields(false);
        m_pArtist = new CLibraryField(m_spDatabase.get());
        m_pArtist->m_strName = m_pArtist->m_strDisplayName = u"Artist";
        m_pArtist->m_bDefaultSearch = true;
        m_spDatabase->GetFieldArray()->AddField(m_pArtist, MergeNone);
        // Add writes through the pointer the field array returns for this name, whichever object
        // the array kept.
        m_pArtist = m_spDatabase->GetFieldArray()->FindField(u"Artist");
        m_spFiles = std::make_unique<CMediaInfoArray>(m_spDatabase.get());
    }
    void TearDown() override
    {
        // The list was built on the raw database pointer, so it is released before the database.
        m_spFiles.reset();
        m_spDatabase.reset();
        CHalvoraTest::TearDown();
    }
    void Add(const char16_t* pszArtist)
    {
        CScopedLock lock(m_spDatabase->GetLock());
        CMediaFile* pFile = m_spDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetFieldValue(m_pArtist, pszArtist, false);
        // Row numbers follow the order of the Add calls: "Bear", added fourth, is row 3.
        m_spFiles->Append(pFile->GetKey());
    }
    // The rows the quick search marks, asked in row order.
    std::vector<int> MarkedRows(CFileListQuickSearch& search)
    {
        std::vector<int> anRows;
        for (int i = 0; i < m_spFiles->GetCount(); ++i) {
            if (search.IsMatch(m_spFiles->GetKeyAt(i)))
                anRows.push_back(i);
        }
        return anRows;
    }
    std::vector<int> WholeSearchRows(const char16_t* pszText)
    {
        // The result's own order drops out here, because the rows are collected in list order. A
        // text with a sort modifier can therefore be compared with the same row numbers as one
        // without.
        const CMediaInfoArray matches = CFileListQuickSearch::FindMatches(*m_spFiles, pszText);
        std::vector<int> anRows;
        for (int i = 0; i < m_spFiles->GetCount(); ++i) {
            if (matches.FindKey(m_spFiles->GetKeyAt(i)) >= 0)
                anRows.push_back(i);
        }
        return anRows;
    }

    std::unique_ptr<HVDB> m_spDatabase;
    CLibraryField* m_pArtist = nullptr;
    std::unique_ptr<CMediaInfoArray> m_spFiles;
};

TEST_F(QuickSearchTestFixture, RowsAreMarkedAsTheWholeSearchWouldMarkThem)
{
    for (const char16_t* pszArtist : {u"The Beatles", u"Abba", u"Beach House", u"Bear", u"Cher"})
        Add(pszArtist);
    struct SCase {
        const char16_t* szText;
        std::vector<int> anRows;
        const char* szWhy;
    };
    // "The Beatles", "Beach House" and "Bear" contain "bea" and are rows 0, 2 and 3; "Abba" and
    // "Cher" do not.
    const SCase kCases[] = {
        {u"bea", {0, 2, 3}, "a plain text is judged file by file"},
        {u"bea ~sort=[Artist]", {0, 2, 3}, "a search with a modifier runs over the whole list"},
        {u"zzz", {}, "no match"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CFileListQuickSearch search;
        CWStringArray aWords;
        search.Set(*m_spFiles, c.szText, aWords);
        EXPECT_EQ(c.anRows, MarkedRows(search));
        EXPECT_EQ(c.anRows, WholeSearchRows(c.szText));
        for (const auto& strWord : aWords)
            EXPECT_NE(u'~', strWord[0]) << "modifiers are not highlighted";
    }
    // Set is never called on this object, so even row 0, which "bea" marked above, is refused.
    CFileListQuickSearch search;
    EXPECT_FALSE(search.IsMatch(m_spFiles->GetKeyAt(0))) << "no search marks nothing";
}

TEST_F(QuickSearchTestFixture, ALongWalkSwitchesToOneWholeSearchWithTheSameAnswers)
{
    // "Bear" lands on rows 5, 1002, 1999, 2996, 3993 and 4990, so matches are due both early and
    // late in the walk, whichever way a row is answered.
    for (int i = 0; i < 5000; ++i)
        Add(i % 997 == 5 ? u"Bear" : u"Cher");
    CFileListQuickSearch search;
    CWStringArray aWords;
    search.Set(*m_spFiles, u"bea", aWords);
    EXPECT_EQ(WholeSearchRows(u"bea"), MarkedRows(search));
}

TEST_F(QuickSearchTestFixture, TypingOnGivesTheWholeSearchAnswerOfEachText)
{
    // Past the per-file limit, so the shorter texts leave whole results as well as file answers.
    for (int i = 0; i < 5000; ++i)
        Add(i % 997 == 5 ? u"Bear" : i % 13 == 0 ? u"Beach House" : u"Cher");
    // The sequences type on until nothing matches, add a second word, delete letters, add
    // punctuation, and narrow "ch", found in both "Beach House" and "Cher", to "che", found only
    // in "Cher".
    const std::vector<std::vector<const char16_t*>> aTyping = {
        {u"b", u"be", u"bea", u"beaz", u"beazz"}, {u"bea", u"bear", u"bear cher"}, {u"bear", u"bea", u"be"},
        {u"bear", u"bear-", u"bear-x"},           {u"ch", u"che", u"cher"},
    };
    for (const auto& aTexts : aTyping) {
        // One object lives through a whole sequence, so each Set meets the state left by the text
        // before it.
        CFileListQuickSearch search;
        CWStringArray aWords;
        for (size_t i = 0; i < aTexts.size(); ++i) {
            SCOPED_TRACE(CWString(aTexts[i]).ToUtf8());
            search.Set(*m_spFiles, aTexts[i], aWords);
            // Only the first rows are asked on the shorter texts, as the find bar stops at a match.
            if (i + 1 < aTexts.size() && i % 2 == 0) {
                // These answers are thrown away; the calls only leave a partly asked search
                // behind. In a sequence of five, texts 0 and 2 are treated so and texts 1, 3 and 4
                // are compared in full.
                for (int n = 0; n < 20; ++n)
                    search.IsMatch(m_spFiles->GetKeyAt(n));
                continue;
            }
            EXPECT_EQ(WholeSearchRows(aTexts[i]), MarkedRows(search));
        }
    }
    // A list that changed between keys is searched afresh.
    CFileListQuickSearch search;
    CWStringArray aWords;
    search.Set(*m_spFiles, u"zebr", aWords);
    EXPECT_TRUE(MarkedRows(search).empty());
    // "zebra" extends "zebr", which matched nothing. Narrowing that empty result would miss the
    // new file, which is row 5000 after rows 0 to 4999.
    Add(u"Zebra");
    search.Set(*m_spFiles, u"zebra", aWords);
    EXPECT_EQ(std::vector<int>{5000}, MarkedRows(search));
}

} // namespace
