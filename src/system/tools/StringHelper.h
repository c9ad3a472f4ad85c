#pragma once
// The program side of the string service.
// Thread: any.

#include "core/WStringArray.h"
#include "system/modules/IToolsStrings.h"

// The string service, loading the tools module on first use; null when it is missing.
CStringHelper* GetStringHelper();

// SortStringArray's order (stable, through the typed comparison hook), sorted in parallel:
// slices sort on worker threads and merge in order, so the result equals the serial sort.
void SortStringArrayParallel(CWStringArray& array, int nValueKind = kNoValueKind, int nOption = kDefaultSortMode);
