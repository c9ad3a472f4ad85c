/*
 * Answers the view header's questions about a place through null-tolerant helpers, so callers can
 * pass a tab's missing view straight in. TabViewInfo goes through a replaceable provider held in
 * one function-local static, which exists from its first use whatever the start-up order.
 */
#include "ui/main/headers/ViewHeaderPlace.h"

#include "library/filelists/MediaInfoArray.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewinfo/ViewInfoState.h"

CWString PlaceHeaderText(CHVViewInfo* pViewInfo)
{
    return pViewInfo ? pViewInfo->GetHeaderText() : CWString();
}

bool PlaceHasMenu(CHVViewInfo* pViewInfo)
{
    return pViewInfo && pViewInfo->HasMenu(1) != 0;
}

int PlaceFillMenu(CHVViewInfo* pViewInfo, CHVMenu& menu, const VXWndRef& refTarget)
{
    return pViewInfo ? pViewInfo->FillMenu(menu, menu.GetRootPopup(), 1, refTarget) : 0;
}

namespace {

FViewTabInfoProvider& TabInfoProvider()
{
    static FViewTabInfoProvider s_fnProvider;
    return s_fnProvider;
}

} // namespace

void SetViewTabInfoProvider(FViewTabInfoProvider fnProvider)
{
    TabInfoProvider() = std::move(fnProvider);
}

CHVViewInfo* TabViewInfo(int nTabId)
{
    const auto& fnProvider = TabInfoProvider();
    return fnProvider ? fnProvider(nTabId) : nullptr;
}

bool PlaceSavedSelection(CHVViewInfo* pViewInfo, CMediaInfoArray& files)
{
    const CViewInfoState* pState = pViewInfo ? pViewInfo->GetSavedState(false) : nullptr;
    // On false files is left untouched; on true it is overwritten with the saved selection, so
    // nothing it held before survives.
    if (!pState || !pState->GetSelection())
        return false;
    files = *pState->GetSelection();
    return true;
}
