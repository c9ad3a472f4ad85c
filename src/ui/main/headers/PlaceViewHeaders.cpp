/*
 * Supplies headers for two fixed places and registers a creation function for each place's kind.
 * Both headers take their text from the view information's tooltip on each update. The services
 * header also rebuilds one button there, and a click on it is recognised by comparing the item
 * with the stored pointer.
 */
#include "ui/main/headers/PlaceViewHeaders.h"

#include "system/commands/HVCommand.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

template <typename THeader>
std::unique_ptr<CViewHeaderWnd> CreatePlaceHeader(CHVViewInfo& viewInfo, const VXWndRef& refParent,
                                                  CZNFileListCtrl* pList)
{
    auto spHeader = std::make_unique<THeader>();
    // On failure the unique_ptr destroys the half-made header before null is returned.
    if (!spHeader->CreateHeader(refParent, &viewInfo, pList))
        return nullptr;
    return spHeader;
}

void ShowTooltipText(CViewHeaderWnd& header)
{
    // A header without view information gets an empty text rather than keeping an old one.
    if (CSkinTextItem* pText = header.GetTextItem())
        pText->SetString(u"Text", header.GetViewInfo() ? header.GetViewInfo()->GetTooltip() : CWString());
}

} // namespace

CDrivesViewHeaderWnd::CDrivesViewHeaderWnd()
{
    m_nExpanded = 1;
    m_nShowDescription = 0;
}

int CDrivesViewHeaderWnd::InternalUpdateUI(int)
{
    ShowTooltipText(*this);
    return 1;
}

CServicesViewHeaderWnd::CServicesViewHeaderWnd()
{
    m_nExpanded = 1;
    m_nShowDescription = 0;
}

int CServicesViewHeaderWnd::InternalUpdateUI(int)
{
    ShowTooltipText(*this);
    // The old button goes first, since each update adds a new one and they would otherwise pile
    // up.
    if (m_pPlugins)
        RemoveItemChild(m_pPlugins);
    m_pPlugins = nullptr;
    AddImageItem(m_pPlugins, GetMenuServices().GetCommandText(kHeaderPluginManagerCommand, 0, false), u"Frame",
                 u"Button");
    return 1;
}

int CServicesViewHeaderWnd::GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>&)
{
    // Assigning replaces whatever the caller had in apLeft; the entry is null until the first
    // update has made the button.
    apLeft = {m_pPlugins};
    return 1;
}

void CServicesViewHeaderWnd::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    // The null test matters before the first update: m_pPlugins is null then, and a click without
    // an item would otherwise match it.
    if (pItem && pItem == m_pPlugins) {
        PostHVCommandArgs(kHeaderPluginManagerCommand, 0);
        return;
    }
    CViewHeaderWnd::OnItemClicked(nIndex, pItem);
}

std::unique_ptr<CViewHeaderWnd> CreateDrivesViewHeader(CHVViewInfo& viewInfo, const VXWndRef& refParent,
                                                       CZNFileListCtrl* pList)
{
    return CreatePlaceHeader<CDrivesViewHeaderWnd>(viewInfo, refParent, pList);
}

std::unique_ptr<CViewHeaderWnd> CreateServicesViewHeader(CHVViewInfo& viewInfo, const VXWndRef& refParent,
                                                         CZNFileListCtrl* pList)
{
    return CreatePlaceHeader<CServicesViewHeaderWnd>(viewInfo, refParent, pList);
}

void InstallPlaceViewHeaders()
{
    SetPlaceViewHeaderMaker(eViewKindDrivesAndDevices, &CreateDrivesViewHeader);
    SetPlaceViewHeaderMaker(eViewKindServicesPlugins, &CreateServicesViewHeader);
}
