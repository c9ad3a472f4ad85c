// The built program on a library of 1,000 generated songs: its tree lists the Audio scheme, a
// click on Audio shows the library view with its artist and album panes, a click on an artist
// in the artist pane narrows the file list to that artist's songs, and a click on an album in
// the album pane then narrows it to that artist's songs of the album.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/SnapshotPanes.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

// Artist a has 91 + 2a songs: ten artists, 1,000 songs, and a count that names the artist.
// Song n is on album n % 7.
constexpr int kArtists = 10;
constexpr int kAlbums = 7;
int SongsOfArtist(int nArtist)
{
    return 91 + 2 * nArtist;
}
// The songs of an artist on an album (-1: on any).
int SongsOf(int nArtist, int nAlbum)
{
    int nFirst = 0;
    for (int i = 0; i < nArtist; ++i)
        nFirst += SongsOfArtist(i);
    int nSongs = 0;
    for (int nSong = nFirst; nSong < nFirst + SongsOfArtist(nArtist); ++nSong)
        nSongs += nAlbum < 0 || nSong % kAlbums == nAlbum ? 1 : 0;
    return nSongs;
}

class LibraryViewProcessTest : public CHalvoraTest {
protected:
    // 1,000 tagged MP3 files imported as a user imports them.
    void ImportLibrary()
    {
        const fs::path music = HomePath() / "music";
        fs::create_directories(music);
        int nSong = 0;
        for (int nArtist = 0; nArtist < kArtists; ++nArtist) {
            for (int i = 0; i < SongsOfArtist(nArtist); ++i, ++nSong) {
                const std::string strTag = Id3v2TextFrame("TIT2", "Song " + std::to_string(nSong)) +
                                           Id3v2TextFrame("TPE1", "Artist " + std::to_string(nArtist)) +
                                           Id3v2TextFrame("TALB", "Album " + std::to_string(nSong % kAlbums));
                std::ofstream(music / ("song" + std::to_string(nSong) + ".mp3"), std::ios::binary)
                    << Id3v23Tag(strTag) + MpegFrames(2);
            }
        }
        ASSERT_EQ(1000, nSong);
        const pid_t nImport = StartProgram({"/SilentImport", music.string()});
        ASSERT_GT(nImport, 0);
        ASSERT_EQ(0, ProgramExitCode(nImport));
    }
    static std::string Click(int x, int y) { return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n'; }
    // Asks for a snapshot and waits for it.
    bool Snapshot(const fs::path& input, const fs::path& png)
    {
        return WriteProgramInput(input, "snapshot " + png.string() + '\n') && WaitForScreenshot(png);
    }
};

// The middle lines of the tree's items (its bands of text), top down.
std::vector<int> TreeItemLines(const CSnapshot& shot)
{
    const RECT rcTree = shot.Part("Main Frame - Tree");
    const COLORREF crTree = shot.Pixel(rcTree.right - 2, rcTree.bottom - 2);
    std::vector<int> anLines;
    for (int y = rcTree.top; y < rcTree.bottom;) {
        const auto [nTop, nBottom] = shot.FindBand(y, rcTree.bottom, [&](int yLine) {
            for (int x = rcTree.left + 4; x < rcTree.left + 80; ++x)
                if (shot.Pixel(x, yLine) != crTree)
                    return true;
            return false;
        });
        if (nTop < 0)
            break;
        anLines.push_back((nTop + nBottom) / 2);
        y = nBottom;
    }
    return anLines;
}

TEST_F(LibraryViewProcessTest, ClicksInTheAudioViewsArtistAndAlbumPanesNarrowTheFilesToTheirSongs)
{
    ImportLibrary();
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    // A click on the tree's Audio scheme shows its library view.
    bool bAudioShown = false;
    if (WaitForScreenshot(start.screenshot)) {
        const CSnapshot desktop(start.screenshot);
        if (desktop.IsValid()) {
            const int x = desktop.Part("Main Frame - Tree").left + 30;
            // The items are clicked top down until one shows the Audio scheme's view.
            const fs::path log = HomePath() / "data" / "Log.txt";
            for (const int y : TreeItemLines(desktop)) {
                bAudioShown = WriteProgramInput(input, Click(x, y)) &&
                              WaitUntil(
                                  [&] { return ReadTextFile(log).find("View info name: Audio") != std::string::npos; },
                                  std::chrono::seconds(5));
                if (bAudioShown)
                    break;
            }
        }
    }
    // Its artist and album panes, as the snapshot's layout names them, each start with their
    // selected "All" row once they are painted.
    SPaneRows artists;
    SPaneRows albums;
    int nShot = 0;
    bAudioShown = bAudioShown && WaitUntil([&] {
                      const fs::path shot = HomePath() / ("audio" + std::to_string(++nShot) + ".png");
                      if (!Snapshot(input, shot))
                          return false;
                      const CSnapshot audio(shot);
                      artists = PaneRows(audio, kArtistPane);
                      albums = PaneRows(audio, kAlbumPane);
                      return artists.nTop >= 0 && albums.nTop >= 0;
                  });
    // A click on the third artist's row, then on the second album's row.
    constexpr int kArtist = 2;
    constexpr int kAlbum = 1;
    const int yArtist = artists.ClickLine(1 + kArtist);
    const int yAlbum = albums.ClickLine(1 + kAlbum);
    const auto ClickShowsFiles = [&](const SPaneRows& pane, int y, int nFiles, const fs::path& shot) {
        return y >= 0 && WriteProgramInput(input, Click(pane.rcPane.left + 20, y)) &&
               WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t" + std::to_string(nFiles) + " files") &&
               Snapshot(input, shot);
    };
    const fs::path artistShot = HomePath() / "artist.png";
    const fs::path albumShot = HomePath() / "album.png";
    const bool bArtistNarrowed = bAudioShown && ClickShowsFiles(artists, yArtist, SongsOf(kArtist, -1), artistShot);
    const bool bAlbumNarrowed = bArtistNarrowed && ClickShowsFiles(albums, yAlbum, SongsOf(kArtist, kAlbum), albumShot);
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bAudioShown)
        << "a click on the tree's Audio scheme showed no library view with its artist and album panes";
    ASSERT_GE(yArtist, 0) << "the artist pane does not show the artist's row";
    ASSERT_TRUE(bArtistNarrowed) << "a click on an artist in the artist pane did not narrow the files to their "
                                 << SongsOf(kArtist, -1) << " songs";
    ASSERT_GE(yAlbum, 0) << "the album pane does not show the album's row";
    ASSERT_TRUE(bAlbumNarrowed) << "a click on an album in the album pane did not narrow the artist's files to its "
                                << SongsOf(kArtist, kAlbum) << " songs";

    // The clicked rows are the selected ones.
    const CSnapshot artist(artistShot);
    ASSERT_TRUE(artist.IsValid());
    EXPECT_EQ(artists.Top(1 + kArtist), SelectedPaneRow(artist, kArtistPane).first);
    const CSnapshot album(albumShot);
    ASSERT_TRUE(album.IsValid());
    EXPECT_EQ(artists.Top(1 + kArtist), SelectedPaneRow(album, kArtistPane).first);
    EXPECT_EQ(albums.Top(1 + kAlbum), SelectedPaneRow(album, kAlbumPane).first);
}

} // namespace
