#pragma once
// CFileListQuickSearch: the file list's side of the find bar: which files of the list match
// the find bar's text, until the text changes or the bar closes, and the words the bar
// highlights. SelectMatching asks the same search for one jump.
// Thread: the UI thread.
//
// Ruling: the find bar asks row by row and stops at the first match, so a search whose terms
// judge each file alone (no modifier) is run per file as rows ask and the answers are kept;
// a search with modifiers (counts, sorting, albums), whose answer depends on the whole list,
// runs over all files at once, and so does any search once a few thousand rows were asked. Either way a row gets the
// answer the whole search would give, and typing into a list of a million files stays quick.
// Typing on: when the text only grows its last plain word (letters and digits), a file the
// shorter text did not match cannot match, so the longer text judges only the shorter one's
// matches, and a text whose shorter form matched nothing in the list is answered at once.

#include <memory>

#include "core/HashMap.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"

class CZNSearchHelper;

class CFileListQuickSearch {
public:
    CFileListQuickSearch();
    ~CFileListQuickSearch();
    CFileListQuickSearch(const CFileListQuickSearch&) = delete;
    CFileListQuickSearch& operator=(const CFileListQuickSearch&) = delete;

    // Starts a search of the source's files for the text (prepared as PrepareQuickSearchText
    // says) and gives the search's words. The source must outlive the search.
    void Set(CMediaInfoArray& source, const CWString& strText, CWStringArray& aWords);
    bool IsActive() const { return static_cast<bool>(m_spSearch); }
    // Whether the file is among the matches; false without a search.
    bool IsMatch(int nKey);
    void Clear();

    // The source's files that match the text, in the source's order.
    static CMediaInfoArray FindMatches(CMediaInfoArray& source, const CWString& strText);

private:
    void RunWholeSearch();
    // The search that Set replaces can narrow the one for the new text.
    bool CanNarrowTo(const CMediaInfoArray& source, const CWString& strText) const;

    std::unique_ptr<CZNSearchHelper> m_spSearch;
    HVDB* m_pDatabase = nullptr;
    CMediaInfoArray* m_pSource = nullptr;
    // A search with modifiers: its whole result.
    std::unique_ptr<CMediaInfoArray> m_spResults;
    // A search per file: the answers given so far.
    CHashMap<int, bool> m_mapKnown;
    // The text as given, and the list's change count then.
    CWString m_strText;
    int m_nSourceChanges = 0;
    // Nothing in the list matches.
    bool m_bNone = false;
    // Narrowed from a shorter text: the files that text matched (when it searched them all),
    // and the files it judged not to match.
    std::unique_ptr<CMediaInfoArray> m_spCandidates;
    CHashMap<int, bool> m_mapRejected;
};
