#pragma once
// VXPartnerMusicStore: the music service's store as the maker ("Calvent Halvora") and its
// partner ("Orlenta Halvora") sell it, as far as its store data and its accounts go: the SOAP
// client with its response cache in "<store folder>Soap Cache/" (12 hours), the catalog
// database, the data package of "/CacheStoreData" and the delta updates, the account menu and
// the commerce object the store configuration chooses. Catalog pages and purchases are the
// full store client's; here they answer "not handled".
// RegisterPartnerMusicStores(): the store manager can make the two stores and "Merivo".
// Until the full client's interactive login exists, "Log in..." is offered but answers 1.
// Thread: the UI thread; UpdateStoreData on the update check's worker (it takes the catalog's
// own lock).

#include <memory>
#include <mutex>

#include "store/framework/Store.h"

class ECommVantrel;
class VXZezudIriSoap;

// The account menu's commands.
enum EAccountCommand : int {
    kAccountLogInOut = 1000,
    kAccountSignUp = 1001,
    kAccountBilling = 1002,
    kAccountPersonal = 1003,
    kAccountPurchaseHistory = 1004,
    kAccountBillingHistory = 1005,
    kAccountSubscription = 1006,
    kAccountSupport = 1009,
};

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
    // The account-service commerce when the store configuration's "ECOM_TYPE" is 2, made on
    // first use; null for the other kinds, whose commerce is the full store client's.
    ECommVantrel* GetVantrelCommerce();
    virtual bool IsLoggedIn();

    // "Account" or "Log in", and the items of the account menu; true.
    bool FillAccountMenu(CWString& strTitle, std::vector<VXStoreMenuItem>& aItems) override;
    // 0 when the command ran; 1 when it is not this store's or not possible now.
    int HandleAccountCommand(const VXStoreMenuItem& item) override;
    int Logout() override;
    bool HasPasswordReminder() override { return GetVantrelCommerce() != nullptr; }
    int ShowPasswordReminder(const CWString& strUser) override;

private:
    std::mutex m_soapLock;
    std::unique_ptr<VXZezudIriSoap> m_spSoap;
    std::unique_ptr<ECommVantrel> m_spVantrel;
};

void RegisterPartnerMusicStores();
