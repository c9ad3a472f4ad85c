/*
 * Copies two settings into the string service's comparison flags, and does nothing when there is
 * no service.
 */
#include "system/tools/SortingOptions.h"

#include "system/settings/SettingsHelper.h"
#include "system/tools/StringHelper.h"

void ApplySortingOptions()
{
    CStringHelper* pStrings = GetStringHelper();
    if (!pStrings)
        return;
    CSettingsHelper& settings = GetSettingsHelper();
    // Both flags are cleared first so that a setting turned off loses its flag: 0x501 becomes 0x1.
    int nOptions = pStrings->GetOptions(0) & ~(kSortIgnoreArticlesFlag | kSortEmptyValuesLastFlag);
    if (settings.GetInt(kSortIgnoreArticlesSetting) != 0)
        nOptions |= kSortIgnoreArticlesFlag;
    if (settings.GetInt(kSortEmptyValuesLastSetting) != 0)
        nOptions |= kSortEmptyValuesLastFlag;
    pStrings->SetOptions(0, nOptions);
}
