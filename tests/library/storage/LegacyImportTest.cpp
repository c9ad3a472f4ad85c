// The import of the oldest library format: hand-made containers of version 9 and lower with
// their text pairs, read through the media database's load.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/DateTime.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "system/tools/MessageBox.h"

namespace {

using CPairs = std::vector<std::pair<std::string, std::string>>;

// The example entry of 18 fields.
constexpr char kExampleValue[] = "a;b;c;mp3;;1234;200;5;17;1999;;;nice;128;;3;0;;";

// A container of the old format: the header without a header word, then each pair as two
// decimal-length strings (4 digits below version 9, 8 from 9 on), then the end marker.
std::string LegacyContainer(int nVersion, const CPairs& pairs, bool bEndMarker = true)
{
    // Room for the eight characters of a header such as "ZND-0009" and the closing zero.
    char achHeader[16];
    std::snprintf(achHeader, sizeof(achHeader), "ZND-%04d", nVersion);
    std::string strBytes = achHeader;
    // The width of the lengths is the only difference between the versions here: a key of eight
    // characters is preceded by "0008" in version 8 and by "00000008" in version 9.
    const char* pszLength = nVersion < 9 ? "%04zu" : "%08zu";
    auto appendString = [&](const std::string& str) {
        char achLength[16];
        std::snprintf(achLength, sizeof(achLength), pszLength, str.size());
        strBytes += achLength;
        strBytes += str;
    };
    for (const auto& [strKey, strValue] : pairs) {
        appendString(strKey);
        appendString(strValue);
    }
    // The marker is a pair of two empty strings, so it appears as 8 zeros in version 8 and 16
    // zeros in version 9.
    if (bEndMarker) {
        appendString("");
        appendString("");
    }
    return strBytes;
}

// Stands in for the user: each message box is recorded and answered with m_nAnswer. Tests can thus
// count the questions and choose the reply without a window on the screen.
class CLegacyImportTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        // The answer is read when the question comes, so a test may change m_nAnswer up to the
        // moment it loads.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aRequests.push_back(request);
            SMessageBoxAnswer answer;
            answer.m_nResult = m_nAnswer;
            return answer;
        });
        // The paths of the entries name no files: the re-read would find nothing.
        Db().SetSuppressLegacyUpdate(true);
    }
    void TearDown() override
    {
        // The responder holds a pointer to this fixture and must be gone before the fixture is.
        SetMessageBoxResponder({});
        CLibraryTest::TearDown();
    }

    CPlaylistsExDB& PLDB() { return *Db().GetPLDB(); }
    CWString LibraryFile() const { return LibraryFolder() + u"mediafiles.zrd"; }

    void WriteLibrary(const std::string& strBytes)
    {
        std::ofstream file(LibraryFile().ToUtf8(), std::ios::binary | std::ios::trunc);
        file.write(strBytes.data(), std::streamsize(strBytes.size()));
    }

    std::string ReadLibrary() const
    {
        std::ifstream file(LibraryFile().ToUtf8(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Goes through the media database's own load, whereas the tests that also save or refuse call
    // Load on the whole library.
    bool Import(const CPairs& pairs, int nVersion = 9)
    {
        WriteLibrary(LegacyContainer(nVersion, pairs));
        return MFDB().Load(LibraryFile());
    }

    CMediaFile* FileByName(const CWString& strPath) { return FileMap().FindFileByFilename(strPath, 0xFFFFFFFF); }

    std::vector<SMessageBoxRequest> m_aRequests;
    int m_nAnswer = IDYES;
};

TEST_F(CLegacyImportTest, ExampleEntryFillsTheRecordFieldByField)
{
    // Both widths of the length prefix must lead to the same record. The count has to be 1 in the
    // second round too, so a load does not add to what the one before it left.
    for (int nVersion : {8, 9}) {
        SCOPED_TRACE(nVersion);
        ASSERT_TRUE(Import({{"C:\\x.mp3", kExampleValue}}, nVersion));
        ASSERT_EQ(1, FileMap().GetCount());
        CMediaFile* pFile = FileMap().GetFile(1);
        ASSERT_NE(nullptr, pFile);

        // The entry's fields are read by position: the ninth, 17, becomes "Rock" through the genre
        // table, and "Filename" comes from the pair's key. "Media Type" is in neither, yet must be
        // set, and the last three have no field among the 18, so they stay empty.
        const std::pair<const char16_t*, const char16_t*> kExpected[] = {
            {u"Artist", u"a"},       {u"Album", u"b"},          {u"Name", u"c"},
            {u"File Type", u"mp3"},  {u"File Size", u"1234"},   {u"Duration", u"200"},
            {u"Number Plays", u"5"}, {u"Genre", u"Rock"},       {u"Comment", u"nice"},
            {u"Bitrate", u"128"},    {u"Track #", u"3"},        {u"Date Created", u"0"},
            {u"Image File", u""},    {u"Media Type", u"Audio"}, {u"Filename", u"C:\\x.mp3"},
            {u"Rating", u""},        {u"Album Artist", u""},    {u"Last Played", u""},
        };
        for (const auto& [pszField, pszValue] : kExpected) {
            SCOPED_TRACE(CWString(pszField).ToUtf8());
            EXPECT_EQ(CWString(pszValue), pFile->GetString(pszField));
        }
        // The entry holds only a year, so only the year of the resulting date is compared.
        EXPECT_EQ(1999, CDateTime(pFile->GetDateTime(u"Date")).GetYear());
        // 18 fields: no custom values, no memberships, the flags it was made with.
        EXPECT_EQ(kSavedInLibrary, pFile->GetSavedFlags());
        EXPECT_EQ(nullptr, Fields().FindField(u"Custom 1"));
        // The values came from the library and not from an edit, so no write to the file's tags
        // may be waiting.
        EXPECT_EQ(nullptr, pFile->GetPendingTagWrite());
        EXPECT_TRUE(MFDB().IsChanged());
        // The old file cannot be updated piecemeal; the next save has to write the whole library.
        EXPECT_TRUE(MFDB().NeedsFullSave());
    }
    // Each of the two loads asks once.
    ASSERT_EQ(2u, m_aRequests.size());
    EXPECT_EQ(u"Confirm Library Upgrade", m_aRequests[0].m_strCaption);
    EXPECT_EQ(MB_YESNO, m_aRequests[0].m_nButtonSet);
    EXPECT_NE(std::u16string::npos, m_aRequests[0].m_strText.find(u"can not run until you allow it"));
}

TEST_F(CLegacyImportTest, GenreNumbersComeFromTheTable)
{
    struct SCase {
        const char* pszGenre;
        const char16_t* pszExpected;
    };
    // The table covers 0 to 147. Numbers outside it, such as -1 and 148, give no genre, while text
    // that is no number is kept as it is. "Psychadelic" is the spelling the table uses.
    const SCase kCases[] = {
        {"0", u"Blues"}, {"67", u"Psychadelic"}, {"147", u"SynthPop"},        {"148", u""},
        {"-1", u""},     {"200", u""},           {"Jazz Rock", u"Jazz Rock"}, {"", u""},
    };
    CPairs pairs;
    for (const SCase& c : kCases) {
        // The genre is the ninth field, and the key repeats it so that each record can be found
        // again by name.
        pairs.push_back(
            {std::string("/m/") + c.pszGenre, std::string("a;b;c;mp3;;1;2;3;") + c.pszGenre + ";1999;;;;;;;;;"});
    }
    ASSERT_TRUE(Import(pairs));
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszGenre);
        CMediaFile* pFile = FileByName(CWString::FromUtf8(std::string("/m/") + c.pszGenre));
        ASSERT_NE(nullptr, pFile);
        EXPECT_EQ(CWString(c.pszExpected), pFile->GetString(u"Genre"));
    }
}

TEST_F(CLegacyImportTest, LaterFieldsSetCustomValuesMembershipsFlagsAndAnalysis)
{
    // Memberships name playlists by number, so lists 3 and 7 must exist before the import, and the
    // asserts make sure they got those numbers.
    const int nList3 = PLDB().CreatePlaylistByPath(u"Three", PLAYLIST_KIND_PLAYLIST, 0, true, false, nullptr, 3, false);
    const int nList7 = PLDB().CreatePlaylistByPath(u"Seven", PLAYLIST_KIND_PLAYLIST, 0, true, false, nullptr, 7, false);
    ASSERT_EQ(3, nList3);
    ASSERT_EQ(7, nList7);
    // These are the first 18 fields. What each entry appends starts at field 19: three custom
    // values, last played, memberships, rating, flags, album artist, and gain and peak as one
    // pair.
    const std::string strCommon = "a;b;c;mp3;;1;2;3;;1999;;;;;;;;;";
    ASSERT_TRUE(Import({
        {"CUSTOMFIELDS", "|Mood||Source"},
        {"FOLDER", "/m/"},
        {"/m/full.mp3", strCommon + "one;two;three;1600000000;3|0|7|12;4;5;Band;-6.5|0.75;"},
        {"/m/next.mp3", strCommon + ";;;;7|5;0;1;1;|;"},
        {"/m/short19.mp3", strCommon + "solo;"},
    }));
    // Five pairs but three records: "CUSTOMFIELDS" and "FOLDER" are settings, not files.
    ASSERT_EQ(3, FileMap().GetCount());

    CMediaFile* pFull = FileByName(u"/m/full.mp3");
    ASSERT_NE(nullptr, pFull);
    EXPECT_EQ(u"one", pFull->GetString(u"Custom 1"));
    EXPECT_EQ(u"two", pFull->GetString(u"Custom 2"));
    EXPECT_EQ(u"three", pFull->GetString(u"Custom 3"));
    // "|Mood||Source" splits into an empty piece, "Mood", an empty piece and "Source". An empty
    // piece leaves the field its default name, so only the second of these three is renamed.
    EXPECT_EQ(u"Custom 1", Fields().FindField(u"Custom 1")->m_strDisplayName);
    EXPECT_EQ(u"Mood", Fields().FindField(u"Custom 2")->m_strDisplayName);
    EXPECT_EQ(u"Custom 3", Fields().FindField(u"Custom 3")->m_strDisplayName);
    EXPECT_EQ(u"1600000000", pFull->GetString(u"Last Played"));
    EXPECT_EQ(u"4", pFull->GetString(u"Rating"));
    EXPECT_EQ(5u, pFull->GetSavedFlags());
    EXPECT_EQ(u"Band", pFull->GetString(u"Album Artist"));
    EXPECT_DOUBLE_EQ(-6.5, pFull->GetNumber(u"Replay Gain"));
    EXPECT_DOUBLE_EQ(0.75, pFull->GetNumber(u"Peak Level"));

    CMediaFile* pNext = FileByName(u"/m/next.mp3");
    ASSERT_NE(nullptr, pNext);
    // Some values stand for nothing: a rating of 0, an album artist of "1" and a bare "|" for gain
    // and peak all leave their fields empty.
    EXPECT_EQ(u"", pNext->GetString(u"Rating"));
    EXPECT_EQ(kSavedInLibrary, pNext->GetSavedFlags());
    EXPECT_EQ(u"", pNext->GetString(u"Album Artist"));
    EXPECT_TRUE(pNext->IsFieldEmpty(u"Replay Gain"));
    EXPECT_TRUE(pNext->IsFieldEmpty(u"Peak Level"));

    // Field 19 alone: the entry ends at the first missing field.
    CMediaFile* pShort = FileByName(u"/m/short19.mp3");
    ASSERT_NE(nullptr, pShort);
    EXPECT_EQ(u"solo", pShort->GetString(u"Custom 1"));
    EXPECT_EQ(kSavedInLibrary, pShort->GetSavedFlags());

    // '3|0|7|12' and '7|5': playlist 7 holds next (position 5) before full (position 12).
    CMediaInfoArray three(&Db());
    CMediaInfoArray seven(&Db());
    PLDB().GetPlaylistFiles(3, three);
    PLDB().GetPlaylistFiles(7, seven);
    // The pair "3|0" puts the full record alone in list 3. In list 7 the order follows the stored
    // positions and not the order of the entries in the file.
    EXPECT_EQ(std::vector<int>({pFull->GetKey()}), ListKeys(three));
    EXPECT_EQ(std::vector<int>({pNext->GetKey(), pFull->GetKey()}), ListKeys(seven));
}

TEST_F(CLegacyImportTest, ShortEntriesAreSkippedAndTheRestImported)
{
    ASSERT_TRUE(Import({
        {"/m/1.mp3", kExampleValue},
        {"/m/short.mp3", "a;b;c;"},
        {"/m/none.mp3", "no separator"},
        {"/m/2.mp3", kExampleValue},
    }));
    // Neither the entry with three fields nor the one without a separator stops the import. They
    // use up no key either: the second good entry gets key 2.
    EXPECT_EQ(2, FileMap().GetCount());
    EXPECT_EQ(u"/m/1.mp3", FileMap().GetFile(1)->GetString(u"Filename"));
    EXPECT_EQ(u"/m/2.mp3", FileMap().GetFile(2)->GetString(u"Filename"));
}

TEST_F(CLegacyImportTest, EndOfFileEndsTheListLikeTheMarker)
{
    // The four zeros are half of an eight-digit length, so the file ends in the middle of a
    // prefix. The load must still succeed and keep the record before it.
    WriteLibrary(LegacyContainer(9, {{"/m/1.mp3", kExampleValue}}, false) + "0000");
    ASSERT_TRUE(MFDB().Load(LibraryFile()));
    EXPECT_EQ(1, FileMap().GetCount());
}

TEST_F(CLegacyImportTest, EveryRecordReReadsItsFileUnlessSuppressed)
{
    const std::string strSong = (HomePath() / "song.mp3").string();
    // The temporary stream closes at the end of the statement, so all ten bytes are on disk before
    // the import looks at the file.
    std::ofstream(strSong, std::ios::binary) << "0123456789";
    // The sixth field, the file size, is left empty, so any size that appears later can only come
    // from the file itself.
    const std::string strEntry = "a;b;c;mp3;;;200;5;17;1999;;;;;;;;;";
    const CPairs pairs = {{strSong, strEntry}, {"/m/missing.mp3", strEntry}};

    ASSERT_TRUE(Import(pairs));
    EXPECT_EQ(u"", FileByName(CWString::FromUtf8(strSong))->GetString(u"File Size"));

    // With the re-read allowed, the existing file supplies its size of 10, and its imported artist
    // stays because ten digits carry no tag. The missing file keeps its imported values and gets
    // no size.
    Db().SetSuppressLegacyUpdate(false);
    ASSERT_TRUE(Import(pairs));
    CMediaFile* pSong = FileByName(CWString::FromUtf8(strSong));
    ASSERT_NE(nullptr, pSong);
    EXPECT_EQ(u"10", pSong->GetString(u"File Size"));
    EXPECT_EQ(u"a", pSong->GetString(u"Artist"));
    CMediaFile* pMissing = FileByName(u"/m/missing.mp3");
    ASSERT_NE(nullptr, pMissing);
    EXPECT_EQ(u"a", pMissing->GetString(u"Artist"));
    EXPECT_EQ(u"", pMissing->GetString(u"File Size"));
}

TEST_F(CLegacyImportTest, RefusalLeavesAnEmptyLibraryAndTheOldFileUntouched)
{
    m_nAnswer = IDNO;
    std::vector<std::pair<int, intptr_t>> aHostCalls;
    Db().SetHostCallback(
        [](void* pContext, int nCode, intptr_t nValue1, intptr_t) -> int64_t {
            static_cast<std::vector<std::pair<int, intptr_t>>*>(pContext)->push_back({nCode, nValue1});
            return 0;
        },
        &aHostCalls);
    const std::string strOld = LegacyContainer(9, {{"/m/1.mp3", kExampleValue}});
    WriteLibrary(strOld);
    EXPECT_FALSE(Db().Load());
    EXPECT_EQ(1u, m_aRequests.size());
    // The host hears of the lengthy operation before the question.
    EXPECT_NE(aHostCalls.end(), std::find(aHostCalls.begin(), aHostCalls.end(), std::pair<int, intptr_t>(3, 1)));
    EXPECT_EQ(0, FileMap().GetCount());
    // After a refusal the library in memory is empty, so a save would replace the user's old file
    // with nothing. It has to fail, and the file is compared byte for byte.
    EXPECT_FALSE(Db().Save(false, true));
    EXPECT_EQ(strOld, ReadLibrary());
}

TEST_F(CLegacyImportTest, ImportedLibraryIsSavedInTheCurrentFormat)
{
    WriteLibrary(LegacyContainer(9, {{"/m/1.mp3", kExampleValue}}));
    ASSERT_TRUE(Db().Load());
    ASSERT_TRUE(Db().Save(false, false));
    // The first eight characters are the container header, which now carries version 18 instead of
    // 9.
    EXPECT_EQ(0, ReadLibrary().compare(0, 8, "ZND-0018"));

    Reopen();
    ASSERT_TRUE(Db().Load());
    // Still the single question from the import: the saved file is in the current format, so
    // loading it asks nothing. The genre comes back as the text "Rock", no longer as a number.
    EXPECT_EQ(1u, m_aRequests.size());
    ASSERT_EQ(1, FileMap().GetCount());
    EXPECT_EQ(u"a", FileMap().GetFile(1)->GetString(u"Artist"));
    EXPECT_EQ(u"Rock", FileMap().GetFile(1)->GetString(u"Genre"));
}

} // namespace
