/*
 * Checks the byte layout of TV text items, recording headers and recording lists against bytes put
 * together by hand. Item, Int32 and Header build those bytes without the code under test, so a
 * mistake made by both its reader and its writer still shows. The fixture moves strings to and
 * from files under HomePath(); the tests feed hand-made bytes to a reader or compare written bytes
 * with hand-made ones. WriteItem and ReadItem share one scratch file, "item", and each call
 * replaces its content.
 */
#include "library/media/TVSideFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/HalvoraTest.h"
#include "system/files/DiskFile.h"

namespace {

// The count in front is in bytes and includes the two-byte terminator: "ab" has the count 2 * 2 +
// 2 = 6 and becomes 06 00 61 00 62 00 00 00. Two bytes hold the count, so a text may have at most
// 32766 units here.
std::string Item(const std::u16string& strText)
{
    const size_t nBytes = 2 * strText.size() + 2;
    std::string str{static_cast<char>(nBytes & 0xFF), static_cast<char>(nBytes >> 8)};
    for (const char16_t ch : strText + u'\0') {
        str += static_cast<char>(ch & 0xFF);
        str += static_cast<char>(ch >> 8);
    }
    return str;
}

// Lowest byte first; 11 gives 0B 00 00 00. The cast to unsigned comes before the shift so that
// negative values keep their bit pattern: -1 gives four FF bytes.
std::string Int32(int32_t nValue)
{
    std::string str;
    for (int i = 0; i < 4; ++i)
        str += static_cast<char>((static_cast<uint32_t>(nValue) >> (8 * i)) & 0xFF);
    return str;
}

class CTVSideFilesTest : public CHalvoraTest {
protected:
    CWString Path(const char* pszName) const { return CWString::FromUtf8((HomePath() / pszName).string()); }

    void WriteFile(const char* pszName, const std::string& strBytes) const
    {
        std::ofstream stream(HomePath() / pszName, std::ios::binary | std::ios::trunc);
        stream << strBytes;
    }

    std::string ReadFile(const char* pszName) const
    {
        std::ifstream stream(HomePath() / pszName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), {});
    }

    // The item's bytes as WriteTVTextItem writes them; false when it refused.
    bool WriteItem(const CWString& strText, std::string& strBytes) const
    {
        // The file is created anew, so bytes left by an earlier item cannot hide a refused write,
        // and it is closed before it is read back.
        CDiskFile file;
        EXPECT_TRUE(file.Open(Path("item"), eDiskFileWrite, 0, eDiskFileCreateAlways));
        const bool bWritten = WriteTVTextItem(file, strText);
        file.Close();
        strBytes = ReadFile("item");
        return bWritten;
    }

    bool ReadItem(const std::string& strBytes, CWString& strText) const
    {
        WriteFile("item", strBytes);
        CDiskFile file;
        EXPECT_TRUE(file.Open(Path("item"), eDiskFileRead, eDiskFileShareRead, eDiskFileOpenExisting));
        return ReadTVTextItem(file, strText);
    }

    // The fixed part is 4 + 4 + 32 = 40 bytes. The 0x07 filling lets a test tell bytes that were
    // read from the zeros of a fresh header.
    static std::string Header(const std::u16string (&astrTexts)[4])
    {
        std::string str = "ZKVS" + Int32(1) + std::string(32, '\x07');
        for (const std::u16string& strText : astrTexts)
            str += Item(strText);
        return str;
    }
};

TEST_F(CTVSideFilesTest, TextItemsRoundTrip)
{
    // The third text has seven units, since the last character takes a surrogate pair, so its
    // count is 16. The fourth is the longest text allowed.
    const std::u16string kTexts[] = {u"", u"ab", u"Caf\u00e9 \U0001F600", std::u16string(kTVMaxTextLength, u'x')};
    for (const std::u16string& strText : kTexts) {
        SCOPED_TRACE(strText.size());
        std::string strBytes;
        ASSERT_TRUE(WriteItem(CWString(strText), strBytes));
        EXPECT_EQ(Item(strText), strBytes);
        // Starts filled so that reading the empty item has to clear it.
        CWString strRead = u"old";
        ASSERT_TRUE(ReadItem(strBytes, strRead));
        EXPECT_EQ(CWString(strText), strRead);
    }
    std::string strEmpty;
    ASSERT_TRUE(WriteItem(CWString(), strEmpty));
    EXPECT_EQ(std::string("\x02\x00\x00\x00", 4), strEmpty);
}

TEST_F(CTVSideFilesTest, TooLongTextIsNotWritten)
{
    std::string strBytes;
    // One unit over the limit; the empty file shows that not even the count was written before the
    // refusal.
    EXPECT_FALSE(WriteItem(CWString(std::u16string(kTVMaxTextLength + 1, u'x')), strBytes));
    EXPECT_TRUE(strBytes.empty());
}

TEST_F(CTVSideFilesTest, DamagedTextItemsFail)
{
    struct SCase {
        std::string strBytes;
        const char* szWhy;
    };
    // The lengths are given because the bytes contain zeros, where a plain literal would end. The
    // literals are split because a hex escape would otherwise take the following letter as another
    // digit. The last case promises 8 bytes and has 4.
    const SCase kCases[] = {
        {std::string("\x05", 1), "count cut short"},
        {std::string("\x03\x00"
                     "abc",
                     5),
         "odd count"},
        {std::string("\x00\x00", 2), "count without the terminator"},
        {std::string("\x08\x00"
                     "a\x00"
                     "b\x00",
                     6),
         "text cut short"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CWString strText;
        EXPECT_FALSE(ReadItem(c.strBytes, strText));
    }
}

TEST_F(CTVSideFilesTest, RecordingHeaderReadsFourTexts)
{
    CTVRecordingHeader header;
    EXPECT_EQ(0, std::memcmp(header.GetFixedPart(), "ZKVS\x01\x00\x00\x00", 8));
    EXPECT_TRUE(std::all_of(header.GetFixedPart() + 8, header.GetFixedPart() + 40, [](uint8_t b) { return b == 0; }));

    WriteFile("rec.zkv", Header({u"one", u"", u"three", u"four"}) + "recording data");
    ASSERT_TRUE(header.Read(Path("rec.zkv")));
    EXPECT_EQ(CWString(u"one"), header.GetText(0));
    EXPECT_EQ(CWString(), header.GetText(1));
    EXPECT_EQ(CWString(u"three"), header.GetText(2));
    EXPECT_EQ(CWString(u"four"), header.GetText(3));
    EXPECT_EQ(0x07, header.GetFixedPart()[8]);
    ASSERT_NE(nullptr, header.GetFile());
    char achData[14];
    // Read leaves the file open just behind the fourth text, so the caller can go on with the
    // recording itself.
    ASSERT_EQ(14u, header.GetFile()->Read(achData, 14));
    EXPECT_EQ("recording data", std::string(achData, 14));

    header.Reset();
    EXPECT_EQ(nullptr, header.GetFile());
    EXPECT_EQ(CWString(), header.GetText(0));
}

TEST_F(CTVSideFilesTest, ShortRecordingHeadersFail)
{
    const std::string strWhole = Header({u"one", u"two", u"three", u"four"});
    struct SCase {
        std::string strBytes;
        const char* szWhy;
    };
    // The cases end one byte before the fixed part is complete, right behind it, and before the
    // terminator of "four", whose count still promises 10 bytes.
    const SCase kCases[] = {
        {strWhole.substr(0, 39), "shorter than 40 bytes"},
        {strWhole.substr(0, 40), "no texts"},
        {strWhole.substr(0, strWhole.size() - 2), "fourth text cut off"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        WriteFile("rec.zkv", c.strBytes);
        CTVRecordingHeader header;
        EXPECT_FALSE(header.Read(Path("rec.zkv")));
        EXPECT_EQ(nullptr, header.GetFile());
    }
    CTVRecordingHeader header;
    EXPECT_FALSE(header.Read(Path("missing.zkv")));
}

TEST_F(CTVSideFilesTest, ListPathReplacesTheLastCharacterOfTheExtension)
{
    // The dotted folder checks that only a dot in the file name counts: without one there is no
    // list path.
    EXPECT_EQ(CWString(u"/tv/show.zkr"), CTVRecordingIndex::GetListPath(u"/tv/show.zks"));
    EXPECT_EQ(CWString(u"/tv.d/show.zkr"), CTVRecordingIndex::GetListPath(u"/tv.d/show.zks"));
    EXPECT_EQ(CWString(), CTVRecordingIndex::GetListPath(u"/tv.d/show"));
}

TEST_F(CTVSideFilesTest, ListWithTooHighCountFailsAfterTheTextsPresent)
{
    WriteFile("rec.zkr", Int32(11) + Int32(22) + Int32(3) + Item(u"first") + Item(u"second"));
    CTVRecordingIndex list(Path("rec.zks"));
    // Load reports failure but keeps the two texts it found, and IsLoaded is true all the same, so
    // it does not tell whether the list was complete.
    EXPECT_FALSE(list.Load());
    EXPECT_TRUE(list.IsLoaded());
    ASSERT_EQ(2, list.GetTexts().GetCount());
    EXPECT_EQ(CWString(u"second"), list.GetTexts()[1]);

    for (const int32_t nCount : {-1, 0x7FFFFFFF}) {
        SCOPED_TRACE(nCount);
        WriteFile("rec.zkr", Int32(11) + Int32(22) + Int32(nCount) + Item(u"first"));
        EXPECT_FALSE(list.Load());
    }
    // The file ends after the two leading numbers, before any count.
    WriteFile("rec.zkr", Int32(11) + Int32(22));
    EXPECT_FALSE(list.Load());
}

TEST_F(CTVSideFilesTest, SavedListLoadsBackWithItsHeader)
{
    WriteFile("rec.zkr", Int32(11) + Int32(-22) + Int32(3) + Item(u"a") + Item(u"b\u00e9") + Item(u"c"));
    CTVRecordingIndex list(Path("rec.zks"));
    ASSERT_TRUE(list.Load());
    EXPECT_EQ(3, list.GetCount());
    list.GetTexts().RemoveAt(1);
    list.SetCount(list.GetTexts().GetCount());
    ASSERT_TRUE(list.Save());
    // The two leading numbers come back unchanged, also the negative one; only the count and the
    // texts follow the edit.
    EXPECT_EQ(Int32(11) + Int32(-22) + Int32(2) + Item(u"a") + Item(u"c"), ReadFile("rec.zkr"));
    EXPECT_FALSE(std::filesystem::exists(HomePath() / "rec.zkr.tmp"));

    // A second object has to take the list from disk, not from memory.
    CTVRecordingIndex again(Path("rec.zks"));
    ASSERT_TRUE(again.Load());
    ASSERT_EQ(2, again.GetTexts().GetCount());
    EXPECT_EQ(CWString(u"a"), again.GetTexts()[0]);
    EXPECT_EQ(CWString(u"c"), again.GetTexts()[1]);
}

TEST_F(CTVSideFilesTest, FailedSaveKeepsTheOldList)
{
    const std::string strOld = Int32(1) + Int32(2) + Int32(1) + Item(u"kept");
    WriteFile("rec.zkr", strOld);
    CTVRecordingIndex list(Path("rec.zks"));
    ASSERT_TRUE(list.Load());
    // The text before this one can be written, so a save straight into the list file would already
    // have damaged it when the failure comes.
    list.GetTexts().Add(CWString(std::u16string(kTVMaxTextLength + 1, u'x')));
    EXPECT_FALSE(list.Save());
    EXPECT_EQ(strOld, ReadFile("rec.zkr"));

    // A count left behind by the caller is written as the number of texts.
    list.GetTexts().RemoveAt(1);
    list.GetTexts().Add(CWString(u"new"));
    // Two texts with a count of 7: written as it stands, the count would make the Load below fail.
    list.SetCount(7);
    ASSERT_TRUE(list.Save());
    ASSERT_TRUE(list.Load());
    EXPECT_EQ(2, list.GetTexts().GetCount());
}

} // namespace
