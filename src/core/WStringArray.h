#pragma once
// CWStringArray: a growable array of CWString, and the free helpers that work on one.
// Indexes are clamped where noted; ElementAt / GetAt assert on a bad index.
//
// Rulings:
// - RemoveValue and other case choices take ECase (see WString.h).
// - Split's empty handling is ESplitEmpty (Keep, NoItemForEmptyText, DropAll).
// - Join takes (separator, max count or -1, reversed, out cut flag).
// - SaveCounted / SaveToText / Pack are one form: token "1", the count, one token per element;
//   the empty array gives "(1:1)(1:0)". Loading empties the array and fails unless the first
//   token is 1 (and on any damaged token, leaving the array empty).
// Thread: one array is not shared for writing.

#include <vector>

#include "core/WString.h"

enum class ESplitEmpty {
    Keep,               // every piece, also empty ones
    NoItemForEmptyText, // an empty text gives nothing; interior empties stay; no trailing empty piece
    DropAll,            // every empty piece is dropped
};

class CWStringArray {
public:
    int GetCount() const { return static_cast<int>(m_a.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_a.empty(); }

    // Returns the new index.
    int Add(const CWString& str);
    int Add(CWString&& str);
    void Append(const CWStringArray& other);
    // The index is clamped to 0..count.
    void InsertAt(int nIndex, const CWString& str);
    // Removes up to nCount elements from nIndex (clamped) and closes the gap.
    void RemoveAt(int nIndex, int nCount = 1);
    void RemoveAll();

    CWString& ElementAt(int nIndex);
    const CWString& ElementAt(int nIndex) const;
    CWString& operator[](int nIndex) { return ElementAt(nIndex); }
    const CWString& operator[](int nIndex) const { return ElementAt(nIndex); }
    CWString GetAt(int nIndex) const { return ElementAt(nIndex); }
    CWString GetAtOrEmpty(int nIndex) const;
    void SetAt(int nIndex, const CWString& str) { ElementAt(nIndex) = str; }
    // Grows with empty texts, shrinks from the end.
    void SetSize(int nSize);
    void Copy(const CWStringArray& other);

    // Whole-entry test ignoring case.
    bool ContainsNoCase(std::u16string_view sv) const;
    // The last element (empty for an empty array) and the others joined with the separator.
    CWString GetLastOrEmpty() const;
    CWString JoinAllButLast(char16_t chSeparator = u'\\') const;

    // Removes every equal element; returns the number of elements left.
    int RemoveValue(std::u16string_view sv, ECase eCase);
    // Removes later duplicates ignoring case; the first stays.
    void RemoveDuplicates();

    // Replaces the contents by the pieces of the text between separators; bTrim trims blanks
    // around each piece. An empty separator gives the whole text as one piece. Returns true.
    bool Split(std::u16string_view svText, std::u16string_view svSeparator, bool bTrim, ESplitEmpty eEmpty);
    bool SplitSemicolon(std::u16string_view svText);
    // Splits at "\" and drops a trailing empty part.
    bool SplitPath(std::u16string_view svText, char16_t chSeparator = u'\\');

    // Up to nMaxCount elements (-1: all) from the first, joined; bReversed joins them last
    // first; *pbCut tells that elements were left out.
    CWString Join(std::u16string_view svSeparator, int nMaxCount = -1, bool bReversed = false,
                  bool* pbCut = nullptr) const;
    CWString JoinWithChar(char16_t chSeparator) const;

    CWString SaveCounted() const;
    [[nodiscard]] bool LoadCounted(const CWString& strText);
    CWString SaveToText() const { return SaveCounted(); }
    [[nodiscard]] bool LoadFromText(const CWString& strText) { return LoadCounted(strText); }
    CWString Pack() const { return SaveCounted(); }
    [[nodiscard]] bool Unpack(const CWString& strText) { return LoadCounted(strText); }

    std::vector<CWString>::iterator begin() { return m_a.begin(); }
    std::vector<CWString>::iterator end() { return m_a.end(); }
    std::vector<CWString>::const_iterator begin() const { return m_a.begin(); }
    std::vector<CWString>::const_iterator end() const { return m_a.end(); }

private:
    std::vector<CWString> m_a;
};

// The value kind that SortStringArray passes when none is given.
constexpr int kNoValueKind = -1;
// The comparison mode used without a value kind.
constexpr int kDefaultSortMode = 5;

// Sorts ascending, in place, through the typed comparison hook (CoreHooks.h). The sort is
// stable and stays in bounds whatever the comparison answers.
void SortStringArray(CWStringArray& array, int nValueKind = kNoValueKind, int nOption = kDefaultSortMode);

// Joins at most nMaxCount elements; when elements were left out, appends the separator and
// "<too many items to display>".
void JoinWithOverflowText(const CWStringArray& array, CWString& strOut, int nMaxCount, std::u16string_view svSeparator);
