#include "app/core/Router.h"

#include <concepts>

#include "app/core/CommandHandler.h"
#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "playback/zones/PlayerCore.h"

namespace {

// The player core and the tools core gain their command entries with their own work; until a
// part offers an entry, the router finds no handler there and the command goes to the windows.
template <typename TPlayerCore>
LRESULT RouterServicesZoneCommand(TPlayerCore* pPlayerCore, intptr_t nParam, int nCode)
{
    if constexpr (requires { pPlayerCore->RouteZoneCommand(nParam, nCode); }) {
        if (pPlayerCore)
            return static_cast<LRESULT>(pPlayerCore->RouteZoneCommand(nParam, nCode));
    }
    return 0;
}

template <typename TToolsCore>
CHVCommandHandler* RouterServicesHandler(TToolsCore* pToolsCore, EHVCommandHandlerKind eKind)
{
    if (!pToolsCore)
        return nullptr;
    switch (eKind) {
    case EHVCommandHandlerKind::Playlists:
        if constexpr (requires {
                          {
                              pToolsCore->GetPlaylistsCommandHandler()
                              } -> std::convertible_to<CHVCommandHandler*>;
                      })
            return pToolsCore->GetPlaylistsCommandHandler();
        return nullptr;
    case EHVCommandHandlerKind::General:
        if constexpr (requires {
                          {
                              pToolsCore->GetGeneralCommandHandler()
                              } -> std::convertible_to<CHVCommandHandler*>;
                      })
            return pToolsCore->GetGeneralCommandHandler();
        return nullptr;
    case EHVCommandHandlerKind::Tools:
        if constexpr (requires {
                          {
                              pToolsCore->GetToolsCommandHandler()
                              } -> std::convertible_to<CHVCommandHandler*>;
                      })
            return pToolsCore->GetToolsCommandHandler();
        return nullptr;
    case EHVCommandHandlerKind::Help:
        if constexpr (requires {
                          {
                              pToolsCore->GetHelpCommandHandler()
                              } -> std::convertible_to<CHVCommandHandler*>;
                      })
            return pToolsCore->GetHelpCommandHandler();
        return nullptr;
    case EHVCommandHandlerKind::Other:
        if constexpr (requires {
                          {
                              pToolsCore->GetOtherCommandHandler()
                              } -> std::convertible_to<CHVCommandHandler*>;
                      })
            return pToolsCore->GetOtherCommandHandler();
        return nullptr;
    }
    return nullptr;
}

// The file and key commands run after their tools-core helper exists; their functions come
// with the menus and keys.
template <typename TToolsCore>
void RouterServicesMakeFileHelper(TToolsCore* pToolsCore)
{
    if constexpr (requires { pToolsCore->GetFileCommandHelper(); }) {
        if (pToolsCore)
            pToolsCore->GetFileCommandHelper();
    }
}

template <typename TToolsCore>
void RouterServicesMakeKeyHelper(TToolsCore* pToolsCore)
{
    if constexpr (requires { pToolsCore->GetKeyCommandHelper(); }) {
        if (pToolsCore)
            pToolsCore->GetKeyCommandHelper();
    }
}

class CDefaultRouterServices final : public IHVRouterServices {
public:
    LRESULT RouteZoneCommand(intptr_t nParam, int nCode) override
    {
        return RouterServicesZoneCommand(GetPlayerCore(), nParam, nCode);
    }
    LRESULT ExecuteFileCommand(intptr_t, int) override
    {
        RouterServicesMakeFileHelper(GetToolsCore());
        return 0;
    }
    LRESULT ExecuteKeyCommand(int, intptr_t) override
    {
        RouterServicesMakeKeyHelper(GetToolsCore());
        return 0;
    }
    CHVCommandHandler* GetCommandHandler(EHVCommandHandlerKind eKind) override
    {
        return RouterServicesHandler(GetToolsCore(), eKind);
    }
    VXPlaybackEngine* GetCurrentZoneEngine() override { return nullptr; }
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
