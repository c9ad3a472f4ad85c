/*
 * Checks the expression evaluator from source text to number. Parse compiles the text into a
 * program, IsCompiled tells whether there is one, and Evaluate runs it as often as wanted.
 * Variables live in a store that belongs to the expression or, after SetVariables, to the caller,
 * so several expressions can share values. Since SetVariables discards the program, it has to come
 * before Parse. The later tests cover the random functions with their seeds and the limits on
 * names, stack and nesting.
 */
#include "core/MathExpression.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/HalvoraTest.h"

namespace {

class MathExpressionTest : public CHalvoraTest {};

// Asks for both answers because a successful Parse has to leave a compiled program behind.
bool Compiles(const std::u16string& strText)
{
    CMathExpression expression;
    return expression.Parse(CWString(strText)) && expression.IsCompiled();
}

// Each piece repeated its count of times, in order.
std::u16string Build(std::initializer_list<std::pair<std::u16string_view, int>> aPieces)
{
    std::u16string str;
    for (const auto& [svPiece, nCount] : aPieces) {
        for (int i = 0; i < nCount; ++i)
            str += svPiece;
    }
    return str;
}

TEST_F(MathExpressionTest, EvaluatesOperatorsFunctionsAndRejectsBadPrograms)
{
    struct SCase {
        const char16_t* pszText;
        bool bCompiles;
        // Rows that do not compile hold 0 here, since such an expression is evaluated too and must
        // give 0.
        float fExpected;
        const char* pszWhy;
    };
    // A comparison gives a difference, not a truth value: 3 > 2 is 1 and 2 > 3 is -1. That is why
    // if tests for a positive value; a test for non-zero would take -1 as true. Several rows are
    // picked so that a wrong grouping shows: 2^3^2 would be 512 from the right, and 1 | 0 & 0
    // would be 0 if | were bound first. The two equal rows place the tolerance between 0.00005 and
    // 0.0002.
    const SCase kCases[] = {
        {u"2^3", true, 8, "power"},
        {u"2^3^2", true, 64, "power is left-associative"},
        {u"-2^2", true, 4, "the minus binds to the 2 before the power"},
        {u"7 % 0", true, 7, "modulo by zero keeps the left value"},
        {u"7 / 0", true, 7, "division by zero keeps the left value"},
        {u"7 % 3", true, 1, "modulo"},
        {u"-7 % 3", true, -1, "modulo truncates toward zero"},
        {u"if(3 > 2, 10, 20)", true, 10, "if with a true test"},
        {u"if(2 > 3, 10, 20)", true, 20, "if with a false test"},
        {u"if(0, 10, 20)", true, 20, "zero is not positive"},
        {u"equal(1, 1.00005)", true, 1, "equal within the tolerance"},
        {u"equal(1, 1.0002)", true, 0, "equal outside the tolerance"},
        {u"3 { -5", true, 3, "the operand nearer zero"},
        {u"3 } -5", true, -5, "the operand further from zero"},
        {u"-3 { 3", true, -3, "equal magnitudes give the left operand"},
        {u"rand(0)", true, 0, "rand of zero"},
        {u"rand(0.0001)", true, 0.0001f, "x times 8192 truncates to 0: the value stays"},
        {u"randn(0.00005)", true, 0.00005f, "x times 16384 truncates to 0: the value stays"},
        {u"1 + 2 * 3", true, 7, "multiplication before addition"},
        {u"(1 + 2) * 3", true, 9, "parentheses"},
        {u"1 - 2 - 3", true, -4, "subtraction is left-associative"},
        {u"8 / 4 / 2", true, 1, "division is left-associative"},
        {u"2 * 3 > 5", true, 1, "> gives a - b, below arithmetic"},
        {u"3 < 5", true, 2, "< gives b - a"},
        {u"1 | 0 & 0", true, 1, "& binds tighter than |"},
        {u"2 & 3", true, 1, "both non-zero"},
        {u"0 | 0", true, 0, "neither non-zero"},
        {u"!0 + !3", true, 1, "not"},
        {u"--4", true, 4, "double negation"},
        {u"min(3, 2) + max(3, 2) * 10", true, 32, "min and max"},
        {u"below(1, 2) + above(1, 2) * 10", true, 1, "below and above"},
        {u"pow(2, 10)", true, 1024, "pow"},
        {u"sign(-3) + sign(0) * 10 + sign(0.5) * 100", true, 99, "sign"},
        {u"abs(-2.5)", true, 2.5f, "abs"},
        {u"log10(1000)", true, 3, "log10"},
        {u"log(1) + cos(0) + tan(0) + sin(0)", true, 1, "log, cos, tan, sin"},
        {u"abssin(-1.5707964) + abscos(3.1415927)", true, 2, "abssin and abscos"},
        {u"atan(1) * 4", true, 3.1415927f, "atan"},
        {u"max(1,5)", true, 5, "a comma between numbers is a separator, not a decimal point"},
        {u"1.5e2 + .5", true, 150.5f, "exponent and a leading point"},
        {u"MAX ( 1 , 2 )", true, 2, "case and blanks do not matter"},
        {u"x = 3", true, 3, "an assignment gives the assigned value"},
        {u"y = 2; y = y + 1; y * 10", true, 30, "statements run in order"},
        {u"1; 2", true, 2, "the value of the last statement"},
        {u"sin()", false, 0, "empty argument list"},
        {u"max(1,2", false, 0, "missing closing parenthesis"},
        {u"(1 + 2", false, 0, "missing closing parenthesis of a group"},
        {u"1 2", false, 0, "two numbers without an operator"},
        {u"", false, 0, "empty text"},
        {u"1;", false, 0, "an empty statement"},
        {u"a <= b", false, 0, "the statement holds =, so it is an assignment missing its ="},
        {u"1 = 2", false, 0, "an assignment needs a variable"},
        {u"x = 1 = 2", false, 0, "tokens left over"},
        {u"sin", false, 0, "a function without arguments"},
        {u"min(1)", false, 0, "too few arguments"},
        {u"sin(1, 2)", false, 0, "too many arguments"},
        {u"if(1, 2)", false, 0, "if takes three arguments"},
        {u".", false, 0, "a point without digits"},
        {u"2 +", false, 0, "a missing operand"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        // A new expression for each row keeps variables such as x and y from carrying over to
        // later rows.
        CMathExpression expression;
        EXPECT_EQ(c.bCompiles, expression.Parse(CWString(c.pszText)));
        EXPECT_EQ(c.bCompiles, expression.IsCompiled());
        // The allowed error grows with the expected value, about 0.01 for 1024, but does not fall
        // below 1e-5. That is still fine enough to tell the expected 0.00005 of the randn row from
        // 0.
        EXPECT_NEAR(c.fExpected, expression.Evaluate(), 1e-5f * std::max(1.0f, std::fabs(c.fExpected)));
    }
}

TEST_F(MathExpressionTest, VariablesIgnoreCaseAndCanBeShared)
{
    CMathExpression first(u"x = 4; x * 2");
    EXPECT_FLOAT_EQ(8, first.Evaluate());
    // Without a caller's store the expression keeps its own, and the assignment made by Evaluate
    // can be read there afterwards.
    EXPECT_FLOAT_EQ(4, first.GetVariables()->GetValue(u"x"));

    // The caller's store: names written in any case reach the same variable.
    CMathVariableList variables;
    variables.SetValue(u"Width", 10);
    CMathExpression reader;
    reader.SetVariables(&variables);
    ASSERT_TRUE(reader.Parse(u"Width + 1 + width"));
    EXPECT_FLOAT_EQ(21, reader.Evaluate());

    CMathExpression writer;
    writer.SetVariables(&variables);
    ASSERT_TRUE(writer.Parse(u"WIDTH = 5"));
    EXPECT_FLOAT_EQ(5, writer.Evaluate());
    // The reader is not parsed again. Its program fetches the variable on each run, so it now
    // gives 5 + 1 + 5 = 11.
    EXPECT_FLOAT_EQ(11, reader.Evaluate());
    // Three spellings were used, by SetValue and by both programs, and they all reached one entry.
    EXPECT_EQ(1, variables.GetCount());

    // A variable read before it is set exists with 0.
    ASSERT_TRUE(reader.Parse(u"height + 1"));
    EXPECT_FLOAT_EQ(1, reader.Evaluate());
    EXPECT_NE(nullptr, variables.Find(u"HEIGHT"));
}

TEST_F(MathExpressionTest, SetVariablesDiscardsTheProgramAndParseReplacesIt)
{
    CMathExpression expression(u"1 + 1");
    EXPECT_FLOAT_EQ(2, expression.Evaluate());
    // The second run must match the first, so evaluating leaves the program intact and nothing
    // behind that would disturb the next run.
    EXPECT_FLOAT_EQ(2, expression.Evaluate());

    ASSERT_TRUE(expression.Parse(u"3"));
    EXPECT_FLOAT_EQ(3, expression.Evaluate());
    // A failed Parse also drops the program that was there before: the result is 0 now, not the 3
    // of the last good text.
    EXPECT_FALSE(expression.Parse(u"3 +"));
    EXPECT_FLOAT_EQ(0, expression.Evaluate());

    ASSERT_TRUE(expression.Parse(u"4"));
    CMathVariableList variables;
    expression.SetVariables(&variables);
    EXPECT_FALSE(expression.IsCompiled());
    EXPECT_FLOAT_EQ(0, expression.Evaluate());
}

TEST_F(MathExpressionTest, RandomValuesStayInTheirRangeOnStepsOfOneIn8192)
{
    struct SCase {
        const char16_t* pszText;
        float fLow;
        float fHigh;
    };
    // rand(3) picks one of 3 * 8192 = 24576 steps, so 0 can occur and 3 cannot. A negative
    // argument gives the same range as a positive one. randn(2) picks one of 2 * 16384 = 32768
    // steps and shifts them down by 2.
    const SCase kCases[] = {
        {u"rand(3)", 0, 3},
        {u"rand(-3)", 0, 3},
        {u"randn(2)", -2, 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(CWString(c.pszText).ToUtf8()));
        CMathExpression expression(c.pszText);
        std::vector<float> afValues;
        for (int i = 0; i < 200; ++i) {
            const float fValue = expression.Evaluate();
            EXPECT_GE(fValue, c.fLow);
            EXPECT_LT(fValue, c.fHigh);
            // Scaling by 8192, a power of two, is exact in float for these ranges, so a value on a
            // step gives a whole number and plain equality is right.
            const float fSteps = (fValue - c.fLow) * 8192;
            EXPECT_EQ(std::trunc(fSteps), fSteps);
            afValues.push_back(fValue);
        }
        // A generator stuck on one value would pass the range and step checks above.
        EXPECT_NE(afValues.front(), afValues.back());
    }
}

TEST_F(MathExpressionTest, EvaluatorsMadeAtTheSameTickDrawDifferentValues)
{
    // The clock stands still: only the construction counter tells the seeds apart.
    CMathExpression first(u"rand(100000)");
    CMathExpression second(u"rand(100000)");
    std::vector<float> afFirst;
    std::vector<float> afSecond;
    for (int i = 0; i < 8; ++i) {
        afFirst.push_back(first.Evaluate());
        afSecond.push_back(second.Evaluate());
    }
    EXPECT_NE(afFirst, afSecond);
}

TEST_F(MathExpressionTest, ASeededEvaluatorRepeatsItsRandomValues)
{
    CMathExpression first(u"rand(1000) + randn(10)");
    CMathExpression second(u"rand(1000) + randn(10)");
    // Seeding replaces the state set up at construction, so from here both expressions draw the
    // same sequence, across rand and randn alike.
    first.SeedRandom(42);
    second.SeedRandom(42);
    std::vector<float> afFirst;
    std::vector<float> afSecond;
    for (int i = 0; i < 8; ++i) {
        afFirst.push_back(first.Evaluate());
        afSecond.push_back(second.Evaluate());
    }
    EXPECT_EQ(afFirst, afSecond);
    // Seeding again starts a new sequence, so the next value is compared with the first draw of
    // seed 42.
    second.SeedRandom(43);
    EXPECT_NE(afFirst[0], second.Evaluate());
}

TEST_F(MathExpressionTest, LimitsRefuseTheProgramInsteadOfOverflowing)
{
    // Each level puts 1 and 2 on the stack before the inner if is worked out. With 200 levels that
    // makes 2 * 200 values plus the innermost 3, so 401 in all, while 300 levels need 601 and pass
    // the limit of 512.
    auto IfChain = [](int nLevels) { return Build({{u"if(1, 2, ", nLevels}, {u"3", 1}, {u")", nLevels}}); };
    // Parentheses put no values of their own on the stack, so this text tests the nesting limit
    // apart from the stack limit.
    auto Nested = [](int nLevels) { return Build({{u"(", nLevels}, {u"1", 1}, {u")", nLevels}}); };
    auto Expect = [](const std::u16string& strText, bool bCompiles, const char* pszWhy) {
        SCOPED_TRACE(pszWhy);
        EXPECT_EQ(bCompiles, Compiles(strText));
    };
    Expect(Build({{u"v", 255}, {u" + 1", 1}}), true, "a name of 255 characters");
    Expect(Build({{u"v", 256}, {u" + 1", 1}}), false, "a name longer than 255 characters");
    Expect(IfChain(200), true, "401 values on the stack");
    Expect(IfChain(300), false, "more than 512 values on the stack");
    Expect(Nested(400), true, "deep but allowed nesting");
    Expect(Nested(600), false, "nesting deeper than the limit");
    // Signs nest without any parentheses, so a long run of them must be refused as well instead of
    // using up the call stack.
    Expect(Build({{u"-", 100000}, {u"1", 1}}), false, "a long chain of minus signs");

    // Compiling is not enough: the program with 401 stacked values must also run. Each test is 1,
    // so the outermost if picks its second argument, 2.
    CMathExpression expression(CWString(IfChain(200)));
    EXPECT_FLOAT_EQ(2, expression.Evaluate());
}

} // namespace
