// The built program, headless, over a library of two imported MP3 files and two playlists: the
// user selects the first file, opens the action window's "File Playlists" entry and sees the
// playlists with the file's checks; checking "Quiet" puts the file into it (read back after
// the end), and "Road Trip" keeps it.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "support/HalvoraTest.h"
#include "support/PngPixel.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace playlists_page_process {

// Places in the program's standard layout, from the top left corner of the named part.
constexpr POINT kAudioInTree{24, 43};
constexpr POINT kFirstFileInView{208, 208};
// The home list: Shopping Cart, Burner, Rip Disc, Handheld, Camera, Build Playlist, Tag,
// Statistics, File Playlists.
constexpr POINT kFilePlaylistsEntry{34, 166};
// The Playlists page's check boxes (below its pane's header): "Quiet", then "Road Trip".
constexpr POINT kQuietCheck{14, 47};
constexpr POINT kRoadTripCheck{14, 64};

class PlaylistsPageProcessTest : public CHalvoraTest {
protected:
    fs::path Music() const { return HomePath() / "music"; }
    CWString LibraryFolder() const { return CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"); }

    void WriteSongs()
    {
        fs::create_directories(Music());
        const auto Mp3 = [&](const char* pszFile, const char* pszTitle) {
            std::ofstream(Music() / pszFile, std::ios::binary)
                << Id3v23Tag(Id3v2TextFrame("TPE1", "Aardvark Ensemble") + Id3v2TextFrame("TALB", "Aardvark Dawn") +
                             Id3v2TextFrame("TIT2", pszTitle)) +
                       MpegFrames(40);
        };
        Mp3("a1.mp3", "Aardvark One");
        Mp3("a2.mp3", "Aardvark Two");
    }
    // The first song joins "Road Trip"; "Quiet" stays empty.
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
    // The names of the songs the playlist holds, as the library kept it.
    std::string SongsOf(const char16_t* pszPlaylist)
    {
        HVDB library(u"Library", LibraryFolder());
        EXPECT_TRUE(library.Load());
        CPlaylistsExDB* pPlaylists = library.GetPLDB();
        CRefPtr<CPlaylistEx> spPlaylist = pPlaylists->GetPlaylistByPath(pszPlaylist);
        const CMediaInfoArray* pList = spPlaylist ? spPlaylist->GetFileList() : nullptr;
        std::string strNames;
        for (int i = 0; pList && i < pList->GetCount(); ++i)
            strNames += (strNames.empty() ? "" : ",") + pList->GetFileAt(i)->GetString(u"Name").ToUtf8();
        return strNames;
    }
    static std::string Click(const RECT& rcPart, POINT pt)
    {
        return "click " + std::to_string(rcPart.left + pt.x) + ' ' + std::to_string(rcPart.top + pt.y) + '\n';
    }
    // A set check box has a dark mark in its middle; a clear one is light there.
    static bool IsChecked(const fs::path& png, const RECT& rcPart, POINT pt)
    {
        const uint32_t n = PngPixel(png, rcPart.left + pt.x, rcPart.top + pt.y);
        return ((n >> 16) & 0xFF) + ((n >> 8) & 0xFF) + (n & 0xFF) < 3 * 96;
    }
};

TEST_F(PlaylistsPageProcessTest, FilePlaylistsChecksThePlaylistsOfTheSelectedFileAndAddsItToACheckedOne)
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

    const size_t nBefore = ProgramLogMark();
    const bool bOpened = bShown && WriteProgramInput(input, Click(rcTree, kAudioInTree)) &&
                         WaitForProgramLogAfter(nBefore, "CFileViewListCtrl::ReloadFiles\t2 files") &&
                         WriteProgramInput(input, Click(rcView, kFirstFileInView)) &&
                         WaitForProgramLogAfter(nBefore, "Status: Aardvark One") &&
                         WriteProgramInput(input, Click(rcActions, kFilePlaylistsEntry)) &&
                         WaitForProgramLogAfter(nBefore, "Expanded 'Playlists'");
    // Snapshots until one shows the page's checks (the paint follows the page's fill).
    int nSnapshot = 0;
    fs::path checks;
    const bool bChecks = bOpened && WaitUntil([&] {
                             checks = HomePath() / ("checks-" + std::to_string(++nSnapshot) + ".png");
                             return WriteProgramInput(input, "snapshot " + checks.string() + '\n') &&
                                    WaitForScreenshot(checks) && IsChecked(checks, rcActions, kRoadTripCheck);
                         });
    const bool bQuietClear = bChecks && !IsChecked(checks, rcActions, kQuietCheck);
    const bool bChecked = bQuietClear && WriteProgramInput(input, Click(rcActions, kQuietCheck)) && WaitUntil([&] {
                              const fs::path shot = HomePath() / ("checked-" + std::to_string(++nSnapshot) + ".png");
                              return WriteProgramInput(input, "snapshot " + shot.string() + '\n') &&
                                     WaitForScreenshot(shot) && IsChecked(shot, rcActions, kQuietCheck);
                          });
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bOpened) << "File Playlists opened no Playlists page";
    ASSERT_TRUE(bChecks) << "Road Trip, which holds the file, shows no check";
    ASSERT_TRUE(bQuietClear) << "Quiet, which does not hold the file, shows a check";
    EXPECT_TRUE(bChecked) << "a click on Quiet's box did not check it";
    EXPECT_EQ("Aardvark One", SongsOf(u"Quiet"));
    EXPECT_EQ("Aardvark One", SongsOf(u"Road Trip"));
}

} // namespace playlists_page_process
