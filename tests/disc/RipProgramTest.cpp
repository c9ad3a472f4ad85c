// The built program as a user starts it, headless, with a folder of three tagged FLAC files
// standing as an audio CD: "/Rip" of that drive with the FLAC encoder chosen rips every track
// into the music folder as FLAC files whose samples equal the sources', and the library holds
// them with the CD tracks' tags.

#include <filesystem>
#include <string>
#include <vector>

#include "disc/FlacFixtures.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTrackFrames = 22050;

std::vector<FLAC__int32> TrackSamples(int nTrack)
{
    std::vector<FLAC__int32> samples(kTrackFrames * 2);
    for (int i = 0; i < kTrackFrames * 2; ++i)
        samples[static_cast<size_t>(i)] = (i * (31 + nTrack * 7) + nTrack * 1000) % 20000 - 10000;
    return samples;
}

class RipProgramTest : public CHalvoraTest {};

TEST_F(RipProgramTest, RipOfAFolderDiscWithTheFlacEncoderPutsLosslessTaggedFilesIntoTheLibrary)
{
    const fs::path disc = HomePath() / "disc";
    const fs::path music = HomePath() / "Music";
    fs::create_directories(disc);
    for (int nTrack = 1; nTrack <= 3; ++nTrack) {
        const std::string strNumber = std::to_string(nTrack);
        ASSERT_TRUE(WriteTestFlac(
            disc / ("0" + strNumber + ".flac"), TrackSamples(nTrack),
            {"TITLE=Song " + strNumber, "ARTIST=Rip Artist", "ALBUM=Rip Album", "TRACKNUMBER=" + strNumber}));
    }
    {
        CSettingsKey ripping;
        ASSERT_TRUE(ripping.Open(u"Ripping", kSettingsCreate));
        ASSERT_TRUE(ripping.WriteString(u"Encoder Name", u"FLAC"));
        CSettingsKey preferences;
        ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(
            preferences.WriteString(u"File Location - Recorded Location", CWString::FromUtf8(music.string() + "/")));
        ASSERT_TRUE(preferences.WriteInt(u"Ripping - Eject After Ripping", 0));
        ASSERT_TRUE(preferences.Flush());
    }
    CloseSettingsRegistry();

    SProgramStart start;
    start.aEnvironment = {{"HALVORA_FOLDER_DISC", disc.string()}};
    const pid_t nProgram = StartProgram({"/Rip", "/dev/halvora-folder-disc"}, start);
    ASSERT_GT(nProgram, 0);
    const bool bComplete = WaitForProgramLog("Rip complete");
    const bool bTagged = bComplete && WaitForProgramLog("MF_ARTIST=Rip Artist, MF_NAME=Song 3");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bComplete) << "the rip did not complete";
    EXPECT_TRUE(bTagged) << "the ripped records did not take the CD tracks' tags";

    std::vector<fs::path> ripped;
    if (fs::exists(music))
        for (const auto& entry : fs::recursive_directory_iterator(music))
            if (entry.path().extension() == ".flac")
                ripped.push_back(entry.path());
    ASSERT_EQ(ripped.size(), 3u);
    for (int nTrack = 1; nTrack <= 3; ++nTrack) {
        const std::string strName = "Rip Artist - Song " + std::to_string(nTrack) + ".flac";
        const auto it = std::find_if(ripped.begin(), ripped.end(),
                                     [&](const fs::path& path) { return path.filename() == strName; });
        ASSERT_NE(it, ripped.end()) << strName;
        EXPECT_EQ(it->parent_path(), music / "Rip Artist" / "Rip Album");
        EXPECT_TRUE(DecodeTestFlac(*it) == TrackSamples(nTrack)) << strName << ": samples differ from the source";
    }

    const fs::path exported = HomePath() / "library.xml";
    const pid_t nExport = StartProgram({"/ExportToXML", exported.string()});
    ASSERT_GT(nExport, 0);
    EXPECT_EQ(ProgramExitCode(nExport), 0);
    const std::string strLibrary = ReadTextFile(exported);
    for (int nTrack = 1; nTrack <= 3; ++nTrack)
        EXPECT_NE(strLibrary.find("Rip Artist - Song " + std::to_string(nTrack) + ".flac"), std::string::npos);
    EXPECT_NE(strLibrary.find("Rip Album"), std::string::npos);
}

} // namespace
