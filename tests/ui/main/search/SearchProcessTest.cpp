/*
 * Runs the built program as a child process and judges it from outside, by its screenshots and its
 * log. StartWithInput has to come before ShowAudioView and WriteInput, because it creates the pipe
 * they write to and fills in the screenshot path that ShowAudioView waits for. Click, Type and
 * Snapshot only build lines of text, which can be joined and reach the program when WriteInput
 * sends them. ShowAudioView also leaves the player's rectangle in m_rcPlayer for later clicks and
 * comparisons. The two free functions work on PNG files alone and need no running program.
 */
#include "SearchProcessTest.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

// The stride counts bytes, so the row is found on the byte pointer before the cast to 32-bit
// pixels. The mask drops the top byte, so two pixels differ only by colour. The point must lie
// inside the image; nothing here checks it.
uint32_t PixelAt(cairo_surface_t* pPng, int x, int y)
{
    const auto* pRow = cairo_image_surface_get_data(pPng) + y * cairo_image_surface_get_stride(pPng);
    return reinterpret_cast<const uint32_t*>(pRow)[x] & 0xFFFFFF;
}

} // namespace

std::vector<int> TreeItemLines(const fs::path& png, const RECT& rcTree)
{
    cairo_surface_t* pPng = cairo_image_surface_create_from_png(png.c_str());
    std::vector<int> anLines;
    if (cairo_surface_status(pPng) == CAIRO_STATUS_SUCCESS) {
        // The pixel two in from the bottom right corner stands for the background, so the tree
        // must leave that corner empty.
        const uint32_t nBackground = PixelAt(pPng, rcTree.right - 2, rcTree.bottom - 2);
        const auto fnInk = [&](int y) {
            // Ink is looked for only in the 76 columns from left + 4 to left + 79, which keeps the
            // column's edge and its far side out of the result.
            for (int x = rcTree.left + 4; x < rcTree.left + 80; ++x)
                if (PixelAt(pPng, x, y) != nBackground)
                    return true;
            return false;
        };
        for (int y = rcTree.top; y < rcTree.bottom; ++y) {
            if (!fnInk(y))
                continue;
            const int nTop = y;
            // Runs to the first blank row after the band. Ink on rows 10 to 21 ends with y at 22
            // and gives the middle line (10 + 22) / 2 = 16. The outer loop then steps past row 22,
            // already known to be blank.
            while (y < rcTree.bottom && fnInk(y))
                ++y;
            anLines.push_back((nTop + y) / 2);
        }
    }
    // Cairo returns an error surface rather than null when the PNG can't be read, so this call is
    // right on both paths.
    cairo_surface_destroy(pPng);
    return anLines;
}

// Zero is also the answer when either PNG can't be loaded, so it means "unchanged" only for files
// known to be readable. The rectangle is clipped to the area both images share.
int CountChangedPixels(const fs::path& before, const fs::path& after, const RECT& rc)
{
    cairo_surface_t* pBefore = cairo_image_surface_create_from_png(before.c_str());
    cairo_surface_t* pAfter = cairo_image_surface_create_from_png(after.c_str());
    int nChanged = 0;
    if (cairo_surface_status(pBefore) == CAIRO_STATUS_SUCCESS && cairo_surface_status(pAfter) == CAIRO_STATUS_SUCCESS) {
        const int nWidth = std::min(cairo_image_surface_get_width(pBefore), cairo_image_surface_get_width(pAfter));
        const int nHeight = std::min(cairo_image_surface_get_height(pBefore), cairo_image_surface_get_height(pAfter));
        for (int y = std::max(0, static_cast<int>(rc.top)); y < std::min(nHeight, static_cast<int>(rc.bottom)); ++y)
            for (int x = std::max(0, static_cast<int>(rc.left)); x < std::min(nWidth, static_cast<int>(rc.right)); ++x)
                nChanged += PixelAt(pBefore, x, y) != PixelAt(pAfter, x, y) ? 1 : 0;
    }
    cairo_surface_destroy(pBefore);
    cairo_surface_destroy(pAfter);
    return nChanged;
}

void CSearchProcessTest::ImportSongs(const std::vector<SProcessSong>& aSongs)
{
    const fs::path music = HomePath() / "music";
    fs::create_directories(music);
    for (size_t nSong = 0; nSong < aSongs.size(); ++nSong) {
        const std::string strTag = Id3v2TextFrame("TIT2", aSongs[nSong].strTitle) +
                                   Id3v2TextFrame("TPE1", aSongs[nSong].strArtist) + Id3v2TextFrame("TALB", "Album");
        // The temporary stream is closed at the end of this statement, so each file is complete on
        // disk before the import starts.
        std::ofstream(music / ("song" + std::to_string(nSong) + ".mp3"), std::ios::binary)
            << Id3v23Tag(strTag) + MpegFrames(2);
    }
    const pid_t nImport = StartProgram({"/SilentImport", music.string()});
    ASSERT_GT(nImport, 0);
    // A fatal assertion leaves only this helper; the calling test runs on unless it checks for the
    // failure itself.
    ASSERT_EQ(0, ProgramExitCode(nImport));
}

pid_t CSearchProcessTest::StartWithInput(SProgramStart& start)
{
    m_input = HomePath() / "desktop-input";
    // The pipe must exist before the program starts, since its path is handed over in the
    // environment. mkfifo fails on an existing path, so this works once per home folder.
    if (mkfifo(m_input.c_str(), 0600) != 0)
        return -1;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment.emplace_back("HALVORA_DESKTOP_INPUT", m_input.string());
    return StartProgram({}, start);
}

bool CSearchProcessTest::ShowAudioView(const SProgramStart& start, int nFiles)
{
    if (!WaitForScreenshot(start.screenshot))
        return false;
    auto mapLayout = ReadScreenshotLayout(start.screenshot);
    m_rcPlayer = mapLayout["Main Frame - Player"];
    const RECT rcTree = mapLayout["Main Frame - Tree"];
    const fs::path log = HomePath() / "data" / "Log.txt";
    bool bAudioShown = false;
    size_t nBeforeAudio = 0;
    for (const int y : TreeItemLines(start.screenshot, rcTree)) {
        // The mark is taken before the click, so a reload logged right after the click still
        // counts as new. The mark of the successful click is the one used below.
        nBeforeAudio = ProgramLogMark();
        bAudioShown = WriteInput(Click(rcTree.left + 30, y)) &&
                      WaitUntil([&] { return ReadTextFile(log).find("View info name: Audio") != std::string::npos; },
                                std::chrono::seconds(5));
        if (bAudioShown)
            break;
    }
    return bAudioShown &&
           WaitForProgramLogAfter(nBeforeAudio, "CFileViewListCtrl::ReloadFiles\t" + std::to_string(nFiles) + " files");
}

bool CSearchProcessTest::WriteInput(const std::string& strLines)
{
    return WriteProgramInput(m_input, strLines);
}

std::string CSearchProcessTest::Click(int x, int y)
{
    return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n';
}

std::string CSearchProcessTest::Type(const std::string& strText)
{
    std::string strTyping;
    for (const char ch : strText)
        strTyping += "type " + std::to_string(static_cast<int>(ch)) + '\n';
    return strTyping;
}

std::string CSearchProcessTest::Snapshot(const fs::path& png)
{
    return "snapshot " + png.string() + '\n';
}
