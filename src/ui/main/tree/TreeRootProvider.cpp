/*
 * Turns the root name and the product options into a run of add calls on the owning tree handler,
 * which makes the items. A null parent stands for the top level. Items are added in the order of
 * the calls, so the sequence inside the two AddTopLevelItems methods matters. Only the owner
 * reference and the root name are kept, so the owner has to outlive the provider.
 */
#include "ui/main/tree/TreeRootProvider.h"

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/tree/TreeHandler.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"

CTreeRootProvider::CTreeRootProvider(CHVTreeHandler& owner, const CWString& strRootName)
    : m_owner(owner), m_strRootName(strRootName)
{
}

void CTreeRootProvider::AddDefaultItem()
{
    CHVFactory* pFactory = GetFactory();
    if (!pFactory)
        return;
    std::unique_ptr<CHVViewInfo> spDefault(pFactory->CreateDefaultViewInfo());
    // AddItem skips a null place and returns null, so OnDefaultItemAdded runs only when an item
    // really was added.
    if (m_owner.AddItem(nullptr, std::move(spDefault), false))
        m_owner.OnDefaultItemAdded();
}

void CTreeRootProvider::AddLibraryItems()
{
    HVDB* pDatabase = GetHVDB();
    CBrowserDB* pSchemes = pDatabase ? pDatabase->GetBSDB() : nullptr;
    const CRefPtr<CBrowserScheme> spFirst = pSchemes ? pSchemes->GetFirstScheme() : CRefPtr<CBrowserScheme>();
    if (!spFirst)
        return;
    // Lives on the stack for this one call; FillLibrary gets it by reference and it is gone when
    // the method returns.
    CHVLibraryViewInfo library(spFirst->GetID());
    m_owner.FillLibrary(nullptr, library, 1, true);
}

void CTreeRootProvider::AddPlayingNowItems()
{
    // Stays null when the option is off or the kind is not built; the two items below then land at
    // the top level instead of under Playing Now.
    VXViewItem* pPlayingNow = nullptr;
    if (GetProductOption(kTreeOptionPlayingNow))
        pPlayingNow = m_owner.AddItem(nullptr, CHVTreeHandler::MakeKind(eViewKindPlayingNow), false);
    if (GetProductOption(kTreeOptionFindCD))
        m_owner.AddItem(pPlayingNow, CHVTreeHandler::MakeKind(eViewKindFindCD), false);
    if (GetProductOption(kTreeOptionArtistInfo))
        m_owner.AddItem(pPlayingNow, CHVTreeHandler::MakeKind(eViewKindArtistInfo), false);
}

void CTreeRootProvider::AddHomeItem()
{
    // Tested here because the properties are set before AddItem could skip a null place.
    std::unique_ptr<CHVViewInfo> spHome = CHVTreeHandler::MakeKind(eViewKindPodcasts);
    if (!spHome)
        return;
    spHome->SetString(u"Home Name", Translate(u"Home"));
    spHome->SetString(u"Home Icon Image Name", u"Home");
    spHome->SetInt(u"Navigate Home", 0);
    m_owner.AddItem(nullptr, std::move(spHome), true);
}

void CTreeRootProvider::AddPlaylists()
{
    m_owner.FillPlaylists(nullptr, nullptr);
}

void CTreeRootProvider::AddKindItem(int nKind, bool bExpandable)
{
    m_owner.AddItem(nullptr, CHVTreeHandler::MakeKind(nKind), bExpandable);
}

void CTreeRootProvider::AddTopLevelItems()
{
    if (m_strRootName == u"Playlists" || m_strRootName == u"Playlists Only") {
        AddPlaylists();
        return;
    }
    if (m_strRootName != u"Navigation")
        return;
    const bool bDefault = GetProductOption(kTreeOptionDefaultItem);
    // Media roots first outranks default first: with both options on this is false and the library
    // precedes the default item.
    const bool bDefaultFirst = !GetProductOption(kTreeOptionMediaRootsFirst) &&
                               GetProductOption(kTreeOptionDefaultFirst);
    if (bDefault && bDefaultFirst)
        AddDefaultItem();
    AddLibraryItems();
    if (bDefault && !bDefaultFirst)
        AddDefaultItem();
    AddPlayingNowItems();
    if (GetProductOption(kTreeOptionHome))
        AddHomeItem();
    AddPlaylists();
    AddKindItem(eViewKindDrivesAndDevices, true);
    if (GetProductOption(kTreeOptionServices))
        AddKindItem(eViewKindServicesPlugins, true);
}

void CPlayerAppTreeRootProvider::AddTopLevelItems()
{
    if (m_strRootName != u"Navigation") {
        CTreeRootProvider::AddTopLevelItems();
        return;
    }
    // Exactly one of the two AddLibraryItems calls below runs, before or after the default item
    // and Playing Now, which here depend on no option.
    const bool bMediaRootsFirst = GetProductOption(kTreeOptionMediaRootsFirst);
    if (bMediaRootsFirst)
        AddLibraryItems();
    AddDefaultItem();
    AddKindItem(eViewKindPlayingNow, false);
    if (!bMediaRootsFirst)
        AddLibraryItems();
    // The suggestion page's home, then the podcasts' home, which the base tree has in its place.
    if (GetProductOption(kTreeOptionHome)) {
        AddKindItem(eViewKindService29, false);
        AddHomeItem();
    }
    AddPlaylists();
    // Drives, handhelds and the tuner under one node, the downloads and the scheduler under
    // another, as the base tree has them: at the top they crowded out the library.
    AddKindItem(eViewKindDrivesAndDevices, true);
    if (GetProductOption(kTreeOptionServices))
        AddKindItem(eViewKindServicesPlugins, true);
}
