// The stock fields every library carries, in the stored order of a new library.

#include <algorithm>
#include <memory>
#include <vector>

#include "library/fields/FieldArray.h"
#include "library/fields/FieldDefinitionRow.h"
#include "library/fields/LibraryField.h"
#include "system/tools/ProductInfo.h"

namespace {

// The values "Media Type" and "Media Sub Type" accept.
constexpr const char16_t* kMediaTypes = u"Audio;Image;Video;TV;Data;Playlist";
constexpr const char16_t* kMediaSubTypes =
    u"Podcast;Audiobook;Radio;Movie;Music Video;TV Show;Home Video;Karaoke;Remix;Single";

constexpr bool kStock = true;
constexpr bool kUser = false;

// clang-format off
constexpr SFieldDefinitionRow kBuiltInFields[] = {
    {u"Filename", TypePath, 0x12001f, u"filename=;location=", true, false, EditFilename, kStock},
    {u"Name", TypeString, 0x1f, u"name=;title=;n=", true, true, EditStandard, kStock},
    {u"Artist", TypeString, 0x1f, u"artist=;ar=", true, true, EditStandard, kStock},
    {u"Album", TypeString, 0x1f, u"album=;al=", true, true, EditStandard, kStock},
    {u"Genre", TypeString, 0x1f, u"genre=;g=", true, true, EditStandard, kStock},
    {u"Band", TypeString, 0x1, u"band=;bd=", true, true, EditStandard, kStock},
    {u"Comment", TypeString, 0x1f, u"comment=;c=", true, true, EditStandard, kStock},
    {u"Date", TypeDate, 0x1f, u"date=;d=", false, true, EditStandard, kStock},
    {u"Bitrate", TypeInteger, 0x120005, u"bitrate=", true, false, EditCannotEdit, kStock},
    {u"Image File", TypeImageFile, 0x5, u"imagefile=", false, true, EditCannotEdit, kStock},
    {u"Rating", TypeInteger, 0x1f, u"rating=;r=", true, true, EditFiveStars, kStock},
    {u"Duration", TypeDuration, 0x120005, u"length=;duration=", false, false, EditCannotEdit, kStock},
    {u"Track #", TypeInteger, 0x1, u"tracknumber=;t=", true, true, EditStandard, kStock},
    {u"Disc #", TypeInteger, 0x5, u"", true, true, EditStandard, kStock},
    {u"Media Type", TypeString, 0x12001f, u"mediatype=", true, false, EditStandard, kStock},
    {u"Notes", TypeString, 0x1f, u"notes=", false, true, EditLargeValue, kStock},
    {u"Keywords", TypeList, 0x1f, u"keyword=;keywords=;kw=", true, true, EditStandard, kStock},
    {u"Album Artist", TypeString, 0x1, u"albumartist=", false, true, EditStandard, kStock},
    {u"People", TypeList, 0x1f, u"people=", true, true, EditStandard, kStock},
    {u"Places", TypeList, 0x1f, u"places=", true, true, EditStandard, kStock},
    {u"Events", TypeList, 0x1f, u"events=", true, true, EditStandard, kStock},
    {u"Access Rating", TypeString, 0x1f, u"accessrating=", false, true, EditStandard, kStock},
    {u"Text", TypeString, 0x8, u"", false, false, EditCannotEdit, kStock},
    {u"Description", TypeString, 0x1f, u"", true, true, EditStandard, kStock},
    {u"Media Sub Type", TypeString, 0x1f, u"mediasubtype=", true, false, EditStandard, kStock},
    {u"Custom", TypeString, 0x1f, u"", false, true, EditStandard, kStock},
    {u"Grouping", TypeString, 0x1f, u"", false, true, EditStandard, kStock},
    {u"Original Title", TypeString, 0x1f, u"", false, false, EditStandard, kUser},
    {u"Read Only", TypeInteger, 0x1001f, u"readonly=", false, false, EditCannotEdit, kStock},
    {u"Get Cover Art Info", TypeString, 0x1000d, u"", false, false, EditCannotEdit, kStock},
    {u"Usage Reporting Info", TypeString, 0x1001f, u"", false, false, EditCannotEdit, kStock},
    {u"Flickr Info", TypeString, 0x110006, u"", false, false, EditCannotEdit, kStock},
    {u"Playback Range", TypeString, 0x5, u"playbackrange=", false, false, EditCannotEdit, kStock},
    {u"Use Bookmarking", TypeString, 0x5, u"", false, false, EditStandard, kStock},
    {u"Bookmark", TypeString, 0x100005, u"", false, false, EditClearOnly, kStock},
    {u"Playback Info", TypeString, 0x5, u"", false, false, EditStandard, kStock},
    {u"Date Imported", TypeTimestamp, 0x8001f, u"dateimported=", false, false, EditCannotEdit, kStock},
    {u"Last Played", TypeTimestamp, 0x1f, u"lastplayed=", false, false, EditClearOnly, kStock},
    {u"Number Plays", TypeInteger, 0x1f, u"numberplays=", false, false, EditClearOnly, kStock},
    {u"Skip Count", TypeInteger, 0x1f, u"skipcount=", false, false, EditClearOnly, kStock},
    {u"Last Skipped", TypeTimestamp, 0x1f, u"lastskipped=", false, false, EditClearOnly, kStock},
    {u"File Type", TypeString, 0x12001f, u"filetype=", true, false, EditStandard, kStock},
    {u"File Size", TypeFileSize, 0x12001f, u"size=", false, false, EditCannotEdit, kStock},
    {u"Date Created", TypeTimestamp, 0x8001f, u"", false, false, EditCannotEdit, kStock},
    {u"Date Modified", TypeTimestamp, 0x8001f, u"", false, false, EditCannotEdit, kStock},
    {u"Compression", TypeString, 0x120001, u"", false, false, EditCannotEdit, kStock},
    {u"Encoding Settings", TypeString, 0x12001f, u"", false, false, EditStandard, kStock},
    {u"Protection Type", TypeString, 0x100005, u"protectiontype=", false, false, EditCannotEdit, kStock},
    {u"Lyrics", TypeString, 0x5, u"lyrics=", false, true, EditLargeValue, kStock},
    {u"Lyricist", TypeString, 0x5, u"", false, true, EditStandard, kStock},
    {u"Catalog #", TypeString, 0x1f, u"", false, true, EditStandard, kStock},
    {u"UPC", TypeString, 0x1f, u"", false, true, EditStandard, kStock},
    {u"Publisher", TypeString, 0x1f, u"", false, true, EditStandard, kStock},
    {u"Copyright", TypeString, 0x1f, u"copyright=", false, true, EditStandard, kStock},
    {u"Composer", TypeString, 0x1, u"composer=", false, true, EditStandard, kStock},
    {u"Conductor", TypeString, 0x1, u"conductor=", false, true, EditStandard, kStock},
    {u"Orchestra", TypeString, 0x1, u"", false, true, EditStandard, kStock},
    {u"Period", TypeString, 0x1, u"", false, true, EditStandard, kStock},
    {u"Instrument", TypeString, 0x1, u"", false, true, EditStandard, kStock},
    {u"Style", TypeString, 0x1, u"", false, true, EditStandard, kStock},
    {u"Soloists", TypeList, 0x1, u"", false, true, EditStandard, kStock},
    {u"Thumbnail Offset Small", TypeInteger, 0x11001f, u"", false, false, EditCannotEdit, kStock},
    {u"Thumbnail Offset Medium", TypeInteger, 0x11001f, u"", false, false, EditCannotEdit, kStock},
    {u"Thumbnail Offset Large", TypeInteger, 0x11001f, u"", false, false, EditCannotEdit, kStock},
    {u"Thumbnail Info", TypeInteger, 0x11001f, u"", false, false, EditCannotEdit, kStock},
    {u"Thumbnail Info (Local)", TypeInteger, 0x11001f, u"", false, false, EditCannotEdit, kStock},
    {u"Stack Top", TypeInteger, 0x13001f, u"", false, false, EditCannotEdit, kStock},
    {u"Stack Files", TypeString, 0x13001f, u"", false, false, EditCannotEdit, kStock},
    {u"Stack View", TypeInteger, 0x13001f, u"", false, false, EditCannotEdit, kStock},
    {u"Stack Tag", TypeString, 0x12001f, u"stacktag=", false, false, EditCannotEdit, kStock},
    {u"Replay Gain", TypeDecimal, 0x1, u"replaygain=;rg=", false, true, EditClearOnly, kStock},
    {u"Peak Level", TypePercentage, 0x1, u"peaklevel=", false, true, EditClearOnly, kStock},
    {u"Intensity", TypeInteger, 0x1, u"intensity=", false, true, EditStandard, kStock},
    {u"BPM", TypeInteger, 0x1, u"bpm=", false, true, EditStandard, kStock},
    {u"Sample Rate", TypeInteger, 0x120001, u"", false, false, EditCannotEdit, kStock},
    {u"Channels", TypeInteger, 0x120001, u"", false, false, EditCannotEdit, kStock},
    {u"Bit Depth", TypeInteger, 0x120001, u"", false, false, EditCannotEdit, kStock},
    {u"Audio Analysis Info", TypeString, 0x10001, u"", false, false, EditCannotEdit, kStock},
    {u"Width", TypeInteger, 0x120006, u"width=", false, false, EditCannotEdit, kStock},
    {u"Height", TypeInteger, 0x120006, u"height=", false, false, EditCannotEdit, kStock},
    {u"Camera", TypeString, 0x2, u"", true, false, EditStandard, kStock},
    {u"Rotation", TypeInteger, 0x2, u"", false, false, EditStandard, kStock},
    {u"Aperture", TypeString, 0x100002, u"", false, false, EditCannotEdit, kStock},
    {u"ISO", TypeString, 0x100002, u"", false, false, EditCannotEdit, kStock},
    {u"Shutter Speed", TypeString, 0x100002, u"", false, false, EditCannotEdit, kStock},
    {u"Focal Length", TypeString, 0x100002, u"", false, false, EditCannotEdit, kStock},
    {u"Flash", TypeString, 0x100002, u"", false, false, EditCannotEdit, kStock},
    {u"Edit Info", TypeString, 0x110002, u"", false, false, EditCannotEdit, kStock},
    {u"Caption", TypeString, 0x2, u"caption=", true, true, EditStandard, kStock},
    {u"Latitude", TypeString, 0x100002, u"", false, false, EditStandard, kStock},
    {u"Longitude", TypeString, 0x100002, u"", false, false, EditStandard, kStock},
    {u"Altitude", TypeString, 0x100002, u"", false, false, EditStandard, kStock},
    {u"Direction", TypeString, 0x100002, u"", false, false, EditStandard, kStock},
    {u"MPAA Rating", TypeString, 0x4, u"mpaa=", false, false, EditStandard, kStock},
    {u"MPAA Rating Description", TypeString, 0x4, u"", false, false, EditStandard, kStock},
    {u"Tag Line", TypeString, 0x4, u"tagline=", false, false, EditStandard, kStock},
    {u"Aspect Ratio", TypeString, 0x4, u"aspect=", false, false, EditStandard, kStock},
    {u"Video Standard", TypeString, 0x4, u"", false, false, EditStandard, kStock},
    {u"Country", TypeString, 0x4, u"country=", false, false, EditStandard, kStock},
    {u"Director", TypeList, 0x4, u"director=", false, false, EditStandard, kStock},
    // The keyword's spelling is what stored searches use.
    {u"Screenwriter", TypeString, 0x4, u"screenwirter=", false, false, EditStandard, kStock},
    {u"Producer", TypeString, 0x4, u"producer=", false, false, EditStandard, kStock},
    {u"Actors", TypeList, 0x4, u"actors=", false, false, EditStandard, kStock},
    {u"Studios", TypeList, 0x4, u"studios=", false, false, EditStandard, kStock},
    {u"Credits", TypeList, 0x4, u"credits=", false, false, EditStandard, kStock},
    {u"Series", TypeString, 0x4, u"", false, true, EditStandard, kStock},
    {u"Season", TypeString, 0x4, u"", false, true, EditStandard, kStock},
    {u"Episode", TypeString, 0x4, u"", false, true, EditStandard, kStock},
    {u"TV Channel", TypeString, 0x10, u"", false, false, EditCannotEdit, kStock},
    {u"TV Channel Number", TypeString, 0x10, u"", false, false, EditStandard, kStock},
    {u"TV Tuner Input Type", TypeString, 0x10, u"", false, false, EditCannotEdit, kStock},
    {u"TV XMLTV ID", TypeString, 0x10, u"", false, false, EditStandard, kStock},
    {u"Recording Rule ID", TypeInteger, 0x10, u"", false, false, EditCannotEdit, kStock},
    {u"Album Gain", TypeDecimal, 0x100001, u"albumgain=;ag=", false, false, EditClearOnly, kStock},
    {u"Complete Album", TypeInteger, 0x1, u"completealbum=", false, false, EditCannotEdit, kStock},
    {u"Mix Album", TypeInteger, 0x1, u"mixalbum=", false, false, EditCannotEdit, kStock},
    {u"Album Artist (auto)", TypeString, 0x1, u"autoalbumartist=", false, false, EditStandard, kStock},
    {u"Volume Name", TypeString, 0x1f, u"volume=", false, false, EditStandard, kStock},
    {u"Album Type", TypeString, 0x1, u"albumtype=", false, false, EditCannotEdit, kStock},
    {u"Removable", TypeInteger, 0x1f, u"removable=", false, false, EditCannotEdit, kStock},
    {u"Date (day)", TypeInteger, 0x1f, u"", false, false, EditStandard, kStock},
    {u"Date (month)", TypeString, 0x1f, u"", false, false, EditStandard, kStock},
    {u"Date (year)", TypeInteger, 0x1f, u"year=", false, false, EditStandard, kStock},
    {u"Date (filename friendly)", TypeString, 0x1f, u"", false, false, EditCannotEdit, kStock},
    {u"Filename (name)", TypeString, 0x1f, u"", false, false, EditStandard, kStock},
    {u"Filename (path)", TypePath, 0x1f, u"", false, false, EditStandard, kStock},
    {u"Artist - Album (Year)", TypeString, 0x1, u"", false, false, EditCannotEdit, kStock},
    {u"Year - Album", TypeString, 0x1, u"", false, false, EditCannotEdit, kStock},
    {u"Dimensions", TypeString, 0x100006, u"", false, false, EditCannotEdit, kStock},
    {u"Web Media URL", TypeString, 0x1f, u"", false, true, EditStandard, kStock},
};
// clang-format on

struct SFieldUnits {
    bool m_bShowUnits;
    const char16_t* m_pszPrefix;
    const char16_t* m_pszSingular;
    const char16_t* m_pszPlural;
    const char16_t* m_pszUnitName;
    bool m_bUnitsWhenEmpty;
};

constexpr SFieldUnits kKbpsUnits = {false, u"", u" kbps", u" kbps", u"kbps", false};
constexpr SFieldUnits kStarUnits = {false, u"", u" star", u" stars", u"", true};
constexpr SFieldUnits kPlayUnits = {false, u"", u" play", u" plays", u"plays", false};
constexpr SFieldUnits kDecibelUnits = {true, u"", u" dB", u" dB", u"dB", false};
constexpr SFieldUnits kIntensityUnits = {false, u"", u" intensity", u" intensity", u"", false};
constexpr SFieldUnits kBpmUnits = {false, u"", u" bpm", u" bpm", u"bpm", false};
constexpr SFieldUnits kHertzUnits = {true, u"", u" Hz", u" Hz", u"Hz", false};
constexpr SFieldUnits kIsoUnits = {false, u"ISO-", u"", u"", u"", false};

// The members of the few rows that have more than the plain definition.
struct SFieldExtras {
    const char16_t* m_pszName = u"";
    const char16_t* m_pszEmptyText = u"";
    const char16_t* m_pszDefaultValue = u"";
    const char16_t* m_pszAcceptableValues = u"";
    const char16_t* m_pszExpression = nullptr;  // set for a calculated field
    bool m_bAlbumInfo = false;
    int m_nProductText = 0;  // display name from the product definition
    const char16_t* m_pszDisplayName = nullptr;
    const char16_t* m_pszPlural = nullptr;  // null: made from the display name
    const SFieldUnits* m_pUnits = nullptr;
};

// clang-format off
const SFieldExtras kFieldExtras[] = {
    {.m_pszName = u"Bitrate", .m_pUnits = &kKbpsUnits},
    {.m_pszName = u"Rating", .m_pszEmptyText = u"?", .m_pszAcceptableValues = u"1;2;3;4;5", .m_pUnits = &kStarUnits},
    {.m_pszName = u"Track #", .m_pszDisplayName = u"Track #", .m_pszPlural = u"Track #'s"},
    {.m_pszName = u"Disc #", .m_pszDisplayName = u"Disc #", .m_pszPlural = u"Disc #'s"},
    {.m_pszName = u"Media Type", .m_pszEmptyText = u"Unknown", .m_pszAcceptableValues = kMediaTypes},
    {.m_pszName = u"Media Sub Type", .m_pszAcceptableValues = kMediaSubTypes},
    {.m_pszName = u"Read Only", .m_pszEmptyText = u"0", .m_pszAcceptableValues = u"0;1"},
    {.m_pszName = u"Use Bookmarking", .m_pszEmptyText = u"Default", .m_pszDefaultValue = u"Default",
     .m_pszAcceptableValues = u"Default;Yes;No"},
    {.m_pszName = u"Date Imported", .m_pszEmptyText = u"not imported", .m_nProductText = 36,
     .m_pszPlural = u"Dates Imported"},
    {.m_pszName = u"Last Played", .m_pszEmptyText = u"never played", .m_pszDisplayName = u"Last Played",
     .m_pszPlural = u"Last Played"},
    {.m_pszName = u"Number Plays", .m_nProductText = 34, .m_pUnits = &kPlayUnits},
    {.m_pszName = u"Last Skipped", .m_pszEmptyText = u"never skipped", .m_pszDisplayName = u"Last Skipped",
     .m_pszPlural = u"Last Skipped"},
    {.m_pszName = u"File Type", .m_nProductText = 35},
    {.m_pszName = u"Date Created", .m_pszDisplayName = u"Date Created", .m_pszPlural = u"Dates Created"},
    {.m_pszName = u"Date Modified", .m_pszDisplayName = u"Date Modified", .m_pszPlural = u"Dates Modified"},
    {.m_pszName = u"Catalog #", .m_pszDisplayName = u"Catalog #", .m_pszPlural = u"Catalog #'s"},
    {.m_pszName = u"Stack Top", .m_pszDefaultValue = u"-1"},
    {.m_pszName = u"Stack View", .m_pszDefaultValue = u"0"},
    {.m_pszName = u"Replay Gain", .m_pUnits = &kDecibelUnits},
    {.m_pszName = u"Intensity", .m_pszAcceptableValues = u"1;2;3;4;5", .m_pszDisplayName = u"Intensity",
     .m_pszPlural = u"Intensities", .m_pUnits = &kIntensityUnits},
    {.m_pszName = u"BPM", .m_pUnits = &kBpmUnits},
    {.m_pszName = u"Sample Rate", .m_pUnits = &kHertzUnits},
    {.m_pszName = u"ISO", .m_pUnits = &kIsoUnits},
    {.m_pszName = u"Flash", .m_pszDisplayName = u"Flash", .m_pszPlural = u"Flashes"},
    {.m_pszName = u"Series", .m_nProductText = 37},
    {.m_pszName = u"Season", .m_nProductText = 38},
    {.m_pszName = u"Episode", .m_nProductText = 39},
    {.m_pszName = u"Album Gain", .m_bAlbumInfo = true, .m_pUnits = &kDecibelUnits},
    {.m_pszName = u"Complete Album", .m_bAlbumInfo = true},
    {.m_pszName = u"Mix Album", .m_bAlbumInfo = true},
    {.m_pszName = u"Album Artist (auto)", .m_pszExpression = u"AlbumArtist()"},
    {.m_pszName = u"Volume Name", .m_pszExpression = u"FileVolume()"},
    {.m_pszName = u"Album Type", .m_pszExpression = u"AlbumType()"},
    {.m_pszName = u"Removable", .m_pszExpression = u"IsRemovable()"},
    {.m_pszName = u"Date (day)", .m_pszExpression = u"FormatDate(Day)&DataType=[Number]",
     .m_pszDisplayName = u"Day", .m_pszPlural = u"Days"},
    {.m_pszName = u"Date (month)", .m_pszExpression = u"FormatDate(Month)&DataType=[Month]",
     .m_pszDisplayName = u"Month", .m_pszPlural = u"Months"},
    {.m_pszName = u"Date (year)", .m_pszExpression = u"FormatDate(Year)&DataType=[Number]",
     .m_pszDisplayName = u"Year", .m_pszPlural = u"Years"},
    {.m_pszName = u"Date (filename friendly)", .m_pszExpression = u"FormatDate(Filename)",
     .m_pszDisplayName = u"Date (filename friendly)", .m_pszPlural = u"Dates (filename friendly)"},
    {.m_pszName = u"Filename (name)", .m_pszExpression = u"FileName()",
     .m_pszDisplayName = u"Filename (name)", .m_pszPlural = u"Filenames (name)"},
    {.m_pszName = u"Filename (path)", .m_pszExpression = u"FilePath()&DataType=[Path]",
     .m_pszDisplayName = u"Filename (path)", .m_pszPlural = u"Filenames (path)"},
    {.m_pszName = u"Artist - Album (Year)",
     .m_pszExpression = u"Clean([Artist] - [Album] /(FormatDate([Date, 0], Year)/))"},
    {.m_pszName = u"Year - Album", .m_pszExpression = u"Clean(FormatDate([Date, 0], Year) - [Album])"},
    {.m_pszName = u"Dimensions", .m_pszExpression = u"Clean([Width] x [Height])"},
};
// clang-format on

const SFieldExtras kNoExtras;

const SFieldExtras& FindExtras(const char16_t* pszName)
{
    const std::u16string_view svName(pszName);
    const auto it = std::find_if(std::begin(kFieldExtras), std::end(kFieldExtras),
                                 [&](const SFieldExtras& extras) { return svName == extras.m_pszName; });
    return it == std::end(kFieldExtras) ? kNoExtras : *it;
}

std::unique_ptr<CLibraryField> MakeDefinition(HVDB* pDatabase, const SFieldDefinitionRow& row,
                                              const SFieldExtras& extras)
{
    const bool bCalculated = extras.m_pszExpression != nullptr;
    return std::make_unique<CLibraryField>(
        pDatabase, row.m_pszName, row.m_nDataType, row.m_nFlags, row.m_pszSearchKeywords, row.m_bDefaultSearch,
        row.m_bSavedInTag, row.m_nEditType, row.m_bStock, extras.m_pszEmptyText, extras.m_pszDefaultValue,
        extras.m_pszAcceptableValues, bCalculated, bCalculated ? extras.m_pszExpression : u"", extras.m_bAlbumInfo);
}

// Without a product definition the field's own name serves.
CWString GetDisplayNameOf(const SFieldExtras& extras)
{
    if (extras.m_nProductText == 0)
        return extras.m_pszDisplayName;
    const CWString strText = GetProductText(extras.m_nProductText, false);
    return strText.IsEmpty() ? CWString(extras.m_pszName) : strText;
}

void ApplyExtras(CLibraryField& definition, const SFieldExtras& extras)
{
    if (extras.m_pszDisplayName || extras.m_nProductText != 0)
        definition.SetDisplayNames(GetDisplayNameOf(extras), extras.m_pszPlural ? extras.m_pszPlural : u"");
    if (const SFieldUnits* pUnits = extras.m_pUnits)
        definition.SetUnits(pUnits->m_bShowUnits, pUnits->m_pszPrefix, pUnits->m_pszSingular, pUnits->m_pszPlural,
                            pUnits->m_pszUnitName, pUnits->m_bUnitsWhenEmpty);
}

} // namespace

CLibraryField* MakeFieldDefinition(HVDB* pDatabase, const SFieldDefinitionRow& row)
{
    return MakeDefinition(pDatabase, row, kNoExtras).release();
}

void CFieldArray::AddBuiltInFields(int nMergeMode)
{
    std::vector<std::unique_ptr<CLibraryField>> aDefinitions;
    aDefinitions.reserve(std::size(kBuiltInFields));
    for (const SFieldDefinitionRow& row : kBuiltInFields) {
        const SFieldExtras& extras = FindExtras(row.m_pszName);
        aDefinitions.push_back(MakeDefinition(m_pDatabase, row, extras));
        ApplyExtras(*aDefinitions.back(), extras);
    }
    for (auto& spDefinition : aDefinitions)
        AddField(spDefinition.release(), nMergeMode, false);
}
