// The tag writer's picture operation over files made by GStreamer: MP3 (ID3v2 APIC), FLAC
// (picture block), Ogg Vorbis (METADATA_BLOCK_PICTURE) and M4A ("covr").

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <unistd.h>

#include "core/WString.h"
#include "support/AudioFixtures.h"
#include "support/HalvoraTest.h"
#include "system/tools/AnalyzerHelper.h"

namespace {

namespace fs = std::filesystem;

// Only the leading bytes are those of a JPEG file and the rest is plain text. The tests compare
// these bytes as they are and never decode them.
const std::string kJpegBytes = std::string("\xFF\xD8\xFF\xE0", 4) + "jpeg cover bytes";
// The eight-byte PNG signature with a different text after it, so a leftover JPEG cover cannot be
// mistaken for this one.
const std::string kPngBytes = std::string("\x89PNG\r\n\x1a\n", 8) + "png cover bytes";

// A file that cannot be opened gives an empty string, because the stream iterator is at its end
// from the start.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An existing file is truncated. The temporary stream closes at the end of the statement, so the
// bytes can be read by the next one.
void WriteBytes(const fs::path& path, const std::string& strBytes)
{
    std::ofstream(path, std::ios::binary) << strBytes;
}

CWString ToText(const fs::path& path)
{
    return CWString::FromUtf8(path.string());
}

// The embedded picture's bytes through a fresh analyzer ("" when there is none).
std::string EmbeddedPicture(const fs::path& path)
{
    CAnalyzerHelper reader(ToText(path));
    // The marker text differs from "", so a file that fails to open cannot pass a check for "no
    // picture".
    if (!reader.Open(false))
        return "<unreadable>";
    const CWString strPicture = reader.ExtractPictureToFile();
    if (strPicture.IsEmpty())
        return {};
    const fs::path picturePath(strPicture.ToUtf8());
    std::string strBytes = ReadBytes(picturePath);
    // The extraction leaves a file for the caller. It is deleted once its bytes are read, so
    // repeated calls leave nothing behind.
    fs::remove(picturePath);
    return strBytes;
}

// An empty picture path is passed on as an empty CWString, which removes the picture. The save
// runs only after SetPicture accepts, and the result is true only when both succeed.
bool SetPictureAndSave(const fs::path& path, const fs::path& picture, const CWString& strArtist = CWString())
{
    CAnalyzerHelper writer(ToText(path));
    if (!writer.Open(false) || !writer.GetInfo())
        return false;
    if (strArtist.IsNotEmpty())
        writer.GetInfo()->SetInfoString(u"Artist", strArtist);
    return writer.GetInfo()->SetPicture(picture.empty() ? CWString() : ToText(picture)) && writer.SaveInfo();
}

class AnalyzerPictureTest : public CHalvoraTest, public ::testing::WithParamInterface<SAudioFormat> {
protected:
    // The audio files are made once for the suite; each test writes into its own copy.
    static void SetUpTestSuite()
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        s_folder = fs::temp_directory_path() / ("halvora-pictures-" + std::to_string(::getpid()));
        fs::create_directories(s_folder);
    }
    static void TearDownTestSuite()
    {
        // With the error_code overload a failed cleanup does not throw out of the teardown.
        std::error_code error;
        fs::remove_all(s_folder, error);
    }

    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The skip leaves SetUp before a file is made, and GoogleTest then does not run the test
        // body.
        const std::string strMissing = MissingGstElement(GetParam());
        if (!strMissing.empty())
            GTEST_SKIP() << "GStreamer element " << strMissing << " is missing: no " << GetParam().m_pszExtension
                         << " file can be made";
        const std::string strName = std::string("tone.") + GetParam().m_pszExtension;
        // The first test of a format makes the file and later tests of that format find it here.
        if (!fs::exists(s_folder / strName)) {
            ASSERT_TRUE(MakeAudioFile(s_folder, GetParam()));
        }
        m_path = HomePath() / strName;
        // copy_file without options fails on an existing target, so HomePath() must not hold this
        // name yet.
        fs::copy_file(s_folder / strName, m_path);
        WriteBytes(HomePath() / "cover.jpg", kJpegBytes);
        WriteBytes(HomePath() / "cover.png", kPngBytes);
    }

    static inline fs::path s_folder;
    fs::path m_path;
};

TEST_P(AnalyzerPictureTest, PictureIsReplacedReadBackAndRemoved)
{
    // The generated file must start without a picture, or the later reads would prove nothing
    // about SetPicture.
    ASSERT_EQ(EmbeddedPicture(m_path), "");
    // The picture and a tag value in one save.
    ASSERT_TRUE(SetPictureAndSave(m_path, HomePath() / "cover.jpg", u"Picture Artist"));
    EXPECT_EQ(EmbeddedPicture(m_path), kJpegBytes);
    CAnalyzerHelper reader(ToText(m_path));
    ASSERT_TRUE(reader.Open(false));
    EXPECT_EQ(reader.GetInfoString(u"Artist"), u"Picture Artist");

    // A new picture replaces the old one rather than adding a second.
    ASSERT_TRUE(SetPictureAndSave(m_path, HomePath() / "cover.png"));
    EXPECT_EQ(EmbeddedPicture(m_path), kPngBytes);

    // The empty path asks for removal, so the PNG saved just before must be gone.
    ASSERT_TRUE(SetPictureAndSave(m_path, fs::path()));
    EXPECT_EQ(EmbeddedPicture(m_path), "");
}

TEST_P(AnalyzerPictureTest, UnusablePicturesAreRefusedAndNothingIsWritten)
{
    WriteBytes(HomePath() / "cover.gif", "GIF89a not taken");
    // The first file exists but holds a GIF header, and the second does not exist. Both must be
    // refused.
    const fs::path cases[] = {HomePath() / "cover.gif", HomePath() / "no such picture.jpg"};
    for (const fs::path& picture : cases) {
        CAnalyzerHelper writer(ToText(m_path));
        ASSERT_TRUE(writer.Open(false));
        ASSERT_TRUE(writer.GetInfo());
        EXPECT_FALSE(writer.GetInfo()->SetPicture(ToText(picture))) << picture;
        // A save after the refusal still succeeds and adds no picture, so the refused call left
        // nothing pending in the info object.
        EXPECT_TRUE(writer.SaveInfo());
        EXPECT_EQ(EmbeddedPicture(m_path), "") << picture;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AnalyzerPictureTest, ::testing::ValuesIn(AudioFormats()),
                         [](const ::testing::TestParamInfo<SAudioFormat>& info) {
                             // GoogleTest builds the test name from this text, so each extension
                             // must be unique and hold only letters, digits or underscores.
                             return std::string(info.param.m_pszExtension);
                         });

class AnalyzerPictureFileKindTest : public CHalvoraTest {};

TEST_F(AnalyzerPictureFileKindTest, FilesWithoutPictureTagsRefuseAPicture)
{
    WriteBytes(HomePath() / "cover.jpg", kJpegBytes);
    WriteBytes(HomePath() / "photo.jpg", kJpegBytes);
    WriteBytes(HomePath() / "notes.txt", "not media");
    for (const char* pszName : {"photo.jpg", "notes.txt"}) {
        CAnalyzerHelper writer(ToText(HomePath() / pszName));
        // Both files open and give an info object, so the refusal below comes from SetPicture
        // itself.
        ASSERT_TRUE(writer.Open(false)) << pszName;
        ASSERT_TRUE(writer.GetInfo()) << pszName;
        EXPECT_FALSE(writer.GetInfo()->SetPicture(ToText(HomePath() / "cover.jpg"))) << pszName;
    }
    // Nothing was saved here, so this checks that SetPicture alone does not touch the file on
    // disk.
    EXPECT_EQ(ReadBytes(HomePath() / "photo.jpg"), kJpegBytes);
}

} // namespace
