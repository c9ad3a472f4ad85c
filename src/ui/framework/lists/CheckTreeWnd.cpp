#include "ui/framework/lists/CheckTreeWnd.h"

#include "core/WStringArray.h"
#include "ui/framework/lists/ItemDrawing.h"

int CCheckTreeWnd::Refill()
{
    const int nResult = VXReportCtrl::Refill();
    OnAfterFill();
    return nResult;
}

int CCheckTreeWnd::OnItemClick(VXViewItem* pItem, VXPoint pt)
{
    VXItemParts parts;
    if (pItem && GetItemParts(*this, pItem, parts) && VXRect::PtInRect(&parts.check, pt.x, pt.y)) {
        (void)OnItemCheckChanged(pItem, CombineChecks(pItem) != 1);
        return 1;
    }
    return VXReportCtrl::OnItemClick(pItem, pt);
}

// The derived tree's state is the truth: the base's walk over a header's children lands here
// per item.
void CCheckTreeWnd::SetItemCheck(VXViewItem* pItem, int nState)
{
    (void)OnItemCheckChanged(pItem, nState == 1);
}

void CCheckTreeWnd::RefillKeepingExpansion()
{
    CWStringArray astrExpanded;
    GetExpandedPaths(astrExpanded, 1);
    (void)VXReportCtrl::Refill();
    SetExpandedPaths(astrExpanded, 1, 0);
}
