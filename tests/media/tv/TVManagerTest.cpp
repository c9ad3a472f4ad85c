// The TV manager over a simulated tuner with a scripted control: the tuners found, the wake
// delay of the next recording, and the recording manager's pass that starts a due recording
// on the right tuner and stops it when its action ends, its rule goes or the disk fills, and
// its daily guide load.

#include "media/tv/TVManager.h"

#include <filesystem>
#include <fstream>

#include "core/Clock.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/GuideLoadTask.h"
#include "media/tv/ProgramActions.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "media/tv/TVTestSupport.h"
#include "system/settings/SettingsKey.h"

namespace {

// Puts the real device and recording managers over fake hardware: enumerators that report no tuner
// or two simulated ones, scripted controls, a clock set by hand and a disk whose free space comes
// from globals. A test schedules a programme, moves the clock or the disk figures, calls Process
// once and reads the state of the players, so each pass is driven explicitly. After a jump to a
// time when a recording is due, the action list is marked stale before that pass. CNoTuners serves
// the tests that need no tuner and counts the digital searches made.
class CNoTuners final : public ITunerEnumerator {
public:
    std::vector<STunerDevice> EnumerateDigital() override
    {
        ++m_nAsked;
        return {};
    }
    std::vector<STunerDevice> EnumerateAnalog() override { return {}; }
    int m_nAsked = 0;
};

// Two digital tuners whose controls the test scripts.
class CTwoTuners final : public ITunerEnumerator {
public:
    std::vector<STunerDevice> EnumerateDigital() override
    {
        return {{u"First Tuner", u"simulated/dvb/adapter0/frontend0", true, u"/nowhere.ts", eInputDVBT},
                {u"Second Tuner", u"simulated/dvb/adapter1/frontend0", true, u"/nowhere.ts", eInputDVBT}};
    }
    std::vector<STunerDevice> EnumerateAnalog() override { return {}; }
};

// Unsigned 64-bit, because figures such as 1000 GB do not fit in 32 bits.
constexpr uint64_t kGB = 1024ULL * 1024 * 1024;
// Globals, so that a test can change the disk between two passes while the reader stays installed.
uint64_t g_nFree = 0;
uint64_t g_nTotal = 0;

// Ignores the folder asked about and always succeeds, so every path appears to lie on the same
// disk.
bool ReadFakeDiskSpace(const CWString&, uint64_t& nFree, uint64_t& nTotal)
{
    nFree = g_nFree;
    nTotal = g_nTotal;
    return true;
}

// Replaces the control factory and the disk reader for each test and puts the defaults back
// afterwards, since both are set outside the fixture and would otherwise reach later tests.
class TVManagerTest : public CTVLibraryTest {
protected:
    void SetUp() override
    {
        CTVLibraryTest::SetUp();
        SetTVControlFactory(MakeScriptedControl);
        // Two minutes before the 20:00 programme that the tests schedule, so that nothing is due
        // until a test moves the clock.
        SetLocalNow(2026, 12, 17, 19, 58, 0);
        ASSERT_TRUE(AddTVChannel(u"DTV 7 (7-1)", u"Seven", u"DVB-T"));
        m_pChannel = FindTVChannelRecord(u"DTV 7 (7-1)", u"DVB-T");
        // Half the disk is free, far above the 4 GB limit that applies to 1000 GB, so only a test
        // that changes these figures meets the low-space rule.
        g_nFree = 500 * kGB;
        g_nTotal = 1000 * kGB;
        CTVRecordingManager::SetDiskSpaceReader(ReadFakeDiskSpace);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, with the library's own teardown last.
        CTVRecordingManager::SetDiskSpaceReader(nullptr);
        SetTVControlFactory(nullptr);
        CTVLibraryTest::TearDown();
    }

    // A programme of channel 7 from 20:00 to 20:30 scheduled to be recorded; now 20:05.
    int ScheduleNews(CTVDeviceManager& manager)
    {
        // The checks here are EXPECT and not ASSERT, because ASSERT returns without a value and
        // cannot be used in a function that returns int.
        EXPECT_TRUE(AddTVProgram(m_pChannel->GetKey(), 1800, u"News", u"", nullptr, Local(2026, 12, 17, 20, 0)));
        // A programme's file name is made from its channel key and start time, so those two are
        // enough to find the record just added.
        CMediaFile* pNews = GetHVDB()->GetFileMap()->FindFileByFilename(
            GetTVProgramFileName(m_pChannel->GetKey(), Local(2026, 12, 17, 20, 0)), 0xFFFFFFFF);
        EXPECT_EQ(RecordTVProgram(manager.GetRecordingDatabase(), pNews, nullptr), 1);
        // Five minutes into the programme, so the action is already due and the next pass can
        // start it.
        SetLocalNow(2026, 12, 17, 20, 5, 0);
        // The clock has jumped past the start, so the actions must be worked out again before the
        // next pass.
        manager.GetRecordingDatabase().MarkActionsStale();
        const auto aRules = manager.GetRecordingDatabase().GetAll();
        // The ID lets a test delete the rule later; 0 means that no rule was stored.
        return aRules.empty() ? 0 : aRules.front()->nID;
    }

    // Points at the library's record of channel 7, looked up again in each SetUp; the fixture does
    // not own it.
    CMediaFile* m_pChannel = nullptr;
};

TEST_F(TVManagerTest, WithoutTunersNothingServesAndEveryCallLooksAgain)
{
    auto spEnumerator = std::make_unique<CNoTuners>();
    // Kept before the move, because the manager takes the enumerator over and the test still reads
    // its counter.
    CNoTuners* pEnumerator = spEnumerator.get();
    CTVDeviceManager manager(std::move(spEnumerator));
    EXPECT_EQ(manager.FindTVPlayer(-1, -1, CWString(), CWString(), -1), nullptr);
    EXPECT_EQ(manager.GetTVPlayer(0), nullptr);
    // One search for each of the two calls above: an empty result is not remembered, so a tuner
    // plugged in later can still be found.
    EXPECT_EQ(pEnumerator->m_nAsked, 2);
    // With nothing scheduled there is no wake time, and -1 says so.
    EXPECT_EQ(manager.GetMillisecondsToNextWake(), -1);
    EXPECT_FALSE(manager.PlayTVChannel(m_pChannel));
}

TEST_F(TVManagerTest, TheDueRecordingStartsOnTheTunerAndStopsAtItsEnd)
{
    CTVDeviceManager manager(std::make_unique<CSimulatedTunerEnumerator>(u"/nowhere.ts"));
    // Scheduled by hand and not through ScheduleNews, which would move the clock to 20:05, past
    // the moments before the start that this test checks.
    ASSERT_TRUE(AddTVProgram(m_pChannel->GetKey(), 1800, u"News", u"", nullptr, Local(2026, 12, 17, 20, 0)));
    CMediaFile* pNews = GetHVDB()->GetFileMap()->FindFileByFilename(
        GetTVProgramFileName(m_pChannel->GetKey(), Local(2026, 12, 17, 20, 0)), 0xFFFFFFFF);
    ASSERT_EQ(RecordTVProgram(manager.GetRecordingDatabase(), pNews, nullptr), 1);
    // 20:00 less the 30 s before it, less 30 s to wake early, two minutes ahead.
    EXPECT_EQ(manager.GetMillisecondsToNextWake(), 60000);

    // With nothing due a tick does not look for tuners.
    manager.GetRecordingManager().Process();
    // The player list is still empty after the pass, which is why the next line creates the
    // players explicitly.
    EXPECT_TRUE(manager.GetPlayers().empty());
    manager.CreateTVControlForAllDevices(false);
    ASSERT_EQ(manager.GetPlayers().size(), 1u);
    CTVPlayer& player = *manager.GetPlayers()[0];
    EXPECT_EQ(player.GetStatus().nState, eTVIdle) << "not due yet";
    // The action begins at 19:59:30, 30 s before the programme. At 19:59:40 it is due although the
    // programme has not begun, so a start now proves the lead time.
    SetLocalNow(2026, 12, 17, 19, 59, 40);
    manager.GetRecordingDatabase().MarkActionsStale();
    manager.GetRecordingManager().Process();
    EXPECT_EQ(player.GetStatus().nState, eTVRecording);
    EXPECT_TRUE(manager.IsRecording());
    // The control is given the channel and its name joined by a bar.
    EXPECT_EQ(g_pLastControl->m_strChannel, u"DTV 7 (7-1)|Seven");
    // The programme ends at 20:30:00 and the action at 20:30:30; this is one second later, so the
    // pass has to stop the recording.
    SetLocalNow(2026, 12, 17, 20, 30, 31);
    manager.GetRecordingManager().Process();
    EXPECT_EQ(player.GetStatus().nState, eTVIdle) << "the action ended 30 s after the programme";
    EXPECT_FALSE(manager.IsRecording());
}

TEST_F(TVManagerTest, TheLowSpaceThresholdIsOnePercentBetween200MBAnd4GB)
{
    const struct {
        uint64_t nTotal;
        uint64_t nThreshold;
    } aCases[] = {{1000 * kGB, 4 * kGB}, {100 * kGB, kGB}, {10 * kGB, 200ULL * 1024 * 1024}};
    for (const auto& testCase : aCases)
        EXPECT_EQ(GetLowDiskSpaceThreshold(testCase.nTotal), testCase.nThreshold) << testCase.nTotal;
}

TEST_F(TVManagerTest, RecordingsGoOnWithRoomAndAllStopWhenTheDiskRunsLow)
{
    CTVDeviceManager manager(std::make_unique<CSimulatedTunerEnumerator>(u"/nowhere.ts"));
    ScheduleNews(manager);
    g_nTotal = 1000 * kGB;
    // 9 GB is less than one percent of this disk (10 GB), so the recording starts only because the
    // threshold is capped at 4 GB.
    g_nFree = 9 * kGB;
    manager.GetRecordingManager().Process();
    ASSERT_EQ(manager.GetPlayers().size(), 1u);
    CTVPlayer& player = *manager.GetPlayers()[0];
    EXPECT_EQ(player.GetStatus().nState, eTVRecording);
    // The first pass started the recording; this one finds it running and must leave it alone.
    manager.GetRecordingManager().Process();
    EXPECT_EQ(player.GetStatus().nState, eTVRecording) << "9 GB free of 1 TB is above 4 GB";

    g_nTotal = 100 * kGB;
    // The smaller disk brings the threshold down to 1 GB, or 1024 MB, and 900 MB is below it.
    g_nFree = 900ULL * 1024 * 1024;
    manager.GetRecordingManager().Process();
    EXPECT_EQ(player.GetStatus().nState, eTVIdle) << "900 MB free of 100 GB is below 1 GB";
    // At 20:05 the action is still due and its rule still exists, so only the low disk keeps the
    // tuner from starting again.
    manager.GetRecordingManager().Process();
    EXPECT_EQ(player.GetStatus().nState, eTVIdle) << "nothing starts while the disk is low";
}

TEST_F(TVManagerTest, ARecordingWhoseRuleIsDeletedStopsAtTheNextTick)
{
    CTVDeviceManager manager(std::make_unique<CSimulatedTunerEnumerator>(u"/nowhere.ts"));
    const int nRule = ScheduleNews(manager);
    // No players were created beforehand: with a recording due, the pass looks for tuners itself.
    manager.GetRecordingManager().Process();
    CTVPlayer& player = *manager.GetPlayers()[0];
    ASSERT_EQ(player.GetStatus().nState, eTVRecording);
    // The clock stays at 20:05, well before the action's end, so the missing rule is the only
    // reason left to stop.
    ASSERT_TRUE(manager.GetRecordingDatabase().RemoveRule(nRule, true));
    manager.GetRecordingManager().Process();
    EXPECT_EQ(player.GetStatus().nState, eTVIdle);
}

TEST_F(TVManagerTest, ATunerOnTheChannelIsTakenFirstThenAnIdleOneBeforeOneWatchingElsewhere)
{
    ASSERT_TRUE(AddTVChannel(u"DTV 8 (8-1)", u"Eight", u"DVB-T"));
    CMediaFile* pEight = FindTVChannelRecord(u"DTV 8 (8-1)", u"DVB-T");
    // In the first round tuner one watches channel 8 and tuner two is idle; in the second, tuner
    // one watches channel 7 and tuner two channel 8. A new manager in each round gives new
    // players.
    for (const bool bFirstOnChannel : {false, true}) {
        CTVDeviceManager manager(std::make_unique<CTwoTuners>());
        // The players must exist before the pass, so that the test can set them watching first.
        manager.CreateTVControlForAllDevices(false);
        ASSERT_EQ(manager.GetPlayers().size(), 2u);
        CTVPlayer& first = *manager.GetPlayers()[0];
        CTVPlayer& second = *manager.GetPlayers()[1];
        // The recording will be on channel 7, so this puts the first tuner either on the right
        // channel or on another one.
        ASSERT_TRUE(first.Watch(bFirstOnChannel ? m_pChannel->GetKey() : pEight->GetKey()));
        if (bFirstOnChannel)
            ASSERT_TRUE(second.Watch(pEight->GetKey()));
        const int nRule = ScheduleNews(manager);
        manager.GetRecordingManager().Process();
        if (bFirstOnChannel) {
            // The recording joins what this tuner already shows, so its viewer keeps the channel
            // and the other tuner is not disturbed.
            EXPECT_EQ(first.GetStatus().nState, eTVWatchingAndRecording);
            EXPECT_EQ(second.GetStatus().nState, eTVWatching);
        } else {
            EXPECT_EQ(first.GetStatus().nState, eTVWatching) << "watching another channel";
            EXPECT_EQ(second.GetStatus().nState, eTVRecording) << "the idle tuner";
        }
        // Removing the rule and running another pass ends the recording, so that the next round
        // starts without this one's rule.
        ASSERT_TRUE(manager.GetRecordingDatabase().RemoveRule(nRule, true));
        manager.GetRecordingManager().Process();
    }
}

TEST_F(TVManagerTest, TheDailyGuideLoadWaitsEightHoursAfterTheLastSilentOne)
{
    CTVDeviceManager manager(std::make_unique<CNoTuners>());
    SetLocalNow(2026, 12, 17, 20, 0, 0);
    // The last silent load is 5 hours before the first pass and 9 hours before the second, one on
    // each side of the eight-hour wait.
    const CWString strFiveHours = FormatDateText(Local(2026, 12, 17, 15, 0));
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"EPG - Load Recurring", 1));
        ASSERT_TRUE(key.WriteInt(u"EPG - Load Mode", 1));
        // 30 hours before the first pass, so the daily load is overdue and only the silent stamp
        // holds it back.
        ASSERT_TRUE(key.WriteString(u"EPG - Last Refresh", FormatDateText(Local(2026, 12, 16, 14, 0))));
        ASSERT_TRUE(key.WriteString(u"EPG - Last Silent Refresh", strFiveHours));
    }
    manager.GetRecordingManager().Process();
    CSettingsKey key;
    ASSERT_TRUE(key.Open(u"Properties"));
    EXPECT_EQ(key.ReadString(u"EPG - Last Silent Refresh"), strFiveHours) << "5 hours after the last";
    SetLocalNow(2026, 12, 18, 0, 0, 0);
    manager.GetRecordingManager().Process();
    // The pass stamps its own time, and the key opened before the pass already reads the new
    // value.
    EXPECT_EQ(key.ReadString(u"EPG - Last Silent Refresh"), FormatDateText(Local(2026, 12, 18, 0, 0)))
        << "9 hours after the last";
}

TEST_F(TVManagerTest, TheDailyGuideLoadRunsTheProducerAndImportsTheGuideItWrote)
{
    // The guide names its channels by XMLTV ID; this ties the guide's channel to the library's
    // channel 7.
    ASSERT_TRUE(m_pChannel->SetString(u"TV XMLTV ID", u"seven.test", false));
    // The space in the name is deliberate: the path reaches the script whole only if the quotes in
    // the arguments setting are respected.
    const std::filesystem::path guide = HomePath() / "made guide.xml";
    const std::filesystem::path producer = HomePath() / "producer";
    // The script writes the guide to its second argument, since the first is --out. The temporary
    // stream is closed at the end of this statement, so the script is complete before it is run.
    std::ofstream(producer) << "#!/bin/sh\ncat > \"$2\" <<'END'\n<?xml version=\"1.0\"?><tv><channel id=\"seven.test\">"
                            << "<display-name>Seven</display-name></channel><programme channel=\"seven.test\" "
                            << "start=\"20261217210000 +0100\" stop=\"20261217213000 +0100\"><title>Late News</title>"
                            << "</programme></tv>\nEND\n";
    // A newly written file is not executable, and the script is started as a program.
    std::filesystem::permissions(producer, std::filesystem::perms::owner_all);
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"EPG - Load Recurring", 1));
        ASSERT_TRUE(key.WriteInt(u"EPG - Load Mode", 1));
        ASSERT_TRUE(key.WriteInt(u"EPG - XMLTV Run Executable", 1));
        ASSERT_TRUE(key.WriteString(u"EPG - XMLTV Executable", CWString::FromUtf8(producer.string())));
        ASSERT_TRUE(key.WriteString(u"EPG - XMLTV Arguments", CWString::FromUtf8("--out \"" + guide.string() + "\"")));
        ASSERT_TRUE(key.WriteString(u"EPG - XMLTV File", CWString::FromUtf8(guide.string())));
        ASSERT_TRUE(key.WriteString(u"EPG - Last Refresh", FormatDateText(Local(2026, 12, 16, 14, 0))));
    }
    CTVDeviceManager manager(std::make_unique<CNoTuners>());
    // The programme is looked up right after this single pass, so the pass must run the producer
    // to its end and import the result before it returns.
    manager.GetRecordingManager().Process();
    // The guide gives 21:00 at +0100, which matches 21:00 local time only while the tests run in a
    // zone one hour ahead of UTC.
    CMediaFile* pNews = GetHVDB()->GetFileMap()->FindFileByFilename(
        GetTVProgramFileName(m_pChannel->GetKey(), Local(2026, 12, 17, 21, 0)), 0xFFFFFFFF);
    ASSERT_NE(pNews, nullptr) << "the produced guide was not imported";
    EXPECT_EQ(pNews->GetString(u"Name"), CWString(u"Late News"));
}

TEST_F(TVManagerTest, AGuideLoadThatHasEndedStaysBusyUntilItsGuideIsImported)
{
    ASSERT_TRUE(m_pChannel->SetString(u"TV XMLTV ID", u"seven.test", false));
    const std::filesystem::path guide = HomePath() / "guide.xml";
    std::ofstream(guide) << "<?xml version=\"1.0\"?><tv><channel id=\"seven.test\"><display-name>Seven</display-name>"
                         << "</channel><programme channel=\"seven.test\" start=\"20261217210000 +0100\" "
                         << "stop=\"20261217213000 +0100\"><title>Late News</title></programme></tv>";
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        // The recurring load is not switched on, because this test starts the task itself and not
        // through a pass.
        ASSERT_TRUE(key.WriteInt(u"EPG - Load Mode", 1));
        ASSERT_TRUE(key.WriteString(u"EPG - XMLTV File", CWString::FromUtf8(guide.string())));
    }
    CTVDeviceManager manager(std::make_unique<CNoTuners>());
    std::unique_ptr<CTVGuideLoadTask> spTask = StartTVGuideLoadTask(manager.GetRecordingManager());
    // The loading thread has ended by the next line, so a state above 0 there can only mean that
    // the import is still to be done.
    spTask->WaitForExit();
    EXPECT_GT(spTask->GetThreadState(), 0) << "the tools core would delete it with its import undone";
    // Called from the test's own thread after the load has ended; this is the step that imports
    // the guide and lets the state fall to 0.
    spTask->FinishLoad();
    EXPECT_EQ(spTask->GetThreadState(), 0);
    EXPECT_NE(GetHVDB()->GetFileMap()->FindFileByFilename(
                  GetTVProgramFileName(m_pChannel->GetKey(), Local(2026, 12, 17, 21, 0)), 0xFFFFFFFF),
              nullptr);
}

} // namespace
