// The clipboard's contents byte for byte: the own record, the file-drop block the helper writes,
// the two renderings of list rows, and the desktop file manager's file list.

#include "ui/main/transfer/ClipboardFormats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/ThreadId.h"
#include "platform/shell/DragDropFiles.h"
#include "platform/window/Clipboard.h"
#include "support/HalvoraTest.h"
#include "ui/main/transfer/ClipboardHelper.h"
#include "ui/main/transfer/TransferData.h"

namespace {

// Returns an empty vector both when the clipboard can't be opened and when it lacks the format.
// The bytes are copied before closing because the block belongs to the clipboard, and the whole
// block is taken, terminators included.
std::vector<uint8_t> ClipboardBytes(UINT nFormat)
{
    std::vector<uint8_t> aBytes;
    if (!OpenClipboard(nullptr))
        return aBytes;
    if (auto hBlock = static_cast<HGLOBAL>(GetClipboardData(nFormat))) {
        const auto* pBytes = static_cast<const uint8_t*>(GlobalLock(hBlock));
        aBytes.assign(pBytes, pBytes + GlobalSize(hBlock));
        GlobalUnlock(hBlock);
    }
    CloseClipboard();
    return aBytes;
}

// Puts the low byte first, so ä (U+00E4) becomes E4 00.
std::vector<uint8_t> Utf16Bytes(std::u16string_view sv)
{
    std::vector<uint8_t> aBytes;
    for (char16_t ch : sv) {
        aBytes.push_back(static_cast<uint8_t>(ch & 0xFF));
        aBytes.push_back(static_cast<uint8_t>(ch >> 8));
    }
    return aBytes;
}

using ClipboardFormatsTest = CHalvoraTest;

TEST_F(ClipboardFormatsTest, TheOwnRecordIsTwentyBytesThatOnlyThisProcessAccepts)
{
    const std::vector<uint8_t> aCut = MakeOwnClipboardRecord(false, 0x01020304);
    // Four UTF-16 letters fill bytes 0 to 7, the number 2000 (0x07D0) follows at byte 8 and the
    // copy flag at byte 12. The process id sits at byte 16, low byte first, so 0x01020304 reads 4,
    // 3, 2, 1.
    const std::vector<uint8_t> aGolden = {'H', 0, 'V', 0, 'C', 0, 'F', 0, 0xD0, 0x07, 0, 0, 0, 0, 0, 0, 4, 3, 2, 1};
    EXPECT_EQ(aCut, aGolden);
    EXPECT_EQ(MakeOwnClipboardRecord(true, 7)[12], 1) << "the copy flag";

    EXPECT_TRUE(IsOwnClipboardRecord(aCut.data(), aCut.size(), 0x01020304));
    EXPECT_FALSE(IsOwnClipboardRecord(aCut.data(), aCut.size(), 0x01020305)) << "another process's record";
    EXPECT_FALSE(IsOwnClipboardRecord(aCut.data(), 19, 0x01020304)) << "cut short";
    std::vector<uint8_t> aOtherMark = aCut;
    // Byte 4 is the low byte of the third letter, so the mark now reads "HVXF" and still passes.
    aOtherMark[4] = 'X';
    EXPECT_TRUE(IsOwnClipboardRecord(aOtherMark.data(), aOtherMark.size(), 0x01020304)) << "only \"HV\" counts";
    // Byte 8 is the low byte of 2000; 0xD1 turns it into 2001.
    aOtherMark[8] = 0xD1;
    EXPECT_FALSE(IsOwnClipboardRecord(aOtherMark.data(), aOtherMark.size(), 0x01020304)) << "not 2000";
}

TEST_F(ClipboardFormatsTest, PutWritesTheRowsTheRecordAndTheFileDropBlockOfTwoPaths)
{
    CClipboardHelper helper;
    CMediaInfoArray none;
    const SListText text = MakeListText({{0}, {u"Name"}}, {0}, [](int, int) { return CWString(u"ä;b"); });
    helper.CopyFiles(none, {}, nullptr, true, text);
    const std::vector<CWString> aPaths = {u"/m/a", u"/m/bc"};
    // The path list given here is what must come back as the CF_HDROP block; the media array
    // passed to CopyFiles was empty.
    helper.Put(text.strTabs, true, text.strSemicolons, &aPaths);

    // The 20-byte DROPFILES header: the first field is the offset of the names, 20, and the last
    // is 1 for UTF-16 names.
    std::vector<uint8_t> aGolden = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    // The length is given because the literal holds nulls: 4 + 1 + 5 + 1 characters for the two
    // ended paths, and one more null that closes the list, makes 12.
    const std::vector<uint8_t> aNames = Utf16Bytes(std::u16string_view(u"/m/a\0/m/bc\0\0", 12));
    aGolden.insert(aGolden.end(), aNames.begin(), aNames.end());
    // 22 is the header's 20 bytes plus the 2 of the closing null; with 11 characters of 2 bytes
    // each the block has 44.
    EXPECT_EQ(aGolden.size(), 22u + 2 * (4 + 1 + 5 + 1));
    EXPECT_EQ(ClipboardBytes(CF_HDROP), aGolden);

    const std::vector<uint8_t> aRecord = ClipboardBytes(helper.GetFormat());
    EXPECT_TRUE(IsOwnClipboardRecord(aRecord.data(), aRecord.size(), GetCurrentProcessId()));
    EXPECT_TRUE(helper.HasOwnPayload());

    // The list text ends in a null that is part of the block, hence the extra character in the
    // expected string. The explicit 11 counts "Name" and its line end as 6 and the row as 5, with
    // ä as a single byte.
    const std::vector<uint8_t> aAnsi = ClipboardBytes(helper.GetListTextFormat());
    EXPECT_EQ(std::string(aAnsi.begin(), aAnsi.end()), std::string("Name\r\n\xE4;b\r\n", 11) + '\0')
        << "Windows-1252 under the named format";
    char16_t szName[64] = {};
    ASSERT_GT(GetClipboardFormatNameW(helper.GetListTextFormat(), szName, 64), 0);
    EXPECT_EQ(std::u16string(szName), u"text/x-vantrel-kelbrin-list");

    helper.CopyText(text);
    EXPECT_FALSE(helper.HasOwnPayload()) << "a text-only copy drops the payload";
    EXPECT_TRUE(ClipboardBytes(helper.GetFormat()).empty());
}

TEST_F(ClipboardFormatsTest, ListTextHasTheTitlesAndOneUnquotedLinePerRowInBothRenderings)
{
    SListTextColumns columns;
    // Titles pair with columns by position, so "Artist" heads column 2 and "Name" column 0. The
    // rows are asked for as 1, then 0, and the text must keep that order too.
    columns.anColumns = {2, 0};
    columns.astrTitles = {u"Artist", u"Name"};
    const SListText text = MakeListText(columns, {1, 0}, [](int nRow, int nColumn) {
        CWString strCell;
        strCell.Format(u"r%dc%d", nRow, nColumn);
        // One cell holds a tab, quotes and a semicolon. Both renderings must pass it through
        // unchanged, even where it contains their own separator.
        return nRow == 1 && nColumn == 0 ? CWString(u"a\t\"b\";c") : strCell;
    });
    EXPECT_EQ(text.strTabs, CWString(u"Artist\tName\r\nr1c2\ta\t\"b\";c\r\nr0c2\tr0c0\r\n"));
    EXPECT_EQ(text.strSemicolons, CWString(u"Artist;Name\r\nr1c2;a\t\"b\";c\r\nr0c2;r0c0\r\n"));
}

TEST_F(ClipboardFormatsTest, OnlyTheDesktopsFileListGivesPaths)
{
    // An empty path list marks a text that must be refused as a whole.
    struct SCase {
        const char16_t* pszText;
        std::vector<std::u16string> astrPaths;
    };
    // Escapes are decoded as UTF-8, so %C3%A4 gives ä, and the last line needs no line end. The
    // host may be empty or localhost. One foreign line, such as the http one, refuses the whole
    // text, and "copy" is accepted before the files but not after them.
    const SCase aCases[] = {
        {u"x-special/nautilus-clipboard\ncopy\nfile:///home/u/a%20b.mp3\nfile:///home/u/%C3%A4.wav\n",
         {u"/home/u/a b.mp3", u"/home/u/ä.wav"}},
        {u"# a comment\r\nfile://localhost/m/one.mp3\r\nfile:///m/semi;colon.mp3",
         {u"/m/one.mp3", u"/m/semi;colon.mp3"}},
        {u"cut\nfile:///m/x", {u"/m/x"}},
        {u"Name\tArtist\r\nSong\tBand\r\n", {}},
        {u"file:///m/x\nhttp://example.com/y.mp3", {}},
        {u"file://otherhost/m/x", {}},
        {u"file:///m/zero%00byte", {}},
        {u"/home/u/plain.mp3", {}},
        {u"", {}},
        {u"file:///m/x\ncopy", {}},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(CWString(c.pszText).ToUtf8());
        std::vector<CWString> aPaths;
        // The return value has to agree with the list: true exactly when the case expects paths.
        EXPECT_EQ(ParseDesktopFileList(c.pszText, aPaths), !c.astrPaths.empty());
        std::vector<std::u16string> astrPaths;
        for (const CWString& strPath : aPaths)
            astrPaths.emplace_back(strPath.GetString());
        EXPECT_EQ(astrPaths, c.astrPaths);
    }
}

TEST_F(ClipboardFormatsTest, TextOfAbsolutePathsOnlyIsAPathList)
{
    std::vector<CWString> aPaths;
    EXPECT_TRUE(ParseAbsolutePathLines(u"/m/a b.mp3\r\n/m/c;d.mp3\n", aPaths));
    EXPECT_EQ(aPaths, (std::vector<CWString>{u"/m/a b.mp3", u"/m/c;d.mp3"}));
    // The vector still holds the two paths of the parse above, so the first refusal also shows
    // that a failed parse clears its output.
    for (const char16_t* pszText : {u"/m/a.mp3\nnot a path", u"Name\tArtist", u"", u"~/a.mp3", u"/m/a\tb"}) {
        EXPECT_FALSE(ParseAbsolutePathLines(pszText, aPaths)) << CWString(pszText).ToUtf8();
        EXPECT_TRUE(aPaths.empty());
    }

    CClipboardHelper helper;
    const std::filesystem::path file = HomePath() / "one.mp3";
    std::ofstream(file) << "x";
    // Both rounds put a well-formed absolute path on the clipboard; only the first names a file
    // that was created.
    for (const bool bExists : {true, false}) {
        const CWString strText = CWString::FromUtf8((bExists ? file : HomePath() / "gone.mp3").string()) + u"\n";
        ASSERT_TRUE(OpenClipboard(nullptr));
        // Clears what the round before left, so the helper can't find an older format.
        EmptyClipboard();
        // Counts the terminator and two bytes per character; a reader of CF_UNICODETEXT relies on
        // that null to find the end.
        const size_t nBytes = (static_cast<size_t>(strText.GetLength()) + 1) * sizeof(char16_t);
        HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, nBytes);
        std::memcpy(GlobalLock(hText), strText.GetString(), nBytes);
        GlobalUnlock(hText);
        // From here the clipboard owns the block, so it isn't freed here.
        SetClipboardData(CF_UNICODETEXT, hText);
        // Closed before the helper reads, so that the clipboard isn't still held open by the test.
        CloseClipboard();
        EXPECT_EQ(helper.ReadDesktopFileList(aPaths), bExists) << "a path list counts when every path is on disk";
    }
}

} // namespace
