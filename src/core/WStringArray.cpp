/*
 * Keeps an ordered list of strings in one vector and converts it to and from single texts: split
 * and joined at separators, or saved as counted tokens that may hold any character. Split and Join
 * carry the work for the path, semicolon and single-character variants. Methods that rebuild the
 * list gather the result in a local container where they still need the old elements or may fail
 * midway, then move it in. Sorting and the shortened display join are free functions working
 * through the public interface.
 */
#include "core/WStringArray.h"

#include <algorithm>
#include <cassert>
#include <climits>

#include "core/CharCase.h"
#include "core/CoreHooks.h"
#include "core/StringMaps.h"

namespace {

// Longer joins take the appends one by one, which report a text too long for a string.
constexpr long long kJoinMaxLength = INT_MAX / 2 - 64;

bool IsSpaceOrTab(char16_t ch)
{
    // Line breaks and other white space stay, so this trims less than CWString's own Trim.
    return ch == u' ' || ch == u'\t';
}

std::u16string_view TrimBlanks(std::u16string_view sv)
{
    // Only the view shrinks; the result still points into the caller's text, which has to outlive
    // it.
    while (!sv.empty() && IsSpaceOrTab(sv.front()))
        sv.remove_prefix(1);
    while (!sv.empty() && IsSpaceOrTab(sv.back()))
        sv.remove_suffix(1);
    return sv;
}

} // namespace

int CWStringArray::Add(const CWString& str)
{
    m_a.push_back(str);
    return GetCount() - 1;
}

int CWStringArray::Add(CWString&& str)
{
    m_a.push_back(std::move(str));
    return GetCount() - 1;
}

void CWStringArray::Append(const CWStringArray& other)
{
    if (&other == this) {
        // A vector may not insert a range of its own elements, since growing would invalidate the
        // source iterators; hence the copy when an array is appended to itself.
        const std::vector<CWString> aCopy = m_a;
        m_a.insert(m_a.end(), aCopy.begin(), aCopy.end());
        return;
    }
    m_a.insert(m_a.end(), other.m_a.begin(), other.m_a.end());
}

void CWStringArray::InsertAt(int nIndex, const CWString& str)
{
    nIndex = std::clamp(nIndex, 0, GetCount());
    m_a.insert(m_a.begin() + nIndex, str);
}

void CWStringArray::RemoveAt(int nIndex, int nCount)
{
    if (nIndex < 0 || nIndex >= GetCount() || nCount <= 0)
        return;
    // Comparing with the remaining count avoids adding two ints that might overflow: with 5
    // elements, index 3 and count 10 become a removal of 2.
    nCount = std::min(nCount, GetCount() - nIndex);
    m_a.erase(m_a.begin() + nIndex, m_a.begin() + nIndex + nCount);
}

void CWStringArray::RemoveAll()
{
    m_a.clear();
}

CWString& CWStringArray::ElementAt(int nIndex)
{
    assert(nIndex >= 0 && nIndex < GetCount() && "CWStringArray index out of range");
    // Where assert is compiled out, at() still checks the index and throws std::out_of_range.
    return m_a.at(static_cast<size_t>(nIndex));
}

const CWString& CWStringArray::ElementAt(int nIndex) const
{
    assert(nIndex >= 0 && nIndex < GetCount() && "CWStringArray index out of range");
    return m_a.at(static_cast<size_t>(nIndex));
}

CWString CWStringArray::GetAtOrEmpty(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return CWString();
    return m_a[static_cast<size_t>(nIndex)];
}

void CWStringArray::SetSize(int nSize)
{
    // A negative size counts as 0 and empties the array; cast unclamped, it would become a huge
    // size_t.
    m_a.resize(static_cast<size_t>(std::max(nSize, 0)));
}

void CWStringArray::Copy(const CWStringArray& other)
{
    if (&other != this)
        m_a = other.m_a;
}

bool CWStringArray::ContainsNoCase(std::u16string_view sv) const
{
    return std::any_of(m_a.begin(), m_a.end(), [sv](const CWString& str) { return EqualsNoCaseUnits(str.View(), sv); });
}

CWString CWStringArray::GetLastOrEmpty() const
{
    return m_a.empty() ? CWString() : m_a.back();
}

CWString CWStringArray::JoinAllButLast(char16_t chSeparator) const
{
    if (m_a.size() < 2)
        return CWString();
    // The separator is passed as a one-unit view of the parameter, which lives until Join returns:
    // "a", "b", "c" give "a\b".
    return Join(std::u16string_view(&chSeparator, 1), GetCount() - 1);
}

int CWStringArray::RemoveValue(std::u16string_view sv, ECase eCase)
{
    std::erase_if(m_a, [sv, eCase](const CWString& str) {
        return eCase == ECase::Sensitive ? str.View() == sv : EqualsNoCaseUnits(str.View(), sv);
    });
    return GetCount();
}

void CWStringArray::RemoveDuplicates()
{
    // A set keeps this linear: value lists of a whole library run to hundreds of thousands.
    CStringSetNoCase setSeen(static_cast<int>(m_a.size()));
    std::vector<CWString> aKept;
    aKept.reserve(m_a.size());
    // Add answers true for a text not yet in the set, so the first spelling met is kept and the
    // order of the survivors is unchanged.
    for (const auto& str : m_a) {
        if (setSeen.Add(str))
            aKept.push_back(str);
    }
    m_a = std::move(aKept);
}

bool CWStringArray::Split(std::u16string_view svText, std::u16string_view svSeparator, bool bTrim, ESplitEmpty eEmpty)
{
    // The text may be an element of this array: copy it before clearing.
    const CWString strText(svText);
    const std::u16string_view sv = strText.View();
    m_a.clear();
    if (sv.empty() && eEmpty != ESplitEmpty::Keep)
        return true;
    // The pieces are views into strText, which therefore has to live until the elements are built
    // below.
    std::vector<std::u16string_view> aPieces;
    if (svSeparator.empty()) {
        aPieces.push_back(sv);
    } else {
        size_t nPos = 0;
        for (;;) {
            const size_t n = sv.find(svSeparator, nPos);
            // A separator at the very end leaves nPos equal to the text length; substr then gives
            // an empty last piece, so "a;" yields "a" and "".
            if (n == std::u16string_view::npos) {
                aPieces.push_back(sv.substr(nPos));
                break;
            }
            aPieces.push_back(sv.substr(nPos, n - nPos));
            nPos = n + svSeparator.size();
        }
    }
    for (size_t i = 0; i < aPieces.size(); ++i) {
        // Trimming comes before the empty tests, so a piece of blanks counts as empty. "a;;b;"
        // gives a, "", b, "" with Keep; a, "", b with NoItemForEmptyText; a, b with DropAll.
        const std::u16string_view svPiece = bTrim ? TrimBlanks(aPieces[i]) : aPieces[i];
        const bool bLast = i + 1 == aPieces.size();
        if (svPiece.empty() && eEmpty == ESplitEmpty::DropAll)
            continue;
        // The test on i spares a sole piece: a text of blanks only, trimmed, still gives one empty
        // element in this mode.
        if (svPiece.empty() && bLast && i > 0 && eEmpty == ESplitEmpty::NoItemForEmptyText)
            continue;
        m_a.emplace_back(svPiece);
    }
    return true;
}

bool CWStringArray::SplitSemicolon(std::u16string_view svText)
{
    return Split(svText, u";", false, ESplitEmpty::Keep);
}

bool CWStringArray::SplitPath(std::u16string_view svText, char16_t chSeparator)
{
    Split(svText, std::u16string_view(&chSeparator, 1), false, ESplitEmpty::Keep);
    // Just one empty part is dropped: "a\b\" gives a, b, while "a\\" keeps a and one empty part.
    // An empty text ends as an empty array.
    if (!m_a.empty() && m_a.back().IsEmpty())
        m_a.pop_back();
    return true;
}

CWString CWStringArray::Join(std::u16string_view svSeparator, int nMaxCount, bool bReversed, bool* pbCut) const
{
    // The limit picks elements from the front even when reversed: a, b, c with a maximum of 2
    // reversed gives b, then a. A maximum of 0 takes nothing.
    const int nTake = nMaxCount < 0 ? GetCount() : std::min(nMaxCount, GetCount());
    if (pbCut)
        *pbCut = nTake < GetCount();
    // Measured first and written once: a summary joins ten thousand lines.
    long long nTotal = nTake > 1 ? static_cast<long long>(svSeparator.size()) * (nTake - 1) : 0;
    for (int i = 0; i < nTake; ++i)
        nTotal += m_a[static_cast<size_t>(i)].GetLength();
    CWString str;
    // The sum is a long long so that it cannot wrap before this test. A total of zero means there
    // are no units to write, and the loop then yields an empty text.
    if (nTotal <= 0 || nTotal > kJoinMaxLength) {
        for (int i = 0; i < nTake; ++i) {
            if (i > 0)
                str += svSeparator;
            str += m_a[static_cast<size_t>(bReversed ? nTake - 1 - i : i)];
        }
        return str;
    }
    char16_t* pOut = str.GetBuffer(static_cast<int>(nTotal));
    for (int i = 0; i < nTake; ++i) {
        if (i > 0)
            pOut = std::copy(svSeparator.begin(), svSeparator.end(), pOut);
        const std::u16string_view svItem = m_a[static_cast<size_t>(bReversed ? nTake - 1 - i : i)].View();
        pOut = std::copy(svItem.begin(), svItem.end(), pOut);
    }
    // The explicit length keeps zero units inside elements; the default would cut the text at the
    // first one. It must equal what the loop wrote, so both loops have to count separators alike.
    str.ReleaseBuffer(static_cast<int>(nTotal));
    return str;
}

CWString CWStringArray::JoinWithChar(char16_t chSeparator) const
{
    return Join(std::u16string_view(&chSeparator, 1));
}

CWString CWStringArray::SaveCounted() const
{
    // The leading 1 is the mark LoadCounted insists on. An array holding just "ab" becomes
    // "(1:1)(1:1)(2:ab)".
    CWString str;
    str.AppendCountedInt(1);
    str.AppendCountedInt(GetCount());
    for (const auto& strElement : m_a)
        str.AppendCountedToken(strElement);
    return str;
}

bool CWStringArray::LoadCounted(const CWString& strText)
{
    m_a.clear();
    int nPos = 0;
    if (strText.ReadCountedInt(nPos, 0) != 1)
        return false;
    // The default of -1 makes a missing count fail the next test instead of passing as an empty
    // array.
    const int nCount = strText.ReadCountedInt(nPos, -1);
    // Each element needs at least the four units of "(0:)": a larger count is damage.
    if (nCount < 0 || nCount > (strText.GetLength() - nPos) / 4)
        return false;
    std::vector<CWString> aLoaded;
    aLoaded.reserve(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        const int nBefore = nPos;
        CWString str = strText.ReadCountedToken(nPos);
        // A cursor that did not move is the sign of a damaged token; an empty element "(0:)" still
        // advances it by four, so the two are told apart.
        if (nPos == nBefore)
            return false;
        aLoaded.push_back(std::move(str));
    }
    // Elements arrive only once all have been read, so a failure midway leaves the array empty
    // rather than half filled. Text after the last token is ignored.
    m_a = std::move(aLoaded);
    return true;
}

void SortStringArray(CWStringArray& array, int nValueKind, int nOption)
{
    // Fetched once, so a whole sort uses the same comparison; a negative answer puts a before b,
    // and equal elements keep their order.
    const auto pfnCompare = GetCoreHooks().pfnCompareTyped;
    // A stable merge sort never leaves the range even when the comparison is inconsistent.
    std::stable_sort(array.begin(), array.end(),
                     [&](const CWString& a, const CWString& b) { return pfnCompare(a, b, nValueKind, nOption) < 0; });
}

void JoinWithOverflowText(const CWStringArray& array, CWString& strOut, int nMaxCount, std::u16string_view svSeparator)
{
    bool bCut = false;
    strOut = array.Join(svSeparator, nMaxCount, false, &bCut);
    if (!bCut)
        return;
    // With a, b, c, a maximum of 2 and ";" the result is "a;b;<too many items to display>".
    strOut += svSeparator;
    strOut += u"<too many items to display>";
}
