/*
 * Fills the AutoPlay slot of the tools core: installation stores a maker there, and the object it
 * makes logs one line when constructed and reports itself unregistered.
 */
#include "app/frame/AutoPlay.h"

#include "app/core/ToolsCore.h"
#include "system/log/LogScope.h"

CAutoPlayRegistration::CAutoPlayRegistration()
{
    LogLine(eLogGeneral, u"CAutoPlayRegistration::Register",
            u"AutoPlay cancellation: the desktop has no AutoPlay to cancel; nothing registered");
}

CAutoPlayRegistration::~CAutoPlayRegistration() = default;

void InstallAutoPlayRegistration()
{
    CHVToolsCore::SetToolCreator(EHVTool::AutoPlay,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CAutoPlayRegistration; });
}
