#pragma once
// The per-view state of a file list (where it was scrolled and what was selected), kept in
// the view's properties, and the rules that decide when it comes back; the search texts and
// the row walk of the list's quick search.
// Thread: the UI thread.
//
// Rulings:
// - "Scroll Y" by item is two counted integers, the top row then the pixel offset inside it:
//   "(2:14)(1:5)". Read without scroll by item it is the plain integer.
// - "Selection" holds the selected files in the text form of a file list; a damaged text gives
//   no files.
// - Writing one of "Selection" and "Selection Indexes" removes the other, so an old form never
//   wins over the new one.

#include <functional>
#include <vector>

#include "core/PropertyObject.h"
#include "core/WString.h"

inline constexpr char16_t kViewScrollX[] = u"Scroll X";
inline constexpr char16_t kViewScrollY[] = u"Scroll Y";
inline constexpr char16_t kViewSelection[] = u"Selection";
inline constexpr char16_t kViewSelectionIndexes[] = u"Selection Indexes";
inline constexpr char16_t kViewShowQuickSearch[] = u"Show Quick Search";

struct SFileListScroll {
    int m_nX = 0;
    int m_nY = 0;         // pixels, without scroll by item
    int m_nTopRow = 0;    // with scroll by item
    int m_nRowOffset = 0; // with scroll by item: pixels inside the top row
};

// Writes "Scroll X" and "Scroll Y" (the by-item form when bByItem).
void SaveViewScroll(CPropertyObject& view, const SFileListScroll& scroll, bool bByItem);
// Reads them back; missing or damaged values are 0.
SFileListScroll ReadViewScroll(const CPropertyObject& view, bool bByItem);

// Writes the selection: the files' keys as "Selection", or for a categorised list the rows as
// "Selection Indexes" joined with ";".
void SaveViewSelection(CPropertyObject& view, const std::vector<int>& anKeys, const std::vector<int>& anRows,
                       bool bCategorised);
std::vector<int> ReadViewSelectionKeys(const CPropertyObject& view);
// The rows of "Selection Indexes"; entries that are not integers are skipped (-1 means all).
std::vector<int> ParseSelectionIndexes(const CWString& strText);

// Whether a fill restores the saved state. The first fill restores when the list allows it and
// the view tab's last history entry asks for it (back and forward); later fills when the list
// keeps its scroll position.
bool ShouldRestoreViewState(bool bFirstFill, bool bListAllows, bool bHistoryAsksRestore, bool bKeepScroll);

// The search of the quick search and SelectMatching: the text as it is when it holds "~d",
// else with " ~d=a" appended.
CWString PrepareQuickSearchText(const CWString& strText);

// The first row after nFirstSelected (-1: none selected) that matches, wrapping to row 0 and
// visiting each row once; -1 when none does.
int FindNextMatchingRow(int nFirstSelected, int nRowCount, const std::function<bool(int)>& fnMatches);
