// The zones as the running program holds them: registered with the core's router, answered by
// the core's flavor, and taking back at start-up what the last shutdown left.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/storage/MediaFile.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "playback/zones/ZoneServices.h"
#include "system/settings/Preferences.h"
#include "ZonesTestSupport.h"

namespace {

// The tests look at a zone from outside: at its window in the router's entry list, and at the
// shutdown values it keeps per zone in g_PreferencesKey. State planted there has to be written
// before MakeZones, since the tests expect a zone to hold it as soon as it is made.
class ZoneWiringTest : public CZonesTest {
protected:
    static bool IsRegistered(HWND hWnd)
    {
        const auto& aEntries = GetRouter()->GetEntries();
        // Entries can be null, so the pointer is tested before its window is compared.
        return std::any_of(aEntries.begin(), aEntries.end(),
                           [hWnd](const auto& spEntry) { return spEntry && spEntry->window == hWnd; });
    }
    static int ShutdownValue(const char16_t* pszName, int nZone)
    {
        // The -1 is the default, so it comes back when nothing was stored for that zone.
        return g_PreferencesKey.ReadInt(pszName, -1, 0, nZone);
    }
    // Stands in for an earlier run by writing the three values directly, under the same setting
    // names that ShutdownValue reads.
    static void LeaveShutdownState(int nZone, int nState, int nMode, int nModeData)
    {
        g_PreferencesKey.WriteInt(kShutdownPlaybackStateSetting, nState, 0, nZone);
        g_PreferencesKey.WriteInt(kShutdownPlaybackModeSetting, nMode, 0, nZone);
        g_PreferencesKey.WriteInt(kShutdownPlaybackModeDataSetting, nModeData, 0, nZone);
    }
};

TEST_F(ZoneWiringTest, ZonesHearTheRoutersNoticesAndSaveTheirStateAtShutdown)
{
    // The router comes before the zones, so that it is there to register with when their windows
    // are made.
    ASSERT_TRUE(g_pCore->CreateRouter());
    MakeZones(2);
    ASSERT_TRUE(IsRegistered(Zone(0).GetWindow()));
    ASSERT_TRUE(IsRegistered(Zone(1).GetWindow()));
    SetPlaylist({u"/m/a.wav", u"/m/b.wav"});
    // Zone 0 alone is started; zone 1 stays idle, so the two saved states must differ and neither
    // zone can pass with the other's value.
    ASSERT_EQ(1, Zone(0).PlayIndex(1));

    // The shutdown's "save the UI's data" notice, as the router hands it out.
    (void)GetRouter()->ExecuteCommand(34045, 0, -1, nullptr, 0, 0, nullptr, 1);
    EXPECT_EQ(eEnginePlaying, ShutdownValue(kShutdownPlaybackStateSetting, 0));
    EXPECT_EQ(kZoneModeNormal, ShutdownValue(kShutdownPlaybackModeSetting, 0));
    EXPECT_EQ(eEngineStopped, ShutdownValue(kShutdownPlaybackStateSetting, 1)) << "the idle zone saved too";

    // The handle is fetched while the zone still exists, because Zone(1) cannot be asked for it
    // after the removal.
    const HWND hSecond = Zone(1).GetWindow();
    ASSERT_TRUE(PlayerCore().RemoveZone(1));
    EXPECT_FALSE(IsRegistered(hSecond)) << "a zone that goes leaves the router";
}

TEST_F(ZoneWiringTest, TheNextStartTakesBackTheModeAndPlaysOnWhatPlayed)
{
    // One row holds the state and mode left behind, the mode expected after the start, and whether
    // playback goes on.
    struct SCase {
        int nState;
        int nMode;
        int nExpectedMode;
        bool bResumes;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {eEnginePlaying, kZoneModeNormal, kZoneModeNormal, true, "a zone that played plays on"},
        {eEngineWaiting, kZoneModeNormal, kZoneModeNormal, true, "a file still opening was about to play"},
        {eEnginePaused, kZoneModeNormal, kZoneModeNormal, false, "a paused zone stays quiet"},
        {eEngineStopped, kZoneModeImages, kZoneModeImages, false, "the image mode comes back"},
        {eEnginePlaying, kZoneModeAutomaticPlaylist, kZoneModeAutomaticPlaylist, true,
         "radio plays on, its chooser starting afresh"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The zone of the previous row goes first, so that MakeZones builds a new one from the
        // state written just before it.
        PlayerCore().ClearZones();
        LeaveShutdownState(0, c.nState, c.nMode, 0);
        MakeZones(1);
        EXPECT_EQ(c.nState, Zone().GetShutdownPlaybackState());
        EXPECT_EQ(c.nExpectedMode, Zone().GetZoneMode());
        // Entry 1 is made current, so a resume that began at the top of the list would play a.wav
        // and fail the check below.
        SetPlaylist({u"/m/a.wav", u"/m/b.wav"}, 1);
        // With a single zone the result is 1 when it was resumed and 0 when it was left quiet.
        EXPECT_EQ(c.bResumes ? 1 : 0, PlayerCore().ResumeShutdownPlayback());
        EXPECT_EQ(c.bResumes, Zone().IsActive());
        if (c.bResumes) {
            // The list of played files is read only for rows that resume, since back() needs at
            // least one element.
            EXPECT_EQ(CWString(u"/m/b.wav"), Engine().m_aPlayed.back()) << "the current entry";
        }
    }
}

TEST_F(ZoneWiringTest, AZoneAlreadyPlayingAtStartIsLeftAlone)
{
    LeaveShutdownState(0, eEnginePlaying, kZoneModeNormal, 0);
    MakeZones(1);
    SetPlaylist({u"/m/a.wav", u"/m/b.wav"});
    // Playback starts before the resume is asked for, although the stored state says "playing" as
    // well. The count of one played file below shows that nothing was started a second time.
    ASSERT_EQ(1, Zone().PlayIndex(0));
    EXPECT_EQ(0, PlayerCore().ResumeShutdownPlayback());
    EXPECT_EQ(1u, Engine().m_aPlayed.size());
}

TEST_F(ZoneWiringTest, TheApplicationsFlavorAnswersTheZones)
{
    ASSERT_TRUE(g_pCore->CreateFlavor());
    MakeZones(1);
    SetPlaylist({u"/m/a.wav", u"/m/b.wav"}, 1);
    // These services replace the ones from SetUp. Just the engine maker and the message box are
    // set here, so the text and extras functions checked below are not the test's own.
    SPlayerZoneServices services = FakeEngineServices();
    services.fnShowMessage = [this](const CWString& strText, const CWString&) { m_aMessages.push_back(strText); };
    InstallPlayerZoneServices(std::move(services));

    // The application's answer: an empty request plays the current entry.
    CPlayRequest request(CMediaInfoArray(&Db()), kInsertReplace);
    // The request holds no files and does not turn to the view, which leaves the playlist's
    // current entry, b.wav at index 1, as the thing to play.
    request.UseViewWhenEmpty = 0;
    Zone().PlayFiles(request);
    EXPECT_TRUE(m_aMessages.empty()) << "no \"nothing to play\"";
    ASSERT_FALSE(Engine().m_aPlayed.empty());
    EXPECT_EQ(CWString(u"/m/b.wav"), Engine().m_aPlayed.back());

    CMediaFile* pStream = AddAudio(u"http://radio.example/stream");
    EXPECT_EQ(GetFlavor()->GetNothingPlayedText(u"http://radio.example/stream"),
              GetPlayerZoneServices().fnGetNothingPlayedText(pStream));
    // The text for an empty name must differ from the stream's, which shows that the record's file
    // name reaches the flavor.
    EXPECT_NE(CHVFlavor().GetNothingPlayedText(CWString()), GetPlayerZoneServices().fnGetNothingPlayedText(pStream));
    EXPECT_EQ(GetFlavor()->GetPlayFailedText(u"details"), GetPlayerZoneServices().fnGetPlayFailedText(u"details"));
    EXPECT_TRUE(GetPlayerZoneServices().fnShowNowPlayingExtras());
}

} // namespace
