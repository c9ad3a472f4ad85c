/*
 * Loads a small XML definition text into an association table and checks what its lookups answer
 * for extensions, MIME types, media types and playable types. Three of the tests take a freshly
 * filled table by value from Loaded(), so nothing carries over between them. The shared-table test
 * works on the state behind the free functions instead: it changes a file on disk and then calls
 * ReloadFileAssociationTable() before asking. Failed loads are tried on a table that was filled
 * first, which shows whether old data is cleared.
 */
#include "system/associations/FileAssociations.h"

#include <fstream>

#include "support/HalvoraTest.h"

namespace {

// Tests depend on the irregular spots in this text: the blank in "avi; mkv", the doubled semicolon
// in "mp3;;jpg", the empty MimeTypes of m3u and the second listing of mp3 as "MP3" under Video.
// Entry order matters too, because the joined lists in MediaAndPlayableTypes follow it.
const char16_t kAssociationsFixture[] = uR"(<?xml version="1.0"?>
<FileAssociations version="1">
  <DescriptionTypes>
    <Audio>
      <Entry Description="MPEG Audio" Extensions="mp3;mp2" MimeTypes="audio/mpeg;audio/x-mp3"/>
      <Entry Description="FLAC Audio" Extensions="flac" MimeTypes="audio/flac"/>
    </Audio>
    <Image><Entry Description="JPEG Image" Extensions="jpg;jpeg" MimeTypes="image/jpeg"/></Image>
    <Video><Entry Description="Matroska" Extensions="mkv" MimeTypes="video/x-matroska"/>
           <Entry Description="Dup" Extensions="MP3" MimeTypes="video/dup"/></Video>
    <Playlist><Entry Description="M3U" Extensions="m3u" MimeTypes=""/></Playlist>
    <Unknown><Entry Description="Cue" Extensions="cue" MimeTypes="application/x-cue"/></Unknown>
  </DescriptionTypes>
  <DXTypes>avi; mkv</DXTypes>
  <QTTypes>mov</QTTypes>
  <DefaultAssocFileTypes>mp3;flac</DefaultAssocFileTypes>
  <DefaultFileTypes>mp3;;jpg</DefaultFileTypes>
</FileAssociations>)";

class FileAssociationsTest : public CHalvoraTest {
protected:
    CFileAssociationTable Loaded()
    {
        CFileAssociationTable table;
        // EXPECT is used because ASSERT needs a function returning void. A failed load is reported
        // here, but the test goes on with whatever the table holds.
        EXPECT_TRUE(table.LoadText(kAssociationsFixture)) << table.GetError().ToUtf8();
        return table;
    }
};

TEST_F(FileAssociationsTest, ListsComeFromTheFile)
{
    CFileAssociationTable table = Loaded();
    EXPECT_EQ(1, table.IsFileTypeInList(eAssociationListDX, u"MKV"));
    EXPECT_EQ(1, table.IsFileTypeInList(eAssociationListDX, u"avi"));
    EXPECT_EQ(0, table.IsFileTypeInList(eAssociationListDX, u"mov"));
    EXPECT_EQ(1, table.IsFileTypeInList(eAssociationListQT, u"mov"));
    // The fixture does list mov for QT, so the 0 comes from the list number 12, which names no
    // list.
    EXPECT_EQ(0, table.IsFileTypeInList(12, u"mov"));
    EXPECT_EQ(CWString(u"mp3"), table.GetDefaultFileType(0));
    // "mp3;;jpg" yields two types because the empty piece is dropped: jpg moves up to index 1, and
    // index 2 is already past the end. Indexes out of range on either side give an empty string.
    EXPECT_EQ(CWString(u"jpg"), table.GetDefaultFileType(1));
    EXPECT_TRUE(table.GetDefaultFileType(2).IsEmpty());
    EXPECT_TRUE(table.GetDefaultFileType(-1).IsEmpty());
    EXPECT_EQ(2, table.GetDefaultAssocFileTypes().GetCount());

    CWStringArray aAudio = table.GetEntriesOfMediaType(1);
    ASSERT_EQ(2, aAudio.GetCount());
    EXPECT_EQ(CWString(u"MPEG Audio (mp3,mp2)"), aAudio[0]);
    // Number 4 gives no entries, although each of the five sections in the fixture holds at least
    // one.
    EXPECT_EQ(0, table.GetEntriesOfMediaType(4).GetCount());
}

TEST_F(FileAssociationsTest, ExtensionAndMimeLookups)
{
    CFileAssociationTable table = Loaded();
    struct SCase {
        const char16_t* szExtension;
        const char16_t* szDescription;
        const char16_t* szMime;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"mp3", u"Audio", u"audio/mpeg", "first MIME type of the entry"},
        {u"MP2", u"Audio", u"audio/mpeg", "case and second extension"},
        {u".jpeg", u"Image", u"image/jpeg", "a leading dot is ignored"},
        {u"mkv", u"Video", u"video/x-matroska", "video"},
        {u"m3u", u"Playlist", u"dflt", "no MIME type gives the default"},
        {u"cue", u"Unknown", u"application/x-cue", "listed as unknown"},
        {u"xyz", u"Unknown", u"dflt", "not listed"},
        {u"", u"Unknown", u"dflt", "empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(CWString(c.szDescription), table.GetDescriptionType(c.szExtension));
        EXPECT_EQ(CWString(c.szMime), table.GetMimeTypeOfFileType(c.szExtension, u"dflt"));
    }
    // These rows reuse SCase for the reverse lookup and leave the description null, so the loop
    // below must not read it. An empty szExtension means that no entry matches. The last row also
    // shows that an empty query does not match m3u, whose MimeTypes is empty.
    const SCase kMimes[] = {
        {u"mp3", nullptr, u"AUDIO/X-MP3", "second MIME type, any case"},
        {u"flac", nullptr, u"audio/flac", "own entry"},
        {u"", nullptr, u"audio/unknown", "unlisted"},
        {u"", nullptr, u"", "empty"},
    };
    for (const auto& c : kMimes) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(CWString(c.szExtension), table.GetExtensionOfMimeType(c.szMime));
    }
    // An extension listed twice keeps its first entry.
    EXPECT_EQ(1, table.GetMediaTypeOfExtension(u"mp3"));
}

TEST_F(FileAssociationsTest, MediaAndPlayableTypes)
{
    CFileAssociationTable table = Loaded();
    CWStringArray aAll;
    // An empty media type name asks for all types, yet cue is left out because it stands under
    // Unknown. The repeated mp3 appears once, at its first position.
    table.GetMediaFileTypes(CWString(), aAll);
    EXPECT_EQ(CWString(u"mp3;mp2;flac;jpg;jpeg;mkv;m3u"), aAll.Join(u";"));
    CWStringArray aImages;
    table.GetMediaFileTypes(u"image", aImages);
    EXPECT_EQ(CWString(u"jpg;jpeg"), aImages.Join(u";"));
    EXPECT_TRUE(table.IsPlayableFileType(u"FLAC"));
    EXPECT_TRUE(table.IsPlayableFileType(u"mkv"));
    EXPECT_FALSE(table.IsPlayableFileType(u"jpg"));
    EXPECT_FALSE(table.IsPlayableFileType(u"cue"));
    // This is the full list above without jpg, jpeg and m3u: audio and video count as playable,
    // images and playlists do not.
    EXPECT_EQ(CWString(u"mp3;mp2;flac;mkv"), table.GetPlayableFileTypes().Join(u";"));
}

TEST_F(FileAssociationsTest, DamagedOrMissingDefinitionsGiveEmptyLists)
{
    struct SCase {
        const char16_t* szText;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"<FileAssociations version=\"1\"><DXTypes>avi</DXTypes", "cut short"},
        {u"<Other version=\"1\"><DXTypes>avi</DXTypes></Other>", "wrong root"},
        {u"<FileAssociations version=\"2\"><DXTypes>avi</DXTypes></FileAssociations>", "newer version"},
        {u"", "empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CFileAssociationTable table;
        // The good load comes first so that avi and mp3 are known. The checks after the failed
        // load then prove that the table was emptied, not merely left unfilled.
        EXPECT_TRUE(table.LoadText(kAssociationsFixture));
        EXPECT_FALSE(table.LoadText(c.szText));
        EXPECT_FALSE(table.GetError().IsEmpty());
        EXPECT_EQ(0, table.IsFileTypeInList(eAssociationListDX, u"avi"));
        EXPECT_TRUE(table.GetEntries().empty());
        EXPECT_EQ(CWString(u"Unknown"), table.GetDescriptionType(u"mp3"));
    }
    CFileAssociationTable table;
    EXPECT_FALSE(table.LoadFile((HomePath() / "missing.xml").u16string().c_str()));
}

TEST_F(FileAssociationsTest, SharedTablePrefersTheUsersCustomFile)
{
    const auto folder = HomePath() / "data" / "Data" / "Custom Resources";
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the reload reads it.
    std::ofstream(folder / "FileAssociations.xml") << "<FileAssociations version=\"1\"><broken>";
    ReloadFileAssociationTable();
    // A damaged custom file still takes precedence. The answer is 0 although the shipped
    // definitions list avi, so there is no fallback to them.
    EXPECT_EQ(0, IsFileTypeInAssociationList(eAssociationListDX, u"avi"));
    EXPECT_EQ(CWString(u"Unknown"), GetExtensionDescriptionType(u"mp3"));

    std::filesystem::remove(folder / "FileAssociations.xml");
    ReloadFileAssociationTable();
    // The definitions shipped beside the program.
    EXPECT_EQ(1, IsFileTypeInAssociationList(eAssociationListDX, u"avi"));
    EXPECT_EQ(CWString(u"Audio"), GetExtensionDescriptionType(u"mp3"));
    EXPECT_EQ(CWString(u"audio/mpeg"), GetMimeTypeOfFileType(u"MP3"));
    EXPECT_TRUE(IsPlayableFileType(u"opus"));
    ReloadFileAssociationTable();
}

TEST_F(FileAssociationsTest, ExtensionsOfEntry)
{
    struct SCase {
        const char16_t* szEntry;
        const char16_t* szExpected;
        const char* szWhy;
    };
    // In the third row the last group holds "a;;b,". With the comma read as a semicolon it splits
    // into a, empty, b and empty, which leaves a|b; the earlier "(x)" is ignored.
    const SCase kCases[] = {
        {u"MPEG Audio (mp3,mp2)", u"mp3|mp2", "commas count as semicolons"},
        {u"Ogg (ogg;oga)", u"ogg|oga", "semicolons"},
        {u"Odd (x) Type (a;;b,)", u"a|b", "the trailing parentheses; empties dropped"},
        {u"wav;aif", u"wav|aif", "no parentheses: the whole text"},
        {u"", u"", "empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CWStringArray a;
        // The old element must be gone afterwards, even for the empty entry: the function replaces
        // the array's content and does not append.
        a.Add(u"stale");
        GetExtensionsOfEntry(c.szEntry, a);
        EXPECT_EQ(CWString(c.szExpected), a.Join(u"|"));
    }
}

} // namespace
