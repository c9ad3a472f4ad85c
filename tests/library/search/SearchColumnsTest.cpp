// A term over a long list is matched column by column on worker threads, text compared on its
// stored bytes; over a short list record by record. Both must select the same records, for
// texts beyond ASCII, lists, file names stored against the record's own values, values shown
// through an empty text, numbers and anchored values.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/search/SearchHelper.h"
#include "library/storage/DataHolder.h"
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
    std::vector<CWString> aSearches(std::begin(kSearches), std::end(kSearches));
    // Long lists of exact values, as a pane's selection gives them: matched by look-up.
    CWStringArray aAlbums;
    CWStringArray aSongs;
    for (int i = 0; i < 40; ++i) {
        aAlbums.Add(CWString::FormatNew(i % 2 ? u"[ALBUM %d]" : u"[album %d]", i * 2));
        aSongs.Add(CWString::FormatNew(u"[Song %d]", i * 7));
    }
    aSearches.push_back(u"[Album]=" + aAlbums.Join(u","));
    aSearches.push_back(u"-[Album]=" + aAlbums.Join(u","));
    aSearches.push_back(u"[Name]=" + aSongs.Join(u",") + u",[lumen]");
    aSearches.push_back(u"[Artist]=" + aSongs.Join(u",") + u",[LUMEN],[birch]");
    aSearches.push_back(u"[Keywords]=" + aSongs.Join(u",") + u",[rock],[JAZZ]");
    aSearches.push_back(u"[Artist]=" + aSongs.Join(u",") + u",[lumen],[\u00e4rger lumen]");
    aSearches.push_back(u"[Artist]=" + aSongs.Join(u",") + u",lumen");
    CMediaInfoArray all(&Db());
    ASSERT_EQ(kColumnsRecordCount + 1,
              GetSearchResults(&Db(), u"", &all, false, nullptr, true, kSavedInLibrary, nullptr));
    for (const CWString& pszSearch : aSearches) {
        SCOPED_TRACE(pszSearch.ToUtf8());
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
    CMediaInfoArray albums(&Db());
    GetSearchResults(&Db(), aSearches[std::size(kSearches)], &albums, false, nullptr, true, kSavedInLibrary, nullptr);
    int nEvenAlbums = 0;
    for (int i = 0; i < kColumnsRecordCount; ++i)
        nEvenAlbums += (i % 37) % 2 == 0 ? 1 : 0;
    EXPECT_EQ(nEvenAlbums, albums.GetCount());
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

namespace {

// Enough records for a column pass over part of the library too, in runs of one value, so
// that the records of a run share one stored value.
constexpr int kColumnsValuesRecords = 9000;
constexpr int kColumnsValuesRun = 1000;
constexpr int kColumnsValuesSolo = 4321; // the one record of its value, inside another run

bool ColumnsValuesShared(int i)
{
    return (i / kColumnsValuesRun) % 3 == 0;
}

int ColumnsValuesTrack(int i)
{
    return i % 12 + 1;
}

class SearchColumnsValuesTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        CFieldArray& fields = Fields();
        m_pArtist = fields.FindField(u"Artist");
        CLibraryField* pTrack = fields.FindField(u"Track #");
        CLibraryField* pFilename = fields.FindField(u"Filename");
        for (CLibraryField* pField : {m_pArtist, pTrack, pFilename})
            pField->m_bDefaultSearch = true;
        CScopedLock lock(Db().GetLock());
        for (int i = 0; i < kColumnsValuesRecords; ++i) {
            CMediaFile* pFile = AddRecord();
            m_apFiles.push_back(pFile);
            const CWString strArtist = i == kColumnsValuesSolo  ? u"Solo Lumen"
                                       : ColumnsValuesShared(i) ? u"Lumen Shared"
                                                                : u"Other";
            pFile->SetFieldValue(m_pArtist, strArtist, false);
            pFile->SetFieldValue(pTrack, CWString::FormatNew(u"%d", ColumnsValuesTrack(i)), false);
            // Stored as a saved library keeps it: escaped against the record's Artist and
            // Track #.
            pFilename->GetDataHolder()->SetValue(
                pFile, CWString::FormatNew(u"/music/%s/%02d Take %d.mp3", strArtist, ColumnsValuesTrack(i), i), true,
                false, false);
        }
    }

    std::vector<int> KeysWhere(const std::function<bool(int)>& test) const
    {
        std::vector<int> anKeys;
        for (int i = 0; i < kColumnsValuesRecords; ++i)
            if (test(i))
                anKeys.push_back(m_apFiles[size_t(i)]->GetKey());
        return anKeys;
    }

    CLibraryField* m_pArtist = nullptr;
    std::vector<CMediaFile*> m_apFiles;
};

} // namespace

TEST_F(SearchColumnsValuesTest, ValueSharedByManyRecordsAndValueHeldOnceBothMatch)
{
    {
        CScopedLock lock(Db().GetLock());
        CDataHolder* pStore = m_pArtist->GetDataHolder();
        ASSERT_EQ(pStore->GetBlob(m_apFiles[0]), pStore->GetBlob(m_apFiles[kColumnsValuesRun - 1]));
    }
    const auto isLumen = [](int i) { return i == kColumnsValuesSolo || ColumnsValuesShared(i); };
    const struct {
        const char16_t* m_pszSearch;
        std::function<bool(int)> m_test;
    } kCases[] = {
        {u"lumen", isLumen},
        {u"-lumen", [&](int i) { return !isLumen(i); }},
        {u"[Artist]=solo", [](int i) { return i == kColumnsValuesSolo; }},
        // A formula is matched a batch of records at a time.
        {u"[=[Artist]]=lumen", isLumen},
        {u"-[=[Artist]]=lumen", [&](int i) { return !isLumen(i); }},
        {u"[Artist]=[lumen shared]", [](int i) { return i != kColumnsValuesSolo && ColumnsValuesShared(i); }},
        // Found in file names across the parts they escape.
        {u"\"05 take\"", [](int i) { return ColumnsValuesTrack(i) == 5; }},
        {u"shared/11",
         [](int i) { return i != kColumnsValuesSolo && ColumnsValuesShared(i) && ColumnsValuesTrack(i) == 11; }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.m_pszSearch).ToUtf8());
        CMediaInfoArray result(&Db());
        GetSearchResults(&Db(), c.m_pszSearch, &result, false, nullptr, true, kSavedInLibrary, nullptr);
        EXPECT_EQ(ListKeys(result), KeysWhere(c.m_test));
    }
}

// A formula of one field alone is read as the field; "Field(...)" keeps the evaluator, so both
// must find the same records: with the field's empty text shown, with its units, with "+".
TEST_F(SearchColumnsValuesTest, FormulaOfOneFieldFindsWhatTheEvaluatorFinds)
{
    CFieldArray& fields = Fields();
    CLibraryField* pAlbum = fields.FindField(u"Album");
    CLibraryField* pGenre = fields.FindField(u"Genre");
    pAlbum->m_strEmptyText = u"Unknown Album";
    pGenre->m_strUnitPrefix = u"genre ";
    pGenre->m_bShowUnits = true;
    fields.UpdateDerived();
    {
        CScopedLock lock(Db().GetLock());
        for (int i = 0; i < kColumnsValuesRecords; i += 3) {
            m_apFiles[size_t(i)]->SetFieldValue(pAlbum, u"Lumen Album", false);
            m_apFiles[size_t(i)]->SetFieldValue(pGenre, i % 2 ? u"Rock" : u"Jazz", false);
        }
    }
    const struct {
        const char16_t* m_pszBare;
        const char16_t* m_pszEvaluated;
        bool m_bSome;
    } kCases[] = {
        {u"[=[Artist]]=lumen", u"[=Field(Artist)]=lumen", true},
        {u"-[=[Artist]]=shared", u"-[=Field(Artist)]=shared", true},
        {u"+[=[Artist]]=solo lumen", u"+[=Field(Artist)]=solo lumen", true},
        {u"[=[Album]]=unknown", u"[=Field(Album)]=unknown", true},
        {u"[=[Genre]]=genre", u"[=Field(Genre)]=genre", true},
        {u"[=[Genre]]=[jazz]", u"[=Field(Genre)]=[jazz]", false},
        {u"[=[Track #]]=3", u"[=Field(Track #)]=3", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.m_pszBare).ToUtf8());
        CMediaInfoArray bare(&Db());
        CMediaInfoArray evaluated(&Db());
        GetSearchResults(&Db(), c.m_pszBare, &bare, false, nullptr, true, kSavedInLibrary, nullptr);
        GetSearchResults(&Db(), c.m_pszEvaluated, &evaluated, false, nullptr, true, kSavedInLibrary, nullptr);
        EXPECT_EQ(ListKeys(bare), ListKeys(evaluated));
        EXPECT_EQ(bare.GetCount() > 0, c.m_bSome);
    }
}

TEST_F(SearchColumnsValuesTest, ListThatIsNotTheWholeLibraryIsSearchedInItsOwnOrder)
{
    // Every other record, last first: long enough for the column pass.
    CMediaInfoArray source(&Db());
    std::vector<int> anExpected;
    for (int i = kColumnsValuesRecords - 1; i >= 0; i -= 2) {
        source.Append(m_apFiles[size_t(i)]->GetKey());
        if (i == kColumnsValuesSolo || ColumnsValuesShared(i))
            anExpected.push_back(m_apFiles[size_t(i)]->GetKey());
    }
    ASSERT_GE(source.GetCount(), 4096);
    CMediaInfoArray result(&Db());
    EXPECT_EQ(int(anExpected.size()),
              GetSearchResults(&Db(), u"lumen", &result, false, &source, true, kSavedInLibrary, nullptr));
    EXPECT_EQ(ListKeys(result), anExpected);
}
