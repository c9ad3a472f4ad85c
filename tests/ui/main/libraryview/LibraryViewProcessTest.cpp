// The built program on a library of 1,000 generated songs: its tree lists the Audio scheme, a
// click on Audio shows the library view with its artist and album panes, and a click on an
// artist narrows the file list to that artist's songs.

#include <cairo.h>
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
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

// Artist a has 91 + 2a songs: ten artists, 1,000 songs, and a count that names the artist.
constexpr int kArtists = 10;
int SongsOfArtist(int nArtist)
{
    return 91 + 2 * nArtist;
}

// A snapshot the program wrote: its pixels and the rectangles of its main parts.
class CSnapshot {
public:
    explicit CSnapshot(const fs::path& png)
        : m_pPng(cairo_image_surface_create_from_png(png.c_str())), m_mapRects(ReadScreenshotLayout(png))
    {
    }
    ~CSnapshot() { cairo_surface_destroy(m_pPng); }
    CSnapshot(const CSnapshot&) = delete;
    CSnapshot& operator=(const CSnapshot&) = delete;

    bool IsValid() const
    {
        return cairo_surface_status(m_pPng) == CAIRO_STATUS_SUCCESS && m_mapRects.count("Main Frame - Tree") &&
               m_mapRects.count("Main Frame - HV View 1");
    }
    RECT Part(const char* pszName) const { return m_mapRects.at(pszName); }
    COLORREF Pixel(int x, int y) const
    {
        const auto* pRow = cairo_image_surface_get_data(m_pPng) + y * cairo_image_surface_get_stride(m_pPng);
        const uint32_t nArgb = reinterpret_cast<const uint32_t*>(pRow)[x];
        return RGB(static_cast<BYTE>(nArgb >> 16), static_cast<BYTE>(nArgb >> 8), static_cast<BYTE>(nArgb));
    }
    // The first band of lines from y0 down in which fnLine holds: [top, bottom), or {-1, -1}.
    template <typename F>
    std::pair<int, int> FindBand(int y0, int y1, F fnLine) const
    {
        int y = y0;
        while (y < y1 && !fnLine(y))
            ++y;
        if (y >= y1)
            return {-1, -1};
        const int nTop = y;
        while (y < y1 && fnLine(y))
            ++y;
        return {nTop, y};
    }

private:
    cairo_surface_t* m_pPng;
    std::map<std::string, RECT> m_mapRects;
};

bool IsSelectionBlue(COLORREF cr)
{
    return GetBValue(cr) > GetRValue(cr) + 40 && GetBValue(cr) > 150;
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
                                           Id3v2TextFrame("TALB", "Album " + std::to_string(nSong % 7));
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

// The first band of selection-blue lines in the artist pane (the view's left edge), or {-1, -1}.
std::pair<int, int> SelectedPaneRow(const CSnapshot& shot)
{
    const RECT rcView = shot.Part("Main Frame - HV View 1");
    return shot.FindBand(rcView.top, rcView.top + 300,
                         [&](int y) { return IsSelectionBlue(shot.Pixel(rcView.left + 4, y)); });
}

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

TEST_F(LibraryViewProcessTest, AClickOnAnArtistInTheAudioViewsPanesNarrowsTheFilesToTheirSongs)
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
    RECT rcView{};
    if (WaitForScreenshot(start.screenshot)) {
        const CSnapshot desktop(start.screenshot);
        if (desktop.IsValid()) {
            rcView = desktop.Part("Main Frame - HV View 1");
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
    // Its artist pane, first at the view's left, starts with its selected "All Artists" row
    // once the panes are painted; the first artist's row lies right below it.
    std::pair<int, int> allArtists{-1, -1};
    int nShot = 0;
    bAudioShown = bAudioShown && WaitUntil([&] {
                      const fs::path shot = HomePath() / ("audio" + std::to_string(++nShot) + ".png");
                      if (!Snapshot(input, shot))
                          return false;
                      allArtists = SelectedPaneRow(CSnapshot(shot));
                      return allArtists.first >= 0;
                  });
    bool bNarrowed = false;
    const fs::path narrowedShot = HomePath() / "narrowed.png";
    if (bAudioShown) {
        const int nRow = allArtists.second - allArtists.first;
        bNarrowed = WriteProgramInput(input, Click(rcView.left + 20, allArtists.second + nRow / 2)) &&
                    WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t" + std::to_string(SongsOfArtist(0)) +
                                      " files") &&
                    Snapshot(input, narrowedShot);
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bAudioShown) << "a click on the tree's Audio scheme showed no library view with its panes";
    ASSERT_TRUE(bNarrowed) << "a click on the first artist did not narrow the files to their 91 songs";

    // The artist's row is now the selected one, below "All Artists".
    const CSnapshot narrowed(narrowedShot);
    ASSERT_TRUE(narrowed.IsValid());
    EXPECT_GE(SelectedPaneRow(narrowed).first, allArtists.second);
}

} // namespace
