#pragma once
// Names of the program's shared-memory blocks: the user id, then a plain-file form of the
// runtime folder and the block's own name with their checksum. Two users, or two programs
// with different runtime folders (test homes), never meet in one block, and a name from
// anywhere never becomes a path.
// Thread: any.

#include <string>

#include "core/WString.h"

std::string GetUserSharedMemoryName(const CWString& strName);
