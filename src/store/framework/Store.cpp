/*
 * Supplies what stores have in common: settings, folders, the local catalog database, the service
 * list, links, favourites and the account menu. GetStoreFolder is the root of the file paths:
 * PrepareStoreData refreshes the working copy there, and GetStoreDatabase later loads its Library
 * folder, so the refresh belongs before the database is first created. Links, favourites and menu
 * commands are turned into the plain values that callers work with and back again. Many failures
 * are only logged or leave an empty result, so a store goes on without an icon, an update or a
 * service list.
 */
#include "store/framework/Store.h"

#include <filesystem>
#include <system_error>

#include "core/Encoding.h"
#include "core/NumberText.h"
#include "core/Stopwatch.h"
#include "core/TextCleanup.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "store/framework/StoreFavorites.h"
#include "store/framework/StoreFavoritesWnd.h"
#include "store/framework/StoreLink.h"
#include "store/soap/SoapCache.h"
#include "system/archive/Unzip.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/folders/Folders.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/net/HttpRequest.h"
#include "system/net/SimpleUrl.h"
#include "system/settings/Preferences.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/SmallIcons.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr int kProductTextStoreDataUpdate = 47;

// Works on a copy, because EscapeHtmlEntities changes its argument.
CWString XmlEscaped(const CWString& strText)
{
    CWString strEscaped = strText;
    EscapeHtmlEntities(strEscaped);
    return strEscaped;
}

// Needs an address that cracks, has a host and uses HTTP or HTTPS; PrepareStoreData downloads
// nothing else.
bool IsWebAddress(const CWString& strUrl)
{
    const CCrackedUrl url(strUrl);
    return !url.m_bFailed && url.m_strHost.IsNotEmpty() &&
           (url.m_nScheme == eInternetSchemeHttp || url.m_nScheme == eInternetSchemeHttps);
}

constexpr int kSoapCacheMaxAgeSeconds = 43200;

} // namespace

VXStore::VXStore(IStoreHost* pHost, const CWString& strName) : m_pHost(pHost)
{
    SetString(u"VXStore: StoreName", strName);
    SetString(u"VXStore: Display Name", strName);
    SetString(u"VXStore: Small Icon Key", u"DownloadManager");
    SetString(u"VXStore: Tooltip", Translate(u"Enter the ") + strName + Translate(u" store."));
    SetString(u"VXStore: Download Basepath", GetMyMusicFolder() + strName + u"/");
    SetInt(u"VXStore: Show Panes", 0);
}

VXStore::~VXStore()
{
    // The database goes first, while the rest of the store still exists.
    m_spStoreDatabase.reset();
    // Answers older than half a day are of no use to the next run.
    CWString strFolder;
    // In a destructor the derived part is already gone, so the call names this class's version
    // outright.
    VXStore::GetStoreFolder(strFolder, true);
    PurgeSoapCache(CSoapCache(strFolder + u"Soap Cache/", kSoapCacheMaxAgeSeconds));
}

// The list may be null when only the answer counts: the artist player passes none and a mask of 4
// to keep the tracks with a matching asset. No file means no assets.
bool VXStore::GetAvailableAssets(CMediaFile* pFile, VXStoreAssetList* pList, uint64_t nMask)
{
    if (!pFile)
        return false;
    return ParseAvailableAssets(pList, pFile->GetString(kStoreFieldAvailableAssets), nMask);
}

bool VXStore::IsOwnFile(CMediaFile* pFile)
{
    return pFile && pFile->GetString(kStoreFieldStoreName).CompareNoCase(GetStoreName()) == 0;
}

// The result ends in a slash, and callers append file and folder names to it directly. A store
// named X gives "Stores/X/" below the shared data folder, or below "Data/" in the install folder.
void VXStore::GetStoreFolder(CWString& strOut, bool bData)
{
    // What ships lies with the program's other data; the working copy in the user's data folder.
    const CWString strBase = bData ? GetSharedDataFolder() : GetInstallFolder() + u"Data/";
    strOut = strBase + u"Stores/" + GetStoreName() + u"/";
}

void VXStore::UseShippedSmallIcon()
{
    CWString strFolder;
    GetStoreFolder(strFolder, false);
    // The store's name in the key keeps the icons of several stores apart. Both settings are made
    // before the registration, and a failed one is only logged.
    const CWString strKey = CWString::FormatNew(u"Store Icon: %s", GetStoreName());
    SetString(u"VXStore: Small Icon Key", strKey);
    SetString(u"VXStore: Small Icon Name", strFolder + u"SmallIcon.png");
    if (GetSmallIconHelper().RegisterIconFile(strKey, strFolder + u"SmallIcon.png") < 0)
        LogLine(eLogStore, u"VXStore::UseShippedSmallIcon", u"No small icon for %s", GetStoreName());
}

void VXStore::GetWebPagePath(CWString& strOut, const CWString& strPage)
{
    CWString strFolder;
    GetStoreFolder(strFolder, true);
    strOut = strFolder + u"Webpages/" + strPage + u".html";
}

bool VXStore::GetStorePlaylists(std::map<CWString, CWString>& mapOut)
{
    mapOut = m_mapStorePlaylists;
    return !mapOut.empty();
}

void VXStore::AddStorePlaylist(const CWString& strName, const CWString& strSearch)
{
    m_mapStorePlaylists[strName] = strSearch;
}

void VXStore::CreateStorePlaylists()
{
    HVDB* pLibrary = GetLibrary();
    CPlaylistsExDB* pPlaylists = pLibrary ? pLibrary->GetPLDB() : nullptr;
    if (!pPlaylists)
        return;
    for (const auto& [strName, strSearch] : m_mapStorePlaylists) {
        const CWString strPath = GetStoreName() + u"\\" + strName;
        // An existing smartlist is reused, so calling this again adds no second one. A failed
        // creation gives id 0, and that playlist is skipped.
        CRefPtr<CPlaylistEx> spSmartlist = pPlaylists->GetPlaylistByPath(strPath);
        if (!spSmartlist) {
            const int nId = pPlaylists->CreatePlaylistByPath(strPath, PLAYLIST_KIND_SMARTLIST, 1, true, true,
                                                             CRefPtr<CPlaylistEx>(), 0, true);
            spSmartlist = nId ? pPlaylists->GetPlaylistByID(nId) : CRefPtr<CPlaylistEx>();
        }
        if (spSmartlist) {
            // Written to found and new smartlists alike: a changed definition reaches the old
            // list, and a search edited there by hand is replaced.
            spSmartlist->SetProperty(u"Search", strSearch);
            pPlaylists->SetChanged();
        }
    }
}

void VXStore::GetLibraryFiles(CMediaInfoArray& aFiles)
{
    HVDB* pLibrary = GetLibrary();
    // Files that already belong to the library need no copy.
    if (!pLibrary || aFiles.GetDatabase() == pLibrary)
        return;
    CMediaInfoArray library(pLibrary);
    FindOrCopyInLibrary(aFiles, library);
    // The current position is an index, so it carries over only when no entry was lost or added;
    // otherwise it could point at another file.
    if (library.GetCount() == aFiles.GetCount())
        library.SetCurrent(aFiles.GetCurrent());
    aFiles = library;
}

void VXStore::OnStoreEvent(int nCode, intptr_t, intptr_t, intptr_t, const CWString&, const CWString&)
{
    // The loaded pages hold records of the library being let go.
    if (nCode == kStoreEventToolsStopped && GetPageState())
        GetPageState()->Clear();
}

void VXStore::GetSearchFields(CWStringArray& astrNames, CWStringArray& astrDisplayNames)
{
    astrNames.RemoveAll();
    astrDisplayNames.RemoveAll();
}

HVDB* VXStore::GetLibrary()
{
    return GetHVDB();
}

// Without bCreate this only reports what exists, possibly null. The lock is held through creation
// and loading, so a second caller waits and gets the same database.
HVDB* VXStore::GetStoreDatabase(bool bCreate)
{
    std::lock_guard lock(m_lock);
    if (m_spStoreDatabase || !bCreate)
        return m_spStoreDatabase.get();
    CLogScope scope(eLogStore, u"VXStore::GetStoreDatabase");
    CStopwatch stopwatch;
    CWString strFolder;
    GetStoreFolder(strFolder, true);
    m_spStoreDatabase = std::make_unique<HVDB>(GetStoreName(), strFolder + u"Library/");
    // The pointer is set before loading, and OnStoreDatabaseLoaded runs with m_lock still held.
    // The result of Load is not looked at, so an override cannot count on records being there. A
    // store without a database of its own still gets an empty one.
    if (HasStoreDatabase()) {
        (void)m_spStoreDatabase->Load();
        OnStoreDatabaseLoaded();
    }
    stopwatch.TraceElapsed(u"Create store database: ");
    return m_spStoreDatabase.get();
}

CWString VXStore::UnreachableNoticeAt(const CWString& strAddress) const
{
    if (strAddress.IsEmpty())
        return CWString::FormatNew(Translate(u"%s cannot be reached: no address of its service is set.").GetString(),
                                   GetStoreName().GetString());
    return CWString::FormatNew(Translate(u"%s cannot be reached at %s.").GetString(), GetStoreName().GetString(),
                               strAddress.GetString());
}

// The names come in the map's order, not in that of the XML.
void VXStore::GetServiceNames(CWStringArray& astrOut) const
{
    astrOut.RemoveAll();
    for (const auto& entry : m_mapServices)
        astrOut.Add(entry.second.name);
}

bool VXStore::GetService(const CWString& strName, VXStoreService& service) const
{
    auto it = m_mapServices.find(strName);
    if (it == m_mapServices.end())
        return false;
    service = it->second;
    return true;
}

void VXStore::LoadServiceList()
{
    // Emptied before anything is read, so missing or unreadable XML leaves no services rather than
    // the old ones.
    m_mapServices.clear();
    m_strCurrentService.Empty();
    CWString strXml;
    GetServiceListXml(strXml);
    CXmlDocument document;
    if (strXml.IsEmpty() || !document.Parse(strXml))
        return;
    const CXmlElementView root = document.GetRootView();
    if (!root || !root.NameIs("HVSS"))
        return;
    for (CXmlElementView item = root.FirstChild("Item"); item; item = item.NextSibling("Item")) {
        VXStoreService service;
        service.name = item.FirstChild("Name").GetData();
        service.url = item.FirstChild("URL").GetData();
        service.instructions = item.FirstChild("Instructions").GetData();
        service.type = static_cast<int>(TextToInt64(item.FirstChild("Type").GetData()));
        // The first service with a name becomes the current one. For items B and A that is B,
        // although the map lists A first.
        if (m_strCurrentService.IsEmpty())
            m_strCurrentService = service.name;
        // A repeated name replaces the earlier entry, so the last one in the XML counts.
        m_mapServices[service.name] = service;
    }
}

// Appends one item with the element names LoadServiceList reads; the caller has to put the HVSS
// root around the items. The texts are escaped because an ampersand in an address would otherwise
// make the document unreadable.
void VXStore::WriteServiceItem(CWString& strXml, const CWString& strName, int nType, const CWString& strUrl,
                               const CWString& strInstructions)
{
    strXml += u"<Item><Name>" + XmlEscaped(strName) + u"</Name><Type>" + CWString::FormatNew(u"%d", nType) +
              u"</Type><URL>" + XmlEscaped(strUrl) + u"</URL><Instructions>" + XmlEscaped(strInstructions) +
              u"</Instructions></Item>";
}

// Returns 1 on each path: a failed copy or update is no reason to stop the start-up, and the data
// already in place stays in use.
int VXStore::PrepareStoreData()
{
    CLogScope scope(eLogStore, u"VXStore::PrepareStoreData");
    CWString strInstall;
    CWString strData;
    GetStoreFolder(strInstall, false);
    GetStoreFolder(strData, true);
    // Both folders count: if either is missing, both are set up anew from the shipped ones.
    const bool bHaveData = FolderExists(strData + u"Library/") && FolderExists(strData + u"Webpages/");
    if (IsFirstRunAfterInstall() || !bHaveData) {
        // The old tree is deleted first, so files that are no longer shipped do not linger among
        // the new ones. Whatever the working copy had gathered in these two folders is lost with
        // it. A folder that is not shipped is passed over without a log line.
        for (const char16_t* pszFolder : {u"Library/", u"Webpages/"}) {
            (void)DeleteFolderTree(strData + pszFolder);
            if (FolderExists(strInstall + pszFolder) && !CopyFolderTree(strInstall + pszFolder, strData + pszFolder))
                scope.Log(u"The shipped %s could not be copied", CWString(pszFolder).GetString());
        }
    }
    // The editorial playlists come again with the update; sections built from them stay.
    if (IStorePageState* pEditorial = GetEditorialState())
        pEditorial->Clear();
    else
        (void)DeleteFolderTree(strData + kEditorialFolder);
    CWString strUrl = GetProductString(kProductTextStoreDataUpdate);
    // The store's name is added only to an address that already has a query: "?a=1" becomes
    // "?a=1&service=X". An address without a question mark is used as it is.
    if (strUrl.Find(u'?', 1) > 0)
        strUrl += u"&service=" + UrlEncodeUtf8(GetStoreName());
    if (strUrl.IsEmpty())
        return 1;
    if (!IsWebAddress(strUrl)) {
        scope.Log(u"The store-data update is no web address");
        return 1;
    }
    CHttpRequest request;
    const CWString strFile = request.DownloadToTempFile(strUrl);
    if (strFile.IsEmpty())
        return 1;
    // Unpacks over the working copy, so files the archive does not hold stay as they are.
    if (!UnzipFile(strFile, strData, eUnzipOverwrite))
        scope.Log(u"The store-data update was refused: it does not unpack inside the store folder");
    // The temporary file goes whether or not it was unpacked. The form with an error code does not
    // throw when the file cannot be removed.
    std::error_code error;
    std::filesystem::remove(strFile.ToUtf8(), error);
    return 1;
}

// ---- CStore

bool VXStore::ResolveLink(int nKind, const CWString& strId, const CWString& strName, const CWString& strId2,
                          const CWString& strName2, CWString& strLink)
{
    VXStoreLink link;
    bool bKnown = false;
    switch (nKind) {
    // An album needs both pairs, and the second pair is passed ahead of the first. The other kinds
    // leave the second pair unused.
    case kStoreLinkAlbum:
        bKnown = MakeAlbumLink(link, this, strName2, strId2, strName, strId) != 0;
        break;
    case kStoreLinkArtist:
        bKnown = MakeArtistLink(link, this, strName, strId) != 0;
        break;
    case kStoreLinkGenre:
        bKnown = MakeGenreLink(this, link, strName, strId) != 0;
        break;
    default:
        return false;
    }
    if (!bKnown)
        return false;
    // strLink is written only for a known link; when the method returns false the caller's text is
    // unchanged.
    link.Save(strLink);
    return true;
}

void VXStore::OpenStoreLink(const CWString& strLink)
{
    VXStoreLink link(1, 0, CWString());
    link.Load(strLink);
    if (m_pHost)
        (void)m_pHost->OpenStoreLink(this, link);
}

VXStoreFavorites* VXStore::GetFavorites()
{
    if (!m_spFavorites)
        m_spFavorites = std::make_unique<VXStoreFavorites>(this);
    return m_spFavorites.get();
}

void VXStore::GetFavorites(std::vector<SStoreFavorite>& aFavorites, CWString& strButtonText)
{
    aFavorites.clear();
    GetDisplayName(strButtonText);
    if (strButtonText.IsEmpty())
        strButtonText = GetStoreName();
    VXStoreFavorites* pFavorites = GetFavorites();
    // Sorting has to come before the numbering, because a marker is the place in the sorted list
    // plus 1.
    pFavorites->Sort();
    const auto& aAll = pFavorites->GetFavorites();
    for (size_t i = 0; i < aAll.size(); ++i) {
        // An empty entry separates two groups and uses up no marker: for groups G, G, H the result
        // is 1, 2, the separator, 3.
        if (i > 0 && GetFavoriteGroupName(*aAll[i]) != GetFavoriteGroupName(*aAll[i - 1]))
            aFavorites.push_back(SStoreFavorite{});
        aFavorites.push_back(SStoreFavorite{aAll[i]->name, static_cast<int>(i) + 1});
    }
}

void VXStore::OpenFavorite(const SStoreFavorite& favorite)
{
    const auto& aAll = GetFavorites()->GetFavorites();
    // Markers count from 1, so 0 is no favourite; the test for a positive marker comes before the
    // index is used. The name is compared as well, because the list may have changed since the
    // menu was filled, and a marker that now means another favourite opens nothing.
    const size_t nIndex = static_cast<size_t>(favorite.nMarker - 1);
    if (favorite.nMarker > 0 && nIndex < aAll.size() && aAll[nIndex]->name == favorite.strName)
        (void)GetFavorites()->Activate(aAll[nIndex].get());
}

bool VXStore::GetAccountMenu(CWString& strTitle, std::vector<SStoreAccountItem>& aItems)
{
    aItems.clear();
    std::vector<VXStoreMenuItem> aMenu;
    // False from the store and a menu without items both mean that there is no account menu to
    // show.
    if (!FillAccountMenu(strTitle, aMenu))
        return false;
    for (const VXStoreMenuItem& item : aMenu)
        aItems.push_back(SStoreAccountItem{item.command, item.text, item.flags != 0});
    return !aItems.empty();
}

// The item is rebuilt from the command alone, with an empty text and flags of 1, so
// HandleAccountCommand can go only by the command number.
int VXStore::RunAccountCommand(int nCommand)
{
    return HandleAccountCommand(VXStoreMenuItem(nCommand, CWString(), 1));
}

void VXStore::ShowFavorites(const RECT& rcScreen)
{
    if (VXStoreFavoritesWnd* pWindow = GetFavorites()->GetWindow())
        pWindow->ShowBelow(rcScreen);
}

void VXStore::AddFavorites(const CWStringArray& astrFiles)
{
    (void)GetFavorites()->AddPaths(astrFiles);
}
