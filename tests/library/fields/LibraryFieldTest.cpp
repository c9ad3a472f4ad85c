/*
 * Checks a single field definition: how it is built and copied, how it turns stored values into
 * display text, and what it derives from its name and data type. Most tests make a field with no
 * library behind it and run a table of cases through one method. The later fixtures add what such
 * a field lacks: a library with records, for the value store a field loads on use, and a Spanish
 * catalogue, for translated texts.
 */
#include <filesystem>

#include "core/DateTime.h"
#include "FieldsTestSupport.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/storage/DataHolder.h"

namespace {

// A field as the built-in table would make it, without a library.
CLibraryField MakeField(int nDataType, const CWString& strEmptyText = CWString())
{
    // The three texts after the stock flag are the empty text, the default value and the
    // acceptable values; then come the calculated flag, the expression and the album flag. Tests
    // that need another name or edit type set the member afterwards.
    return CLibraryField(nullptr, u"Test", nDataType, FlagAllMedia, CWString(), false, false, EditStandard, true,
                         strEmptyText, CWString(), CWString(), false, CWString(), false);
}

// FormatValue rewrites the string it is given, so it works on a copy here.
CWString Display(const CLibraryField& field, const CWString& strValue, int nOptions = OptionDisplay)
{
    CWString str = strValue;
    field.FormatValue(str, nOptions);
    return str;
}

// Keywords are split at the semicolon and nothing else is trimmed. The plural made from "Track #"
// puts the s before the sign, giving "Tracks #". An index of -1 marks a field that is in no table.
TEST(LibraryFieldTest, DefinitionSplitsKeywordsAndNamesItself)
{
    const CLibraryField field(nullptr, u"Track #", TypeInteger, 0x1, u"tracknumber=; t=", true, true, EditFiveStars,
                              true, u"?", u"-1", u"1;2", false, CWString(), true);
    ASSERT_EQ(2, field.m_aSearchKeywords.GetCount());
    EXPECT_EQ(CWString(u"tracknumber="), field.m_aSearchKeywords[0]);
    EXPECT_EQ(CWString(u" t="), field.m_aSearchKeywords[1]) << "blanks are kept";
    EXPECT_EQ(CWString(u"Track #"), field.m_strDisplayName);
    EXPECT_EQ(CWString(u"Tracks #"), field.m_strDisplayNamePlural);
    EXPECT_EQ(-1, field.m_nIndex);
    EXPECT_EQ(0x1u, field.m_nFlags);
    EXPECT_TRUE(field.m_bDefaultSearch && field.m_bSavedInTag && field.m_bStock && field.m_bAlbumInfo);
    EXPECT_EQ(CWString(u"1;2"), field.m_strAcceptableValues);
    EXPECT_EQ(CWString(u"-1"), field.m_strDefaultValue);

    EXPECT_EQ(0, MakeField(TypeString).m_aSearchKeywords.GetCount()) << "an empty text gives no keyword";
    const CLibraryField empty(nullptr);
    EXPECT_EQ(FlagAllMedia, empty.m_nFlags);
    EXPECT_EQ(-1, empty.m_nIndex);
    EXPECT_EQ(nullptr, empty.GetLoadedDataHolder());
}

// A plural is made only when none is given: "Gallery" changes its ending, "People" stays as it is,
// and "Track #'s" is taken as passed. With both texts empty the field falls back to its name,
// "Test".
TEST(LibraryFieldTest, SetDisplayNamesMakesAMissingPlural)
{
    CLibraryField field = MakeField(TypeString);
    field.SetDisplayNames(u"Gallery", CWString());
    EXPECT_EQ(CWString(u"Galleries"), field.GetPluralDisplayName(false));
    field.SetDisplayNames(u"People", CWString());
    EXPECT_EQ(CWString(u"People"), field.GetPluralDisplayName(false));
    field.SetDisplayNames(u"Track #", u"Track #'s");
    EXPECT_EQ(CWString(u"Track #'s"), field.GetPluralDisplayName(false));
    field.SetDisplayNames(CWString(), CWString());
    EXPECT_EQ(CWString(u"Test"), field.GetDisplayName(false)) << "an empty display name means the name";
}

TEST(LibraryFieldTest, FormatValueByDataType)
{
    struct SCase {
        int nDataType;
        const char16_t* szEmptyText;
        const char16_t* szValue;
        int nOptions;
        const char16_t* szExpected;
        const char* szWhy;
    };
    // Some of the results worked out: 0.456 is 45.6 percent and shows as 46%; 225 seconds are 3 *
    // 60 + 45, so 3:45; 3725.9 loses its fraction and is 3600 + 2 * 60 + 5, so 01:02:05; 1572864
    // is 1.5 * 1024 * 1024. 1e20 does not fit 64 bits and stops at the largest signed value.
    // Numeric types treat 0 and unreadable text as empty, text types only the empty string. The
    // low byte of the options selects the display form; with any other tested value the text stays
    // as stored.
    const SCase kCases[] = {
        {TypePercentage, u"", u"0.456", OptionDisplay, u"46%", "percentage rounds half up"},
        {TypeImageFile, u"", u"INTERNAL", OptionDisplay, u"Inside File", "picture inside the media file"},
        {TypeImageFile, u"", u"internal", OptionDisplay, u"internal", "only the exact word is special"},
        {TypeImageFile, u"", u"/p/cover.jpg", OptionDisplay, u"/p/cover.jpg", "image path unchanged"},
        {TypeInteger, u"", u"3.5", OptionDisplay, u"3", "integer truncates"},
        {TypeInteger, u"", u"-3.5", OptionDisplay, u"-3", "truncates toward zero"},
        {TypeInteger, u"", u"3.5", OptionDisplay | OptionAverage, u"3.5 avg", "average keeps one decimal"},
        {TypeInteger, u"", u"3", OptionDisplay | OptionTotal, u"3 total", "total"},
        {TypeInteger, u"", u"3", OptionDisplay | OptionAverage | OptionTotal, u"3.0 avg", "average wins over total"},
        {TypeInteger, u"", u"1e20", OptionDisplay, u"9223372036854775807", "huge values saturate"},
        {TypeInteger, u"", u"abc", OptionDisplay, u"", "not a number reads as 0: the empty text"},
        {TypeInteger, u"never", u"abc", OptionDisplay, u"never", "not a number shows the empty text"},
        {TypeInteger, u"never", u"", OptionDisplay, u"never", "empty numeric value"},
        {TypeDecimal, u"", u"2.5", OptionDisplay, u"2.50", "two decimals"},
        {TypeDuration, u"", u"225", OptionDisplay, u"3:45", "under an hour"},
        {TypeDuration, u"", u"3725.9", OptionDisplay, u"01:02:05", "hours from one hour on"},
        {TypeFileSize, u"", u"1572864", OptionDisplay, u"1.5 MB", "byte size"},
        {TypeString, u"Unknown", u"", OptionDisplay, u"Unknown", "empty text of a text field"},
        {TypeString, u"Unknown", u"0", OptionDisplay, u"0", "a text zero is a value"},
        {TypeList, u"", u"a;b", OptionDisplay, u"a;b", "list unchanged"},
        {TypePath, u"", u"(0x1234ABCD):/Music/a.mp3", OptionDisplay, u"(0x1234ABCD):/Music/a.mp3",
         "volume path unchanged until volumes can be named"},
        {TypeReserved8, u"", u"x", OptionDisplay, u"Unknown Data Type", "reserved type"},
        {TypeReserved9, u"", u"1", OptionDisplay, u"Unknown Data Type", "reserved type"},
        {42, u"", u"x", OptionDisplay, u"Unknown Data Type", "code outside the table"},
        {TypeInteger, u"", u"3.5", 0, u"3.5", "stored text requested: unchanged"},
        {TypeInteger, u"", u"3.5", 2 | OptionAverage, u"3.5", "another low byte: unchanged"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(CWString(c.szExpected), Display(MakeField(c.nDataType, c.szEmptyText), c.szValue, c.nOptions));
    }
}

// SetUnits takes the show-units flag, prefix, singular, plural, unit name and units-when-empty
// flag, in that order. Units appear when the caller asks, when the field has show-units set, or
// when an empty value meets units-when-empty.
TEST(LibraryFieldTest, FormatValueUnits)
{
    CLibraryField rating = MakeField(TypeInteger, u"?");
    rating.SetUnits(false, CWString(), u" star", u" stars", CWString(), true);
    CLibraryField bitrate = MakeField(TypeInteger);
    bitrate.SetUnits(false, CWString(), u" kbps", u" kbps", u"kbps", false);
    CLibraryField sampleRate = MakeField(TypeInteger);
    sampleRate.SetUnits(true, CWString(), u" Hz", u" Hz", u"Hz", false);
    CLibraryField iso = MakeField(TypeInteger);
    iso.SetUnits(false, u"ISO-", CWString(), CWString(), CWString(), false);
    CLibraryField plays = MakeField(TypeInteger);
    plays.SetUnits(false, CWString(), CWString(), CWString(), u"plays", true);
    CLibraryField text = MakeField(TypeString, u"none");
    text.SetUnits(false, CWString(), u" item", u" items", CWString(), false);

    struct SCase {
        const CLibraryField* pField;
        const char16_t* szValue;
        int nOptions;
        const char16_t* szExpected;
        const char* szWhy;
    };
    const int kUnits = OptionDisplay | OptionWithUnits;
    // For the rating field, "0" is first replaced by the empty text "?" and then gets the plural,
    // since only exactly 1 is singular: "? stars". With an average the order is number, unit,
    // suffix: "3.5", " stars", " avg".
    const SCase kCases[] = {
        {&rating, u"0", OptionDisplay, u"? stars", "units when empty, even unasked"},
        {&rating, u"", kUnits, u"? stars", "empty reads as 0: plural"},
        {&rating, u"1", OptionDisplay, u"1", "no units unasked"},
        {&rating, u"1", kUnits, u"1 star", "exactly 1 is singular"},
        {&rating, u"4", kUnits, u"4 stars", "plural"},
        {&bitrate, u"320", kUnits, u"320 kbps", "asked"},
        {&bitrate, u"0", kUnits, u"", "empty without units-when-empty"},
        {&sampleRate, u"44100", OptionDisplay, u"44100 Hz", "show-units set"},
        {&iso, u"200", kUnits, u"ISO-200", "prefix"},
        {&plays, u"0", OptionDisplay, u"", "a unit name alone adds nothing"},
        {&text, u"x", kUnits, u"x item", "text values use the singular"},
        {&text, u"", kUnits, u"none", "empty text of a text field without units-when-empty"},
        {&rating, u"3.5", kUnits | OptionAverage, u"3.5 stars avg", "units, then average"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(CWString(c.szExpected), Display(*c.pField, c.szValue, c.nOptions));
    }
}

// A timestamp is stored as Unix seconds, a date as the library's own text. Comparing the two
// displays avoids writing down a date format or time zone here. A timestamp of 0 counts as empty
// and does not show as 1970.
TEST(LibraryFieldTest, TimestampShowsTheSameMomentAsADate)
{
    const CLibraryField timestamp = MakeField(TypeTimestamp);
    const CLibraryField date = MakeField(TypeDate);
    const CWString strShown = Display(timestamp, u"1700000000");
    EXPECT_FALSE(strShown.IsEmpty());
    EXPECT_EQ(Display(date, CDateTime::FromUnixTime(1700000000).ToLibraryText()), strShown);
    EXPECT_EQ(CWString(u"never"), Display(MakeField(TypeTimestamp, u"never"), u"0"));
}

// CanEdit(true) asks whether the value may be cleared, CanEdit(false) whether it may be changed.
// Only EditClearOnly answers the two differently, and the unknown code 17 refuses both.
TEST(LibraryFieldTest, CanEditByEditType)
{
    struct SCase {
        int nEditType;
        bool bEdit;
        bool bClear;
    };
    const SCase kCases[] = {
        {EditStandard, true, true},   {EditClearOnly, false, true},
        {EditLargeValue, true, true}, {EditCannotEdit, false, false},
        {EditFilename, true, true},   {EditFiveStars, true, true},
        {17, false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nEditType);
        CLibraryField field = MakeField(TypeString);
        field.m_nEditType = c.nEditType;
        EXPECT_EQ(c.bEdit, field.CanEdit(false));
        EXPECT_EQ(c.bClear, field.CanEdit(true));
    }
}

TEST(LibraryFieldTest, UpdateDerivedMembers)
{
    struct SCase {
        const char16_t* szName;
        int nDataType;
        const char16_t* szEmptyText;
        int nMatchMode;
        int nMarks;
        bool bStoreFlag;
    };
    // Match mode 0 goes to the integer fields and to text fields without an empty text; "Media
    // Type" gets 1 because it has one, while "Rating" keeps 0 in spite of its "?". The mark and
    // the store flag come from the name, and case matters: "disc #" gets no mark. A store name
    // also needs its exact prefix, so "Store Field:X", with no blank after the colon, does not
    // count.
    const SCase kCases[] = {
        {u"Artist", TypeString, u"", 0, 0, false},
        {u"Media Type", TypeString, u"Unknown", 1, 0, false},
        {u"Rating", TypeInteger, u"?", 0, 0, false},
        {u"Filename", TypePath, u"", 1, 0, false},
        {u"Keywords", TypeList, u"", 1, 0, false},
        {u"Image File", TypeImageFile, u"", 1, 0, false},
        {u"Odd", TypeReserved8, u"", 1, 0, false},
        {u"Disc #", TypeInteger, u"", 0, 1, false},
        {u"disc #", TypeInteger, u"", 0, 0, false},
        {u"Orvelle:Price", TypeString, u"", 0, 0, true},
        {u"Orlenta:Id", TypeString, u"", 0, 0, true},
        {u"Dunmere:Id", TypeString, u"", 0, 0, true},
        {u"Store Field: Album ID", TypeString, u"", 0, 0, true},
        {u"orvelle:Price", TypeString, u"", 0, 0, false},
        {u"Store Field:X", TypeString, u"", 0, 0, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szName).ToUtf8());
        CLibraryField field = MakeField(c.nDataType, c.szEmptyText);
        field.m_strName = c.szName;
        // The name was changed directly after construction, so the derived members have to be
        // worked out again.
        field.UpdateDerived();
        EXPECT_EQ(c.nMatchMode, field.m_nMatchMode);
        EXPECT_EQ(c.nMarks, field.m_nDerivedMarks);
        EXPECT_EQ(c.bStoreFlag, field.HasFlag(FlagStoreField));
    }
    CLibraryField kept = MakeField(TypeString);
    // The name "Test" would not earn this flag by itself, so finding it afterwards shows that
    // UpdateDerived only adds it.
    kept.m_nFlags |= FlagStoreField;
    kept.UpdateDerived();
    EXPECT_TRUE(kept.HasFlag(FlagStoreField)) << "the flag is never removed";
}

TEST(LibraryFieldTest, ValueKinds)
{
    struct SCase {
        const char16_t* szName;
        int nDataType;
        bool bCalculated;
        int nKind;
        int nDiscKind;
    };
    // The last column is the answer when the caller wants discs told apart, which changes the
    // result for "Disc #" alone. A calculated field counts as text whatever its data type, as
    // "Formula" shows.
    const SCase kCases[] = {
        {u"Disc #", TypeInteger, false, ValueKindNumber, ValueKindDisc},
        {u"Track #", TypeInteger, false, ValueKindNumber, ValueKindNumber},
        {u"Date", TypeDate, false, ValueKindNumber, ValueKindNumber},
        {u"Duration", TypeDuration, false, ValueKindNumber, ValueKindNumber},
        {u"Filename", TypePath, false, ValueKindPath, ValueKindPath},
        {u"Keywords", TypeList, false, ValueKindList, ValueKindList},
        {u"Image File", TypeImageFile, false, ValueKindText, ValueKindText},
        {u"Artist", TypeString, false, ValueKindText, ValueKindText},
        {u"Formula", TypeInteger, true, ValueKindText, ValueKindText},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szName).ToUtf8());
        CLibraryField field = MakeField(c.nDataType);
        field.m_strName = c.szName;
        field.m_bCalculated = c.bCalculated;
        field.UpdateDerived();
        EXPECT_EQ(c.nKind, field.GetValueKind(false));
        EXPECT_EQ(c.nDiscKind, field.GetValueKind(true));
    }
}

// The text is built from the display name, not from the name "Test". A difference in case or a
// trailing blank makes it an ordinary value.
TEST(LibraryFieldTest, UnknownValueTextMatchesExactly)
{
    CLibraryField field = MakeField(TypeString);
    field.SetDisplayNames(u"Artist", CWString());
    EXPECT_EQ(CWString(u"Unknown Artist"), field.GetUnknownValueText(false));
    EXPECT_TRUE(field.IsUnknownValueText(u"Unknown Artist"));
    EXPECT_FALSE(field.IsUnknownValueText(u"unknown artist"));
    EXPECT_FALSE(field.IsUnknownValueText(u"Unknown Artist "));
}

// The flags are set to true, the texts are filled, and the display names differ from what "Mood"
// would give, so a member left out of the copy shows up. The copy constructor is tested here; the
// next test calls CopyFrom on a field in use. A new member of the definition needs a line here
// too.
TEST(LibraryFieldTest, CopyFromTakesTheWholeDefinition)
{
    CLibraryField definition(nullptr, u"Mood", TypeList, FlagAudio | FlagHidden, u"mood=;md=", true, true,
                             EditClearOnly, true, u"none", u"calm", u"calm;wild", true, u"[Genre]", true);
    definition.SetDisplayNames(u"Feeling", u"Feelings");
    definition.SetUnits(true, u"<", u" unit", u" units", u"u", true);

    const CLibraryField copy(definition);
    EXPECT_EQ(CWString(u"Mood"), copy.m_strName);
    EXPECT_EQ(CWString(u"Feeling"), copy.m_strDisplayName);
    EXPECT_EQ(CWString(u"Feelings"), copy.m_strDisplayNamePlural);
    EXPECT_EQ(TypeList, copy.m_nDataType);
    EXPECT_EQ(EditClearOnly, copy.m_nEditType);
    EXPECT_EQ(FlagAudio | FlagHidden, copy.m_nFlags);
    EXPECT_EQ(2, copy.m_aSearchKeywords.GetCount());
    EXPECT_EQ(CWString(u"none"), copy.m_strEmptyText);
    EXPECT_EQ(CWString(u"calm"), copy.m_strDefaultValue);
    EXPECT_EQ(CWString(u"calm;wild"), copy.m_strAcceptableValues);
    EXPECT_EQ(CWString(u"[Genre]"), copy.m_strExpression);
    EXPECT_TRUE(copy.m_bDefaultSearch && copy.m_bSavedInTag && copy.m_bStock && copy.m_bCalculated &&
                copy.m_bAlbumInfo);
    EXPECT_TRUE(copy.m_bShowUnits && copy.m_bUnitsWhenEmpty);
    EXPECT_EQ(CWString(u"<"), copy.m_strUnitPrefix);
    EXPECT_EQ(CWString(u" unit"), copy.m_strUnitSingular);
    EXPECT_EQ(CWString(u" units"), copy.m_strUnitPlural);
    EXPECT_EQ(CWString(u"u"), copy.m_strUnitName);
}

// GoogleTest does not let one suite mix TEST and TEST_F, so tests that need a library have a suite
// of their own.
class LibraryFieldStoreTest : public CLibraryTest {};

TEST_F(LibraryFieldStoreTest, CopyFromSavesAndDropsTheStore)
{
    AddCommonFields();
    Db().SetLoaded(true); // stores save only into a loaded library
    CLibraryField* pArtist = Fields().FindField(u"Artist");
    CMediaFile* pRecord = AddRecord();
    // Setting a value makes the field load its store, which the lines below depend on.
    ASSERT_TRUE(pRecord->SetString(u"Artist", u"Abba", false));
    CDataHolder* pStore = pArtist->GetLoadedDataHolder();
    ASSERT_NE(nullptr, pStore);
    // The path is copied now because CopyFrom drops the store, after which pStore must not be
    // used.
    const std::filesystem::path storeFile(pStore->GetFilePath().ToUtf8());

    CLibraryField definition(*pArtist);
    definition.SetDisplayNames(u"Performer", CWString());
    pArtist->CopyFrom(definition);
    EXPECT_EQ(nullptr, pArtist->GetLoadedDataHolder());
    EXPECT_TRUE(std::filesystem::exists(storeFile)) << "the store saved itself before it went";
    // Reading the value makes the field load a new store, so "Abba" can only come from the saved
    // file.
    EXPECT_EQ(CWString(u"Abba"), pRecord->GetString(u"Artist")) << "made again on next use, from its file";
    EXPECT_EQ(CWString(u"Performer"), pArtist->GetDisplayName(false));
}

class LibraryFieldTranslationTest : public CTranslatedLibraryTest {};

TEST_F(LibraryFieldTranslationTest, DisplayTextsAreTranslated)
{
    if (!UseSpanish())
        GTEST_SKIP() << "the tools module is not built";
    CLibraryField field = MakeField(TypeImageFile);
    field.SetDisplayNames(u"Artist", CWString());
    EXPECT_EQ(CWString(u"Intérprete"), field.GetDisplayName(true));
    EXPECT_EQ(CWString(u"Artist"), field.GetDisplayName(false));
    // The translation of "Unknown %s" puts the name first, and the name filled in is itself
    // translated.
    EXPECT_EQ(CWString(u"Intérprete desconocido"), field.GetUnknownValueText(true));
    // Both the translated and the untranslated text are recognised while Spanish is active.
    EXPECT_TRUE(field.IsUnknownValueText(u"Intérprete desconocido"));
    EXPECT_TRUE(field.IsUnknownValueText(u"Unknown Artist"));
    EXPECT_EQ(CWString(u"Dentro del archivo"), Display(field, u"INTERNAL"));

    CLibraryField rating = MakeField(TypeInteger, u"?");
    rating.SetUnits(false, CWString(), u" star", u" stars", CWString(), true);
    // The empty text and the unit are translated separately and then joined: "?" becomes "¿?" and
    // " stars" becomes " estrellas". The average below has no unit, as none is asked for and the
    // value is not empty.
    EXPECT_EQ(CWString(u"¿? estrellas"), Display(rating, u"0"));
    EXPECT_EQ(CWString(u"2.0 media"), Display(rating, u"2", OptionDisplay | OptionAverage));
}

} // namespace
