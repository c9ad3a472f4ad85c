#pragma once
// MGStore: the "Music Giants" store ("Music Giants Store" in the tree). Catalog queries become
// records of its store database through MGStoreServices, album pages and pictures come from the
// album table's records when it knows the album, and login, logout and the purchase of one track
// go through its commerce object ECommMG. A bought track is fetched by MGDownloadFile into the
// library.
// ECommMG: the store's commerce object over MGCommerce; it logs in in the background with the
// stored credentials.
// Rulings:
// - Where the store lives (its service root, namespace and the client id it issued) are
//   settings under "Music Giants" (c_szMGSettingsKey), the service root also in the Options;
//   without a service root nothing is asked. The namespace defaults to the root's host, the
//   client id to c_szMGDefaultClientId.
// - Every service is asked with the service root's scheme: the catalog and account calls carry
//   the session, so an https root keeps them on https.
// - The session stays in the commerce's locked holder, never in the store's property bag, which
//   other parts read and log.
// - There is no DRM component here: protected items (flag 16) are shown but not offered, the
//   user is told why; a protected download that arrives anyway ends with the licensing error.
// - A download lands as a new record of the library, a copy of the store record.
// - A purchase the store confirmed is kept (CStorePendingPurchases) until its file has arrived:
//   one whose order gave no address, or whose download failed, is told with the order's
//   reference, and queued again from the store's downloads and when the store is next opened.
// Thread: the UI thread; RunQuery, FillPageRecord and GetImageURL also on content threads;
// the download hooks on the queue's worker.

#include <memory>
#include <mutex>
#include <set>

#include "media/download/DownloadFile.h"
#include "store/account/StoreAccount.h"
#include "store/framework/Store.h"
#include "store/framework/StoreAnchor.h"
#include "store/giants/MGCommerce.h"
#include "store/music/ZezudIriECommerce.h"

class CStorePendingPurchases;
class CUndeliveredTeller;
class CMGStoreDatabaseRecords;
struct SStorePendingPurchase;
class MGAlbumTable;
class MGStore;
class MGStoreServices;

inline constexpr char16_t c_szMGSettingsKey[] = u"Music Giants";
inline constexpr char16_t c_szMGServiceRootSetting[] = u"Service Root";
inline constexpr char16_t c_szMGNamespaceSetting[] = u"Namespace URI";
inline constexpr char16_t c_szMGClientIdSetting[] = u"Software Client ID";
// Without a namespace setting: "http://<the service root's host>" and this path.
inline constexpr char16_t c_szMGNamespacePath[] = u"/Webservices/Serrano2";
// The client id this program sends without a setting of its own.
inline constexpr char16_t c_szMGDefaultClientId[] = u"9c520e2b-a76e-47d0-92f4-0f9902ce9c01";

// The services' place from the settings.
SMGServiceConfig ReadMGServiceConfig();

class ECommMG : public ECommBase {
public:
    ECommMG(MGStore* pStore, const SMGServiceConfig& config);
    ~ECommMG() override;

    int SignUp() override { return 0; }
    int UpdateBilling() override { return 1; }
    int ChangePasswordOrEmail() override { return 1; }
    int ChangeSubscription() override { return 1; }
    int EmptyCart() override { return 1; }
    // 1 when the store accepts this program.
    int ValidateApplication(int) override;
    bool Login(VXStoreLoginInfo* pInfo, CWString& strMessage) override;
    int Logout() override;
    // Writes the bought track's download address into its "Filename".
    bool PurchaseItem(CMediaFile* pFile, const VXStoreAsset& asset, CWString& strError) override;

    MGCommerce& GetCommerce() { return m_commerce; }
    // What the last confirmed purchase gave for its track.
    const SMGBoughtTrack& GetLastBought() const { return m_lastBought; }

protected:
    IStoreAccount* GetStoreAccount() const override;

private:
    MGStore* m_pMGStore;
    CMGSession m_session;
    CMGNullDrmProvider m_drm;
    MGCommerce m_commerce;
    SMGBoughtTrack m_lastBought;
};

class MGStore : public VXStore {
public:
    static constexpr int c_nAccountLogInOut = 1000;

    // config: where the services live (ReadMGServiceConfig for the program).
    MGStore(IStoreHost* pHost, const SMGServiceConfig& config);
    ~MGStore() override;

    ECommBase* GetCommerce();
    MGStoreServices& GetServices() { return *m_spServices; }
    MGAlbumTable& GetAlbumTable() { return *m_spAlbumTable; }
    IStoreAccount* GetAccount() { return &m_account; }

    int RunQuery(VXStoreQuery& query, CMediaInfoArray& aResults) override;
    int FillPageRecord(int nKind, const CWString& strId, CMediaFile* pRecord) override;
    int EmptyCart() override;
    int Purchase(CMediaFile* pFile, const VXStoreAsset& asset) override;
    CWString GetImageURL(CWString& strOut, int nKind, const CWString& strId) override;
    int QueueDownloads(CMediaInfoArray& aFiles, const VXStoreAsset& asset, int nWord1, int nWord2) override;
    bool GetFileType(CMediaFile* pFile, CWString& strStream, CWString& strFileType, CWString& strMediaKind) override;
    // Every catalog file becomes a temporary library record (the store keeps no owned copies).
    void FindOrCopyInLibrary(const CMediaInfoArray& aFiles, CMediaInfoArray& aLibraryFiles) override;
    int OnBeforeNavigate(const CWString&, const CWString&, CWString&) override { return 0; }
    bool HasStoreDatabase() override { return true; }
    CWString GetServiceAddress() const override { return m_config.strServiceRoot; }
    // Without a service root, or when the catalog gave no answer to the last track query.
    CWString GetUnreachableNotice() const override;
    void RenderPage(CWString& strOut) override;
    void Initialize() override;
    // Interactive flag, VXStoreLoginInfo*, CWString* message, VXStoreCredentials*.
    int Login(intptr_t nInteractive, intptr_t pInfo, intptr_t pMessage, intptr_t pCredentials) override;
    int Logout() override;
    CPropertyObject* GetCommerceProperties() override;
    bool GetAvailableAssets(CMediaFile* pFile, VXStoreAssetList* pList, uint64_t nMask) override;
    void GetSearchFields(CWStringArray& astrNames, CWStringArray& astrDisplayNames) override;
    bool FillAccountMenu(CWString& strTitle, std::vector<VXStoreMenuItem>& aItems) override;
    int HandleAccountCommand(const VXStoreMenuItem& item) override;
    void DeclareLibraryFields(HVDB& database) override;

    int UpdateBilling() { return GetCommerce()->UpdateBilling(); }
    int ChangePasswordOrEmail() { return GetCommerce()->ChangePasswordOrEmail(); }
    int ChangeSubscription() { return GetCommerce()->ChangeSubscription(); }
    void AddStoreDatabaseFields(HVDB& database);

    CStorePendingPurchases& GetPendingPurchases() { return *m_spPending; }
    // What this store's downloads reach it through.
    CStoreAnchor<MGStore>::CRef GetAnchor() const { return m_anchor.Ref(); }
    // Queues every kept purchase that has an address and is not on its way; tells the user of
    // those that could not be queued when bTellUndelivered.
    void RetryPendingPurchases(bool bTellUndelivered);
    // UI thread: the purchase of the track has arrived in the library.
    void OnPurchaseArrived(const CWString& strTrackId);
    // Any thread: the download of the track has ended without its file.
    void OnPurchaseDownloadFailed(const CWString& strTrackId);

private:
    class CAccount final : public IStoreAccount {
    public:
        explicit CAccount(MGStore& store) : m_store(store) {}
        CWString GetStoreName() const override { return m_store.GetStoreName(); }
        bool IsLoggedIn() override { return m_store.GetCommerce()->IsSignedIn(); }
        void Logout() override { (void)m_store.Logout(); }
        bool Login(bool bInteractive, const CWString& strUserName, const CWString& strPassword,
                   VXStoreCredentials& credentials) override;
        bool HasPasswordReminder() override { return false; }
        int ShowPasswordReminder(const CWString&) override { return 0; }

    private:
        MGStore& m_store;
    };

    // The store record the album table holds for the album, or null.
    CMediaFile* FindTableAlbum(const CWString& strAlbumId);
    bool FillAlbumFromTable(const CWString& strAlbumId, CMediaFile& record);
    // Five random albums of the store database, the first track of each.
    int AddRandomAlbumTracks(CMediaInfoArray& aResults);
    // The store records of the list as new library records.
    void CopyToLibrary(const CMediaInfoArray& aFiles, CMediaInfoArray& aLibraryFiles);
    // The library's record of the track whose file has not come (an earlier try), or null.
    static CMediaFile* FindUndeliveredRecord(HVDB& library, const CWString& strTrackId);
    // The kept purchase as a library record in the download queue; false when not queued.
    // spTeller tells of a failed download.
    bool QueuePendingPurchase(const SStorePendingPurchase& purchase,
                              const std::shared_ptr<CUndeliveredTeller>& spTeller = nullptr);

    SMGServiceConfig m_config;
    std::unique_ptr<ECommMG> m_spCommerce;
    std::unique_ptr<MGStoreServices> m_spServices;
    std::unique_ptr<CMGStoreDatabaseRecords> m_spTableRecords;
    std::unique_ptr<MGAlbumTable> m_spAlbumTable;
    std::unique_ptr<CStorePendingPurchases> m_spPending;
    std::mutex m_queuedLock;
    std::set<CWString> m_setQueuedPurchases; // track ids of kept purchases in the queue
    CAccount m_account;
    CStoreAnchor<MGStore> m_anchor{this};
};

class MGDownloadFile final : public IDownloadFile {
public:
    static constexpr int c_nMissingUrl = 101;
    bool IsPurchase() const override { return true; }
    static constexpr int c_nLicensingError = 103;

    MGDownloadFile(CMediaFile* pRecord, CStoreAnchor<MGStore>::CRef store, const VXStoreAsset& asset);

    int PreProcess() override;
    int PostProcess(bool bSuccess) override;
    // The library record of the file; a finished transfer is never failed here.
    int Finalize(int nFlag) override;
    CWString GetErrorText(int nCode) override;
    bool IsValid() override { return false; }
    // A fresh purchase's download tells when it fails.
    void SetTeller(std::shared_ptr<CUndeliveredTeller> spTeller) { m_spTeller = std::move(spTeller); }

private:
    CStoreAnchor<MGStore>::CRef m_store;
    VXStoreAsset m_asset;
    std::shared_ptr<CUndeliveredTeller> m_spTeller;
};

// Registers "Music Giants" with the store manager.
void RegisterMusicGiantsStore();
