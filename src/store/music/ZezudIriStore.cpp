/*
 * Connects a music store to its web service: it answers catalog queries, renders store pages,
 * handles login and the account menu, and buys and downloads tracks. A query goes from RunQuery
 * through RunCatalogQuery to m_soap, which returns keys of catalog records, and a list that
 * belongs to the library gets library records made from them. A purchase is charged, written to
 * m_spPending, and then queued as a VXMNDownloadFile, which asks for its address when the download
 * starts and reports back through the store's anchor. m_setQueuedPurchases, guarded by
 * m_queuedLock, keeps a purchase from being queued twice, while m_spPending keeps it until its
 * file has arrived. Initialize relies on this by starting the login first and then queuing what
 * earlier sessions left undelivered.
 */
#include "store/music/ZezudIriStore.h"

#include "core/DynArray.h"
#include "core/Encoding.h"
#include "core/ScopedLock.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/download/DownloadQueue.h"
#include "platform/window/UiThread.h"
#include "store/account/StoreCredentials.h"
#include "store/framework/StoreDownloads.h"
#include "store/framework/StoreFields.h"
#include "store/framework/StoreLink.h"
#include "store/framework/StoreManager.h"
#include "store/framework/StorePendingPurchases.h"
#include "store/music/MNAssetCodes.h"
#include "store/music/MNDrmHelper.h"
#include "store/music/StoreDataUpdate.h"
#include "store/music/Tier2PopupBrowser.h"
#include "store/music/VantrelCommerce.h"
#include "store/music/ZezudIriECommerce.h"
#include "store/music/ZezudIriRecords.h"
#include "store/pages/StoreEditorialCache.h"
#include "store/pages/StoreNavigator.h"
#include "store/pages/StoreTemplate.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kStoreName[] = u"Calvent Halvora";
// Serves as the count when a track or video query names none, and as the limit above which a
// playlist query by genre asks for everything.
constexpr int kDefaultPage = 250;
constexpr int kMaxLogins = 10;
constexpr int kLoginBusyDelayMs = 250;
// Caps the random videos that fill up a short video search, however many are missing.
constexpr int kMaxRandomVideos = 100;
constexpr char16_t kAlbumLinkScript[] = u"javascript:alc('";
constexpr char16_t kSubscriptionStreamCode[] = u"WMA_STREAM_ENC_128_32_20kb_110";
constexpr char16_t kPendingPurchasesMark[] = u"MNPP";
// The album's picture address of a catalog record: a bought track's download fetches it as
// the file's cover.
constexpr char16_t kCoverField[] = u"Image File";
// A kept album purchase, before its tracks are known.
constexpr char16_t kPendingAlbumPrefix[] = u"album ";
// What a catalog record gives its library record, and a kept purchase keeps.
constexpr const char16_t* kLibraryFields[] = {u"Name",
                                              u"Artist",
                                              u"Album",
                                              u"Album Artist",
                                              u"Genre",
                                              u"Track #",
                                              u"Disc #",
                                              u"Date",
                                              u"Duration",
                                              u"Media Type",
                                              kStoreFieldTrackId,
                                              kStoreFieldAlbumId,
                                              kStoreFieldArtistId,
                                              kStoreFieldStoreName,
                                              kStoreFieldAvailableAssets};

// These values must match the case labels of RunCatalogQuery: 4 searches tracks by genre and 8
// searches albums. CacheStoreData uses them to warm the response cache.
constexpr int kQueryGenreTracks = 4;
constexpr int kQueryAlbums = 8;
constexpr int kQuerySortPopular = 2;

// Zero and negative counts both mean that no count was given: MaxOr(0, 250) yields 250, while
// MaxOr(10, 250) yields 10.
int MaxOr(int nCount, int nDefault)
{
    return nCount > 0 ? nCount : nDefault;
}

// The template name, or its "_small" form when the page is not full size and that file exists.
CWString SizedTemplate(VXStore& store, const VXStoreNavigator& navigator, const char16_t* pszName)
{
    CWString strPath;
    if (!navigator.IsFullSize()) {
        // The small path is only a probe. If no such file exists, strPath is overwritten below
        // with the path of the plain name, so a template without a small form still works.
        store.GetWebPagePath(strPath, CWString(pszName) + u"_small");
        if (FileExists(strPath))
            return strPath;
    }
    store.GetWebPagePath(strPath, pszName);
    return strPath;
}

// Chooses by link kind first and, for artists and albums, by page: artist page 1 is the biography,
// page 3 the similar artists, and album page 2 the review. Kinds not listed get the home template,
// but the remaining artist and album pages get an empty path.
CWString TemplateFor(VXStore& store, const VXStoreNavigator& navigator)
{
    const VXStoreLink link = navigator.GetCurrentLink();
    const char16_t* pszName = nullptr;
    bool bSized = false;
    switch (link.kind) {
    case kStoreLinkKindArtist:
        pszName = link.page == 1 ? u"artist_biography" : link.page == 3 ? u"artist_similar" : nullptr;
        bSized = true;
        break;
    case kStoreLinkKindAlbum:
        pszName = link.page == 2 ? u"album_review" : nullptr;
        bSized = true;
        break;
    case 8:
        pszName = u"playlist_all";
        break;
    case 9:
        pszName = u"playlist_single";
        bSized = true;
        break;
    case 10:
        pszName = u"video_all";
        break;
    case 12:
        pszName = u"editorial_all";
        break;
    case kStoreLinkAccount:
        pszName = u"account_management";
        break;
    default:
        pszName = u"home";
        break;
    }
    // Reached with null only from the artist and album cases, whose other pages have no template
    // name.
    if (!pszName)
        return CWString();
    if (bSized)
        return SizedTemplate(store, navigator, pszName);
    CWString strPath;
    store.GetWebPagePath(strPath, pszName);
    return strPath;
}

// The catalog's tracks of the album: records with a track id, so neither the album's own record
// nor a page's record of its review.
void CollectAlbumTracks(HVDB& catalog, const CWString& strAlbumId, int nAlbumKey, CMediaInfoArray& tracks)
{
    // The lock is held for the whole walk, because the loop reads records through pointers
    // collected from the catalog's file map.
    CScopedLock lock(catalog.GetLock());
    CDynArray<CMediaFile*> apFiles;
    catalog.GetFileMap()->GetAllFiles(apFiles, kSavedStoreTrack);
    for (int i = 0; i < apFiles.GetSize(); ++i) {
        CMediaFile* pFile = apFiles[i];
        // An empty album id must match nothing, otherwise every track that lacks an album id would
        // count as part of this album. The album's own record is left out by its key, and ids are
        // compared without regard to case.
        if (pFile->GetKey() != nAlbumKey && strAlbumId.IsNotEmpty() &&
            pFile->GetString(kStoreFieldTrackId).IsNotEmpty() &&
            pFile->GetString(kStoreFieldAlbumId).CompareNoCase(strAlbumId) == 0)
            tracks.Append(pFile->GetKey());
    }
}

} // namespace

// ---- VXZezudIriStore

VXZezudIriStore::VXZezudIriStore(IStoreHost* pHost, const CWString& strName, const CWString& strDisplayName)
    : VXStore(pHost, strName), m_spNotice(MakeMNProgramNotice()), m_soap(strName, nullptr), m_account(*this)
{
    CLogScope scope(eLogStore, u"VXZezudIriStore::VXZezudIriStore");
    m_soap.SetUserNotice(m_spNotice.get());
    SetInt(u"VXStore: Show Panes", 1);
    SetString(u"VXStore: Display Name", strDisplayName);
    UseShippedSmallIcon();
    // The same folder holds the response cache and the file of kept purchases, so strFolder is
    // needed again at the end of the constructor.
    CWString strFolder;
    GetStoreFolder(strFolder, true);
    m_soap.SetCache(strFolder + u"Soap Cache/", c_nSoapCacheSeconds);
    // The lookups ask the service's host: they run beside the start, and the first call that
    // needs an address waits for them.
    m_soap.StartWebServiceLookup();
    (void)m_soap.GetWMHelper(CWString(), CWString());
    (void)PrepareStoreData();
    // Without a catalog database m_spRecords stays null. RunCatalogQuery and QueuePendingAlbum
    // test for that before they create a record.
    if (HVDB* pCatalog = GetStoreDatabase(true)) {
        DeclareStoreDatabaseFields(*pCatalog);
        m_spRecords = std::make_unique<CMNCatalogRecords>(pCatalog, &m_soap, GetStoreName());
        m_soap.SetRecords(m_spRecords.get());
    }
    if (HVDB* pLibrary = GetLibrary())
        DeclareLibraryFields(*pLibrary);
    // This only sets up the list of kept purchases; they are queued later, when Initialize calls
    // RetryPendingPurchases.
    m_spPending = std::make_unique<CStorePendingPurchases>(strFolder + CStorePendingPurchases::c_szFileName,
                                                           kPendingPurchasesMark);
}

// The order matters here: first the paths by which downloads and pages reach the store are closed,
// then the session is ended and the host told, and only then are the objects behind them released.
VXZezudIriStore::~VXZezudIriStore()
{
    // Downloads reach the store through this anchor, so it is cut before anything they use is
    // taken down.
    m_anchor.Cut();
    // The pages' threads ask this store: they end before it does.
    SetPageState(nullptr);
    if (ECommBase* pCommerce = GetCommerce())
        (void)pCommerce->Logout();
    if (IStoreHost* pHost = GetHost())
        pHost->PostStoreNotification(0);
    // The commerce object was built with a pointer to this store, so it is released while the
    // store's other members still exist.
    m_spCommerce.reset();
    // m_soap was given a bare pointer to m_spRecords in the constructor. Clearing it means that
    // m_soap holds no pointer to the records while the members are being destroyed.
    m_soap.SetRecords(nullptr);
}

// Built at the first call and shared from then on; call_once lets several threads ask at the same
// time. A configuration that changes later is not seen through this method, which is why the
// sign-up command builds a fresh object.
const VXMNStoreConfiguration& VXZezudIriStore::GetStoreConfiguration()
{
    std::call_once(m_configurationOnce, [this] { m_spConfiguration = std::make_unique<VXMNStoreConfiguration>(); });
    return *m_spConfiguration;
}

// The commerce object is made on first use and then kept, so the type chosen by CreateCommerce
// holds for the life of the store. Callers use the result without a null check, which works
// because CreateCommerce returns an object for every type value.
ECommBase* VXZezudIriStore::GetCommerce()
{
    if (!m_spCommerce)
        m_spCommerce = CreateCommerce();
    return m_spCommerce.get();
}

// Type 2 gives ECommVantrel, type 1 gives ECommTier2, and any other value falls through to
// ECommZezudIri.
std::unique_ptr<ECommBase> VXZezudIriStore::CreateCommerce()
{
    CLogScope scope(eLogStore, u"VXZezudIriStore::GetCommerce");
    const int nType = GetStoreConfiguration().m_nEcomType;
    scope.Log(u"ecommtype=%d", nType);
    // The mismatch is logged and nothing more: the configured type still decides, so type 1 under
    // this store name logs the line and returns ECommTier2.
    if (nType != 2 && GetStoreName() == kStoreName)
        scope.Log(u"WRONG ECOMM TYPE FOR CALVENT HALVORA!");
    if (nType == 2)
        return std::make_unique<ECommVantrel>(this);
    if (nType == 1)
        return std::make_unique<ECommTier2>(this);
    return std::make_unique<ECommZezudIri>(this);
}

bool VXZezudIriStore::IsLoggedIn()
{
    return GetCommerce()->IsSignedIn();
}

bool VXZezudIriStore::HasPasswordReminder()
{
    return GetCommerce()->HasPasswordReminder();
}

int VXZezudIriStore::ShowPasswordReminder(const CWString& strUser)
{
    return GetCommerce()->ShowPasswordReminder(strUser);
}

// Packs a fresh set of store data into a zip. Both caches are deleted first so that old answers do
// not end up in it; then the editorial sections and two queries are run merely for the cache
// entries they leave behind, and their results are dropped.
int VXZezudIriStore::CacheStoreData(const CWString& strZipPath)
{
    CWString strFolder;
    GetStoreFolder(strFolder, true);
    (void)DeleteFolderTree(strFolder + u"Soap Cache/");
    (void)DeleteFolderTree(strFolder + kEditorialFolder);
    // The service addresses are asked for only when the Discovery address is still unknown, since
    // the requests below depend on them.
    if (m_soap.GetServiceUrl(MNServiceKind::Discovery).IsEmpty())
        (void)m_soap.GetWebServiceURLs();
    // The editorial sections of all genres, then the two store queries: their answers fill the
    // response cache.
    if (VXStoreEditorialCache* pEditorial = GetStoreEditorialCache(*this, true))
        for (const char16_t* pszSection :
             {kEditorialNewReleases, kEditorialFeaturedAlbums, kEditorialFeaturedArtists}) {
            // A throwaway list: the call is made for what it leaves in the cache, not for the
            // section itself.
            CMediaInfoArray section(GetStoreDatabase(true));
            (void)pEditorial->GetSection(section, pszSection, CWString(), nullptr);
        }
    // The list belongs to the catalog, so RunQuery takes its direct route and no temporary library
    // records are made for these queries.
    CMediaInfoArray aFiles(GetStoreDatabase(true));
    const struct {
        int nType;
        int nMax;
    } aQueries[] = {{kQueryGenreTracks, 10}, {kQueryAlbums, 100}};
    for (const auto& entry : aQueries) {
        VXStoreQuery query;
        query.type = entry.nType;
        query.maxCount = entry.nMax;
        query.sort = kQuerySortPopular;
        (void)RunQuery(query, aFiles);
    }
    return ZipStoreData(*this, strZipPath);
}

int VXZezudIriStore::UpdateStoreData(int nLatest, const CWString& strBase)
{
    return ApplyStoreDataDelta(*this, nLatest, strBase);
}

void VXZezudIriStore::DeclareStoreDatabaseFields(HVDB& database)
{
    DeclareCatalogFields(database, true);
    // The catalog's records also carry the pages' texts, playlists and purchases; the numeric
    // ids declared above stay as they are.
    DeclareLibraryStoreFields(database);
    for (const char16_t* pszField :
         {u"Store Field: Artist Image", u"Store Field: License Reissue Count", u"Store Field: Remaining License Count"})
        DeclareStoreField(pszField, 0, database);
    DeclareStoreField(u"Store Field: MP3 Available", 1, database);
}

void VXZezudIriStore::DeclareLibraryFields(HVDB& database)
{
    VXStore::DeclareLibraryFields(database);
    for (const char16_t* pszField :
         {u"Store Field: Track ID", u"Store Field: MusicNet File GUID", u"Store Field: Asset Code",
          u"Store Field: License Reissue Count", u"Store Field: Remaining License Count"})
        DeclareStoreField(pszField, 0, database);
    DeclareStoreField(u"Store Field: MP3 Available", 1, database);
}

// Keys are added as they come, with no test for duplicates here. A caller that may already have
// listed some of them must filter first, as the album query in RunCatalogQuery does.
void VXZezudIriStore::AppendRecords(const MNRecordList& records, CMediaInfoArray& aResults)
{
    for (MNRecordKey nKey : records)
        aResults.Append(nKey);
}

// Returns 0 on success and 1 on failure. A key has meaning only within its own database, so the
// list's database decides whether catalog keys can go in directly or must first be turned into
// library records.
int VXZezudIriStore::RunQuery(VXStoreQuery& query, CMediaInfoArray& aResults)
{
    HVDB* pCatalog = GetStoreDatabase(true);
    if (!pCatalog || aResults.GetDatabase() == pCatalog)
        return RunCatalogQuery(query, aResults);
    // The records live in the catalog: a list of the library gets library records of them.
    CMediaInfoArray catalogFiles(pCatalog);
    const int nResult = RunCatalogQuery(query, catalogFiles);
    // Done whatever nResult says, so that records found before a failure still reach the caller.
    FindOrCopyInLibrary(catalogFiles, aResults);
    return nResult;
}

// Each case either fills records and leaves nResult for the common ending, or returns on its own.
// The service calls report success as nonzero, whereas this method returns 0 for success, so the
// value is flipped on the way out. Unknown types return 1 and append nothing.
int VXZezudIriStore::RunCatalogQuery(VXStoreQuery& query, CMediaInfoArray& aResults)
{
    const bool bPopular = query.sort == kQuerySortPopular;
    const std::atomic<int>* pCancel = query.cancelWord;
    MNRecordList records;
    int nResult = 0;
    CPropertyObject search;
    switch (query.type) {
    case 1:
    case 4:
        // Types 1 and 4 are the same track search and differ only in the field that query.text is
        // matched against.
        search.SetString(query.type == 1 ? u"Name" : u"Genre", query.text);
        nResult = m_soap.SearchTracks(&search, records, nullptr, MaxOr(query.maxCount, kDefaultPage), bPopular, 0, true,
                                      pCancel);
        break;
    case 2: {
        // The metadata call works on existing records, so one is created that carries nothing but
        // the wanted track id, and the service fills in the rest. A key of 0 means that no record
        // could be made.
        const MNRecordKey nKey = m_spRecords ? m_spRecords->CreateRecord(c_nMNCatalogRecordFlag) : 0;
        if (nKey == 0)
            return 1;
        m_spRecords->SetField(nKey, kStoreFieldTrackId, query.text);
        records.push_back(nKey);
        nResult = m_soap.GetTrackMetadata(records);
        if (!nResult) {
            // The record holds only the id at this point; it is removed so that a failed lookup
            // leaves no bare track in the catalog.
            m_spRecords->RemoveRecord(nKey);
            records.clear();
        }
        break;
    }
    case 5: {
        if (!query.file)
            return 1;
        const CWString strAlbumId = query.file->GetString(kStoreFieldAlbumId);
        if (HVDB* pCatalog = GetStoreDatabase(true)) {
            CMediaInfoArray known(pCatalog);
            // Tracks that the catalog already holds are used before the service is asked. With 12
            // tracks declared on the album and 12 known, the query ends without a request; with 11
            // known, or no declared number, the service is asked as well.
            CollectAlbumTracks(*pCatalog, strAlbumId, query.file->GetKey(), known);
            const int nTracks = query.file->GetInt(u"Store Field: Number Of Tracks");
            // Appended before the count is checked, so the known tracks are listed first and
            // remain in the result even if the request that follows fails.
            aResults.Append(known);
            if (nTracks > 0 && nTracks == known.GetCount())
                return 0;
        }
        nResult = m_soap.GetAlbumTracks(query.file->GetKey(), records, false, pCancel);
        // The answer holds the tracks the catalog knew already: each is listed once.
        std::erase_if(records, [&aResults](MNRecordKey nKey) { return aResults.FindKey(nKey) >= 0; });
        break;
    }
    case 6:
        search.SetString(kStoreFieldArtistId, query.text);
        nResult = m_soap.GetArtistTopTracks(&search, query.maxCount, bPopular, records, pCancel);
        break;
    case 7:
        nResult = m_soap.GetPlaylistTracks(query.text, records, true, pCancel);
        break;
    case 8:
        nResult = m_soap.SearchAlbums(records, query.maxCount, bPopular, query.text, CWString(), CWString(), CWString(),
                                      0, pCancel, c_nMNCatalogRecordFlag, nullptr);
        break;
    case 10:
        nResult = m_soap.SearchArtists(records, query.maxCount, bPopular, query.text, CWString(), 0, pCancel, nullptr);
        break;
    case 11:
    case 12: {
        // The two types read maxCount differently. Type 11 asks for all playlists when it is below
        // 1 or above 250, type 12 only when it is exactly 0. With 300, type 11 fetches everything
        // while type 12 passes 300 on as the limit.
        const bool bAll = query.type == 11 ? (query.maxCount < 1 || query.maxCount > kDefaultPage)
                                           : query.maxCount == 0;
        // Type 11 filters by genre and type 12 by contributor; the filter not in use is passed as
        // an empty string.
        const CWString strGenre = query.type == 11 ? query.text : CWString();
        const CWString strContributor = query.type == 12 ? query.text : CWString();
        nResult = bAll ? m_soap.SearchAllPlaylists(strGenre, strContributor, records, pCancel)
                       : m_soap.SearchPlaylists(records, query.maxCount, strGenre, strContributor, CWString(),
                                                CWString(), 0, nullptr, pCancel);
        break;
    }
    case 13: {
        // The default is written back into the caller's query, because the number of missing
        // videos is worked out from it below.
        if (query.maxCount < 1)
            query.maxCount = kDefaultPage;
        search.SetString(u"Genre", query.text);
        nResult = m_soap.SearchMusicVideo(&search, records, query.maxCount, bPopular, 0, true, pCancel, nullptr);
        // If 250 were asked for and 180 found, 70 random ones are added; if only 20 were found,
        // the gap of 230 is cut to 100. A full result gives 0 and skips the filling up.
        const int nMissing = std::min(query.maxCount - static_cast<int>(records.size()), kMaxRandomVideos);
        if (nMissing > 0) {
            MNRecordList random;
            (void)m_soap.SearchRandomMusicVideo(&search, nMissing, random, pCancel);
            // The random videos get a list of their own so that the shuffle does not touch the
            // real matches, which stay in front in the order the service gave.
            CMediaInfoArray randomList(aResults.GetDatabase());
            AppendRecords(random, randomList);
            randomList.Shuffle(u"Artist");
            AppendRecords(records, aResults);
            aResults.Append(randomList);
            // The first search alone decides the result; a failed random search just means fewer
            // extras.
            return nResult ? 0 : 1;
        }
        break;
    }
    case 14: {
        // query.text is a comma-separated list of ids. Empty parts are dropped, so "12,,15" asks
        // for two videos.
        CWStringArray astrIds;
        (void)astrIds.Split(query.text, u",", true, ESplitEmpty::DropAll);
        std::vector<CWString> aIds;
        for (int i = 0; i < astrIds.GetCount(); ++i)
            aIds.push_back(astrIds[i]);
        nResult = m_soap.GetMusicVideoMetadata(aIds, records);
        break;
    }
    case 15:
        nResult = m_soap.GetPurchaseHistory(records);
        break;
    default:
        return 1;
    }
    AppendRecords(records, aResults);
    // Turns the service's nonzero success into the 0 that callers of RunQuery expect.
    return nResult ? 0 : 1;
}

// Kind 0 fills the given record as an artist and kind 1 as an album. The service's own result is
// returned, not the flipped 0 or 1 of RunCatalogQuery; a null record or another kind gives 0 with
// nothing filled.
int VXZezudIriStore::FillPageRecord(int nKind, const CWString& strId, CMediaFile* pRecord)
{
    if (!pRecord)
        return 0;
    if (nKind == 0)
        return m_soap.GetArtistMetadata(strId, pRecord->GetKey());
    if (nKind == 1)
        return m_soap.GetAlbumMetadata(strId, pRecord->GetKey());
    return 0;
}

int VXZezudIriStore::EmptyCart()
{
    return GetCommerce()->EmptyCart();
}

// Passes the interactive flag, so a user who is signed out may be shown a login window.
bool VXZezudIriStore::EnsureLoggedIn()
{
    return Login(1, 0, 0, 0) != 0;
}

// Returns 1 if nothing was bought and 0 once the order went through, even when the download could
// not be queued. That keeps a caller from taking a delivery problem for a failed order and buying
// a second time; the download trouble is told in a message instead.
int VXZezudIriStore::Purchase(CMediaFile* pFile, const VXStoreAsset& asset)
{
    CLogScope scope(eLogStore, u"VXZezudIriStore::Purchase");
    if (!pFile)
        return 1;
    const std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(GetHost() ? GetHost()->GetMainWindow() : nullptr,
                                                                   Translate(u"Processing purchase..."));
    if (!EnsureLoggedIn())
        return 1;
    ECommBase* pCommerce = GetCommerce();
    if (pCommerce->Purchase(pFile, asset) != 0)
        return 1;
    // The account is charged: the purchase is kept before anything else can fail.
    SStorePendingPurchase purchase;
    // The prefix keeps albums and tracks apart in one list of ids: an album with id 77 is kept as
    // "album 77", while a track with id 77 stays "77".
    const bool bAlbum = (asset.kind & kAssetWholeAlbum) != 0;
    purchase.strItemId = bAlbum ? CWString(kPendingAlbumPrefix) + pFile->GetString(kStoreFieldAlbumId)
                                : pFile->GetString(kStoreFieldTrackId);
    purchase.strReference = pCommerce->GetLastOrderReference();
    // The message to the buyer needs something to quote, so an order without a reference falls
    // back to the kind of item and its id, such as "track 123".
    if (purchase.strReference.IsEmpty())
        purchase.strReference = CWString::FormatNew(
            Translate(bAlbum ? u"album %s" : u"track %s").GetString(),
            pFile->GetString(bAlbum ? kStoreFieldAlbumId : kStoreFieldTrackId).GetString());
    // Stored as text so that QueuePendingPurchase can rebuild the asset from it, even in a later
    // session.
    asset.ToText(purchase.strAsset);
    for (const char16_t* pszField : kLibraryFields)
        purchase.mapFields[pszField] = pFile->GetString(pszField);
    // The cover address is not among kLibraryFields and therefore has to be copied separately.
    purchase.mapFields[kCoverField] = pFile->GetString(kCoverField);
    if (!m_spPending->Add(purchase)) {
        // Kept for this session only: the buyer keeps the reference.
        scope.Log(u"The purchase could not be kept for the next start");
        ShowMessageBox(CWString::FormatNew(Translate(u"Your purchase of \"%s\" is complete, but it could not be noted "
                                                     u"on this computer: should its download fail, it is tried again "
                                                     u"only until the program ends.\r\nOrder reference: %s")
                                               .GetString(),
                                           pFile->GetString(u"Name").GetString(), purchase.GetReference().GetString()),
                       Translate(u"Information"));
    }
    spBusy->SetText(Translate(u"Your purchase will begin downloading shortly.").View());
    // One teller serves the whole purchase: for an album, QueuePendingAlbum passes the same object
    // on with every track's download.
    const auto spTeller = std::make_shared<CUndeliveredTeller>(
        UndeliveredPurchaseNotice(purchase, Translate(u"its download failed.")));
    if (!QueuePendingPurchase(purchase, spTeller))
        ShowMessageBox(UndeliveredPurchaseNotice(purchase, Translate(u"its download could not be started.")),
                       Translate(u"Information"));
    return 0;
}

// Walks the library's records for this store's track and returns null if there is none. The store
// name is compared as well, because a track id identifies a track only within its own store.
CMediaFile* VXZezudIriStore::FindLibraryTrack(HVDB& library, const CWString& strTrackId)
{
    CScopedLock lock(library.GetLock());
    CDynArray<CMediaFile*> apFiles;
    library.GetFileMap()->GetAllFiles(apFiles, kSavedInLibrary);
    for (int i = 0; i < apFiles.GetSize(); ++i) {
        CMediaFile* pFile = apFiles[i];
        if (pFile->GetString(kStoreFieldTrackId) == strTrackId &&
            pFile->GetString(kStoreFieldStoreName) == GetStoreName())
            return pFile;
    }
    return nullptr;
}

// Replaces one kept album by one kept purchase for each of its tracks and queues those. The
// album's entry is removed only after every track has been stored, so a return of false before
// that point leaves the album kept for a later try.
bool VXZezudIriStore::QueuePendingAlbum(const SStorePendingPurchase& purchase,
                                        const std::shared_ptr<CUndeliveredTeller>& spTeller)
{
    // The album is kept as its tracks, each given up once its own file is here.
    VXStoreAsset bought(purchase.strAsset);
    // Without this the tracks would still be marked as a whole album, and QueuePendingPurchase
    // would send each of them straight back here.
    bought.kind &= ~kAssetWholeAlbum;
    if (!m_spRecords)
        return false;
    // The album's record asks for its tracks; it is the catalog's for this question only.
    const MNRecordKey nAlbum = m_spRecords->CreateRecord(c_nMNCatalogRecordFlag);
    MNRecordList records;
    if (nAlbum != 0) {
        // The album id is the one field set on the temporary record, which exists just to carry
        // the question.
        m_spRecords->SetField(nAlbum, kStoreFieldAlbumId, purchase.GetField(kStoreFieldAlbumId));
        (void)m_soap.GetAlbumTracks(nAlbum, records, false, nullptr);
        // Removed whether or not the request worked, so repeated tries do not pile up album
        // records in the catalog.
        m_spRecords->RemoveRecord(nAlbum);
    }
    if (records.empty())
        return false;
    std::vector<SStorePendingPurchase> aTracks;
    for (MNRecordKey nKey : records) {
        // Starts as a copy so that the track inherits the order reference; the item id, asset and
        // descriptive fields are then replaced by the track's own.
        SStorePendingPurchase track = purchase;
        track.strItemId = m_spRecords->GetField(nKey, kStoreFieldTrackId);
        bought.ToText(track.strAsset);
        for (const char16_t* pszField : kLibraryFields)
            track.mapFields[pszField] = m_spRecords->GetField(nKey, pszField);
        track.mapFields[kCoverField] = m_spRecords->GetField(nKey, kCoverField);
        // Overwrites what the loop copied from the catalog: the track should carry the form that
        // was bought, not the whole range on offer.
        track.mapFields[kStoreFieldAvailableAssets] = track.strAsset;
        if (track.strItemId.IsNotEmpty() && m_spPending->Add(track))
            aTracks.push_back(std::move(track));
    }
    // A track without an id, or one that could not be stored, is missing from aTracks. With 12
    // records and 11 kept, the album entry has to stay, or the twelfth track would be lost.
    if (aTracks.size() != records.size())
        return false;
    (void)m_spPending->Remove(purchase.strItemId);
    bool bQueued = true;
    // The call stands before the && so that it is made for every track; the other way round, one
    // failure would stop the rest from being queued.
    for (const SStorePendingPurchase& track : aTracks)
        bQueued = QueuePendingPurchase(track, spTeller) && bQueued;
    return bQueued;
}

// Returns true if the purchase is now in the queue or was there already, and false if it could not
// be queued; the kept entry is untouched in that case. Whole albums are handed to
// QueuePendingAlbum before the set is consulted, so only track ids are entered in it.
bool VXZezudIriStore::QueuePendingPurchase(const SStorePendingPurchase& purchase,
                                           const std::shared_ptr<CUndeliveredTeller>& spTeller)
{
    CHVDownloadQueue* pQueue = GetHost() ? GetHost()->GetDownloadQueue() : nullptr;
    HVDB* pLibrary = GetLibrary();
    if (!pQueue || !pLibrary)
        return false;
    const VXStoreAsset asset(purchase.strAsset);
    if (asset.kind & kAssetWholeAlbum)
        return QueuePendingAlbum(purchase, spTeller);
    {
        // The test and the entry are a single insert under the lock, so of two threads with the
        // same id just one goes on to queue it. The lock is released before the library and the
        // queue are used.
        std::lock_guard<std::mutex> lock(m_queuedLock);
        if (!m_setQueuedPurchases.insert(purchase.strItemId).second)
            return true;
    }
    // A try that failed left its record in the library: it is used again.
    CMediaFile* pRecord = FindLibraryTrack(*pLibrary, purchase.strItemId);
    if (!pRecord) {
        pRecord = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedTemporary);
        if (pRecord) {
            // The kept fields include a store name as well; it is overwritten afterwards with this
            // store's own, since that is what FindLibraryTrack compares.
            for (const auto& [strName, strValue] : purchase.mapFields)
                (void)pRecord->SetString(strName, strValue, false);
            (void)pRecord->SetString(kStoreFieldStoreName, GetStoreName(), false);
        }
    }
    if (pRecord) {
        auto spDownload = std::make_unique<VXMNDownloadFile>(pRecord, asset, GetAnchor());
        spDownload->SetTeller(spTeller);
        if (pQueue->AddFile(std::move(spDownload), nullptr, nullptr))
            return true;
    }
    // Reached when no record could be made or the queue refused the download. The id is taken out
    // again, otherwise later tries would believe it queued and skip it.
    std::lock_guard<std::mutex> lock(m_queuedLock);
    m_setQueuedPurchases.erase(purchase.strItemId);
    return false;
}

// Queues whatever is still kept. Initialize has the buyer told about it, whereas QueueDownloads
// runs it silently before queuing its own files.
void VXZezudIriStore::RetryPendingPurchases(bool bTellKept)
{
    // Queuing a kept album replaces it by its tracks: the walk goes over a copy.
    const std::vector<SStorePendingPurchase> aPurchases = m_spPending->GetPurchases();
    // The pointers refer to elements of aPurchases, which stays unchanged until the method
    // returns. The notice text is built before the task is posted, so the task itself carries no
    // pointers.
    std::vector<const SStorePendingPurchase*> apKept;
    for (const SStorePendingPurchase& purchase : aPurchases)
        apKept.push_back(&purchase);
    for (const SStorePendingPurchase& purchase : aPurchases)
        (void)QueuePendingPurchase(purchase);
    // Told once the start has settled: the store may be made off the UI thread or under the
    // tools' lock, and its downloads need not wait for the buyer's answer.
    if (bTellKept && !apKept.empty())
        (void)PostToUiThread(
            [strNotice = KeptPurchasesNotice(apKept)] { ShowMessageBox(strNotice, Translate(u"Information")); });
}

// The delivery is complete: the kept entry goes, and the id leaves the set of queued purchases.
void VXZezudIriStore::OnPurchaseArrived(const CWString& strTrackId)
{
    (void)m_spPending->Remove(strTrackId);
    std::lock_guard<std::mutex> lock(m_queuedLock);
    m_setQueuedPurchases.erase(strTrackId);
}

// Unlike OnPurchaseArrived, this leaves the kept entry in place. Only the queued mark is cleared,
// so that the next RetryPendingPurchases queues the track again.
void VXZezudIriStore::OnPurchaseDownloadFailed(const CWString& strTrackId)
{
    std::lock_guard<std::mutex> lock(m_queuedLock);
    m_setQueuedPurchases.erase(strTrackId);
}

// The address is given both in strOut and as the result. strOut is emptied first, so an empty id
// or an unknown kind yields an empty string and never a leftover address.
CWString VXZezudIriStore::GetImageURL(CWString& strOut, int nKind, const CWString& strId)
{
    strOut.Empty();
    if (strId.IsEmpty())
        return strOut;
    switch (nKind) {
    case 0:
        strOut = m_soap.GetAlbumImageURL(strId);
        break;
    case 1:
        strOut = m_soap.GetArtistImageURL(strId, u"c");
        break;
    case 2:
        strOut = m_soap.GetArtistImageURL(strId, u"b");
        break;
    case 3:
        strOut = m_soap.GetPlaylistImageURL(strId);
        break;
    case 4:
    case 5:
    case 6:
        strOut = m_soap.GetVideoImageURL(strId, nKind == 4 ? u"s" : nKind == 5 ? u"m" : u"l");
        break;
    default:
        break;
    }
    return strOut;
}

// Gives every catalog file a new temporary library record, without looking for one that exists
// already; FindOrCopyInLibrary does that search. Files that belong to the library are passed
// through by key.
void VXZezudIriStore::CopyToLibrary(const CMediaInfoArray& aFiles, CMediaInfoArray& aLibraryFiles)
{
    HVDB* pLibrary = GetLibrary();
    if (!pLibrary)
        return;
    CScopedLock lock(pLibrary->GetLock());
    for (int i = 0; i < aFiles.GetCount(); ++i) {
        CMediaFile* pCatalog = aFiles.GetFileAt(i);
        if (!pCatalog)
            continue;
        if (pCatalog->GetDatabase() == pLibrary) {
            aLibraryFiles.Append(pCatalog->GetKey());
            continue;
        }
        CMediaFile* pRecord = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedTemporary);
        // A file whose record cannot be made is skipped, so the output may be shorter than the
        // input and the two lists must not be matched by index.
        if (!pRecord)
            continue;
        for (const char16_t* pszField : kLibraryFields)
            (void)pRecord->SetString(pszField, pCatalog->GetString(pszField), false);
        aLibraryFiles.Append(pRecord->GetKey());
    }
}

// Prefers the library's own copy of a track and makes a temporary record only where there is none.
// The output list must belong to the library; with another list nothing is appended.
void VXZezudIriStore::FindOrCopyInLibrary(const CMediaInfoArray& aFiles, CMediaInfoArray& aLibraryFiles)
{
    HVDB* pLibrary = aLibraryFiles.GetDatabase();
    if (!pLibrary || pLibrary != GetLibrary())
        return;
    // CopyToLibrary takes this same lock again further down, so the lock has to allow a second
    // entry by the thread that holds it.
    CScopedLock lock(pLibrary->GetLock());
    CMediaInfoArray aMissing(aFiles.GetDatabase());
    for (int i = 0; i < aFiles.GetCount(); ++i) {
        CMediaFile* pCatalog = aFiles.GetFileAt(i);
        if (!pCatalog)
            continue;
        const CWString strTrackId = pCatalog->GetString(kStoreFieldTrackId);
        // A record without a track id, such as an album or an artist, is not searched for, because
        // an empty value could match unrelated files.
        CMediaFile* pOwned = strTrackId.IsEmpty() ? nullptr
                                                  : pLibrary->GetMFDB()->FindFileByFieldValue(
                                                        kStoreFieldTrackId, strTrackId, kSavedInLibrary);
        if (pOwned && pOwned->GetString(kStoreFieldStoreName) == GetStoreName()) {
            aLibraryFiles.Append(pOwned->GetKey());
        } else {
            // The list is reused for one file at a time, which keeps the output in the order of
            // aFiles even when owned and copied tracks alternate.
            aMissing.Clear();
            aMissing.Append(pCatalog->GetKey());
            CopyToLibrary(aMissing, aLibraryFiles);
        }
    }
}

// Returns 4 if the user is not signed in, 1 if nothing was queued, and 0 as soon as one file was
// accepted: of three files with one taken by the queue the result is 0. These downloads are not
// entered in m_spPending, so this method does not arrange a retry for them.
int VXZezudIriStore::QueueDownloads(CMediaInfoArray& aFiles, const VXStoreAsset& asset, int, int)
{
    if (!EnsureLoggedIn())
        return 4;
    RetryPendingPurchases(false);
    CHVDownloadQueue* pQueue = GetHost() ? GetHost()->GetDownloadQueue() : nullptr;
    if (!pQueue || aFiles.GetCount() == 0)
        return 1;
    VXStoreAsset bought = asset;
    CMediaInfoArray tracks(aFiles.GetDatabase());
    if ((asset.kind & kAssetWholeAlbum) != 0) {
        // An album is expanded into its tracks, so the asset passed to the individual downloads
        // must no longer carry the album flag.
        bought.kind &= ~kAssetWholeAlbum;
        CWString strAsset;
        VXStoreAssetList single;
        single.AddAsset(bought);
        single.ToText(strAsset);
        for (int i = 0; i < aFiles.GetCount(); ++i) {
            // An album whose request brings back no records adds no tracks, and the remaining
            // albums are still handled.
            MNRecordList records;
            (void)m_soap.GetAlbumTracks(aFiles.GetKeyAt(i), records, false, nullptr);
            for (MNRecordKey nKey : records) {
                m_spRecords->SetField(nKey, kStoreFieldAvailableAssets, strAsset);
                tracks.Append(nKey);
            }
        }
    } else {
        tracks = aFiles;
    }
    // The queue works on library records, so catalog tracks are copied first; tracks already in
    // the library keep their record.
    CMediaInfoArray library(GetLibrary());
    CopyToLibrary(tracks, library);
    int nResult = 1;
    for (int i = 0; i < library.GetCount(); ++i) {
        CMediaFile* pRecord = library.GetFileAt(i);
        if (pRecord &&
            pQueue->AddFile(std::make_unique<VXMNDownloadFile>(pRecord, bought, GetAnchor()), nullptr, nullptr))
            nResult = 0;
    }
    return nResult;
}

// Picks the form in which a track is streamed and asks for its location. True means that a form
// was chosen; strStream can still be empty if the service gave no location. On false the three
// strings are empty.
bool VXZezudIriStore::GetFileType(CMediaFile* pFile, CWString& strStream, CWString& strFileType, CWString& strMediaKind)
{
    strStream.Empty();
    strFileType.Empty();
    strMediaKind.Empty();
    VXStoreAssetList assets;
    if (!VXStore::GetAvailableAssets(pFile, &assets, kAssetSampleStream | kAssetFreeStream | kAssetSubscriptionStream))
        return false;
    // A subscription stream other than mp3 ends the search. Otherwise a free stream wins over a
    // sample, and the last free one wins among several. For a sample, a free and a subscription
    // stream in wma form, in that order, a signed-in subscriber gets index 2 and a signed-out user
    // index 1.
    int nChosen = -1;
    int nFallback = -1;
    for (int i = 0; i < assets.GetCount() && nChosen < 0; ++i) {
        const VXStoreAsset asset = assets.GetAsset(i);
        const bool bMp3 = asset.fileType.CompareNoCase(u"mp3") == 0;
        // Login with zeros opens no window and merely tells whether a user is signed in.
        if (Login(0, 0, 0, 0) && !m_soap.GetSessionInfo().noSubscription && (asset.kind & kAssetSubscriptionStream) &&
            !bMp3)
            nChosen = i;
        else if (asset.kind & kAssetFreeStream)
            nFallback = i;
        else if (nFallback < 0 && (asset.kind & kAssetSampleStream) && !bMp3 &&
                 asset.fileType.CompareNoCase(u"mp4") != 0)
            nFallback = i;
    }
    if (nChosen < 0)
        nChosen = nFallback;
    if (nChosen < 0)
        return false;
    const VXStoreAsset asset = assets.GetAsset(nChosen);
    CWString strKeyId;
    strStream = m_soap.GetMediaLocation(pFile->GetString(kStoreFieldTrackId), strKeyId, asset.code,
                                        GetAssetRights(asset.kind));
    strFileType = asset.fileType;
    strMediaKind = asset.mediaType;
    return true;
}

// Returns 1 with a replacement in strNewUrl, or 0 to let the navigation go on unchanged. A script
// link such as javascript:alc('123') becomes the store's own albumlink command with album_id=123.
int VXZezudIriStore::OnBeforeNavigate(const CWString& strUrl, const CWString&, CWString& strNewUrl)
{
    if (!strUrl.StartsWith(kAlbumLinkScript, ECase::Insensitive))
        return 0;
    // Dropping the prefix from the example leaves 123') and the cut at the quote leaves 123. The
    // id is then encoded, so a character like & in it cannot start another parameter.
    CWString strId = strUrl.MidFrom(static_cast<int>(std::u16string_view(kAlbumLinkScript).size()));
    (void)strId.TruncateAtChar(u'\'');
    strNewUrl = u"vxstore://command?type=albumlink&album_id=" + UrlEncodeUtf8(strId);
    return 1;
}

// Gives a notice if no service address is configured or if the lookup has failed. An empty string
// means that no failure is known so far, which includes a lookup still under way.
CWString VXZezudIriStore::GetUnreachableNotice() const
{
    const CWString& strService = m_soap.GetConfiguration().m_strConfigurationService;
    if (strService.IsEmpty() || m_soap.HasWebServiceLookupFailed())
        return UnreachableNoticeAt(strService);
    return CWString();
}

// strOut stays empty while there is no navigator or no current content. The template path handed
// on can itself be empty for some artist and album pages, as TemplateFor explains.
void VXZezudIriStore::RenderPage(CWString& strOut)
{
    strOut.Empty();
    VXStoreNavigator* pNavigator = GetStoreNavigator(*this, false);
    VXStoreContentInformation* pContent = pNavigator ? pNavigator->GetCurrentContent() : nullptr;
    if (!pContent)
        return;
    strOut = RenderStorePage(*pContent, TemplateFor(*this, *pNavigator));
}

// The background login is started before the kept purchases are queued, because their downloads
// wait for it in VXMNDownloadFile::PreProcess.
void VXZezudIriStore::Initialize()
{
    (void)GetCommerce()->StartBackgroundLogin();
    (void)Login(0, 0, 0, 0);
    RetryPendingPurchases(true);
}

// The last three arguments are pointers passed as integers: a VXStoreLoginInfo, a CWString for the
// message, and a VXStoreCredentials; 0 stands for none. With nInteractive 0 no login is attempted
// and the call just reports the current state, 1 for signed in and 0 for not.
int VXZezudIriStore::Login(intptr_t nInteractive, intptr_t pInfo, intptr_t pMessage, intptr_t pCredentials)
{
    ECommBase* pCommerce = GetCommerce();
    auto* pMessageText = reinterpret_cast<CWString*>(pMessage);
    CWString strMessage = pMessageText ? *pMessageText : CWString();
    // Remembered so that the host is notified only if this call changed the state; the many silent
    // queries of the state therefore send nothing.
    const bool bBefore = pCommerce->IsSignedIn();
    bool bState = bBefore;
    if (!bBefore && nInteractive && GetStoreConfiguration().m_bPartnerLogin) {
        VXZezudIriTier2PopupBrowser popup(this, PopupBrowserMode::Login, GetStoreConfiguration().m_strPartnerLoginPage);
        (void)popup.DoModal(VXWndRef());
        // The popup's own result is ignored; whether the login worked is read from the commerce
        // object after the window has closed.
        bState = pCommerce->IsSignedIn();
    } else if (!bBefore && nInteractive) {
        const std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(GetHost() ? GetHost()->GetMainWindow() : nullptr,
                                                                       Translate(u"Logging in..."), kLoginBusyDelayMs);
        (void)AskAndLogin(*pCommerce, &m_account, reinterpret_cast<VXStoreLoginInfo*>(pInfo),
                          reinterpret_cast<VXStoreCredentials*>(pCredentials), strMessage, kMaxLogins);
        bState = pCommerce->IsSignedIn();
        // A message from the service is shown here only after a successful login. The text from
        // AskAndLogin goes back to the caller through pMessage.
        if (bState && pCommerce->GetLoginMessage().IsNotEmpty())
            ShowMessageBox(pCommerce->GetLoginMessage(), Translate(u"Information"));
    }
    if (bState != bBefore && GetHost())
        GetHost()->PostStoreNotification(bState ? 1 : 0);
    if (pMessageText)
        *pMessageText = strMessage;
    return bState ? 1 : 0;
}

// The host is told that the user is signed out whatever result the commerce object returns.
int VXZezudIriStore::Logout()
{
    const int nResult = GetCommerce()->Logout();
    if (GetHost())
        GetHost()->PostStoreNotification(0);
    return nResult;
}

CPropertyObject* VXZezudIriStore::GetCommerceProperties()
{
    return GetCommerce()->GetProperties();
}

// Narrows a request for an audio file before the base class answers it. Whichever download kinds
// were asked for, they are replaced by the MP3 one, while other bits such as streams stay. Files
// of another media type, and requests without a download kind, pass unchanged.
bool VXZezudIriStore::GetAvailableAssets(CMediaFile* pFile, VXStoreAssetList* pList, uint64_t nMask)
{
    // Without a DRM component only the MP3 form of an audio file can be bought and played.
    if (pFile && (nMask & kAssetDownloadKinds) && pFile->GetString(u"Media Type") == u"Audio")
        nMask = (nMask & ~kAssetDownloadKinds) | kAssetMp3Download;
    return VXStore::GetAvailableAssets(pFile, pList, nMask);
}

// The hint appears only while no user name is stored; the result is 1 in either case.
int VXZezudIriStore::ShowSignUp()
{
    const VXStoreCredentials credentials(&m_account);
    if (credentials.GetUserName().IsEmpty())
        ShowMessageBox(Translate(u"It looks like this may be the first time you've installed this program.  If so, the "
                                 u"music in the store will play only 30 second samples until you sign up for the "
                                 u"service.\n\n") +
                           Translate(u"Please use the button in the upper right corner to sign up."),
                       Translate(u"Information"), u"Store Signup Popup");
    return 1;
}

// The two lists run in parallel: the entry at an index of one is the untranslated field name, and
// the same index of the other holds its translation for display. Both are emptied first, so
// repeated calls do not add the fields twice.
void GetCatalogStoreSearchFields(CWStringArray& astrNames, CWStringArray& astrDisplayNames)
{
    astrNames.RemoveAll();
    astrDisplayNames.RemoveAll();
    for (const char16_t* pszName : {u"Artist", u"Album", u"Genre", u"Name"}) {
        astrNames.Add(pszName);
        astrDisplayNames.Add(Translate(pszName));
    }
}

void VXZezudIriStore::GetSearchFields(CWStringArray& astrNames, CWStringArray& astrDisplayNames)
{
    GetCatalogStoreSearchFields(astrNames, astrDisplayNames);
}

// Returns 1 if a license was acquired for the stream, and 0 otherwise, which includes a null
// record and local files that need no request.
int VXZezudIriStore::PrepFileForPlayback(CMediaFile* pFile)
{
    CLogScope scope(eLogStore, u"VXZezudIriStore::PrepFileForPlayback");
    if (!pFile) {
        scope.Log(u"null pInfo");
        return 0;
    }
    const CWString strFilename = pFile->GetString(u"Filename");
    scope.Log(u"pInfo filename = %s", strFilename.GetString());
    // A name without "://" is a path on this computer, such as D:\a.wma, and is left alone. An
    // empty name is not treated as local and goes on to the service.
    if (strFilename.IsNotEmpty() && strFilename.Find(u"://") < 0) {
        scope.Log(u"local file not checked");
        return 0;
    }
    // The stream address itself is dropped; the request is made for the license that comes with
    // it, reported through this flag.
    bool bLicensed = false;
    (void)m_soap.GetTrackStreamURL(pFile->GetString(kStoreFieldTrackId), true, kSubscriptionStreamCode,
                                   u"SubscriptionStream", &bLicensed);
    scope.Log(u"GetStreamURL returned bLicenseAcquired=%d", bLicensed ? 1 : 0);
    return bLicensed ? 1 : 0;
}

// Builds the entries that HandleAccountCommand later receives by their command. The title is
// chosen in two steps, and "Sign up" has the last word whenever no user name is stored. The
// entries that need an account are present in both states, with 1 or 0 passed to tell the states
// apart.
bool VXZezudIriStore::FillAccountMenu(CWString& strTitle, std::vector<VXStoreMenuItem>& aItems)
{
    aItems.clear();
    const bool bLoggedIn = Login(0, 0, 0, 0) != 0;
    strTitle = Translate(bLoggedIn ? u"Account" : u"Log in");
    if (VXStoreCredentials(&m_account).GetUserName().IsEmpty())
        strTitle = Translate(u"Sign up");
    aItems.emplace_back(kAccountLogInOut, Translate(bLoggedIn ? u"Log out" : u"Log in..."), 1);
    aItems.emplace_back(0, CWString(), 1);
    if (!bLoggedIn)
        aItems.emplace_back(kAccountSignUp, Translate(u"Sign Up..."), 1);
    aItems.emplace_back(kAccountBilling, Translate(u"Update Billing Information..."), bLoggedIn ? 1 : 0);
    aItems.emplace_back(kAccountPersonal, Translate(u"Change Password or Email..."), bLoggedIn ? 1 : 0);
    aItems.emplace_back(kAccountSubscription, Translate(u"Change Subscription..."), bLoggedIn ? 1 : 0);
    aItems.emplace_back(kAccountPurchaseHistory, Translate(u"See Purchase History..."), bLoggedIn ? 1 : 0);
    aItems.emplace_back(kAccountCancelSubscription, Translate(u"Cancel Subscription..."), bLoggedIn ? 1 : 0);
    return true;
}

// Returns 1 if there is no host or the command is unknown. Commands that open a page or toggle the
// login return 0, and the rest return what the commerce object or the page opener reports.
int VXZezudIriStore::HandleAccountCommand(const VXStoreMenuItem& item)
{
    IStoreHost* pHost = GetHost();
    if (!pHost)
        return 1;
    ECommBase* pCommerce = GetCommerce();
    switch (item.command) {
    case kAccountLogInOut: {
        // The credentials work on m_account, whose interactive Login leads back to
        // VXZezudIriStore::Login, so the dialog and the host's notification come from there.
        VXStoreCredentials credentials(&m_account);
        credentials.ToggleLogin();
        return 0;
    }
    case kAccountSignUp: {
        // Read afresh: a partner's sign-up page may have come with a new configuration file.
        const CWString strPartnerPage = VXMNStoreConfiguration().m_strPartnerSignUpPage;
        if (strPartnerPage.IsNotEmpty()) {
            (void)pHost->OpenStoreLink(this, VXStoreLink(kStoreLinkWebPage, 0, strPartnerPage));
            return 0;
        }
        const int nResult = pCommerce->SignUp();
        // Sent even if the state did not change, unlike in Login, so that the host updates its
        // display after any sign-up attempt.
        pHost->PostStoreNotification(Login(0, 0, 0, 0));
        return nResult;
    }
    case kAccountBilling:
        return pCommerce->UpdateBilling();
    case kAccountPersonal:
        return pCommerce->ChangePasswordOrEmail();
    case kAccountSubscription: {
        const int nResult = pCommerce->ChangeSubscription();
        // The session was opened under the previous subscription, so a successful change logs in
        // again. The outcome of that login does not alter the result.
        if (nResult == 0)
            (void)pCommerce->Relogin();
        return nResult;
    }
    case kAccountPurchaseHistory:
        (void)pHost->OpenStoreLink(this, VXStoreLink(kStoreLinkAccount, kStoreLinkPageHistory, CWString()));
        return 0;
    case kAccountCancelSubscription:
        return OpenCancellationPage();
    default:
        return 1;
    }
}

// The page comes from the partner's configuration; without one, or without a host to open it, the
// result is 1 and nothing happens.
int VXZezudIriStore::OpenCancellationPage()
{
    const CWString strPage = PartnerCancellationPage(GetStoreConfiguration());
    if (strPage.IsEmpty() || !GetHost())
        return 1;
    (void)GetHost()->OpenStoreLink(this, VXStoreLink(kStoreLinkWebPage, 0, strPage));
    return 0;
}

bool VXZezudIriStore::CAccount::Login(bool bInteractive, const CWString& strUserName, const CWString& strPassword,
                                      VXStoreCredentials& credentials)
{
    // Lives on this stack frame and is passed by address, cast to an integer. That holds because
    // the store's Login is finished with it when the call returns.
    VXStoreLoginInfo info(false, strUserName, strPassword);
    // The account menu's login is the store's own: its dialog, and its host hears of it.
    if (bInteractive)
        return m_store.Login(1, reinterpret_cast<intptr_t>(&info), 0, reinterpret_cast<intptr_t>(&credentials)) != 0;
    // The silent route goes straight to the commerce object, with no window and no notification to
    // the host; its message is not passed on.
    CWString strMessage;
    return m_store.GetCommerce()->Login(&info, strMessage);
}

// ---- VXMNDownloadFile

VXMNDownloadFile::VXMNDownloadFile(CMediaFile* pRecord, const VXStoreAsset& asset,
                                   CStoreAnchor<VXZezudIriStore>::CRef store)
    : IDownloadFile(pRecord),
      m_strTrackId(pRecord ? pRecord->GetString(kStoreFieldTrackId) : CWString()),
      m_store(std::move(store)),
      m_asset(asset)
{
}

// The address is asked for when the download starts rather than when it is queued, since a kept
// purchase may be queued before the login is complete. A missing id, address or store gives
// c_nMissingUrl, and other results are those of the base class.
int VXMNDownloadFile::PreProcess()
{
    CLogScope scope(eLogGeneral, u"VXMNDownloadFile::PreProcess");
    CMediaFile* pRecord = GetRecord();
    const CWString strTrackId = pRecord ? pRecord->GetString(kStoreFieldTrackId) : CWString();
    scope.Log(u"mf_name=%s, mnid=%s, mf_filename=%s", pRecord ? pRecord->GetString(u"Name").GetString() : u"",
              strTrackId.GetString(), pRecord ? pRecord->GetString(u"Filename").GetString() : u"");
    scope.Log(u"getting the download url");
    // This also covers a missing record, whose id was read as empty, so pRecord can be
    // dereferenced from here on.
    if (strTrackId.IsEmpty())
        return c_nMissingUrl;
    CWString strUrl;
    (void)m_store.With([&](VXZezudIriStore& store) {
        // A kept purchase queued at the start waits for the background login's session.
        (void)store.GetCommerce()->WaitForLogin();
        // If the store is already gone this is not run, and strUrl stays empty, which is handled
        // below like a refused address.
        strUrl = RequestLocation(store, *pRecord, m_asset.code);
    });
    scope.Log(u"url %savailable", strUrl.IsEmpty() ? u"un" : u"");
    if (strUrl.IsEmpty())
        return c_nMissingUrl;
    (void)pRecord->SetString(u"File Type", m_asset.fileType, false);
    (void)pRecord->SetString(u"Media Type", m_asset.mediaType, false);
    const int nResult = IDownloadFile::PreProcess();
    // The download's source is set only after the base class has agreed to go ahead.
    if (nResult == 0)
        source = strUrl;
    scope.Log(u"returning nRetVal=%d", nResult);
    return nResult;
}

CWString VXMNDownloadFile::RequestLocation(VXZezudIriStore& store, CMediaFile& record, const CWString& strAssetCode)
{
    // The content key id comes with the location; the licence is asked for by it.
    CWString strKeyId;
    const CWString strUrl = store.GetSoap().GetMediaLocation(record.GetString(kStoreFieldTrackId), strKeyId,
                                                             strAssetCode, GetAssetRights(m_asset.kind));
    // An answer without a key id leaves the one already on the record untouched. LeafLicense reads
    // this field to request the license.
    if (strKeyId.IsNotEmpty())
        (void)record.SetString(c_pszMNFileGuidField, strKeyId, false);
    return strUrl;
}

// Finishes a download in order: the file is moved into the music folder, the base class completes
// its part, and then the protection is recorded and, for forms other than MP3, a license is
// fetched and registered. Any failure along the way reopens the purchase for another try.
int VXMNDownloadFile::PostProcess(bool bSuccess)
{
    CLogScope scope(eLogGeneral, u"VXMNDownloadFile::PostProcess");
    CMediaFile* pRecord = GetRecord();
    scope.Log(u"mnid=%s", pRecord ? pRecord->GetString(kStoreFieldTrackId).GetString() : u"");
    m_strLicense.Empty();
    // Stays empty if the store can no longer be reached, and the download then does not count as
    // arrived.
    CWString strStoreName;
    (void)m_store.With([&](VXZezudIriStore& store) { strStoreName = store.GetStoreName(); });
    // The conditions are tested from left to right, so the file is moved only after a successful
    // transfer and with a known store name. The base class is then given this result instead of
    // bSuccess.
    const bool bArrived = bSuccess && strStoreName.IsNotEmpty() && MoveDownloadIntoMusicFolder(*this, strStoreName);
    int nResult = IDownloadFile::PostProcess(bArrived);
    // Fetched again because the base class has worked on the download since the first read.
    pRecord = GetRecord();
    // A cover that did not come leaves no address behind as the file's picture.
    if (bArrived && pRecord && imageTarget.IsEmpty() && pRecord->GetString(kCoverField).Find(u"://") >= 0)
        (void)pRecord->SetString(kCoverField, CWString(), false);
    if (nResult == 0 && bArrived && pRecord) {
        if (m_asset.kind & kAssetMp3Download) {
            (void)pRecord->SetString(u"Protection Type", CWString(), false);
        } else {
            (void)pRecord->SetString(u"Protection Type",
                                     (m_asset.kind & kAssetWmaDownload) ? u"Purchased" : u"Subscription", false);
            scope.Log(u"try to get leaf license");
            // Failure is assumed until RegisterLicense succeeds, so a store that is gone, an empty
            // license and a refused one all end with the same error.
            nResult = c_nLicensingError;
            (void)m_store.With([&](VXZezudIriStore& store) {
                m_strLicense = LeafLicense(store, *pRecord);
                if (m_strLicense.IsNotEmpty()) {
                    scope.Log(u"calling RegisterLicense");
                    if (store.GetSoap().RegisterLicense(m_strLicense, false))
                        nResult = 0;
                }
            });
        }
    }
    scope.Log(u"result=%d", nResult);
    // The queued mark is cleared first and the buyer is told afterwards, and only if the store
    // could still be reached. m_strTrackId was taken at construction, so it does not depend on the
    // record at this point.
    if ((nResult != 0 || !bArrived) &&
        m_store.With([&](VXZezudIriStore& store) { store.OnPurchaseDownloadFailed(m_strTrackId); }) && m_spTeller)
        m_spTeller->Tell();
    return nResult;
}

// The two outcomes are independent: whether the file exists decides about the kept purchase, while
// nFlag alone decides the returned code.
int VXMNDownloadFile::Finalize(int nFlag)
{
    // A bought track is given up only once its file is here.
    if (FileExists(target))
        (void)m_store.With([&](VXZezudIriStore& store) { store.OnPurchaseArrived(m_strTrackId); });
    return nFlag ? 0 : c_nLicensingError;
}

// Needs the key id that RequestLocation stores on the record; if it is still missing after a
// second request, the result is an empty string, which PostProcess treats as a licensing error.
CWString VXMNDownloadFile::LeafLicense(VXZezudIriStore& store, CMediaFile& record)
{
    // A location given without its key id: asked again in the media type's default form.
    if (record.GetString(c_pszMNFileGuidField).IsEmpty())
        (void)RequestLocation(store, record,
                              record.GetString(u"Media Type") == u"Video" ? c_pszMNVideoDownloadCode
                                                                          : c_pszMNAudioDownloadCode);
    // Read afresh, since the request above may just have written it.
    const CWString strKeyId = record.GetString(c_pszMNFileGuidField);
    return strKeyId.IsEmpty() ? CWString()
                              : store.GetSoap().GetLeafLicenseByKey(strKeyId, GetAssetRights(m_asset.kind));
}

// Words the two codes this class adds, and leaves the others to the base class.
CWString VXMNDownloadFile::GetErrorText(int nCode)
{
    if (nCode == c_nMissingUrl)
        return Translate(u"Missing download URL");
    if (nCode == c_nLicensingError)
        return CWString::FormatNew(u"%s (%d)", Translate(u"Licensing error").GetString(), nCode);
    return IDownloadFile::GetErrorText(nCode);
}

// Nothing is constructed here: the manager gets a function under the store's name and calls it
// with a host when it needs the store. This has to run before that store is first asked for.
void RegisterMusicStore()
{
    VXStoreManager::SetStoreCreator(kStoreName, [](IStoreHost* pHost) -> std::unique_ptr<VXStore> {
        return std::make_unique<VXZezudIriStore>(pHost, kStoreName);
    });
}
