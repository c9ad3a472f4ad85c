/*
 * Exercises reading and writing of media tags, pictures, stream facts and playlists through a
 * helper object that owns the way to an analyzer and its entries. Small builders put together
 * files byte by byte, the fixture writes them below the test's home, and a test then opens a
 * helper on the path and compares the texts it gives. Changes are set on an information object,
 * reach the disk with SaveInfo, and are mostly checked by opening a second helper, so that nothing
 * remembered by the first can hide a bad write. The last test swaps the analyzer factory, which is
 * global state that the fixture resets.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/NumberText.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "support/AudioFixtures.h"
#include "support/HalvoraTest.h"
#include "support/TagFixtures.h"
#include "system/files/FileOps.h"
#include "system/folders/Folders.h"
#include "system/tools/AnalyzerHelper.h"

namespace {

namespace fs = std::filesystem;

// Only the leading signature makes these look like pictures; the text after it is no image data.
// They are compared as bytes and never decoded, and they differ so that a test can tell which of
// the two came out.
const std::string kFrontCoverPng = std::string("\x89PNG\r\n\x1a\n", 8) + "front cover pixels";
const std::string kBackCoverJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "back cover pixels";

// The content of an ID3v2 picture frame: a zero byte for Latin-1 text, the MIME type with its
// null, the picture type, an empty description that is just its null, and the data up to the
// frame's end.
std::string ApicFrame(const std::string& strMimeType, char chPictureType, const std::string& strData)
{
    return Id3v2Frame("APIC", std::string(1, '\0') + strMimeType + '\0' + chPictureType + '\0' + strData);
}

// An ID3v2.3 tag: a title, "Custom 3" as a comment, a back cover and then the front cover.
std::string Id3v2TagWithPictures()
{
    // The back cover, type 4, stands before the front cover, type 3, so code that simply takes the
    // first picture gives the wrong one. The comment frame holds its language, then its
    // description and a null, then the text: here the description is the field's name and the text
    // its value.
    return Id3v23Tag(Id3v2TextFrame("TIT2", "Tagged Title") +
                     Id3v2Frame("COMM", std::string(1, '\0') + "eng" + "Custom 3" + '\0' + "In Comment") +
                     ApicFrame("image/jpeg", '\x04', kBackCoverJpeg) + ApicFrame("image/png", '\x03', kFrontCoverPng));
}

// The content of a FLAC picture block. Its numbers are 32-bit big-endian, and the texts and the
// data come after their lengths instead of ending with a null.
std::string FlacPicture(const std::string& strMimeType, const std::string& strData)
{
    std::string str;
    // Picture type 3 is the front cover.
    AppendBigEndian(str, 3, 4);
    AppendBigEndian(str, static_cast<uint32_t>(strMimeType.size()), 4);
    str += strMimeType;
    // A description of length 0, so no text follows it.
    AppendBigEndian(str, 0, 4);
    // Width, height, colour depth and number of colours, left at 0 for not given.
    for (int i = 0; i < 4; ++i)
        AppendBigEndian(str, 0, 4);
    AppendBigEndian(str, static_cast<uint32_t>(strData.size()), 4);
    return str + strData;
}

std::string FlacFile()
{
    // The numbers are FLAC block types: 0 is the stream information, which has to come first, 4
    // the comments and 6 the picture. The flag marks the last metadata block and so is true for
    // the picture alone. No audio frames follow.
    return "fLaC" + FlacBlock(0, false, FlacStreamInfo()) +
           FlacBlock(4, false, FlacComments({"ARTIST=Flac Artist", "TRACKNUMBER=3/12", "CUSTOM 2=Second"})) +
           FlacBlock(6, true, FlacPicture("image/png", kFrontCoverPng));
}

// An ID3v1 tag: each text in its fixed field, padded with nulls.
std::string Id3v1Tag(const std::string& strTitle, const std::string& strArtist, const std::string& strAlbum,
                     const std::string& strYear)
{
    // The fields add up to a fixed 128 bytes: 3 for the mark, three times 30 and 4 for the texts,
    // which makes 97, then nulls up to 127 and one genre byte.
    std::string str = "TAG";
    // Padding first and cutting afterwards covers both cases: a text of 5 grows to 35 and is cut
    // to 30, and one longer than its field loses its end.
    for (const auto& [strText, nWidth] : {std::pair{strTitle, 30}, {strArtist, 30}, {strAlbum, 30}, {strYear, 4}})
        str += (strText + std::string(static_cast<size_t>(nWidth), '\0')).substr(0, static_cast<size_t>(nWidth));
    str.resize(127, '\0');
    // The genre byte, with the value that stands for no genre.
    return str + '\xFF';
}

std::string ReadHelperBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

CWString TextOf(const fs::path& path)
{
    return CWString::FromUtf8(path.string());
}

// Gives each test a home folder for its media files and puts the real analyzer back afterwards.
class AnalyzerHelperTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        // The factory is shared by the whole process, so one left installed would answer in the
        // tests that follow. It is reset before the base class takes its own things down.
        SetTagAnalyzerFactory(nullptr);
        CHalvoraTest::TearDown();
    }

    // Writes the bytes below the media folder and returns the full path. The name may hold folders
    // of its own, which are made first. The temporary stream is closed at the end of its
    // statement, so the file is complete for whoever opens it next.
    fs::path WriteFile(const std::string& strName, const std::string& strBytes)
    {
        const fs::path path = HomePath() / "media" / strName;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << strBytes;
        return path;
    }

    // The picture's bytes; the temporary file is removed.
    std::string ExtractPicture(CAnalyzerHelper& helper, const char* pszExtension)
    {
        const CWString strPicture = helper.ExtractPictureToFile();
        const fs::path path(strPicture.ToUtf8());
        // Joining an empty name gives the parent path a closing separator, the form in which the
        // temporary folder is named.
        EXPECT_EQ(fs::path(GetTempFolder().ToUtf8()), path.parent_path() / "");
        EXPECT_EQ(pszExtension, path.extension());
        // The bytes have to be read before the file is removed. Removing it also keeps one test's
        // pictures out of the next one's count.
        const std::string strBytes = ReadHelperBytes(path);
        fs::remove(path);
        return strBytes;
    }
};

TEST_F(AnalyzerHelperTest, MpegFileGivesStreamFactsAndFileFacts)
{
    // The extension is in capitals so that the file type has something to lower.
    const fs::path path = WriteFile("Silence.MP3", MpegFrames(40));
    CAnalyzerHelper helper(TextOf(path));
    ASSERT_TRUE(helper.Open(false));

    EXPECT_EQ(CWString(u"128"), helper.GetInfoString(u"Bitrate"));
    EXPECT_EQ(CWString(u"44100"), helper.GetInfoString(u"Sample Rate"));
    EXPECT_EQ(CWString(u"2"), helper.GetInfoString(u"Channels"));
    // The 40 frames of 417 bytes are 16680 bytes, or 133440 bits, which at 128000 bits a second
    // last 1.0425 seconds. The file size further down is the same 16680.
    EXPECT_NEAR(40 * 417 * 8 / 128000.0, TextToDouble(helper.GetInfoString(u"Duration")), 0.01);
    EXPECT_EQ(CWString(u"16680"), helper.GetInfoString(u"File Size"));
    EXPECT_EQ(CWString(u"mp3"), helper.GetInfoString(u"File Type")) << "the extension in lower case";
    EXPECT_EQ(CWString(u"Audio"), helper.GetInfoString(u"Media Type"));
    EXPECT_EQ(CWString(), helper.GetInfoString(u"Bit Depth")) << "MPEG has no bit depth";
    EXPECT_EQ(CWString(), helper.GetInfoString(u"Name"));
    // No picture is told by an empty path, not by a failure.
    EXPECT_EQ(CWString(), helper.ExtractPictureToFile());
}

// The caller takes the file's size and time from the analyzer's look instead of looking again.
TEST_F(AnalyzerHelperTest, TheOpenedFilesSizeAndTimeComeFromTheAnalyzersLookUntilAWrite)
{
    const fs::path path = WriteFile("facts.mp3", MpegFrames(20));
    CAnalyzerHelper helper(TextOf(path));
    ASSERT_TRUE(helper.Open(false));
    SDiskFileInfo disk;
    // A separate look at the disk serves as the reference for what the analyzer noted.
    ASSERT_TRUE(ReadDiskFileInfo(TextOf(path), disk));
    SDiskFileInfo facts;
    ASSERT_TRUE(helper.GetAnalyzer()->GetDiskFileInfo(0, facts));
    EXPECT_EQ(disk.m_nSize, facts.m_nSize);
    EXPECT_EQ(disk.m_nLastWriteTime, facts.m_nLastWriteTime);
    EXPECT_FALSE(helper.GetAnalyzer()->GetDiskFileInfo(1, facts)) << "no such entry";

    // The title is long so that the write changes the size; with an equal size, facts kept from
    // before the write could pass for new ones.
    helper.GetInfo()->SetInfoString(u"Name", u"A title long enough to grow the file");
    ASSERT_TRUE(helper.SaveInfo());
    EXPECT_FALSE(helper.GetAnalyzer()->GetDiskFileInfo(0, facts)) << "the written file is not the one looked at";
    ASSERT_TRUE(ReadDiskFileInfo(TextOf(path), disk));
    // Asking for a value makes the analyzer read the written file. The order matters: the facts
    // that were missing a moment ago are there again only after this question.
    EXPECT_EQ(CWString(Int64ToText(disk.m_nSize)), helper.GetInfoString(u"File Size"));
    ASSERT_TRUE(helper.GetAnalyzer()->GetDiskFileInfo(0, facts)) << "the new reading looked again";
    EXPECT_EQ(disk.m_nSize, facts.m_nSize);
}

TEST_F(AnalyzerHelperTest, TagsWrittenBySaveInfoReadBackAfterReopening)
{
    // The inner block ends the first helper before the file is opened again, so the values checked
    // below come from the disk.
    const fs::path path = WriteFile("a.mp3", MpegFrames(20));
    {
        CAnalyzerHelper helper(TextOf(path));
        ASSERT_TRUE(helper.Open(false));
        CAnalyzerInfo* pInfo = helper.GetInfo();
        ASSERT_NE(nullptr, pInfo);
        // A name outside ASCII shows that the text survives its encoding in the tag both ways.
        pInfo->SetInfoString(u"Artist", u"Ärtist");
        pInfo->SetInfoString(u"Name", u"Title");
        pInfo->SetInfoString(u"Track #", u"7");
        pInfo->SetInfoString(u"Album Artist", u"Various");
        pInfo->SetInfoString(u"Mood", u"Calm");
        pInfo->SetInfoString(u"Custom 1", u"First");
        EXPECT_EQ(CWString(u"Title"), pInfo->GetInfoString(u"Name")) << "a set value reads back before the save";
        ASSERT_TRUE(helper.SaveInfo());
    }
    CAnalyzerHelper helper(TextOf(path));
    ASSERT_TRUE(helper.Open(false));
    EXPECT_EQ(CWString(u"Ärtist"), helper.GetInfoString(u"Artist"));
    EXPECT_EQ(CWString(u"Title"), helper.GetInfoString(u"Name"));
    EXPECT_EQ(CWString(u"7"), helper.GetInfoString(u"Track #"));
    EXPECT_EQ(CWString(u"Various"), helper.GetInfoString(u"Album Artist"));
    EXPECT_EQ(CWString(u"Calm"), helper.GetInfoString(u"Mood"));
    EXPECT_EQ(CWString(u"First"), helper.GetInfoString(u"Custom 1"));
    EXPECT_EQ(CWString(u"128"), helper.GetInfoString(u"Bitrate")) << "the audio is still found after the tag";

    // An empty value removes the tag.
    helper.GetInfo()->SetInfoString(u"Mood", CWString());
    ASSERT_TRUE(helper.SaveInfo());
    // A fresh helper is used once more, as the one that removed the value could answer from what
    // it holds.
    CAnalyzerHelper reopened(TextOf(path));
    ASSERT_TRUE(reopened.Open(false));
    EXPECT_EQ(CWString(), reopened.GetInfoString(u"Mood"));
    EXPECT_EQ(CWString(u"Title"), reopened.GetInfoString(u"Name"));
    // An ID3v1 tag is the last 128 bytes of a file and begins with TAG, so the three bytes at that
    // distance from the end show whether one was added.
    const std::string strBytes = ReadHelperBytes(path);
    EXPECT_NE("TAG", strBytes.substr(strBytes.size() - 128, 3)) << "no ID3v1 tag is added to a file that had none";
}

TEST_F(AnalyzerHelperTest, FrontCoverIsExtractedAndSurvivesATagWrite)
{
    const fs::path path = WriteFile("cover.mp3", Id3v2TagWithPictures() + MpegFrames(20));
    CAnalyzerHelper helper(TextOf(path));
    ASSERT_TRUE(helper.Open(false));
    EXPECT_EQ(CWString(u"Tagged Title"), helper.GetInfoString(u"Name"));
    EXPECT_EQ(CWString(u"In Comment"), helper.GetInfoString(u"Custom 3"));
    // The content is compared as well as the extension: the other picture is a JPEG with different
    // bytes.
    EXPECT_EQ(kFrontCoverPng, ExtractPicture(helper, ".png")) << "the front cover, not the first picture";

    helper.GetInfo()->SetInfoString(u"Artist", u"Someone");
    // The value was read from a comment frame. Writing it into a user text frame, TXXX, would
    // leave the old comment beside it, and the two could disagree.
    helper.GetInfo()->SetInfoString(u"Custom 3", u"Changed");
    ASSERT_TRUE(helper.SaveInfo());
    EXPECT_EQ(std::string::npos, ReadHelperBytes(path).find("TXXX")) << "the comment is changed, not doubled";
    CAnalyzerHelper reopened(TextOf(path));
    ASSERT_TRUE(reopened.Open(false));
    EXPECT_EQ(CWString(u"Someone"), reopened.GetInfoString(u"Artist"));
    EXPECT_EQ(CWString(u"Changed"), reopened.GetInfoString(u"Custom 3"));
    EXPECT_EQ(CWString(u"Tagged Title"), reopened.GetInfoString(u"Name"));
    // The write rebuilds the tag, so the picture is extracted again to show that its bytes came
    // through unchanged.
    EXPECT_EQ(kFrontCoverPng, ExtractPicture(reopened, ".png"));
}

TEST_F(AnalyzerHelperTest, HasPictureWritesNothingAndFollowsAPictureRemovedThroughTheSameAnalyzer)
{
    struct SCase {
        const char* pszName;
        std::string strBytes;
        const char* pszWhy;
    };
    const SCase kCases[] = {
        {"pictures.mp3", Id3v2TagWithPictures() + MpegFrames(20), "ID3v2 pictures"},
        {"picture.flac", FlacFile(), "a FLAC picture block"},
    };
    const fs::path temp(GetTempFolder().ToUtf8());
    // Counts the entries of the temporary folder. With an error code, a folder that does not exist
    // gives the end iterator and so a count of 0 instead of an exception.
    const auto CountTempFiles = [&] {
        std::error_code error;
        return std::distance(fs::directory_iterator(temp, error), fs::directory_iterator());
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        const fs::path path = WriteFile(c.pszName, c.strBytes);
        CAnalyzerHelper helper(TextOf(path));
        ASSERT_TRUE(helper.Open(false));
        // Counted after the file is opened, so that the comparison measures the question about the
        // picture and nothing else.
        const auto nTempFiles = CountTempFiles();
        EXPECT_TRUE(helper.GetInfo()->HasPicture());
        EXPECT_EQ(nTempFiles, CountTempFiles()) << "asking writes no picture out";

        // An empty path in place of a picture file takes the picture out. Like a text value, the
        // change needs SaveInfo to reach the file.
        ASSERT_TRUE(helper.GetInfo()->SetPicture(CWString()));
        ASSERT_TRUE(helper.SaveInfo());
        // The same helper is asked on purpose: it has seen the picture, so an answer kept from
        // before the write would still be true.
        EXPECT_FALSE(helper.GetInfo()->HasPicture()) << "the picture read before the write is gone";
        EXPECT_EQ(CWString(), helper.ExtractPictureToFile());
    }
    CAnalyzerHelper plain(TextOf(WriteFile("plain.mp3", MpegFrames(20))));
    ASSERT_TRUE(plain.Open(false));
    EXPECT_FALSE(plain.GetInfo()->HasPicture());
}

TEST_F(AnalyzerHelperTest, FlacCommentsPictureAndTrackTotal)
{
    const fs::path path = WriteFile("song.flac", FlacFile());
    CAnalyzerHelper helper(TextOf(path));
    ASSERT_TRUE(helper.Open(false));
    EXPECT_EQ(CWString(u"Flac Artist"), helper.GetInfoString(u"Artist"));
    // The comment holds 3/12, a number and a total in one text, and the field gives the number
    // alone.
    EXPECT_EQ(CWString(u"3"), helper.GetInfoString(u"Track #")) << "the total is not part of the number";
    EXPECT_EQ(CWString(u"Second"), helper.GetInfoString(u"Custom 2"));
    EXPECT_EQ(CWString(u"16"), helper.GetInfoString(u"Bit Depth"));
    // The file has no audio frames, so bit depth and duration can come from its stream information
    // block alone.
    EXPECT_EQ(CWString(u"2"), helper.GetInfoString(u"Duration"));
    EXPECT_EQ(kFrontCoverPng, ExtractPicture(helper, ".png"));

    helper.GetInfo()->SetInfoString(u"Track #", u"4");
    helper.GetInfo()->SetInfoString(u"Genre", u"Jazz");
    ASSERT_TRUE(helper.SaveInfo());
    // The raw bytes are searched because the total never shows in the field: the new number 4 has
    // to be joined with the old total to 4/12, and the picture block has to be written back as it
    // was.
    const std::string strBytes = ReadHelperBytes(path);
    EXPECT_NE(std::string::npos, strBytes.find("TRACKNUMBER=4/12")) << "the total is kept";
    EXPECT_NE(std::string::npos, strBytes.find("GENRE=Jazz"));
    EXPECT_NE(std::string::npos, strBytes.find(kFrontCoverPng));
}

TEST_F(AnalyzerHelperTest, FilesWithoutReadableTagsStillGiveFileFacts)
{
    struct SCase {
        const char* pszName;
        const char16_t* pszFileType;
        const char16_t* pszMediaType;
        const char* pszWhy;
    };
    // The content is the same in each case and is no media, so just the name can make the
    // difference. MP3 falls back to data because its stream can be looked for and is not there,
    // while the image, video and MIDI types are taken at their extension's word.
    const SCase kCases[] = {
        {"notes.txt", u"txt", u"Data", "an unknown type is data"},
        {"broken.mp3", u"mp3", u"Data", "an audio type without an audio stream is data"},
        {"photo.JPG", u"jpg", u"Image", "an image is known by its extension"},
        {"clip.mkv", u"mkv", u"Video", "a video is known by its extension"},
        {"tune.mid", u"mid", u"Audio", "an audio type TagLib does not read goes by its extension"},
        {"README", u"", u"Data", "no extension"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        const fs::path path = WriteFile(c.pszName, "not a media file");
        CAnalyzerHelper helper(TextOf(path));
        ASSERT_TRUE(helper.Open(false));
        // The text written above is 16 bytes long. Size and type are known even when the content
        // says nothing.
        EXPECT_EQ(CWString(u"16"), helper.GetInfoString(u"File Size"));
        EXPECT_EQ(CWString(c.pszFileType), helper.GetInfoString(u"File Type"));
        EXPECT_EQ(CWString(c.pszMediaType), helper.GetInfoString(u"Media Type"));
        EXPECT_EQ(CWString(), helper.GetInfoString(u"Duration"));
        EXPECT_EQ(CWString(), helper.ExtractPictureToFile());
    }
}

// Files as other programs write them read as TagLib reads them: an ID3v1 tag fills in what the
// ID3v2 tag beside it lacks, and every type TagLib opens is typed as its media. An edit keeps
// what it does not change as it was written.
TEST_F(AnalyzerHelperTest, FilesOtherProgramsWroteReadWithAllTheirTagsAndAsTheirMedia)
{
    // iTunes' gap comment: "0" and an empty second string.
    const std::string strGap = Id3v2Frame("COMM", std::string("\0engiTunPGAP\0"
                                                              "0\0",
                                                              15));
    // The ID3v2 title is longer than the 30 bytes an ID3v1 field can hold, so the same title is
    // cut in the second tag. The full one has to win, while artist and album exist in the old tag
    // alone and have to be taken from there.
    const std::string strBoth = Id3v23Tag(Id3v2TextFrame("TIT2", "A Title Longer Than Thirty Characters") + strGap) +
                                MpegFrames(20) +
                                Id3v1Tag("A Title Longer Than Thirty Cha", "Old Artist", "Only In ID3v1", "1999");
    {
        CAnalyzerHelper helper(TextOf(WriteFile("both.mp3", strBoth)));
        ASSERT_TRUE(helper.Open(false));
        EXPECT_EQ(CWString(u"A Title Longer Than Thirty Characters"), helper.GetInfoString(u"Name"));
        EXPECT_EQ(CWString(u"Old Artist"), helper.GetInfoString(u"Artist"));
        EXPECT_EQ(CWString(u"Only In ID3v1"), helper.GetInfoString(u"Album"));
        // An edit of another field leaves the ID3v1 tag's values where they are.
        helper.GetInfo()->SetInfoString(u"Name", u"New Title");
        // Saving updates the title in both tags, which the comparison of the file's end below
        // relies on.
        ASSERT_TRUE(helper.SaveInfo());
    }
    const std::string strSaved = ReadHelperBytes(HomePath() / "media" / "both.mp3");
    ASSERT_GE(strSaved.size(), 128u);
    // The whole 128-byte tag is compared: the title is new, and artist, album and year stand as
    // before.
    EXPECT_EQ(Id3v1Tag("New Title", "Old Artist", "Only In ID3v1", "1999"), strSaved.substr(strSaved.size() - 128));
    EXPECT_NE(std::string::npos, strSaved.find(strGap)) << "the gap comment is kept as it was written";

    // These are made by GStreamer when the test runs. The second holds nothing but sound and is
    // still typed as video, by the kind of its container.
    const struct {
        SAudioFormat format;
        const char16_t* pszMediaType;
    } kMade[] = {
        {{"oga", "flacenc ! oggmux", "flacenc oggmux"}, u"Audio"},
        {{"3g2", "avenc_aac ! mp4mux", "avenc_aac mp4mux"}, u"Video"},
    };
    for (const auto& made : kMade) {
        SCOPED_TRACE(made.format.m_pszExtension);
        // A missing element leaves out this one format and says so in the output. Skipping the
        // whole test would lose the other format and the checks already made.
        if (const std::string strMissing = MissingGstElement(made.format); !strMissing.empty()) {
            std::cout << "[ SKIPPED  ] " << made.format.m_pszExtension << ": no " << strMissing << "\n";
            continue;
        }
        ASSERT_TRUE(MakeAudioFile(HomePath(), made.format));
        CAnalyzerHelper helper(TextOf(HomePath() / (std::string("tone.") + made.format.m_pszExtension)));
        ASSERT_TRUE(helper.Open(false));
        EXPECT_EQ(CWString(made.pszMediaType), helper.GetInfoString(u"Media Type"));
        EXPECT_NE(CWString(), helper.GetInfoString(u"Sample Rate"));
        // About a quarter second of tone, though the Ogg FLAC stream information leaves it out.
        const double dSeconds = TextToDouble(helper.GetInfoString(u"Duration"));
        // The bounds are wide because encoders add padding and work in whole frames, so the length
        // is not exact.
        EXPECT_GT(dSeconds, 0.2);
        EXPECT_LT(dSeconds, 0.4);
    }
}

TEST_F(AnalyzerHelperTest, RefusedDataFilesHaveNoInformation)
{
    struct SCase {
        const char* pszName;
        std::string strBytes;
        bool bMedia;
        const char* pszWhy;
    };
    // Both a known extension and an audio stream are needed to count as media here: the same FLAC
    // bytes pass under one name and fail under another, and a tag without frames after it fails
    // although its extension is right.
    const SCase kCases[] = {
        {"song.flac", FlacFile(), true, "a stream"},
        {"silence.mp3", MpegFrames(20), true, "MPEG frames"},
        {"tags.mp3", Id3v2TagWithPictures(), false, "a bare tag"},
        {"song.xyz", FlacFile(), false, "an unknown extension, whatever the content"},
        {"notes", "plain text", false, "no extension"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        const CWString strPath = TextOf(WriteFile(c.pszName, c.strBytes));
        CAnalyzerHelper refusing(strPath);
        // The second argument is what the two helpers differ in: false refuses data files and true
        // accepts them.
        refusing.Configure(false, false, 0, false);
        // Opening works even for a refused file. The refusal shows as an entry without an
        // information object, so a caller has to check that pointer after a successful open.
        ASSERT_TRUE(refusing.Open());
        EXPECT_EQ(c.bMedia, refusing.GetInfo() != nullptr);
        EXPECT_EQ(strPath, refusing.GetAnalyzer()->GetFileName(0)) << "the entry keeps its name";

        CAnalyzerHelper accepting(strPath);
        accepting.Configure(false, true, 0, false);
        ASSERT_TRUE(accepting.Open());
        ASSERT_NE(nullptr, accepting.GetInfo());
        // With data files accepted each case has information, and the media type alone tells the
        // two groups apart.
        EXPECT_EQ(c.bMedia, accepting.GetInfoString(u"Media Type") != u"Data");
    }
}

TEST_F(AnalyzerHelperTest, APlaylistAsksForAnalysis)
{
    const CWString strSong = TextOf(WriteFile("a.mp3", MpegFrames(10)));
    const CWString strList = TextOf(WriteFile("list.m3u", "a.mp3\n"));
    // The answer must not depend on whether the list was opened expanded or as a single file.
    for (const bool bExpand : {false, true}) {
        CAnalyzerHelper list(strList);
        ASSERT_TRUE(list.Open(bExpand));
        EXPECT_TRUE(list.GetAnalyzer()->WantsAnalysis()) << bExpand;
    }
    CAnalyzerHelper song(strSong);
    ASSERT_TRUE(song.Open(true));
    EXPECT_FALSE(song.GetAnalyzer()->WantsAnalysis());
}

TEST_F(AnalyzerHelperTest, WritingTagsIntoAFileWithoutTagsFails)
{
    const fs::path path = WriteFile("notes.txt", "plain text");
    CAnalyzerHelper helper(TextOf(path));
    ASSERT_TRUE(helper.Open(false));
    // Setting a value on a text file is accepted at first; the failure comes with the save, and
    // the bytes are compared to show that it left the file alone.
    helper.GetInfo()->SetInfoString(u"Name", u"Title");
    EXPECT_FALSE(helper.SaveInfo()) << "nothing was written";
    EXPECT_EQ("plain text", ReadHelperBytes(path));
}

// An ID3v2.3 text frame in UTF-16 with its byte order mark, from UTF-16 units.
std::string AnalyzerTextUtf16Frame(const char* pszId, std::u16string_view svText)
{
    // The content begins with encoding 1, which is UTF-16 with a mark, followed by the mark FF FE
    // for little-endian. The length is given because the bytes are no ordinary text.
    std::string strContent("\x01\xFF\xFE", 3);
    // Units are written low byte first, so U+00C4 becomes C4 00. They are not checked, which lets
    // a test write half of a surrogate pair.
    for (const char16_t ch : svText) {
        strContent += static_cast<char>(ch & 0xFF);
        strContent += static_cast<char>(ch >> 8);
    }
    return Id3v2Frame(pszId, strContent);
}

TEST_F(AnalyzerHelperTest, TagTextsKeepEveryCharacter)
{
    struct SCase {
        const char* szFile;
        std::string strBytes;
        const char16_t* szArtist;
        const char* szWhy;
    };
    // The note lies outside the basic plane: four bytes in UTF-8, and the pair D83C DFB5 in
    // UTF-16. The literals with a lone D800 are split before the letter B because B is a hex digit
    // and would be read as part of the escape. Two comments of the same name are joined with a
    // semicolon and a space.
    const SCase kCases[] = {
        {"utf8.flac",
         "fLaC" + FlacBlock(0, false, FlacStreamInfo()) +
             FlacBlock(4, true, FlacComments({"ARTIST=\xC3\x84rtist \xE5\x8C\x97\xE4\xBA\xAC \xF0\x9F\x8E\xB5"})),
         u"Ärtist 北京 🎵", "UTF-8 comments, a character outside the basic plane too"},
        {"utf16.mp3", Id3v23Tag(AnalyzerTextUtf16Frame("TPE1", u"Ärtist 北京 🎵")) + MpegFrames(20), u"Ärtist 北京 🎵",
         "a UTF-16 frame with a surrogate pair"},
        {"lone.mp3",
         Id3v23Tag(AnalyzerTextUtf16Frame("TPE1", u"A\xD800"
                                                  u"B")) +
             MpegFrames(20),
         u"A\xFFFD"
         u"B",
         "a lone surrogate becomes the replacement character"},
        {"two.flac",
         "fLaC" + FlacBlock(0, false, FlacStreamInfo()) + FlacBlock(4, true, FlacComments({"ARTIST=A", "ARTIST=B"})),
         u"A; B", "several values are one text"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CAnalyzerHelper helper(TextOf(WriteFile(c.szFile, c.strBytes)));
        ASSERT_TRUE(helper.Open(false));
        EXPECT_EQ(CWString(c.szArtist), helper.GetInfoString(u"Artist"));
    }
}

TEST_F(AnalyzerHelperTest, EveryInformationObjectOfAnEntrySeesItsValuesChange)
{
    const fs::path path = WriteFile("seen.mp3", Id3v23Tag(Id3v2TextFrame("TPE1", "Abba")) + MpegFrames(20));
    CAnalyzerHelper helper(TextOf(path));
    ASSERT_TRUE(helper.Open(false));
    CAnalyzerInfo* pInfo = helper.GetInfo();
    ASSERT_NE(nullptr, pInfo);
    // A second object for the same entry, made by the analyzer and owned here. The helper's own
    // object and this one must share the entry's values instead of each keeping a copy.
    const std::unique_ptr<CAnalyzerInfo> spOther = helper.GetAnalyzer()->GetInfo(0);
    ASSERT_NE(nullptr, spOther);
    EXPECT_EQ(CWString(u"Abba"), spOther->GetInfoString(u"Artist"));

    pInfo->SetInfoString(u"Artist", u"Blondie");
    pInfo->SetInfoString(u"Name", u"Atomic");
    EXPECT_EQ(CWString(u"Blondie"), spOther->GetInfoString(u"Artist")) << "a value set through another object";
    CWStringArray aNames;
    // The name list has to follow a change made through the other object as well, so Name appears
    // although the file never had it.
    ASSERT_TRUE(spOther->ListInfoNames(aNames));
    EXPECT_NE(aNames.end(), std::find(aNames.begin(), aNames.end(), CWString(u"Name"))) << "a new value is listed";

    // An empty value stands for removal. The object that did not make the change is asked after
    // the save, when the entry is read from the file again.
    pInfo->SetInfoString(u"Name", CWString());
    ASSERT_TRUE(helper.SaveInfo());
    EXPECT_EQ(CWString(), spOther->GetInfoString(u"Name")) << "a removed value is gone after the write";
    EXPECT_EQ(CWString(u"Blondie"), spOther->GetInfoString(u"Artist")) << "the written file is read again";
}

TEST_F(AnalyzerHelperTest, TagsAroundPicturesOfEverySizeReadWhole)
{
    struct SCase {
        size_t nPictureBytes;
        const char* szWhy;
    };
    // The sizes aim at the reader's paging. Frame headers and the two short texts add some dozens
    // of bytes to 4090, which puts the end of that tag just past 4096; the larger ones force reads
    // that one page, or all the pages together, cannot hold.
    const SCase kCases[] = {
        {4090, "a tag that ends just past a page"},
        {200000, "a picture read in one piece past the kept pages"},
        {1500000, "a tag longer than all the pages kept"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        std::string strPicture = kFrontCoverPng;
        // The filling repeats after 251 bytes, a prime that does not divide a page size, so a page
        // that is missing, doubled or in the wrong place changes the comparison.
        for (size_t i = strPicture.size(); i < c.nPictureBytes; ++i)
            strPicture += static_cast<char>(i * 7 % 251);
        // One text stands before the picture and one after it. The second is found only if the
        // reader steps over the picture by exactly its length.
        const std::string strFrames = Id3v2TextFrame("TIT2", "Before") + ApicFrame("image/png", '\x03', strPicture) +
                                      Id3v2TextFrame("TPE1", "After");
        CAnalyzerHelper helper(TextOf(WriteFile("big.mp3", Id3v23Tag(strFrames) + MpegFrames(20))));
        ASSERT_TRUE(helper.Open(false));
        EXPECT_EQ(CWString(u"Before"), helper.GetInfoString(u"Name"));
        EXPECT_EQ(CWString(u"After"), helper.GetInfoString(u"Artist"));
        EXPECT_EQ(CWString(u"128"), helper.GetInfoString(u"Bitrate")) << "the audio after the tag is found";
        // Compared inside a plain truth check so that a failure does not print more than a million
        // bytes.
        EXPECT_TRUE(strPicture == ExtractPicture(helper, ".png"));
    }
}

TEST_F(AnalyzerHelperTest, APipeNamedAsMediaIsReadAsDataWithoutWaiting)
{
    const fs::path path = HomePath() / "media" / "pipe.mp3";
    fs::create_directories(path.parent_path());
    // Nobody opens the writing end, so an ordinary blocking open for reading would never return.
    // The file therefore has to be known as a pipe without waiting on it, in spite of its
    // extension.
    ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600));
    CAnalyzerHelper helper(TextOf(path));
    ASSERT_TRUE(helper.Open(false));
    EXPECT_EQ(CWString(u"Data"), helper.GetInfoString(u"Media Type"));
    EXPECT_FALSE(helper.GetInfo()->HasPicture());
}

TEST_F(AnalyzerHelperTest, MissingFileCannotBeOpened)
{
    // The folder carries a media extension, so a check of the name alone would take it for a file.
    fs::create_directories(HomePath() / "media" / "disc.flac");
    // The empty name leaves the folder: a folder is no file, whatever its name.
    for (const char* pszName : {"gone.mp3", "", "disc.flac"}) {
        SCOPED_TRACE(pszName);
        CAnalyzerHelper helper(TextOf(HomePath() / "media" / pszName));
        EXPECT_FALSE(helper.Open(true));
        // After a failed open the helper stays usable: no object, empty texts and a save that
        // reports failure.
        EXPECT_EQ(nullptr, helper.GetInfo());
        EXPECT_EQ(CWString(), helper.GetInfoString(u"File Size"));
        EXPECT_FALSE(helper.SaveInfo());
    }
}

TEST_F(AnalyzerHelperTest, PlaylistsExpandIntoTheFilesTheyList)
{
    // One song lies in a subfolder and has a space in its name, for relative paths and escaped
    // addresses; the other is listed by its full path.
    const fs::path pathSong = WriteFile("songs/a b.mp3", MpegFrames(20));
    const fs::path pathOther = WriteFile("other.mp3", MpegFrames(10));
    const std::string strOther = pathOther.string();
    struct SCase {
        const char* pszName;
        std::string strText;
    };
    // The same song once more as an address: the space is written as %20 and has to be decoded
    // before the file can be found.
    const std::string strAddress = "file://" + HomePath().string() + "/media/songs/a%20b.mp3";
    const std::string strOtherAddress = "file://" + strOther;
    // Each kind as the programs that write it write it.
    const std::string strAsx = "<asx version=\"3.0\"><title>List</title><entry><title>A</title><duration "
                               "value=\"00:00:01.00\"/><ref href=\"songs/a b.mp3\"/></entry><entry><title>Other & "
                               "more</title><ref href=\"" +
                               strOther + "\"/></entry><entry><ref href=\"" + strAddress +
                               "\"/></entry><entry><ref href=\"missing.mp3\"/></entry><entryref "
                               "href=\"http://radio/stream\"/></asx>";
    // Windows Media writes its names in capitals.
    std::string strWvx = strAsx;
    // Each name is replaced by one of equal length, so positions in the text stay valid. The order
    // of the pairs leaves entryref with just its first part in capitals, as the ref in it then
    // follows a letter; names in mixed case are covered that way.
    for (const auto& [pszFrom, pszTo] :
         {std::pair{"asx", "ASX"}, std::pair{"entry", "ENTRY"}, std::pair{"ref", "REF"}, std::pair{"href", "HREF"},
          std::pair{"title", "TITLE"}, std::pair{"duration value", "DURATION VALUE"}}) {
        // The search goes on behind the match whether or not it was replaced, so it always moves
        // forward and ends.
        for (size_t nAt = 0; (nAt = strWvx.find(pszFrom, nAt)) != std::string::npos; nAt += std::strlen(pszTo)) {
            // A name counts only after an opening bracket, a slash or a space, which leaves the
            // ref inside href alone. The text begins with a bracket, so a match is never at
            // position 0 and looking one character back is valid.
            if (strWvx[nAt - 1] == '<' || strWvx[nAt - 1] == '/' || strWvx[nAt - 1] == ' ')
                strWvx.replace(nAt, std::strlen(pszFrom), pszTo);
        }
    }
    // The relative path is written with a backslash here and still has to lead to the song in the
    // subfolder.
    const std::string strWpl =
        "<?wpl version=\"1.0\"?>\r\n<smil><head><meta name=\"Generator\" content=\"x\"/>"
        "<title>List</title></head><body><seq><media src=\"songs\\a b.mp3\"/><media src=\"" +
        strOther + "\"/><media src=\"" + strAddress +
        "\"/><media src=\"missing.mp3\"/><media src=\"http://radio/stream\"/></seq></body></smil>";
    // The lists name the same five things in the same order, so one expectation fits them. The pls
    // text puts its File3 line first and claims 99 entries: the order has to follow the numbers,
    // and the count must not be believed.
    const SCase kCases[] = {
        {"list.m3u", "#EXTM3U\r\n#EXTINF:1,A\r\nsongs/a b.mp3\r\n\r\n" + strOther + "\n" + strAddress +
                         "\nmissing.mp3\nhttp://radio/stream\n"},
        {"list.pls", "[playlist]\nFile3=" + strAddress + "\nFile1=./songs/a b.mp3\nTitle1=A\nLength1=1\nFile2=" +
                         strOther + "\nFile4=missing.mp3\nFile5=http://radio/stream\nNumberOfEntries=99\n"},
        {"list.asx", strAsx},
        {"list.wax", strAsx},
        {"list.wvx", strWvx},
        {"list.wpl", strWpl},
        {"list.zpl", strWpl},
        {"list.xspf", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist version=\"1\" "
                      "xmlns=\"http://xspf.org/ns/0/\"><trackList><track><location>songs/a%20b.mp3</location>"
                      "<title>A</title><duration>1000</duration></track><track><location>" +
                          strOtherAddress + "</location></track><track><location>" + strAddress +
                          "</location></track><track><location>missing.mp3</location></track><track><location>"
                          "http://radio/stream</location></track></trackList></playlist>"},
        {"list.mpl", "<MPL Version=\"2.0\" Title=\"List\"><Item><Field Name=\"Filename\">songs/a b.mp3</Field>"
                     "<Field Name=\"Name\">A</Field></Item><Item><Field Name=\"Filename\">" +
                         strOther + "</Field></Item><Item><Field Name=\"Filename\">" + strAddress +
                         "</Field></Item><Item><Field Name=\"Filename\">missing.mp3</Field></Item><Item><Field "
                         "Name=\"Filename\">http://radio/stream</Field></Item></MPL>"},
    };
    // The four local entries; the fifth is a web address and is checked apart, as it must stay as
    // written. The missing file still gets a full path, resolved against the folder of the list.
    const std::vector<fs::path> aExpected = {pathSong, pathOther, pathSong, HomePath() / "media" / "missing.mp3"};
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const fs::path pathList = WriteFile(c.pszName, c.strText);
        CAnalyzerHelper helper(TextOf(pathList));
        ASSERT_TRUE(helper.Open(true));
        CTagAnalyzer* pAnalyzer = helper.GetAnalyzer();
        // The missing file counts as an entry, as does the stream, so nothing is dropped from the
        // list.
        ASSERT_EQ(5, pAnalyzer->GetEntryCount());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(TextOf(aExpected[i]), pAnalyzer->GetInfo(i)->GetFileName()) << i;
        EXPECT_EQ(CWString(u"http://radio/stream"), pAnalyzer->GetInfo(4)->GetFileName());
        // An entry that exists is read like a file opened on its own, so its stream facts are
        // there.
        EXPECT_EQ(CWString(u"128"), pAnalyzer->GetInfo(1)->GetInfoString(u"Bitrate"));
        EXPECT_EQ(CWString(), pAnalyzer->GetInfo(3)->GetInfoString(u"File Size")) << "a missing entry has no values";
        // With five entries the last index is 4, and one past it gives null.
        EXPECT_EQ(nullptr, pAnalyzer->GetInfo(5));
        // Leaves out the names that end in pl, here wpl, zpl and mpl; the text used for the first
        // two gives its entries no titles. The song itself has no tag, so the title can come from
        // the list alone.
        if (!std::string_view(c.pszName).ends_with("pl"))
            EXPECT_EQ(CWString(u"A"), pAnalyzer->GetInfo(0)->GetInfoString(u"Name")) << "the listed title";

        // Opened without expanding, the same list is a single entry: the list file itself, with
        // its own name and size.
        CAnalyzerHelper unexpanded(TextOf(pathList));
        ASSERT_TRUE(unexpanded.Open(false));
        EXPECT_EQ(1, unexpanded.GetAnalyzer()->GetEntryCount());
        EXPECT_EQ(TextOf(pathList), unexpanded.GetInfo()->GetFileName());
        EXPECT_EQ(CWString(u"Playlist"), unexpanded.GetInfoString(u"Media Type"));
        EXPECT_EQ(CWString(IntToText(static_cast<int>(c.strText.size()))), unexpanded.GetInfoString(u"File Size"));
    }
}

// The exports of iTunes and My Movies and a music store's package keep each entry's title and
// length (for files not there to tell better), and an XML or text file of anything else is no
// playlist.
TEST_F(AnalyzerHelperTest, ExportsAndPackagesKeepTheirEntriesTitlesAndLengths)
{
    // The folder is never made, so no file can answer and the title and length must come from the
    // list.
    const std::string strGone = (HomePath() / "gone" / "a b.mp3").string();
    // iTunes writes its text export in UTF-16 with its mark.
    const auto fnUtf16 = [](const std::string& strText) {
        // The mark FF FE announces little-endian UTF-16, so each character is followed by a null
        // byte. The input is ASCII except for a placeholder of value 1, which becomes E9 00, the
        // letter é.
        std::string strBytes = "\xFF\xFE";
        for (const char ch : strText)
            strBytes += std::string{ch == '\x01' ? '\xE9' : ch, '\0'};
        return strBytes;
    };
    struct SCase {
        const char* pszName;
        std::string strText;
        std::u16string_view svEntry;
        std::u16string_view svDuration;
    };
    // Each kind counts time in its own unit, and the result is in seconds: 215500 milliseconds
    // give 215.5, 215 seconds stay as they are, 95 minutes give 5700, and 3:35 is 3 times 60 plus
    // 35, or 215. The first one also writes its location as an address with a host name and an
    // escaped space.
    const SCase kCases[] = {
        {"library.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n\t<key>Tracks</key>\n"
         "\t<dict>\n\t\t<key>7</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>7</integer>\n\t\t\t<key>Name</key>"
         "<string>Caf&#233; A</string>\n\t\t\t<key>Total Time</key><integer>215500</integer>\n\t\t\t"
         "<key>Location</key><string>file://localhost" +
             (HomePath() / "gone" / "a%20b.mp3").string() + "</string>\n\t\t</dict>\n\t</dict>\n</dict>\n</plist>\n",
         u"Caf\u00e9 A", u"215.5"},
        {"export.txt",
         fnUtf16("Name\tArtist\tAlbum\tTime\tKind\tLocation\rCaf\x01 A\tBand\tRecord\t215\tMPEG audio file\t" +
                 strGone + "\r"),
         u"Caf\u00e9 A", u"215"},
        {"movies.xml",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Title>\n  <LocalTitle>Caf&#233; A</LocalTitle>\n"
         "  <RunningTime>95</RunningTime>\n  <Discs>\n    <Disc>\n      <LocationSideA>" +
             strGone + "</LocationSideA>\n    </Disc>\n  </Discs>\n</Title>\n",
         u"Caf\u00e9 A", u"5700"},
        {"store.rmp",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PACKAGE>\n<TRACKLIST>\n<TRACK>\n<TRACKID>1</TRACKID>\n"
         "<TITLE>Caf&#233; A</TITLE>\n<FILENAME>" +
             strGone + "</FILENAME>\n<DURATION>3:35</DURATION>\n</TRACK>\n</TRACKLIST>\n</PACKAGE>\n",
         u"Caf\u00e9 A", u"215"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CAnalyzerHelper helper(TextOf(WriteFile(c.pszName, c.strText)));
        ASSERT_TRUE(helper.Open(true));
        ASSERT_EQ(1, helper.GetAnalyzer()->GetEntryCount());
        const std::unique_ptr<CAnalyzerInfo> pInfo = helper.GetAnalyzer()->GetInfo(0);
        EXPECT_EQ(CWString::FromUtf8(strGone), pInfo->GetFileName());
        EXPECT_EQ(CWString(c.svEntry), pInfo->GetInfoString(u"Name"));
        EXPECT_EQ(CWString(c.svDuration), pInfo->GetInfoString(u"Duration"));
    }
    // These share extension and outer form with the exports above but list no files: an XML file
    // with another root, a property list without tracks, and a table without a location column.
    for (const auto& [pszName, strText] :
         {std::pair{"notes.xml", std::string("<?xml version=\"1.0\"?><notes/>")},
          std::pair{"prefs.xml", std::string("<plist version=\"1.0\"><dict><key>A</key><true/></dict></plist>")},
          std::pair{"readme.txt", fnUtf16("Name\tValue\rA\tB\r")}}) {
        SCOPED_TRACE(pszName);
        CAnalyzerHelper helper(TextOf(WriteFile(pszName, strText)));
        ASSERT_TRUE(helper.Open(true));
        // They still open, as xml and txt are general types; they are just not taken for
        // playlists.
        EXPECT_NE(CWString(u"Playlist"), helper.GetInfoString(u"Media Type"));
    }
}

// A playlist that cannot be read as its kind gives no entries and no record.
TEST_F(AnalyzerHelperTest, APlaylistThatIsNotOfItsKindOpensNot)
{
    // In contrast to xml and txt, these extensions stand for playlists and nothing else, so
    // content that does not fit makes the open fail: an entry that is never closed, plain text, a
    // bare root, the root of another format, and bytes that are no XML.
    for (const auto& [pszName, pszText] :
         {std::pair{"broken.asx", "<asx><entry><ref href=\"a.mp3\"></asx>"}, std::pair{"list.bpl", "a.mp3\n"},
          std::pair{"list.xpl", "<xpl/>"}, std::pair{"other.xspf", "<rss><channel/></rss>"},
          std::pair{"binary.wpl", "\x01\x02 not xml"}}) {
        SCOPED_TRACE(pszName);
        CAnalyzerHelper helper(TextOf(WriteFile(pszName, pszText)));
        EXPECT_FALSE(helper.Open(true));
    }
}

// A fake analyzer: one entry whose values are kept in memory.
class CFakeInfo final : public CAnalyzerInfo {
public:
    CWString GetFileName() const override { return u"fake"; }
    CWString GetInfoString(const CWString& strName) const override
    {
        return strName == u"Name" ? m_strName : CWString();
    }
    void SetInfoString(const CWString& strName, const CWString& strValue) override
    {
        // Other names are dropped without a word, so this fake remembers a name and nothing else.
        if (strName == u"Name")
            m_strName = strValue;
    }
    CWString ExtractPictureToFile() override { return CWString(); }

    CWString m_strName = u"Fake Name";
};

// The least an analyzer needs to stand behind a helper: one entry, and a save that reports success
// without writing.
class CFakeAnalyzer final : public CTagAnalyzer {
public:
    int GetEntryCount() const override { return 1; }
    std::unique_ptr<CAnalyzerInfo> GetInfo(int nEntry) override
    {
        // Each call makes a new object with the default name, so a value set on one is not seen
        // through the next. Any index but 0 gives null.
        return nEntry == 0 ? std::make_unique<CFakeInfo>() : nullptr;
    }
    bool SaveInfo(CAnalyzerInfo&) override { return true; }
};

TEST_F(AnalyzerHelperTest, AnInstalledFactoryReplacesTheModule)
{
    CWString strOpened;
    bool bExpanded = false;
    // The factory refers to local variables of this test, so it must not be called once they are
    // gone.
    SetTagAnalyzerFactory([&](const CWString& strFileName, bool bExpandPlaylists) {
        strOpened = strFileName;
        bExpanded = bExpandPlaylists;
        return std::make_unique<CFakeAnalyzer>();
    });
    // No file is needed at this path. The open can succeed only because the factory answers, and
    // it has to pass on both the path and the expand flag.
    CAnalyzerHelper helper(u"/nowhere/x.mp3");
    EXPECT_TRUE(helper.Open(true));
    EXPECT_EQ(CWString(u"/nowhere/x.mp3"), strOpened);
    EXPECT_TRUE(bExpanded);
    EXPECT_EQ(CWString(u"Fake Name"), helper.GetInfoString(u"Name"));

    // Setting null brings the built-in analyzer back, which then fails on the path that does not
    // exist.
    SetTagAnalyzerFactory(nullptr);
    CAnalyzerHelper restored(u"/nowhere/x.mp3");
    EXPECT_FALSE(restored.Open(true)) << "the module's analyzer is back";

    CFakeAnalyzer analyzer;
    // The analyzer lives on the stack, so the helper may use it but must not delete it. A helper
    // whose open has failed becomes usable this way.
    restored.InitFromAnalyzer(&analyzer);
    EXPECT_EQ(&analyzer, restored.GetAnalyzer());
    EXPECT_EQ(CWString(u"Fake Name"), restored.GetInfoString(u"Name"));
}

} // namespace
