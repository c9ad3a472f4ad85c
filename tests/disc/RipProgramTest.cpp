// The built program as a user starts it, headless, with a folder of three tagged FLAC files
// standing as an audio CD and the FLAC encoder chosen: Rip clicked on the disc's view and the
// Rip page, or "/Rip" of that drive, rips every track into the music folder as FLAC files
// whose samples equal the sources', and the library holds them with the CD tracks' tags.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "disc/FlacFixtures.h"
#include "support/HalvoraTest.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// Frames in a track. Each frame takes two values in the sample vector, so a track has 44100
// values.
constexpr int kTrackFrames = 22050;

// Computes the samples of a track from its number alone, so the same call gives both the source
// written to the disc folder and the values the ripped file is compared with.
std::vector<FLAC__int32> TrackSamples(int nTrack)
{
    std::vector<FLAC__int32> samples(kTrackFrames * 2);
    // The step is 38, 45 or 52 for tracks 1 to 3 and the start is shifted by 1000 per track, so a
    // rip that swaps tracks fails the comparison. Track 1 starts at 1000 - 10000 = -9000, track 3
    // at -7000. The modulo keeps values within -10000 to 9999, which 16 bits hold, and the largest
    // product, 44099 x 52, stays far inside an int.
    for (int i = 0; i < kTrackFrames * 2; ++i)
        samples[static_cast<size_t>(i)] = (i * (31 + nTrack * 7) + nTrack * 1000) % 20000 - 10000;
    return samples;
}

// Shares the disc folder, the settings and the final checks between the two ways of starting a
// rip. ASSERT macros need a function returning void, so the two helpers that use them return
// nothing.
class RipProgramTest : public CHalvoraTest {
protected:
    // Three tagged FLAC files standing as a disc; FLAC chosen for ripping into HomePath()/Music.
    void PrepareDiscAndSettings()
    {
        fs::create_directories(Disc());
        for (int nTrack = 1; nTrack <= 3; ++nTrack) {
            const std::string strNumber = std::to_string(nTrack);
            // Track 1 becomes 01.flac with TITLE=Song 1 and TRACKNUMBER=1. The later checks build
            // their expected names from these tags, so a change here must be made there too.
            ASSERT_TRUE(WriteTestFlac(
                Disc() / ("0" + strNumber + ".flac"), TrackSamples(nTrack),
                {"TITLE=Song " + strNumber, "ARTIST=Rip Artist", "ALBUM=Rip Album", "TRACKNUMBER=" + strNumber}));
        }
        CSettingsKey ripping;
        ASSERT_TRUE(ripping.Open(u"Ripping", kSettingsCreate));
        ASSERT_TRUE(ripping.WriteString(u"Encoder Name", u"FLAC"));
        CSettingsKey preferences;
        ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
        // The folder is stored with a slash at its end, which fs::path does not add by itself.
        ASSERT_TRUE(
            preferences.WriteString(u"File Location - Recorded Location", CWString::FromUtf8(Music().string() + "/")));
        ASSERT_TRUE(preferences.WriteInt(u"Ripping - Eject After Ripping", 0));
        ASSERT_TRUE(preferences.Flush());
        // The settings are flushed and closed here, before either test starts the program, because
        // that separate process can take them only from what has been stored.
        CloseSettingsRegistry();
    }

    // The music folder holds the three tracks as FLACs equal to the sources, and the library
    // lists them with the album.
    void ExpectRippedIntoTheLibrary()
    {
        // Collects FLAC files at any depth. The exists() check comes first because the iterator
        // throws on a missing folder; without a music folder the list stays empty and the size
        // check below reports it.
        std::vector<fs::path> ripped;
        if (fs::exists(Music()))
            for (const auto& entry : fs::recursive_directory_iterator(Music()))
                if (entry.path().extension() == ".flac")
                    ripped.push_back(entry.path());
        // The count must be exact, so an additional FLAC file left in the music folder fails as
        // well as a missing one.
        ASSERT_EQ(ripped.size(), 3u);
        for (int nTrack = 1; nTrack <= 3; ++nTrack) {
            const std::string strName = "Rip Artist - Song " + std::to_string(nTrack) + ".flac";
            // Directory iteration has no fixed order, so each track is looked up by its file name.
            const auto it = std::find_if(ripped.begin(), ripped.end(),
                                         [&](const fs::path& path) { return path.filename() == strName; });
            ASSERT_NE(it, ripped.end()) << strName;
            EXPECT_EQ(it->parent_path(), Music() / "Rip Artist" / "Rip Album");
            // Comparing inside EXPECT_TRUE keeps the sample values out of a failure message; the
            // file name is printed instead.
            EXPECT_TRUE(DecodeTestFlac(*it) == TrackSamples(nTrack)) << strName << ": samples differ from the source";
        }
        const fs::path exported = HomePath() / "library.xml";
        // A second run of the program writes the library as XML. Both tests end the ripping
        // program before they call this helper, so the export shows what that run left stored.
        const pid_t nExport = StartProgram({"/ExportToXML", exported.string()});
        ASSERT_GT(nExport, 0);
        EXPECT_EQ(ProgramExitCode(nExport), 0);
        // The XML is searched as plain text for the file names and the album, so its element
        // layout does not matter here.
        const std::string strLibrary = ReadTextFile(exported);
        for (int nTrack = 1; nTrack <= 3; ++nTrack)
            EXPECT_NE(strLibrary.find("Rip Artist - Song " + std::to_string(nTrack) + ".flac"), std::string::npos);
        EXPECT_NE(strLibrary.find("Rip Album"), std::string::npos);
    }

    // The screen point the program last logged after the text ("... at X Y"); x -1 when none.
    POINT LoggedPoint(const std::string& strText) const
    {
        // The log is read afresh at each call, and rfind takes the last match, so a control logged
        // again at a new place gives its newest point.
        const std::string strLog = ReadTextFile(HomePath() / "data" / "Log.txt");
        const size_t nAt = strLog.rfind(strText);
        int x = -1, y = -1;
        // Both numbers must be read. For a line ending after "at 12", sscanf has set x to 12 but
        // returns 1, so x goes back to -1 and the caller goes on waiting.
        if (nAt != std::string::npos && std::sscanf(strLog.c_str() + nAt + strText.size(), "%d %d", &x, &y) != 2)
            x = -1;
        return POINT{x, y};
    }
    bool ClickLoggedPoint(const fs::path& input, const std::string& strText)
    {
        POINT pt{-1, -1};
        // The wait fills pt, and && runs the write only after the wait succeeded, so a click is
        // not sent with the -1 point. For a point 640 48 the line sent is "click 640 48".
        return WaitUntil([&] { return (pt = LoggedPoint(strText)).x >= 0; }) &&
               WriteProgramInput(input, "click " + std::to_string(pt.x) + ' ' + std::to_string(pt.y) + '\n');
    }

    fs::path Disc() const { return HomePath() / "disc"; }
    fs::path Music() const { return HomePath() / "Music"; }
};

TEST_F(RipProgramTest, RipClickedOnAFolderDiscPutsLosslessTaggedFlacsIntoTheLibrary)
{
    PrepareDiscAndSettings();
    const fs::path input = HomePath() / "desktop-input";
    // The pipe is made before the program starts, and its path is handed over in the environment
    // below. Mode 0600 limits it to the user running the test.
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_FOLDER_DISC", Disc().string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    // From here to EndProgram the steps are chained as bools instead of asserted. A failed step
    // skips those after it but still reaches EndProgram; an ASSERT in between would return and
    // leave the program running.
    const bool bListed = WaitForScreenshot(start.screenshot) && WaitForProgramLog(kShippedTopLevel);
    const RECT rcTree = bListed ? ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"] : RECT{};
    const bool bDiscShown = bListed && ClickFirstDevicePlace(input, rcTree) &&
                            WaitForProgramLog("CCDView::Initialize\t3 tracks on Disc");
    // The text ends in a blank because LoggedPoint reads the two numbers directly after it. The
    // Rip button is looked for only after this click was sent.
    const bool bStartPage = bDiscShown && ClickLoggedPoint(input, "Button 'Rip Tracks' at ");
    const bool bRipClicked = bStartPage && ClickLoggedPoint(input, "Rip button at ");
    const bool bComplete = bRipClicked && WaitForProgramLog("Rip complete");
    EXPECT_EQ(EndProgram(nProgram), 0);
    // The results are judged in the order of the steps, so the first message names the step that
    // failed.
    ASSERT_TRUE(bDiscShown) << "the disc's view did not show its tracks";
    ASSERT_TRUE(bRipClicked) << "no Rip Tracks header button or Rip page button to click";
    ASSERT_TRUE(bComplete) << "the rip did not complete";
    ExpectRippedIntoTheLibrary();
}

TEST_F(RipProgramTest, RipOfADriveFromTheCommandLineDoesTheSame)
{
    PrepareDiscAndSettings();
    SProgramStart start;
    start.aEnvironment = {{"HALVORA_FOLDER_DISC", Disc().string()}};
    // No input pipe and no screenshot are needed here: the command line names the drive, and the
    // environment names the folder that stands for it.
    const pid_t nProgram = StartProgram({"/Rip", "/dev/halvora-folder-disc"}, start);
    ASSERT_GT(nProgram, 0);
    const bool bComplete = WaitForProgramLog("Rip complete");
    // Waits for the tags of the third song to be logged before the program is ended. It is skipped
    // when the rip did not complete, and the ASSERT on bComplete then reports that cause first.
    const bool bTagged = bComplete && WaitForProgramLog("MF_ARTIST=Rip Artist, MF_NAME=Song 3");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bComplete) << "the rip did not complete";
    EXPECT_TRUE(bTagged) << "the ripped records did not take the CD tracks' tags";
    ExpectRippedIntoTheLibrary();
}

} // namespace
