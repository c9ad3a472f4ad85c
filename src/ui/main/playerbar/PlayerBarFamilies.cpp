/*
 * Picks the bar class by a chain of name comparisons that ends in the skinned bar, so an unknown
 * family still gets a window.
 */
#include "ui/main/playerbar/PlayerBarFamilies.h"

#include "system/modules/IToolsSkinning.h"
#include "system/tools/Skinning.h"
#include "ui/main/playerbar/FamilyPlayerBarWnd.h"
#include "ui/main/playerbar/PanelPlayerBarWnd.h"
#include "ui/main/playerbar/StandardPlayerBarWnd.h"

VXWndPtr<CPlayerBarWnd> MakePlayerBarForSkinFamily(const CWString& strFamily)
{
    if (strFamily == kFamilySkinFamily)
        return MakeVXWnd<CFamilyPlayerBarWnd>();
    if (strFamily == kPanelSkinFamily)
        return MakeVXWnd<CPanelPlayerBarWnd>();
    // GetCurrentSkinFamily gives an empty name without skinning, which leads to the standard bar.
    if (strFamily.IsEmpty() || strFamily == kDefaultSkinFamily)
        return MakeVXWnd<CStandardPlayerBarWnd>();
    return MakeVXWnd<CSkinnedPlayerBarWnd>();
}

CWString GetCurrentSkinFamily()
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    return pSkinning ? CWString(pSkinning->GetFamilyName()) : CWString();
}
