#pragma once
// VXStoreFavorite, VXStoreFavorites: a store's favorites: pages the user bookmarked, single
// store tracks and the last ten pages the store view showed. They live in the store's
// "Favorites.xml" (read once when the object is made, written whole after every change) and
// show in the favorites window (StoreFavoritesWnd.h), whose first row bookmarks the page shown.
// A file that cannot be read is kept as "Favorites.xml.bak" before the list starts afresh, so a
// damaged file is never lost to the next save. Addresses that carry a token, ticket or password
// are never kept: favorites end up on disk in the clear.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/DateTime.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "store/framework/StoreLink.h"

class CMediaFile;
class CMediaInfoArray;
class VXStore;
class VXStoreFavoritesWnd;

enum EStoreFavoriteType : int {
    eFavoriteAddRow = 1,
    eFavoritePage = 2,
    eFavoriteTrack = 3,
    eFavoriteRecent = 4,
};

inline constexpr int kStoreLinkTopTracks = 7;
inline constexpr int kMaxRecentFavorites = 10;
inline constexpr char16_t kFavoritesFileName[] = u"Favorites.xml";

struct VXStoreFavorite {
    explicit VXStoreFavorite(int nType = eFavoritePage);
    virtual ~VXStoreFavorite() = default;

    VXStoreLink link;
    int type;
    CWString name;
    CWString trackId;
    CDateTime timeStamp;
    int fileKey = -1;
};

class VXStoreFavorites {
public:
    // Loads the store's file.
    explicit VXStoreFavorites(VXStore* pStore);
    ~VXStoreFavorites();
    VXStoreFavorites(const VXStoreFavorites&) = delete;
    VXStoreFavorites& operator=(const VXStoreFavorites&) = delete;

    // 1 when added (and saved); a home link, a link that carries a secret or one without a
    // name adds nothing.
    int AddLink(const VXStoreLink& link, int nType);
    // A page the store view shows: it becomes the page the first row bookmarks and, unless the
    // newest recent page is the same, a recent page.
    void OnPageShown(const VXStoreLink& link);
    // The same: the store view calls it for every page it shows.
    int AddRecentPage(const VXStoreLink& link);
    // Records with a track id become tracks, "vxstore://" album and artist links pages; 1 when
    // anything was added (and saved).
    int AddFiles(const CMediaInfoArray& files);
    // The files at the paths as the library knows them; a path that is a store link counts as
    // a record of that name.
    int AddPaths(const CWStringArray& astrPaths);
    // Removes every occurrence; true when it was in the list.
    bool Remove(const VXStoreFavorite* pFavorite);
    CMediaFile* FindTrackRecord(VXStoreFavorite& favorite);
    CWString GetDisplayName(CMediaFile* pRecord, VXStoreFavorite& favorite);
    // The add row bookmarks the page shown; a track plays; a page opens in the store view.
    // True when handled.
    bool Activate(VXStoreFavorite* pFavorite);

    void Sort();
    // Sorts, de-duplicates and keeps the ten newest recent pages.
    void Tidy();
    // ---- The file
    // Empties the list first; 1.
    int Load();
    // 1 when the file was written.
    int Save();
    CWString GetFilePath() const;

    const std::vector<std::unique_ptr<VXStoreFavorite>>& GetFavorites() const { return m_aFavorites; }
    const VXStoreLink& GetCurrentLink() const { return m_currentLink; }
    VXStore* GetStore() const { return m_pStore; }
    // The window, made on the first call; null when it cannot be made.
    VXStoreFavoritesWnd* GetWindow();
    VXStoreFavoritesWnd* GetExistingWindow() const { return m_spWindow.get(); }

private:
    void DeduplicateAndTrim();

    std::unique_ptr<VXStoreFavoritesWnd> m_spWindow;
    std::vector<std::unique_ptr<VXStoreFavorite>> m_aFavorites;
    VXStore* m_pStore;
    VXStoreLink m_currentLink;
};

// The group a favorite is listed under ("Track", "Recent", the page kind's name).
CWString GetFavoriteGroupName(const VXStoreFavorite& favorite);
// The web-search site of the link's page ("Google" ... "YouTube"), else empty.
CWString GetWebSearchSiteName(const VXStoreLink& link);
// Whether the link's address has a query value that names a token, ticket, session or
// password.
bool LinkCarriesSecret(const VXStoreLink& link);
