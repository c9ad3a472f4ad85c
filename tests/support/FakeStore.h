#pragma once
// A store held in memory for the tests: it answers its favorites, button text and links from
// its members and records what it was asked to open, show and add. CListedStores is a store
// manager over such stores, found by name.

#include <map>
#include <vector>

#include "app/core/Tools.h"

class CListedStore : public CStore {
public:
    std::vector<SStoreFavorite> aFavorites;
    CWString strButtonText;
    std::vector<SStoreHeaderLink> aLinks;
    bool bEnabled = true;
    // An account menu only when it has items.
    CWString strAccountTitle;
    std::vector<SStoreAccountItem> aAccountItems;
    std::vector<int> anAccountCommands;

    std::vector<CWString> astrOpenedLinks;
    std::vector<CWString> astrOpenedFavorites;
    std::vector<RECT> aShownFavorites;
    std::vector<CWStringArray> aAddedFavorites;
    int nFavoriteQueries = 0;

    void GetMeteringCertificates(CWStringArray& astrCertificates) override { astrCertificates.RemoveAll(); }
    bool ResolveLink(int, const CWString&, const CWString&, const CWString&, const CWString&, CWString&) override
    {
        return false;
    }
    void OpenStoreLink(const CWString& strLink) override { astrOpenedLinks.push_back(strLink); }
    void GetFavorites(std::vector<SStoreFavorite>& aOut, CWString& strText) override
    {
        ++nFavoriteQueries;
        aOut = aFavorites;
        strText = strButtonText;
    }
    bool IsEnabled() const override { return bEnabled; }
    void OpenFavorite(const SStoreFavorite& favorite) override { astrOpenedFavorites.push_back(favorite.strName); }
    void ShowFavorites(const RECT& rcScreen) override { aShownFavorites.push_back(rcScreen); }
    void AddFavorites(const CWStringArray& astrFiles) override { aAddedFavorites.push_back(astrFiles); }
    void GetLinks(std::vector<SStoreHeaderLink>& aOut) override { aOut = aLinks; }
    bool GetAccountMenu(CWString& strTitle, std::vector<SStoreAccountItem>& aItems) override
    {
        strTitle = strAccountTitle;
        aItems = aAccountItems;
        return !aItems.empty();
    }
    int RunAccountCommand(int nCommand) override
    {
        anAccountCommands.push_back(nCommand);
        return 0;
    }
};

class CListedStores : public CStoreManagerTool {
public:
    std::map<CWString, CStore*> stores;

    CStore* GetFirstStore() override { return stores.empty() ? nullptr : stores.begin()->second; }
    CStore* FindStore(const CWString& strName) override
    {
        const auto it = stores.find(strName);
        return it == stores.end() ? nullptr : it->second;
    }
    void OnEvent(int) override {}
};
