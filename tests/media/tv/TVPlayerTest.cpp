// The tuner's player on a scripted control: recording time-outs and the 30-minute error,
// a missing channel, the conflict prompt, the power service held while any tuner records, and
// recording what the tuner shows.

#include <vector>

#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/PowerService.h"
#include "media/tv/RecordingRules.h"
#include "media/tv/TVPlayer.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "media/tv/TVTestSupport.h"

namespace {

// Drives CTVPlayer directly, without the device manager, through a scripted control on which the
// tests raise callbacks by hand. What the player asks of the outside is caught at three hooks: a
// power service that logs each stay-awake call, a cancel function that stores its arguments, and a
// confirm function that gives a preset answer. SetUp installs the hooks and TearDown removes them,
// because the power service is a member of the fixture and must not be used after it. A control is
// made only when a player first needs one, so g_pLastControl is read after such a call.
class CRecordedPower final : public IPowerService {
public:
    void SetStayAwake(bool bStayAwake) override { m_abCalls.push_back(bStayAwake); }
    int SetWakeTimer(int64_t) override { return 1; }
    std::vector<bool> m_abCalls;
};

// Holds the arguments of the latest cancel request; SetUp clears it, so zeros mean that no request
// was stored in this test.
struct SCancel {
    int nRuleID = 0;
    int nProgramKey = 0;
};
SCancel g_cancel;
// SetUp does not reset this answer, so a test that expects the switch question sets it first.
bool g_bAnswerOK = false;

class TVPlayerTest : public CTVLibraryTest {
protected:
    void SetUp() override
    {
        CTVLibraryTest::SetUp();
        SetTVControlFactory(MakeScriptedControl);
        SetPowerService(&m_power);
        // The lambdas capture nothing, so what they receive or answer goes through globals.
        CTVPlayer::SetCancelRecording([](int nRuleID, int nProgramKey) { g_cancel = {nRuleID, nProgramKey}; });
        CTVPlayer::SetConfirmSwitch([](const CWString&) { return g_bAnswerOK; });
        g_cancel = {};
    }
    void TearDown() override
    {
        SetTVControlFactory(nullptr);
        // Must come before the fixture is destroyed, as the service points at its member m_power.
        SetPowerService(nullptr);
        CTVPlayer::SetCancelRecording(nullptr);
        CTVPlayer::SetConfirmSwitch(nullptr);
        CTVLibraryTest::TearDown();
    }
    // Adds a DVB-T channel and returns its key, or -1 when the record is not found. The look-up
    // uses the same type, since a channel is identified by its number text and type together.
    static int Channel(const CWString& strChannel, const CWString& strName)
    {
        EXPECT_TRUE(AddTVChannel(strChannel, strName, u"DVB-T"));
        CMediaFile* pRecord = FindTVChannelRecord(strChannel, u"DVB-T");
        return pRecord ? pRecord->GetKey() : -1;
    }
    // Returns -1 when no programme of this channel starts at exactly this time.
    static int FindTVProgramKey(int nChannel, const CDateTime& start)
    {
        CMediaFile* pRecord = GetHVDB()->GetFileMap()->FindFileByFilename(GetTVProgramFileName(nChannel, start),
                                                                          0xFFFFFFFF);
        return pRecord ? pRecord->GetKey() : -1;
    }
    // Tests with two players give each its own node, so that they stand for separate tuners.
    static STunerDevice Device(const char16_t* szNode) { return {u"Tuner", szNode, true, CWString(), eInputDVBT}; }

    CRecordedPower m_power;
};

TEST_F(TVPlayerTest, ThreeTimeOutsInARowPutTheTunerInErrorForThirtyMinutes)
{
    const int nChannel = Channel(u"DTV 7 (7-1)", u"Seven");
    CTVPlayer player(Device(u"/dev/dvb/adapter0/frontend0"));
    ASSERT_EQ(player.Record(nChannel, u"News", 5, u"", 0, -1), 1);
    // Taken after Record, which made the control; the callbacks below play the part of its
    // hardware.
    CScriptedControl& control = *g_pLastControl;
    EXPECT_EQ(control.m_strChannel, u"DTV 7 (7-1)|Seven");
    // The tag carries the title and the rule ID given to Record, here News and 5.
    EXPECT_EQ(control.m_strTag, u"scheduler|News||5");
    EXPECT_EQ(player.GetStatus().nState, eTVRecording);

    control.Callback(kTVCallbackRecordingTimedOut);
    control.Callback(kTVCallbackRecordingTimedOut);
    EXPECT_EQ(player.GetStatus().nState, eTVRecordingTimedOut);
    // Two time-outs have been counted so far. If this did not reset the count, the next time-out
    // would be the third and put the tuner in error at once.
    control.Callback(kTVCallbackRecordingStarted);
    control.Callback(kTVCallbackRecordingTimedOut);
    control.Callback(kTVCallbackRecordingTimedOut);
    EXPECT_EQ(player.GetStatus().nState, eTVRecordingTimedOut) << "a started recording restarts the count";
    // The third in a row since the restart, and the fifth in all.
    control.Callback(kTVCallbackRecordingTimedOut);
    EXPECT_EQ(player.GetStatus().nState, eTVError);
    // One minute short of the limit, so the error must still stand.
    Clock().Advance(29 * 60000);
    EXPECT_EQ(player.GetStatus().nState, eTVError);
    // 29 and 1 make the full 30 minutes, after which clearing the error takes effect.
    Clock().Advance(60000);
    player.ClearRecordingError();
    EXPECT_EQ(player.GetStatus().nState, eTVIdle) << "after 30 minutes the control's state shows again";
    // The timed-out state has no name of its own in the state names.
    EXPECT_EQ(GetTVStateName(eTVRecordingTimedOut), u"Undefined");
}

TEST_F(TVPlayerTest, AMissingChannelIsAnErrorAndADeclinedSwitchCancelsTheShowing)
{
    CTVPlayer player(Device(u"/dev/dvb/adapter0/frontend0"));
    // No channel has the key 4711, so Record returns 0 and leaves the player in error.
    EXPECT_EQ(player.Record(4711, u"Nothing", 1, u"", 0, -1), 0);
    EXPECT_EQ(player.GetStatus().nState, eTVError);

    const int nSeven = Channel(u"DTV 7 (7-1)", u"Seven");
    const int nNine = Channel(u"DTV 9 (9-1)", u"Nine");
    // A second player, because the first is now in error and would not show how the switch
    // question works.
    CTVPlayer watching(Device(u"/dev/dvb/adapter1/frontend0"));
    ASSERT_TRUE(watching.Watch(nSeven));
    g_bAnswerOK = false;
    // Recording channel 9 would take the viewer off channel 7, so the player asks first. After a
    // refusal it returns 0 and asks for rule 12 and programme 34, the values passed here, to be
    // cancelled.
    EXPECT_EQ(watching.Record(nNine, u"Film", 12, u"", 0, 34), 0);
    EXPECT_EQ(g_cancel.nRuleID, 12);
    EXPECT_EQ(g_cancel.nProgramKey, 34);
    EXPECT_EQ(watching.GetStatus().nState, eTVWatching) << "the tuner stays on its channel";
    g_bAnswerOK = true;
    // The same request with the answer yes: the tuner changes channel and keeps watching while it
    // records.
    EXPECT_EQ(watching.Record(nNine, u"Film", 12, u"", 0, 34), 1);
    EXPECT_EQ(watching.GetStatus().nState, eTVWatchingAndRecording);
}

TEST_F(TVPlayerTest, TheMachineStaysAwakeUntilTheLastRecordingStops)
{
    const int nChannel = Channel(u"DTV 7 (7-1)", u"Seven");
    CTVPlayer first(Device(u"/dev/dvb/adapter0/frontend0"));
    CTVPlayer second(Device(u"/dev/dvb/adapter1/frontend0"));
    ASSERT_EQ(first.Record(nChannel, u"A", 1, u"", 0, -1), 1);
    ASSERT_EQ(second.Record(nChannel, u"B", 2, u"", 0, -1), 1);
    // The count is shared by all players, so each recording tuner adds one.
    EXPECT_EQ(CTVPlayer::GetStayAwakeCount(), 2);
    (void)first.StopRecording();
    // The power service hears only the change from none to one: the second start and the first
    // stop (count 2, then 1) make no call.
    EXPECT_EQ(m_power.m_abCalls, std::vector<bool>({true})) << "one tuner still records";
    (void)second.StopRecording();
    // The last stop takes the count from 1 to 0, and only then is the machine released.
    EXPECT_EQ(m_power.m_abCalls, std::vector<bool>({true, false}));
    EXPECT_EQ(CTVPlayer::GetStayAwakeCount(), 0);
    EXPECT_EQ(first.GetStatus().nState, eTVIdle) << "the last release turns the control off";
}

TEST_F(TVPlayerTest, RecordingWhatIsWatchedTakesTheProgrammeOnNowElseATimeSlot)
{
    // Ten minutes into the news, which runs from 20:00 to 21:00 on channel 7; channel 9 has no
    // programme at all.
    SetLocalNow(2026, 12, 17, 20, 10);
    const int nSeven = Channel(u"DTV 7 (7-1)", u"Seven");
    const int nNine = Channel(u"DTV 9 (9-1)", u"Nine");
    ASSERT_TRUE(AddTVProgram(nSeven, 3600, u"News", u"", nullptr, Local(2026, 12, 17, 20, 0)));
    const int nNews = FindTVProgramKey(nSeven, Local(2026, 12, 17, 20, 0));
    CTVRecordingDatabase database;
    CTVPlayer player(Device(u"/dev/dvb/adapter0/frontend0"));
    // Without a watched channel there is nothing to choose a programme or time slot from, so no
    // recording starts.
    EXPECT_EQ(player.RecordWatched(0, database), 0) << "nothing is watched";

    ASSERT_TRUE(player.Watch(nSeven));
    EXPECT_EQ(player.RecordWatched(0, database), 1);
    // Recording by hand goes through a rule as well, so the programme on now can be found again in
    // the database.
    const CTVRecordingRulePtr spRule = database.FindRuleForProgram(nNews);
    ASSERT_NE(spRule, nullptr);
    EXPECT_EQ(spRule->GetType(), eRuleProgram);
    EXPECT_EQ(player.GetStatus().nState, eTVWatchingAndRecording);
    EXPECT_EQ(g_pLastControl->m_strChannel, u"DTV 7 (7-1)|Seven");
    // A second request while recording is refused, so it cannot start another recording on this
    // tuner.
    EXPECT_EQ(player.RecordWatched(0, database), 0) << "it records already";
    (void)player.StopRecording();

    // Without a programme on now: three hours of the channel in mode 4.
    ASSERT_TRUE(player.Watch(nNine));
    EXPECT_EQ(player.RecordWatched(4, database), 1);
    const std::vector<CTVRecordingRulePtr> aSlots = database.GetManualRulesOnChannel(nNine);
    ASSERT_EQ(aSlots.size(), 1u);
    // Three hours are 10,800,000 ms; with 30 s added the slot is 10,830,000 ms long.
    EXPECT_EQ(aSlots[0]->GetInt(u"Subscription Time Duration Milliseconds", 0), 10800000 + 30000);
    EXPECT_EQ(g_pLastControl->m_strChannel, u"DTV 9 (9-1)|Nine");
}

TEST_F(TVPlayerTest, AnAttachedWindowSeesTheEventsFirstUntilDetached)
{
    // Counts the callbacks it is offered and claims only time-outs; returning true keeps an event
    // from the player.
    struct SListener final : ITVEventListener {
        bool OnTVEvent1(int) override { return false; }
        bool OnTVEvent2() override { return false; }
        bool OnGenericCallback(int nType, const CWString&) override
        {
            ++nSeen;
            return nType == kTVCallbackRecordingTimedOut;
        }
        int nSeen = 0;
    } listener;
    CTVPlayer player(Device(u"/dev/dvb/adapter0/frontend0"));
    // Attaching needs a control, and a new player has none; InvokeOwnerWindow below makes it,
    // after which the same call succeeds.
    EXPECT_FALSE(player.AttachToWindow(42, &listener)) << "no control yet";
    EXPECT_FALSE(player.DetachFromWindow());
    ASSERT_TRUE(player.InvokeOwnerWindow(42));
    ASSERT_TRUE(player.AttachToWindow(42, &listener));
    g_pLastControl->Callback(kTVCallbackRecordingTimedOut);
    EXPECT_EQ(listener.nSeen, 1);
    // The state would be eTVRecordingTimedOut if the player had also handled the event.
    EXPECT_EQ(player.GetStatus().nState, eTVIdle) << "the window consumed the time-out";
    ASSERT_TRUE(player.DetachFromWindow());
    // The same event again, now with no listener: the count of seen events stays at 1 and the
    // player handles the time-out itself.
    g_pLastControl->Callback(kTVCallbackRecordingTimedOut);
    EXPECT_EQ(listener.nSeen, 1);
    EXPECT_EQ(player.GetStatus().nState, eTVRecordingTimedOut) << "the player takes it once detached";
}

} // namespace
