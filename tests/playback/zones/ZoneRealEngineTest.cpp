#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Radio.h"
#include "library/storage/MediaFile.h"
#include "playback/engine/EngineWavTestSupport.h"
#include "playback/engine/PlaybackEngineFactory.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/ZoneServices.h"
#include "system/settings/SettingsKey.h"
#include "ZonesTestSupport.h"

namespace {

// A zone with the player module's engine, whose sound goes to a WAV file.
class ZoneRealEngineTest : public CZonesTest {
protected:
    void SetUp() override
    {
        CZonesTest::SetUp();
        InstallPlayerZoneServices(RecordingServices());
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPlaybackEngineKeyName, kSettingsCreate));
        key.WriteString(u"Audio Output", u"wav");
        key.WriteString(u"Audio Output File", CWString::FromUtf8(OutputPath().string()));
        MakeZones(1);
    }

    std::filesystem::path OutputPath() const { return HomePath() / "zone-out.wav"; }

    // Pumps the UI thread with the program's clock following the real one, so that the zone's
    // timers and its count-down of the audible stream run as they would.
    bool PumpZoneUntil(const std::function<bool()>& fnDone)
    {
        auto last = std::chrono::steady_clock::now();
        return PumpEngineReportsUntil(fnDone, std::chrono::seconds(30), [&] {
            const auto now = std::chrono::steady_clock::now();
            const auto nMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
            if (nMs <= 0)
                return;
            Clock().Advance(static_cast<uint64_t>(nMs));
            last += std::chrono::milliseconds(nMs);
        });
    }
};

TEST_F(ZoneRealEngineTest, TwoEntriesPlayThroughTheModuleIntoOneFileAndTheZoneMovesOn)
{
    const CEngineSamples aFirst = EngineTone(kEngineRate * 3 / 10, 440);
    const CEngineSamples aSecond = EngineTone(kEngineRate / 5, 660);
    WriteEngineWav(HomePath() / "first.wav", aFirst);
    WriteEngineWav(HomePath() / "second.wav", aSecond);
    const CWString strFirst = CWString::FromUtf8((HomePath() / "first.wav").string());
    const CWString strSecond = CWString::FromUtf8((HomePath() / "second.wav").string());
    SetPlaylist({strFirst.GetString(), strSecond.GetString()});
    Playlist().SetContinuousMode(kContinuousOff);

    ASSERT_EQ(1, Zone().PlayIndex(0));
    ASSERT_NE(nullptr, Zone().GetPlaybackEngine(false)) << "the player module loads";
    ASSERT_TRUE(PumpZoneUntil([&] { return Playlist().GetList().GetCurrent() == 1 && !Zone().IsActive(); }))
        << "current " << Playlist().GetList().GetCurrent() << ", active " << Zone().IsActive();
    EXPECT_EQ(1, Zone().GetNowPlaying().playlistPosition);
    EXPECT_TRUE(m_aMessages.empty());

    // The engine writes the end of the WAV file when it goes.
    PlayerCore().ClearZones();
    PumpEngineReports();
    const std::optional<CEngineSamples> aOut = ReadEngineWav(OutputPath());
    ASSERT_TRUE(aOut);
    CEngineSamples aJoined = aFirst;
    aJoined.insert(aJoined.end(), aSecond.begin(), aSecond.end());
    ASSERT_EQ(aJoined.size(), aOut->size()) << "no gap and no overlap";
    EXPECT_EQ(0u, EngineSamplesDiffering(aJoined, *aOut)) << "the output is the two files one after the other";
}

TEST_F(ZoneRealEngineTest, RadioPlaysTheSeedFirstAndTopsTheListUpFromTheLibraryAsEachFileEnds)
{
    std::vector<int> anAudioKeys;
    for (const char* pszName : {"seed.wav", "one.wav", "two.wav", "three.wav"}) {
        const std::filesystem::path path = HomePath() / pszName;
        WriteEngineWav(path, EngineTone(kEngineRate / 5, 440));
        CMediaFile* pRecord = AddAudio(CWString::FromUtf8(path.string()).GetString());
        pRecord->SetString(u"Artist", CWString::FromUtf8(pszName), false);
        anAudioKeys.push_back(pRecord->GetKey());
    }
    // Not audio: radio never chooses it.
    const int nVideoKey = AddAudio(u"/no/such/film.mkv", u"Video")->GetKey();
    CMediaInfoArray seed(&Db());
    seed.Append(anAudioKeys[0]);

    Zone().StartAutomaticPlaylist(false, &seed);
    ASSERT_EQ(kZoneModeAutomaticPlaylist, Zone().GetZoneMode());
    CMediaInfoArray& list = Playlist().GetList();
    ASSERT_EQ(1, list.GetCount()) << "the seed is cut to its first file";
    EXPECT_EQ(anAudioKeys[0], list.GetKeyAt(0));
    ASSERT_TRUE(Zone().IsActive());

    // Each file that ends makes the generator pick one more, appended and played.
    ASSERT_TRUE(PumpZoneUntil([&] { return list.GetCount() >= 4 && list.GetCurrent() == 3; }))
        << "entries " << list.GetCount() << ", current " << list.GetCurrent();
    for (int i = 0; i < list.GetCount(); ++i) {
        EXPECT_NE(nVideoKey, list.GetKeyAt(i)) << "entry " << i;
        EXPECT_NE(anAudioKeys.end(), std::find(anAudioKeys.begin(), anAudioKeys.end(), list.GetKeyAt(i)));
    }
    CRadio* pGenerator = Zone().GetAutomaticPlaylist();
    ASSERT_NE(nullptr, pGenerator);
    // Three plays of the seed, then one for every file that played to its end.
    EXPECT_EQ(3 + 3, pGenerator->GetPlayed().GetCount());
    EXPECT_EQ(list.GetKeyAt(2), pGenerator->GetRecentKey(0));
    EXPECT_EQ(list.GetKeyAt(0), pGenerator->GetRecentKey(2));
    EXPECT_TRUE(m_aMessages.empty());

    // Stopping leaves radio mode: the list stays what it is.
    Zone().Stop(1);
    EXPECT_EQ(kZoneModeNormal, Zone().GetZoneMode());
    EXPECT_EQ(4, list.GetCount());
}

} // namespace
