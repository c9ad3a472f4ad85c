#pragma once
// VXStore: the base of every online store. A store keeps its identity and texts as properties
// ("VXStore: ..."), owns its folders ("<install folder>Data/Stores/<name>/" for what ships,
// "<data folder>Stores/<name>/" for the working copy), its catalog database, its search services
// and its store playlists, and answers the store operations; the base gives the defaults.
// IStoreHost: what a store asks of the store manager that made it.
// VXStoreQuery, VXStoreService: a question RunQuery answers and one of a store's services.
// Thread: the UI thread, except RunQuery and FillPageRecord, which store classes make safe for
// the content threads; the lock guards the lazy creation of the catalog database.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "app/core/Tools.h"
#include "core/PropertyObject.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "store/framework/StoreFields.h"

class CHVDownloadQueue;
class CMediaFile;
class CMediaInfoArray;
class HVDB;
class VXStore;
class VXStoreFavorites;
class VXStoreLink;

class IStoreHost {
public:
    virtual ~IStoreHost() = default;
    // Shows the store view on the link; false when it could not.
    virtual bool OpenStoreLink(VXStore* pStore, const VXStoreLink& link) = 0;
    virtual CHVDownloadQueue* GetDownloadQueue() = 0;
    virtual HWND GetMainWindow() = 0;
    // Posts the store notification (command 34067) with the parameter: views refresh.
    virtual void PostStoreNotification(intptr_t nParam) = 0;
};

inline constexpr int HVC_STORE_NOTIFICATION = 34067;
inline constexpr int kStoreEventToolsStopped = 7;
// The store data folder's editorial playlists.
inline constexpr char16_t kEditorialFolder[] = u"Editorial/";
inline constexpr int kStoreEventNewHandheld = 6;
inline constexpr int kStoreEventUploadFinished = 3;

// What the store's pages keep between views (the navigator); the store owns it.
class IStorePageState {
public:
    virtual ~IStorePageState() = default;
    // The links the store's header shows for the current page, appended.
    virtual void GetHeaderLinks(std::vector<SStoreHeaderLink>& /*aLinks*/) {}
    // Lets go of what it keeps for the pages: the navigator its loaded pages (the library is
    // switched), the editorial cache its playlist files (the store's data is prepared afresh).
    virtual void Clear() {}
};

struct VXStoreQuery {
    virtual ~VXStoreQuery() = default;
    CWString text;
    // Becomes non-zero when the asker gives up; the asker's thread writes it.
    const std::atomic<int>* cancelWord = nullptr;
    CMediaFile* file = nullptr;
    int type = 0;
    int maxCount = 0;
    int sort = 0;
};

// Store names and service names are keys compared without regard to case.
struct SStoreNameLess {
    bool operator()(const CWString& a, const CWString& b) const { return a.CompareNoCase(b) < 0; }
};

struct VXStoreService {
    CWString name;
    CWString url;
    CWString instructions;
    int type = 0;
};

class VXStore : public CPropertyObject, public CStore {
public:
    VXStore(IStoreHost* pHost, const CWString& strName);
    ~VXStore() override;
    VXStore(const VXStore&) = delete;
    VXStore& operator=(const VXStore&) = delete;

    // ---- What each store class answers
    virtual int RunQuery(VXStoreQuery& query, CMediaInfoArray& aResults) = 0;
    virtual int FillPageRecord(int nKind, const CWString& strId, CMediaFile* pRecord) = 0;
    virtual int EmptyCart() = 0;
    // 0 on success.
    virtual int Purchase(CMediaFile* pFile, const VXStoreAsset& asset) = 0;
    virtual CWString GetImageURL(CWString& strOut, int nKind, const CWString& strId) = 0;
    // 0 when the downloads were queued.
    virtual int QueueDownloads(CMediaInfoArray& aFiles, const VXStoreAsset& asset, int nWord1, int nWord2) = 0;
    virtual bool GetFileType(CMediaFile* pFile, CWString& strStream, CWString& strFileType, CWString& strMediaKind) = 0;
    // 1 when the store handled or rewrote the navigation.
    virtual int OnBeforeNavigate(const CWString& strUrl, const CWString& strTarget, CWString& strNewUrl) = 0;

    // ---- Defaults of the base
    virtual bool HasStoreDatabase() { return false; }
    // The page (path or address) the store view shows.
    virtual void RenderPage(CWString& strOut) { strOut.Empty(); }
    virtual void Initialize() {}
    virtual int Login(intptr_t, intptr_t, intptr_t, intptr_t) { return 1; }
    virtual int Logout() { return 1; }
    virtual CPropertyObject* GetCommerceProperties() { return nullptr; }
    // Parses the file's "Store Field: Available Assets".
    virtual bool GetAvailableAssets(CMediaFile* pFile, VXStoreAssetList* pList, uint64_t nMask);
    virtual bool ShowsRetailerLinks() { return true; }
    virtual bool IsOwnFile(CMediaFile* pFile);
    // The local path "<data store folder>Webpages/<page>.html".
    virtual void GetWebPagePath(CWString& strOut, const CWString& strPage);
    virtual int RegisterFileAssociations(bool /*bRegister*/) { return 1; }
    virtual bool GetStorePlaylists(std::map<CWString, CWString>& mapOut);
    virtual void AddStorePlaylist(const CWString& strName, const CWString& strSearch);
    // Smartlists "<store>\<name>" in the current library's playlists.
    virtual void CreateStorePlaylists();
    virtual bool HandleMimeText(const CWString& /*strText*/) { return false; }
    virtual bool HandleProtocolText(const CWString& /*strText*/) { return false; }
    void GetMeteringCertificates(CWStringArray& /*astrCertificates*/) override {}
    virtual void OnStoreEvent(int nCode, intptr_t nValue, intptr_t nWord1, intptr_t nWord2, const CWString& strText1,
                              const CWString& strText2);
    virtual bool HasPasswordReminder() { return false; }
    virtual int ShowPasswordReminder(const CWString& /*strUser*/) { return 0; }
    virtual int CacheStoreData(const CWString& /*strZipPath*/) { return 0; }
    virtual bool IsReady() const { return m_bReady; }
    virtual void SetReady(bool bReady) { m_bReady = bReady; }
    virtual int ShowSignUp() { return 1; }
    virtual void GetSearchFields(CWStringArray& astrNames, CWStringArray& astrDisplayNames);
    virtual int PrepFileForPlayback(CMediaFile* /*pFile*/) { return 0; }
    // The files to play from a list of the store's catalog, as records of the library that the
    // player's lists hold (FindOrCopyInLibrary); the current entry stays current.
    void GetLibraryFiles(CMediaInfoArray& aFiles);
    // Appends the library's record of each catalog file: a track the library has (bought) is its
    // own file, any other a temporary record that the store streams. Base: none.
    virtual void FindOrCopyInLibrary(const CMediaInfoArray& /*aFiles*/, CMediaInfoArray& /*aLibraryFiles*/) {}
    virtual void GetFlavorText(CWString& strOut) { strOut.Empty(); }
    // One step of the catalog's delta updates towards the latest version, from the base address.
    virtual int UpdateStoreData(int /*nLatest*/, const CWString& /*strBase*/) { return 0; }
    IStoreHost* GetHost() const { return m_pHost; }
    IStorePageState* GetPageState() const { return m_spPageState.get(); }
    // A store class whose pages ask it on content threads drops them in its own destructor.
    void SetPageState(std::unique_ptr<IStorePageState> spState) { m_spPageState = std::move(spState); }
    // The store's editorial sections (store/pages), which outlive the pages that ask for them.
    IStorePageState* GetEditorialState() const { return m_spEditorialState.get(); }
    void SetEditorialState(std::unique_ptr<IStorePageState> spState) { m_spEditorialState = std::move(spState); }
    // The shipped copy's folder, or with bData the working copy's.
    virtual void GetStoreFolder(CWString& strOut, bool bData);
    void GetStoreName(CWString& strOut) const { strOut = GetString(u"VXStore: StoreName"); }
    CWString GetStoreName() const { return GetString(u"VXStore: StoreName"); }
    void GetDisplayName(CWString& strOut) const { strOut = GetString(u"VXStore: Display Name"); }
    void GetSmallIconKey(CWString& strOut) const { strOut = GetString(u"VXStore: Small Icon Key"); }
    void GetSmallIconName(CWString& strOut) const { strOut = GetString(u"VXStore: Small Icon Name"); }
    void GetTooltip(CWString& strOut) const { strOut = GetString(u"VXStore: Tooltip"); }
    // Keys the shipped "SmallIcon.png" as "Store Icon: <name>" and registers it as a small icon.
    void UseShippedSmallIcon();
    // The current library; null without one.
    virtual HVDB* GetLibrary();
    // The store's favorites, made (and read from its file) on the first call.
    VXStoreFavorites* GetFavorites();
    // The store's catalog database, made on the first call with bCreate.
    virtual HVDB* GetStoreDatabase(bool bCreate);
    virtual void GetServiceListXml(CWString& strOut) { strOut.Empty(); }
    // Where the store's own site lives ("https://host"), whose cart, sign-up and sign-in pages
    // the store view answers itself; empty: none.
    virtual CWString GetServiceAddress() const { return CWString(); }
    // Why the store's lists are empty when its service could not be asked; empty: they are
    // simply empty.
    virtual CWString GetUnreachableNotice() const { return CWString(); }
    // The notice of a service at that address that did not answer; with no address, that none
    // is set.
    CWString UnreachableNoticeAt(const CWString& strAddress) const;
    void GetCurrentService(CWString& strOut) const { strOut = m_strCurrentService; }
    void SetCurrentService(const CWString& strName) { m_strCurrentService = strName; }
    void GetServiceNames(CWStringArray& astrOut) const;
    bool GetService(const CWString& strName, VXStoreService& service) const;
    virtual bool FillAccountMenu(CWString& /*strTitle*/, std::vector<VXStoreMenuItem>& /*aItems*/) { return false; }
    virtual int HandleAccountCommand(const VXStoreMenuItem& /*item*/) { return 1; }
    virtual bool SupportsLink(const VXStoreLink& /*link*/) { return true; }
    virtual void DeclareCatalogFields(HVDB& database, bool bNumericIds)
    {
        DeclareCatalogStoreFields(database, bNumericIds);
    }
    virtual void DeclareLibraryFields(HVDB& database) { DeclareLibraryStoreFields(database); }
    // Copies the shipped data on the first run and fetches the store-data update; 1.
    virtual int PrepareStoreData();
    virtual void OnStoreDatabaseLoaded() {}
    virtual void LoadServiceList();
    // One "Item" of a service list: Name, Type, URL, Instructions.
    static void WriteServiceItem(CWString& strXml, const CWString& strName, int nType, const CWString& strUrl,
                                 const CWString& strInstructions);

    // ---- CStore: what the application and the store header ask
    bool ResolveLink(int nKind, const CWString& strId, const CWString& strName, const CWString& strId2,
                     const CWString& strName2, CWString& strLink) override;
    void OpenStoreLink(const CWString& strLink) override;
    // The favorites, each marked by its place + 1, with a separator between groups; the button
    // is labelled by the store.
    void GetFavorites(std::vector<SStoreFavorite>& aFavorites, CWString& strButtonText) override;
    bool IsEnabled() const override { return IsReady(); }
    void OpenFavorite(const SStoreFavorite& favorite) override;
    // FillAccountMenu's menu, and HandleAccountCommand for a chosen item.
    bool GetAccountMenu(CWString& strTitle, std::vector<SStoreAccountItem>& aItems) override;
    int RunAccountCommand(int nCommand) override;
    void ShowFavorites(const RECT& rcScreen) override;
    void AddFavorites(const CWStringArray& astrFiles) override;
    // The current page's links (its info tabs).
    void GetLinks(std::vector<SStoreHeaderLink>& aLinks) override
    {
        aLinks.clear();
        if (m_spPageState)
            m_spPageState->GetHeaderLinks(aLinks);
    }

private:
    IStoreHost* m_pHost;
    // Recursive like the critical section it stands for: OnStoreDatabaseLoaded runs inside it.
    std::recursive_mutex m_lock;
    std::unique_ptr<HVDB> m_spStoreDatabase;
    std::map<CWString, CWString> m_mapStorePlaylists;
    bool m_bReady = true;
    std::map<CWString, VXStoreService, SStoreNameLess> m_mapServices;
    CWString m_strCurrentService;
    std::unique_ptr<IStorePageState> m_spEditorialState;
    std::unique_ptr<IStorePageState> m_spPageState;
    // Last, so it goes first: its window may still ask the store.
    std::unique_ptr<VXStoreFavorites> m_spFavorites;
};
