/*
 * Turns each store operation into one SOAP round trip: a request named after the operation is
 * filled from the caller's fields, posted, and its answer read into a result the caller owns. The
 * services keep no session of their own, so the cart and licence calls take it as an argument
 * while the look-ups pass none. A null result means the post did not return 1. A refusal by the
 * store still gives a result, with the reason in its code, so callers test the pointer first and
 * the code second.
 */
#include "store/giants/MGCatalog.h"

#include "system/log/LogScope.h"

std::unique_ptr<MGSimpleResult>
MGCatalogService::AddAudioTrackToShoppingCart(const MGAddAudioTrackToShoppingCartRequest& request,
                                              const CWString& strSession) const
{
    // The session goes in by address; the look-ups below pass nullptr in its place.
    CMGRequest message(*this, u"AddAudioTrackToShoppingCart", &strSession);
    message.Add(u"AudioTrackID", request.audioTrackID);
    CSoapMessage response;
    if (Post(message, response) != 1)
        return nullptr;
    auto spResult = std::make_unique<MGSimpleResult>();
    // An answer such as UnknownAudioTrack still returns an object, which is why PurchaseItem
    // checks for null and then for the code.
    CMGElement::Answer(response).ReadCode("ResultCode", c_addAudioTrackCodes, spResult->value);
    return spResult;
}

std::unique_ptr<MGSimpleResult> MGCatalogService::ClearShoppingCart(const CWString& strSession) const
{
    CMGRequest message(*this, u"ClearShoppingCart", &strSession);
    CSoapMessage response;
    if (Post(message, response) != 1)
        return nullptr;
    auto spResult = std::make_unique<MGSimpleResult>();
    // Here the value is filled as a flag, while AddAudioTrackToShoppingCart fills the same member
    // as a code, so the two results cannot be tested the same way.
    CMGElement::Answer(response).ReadFlag("ClearShoppingCartResult", spResult->value);
    return spResult;
}

std::unique_ptr<MGObjectResult<MGAlbum>> MGCatalogService::GetAlbum(const MGGetAlbumRequest& request) const
{
    CMGRequest message(*this, u"GetAlbum", nullptr);
    message.Add(u"AlbumID", request.albumID);
    CSoapMessage response;
    if (Post(message, response) != 1)
        return nullptr;
    // The code list belongs to this operation: GetAlbum knows UnknownAlbum, where GetTracksByAlbum
    // also knows NoTracksFound. Keep the operation name, the result element and the list in step
    // when adding a call.
    return MGReadObjectResult<MGAlbum>(response, "GetAlbumResult", c_getAlbumCodes);
}

std::unique_ptr<MGListResult<MGAlbum>>
MGCatalogService::GetAlbumsByGenre(const MGGetAlbumsByGenreRequest& request) const
{
    CMGRequest message(*this, u"GetAlbumsByGenre", nullptr);
    message.Add(u"GenreID", request.genreID);
    message.Add(u"PageNumber", request.pageNumber);
    // This operation's element is "Size", while SearchTracks and GetFilmsByNewRelease send
    // "PageSize"; the names are part of the request, so do not unify them.
    message.Add(u"Size", request.size);
    CSoapMessage response;
    if (Post(message, response) != 1)
        return nullptr;
    auto spResult = std::make_unique<MGListResult<MGAlbum>>();
    const CMGElement answer = CMGElement::Answer(response);
    // Depth starts at 0, so the albums are read at 1 and their tracks at 2, well under
    // c_nMGMaxNesting.
    MGReadArray(answer, "GetAlbumsByGenreResult", spResult->items, 0);
    // The page count sits beside the album container, not inside it. As no code is read, a missing
    // container and an empty one both leave no items; only the array's bPresent tells them apart.
    answer.Read("PageCount", spResult->number);
    return spResult;
}

std::unique_ptr<MGListResult<MGAudioTrack>>
MGCatalogService::GetTracksByAlbum(const MGGetTracksByAlbumRequest& request) const
{
    CMGRequest message(*this, u"GetTracksByAlbum", nullptr);
    message.Add(u"AlbumID", request.albumID);
    CSoapMessage response;
    if (Post(message, response) != 1)
        return nullptr;
    return MGReadListResult<MGAudioTrack>(response, "GetTracksByAlbumResult", c_getTracksByAlbumCodes);
}

std::unique_ptr<MGPagedListResult<MGAudioTrack>>
MGCatalogService::SearchTracks(const MGSearchTracksRequest& request) const
{
    CMGRequest message(*this, u"SearchTracks", nullptr);
    message.Add(u"Keyword", request.keyword);
    message.Add(u"PageSize", request.pageSize);
    message.Add(u"PageNumber", request.pageNumber);
    CSoapMessage response;
    if (Post(message, response) != 1)
        return nullptr;
    return MGReadPagedListResult<MGAudioTrack>(response, "SearchTracksResult", c_searchTracksCodes);
}

std::unique_ptr<MGObjectResult<MGFilm>> MGCatalogService::GetFilm(const MGGetFilmRequest& request) const
{
    CMGRequest message(*this, u"GetFilm", nullptr);
    message.Add(u"FilmID", request.filmID);
    CSoapMessage response;
    if (Post(message, response) != 1)
        return nullptr;
    // Films nest artists that hold films again, so this is a look-up whose depth is bounded by
    // MGReadArray and not by the shape of the records.
    return MGReadObjectResult<MGFilm>(response, "GetFilmResult", c_getFilmCodes);
}

std::unique_ptr<MGPagedListResult<MGFilm>>
MGCatalogService::GetFilmsByNewRelease(const MGGetFilmsByNewReleaseRequest& request) const
{
    CMGRequest message(*this, u"GetFilmsByNewRelease", nullptr);
    message.Add(u"DaysTillRelease", request.daysTillRelease);
    message.Add(u"PageSize", request.pageSize);
    message.Add(u"PageNumber", request.pageNumber);
    CSoapMessage response;
    if (Post(message, response) != 1)
        return nullptr;
    return MGReadPagedListResult<MGFilm>(response, "GetFilmsByNewReleaseResult", c_getFilmsByNewReleaseCodes);
}

std::unique_ptr<MGListResult<MGAudioGenre>> MGCatalogService::GetAudioGenres() const
{
    CMGRequest message(*this, u"GetAudioGenres", nullptr);
    CSoapMessage response;
    if (Post(message, response) != 1)
        return nullptr;
    return MGReadListResult<MGAudioGenre>(response, "GetAudioGenresResult", c_getAudioGenresCodes);
}

std::unique_ptr<MGPendingLicensesResult>
MGLicensingService::GetPendingLicenses(const MGGetPendingLicensesRequest& request, const CWString& strSession) const
{
    CLogScope scope(eLogStore, u"MGLicensingService::GetPendingLicenses");
    // Both the session and the machine's data go into this request, so keep the message itself out
    // of the scope's log lines.
    CMGRequest message(*this, u"GetPendingLicenses", &strSession);
    message.Add(u"MachineDrmData", request.machineDrmData);
    message.Add(u"ClientMacAddress", request.clientMacAddress);
    CSoapMessage response;
    if (Post(message, response) != 1) {
        scope.Log(u"bad return");
        return nullptr;
    }
    auto spResult = std::make_unique<MGPendingLicensesResult>();
    const CMGElement answer = CMGElement::Answer(response);
    // Only children named "string" are taken, unlike MGReadArray, which takes every child. Empty
    // texts are kept and counted here; RegisterPendingLicenses skips them later.
    answer.Child("GetPendingLicensesResult").ForEachItem([&](const CMGElement& item) {
        if (item.GetLocalName() == "string")
            spResult->licenses.push_back(item.GetData());
    });
    answer.Read("NumberRemaining", spResult->numberRemaining);
    answer.ReadCode("ResultCode", c_pendingLicensesCodes, spResult->resultCode);
    // The licences are secrets of the account: only their count is logged.
    scope.Log(u"ok return, %d licences", static_cast<int>(spResult->licenses.size()));
    return spResult;
}
