#pragma once
// The Music Giants catalog service (albums, tracks, films, genres and the shopping cart) and
// the licensing service. Calls that touch the cart or licences carry the session; each call
// returns null when the post failed.

#include <memory>

#include "store/giants/MGSession.h"

struct MGAddAudioTrackToShoppingCartRequest {
    MGField<int> audioTrackID;
};
struct MGGetAlbumRequest {
    MGField<int> albumID;
};
struct MGGetAlbumsByGenreRequest {
    MGField<int> genreID;
    MGField<int> pageNumber;
    MGField<MGPageSize> size;
};
struct MGGetTracksByAlbumRequest {
    MGField<int> albumID;
};
struct MGSearchTracksRequest {
    MGField<CWString> keyword;
    MGField<MGPageSize> pageSize;
    MGField<int> pageNumber;
};
struct MGGetFilmRequest {
    MGField<int> filmID;
};
struct MGGetFilmsByNewReleaseRequest {
    MGField<int> daysTillRelease;
    MGField<MGPageSize> pageSize;
    MGField<int> pageNumber;
};
struct MGGetPendingLicensesRequest {
    MGField<CWString> machineDrmData;
    MGField<CWString> clientMacAddress;
};

class MGCatalogService : public MGServiceProxy {
public:
    using Codes = std::initializer_list<std::u16string_view>;
    static constexpr Codes c_addAudioTrackCodes = {u"Success", u"UnknownAudioTrack"};
    static constexpr Codes c_getAlbumCodes = {u"Success", u"UnknownAlbum"};
    static constexpr Codes c_getTracksByAlbumCodes = {u"Success", u"UnknownAlbum", u"NoTracksFound"};
    static constexpr Codes c_searchTracksCodes = {u"Success", u"NoTracksFound"};
    static constexpr Codes c_getFilmCodes = {u"Success", u"UnknownFilm"};
    static constexpr Codes c_getFilmsByNewReleaseCodes = {u"Success", u"NoFilmsFound"};
    static constexpr Codes c_getAudioGenresCodes = {u"Success", u"NoGenresFound"};

    explicit MGCatalogService(const SMGServiceConfig& config) : MGServiceProxy(config, EMGService::Catalog) {}

    // The value is the result code.
    std::unique_ptr<MGSimpleResult> AddAudioTrackToShoppingCart(const MGAddAudioTrackToShoppingCartRequest& request,
                                                                const CWString& strSession) const;
    // The value is the "ClearShoppingCartResult" boolean.
    std::unique_ptr<MGSimpleResult> ClearShoppingCart(const CWString& strSession) const;

    std::unique_ptr<MGObjectResult<MGAlbum>> GetAlbum(const MGGetAlbumRequest& request) const;
    // No result code: the number is the page count.
    std::unique_ptr<MGListResult<MGAlbum>> GetAlbumsByGenre(const MGGetAlbumsByGenreRequest& request) const;
    std::unique_ptr<MGListResult<MGAudioTrack>> GetTracksByAlbum(const MGGetTracksByAlbumRequest& request) const;
    std::unique_ptr<MGPagedListResult<MGAudioTrack>> SearchTracks(const MGSearchTracksRequest& request) const;
    std::unique_ptr<MGObjectResult<MGFilm>> GetFilm(const MGGetFilmRequest& request) const;
    std::unique_ptr<MGPagedListResult<MGFilm>> GetFilmsByNewRelease(const MGGetFilmsByNewReleaseRequest& request) const;
    std::unique_ptr<MGListResult<MGAudioGenre>> GetAudioGenres() const;
};

class MGLicensingService : public MGServiceProxy {
public:
    static constexpr std::initializer_list<std::u16string_view> c_pendingLicensesCodes = {
        u"Success", u"InvalidMachineData", u"MustUpdateDrm", u"ServerCannotIssueLicenses", u"InternalError"};

    explicit MGLicensingService(const SMGServiceConfig& config) : MGServiceProxy(config, EMGService::Licensing) {}

    // The licence texts are the "string" children of the result; neither they nor the request
    // reach the log.
    std::unique_ptr<MGPendingLicensesResult> GetPendingLicenses(const MGGetPendingLicensesRequest& request,
                                                                const CWString& strSession) const;
};
