/*
 * Sends command codes to a player zone and checks what reaches the test engine, the playlist and
 * the settings. A positive code acts, and its negative asks about the same command, with 1 for
 * enabled and 4 added for checked. Each test starts with the first of three entries playing, 40 s
 * into 120 s, and the expected seek targets are counted from there. Seeks and the move to a next
 * track are deferred, so the tests must advance the clock or pump messages before looking at the
 * result.
 */
#include <gtest/gtest.h>

#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Radio.h"
#include "platform/window/WinUser.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/settings/Preferences.h"
#include "ZonesTestSupport.h"

namespace {

class ZoneCommandsTest : public CZonesTest {
protected:
    void SetUp() override
    {
        CZonesTest::SetUp();
        MakeZones(1);
        SetPlaylist({u"/m/a.wav", u"/m/b.wav", u"/m/c.wav"});
        ASSERT_EQ(1, Zone().PlayIndex(0));
        Engine().m_nDurationMs = 120000;
        Engine().m_nPositionMs = 40000;
        // The record is emptied after the track has started, so that only what the tests' commands
        // send is counted.
        Engine().m_aSetInfo.clear();
    }

    // The seek targets the engine was given, in order.
    std::vector<CWString> Seeks()
    {
        std::vector<CWString> aOut;
        for (const auto& info : Engine().m_aSetInfo) {
            // Number 0 marks a seek, with its target in milliseconds as text. Other settings sent
            // to the engine are passed over.
            if (info.first == 0)
                aOut.push_back(info.second);
        }
        return aOut;
    }

    void RunSeekTimer()
    {
        // Windows raises timers below 10 ms to 10 ms.
        Clock().Advance(std::max<UINT>(kZoneSeekTimerMs, USER_TIMER_MINIMUM));
        // Advancing the clock only makes the timer due; its message still has to be pumped for the
        // seek to be sent.
        Pump();
    }
};

TEST_F(ZoneCommandsTest, SkipsBecomeOneDeferredSeek)
{
    struct SCase {
        int nCode;
        intptr_t nParam;
        bool bSkipsSeek;
        const char16_t* szTarget;
        const char* szWhy;
    };
    // The targets follow from the position of 40000: plus 30000 is 70000, minus 10000 is 30000,
    // plus 5000 is 45000. Going back 200000 would be negative and is held at 0.
    const SCase kCases[] = {
        {10034, 0, false, u"70000", "10034 with 0 seeks forward 30 s"},
        {10035, 0, false, u"30000", "10035 with 0 seeks back 10 s"},
        {10034, 5000, false, u"45000", "10034 seeks by its parameter"},
        {10008, 7, true, u"70000", "10008 seeks 30 s where skips seek, whatever its parameter"},
        {10009, 7, true, u"30000", "10009 seeks back 10 s where skips seek"},
        {10035, 200000, false, u"0", "a seek stops at the start"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        Engine().m_aSetInfo.clear();
        // Engine info 30 decides whether 10008 and 10009 seek within the track. The parameter 7 is
        // there to show that it is not used as a distance.
        Engine().m_mapInfo[30] = c.bSkipsSeek ? u"1" : u"0";
        EXPECT_EQ(1, Zone().OnCommand(c.nCode, c.nParam));
        EXPECT_TRUE(Seeks().empty()) << "the seek waits for timer 3";
        RunSeekTimer();
        ASSERT_EQ(1u, Seeks().size());
        EXPECT_EQ(CWString(c.szTarget), Seeks()[0]);
        // A pending seek of -1 means none is waiting, so the timer has used it up and a later case
        // starts afresh.
        EXPECT_EQ(-1, Zone().GetPendingSeek());
    }
}

// Skips that arrive before the timer fires build on the pending target, not on the engine's
// position: 40000 + 30000 + 30000 - 10000 = 90000, sent as one seek. Now Playing reports that
// target as well.
TEST_F(ZoneCommandsTest, QuickSkipsAddUp)
{
    Zone().OnCommand(10034, 0);
    Zone().OnCommand(10034, 0);
    Zone().OnCommand(10035, 0);
    RunSeekTimer();
    ASSERT_EQ(1u, Seeks().size());
    EXPECT_EQ(CWString(u"90000"), Seeks()[0]);
    EXPECT_EQ(90000, Zone().GetNowPlaying().entries.front().positionMs);
}

TEST_F(ZoneCommandsTest, ShuffleModes)
{
    CCurPlaylistDB& playlist = Playlist();
    // Starting from mode 2 shows that the toggle turns any shuffle mode it meets here off first,
    // and only from 0 goes to 1.
    playlist.SetShuffleMode(2);
    Zone().OnCommand(10005, 0);
    EXPECT_EQ(0, playlist.GetShuffleMode());
    Zone().OnCommand(10005, 0);
    EXPECT_EQ(1, playlist.GetShuffleMode());
    EXPECT_EQ(0, playlist.GetList().GetCurrent()) << "the playing entry moves to the front";
    // Parameter 4 asks about shuffle being on and 3 about it being off. With mode 1 set, only the
    // first is checked; sending 10005 with 3 then sets mode 0.
    EXPECT_EQ(1 | 4, Zone().OnCommand(-10005, 4));
    EXPECT_EQ(1, Zone().OnCommand(-10005, 3));
    Zone().OnCommand(10005, 3);
    EXPECT_EQ(0, playlist.GetShuffleMode());
    SetPlaylist({u"/m/only.wav"});
    // The answer is 2, without the enabled bit that the same command gave for three entries.
    EXPECT_EQ(2, Zone().OnCommand(-10005, 2)) << "one entry cannot be shuffled";
}

TEST_F(ZoneCommandsTest, PauseByParameter)
{
    struct SCase {
        int nState;
        intptr_t nParam;
        int nExpectedCalls;
        const char* szWhy;
    };
    // Pausing and resuming both reach the engine as one play/pause call, so the zone has to
    // compare the wanted state with the current one. Zero calls means they already agree or
    // nothing is playing.
    const SCase kCases[] = {
        {eEnginePaused, 1, 0, "1 on a paused zone does nothing"},
        {eEnginePlaying, 1, 1, "1 pauses a playing zone"},
        {eEnginePaused, 0, 1, "0 resumes a paused zone"},
        {eEnginePlaying, 0, 0, "0 leaves a playing zone"},
        {eEnginePlaying, -1, 1, "-1 toggles"},
        {eEngineStopped, -1, 0, "a stopped zone does nothing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        Engine().m_nState = c.nState;
        // The count starts again for each case, since the engine object is shared by all of them.
        Engine().m_nPlayPauseCalls = 0;
        Zone().OnCommand(10022, c.nParam);
        EXPECT_EQ(c.nExpectedCalls, Engine().m_nPlayPauseCalls);
    }
}

TEST_F(ZoneCommandsTest, RepeatModesAndTheirQueries)
{
    Zone().OnCommand(10006, 3);
    EXPECT_EQ(kContinuousEntry, Playlist().GetContinuousMode());
    // The parameter names the mode asked about: 3 is the one in force and comes back checked (1 +
    // 4), while 1 is merely enabled.
    EXPECT_EQ(5, Zone().OnCommand(-10006, 3));
    EXPECT_EQ(1, Zone().OnCommand(-10006, 1));
    Zone().OnCommand(10006, 0);
    EXPECT_EQ(kContinuousOff, Playlist().GetContinuousMode());
    EXPECT_EQ(CWString(u"2"), Engine().m_mapInfo[6]);
    // Repeat is already off here, so the check shows that 9 does not switch a mode on.
    Zone().OnCommand(10006, 9);
    EXPECT_EQ(kContinuousOff, Playlist().GetContinuousMode()) << "other values do nothing";
}

TEST_F(ZoneCommandsTest, VolumeAndMute)
{
    // The engine holds volume as a fraction while the commands take percent: 0.5 plus 10 is 0.6,
    // less 30 is 0.3, and 10020 sets 80 as 0.8 outright.
    Engine().m_mapFloats[eEngineFloatVolume] = 0.5;
    Clock().Advance(1234);
    Zone().OnCommand(10018, 10);
    EXPECT_DOUBLE_EQ(0.6, Engine().m_mapFloats[eEngineFloatVolume]);
    Zone().OnCommand(10019, 30);
    EXPECT_DOUBLE_EQ(0.3, Engine().m_mapFloats[eEngineFloatVolume]);
    Zone().OnCommand(10020, 80);
    EXPECT_DOUBLE_EQ(0.8, Engine().m_mapFloats[eEngineFloatVolume]);
    // Parameter 0 mutes the unmuted zone, so the query is checked (5); parameter 2 unmutes it
    // again (1).
    Zone().OnCommand(10017, 0);
    EXPECT_EQ(5, Zone().OnCommand(-10017, 0));
    Zone().OnCommand(10017, 2);
    EXPECT_EQ(1, Zone().OnCommand(-10017, 0));
    // The clock has stood still since the advance above, so the tick stored by the volume commands
    // must equal the current one, cut to 32 bits.
    EXPECT_EQ(DWORD(Clock().GetTickCount64()), Zone().GetVolumeChangeTick());
}

TEST_F(ZoneCommandsTest, AnEmptyPlayWindowOnlyClears)
{
    // A parameter of 0 holds no window. The track already playing carries on, so the engine's play
    // count stays at the one from SetUp.
    Zone().OnCommand(10031, 0);
    EXPECT_TRUE(Zone().IsActive()) << "no stop";
    EXPECT_EQ(1u, Engine().m_aPlayed.size());
    // The window is packed in seconds, the start above the low 12 bits and the end within them. 5
    // and 20 reach the engine as 5000 and 20000 ms, and the track is played again to apply them.
    Zone().OnCommand(10031, (5 << 12) | 20);
    EXPECT_EQ(2u, Engine().m_aPlayed.size());
    EXPECT_EQ(CWString(u"5000"), Engine().m_mapInfo[12]);
    EXPECT_EQ(CWString(u"20000"), Engine().m_mapInfo[13]);
    EXPECT_EQ(5, Zone().OnCommand(-10031, (5 << 12) | 20));
}

TEST_F(ZoneCommandsTest, StopsAndTheShutdownState)
{
    EXPECT_EQ(1, Zone().OnCommand(-10002, 0));
    EXPECT_EQ(1, Zone().OnCommand(-10036, 0));
    // With -1 the command switches itself on, which the query shows by going from 1 to 5.
    Zone().OnCommand(10036, -1);
    EXPECT_EQ(5, Zone().OnCommand(-10036, 0));
    Zone().OnCommand(34045, 0);
    // The default of -1 differs from the expected 2, so the check fails if the command stored
    // nothing.
    EXPECT_EQ(2, g_PreferencesKey.ReadInt(u"Player Zone - Shutdown Playback State", -1, 0, 0));
    EXPECT_EQ(1, Zone().OnCommand(10002, 0));
    EXPECT_FALSE(Zone().IsActive());
    // Once the zone has stopped, the query drops from 5 to 2: neither enabled nor checked.
    EXPECT_EQ(2, Zone().OnCommand(-10036, 0));
    EXPECT_EQ(0, Zone().OnCommand(10007, 0)) << "an unknown code";
    EXPECT_EQ(0, Zone().OnCommand(-10007, 0));
}

TEST_F(ZoneCommandsTest, TheAutomaticPlaylistCommandStartsRadioAsksFirstAndTogglesItOff)
{
    // The callback captures these by reference, so the test can change the answer between commands
    // and count how often the user was asked.
    int nAsked = 0;
    bool bAccept = false;
    SPlayerZoneServices services;
    services.fnAskAutomaticPlaylist = [&](bool& bUseCurrentFiles) {
        ++nAsked;
        bUseCurrentFiles = true;
        return bAccept;
    };
    // The view shows b.wav: the library's current file list seeds radio when the user says so.
    services.fnGetCurrentFileList = [&](CMediaInfoArray& out) { out.Append(Playlist().GetList().GetKeyAt(1)); };
    AddPlayerZoneServices(std::move(services));
    // The key is read now because starting radio replaces the playlist it comes from.
    const int nSeedKey = Playlist().GetList().GetKeyAt(1);
    EXPECT_EQ(kHVQueryEnabled, Zone().OnCommand(-10047, 0));

    // Declined: nothing changes.
    EXPECT_EQ(1, Zone().OnCommand(10047, 0));
    EXPECT_EQ(1, nAsked);
    EXPECT_EQ(kZoneModeNormal, Zone().GetZoneMode());
    EXPECT_EQ(3, Playlist().GetList().GetCount());

    bAccept = true;
    EXPECT_EQ(1, Zone().OnCommand(10047, 0));
    EXPECT_EQ(2, nAsked);
    ASSERT_EQ(kZoneModeAutomaticPlaylist, Zone().GetZoneMode());
    // The three entries have given way to the seed alone.
    ASSERT_EQ(1, Playlist().GetList().GetCount());
    EXPECT_EQ(nSeedKey, Playlist().GetList().GetKeyAt(0));
    EXPECT_EQ(kHVQueryEnabled | kHVQueryChecked, Zone().OnCommand(-110047, 1));
    EXPECT_EQ(3, Zone().GetAutomaticPlaylist()->GetPlayed().GetCount()) << "the seed counts as three plays";

    // Again without 1: radio stops.
    EXPECT_EQ(1, Zone().OnCommand(10047, 0));
    // The count stays at 2: turning radio off does not ask the user, but it does stop playback.
    EXPECT_EQ(2, nAsked);
    EXPECT_EQ(kZoneModeNormal, Zone().GetZoneMode());
    EXPECT_FALSE(Zone().IsActive());

    // 1 starts it without asking, the generator choosing the first file.
    EXPECT_EQ(1, Zone().OnCommand(10047, 1));
    EXPECT_EQ(2, nAsked);
    EXPECT_EQ(kZoneModeAutomaticPlaylist, Zone().GetZoneMode());
    EXPECT_EQ(1, Playlist().GetList().GetCount());
    EXPECT_TRUE(Zone().IsActive());
    // No seed was given this time, so there are no plays credited in advance, unlike the three
    // above.
    EXPECT_EQ(0, Zone().GetAutomaticPlaylist()->GetPlayed().GetCount());

    // A song the user skips early is learnt as skipped, and the next pick plays.
    const int nSkippedKey = Playlist().GetList().GetKeyAt(0);
    Engine().m_nDurationMs = 120000;
    Engine().m_nPositionMs = 10000;
    // One update interval passes before the skip, so that the zone's timer can see the track at 10
    // s of 120 s.
    Clock().Advance(kZoneUpdateTimerMs);
    Pump();
    EXPECT_EQ(1, Zone().OnCommand(10003, 0));
    Pump();
    // The new pick is appended after the skipped song, so the list grows to two and the current
    // entry moves to index 1.
    ASSERT_EQ(2, Playlist().GetList().GetCount());
    EXPECT_EQ(1, Playlist().GetList().GetCurrent());
    CRadio* pGenerator = Zone().GetAutomaticPlaylist();
    ASSERT_EQ(1, pGenerator->GetSkipped().GetCount());
    EXPECT_EQ(nSkippedKey, pGenerator->GetSkipped().GetKeyAt(0));
    EXPECT_EQ(nSkippedKey, pGenerator->GetRecentKey(0));
    // A skipped song is listed as skipped and as recent, but it must not count as played.
    EXPECT_EQ(0, pGenerator->GetPlayed().GetCount());
}

} // namespace
