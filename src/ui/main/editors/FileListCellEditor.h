#pragma once
// The file lists' cell editor in the running program: a cell edit opens the universal field
// editor over the edited files, with "[Varies]" as the text when their values differ (the
// list then writes nothing unless the user changes it), and a checked list for list fields.
// Thread: the UI thread.

#include "core/WString.h"

class CLibraryField;
class CMediaInfoArray;

// The text a cell edit starts with: the cell's text, or "[Varies]" when the files' values of
// the field differ.
CWString GetCellEditText(const CMediaInfoArray& files, CLibraryField* pField, const CWString& strCellText);

// Makes every file list open its cell edits here.
void InstallFileListCellEditor();
