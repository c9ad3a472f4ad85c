// The functions of the expression language, run through whole expressions.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "core/DateTestSupport.h"
#include "core/DateTime.h"
#include "library/databases/RemovableDB.h"
#include "library/expressions/Expression.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/support/LibraryTest.h"
#include "system/modules/ModuleLoader.h"
#include "system/tools/AnalyzerHelper.h"

namespace {

// One row of a table test: the expression text and the exact text it must evaluate to. Numbers and
// booleans are compared as text too, because Evaluate returns a string.
struct SCase {
    const char16_t* szExpression;
    const char16_t* szExpected;
};

// Tag values held in memory, so Tag() can be tested without a real media file. GetInfoString is
// the one source of data; writing does nothing and a picture request gives an empty path.
class CFakeTagInfo final : public CAnalyzerInfo {
public:
    CFakeTagInfo(CWString strFileName, std::map<std::u16string, std::u16string> mapValues)
        : m_strFileName(std::move(strFileName)), m_mapValues(std::move(mapValues))
    {
    }
    CWString GetFileName() const override { return m_strFileName; }
    CWString GetInfoString(const CWString& strName) const override
    {
        // The map compares names exactly, so a lookup of "artist" misses the key "Artist". A
        // missing name gives an empty string, not an error, and the case check on Tag() relies on
        // both.
        const auto it = m_mapValues.find(std::u16string(strName.View()));
        return it == m_mapValues.end() ? CWString() : CWString(it->second);
    }
    void SetInfoString(const CWString&, const CWString&) override {}
    CWString ExtractPictureToFile() override { return CWString(); }

private:
    CWString m_strFileName;
    std::map<std::u16string, std::u16string> m_mapValues;
};

// Presents a file as holding exactly one entry. Every GetInfo call for that entry builds a new
// info object with its own copies of the name and the map, so the info stays usable after the
// analyzer is gone.
class CFakeTagAnalyzer final : public CTagAnalyzer {
public:
    CFakeTagAnalyzer(CWString strFileName, std::map<std::u16string, std::u16string> mapValues)
        : m_strFileName(std::move(strFileName)), m_mapValues(std::move(mapValues))
    {
    }
    int GetEntryCount() const override { return 1; }
    std::unique_ptr<CAnalyzerInfo> GetInfo(int nEntry) override
    {
        // Entry numbers start at 0; other numbers get a null pointer.
        return nEntry == 0 ? std::make_unique<CFakeTagInfo>(m_strFileName, m_mapValues) : nullptr;
    }
    bool SaveInfo(CAnalyzerInfo&) override { return false; }

private:
    CWString m_strFileName;
    std::map<std::u16string, std::u16string> m_mapValues;
};

// Fixture for whole-expression tests: a library with the fields the functions read, under a fixed
// time zone and locale. Eval and ExpectCases carry the table tests, while AddFileRecord and
// DateText prepare input for the file and date functions.
class CExpressionFunctionsTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        // Fixed zone and locale, so dates and month names do not follow the machine.
        m_env.emplace("UTC", "en_US.UTF-8");
        // Functions such as AlbumKey and Size read fields by name, so the extra names below must
        // exist before a test stores values in them. Date and Duration get their own types because
        // their values are numbers.
        AddCommonFields();
        for (const char16_t* pszName : {u"Album Artist", u"Media Type", u"Media Sub Type", u"Feed URL", u"Width",
                                        u"Height", u"Mix Album", u"Complete Album"})
            AddField(pszName);
        AddField(u"Date", TypeDate);
        AddField(u"Duration", TypeDuration);
    }
    void TearDown() override
    {
        // A test may have installed a factory that captures one of its local variables by
        // reference. Dropping it here keeps a later test from calling into a variable that no
        // longer exists.
        SetTagAnalyzerFactory({});
        // The time environment ends before the base class tears down, the reverse of the order in
        // SetUp. Holding it in an optional is what lets it begin and end at these points and not
        // with the fixture object.
        m_env.reset();
        CLibraryTest::TearDown();
    }

    // Compiles a new expression on each call, so anything that carries over from one Eval to the
    // next, such as the count behind Counter(), lives outside the expression object. A null file
    // evaluates without a record, and a null entry without a list position.
    CWString Eval(const CWString& strExpression, CMediaFile* pFile = nullptr, const SMediaInfoEntry* pEntry = nullptr)
    {
        CExpression expression(&Db(), strExpression);
        return expression.Evaluate(pFile, pEntry);
    }
    // The count is a parameter because the table arrives as a plain pointer, which does not know
    // its length. All rows run even when one fails, and the trace names the expression of the
    // failing row.
    void ExpectCases(const SCase* pCases, size_t nCount, CMediaFile* pFile = nullptr)
    {
        for (size_t i = 0; i < nCount; ++i) {
            SCOPED_TRACE(CWString(pCases[i].szExpression).ToUtf8());
            EXPECT_EQ(CWString(pCases[i].szExpected), Eval(pCases[i].szExpression, pFile));
        }
    }
    // Only the path text is stored, and no file is created. A path that does not exist on disk is
    // therefore reported as missing by IsMissing().
    CMediaFile* AddFileRecord(const CWString& strFilename)
    {
        CMediaFile* pFile = AddRecord();
        pFile->SetString(u"Filename", strFilename, false);
        return pFile;
    }
    // The date as the number text an expression reads.
    static CWString DateText(const CDateTime& date)
    {
        // The value counts days, with the time of day as the fraction: 90.5 seconds is 90.5 /
        // 86400 of a day. Passing through text may round the last digits, which tests that depend
        // on seconds have to allow for.
        CWString str;
        str.SetDouble(date.GetValue());
        return str;
    }

private:
    std::optional<CTimeEnvironment> m_env;
};

// An error is returned as the value of the whole expression, not thrown, so tests compare it like
// any other result.
const CWString kSyntaxError = u"Expression Error (Syntax Error)";

TEST_F(CExpressionFunctionsTest, ConditionsCompareByMode)
{
    // Mode 2 compares numbers with a tolerance: 1.0004 against 1 differs by 0.0004 and passes,
    // 1.002 differs by 0.002 and fails. Modes 3 and 5 compare by number, not by text: as text, 2
    // would sort after 10. Modes 7 and 8 look for the second value inside the first, with and
    // without regard to case. An unknown mode such as 9 gives 0 even for equal values.
    const SCase kCases[] = {
        {u"IsEqual(abc, ABC)", u"0"},
        {u"IsEqual(abc, ABC, 1)", u"1"},
        {u"IsEqual(1.0004, 1, 2)", u"1"},
        {u"IsEqual(1.002, 1, 2)", u"0"},
        {u"IsEqual(2, 10, 3)", u"1"},
        {u"IsEqual(10, 10, 4)", u"1"},
        {u"IsEqual(10, 2, 5)", u"1"},
        {u"IsEqual(2, 2, 6)", u"1"},
        {u"IsEqual(abcdef, cd, 7)", u"1"},
        {u"IsEqual(abcdef, CD, 7)", u"0"},
        {u"IsEqual(abcdef, CD, 8)", u"1"},
        {u"IsEqual(a, b, 9)", u"0"},
        {u"IsEqual(a, a, 9)", u"0"},
        {u"IsEmpty(0)", u"0"},
        {u"IsEmpty(0, 1)", u"1"},
        {u"IsEmpty(, 1)", u"1"},
        {u"IsEmpty(abc, 1)", u"1"},
        {u"IsEmpty(2.5, 1)", u"0"},
        {u"IsEmpty()", u"1"},
        {u"IsRange(150, 128-192)", u"1"},
        {u"IsRange(100, 128-192)", u"0"},
        {u"IsRange(192, 128-192)", u"1"},
        {u"IsRange(Beatles, a-c)", u"1"},
        {u"IsRange(Queen, a-c)", u"0"},
        {u"If(1, yes)", u"1"},
        {u"If(0, yes, no, maybe)", u"0"},
    };
    // IsEmpty in mode 1 reads its value as a number, so abc counts as empty while 2.5 does not.
    // Range ends are inclusive (192 is in 128-192), and a letter range matches Beatles in a-c
    // regardless of case. If with two or four arguments picks no branch and returns its first
    // argument.
    ExpectCases(kCases, std::size(kCases));
}

TEST_F(CExpressionFunctionsTest, TooFewArgumentsAreASyntaxError)
{
    // Each call is one argument short of the fewest it accepts. Other functions have defaults and
    // take the same shortage quietly: Mid(Abba) gives A and IsEmpty() gives 1. An argument left
    // blank still counts as given, so Replace(Abba, , x) is no syntax error.
    for (const char16_t* pszExpression :
         {u"IsEqual(a)", u"IsRange(5)", u"ListItem(a;b)", u"ListCombine(a)", u"PadNumber(7)", u"Left(Abba)",
          u"Right(Abba)", u"RemoveLeft(Abba)", u"RemoveRight(Abba)", u"Replace(Abba)", u"Tag()"}) {
        SCOPED_TRACE(CWString(pszExpression).ToUtf8());
        EXPECT_EQ(kSyntaxError, Eval(pszExpression));
    }
}

TEST_F(CExpressionFunctionsTest, ListsSplitAtTheWholeDelimiter)
{
    // Items count from 0. Empty items in the middle count but one after a final delimiter does
    // not: a;;b has three items, a;b; has two. Blanks inside items are kept, and a blank delimiter
    // leaves a;b as one item. ListCombine drops repeats regardless of case and keeps the first
    // spelling, so a;b with B;c gives a;b;c; with | as delimiter, a;A is a single item and stays
    // whole.
    const SCase kCases[] = {
        {u"ListItem(a;b;c, 1)", u"b"},       {u"ListItem(a;b;c, 5)", u""},
        {u"ListItem(a;b;c, -1)", u""},       {u"ListItem(a;;c, 1)", u""},
        {u"ListItem(a::b::c, 2, ::)", u"c"}, {u"ListItem( a ; b , 1)", u" b "},
        {u"ListCount(a;b;)", u"2"},          {u"ListCount()", u"0"},
        {u"ListCount(a;;b)", u"3"},          {u"ListCount(a;b, )", u"1"},
        {u"ListCount(a-b-c, -)", u"3"},      {u"ListCombine(a;b, B;c)", u"a;b;c"},
        {u"ListCombine(a;A, , |)", u"a;A"},  {u"ListCombine(x|y, Y|z, |)", u"x|y|z"},
        {u"ListCombine(, c;c)", u"c"},
    };
    ExpectCases(kCases, std::size(kCases));
}

TEST_F(CExpressionFunctionsTest, FormattingFunctions)
{
    // FormatNumber takes the value, the decimals, a text for zero, then two words; the count 1
    // takes the last word and 3 the one before it. With the zero text blank, 0 is written as a
    // count. Durations change form as they grow: 3725 s is 1 h, 2 min and 5 s, 129600 s is 36
    // hours, and 259200 s is 3 days. File sizes divide by 1024, so 1536 gives 1.5 KB.
    const SCase kCases[] = {
        {u"FormatNumber(3.123224, 0)", u"3"},
        {u"FormatNumber(3.126, 2)", u"3.13"},
        {u"FormatNumber(2.5, -1)", u"2.5"},
        {u"FormatNumber(abc)", u"0"},
        {u"FormatNumber(0, 0, never played, play, plays)", u"never played"},
        {u"FormatNumber(1, 0, never played, play, plays)", u"1 plays"},
        {u"FormatNumber(3, 0, never played, play, plays)", u"3 play"},
        {u"FormatNumber(0, 0, , play, plays)", u"0 play"},
        {u"FormatBoolean(1)", u"True"},
        {u"FormatBoolean(abc)", u"False"},
        {u"FormatBoolean(-2, on, off)", u"on"},
        {u"FormatBoolean(0, on, off)", u"off"},
        {u"FormatDuration(60)", u"1:00"},
        {u"FormatDuration(3725)", u"01:02:05"},
        {u"FormatDuration(129600)", u"36.0 hours"},
        {u"FormatDuration(259200)", u"3.0 days"},
        {u"FormatDuration(abc)", u"0:00"},
        {u"FormatFileSize(1536)", u"1.5 KB"},
        {u"FormatFileSize(100)", u"100 bytes"},
        {u"FormatFileSize(5368709120)", u"5.0 GB"},
        {u"FormatFileSize(-2097152)", u"-2.0 MB"},
        {u"FormatRange(Beatles, 3, 1)", u"A-C"},
        {u"FormatRange(15, 10, 2)", u"10-19"},
        {u"PadNumber(7, 3)", u"007"},
        {u"PadNumber(7.5, 3)", u"007.5"},
        {u"PadNumber(-5, 3)", u"0-5"},
        {u"PadNumber(1234, 3)", u"1234"},
        {u"PadNumber(7, 3, xy)", u"xx7"},
        {u"PadNumber(7, 3, )", u"007"},
    };
    // PadNumber widens the part before the decimal point, so 7.5 at width 3 becomes 007.5. A minus
    // sign takes up a place: -5 has two characters and gains one zero, giving 0-5. Just the first
    // character of a longer pad text is used, and a blank pad text falls back to 0.
    ExpectCases(kCases, std::size(kCases));

    // Comparing the two texts exactly needs the same instant in both readings, so the clock must
    // not move between them. Now() takes no notice of its argument.
    CWString strNow;
    strNow.SetDouble(GetLocalTimeAsDate().GetValue());
    EXPECT_EQ(strNow, Eval(u"Now(ignored)"));
}

TEST_F(CExpressionFunctionsTest, PadNumberDoesNotGrowWithoutBound)
{
    // Taken literally, this width would ask for two billion characters. The test leaves the exact
    // limit open, between 101 and 100000 characters, but the padding is what gets cut: the last
    // character must still be the 7.
    const CWString strPadded = Eval(u"PadNumber(7, 2000000000)");
    EXPECT_GT(strPadded.GetLength(), 100);
    EXPECT_LE(strPadded.GetLength(), 100000);
    EXPECT_EQ(u'7', strPadded[strPadded.GetLength() - 1]);
}

TEST_F(CExpressionFunctionsTest, TextFunctions)
{
    // A slash escapes a comma, bracket or slash, so AC//DC stands for AC/DC. Clean mode 1 strips
    // The from the front or from a trailing ", The"; mode 2 strips A and An as well, but whole
    // words only, so Theatre stays. Mode 3 turns characters unfit for file names into dashes:
    // *?"<>| gives six. A backslash survives and loses the blanks around it. An unknown mode
    // changes nothing.
    const SCase kCases[] = {
        {u"Clean(Abba - - Gold)", u"Abba - Gold"},
        {u"Clean(Abba - Gold /(/))", u"Abba - Gold"},
        {u"Clean(The Beatles, 1)", u"Beatles"},
        {u"Clean(Beatles/, The, 1)", u"Beatles"},
        {u"Clean(A Band, 1)", u"A Band"},
        {u"Clean(A Band, 2)", u"Band"},
        {u"Clean(Band/, an, 2)", u"Band"},
        {u"Clean(Theatre, 2)", u"Theatre"},
        {u"Clean(a:b, 3)", u"a-b"},
        {u"Clean(AC//DC*?\"<>|, 3)", u"AC-DC------"},
        {u"Clean( Abba. , 3)", u"Abba"},
        {u"Clean(Abba \\ Gold, 3)", u"Abba\\Gold"},
        {u"Clean(a:b, 7)", u"a:b"},
        {u"FixCase(the best of abba)", u"The Best of Abba"},
        {u"FixCase(dj shadow live in usa)", u"DJ Shadow Live in USA"},
        {u"FixCase(hello wORLD, 1)", u"Hello World"},
        {u"FixCase(hello world, 2)", u"Hello world"},
        {u"FixCase(Abc, 3)", u"ABC"},
        {u"FixCase(AbC, 4)", u"abc"},
        {u"Length(Abba)", u"4"},
        {u"Length()", u"0"},
        {u"Left(Abba, 2)", u"Ab"},
        {u"Left(Abba, 0)", u""},
        {u"Left(Abba, -1)", u""},
        {u"Right(Abba, 9)", u"Abba"},
        {u"Right(Abba, 1)", u"a"},
        {u"Mid(Abba, 1)", u"b"},
        {u"Mid(Abba, 1, -1)", u"bba"},
        {u"Mid(Abba)", u"A"},
        {u"Mid(Abba, 9, 2)", u""},
        {u"Mid(Abba, -3, 2)", u"Ab"},
        {u"RemoveLeft(01. Abba, 4)", u"Abba"},
        {u"RemoveLeft(Abba, -2)", u"Abba"},
        {u"RemoveLeft(Abba, 9)", u""},
        {u"RemoveRight(Abba, 2)", u"Ab"},
        {u"RemoveRight(Abba, 9)", u""},
        {u"Replace(Abxxxba, x)", u"Abba"},
        {u"Replace(Abba, b, B)", u"ABBa"},
        {u"Replace(aXa, a, aa)", u"aaXaa"},
        {u"Replace(Abba, , x)", u"Abba"},
        {u"Hexify(a b)", u"a%20b"},
        {u"Hexify(100%)", u"100%25"},
        {u"Hexify(a;b?c//d:e@f&g=h+i$j.k#l'm\\n)", u"a%3bb%3fc%2fd%3ae%40f%26g%3dh%2bi%24j%2ek%23l%27m%5cn"},
        {u"Hexify(\u00e9\u4e2d~)", u"%e9%2d~"},
        {u"Math(3 + 4)", u"7"},
        {u"Math((3 + 4) / 2)", u"3.5"},
        {u"Math(max(2, 5) * 0.5)", u"2.5"},
        {u"Math(3 +)", u"0"},
    };
    // Mid starts at 0, takes one character by default and the rest for -1; a negative start is
    // moved to 0, so Mid(Abba, -3, 2) gives Ab. Counts past the end are cut to the text. Replace
    // goes over the text once, so replacing a with aa in aXa gives aaXaa without searching the
    // inserted letters again. A formula that does not parse, such as 3 +, gives 0.
    ExpectCases(kCases, std::size(kCases));
}

TEST_F(CExpressionFunctionsTest, FormatDateWritesTheDateInEachForm)
{
    const CWString strDate = DateText(MakeDate(2024, 3, 5, 14, 30, 15));
    // The single words are form names matched regardless of case; other texts act as patterns. In
    // a pattern dd pads the day and d does not, giving 05 and 5 for the same date.
    const SCase kCases[] = {
        {u"year", u"2024"},
        {u"Month", u"March"},
        {u"day", u"5"},
        {u"hour", u"14"},
        {u"minute", u"30"},
        {u"filename", u"20240305-143015"},
        {u"yy-MMMM-dd", u"24-March-05"},
        {u"MMMM: d", u"March: 5"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szExpression).ToUtf8());
        EXPECT_EQ(CWString(c.szExpected), Eval(u"FormatDate(" + strDate + u", " + c.szExpression + u")"));
    }
    // The short date follows the locale, so the expected text comes from the same locale
    // formatting and is not written out.
    CWString strShort;
    MakeDate(2024, 3, 5, 14, 30, 15).FormatLocale(strShort);
    EXPECT_EQ(strShort, Eval(u"FormatDate(" + strDate + u", date)"));

    // The third argument is the text for a value that gives no usable date, whether 0 or out of
    // range; without it the result is empty. 9999999 days is more than 27,000 years.
    EXPECT_EQ(CWString(u"no date"), Eval(u"FormatDate(0, year, no date)"));
    EXPECT_EQ(CWString(), Eval(u"FormatDate(abc, year)"));
    EXPECT_EQ(CWString(u"bad"), Eval(u"FormatDate(9999999, date, bad)")) << "a date beyond year 9999";
}

TEST_F(CExpressionFunctionsTest, FormatDateWithOneArgumentReadsTheRecordsDate)
{
    // With one argument, that argument is the form and the date comes from the record's Date
    // field. No record and no date both give an empty text.
    CMediaFile* pFile = AddRecord();
    ASSERT_TRUE(pFile->SetDateTime(u"Date", MakeDate(1999, 12, 31).GetValue(), false));
    EXPECT_EQ(CWString(u"1999"), Eval(u"FormatDate(Year)", pFile));
    EXPECT_EQ(CWString(u"31"), Eval(u"FormatDate(day)", pFile));
    EXPECT_EQ(CWString(), Eval(u"FormatDate(Year)", AddRecord())) << "a record without a date";
    EXPECT_EQ(CWString(), Eval(u"FormatDate(Year)"));
}

TEST_F(CExpressionFunctionsTest, FormatDateElapsedCountsFromTheClock)
{
    // The clock is read once, so every row is measured from the same instant.
    const double dNow = GetLocalTimeAsDate().GetValue();
    // For example, 90.5 seconds truncates to 90 and prints as 1:30. Without the spare half second,
    // rounding in the number text could leave 89.99 and print 1:29.
    const struct {
        double dSecondsAgo;
        const char16_t* szExpected;
    } kCases[] = {
        // Half a second more: the elapsed seconds are truncated.
        {90.5, u"1:30"},
        {3 * 3600 + 5.5, u"03:00:05"},
        {36 * 3600 + 0.5, u"36.0 hours"},
        {10 * 86400 + 0.5, u"10.0 days"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szExpected).ToUtf8());
        const CWString strDate = DateText(CDateTime(dNow - c.dSecondsAgo / 86400.0));
        EXPECT_EQ(CWString(c.szExpected), Eval(u"FormatDate(" + strDate + u", elapsed)"));
        EXPECT_EQ(CWString(c.szExpected) + u" ago", Eval(u"FormatDate(" + strDate + u", ElapsedAgo)"));
    }
    // Advance takes milliseconds. The date is still 90.5 seconds before the old reading, so now
    // 150.5 seconds have passed, which gives 2:30.
    Clock().Advance(60 * 1000);
    EXPECT_EQ(CWString(u"2:30"), Eval(u"FormatDate(" + DateText(CDateTime(dNow - 90.5 / 86400.0)) + u", elapsed)"));
}

TEST_F(CExpressionFunctionsTest, CounterRestartsAfterFiveQuietSeconds)
{
    // One expression evaluated again, as for the rows of a list.
    CExpression counter(&Db(), u"Counter()");
    // Ten seconds of quiet end any count that an earlier test left behind, since the counter
    // outlives its expressions.
    Clock().Advance(10000);
    EXPECT_EQ(CWString(u"1"), counter.Evaluate(nullptr));
    EXPECT_EQ(CWString(u"2"), counter.Evaluate(nullptr));
    Clock().Advance(5000);
    EXPECT_EQ(CWString(u"3"), counter.Evaluate(nullptr)) << "exactly five seconds still counts on";

    // One millisecond past the limit is enough to restart, and the restart is when the start
    // argument is read.
    Clock().Advance(5001);
    EXPECT_EQ(CWString(u"0"), Eval(u"Counter(0)"));
    EXPECT_EQ(CWString(u"1"), Eval(u"Counter(0)")) << "every expression shares the counter";

    Clock().Advance(6000);
    // The second argument is the step: 5, then 5 + 10, then 15 + 10.
    CExpression stepped(&Db(), u"Counter(5, 10)");
    EXPECT_EQ(CWString(u"5"), stepped.Evaluate(nullptr));
    EXPECT_EQ(CWString(u"15"), stepped.Evaluate(nullptr));
    EXPECT_EQ(CWString(u"25"), stepped.Evaluate(nullptr));

    // Past the largest int it counts on, and at the end of its own range it stays.
    Clock().Advance(6000);
    // All three calls name the same start, but only the first follows a quiet spell and uses it.
    // The others add 1 and pass 2147483647, the largest 32-bit int, without wrapping.
    EXPECT_EQ(CWString(u"2147483646"), Eval(u"Counter(2147483646)"));
    EXPECT_EQ(CWString(u"2147483647"), Eval(u"Counter(2147483646)"));
    EXPECT_EQ(CWString(u"2147483648"), Eval(u"Counter(2147483646)"));
    Clock().Advance(6000);
    // Adding 5 would pass 9223372036854775807, the largest 64-bit value, so the count stays where
    // it is.
    EXPECT_EQ(CWString(u"9223372036854775806"), Eval(u"Counter(9223372036854775806, 5)"));
    EXPECT_EQ(CWString(u"9223372036854775806"), Eval(u"Counter(9223372036854775806, 5)"));
    // A start too long for the range starts at its end.
    Clock().Advance(6000);
    EXPECT_EQ(CWString(u"9223372036854775807"), Eval(u"Counter(99999999999999999999)"));
    // Without another quiet spell the call below would carry on the running count and ignore its
    // start argument.
    Clock().Advance(6000);
    EXPECT_EQ(CWString(u"-9223372036854775808"), Eval(u"Counter(-99999999999999999999)"));
}

TEST_F(CExpressionFunctionsTest, CounterIsPerThread)
{
    Clock().Advance(10000);
    EXPECT_EQ(CWString(u"1"), Eval(u"Counter()"));
    EXPECT_EQ(CWString(u"2"), Eval(u"Counter()"));
    CWString strOther;
    // The worker's first call gives its start value 7 although this thread has just counted to 2,
    // so it has a count of its own. Joining before strOther is read makes the worker's write
    // visible here.
    std::thread worker([&] { strOther = Eval(u"Counter(7)"); });
    worker.join();
    EXPECT_EQ(CWString(u"7"), strOther);
    EXPECT_EQ(CWString(u"3"), Eval(u"Counter()"));
}

TEST_F(CExpressionFunctionsTest, FileFunctionsReadTheRecordOrTheArgument)
{
    const std::filesystem::path pathReal = HomePath() / "Real Song.mp3";
    // The temporary stream closes at the end of this statement, so the file is on disk before
    // IsMissing() looks for it.
    std::ofstream(pathReal) << "x";
    const CWString strReal = CWString::FromUtf8(pathReal.string());
    CMediaFile* pFile = AddFileRecord(u"/music/Abba/Gold.mp3");
    const SCase kCases[] = {
        {u"FilePath()", u"/music/Abba/"},
        {u"FileName()", u"Gold.mp3"},
        {u"IsMissing()", u"1"},
        {u"IsRemovable()", u"0"},
        {u"FilePath(//other//Song.flac)", u"/other/"},
        {u"FileName(//other//Song.flac)", u"Song.flac"},
        {u"FileName(http:////host//a//b.mp3)", u"b.mp3"},
        {u"FilePath(http:////host//a//b.mp3)", u"http://host/a/"},
        {u"IsRemovable(/(0x1234ABCD/)://a.mp3)", u"1"},
        {u"FileName(<XMLFN version=\"1.0\"><Item Name=\"Filename\">//tv//show.zks<//Item><//XMLFN>)", u"show.zks"},
    };
    ExpectCases(kCases, std::size(kCases), pFile);
    EXPECT_EQ(CWString(u"0"), Eval(u"IsMissing()", AddFileRecord(strReal)));

    // With neither record nor argument the texts are empty, IsMissing() says 1 and IsRemovable()
    // says 0.
    const SCase kWithoutRecord[] = {
        {u"FilePath()", u""},   {u"FileName()", u""},     {u"FileVolume()", u""},
        {u"IsMissing()", u"1"}, {u"IsRemovable()", u"0"},
    };
    ExpectCases(kWithoutRecord, std::size(kWithoutRecord));
}

TEST_F(CExpressionFunctionsTest, FileVolumeNamesTheVolumeOfTheDisc)
{
    // The number in brackets at the front of a path identifies the disc, and the removable
    // database maps it to a name.
    Db().GetRMDB()->SetVolumeName(0x1234ABCD, u"Party Disc");
    CMediaFile* pFile = AddFileRecord(u"(0x1234ABCD):/Track 1.mp3");
    EXPECT_EQ(CWString(u"Party Disc"), Eval(u"FileVolume()", pFile));
    EXPECT_EQ(CWString(u"1"), Eval(u"IsRemovable()", pFile));
    // This disc has no name set, so the expected text is asked of the database and its fallback
    // wording is not fixed here.
    EXPECT_EQ(Db().GetRMDB()->GetVolumeNameOfPath(u"(0x0000BEEF):/x.mp3"), Eval(u"FileVolume(/(0x0000BEEF/)://x.mp3)"));
}

TEST_F(CExpressionFunctionsTest, AlbumAndTrackFunctionsReadTheRecord)
{
    CMediaFile* pFile = AddRecord();
    pFile->SetString(u"Artist", u"Abba", false);
    pFile->SetString(u"Album", u"Gold", false);
    EXPECT_EQ(CWString(u"Abba - Gold"), Eval(u"AlbumKey()", pFile));
    EXPECT_EQ(CWString(u"Abba"), Eval(u"AlbumArtist()", pFile));
    // Once Album Artist has a value it goes before Artist, so the key changes from Abba - Gold to
    // Various - Gold.
    pFile->SetString(u"Album Artist", u"Various", false);
    EXPECT_EQ(CWString(u"Various - Gold"), Eval(u"AlbumKey()", pFile));
    EXPECT_EQ(pFile->GetAlbumType(), Eval(u"AlbumType()", pFile));
    pFile->SetString(u"Media Type", u"Image", false);
    pFile->SetString(u"Width", u"640", false);
    pFile->SetString(u"Height", u"480", false);
    EXPECT_EQ(CWString(u"640x480"), Eval(u"Size()", pFile));

    struct STrack {
        const char16_t* szTrack;
        const char16_t* szFeed;
        const char16_t* szSubType;
        const char16_t* szExpected;
    };
    // A track number of 7 is reported as 0 when the record has a feed URL or the sub type Podcast.
    // The sub type is compared with case, so podcast in lower case keeps the 7. A blank track
    // number gives 0.
    const STrack kTracks[] = {
        {u"7", u"", u"", u"7"},        {u"", u"", u"", u"0"},         {u"7", u"http://feed", u"", u"0"},
        {u"7", u"", u"Podcast", u"0"}, {u"7", u"", u"podcast", u"7"},
    };
    for (const auto& t : kTracks) {
        SCOPED_TRACE(CWString(t.szExpected).ToUtf8() + " " + CWString(t.szSubType).ToUtf8());
        CMediaFile* pTrack = AddRecord();
        pTrack->SetString(u"Track #", t.szTrack, false);
        pTrack->SetString(u"Feed URL", t.szFeed, false);
        pTrack->SetString(u"Media Sub Type", t.szSubType, false);
        EXPECT_EQ(CWString(t.szExpected), Eval(u"TrackNumber()", pTrack));
    }
    for (const char16_t* pszExpression : {u"AlbumKey()", u"AlbumArtist()", u"AlbumType()", u"Size()"})
        EXPECT_EQ(CWString(), Eval(pszExpression)) << "without a record";
}

TEST_F(CExpressionFunctionsTest, CustomDataReadsTheEntryAndTheRecord)
{
    CMediaFile* pFile = AddRecord();
    // The qualified name calls the base class's SetString directly, bypassing the one CMediaFile
    // offers.
    pFile->CPropertyObject::SetString(u"Note", u"from the record");
    // The entry's value combines a flag with the number 42. CustomData(#) must return the number
    // without the flag.
    const SMediaInfoEntry entry(pFile->GetKey(), kEntryCurrent | 42);
    EXPECT_EQ(CWString(u"42"), Eval(u"CustomData(#)", pFile, &entry));
    EXPECT_EQ(CWString(u"from the record"), Eval(u"CustomData(Note)", pFile, &entry));
    EXPECT_EQ(CWString(), Eval(u"CustomData(Other)", pFile, &entry));
    // When the source it needs is absent, CustomData returns its own argument; a name the record
    // does not hold gives an empty text instead.
    EXPECT_EQ(CWString(u"#"), Eval(u"CustomData(#)", pFile)) << "without a list entry";
    EXPECT_EQ(CWString(u"Note"), Eval(u"CustomData(Note)", nullptr, &entry)) << "without a record";
}

TEST_F(CExpressionFunctionsTest, TagReadsTheFileThroughTheAnalyzer)
{
    CWString strOpened;
    // The factory notes which path it was asked for, which shows that Tag() opens the record's
    // file. It holds a reference to strOpened and so must be replaced before this test returns.
    SetTagAnalyzerFactory([&strOpened](const CWString& strFileName, bool) -> std::unique_ptr<CTagAnalyzer> {
        strOpened = strFileName;
        return std::make_unique<CFakeTagAnalyzer>(
            strFileName, std::map<std::u16string, std::u16string>{{u"Artist", u"Abba"}, {u"XMP: Keywords", u"sea"}});
    });
    CMediaFile* pFile = AddFileRecord(u"/music/Gold.mp3");
    // The library field differs from the tag value on purpose: a result of Abba can only have come
    // from the analyzer.
    pFile->SetString(u"Artist", u"Library Artist", false);
    EXPECT_EQ(CWString(u"Abba"), Eval(u"Tag(Artist)", pFile));
    EXPECT_EQ(CWString(u"/music/Gold.mp3"), strOpened);
    EXPECT_EQ(CWString(u"sea"), Eval(u"Tag(XMP: Keywords)", pFile));
    EXPECT_EQ(CWString(), Eval(u"Tag(artist)", pFile)) << "names are case-sensitive";
    EXPECT_EQ(kSyntaxError, Eval(u"Tag()", pFile));

    // A factory that returns null stands for a file that cannot be opened, which has its own error
    // text, apart from the failure to make an analyzer below.
    SetTagAnalyzerFactory([](const CWString&, bool) -> std::unique_ptr<CTagAnalyzer> { return nullptr; });
    EXPECT_EQ(CWString(u"Expression Error (Tag Error: Could not open file)"), Eval(u"Tag(Artist)", pFile));

    // Without the tools module no analyzer can be made at all.
    SetTagAnalyzerFactory({});
    const std::filesystem::path noModules = HomePath() / "no-modules";
    std::filesystem::create_directories(noModules);
    CModuleLoader::SetModuleFolderForTests(CWString::FromUtf8(noModules.string()));
    // The result is kept and checked later, so that the module folder, a static setting shared by
    // other tests, is changed back first.
    const CWString strWithoutModule = Eval(u"Tag(Artist)", pFile);
    CModuleLoader::SetModuleFolderForTests(CWString());
    EXPECT_EQ(CWString(u"Expression Error (Tag Error: Could not create analyzer)"), strWithoutModule);
}

} // namespace
