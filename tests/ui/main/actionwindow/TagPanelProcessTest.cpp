// The built program, headless, over a library of two imported MP3 files: the user opens Audio
// in the tree, selects the first file, opens the action window's "Tag" entry and sees the tag
// panel with the file's format line and field rows; clicking the Artist row opens its inline
// drop-down, an artist typed into it and confirmed with Enter reaches the library (read back
// after the end); the Playlists row then shows the library's playlists with the file's check.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Keyboard.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

// Places in the program's standard layout, from the top left corner of the named part.
constexpr POINT kAudioInTree{24, 43};
// The first file: below its album's heading.
constexpr POINT kFirstFileInView{208, 208};
// The home list: Shopping Cart, Burner, Rip Disc, Handheld, Camera, Build Playlist, Tag.
constexpr POINT kTagEntry{34, 132};
constexpr POINT kArtistRowValue{106, 105};
constexpr POINT kPlaylistsRowValue{106, 173};
constexpr auto kSettling = std::chrono::milliseconds(700);

class TagPanelProcessTest : public CHalvoraTest {
protected:
    fs::path Music() const { return HomePath() / "music"; }
    CWString LibraryFolder() const { return CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"); }

    void WriteSongs()
    {
        fs::create_directories(Music());
        const auto Mp3 = [&](const char* pszFile, const char* pszTitle, const char* pszAlbum) {
            std::ofstream(Music() / pszFile, std::ios::binary)
                << Id3v23Tag(Id3v2TextFrame("TPE1", "Aardvark Ensemble") + Id3v2TextFrame("TALB", pszAlbum) +
                             Id3v2TextFrame("TIT2", pszTitle)) +
                       MpegFrames(40);
        };
        Mp3("a1.mp3", "Aardvark One", "Aardvark Dawn");
        Mp3("a2.mp3", "Aardvark Two", "Aardvark Dusk");
    }
    // The first song joins the playlist "Road Trip"; "Quiet" stays empty.
    void AddPlaylists()
    {
        HVDB library(u"Library", LibraryFolder());
        ASSERT_TRUE(library.Load());
        CPlaylistsExDB* pPlaylists = library.GetPLDB();
        const int nTrip = pPlaylists->CreatePlaylistByPath(u"Road Trip", PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0,
                                                           false);
        pPlaylists->CreatePlaylistByPath(u"Quiet", PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
        CMediaInfoArray files(&library);
        CMediaInfoArray::FillFromFileMap(files, library.GetFileMap(), kSavedInLibrary);
        for (int i = 0; i < files.GetCount(); ++i) {
            if (files.GetFileAt(i)->GetString(u"Name") == u"Aardvark One")
                pPlaylists->AddFileToPlaylist(files.GetFileAt(i), nTrip, 0x0FFFFFFF, false, false);
        }
        ASSERT_TRUE(library.Save(false, true));
    }
    // Each step settles before the next one is written.
    static bool WriteDesktopInput(const fs::path& input, const std::string& strLines)
    {
        const bool bWritten = WriteProgramInput(input, strLines);
        std::this_thread::sleep_for(kSettling);
        return bWritten;
    }
    static std::string Click(const RECT& rcPart, POINT pt)
    {
        return "click " + std::to_string(rcPart.left + pt.x) + ' ' + std::to_string(rcPart.top + pt.y) + '\n';
    }
    static std::string Key(int nVirtualKey) { return "type " + std::to_string(nVirtualKey) + '\n'; }
    // The field of the record of the music file.
    std::string FieldOf(const char* pszFile, const char16_t* pszField)
    {
        HVDB library(u"Library", LibraryFolder());
        EXPECT_TRUE(library.Load());
        CMediaInfoArray files(&library);
        CMediaInfoArray::FillFromFileMap(files, library.GetFileMap(), kSavedInLibrary);
        for (int i = 0; i < files.GetCount(); ++i) {
            if (files.GetFileAt(i)->GetString(u"Filename").ToUtf8() == (Music() / pszFile).string())
                return files.GetFileAt(i)->GetString(pszField).ToUtf8();
        }
        return "(missing)";
    }
};

TEST_F(TagPanelProcessTest, TheTagPanelShowsTheSelectedFileAndWritesAnArtistTypedIntoItsDropDown)
{
    WriteSongs();
    const pid_t nImport = StartProgram({"/SilentImport", Music().string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(0, ProgramExitCode(nImport));
    AddPlaylists();

    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    auto layout = ReadScreenshotLayout(start.screenshot);
    const RECT rcTree = layout["Main Frame - Tree"];
    const RECT rcView = layout["Main Frame - HV View 1"];
    const RECT rcActions = layout["Main Frame - Action Window"];

    const fs::path tagShot = HomePath() / "tag.png";
    const size_t nBeforeAudio = ProgramLogMark();
    const bool bOpened = bShown && WriteDesktopInput(input, Click(rcTree, kAudioInTree)) &&
                         WaitForProgramLogAfter(nBeforeAudio, "CFileViewListCtrl::ReloadFiles\t2 files") &&
                         WriteDesktopInput(input, Click(rcView, kFirstFileInView)) &&
                         WaitForProgramLogAfter(nBeforeAudio, "Status: Aardvark One") &&
                         WriteDesktopInput(input, Click(rcActions, kTagEntry)) &&
                         WriteDesktopInput(input, "snapshot " + tagShot.string() + '\n') && WaitForScreenshot(tagShot);
    // The Artist row's drop-down takes "zed" (lower case: the script presses no Shift) once it
    // is open; Enter follows the keys at once.
    const bool bEdited = bOpened && WriteDesktopInput(input, Click(rcActions, kArtistRowValue)) &&
                         WaitForProgramLog("StartUniversalEdit\tField: Artist; Files: 1; Kind: 2;") &&
                         WriteDesktopInput(input, Key('Z') + Key('E') + Key('D') + Key(VK_RETURN));
    // The Playlists row shows the playlists with the file's check.
    const fs::path playlistsShot = HomePath() / "playlists.png";
    const bool bPlaylists = bEdited && WriteDesktopInput(input, Click(rcActions, kPlaylistsRowValue)) &&
                            WriteDesktopInput(input, "snapshot " + playlistsShot.string() + '\n') &&
                            WaitForScreenshot(playlistsShot);
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bOpened) << "no snapshot with the tag panel";
    ASSERT_TRUE(bEdited);
    EXPECT_TRUE(bPlaylists) << "no snapshot of the playlists mode";
    EXPECT_EQ("zed", FieldOf("a1.mp3", u"Artist"));
    EXPECT_EQ("Aardvark One", FieldOf("a1.mp3", u"Name"));
    EXPECT_EQ("Aardvark Ensemble", FieldOf("a2.mp3", u"Artist"));
}

} // namespace
