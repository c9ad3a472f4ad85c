/*
 * Turns a set of files into short texts for a menu entry: a summary from the tools core, a form of
 * it that fits a given width, and three status lines whose date, rating and play count come from
 * the first file.
 */
#include "ui/fullscreen/DivantaEntrySummary.h"

#include <cstdint>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "platform/gdi/Text.h"
#include "system/tools/Translation.h"

namespace {

// Whether 105 % of the text's width stays below the area's.
bool SummaryFits(HDC hdc, const CWString& strText, int nWidth)
{
    SIZE size{};
    if (!GetTextExtentPoint32W(hdc, reinterpret_cast<LPCWSTR>(strText.GetString()), strText.GetLength(), &size))
        return false;
    // A text 200 wide counts as 210, so it needs an area of at least 211. The product is taken in
    // 64 bits to avoid overflow.
    return int64_t(size.cx) * 105 / 100 < nWidth;
}

} // namespace

CWString DescribeDivantaEntryFiles(const CMediaInfoArray& files)
{
    CHVToolsCore* pTools = GetToolsCore();
    if (!pTools || files.GetCount() == 0)
        return CWString();
    return pTools->DescribeFiles(files, true, -1);
}

CWString FitDivantaSummary(HDC hdc, const CWString& strSummary, int nWidth)
{
    if (strSummary.IsEmpty() || nWidth <= 0)
        return CWString();
    if (SummaryFits(hdc, strSummary, nWidth))
        return strSummary;
    // "Name (MP3 - 3:05)" is shortened to "Name". A summary that begins with its bracket has
    // nothing before it and gives an empty string.
    const int nBracket = strSummary.Find(u'(');
    if (nBracket < 0)
        return CWString();
    CWString strShort = strSummary.Left(nBracket);
    strShort.Trim();
    return strShort.IsNotEmpty() && SummaryFits(hdc, strShort, nWidth) ? strShort : CWString();
}

CWStringArray BuildDivantaStatusLines(const CMediaInfoArray& files)
{
    CWStringArray astrLines;
    if (files.GetCount() == 0)
        return astrLines;
    // Added even when it is empty, so the date stays the second line and the rating the third.
    astrLines.Add(DescribeDivantaEntryFiles(files));
    astrLines.Add(
        CWString::FormatNew(Translate(u"Date: %s").GetString(), files.GetFieldByNameAt(0, u"Date", kValueDisplay)));
    CWString strRating = files.GetFieldByNameAt(0, u"Rating");
    // No rating reads as none, whether stored as "0" or shown empty.
    if (strRating.IsEmpty() || strRating == u"0")
        strRating = u"?";
    astrLines.Add(CWString::FormatNew(Translate(u"Rating: %s / Plays: %s").GetString(), strRating,
                                      files.GetFieldByNameAt(0, u"Number Plays")));
    return astrLines;
}
