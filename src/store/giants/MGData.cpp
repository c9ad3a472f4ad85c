/*
 * Fills the catalogue and order records from the answer's elements, one Read per record type.
 * Scalars are looked up by element name straight from the record's element, while nested records
 * go through MGReadArray and MGReadObject, which call the Read of the inner type. Each Read passes
 * its own depth on unchanged, because those helpers add the one level themselves. Records are
 * meant to be read once, when fresh: MGReadArray appends to its items and does not clear them.
 */
#include "store/giants/MGData.h"

// The depth is unnamed because a track holds no nested records; the parameter stays so that
// MGReadArray can call every type alike.
void MGAudioTrack::Read(const CMGElement& e, int)
{
    e.Read("AlbumID", albumID);
    e.Read("AlbumName", albumName);
    e.Read("ArtistID", artistID);
    e.Read("ArtistName", artistName);
    e.Read("BitWidth", bitWidth);
    e.Read("Channels", channels);
    e.Read("Duration", duration);
    e.Read("ID", id);
    e.Read("ParentalAdvisory", parentalAdvisory);
    e.ReadPrice("Price", price);
    e.Read("SampleRate", sampleRate);
    e.Read("TrackArticle", trackArticle);
    e.Read("TrackName", trackName);
    e.Read("TrackNumber", trackNumber);
    e.Read("TrackPreviewUrl", trackPreviewUrl);
    e.Read("TrackVolumeNumber", trackVolumeNumber);
    e.Read("VolumeNumber", volumeNumber);
    e.Read("InCollection", inCollection);
    e.Read("InCollectionLossless", inCollectionLossless);
    e.Read("DRMProtected", drmProtected);
}

void MGAlbum::Read(const CMGElement& e, int nDepth)
{
    e.Read("AlbumArtLargeUrl", albumArtLargeUrl);
    e.Read("AlbumArtMediumUrl", albumArtMediumUrl);
    e.Read("AlbumArtSmallUrl", albumArtSmallUrl);
    e.Read("AlbumTitle", albumTitle);
    e.Read("AlbumArticle", albumArticle);
    e.Read("AMGID", amgID);
    e.Read("ArtistID", artistID);
    e.Read("ArtistName", artistName);
    // Pass nDepth as it is: adding one here would count the level twice and reach the nesting
    // limit early.
    MGReadArray(e, "AudioTracks", audioTracks, nDepth);
    e.Read("Duration", duration);
    e.Read("ForSaleTrackCount", forSaleTrackCount);
    e.Read("GenreCount", genreCount);
    e.Read("GenreList", genreList);
    e.Read("ID", id);
    e.Read("ParentalAdvisory", parentalAdvisory);
    e.ReadPrice("Price", price);
    e.Read("StreetDate", streetDate);
    e.Read("TrackCount", trackCount);
    e.Read("Unbundleable", unbundleable);
    e.Read("InCollection", inCollection);
    e.Read("InCollectionComplete", inCollectionComplete);
    e.Read("InCollectionCompleteLossless", inCollectionCompleteLossless);
    e.Read("AlbumHash", albumHash);
    e.Read("ArtistHash", artistHash);
    e.Read("DRMProtected", drmProtected);
}

void MGArtistRole::Read(const CMGElement& e, int)
{
    e.Read("RoleName", roleName);
    e.Read("ID", id);
}

// Defined here because the header only declares MGFilm at that point, and destroying or moving an
// array of unique_ptr to it is best left to where the type is complete. Declaring the destructor
// would suppress the implicit moves, so they are spelt out too.
MGFilmArtist::MGFilmArtist() = default;
MGFilmArtist::~MGFilmArtist() = default;
MGFilmArtist::MGFilmArtist(MGFilmArtist&&) noexcept = default;
MGFilmArtist& MGFilmArtist::operator=(MGFilmArtist&&) noexcept = default;

void MGFilmArtist::Read(const CMGElement& e, int nDepth)
{
    e.Read("ArtistArtUrl", artistArtUrl);
    e.Read("ArtistName", artistName);
    e.Read("ArtistNamePrefix", artistNamePrefix);
    // MGReadObject has no depth check of its own; that is fine for a role, which nests nothing
    // further.
    MGReadObject(e, "ArtistRole", artistRole, nDepth);
    // This closes the cycle from film to artist to film. With a film at depth 1, its artists are
    // at 2, their films at 3, and so on until artists at 8, whose Films container is marked
    // present but left without items.
    MGReadArray(e, "Films", films, nDepth);
    e.Read("ID", id);
    e.Read("KeyName", keyName);
}

MGFilmGenre::MGFilmGenre() = default;
MGFilmGenre::~MGFilmGenre() = default;
MGFilmGenre::MGFilmGenre(MGFilmGenre&&) noexcept = default;
MGFilmGenre& MGFilmGenre::operator=(MGFilmGenre&&) noexcept = default;

void MGFilmGenre::Read(const CMGElement& e, int nDepth)
{
    e.Read("GenreID", genreID);
    e.Read("Name", name);
    e.Read("Preferred", preferred);
    // The type nests itself, so a chain of sub-genres is cut off by the same limit as the films.
    MGReadArray(e, "SubGenres", subGenres, nDepth);
    // Spelt "ParentGenreId", though the record's own id is "GenreID"; keep each name as it is.
    e.Read("ParentGenreId", parentGenreId);
}

void MGFilm::Read(const CMGElement& e, int nDepth)
{
    e.Read("DirectorID", directorID);
    e.Read("DirectorName", directorName);
    e.Read("Duration", duration);
    e.Read("DurationString", durationString);
    e.Read("FilmArticle", filmArticle);
    // Artists and genres both start from this film's depth, so one branch does not use up levels
    // of the other.
    MGReadArray(e, "FilmArtists", filmArtists, nDepth);
    e.Read("FilmArtLargeUrl", filmArtLargeUrl);
    e.Read("FilmArtMediumUrl", filmArtMediumUrl);
    e.Read("FilmArtSmallUrl", filmArtSmallUrl);
    e.Read("FilmReleaseDate", filmReleaseDate);
    e.Read("FilmTitle", filmTitle);
    MGReadArray(e, "Genres", genres, nDepth);
    e.Read("Guid", guid);
    e.Read("ID", id);
    // Prices go through ReadPrice and not the plain Read, here and in the other records with a
    // price.
    e.ReadPrice("Price", price);
    e.Read("Rating", rating);
    e.Read("StreetDate", streetDate);
    e.Read("Synopsis", synopsis);
    e.Read("DRMProtected", drmProtected);
    e.Read("VideoWidth", videoWidth);
    e.Read("VideoHeight", videoHeight);
    e.Read("PreviewClipUrl", previewClipUrl);
}

void MGStyle::Read(const CMGElement& e, int)
{
    e.Read("GenreID", genreID);
    e.Read("Name", name);
    e.Read("Preferred", preferred);
    e.Read("StyleID", styleID);
}

void MGAudioGenre::Read(const CMGElement& e, int nDepth)
{
    e.Read("GenreID", genreID);
    e.Read("Name", name);
    e.Read("Preferred", preferred);
    // Styles hold no records of their own, so nesting ends one level below the genre.
    MGReadArray(e, "Styles", styles, nDepth);
}

void MGItemDownloadState::Read(const CMGElement& e, int)
{
    e.Read("DownloadComplete", downloadComplete);
    // MGCommerce takes this as the purchase reference, with the first one found in the order as
    // the fallback.
    e.Read("TransactionItemGuid", transactionItemGuid);
    e.Read("UserCustom1", userCustom1);
    e.Read("UserCustom2", userCustom2);
}

void MGPurchasedItem::Read(const CMGElement& e, int nDepth)
{
    e.Read("DownloadUrl", downloadUrl);
    e.Read("ID", id);
    // When the element is missing, the state keeps its default value and is marked not present, so
    // TakeDownload can still look into it and finds no transaction id to use.
    MGReadObject(e, "ItemDownloadState", itemDownloadState, nDepth);
    // Passed on to the DRM provider when the item is taken for download; only its length is logged
    // there.
    e.Read("LicenseData", licenseData);
    e.ReadPrice("Price", price);
    e.Read("SaveAsFileName", saveAsFileName);
    e.Read("Title", title);
}

void MGPurchasedAudioTrack::Read(const CMGElement& e, int nDepth)
{
    // The qualified call reads the shared members and avoids calling this override again. The
    // depth is unchanged since both read the same element.
    MGPurchasedItem::Read(e, nDepth);
    e.Read("TrackNumber", trackNumber);
    e.Read("VolumeNumber", volumeNumber);
}

void MGItemGroup::Read(const CMGElement& e, int nDepth)
{
    MGReadArray(e, "AudioTracks", audioTracks, nDepth);
    MGReadArray(e, "Films", films, nDepth);
    // Each array builds its declared type, so an entry here becomes a plain MGPurchasedItem even
    // if it has a track number; only those under "AudioTracks" keep one.
    MGReadArray(e, "Items", items, nDepth);
    e.ReadPrice("Price", price);
}

void MGAlbumItemGroup::Read(const CMGElement& e, int nDepth)
{
    // Reads the group's three item arrays and its price first; the lines after add only what an
    // album has.
    MGItemGroup::Read(e, nDepth);
    e.Read("AlbumArtLargeUrl", albumArtLargeUrl);
    e.Read("AlbumArtMediumUrl", albumArtMediumUrl);
    e.Read("AlbumArtSmallUrl", albumArtSmallUrl);
    e.Read("AlbumHash", albumHash);
    e.Read("AlbumID", albumID);
    e.Read("AlbumTitle", albumTitle);
    e.Read("ArtistHash", artistHash);
    // This element is "ArtistId", where MGAlbum reads "ArtistID".
    e.Read("ArtistId", artistId);
    e.Read("ArtistName", artistName);
    e.Read("CompleteGroup", completeGroup);
    e.Read("Message", message);
    e.Read("Rejected", rejected);
    e.Read("Unbundleable", unbundleable);
    e.Read("VolumeCount", volumeCount);
}

void MGOrder::Read(const CMGElement& e, int nDepth)
{
    MGReadArray(e, "AlbumItemGroups", albumItemGroups, nDepth);
    e.Read("CompleteAlbumCount", completeAlbumCount);
    // The cost is an int read plainly, unlike the float prices of the groups and items.
    e.Read("Cost", cost);
    MGReadArray(e, "FilmItemGroups", filmItemGroups, nDepth);
    e.Read("IndividualAudioTrackCount", individualAudioTrackCount);
    // MGCommerce looks for the bought track only in these groups. With the order at depth 0,
    // groups are read at 1, items at 2 and their download state at 3.
    MGReadArray(e, "ItemGroups", itemGroups, nDepth);
    e.Read("TotalAudioTrackCount", totalAudioTrackCount);
    e.Read("TotalFilmCount", totalFilmCount);
}
