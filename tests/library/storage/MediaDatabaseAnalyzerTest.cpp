// Adding real files through the tools module's tag analyzer: the values the library keeps,
// files that are no media, files that are missing or in use, playlists read again.

#include <filesystem>
#include <fstream>
#include <string>

#include "core/DateTime.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaDatabase.h"
#include "library/support/LibraryTest.h"
#include "support/TagFixtures.h"
#include "system/files/DiskFile.h"
#include "system/files/FilesInUse.h"
#include "system/tools/AnalyzerHelper.h"

namespace {

namespace fs = std::filesystem;

// FLAC metadata without audio frames: the stream's length is in its header.
std::string FlacWith(uint32_t nSamplesAt48k, const std::string& strDate)
{
    // In FLAC, block type 0 is the stream information and must come first, and type 4 holds the
    // Vorbis comments; the true marks the last metadata block. The length follows from the
    // samples: 177984 at 48000 a second are 3.708 seconds.
    return "fLaC" + FlacBlock(0, false, FlacStreamInfo(48000, nSamplesAt48k)) +
           FlacBlock(4, true, FlacComments({"DATE=" + strDate}));
}

// No fake analyzer is installed here, so the bytes a test writes under its home folder decide
// which values the records get.
class CMediaDatabaseAnalyzerTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a library
        // that did not load.
        ASSERT_TRUE(Db().Load());
        AddCommonFields();
        AddField(u"Media Type");
        AddField(u"Date", TypeDate);
        AddField(u"Duration", TypeDuration);
        AddField(u"File Size", TypeFileSize);
    }

    // Writing a name again replaces the earlier bytes and gives the same path, which the playlist
    // test relies on. Binary mode keeps line ends as given, so file sizes can be counted from the
    // text. The stream is a temporary that closes at the end of its statement, so the bytes are on
    // disk before the path is returned.
    CWString WriteMediaFile(const std::string& strName, const std::string& strBytes)
    {
        const fs::path path = HomePath() / "media" / strName;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << strBytes;
        return CWString::FromUtf8(path.string());
    }

    // The result is AddFile's own and does not say that a record was made: a file refused as data
    // also gives true, while one skipped as in use gives false. Tests therefore look the record up
    // with Find as well. The parameters stand in another order than AddFile's, so take care when
    // passing them by position.
    bool Add(const CWString& strPath, bool bAcceptData = true, bool bSkipInUse = false, int nAnalysis = kAnalyzeNew,
             bool bExpand = false, CMediaInfoArray* pList = nullptr)
    {
        return MFDB().AddFile(strPath, pList, kSavedInLibrary, kListModeAppend, bExpand, bAcceptData, nAnalysis, 0, 0,
                              0, bSkipInUse);
    }

    // The mask has all bits set, so the look-up does not depend on which saved flags a record
    // carries.
    CMediaFile* Find(const CWString& strPath) { return MFDB().FindFile(strPath, 0xFFFFFFFF); }
};

TEST_F(CMediaDatabaseAnalyzerTest, TagDatesAreDatesAndLengthsKeepTheirFractions)
{
    struct SCase {
        const char* pszName;
        std::string strBytes;
        int nYear, nMonth, nDay;
        // Null where the length is worked out from MPEG frames and is compared as a number within
        // a tolerance instead of as text.
        const char16_t* pszDuration;
        const char* pszWhy;
    };
    // The durations come from samples divided by 48000: 177984 give 3.708, 48000 give 1 and 1920
    // give 0.04. The last would read 0 if lengths were cut to whole seconds.
    const SCase kCases[] = {
        {"year.flac", FlacWith(177984, "2004"), 2004, 1, 1, u"3.708", "a year alone is its first day"},
        {"day.flac", FlacWith(48000, "2005-09-05"), 2005, 9, 5, u"1", "a date text"},
        {"year.mp3", Id3v23Tag(Id3v2TextFrame("TYER", "2010")) + MpegFrames(20), 2010, 1, 1, nullptr,
         "an ID3v2.3 year frame"},
        {"short.flac", FlacWith(1920, "2004"), 2004, 1, 1, u"0.04", "a clip shorter than a second"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        const CWString strPath = WriteMediaFile(c.pszName, c.strBytes);
        ASSERT_TRUE(Add(strPath));
        CMediaFile* pRecord = Find(strPath);
        ASSERT_NE(nullptr, pRecord);
        // A date field's number is a date value that CDateTime takes apart, not a year. A bare
        // "2004" that was stored as the number 2004 would fail the checks below.
        const CDateTime date(pRecord->GetNumber(u"Date"));
        EXPECT_EQ(c.nYear, date.GetYear());
        EXPECT_EQ(c.nMonth, date.GetMonth());
        EXPECT_EQ(c.nDay, date.GetDay());
        // The MP3 has 20 frames of 417 bytes at 128000 bits a second: 20 * 417 * 8 = 66720 bits,
        // or about 0.521 seconds.
        if (c.pszDuration)
            EXPECT_EQ(CWString(c.pszDuration), pRecord->GetString(u"Duration"));
        else
            EXPECT_NEAR(20 * 417 * 8 / 128000.0, pRecord->GetNumber(u"Duration"), 0.01);
    }
}

TEST_F(CMediaDatabaseAnalyzerTest, FilesThatAreNoMediaComeInOnlyAsData)
{
    struct SCase {
        const char* pszName;
        std::string strBytes;
        const char* pszWhy;
    };
    // The second case holds a good FLAC stream and the third a good ID3 tag. Neither is enough:
    // the extension must be known, and an MP3 needs audio frames behind its tag.
    const SCase kCases[] = {
        {"README", "plain text", "no extension"},
        {"song.xyz", FlacWith(48000, "2004"), "an unknown extension"},
        {"tags.mp3", Id3v23Tag(Id3v2TextFrame("TIT2", "Only a tag")), "a bare tag"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        const CWString strPath = WriteMediaFile(c.pszName, c.strBytes);
        // The refusing add has to come first, since the accepting one below makes the record. It
        // still returns true: the file was dealt with, though nothing was stored.
        ASSERT_TRUE(Add(strPath, false));
        EXPECT_EQ(nullptr, Find(strPath));

        ASSERT_TRUE(Add(strPath, true));
        CMediaFile* pRecord = Find(strPath);
        ASSERT_NE(nullptr, pRecord);
        EXPECT_EQ(CWString(u"Data"), pRecord->GetString(u"Media Type"));
    }
    // One record for each case, so the refused adds left nothing behind under another name.
    EXPECT_EQ(3, MFDB().CountFiles(0xFFFFFFFF));
}

TEST_F(CMediaDatabaseAnalyzerTest, NewFilesInUseAreSkippedWhenAsked)
{
    const CWString strPlaying = WriteMediaFile("playing.flac", FlacWith(48000, "2004"));
    const CWString strLocked = WriteMediaFile("locked.flac", FlacWith(48000, "2004"));
    // Two ways of being in use are covered: a path registered as in use by the program itself, and
    // a file that is held open through a CDiskFile.
    RegisterFileInUse(strPlaying);
    CDiskFile holder;
    ASSERT_TRUE(holder.Open(strLocked, eDiskFileRead, 0, eDiskFileOpenExisting));

    for (const CWString& strPath : {strPlaying, strLocked}) {
        SCOPED_TRACE(strPath.ToUtf8());
        // The order of the three adds matters, because skipping applies to files without a record:
        // skipped first, then added without the option, then added with the option again as a
        // known file.
        EXPECT_FALSE(Add(strPath, true, true));
        EXPECT_EQ(nullptr, Find(strPath));
        EXPECT_TRUE(Add(strPath, true, false)) << "not skipped unless asked";
        ASSERT_NE(nullptr, Find(strPath));
        // Changing the flag makes the next add visible. Were the known file skipped, the record
        // would stay temporary instead of getting its library flag back.
        Find(strPath)->SetSavedFlags(kSavedTemporary, false);
        EXPECT_TRUE(Add(strPath, true, true)) << "a known file is not skipped";
        EXPECT_EQ(kSavedInLibrary, Find(strPath)->GetSavedFlags());
    }
    UnregisterFileInUse(strPlaying);
    holder.Close();
}

TEST_F(CMediaDatabaseAnalyzerTest, ListedFilesThatAreMissingMakeNoRecords)
{
    const CWString strSong = WriteMediaFile("a.flac", FlacWith(48000, "2004"));
    // The first two lines are relative names, looked up in the playlist's own folder. The address
    // has no file to check and is taken as it is.
    const CWString strList = WriteMediaFile("list.m3u", "a.flac\nmissing.flac\nhttp://radio.example/stream\n");
    CMediaInfoArray list(&Db());
    ASSERT_TRUE(Add(strList, true, false, kAnalyzeNew, true, &list));
    ASSERT_EQ(2, list.GetCount());
    EXPECT_EQ(Find(strSong), list.GetFileAt(0));
    EXPECT_EQ(Find(u"http://radio.example/stream"), list.GetFileAt(1));
    EXPECT_EQ(nullptr, Find(CWString::FromUtf8((HomePath() / "media" / "missing.flac").string())));
    // The song and the stream. The playlist was expanded, so it has no record of its own.
    EXPECT_EQ(2, MFDB().CountFiles(0xFFFFFFFF));
}

// Analysis mode 2 reads a known playlist file again; other known files are left alone.
TEST_F(CMediaDatabaseAnalyzerTest, PlaylistsAreReadAgainInTheirMode)
{
    const CWString strList = WriteMediaFile("list.m3u", "a.flac\n");
    // Without expansion the playlist itself becomes the record, and a.flac, which is not on disk
    // yet, plays no part.
    ASSERT_TRUE(Add(strList));
    CMediaFile* pList = Find(strList);
    ASSERT_NE(nullptr, pList);
    EXPECT_EQ(CWString(u"Playlist"), pList->GetString(u"Media Type"));
    // The file size shows whether the file was read again: "a.flac\n" is 7 bytes, and the longer
    // text written below is 14.
    EXPECT_EQ(7, pList->GetInt64(u"File Size"));

    WriteMediaFile("list.m3u", "a.flac\nb.flac\n");
    ASSERT_TRUE(Add(strList, true, false, kAnalyzeNew));
    EXPECT_EQ(7, pList->GetInt64(u"File Size")) << "a known file is not read again";
    ASSERT_TRUE(Add(strList, true, false, kAnalyzePlaylists));
    // The pointer from the first add is still used, so reading again has to update the record in
    // place.
    EXPECT_EQ(14, pList->GetInt64(u"File Size"));

    const CWString strSong = WriteMediaFile("a.flac", FlacWith(48000, "2004"));
    ASSERT_TRUE(Add(strSong));
    // The year in the tag changes from 2004 to 2010 on disk; a record that still says 2004 was not
    // read again.
    WriteMediaFile("a.flac", FlacWith(48000, "2010"));
    ASSERT_TRUE(Add(strSong, true, false, kAnalyzePlaylists));
    EXPECT_EQ(2004, CDateTime(Find(strSong)->GetNumber(u"Date")).GetYear()) << "not a playlist";
}

} // namespace

namespace {

// A cue sheet of a rip names its image before the encoder gave it an extension, in Windows-1252
// with escaped quotes: every audio track becomes a record of its own range of the image.
TEST_F(CMediaDatabaseAnalyzerTest, ACueSheetAddsARecordPerTrackWithItsPlaybackRange)
{
    AddField(u"Playback Range");
    // 480000 samples at 48000 a second are 10 seconds, which gives the last track its length.
    const CWString strImage = WriteMediaFile("Disc.flac", FlacWith(480000, "2004"));
    // Cue times are minutes, seconds and frames, 75 frames to a second. INDEX 00 at 00:01:70
    // starts the gap before track 2, about 1.93 seconds in, but the tracks divide at INDEX 01, so
    // the gap stays with track 1. Track 3 is a data track. The byte E9 is an accented e in
    // Windows-1252 and is not valid UTF-8 here.
    const CWString strSheet = WriteMediaFile("Disc.flac.cue", "TITLE \"Caf\xE9 Album\"\r\n"
                                                              "PERFORMER \"Band\"\r\n"
                                                              "FILE \"Disc\"\r\n"
                                                              "  TRACK 01 AUDIO\r\n"
                                                              "    TITLE \"One\"\r\n"
                                                              "    INDEX 01 00:00:00\r\n"
                                                              "  TRACK 02 AUDIO\r\n"
                                                              "    TITLE \"The \\\"Two\\\"\"\r\n"
                                                              "    PERFORMER \"Guest\"\r\n"
                                                              "    INDEX 00 00:01:70\r\n"
                                                              "    INDEX 01 00:02:00\r\n"
                                                              "  TRACK 03 MODE1/2352\r\n"
                                                              "    INDEX 01 00:04:00\r\n"
                                                              "  TRACK 04 AUDIO\r\n"
                                                              "    TITLE \"Four\"\r\n"
                                                              "    INDEX 01 00:05:00\r\n");
    CMediaInfoArray list(&Db());
    // Data files are refused in this call, and the tracks come in all the same because they are
    // audio.
    ASSERT_TRUE(Add(strSheet, false, false, kAnalyzeNew, true, &list));
    ASSERT_EQ(3, list.GetCount());
    struct SRow {
        const char16_t* pszName;
        const char16_t* pszArtist;
        int nTrack;
        const char16_t* pszRange;
        double dSeconds;
    };
    // Ranges are in milliseconds. Track 2 ends at 4000, where the data track starts, although that
    // track gets no record. Track 4 has no following track, so its range stays open and its length
    // is 10 - 5 = 5 seconds. A track without a performer of its own takes the sheet's, "Band".
    const SRow kRows[] = {
        {u"One", u"Band", 1, u"0-2000", 2},
        {u"The \"Two\"", u"Guest", 2, u"2000-4000", 2},
        {u"Four", u"Band", 4, u"5000-", 5},
    };
    for (int i = 0; i < 3; ++i) {
        const SRow& row = kRows[i];
        CMediaFile* pRecord = list.GetFileAt(i);
        ASSERT_NE(nullptr, pRecord);
        // The track number after the semicolon keeps the records of one image apart. It is the
        // sheet's number, not the position in the list: the third record ends in ";4".
        EXPECT_EQ(strImage + CWString::FormatNew(u";%d", row.nTrack), pRecord->GetString(u"Filename"));
        EXPECT_EQ(CWString(row.pszName), pRecord->GetString(u"Name"));
        EXPECT_EQ(CWString(row.pszArtist), pRecord->GetString(u"Artist"));
        EXPECT_EQ(CWString(u"Caf\u00E9 Album"), pRecord->GetString(u"Album"));
        EXPECT_EQ(row.nTrack, pRecord->GetInt64(u"Track #"));
        EXPECT_EQ(CWString(row.pszRange), pRecord->GetString(u"Playback Range"));
        EXPECT_DOUBLE_EQ(row.dSeconds, pRecord->GetNumber(u"Duration"));
        EXPECT_EQ(CWString(u"Audio"), pRecord->GetString(u"Media Type"));
    }
    EXPECT_EQ(nullptr, Find(strSheet));
    EXPECT_EQ(nullptr, Find(strImage)) << "the image itself is no record";

    // Added again, the sheet finds its records.
    CMediaInfoArray again(&Db());
    ASSERT_TRUE(Add(strSheet, false, false, kAnalyzeNew, true, &again));
    ASSERT_EQ(3, again.GetCount());
    // The same pointer, not just equal values: the second pass reached the existing record through
    // its name.
    EXPECT_EQ(list.GetFileAt(2), again.GetFileAt(2));
    EXPECT_EQ(3, MFDB().CountFiles(0xFFFFFFFF));
}

// A sheet whose image is nowhere adds nothing.
TEST_F(CMediaDatabaseAnalyzerTest, ACueSheetWithoutItsImageAddsNothing)
{
    const CWString strSheet = WriteMediaFile("Lost.cue", "FILE \"Gone.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"
                                                         "    INDEX 01 00:00:00\r\n");
    CMediaInfoArray list(&Db());
    (void)Add(strSheet, false, false, kAnalyzeNew, true, &list);
    // The call's result is dropped on purpose; what counts is that neither the list nor the
    // library gained anything.
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(0, MFDB().CountFiles(0xFFFFFFFF));
}

} // namespace
