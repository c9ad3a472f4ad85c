/*
 * Gives callers a narrow interface to the zones, with answers that hold up when there is no player
 * core or no such zone. GetPlayerAccess returns the object set by SetPlayerAccess, or else the
 * built-in one, which looks up the player core afresh on each call.
 */
#include "app/core/PlayerAccess.h"

#include "app/core/HVCore.h"
#include "platform/window/Message.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"

namespace {

// The running program's zones, through the core's player core.
class CPlayerCoreAccess final : public IHVPlayerAccess {
public:
    // Without a player core the answer is 0, which looks the same as the first index.
    int GetCurrentZoneIndex() const override
    {
        const CHVPlayerCore* pPlayerCore = GetPlayerCore();
        return pPlayerCore ? pPlayerCore->GetCurrentZone() : 0;
    }
    // Either sign is enough: the zone says it is in play, or its engine's state is playing.
    bool IsZonePlaying(int nZone) const override
    {
        const CPlayerZone* pZone = Zone(nZone);
        return pZone && (pZone->IsInPlay() || pZone->GetEngineState() == eEnginePlaying);
    }
    void PlayIndex(int nZone, int nIndex) override
    {
        if (CPlayerZone* pZone = Zone(nZone))
            pZone->PlayIndex(nIndex);
    }
    int GetAudibleFileKey(int nZone, bool bFallBack) const override
    {
        CPlayerZone* pZone = Zone(nZone);
        return pZone ? pZone->GetNowPlaying().GetAudibleFileKey(bFallBack) : -1;
    }
    // SendMessageW returns only after the zone's window has handled the command, so the result is
    // the window's own; 0 can also mean that there is no such zone.
    LRESULT SendZoneCommand(int nZone, int nCode, intptr_t nParam) override
    {
        const CPlayerZone* pZone = Zone(nZone);
        return pZone ? SendMessageW(pZone->GetWindow(), WM_HVCOMMAND, static_cast<WPARAM>(nCode), nParam) : 0;
    }
    void StopTVPlayback() override
    {
        if (CHVPlayerCore* pPlayerCore = GetPlayerCore())
            pPlayerCore->StopLiveTVZones();
    }

private:
    static CPlayerZone* Zone(int nZone)
    {
        const CHVPlayerCore* pPlayerCore = GetPlayerCore();
        return pPlayerCore ? pPlayerCore->GetZone(nZone) : nullptr;
    }
};

// Not owned: whoever sets the object keeps it alive until another one or null replaces it.
IHVPlayerAccess* s_pPlayerAccess = nullptr;

} // namespace

IHVPlayerAccess* GetPlayerAccess()
{
    static CPlayerCoreAccess s_playerCoreAccess;
    return s_pPlayerAccess ? s_pPlayerAccess : &s_playerCoreAccess;
}

// Null brings back the built-in access.
void SetPlayerAccess(IHVPlayerAccess* pAccess)
{
    s_pPlayerAccess = pAccess;
}
