#pragma once
// MergeDeltaLibrary: brings a library forward from a delta, a library of its own ("Delta
// Library") unpacked into a folder. Each delta record meets the library's record with the same
// "Store Field: Album ID" (any case), or a new record when none has it; the delta's non-empty
// stored values are written over the record's, and fields the library lacks are added first.
// A folder without a readable delta ("mediafiles.zrd" missing, or read only in part) changes
// nothing.
// Thread: any; it takes the library's database lock while it writes.

#include "core/WString.h"
#include "library/Forward.h"

inline constexpr char16_t kDeltaLibraryName[] = u"Delta Library";

// True when the delta was read whole and merged.
bool MergeDeltaLibrary(const CWString& strFolder, HVDB& library);
