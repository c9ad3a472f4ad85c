#include "store/framework/StoreInstall.h"

#include "app/core/ToolsCore.h"
#include "media/download/DownloadQueue.h"
#include "playback/zones/ZoneServices.h"
#include "store/framework/Store.h"
#include "store/framework/StoreManager.h"
#include "store/framework/WebStores.h"

void InstallStores()
{
    RegisterWebStores();
    CHVToolsCore::SetToolCreator(EHVTool::StoreManager, [](CHVToolsCore& tools, intptr_t) -> CHVTool* {
        return new VXStoreManager(static_cast<CHVDownloadQueue*>(tools.GetDownloadQueue(true)));
    });
    // A store's track without a local file plays the stream its store gives.
    SPlayerZoneServices services;
    services.fnGetStoreStream = [](CMediaFile* pRecord, CWString& strAddress, CWString& strFileType,
                                   CWString& strMediaType) {
        VXStoreManager* pStores = GetStoreManagerOfTools(true);
        VXStore* pStore = pStores ? pStores->GetStoreForFile(pRecord) : nullptr;
        return pStore && pStore->GetFileType(pRecord, strAddress, strFileType, strMediaType);
    };
    // On the zone's licence thread: the store manager is there once its stream was asked for.
    services.fnAcquireStoreLicence = [](CMediaFile* pRecord) {
        VXStoreManager* pStores = GetStoreManagerOfTools(false);
        VXStore* pStore = pStores ? pStores->GetStoreForFile(pRecord) : nullptr;
        return pStore && pStore->PrepFileForPlayback(pRecord) != 0;
    };
    // A file the store's download queue is still bringing is not played yet.
    services.fnIsFilePlayable = [](int nFileKey) {
        CHVDownloadQueue* pQueue = GetHVDownloadQueue();
        return !pQueue || pQueue->IsFilePlayable(nFileKey);
    };
    AddPlayerZoneServices(std::move(services));
}
