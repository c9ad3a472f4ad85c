/*
 * Turns a list's scroll position and selection into text properties and back, and holds the plain
 * rules for restoring a view and stepping through search matches. The savers and readers work as
 * pairs: both sides of the scroll pair need the same bByItem, because the two forms of the
 * vertical position share one property name. Damaged text gives zeros or an empty vector instead
 * of an error. Nothing here keeps state between calls.
 */
#include "ui/framework/filelist/FileListViewState.h"

#include <algorithm>
#include <cstdlib>

#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"

namespace {

CWString ViewStateIntText(int nValue)
{
    return CWString::FormatNew(u"%d", nValue);
}

// A whole decimal integer, sign allowed; false for anything else.
bool ViewStateParseInt(const CWString& strText, int& nValue)
{
    CWString str = strText;
    str.Trim();
    if (str.IsEmpty())
        return false;
    const std::string strUtf8 = str.ToUtf8();
    char* pEnd = nullptr;
    const long n = std::strtol(strUtf8.c_str(), &pEnd, 10);
    // Trailing text such as "12a" is refused through the end pointer. The lower bound is
    // -2147483647, so -2147483648 is refused too. nValue is left as it was on each false return.
    if (*pEnd != '\0' || n < -0x7FFFFFFFL || n > 0x7FFFFFFFL)
        return false;
    nValue = static_cast<int>(n);
    return true;
}

} // namespace

void SaveViewScroll(CPropertyObject& view, const SFileListScroll& scroll, bool bByItem)
{
    view.SetString(kViewScrollX, ViewStateIntText(scroll.m_nX));
    if (!bByItem) {
        view.SetString(kViewScrollY, ViewStateIntText(scroll.m_nY));
        return;
    }
    CWString strY;
    strY.AppendCountedInt(scroll.m_nTopRow);
    strY.AppendCountedInt(scroll.m_nRowOffset);
    view.SetString(kViewScrollY, strY);
}

SFileListScroll ReadViewScroll(const CPropertyObject& view, bool bByItem)
{
    SFileListScroll scroll;
    int nValue = 0;
    if (ViewStateParseInt(view.GetString(kViewScrollX), nValue))
        scroll.m_nX = nValue;
    const CWString strY = view.GetString(kViewScrollY);
    if (!bByItem) {
        if (ViewStateParseInt(strY, nValue))
            scroll.m_nY = nValue;
        return scroll;
    }
    int nPos = 0;
    // Both reads share nPos, so they must keep the order in which SaveViewScroll appended the
    // values: "(2:14)(1:5)" gives top row 14, then offset 5. Negative numbers become 0.
    scroll.m_nTopRow = std::max(0, strY.ReadCountedInt(nPos, 0));
    scroll.m_nRowOffset = std::max(0, strY.ReadCountedInt(nPos, 0));
    return scroll;
}

void SaveViewSelection(CPropertyObject& view, const std::vector<int>& anKeys, const std::vector<int>& anRows,
                       bool bCategorised)
{
    if (bCategorised) {
        CWString strRows;
        for (size_t i = 0; i < anRows.size(); ++i) {
            if (i > 0)
                strRows += u';';
            strRows += ViewStateIntText(anRows[i]);
        }
        view.Remove(kViewSelection);
        view.SetString(kViewSelectionIndexes, strRows);
        return;
    }
    // The array has no library behind it here; it serves to turn keys into the text form that
    // ReadViewSelectionKeys loads again.
    CMediaInfoArray files(nullptr);
    for (int nKey : anKeys)
        files.Append(nKey);
    view.Remove(kViewSelectionIndexes);
    view.SetString(kViewSelection, anKeys.empty() ? CWString() : files.SaveListToText());
}

std::vector<int> ReadViewSelectionKeys(const CPropertyObject& view)
{
    CMediaInfoArray files(nullptr);
    if (!files.LoadListFromText(view.GetString(kViewSelection)))
        return {};
    std::vector<int> anKeys;
    anKeys.reserve(static_cast<size_t>(files.GetCount()));
    for (int i = 0; i < files.GetCount(); ++i)
        anKeys.push_back(files.GetKeyAt(i));
    return anKeys;
}

std::vector<int> ParseSelectionIndexes(const CWString& strText)
{
    std::vector<int> anRows;
    CWStringArray aParts;
    aParts.Split(strText.GetString(), u";", true, ESplitEmpty::DropAll);
    for (int i = 0; i < aParts.GetCount(); ++i) {
        int nRow = 0;
        // Order and duplicates are kept: "3;x;-1" gives 3 and -1.
        if (ViewStateParseInt(aParts[i], nRow))
            anRows.push_back(nRow);
    }
    return anRows;
}

bool ShouldRestoreViewState(bool bFirstFill, bool bListAllows, bool bHistoryAsksRestore, bool bKeepScroll)
{
    if (bFirstFill)
        return bListAllows && bHistoryAsksRestore;
    return bKeepScroll;
}

CWString PrepareQuickSearchText(const CWString& strText)
{
    if (strText.Find(u"~d") >= 0)
        return strText;
    return strText + u" ~d=a";
}

int FindNextMatchingRow(int nFirstSelected, int nRowCount, const std::function<bool(int)>& fnMatches)
{
    if (nRowCount <= 0)
        return -1;
    // The search starts below the selection and tries the selected row last. With 5 rows and row 3
    // selected it visits 4, 0, 1, 2, 3; a selection outside the list starts at row 0.
    const int nStart = nFirstSelected < 0 || nFirstSelected >= nRowCount ? 0 : nFirstSelected + 1;
    for (int n = 0; n < nRowCount; ++n) {
        const int nRow = (nStart + n) % nRowCount;
        if (fnMatches(nRow))
            return nRow;
    }
    return -1;
}
