/*
 * Fills the library with records whose values are all computed from the record number, so a test
 * can work out the expected hits with the same arithmetic. SetUp prepares clock, generator and
 * fields, then creates the records in number order and remembers each key at its number's
 * position. Record, Indexes and Search translate between keys and numbers through that table,
 * which spares tests from depending on key values.
 */
#include "SearchLibrary.h"

#include "core/DateTime.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/search/SearchHelper.h"
#include "library/storage/MediaFileMap.h"

const char16_t* const kSearchArtists[10] = {
    u"Lumen", u"LUMEN", u"The Lumen", u"Theta Waves", u"Ash Grove", u"Birch", u"Cedar Lane", u"Dune", u"", u"Echo"};
// Indexed by the same i % 10 as the artists, so the pairs are fixed: record 12 is "The Lumen" with
// "Lumen Days".
const char16_t* const kSearchAlbums[10] = {u"First Light", u"Bright", u"Lumen Days", u"Waves",          u"Grove",
                                           u"Bark",        u"Lane",   u"Sand",       u"Unknown Tracks", u"Echoes"};

namespace {

// The lengths 5, 4 and 3 share no factor, so a combination of genre, keywords and bitrate recurs
// only after 60 records and is unique among the 40 audio ones.
const char16_t* const kGenres[5] = {u"Rock", u"Pop", u"Jazz", u"Classical", u"Electronic"};
const char16_t* const kKeywords[4] = {u"rock;pop", u"rock", u"pop;live", u""};
constexpr int kBitrates[3] = {128, 192, 320};

uint32_t SavedFlagsOf(int i)
{
    switch (i) {
    case 45:
        return kSavedStoreTrack;
    case 46:
        return kSavedCD;
    case 47:
        return kSavedCD | kSavedInLibrary;
    case 48:
        return kSavedPlayingNow;
    case 49:
        return kSavedExplorer;
    default:
        return kSavedInLibrary;
    }
}

void FillRecord(CMediaFile& file, int i)
{
    const bool bAudio = i < 40;
    const bool bVideo = i >= 40 && i < 45;
    const char16_t* pszFolder = bAudio ? u"music" : bVideo ? u"video" : u"pictures";
    const char16_t* pszExtension = bAudio ? u"mp3" : bVideo ? u"mkv" : u"jpg";
    file.SetString(u"Filename", CWString::FormatNew(u"/media/%s/%02d.%s", pszFolder, i, pszExtension), false);
    // Record 17 has artist "Dune" and album "Sand", so among these three fields only its name
    // contains "Lumen".
    file.SetString(u"Name", i == 17 ? CWString(u"Under Lumen Skies") : CWString::FormatNew(u"Song %02d", i), false);
    file.SetString(u"Artist", kSearchArtists[i % 10], false);
    file.SetString(u"Album", kSearchAlbums[i % 10], false);
    file.SetInt64(u"Track #", i / 10 + 1, false);
    file.SetString(u"Genre", kGenres[i % 5], false);
    file.SetString(u"Keywords", kKeywords[i % 4], false);
    if (i % 6 != 0)
        file.SetInt64(u"Rating", i % 6, false);
    file.SetInt64(u"Duration", 120 + 5 * i, false);
    file.SetInt64(u"File Size", static_cast<int64_t>(i + 1) * 262144, false);
    file.SetInt64(u"Date Imported", kSearchNow - static_cast<int64_t>(i) * 86400 - 3600, false);
    // The records skipped here are exactly the "Electronic" ones, as both depend on i % 5.
    if (i % 5 != 4)
        file.SetInt64(u"Last Played", kSearchNow - static_cast<int64_t>(i) * 3600, false);
    CDateTime date;
    // Days stop at 28, so the date exists in every month; record 17 gets 1987-06-18.
    date.SetParts(1970 + i, i % 12 + 1, i % 28 + 1);
    file.SetDateTime(u"Date", date.GetValue(), false);
    file.SetString(u"Media Type", bAudio ? u"Audio" : bVideo ? u"Video" : u"Image", false);
    if (bAudio)
        file.SetInt64(u"Bitrate", kBitrates[i % 3], false);
    else {
        file.SetInt64(u"Width", bVideo ? 1920 : 800 + i, false);
        file.SetInt64(u"Height", bVideo ? 1080 : 600, false);
    }
    file.SetInt64(u"Number Plays", i % 7, false);
}

} // namespace

void CSearchLibraryTest::SetUp()
{
    CLibraryTest::SetUp();
    Clock().SetUnixTimeMicroseconds(kSearchNow * 1000000);
    Db().GetRandom().Seed(kSearchSeed);
    // The base SetUp turned merging of built-in fields off, so they are added explicitly, before
    // any record is filled.
    Fields().AddBuiltInFields(MergeNone);
    Db().RefreshFieldRefs();
    m_anKeys.clear();
    for (int i = 0; i < kSearchRecordCount; ++i) {
        CMediaFile* pFile = AddRecord(SavedFlagsOf(i));
        ASSERT_NE(pFile, nullptr);
        FillRecord(*pFile, i);
        m_anKeys.push_back(pFile->GetKey());
    }
}

CMediaFile* CSearchLibraryTest::Record(int nIndex)
{
    return FileMap().GetFile(m_anKeys[nIndex]);
}

std::vector<int> CSearchLibraryTest::Indexes(const CMediaInfoArray& list) const
{
    std::vector<int> anOut;
    for (int i = 0; i < list.GetCount(); ++i) {
        // A key without a record still yields an entry, so the output is as long as the list.
        int nIndex = -1;
        for (int j = 0; j < kSearchRecordCount; ++j)
            if (m_anKeys[j] == list.GetKeyAt(i))
                nIndex = j;
        anOut.push_back(nIndex);
    }
    return anOut;
}

std::vector<int> CSearchLibraryTest::Search(const CWString& strSearch, int nFileSourceMask)
{
    CMediaInfoArray result(&Db());
    GetSearchResults(&Db(), strSearch, &result, false, nullptr, true, nFileSourceMask, nullptr);
    return Indexes(result);
}

std::vector<int> CSearchLibraryTest::MainIndexes()
{
    // Tests the bit rather than equality, because record 47 carries the CD flag too. The result
    // ascends: 0 to 44, then 47.
    return IndexesWhere([](int i) { return (SavedFlagsOf(i) & kSavedInLibrary) != 0; });
}
