#pragma once
// Television pseudo-files (".tvlb"): a path that plays nothing and named items that carry the
// request to the TV engine, packed into one text. The player a request is for travels as its
// player id under "TVCtrlPtr", never as an address: the manager looks the id up among its own
// players, so a stale or forged id reaches no tuner. Also the named properties of a tuner's
// control and the channel it last played.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "system/files/FileName.h"

class CMediaFile;
class CTVDeviceManager;
class CTVPlayer;
class ITVControl;
class VXPlaybackEngine;

inline constexpr char16_t kTVActionItem[] = u"TVAction";
inline constexpr char16_t kTVPlayerItem[] = u"TVCtrlPtr";
inline constexpr char16_t kTVChannelItem[] = u"TVChannel";
inline constexpr char16_t kTVInputTypeItem[] = u"TVInputType";
inline constexpr char16_t kTVScanFile[] = u"Scanning TV Channels.tvlb";
inline constexpr char16_t kTVActionFile[] = u"ignore.tvlb";
inline constexpr char16_t kTVLastChannelFile[] = u"TV Channel.tvlb";

CWString GetTVControlProperty(ITVControl* pControl, const CWString& strName);
void SetTVControlProperty(ITVControl* pControl, const CWString& strName, const CWString& strValue);

// The pseudo-file of an engine action ("scan", "options", "reset"); the player (may be null)
// goes in as its id.
CFileName MakeTVActionFile(const CWString& strPath, const CWString& strAction, CTVPlayer* pPlayer);
// A channel record's pseudo-file with the items the zone adds when it plays one.
CFileName MakeTVChannelFile(CMediaFile* pChannel, CTVPlayer* pPlayer);
// The record that stands for a pseudo-file in playlists (not in the library), made the first
// time it is asked for; null without a library.
CMediaFile* GetTVPseudoFileRecord(const CFileName& file);
// Plays "Scanning TV Channels.tvlb" in the current zone (for the current zone's tuner), then
// stops the zone keeping its bookmark.
void StartTVChannelScanPlayback();
// The player a pseudo-file names; null when it names none of the manager's players.
CTVPlayer* GetTVPseudoFilePlayer(CTVDeviceManager& manager, const CFileName& file);

// The zone's engine when it is in TV mode (its value 10 is 11), else null; -1 the current zone.
VXPlaybackEngine* GetZoneTVEngine(int nZone);
// The channel number the current zone's TV engine shows; 0 when none.
int GetCurrentTVChannelNumber();
// Hands an action to the zone's engine (created when bUseZoneEngine) or its TV engine, else to a
// temporary engine made for the window; false when no engine could be had.
bool SendTVAction(int nZone, const CWString& strAction, HWND hWindow, bool bUseZoneEngine);
bool ShowTVEngineOptions(HWND hWindow, bool bUseZoneEngine, int nZone);
bool ResetTVEngine(HWND hWindow, int nZone);
// The "LastPlayedChannel" of the current zone's tuner, else of the busiest one; empty without
// a tuner.
CWString GetLastPlayedChannel(CTVDeviceManager& manager);
