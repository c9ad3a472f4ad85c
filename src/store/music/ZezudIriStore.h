#pragma once
// VXZezudIriStore: the store of the first music service ("Calvent Halvora", and under the
// partner's name "Orlenta Halvora"): a store whose catalog, login, purchases, downloads and
// streams go through the service's SOAP client, whose account functions go through its commerce
// object (the account service's when the configuration's "ECOM_TYPE" is 2), whose pages are
// rendered from the templates of its folder, and whose store data ships as the package of
// "/CacheStoreData" and stays current by delta steps.
// VXMNDownloadFile: one bought or subscribed track on the download queue: the service's address
// before the transfer, the protection mark and licence after it.
// Rulings:
// - Only unprotected downloads are offered: this system has no DRM component, so the download
//   kinds of an audio file are always the MP3 kind, and a protected file that arrives anyway
//   ends with the licensing error (103).
// - A purchase the service confirmed is kept (CStorePendingPurchases) until its file has
//   arrived: one whose download could not be started, or failed, is told with the order's
//   reference (the order id the service or the partner gave, else the track or album id),
//   queued again from the store's downloads and at the next start, where the kept ones are
//   named. A kept album becomes its tracks once they are known.
// - A download lands as a new record of the library, a copy of the catalog record.
// - "Cancel Subscription..." opens "Cancel.html" on the partner's site, else on the music
//   service's own (PartnerCancellationPage); a partner edition's sign-up is its own page.
// - The four service-address lookups run on the SOAP client's worker, started by the
//   construction: a store is made without waiting on the service's host (nor on the UI thread
//   or under the store manager's lock), and the first call that needs an address waits.
// - The store's pages go before the store: the destructor drops the navigator (and its content
//   threads) first.
// Thread: the UI thread; RunQuery, FillPageRecord and GetImageURL also on content threads;
// UpdateStoreData on the update check's worker (it takes the catalog's own lock).

#include <memory>
#include <mutex>
#include <set>

#include "media/download/DownloadFile.h"
#include "store/account/StoreAccount.h"
#include "store/config/StoreConfiguration.h"
#include "store/framework/Store.h"
#include "store/framework/StoreAnchor.h"
#include "store/music/MNUserNotice.h"
#include "store/music/ZezudIriSoap.h"

class CMNCatalogRecords;
class CStorePendingPurchases;
class CUndeliveredTeller;
class ECommBase;
struct SStorePendingPurchase;
class VXStoreNavigator;

// The account menu's commands.
enum EAccountCommand : int {
    kAccountLogInOut = 1000,
    kAccountSignUp = 1001,
    kAccountBilling = 1002,
    kAccountPersonal = 1003,
    kAccountPurchaseHistory = 1004,
    kAccountBillingHistory = 1005,
    kAccountSubscription = 1006,
    kAccountCancelSubscription = 1008,
    kAccountSupport = 1009,
};

class VXZezudIriStore : public VXStore {
public:
    static constexpr int c_nSoapCacheSeconds = 43200;

    VXZezudIriStore(IStoreHost* pHost, const CWString& strName, const CWString& strDisplayName = u"Calvent Store");
    ~VXZezudIriStore() override;

    // Made on first use by CreateCommerce.
    ECommBase* GetCommerce();
    virtual bool IsLoggedIn();
    VXZezudIriSoap& GetSoap() { return m_soap; }
    // The configuration file's values, read once.
    const VXMNStoreConfiguration& GetStoreConfiguration();
    void DeclareStoreDatabaseFields(HVDB& database);
    IStoreAccount* GetAccount() { return &m_account; }
    CStorePendingPurchases& GetPendingPurchases() { return *m_spPending; }
    // What this store's downloads reach it through.
    CStoreAnchor<VXZezudIriStore>::CRef GetAnchor() const { return m_anchor.Ref(); }
    // Queues every kept purchase again; with bTellKept the user hears of those kept.
    void RetryPendingPurchases(bool bTellKept);
    // From the download's hooks: its file is here, or this try did not bring it.
    void OnPurchaseArrived(const CWString& strTrackId);
    void OnPurchaseDownloadFailed(const CWString& strTrackId);

    int RunQuery(VXStoreQuery& query, CMediaInfoArray& aResults) override;
    int FillPageRecord(int nKind, const CWString& strId, CMediaFile* pRecord) override;
    int EmptyCart() override;
    int Purchase(CMediaFile* pFile, const VXStoreAsset& asset) override;
    CWString GetImageURL(CWString& strOut, int nKind, const CWString& strId) override;
    int QueueDownloads(CMediaInfoArray& aFiles, const VXStoreAsset& asset, int nWord1, int nWord2) override;
    bool GetFileType(CMediaFile* pFile, CWString& strStream, CWString& strFileType, CWString& strMediaKind) override;
    int OnBeforeNavigate(const CWString& strUrl, const CWString& strTarget, CWString& strNewUrl) override;
    bool HasStoreDatabase() override { return true; }
    // Empties the response cache and the editorial lists, asks the editorial and store queries
    // again and zips what they left: non-zero on success.
    int CacheStoreData(const CWString& strZipPath) override;
    int UpdateStoreData(int nLatest, const CWString& strBase) override;
    bool HasPasswordReminder() override;
    int ShowPasswordReminder(const CWString& strUser) override;
    void RenderPage(CWString& strOut) override;
    CWString GetUnreachableNotice() const override;
    void Initialize() override;
    // Interactive flag, VXStoreLoginInfo*, CWString* message, VXStoreCredentials*.
    int Login(intptr_t nInteractive, intptr_t pInfo, intptr_t pMessage, intptr_t pCredentials) override;
    int Logout() override;
    CPropertyObject* GetCommerceProperties() override;
    bool GetAvailableAssets(CMediaFile* pFile, VXStoreAssetList* pList, uint64_t nMask) override;
    int ShowSignUp() override;
    void GetSearchFields(CWStringArray& astrNames, CWStringArray& astrDisplayNames) override;
    int PrepFileForPlayback(CMediaFile* pFile) override;
    bool FillAccountMenu(CWString& strTitle, std::vector<VXStoreMenuItem>& aItems) override;
    int HandleAccountCommand(const VXStoreMenuItem& item) override;
    // Shows the subscription cancellation page in the store view: 0, or 1 when there is none.
    int OpenCancellationPage();
    void DeclareLibraryFields(HVDB& database) override;

protected:
    // By the configuration's "ECOM_TYPE": 2 the account service's (ECommVantrel), 1 the
    // partner's (ECommTier2), else the music service's own.
    virtual std::unique_ptr<ECommBase> CreateCommerce();

private:
    class CAccount final : public IStoreAccount {
    public:
        explicit CAccount(VXZezudIriStore& store) : m_store(store) {}
        CWString GetStoreName() const override { return m_store.GetStoreName(); }
        bool IsLoggedIn() override { return m_store.IsLoggedIn(); }
        void Logout() override { (void)m_store.Logout(); }
        bool Login(bool bInteractive, const CWString& strUserName, const CWString& strPassword,
                   VXStoreCredentials& credentials) override;
        bool HasPasswordReminder() override { return m_store.HasPasswordReminder(); }
        int ShowPasswordReminder(const CWString& strUser) override { return m_store.ShowPasswordReminder(strUser); }

    private:
        VXZezudIriStore& m_store;
    };

    bool EnsureLoggedIn();
    // The catalog records of the list as new library records.
    void CopyToLibrary(const CMediaInfoArray& aFiles, CMediaInfoArray& aLibraryFiles);
    // As CopyToLibrary, but a track the library already has (bought, say) is its own record.
    void FindOrCopyInLibrary(const CMediaInfoArray& aFiles, CMediaInfoArray& aLibraryFiles) override;
    int RunCatalogQuery(VXStoreQuery& query, CMediaInfoArray& aResults);
    // The library's record of the store's track, or null.
    CMediaFile* FindLibraryTrack(HVDB& library, const CWString& strTrackId);
    // True when its download is on the queue (or was already); spTeller tells of a failed one.
    bool QueuePendingPurchase(const SStorePendingPurchase& purchase,
                              const std::shared_ptr<CUndeliveredTeller>& spTeller = nullptr);
    bool QueuePendingAlbum(const SStorePendingPurchase& purchase, const std::shared_ptr<CUndeliveredTeller>& spTeller);
    void AppendRecords(const MNRecordList& records, CMediaInfoArray& aResults);

    std::unique_ptr<IMNUserNotice> m_spNotice;
    VXZezudIriSoap m_soap;
    std::unique_ptr<ECommBase> m_spCommerce;
    std::unique_ptr<VXMNStoreConfiguration> m_spConfiguration;
    std::once_flag m_configurationOnce;
    std::unique_ptr<CMNCatalogRecords> m_spRecords;
    std::unique_ptr<CStorePendingPurchases> m_spPending;
    // The kept purchases on the queue now; the download's hooks run on the queue's worker.
    std::mutex m_queuedLock;
    std::set<CWString> m_setQueuedPurchases;
    CAccount m_account;
    CStoreAnchor<VXZezudIriStore> m_anchor{this};
};

// The fields a catalog store's database is searched by, with their display names.
void GetCatalogStoreSearchFields(CWStringArray& astrNames, CWStringArray& astrDisplayNames);

class VXMNDownloadFile final : public IDownloadFile {
public:
    static constexpr int c_nMissingUrl = 101;
    bool IsPurchase() const override { return true; }
    static constexpr int c_nLicensingError = 103;

    VXMNDownloadFile(CMediaFile* pRecord, const VXStoreAsset& asset, CStoreAnchor<VXZezudIriStore>::CRef store);

    int PreProcess() override;
    int PostProcess(bool bSuccess) override;
    // The completion hook: 0 for a finished transfer, else the licensing error.
    int Finalize(int nFlag) override;
    CWString GetErrorText(int nCode) override;
    // A fresh purchase's download tells when it fails.
    void SetTeller(std::shared_ptr<CUndeliveredTeller> spTeller) { m_spTeller = std::move(spTeller); }

private:
    // The asset's location in the given form; the key id that comes with it goes to the record.
    CWString RequestLocation(VXZezudIriStore& store, CMediaFile& record, const CWString& strAssetCode);
    CWString LeafLicense(VXZezudIriStore& store, CMediaFile& record);

    CWString m_strLicense;
    CWString m_strTrackId;
    std::shared_ptr<CUndeliveredTeller> m_spTeller;
    CStoreAnchor<VXZezudIriStore>::CRef m_store;
    VXStoreAsset m_asset;
};

// Registers "Calvent Halvora" with the store manager.
void RegisterMusicStore();
