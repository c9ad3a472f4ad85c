/*
 * Writes container files with CMediaFileIOSave, or by hand byte for byte, and checks what lands on
 * disk, what CMediaFileIOLoad reads back and what both refuse. A save calls Load with the target,
 * then the writes, then Commit or Finish; until the commit the bytes go to a temporary file beside
 * the target, which keeps its old contents. Failures come from real obstacles in the folder or
 * from a replaced rename function, which has to be set back afterwards. The tests of failed
 * commits also list the folder, to show that no temporary file was left.
 */
#include "library/storage/ContainerFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/HalvoraTest.h"
#include "system/files/FileCopy.h"

namespace {

namespace fs = std::filesystem;

std::string ContainerInt32Bytes(int32_t nValue)
{
    std::string str(4, '\0');
    std::memcpy(str.data(), &nValue, 4);
    return str;
}

// Four signature characters, four version digits and a four-byte header word: 4 + 4 + 4 = 12
// bytes. The cases of version 10 and below have no such word, so they spell out the first eight
// bytes instead.
std::string Header(const char* pszVersion = "0018", int32_t nHeaderWord = 0)
{
    return std::string("ZND-") + pszVersion + ContainerInt32Bytes(nHeaderWord);
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a
// difference in the comparison.
std::string ReadContainerBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteContainerBytes(const fs::path& path, const std::string& strBytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(strBytes.data(), std::streamsize(strBytes.size()));
}

std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> aNames;
    for (const auto& entry : fs::directory_iterator(folder))
        aNames.push_back(entry.path().filename().string());
    // The order of a directory listing is unspecified; sorting makes it comparable with a fixed
    // list.
    std::sort(aNames.begin(), aNames.end());
    return aNames;
}

CWString PathText(const fs::path& path)
{
    return CWString::FromUtf8(path.string());
}

class CContainerFileTest : public CHalvoraTest {
protected:
    fs::path Target() const { return HomePath() / "x.zrd"; }

    // Writes the file through the writer; false when Commit reported a failure.
    bool Save(const std::function<void(CMediaFileIOSave&)>& write, const fs::path& target)
    {
        // The stream is destroyed on return, so a caller that lists the folder afterwards sees it
        // with the writer's clean-up done.
        CMediaFileIOSave stream;
        stream.Load(PathText(target));
        write(stream);
        return stream.Commit();
    }
};

TEST_F(CContainerFileTest, WriterProducesTheExactBytesOfEachPrimitive)
{
    const char16_t szSmiley[] = {0xD83D, 0xDE00, 0};
    const char16_t achCut[] = {u'a', 0, u'b'};
    ASSERT_TRUE(Save(
        [&](CMediaFileIOSave& stream) {
            stream.WriteString(u"");
            stream.WriteString(u"ab");
            stream.WriteUtf8String(u"abc");
            stream.WriteUtf8String(u"");
            stream.WriteUtf8String(szSmiley);
            stream.WriteString(std::u16string_view(achCut, 3));
            stream.WriteInt(-2);
        },
        Target()));

    // The UTF-16 count has no terminator in it, the UTF-8 count does: ab gives 2, abc gives 3 + 1
    // = 4. The smiley's two surrogates are encoded one by one, 0xD83D as ED A0 BD and 0xDE00 as ED
    // B8 80, so its count is 3 + 3 + 1 = 7, not the 5 of standard UTF-8. achCut is passed with
    // three units but ends at its zero unit, so 1 is written.
    const std::string strExpected = Header()                 // signature, version, header word
                                    + ContainerInt32Bytes(0) // ""
                                    + ContainerInt32Bytes(2) + std::string("a\0b\0", 4) // "ab" in UTF-16
                                    + ContainerInt32Bytes(4) + std::string("abc\0", 4)  // UTF-8 with its terminator
                                    + ContainerInt32Bytes(1) + std::string(1, '\0')     // empty UTF-8
                                    + ContainerInt32Bytes(7) + "\xED\xA0\xBD\xED\xB8\x80" + std::string(1, '\0') +
                                    ContainerInt32Bytes(1) + std::string("a\0", 2) // cut at the zero unit
                                    + "\xFE\xFF\xFF\xFF";
    EXPECT_EQ(strExpected, ReadContainerBytes(Target()));
    EXPECT_EQ(12u, Header().size());
}

TEST_F(CContainerFileTest, ReaderAcceptsOldFormatsAndRefusesDamage)
{
    using CRead = std::function<CWString(CMediaFileIOLoad&)>;
    const CRead readString = [](CMediaFileIOLoad& s) { return s.ReadString(); };
    const CRead readInt = [](CMediaFileIOLoad& s) { return CWString::FormatNew(u"%d", s.ReadInt()); };
    const CRead readUtf8 = [](CMediaFileIOLoad& s) { return s.ReadUtf8String(); };
    // The flags are set after Load and before the first read, since they decide how the following
    // bytes are taken.
    const CRead readDecimal = [](CMediaFileIOLoad& s) {
        s.m_bDecimalLengthStrings = true;
        return s.ReadString();
    };
    const CRead readTextInt = [](CMediaFileIOLoad& s) {
        s.m_bDecimalLengthStrings = s.m_bTextIntegers = true;
        return CWString::FormatNew(u"%d", s.ReadInt());
    };
    const CRead readTextIntOnly = [](CMediaFileIOLoad& s) {
        s.m_bTextIntegers = true;
        return CWString::FormatNew(u"%d", s.ReadInt());
    };
    // -1 is already in use: GetVersion returns it when no version was read.
    constexpr int kLoadThrows = -2;
    struct SCase {
        const char* szWhy;
        std::string strBytes;
        int nVersion; // kLoadThrows: Load refuses the file
        CRead read;
        std::optional<CWString> expected; // nullopt: the read throws
    };
    // The length is given because a plain literal would end at the first zero byte. The six bytes
    // are the units a, 0 and b.
    const std::string strUtf16Zero("a\0\0\0b\0", 6);
    // Below version 9 a decimal length has four digits, so 0003abc is abc; from 9 on it has eight,
    // so 00000002xy is xy. An integer written as text has a length too: 00000003 and 42x give 42,
    // the leading digits. Files up to version 10 go on right after the first eight bytes and store
    // one byte for a character, so 0xE9 becomes U+00E9.
    const SCase kCases[] = {
        {"current version", Header("0018", 7) + ContainerInt32Bytes(2) + std::string("h\0i\0", 4), 18, readString,
         CWString(u"hi")},
        {"a newer version is refused", Header("0019") + ContainerInt32Bytes(0), kLoadThrows, nullptr, {}},
        {"another signature is refused", "znd-0018" + ContainerInt32Bytes(0), kLoadThrows, nullptr, {}},
        {"shorter than the signature", "ZND-00", kLoadThrows, nullptr, {}},
        {"version 10: narrow strings, no header word", "ZND-0010" + ContainerInt32Bytes(2) + "ab", 10, readString,
         CWString(u"ab")},
        {"letters read as version 0", "ZND-abcd" + ContainerInt32Bytes(1) + "z", 0, readString, CWString(u"z")},
        {"narrow bytes widen unchanged", "ZND-0010" + ContainerInt32Bytes(1) + "\xE9", 10, readString,
         CWString(u"\u00E9")},
        {"an embedded zero unit cuts the text", Header() + ContainerInt32Bytes(3) + strUtf16Zero, 18, readString,
         CWString(u"a")},
        {"ends inside an int32", Header() + "\x01\x02", 18, readInt, {}},
        {"ends inside a string", Header() + ContainerInt32Bytes(3) + "a", 18, readString, {}},
        {"count above the limit", Header() + ContainerInt32Bytes(1048577), 18, readString, {}},
        {"negative count", Header() + ContainerInt32Bytes(-1), 18, readString, {}},
        {"negative UTF-8 count", Header() + ContainerInt32Bytes(-1), 18, readUtf8, {}},
        {"UTF-8 count above the limit", Header() + ContainerInt32Bytes(1048577), 18, readUtf8, {}},
        {"UTF-8 per unit", Header() + ContainerInt32Bytes(7) + "\xED\xA0\xBD\xED\xB8\x80" + std::string(1, '\0'), 18,
         readUtf8, CWString(u"\U0001F600")},
        {"4-digit decimal length below version 9", "ZND-0008" + std::string("0003abc"), 8, readDecimal,
         CWString(u"abc")},
        {"8-digit decimal length from version 9", "ZND-0009" + std::string("00000002xy"), 9, readDecimal,
         CWString(u"xy")},
        {"text integer: the leading number", "ZND-0009" + std::string("00000003") + "42x", 9, readTextInt,
         CWString(u"42")},
        {"text integer without digits is 0", "ZND-0009" + std::string("00000001") + "x", 9, readTextInt,
         CWString(u"0")},
        {"decimal length past the end", "ZND-0009" + std::string("00000009") + "ab", 9, readDecimal, {}},
        {"text integer alone: still decimal length", "ZND-0009" + std::string("00000002") + "17", 9, readTextIntOnly,
         CWString(u"17")},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const fs::path path = HomePath() / "case.zrd";
        WriteContainerBytes(path, c.strBytes);
        CMediaFileIOLoad stream;
        // The cases that Load refuses have a null read, so the loop must go on before it is
        // called.
        if (c.nVersion == kLoadThrows) {
            EXPECT_THROW(stream.Load(PathText(path)), CFileException);
            continue;
        }
        ASSERT_NO_THROW(stream.Load(PathText(path)));
        EXPECT_EQ(c.nVersion, stream.GetVersion());
        // Follows from the version alone: 10 and below are narrow, and so is the file whose
        // letters read as version 0.
        EXPECT_EQ(c.nVersion <= 10, stream.m_bNarrowStrings);
        if (c.expected)
            EXPECT_EQ(*c.expected, c.read(stream));
        else
            EXPECT_THROW(c.read(stream), CFileException);
    }
}

TEST_F(CContainerFileTest, ReaderKeepsTheHeaderWordAndTheVersionOfARefusedFile)
{
    WriteContainerBytes(Target(), Header("0018", 0x12345678));
    CMediaFileIOLoad stream;
    stream.Load(PathText(Target()));
    EXPECT_EQ(0x12345678, stream.m_nHeaderWord);
    EXPECT_THROW(stream.ReadInt(), CFileException); // nothing follows the header

    CMediaFileIOLoad missing;
    EXPECT_THROW(missing.Load(PathText(HomePath() / "none.zrd")), CFileException);
    // -1 tells that no version was read, while the refused file below keeps its 19 for the message
    // to the user.
    EXPECT_EQ(-1, missing.GetVersion());

    // The owner tells the user that a newer program wrote the file.
    WriteContainerBytes(Target(), Header("0019"));
    CMediaFileIOLoad newer;
    EXPECT_THROW(newer.Load(PathText(Target())), CFileException);
    EXPECT_EQ(19, newer.GetVersion());
    EXPECT_THROW(newer.ReadInt(), CFileException);
}

TEST_F(CContainerFileTest, LongestStringIsAcceptedBothWaysAndOneMoreUnitIsRefused)
{
    const std::u16string strLongest(size_t(kMaxContainerString), u'x');
    // One unit below the limit because the terminator counts: (limit - 1) + 1 = limit.
    const std::u16string strLongestUtf8(size_t(kMaxContainerString) - 1, u'y'); // + terminator
    ASSERT_TRUE(Save(
        [&](CMediaFileIOSave& stream) {
            stream.WriteString(strLongest);
            stream.WriteUtf8String(strLongestUtf8);
        },
        Target()));
    CMediaFileIOLoad reader;
    reader.Load(PathText(Target()));
    EXPECT_EQ(CWString(strLongest), reader.ReadString());
    EXPECT_EQ(CWString(strLongestUtf8), reader.ReadUtf8String());

    // Writing what no reader accepts would make the whole file unreadable.
    CMediaFileIOSave writer;
    writer.Load(PathText(HomePath() / "y.zrd"));
    EXPECT_THROW(writer.WriteString(strLongest + u'x'), CFileException);
    // The UTF-8 limit is on encoded bytes. These units take two bytes each, so a text with as many
    // units as WriteString accepts has about twice the bytes allowed here.
    EXPECT_THROW(writer.WriteUtf8String(std::u16string(size_t(kMaxContainerString), u'\u00E9')), CFileException);
}

TEST_F(CContainerFileTest, LargeWritesLandInOrderAfterBufferedBytes)
{
    std::string strBlock(200000, '\0');
    // A step of 7 runs through all 256 byte values before it repeats, so a shifted piece shows
    // unless the shift is a multiple of 256.
    for (size_t i = 0; i < strBlock.size(); ++i)
        strBlock[i] = char(i * 7);
    std::u16string strLongText(70000, u'\u0416'); // two UTF-8 bytes each: longer than the buffer
    ASSERT_TRUE(Save(
        [&](CMediaFileIOSave& stream) {
            // The small integers around the large writes wait in the buffer. A large write that
            // went straight to the file would overtake them if the buffer were not emptied first.
            stream.WriteInt(1);
            stream.WriteBytes(strBlock.data(), strBlock.size());
            stream.WriteInt(2);
            stream.WriteUtf8String(strLongText);
            stream.WriteInt(3);
        },
        Target()));

    const std::string strFile = ReadContainerBytes(Target());
    // Built by hand from the two bytes of U+0416; the expected count is 70000 * 2 + 1 = 140001
    // with the terminator.
    std::string strUtf8;
    for (size_t i = 0; i < strLongText.size(); ++i)
        strUtf8 += "\xD0\x96";
    EXPECT_EQ(Header() + ContainerInt32Bytes(1) + strBlock + ContainerInt32Bytes(2) +
                  ContainerInt32Bytes(int32_t(strUtf8.size() + 1)) + strUtf8 + std::string(1, '\0') +
                  ContainerInt32Bytes(3),
              strFile);

    CMediaFileIOLoad reader;
    reader.Load(PathText(Target()));
    EXPECT_EQ(1, reader.ReadInt());
    std::string strRead(strBlock.size(), '\0');
    reader.ReadBytes(strRead.data(), strRead.size());
    EXPECT_EQ(strBlock, strRead);
    EXPECT_EQ(2, reader.ReadInt());
    EXPECT_EQ(CWString(strLongText), reader.ReadUtf8String());
    EXPECT_EQ(3, reader.ReadInt());
}

TEST_F(CContainerFileTest, SaveMakesAMissingFolder)
{
    // Two levels are missing, so making just the last folder would not be enough.
    const fs::path target = HomePath() / "new" / "folder" / "x.zrd";
    ASSERT_TRUE(Save([](CMediaFileIOSave& stream) { stream.WriteInt(5); }, target));
    EXPECT_EQ(Header() + ContainerInt32Bytes(5), ReadContainerBytes(target));
}

TEST_F(CContainerFileTest, SaveThatStopsWithAnExceptionLeavesTheOldTargetAndNoTemporaryFile)
{
    WriteContainerBytes(Target(), "old contents");
    try {
        CMediaFileIOSave stream;
        stream.Load(PathText(Target()));
        stream.WriteString(u"half");
        // Pushes the buffered bytes out, so that the temporary file holds data. The throw then
        // destroys the stream without a Commit, and that has to remove the file.
        stream.Flush();
        throw CFileException();
    } catch (const CFileException&) {
    }
    EXPECT_EQ("old contents", ReadContainerBytes(Target()));
    EXPECT_EQ(std::vector<std::string>{"x.zrd"}, FolderEntries(HomePath()));
}

TEST_F(CContainerFileTest, ForeignTemporaryFileIsLeftUntouched)
{
    // This is the target's name plus .tmp, in the same folder. The writer has to work under
    // another name and remove just its own file.
    const fs::path foreign = HomePath() / "x.zrd.tmp";
    WriteContainerBytes(foreign, "another program's file");
    WriteContainerBytes(Target(), "old contents");
    ASSERT_TRUE(Save([](CMediaFileIOSave& stream) { stream.WriteInt(9); }, Target()));
    EXPECT_EQ("another program's file", ReadContainerBytes(foreign));
    EXPECT_EQ(Header() + ContainerInt32Bytes(9), ReadContainerBytes(Target()));
    EXPECT_EQ((std::vector<std::string>{"x.zrd", "x.zrd.tmp"}), FolderEntries(HomePath()));
}

TEST_F(CContainerFileTest, FailedReplaceReturnsFalseAndKeepsTheOldTarget)
{
    // A non-empty folder in the target's place cannot be replaced, whoever runs the test.
    const fs::path folderTarget = HomePath() / "folder.zrd";
    fs::create_directories(folderTarget);
    WriteContainerBytes(folderTarget / "inside", "kept");
    EXPECT_FALSE(Save([](CMediaFileIOSave& stream) { stream.WriteInt(1); }, folderTarget));
    EXPECT_EQ("kept", ReadContainerBytes(folderTarget / "inside"));
    EXPECT_EQ(std::vector<std::string>{"folder.zrd"}, FolderEntries(HomePath()));
}

int FailRenameOntoTarget(const char* pszFrom, const char* pszTo)
{
    // Fails just the step that puts the temporary file in place. Moving the old target back also
    // ends at x.zrd and must go through, so the source is tested for .tmp as well.
    if (std::string(pszTo).ends_with("/x.zrd") && std::string(pszFrom).find(".tmp") != std::string::npos) {
        errno = EIO;
        return -1;
    }
    return ::rename(pszFrom, pszTo);
}

TEST_F(CContainerFileTest, FailedRenameOfTheNewFileMovesTheOldTargetBack)
{
    WriteContainerBytes(Target(), "old contents");
    SetRenameFunctionForTesting(FailRenameOntoTarget);
    const bool bCommitted = Save([](CMediaFileIOSave& stream) { stream.WriteInt(1); }, Target());
    // Set back before the checks, since the hook would otherwise stay in place for later saves.
    SetRenameFunctionForTesting(nullptr);
    EXPECT_FALSE(bCommitted);
    EXPECT_EQ("old contents", ReadContainerBytes(Target()));
    EXPECT_EQ(std::vector<std::string>{"x.zrd"}, FolderEntries(HomePath()));
}

// A finished file takes the target's place only when committed; one dropped uncommitted
// leaves the old target and no temporary file.
TEST_F(CContainerFileTest, FinishedFileReplacesTheTargetOnlyOnCommit)
{
    WriteContainerBytes(Target(), "old contents");
    // The dropped round comes first, because a commit replaces the old contents that both rounds
    // expect at their start.
    for (const bool bCommit : {false, true}) {
        SCOPED_TRACE(bCommit ? "committed" : "dropped");
        {
            CMediaFileIOSave stream;
            stream.Load(PathText(Target()));
            stream.WriteInt(7);
            CWrittenContainer written = stream.Finish();
            ASSERT_TRUE(written.IsWritten());
            EXPECT_EQ("old contents", ReadContainerBytes(Target()));
            // Two entries: the untouched target and the finished temporary file.
            EXPECT_EQ(2U, FolderEntries(HomePath()).size());
            // Moved on, as a save hands it to the thread that commits it.
            CWrittenContainer moved(std::move(written));
            // The object moved from must give up the file, or its destructor would act on a file
            // that moved now owns.
            EXPECT_FALSE(written.IsWritten());
            // Without a commit, moved leaves the block still holding the file, and its destructor
            // has to remove it.
            if (bCommit) {
                EXPECT_TRUE(moved.Commit());
            }
        }
        EXPECT_EQ(bCommit ? Header() + ContainerInt32Bytes(7) : "old contents", ReadContainerBytes(Target()));
        EXPECT_EQ(std::vector<std::string>{"x.zrd"}, FolderEntries(HomePath()));
    }
}

TEST_F(CContainerFileTest, UnwritableTargetFolderThrowsOnLoad)
{
    // A regular file where the folder should be: nothing can be created below it.
    WriteContainerBytes(HomePath() / "plain", "x");
    CMediaFileIOSave stream;
    EXPECT_THROW(stream.Load(PathText(HomePath() / "plain" / "x.zrd")), CFileException);
    // A stream whose Load failed has nothing to put in place, so Commit reports false rather than
    // throwing.
    EXPECT_FALSE(stream.Commit());
}

} // namespace
