#include "ui/framework/filelist/FileListQuickSearch.h"

#include "library/search/SearchHelper.h"
#include "ui/framework/filelist/FileListViewState.h"

namespace {

// Past this many rows judged one by one, one search over the whole list is cheaper.
constexpr int kQuickSearchPerFileLimit = 4096;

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

void CFileListQuickSearch::Set(CMediaInfoArray& source, const CWString& strText, CWStringArray& aWords)
{
    Clear();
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
    m_spSearch->GetResults(m_pSource, m_spResults.get(), true);
    m_mapKnown.RemoveAll();
}

bool CFileListQuickSearch::IsMatch(int nKey)
{
    if (!m_spSearch)
        return false;
    if (!m_spResults) {
        if (const auto* pKnown = m_mapKnown.Find(nKey))
            return pKnown->m_value;
        if (m_mapKnown.GetCount() >= kQuickSearchPerFileLimit)
            RunWholeSearch();
    }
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
}
