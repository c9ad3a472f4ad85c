// A compiled search run again after values changed: each run reads the values as they are
// now, including records that share one stored value and records without a value.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/search/SearchHelper.h"
#include "library/storage/MediaFile.h"
#include "library/support/LibraryTest.h"

namespace {

class SearchPassTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        m_pArtist = Fields().FindField(u"Artist");
        m_pGenre = Fields().FindField(u"Genre");
        m_pArtist->m_bDefaultSearch = true;
        m_pGenre->m_bDefaultSearch = true;
    }

    void Set(CMediaFile* pFile, CLibraryField* pField, const char16_t* pszValue)
    {
        CScopedLock lock(Db().GetLock());
        pFile->SetFieldValue(pField, pszValue, false);
    }

    std::vector<int> Run(CZNSearchHelper& helper)
    {
        CMediaInfoArray result(&Db());
        helper.GetResults(nullptr, &result, true);
        std::vector<int> anKeys = ListKeys(result);
        std::sort(anKeys.begin(), anKeys.end());
        return anKeys;
    }

    CLibraryField* m_pArtist = nullptr;
    CLibraryField* m_pGenre = nullptr;
};

} // namespace

TEST_F(SearchPassTest, ChangedValuesAreSeenByTheNextRunOfOneCompiledSearch)
{
    CMediaFile* pA = AddRecord();
    CMediaFile* pB = AddRecord();
    CMediaFile* pC = AddRecord();
    CMediaFile* pD = AddRecord();
    Set(pA, m_pArtist, u"Lumen");
    Set(pB, m_pArtist, u"Lumen");
    Set(pC, m_pArtist, u"Other");

    CZNSearchHelper fieldSearch(&Db(), u"[Artist]=lumen");
    CZNSearchHelper generalSearch(&Db(), u"lumen");
    CZNSearchHelper negatedSearch(&Db(), u"-[Artist]=lumen");
    EXPECT_EQ(Run(fieldSearch), (std::vector<int>{pA->GetKey(), pB->GetKey()}));
    EXPECT_EQ(Run(generalSearch), (std::vector<int>{pA->GetKey(), pB->GetKey()}));
    EXPECT_EQ(Run(negatedSearch), (std::vector<int>{pC->GetKey(), pD->GetKey()}));

    // One of two records sharing a value changes, another value changes and a record gets a
    // value where it had none.
    Set(pA, m_pArtist, u"Nobody");
    Set(pC, m_pArtist, u"Lumen X");
    Set(pD, m_pGenre, u"Lumen Wave");
    EXPECT_EQ(Run(fieldSearch), (std::vector<int>{pB->GetKey(), pC->GetKey()}));
    EXPECT_EQ(Run(generalSearch), (std::vector<int>{pB->GetKey(), pC->GetKey(), pD->GetKey()}));
    EXPECT_EQ(Run(negatedSearch), (std::vector<int>{pA->GetKey(), pD->GetKey()}));
}
