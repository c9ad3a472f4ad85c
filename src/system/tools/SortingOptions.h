#pragma once
// The sorting settings ("Sorting - Ignore Articles", "Sorting - Empty Values Last") as the string
// service's comparison flags: start-up and the Tree & View page push them there.
// Thread: the UI thread.

inline constexpr int kSortIgnoreArticlesSetting = 39;
inline constexpr int kSortEmptyValuesLastSetting = 40;
inline constexpr int kSortIgnoreArticlesFlag = 0x100;
inline constexpr int kSortEmptyValuesLastFlag = 0x400;

// Sets the two flags of comparison word 0 from the settings; the word's other bits stay.
void ApplySortingOptions();
