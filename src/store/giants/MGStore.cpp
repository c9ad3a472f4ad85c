/*
 * Connects the store framework to the Music Giants services: catalog queries and album pages
 * become records, and single tracks are bought and downloaded. The constructor creates the
 * commerce object first, because the services borrow its MGCommerce. A purchase goes through login
 * and order, then into the kept list, and then into the download queue as an MGDownloadFile. That
 * download reports back through the store's anchor, so the purchase is dropped on arrival or freed
 * for another try. A mutex guards the set of queued track ids, since the UI thread and the queue's
 * worker both change it.
 */
#include "store/giants/MGStore.h"

#include <filesystem>

#include "core/DynArray.h"
#include "core/NumberText.h"
#include "core/Random.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/download/DownloadQueue.h"
#include "store/account/StoreCredentials.h"
#include "store/framework/StoreDownloads.h"
#include "store/framework/StoreFields.h"
#include "store/framework/StoreLink.h"
#include "store/framework/StoreManager.h"
#include "store/framework/StorePendingPurchases.h"
#include "store/framework/WebStores.h"
#include "store/giants/MGAlbumRecords.h"
#include "store/giants/MGAlbumTable.h"
#include "store/giants/MGStoreServices.h"
#include "store/music/ZezudIriStore.h"
#include "store/pages/StoreNavigator.h"
#include "store/pages/StoreTemplate.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/net/NetworkInfo.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMGMaxLogins = 10;
constexpr int kMGLoginBusyDelayMs = 250;
constexpr int kMGRandomAlbums = 5;
constexpr int kMGMaxFilms = 1000;

// The fields an album page takes from the album table's record.
constexpr const char16_t* kMGAlbumPageFields[] = {u"Media Type",
                                                  kStoreFieldStoreName,
                                                  kStoreFieldAlbumId,
                                                  u"Album",
                                                  u"Store Field: Number Of Tracks",
                                                  u"Access Rating",
                                                  u"Date",
                                                  u"Artist",
                                                  kStoreFieldArtistId,
                                                  u"Image File",
                                                  u"Store Field: Amg Album Review",
                                                  u"Duration",
                                                  kStoreFieldAvailableAssets,
                                                  kStoreFieldGenreId,
                                                  u"Genre"};

// The fields a bought track's library record takes from its store record.
constexpr const char16_t* kMGLibraryFields[] = {u"Name",
                                                u"Artist",
                                                u"Album",
                                                u"Genre",
                                                u"Track #",
                                                u"Disc #",
                                                u"Date",
                                                u"Duration",
                                                u"Media Type",
                                                u"File Type",
                                                u"Filename",
                                                kStoreFieldTrackId,
                                                kStoreFieldAlbumId,
                                                kStoreFieldArtistId,
                                                kStoreFieldStoreName,
                                                kStoreFieldAvailableAssets,
                                                c_szMGPreviewUrlField};

// Names the page template for a link, or gives null when the link has no page here. An artist link
// with page 1 gives "artist_biography" and with page 3 "artist_similar", but page 2 gives null.
// Kinds not listed fall to the home page, so null comes from artist and album links alone, and
// RenderPage must handle it.
const char16_t* MGTemplateName(const VXStoreLink& link)
{
    switch (link.kind) {
    case kStoreLinkKindArtist:
        return link.page == 1 ? u"artist_biography" : link.page == 3 ? u"artist_similar" : nullptr;
    case kStoreLinkKindAlbum:
        return link.page == 2 ? u"album_review" : nullptr;
    case 8:
        return u"playlist_all";
    case 9:
        return u"playlist_single";
    case 10:
        return u"video_all";
    case 12:
        return u"editorial_all";
    case kStoreLinkAccount:
        return u"account_management";
    default:
        return u"home";
    }
}

CWString MGProtectedNotice()
{
    return Translate(u"This item is copy protected, and copy protected files cannot be played on this system.");
}

} // namespace

// Settings are read first and gaps filled afterwards, so a key that does not open and a value left
// blank end in the same defaults. The service root has no default: it stays empty, and the store
// takes that as the sign to ask nothing.
SMGServiceConfig ReadMGServiceConfig()
{
    SMGServiceConfig config;
    CSettingsKey key;
    if (key.Open(c_szMGSettingsKey)) {
        config.strServiceRoot = key.ReadString(c_szMGServiceRootSetting);
        config.strNamespaceURI = key.ReadString(c_szMGNamespaceSetting);
        config.strSoftwareClientID = key.ReadString(c_szMGClientIdSetting);
    }
    // The services' namespace is a plain-HTTP address on the store's own domain.
    if (config.strNamespaceURI.IsEmpty() && config.strServiceRoot.IsNotEmpty()) {
        // The host is cut out of the service root. For an https root the separator is found at 5,
        // so the text from 8 on is kept and then cut at the slash that starts the path; a port
        // stays in. A root written without a scheme skips the first cut.
        CWString strHost = config.strServiceRoot;
        const int nScheme = strHost.Find(u"://");
        if (nScheme >= 0)
            strHost = strHost.MidFrom(nScheme + 3);
        (void)strHost.TruncateAtChar(u'/');
        config.strNamespaceURI = u"http://" + strHost + c_szMGNamespacePath;
    }
    if (config.strSoftwareClientID.IsEmpty())
        config.strSoftwareClientID = c_szMGDefaultClientId;
    return config;
}

// ---- ECommMG

ECommMG::ECommMG(MGStore* pStore, const SMGServiceConfig& config)
    : ECommBase(pStore), m_pMGStore(pStore), m_commerce(config, m_session, m_drm, GetFirstMacAddress())
{
}

// This class's members are destroyed before the base destructor runs, so a stop left to the base
// would come too late for a login still using the session.
ECommMG::~ECommMG()
{
    // The background login uses the members: it ends first.
    (void)Stop();
}

// A refusal is only logged. The constructor drops the result, so the store still opens and later
// calls are not held back by it.
int ECommMG::ValidateApplication(int)
{
    CWString strMessage;
    const bool bValid = m_commerce.ValidateApplication(strMessage);
    if (!bValid)
        LogLine(eLogStore, u"ECommMG::ValidateApplication", u"The store refused this program: %s",
                strMessage.GetString());
    return bValid ? 1 : 0;
}

bool ECommMG::Login(VXStoreLoginInfo* pInfo, CWString& strMessage)
{
    // Starts as false, so a null pInfo, or a failure that the commerce does not mark as a refusal,
    // is recorded as Other and not as rejected credentials.
    bool bRejected = false;
    if (!pInfo || !m_commerce.Login(pInfo->userName, pInfo->password, strMessage, &bRejected)) {
        SetLoginFailure(bRejected ? ELoginFailure::Rejected : ELoginFailure::Other);
        return false;
    }
    SetLoginFailure(ELoginFailure::None);
    // The base login runs only once the service has accepted the name and password, so its state
    // does not run ahead of the session.
    return ECommBase::Login(pInfo, strMessage);
}

int ECommMG::Logout()
{
    // The service session ends before the base forgets the login. The base's result is dropped and
    // 0 is returned in either case.
    m_commerce.Logout();
    (void)ECommBase::Logout();
    return 0;
}

bool ECommMG::PurchaseItem(CMediaFile* pFile, const VXStoreAsset& asset, CWString& strError)
{
    if (!pFile)
        return false;
    // Cleared before the order is sent: after a failed purchase GetLastBought must not hand out
    // the reference and address of the track bought before it.
    m_lastBought = SMGBoughtTrack();
    if (!m_commerce.PurchaseItem(pFile->GetString(kStoreFieldTrackId), asset.mediaType, m_lastBought, strError))
        return false;
    // An order may be confirmed without an address. "Filename" then keeps its old value and the
    // result is still true, because the purchase itself went through; callers must look at
    // GetLastBought to tell the two cases apart.
    if (m_lastBought.strDownloadUrl.IsNotEmpty())
        (void)pFile->SetString(u"Filename", m_lastBought.strDownloadUrl, false);
    return true;
}

IStoreAccount* ECommMG::GetStoreAccount() const
{
    return m_pMGStore->GetAccount();
}

// ---- MGStore

MGStore::MGStore(IStoreHost* pHost, const SMGServiceConfig& config)
    : VXStore(pHost, c_szMGStoreName), m_config(config), m_account(*this)
{
    CLogScope scope(eLogStore, u"MGStore::MGStore");
    SetInt(u"VXStore: Show Panes", 1);
    SetString(u"VXStore: Display Name", u"Music Giants Store");
    UseShippedSmallIcon();
    (void)PrepareStoreData();
    HVDB* pDatabase = GetStoreDatabase(true);
    if (pDatabase)
        AddStoreDatabaseFields(*pDatabase);
    // A virtual call made in this constructor body reaches MGStore's own DeclareLibraryFields, so
    // the preview field is declared too. The base constructor could not have reached it.
    if (HVDB* pLibrary = GetLibrary())
        DeclareLibraryFields(*pLibrary);
    // The cast holds because GetCommerce creates nothing but an ECommMG. This is also where it is
    // created, and it reads m_config, which the initializer list has set by then.
    auto* pCommerce = static_cast<ECommMG*>(GetCommerce());
    // The services keep working on the commerce's MGCommerce, so both sides share one session. The
    // commerce must therefore outlive them, which the destructor sees to.
    m_spServices = std::make_unique<MGStoreServices>(m_config, pDatabase, &pCommerce->GetCommerce());
    // Without a store database there are no table records, and the album table is built on a null
    // pointer. The table object exists either way, so FindTableAlbum can call it without a check.
    m_spTableRecords = pDatabase ? std::make_unique<CMGStoreDatabaseRecords>(pDatabase) : nullptr;
    m_spAlbumTable = std::make_unique<MGAlbumTable>(m_spTableRecords.get());
    CWString strFolder;
    GetStoreFolder(strFolder, true);
    m_spPending = std::make_unique<CStorePendingPurchases>(strFolder + CStorePendingPurchases::c_szFileName, u"MGPP");
    // Checked after the members are built, so a store without a service root still has its
    // services, album table and kept purchases; only the call to the service is left out.
    if (m_config.strServiceRoot.IsEmpty()) {
        scope.Log(u"No service root is set: the store asks nothing");
        return;
    }
    (void)pCommerce->ValidateApplication(0);
}

MGStore::~MGStore()
{
    m_anchor.Cut();
    // The pages' threads ask this store: they end before it does.
    SetPageState(nullptr);
    // Users go before what they use: the services borrow from the commerce, so the commerce is
    // last. It is also reset here by hand because its GetStoreAccount hands out m_account, which
    // is declared later and would otherwise be destroyed before it.
    m_spAlbumTable.reset();
    m_spServices.reset();
    m_spCommerce.reset();
}

// Created on the first call, without a lock. The constructor makes that call, so threads started
// later find the object in place and merely fetch it.
ECommBase* MGStore::GetCommerce()
{
    if (!m_spCommerce)
        m_spCommerce = std::make_unique<ECommMG>(this, m_config);
    return m_spCommerce.get();
}

void MGStore::AddStoreDatabaseFields(HVDB& database)
{
    DeclareCatalogFields(database, false);
    DeclareStoreField(u"Store Field: MG Genre Preferred", 0, database);
    DeclareStoreField(u"Store Field: MG Genre Style List", 0, database);
    // The album records carry their reviews and previews for the pages.
    DeclareStoreField(u"Store Field: Amg Album Review", 0, database);
    DeclareStoreField(c_szMGPreviewUrlField, 0, database);
}

// The preview address is declared in the library as well, because CopyToLibrary carries it over
// and GetFileType reads it from whichever record it is given.
void MGStore::DeclareLibraryFields(HVDB& database)
{
    VXStore::DeclareLibraryFields(database);
    DeclareStoreField(c_szMGPreviewUrlField, 0, database);
}

void MGStore::Initialize()
{
    // Kept purchases are retried even without a service root, since they hold their own download
    // addresses and need no catalog. The user is told here of those that cannot be queued.
    RetryPendingPurchases(true);
    if (m_config.strServiceRoot.IsNotEmpty())
        (void)GetCommerce()->StartBackgroundLogin();
}

// Returns 0 when aResults holds at least one track at the end, and 1 when it is empty or the store
// database is missing or has no files.
int MGStore::AddRandomAlbumTracks(CMediaInfoArray& aResults)
{
    HVDB* pDatabase = GetStoreDatabase(true);
    if (!pDatabase)
        return 1;
    std::vector<CWString> astrAlbums;
    {
        // The lock covers only the drawing of album ids. The services are asked after it is
        // released, so a slow answer does not block other users of the database.
        CScopedLock lock(pDatabase->GetLock());
        CDynArray<CMediaFile*> apFiles;
        pDatabase->GetFileMap()->GetAllFiles(apFiles, kSavedInLibrary);
        if (apFiles.GetSize() == 0)
            return 1;
        CRandom random;
        // Each draw is independent and picks a file, not an album. Albums with more files come up
        // more often, and an id can repeat: with 3 files in the database, 5 draws must hit some
        // file twice.
        for (int i = 0; i < kMGRandomAlbums; ++i)
            astrAlbums.push_back(
                apFiles[random.RandomInRange(0, apFiles.GetSize() - 1)]->GetString(kStoreFieldAlbumId));
    }
    for (size_t i = 0; i < astrAlbums.size(); ++i) {
        CMediaInfoArray album(pDatabase);
        (void)m_spServices->AddTracks(MGStoreServices::ETrackQuery::Album, astrAlbums[i], album);
        // One track stands for the album. An album the service returns nothing for is skipped, so
        // fewer than five may be added.
        if (album.GetCount() > 0)
            aResults.Append(album.GetKeyAt(0));
    }
    return aResults.GetCount() == 0 ? 1 : 0;
}

CWString MGStore::GetUnreachableNotice() const
{
    if (m_config.strServiceRoot.IsEmpty() || (m_spServices && m_spServices->LastTracksUnanswered()))
        return UnreachableNoticeAt(m_config.strServiceRoot);
    return CWString();
}

// Returns 0 for success and 1 for nothing found, an unknown type or no service root. The album and
// artist services report success as 1, so their results are turned round here, while the genre and
// film results are passed on as they are.
int MGStore::RunQuery(VXStoreQuery& query, CMediaInfoArray& aResults)
{
    if (m_config.strServiceRoot.IsEmpty()) {
        LogLine(eLogStore, u"MGStore::RunQuery", u"%s", GetUnreachableNotice().GetString());
        return 1;
    }
    switch (query.type) {
    case 1:
    case 4:
        // The caller's query is rewritten to what was really run. A type 1 query with the text
        // "blues" comes back as type 3, and one without text as type 5 with random albums in the
        // results.
        if (query.text.IsEmpty()) {
            query.type = 5;
            (void)AddRandomAlbumTracks(aResults);
        } else {
            query.type = 3;
            (void)m_spServices->AddTracks(MGStoreServices::ETrackQuery::Keyword, query.text, aResults);
        }
        return aResults.GetCount() == 0 ? 1 : 0;
    case 5:
        // A query without a file ends as 1 without asking the service, because the file test comes
        // before the call that dereferences it.
        return query.file && m_spServices->AddAlbumTracks(*query.file, aResults) == 1 ? 0 : 1;
    case 6: {
        CPropertyObject artist;
        artist.SetString(kStoreFieldArtistId, query.text);
        return m_spServices->AddArtistTracks(artist, aResults) == 1 ? 0 : 1;
    }
    case 8:
        return m_spServices->AddGenreAlbums(query.text.IsEmpty() ? CWString(u"ROCK") : query.text, aResults);
    case 13:
        // A count of 0 means no limit was chosen, and 1000 is written into the caller's query.
        // Another count is left as it is.
        if (query.maxCount == 0)
            query.maxCount = kMGMaxFilms;
        return m_spServices->AddNewFilms(aResults);
    default:
        return 1;
    }
}

CMediaFile* MGStore::FindTableAlbum(const CWString& strAlbumId)
{
    // The table answers with a file key of the store database. Key 0 is valid and a negative one
    // means the album is unknown, in which case the database is not fetched at all.
    const int nKey = m_spAlbumTable->Lookup(strAlbumId);
    HVDB* pDatabase = nKey >= 0 ? GetStoreDatabase(true) : nullptr;
    return pDatabase ? pDatabase->GetFileMap()->GetFile(nKey) : nullptr;
}

// On false the record has not been touched, so the caller can go on to fill it from the services.
bool MGStore::FillAlbumFromTable(const CWString& strAlbumId, CMediaFile& record)
{
    CMediaFile* pStored = FindTableAlbum(strAlbumId);
    if (!pStored)
        return false;
    for (const char16_t* pszField : kMGAlbumPageFields)
        (void)record.SetString(pszField, pStored->GetString(pszField), false);
    return true;
}

int MGStore::FillPageRecord(int nKind, const CWString& strId, CMediaFile* pRecord)
{
    // Only kind 1, the album page, is filled. Other kinds and a null record return 0 with nothing
    // changed.
    if (nKind != 1 || !pRecord)
        return 0;
    (void)pRecord->SetString(kStoreFieldAlbumId, strId, false);
    // An album the table knows is shown from its record, review included, without asking the store.
    if (FillAlbumFromTable(strId, *pRecord))
        return 1;
    // The review is fetched and written even when the album's own data could not be had. The
    // return value speaks for the album data alone.
    const bool bFilled = m_spServices->FillAlbumRecord(*pRecord, strId);
    (void)pRecord->SetString(u"Store Field: Amg Album Review", m_spServices->GetAlbumReview(strId), false);
    return bFilled ? 1 : 0;
}

int MGStore::EmptyCart()
{
    return GetCommerce()->EmptyCart();
}

CWString MGStore::GetImageURL(CWString& strOut, int nKind, const CWString& strId)
{
    strOut.Empty();
    if (strId.IsEmpty())
        return strOut;
    if (nKind == 0) {
        // A known album is answered from its record even if its picture field is empty; the
        // service is asked only for albums the table lacks. Kinds 4 to 6 ask for film pictures,
        // and a kind such as 2 leaves the text empty.
        CMediaFile* pStored = FindTableAlbum(strId);
        strOut = pStored ? pStored->GetString(u"Image File") : m_spServices->GetAlbumImageURL(strId);
    } else if (nKind >= 4 && nKind <= 6) {
        strOut = m_spServices->GetFilmImageURL(strId);
    }
    return strOut;
}

// Returns 1 as long as nothing has been charged and 0 from the moment the order went through, even
// if the download cannot start. A caller that took a missing download for a failure could buy the
// track twice.
int MGStore::Purchase(CMediaFile* pFile, const VXStoreAsset& asset)
{
    CLogScope scope(eLogStore, u"MGStore::Purchase");
    if (!pFile)
        return 1;
    // Tested before login and order, so a protected item costs the user nothing. This is a bit
    // test: an asset that carries the protected flag along with others is refused too.
    if (asset.kind & kAssetWmaDownload) {
        ShowMessageBox(MGProtectedNotice(), Translate(u"Information"));
        return 1;
    }
    const std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(GetHost() ? GetHost()->GetMainWindow() : nullptr,
                                                                   Translate(u"Processing purchase..."));
    if (!Login(1, 0, 0, 0))
        return 1;
    if (GetCommerce()->Purchase(pFile, asset) != 0)
        return 1;
    // The account is charged: the purchase is kept before anything else can fail.
    const SMGBoughtTrack bought = static_cast<ECommMG*>(GetCommerce())->GetLastBought();
    SStorePendingPurchase purchase;
    purchase.strItemId = pFile->GetString(kStoreFieldTrackId);
    purchase.strReference = bought.strReference;
    asset.ToText(purchase.strAsset);
    // The fields are stored with the purchase so that a library record can be built from them
    // later, when the store record may no longer be at hand.
    for (const char16_t* pszField : kMGLibraryFields)
        purchase.mapFields[pszField] = pFile->GetString(pszField);
    // Replaces the "Filename" copied by the loop. When the order gave no address, PurchaseItem
    // left the old value in the record, and this line puts an empty text in its place so that it
    // is not mistaken for the bought file's address.
    purchase.mapFields[u"Filename"] = bought.strDownloadUrl;
    // A failure to keep the purchase is logged and the download still goes ahead; what is lost is
    // the later retry.
    if (!m_spPending->Add(purchase))
        scope.Log(u"The purchase could not be kept for a retry");
    // The purchase stays in the kept list, and the message gives the user the order's details.
    if (bought.strDownloadUrl.IsEmpty()) {
        ShowMessageBox(
            UndeliveredPurchaseNotice(purchase, Translate(u"the store gave no address to download it from.")),
            Translate(u"Information"));
        return 0;
    }
    spBusy->SetText(Translate(u"Your purchase will begin downloading shortly.").View());
    // Made before queueing because the download may fail long after this method has returned.
    // PostProcess then uses it to tell the user.
    const auto spTeller = std::make_shared<CUndeliveredTeller>(
        UndeliveredPurchaseNotice(purchase, Translate(u"its download failed.")));
    if (!QueuePendingPurchase(purchase, spTeller))
        ShowMessageBox(UndeliveredPurchaseNotice(purchase, Translate(u"its download could not be started.")),
                       Translate(u"Information"));
    return 0;
}

CMediaFile* MGStore::FindUndeliveredRecord(HVDB& library, const CWString& strTrackId)
{
    CScopedLock lock(library.GetLock());
    CDynArray<CMediaFile*> apFiles;
    library.GetFileMap()->GetAllFiles(apFiles, kSavedInLibrary);
    for (int i = 0; i < apFiles.GetSize(); ++i) {
        CMediaFile* pFile = apFiles[i];
        // A record still waiting for its file has an address in "Filename", recognized by "://"; a
        // delivered one has a path without it and is passed over. The store name is compared as
        // well, since another store could use the same track id.
        if (pFile->GetString(u"Filename").Find(u"://") >= 0 && pFile->GetString(kStoreFieldTrackId) == strTrackId &&
            pFile->GetString(kStoreFieldStoreName) == CWString(c_szMGStoreName))
            return pFile;
    }
    return nullptr;
}

bool MGStore::QueuePendingPurchase(const SStorePendingPurchase& purchase,
                                   const std::shared_ptr<CUndeliveredTeller>& spTeller)
{
    CHVDownloadQueue* pQueue = GetHost() ? GetHost()->GetDownloadQueue() : nullptr;
    HVDB* pLibrary = GetLibrary();
    if (!pQueue || !pLibrary)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_queuedLock);
        // The id is marked before the work starts, so two calls cannot both queue the same
        // purchase. An id already present means its download is on the way, which counts as
        // success. The lock is released at once and not held while the library and the queue are
        // used.
        if (!m_setQueuedPurchases.insert(purchase.strItemId).second)
            return true;
    }
    // A try that failed left its record in the library: it is used again.
    CMediaFile* pRecord = FindUndeliveredRecord(*pLibrary, purchase.strItemId);
    if (!pRecord)
        pRecord = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedTemporary);
    if (pRecord) {
        // The kept fields are written over a reused record too, so it gets its download address
        // back whatever the earlier try left there.
        for (const auto& [strName, strValue] : purchase.mapFields)
            (void)pRecord->SetString(strName, strValue, false);
        (void)pRecord->SetString(kStoreFieldStoreName, c_szMGStoreName, false);
    }
    if (pRecord) {
        auto spDownload = std::make_unique<MGDownloadFile>(pRecord, GetAnchor(), VXStoreAsset(purchase.strAsset));
        spDownload->SetTeller(spTeller);
        if (pQueue->AddFile(std::move(spDownload), nullptr, nullptr))
            return true;
    }
    // Reached when no record could be made or the queue refused the download. The mark is taken
    // back, or later retries would believe the purchase was on its way.
    std::lock_guard<std::mutex> lock(m_queuedLock);
    m_setQueuedPurchases.erase(purchase.strItemId);
    return false;
}

// A purchase without an address is counted as undelivered without trying to queue it, while one
// already in the queue is not. QueueDownloads passes false so that the notice does not come up
// with each download request.
void MGStore::RetryPendingPurchases(bool bTellUndelivered)
{
    std::vector<const SStorePendingPurchase*> apUndelivered;
    for (const SStorePendingPurchase& purchase : m_spPending->GetPurchases()) {
        if (purchase.GetDownloadUrl().IsEmpty() || !QueuePendingPurchase(purchase))
            apUndelivered.push_back(&purchase);
    }
    if (bTellUndelivered && !apUndelivered.empty())
        ShowMessageBox(KeptPurchasesNotice(apUndelivered), Translate(u"Information"));
}

// The purchase leaves the kept list before its mark goes, so it is at no moment both kept and
// unmarked, a state in which a retry would queue it again. A track id found in neither place is
// harmless to the set.
void MGStore::OnPurchaseArrived(const CWString& strTrackId)
{
    (void)m_spPending->Remove(strTrackId);
    std::lock_guard<std::mutex> lock(m_queuedLock);
    m_setQueuedPurchases.erase(strTrackId);
}

// Only the mark is removed. The purchase stays in the kept list, so the next RetryPendingPurchases
// can queue it again.
void MGStore::OnPurchaseDownloadFailed(const CWString& strTrackId)
{
    std::lock_guard<std::mutex> lock(m_queuedLock);
    m_setQueuedPurchases.erase(strTrackId);
}

// Makes new records without looking for existing ones, so copying the same list twice gives two
// sets. Entries without a file or a new record are skipped, so positions in the two lists need not
// match.
void MGStore::CopyToLibrary(const CMediaInfoArray& aFiles, CMediaInfoArray& aLibraryFiles)
{
    HVDB* pLibrary = aLibraryFiles.GetDatabase();
    if (!pLibrary)
        return;
    for (int i = 0; i < aFiles.GetCount(); ++i) {
        CMediaFile* pStored = aFiles.GetFileAt(i);
        if (!pStored)
            continue;
        CMediaFile* pRecord = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedTemporary);
        if (!pRecord)
            continue;
        for (const char16_t* pszField : kMGLibraryFields)
            (void)pRecord->SetString(pszField, pStored->GetString(pszField), false);
        (void)pRecord->SetString(kStoreFieldStoreName, c_szMGStoreName, false);
        aLibraryFiles.Append(pRecord->GetKey());
    }
}

void MGStore::FindOrCopyInLibrary(const CMediaInfoArray& aFiles, CMediaInfoArray& aLibraryFiles)
{
    CopyToLibrary(aFiles, aLibraryFiles);
}

int MGStore::QueueDownloads(CMediaInfoArray& aFiles, const VXStoreAsset& asset, int, int)
{
    CHVDownloadQueue* pQueue = GetHost() ? GetHost()->GetDownloadQueue() : nullptr;
    if (!Login(1, 0, 0, 0))
        return 1;
    // Comes before the checks on the queue and the list, so a call with an empty list still
    // retries the kept purchases, quietly.
    RetryPendingPurchases(false);
    if (!pQueue || aFiles.GetCount() == 0)
        return 1;
    VXStoreAsset bought = asset;
    CMediaInfoArray tracks(aFiles.GetDatabase());
    if (asset.kind & kAssetWholeAlbum) {
        // The album flag is removed because from here on single tracks are downloaded: an asset
        // with the album and MP3 flags goes on as plain MP3.
        bought.kind &= ~kAssetWholeAlbum;
        CWString strAsset;
        bought.ToText(strAsset);
        for (int i = 0; i < aFiles.GetCount(); ++i) {
            if (CMediaFile* pAlbum = aFiles.GetFileAt(i))
                (void)m_spServices->AddAlbumTracks(*pAlbum, tracks);
        }
        for (int i = 0; i < tracks.GetCount(); ++i) {
            // The asset is written into each track because CopyToLibrary copies this field, so the
            // library record names the form that was asked for.
            if (CMediaFile* pTrack = tracks.GetFileAt(i))
                (void)pTrack->SetString(kStoreFieldAvailableAssets, strAsset, false);
        }
    } else {
        tracks = aFiles;
    }
    CMediaInfoArray library(GetLibrary());
    CopyToLibrary(tracks, library);
    // One accepted download is enough for success: if the queue takes 1 of 3 tracks the result is
    // 0, and it stays 1 only when none is taken.
    int nResult = 1;
    for (int i = 0; i < library.GetCount(); ++i) {
        CMediaFile* pRecord = library.GetFileAt(i);
        if (pRecord &&
            pQueue->AddFile(std::make_unique<MGDownloadFile>(pRecord, GetAnchor(), bought), nullptr, nullptr))
            nResult = 0;
    }
    return nResult;
}

bool MGStore::GetFileType(CMediaFile* pFile, CWString& strStream, CWString& strFileType, CWString&)
{
    // The stream is the preview address, not the full track. A null file gives an empty text and
    // returns before pFile is used again below.
    strStream = pFile ? pFile->GetString(c_szMGPreviewUrlField) : CWString();
    if (strStream.IsEmpty())
        return false;
    const CWString strMediaType = pFile->GetString(u"Media Type");
    // "Audio" gives wma and "Video" gives wmv. Another media type leaves the file type empty but
    // still returns true, because there is an address to play.
    strFileType = strMediaType == u"Audio"   ? CWString(u"wma")
                  : strMediaType == u"Video" ? CWString(u"wmv")
                                             : CWString();
    return true;
}

void MGStore::RenderPage(CWString& strOut)
{
    // Emptied first, so an early return without a navigator or content leaves no text from an
    // earlier page.
    strOut.Empty();
    VXStoreNavigator* pNavigator = GetStoreNavigator(*this, false);
    VXStoreContentInformation* pContent = pNavigator ? pNavigator->GetCurrentContent() : nullptr;
    if (!pContent)
        return;
    // A page without a template of its own is an empty page, not the one shown before.
    CWString strPath;
    if (const char16_t* pszTemplate = MGTemplateName(pNavigator->GetCurrentLink()))
        GetWebPagePath(strPath, pszTemplate);
    strOut = RenderStorePage(*pContent, strPath);
}

// The arguments carry pointers as integers, with 0 for none. With nInteractive 0 this only reports
// whether the user is signed in, without dialog or notification; Logout and FillAccountMenu rely
// on that. Someone already signed in is not asked again.
int MGStore::Login(intptr_t nInteractive, intptr_t pInfo, intptr_t pMessage, intptr_t pCredentials)
{
    ECommBase* pCommerce = GetCommerce();
    auto* pMessageText = reinterpret_cast<CWString*>(pMessage);
    CWString strMessage;
    bool bSignedIn = pCommerce->IsSignedIn();
    if (!bSignedIn && nInteractive) {
        CLogScope scope(eLogStore, u"MGStore::Login");
        const std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(
            GetHost() ? GetHost()->GetMainWindow() : nullptr, Translate(u"Logging in..."), kMGLoginBusyDelayMs);
        bSignedIn = AskAndLogin(*pCommerce, &m_account, reinterpret_cast<VXStoreLoginInfo*>(pInfo),
                                reinterpret_cast<VXStoreCredentials*>(pCredentials), strMessage, kMGMaxLogins);
        scope.Log(bSignedIn ? u"Logged in" : u"Not logged in");
        // Sent only after a new login, not when the user was signed in before, so the host is not
        // told of a change that did not happen.
        if (bSignedIn && GetHost())
            GetHost()->PostStoreNotification(1);
    }
    // Written on all paths, so a caller's text is cleared when no login was tried.
    if (pMessageText)
        *pMessageText = strMessage;
    return bSignedIn ? 1 : 0;
}

int MGStore::Logout()
{
    const int nResult = GetCommerce()->Logout();
    // The state is asked for again after the logout, so the host is sent what really holds and not
    // an assumed 0.
    if (GetHost())
        GetHost()->PostStoreNotification(Login(0, 0, 0, 0));
    return nResult;
}

CPropertyObject* MGStore::GetCommerceProperties()
{
    return GetCommerce()->GetProperties();
}

bool MGStore::GetAvailableAssets(CMediaFile* pFile, VXStoreAssetList* pList, uint64_t nMask)
{
    const bool bFound = VXStore::GetAvailableAssets(pFile, pList, nMask);
    if (!bFound || !pList)
        return bFound;
    // GetAsset's result is changed in a local copy, so the altered assets are gathered in a new
    // list that then replaces the caller's. Their order stays the same.
    VXStoreAssetList offered;
    for (int i = 0; i < pList->GetCount(); ++i) {
        VXStoreAsset asset = pList->GetAsset(i);
        // An asset with the MP3 flag alone becomes available (1). With the WMA flag, alone or
        // beside MP3, it becomes 0. Other kinds keep their description and availability.
        if (asset.kind & (kAssetWmaDownload | kAssetMp3Download)) {
            asset.description = Translate(u"HD Download");
            // Nothing here can play a protected file: it is shown, not offered.
            asset.available = (asset.kind & kAssetWmaDownload) ? 0 : 1;
        }
        offered.AddAsset(asset);
    }
    *pList = offered;
    return bFound;
}

void MGStore::GetSearchFields(CWStringArray& astrNames, CWStringArray& astrDisplayNames)
{
    GetCatalogStoreSearchFields(astrNames, astrDisplayNames);
}

bool MGStore::FillAccountMenu(CWString& strTitle, std::vector<VXStoreMenuItem>& aItems)
{
    aItems.clear();
    strTitle = Translate(u"Account");
    // The label follows the sign-in state at the moment the menu is filled, so the menu must be
    // filled again after a login or logout.
    aItems.emplace_back(c_nAccountLogInOut, Translate(Login(0, 0, 0, 0) ? u"Log out" : u"Log in..."), 1);
    return true;
}

// Returns 1 for a command that is not the account item or when there is no host, and 0 once the
// toggle has run. The toggle works through m_account, so an interactive login comes back to
// MGStore::Login.
int MGStore::HandleAccountCommand(const VXStoreMenuItem& item)
{
    if (item.command != c_nAccountLogInOut || !GetHost())
        return 1;
    VXStoreCredentials credentials(&m_account);
    credentials.ToggleLogin();
    return 0;
}

bool MGStore::CAccount::Login(bool bInteractive, const CWString& strUserName, const CWString& strPassword,
                              VXStoreCredentials& credentials)
{
    // Lives on the stack and is passed on by address, which is enough because both logins use it
    // before they return. The silent one goes straight to the commerce object: no dialog, no
    // notification, and its message is dropped.
    VXStoreLoginInfo info(false, strUserName, strPassword);
    // The account menu's login is the store's own: its dialog, and its host hears of it.
    if (bInteractive)
        return m_store.Login(1, reinterpret_cast<intptr_t>(&info), 0, reinterpret_cast<intptr_t>(&credentials)) != 0;
    CWString strMessage;
    return m_store.GetCommerce()->Login(&info, strMessage);
}

// ---- MGDownloadFile

MGDownloadFile::MGDownloadFile(CMediaFile* pRecord, CStoreAnchor<MGStore>::CRef store, const VXStoreAsset& asset)
    : IDownloadFile(pRecord), m_store(std::move(store)), m_asset(asset)
{
}

int MGDownloadFile::PreProcess()
{
    CLogScope scope(eLogGeneral, u"MGDownloadFile::PreProcess");
    CMediaFile* pRecord = GetRecord();
    if (!pRecord)
        return c_nMissingUrl;
    const CWString strUrl = pRecord->GetString(u"Filename");
    // The address may carry the account's token: only whether there is one is logged.
    scope.Log(u"mf_name=%s, mgid=%s, mf_filename=%s", pRecord->GetString(u"Name").GetString(),
              pRecord->GetString(kStoreFieldTrackId).GetString(), strUrl.IsEmpty() ? u"(none)" : u"(address)");
    // Text without "://" is a path or empty, not something to download, so the transfer ends here
    // with code 101 before the base has prepared anything.
    if (strUrl.Find(u"://") < 0)
        return c_nMissingUrl;
    const int nResult = IDownloadFile::PreProcess();
    // Set only after the base has accepted the file, from the address read before the base ran.
    if (nResult == 0)
        source = strUrl;
    return nResult;
}

// A transfer counts as arrived only when it succeeded and its file was also moved into the music
// folder, and the base is given that combined result. A failed move is thus handled like a failed
// download.
int MGDownloadFile::PostProcess(bool bSuccess)
{
    const bool bArrived = bSuccess && MoveDownloadIntoMusicFolder(*this, c_szMGStoreName);
    int nResult = IDownloadFile::PostProcess(bArrived);
    if (nResult == 0 && bArrived && !(m_asset.kind & kAssetMp3Download)) {
        // Stays false if the store is not reached through the anchor, so a file not bought as MP3
        // then ends with the licensing error as well.
        bool bLicensed = false;
        (void)m_store.With([&](MGStore& store) { bLicensed = store.GetServices().RegisterPendingLicenses(); });
        if (!bLicensed)
            nResult = c_nLicensingError;
    }
    // A licensing error counts as failure even though the file was moved. The mark is freed so
    // that the purchase can be queued again; this may run on the queue's worker, which is why the
    // store's method takes a lock.
    if ((nResult != 0 || !bArrived) && GetRecord()) {
        const CWString strTrackId = GetRecord()->GetString(kStoreFieldTrackId);
        (void)m_store.With([&](MGStore& store) { store.OnPurchaseDownloadFailed(strTrackId); });
    }
    // Kept apart from the step above because telling the user needs no record. Downloads queued
    // without a teller, such as retries, fail without a message.
    if ((nResult != 0 || !bArrived) && m_spTeller)
        m_spTeller->Tell();
    return nResult;
}

// The result depends on nFlag alone, 1 for 0 and 0 otherwise. If the file is missing at its
// target, the record is still made but the purchase stays kept.
int MGDownloadFile::Finalize(int nFlag)
{
    if (CMediaFile* pRecord = GetRecord()) {
        MakeLibraryRecord(*pRecord, c_szMGStoreName, target);
        // A bought track is given up only once its file is here.
        if (FileExists(target)) {
            const CWString strTrackId = pRecord->GetString(kStoreFieldTrackId);
            (void)m_store.With([&](MGStore& store) { store.OnPurchaseArrived(strTrackId); });
        }
    }
    return nFlag == 0 ? 1 : 0;
}

CWString MGDownloadFile::GetErrorText(int nCode)
{
    if (nCode == c_nMissingUrl)
        return Translate(u"Missing download URL");
    // The number is shown because 102 and 103 share one text; code 103 reads "Licensing error
    // (103)". Codes not handled here get the base's text.
    if (nCode == 102 || nCode == c_nLicensingError)
        return CWString::FormatNew(u"%s (%d)", Translate(u"Licensing error").GetString(), nCode);
    return IDownloadFile::GetErrorText(nCode);
}

void RegisterMusicGiantsStore()
{
    // The settings are read each time a store is created, not at registration, so a changed
    // service root takes effect with the next store object.
    VXStoreManager::SetStoreCreator(c_szMGStoreName, [](IStoreHost* pHost) -> std::unique_ptr<VXStore> {
        return std::make_unique<MGStore>(pHost, ReadMGServiceConfig());
    });
}
