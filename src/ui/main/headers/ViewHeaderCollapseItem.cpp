/*
 * Draws the header's collapse arrow and reports its size, both through one skin lookup made afresh
 * on each call, so a changed name or skin shows at the next paint. Without a picture the size
 * falls back to a square and Paint strokes a chevron.
 */
#include "ui/main/headers/ViewHeaderCollapseItem.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/Skinning.h"
#include "ui/framework/DrawContext.h"

CViewHeaderCollapseItem::CViewHeaderCollapseItem()
{
    SetString(u"Tessark Item Name", CWString(u"CollapseArrowsUp"));
}

const CVXSkinItem* CViewHeaderCollapseItem::Picture() const
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    return pSkinning ? pSkinning->GetItem(u"Frame", GetString(u"Tessark Item Name").View()) : nullptr;
}

VXSize CViewHeaderCollapseItem::GetIdealSize() const
{
    const CVXSkinItem* pPicture = Picture();
    if (!pPicture)
        return VXSize(c_nFallbackSize, c_nFallbackSize);
    const SIZE size = pPicture->GetSize();
    return VXSize(size.cx, size.cy);
}

void CViewHeaderCollapseItem::Paint(VXDrawContext& dc, VXPoint, int)
{
    const HDC hDC = dc.GetDC();
    const VXRect& rc = GetRect();
    if (!hDC || rc.IsRectEmpty())
        return;
    if (const CVXSkinItem* pPicture = Picture()) {
        pPicture->Draw(hDC, rc.ToRECT(), 0, 255);
        return;
    }
    const bool bUp = GetString(u"Tessark Item Name") == u"CollapseArrowsUp";
    const VXPoint c = rc.CenterPoint();
    // The sign of nDy flips the chevron: with the centre at (20, 10) and the up name, the stroke
    // runs (15, 13), (20, 7), (25, 13), a peak; any other name gives 3 and a valley.
    const int nDy = bUp ? -3 : 3;
    const HPEN hPen = CreatePen(PS_SOLID, 2, static_cast<COLORREF>(GetInt(u"Text Color", 0)));
    const HGDIOBJ hOld = SelectObject(hDC, hPen);
    MoveToEx(hDC, c.x - 5, c.y - nDy, nullptr);
    LineTo(hDC, c.x, c.y + nDy);
    LineTo(hDC, c.x + 5, c.y - nDy);
    SelectObject(hDC, hOld);
    DeleteObject(hPen);
}
