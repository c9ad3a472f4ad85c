/*
 * Compiles formula text into a postfix program and runs it on a small stack of floats. Parse
 * lowers the letters, cuts the text at semicolons and hands each statement to CCompiler, which
 * splits it into tokens and emits instructions by recursive descent. Evaluate then executes them
 * in order and returns the last statement's value. Instructions hold raw pointers to the floats in
 * the variable list, so that list must outlive the program, and changing the list discards the
 * program. Until a Parse succeeds, Evaluate gives 0.
 */
#include "core/MathExpression.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>

#include "core/NumberText.h"

namespace {

// GetOperandCount takes the whole range from eOpSin to eOpRandN as one-operand opcodes, so a new
// opcode numbered inside it must take one value.
enum EMathOpcode : int32_t {
    eOpNumber = 100,
    eOpVariable = 101,
    eOpAssignTarget = 102,
    eOpAdd = 201,
    eOpSubtract = 202,
    eOpMultiply = 203,
    eOpDivide = 204,
    eOpNegate = 205,
    eOpModulo = 206,
    eOpPower = 207,
    eOpLess = 208,
    eOpGreater = 209,
    eOpNearerZero = 210,
    eOpFurtherFromZero = 211,
    eOpSin = 300,
    eOpCos = 301,
    eOpTan = 302,
    eOpAbs = 303,
    eOpAtan = 304,
    eOpLog = 305,
    eOpLog10 = 306,
    eOpAbsSin = 307,
    eOpAbsCos = 308,
    eOpRand = 309,
    eOpRandN = 310,
    eOpIf = 311,
    eOpSign = 312,
    eOpMin = 313,
    eOpMax = 314,
    eOpEqual = 315,
    eOpBelow = 316,
    eOpAbove = 317,
    eOpPow = 318,
    eOpAssign = 400,
    eOpEndStatement = 401,
    eOpAnd = 500,
    eOpOr = 501,
    eOpNot = 502,
};

// m_nArguments must agree with GetOperandCount for the same opcode: ParseCall checks the first,
// while Emit moves the stack depth by the second.
struct SMathFunction {
    std::u16string_view m_svName;
    EMathOpcode m_eOpcode;
    int m_nArguments;
};

// Names are matched against lowered text, so an entry with a capital would never be found. A name
// in this table cannot serve as a variable.
constexpr SMathFunction kFunctions[] = {
    {u"sin", eOpSin, 1},       {u"cos", eOpCos, 1},     {u"tan", eOpTan, 1},     {u"abs", eOpAbs, 1},
    {u"atan", eOpAtan, 1},     {u"log", eOpLog, 1},     {u"log10", eOpLog10, 1}, {u"abscos", eOpAbsCos, 1},
    {u"abssin", eOpAbsSin, 1}, {u"rand", eOpRand, 1},   {u"randn", eOpRandN, 1}, {u"if", eOpIf, 3},
    {u"sign", eOpSign, 1},     {u"min", eOpMin, 2},     {u"max", eOpMax, 2},     {u"equal", eOpEqual, 2},
    {u"below", eOpBelow, 2},   {u"above", eOpAbove, 2}, {u"pow", eOpPow, 2},
};

// One level of two-operand operators, lowest precedence first.
struct SOperatorLevel {
    // The position of a character here is the index of its opcode in m_aeOpcodes, so both must
    // keep the same order.
    std::u16string_view m_svOperators;
    EMathOpcode m_aeOpcodes[4];
};

// The row number is the level in ParseLevel. Comparison binds loosest, so a<b+1 compares a with
// the sum, and a<b|c compares a with the result of b|c.
constexpr SOperatorLevel kLevels[] = {
    {u"<>{}", {eOpLess, eOpGreater, eOpNearerZero, eOpFurtherFromZero}},
    {u"|", {eOpOr}},
    {u"&", {eOpAnd}},
    {u"+-", {eOpAdd, eOpSubtract}},
    {u"*/%", {eOpMultiply, eOpDivide, eOpModulo}},
    {u"^", {eOpPower}},
};

// Every operator character the parser asks for must be listed here, since the tokenizer skips
// characters it does not know.
constexpr std::u16string_view kOperatorChars = u"!%&()*+-/<=>^{|}";

// The values an opcode takes from the stack (it always leaves one, except the statement end).
int GetOperandCount(int32_t nOpcode)
{
    switch (nOpcode) {
    case eOpNumber:
    case eOpVariable:
    case eOpAssignTarget:
        return 0;
    case eOpIf:
        return 3;
    case eOpNegate:
    case eOpSign:
    case eOpNot:
        return 1;
    // The rest take two, eOpAssign among them: it consumes the target's slot and the new value and
    // leaves one.
    default:
        return nOpcode >= eOpSin && nOpcode <= eOpRandN ? 1 : 2;
    }
}

const SMathFunction* FindFunction(std::u16string_view svName)
{
    for (const auto& function : kFunctions) {
        if (function.m_svName == svName)
            return &function;
    }
    return nullptr;
}

bool IsLowerLetter(char16_t ch)
{
    return ch >= u'a' && ch <= u'z';
}

bool IsDecimalDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}

// On equal magnitudes the left operand wins, sign included: -3 against 3 gives -3 for either
// choice.
float PickByMagnitude(float fA, float fB, bool bSmaller)
{
    const float fAbsA = std::fabs(fA);
    const float fAbsB = std::fabs(fB);
    if (fAbsA == fAbsB)
        return fA;
    return (fAbsB < fAbsA) == bSmaller ? fB : fA;
}

// The random opcodes also take one operand but never get here; Execute handles them first because
// they need the generator.
float ApplyUnary(int32_t nOpcode, float fValue)
{
    switch (nOpcode) {
    case eOpNegate:
        return -fValue;
    case eOpSin:
        return std::sin(fValue);
    case eOpCos:
        return std::cos(fValue);
    case eOpTan:
        return std::tan(fValue);
    case eOpAbs:
        return std::fabs(fValue);
    case eOpAtan:
        return std::atan(fValue);
    case eOpLog:
        return std::log(fValue);
    case eOpLog10:
        return std::log(fValue) / std::log(10.0f);
    case eOpAbsSin:
        return std::fabs(std::sin(fValue));
    case eOpAbsCos:
        return std::fabs(std::cos(fValue));
    case eOpSign:
        // A NaN fails both tests and gives 0.
        return fValue > 0 ? 1.0f : (fValue < 0 ? -1.0f : 0.0f);
    case eOpNot:
        return fValue == 0 ? 1.0f : 0.0f;
    default:
        assert(false && "not a one-operand opcode");
        return fValue;
    }
}

float ApplyBinary(int32_t nOpcode, float fA, float fB)
{
    switch (nOpcode) {
    case eOpAdd:
        return fA + fB;
    case eOpSubtract:
        return fA - fB;
    case eOpMultiply:
        return fA * fB;
    case eOpDivide:
        // A zero divisor gives the dividend back, so 5/0 is 5 and not infinity.
        return fB == 0 ? fA : fA / fB;
    case eOpModulo:
        // Truncation gives the remainder the sign of the dividend: -7%3 is -7 - 3 x (-2) = -1.
        return fB == 0 ? fA : fA - fB * std::trunc(fA / fB);
    case eOpPower:
    case eOpPow:
        return std::pow(fA, fB);
    case eOpLess:
        // The result is a difference, positive when the comparison holds: 2<5 gives 3 and 5<2
        // gives -3. That suits if(), which tests for above zero; below() and above() give 1 or 0.
        return fB - fA;
    case eOpGreater:
        return fA - fB;
    case eOpNearerZero:
        return PickByMagnitude(fA, fB, true);
    case eOpFurtherFromZero:
        return PickByMagnitude(fA, fB, false);
    case eOpMin:
        return fB < fA ? fB : fA;
    case eOpMax:
        return fB > fA ? fB : fA;
    case eOpEqual:
        // The tolerance is absolute: 1 and 1.00005 count as equal, 1 and 1.001 do not, whatever
        // the size of the operands.
        return std::fabs(fA - fB) < 0.0001f ? 1.0f : 0.0f;
    case eOpBelow:
        return fA < fB ? 1.0f : 0.0f;
    case eOpAbove:
        return fA > fB ? 1.0f : 0.0f;
    case eOpAnd:
        return fA != 0 && fB != 0 ? 1.0f : 0.0f;
    case eOpOr:
        return fA != 0 || fB != 0 ? 1.0f : 0.0f;
    default:
        assert(false && "not a two-operand opcode");
        return fA;
    }
}

} // namespace

// ---- CMathVariableList

float* CMathVariableList::FindOrAdd(std::u16string_view svName)
{
    if (float* pValue = Find(svName))
        return pValue;
    // Each variable is a heap object of its own, so the returned address stays valid while the
    // list grows. Compiled instructions rely on this.
    auto spVariable = std::make_unique<SVariable>();
    spVariable->m_strName = CWString(svName);
    m_aVariables.push_back(std::move(spVariable));
    return &m_aVariables.back()->m_fValue;
}

float* CMathVariableList::Find(std::u16string_view svName) const
{
    for (const auto& spVariable : m_aVariables) {
        if (spVariable->m_strName.CompareNoCase(svName) == 0)
            return &spVariable->m_fValue;
    }
    return nullptr;
}

float CMathVariableList::GetValue(std::u16string_view svName) const
{
    // An unknown name reads as 0 and, unlike with FindOrAdd, is not added.
    const float* pValue = Find(svName);
    return pValue ? *pValue : 0;
}

// ---- Compiling

// Turns one statement at a time into instructions. Every emit tracks the stack depth the
// program will have at that point, so a compiled program never leaves the value stack.
class CMathExpression::CCompiler {
public:
    CCompiler(CDynArray<SInstruction>& aProgram, CMathVariableList& variables)
        : m_aProgram(aProgram), m_variables(variables)
    {
    }

    // Fails on an empty statement, so "a=1;" is rejected for the nothing after its semicolon.
    bool CompileStatement(std::u16string_view svStatement)
    {
        m_nDepth = 0;
        if (!Tokenize(svStatement))
            return false;
        // An equals sign anywhere makes the whole statement an assignment, which must then read
        // name = expression.
        const bool bAssignment = svStatement.find(u'=') != std::u16string_view::npos;
        if (!(bAssignment ? ParseAssignment() : ParseComparison()))
            return false;
        assert(m_nDepth == 1 && "a statement leaves one value");
        // Tokens left over mean the text was not one expression: "1 2" stops after the 1, and
        // "a=b=c" stops at the second equals sign.
        return m_nToken == m_aTokens.size();
    }

    void EndStatement()
    {
        // Added directly, not through Emit, because this opcode leaves no value. Setting the depth
        // to 0 mirrors the stack reset that Execute does for it.
        m_aProgram.Add(SInstruction{eOpEndStatement, 0, nullptr});
        m_nDepth = 0;
    }

private:
    enum ETokenKind { eTokenOperator = 1, eTokenNumber, eTokenVariable, eTokenFunction, eTokenComma };
    // m_svName is a view into the statement's text, so tokens must not outlive the lowered copy
    // that Parse holds.
    struct SToken {
        ETokenKind m_eKind = eTokenOperator;
        char16_t m_chOperator = 0;
        double m_dNumber = 0;
        std::u16string_view m_svName;
        const SMathFunction* m_pFunction = nullptr;
    };

    static SToken MakeToken(ETokenKind eKind, char16_t chOperator = 0, double dNumber = 0)
    {
        SToken token;
        token.m_eKind = eKind;
        token.m_chOperator = chOperator;
        token.m_dNumber = dNumber;
        return token;
    }

    // Restarts the token list for each statement; parsing begins only once the whole statement is
    // split, so token pointers stay valid throughout it.
    bool Tokenize(std::u16string_view svText)
    {
        m_aTokens.clear();
        m_nToken = 0;
        size_t i = 0;
        while (i < svText.size()) {
            const char16_t ch = svText[i];
            if (kOperatorChars.find(ch) != std::u16string_view::npos) {
                m_aTokens.push_back(MakeToken(eTokenOperator, ch));
                ++i;
            } else if (ch == u',') {
                m_aTokens.push_back(MakeToken(eTokenComma));
                ++i;
            } else if (IsDecimalDigit(ch) || ch == u'.') {
                if (!ReadNumber(svText, i))
                    return false;
            } else if (IsLowerLetter(ch)) {
                if (!ReadName(svText, i))
                    return false;
            } else {
                // Spaces and unknown characters are dropped but still end a name or number: "a_b"
                // gives the two names a and b, which then fail as leftover tokens.
                ++i;
            }
        }
        return true;
    }

    // The number runs at most to the next comma, so "max(1,5)" keeps two arguments.
    bool ReadNumber(std::u16string_view svText, size_t& i)
    {
        const size_t nComma = svText.find(u',', i);
        // For "max(1,5)" the number starts at index 4 and the comma is at 5, so one character may
        // be read.
        const size_t nMax = (nComma == std::u16string_view::npos ? svText.size() : nComma) - i;
        int nEnd = 0;
        const double dValue = TextToDouble(svText.substr(i), &nEnd, 0, static_cast<int>(nMax));
        if (nEnd <= 0)
            return false;
        m_aTokens.push_back(MakeToken(eTokenNumber, 0, dValue));
        i += static_cast<size_t>(nEnd);
        return true;
    }

    bool ReadName(std::u16string_view svText, size_t& i)
    {
        const size_t nStart = i;
        // Digits are allowed after the first letter, which keeps "log10" a single name.
        while (i < svText.size() && (IsLowerLetter(svText[i]) || IsDecimalDigit(svText[i])))
            ++i;
        if (i - nStart > static_cast<size_t>(kMaxMathNameLength))
            return false;
        SToken token = MakeToken(eTokenVariable);
        token.m_svName = svText.substr(nStart, i - nStart);
        token.m_pFunction = FindFunction(token.m_svName);
        if (token.m_pFunction)
            token.m_eKind = eTokenFunction;
        m_aTokens.push_back(token);
        return true;
    }

    const SToken* Peek() const { return m_nToken < m_aTokens.size() ? &m_aTokens[m_nToken] : nullptr; }

    bool NextIsOperator(char16_t ch) const
    {
        const SToken* pToken = Peek();
        return pToken && pToken->m_eKind == eTokenOperator && pToken->m_chOperator == ch;
    }

    bool Accept(char16_t ch)
    {
        if (!NextIsOperator(ch))
            return false;
        ++m_nToken;
        return true;
    }

    // The emitters of values and operators share this depth check; a false return means too few
    // operands or a full stack. For 1+2*3 the program is 1, 2, 3, multiply, add, with depths 1, 2,
    // 3, 2, 1.
    bool Emit(int32_t nOpcode, float fConstant = 0, float* pVariable = nullptr)
    {
        const int nOperands = GetOperandCount(nOpcode);
        if (m_nDepth < nOperands || m_nDepth - nOperands + 1 > kMathStackSize)
            return false;
        m_nDepth += 1 - nOperands;
        m_aProgram.Add(SInstruction{nOpcode, fConstant, pVariable});
        return true;
    }

    bool ParseAssignment()
    {
        const SToken* pToken = Peek();
        if (!pToken || pToken->m_eKind != eTokenVariable)
            return false;
        ++m_nToken;
        // The variable is created before the right side is read, so it stays in the list even when
        // the statement then fails.
        float* pVariable = m_variables.FindOrAdd(pToken->m_svName);
        // The order of these calls is the order of the program. For a=3 the target brings the
        // depth to 1, the number to 2, and the assignment back to 1.
        return Emit(eOpAssignTarget, 0, pVariable) && Accept(u'=') && ParseComparison() &&
               Emit(eOpAssign, 0, pVariable);
    }

    bool ParseComparison() { return ParseLevel(0); }

    // Reads operands one level tighter and joins them in a loop, so equal operators group from the
    // left: 8-3-2 is 3 and 2^3^2 is 64.
    bool ParseLevel(size_t nLevel)
    {
        if (nLevel == std::size(kLevels))
            return ParseUnary();
        if (!ParseLevel(nLevel + 1))
            return false;
        const SOperatorLevel& level = kLevels[nLevel];
        for (;;) {
            const SToken* pToken = Peek();
            if (!pToken || pToken->m_eKind != eTokenOperator)
                return true;
            const size_t nOperator = level.m_svOperators.find(pToken->m_chOperator);
            // An operator of another level is left unread for a caller to take. If none does,
            // CompileStatement rejects the statement.
            if (nOperator == std::u16string_view::npos)
                return true;
            ++m_nToken;
            // The right operand's instructions must come before the operator's, since the operator
            // finds both values on the stack.
            if (!ParseLevel(nLevel + 1) || !Emit(level.m_aeOpcodes[nOperator]))
                return false;
        }
    }

    // Every nested construct passes through here, so the depth guard bounds the recursion.
    bool ParseUnary()
    {
        if (m_nNesting >= kMaxMathNesting)
            return false;
        ++m_nNesting;
        const bool bOk = ParseUnaryNested();
        // The result is kept first so that the count also drops on failure and stays balanced.
        --m_nNesting;
        return bOk;
    }

    bool ParseUnaryNested()
    {
        if (Accept(u'('))
            return ParseComparison() && Accept(u')');
        // The sign takes only the next unary operand, so it binds tighter than a power: -2^2 is 4.
        // It may also follow an operator, as in 2^-1.
        if (Accept(u'-'))
            return ParseUnary() && Emit(eOpNegate);
        if (Accept(u'!'))
            return ParseUnary() && Emit(eOpNot);
        return ParsePrimary();
    }

    bool ParsePrimary()
    {
        const SToken* pToken = Peek();
        if (!pToken)
            return false;
        ++m_nToken;
        switch (pToken->m_eKind) {
        case eTokenNumber:
            return Emit(eOpNumber, static_cast<float>(pToken->m_dNumber));
        case eTokenVariable:
            // Reading an unknown name is no error; it adds the variable, and the instruction keeps
            // its address.
            return Emit(eOpVariable, 0, m_variables.FindOrAdd(pToken->m_svName));
        case eTokenFunction:
            return ParseCall(*pToken->m_pFunction);
        default:
            // A stray operator, closing bracket or comma ends here. A leading plus does too, so
            // "+3" is refused.
            return false;
        }
    }

    // Each argument is a full expression that leaves one value, in order, on the stack. At least
    // one is required, so "sin()" fails.
    bool ParseCall(const SMathFunction& function)
    {
        if (!Accept(u'('))
            return false;
        int nArguments = 0;
        do {
            if (!ParseComparison())
                return false;
            ++nArguments;
            const SToken* pToken = Peek();
            if (!pToken || pToken->m_eKind != eTokenComma)
                break;
            ++m_nToken;
        } while (true);
        // The count must be checked before Emit, which goes by the opcode alone: max(1,2,3) would
        // otherwise leave an extra value on the stack.
        return Accept(u')') && nArguments == function.m_nArguments && Emit(function.m_eOpcode);
    }

    CDynArray<SInstruction>& m_aProgram;
    CMathVariableList& m_variables;
    std::vector<SToken> m_aTokens;
    size_t m_nToken = 0;
    // Matches m_nStackIndex + 1 at the same point of the run.
    int m_nDepth = 0;
    int m_nNesting = 0;
};

// ---- CMathExpression

CMathExpression::CMathExpression() : m_spOwnedVariables(std::make_unique<CMathVariableList>())
{
    // m_pVariables is the list in use; m_spOwnedVariables is set only while that list is the
    // object's own.
    m_pVariables = m_spOwnedVariables.get();
}

CMathExpression::CMathExpression(const CWString& strText) : CMathExpression()
{
    // The result is dropped here; an object built from a text that fails to compile evaluates to
    // 0.
    Parse(strText);
}

CMathExpression::~CMathExpression() = default;

// The text must be parsed again afterwards. A caller's list is not owned; null gives the object a
// fresh list of its own.
void CMathExpression::SetVariables(CMathVariableList* pVariables)
{
    assert(pVariables && "a variable store is needed");
    // The program points into the old store.
    m_aProgram.RemoveAll();
    m_bCompiled = false;
    if (!pVariables) {
        m_spOwnedVariables = std::make_unique<CMathVariableList>();
        pVariables = m_spOwnedVariables.get();
    } else if (pVariables != m_spOwnedVariables.get()) {
        // Given back its own store, the object keeps owning it.
        m_spOwnedVariables.reset();
    }
    m_pVariables = pVariables;
}

bool CMathExpression::Parse(const CWString& strText)
{
    // The old program goes first, so a failed Parse never leaves the previous formula running. The
    // variables and their values stay.
    m_aProgram.RemoveAll();
    m_bCompiled = false;

    // Only A to Z are lowered, so names ignore case the same way everywhere.
    std::u16string strLower(strText.View());
    for (char16_t& ch : strLower) {
        if (ch >= u'A' && ch <= u'Z')
            ch = static_cast<char16_t>(ch - u'A' + u'a');
    }

    CCompiler compiler(m_aProgram, *m_pVariables);
    const std::u16string_view svText(strLower);
    size_t nStart = 0;
    for (bool bFirst = true;; bFirst = false) {
        // The statement end goes between statements and not after the last, whose value must
        // remain for Evaluate.
        if (!bFirst)
            compiler.EndStatement();
        // Without another semicolon find gives npos, and the minimum turns that into the end of
        // the text.
        const size_t nEnd = std::min(svText.find(u';', nStart), svText.size());
        if (!compiler.CompileStatement(svText.substr(nStart, nEnd - nStart))) {
            // Instructions of the statements before the failing one are dropped as well; a text
            // compiles whole or not at all.
            m_aProgram.RemoveAll();
            return false;
        }
        if (nEnd == svText.size())
            break;
        nStart = nEnd + 1;
    }
    m_bCompiled = m_aProgram.GetCount() > 0;
    return m_bCompiled;
}

// Assignments write through to the variable list and last from run to run: "n=n+1" raises n at
// each call. Earlier statements count only through what they assign, so "a=2;a*3" gives 6.
float CMathExpression::Evaluate()
{
    if (!m_bCompiled)
        return 0;
    m_nStackIndex = -1;
    const SInstruction* pInstruction = m_aProgram.GetData();
    const SInstruction* pEnd = pInstruction + m_aProgram.GetCount();
    for (; pInstruction != pEnd; ++pInstruction)
        Execute(*pInstruction);
    return m_nStackIndex >= 0 ? m_afStack[0] : 0;
}

// The compiler has checked the stack depth of every instruction.
void CMathExpression::Execute(const SInstruction& instruction)
{
    const int32_t nOpcode = instruction.m_nOpcode;
    switch (nOpcode) {
    case eOpNumber:
        m_afStack[++m_nStackIndex] = instruction.m_fConstant;
        return;
    case eOpVariable:
    case eOpAssignTarget:
        // The assignment carries its own variable pointer, so the target's slot holds its value.
        m_afStack[++m_nStackIndex] = *instruction.m_pVariable;
        return;
    case eOpAssign:
        *instruction.m_pVariable = m_afStack[m_nStackIndex];
        // The new value replaces the target's slot, leaving one value for the statement: for a=5
        // the slots go from old a, 5 to just 5.
        m_afStack[m_nStackIndex - 1] = m_afStack[m_nStackIndex];
        --m_nStackIndex;
        return;
    case eOpEndStatement:
        m_nStackIndex = -1;
        return;
    case eOpIf:
        // The condition and both choices are already computed, so a random draw in the choice not
        // taken still happens.
        m_nStackIndex -= 2;
        // Written as a negation so that a NaN condition takes the last argument, as zero and
        // negative ones do.
        if (!(m_afStack[m_nStackIndex] > 0))
            m_afStack[m_nStackIndex] = m_afStack[m_nStackIndex + 2];
        else
            m_afStack[m_nStackIndex] = m_afStack[m_nStackIndex + 1];
        return;
    case eOpRand:
        // For rand(2), n is 16384 and the result runs from 0 to 16383/8192, just under 2.
        m_afStack[m_nStackIndex] = DrawRandom(m_afStack[m_nStackIndex], 8192.0, 0);
        return;
    case eOpRandN:
        // The doubled scale and the offset centre the range on zero: randn(1) has n = 16384 and
        // runs from -1 to just under 1.
        m_afStack[m_nStackIndex] = DrawRandom(m_afStack[m_nStackIndex], 16384.0, m_afStack[m_nStackIndex]);
        return;
    default:
        break;
    }
    if (GetOperandCount(nOpcode) == 1) {
        m_afStack[m_nStackIndex] = ApplyUnary(nOpcode, m_afStack[m_nStackIndex]);
        return;
    }
    // The left operand lies below the right one and its slot takes the result: 7-2 finds 7, 2 and
    // leaves 5.
    --m_nStackIndex;
    m_afStack[m_nStackIndex] = ApplyBinary(nOpcode, m_afStack[m_nStackIndex], m_afStack[m_nStackIndex + 1]);
}

// (r mod n) / 8192 - offset with n = value x scale truncated and r a 30-bit draw; the value
// itself when n is 0. n is capped at 2^31 - 1: beyond 2^30 the draw is below it anyway.
float CMathExpression::DrawRandom(float fValue, double dScale, float fOffset)
{
    const double dCount = std::fabs(static_cast<double>(fValue) * dScale);
    // The negated test also catches NaN, and it keeps a zero count away from the remainder below.
    if (!(dCount >= 1))
        return fValue;
    // The cap is applied while the count is still a double, so even an infinite one converts
    // within range.
    const auto nCount = static_cast<int64_t>(std::min(dCount, 2147483647.0));
    const int64_t nDraw = static_cast<int64_t>(m_random.Draw() & 0x7FFF) * 32768 + m_random.Draw();
    return static_cast<float>(static_cast<double>(nDraw % nCount) / 8192.0) - fOffset;
}
