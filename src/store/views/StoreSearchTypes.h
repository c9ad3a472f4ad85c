#pragma once
// VXStoreSearchTypes: what the main window's search box searches while a store view is shown.
// A store's services are its search types: the current one's page takes the typed text. A
// catalog store without a current search type answers the text itself: the text becomes the
// store's search page, whose tracks fill the store list. Away from the store views the box
// searches the library as before. While the user types, the popup offers the catalog's values of
// the store's search fields; a chosen one opens in the first store.
// Thread: the UI thread.

#include "ui/main/search/SearchBox.h"

class VXStore;

class VXStoreSearchTypes final : public ISearchBoxStore {
public:
    int GetSearchTypes(const CWString& strStore, std::vector<SSearchBoxStoreType>& aTypes) override;
    void SetSearchType(const CWString& strStore, const CWString& strName) override;
    void OpenStoreSearch(const CWString& strStore, const CWString& strUrl) override;
    bool SearchCatalog(const CWString& strStore, const CWString& strText) override;
    HVDB* GetCatalogSearchFields(const CWString& strStore, CWStringArray& astrFields,
                                 CWStringArray& astrCaptions) override;
    void OpenCatalogSearch(const CWString& strText) override;
    void OpenCatalogPage(const CMediaInfoArray& files) override;
};

// The store's services as search types (type 1: a page), in the store's order; the current
// service's place, -1 for none.
int GetStoreSearchTypes(const VXStore& store, std::vector<SSearchBoxStoreType>& aTypes);

// Start-up: the search box asks the stores.
void InstallStoreSearch();
