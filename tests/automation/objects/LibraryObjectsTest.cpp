// The automation objects over a small library of the test's own: files and file objects,
// playlists and fields, the equalizer's band characters and Playing Now's next and previous
// positions.

#include <filesystem>
#include <fstream>
#include <string>

#include "automation/objects/CurPlaylistAutomation.h"
#include "automation/objects/FileAutomation.h"
#include "automation/objects/FilesAutomation.h"
#include "automation/objects/PlaybackAutomation.h"
#include "automation/objects/PlaylistsAutomation.h"
#include "automation/objects/VersionAutomation.h"
#include "automation/objects/ZNAutomation.h"
#include "DispatchCalls.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "system/tools/AnalyzerHelper.h"

namespace fs = std::filesystem;

namespace {

// What the tag analyzer was asked to write, file by file.
struct SWrittenTags {
    // One entry stands for one SaveInfo call; a picture or artist that was not set stays empty.
    CWString strFile;
    CWString strPicture;
    CWString strArtist;
};

// Stands in for a file's tags in memory: the artist and the picture path are kept for the test to
// check, other names are dropped, and reads give empty text, so no real media file is needed.
class CRecordingTagInfo final : public CAnalyzerInfo {
public:
    explicit CRecordingTagInfo(const CWString& strFile) { m_written.strFile = strFile; }
    CWString GetFileName() const override { return m_written.strFile; }
    CWString GetInfoString(const CWString&) const override { return CWString(); }
    void SetInfoString(const CWString& strName, const CWString& strValue) override
    {
        if (strName == u"Artist")
            m_written.strArtist = strValue;
    }
    CWString ExtractPictureToFile() override { return CWString(); }
    bool SetPicture(const CWString& strPicturePath) override
    {
        m_written.strPicture = strPicturePath;
        return true;
    }
    // Public because the analyzer's SaveInfo copies it out of the info it is handed.
    SWrittenTags m_written;
};

// Hands out a recording info for its single entry and, on SaveInfo, appends what that info
// collected to the test's vector. The vector is held by reference and must outlive the analyzer.
class CRecordingTagAnalyzer final : public CTagAnalyzer {
public:
    CRecordingTagAnalyzer(const CWString& strFile, std::vector<SWrittenTags>& aWritten)
        : m_strFile(strFile), m_aWritten(aWritten)
    {
    }
    int GetEntryCount() const override { return 1; }
    std::unique_ptr<CAnalyzerInfo> GetInfo(int nEntry) override
    {
        // A new info comes from each call for entry 0, so values set on one reach the record only
        // if that same info is passed to SaveInfo.
        return nEntry == 0 ? std::make_unique<CRecordingTagInfo>(m_strFile) : nullptr;
    }
    bool SaveInfo(CAnalyzerInfo& info) override
    {
        // The cast relies on the info having come from GetInfo above. The values are copied, so
        // the entry stays after the info is destroyed, and setting a value without saving leaves
        // no entry.
        m_aWritten.push_back(static_cast<CRecordingTagInfo&>(info).m_written);
        return true;
    }

private:
    CWString m_strFile;
    std::vector<SWrittenTags>& m_aWritten;
};

// Gives each test a newly loaded library in its home folder and an automation root over it. Tests
// add records straight to the library and then look at them through automation calls, so both
// sides work on the same data.
class LibraryObjectsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        const fs::path folder = HomePath() / "library";
        fs::create_directories(folder);
        m_spCore = std::make_unique<CHVDBCore>();
        // A fatal failure here keeps the test body from running, so tests can count on a loaded
        // library and on m_spRoot being set.
        ASSERT_EQ(eLibraryLoaded, m_spCore->LoadLibrary(u"Main", CWString::FromUtf8(folder.string() + "/"), false, -1));
        m_spRoot = CComPtr<IDispatch>::Adopt(new CZNAutomation(false, false));
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the automation root goes while the library it
        // works on still exists.
        m_spRoot.Reset();
        m_spCore.reset();
        CHalvoraTest::TearDown();
    }

    // A library record with a name, an artist and a size.
    int AddRecord(const char16_t* pszName, const char16_t* pszArtist, const char16_t* pszSize = u"1000")
    {
        CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        EXPECT_TRUE(pFile);
        // The path is made from the name, so record "One" stands for One.mp3 in the home folder.
        // No file is written there; a test that needs one on disk creates it itself.
        const std::string strPath = (HomePath() / (CWString(pszName).ToUtf8() + ".mp3")).string();
        pFile->SetString(u"Filename", CWString::FromUtf8(strPath), false);
        pFile->SetString(u"Name", pszName, false);
        pFile->SetString(u"Artist", pszArtist, false);
        pFile->SetString(u"File Size", pszSize, false);
        return pFile->GetKey();
    }

    // The default flags reach methods and property reads alike; a property write passes
    // DISPATCH_PROPERTYPUT. CallMember fails the test when a call does not return S_OK, so the
    // callers check just the value.
    static CVariant Call(IDispatch* pObject, const char16_t* pszMember, std::vector<CVariant> aArgs = {},
                         WORD wFlags = DISPATCH_METHOD | DISPATCH_PROPERTYGET)
    {
        return CallMember(pObject, pszMember, std::move(aArgs), wFlags);
    }
    static CVariant I4(LONG n) { return I4Arg(n); }
    static CVariant Text(const CWString& str) { return TextArg(str); }
    // A result of another type turns into a marker text, so it shows up as a failed comparison
    // instead of having its union read as a string.
    static std::string TextOf(const CVariant& var)
    {
        return var.vt == VT_BSTR ? StringFromBstr(var.bstrVal).ToUtf8() : std::string("(not a text)");
    }

    // Members are destroyed in reverse order, so even without TearDown the root would be released
    // before the library.
    std::unique_ptr<CHVDBCore> m_spCore;
    CComPtr<IDispatch> m_spRoot;
};

TEST_F(LibraryObjectsTest, FilesObjectsIndexEditTotalAndSave)
{
    // The sizes add up to 5000000005, past the 4294967296 values of 32 bits; a total kept in 32
    // bits would come out as 705032709.
    AddRecord(u"One", u"A", u"3000000000");
    AddRecord(u"Two", u"B", u"2000000000");
    AddRecord(u"Three", u"A", u"5");
    CVariant files = Call(m_spRoot.Get(), u"Search", {Text(u"[Artist]=A")});
    ASSERT_EQ(VT_DISPATCH, files.vt);
    EXPECT_EQ(2, Call(files.pdispVal, u"GetNumberFiles").lVal);
    // The search found two files, so the valid indexes are 0 and 1. One step outside on either
    // side gives a null object while the call itself still succeeds.
    EXPECT_EQ(nullptr, Call(files.pdispVal, u"GetFile", {I4(-1)}).pdispVal);
    EXPECT_EQ(nullptr, Call(files.pdispVal, u"GetFile", {I4(2)}).pdispVal);

    CVariant all = Call(m_spRoot.Get(), u"Search", {Text(u"")});
    EXPECT_EQ(3, Call(all.pdispVal, u"GetNumberFiles").lVal);
    // Totals past 4 GB in full, the "what" in any case; other totals "-1".
    EXPECT_EQ("5000000005", TextOf(Call(all.pdispVal, u"Analyze", {Text(u"SIZE")})));
    EXPECT_EQ("-1", TextOf(Call(all.pdispVal, u"Analyze", {Text(u"bitrate")})));
    // Set(-1) sets every file; Set(count) none.
    Call(all.pdispVal, u"Set", {I4(-1), Text(u"Genre"), Text(u"Jazz")});
    Call(all.pdispVal, u"Set", {I4(3), Text(u"Genre"), Text(u"Rock")});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ("Jazz", TextOf(Call(all.pdispVal, u"Get", {I4(i), Text(u"Genre")})));
    // A file's size above 2^31 reads clamped.
    CVariant file = Call(m_spRoot.Get(), u"GetFile", {Text(CWString::FromUtf8((HomePath() / "One.mp3").string()))});
    // The record's 3000000000 does not fit the signed 32-bit result, whose largest value is
    // 2147483647.
    EXPECT_EQ(2147483647, Call(file.pdispVal, u"Filesize").lVal);
    EXPECT_EQ("One", TextOf(Call(file.pdispVal, u"Name")));
    // "pls" is no format here: nothing written, 0.
    const fs::path list = HomePath() / "list.pls";
    EXPECT_EQ(0, Call(all.pdispVal, u"Save", {Text(CWString::FromUtf8(list.string())), Text(u"pls"), I4(0)}).lVal);
    EXPECT_FALSE(fs::exists(list));
    const fs::path m3u = HomePath() / "list.m3u";
    // The format name is accepted in capitals, and 1 reports that the list was written.
    EXPECT_EQ(1, Call(all.pdispVal, u"Save", {Text(CWString::FromUtf8(m3u.string())), Text(u"M3U"), I4(1)}).lVal);
    std::ifstream in(m3u);
    std::string strFirst;
    std::getline(in, strFirst);
    // The song lies in the same folder as the list, so its line is the bare file name, with no
    // header line before it. getline takes away the line feed and leaves the carriage return,
    // which shows the CR LF line ending.
    EXPECT_EQ("One.mp3\r", strFirst);
    // AddExistingFile: a position before the start inserts at the front; a bad index gives -1.
    CVariant built = Call(m_spRoot.Get(), u"CreateFiles");
    CVariant allArg(all);
    // The arguments are the source list, the index in it and the position to insert at; the result
    // is the position the file got. Position -5 becomes 0, and 99 in a list of one file becomes 1,
    // the end.
    EXPECT_EQ(0, Call(built.pdispVal, u"AddExistingFile", {allArg, I4(1), I4(-5)}).lVal);
    EXPECT_EQ(1, Call(built.pdispVal, u"AddExistingFile", {allArg, I4(0), I4(99)}).lVal);
    EXPECT_EQ(-1, Call(built.pdispVal, u"AddExistingFile", {allArg, I4(7), I4(0)}).lVal);
    // No record has key -1, so nothing is added and the count stays at the two files inserted
    // above.
    Call(built.pdispVal, u"AddFileByKey", {I4(-1)});
    EXPECT_EQ(2, Call(built.pdispVal, u"GetNumberFiles").lVal);
}

TEST_F(LibraryObjectsTest, AFileObjectOfNoRecordAnswersEmptyAndYearPutsWriteTheDate)
{
    CVariant missing = Call(m_spRoot.Get(), u"GetFile", {Text(u"/no/such/file.mp3")});
    ASSERT_EQ(VT_DISPATCH, missing.vt);
    // A path without a record still gives an object, not null; its key of -1 is how a caller can
    // tell.
    EXPECT_EQ(-1, Call(missing.pdispVal, u"GetKey").lVal);
    EXPECT_EQ("", TextOf(Call(missing.pdispVal, u"Artist")));
    EXPECT_EQ(0, Call(missing.pdispVal, u"Filesize").lVal);
    EXPECT_FALSE(Call(missing.pdispVal, u"Set", {Text(u"Artist"), Text(u"X")}).boolVal);
    EXPECT_EQ(nullptr, Call(missing.pdispVal, u"GetAlbumFiles").pdispVal);

    const int nKey = AddRecord(u"Song", u"A");
    CVariant file = Call(m_spRoot.Get(), u"GetFileByKey", {I4(nKey)});
    EXPECT_EQ(nKey, Call(file.pdispVal, u"GetKey").lVal);
    // Year is one member name used both ways: the flags decide whether the argument is stored or
    // the value read.
    Call(file.pdispVal, u"Year", {I4(1999)}, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(1999, Call(file.pdispVal, u"Year").lVal);
    Call(file.pdispVal, u"Year", {I4(0)}, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(0, Call(file.pdispVal, u"Year").lVal);
    // A rights-management header has no counterpart here, in any case of its name.
    EXPECT_EQ("", TextOf(Call(file.pdispVal, u"Get", {Text(u"drmheader.Name"), I4(0)})));
    Call(file.pdispVal, u"UpdatePlaybackStats", {I4(3)});
    EXPECT_EQ(3, Call(file.pdispVal, u"PlayCounter").lVal);
    // The counter stays at 3, so an argument of 0 adds nothing and does not reset the count.
    Call(file.pdispVal, u"UpdatePlaybackStats", {I4(0)});
    EXPECT_EQ(3, Call(file.pdispVal, u"PlayCounter").lVal);
    // Mode 3 answers TRUE even though this test makes no /x.jpg; modes 1 and 2 are covered in the
    // next test.
    EXPECT_TRUE(Call(file.pdispVal, u"SetImageFile", {Text(u"/x.jpg"), I4(3)}).boolVal);
}

TEST_F(LibraryObjectsTest, AFileObjectsPictureGoesIntoTheLibraryOrItsTagsAndItsTagsIntoAnotherFile)
{
    std::vector<SWrittenTags> aWritten;
    // The factory replaces the tag analyzer for the whole program and captures aWritten by
    // reference, so it is taken out again at the end, before the vector goes.
    SetTagAnalyzerFactory([&](const CWString& strFile, bool) -> std::unique_ptr<CTagAnalyzer> {
        return std::make_unique<CRecordingTagAnalyzer>(strFile, aWritten);
    });
    const CWString strPicture = CWString::FromUtf8((HomePath() / "cover.jpg").string());
    std::ofstream(strPicture.ToUtf8()) << "jpeg";
    const int nKey = AddRecord(u"Song", u"A");
    const CWString strSong = CWString::FromUtf8((HomePath() / "Song.mp3").string());
    std::ofstream(strSong.ToUtf8()) << "mp3";
    CVariant file = Call(m_spRoot.Get(), u"GetFileByKey", {I4(nKey)});

    // Mode 1: the library's picture.
    EXPECT_TRUE(Call(file.pdispVal, u"SetImageFile", {Text(strPicture), I4(1)}).boolVal);
    // The picture is kept as a path in the record's "Image File" field, and GetImageFile in mode 1
    // answers the same path.
    EXPECT_EQ(strPicture.ToUtf8(), TextOf(Call(file.pdispVal, u"Get", {Text(u"Image File"), I4(0)})));
    EXPECT_EQ(strPicture.ToUtf8(), TextOf(Call(file.pdispVal, u"GetImageFile", {I4(1)})));
    // Mode 1 stays inside the library: no tag write was recorded.
    EXPECT_TRUE(aWritten.empty());
    // Mode 2: into the media file's tags.
    EXPECT_TRUE(Call(file.pdispVal, u"SetImageFile", {Text(strPicture), I4(2)}).boolVal);
    // Fatal on failure, because the next lines index the entry.
    ASSERT_EQ(1u, aWritten.size());
    EXPECT_EQ(strSong, aWritten[0].strFile);
    EXPECT_EQ(strPicture, aWritten[0].strPicture);
    // The record's tags into another file.
    const CWString strCopy = CWString::FromUtf8((HomePath() / "copy.mp3").string());
    EXPECT_TRUE(Call(file.pdispVal, u"SaveInfoToExternalFile", {Text(strCopy)}).boolVal);
    // The second entry carries the name of the other file and the artist of this record, so the
    // values come from the library and the target from the argument.
    ASSERT_EQ(2u, aWritten.size());
    EXPECT_EQ(strCopy, aWritten[1].strFile);
    EXPECT_EQ(u"A", aWritten[1].strArtist);

    CVariant missing = Call(m_spRoot.Get(), u"GetFileByKey", {I4(-1)});
    EXPECT_FALSE(Call(missing.pdispVal, u"SetImageFile", {Text(strPicture), I4(1)}).boolVal);
    EXPECT_FALSE(Call(missing.pdispVal, u"SetImageFile", {Text(strPicture), I4(2)}).boolVal);
    EXPECT_FALSE(Call(missing.pdispVal, u"SaveInfoToExternalFile", {Text(strCopy)}).boolVal);
    EXPECT_EQ("", TextOf(Call(missing.pdispVal, u"GetImageFile", {I4(1)})));
    // Still the two writes from above: the refused calls did not get as far as saving tags.
    EXPECT_EQ(2u, aWritten.size());
    SetTagAnalyzerFactory({});
}

TEST_F(LibraryObjectsTest, AlbumGroupMakesOneRecordPerAlbumWithItsTracksInOrder)
{
    // Name, album, track, in the order of the list.
    const struct {
        // The list order differs from both sort orders under test: Beta comes before Alpha, and
        // track 2 of Beta before its track 1. A grouping that merely kept the list order would
        // fail on the tracks.
        const char16_t* pszName;
        const char16_t* pszAlbum;
        const char16_t* pszTrack;
    } kTracks[] = {{u"B2", u"Beta", u"2"}, {u"A1", u"Alpha", u"1"}, {u"B1", u"Beta", u"1"}};
    CVariant files = Call(m_spRoot.Get(), u"CreateFiles");
    CVariant betaOnly = Call(m_spRoot.Get(), u"CreateFiles");
    for (const auto& track : kTracks) {
        const int nKey = AddRecord(track.pszName, u"Artist");
        CMediaFile* pFile = GetHVDB()->GetFileMap()->GetFile(nKey);
        pFile->SetString(u"Album", track.pszAlbum, false);
        pFile->SetString(u"Track #", track.pszTrack, false);
        Call(files.pdispVal, u"AddFileByKey", {I4(nKey)});
        if (CWString(track.pszAlbum) == u"Beta")
            Call(betaOnly.pdispVal, u"AddFileByKey", {I4(nKey)});
    }
    // One album and no force: TRUE, the entries as they were.
    EXPECT_TRUE(Call(betaOnly.pdispVal, u"AlbumGroup", {I4(0), I4(0)}).boolVal);
    // Entry 0 is still the song B2 and not a record named Beta, so the list was left ungrouped.
    EXPECT_EQ("B2", TextOf(Call(betaOnly.pdispVal, u"Get", {I4(0), Text(u"Name")})));

    // With sort 1 the albums stand by name, so Alpha leads. With sort 0 they stand as they first
    // appear in the list, and B2 puts Beta in front.
    struct SCase {
        LONG nSort;
        const char* szFirstAlbum;
    };
    for (const SCase& c : {SCase{1, "Alpha"}, SCase{0, "Beta"}}) {
        SCOPED_TRACE(c.nSort);
        CVariant grouped = Call(m_spRoot.Get(), u"CreateFiles");
        // AlbumGroup changes the list it is called on, so each case groups a fresh copy; index and
        // position are both i, which keeps the order B2, A1, B1.
        for (LONG i = 0; i < 3; ++i)
            Call(grouped.pdispVal, u"AddExistingFile", {CVariant(files), I4(i), I4(i)});
        EXPECT_TRUE(Call(grouped.pdispVal, u"AlbumGroup", {I4(c.nSort), I4(1)}).boolVal);
        // Three songs on two albums leave two entries, and an album's record bears the album's
        // title as its Name.
        ASSERT_EQ(2, Call(grouped.pdispVal, u"GetNumberFiles").lVal);
        EXPECT_EQ(c.szFirstAlbum, TextOf(Call(grouped.pdispVal, u"Get", {I4(0), Text(u"Name")})));
        // The album's own files, by track number.
        CVariant beta = Call(grouped.pdispVal, u"GetFile", {I4(c.nSort == 1 ? 1 : 0)});
        // Beta is at index 1 when sorted by name and at 0 otherwise; its record leads back to the
        // two songs that were grouped into it.
        CVariant tracks = Call(beta.pdispVal, u"GetAlbumFiles");
        ASSERT_EQ(2, Call(tracks.pdispVal, u"GetNumberFiles").lVal);
        EXPECT_EQ("B1", TextOf(Call(tracks.pdispVal, u"Get", {I4(0), Text(u"Name")})));
        EXPECT_EQ("B2", TextOf(Call(tracks.pdispVal, u"Get", {I4(1), Text(u"Name")})));
        // The album records go with the list that made them.
        const LONG nAlbumKey = Call(beta.pdispVal, u"GetKey").lVal;
        // The key was read beforehand, since the record is gone after this. The beta and tracks
        // objects are still held here, so it is the end of the grouped list that removes the
        // record.
        grouped = CVariant();
        EXPECT_EQ(nullptr, GetHVDB()->GetFileMap()->GetFile(nAlbumKey));
    }
}

TEST_F(LibraryObjectsTest, PlaylistsAreMadeFoundAndDeletedAndSmartlistsRefuseFiles)
{
    const int nKey = AddRecord(u"Song", u"A");
    (void)nKey;
    CVariant playlists = Call(m_spRoot.Get(), u"GetPlaylists");
    ASSERT_EQ(VT_DISPATCH, playlists.vt);
    // The folder path comes first and the playlist's name second, as the Path and Name checks
    // below show.
    CVariant road = Call(playlists.pdispVal, u"CreatePlaylist", {Text(u"Trips"), Text(u"Road")});
    ASSERT_EQ(VT_DISPATCH, road.vt);
    ASSERT_TRUE(road.pdispVal);
    const LONG nId = Call(road.pdispVal, u"GetID").lVal;
    CVariant again = Call(playlists.pdispVal, u"CreatePlaylist", {Text(u"Trips"), Text(u"Road")});
    // Creating the same path and name a second time gives the existing playlist back, with the
    // same ID, and makes no duplicate.
    EXPECT_EQ(nId, Call(again.pdispVal, u"GetID").lVal);
    EXPECT_EQ("Road", TextOf(Call(road.pdispVal, u"Name")));
    EXPECT_EQ("Trips", TextOf(Call(road.pdispVal, u"Path")));
    const CWString strFile = CWString::FromUtf8((HomePath() / "Song.mp3").string());
    // The file is named by its path and must have a library record: Song.mp3 has one, while the
    // unknown path below is refused with FALSE.
    EXPECT_TRUE(Call(road.pdispVal, u"AddFile", {Text(strFile), I4(-1)}).boolVal);
    CVariant files = Call(road.pdispVal, u"GetFiles");
    EXPECT_EQ(1, Call(files.pdispVal, u"GetNumberFiles").lVal);
    EXPECT_FALSE(Call(road.pdispVal, u"AddFile", {Text(u"/not/in/library.mp3"), I4(-1)}).boolVal);
    // A smartlist's files come from its search: adding reports failure.
    const int nSmart = GetAutomationPlaylists()->CreatePlaylistByPath(u"Smart", PLAYLIST_KIND_SMARTLIST, 0, true, false,
                                                                      nullptr, 0, false);
    // An ID of 0 would mean that no playlist was made, and the lookup below needs a real one.
    ASSERT_NE(0, nSmart);
    CVariant smart = Call(m_spRoot.Get(), u"GetPlaylistByID", {I4(nSmart)});
    ASSERT_TRUE(smart.pdispVal);
    EXPECT_FALSE(Call(smart.pdispVal, u"AddFile", {Text(strFile), I4(-1)}).boolVal);

    // A deleted playlist: its object answers "" and FALSE; deleting what is not there fails.
    EXPECT_TRUE(Call(playlists.pdispVal, u"DeletePlaylist", {Text(u"Trips"), Text(u"Road")}).boolVal);
    // The road object is held past the deletion, so it has to cope with a playlist that no longer
    // exists.
    EXPECT_EQ("", TextOf(Call(road.pdispVal, u"Name")));
    EXPECT_FALSE(Call(road.pdispVal, u"SetFiles", {files}).boolVal);
    EXPECT_FALSE(Call(playlists.pdispVal, u"DeletePlaylist", {Text(u"Trips"), Text(u"Road")}).boolVal);
}

TEST_F(LibraryObjectsTest, FieldsAreCountedMadeAndHidden)
{
    CVariant fields = Call(m_spRoot.Get(), u"GetFields");
    const LONG nCount = Call(fields.pdispVal, u"GetNumberFields").lVal;
    EXPECT_GT(nCount, 0);
    // Indexes run from 0 to nCount - 1, so nCount itself is the first one outside and gives a null
    // object.
    EXPECT_EQ(nullptr, Call(fields.pdispVal, u"GetField", {I4(nCount)}).pdispVal);
    CVariant mood = Call(fields.pdispVal, u"CreateFieldSimple", {Text(u"Mood"), Text(u"Moody"), I4(1), I4(1)});
    EXPECT_EQ(nCount + 1, Call(fields.pdispVal, u"GetNumberFields").lVal);
    // GetName takes 0 for the field's own name and 1 for the name shown to the user.
    EXPECT_EQ("Mood", TextOf(Call(mood.pdispVal, u"GetName", {I4(0)})));
    EXPECT_EQ("Moody", TextOf(Call(mood.pdispVal, u"GetName", {I4(1)})));
    // The pointer is used again after the second CreateFieldSimple, which works because that call
    // updates the existing field in place instead of replacing it.
    CLibraryField* pField = GetHVDB()->GetFieldArray()->FindField(u"Mood");
    ASSERT_TRUE(pField);
    EXPECT_TRUE(pField->m_bSavedInTag);
    // The same name again keeps one field and takes the new display name.
    Call(fields.pdispVal, u"CreateFieldSimple", {Text(u"Mood"), Text(u"Feeling"), I4(0), I4(0)});
    EXPECT_EQ(nCount + 1, Call(fields.pdispVal, u"GetNumberFields").lVal);
    EXPECT_FALSE(pField->m_bSavedInTag);
    // The mood object comes from the first creation and still reaches the library's field after
    // the second one changed it.
    Call(mood.pdispVal, u"SetHidden", {I4(1)});
    EXPECT_TRUE(pField->HasFlag(FlagHidden));
}

TEST_F(LibraryObjectsTest, ViewItemsWalkTheTreeByNames)
{
    CVariant top = Call(m_spRoot.Get(), u"GetViewItem", {Text(u"")});
    ASSERT_EQ(VT_DISPATCH, top.vt);
    ASSERT_TRUE(top.pdispVal);
    EXPECT_EQ("", TextOf(Call(top.pdispVal, u"GetName")));
    // The top of the tree has no parent, so a walk upwards ends on a null object.
    EXPECT_EQ(nullptr, Call(top.pdispVal, u"GetParent").pdispVal);
    const LONG nChildren = Call(top.pdispVal, u"GetNumberChildren").lVal;
    ASSERT_GT(nChildren, 0);
    const std::string strFirst = TextOf(Call(top.pdispVal, u"GetChildName", {I4(0)}));
    CVariant child = Call(top.pdispVal, u"GetChild", {I4(0)});
    ASSERT_TRUE(child.pdispVal);
    // For a child directly below the top the full name is just its own name, so it equals what
    // GetChildName gave.
    EXPECT_EQ(strFirst, TextOf(Call(child.pdispVal, u"GetFullName")));
    // The index equal to the number of children is one past the last and gives null, as with files
    // and fields.
    EXPECT_EQ(nullptr, Call(top.pdispVal, u"GetChild", {I4(nChildren)}).pdispVal);
    // The escaped form decodes each name after the split.
    CVariant escaped = Call(m_spRoot.Get(), u"GetViewItemEscaped", {Text(CWString::FromUtf8(strFirst))});
    EXPECT_EQ(strFirst, TextOf(Call(escaped.pdispVal, u"GetName")));
    EXPECT_EQ("", TextOf(Call(child.pdispVal, u"GetThumbnailFilenames", {I4(0), I4(0)})));
    EXPECT_FALSE(Call(child.pdispVal, u"GetIsSearch").boolVal);
}

TEST_F(LibraryObjectsTest, ViewSchemesNameTheirChildrenAndGiveTheirFiles)
{
    AddRecord(u"One", u"A");
    CVariant root = Call(m_spRoot.Get(), u"GetViewScheme", {Text(u"")});
    ASSERT_TRUE(root.pdispVal);
    const LONG nChildren = Call(root.pdispVal, u"GetNumberSchemes").lVal;
    // Both indexes are outside the range whatever the number of schemes, even when it is 0.
    EXPECT_EQ("", TextOf(Call(root.pdispVal, u"GetSchemeName", {I4(-1)})));
    EXPECT_EQ("", TextOf(Call(root.pdispVal, u"GetSchemeName", {I4(nChildren)})));
    EXPECT_EQ(nullptr, Call(root.pdispVal, u"GetScheme", {I4(nChildren)}).pdispVal);
    // The root may have no schemes at all, so the child is compared only when there is one.
    if (nChildren > 0) {
        CVariant child = Call(root.pdispVal, u"GetScheme", {I4(0)});
        ASSERT_TRUE(child.pdispVal);
        EXPECT_EQ(TextOf(Call(root.pdispVal, u"GetSchemeName", {I4(0)})), TextOf(Call(child.pdispVal, u"GetName")));
    }
    CVariant files = Call(root.pdispVal, u"GetFiles");
    ASSERT_TRUE(files.pdispVal);
}

TEST_F(LibraryObjectsTest, EqualizerBandsAndPlaylistStepsFollowTheirRules)
{
    // A band runs from 100 down to -100 over 63 characters from '0' (48) to 'n' (110). Value 0
    // lies 31 steps in, at 79, which is 'O'. Values out of range are clamped, so 250 gives the
    // character of 100.
    EXPECT_EQ(u'0', EqualizerCharOfValue(100));
    EXPECT_EQ(u'n', EqualizerCharOfValue(-100));
    EXPECT_EQ(u'O', EqualizerCharOfValue(0));
    EXPECT_EQ(u'0', EqualizerCharOfValue(250));
    // The way back takes the distance from '0' and not the character itself: 0 is 100, 31 is 0 and
    // 62 is -100.
    EXPECT_EQ(0, EqualizerValueOfChar(31));
    EXPECT_EQ(100, EqualizerValueOfChar(0));
    EXPECT_EQ(-100, EqualizerValueOfChar(62));
    // Next and previous: continuous mode 0 runs off the ends, 1 wraps, 2 repeats the entry.
    EXPECT_EQ(5, GetAdjacentPlaylistIndex(4, 5, 0, true, false));
    EXPECT_EQ(0, GetAdjacentPlaylistIndex(4, 5, 1, true, false));
    EXPECT_EQ(4, GetAdjacentPlaylistIndex(4, 5, 2, true, false));
    // The arguments are the index, the count, the mode, whether to go forward, and a last flag
    // that makes mode 0 wrap too: from entry 4 of 5 it gives 0 where the same step without it gave
    // 5.
    EXPECT_EQ(0, GetAdjacentPlaylistIndex(4, 5, 0, true, true));
    EXPECT_EQ(-1, GetAdjacentPlaylistIndex(0, 5, 0, false, false));
    EXPECT_EQ(4, GetAdjacentPlaylistIndex(0, 5, 1, false, false));
    // The version text and its parts.
    EXPECT_EQ(u"12.44.345", VersionTextOf(uint64_t(12) << 48 | uint64_t(300) << 32 | uint64_t(345) << 16));
    EXPECT_EQ(0, VersionPartOf(CWString(), 0));
    // Parts are counted from 0, so index 2 is the third number of the text.
    EXPECT_EQ(345, VersionPartOf(u"12.44.345", 2));
    // Integer fields read as clamped decimals.
    EXPECT_EQ(2147483647, ClampedDecimal(u"3000000000"));
    // Leading spaces are skipped and reading stops at the first character that is not a digit.
    EXPECT_EQ(61, ClampedDecimal(u"  61abc"));
    // The lowest int is written as a difference because 2147483648 does not fit an int, and a
    // minus sign applies only after the literal has its type.
    EXPECT_EQ(-2147483647 - 1, ClampedDecimal(u"-99999999999"));
}

} // namespace
