#pragma once
// VXSimilarArtistPlayer: "Play artist" on an artist page. Without radio it plays a shuffled
// list of up to 100 of the artist's store tracks; with radio the artist's similar artists (and,
// when there are fewer than three, artists of the same genre up to eight) share the list, the
// artist 12% and the others 88%. Every artist's tracks are fetched by at most six workers; the
// artist's first track starts at once. The store is asked off the UI thread, which keeps its
// message loop running meanwhile; the cancel flag (set on the UI thread) stops the walk and the
// workers, and then only the first track plays. The shuffles draw from a generator of the given
// seed. Page records made for the walk (flag 0x8000) are removed again.
// Thread: PlayArtist on the UI thread; the store's queries on worker threads.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "platform/base/WinTypes.h"

class VXStore;
class VXStoreLink;

inline constexpr int kArtistTracksWanted = 100;
inline constexpr int kArtistSeedTracks = 2;
inline constexpr int kArtistQueryCeiling = 1000;
inline constexpr int kArtistWorkers = 6;
inline constexpr int kMinimumSimilarArtists = 3;
inline constexpr int kSameGenreTarget = 8;
inline constexpr int kArtistTopTracksQuery = 6;
inline constexpr int kGenreArtistsQuery = 10;
inline constexpr int kPlayAfterCurrent = 0x0FFFFFFF;

// The fetch the workers share: each artist's share of tracks from the store, kept apart per
// artist so that the seed alone decides the shuffles, whichever worker finishes first.
class VXStoreSpiderJob {
public:
    VXStoreSpiderJob(VXStore* pStore, std::atomic<int>& cancelFlag, uint32_t nSeed);

    void AddArtist(const CWString& strArtistId, int nShare);
    int GetCount() const { return static_cast<int>(m_astrArtists.size()); }
    // One worker's step: the artist's streamable tracks, shuffled by album and cut to its share.
    void ProcessArtist(int nIndex);
    // Every artist's tracks, in the order the artists were added.
    void AppendResults(CMediaInfoArray& aResult) const;

private:
    VXStore* m_pStore;
    std::atomic<int>& m_cancel;
    uint32_t m_nSeed;
    std::vector<CWString> m_astrArtists;
    std::vector<int> m_anShares;
    std::vector<CMediaInfoArray> m_aTracks;
};

class VXSimilarArtistPlayer {
public:
    // Plays the list in the current zone at the insert position (-1 replaces).
    using PlayFn = std::function<void(const CMediaInfoArray& files, int nInsertPosition)>;
    // Artist id -> depth (0 the page's artist, 1 a similar or same-genre artist).
    using ArtistMap = std::map<CWString, int>;

    VXSimilarArtistPlayer(VXStore* pStore, std::atomic<int>& cancelFlag, PlayFn fnPlay, uint32_t nSeed);

    // 1 when a list was played; 0 for a link that is no artist page with an id, or a cancel.
    // Meanwhile a busy display over the owner window says whose list is built, and its Cancel
    // button sets the cancel flag.
    int PlayArtist(const VXStoreLink& link, bool bRadio);
    void SetOwnerWindow(HWND hOwner) { m_hOwner = hOwner; }

    // ---- The steps (worker side)
    void CollectSimilarArtists(const CWString& strArtistId, ArtistMap& artists, int nDepthLimit, int nDepth);
    bool AddGenreArtists(const CWString& strArtistId, ArtistMap& artists, int nTarget);
    static CWString SeedFilter(const CWString& strArtistId);
    static CWString ArtistFilter(const CWString& strArtistId);

    // What the last run gave each artist (id -> tracks), for the log and the tests.
    const std::map<CWString, int>& GetShares() const { return m_mapShares; }

private:
    // The whole walk and fetch; the played list goes to aResult.
    void Build(const CWString& strArtistId, bool bRadio, CMediaInfoArray& aResult, bool& bFirstPlaying);

    VXStore* m_pStore;
    std::atomic<int>& m_cancel;
    PlayFn m_fnPlay;
    uint32_t m_nSeed;
    HWND m_hOwner = nullptr;
    std::map<CWString, int> m_mapShares;
};
