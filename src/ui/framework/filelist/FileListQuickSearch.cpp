/*
 * Judges list rows against the find bar's text with one compiled search. Set prepares that search
 * and, when the new text narrows the old one, carries over what the old search learned. IsMatch
 * then answers from the whole result, the kept answers, the carried rejections or, last, a search
 * over a single file. RunWholeSearch replaces the per-file answers with one result. Set must come
 * before IsMatch, which is false without a search.
 */
#include "ui/framework/filelist/FileListQuickSearch.h"

#include <algorithm>

#include "library/search/SearchHelper.h"
#include "ui/framework/filelist/FileListViewState.h"

namespace {

// Past this many rows judged one by one, one search over the whole list is cheaper.
constexpr int kQuickSearchPerFileLimit = 4096;

// Letters and digits (any character past ASCII counts as a letter).
bool QuickSearchIsWordChar(char16_t ch)
{
    return ch >= 0x80 || (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

} // namespace

CFileListQuickSearch::CFileListQuickSearch() = default;
CFileListQuickSearch::~CFileListQuickSearch() = default;

CMediaInfoArray CFileListQuickSearch::FindMatches(CMediaInfoArray& source, const CWString& strText)
{
    CMediaInfoArray result(source.GetDatabase());
    CZNSearchHelper search(source.GetDatabase(), PrepareQuickSearchText(strText));
    search.GetResults(&source, &result, true);
    return result;
}

// Holds for the same source object with an unchanged change count, an old search without
// modifiers, and a new text that extends the old one by letters and digits only. Going from "ab"
// to "abc" or from "a b" to "a bc" narrows; "ab" to "ab c" does not, nor does "ab " to "ab c",
// where the old text ends in a space. An equal text passes too, as the added part is empty.
bool CFileListQuickSearch::CanNarrowTo(const CMediaInfoArray& source, const CWString& strText) const
{
    if (!m_spSearch || m_pSource != &source || m_nSourceChanges != source.GetChangeCount() ||
        m_spSearch->GetModifiers().GetCount() > 0)
        return false;
    const std::u16string_view svOld = m_strText.View();
    const std::u16string_view svNew = strText.View();
    if (svOld.empty() || svNew.size() < svOld.size() || svNew.substr(0, svOld.size()) != svOld ||
        !QuickSearchIsWordChar(svOld.back()))
        return false;
    // Plain words only: quotes, fields, operators and further words may widen a search.
    const auto plain = [](std::u16string_view sv, bool bSpaces) {
        return std::all_of(sv.begin(), sv.end(),
                           [&](char16_t ch) { return QuickSearchIsWordChar(ch) || (bSpaces && ch == u' '); });
    };
    return plain(svOld, true) && plain(svNew.substr(svOld.size()), false);
}

void CFileListQuickSearch::Set(CMediaInfoArray& source, const CWString& strText, CWStringArray& aWords)
{
    // Asked before Clear, which drops the old text, source and search that the test reads.
    const bool bNarrow = CanNarrowTo(source, strText);
    bool bNone = false;
    std::unique_ptr<CMediaInfoArray> spCandidates;
    CHashMap<int, bool> mapRejected;
    if (bNarrow) {
        bNone = m_bNone;
        // A whole result is already cut to the old candidates, so it replaces them; without one,
        // the old candidates still bound the new text.
        spCandidates = m_spResults ? std::move(m_spResults) : std::move(m_spCandidates);
        mapRejected = std::move(m_mapRejected);
        // Only the false answers carry over: a file that matched the shorter text may fail the
        // longer one and must be judged again.
        for (auto it = m_mapKnown.begin(); it != m_mapKnown.end(); ++it)
            if (!it->m_value)
                mapRejected.SetAt(it->m_key, false);
    }
    Clear();
    m_strText = strText;
    m_nSourceChanges = source.GetChangeCount();
    m_bNone = bNone;
    m_spCandidates = std::move(spCandidates);
    m_mapRejected = std::move(mapRejected);
    m_pDatabase = source.GetDatabase();
    m_pSource = &source;
    m_spSearch = std::make_unique<CZNSearchHelper>(m_pDatabase, PrepareQuickSearchText(strText));
    m_spSearch->Compile();
    aWords.RemoveAll();
    // Modifiers ("~d=a") are not words of the text.
    for (const auto& strToken : m_spSearch->GetTokens()) {
        if (strToken.IsNotEmpty() && strToken[0] != u'~')
            aWords.Add(strToken);
    }
    if (m_spSearch->GetModifiers().GetCount() > 0)
        RunWholeSearch();
}

void CFileListQuickSearch::RunWholeSearch()
{
    m_spResults = std::make_unique<CMediaInfoArray>(m_pDatabase);
    m_spSearch->GetResults(m_spCandidates ? m_spCandidates.get() : m_pSource, m_spResults.get(), true);
    m_mapKnown.RemoveAll();
    m_bNone = m_spResults->GetCount() == 0;
}

bool CFileListQuickSearch::IsMatch(int nKey)
{
    if (!m_spSearch || m_bNone)
        return false;
    if (!m_spResults) {
        if (const auto* pKnown = m_mapKnown.Find(nKey))
            return pKnown->m_value;
        // These rejections are not stored in m_mapKnown, so they do not count towards the limit
        // below.
        if (m_mapRejected.Find(nKey) || (m_spCandidates && m_spCandidates->FindKey(nKey) < 0))
            return false;
        if (m_mapKnown.GetCount() >= kQuickSearchPerFileLimit)
            RunWholeSearch();
    }
    // Also reached right after RunWholeSearch above, so the row that hit the limit is answered
    // from the new result.
    if (m_spResults)
        return m_spResults->FindKey(nKey) >= 0;
    CMediaInfoArray one(m_pDatabase);
    one.Append(nKey);
    CMediaInfoArray result(m_pDatabase);
    m_spSearch->GetResults(&one, &result, true);
    const bool bMatch = result.GetCount() > 0;
    m_mapKnown.SetAt(nKey, bMatch);
    return bMatch;
}

void CFileListQuickSearch::Clear()
{
    m_spSearch.reset();
    m_spResults.reset();
    m_mapKnown.RemoveAll();
    m_pSource = nullptr;
    m_strText = CWString();
    m_bNone = false;
    m_spCandidates.reset();
    m_mapRejected.RemoveAll();
}
