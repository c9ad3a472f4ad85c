/*
 * Passes moves through the virtual SetRect, so derived items notice them, and tests points against
 * the stored rectangle, optionally requiring visibility.
 */
#include "ui/framework/SkinItem.h"

void VXSkinItem::MoveTo(int x, int y, int nWidth, int nHeight)
{
    const int cx = nWidth < 0 ? m_rect.Width() : nWidth;
    const int cy = nHeight < 0 ? m_rect.Height() : nHeight;
    SetRect(VXRect(x, y, x + cx, y + cy));
}

bool VXSkinItem::HitTest(const VXPoint& pt, bool bCheckVisible) const
{
    if (!VXRect::PtInRect(&m_rect, pt.x, pt.y))
        return false;
    return !bCheckVisible || GetInt(u"Visible", 1) != 0;
}
