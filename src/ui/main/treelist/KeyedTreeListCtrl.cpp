/*
 * A tree list that takes drops and re-reads marked items on a timer. Marks are stored as paths of
 * item texts, not pointers, so each tick looks the items up again and a removed item simply drops
 * out. During a drag the caret follows the pointer, and an item hovered long enough is expanded.
 * Create registers the window and OnDestroying undoes that and clears both kinds of state.
 */
#include "ui/main/treelist/KeyedTreeListCtrl.h"

#include <vector>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "platform/base/Time.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

CKeyedTreeListCtrl::CKeyedTreeListCtrl() = default;

CKeyedTreeListCtrl::~CKeyedTreeListCtrl()
{
    // The drop target and the router must let go before the kit tears the window down.
    if (VXSkinWnd::GetHwnd() && ::IsWindow(VXSkinWnd::GetHwnd()))
        Destroy();
}

bool CKeyedTreeListCtrl::Create(const VXWndRef& refParent, const VXRect& rc, UINT nId)
{
    if (!VXTreeListCtrl::Create(refParent, rc, nId))
        return false;
    const HWND hWnd = VXSkinWnd::GetHwnd();
    if (CHVRouter* pRouter = GetRouter())
        m_bRegistered = pRouter->RegisterWindow(hWnd) != 0;
    EnableDrop(hWnd, true, nullptr);
    return true;
}

void CKeyedTreeListCtrl::OnDestroying()
{
    const HWND hWnd = VXSkinWnd::GetHwnd();
    // Set only when the router accepted the window in Create, so a refused registration is never
    // undone.
    if (m_bRegistered) {
        if (CHVRouter* pRouter = GetRouter())
            pRouter->UnregisterWindow(hWnd);
        m_bRegistered = false;
    }
    EnableDrop(hWnd, false, nullptr);
    StopRefreshTimer();
    m_mapMarked.RemoveAll();
    m_pDragItem = nullptr;
    m_bDragOver = false;
    if (m_spOwnedChild) {
        if (m_spOwnedChild->GetHwnd() && ::IsWindow(m_spOwnedChild->GetHwnd()))
            m_spOwnedChild->Destroy();
        m_spOwnedChild.reset();
    }
    VXTreeListCtrl::OnDestroying();
}

// ---------------------------------------------------------------------------------------
// Background refresh

void CKeyedTreeListCtrl::MarkItemForRefresh(const VXViewItem* pItem)
{
    if (!pItem || !IsItemInTree(const_cast<VXViewItem*>(pItem)))
        return;
    SMarkedPath marked;
    GetItemPathList(marked.astrTexts, pItem, 0);
    marked.nMarkedAt = GetTickCount64();
    // The key is taken before the path is moved into the map. Marking the same path again yields
    // the same key, which replaces the entry and restarts its time span.
    const CWString strKey = marked.astrTexts.SaveCounted();
    m_mapMarked.SetAt(strKey, std::move(marked));
    const HWND hWnd = VXSkinWnd::GetHwnd();
    if (!m_bRefreshTimer && hWnd) {
        ::SetTimer(hWnd, c_nRefreshTimer, c_nRefreshPeriodMs, nullptr);
        m_bRefreshTimer = true;
    }
}

void CKeyedTreeListCtrl::StopRefreshTimer()
{
    if (!m_bRefreshTimer)
        return;
    if (const HWND hWnd = VXSkinWnd::GetHwnd())
        ::KillTimer(hWnd, c_nRefreshTimer);
    m_bRefreshTimer = false;
}

void CKeyedTreeListCtrl::RefreshMarkedItems()
{
    if (m_mapMarked.IsEmpty()) {
        StopRefreshTimer();
        return;
    }
    const uint64_t nNow = GetTickCount64();
    std::vector<CWString> astrExpired;
    std::vector<VXViewItem*> apItems;
    for (const auto& node : m_mapMarked) {
        VXViewItem* pItem = FindItemByPathList(node.m_value.astrTexts, 0);
        // An expired mark whose item still exists is dropped but gets one last refresh, as the
        // item is collected below either way. Removal waits until the loop ends so that the map
        // does not change while it is walked.
        if (!pItem || nNow - node.m_value.nMarkedAt > c_nRefreshSpanMs)
            astrExpired.push_back(node.m_key);
        if (pItem)
            apItems.push_back(pItem);
    }
    for (const CWString& strKey : astrExpired)
        m_mapMarked.RemoveKey(strKey);
    for (VXViewItem* pItem : apItems) {
        if (!IsItemInTree(pItem))
            continue; // an earlier refresh removed it
        InvalidateItem(pItem);
        // Reading the data may remove the item itself, hence the second test before it is redrawn
        // with the new content.
        if (RefreshItemData(pItem) && IsItemInTree(pItem))
            InvalidateItem(pItem);
    }
}

void CKeyedTreeListCtrl::OnTimer(UINT_PTR nId)
{
    if (nId == c_nRefreshTimer) {
        RefreshMarkedItems();
        return;
    }
    VXTreeListCtrl::OnTimer(nId);
}

// ---------------------------------------------------------------------------------------
// Drops

DWORD CKeyedTreeListCtrl::DragOver(IDataObject* pData, POINT ptClient)
{
    PickDragItem(ptClient);
    const DWORD nEffect = CDropTargetHost::DragOver(pData, ptClient);
    // Paints the moved caret at once instead of waiting for the next paint message.
    if (const HWND hWnd = VXSkinWnd::GetHwnd())
        ::UpdateWindow(hWnd);
    return nEffect;
}

int CKeyedTreeListCtrl::Drop(IDataObject* pData, POINT ptClient)
{
    PickDragItem(ptClient);
    return CDropTargetHost::Drop(pData, ptClient);
}

void CKeyedTreeListCtrl::PickDragItem(POINT ptClient)
{
    m_bDragOver = true;
    VXViewItem* pItem = HitTest(ptClient.x, ptClient.y, nullptr, 0);
    if (pItem) {
        SetCaretItem(pItem, 1, 1);
        m_bDropHighlight = true;
    }
    TrackDragItem(pItem);
}

void CKeyedTreeListCtrl::TrackDragItem(VXViewItem* pItem)
{
    const uint64_t nNow = GetTickCount64();
    // Moving to another item, or to none, restarts the hover clock. The item opens on the first
    // later call after more than c_nHoverOpenMs on it, and once per stay, so one the user
    // collapses meanwhile is not reopened.
    if (pItem != m_pDragItem) {
        m_pDragItem = pItem;
        m_nDragSince = nNow;
        m_bOpenedByHover = false;
        return;
    }
    if (!pItem || m_bOpenedByHover || nNow - m_nDragSince <= c_nHoverOpenMs)
        return;
    m_bOpenedByHover = true;
    ExpandItem(pItem, 1, 0);
}

void CKeyedTreeListCtrl::OnDragLeave()
{
    m_bDragOver = false;
    m_pDragItem = nullptr;
    m_bOpenedByHover = false;
    // The caret is put back only if this drag moved it; with nothing selected it is cleared.
    if (m_bDropHighlight) {
        m_bDropHighlight = false;
        // The current item goes back to the selection, which comes back into view.
        VXViewItem* pSelected = GetFirstSelectedItem(0);
        SetCaretItem(pSelected, 1, pSelected ? 1 : 0);
    }
    if (const HWND hWnd = VXSkinWnd::GetHwnd())
        ::InvalidateRect(hWnd, nullptr, FALSE);
}
