/*
 * Checks the player core, which owns the zones, keeps one of them current and routes commands and
 * disc requests to them. The tests cover packing a zone number into a command parameter, creating
 * zones from the preferences, changing and removing zones, copying a list between zones, and
 * building and matching audio CD track paths. Zone tests call MakeZones or CreateZones first, fill
 * playlists through the support fixture, and read the outcome from the recorded commands, messages
 * and fake engines. The disc fixture also supplies the user's answer and the tracks on the disc.
 */
#include <gtest/gtest.h>

#include "library/databases/CurPlaylistDB.h"
#include "library/storage/MediaFile.h"
#include "platform/window/WinUser.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/ZoneServices.h"
#include "system/settings/Preferences.h"
#include "ZonesTestSupport.h"

namespace {

TEST(PlayerCoreUnpackTest, ZoneCommandParameters)
{
    struct SCase {
        int nCode;
        intptr_t nParam;
        int nZone;
        intptr_t nValue;
        const char* szWhy;
    };
    // The zone number plus one sits from bit 24 up and the value in the low 24 bits, so 0 there
    // can mean the current zone. Zone 2 with -5 packs to 0x03FFFFFB; bit 22 is set, so the upper
    // bits are filled and -5 comes back. 0x7FFFFF also has bit 22 set but bit 23 clear, and
    // filling from bit 24 up gives 0xFF7FFFFF, which is -0x800001.
    const SCase kCases[] = {
        {10003, ((2 + 1) << 24) | (-5 & 0xFFFFFF), 2, -5, "zone 2 with a negative value"},
        {10003, ((2 + 1) << 24) | 0x7FFFFF, 2, -0x800001, "bit 22 is the sign"},
        {10003, ((2 + 1) << 24) | 0x3FFFFF, 2, 0x3FFFFF, "the largest positive value"},
        {10003, -1, -1, -1, "a negative parameter names the current zone"},
        {10003, 1000, -1, 1000, "no zone bits name the current zone"},
        {110015, (1 << 24) | 7, 0, 7, "the high block unpacks the same way"},
        {-10015, (2 << 24) | 3, 1, 3, "a query unpacks the same way"},
        {22009, (2 << 24) | 3, -1, (2 << 24) | 3, "other blocks keep their parameter"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const SZoneCommandTarget target = UnpackZoneCommand(c.nCode, c.nParam);
        EXPECT_EQ(c.nZone, target.nZone);
        EXPECT_EQ(c.nValue, target.nValue);
    }
    EXPECT_EQ(PackZoneCommand(2, -5), ((2 + 1) << 24) | (-5 & 0xFFFFFF));
}

class PlayerCoreTest : public CZonesTest {};

TEST_F(PlayerCoreTest, ZonesFromSettings)
{
    struct SCase {
        int nCount;
        int nCurrent;
        int nExpectedCount;
        int nExpectedCurrent;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {0, 0, 1, 0, "no zones still makes one"},
        {-3, 0, 1, 0, "a negative count makes one"},
        {3, 7, 3, 2, "a current zone past the end is the last"},
        {3, -2, 3, 0, "a negative current zone is the first"},
        {2, 1, 2, 1, "a valid current zone stays"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The rows share one core, so the zones of the row before must go before CreateZones reads
        // the new settings.
        PlayerCore().ClearZones();
        g_PreferencesKey.WriteInt(kZoneCountSetting, c.nCount);
        g_PreferencesKey.WriteInt(kCurrentZoneSetting, c.nCurrent);
        EXPECT_TRUE(PlayerCore().CreateZones());
        EXPECT_EQ(c.nExpectedCount, PlayerCore().GetZoneCount());
        EXPECT_EQ(c.nExpectedCurrent, PlayerCore().GetCurrentZone());
        // The correction happens in memory alone: with three zones and a stored 7 the core uses
        // zone 2, and the preference still reads 7.
        EXPECT_EQ(c.nCurrent, g_PreferencesKey.ReadInt(kCurrentZoneSetting, 0)) << "the setting is not rewritten";
    }
}

TEST_F(PlayerCoreTest, CurrentZoneStepsAround)
{
    MakeZones(3);
    ASSERT_TRUE(PlayerCore().SetCurrentZone(2));
    EXPECT_EQ(1u, Commands(kCurrentZoneChangedCommand).size());
    // -1 steps forward and -2 steps back, both wrapping: from zone 2 of three, -1 leads to 0, and
    // -2 from there leads to 2 again.
    EXPECT_TRUE(PlayerCore().SetCurrentZone(-1));
    EXPECT_EQ(0, PlayerCore().GetCurrentZone());
    EXPECT_TRUE(PlayerCore().SetCurrentZone(-2));
    EXPECT_EQ(2, PlayerCore().GetCurrentZone());
    EXPECT_EQ(2, g_PreferencesKey.ReadInt(kCurrentZoneSetting, 0));
    m_aCommands.clear();
    // 9 is a marker that no zone here has as its index. Had choosing the current zone again stored
    // its index, the 9 would have become 2.
    g_PreferencesKey.WriteInt(kCurrentZoneSetting, 9);
    EXPECT_TRUE(PlayerCore().SetCurrentZone(2));
    EXPECT_TRUE(Commands(kCurrentZoneChangedCommand).empty()) << "the current zone again changes nothing";
    EXPECT_EQ(9, g_PreferencesKey.ReadInt(kCurrentZoneSetting, 0));
    EXPECT_FALSE(PlayerCore().SetCurrentZone(3));
    // Without zones there is nothing to step to, so the relative values fail too.
    PlayerCore().ClearZones();
    EXPECT_FALSE(PlayerCore().SetCurrentZone(-1));
    EXPECT_FALSE(PlayerCore().SetCurrentZone(-2));
}

TEST_F(PlayerCoreTest, RemovingZonesKeepsTheCurrentOne)
{
    MakeZones(3);
    // The pointer identifies the zone while its index changes: removing zone 1 moves this one from
    // index 2 to 1, and the current index has to move with it.
    CPlayerZone* pThird = PlayerCore().GetZone(2);
    ASSERT_TRUE(PlayerCore().SetCurrentZone(2));
    EXPECT_TRUE(PlayerCore().RemoveZone(1));
    EXPECT_EQ(1, PlayerCore().GetCurrentZone());
    EXPECT_EQ(pThird, PlayerCore().GetZone(-1));
    EXPECT_EQ(1, pThird->GetZoneIndex());
    EXPECT_EQ(2, g_PreferencesKey.ReadInt(kZoneCountSetting, 0));

    // Index 1 is now the current zone itself, so this call is refused with a message, unlike the
    // removal of index 1 above.
    EXPECT_FALSE(PlayerCore().RemoveZone(1));
    EXPECT_EQ(1u, m_aMessages.size()) << "the current zone cannot go";
    EXPECT_EQ(2, PlayerCore().GetZoneCount());
    EXPECT_FALSE(PlayerCore().RemoveZone(5));
}

TEST_F(PlayerCoreTest, RoutedCommandsReachTheirZone)
{
    MakeZones(3);
    // The last two arguments are the current entry and the zone. Entry 2 is current in zone 1 but
    // not in zone 0, so the same query with value 2 answers 5 for one and 1 for the other, which
    // shows which zone received it.
    SetPlaylist({u"/m/a.wav", u"/m/b.wav", u"/m/c.wav"}, 2, 1);
    SetPlaylist({u"/m/d.wav"}, 0, 0);
    // The query answers "ticked" for the zone's current entry.
    EXPECT_EQ(5, PlayerCore().RouteZoneCommand(-10015, PackZoneCommand(1, 2)));
    EXPECT_EQ(1, PlayerCore().RouteZoneCommand(-10015, PackZoneCommand(0, 2)));
    EXPECT_EQ(5, PlayerCore().RouteZoneCommand(-10015, 0)) << "no zone bits: the current zone";
    EXPECT_EQ(0, PlayerCore().RouteZoneCommand(-10015, PackZoneCommand(5, 0))) << "a missing zone answers 0";
}

TEST_F(PlayerCoreTest, SynchronizingAStoppedZoneCopiesItsList)
{
    MakeZones(3);
    // The source list is given no current entry (-1), while the copies are expected to stand on
    // their first entry.
    SetPlaylist({u"/m/a.wav", u"/m/b.wav"}, -1, 0);
    // A target of -1 means all the other zones. Naming the source as its own target, or a source
    // past the last zone, fails.
    ASSERT_TRUE(PlayerCore().SynchronizeZones(0, -1));
    for (int nZone : {1, 2}) {
        EXPECT_EQ(2, Playlist(nZone).GetList().GetCount());
        EXPECT_EQ(0, Playlist(nZone).GetList().GetCurrent());
        EXPECT_FALSE(Zone(nZone).IsActive());
    }
    EXPECT_FALSE(PlayerCore().SynchronizeZones(0, 0));
    EXPECT_FALSE(PlayerCore().SynchronizeZones(3, -1));
}

class PlayerCoreDiscTest : public CZonesTest {
protected:
    void SetUp() override
    {
        CZonesTest::SetUp();
        MakeZones(2);
        SPlayerZoneServices services = FakeEngineServices();
        services.fnAskQuestion = [this](const CWString& strText, const CWString&, int, int) {
            m_aMessages.push_back(strText);
            return m_nAnswer;
        };
        services.fnGetDiscTracks = [this](const CWString&, CMediaInfoArray& out) {
            if (!m_bDiscPresent)
                return;
            // Track numbers differ from list positions on purpose: track 5 is the second entry, so
            // code that took the number for an index would be caught.
            for (const char16_t* pszTrack : {u"E:\\Track01.cda", u"E:\\Track05.cda", u"E:\\Track06.cda"})
                out.Append(AddAudio(pszTrack)->GetKey());
        };
        InstallPlayerZoneServices(std::move(services));
    }

    int m_nAnswer = IDYES;
    bool m_bDiscPresent = true;
};

TEST_F(PlayerCoreDiscTest, AskedBeforeStoppingZonesPlayingTheDisc)
{
    SetPlaylist({u"E:\\Track01.cda"}, 0, 0);
    SetPlaylist({u"E:\\Track02.cda"}, 0, 1);
    ASSERT_EQ(1, Zone(0).PlayIndex(0));
    ASSERT_EQ(1, Zone(1).PlayIndex(0));
    m_nAnswer = IDNO;
    // The lower-case drive still matches the tracks on E:. A No leaves both zones playing, so
    // nothing may be stopped before the answer is known.
    EXPECT_FALSE(PlayerCore().StopZonesPlayingDisc(u"e:", u"Eject?"));
    EXPECT_TRUE(Zone(0).IsActive());
    EXPECT_TRUE(Zone(1).IsActive());
    m_nAnswer = IDYES;
    // The refused question above was recorded as well; clearing it lets the counts below start
    // from zero.
    m_aMessages.clear();
    EXPECT_TRUE(PlayerCore().StopZonesPlayingDisc(u"F:", u"Eject?"));
    EXPECT_TRUE(m_aMessages.empty()) << "another drive asks nothing";
    EXPECT_TRUE(PlayerCore().StopZonesPlayingDisc(u"E:", u"Eject?"));
    EXPECT_EQ(1u, m_aMessages.size()) << "asked once for both zones";
    EXPECT_FALSE(Zone(0).IsActive());
    EXPECT_FALSE(Zone(1).IsActive());
}

TEST_F(PlayerCoreDiscTest, ACDTrackStartsTheDiscList)
{
    PlayerCore().PlayAudioCDTrack(u"E:", 5, false);
    // This has to be an assertion that ends the test, since back() on an empty vector is
    // undefined.
    ASSERT_FALSE(Engine(0).m_aPlayed.empty());
    EXPECT_EQ(CWString(u"E:\\Track05.cda"), Engine(0).m_aPlayed.back());
    // Track -1 names no track: the list plays from its start.
    PlayerCore().PlayAudioCDTrack(u"E:", -1, false);
    EXPECT_EQ(CWString(u"E:\\Track01.cda"), Engine(0).m_aPlayed.back());
}

TEST(PlayerCoreDiscTrackPathTest, ACDTrackOfADevicePathIsAPathBelowTheDevice)
{
    struct SCase {
        const char16_t* pszDrive;
        const char16_t* pszExpected;
        const char* szWhy;
    };
    // The separator follows the form of the drive: a slash after a device path, a backslash after
    // a drive letter. The track number is padded to two digits.
    const SCase kCases[] = {
        {u"/dev/sr0", u"/dev/sr0/Track05.cda", "the device path the command line hands over"},
        {u"/dev/sr0/", u"/dev/sr0/Track05.cda", "a closing separator is not doubled"},
        {u"E:", u"E:\\Track05.cda", "a drive letter keeps its form"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(CWString(c.pszExpected), MakeAudioCDTrackPath(c.pszDrive, 5));
    }
}

TEST(PlayerCoreDiscTrackPathTest, ATrackLiesOnItsWholeDrive)
{
    struct SCase {
        const char16_t* pszPath;
        const char16_t* pszDrive;
        bool bOnDrive;
    };
    // A plain prefix test would fail here: /dev/sr1 begins /dev/sr10/Track05.cda, and an empty
    // drive begins any path. The drive's whole name has to match, with or without its closing
    // separator, and letter case does not matter for a drive letter.
    const SCase kCases[] = {
        {u"/dev/sr0/Track05.cda", u"/dev/sr0", true},
        {u"/dev/sr0/Track05.cda", u"/dev/sr0/", true},
        // A drive whose name begins another's is another drive.
        {u"/dev/sr10/Track05.cda", u"/dev/sr1", false},
        {u"/dev/sr1/Track05.cda", u"/dev/sr10", false},
        {u"E:\\Track05.cda", u"e:", true},
        {u"E:\\Track05.cda", u"E:\\", true},
        {u"E:\\Track05.cda", u"F:", false},
        {u"E:\\Track05.cda", u"", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.pszPath).ToUtf8() + " on " + CWString(c.pszDrive).ToUtf8());
        EXPECT_EQ(c.bOnDrive, IsAudioCDTrackOfDrive(c.pszPath, c.pszDrive));
    }
}

TEST_F(PlayerCoreDiscTest, PlayingTheDiscAsksWhilePlayingAndForAMissingDisc)
{
    SetPlaylist({u"/m/a.wav"});
    ASSERT_EQ(1, Zone().PlayIndex(0));
    m_nAnswer = IDNO;
    Zone().OnCommand(10033, 0);
    EXPECT_EQ(1u, m_aMessages.size());
    EXPECT_EQ(1u, Engine().m_aPlayed.size()) << "No keeps the playing file";

    m_nAnswer = IDYES;
    Zone().OnCommand(10033, 0);
    EXPECT_EQ(CWString(u"E:\\Track01.cda"), Engine().m_aPlayed.back());
    // The three disc tracks have replaced the single file that was in the list.
    EXPECT_EQ(3, Playlist().GetList().GetCount());

    // Stopping first removes the reason for the question about the playing file, so a message
    // recorded after this concerns the disc.
    Zone().Stop(0);
    m_aMessages.clear();
    m_bDiscPresent = false;
    // The fake gives the same answer to each question, so a cancel is used to end the request
    // after one.
    m_nAnswer = IDCANCEL;
    Zone().OnCommand(10033, 0);
    ASSERT_EQ(1u, m_aMessages.size()) << "a stopped zone asks only for the disc";
    EXPECT_EQ(CWString(u"There is no disc in the drive.\r\n\r\nPlease insert a disc and try again."), m_aMessages[0]);
}

} // namespace
