/*
 * Scores a candidate text against the typed text for search-as-you-type. The constructor
 * lower-cases the typed text and keeps either its one letter or its blank-separated words. Score
 * folds each candidate the same way, requires every word to be found through FindQuickSearchWord,
 * and then looks each up again as a whole word to raise the score.
 */
#include "library/search/QuickSearchMatcher.h"

#include <algorithm>

#include "core/CharCase.h"

namespace {

bool IsWordUnit(char16_t ch)
{
    // Outside ASCII only the Latin-1 signs and the general punctuation block separate words.
    if (ch >= 0x80)
        return !(ch >= 0xA0 && ch <= 0xBF) && !(ch >= 0x2000 && ch <= 0x206F);
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

bool StartsWord(std::u16string_view sv, size_t nAt)
{
    // A unit that separates words counts as a boundary itself, so a search word opening with a
    // sign passes after a letter too.
    return nAt == 0 || !IsWordUnit(sv[nAt - 1]) || !IsWordUnit(sv[nAt]);
}

bool EndsWord(std::u16string_view sv, size_t nEnd)
{
    return nEnd >= sv.size() || !IsWordUnit(sv[nEnd]) || !IsWordUnit(sv[nEnd - 1]);
}

// ToLowerUnit without a call for ASCII, which most values are.
char16_t FoldUnit(char16_t ch)
{
    if (ch >= 0x80)
        return ToLowerUnit(ch);
    return ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch + 32) : ch;
}

std::u16string ToLower(std::u16string_view sv)
{
    // Folding maps unit to unit, so the length stays and positions in the folded text hold for the
    // original.
    std::u16string str(sv.size(), u'\0');
    std::transform(sv.begin(), sv.end(), str.begin(), FoldUnit);
    return str;
}

} // namespace

int FindQuickSearchWord(std::u16string_view svLowerText, std::u16string_view svLowerWord, int nOptions)
{
    const bool bWordStart = (nOptions & (kQuickMatchWordStart | kQuickMatchWholeWord)) != 0;
    const bool bWordEnd = (nOptions & kQuickMatchWholeWord) != 0;
    // Stepping on by one retries after a rejected hit: at word starts, "art" in "smart art" fails
    // at 2 and matches at 6.
    for (size_t nAt = svLowerText.find(svLowerWord); nAt != std::u16string_view::npos;
         nAt = svLowerText.find(svLowerWord, nAt + 1)) {
        if ((!bWordStart || StartsWord(svLowerText, nAt)) &&
            (!bWordEnd || svLowerWord.empty() || EndsWord(svLowerText, nAt + svLowerWord.size())))
            return static_cast<int>(nAt);
    }
    return -1;
}

CQuickSearchMatcher::CQuickSearchMatcher(const CWString& strText, int nOptions)
    : m_strText(strText), m_nOptions(nOptions | kQuickMatchIgnoreCase)
{
    const std::u16string strLower = ToLower(strText.View());
    // A lone blank lands here too, as the letter to match.
    if (strLower.size() == 1) {
        m_bSingleLetter = true;
        m_chLetter = strLower[0];
        return;
    }
    size_t nStart = 0;
    while (nStart <= strLower.size()) {
        size_t nEnd = strLower.find(u' ', nStart);
        if (nEnd == std::u16string::npos)
            nEnd = strLower.size();
        if (nEnd > nStart)
            m_aWords.push_back(strLower.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
}

float CQuickSearchMatcher::Score(std::u16string_view svCandidate) const
{
    if (svCandidate.empty())
        return 0.0f;
    if (m_bSingleLetter)
        return ToLowerUnit(svCandidate[0]) == m_chLetter ? 1.0f : 0.0f;
    if (m_aWords.empty())
        return 0.0f;
    m_strLower.resize(svCandidate.size());
    std::transform(svCandidate.begin(), svCandidate.end(), m_strLower.begin(), FoldUnit);
    const std::u16string& strLower = m_strLower;
    int nFirst = static_cast<int>(strLower.size());
    for (const std::u16string& strWord : m_aWords) {
        const int nAt = FindQuickSearchWord(strLower, strWord, m_nOptions);
        if (nAt < 0)
            return 0.0f;
        nFirst = std::min(nFirst, nAt);
    }
    const float fLength = static_cast<float>(std::max<size_t>(strLower.size(), 1));
    const float fText = static_cast<float>(std::max(m_strText.GetLength(), 1));
    // For "blue" in "Big Blue", 4/8 x (1 - 4/8) = 0.25, doubled below to 0.5. A found word starts
    // before the end, so a match stays above 0.
    float fScore = (fText / fLength) * (1.0f - static_cast<float>(nFirst) / fLength);
    for (const std::u16string& strWord : m_aWords)
        if (FindQuickSearchWord(strLower, strWord, m_nOptions | kQuickMatchWholeWord) >= 0)
            fScore *= 2.0f;
    return fScore;
}
