#pragma once
// The search language. A search text is terms joined by "and", "or" and parentheses, each
// term naming fields, playlists or a formula and a list of values; "~" words are modifiers
// (SearchModifiers.h). CZNSearchHelper compiles one text into a postfix program of terms and
// runs it over a source list (or the whole library) into a result list.
// Thread: a helper and its terms belong to one thread at a time; the fast pass holds the
// database lock for the whole pass, playlist terms build their lists through the locking
// accessors so that nested smartlists can run, and formula terms hold the lock a batch of
// records at a time. Long runs poll the library's cancel flag of the calling thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/DynArray.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/Forward.h"
#include "library/search/SearchModifiers.h"
#include "system/Forward.h"

// The context of a search and the IDs of the playlists being evaluated around it: a
// smartlist whose search names itself, directly or through others, is skipped.
struct CPlaylistChain {
    // The working list while results are computed, else null (the whole library).
    const CMediaInfoArray* m_pContext = nullptr;
    // The library's files of m_nLibraryMask in key order, as the outermost search listed them
    // while it runs, else null: the smartlists inside it search that list rather than listing
    // a large library again at every level.
    const CMediaInfoArray* m_pLibrary = nullptr;
    uint32_t m_nLibraryMask = 0;
    CDynArray<int> m_anPlaylistIDs;

    bool Contains(int nID) const;
};

// Term flags.
inline constexpr uint32_t kTermInitialFlags = 0xFFFFF800;
inline constexpr uint32_t kTermNegated = 0x1;
inline constexpr uint32_t kTermAllValues = 0x2;
inline constexpr uint32_t kTermPlaylistByName = 0x100;
inline constexpr uint32_t kTermPlaylistByID = 0x200;
inline constexpr uint32_t kTermFileKey = 0x400;

// Item flags of a value.
inline constexpr int kValueOpenBracket = 0x1;
inline constexpr int kValueCloseBracket = 0x2;
inline constexpr int kValueLetterRange = 0x4;

// Comparison types of a value.
enum ESearchComparison : int {
    eCompareBare = 0,
    eCompareEqual = 1,
    eCompareRange = 2,
    eCompareGreater = 3,
    eCompareGreaterOrEqual = 4,
    eCompareLess = 5,
    eCompareLessOrEqual = 6,
    eCompareText = 7,
};

class CSearchValue {
public:
    // Parses the value (lower-cased, preprocessed, typed) and prepares its matcher.
    CSearchValue(const CWString& strText, int nItemFlags, double dReferenceTime, CStringHelper* pHelper);
    ~CSearchValue();
    CSearchValue(const CSearchValue&) = delete;
    CSearchValue& operator=(const CSearchValue&) = delete;

    // The text rules: letter range, else anchored or contained, ignoring case.
    bool MatchText(std::u16string_view svText) const;
    bool MatchNumber(double dNumber) const;
    // MatchText over text given as ASCII bytes, read in place: 1 or 0, or -1 when only the
    // string service can tell (a letter range, a value beyond ASCII, no service).
    int MatchAscii(std::string_view svText) const;

    CWString m_strText;
    CWString m_strLower;
    int m_nItemFlags;
    double m_dReferenceTime;
    int m_nMatchOptions;
    std::unique_ptr<CStringMatcher> m_spMatcher;
    int m_nComparison = eCompareBare;
    double m_dLow = 0.0;
    double m_dHigh = 0.0;
    CWString m_strOperand;
    CWString m_strHighOperand;
    CStringHelper* m_pStringHelper;
    bool m_bAsciiNeedle = false;

private:
    // Preprocesses the lower-case text and sets the comparison type and numbers.
    void Parse();
};

class CSearchTerm {
public:
    CSearchTerm(HVDB* pDatabase, CPlaylistChain* pChain);
    ~CSearchTerm();
    CSearchTerm(const CSearchTerm&) = delete;
    CSearchTerm& operator=(const CSearchTerm&) = delete;

    // Parses one term token: sign, playlist/key prefixes, field prefix, formula, values;
    // playlist terms select their playlists now.
    void Parse(const CWString& strToken);
    // The result-when-matched or the result-when-not-matched (1 match, 0 no match). Match
    // takes the library lock for each value it reads; MatchLocked runs under the caller's.
    int Match(CMediaFile* pFile);
    int MatchLocked(CMediaFile* pFile);

    bool IsPlaylistTerm() const { return (m_nFlags & (kTermPlaylistByName | kTermPlaylistByID)) != 0; }
    bool IsSlow() const { return IsPlaylistTerm() || !m_apFormulaColumns.empty(); }
    // A playlist term builds its file list now (once; without the lock held, so smartlists can
    // run their searches), after which matching reads no values.
    void PreparePlaylistFiles();
    // A pass over records with the lock held kept from begin to end: within it each distinct
    // stored value of a field is tested once. Values may change between passes, so each
    // begins afresh.
    void BeginLockedPass();
    void EndLockedPass();
    // Whether MatchColumnsLocked serves the term: fields and a value, no formula or playlist.
    bool CanMatchColumns() const;
    // MatchLocked of every record at once (null ones are skipped), under the caller's lock:
    // each field's column is read for all records, on several cores for a long list, text
    // compared in place where it can be; the few values that need more than their stored
    // text are matched record by record afterwards.
    void MatchColumnsLocked(const std::vector<CMediaFile*>& aFiles, std::vector<uint8_t>& aResults);

    CWString m_strText;
    uint32_t m_nFlags = kTermInitialFlags;
    CDynArray<CLibraryField*> m_apFields;
    std::vector<std::unique_ptr<CFileColumn>> m_apFormulaColumns;
    CPlaylistChain* m_pChain;
    CDynArray<int> m_anPlaylistIDs;
    std::vector<std::unique_ptr<CPlaylistChain>> m_apPlaylistChains;
    std::vector<std::unique_ptr<CSearchValue>> m_apValues;
    std::unique_ptr<CMediaInfoArray> m_spPlaylistFiles;
    double m_dReferenceTime = 0.0;
    CWString m_strScratch;
    CWStringArray m_aScratch;
    HVDB* m_pDatabase;
    CStringHelper* m_pStringHelper;
    int m_bNumericValues = 0;
    int m_nResultNotMatched = 0;
    int m_nMatchTarget = 1;
    int m_nResultMatched = 1;

private:
    void AddFormulaColumn(const CWString& strExpression);
    void ParseValues(bool bLetterRanges);
    void SelectPlaylists();
    void BuildPlaylistFiles();
    using FReadValue = void (CSearchTerm::*)(CMediaFile*, CLibraryField*, CWString*, double*);
    using FMatchField = bool (CSearchTerm::*)(CMediaFile*, int);
    void ReadValue(CMediaFile* pFile, CLibraryField* pField, CWString* pText, double* pNumber);
    void ReadValueLocked(CMediaFile* pFile, CLibraryField* pField, CWString* pText, double* pNumber);
    // The term's field nField against the file. Within a locked pass, MatchFieldLocked tests
    // each distinct stored value of the field once.
    bool MatchField(CMediaFile* pFile, int nField);
    bool MatchFieldLocked(CMediaFile* pFile, int nField);
    // The one body of both: the value comes through pfnRead.
    bool MatchFieldWith(CMediaFile* pFile, CLibraryField* pField, FReadValue pfnRead);
    // The one body of Match and MatchLocked: the fields through pfnMatchField, then the
    // formulas and playlists.
    int MatchWith(CMediaFile* pFile, FMatchField pfnMatchField);
    bool IsMatched(CMediaFile* pFile, FMatchField pfnMatchField);
    bool MatchAnyText(std::u16string_view svText) const;
    bool MatchAnyNumber(double dNumber) const;
    // Any value matches an element; with "+" every value matches some element.
    bool MatchList(const CWStringArray& aElements) const;
    // The same over the elements of a ";"-separated text.
    bool MatchListText(std::u16string_view svText) const;

    struct SLockedPassResults;
    std::unique_ptr<SLockedPassResults> m_spPassResults;
    struct SColumn;
    struct SColumnWork;
    // One field's match of one record in a column pass: 1 or 0, or -1 when the record must
    // be matched whole on the caller's thread. Safe on worker threads: they read loaded stores
    // and the string service only. MatchColumnRow reads the record's row of the column and
    // keeps what a shared value gave in the worker's memo; MatchColumnEntry matches the
    // record's value blob.
    int MatchColumnRow(const SColumn& column, CMediaFile* pFile, int nRow, SColumnWork& work) const;
    int MatchColumnEntry(const SColumn& column, CMediaFile* pFile, const uint8_t* pBlob, CWString& strScratch) const;
    int MatchColumnNumber(const SColumn& column, double dNumber) const;
    int MatchAsciiBlob(const SColumn& column, std::string_view svBytes) const;
    // A long list of exact ASCII values ("[a],[b],...", as a pane's selection gives) is
    // matched by one look-up of the lower-cased text instead of a walk over every value.
    void PrepareExactValues();
    std::unique_ptr<std::unordered_set<std::string>> m_spExactValues;
};

// Program operations.
enum ESearchOperation : int {
    eSearchPushTerm = 0,
    eSearchAnd = 1,
    eSearchOr = 2,
};

struct SSearchProgramEntry {
    int m_nOperation = eSearchPushTerm;
    std::unique_ptr<CSearchTerm> m_spTerm;
};

class CZNSearchHelper {
public:
    // Copies the chain's IDs (when given), then SetSearch.
    CZNSearchHelper(HVDB* pDatabase, const CWString& strSearch, const CPlaylistChain* pChain = nullptr,
                    int nFileSourceMask = 1);
    ~CZNSearchHelper();
    CZNSearchHelper(const CZNSearchHelper&) = delete;
    CZNSearchHelper& operator=(const CZNSearchHelper&) = delete;

    // Stores the mask, splits the text into tokens and marks the helper dirty.
    void SetSearch(const CWString& strText, int nFileSourceMask);
    // Nothing unless dirty.
    void Compile();
    // Searches the source, or without one the library's files of the mask in key order (so
    // that equal files sort alike from one load to the next).
    void GetResults(const CMediaInfoArray* pSource, CMediaInfoArray* pResult, bool bClearResult);
    // The tokens of SetSearch joined back into canonical text.
    CWString GetSearchText() const;
    void GetLetterRanges(const CWString& strFieldName, CWStringArray& aOut);

    static void EscapeSearchText(CWString& strText);
    static void UnescapeSearchText(CWString& strText);

    const CWStringArray& GetTokens() const { return m_aTokens; }
    CWStringArray& GetTokens() { return m_aTokens; }
    const CSearchModifierList& GetModifiers() const { return m_modifiers; }
    const std::vector<SSearchProgramEntry>& GetProgram() const { return m_aProgram; }
    CPlaylistChain& GetChain() { return m_chain; }
    int GetFileSourceMask() const { return m_nFileSourceMask; }
    bool IsEmpty() const { return m_bEmpty != 0; }
    HVDB* GetDatabase() const { return m_pDatabase; }
    CMediaInfoArray& GetResultList() { return m_results; }

private:
    CMediaInfoArray m_results;
    CSearchModifierList m_modifiers;
    std::vector<SSearchProgramEntry> m_aProgram;
    CWStringArray m_aTokens;
    int m_nFileSourceMask = 1;
    int m_bEmpty = 1;
    CPlaylistChain m_chain;
    HVDB* m_pDatabase;
    int m_bDirty = 1;
};

// ---- Entry points
// Runs the searches (the global filter first when asked, merged where no modifier or
// smartlist forbids it) and returns the number of files in the result. A given source with
// no entry returns 0 and leaves the result as it was.
int GetSearchResultsForArray(HVDB* pDatabase, const CWStringArray* pSearches, CMediaInfoArray* pResult,
                             bool bUseGlobalFilter, const CMediaInfoArray* pSource, bool bClearResult,
                             int nFileSourceMask, CPlaylistChain* pChain);
int GetSearchResults(HVDB* pDatabase, const CWString& strSearch, CMediaInfoArray* pResult, bool bUseGlobalFilter,
                     const CMediaInfoArray* pSource, bool bClearResult, int nFileSourceMask, CPlaylistChain* pChain);
void MergeSearches(CWStringArray& aSearches, HVDB* pDatabase);
CWString JoinSearchesWithOr(CWString strA, CWString strB, bool bOrJoin);

// ---- Text pieces shared with the modifiers and the text utilities
// True when the unit at nIndex is escaped: "/" before it and no "/" before that.
bool IsSearchCharEscaped(std::u16string_view svText, int nIndex);
// Splits a text into tokens (blanks, "(" and ")" outside quotes, brackets and braces).
void TokenizeSearchText(const CWString& strText, CWStringArray& aTokens);
// The value list of a term: values with their item flags (bracket bits), unescaped.
void SplitSearchValues(const CWString& strText, CWStringArray& aValues, CDynArray<int>* panItemFlags,
                       char16_t chSeparator = u',');
// The file-source mask of a "~d" token.
int ParseFileSourceMask(const CWString& strToken);
