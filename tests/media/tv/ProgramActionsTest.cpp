// The programme actions: availability around a programme's end and start, the toggle's label,
// and the rules that recording a programme or a time slot makes.

#include "media/tv/ProgramActions.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/RecordingRules.h"
#include "media/tv/TVPlayer.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "media/tv/TVTestSupport.h"

namespace {

// Checks which actions a programme or channel offers, what the toggle is called and which rules a
// recording leaves in the database. The local time is held at 20:15:42, and the programmes are
// placed seconds or minutes to either side of the limits counted from it. A scripted control
// stands in for the tuner's, so a player can go into recording without a device. Rules build up
// inside a test: a recording made early on changes the label, default action or availability asked
// for later.
class ProgramActionsTest : public CTVLibraryTest {
protected:
    void SetUp() override
    {
        CTVLibraryTest::SetUp();
        SetTVControlFactory(MakeScriptedControl);
        SetLocalNow(2026, 12, 17, 20, 15, 42);
        ASSERT_TRUE(AddTVChannel(u"DTV 7 (7-1)", u"Seven", u"DVB-T"));
        m_pChannel = FindTVChannelRecord(u"DTV 7 (7-1)", u"DVB-T");
    }
    void TearDown() override
    {
        // The factory is global, so it is taken back for the tests that follow.
        SetTVControlFactory(nullptr);
        CTVLibraryTest::TearDown();
    }
    // EXPECT is used because ASSERT needs a function without a return value. If adding fails the
    // test is marked as failed, but the caller still gets the result of the lookup, which may be
    // null.
    CMediaFile* Programme(const CDateTime& start, int nSeconds, const CWString& strName = u"Show") const
    {
        EXPECT_TRUE(AddTVProgram(m_pChannel->GetKey(), nSeconds, strName, u"About it.", nullptr, start));
        return GetHVDB()->GetFileMap()->FindFileByFilename(GetTVProgramFileName(m_pChannel->GetKey(), start),
                                                           0xFFFFFFFF);
    }

    CMediaFile* m_pChannel = nullptr;
};

TEST_F(ProgramActionsTest, AvailabilityAroundTheEndAndTheStart)
{
    CTVRecordingDatabase database;
    // 3632 seconds from 19:15:00 end at 20:15:32. The two programmes below begin 13 min 18 s and
    // 15 min 18 s from now, one on each side of the 15 minute limit for watching.
    CMediaFile* pEnded = Programme(Local(2026, 12, 17, 19, 15, 0), 3632); // ended 10 s ago
    CMediaFile* pSoon = Programme(Local(2026, 12, 17, 20, 29, 0), 1800);  // in about 14 minutes
    CMediaFile* pLater = Programme(Local(2026, 12, 17, 20, 31, 0), 1800); // in about 16 minutes
    (void)RecordTVProgram(database, pEnded, nullptr);
    struct SCase {
        CMediaFile* pProgram;
        int nAction;
        int nExpected;
        const char* szWhy;
    };
    // The ended programme got a rule just above. It is therefore its end, not the lack of a rule,
    // that refuses cancelling, while configuring stays possible.
    const SCase kCases[] = {
        {pEnded, eActionRecord, 0, "an ended programme is not recorded"},
        {pEnded, eActionCancel, 0, "nor cancelled"},
        {pEnded, eActionToggle, 0, "nor toggled"},
        {pEnded, eActionConfigure, 1, "its rule may still be configured"},
        {pEnded, eActionWatch, 1, "watched until a minute after its end"},
        {pSoon, eActionWatch, 1, "starts within 15 minutes"},
        {pLater, eActionWatch, 0, "starts in more than 15 minutes"},
        {pLater, eActionRecord, 1, "no rule covers it"},
        {pLater, eActionDelete, 0, "no recording file"},
        {nullptr, eActionRecord, 0, "no record"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(IsTVProgramActionAvailable(database, c.pProgram, c.nAction), c.nExpected);
    }
    // The label follows the rule alone and still reads as cancelling, although the toggle is no
    // longer available for this programme.
    EXPECT_EQ(GetTVProgramActionText(database, eActionToggle, pEnded), u"Cancel Recording");
    database.CancelRecording(database.FindRuleForProgram(pEnded->GetKey())->nID, pEnded->GetKey());
    CMediaFile* pNews = Programme(Local(2026, 12, 18, 10, 0), 1800, u"News");
    // The news gets no rule of its own. The subscription covers it through its name, and that is
    // enough for the label to change.
    auto spName = std::make_shared<CTVRecordingRule>();
    spName->SetInt(u"Type", eRuleByName);
    spName->Set(u"Subscription Search Query", u"News");
    (void)database.AddRule(spName);
    EXPECT_EQ(GetTVProgramActionText(database, eActionToggle, pNews), u"Cancel Recording");
    // AddRule has put the new id into the shared rule object, so it can be read from spName here.
    database.CancelRecording(spName->nID, pNews->GetKey());
    EXPECT_EQ(GetTVProgramActionText(database, eActionToggle, pNews), u"Record")
        << "a cancelled showing is not scheduled";
    // The database holds a programme rule and a subscription by now, and neither counts as a
    // manual recording of the channel.
    EXPECT_EQ(IsTVChannelActionAvailable(database, m_pChannel, eActionCancel), 0) << "no manual rule on it";
}

TEST_F(ProgramActionsTest, RecordingAProgrammeOrATimeSlotMakesItsRule)
{
    CTVRecordingDatabase database;
    CTVPlayer player({u"Tuner", u"/dev/dvb/adapter0/frontend0", true, CWString(), eInputDVBT});
    // 20:17:00 less the 30 seconds of padding is 20:16:30, which is 48 seconds after 20:15:42.
    // Without a lead the player would have to start at once.
    CMediaFile* pIn40 = Programme(Local(2026, 12, 17, 20, 17, 0), 1800); // its padded start 48 s ahead
    ASSERT_EQ(RecordTVProgram(database, pIn40, &player), 1);
    EXPECT_EQ(player.GetStatus().nState, eTVIdle) << "the padded start lies ahead: the manager starts it";
    const CTVRecordingRulePtr spRule = database.FindRuleForProgram(pIn40->GetKey());
    ASSERT_TRUE(spRule);
    EXPECT_EQ(spRule->GetInt(u"Extend Before Milliseconds", 0), 30000);
    EXPECT_EQ(spRule->strName, u"Show");

    // The slot begins at the running minute, 20:15:00, less 30 seconds of padding. It lasts
    // 3630000 ms, an hour and those 30 seconds, and so ends at 21:15:00.
    ASSERT_EQ(RecordTVChannelTimeSlot(database, m_pChannel, 2, &player), 1);
    EXPECT_EQ(player.GetStatus().nState, eTVRecording) << "a slot from now records at once";
    EXPECT_EQ(IsTVChannelActionAvailable(database, m_pChannel, eActionCancel), 1);
    // The programme's rule from above is in the database too and is passed over. That a manual
    // rule exists at all is shown by the cancel action being available.
    for (const auto& spSlot : database.GetAll()) {
        if (spSlot->GetType() != eRuleManual)
            continue;
        // Date values count in days, so the tolerance of 1e-7 is about 9 milliseconds.
        EXPECT_NEAR(spSlot->GetDouble(u"Subscription Time Start Time", 0), Local(2026, 12, 17, 20, 14, 30).GetValue(),
                    1e-7);
        EXPECT_EQ(spSlot->GetInt(u"Subscription Time Duration Milliseconds", 0), 3630000);
        EXPECT_EQ(spSlot->strName.Left(6), u"Seven ");
    }
    // A second database object has to load the rules from the store, so it shows what was saved
    // and not what the first one holds in memory.
    CTVRecordingDatabase reread;
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetAll().size(), 2u) << "both rules were saved";
}

TEST_F(ProgramActionsTest, DefaultActionsNearestProgrammeAndTheGuideWindow)
{
    CTVRecordingDatabase database;
    // 3583 seconds from 19:15:00 end at 20:14:43, which is 59 seconds ago and just inside the
    // minute in which a programme may still be watched.
    CMediaFile* pJustEnded = Programme(Local(2026, 12, 17, 19, 15, 0), 3583, u"Ended"); // ended 59 s ago
    CMediaFile* pLater = Programme(Local(2026, 12, 17, 23, 50, 0), 1800, u"Late");
    CMediaFile* pOther = Programme(Local(2026, 12, 17, 21, 0, 0), 3600, u"Nine");
    EXPECT_EQ(GetTVProgramDefaultAction(database, pJustEnded), eActionNone) << "over and no rule";
    EXPECT_EQ(GetTVProgramDefaultAction(database, pOther), eActionRecord);
    (void)RecordTVProgram(database, pJustEnded, nullptr);
    (void)RecordTVProgram(database, pOther, nullptr);
    // A rule turns the default of the programme just ended from nothing into watching, and that of
    // the coming one from recording into configuring.
    EXPECT_EQ(GetTVProgramDefaultAction(database, pJustEnded), eActionWatch) << "still showing within the minute";
    EXPECT_EQ(GetTVProgramDefaultAction(database, pOther), eActionConfigure);
    EXPECT_EQ(GetTVProgramDefaultAction(database, nullptr), eActionNone);
    // 21:00:00 is 44 min 18 s away, between the two limits.
    EXPECT_TRUE(IsTVProgramStartingWithin(pOther, 46.0));
    EXPECT_FALSE(IsTVProgramStartingWithin(pOther, 44.0));
    EXPECT_EQ(GetTVProgramChannelName(pOther), u"Seven");

    // The later programme is put in first, so the nearest one is not found by taking the end of a
    // list sorted by time.
    CMediaInfoArray list(GetHVDB());
    list.Append(pLater->GetKey());
    list.Append(pOther->GetKey());
    EXPECT_EQ(FindNearestTVProgram(list, false, -1, Local(2026, 12, 18, 0, 5, 0)), pLater)
        << "by day, midnight wraps: 23:50 is 15 minutes from 00:05";
    // The limit is in hours, and 0.2 of an hour is 12 minutes.
    EXPECT_EQ(FindNearestTVProgram(list, false, 0.2, Local(2026, 12, 18, 0, 5, 0)), nullptr)
        << "15 minutes lie beyond a limit of 12 minutes";
    EXPECT_EQ(FindNearestTVProgram(CMediaInfoArray(GetHVDB()), false, -1, Local(2026, 12, 18, 0, 5, 0)), nullptr);

    CWString strChannel;
    CWString strType;
    // strType is read as well as written: left empty it accepts the channel's type and receives
    // it, while a given type has to match.
    ASSERT_TRUE(FindTVChannelByName(u"Seven", strChannel, strType));
    EXPECT_EQ(strChannel, u"DTV 7 (7-1)");
    EXPECT_EQ(strType, u"DVB-T");
    strType = u"ATSC";
    EXPECT_FALSE(FindTVChannelByName(u"Seven", strChannel, strType)) << "the input type must match when given";

    // 14:47 with no start covers 14:30 to 02:30.
    SetLocalNow(2026, 12, 17, 14, 47, 0);
    CDateTime end;
    // The end of the window comes back in end. The list still holds two of these programmes from
    // above, and a count of three means that neither appears twice.
    ASSERT_TRUE(GetTVGuideList(database, list, nullptr, false, false, CWString(), end, false, CDateTime()));
    EXPECT_NEAR(end.GetValue(), Local(2026, 12, 18, 2, 30, 0).GetValue(), 1e-7);
    EXPECT_EQ(list.GetCount(), 3) << "every programme of the evening lies in the window";
}

} // namespace
