#pragma once
// VXStoreEditorialCache: a store's editorial sections (popular albums, new releases, featured
// albums and artists, popular and featured videos), built once per genre while the program
// runs. A section is the store's answer for the genre's albums or videos, and the featured ones
// are the store's editorial playlist ("<section>.mpl" in its "Editorial/" folder), topped up from
// the answer with one entry per artist. The store keeps one cache (GetStoreEditorialCache).
// Rulings:
// - The whole build runs under the cache's lock, store questions included, so a second asker
//   for the same section waits and then finds it built. The cache's lock is taken before the
//   store database's, never the other way round.
// - A cancelled build stores nothing: the next asker builds the sections again.
// - A short answer is topped up with the catalog's own album records (those saved with it), taken
//   as they are, not as temporary copies, so nothing is left behind in the database.
// Thread: any; content threads call GetSection at once.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "store/framework/Store.h"

inline constexpr char16_t kEditorialPopularAlbums[] = u"Popular Albums";
inline constexpr char16_t kEditorialNewReleases[] = u"New Releases";
inline constexpr char16_t kEditorialFeaturedAlbums[] = u"Featured Albums";
inline constexpr char16_t kEditorialFeaturedArtists[] = u"Featured Artists";
inline constexpr char16_t kEditorialPopularVideos[] = u"Popular Videos";
inline constexpr char16_t kEditorialFeaturedVideos[] = u"Featured Videos";
inline constexpr int kEditorialSectionSize = 20;

class VXStoreEditorialCache final : public IStorePageState {
public:
    explicit VXStoreEditorialCache(VXStore* pStore);
    ~VXStoreEditorialCache() override;

    // The section of the genre (empty: all genres) into the list, built first when it is not
    // kept yet; true when the list is not empty.
    bool GetSection(CMediaInfoArray& list, const CWString& strName, const CWString& strGenre,
                    const std::atomic<int>* pCancel);
    // "<editorial folder><name>.mpl"; the temporary folder stands in for a missing folder.
    CWString GetPlaylistPath(const CWString& strName) const;
    // Deletes the editorial folder; the sections built stay.
    void Clear() override;
    const CWString& GetFolder() const { return m_strFolder; }

private:
    static CWString SectionKey(const CWString& strGenre, const CWString& strName);
    void BuildAlbumSections(const CWString& strGenre, const std::atomic<int>* pCancel);
    void BuildVideoSections(const CWString& strGenre, const std::atomic<int>* pCancel);
    void DropUnknownAndExplicitAlbums(CMediaInfoArray& albums);
    void TopUpFromStoreDatabase(CMediaInfoArray& albums, const CWString& strGenre);
    void FillFromPlaylist(CMediaInfoArray& section, const CWString& strName, const CWString& strGenre,
                          CMediaInfoArray& pool);
    void Keep(const CWString& strGenre, const CWString& strName, const CMediaInfoArray& list);

    std::mutex m_lock;
    VXStore* m_pStore;
    CWString m_strFolder;
    std::map<CWString, std::unique_ptr<CMediaInfoArray>> m_mapSections;
};

// The store's editorial cache, made with bCreate on the first call (on the UI thread).
VXStoreEditorialCache* GetStoreEditorialCache(VXStore& store, bool bCreate);
