// A title too long for the player bar's display, as a user meets it: it stands still while the
// pointer is elsewhere, scrolls while the pointer rests on it, and once the pointer has left it
// finishes the pass it is in and comes back to rest at its start.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "DesktopTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// About a minute and a half of sound.
constexpr int kLongSongFrames = 3500;
// The title line of the standard player bar's display, from the main window's top left corner
// (short of the analysers at its ends), and the title's colour.
constexpr RECT kTitleLine{232, 35, 915, 53};
constexpr uint32_t kTitleColour = 0xE8EEF4;
// A pass of a text W pixels wide lasts W x 25 + 1000 ms: the wait for one to end.
constexpr auto kPassPatience = std::chrono::seconds(60);

class DesktopTextScrollTest : public CDesktopTest {
protected:
    // The title's pixels, row by row.
    static std::vector<uint32_t> Band(const SScreenImage& screen, const RECT& rc)
    {
        std::vector<uint32_t> an;
        for (int y = int(rc.top); y < int(rc.bottom); ++y)
            for (int x = int(rc.left); x < int(rc.right); ++x)
                an.push_back(screen.At(x, y) & 0xFFFFFF);
        return an;
    }
};

} // namespace

TEST_F(DesktopTextScrollTest, ALongTitleScrollsUnderThePointerAndComesBackToRestAfterItLeaves)
{
    const std::string strTitle = "A Remarkably Long Song Title That Runs On Well Past The Edge Of The Player "
                                 "Display So That It Has To Scroll To Be Read Whole";
    const fs::path album = HomePath() / "music" / "Long";
    fs::create_directories(album);
    const fs::path song = album / "Long.mp3";
    std::ofstream(song, std::ios::binary)
        << Id3v23Tag(Id3v2TextFrame("TIT2", strTitle) + Id3v2TextFrame("TPE1", "Scroll Artist") +
                     Id3v2TextFrame("TALB", "Long"))
        << MpegFrames(kLongSongFrames);
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", album.parent_path().string()})));
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Playback Engine", key, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Audio Output", u"fakesink"));
    }
    CloseSettingsRegistry();
    ASSERT_TRUE(StartOnDesktop());
    const POINT ptAway = PointIn("Main Frame - Tree", POINT{60, 200});
    Desktop().MovePointer(ptAway.x, ptAway.y);
    size_t nMark = ProgramLogMark();
    EXPECT_EQ(0, ProgramExitCode(StartProgram({"/Play", song.string()})));
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Play succeeded")) << "the song did not start";

    // The title line shows the title, which is wider than the line.
    const RECT rcTitle{MainWindow().left + kTitleLine.left, MainWindow().top + kTitleLine.top,
                       MainWindow().left + kTitleLine.right, MainWindow().top + kTitleLine.bottom};
    ASSERT_TRUE(WaitForScreen("title", [&](const SScreenImage& screen) {
        // Near enough for the glyphs' cores.
        const RECT rcText = ColourBox(screen, rcTitle, kTitleColour, 6);
        return rcText.right - rcText.left > (rcTitle.right - rcTitle.left) * 9 / 10;
    })) << "the player bar shows no long title";
    const std::vector<uint32_t> anRest = Band(Desktop().Capture(), rcTitle);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(anRest, Band(Desktop().Capture(), rcTitle)) << "the title moved with the pointer elsewhere";

    // Resting on the title, the pointer sets it moving, and it goes on moving.
    const POINT ptTitle{(rcTitle.left + rcTitle.right) / 2, (rcTitle.top + rcTitle.bottom) / 2};
    // A hand's move onto it: a few steps in quick succession.
    for (int i = 5; i >= 0; --i)
        Desktop().MovePointer(ptTitle.x - 3 * i, ptTitle.y);
    std::vector<uint32_t> anMoved;
    ASSERT_TRUE(WaitForScreen("scrolling", [&](const SScreenImage& screen) {
        anMoved = Band(screen, rcTitle);
        return anMoved != anRest;
    })) << "the title did not scroll under the pointer";
    EXPECT_TRUE(WaitForScreen("still-scrolling", [&](const SScreenImage& screen) {
        return Band(screen, rcTitle) != anMoved;
    })) << "the title stopped while the pointer stayed on it";

    // Away again, the pass ends and the title rests at its start.
    Desktop().MovePointer(ptAway.x, ptAway.y);
    EXPECT_TRUE(WaitForScreen(
        "at-rest", [&](const SScreenImage& screen) { return Band(screen, rcTitle) == anRest; }, kPassPatience))
        << "the title did not come back to its start after the pointer left";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(anRest, Band(Desktop().Capture(), rcTitle)) << "the title went on moving after its pass";
}
