#pragma once
// CQuickSearchMatcher: the scoring of search-as-you-type candidates against the typed text.
// The text splits into words at blanks (empty words are dropped); a text of one character is
// matched by first letter only. Words are looked up ignoring case under match options:
// kQuickMatchWordStart asks that a word begin a word of the candidate (strict categories),
// kQuickMatchWholeWord that it be a whole word (the second pass that doubles a score).
// Thread: any; one matcher is read by one search at a time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/WString.h"

inline constexpr int kQuickMatchIgnoreCase = 0x8;
inline constexpr int kQuickMatchWordStart = 0x40000;
inline constexpr int kQuickMatchWholeWord = 0x80000;

// The position of the lower-cased word in the lower-cased text under the options, or -1.
int FindQuickSearchWord(std::u16string_view svLowerText, std::u16string_view svLowerWord, int nOptions);

class CQuickSearchMatcher {
public:
    CQuickSearchMatcher() = default;
    // nOptions: kQuickMatchIgnoreCase plus kQuickMatchWordStart for strict categories.
    CQuickSearchMatcher(const CWString& strText, int nOptions);

    const CWString& GetText() const { return m_strText; }
    // The lower-cased letter of a one-character text; 0 for other texts.
    char16_t GetSingleLetter() const { return m_bSingleLetter ? m_chLetter : 0; }
    // 0 means no match: a single letter gives 1 or 0; otherwise (T / L) x (1 - c / L), doubled
    // for every word that is also found as a whole word.
    float Score(std::u16string_view svCandidate) const;

private:
    CWString m_strText;
    std::vector<std::u16string> m_aWords;
    char16_t m_chLetter = 0;
    bool m_bSingleLetter = false;
    int m_nOptions = kQuickMatchIgnoreCase;
    // The lower-cased candidate: kept, so that scoring a million values allocates nothing.
    mutable std::u16string m_strLower;
};
