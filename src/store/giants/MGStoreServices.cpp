/*
 * Runs the store's catalog requests and turns each answer into database records. A fetcher sends a
 * request, checks the answer, has CreateRecord make one record per item, fills it through the
 * matching mapper and appends its key to the caller's list. The mappers share the small setters at
 * the top and end in SetMGAvailableAssets, which adds what can be bought. Album details, reviews
 * and pictures take another path: they go through GetAlbum, which keeps answers in a locked map.
 * The fetchers do not agree on return values, so check each one before testing its result.
 */
#include "store/giants/MGStoreServices.h"

#include "core/NumberText.h"
#include "core/PropertyObject.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "store/framework/StoreFields.h"
#include "store/giants/MGCommerce.h"
#include "store/giants/MGFormat.h"

namespace {

// Prices up to and including this value count as no offer, so a price of 0 never yields an asset.
constexpr float kMGLowestPrice = 0.004F;
// Sent as daysTillRelease in the new films request.
constexpr int kMGNewFilmDays = 2000;
// Upper bound on the entries in m_mapAlbums; GetAlbum empties the map when it is reached.
constexpr size_t kMGCachedAlbums = 256;

// The setters discard the record's result on purpose: a field that cannot be written does not stop
// the mapper from filling the others.
void MGSetText(CMediaFile& record, const char16_t* pszField, const CWString& strValue)
{
    (void)record.SetString(pszField, strValue, false);
}

void MGSetNumber(CMediaFile& record, const char16_t* pszField, int nValue)
{
    (void)record.SetInt64(pszField, nValue, false);
}

void MGSetEdited(CMediaFile& record, const char16_t* pszField, const CWString& strValue)
{
    (void)record.SetFromEditValue(pszField, strValue, false);
}

CWString MGDecimal(int nValue)
{
    return CWString::FormatNew(u"%d", nValue);
}

CWString MGAccessRating(const MGField<bool>& parentalAdvisory)
{
    // Without the advisory flag the field gets an empty text, not a word for "clean".
    return parentalAdvisory.value ? CWString(u"Explicit") : CWString();
}

// Adds one purchasable asset, or nothing when the price is too low. The download kind is combined
// with nMore by a bitwise or, so a protected album gets 16 | 64 = 80 and an unprotected one 32 |
// 64 = 96.
void MGAddAsset(VXStoreAssetList& assets, float fPrice, bool bProtected, uint64_t nMore, const char16_t* pszFileType,
                const char16_t* pszMediaType)
{
    if (fPrice <= kMGLowestPrice)
        return;
    VXStoreAsset asset;
    asset.kind = (bProtected ? kAssetWmaDownload : kAssetMp3Download) | nMore;
    asset.fileType = pszFileType;
    asset.mediaType = pszMediaType;
    asset.price = FormatPriceText(static_cast<double>(fPrice));
    asset.currency = u"USD";
    assets.AddAsset(asset);
}

} // namespace

void SetMGAvailableAssets(CMediaFile& record, const MGAudioTrack* pTrack, const MGAlbum* pAlbum, const MGFilm* pFilm)
{
    // The list starts from the text the record already holds and is written back whole below, so
    // the field must be read before anything is added.
    VXStoreAssetList assets(record.GetString(kStoreFieldAvailableAssets));
    if (pTrack)
        MGAddAsset(assets, pTrack->price.value, pTrack->drmProtected.value, 0, u"wma", u"Audio");
    // The kAssetWholeAlbum bit is what tells an album purchase from a single track, since the file
    // type and media type are the same for both.
    if (pAlbum)
        MGAddAsset(assets, pAlbum->price.value, pAlbum->drmProtected.value, kAssetWholeAlbum, u"wma", u"Audio");
    if (pFilm)
        MGAddAsset(assets, pFilm->price.value, pFilm->drmProtected.value, 0, u"wmv", u"Video");
    CWString strText;
    assets.ToText(strText);
    MGSetText(record, kStoreFieldAvailableAssets, strText);
}

// Fills the record from one album answer. Genre fields are not touched here; AddGenreAlbums writes
// them after this call. AddAlbumTracks later reads the album id, assets, picture and date back
// from an album record, so those fields must keep their names.
void MapMGAlbumToRecord(const MGAlbum& album, CMediaFile& record)
{
    MGSetText(record, u"Media Type", u"Audio");
    MGSetText(record, kStoreFieldStoreName, c_szMGStoreName);
    MGSetNumber(record, kStoreFieldAlbumId, album.id.value);
    MGSetText(record, u"Album", album.albumTitle.value);
    MGSetNumber(record, u"Store Field: Number Of Tracks", album.trackCount.value);
    MGSetText(record, u"Access Rating", MGAccessRating(album.parentalAdvisory));
    MGSetEdited(record, u"Date", album.streetDate.value);
    MGSetText(record, u"Artist", album.artistName.value);
    MGSetNumber(record, kStoreFieldArtistId, album.artistID.value);
    MGSetText(record, u"Image File", album.albumArtMediumUrl.value);
    // The review is copied first because FormatReviewParagraphs changes its argument in place,
    // while the album is const and may be the cached object shared with other callers.
    CWString strReview = album.albumArticle.value;
    FormatReviewParagraphs(strReview);
    MGSetText(record, u"Store Field: Amg Album Review", strReview);
    MGSetEdited(record, u"Duration", MGDecimal(album.duration.value));
    SetMGAvailableAssets(record, nullptr, &album, nullptr);
}

// Fills the record from one track answer. No picture, genre or date is set here; AddAlbumTracks
// takes those from the album record.
void MapMGAudioTrackToRecord(const MGAudioTrack& track, CMediaFile& record)
{
    MGSetText(record, kStoreFieldStoreName, c_szMGStoreName);
    MGSetText(record, u"Media Type", u"Audio");
    MGSetText(record, u"File Type", u"wma");
    MGSetText(record, u"Access Rating", MGAccessRating(track.parentalAdvisory));
    MGSetNumber(record, u"Disc #", track.trackVolumeNumber.value);
    MGSetNumber(record, u"Track #", track.trackNumber.value);
    MGSetNumber(record, kStoreFieldTrackId, track.id.value);
    MGSetText(record, u"Name", track.trackName.value);
    MGSetText(record, u"Duration", MGDecimal(track.duration.value));
    MGSetText(record, c_szMGPreviewUrlField, track.trackPreviewUrl.value);
    MGSetText(record, u"Album", track.albumName.value);
    MGSetNumber(record, kStoreFieldAlbumId, track.albumID.value);
    MGSetText(record, u"Artist", track.artistName.value);
    MGSetText(record, kStoreFieldArtistId, MGDecimal(track.artistID.value));
    SetMGAvailableAssets(record, &track, nullptr, nullptr);
}

// Films reuse the fields of audio tracks: the film id goes into the track id field and the
// director into the artist fields. "Media Type" is what tells the two apart, so code that reads a
// track id from a record has to look at it as well.
void MapMGFilmToRecord(const MGFilm& film, CMediaFile& record)
{
    MGSetText(record, u"Media Type", u"Video");
    MGSetText(record, u"File Type", u"wmv");
    MGSetText(record, kStoreFieldStoreName, c_szMGStoreName);
    MGSetNumber(record, kStoreFieldTrackId, film.id.value);
    MGSetText(record, u"Name", film.filmTitle.value);
    MGSetText(record, u"Store Field: Amg Album Review", film.filmArticle.value);
    MGSetText(record, u"Rating", film.rating.value);
    MGSetEdited(record, u"Date", film.streetDate.value);
    MGSetText(record, u"Artist", film.directorName.value);
    MGSetNumber(record, kStoreFieldArtistId, film.directorID.value);
    MGSetText(record, u"Image File", film.filmArtMediumUrl.value);
    MGSetNumber(record, u"Duration", film.duration.value);
    MGSetText(record, c_szMGPreviewUrlField, film.previewClipUrl.value);
    SetMGAvailableAssets(record, nullptr, nullptr, &film);
}

// m_genres is built on m_catalog, so m_catalog must stay declared before it in the class: members
// are constructed in declaration order, whatever the order of this list.
MGStoreServices::MGStoreServices(const SMGServiceConfig& config, HVDB* pStoreDatabase, MGCommerce* pCommerce)
    : m_pDatabase(pStoreDatabase),
      m_pCommerce(pCommerce),
      m_catalog(config),
      m_download(config),
      m_licensing(config),
      m_genres(m_catalog)
{
}

MGStoreServices::~MGStoreServices() = default;

CMediaFile* MGStoreServices::CreateRecord()
{
    // Without a store database every fetcher still runs its request but gets no records, so
    // callers of this method must handle null.
    if (!m_pDatabase)
        return nullptr;
    // Temporary records: the database's clean-up removes them once no page lists them.
    CScopedLock lock(m_pDatabase->GetLock());
    return m_pDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedStoreTrack);
}

// Runs one of two queries and maps the tracks it brings. For an album query strText holds the
// album id, for a keyword query the search words. An answer that yields no record returns 1, just
// like a failed call.
int MGStoreServices::AddTracks(ETrackQuery eKind, const CWString& strText, CMediaInfoArray& aFiles)
{
    // Both answers are declared outside the branches because pTracks points into one of them and
    // is read after the branch has ended.
    std::unique_ptr<MGListResult<MGAudioTrack>> spAlbumTracks;
    std::unique_ptr<MGPagedListResult<MGAudioTrack>> spFound;
    const MGArray<MGAudioTrack>* pTracks = nullptr;
    if (eKind == ETrackQuery::Keyword) {
        MGSearchTracksRequest request;
        request.keyword.Set(strText);
        request.pageSize.Set(MGPageSize::Large);
        request.pageNumber.Set(1);
        spFound = m_catalog.SearchTracks(request);
        if (spFound && MGIsSuccess(spFound->resultCode))
            pTracks = &spFound->items;
    } else {
        MGGetTracksByAlbumRequest request;
        request.albumID.Set(ParseLeadingInt(strText.View()));
        spAlbumTracks = m_catalog.GetTracksByAlbum(request);
        if (spAlbumTracks && MGIsSuccess(spAlbumTracks->number))
            pTracks = &spAlbumTracks->items;
    }
    // Set before the early return, so it describes this call even when it fails. An answer with a
    // failure code leaves it false although the method returns 1, which lets the caller tell a
    // silent catalog from a refusal.
    m_bTracksUnanswered.store(!spFound && !spAlbumTracks);
    if (!pTracks)
        return 1;
    bool bTaken = false;
    for (const auto& spTrack : pTracks->items) {
        if (CMediaFile* pRecord = CreateRecord()) {
            MapMGAudioTrackToRecord(*spTrack, *pRecord);
            aFiles.Append(pRecord->GetKey());
            bTaken = true;
        }
    }
    return bTaken ? 0 : 1;
}

// Returns 1 once the catalog has answered with success, even if the album lists no tracks, which
// is the opposite sense to AddTracks.
int MGStoreServices::AddAlbumTracks(CMediaFile& album, CMediaInfoArray& aFiles)
{
    MGGetTracksByAlbumRequest request;
    request.albumID.Set(ParseLeadingInt(album.GetString(kStoreFieldAlbumId).View()));
    const auto spResult = m_catalog.GetTracksByAlbum(request);
    if (!spResult || !MGIsSuccess(spResult->number))
        return 0;
    // Parsed once before the loop, since the same album assets are added to every track.
    const VXStoreAssetList albumAssets(album.GetString(kStoreFieldAvailableAssets));
    for (const auto& spTrack : spResult->items.items) {
        CMediaFile* pRecord = CreateRecord();
        if (!pRecord)
            continue;
        MapMGAudioTrackToRecord(*spTrack, *pRecord);
        // The mapper has just stored the track's own assets. They are read back and joined with
        // the album's, so a track record offers both the single track and the whole album.
        VXStoreAssetList assets(pRecord->GetString(kStoreFieldAvailableAssets));
        assets.AddAssets(albumAssets);
        CWString strAssets;
        assets.ToText(strAssets);
        MGSetText(*pRecord, kStoreFieldAvailableAssets, strAssets);
        // The track mapper leaves these fields unset, so they are copied from the album record as
        // they stand.
        for (const char16_t* pszField : {kStoreFieldGenreId, u"Genre", u"Image File"})
            MGSetText(*pRecord, pszField, album.GetString(pszField));
        MGSetEdited(*pRecord, u"Date", album.GetString(u"Date"));
        aFiles.Append(pRecord->GetKey());
    }
    return 1;
}

int MGStoreServices::AddGenreAlbums(const CWString& strGenreName, CMediaInfoArray& aFiles)
{
    MGGetAlbumsByGenreRequest request;
    // The catalog wants a number, so the name is first turned into an id by the genre maps and
    // then parsed.
    request.genreID.Set(ParseLeadingInt(GetGenreId(strGenreName).View()));
    request.pageNumber.Set(1);
    request.size.Set(MGPageSize::Large);
    const auto spResult = m_catalog.GetAlbumsByGenre(request);
    if (!spResult)
        return 1;
    bool bTaken = false;
    for (const auto& spAlbum : spResult->items.items) {
        CMediaFile* pRecord = CreateRecord();
        if (!pRecord)
            continue;
        MapMGAlbumToRecord(*spAlbum, *pRecord);
        // The mapper sets no genre. The album's own genreList value serves as the id and is looked
        // up for the display name.
        MGSetText(*pRecord, kStoreFieldGenreId, spAlbum->genreList.value);
        MGSetText(*pRecord, u"Genre", GetGenreName(spAlbum->genreList.value));
        aFiles.Append(pRecord->GetKey());
        bTaken = true;
    }
    return bTaken ? 0 : 1;
}

int MGStoreServices::AddArtistTracks(const CPropertyObject& artist, CMediaInfoArray& aFiles)
{
    const CWString strArtistId = artist.GetString(kStoreFieldArtistId);
    // The id is needed in two forms: as text for the keyword search and as a number for the
    // comparison in the loop.
    const int nArtistId = ParseLeadingInt(strArtistId.View());
    MGSearchTracksRequest request;
    request.keyword.Set(strArtistId);
    request.pageSize.Set(MGPageSize::Large);
    request.pageNumber.Set(1);
    const auto spResult = m_catalog.SearchTracks(request);
    if (!spResult)
        return 0;
    bool bTaken = false;
    for (const auto& spTrack : spResult->items.items) {
        // With artist id 512, a track whose title contains "512" but whose artistID is 77 is
        // dropped here.
        if (spTrack->artistID.value != nArtistId)
            continue;
        if (CMediaFile* pRecord = CreateRecord()) {
            MapMGAudioTrackToRecord(*spTrack, *pRecord);
            aFiles.Append(pRecord->GetKey());
            bTaken = true;
        }
    }
    // 1 means tracks were added and 0 none, the reverse of AddTracks and AddGenreAlbums.
    return bTaken ? 1 : 0;
}

int MGStoreServices::AddNewFilms(CMediaInfoArray& aFiles)
{
    MGGetFilmsByNewReleaseRequest request;
    request.daysTillRelease.Set(kMGNewFilmDays);
    request.pageSize.Set(MGPageSize::Large);
    request.pageNumber.Set(1);
    const auto spResult = m_catalog.GetFilmsByNewRelease(request);
    if (!spResult || !MGIsSuccess(spResult->resultCode))
        return 1;
    // An empty but successful answer still ends in 0, so the caller cannot take 0 as proof that
    // films were added.
    for (const auto& spFilm : spResult->items.items) {
        if (CMediaFile* pRecord = CreateRecord()) {
            MapMGFilmToRecord(*spFilm, *pRecord);
            aFiles.Append(pRecord->GetKey());
        }
    }
    // Films of one name keep a random order among themselves.
    aFiles.Shuffle(u"Name");
    // The sort has to follow the shuffle; the other way round the name order would be lost.
    aFiles.SortByText(u"Name");
    return 0;
}

// Looks in the map first and asks the catalog only on a miss. The shared pointer keeps an album
// alive for its holder even after the map has been cleared.
std::shared_ptr<const MGAlbum> MGStoreServices::GetAlbum(const CWString& strAlbumId)
{
    const int nAlbumId = ParseLeadingInt(strAlbumId.View());
    {
        // The lock ends with this block, so it is not held during the network call. Two threads
        // missing the same id may therefore both ask, and the later answer replaces the earlier
        // one in the map.
        std::lock_guard<std::mutex> guard(m_albumLock);
        const auto it = m_mapAlbums.find(nAlbumId);
        if (it != m_mapAlbums.end())
            return it->second;
    }
    MGGetAlbumRequest request;
    request.albumID.Set(nAlbumId);
    auto spResult = m_catalog.GetAlbum(request);
    // Failures are not stored, so the next call for this id asks the catalog again.
    if (!spResult || !MGIsSuccess(spResult->resultCode))
        return nullptr;
    auto spAlbum = std::make_shared<const MGAlbum>(std::move(spResult->object.value));
    std::lock_guard<std::mutex> guard(m_albumLock);
    // No single entry is picked for removal: when 256 albums are held, the next one stored clears
    // the map and becomes its only entry.
    if (m_mapAlbums.size() >= kMGCachedAlbums)
        m_mapAlbums.clear();
    m_mapAlbums[nAlbumId] = spAlbum;
    return spAlbum;
}

bool MGStoreServices::FillAlbumRecord(CMediaFile& record, const CWString& strAlbumId)
{
    const auto spAlbum = GetAlbum(strAlbumId);
    if (!spAlbum)
        return false;
    MapMGAlbumToRecord(*spAlbum, record);
    return true;
}

CWString MGStoreServices::GetAlbumReview(const CWString& strAlbumId)
{
    const auto spAlbum = GetAlbum(strAlbumId);
    if (!spAlbum)
        return CWString();
    // The cached article stays unformatted, so each call formats its own copy, in the same way as
    // the record's review field.
    CWString strReview = spAlbum->albumArticle.value;
    FormatReviewParagraphs(strReview);
    return strReview;
}

CWString MGStoreServices::GetAlbumImageURL(const CWString& strAlbumId)
{
    const auto spAlbum = GetAlbum(strAlbumId);
    return spAlbum ? spAlbum->albumArtMediumUrl.value : CWString();
}

CWString MGStoreServices::GetFilmImageURL(const CWString& strFilmId)
{
    // Films have no cache; each call here is a network request.
    MGGetFilmRequest request;
    request.filmID.Set(ParseLeadingInt(strFilmId.View()));
    const auto spResult = m_catalog.GetFilm(request);
    if (!spResult || !MGIsSuccess(spResult->resultCode))
        return CWString();
    return spResult->object.value.filmArtMediumUrl.value;
}

bool MGStoreServices::RegisterPendingLicenses()
{
    // Without a commerce object the answer is false and nothing is attempted.
    return m_pCommerce && m_pCommerce->RegisterPendingLicenses();
}
