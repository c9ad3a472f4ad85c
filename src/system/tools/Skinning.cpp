#include "system/tools/Skinning.h"

#include "system/tools/ToolsModule.h"

namespace {

CVXSkinning* g_pSkinningForTests = nullptr;

} // namespace

CVXSkinning* GetSkinning(bool bCreate)
{
    if (g_pSkinningForTests)
        return g_pSkinningForTests;
    IToolsModule* pModule = CToolsModule::GetLoaded();
    return pModule ? pModule->GetSkinning(bCreate) : nullptr;
}

CVXSkinning* SetSkinningForTests(CVXSkinning* pSkinning)
{
    CVXSkinning* pPrevious = g_pSkinningForTests;
    g_pSkinningForTests = pSkinning;
    return pPrevious;
}
