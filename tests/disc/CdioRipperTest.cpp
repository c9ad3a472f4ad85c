// The libcdio-paranoia ripping control on a BIN/CUE image the test writes: the samples of the
// tracks read, with paranoia off and full, equal the image's, and the lengths are the TOC's.

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "disc/encode/EncoderPlugin.h"
#include "disc/FlacFixtures.h"
#include "disc/rip/AnalogRecorder.h"
#include "disc/rip/CdioRipper.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/window/MessagePump.h"

namespace fs = std::filesystem;

namespace {

// A CD audio sector holds 588 stereo frames of two 16-bit samples, 588 * 4 = 2352 bytes, and 75
// sectors make a second.
constexpr int kSectorBytes = 2352;
// 150 sectors are two seconds, so this has to agree with the INDEX 01 00:02:00 that SetUp() writes
// for track two.
constexpr int kTrackOneSectors = 150;
constexpr int kTrackTwoSectors = 100;

// Collects what the ripper tells into one string, so a single comparison checks the errors, their
// order and the end together. Progress stays out of the string because the number of its calls is
// not fixed by the tests.
class CRecordingControlCallback final : public IRipControlCallback {
public:
    void Error(int nCode, const CWString& strText) override
    {
        m_strEvents += "error " + std::to_string(nCode) + " " + strText.ToUtf8() + ";";
    }
    void EndRipping() override
    {
        // The text is added before the flag is raised, so a test released by m_nEnded already
        // finds "end;" in the string.
        m_strEvents += "end;";
        m_nEnded = 1;
    }
    void Progress(int nPercent) override { m_nLastPercent = nPercent; }
    void SecureRipRecord(int, int, int, long, long) override {}

    std::string m_strEvents;
    // An int because PumpMessagesUntil() is given its address and pumps until the value changes.
    int m_nEnded = 0;
    int m_nLastPercent = -1;
};

// Takes every block and answers true, so a recording into it can only end early for a reason on
// the recorder's side.
class CRecordedAudio final : public IRipAudioSink {
public:
    bool Write(const void* pData, size_t nBytes) override
    {
        m_strBytes.append(static_cast<const char*>(pData), nBytes);
        return true;
    }
    std::string m_strBytes;
};

class CdioRipperTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // Each sector starts 81 higher than the one before, modulo 256: 2352 * 7 + 1 = 16465,
        // which leaves 81. As 81 is odd, no two of the 250 sectors are alike, and a sector read
        // twice, left out or moved shows up in the comparison.
        for (int i = 0; i < (kTrackOneSectors + kTrackTwoSectors) * kSectorBytes; ++i)
            m_strImage += static_cast<char>((i * 7 + i / kSectorBytes) & 0xFF);
        // Both streams are temporaries that close at the end of their statement, so the files are
        // complete before a test opens them.
        std::ofstream(HomePath() / "disc.bin", std::ios::binary) << m_strImage;
        std::ofstream(HomePath() / "disc.cue")
            << "FILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
               "  TRACK 02 AUDIO\r\n    INDEX 01 00:02:00\r\n";
        // The ripper's events reach the callback while this window's messages are pumped, so the
        // window has to exist before a test starts reading.
        ASSERT_NE(CThreadNotificationWindow::EnsureCreated(), nullptr);
    }
    CWString Cue() const { return CWString::FromUtf8((HomePath() / "disc.cue").string()); }
    // The wave's samples after its 44-byte header.
    std::string WaveData(const fs::path& file) const { return ReadTextFile(file).substr(44); }

    std::string m_strImage;
};

TEST_F(CdioRipperTest, TracksOfAnImageAreReadSampleForSampleInBothModes)
{
    for (const int nMode : {4, 5}) {
        CRecordingControlCallback callback;
        CCdioRipper ripper(callback);
        ASSERT_EQ(ripper.SetReadMode(nMode), 0);
        ASSERT_EQ(ripper.OpenDrive(Cue()), 0);
        const fs::path wave = HomePath() / ("mode" + std::to_string(nMode) + ".wav");
        CWString strLengths;
        // The tracks are asked for against the disc's order: the lengths and the samples both have
        // to follow the request, not the TOC. The 0 only says that reading has started; the result
        // comes with the events.
        ASSERT_EQ(ripper.ReadTracks(u"2,1", CWString::FromUtf8(wave.string()), strLengths), 0);
        EXPECT_EQ(strLengths, u"100,150");
        EXPECT_EQ(PumpMessagesUntil(CThreadNotificationWindow::GetWindow(), &callback.m_nEnded), 1);
        EXPECT_EQ(callback.m_strEvents, "end;") << "mode " << nMode;
        EXPECT_EQ(callback.m_nLastPercent, 100);
        // Track two starts at byte 150 * 2352 = 352,800 of the image. The expected wave is the
        // 235,200 bytes from there on, then the 352,800 before.
        const size_t nSplit = static_cast<size_t>(kTrackOneSectors) * kSectorBytes;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing 588,000 bytes of binary,
        // which EXPECT_EQ would do.
        EXPECT_TRUE(WaveData(wave) == m_strImage.substr(nSplit) + m_strImage.substr(0, nSplit)) << "mode " << nMode;
    }
}

// Encoding on the fly: the control hands what it reads straight to the FLAC plug-in, which
// writes the output under its own extension, made unique beside an existing file; no wave is
// written and the file is whole when the end is told.
TEST_F(CdioRipperTest, ADirectEncoderWritesTheTracksSamplesIntoItsOwnFile)
{
    RegisterBuiltInEncoders();
    // Occupies the name the encoder would take first, which forces the " (1)" name; its text is
    // read again at the end to show it was not overwritten.
    std::ofstream(HomePath() / "song.flac") << "taken";
    CRecordingControlCallback callback;
    CCdioRipper ripper(callback);
    ASSERT_EQ(ripper.SetReadMode(5), 0);
    ASSERT_EQ(ripper.OpenDrive(Cue()), 0);
    const CWString strProposed = CWString::FromUtf8((HomePath() / "song").string());
    // Success is non-zero here, unlike SetReadMode(), OpenDrive() and ReadTracks(), where it is 0.
    ASSERT_NE(ripper.SetDirectEncoder(1, u"FLAC", strProposed, CWString(), false), 0);
    EXPECT_EQ(ripper.GetOutputFileName(), strProposed + u" (1).flac");
    CWString strLengths;
    ASSERT_EQ(ripper.ReadTracks(u"2", strProposed, strLengths), 0);
    EXPECT_EQ(PumpMessagesUntil(CThreadNotificationWindow::GetWindow(), &callback.m_nEnded), 1);
    EXPECT_EQ(callback.m_strEvents, "end;");
    // ReadTracks() was given the proposed name too, so a wave written beside the encoder would
    // appear under it.
    EXPECT_FALSE(fs::exists(HomePath() / "song"));
    const std::vector<FLAC__int32> samples = DecodeTestFlac(HomePath() / "song (1).flac");
    const std::string strTrack = m_strImage.substr(static_cast<size_t>(kTrackOneSectors) * kSectorBytes);
    // The decoded samples count both channels: 235,200 bytes give 117,600 of them.
    ASSERT_EQ(samples.size(), strTrack.size() / 2);
    bool bSame = true;
    // The image is little-endian: the low byte comes first and the cast to int16_t restores the
    // sign, so 00 80 becomes -32768. Without the uint8_t casts a negative char would fill the
    // upper bits and spoil the other byte.
    for (size_t i = 0; i < samples.size() && bSame; ++i)
        bSame = samples[i] == static_cast<int16_t>(uint8_t(strTrack[2 * i]) | uint8_t(strTrack[2 * i + 1]) << 8);
    EXPECT_TRUE(bSame);
    EXPECT_EQ(ReadTextFile(HomePath() / "song.flac"), "taken");
}

// An image cannot play to an audio output: an analog copy of it fails with the engine's text.
TEST_F(CdioRipperTest, AnAnalogCopyOfAnImageFailsToRecord)
{
    CRecordingControlCallback callback;
    CCdioRipper ripper(callback);
    ASSERT_EQ(ripper.SetReadMode(3), 0);
    ASSERT_EQ(ripper.OpenDrive(Cue()), 0);
    CWString strLengths;
    // Starting succeeds even here; the failure arrives later as an event, and the end is still
    // told after it, so the wait below finishes.
    ASSERT_EQ(ripper.ReadTracks(u"1", CWString::FromUtf8((HomePath() / "analog.wav").string()), strLengths), 0);
    EXPECT_EQ(PumpMessagesUntil(CThreadNotificationWindow::GetWindow(), &callback.m_nEnded), 1);
    EXPECT_EQ(callback.m_strEvents, "error 721 Failed recording sound.;end;");
}

// The recording side of an analog copy takes CD audio from a GStreamer source.
TEST_F(CdioRipperTest, TheAnalogRecorderWritesCdAudioFromItsSource)
{
    CRecordedAudio recorded;
    int64_t nLastProgress = 0;
    CAnalogRecorder recorder("audiotestsrc wave=sine");
    // 17,640 bytes are a tenth of a second of CD audio at 176,400 bytes a second. With the first
    // callback answering false throughout, the recording runs to exactly that length.
    EXPECT_TRUE(recorder.Record(
        recorded, 17640, [] { return false; }, [&](int64_t nDone) { nLastProgress = nDone; }));
    EXPECT_EQ(nLastProgress, 17640);
    EXPECT_EQ(recorded.m_strBytes.size(), 17640u);
    // An element GStreamer does not know makes Record() return false before a byte reaches the
    // sink.
    CRecordedAudio none;
    EXPECT_FALSE(CAnalogRecorder("nosuchsource")
                     .Record(
                         none, 100, [] { return false; }, [](int64_t) {}));
    EXPECT_TRUE(none.m_strBytes.empty());
}

TEST_F(CdioRipperTest, AMissingImageOrTrackIsRefused)
{
    CRecordingControlCallback callback;
    CCdioRipper ripper(callback);
    EXPECT_EQ(ripper.SetReadMode(2), kCDCopyBadMode);
    EXPECT_EQ(ripper.OpenDrive(CWString::FromUtf8((HomePath() / "none.cue").string())), kCDCopyNoDisc);
    CWString strLengths;
    // The failed OpenDrive() left no disc, so reading is refused with the same code; once the real
    // image is open, the track number is what gets refused.
    EXPECT_EQ(ripper.ReadTracks(u"1", u"/tmp/x.wav", strLengths), kCDCopyNoDisc);
    ASSERT_EQ(ripper.OpenDrive(Cue()), 0);
    EXPECT_EQ(ripper.ReadTracks(u"3", CWString::FromUtf8((HomePath() / "x.wav").string()), strLengths),
              kCDCopyInvalidTrack);
    EXPECT_TRUE(callback.m_strEvents.empty());
}

} // namespace

namespace {

// 600 and 731 lie just outside the codes with a text of their own, 601 and 730 are such codes, 696
// is a gap between them, and 641 and 670 share one text.
TEST(CDCopyErrorTextTest, CodesReadAsTheEnginesTexts)
{
    const struct {
        int nCode;
        const char16_t* pszText;
    } aCases[] = {{601, u"Failed to open Wave Device"},   {641, u"Failed to open stream."},
                  {670, u"Failed to open stream."},       {696, u"Unknown error = 696"},
                  {730, u"CD was unexpectedly ejected."}, {600, u"Unknown error = 600"},
                  {731, u"Unknown error = 731"}};
    for (const auto& test : aCases)
        EXPECT_EQ(GetCDCopyErrorText(test.nCode), test.pszText) << test.nCode;
}

} // namespace

namespace {

TEST(SecureStretchesTest, SectorsOfOneKindInARowMakeOneRecord)
{
    std::vector<std::array<int, 5>> aRecords;
    CSecureStretches stretches([&](int nType, int nRereads, int nSkipped, int nStart, int nCount) {
        aRecords.push_back({nType, nRereads, nSkipped, nStart, nCount});
    });
    // A sector without rereads, skips or the flag yields no record. Sectors 1 and 2 then form one
    // stretch whose rereads add up, 2 + 3 = 5.
    stretches.OnSector(0, 0, 0, false);
    stretches.OnSector(1, 2, 0, false);
    stretches.OnSector(2, 3, 0, false);
    // The flag makes this type 2, so the type 1 stretch ends although the sectors are adjacent.
    stretches.OnSector(3, 4, 0, true);
    stretches.OnSector(4, 0, 0, false);
    stretches.OnSector(5, 1, 1, false);
    // Same type as sector 5, but sector 6 was never given, so the gap starts a new record instead
    // of a count of 2.
    stretches.OnSector(7, 1, 2, false);
    // A stretch is only passed on when something ends it; without this call the one at sector 7
    // would be lost.
    stretches.Flush();
    EXPECT_EQ(aRecords,
              (std::vector<std::array<int, 5>>{{1, 5, 0, 1, 2}, {2, 4, 0, 3, 1}, {3, 1, 1, 5, 1}, {3, 1, 2, 7, 1}}));
}

} // namespace
