// The stock fields every library carries, in the stored order of a new library.

#include <algorithm>
#include <memory>
#include <vector>

#include "library/fields/FieldArray.h"
#include "library/fields/FieldDefinitionRow.h"
#include "library/fields/LibraryField.h"
#include "system/modules/FieldNames.h"
#include "system/tools/ProductInfo.h"

namespace {

// The values "Media Type" and "Media Sub Type" accept.
constexpr const char16_t* kMediaTypes = u"Audio;Image;Video;TV;Data;Playlist";
// Entries are separated by semicolons alone; spaces belong to the entry, as in "Music Video". The
// text becomes the field's acceptable values, which MergeDefinition copies into an existing field,
// so an edit here also reaches libraries that already hold the field and marks them changed.
constexpr const char16_t* kMediaSubTypes =
    u"Podcast;Audiobook;Radio;Movie;Music Video;TV Show;Home Video;Karaoke;Remix;Single";

// Fills the last column of the table and ends up in m_bStock. RenameTypeField tests that flag
// before it touches a field.
constexpr bool kStock = true;
// Used by the one row that is built in yet not flagged as stock, kFieldOriginalTitle.
// RevertToDefaultFields still keeps that field, because it looks for the name in a freshly built
// array and not at the flag.
constexpr bool kUser = false;

// clang-format off
constexpr SFieldDefinitionRow kBuiltInFields[] = {
    {kFieldFilename, TypePath, 0x12001f, u"filename=;location=", true, false, EditFilename, kStock},
    {kFieldName, TypeString, 0x1f, u"name=;title=;n=", true, true, EditStandard, kStock},
    {kFieldArtist, TypeString, 0x1f, u"artist=;ar=", true, true, EditStandard, kStock},
    {kFieldAlbum, TypeString, 0x1f, u"album=;al=", true, true, EditStandard, kStock},
    {kFieldGenre, TypeString, 0x1f, u"genre=;g=", true, true, EditStandard, kStock},
    {kFieldBand, TypeString, 0x1, u"band=;bd=", true, true, EditStandard, kStock},
    {kFieldComment, TypeString, 0x1f, u"comment=;c=", true, true, EditStandard, kStock},
    {kFieldDate, TypeDate, 0x1f, u"date=;d=", false, true, EditStandard, kStock},
    {kFieldBitrate, TypeInteger, 0x120005, u"bitrate=", true, false, EditCannotEdit, kStock},
    {kFieldImageFile, TypeImageFile, 0x5, u"imagefile=", false, true, EditCannotEdit, kStock},
    {kFieldRating, TypeInteger, 0x1f, u"rating=;r=", true, true, EditFiveStars, kStock},
    {kFieldDuration, TypeDuration, 0x120005, u"length=;duration=", false, false, EditCannotEdit, kStock},
    {kFieldTrackNumber, TypeInteger, 0x1, u"tracknumber=;t=", true, true, EditStandard, kStock},
    {kFieldDiscNumber, TypeInteger, 0x5, u"", true, true, EditStandard, kStock},
    {kFieldMediaType, TypeString, 0x12001f, u"mediatype=", true, false, EditStandard, kStock},
    {kFieldNotes, TypeString, 0x1f, u"notes=", false, true, EditLargeValue, kStock},
    {kFieldKeywords, TypeList, 0x1f, u"keyword=;keywords=;kw=", true, true, EditStandard, kStock},
    {kFieldAlbumArtist, TypeString, 0x1, u"albumartist=", false, true, EditStandard, kStock},
    {kFieldPeople, TypeList, 0x1f, u"people=", true, true, EditStandard, kStock},
    {kFieldPlaces, TypeList, 0x1f, u"places=", true, true, EditStandard, kStock},
    {kFieldEvents, TypeList, 0x1f, u"events=", true, true, EditStandard, kStock},
    {kFieldAccessRating, TypeString, 0x1f, u"accessrating=", false, true, EditStandard, kStock},
    {kFieldText, TypeString, 0x8, u"", false, false, EditCannotEdit, kStock},
    {kFieldDescription, TypeString, 0x1f, u"", true, true, EditStandard, kStock},
    {kFieldMediaSubType, TypeString, 0x1f, u"mediasubtype=", true, false, EditStandard, kStock},
    {kFieldCustom, TypeString, 0x1f, u"", false, true, EditStandard, kStock},
    {kFieldGrouping, TypeString, 0x1f, u"", false, true, EditStandard, kStock},
    {kFieldOriginalTitle, TypeString, 0x1f, u"", false, false, EditStandard, kUser},
    {kFieldReadOnly, TypeInteger, 0x1001f, u"readonly=", false, false, EditCannotEdit, kStock},
    {kFieldGetCoverArtInfo, TypeString, 0x1000d, u"", false, false, EditCannotEdit, kStock},
    {kFieldUsageReportingInfo, TypeString, 0x1001f, u"", false, false, EditCannotEdit, kStock},
    {kFieldFlickrInfo, TypeString, 0x110006, u"", false, false, EditCannotEdit, kStock},
    {kFieldPlaybackRange, TypeString, 0x5, u"playbackrange=", false, false, EditCannotEdit, kStock},
    {kFieldUseBookmarking, TypeString, 0x5, u"", false, false, EditStandard, kStock},
    {kFieldBookmark, TypeString, 0x100005, u"", false, false, EditClearOnly, kStock},
    {kFieldPlaybackInfo, TypeString, 0x5, u"", false, false, EditStandard, kStock},
    {kFieldDateImported, TypeTimestamp, 0x8001f, u"dateimported=", false, false, EditCannotEdit, kStock},
    {kFieldLastPlayed, TypeTimestamp, 0x1f, u"lastplayed=", false, false, EditClearOnly, kStock},
    {kFieldNumberPlays, TypeInteger, 0x1f, u"numberplays=", false, false, EditClearOnly, kStock},
    {kFieldSkipCount, TypeInteger, 0x1f, u"skipcount=", false, false, EditClearOnly, kStock},
    {kFieldLastSkipped, TypeTimestamp, 0x1f, u"lastskipped=", false, false, EditClearOnly, kStock},
    {kFieldFileType, TypeString, 0x12001f, u"filetype=", true, false, EditStandard, kStock},
    {kFieldFileSize, TypeFileSize, 0x12001f, u"size=", false, false, EditCannotEdit, kStock},
    {kFieldDateCreated, TypeTimestamp, 0x8001f, u"", false, false, EditCannotEdit, kStock},
    {kFieldDateModified, TypeTimestamp, 0x8001f, u"", false, false, EditCannotEdit, kStock},
    {kFieldCompression, TypeString, 0x120001, u"", false, false, EditCannotEdit, kStock},
    {kFieldEncodingSettings, TypeString, 0x12001f, u"", false, false, EditStandard, kStock},
    {kFieldProtectionType, TypeString, 0x100005, u"protectiontype=", false, false, EditCannotEdit, kStock},
    {kFieldLyrics, TypeString, 0x5, u"lyrics=", false, true, EditLargeValue, kStock},
    {kFieldLyricist, TypeString, 0x5, u"", false, true, EditStandard, kStock},
    {kFieldCatalogNumber, TypeString, 0x1f, u"", false, true, EditStandard, kStock},
    {kFieldUPC, TypeString, 0x1f, u"", false, true, EditStandard, kStock},
    {kFieldPublisher, TypeString, 0x1f, u"", false, true, EditStandard, kStock},
    {kFieldCopyright, TypeString, 0x1f, u"copyright=", false, true, EditStandard, kStock},
    {kFieldComposer, TypeString, 0x1, u"composer=", false, true, EditStandard, kStock},
    {kFieldConductor, TypeString, 0x1, u"conductor=", false, true, EditStandard, kStock},
    {kFieldOrchestra, TypeString, 0x1, u"", false, true, EditStandard, kStock},
    {kFieldPeriod, TypeString, 0x1, u"", false, true, EditStandard, kStock},
    {kFieldInstrument, TypeString, 0x1, u"", false, true, EditStandard, kStock},
    {kFieldStyle, TypeString, 0x1, u"", false, true, EditStandard, kStock},
    {kFieldSoloists, TypeList, 0x1, u"", false, true, EditStandard, kStock},
    {kFieldThumbnailOffsetSmall, TypeInteger, 0x11001f, u"", false, false, EditCannotEdit, kStock},
    {kFieldThumbnailOffsetMedium, TypeInteger, 0x11001f, u"", false, false, EditCannotEdit, kStock},
    {kFieldThumbnailOffsetLarge, TypeInteger, 0x11001f, u"", false, false, EditCannotEdit, kStock},
    {kFieldThumbnailInfo, TypeInteger, 0x11001f, u"", false, false, EditCannotEdit, kStock},
    {kFieldThumbnailInfoLocal, TypeInteger, 0x11001f, u"", false, false, EditCannotEdit, kStock},
    {kFieldStackTop, TypeInteger, 0x13001f, u"", false, false, EditCannotEdit, kStock},
    {kFieldStackFiles, TypeString, 0x13001f, u"", false, false, EditCannotEdit, kStock},
    {kFieldStackView, TypeInteger, 0x13001f, u"", false, false, EditCannotEdit, kStock},
    {kFieldStackTag, TypeString, 0x12001f, u"stacktag=", false, false, EditCannotEdit, kStock},
    {kFieldReplayGain, TypeDecimal, 0x1, u"replaygain=;rg=", false, true, EditClearOnly, kStock},
    {kFieldPeakLevel, TypePercentage, 0x1, u"peaklevel=", false, true, EditClearOnly, kStock},
    {kFieldIntensity, TypeInteger, 0x1, u"intensity=", false, true, EditStandard, kStock},
    {kFieldBPM, TypeInteger, 0x1, u"bpm=", false, true, EditStandard, kStock},
    {kFieldSampleRate, TypeInteger, 0x120001, u"", false, false, EditCannotEdit, kStock},
    {kFieldChannels, TypeInteger, 0x120001, u"", false, false, EditCannotEdit, kStock},
    {kFieldBitDepth, TypeInteger, 0x120001, u"", false, false, EditCannotEdit, kStock},
    {kFieldAudioAnalysisInfo, TypeString, 0x10001, u"", false, false, EditCannotEdit, kStock},
    {kFieldWidth, TypeInteger, 0x120006, u"width=", false, false, EditCannotEdit, kStock},
    {kFieldHeight, TypeInteger, 0x120006, u"height=", false, false, EditCannotEdit, kStock},
    {kFieldCamera, TypeString, 0x2, u"", true, false, EditStandard, kStock},
    {kFieldRotation, TypeInteger, 0x2, u"", false, false, EditStandard, kStock},
    {kFieldAperture, TypeString, 0x100002, u"", false, false, EditCannotEdit, kStock},
    {kFieldISO, TypeString, 0x100002, u"", false, false, EditCannotEdit, kStock},
    {kFieldShutterSpeed, TypeString, 0x100002, u"", false, false, EditCannotEdit, kStock},
    {kFieldFocalLength, TypeString, 0x100002, u"", false, false, EditCannotEdit, kStock},
    {kFieldFlash, TypeString, 0x100002, u"", false, false, EditCannotEdit, kStock},
    {kFieldEditInfo, TypeString, 0x110002, u"", false, false, EditCannotEdit, kStock},
    {kFieldCaption, TypeString, 0x2, u"caption=", true, true, EditStandard, kStock},
    {kFieldLatitude, TypeString, 0x100002, u"", false, false, EditStandard, kStock},
    {kFieldLongitude, TypeString, 0x100002, u"", false, false, EditStandard, kStock},
    {kFieldAltitude, TypeString, 0x100002, u"", false, false, EditStandard, kStock},
    {kFieldDirection, TypeString, 0x100002, u"", false, false, EditStandard, kStock},
    {kFieldMPAARating, TypeString, 0x4, u"mpaa=", false, false, EditStandard, kStock},
    {kFieldMPAARatingDescription, TypeString, 0x4, u"", false, false, EditStandard, kStock},
    {kFieldTagLine, TypeString, 0x4, u"tagline=", false, false, EditStandard, kStock},
    {kFieldAspectRatio, TypeString, 0x4, u"aspect=", false, false, EditStandard, kStock},
    {kFieldVideoStandard, TypeString, 0x4, u"", false, false, EditStandard, kStock},
    {kFieldCountry, TypeString, 0x4, u"country=", false, false, EditStandard, kStock},
    {kFieldDirector, TypeList, 0x4, u"director=", false, false, EditStandard, kStock},
    // The keyword's spelling is what stored searches use.
    {kFieldScreenwriter, TypeString, 0x4, u"screenwirter=", false, false, EditStandard, kStock},
    {kFieldProducer, TypeString, 0x4, u"producer=", false, false, EditStandard, kStock},
    {kFieldActors, TypeList, 0x4, u"actors=", false, false, EditStandard, kStock},
    {kFieldStudios, TypeList, 0x4, u"studios=", false, false, EditStandard, kStock},
    {kFieldCredits, TypeList, 0x4, u"credits=", false, false, EditStandard, kStock},
    {kFieldSeries, TypeString, 0x4, u"", false, true, EditStandard, kStock},
    {kFieldSeason, TypeString, 0x4, u"", false, true, EditStandard, kStock},
    {kFieldEpisode, TypeString, 0x4, u"", false, true, EditStandard, kStock},
    {kFieldTVChannel, TypeString, 0x10, u"", false, false, EditCannotEdit, kStock},
    {kFieldTVChannelNumber, TypeString, 0x10, u"", false, false, EditStandard, kStock},
    {kFieldTVTunerInputType, TypeString, 0x10, u"", false, false, EditCannotEdit, kStock},
    {kFieldTVXMLTVID, TypeString, 0x10, u"", false, false, EditStandard, kStock},
    {kFieldRecordingRuleID, TypeInteger, 0x10, u"", false, false, EditCannotEdit, kStock},
    {kFieldAlbumGain, TypeDecimal, 0x100001, u"albumgain=;ag=", false, false, EditClearOnly, kStock},
    {kFieldCompleteAlbum, TypeInteger, 0x1, u"completealbum=", false, false, EditCannotEdit, kStock},
    {kFieldMixAlbum, TypeInteger, 0x1, u"mixalbum=", false, false, EditCannotEdit, kStock},
    {kFieldAlbumArtistAuto, TypeString, 0x1, u"autoalbumartist=", false, false, EditStandard, kStock},
    {kFieldVolumeName, TypeString, 0x1f, u"volume=", false, false, EditStandard, kStock},
    {kFieldAlbumType, TypeString, 0x1, u"albumtype=", false, false, EditCannotEdit, kStock},
    {kFieldRemovable, TypeInteger, 0x1f, u"removable=", false, false, EditCannotEdit, kStock},
    {kFieldDateDay, TypeInteger, 0x1f, u"", false, false, EditStandard, kStock},
    {kFieldDateMonth, TypeString, 0x1f, u"", false, false, EditStandard, kStock},
    {kFieldDateYear, TypeInteger, 0x1f, u"year=", false, false, EditStandard, kStock},
    {kFieldDateFilenameFriendly, TypeString, 0x1f, u"", false, false, EditCannotEdit, kStock},
    {kFieldFilenameName, TypeString, 0x1f, u"", false, false, EditStandard, kStock},
    {kFieldFilenamePath, TypePath, 0x1f, u"", false, false, EditStandard, kStock},
    {kFieldArtistAlbumYear, TypeString, 0x1, u"", false, false, EditCannotEdit, kStock},
    {kFieldYearAlbum, TypeString, 0x1, u"", false, false, EditCannotEdit, kStock},
    {kFieldDimensions, TypeString, 0x100006, u"", false, false, EditCannotEdit, kStock},
    {kFieldWebMediaURL, TypeString, 0x1f, u"", false, true, EditStandard, kStock},
};
// clang-format on

struct SFieldUnits {
    // True for the decibel and hertz units and false for the rest. A merge overwrites the value in
    // an existing field, so a change here replaces what the library had stored.
    bool m_bShowUnits;
    // The text carries its own separator, as in "ISO-" with its hyphen. It is empty, not null,
    // where a unit has no prefix.
    const char16_t* m_pszPrefix;
    // Starts with a space where it is set, as in " star", so the spacing is part of the data and
    // has to be kept when a text is edited.
    const char16_t* m_pszSingular;
    // Units that do not change with the number repeat the singular here, as " dB" does; stars and
    // plays have a form of their own.
    const char16_t* m_pszPlural;
    // The bare unit without the leading space, "kbps" beside " kbps". It is empty for stars,
    // intensity and ISO.
    const char16_t* m_pszUnitName;
    // True for stars alone. It is the one unit member that a merge copies without reporting a
    // change, because it is taken from this table again at every load.
    bool m_bUnitsWhenEmpty;
};

// Singular and plural are the same text because the abbreviation has no plural; both have to be
// given, since ApplyExtras passes every member on as it stands.
constexpr SFieldUnits kKbpsUnits = {false, u"", u" kbps", u" kbps", u"kbps", false};
// The only units that also apply to an empty value. The rating's entry in kFieldExtras pairs them
// with the empty text "?".
constexpr SFieldUnits kStarUnits = {false, u"", u" star", u" stars", u"", true};
constexpr SFieldUnits kPlayUnits = {false, u"", u" play", u" plays", u"plays", false};
// Shared by kFieldReplayGain and kFieldAlbumGain, so an edit changes both fields.
constexpr SFieldUnits kDecibelUnits = {true, u"", u" dB", u" dB", u"dB", false};
constexpr SFieldUnits kIntensityUnits = {false, u"", u" intensity", u" intensity", u"", false};
constexpr SFieldUnits kBpmUnits = {false, u"", u" bpm", u" bpm", u"bpm", false};
constexpr SFieldUnits kHertzUnits = {true, u"", u" Hz", u" Hz", u"Hz", false};
// The only units with a prefix and no suffix: the singular, plural and unit name stay empty.
constexpr SFieldUnits kIsoUnits = {false, u"ISO-", u"", u"", u"", false};

// The members of the few rows that have more than the plain definition.
struct SFieldExtras {
    // The key FindExtras searches by. It has to equal the name of a row in kBuiltInFields; an
    // entry that matches no row is never picked up, and nothing reports it.
    const char16_t* m_pszName = u"";
    // Kept apart from the default value: the rating has the empty text "?" but no default,
    // kFieldStackTop has the default "-1" but no empty text, and kFieldUseBookmarking sets both to
    // "Default".
    const char16_t* m_pszEmptyText = u"";
    // Empty means that the row gives no default. Numbers are written as text too, as in "-1" and
    // "0" for the two stack fields.
    const char16_t* m_pszDefaultValue = u"";
    // A list separated by semicolons, such as "1;2;3;4;5" for the rating. Empty is what a field
    // without such a list passes on.
    const char16_t* m_pszAcceptableValues = u"";
    // Null and empty differ here: MakeDefinition tests the pointer, so even an empty string would
    // make the field calculated. LoadDataHolders skips calculated fields.
    const char16_t* m_pszExpression = nullptr; // set for a calculated field
    // Set for kFieldAlbumGain, kFieldCompleteAlbum and kFieldMixAlbum. It is independent of
    // m_pszExpression: these three are not calculated.
    bool m_bAlbumInfo = false;
    // Zero means none. Any other number takes precedence over m_pszDisplayName, which is then not
    // read at all, so an entry needs just one of the two.
    int m_nProductText = 0; // display name from the product definition
    // Null with a zero m_nProductText means that ApplyExtras sets no names, and AddField later has
    // the field fill in its empty ones.
    const char16_t* m_pszDisplayName = nullptr;
    // Read only when the entry also has a display name or a product text. A plural on its own
    // would have no effect, because ApplyExtras then skips the call that sets both names.
    const char16_t* m_pszPlural = nullptr; // null: made from the display name
    // Points to one of the constants above, which live as long as the program, so nothing has to
    // free it. Null leaves the definition's units as its constructor set them.
    const SFieldUnits* m_pUnits = nullptr;
};

// clang-format off
const SFieldExtras kFieldExtras[] = {
    {.m_pszName = kFieldBitrate, .m_pUnits = &kKbpsUnits},
    {.m_pszName = kFieldRating, .m_pszEmptyText = u"?", .m_pszAcceptableValues = u"1;2;3;4;5", .m_pUnits = &kStarUnits},
    {.m_pszName = kFieldTrackNumber, .m_pszDisplayName = u"Track #", .m_pszPlural = u"Track #'s"},
    {.m_pszName = kFieldDiscNumber, .m_pszDisplayName = u"Disc #", .m_pszPlural = u"Disc #'s"},
    {.m_pszName = kFieldMediaType, .m_pszEmptyText = u"Unknown", .m_pszAcceptableValues = kMediaTypes},
    {.m_pszName = kFieldMediaSubType, .m_pszAcceptableValues = kMediaSubTypes},
    {.m_pszName = kFieldReadOnly, .m_pszEmptyText = u"0", .m_pszAcceptableValues = u"0;1"},
    {.m_pszName = kFieldUseBookmarking, .m_pszEmptyText = u"Default", .m_pszDefaultValue = u"Default",
     .m_pszAcceptableValues = u"Default;Yes;No"},
    {.m_pszName = kFieldDateImported, .m_pszEmptyText = u"not imported", .m_nProductText = 36,
     .m_pszPlural = u"Dates Imported"},
    {.m_pszName = kFieldLastPlayed, .m_pszEmptyText = u"never played", .m_pszDisplayName = u"Last Played",
     .m_pszPlural = u"Last Played"},
    {.m_pszName = kFieldNumberPlays, .m_nProductText = 34, .m_pUnits = &kPlayUnits},
    {.m_pszName = kFieldLastSkipped, .m_pszEmptyText = u"never skipped", .m_pszDisplayName = u"Last Skipped",
     .m_pszPlural = u"Last Skipped"},
    {.m_pszName = kFieldFileType, .m_nProductText = 35},
    {.m_pszName = kFieldDateCreated, .m_pszDisplayName = u"Date Created", .m_pszPlural = u"Dates Created"},
    {.m_pszName = kFieldDateModified, .m_pszDisplayName = u"Date Modified", .m_pszPlural = u"Dates Modified"},
    {.m_pszName = kFieldCatalogNumber, .m_pszDisplayName = u"Catalog #", .m_pszPlural = u"Catalog #'s"},
    {.m_pszName = kFieldStackTop, .m_pszDefaultValue = u"-1"},
    {.m_pszName = kFieldStackView, .m_pszDefaultValue = u"0"},
    {.m_pszName = kFieldReplayGain, .m_pUnits = &kDecibelUnits},
    {.m_pszName = kFieldIntensity, .m_pszAcceptableValues = u"1;2;3;4;5", .m_pszDisplayName = u"Intensity",
     .m_pszPlural = u"Intensities", .m_pUnits = &kIntensityUnits},
    {.m_pszName = kFieldBPM, .m_pUnits = &kBpmUnits},
    {.m_pszName = kFieldSampleRate, .m_pUnits = &kHertzUnits},
    {.m_pszName = kFieldISO, .m_pUnits = &kIsoUnits},
    {.m_pszName = kFieldFlash, .m_pszDisplayName = u"Flash", .m_pszPlural = u"Flashes"},
    {.m_pszName = kFieldSeries, .m_nProductText = 37},
    {.m_pszName = kFieldSeason, .m_nProductText = 38},
    {.m_pszName = kFieldEpisode, .m_nProductText = 39},
    {.m_pszName = kFieldAlbumGain, .m_bAlbumInfo = true, .m_pUnits = &kDecibelUnits},
    {.m_pszName = kFieldCompleteAlbum, .m_bAlbumInfo = true},
    {.m_pszName = kFieldMixAlbum, .m_bAlbumInfo = true},
    {.m_pszName = kFieldAlbumArtistAuto, .m_pszExpression = u"AlbumArtist()"},
    {.m_pszName = kFieldVolumeName, .m_pszExpression = u"FileVolume()"},
    {.m_pszName = kFieldAlbumType, .m_pszExpression = u"AlbumType()"},
    {.m_pszName = kFieldRemovable, .m_pszExpression = u"IsRemovable()"},
    {.m_pszName = kFieldDateDay, .m_pszExpression = u"FormatDate(Day)&DataType=[Number]",
     .m_pszDisplayName = u"Day", .m_pszPlural = u"Days"},
    {.m_pszName = kFieldDateMonth, .m_pszExpression = u"FormatDate(Month)&DataType=[Month]",
     .m_pszDisplayName = u"Month", .m_pszPlural = u"Months"},
    {.m_pszName = kFieldDateYear, .m_pszExpression = u"FormatDate(Year)&DataType=[Number]",
     .m_pszDisplayName = u"Year", .m_pszPlural = u"Years"},
    {.m_pszName = kFieldDateFilenameFriendly, .m_pszExpression = u"FormatDate(Filename)",
     .m_pszDisplayName = u"Date (filename friendly)", .m_pszPlural = u"Dates (filename friendly)"},
    {.m_pszName = kFieldFilenameName, .m_pszExpression = u"FileName()",
     .m_pszDisplayName = u"Filename (name)", .m_pszPlural = u"Filenames (name)"},
    {.m_pszName = kFieldFilenamePath, .m_pszExpression = u"FilePath()&DataType=[Path]",
     .m_pszDisplayName = u"Filename (path)", .m_pszPlural = u"Filenames (path)"},
    {.m_pszName = kFieldArtistAlbumYear,
     .m_pszExpression = u"Clean([Artist] - [Album] /(FormatDate([Date, 0], Year)/))"},
    {.m_pszName = kFieldYearAlbum, .m_pszExpression = u"Clean(FormatDate([Date, 0], Year) - [Album])"},
    {.m_pszName = kFieldDimensions, .m_pszExpression = u"Clean([Width] x [Height])"},
};
// clang-format on

const SFieldExtras kNoExtras;

// Walks the table from the start, so of two entries with one name the first would win. The result
// refers to static data and stays valid; a field without an entry gets kNoExtras, which lets
// callers read the members without a null test.
const SFieldExtras& FindExtras(const char16_t* pszName)
{
    // The view makes the comparison below one of characters. Two plain pointers would be compared
    // by address, which need not match for equal texts. The name must not be null, since the view
    // measures its length.
    const std::u16string_view svName(pszName);
    // A linear search for each row is enough here: both tables are small and the search runs only
    // while the definitions are being built.
    const auto it = std::find_if(std::begin(kFieldExtras), std::end(kFieldExtras),
                                 [&](const SFieldExtras& extras) { return svName == extras.m_pszName; });
    // Both choices are existing constant objects of the same type, so the expression yields a
    // reference to one of them. A temporary in either place would be gone once the function
    // returns.
    return it == std::end(kFieldExtras) ? kNoExtras : *it;
}

// Joins the row with the extras that the constructor accepts. Display names and units are not
// among them: ApplyExtras sets those in a second step, so a caller with real extras has to call
// both.
std::unique_ptr<CLibraryField> MakeDefinition(HVDB* pDatabase, const SFieldDefinitionRow& row,
                                              const SFieldExtras& extras)
{
    // The expression alone decides this, and no row carries a flag for it. kFieldVolumeName has
    // "FileVolume()" and becomes calculated; kFieldBitrate has none and does not.
    const bool bCalculated = extras.m_pszExpression != nullptr;
    // The expression pointer is null for a field that is not calculated, so the constructor is
    // given an empty string in its place. The flag and the text therefore always agree.
    return std::make_unique<CLibraryField>(
        pDatabase, row.m_pszName, row.m_nDataType, row.m_nFlags, row.m_pszSearchKeywords, row.m_bDefaultSearch,
        row.m_bSavedInTag, row.m_nEditType, row.m_bStock, extras.m_pszEmptyText, extras.m_pszDefaultValue,
        extras.m_pszAcceptableValues, bCalculated, bCalculated ? extras.m_pszExpression : u"", extras.m_bAlbumInfo);
}

// Without a product definition the field's own name serves.
CWString GetDisplayNameOf(const SFieldExtras& extras)
{
    // The pointer is not null here: ApplyExtras calls this only if there is a display name or a
    // product text, and this branch has ruled out the product text.
    if (extras.m_nProductText == 0)
        return extras.m_pszDisplayName;
    const CWString strText = GetProductText(extras.m_nProductText, false);
    // For kFieldSeries, with product text 37, an empty answer gives the display name kFieldSeries
    // itself, so the caller never passes on an empty name from this path.
    return strText.IsEmpty() ? CWString(extras.m_pszName) : strText;
}

// Completes a definition made by MakeDefinition. It has to run before the definition goes to
// AddField, which may merge it into an existing field and delete it. With kNoExtras both
// conditions fail and nothing is changed.
void ApplyExtras(CLibraryField& definition, const SFieldExtras& extras)
{
    // kFieldTrackNumber passes "Track #" and "Track #'s". kFieldNumberPlays has the product text
    // 34 and no plural, so it passes an empty plural, as a null pointer must not be handed on.
    if (extras.m_pszDisplayName || extras.m_nProductText != 0)
        definition.SetDisplayNames(GetDisplayNameOf(extras), extras.m_pszPlural ? extras.m_pszPlural : u"");
    // All six members are set in one call, so a definition has either a full set of units or none
    // from here.
    if (const SFieldUnits* pUnits = extras.m_pUnits)
        definition.SetUnits(pUnits->m_bShowUnits, pUnits->m_pszPrefix, pUnits->m_pszSingular, pUnits->m_pszPlural,
                            pUnits->m_pszUnitName, pUnits->m_bUnitsWhenEmpty);
}

} // namespace

// Builds a field from the row alone. Even if the row's name has an entry in kFieldExtras, its
// units, names, expression and acceptable values are left out.
CLibraryField* MakeFieldDefinition(HVDB* pDatabase, const SFieldDefinitionRow& row)
{
    // The caller owns the returned object and has to delete it or hand it on, for instance to
    // AddField, which takes ownership.
    return MakeDefinition(pDatabase, row, kNoExtras).release();
}

// Builds the whole set first and only then changes the array. The merge mode matters for names
// that already exist: MergeNone leaves those fields as they are, while MergeEverything also resets
// names, keywords, tag saving and default search. m_pDatabase may be null, as in the scratch array
// of RevertToDefaultFields.
void CFieldArray::AddBuiltInFields(int nMergeMode)
{
    // Owning pointers free the finished definitions if a later one throws, and the array has not
    // been touched by then.
    std::vector<std::unique_ptr<CLibraryField>> aDefinitions;
    // The number of rows is known, so the vector does not have to grow while it is being filled.
    aDefinitions.reserve(std::size(kBuiltInFields));
    // Table order is kept through both loops. In an empty array it becomes the order of the
    // fields, and with it their index and their order in the saved section.
    for (const SFieldDefinitionRow& row : kBuiltInFields) {
        const SFieldExtras& extras = FindExtras(row.m_pszName);
        // Stored before the extras are applied, so the vector already owns the object if setting a
        // name or unit throws.
        aDefinitions.push_back(MakeDefinition(m_pDatabase, row, extras));
        ApplyExtras(*aDefinitions.back(), extras);
    }
    // Each definition leaves the vector right before AddField takes it over, so it has one owner
    // at every moment. The last argument asks for an immediate index: every field can be found by
    // name before the next is added, at the price of a rebuild per new field.
    for (auto& spDefinition : aDefinitions)
        AddField(spDefinition.release(), nMergeMode, false);
}
