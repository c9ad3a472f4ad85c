/*
 * Installs factory makers for three command handlers and a menu service that wraps the default
 * one. The wrapper hides withheld tool commands, gathers the reasons for greyed commands from
 * three helpers, and forwards its other calls unchanged.
 */
#include "ui/main/handlers/InstallHandlers.h"

#include "app/core/Factory.h"
#include "app/core/RecentCommands.h"
#include "ui/main/commands/FileCommandHelper.h"
#include "ui/main/handlers/HelpCommandHandler.h"
#include "ui/main/handlers/PlaylistsCommandHandler.h"
#include "ui/main/handlers/ToolsCommandHandler.h"
#include "ui/main/menus/HVMenu.h"

namespace {

// The default menu services, without the withheld commands.
class CWithholdingMenuServices final : public IHVMenuServices {
public:
    bool IsCommandOffered(int nCode, intptr_t nParam) override
    {
        // The withheld test comes first, so the default services are not asked about such a
        // command and cannot bring it back.
        return !IsToolsCommandWithheld(nCode) && GetDefaultMenuServices().IsCommandOffered(nCode, nParam);
    }
    LRESULT SendCommand(const HVCommand& command) override { return GetDefaultMenuServices().SendCommand(command); }
    BOOL PostCommand(const HVCommand& command) override { return GetDefaultMenuServices().PostCommand(command); }
    CWString GetCommandText(int nCode, intptr_t nParam, bool bShowShortcut) override
    {
        return GetDefaultMenuServices().GetCommandText(nCode, nParam, bShowShortcut);
    }
    CMRUCommandHelper* GetRecentCommands() override { return GetDefaultMenuServices().GetRecentCommands(); }
    CWString GetDisabledReason(int nCode, intptr_t nParam) override
    {
        // The helpers are asked in turn and the first text that is not empty wins. The help
        // handler comes last, so its empty answer stands when none of them has a reason.
        if (CWString strWhy = CHVToolsCommandHandler().DescribeDisabledCommand(nCode, nParam); strWhy.IsNotEmpty())
            return strWhy;
        if (CWString strWhy = CFileCommandHelper().DescribeDisabledCommand(nCode); strWhy.IsNotEmpty())
            return strWhy;
        return CHVHelpCommandHandler().DescribeDisabledCommand(nCode);
    }
};

} // namespace

void InstallToolsPlaylistsHelpHandlers()
{
    SHVFactoryMakers makers;
    makers.fnToolsCommandHandler = [] { return std::make_unique<CHVToolsCommandHandler>(); };
    makers.fnPlaylistsCommandHandler = [] { return std::make_unique<CHVPlaylistsCommandHandler>(); };
    makers.fnHelpCommandHandler = [] { return std::make_unique<CHVHelpCommandHandler>(); };
    InstallFactoryMakers(std::move(makers));
    // Static because SetMenuServices is given its address, which has to stay valid after this
    // function returns.
    static CWithholdingMenuServices s_menuServices;
    SetMenuServices(&s_menuServices);
}
