#pragma once
// The program side of the string service.
// Thread: any.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/WStringArray.h"
#include "system/modules/IToolsStrings.h"

// The string service, loading the tools module on first use; null when it is missing.
CStringHelper* GetStringHelper();

// SortStringArray's order (stable, through the typed comparison hook), sorted in parallel:
// slices sort on worker threads and merge in order, so the result equals the serial sort.
void SortStringArrayParallel(CWStringArray& array, int nValueKind = kNoValueKind, int nOption = kDefaultSortMode);

// The service's sort keys (GetSortKey) of many texts in the same kind, direction and option,
// made on the usable cores when there are many. False when the service cannot key the mode:
// the keys are then not to be used.
bool MakeSortKeys(const CStringHelper& strings, std::span<const std::u16string_view> aTexts, int nValueKind,
                  int nDirection, int nOption, std::vector<std::string>& aKeys);
