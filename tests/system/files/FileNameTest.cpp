/*
 * Exercises CFileName, which holds a path together with named items and can pack both into one
 * text and read them back. A name may come in as a bare path, as a path followed by ';' and extra
 * data, or as an <XMLFN> text. Several tests therefore pack one object, construct a second from
 * the result and compare the two. The early tests work on text alone, while the fixture at the end
 * puts real files into the home folder of CHalvoraTest.
 */
#include "system/files/FileName.h"

#include <filesystem>
#include <fstream>

#include "support/HalvoraTest.h"
#include "system/files/PathText.h"

namespace fs = std::filesystem;

// The round trip is checked twice over: path and items must come back, and packing the parsed name
// must give the very same text, which also pins the order of the items.
TEST(FileName, PackedNameParsesBackToItsPathAndItems)
{
    struct SCase {
        const char16_t* szPath;
        const char16_t* szValue;
        const char* szWhy;
    };
    // The values are ones that XML text could lose or misread: markup characters, a character
    // beyond 16 bits that takes two char16_t units, blanks at both ends, CR LF and the control
    // character 1. The last row has items but an empty path.
    const SCase kCases[] = {
        {u"/music/a.mp3", u"mp3", "plain"},
        {u"/music/Tom & Jerry <live> \"x\".mp3", u"a&b<c>d\"e'f", "markup characters"},
        {u"/music/\u00c9t\u00e9 \u6771\u4eac.flac", u"\u00e9\U0001F3B5", "beyond ASCII"},
        {u"/music/a.mp3", u" line\r\nbreak\ttab\x01 ", "blanks, line ends and control characters"},
        {u"", u"scan", "no path"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CFileName name(c.szPath);
        name.SetItem(u"TVAction", c.szValue);
        name.SetItemInt(u"DatabaseKey", -42);
        const CWString strPacked = name.GetPackedName();
        EXPECT_TRUE(strPacked.StartsWith(u"<XMLFN version=\"1.0\">", ECase::Sensitive)) << strPacked.ToUtf8();

        CFileName parsed(strPacked);
        EXPECT_EQ(CWString(c.szPath), parsed.GetPath());
        EXPECT_EQ(CWString(c.szValue), parsed.GetItem(u"TVAction"));
        // The default -1 differs from the stored -42, so an item lost on the way cannot pass.
        EXPECT_EQ(-42, parsed.GetItemInt(u"DatabaseKey", -1));
        EXPECT_EQ(strPacked, parsed.GetPackedName()) << "items keep their order";
    }
}

// As long as a name has nothing but a path and ';' data, packing must return the text it was made
// from, without the XML form.
TEST(FileName, PlainAndPostExtensionNamesPackToThemselves)
{
    for (const char16_t* szName :
         {u"/music/a.mp3", u"http://host/a.mp3", u"/music/a;b.mp3", u"dvd;1", u"/tv/show.zks;5"}) {
        SCOPED_TRACE(CWString(szName).ToUtf8());
        EXPECT_EQ(CWString(szName), CFileName(szName).GetPackedName());
    }
    // The first ';' after the extension ends the path. Later ones belong to the data, so "channel
    // 5;x" stays whole.
    CFileName post(u"/tv/show.zks;channel 5;x");
    EXPECT_EQ(CWString(u"/tv/show.zks"), post.GetPath());
    EXPECT_EQ(CWString(u"channel 5;x"), post.GetPostExtensionData());
    EXPECT_TRUE(CFileName(u"/music/a;b.mp3").GetPostExtensionData().IsEmpty())
        << "a ';' before the extension is part of the name";
    EXPECT_TRUE(CFileName(u"/mu.sic/a;b").GetPostExtensionData().IsEmpty()) << "a dot in a folder is no extension";

    // One ordinary item is enough to switch to the XML form. The ';' data must then survive as an
    // item and not be glued to the path.
    post.SetItem(u"FileType", u"zks");
    CFileName reparsed(post.GetPackedName());
    EXPECT_EQ(CWString(u"/tv/show.zks"), reparsed.GetPath());
    EXPECT_EQ(CWString(u"channel 5;x"), reparsed.GetPostExtensionData()) << "with other items it is packed as an item";
}

TEST(FileName, DamagedPackedNamesAreReadAsPlainPaths)
{
    // In order: no closing tag, another version, a tag that merely begins with XMLFN, a text cut
    // off after the tag name, and the tag in lower case. The whole text has to become the path.
    const char16_t* const kDamaged[] = {
        u"<XMLFN version=\"1.0\"><Item Name=\"Filename\">/a.mp3</Item>",
        u"<XMLFN version=\"2.0\"><Item Name=\"Filename\">/a.mp3</Item></XMLFN>",
        u"<XMLFNX version=\"1.0\"><Item Name=\"Filename\">/a.mp3</Item></XMLFNX>",
        u"<XMLFN",
        u"<xmlfn version=\"1.0\"><Item Name=\"Filename\">/a.mp3</Item></xmlfn>",
    };
    for (const char16_t* szName : kDamaged) {
        SCOPED_TRACE(CWString(szName).ToUtf8());
        CFileName name(szName);
        EXPECT_EQ(CWString(szName), name.GetPath());
        // A parser that gives up halfway may already have stored an item, so the path alone would
        // not prove a clean fallback.
        EXPECT_FALSE(name.HasItems());
    }
}

TEST(FileName, FileTypeAndItems)
{
    // szType is the lower-case form from GetFileType, szWrittenType the spelling found in the
    // name.
    struct SCase {
        const char16_t* szName;
        const char16_t* szType;
        const char16_t* szWrittenType;
    };
    // "dvd;1" has the type dvd without having a dot. A FileType item beats the extension, so
    // /a.bin with CDA gives cda. In the address the dot belongs to the host, hence no type.
    const SCase kCases[] = {
        {u"/music/A.MP3", u"mp3", u"MP3"},
        {u"/music/noext", u"", u""},
        {u"dvd;1", u"dvd", u"dvd"},
        {u"<XMLFN version=\"1.0\"><Item Name=\"Filename\">/a.bin</Item><Item Name=\"FileType\">CDA</Item></XMLFN>",
         u"cda", u"CDA"},
        {u"/tv/show.zkv;3", u"zkv", u"zkv"},
        {u"http://host.example/Stream", u"", u""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szName).ToUtf8());
        const CFileName name(c.szName);
        EXPECT_EQ(CWString(c.szType), name.GetFileType());
        EXPECT_EQ(std::u16string_view(c.szWrittenType), name.GetWrittenFileType());
    }

    CFileName name(u"/music/a.mp3");
    EXPECT_EQ(-1, name.GetItemInt(u"DatabaseKey", -1));
    name.SetItem(u"DatabaseKey", u"not a number");
    // The default serves for an item that is present but not numeric, just as for one that is
    // absent.
    EXPECT_EQ(-1, name.GetItemInt(u"DatabaseKey", -1));
    name.SetItemInt(u"DatabaseKey", 7);
    name.SetItemInt(u"DatabaseKey", 8);
    EXPECT_EQ(8, name.GetItemInt(u"DatabaseKey", -1)) << "setting again replaces";
    // Once its last item is gone the name packs as a bare path again.
    name.RemoveItem(u"DatabaseKey");
    EXPECT_EQ(CWString(u"/music/a.mp3"), name.GetPackedName());

    // The name is resolved against the folder, so "sub/.." cancels out and /music/a.bin is left.
    // The type passed in wins over the extension bin.
    CFileName built(u"/music/", u"ogg", u"sub/../a.bin");
    EXPECT_EQ(CWString(u"/music/a.bin"), built.GetPath());
    EXPECT_EQ(CWString(u"ogg"), built.GetFileType());
}

TEST(FileName, TelevisionChannelAndRemoteAddresses)
{
    // Without a TVChannel item the channel is the name as given, including its ';' data.
    EXPECT_EQ(CWString(u"/tv/a.zks"), CFileName(u"/tv/a.zks").GetTVChannel());
    EXPECT_EQ(CWString(u"/tv/a.zks;5"), CFileName(u"/tv/a.zks;5").GetTVChannel());

    CFileName channel(u"/tv/a.zks;5");
    // With the item set, the channel becomes a packed text of path and TVChannel. The "5" after
    // the ';' is dropped, as is the input type.
    channel.SetItem(u"TVChannel", u"5|News");
    channel.SetItem(u"TVInputType", u"1");
    CFileName packed(channel.GetTVChannel());
    EXPECT_EQ(CWString(u"/tv/a.zks"), packed.GetPath());
    EXPECT_EQ(CWString(u"5|News"), packed.GetItem(u"TVChannel"));
    EXPECT_FALSE(packed.HasItem(u"TVInputType")) << "only the channel is packed";
    EXPECT_FALSE(packed.HasItem(u"PostExtensionData"));

    // The scheme is swapped for http and the rest, backslash included, is left as it is.
    EXPECT_EQ(CWString(u"http://srv:52199/C:\\a.mp3"), CFileName(u"D01O://srv:52199/C:\\a.mp3").GetHttpPath());
    EXPECT_EQ(CWString(u"/music/a.mp3"), CFileName(u"/music/a.mp3").GetHttpPath());
}

class CFileNameTest : public CHalvoraTest {};

TEST_F(CFileNameTest, ExistsOnlyForFilesThatAreNoFolders)
{
    const fs::path file = HomePath() / "a.mp3";
    // The temporary stream closes at the end of the statement, so the file is complete before
    // Exists looks for it.
    std::ofstream(file) << "x";
    fs::create_directory(HomePath() / "folder.mp3");
    EXPECT_TRUE(CFileName(CWString::FromUtf8(file.string())).Exists());
    EXPECT_FALSE(CFileName(CWString::FromUtf8((HomePath() / "folder.mp3").string())).Exists());
    EXPECT_FALSE(CFileName(CWString::FromUtf8((HomePath() / "missing.mp3").string())).Exists());
    EXPECT_FALSE(CFileName(u"http://localhost/a.mp3").Exists());
    EXPECT_FALSE(CFileName(u"").Exists());

    // The packed text is itself no path on the disk, so Exists has to look at the path inside it.
    CFileName packed(CWString::FromUtf8(file.string()));
    packed.SetItem(u"Streams", u"2");
    EXPECT_TRUE(CFileName(packed.GetPackedName()).Exists());
}
