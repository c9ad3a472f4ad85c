// User edits, dates and the album shortcuts of records, and calculated fields.

#include "core/DateTime.h"
#include "library/fields/FieldArray.h"
#include "library/support/LibraryTest.h"
#include "system/xml/XmlPropertyHolder.h"

namespace {

// Sets fields of one record as a user's edit or a program call does and reads back what was stored
// or shown. SetUp adds the fields and then makes a fresh record for each test; within a test the
// later checks build on the values set before. SetFromEditValue reads a text by its form and by
// the type of the field, while SetString mostly prepares values. Calculated fields pass reads and
// writes through their expression to the fields named in it.
class CMediaFileEditTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        AddField(u"Album Artist");
        AddField(u"Mix Album", TypeInteger);
        AddField(u"Complete Album", TypeInteger);
        AddField(u"Media Type");
        AddField(u"Width", TypeInteger);
        AddField(u"Height", TypeInteger);
        AddField(u"Duration", TypeDuration);
        AddField(u"Date", TypeDate);
        AddField(u"Date Imported", TypeTimestamp);
        AddField(u"Keywords", TypeList);
        m_pRecord = AddRecord();
    }

    CMediaFile* m_pRecord = nullptr;
};

TEST_F(CMediaFileEditTest, EditValuesAreReadByTheirForm)
{
    // The first case needs this value, as its expression reads Artist.
    m_pRecord->SetString(u"Artist", u"Abba", false);
    // An edit text and what is stored for it. A leading "=" starts an expression; an apostrophe
    // before it escapes it, and one apostrophe is taken off, so "''=x" keeps the other. "3:25" is
    // 3 * 60 + 25 = 205 seconds.
    struct SCase {
        const char16_t* szField;
        const char16_t* szEdit;
        const char16_t* szStored;
    } const aCases[] = {
        {u"Album", u"=[Artist] Gold", u"Abba Gold"}, // an expression for this record
        {u"Album", u"'=x", u"=x"},                   // the escape keeps the "="
        {u"Album", u"''=x", u"'=x"},
        {u"Duration", u"3:25", u"205"},
        {u"Track #", u"abc", u""}, // no number
        {u"Track #", u" 7 ", u"7"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(testing::Message() << CWString(c.szField).ToUtf8() << " <- " << CWString(c.szEdit).ToUtf8());
        // True is expected even for "abc" in a number field: the edit is accepted and leaves the
        // field empty.
        EXPECT_TRUE(m_pRecord->SetFromEditValue(c.szField, c.szEdit, false));
        EXPECT_EQ(CWString(c.szStored), m_pRecord->GetString(c.szField));
    }
}

TEST_F(CMediaFileEditTest, DatesAreStoredInTheFieldsForm)
{
    CDateTime date;
    ASSERT_TRUE(date.SetParts(2004, 3, 12, 10, 30, 0));
    // Date holds a day count and Date Imported holds seconds since 1970, so the same moment is
    // compared in the form of each field.
    EXPECT_TRUE(m_pRecord->SetDateTime(u"Date", date, false));
    EXPECT_DOUBLE_EQ(date.GetValue(), m_pRecord->GetDateTime(u"Date"));
    EXPECT_TRUE(m_pRecord->SetDateTime(u"Date Imported", date, false));
    EXPECT_EQ(date.ToUnixTime(), m_pRecord->GetInt64(u"Date Imported"));
    // 0.0 stands for no date and clears the field.
    EXPECT_TRUE(m_pRecord->SetDateTime(u"Date", 0.0, false));
    EXPECT_TRUE(m_pRecord->IsFieldEmpty(u"Date"));

    EXPECT_TRUE(m_pRecord->SetFromEditValue(u"Date Imported", u"2004-03-12 10:30", false));
    EXPECT_EQ(date.ToUnixTime(), m_pRecord->GetInt64(u"Date Imported"));
}

TEST_F(CMediaFileEditTest, CheckedListEditKeepsGreyedValuesThisFileHas)
{
    m_pRecord->SetString(u"Keywords", u"live;rare;demo", false);
    CXmlPropertyHolder holder;
    holder.SetString(u"UEM Ver", u"1");
    holder.SetString(u"UEM Checked List", u"new");
    // Of the greyed values only those the record already has stay, so "other" is not added. "rare"
    // is in neither list and goes. The checked "new" comes first, then the kept values in the
    // record's own order, "live" before "demo".
    holder.SetString(u"UEM Greyed List", u"demo;other;live");
    EXPECT_TRUE(m_pRecord->SetFromEditValue(u"Keywords", holder.ToXml(), false));
    EXPECT_EQ(CWString(u"new;live;demo"), m_pRecord->GetString(u"Keywords"));
}

TEST_F(CMediaFileEditTest, AlbumShortcuts)
{
    m_pRecord->SetString(u"Artist", u"Abba", false);
    EXPECT_EQ(CWString(u"Abba"), m_pRecord->GetAlbumArtist());
    EXPECT_EQ(CWString(u"Single artist (incomplete)"), m_pRecord->GetAlbumType());
    // Without an Album Artist, a mix album answers with a fixed text instead of the track's
    // artist; an Album Artist set later wins over both.
    m_pRecord->SetString(u"Mix Album", u"1", false);
    m_pRecord->SetString(u"Complete Album", u"1", false);
    EXPECT_EQ(CWString(u"(Multiple Artists)"), m_pRecord->GetAlbumArtist());
    EXPECT_EQ(CWString(u"Multiple artists (complete)"), m_pRecord->GetAlbumType());
    m_pRecord->SetString(u"Album Artist", u"Various", false);
    EXPECT_EQ(CWString(u"Various"), m_pRecord->GetAlbumArtist());

    m_pRecord->SetString(u"Duration", u"65", false);
    // The size text depends on the media type: here, with none set, it is the duration as
    // displayed, and for an image it is width by height.
    EXPECT_EQ(m_pRecord->GetString(u"Duration", kValueDisplay), m_pRecord->GetSizeText());
    m_pRecord->SetString(u"Media Type", u"Image", false);
    m_pRecord->SetString(u"Width", u"640", false);
    m_pRecord->SetString(u"Height", u"480", false);
    EXPECT_EQ(CWString(u"640x480"), m_pRecord->GetSizeText());
}

TEST_F(CMediaFileEditTest, CalculatedFieldsReadAndWriteThroughTheirExpression)
{
    // A single field as the expression can be written through to that field. Label joins two
    // fields, so a value for it cannot be divided between them and SetString refuses it.
    CLibraryField* pShown = AddCalculatedField(u"Shown Artist", u"[Artist]");
    // The part after "&" sets the kind of value and does not appear in the text.
    AddCalculatedField(u"Label", u"[Artist] - [Album]&DataType=[List]");
    m_pRecord->SetString(u"Artist", u"Abba", false);
    m_pRecord->SetString(u"Album", u"Gold", false);
    EXPECT_EQ(CWString(u"Abba - Gold"), m_pRecord->GetString(u"Label"));
    EXPECT_EQ(ValueKindList, Fields().FindField(u"Label")->GetValueKind(false));

    EXPECT_TRUE(m_pRecord->SetString(u"Shown Artist", u"Queen", false));
    EXPECT_EQ(CWString(u"Queen"), m_pRecord->GetString(u"Artist"));
    EXPECT_FALSE(m_pRecord->SetString(u"Label", u"x", false));

    // A changed definition compiles again.
    pShown->m_strExpression = u"[Album]";
    // "Gold" is the Album; an expression kept from before the change would still give "Queen".
    EXPECT_EQ(CWString(u"Gold"), m_pRecord->GetString(u"Shown Artist"));
}

} // namespace
