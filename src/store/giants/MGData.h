#pragma once
// The records Music Giants answers carry: albums, audio tracks, films with their artists and
// genres, audio genres with styles, and the order a purchase returns. Every member keeps
// whether its element was there; Read fills a record from its element, each member looked up
// by local name among all the element's children. Arrays take every child element of their
// container in order, whatever its name.
// Ruling: films hold artists that hold films, and genres hold sub-genres; past
// c_nMGMaxNesting levels a container is marked present and its items are not read, so a
// hostile answer cannot exhaust the stack.

#include <memory>
#include <vector>

#include "store/giants/MGSoap.h"

inline constexpr int c_nMGMaxNesting = 8;

template <typename T>
struct MGArray {
    std::vector<std::unique_ptr<T>> items;
    bool bPresent = false;
};

// The items of the container element, each read by T::Read one level deeper.
template <typename T>
void MGReadArray(const CMGElement& parent, std::string_view svLocalName, MGArray<T>& array, int nDepth)
{
    const CMGElement container = parent.Child(svLocalName);
    if (!container)
        return;
    array.bPresent = true;
    if (nDepth >= c_nMGMaxNesting)
        return;
    container.ForEachItem([&](const CMGElement& item) {
        auto spItem = std::make_unique<T>();
        spItem->Read(item, nDepth + 1);
        array.items.push_back(std::move(spItem));
    });
}

// A single nested record: replaced by a fresh one read from its element when that is there.
template <typename T>
void MGReadObject(const CMGElement& parent, std::string_view svLocalName, MGField<T>& object, int nDepth)
{
    if (const CMGElement child = parent.Child(svLocalName)) {
        T fresh;
        fresh.Read(child, nDepth + 1);
        object.value = std::move(fresh);
        object.bPresent = true;
    }
}

struct MGAudioTrack {
    MGField<int> albumID, artistID, bitWidth, channels, duration, id, sampleRate, trackNumber, trackVolumeNumber,
        volumeNumber;
    MGField<CWString> albumName, artistName, trackArticle, trackName, trackPreviewUrl;
    MGField<bool> parentalAdvisory, inCollection, inCollectionLossless, drmProtected;
    MGField<float> price;

    void Read(const CMGElement& element, int nDepth = 0);
};

struct MGAlbum {
    MGField<CWString> albumArtLargeUrl, albumArtMediumUrl, albumArtSmallUrl, albumTitle, albumArticle, amgID,
        artistName, genreList, streetDate;
    MGField<int> artistID, duration, forSaleTrackCount, genreCount, id, trackCount, albumHash, artistHash;
    MGArray<MGAudioTrack> audioTracks;
    MGField<bool> parentalAdvisory, unbundleable, inCollection, inCollectionComplete, inCollectionCompleteLossless,
        drmProtected;
    MGField<float> price;

    void Read(const CMGElement& element, int nDepth = 0);
};

struct MGArtistRole {
    MGField<CWString> roleName;
    MGField<int> id;

    void Read(const CMGElement& element, int nDepth = 0);
};

struct MGFilm;

struct MGFilmArtist {
    MGFilmArtist();
    ~MGFilmArtist();
    MGFilmArtist(MGFilmArtist&&) noexcept;
    MGFilmArtist& operator=(MGFilmArtist&&) noexcept;

    MGField<CWString> artistArtUrl, artistName, artistNamePrefix, keyName;
    MGField<MGArtistRole> artistRole;
    MGArray<MGFilm> films;
    MGField<int> id;

    void Read(const CMGElement& element, int nDepth = 0);
};

struct MGFilmGenre {
    MGFilmGenre();
    ~MGFilmGenre();
    MGFilmGenre(MGFilmGenre&&) noexcept;
    MGFilmGenre& operator=(MGFilmGenre&&) noexcept;

    MGField<int> genreID, parentGenreId;
    MGField<CWString> name;
    MGField<bool> preferred;
    MGArray<MGFilmGenre> subGenres;

    void Read(const CMGElement& element, int nDepth = 0);
};

struct MGFilm {
    MGField<int> directorID, duration, id, videoWidth, videoHeight;
    MGField<CWString> directorName, durationString, filmArticle, filmArtLargeUrl, filmArtMediumUrl, filmArtSmallUrl,
        filmReleaseDate, filmTitle, guid, rating, streetDate, synopsis, previewClipUrl;
    MGArray<MGFilmArtist> filmArtists;
    MGArray<MGFilmGenre> genres;
    MGField<float> price;
    MGField<bool> drmProtected;

    void Read(const CMGElement& element, int nDepth = 0);
};

struct MGStyle {
    MGField<int> genreID, styleID;
    MGField<CWString> name;
    MGField<bool> preferred;

    void Read(const CMGElement& element, int nDepth = 0);
};

struct MGAudioGenre {
    MGField<int> genreID;
    MGField<CWString> name;
    MGField<bool> preferred;
    MGArray<MGStyle> styles;

    void Read(const CMGElement& element, int nDepth = 0);
};

struct MGItemDownloadState {
    MGField<bool> downloadComplete;
    MGField<CWString> transactionItemGuid, userCustom1, userCustom2;

    void Read(const CMGElement& element, int nDepth = 0);
};

struct MGPurchasedItem {
    virtual ~MGPurchasedItem() = default;

    MGField<CWString> downloadUrl, licenseData, saveAsFileName, title;
    MGField<int> id;
    MGField<MGItemDownloadState> itemDownloadState;
    MGField<float> price;

    virtual void Read(const CMGElement& element, int nDepth = 0);
};

struct MGPurchasedAudioTrack : MGPurchasedItem {
    MGField<int> trackNumber, volumeNumber;

    void Read(const CMGElement& element, int nDepth = 0) override;
};

struct MGPurchasedFilm : MGPurchasedItem {};

struct MGItemGroup {
    virtual ~MGItemGroup() = default;

    MGArray<MGPurchasedAudioTrack> audioTracks;
    MGArray<MGPurchasedFilm> films;
    MGArray<MGPurchasedItem> items;
    MGField<float> price;

    virtual void Read(const CMGElement& element, int nDepth = 0);
};

struct MGFilmItemGroup : MGItemGroup {};

struct MGAlbumItemGroup : MGItemGroup {
    MGField<CWString> albumArtLargeUrl, albumArtMediumUrl, albumArtSmallUrl, albumTitle, artistName, message;
    MGField<int> albumHash, albumID, artistHash, artistId, volumeCount;
    MGField<bool> completeGroup, rejected, unbundleable;

    void Read(const CMGElement& element, int nDepth = 0) override;
};

struct MGOrder {
    MGArray<MGAlbumItemGroup> albumItemGroups;
    MGArray<MGFilmItemGroup> filmItemGroups;
    MGArray<MGItemGroup> itemGroups;
    MGField<int> completeAlbumCount, cost, individualAudioTrackCount, totalAudioTrackCount, totalFilmCount;

    void Read(const CMGElement& element, int nDepth = 0);
};
