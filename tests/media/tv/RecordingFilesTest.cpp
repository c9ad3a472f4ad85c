// Deleting television recordings: index entries go, a recording's own files go, shared data
// stays while another recording lists it, and nothing outside the recording's own files is
// touched (a lone stream in a user folder, a header naming a folder elsewhere, damaged files).

#include "media/tv/RecordingFiles.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/HalvoraTest.h"

namespace fs = std::filesystem;

namespace {

// A text item: uint16 byte count (characters * 2 + 2), UTF-16LE text and its zero.
std::string TextItem(const std::string& strAscii)
{
    // The count covers the text and its zero but not its own two bytes: "News" gives 4 * 2 + 2 =
    // 10, and an empty text gives 2.
    const size_t nBytes = strAscii.size() * 2 + 2;
    std::string strItem{static_cast<char>(nBytes & 0xFF), static_cast<char>(nBytes >> 8)};
    // Each character becomes its byte followed by a zero byte, which is correct UTF-16LE for ASCII
    // only. Paths passed through here must therefore be plain ASCII.
    for (const char ch : strAscii)
        strItem += std::string{ch, '\0'};
    return strItem + std::string(2, '\0');
}

// Writes the lowest byte first whatever the machine's own byte order, so 3 becomes 03 00 00 00.
std::string Int32(int nValue)
{
    std::string str(4, '\0');
    for (int i = 0; i < 4; ++i)
        str[static_cast<size_t>(i)] = static_cast<char>((nValue >> (8 * i)) & 0xFF);
    return str;
}

std::string IndexBytes(const std::vector<std::string>& aEntries)
{
    // The entry count stands before the entries, so a reader can tell when the file ends too
    // early.
    std::string strBytes = "ZKVR" + Int32(1) + Int32(static_cast<int>(aEntries.size()));
    for (const std::string& strEntry : aEntries)
        strBytes += TextItem(strEntry);
    return strBytes;
}

// 40 fixed bytes, then the companions, a text of the control's own, and the data file.
std::string RecordingHeaderBytes(const std::string& strFirst, const std::string& strSecond, const std::string& strData)
{
    // The mark, the number and the zero bytes make up the 40 fixed bytes: 4 + 4 + 32.
    return "ZKVS" + Int32(1) + std::string(32, '\0') + TextItem(strFirst) + TextItem(strSecond) + TextItem("") +
           TextItem(strData);
}

// Each test builds its files under a temporary home folder, deletes one recording and then looks
// at what is left. The expected index files are built by the same helper as the originals, so they
// are compared byte for byte.
class RecordingFilesTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_base = HomePath() / "TV Recording";
        fs::create_directories(m_base);
    }
    static void Write(const fs::path& file, const std::string& strBytes)
    {
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so it is closed at the end of the statement and the bytes are
        // on disk before the deletion starts.
        std::ofstream(file, std::ios::binary) << strBytes;
    }
    static std::string Read(const fs::path& file)
    {
        // A file that cannot be opened reads as an empty string. Binary mode keeps the zero bytes
        // and line ends as they are.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Delete(const fs::path& file) const
    {
        // The base folder is handed over with a closing slash, while m_base itself has none.
        DeleteTVRecordingFiles(CWString::FromUtf8(file.string()), CWString::FromUtf8(m_base.string() + "/"));
    }

    fs::path m_base;
};

TEST_F(RecordingFilesTest, TwoHeaderRecordingsShareTheDataFolderUntilTheLastGoes)
{
    const fs::path data = m_base / "Data 1" / "stream.zks";
    const fs::path first = m_base / "First.zkv";
    const fs::path second = m_base / "Second.zkv";
    Write(data, "stream");
    // The index lies beside the stream under the same stem and lists the recordings that use it,
    // here by the paths of their header files.
    Write(m_base / "Data 1" / "stream.zkr", IndexBytes({first.string(), second.string()}));
    Write(first,
          RecordingHeaderBytes((m_base / "First.thumb").string(), (m_base / "First.info").string(), data.string()));
    Write(m_base / "First.thumb", "t");
    Write(m_base / "First.info", "i");
    // Empty texts stand for companions that do not exist, so deleting this recording must cope
    // with having none.
    Write(second, RecordingHeaderBytes("", "", data.string()));

    Delete(first);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(m_base / "First.thumb"));
    EXPECT_FALSE(fs::exists(m_base / "First.info"));
    EXPECT_TRUE(fs::exists(data)) << "the second recording still plays it";
    // Only the entry of the deleted recording leaves, and the count in the file drops from 2 to 1
    // with it.
    EXPECT_EQ(Read(m_base / "Data 1" / "stream.zkr"), IndexBytes({second.string()}));

    Delete(second);
    EXPECT_FALSE(fs::exists(second));
    // No entry is left after the second deletion, so the stream, its index and the folder that
    // held them all go.
    EXPECT_FALSE(fs::exists(m_base / "Data 1"));
    EXPECT_TRUE(fs::exists(m_base)) << "the base folder itself never goes";
}

TEST_F(RecordingFilesTest, AStreamOthersListStaysAndOnlyItsExactEntryLeaves)
{
    const fs::path stream = m_base / "Show.zks";
    std::string strUpper = stream.string();
    // The path ends in "Show.zks", eight characters, so replacing four from there gives "SHOW.zks"
    // and leaves the folder part alone.
    strUpper.replace(strUpper.size() - 8, 4, "SHOW");
    Write(stream, "stream");
    Write(m_base / "Show.zkr", IndexBytes({stream.string(), strUpper, (m_base / "Other.zkv").string()}));

    Delete(stream);
    EXPECT_TRUE(fs::exists(stream));
    // Three entries were listed and one matched exactly. The two left keep the stream in use, and
    // their order does not change.
    EXPECT_EQ(Read(m_base / "Show.zkr"), IndexBytes({strUpper, (m_base / "Other.zkv").string()}))
        << "an entry differing only in case is another file";
}

TEST_F(RecordingFilesTest, ARecordingOnlyItselfListsGoesWithItsIndexAndAFolderOfOtherFilesStays)
{
    const fs::path folder = m_base / "Evening";
    const fs::path stream = folder / "News.zks";
    Write(stream, "stream");
    Write(folder / "News.zkr", IndexBytes({stream.string()}));
    // A file that does not belong to the recording keeps the folder from being removed along with
    // it.
    Write(folder / "notes.txt", "mine");

    Delete(stream);
    EXPECT_FALSE(fs::exists(stream));
    EXPECT_FALSE(fs::exists(folder / "News.zkr"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
}

TEST_F(RecordingFilesTest, ALoneStreamInAUserFolderDeletesOnlyItself)
{
    const fs::path folder = HomePath() / "Videos";
    // There is no index beside this stream and its folder is not under the base folder, so nothing
    // but the named file may be taken as belonging to it.
    Write(folder / "stray.zks", "stream");
    Write(folder / "holiday.mp4", "film");
    Write(folder / "other.zks", "stream");

    Delete(folder / "stray.zks");
    EXPECT_FALSE(fs::exists(folder / "stray.zks"));
    EXPECT_TRUE(fs::exists(folder / "holiday.mp4"));
    EXPECT_TRUE(fs::exists(folder / "other.zks"));
}

TEST_F(RecordingFilesTest, AHeaderNamingFilesElsewhereDeletesNothingThere)
{
    const fs::path elsewhere = HomePath() / "Documents";
    const fs::path recording = m_base / "Odd.zkv";
    Write(elsewhere / "data.zks", "data");
    // The recording is the only entry, so by the index alone the data would be free to delete.
    // Only its place outside the base folder keeps it.
    Write(elsewhere / "data.zkr", IndexBytes({recording.string()}));
    Write(elsewhere / "letter.txt", "letter");
    // The companions name a foreign file and the foreign folder itself, so both kinds of path are
    // covered.
    Write(recording, RecordingHeaderBytes((elsewhere / "letter.txt").string(), elsewhere.string(),
                                          (elsewhere / "data.zks").string()));

    Delete(recording);
    EXPECT_FALSE(fs::exists(recording));
    for (const char* pszName : {"data.zks", "data.zkr", "letter.txt"})
        EXPECT_TRUE(fs::exists(elsewhere / pszName)) << pszName;
}

TEST_F(RecordingFilesTest, DamagedIndexesAndHeadersKeepWhatTheyMightShare)
{
    // A count of 3 with one entry: the index cannot be read, so the data counts as in use.
    const fs::path data = m_base / "Data 2" / "stream.zks";
    const fs::path recording = m_base / "Cut.zkv";
    Write(data, "data");
    std::string strTruncated = IndexBytes({recording.string(), "x", "y"});
    // A one-letter entry takes 6 bytes, 2 for the count and 4 for the text with its zero. Cutting
    // 5 leaves a single byte of the last entry, so the list ends before its count of 3 is met.
    strTruncated.resize(strTruncated.size() - 5);
    Write(m_base / "Data 2" / "stream.zkr", strTruncated);
    Write(recording, RecordingHeaderBytes("", "", data.string()));
    Delete(recording);
    EXPECT_FALSE(fs::exists(recording));
    EXPECT_TRUE(fs::exists(data));
    // The damaged index must also stay byte for byte, since rewriting it would lose entries that
    // could not be read.
    EXPECT_EQ(Read(m_base / "Data 2" / "stream.zkr"), strTruncated);

    // This is the same file as the data above, now deleted as a recording in its own right instead
    // of through a header.
    const fs::path stream = m_base / "Data 2" / "stream.zks";
    Delete(stream);
    EXPECT_TRUE(fs::exists(stream)) << "an unreadable index means in use";

    // A header cut inside its texts: only the file itself goes.
    const fs::path cut = m_base / "Short.zkv";
    std::string strHeader = RecordingHeaderBytes("", "", data.string());
    // After the 40 fixed bytes come three empty texts of 4 bytes each, up to byte 52. Cutting at
    // 50 ends inside the third, so the data file's path is never reached.
    strHeader.resize(50);
    Write(cut, strHeader);
    Delete(cut);
    EXPECT_FALSE(fs::exists(cut));
    EXPECT_TRUE(fs::exists(data));
}

TEST_F(RecordingFilesTest, ANewRecordingsIndexListsItself)
{
    const fs::path stream = m_base / "New.zks";
    Write(stream, "stream");
    ASSERT_TRUE(WriteNewTVRecordingIndex(CWString::FromUtf8(stream.string())));
    // The new index takes the stream's name with the other extension and holds one entry, the
    // stream's own full path.
    EXPECT_EQ(Read(m_base / "New.zkr"), IndexBytes({stream.string()}));
}

} // namespace
