#pragma once
// The file helpers of the package installer: paths a package names are checked against the
// folder they must stay in, unpacked trees flattened, and INI descriptions read.
// Thread: any.

#include <filesystem>
#include <string>

#include "core/WString.h"

std::filesystem::path PathOf(const CWString& strPath);

// True when the path, once its "." and ".." parts and any links already on disk are resolved,
// lies inside the folder (compared by whole components); the folder itself does not count.
bool IsInsideFolder(const CWString& strPath, const CWString& strFolder);

// True for a name a package may give below a folder: relative, without a ".." part.
bool IsContainedName(const CWString& strName);

// Moves every file below the folder's sub-folders into the folder itself (a later file of the
// same name wins) and removes the sub-folders; false when a file cannot be moved.
bool FlattenFolder(const CWString& strFolder);

// Deletes a file; false when it was there and could not be deleted.
bool DeleteFileAtPath(const CWString& strPath);

// A value of an INI file, as the Windows profile functions read it: section and key compared
// without regard to case, blanks around the value trimmed, at most 511 characters; empty when
// missing.
CWString ReadDescriptionIniValue(const CWString& strFile, const CWString& strSection, const CWString& strKey);

// The file's SHA-256 in lower-case hexadecimal; empty when it cannot be read.
std::string GetFileSha256(const CWString& strPath);
// True when the expected text is 64 hexadecimal digits (either case, blanks around ignored)
// equal to the file's SHA-256.
bool IsFileSha256(const CWString& strPath, const CWString& strExpected);
