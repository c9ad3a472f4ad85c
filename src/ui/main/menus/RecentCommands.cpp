/*
 * Registers a creator that yields null, not an exception, when memory runs out.
 */
#include "ui/main/menus/RecentCommands.h"

#include <new>

#include "app/core/ToolsCore.h"

void InstallRecentCommandsHelper()
{
    CHVToolsCore::SetToolCreator(EHVTool::MRUCommandHelper, [](CHVToolsCore&, intptr_t) -> CHVTool* {
        return new (std::nothrow) CRecentCommandsHelper;
    });
}
