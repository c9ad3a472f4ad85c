#pragma once
// The writers of Export List: an HTML page with a table of cells, a delimited text file, an
// ASX playlist and a simple or extended M3U playlist (the MPL playlist is the file list's XML
// export). Lines end in "\n"; text is UTF-8.
// Rulings:
// - HTML cells and the title are HTML-escaped ("&", "<", ">", '"'), so a value never becomes
//   markup of the page.
// - In the text file "|" separates cells, so a cell's "\" becomes "\\", its "|" "\|", and its
//   line breaks "\n" (carriage returns "\r"): every row stays one line of cells.
// - With a relative base, file names inside that folder are written relative to it.
// Thread: any.

#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"

class CMediaInfoArray;

struct SExportTable {
    CWString strTitle;
    CWStringArray astrColumns;
    // One row per file; an empty row stands for a file no longer in the library.
    std::vector<CWStringArray> aRows;
};

CWString EscapeHtmlText(const CWString& strText);
CWString EscapeDelimitedCell(const CWString& strText);
// The page or the text; false when the file could not be written.
bool WriteHtmlExport(const CWString& strPath, const SExportTable& table);
bool WriteTextExport(const CWString& strPath, const SExportTable& table);
// The file name as written into a playlist: relative to the base when it lies inside it.
CWString ExportedFileName(const CWString& strFilename, const CWString& strRelativeBase);
bool WriteAsxExport(const CWString& strPath, const CMediaInfoArray& files, const CWString& strTitle,
                    const CWString& strRelativeBase);
bool WriteM3UExport(const CWString& strPath, const CMediaInfoArray& files, bool bExtended,
                    const CWString& strRelativeBase);
