#pragma once
// A library file that a load could read only in part is kept beside itself at once, before
// any save can write over it: "<file>.damaged", or "<file> (N).damaged" when that name holds
// another copy. The same bytes are never kept twice, so loading one damaged file again and
// again leaves one copy. No save of the library writes to these names.
// Thread: any; a call touches only the names of its own file.

#include "core/WString.h"

// The path of the copy; empty when none could be made.
CWString KeepDamagedFile(const CWString& strPath);

// A damaged file that a load met, as the user is told of it.
struct SDamagedFile {
    CWString m_strPath;
    CWString m_strKeptAs; // empty: no copy could be made
    CWString m_strLost;   // what the load could not read
};
