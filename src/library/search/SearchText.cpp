// The text pieces of the search language: tokens, value lists, escapes and "~d" masks.

#include <algorithm>
#include <utility>

#include "library/search/SearchHelper.h"

bool CPlaylistChain::Contains(int nID) const
{
    for (int i = 0; i < m_anPlaylistIDs.GetCount(); ++i)
        if (m_anPlaylistIDs[i] == nID)
            return true;
    return false;
}

// Looks back at most two characters: a slash escapes what follows it unless that slash comes right
// after another one. In "a/]" the bracket at index 2 is escaped; in "a//]" the one at index 3 is
// not. Index 0 has nothing before it, so it is never escaped.
bool IsSearchCharEscaped(std::u16string_view svText, int nIndex)
{
    if (nIndex < 1 || static_cast<size_t>(nIndex) > svText.size() || svText[nIndex - 1] != u'/')
        return false;
    return nIndex < 2 || svText[nIndex - 2] != u'/';
}

namespace {

// The length of the next token of the text (at least 1 for a non-empty text): a blank, "("
// or ")" outside quotes, brackets and braces ends it; "(" and ")" first are tokens of their own.
size_t NextTokenLength(std::u16string_view svText)
{
    // Quotes and square brackets share one depth, braces have their own, and a delimiter counts
    // only when both are zero. For "artist=[a b] c" the blank inside the brackets is passed over
    // and the result is 12. A quote that is never closed carries the token to the end of the text.
    int nQuoteDepth = 0;
    int nBraceDepth = 0;
    for (size_t i = 0; i < svText.size(); ++i) {
        const char16_t ch = svText[i];
        if (IsSearchCharEscaped(svText, static_cast<int>(i)))
            continue;
        switch (ch) {
        case u'"':
            nQuoteDepth = nQuoteDepth < 1 ? 1 : 0;
            break;
        case u'[':
            ++nQuoteDepth;
            break;
        case u']':
            --nQuoteDepth;
            break;
        case u'{':
            ++nBraceDepth;
            break;
        case u'}':
            --nBraceDepth;
            break;
        case u' ':
        case u'(':
        case u')':
            // A delimiter at index 0 would give length 0, and the loop in TokenizeSearchText would
            // then never advance.
            if (nQuoteDepth == 0 && nBraceDepth == 0)
                return std::max<size_t>(i, 1);
            break;
        default:
            break;
        }
    }
    return svText.size();
}

} // namespace

// Appends to aTokens without clearing it. "a (b" adds "a", "(" and "b".
void TokenizeSearchText(const CWString& strText, CWStringArray& aTokens)
{
    std::u16string_view svRest = strText.View();
    while (!svRest.empty()) {
        const size_t nLength = NextTokenLength(svRest);
        // Most tokens are the blanks between words: nothing to keep.
        if (nLength == 1 && svRest.front() == u' ') {
            svRest.remove_prefix(1);
            continue;
        }
        CWString strToken(svRest.substr(0, nLength));
        strToken.Trim();
        if (strToken.IsNotEmpty())
            aTokens.Add(std::move(strToken));
        svRest.remove_prefix(nLength);
    }
}

// With ";" as separator, "[a;b];c" gives "a;b" with both bracket flags and "c" with none. A
// leading separator yields an empty value, a trailing one yields nothing more, and an empty text
// adds no values. Each value adds one entry to panItemFlags, when given, so the two arrays stay in
// step.
void SplitSearchValues(const CWString& strText, CWStringArray& aValues, CDynArray<int>* panItemFlags,
                       char16_t chSeparator)
{
    std::u16string_view svRest = strText.View();
    while (!svRest.empty()) {
        bool bInside = false;
        size_t nEnd = 0;
        for (; nEnd < svRest.size(); ++nEnd) {
            const char16_t ch = svRest[nEnd];
            if ((ch == u'"' || ch == u'[' || ch == u']') && !IsSearchCharEscaped(svRest, static_cast<int>(nEnd)))
                bInside = !bInside;
            else if (ch == chSeparator && !bInside)
                break;
        }
        std::u16string_view svValue = svRest.substr(0, nEnd);
        int nFlags = 0;
        if (!svValue.empty() && svValue.front() == u'[') {
            svValue.remove_prefix(1);
            nFlags |= kValueOpenBracket;
        }
        // Holds svValue by reference, so the quote test below sees the value after its closing
        // bracket is gone: ["a"] loses both pairs.
        const auto EndsUnescaped = [&svValue](char16_t chEnd) {
            return !svValue.empty() && svValue.back() == chEnd &&
                   !IsSearchCharEscaped(svValue, static_cast<int>(svValue.size()) - 1);
        };
        if (EndsUnescaped(u']')) {
            svValue.remove_suffix(1);
            nFlags |= kValueCloseBracket;
        }
        while (!svValue.empty() && svValue.front() == u'"')
            svValue.remove_prefix(1);
        if (EndsUnescaped(u'"'))
            svValue.remove_suffix(1);
        CWString strValue(svValue);
        // Unescaping comes last, since the tests above need the slashes to tell a literal "]" or
        // quote from a closing one.
        CZNSearchHelper::UnescapeSearchText(strValue);
        aValues.Add(strValue);
        if (panItemFlags)
            panItemFlags->Add(nFlags);
        // The last value has no separator after it, hence the limit.
        svRest.remove_prefix(std::min(nEnd + 1, svRest.size()));
    }
}

int ParseFileSourceMask(const CWString& strToken)
{
    // The first two characters are skipped unchecked; the limit keeps substr from throwing on a
    // shorter token.
    std::u16string_view svRest = strToken.View().substr(std::min<size_t>(2, strToken.View().size()));
    if (!svRest.empty() && svRest.front() == u'=')
        svRest.remove_prefix(1);
    uint32_t nMask = 0;
    for (const char16_t ch : svRest) {
        switch (ch) {
        case u'm':
        case u'M':
            nMask |= 0x1;
            break;
        case u't':
        case u'T':
            nMask |= 0x2;
            break;
        case u'c':
        case u'C':
            nMask |= 0x4;
            break;
        case u'e':
        case u'E':
            nMask |= 0x8;
            break;
        case u's':
        case u'S':
            nMask |= 0x8000;
            break;
        case u'a':
        case u'A':
            // Sets every bit, so letters after it change nothing and the function returns -1. By
            // contrast, "~d=mt" gives 0x3, and a token with no known letter gives 0.
            nMask = 0xFFFFFFFF;
            break;
        default:
            break;
        }
    }
    return static_cast<int>(nMask);
}
