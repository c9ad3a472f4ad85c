#pragma once
// The clipboard's contents made and read byte for byte: the program's own 20-byte record, the
// two text renderings of list rows, and the file list the desktop's file manager puts on the
// clipboard as text.
// Rulings:
// - The semicolon rendering goes under a named format (a MIME type) rather than a bare format
//   number, which another program may have registered for something else.
// - The desktop's file list is text in the text/uri-list form: "file://" addresses, one a line,
//   "#" lines as comments, optionally led by the file manager's "copy" or "cut" line (and its
//   "x-special/..." header); or, as some file managers give it, absolute paths, one a line (the
//   clipboard helper takes those only when every one names something on disk). Any other line
//   means the text is not a file list.
// Thread: any.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/WString.h"

// The registered name of the format that holds the own record.
inline constexpr char16_t kOwnClipboardFormatName[] = u"Vantrel Kelbrin Clipboard";
// The named format of the semicolon rendering (Windows-1252, terminated).
inline constexpr char16_t kListTextFormatName[] = u"text/x-vantrel-kelbrin-list";
inline constexpr size_t kOwnClipboardRecordSize = 20;
inline constexpr int32_t kOwnClipboardRecordMark = 2000;

// "HVCF" in UTF-16, 2000, the copy flag (1 copy, 0 cut) and the process id, little-endian.
std::vector<uint8_t> MakeOwnClipboardRecord(bool bCopy, uint32_t nProcessId);
// True for a record that starts with "HV", holds 2000 and names this process id.
bool IsOwnClipboardRecord(const uint8_t* pBytes, size_t nBytes, uint32_t nProcessId);

// A list's visible columns in display order, with a cell reader.
struct SListTextColumns {
    std::vector<int> anColumns; // column indexes, in display order
    std::vector<CWString> astrTitles;
};
struct SListText {
    CWString strTabs;       // cells separated by tabs
    CWString strSemicolons; // cells separated by ";"
};
// The title line, then one line per row; every line ends in CR LF; cells are not quoted.
SListText MakeListText(const SListTextColumns& columns, const std::vector<int>& anRows,
                       const std::function<CWString(int nRow, int nColumn)>& fnCell);

// The paths of a desktop file list; false (and no paths) when the text is not one.
bool ParseDesktopFileList(const CWString& strText, std::vector<CWString>& aPaths);
// The lines of a text that holds only absolute paths; false (and no paths) otherwise.
bool ParseAbsolutePathLines(const CWString& strText, std::vector<CWString>& aPaths);
