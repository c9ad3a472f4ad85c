/*
 * Paints a bar from one skin item, looked up anew for each size query and paint, and passes mouse
 * actions on its empty areas to the main frame. Each mouse handler lets the item host act first
 * and then decides about the frame, with a keep-alive guard held across both steps because the
 * first may end the window.
 */
#include "ui/main/bars/SkinBarWnd.h"

#include "system/tools/Skinning.h"
#include "ui/main/frame/SkinnedMainFrame.h"

namespace {

const CVXSkinItem* SkinBarItem(const CWString& strWindow, const CWString& strItem)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    // Both names must be set; a null result makes the callers fall back to no preferred size or to
    // the plain background.
    if (!pSkinning || strWindow.IsEmpty() || strItem.IsEmpty())
        return nullptr;
    return pSkinning->GetItem(strWindow.View(), strItem.View());
}

POINT SkinBarPoint(VXPoint pt)
{
    return POINT{pt.x, pt.y};
}

} // namespace

void CSkinBarWnd::OnDestroy()
{
    // While the handle still names this window.
    m_spDropHost->EnableDrop(nullptr, false, nullptr);
    VXItemHostWnd::OnDestroy();
}

VXSize CSkinBarWnd::GetIdealSize()
{
    const CVXSkinItem* pItem = SkinBarItem(skinWindowName, skinItemName);
    if (!pItem)
        return VXSize(-1, -1);
    const SIZE size = pItem->GetSize();
    // A stretching item reports its picture's width as a negative number.
    return VXSize(size.cx < 0 ? -size.cx : size.cx, size.cy);
}

bool CSkinBarWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    const CVXSkinItem* pItem = SkinBarItem(skinWindowName, skinItemName);
    if (pItem && dc.GetDC())
        pItem->Draw(dc.GetDC(), rcClient.ToRECT(), 0, 255);
    else
        DrawBackground(dc, rcClient);
    PaintItems(dc, ptCursor);
    return true;
}

VXRect CSkinBarWnd::GetClientRectFrom(const VXRect& rcScreen) const
{
    POINT ptOrigin{rcScreen.left, rcScreen.top};
    ScreenToClient(GetHwnd(), &ptOrigin);
    RECT rcClient{};
    ::GetClientRect(GetHwnd(), &rcClient);
    // For a rectangle whose corner lies at (10, 5) in a client area of 800 by 30, the result runs
    // from (-10, -5) to (790, 25): the size stays and only the origin shifts.
    return VXRect(-ptOrigin.x, -ptOrigin.y, rcClient.right - ptOrigin.x, rcClient.bottom - ptOrigin.y);
}

bool CSkinBarWnd::ForwardsToFrame(VXPoint pt) const
{
    // Asked after the base handler has run, so the window may be gone by now; IsWindow is tested
    // before the items are searched.
    return frameDrag && IsWindow() && !VisibleItemAt(pt) && GetSkinnedMainFrame();
}

void CSkinBarWnd::OnLButtonDown(VXPoint pt)
{
    CKeepAlive keep(this);
    VXItemHostWnd::OnLButtonDown(pt);
    if (ForwardsToFrame(pt))
        GetSkinnedMainFrame()->BeginFrameDrag(m_hWnd, SkinBarPoint(pt));
}

void CSkinBarWnd::OnLButtonUp(VXPoint pt)
{
    CKeepAlive keep(this);
    VXItemHostWnd::OnLButtonUp(pt);
    if (ForwardsToFrame(pt))
        GetSkinnedMainFrame()->EndFrameDrag(m_hWnd, SkinBarPoint(pt));
}

void CSkinBarWnd::OnLButtonDblClk(VXPoint pt)
{
    CKeepAlive keep(this);
    VXItemHostWnd::OnLButtonDblClk(pt);
    if (ForwardsToFrame(pt))
        GetSkinnedMainFrame()->FrameDoubleClick(m_hWnd, SkinBarPoint(pt));
}

void CSkinBarWnd::OnMouseMove(VXPoint pt)
{
    CKeepAlive keep(this);
    VXItemHostWnd::OnMouseMove(pt);
    // No item test: a drag that started on an empty area continues over items.
    if (frameDrag && IsWindow())
        if (CSkinnedMainFrame* pFrame = GetSkinnedMainFrame())
            pFrame->FrameMouseMove(m_hWnd, SkinBarPoint(pt));
}
