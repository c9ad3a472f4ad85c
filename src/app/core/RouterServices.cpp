/*
 * Provides the default IHVRouterServices, which passes requests on to the player core or the tools
 * core. Zone commands and the current zone's engine go through the player core; file and key
 * commands and the command handlers come from the tools core. The cores are looked up again on
 * each call and not kept, so a missing core, zone or handler gives 0 or null.
 */
#include "app/core/Router.h"

#include "app/core/CommandHandler.h"
#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"

namespace {

CHVCommandHandler* RouterServicesHandler(CHVToolsCore* pToolsCore, EHVCommandHandlerKind eKind)
{
    if (!pToolsCore)
        return nullptr;
    switch (eKind) {
    case EHVCommandHandlerKind::Playlists:
        return pToolsCore->GetPlaylistsCommandHandler();
    case EHVCommandHandlerKind::General:
        return pToolsCore->GetGeneralCommandHandler();
    case EHVCommandHandlerKind::Tools:
        return pToolsCore->GetToolsCommandHandler();
    case EHVCommandHandlerKind::Help:
        return pToolsCore->GetHelpCommandHandler();
    case EHVCommandHandlerKind::Other:
        return pToolsCore->GetOtherCommandHandler();
    }
    // Reached only by a value outside the listed kinds, for instance one cast from an integer.
    return nullptr;
}

class CDefaultRouterServices final : public IHVRouterServices {
public:
    LRESULT RouteZoneCommand(intptr_t nParam, int nCode) override
    {
        CHVPlayerCore* pPlayerCore = GetPlayerCore();
        // The parameters arrive in the opposite order to the one the player core takes; both are
        // integers, so a mix-up can still compile.
        return pPlayerCore ? pPlayerCore->RouteZoneCommand(nCode, nParam) : 0;
    }
    LRESULT ExecuteFileCommand(intptr_t nParam, int nCode) override
    {
        CHVToolsCore* pToolsCore = GetToolsCore();
        // The getter returns a plain CHVTool, so the cast finds out whether the tool handles
        // commands; one that does not gives 0, like a missing tool.
        auto* pHandler = pToolsCore ? dynamic_cast<CHVCommandHandler*>(pToolsCore->GetFileCommandHelper()) : nullptr;
        return pHandler ? pHandler->HandleCommand(nCode, nParam) : 0;
    }
    LRESULT ExecuteKeyCommand(int nCode, intptr_t nParam) override
    {
        CHVToolsCore* pToolsCore = GetToolsCore();
        auto* pHandler = pToolsCore ? dynamic_cast<CHVCommandHandler*>(pToolsCore->GetKeyCommandHelper()) : nullptr;
        return pHandler ? pHandler->HandleCommand(nCode, nParam) : 0;
    }
    CHVCommandHandler* GetCommandHandler(EHVCommandHandlerKind eKind) override
    {
        return RouterServicesHandler(GetToolsCore(), eKind);
    }
    VXPlaybackEngine* GetCurrentZoneEngine() override
    {
        CHVPlayerCore* pPlayerCore = GetPlayerCore();
        CPlayerZone* pZone = pPlayerCore ? pPlayerCore->GetZone(pPlayerCore->GetCurrentZone()) : nullptr;
        return pZone ? pZone->GetPlaybackEngine(false) : nullptr;
    }
    // The library root keeps no cached file list yet; nothing to drop.
    void RefreshLibraryList() override {}
    // No navigation tree and no customisable toolbars exist yet.
    void SyncNavigationTree(int) override {}
    void RefreshToolbars() override {}
};

} // namespace

IHVRouterServices& GetDefaultRouterServices()
{
    static CDefaultRouterServices s_services;
    return s_services;
}
