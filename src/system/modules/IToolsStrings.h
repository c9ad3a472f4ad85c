#pragma once
// The tools module's string service (reached through GetStringHelper): locale-aware
// comparisons over ICU collation, find modes, number tests and letter ranges.
// Thread: any; the options word is shared by all threads.

#include <memory>
#include <string>
#include <string_view>

// Bits of the options word (index 0) and of a comparison's option argument.
inline constexpr int kStringIgnoreCase = 0x1;       // letters compare without regard to case
inline constexpr int kStringNumbersByValue = 0x4;   // digit runs compare as numbers ("2" < "10")
inline constexpr int kStringIgnoreArticles = 0x100; // a leading "The ", "A " or "An " is skipped
inline constexpr int kStringEmptyLast = 0x400;      // empty texts sort after all others
// The mode for the sort keys of playlist paths.
inline constexpr int kStringPathSortMode = kStringIgnoreCase | kStringNumbersByValue;

// Find modes: either of the two low bits (mode 3, 0x10003) ignores letter case; 0x10000 is
// accepted and changes nothing.
inline constexpr int kFindIgnoreCaseBits = 0x3;

// Value kinds of CompareSortKeys.
enum EStringValueKind : int {
    eValueKindText = 0,   // collated text
    eValueKindNumber = 1, // decimal numbers by value; texts that are no number follow them
};

enum EStringSortDirection : int {
    eSortAscending = 0,
    eSortDescending = 1,
};

// Grouping of FormatRange.
enum EStringRangeMode : int {
    eRangeAuto = 0,    // numbers when the value is a number, else letters
    eRangeLetters = 1, // "A-C"; "#" for an initial that is no letter A-Z
    eRangeNumbers = 2, // "10-19"
};

// Options of a prepared matcher: case is always ignored; 0x10000 anchors the needle at the
// start of the text, 0x20000 at its end (both: the whole text); otherwise it may lie anywhere.
inline constexpr int kMatchAnchorStart = 0x10000;
inline constexpr int kMatchAnchorEnd = 0x20000;

// A needle prepared once for many FindWithMatcher calls.
class CStringMatcher {
public:
    virtual ~CStringMatcher() = default;
};

class CStringHelper {
public:
    static constexpr int c_nInterfaceVersion = 2;
    virtual ~CStringHelper() = default;

    // The options word: index 0 only (other indexes read 0 and ignore writes).
    virtual int GetOptions(int nIndex = 0) const = 0;
    virtual void SetOptions(int nIndex, int nOptions) = 0;

    // <0, 0, >0; only the sign is meaningful. nLength -1 compares the whole texts, else the
    // first nLength units. The article and empty-last bits of the options word apply too.
    virtual int Compare(std::u16string_view strA, std::u16string_view strB, int nLength = -1,
                        int nOption = 1) const = 0;
    // Typed comparison in the order the direction asks; empty texts stay last in both
    // directions when kStringEmptyLast is in effect.
    virtual int CompareSortKeys(std::u16string_view strA, std::u16string_view strB, int nValueKind, int nDirection,
                                int nOption) const = 0;
    // A binary key of the text for CompareSortKeys under the same kind, direction and option:
    // keys compare with memcmp (a shorter key that is a prefix of a longer one first) as the
    // texts compare there, equal exactly when the texts compare equal, so a sort can order by
    // keys made once per value. Keys are only comparable under one options word (see
    // GetSortStamp). False, with strKey empty, when this service cannot key the mode exactly;
    // the caller then compares with CompareSortKeys.
    [[nodiscard]] virtual bool GetSortKey(std::string& strKey, std::u16string_view strText, int nValueKind,
                                          int nDirection, int nOption) const = 0;
    // Names: without regard to case.
    virtual int CompareNames(std::u16string_view strA, std::u16string_view strB, int nLength = -1,
                             int nOption = 1) const = 0;

    // The first position of the needle at or after nStart, or -1; an empty needle is found at nStart.
    virtual int Find(std::u16string_view strText, std::u16string_view strNeedle, int nStart, int nMode) const = 0;

    // A matcher for the needle (given lower-cased) and the options.
    virtual std::unique_ptr<CStringMatcher> CreateMatcher(std::u16string_view svNeedle, int nOptions) const = 0;
    // The position where the needle matches the text under the options, or -1 (an anchored
    // end match reports where the needle starts). The matcher must be one CreateMatcher made
    // for this needle and these options.
    virtual int FindWithMatcher(std::u16string_view svText, std::u16string_view svNeedle,
                                const CStringMatcher* pMatcher, int nOptions) const = 0;

    // Optional blanks around an optional sign and digits with at most one '.'.
    virtual bool IsNumber(std::u16string_view strText) const = 0;
    // Optional blanks around an optional sign and digits only.
    virtual bool IsWholeNumber(std::u16string_view strText) const = 0;

    // Whether the text's initial (after an article, when the options word or nOption has
    // kStringIgnoreArticles; nOption -1 takes the options word) lies in a range "a-c", equals
    // a single letter "a", or, for "#", is no letter.
    virtual bool MatchLetterRange(std::u16string_view strText, std::u16string_view strRange,
                                  int nOption = -1) const = 0;
    // The range label of a value for groups of nSize letters or numbers.
    virtual void FormatRange(std::u16string& strOut, std::u16string_view strValue, int nSize, int nMode) const = 0;

    // Changes whenever the options word changes, so it can enter a sort-cache key.
    virtual int GetSortStamp(int nIndex = 0) const = 0;
};
