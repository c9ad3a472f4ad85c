#pragma once
// CExpression: a formula over library fields ("[Artist] - If(IsEmpty([Album]), ?, [Album])"),
// compiled once into a token program and evaluated against one record at a time; the result
// is always text, and a failure becomes the text "Expression Error (<message>)".
// Rulings:
// - Evaluation is re-entrant: a calculated field that reads itself runs the same expression
//   inside its own evaluation, so every run has its own stack of 64 values and scratch texts.
//   A program that needs more than 64 values at once fails with "Stack Overflow".
// - Calls nested deeper than kMaxExpressionDepth fail with "Nesting Too Deep" (the tokenizer
//   and code generator recurse per level).
// - The Field nesting guard and Counter() are per thread.
// Thread: one evaluation at a time per object; callers that share one lock around it.

#include <cstdint>
#include <memory>

#include "core/DynArray.h"
#include "core/StringMaps.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"

inline constexpr int kExpressionStackSize = 64;
inline constexpr int kMaxExpressionDepth = 256;

// Function ids, in the order of the function table.
enum EExpressionFunction : int {
    eFunctionField = 0,
    eFunctionIf,
    eFunctionFilePath,
    eFunctionFileName,
    eFunctionFileVolume,
    eFunctionIsMissing,
    eFunctionIsRemovable,
    eFunctionIsEqual,
    eFunctionIsEmpty,
    eFunctionIsRange,
    eFunctionAlbumKey,
    eFunctionAlbumArtist,
    eFunctionAlbumType,
    eFunctionSize,
    eFunctionCustomData,
    eFunctionTrackNumber,
    eFunctionTag,
    eFunctionListItem,
    eFunctionListCount,
    eFunctionListCombine,
    eFunctionFormatNumber,
    eFunctionFormatDate,
    eFunctionFormatBoolean,
    eFunctionFormatDuration,
    eFunctionFormatFileSize,
    eFunctionFormatRange,
    eFunctionPadNumber,
    eFunctionClean,
    eFunctionFixCase,
    eFunctionLength,
    eFunctionLeft,
    eFunctionRight,
    eFunctionMid,
    eFunctionRemoveLeft,
    eFunctionRemoveRight,
    eFunctionCounter,
    eFunctionNow,
    eFunctionReplace,
    eFunctionHexify,
    eFunctionMath,
    eExpressionFunctionCount
};

// The value kinds a "&DataType=[kind]" declaration gives.
enum EExpressionValueKind : int {
    eExpressionKindText = 1,
    eExpressionKindNumber = 2,
    eExpressionKindPath = 5,
    eExpressionKindMonth = 7,
    eExpressionKindList = 8,
};

// The failure raised inside an evaluation; it never leaves Evaluate.
class CExpressionException {
public:
    explicit CExpressionException(const CWString& strMessage) : m_strMessage(strMessage) {}
    const CWString& GetMessage() const { return m_strMessage; }

private:
    CWString m_strMessage;
};

// One entry of the token program.
struct ExpressionToken {
    enum EKind : int { eLiteral = 0, eCall = 1, eConcatenate = 2, eJump = 3, eJumpIfFalse = 4 };

    int nKind = eLiteral;
    int nFunction = -1;
    int nArgCount = 0;
    CWString strText; // literal; a call's literal first argument; a jump's distance
    int nNumber = 0;
    bool bBound = false;
    CLibraryField* pBoundField = nullptr;
    bool bBoundLocal = false;
};

// The names of the 40 functions (as spelled) with their ids.
void BuildExpressionFunctionTable(CStringMapNoCase<int>& map);
// Removes the first "&DataType=[kind]" (any case) from the text and returns its value kind;
// 1 when there is none.
int ParseDataTypeDeclaration(CWString& strText);

class CExpression {
public:
    CExpression(HVDB* pDatabase, const CWString& strText = CWString(), bool bCompileNow = true);
    ~CExpression();
    CExpression(const CExpression&) = delete;
    CExpression& operator=(const CExpression&) = delete;

    HVDB* GetDatabase() const { return m_pDatabase; }
    // The text as set (outer "=" removed, a data-type declaration kept).
    const CWString& GetText() const { return m_strText; }
    int GetValueKind() const { return m_nValueKind; }
    const CDynArray<ExpressionToken>& GetProgram() const { return m_aProgram; }

    // Compiles the text anew; local values and options stay.
    void SetExpression(const CWString& strText);

    // Runs the program for one record (may be null) and the list entry it came from (may be
    // null); never fails: errors become the result text.
    void Evaluate(CWString& strResult, CMediaFile* pFile, const SMediaInfoEntry* pEntry = nullptr);
    CWString Evaluate(CMediaFile* pFile, const SMediaInfoEntry* pEntry = nullptr);
    // Evaluate for a caller that holds the library lock over many records: neither the run nor
    // the fields it reads take the lock again.
    void EvaluateLocked(CWString& strResult, CMediaFile* pFile, const SMediaInfoEntry* pEntry = nullptr);

    // Resolve every Field call once before a batch of evaluations, and forget it afterwards.
    void BindFields();
    void UnbindFields();

    // Names that Field resolves before library fields (case-insensitive). Returns true.
    bool SetLocalValue(const CWString& strName, const CWString& strValue);
    // Appends the names of local values that Field calls read, in program order.
    void GetLocalNames(CWStringArray& aNames);
    // Appends the library fields the value depends on, in program order (names may repeat).
    void GetReferencedFields(CWStringArray& aNames);
    // Whether an evaluation can read the record's "Filename" itself: a field of it, a call that
    // reads the file (its path, tags or data), a field named at run time, or a calculated
    // field built on one. Unlike the dependencies above, album values count as the stored
    // fields they are read from. The caller holds the library lock.
    bool MayReadFilename(int nDepth = 0) const;

    // Writes a value back through the expression: one field reference, or one of the fixed
    // forms of the built-in calculated fields. With bTestOnly, or without a file, only
    // answers whether a write is possible. Non-zero on success.
    int SetValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, SMediaInfoEntry* pEntry);

    // Options; set by the caller after construction.
    bool m_bUseEmptyText = false;    // display reads that come back empty show the field's empty text
    bool m_bPathSafeValues = false;  // every "\" and "/" in a field value becomes "_" (no folder split)
    bool m_bUnknownForEmpty = false; // display reads that come back empty read "Unknown <field>"
    bool m_bHoldLibraryLock = false; // Evaluate takes the library lock itself

private:
    // The state of one run of the program.
    struct SEvaluation;

    // ---- Compiling (Expression.cpp)
    void Tokenize(CWString& strText, int nDepth);
    void Compile(bool bInArguments, CDynArray<int>& anLengths);
    // Appends the call whose arguments start at nMark (If with three arguments becomes jumps).
    void EmitCall(int nFunction, int nMark, const CDynArray<int>& anArgLengths);
    // A Field literal that names no local value or field but a field's display name.
    void ReplaceDisplayName(CWString& strName) const;

    // ---- Evaluating (Expression.cpp)
    void Run(SEvaluation& eval);
    void EvaluateField(SEvaluation& eval, const ExpressionToken& token, CWString* pArgs);

    // ---- The other functions (ExpressionFunctions.cpp): arguments pArgs[0..token.nArgCount-1];
    // the result goes into pArgs[0]. Raises CExpressionException.
    void EvaluateFunction(SEvaluation& eval, const ExpressionToken& token, CWString* pArgs);

    // ---- Writing (ExpressionWrite.cpp)
    int SetFixedFormValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, bool& bMatched);

    HVDB* m_pDatabase;
    CWString m_strText;
    int m_nValueKind = eExpressionKindText;
    CWStringArray m_aTokenTexts;
    int m_nCompilePos = 0;
    std::unique_ptr<CStringToStringMapNoCase> m_pLocalValues;
    CDynArray<ExpressionToken> m_aProgram;
    CStringMapNoCase<int> m_mapFunctions;
    int m_nMathDepth = -1;
    bool m_bTooDeep = false; // the text nests calls deeper than kMaxExpressionDepth
    int m_nTokenPos = 0;     // read position in the text while tokenizing
    int m_nNesting = 0;      // Tokenize / Compile recursion level
    // The run state reused by evaluations that are not nested in another run of this object.
    std::unique_ptr<SEvaluation> m_spEvaluation;
    int m_nEvaluating = 0;   // runs of this object in progress (re-entered by calculated fields)
    int m_nCallerLocked = 0; // runs of EvaluateLocked in progress
};
