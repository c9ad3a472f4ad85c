/*
 * Builds the editorial sections of a genre on first request and keeps them in memory by genre and
 * section name. GetSection is the way in: under one lock it looks the section up, builds its whole
 * album or video group if it is missing, and hands out a copy. A build asks the store for popular
 * entries, keeps them as the popular section, then fills the others from playlist files, topped up
 * from the rest of the answer. Sections are kept only after the last cancel check, so an abandoned
 * build leaves nothing behind and the next request starts again.
 */
#include "store/pages/StoreEditorialCache.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/root/HVDB.h"
#include "library/search/SearchTextUtilities.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "store/framework/StoreFields.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"

namespace {

constexpr int kQueryGenreAlbums = 8;
constexpr int kQueryGenreVideos = 13;
// More than the target of 100, so 20 of a full answer can be dropped before the catalog has to
// fill a gap.
constexpr int kEditorialAskCount = 120;
constexpr int kEditorialSortPopular = 2;
constexpr int kEditorialAlbumTarget = 100;

// A null word means the request cannot be cancelled.
bool IsCancelled(const std::atomic<int>* pCancel)
{
    return pCancel && pCancel->load() != 0;
}

// An empty genre stands for all genres and leaves the list as it is.
void KeepGenre(CMediaInfoArray& list, const CWString& strGenre)
{
    if (strGenre.IsNotEmpty())
        list.FilterBySearch(BuildFieldSearch(u"Genre", strGenre), -1, nullptr);
}

// The pool's remainder after its first entries, which the popular section shows.
void DropFirst(CMediaInfoArray& list, int nCount)
{
    if (list.GetCount() <= nCount) {
        list.Clear();
        return;
    }
    // The tail goes through a second list because the source is also the destination. With 25
    // entries and a count of 10, entries 10 to 24 remain; with 10 or fewer the list ends up empty.
    CMediaInfoArray rest(list.GetDatabase());
    rest.CopyRange(list, nCount, kRangeToEnd);
    list = rest;
}

} // namespace

VXStoreEditorialCache::VXStoreEditorialCache(VXStore* pStore) : m_pStore(pStore)
{
    CWString strStoreFolder;
    if (pStore)
        pStore->GetStoreFolder(strStoreFolder, true);
    if (strStoreFolder.IsEmpty())
        strStoreFolder = GetSharedDataFolder();
    // An unwritable folder is recorded as an empty path, which sends GetPlaylistPath to the temp
    // folder and makes Clear delete nothing.
    m_strFolder = strStoreFolder + kEditorialFolder;
    if (!IsFolderWritable(m_strFolder, false))
        m_strFolder.Empty();
}

VXStoreEditorialCache::~VXStoreEditorialCache() = default;

// Genre and name go in as separate counted tokens, since plainly joined text would give "ab" with
// "c" the same key as "a" with "bc".
CWString VXStoreEditorialCache::SectionKey(const CWString& strGenre, const CWString& strName)
{
    CWString strKey;
    strKey.AppendCountedInt(1);
    strKey.AppendCountedToken(strGenre.View());
    strKey.AppendCountedToken(strName.View());
    return strKey;
}

CWString VXStoreEditorialCache::GetPlaylistPath(const CWString& strName) const
{
    CWString strFolder = m_strFolder.IsEmpty() ? GetTempFolder() : m_strFolder;
    if (strFolder.Right(1) != u"/")
        strFolder += u"/";
    return strFolder + strName + u".mpl";
}

void VXStoreEditorialCache::Clear()
{
    const std::lock_guard lock(m_lock);
    // The check keeps an empty path from ever reaching the recursive delete.
    if (m_strFolder.IsNotEmpty())
        (void)DeleteFolderTree(m_strFolder);
}

bool VXStoreEditorialCache::GetSection(CMediaInfoArray& list, const CWString& strName, const CWString& strGenre,
                                       const std::atomic<int>* pCancel)
{
    // Held through a build, store query included, so a second caller waits and then finds the
    // finished section instead of asking again.
    const std::lock_guard lock(m_lock);
    const CWString strKey = SectionKey(strGenre, strName);
    if (m_mapSections.find(strKey) == m_mapSections.end()) {
        if (strName == kEditorialFeaturedVideos || strName == kEditorialPopularVideos)
            BuildVideoSections(strGenre, pCancel);
        else
            BuildAlbumSections(strGenre, pCancel);
    }
    // Looked up again because a cancelled build, or a name that belongs to neither group, adds no
    // entry; the caller then gets an empty list and false.
    const auto it = m_mapSections.find(strKey);
    list.Clear();
    if (it != m_mapSections.end())
        list.CopyRange(*it->second, 0, kRangeToEnd);
    return list.GetCount() > 0;
}

// Takes no lock itself and relies on the one GetSection holds. Empty lists are kept too, so a
// section without content is not rebuilt on each request.
void VXStoreEditorialCache::Keep(const CWString& strGenre, const CWString& strName, const CMediaInfoArray& list)
{
    m_mapSections[SectionKey(strGenre, strName)] = std::make_unique<CMediaInfoArray>(list);
}

void VXStoreEditorialCache::DropUnknownAndExplicitAlbums(CMediaInfoArray& albums)
{
    HVDB* pCatalog = albums.GetDatabase();
    // Without the album id field no id could be found, and the loop below would remove every
    // album.
    if (!pCatalog || !pCatalog->GetFieldArray() || !pCatalog->GetFieldArray()->FindField(kStoreFieldAlbumId))
        return;
    CScopedLock lock(pCatalog->GetLock());
    CMediaInfoArray all(pCatalog);
    CMediaInfoArray::FillFromFileMap(all, pCatalog->GetFileMap(), UINT32_MAX);
    std::set<CWString> setKnown;
    for (int i = 0; i < all.GetCount(); ++i) {
        const CWString strId = all.GetFieldByNameAt(i, kStoreFieldAlbumId);
        if (strId.IsNotEmpty())
            setKnown.insert(strId);
    }
    // Runs backwards so a removal does not shift entries still to be checked. Albums without an id
    // go too, as empty ids never enter the set.
    for (int i = albums.GetCount(); i-- > 0;) {
        if (setKnown.count(albums.GetFieldByNameAt(i, kStoreFieldAlbumId)) == 0 ||
            albums.GetFieldByNameAt(i, u"Access Rating") == u"Explicit")
            (void)albums.RemoveAt(i);
    }
}

void VXStoreEditorialCache::TopUpFromStoreDatabase(CMediaInfoArray& albums, const CWString& strGenre)
{
    HVDB* pCatalog = albums.GetDatabase();
    if (!pCatalog || albums.GetCount() >= kEditorialAlbumTarget)
        return;
    // The catalog's own records: answers and page records are temporary and not offered.
    CMediaInfoArray records(pCatalog);
    CMediaInfoArray::FillFromFileMap(records, pCatalog->GetFileMap(), kSavedInLibrary);
    KeepGenre(records, strGenre);
    // Shuffled first, so the loop takes a random choice of albums. If 90 are present, it adds at
    // most 10.
    records.Shuffle(CWString());
    int nMissing = kEditorialAlbumTarget - albums.GetCount();
    for (int i = 0; i < records.GetCount() && nMissing > 0; ++i) {
        // Albums only: the catalog's tracks and playlists have no place among them.
        const bool bAlbum = records.GetFieldByNameAt(i, kStoreFieldAlbumId).IsNotEmpty() &&
                            records.GetFieldByNameAt(i, kStoreFieldTrackId).IsEmpty();
        if (!bAlbum || albums.FindKey(records.GetKeyAt(i)) >= 0)
            continue;
        albums.Append(records.GetKeyAt(i));
        --nMissing;
    }
}

// Loads the named playlist into the section, then adds pool entries by artists the section does
// not have yet. Entries taken leave the pool, so the next section filled from it cannot repeat
// them.
void VXStoreEditorialCache::FillFromPlaylist(CMediaInfoArray& section, const CWString& strName,
                                             const CWString& strGenre, CMediaInfoArray& pool)
{
    HVDB* pCatalog = section.GetDatabase();
    if (pCatalog)
        (void)pCatalog->GetMFDB()->AddFile(GetPlaylistPath(strName), &section, kSavedTemporary, kListModeAppend, true,
                                           true, kAnalyzeNew, 0, 0, 0, false);
    section.Truncate(kEditorialSectionSize);
    KeepGenre(section, strGenre);
    section.Shuffle(CWString());
    if (pool.GetCount() == 0 || section.GetCount() >= kEditorialSectionSize)
        return;
    std::unordered_set<std::u16string> setArtists;
    for (int i = 0; i < section.GetCount(); ++i)
        setArtists.insert(section.GetFieldByNameAt(i, u"Artist").GetString());
    CMediaInfoArray taken(pCatalog);
    for (int i = 0; i < pool.GetCount() && taken.GetCount() < kEditorialSectionSize;) {
        // The insert succeeds only for a new artist. With A in the section and a pool of A, B, B,
        // C, it takes the first B and C and leaves A and B.
        if (setArtists.insert(pool.GetFieldByNameAt(i, u"Artist").GetString()).second) {
            taken.Append(pool.GetKeyAt(i));
            (void)pool.RemoveAt(i);
        } else {
            // Only a skipped entry advances the index; a removal already moves the next one into
            // its place.
            ++i;
        }
    }
    taken.Shuffle(CWString());
    section.Append(taken);
}

void VXStoreEditorialCache::BuildAlbumSections(const CWString& strGenre, const std::atomic<int>* pCancel)
{
    HVDB* pCatalog = m_pStore ? m_pStore->GetStoreDatabase(true) : nullptr;
    CMediaInfoArray albums(pCatalog);
    VXStoreQuery query;
    query.text = strGenre;
    query.cancelWord = pCancel;
    query.type = kQueryGenreAlbums;
    query.maxCount = kEditorialAskCount;
    query.sort = kEditorialSortPopular;
    if (m_pStore)
        (void)m_pStore->RunQuery(query, albums);
    if (IsCancelled(pCancel))
        return;
    DropUnknownAndExplicitAlbums(albums);
    if (IsCancelled(pCancel))
        return;
    TopUpFromStoreDatabase(albums, strGenre);
    if (IsCancelled(pCancel))
        return;
    // Copied before the pool is cut and drained below, so the popular section keeps the full list.
    const CMediaInfoArray popular = albums;
    DropFirst(albums, kEditorialSectionSize);
    CMediaInfoArray aSections[3] = {CMediaInfoArray(pCatalog), CMediaInfoArray(pCatalog), CMediaInfoArray(pCatalog)};
    // The order matters: earlier sections pick from the pool first, and index 2 must stay the
    // artists, which are thinned out below.
    const char16_t* const apszNames[3] = {kEditorialNewReleases, kEditorialFeaturedAlbums, kEditorialFeaturedArtists};
    for (int i = 0; i < 3; ++i)
        FillFromPlaylist(aSections[i], apszNames[i], strGenre, albums);
    if (IsCancelled(pCancel))
        return;
    // One entry per artist id, the one nearest the end.
    CMediaInfoArray& artists = aSections[2];
    std::set<int64_t> setSeen;
    for (int i = artists.GetCount(); i-- > 0;) {
        if (!setSeen.insert(ParseLeadingInt(artists.GetFieldByNameAt(i, kStoreFieldArtistId).View())).second)
            (void)artists.RemoveAt(i);
    }
    Keep(strGenre, kEditorialPopularAlbums, popular);
    for (int i = 0; i < 3; ++i)
        Keep(strGenre, apszNames[i], aSections[i]);
    LogLine(eLogStore, u"VXStoreEditorialCache",
            u"Album sections of \"%s\": %d popular, %d new, %d featured, %d artists", strGenre.GetString(),
            popular.GetCount(), aSections[0].GetCount(), aSections[1].GetCount(), aSections[2].GetCount());
}

// Works like the album build, but the answer is neither filtered nor topped up from the catalog.
void VXStoreEditorialCache::BuildVideoSections(const CWString& strGenre, const std::atomic<int>* pCancel)
{
    HVDB* pCatalog = m_pStore ? m_pStore->GetStoreDatabase(true) : nullptr;
    CMediaInfoArray videos(pCatalog);
    VXStoreQuery query;
    query.text = strGenre;
    query.cancelWord = pCancel;
    query.type = kQueryGenreVideos;
    query.maxCount = kEditorialAskCount;
    query.sort = kEditorialSortPopular;
    if (m_pStore)
        (void)m_pStore->RunQuery(query, videos);
    if (IsCancelled(pCancel))
        return;
    const CMediaInfoArray popular = videos;
    DropFirst(videos, kEditorialSectionSize);
    CMediaInfoArray featured(pCatalog);
    FillFromPlaylist(featured, kEditorialFeaturedVideos, strGenre, videos);
    if (IsCancelled(pCancel))
        return;
    Keep(strGenre, kEditorialPopularVideos, popular);
    Keep(strGenre, kEditorialFeaturedVideos, featured);
}

// Returns null when the store has no such cache and none may be created. The store takes
// ownership, so the raw pointer is read before the move and is valid only while the store keeps
// that state.
VXStoreEditorialCache* GetStoreEditorialCache(VXStore& store, bool bCreate)
{
    auto* pCache = dynamic_cast<VXStoreEditorialCache*>(store.GetEditorialState());
    if (!pCache && bCreate) {
        auto spCache = std::make_unique<VXStoreEditorialCache>(&store);
        pCache = spCache.get();
        store.SetEditorialState(std::move(spCache));
    }
    return pCache;
}
