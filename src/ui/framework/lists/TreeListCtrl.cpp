/*
 * Routes a list's mouse and timer input into the lasso it inherits and pictures the dragged rows
 * for the shell. A press goes to the list's own handling first and is then recorded in Press()
 * together with its point; later moves, releases and timer ticks work from that record.
 * DrawOverlay paints the lasso rectangle over the rows. When the registered drag-image message
 * arrives, WindowProc has GetDragImage paint the list offscreen and copy the dragged rows onto a
 * key-coloured bitmap.
 */
#include "ui/framework/lists/TreeListCtrl.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "system/tools/Skinning.h"
#include "ui/framework/lists/ItemDrawing.h"

VXTreeListCtrl::VXTreeListCtrl() : VXItemViewLasso(static_cast<VXListItemView&>(*this))
{
}

VXTreeListCtrl::~VXTreeListCtrl()
{
    // The window goes while this level's members still exist, so messages sent during its
    // destruction still find them.
    if (VXSkinWnd::GetHwnd() && ::IsWindow(VXSkinWnd::GetHwnd()))
        Destroy();
}

UINT VXTreeListCtrl::GetDragImageMessage()
{
    static const UINT s_nMessage = RegisterWindowMessageW(u"ShellGetDragImage");
    return s_nMessage;
}

void VXTreeListCtrl::RecordLassoPress(VXPoint pt)
{
    VXItemViewPress& press = Press();
    // The report level recorded the press before its click handling changed the selection.
    press.pItem = GetPressedItem();
    press.nPart = GetPressedPart();
    press.bWasSelected = PressedWasSelected() ? 1 : 0;
    press.pt = pt.ToPOINT();
    press.bPending = 1;
    press.bClickConsumed = 0;
    m_ptDragStart = pt.ToPOINT();
}

void VXTreeListCtrl::OnLButtonDown(VXPoint pt)
{
    // The guard keeps the object valid through the base call, and the IsWindow test skips the
    // recording when the click handling ended the window.
    CKeepAlive keep(this);
    VXEditableListCtrl::OnLButtonDown(pt);
    if (IsWindow())
        RecordLassoPress(pt);
}

void VXTreeListCtrl::OnRButtonDown(VXPoint pt)
{
    CKeepAlive keep(this);
    VXEditableListCtrl::OnRButtonDown(pt);
    if (IsWindow())
        RecordLassoPress(pt);
}

void VXTreeListCtrl::OnLButtonUp(VXPoint pt)
{
    // The lasso gets the release while the press is still pending, and releaseConsumed is set
    // before the base handler runs.
    if (OnButtonUp())
        releaseConsumed = 1;
    Press().bPending = 0;
    VXEditableListCtrl::OnLButtonUp(pt);
}

void VXTreeListCtrl::OnRButtonUp(VXPoint pt)
{
    if (OnButtonUp())
        releaseConsumed = 1;
    Press().bPending = 0;
    VXEditableListCtrl::OnRButtonUp(pt);
}

void VXTreeListCtrl::OnMouseMove(VXPoint pt)
{
    CKeepAlive keep(this);
    VXEditableListCtrl::OnMouseMove(pt);
    if (IsWindow())
        VXItemViewLasso::OnMouseMove(GetCurrentWParam(), pt.ToPOINT());
}

void VXTreeListCtrl::OnTimer(UINT_PTR nId)
{
    if (VXItemViewLasso::OnTimer(nId))
        return;
    VXEditableListCtrl::OnTimer(nId);
}

int VXTreeListCtrl::DrawOverlay(HDC hDC, const VXRect& rcItems, const VXRect& rcPaint)
{
    // An empty rectangle means there is no lasso to draw, so the base overlay gets its turn.
    const VXRect rc = GetOverlayRect();
    if (rc.Width() <= 0 || rc.Height() <= 0)
        return VXEditableListCtrl::DrawOverlay(hDC, rcItems, rcPaint);
    const CVXSkinning* pSkinning = GetSkinning(false);
    if (const CVXSkinItem* pItem = pSkinning ? pSkinning->GetItem(u"List", u"Lasso") : nullptr) {
        pItem->Draw(hDC, rc.ToRECT(), 0, 255);
        return 1;
    }
    FrameSolidRect(hDC, rc, Colours().selection);
    return 1;
}

bool VXTreeListCtrl::GetDragImage(VXDragImageInfo& info)
{
    info = VXDragImageInfo();
    // This is a reference, so pruning changes the drag list itself.
    VXItemList& items = m_aDragItems;
    PruneItemArray(items);
    const HWND hWnd = GetHwnd();
    if (items.empty() || !hWnd)
        return false;
    RECT rcClient{};
    ::GetClientRect(hWnd, &rcClient);
    const int cx = rcClient.right;
    const int cy = rcClient.bottom;
    if (cx <= 0 || cy <= 0)
        return false;
    // The list as it paints now, offscreen.
    VXDrawContext dcList;
    if (!dcList.Prepare(cx, cy))
        return false;
    PaintContent(dcList, VXRect(0, 0, cx, cy), VXPoint(-1, -1));
    const HDC hScreen = ::GetDC(nullptr);
    const HDC hMem = CreateCompatibleDC(hScreen);
    // Made from the screen DC: a bitmap compatible with a fresh memory DC would be monochrome.
    HBITMAP hBitmap = CreateCompatibleBitmap(hScreen, cx, cy);
    ::ReleaseDC(nullptr, hScreen);
    if (!hMem || !hBitmap) {
        if (hBitmap)
            DeleteObject(hBitmap);
        if (hMem)
            DeleteDC(hMem);
        return false;
    }
    const HGDIOBJ hOld = SelectObject(hMem, hBitmap);
    // Whatever no dragged row covers keeps the key colour and so counts as transparent.
    FillSolidRect(hMem, VXRect(rcClient), kVXDragImageKey);
    for (VXViewItem* p : items) {
        const VXItemRect rc = GetItemRect(p, 1, 1, 0);
        if (rc.IsEmpty() || rc.bottom <= 0 || rc.top >= cy)
            continue;
        // Rows are clipped to the client area before narrowing to int: with cy 300, a row from -10
        // to 20 copies 0 to 20.
        const int nTop = static_cast<int>(std::max<int64_t>(rc.top, 0));
        const int nBottom = static_cast<int>(std::min<int64_t>(rc.bottom, cy));
        const int nLeft = static_cast<int>(std::max<int64_t>(rc.left, 0));
        const int nRight = static_cast<int>(std::min<int64_t>(rc.right, cx));
        BitBlt(hMem, nLeft, nTop, nRight - nLeft, nBottom - nTop, dcList.GetDC(), nLeft, nTop, SRCCOPY);
    }
    // The bitmap must leave the DC before it is handed over.
    SelectObject(hMem, hOld);
    DeleteDC(hMem);
    info.sizeDragImage = SIZE{cx, cy};
    // The picture has the client area's size and origin, so the press point serves unchanged as
    // the offset.
    info.ptOffset = m_ptDragStart;
    info.hbmpDragImage = hBitmap;
    info.crColorKey = kVXDragImageKey;
    return true;
}

LRESULT VXTreeListCtrl::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Registration returns 0 on failure, and 0 is also WM_NULL, which must not be taken for this
    // request.
    if (nMessage == GetDragImageMessage() && nMessage != 0) {
        auto* pInfo = reinterpret_cast<VXDragImageInfo*>(lParam);
        if (!pInfo)
            return 0;
        return GetDragImage(*pInfo) ? 1 : 0;
    }
    return VXEditableListCtrl::WindowProc(nMessage, wParam, lParam);
}
