#pragma once
// Making zip archives of a folder or of a list of files. Thread: any.
//
// Rulings:
// - ZipFolder takes (folder, pattern, zip, level). A password is not supported.
// - The pattern text holds one or more fnmatch(3) patterns separated by blanks, a pattern with
//   a blank enclosed in double quotes ("\"Soap Cache*.xml\" *.mpl"). Each is matched, ignoring
//   case, against a file's path relative to the folder, '*' crossing '/': sub-folders are
//   searched and their files keep their folders in the archive. "*.*" and an empty text match
//   every file. Links to folders are not followed.
// - ZipFiles names each entry by its file name alone; two files of the same name make it
//   fail rather than hide one of them.
// - An existing archive at the zip path is deleted first; the new one is written to a
//   temporary file beside it and renamed into place. Nothing to zip is a failure, and leaves no
//   archive.
// - The level is 0 (stored) to 9 (deflate, smallest); any other level is refused.

#include "core/WString.h"
#include "core/WStringArray.h"

// Zips the folder's files that match the pattern into strZip. 1 on success, else 0.
[[nodiscard]] int ZipFolder(const CWString& strFolder, const CWString& strPattern, const CWString& strZip, int nLevel);

// Zips the given files into strArchive. 1 on success, else 0.
[[nodiscard]] int ZipFiles(const CWString& strArchive, const CWStringArray& aPaths, int nLevel);
