#pragma once
// The fixture of the zone tests: a UI thread, a core with a database core and a player core,
// a library with the fields the zones read, fake engines for every zone, and recorders for the
// commands and message boxes a zone sends out.

#include <cstdint>
#include <set>
#include <vector>

#include "FakePlaybackEngine.h"
#include "playback/zones/ZoneServices.h"
#include "support/HalvoraTest.h"

class CHVPlayerCore;
class CMediaFile;
class CPlayerZone;
class CCurPlaylistDB;
class HVDB;

struct SZonesCommand {
    int nCode;
    intptr_t nParam;
    bool bSent;
};

class CZonesTest : public CHalvoraTest {
protected:
    void SetUp() override;
    void TearDown() override;

    HVDB& Db();
    CHVPlayerCore& PlayerCore();
    // Makes n zones (settings "Player Zone Count") with zone 0 current.
    void MakeZones(int nCount);
    CPlayerZone& Zone(int nIndex = 0);
    CCurPlaylistDB& Playlist(int nZone = 0);
    // The zone's engine, made when missing.
    CZonesFakeEngine& Engine(int nZone = 0);
    // An "Audio" record of the file name.
    CMediaFile* AddAudio(const char16_t* pszFileName, const char16_t* pszType = u"Audio");
    // The zone's playlist holds these files (current entry nCurrent).
    void SetPlaylist(const std::vector<const char16_t*>& aFiles, int nCurrent = 0, int nZone = 0);
    // Services that record the commands, messages and product options, with the default engine
    // maker (the player module's).
    SPlayerZoneServices RecordingServices();
    // Services that make fake engines (tests that install their own services start from it).
    SPlayerZoneServices FakeEngineServices();
    // Dispatches queued messages (posted zone commands, tasks) until none is left.
    void Pump();
    // The recorded bus commands with that code.
    std::vector<SZonesCommand> Commands(int nCode) const;

    std::vector<SZonesCommand> m_aCommands;
    std::vector<CWString> m_aMessages;
    // Product options that are on.
    std::set<int> m_anOptions{129};
    std::vector<CZonesFakeEngine*> m_apEngines;
};
