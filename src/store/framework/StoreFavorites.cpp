/*
 * Keeps a store's favorites: tracks, bookmarked pages and recently shown pages in one list of
 * owned entries. New entries come from a shown or bookmarked link, from library records or from
 * dropped paths; each gets its display name first and is dropped when that name is empty. After an
 * addition the list is sorted, cleared of duplicates, trimmed and saved, in that order, because
 * the clearing relies on the sort. Activating an entry plays its track or hands its link to the
 * store host, and the popup window is filled again from the list whenever it is asked for.
 */
#include "store/framework/StoreFavorites.h"

#include <algorithm>
#include <string>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "store/framework/Store.h"
#include "store/framework/StoreFavoritesWnd.h"
#include "system/files/TextFile.h"
#include "system/log/LogScope.h"
#include "system/net/SimpleUrl.h"
#include "system/tools/Translation.h"

namespace {

// The query type FindTrackRecord sends to the store's RunQuery, with the track id as the text.
constexpr int kTrackRecordQuery = 2;
constexpr char16_t kStoreScheme[] = u"vxstore://";

// Query names whose values must never reach the favorites file.
constexpr const char16_t* kSecretQueryParts[] = {u"token", u"ticket", u"session", u"password", u"pwd", u"auth"};

// What counts as a duplicate. Ids are not compared: two tracks with the same name and artist are
// one favorite even when their track ids differ, and so are two artist pages whose names differ
// only in case.
bool SameKindAndName(const VXStoreFavorite& a, const VXStoreFavorite& b)
{
    return a.type == b.type && a.link.kind == b.link.kind && a.name.CompareNoCase(b.name.View()) == 0;
}

// Orders by type, then link kind, then name without regard to case. Recent pages go by time first,
// newest on top, and reach kind and name only when their times are equal. DeduplicateAndTrim
// depends on that newest-first order.
bool FavoriteBefore(const std::unique_ptr<VXStoreFavorite>& a, const std::unique_ptr<VXStoreFavorite>& b)
{
    if (a->type != b->type)
        return a->type < b->type;
    if (a->type == eFavoriteRecent) {
        const int64_t nA = a->timeStamp.ToUnixTime();
        const int64_t nB = b->timeStamp.ToUnixTime();
        if (nA != nB)
            return nA > nB;
    }
    if (a->link.kind != b->link.kind)
        return a->link.kind < b->link.kind;
    return a->name.CompareNoCase(b->name.View()) < 0;
}

// A copy through the link's text form, as the file keeps it.
VXStoreLink CopyLink(const VXStoreLink& link)
{
    CWString strText;
    link.Save(strText);
    VXStoreLink copy;
    copy.Load(strText);
    return copy;
}

} // namespace

// Tracks have no page of their own, so they share one link kind. That lets the sort and the
// duplicate test, which both look at the kind, treat tracks alike and decide by name.
VXStoreFavorite::VXStoreFavorite(int nType) : type(nType)
{
    if (nType == eFavoriteTrack)
        link.kind = kStoreLinkTopTracks;
}

VXStoreFavorites::VXStoreFavorites(VXStore* pStore) : m_pStore(pStore)
{
    (void)Load();
}

// Defined here, where VXStoreFavoritesWnd is a complete type, as destroying the window held by
// m_spWindow requires.
VXStoreFavorites::~VXStoreFavorites() = default;

// The type is tested before the link kind because a track favorite carries the top tracks kind and
// would otherwise be grouped under "Top Tracks". Recent pages likewise form one group whatever
// they link to. A kind without a group gives an empty text.
CWString GetFavoriteGroupName(const VXStoreFavorite& favorite)
{
    if (favorite.type == eFavoriteTrack)
        return Translate(u"Track");
    if (favorite.type == eFavoriteRecent)
        return Translate(u"Recent");
    switch (favorite.link.kind) {
    case kStoreLinkKindGenre:
        return Translate(u"Genre");
    case kStoreLinkKindArtist:
        return Translate(u"Artist");
    case kStoreLinkKindAlbum:
        return Translate(u"Album");
    case kStoreLinkWebPage:
        return Translate(u"Web Page");
    case kStoreLinkTopTracks:
        return Translate(u"Top Tracks");
    case 8:
    case 9:
        return Translate(u"Playlist");
    case 10:
        return Translate(u"Video");
    case kStoreLinkAccount:
        return Translate(u"Account");
    case 12:
        return Translate(u"Editorial");
    default:
        return CWString();
    }
}

// Empty for a page that is not one of these sites; GetDisplayName then adds no prefix.
CWString GetWebSearchSiteName(const VXStoreLink& link)
{
    switch (link.page) {
    case 4:
        return Translate(u"Google");
    case 5:
        return Translate(u"Images");
    case 6:
        return Translate(u"Amazon");
    case 7:
        return Translate(u"Wikipedia");
    case 8:
        return Translate(u"YouTube");
    default:
        return CWString();
    }
}

// Looks for the secret words inside the names of the query, not in the values, and without regard
// to case. A word may be just a part of the name, so "author" matches through "auth". AddLink
// refuses such a link, which keeps it out of memory and out of the file.
bool LinkCarriesSecret(const VXStoreLink& link)
{
    CWString strAddress;
    link.GetWebURL(strAddress);
    if (strAddress.IsEmpty())
        strAddress = link.text;
    const int nQuery = strAddress.Find(u'?');
    if (nQuery < 0)
        return false;
    CWString strQuery = strAddress.MidFrom(nQuery + 1);
    strQuery.MakeLower();
    // For "?a=1&SessionId=5" the first round covers 0 to 3 and tests "a"; the next starts at 4,
    // tests "sessionid" and finds "session" in it.
    for (int nStart = 0; nStart < strQuery.GetLength();) {
        int nEnd = strQuery.Find(u'&', nStart);
        if (nEnd < 0)
            nEnd = strQuery.GetLength();
        int nEquals = strQuery.Find(u'=', nStart);
        // A part without its own "=" finds none or that of a later part. In "flag&x=1" the part
        // ends at 4 but "=" is at 6, so the name is cut at 4 and reads "flag".
        if (nEquals < 0 || nEquals > nEnd)
            nEquals = nEnd;
        const CWString strName = strQuery.Mid(nStart, nEquals - nStart);
        for (const char16_t* pszPart : kSecretQueryParts) {
            if (strName.Find(pszPart) >= 0)
                return true;
        }
        nStart = nEnd + 1;
    }
    return false;
}

// Builds the text a favorite is listed and compared by. For a track without a given record it
// looks the record up, which may change the favorite's fileKey. An empty result tells the callers
// that the favorite cannot be shown and must not be added.
CWString VXStoreFavorites::GetDisplayName(CMediaFile* pRecord, VXStoreFavorite& favorite)
{
    CWString strName;
    const VXStoreLink& link = favorite.link;
    if (favorite.type == eFavoriteTrack) {
        if (!pRecord)
            pRecord = FindTrackRecord(favorite);
        if (!pRecord)
            return CWString();
        // The arguments go by position, name before artist, so a translation has to keep both "%s"
        // in that order.
        strName = CWString::FormatNew(Translate(u"%s by %s").GetString(), pRecord->GetString(u"Name").GetString(),
                                      pRecord->GetString(u"Artist").GetString());
    } else {
        switch (link.kind) {
        case kStoreLinkKindArtist:
            strName = link.artistName;
            break;
        case kStoreLinkKindAlbum:
            strName = CWString::FormatNew(Translate(u"%s by %s").GetString(), link.albumName.GetString(),
                                          link.artistName.GetString());
            break;
        case kStoreLinkWebPage:
            strName = Translate(u"WebPage: ") + link.text;
            break;
        case kStoreLinkKindGenre:
            strName = link.genre;
            break;
        case kStoreLinkTopTracks:
            strName = CWString::FormatNew(Translate(u"Top Tracks for %s").GetString(), link.genre.GetString());
            break;
        default:
            break;
        }
    }
    const CWString strSite = GetWebSearchSiteName(link);
    if (strSite.IsNotEmpty())
        strName = strSite + u": " + strName;
    return strName;
}

void VXStoreFavorites::Sort()
{
    std::stable_sort(m_aFavorites.begin(), m_aFavorites.end(), FavoriteBefore);
}

// Keeps the first of equal entries, so it must run after Sort. Among recent pages the first is the
// newest, so a page visited again moves up. Among the other types the stable sort leaves the older
// entry first, and the one just added is dropped.
void VXStoreFavorites::DeduplicateAndTrim()
{
    std::vector<std::unique_ptr<VXStoreFavorite>> aKept;
    int nRecent = 0;
    for (std::unique_ptr<VXStoreFavorite>& spFavorite : m_aFavorites) {
        const bool bSeen = std::any_of(aKept.begin(), aKept.end(), [&spFavorite](const auto& spKept) {
            return SameKindAndName(*spKept, *spFavorite);
        });
        // The count goes up only for a recent page that is not a duplicate, so repeats do not use
        // up places. Past the limit the oldest pages fall out, since they come last.
        if (bSeen || (spFavorite->type == eFavoriteRecent && ++nRecent > kMaxRecentFavorites))
            continue;
        aKept.push_back(std::move(spFavorite));
    }
    m_aFavorites = std::move(aKept);
}

void VXStoreFavorites::Tidy()
{
    Sort();
    DeduplicateAndTrim();
}

// Returns 0 and leaves the list alone for the home page, a link with a secret or one without a
// display name. A 1 means the link was taken up; Tidy may still have merged it with an equal
// entry, so the list need not have grown.
int VXStoreFavorites::AddLink(const VXStoreLink& link, int nType)
{
    if (link.kind == kStoreLinkHome || LinkCarriesSecret(link))
        return 0;
    auto spFavorite = std::make_unique<VXStoreFavorite>(nType);
    spFavorite->link = CopyLink(link);
    spFavorite->timeStamp = GetLocalTimeAsDate();
    spFavorite->name = GetDisplayName(nullptr, *spFavorite);
    if (spFavorite->name.IsEmpty())
        return 0;
    m_aFavorites.push_back(std::move(spFavorite));
    // The ten-recent rule takes effect in memory at once; the next save writes it.
    Tidy();
    (void)Save();
    return 1;
}

void VXStoreFavorites::OnPageShown(const VXStoreLink& link)
{
    (void)AddRecentPage(link);
}

int VXStoreFavorites::AddRecentPage(const VXStoreLink& link)
{
    // Every page the store view shows comes here: it is the one the first row bookmarks.
    m_currentLink = link;
    // The newest recent page is searched by its full time value. Showing that page again adds
    // nothing, while going from A to B and back to A adds A anew, and Tidy then removes the older
    // A.
    const VXStoreFavorite* pNewest = nullptr;
    for (const auto& spFavorite : m_aFavorites) {
        if (spFavorite->type == eFavoriteRecent &&
            (!pNewest || spFavorite->timeStamp.GetValue() > pNewest->timeStamp.GetValue()))
            pNewest = spFavorite.get();
    }
    if (pNewest && pNewest->link == link)
        return 0;
    return AddLink(link, eFavoriteRecent);
}

namespace {

// A query value with its escapes read as UTF-8, as the program writes them (others as
// Windows-1252 bytes).
CWString DecodedQueryValue(const CSimpleUrl& url, const char16_t* pszName)
{
    CWString strValue = url.GetQueryValue(pszName, true);
    std::string strBytes;
    for (char16_t ch : strValue.View()) {
        // A character above 0xFF cannot be a single byte, so the value already holds real text and
        // is returned as it is.
        if (ch > 0xFF)
            return strValue;
        // Each character stands for one byte: "%C3%A9" arrives as U+00C3 and U+00A9, and the two
        // bytes read as UTF-8 give "é".
        strBytes += static_cast<char>(ch);
    }
    return DecodeTextFileBytes(reinterpret_cast<const unsigned char*>(strBytes.data()), strBytes.size());
}

// A favorite page from a saved store link's address ("vxstore://...?type=albumlink&...").
std::unique_ptr<VXStoreFavorite> MakeLinkFavorite(VXStore* pStore, const CWString& strAddress)
{
    CParsedURL url(strAddress);
    CWString strType = url.GetQueryValue(u"type", false);
    strType.MakeLower();
    // Album and artist links are the ones that can be rebuilt from an address; any other type
    // gives null, and the callers skip it. The name stays empty here, as the callers set it.
    if (strType != u"albumlink" && strType != u"artistlink")
        return nullptr;
    auto spFavorite = std::make_unique<VXStoreFavorite>(eFavoritePage);
    spFavorite->timeStamp = GetLocalTimeAsDate();
    const CWString strArtistName = DecodedQueryValue(url, u"artist_name");
    const CWString strArtistId = DecodedQueryValue(url, u"artist_id");
    if (strType == u"albumlink")
        (void)MakeAlbumLink(spFavorite->link, pStore, strArtistName, strArtistId, DecodedQueryValue(url, u"album_name"),
                            url.GetQueryValue(u"album_id", false));
    else
        (void)MakeArtistLink(spFavorite->link, pStore, strArtistName, strArtistId);
    return spFavorite;
}

} // namespace

int VXStoreFavorites::AddFiles(const CMediaInfoArray& files)
{
    size_t nBefore = m_aFavorites.size();
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pRecord = files.GetFileAt(i);
        if (!pRecord)
            continue;
        std::unique_ptr<VXStoreFavorite> spFavorite;
        const CWString strTrackId = pRecord->GetString(kStoreFieldTrackId);
        const CWString strFilename = pRecord->GetString(u"Filename");
        // A track id wins over the address in the file name. The record's key is kept as well, so
        // that opening the favorite later need not ask the store.
        if (strTrackId.IsNotEmpty()) {
            spFavorite = std::make_unique<VXStoreFavorite>(eFavoriteTrack);
            spFavorite->timeStamp = GetLocalTimeAsDate();
            spFavorite->trackId = strTrackId;
            spFavorite->fileKey = pRecord->GetKey();
        } else if (strFilename.FindNoCase(kStoreScheme) >= 0) {
            spFavorite = MakeLinkFavorite(m_pStore, strFilename);
        }
        if (!spFavorite)
            continue;
        spFavorite->name = GetDisplayName(spFavorite->type == eFavoriteTrack ? pRecord : nullptr, *spFavorite);
        if (spFavorite->name.IsNotEmpty())
            m_aFavorites.push_back(std::move(spFavorite));
    }
    // Compared before Tidy, which can shrink the list again when a new entry is a duplicate.
    if (m_aFavorites.size() == nBefore)
        return 0;
    Tidy();
    (void)Save();
    return 1;
}

// Paths the library knows are collected as records for AddFiles; the others are tried as store
// link addresses. Without a library no path can be a record, but links still work.
int VXStoreFavorites::AddPaths(const CWStringArray& astrPaths)
{
    HVDB* pLibrary = m_pStore ? m_pStore->GetLibrary() : nullptr;
    CMediaInfoArray files(pLibrary);
    size_t nLinks = 0;
    for (int i = 0; i < astrPaths.GetCount(); ++i) {
        const CWString& strPath = astrPaths[i];
        CMediaFile* pRecord = pLibrary ? pLibrary->GetMFDB()->FindFile(strPath, kSavedInLibrary) : nullptr;
        if (pRecord) {
            files.Append(pRecord->GetKey());
        } else if (strPath.FindNoCase(kStoreScheme) >= 0) {
            if (auto spFavorite = MakeLinkFavorite(m_pStore, strPath)) {
                spFavorite->name = GetDisplayName(nullptr, *spFavorite);
                if (spFavorite->name.IsNotEmpty()) {
                    m_aFavorites.push_back(std::move(spFavorite));
                    ++nLinks;
                }
            }
        }
    }
    // The links are already in the list, so when AddFiles takes a record its Tidy and Save cover
    // them too. When it takes none it does neither, and the links need their own below.
    if (AddFiles(files))
        return 1;
    if (nLinks == 0)
        return 0;
    Tidy();
    (void)Save();
    return 1;
}

// Compares addresses only, so null or an unknown pointer just gives false. On true the favorite is
// destroyed and pFavorite must not be used again. The list is not saved here.
bool VXStoreFavorites::Remove(const VXStoreFavorite* pFavorite)
{
    const auto itEnd = std::remove_if(m_aFavorites.begin(), m_aFavorites.end(),
                                      [pFavorite](const auto& spFavorite) { return spFavorite.get() == pFavorite; });
    const bool bFound = itEnd != m_aFavorites.end();
    m_aFavorites.erase(itEnd, m_aFavorites.end());
    return bFound;
}

// Tries the remembered key first and asks the store by track id only when the library no longer
// has that record. The key found is remembered for the next call; -1 means none is known.
CMediaFile* VXStoreFavorites::FindTrackRecord(VXStoreFavorite& favorite)
{
    if (favorite.type != eFavoriteTrack)
        return nullptr;
    HVDB* pLibrary = m_pStore ? m_pStore->GetLibrary() : nullptr;
    if (!pLibrary)
        return nullptr;
    if (favorite.fileKey != -1) {
        if (CMediaFile* pRecord = pLibrary->GetFileMap()->GetFile(favorite.fileKey))
            return pRecord;
    }
    favorite.fileKey = -1;
    if (favorite.trackId.IsEmpty())
        return nullptr;
    VXStoreQuery query;
    query.type = kTrackRecordQuery;
    query.text = favorite.trackId;
    // The store cannot be null here, because the library above came from it.
    CMediaInfoArray results(pLibrary);
    (void)m_pStore->RunQuery(query, results);
    if (results.GetCount() < 1)
        return nullptr;
    favorite.fileKey = results.GetKeyAt(0);
    return results.GetFileAt(0);
}

// False only for null; true means the entry was handled, even when a track has no record to play
// or there is no host to open the link.
bool VXStoreFavorites::Activate(VXStoreFavorite* pFavorite)
{
    if (!pFavorite)
        return false;
    if (pFavorite->type == eFavoriteAddRow) {
        // The add row bookmarks the page last shown, which AddRecentPage remembers even for pages
        // it does not list. On the home page AddLink refuses, and nothing is added.
        const int nAdded = AddLink(m_currentLink, eFavoritePage);
        LogLine(eLogStore, u"VXStoreFavorites", u"Add to Favorites: %s", nAdded ? u"added" : u"nothing to add");
        if (m_spWindow)
            m_spWindow->Fill();
        return true;
    }
    LogLine(eLogStore, u"VXStoreFavorites", u"Opening %s", pFavorite->name.GetString());
    if (pFavorite->type == eFavoriteTrack) {
        CMediaFile* pRecord = FindTrackRecord(*pFavorite);
        CPlayerZone* pZone = pRecord ? GetPlayerZone(-1) : nullptr;
        if (pZone) {
            CPlayRequest request(CMediaInfoArray::ConstructFromFile(pRecord), kInsertReplace);
            pZone->PlayFiles(request);
        }
        return true;
    }
    IStoreHost* pHost = m_pStore ? m_pStore->GetHost() : nullptr;
    if (pHost)
        (void)pHost->OpenStoreLink(m_pStore, pFavorite->link);
    return true;
}

VXStoreFavoritesWnd* VXStoreFavorites::GetWindow()
{
    // The window is kept only once its popup exists, so after a failure the next call tries again.
    // It refers back to this object and must not outlive it.
    if (!m_spWindow) {
        auto spWindow = std::make_unique<VXStoreFavoritesWnd>(*this);
        if (!spWindow->CreatePopup())
            return nullptr;
        m_spWindow = std::move(spWindow);
    }
    m_spWindow->Fill();
    return m_spWindow.get();
}
