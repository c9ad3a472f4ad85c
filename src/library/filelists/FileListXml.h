#pragma once
// The library's XML export of a file list: a root "MPL" (attributes "Version" and "Title", the
// name given) holding one "Item" per file, and in each item one "Field" per stored field of
// the library that has a value in the record, its name in the attribute "Name" and its stored
// text as the element's text. Calculated fields are left out: they are not data of the record.
// Thread: the UI thread (the records' values are read under the database lock).

#include "core/WString.h"

class CMediaInfoArray;

inline constexpr char16_t kFileListXmlVersion[] = u"2.0";

class HVDB;

// Writes the list to the path (temporary file and rename); false when it cannot be written.
bool ExportFileListXml(const CMediaInfoArray& files, const CWString& strName, const CWString& strPath);
// Every file of the library, under the name "Library".
bool ExportLibraryXml(HVDB& database, const CWString& strPath);
