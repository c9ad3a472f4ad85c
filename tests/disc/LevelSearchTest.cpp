// The analog level tests: the copy test's probes and volume search against a simulated
// recorder whose statistics follow the volume, the 8 s shortest span, the loudest probe when
// nothing clips, no sound; the auto adjustment's steps and its judgement; the analog copy
// dialog running the whole test on a simulated disc; and the GStreamer recorder's statistics.

#include <chrono>
#include <thread>
#include <vector>

#include "disc/analog/AnalogVolumeDlgs.h"
#include "disc/analog/LevelSearch.h"
#include "disc/analog/RecorderControl.h"
#include "disc/lookup/CdManager.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/tools/MessageBox.h"

namespace level_search_test {

// What the sound card would record at a volume: louder with the volume, clipping above 72.
SLevelMeasurement AtVolume(int nVolume, int nLoudness = 80)
{
    SLevelMeasurement measurement;
    // At the default loudness a volume of 50 gives a level of 4000, and 72, the loudest without
    // clipping, gives 5760.
    measurement.nLevel = nVolume * nLoudness;
    // Clipping grows by 0.5 for each step above 72: 73 gives 0.5 and 100 gives 14.
    measurement.dClipping = nVolume > 72 ? (nVolume - 72) * 0.5 : 0.0;
    return measurement;
}

// What one search did: the positions it probed and the volumes it applied, each in call order,
// with the final volume and the result code.
struct SSearchRun {
    std::vector<int> anPositions;
    std::vector<int> anVolumes;
    int nVolume = 0;
    int nCode = -1;
};

// Runs the search against a sound function instead of a sound card. The two callbacks share
// nCurrent: the second stores the volume applied and the first measures at it, so a new volume is
// heard from the next probe on. Until the first change the probes hear the starting volume.
SSearchRun RunSearch(int nStartMs, int nEndMs, int nVolume,
                     const std::function<SLevelMeasurement(int nVolume, int nPosition)>& fnSound)
{
    SSearchRun run;
    int nCurrent = nVolume;
    CAnalogLevelSearch search(
        [&](int nPosition, SLevelMeasurement& measurement, int&) {
            // Positions are recorded before the measurement, and the probe reports success each
            // time, so these tests cover the search's decisions and not a failing recorder.
            run.anPositions.push_back(nPosition);
            measurement = fnSound(nCurrent, nPosition);
            return true;
        },
        [&](int nApplied) {
            nCurrent = nApplied;
            run.anVolumes.push_back(nApplied);
        });
    // Run takes this volume by reference: it goes in as the starting volume and comes back as the
    // one found.
    run.nVolume = nVolume;
    run.nCode = search.Run(nStartMs, nEndMs, run.nVolume);
    return run;
}

TEST(LevelSearchTest, TheSearchFindsTheLoudestVolumeWithoutClipping)
{
    const SSearchRun run = RunSearch(0, 68000, 50, [](int nVolume, int) { return AtVolume(nVolume); });
    EXPECT_EQ(run.nCode, kLevelTestOk);
    ASSERT_GE(run.anPositions.size(), 15u);
    EXPECT_EQ(run.anPositions[0], 4000);
    // The first pass makes fifteen probes 4000 ms apart, the last at 60000. Entries from index 15
    // on belong to the volume search that follows.
    EXPECT_EQ(run.anPositions[14], 4000 + 14 * 4000);
    // The two bounds hold the result from both sides: loud enough to reach the target, yet within
    // the clipping threshold. Checking one alone would accept a volume that is far too low or far
    // too high.
    EXPECT_GE(run.nVolume * 80, kLevelTarget) << run.nVolume;
    EXPECT_LE(AtVolume(run.nVolume).dClipping, kClippingThreshold) << run.nVolume;
    // Loud from the start: the search comes down until the clipping goes.
    const SSearchRun loud = RunSearch(0, 68000, 100, [](int nVolume, int) { return AtVolume(nVolume); });
    EXPECT_EQ(loud.nCode, kLevelTestOk);
    EXPECT_LE(AtVolume(loud.nVolume).dClipping, kClippingThreshold) << loud.nVolume;
}

TEST(LevelSearchTest, ShortDiscsLoudestProbesAndSilence)
{
    // The span is 8999 - 1000 = 7999 ms, one short of 8 s, so the search must refuse it before it
    // probes anything.
    const SSearchRun shortDisc = RunSearch(1000, 8999, 50, [](int nVolume, int) { return AtVolume(nVolume); });
    EXPECT_EQ(shortDisc.nCode, kLevelTestTooShort);
    EXPECT_TRUE(shortDisc.anPositions.empty()) << "nothing before the track is probed";
    EXPECT_EQ(VolumeTestResultText(kLevelTestTooShort), u"The selected track was too short to run a level test on.");
    EXPECT_EQ(VolumeTestResultText(42), u"Unrecognized volume testing error: 42");
    // Nothing clips anywhere: the search works on the loudest probe (the eighth).
    const SSearchRun quiet = RunSearch(0, 68000, 10, [](int nVolume, int nPosition) {
        SLevelMeasurement measurement;
        measurement.nLevel = nVolume * (nPosition == 32000 ? 60 : 20);
        return measurement;
    });
    // Without a sixteenth probe the loop below would check nothing and still pass.
    ASSERT_GT(quiet.anPositions.size(), 15u);
    for (size_t i = 15; i < quiet.anPositions.size(); ++i)
        EXPECT_EQ(quiet.anPositions[i], 32000);
    // With silence at each volume the search ends at 100, although it started at 50, and reports
    // that there was no sound.
    const SSearchRun silent = RunSearch(0, 68000, 50, [](int, int) { return SLevelMeasurement(); });
    EXPECT_EQ(silent.nCode, kLevelTestNoSound);
    EXPECT_EQ(silent.nVolume, 100);
}

TEST(LevelSearchTest, TheAutoAdjustmentClimbsThenHoldsAndJudges)
{
    std::vector<int> anApplied;
    CAutoVolumeAdjuster adjuster([&](int nVolume) { anApplied.push_back(nVolume); });
    SLevelMeasurement low;
    // The level stays at 100 whatever volume is applied, so the adjuster has a reason to climb
    // until it reaches the top.
    low.nLevel = 100;
    int nSteps = 0;
    // The limit of 50 ends the loop if the adjuster never finishes. The call that returns
    // something other than Continue is not counted in nSteps.
    while (adjuster.Step(low) == CAutoVolumeAdjuster::EStep::Continue && nSteps < 50)
        ++nSteps;
    // From the starting volume of 50 the steps are four of 10, then 5, 3, 1 and 1, so the climb
    // slows down near 100 and does not pass it.
    EXPECT_EQ(anApplied, (std::vector<int>{60, 70, 80, 90, 95, 98, 99, 100}));
    EXPECT_EQ(nSteps, 9) << "eight steps up, then one stable step before the second finishes";
    // Clipping of exactly 0.1 is no clipping; above it the volume comes down.
    CAutoVolumeAdjuster edge([](int) {});
    // The clipping comes first in these braces and the level second, here and in the cases below.
    SLevelMeasurement atThreshold{0.1, 6000};
    EXPECT_EQ(edge.Step(atThreshold), CAutoVolumeAdjuster::EStep::Continue);
    EXPECT_EQ(edge.GetVolume(), 50);
    EXPECT_EQ(edge.Step(SLevelMeasurement{0.5, 6000}), CAutoVolumeAdjuster::EStep::Continue);
    EXPECT_EQ(edge.GetVolume(), 40);
    struct SCase {
        SLevelMeasurement measurement;
        int nVolume;
        const char* szStart;
        int nEndFlag;
    };
    // The first two rows show that 2.0 still counts as high while 2.5 is extremely high. The next
    // two, both at full volume, separate a level too low to be sound (900) from one that is merely
    // weak (3000). Of these rows, the one without sound alone sets the end flag.
    const SCase kCases[] = {
        {{2.5, 6000}, 50, "The clipping distortion was extremely high.", 0},
        {{2.0, 6000}, 50, "The clipping distortion was high.", 0},
        {{0.0, 900}, 100, "No sound was detected.", 4},
        {{0.0, 3000}, 100, "The line level is very low.", 0},
        {{0.0, 6000}, 70, "", 0},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szStart);
        int nEndFlag = 0;
        const std::string strText = JudgeAutoVolume(c.measurement, c.nVolume, nEndFlag).ToUtf8();
        // rfind with position 0 can match at the very start only, which makes this a "begins with"
        // test. The rest of the text is left open.
        EXPECT_EQ(strText.rfind(c.szStart, 0), 0u) << strText;
        EXPECT_EQ(nEndFlag, c.nEndFlag);
    }
}

// A disc that plays each range for two polls; the recorder's statistics follow the mixer.
class CPlayingDisc final : public ICdManager {
public:
    int Open(const CWString&) override { return 0; }
    bool IsMediaPresent() override { return true; }
    bool IsAudioDisc() override { return true; }
    int GetTrackCount() override { return 1; }
    bool GetToc(SCdToc& toc) override
    {
        toc.anTrackStart = {0};
        toc.abAudio = {true};
        // A CD has 75 frames a second, so the single track lasts 68 s, the same 68000 ms that the
        // search tests use.
        toc.nLeadOut = 68 * 75;
        return true;
    }
    void Close() override {}
    int PlayRange(int nFromMs, int nToMs) override
    {
        // The length of the range is kept, not its position, since the dialog test checks how long
        // each piece plays.
        anRanges.push_back(nToMs - nFromMs);
        m_nPolls = 2;
        return 0;
    }
    // After PlayRange the count of 2 gives two polls that report playing, and the third reports 0.
    // Each new range sets the count again, and a disc that has not been played reports 0 at once.
    int GetPlayState() override { return m_nPolls-- > 0 ? c_nPlaying : 0; }

    std::vector<int> anRanges;

private:
    int m_nPolls = 0;
};

// Stands in for the sound card's mixer. It keeps the last CD input volume as a percentage, which
// CSimulatedRecorder reads to decide how loud the recording is.
class CFollowingMixer final : public IRecordingMixer {
public:
    bool SetCDInputVolume(int, int nValue) override
    {
        // Turns 0 to 65535 back into percent, rounding up to make good what a caller's division
        // cut off. For example 30 percent becomes 19660 when truncated; 19660 * 100 / 65535 gives
        // 29 with a remainder, and the added 1 restores 30.
        nVolume = nValue * 100 / 65535 + (nValue * 100 % 65535 != 0 ? 1 : 0);
        return true;
    }
    bool SetSourceVolume(int, int, int) override { return false; }
    int nVolume = 0;
};

// A recorder whose statistics are worked out afresh from the mixer's volume at each call, so a
// volume change shows in the next reading. It holds a reference, so the mixer must outlive it.
class CSimulatedRecorder final : public IRecorderControl {
public:
    explicit CSimulatedRecorder(const CFollowingMixer& mixer) : m_mixer(mixer) {}
    void SelectInputDevice(int) override {}
    SRecorderStatistics GetStatistics() override
    {
        const SLevelMeasurement measurement = AtVolume(m_mixer.nVolume);
        // The clipped samples are scaled to a total of 100000: clipping of 0.5 becomes 500
        // samples, which is 0.5 percent of them.
        return {100000, int(measurement.dClipping * 1000), 32000, measurement.nLevel, 0, 0};
    }
    void SetRecorderOptionA(int) override {}
    void SetRecorderOptionB(int, int, int) override {}
    CWString GetErrorText(int) override { return CWString(); }
    void StopRecording() override {}
    void StartRecording(int& nError) override { nError = 0; }

private:
    const CFollowingMixer& m_mixer;
};

class AnalogCopyVolumeDlgTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        SetRecordingMixer(&m_mixer);
        SetRecorderFactory([this] { return std::make_unique<CSimulatedRecorder>(m_mixer); });
    }
    void TearDown() override
    {
        // The factory captured this fixture and the mixer is its member, so both are unregistered
        // before the fixture goes away.
        SetRecorderFactory(nullptr);
        SetRecordingMixer(nullptr);
        DetachUiThread();
        CHalvoraTest::TearDown();
    }

    CFollowingMixer m_mixer;
};

TEST_F(AnalogCopyVolumeDlgTest, StartTestPlaysFourSecondPiecesAndOKKeepsTheVolumeFound)
{
    CPlayingDisc disc;
    // DoModal does not return until the dialog closes, so the clicks are queued beforehand and run
    // inside the dialog's own message loop. SendMessageW returns once a click has been handled, so
    // OK is pressed after the Start handler is done.
    ASSERT_TRUE(PostToUiThread([] {
        const HWND hDialog = ::FindWindowW(nullptr, u"Analog CD Rip (Copy) Volume Setting");
        ASSERT_NE(hDialog, nullptr);
        ::SendMessageW(::GetDlgItem(hDialog, kAnalogStartId), BM_CLICK, 0, 0);
        ::SendMessageW(::GetDlgItem(hDialog, IDOK), BM_CLICK, 0, 0);
    }));
    CAnalogCopyVolumeDlg dialog(disc);
    // CPlayingDisc ignores the name passed to Open, so no such drive has to exist.
    dialog.SetDrive(u"/dev/sr7");
    dialog.m_nVolume = 30;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_nErrorCode, kLevelTestOk);
    // The dialog has to go through at least the same fifteen probes as the bare search, here as
    // ranges played from the disc.
    ASSERT_GE(disc.anRanges.size(), 15u);
    EXPECT_EQ(disc.anRanges[0], 4000);
    EXPECT_GE(dialog.m_nVolume * 80, kLevelTarget) << dialog.m_nVolume;
    EXPECT_LE(AtVolume(dialog.m_nVolume).dClipping, kClippingThreshold) << dialog.m_nVolume;
}

TEST(GstRecorderTest, TheCaptureSourcesSamplesAreCounted)
{
    // audiotestsrc sends 1024 samples in a buffer by default, so 20 buffers make the 20 * 1024
    // samples awaited below. A square wave stays at plus or minus its peak, so its average level
    // equals the peak: 0.5 * 32767 is about 16383.
    CGstRecorder recorder(u"audiotestsrc num-buffers=20 volume=0.5 wave=square");
    int nError = -1;
    recorder.StartRecording(nError);
    ASSERT_EQ(nError, 0);
    SRecorderStatistics stats{};
    // A source that stalls ends the wait after 20 s with a failed expectation instead of hanging
    // the run. The steady clock is not moved by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Each pass replaces the whole snapshot, so the values checked after the loop belong to one
    // reading, taken before the recorder is stopped.
    while ((stats = recorder.GetStatistics())[0] < 20 * 1024 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    recorder.StopRecording();
    EXPECT_GE(stats[0], 20 * 1024);
    EXPECT_EQ(stats[1], 0) << "half volume never clips";
    EXPECT_NEAR(stats[3], 16383, 200) << "a square wave at half volume";
}

} // namespace level_search_test
