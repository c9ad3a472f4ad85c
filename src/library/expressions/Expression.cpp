/*
 * Turns a formula text into a flat postfix program and runs it for one record on a stack of texts.
 * SetExpression takes off the data-type declaration, Tokenize cuts the rest into texts, and
 * Compile with EmitCall turns those into literals, calls, concatenations and jumps in m_aProgram.
 * Evaluate prepares a run and catches its failures, while Run steps through the program and hands
 * Field calls to EvaluateField and other calls to EvaluateFunction. Tokenize and Compile recurse
 * per call level and share their position and nesting count through members, so SetExpression
 * resets these first. The binding and dependency methods walk the same program without running it.
 */
#include "library/expressions/Expression.h"

#include <cwctype>

#include "core/DateTime.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/expressions/ExpressionEvaluation.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "system/modules/FieldNames.h"
#include "system/tools/Translation.h"

namespace {

// The index of a name is its function id, so the order must match EExpressionFunction entry by
// entry.
constexpr const char16_t* kFunctionNames[eExpressionFunctionCount] = {
    u"Field",        u"If",          u"FilePath",      u"FileName",       u"FileVolume",
    u"IsMissing",    u"IsRemovable", u"IsEqual",       u"IsEmpty",        u"IsRange",
    u"AlbumKey",     u"AlbumArtist", u"AlbumType",     u"Size",           u"CustomData",
    u"TrackNumber",  u"Tag",         u"ListItem",      u"ListCount",      u"ListCombine",
    u"FormatNumber", u"FormatDate",  u"FormatBoolean", u"FormatDuration", u"FormatFileSize",
    u"FormatRange",  u"PadNumber",   u"Clean",         u"FixCase",        u"Length",
    u"Left",         u"Right",       u"Mid",           u"RemoveLeft",     u"RemoveRight",
    u"Counter",      u"Now",         u"Replace",       u"Hexify",         u"Math",
};
// Bounds the search for "(" in Tokenize, so a function with a longer name would go unrecognised
// until this is raised.
constexpr int kLongestFunctionName = 14;

constexpr std::u16string_view kDataTypeOpen = u"&DataType=[";

// Calculated fields that read each other nest through the record GET; the guard is per
// thread so that threads reading the same field do not trip each other.
thread_local int s_nFieldNesting = 0;

// Lives in EvaluateField while a field value is read. Four guards can be alive on a thread, and
// the fifth throws; Evaluate of the run that hit the limit turns this into its result text.
class CFieldNestingGuard {
public:
    CFieldNestingGuard()
    {
        // Tested before the increment: a constructor that throws gets no destructor call, so the
        // count must still be unchanged here.
        if (s_nFieldNesting > 3)
            throw CExpressionException(u"Circular Reference");
        ++s_nFieldNesting;
    }
    ~CFieldNestingGuard() { --s_nFieldNesting; }
    CFieldNestingGuard(const CFieldNestingGuard&) = delete;
    CFieldNestingGuard& operator=(const CFieldNestingGuard&) = delete;
};

// "/" + character becomes the character; a "/" at the very end stays.
CWString Unescape(std::u16string_view sv)
{
    if (sv.find(u'/') == std::u16string_view::npos)
        return CWString(sv);
    CWString strOut;
    for (size_t i = 0; i < sv.size(); ++i) {
        if (sv[i] == u'/' && i + 1 < sv.size())
            ++i;
        strOut += sv[i];
    }
    return strOut;
}

// The position of the "]" that closes the reference opened at nOpen, or -1 when another "["
// or the end comes first. A character after exactly one "/" is skipped.
int FindReferenceClose(const char16_t* p, int nOpen, int nLength)
{
    for (int k = nOpen + 1; k < nLength; ++k) {
        // At k = nOpen + 1 the previous character is the "[" itself, so p[k - 2] is not read and
        // the scan cannot reach before the text. In "[a/]b]" the first "]" is skipped and the last
        // one closes; in "[a//]" the two slashes cancel out and the "]" closes.
        const bool bEscaped = p[k - 1] == u'/' && p[k - 2] != u'/';
        if (bEscaped)
            continue;
        if (p[k] == u']')
            return k;
        if (p[k] == u'[')
            return -1;
    }
    return -1;
}

// Leading white space, an optional sign, decimal digits; 0 without digits.
int64_t ReadLeadingInt64(std::u16string_view sv)
{
    size_t i = 0;
    while (i < sv.size() && std::iswspace(static_cast<wint_t>(sv[i])))
        ++i;
    const bool bNegative = i < sv.size() && sv[i] == u'-';
    if (i < sv.size() && (sv[i] == u'-' || sv[i] == u'+'))
        ++i;
    uint64_t nValue = 0;
    // Stops taking digits once the value reaches 2^59. One more digit on a smaller value stays
    // below 2^63, so the casts below cannot overflow; the digits after that are ignored.
    for (; i < sv.size() && sv[i] >= u'0' && sv[i] <= u'9' && nValue < (uint64_t(1) << 59); ++i)
        nValue = nValue * 10 + (sv[i] - u'0');
    return bNegative ? -static_cast<int64_t>(nValue) : static_cast<int64_t>(nValue);
}

// Tells a division inside Math from an escape, by the character after the "/".
bool IsDivisionOperand(char16_t ch)
{
    return std::iswalpha(static_cast<wint_t>(ch)) || std::iswdigit(static_cast<wint_t>(ch)) || ch == u' ';
}

ExpressionToken MakeToken(int nKind, const CWString& strText = CWString(), int nNumber = 0)
{
    ExpressionToken token;
    token.nKind = nKind;
    token.strText = strText;
    token.nNumber = nNumber;
    return token;
}

// The distance is the number of tokens to skip after the jump itself. Being relative, it stays
// right when the code around an argument is shifted by later insertions.
ExpressionToken MakeJump(int nKind, int nDistance)
{
    return MakeToken(nKind, IntToText(nDistance), nDistance);
}

// Keeps the per-object run counter right on every way out of Evaluate.
class CRunCounter {
public:
    explicit CRunCounter(int& nCount) : m_nCount(nCount) { ++m_nCount; }
    ~CRunCounter() { --m_nCount; }
    CRunCounter(const CRunCounter&) = delete;
    CRunCounter& operator=(const CRunCounter&) = delete;

private:
    int& m_nCount;
};

} // namespace

void BuildExpressionFunctionTable(CStringMapNoCase<int>& map)
{
    for (int i = 0; i < eExpressionFunctionCount; ++i)
        map.GetOrAdd(kFunctionNames[i])->m_value = i;
}

// "&DataType=[Number][Size]" leaves "[Size]" and gives eExpressionKindNumber. Without a closing
// "]" the text stays untouched and counts as text; an unknown kind is removed as well but also
// gives text.
int ParseDataTypeDeclaration(CWString& strText)
{
    const int nStart = strText.FindNoCase(kDataTypeOpen);
    if (nStart < 0)
        return eExpressionKindText;
    const int nNameStart = nStart + static_cast<int>(kDataTypeOpen.size());
    const int nClose = strText.Find(u']', nNameStart);
    if (nClose < 0)
        return eExpressionKindText;
    const CWString strKind = strText.Mid(nNameStart, nClose - nNameStart);
    strText.ReplaceRange(nStart, nClose + 1, u"");
    static constexpr std::pair<const char16_t*, int> kKinds[] = {
        {u"string", eExpressionKindText}, {u"list", eExpressionKindList},   {u"number", eExpressionKindNumber},
        {u"path", eExpressionKindPath},   {u"month", eExpressionKindMonth},
    };
    for (const auto& [pszName, nKind] : kKinds) {
        if (strKind.CompareNoCase(pszName) == 0)
            return nKind;
    }
    return eExpressionKindText;
}

// With bCompileNow false the text is not even stored. The program is then empty, and evaluating it
// gives the "Final Stack Corrupt" error text until SetExpression is called.
CExpression::CExpression(HVDB* pDatabase, const CWString& strText, bool bCompileNow) : m_pDatabase(pDatabase)
{
    BuildExpressionFunctionTable(m_mapFunctions);
    if (bCompileNow)
        SetExpression(strText);
}

// Defined here because the unique_ptr to SEvaluation needs the complete type to delete it, and the
// class header only declares that type.
CExpression::~CExpression() = default;

void CExpression::SetExpression(const CWString& strText)
{
    m_strText = strText;
    m_strText.TrimChar(u'=');
    // Work on a copy: the declaration is cut out of it and Tokenize empties it, while GetText must
    // still return the declaration.
    CWString strCopy = m_strText;
    m_nValueKind = ParseDataTypeDeclaration(strCopy);
    m_bTooDeep = false;
    // A compile given up for depth returns without counting its levels down again, so the count
    // has to restart here.
    m_nNesting = 0;
    Tokenize(strCopy, 0);
    m_aProgram.RemoveAll();
    m_nCompilePos = 0;
    CDynArray<int> anLengths;
    if (!m_bTooDeep)
        Compile(false, anLengths);
    // Drops the half-built program and leaves one empty literal in its place; Evaluate reports the
    // depth error before it would run it.
    if (m_bTooDeep) {
        m_aProgram.RemoveAll();
        m_aProgram.Add(MakeToken(ExpressionToken::eLiteral));
    }
}

// ---- Tokenizer

void CExpression::Tokenize(CWString& strText, int nDepth)
{
    if (nDepth == 0) {
        m_aTokenTexts.RemoveAll();
        m_nTokenPos = 0;
    }
    const char16_t* p = strText.GetString();
    const int nLength = strText.GetLength();
    // A reference to the member, so that the caller goes on reading where the nested level
    // stopped.
    int& i = m_nTokenPos;
    CWString strCurrent;
    auto flush = [&]() {
        if (strCurrent.IsNotEmpty()) {
            m_aTokenTexts.Add(strCurrent);
            strCurrent.Empty();
        }
    };

    while (i < nLength) {
        // At depth 0 commas and closing parentheses are ordinary text. Inside a call a comma
        // separates arguments and the white space after it is dropped, but directly inside Math it
        // stays part of the formula.
        if (nDepth > 0) {
            if (m_nMathDepth < 0 && p[i] == u',') {
                flush();
                m_aTokenTexts.Add(u",");
                for (++i; i < nLength && std::iswspace(static_cast<wint_t>(p[i]));)
                    ++i;
                continue;
            }
            if (p[i] == u')') {
                // Within Math only the parenthesis that brings nDepth back to m_nMathDepth ends
                // the call. In "Math((1+2)*3)" the body starts at depth 1, the inner "(" raises it
                // to 2, the first ")" lowers it to 1 and is kept as text, and the last ")" closes.
                if (m_nMathDepth < 0 || nDepth == m_nMathDepth) {
                    flush();
                    m_aTokenTexts.Add(u")");
                    ++i;
                    return;
                }
                --nDepth;
            }
        }
        if (p[i] == u'[') {
            flush();
            const int nClose = FindReferenceClose(p, i, nLength);
            // A reference is rewritten as a Field call, so "[Size,1]" and "Field(Size,1)" compile
            // alike. A "[" that has no close falls through and is kept as text.
            if (nClose >= 0) {
                const CWString strInner = Unescape(std::u16string_view(p + i + 1, nClose - i - 1));
                i = nClose + 1;
                m_aTokenTexts.Add(u"Field");
                m_aTokenTexts.Add(u"(");
                CWStringArray aArgs;
                aArgs.Split(strInner, u",", false, ESplitEmpty::Keep);
                // A trailing comma adds no argument: "[Size,]" reads like "[Size]".
                if (aArgs.GetCount() > 0 && aArgs[aArgs.GetCount() - 1].IsEmpty())
                    aArgs.RemoveAt(aArgs.GetCount() - 1);
                for (int n = 0; n < aArgs.GetCount(); ++n) {
                    if (n > 0)
                        m_aTokenTexts.Add(u",");
                    CWString strArg = aArgs[n];
                    strArg.TrimLeft();
                    m_aTokenTexts.Add(strArg);
                }
                m_aTokenTexts.Add(u")");
                continue;
            }
        }
        // The search starts anew at each character, so a name is also found right behind other
        // text: "xLeft(" gives the text "x" and a call of Left. Names match in any case.
        int nNameEnd = i;
        while (nNameEnd < nLength && nNameEnd - i <= kLongestFunctionName && p[nNameEnd] != u'(')
            ++nNameEnd;
        if (nNameEnd > i && nNameEnd < nLength && p[nNameEnd] == u'(') {
            if (const auto* pNode = m_mapFunctions.Find(CWString(p + i, nNameEnd - i))) {
                flush();
                m_aTokenTexts.Add(kFunctionNames[pNode->m_value]);
                m_aTokenTexts.Add(u"(");
                i = nNameEnd + 1;
                if (++m_nNesting > kMaxExpressionDepth) {
                    m_bTooDeep = true;
                    return;
                }
                // A function nested in Math follows the normal comma and parenthesis rules, so the
                // Math depth is switched off for its arguments and restored afterwards.
                const int nSavedMathDepth = m_nMathDepth;
                m_nMathDepth = pNode->m_value == eFunctionMath ? nDepth + 1 : -1;
                Tokenize(strText, nDepth + 1);
                m_nMathDepth = nSavedMathDepth;
                --m_nNesting;
                if (m_bTooDeep)
                    return;
                continue;
            }
        }
        if (m_nMathDepth >= 0 && p[i] == u'(')
            ++nDepth;
        if (p[i] == u'/') {
            // Doubling the slash lets it survive the Unescape in Compile: "Math(6/2)" is kept as
            // "6//2" and becomes the literal "6/2".
            if (m_nMathDepth >= 0 && i + 1 < nLength && IsDivisionOperand(p[i + 1])) {
                strCurrent += u"//";
                ++i;
                continue;
            }
            // The slash and the character after it are copied together, unexamined. "/," therefore
            // stays a text of two characters that Compile cannot mistake for a separator.
            strCurrent += p[i++];
            if (i < nLength)
                strCurrent += p[i++];
            continue;
        }
        strCurrent += p[i++];
    }
    flush();
    if (nDepth == 0) {
        // Empty arguments of a reference leave empty texts behind. Compile supplies an empty
        // literal for an argument without tokens, so they can go. Only the outermost level does
        // this and empties the text, because every level reads through a pointer into it.
        for (int n = m_aTokenTexts.GetCount() - 1; n >= 0; --n) {
            if (m_aTokenTexts[n].IsEmpty())
                m_aTokenTexts.RemoveAt(n);
        }
        strText.Empty();
    }
}

// ---- Code generator

void CExpression::Compile(bool bInArguments, CDynArray<int>& anLengths)
{
    int nArgStart = m_aProgram.GetCount();
    bool bFirst = true;
    auto closeArgument = [&]() {
        // Gives each argument at least one token and so exactly one value on the stack. "Now()"
        // thus gets one empty argument, and an empty expression evaluates to empty text.
        if (m_aProgram.GetCount() == nArgStart)
            m_aProgram.Add(MakeToken(ExpressionToken::eLiteral));
        anLengths.Add(m_aProgram.GetCount() - nArgStart);
    };
    auto concatenate = [&]() {
        // The first part of an argument stands alone; each further part is joined to what is
        // already there, so an argument ends as a single value.
        if (!bFirst)
            m_aProgram.Add(MakeToken(ExpressionToken::eConcatenate));
        bFirst = false;
    };

    while (m_nCompilePos < m_aTokenTexts.GetCount()) {
        const CWString& strToken = m_aTokenTexts[m_nCompilePos];
        const auto* pFunction = m_nCompilePos + 1 < m_aTokenTexts.GetCount() && m_aTokenTexts[m_nCompilePos + 1] == u"("
                                    ? m_mapFunctions.Find(strToken)
                                    : nullptr;
        if (pFunction) {
            // Skips the name and its "("; the nested call consumes the rest up to and including
            // the ")".
            m_nCompilePos += 2;
            if (++m_nNesting > kMaxExpressionDepth) {
                m_bTooDeep = true;
                return;
            }
            const int nMark = m_aProgram.GetCount();
            CDynArray<int> anArgLengths;
            Compile(true, anArgLengths);
            --m_nNesting;
            if (m_bTooDeep)
                return;
            EmitCall(pFunction->m_value, nMark, anArgLengths);
            concatenate();
            continue;
        }
        if (bInArguments && strToken == u")") {
            ++m_nCompilePos;
            break;
        }
        if (bInArguments && strToken == u",") {
            closeArgument();
            ++m_nCompilePos;
            nArgStart = m_aProgram.GetCount();
            bFirst = true;
            continue;
        }
        // Escapes are resolved only now, after the separators have been told apart from text.
        m_aProgram.Add(MakeToken(ExpressionToken::eLiteral, Unescape(strToken)));
        concatenate();
        ++m_nCompilePos;
    }
    closeArgument();
}

void CExpression::EmitCall(int nFunction, int nMark, const CDynArray<int>& anArgLengths)
{
    const int nArgs = anArgLengths.GetCount();
    // Becomes condition, jump-if-false, second argument, jump, third argument, so that just the
    // chosen branch runs and the fields of the other are not read. With one token per argument the
    // jumps sit at 1 and 3: a false condition skips 2 tokens and lands on 4, a true one runs token
    // 2 and then skips token 4. Any other argument count makes an ordinary call.
    if (nFunction == eFunctionIf && nArgs == 3) {
        const int a = anArgLengths[0];
        const int b = anArgLengths[1];
        const int c = anArgLengths[2];
        const int s = m_aProgram.GetCount() - (a + b + c);
        m_aProgram.InsertAt(s + a, MakeJump(ExpressionToken::eJumpIfFalse, b + 1));
        m_aProgram.InsertAt(s + a + 1 + b, MakeJump(ExpressionToken::eJump, c));
        return;
    }
    ExpressionToken call = MakeToken(ExpressionToken::eCall);
    call.nFunction = nFunction;
    call.nArgCount = nArgs;
    // Keeps the leading literal with the call, also as a number. BindFields and the dependency
    // methods rely on this copy to know a field's name without running the program.
    if (m_aProgram.GetCount() > nMark && m_aProgram[nMark].nKind == ExpressionToken::eLiteral) {
        if (nFunction == eFunctionField)
            ReplaceDisplayName(m_aProgram[nMark].strText);
        call.strText = m_aProgram[nMark].strText;
        call.nNumber = ReadExpressionInt(call.strText.View());
    }
    m_aProgram.Add(std::move(call));
}

void CExpression::ReplaceDisplayName(CWString& strName) const
{
    // Local values win over field names, and field names over display names. This is decided while
    // compiling, so a local value that shares a field's display name has to be set before
    // SetExpression.
    if (!m_pDatabase || (m_pLocalValues && m_pLocalValues->Contains(strName)))
        return;
    CScopedLock lock(m_pDatabase->GetLock());
    const CFieldArray* pFields = m_pDatabase->GetFieldArray();
    if (!pFields || pFields->FindField(strName))
        return;
    if (const CLibraryField* pField = pFields->FindFieldByDisplayName(strName))
        strName = pField->m_strName;
}

// ---- Evaluation

void CExpression::Evaluate(CWString& strResult, CMediaFile* pFile, const SMediaInfoEntry* pEntry)
{
    if (m_bTooDeep) {
        strResult = u"Expression Error (Nesting Too Deep)";
        return;
    }
    std::unique_ptr<CScopedLock> pLock;
    // Taken before the run and held to its end; skipped inside EvaluateLocked, whose caller
    // already holds it.
    if (m_bHoldLibraryLock && m_pDatabase && m_nCallerLocked == 0)
        pLock = std::make_unique<CScopedLock>(m_pDatabase->GetLock());

    // A nested run (a calculated field reading itself) must not touch the outer run's stack.
    std::unique_ptr<SEvaluation> pNested;
    if (m_nEvaluating > 0)
        pNested = std::make_unique<SEvaluation>();
    else if (!m_spEvaluation)
        m_spEvaluation = std::make_unique<SEvaluation>();
    SEvaluation& eval = pNested ? *pNested : *m_spEvaluation;
    CRunCounter counter(m_nEvaluating);

    eval.pFile = pFile;
    eval.pEntry = pEntry;
    // A failed run leaves its values on the stack, so each run starts again at zero.
    eval.nTop = 0;
    try {
        Run(eval);
        // A copy, not a share: the slot keeps its buffer for the next run.
        strResult = eval.aStack[eval.nTop - 1].View();
    } catch (const CExpressionException& e) {
        strResult = u"Expression Error (" + e.GetMessage() + u")";
    } catch (...) {
        strResult = u"Expression Error (Unknown)";
    }
}

void CExpression::EvaluateLocked(CWString& strResult, CMediaFile* pFile, const SMediaInfoEntry* pEntry)
{
    // While this count is above zero, Evaluate and EvaluateField take no library lock. The caller
    // must hold it for the whole call.
    CRunCounter counter(m_nCallerLocked);
    Evaluate(strResult, pFile, pEntry);
}

CWString CExpression::Evaluate(CMediaFile* pFile, const SMediaInfoEntry* pEntry)
{
    CWString strResult;
    Evaluate(strResult, pFile, pEntry);
    return strResult;
}

// Each argument and literal takes one slot, and a finished program leaves its result on top.
// Failures are thrown and become text in Evaluate.
void CExpression::Run(SEvaluation& eval)
{
    auto& aStack = eval.aStack;
    int& sp = eval.nTop;
    const int nCount = m_aProgram.GetCount();
    for (int i = 0; i < nCount; ++i) {
        const ExpressionToken& token = m_aProgram[i];
        switch (token.nKind) {
        case ExpressionToken::eLiteral:
            if (sp >= kExpressionStackSize)
                throw CExpressionException(u"Stack Overflow");
            // Copied into the slot's own buffer: the slots keep their buffers from record to
            // record, so that values read into them need no allocation.
            aStack[sp++] = token.strText.View();
            break;
        case ExpressionToken::eCall: {
            // The arguments are the topmost slots and the result replaces the first one. For
            // "Left(abc,2)" two values are on the stack, pArgs is slot 0, and the count drops from
            // 2 to 1. This relies on nArgCount being at least 1, which Compile ensures.
            CWString* pArgs = &aStack[sp - token.nArgCount];
            if (token.nFunction == eFunctionField)
                EvaluateField(eval, token, pArgs);
            else
                EvaluateFunction(eval, token, pArgs);
            sp -= token.nArgCount - 1;
            break;
        }
        case ExpressionToken::eConcatenate:
            if (sp < 2)
                throw CExpressionException(u"Concatenate");
            aStack[sp - 2] += aStack[sp - 1];
            --sp;
            break;
        case ExpressionToken::eJump:
            // The loop's own ++i then steps past the last skipped token.
            i += token.nNumber;
            break;
        case ExpressionToken::eJumpIfFalse:
            // The condition is read as a number, so "0", empty text and words without leading
            // digits are all false. The value is popped on both paths.
            if (ReadExpressionInt(aStack[sp - 1].View()) == 0)
                i += token.nNumber;
            --sp;
            break;
        default:
            break;
        }
    }
    if (sp < 1)
        throw CExpressionException(u"Final Stack Corrupt");
}

// Resolves the name from the binding, or else from local values and then the library. pArgs[0]
// holds the name on entry and the value on return, so the name must be used before the slot is
// overwritten.
void CExpression::EvaluateField(SEvaluation& eval, const ExpressionToken& token, CWString* pArgs)
{
    CLibraryField* pField = nullptr;
    bool bLocal = false;
    if (token.bBound) {
        pField = token.pBoundField;
        bLocal = token.bBoundLocal;
    } else if (m_pLocalValues && m_pLocalValues->Contains(pArgs[0])) {
        bLocal = true;
    } else if (m_pDatabase && m_nCallerLocked > 0) {
        pField = m_pDatabase->GetFieldArray()->FindField(pArgs[0]);
    } else if (m_pDatabase) {
        CScopedLock lock(m_pDatabase->GetLock());
        pField = m_pDatabase->GetFieldArray()->FindField(pArgs[0]);
    }

    CWString& strValue = pArgs[0];
    if (bLocal) {
        // A bound call still looks up the value itself, so SetLocalValue between bound runs takes
        // effect.
        const auto* pNode = m_pLocalValues ? m_pLocalValues->Find(token.bBound ? token.strText : strValue) : nullptr;
        strValue = pNode ? pNode->m_value : CWString();
        return;
    }
    if (!pField) {
        // An unknown name shows up in the result in its brackets, as "[Foo]", and is not an error.
        strValue = u"[" + strValue + u"]";
        return;
    }

    CFieldNestingGuard guard;
    // The whole number goes to the record, but its low byte alone selects the kind tested below:
    // mode 258 has kind 2.
    const int nMode = token.nArgCount >= 2 ? ReadExpressionInt(pArgs[1].View()) : kValueDisplay;
    // A record writes its value over the slot (which holds the field's name), reusing its buffer.
    if (!eval.pFile) {
        // Without a record the value is empty, and the replacements for empty values below still
        // apply.
        strValue.Empty();
    } else if (m_nCallerLocked > 0) {
        eval.pFile->GetFieldValue(pField, &strValue, nullptr, nMode);
    } else {
        CScopedLock lock(eval.pFile->GetDatabase()->GetLock());
        eval.pFile->GetFieldValue(pField, &strValue, nullptr, nMode);
    }
    const int nKind = nMode & 0xFF;
    // Except for display reads, a timestamp given in Unix seconds is turned into the numeric value
    // of CDateTime. Zero or text without leading digits is left as it is.
    if (nKind != kValueDisplay && pField->m_nDataType == TypeTimestamp) {
        const int64_t nSeconds = ReadLeadingInt64(strValue);
        if (nSeconds != 0)
            strValue.SetDouble(CDateTime::FromUnixTime(nSeconds).GetValue(), -1);
    }
    // The empty text comes first; if that is empty too, the unknown text gets its turn. Stored
    // reads keep their empty value.
    if (m_bUseEmptyText && strValue.IsEmpty() && nKind != kValueStored)
        strValue = Translate(pField->m_strEmptyText);
    if (m_bUnknownForEmpty && strValue.IsEmpty() && nKind != kValueStored)
        strValue = pField->GetUnknownValueText(true);
    // Runs last so that the empty and unknown texts are covered as well: "AC/DC" becomes "AC_DC".
    // Local values and unknown names have returned earlier and keep their separators.
    if (m_bPathSafeValues) {
        strValue.ReplaceChar(u'\\', u'_');
        strValue.ReplaceChar(u'/', u'_');
    }
}

// ---- Binding, local values, dependencies

void CExpression::BindFields()
{
    CFieldArray* pFields = nullptr;
    std::unique_ptr<CScopedLock> pLock;
    if (m_pDatabase) {
        pLock = std::make_unique<CScopedLock>(m_pDatabase->GetLock());
        pFields = m_pDatabase->GetFieldArray();
    }
    for (ExpressionToken& token : m_aProgram) {
        token.bBound = true;
        token.pBoundField = nullptr;
        token.bBoundLocal = false;
        if (token.nKind != ExpressionToken::eCall || token.nFunction != eFunctionField)
            continue;
        if (m_pLocalValues && m_pLocalValues->Contains(token.strText))
            token.bBoundLocal = true;
        else if (pFields && token.strText.IsNotEmpty())
            token.pBoundField = pFields->FindField(token.strText);
    }
}

void CExpression::UnbindFields()
{
    for (ExpressionToken& token : m_aProgram) {
        token.bBound = false;
        token.pBoundField = nullptr;
        token.bBoundLocal = false;
    }
}

bool CExpression::SetLocalValue(const CWString& strName, const CWString& strValue)
{
    if (!m_pLocalValues)
        m_pLocalValues = std::make_unique<CStringToStringMapNoCase>();
    m_pLocalValues->SetValue(strName, strValue);
    return true;
}

// Binds to find out which calls are local and unbinds at the end, so a binding made by the caller
// is lost.
void CExpression::GetLocalNames(CWStringArray& aNames)
{
    BindFields();
    for (const ExpressionToken& token : m_aProgram) {
        if (token.nKind == ExpressionToken::eCall && token.bBoundLocal)
            aNames.Add(token.strText);
    }
    UnbindFields();
}

namespace {

// The calls that read the record's file path.
bool IsFilePathFunction(int nFunction)
{
    // MayReadFilename and GetReferencedFields share this list, so a function added here is covered
    // by both.
    switch (nFunction) {
    case eFunctionFilePath:
    case eFunctionFileName:
    case eFunctionFileVolume:
    case eFunctionIsMissing:
    case eFunctionIsRemovable:
        return true;
    default:
        return false;
    }
}

} // namespace

// Leans towards true, since a wrong false would hide a read. A calculated field that reaches
// itself ends the recursion at depth 9 with true.
bool CExpression::MayReadFilename(int nDepth) const
{
    // Calculated fields built on calculated fields this deep are taken to read anything.
    constexpr int kMaxDepth = 8;
    if (nDepth > kMaxDepth)
        return true;
    CFieldArray* pFields = m_pDatabase ? m_pDatabase->GetFieldArray() : nullptr;
    for (const ExpressionToken& token : m_aProgram) {
        if (token.nKind != ExpressionToken::eCall)
            continue;
        switch (token.nFunction) {
        case eFunctionField: {
            // No leading literal was kept, so the name is known only at run time and could be any
            // field.
            if (token.strText.IsEmpty())
                return true;
            // A local value hides a library field of the same name, and unknown names read nothing
            // from the record; both go on to the next token.
            if (m_pLocalValues && m_pLocalValues->Contains(token.strText))
                break;
            CLibraryField* pField = pFields ? pFields->FindField(token.strText) : nullptr;
            if (!pField)
                break;
            if (pField->m_strName.CompareNoCase(kFieldFilename) == 0)
                return true;
            const CExpression* pCalculated = pField->m_bCalculated ? pField->GetExpression() : nullptr;
            if (pCalculated && pCalculated->MayReadFilename(nDepth + 1))
                return true;
            break;
        }
        case eFunctionCustomData:
        case eFunctionTrackNumber:
        case eFunctionTag:
            return true;
        default:
            if (IsFilePathFunction(token.nFunction))
                return true;
            break;
        }
    }
    return false;
}

// A calculated field contributes its own name, not the fields it is built on. Local and unresolved
// names add nothing. Like GetLocalNames, this ends by dropping any binding.
void CExpression::GetReferencedFields(CWStringArray& aNames)
{
    static constexpr const char16_t* kFileNameFields[] = {kFieldFilename, kFieldVolumeName};
    static constexpr const char16_t* kAlbumFields[] = {kFieldFilename,    kFieldMediaType, kFieldAlbum,
                                                       kFieldTrackNumber, kFieldDuration,  kFieldArtist};
    BindFields();
    for (const ExpressionToken& token : m_aProgram) {
        if (token.nKind != ExpressionToken::eCall)
            continue;
        switch (token.nFunction) {
        case eFunctionField:
            if (token.pBoundField)
                aNames.Add(token.pBoundField->m_strName);
            break;
        case eFunctionAlbumArtist:
        case eFunctionAlbumType:
            for (const char16_t* pszName : kAlbumFields)
                aNames.Add(pszName);
            break;
        default:
            if (IsFilePathFunction(token.nFunction))
                for (const char16_t* pszName : kFileNameFields)
                    aNames.Add(pszName);
            break;
        }
    }
    UnbindFields();
}
