/*
 * Checks how the library's field table loads and saves its FIELDS section. Each test describes a
 * section as plain data, has the hand writer put it into a container file in the test library's
 * folder, and lets the fixture's field table load that file. The outcome is read from the table,
 * from the database's cached fields, or from a second file that the table saves itself. Tests with
 * several cases load them one after another into the same table, so a load must replace what the
 * previous one left.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "FieldSectionWriter.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/DataHolder.h"
#include "library/support/LibraryTest.h"

namespace {

// A file that cannot be opened reads as an empty string, so both files must be known to be written
// before their bytes are compared.
std::string ReadSectionBytes(const CWString& strPath)
{
    std::ifstream file(strPath.ToUtf8(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Fills in both display names, so that a loader has nothing to complete; tests of missing names
// empty them again. An empty name still gets the plural "s".
SFieldEntry Entry(const CWString& strName)
{
    SFieldEntry entry;
    entry.strName = strName;
    entry.strDisplayName = strName;
    entry.strPlural = strName + u"s";
    return entry;
}

class FieldsSectionTest : public CLibraryTest {
protected:
    CWString PathOf(const char16_t* pszName) { return LibraryFolder() + pszName; }

    // Exceptions from the table's Load pass through to the caller, which the damaged counts rely
    // on. The write is checked with EXPECT because ASSERT returns without a value and so does not
    // compile in a function that returns bool.
    bool LoadSection(const SFieldSection& section, bool& bIsCurrent)
    {
        const CWString strPath = PathOf(u"section.zrd");
        EXPECT_TRUE(WriteFieldSectionFile(strPath, section));
        CMediaFileIOLoad stream;
        stream.Load(strPath);
        return Fields().Load(stream, bIsCurrent);
    }
    bool LoadSection(const SFieldSection& section)
    {
        bool bIsCurrent = false;
        return LoadSection(section, bIsCurrent);
    }

    CWString SaveSection()
    {
        const CWString strPath = PathOf(u"saved.zrd");
        CMediaFileIOSave stream;
        stream.Load(strPath);
        Fields().Save(stream);
        EXPECT_TRUE(stream.Commit());
        return strPath;
    }

    // The holder is a temporary, made only to ask where the field's values would be stored; the
    // field need not be in the table.
    std::filesystem::path StorePath(const CWString& strField)
    {
        return std::filesystem::path(CDataHolder(&Db(), strField).GetFilePath().ToUtf8());
    }
};

// Loads two entries, saves the table and compares the result with a file written by hand. The
// writer's default version 1013 is used, so the table must save in that version too.
TEST_F(FieldsSectionTest, RoundTripIsByteExact)
{
    SFieldEntry full = Entry(u"Rating");
    full.strExpression = u"[Stars]";
    full.nDataType = TypeInteger;
    full.aKeywords = {u"rating=", u"r="};
    full.strDisplayName = u"Stars";
    full.strPlural = u"Stars";
    full.strEmptyText = u"?";
    full.bSavedInTag = 1;
    full.nEditType = EditFiveStars;
    full.bStock = 1;
    full.strDefaultValue = u"0";
    full.strUnitSingular = u" star";
    full.strUnitPrefix = u"~";
    full.strRetired = u"dropped on load";
    full.strAcceptableValues = u"1;2;3;4;5";
    full.bDefaultSearch = 1;
    full.bCalculated = 1;
    full.bAlbumInfo = 1;
    full.nFlags = 0x12001f;
    full.strUnitPlural = u" stars";
    full.strUnitName = u"stars";
    full.bShowUnits = 1;
    SFieldEntry plain = Entry(u"My Field \u00e9\U0001F600");
    // The value lies above the largest int, hence the cast; the top bit has to survive the trip
    // through the signed item.
    plain.nFlags = static_cast<int>(0x8010001Fu);

    SFieldSection section;
    section.aEntries = {full, plain};
    ASSERT_TRUE(LoadSection(section));
    const CWString strSaved = SaveSection();

    // The entry was loaded with a text here, so equal bytes show that the table dropped it.
    section.aEntries[0].strRetired.Empty();
    const CWString strExpected = PathOf(u"expected.zrd");
    ASSERT_TRUE(WriteFieldSectionFile(strExpected, section));
    EXPECT_EQ(ReadSectionBytes(strExpected), ReadSectionBytes(strSaved)) << "the retired item is always written empty";
}

// The entry always has the same values, but the writer leaves out items newer than the version.
// With version 1007 the flags 0x5 arrive while the unit plural stays empty, and the plural
// "Customs" is made from "Custom" because "Many" is written only from 1013 on. Version 1000 also
// has its acceptable values turned from "a|b|c" into "a;b;c".
TEST_F(FieldsSectionTest, OlderVersionsTakeDefaultsForAbsentItems)
{
    struct SCase {
        int nVersion;
        const char16_t* szAcceptable;
        bool bCalculated;
        bool bAlbumInfo;
        uint32_t nFlags;
        const char16_t* szUnitPlural;
        const char16_t* szPlural;
        bool bCurrent;
    };
    const SCase kCases[] = {
        {1000, u"a;b;c", false, false, FlagAllMedia, u"", u"Customs", false},
        {1001, u"a|b|c", false, false, FlagAllMedia, u"", u"Customs", false},
        {1002, u"a|b|c", true, false, FlagAllMedia, u"", u"Customs", false},
        {1004, u"a|b|c", true, true, FlagAllMedia, u"", u"Customs", false},
        {1007, u"a|b|c", true, true, 0x5, u"", u"Customs", false},
        {1008, u"a|b|c", true, true, 0x5, u" xs", u"Customs", false},
        {1012, u"a|b|c", true, true, 0x5, u" xs", u"Customs", false},
        {1013, u"a|b|c", true, true, 0x5, u" xs", u"Many", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nVersion);
        SFieldEntry entry = Entry(u"Custom");
        entry.strAcceptableValues = u"a|b|c";
        entry.bCalculated = entry.bAlbumInfo = entry.bShowUnits = 1;
        entry.nFlags = 0x5;
        entry.strUnitPlural = u" xs";
        entry.strUnitName = u"x";
        entry.strPlural = u"Many";
        SFieldSection section;
        section.nVersion = c.nVersion;
        // The second entry follows directly in the stream, so reading an item too many or too few
        // for the version would upset it.
        section.aEntries = {entry, Entry(u"Next")};
        // Starts as the opposite of the expected answer, so a Load that never sets it fails.
        bool bCurrent = !c.bCurrent;
        ASSERT_TRUE(LoadSection(section, bCurrent));
        EXPECT_EQ(c.bCurrent, bCurrent);
        ASSERT_EQ(2, Fields().GetCount()) << "the entries stay in step";
        const CLibraryField* pField = Fields().FindField(u"Custom");
        ASSERT_NE(nullptr, pField);
        EXPECT_EQ(CWString(c.szAcceptable), pField->m_strAcceptableValues);
        EXPECT_EQ(c.bCalculated, pField->m_bCalculated);
        EXPECT_EQ(c.bAlbumInfo, pField->m_bAlbumInfo);
        EXPECT_EQ(c.nFlags, pField->m_nFlags);
        EXPECT_EQ(CWString(c.szUnitPlural), pField->m_strUnitPlural);
        EXPECT_EQ(CWString(c.szPlural), pField->m_strDisplayNamePlural);
    }
}

// The versions lie just outside the range 1000 to 1013, and the tags show that case matters. A
// refused section still empties the table: "Before" is gone afterwards.
TEST_F(FieldsSectionTest, UnknownTagOrVersionLoadsNothing)
{
    struct SCase {
        const char16_t* szTag;
        int nVersion;
    };
    const SCase kCases[] = {{u"FIELDS", 1014}, {u"FIELDS", 999}, {u"FIELDZ", 1013}, {u"fields", 1013}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nVersion);
        AddField(u"Before");
        SFieldSection section;
        section.strTag = c.szTag;
        section.nVersion = c.nVersion;
        section.aEntries = {Entry(u"Artist")};
        bool bCurrent = true;
        EXPECT_FALSE(LoadSection(section, bCurrent));
        EXPECT_FALSE(bCurrent);
        EXPECT_EQ(0, Fields().GetCount());
        EXPECT_EQ(nullptr, Fields().FindField(u"Before"));
    }
}

// Each case falsifies one count and leaves the other true, as an empty optional means the real
// size. The entry has no keywords, so a count of 5 makes the loader take the items after it for
// keywords.
TEST_F(FieldsSectionTest, DamagedCountsThrow)
{
    struct SCase {
        std::optional<int> nFieldCount;
        std::optional<int> nKeywordCount;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {-1, {}, "negative field count"},
        {70000, {}, "huge field count"},
        {3, {}, "more fields than the section holds"},
        {{}, -1, "negative keyword count"},
        {{}, 0x7FFFFFFF, "huge keyword count"},
        {{}, 5, "more keywords than the entry holds"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        SFieldEntry entry = Entry(u"Artist");
        entry.nKeywordCountOverride = c.nKeywordCount;
        SFieldSection section;
        section.aEntries = {entry};
        section.nCountOverride = c.nFieldCount;
        EXPECT_THROW(LoadSection(section), CFileException);
    }
}

// A missing display name is taken from the name, and a missing plural from the display name:
// "Mood" shown as "Feeling" gives "Feelings". Names are compared without regard to case, so
// "GALLERY" repeats "Gallery"; its other data type tells which of the two stayed. Indexes count
// only kept entries, which puts "Mood" at 1.
TEST_F(FieldsSectionTest, EntriesAreCompletedOrDropped)
{
    SFieldEntry gallery = Entry(u"Gallery");
    gallery.strDisplayName.Empty();
    gallery.strPlural.Empty();
    SFieldEntry plural = Entry(u"Mood");
    plural.strDisplayName = u"Feeling";
    plural.strPlural.Empty();
    SFieldEntry repeated = Entry(u"GALLERY");
    repeated.nDataType = TypeInteger;
    SFieldSection section;
    section.aEntries = {gallery, Entry(CWString()), plural, repeated};
    ASSERT_TRUE(LoadSection(section));

    ASSERT_EQ(2, Fields().GetCount()) << "a nameless entry and a repeated name are dropped";
    const CLibraryField* pGallery = Fields().GetAt(0);
    EXPECT_EQ(CWString(u"Gallery"), pGallery->m_strDisplayName);
    EXPECT_EQ(CWString(u"Galleries"), pGallery->m_strDisplayNamePlural);
    EXPECT_EQ(TypeString, pGallery->m_nDataType) << "the first entry of a name wins";
    EXPECT_EQ(CWString(u"Feelings"), Fields().GetAt(1)->m_strDisplayNamePlural);
    EXPECT_EQ(1, Fields().GetAt(1)->m_nIndex);
}

// The cached fields must be the very objects in the new table, as pointers from before a load
// would be stale.
TEST_F(FieldsSectionTest, LoadDerivesMembersAndRefreshesCachedFields)
{
    SFieldEntry disc = Entry(u"Disc #");
    disc.nDataType = TypeInteger;
    SFieldSection section;
    section.aEntries = {Entry(u"Artist"), disc, Entry(u"Store Field: Album ID")};
    ASSERT_TRUE(LoadSection(section));
    EXPECT_EQ(Fields().FindField(u"Artist"), Db().GetCachedField(eFieldArtist));
    EXPECT_EQ(Fields().FindField(u"Disc #"), Db().GetCachedField(eFieldDiscNumber));
    EXPECT_EQ(1, Fields().FindField(u"Disc #")->m_nDerivedMarks);
    EXPECT_TRUE(Fields().FindField(u"Store Field: Album ID")->HasFlag(FlagStoreField));
}

// A stock "Type" becomes "File Type" in a 1003 section but not in a 1004 one. "Bad Pixels" and
// "ReadOnly" go in both and stay in 1012, while "Read Only", with its blank, is kept throughout.
TEST_F(FieldsSectionTest, UpgradesByVersion)
{
    struct SCase {
        int nVersion;
        bool bTypeStock;
        std::vector<CWString> aNames;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {1003, true, {u"File Type", u"Read Only", u"Filename (path)"}, "Type renamed, retired fields removed"},
        {1003, false, {u"Type", u"Read Only", u"Filename (path)"}, "a user's Type keeps its name"},
        {1004, true, {u"Type", u"Read Only", u"Filename (path)"}, "Type kept from 1004 on"},
        {1012, true, {u"Type", u"Bad Pixels", u"Read Only", u"ReadOnly", u"Filename (path)"}, "retired fields kept"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        SFieldEntry type = Entry(u"Type");
        type.bStock = c.bTypeStock;
        type.aKeywords = {u"type=", u"ty="};
        SFieldEntry path = Entry(u"Filename (path)");
        path.strDisplayName = u"Filename (name)";
        path.strPlural = u"Filenames (name)";
        SFieldSection section;
        section.nVersion = c.nVersion;
        section.aEntries = {type, Entry(u"Bad Pixels"), Entry(u"Read Only"), Entry(u"ReadOnly"), path};
        // Removing a field must delete its value file too, so one has to exist before each load.
        // The temporary stream closes at the end of the statement.
        std::ofstream(StorePath(u"Bad Pixels")) << "old values";

        ASSERT_TRUE(LoadSection(section));
        std::vector<CWString> aNames;
        for (int i = 0; i < Fields().GetCount(); ++i) {
            aNames.push_back(Fields().GetAt(i)->m_strName);
            // Removals from the middle must leave the indexes without gaps.
            EXPECT_EQ(i, Fields().GetAt(i)->m_nIndex);
        }
        EXPECT_EQ(c.aNames, aNames);
        EXPECT_EQ(c.nVersion > 1011, std::filesystem::exists(StorePath(u"Bad Pixels")));
        const CLibraryField* pPath = Fields().FindField(u"Filename (path)");
        EXPECT_EQ(CWString(u"Filename (path)"), pPath->m_strDisplayName) << "fixed on every load";
        EXPECT_EQ(CWString(u"Filenames (path)"), pPath->m_strDisplayNamePlural);
        // Holds for the first case only: the renamed field trades its two old keywords for a
        // single new one.
        if (const CLibraryField* pFileType = Fields().FindField(u"File Type")) {
            ASSERT_EQ(1, pFileType->m_aSearchKeywords.GetCount());
            EXPECT_EQ(CWString(u"filetype="), pFileType->m_aSearchKeywords[0]);
        }
    }
}

} // namespace
