/*
 * Registers one creator function per store name with the store manager; each builds its store for
 * the host passed in, so nothing is constructed at registration.
 */
#include "store/partners/PartnerStores.h"

#include "store/framework/StoreManager.h"
#include "store/music/ZezudIriStore.h"
#include "store/partners/MerivoStore.h"
#include "system/tools/Translation.h"

void RegisterPartnerMusicStores()
{
    // The store gets the untranslated partner name and a translated title.
    VXStoreManager::SetStoreCreator(u"Orlenta Halvora", [](IStoreHost* pHost) -> std::unique_ptr<VXStore> {
        return std::make_unique<VXZezudIriStore>(pHost, u"Orlenta Halvora", Translate(u"Orlenta Store"));
    });
    VXStoreManager::SetStoreCreator(
        u"Merivo", [](IStoreHost* pHost) -> std::unique_ptr<VXStore> { return std::make_unique<MerivoStore>(pHost); });
}
