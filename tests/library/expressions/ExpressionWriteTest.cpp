// Writing values back through expressions: single field references and the fixed forms of
// the built-in calculated fields.

#include "core/DateTime.h"
#include "core/NumberText.h"
#include "library/databases/RemovableDB.h"
#include "library/expressions/Expression.h"
#include "library/fields/FieldArray.h"
#include "library/support/LibraryTest.h"

namespace {

// Every test starts with one record, m_pFile, whose path and artist are known, plus three fields
// on top of the common ones. The tests overwrite these fields row by row, so a new case table must
// reset what it depends on before each write.
class CExpressionWriteTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        AddField(u"Album Artist");
        AddField(u"Mix Album", TypeInteger);
        AddField(u"Date", TypeDate);
        m_pFile = AddRecord();
        m_pFile->SetString(u"Filename", u"/music/a/song.mp3", false);
        m_pFile->SetString(u"Artist", u"Old", false);
    }

    // Builds a new expression for each call, so only the record carries state from one write to
    // the next. The result is SetValue's own: 1 when the write is accepted, 0 when it is refused.
    // With bTestOnly set, the same question is asked but the record must stay as it was.
    int Write(const CWString& strText, const CWString& strValue, bool bTestOnly = false)
    {
        CExpression expression(&Db(), strText);
        return expression.SetValue(bTestOnly, strValue, m_pFile, nullptr);
    }

    // Seconds are fixed at 0 and the time defaults to midnight, so MakeDate(2004, 1, 1) also
    // states that no time of day is left.
    static double MakeDate(int nYear, int nMonth, int nDay, int nHour = 0, int nMinute = 0)
    {
        CDateTime date;
        date.SetParts(nYear, nMonth, nDay, nHour, nMinute, 0);
        return date.GetValue();
    }

    // The field's text is the date as a number, so it is parsed back and compared with MakeDate. A
    // record without a date is expected to read as 0.
    double StoredDate() { return TextToDouble(m_pFile->GetString(u"Date")); }

    CMediaFile* m_pFile = nullptr;
};

// A write is accepted only when the whole text is one reference to an existing field, in any of
// the first three spellings. Literal text around it, a second field or a function call leaves no
// single target. The form albumartist() is refused in lower case, while the next test writes
// through AlbumArtist().
TEST_F(CExpressionWriteTest, SingleFieldReferenceWritesTheField)
{
    struct SCase {
        const char16_t* pszText;
        int nResult;
        const char16_t* pszArtist;
    };
    const SCase kCases[] = {
        {u"[Artist]", 1, u"Abba"},          {u"[Artist, 0]", 1, u"Abba"},  {u"Field(Artist)", 1, u"Abba"},
        {u"[Artist] - [Album]", 0, u"Old"}, {u"x[Artist]", 0, u"Old"},     {u"Left([Artist], 3)", 0, u"Old"},
        {u"[NoSuchField]", 0, u"Old"},      {u"albumartist()", 0, u"Old"}, {u"Artist", 0, u"Old"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.pszText).ToUtf8());
        // The row before may have stored Abba, so the old value is put back first. Otherwise the
        // check that a test write changes nothing would fail.
        m_pFile->SetString(u"Artist", u"Old", false);
        EXPECT_EQ(c.nResult, Write(c.pszText, u"Abba", true));
        EXPECT_EQ(CWString(u"Old"), m_pFile->GetString(u"Artist"));
        EXPECT_EQ(c.nResult, Write(c.pszText, u"Abba"));
        EXPECT_EQ(CWString(c.pszArtist), m_pFile->GetString(u"Artist"));
    }

    // A name given by SetLocalValue is no place to write to, so the reference [x] is refused
    // although it has the shape of a single field.
    CExpression local(&Db(), u"[x]");
    local.SetLocalValue(u"x", u"1");
    EXPECT_EQ(0, local.SetValue(false, u"Abba", m_pFile, nullptr));

    // A field the user may not edit refuses through its column.
    Fields().FindField(u"Mix Album")->m_nEditType = EditCannotEdit;
    EXPECT_EQ(0, Write(u"[Mix Album]", u"1"));
    EXPECT_EQ(0, m_pFile->GetInt(u"Mix Album"));
}

// The target depends on the record. A filled Album Artist or a Mix Album of 1 sends the value to
// Album Artist; with neither, it goes to Artist. The placeholder "(Multiple Artists)" is accepted
// with result 1 but stored in neither field.
TEST_F(CExpressionWriteTest, AlbumArtistPicksItsTarget)
{
    struct SCase {
        const char16_t* pszAlbumArtist;
        const char16_t* pszMix;
        const char16_t* pszValue;
        const char16_t* pszArtistAfter;
        const char16_t* pszAlbumArtistAfter;
    };
    const SCase kCases[] = {
        {u"", u"0", u"Abba", u"Abba", u""},
        {u"", u"1", u"Abba", u"Old", u"Abba"},
        {u"Various", u"0", u"Abba", u"Old", u"Abba"},
        {u"", u"1", u"(Multiple Artists)", u"Old", u""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.pszValue).ToUtf8() + " on " + CWString(c.pszMix).ToUtf8());
        m_pFile->SetString(u"Artist", u"Old", false);
        m_pFile->SetString(u"Album Artist", c.pszAlbumArtist, false);
        m_pFile->SetString(u"Mix Album", c.pszMix, false);
        EXPECT_EQ(1, Write(u"AlbumArtist()", c.pszValue));
        EXPECT_EQ(CWString(c.pszArtistAfter), m_pFile->GetString(u"Artist"));
        // An empty pszAlbumArtistAfter means "as it was before the write". It occurs only in rows
        // whose starting value is empty too, so the expected text there is an empty string.
        const CWString strAlbumArtist = c.pszAlbumArtist[0] ? CWString(c.pszAlbumArtist) : CWString();
        EXPECT_EQ(c.pszAlbumArtistAfter[0] ? CWString(c.pszAlbumArtistAfter) : strAlbumArtist,
                  m_pFile->GetString(u"Album Artist"));
    }
}

// Writing one part of a date keeps the other parts and the time: year 1999 turns 12 March 2004
// 10:30 into 12 March 1999 10:30. A day or month of 0 goes back to 1 January of the same year and
// drops the time.
TEST_F(CExpressionWriteTest, DateFormsFollowTheDateRules)
{
    constexpr const char16_t* kDay = u"FormatDate(Day)&DataType=[Number]";
    constexpr const char16_t* kMonth = u"FormatDate(Month)&DataType=[Month]";
    constexpr const char16_t* kYear = u"FormatDate(Year)&DataType=[Number]";
    // Rows that start without a date expect the current year, so their results are worked out at
    // run time.
    const int nThisYear = GetLocalTimeAsDate().GetYear();
    struct SCase {
        const char16_t* pszForm;
        double dBefore;
        const char16_t* pszValue;
        int nResult;
        double dAfter;
        const char* szWhy;
    };
    const double dMarch2004 = MakeDate(2004, 3, 12, 10, 30);
    // Clearing the date counts as success, so year 00 and year 199 return 1 and leave 0. Only a
    // combination that names no date, such as day 99 or month 13, returns 0 and keeps the old
    // value.
    const SCase kCases[] = {
        {kYear, 0, u"25", 1, MakeDate(2025, 1, 1), "two digits up to 25 are this century"},
        {kYear, 0, u"26", 1, MakeDate(1926, 1, 1), "two digits above 25 are the last century"},
        {kYear, dMarch2004, u"00", 1, 0, "year 0 clears"},
        {kYear, dMarch2004, u"199", 1, 0, "three digits clear"},
        {kYear, dMarch2004, u"1999", 1, MakeDate(1999, 3, 12, 10, 30), "the rest of the date stays"},
        {kDay, dMarch2004, u"0", 1, MakeDate(2004, 1, 1), "day 0 keeps only the year"},
        {kDay, 0, u"0", 1, 0, "day 0 of no date stays no date"},
        {kDay, 0, u"5", 1, MakeDate(nThisYear, 1, 5), "no date takes this year and January"},
        {kDay, dMarch2004, u"20", 1, MakeDate(2004, 3, 20, 10, 30), "the time stays"},
        {kDay, dMarch2004, u"99", 0, dMarch2004, "a day that names no date changes nothing"},
        {kMonth, dMarch2004, u"june", 1, MakeDate(2004, 6, 12, 10, 30), "a month name"},
        {kMonth, dMarch2004, u"7", 1, MakeDate(2004, 7, 12, 10, 30), "a month number"},
        {kMonth, dMarch2004, u"0", 1, MakeDate(2004, 1, 1), "month 0 keeps only the year"},
        {kMonth, 0, u"2", 1, MakeDate(nThisYear, 2, 1), "no date takes this year and day 1"},
        {kMonth, dMarch2004, u"13", 0, dMarch2004, "a month that names no date changes nothing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_pFile->SetDateTime(u"Date", c.dBefore, false);
        // The test write returns 1 for all rows, even for day 99 and month 13, where the real
        // write returns 0. It answers whether the form can be written, not whether this value
        // fits.
        EXPECT_EQ(1, Write(c.pszForm, c.pszValue, true));
        EXPECT_NEAR(c.dBefore, StoredDate(), 1e-6);
        EXPECT_EQ(c.nResult, Write(c.pszForm, c.pszValue));
        EXPECT_NEAR(c.dAfter, StoredDate(), 1e-6);
    }
}

TEST_F(CExpressionWriteTest, FileNameAndPathForms)
{
    struct SCase {
        const char16_t* pszForm;
        const char16_t* pszBefore;
        const char16_t* pszValue;
        int nResult;
        const char16_t* pszAfter;
    };
    constexpr const char16_t* kPath = u"FilePath()&DataType=[Path]";
    // FileName() replaces the last part of the path and refuses an empty name or one that climbs
    // out with "../". The path form keeps the file name and puts one separator before it, so
    // /other and /other/ both give /other/song.mp3. A path on a numbered volume returns 1 but
    // stays unchanged.
    const SCase kCases[] = {
        {u"FileName()", u"/music/a/song.mp3", u"new.mp3", 1, u"/music/a/new.mp3"},
        {u"FileName()", u"/music/a/song.mp3", u"", 0, u"/music/a/song.mp3"},
        {u"FileName()", u"/music/a/song.mp3", u"../x.mp3", 0, u"/music/a/song.mp3"},
        {kPath, u"/music/a/song.mp3", u"/other", 1, u"/other/song.mp3"},
        {kPath, u"/music/a/song.mp3", u"/other/", 1, u"/other/song.mp3"},
        {kPath, u"/music/a/song.mp3", u"http://host/share", 1, u"http://host/share/song.mp3"},
        {kPath, u"/music/a/song.mp3", u"", 0, u"/music/a/song.mp3"},
        {kPath, u"(0x1234ABCD):/a/song.mp3", u"/other", 1, u"(0x1234ABCD):/a/song.mp3"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.pszForm).ToUtf8() + " " + CWString(c.pszValue).ToUtf8());
        m_pFile->SetString(u"Filename", c.pszBefore, false);
        EXPECT_EQ(1, Write(c.pszForm, c.pszValue, true));
        EXPECT_EQ(c.nResult, Write(c.pszForm, c.pszValue));
        EXPECT_EQ(CWString(c.pszAfter), m_pFile->GetString(u"Filename"));
    }
    // Without a file there is nothing to change, yet the real write still returns 1.
    CExpression noFile(&Db(), kPath);
    EXPECT_EQ(1, noFile.SetValue(false, u"/x", nullptr, nullptr));
}

// The name belongs to the volume and is kept in the removable database under its serial, not in
// the record. The serial comes from the path's prefix, so kSerial and the Filename text must
// agree.
TEST_F(CExpressionWriteTest, FileVolumeNamesTheVolume)
{
    constexpr uint32_t kSerial = 0x1234ABCD;
    m_pFile->SetString(u"Filename", u"(0x1234ABCD):/a/song.mp3", false);
    EXPECT_EQ(1, Write(u"FileVolume()", u"My Disc", true));
    // A volume that has not been named reads as "Unnamed Disc", which shows that the test write
    // stored nothing.
    EXPECT_EQ(CWString(u"Unnamed Disc"), Db().GetRMDB()->GetVolumeName(kSerial, true));
    EXPECT_EQ(1, Write(u"FileVolume()", u"My Disc"));
    EXPECT_EQ(CWString(u"My Disc"), Db().GetRMDB()->GetVolumeName(kSerial, true));

    // A local file has no volume to name; the write still counts as done.
    m_pFile->SetString(u"Filename", u"/music/a/song.mp3", false);
    EXPECT_EQ(1, Write(u"FileVolume()", u"Other"));
    EXPECT_EQ(CWString(u"My Disc"), Db().GetRMDB()->GetVolumeName(kSerial, true));
}

} // namespace
