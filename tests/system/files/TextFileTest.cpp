/*
 * These tests check how text files are decoded, saved and loaded, and how raw buffers are written.
 * Decoding is tested on byte strings alone; the other tests go through files in the work folder
 * and compare exact bytes. Loading also accepts a web address, which reaches a fake loader through
 * the process-wide core hooks, so no network is used. The fixture resets those hooks after each
 * test.
 */
#include "system/files/TextFile.h"

#include <string>

#include "core/CoreHooks.h"
#include "system/files/FilesTestSupport.h"

namespace {

class CTextFileTest : public CFilesTest {
protected:
    // Runs before the base class cleans up, so a loader installed by one test cannot answer calls
    // in the next.
    void TearDown() override
    {
        ResetCoreHooks();
        CFilesTest::TearDown();
    }
};

// Knows a single address and reports failure for others without touching the buffer.
bool LoadFakeUrl(const CWString& strUrl, CByteBuffer& buffer)
{
    if (strUrl != CWString(u"http://example.com/page.txt"))
        return false;
    // The size is taken from the array minus its terminator, giving nine bytes: a three-byte mark,
    // "web " and a two-byte character.
    static const char kBytes[] = "\xEF\xBB\xBFweb \xC3\xA9";
    return buffer.Append(0, kBytes, sizeof(kBytes) - 1) != nullptr;
}

} // namespace

TEST_F(CTextFileTest, DecodeDetectsTheEncoding)
{
    struct SCase {
        // A std::string, since the UTF-16 cases contain zero bytes; these pass an explicit length
        // because a plain literal would end at the first zero.
        std::string strBytes;
        int nMode;
        std::u16string strText;
        const char* szWhy;
    };
    // One invalid sequence decides for the whole text. In "caf\xE9 \x80" the byte E9 announces two
    // continuation bytes but a space follows, so everything is read as Windows-1252, where 80 is
    // the euro sign. Mode 2 rules out that fallback and puts U+FFFD in place of the bad byte.
    const SCase kCases[] = {
        {"plain", 0, u"plain", "ASCII"},
        {"caf\xC3\xA9 \xE2\x82\xAC", 0, u"caf\u00E9 \u20AC", "valid UTF-8"},
        {"\xF0\x9F\x8E\xB5", 0, u"\U0001F3B5", "a four-byte sequence becomes a surrogate pair"},
        {"\xEF\xBB\xBFhi \xC3\xA9", 0, u"hi \u00E9", "a UTF-8 byte-order mark is skipped"},
        {"caf\xE9 \x80", 0, u"caf\u00E9 \u20AC", "not UTF-8: Windows-1252"},
        {"\xC0\xAF", 0, u"\u00C0\u00AF", "an overlong form is not UTF-8"},
        {"\xED\xA0\x80", 0, u"\u00ED\u00A0\u20AC", "an encoded surrogate is not UTF-8"},
        {"\xC3", 0, u"\u00C3", "a sequence cut short is not UTF-8"},
        {"caf\xE9", 2, u"caf\uFFFD", "mode 2 forces UTF-8"},
        {std::string("\xFF\xFEh\0\xE9\0", 6), 0, u"h\u00E9", "UTF-16 little-endian"},
        {std::string("\xFE\xFF\0h\0\xE9", 6), 0, u"h\u00E9", "UTF-16 big-endian"},
        {std::string("\xFF\xFEh\0\xE9\0", 6), 2, u"h\u00E9", "a UTF-16 mark wins over mode 2"},
        {std::string("\xFF\xFEh\0x", 5), 0, u"h", "an odd last byte is dropped"},
        {"", 0, u"", "nothing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const auto* pBytes = reinterpret_cast<const unsigned char*>(c.strBytes.data());
        EXPECT_EQ(CWString(std::u16string_view(c.strText)), DecodeTextFileBytes(pBytes, c.strBytes.size(), c.nMode));
    }
}

TEST_F(CTextFileTest, SaveWritesTheModesBytesAndLoadReadsThemBack)
{
    // The characters beyond ASCII differ in bytes between the two modes, and the CR LF shows that
    // line ends are written unchanged.
    const CWString strText(u"caf\u00E9 \u20AC\r\nline");
    struct SCase {
        int nMode;
        std::string strBytes;
    };
    const SCase kCases[] = {
        {eTextFileAnsi, "caf\xE9 \x80\r\nline"},
        {eTextFileUtf8, "caf\xC3\xA9 \xE2\x82\xAC\r\nline"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nMode);
        // new/folder does not exist at the first save, so saving has to create it.
        const std::string strName = "new/folder/mode" + std::to_string(c.nMode) + ".txt";
        ASSERT_TRUE(SaveTextFile(strText, Path(strName), c.nMode));
        EXPECT_EQ(c.strBytes, Read(strName)) << "no byte-order mark";
        CWString strLoaded;
        // No mode is passed to the load; it must recognise the encoding from the bytes alone.
        EXPECT_EQ(1, LoadTextFromFileOrUrl(Path(strName), strLoaded));
        EXPECT_EQ(strText, strLoaded);
    }
}

TEST_F(CTextFileTest, SaveReplacesAWholeFileAndRefusesUnknownModes)
{
    // Longer than the new text, so leftover bytes would show.
    Write("a.txt", "a much longer old text");
    ASSERT_TRUE(SaveTextFile(u"new", Path("a.txt"), eTextFileUtf8));
    EXPECT_EQ("new", Read("a.txt"));
    EXPECT_EQ(std::vector<std::string>{"a.txt"}, Names("")) << "no temporary file is left behind";

    // An unknown mode is refused before the file is created.
    EXPECT_FALSE(SaveTextFile(u"x", Path("b.txt"), 0));
    EXPECT_FALSE(SaveTextFile(u"x", Path("b.txt"), 3));
    EXPECT_FALSE(Exists("b.txt"));

    // The save still succeeds, with a question mark in place of the character.
    ASSERT_TRUE(SaveTextFile(u"\u4E2D", Path("c.txt"), eTextFileAnsi));
    EXPECT_EQ("?", Read("c.txt")) << "a character Windows-1252 lacks";
}

TEST_F(CTextFileTest, LoadEmptyMissingAndUnreadable)
{
    // Stale text is put in before each call to prove that the output is cleared on failure as well
    // as on success.
    CWString strText = u"stale";
    // An empty name counts as success with empty text, whereas an absent file or a folder gives 0.
    EXPECT_EQ(1, LoadTextFromFileOrUrl(CWString(), strText));
    EXPECT_TRUE(strText.IsEmpty());

    strText = u"stale";
    EXPECT_EQ(0, LoadTextFromFileOrUrl(Path("missing.txt"), strText));
    EXPECT_TRUE(strText.IsEmpty());

    strText = u"stale";
    EXPECT_EQ(0, LoadTextFromFileOrUrl(Path(""), strText)) << "a folder";
    EXPECT_TRUE(strText.IsEmpty());

    Write("empty.txt", "");
    EXPECT_EQ(1, LoadTextFromFileOrUrl(Path("empty.txt"), strText));
    EXPECT_TRUE(strText.IsEmpty());

    Write("one.txt", std::string("\xFE\xFF\x00\x41", 4));
    // This overload returns only the text, so its caller cannot tell a failed load from an empty
    // file.
    EXPECT_EQ(CWString(u"A"), LoadTextFromFileOrUrl(Path("one.txt")));
    EXPECT_TRUE(LoadTextFromFileOrUrl(Path("missing.txt")).IsEmpty());
}

TEST_F(CTextFileTest, LoadsAnAddressThroughTheUrlHook)
{
    // Starts from the current table and replaces one entry, which keeps the other hooks working.
    SCoreHooks hooks = GetCoreHooks();
    hooks.pfnLoadUrl = &LoadFakeUrl;
    InstallCoreHooks(hooks);

    CWString strText;
    EXPECT_EQ(1, LoadTextFromFileOrUrl(u"http://example.com/page.txt", strText));
    // Downloaded bytes take the same decoding as a file: the mark is dropped and C3 A9 becomes one
    // character.
    EXPECT_EQ(CWString(u"web \u00E9"), strText);
    EXPECT_EQ(0, LoadTextFromFileOrUrl(u"http://example.com/missing.txt", strText));
    EXPECT_TRUE(strText.IsEmpty());
}

TEST_F(CTextFileTest, WriteBufferToFileCreatesTheFolderAndTruncates)
{
    Write("deep/er/data.bin", "0123456789");
    CByteBuffer buffer;
    // The leading zero byte shows that the length comes from the buffer and not from a terminator.
    ASSERT_NE(nullptr, buffer.Append(0, "\0\1\2", 3));
    EXPECT_EQ(1, WriteBufferToFile(Path("deep/er/data.bin"), buffer));
    EXPECT_EQ(std::string("\0\1\2", 3), Read("deep/er/data.bin"));

    EXPECT_EQ(1, WriteBufferToFile(Path("new/one/two/data.bin"), buffer));
    EXPECT_EQ(std::string("\0\1\2", 3), Read("new/one/two/data.bin"));

    Write("file", "x");
    EXPECT_EQ(0, WriteBufferToFile(Path("file/data.bin"), buffer)) << "a file where the folder should be";
}
