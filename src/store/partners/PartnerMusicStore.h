#pragma once
// VXPartnerMusicStore: the music service's store as the maker ("Calvent Halvora") and its
// partner ("Orlenta Halvora") sell it, as far as its store data and its accounts go: the SOAP
// client with its response cache in "<store folder>Soap Cache/" (12 hours), the catalog
// database, the data package of "/CacheStoreData" and the delta updates, the account menu and
// the commerce object the store configuration chooses. Catalog pages and purchases are the
// full store client's; here they answer "not handled".
// RegisterPartnerMusicStores(): the store manager can make the two stores and "Merivo".
// Thread: the UI thread; UpdateStoreData on the update check's worker (it takes the catalog's
// own lock).

#include <memory>
#include <mutex>

#include "store/framework/Store.h"

class VXZezudIriSoap;

class VXPartnerMusicStore : public VXStore {
public:
    static constexpr int c_nSoapCacheSeconds = 43200;

    VXPartnerMusicStore(IStoreHost* pHost, const CWString& strName, const CWString& strDisplayName);
    ~VXPartnerMusicStore() override;

    int RunQuery(VXStoreQuery& query, CMediaInfoArray& aResults) override;
    int FillPageRecord(int, const CWString&, CMediaFile*) override { return 0; }
    int EmptyCart() override { return 1; }
    int Purchase(CMediaFile*, const VXStoreAsset&) override { return 1; }
    CWString GetImageURL(CWString& strOut, int, const CWString&) override
    {
        strOut.Empty();
        return strOut;
    }
    int QueueDownloads(CMediaInfoArray&, const VXStoreAsset&, int, int) override { return 1; }
    bool GetFileType(CMediaFile*, CWString&, CWString&, CWString&) override { return false; }
    int OnBeforeNavigate(const CWString&, const CWString&, CWString&) override { return 0; }

    bool HasStoreDatabase() override { return true; }
    int CacheStoreData(const CWString& strZipPath) override;
    int UpdateStoreData(int nLatest, const CWString& strBase) override;

    // The SOAP client, made on first use.
    VXZezudIriSoap& GetSoap();

private:
    std::mutex m_soapLock;
    std::unique_ptr<VXZezudIriSoap> m_spSoap;
};

void RegisterPartnerMusicStores();
