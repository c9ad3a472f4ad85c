#pragma once
// CWString: the program's reference-counted UTF-16 string.
// The object is one pointer to the characters; a header {reference count, length,
// capacity} sits in front of them. Copies share the buffer until one of them writes
// (copy on write); the count is atomic, so copies may live on different threads.
// Lengths, indexes and counts are in UTF-16 units. A null text reads as empty.
// Every position and count is clamped to the text.
//
// Rulings:
// - ECase replaces every bare case flag (RemoveValue, ReplaceMulti, CompareEnd, StartsWith,
//   FindDelimited, ExtractDelimited).
// - ReplaceMulti: a maximum count <= 0 means unlimited; an empty or null search text, or a
//   pair count < 1, does nothing; one left-to-right pass, the earliest match wins, ties go to
//   the first search text.
// - Counted tokens come in two forms: remove (ETokenRead, default) and cursor (in/out
//   position, default); a malformed token gives the default and leaves the cursor at it.
//   ReadCountedInt gives the default for a missing or empty token.
// - FindNoCase: the member (needle, start) and the free (pattern, text, start, bAfter).
// - ExtractDelimited merges both readings: (open, close, case, to-end, start).
// - EnsureTrailingBackslash takes the separator: empty stays empty; a text of only separators
//   keeps min(length, 2) of them; otherwise trailing separators become exactly one.
// - SetDouble with decimals >= 0 writes exactly that many decimals, except that a whole
//   number never gets a decimal point.
// Thread: one object is not shared for writing; copies of one string may be used anywhere.

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "core/StringFormatter.h"

enum class ECase { Sensitive, Insensitive };
// The remove flag of the counted-token readers (an enum, so it never meets the cursor form's int).
enum class ETokenRead { Peek, Remove };

// A [start, end) range of units; nStart is -1 when nothing was found.
struct SRange {
    int m_nStart = -1;
    int m_nEnd = -1;
    bool IsFound() const { return m_nStart >= 0; }
};

class CWString {
public:
    CWString();
    CWString(const char16_t* psz);
    CWString(const char16_t* pch, int nLength);
    CWString(std::u16string_view sv);
    explicit CWString(char16_t ch);
    CWString(const CWString& other);
    CWString(CWString&& other) noexcept;
    ~CWString();

    CWString& operator=(const CWString& other);
    CWString& operator=(CWString&& other) noexcept;
    CWString& operator=(const char16_t* psz);
    CWString& operator=(std::u16string_view sv);

    // Standard UTF-8 at the boundaries (file system, libraries, display): a surrogate pair is
    // one 4-byte sequence; a lone surrogate or a bad sequence becomes U+FFFD.
    static CWString FromUtf8(std::string_view sv);
    std::string ToUtf8() const;
    // The program's own per-unit UTF-8 (see Utf8.h): bad bytes keep their number.
    void SetFromUtf8(const char* pBytes, int nBytes = -1);
    // An owned per-unit UTF-8 copy; its size() is the byte length.
    std::string ToUtf8Buffer() const;
    // "ANSI" (Windows-1252, see Encoding.h): a named constructor, so that a narrow literal is
    // never taken for UTF-8 by accident.
    static CWString FromAnsi(std::string_view svAnsi);
    // A new terminated ANSI copy, nullptr when it cannot be converted.
    std::unique_ptr<char[]> ToAnsiBuffer() const;

    // ---- State and access (the readers are inline: every text operation goes through them)
    int GetLength() const { return Header()->m_nLength; }
    bool IsEmpty() const { return GetLength() == 0; }
    bool IsNotEmpty() const { return GetLength() != 0; }
    void Empty();
    const char16_t* GetString() const { return m_psz; }
    std::u16string_view View() const { return std::u16string_view(m_psz, static_cast<size_t>(GetLength())); }
    operator std::u16string_view() const { return View(); }
    char16_t operator[](int nIndex) const;
    char16_t GetAt(int nIndex) const;
    void SetAt(int nIndex, char16_t ch);

    // Writable characters with room for at least nMinLength units (and the terminator);
    // ReleaseBuffer sets the length (-1: up to the first zero unit).
    char16_t* GetBuffer(int nMinLength = -1);
    void ReleaseBuffer(int nNewLength = -1);
    // A new[] copy with the terminator.
    std::unique_ptr<char16_t[]> DuplicateNew() const;

    // The buffer as a raw pointer to its units, for handles that travel as char16_t*
    // (BSTR): DetachUnits hands the buffer out with its reference and leaves the string
    // empty; AdoptUnits takes such a pointer back. The length stays in the buffer's header,
    // so embedded zeros survive. Only pointers from DetachUnits may be given back.
    [[nodiscard]] char16_t* DetachUnits();
    [[nodiscard]] static CWString AdoptUnits(char16_t* pUnits);
    // The length of a detached buffer.
    static int UnitsLength(const char16_t* pUnits);

    // ---- Comparison
    // Ordinal: -1, 0 or 1. A null text compares as empty.
    int Compare(std::u16string_view sv) const;
    int Compare(const char16_t* psz) const;
    // Per UTF-16 unit, lower-cased (ICU, ASCII fast path): -1, 0 or 1.
    int CompareNoCase(std::u16string_view sv) const;
    int CompareNoCase(const char16_t* psz) const;
    // 0 when the text ends with the suffix, -1 when it is shorter than the suffix, else 1.
    int CompareEnd(std::u16string_view svSuffix, ECase eCase) const;
    // True when the text begins with the prefix; an empty prefix never matches.
    bool StartsWith(std::u16string_view svPrefix, ECase eCase) const;

    // ---- Search (-1 when absent)
    int Find(std::u16string_view svNeedle, int nStart = 0) const;
    int Find(char16_t ch, int nStart = 0) const;
    int FindNoCase(std::u16string_view svNeedle, int nStart = 0) const;
    int ReverseFind(char16_t ch) const;
    // The next range from nStart that opens with svOpen and closes with svClose; with
    // bIncludeMarkers the range covers the markers; with bNesting each further opener inside
    // needs its own closer first.
    SRange FindDelimited(int nStart, std::u16string_view svOpen, std::u16string_view svClose, ECase eCase,
                         bool bIncludeMarkers, bool bNesting) const;
    // The text between the first opener (at or after nStart) and the next closer, markers
    // excluded; bToEnd gives the rest when no closer follows; empty without the opener.
    CWString ExtractDelimited(std::u16string_view svOpen, std::u16string_view svClose, ECase eCase = ECase::Sensitive,
                              bool bToEnd = false, int nStart = 0) const;
    // The text after the last unit that belongs to the set (the whole text when none does).
    CWString AfterLastOfSet(std::u16string_view svSet) const;
    // The text before the first unit that belongs to the set.
    CWString SpanExcluding(std::u16string_view svSet) const;

    // ---- Substrings
    CWString Left(int nCount) const;
    CWString Right(int nCount) const;
    CWString Mid(int nIndex, int nCount) const;
    CWString MidFrom(int nIndex) const;

    // ---- Edits in place
    void MakeUpper();
    void MakeLower();
    // Returns the number removed.
    int Remove(char16_t ch);
    // Removes the [start, end) ranges in one pass; ranges may come in any order and overlap.
    void RemoveRanges(const int* pnStarts, const int* pnEnds, int nCount);
    // Removes runs from an opener to the next closer, markers included; returns the count.
    int RemoveDelimited(std::u16string_view svOpen, std::u16string_view svClose, bool bAll);
    // Removes everything through the first ch; false (unchanged) when absent.
    bool DeleteThroughChar(char16_t ch);
    // Cut at the first / last ch; false (unchanged) when absent.
    bool TruncateAtChar(char16_t ch);
    bool TruncateAtLastChar(char16_t ch);

    // ---- Replacement
    // Every occurrence, case-sensitive; returns the count. An empty search text does nothing.
    int Replace(std::u16string_view svWhat, std::u16string_view svBy);
    int ReplaceChar(char16_t chOld, char16_t chNew);
    // The first occurrence at or after nStart; false when none.
    bool ReplaceFirstFrom(int nStart, std::u16string_view svSearch, std::u16string_view svReplacement);
    // Replaces [nStart, nEnd); false and unchanged for an empty or invalid range.
    bool ReplaceRange(int nStart, int nEnd, std::u16string_view svReplacement);
    // Several search texts in one left-to-right pass (see the rulings above). A null
    // apszReplace replaces by nothing; with bKeepMatch the match stays, wrapped in
    // prefix and suffix. Returns the number of matches handled.
    int ReplaceMulti(const char16_t* const* apszSearch, const char16_t* const* apszReplace, int nPairs, ECase eCase,
                     int nMaxCount = 0, bool bKeepMatch = false, const char16_t* pszPrefix = nullptr,
                     const char16_t* pszSuffix = nullptr);

    // ---- Trimming (white space: Unicode spaces and the ASCII controls \t \n \v \f \r)
    void Trim();
    void TrimLeft();
    void TrimRight();
    void TrimChar(char16_t ch);
    void TrimSet(std::u16string_view svSet);
    void TrimLeftSet(std::u16string_view svSet);
    void TrimRightSet(std::u16string_view svSet);
    void EnsureTrailingBackslash(char16_t chSeparator = u'\\');

    // ---- Formatting (the program's own printf engine, see StringFormatter.h)
    template <typename... TArgs>
    void Format(const char16_t* pszFormat, const TArgs&... args);
    template <typename... TArgs>
    void AppendFormat(const char16_t* pszFormat, const TArgs&... args);
    template <typename... TArgs>
    static CWString FormatNew(const char16_t* pszFormat, const TArgs&... args);
    void AppendFormatArgs(const char16_t* pszFormat, const SFormatArg* pArgs, int nArgs);

    // ---- Numbers ("C" conventions whatever the locale)
    void SetInt(int nValue);
    // Plain notation, never an exponent; decimals -1: as many as needed, at most 16.
    void SetDouble(double dValue, int nDecimals = -1);

    // ---- Appending
    CWString& Append(const char16_t* pch, int nLength);
    CWString& operator+=(const CWString& other);
    CWString& operator+=(const char16_t* psz);
    CWString& operator+=(std::u16string_view sv);
    CWString& operator+=(char16_t ch);

    // ---- Counted tokens: "(" + decimal length in units + ":" + text + ")"
    void AppendCountedToken(std::u16string_view svToken);
    void AppendCountedInt(int nValue);
    // True when the text at nPos has "(", at least one digit, then ":".
    bool StartsWithCountedToken(int nPos = 0) const;
    // Remove form: the token at the start (the default when there is none); removed on request.
    CWString ReadCountedToken(ETokenRead eRead, const CWString& strDefault = CWString());
    int ReadCountedInt(ETokenRead eRead, int nDefault = 0);
    // Cursor form: reads at nPos and advances past the token; a malformed token gives the
    // default and leaves nPos where it starts.
    CWString ReadCountedToken(int& nPos, const CWString& strDefault = CWString()) const;
    int ReadCountedInt(int& nPos, int nDefault = 0) const;

    friend bool operator==(const CWString& a, const CWString& b) { return a.m_psz == b.m_psz || a.View() == b.View(); }
    friend bool operator==(const CWString& a, const char16_t* b)
    {
        return a.View() == std::u16string_view(b ? b : u"");
    }
    friend bool operator<(const CWString& a, const CWString& b);

private:
    struct SHeader {
        std::atomic<int> m_nRefs;
        int m_nLength;
        int m_nCapacity; // units, the terminator not counted
    };
    SHeader* Header() const { return reinterpret_cast<SHeader*>(m_psz) - 1; }
    bool IsShared() const;
    // Makes the buffer unique with room for nCapacity units; keeps the text up to nKeep units.
    void Reallocate(int nCapacity, int nKeep);
    void MakeUniqueForWrite(int nMinCapacity);
    void SetLengthUnique(int nLength);
    void Release();
    void Assign(const char16_t* pch, int nLength);

    char16_t* m_psz;
};

CWString operator+(const CWString& a, const CWString& b);
CWString operator+(const CWString& a, const char16_t* b);
CWString operator+(const char16_t* a, const CWString& b);
CWString operator+(const CWString& a, char16_t b);

// Prints the text as UTF-8 (GoogleTest finds it, so failures show text rather than bytes).
void PrintTo(const CWString& str, std::ostream* pStream);

// Index of the first no-case occurrence of the pattern at or after nStart, -1 when none;
// with bAfter the index behind the match.
int FindNoCase(std::u16string_view svPattern, std::u16string_view svText, int nStart = 0, bool bAfter = false);

// The free form of the member: the text with its trailing separators made exactly one.
CWString EnsureTrailingBackslash(const CWString& strText, char16_t chSeparator = u'\\');

template <typename... TArgs>
void CWString::Format(const char16_t* pszFormat, const TArgs&... args)
{
    // Built apart first: an argument may be this string itself.
    CWString strOut;
    strOut.AppendFormat(pszFormat, args...);
    *this = std::move(strOut);
}

template <typename... TArgs>
void CWString::AppendFormat(const char16_t* pszFormat, const TArgs&... args)
{
    if constexpr (sizeof...(TArgs) == 0) {
        AppendFormatArgs(pszFormat, nullptr, 0);
    } else {
        const SFormatArg aArgs[] = {SFormatArg(args)...};
        AppendFormatArgs(pszFormat, aArgs, static_cast<int>(sizeof...(TArgs)));
    }
}

template <typename... TArgs>
CWString CWString::FormatNew(const char16_t* pszFormat, const TArgs&... args)
{
    CWString strOut;
    strOut.AppendFormat(pszFormat, args...);
    return strOut;
}
