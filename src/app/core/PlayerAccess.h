#pragma once
// What the tools core and the flavor need of the playback zones, behind a small interface:
// by default the core's player core answers; tests install their own. Without a player core
// there is no zone: nothing plays, nothing is audible and zone commands go nowhere.
// Thread: the UI thread.

#include <cstdint>

#include "platform/base/WinTypes.h"

class IHVPlayerAccess {
public:
    virtual ~IHVPlayerAccess() = default;
    virtual int GetCurrentZoneIndex() const = 0;
    // A Play of the zone runs or its engine reports the state playing.
    virtual bool IsZonePlaying(int nZone) const = 0;
    // Plays the entry of the zone's current playlist (-1: its current position).
    virtual void PlayIndex(int nZone, int nIndex) = 0;
    // The file key of the file the zone's user hears; with bFallBack the current entry of the
    // zone's playlist when nothing is audible; -1 when there is none.
    virtual int GetAudibleFileKey(int nZone, bool bFallBack) const = 0;
    // Sends a zone command (WM_APP+1000 to the zone's window) and waits for it.
    virtual LRESULT SendZoneCommand(int nZone, int nCode, intptr_t nParam) = 0;
    virtual void StopTVPlayback() = 0;
};

// The installed access, else the player core's; installing is for tests (null restores).
IHVPlayerAccess* GetPlayerAccess();
void SetPlayerAccess(IHVPlayerAccess* pAccess);
