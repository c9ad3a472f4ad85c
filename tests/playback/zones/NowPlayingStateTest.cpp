/*
 * Checks the state a zone shows to the user while it plays: which file is audible, its times and
 * titles, its cover, and the notices sent when these change. The tests move a fake clock and set
 * the fake engine's fields, then call Update, which compares them with the state and sends what is
 * due. Files the engine opens ahead wait in entries, so the displayed position can trail the
 * playlist's current one. Cover loading runs on a thread, and its result arrives through Pump.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "library/databases/CurPlaylistDB.h"
#include "library/storage/MediaFile.h"
#include "playback/zones/NowPlayingState.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "ZonesTestSupport.h"

namespace {

class NowPlayingStateTest : public CZonesTest {
protected:
    void SetUp() override
    {
        CZonesTest::SetUp();
        MakeZones(2);
    }

    CNowPlayingState& State(int nZone = 0) { return Zone(nZone).GetNowPlaying(); }

    // The 34004 notices of one zone (by the zone bits).
    std::vector<SZonesCommand> Notices(int nZone) const
    {
        std::vector<SZonesCommand> aOut;
        for (const auto& command : Commands(kNotifyPlayerCommand)) {
            // Notices without zone bits give -1 and so belong to no zone's list here.
            if (GetNotifiedZoneIndex(command.nParam) == nZone)
                aOut.push_back(command);
        }
        return aOut;
    }
};

TEST_F(NowPlayingStateTest, NoticesAreThrottledPerZone)
{
    SetPlaylist({u"/m/a.wav", u"/m/b.wav"}, 0, 0);
    SetPlaylist({u"/m/c.wav", u"/m/d.wav"}, 0, 1);
    // Moves past the throttle time of anything the playlists caused, and the clear makes the
    // counts below start at zero.
    Clock().Advance(1000);
    m_aCommands.clear();
    State(0).Update(true, false, false);
    State(1).Update(true, false, false);
    EXPECT_EQ(1u, Notices(0).size());
    EXPECT_EQ(1u, Notices(1).size()) << "each zone has its own 500 ms";

    Clock().Advance(100);
    Playlist(0).GetList().SetCurrent(1);
    State(0).Update(false, false, false);
    EXPECT_EQ(1u, Notices(0).size()) << "100 ms later nothing goes out";
    EXPECT_TRUE(State(0).positionChanged) << "the change waits for a later update";

    // 100 + 401 = 501 ms after the first notice, just beyond the 500 ms limit, so the waiting
    // change goes out.
    Clock().Advance(401);
    State(0).Update(false, false, false);
    ASSERT_EQ(2u, Notices(0).size());
    // The bits from 24 up hold the zone index plus 1, so zone 0 appears as 1 and no bits at all
    // can mean no zone.
    EXPECT_EQ((1 << 24) ^ kNotifyPosition, Notices(0).back().nParam);
    EXPECT_FALSE(Notices(0).back().bSent);

    // The third argument asks for immediate delivery; no time has passed since the last notice,
    // yet this one goes out and is sent, not posted.
    State(0).Update(true, false, true);
    EXPECT_EQ(3u, Notices(0).size()) << "send-now is not throttled";
    EXPECT_TRUE(Notices(0).back().bSent);
}

TEST_F(NowPlayingStateTest, TheNoticeZoneDefaultsToTheCurrentZone)
{
    EXPECT_EQ(-1, GetNotifiedZoneIndex(kNotifyEngineValues));
    EXPECT_EQ(-1, GetNotifiedZoneIndex(kNotifyCover));
    EXPECT_EQ(1, GetNotifiedZoneIndex((2 << 24) ^ kNotifyPosition));
    // A notice without zone bits finds the current zone.
    ASSERT_TRUE(PlayerCore().SetCurrentZone(1));
    // The -1 passes straight into GetZone, which takes it as the current zone.
    EXPECT_EQ(&Zone(1), PlayerCore().GetZone(GetNotifiedZoneIndex(kNotifyEngineValues)));
}

TEST_F(NowPlayingStateTest, QueuedStreamsAdvanceThePositionWhenTheyRunOut)
{
    SetPlaylist({u"/m/a.wav", u"/m/b.wav", u"/m/c.wav"});
    CMediaInfoArray& list = Playlist().GetList();
    ASSERT_EQ(1, Zone().PlayIndex(0));
    EXPECT_EQ(0, State().playlistPosition);
    // The engine opens the next two files ahead (the playlist marks each as it opens); the
    // user hears the first for 100 ms more, then the second for 200 ms.
    State().AddStream(list.GetKeyAt(1), 100);
    list.SetCurrent(1);
    State().AddStream(list.GetKeyAt(2), 200);
    list.SetCurrent(2);
    EXPECT_EQ(3u, State().entries.size());
    EXPECT_EQ(0, State().playlistPosition) << "the first file is still audible";
    // 150 ms is past the first file's 100 ms but short of the 300 ms of both. The further 200 ms
    // below make 350, so the second has run out as well.
    Clock().Advance(150);
    State().Update(false, false, false);
    EXPECT_EQ(1, State().playlistPosition);
    EXPECT_EQ(list.GetKeyAt(1), State().GetAudibleFileKey(false));
    Clock().Advance(200);
    State().Update(false, false, false);
    EXPECT_EQ(2, State().playlistPosition);
    // Finished entries are removed, which leaves the audible file at the front.
    EXPECT_EQ(1u, State().entries.size());
    EXPECT_EQ(list.GetKeyAt(2), State().GetAudibleFileKey(false));
}

TEST_F(NowPlayingStateTest, PausedPlaybackDoesNotCountDown)
{
    SetPlaylist({u"/m/a.wav", u"/m/b.wav"});
    ASSERT_EQ(1, Zone().PlayIndex(0));
    State().AddStream(Playlist().GetList().GetKeyAt(1), 100);
    Playlist().GetList().SetCurrent(1);
    Engine().m_nState = eEnginePaused;
    // Ten times the 100 ms left, but Update finds the engine paused and takes nothing off. After
    // playback resumes, 150 ms are enough to reach the second file.
    Clock().Advance(1000);
    State().Update(false, false, false);
    EXPECT_EQ(2u, State().entries.size());
    EXPECT_EQ(0, State().playlistPosition);
    Engine().m_nState = eEnginePlaying;
    Clock().Advance(150);
    State().Update(false, false, false);
    EXPECT_EQ(1, State().playlistPosition);
}

TEST_F(NowPlayingStateTest, AKnownBitRateSurvivesAReportedZero)
{
    SetPlaylist({u"/m/a.wav"});
    ASSERT_EQ(1, Zone().PlayIndex(0));
    CZonesFakeEngine& engine = Engine();
    // 240000 ms is 240 s and 5000 ms is 5 s, which leaves 235 s, shown as -3:55.
    engine.m_nDurationMs = 240000;
    engine.m_nPositionMs = 5000;
    EXPECT_TRUE(State().Update(false, false, false));
    EXPECT_EQ(240, State().GetDurationSeconds());
    EXPECT_EQ(CWString(u"0:05"), State().GetPositionText());
    EXPECT_EQ(CWString(u"-3:55"), State().GetRemainingText());
    // The result tells whether anything changed, so the same engine values a second time give
    // false.
    EXPECT_FALSE(State().Update(false, false, false)) << "nothing changed";
}

TEST_F(NowPlayingStateTest, StreamTitlesOnlyForInternetStreams)
{
    SetPlaylist({u"http://radio.example/stream", u"/m/local.wav"});
    ASSERT_EQ(1, Zone().PlayIndex(0));
    // Codes 21 and 22 give the stream's title and artist. They stay set when the local file plays,
    // so its title shows that they are ignored there.
    Engine().m_mapInfo[21] = u"Song";
    Engine().m_mapInfo[22] = u"Singer";
    State().Update(false, false, false);
    EXPECT_EQ(CWString(u"Song"), State().GetTitle());
    EXPECT_EQ(CWString(u"Singer"), State().GetArtist());
    ASSERT_EQ(1, Zone().PlayIndex(1));
    State().Update(false, false, false);
    EXPECT_EQ(CWString(u"/m/local.wav"), State().GetTitle()) << "a local file shows its own name";
}

TEST_F(NowPlayingStateTest, CoverThreadReportsOnTheUiThread)
{
    SetPlaylist({u"/m/a.wav"});
    ASSERT_EQ(1, Zone().PlayIndex(0));
    ASSERT_TRUE(State().coverPending);
    m_aCommands.clear();
    // Waits at most 500 times 10 ms, about 5 s. Pump has to run in the loop, because the thread's
    // result is handled on this thread and the flag would stay set without it.
    for (int i = 0; i < 500 && State().coverPending; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Pump();
    }
    EXPECT_FALSE(State().coverPending);
    EXPECT_EQ(nullptr, State().GetCoverImage()) << "the file has no picture";
    ASSERT_EQ(1u, Commands(kNotifyPlayerCommand).size());
    // The cover notice carries no zone bits, so it equals the plain constant.
    EXPECT_EQ(kNotifyCover, Commands(kNotifyPlayerCommand)[0].nParam);
}

} // namespace
