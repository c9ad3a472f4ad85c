#pragma once
// The view tab's shows that put a search of the library into a tab: the library root of a
// media mode (or the child the root hands its selection to) with a search carried into it as
// the view's first search, the files that share a file's value of a field, and the file tools
// that the locate command names by a field's index.
// Thread: the UI thread.

#include "core/WString.h"

class CHVViewTab;
class CLibraryField;
class CMediaFile;
class CMediaInfoArray;

// Shows the root of the media mode (0 audio, 1 images, 2 video, 3 documents; another number
// counts as 0) in the tab with the search text in the field as its search; a tab showing a
// store keeps it. With bFocus the tree takes the keyboard focus. Nonzero when shown.
int ShowSearchInLibrary(int nMediaMode, CHVViewTab& tab, const CWString& strSearch, bool bFocus,
                        const CWString& strField);
// Every library file whose value of the field equals the file's, searched in the root of the
// file's media mode.
int ShowFilesWithValue(const CLibraryField& field, CMediaFile& file, CHVViewTab& tab);
// File tool n: the files that share the first file's value of the field at index n of its
// library. 0 when there is no such field or no file.
int ShowFileTool(int nTool, CMediaInfoArray& files, CHVViewTab& tab);
