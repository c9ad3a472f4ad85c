// The built program as a user starts it, headless, with a BIN/CUE image whose tracks are 4 and
// 5 standing as an audio CD, named by a loopback Kordex server: "/Rip" of the drive, with and
// without "Ripping - Eject After Ripping" and in normal and secure mode, shows the disc's view
// and rips both tracks into FLAC files that hold the image's samples, numbered 4 and 5, puts
// them in the library and leaves the image in place; the program then ends on SIGTERM, a secure rip keeping its log.
// "/Play" of a track file of the drive plays the image's samples of that track.

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "disc/FlacFixtures.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/log/DebugLog.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace image_rip_program {

// One audio sector: 588 stereo frames of 4 bytes, or 1/75 of a second.
constexpr int kSectorBytes = 2352;
// Two seconds, or 352,800 bytes per track. It must agree with the start of track 5 in the cue
// sheet that WriteImage() writes.
constexpr int kTrackSectors = 150;
constexpr const char* kDrive = "/dev/halvora-cd-image";

// Holds one Matches element for each track, in the disc's order. The titles and positions carry
// the numbers 4 and 5, from which the test later builds the file names.
std::string KordexAnswer()
{
    std::string strAnswer = "<Kordex version=\"1.0\">";
    for (int nTrack : {4, 5})
        strAnswer += "<Matches><Track><Title>Song " + std::to_string(nTrack) +
                     "</Title><Artist>Image Band</Artist><Album>Image Album</Album><Genre>Rock</Genre>"
                     "<Year>2001</Year><Position>" +
                     std::to_string(nTrack) + "</Position></Track></Matches>";
    return strAnswer + "</Kordex>";
}

struct SRipCase {
    // Names the case's music folder and its export file too, so one case cannot pass on the files
    // of another.
    const char* pszName;
    int nEject;
    // "CD Reader" copy mode: 0 normal, 1 secure.
    int nCopyMode;
};

class ImageRipProgramTest : public CHalvoraTest {
protected:
    void WriteImage()
    {
        // The added sector number makes each sector start 17 higher than the one before, modulo
        // 256. Sector 0 starts with 0, sector 1 with 17 and track 5's first sector, number 150,
        // with 246, so a rip that is off by a sector or takes the wrong track shows up.
        for (int i = 0; i < 2 * kTrackSectors * kSectorBytes; ++i)
            m_strImage += static_cast<char>((i * 11 + i / kSectorBytes) & 0xFF);
        std::ofstream(HomePath() / "disc.bin", std::ios::binary) << m_strImage;
        // The times are minutes, seconds and sectors, with 75 sectors to a second: 00:02:00 is
        // sector 150, byte 352,800 of the image, where the second track begins.
        std::ofstream(HomePath() / "disc.cue")
            << "FILE \"disc.bin\" BINARY\r\n  TRACK 04 AUDIO\r\n    INDEX 01 00:00:00\r\n"
               "  TRACK 05 AUDIO\r\n    INDEX 01 00:02:00\r\n";
    }
    // Writes what the program will read at its start. Each case calls it again and overwrites the
    // values of the one before.
    void SetRipping(const SRipCase& ripCase)
    {
        CSettingsKey ripping;
        ASSERT_TRUE(ripping.Open(u"Ripping", kSettingsCreate));
        ASSERT_TRUE(ripping.WriteString(u"Encoder Name", u"FLAC"));
        CSettingsKey preferences;
        ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(preferences.WriteString(u"File Location - Recorded Location",
                                            CWString::FromUtf8(Music(ripCase).string() + "/")));
        ASSERT_TRUE(preferences.WriteInt(u"Ripping - Eject After Ripping", ripCase.nEject));
        // No log of its own: the secure rip's report, not opened as the program ends, leaves it.
        ASSERT_TRUE(preferences.WriteInt(u"Ripping - Auto Create Secure Mode Log File", 0));
        CSettingsKey readers;
        ASSERT_TRUE(readers.Open(u"CD Reader", kSettingsCreate));
        ASSERT_TRUE(readers.WriteString(u"LastCDROMType-" + CWString::FromUtf8(kDrive),
                                        CWString::FormatNew(u"0,%d,Image,0,0,0", ripCase.nCopyMode)));
        CSettingsKey kordex;
        ASSERT_TRUE(kordex.Open(u"Kordex", kSettingsCreate));
        // The setting wants host and port alone, so the seven characters of the scheme and the
        // final slash are cut off.
        const std::string strUrl = m_server.Url("/");
        ASSERT_TRUE(kordex.WriteString(u"Host", CWString::FromUtf8(strUrl.substr(7, strUrl.size() - 8))));
        // The program is a separate process. The settings must be flushed and closed here before
        // it starts, or it might not see them.
        ASSERT_TRUE(kordex.Flush());
        CloseSettingsRegistry();
    }
    fs::path Music(const SRipCase& ripCase) const { return HomePath() / "Music" / ripCase.pszName; }
    // The image's samples of a track, as 16-bit stereo frames.
    std::vector<FLAC__int32> ImageSamples(int nIndex) const
    {
        std::vector<FLAC__int32> samples;
        // The index counts from 0, so index 1 is the track numbered 5 and starts at byte 352,800.
        const size_t nStart = static_cast<size_t>(nIndex) * kTrackSectors * kSectorBytes;
        // The low byte comes first. Both bytes go through uint8_t, since a negative char would
        // fill the upper bits with ones; the final cast restores the sample's sign. The image's
        // first bytes 0 and 11 give 11 * 256 = 2816.
        for (size_t i = nStart; i < nStart + kTrackSectors * kSectorBytes; i += 2)
            samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(m_strImage[i]) |
                                                   static_cast<uint8_t>(m_strImage[i + 1]) << 8));
        return samples;
    }

    std::string m_strImage;
    CHttpTestServer m_server;
};

TEST_F(ImageRipProgramTest, AnImageStartingAtTrackFourRipsIntoTheLibraryWithEveryEjectSetting)
{
    // Written once for the three cases. Each of them checks afterwards that the file still holds
    // these bytes.
    WriteImage();
    m_server.SetAnswer("/cgi-bin/TrackLookup.cgi", KordexAnswer(), "Content-Type: text/xml\r\n");
    const SRipCase aCases[] = {{"kept", 0, 0}, {"ejected", 1, 0}, {"secure", 1, 1}};
    for (const SRipCase& ripCase : aCases) {
        SCOPED_TRACE(ripCase.pszName);
        SetRipping(ripCase);
        SProgramStart start;
        start.aEnvironment = {{"HALVORA_CD_IMAGE", (HomePath() / "disc.cue").string()}};
        // Taken before the start, so the waits below do not accept a line that an earlier case
        // left in the log.
        const size_t nMark = ProgramLogMark();
        const pid_t nProgram = StartProgram({"/Rip", kDrive}, start);
        ASSERT_GT(nProgram, 0);
        const bool bComplete = WaitForProgramLogAfter(nMark, "Rip complete");
        // Waits for the last track's record, and only if the rip completed, so a failed rip does
        // not cost a second wait.
        const bool bImported = bComplete && WaitForProgramLogAfter(nMark, "MF_ARTIST=Image Band, MF_NAME=Song 5");
        // The program is ended before the first ASSERT on the rip's outcome, so a failing case
        // does not leave it running.
        EXPECT_EQ(EndProgram(nProgram), 0) << "the program did not end cleanly after the rip";
        EXPECT_TRUE(std::regex_search(ReadTextFile(GetLogFilePath().ToUtf8()),
                                      std::regex(std::string("View info name: [^\n]*\\(") + kDrive + "\\)")))
            << "the disc's view did not come up for its rip";
        ASSERT_TRUE(bComplete);
        EXPECT_TRUE(bImported) << "the ripped records did not reach the library";
        EXPECT_EQ(ReadTextFile(HomePath() / "disc.bin"), m_strImage) << "the image was touched";
        const fs::path album = Music(ripCase) / "Image Band" / "Image Album";
        for (int nIndex = 0; nIndex < 2; ++nIndex) {
            const fs::path file = album / ("Image Band - Song " + std::to_string(nIndex + 4) + ".flac");
            ASSERT_TRUE(fs::exists(file)) << file;
            const std::vector<FLAC__int32> ripped = DecodeTestFlac(file);
            const std::vector<FLAC__int32> expected = ImageSamples(nIndex);
            // Finds the first sample that differs, for the message alone; the comparison below
            // decides, and it also covers a difference in length.
            size_t nDiffer = 0;
            while (nDiffer < ripped.size() && nDiffer < expected.size() && ripped[nDiffer] == expected[nDiffer])
                ++nDiffer;
            EXPECT_TRUE(ripped == expected)
                << file << ": " << ripped.size() << " samples, the image's " << expected.size()
                << ", first differing at " << nDiffer << " (" << (ripped.empty() ? 0 : ripped[0]) << " "
                << (ripped.size() > 1 ? ripped[1] : 0) << " vs " << expected[0] << " " << expected[1] << ")";
        }
        if (ripCase.nCopyMode == 1)
            EXPECT_TRUE(fs::exists(album / "VXSecureRip.log")) << "the secure rip kept no log";
        // A second run of the program exports the library after the first has ended, so the tracks
        // are found only if they were saved to disk.
        const fs::path exported = HomePath() / (std::string(ripCase.pszName) + ".xml");
        const pid_t nExport = StartProgram({"/ExportToXML", exported.string()});
        ASSERT_GT(nExport, 0);
        EXPECT_EQ(ProgramExitCode(nExport), 0);
        const std::string strLibrary = ReadTextFile(exported);
        for (int nTrack : {4, 5})
            EXPECT_NE(strLibrary.find((Music(ripCase) / "Image Band" / "Image Album" /
                                       ("Image Band - Song " + std::to_string(nTrack) + ".flac"))
                                          .string()),
                      std::string::npos)
                << strLibrary;
    }
}

TEST_F(ImageRipProgramTest, ATrackFileOfTheImagesDrivePlaysTheTracksSamples)
{
    WriteImage();
    const fs::path output = HomePath() / "out.wav";
    {
        CSettingsKey engine;
        // Sends the sound to a wave file, where it can be compared byte for byte, and closes the
        // settings before the program starts.
        ASSERT_TRUE(engine.Open(u"Playback Engine", kSettingsCreate));
        ASSERT_TRUE(engine.WriteString(u"Audio Output", u"wav"));
        ASSERT_TRUE(engine.WriteString(u"Audio Output File", CWString::FromUtf8(output.string())));
        ASSERT_TRUE(engine.Flush());
        CloseSettingsRegistry();
    }
    SProgramStart start;
    start.aEnvironment = {{"HALVORA_CD_IMAGE", (HomePath() / "disc.cue").string()}};
    const pid_t nProgram = StartProgram({"/Play", std::string(kDrive) + "/Track05.cda"}, start);
    ASSERT_GT(nProgram, 0);
    // Track 5 is the second half of the image, from byte 352,800 to the end.
    const std::string strTrack = m_strImage.substr(kTrackSectors * kSectorBytes);
    std::string strPlayed;
    // The file grows while the track plays, so it is read again until it holds the 44 bytes of
    // header and the whole track.
    const bool bPlayed = WaitUntil([&] {
        strPlayed = fs::exists(output) ? ReadTextFile(output) : std::string();
        return strPlayed.size() >= 44 + strTrack.size();
    });
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bPlayed) << "the track did not play: " << strPlayed.size() << " bytes written";
    // Compares everything after the header, so silence or repeated sound before or after the track
    // fails too.
    EXPECT_TRUE(strPlayed.substr(44) == strTrack)
        << strPlayed.size() - 44 << " bytes of sound, the track's " << strTrack.size();
}

} // namespace image_rip_program
