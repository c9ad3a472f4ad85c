#pragma once
// VXZezudIriSoap: the client of the music service's SOAP services (configuration, discovery and
// fulfilment, commerce). It keeps what the calls share: the service addresses, the session a
// login opens, the DRM helper's state, the response cache and the store configuration. Every
// operation returns a value, never throws and logs its own failures; user texts come back in an
// out text.
// Rulings:
// - The session is behind a lock: readers get copies (GetSessionInfo), and a login or logout
//   replaces it whole. The message counter is atomic, so two threads never send one id.
// - GetAuthKey empties both tickets before it asks: a failed call gives an empty ticket, never
//   the previous user's.
// - Requests that carry a password, ticket, token or session go only to https addresses (the
//   loopback aside, for tests), and no token, ticket or password is written to the log.
// - The commerce relay's address is the deployment's "Commerce Relay" value under "Store
//   Configuration" (built-in default on the maker's account server).
// - Metadata answers meet records by "mnetId", never by position; a history's videos keep their
//   own records (history order) and get the catalog's facts the same way.
// - GetOrder accepts only an order that holds our line; SearchAllPlaylists stops at
//   c_nMaxPlaylists; picture paths come only from numeric ids (a playlist's from a plain GUID).
// - Catalog records, their fields and the mapping of items are the store's (IMNRecords); the
//   client never sees an asset list other than through IMNRecords::FormatAssetList.
// - The four address lookups run on a worker the store starts (StartWebServiceLookup), never
//   on the start-up path; a call that needs a looked-up address waits for them.
// Thread: any; the four address lookups run in parallel and each writes only its own address.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "core/PropertyObject.h"
#include "core/WString.h"
#include "store/config/StoreConfiguration.h"
#include "store/music/MNCommerce.h"
#include "store/music/MNRecords.h"
#include "store/soap/SoapCache.h"
#include "store/soap/SoapMessage.h"

class CMNRequest;
class CThread;
class IMNDrmHelper;
class IMNUserNotice;

struct MNSessionInfo {
    CWString machineId;
    CWString osName;
    CWString osVersion;
    CWString osServicePack;
    CWString userName;
    CWString password;
    CWString systemInfo;
    CWString usageMeteringCertificate;
    CWString sessionId;
    CWString sessionKey;
    int noSubscription = 0;
    int portableSubscription = 0;
    CWString subscriptionId;
    CWString machineActivationState;
    int usageReportingRequired = 0;
    CWString sessionText;
    CWString registeredTicket;
    CWString anonymousTicket;

    // Empties what a login set; keeps the machine texts and the system information.
    void Reset();
};

enum class MNServiceKind { Commerce = 0, Discovery = 1, Fulfillment = 2, EcommerceB2B = 3 };

class VXZezudIriSoap {
public:
    static constexpr char16_t c_pszRelaySetting[] = u"Commerce Relay";
    static constexpr char16_t c_pszDefaultRelay[] = u"https://accounts.vantrel.com/cgi-bin/VXCommerce/SOAP.cgi";
    static constexpr char16_t c_pszNullGuid[] = u"{00000000-0000-0000-0000-000000000000}";
    static constexpr int c_nPageSize = 250;
    static constexpr int c_nMaxPlaylists = 2000;

    VXZezudIriSoap(const CWString& strStoreName, void* hParentWindow);
    virtual ~VXZezudIriSoap();

    VXZezudIriSoap(const VXZezudIriSoap&) = delete;
    VXZezudIriSoap& operator=(const VXZezudIriSoap&) = delete;

    virtual CWString GetTrackIdFieldName() const;
    virtual int PartnerLogin(const CWString& strPartnerToken, CWString& strError);
    virtual int Login(const CWString& strAuthToken, const CWString& strUserName, const CWString& strPassword,
                      CWString& strError);
    virtual void Logout();
    virtual int IsLoggedIn() const;
    virtual void GetHelperSessionText(CWString& strText);
    // An empty token on failure; *pbRejected (when given) tells whether the service refused the
    // user name and password, rather than not answering.
    virtual CWString GetAuthToken(const CWString& strUserName, const CWString& strPassword, CWString& strError,
                                  bool* pbRejected = nullptr);
    virtual CWString GetUserName() const;
    virtual CWString GetPassword() const;
    virtual CWString GetSessionText() const;
    // The account summary; with bRaw the whole answer (which may hold the account's details:
    // callers read it, never log it).
    virtual CWString GetMNAccountInfo(bool bRaw);
    // A copy of the session as it is now.
    virtual MNSessionInfo GetSessionInfo() const;
    // Runs the DRM check once in the client's life, then reads the machine texts; always 1.
    virtual int LoginPreparation(int nForce);

    // The four addresses, looked up now (the cancel word ends the lookups); 1 when all were found.
    int GetWebServiceURLs(const std::atomic<int>* pCancel = nullptr);
    void GetWebServiceURL(const CWString& strName, const CWString& strNamespace, CWString& strUrl,
                          const std::atomic<int>* pCancel = nullptr);
    // Starts GetWebServiceURLs on a worker of the client (its failure is logged there); the
    // commerce relay's address is set at once. The destructor cancels and ends the worker.
    void StartWebServiceLookup();
    // Waits for the worker's lookups; 1 when every address was found (also with no worker).
    int WaitForWebServiceURLs() const;
    // True once the worker's lookups ended without every address (without waiting for them).
    bool HasWebServiceLookupFailed() const;
    CWString GetAuthKey(const CWString& strUserName, const CWString& strPassword, bool bAnonymous,
                        ESoapOutcome* peOutcome = nullptr);
    CWString GetAnonymousAuthKey();
    CWString NextMessageId();
    // Makes the DRM helper (empty ids: the configured ones); null without one.
    std::unique_ptr<IMNDrmHelper> GetWMHelper(const CWString& strClassId, const CWString& strInterfaceId) const;
    int StoreLicenseThroughHelper(IMNDrmHelper& helper, const CWString& strLicense) const;

    // ---- Catalog: the records live in the store's database (SetRecords). Searches return 1 as
    // each says: a full page, a grown list, at least one item.
    void SetRecords(IMNRecords* pRecords) { m_pRecords = pRecords; }
    int SearchTracks(CPropertyObject* pQuery, MNRecordList& list, int* pTotal, int nMax, bool bPopular, int nOffset,
                     bool bClear, const std::atomic<int>* pCancel);
    int SearchMusicVideo(CPropertyObject* pQuery, MNRecordList& list, int nMax, bool bPopular, int nOffset, bool bClear,
                         const std::atomic<int>* pCancel, int* pTotal);
    int SearchAlbums(MNRecordList& list, int nMax, bool bPopular, const CWString& strGenre,
                     const CWString& strArtistName, const CWString& strTitle, const CWString& strArtistId, int nOffset,
                     const std::atomic<int>* pCancel, int nRecordFlags, int* pTotal);
    int SearchArtists(MNRecordList& list, int nMax, bool bPopular, const CWString& strGenre, const CWString& strName,
                      int nOffset, const std::atomic<int>* pCancel, int* pTotal);
    int SearchPlaylists(MNRecordList& list, int nMax, const CWString& strGenre, const CWString& strContributorName,
                        const CWString& strName, const CWString& strContributorId, int nOffset, int* pTotal,
                        const std::atomic<int>* pCancel);
    // Pages of 250 until an empty page, the cancel word, or c_nMaxPlaylists.
    int SearchAllPlaylists(const CWString& strGenre, const CWString& strContributorName, MNRecordList& list,
                           const std::atomic<int>* pCancel);
    int GetArtistTopTracks(CPropertyObject* pQuery, int nCount, bool bPopular, MNRecordList& list,
                           const std::atomic<int>* pCancel);
    int SearchRandomMusicVideo(CPropertyObject* pQuery, int nCount, MNRecordList& list,
                               const std::atomic<int>* pCancel);
    int GetAlbumTracks(MNRecordKey nAlbum, MNRecordList& list, bool bClear, const std::atomic<int>* pCancel);
    // Items meet the list's records by their ids: a record the answer leaves out stays as it was.
    int GetTrackMetadata(const MNRecordList& list);
    int GetAlbumMetadata(const CWString& strAlbumId, MNRecordKey nRecord);
    int GetArtistMetadata(const CWString& strArtistId, MNRecordKey nRecord);
    int GetMusicVideoMetadata(const std::vector<CWString>& astrIds, MNRecordList& list);
    int GetPlaylistTracks(const CWString& strPlaylistGuid, MNRecordList& list, bool bClear,
                          const std::atomic<int>* pCancel);
    // The track (or video) record of an item, entered as the document's level: found by its
    // "mnetId" or made, then mapped; 0 when refused or without records.
    MNRecordKey FindOrCreateItemRecord(CXmlDocument& document, const CXmlElementView& item, bool bVideo);
    // A random start in [0, nMax]; tests seed it.
    void SeedRandom(unsigned nSeed);

    // ---- Pictures: the image server's paths; an id that is not a number (a playlist id that is
    // not a plain GUID) gives none.
    CWString BuildImageURL(const CWString& strFolder, const CWString& strId, const CWString& strSize) const;
    virtual CWString GetArtistImageURL(const CWString& strArtistId, const CWString& strSize) const;
    virtual CWString GetPlaylistImageURL(const CWString& strPlaylistId) const;
    virtual CWString GetAlbumImageURL(const CWString& strAlbumId) const;
    virtual CWString GetVideoImageURL(const CWString& strVideoId, const CWString& strSize) const;

    // ---- Fulfilment: download and stream addresses, licences through the DRM helper.
    CWString GetMediaLocation(const CWString& strMnetId, CWString& strKeyId, const CWString& strAssetCode,
                              const CWString& strRights);
    // Also writes the content key to the record's "Store Field: MusicNet File GUID".
    virtual CWString GetDownloadURL(MNRecordKey nRecord, const CWString& strAssetCode, const CWString& strRights);
    virtual CWString GetAssetDownloadURL(MNRecordKey nRecord, const CWString& strAssetCode, uint64_t nAssetKind);
    // The licensed flag is set only for the two subscription stream codes when their licence was
    // stored.
    virtual CWString GetStreamURL(MNRecordKey nRecord, bool bAcquireLicense, const CWString& strAssetCode,
                                  const CWString& strRights, bool* pLicensed);
    // The same for the track of a catalog id (a library record's).
    CWString GetTrackStreamURL(const CWString& strMnetId, bool bAcquireLicense, const CWString& strAssetCode,
                               const CWString& strRights, bool* pLicensed);
    // A licence only for a record that is a local file.
    virtual CWString GetLeafLicense(MNRecordKey nRecord, const CWString& strRights);
    CWString GetLeafLicenseByKey(const CWString& strKeyId, const CWString& strRights);
    virtual int GetSubscriptionRootLicense();
    virtual int RegisterLicense(const CWString& strLicense, bool bReportErrors);

    // ---- Subscription change and purchase history.
    // Prepares the change to another offer: 1 with the cart to buy (out texts the answer lacks
    // keep their values); 0 without a SKU, a login or an answer.
    int ChangeSubscription(const CWString& strNewSku, CWString& strCartName, CWString& strTotal, CWString& strSubTotal,
                           CWString& strTax);
    // One record per purchased asset, audio first, each with the bought asset only; 1.
    int GetPurchaseHistory(MNRecordList& list);

    // ---- Commerce: the default cart of the auth key's tickets, on the commerce relay.
    int EmptyCart();
    int AddItemToCart(const MNLineItem& line);
    int PriceCart();
    CWString GetDefaultCartToken();
    // The service's order id of the bought cart goes to *pOrderId (empty when the answer has none).
    int PurchaseCart(CWString* pOrderId = nullptr);
    int PurchaseNamedCart(const CWString& strCartName);
    // True only when the order holds our line (its id compared without regard to case).
    int GetOrder(const CWString& strOrderId, const CWString& strLineItemId);
    // Empty cart, add, price, buy; false at once for a missing user. A SKU without an offer
    // goes as a bare line, which the service prices.
    int PurchaseSubscription(const MNRetailerInfo& retailer, const MNSiteUser* pUser);

    // ---- Account, user and retailer.
    int GetRetailer();
    const MNRetailerInfo& GetRetailerInfo() const { return m_retailer; }
    int GetSiteUser(MNSiteUser* pUser);
    int UpdateUser(const MNSiteUser* pUser, bool bSendCard, bool bSendBillingAddress, CWString& strError);
    int CreateMNUser(const MNSiteUser* pUser, CWString& strError);

    const CWString& GetStoreName() const { return m_strStoreName; }
    const VXMNStoreConfiguration& GetConfiguration() const { return m_config; }
    CSoapCache& Cache() { return m_cache; }
    void SetCache(const CWString& strFolder, int nMaxAgeSeconds);
    CWString GetServiceUrl(MNServiceKind eKind) const;
    // Where individualisation and failed purchases are shown; none shows nothing (logged only).
    void SetUserNotice(IMNUserNotice* pNotice) { m_pUserNotice = pNotice; }
    int IsIndividualizationChecked() const { return m_nIndividualizationChecked.load(); }

protected:
    // Posts a request to a service address (credentials: https only). With the cache, the
    // catalog's and configuration's answers are kept; a negative time-out is the default.
    int PostRequest(const CMNRequest& request, const CWString& strUrl, CSoapMessage& response,
                    ESoapCredentials eCredentials, CSoapCache* pCache = nullptr,
                    const std::atomic<int>* pCancel = nullptr, int nTimeoutMs = -1);
    // A request in one of the two namespaces.
    CMNRequest CommerceRequest(const CWString& strMethod) const;
    CMNRequest DiscoveryRequest(const CWString& strMethod) const;

    void UpdateSession(const std::function<void(MNSessionInfo&)>& fnChange);

private:
    // Reads the login information at the response's level into the session; 1 with a session id.
    static int ParseLoginInfo(CXmlDocument& document, MNSessionInfo& session);
    static int ParsePartnerLoginResult(CXmlDocument& document, MNSessionInfo& session);
    void UpdateSubscriptionFlags();
    void RunIndividualization(IMNDrmHelper& helper, int nForce);
    void ReadMachineTexts(IMNDrmHelper& helper);
    // A fulfilment request: session id and message id, then (for licences) the DRM block.
    CMNRequest FulfillmentRequest(const CWString& strMethod, bool bDrmInfo);
    // A commerce request with its "tns:authKey" block (empty tickets left out unless bAlways).
    CMNRequest CartRequest(const CWString& strMethod, bool bAlwaysTickets = false);
    // Posts a commerce call that carries tickets; logs success or the failure (without the answer).
    int PostCommerce(const CMNRequest& request, CSoapMessage& response, const char16_t* pszScope);
    void Notify(const CWString& strText) const;
    // One record of a purchased asset (the document on its item); false when none can be made.
    bool AddPurchaseRecord(CXmlDocument& document, const CWString& strMnetId, MNRecordList& audio, MNRecordList& video,
                           std::vector<CWString>& astrAudioAssets, std::vector<CWString>& astrVideoAssets,
                           std::vector<CWString>& astrVideoIds);
    // Posts a metadata request and maps each item of the container into every record of the
    // list whose "Store Field: Track ID" is the item's id; 1 when the answer held an item.
    int FillMetadataById(const CMNRequest& request, const CWString& strContainer, EMNItemKind eKind,
                         const MNRecordList& list);
    void AddUser(CMNRequest& request, const MNSiteUser& user, bool bCreate, bool bSendCard,
                 bool bSendBillingAddress) const;
    int RandomStart(int nMax);
    // Posts a catalog request (the cache, the cancel word) and enters "out"; the total read.
    int PostCatalog(const CMNRequest& request, CSoapMessage& response, const std::atomic<int>* pCancel, int* pTotal);
    // Maps the items of the container at the current level into new records (or track/video
    // records); the keys of those accepted are appended. Returns how many items were read.
    int MapContainer(CXmlDocument& document, const CWString& strContainer, EMNItemKind eKind, int nRecordFlags,
                     MNRecordList& list, int nMaxItems = -1, bool bWholeItemName = false);

    CWString m_strStoreName;
    void* m_hParentWindow;
    std::unique_ptr<CThread> m_spLookup;
    mutable std::mutex m_lookupLock;
    mutable std::condition_variable m_lookupDone;
    bool m_bLookupPending = false;
    int m_nLookupResult = 1;
    std::atomic<int> m_nLookupCancel{0};
    mutable std::mutex m_lock; // the addresses, the session and the logged-in flag
    CWString m_strDiscoveryURL;
    CWString m_strFulfillmentURL;
    CWString m_strCommerceURL;
    CWString m_strEcommerceB2BURL;
    MNSessionInfo m_session;
    std::atomic<int> m_nMessageCounter{0};
    CSoapCache m_cache;
    VXMNStoreConfiguration m_config;
    int m_nLoggedIn = 0;
    std::atomic<int> m_nIndividualizationChecked{0};
    IMNUserNotice* m_pUserNotice = nullptr;
    IMNRecords* m_pRecords = nullptr;
    MNRetailerInfo m_retailer;
    std::mutex m_randomLock;
    std::mt19937 m_random;
};
