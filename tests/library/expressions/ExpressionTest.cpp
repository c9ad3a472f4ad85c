// The expression language: tokenizer and code generator, evaluation, Field reads, bindings,
// local values, dependencies, and the guards against deep nesting and circular fields.

#include <thread>
#include <vector>

#include "core/DateTime.h"
#include "library/expressions/Expression.h"
#include "library/fields/FieldArray.h"
#include "library/support/LibraryTest.h"

namespace {

// Fixture with one record, Abba with the album Gold, that the tests read through expressions. Eval
// suits single results; tests that look at the compiled program, bindings or local values build
// their own CExpression.
class CExpressionTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        AddField(u"Last Played", TypeTimestamp);
        m_pFile = AddRecord();
        m_pFile->SetString(u"Artist", u"Abba", false);
        m_pFile->SetString(u"Album", u"Gold", false);
    }

    CWString Eval(const CWString& strText, CMediaFile* pFile = nullptr)
    {
        CExpression expression(&Db(), strText);
        return expression.Evaluate(pFile);
    }

    // "Self" reads itself; "Chain1" ... "Chain5" each read the next, "Chain5" a stored field.
    void AddCircularFields()
    {
        // Field reads run the field's own expression, so these definitions recurse through the
        // record. The chain ends in a stored field, which makes it long but not endless and so
        // tests the depth limit itself.
        AddCalculatedField(u"Self", u"[Self]");
        AddCalculatedField(u"Wrapped", u"<[Wrapped]>");
        for (int n = 1; n <= 4; ++n)
            AddCalculatedField(CWString::FormatNew(u"Chain%d", n), CWString::FormatNew(u"[Chain%d]", n + 1));
        AddCalculatedField(u"Chain5", u"[Album]");
    }

    CMediaFile* m_pFile = nullptr;
};

// The expected content of one compiled token. A function of -1 marks a token that calls nothing,
// and the number is the distance of a jump.
struct SProgramToken {
    int nKind;
    const char16_t* pszText;
    int nFunction;
    int nArgs;
    int nNumber;
};

TEST_F(CExpressionTest, ExampleCompilesToTheListedProgram)
{
    // A reference compiles to its name as a literal followed by a call of Field with one argument.
    // If becomes jumps: when x is false, the first jump skips two tokens, the literal 1 and the
    // jump behind it, and lands on the literal 2. When x is true, the literal 1 is pushed and the
    // second jump skips the 2. Both ways leave one value for the final concatenation.
    const SProgramToken kExpected[] = {
        {ExpressionToken::eLiteral, u"ab", -1, 0, 0},
        {ExpressionToken::eLiteral, u"Artist", -1, 0, 0},
        {ExpressionToken::eCall, u"Artist", eFunctionField, 1, 0},
        {ExpressionToken::eConcatenate, u"", -1, 0, 0},
        {ExpressionToken::eLiteral, u"x", -1, 0, 0},
        {ExpressionToken::eJumpIfFalse, u"2", -1, 0, 2},
        {ExpressionToken::eLiteral, u"1", -1, 0, 0},
        {ExpressionToken::eJump, u"1", -1, 0, 1},
        {ExpressionToken::eLiteral, u"2", -1, 0, 0},
        {ExpressionToken::eConcatenate, u"", -1, 0, 0},
    };
    CExpression expression(&Db(), u"ab[Artist]If(x,1,2)");
    const auto& aProgram = expression.GetProgram();
    ASSERT_EQ(std::size(kExpected), static_cast<size_t>(aProgram.GetCount()));
    for (int i = 0; i < aProgram.GetCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kExpected[i].nKind, aProgram[i].nKind);
        EXPECT_EQ(CWString(kExpected[i].pszText), aProgram[i].strText);
        EXPECT_EQ(kExpected[i].nFunction, aProgram[i].nFunction);
        EXPECT_EQ(kExpected[i].nArgs, aProgram[i].nArgCount);
        EXPECT_EQ(kExpected[i].nNumber, aProgram[i].nNumber);
    }
    // x is not a number and so counts as false, which selects the 2 after ab and Abba.
    EXPECT_EQ(CWString(u"abAbba2"), expression.Evaluate(m_pFile));
}

TEST_F(CExpressionTest, TextRulesEvaluateAsWritten)
{
    struct SCase {
        const char16_t* pszText;
        const char16_t* pszExpected;
        const char* szWhy;
    };
    // In If(0, a, If(1, b, c))d the outer condition jumps to the inner If, which yields b, and the
    // d is then joined to whichever branch ran. In [a[Artist] the second bracket starts the
    // reference, so [a remains as text in front of Abba.
    const SCase kCases[] = {
        {u"", u"", "an empty text is one empty literal"},
        {u"=[Artist]=", u"Abba", "outer = signs are dropped"},
        {u"[Artist] - [Album]", u"Abba - Gold", "pieces concatenate"},
        {u"[NoSuchField]", u"[NoSuchField]", "an unknown name reads as itself"},
        {u"[]", u"[]", "an empty reference"},
        {u"[Artist", u"[Artist", "an unclosed bracket is literal"},
        {u"[a[Artist]", u"[aAbba", "another [ before the ] is literal, the rest a reference"},
        {u"a, b)", u"a, b)", "commas and ) outside calls are literal"},
        {u"Left(abc, 2", u"ab", "an unclosed call takes the rest"},
        {u"left(Abba, 2)", u"Ab", "function names ignore case"},
        {u"Left (Abba, 2)", u"Left (Abba, 2)", "a blank before ( makes it literal"},
        {u"If(0, yes, no)", u"no", "zero is false"},
        {u"If(abc, yes, no)", u"no", "a non-number is false"},
        {u"If(-1, yes, no)", u"yes", "a negative number is true"},
        {u"If( 2, yes, no)", u"yes", "leading blanks before a number"},
        {u"If(1, yes)", u"1", "If without three arguments returns its first"},
        {u"If(1, If(0, a, b), c)", u"b", "nested If"},
        {u"If(0, a, If(1, b, c))d", u"bd", "If in the last branch, then more text"},
        {u"If(1, x, Tag(Artist))", u"x", "only the chosen branch runs"},
        {u"If([Artist], a, b)", u"b", "a field value as condition"},
        {u"a/,b", u"a,b", "/ escapes outside calls"},
        {u"Left(a/,b, 2)", u"a,", "/ escapes inside calls"},
        {u"//x/[y/]", u"/x[y]", "escaped slash and brackets"},
        {u"a/", u"a/", "a / at the end stays"},
        {u"[Art/]ist]", u"[Art]ist]", "an escaped ] does not close the reference"},
        {u"Math(3 + 4)", u"7", "Math formula"},
        {u"Math((3 + 4) / 2)", u"3.5", "Math with levels and division"},
        {u"abc&DataType=[Number]", u"abc", "the declaration is no text"},
        {u"[Artist]If(1,[Album])", u"Abba1", "two-argument If after a reference"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(CWString(c.pszExpected), Eval(c.pszText, m_pFile)) << CWString(c.pszText).ToUtf8();
    }
}

TEST_F(CExpressionTest, TokenizerKeepsMathFormulaAndSlashRules)
{
    // "8/(2)": "/(" is an escape, so the formula is "8(2" and the last ")" literal text.
    CExpression math(&Db(), u"Math(8/(2))");
    const auto& aProgram = math.GetProgram();
    // The four tokens are the formula, the call, the leftover bracket and the joining of the two.
    ASSERT_EQ(4, aProgram.GetCount());
    EXPECT_EQ(CWString(u"8(2"), aProgram[0].strText);
    EXPECT_EQ(eFunctionMath, aProgram[1].nFunction);
    EXPECT_EQ(CWString(u")"), aProgram[2].strText);
    EXPECT_EQ(ExpressionToken::eConcatenate, aProgram[3].nKind);

    // A comma inside the formula separates nothing.
    CExpression comma(&Db(), u"Math(1, 2)");
    // Two tokens mean one literal and one call: the whole text up to the closing bracket is a
    // single argument, where other functions would see two.
    ASSERT_EQ(2, comma.GetProgram().GetCount());
    EXPECT_EQ(CWString(u"1, 2"), comma.GetProgram()[0].strText);
    EXPECT_EQ(1, comma.GetProgram()[1].nArgCount);

    // A division sign stays; the field inside the formula is evaluated first.
    CExpression division(&Db(), u"Math([Track #]/2)");
    // Token 0 is the field name, token 1 the call that reads it and token 2 the rest of the
    // formula. With 9 stored, the joined formula is 9/2.
    EXPECT_EQ(eFunctionField, division.GetProgram()[1].nFunction);
    EXPECT_EQ(CWString(u"/2"), division.GetProgram()[2].strText);
    m_pFile->SetString(u"Track #", u"9", false);
    EXPECT_EQ(CWString(u"4.5"), division.Evaluate(m_pFile));
}

TEST_F(CExpressionTest, DataTypeDeclaration)
{
    struct SCase {
        const char16_t* pszText;
        int nKind;
        const char16_t* pszRest;
    };
    // The keyword and the kind are matched regardless of case. An unknown kind counts as text but
    // its declaration is still removed, while a declaration without its closing bracket stays in
    // the text.
    const SCase kCases[] = {
        {u"abc&DataType=[Number]", eExpressionKindNumber, u"abc"},
        {u"&datatype=[LIST]", eExpressionKindList, u""},
        {u"x&DataType=[path]y", eExpressionKindPath, u"xy"},
        {u"&DataType=[Month]", eExpressionKindMonth, u""},
        {u"&DataType=[string]", eExpressionKindText, u""},
        {u"&DataType=[Other]", eExpressionKindText, u""},
        {u"abc", eExpressionKindText, u"abc"},
        {u"abc&DataType=[Number", eExpressionKindText, u"abc&DataType=[Number"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.pszText).ToUtf8());
        CWString strText = c.pszText;
        // The call edits its argument in place, taking the declaration out and closing the gap:
        // x&DataType=[path]y leaves xy.
        EXPECT_EQ(c.nKind, ParseDataTypeDeclaration(strText));
        EXPECT_EQ(CWString(c.pszRest), strText);
        CExpression expression(&Db(), c.pszText);
        EXPECT_EQ(c.nKind, expression.GetValueKind());
        // GetText still contains the declaration, unlike the text that is evaluated. Outer =
        // signs, however, are already gone from it, as the check after the loop shows.
        EXPECT_EQ(CWString(c.pszText), expression.GetText());
    }
    CExpression trimmed(&Db(), u"==[Artist]=");
    EXPECT_EQ(CWString(u"[Artist]"), trimmed.GetText());
}

TEST_F(CExpressionTest, FieldModesAndOptions)
{
    CLibraryField* pArtist = Fields().FindField(u"Artist");
    pArtist->m_strEmptyText = u"Unknown Artist";
    CMediaFile* pEmpty = AddRecord();

    // The bars separate three reads of one field: default mode, mode 0 and mode 2. Mode 0 gives
    // the stored value and so ignores the empty text even when it is switched on.
    CExpression display(&Db(), u"[Artist]|[Artist, 0]|[Artist, 2]");
    EXPECT_EQ(CWString(u"||"), display.Evaluate(nullptr));
    display.m_bUseEmptyText = true;
    EXPECT_EQ(CWString(u"Unknown Artist||Unknown Artist"), display.Evaluate(nullptr));
    EXPECT_EQ(CWString(u"Unknown Artist||Unknown Artist"), display.Evaluate(pEmpty));
    EXPECT_EQ(CWString(u"Abba|Abba|Abba"), display.Evaluate(m_pFile));

    m_pFile->SetString(u"Album", u"A\\B/C", false);
    CExpression safe(&Db(), u"[Album]");
    EXPECT_EQ(CWString(u"A\\B/C"), safe.Evaluate(m_pFile));
    // Both kinds of slash inside a field value become underscores, so a value cannot add a folder
    // level to a path built from it.
    safe.m_bPathSafeValues = true;
    EXPECT_EQ(CWString(u"A_B_C"), safe.Evaluate(m_pFile));

    // A timestamp read in stored mode becomes the local date number.
    m_pFile->SetString(u"Last Played", u"1700000000", false);
    CWString strExpected;
    strExpected.SetDouble(CDateTime::FromUnixTime(1700000000).GetValue(), -1);
    EXPECT_EQ(strExpected, Eval(u"[Last Played, 0]", m_pFile));
    // A decimal point shows that the time of day was kept: 1700000000 seconds is not a whole
    // number of days. Find returns -1 when there is no match.
    EXPECT_NE(strExpected.Find(u'.'), -1);
    // A record without a timestamp must give an empty text and not the date number of second 0.
    EXPECT_EQ(CWString(), Eval(u"[Last Played, 0]", pEmpty));
}

TEST_F(CExpressionTest, DisplayNameReadsTheField)
{
    CLibraryField* pComment = AddField(u"Comment");
    pComment->m_strDisplayName = u"Remark";
    m_pFile->SetString(u"Comment", u"nice", false);
    CExpression expression(&Db(), u"[remark]");
    EXPECT_EQ(CWString(u"nice"), expression.Evaluate(m_pFile));
    CWStringArray aNames;
    expression.GetReferencedFields(aNames);
    ASSERT_EQ(1, aNames.GetCount());
    // The dependency list gives the field's real name, although the text used its display name.
    EXPECT_EQ(CWString(u"Comment"), aNames[0]);
}

TEST_F(CExpressionTest, LocalValuesComeBeforeFields)
{
    CExpression expression(&Db(), u"[x]-[ARTIST]-[Album]");
    // Before any local value is set, the unknown x reads as itself and ARTIST finds the field
    // regardless of case.
    EXPECT_EQ(CWString(u"[x]-Abba-Gold"), expression.Evaluate(m_pFile));
    EXPECT_TRUE(expression.SetLocalValue(u"X", u"1"));
    EXPECT_TRUE(expression.SetLocalValue(u"Artist", u"local"));
    EXPECT_EQ(CWString(u"1-local-Gold"), expression.Evaluate(m_pFile));
    expression.BindFields();
    // Binding connects names to fields, yet the local value must still win over the Artist field.
    EXPECT_EQ(CWString(u"1-local-Gold"), expression.Evaluate(m_pFile));
    expression.UnbindFields();

    CWStringArray aLocals;
    expression.GetLocalNames(aLocals);
    ASSERT_EQ(2, aLocals.GetCount());
    // The names come back as spelled in the expression, not as given to SetLocalValue.
    EXPECT_EQ(CWString(u"x"), aLocals[0]);
    EXPECT_EQ(CWString(u"ARTIST"), aLocals[1]);
}

TEST_F(CExpressionTest, BoundFieldNeedsALiteralName)
{
    CExpression expression(&Db(), u"Field(If(1, Artist, x))");
    EXPECT_EQ(CWString(u"Abba"), expression.Evaluate(m_pFile));
    // Binding settles field names before evaluation, but this name is the result of an If and is
    // known only while running. The bound read therefore finds no field and returns the name in
    // brackets, until unbinding restores the lookup by name.
    expression.BindFields();
    EXPECT_EQ(CWString(u"[Artist]"), expression.Evaluate(m_pFile));
    expression.UnbindFields();
    EXPECT_EQ(CWString(u"Abba"), expression.Evaluate(m_pFile));
}

TEST_F(CExpressionTest, ReferencedFieldsInProgramOrder)
{
    CExpression expression(&Db(), u"[Artist]FilePath()[Nope]AlbumType()AlbumKey()Left([Album], 1)");
    CWStringArray aNames;
    expression.GetReferencedFields(aNames);
    // Functions that read the record add the fields they use, so FilePath() brings in Filename and
    // Volume Name. Repeats are kept, as Filename shows, and the unknown Nope adds nothing.
    const char16_t* kExpected[] = {u"Artist", u"Filename", u"Volume Name", u"Filename", u"Media Type",
                                   u"Album",  u"Track #",  u"Duration",    u"Artist",   u"Album"};
    ASSERT_EQ(static_cast<int>(std::size(kExpected)), aNames.GetCount());
    for (int i = 0; i < aNames.GetCount(); ++i)
        EXPECT_EQ(CWString(kExpected[i]), aNames[i]) << i;
    // Asking for the names must not bind the program as a side effect.
    EXPECT_FALSE(expression.GetProgram()[0].bBound);
}

// Builds a nested text by repetition: Left( and ", 5)" around abc at depth 2 give Left(Left(abc,
// 5), 5).
CWString Nest(const char16_t* pszOpen, const char16_t* pszInner, const char16_t* pszClose, int nDepth)
{
    CWString strText;
    for (int i = 0; i < nDepth; ++i)
        strText += pszOpen;
    strText += pszInner;
    for (int i = 0; i < nDepth; ++i)
        strText += pszClose;
    return strText;
}

TEST_F(CExpressionTest, DeepNestingAndWideCallsFailSafely)
{
    struct SCase {
        CWString strText;
        const char16_t* pszExpected;
        const char* szWhy;
    };
    // The loop and the final 1 make 101 arguments, which all have to wait on the stack until the
    // call runs.
    CWString strWide = u"Left(";
    for (int i = 0; i < 100; ++i)
        strWide += u"a,";
    strWide += u"1)";
    // Depth in the text and height of the stack are separate limits. Nested in the first argument,
    // each inner call finishes before the next 5 is pushed, so 200 levels need little stack.
    // Nested in the last argument, every level leaves an abc waiting, and 100 levels already
    // overflow. At 500 levels compiling gives up first, whatever the shape.
    const SCase kCases[] = {
        {Nest(u"Left(", u"abc", u", 5)", 200), u"abc", "first-argument nesting keeps the stack small"},
        {Nest(u"If(1, ", u"x", u", y)", 200), u"x", "If nesting compiles to jumps"},
        {Nest(u"Left(", u"abc", u", 5)", 500), u"Expression Error (Nesting Too Deep)", "500 deep, first"},
        {Nest(u"Left(abc, ", u"1", u")", 500), u"Expression Error (Nesting Too Deep)", "500 deep, last"},
        {Nest(u"Left(abc, ", u"1", u")", 100), u"Expression Error (Stack Overflow)", "pending values"},
        {Nest(u"Math(", u"1", u")", 500), u"Expression Error (Nesting Too Deep)", "500 deep Math"},
        {Nest(u"[Left,(,", u"x", u"]", 1), u"[Left]", "call texts inside a reference"},
        {strWide, u"Expression Error (Stack Overflow)", "a 100-argument call"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(CWString(c.pszExpected), Eval(c.strText, m_pFile));
    }
    // A new text compiles afresh.
    CExpression expression(&Db(), Nest(u"Left(", u"abc", u", 5)", 500));
    expression.SetExpression(u"[Artist]");
    EXPECT_EQ(CWString(u"Abba"), expression.Evaluate(m_pFile));
}

TEST_F(CExpressionTest, CircularCalculatedFields)
{
    AddCircularFields();
    const CWString strCircular = u"Expression Error (Circular Reference)";
    EXPECT_EQ(strCircular, Eval(u"[Self]", m_pFile));
    EXPECT_EQ(strCircular, m_pFile->GetString(u"Self"));
    // Each nested run keeps its own stack: the outer pieces survive the inner runs.
    EXPECT_EQ(u"<<<<" + strCircular + u">>>>", m_pFile->GetString(u"Wrapped"));

    // Four calculated fields in a row read normally, a fifth fails, and failing leaves no
    // trace on the next read.
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound);
        EXPECT_EQ(CWString(u"Gold"), m_pFile->GetString(u"Chain2"));
        EXPECT_EQ(strCircular, m_pFile->GetString(u"Chain1"));
    }
}

TEST_F(CExpressionTest, CircularReferenceThreadsEachGetTheError)
{
    AddCircularFields();
    const CWString strCircular = u"Expression Error (Circular Reference)";
    // Each thread counts in its own element and the vector is not resized, so no lock is needed.
    // The counts are read only after all threads have been joined.
    std::vector<int> anWrong(4, 0);
    std::vector<std::thread> aThreads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing it. The
        // expression is local to each thread, while the library and the record are shared.
        aThreads.emplace_back([this, t, &anWrong, &strCircular]() {
            CExpression expression(&Db(), u"[Self]");
            // Repeating the failing read gives depth counts of different threads a chance to mix,
            // which would show as a wrong result.
            for (int i = 0; i < 200; ++i) {
                if (expression.Evaluate(m_pFile) != strCircular)
                    ++anWrong[t];
            }
        });
    }
    for (auto& thread : aThreads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(0, anWrong[t]) << t;
}

TEST_F(CExpressionTest, HoldingTheLibraryLockGivesTheSameValue)
{
    CExpression expression(&Db(), u"[Artist]");
    // The flag may change how the library is locked during evaluation, but not the value that is
    // read.
    expression.m_bHoldLibraryLock = true;
    EXPECT_EQ(CWString(u"Abba"), expression.Evaluate(m_pFile));
}

} // namespace
