// The built program as a timer recording starts it: "/StartRecord" with an artist and an album
// records the simulated capture device (a tone, two seconds of silence, a tone) as two tracks;
// a second start with "/StopRecord" ends the recording, the tracks are moved to their rule
// paths and added to the library, and the first program ends by itself.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// Generates a wave file for the simulated capture device, runs the built program on it and judges
// the recording from the program log, the exit codes and the files on disk. The settings are
// written and closed before the first start, because the program runs as a separate process. The
// first process records until a second one, started with the stop command, makes it finish. The
// outcome of each wait is kept in a variable and asserted after both processes have been dealt
// with, so a failed step does not leave the recorder running.
void Put(std::ofstream& out, uint32_t nValue, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        out.put(char((nValue >> (8 * i)) & 0xFF));
}

// 44.1 kHz 16-bit stereo: each piece is (seconds, tone on).
void WriteCaptureWave(const fs::path& path, std::initializer_list<std::pair<double, bool>> aPieces)
{
    // Each piece is cut to whole frames in the same way as in the writing loop below, so the
    // header sizes match the data. The test's pieces give 66150 + 88200 + 66150 = 220500 frames.
    uint32_t nFrames = 0;
    for (const auto& piece : aPieces)
        nFrames += uint32_t(piece.first * 44100);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36. With 220500 frames of 4 bytes it is 882036.
    Put(out, 36 + nFrames * 4, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, 2, 2);
    Put(out, 44100, 4);
    Put(out, 44100 * 4, 4);
    Put(out, 4, 2);
    Put(out, 16, 2);
    out.write("data", 4);
    Put(out, nFrames * 4, 4);
    for (const auto& piece : aPieces) {
        const uint32_t nCount = uint32_t(piece.first * 44100);
        for (uint32_t i = 0; i < nCount; ++i) {
            const auto nValue = int16_t(piece.second ? 12000 * std::sin(2 * M_PI * 440 * i / 44100.0) : 0);
            // The same value goes to the left and the right channel, which makes the 4 bytes per
            // frame counted in the header.
            Put(out, uint16_t(nValue), 2);
            Put(out, uint16_t(nValue), 2);
        }
    }
}

class TimerRecordingProcessTest : public CHalvoraTest {
protected:
    void WriteSettings()
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"File Location - Recorded Location",
                                    CWString::FromUtf8((HomePath() / "Recorded").string())));
        ASSERT_TRUE(
            key.WriteString(u"File Location - Temp Location", CWString::FromUtf8((HomePath() / "Temp").string())));
        ASSERT_TRUE(key.WriteString(u"File Location - Audio Directory Rule", u"[Artist]\\[Album]"));
        ASSERT_TRUE(key.WriteString(u"File Location - Audio Name Rule", u"[Artist] - [Name]"));
        // The gap limit of 1000 ms lies below the two seconds of silence, so the recording is
        // split there. The track limit of 500 ms lies below the 1.5 seconds of each tone, so
        // neither is too short to keep.
        ASSERT_TRUE(key.WriteInt(u"Recorder - Minimum Gap MS", 1000));
        ASSERT_TRUE(key.WriteInt(u"Recorder - Minimum Track MS", 500));
        key.Close();
        CSettingsKey recording;
        ASSERT_TRUE(recording.Open(u"Recording", kSettingsCreate));
        ASSERT_TRUE(recording.WriteString(u"Encoder Name", u"Uncompressed WAV Output"));
        recording.Close();
        CloseSettingsRegistry();
    }
};

} // namespace

TEST_F(TimerRecordingProcessTest, StartRecordRecordsTwoTracksUntilStopRecordEndsIt)
{
    WriteSettings();
    const fs::path capture = HomePath() / "capture.wav";
    WriteCaptureWave(capture, {{1.5, true}, {2.0, false}, {1.5, true}});
    SProgramStart start;
    start.aEnvironment = {{"HALVORA_CAPTURE_FILE", capture.string()}};
    const pid_t nRecorder = StartProgram({"/StartRecord", "/art:\"A\"", "/alb:\"B\""}, start);
    ASSERT_GT(nRecorder, 0);
    // Each wait runs only if the one before it succeeded, so an early failure does not cost the
    // time limit of the later waits too.
    const bool bFirst = WaitForProgramLog("CrecorderDlg::OnTrackStarted\tTrack 1: 01 - A - B.wav");
    const bool bSecond = bFirst && WaitForProgramLog("CrecorderDlg::OnTrackStarted\tTrack 2: 02 - A - B.wav");
    // The second tone plays on until most of it is in the track's wave file.
    const fs::path secondWave = HomePath() / "Temp" / "02 - A - B.wav";
    const bool bSecondTone = bSecond && WaitUntil([&] {
                                 std::error_code error;
                                 // The size asked for is 211680 bytes, 1.2 of the 1.5 seconds. The
                                 // error test is needed because file_size returns the largest
                                 // possible number on failure, which would pass the comparison
                                 // while the file does not exist yet.
                                 return fs::file_size(secondWave, error) >= uintmax_t(44100 * 4 * 6 / 5) && !error;
                             });
    const pid_t nStopper = bSecondTone ? StartProgram({"/StopRecord"}) : -1;
    const int nStopperExit = nStopper > 0 ? ProgramExitCode(nStopper) : -1;
    const bool bAdded = nStopper > 0 && WaitForProgramLog("Track 2 \"02 - B\" by A on B");
    const int nRecorderExit = ProgramExitCode(nRecorder);
    // A result other than 0 may mean that the recorder is still running, so it is ended here,
    // before the assertions can leave the test.
    if (nRecorderExit != 0)
        (void)EndProgram(nRecorder);
    ASSERT_TRUE(bFirst) << "the recording did not start its first track";
    ASSERT_TRUE(bSecond) << "the gap did not split the recording";
    ASSERT_TRUE(bSecondTone) << "the second track did not grow";
    EXPECT_EQ(0, nStopperExit) << "the second start did not hand over its command line";
    EXPECT_TRUE(bAdded) << "the second track did not reach the library";
    EXPECT_EQ(0, nRecorderExit) << "the recording program did not end by itself";
    // One second is enough here, as the wait for the second track's entry has already taken place.
    EXPECT_TRUE(WaitForProgramLog("Track 1 \"01 - B\" by A on B", std::chrono::seconds(1)))
        << "the first track is not in the library";
    for (const char* pszName : {"01 - A - B.wav", "02 - A - B.wav"}) {
        const fs::path track = HomePath() / "Recorded" / "A" / "B" / pszName;
        EXPECT_TRUE(fs::exists(track)) << track;
        // The lower bound is the 44-byte header and one full second, 176444 bytes, which leaves
        // room for some of the 1.5 seconds to be trimmed. The exists check is repeated because
        // file_size without an error code throws for a missing file.
        EXPECT_GE(fs::exists(track) ? fs::file_size(track) : 0, uintmax_t(44 + 44100 * 4)) << "a tone of 1.5 s";
    }
    EXPECT_TRUE(fs::is_empty(HomePath() / "Temp")) << "the wave files were moved, not copied";
}
