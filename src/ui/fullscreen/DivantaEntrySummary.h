#pragma once
// What the full-screen interface says about the selected entry's files: the summary drawn right
// of its caption, and the status lines of a file level for the skin's status bar.
// Thread: the UI thread.

#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/gdi/WinGdi.h"

class CMediaInfoArray;

// The tools core's summary of the files: "Name (MP3 - 3:05 - 4.2 MB)" for one, else
// "(size - duration)"; empty without files.
CWString DescribeDivantaEntryFiles(const CMediaInfoArray& files);

// The summary as it fits an area nWidth wide in the font selected into hdc: whole when 105 % of
// its width is less than the area's, else the part before its first "(", trimmed, when that
// fits; empty when nothing fits.
CWString FitDivantaSummary(HDC hdc, const CWString& strSummary, int nWidth);

// The status lines of a file level's entry: the summary, "Date: %s" and
// "Rating: %s / Plays: %s" of its first file (no rating reads "?"); empty without files.
CWStringArray BuildDivantaStatusLines(const CMediaInfoArray& files);
