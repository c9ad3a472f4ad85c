/*
 * Answers the main window's search box on behalf of the stores: it lists a store's services as
 * search types, changes the current one and turns typed text into a page of the store. The store
 * is looked up by name on each call, and a call that finds none does nothing or reports none. The
 * calls that open a page in a named store also need the active tab to show that very store. The
 * first-store calls go through OpenStoreLink instead, which can open a store view itself.
 */
#include "store/views/StoreSearchTypes.h"

#include "store/framework/StoreLink.h"
#include "store/framework/StoreManager.h"
#include "store/views/StoreView.h"
#include "system/log/LogScope.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/views/ViewTab.h"

namespace {

constexpr int kServiceTypePage = 1;

VXStore* FindSearchedStore(const CWString& strStore)
{
    VXStoreManager* pStores = GetStoreManagerOfTools(false);
    return pStores && strStore.IsNotEmpty() ? pStores->FindStore(strStore) : nullptr;
}

// The active tab's store view when it shows the store; the box searches only the view shown.
VXStoreView* SearchedStoreView(const VXStore& store)
{
    // The active window may be any kind of view, so the cast gives null for one that is no store
    // view, and the pointer comparison turns away a view of another store.
    const HWND hView = GetActiveViewWindow().GetHwnd();
    auto* pView = hView ? dynamic_cast<VXStoreView*>(VXWndRef::FromHwnd(hView).GetRegisteredWnd()) : nullptr;
    return pView && pView->GetStore() == &store ? pView : nullptr;
}

} // namespace

// The result is a place in aTypes, not in the store's list of names, because a service that cannot
// be read is left out. With three names of which the second fails, a current third one gives 1,
// not 2. A current service of the page type gets its row too, but the result stays -1.
int GetStoreSearchTypes(const VXStore& store, std::vector<SSearchBoxStoreType>& aTypes)
{
    aTypes.clear();
    CWStringArray astrNames;
    store.GetServiceNames(astrNames);
    CWString strCurrent;
    store.GetCurrentService(strCurrent);
    int nCurrent = -1;
    for (int i = 0; i < astrNames.GetCount(); ++i) {
        VXStoreService service;
        if (!store.GetService(astrNames[i], service))
            continue;
        if (service.name.CompareNoCase(strCurrent) == 0 && service.type != kServiceTypePage)
            nCurrent = static_cast<int>(aTypes.size());
        aTypes.push_back(
            SSearchBoxStoreType{service.name, service.instructions, service.url, service.type == kServiceTypePage});
    }
    return nCurrent;
}

int VXStoreSearchTypes::GetSearchTypes(const CWString& strStore, std::vector<SSearchBoxStoreType>& aTypes)
{
    aTypes.clear();
    const VXStore* pStore = FindSearchedStore(strStore);
    return pStore ? GetStoreSearchTypes(*pStore, aTypes) : -1;
}

void VXStoreSearchTypes::SetSearchType(const CWString& strStore, const CWString& strName)
{
    if (VXStore* pStore = FindSearchedStore(strStore))
        pStore->SetCurrentService(strName);
}

void VXStoreSearchTypes::OpenStoreSearch(const CWString& strStore, const CWString& strUrl)
{
    VXStore* pStore = FindSearchedStore(strStore);
    VXStoreView* pView = pStore ? SearchedStoreView(*pStore) : nullptr;
    if (!pView)
        return;
    LogLine(eLogStore, u"VXStoreSearchTypes", u"%s opens %s", strStore.GetString(), strUrl.GetString());
    // A store without a catalog has no navigator behind its view, so the address goes straight to
    // the browser. A catalog store gets it as a search link, which joins the view's history.
    if (!pStore->HasStoreDatabase()) {
        pView->SetAddress(strUrl, true);
        return;
    }
    VXStoreLink link;
    VXStoreLink::MakeSearch(link, strUrl);
    (void)pView->NavigateToLink(link);
}

// False is returned before anything has changed: the store has no catalog or is not the one shown.
// True means the text was dealt with here, which includes an emptied box.
bool VXStoreSearchTypes::SearchCatalog(const CWString& strStore, const CWString& strText)
{
    VXStore* pStore = FindSearchedStore(strStore);
    if (!pStore || !pStore->HasStoreDatabase())
        return false;
    VXStoreView* pView = SearchedStoreView(*pStore);
    if (!pView)
        return false;
    // The words are the view's search too: its list names the panes when they narrowed it away.
    if (CHVViewInfo* pViewInfo = pView->GetViewInfo())
        pViewInfo->SetSearch(strText, CWString());
    // An emptied box leaves the page shown.
    if (strText.IsEmpty())
        return true;
    LogLine(eLogStore, u"VXStoreSearchTypes", u"%s searches its catalog for %s", strStore.GetString(),
            strText.GetString());
    // The panes keep their selection; the list says when nothing was found inside it.
    (void)pView->NavigateToLink(VXStoreLink(kStoreLinkSearch, 0, strText), false, true);
    return true;
}

HVDB* VXStoreSearchTypes::GetCatalogSearchFields(const CWString& strStore, CWStringArray& astrFields,
                                                 CWStringArray& astrCaptions)
{
    // Emptied before the store is looked up, so that a null result does not come with fields of an
    // earlier call.
    astrFields.RemoveAll();
    astrCaptions.RemoveAll();
    VXStore* pStore = FindSearchedStore(strStore);
    if (!pStore || !pStore->HasStoreDatabase())
        return nullptr;
    pStore->GetSearchFields(astrFields, astrCaptions);
    return pStore->GetStoreDatabase(true);
}

void VXStoreSearchTypes::OpenCatalogSearch(const CWString& strText)
{
    LogLine(eLogStore, u"VXStoreSearchTypes", u"The first store searches for %s", strText.GetString());
    (void)OpenStoreLink(VXStoreLink(kStoreLinkSearch, 0, strText), CWString());
}

void VXStoreSearchTypes::OpenCatalogPage(const CMediaInfoArray& files)
{
    VXStoreLink link;
    if (MakeLinkForFiles(CWString(), link, files) != 1)
        return;
    CWString strLink;
    link.Save(strLink);
    LogLine(eLogStore, u"VXStoreSearchTypes", u"The first store opens %s", strLink.GetString());
    (void)OpenStoreLink(link, CWString());
}

void InstallStoreSearch()
{
    // Static because the search box is handed a pointer to it, which has to stay valid after this
    // function returns.
    static VXStoreSearchTypes s_types;
    SetSearchBoxStore(&s_types);
}
