// The built program, headless, over a library of 10,000 generated records and four real files
// of one artist (two MP3, two FLAC): the user selects the artist's files in the file list, opens
// the field editor over their Album (F2 edits the last clicked column of the selection), types a
// new album and confirms. The library keeps the new value across a reload, the other records
// keep theirs, and the tag save queue wrote it into every file (read back with TagLib).

#include <fcntl.h>
#include <sys/stat.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Keyboard.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGeneratedRecords = 10000;
constexpr int kF2 = 0x71;
// Names that sort before every generated record, whichever column the list is sorted by.
constexpr char kArtist[] = "Aardvark Ensemble";
// Typed in the editor: Shift+J, then o, i, n, e, d.
constexpr char kTypedAlbum[] = "Joined";
// The file list's geometry in the program's standard layout (desktop pixels from the view's top
// left corner): the middle of the Album column and of the first row.
constexpr int kAlbumColumnX = 361;
constexpr int kFirstRowY = 30;

class FieldEditProcessTest : public CHalvoraTest {
protected:
    fs::path Music() const { return HomePath() / "music"; }
    CWString LibraryFolder() const { return CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"); }

    // Two MP3 and two FLAC files of the artist, on three albums.
    void WriteArtistFiles()
    {
        fs::create_directories(Music());
        const auto Mp3 = [&](const char* pszFile, const char* pszTitle, const char* pszAlbum) {
            std::ofstream(Music() / pszFile, std::ios::binary)
                << Id3v23Tag(Id3v2TextFrame("TPE1", kArtist) + Id3v2TextFrame("TALB", pszAlbum) +
                             Id3v2TextFrame("TIT2", pszTitle)) +
                       MpegFrames(40);
        };
        const auto Flac = [&](const char* pszFile, const char* pszTitle, const char* pszAlbum) {
            std::ofstream(Music() / pszFile, std::ios::binary)
                << "fLaC" + FlacBlock(0, false, FlacStreamInfo()) +
                       FlacBlock(4, true,
                                 FlacComments({std::string("ARTIST=") + kArtist, std::string("ALBUM=") + pszAlbum,
                                               std::string("TITLE=") + pszTitle}));
        };
        Mp3("a1.mp3", "Aardvark One", "Aardvark Dawn");
        Mp3("a2.mp3", "Aardvark Two", "Aardvark Dusk");
        Flac("a3.flac", "Aardvark Three", "Aardvark Dawn");
        Flac("a4.flac", "Aardvark Four", "Aardvark Noon");
    }

    // The generated records join the library the import made: 500 artists, albums of ten.
    void AddGeneratedRecords()
    {
        HVDB library(u"Library", LibraryFolder());
        ASSERT_TRUE(library.Load());
        CFieldArray* pFields = library.GetFieldArray();
        CLibraryField* pMediaType = pFields->FindField(u"Media Type");
        CLibraryField* pArtist = pFields->FindField(u"Artist");
        CLibraryField* pAlbum = pFields->FindField(u"Album");
        CLibraryField* pName = pFields->FindField(u"Name");
        CLibraryField* pFilename = pFields->FindField(u"Filename");
        ASSERT_TRUE(pMediaType && pArtist && pAlbum && pName && pFilename);
        {
            CScopedLock lock(library.GetLock());
            CMediaFileMap* pMap = library.GetFileMap();
            for (int i = 0; i < kGeneratedRecords; ++i) {
                CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
                pFile->SetFieldValue(pMediaType, u"Audio", false);
                pFile->SetFieldValue(pArtist, CWString::FormatNew(u"Artist %03d", i % 500), false);
                pFile->SetFieldValue(pAlbum, CWString::FormatNew(u"Album %04d", i / 10), false);
                pFile->SetFieldValue(pName, CWString::FormatNew(u"Song %05d", i), false);
                pFile->SetFieldValue(pFilename, CWString::FormatNew(u"/zz-generated/%05d.mp3", i), false);
            }
        }
        ASSERT_TRUE(library.Save(false, true));
    }

    // Album by artist of every record of the library on disk.
    std::map<std::string, std::string> ReadAlbums(int& nRecords)
    {
        std::map<std::string, std::string> mapAlbums;
        HVDB library(u"Library", LibraryFolder());
        EXPECT_TRUE(library.Load());
        CMediaInfoArray files(&library);
        CMediaInfoArray::FillFromFileMap(files, library.GetFileMap(), kSavedInLibrary);
        nRecords = files.GetCount();
        for (int i = 0; i < files.GetCount(); ++i) {
            CMediaFile* pFile = files.GetFileAt(i);
            mapAlbums[pFile->GetString(u"Name").ToUtf8()] = pFile->GetString(u"Album").ToUtf8();
        }
        return mapAlbums;
    }

    static std::string TagAlbum(const fs::path& path)
    {
        const TagLib::FileRef file(path.c_str());
        return file.isNull() || !file.tag() ? std::string() : file.tag()->album().to8Bit(true);
    }

    // Hands the lines to the program's desktop input; false when no reader takes them in time.
    static std::string Key(int nVirtualKey, const char* pszVerb = "type")
    {
        return std::string(pszVerb) + ' ' + std::to_string(nVirtualKey) + '\n';
    }
    static std::string Click(int x, int y) { return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n'; }
};

TEST_F(FieldEditProcessTest, AnArtistsAlbumEditedInTheFileListReachesTheLibraryAndTheFilesTags)
{
    WriteArtistFiles();
    const pid_t nImport = StartProgram({"/SilentImport", Music().string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(0, ProgramExitCode(nImport));
    AddGeneratedRecords();

    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    const fs::path editorShot = HomePath() / "editor.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_SCREENSHOT_LATER", editorShot.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const RECT rcView = ReadScreenshotLayout(start.screenshot)["Main Frame - HV View 1"];

    // Row 0 clicked in the Album column, Shift+Down to row 3 and F2 open the editor over the
    // selection; the album is typed into it, the later snapshot shows it, and Enter confirms.
    const bool bClicked = bShown &&
                          WriteProgramInput(input, Click(rcView.left + kAlbumColumnX, rcView.top + kFirstRowY));
    const bool bOpened = bClicked &&
                         WriteProgramInput(input, Key(VK_SHIFT, "press") + Key(VK_DOWN) + Key(VK_DOWN) + Key(VK_DOWN) +
                                                      Key(VK_SHIFT, "release") + Key(kF2)) &&
                         WaitForProgramLog("Field: Album; Files: 4; Kind: 2");
    std::string strTyping = Key(VK_SHIFT, "press") + Key('J') + Key(VK_SHIFT, "release");
    for (const char* p = kTypedAlbum + 1; *p; ++p)
        strTyping += Key(*p - 'a' + 'A');
    const bool bEditorShown = bOpened && WriteProgramInput(input, strTyping) && WaitForScreenshot(editorShot);
    const bool bTyped = bEditorShown && WriteProgramInput(input, Key(VK_RETURN));
    const char* aszFiles[] = {"a1.mp3", "a2.mp3", "a3.flac", "a4.flac"};
    const bool bTagged = bTyped && WaitUntil([&] {
                             for (const char* pszFile : aszFiles) {
                                 if (TagAlbum(Music() / pszFile) != kTypedAlbum)
                                     return false;
                             }
                             return true;
                         });
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bEditorShown) << "no snapshot with the editor open";
    ASSERT_TRUE(bTyped);
    EXPECT_TRUE(bTagged) << "the tag save queue wrote the files while the program ran";
    for (const char* pszFile : aszFiles)
        EXPECT_EQ(kTypedAlbum, TagAlbum(Music() / pszFile)) << pszFile << ": the tag save queue wrote the album";

    // Reloaded from disk: the artist's four records carry the new album, the others their own.
    int nRecords = 0;
    const std::map<std::string, std::string> mapAlbums = ReadAlbums(nRecords);
    EXPECT_EQ(kGeneratedRecords + 4, nRecords);
    for (const char* pszName : {"Aardvark One", "Aardvark Two", "Aardvark Three", "Aardvark Four"}) {
        const auto it = mapAlbums.find(pszName);
        ASSERT_NE(it, mapAlbums.end()) << pszName;
        EXPECT_EQ(kTypedAlbum, it->second) << pszName;
    }
    int nUnchanged = 0;
    for (const auto& [strName, strAlbum] : mapAlbums)
        nUnchanged += strAlbum.rfind("Album ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(kGeneratedRecords, nUnchanged) << "no other record changed";
}

} // namespace
