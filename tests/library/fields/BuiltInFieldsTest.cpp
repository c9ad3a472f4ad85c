// The stock field table: what a new library gets, and how the merge modes treat a table the
// user changed.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/support/LibraryTest.h"

namespace {

// Also the index of the first field added after the table, which the merge tests use to check that
// nothing slips in ahead of a user's field.
constexpr int kStockTableSize = 130;

// Leaves filling the table to each test, so a test can choose the merge mode. The merge fixture
// further down derives from it and fills the table in its SetUp.
class BuiltInFieldsTest : public CLibraryTest {
protected:
    // A missing field fails the test.
    CLibraryField& Field(const char16_t* pszName)
    {
        // Throws because GoogleTest's fatal assertions return without a value and so can't be used
        // in a function that returns a reference. The exception ends the test with the missing
        // name in its message.
        CLibraryField* pField = Fields().FindField(pszName);
        if (!pField)
            throw std::runtime_error("no field " + CWString(pszName).ToUtf8());
        return *pField;
    }
};

// Joins the keywords into one string, such as "artist=;ar=", so a single comparison covers their
// number, order and spelling.
std::string Keywords(const CLibraryField& field)
{
    return field.m_aSearchKeywords.Join(u";").ToUtf8();
}

TEST_F(BuiltInFieldsTest, NewLibraryGetsTheTableInOrder)
{
    Fields().AddBuiltInFields(MergeEverything);
    // A row that repeated an earlier name would be merged into that field instead of adding one,
    // and the count would fall below the table size.
    ASSERT_EQ(kStockTableSize, Fields().GetCount()) << "every row is a field of its own name";

    // The expected position of each field. A new library numbers its fields in this order, so a
    // row inserted in the middle shifts the index of each one after it.
    const char16_t* const kOrder[] = {
        u"Filename",
        u"Name",
        u"Artist",
        u"Album",
        u"Genre",
        u"Band",
        u"Comment",
        u"Date",
        u"Bitrate",
        u"Image File",
        u"Rating",
        u"Duration",
        u"Track #",
        u"Disc #",
        u"Media Type",
        u"Notes",
        u"Keywords",
        u"Album Artist",
        u"People",
        u"Places",
        u"Events",
        u"Access Rating",
        u"Text",
        u"Description",
        u"Media Sub Type",
        u"Custom",
        u"Grouping",
        u"Original Title",
        u"Read Only",
        u"Get Cover Art Info",
        u"Usage Reporting Info",
        u"Flickr Info",
        u"Playback Range",
        u"Use Bookmarking",
        u"Bookmark",
        u"Playback Info",
        u"Date Imported",
        u"Last Played",
        u"Number Plays",
        u"Skip Count",
        u"Last Skipped",
        u"File Type",
        u"File Size",
        u"Date Created",
        u"Date Modified",
        u"Compression",
        u"Encoding Settings",
        u"Protection Type",
        u"Lyrics",
        u"Lyricist",
        u"Catalog #",
        u"UPC",
        u"Publisher",
        u"Copyright",
        u"Composer",
        u"Conductor",
        u"Orchestra",
        u"Period",
        u"Instrument",
        u"Style",
        u"Soloists",
        u"Thumbnail Offset Small",
        u"Thumbnail Offset Medium",
        u"Thumbnail Offset Large",
        u"Thumbnail Info",
        u"Thumbnail Info (Local)",
        u"Stack Top",
        u"Stack Files",
        u"Stack View",
        u"Stack Tag",
        u"Replay Gain",
        u"Peak Level",
        u"Intensity",
        u"BPM",
        u"Sample Rate",
        u"Channels",
        u"Bit Depth",
        u"Audio Analysis Info",
        u"Width",
        u"Height",
        u"Camera",
        u"Rotation",
        u"Aperture",
        u"ISO",
        u"Shutter Speed",
        u"Focal Length",
        u"Flash",
        u"Edit Info",
        u"Caption",
        u"Latitude",
        u"Longitude",
        u"Altitude",
        u"Direction",
        u"MPAA Rating",
        u"MPAA Rating Description",
        u"Tag Line",
        u"Aspect Ratio",
        u"Video Standard",
        u"Country",
        u"Director",
        u"Screenwriter",
        u"Producer",
        u"Actors",
        u"Studios",
        u"Credits",
        u"Series",
        u"Season",
        u"Episode",
        u"TV Channel",
        u"TV Channel Number",
        u"TV Tuner Input Type",
        u"TV XMLTV ID",
        u"Recording Rule ID",
        u"Album Gain",
        u"Complete Album",
        u"Mix Album",
        u"Album Artist (auto)",
        u"Volume Name",
        u"Album Type",
        u"Removable",
        u"Date (day)",
        u"Date (month)",
        u"Date (year)",
        u"Date (filename friendly)",
        u"Filename (name)",
        u"Filename (path)",
        u"Artist - Album (Year)",
        u"Year - Album",
        u"Dimensions",
        u"Web Media URL",
    };
    // Stops the build when the list and the constant drift apart; otherwise the loop below could
    // read past the end of the list or leave its tail unchecked.
    static_assert(std::size(kOrder) == kStockTableSize);
    for (int i = 0; i < kStockTableSize; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CWString(kOrder[i]), Fields().GetAt(i)->m_strName);
        // The index stored in the field must agree with its place in the array.
        EXPECT_EQ(i, Fields().GetAt(i)->m_nIndex);
    }

    // Counts the fields that aren't stock over the whole table, so a second one would be noticed
    // even if nobody named it here. Original Title is the single exception.
    int nUserFields = 0;
    for (int i = 0; i < Fields().GetCount(); ++i)
        nUserFields += Fields().GetAt(i)->m_bStock ? 0 : 1;
    EXPECT_EQ(1, nUserFields);
    EXPECT_FALSE(Field(u"Original Title").m_bStock);
}

// Checks a sample of rows member by member. The sample mixes data types, flags, edit types,
// default values and lists of acceptable values, so that a value landing in the wrong member shows
// up.
TEST_F(BuiltInFieldsTest, RowsCarryEveryMember)
{
    Fields().AddBuiltInFields(MergeEverything);
    // The members follow the order of the initialisers below, and several neighbours share a type,
    // so swapping two of them would still compile.
    struct SRow {
        const char16_t* pszName;
        int nDataType;
        uint32_t nFlags;
        const char* szKeywords;
        bool bDefaultSearch, bSavedInTag;
        int nEditType;
        const char16_t* pszEmptyText;
        const char16_t* pszDefault;
        const char16_t* pszAcceptable;
        bool bAlbumInfo;
        const char16_t* pszDisplay;
        const char16_t* pszPlural;
    };
    // Most plurals just add an "s", but some need their own form: "Track #'s", "Dates Imported"
    // and "Intensities". An empty text means the field has no such value, while Stack Top has a
    // real default of "-1".
    const SRow kRows[] = {
        {u"Filename", TypePath, 0x12001f, "filename=;location=", true, false, EditFilename, u"", u"", u"", false,
         u"Filename", u"Filenames"},
        {u"Rating", TypeInteger, 0x1f, "rating=;r=", true, true, EditFiveStars, u"?", u"", u"1;2;3;4;5", false,
         u"Rating", u"Ratings"},
        {u"Track #", TypeInteger, 0x1, "tracknumber=;t=", true, true, EditStandard, u"", u"", u"", false, u"Track #",
         u"Track #'s"},
        {u"Media Type", TypeString, 0x12001f, "mediatype=", true, false, EditStandard, u"Unknown", u"",
         u"Audio;Image;Video;TV;Data;Playlist", false, u"Media Type", u"Media Types"},
        {u"Media Sub Type", TypeString, 0x1f, "mediasubtype=", true, false, EditStandard, u"", u"",
         u"Podcast;Audiobook;Radio;Movie;Music Video;TV Show;Home Video;Karaoke;Remix;Single", false, u"Media Sub Type",
         u"Media Sub Types"},
        {u"Use Bookmarking", TypeString, 0x5, "", false, false, EditStandard, u"Default", u"Default", u"Default;Yes;No",
         false, u"Use Bookmarking", u"Use Bookmarkings"},
        // Without a product definition the name serves as display name.
        {u"Date Imported", TypeTimestamp, 0x8001f, "dateimported=", false, false, EditCannotEdit, u"not imported", u"",
         u"", false, u"Date Imported", u"Dates Imported"},
        {u"File Type", TypeString, 0x12001f, "filetype=", true, false, EditStandard, u"", u"", u"", false, u"File Type",
         u"File Types"},
        {u"Stack Top", TypeInteger, 0x13001f, "", false, false, EditCannotEdit, u"", u"-1", u"", false, u"Stack Top",
         u"Stack Tops"},
        {u"Peak Level", TypePercentage, 0x1, "peaklevel=", false, true, EditClearOnly, u"", u"", u"", false,
         u"Peak Level", u"Peak Levels"},
        {u"Intensity", TypeInteger, 0x1, "intensity=", false, true, EditStandard, u"", u"", u"1;2;3;4;5", false,
         u"Intensity", u"Intensities"},
        {u"Screenwriter", TypeString, 0x4, "screenwirter=", false, false, EditStandard, u"", u"", u"", false,
         u"Screenwriter", u"Screenwriters"},
        {u"Album Gain", TypeDecimal, 0x100001, "albumgain=;ag=", false, false, EditClearOnly, u"", u"", u"", true,
         u"Album Gain", u"Album Gains"},
        {u"Mix Album", TypeInteger, 0x1, "mixalbum=", false, false, EditCannotEdit, u"", u"", u"", true, u"Mix Album",
         u"Mix Albums"},
    };
    for (const SRow& row : kRows) {
        SCOPED_TRACE(CWString(row.pszName).ToUtf8());
        const CLibraryField& field = Field(row.pszName);
        EXPECT_EQ(row.nDataType, field.m_nDataType);
        EXPECT_EQ(row.nFlags, field.m_nFlags);
        // One side is a std::string, so this compares the text and not the pointers.
        EXPECT_EQ(row.szKeywords, Keywords(field));
        EXPECT_EQ(row.bDefaultSearch, field.m_bDefaultSearch);
        EXPECT_EQ(row.bSavedInTag, field.m_bSavedInTag);
        EXPECT_EQ(row.nEditType, field.m_nEditType);
        EXPECT_TRUE(field.m_bStock);
        EXPECT_EQ(CWString(row.pszEmptyText), field.m_strEmptyText);
        EXPECT_EQ(CWString(row.pszDefault), field.m_strDefaultValue);
        EXPECT_EQ(CWString(row.pszAcceptable), field.m_strAcceptableValues);
        // None of the sampled rows is calculated, so the expression must be empty as well;
        // calculated fields have a test of their own below.
        EXPECT_FALSE(field.m_bCalculated);
        EXPECT_TRUE(field.m_strExpression.IsEmpty());
        EXPECT_EQ(row.bAlbumInfo, field.m_bAlbumInfo);
        EXPECT_EQ(CWString(row.pszDisplay), field.m_strDisplayName);
        EXPECT_EQ(CWString(row.pszPlural), field.m_strDisplayNamePlural);
    }
}

// The expression must be kept word for word, including a trailing part such as
// "&DataType=[Number]" and the "/(" and "/)" around the year.
TEST_F(BuiltInFieldsTest, CalculatedFieldsKeepTheirExpressionText)
{
    Fields().AddBuiltInFields(MergeEverything);
    // The display name may differ from the field name: "Date (day)" is shown as "Day". The plural
    // can change inside the name too, as in "Filenames (name)".
    const struct {
        const char16_t* pszName;
        const char16_t* pszExpression;
        const char16_t* pszDisplay;
        const char16_t* pszPlural;
    } kCalculated[] = {
        {u"Album Artist (auto)", u"AlbumArtist()", u"Album Artist (auto)", u"Album Artist (autos)"},
        {u"Volume Name", u"FileVolume()", u"Volume Name", u"Volume Names"},
        {u"Album Type", u"AlbumType()", u"Album Type", u"Album Types"},
        {u"Removable", u"IsRemovable()", u"Removable", u"Removables"},
        {u"Date (day)", u"FormatDate(Day)&DataType=[Number]", u"Day", u"Days"},
        {u"Date (month)", u"FormatDate(Month)&DataType=[Month]", u"Month", u"Months"},
        {u"Date (year)", u"FormatDate(Year)&DataType=[Number]", u"Year", u"Years"},
        {u"Date (filename friendly)", u"FormatDate(Filename)", u"Date (filename friendly)",
         u"Dates (filename friendly)"},
        {u"Filename (name)", u"FileName()", u"Filename (name)", u"Filenames (name)"},
        {u"Filename (path)", u"FilePath()&DataType=[Path]", u"Filename (path)", u"Filenames (path)"},
        {u"Artist - Album (Year)", u"Clean([Artist] - [Album] /(FormatDate([Date, 0], Year)/))",
         u"Artist - Album (Year)", u"Artist - Album (Years)"},
        {u"Year - Album", u"Clean(FormatDate([Date, 0], Year) - [Album])", u"Year - Album", u"Year - Albums"},
        {u"Dimensions", u"Clean([Width] x [Height])", u"Dimensions", u"Dimensions"},
    };
    for (const auto& row : kCalculated) {
        SCOPED_TRACE(CWString(row.pszName).ToUtf8());
        const CLibraryField& field = Field(row.pszName);
        EXPECT_TRUE(field.m_bCalculated);
        EXPECT_EQ(CWString(row.pszExpression), field.m_strExpression);
        EXPECT_EQ(CWString(row.pszDisplay), field.m_strDisplayName);
        EXPECT_EQ(CWString(row.pszPlural), field.m_strDisplayNamePlural);
    }

    // Counts the calculated fields in the whole table and compares the total with the 13 rows
    // above, so one that was added to the table but not listed here fails the test.
    int nCalculated = 0;
    for (int i = 0; i < Fields().GetCount(); ++i)
        nCalculated += Fields().GetAt(i)->m_bCalculated ? 1 : 0;
    EXPECT_EQ(static_cast<int>(std::size(kCalculated)), nCalculated);
}

// Covers both sides: the listed fields must have exactly these units, and the remaining fields
// must have none.
TEST_F(BuiltInFieldsTest, UnitsOfTheFieldsThatHaveThem)
{
    Fields().AddBuiltInFields(MergeEverything);
    // The singular and plural texts start with a space because they follow the number directly, as
    // in "3 stars". ISO works the other way round, with a prefix and nothing after the number.
    // Rating is the one row whose units apply to an empty value.
    const struct {
        const char16_t* pszName;
        bool bShow;
        const char16_t* pszPrefix;
        const char16_t* pszSingular;
        const char16_t* pszPlural;
        const char16_t* pszUnitName;
        bool bWhenEmpty;
    } kUnits[] = {
        {u"Bitrate", false, u"", u" kbps", u" kbps", u"kbps", false},
        {u"Rating", false, u"", u" star", u" stars", u"", true},
        {u"Number Plays", false, u"", u" play", u" plays", u"plays", false},
        {u"Replay Gain", true, u"", u" dB", u" dB", u"dB", false},
        {u"Intensity", false, u"", u" intensity", u" intensity", u"", false},
        {u"BPM", false, u"", u" bpm", u" bpm", u"bpm", false},
        {u"Sample Rate", true, u"", u" Hz", u" Hz", u"Hz", false},
        {u"ISO", false, u"ISO-", u"", u"", u"", false},
        {u"Album Gain", true, u"", u" dB", u" dB", u"dB", false},
    };
    // Collects the names that have units, so the second loop can skip those 9 and check the other
    // 121 of the 130 fields.
    std::set<std::u16string> names;
    for (const auto& row : kUnits) {
        SCOPED_TRACE(CWString(row.pszName).ToUtf8());
        names.insert(row.pszName);
        const CLibraryField& field = Field(row.pszName);
        EXPECT_EQ(row.bShow, field.m_bShowUnits);
        EXPECT_EQ(CWString(row.pszPrefix), field.m_strUnitPrefix);
        EXPECT_EQ(CWString(row.pszSingular), field.m_strUnitSingular);
        EXPECT_EQ(CWString(row.pszPlural), field.m_strUnitPlural);
        EXPECT_EQ(CWString(row.pszUnitName), field.m_strUnitName);
        EXPECT_EQ(row.bWhenEmpty, field.m_bUnitsWhenEmpty);
    }
    for (int i = 0; i < Fields().GetCount(); ++i) {
        const CLibraryField& field = *Fields().GetAt(i);
        if (names.count(std::u16string(field.m_strName.View())))
            continue;
        SCOPED_TRACE(field.m_strName.ToUtf8());
        EXPECT_FALSE(field.m_bShowUnits || field.m_bUnitsWhenEmpty);
        // The joined text is empty only if all four parts are, so one check covers them.
        EXPECT_TRUE(
            (field.m_strUnitPrefix + field.m_strUnitSingular + field.m_strUnitPlural + field.m_strUnitName).IsEmpty());
    }

    // FormatValue rewrites the string it is given. ISO doesn't show its units by itself, yet
    // OptionWithUnits asks for them, so "3" becomes "ISO-3".
    CWString strText = u"3";
    Field(u"ISO").FormatValue(strText, OptionDisplay | OptionWithUnits);
    EXPECT_EQ(CWString(u"ISO-3"), strText);
}

// A user's changes to a stock field, then the table merged in again.
class BuiltInFieldsMergeTest : public BuiltInFieldsTest {
protected:
    // The base SetUp has to run first, since the library must exist before it can take fields. The
    // table goes in before "My Field", which gives that field index 130, and the changes come last
    // because they need the stock fields to be there.
    void SetUp() override
    {
        BuiltInFieldsTest::SetUp();
        Fields().AddBuiltInFields(MergeEverything);
        AddField(u"My Field", TypeInteger, FlagAudio)->m_strDisplayName = u"Mine";
        MakeUserChanges();
    }

    // Changes both kinds of member: what a user may choose (display names, saving in tags, default
    // search, keywords) and what the definition dictates (data type, flags, edit type, units). It
    // only assigns fixed values, so a test can call it again to restore the changed state.
    void MakeUserChanges()
    {
        CLibraryField& artist = Field(u"Artist");
        artist.m_strDisplayName = u"Performer";
        artist.m_strDisplayNamePlural = u"Performers";
        artist.m_bSavedInTag = false;
        artist.m_bDefaultSearch = false;
        // The list must hold exactly these three keywords even when this runs a second time,
        // because the MergeTechnical case compares the whole joined text.
        artist.m_aSearchKeywords.Split(u"artist=;ar=;performer=", u";", false, ESplitEmpty::DropAll);
        artist.m_nDataType = TypeList;
        artist.m_nFlags = FlagAudio;
        artist.m_nEditType = EditCannotEdit;
        Field(u"Bitrate").SetUnits(true, u"~", u" b", u" bs", u"b", true);
        // The name of a hidden field isn't treated as a user's choice, so even MergeTechnical puts
        // it back.
        Field(u"Read Only").m_strDisplayName = u"Locked"; // a hidden field
    }

    // Holds after MergeTechnical and MergeEverything alike. What differs between the two modes is
    // left to the case table of the test that calls it.
    void ExpectTechnicalMembersRestored()
    {
        const CLibraryField& artist = Field(u"Artist");
        EXPECT_EQ(TypeString, artist.m_nDataType);
        EXPECT_EQ(0x1fu, artist.m_nFlags);
        EXPECT_EQ(EditStandard, artist.m_nEditType);
        const CLibraryField& bitrate = Field(u"Bitrate");
        EXPECT_FALSE(bitrate.m_bShowUnits);
        EXPECT_EQ(CWString(), bitrate.m_strUnitPrefix);
        EXPECT_EQ(CWString(u" kbps"), bitrate.m_strUnitPlural);
        EXPECT_FALSE(bitrate.m_bUnitsWhenEmpty);
        // Unlike Artist's display name, which MergeTechnical keeps, this one is restored in both
        // modes.
        EXPECT_EQ(CWString(u"Read Only"), Field(u"Read Only").m_strDisplayName);
    }

    // "My Field" has no row in the table, so no merge may change its members or its place.
    void ExpectUserFieldUntouched()
    {
        const CLibraryField& mine = Field(u"My Field");
        EXPECT_EQ(CWString(u"Mine"), mine.m_strDisplayName);
        EXPECT_EQ(TypeInteger, mine.m_nDataType);
        EXPECT_EQ(FlagAudio, mine.m_nFlags);
        EXPECT_EQ(kStockTableSize, mine.m_nIndex) << "nothing is added in front of it";
    }
};

TEST_F(BuiltInFieldsMergeTest, MergeRestoresTechnicalMembersAndRevertRestoresTheRest)
{
    // The rows hold only the members on which the modes disagree. MergeTechnical leaves Artist
    // shown as "Performer" with three keywords; MergeEverything brings back "Artist" with two.
    const struct {
        int nMode;
        const char16_t* pszDisplay;
        const char16_t* pszPlural;
        bool bSavedInTag;
        bool bDefaultSearch;
        const char* szKeywords;
    } kCases[] = {
        {MergeTechnical, u"Performer", u"Performers", false, false, "artist=;ar=;performer="},
        {MergeEverything, u"Artist", u"Artists", true, true, "artist=;ar="},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nMode);
        // Needed on each turn, because the merge of the previous turn has already restored some of
        // the members. Without it the second case would start from a partly repaired table.
        MakeUserChanges();
        Fields().AddBuiltInFields(c.nMode);

        // The 130 stock fields plus "My Field": merging into existing fields adds nothing.
        EXPECT_EQ(kStockTableSize + 1, Fields().GetCount());
        ExpectTechnicalMembersRestored();
        ExpectUserFieldUntouched();
        const CLibraryField& artist = Field(u"Artist");
        EXPECT_EQ(CWString(c.pszDisplay), artist.m_strDisplayName);
        EXPECT_EQ(CWString(c.pszPlural), artist.m_strDisplayNamePlural);
        EXPECT_EQ(c.bSavedInTag, artist.m_bSavedInTag);
        EXPECT_EQ(c.bDefaultSearch, artist.m_bDefaultSearch);
        EXPECT_EQ(c.szKeywords, Keywords(artist));
    }
}

// With MergeNone an existing field keeps even its altered technical members, so Artist stays a
// list and Bitrate still shows units.
TEST_F(BuiltInFieldsMergeTest, MergeNoneOnlyAddsWhatIsMissing)
{
    Fields().AddBuiltInFields(MergeNone);

    EXPECT_EQ(CWString(u"Performer"), Field(u"Artist").m_strDisplayName);
    EXPECT_EQ(TypeList, Field(u"Artist").m_nDataType);
    EXPECT_TRUE(Field(u"Bitrate").m_bShowUnits);
}

TEST_F(BuiltInFieldsMergeTest, DeletedStockFieldComesBackAtTheEndInEveryMode)
{
    // Each pass deletes the field that the pass before had put back, so the three modes start from
    // the same situation: Comment is missing and everything else is present.
    for (int nMode : {MergeNone, MergeTechnical, MergeEverything}) {
        SCOPED_TRACE(nMode);
        ASSERT_TRUE(Fields().RemoveField(u"Comment"));
        ASSERT_EQ(nullptr, Fields().FindField(u"Comment"));

        Fields().AddBuiltInFields(nMode);

        // The removal takes the count from 131 to 130 and the merge brings it back to 131.
        ASSERT_EQ(kStockTableSize + 1, Fields().GetCount());
        // The restored field goes behind "My Field" and doesn't return to its old place in the
        // table order, so code must not rely on a stock field keeping its table index.
        const CLibraryField& comment = *Fields().GetAt(Fields().GetCount() - 1);
        EXPECT_EQ(CWString(u"Comment"), comment.m_strName);
        // Comparing addresses shows that the lookup, which ignores case, leads to the new object
        // at the end and not to the removed one.
        EXPECT_EQ(&comment, Fields().FindField(u"comment"));
        EXPECT_EQ("comment=;c=", Keywords(comment));
    }
}

// A value is matched against the acceptable values without regard to case and stored in the
// spelling of the list.
TEST_F(BuiltInFieldsTest, MediaTypeTakesTheListsOwnLetters)
{
    Fields().AddBuiltInFields(MergeEverything);
    CMediaFile* pRecord = AddRecord();
    // "Movie" belongs to the list of Media Sub Type and "Unknown" is only the text shown for an
    // empty value, so neither is accepted here.
    const struct {
        const char16_t* pszValue;
        const char16_t* pszStored;
    } kCases[] = {
        {u"video", u"Video"}, {u"TV", u"TV"}, {u"PLAYLIST", u"Playlist"}, {u"Movie", u""}, {u"Unknown", u""},
    };
    // The cases share one record and their order matters: "Movie" comes after "Playlist" was
    // stored, so the empty result shows that a refused value clears the old one instead of leaving
    // it.
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.pszValue).ToUtf8());
        pRecord->SetString(u"Media Type", c.pszValue, false);
        EXPECT_EQ(CWString(c.pszStored), pRecord->GetString(u"Media Type"));
    }

    // An empty value displays as "Unknown" although that word can't be stored, as the last case
    // above shows.
    CWString strText;
    Field(u"Media Type").FormatValue(strText, OptionDisplay);
    EXPECT_EQ(CWString(u"Unknown"), strText);
}

} // namespace
