#pragma once
// MGStoreServices: the Music Giants store's gateway to its catalog. It runs the catalog calls
// for the store pages and turns every album, audio track and film of an answer into a record of
// the store database (a store track record, 0x8000) with the fields the views and templates read.
// Rulings:
// - An album's answer is kept per album id: one album page asks GetAlbum once for its record,
//   review and picture, not three times.
// - An artist's tracks are searched by the artist id, and only the tracks of that artist are
//   kept: the search matches the id as a word anywhere.
// Thread: any; the catalog calls block on the network; the album answers and the genre maps sit
// under their own locks, the records under the store database's lock.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "store/giants/MGCatalog.h"
#include "store/giants/MGData.h"
#include "store/giants/MGGenreMaps.h"

class CMediaFile;
class CMediaInfoArray;
class CPropertyObject;
class HVDB;
class MGCommerce;

inline constexpr char16_t c_szMGStoreName[] = u"Music Giants";
inline constexpr char16_t c_szMGPreviewUrlField[] = u"Store Field: MG Preview URL";

// The record's "Store Field: Available Assets" with one asset for each object given (any may be
// null) that costs more than 0.004: flags 16 protected or 32 unprotected, 64 more for the album.
void SetMGAvailableAssets(CMediaFile& record, const MGAudioTrack* pTrack, const MGAlbum* pAlbum, const MGFilm* pFilm);
void MapMGAlbumToRecord(const MGAlbum& album, CMediaFile& record);
void MapMGAudioTrackToRecord(const MGAudioTrack& track, CMediaFile& record);
void MapMGFilmToRecord(const MGFilm& film, CMediaFile& record);

class MGStoreServices {
public:
    enum class ETrackQuery { Keyword, Album };

    // The database and the commerce are not owned and outlive the services.
    MGStoreServices(const SMGServiceConfig& config, HVDB* pStoreDatabase, MGCommerce* pCommerce);
    ~MGStoreServices();

    // The fetchers append the records they made; 0 when records came, else 1.
    int AddTracks(ETrackQuery eKind, const CWString& strText, CMediaInfoArray& aFiles);
    // Whether the last track query got no answer from the catalog at all.
    bool LastTracksUnanswered() const { return m_bTracksUnanswered.load(); }
    // The album's tracks with the album's assets, genre, picture and date; 1 when the call
    // succeeded, else 0.
    int AddAlbumTracks(CMediaFile& album, CMediaInfoArray& aFiles);
    int AddGenreAlbums(const CWString& strGenreName, CMediaInfoArray& aFiles);
    // The tracks of the artist whose id the object's "Store Field: Artist ID" holds; 1 when at
    // least one came, else 0.
    int AddArtistTracks(const CPropertyObject& artist, CMediaInfoArray& aFiles);
    // 0 when the call succeeded, the films ordered by name; else 1.
    int AddNewFilms(CMediaInfoArray& aFiles);

    bool FillAlbumRecord(CMediaFile& record, const CWString& strAlbumId);
    CWString GetAlbumReview(const CWString& strAlbumId);
    CWString GetAlbumImageURL(const CWString& strAlbumId);
    CWString GetFilmImageURL(const CWString& strFilmId);

    CWString GetGenreName(const CWString& strGenreId) { return m_genres.GetGenreName(strGenreId); }
    CWString GetGenreId(const CWString& strName) { return m_genres.GetGenreId(strName); }

    // The licences still pending for this machine, stored; true when all were.
    bool RegisterPendingLicenses();

    HVDB* GetStoreDatabase() const { return m_pDatabase; }

private:
    // A new store record, or null.
    CMediaFile* CreateRecord();
    // The album's answer, asked once per album id; null when the store had none.
    std::shared_ptr<const MGAlbum> GetAlbum(const CWString& strAlbumId);

    HVDB* m_pDatabase;
    MGCommerce* m_pCommerce;
    MGCatalogService m_catalog;
    std::atomic<bool> m_bTracksUnanswered{false};
    MGDownloadService m_download;
    MGLicensingService m_licensing;
    MGGenreMaps m_genres;
    std::mutex m_albumLock;
    std::map<int, std::shared_ptr<const MGAlbum>> m_mapAlbums;
};
