#pragma once
// CHVPlayerCore: the player core, owner of the playback zones and the current zone. Zones come
// from the settings "Player Zone Count" and "Player Zone Current" at start-up; every zone
// command of the 10000 and 110000 blocks reaches its zone through RouteZoneCommand, whose
// parameter packs the zone as ((zone index + 1) << 24) | (value & 0xFFFFFF).
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CPlayerZone;
class CProcessNowPlayingBlock;
class CSharedMemory;

inline constexpr char16_t kZoneCountSetting[] = u"Player Zone Count";
inline constexpr char16_t kCurrentZoneSetting[] = u"Player Zone Current";
inline constexpr int kCurrentZoneChangedCommand = 34037;

// A zone command's parameter: the zone (-1 the current one) and the value it carries.
struct SZoneCommandTarget {
    int nZone;
    intptr_t nValue;
};
// Unpacks the parameter of a code of the zone blocks; other codes go to the current zone
// with the parameter unchanged.
SZoneCommandTarget UnpackZoneCommand(int nCode, intptr_t nParam);
// The parameter that carries nValue to zone nZone.
intptr_t PackZoneCommand(int nZone, int nValue);

// A CD track's path: "<device>/TrackNN.cda" for a drive's device path ("/dev/sr0"), and
// "<letter>:\TrackNN.cda" for a drive letter.
CWString MakeAudioCDTrackPath(const CWString& strDrive, int nTrack);
// Whether a track's path of that form lies on the drive (a device path or a drive letter, "E:"
// or "E:\"); the whole drive is compared, without case.
bool IsAudioCDTrackOfDrive(const CWString& strPath, const CWString& strDrive);

class CHVPlayerCore {
public:
    CHVPlayerCore();
    virtual ~CHVPlayerCore();
    CHVPlayerCore(const CHVPlayerCore&) = delete;
    CHVPlayerCore& operator=(const CHVPlayerCore&) = delete;

    // The zones of the settings, each with the mode the last shutdown left.
    bool CreateZones();
    // The zones that were playing (or opening a file to play) when the program last shut down,
    // and play nothing now, play their current entry again; the number that started.
    int ResumeShutdownPlayback();
    CPlayerZone* GetZone(int nIndex) const;
    int GetZoneCount() const { return int(zones.size()); }
    int GetCurrentZone() const { return currentZone; }
    // The zone engine's display window; an engine without one of its own (the player module
    // keeps no windows) has the program's stand-in (SetStandInDisplays). Null without an engine.
    HWND GetZoneEngineWindow(int nIndex, int nArgument) const;
    // The program's windows that show a zone's pictures in place of its engine's display.
    using FStandInDisplay = std::function<HWND(int nZone)>;
    void SetStandInDisplays(FStandInDisplay fnDisplay) { standInDisplay = std::move(fnDisplay); }
    bool AddZone(bool bSaveCount);
    bool RemoveZone(int nIndex);
    bool SetCurrentZone(int nIndex);
    int UpdateZoneDisplays();
    LRESULT RouteZoneCommand(int nCode, intptr_t nParam);
    bool SynchronizeZones(int nSource, int nTarget);
    int StopAllZones();
    bool StopZonesPlayingFile(const CWString& strFileName);
    int StopLiveTVZones();
    // Stops the active zones that play a CD track ("cda") of that drive; with a question,
    // asks it first (once) and stops nothing when the answer is not Yes (false).
    bool StopZonesPlayingDisc(const CWString& strDrive, const CWString& strQuestion);
    LRESULT ClearCurrentPlaylist(bool bKeepPlaying);
    // Plays a CD track (MakeAudioCDTrackPath); not direct, the disc's track
    // list from that track.
    void PlayAudioCDTrack(const CWString& strDrive, int nTrack, bool bDirect);
    void PlayInCurrentZone(const CWString& strFileName);
    // Command 21012 (file properties) for the current zone's audible file, when it has a record.
    void ShowNowPlayingFileProperties();
    int ClearZones();
    // The process-wide now-playing block when this instance owns it (null otherwise);
    // pbNewOwner is set when this call took it over.
    CSharedMemory* GetProcessSharedMemory(bool* pbNewOwner = nullptr);

private:
    FStandInDisplay standInDisplay;
    int currentZone = 0;
    std::vector<std::unique_ptr<CPlayerZone>> zones;
    std::unique_ptr<CProcessNowPlayingBlock> m_spSharedMemory;
};

// The running program's player core, as the application's core answers through its source;
// null without a source or a core.
CHVPlayerCore* GetPlayerCore();
// Set by the application's core when it is made.
void SetPlayerCoreSource(CHVPlayerCore* (*pfnSource)());
