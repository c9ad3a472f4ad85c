#include "store/framework/StoreInstall.h"

#include "app/core/ToolsCore.h"
#include "media/download/DownloadQueue.h"
#include "store/framework/StoreManager.h"
#include "store/framework/WebStores.h"

void InstallStores()
{
    RegisterWebStores();
    CHVToolsCore::SetToolCreator(EHVTool::StoreManager, [](CHVToolsCore& tools, intptr_t) -> CHVTool* {
        return new VXStoreManager(static_cast<CHVDownloadQueue*>(tools.GetDownloadQueue(true)));
    });
}
