// The catalog calls: searches, metadata by id, paging and random windows, and the purchase
// history, whose records get their catalog facts by the same metadata calls. The answers' items
// go to the store's records through IMNRecords.

#include <algorithm>
#include <cstdlib>

#include "core/DateTime.h"
#include "store/music/MNAssetCodes.h"
#include "store/music/MNRequest.h"
#include "store/music/ZezudIriSoap.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"

namespace {

// The same field names serve as query keys in the searches and as record fields in the metadata
// calls, so a rename here must hold for both the query objects and the stored records.
constexpr char16_t kTrackIdField[] = u"Store Field: Track ID";
constexpr char16_t kAlbumIdField[] = u"Store Field: Album ID";
constexpr char16_t kArtistIdField[] = u"Store Field: Artist ID";
// Passed only by the purchase history request. The catalog calls go through PostCatalog, which
// passes no timeout.
constexpr int kHistoryTimeoutMs = 10000;

// Writes one element with the text "true" per name into whichever element is open, so the caller
// must have entered the right parent first.
void AddTrue(CMNRequest& request, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* pszName : names)
        request.Add(pszName, u"true");
}

// Writes into the element the caller has open: tns:expectedFields for the track calls,
// tns:trackFields for a playlist's tracks. The nested tns:albumFields is closed again here, so the
// caller still leaves just its own element.
void AddTrackFieldFlags(CMNRequest& request)
{
    AddTrue(request,
            {u"tns:hasGenre", u"tns:hasDiscNumber", u"tns:hasTrackNumber", u"tns:hasDuration", u"tns:hasReleaseDate",
             u"tns:hasAssetInfo", u"tns:hasMatchingVideoMnetId", u"tns:hasCopyright", u"tns:hasPerformers"});
    request.Enter(u"tns:albumFields");
    AddTrue(request, {u"tns:hasArtists", u"tns:hasTitle", u"tns:hasGenre", u"tns:hasReleaseDate", u"tns:hasAssetInfo"});
    request.Leave();
}

// The field set for album searches. GetAlbumMetadata asks for its own, shorter set instead.
void AddAlbumFieldFlags(CMNRequest& request)
{
    AddTrue(request,
            {u"tns:hasTitle", u"tns:hasGenre", u"tns:hasArtists", u"tns:hasNumberOfTracks", u"tns:hasAllowExplicit",
             u"tns:hasReleaseDate", u"tns:hasRanking", u"tns:hasNewAlbum", u"tns:hasAssetInfo"});
}

void AddPlaylistFieldFlags(CMNRequest& request)
{
    AddTrue(request,
            {u"tns:hasName", u"tns:hasDescription", u"tns:hasGenre", u"tns:hasComment", u"tns:hasAllowExplicit",
             u"tns:hasLastUpdatedDate", u"tns:hasCreationDate", u"tns:hasPlaylistType", u"tns:hasTrackCount"});
}

// Shared by the video search, the video metadata call and the purchase history, so a flag added
// here changes the requests of all three.
void AddVideoFieldFlags(CMNRequest& request)
{
    AddTrue(request, {u"tns:hasPerformers", u"tns:hasTitle", u"tns:hasGenre", u"tns:hasReleaseDate", u"tns:hasRanking",
                      u"tns:hasParentalGuideline", u"tns:hasParentalContentLabel", u"tns:hasMatchingTrackMnetId",
                      u"tns:hasDuration", u"tns:hasAssetInfo", u"tns:hasLabel"});
}

// A filter is sent only when it has a value.
void AddFilter(CMNRequest& request, const char16_t* pszName, const CWString& strValue)
{
    if (strValue.IsNotEmpty())
        request.Add(pszName, strValue);
}

// A null query reads as empty strings, which AddFilter then drops. That is how SearchMusicVideo
// can take a null query and send a search without filters.
CWString QueryValue(const CPropertyObject* pQuery, const char16_t* pszField)
{
    return pQuery ? pQuery->GetString(pszField) : CWString();
}

// "tns:query" opened with its three common elements; the caller adds the filters and leaves.
void BeginQuery(CMNRequest& request, const CWString& strRetailerId, bool bAllowExplicit)
{
    request.Enter(u"tns:query")
        .Add(u"tns:assetGroupCode", u"MUSICNET_GENERIC")
        .Add(u"tns:retailerId", strRetailerId)
        .Add(u"tns:allowExplicit", bAllowExplicit ? u"true" : u"false");
}

// Closes what BeginQuery opened: the first Leave ends tns:expectedFields, the last one ends
// tns:query. The filters must therefore be added between the two calls. pfnFields is a plain
// function pointer, so a lambda given for it must not capture anything.
void EndQuery(CMNRequest& request, void (*pfnFields)(CMNRequest&), const char16_t* pszOrderBy, int nOffset, int nMax)
{
    request.Enter(u"tns:expectedFields");
    pfnFields(request);
    request.Leave();
    // A null order leaves the element out altogether; SearchPlaylists uses this.
    if (pszOrderBy)
        request.Add(u"tns:orderBy", pszOrderBy);
    request.AddInt(u"tns:offset", nOffset).AddInt(u"tns:maxResults", nMax);
    request.Leave();
}

// The C library's rule: leading digits, 0 for none.
int LeadingNumber(const CWString& strText)
{
    return std::atoi(strText.ToUtf8().c_str());
}

// A null flag means that the call cannot be cancelled; a value other than 0 means stop.
bool IsCancelled(const std::atomic<int>* pCancel)
{
    return pCancel && pCancel->load(std::memory_order_acquire) != 0;
}

} // namespace

// Seeding with the same number makes the sequence of random starts repeatable. It takes the same
// lock as RandomStart because a draw also changes the generator's state.
void VXZezudIriSoap::SeedRandom(unsigned nSeed)
{
    const std::lock_guard lock(m_randomLock);
    m_random.seed(nSeed);
}

// Both ends are possible results: RandomStart(38) gives 0 to 38. A negative nMax is raised to 0,
// because the distribution requires its lower bound not to exceed its upper one.
int VXZezudIriSoap::RandomStart(int nMax)
{
    const std::lock_guard lock(m_randomLock);
    return std::uniform_int_distribution<int>(0, std::max(0, nMax))(m_random);
}

// Sends a catalog request without credentials, through the response cache. On success the document
// is left standing inside "out", which is where MapContainer and the metadata calls expect to find
// their container by name. On failure it returns 0 and does not write pTotal, so a caller that
// needs a defined total must set one beforehand.
int VXZezudIriSoap::PostCatalog(const CMNRequest& request, CSoapMessage& response, const std::atomic<int>* pCancel,
                                int* pTotal)
{
    if (PostRequest(request, GetServiceUrl(MNServiceKind::Discovery), response, ESoapCredentials::None, &m_cache,
                    pCancel) != 1)
        return 0;
    CXmlDocument& document = response.Document();
    if (!document.EnterElement() || !MNEnterPath(document, {u"out"}))
        return 0;
    // The total is a child of "out", beside the container of items, so it is read here, before a
    // caller enters that container.
    if (pTotal)
        *pTotal = LeadingNumber(MNChildText(document, u"totalResults"));
    return 1;
}

// Expects the document to be inside the item already, with the item's own view passed along for
// reading the id. A record found by its id may have existed before this call, so a failed mapping
// only returns 0 and does not remove it, unlike the records MapContainer creates itself.
MNRecordKey VXZezudIriSoap::FindOrCreateItemRecord(CXmlDocument& document, const CXmlElementView& item, bool bVideo)
{
    if (!m_pRecords)
        return 0;
    const MNRecordKey nKey = m_pRecords->FindOrCreateByTrackId(SoapChildByLocalName(item, "mnetId").GetData());
    if (nKey == 0)
        return 0;
    // Puts the cursor back at the start of the item's children, so that MapItem reads the item
    // from its beginning.
    document.RewindLevel();
    return m_pRecords->MapItem(bVideo ? EMNItemKind::Video : EMNItemKind::Track, document, nKey, nullptr) ? nKey : 0;
}

// Walks the items of one container under the current element and appends the key of each mapped
// record to the list. The result counts the items entered, not the keys added, so the two differ
// when a mapping fails; callers choose which of the two they test. nRecordFlags applies only to
// kinds other than tracks and videos, whose records come from the lookup by id. A negative
// nMaxItems means no limit.
int VXZezudIriSoap::MapContainer(CXmlDocument& document, const CWString& strContainer, EMNItemKind eKind,
                                 int nRecordFlags, MNRecordList& list, int nMaxItems, bool bWholeItemName)
{
    if (!m_pRecords || !MNEnterPath(document, {strContainer.GetString()}))
        return 0;
    int nItems = 0;
    document.RewindLevel();
    while ((nMaxItems < 0 || nItems < nMaxItems) && document.FindElement()) {
        const CXmlElementView item = document.GetCurrentView();
        // With bWholeItemName the name must be exactly "item", so "tns:item" is passed over;
        // without it the prefix is cut off first and both match.
        const std::string_view svName = bWholeItemName ? item.GetNameUtf8() : SoapLocalNameUtf8(item.GetNameUtf8());
        if (svName != "item" || !document.EnterElement())
            continue;
        // Counted before the mapping, so an item that yields no record still uses up one of
        // nMaxItems and still shows in the result.
        ++nItems;
        MNRecordKey nKey = 0;
        if (eKind == EMNItemKind::Track || eKind == EMNItemKind::Video) {
            nKey = FindOrCreateItemRecord(document, item, eKind == EMNItemKind::Video);
        } else {
            // These kinds get a new record each time. MapItem needs a key to write to, so the
            // record is made first and removed again if the mapping fails; otherwise an unlisted
            // record would stay in the store.
            nKey = m_pRecords->CreateRecord(nRecordFlags);
            if (nKey != 0 && !m_pRecords->MapItem(eKind, document, nKey, nullptr)) {
                m_pRecords->RemoveRecord(nKey);
                nKey = 0;
            }
        }
        // Keys are appended as they come, without a check for repeats: two items that resolve to
        // the same record put its key in the list twice.
        if (nKey != 0)
            list.push_back(nKey);
        document.LeaveElement();
    }
    // Leaves the container, so the document is back at the level where the caller had it.
    document.LeaveElement();
    return nItems;
}

// Returns 1 only when this call added at least nMax records, which tells a paging caller that more
// may follow. A short page returns 0 just as a failure does: with nMax 25 and 24 tracks found, the
// list holds the 24 and the result is 0. Callers that want to know whether something was found
// must look at the list.
int VXZezudIriSoap::SearchTracks(CPropertyObject* pQuery, MNRecordList& list, int* pTotal, int nMax, bool bPopular,
                                 int nOffset, bool bClear, const std::atomic<int>* pCancel)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::SearchTracks");
    if (pTotal)
        *pTotal = 0;
    if (!pQuery)
        return 0;
    // Comes after the null check, so a call without a query leaves the list as it was.
    if (bClear)
        list.clear();
    CMNRequest request = DiscoveryRequest(bPopular ? u"tns:SearchPopularTracks" : u"tns:SearchTracks");
    BeginQuery(request, m_config.m_strRetailerId, true);
    // The popular search sends fewer filters: title, track id and album id in the query are
    // ignored there. The artist id also travels under another element name in each of the two.
    if (bPopular) {
        AddFilter(request, u"tns:genre", QueryValue(pQuery, u"Genre"));
        AddFilter(request, u"tns:contributorMnetId", QueryValue(pQuery, kArtistIdField));
        AddFilter(request, u"tns:contributorName", QueryValue(pQuery, u"Artist"));
    } else {
        AddFilter(request, u"tns:title", QueryValue(pQuery, u"Name"));
        AddFilter(request, u"tns:MnetId", QueryValue(pQuery, kTrackIdField));
        AddFilter(request, u"tns:albumMnetId", QueryValue(pQuery, kAlbumIdField));
        AddFilter(request, u"tns:artistMnetId", QueryValue(pQuery, kArtistIdField));
        AddFilter(request, u"tns:contributorName", QueryValue(pQuery, u"Artist"));
        AddFilter(request, u"tns:genre", QueryValue(pQuery, u"Genre"));
    }
    EndQuery(request, AddTrackFieldFlags, u"Default", nOffset, nMax);
    CSoapMessage response;
    if (PostCatalog(request, response, pCancel, pTotal) != 1) {
        scope.Log(u"failed, response=%s", response.GetRawText().Left(2000));
        return 0;
    }
    // The query object is also an output: after a successful search it receives the album's image
    // address, unless it already had one. Without a usable album id the address is an empty
    // string.
    if (QueryValue(pQuery, u"Image File").IsEmpty())
        pQuery->SetString(u"Image File", GetAlbumImageURL(QueryValue(pQuery, kAlbumIdField)));
    // The list may already hold earlier pages, so only its growth is measured against nMax.
    const size_t nBefore = list.size();
    MapContainer(response.Document(), u"tracks", EMNItemKind::Track, c_nMNCatalogRecordFlag, list, -1, true);
    return static_cast<int>(list.size() - nBefore) >= nMax ? 1 : 0;
}

// Returns 1 when at least one record was added, unlike SearchTracks, which asks for a full page.
// pTotal is written only after the request has succeeded.
int VXZezudIriSoap::SearchMusicVideo(CPropertyObject* pQuery, MNRecordList& list, int nMax, bool bPopular, int nOffset,
                                     bool bClear, const std::atomic<int>* pCancel, int* pTotal)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::SearchMusicVideo");
    if (bClear)
        list.clear();
    CMNRequest request = DiscoveryRequest(bPopular ? u"tns:SearchPopularMusicVideo" : u"tns:SearchMusicVideo");
    BeginQuery(request, m_config.m_strRetailerId, true);
    AddFilter(request, u"tns:title", QueryValue(pQuery, u"Name"));
    AddFilter(request, u"tns:contributorMnetId", QueryValue(pQuery, kArtistIdField));
    AddFilter(request, u"tns:contributorName", QueryValue(pQuery, u"Artist"));
    AddFilter(request, u"tns:genre", QueryValue(pQuery, u"Genre"));
    EndQuery(request, AddVideoFieldFlags, bPopular ? u"Default" : u"PerformerName_Ascending", nOffset, nMax);
    CSoapMessage response;
    int nTotal = 0;
    if (PostCatalog(request, response, pCancel, &nTotal) != 1) {
        scope.Log(u"failed, response=%s", response.GetRawText().Left(2000));
        return 0;
    }
    if (pTotal)
        *pTotal = nTotal;
    const size_t nBefore = list.size();
    // The reported total also limits the items mapped: with a total of 3, a fourth item is not
    // read, and with a total of 0 none are.
    MapContainer(response.Document(), u"videoProductions", EMNItemKind::Video, c_nMNCatalogRecordFlag, list, nTotal);
    return list.size() > nBefore ? 1 : 0;
}

// Appends to the list without clearing it. The title is used only by the plain search and the
// artist id only by the popular one. The new records get the caller's flags rather than the fixed
// catalog flag of the other searches.
int VXZezudIriSoap::SearchAlbums(MNRecordList& list, int nMax, bool bPopular, const CWString& strGenre,
                                 const CWString& strArtistName, const CWString& strTitle, const CWString& strArtistId,
                                 int nOffset, const std::atomic<int>* pCancel, int nRecordFlags, int* pTotal)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::SearchAlbums");
    CMNRequest request = DiscoveryRequest(bPopular ? u"tns:SearchPopularAlbums" : u"tns:SearchAlbums");
    // The popular search is sent with explicit content switched off, the plain one with it
    // switched on.
    BeginQuery(request, m_config.m_strRetailerId, !bPopular);
    if (bPopular) {
        AddFilter(request, u"tns:contributorName", strArtistName);
        AddFilter(request, u"tns:genre", strGenre);
        AddFilter(request, u"tns:contributorMnetId", strArtistId);
    } else {
        AddFilter(request, u"tns:artistName", strArtistName);
        AddFilter(request, u"tns:genre", strGenre);
        AddFilter(request, u"tns:title", strTitle);
    }
    EndQuery(request, AddAlbumFieldFlags, u"Default", nOffset, nMax);
    CSoapMessage response;
    if (PostCatalog(request, response, pCancel, pTotal) != 1) {
        scope.Log(u"failed, response=%s", response.GetRawText().Left(2000));
        return 0;
    }
    const size_t nBefore = list.size();
    MapContainer(response.Document(), u"albums", EMNItemKind::Album, nRecordFlags, list);
    return list.size() > nBefore ? 1 : 0;
}

// Returns 1 when the answer held exactly nMax items, a full page, so 0 can still come with new
// entries in the list. Items are counted here even if they could not be mapped. The list is
// appended to, not cleared.
int VXZezudIriSoap::SearchArtists(MNRecordList& list, int nMax, bool bPopular, const CWString& strGenre,
                                  const CWString& strName, int nOffset, const std::atomic<int>* pCancel, int* pTotal)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::SearchArtists");
    CMNRequest request = DiscoveryRequest(bPopular ? u"tns:SearchPopularContributors" : u"tns:SearchContributors");
    BeginQuery(request, m_config.m_strRetailerId, true);
    request.Add(u"tns:role", u"AnyRole");
    // One filter is sent at most: the genre for the popular search, the name for the plain one.
    // The other argument is ignored.
    AddFilter(request, bPopular ? u"tns:genre" : u"tns:name", bPopular ? strGenre : strName);
    EndQuery(
        request,
        [](CMNRequest& fields) {
            AddTrue(fields, {u"tns:hasName", u"tns:hasMnetId", u"tns:hasRanking", u"tns:hasNewContributor"});
        },
        u"Default", nOffset, nMax);
    CSoapMessage response;
    if (PostCatalog(request, response, pCancel, pTotal) != 1) {
        scope.Log(u"failed, response=%s", response.GetRawText().Left(2000));
        return 0;
    }
    return MapContainer(response.Document(), u"contributors", EMNItemKind::Artist, c_nMNCatalogRecordFlag, list) == nMax
               ? 1
               : 0;
}

// Returns 1 when the page held at least one item, whether full or not, and SearchAllPlaylists goes
// on paging for as long as it does. New keys are appended to the list.
int VXZezudIriSoap::SearchPlaylists(MNRecordList& list, int nMax, const CWString& strGenre,
                                    const CWString& strContributorName, const CWString& strName,
                                    const CWString& strContributorId, int nOffset, int* pTotal,
                                    const std::atomic<int>* pCancel)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::SearchPlaylists");
    CMNRequest request = DiscoveryRequest(u"tns:SearchPlaylists");
    BeginQuery(request, m_config.m_strRetailerId, true);
    AddFilter(request, u"tns:contributorName", strContributorName);
    AddFilter(request, u"tns:contributorMnetId", strContributorId);
    AddFilter(request, u"tns:genre", strGenre);
    AddFilter(request, u"tns:name", strName);
    EndQuery(request, AddPlaylistFieldFlags, nullptr, nOffset, nMax);
    CSoapMessage response;
    if (PostCatalog(request, response, pCancel, pTotal) != 1) {
        scope.Log(u"failed, response=%s", response.GetRawText().Left(2000));
        return 0;
    }
    return MapContainer(response.Document(), u"playlists", EMNItemKind::Playlist, c_nMNCatalogRecordFlag, list) > 0 ? 1
                                                                                                                    : 0;
}

// Collects page after page until one comes back empty or fails, the caller cancels, or the cap is
// reached. The cap is tested between pages, so the last page is not trimmed to it. What was
// collected before a failure or a cancel is kept, and the result is 1 if that is anything at all.
int VXZezudIriSoap::SearchAllPlaylists(const CWString& strGenre, const CWString& strContributorName, MNRecordList& list,
                                       const std::atomic<int>* pCancel)
{
    list.clear();
    // A service that ignores the offset would answer the same page for ever: the cap ends it.
    while (static_cast<int>(list.size()) < c_nMaxPlaylists && !IsCancelled(pCancel) &&
           SearchPlaylists(list, c_nPageSize, strGenre, strContributorName, CWString(), CWString(),
                           static_cast<int>(list.size()), nullptr, pCancel) == 1) {
    }
    return list.empty() ? 0 : 1;
}

// Collects up to nCount tracks. A plain search for one or two tracks starts at a random place, so
// that repeated calls can show different ones; larger or popular requests start at the front. In
// those cases the list is not cleared first, so keys already in it count toward nCount and move
// the first offset on.
int VXZezudIriSoap::GetArtistTopTracks(CPropertyObject* pQuery, int nCount, bool bPopular, MNRecordList& list,
                                       const std::atomic<int>* pCancel)
{
    int nStart = 0;
    if (!bPopular && nCount < 3) {
        int nTotal = 0;
        // Asks for a single track just to learn the total; the result code is ignored and the
        // track is dropped from the list below. With a total of 40 and nCount 2, the start lies
        // between 0 and 38, so two tracks are left even from the last start.
        SearchTracks(pQuery, list, &nTotal, 1, false, 0, true, pCancel);
        if (nTotal > nCount)
            nStart = RandomStart(nTotal - nCount);
        list.clear();
    }
    while (static_cast<int>(list.size()) < nCount && !IsCancelled(pCancel)) {
        const int nHave = static_cast<int>(list.size());
        // Asks for no more than is still needed: for 250 tracks and a page size of 100 that would
        // be 100, 100 and 50. The result 0 also stands for a short page, so the loop ends when the
        // service runs out, and the tracks of that page stay in the list.
        if (SearchTracks(pQuery, list, nullptr, std::min(nCount - nHave, c_nPageSize), bPopular, nHave + nStart, false,
                         pCancel) == 0)
            break;
    }
    return list.empty() ? 0 : 1;
}

// Makes two searches: the first for one video to learn the total, the second for the window
// itself. With a total of 10 and nCount 4 the start lies between 0 and 6. If the first search
// fails, or there are no more than nCount videos, the window starts at 0.
int VXZezudIriSoap::SearchRandomMusicVideo(CPropertyObject* pQuery, int nCount, MNRecordList& list,
                                           const std::atomic<int>* pCancel)
{
    list.clear();
    int nTotal = 0;
    int nStart = 0;
    if (SearchMusicVideo(pQuery, list, 1, false, 0, false, pCancel, &nTotal) == 1 && nTotal > nCount)
        nStart = RandomStart(nTotal - nCount);
    // Drops the video from the first search, which would otherwise stand in front of the window.
    list.clear();
    if (IsCancelled(pCancel))
        return 0;
    return SearchMusicVideo(pQuery, list, nCount, false, nStart, false, pCancel, nullptr);
}

// Reads the album id from the album's record and searches for its tracks, one page at most. The
// result is that of SearchTracks, so an album with fewer tracks than a page gives 0 although its
// tracks are in the list.
int VXZezudIriSoap::GetAlbumTracks(MNRecordKey nAlbum, MNRecordList& list, bool bClear, const std::atomic<int>* pCancel)
{
    if (nAlbum == 0 || !m_pRecords)
        return 0;
    CPropertyObject query;
    query.SetString(kAlbumIdField, m_pRecords->GetField(nAlbum, kAlbumIdField));
    query.SetString(u"Date", m_pRecords->GetField(nAlbum, u"Date"));
    return SearchTracks(&query, list, nullptr, c_nPageSize, false, 0, bClear, pCancel);
}

namespace {

// "tns:retailerId", "tns:type" and the id container of a metadata request.
void AddIds(CMNRequest& request, const CWString& strRetailerId, const char16_t* pszContainer,
            const std::vector<CWString>& astrIds)
{
    // Writes into the request's outer element and closes the id container again, so the caller can
    // open tns:expectedFields beside it.
    request.Add(u"tns:retailerId", strRetailerId).Add(u"tns:type", u"MnetIdType");
    request.Enter(pszContainer);
    for (const CWString& strId : astrIds)
        request.Add(u"tns:item", strId);
    request.Leave();
}

} // namespace

// Fills records that exist already and creates none. It uses m_pRecords without a check, so
// callers must have made sure that it is set. The result is 1 as soon as the answer holds an item,
// even if its id matches none of the records.
int VXZezudIriSoap::FillMetadataById(const CMNRequest& request, const CWString& strContainer, EMNItemKind eKind,
                                     const MNRecordList& list)
{
    CSoapMessage response;
    if (PostCatalog(request, response, nullptr, nullptr) != 1) {
        LogLine(eLogStore, u"VXZezudIriSoap::FillMetadataById", u"failed, response=%s",
                response.GetRawText().Left(2000));
        return 0;
    }
    CXmlDocument& document = response.Document();
    if (!MNEnterPath(document, {strContainer.GetString()}))
        return 0;
    // The ids are read once, before the items are mapped, so the matching does not depend on what
    // MapItem writes to the records. astrIds[i] belongs to list[i].
    std::vector<CWString> astrIds;
    for (const MNRecordKey nKey : list)
        astrIds.push_back(m_pRecords->GetField(nKey, kTrackIdField));
    int nItems = 0;
    document.RewindLevel();
    while (MNNextChild(document, u"item")) {
        if (!document.EnterElement())
            break;
        ++nItems;
        // An item fills the records of its own id: an answer that drops or reorders items never
        // fills one track's record with another's facts.
        const CWString strId = MNChildText(document, u"mnetId");
        // The loop does not stop at the first match, because several records may share an id, as
        // when a track was bought in two formats. With the ids 7, 9, 7 an item for 7 fills the
        // first and the third record. An item without an id fills nothing.
        for (size_t i = 0; strId.IsNotEmpty() && i < list.size(); ++i) {
            if (astrIds[i].CompareNoCase(strId.View()) != 0)
                continue;
            // Reading the id, or mapping the previous match, has moved the cursor, so each mapping
            // starts from the item's first child again.
            document.RewindLevel();
            m_pRecords->MapItem(eKind, document, list[i], nullptr);
        }
        document.LeaveElement();
    }
    return nItems > 0 ? 1 : 0;
}

// Fetches the facts for tracks that already have records, all in one request. An empty list
// returns 0 without sending anything.
int VXZezudIriSoap::GetTrackMetadata(const MNRecordList& list)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetTrackMetadata");
    if (!m_pRecords || list.empty())
        return 0;
    std::vector<CWString> astrIds;
    for (const MNRecordKey nKey : list)
        astrIds.push_back(m_pRecords->GetField(nKey, kTrackIdField));
    CMNRequest request = DiscoveryRequest(u"tns:GetTracksMetadata");
    AddIds(request, m_config.m_strRetailerId, u"tns:trackIds", astrIds);
    request.Enter(u"tns:expectedFields");
    AddTrackFieldFlags(request);
    request.Leave();
    return FillMetadataById(request, u"tracks", EMNItemKind::Track, list);
}

int VXZezudIriSoap::GetAlbumMetadata(const CWString& strAlbumId, MNRecordKey nRecord)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetAlbumMetadata");
    if (!m_pRecords || nRecord == 0)
        return 0;
    // Stored before the request is sent, so the record keeps its album id even if the call fails.
    m_pRecords->SetField(nRecord, kAlbumIdField, strAlbumId);
    CMNRequest request = DiscoveryRequest(u"tns:GetAlbumsMetadata");
    AddIds(request, m_config.m_strRetailerId, u"tns:albumIds", {strAlbumId});
    request.Enter(u"tns:expectedFields");
    AddTrue(request, {u"tns:hasAmgReview", u"tns:hasAmgId", u"tns:hasAssetInfo"});
    request.Leave();
    CSoapMessage response;
    if (PostCatalog(request, response, nullptr, nullptr) != 1) {
        scope.Log(u"failed, response=%s", response.GetRawText().Left(2000));
        return 0;
    }
    // Every item fills the one record.
    CXmlDocument& document = response.Document();
    if (!MNEnterPath(document, {u"albums"}))
        return 0;
    int nItems = 0;
    document.RewindLevel();
    while (MNNextChild(document, u"item") && document.EnterElement()) {
        ++nItems;
        m_pRecords->MapItem(EMNItemKind::Album, document, nRecord, nullptr);
        document.LeaveElement();
    }
    return nItems > 0 ? 1 : 0;
}

// Fills the given record from the first item of the answer and ignores further ones. The result is
// 1 once an item was found and entered; whether MapItem succeeded is not reported.
int VXZezudIriSoap::GetArtistMetadata(const CWString& strArtistId, MNRecordKey nRecord)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetArtistMetadata");
    if (!m_pRecords || nRecord == 0)
        return 0;
    CMNRequest request = DiscoveryRequest(u"tns:GetContributorsMetadata");
    AddIds(request, m_config.m_strRetailerId, u"tns:contributorIds", {strArtistId});
    request.Enter(u"tns:expectedFields");
    AddTrue(request, {u"tns:hasMnetId", u"tns:hasName", u"tns:hasAmgId", u"tns:hasAmgBiography",
                      u"tns:hasAmgArtistInfo", u"tns:hasAmgDiscography", u"tns:hasAmgFollowers",
                      u"tns:hasAmgRelatedArtists", u"tns:hasAmgRootsAndInfluences", u"tns:hasAudioIndicator",
                      u"tns:hasMuzeInfo", u"tns:hasNewContributor", u"tns:hasRanking", u"tns:hasVideoIndicator"});
    request.Leave();
    CSoapMessage response;
    if (PostCatalog(request, response, nullptr, nullptr) != 1) {
        scope.Log(u"failed, response=%s", response.GetRawText().Left(2000));
        return 0;
    }
    CXmlDocument& document = response.Document();
    if (!MNEnterPath(document, {u"contributors"}))
        return 0;
    document.RewindLevel();
    if (SoapFindChildByLocalName(document, u"item") != 1 || !document.EnterElement())
        return 0;
    m_pRecords->MapItem(EMNItemKind::Artist, document, nRecord, nullptr);
    return 1;
}

// Starts from ids instead of records: MapContainer finds or creates the records and lists them.
// The result is 1 if the answer held an item, even one that could not be mapped, so the list may
// still be empty.
int VXZezudIriSoap::GetMusicVideoMetadata(const std::vector<CWString>& astrIds, MNRecordList& list)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetMusicVideoMetadata");
    list.clear();
    CMNRequest request = DiscoveryRequest(u"tns:GetMusicVideoMetadata");
    AddIds(request, m_config.m_strRetailerId, u"tns:trackIds", astrIds);
    request.Enter(u"tns:expectedFields");
    AddVideoFieldFlags(request);
    request.Leave();
    CSoapMessage response;
    if (PostCatalog(request, response, nullptr, nullptr) != 1) {
        scope.Log(u"failed, response=%s", response.GetRawText().Left(2000));
        return 0;
    }
    return MapContainer(response.Document(), u"videoProductions", EMNItemKind::Video, c_nMNCatalogRecordFlag, list) > 0
               ? 1
               : 0;
}

// The answer describes a playlist with its tracks inside. A temporary record takes the playlist's
// own fields, MapItem is given the list for the tracks, and the playlist's fields are then copied
// to the listed tracks before the temporary record goes away.
int VXZezudIriSoap::GetPlaylistTracks(const CWString& strPlaylistGuid, MNRecordList& list, bool bClear,
                                      const std::atomic<int>* pCancel)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetPlaylistTracks");
    if (bClear)
        list.clear();
    if (!m_pRecords)
        return 0;
    CMNRequest request = DiscoveryRequest(u"tns:GetPlaylistMetadata");
    AddIds(request, m_config.m_strRetailerId, u"tns:playlistGUIDs", {strPlaylistGuid});
    request.Enter(u"tns:expectedFields");
    AddPlaylistFieldFlags(request);
    request.Enter(u"tns:trackFields");
    AddTrackFieldFlags(request);
    // Closes tns:trackFields and then tns:expectedFields; the track flags must sit inside the
    // playlist's expected fields.
    request.Leave().Leave();
    CSoapMessage response;
    if (PostCatalog(request, response, pCancel, nullptr) != 1) {
        scope.Log(u"failed, response=%s", response.GetRawText().Left(2000));
        return 0;
    }
    CXmlDocument& document = response.Document();
    if (!MNEnterPath(document, {u"playlists"}))
        return 0;
    int nPlaylists = 0;
    document.RewindLevel();
    while (MNNextChild(document, u"item") && document.EnterElement()) {
        ++nPlaylists;
        const MNRecordKey nPlaylist = m_pRecords->CreateRecord(c_nMNCatalogRecordFlag);
        if (nPlaylist != 0) {
            m_pRecords->MapItem(EMNItemKind::Playlist, document, nPlaylist, &list);
            // Source field on the playlist's record, target field on the track's. The name is the
            // only one that changes its field, because "Name" on a track is the track's own title
            // and must not be overwritten.
            static constexpr std::pair<const char16_t*, const char16_t*> kCopied[] = {
                {u"Store Field: Playlist Guid", u"Store Field: Playlist Guid"},
                {u"Name", u"Store Field: Playlist Name"},
                {u"Store Field: Playlist Description", u"Store Field: Playlist Description"},
                {u"Store Field: Playlist Image", u"Store Field: Playlist Image"},
                {u"Store Field: Playlist Type", u"Store Field: Playlist Type"},
            };
            for (const auto& [pszFrom, pszTo] : kCopied) {
                const CWString strValue = m_pRecords->GetField(nPlaylist, pszFrom);
                for (const MNRecordKey nTrack : list)
                    m_pRecords->SetField(nTrack, pszTo, strValue);
            }
            // Removed only after the copying, which reads its values from this record.
            m_pRecords->RemoveRecord(nPlaylist);
        }
        document.LeaveElement();
    }
    return nPlaylists > 0 ? 1 : 0;
}

// Pads the id to nine digits and splits it into three folders: 1234567 becomes 001234567 and then
// 001/234/567, followed by the size as the file name. An empty part or an id that is not a plain
// number gives an empty string, which callers must take as no image.
CWString VXZezudIriSoap::BuildImageURL(const CWString& strFolder, const CWString& strId, const CWString& strSize) const
{
    if (strFolder.IsEmpty() || strId.IsEmpty() || strSize.IsEmpty())
        return CWString();
    // The id becomes a path: digits only (a ten-digit id gives overlapping pieces).
    const std::u16string_view svId = strId.View();
    if (svId.size() > 10 || !std::all_of(svId.begin(), svId.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
        return CWString();
    CWString strDigits = strId;
    while (strDigits.GetLength() < 9)
        strDigits = u"0" + strDigits;
    return CWString::FormatNew(u"%s%s/%s/%s/%s/%s.jpeg", m_config.m_strImageServer, strFolder, strDigits.Left(3),
                               strDigits.Mid(3, 3), strDigits.Right(3), strSize);
}

CWString VXZezudIriSoap::GetArtistImageURL(const CWString& strArtistId, const CWString& strSize) const
{
    return BuildImageURL(u"artists", strArtistId, strSize);
}

// Albums use the one fixed size "m", while artists and videos let the caller choose.
CWString VXZezudIriSoap::GetAlbumImageURL(const CWString& strAlbumId) const
{
    return BuildImageURL(u"albums", strAlbumId, u"m");
}

CWString VXZezudIriSoap::GetVideoImageURL(const CWString& strVideoId, const CWString& strSize) const
{
    return BuildImageURL(u"videos", strVideoId, strSize);
}

// The accepted characters keep slashes and dots out of the path. The id goes into the address as
// written, with its braces and letter case kept; an empty id or another character gives an empty
// string.
CWString VXZezudIriSoap::GetPlaylistImageURL(const CWString& strPlaylistId) const
{
    // A playlist id is a GUID: hex digits and dashes, braces allowed around it.
    const std::u16string_view svId = strPlaylistId.View();
    const bool bPlain = !svId.empty() && std::all_of(svId.begin(), svId.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u'-' ||
               c == u'{' || c == u'}';
    });
    if (!bPlain)
        return CWString();
    return CWString::FormatNew(u"%splaylists/%s/s.jpeg", m_config.m_strImageServer, strPlaylistId);
}

// Both ways out return 1, so an empty list can mean no purchases or a failed request. The
// purchases are collected page by page, audio and video apart because their facts come from
// different calls, and then joined. astrAudioAssets[i] belongs to audio[i], and astrVideoAssets[i]
// and astrVideoIds[i] to video[i]; nothing may reorder one without the others.
int VXZezudIriSoap::GetPurchaseHistory(MNRecordList& list)
{
    CLogScope scope(eLogStore, u"VXZezudIriSoap::GetPurchaseHistory");
    list.clear();
    if (!m_pRecords)
        return 1;
    static constexpr const char16_t* kCodes[] = {c_pszMNMp3DownloadCode, c_pszMNAudioDownloadCode,
                                                 c_pszMNVideoDownloadCode, c_pszMNPortableVideoDownloadCode};
    MNRecordList audio;
    MNRecordList video;
    std::vector<CWString> astrAudioAssets;
    std::vector<CWString> astrVideoAssets;
    std::vector<CWString> astrVideoIds;
    // Starts at the full page size only to let the loop begin. Each round then counts the records
    // it made, and another round follows only after a full page: with a page size of 100, 230
    // purchases of one asset each are asked for at offsets 0, 100 and 200, and the 30 of the last
    // page end it.
    int nPage = c_nPageSize;
    while (nPage == c_nPageSize) {
        nPage = 0;
        // Read anew for each page, so a page is asked for with the session that is current at that
        // moment.
        const MNSessionInfo session = GetSessionInfo();
        CMNRequest request = DiscoveryRequest(u"tns:GetAssetPurchaseInfo");
        request.Add(u"tns:sessionId", session.sessionId)
            .Add(u"tns:messageId", NextMessageId())
            .AddInt(u"tns:offset", static_cast<int>(audio.size() + video.size()))
            .AddInt(u"tns:maxResults", c_nPageSize);
        request.Enter(u"tns:assetCodes");
        for (const char16_t* pszCode : kCodes)
            request.Add(u"tns:item", pszCode);
        request.Leave().AddNil(u"tns:extraParameters");
        CSoapMessage response;
        // Unlike the catalog calls, this one goes to the fulfillment service with credentials and
        // without the response cache. The log gets only the length of the answer, because the text
        // belongs to a customer's purchases.
        if (PostRequest(request, GetServiceUrl(MNServiceKind::Fulfillment), response, ESoapCredentials::Carried,
                        nullptr, nullptr, kHistoryTimeoutMs) != 1) {
            // The paging ends with what was collected; the next visit asks again.
            scope.Log(u"failed with response = (%d characters withheld)", response.GetRawText().GetLength());
            break;
        }
        CXmlDocument& document = response.Document();
        if (!document.EnterElement() || !MNEnterPath(document, {u"out"}))
            break;
        document.RewindLevel();
        while (MNNextChild(document, u"item")) {
            if (!document.EnterElement())
                break;
            // Read before the purchase list is entered, since the id stands on the outer item and
            // is shared by all the purchases under it.
            const CWString strMnetId = MNChildText(document, u"mnetId");
            if (MNEnterPath(document, {u"purchaseAssetInfoItemList"})) {
                document.RewindLevel();
                while (MNNextChild(document, u"item")) {
                    if (!document.EnterElement())
                        break;
                    // A purchase that got no record is not counted, in nPage or in the next
                    // offset.
                    if (AddPurchaseRecord(document, strMnetId, audio, video, astrAudioAssets, astrVideoAssets,
                                          astrVideoIds))
                        ++nPage;
                    document.LeaveElement();
                }
                document.LeaveElement();
            }
            document.LeaveElement();
        }
    }
    // The catalog's facts by id; each record then names only the asset it was bought as.
    if (!audio.empty())
        GetTrackMetadata(audio);
    // Must follow the metadata call, which asks for asset information too and could otherwise
    // replace the purchased asset with the catalog's. It runs even if that call failed, since the
    // assets come from the purchase answer.
    for (size_t i = 0; i < audio.size(); ++i)
        m_pRecords->SetField(audio[i], u"Store Field: Available Assets", astrAudioAssets[i]);
    // GetMusicVideoMetadata is not used here because it lists records of its own choosing;
    // FillMetadataById fills the very records that carry the purchase data.
    if (!video.empty()) {
        CMNRequest request = DiscoveryRequest(u"tns:GetMusicVideoMetadata");
        AddIds(request, m_config.m_strRetailerId, u"tns:trackIds", astrVideoIds);
        request.Enter(u"tns:expectedFields");
        AddVideoFieldFlags(request);
        request.Leave();
        FillMetadataById(request, u"videoProductions", EMNItemKind::Video, video);
    }
    for (size_t i = 0; i < video.size(); ++i)
        m_pRecords->SetField(video[i], u"Store Field: Available Assets", astrVideoAssets[i]);
    // All audio purchases come first, then all videos, each group in the order in which the
    // service sent it.
    list = audio;
    list.insert(list.end(), video.begin(), video.end());
    return 1;
}

// Expects the document to be inside one purchase, with the id handed down from the item around it.
// A new record is created for each purchase instead of looking one up by id, so a track bought in
// two formats keeps two records, each with its own date, license counts and asset. It returns
// false only when no record could be created, and then nothing has been added to the vectors.
bool VXZezudIriSoap::AddPurchaseRecord(CXmlDocument& document, const CWString& strMnetId, MNRecordList& audio,
                                       MNRecordList& video, std::vector<CWString>& astrAudioAssets,
                                       std::vector<CWString>& astrVideoAssets, std::vector<CWString>& astrVideoIds)
{
    const MNRecordKey nKey = m_pRecords->CreateRecord(c_nMNCatalogRecordFlag);
    if (nKey == 0)
        return false;
    CWString strDate;
    CDateTime date;
    // A missing or unreadable date leaves the text empty, and the purchase is still listed.
    if (CDateTime::Parse(MNChildText(document, u"purchasedDate"), date) == 1)
        date.FormatLocale(strDate, CWString(), CWString(), CWString(), true);
    m_pRecords->SetField(nKey, u"Store Field: Purchase Date", strDate);
    m_pRecords->SetField(nKey, GetTrackIdFieldName(), strMnetId);
    const CWString strCode = MNChildText(document, u"assetCode");
    SMNAsset asset;
    asset.nKind = GetAssetKindForCode(strCode);
    asset.strCode = strCode;
    asset.strFileType = GetAssetFileType(strCode);
    asset.strMediaType = GetAssetMediaType(strCode);
    m_pRecords->SetField(nKey, u"Store Field: Purchase Description", GetAssetFormatDescription(strCode));
    m_pRecords->SetField(nKey, u"Store Field: License Reissue Count", MNChildText(document, u"reissueCount"));
    m_pRecords->SetField(nKey, u"Store Field: Remaining License Count",
                         MNChildText(document, u"remainingLicenseCount"));
    // Only the exact media type "Video" goes to the video lists; every other code, an unknown one
    // included, is treated as audio. Each branch pushes the key and its asset text together, which
    // keeps the indexes in GetPurchaseHistory matched.
    if (asset.strMediaType == u"Video") {
        video.push_back(nKey);
        astrVideoAssets.push_back(m_pRecords->FormatAssetList(asset));
        astrVideoIds.push_back(strMnetId);
    } else {
        audio.push_back(nKey);
        astrAudioAssets.push_back(m_pRecords->FormatAssetList(asset));
    }
    return true;
}
