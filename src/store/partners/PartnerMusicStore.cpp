/*
 * Runs the music service's store for the maker and a partner: it queries the catalog over SOAP,
 * packs store data and serves the account menu. Queries, login state and the commerce object all
 * go through one SOAP client, made on first use under a lock. Account calls go to the commerce
 * object when the configuration asks for one; without it, login state and logout fall back to the
 * SOAP client, while menu commands answer 1. Building the data package clears the old caches, runs
 * a fixed set of queries and zips the result.
 */
#include "store/partners/PartnerMusicStore.h"

#include "library/filelists/MediaInfoArray.h"
#include "store/framework/StoreManager.h"
#include "store/music/ZezudIriSoap.h"
#include "store/partners/MerivoStore.h"
#include "store/partners/StoreDataUpdate.h"
#include "store/partners/VantrelCommerce.h"
#include "system/files/FileCopy.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kQueryTopTracks = 4;
constexpr int kQueryAlbums = 8;
constexpr int kQuerySortPopular = 2;
// The editorial album sections ask for this many of the most popular albums.
constexpr int kEditorialAlbumCount = 120;

} // namespace

VXPartnerMusicStore::VXPartnerMusicStore(IStoreHost* pHost, const CWString& strName, const CWString& strDisplayName)
    : VXStore(pHost, strName)
{
    SetString(u"VXStore: Display Name", strDisplayName);
}

// Defined here, where the SOAP and commerce types are complete, because the header only declares
// them and unique_ptr needs the full type to delete. The commerce object is declared after the
// SOAP client it was made with, so it is destroyed first.
VXPartnerMusicStore::~VXPartnerMusicStore() = default;

VXZezudIriSoap& VXPartnerMusicStore::GetSoap()
{
    // The lock keeps two threads from each making a client. The cache is set before the lock is
    // released, so no caller gets a client without it.
    const std::lock_guard lock(m_soapLock);
    if (!m_spSoap) {
        m_spSoap = std::make_unique<VXZezudIriSoap>(GetStoreName(), nullptr);
        CWString strFolder;
        GetStoreFolder(strFolder, true);
        m_spSoap->SetCache(strFolder + u"Soap Cache/", c_nSoapCacheSeconds);
    }
    return *m_spSoap;
}

ECommVantrel* VXPartnerMusicStore::GetVantrelCommerce()
{
    // GetSoap takes the same lock, and std::mutex is not recursive, so this call has to come
    // before the lock below.
    VXZezudIriSoap& soap = GetSoap();
    const std::lock_guard lock(m_soapLock);
    // A configuration type other than 2 leaves the pointer null and is tested again on the next
    // call. Once made, the object stays, even if the type changes later.
    if (!m_spVantrel && soap.GetConfiguration().m_nEcomType == 2)
        m_spVantrel = std::make_unique<ECommVantrel>(soap);
    return m_spVantrel.get();
}

bool VXPartnerMusicStore::IsLoggedIn()
{
    ECommVantrel* pCommerce = GetVantrelCommerce();
    return pCommerce ? pCommerce->IsSignedIn() : GetSoap().IsLoggedIn() != 0;
}

bool VXPartnerMusicStore::FillAccountMenu(CWString& strTitle, std::vector<VXStoreMenuItem>& aItems)
{
    aItems.clear();
    const bool bLoggedIn = IsLoggedIn();
    strTitle = Translate(bLoggedIn ? u"Account" : u"Log in");
    // Passed with the items that need an account: 1 when logged in, otherwise 0. The entries with
    // command 0 and no text separate the groups.
    const int nWhenIn = bLoggedIn ? 1 : 0;
    aItems.emplace_back(kAccountLogInOut, Translate(bLoggedIn ? u"Log out" : u"Log in..."), 1);
    if (!bLoggedIn)
        aItems.emplace_back(kAccountSignUp, Translate(u"Sign Up..."), 1);
    aItems.emplace_back(0, CWString(), 1);
    aItems.emplace_back(kAccountPersonal, Translate(u"Update Personal Information..."), nWhenIn);
    aItems.emplace_back(kAccountSubscription, Translate(u"Change Subscription..."), nWhenIn);
    aItems.emplace_back(kAccountBilling, Translate(u"Update Billing Information..."), nWhenIn);
    aItems.emplace_back(0, CWString(), 1);
    aItems.emplace_back(kAccountBillingHistory, Translate(u"See Billing History..."), nWhenIn);
    aItems.emplace_back(kAccountPurchaseHistory, Translate(u"See Purchase History..."), nWhenIn);
    aItems.emplace_back(0, CWString(), 1);
    aItems.emplace_back(kAccountSupport, Translate(u"Contact Support..."), nWhenIn);
    return true;
}

int VXPartnerMusicStore::HandleAccountCommand(const VXStoreMenuItem& item)
{
    ECommVantrel* pCommerce = GetVantrelCommerce();
    // Without the commerce object no command runs, logging out included; Logout itself still works
    // when called directly.
    if (!pCommerce)
        return 1;
    switch (item.command) {
    case kAccountLogInOut:
        return IsLoggedIn() ? Logout() : 1;
    case kAccountSignUp:
        return pCommerce->SignUp();
    case kAccountBilling:
        return pCommerce->UpdateBilling();
    case kAccountPersonal:
        return pCommerce->ChangePasswordOrEmail();
    case kAccountSubscription:
        return pCommerce->ChangeSubscription();
    // Commands without a case, such as the two histories and support, also answer 1.
    default:
        return 1;
    }
}

int VXPartnerMusicStore::Logout()
{
    if (ECommVantrel* pCommerce = GetVantrelCommerce())
        return pCommerce->Logout();
    // The SOAP client's own logout reports nothing here, so this path answers 0.
    GetSoap().Logout();
    return 0;
}

int VXPartnerMusicStore::ShowPasswordReminder(const CWString& strUser)
{
    ECommVantrel* pCommerce = GetVantrelCommerce();
    return pCommerce ? pCommerce->ShowPasswordReminder(strUser) : 0;
}

// Answers 0 on success and 1 on failure. The records go into a local list that is dropped on
// return, and the caller's array stays untouched; what lasts is what the SOAP client caches.
int VXPartnerMusicStore::RunQuery(VXStoreQuery& query, CMediaInfoArray& /*aResults*/)
{
    VXZezudIriSoap& soap = GetSoap();
    // The service addresses are fetched only while the discovery address is empty; if that fails,
    // there is nothing to ask and the query ends.
    if (soap.GetServiceUrl(MNServiceKind::Discovery).IsEmpty() && !soap.GetWebServiceURLs())
        return 1;
    const bool bPopular = query.sort == kQuerySortPopular;
    MNRecordList list;
    switch (query.type) {
    case kQueryTopTracks: {
        CPropertyObject search;
        search.SetString(u"Genre", query.text);
        // A count of zero or less becomes 250 here, whereas the album query passes its count on
        // unchanged. The query text is used as the genre in both.
        return soap.SearchTracks(&search, list, nullptr, query.maxCount > 0 ? query.maxCount : 250, bPopular, 0, true,
                                 query.cancelWord)
                   ? 0
                   : 1;
    }
    case kQueryAlbums:
        return soap.SearchAlbums(list, query.maxCount, bPopular, query.text, CWString(), CWString(), CWString(), 0,
                                 query.cancelWord, 0x8000, nullptr)
                   ? 0
                   : 1;
    default:
        return 1;
    }
}

int VXPartnerMusicStore::CacheStoreData(const CWString& strZipPath)
{
    CWString strFolder;
    // Old responses stay valid for 12 hours, so without clearing them the package could be built
    // from stale answers. The "Soap Cache/" path must match the one set in GetSoap.
    GetStoreFolder(strFolder, true);
    (void)DeleteFolderTree(strFolder + u"Soap Cache/");
    (void)DeleteFolderTree(strFolder + u"Editorial/");
    CMediaInfoArray aFiles(GetLibrary());
    // The editorial sections (new releases, featured albums and artists) are built from one
    // question for the most popular albums; the two store queries follow.
    const struct {
        int nType;
        // The order is type, then count: the first entry asks for 120 albums, the second for 10
        // tracks, the third for 100 albums, each sorted by popularity. A failed query does not
        // stop the others or the zip.
        int nMax;
    } aQueries[] = {{kQueryAlbums, kEditorialAlbumCount}, {kQueryTopTracks, 10}, {kQueryAlbums, 100}};
    for (const auto& entry : aQueries) {
        VXStoreQuery query;
        query.type = entry.nType;
        query.maxCount = entry.nMax;
        query.sort = kQuerySortPopular;
        (void)RunQuery(query, aFiles);
    }
    return ZipStoreData(*this, strZipPath);
}

int VXPartnerMusicStore::UpdateStoreData(int nLatest, const CWString& strBase)
{
    return ApplyStoreDataDelta(*this, nLatest, strBase);
}

// Registers creators only; a store is built when its creator is called. The translated display
// name is therefore looked up at that moment, not at registration.
void RegisterPartnerMusicStores()
{
    VXStoreManager::SetStoreCreator(u"Calvent Halvora", [](IStoreHost* pHost) {
        return std::make_unique<VXPartnerMusicStore>(pHost, u"Calvent Halvora", u"Calvent Halvora");
    });
    VXStoreManager::SetStoreCreator(u"Orlenta Halvora", [](IStoreHost* pHost) {
        return std::make_unique<VXPartnerMusicStore>(pHost, u"Orlenta Halvora", Translate(u"Orlenta Store"));
    });
    VXStoreManager::SetStoreCreator(u"Merivo", [](IStoreHost* pHost) { return std::make_unique<MerivoStore>(pHost); });
}
