#include "system/tools/Skinning.h"

#include "system/tools/ToolsModule.h"

CVXSkinning* GetSkinning(bool bCreate)
{
    IToolsModule* pModule = CToolsModule::GetLoaded();
    return pModule ? pModule->GetSkinning(bCreate) : nullptr;
}
