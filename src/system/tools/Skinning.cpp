/*
 * Picks the engine by precedence: the test engine, then the loaded module's, then the program's.
 * The setters swap plain pointers and delete nothing, so an installed engine must outlive its
 * installation.
 */
#include "system/tools/Skinning.h"

#include "system/tools/ToolsModule.h"

namespace {

CVXSkinning* g_pSkinningForTests = nullptr;
CVXSkinning* g_pProgramSkinning = nullptr;

} // namespace

CVXSkinning* GetSkinning(bool bCreate)
{
    if (g_pSkinningForTests)
        return g_pSkinningForTests;
    // GetLoaded keeps this from loading the module, even with bCreate true.
    IToolsModule* pModule = CToolsModule::GetLoaded();
    CVXSkinning* pModuleSkinning = pModule ? pModule->GetSkinning(bCreate) : nullptr;
    return pModuleSkinning ? pModuleSkinning : g_pProgramSkinning;
}

CVXSkinning* InstallProgramSkinning(CVXSkinning* pSkinning)
{
    CVXSkinning* pPrevious = g_pProgramSkinning;
    g_pProgramSkinning = pSkinning;
    return pPrevious;
}

CVXSkinning* SetSkinningForTests(CVXSkinning* pSkinning)
{
    CVXSkinning* pPrevious = g_pSkinningForTests;
    g_pSkinningForTests = pSkinning;
    return pPrevious;
}
