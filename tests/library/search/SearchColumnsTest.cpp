// A term over a long list is matched column by column on worker threads, text compared on its
// stored bytes; over a short list record by record. Both must select the same records, for
// texts beyond ASCII, lists, file names stored against the record's own values, values shown
// through an empty text, numbers and anchored values.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/search/SearchHelper.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"

namespace {

// Above the size where the column pass starts, and split into several parts for workers.
constexpr int kColumnsRecordCount = 5000;
// Below the size where the column pass starts.
constexpr int kColumnsShortList = 1000;

const char16_t* const kColumnsArtists[] = {
    u"Lumen", u"LUMEN quartet", u"\u00c4rger Lumen", u"\u212aelvin",
    u"",      u"Birch",         u"\u0130stanbul",    u"(0x1234abcd):/x",
};
const char16_t* const kColumnsKeywords[] = {u"rock;pop", u"Lumen;live", u"", u"jazz", u"\u00e9t\u00e9;rock"};

class SearchColumnsTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        CLibraryField* pKeywords = AddField(u"Keywords", TypeList);
        CLibraryField* pRating = AddField(u"Rating", TypeInteger);
        CLibraryField* pMood = AddField(u"Mood");
        // A field shown through a text when empty matches that text.
        pMood->m_strEmptyText = u"No mood";
        CFieldArray& fields = Fields();
        for (const char16_t* pszName : {u"Filename", u"Name", u"Artist", u"Album", u"Keywords", u"Rating", u"Mood"})
            fields.FindField(pszName)->m_bDefaultSearch = true;
        CLibraryField* pArtist = fields.FindField(u"Artist");
        CLibraryField* pName = fields.FindField(u"Name");
        CLibraryField* pAlbum = fields.FindField(u"Album");
        CLibraryField* pFilename = fields.FindField(u"Filename");
        CScopedLock lock(Db().GetLock());
        for (int i = 0; i < kColumnsRecordCount; ++i) {
            CMediaFile* pFile = AddRecord();
            const CWString strArtist = kColumnsArtists[i % 8];
            const CWString strName = CWString::FormatNew(u"Song %d", i % 500);
            pFile->SetFieldValue(pArtist, strArtist, false);
            pFile->SetFieldValue(pName, strName, false);
            pFile->SetFieldValue(pAlbum, CWString::FormatNew(u"Album %d", i % 37), false);
            pFile->SetFieldValue(pKeywords, kColumnsKeywords[i % 5], false);
            pFile->SetFieldValue(pRating, CWString::FormatNew(u"%d", i % 6), false);
            if (i % 3 == 0)
                pFile->SetFieldValue(pMood, i % 2 ? u"Calm" : u"Lumen mood", false);
            // The name holds the record's Artist and Name, which a stored file name escapes.
            const CWString strFolder = i % 11 == 0 ? CWString(u"(0x00c0ffee):/lumen") : CWString(u"/music");
            pFile->SetFieldValue(pFilename, strFolder + u"/" + strArtist + u"/" + strName + u".mp3", true);
        }
        // A record that keeps no values in the stores: it reads empty, never the empty text.
        FileMap().CreateFile(kSourceAggregate, kSavedInLibrary);
    }

    std::vector<int> SortedKeys(const CMediaInfoArray& list)
    {
        std::vector<int> anKeys = ListKeys(list);
        std::sort(anKeys.begin(), anKeys.end());
        return anKeys;
    }
};

TEST_F(SearchColumnsTest, ColumnPassOnWorkerThreadsSelectsWhatTheRecordPassSelects)
{
    const char16_t* const kSearches[] = {
        u"lumen",
        u"LUMEN",
        u"\u00e4rger",
        u"kelvin",
        u"istanbul",
        u"-lumen",
        u"[Artist]=lumen",
        u"[Artist]=[lumen]",
        u"[Artist]=[lumen",
        u"[Artist]=quartet]",
        u"[Artist]=a-c",
        u"rock",
        u"+[Keywords]=rock,pop",
        u"[Keywords]=\u00e9t\u00e9",
        u"no mood",
        u"mood",
        u"[Rating]=3",
        u"3",
        u"[Rating]=>=4",
        u"music/birch",
        u"0x00c0ffee",
        u"song 42",
        u"lumen,birch",
        u"zzz",
    };
    CMediaInfoArray all(&Db());
    ASSERT_EQ(kColumnsRecordCount + 1,
              GetSearchResults(&Db(), u"", &all, false, nullptr, true, kSavedInLibrary, nullptr));
    for (const char16_t* pszSearch : kSearches) {
        SCOPED_TRACE(CWString(pszSearch).ToUtf8());
        CMediaInfoArray columns(&Db());
        GetSearchResults(&Db(), pszSearch, &columns, false, nullptr, true, kSavedInLibrary, nullptr);
        CMediaInfoArray records(&Db());
        for (int nStart = 0; nStart < all.GetCount(); nStart += kColumnsShortList) {
            CMediaInfoArray part(&Db());
            part.CopyRange(all, nStart, nStart + kColumnsShortList - 1);
            CMediaInfoArray found(&Db());
            GetSearchResults(&Db(), pszSearch, &found, false, &part, true, kSavedInLibrary, nullptr);
            records.Append(found);
        }
        EXPECT_EQ(SortedKeys(records), SortedKeys(columns));
    }
}

TEST_F(SearchColumnsTest, ColumnPassFindsTextBeyondAsciiListsAndTheEmptyText)
{
    const struct {
        const char16_t* m_pszSearch;
        int m_nExpected;
    } kCases[] = {
        {u"\u00e4rger", kColumnsRecordCount / 8},  // found in stored bytes beyond ASCII
        {u"no mood", kColumnsRecordCount * 2 / 3}, // records without a value show the empty text
        {u"[Keywords]=\u00e9t\u00e9", kColumnsRecordCount / 5},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.m_pszSearch).ToUtf8());
        CMediaInfoArray result(&Db());
        EXPECT_EQ(c.m_nExpected,
                  GetSearchResults(&Db(), c.m_pszSearch, &result, false, nullptr, true, kSavedInLibrary, nullptr));
    }
}

} // namespace
